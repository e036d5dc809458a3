// The one place that turns a curve record into a segment object: by the record's type word a
// circular arc (1), a Bezier curve (4) or an elliptic arc (5), filled by the class's own
// record import. Paths and rings read their shape-buffer parts through it; the geometry
// environment's segment factory forwards to it.
#pragma once

#include "kernel/SegmentValue.h"
#include "vexa/segments.h"

namespace KOVA {

class Segment;

// A new object of the value's class (a line, circular arc, Bezier curve or elliptic arc)
// holding it, in the spatial reference, without attributes; its one reference is the
// caller's. Throws std::bad_alloc with nothing made.
Segment* g_NewSegmentOf(const SegmentValue& value, ISpatialReference* sr);

// The curve record at `record` (its type word first; at most maxBytes may be read from there)
// between the given ends, with the optional attribute pairs, in the given spatial reference.
// S_OK: *segment receives the new segment (one reference, the caller's) and *bytesRead the
// bytes of type word and body it took. A type word that names no curve, or room too short to
// hold one, answers VX_E_WRONG_TYPE; an import that refuses its record answers the import's
// result (with the record the segment class wrote). On failure nothing is made, *segment is
// null and *bytesRead 0; only the failures of the import carry an error record, so that the
// caller names the rest in its own terms.
HRESULT g_CreateSegment(const WKSPoint& from, const WKSPoint& to, const double* zs, const double* ms, const LONG* ids,
                        LONG maxBytes, const BYTE* record, ISpatialReference* sr, ISegment** segment,
                        LONG* bytesRead);

}  // namespace KOVA

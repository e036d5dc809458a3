// What splitting and cutting a part need of its records: the run that carries a range of one
// part's segments into another store as they are, and the nearest-point and length questions a
// line answers from its ends in place, with the arithmetic of the line segment class, so that a
// walk over a part makes no object for its lines.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/polycurves/core/PartStore.h"

namespace KOVA::PolyCore {

// The run that brings segments [at, at + count) of source into another store unchanged: the
// records and the side-array entries source holds read in place, curve records copied by the
// receiving store. A live special is listed with its index and the source's slot, but the core
// takes no reference: the caller puts an incoming special of its own (an adopted reference) in
// its place before the run is used. specials is the run's list; the run points into it and
// into source, which must not change while the run is in use.
SegmentRun RunOfRange(const PartStore& source, size_t at, size_t count, std::vector<IncomingSpecial>& specials);

// The ends of segment i when it is a line with numbers for ends, read in place: a line
// record's, or those of the library's own line a live slot holds; null for any other (an empty
// line's answers are its object's).
const Ends* LineEndsInPlace(const PartStore& store, size_t i);

// Such a line's 2D length, as the line's get_Length computes it.
double LineLength(const Ends& ends);

// The nearest point of such a line to q without extension, as the line's nearest-point query
// answers it: the distance along the line and the distance from it.
void NearestOnLine(const Ends& ends, const WKSPoint& q, double* along, double* from);

}  // namespace KOVA::PolyCore

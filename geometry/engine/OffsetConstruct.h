// The offset of a polyline or polygon at a signed distance, with its loops removed on request.
// The source is read once as values; every part's raw offset is built by OffsetCurve; with loop
// removal each raw offset is planarized in the segment graph and walked along its offset side,
// the topology engine's simplification taken first only where planarizing fails. The result is
// written as one shape buffer and imported once.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/engine/OffsetCurve.h"
#include "geometry/polycurves/core/PartStore.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace KOVA {

class UnknownErrorBase;

// Options: bit 0 removes loops; the rest is the join: 0 or 2 mitres bevelled past ten times the
// distance, 4 mitres bevelled past bevelRatio times it (at least 1.1 times), 8 rounded joins past
// the larger of the two. Answers
//   E_POINTER       a null result or source
//   E_INVALIDARG    a distance that is not finite, or a source or result that is no polyline or
//                   polygon; nothing changed
//   VX_E_BAD_VALUE  any other join; nothing changed
//   S_OK            the result holds the offset (a copy of the source where |distance| is not
//                   above the XY tolerance)
// or the failure of loop removal or of reading, the result then empty. The source is never
// changed. Runs under the source's tolerances (a default grid where it has none). `self` (may
// be null) records failures of the engine's fallback against IID_IConstructCurve.
HRESULT g_ConstructOffset(UnknownErrorBase* self, IGeometry* result, IGeometry* source, double distance, LONG options,
                          double bevelRatio);

// Loop removal of raw offsets: one part for each raw offset with a segment, in order, the walk
// along the side the flag names (true: the offset lies on the left, its distance <= 0). A raw
// offset whose planarizing throws is first simplified by the topology engine (self, may be null,
// records its failure); a failure of that answers its HRESULT with `parts` emptied. Where the
// simplified offset does not planarize either, its curves are loaded as their chords within
// deviation; throws what that planarizing throws.
HRESULT g_SimplifyOffsetCurve(UnknownErrorBase* self, const WKSEnvelope& extent,
                              std::vector<std::vector<OffsetPiece>>& raw, bool side, bool rings, uint8_t awareness,
                              ISpatialReference* sr, double deviation, std::vector<PolyCore::PartStore>& parts);

// The limit distance the options give (join without bit 0), with tol the XY tolerance.
double g_OffsetLimitDistance(LONG join, double distance, double bevelRatio, double tolerance);

}  // namespace KOVA

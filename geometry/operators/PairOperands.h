// What the pair kernels read of their operands, each once per call: a point's coordinates, an
// envelope's box, a segment's value (a line's ends, a curve's kernel value). Points and
// envelopes are read through their public interfaces, so another maker's serve as well; a
// curve's value is read only from the library's own segment classes, after the private
// interface check (another maker's curve is refused).
#pragma once

#include "geometry/core/PairFacts.h"
#include "geometry/segments/SegmentPairDispatch.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"

namespace KOVA {

// X and Y (NaN for an empty point); Z too with z (NaN where the point has none). With the
// point's facts (g_FactsOf) the same values are taken from those.
WKSPointZ g_ReadPairPoint(IGeometry* point, bool z);
WKSPointZ g_ReadPairPoint(IGeometry* point, bool z, const PairFacts* facts);
// The box (empty for an empty envelope); its Z range with z.
WKSEnvelopeZ g_ReadPairEnvelope(IGeometry* envelope, bool z);
inline WKSPoint XYOf(const WKSPointZ& p) { return {p.X, p.Y}; }
inline WKSEnvelope XYOf(const WKSEnvelopeZ& e) { return {e.XMin, e.YMin, e.XMax, e.YMax}; }
// The XY box alone, from the envelope's facts (g_FactsOf) when the dispatcher read them.
WKSEnvelope g_ReadPairEnvelopeXY(IGeometry* envelope, const PairFacts* facts);

// A segment operand: its value and, when asked, its ends' Zs.
struct PairSegment {
  SegmentOperand value;
  double fromZ = c_WKSNaN, toZ = c_WKSNaN;
};
// E_INVALIDARG for another maker's curve, or an object that is no segment.
HRESULT g_ReadPairSegment(IGeometry* segment, bool z, PairSegment& out);

// Whether the geometry carries Z values (IZAware answers true).
bool g_IsZAware(IGeometry* g);

}  // namespace KOVA

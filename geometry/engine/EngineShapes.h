// Curves into the engine and back, as values. The engine takes straight segments only: each
// curve of an input (circular arc, elliptic arc, Bezier curve) is densified by its kernel value
// with the chord rule of the library's Densify, straight into the input's coordinate arrays, and
// every chord vertex is tagged with its curve and its ratio along it. A result vertex names,
// through its source, the input edge it lies on; a run of result vertices on one curve becomes
// that curve's piece between the run's ends again (the same circle or ellipse, the Bezier
// curve's subdivision), written as a curve record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/polycurves/core/PartStore.h"
#include "kernel/SegmentValue.h"
#include "qn/qn_shape.h"
#include "vexa/geometry.h"

namespace KOVA {

struct EngineInput;
struct EngineOutputForm;

// One curve of an engine input, as it was read.
struct EngineCurve {
  SegmentValue value;    // never a line
  int32_t part = 0;      // the input's part
  int32_t segment = 0;   // its index among the part's segments
  int32_t from = 0;      // the engine vertices of its ends (input vertices)
  int32_t to = 0;
};

// Where an engine vertex comes from: an input vertex (curve -1), or the chord vertex of curve
// `curve` at ratio u of the curve's length.
struct EngineVertexTag {
  int32_t curve = -1;
  double u = 0;
};

// The curves of an input and, per engine vertex, its tag and the curve whose chord starts there
// (-1: a line of the input, or no edge). Empty for an input without curves.
struct EngineCurveMap {
  std::vector<EngineCurve> curves;
  std::vector<EngineVertexTag> vertices;
  std::vector<int32_t> edges;
  bool Empty() const { return curves.empty(); }
};

// A polyline's or polygon's shape buffer (size bytes, checked before each read) read into
// input: lines' vertices as they are, each curve record's curve densified within deviation
// (> 0), its chord vertices' Z and M by the densification's own rules and their IDs as it gives
// them, tagged in input.curves. Runs under the tolerance in force. E_INVALIDARG for a buffer
// that is no polyline or polygon or whose counts do not fit; E_OUTOFMEMORY for more chords than
// the arrays can hold. The grid is left as it is.
HRESULT g_ReadEngineShape(const BYTE* bytes, size_t size, double deviation, EngineInput& input);

// The shape buffer of a result on the inputs its sources name: an input vertex's image takes
// its exact XY, Z, M and ID; a vertex on a chord of a curve takes the curve's point at the
// interpolated ratio when it ends a run; the edges of a run on one curve become one curve
// record, unless it is a run of one or two chords whose ends lie within ten XY tolerances (in
// force) of each other. Sources that name no input, or a vertex beyond its arrays, are taken
// as new vertices.
// Runs under the tolerance in force; throws std::bad_alloc.
std::vector<BYTE> g_WriteEngineShape(const EngineOutputForm& form, const EngineInput* const* inputs,
                                     size_t inputCount, const QN_PathsResult& result);

// Parts held as polycurve core stores (lines as records, curves as curve records) as one shape
// buffer of a polyline or polygon carrying the value blocks of awareness (PolyCore::c_Aware*
// bits), for one import. An empty vector for no parts. Runs under the tolerance in force;
// throws std::bad_alloc.
std::vector<BYTE> g_WriteStoresShape(const std::vector<PolyCore::PartStore>& stores, bool polygon, uint8_t awareness);

// One part of a shape written as it is: its points and the curves among its segments (segment
// index, value whose ends are those points), without Z, M or ID.
struct EngineShapePart {
  std::vector<WKSPoint> points;
  std::vector<std::pair<int32_t, SegmentValue>> curves;
};
// The polygon's (or polyline's) shape buffer of the parts, curves as curve records; empty when
// a curve can be held by no record. Throws std::bad_alloc.
std::vector<BYTE> g_WriteCurveShape(bool polygon, const std::vector<EngineShapePart>& parts);

// The point of a curve at ratio u of its length (the ends exactly at 0 and 1).
WKSPoint g_EngineCurvePoint(const EngineCurve& curve, double u);
// The piece of a curve from ratio u0 to ratio u1 (u0 > u1: running against the curve), its ends
// exactly from and to. False when the curve cannot hold the piece (an elliptic arc).
bool g_EngineSubcurve(const EngineCurve& curve, double u0, double u1, const WKSPoint& from, const WKSPoint& to,
                      SegmentValue& piece);

}  // namespace KOVA

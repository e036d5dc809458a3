/*
 * Builds the curve at a signed distance from a polyline or polygon and imports it into a result
 * geometry. g_ConstructOffset checks its arguments, reads the source part by part into lines and
 * circular arcs, and has one OffsetCurve turn each part into raw pieces. Without loop removal the
 * pieces go straight into stores; with it g_SimplifyOffsetCurve planarizes them in a SegmentGraph,
 * falling back on the engine's simplification and then on chords. The stores must hold finite
 * vertices before they become one shape buffer. The tolerance scope set up early stays in force
 * through all of this.
 */
#include "geometry/engine/OffsetConstruct.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <new>
#include <utility>

#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/engine/EngineOverlay.h"
#include "geometry/engine/EngineRunSteps.h"
#include "geometry/engine/EngineShapes.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/InputReading.h"
#include "geometry/graph/PolylineSetOperator.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/segments/CurveDensify.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

using PolyCore::EndAttributes;
using PolyCore::PartStore;
using PartSegment = SegmentGraph::PartSegment;

// A densified curve holds at most this many lines, within a hundredth of the distance.
constexpr LONG c_DensifyCapacity = 128;
// Stands in for an end without attributes: Z and M are NaN and the ID is 0. NaN passes through
// Linear, so a missing value stays missing at the vertices between.
const EndAttributes c_NoValues{NAN, NAN, 0};

// Used in the exception handlers, where arithmetic was cut off midway: drops the sticky exception
// flags and puts back the default rounding and trap settings, so that a retry or the caller does
// not inherit them.
void ResetFloatingPoint() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(FE_DFL_ENV);
}

// With end set, the values of a or b are returned untouched, ID included, so no rounding enters at
// a curve's own ends. Otherwise Z and M are interpolated and the ID is 0: Z from 10 to 20 at t =
// 0.25 gives 12.5.
EndAttributes Linear(const EndAttributes& a, const EndAttributes& b, double t, bool end) {
  if (end) return t <= 0 ? a : b;
  return {a.z + t * (b.z - a.z), a.m + t * (b.m - a.m), 0};
}

// A curve's chords within deviation as lines of the offset, their ends' values by the linear
// rule at each vertex's ratio; false for a curve that gives none.
bool AppendChords(const SegmentValue& value, const EndAttributes& from, const EndAttributes& to, int32_t curveIndex,
                  double deviation, DenseCurvePlaces& places, std::vector<OffsetSegment>& out) {
  CurveRecords::CurveValue curve;
  switch (KindOf(value)) {
    case SegKind::Arc: curve = std::get<ArcImpl>(value); break;
    case SegKind::Bezier: curve = std::get<BezierCurveImpl>(value); break;
    case SegKind::Elliptic: curve = std::get<EllipticArcImpl>(value); break;
    case SegKind::Line: return false;
  }
  // A false return leaves out as it was, since nothing has been appended yet; the caller can then
  // put a single line in the curve's place. One point alone would make no chord.
  if (!g_DenseCurvePlaces(curve, deviation, false, 0, c_DensifyCapacity, true, places) || places.points.size() < 2)
    return false;
  const size_t n = places.points.size();
  // n points make n - 1 chords. With n = 5, k runs from 0 to 3; k == 0 takes the curve's start
  // values exactly and k + 2 == 5, at k = 3, its end values.
  for (size_t k = 0; k + 1 < n; ++k) {
    const double t0 = places.ratios.size() == n ? places.ratios[k] : 0;
    const double t1 = places.ratios.size() == n ? places.ratios[k + 1] : 1;
    out.push_back({Ends{places.points[k], places.points[k + 1]},
                   {Linear(from, to, t0, k == 0), Linear(from, to, t1, k + 2 == n)},
                   curveIndex});
  }
  return true;
}

// The segments of one source part as the offset reads them: lines and arcs flagged as lines as
// lines, circular arcs as their values (a part that is one full circle as that circle), every
// other curve densified into lines by its value, their values by the linear rule at each
// vertex's ratio.
void ReadOffsetPart(const PolyCore::PartView& view, uint8_t awareness, double deviation,
                    std::vector<OffsetSegment>& out) {
  out.clear();
  std::vector<PartSegment> segments;
  std::vector<EndAttributes> attributes;
  SegmentGraph::ReadPartSegments(view, awareness, segments, attributes);
  DenseCurvePlaces places;
  for (size_t i = 0; i < segments.size(); ++i) {
    const PartSegment& s = segments[i];
    // Copies, not pointers: what goes into out does not depend on the local segments and
    // attributes, which end with this function.
    const EndAttributes from = s.fromAttributes ? *s.fromAttributes : c_NoValues;
    const EndAttributes to = s.toAttributes ? *s.toAttributes : c_NoValues;
    const Ends ends = EndsOf(RefOf(s.value));
    switch (KindOf(s.value)) {
      case SegKind::Line: out.push_back({ends, {from, to}, -1}); continue;
      case SegKind::Arc: {
        ArcImpl arc = std::get<ArcImpl>(s.value);
        // An arc without a real circular shape is passed on by its two ends alone, so the offset
        // is not asked to work from its centre and radius.
        if (arc.IsLine() || arc.IsPoint() || arc.IsEmpty()) {
          out.push_back({ends, {from, to}, -1});
          continue;
        }
        out.push_back({arc, {from, to}, -1});
        continue;
      }
      default: break;
    }
    // A curve that gives no chords becomes the line between its ends, so the path keeps its
    // connection to the neighbouring segments. Only chords carry the segment index; lines and true
    // arcs carry -1.
    if (!AppendChords(s.value, from, to, static_cast<int32_t>(i), deviation, places, out))
      out.push_back({ends, {from, to}, -1});
  }
}

// One raw offset as a store of the result's kind; a ring is closed by a line where its ends do
// not meet.
void StoreOf(const std::vector<OffsetPiece>& pieces, bool ring, uint8_t awareness, GraphOutput& out) {
  out.BeginPart(ring);
  for (const OffsetPiece& p : pieces) out.Append(p.value, p.attributes);
  if (ring && !pieces.empty()) {
    const Ends first = EndsOf(RefOf(pieces.front().value));
    const Ends last = EndsOf(RefOf(pieces.back().value));
    // The comparison is exact, so even a gap of one rounding step gets a closing line. That line
    // takes the last piece's end values and the first piece's start values, which keeps Z, M and
    // ID continuous around the ring.
    if (first.from.X != last.to.X || first.from.Y != last.to.Y) {
      const EndAttributes a[2] = {pieces.back().attributes[1], pieces.front().attributes[0]};
      out.Append(Ends{last.to, first.from}, a);
    }
  }
  (void)awareness;
}

// Sets up an empty graph for one load. It is run again after each SetEmpty, with the new segment
// count, before LoadRaw adds the input.
void PrepareGraph(SegmentGraph& graph, size_t count, const WKSEnvelope& extent) {
  graph.PreflightMemory(count);
  graph.SetOwner(SegmentGraph::Ownership::Inputs);
  graph.SetTolerance(Vector2D::ToleranceOrZero());
  graph.SetEnvelope(extent);
  graph.Set1D();
}

// The owner is only a key here: g_SimplifyOffsetCurve passes the record's address and later hands
// the same address to ForgetReorientationMarkers, so the two must agree. An exception can leave
// the graph half filled; empty and prepare it before loading again.
void LoadRaw(SegmentGraph& graph, std::vector<PartSegment>& segments, bool side, const void* owner,
             uint8_t awareness) {
  const size_t input = graph.AddInput(owner);
  graph.LoadSegments(segments, false, side, graph.GetLabel(input), input, false, awareness);
  graph.Planarize();
}

// The engine's simplification of a raw offset that the graph could not planarize: its pieces in
// a polyline, simplified, read back as segments (attributes into `held`).
HRESULT EngineSimplified(UnknownErrorBase* self, const std::vector<OffsetPiece>& raw, uint8_t awareness,
                         ISpatialReference* sr, InputReading& reading, std::vector<PartSegment>& segments,
                         std::vector<std::vector<EndAttributes>>& held) {
  GraphOutput out(awareness);
  // The path goes in as a polyline even when the result is a polygon, so ring is false and no
  // closing line is added at this stage.
  StoreOf(raw, false, awareness, out);
  std::vector<BYTE> buffer = g_WriteStoresShape(out.Parts(), false, awareness);
  ComPtr<IGeometry> polyline;
  HRESULT hr = polyline.CreateInstance(CLSID_Polyline);
  if (FAILED(hr)) return hr;
  if (sr) polyline->putref_SpatialReference(sr);
  EngineRun::SetAwareness(polyline.Get(), awareness);
  if (FAILED(hr = EngineRun::ImportInto(polyline.Get(), buffer))) return hr;
  ComPtr<IGeometry> simple;
  if (FAILED(hr = g_EngineSimplify(self, polyline.Get(), IID_IConstructCurve, simple.Address()))) return hr;
  g_ReadPolycurveValues(simple.Get(), false, reading);
  segments.clear();
  held.clear();
  for (int32_t k = 0; k < reading.poly.partCount; ++k) {
    std::vector<PartSegment> part;
    // One inner vector per part. When held grows, its inner vectors are moved and keep their
    // buffers, so pointers to attributes of earlier parts stay valid.
    held.emplace_back();
    SegmentGraph::ReadPartSegments(reading.poly.parts[k], awareness, part, held.back());
    segments.insert(segments.end(), part.begin(), part.end());
  }
  return S_OK;
}

// The segments with every curve replaced by its chords within deviation; the chords' ends take
// the curve's ends' values and, between them, values by the linear rule (into `values`).
void Chords(const std::vector<PartSegment>& segments, double deviation, std::vector<PartSegment>& out,
            std::vector<EndAttributes>& values) {
  DenseCurvePlaces places;
  size_t room = 0;
  // An upper bound, since each chord stores two values: a curve of 128 chords needs 256 and gets
  // 258. A line stores none and gets 2. One line and two arcs reserve 2 + 258 + 258 = 518. Raising
  // the densify capacity elsewhere without this sum would let values reallocate under the
  // pointers.
  for (const PartSegment& s : segments) room += KindOf(s.value) == SegKind::Line ? 2 : 2 * c_DensifyCapacity + 2;
  values.clear();
  values.reserve(room);  // the pointers below stay valid
  out.clear();
  for (const PartSegment& s : segments) {
    const EndAttributes from = s.fromAttributes ? *s.fromAttributes : c_NoValues;
    const EndAttributes to = s.toAttributes ? *s.toAttributes : c_NoValues;
    const bool carried = s.fromAttributes != nullptr;
    CurveRecords::CurveValue curve;
    bool isCurve = true;
    switch (KindOf(s.value)) {
      case SegKind::Arc: curve = std::get<ArcImpl>(s.value); break;
      case SegKind::Bezier: curve = std::get<BezierCurveImpl>(s.value); break;
      case SegKind::Elliptic: curve = std::get<EllipticArcImpl>(s.value); break;
      case SegKind::Line: isCurve = false; break;
    }
    // Lines, and curves that cannot be densified, go through unchanged with their original
    // attribute pointers.
    if (!isCurve || !g_DenseCurvePlaces(curve, deviation, false, 0, c_DensifyCapacity, true, places) ||
        places.points.size() < 2) {
      out.push_back(s);
      continue;
    }
    const size_t n = places.points.size();
    for (size_t k = 0; k + 1 < n; ++k) {
      // All chords of a curve keep the index of the segment they came from, so several entries of
      // out can share one index.
      PartSegment c{Ends{places.points[k], places.points[k + 1]}, s.index, nullptr, nullptr};
      if (carried) {
        const double t0 = places.ratios.size() == n ? places.ratios[k] : 0;
        const double t1 = places.ratios.size() == n ? places.ratios[k + 1] : 1;
        values.push_back(Linear(from, to, t0, k == 0));
        c.fromAttributes = &values.back();
        values.push_back(Linear(from, to, t1, k + 2 == n));
        c.toAttributes = &values.back();
      }
      out.push_back(c);
    }
  }
}

}  // namespace

// The sign of the distance does not matter. For distance 10: join 4 with ratio 2 gives 20, but
// with ratio 1 the product does not exceed the distance plus tolerance and 11 is used; join 8 with
// ratio 0.5 gives 10, never less than the distance; the other joins give 100.
double g_OffsetLimitDistance(LONG join, double distance, double bevelRatio, double tolerance) {
  const double absD = std::fabs(distance);
  const double scaled = std::fabs(bevelRatio * distance);
  switch (join) {
    case 4: return scaled > absD + tolerance ? scaled : 1.1 * absD;
    case 8: return scaled > absD ? scaled : absD;
    default: return 10 * absD;
  }
}

// Takes the records one at a time through the same graph and collects their parts in one output.
// parts is assigned only when every record has succeeded; a failed engine simplification clears it
// and returns that error. Exceptions from the last attempt, or other than SegmentGraphError from
// the second, go to the caller.
HRESULT g_SimplifyOffsetCurve(UnknownErrorBase* self, const WKSEnvelope& extent,
                              std::vector<std::vector<OffsetPiece>>& raw, bool side, bool rings, uint8_t awareness,
                              ISpatialReference* sr, double deviation, std::vector<PartStore>& parts) {
  SegmentGraph graph;
  GraphOutput out(awareness);
  for (std::vector<OffsetPiece>& record : raw) {
    if (record.empty()) continue;
    std::vector<PartSegment> segments;
    segments.reserve(record.size());
    // The attribute pointers lead into record, which must not be changed or resized while the
    // segments are in use. Without awareness they are null and no values are carried.
    for (size_t i = 0; i < record.size(); ++i)
      segments.push_back({record[i].value, static_cast<int32_t>(i),
                          awareness ? &record[i].attributes[0] : nullptr,
                          awareness ? &record[i].attributes[1] : nullptr});
    graph.SetEmpty();
    PrepareGraph(graph, segments.size(), extent);
    InputReading simplified;
    std::vector<std::vector<EndAttributes>> held;
    try {
      LoadRaw(graph, segments, side, &record, awareness);
    } catch (...) {
      // Any exception of the first load leads here, not only the graph's own. The engine starts
      // again from the raw record and replaces segments with its simplified ones.
      ResetFloatingPoint();
      graph.SetEmpty();
      const HRESULT hr = EngineSimplified(self, record, awareness, sr, simplified, segments, held);
      if (FAILED(hr)) {
        parts.clear();
        return hr;
      }
      PrepareGraph(graph, segments.size(), extent);
      try {
        LoadRaw(graph, segments, side, &record, awareness);
      } catch (const SegmentGraphError&) {
        // Arcs that touch the lines beside them nearly tangentially can defeat the graph's
        // snapping twice: their chords planarize where they cannot.
        ResetFloatingPoint();
        graph.SetEmpty();
        std::vector<PartSegment> chords;
        std::vector<EndAttributes> chordValues;
        Chords(segments, deviation, chords, chordValues);
        PrepareGraph(graph, chords.size(), extent);
        LoadRaw(graph, chords, side, &record, awareness);
      }
    }
    graph.ForgetReorientationMarkers(&record);
    PolylineSetOperator walk(graph);
    walk.SetInterpolate(static_cast<int32_t>(awareness));
    // A part is begun before it is known whether the walk finds anything, so the output can hold
    // parts without segments; g_ConstructOffset drops them.
    out.BeginPart(rings);
    walk.ExtractOffsetPart(side, out);
  }
  parts = std::move(out.Parts());
  return S_OK;
}

namespace {

// Whether every vertex of the stores is a finite point: read on the values, since reading
// them back from the geometry would make a live segment of every curve.
bool FiniteVertices(const std::vector<PartStore>& stores) {
  // Looks at the ends of each segment, curves included, but not at the points between a curve's
  // ends.
  auto finite = [](const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); };
  for (const PartStore& s : stores) {
    const Ends* ends = s.Records();
    for (size_t i = 0; i < s.Count(); ++i)
      if (!finite(ends[i].from) || !finite(ends[i].to)) return false;
  }
  return true;
}

}  // namespace

HRESULT g_ConstructOffset(UnknownErrorBase* self, IGeometry* result, IGeometry* source, double distance, LONG options,
                          double bevelRatio) {
  if (!result || !source) return E_POINTER;
  // Bit 0 asks for loop removal and the rest must be exactly one join value: options 9 is join 8
  // with loop removal, 4 is join 4 without, and 6 is refused.
  const LONG join = options & ~1L;
  if (join != 0 && join != 2 && join != 4 && join != 8) return VX_E_BAD_VALUE;
  if (!std::isfinite(distance)) return E_INVALIDARG;
  kovaGeometryType sourceType = kovaGeometryNull, resultType = kovaGeometryNull;
  HRESULT hr = source->get_GeometryType(&sourceType);
  if (SUCCEEDED(hr)) hr = result->get_GeometryType(&resultType);
  if (FAILED(hr)) return hr;
  auto polycurve = [](kovaGeometryType t) { return t == kovaGeometryPolyline || t == kovaGeometryPolygon; };
  if (!polycurve(sourceType) || !polycurve(resultType)) return E_INVALIDARG;
  LONG aware = 0, defined = 0;
  ComPtr<IAttributeAwareness> attributes;
  if (SUCCEEDED(attributes.QueryFrom(source))) {
    attributes->get_AttributeAwareness(&aware);
    attributes->get_AttributeDefined(&defined);
  }
  const uint8_t awareness = static_cast<uint8_t>(aware & PolyCore::c_AwareAll);
  // Must stand before the tolerance is read on the next line, and lives to the end of the function
  // because the readers and writers below run under the tolerance in force.
  ToleranceScope scope(source, false, aware, true);
  const double tolerance = Vector2D::ToleranceOrZero();
  // A distance no greater than the tolerance, on either side, makes no offset: the result becomes
  // a copy of the source. Written as a negation so that a NaN tolerance also ends here.
  if (!(std::fabs(distance) > tolerance)) {
    ComPtr<IClone> target, from;
    if (FAILED(hr = target.QueryFrom(result)) || FAILED(hr = from.QueryFrom(source))) return hr;
    return target->Assign(from.Get());
  }
  const bool removeLoops = (options & 1) != 0;
  const bool rings = resultType == kovaGeometryPolygon;
  ComPtr<ISpatialReference> sr;
  source->get_SpatialReference(sr.Address());
  try {
    // A polyline's loop removal works on its network: paths that meet end to end joined, on a
    // copy, so that the caller's source stays as it was.
    ComPtr<IGeometry> read(source);
    if (removeLoops && sourceType == kovaGeometryPolyline) {
      ComPtr<IClone> original, copy;
      ComPtr<IPolyline> network;
      // If any step fails, read still refers to the source and the offset goes on from its paths
      // unjoined.
      if (SUCCEEDED(original.QueryFrom(source)) && SUCCEEDED(original->Clone(copy.Address())) &&
          SUCCEEDED(network.QueryFrom(copy.Get())) && SUCCEEDED(network->SimplifyNetwork()))
        read.QueryFrom(copy.Get());
    }
    InputReading reading;
    g_ReadPolycurveValues(read.Get(), sourceType == kovaGeometryPolygon, reading);
    const double limit = g_OffsetLimitDistance(join, distance, bevelRatio, tolerance);
    // Values are carried only for attributes the source is both aware of and has defined;
    // awareness alone is not enough.
    OffsetCurve offset(distance, tolerance, join == 8 ? OffsetJoin::Round : OffsetJoin::Bevel, limit,
                       (aware & defined & PolyCore::c_AwareAll) != 0);
    std::vector<std::vector<OffsetPiece>> raw;
    GraphOutput out(awareness);
    std::vector<OffsetSegment> part;
    for (int32_t k = 0; k < reading.poly.partCount; ++k) {
      const PolyCore::PartView& view = reading.poly.parts[k];
      ReadOffsetPart(view, awareness, 0.01 * std::fabs(distance), part);
      bool closed = view.ring;
      // A polyline part counts as closed when its first and last points are exactly equal. The
      // test for an empty part protects front() and back().
      if (!closed && !part.empty()) {
        const WKSPoint a = EndsOf(RefOf(part.front().value)).from, b = EndsOf(RefOf(part.back().value)).to;
        closed = a.X == b.X && a.Y == b.Y;
      }
      // The offset object serves all parts, so the flag is set again for each. A part that fails
      // both attempts is left out and the others go on.
      offset.firstAttempt = true;
      bool made = offset.ConstructOffsetPath(part, closed);
      if (!made) {
        offset.firstAttempt = false;
        made = offset.ConstructOffsetPath(part, closed);
      }
      if (!made) continue;
      if (removeLoops)
        raw.push_back(std::move(offset.Pieces()));
      else
        StoreOf(offset.Pieces(), rings, awareness, out);
      // Brings the pieces to a known empty state before the next part, also after they were moved
      // from.
      offset.Pieces().clear();
    }
    std::vector<PartStore> stores;
    if (removeLoops) {
      WKSEnvelope extent = PolyCore::Envelope(reading.poly);
      // The raw path runs outside the source's envelope, so the graph's extent is widened on every
      // side. Distance 5 adds 60, more than the join limit of 50 that joins 0 and 2 have.
      const double grow = 12 * std::fabs(distance);
      extent = {extent.XMin - grow, extent.YMin - grow, extent.XMax + grow, extent.YMax + grow};
      hr = g_SimplifyOffsetCurve(self, extent, raw, distance <= 0, rings, awareness, sr.Get(),
                                 0.01 * std::fabs(distance), stores);
      if (FAILED(hr)) {
        result->SetEmpty();
        return hr;
      }
    } else {
      stores = std::move(out.Parts());
    }
    // Parts the walk left without a segment are no parts.
    std::vector<PartStore> kept;
    for (PartStore& s : stores)
      if (s.Count() > 0) kept.push_back(std::move(s));
    // Coordinates near the ends of the doubles' range can overflow on the way (a join's or the
    // graph's arithmetic): such an offset is no answer.
    if (!FiniteVertices(kept)) {
      result->SetEmpty();
      return VX_E_KERNEL_FAILURE;
    }
    std::vector<BYTE> buffer = g_WriteStoresShape(kept, rings, awareness);
    // On the success path the result is first changed here, after the source has been read and the
    // buffer is complete.
    if (FAILED(hr = result->SetEmpty())) return hr;
    result->putref_SpatialReference(sr.Get());
    EngineRun::SetAwareness(result, aware);
    // An empty buffer means that no part was left: the result stays empty and the call still
    // succeeds.
    if (!buffer.empty() && FAILED(hr = EngineRun::ImportInto(result, buffer))) {
      result->SetEmpty();
      return hr;
    }
    // Repeated after the import, so that the result ends with the source's full awareness value
    // whatever the import has set.
    EngineRun::SetAwareness(result, aware);
    return S_OK;
  } catch (const std::bad_alloc&) {
    // Every failure after the reading began leaves the result empty rather than partly written.
    // This handler must precede the general one, which would otherwise report lack of memory as
    // E_FAIL.
    ResetFloatingPoint();
    result->SetEmpty();
    return E_OUTOFMEMORY;
  } catch (...) {
    ResetFloatingPoint();
    result->SetEmpty();
    return E_FAIL;
  }
}

}  // namespace KOVA

/*
 * Computes the buffer polygons of one geometry at several distances and holds every result back
 * until all distances have succeeded. The geometry is read once into plain coordinate arrays, the
 * run's grid is then fitted to those coordinates, and only after that does the engine work on
 * them, distance by distance. Its answer is a set of chord outlines whose edges may carry circle
 * numbers. Runs of such edges are folded into arcs, and all outlines of one distance go into one
 * polygon.
 */
#include "geometry/engine/EngineBuffer.h"

#include <algorithm>
#include <cmath>

#include "framework/Messages.h"
#include "geometry/engine/BufferFootprintImpl.h"
#include "geometry/engine/EngineOverlay.h"
#include "geometry/engine/EngineRunSteps.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/PointSets.h"
#include "kernel/ArcImpl.h"
#include "vexa/clsid.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

// The angle a chord spans at the centre follows from its length alone: on a radius of 10, a chord
// of 10 gives 2 asin(0.5), 60 degrees. The quotient is held to 1 because rounding can make a
// diameter slightly longer than twice the radius, and asin has no value there.
double ChordAngle(const QN_BufferCentre& c, double ax, double ay, double bx, double by) {
  const double chord = std::hypot(bx - ax, by - ay);
  return 2 * std::asin(std::min(1.0, chord / (2 * c.radius)));
}

}  // namespace

std::vector<EngineShapePart> g_BufferOutline(const QN_BufferShape& buffer, bool arcs) {
  const QN_PathsResult& s = buffer.shape;
  const size_t n = s.xy.size() / 2;
  const bool marked = arcs && buffer.arc.size() == n;
  std::vector<EngineShapePart> parts(s.partStarts.size());
  for (size_t p = 0; p < parts.size(); ++p) {
    // Starts are held within 0..n and an end never falls before its begin, so an out-of-range
    // start yields a short or empty part instead of a read past xy.
    const size_t begin = std::min(n, static_cast<size_t>(std::max(0, s.partStarts[p])));
    const size_t end =
        p + 1 < parts.size() ? std::clamp(static_cast<size_t>(std::max(0, s.partStarts[p + 1])), begin, n) : n;
    EngineShapePart& out = parts[p];
    auto at = [&](size_t i) { return WKSPoint{s.xy[2 * i], s.xy[2 * i + 1]}; };
    const size_t edges = end - begin >= 2 ? end - begin - 1 : 0;
    auto word = [&](size_t k) -> int32_t {
      // A mark belongs to the edge from vertex k to k + 1 and is the circle's number in centres
      // counted from 1. Zero, a negative number and one past the last circle all count as a
      // straight edge.
      const int32_t w = marked ? buffer.arc[begin + k] : 0;
      return w > 0 && static_cast<size_t>(w) <= buffer.centres.size() ? w : 0;
    };
    bool any = false;
    for (size_t k = 0; k < edges && !any; ++k) any = word(k) != 0;
    // A part with a single edge stays a chord even when it is marked. The steps below can rely on
    // at least two edges.
    if (!any || edges < 2) {
      for (size_t i = begin; i < end; ++i) out.points.push_back(at(i));
      continue;
    }
    // A closed ring whose start lies inside a run starts again where a run begins.
    size_t start = 0;
    const bool closed = s.xy[2 * begin] == s.xy[2 * (end - 1)] && s.xy[2 * begin + 1] == s.xy[2 * (end - 1) + 1];
    if (closed && word(edges - 1) != 0 && word(edges - 1) == word(0)) {
      // With marks 1, 1, 0, 1 the last and first edges share a circle: the scan stops at k = 2 and
      // the ring is read as 0, 1, 1, 1, giving one arc instead of two. If all marks are equal,
      // start stays 0 and the whole ring is one run.
      for (size_t k = 1; k < edges; ++k)
        if (word(k) != word(k - 1)) {
          start = k;
          break;
        }
    }
    // A closed ring repeats its first vertex at the end. Counting modulo edges skips that
    // duplicate, and vertex(edges) returns to the new start, which closes the ring again.
    auto vertex = [&](size_t k) { return closed ? at(begin + (start + k) % edges) : at(begin + k); };
    auto wordAt = [&](size_t k) { return closed ? word((start + k) % edges) : word(k); };
    out.points.push_back(vertex(0));
    for (size_t k = 0; k < edges;) {
      const int32_t w = wordAt(k);
      if (w == 0) {
        out.points.push_back(vertex(k + 1));
        ++k;
        continue;
      }
      const QN_BufferCentre& c = buffer.centres[static_cast<size_t>(w - 1)];
      double angle = 0, turn = 0;
      size_t j = k;
      // The centre and two ends fit two arcs, so the run's chords decide. Their angles add up to
      // the sweep, and the cross products about the centre give the direction, positive for
      // counter-clockwise. Three chords of 90 degrees make 270, so the arc is the one longer than
      // a half circle.
      for (; j < edges && wordAt(j) == w; ++j) {
        const WKSPoint a = vertex(j), b = vertex(j + 1);
        angle += ChordAngle(c, a.X, a.Y, b.X, b.Y);
        turn += (a.X - c.x) * (b.Y - c.y) - (a.Y - c.y) * (b.X - c.x);
      }
      const WKSPoint from = vertex(k), to = vertex(j);
      const WKSPoint centre{c.x, c.y};
      ArcImpl arc;
      // Equal ends mean the run went all the way round, which two coinciding end points could not
      // tell from no sweep at all.
      if (from.X == to.X && from.Y == to.Y)
        arc.ConstructCircle(centre, from, turn > 0);
      else
        arc = ArcImpl(centre, from, to, turn > 0, angle < M_PI);
      // The curve is filed under the index of its start point, the last one pushed so far: with 3
      // points held, index 2. The end point must therefore be pushed afterwards.
      out.curves.emplace_back(static_cast<int32_t>(out.points.size()) - 1, SegmentValue{arc});
      out.points.push_back(to);
      k = j;
    }
  }
  return parts;
}

double g_BufferDeviation(double asked, double tol, double d) {
  // With nothing asked for and tol 0.001 the start value is 0.5. For d = 20 the cap is 2 and 0.5
  // stays; for d = 2 the cap is 0.2 and wins; d = 0 sets no cap.
  double deviation = asked > 0 ? asked : 500 * tol;
  const double cap = 0.1 * std::fabs(d);
  // The negated comparisons also catch NaN, which a plain "greater than" would let through. The
  // result is thus above 0 even for a zero tolerance.
  if (cap > 0 && !(deviation <= cap)) deviation = cap;
  if (!(deviation > 0)) deviation = 1e-9;
  return deviation;
}

HRESULT g_ReadBufferInput(UnknownErrorBase* self, IGeometry* geometry, const EngineRunGrid& run, REFIID iid,
                          EngineInput& input, int32_t& kind) {
  using namespace EngineRun;
  kovaGeometryType type = kovaGeometryNull;
  kovaGeometryDimension dimension = kovaGeometryNoDimension;
  if (!geometry || FAILED(geometry->get_GeometryType(&type)) || FAILED(geometry->get_Dimension(&dimension)))
    return Recorded(self, E_INVALIDARG, 0, iid);
  // A multipatch is buffered as its footprint, a copy it hands over.
  ComPtr<IGeometry> footprint;
  if (type == kovaGeometryMultiPatch) {
    ComPtr<IKOVAFootprintImpl> source;
    if (FAILED(source.QueryFrom(geometry))) return self->Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
    if (HRESULT hr = source->CopyXYFootprint(footprint.Address()); FAILED(hr) || !footprint)
      return Recorded(self, FAILED(hr) ? hr : E_FAIL, 0, iid);
    // From here on geometry names the footprint, which the local pointer keeps alive until its
    // values are read.
    geometry = footprint.Get();
    dimension = kovaGeometry2Dimension;
  }
  input = EngineInput{};
  if (dimension == kovaGeometry0Dimension) {
    kind = QN_SHAPE_POINTS;
    std::vector<WKSPointZ> points;
    if (FAILED(g_ReadPointSet(geometry, points))) return Recorded(self, E_INVALIDARG, 0, iid);
    // Points with a NaN coordinate are dropped and the others share one part. With none left,
    // starts stays empty too, so the input has no part at all.
    for (const WKSPointZ& p : points)
      if (!std::isnan(p.X) && !std::isnan(p.Y)) {
        input.xy.push_back(p.X);
        input.xy.push_back(p.Y);
      }
    if (!input.xy.empty()) input.starts.push_back(0);
    return S_OK;
  }
  if (dimension != kovaGeometry1Dimension && dimension != kovaGeometry2Dimension)
    return Recorded(self, E_INVALIDARG, 0, iid);
  kind = dimension == kovaGeometry1Dimension ? QN_SHAPE_PATHS : QN_SHAPE_AREA;
  ComPtr<IGeometry> operand;
  // Envelopes, rings, paths and single segments are wrapped in a new polygon or polyline, while
  // polygons and polylines pass through as they are, so Read meets only these two types.
  const HRESULT hr = g_EnginePolycurveOf(geometry, operand);
  if (FAILED(hr)) return Recorded(self, hr, 0, iid);
  return Read(self, operand.Get(), run, iid, input);
}

HRESULT g_BufferPolygon(UnknownErrorBase* self, const QN_BufferShape* const* shapes, size_t count, bool arcs,
                        ISpatialReference* sr, REFIID iid, IGeometry** out) {
  using namespace EngineRun;
  *out = nullptr;
  // The fallback rebuilds every outline from the shapes, so one arc that cannot be written turns
  // the whole polygon into chords, not just its own part.
  auto outlines = [&](bool withArcs) {
    std::vector<EngineShapePart> all;
    for (size_t i = 0; i < count; ++i) {
      std::vector<EngineShapePart> outline = g_BufferOutline(*shapes[i], withArcs);
      all.insert(all.end(), outline.begin(), outline.end());
    }
    return all;
  };
  const std::vector<EngineShapePart> parts = outlines(arcs);
  ComPtr<IGeometry> polygon;
  HRESULT hr = polygon.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return Recorded(self, hr, 0, iid);
  if (!parts.empty()) {
    std::vector<BYTE> buffer = g_WriteCurveShape(true, parts);
    if (buffer.empty()) buffer = g_WriteCurveShape(true, outlines(false));  // a curve no record holds
    if (buffer.empty()) return Recorded(self, E_FAIL, 0, iid);
    if (FAILED(hr = ImportInto(polygon.Get(), buffer))) return Recorded(self, hr, 0, iid);
  }
  if (sr) polygon->putref_SpatialReference(sr);
  MarkSimple(polygon.Get());
  *out = polygon.Detach();
  return S_OK;
}

HRESULT g_EngineBuffers(UnknownErrorBase* self, IGeometry* geometry, LONG count, const double* distances,
                        const EngineBufferSettings& settings, REFIID iid, IGeometry** results) {
  using namespace EngineRun;
  if (!geometry || (count > 0 && (!distances || !results))) return E_POINTER;
  if (count < 0) return Recorded(self, E_INVALIDARG, 0, iid);
  for (LONG i = 0; i < count; ++i) results[i] = nullptr;
  for (LONG i = 0; i < count; ++i)
    if (!std::isfinite(distances[i])) return Recorded(self, E_INVALIDARG, 0, iid);
  ComPtr<ISpatialReference> sr;
  geometry->get_SpatialReference(sr.Address());

  // The input, read once.
  IGeometry* one[] = {geometry};
  EngineRunGrid run = g_EngineRunGrid(one, 1, PairDispatch::BoxOf(geometry));
  EngineInput input;
  int32_t kind = QN_SHAPE_AREA;
  HRESULT hr = g_ReadBufferInput(self, geometry, run, iid, input, kind);
  if (FAILED(hr)) return hr;
  const EngineInput* read[] = {&input};
  g_EngineRunLattice(run, read, 1);
  // Fitting may have moved the grid's origin or replaced the grid. Simplified takes its grid from
  // the input, so the input must carry the same one as the run.
  input.grid = run.grid;
  void* context = EngineContext();
  if (!context) return Recorded(self, E_OUTOFMEMORY, 0, iid);

  std::vector<ComPtr<IGeometry>> made(static_cast<size_t>(count));
  EngineInput simplified;
  bool haveSimplified = false;
  for (LONG i = 0; i < count; ++i) {
    QN_BufferOptions options = settings.options;
    options.distance = distances[i];
    // Passing 0 as the distance makes the cap 0, which g_BufferDeviation takes as no cap.
    options.deviation = settings.capByDistance ? g_BufferDeviation(settings.deviation, run.xyTolerance, distances[i])
                                               : g_BufferDeviation(settings.deviation, run.xyTolerance, 0);
    std::vector<QN_BufferShape> shapes;
    QN_BufferFeature feature{input.View(), distances[i], 0, kind};
    QN_Status status = QN_Buffer_Mixed(context, run.grid, &feature, 1, options, &shapes, nullptr);
    // Only areas are retried, since Simplified treats its input as an area. The simplified copy is
    // made at the first such failure and reused for later distances, which still try the values as
    // read first. If simplifying fails, status keeps the topology failure and that is what gets
    // reported.
    if (status.category == QN_TopologyFailure.category && status.code == QN_TopologyFailure.code &&
        kind == QN_SHAPE_AREA) {
      // Once more on simplified values, never on the geometry.
      if (!haveSimplified) {
        simplified = input;
        haveSimplified = Simplified(context, simplified).code == 0;
      }
      if (haveSimplified) {
        feature.shape = simplified.View();
        status = QN_Buffer_Mixed(context, run.grid, &feature, 1, options, &shapes, nullptr);
      }
    }
    if (status.code != 0) return StatusFailure(self, status, iid);
    std::vector<const QN_BufferShape*> all;
    for (const QN_BufferShape& shape : shapes) all.push_back(&shape);
    if (FAILED(hr = g_BufferPolygon(self, all.data(), all.size(), settings.arcs, sr.Get(), iid,
                                    made[static_cast<size_t>(i)].Address())))
      return hr;
  }
  for (LONG i = 0; i < count; ++i) results[i] = made[static_cast<size_t>(i)].Detach();
  return S_OK;
}

}  // namespace KOVA

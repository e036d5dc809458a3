/*
 * Turns shape buffers into the flat arrays the engine reads, and engine results back into shape
 * buffers. On the way in, curves become chords, and the input keeps a map from each vertex and
 * edge to the curve it came from. On the way out, each result vertex is traced through its source
 * to a place on an input curve, neighbouring places give edges, and runs of edges along one curve
 * are written as one curve record. The writer therefore needs the very inputs the run used, in the
 * same order, because sources and maps refer to them by index. Where no curve is involved, or none
 * can be recorded, plain vertices are written.
 */
#include "geometry/engine/EngineShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "geometry/polycurves/core/ShapeWriter.h"
#include "geometry/segments/CurveDensify.h"
#include "geometry/segments/DenseAttributes.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

constexpr double c_NaN = NumericConstants::TheNaN;

// The plain types imply their value blocks, so the word's high bits are ignored for them; the two
// general types carry the flags in the word's top four bits. For a type not listed the answer is
// false, and polygon and mods are left unwritten.
bool Modifiers(uint32_t basic, uint32_t word, bool& polygon, uint32_t& mods) {
  using namespace PolyCore;
  switch (basic) {
    case kovaShapePolyline: polygon = false; mods = 0; return true;
    case kovaShapePolygon: polygon = true; mods = 0; return true;
    case kovaShapePolylineZ: polygon = false; mods = c_ShapeZBit; return true;
    case kovaShapePolygonZ: polygon = true; mods = c_ShapeZBit; return true;
    case kovaShapePolylineZM: polygon = false; mods = c_ShapeZBit | c_ShapeMBit; return true;
    case kovaShapePolygonZM: polygon = true; mods = c_ShapeZBit | c_ShapeMBit; return true;
    case kovaShapePolylineM: polygon = false; mods = c_ShapeMBit; return true;
    case kovaShapePolygonM: polygon = true; mods = c_ShapeMBit; return true;
    case kovaShapeGeneralPolyline: polygon = false; mods = word & 0xF0000000u; return true;
    case kovaShapeGeneralPolygon: polygon = true; mods = word & 0xF0000000u; return true;
    default: return false;
  }
}

// A value block is its range (two 8-byte numbers, skipped) followed by n values. The room is
// checked before the resize, so a count larger than the buffer allocates nothing. With n = 0 the
// 16 range bytes must still be there.
bool ReadValues(Shape::Reader& r, std::vector<double>& out, size_t n) {
  if (!r.Skip(16) || !r.Has(8 * n)) return false;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) r.ReadCoordinate(out[i]);
  return true;
}

SegmentValue AsSegment(const CurveRecords::CurveValue& curve) {
  return std::visit([](const auto& v) { return SegmentValue(v); }, curve);
}

// The curves of a shape densified into the input's arrays.
class Densifier {
 public:
  // Keeps references to both inputs, so source and out must outlive it. They must be different
  // objects, since out grows while source is read.
  Densifier(const EngineInput& source, double deviation, EngineInput& out)
      : m_in(source), m_deviation(deviation), m_out(out) {
    m_awareness = static_cast<uint8_t>((source.hasZ ? kovaAttrZ : 0) | (source.hasM ? kovaAttrM : 0) |
                                       (source.hasID ? kovaAttrPointID : 0));
  }

  // Tag {-1, 0} marks a vertex of the input itself, on no curve's inside. Its outgoing edge starts
  // as a line (-1) until Curve claims it.
  void Vertex(size_t i) {
    Push(m_in.xy[2 * i], m_in.xy[2 * i + 1], m_in.hasZ ? m_in.z[i] : c_NaN, m_in.hasM ? m_in.m[i] : c_NaN,
         m_in.hasID ? m_in.id[i] : 0, {-1, 0});
  }

  // The curve from input vertex i to i + 1, its from vertex already pushed.
  void Curve(const CurveRecords::CurveValue& value, int32_t part, int32_t segment, size_t i) {
    CurveRecords::CurveValue curve = value;
    if (!g_DenseCurvePlaces(curve, m_deviation, false, GetGlobals()->angularAutoDensifyTolerance, c_CurveDensifyPieceLimit,
                            true, m_places))
      return;  // straight or a point: its chord stands for it
    // The places include both ends of the curve, so there is one chord fewer than points.
    const size_t chords = m_places.points.size() - 1;
    if (chords < 1) return;
    EngineCurveMap& map = m_out.curves;
    const int32_t c = static_cast<int32_t>(map.curves.size());
    // The curve's from vertex is the last one pushed. Its to vertex is not there yet: the caller's
    // next Vertex call adds it. With from = 5 and 4 chords, the inner vertices are 6, 7 and 8, and
    // to is 9.
    const int32_t from = static_cast<int32_t>(map.vertices.size()) - 1;
    map.curves.push_back({AsSegment(value), part, segment, from, from + static_cast<int32_t>(chords)});
    // Claims the edge that leaves the from vertex; each inner vertex claims its own outgoing edge
    // in the loop.
    map.edges.back() = c;
    const SegmentAttributes ends(End(i), End(i + 1));
    // Only inner points are pushed (k from 1 to chords - 1). Both ends come from the input's
    // vertices, so they keep their exact coordinates and appear once.
    for (size_t k = 1; k < chords; ++k) {
      const double u = m_places.ratios[k];
      PointAttributes a = PointAttributes::Empty();
      if (m_places.values == DenseValues::Linear)
        a = DenseAttributes::LinearAt(ends, u);
      else
        ends.InterpolateAttributes(u, false, a);
      Push(m_places.points[k].X, m_places.points[k].Y, a.z, a.m, a.id, {c, u});
      map.edges.back() = c;
    }
  }

 private:
  PointAttributes End(size_t i) const {
    PointAttributes p = PointAttributes::Empty();
    p.z = m_in.hasZ ? m_in.z[i] : c_NaN;
    p.m = m_in.hasM ? m_in.m[i] : c_NaN;
    p.id = m_in.hasID ? m_in.id[i] : 0;
    p.awareness = m_awareness;
    return p;
  }
  // The one place where vertices are added, which keeps the arrays in step: one tag and one edge
  // per vertex, and one z, m or id where the input has them. ResultReader ignores a map whose
  // sizes do not match the vertex count.
  void Push(double x, double y, double z, double m, int32_t id, EngineVertexTag tag) {
    // Vertex indexes are 32-bit throughout the map and the starts, so growth stops here before one
    // could overflow.
    if (m_out.xy.size() / 2 >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    m_out.xy.push_back(x);
    m_out.xy.push_back(y);
    if (m_in.hasZ) m_out.z.push_back(z);
    if (m_in.hasM) m_out.m.push_back(m);
    if (m_in.hasID) m_out.id.push_back(id);
    m_out.curves.vertices.push_back(tag);
    m_out.curves.edges.push_back(-1);
  }

  const EngineInput& m_in;
  double m_deviation;
  EngineInput& m_out;
  uint8_t m_awareness = 0;
  // Kept as a member so that successive curves reuse its storage.
  DenseCurvePlaces m_places;
};

}  // namespace

// Only input.grid is taken from the caller. Everything is read into a local and moved over at the
// end, so on E_INVALIDARG input is unchanged.
HRESULT g_ReadEngineShape(const BYTE* bytes, size_t size, double deviation, EngineInput& input) {
  Shape::Reader r(bytes, size);
  uint32_t word = 0;
  if (!r.ReadUInt32(word)) return E_INVALIDARG;
  EngineInput in;
  in.grid = input.grid;
  uint32_t mods = 0;
  if (!Modifiers(Shape::BasicType(word), word, in.polygon, mods)) return E_INVALIDARG;
  int32_t parts = 0, points = 0;
  // The 32 bytes skipped are the bounding box, four doubles; the engine's arrays do not carry it.
  if (!r.Skip(32) || !r.ReadInt32(parts) || !r.ReadInt32(points)) return E_INVALIDARG;
  // Both counts are held against the bytes left (4 per part start, 16 per point) before any array
  // is sized from them.
  if (parts < 0 || points < 0 || !r.Has(4 * static_cast<size_t>(parts) + 16 * static_cast<size_t>(points)))
    return E_INVALIDARG;
  in.starts.resize(static_cast<size_t>(parts));
  for (auto& s : in.starts) r.ReadInt32(s);
  in.xy.resize(2 * static_cast<size_t>(points));
  for (auto& v : in.xy) r.ReadDouble(v);
  const size_t n = static_cast<size_t>(points);
  using namespace PolyCore;
  // The assignment inside the condition sets hasZ to the read's outcome, so the flag is true only
  // when the block was read.
  if ((mods & c_ShapeZBit) && !(in.hasZ = ReadValues(r, in.z, n))) return E_INVALIDARG;
  if ((mods & c_ShapeMBit) && !(in.hasM = ReadValues(r, in.m, n))) return E_INVALIDARG;
  int32_t curveCount = 0;
  const BYTE* records = nullptr;
  size_t recordBytes = 0;
  // The curve section lies between the M block and the ids. Its byte length is not stored, so the
  // records must be walked to find where the ids begin.
  if (mods & c_ShapeCurveBit) {
    if (!r.ReadInt32(curveCount) || curveCount < 0) return E_INVALIDARG;
    records = bytes + r.Position();
    // Each record's room checked before its type is read; the section's length is theirs.
    for (int32_t k = 0; k < curveCount; ++k) {
      if (!r.Has(8)) return E_INVALIDARG;
      // A record's type is its second 32-bit integer, hence the offset of 4 and the 8 bytes asked
      // for first. The type alone gives the record's length.
      const LONG record = Shape::CurveRecordBytes(Shape::Int32At(bytes + r.Position() + 4));
      if (record == 0 || !r.Skip(static_cast<size_t>(record))) return E_INVALIDARG;
    }
    recordBytes = static_cast<size_t>(bytes + r.Position() - records);
  }
  if (mods & c_ShapeIDBit) {
    if (!r.Has(4 * n)) return E_INVALIDARG;
    in.id.resize(n);
    for (auto& v : in.id) r.ReadInt32(v);
    in.hasID = true;
  }
  std::vector<ShapeCurve> curves;
  if (curveCount > 0) {
    // The decoder takes points, while xy is a flat array of doubles; both hold 16 bytes per point,
    // so one block copy does.
    std::vector<WKSPoint> at(n);
    if (n > 0) std::memcpy(at.data(), in.xy.data(), 16 * n);
    DecodeShapeCurves(at.data(), points, records, recordBytes, curveCount, curves);
  }
  // Also reached when the buffer has a curve section that decodes to no curves. The curve map then
  // stays empty, which tells the writers that this input is made of lines.
  if (curves.empty()) {
    input = std::move(in);
    return S_OK;
  }
  // The deviation matters only once there are curves to densify. Written this way the test also
  // refuses NaN.
  if (!(deviation > 0)) return E_INVALIDARG;
  // Curves are densified part by part: the parts must cover the points in order.
  for (int32_t p = 0; p < parts; ++p) {
    const int32_t first = in.starts[static_cast<size_t>(p)];
    const int32_t end = p + 1 < parts ? in.starts[static_cast<size_t>(p) + 1] : points;
    if ((p == 0 && first != 0) || first < 0 || end < first || end > points) return E_INVALIDARG;
  }
  EngineInput out;
  out.polygon = in.polygon;
  out.hasZ = in.hasZ;
  out.hasM = in.hasM;
  out.hasID = in.hasID;
  out.grid = in.grid;
  out.starts.reserve(in.starts.size());
  Densifier densify(in, deviation, out);
  // A single cursor over the curves, advanced across all parts. It relies on the curves being in
  // ascending order of index, which counts points over the whole shape.
  size_t c = 0;
  for (int32_t p = 0; p < parts; ++p) {
    const int32_t first = in.starts[static_cast<size_t>(p)];
    const int32_t end = p + 1 < parts ? in.starts[static_cast<size_t>(p) + 1] : points;
    // Starts are counted anew, since the vertices added for curves push later parts back.
    out.starts.push_back(static_cast<int32_t>(out.xy.size() / 2));
    for (int32_t i = first; i < end; ++i) {
      // The vertex has to go first: Curve takes the last pushed vertex as its from end.
      densify.Vertex(static_cast<size_t>(i));
      while (c < curves.size() && curves[c].index < i) ++c;
      // A curve at a part's last vertex is passed over, since it would have to end in the next
      // part. The segment stored in the map counts from the part's start, unlike the curve's
      // index.
      if (c < curves.size() && curves[c].index == i && i + 1 < end)
        densify.Curve(curves[c].value, p, i - first, static_cast<size_t>(i));
    }
  }
  input = std::move(out);
  return S_OK;
}

// Ratios at or past an end return the stored end point itself, with no rounding from evaluating
// the curve. NaN fails the first test and gives the from end.
WKSPoint g_EngineCurvePoint(const EngineCurve& curve, double u) {
  const Ends ends = EndsOf(RefOf(curve.value));
  if (!(u > 0)) return ends.from;
  if (!(u < 1)) return ends.to;
  SegmentValue v = curve.value;
  switch (KindOf(v)) {
    case SegKind::Arc: return std::get<ArcImpl>(v).QueryPoint(kovaNoExtension, u, true);
    case SegKind::Bezier: return std::get<BezierCurveImpl>(v).QueryPoint(kovaNoExtension, u, true);
    case SegKind::Elliptic: {
      WKSPoint p{c_NaN, c_NaN};
      std::get<EllipticArcImpl>(v).QueryPoint(false, kovaNoExtension, u, true, p);
      return p;
    }
    // A line leaves the switch for the linear interpolation below.
    case SegKind::Line: break;
  }
  return {ends.from.X + u * (ends.to.X - ends.from.X), ends.from.Y + u * (ends.to.Y - ends.from.Y)};
}

// The piece is built in the curve's own direction and turned round last. For u0 = 0.75 and u1 =
// 0.25, the part from 0.25 to 0.75 is taken, starting at to and ending at from, and then reversed
// so that it runs from from to to. After a false return piece must not be used.
bool g_EngineSubcurve(const EngineCurve& curve, double u0, double u1, const WKSPoint& from, const WKSPoint& to,
                      SegmentValue& piece) {
  const bool reversed = u0 > u1;
  const double lo = reversed ? u1 : u0, hi = reversed ? u0 : u1;
  if (lo <= 0 && hi >= 1) {
    // The whole curve: the input's own value, only its ends set where they are not its own.
    piece = curve.value;
    const Ends ends = EndsOf(RefOf(piece));
    const WKSPoint& start = reversed ? to : from;
    const WKSPoint& finish = reversed ? from : to;
    // Ends are compared bit for bit, so a curve whose ends already match keeps its value
    // untouched.
    if (std::memcmp(&ends.from, &start, sizeof start) != 0 && !g_MoveSegmentEnd(piece, start, true)) return false;
    if (std::memcmp(&ends.to, &finish, sizeof finish) != 0 && !g_MoveSegmentEnd(piece, finish, false)) return false;
  } else if (!g_SegmentPart(RefOf(curve.value), lo, hi, reversed ? to : from, reversed ? from : to, piece)) {
    return false;
  }
  if (reversed) g_ReverseSegment(piece);
  return true;
}

namespace {

// A place on one input's curve.
struct OnCurve {
  // input indexes the run's inputs, and curve indexes that input's map; u is the ratio along the
  // curve, 0 at its from vertex and 1 at its to vertex.
  int32_t input = -1, curve = -1;
  double u = 0;
};

// A result vertex as written: where it lies and its values.
struct OutVertex {
  WKSPoint point;
  double z, m;
  int32_t id;
  bool exact = false;  // an input vertex's image: its XY stays
  OnCurve on[6];       // an input vertex where curves of several parts or inputs meet is on each
  int places = 0;
};

// The result edge from vertex k to k + 1: on a curve from ratio ua to ub, or a line (curve -1).
struct OutEdge {
  int32_t input = -1, curve = -1;
  // ua greater than ub means the result runs against the curve's own direction.
  double ua = 0, ub = 0;
};

// The part of input vertex v (its starts ascending).
size_t PartOf(const EngineInput& in, int32_t v) {
  // Takes the last part starting at or before v. With starts 0, 5, 5, 9 and v = 5 the answer is
  // part 2, so the empty part 1 is passed over.
  const auto it = std::upper_bound(in.starts.begin(), in.starts.end(), v);
  return it == in.starts.begin() ? 0 : static_cast<size_t>(it - in.starts.begin() - 1);
}
int32_t PartEnd(const EngineInput& in, size_t part) {
  return part + 1 < in.starts.size() ? in.starts[part + 1] : static_cast<int32_t>(in.xy.size() / 2);
}

// Traces result vertices and edges back to the curves of the inputs. Read gives each vertex the
// places it has on curves; Edge then compares the places of two neighbours to find the curve they
// share. It holds references to the inputs and the result, which must outlive it.
class ResultReader {
 public:
  ResultReader(const EngineInput* const* inputs, size_t count, const QN_PathsResult& r)
      : m_inputs(inputs), m_count(count), m_r(r) {
    const size_t n = r.xy.size() / 2;
    // Sources count only when there is one for each vertex; otherwise vertices are matched by
    // their coordinates.
    m_sources = r.source.size() == n;
    for (size_t k = 0; k < count; ++k) {
      if (!inputs[k] || inputs[k]->curves.Empty()) continue;
      const EngineInput& in = *inputs[k];
      const std::vector<double>& xy = in.xy;
      // The curves' ends by place: an input vertex's image is on every curve that ends there,
      // whichever part or input the source names.
      for (size_t c = 0; c < in.curves.curves.size(); ++c) {
        const EngineCurve& curve = in.curves.curves[c];
        // Each curve enters both its ends, at ratios 0 and 1. A curve that closes on itself thus
        // has two entries at one place, and Edge picks the one that fits.
        for (const auto& [at, u] : {std::pair{curve.from, 0.0}, std::pair{curve.to, 1.0}})
          if (at >= 0 && static_cast<size_t>(at) < xy.size() / 2)
            m_ends.emplace(Place{xy[2 * static_cast<size_t>(at)], xy[2 * static_cast<size_t>(at) + 1]},
                           OnCurve{static_cast<int32_t>(k), static_cast<int32_t>(c), u});
      }
      if (m_sources) continue;
      // A result that names no sources: its vertices that are input vertices' exact images are
      // taken as those (the first input vertex at a place wins).
      for (size_t v = 0; v < xy.size() / 2; ++v)
        m_places.emplace(Place{xy[2 * v], xy[2 * v + 1]}, QN_Source{static_cast<int32_t>(k), static_cast<int32_t>(v), 0});
    }
  }

  // A source with t = 0 is an input vertex; one with t between 0 and 1 lies on the edge leaving
  // that vertex. A source that names no valid place leaves the vertex with the engine's own values
  // and on no curve, so its edges become lines.
  OutVertex Read(size_t i) const {
    OutVertex v;
    v.point = {m_r.xy[2 * i], m_r.xy[2 * i + 1]};
    v.z = i < m_r.z.size() ? m_r.z[i] : c_NaN;
    v.m = i < m_r.m.size() ? m_r.m[i] : c_NaN;
    v.id = i < m_r.id.size() ? m_r.id[i] : 0;
    QN_Source image;
    if (!m_sources) {
      const auto found = m_places.find(Place{v.point.X, v.point.Y});
      if (found == m_places.end()) return v;
      image = found->second;
    }
    const QN_Source& s = m_sources ? m_r.source[i] : image;
    if (s.input < 0 || static_cast<size_t>(s.input) >= m_count || !m_inputs[s.input]) return v;
    const EngineInput& in = *m_inputs[s.input];
    const int32_t n = static_cast<int32_t>(in.xy.size() / 2);
    // t stays below 1 because the end of an edge is the next vertex with t = 0. The form of the
    // test also turns NaN away.
    if (s.vertex < 0 || s.vertex >= n || !(s.t >= 0 && s.t < 1) || in.starts.empty()) return v;
    const size_t a = static_cast<size_t>(s.vertex);
    const EngineCurveMap& map = in.curves;
    const bool mapped = map.vertices.size() == static_cast<size_t>(n) && map.edges.size() == static_cast<size_t>(n);
    if (s.t == 0) {
      // The input's own coordinates and values replace the engine's, so an original vertex comes
      // back bit for bit.
      v.point = {in.xy[2 * a], in.xy[2 * a + 1]};
      v.z = in.hasZ ? in.z[a] : c_NaN;
      v.m = in.hasM ? in.m[a] : c_NaN;
      v.id = in.hasID ? in.id[a] : 0;
      if (!mapped) {
        v.exact = true;
        return v;
      }
      const EngineVertexTag& tag = map.vertices[a];
      // A vertex that densifying added is on its curve but not exact, so BuildPart may compute its
      // point anew from the curve.
      if (tag.curve >= 0) {
        Add(v, s.input, tag.curve, tag.u);
        return v;
      }
      v.exact = true;
      const auto [lo, hi] = m_ends.equal_range(Place{v.point.X, v.point.Y});
      for (auto it = lo; it != hi; ++it) Add(v, it->second.input, it->second.curve, it->second.u);
      return v;
    }
    // On the input edge from a to the part's next vertex.
    const size_t part = PartOf(in, s.vertex);
    const int32_t end = PartEnd(in, part);
    // The edge leaving a part's last vertex leads back to the part's first.
    const int32_t next = s.vertex + 1 < end ? s.vertex + 1 : in.starts[part];
    const size_t b = static_cast<size_t>(next);
    if (in.hasZ) v.z = in.z[a] + s.t * (in.z[b] - in.z[a]);
    if (in.hasM) v.m = in.m[a] + s.t * (in.m[b] - in.m[a]);
    if (!mapped) return v;
    const int32_t c = map.edges[a];
    if (c < 0 || static_cast<size_t>(c) >= map.curves.size()) return v;
    // An end tagged with this curve gives its own ratio; an untagged one is the curve's from or to
    // vertex, hence 0 or 1. On the last chord, from ratio 0.75 to the to vertex, t = 0.5 gives
    // 0.75 + 0.5 * 0.25 = 0.875.
    const double u0 = map.vertices[a].curve == c ? map.vertices[a].u : 0;
    const double u1 = map.vertices[b].curve == c ? map.vertices[b].u : 1;
    Add(v, s.input, c, u0 + s.t * (u1 - u0));
    return v;
  }

  // The curve of a result edge, with its ratios at both ends: a curve both ends lie on. Two
  // input vertices are joined by a curve only when its densification made one chord (else
  // they are the ends of some other segment between them, a line).
  OutEdge Edge(const OutVertex& a, const OutVertex& b) const {
    OutEdge e;
    // Above any difference of two ratios between 0 and 1, so the first match is taken.
    double best = 2;
    for (int i = 0; i < a.places; ++i)
      for (int j = 0; j < b.places; ++j) {
        const OnCurve& p = a.on[i];
        const OnCurve& q = b.on[j];
        if (p.input != q.input || p.curve != q.curve) continue;
        if (a.exact && b.exact) {
          const EngineCurve& c = m_inputs[p.input]->curves.curves[static_cast<size_t>(p.curve)];
          // to - from is the curve's number of chords. Both vertices must also be opposite ends of
          // the curve, not the same end twice.
          if (c.to - c.from != 1 || std::fabs(p.u - q.u) != 1) continue;
        }
        // The nearest pair of ratios wins. Where a closed curve starts, the vertex is on it at
        // both 0 and 1; if the next vertex is at 0.1, the edge is read as 0 to 0.1 and not as 1 to
        // 0.1.
        const double d = std::fabs(p.u - q.u);
        if (d < best) {
          best = d;
          e = {p.input, p.curve, p.u, q.u};
        }
      }
    return e;
  }

  // Only for an edge with curve >= 0; a line has no entry to return.
  const EngineCurve& CurveOf(const OutEdge& e) const {
    return m_inputs[e.input]->curves.curves[static_cast<size_t>(e.curve)];
  }

 private:
  static void Add(OutVertex& v, int32_t input, int32_t curve, double u) {
    if (v.places < static_cast<int>(std::size(v.on))) v.on[v.places++] = {input, curve, u};
  }
  struct Place {
    double x, y;
    // Compared by bits to agree with the hash, which also works on the bits: 0.0 and -0.0 are
    // different places, and a NaN equals itself.
    bool operator==(const Place& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
  };
  struct PlaceHash {
    size_t operator()(const Place& p) const noexcept {
      uint64_t a, b;
      std::memcpy(&a, &p.x, 8);
      std::memcpy(&b, &p.y, 8);
      return static_cast<size_t>((a * 0x9E3779B97F4A7C15ull) ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2)));
    }
  };

  const EngineInput* const* m_inputs;
  size_t m_count;
  const QN_PathsResult& m_r;
  bool m_sources = false;
  // Filled only when the result names no sources; m_ends is filled either way.
  std::unordered_map<Place, QN_Source, PlaceHash> m_places;
  std::unordered_multimap<Place, OnCurve, PlaceHash> m_ends;
};

// Whether edge f continues edge e along the same curve, the same way, from where e ends.
bool Continues(const OutEdge& e, const OutEdge& f) {
  // Exact comparison of the ratios is enough, since both edges take them from the same vertex
  // between them.
  if (e.curve < 0 || f.curve != e.curve || f.input != e.input || e.ub != f.ua) return false;
  // A change of direction ends the run: 0.2 to 0.4 followed by 0.4 to 0.3 cannot be one piece of
  // the curve.
  return (e.ub - e.ua > 0) == (f.ub - f.ua > 0);
}

// One part as written: its vertices and, per segment, the curve it is (null: a line).
struct OutPart {
  std::vector<OutVertex> vertices;
  std::vector<std::pair<int32_t, SegmentValue>> curves;  // segment index, value
};

// Finds the curve of every edge, turns a ring's start to the end of a run if needed, then writes
// each longest run along one curve as a single piece and all else as straight edges. v is
// reordered and its points moved on the way, so the caller has to read it afresh before another
// call. With curves false only vertices are written.
void BuildPart(const ResultReader& reader, bool ring, double tolerance, bool curves, std::vector<OutVertex>& v,
               OutPart& out) {
  const size_t n = v.size();
  std::vector<OutEdge> edges(n > 0 ? n - 1 : 0);
  for (size_t k = 0; k + 1 < n; ++k) edges[k] = reader.Edge(v[k], v[k + 1]);
  // A ring whose start lies inside a run starts again where a run ends, so that the run is
  // one curve.
  const bool closed = ring && n >= 4 && std::memcmp(&v[0].point, &v[n - 1].point, sizeof(WKSPoint)) == 0;
  if (closed && Continues(edges[n - 2], edges[0])) {
    // b becomes the first vertex at which a run ends. If it reaches n - 1, the whole ring is one
    // run, and the start stays where it is.
    size_t b = 1;
    while (b < n - 1 && Continues(edges[b - 1], edges[b])) ++b;
    if (b < n - 1) {
      std::vector<OutVertex> turned;
      std::vector<OutEdge> turnedEdges;
      turned.reserve(n);
      turnedEdges.reserve(n - 1);
      for (size_t k = 0; k + 1 < n; ++k) {
        // The modulus is n - 1 because the closing vertex repeats the first. With n = 5 and b = 2
        // the order is 2, 3, 0, 1, and vertex 2 is added again to close.
        turned.push_back(v[(b + k) % (n - 1)]);
        turnedEdges.push_back(edges[(b + k) % (n - 1)]);
      }
      turned.push_back(turned[0]);
      v.swap(turned);
      edges.swap(turnedEdges);
    }
  }
  out.vertices.clear();
  out.curves.clear();
  out.vertices.reserve(n);
  size_t k = 0;
  // Each pass takes the edges from k to end and goes on from end. A line is a pass of one edge.
  while (k + 1 < n) {
    size_t end = k + 1;
    if (edges[k].curve >= 0)
      while (end < n - 1 && Continues(edges[end - 1], edges[end])) ++end;
    const OutEdge& first = edges[k];
    const double ua = first.ua, ub = edges[end - 1].ub;
    // A run of one or two chords whose ends lie within ten tolerances stays straight: a curve
    // piece that short would collapse on the grid.
    const bool tiny = end - k <= 2 && std::hypot(v[end].point.X - v[k].point.X, v[end].point.Y - v[k].point.Y) <=
                                          10 * tolerance;
    bool made = false;
    if (curves && first.curve >= 0 && ua != ub && !tiny) {
      const EngineCurve& curve = reader.CurveOf(first);
      // The start is the vertex already written, if there is one, so that the piece begins at the
      // point the previous pass ended with.
      OutVertex& a = out.vertices.empty() ? v[k] : out.vertices.back();
      OutVertex& b = v[end];
      // A vertex that is no input vertex lies on a chord; it is moved onto the true curve, so the
      // piece ends where the curve passes. Exact ones stay.
      if (!a.exact) a.point = g_EngineCurvePoint(curve, ua);
      if (!b.exact) b.point = g_EngineCurvePoint(curve, ub);
      SegmentValue piece;
      if (g_EngineSubcurve(curve, ua, ub, a.point, b.point, piece)) {
        // Nothing is pushed while a refers into out.vertices: when that list is empty, a is v[k].
        if (out.vertices.empty()) out.vertices.push_back(a);
        // A segment has the index of its from vertex, which is the last one written at this
        // moment.
        out.curves.emplace_back(static_cast<int32_t>(out.vertices.size()) - 1, piece);
        out.vertices.push_back(b);
        made = true;
      }
    }
    if (!made) {
      // Straight edges, each as the engine gave it.
      if (out.vertices.empty()) out.vertices.push_back(v[k]);
      for (size_t j = k + 1; j <= end; ++j) out.vertices.push_back(v[j]);
    }
    k = end;
  }
  // With a single vertex the loop above has no edge to run on.
  if (n == 1) out.vertices.push_back(v[0]);
  // A ring's closing vertex is its first.
  if (closed && out.vertices.size() >= 2) {
    // The first and last vertices may have been computed from different pieces, so the first is
    // copied over the last to close the ring exactly.
    OutVertex& last = out.vertices.back();
    const OutVertex& head = out.vertices.front();
    last.point = head.point;
    last.z = head.z;
    last.m = head.m;
    last.id = head.id;
  }
}

// Curve records are values: nothing live reaches the writer.
class NoLiveSegments final : public PolyCore::ShapeSpecials {
 public:
  void ReadLive(int32_t, const PolyCore::SpecialView&, Ends*, PolyCore::EndAttributes*) override {}
  Answer WriteRecord(int32_t, const PolyCore::SpecialView&, const WKSPoint&, const WKSPoint&, uint8_t*, size_t,
                     size_t*) override {
    // Reached only for a live segment; the views written here mark their curves as not live.
    return Answer::Failed;
  }
};

// The parts' views as one shape buffer with the value blocks of awareness, points vertices and
// curves curve records in all. Empty when a piece settles on no record. Throws std::bad_alloc.
std::vector<BYTE> WriteViews(const std::vector<PolyCore::PartView>& views, bool polygon, uint8_t awareness,
                             size_t points, size_t curves) {
  using namespace PolyCore;
  PolyView poly;
  poly.parts = views.data();
  poly.partCount = static_cast<int32_t>(views.size());
  poly.awareness = awareness;
  ShapeWriteOptions options;
  options.polygon = polygon;
  options.blocks = static_cast<uint8_t>(awareness & c_AwareAll);
  // An upper bound, trimmed after writing: header, part starts, points, the curve count, and for
  // each curve the largest record with 4 bytes more.
  size_t capacity = c_ShapeHeaderBytes + 4 * views.size() + 16 * points + 4 + curves * (4 + CurveRecords::c_MaxBytes);
  if (awareness & c_AwareZ) capacity += 16 + 8 * points;
  if (awareness & c_AwareM) capacity += 16 + 8 * points;
  if (awareness & c_AwareID) capacity += 4 * points;
  std::vector<BYTE> out(capacity);
  NoLiveSegments none;
  const ShapeWritten written = WriteShape(views.data(), views.size(), Envelope(poly), options, none, out.data(), out.size());
  if (written.status == ShapeWritten::Status::TooSmall || written.status == ShapeWritten::Status::TooLarge)
    throw std::bad_alloc();  // the capacity above holds every record; only sizes beyond 32 bits fail
  // An empty buffer is the sign for a curve without a record. The callers differ in their answer:
  // g_WriteEngineShape goes back to chords, g_WriteStoresShape throws.
  if (written.status != ShapeWritten::Status::Written) return {};
  out.resize(written.bytes);
  return out;
}

// The views hold bare pointers into the vectors below, so the outer vectors get their full size
// first, each inner one is filled before its data() is taken, and all stay alive until WriteViews
// returns. n and curveCount must cover all parts, because the capacity is computed from them.
std::vector<BYTE> WriteWithCurves(const EngineOutputForm& form, const std::vector<OutPart>& parts, size_t n,
                                  size_t curveCount) {
  using namespace PolyCore;
  const size_t count = parts.size();
  std::vector<std::vector<WKSPoint>> points(count);
  std::vector<std::vector<double>> zs(count), ms(count);
  std::vector<std::vector<int32_t>> ids(count);
  std::vector<std::vector<SpecialView>> specials(count);
  std::vector<PartView> views(count);
  for (size_t p = 0; p < count; ++p) {
    const OutPart& part = parts[p];
    for (const OutVertex& v : part.vertices) {
      points[p].push_back(v.point);
      zs[p].push_back(v.z);
      ms[p].push_back(v.m);
      ids[p].push_back(v.id);
    }
    for (const auto& [index, value] : part.curves) {
      SpecialView s{};
      s.index = index;
      s.kind = KindOf(value);
      s.live = false;
      s.value = RefOf(value).value;
      s.foreign = nullptr;
      s.ends = {points[p][static_cast<size_t>(index)], points[p][static_cast<size_t>(index) + 1]};
      for (int e = 0; e < 2; ++e) {
        const OutVertex& v = part.vertices[static_cast<size_t>(index + e)];
        s.attrs[e] = {v.z, v.m, v.id};
      }
      specials[p].push_back(s);
    }
    PartView& view = views[p];
    // A part of one point or none has no segments.
    view.segments = points[p].size() >= 2 ? static_cast<int32_t>(points[p].size() - 1) : 0;
    view.ends = points[p].data();
    view.stride = 1;
    // A null pointer stands for values the form does not ask for.
    view.z = form.hasZ ? zs[p].data() : nullptr;
    view.m = form.hasM ? ms[p].data() : nullptr;
    view.id = form.hasID ? ids[p].data() : nullptr;
    view.specials = specials[p].data();
    view.specialCount = static_cast<int32_t>(specials[p].size());
    view.ring = form.polygon;
  }
  const uint8_t awareness =
      static_cast<uint8_t>((form.hasZ ? c_AwareZ : 0) | (form.hasM ? c_AwareM : 0) | (form.hasID ? c_AwareID : 0));
  return WriteViews(views, form.polygon, awareness, n, curveCount);
}

}  // namespace

std::vector<BYTE> g_WriteStoresShape(const std::vector<PolyCore::PartStore>& stores, bool polygon, uint8_t awareness) {
  using namespace PolyCore;
  if (stores.empty()) return {};
  // One scratch per view, kept until the buffer is written.
  std::vector<ViewScratch> scratch(stores.size());
  std::vector<PartView> views(stores.size());
  size_t points = 0, curves = 0;
  for (size_t k = 0; k < stores.size(); ++k) {
    views[k] = stores[k].View(scratch[k]);
    // A part has one vertex more than it has segments.
    points += static_cast<size_t>(views[k].segments) + 1;
    curves += static_cast<size_t>(views[k].specialCount);
  }
  std::vector<BYTE> out = WriteViews(views, polygon, awareness, points, curves);
  // There are no chords to fall back to here, so a curve without a record is an exception; an
  // empty answer means no stores.
  if (out.empty()) throw std::bad_alloc();
  return out;
}

namespace {

// A result on inputs of lines: the engine's arrays as they are (its input vertices' images
// already hold their exact values).
std::vector<BYTE> WriteArrays(const EngineOutputForm& form, const QN_PathsResult& result) {
  using namespace PolyCore;
  const size_t parts = result.partStarts.size(), n = result.xy.size() / 2;
  // A block the form asks for is written even when the result has no full array for it: z and m as
  // NaN, ids as 0. The buffer's layout thus follows the form alone.
  const bool z = form.hasZ && result.z.size() == n, m = form.hasM && result.m.size() == n;
  const bool id = form.hasID && result.id.size() == n;
  const uint32_t mods = (form.hasZ ? c_ShapeZBit : 0) | (form.hasM ? c_ShapeMBit : 0) | (form.hasID ? c_ShapeIDBit : 0);
  size_t bytes = c_ShapeHeaderBytes + 4 * parts + 16 * n;
  if (form.hasZ) bytes += 16 + 8 * n;
  if (form.hasM) bytes += 16 + 8 * n;
  if (form.hasID) bytes += 4 * n;
  std::vector<BYTE> out(bytes);
  Shape::Writer w(out.data(), out.size());
  w.WriteUInt32(ShapeTypeWord(form.polygon, mods));
  // Without points the box stays NaN. The test for i == 0 sets the first values, since no
  // comparison with NaN is true.
  double box[4] = {c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  for (size_t i = 0; i < n; ++i) {
    const double x = result.xy[2 * i], y = result.xy[2 * i + 1];
    if (i == 0 || x < box[0]) box[0] = x;
    if (i == 0 || y < box[1]) box[1] = y;
    if (i == 0 || x > box[2]) box[2] = x;
    if (i == 0 || y > box[3]) box[3] = y;
  }
  for (double v : box) w.WriteDouble(v);
  w.WriteInt32(static_cast<int32_t>(parts));
  w.WriteInt32(static_cast<int32_t>(n));
  for (int32_t s : result.partStarts) w.WriteInt32(s);
  for (double v : result.xy) w.WriteDouble(v);
  auto values = [&](bool present, const std::vector<double>& v) {
    ShapeRange range;
    if (present)
      for (double x : v) range.Add(x);
    w.WriteCoordinate(range.lo, 0);
    w.WriteCoordinate(range.hi, 0);
    for (size_t i = 0; i < n; ++i) w.WriteCoordinate(present ? v[i] : c_NaN, 0);
  };
  if (form.hasZ) values(z, result.z);
  if (form.hasM) values(m, result.m);
  if (form.hasID)
    for (size_t i = 0; i < n; ++i) w.WriteInt32(id ? result.id[i] : 0);
  return out;
}

// The parts as plain vertices.
std::vector<BYTE> WritePlain(const EngineOutputForm& form, const std::vector<OutPart>& parts, size_t n) {
  // The parts are flattened into a result of the engine's form, so that WriteArrays is the one
  // place that lays out plain buffers.
  QN_PathsResult arrays;
  arrays.partStarts.reserve(parts.size());
  arrays.xy.reserve(2 * n);
  for (const OutPart& p : parts) {
    arrays.partStarts.push_back(static_cast<int32_t>(arrays.xy.size() / 2));
    for (const OutVertex& v : p.vertices) {
      arrays.xy.push_back(v.point.X);
      arrays.xy.push_back(v.point.Y);
      if (form.hasZ) arrays.z.push_back(v.z);
      if (form.hasM) arrays.m.push_back(v.m);
      if (form.hasID) arrays.id.push_back(v.id);
    }
  }
  return WriteArrays(form, arrays);
}

}  // namespace

// With curves among the inputs, the parts are built with curve pieces first. Only when the writer
// can find no record for some piece is everything built a second time as chords, so a result never
// loses its shape over one curve.
std::vector<BYTE> g_WriteEngineShape(const EngineOutputForm& form, const EngineInput* const* inputs,
                                     size_t inputCount, const QN_PathsResult& result) {
  bool curves = false;
  for (size_t k = 0; k < inputCount && !curves; ++k) curves = inputs[k] && !inputs[k]->curves.Empty();
  if (!curves) return WriteArrays(form, result);
  const ResultReader reader(inputs, inputCount, result);
  const double tolerance = Vector2D::ToleranceInForce(0);
  const size_t n = result.xy.size() / 2, partCount = result.partStarts.size();
  std::vector<OutPart> parts(partCount);
  std::vector<OutVertex> vertices;
  // Can run twice: BuildPart clears each part before filling it, and the vertices are read again
  // because the first pass reordered and moved them.
  const auto build = [&](bool curves, size_t& written, size_t& records) {
    written = records = 0;
    for (size_t p = 0; p < partCount; ++p) {
      // Starts are clamped to 0 .. n and kept from descending, so a bad start gives an empty or
      // shortened part and not a read past the arrays.
      const int64_t first = std::clamp<int64_t>(result.partStarts[p], 0, static_cast<int64_t>(n));
      const int64_t end =
          p + 1 < partCount ? std::clamp<int64_t>(result.partStarts[p + 1], first, static_cast<int64_t>(n))
                            : static_cast<int64_t>(n);
      vertices.clear();
      for (int64_t i = first; i < end; ++i) vertices.push_back(reader.Read(static_cast<size_t>(i)));
      BuildPart(reader, form.polygon, tolerance, curves, vertices, parts[p]);
      written += parts[p].vertices.size();
      records += parts[p].curves.size();
    }
  };
  size_t written = 0, records = 0;
  build(true, written, records);
  if (records > 0) {
    std::vector<BYTE> out = WriteWithCurves(form, parts, written, records);
    if (!out.empty()) return out;
    // A piece no record can hold (an elliptic arc that settles on no record between its
    // ends): the result keeps the engine's chords instead.
    build(false, written, records);
  }
  // written may be less than n, since a run of chords that became a curve leaves only its two
  // ends.
  return WritePlain(form, parts, written);
}

// Writes parts whose curves are already known, with no engine result behind them. Each curve's
// index is a segment of its own part. If a curve settles on no record the buffer is empty, as
// there are no chords to write in its place.
std::vector<BYTE> g_WriteCurveShape(bool polygon, const std::vector<EngineShapePart>& parts) {
  EngineOutputForm form;
  form.polygon = polygon;
  std::vector<OutPart> out(parts.size());
  size_t n = 0, records = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    out[p].vertices.reserve(parts[p].points.size());
    for (const WKSPoint& point : parts[p].points) {
      OutVertex v{};
      v.point = point;
      v.z = c_NaN;
      v.m = c_NaN;
      v.exact = true;
      out[p].vertices.push_back(v);
    }
    out[p].curves = parts[p].curves;
    n += parts[p].points.size();
    records += parts[p].curves.size();
  }
  return records > 0 ? WriteWithCurves(form, out, n, records) : WritePlain(form, out, n);
}

}  // namespace KOVA

// Extrusion as values: the rule per vertex, the reading of a polyline's or polygon's shape
// buffer, and the one multipatch buffer the walls and caps are written into.
#include "geometry3d/multipatch/MultiPatchExtrusion.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/geometry3d.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace KOVA::MultiPatchFormat {

namespace {

using Shape::DoubleAt;
using Shape::Int32At;

constexpr uint64_t c_int32Max = 0x7FFFFFFF;

// The height starts as NaN, so a missing surface yields NaN, which Moves then counts as movement.
double HeightOf(IFunctionalSurface* surface, double x, double y) {
  double z = std::numeric_limits<double>::quiet_NaN();
  if (surface) surface->get_Z(x, y, &z);
  return z;
}

// A NaN in either end counts as movement, so a polygon with an unknown height is built as walls
// and caps and not taken for flat.
bool Moves(const WKSPointZ& base, const WKSPointZ& top) {
  if (std::isnan(base.X) || std::isnan(base.Y) || std::isnan(base.Z) || std::isnan(top.X) || std::isnan(top.Y) ||
      std::isnan(top.Z))
    return true;
  return base.X != top.X || base.Y != top.Y || base.Z != top.Z;
}

// Fills a zeroed block of fixed length from front to back. Raw does not compare its position with
// the length, so the length given must cover everything that is written afterwards.
class Bytes {
 public:
  explicit Bytes(uint64_t length) : m_b(static_cast<size_t>(length), 0) {}
  void Int(int32_t v) { Raw(&v, 4); }
  void Double(double v) { Raw(&v, 8); }
  void Raw(const void* p, size_t n) {
    std::memcpy(m_b.data() + m_at, p, n);
    m_at += n;
  }
  std::vector<BYTE> Take() { return std::move(m_b); }

 private:
  std::vector<BYTE> m_b;
  size_t m_at = 0;
};

}  // namespace

// Settles the base first, in place, then derives the top from it. A kind the switches do not know
// returns false, and by then base or top may already be changed, so callers drop both on failure.
bool ExtrudeVertex(const ExtrusionInfo& rule, WKSPointZ& base, WKSPointZ& top) {
  switch (rule.fromKind) {
    case ExtrusionInfo::c_fromOwnZ:
      break;
    case ExtrusionInfo::c_fromValue:
      base.Z = rule.from;
      break;
    case ExtrusionInfo::c_fromSurface:
      base.Z = HeightOf(rule.fromSurface, base.X, base.Y);
      break;
    default:
      return false;
  }
  // The copy has to follow the base's Z, since c_toOwnZPlus adds to the settled value: a base set
  // to 10 by c_fromValue with a rule.to of 5 gives a top at 15, whatever Z the vertex came with.
  top = base;
  switch (rule.toKind) {
    case ExtrusionInfo::c_toValue:
      top.Z = rule.to;
      break;
    case ExtrusionInfo::c_toSurface:
      // The surface is sampled at the base's X and Y; a shift is added to the top only afterwards
      // and does not move the sampling point.
      top.Z = HeightOf(rule.toSurface, base.X, base.Y);
      break;
    case ExtrusionInfo::c_toOwnZPlus:
      top.Z = base.Z + rule.to;
      break;
    default:
      return false;
  }
  switch (rule.offsetKind) {
    case ExtrusionInfo::c_above:
      break;
    case ExtrusionInfo::c_shifted:
      top.X += rule.dx;
      top.Y += rule.dy;
      break;
    default:
      return false;
  }
  return true;
}

// Works in two passes: the type decides which sections exist and claim finds their offsets within
// size, then the values are copied out. On false, out may be partly filled and is not to be used.
bool ReadPolyShape(const BYTE* data, size_t size, PolyVertices& out) {
  out = PolyVertices{};
  // The fixed header takes 44 bytes: the type word (4), four envelope doubles (32), the part count
  // (4) and the point count (4).
  if (!data || size < 44) return false;
  const uint32_t type = Shape::UInt32At(data);
  const uint32_t basic = Shape::BasicType(type);
  bool zs = false, ms = false, ids = false, optionalMs = false;
  switch (basic) {
    case kovaShapePolyline:
    case kovaShapePolygon:
      break;
    case kovaShapePolylineZ:
    case kovaShapePolygonZ:
      zs = true;
      break;
    case kovaShapePolylineZM:
    case kovaShapePolygonZM:
      zs = true;
      // Ms of this type may be left out of the buffer; whether they are there is decided below
      // from the bytes that remain after the Zs.
      optionalMs = true;
      break;
    case kovaShapePolylineM:
    case kovaShapePolygonM:
      ms = true;
      break;
    case kovaShapeGeneralPolyline:
    case kovaShapeGeneralPolygon:
      // The values built here hold vertices only, with no place for curve segments, so a buffer
      // that carries curves is refused.
      if (type & kovaShapeHasCurves) return false;
      zs = (type & kovaShapeHasZs) != 0;
      ms = (type & kovaShapeHasMs) != 0;
      ids = (type & kovaShapeHasIDs) != 0;
      break;
    default:
      return false;
  }
  const int32_t parts = Int32At(data + 36), points = Int32At(data + 40);
  if (parts < 0 || points < 0) return false;
  const uint64_t P = static_cast<uint64_t>(parts), N = static_cast<uint64_t>(points);
  uint64_t at = 44;
  // Comparing with size - at, not at + bytes with size, keeps the test free of wraparound: at
  // never passes size because it grows only after the test succeeds.
  auto claim = [&](uint64_t bytes) {
    if (bytes > size - at) return false;
    at += bytes;
    return true;
  };
  const uint64_t starts = at;
  if (!claim(4 * P)) return false;
  const uint64_t xy = at;
  if (N > (size - at) / 16 || !claim(16 * N)) return false;
  uint64_t zAt = 0, mAt = 0, idAt = 0;
  if (zs) {
    if (!claim(16)) return false;
    zAt = at;
    if (!claim(8 * N)) return false;
  }
  // For 10 points the M section needs 16 bytes of range and 80 of values, so 96 or more remaining
  // bytes mean Ms are present. With fewer, the shape is read without Ms and out.ms stays empty.
  if (optionalMs && size - at >= 16 + 8 * N) ms = true;
  if (ms) {
    if (!claim(16)) return false;
    mAt = at;
    if (!claim(8 * N)) return false;
  }
  if (ids) {
    idAt = at;
    if (!claim(4 * N)) return false;
  }
  out.starts.resize(static_cast<size_t>(P));
  for (uint64_t i = 0; i < P; ++i) {
    const int32_t s = Int32At(data + starts + 4 * i);
    // Starts must begin at 0, never decrease and not exceed the point count, so that later loops
    // can run from one start to the next unchecked. With 10 points, 0, 4, 4 passes with an empty
    // middle part, while 0, 5, 3 is refused.
    if ((i == 0 && s != 0) || s < 0 || s > points || (i > 0 && s < out.starts[i - 1])) return false;
    out.starts[i] = s;
  }
  if (P == 0 && N > 0) return false;
  out.hasZs = zs;
  out.points.resize(static_cast<size_t>(N));
  if (ms) out.ms.resize(static_cast<size_t>(N));
  if (ids) out.ids.resize(static_cast<size_t>(N));
  for (uint64_t i = 0; i < N; ++i) {
    // A shape without Zs gets Z 0 and not NaN, which matters because Moves treats a NaN as
    // movement. Z and M values go through ReadNoData, while X and Y are taken as they stand.
    out.points[i] = {DoubleAt(data + xy + 16 * i), DoubleAt(data + xy + 16 * i + 8),
                     zs ? Shape::ReadNoData(DoubleAt(data + zAt + 8 * i)) : 0.0};
    if (ms) out.ms[i] = Shape::ReadNoData(DoubleAt(data + mAt + 8 * i));
    if (ids) out.ids[i] = Int32At(data + idAt + 4 * i);
  }
  return true;
}

// Leaves the input alone and fills both lists from scratch, one entry per input vertex at the same
// index. It can therefore run again after the input has been replaced, as it does once a shape has
// been draped.
bool ExtrudeEnds(const ExtrusionInfo& rule, const PolyVertices& input, std::vector<WKSPointZ>& bases,
                 std::vector<WKSPointZ>& tops) {
  bases = input.points;
  tops.resize(bases.size());
  for (size_t i = 0; i < bases.size(); ++i)
    if (!ExtrudeVertex(rule, bases[i], tops[i])) return false;
  return true;
}

// The first vertex that moves decides for the whole shape. If vertex 0 stays at 5 and vertex 1
// goes from 8 to 3, the result is moved and downward. When that vertex has a NaN Z the comparison
// is false, so it counts as moved but not downward.
Direction FindDirection(const std::vector<WKSPointZ>& bases, const std::vector<WKSPointZ>& tops) {
  for (size_t i = 0; i < bases.size() && i < tops.size(); ++i)
    if (Moves(bases[i], tops[i])) return {true, bases[i].Z > tops[i].Z};
  return {};
}

// The route for a rule that needs no draping: ends, flatness and buffer in one call.
// BasicConstructExtrude calls the steps one by one instead, because it may swap the ends and drop
// caps between them.
bool BuildExtrusion(const ExtrusionInfo& rule, const PolyVertices& input, bool polygon, bool noTops, bool noBottoms,
                    ExtrusionResult& result) {
  result = ExtrusionResult{};
  std::vector<WKSPointZ> bases, tops;
  if (!ExtrudeEnds(rule, input, bases, tops)) return false;
  return WriteExtrusion(input, bases, tops, polygon, polygon && !FindDirection(bases, tops).moved, noTops, noBottoms,
                        result);
}

// Lists the parts as references to input vertices first, then derives the size and the ranges from
// that list, and only then writes bytes. A polyline gives one wall strip per input part; a polygon
// adds a top and a bottom ring per part unless told otherwise; a flat polygon gives its rings
// alone. False means mismatched list lengths or a result too large for 32-bit counts.
bool WriteExtrusion(const PolyVertices& input, const std::vector<WKSPointZ>& bases, const std::vector<WKSPointZ>& tops,
                    bool polygon, bool flat, bool noTops, bool noBottoms, ExtrusionResult& result) {
  result = ExtrusionResult{};
  // Only a polygon can be flat. A polyline that does not move still gets its strips.
  flat = flat && polygon;
  const Direction direction = FindDirection(bases, tops);
  result.moved = direction.moved;
  result.downward = direction.downward;
  const size_t N = input.points.size(), P = input.starts.size();
  if (bases.size() != N || tops.size() != N) return false;
  auto partEnd = [&](size_t k) { return k + 1 < P ? static_cast<size_t>(input.starts[k + 1]) : N; };

  // The parts as (kind, vertex list); a vertex is an index into the input with top or base.
  struct Vertex {
    uint32_t index;
    bool top;
  };
  std::vector<int32_t> kinds, starts;
  std::vector<Vertex> vertices;
  // Walls take two vertices per input vertex and each cap one more. A closed square of 5 points
  // with both caps comes to 10 + 5 + 5 = 20.
  uint64_t count = flat ? N : (polygon ? 2 * N + (noTops ? 0 : N) + (noBottoms ? 0 : N) : 2 * N);
  // Each vertex takes at least 24 bytes (X, Y, Z) and each part 8 (start and kind). Checking here,
  // before anything is listed, keeps the 32-bit casts of starts and indices in range; the exact
  // length is tested again below.
  if (count > c_int32Max / 24 || P > c_int32Max / 8) return false;
  vertices.reserve(static_cast<size_t>(count));
  // Every cap restarts with a c_firstRing at k = 0, so the bottom rings form a group of their own
  // instead of continuing the rings of the top cap.
  auto ringKind = [](size_t k) { return k == 0 ? static_cast<int32_t>(c_firstRing) : static_cast<int32_t>(c_ring); };
  if (flat) {
    for (size_t k = 0; k < P; ++k) {
      kinds.push_back(ringKind(k));
      starts.push_back(static_cast<int32_t>(vertices.size()));
      for (size_t i = static_cast<size_t>(input.starts[k]); i < partEnd(k); ++i)
        vertices.push_back({static_cast<uint32_t>(i), true});
    }
  } else {
    for (size_t k = 0; k < P; ++k) {
      kinds.push_back(c_triangleStrip);
      starts.push_back(static_cast<int32_t>(vertices.size()));
      for (size_t i = static_cast<size_t>(input.starts[k]); i < partEnd(k); ++i) {
        // Top and base alternate, so each input segment yields two triangles: points 0 and 1 give
        // t0, b0, t1, b1, and with them the triangles t0-b0-t1 and b0-t1-b1. Changing the order
        // would turn the faces round.
        vertices.push_back({static_cast<uint32_t>(i), true});
        vertices.push_back({static_cast<uint32_t>(i), false});
      }
    }
    if (polygon && !noTops)
      for (size_t k = 0; k < P; ++k) {
        kinds.push_back(ringKind(k));
        starts.push_back(static_cast<int32_t>(vertices.size()));
        for (size_t i = static_cast<size_t>(input.starts[k]); i < partEnd(k); ++i)
          vertices.push_back({static_cast<uint32_t>(i), true});
      }
    if (polygon && !noBottoms)
      for (size_t k = 0; k < P; ++k) {
        kinds.push_back(ringKind(k));
        starts.push_back(static_cast<int32_t>(vertices.size()));
        // The bottom ring runs backwards so that it faces the opposite way from the top ring.
        // Counting i one above the index used keeps the unsigned loop from passing below 0: a part
        // from 4 to 7 gives 6, 5, 4.
        for (size_t i = partEnd(k); i > static_cast<size_t>(input.starts[k]); --i)
          vertices.push_back({static_cast<uint32_t>(i - 1), false});
      }
  }

  const bool ms = !input.ms.empty(), ids = !input.ids.empty();
  const uint64_t parts = kinds.size(), n = vertices.size();
  // Must equal the sum of the writes below, section by section. For 20 vertices in 3 parts without
  // Ms or IDs it is 44 + 24 + 480 + 16 for the Z range + 20 for the five section counts = 584
  // bytes.
  const uint64_t length = c_headerBytes + 8 * parts + 24 * n + 16 + 4 + (ms && n ? 16 + 8 * n : 0) + 4 +
                          (ids ? 4 * n : 0) + 4 + 4 + 4;
  if (length > c_int32Max) return false;
  auto at = [&](const Vertex& v) -> const WKSPointZ& { return v.top ? tops[v.index] : bases[v.index]; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  WKSEnvelope env{nan, nan, nan, nan};
  double zMin = nan, zMax = nan, mMin = nan, mMax = nan;
  for (const Vertex& v : vertices) {
    const WKSPointZ& p = at(v);
    if (!std::isnan(p.X) && !std::isnan(p.Y)) {
      // A NaN XMin marks an envelope that has no point yet, so the first point with both X and Y
      // sets all four sides. Points lacking either coordinate are left out.
      if (std::isnan(env.XMin)) {
        env = {p.X, p.Y, p.X, p.Y};
      } else {
        env = {std::fmin(env.XMin, p.X), std::fmin(env.YMin, p.Y), std::fmax(env.XMax, p.X), std::fmax(env.YMax, p.Y)};
      }
    }
    // std::fmin and std::fmax return the other operand when one is NaN. The ranges thus start at
    // the first real value, skip NaNs, and stay NaN when there is no real value at all.
    zMin = std::fmin(zMin, p.Z);
    zMax = std::fmax(zMax, p.Z);
    if (ms) {
      mMin = std::fmin(mMin, input.ms[v.index]);
      mMax = std::fmax(mMax, input.ms[v.index]);
    }
  }
  // From here on the order of the writes is the section order of the current form, the one
  // TakeBuffer reads back. Adding or moving a section means changing the length above as well.
  Bytes b(length);
  b.Int(static_cast<int32_t>(kovaShapeHasZs | c_currentCode | (ms ? kovaShapeHasMs : 0u) | (ids ? kovaShapeHasIDs : 0u)));
  b.Double(env.XMin);
  b.Double(env.YMin);
  b.Double(env.XMax);
  b.Double(env.YMax);
  b.Int(static_cast<int32_t>(parts));
  b.Int(static_cast<int32_t>(n));
  for (int32_t s : starts) b.Int(s);
  for (int32_t k : kinds) b.Int(k);
  for (const Vertex& v : vertices) {
    b.Double(at(v).X);
    b.Double(at(v).Y);
  }
  b.Double(zMin);
  b.Double(zMax);
  for (const Vertex& v : vertices) b.Double(at(v).Z);
  // Without vertices the count is 0 and the M range is dropped with the values, matching the
  // length. IDs have no range, so their section needs no such test.
  b.Int(ms && n ? static_cast<int32_t>(n) : 0);
  if (ms && n) {
    b.Double(mMin);
    b.Double(mMax);
    // Top and base copies of a vertex share its input index, so both carry the same M, and
    // likewise the same ID.
    for (const Vertex& v : vertices) b.Double(input.ms[v.index]);
  }
  b.Int(ids ? static_cast<int32_t>(n) : 0);
  if (ids)
    for (const Vertex& v : vertices) b.Int(input.ids[v.index]);
  b.Int(0);  // normals
  b.Int(0);  // texture coordinates
  b.Int(0);  // materials
  result.bytes = b.Take();
  return true;
}

}  // namespace KOVA::MultiPatchFormat

// ---- The multipatch's construction by extrusion ------------------------------------------------


namespace KOVA {

namespace {

using MultiPatchFormat::ExtrusionInfo;
using MultiPatchFormat::Rule;

// The envelope's rectangle as one clockwise ring at its ZMin.
void EnvelopeRing(const WKSEnvelope& e, double z, MultiPatchFormat::PolyVertices& out) {
  out.starts = {0};
  // The fifth point repeats the first, so the wall strip built from this ring gets its fourth side
  // without a separate closing step.
  out.points = {{e.XMin, e.YMin, z}, {e.XMin, e.YMax, z}, {e.XMax, e.YMax, z}, {e.XMax, e.YMin, z}, {e.XMin, e.YMin, z}};
  out.hasZs = true;
}

}  // namespace

bool MultiPatch::ThreadNoBottoms() { return GetGlobals()->generateNoBottoms; }

HRESULT MultiPatch::ConstructExtrudeFromTo(double fromZ, double toZ, IGeometry* shape) {
  return BasicConstructExtrude(Rule(ExtrusionInfo::c_fromValue, ExtrusionInfo::c_toValue, ExtrusionInfo::c_above, fromZ, toZ),
                               shape);
}

// The 0 is a filler: with c_fromOwnZ, ExtrudeVertex never reads rule.from. The bases keep the
// shape's heights, which is why BasicConstructExtrude asks for a Z aware shape here.
HRESULT MultiPatch::ConstructExtrudeAbsolute(double toZ, IGeometry* shape) {
  return BasicConstructExtrude(Rule(ExtrusionInfo::c_fromOwnZ, ExtrusionInfo::c_toValue, ExtrusionInfo::c_above, 0, toZ),
                               shape);
}

HRESULT MultiPatch::ConstructExtrudeBetween(IFunctionalSurface* fromSurface, IFunctionalSurface* toSurface,
                                            IGeometry* shape) {
  // A null surface has to be stopped here, because HeightOf would turn it into NaN heights without
  // reporting an error.
  if (!fromSurface || !toSurface) return E_POINTER;
  ExtrusionInfo r = Rule(ExtrusionInfo::c_fromSurface, ExtrusionInfo::c_toSurface, ExtrusionInfo::c_above, 0, 0);
  r.fromSurface = fromSurface;
  r.toSurface = toSurface;
  return BasicConstructExtrude(r, shape);
}

// The line supplies absolute heights and a sideways shift. A line from (0, 0, 10) to (3, 4, 25)
// puts every base at Z 10 and every top at Z 25, moved by 3 in X and 4 in Y; the shape's own Zs
// are overwritten.
HRESULT MultiPatch::ConstructExtrudeAlongLine(ILine* line, IGeometry* shape) {
  if (!line) return E_POINTER;
  ComPtr<ISegment> segment;
  HRESULT hr = segment.QueryFrom(line);
  if (FAILED(hr)) return hr;
  double fromZ = c_WKSNaN, toZ = c_WKSNaN;
  WKSPoint from{}, to{};
  if (FAILED(hr = segment->QueryVertexAttributes(kovaAttrZ, &fromZ, &toZ)) ||
      FAILED(hr = segment->QueryWKSFromPoint(&from)) || FAILED(hr = segment->QueryWKSToPoint(&to)))
    return hr;
  ExtrusionInfo r = Rule(ExtrusionInfo::c_fromValue, ExtrusionInfo::c_toValue, ExtrusionInfo::c_shifted, fromZ, toZ);
  r.dx = to.X - from.X;
  r.dy = to.Y - from.Y;
  return BasicConstructExtrude(r, shape);
}

// Adds the vector to each vertex, own Z included: with (1, 2, 5) a vertex at (10, 10, 3) gets its
// top at (11, 12, 8).
HRESULT MultiPatch::ConstructExtrudeRelative(IVector3D* vector, IGeometry* shape) {
  if (!vector) return E_POINTER;
  double x = c_WKSNaN, y = c_WKSNaN, z = c_WKSNaN;
  vector->QueryComponents(&x, &y, &z);
  ExtrusionInfo r = Rule(ExtrusionInfo::c_fromOwnZ, ExtrusionInfo::c_toOwnZPlus, ExtrusionInfo::c_shifted, 0, z);
  r.dx = x;
  r.dy = y;
  return BasicConstructExtrude(r, shape);
}

// An offset of 0 moves no vertex with a known position, so a polygon then comes out as flat rings
// and a polyline as strips without height.
HRESULT MultiPatch::ConstructExtrude(double offset, IGeometry* shape) {
  return BasicConstructExtrude(
      Rule(ExtrusionInfo::c_fromOwnZ, ExtrusionInfo::c_toOwnZPlus, ExtrusionInfo::c_above, 0, offset), shape);
}

// Every check runs before the multipatch changes; the caller's geometry is only read (a
// polygon is simplified on a copy). noTops and noBottoms start again from the multipatch's own
// values on every call. From the first change on the multipatch is rebuilt from nothing, so a
// failure of the surfaces' work leaves it empty.
HRESULT MultiPatch::BasicConstructExtrude(const ExtrusionInfo& rule, IGeometry* shape) {
  if (!shape) return E_POINTER;
  m_extrusion = rule;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = shape->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  bool polygon = type == kovaGeometryPolygon, envelope = type == kovaGeometryEnvelope;
  if (type != kovaGeometryPolyline && !polygon && !envelope)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IConstructMultiPatch);
  // Only bases that keep the shape's own Z need Zs on the shape; the other two kinds overwrite
  // base.Z in ExtrudeVertex.
  if (rule.fromKind == ExtrusionInfo::c_fromOwnZ) {
    ComPtr<IZAware> z;
    VARIANT_BOOL aware = VARIANT_FALSE, simple = VARIANT_FALSE;
    if (FAILED(z.QueryFrom(shape)) || (z->get_ZAware(&aware), !aware))
      return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IConstructMultiPatch);
    if (z->get_ZSimple(&simple), !simple) return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_IConstructMultiPatch);
  }
  ComPtr<IGeometry> source(shape);
  if (type == kovaGeometryPolyline) {
    ComPtr<ITopologicalOperator> topology;
    VARIANT_BOOL known = VARIANT_FALSE;
    if (FAILED(topology.QueryFrom(shape)) || topology->get_IsKnownSimple(&known) != S_OK)
      return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IConstructMultiPatch);
  } else if (polygon) {
    ComPtr<IClone> original, copy;
    ComPtr<IPolygon> simplified;
    if (FAILED(hr = original.QueryFrom(shape)) || FAILED(hr = original->Clone(copy.Address())) ||
        FAILED(hr = simplified.QueryFrom(copy.Get())) || FAILED(hr = simplified->SimplifyPreserveFromTo()))
      return hr;
    // The work below goes on with source; the caller's shape is asked only for its spatial
    // reference after this.
    source = ComPtr<IGeometry>(static_cast<IGeometry*>(simplified.Get()));
  }
  ComPtr<ISpatialReference> sr;
  shape->get_SpatialReference(sr.Address());
  ComPtr<ISpatialReference> own;
  // The multipatch takes a clone because ClipToDomains sets a default Z resolution on the
  // reference it holds. When no clone can be had, the shape's reference object is used itself.
  if (sr) {
    ComPtr<IClone> c, copy;
    if (SUCCEEDED(c.QueryFrom(sr.Get())) && SUCCEEDED(c->Clone(copy.Address())) && copy) own.QueryFrom(copy.Get());
    if (!own) own = sr;
  }
  const bool surfaces = rule.fromKind == ExtrusionInfo::c_fromSurface || rule.toKind == ExtrusionInfo::c_toSurface;
  const bool between = rule.fromKind == ExtrusionInfo::c_fromSurface && rule.toKind == ExtrusionInfo::c_toSurface;

  return vxGuard(this, IID_IConstructMultiPatch, [&]() -> HRESULT {
    SetEmpty();
    // Has to precede the surfaces' work, since ClipToDomains brings the domains into the
    // multipatch's own reference.
    putref_SpatialReference(own.Get());
    VARIANT_BOOL empty = VARIANT_FALSE;
    source->get_IsEmpty(&empty);
    if (empty) return S_OK;
    MultiPatchFormat::PolyVertices input;
    if (surfaces) {
      // The surfaces' work runs on polygon objects: an envelope becomes its rectangle first.
      if (envelope) {
        if (FAILED(hr = RectangleOf(source.Get(), source))) return hr;
        envelope = false;
        polygon = true;
      }
      if (FAILED(hr = ClipToDomains(rule, polygon, source))) return hr;
      // S_FALSE says that nothing of the shape lies inside the domains. That is a success, with
      // the multipatch left empty.
      if (hr == S_FALSE) return S_OK;
    }
    if (envelope) {
      ComPtr<IEnvelope> e;
      if (FAILED(hr = e.QueryFrom(source.Get()))) return hr;
      WKSEnvelope box{};
      double zMin = 0;
      e->QueryWKSCoords(&box);
      // For the other rules the ring's Z may stay 0, as ExtrudeVertex replaces it.
      if (rule.fromKind == ExtrusionInfo::c_fromOwnZ) e->get_ZMin(&zMin);
      EnvelopeRing(box, zMin, input);
      // From here on the envelope is an ordinary closed ring, so it gets caps and can be flat.
      polygon = true;
    } else if (FAILED(hr = ReadVertices(source.Get(), input))) {
      return hr;
    }
    // A copy, because the two surfaces may change places below while rule is const.
    ExtrusionInfo used = rule;
    std::vector<WKSPointZ> bases, tops;
    if (!MultiPatchFormat::ExtrudeEnds(used, input, bases, tops)) return E_UNEXPECTED;
    const MultiPatchFormat::Direction direction = MultiPatchFormat::FindDirection(bases, tops);
    const bool flat = polygon && !direction.moved;
    bool noTops = false, noBottoms = m_noBottoms;
    // Surfaces of facets lay the shape onto themselves (the lower first) and close the solid
    // with their own pieces in place of the caps.
    ComPtr<IFunctionalSurface3> facets[2];
    if (between && !flat) {
      // Puts the lower surface first, so that k = 0 below means the bottom. Bases at 20 with tops
      // at 5 become bases at 5 with tops at 20. The direction was found before the swap and is not
      // found again, so m_downward still records that the extrusion was asked for downwards.
      if (direction.downward) {
        std::swap(used.fromSurface, used.toSurface);
        for (size_t i = 0; i < bases.size(); ++i) std::swap(bases[i].Z, tops[i].Z);
        m_extrusion = used;
      }
      bool draped = false;
      for (int k = 0; k < 2; ++k) {
        // A surface without this interface is passed over: it is not draped and its cap stays a
        // ring. The empty pointer also makes the last loop skip it.
        if (FAILED(facets[k].QueryFrom(k == 0 ? used.fromSurface : used.toSurface))) continue;
        ComPtr<IGeometry> laid;
        hr = facets[k]->DrapeShape(source.Get(), laid.Address(), 0);
        if (FAILED(hr)) return hr;
        kovaGeometryType laidType = kovaGeometryNull;
        if (!laid) return Error(E_UNEXPECTED, c_msgEmptyGeometry, 0, IID_IConstructMultiPatch);
        if (FAILED(laid->get_GeometryType(&laidType)) ||
            laidType != (polygon ? kovaGeometryPolygon : kovaGeometryPolyline))
          return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IConstructMultiPatch);
        // The second pass drapes the outcome of the first, and this same shape later supplies the
        // walls and the area of the pieces.
        source = laid;
        (k == 0 ? noBottoms : noTops) = true;
        draped = true;
      }
      // The draped shape may have other vertices than the one read before, so both the input and
      // the ends are taken afresh; the old lists would no longer match by index.
      if (draped) {
        if (FAILED(hr = ReadVertices(source.Get(), input))) return hr;
        if (!MultiPatchFormat::ExtrudeEnds(used, input, bases, tops)) return E_UNEXPECTED;
      }
    }
    MultiPatchFormat::ExtrusionResult result;
    if (!MultiPatchFormat::WriteExtrusion(input, bases, tops, polygon, flat, noTops, noBottoms, result))
      return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_IConstructMultiPatch);
    if (FAILED(hr = TakeBuffer(result.bytes))) return hr;
    if (direction.moved) m_downward = direction.downward;
    // Polylines and flat polygons have no caps, so there is nothing for surface pieces to replace.
    if (!polygon || flat) return S_OK;
    // The pieces of the surfaces under the shape, the lower one's first.
    for (ComPtr<IFunctionalSurface3>& surface : facets) {
      if (!surface) continue;
      ComPtr<IPolygon> area;
      if (FAILED(hr = area.QueryFrom(source.Get()))) return hr;
      ComPtr<IGeometry> piece;
      if (FAILED(hr = surface->GetPieceInside(area.Get(), 0, piece.Address()))) return hr;
      kovaGeometryType pieceType = kovaGeometryNull;
      if (!piece || FAILED(piece->get_GeometryType(&pieceType)) || pieceType != kovaGeometryMultiPatch)
        return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IConstructMultiPatch);
      std::vector<BYTE> united;
      // The union is built in bytes of its own and then taken over, so the second piece is united
      // with walls that already hold the first.
      if (FAILED(hr = UniteWith(piece.Get(), united, IID_IConstructMultiPatch))) return hr;
      if (FAILED(hr = TakeBuffer(united))) return hr;
    }
    return S_OK;
  });
}

// Reads into a local buffer with flags 0, which copies the bytes, so the caller may discard them.
// The swap comes only after a full read: on failure m_buffer is as it was and Changed is not
// called.
HRESULT MultiPatch::TakeBuffer(std::vector<BYTE>& bytes) {
  MultiPatchFormat::MultiPatchBuffer built;
  LONG taken = 0;
  if (built.Read(bytes.data(), bytes.size(), 0, &taken) != MultiPatchFormat::ReadStatus::Ok) return E_UNEXPECTED;
  m_buffer.Swap(built);
  Changed();
  return S_OK;
}

// One shape-buffer export (curves densified by the thread's angle) read into values.
HRESULT MultiPatch::ReadVertices(IGeometry* shape, MultiPatchFormat::PolyVertices& input) {
  ComPtr<IKOVAShape2> form;
  HRESULT hr = form.QueryFrom(shape);
  if (FAILED(hr)) return hr;
  LONG size = 0;
  // The distance flag is the one that densifies by the thread's angle.
  if (FAILED(hr = form->get_KOVAShapeSizeEx2(kovaShapeExportDistanceDensify, &size))) return hr;
  // A size of zero or less gives an empty vector, and ReadPolyShape refuses anything shorter than
  // its 44-byte header.
  std::vector<BYTE> bytes(static_cast<size_t>(size > 0 ? size : 0));
  if (FAILED(hr = form->ExportToKOVAShapeEx2(kovaShapeExportDistanceDensify, &size, bytes.data()))) return hr;
  // Without Zs the bases are found from the rule alone.
  if (!MultiPatchFormat::ReadPolyShape(bytes.data(), static_cast<size_t>(size), input)) return E_UNEXPECTED;
  return S_OK;
}

// A polygon of the envelope's rectangle, in its spatial reference.
HRESULT MultiPatch::RectangleOf(IGeometry* envelope, ComPtr<IGeometry>& polygon) {
  ComPtr<IEnvelope> box;
  ComPtr<ISegmentCollection> ring;
  ComPtr<ISpatialReference> sr;
  HRESULT hr = box.QueryFrom(envelope);
  if (FAILED(hr) || FAILED(hr = ring.CreateInstance(CLSID_Polygon)) || FAILED(hr = ring->SetRectangle(box.Get())))
    return hr;
  ComPtr<IGeometry> made;
  if (FAILED(hr = made.QueryFrom(ring.Get()))) return hr;
  envelope->get_SpatialReference(sr.Address());
  made->putref_SpatialReference(sr.Get());
  // Assigned last because BasicConstructExtrude passes the same pointer as source and target;
  // assigning earlier would drop that pointer's reference on the envelope while it is still being
  // read.
  polygon = made;
  return S_OK;
}

// The shape cut to the domains of the surfaces in use (their overlap when there are two), each
// domain taken in the multipatch's spatial reference; the cut through the pair table's
// intersection, in the shape's dimension. S_FALSE when nothing of the shape lies inside.
HRESULT MultiPatch::ClipToDomains(const ExtrusionInfo& rule, bool polygon, ComPtr<IGeometry>& shape) {
  if (m_sr) {
    ComPtr<ISpatialReferenceResolution> resolution;
    if (SUCCEEDED(resolution.QueryFrom(m_sr))) resolution->SetDefaultZResolution();
  }
  // An end that does not use a surface is entered as null and skipped, whatever pointer the rule
  // carries for it.
  IFunctionalSurface* used[2] = {rule.fromKind == ExtrusionInfo::c_fromSurface ? rule.fromSurface : nullptr,
                                 rule.toKind == ExtrusionInfo::c_toSurface ? rule.toSurface : nullptr};
  WKSEnvelope clip{};
  bool first = true;
  HRESULT hr = S_OK;
  for (IFunctionalSurface* surface : used) {
    if (!surface) continue;
    ComPtr<IEnvelope> domain;
    if (FAILED(hr = surface->get_Domain(domain.Address()))) return hr;
    if (!domain) return Error(E_POINTER, c_msgEmptyGeometry, 0, IID_IConstructMultiPatch);
    ComPtr<IGeometry> g;
    if (FAILED(hr = g.QueryFrom(domain.Get()))) return hr;
    ComPtr<ISpatialReference> theirs;
    g->get_SpatialReference(theirs.Address());
    // When either side has no reference there is nothing to convert between, and the domain's
    // coordinates are taken as they are.
    if (m_sr && theirs && !g_SpatialReferencesAreEqual(m_sr, theirs.Get(), false, false)) {
      // On a copy: the domain belongs to the surface.
      ComPtr<IClone> original, copy;
      // Both domain and g are pointed at the copy, so the emptiness test and the box below see the
      // projected domain.
      if (FAILED(hr = original.QueryFrom(domain.Get())) || FAILED(hr = original->Clone(copy.Address())) ||
          FAILED(hr = domain.QueryFrom(copy.Get())) || FAILED(hr = g.QueryFrom(copy.Get())) ||
          FAILED(hr = g->Project(m_sr)))
        return hr;
    }
    VARIANT_BOOL none = VARIANT_FALSE;
    g->get_IsEmpty(&none);
    if (none) return S_FALSE;
    WKSEnvelope box{};
    if (FAILED(hr = domain->QueryWKSCoords(&box))) return hr;
    // The first box is taken whole, since clip starts as zeros and would cut it. After that the
    // overlap is kept: X from 0 to 10 and X from 6 to 20 leave 6 to 10.
    clip = first ? box
                 : WKSEnvelope{std::fmax(clip.XMin, box.XMin), std::fmax(clip.YMin, box.YMin),
                               std::fmin(clip.XMax, box.XMax), std::fmin(clip.YMax, box.YMax)};
    first = false;
    // Written as a negation so that a NaN side also ends here. Domains that merely touch have
    // equal sides and pass on to the intersection.
    if (!(clip.XMin <= clip.XMax && clip.YMin <= clip.YMax)) return S_FALSE;
  }
  // A shape inside the clip area is its own cut: no overlay, the vertices as they were.
  WKSEnvelope extent{};
  ComPtr<IEnvelope> shapeBox;
  // Edges count as inside. If the extent cannot be had, or holds a NaN, the test fails and the
  // shape goes through the intersection.
  if (SUCCEEDED(shape->get_Envelope(shapeBox.Address())) && shapeBox && SUCCEEDED(shapeBox->QueryWKSCoords(&extent)) &&
      extent.XMin >= clip.XMin && extent.XMax <= clip.XMax && extent.YMin >= clip.YMin && extent.YMax <= clip.YMax)
    return S_OK;
  ComPtr<IEnvelope> area;
  if (FAILED(hr = area.CreateInstance(CLSID_Envelope)) ||
      FAILED(hr = area->PutCoords(clip.XMin, clip.YMin, clip.XMax, clip.YMax)))
    return hr;
  ComPtr<IGeometry> areaGeometry, clipArea, cut;
  if (FAILED(hr = areaGeometry.QueryFrom(area.Get()))) return hr;
  // RectangleOf hands the reference of its envelope on to the polygon, so it must be set here for
  // the clip area to reach Intersect in the multipatch's reference.
  areaGeometry->putref_SpatialReference(m_sr);
  if (FAILED(hr = RectangleOf(areaGeometry.Get(), clipArea))) return hr;
  ComPtr<ITopologicalOperator> topology;
  if (FAILED(hr = topology.QueryFrom(shape.Get())) ||
      FAILED(hr = topology->Intersect(clipArea.Get(), polygon ? kovaGeometry2Dimension : kovaGeometry1Dimension,
                                      cut.Address())))
    return hr;
  if (!cut) return E_UNEXPECTED;
  VARIANT_BOOL none = VARIANT_FALSE;
  cut->get_IsEmpty(&none);
  if (none) return S_FALSE;
  // The caller's pointer is replaced only by a cut with something in it; on every earlier return
  // it still holds the shape that came in.
  shape = cut;
  return S_OK;
}

}  // namespace KOVA

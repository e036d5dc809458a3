#include "qn/qn_shape.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "qn/qn_private.h"

namespace {

// Grid cells beyond 2^52 no longer hold integers exactly.
constexpr double c_GridLimit = 4503599627370496.0;
constexpr QN_Status c_NoContext{3, 1};

struct GeomDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(h, g);
  }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

struct Key {
  int64_t x, y;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const noexcept {
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

// The input on the grid: each part's points with the false origin subtracted and rounded,
// consecutive repeats dropped; which input vertex each grid point came from.
struct GridShape {
  std::vector<std::vector<double>> parts;  // x, y pairs
  std::vector<std::vector<int32_t>> sources;
  bool degenerate = false;  // some part has too few distinct points
};

class Grid {
 public:
  explicit Grid(const QN_Grid& g) : m_g(g) {}
  // False when the coordinate lies off the grid's range.
  bool Place(double x, double y, double& gx, double& gy) const {
    gx = x - m_g.xOrigin;
    gy = y - m_g.yOrigin;
    if (m_g.units > 0) {
      const double cx = std::nearbyint(gx * m_g.units), cy = std::nearbyint(gy * m_g.units);
      if (!(std::fabs(cx) <= c_GridLimit) || !(std::fabs(cy) <= c_GridLimit)) return false;
      gx = cx / m_g.units;
      gy = cy / m_g.units;
    }
    return std::isfinite(gx) && std::isfinite(gy);
  }
  Key KeyOf(double gx, double gy) const {
    if (m_g.units > 0)
      return {static_cast<int64_t>(std::nearbyint(gx * m_g.units)), static_cast<int64_t>(std::nearbyint(gy * m_g.units))};
    Key k;
    std::memcpy(&k.x, &gx, 8);
    std::memcpy(&k.y, &gy, 8);
    return k;
  }
  double GridSize() const { return m_g.units > 0 ? 1.0 / m_g.units : 0.0; }
  const QN_Grid& Raw() const { return m_g; }

 private:
  QN_Grid m_g;
};

bool WellFormed(const QN_Paths& s) {
  if (s.partCount < 0 || s.pointCount < 0) return false;
  if (s.partCount > 0 && (!s.partStarts || !s.xy)) return false;
  if (s.pointCount > 0 && !s.xy) return false;
  int32_t previous = 0;
  for (int32_t p = 0; p < s.partCount; ++p) {
    const int32_t start = s.partStarts[p];
    if (p == 0 ? start != 0 : start <= previous) return false;
    if (start >= s.pointCount) return false;
    previous = start;
  }
  if (s.partCount == 0 && s.pointCount != 0) return false;
  for (int64_t i = 0; i < 2 * static_cast<int64_t>(s.pointCount); ++i)
    if (!std::isfinite(s.xy[i])) return false;
  return true;
}

// False for a coordinate off the grid.
bool Place(const Grid& grid, const QN_Paths& s, bool rings, GridShape& out) {
  out.parts.reserve(static_cast<size_t>(s.partCount));
  for (int32_t p = 0; p < s.partCount; ++p) {
    const int32_t first = s.partStarts[p];
    const int32_t end = p + 1 < s.partCount ? s.partStarts[p + 1] : s.pointCount;
    std::vector<double> xy;
    std::vector<int32_t> from;
    xy.reserve(2 * static_cast<size_t>(end - first + 1));
    for (int32_t i = first; i < end; ++i) {
      double gx, gy;
      if (!grid.Place(s.xy[2 * i], s.xy[2 * i + 1], gx, gy)) return false;
      const size_t n = xy.size();
      if (n >= 2 && xy[n - 2] == gx && xy[n - 1] == gy) continue;
      xy.push_back(gx);
      xy.push_back(gy);
      from.push_back(i);
    }
    size_t distinct = xy.size() / 2;
    if (rings) {
      if (distinct >= 2 && xy[0] == xy[xy.size() - 2] && xy[1] == xy[xy.size() - 1]) --distinct;
      else if (distinct > 0) {  // close it
        xy.push_back(xy[0]);
        xy.push_back(xy[1]);
        from.push_back(from[0]);
      }
      if (distinct < 3) {
        out.degenerate = true;
        continue;
      }
    } else if (distinct < 2) {
      out.degenerate = true;
      continue;
    }
    out.parts.push_back(std::move(xy));
    out.sources.push_back(std::move(from));
  }
  return true;
}

// One copy of the coordinates into GEOS.
GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const std::vector<double>& xy) {
  return GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
}

GEOSGeometry* Ring(GEOSContextHandle_t h, const std::vector<double>& xy) {
  GEOSCoordSequence* seq = Sequence(h, xy);
  return seq ? GEOSGeom_createLinearRing_r(h, seq) : nullptr;
}

// A polygon of one shell and the given holes (taken over; destroyed on failure).
GEOSGeometry* PolygonOf(GEOSContextHandle_t h, GEOSGeometry* shell, std::vector<GEOSGeometry*>& holes) {
  if (!shell) {
    for (GEOSGeometry* g : holes) GEOSGeom_destroy_r(h, g);
    return nullptr;
  }
  return GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size()));
}

// Collections take over their members, also when they fail.
GEOSGeometry* Collection(GEOSContextHandle_t h, int type, std::vector<GEOSGeometry*>& members) {
  for (GEOSGeometry* g : members)
    if (!g) {
      for (GEOSGeometry* m : members)
        if (m) GEOSGeom_destroy_r(h, m);
      return nullptr;
    }
  return GEOSGeom_createCollection_r(h, type, members.data(), static_cast<unsigned>(members.size()));
}

GEOSGeometry* Lines(GEOSContextHandle_t h, const GridShape& shape) {
  std::vector<GEOSGeometry*> lines;
  lines.reserve(shape.parts.size());
  for (const auto& xy : shape.parts) {
    GEOSCoordSequence* seq = Sequence(h, xy);
    lines.push_back(seq ? GEOSGeom_createLineString_r(h, seq) : nullptr);
  }
  return Collection(h, GEOS_MULTILINESTRING, lines);
}

double SignedArea(const std::vector<double>& xy) {
  double a = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i + 1 < n; ++i) a += xy[2 * i] * xy[2 * i + 3] - xy[2 * i + 2] * xy[2 * i + 1];
  return a / 2;
}

// Whether ring `inner` lies inside ring `outer`: a vertex of inner not on outer's boundary is
// inside it (rings that cross each other are invalid anyway).
bool Inside(GEOSContextHandle_t h, const GEOSPreparedGeometry* outer, const std::vector<double>& inner, int& answer) {
  const size_t n = inner.size() / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h, inner[2 * i], inner[2 * i + 1]);
    if (!pt) return false;
    const char in = GEOSPreparedContainsProperly_r(h, outer, pt);
    const char cov = in == 1 ? 1 : GEOSPreparedCovers_r(h, outer, pt);
    GEOSGeom_destroy_r(h, pt);
    if (in == 2 || cov == 2) return false;
    if (in == 1) {
      answer = 1;
      return true;
    }
    if (cov == 0) {
      answer = 0;
      return true;
    }
  }
  answer = 0;  // every vertex on the boundary: the same ring again, not nested
  return true;
}

struct Validation {
  QN_Status status = QN_Success;
  int32_t reason = QN_REASON_SIMPLE;
};

// Areas: clockwise rings are exteriors, counter-clockwise ones holes of the smallest exterior
// around them; valid when every hole has an exterior, no exterior lies in another without a
// hole between, and the polygons so formed are valid together.
Validation ValidateAreas(GEOSContextHandle_t h, const GridShape& shape) {
  Validation v;
  const size_t n = shape.parts.size();
  std::vector<double> area(n);
  std::vector<Geom> polys;
  std::vector<const GEOSPreparedGeometry*> prepared(n, nullptr);
  struct PreparedSet {
    GEOSContextHandle_t h;
    std::vector<const GEOSPreparedGeometry*>& p;
    ~PreparedSet() {
      for (auto* g : p)
        if (g) GEOSPreparedGeom_destroy_r(h, g);
    }
  } keep{h, prepared};
  polys.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    area[i] = SignedArea(shape.parts[i]);
    std::vector<GEOSGeometry*> none;
    polys.emplace_back(PolygonOf(h, Ring(h, shape.parts[i]), none), GeomDeleter{h});
    if (!polys.back()) return {QN_TopologyFailure, 0};
    if (GEOSisSimple_r(h, GEOSGetExteriorRing_r(h, polys.back().get())) != 1) return {QN_Success, QN_REASON_SELF_INTERSECTION};
  }
  for (size_t i = 0; i < n; ++i)
    if (area[i] < 0) {
      prepared[i] = GEOSPrepare_r(h, polys[i].get());
      if (!prepared[i]) return {QN_TopologyFailure, 0};
    }
  // The smallest exterior around each ring.
  std::vector<long> owner(n, -1);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      if (i == j || area[j] >= 0 || std::fabs(area[j]) < std::fabs(area[i])) continue;
      int in = 0;
      if (!Inside(h, prepared[j], shape.parts[i], in)) return {QN_TopologyFailure, 0};
      if (in && (owner[i] < 0 || std::fabs(area[j]) < std::fabs(area[static_cast<size_t>(owner[i])]))) owner[i] = static_cast<long>(j);
    }
  for (size_t i = 0; i < n; ++i) {
    const bool exterior = area[i] < 0;
    if (!exterior && owner[i] < 0) return {QN_Success, QN_REASON_RING_ORIENTATION};
    if (exterior && owner[i] >= 0) {
      // An exterior inside another must lie in one of that one's holes.
      bool inHole = false;
      for (size_t k = 0; k < n && !inHole; ++k) {
        if (area[k] < 0 || owner[k] != owner[i]) continue;
        Geom hole(GEOSGeom_clone_r(h, polys[k].get()), GeomDeleter{h});
        const GEOSPreparedGeometry* ph = hole ? GEOSPrepare_r(h, hole.get()) : nullptr;
        if (!ph) return {QN_TopologyFailure, 0};
        int in = 0;
        const bool ok = Inside(h, ph, shape.parts[i], in);
        GEOSPreparedGeom_destroy_r(h, ph);
        if (!ok) return {QN_TopologyFailure, 0};
        inHole = in != 0;
      }
      if (!inHole) return {QN_Success, QN_REASON_SELF_INTERSECTION};
    }
  }
  // The polygons: each exterior with the holes it owns, all valid together.
  std::vector<GEOSGeometry*> members;
  for (size_t i = 0; i < n; ++i) {
    if (area[i] >= 0) continue;
    std::vector<GEOSGeometry*> holes;
    for (size_t k = 0; k < n; ++k)
      if (area[k] >= 0 && owner[k] == static_cast<long>(i)) holes.push_back(Ring(h, shape.parts[k]));
    bool missing = false;
    for (GEOSGeometry* g : holes) missing = missing || !g;
    if (missing) {
      for (GEOSGeometry* g : holes)
        if (g) GEOSGeom_destroy_r(h, g);
      members.push_back(nullptr);
      continue;
    }
    members.push_back(PolygonOf(h, Ring(h, shape.parts[i]), holes));
  }
  Geom all(Collection(h, GEOS_MULTIPOLYGON, members), GeomDeleter{h});
  if (!all) return {QN_TopologyFailure, 0};
  const char valid = GEOSisValid_r(h, all.get());
  if (valid == 2) return {QN_TopologyFailure, 0};
  v.reason = valid == 1 ? QN_REASON_SIMPLE : QN_REASON_SELF_INTERSECTION;
  return v;
}

Validation ValidatePaths(GEOSContextHandle_t h, const GridShape& shape) {
  Geom lines(Lines(h, shape), GeomDeleter{h});
  if (!lines) return {QN_TopologyFailure, 0};
  const char simple = GEOSisSimple_r(h, lines.get());
  if (simple == 2) return {QN_TopologyFailure, 0};
  return {QN_Success, simple == 1 ? QN_REASON_SIMPLE : QN_REASON_SELF_INTERSECTION};
}

// Input vertices by their grid cell; the first vertex of a cell wins.
using Tags = std::unordered_map<Key, int32_t, KeyHash>;

Tags TagInputs(const Grid& grid, const GridShape& shape) {
  Tags tags;
  for (size_t p = 0; p < shape.parts.size(); ++p) {
    const auto& xy = shape.parts[p];
    for (size_t i = 0; i < xy.size() / 2; ++i) tags.emplace(grid.KeyOf(xy[2 * i], xy[2 * i + 1]), shape.sources[p][i]);
  }
  return tags;
}

class ResultWriter {
 public:
  ResultWriter(GEOSContextHandle_t h, const Grid& grid, const QN_Paths& in, const Tags& tags, QN_PathsResult& out)
      : m_h(h), m_grid(grid), m_in(in), m_tags(tags), m_out(out) {}

  // Appends a sequence as a part, reversed when asked.
  bool Append(const GEOSCoordSequence* seq, bool reverse) {
    unsigned n = 0;
    if (!GEOSCoordSeq_getSize_r(m_h, seq, &n) || n == 0) return n == 0;
    const size_t base = m_out.xy.size();
    m_out.xy.resize(base + 2 * static_cast<size_t>(n));
    if (!GEOSCoordSeq_copyToBuffer_r(m_h, seq, m_out.xy.data() + base, 0, 0)) return false;
    if (reverse)
      for (unsigned i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(m_out.xy[base + 2 * i], m_out.xy[base + 2 * j]);
        std::swap(m_out.xy[base + 2 * i + 1], m_out.xy[base + 2 * j + 1]);
      }
    m_out.partStarts.push_back(static_cast<int32_t>(base / 2));
    for (unsigned i = 0; i < n; ++i) Restore(base / 2 + i);
    return true;
  }

 private:
  // An input vertex's image takes it back whole; a new vertex gets the origin added back.
  void Restore(size_t at) {
    double& x = m_out.xy[2 * at];
    double& y = m_out.xy[2 * at + 1];
    const auto found = m_tags.find(m_grid.KeyOf(x, y));
    const int32_t src = found == m_tags.end() ? -1 : found->second;
    if (src >= 0) {
      x = m_in.xy[2 * src];
      y = m_in.xy[2 * src + 1];
    } else {
      x += m_grid.Raw().xOrigin;
      y += m_grid.Raw().yOrigin;
    }
    if (m_in.z) m_out.z.push_back(src >= 0 ? m_in.z[src] : NAN);
    if (m_in.m) m_out.m.push_back(src >= 0 ? m_in.m[src] : NAN);
    if (m_in.id) m_out.id.push_back(src >= 0 ? m_in.id[src] : 0);
  }

  GEOSContextHandle_t m_h;
  const Grid& m_grid;
  const QN_Paths& m_in;
  const Tags& m_tags;
  QN_PathsResult& m_out;
};

bool IsClockwise(GEOSContextHandle_t h, const GEOSGeometry* ring, bool& clockwise) {
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
  char ccw = 0;
  if (!seq || !GEOSCoordSeq_isCCW_r(h, seq, &ccw)) return false;
  clockwise = ccw == 0;
  return true;
}

bool WritePolygon(GEOSContextHandle_t h, const GEOSGeometry* poly, ResultWriter& writer) {
  if (GEOSisEmpty_r(h, poly) == 1) return true;
  const GEOSGeometry* shell = GEOSGetExteriorRing_r(h, poly);
  bool cw = false;
  if (!shell || !IsClockwise(h, shell, cw) || !writer.Append(GEOSGeom_getCoordSeq_r(h, shell), !cw)) return false;
  const int holes = GEOSGetNumInteriorRings_r(h, poly);
  for (int i = 0; i < holes; ++i) {
    const GEOSGeometry* hole = GEOSGetInteriorRingN_r(h, poly, i);
    if (!hole || !IsClockwise(h, hole, cw) || !writer.Append(GEOSGeom_getCoordSeq_r(h, hole), cw)) return false;
  }
  return true;
}

// The polygons or lines of a result, whatever collections hold them; other members are left.
bool WriteResult(GEOSContextHandle_t h, const GEOSGeometry* g, bool areas, ResultWriter& writer) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) return !areas || WritePolygon(h, g, writer);
  if (type == GEOS_LINESTRING) return areas || writer.Append(GEOSGeom_getCoordSeq_r(h, g), false);
  if (type == GEOS_MULTIPOLYGON || type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
    const int n = GEOSGetNumGeometries_r(h, g);
    for (int i = 0; i < n; ++i)
      if (!WriteResult(h, GEOSGetGeometryN_r(h, g, i), areas, writer)) return false;
  }
  return true;
}

template <class F>
QN_Status Guarded(void* context, F&& f) {
  GEOSContextHandle_t h = QnGeosHandle(context);
  if (!h) return c_NoContext;
  try {
    return f(h);
  } catch (const std::bad_alloc&) {
    return QN_OutOfMemory;
  } catch (...) {
    return QN_TopologyFailure;
  }
}

}  // namespace

QN_Status QN_Shape_Validate(void* context, const QN_Grid& grid, const QN_Paths& shape, int32_t kind,
                            int32_t* reason) {
  if (!reason || (kind != QN_SHAPE_AREA && kind != QN_SHAPE_PATHS)) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    if (!WellFormed(shape)) return QN_BadInput;
    Grid g(grid);
    GridShape placed;
    if (!Place(g, shape, kind == QN_SHAPE_AREA, placed)) return QN_BadInput;
    if (placed.degenerate) {
      *reason = QN_REASON_DEGENERATE;
      return QN_Success;
    }
    if (placed.parts.empty()) {
      *reason = QN_REASON_SIMPLE;
      return QN_Success;
    }
    const Validation v = kind == QN_SHAPE_AREA ? ValidateAreas(h, placed) : ValidatePaths(h, placed);
    if (v.status.code == 0) *reason = v.reason;
    return v.status;
  });
}

QN_Status QN_Shape_Simplify(void* context, const QN_Grid& grid, const QN_Paths& shape, int32_t kind,
                            QN_PathsResult* result) {
  if (!result || (kind != QN_SHAPE_AREA && kind != QN_SHAPE_PATHS)) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    if (!WellFormed(shape)) return QN_BadInput;
    Grid g(grid);
    GridShape placed;
    if (!Place(g, shape, kind == QN_SHAPE_AREA, placed)) return QN_BadInput;
    QN_PathsResult out;
    if (!placed.parts.empty()) {
      Geom made(nullptr, GeomDeleter{h});
      if (kind == QN_SHAPE_AREA) {
        // One polygon of all the rings: its valid form is the odd-parity interior.
        std::vector<GEOSGeometry*> holes;
        for (size_t i = 1; i < placed.parts.size(); ++i) holes.push_back(Ring(h, placed.parts[i]));
        bool missing = false;
        for (GEOSGeometry* r : holes) missing = missing || !r;
        if (missing) {
          for (GEOSGeometry* r : holes)
            if (r) GEOSGeom_destroy_r(h, r);
          return QN_TopologyFailure;
        }
        Geom all(PolygonOf(h, Ring(h, placed.parts[0]), holes), GeomDeleter{h});
        if (!all) return QN_TopologyFailure;
        Geom valid(GEOSMakeValid_r(h, all.get()), GeomDeleter{h});
        if (!valid) return QN_TopologyFailure;
        made.reset(g.GridSize() > 0 ? GEOSGeom_setPrecision_r(h, valid.get(), g.GridSize(), 0) : valid.release());
      } else {
        Geom lines(Lines(h, placed), GeomDeleter{h});
        if (!lines) return QN_TopologyFailure;
        made.reset(g.GridSize() > 0 ? GEOSUnaryUnionPrec_r(h, lines.get(), g.GridSize())
                                    : GEOSUnaryUnion_r(h, lines.get()));
      }
      if (!made) return QN_TopologyFailure;
      const Tags tags = TagInputs(g, placed);
      ResultWriter writer(h, g, shape, tags, out);
      if (!WriteResult(h, made.get(), kind == QN_SHAPE_AREA, writer)) return QN_TopologyFailure;
    }
    *result = std::move(out);
    return QN_Success;
  });
}

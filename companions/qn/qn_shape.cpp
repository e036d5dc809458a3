/*
 * Validates or simplifies one shape by placing it on the grid and handing the placed parts to
 * GEOS. Both entry points check their arguments, then do the rest inside Guarded, where the
 * coordinate arrays are checked before Place reads them. Validation sorts rings into exteriors and
 * holes by turn and containment before asking GEOS about the whole. Simplification rebuilds the
 * geometry, then maps its vertices back to the caller's through Sources and ResultWriter.
 */
#include "qn/qn_shape.h"

#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

// Whether ring `inner` lies inside ring `outer`: a vertex of inner not on outer's boundary is
// inside it (rings that cross each other are invalid anyway).
bool Inside(GEOSContextHandle_t h, const GEOSPreparedGeometry* outer, const std::vector<double>& inner, int& answer) {
  const size_t n = inner.size() / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h, inner[2 * i], inner[2 * i + 1]);
    if (!pt) return false;
    // Properly contained means strictly inside, while covered also takes in the boundary. A vertex
    // that is covered but not properly contained decides nothing, so the loop goes on to the next
    // one. GEOS returns 2 on an exception.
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

// The reason counts only when the status is success; a shape found invalid is still a success
// here.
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
  // Frees the prepared geometries on every return. Declared after polys, it is destroyed first, so
  // no prepared geometry outlives the polygon it refers to.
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
      // Only a clockwise ring (negative area) at least as large can be the owner. Of two identical
      // exteriors neither owns the other, since Inside answers 0 when every vertex is on the
      // boundary.
      if (i == j || area[j] >= 0 || std::fabs(area[j]) < std::fabs(area[i])) continue;
      int in = 0;
      if (!Inside(h, prepared[j], shape.parts[i], in)) return {QN_TopologyFailure, 0};
      // With exteriors of area 100 and 25 both around a hole of area 4, the one of 25 becomes the
      // owner in either order.
      if (in && (owner[i] < 0 || std::fabs(area[j]) < std::fabs(area[static_cast<size_t>(owner[i])]))) owner[i] = static_cast<long>(j);
    }
  for (size_t i = 0; i < n; ++i) {
    const bool exterior = area[i] < 0;
    if (!exterior && owner[i] < 0) return {QN_Success, QN_REASON_RING_ORIENTATION};
    // An island of area 9 in a hole of area 36 in an exterior of area 100 has that exterior as
    // owner, as the hole does; it passes because it lies inside the hole.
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
        // Released before the answer is looked at, so the failure return leaks nothing, and before
        // the clone it was prepared from.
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
      // The null member makes Collection free the other polygons and return null, which is
      // reported once below.
      members.push_back(nullptr);
      continue;
    }
    members.push_back(PolygonOf(h, Ring(h, shape.parts[i]), holes));
  }
  Geom all(Collection(h, GEOS_MULTIPOLYGON, members), GeomDeleter{h});
  if (!all) return {QN_TopologyFailure, 0};
  // Catches what containment by single vertices cannot: rings that cross, or polygons that overlap
  // or share a stretch of edge.
  const char valid = GEOSisValid_r(h, all.get());
  if (valid == 2) return {QN_TopologyFailure, 0};
  v.reason = valid == 1 ? QN_REASON_SIMPLE : QN_REASON_SELF_INTERSECTION;
  return v;
}

// Paths may meet end to end and still be simple; a crossing or a touch at the middle of one is
// not.
Validation ValidatePaths(GEOSContextHandle_t h, const GridShape& shape) {
  Geom lines(Lines(h, shape), GeomDeleter{h});
  if (!lines) return {QN_TopologyFailure, 0};
  const char simple = GEOSisSimple_r(h, lines.get());
  if (simple == 2) return {QN_TopologyFailure, 0};
  return {QN_Success, simple == 1 ? QN_REASON_SIMPLE : QN_REASON_SELF_INTERSECTION};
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
    // Tested before emptiness because Place drops collapsed parts: a shape whose only ring shrinks
    // to one cell has no parts left and would otherwise pass as simple.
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

// Collapsed parts are dropped without a report here, and the caller's result is replaced only on
// success.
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
        made.reset(ValidAreas(h, g, placed));
      } else {
        Geom lines(Lines(h, placed), GeomDeleter{h});
        if (!lines) return QN_TopologyFailure;
        // The union cuts the lines where they meet: (0,0) to (2,2) and (0,2) to (2,0) come out as
        // four lines sharing (1,1).
        made.reset(g.GridSize() > 0 ? GEOSUnaryUnionPrec_r(h, lines.get(), g.GridSize())
                                    : GEOSUnaryUnion_r(h, lines.get()));
      }
      if (!made) return QN_TopologyFailure;
      std::vector<RunInput> inputs(1);
      // This empties placed, so the geometry has to be built before it.
      inputs[0] = {&shape, std::move(placed), kind == QN_SHAPE_AREA};
      Sources sources(g, inputs);
      ResultWriter writer(h, g, sources, out);
      if (!(kind == QN_SHAPE_AREA ? WriteAreas(h, made.get(), writer) : WriteResult(h, made.get(), Take::Lines, writer)))
        return QN_TopologyFailure;
    }
    *result = std::move(out);
    return QN_Success;
  });
}

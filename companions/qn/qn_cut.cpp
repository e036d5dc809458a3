// An area split along lines: the lines that reach the polygon's box noded with the ring edges
// near them, the faces of the noded lines, and the faces inside the polygon as the pieces.
#include "qn/qn_graph.h"
#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

struct PreparedDeleter {
  GEOSContextHandle_t h;
  void operator()(const GEOSPreparedGeometry* p) const {
    if (p) GEOSPreparedGeom_destroy_r(h, p);
  }
};
using Prepared = std::unique_ptr<const GEOSPreparedGeometry, PreparedDeleter>;

GEOSGeometry* Line(GEOSContextHandle_t h, const std::vector<double>& xy) {
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
  return seq ? GEOSGeom_createLineString_r(h, seq) : nullptr;
}

// The faces of the noded lines that lie inside the polygon; false when GEOS fails.
// Whether the polygon's rings hold a point: inside an odd number of them, on none. A face's
// interior point never lies on a ring, so one plain pass over the rings decides; for many faces
// the prepared polygon's index pays.
class Containment {
 public:
  Containment(GEOSContextHandle_t h, const GEOSGeometry* polygon, const GridShape& rings)
      : m_h(h), m_polygon(polygon), m_rings(rings), m_prepared(nullptr, PreparedDeleter{h}) {}
  // 1 inside, 0 not, 2 GEOS failed.
  char Contains(const GEOSGeometry* point) {
    if (++m_plain > c_PlainTests) {
      if (!m_prepared) m_prepared.reset(GEOSPrepare_r(m_h, m_polygon));
      return m_prepared ? GEOSPreparedContains_r(m_h, m_prepared.get(), point) : 2;
    }
    double x = 0, y = 0;
    if (!GEOSGeomGetX_r(m_h, point, &x) || !GEOSGeomGetY_r(m_h, point, &y)) return 2;
    bool in = false;
    for (const auto& ring : m_rings.parts) {
      const int at = PointInRing(x, y, ring);
      if (at == 0) return 0;
      if (at > 0) in = !in;
    }
    return in ? 1 : 0;
  }

 private:
  static constexpr int c_PlainTests = 8;
  GEOSContextHandle_t m_h;
  const GEOSGeometry* m_polygon;
  const GridShape& m_rings;
  Prepared m_prepared;
  int m_plain = 0;
};

bool InsideFaces(GEOSContextHandle_t h, const GEOSGeometry* lines, Containment& polygon, std::vector<Geom>& faces) {
  faces.clear();
  const GEOSGeometry* all[] = {lines};
  Geom made(GEOSPolygonize_r(h, all, 1), GeomDeleter{h});
  if (!made) return false;
  const int n = GEOSGetNumGeometries_r(h, made.get());
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* face = GEOSGetGeometryN_r(h, made.get(), i);
    if (!face || GEOSGeomTypeId_r(h, face) != GEOS_POLYGON || GEOSisEmpty_r(h, face) == 1) continue;
    Geom inner(GEOSPointOnSurface_r(h, face), GeomDeleter{h});
    if (!inner) return false;
    const char inside = polygon.Contains(inner.get());
    if (inside == 2) return false;
    if (inside != 1) continue;
    GEOSGeometry* copy = GEOSGeom_clone_r(h, face);
    if (!copy) return false;
    faces.emplace_back(copy, GeomDeleter{h});
  }
  return true;
}

}  // namespace

QN_Status QN_Areas_Split_With_Lines(void* context, const QN_Grid& grid, const QN_Paths& area, const QN_Paths& lines,
                                    std::vector<QN_PathsResult>* pieces) {
  if (!pieces) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    if (!WellFormed(area) || !WellFormed(lines)) return QN_BadInput;
    const Grid g(grid);
    std::vector<RunInput> inputs(2);
    inputs[0].paths = &area;
    inputs[0].rings = true;
    inputs[1].paths = &lines;
    if (!Place(g, area, true, inputs[0].placed) || !Place(g, lines, false, inputs[1].placed)) return QN_BadInput;
    const GridShape& rings = inputs[0].placed;
    if (rings.parts.empty()) {
      pieces->clear();
      return QN_Success;
    }
    // The polygon as its rings say (the caller holds it simple; a failure is retried on its
    // simplified values).
    Geom polygon(Areas(h, rings), GeomDeleter{h});
    if (!polygon) return QN_TopologyFailure;

    // The rings and the lines that reach the polygon's box: lines beyond it cannot cut it.
    Box box = Box::None();
    for (const auto& xy : rings.parts) box.Add(xy);
    // Snap-rounding the near lines moves them by less than a cell: edges two cells from every
    // cutter segment's box cannot be met by them.
    const double size = g.GridSize();
    const double reach = 2 * size;
    std::vector<const std::vector<double>*> cutters;
    std::vector<Box> segments;  // the cutters' segments' boxes
    for (const auto& xy : inputs[1].placed.parts) {
      Box b = Box::None();
      b.Add(xy);
      if (!b.Meets(box)) continue;
      cutters.push_back(&xy);
      for (size_t k = 0; k + 3 < xy.size(); k += 2)
        segments.push_back({std::min(xy[k], xy[k + 2]) - reach, std::min(xy[k + 1], xy[k + 3]) - reach,
                            std::max(xy[k], xy[k + 2]) + reach, std::max(xy[k + 1], xy[k + 3]) + reach});
    }
    // The rings are noded already (the polygon is simple): only their edges whose boxes meet a
    // cutter's segment are noded with the cutters, the runs of the others join the noded lines
    // as they are, meeting them at shared input vertices.
    PackedTree tree;
    tree.Build(segments);
    std::vector<GEOSGeometry*> apart, near;
    auto run = [&](const std::vector<double>& xy, size_t from, size_t to, std::vector<GEOSGeometry*>& into) {
      into.push_back(Line(h, std::vector<double>(xy.begin() + static_cast<std::ptrdiff_t>(2 * from),
                                                 xy.begin() + static_cast<std::ptrdiff_t>(2 * to + 2))));
    };
    for (const auto& xy : rings.parts) {
      const size_t n = xy.size() / 2;
      size_t start = 0;
      for (size_t k = 0; k + 1 < n; ++k) {
        const Box edge{std::min(xy[2 * k], xy[2 * k + 2]), std::min(xy[2 * k + 1], xy[2 * k + 3]),
                       std::max(xy[2 * k], xy[2 * k + 2]), std::max(xy[2 * k + 1], xy[2 * k + 3])};
        bool met = false;
        tree.Query(edge, [&](int32_t) { met = true; });
        if (!met) continue;
        if (k > start) run(xy, start, k, apart);
        run(xy, k, k + 1, near);
        start = k + 1;
      }
      if (n - 1 > start) run(xy, start, n - 1, apart);
    }
    for (const std::vector<double>* xy : cutters) near.push_back(Line(h, *xy));
    Geom nearLines(Collection(h, GEOS_MULTILINESTRING, near), GeomDeleter{h});
    if (!nearLines) {
      for (GEOSGeometry* line : apart)
        if (line) GEOSGeom_destroy_r(h, line);
      return QN_TopologyFailure;
    }
    // On a grid the near lines are snap-rounded: every vertex of the faces lies on it, the
    // runs apart being input vertices.
    Geom nodedNear(size > 0 ? GEOSUnaryUnionPrec_r(h, nearLines.get(), size) : GEOSUnaryUnion_r(h, nearLines.get()),
                   GeomDeleter{h});
    if (!nodedNear) {
      for (GEOSGeometry* line : apart)
        if (line) GEOSGeom_destroy_r(h, line);
      return QN_TopologyFailure;
    }
    // The noded lines: the near ones' noding and the runs apart, one collection.
    {
      const int count = GEOSGetNumGeometries_r(h, nodedNear.get());
      for (int i = 0; i < count; ++i) {
        const GEOSGeometry* piece = GEOSGetGeometryN_r(h, nodedNear.get(), i);
        if (piece && GEOSGeomTypeId_r(h, piece) == GEOS_LINESTRING) apart.push_back(GEOSGeom_clone_r(h, piece));
      }
    }
    Geom noded(Collection(h, GEOS_MULTILINESTRING, apart), GeomDeleter{h});
    if (!noded) return QN_TopologyFailure;

    std::vector<Geom> faces;
    Containment inside(h, polygon.get(), rings);
    if (!InsideFaces(h, noded.get(), inside, faces)) return QN_TopologyFailure;

    std::vector<QN_PathsResult> made(faces.size());
    Sources sources(g, inputs);
    for (size_t i = 0; i < faces.size(); ++i) {
      ResultWriter writer(h, g, sources, made[i]);
      if (!WriteAreas(h, faces[i].get(), writer)) return QN_TopologyFailure;
    }
    *pieces = std::move(made);
    return QN_Success;
  });
}

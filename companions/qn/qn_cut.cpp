// An area split along lines: the polygon's rings noded with the lines that reach its box, the
// faces of the noded lines, and the faces inside the polygon as the pieces.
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

// The faces of the noded lines that lie inside the polygon; false when GEOS fails. Without a
// grid size the noding is floating.
bool InsideFaces(GEOSContextHandle_t h, const GEOSGeometry* lines, const GEOSPreparedGeometry* polygon, double gridSize,
                 std::vector<Geom>& faces) {
  faces.clear();
  Geom noded(gridSize > 0 ? GEOSUnaryUnionPrec_r(h, lines, gridSize) : GEOSUnaryUnion_r(h, lines), GeomDeleter{h});
  if (!noded) return false;
  const GEOSGeometry* all[] = {noded.get()};
  Geom made(GEOSPolygonize_r(h, all, 1), GeomDeleter{h});
  if (!made) return false;
  const int n = GEOSGetNumGeometries_r(h, made.get());
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* face = GEOSGetGeometryN_r(h, made.get(), i);
    if (!face || GEOSGeomTypeId_r(h, face) != GEOS_POLYGON || GEOSisEmpty_r(h, face) == 1) continue;
    Geom inner(GEOSPointOnSurface_r(h, face), GeomDeleter{h});
    if (!inner) return false;
    const char inside = GEOSPreparedContains_r(h, polygon, inner.get());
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
    Geom polygon(Areas(h, rings), GeomDeleter{h});
    if (!polygon) return QN_TopologyFailure;
    if (GEOSisValid_r(h, polygon.get()) != 1) polygon.reset(ValidAreas(h, g, rings));
    if (!polygon) return QN_TopologyFailure;
    Prepared inside(GEOSPrepare_r(h, polygon.get()), PreparedDeleter{h});
    if (!inside) return QN_TopologyFailure;

    // The rings and the lines that reach the polygon's box: lines beyond it cannot cut it.
    Box box = Box::None();
    for (const auto& xy : rings.parts) box.Add(xy);
    std::vector<GEOSGeometry*> members;
    for (const auto& xy : rings.parts) members.push_back(Line(h, xy));
    for (const auto& xy : inputs[1].placed.parts) {
      Box b = Box::None();
      b.Add(xy);
      if (b.Meets(box)) members.push_back(Line(h, xy));
    }
    Geom all(Collection(h, GEOS_MULTILINESTRING, members), GeomDeleter{h});
    if (!all) return QN_TopologyFailure;

    // Floating noding, each face rounded onto the grid when that keeps it valid (the inputs
    // lie on the grid, so it nearly always does); else the noding snap-rounded on the grid.
    std::vector<Geom> faces;
    const double size = g.GridSize();
    if (!InsideFaces(h, all.get(), inside.get(), 0, faces)) return QN_TopologyFailure;
    if (size > 0) {
      bool rounded = true;
      for (Geom& face : faces) {
        GEOSGeometry* on = RoundedIfValid(h, face.release(), size);
        if (!on) {
          rounded = false;
          break;
        }
        face.reset(on);
      }
      if (!rounded && !InsideFaces(h, all.get(), inside.get(), size, faces)) return QN_TopologyFailure;
    }

    std::vector<QN_PathsResult> made(faces.size());
    Sources sources(g, inputs);
    for (size_t i = 0; i < faces.size(); ++i) {
      ResultWriter writer(h, g, sources, made[i]);
      if (!WriteResult(h, faces[i].get(), Take::Areas, writer)) return QN_TopologyFailure;
    }
    *pieces = std::move(made);
    return QN_Success;
  });
}

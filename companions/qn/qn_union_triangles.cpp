// The union of many triangles: the general union's clusters (inputs whose envelopes meet), each
// cluster in one cascaded GEOS union instead of rounds of pairs. A triangle with area is a valid
// polygon as it stands, so no member needs a validity pass or a repair.
#include "qn/qn_triangles.h"
#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

// Three distinct grid points, closed, not in a line: a triangle that collapsed on the grid
// covers nothing.
bool HasArea(GEOSContextHandle_t h, const GridShape& placed) {
  if (placed.parts.size() != 1 || placed.parts[0].size() != 8) return false;
  const std::vector<double>& r = placed.parts[0];
  const int side = GEOSOrientationIndex_r(h, r[0], r[1], r[2], r[3], r[4], r[5]);
  return side == 1 || side == -1;
}

// One cluster's floating answer; null when GEOS failed.
GEOSGeometry* ClusterUnion(GEOSContextHandle_t h, const std::vector<RunInput>& runs,
                           const std::vector<size_t>& members) {
  if (members.size() == 1) return Areas(h, runs[members[0]].placed);  // taken as it is, as the general union does
  std::vector<GEOSGeometry*> polygons;
  polygons.reserve(members.size());
  std::vector<GEOSGeometry*> noHoles;
  for (size_t i : members) polygons.push_back(PolygonOf(h, Ring(h, runs[i].placed.parts[0]), noHoles));
  Geom all(Collection(h, GEOS_GEOMETRYCOLLECTION, polygons), GeomDeleter{h});
  if (!all) return nullptr;
  return GEOSUnaryUnion_r(h, all.get());
}

}  // namespace

QN_Status QN_Shape_UnionTriangles(void* context, const QN_Grid& grid, const QN_Paths* inputs, int32_t count,
                                  QN_PathsResult* result) {
  if (!result || count < 0 || (count > 0 && !inputs)) return QN_BadInput;
  bool fallBack = false;
  const QN_Status status = Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    for (int32_t i = 0; i < count; ++i)
      if (!WellFormed(inputs[i]) || inputs[i].partCount != 1 || inputs[i].pointCount != 4) return QN_BadInput;
    const Grid g(grid);
    std::vector<RunInput> runs(static_cast<size_t>(count));
    for (size_t i = 0; i < runs.size(); ++i) {
      runs[i].paths = &inputs[i];
      runs[i].rings = true;
      if (!Place(g, inputs[i], true, runs[i].placed)) return QN_BadInput;
    }
    // Triangles with area, clustered by meeting envelopes; clusters in the tree's spatial order.
    std::vector<size_t> present;
    std::vector<Box> boxes;
    for (size_t i = 0; i < runs.size(); ++i)
      if (HasArea(h, runs[i].placed)) {
        present.push_back(i);
        Box b = Box::None();
        b.Add(runs[i].placed.parts[0]);
        boxes.push_back(b);
      }
    const std::vector<std::vector<size_t>> groups = ClustersOfBoxes(boxes, present);
    // Input vertices take back their exact coordinates (cluster by cluster, as the general union
    // writes them); new vertices need no source edge.
    QN_PathsResult out;
    Sources sources(g, runs);
    ResultWriter writer(h, g, sources, out, false);
    for (const std::vector<size_t>& group : groups) {
      Geom answer(ClusterUnion(h, runs, group), GeomDeleter{h});
      if (!answer) {
        fallBack = true;
        return QN_Success;
      }
      // A lone triangle lies on the grid already.
      const bool written = g.GridSize() > 0 && group.size() > 1 ? WriteRoundedAreas(h, answer.get(), g.GridSize(), writer)
                                                                 : WriteAreas(h, answer.get(), writer);
      if (!written) return QN_TopologyFailure;
    }
    *result = std::move(out);
    return QN_Success;
  });
  if (fallBack) return QN_Shape_UnionAreas(context, grid, inputs, count, false, result);
  return status;
}

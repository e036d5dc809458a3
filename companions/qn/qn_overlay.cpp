// The overlay of two shapes: areas with areas, paths with areas, paths with paths (their lines
// or their isolated crossings and touches), on the run's grid.
#include <algorithm>

#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

enum class SetOp { Intersection, Difference, SymmetricDifference };

GEOSGeometry* Apply(GEOSContextHandle_t h, SetOp op, const GEOSGeometry* a, const GEOSGeometry* b, double gridSize) {
  if (gridSize > 0) {
    // The inputs lie on the grid: the floating answer rounded is the snap-rounded one unless a
    // crossing lands within a cell of another edge, which the validity check catches.
    if (GEOSGeometry* rounded = RoundedIfValid(h, Apply(h, op, a, b, 0), gridSize)) return rounded;
    switch (op) {
      case SetOp::Intersection: return GEOSIntersectionPrec_r(h, a, b, gridSize);
      case SetOp::Difference: return GEOSDifferencePrec_r(h, a, b, gridSize);
      case SetOp::SymmetricDifference: return GEOSSymDifferencePrec_r(h, a, b, gridSize);
    }
  }
  switch (op) {
    case SetOp::Intersection: return GEOSIntersection_r(h, a, b);
    case SetOp::Difference: return GEOSDifference_r(h, a, b);
    case SetOp::SymmetricDifference: return GEOSSymDifference_r(h, a, b);
  }
  return nullptr;
}

bool KnownOption(int32_t option) {
  return option == QN_OPTION_INTERSECTION || option == QN_OPTION_CLIP || option == QN_OPTION_DIFFERENCE ||
         option == QN_OPTION_SYMMETRIC_DIFFERENCE;
}

// Each line piece turned to run as the input edge under its first segment runs: the given
// input's, or (only < 0) the lowest input's there.
void Orient(Sources& sources, int32_t only, std::vector<std::vector<double>>& pieces) {
  for (auto& xy : pieces) {
    const double mx = (xy[0] + xy[2]) / 2, my = (xy[1] + xy[3]) / 2;
    QN_Source s;
    double dx = 0, dy = 0;
    if (!sources.OnEdge(mx, my, only, s, &dx, &dy)) continue;
    if (dx * (xy[2] - xy[0]) + dy * (xy[3] - xy[1]) >= 0) continue;
    const size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < j; ++i, --j) {
      std::swap(xy[2 * i], xy[2 * j]);
      std::swap(xy[2 * i + 1], xy[2 * j + 1]);
    }
  }
}

// Directed pieces joined where exactly two meet, one ending where the other starts; a cycle of
// such joins becomes one closed path.
std::vector<std::vector<double>> Merge(const Grid& grid, const std::vector<std::vector<double>>& pieces) {
  struct Node {
    int32_t in = 0, out = 0, inPiece = -1, outPiece = -1;
  };
  const size_t n = pieces.size();
  std::unordered_map<Key, Node, KeyHash> nodes;
  nodes.reserve(2 * n);
  std::vector<Key> head(n), tail(n);
  for (size_t i = 0; i < n; ++i) {
    const auto& xy = pieces[i];
    head[i] = grid.KeyOf(xy[0], xy[1]);
    tail[i] = grid.KeyOf(xy[xy.size() - 2], xy[xy.size() - 1]);
    Node& s = nodes[head[i]];
    ++s.out;
    s.outPiece = static_cast<int32_t>(i);
    Node& e = nodes[tail[i]];
    ++e.in;
    e.inPiece = static_cast<int32_t>(i);
  }
  auto through = [&](const Key& k) {
    const Node& node = nodes[k];
    return node.in == 1 && node.out == 1 && node.inPiece != node.outPiece;
  };
  std::vector<int32_t> next(n, -1);
  std::vector<bool> joined(n, false);  // some piece runs on into it
  for (size_t i = 0; i < n; ++i)
    if (through(tail[i])) {
      next[i] = nodes[tail[i]].outPiece;
      joined[static_cast<size_t>(next[i])] = true;
    }
  std::vector<std::vector<double>> out;
  std::vector<bool> used(n, false);
  auto chain = [&](size_t start) {
    std::vector<double> xy = pieces[start];
    used[start] = true;
    for (int32_t k = next[start]; k >= 0 && !used[static_cast<size_t>(k)]; k = next[static_cast<size_t>(k)]) {
      used[static_cast<size_t>(k)] = true;
      const auto& more = pieces[static_cast<size_t>(k)];
      xy.insert(xy.end(), more.begin() + 2, more.end());
    }
    out.push_back(std::move(xy));
  };
  for (size_t i = 0; i < n; ++i)
    if (!joined[i] && !used[i]) chain(i);
  for (size_t i = 0; i < n; ++i)
    if (!used[i]) chain(i);
  return out;
}

}  // namespace

QN_Status QN_Shape_Overlay(void* context, const QN_Grid& grid, const QN_Paths& a, int32_t kindA, const QN_Paths& b,
                           int32_t kindB, int32_t option, int32_t resultKind, QN_PathsResult* result) {
  auto knownKind = [](int32_t k) { return k == QN_SHAPE_AREA || k == QN_SHAPE_PATHS; };
  if (!result || !knownKind(kindA) || !knownKind(kindB) || !KnownOption(option)) return QN_BadInput;
  const bool areaA = kindA == QN_SHAPE_AREA, areaB = kindB == QN_SHAPE_AREA;
  if (resultKind == QN_SHAPE_AREA ? !(areaA && areaB) : resultKind != QN_SHAPE_PATHS && resultKind != QN_SHAPE_POINTS)
    return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    if (!WellFormed(a) || !WellFormed(b)) return QN_BadInput;
    const Grid g(grid);
    std::vector<RunInput> inputs(2);
    inputs[0].paths = &a;
    inputs[0].rings = areaA;
    inputs[1].paths = &b;
    inputs[1].rings = areaB;
    if (!Place(g, a, areaA, inputs[0].placed) || !Place(g, b, areaB, inputs[1].placed)) return QN_BadInput;

    // Areas take part as areas unless a line result of two areas or points are asked: then
    // their rings' lines do.
    const bool linesOnly = resultKind == QN_SHAPE_POINTS || (resultKind == QN_SHAPE_PATHS && areaA && areaB);
    const bool asAreaA = areaA && !linesOnly, asAreaB = areaB && !linesOnly;
    auto operand = [&](const RunInput& in, bool asArea) {
      return Geom(asArea ? Areas(h, in.placed) : Lines(h, in.placed), GeomDeleter{h});
    };
    Geom ga = operand(inputs[0], asAreaA), gb = operand(inputs[1], asAreaB);
    if (!ga || !gb) return QN_TopologyFailure;

    // A path with an area: the path's stretches inside the area for an intersection, else
    // those outside it, whichever comes first.
    const bool pathWithArea = asAreaA != asAreaB;
    const int32_t path = pathWithArea ? (asAreaA ? 1 : 0) : -1;
    SetOp op = option == QN_OPTION_DIFFERENCE         ? SetOp::Difference
               : option == QN_OPTION_SYMMETRIC_DIFFERENCE ? SetOp::SymmetricDifference
                                                          : SetOp::Intersection;
    if (resultKind == QN_SHAPE_POINTS) op = SetOp::Intersection;
    if (pathWithArea && op == SetOp::SymmetricDifference) op = SetOp::Difference;
    const bool swap = path == 1;
    auto run = [&]() {
      return Geom(swap ? Apply(h, op, gb.get(), ga.get(), g.GridSize()) : Apply(h, op, ga.get(), gb.get(), g.GridSize()),
                  GeomDeleter{h});
    };
    Geom made = run();
    if (!made && (asAreaA || asAreaB)) {
      // Once more on valid copies of the areas.
      if (asAreaA) ga.reset(ValidAreas(h, g, inputs[0].placed));
      if (asAreaB) gb.reset(ValidAreas(h, g, inputs[1].placed));
      if (!ga || !gb) return QN_TopologyFailure;
      made = run();
    }
    if (!made) return QN_TopologyFailure;

    QN_PathsResult out;
    Sources sources(g, inputs);
    ResultWriter writer(h, g, sources, out);
    if (resultKind == QN_SHAPE_AREA) {
      if (!WriteAreas(h, made.get(), writer)) return QN_TopologyFailure;
    } else if (resultKind == QN_SHAPE_POINTS) {
      if (!WriteResult(h, made.get(), Take::Points, writer)) return QN_TopologyFailure;
    } else {
      std::vector<std::vector<double>> pieces;
      if (!CollectLines(h, made.get(), pieces)) return QN_TopologyFailure;
      Orient(sources, path, pieces);
      for (const auto& xy : Merge(g, pieces)) writer.Append(xy.data(), xy.size() / 2);
    }
    *result = std::move(out);
    return QN_Success;
  });
}

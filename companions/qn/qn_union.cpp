// The union (or symmetric difference) of many areas: inputs clustered by overlapping envelopes,
// each cluster combined pairwise bottom-up in spatial order, a lone input taken as it is when
// valid. Clusters never meet, so their results side by side are the answer.
#include <algorithm>
#include <numeric>

#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

class Clusters {
 public:
  explicit Clusters(size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), size_t{0}); }
  size_t Root(size_t i) {
    while (m_parent[i] != i) i = m_parent[i] = m_parent[m_parent[i]];
    return i;
  }
  void Join(size_t a, size_t b) {
    a = Root(a);
    b = Root(b);
    if (a != b) m_parent[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<size_t> m_parent;
};

Box Envelope(const GridShape& s) {
  Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& xy : s.parts)
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      b.x0 = std::min(b.x0, xy[i]);
      b.x1 = std::max(b.x1, xy[i]);
      b.y0 = std::min(b.y0, xy[i + 1]);
      b.y1 = std::max(b.y1, xy[i + 1]);
    }
  return b;
}

GEOSGeometry* Combine(GEOSContextHandle_t h, bool symmetric, const GEOSGeometry* a, const GEOSGeometry* b, double gridSize) {
  if (gridSize > 0) return symmetric ? GEOSSymDifferencePrec_r(h, a, b, gridSize) : GEOSUnionPrec_r(h, a, b, gridSize);
  return symmetric ? GEOSSymDifference_r(h, a, b) : GEOSUnion_r(h, a, b);
}

// A cluster's members combined pairwise, neighbours in spatial order first. Null on failure.
Geom Cascade(GEOSContextHandle_t h, bool symmetric, std::vector<Geom> items, double gridSize) {
  while (items.size() > 1) {
    std::vector<Geom> up;
    up.reserve((items.size() + 1) / 2);
    for (size_t i = 0; i < items.size(); i += 2) {
      if (i + 1 == items.size()) {
        up.push_back(std::move(items[i]));
        continue;
      }
      Geom both(Combine(h, symmetric, items[i].get(), items[i + 1].get(), gridSize), GeomDeleter{h});
      if (!both) return Geom(nullptr, GeomDeleter{h});
      up.push_back(std::move(both));
    }
    items = std::move(up);
  }
  return items.empty() ? Geom(nullptr, GeomDeleter{h}) : std::move(items[0]);
}

}  // namespace

QN_Status QN_Shape_UnionAreas(void* context, const QN_Grid& grid, const QN_Paths* inputs, int32_t count,
                              bool symmetricDifference, QN_PathsResult* result) {
  if (!result || count < 0 || (count > 0 && !inputs)) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    for (int32_t i = 0; i < count; ++i)
      if (!WellFormed(inputs[i])) return QN_BadInput;
    const Grid g(grid);
    const size_t n = static_cast<size_t>(count);
    std::vector<RunInput> runs(n);
    for (size_t i = 0; i < n; ++i) {
      runs[i].paths = &inputs[i];
      runs[i].rings = true;
      if (!Place(g, inputs[i], true, runs[i].placed)) return QN_BadInput;
    }

    // Inputs with area, their envelopes in a packed tree; overlapping or touching ones cluster.
    std::vector<size_t> present;
    std::vector<Box> boxes;
    for (size_t i = 0; i < n; ++i)
      if (!runs[i].placed.parts.empty()) {
        present.push_back(i);
        boxes.push_back(Envelope(runs[i].placed));
      }
    PackedTree tree;
    tree.Build(boxes);
    Clusters clusters(present.size());
    for (size_t k = 0; k < present.size(); ++k)
      tree.Query(boxes[k], [&](int32_t j) { clusters.Join(k, static_cast<size_t>(j)); });
    // Members of each cluster in the tree's spatial order; clusters in the order of their first.
    std::vector<std::vector<size_t>> groups;
    std::vector<int64_t> groupOf(present.size(), -1);
    for (int32_t j : tree.Order()) {
      const size_t root = clusters.Root(static_cast<size_t>(j));
      if (groupOf[root] < 0) {
        groupOf[root] = static_cast<int64_t>(groups.size());
        groups.emplace_back();
      }
      groups[static_cast<size_t>(groupOf[root])].push_back(present[static_cast<size_t>(j)]);
    }

    const double size = g.GridSize();
    std::vector<Geom> answers;
    answers.reserve(groups.size());
    for (const auto& group : groups) {
      if (group.size() == 1) {
        // Alone: as it is when valid, else its valid form.
        const GridShape& s = runs[group[0]].placed;
        Geom lone(Areas(h, s), GeomDeleter{h});
        if (!lone) return QN_TopologyFailure;
        const char valid = GEOSisValid_r(h, lone.get());
        if (valid == 2) return QN_TopologyFailure;
        if (valid == 0) lone.reset(ValidAreas(h, g, s));
        if (!lone) return QN_TopologyFailure;
        answers.push_back(std::move(lone));
        continue;
      }
      auto members = [&](bool repaired) {
        std::vector<Geom> items;
        items.reserve(group.size());
        for (size_t i : group)
          items.emplace_back(repaired ? ValidAreas(h, g, runs[i].placed) : Areas(h, runs[i].placed), GeomDeleter{h});
        return items;
      };
      std::vector<Geom> items = members(false);
      for (const Geom& item : items)
        if (!item) return QN_TopologyFailure;
      Geom made = Cascade(h, symmetricDifference, std::move(items), size);
      if (!made) {
        // Once more with each member made valid first.
        items = members(true);
        for (const Geom& item : items)
          if (!item) return QN_TopologyFailure;
        made = Cascade(h, symmetricDifference, std::move(items), size);
      }
      if (!made) return QN_TopologyFailure;
      answers.push_back(std::move(made));
    }

    QN_PathsResult out;
    Sources sources(g, runs);
    ResultWriter writer(h, g, sources, out);
    for (const Geom& answer : answers)
      if (!WriteResult(h, answer.get(), Take::Areas, writer)) return QN_TopologyFailure;
    *result = std::move(out);
    return QN_Success;
  });
}

// The union (or symmetric difference) of many areas: inputs clustered by overlapping envelopes,
// each cluster combined pairwise bottom-up in spatial order, a lone input taken as it is when
// valid. Clusters never meet, so their results side by side are the answer.
#include <algorithm>
#include <numeric>

#ifdef __linux__
#endif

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
  Box b = Box::None();
  for (const auto& xy : s.parts) b.Add(xy);
  return b;
}

// Pairs combine without a grid (far cheaper than snap-rounding at every step); a cluster's
// answer goes onto the grid once at the end.
bool ExtentOf(GEOSContextHandle_t h, const GEOSGeometry* g, Box& box) {
  return GEOSisEmpty_r(h, g) == 0 && GEOSGeom_getExtent_r(h, g, &box.x0, &box.y0, &box.x1, &box.y1) == 1;
}

// The polygons of g apart from `other`'s extent into far (copies); the others into near (views).
bool Split(GEOSContextHandle_t h, const GEOSGeometry* g, const Box& other, std::vector<GEOSGeometry*>& far,
           std::vector<const GEOSGeometry*>& near) {
  const int n = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    Box box;
    // Only polygons: an overlay of areas can leave a collapsed sliver as a line, which a
    // multipolygon must never hold.
    if (!part || GEOSGeomTypeId_r(h, part) != GEOS_POLYGON || GEOSisEmpty_r(h, part) == 1) continue;
    if (!ExtentOf(h, part, box)) return false;
    if (box.Meets(other)) {
      near.push_back(part);
      continue;
    }
    GEOSGeometry* copy = GEOSGeom_clone_r(h, part);
    if (!copy) return false;
    far.push_back(copy);
  }
  return true;
}

// Only the polygons that reach the other's extent are overlaid; the rest, disjoint from
// everything of the other, come along unchanged (for the union and the symmetric difference
// alike).
GEOSGeometry* Combine(GEOSContextHandle_t h, bool symmetric, const GEOSGeometry* a, const GEOSGeometry* b) {
  auto overlay = [&](const GEOSGeometry* x, const GEOSGeometry* y) {
    return symmetric ? GEOSSymDifference_r(h, x, y) : GEOSUnion_r(h, x, y);
  };
  Box ea, eb;
  if (!ExtentOf(h, a, ea) || !ExtentOf(h, b, eb)) return overlay(a, b);
  std::vector<GEOSGeometry*> parts;  // owned until handed to the collection
  std::vector<const GEOSGeometry*> nearA, nearB;
  auto drop = [&]() {
    for (GEOSGeometry* g : parts) GEOSGeom_destroy_r(h, g);
    return nullptr;
  };
  if (!Split(h, a, eb, parts, nearA)) return drop();
  const size_t farA = parts.size();
  if (!Split(h, b, ea, parts, nearB)) return drop();
  const size_t farB = parts.size() - farA;
  if (parts.empty()) return overlay(a, b);
  if (!nearA.empty() || !nearB.empty()) {
    // the near polygons of each side as one geometry (views copied), overlaid
    auto gather = [&](const std::vector<const GEOSGeometry*>& near) -> GEOSGeometry* {
      std::vector<GEOSGeometry*> copies;
      for (const GEOSGeometry* g : near) copies.push_back(GEOSGeom_clone_r(h, g));
      return Collection(h, GEOS_MULTIPOLYGON, copies);
    };
    // a side with nothing far takes part whole, uncopied
    Geom x(farA ? gather(nearA) : nullptr, GeomDeleter{h}), y(farB ? gather(nearB) : nullptr, GeomDeleter{h});
    if ((farA && !x) || (farB && !y)) return drop();
    Geom both(overlay(farA ? x.get() : a, farB ? y.get() : b), GeomDeleter{h});
    if (!both) return drop();
    const int n = GEOSGetNumGeometries_r(h, both.get());
    for (int i = 0; i < n; ++i) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(h, both.get(), i);
      if (!part || GEOSGeomTypeId_r(h, part) != GEOS_POLYGON || GEOSisEmpty_r(h, part) == 1) continue;
      GEOSGeometry* copy = GEOSGeom_clone_r(h, part);
      if (!copy) return drop();
      parts.push_back(copy);
    }
  }
  return Collection(h, GEOS_MULTIPOLYGON, parts);
}

// Runs work(handle, i) for i in [0, count) on the caller's context: the library starts no
// threads. False when a run threw anything but out of memory.
template <class F>
bool ForEach(GEOSContextHandle_t h, size_t count, F&& work) {
  try {
    for (size_t i = 0; i < count; ++i) work(h, i);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

namespace KOVA::qn {

std::vector<std::vector<size_t>> ClustersOfBoxes(const std::vector<Box>& boxes, const std::vector<size_t>& ids) {
  PackedTree tree;
  tree.Build(boxes);
  Clusters clusters(boxes.size());
  for (size_t k = 0; k < boxes.size(); ++k)
    tree.Query(boxes[k], [&](int32_t j) { clusters.Join(k, static_cast<size_t>(j)); });
  std::vector<std::vector<size_t>> groups;
  std::vector<int64_t> groupOf(boxes.size(), -1);
  for (int32_t j : tree.Order()) {
    const size_t root = clusters.Root(static_cast<size_t>(j));
    if (groupOf[root] < 0) {
      groupOf[root] = static_cast<int64_t>(groups.size());
      groups.emplace_back();
    }
    groups[static_cast<size_t>(groupOf[root])].push_back(ids[static_cast<size_t>(j)]);
  }
  return groups;
}

}  // namespace KOVA::qn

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
    const std::vector<std::vector<size_t>> groups = ClustersOfBoxes(boxes, present);

    // Each cluster's members (each as it is when valid, else in its valid form), then
    // rounds of neighbours combined in pairs.
    const size_t groupCount = groups.size();
    std::vector<std::vector<Geom>> items(groupCount);
    std::vector<char> failed(groupCount, 0);
    auto build = [&](GEOSContextHandle_t own, size_t k, bool repaired) {
      const auto& group = groups[k];
      std::vector<Geom> made;
      made.reserve(group.size());
      for (size_t i : group) {
        GEOSGeometry* one = repaired ? ValidAreas(own, g, runs[i].placed) : Areas(own, runs[i].placed);
        // Every member valid before it enters: a member lying apart from its partner's extent
        // is carried over without an overlay that would repair it.
        if (one && !repaired) {
          const char valid = GEOSisValid_r(own, one);
          if (valid != 1) {
            GEOSGeom_destroy_r(own, one);
            one = valid == 0 ? ValidAreas(own, g, runs[i].placed) : nullptr;
          }
        }
        if (!one) failed[k] = 1;
        made.emplace_back(one, GeomDeleter{h});
      }
      items[k] = std::move(made);
    };
    if (!ForEach(h, groupCount, [&](GEOSContextHandle_t own, size_t k) { build(own, k, false); }))
      return QN_TopologyFailure;
    struct Pair {
      size_t group, left;
    };
    for (;;) {
      std::vector<Pair> pairs;
      for (size_t k = 0; k < groupCount; ++k)
        if (!failed[k])
          for (size_t i = 0; i + 1 < items[k].size(); i += 2) pairs.push_back({k, i});
      if (pairs.empty()) break;
      std::vector<Geom> combined;
      combined.reserve(pairs.size());
      for (size_t i = 0; i < pairs.size(); ++i) combined.emplace_back(nullptr, GeomDeleter{h});
      if (!ForEach(h, pairs.size(), [&](GEOSContextHandle_t own, size_t i) {
            const auto& two = items[pairs[i].group];
            combined[i].reset(Combine(own, symmetricDifference, two[pairs[i].left].get(), two[pairs[i].left + 1].get()));
          }))
        return QN_TopologyFailure;
      for (size_t i = 0; i < pairs.size(); ++i)
        if (!combined[i]) failed[pairs[i].group] = 1;
      // The next round: each pair's answer, an odd last member carried up.
      size_t at = 0;
      for (size_t k = 0; k < groupCount; ++k) {
        if (items[k].size() < 2) continue;
        if (failed[k]) {
          while (at < pairs.size() && pairs[at].group == k) ++at;
          continue;
        }
        std::vector<Geom> up;
        for (; at < pairs.size() && pairs[at].group == k; ++at) up.push_back(std::move(combined[at]));
        if (items[k].size() % 2) up.push_back(std::move(items[k].back()));
        items[k] = std::move(up);
      }
    }
    // Clusters that failed: once more, serially, each member made valid first.
    for (size_t k = 0; k < groupCount; ++k) {
      if (!failed[k]) continue;
      failed[k] = 0;
      build(h, k, true);
      if (failed[k]) return QN_TopologyFailure;
      std::vector<Geom>& level = items[k];
      while (level.size() > 1) {
        std::vector<Geom> up;
        for (size_t i = 0; i < level.size(); i += 2) {
          if (i + 1 == level.size()) {
            up.push_back(std::move(level[i]));
            continue;
          }
          up.emplace_back(Combine(h, symmetricDifference, level[i].get(), level[i + 1].get()), GeomDeleter{h});
          if (!up.back()) return QN_TopologyFailure;
        }
        level = std::move(up);
      }
    }
    // Combined clusters onto the grid.
    std::vector<Geom> answers;
    answers.reserve(groupCount);
    for (size_t k = 0; k < groupCount; ++k) answers.push_back(std::move(items[k][0]));
    const double size = g.GridSize();
    bool lost = false;
    if (size > 0 && !ForEach(h, groupCount, [&](GEOSContextHandle_t own, size_t k) {
          if (groups[k].size() < 2) return;
          GEOSGeometry* off = answers[k].release();
          GEOSGeometry* copy = GEOSGeom_clone_r(own, off);
          GEOSGeometry* on = RoundedIfValid(own, copy, size);
          answers[k].reset(on ? on : GEOSGeom_setPrecision_r(own, off, size, 0));
          GEOSGeom_destroy_r(own, off);
          if (!answers[k]) lost = true;
        }))
      return QN_TopologyFailure;
    if (lost) return QN_TopologyFailure;

    QN_PathsResult out;
    Sources sources(g, runs);
    ResultWriter writer(h, g, sources, out);
    for (const Geom& answer : answers)
      if (!WriteAreas(h, answer.get(), writer)) return QN_TopologyFailure;
    *result = std::move(out);
    return QN_Success;
  });
}

#include "geometry/operators/BoxTree.h"

#include <algorithm>
#include <cstddef>

namespace KOVA {

namespace {

// The union of boxes, without branches (the boxes of a wandering path come in no predictable
// order); a NaN coordinate may stay, which only makes its node's gap 0: searched, never wrong.
inline void Low(double& into, double v) { into = v < into ? v : into; }
inline void High(double& into, double v) { into = v > into ? v : into; }
void Grow(WKSEnvelopeZ& into, const WKSEnvelopeZ& box) {
  Low(into.XMin, box.XMin);
  Low(into.YMin, box.YMin);
  Low(into.ZMin, box.ZMin);
  High(into.XMax, box.XMax);
  High(into.YMax, box.YMax);
  High(into.ZMax, box.ZMax);
}

// The centre's coordinate for the sort, NaN last.
double CentreX(const WKSEnvelopeZ& b) { return std::isnan(b.XMin + b.XMax) ? HUGE_VAL : b.XMin + b.XMax; }
double CentreY(const WKSEnvelopeZ& b) { return std::isnan(b.YMin + b.YMax) ? HUGE_VAL : b.YMin + b.YMax; }

}  // namespace

BoxTree::BoxTree(const std::vector<WKSEnvelopeZ>& boxes)
    : m_items(boxes.data()), m_itemCount(static_cast<uint32_t>(boxes.size())) {
  if (m_itemCount <= 1) return;
  // Runs of eight consecutive items.
  std::vector<Node> level;
  level.reserve((m_itemCount + c_Fanout - 1) / c_Fanout);
  for (uint32_t k = 0; k < m_itemCount; k += c_Fanout) {
    const uint32_t end = std::min(m_itemCount, k + c_Fanout);
    Node node{m_items[k], k, end - k};
    for (uint32_t c = k + 1; c < end; ++c) Grow(node.box, m_items[c]);
    level.push_back(node);
  }
  while (level.size() > 1) {
    // Vertical slices of about sqrt(n / 8) tiles each by X, then tiles of eight by Y.
    const size_t n = level.size();
    const size_t tiles = (n + c_Fanout - 1) / c_Fanout;
    const size_t perSlice = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(tiles)))) * c_Fanout;
    std::sort(level.begin(), level.end(), [](const Node& a, const Node& b) { return CentreX(a.box) < CentreX(b.box); });
    std::vector<Node> parents;
    parents.reserve(tiles);
    for (size_t s = 0; s < n; s += perSlice) {
      const size_t sliceEnd = std::min(n, s + perSlice);
      std::sort(level.begin() + static_cast<std::ptrdiff_t>(s), level.begin() + static_cast<std::ptrdiff_t>(sliceEnd),
                [](const Node& a, const Node& b) { return CentreY(a.box) < CentreY(b.box); });
      for (size_t k = s; k < sliceEnd; k += c_Fanout) {
        const size_t end = std::min(sliceEnd, k + c_Fanout);
        Node parent{level[k].box, static_cast<uint32_t>(k), static_cast<uint32_t>(end - k)};
        for (size_t c = k + 1; c < end; ++c) Grow(parent.box, level[c].box);
        parents.push_back(parent);
      }
    }
    m_levels.push_back(std::move(level));
    level = std::move(parents);
  }
  m_levels.push_back(std::move(level));
}

uint32_t BoxTree::ChildrenByGap(uint32_t level, uint32_t at, const WKSEnvelopeZ& box, Near* out) const {
  const Node& node = m_levels[level - 1][at];
  for (uint32_t k = 0; k < node.count; ++k) out[k] = {BoxGap(BoxOf(level - 1, node.first + k), box), node.first + k};
  std::sort(out, out + node.count, [](const Near& a, const Near& b) { return a.gap < b.gap; });
  return node.count;
}

}  // namespace KOVA

#include "geometry/operators/BoxTree.h"

#include <algorithm>
#include <cstddef>

namespace KOVA {

namespace {

// The union of boxes, a NaN coordinate dropping out.
void Grow(WKSEnvelopeZ& into, const WKSEnvelopeZ& box) {
  into.XMin = std::fmin(into.XMin, box.XMin);
  into.YMin = std::fmin(into.YMin, box.YMin);
  into.ZMin = std::fmin(into.ZMin, box.ZMin);
  into.XMax = std::fmax(into.XMax, box.XMax);
  into.YMax = std::fmax(into.YMax, box.YMax);
  into.ZMax = std::fmax(into.ZMax, box.ZMax);
}

// The centre's coordinate for the sort, NaN last.
double CentreX(const WKSEnvelopeZ& b) { return std::isnan(b.XMin + b.XMax) ? HUGE_VAL : b.XMin + b.XMax; }
double CentreY(const WKSEnvelopeZ& b) { return std::isnan(b.YMin + b.YMax) ? HUGE_VAL : b.YMin + b.YMax; }

}  // namespace

BoxTree::BoxTree(const std::vector<WKSEnvelopeZ>& boxes) {
  if (boxes.empty()) return;
  std::vector<Node> level;
  level.reserve(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) level.push_back({boxes[i], static_cast<uint32_t>(i), 0});
  for (;;) {
    const size_t n = level.size();
    if (n == 1) {
      m_levels.push_back(std::move(level));
      return;
    }
    // Vertical slices of about sqrt(n / 8) tiles each by X, then tiles of eight by Y.
    const size_t tiles = (n + c_Fanout - 1) / c_Fanout;
    const size_t perSlice = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(tiles)))) * c_Fanout;
    std::sort(level.begin(), level.end(), [](const Node& a, const Node& b) { return CentreX(a.box) < CentreX(b.box); });
    for (size_t s = 0; s < n; s += perSlice)
      std::sort(level.begin() + static_cast<std::ptrdiff_t>(s), level.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + perSlice)),
                [](const Node& a, const Node& b) { return CentreY(a.box) < CentreY(b.box); });
    std::vector<Node> parents;
    parents.reserve(tiles);
    for (size_t s = 0; s < n; s += perSlice) {
      const size_t sliceEnd = std::min(n, s + perSlice);
      for (size_t k = s; k < sliceEnd; k += c_Fanout) {
        const size_t end = std::min(sliceEnd, k + c_Fanout);
        Node parent{WKS::EmptyEnvelopeZ(), static_cast<uint32_t>(k), static_cast<uint32_t>(end - k)};
        for (size_t c = k; c < end; ++c) Grow(parent.box, level[c].box);
        parents.push_back(parent);
      }
    }
    m_levels.push_back(std::move(level));
    level = std::move(parents);
  }
}

uint32_t BoxTree::ChildrenByGap(uint32_t level, const Node& node, const WKSEnvelopeZ& box, Near* out) const {
  const std::vector<Node>& below = m_levels[level - 1];
  for (uint32_t k = 0; k < node.count; ++k) out[k] = {BoxGap(below[node.first + k].box, box), node.first + k};
  std::sort(out, out + node.count, [](const Near& a, const Near& b) { return a.gap < b.gap; });
  return node.count;
}

}  // namespace KOVA

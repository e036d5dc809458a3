// A packed tree over the boxes of a set of items (segments, chords), for the distance kernels'
// nearest searches: runs of eight consecutive items (a path's segments lie next to one another,
// so a run's box is tight without sorting), then nodes sorted into tiles of eight by X then Y
// up to one root. A search visits a node only while its box is nearer than the best distance
// found so far, children nearest first, so far-off items cost nothing; two trees are searched
// together for the nearest pair of items. Boxes in the plane carry a Z range of [0, 0].
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "obcore/wks.h"

namespace KOVA {

// The gap between two boxes (0 when they meet); a NaN coordinate leaves its axis at 0, so an
// item with one is visited and its measure, not its box, decides.
inline double AxisGap(double aMin, double aMax, double bMin, double bMax) {
  const double d = bMin - aMax, e = aMin - bMax;
  const double m = d > e ? d : e;
  return m > 0 ? m : 0;
}
inline double BoxGap(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  const double dx = AxisGap(a.XMin, a.XMax, b.XMin, b.XMax);
  const double dy = AxisGap(a.YMin, a.YMax, b.YMin, b.YMax);
  const double dz = AxisGap(a.ZMin, a.ZMax, b.ZMin, b.ZMax);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class BoxTree {
 public:
  // Item i has box boxes[i]; the tree reads them in place, so they must outlive it.
  explicit BoxTree(const std::vector<WKSEnvelopeZ>& boxes);

  bool Empty() const { return m_itemCount == 0; }

  // measure(item) for the items whose boxes lie nearer the query box than best, nearest boxes
  // first; each distance it answers below best becomes best (NaN never does). Stops at 0.
  template <class Measure>
  void Nearest(const WKSEnvelopeZ& query, double& best, Measure&& measure) const {
    if (!Empty()) Visit(Top(), 0, query, best, measure);
  }

  // measure(itemOfA, itemOfB) for the pairs whose boxes lie nearer each other than best, as
  // above.
  template <class Measure>
  static void NearestPair(const BoxTree& a, const BoxTree& b, double& best, Measure&& measure) {
    if (!a.Empty() && !b.Empty()) VisitPair(a, a.Top(), 0, b, b.Top(), 0, best, measure);
  }

 private:
  // A node above the items: its box and its children, consecutive in the level below (the
  // items themselves under level 1).
  struct Node {
    WKSEnvelopeZ box;
    uint32_t first;
    uint32_t count;
  };
  // A child and its gap to what it is measured against.
  struct Near {
    double gap;
    uint32_t at;
  };
  static constexpr uint32_t c_Fanout = 8;

  // The root's level: 0 when there is one item.
  uint32_t Top() const { return static_cast<uint32_t>(m_levels.size()); }
  const WKSEnvelopeZ& BoxOf(uint32_t level, uint32_t at) const {
    return level == 0 ? m_items[at] : m_levels[level - 1][at].box;
  }
  // The children of a node by their gap to the box, nearest first (into `out`, at most eight).
  uint32_t ChildrenByGap(uint32_t level, uint32_t at, const WKSEnvelopeZ& box, Near* out) const;

  template <class Measure>
  void Visit(uint32_t level, uint32_t at, const WKSEnvelopeZ& query, double& best, Measure& measure) const {
    if (level == 0) {
      const double d = measure(at);
      if (d < best) best = d;
      return;
    }
    Near near[c_Fanout];
    const uint32_t n = ChildrenByGap(level, at, query, near);
    for (uint32_t k = 0; k < n && near[k].gap < best; ++k) Visit(level - 1, near[k].at, query, best, measure);
  }

  template <class Measure>
  static void VisitPair(const BoxTree& a, uint32_t la, uint32_t ia, const BoxTree& b, uint32_t lb, uint32_t ib,
                        double& best, Measure& measure) {
    if (la == 0 && lb == 0) {
      const double d = measure(ia, ib);
      if (d < best) best = d;
      return;
    }
    Near near[c_Fanout];
    // The higher node opens; its children go nearest first against the other node.
    if (la >= lb) {
      const uint32_t n = a.ChildrenByGap(la, ia, b.BoxOf(lb, ib), near);
      for (uint32_t k = 0; k < n && near[k].gap < best; ++k) VisitPair(a, la - 1, near[k].at, b, lb, ib, best, measure);
    } else {
      const uint32_t n = b.ChildrenByGap(lb, ib, a.BoxOf(la, ia), near);
      for (uint32_t k = 0; k < n && near[k].gap < best; ++k) VisitPair(a, la, ia, b, lb - 1, near[k].at, best, measure);
    }
  }

  const WKSEnvelopeZ* m_items = nullptr;
  uint32_t m_itemCount = 0;
  std::vector<std::vector<Node>> m_levels;  // levels 1 and up; the last holds the root alone
};

}  // namespace KOVA

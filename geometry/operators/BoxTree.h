// A packed tree over the boxes of a set of items (segments, chords), for the distance kernels'
// nearest searches: items sorted into tiles of eight by X then Y, tiles into nodes the same way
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
inline double BoxGap(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  const double dx = std::fmax(0.0, std::fmax(b.XMin - a.XMax, a.XMin - b.XMax));
  const double dy = std::fmax(0.0, std::fmax(b.YMin - a.YMax, a.YMin - b.YMax));
  const double dz = std::fmax(0.0, std::fmax(b.ZMin - a.ZMax, a.ZMin - b.ZMax));
  return dz == 0 ? std::hypot(dx, dy) : std::hypot(dx, dy, dz);
}

class BoxTree {
 public:
  // Item i has box boxes[i].
  explicit BoxTree(const std::vector<WKSEnvelopeZ>& boxes);

  bool Empty() const { return m_levels.empty(); }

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
  struct Node {
    WKSEnvelopeZ box;
    uint32_t first;  // level 0: the item; above: the first child in the level below
    uint32_t count;  // children (0 at level 0)
  };
  // A child and its gap to what it is measured against.
  struct Near {
    double gap;
    uint32_t at;
  };
  static constexpr uint32_t c_Fanout = 8;

  uint32_t Top() const { return static_cast<uint32_t>(m_levels.size() - 1); }
  // The children of a node by their gap to the box, nearest first (into `out`, at most eight).
  uint32_t ChildrenByGap(uint32_t level, const Node& node, const WKSEnvelopeZ& box, Near* out) const;

  template <class Measure>
  void Visit(uint32_t level, uint32_t at, const WKSEnvelopeZ& query, double& best, Measure& measure) const {
    const Node& node = m_levels[level][at];
    if (level == 0) {
      const double d = measure(node.first);
      if (d < best) best = d;
      return;
    }
    Near near[c_Fanout];
    const uint32_t n = ChildrenByGap(level, node, query, near);
    for (uint32_t k = 0; k < n && near[k].gap < best; ++k) Visit(level - 1, near[k].at, query, best, measure);
  }

  template <class Measure>
  static void VisitPair(const BoxTree& a, uint32_t la, uint32_t ia, const BoxTree& b, uint32_t lb, uint32_t ib,
                        double& best, Measure& measure) {
    const Node& na = a.m_levels[la][ia];
    const Node& nb = b.m_levels[lb][ib];
    if (la == 0 && lb == 0) {
      const double d = measure(na.first, nb.first);
      if (d < best) best = d;
      return;
    }
    Near near[c_Fanout];
    // The higher node opens; its children go nearest first against the other node.
    if (la >= lb) {
      const uint32_t n = a.ChildrenByGap(la, na, nb.box, near);
      for (uint32_t k = 0; k < n && near[k].gap < best; ++k) VisitPair(a, la - 1, near[k].at, b, lb, ib, best, measure);
    } else {
      const uint32_t n = b.ChildrenByGap(lb, nb, na.box, near);
      for (uint32_t k = 0; k < n && near[k].gap < best; ++k) VisitPair(a, la, ia, b, lb - 1, near[k].at, best, measure);
    }
  }

  std::vector<std::vector<Node>> m_levels;  // 0: the items; the last holds the root alone
};

}  // namespace KOVA

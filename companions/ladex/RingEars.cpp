#include "ladex/RingEars.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <set>

#include "obcore/oborient.h"

namespace Ladex {
namespace {

// ---- exact orientation --------------------------------------------------------------------

struct EarXY {
  double u, v;
};

bool SameEarXY(const EarXY& a, const EarXY& b) { return a.u == b.u && a.v == b.v; }
bool EarXYBefore(const EarXY& a, const EarXY& b) { return a.u < b.u || (a.u == b.u && a.v < b.v); }

// Below this (and above 0) a coordinate's products lose their rounding errors to underflow and
// the exact test would not be exact: such rings go to the tessellator.
constexpr double c_earSmallest = 1e-130;

// The sign of (b - a) x (c - a): 1 counter-clockwise, -1 clockwise, 0 collinear, exactly.
int EarOrient(const EarXY& a, const EarXY& b, const EarXY& c) {
  return obcore::Orientation(a.u, a.v, b.u, b.v, c.u, c.v);
}

int EarSign(double d) { return (d > 0) - (d < 0); }

// Whether p lies inside the ring, p on no edge's line where the edge spans p's height (as for
// a point of another ring when the two are apart): the crossings to p's right, counted exactly.
bool EarInside(const EarXY* ring, size_t n, const EarXY& p) {
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const EarXY &a = ring[j], &b = ring[i];
    if ((a.v > p.v) != (b.v > p.v) && (b.v > a.v) == (EarOrient(a, b, p) > 0)) inside = !inside;
  }
  return inside;
}

// ---- the rings on their plane -------------------------------------------------------------

struct EarRings {
  std::vector<EarXY> xy;         // every ring's points, repeats dropped
  std::vector<int32_t> source;   // the input point of each
  std::vector<int32_t> start;    // ring r is [start[r], start[r + 1])
  int32_t Ring(int32_t i) const {
    return static_cast<int32_t>(std::upper_bound(start.begin(), start.end(), i) - start.begin()) - 1;
  }
  int32_t Next(int32_t i) const {
    const int32_t r = Ring(i);
    return i + 1 < start[static_cast<size_t>(r) + 1] ? i + 1 : start[static_cast<size_t>(r)];
  }
};

// ---- simple and apart: a sweep over every edge ----------------------------------------------

class EarSweep {
 public:
  explicit EarSweep(const EarRings& rings) : m_rings(rings) {}

  // True when no two edges meet but neighbours of one ring at their shared point.
  bool Apart() {
    const std::vector<EarXY>& xy = m_rings.xy;
    const int32_t n = static_cast<int32_t>(xy.size());
    // Every point once: a point met twice is a touch.
    struct Sorted {
      EarXY p;
      int32_t i;
    };
    std::vector<Sorted> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = {xy[static_cast<size_t>(i)], i};
    std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return EarXYBefore(a.p, b.p); });
    for (size_t k = 1; k < order.size(); ++k)
      if (SameEarXY(order[k - 1].p, order[k].p)) return false;
    m_left.resize(static_cast<size_t>(n));
    m_right.resize(static_cast<size_t>(n));
    m_next.resize(static_cast<size_t>(n));
    std::vector<int32_t> before(static_cast<size_t>(n));
    // Edge e runs from point e to the ring's next point.
    for (int32_t e = 0; e < n; ++e) {
      const int32_t to = m_rings.Next(e);
      m_next[static_cast<size_t>(e)] = to;
      before[static_cast<size_t>(to)] = e;
      const bool forward = EarXYBefore(xy[e], xy[to]);
      m_left[static_cast<size_t>(e)] = forward ? e : to;
      m_right[static_cast<size_t>(e)] = forward ? to : e;
    }
    auto below = [this](int32_t a, int32_t b) { return Below(a, b); };
    std::set<int32_t, decltype(below)> status(below);
    std::vector<std::set<int32_t, decltype(below)>::iterator> at(static_cast<size_t>(n), status.end());
    // Points in order, the two edges at each: those that end there first, then those that start.
    for (const Sorted& s : order) {
      const int32_t edges[2] = {before[static_cast<size_t>(s.i)], s.i};
      for (const int32_t e : edges) {
        if (m_right[static_cast<size_t>(e)] != s.i) continue;
        auto it = at[static_cast<size_t>(e)];
        if (it == status.end()) return false;
        auto after = std::next(it);
        if (it != status.begin() && after != status.end() && Meet(*std::prev(it), *after)) return false;
        status.erase(it);
        at[static_cast<size_t>(e)] = status.end();
      }
      for (const int32_t e : edges) {
        if (m_left[static_cast<size_t>(e)] != s.i) continue;
        auto [it, inserted] = status.insert(e);
        if (!inserted) return false;  // collinear with an active edge
        at[static_cast<size_t>(e)] = it;
        if (it != status.begin() && Meet(*std::prev(it), e)) return false;
        if (std::next(it) != status.end() && Meet(*std::next(it), e)) return false;
      }
    }
    return true;
  }

 private:
  const EarXY& L(int32_t e) const { return m_rings.xy[static_cast<size_t>(m_left[static_cast<size_t>(e)])]; }
  const EarXY& R(int32_t e) const { return m_rings.xy[static_cast<size_t>(m_right[static_cast<size_t>(e)])]; }

  // Edge a lies below edge b where the later of their left ends is; both are active and apart.
  bool Below(int32_t a, int32_t b) const {
    if (a == b) return false;
    if (!EarXYBefore(L(b), L(a))) {
      int o = EarOrient(L(a), R(a), L(b));
      if (o == 0) o = EarOrient(L(a), R(a), R(b));
      return o > 0;
    }
    int o = EarOrient(L(b), R(b), L(a));
    if (o == 0) o = EarOrient(L(b), R(b), R(a));
    return o < 0;
  }

  static bool Within(const EarXY& a, const EarXY& b, const EarXY& p) {
    return std::min(a.u, b.u) <= p.u && p.u <= std::max(a.u, b.u) && std::min(a.v, b.v) <= p.v &&
           p.v <= std::max(a.v, b.v);
  }

  // True when edges e and f have a point in common they may not have.
  bool Meet(int32_t e, int32_t f) const {
    const std::vector<EarXY>& xy = m_rings.xy;
    const int32_t e0 = e, e1 = m_next[static_cast<size_t>(e)], f0 = f, f1 = m_next[static_cast<size_t>(f)];
    int32_t shared = -1, pe = -1, pf = -1;
    if (e1 == f0) shared = e1, pe = e0, pf = f1;
    else if (f1 == e0) shared = e0, pe = e1, pf = f0;
    if (shared >= 0) {
      // Neighbours: only a run back over the other is a touch.
      const EarXY &s = xy[shared], &p = xy[pe], &q = xy[pf];
      return EarOrient(s, p, q) == 0 && EarSign(p.u - s.u) == EarSign(q.u - s.u) &&
             EarSign(p.v - s.v) == EarSign(q.v - s.v);
    }
    const EarXY &a = xy[e0], &b = xy[e1], &c = xy[f0], &d = xy[f1];
    const int o1 = EarOrient(a, b, c), o2 = EarOrient(a, b, d), o3 = EarOrient(c, d, a), o4 = EarOrient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) || (o3 == 0 && Within(c, d, a)) ||
           (o4 == 0 && Within(c, d, b));
  }

  const EarRings& m_rings;
  std::vector<int32_t> m_left, m_right, m_next;
};

// ---- ear clipping over a linked ring, ear tests over a tree of reflex nodes ------------------

struct EarNode {
  EarXY p;
  int32_t source;
  int32_t prev, next;
  int32_t slot = -1;  // its place among the indexed reflex nodes
  bool reflex = false;  // kept up to date once the index is built
};

struct EarBox {
  double u0, v0, u1, v1;
  bool Meets(const EarBox& o) const { return u0 <= o.u1 && o.u0 <= u1 && v0 <= o.v1 && o.v0 <= v1; }
};

class EarClipper {
 public:
  EarClipper(std::vector<EarNode>& nodes, std::vector<int32_t>& out) : m_nodes(nodes), m_out(out) {}

  // A ring of nodes [from, to) linked in order.
  int32_t Link(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      m_nodes[i].prev = i == from ? to - 1 : i - 1;
      m_nodes[i].next = i + 1 == to ? from : i + 1;
    }
    return from;
  }

  // Drops repeated points and points where the ring runs back over itself, and with inLine
  // every point in line with its neighbours; -1 when the ring shrank below a triangle. Points
  // on a straight run are kept unless the clipping is stuck: they are the caller's vertices.
  int32_t Filter(int32_t start, bool inLine) {
    int32_t p = start, end = start;
    bool again;
    do {
      again = false;
      if (Degenerate(p, inLine)) {
        const int32_t prev = m_nodes[p].prev;
        Remove(p);
        p = end = prev;
        if (p == m_nodes[p].next || m_nodes[p].prev == m_nodes[p].next) return -1;
        again = true;
      } else {
        p = m_nodes[p].next;
      }
    } while (again || p != end);
    return end;
  }

  // Joins a hole (its leftmost node) to the outer ring through a bridge; false if none found.
  bool JoinHole(int32_t hole, int32_t& outer) {
    const int32_t bridge = Bridge(hole, outer);
    if (bridge < 0) return false;
    const int32_t back = Split(bridge, hole);
    // Only the bridge's four ends can have turned degenerate: each is looked at, and so are the
    // neighbours of any dropped, never the whole ring.
    int32_t check[8] = {bridge, hole, back, m_nodes[back].next};
    int count = 4;
    while (count > 0) {
      const int32_t p = check[--count];
      if (m_nodes[p].prev == p || !Degenerate(p, false)) continue;
      const int32_t prev = m_nodes[p].prev, next = m_nodes[p].next;
      Remove(p);
      m_nodes[p].prev = m_nodes[p].next = p;  // marks it gone for the checks still queued
      if (prev == next || m_nodes[prev].prev == next) return false;
      if (outer == p) outer = prev;
      if (count + 2 <= 8) check[count++] = prev, check[count++] = next;
    }
    return true;
  }

  // The ring's reflex nodes in ring order, in runs of c_fan under a tree of boxes, c_fan boxes to
  // a parent: neighbours on a ring lie near each other, so an ear's box meets few boxes however
  // the points crowd. Boxes keep their extent; a count of the reflex nodes still under each
  // lets a test pass over runs that turned convex.
  void Index(int32_t start) {
    m_reflex.clear();
    int32_t p = start;
    do {
      EarNode& n = m_nodes[p];
      n.reflex = Reflex(p);
      if (n.reflex) {
        n.slot = static_cast<int32_t>(m_reflex.size());
        m_reflex.push_back(p);
      }
      p = n.next;
    } while (p != start);
    m_reflexCount = m_reflex.size();
    m_levels.clear();
    m_counts.clear();
    for (size_t width = m_reflex.size(), level = 0; width > 1; ++level) {
      width = (width + c_fan - 1) / c_fan;
      m_levels.emplace_back(width, EarBox{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL});
      m_counts.emplace_back(width, 0);
      std::vector<EarBox>& boxes = m_levels.back();
      std::vector<int32_t>& counts = m_counts.back();
      const size_t below = level ? m_levels[level - 1].size() : m_reflex.size();
      for (size_t k = 0; k < below; ++k) {
        EarBox& box = boxes[k / c_fan];
        const EarBox b = level ? m_levels[level - 1][k] : Point(m_reflex[k]);
        box = {std::min(box.u0, b.u0), std::min(box.v0, b.v0), std::max(box.u1, b.u1), std::max(box.v1, b.v1)};
        counts[k / c_fan] += level ? m_counts[level - 1][k] : 1;
      }
    }
    m_hashed = true;
  }

  // Clips ears until two nodes are left; false when it is left with no ear.
  bool Clip(int32_t ear) {
    for (int pass = 0; pass < 2; ++pass) {
      int32_t stop = ear;
      while (m_nodes[ear].prev != m_nodes[ear].next) {
        const int32_t prev = m_nodes[ear].prev, next = m_nodes[ear].next;
        if (m_hashed ? IsEarHashed(ear) : IsEar(ear)) {
          m_out.push_back(m_nodes[prev].source);
          m_out.push_back(m_nodes[ear].source);
          m_out.push_back(m_nodes[next].source);
          Remove(ear);
          // Skipping the next node leaves fewer slivers.
          ear = stop = m_nodes[next].next;
          continue;
        }
        ear = next;
        if (ear == stop) break;
      }
      if (m_nodes[ear].prev == m_nodes[ear].next) return true;
      ear = Filter(ear, true);
      if (ear < 0) return true;  // what was left spans no area
    }
    return false;
  }

 private:
  const EarXY& P(int32_t i) const { return m_nodes[i].p; }

  EarBox Point(int32_t node) const { return {P(node).u, P(node).v, P(node).u, P(node).v}; }

  // A node indexed as reflex turned (back) so: the counts above it follow.
  void Count(int32_t node, bool reflex) {
    EarNode& n = m_nodes[node];
    if (n.reflex == reflex) return;
    n.reflex = reflex;
    if (reflex)
      ++m_reflexCount;
    else
      --m_reflexCount;
    if (n.slot < 0) {
      if (reflex) m_late.push_back(node);  // turned reflex only after the index was built
      return;
    }
    for (size_t level = 0, k = static_cast<size_t>(n.slot) / c_fan; level < m_counts.size(); ++level, k /= c_fan)
      m_counts[level][k] += reflex ? 1 : -1;
  }

  void Remove(int32_t i) {
    EarNode& n = m_nodes[i];
    m_nodes[n.next].prev = n.prev;
    m_nodes[n.prev].next = n.next;
    if (!m_hashed) return;
    // Only the two neighbours turn: the counts stay exact, and an ear test of a ring left convex
    // looks at nothing.
    Count(i, false);
    Count(n.prev, Reflex(n.prev));
    Count(n.next, Reflex(n.next));
  }

  // A repeated point, a point where the ring runs back over itself, or with inLine any point in
  // line with its neighbours.
  bool Degenerate(int32_t i, bool inLine) const {
    const EarXY &p = P(m_nodes[i].prev), &q = P(i), &r = P(m_nodes[i].next);
    if (SameEarXY(q, r) || EarOrient(p, q, r) != 0) return SameEarXY(q, r);
    return inLine || (EarSign(p.u - q.u) == EarSign(r.u - q.u) && EarSign(p.v - q.v) == EarSign(r.v - q.v));
  }

  // Inside or on triangle abc (counter-clockwise), p not at a.
  static bool InEar(const EarXY& a, const EarXY& b, const EarXY& c, const EarXY& p) {
    return !SameEarXY(a, p) && EarOrient(c, a, p) >= 0 && EarOrient(a, b, p) >= 0 && EarOrient(b, c, p) >= 0;
  }

  bool Reflex(int32_t i) const { return EarOrient(P(m_nodes[i].prev), P(i), P(m_nodes[i].next)) <= 0; }

  bool IsEar(int32_t ear) const {
    const int32_t a = m_nodes[ear].prev, c = m_nodes[ear].next;
    const EarXY &pa = P(a), &pb = P(ear), &pc = P(c);
    if (EarOrient(pa, pb, pc) <= 0) return false;
    const double u0 = std::min({pa.u, pb.u, pc.u}), u1 = std::max({pa.u, pb.u, pc.u});
    const double v0 = std::min({pa.v, pb.v, pc.v}), v1 = std::max({pa.v, pb.v, pc.v});
    for (int32_t p = m_nodes[c].next; p != a; p = m_nodes[p].next) {
      const EarXY& q = P(p);
      if (q.u >= u0 && q.u <= u1 && q.v >= v0 && q.v <= v1 && InEar(pa, pb, pc, q) && Reflex(p)) return false;
    }
    return true;
  }

  bool IsEarHashed(int32_t ear) {
    const int32_t a = m_nodes[ear].prev, c = m_nodes[ear].next;
    const EarXY &pa = P(a), &pb = P(ear), &pc = P(c);
    if (EarOrient(pa, pb, pc) <= 0) return false;
    if (m_reflexCount == 0) return true;
    const EarBox box{std::min({pa.u, pb.u, pc.u}), std::min({pa.v, pb.v, pc.v}), std::max({pa.u, pb.u, pc.u}),
                     std::max({pa.v, pb.v, pc.v})};
    auto blocks = [&](int32_t p) {
      const EarNode& n = m_nodes[p];
      return n.reflex && p != a && p != c && box.Meets(Point(p)) && InEar(pa, pb, pc, n.p);
    };
    for (const int32_t p : m_late)
      if (blocks(p)) return false;
    if (m_levels.empty()) return !(m_reflex.size() == 1 && blocks(m_reflex[0]));
    m_stack.clear();
    const size_t top = m_levels.size() - 1;
    for (size_t k = 0; k < m_levels[top].size(); ++k) m_stack.push_back({top, k});
    while (!m_stack.empty()) {
      const auto [level, k] = m_stack.back();
      m_stack.pop_back();
      if (m_counts[level][k] == 0 || !m_levels[level][k].Meets(box)) continue;
      const size_t from = k * c_fan;
      if (level == 0) {
        for (size_t i = from, to = std::min(from + c_fan, m_reflex.size()); i < to; ++i)
          if (blocks(m_reflex[i])) return false;
      } else {
        for (size_t i = from, to = std::min(from + c_fan, m_levels[level - 1].size()); i < to; ++i)
          m_stack.push_back({level - 1, i});
      }
    }
    return true;
  }

  // Whether the diagonal from a to b starts inside the ring at a.
  bool LocallyInside(int32_t a, int32_t b) const {
    const EarXY &pp = P(m_nodes[a].prev), &pa = P(a), &pn = P(m_nodes[a].next), &pb = P(b);
    return EarOrient(pp, pa, pn) > 0 ? EarOrient(pa, pb, pn) <= 0 && EarOrient(pa, pp, pb) <= 0
                                     : EarOrient(pa, pb, pp) > 0 || EarOrient(pa, pn, pb) > 0;
  }

  // The outer node the hole's leftmost node sees along a ray to the left, or -1.
  int32_t Bridge(int32_t hole, int32_t outer) const {
    const double hu = P(hole).u, hv = P(hole).v;
    double qu = -HUGE_VAL;
    int32_t m = -1, p = outer;
    do {
      const int32_t n = m_nodes[p].next;
      const EarXY &a = P(p), &b = P(n);
      // Edges running down on the left cross the ray from inside.
      if (hv <= a.v && hv >= b.v && b.v != a.v) {
        const double u = a.u + (hv - a.v) * (b.u - a.u) / (b.v - a.v);
        if (u <= hu && u > qu) {
          qu = u;
          m = a.u < b.u ? p : n;
          if (u == hu) return m;
        }
      }
      p = n;
    } while (p != outer);
    if (m < 0) return -1;
    // Points inside the triangle of the hole's point, the crossing and m block it: the one
    // seen at the least angle from the ray is taken instead.
    const int32_t stop = m;
    const double mu = P(m).u, mv = P(m).v;
    double tanMin = HUGE_VAL;
    p = m;
    const EarXY h{hu, hv}, cross{qu, hv}, mp{mu, mv};
    do {
      const EarXY& q = P(p);
      if (hu >= q.u && q.u >= mu && hu != q.u &&
          (hv < mv ? InEar(h, mp, cross, q) || SameEarXY(h, q) : InEar(cross, mp, h, q) || SameEarXY(cross, q))) {
        const double tan = std::fabs(hv - q.v) / (hu - q.u);
        if (LocallyInside(p, hole) && (tan < tanMin || (tan == tanMin && q.u > P(m).u))) {
          m = p;
          tanMin = tan;
        }
      }
      p = m_nodes[p].next;
    } while (p != stop);
    return m;
  }

  // Links a to b by two new nodes so that a..b and b..a are one ring; the copy of b.
  int32_t Split(int32_t a, int32_t b) {
    const int32_t a2 = static_cast<int32_t>(m_nodes.size());
    m_nodes.push_back(EarNode{m_nodes[a].p, m_nodes[a].source, -1, -1});
    const int32_t b2 = a2 + 1;
    m_nodes.push_back(EarNode{m_nodes[b].p, m_nodes[b].source, -1, -1});
    const int32_t an = m_nodes[a].next, bp = m_nodes[b].prev;
    m_nodes[a].next = b;
    m_nodes[b].prev = a;
    m_nodes[a2].next = an;
    m_nodes[an].prev = a2;
    m_nodes[b2].next = a2;
    m_nodes[a2].prev = b2;
    m_nodes[bp].next = b2;
    m_nodes[b2].prev = bp;
    return b2;
  }

  std::vector<EarNode>& m_nodes;
  std::vector<int32_t>& m_out;
  static constexpr size_t c_fan = 8;
  bool m_hashed = false;
  size_t m_reflexCount = 0;
  std::vector<int32_t> m_reflex, m_late;
  std::vector<std::vector<EarBox>> m_levels;   // [0]: one box per run of reflex nodes
  std::vector<std::vector<int32_t>> m_counts;  // reflex nodes still under each box
  std::vector<std::pair<size_t, size_t>> m_stack;
};

// Below this many points an ear test walks the ring; above, the tree of reflex nodes.
constexpr size_t c_earHashFrom = 80;
// Limits of the holes the clipping takes (see where they are used).
constexpr int32_t c_earFewHoles = 4;
constexpr double c_earBridgeWork = 16e6;

EarResult ClipRingEarsUnguarded(const TessPoint* points, const int32_t* ringEnds, int32_t ringCount,
                                const TessPoint& normal, std::vector<TessPoint>& triangles) {
  if (ringCount < 1) return EarResult::Declined;
  // The tessellator's plane: the normal's largest component dropped (the first of equal ones),
  // the other two in the order that turns counter-clockwise about it.
  const double n[3] = {normal.x, normal.y, normal.z};
  int axis = std::fabs(n[1]) > std::fabs(n[0]) ? 1 : 0;
  if (std::fabs(n[2]) > std::fabs(n[axis])) axis = 2;
  if (!(n[axis] != 0)) return EarResult::Declined;
  int iu = (axis + 1) % 3, iv = (axis + 2) % 3;
  if (n[axis] < 0) std::swap(iu, iv);

  EarRings rings;
  int32_t from = 0;
  for (int32_t r = 0; r < ringCount; ++r) {
    const int32_t to = ringEnds[r];
    const size_t first = rings.xy.size();
    rings.start.push_back(static_cast<int32_t>(first));
    for (int32_t i = from; i < to; ++i) {
      const double c[3] = {points[i].x, points[i].y, points[i].z};
      const EarXY p{c[iu], c[iv]};
      if ((p.u != 0 && std::fabs(p.u) < c_earSmallest) || (p.v != 0 && std::fabs(p.v) < c_earSmallest))
        return EarResult::Declined;
      if (rings.xy.size() > first && SameEarXY(rings.xy.back(), p)) continue;
      rings.xy.push_back(p);
      rings.source.push_back(i);
    }
    while (rings.xy.size() > first + 1 && SameEarXY(rings.xy.back(), rings.xy[first])) {
      rings.xy.pop_back();
      rings.source.pop_back();
    }
    if (rings.xy.size() - first < 3) return EarResult::Declined;
    from = to;
  }
  rings.start.push_back(static_cast<int32_t>(rings.xy.size()));
  // Each hole's bridge walks the ring joined so far, and every bridge adds a corridor to clip
  // along: beyond a few holes, holes with more points than half the outer ring's, or too many
  // hole-times-point steps in all, the tessellator is the faster road.
  const size_t outerPoints = static_cast<size_t>(rings.start[1]), holePoints = rings.xy.size() - outerPoints;
  if (ringCount - 1 > c_earFewHoles && 2 * holePoints > outerPoints) return EarResult::Declined;
  if (static_cast<double>(ringCount - 1) * static_cast<double>(rings.xy.size()) > c_earBridgeWork)
    return EarResult::Declined;
  if (!EarSweep(rings).Apart()) return EarResult::Declined;

  // Each ring's turn, exact at its least point (a corner of its hull, so never in line).
  auto turn = [&](int32_t r) {
    const int32_t a = rings.start[static_cast<size_t>(r)], b = rings.start[static_cast<size_t>(r) + 1];
    int32_t least = a;
    for (int32_t i = a + 1; i < b; ++i)
      if (EarXYBefore(rings.xy[i], rings.xy[least])) least = i;
    const int32_t prev = least == a ? b - 1 : least - 1, next = least + 1 == b ? a : least + 1;
    return EarOrient(rings.xy[prev], rings.xy[least], rings.xy[next]);
  };
  // A later ring turned as the first is turned back: the odd rule does not see a ring's
  // direction, and should it be no hole after all (outside the first ring, or inside another
  // hole) the rings' winding goes negative somewhere and the clipping finds no ear.
  const int outerTurn = turn(0);
  for (int32_t r = 1; r < ringCount; ++r)
    if (turn(r) == outerTurn) {
      const size_t a = static_cast<size_t>(rings.start[static_cast<size_t>(r)]);
      const size_t b = static_cast<size_t>(rings.start[static_cast<size_t>(r) + 1]);
      std::reverse(rings.xy.begin() + static_cast<std::ptrdiff_t>(a), rings.xy.begin() + static_cast<std::ptrdiff_t>(b));
      std::reverse(rings.source.begin() + static_cast<std::ptrdiff_t>(a),
                   rings.source.begin() + static_cast<std::ptrdiff_t>(b));
    }
  // A ring outside the first is a second outer ring: the clipping would only find that out late.
  for (int32_t r = 1; r < ringCount; ++r)
    if (!EarInside(rings.xy.data(), static_cast<size_t>(rings.start[1]), rings.xy[static_cast<size_t>(rings.start[r])]))
      return EarResult::Declined;
  // A clockwise outer ring is clipped mirrored; its triangles are turned back at the end.
  const bool mirrored = outerTurn < 0;
  if (mirrored)
    for (EarXY& p : rings.xy) std::swap(p.u, p.v);

  // Nodes in the rings' order as turned above.
  std::vector<EarNode> nodes;
  nodes.reserve(rings.xy.size() + 2 * static_cast<size_t>(ringCount));
  for (size_t i = 0; i < rings.xy.size(); ++i) nodes.push_back(EarNode{rings.xy[i], rings.source[i], -1, -1});
  std::vector<int32_t> out;
  out.reserve(3 * (rings.xy.size() + 2 * static_cast<size_t>(ringCount)));
  EarClipper clipper(nodes, out);
  int32_t outer = clipper.Filter(clipper.Link(rings.start[0], rings.start[1]), false);
  if (outer < 0) return EarResult::Declined;
  std::vector<int32_t> holes;
  for (int32_t r = 1; r < ringCount; ++r) {
    int32_t h = clipper.Filter(
        clipper.Link(rings.start[static_cast<size_t>(r)], rings.start[static_cast<size_t>(r) + 1]), false);
    if (h < 0) return EarResult::Declined;
    int32_t leftmost = h, p = h;
    do {
      if (EarXYBefore(nodes[p].p, nodes[leftmost].p)) leftmost = p;
      p = nodes[p].next;
    } while (p != h);
    holes.push_back(leftmost);
  }
  std::sort(holes.begin(), holes.end(), [&](int32_t a, int32_t b) { return EarXYBefore(nodes[a].p, nodes[b].p); });
  for (int32_t h : holes)
    if (!clipper.JoinHole(h, outer)) return EarResult::Declined;
  if (rings.xy.size() > c_earHashFrom) clipper.Index(outer);
  if (!clipper.Clip(outer)) return EarResult::Declined;

  // The triangles' area against the rings': a cheap guard behind the reasoning in the header. Both from
  // one origin, which keeps far-off coordinates from swamping small areas.
  const EarXY origin = rings.xy[0];
  double ringSum = 0, ringScale = 0, triangleSum = 0;
  for (int32_t r = 0; r < ringCount; ++r) {
    double a = 0;
    const int32_t s = rings.start[static_cast<size_t>(r)], e = rings.start[static_cast<size_t>(r) + 1];
    for (int32_t i = s, j = e - 1; i < e; j = i++)
      a += (rings.xy[j].u - rings.xy[i].u) * ((rings.xy[j].v - origin.v) + (rings.xy[i].v - origin.v));
    ringSum += r == 0 ? std::fabs(a) : -std::fabs(a);
    ringScale += std::fabs(a);
  }
  for (size_t k = 0; k < out.size(); k += 3) {
    const EarXY& a = origin;
    auto at = [&](size_t i) {
      const double c[3] = {points[out[i]].x, points[out[i]].y, points[out[i]].z};
      EarXY p{c[iu], c[iv]};
      if (mirrored) std::swap(p.u, p.v);
      return EarXY{p.u - a.u, p.v - a.v};
    };
    const EarXY p = at(k), q = at(k + 1), s = at(k + 2);
    triangleSum += (q.u - p.u) * (s.v - p.v) - (q.v - p.v) * (s.u - p.u);
  }
  if (!(std::fabs(triangleSum - ringSum) <= 1e-9 * ringScale)) return EarResult::Declined;

  triangles.reserve(out.size());
  for (size_t k = 0; k < out.size(); k += 3) {
    triangles.push_back(points[out[k]]);
    triangles.push_back(points[out[mirrored ? k + 2 : k + 1]]);
    triangles.push_back(points[out[mirrored ? k + 1 : k + 2]]);
  }
  return EarResult::Ok;
}

}  // namespace

EarResult ClipRingEars(const TessPoint* points, int32_t, const int32_t* ringEnds, int32_t ringCount,
                       const TessPoint& normal, std::vector<TessPoint>& triangles) {
  triangles.clear();
  try {
    return ClipRingEarsUnguarded(points, ringEnds, ringCount, normal, triangles);
  } catch (const std::bad_alloc&) {
    triangles.clear();
    return EarResult::OutOfMemory;
  }
}

}  // namespace Ladex

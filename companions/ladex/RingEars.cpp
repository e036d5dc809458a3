#include "ladex/RingEars.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <set>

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

void EarTwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double bv = sum - a;
  error = (a - (sum - bv)) + (b - bv);
}

// Adds b to the expansion e (components of increasing magnitude, none zero).
void EarGrow(double* e, int& n, double b) {
  double q = b;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    double sum, error;
    EarTwoSum(q, e[i], sum, error);
    q = sum;
    if (error != 0) e[kept++] = error;
  }
  if (q != 0) e[kept++] = q;
  n = kept;
}

// The sign of (b - a) x (c - a): 1 counter-clockwise, -1 clockwise, 0 collinear, exactly.
int EarOrient(const EarXY& a, const EarXY& b, const EarXY& c) {
  const double left = (a.u - c.u) * (b.v - c.v), right = (a.v - c.v) * (b.u - c.u);
  const double det = left - right;
  constexpr double c_bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53;
  const double sum = std::fabs(left) + std::fabs(right);
  if (std::fabs(det) > c_bound * sum) return det > 0 ? 1 : -1;
  if (sum == 0) return 0;
  // a.u b.v - a.u c.v - c.u b.v - a.v b.u + a.v c.u + c.v b.u, each product as two doubles.
  const double terms[6][2] = {{a.u, b.v}, {-a.u, c.v}, {-c.u, b.v}, {-a.v, b.u}, {a.v, c.u}, {c.v, b.u}};
  double e[16];
  int n = 0;
  for (const auto& t : terms) {
    const double p = t[0] * t[1];
    EarGrow(e, n, std::fma(t[0], t[1], -p));
    EarGrow(e, n, p);
  }
  return n == 0 ? 0 : (e[n - 1] > 0 ? 1 : -1);
}

int EarSign(double d) { return (d > 0) - (d < 0); }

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
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return EarXYBefore(xy[a], xy[b]); });
    for (size_t k = 1; k < order.size(); ++k)
      if (SameEarXY(xy[order[k - 1]], xy[order[k]])) return false;
    m_left.resize(static_cast<size_t>(n));
    m_right.resize(static_cast<size_t>(n));
    m_next.resize(static_cast<size_t>(n));
    // Edge e runs from point e to the ring's next point.
    for (int32_t e = 0; e < n; ++e) {
      const int32_t to = m_rings.Next(e);
      m_next[static_cast<size_t>(e)] = to;
      const bool forward = EarXYBefore(xy[e], xy[to]);
      m_left[static_cast<size_t>(e)] = forward ? e : to;
      m_right[static_cast<size_t>(e)] = forward ? to : e;
    }
    // Events in point order, each point's ends before its starts.
    struct Event {
      int32_t point, edge;
      bool start;
    };
    std::vector<Event> events;
    events.reserve(2 * static_cast<size_t>(n));
    for (int32_t e = 0; e < n; ++e) {
      events.push_back({m_left[static_cast<size_t>(e)], e, true});
      events.push_back({m_right[static_cast<size_t>(e)], e, false});
    }
    std::sort(events.begin(), events.end(), [&](const Event& a, const Event& b) {
      if (a.point != b.point) return EarXYBefore(xy[a.point], xy[b.point]);
      return a.start < b.start;
    });
    auto below = [this](int32_t a, int32_t b) { return Below(a, b); };
    std::set<int32_t, decltype(below)> status(below);
    std::vector<std::set<int32_t, decltype(below)>::iterator> at(static_cast<size_t>(n), status.end());
    for (const Event& ev : events) {
      if (ev.start) {
        auto [it, inserted] = status.insert(ev.edge);
        if (!inserted) return false;  // collinear with an active edge
        at[static_cast<size_t>(ev.edge)] = it;
        if (it != status.begin() && Meet(*std::prev(it), ev.edge)) return false;
        if (std::next(it) != status.end() && Meet(*std::next(it), ev.edge)) return false;
      } else {
        auto it = at[static_cast<size_t>(ev.edge)];
        if (it == status.end()) return false;
        auto after = std::next(it);
        if (it != status.begin() && after != status.end() && Meet(*std::prev(it), *after)) return false;
        status.erase(it);
        at[static_cast<size_t>(ev.edge)] = status.end();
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

// ---- ear clipping over a linked ring with a grid of reflex nodes -----------------------------

struct EarNode {
  EarXY p;
  int32_t source;
  int32_t prev, next;
  bool removed = false;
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

  // Drops repeated points and points whose neighbours are in line with them; -1 when the ring
  // shrank below a triangle.
  int32_t Filter(int32_t start, int32_t end = -1) {
    if (end < 0) end = start;
    int32_t p = start;
    bool again;
    do {
      again = false;
      EarNode& n = m_nodes[p];
      if (SameEarXY(n.p, m_nodes[n.next].p) || EarOrient(m_nodes[n.prev].p, n.p, m_nodes[n.next].p) == 0) {
        Remove(p);
        p = end = n.prev;
        if (p == m_nodes[p].next || m_nodes[p].prev == m_nodes[p].next) return -1;
        again = true;
      } else {
        p = n.next;
      }
    } while (again || p != end);
    return end;
  }

  // Joins a hole (its leftmost node) to the outer ring through a bridge; false if none found.
  bool JoinHole(int32_t hole, int32_t& outer) {
    const int32_t bridge = Bridge(hole, outer);
    if (bridge < 0) return false;
    const int32_t back = Split(bridge, hole);
    Filter(back, m_nodes[back].next);
    const int32_t kept = Filter(bridge, m_nodes[bridge].next);
    if (kept < 0) return false;
    outer = kept;
    return true;
  }

  // A grid of the ring's reflex nodes: an ear test looks only at the cells its triangle
  // crosses, so a long thin ear does not walk the whole ring.
  void Index(int32_t start) {
    double u0 = HUGE_VAL, v0 = HUGE_VAL, u1 = -HUGE_VAL, v1 = -HUGE_VAL;
    std::vector<int32_t> reflex;
    int32_t p = start;
    do {
      const EarXY& q = P(p);
      u0 = std::min(u0, q.u), v0 = std::min(v0, q.v), u1 = std::max(u1, q.u), v1 = std::max(v1, q.v);
      if (Reflex(p)) reflex.push_back(p);
      p = m_nodes[p].next;
    } while (p != start);
    const double span = std::max(u1 - u0, v1 - v0);
    if (!(span > 0) || !std::isfinite(span)) return;
    m_side = static_cast<int32_t>(std::clamp(std::sqrt(static_cast<double>(reflex.size())), 1.0, 1024.0));
    m_minU = u0, m_minV = v0;
    m_cell = span / m_side;
    m_cells.assign(static_cast<size_t>(m_side) * static_cast<size_t>(m_side), {});
    for (int32_t r : reflex) m_cells[CellOf(Column(P(r).u), Row(P(r).v))].push_back(r);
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
      ear = Filter(ear);
      if (ear < 0) return true;  // what was left spans no area
    }
    return false;
  }

 private:
  const EarXY& P(int32_t i) const { return m_nodes[i].p; }

  int32_t Column(double u) const {
    return static_cast<int32_t>(std::clamp((u - m_minU) / m_cell, 0.0, static_cast<double>(m_side - 1)));
  }
  int32_t Row(double v) const {
    return static_cast<int32_t>(std::clamp((v - m_minV) / m_cell, 0.0, static_cast<double>(m_side - 1)));
  }
  size_t CellOf(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(m_side) + static_cast<size_t>(column);
  }

  void Remove(int32_t i) {
    EarNode& n = m_nodes[i];
    m_nodes[n.next].prev = n.prev;
    m_nodes[n.prev].next = n.next;
    n.removed = true;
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
    const EarXY* corner[3] = {&pa, &pb, &pc};
    const double v0 = std::min({pa.v, pb.v, pc.v}), v1 = std::max({pa.v, pb.v, pc.v});
    const int32_t rowFrom = Row(v0), rowTo = Row(v1);
    for (int32_t row = rowFrom; row <= rowTo; ++row) {
      // The triangle's reach in u within the row's band, one cell wider each way for rounding.
      const double lo = std::max(v0, m_minV + row * m_cell), hi = std::min(v1, m_minV + (row + 1) * m_cell);
      double uLo = HUGE_VAL, uHi = -HUGE_VAL;
      for (int k = 0; k < 3; ++k) {
        const EarXY &p = *corner[k], &q = *corner[(k + 1) % 3];
        const double pl = std::min(p.v, q.v), ph = std::max(p.v, q.v);
        if (ph < lo || pl > hi) continue;
        if (p.v == q.v) {
          uLo = std::min({uLo, p.u, q.u}), uHi = std::max({uHi, p.u, q.u});
          continue;
        }
        for (double v : {std::max(pl, lo), std::min(ph, hi)}) {
          const double u = p.u + (v - p.v) * (q.u - p.u) / (q.v - p.v);
          uLo = std::min(uLo, u), uHi = std::max(uHi, u);
        }
      }
      if (!(uLo <= uHi)) continue;
      const int32_t colFrom = std::max(Column(uLo) - 1, 0), colTo = std::min(Column(uHi) + 1, m_side - 1);
      for (int32_t column = colFrom; column <= colTo; ++column) {
        std::vector<int32_t>& cell = m_cells[CellOf(column, row)];
        size_t kept = 0;
        bool blocked = false;
        for (size_t k = 0; k < cell.size(); ++k) {
          const int32_t p = cell[k];
          // A node clipped away or turned convex stays so: it leaves the cell.
          if (m_nodes[p].removed || !Reflex(p)) continue;
          cell[kept++] = p;
          if (blocked || p == a || p == c) continue;
          if (InEar(pa, pb, pc, P(p))) blocked = true;
        }
        cell.resize(kept);
        if (blocked) return false;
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
      const bool inside = hv < mv ? InEar(h, mp, cross, q) || SameEarXY(h, q) : InEar(cross, mp, h, q) || SameEarXY(cross, q);
      if (hu >= q.u && q.u >= mu && hu != q.u && inside) {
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
  bool m_hashed = false;
  int32_t m_side = 0;
  double m_minU = 0, m_minV = 0, m_cell = 0;
  std::vector<std::vector<int32_t>> m_cells;
};

// Below this many points an ear test walks the ring; above, the grid of reflex nodes.
constexpr size_t c_earHashFrom = 80;
// Above this many hole-times-point steps of bridge search the tessellator is the faster road.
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
  // Each hole's bridge walks the outer ring: many holes in many points are the tessellator's.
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
  // A clockwise outer ring is clipped mirrored; its triangles are turned back at the end.
  const bool mirrored = outerTurn < 0;
  if (mirrored)
    for (EarXY& p : rings.xy) std::swap(p.u, p.v);

  // Nodes: every ring reversed where needed so that the outer ring turns counter-clockwise.
  std::vector<EarNode> nodes;
  nodes.reserve(rings.xy.size() + 2 * static_cast<size_t>(ringCount));
  for (size_t i = 0; i < rings.xy.size(); ++i) nodes.push_back(EarNode{rings.xy[i], rings.source[i], -1, -1});
  std::vector<int32_t> out;
  out.reserve(3 * (rings.xy.size() + 2 * static_cast<size_t>(ringCount)));
  EarClipper clipper(nodes, out);
  int32_t outer = clipper.Filter(clipper.Link(rings.start[0], rings.start[1]));
  if (outer < 0) return EarResult::Declined;
  std::vector<int32_t> holes;
  for (int32_t r = 1; r < ringCount; ++r) {
    int32_t h = clipper.Filter(clipper.Link(rings.start[static_cast<size_t>(r)], rings.start[static_cast<size_t>(r) + 1]));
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

  // The triangles' area against the rings' (a guard on the clipping itself).
  // Both from one origin, which keeps far-off coordinates from swamping small areas.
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

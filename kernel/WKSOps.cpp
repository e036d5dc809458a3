#include "kernel/WKSOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "kernel/Vector.h"
#include "obcore/oborient.h"

namespace WKS {

namespace {

// Twice the signed area of o, a, b: negative for a clockwise turn.
double Turn(const WKSPoint& o, const WKSPoint& a, const WKSPoint& b) { return Cross(Sub(a, o), Sub(b, o)); }

// o, a, b turn counter-clockwise or lie on one line. Decided exactly for finite points: the
// rounded cross product misjudges nearly collinear ones, which would leave reflex vertices.
bool NotClockwise(const WKSPoint& o, const WKSPoint& a, const WKSPoint& b) {
  if (std::isfinite(o.X) && std::isfinite(o.Y) && std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(b.X) &&
      std::isfinite(b.Y))
    return Orientation(o, a, b) >= 0;
  return Turn(o, a, b) >= 0;
}

// Positions of the hull vertices in ring order (see ConstructHullGraham). Throws only
// std::bad_alloc.
std::vector<LONG> HullOrder(LONG n, const WKSPoint* points) {
  std::vector<LONG> sorted;
  sorted.reserve(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i)
    if (!IsEmpty(points[i])) sorted.push_back(i);
  // A stable sort keeps the first of equal points, which then stands for all of them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [points](LONG a, LONG b) { return LexicographicLess(points[a], points[b]); });
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [points](LONG a, LONG b) { return LexicographicCompare(points[a], points[b]) == 0; }),
               sorted.end());
  if (sorted.size() < 3) return sorted;
  // Monotone chain, the sorted form of Graham's scan: the upper chain left to right, then
  // the lower chain right to left, both keeping clockwise turns only.
  std::vector<LONG> hull;
  hull.reserve(sorted.size() + 1);
  auto add = [&](LONG i, size_t floor) {
    while (hull.size() > floor && NotClockwise(points[hull[hull.size() - 2]], points[hull.back()], points[i]))
      hull.pop_back();
    hull.push_back(i);
  };
  for (LONG i : sorted) add(i, 1);
  size_t upper = hull.size();
  for (size_t k = sorted.size() - 1; k-- > 0;) add(sorted[k], upper);
  hull.pop_back();  // the first vertex again
  if (hull.size() < 3) return {sorted.front(), sorted.back()};  // all on one line
  return hull;
}

}  // namespace

LONG ConstructHullGraham(LONG n, WKSPoint* points, LONG* indices) {
  if (n <= 0 || !points) return 0;
  try {
    std::vector<LONG> hull = HullOrder(n, points);
    std::vector<bool> onHull(static_cast<size_t>(n), false);
    for (LONG i : hull) onHull[static_cast<size_t>(i)] = true;
    std::vector<LONG> order = hull;
    order.reserve(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i)
      if (!onHull[static_cast<size_t>(i)]) order.push_back(i);
    std::vector<WKSPoint> copy(points, points + n);
    for (LONG k = 0; k < n; ++k) {
      points[k] = copy[static_cast<size_t>(order[static_cast<size_t>(k)])];
      if (indices) indices[k] = order[static_cast<size_t>(k)];
    }
    return static_cast<LONG>(hull.size());
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

double HullWidth(LONG n, const WKSPoint* points) {
  if (n < 3 || !points) return 0;
  std::vector<LONG> order;
  try {
    order = HullOrder(n, points);
  } catch (const std::bad_alloc&) {
    return c_WKSNaN;
  }
  const size_t h = order.size();
  if (h < 3) return 0;
  // Rotating calipers: for each edge the farthest vertex moves forward only.
  auto at = [&](size_t k) { return points[order[k % h]]; };
  double best = std::numeric_limits<double>::infinity();
  size_t far = 1;
  for (size_t i = 0; i < h; ++i) {
    const WKSPoint a = at(i), b = at(i + 1), edge = Sub(b, a);
    while (far < i + h && std::fabs(Cross(edge, Sub(at(far + 1), a))) > std::fabs(Cross(edge, Sub(at(far), a))))
      ++far;
    best = std::min(best, std::fabs(Cross(edge, Sub(at(far), a))) / Norm(edge, 2));
  }
  return best;
}

int Orientation(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c) {
  if (!(std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(b.X) && std::isfinite(b.Y) &&
        std::isfinite(c.X) && std::isfinite(c.Y)))
    return 0;
  return obcore::Orientation(a.X, a.Y, b.X, b.Y, c.X, c.Y);
}

bool Intersect(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c, const WKSPoint& d) {
  for (const WKSPoint* p : {&a, &b, &c, &d})
    if (!std::isfinite(p->X) || !std::isfinite(p->Y)) return false;
  const int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
  const int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  // A point on the other's line meets it when it lies in that segment's box.
  auto inBox = [](const WKSPoint& p, const WKSPoint& q, const WKSPoint& r) {
    return std::fmin(p.X, q.X) <= r.X && r.X <= std::fmax(p.X, q.X) && std::fmin(p.Y, q.Y) <= r.Y &&
           r.Y <= std::fmax(p.Y, q.Y);
  };
  return (o1 == 0 && inBox(a, b, c)) || (o2 == 0 && inBox(a, b, d)) || (o3 == 0 && inBox(c, d, a)) ||
         (o4 == 0 && inBox(c, d, b));
}

// The kernel keeps the one implementation of these.
bool Disjoint(const WKSEnvelope& e, const WKSPoint& a, const WKSPoint& b) {
  return KOVA::Envelope2D::SegmentDisjoint(e, a, b);
}
double BoundaryDistance(const WKSEnvelope& e, const WKSPoint& p) { return KOVA::Envelope2D::BoundaryDistance(e, p); }
void ProjectToBoundary(const WKSEnvelope& e, WKSPoint& p) { KOVA::Envelope2D::ProjectToBoundary(e, p); }
ULONG FindRelation(const WKSEnvelope& self, const WKSEnvelope& other, LONG* relation) {
  return KOVA::Envelope2D::FindRelation(self, other, relation);
}

}  // namespace WKS

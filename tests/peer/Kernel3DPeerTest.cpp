// The 3D kernel beside an exact-predicates kernel of a geometry library of its own: the same
// random and near-degenerate point, segment, triangle and box pairs, distances to 1e-12 of
// the inputs' size, and the same meeting verdicts wherever the pair lies outside the band the
// tolerance in force (the kernel's own, or the thread's) leaves open.
#include <CGAL/Cartesian_converter.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "../unit/kernel/KernelFixture.h"
#include "kernel/Vector3D.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
// Exact constructions for the near-degenerate pairs, whose distances the inexact kernel's own
// constructions round away.
using KE = CGAL::Exact_predicates_exact_constructions_kernel;

template <class A, class B>
double Sq(const A& a, const B& b, bool exact) {
  if (!exact) return CGAL::squared_distance(a, b);
  const CGAL::Cartesian_converter<K, KE> to;
  return CGAL::to_double(CGAL::exact(CGAL::squared_distance(to(a), to(b))));
}
using V = KOVA::Vector3DKernel;
using KOVA::WKSTriangleZ;

K::Point_3 P(const WKSPointZ& p) { return {p.X, p.Y, p.Z}; }
K::Triangle_3 T(const WKSTriangleZ& t) { return {P(t[0]), P(t[1]), P(t[2])}; }
K::Iso_cuboid_3 B(const WKSEnvelopeZ& b) { return {b.XMin, b.YMin, b.ZMin, b.XMax, b.YMax, b.ZMax}; }

WKSTriangleZ Tri(const WKSPointZ& a, const WKSPointZ& b, const WKSPointZ& c) {
  WKSTriangleZ t;
  t.Set(a, b, c);
  return t;
}

// Inputs come from two generators: spread points in the cube [-1, 1]^3, and near-degenerate
// configurations (a point or an end a hair off a segment, an edge or a plane; slivers; nearly
// parallel segments) whose distances lie at or below the rounding of the coordinates.
class Source {
 public:
  explicit Source(unsigned seed) : m_random(seed) {}
  WKSPointZ Point() { return {m_u(m_random), m_u(m_random), m_u(m_random)}; }
  double Hair() { return std::ldexp(m_u(m_random), -static_cast<int>(20 + 30 * m_unit(m_random))); }
  WKSPointZ Near(const WKSPointZ& p) { return {p.X + Hair(), p.Y + Hair(), p.Z + Hair()}; }
  WKSPointZ Along(const WKSPointZ& a, const WKSPointZ& b) {
    const double t = m_unit(m_random);
    return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), a.Z + t * (b.Z - a.Z)};
  }
  WKSPointZ In(const WKSTriangleZ& tri) {
    double s = m_unit(m_random), u = m_unit(m_random);
    if (s + u > 1) s = 1 - s, u = 1 - u;
    return {tri[0].X + s * (tri[1].X - tri[0].X) + u * (tri[2].X - tri[0].X),
            tri[0].Y + s * (tri[1].Y - tri[0].Y) + u * (tri[2].Y - tri[0].Y),
            tri[0].Z + s * (tri[1].Z - tri[0].Z) + u * (tri[2].Z - tri[0].Z)};
  }
  WKSTriangleZ Triangle() { return Tri(Point(), Point(), Point()); }
  // A sliver: the third corner a hair off the line of the first two.
  WKSTriangleZ Sliver() {
    const WKSPointZ a = Point(), b = Point();
    return Tri(a, b, Near(Along(a, b)));
  }
  WKSEnvelopeZ Box() {
    const WKSPointZ a = Point(), b = Point();
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z),
            std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)};
  }
  bool Coin() { return m_unit(m_random) < 0.5; }

 private:
  std::mt19937_64 m_random;
  std::uniform_real_distribution<double> m_u{-1, 1}, m_unit{0, 1};
};

// The squared distance from a point to the solid box, by clamping: the peer has no such measure.
double PointBox(const WKSPointZ& p, const WKSEnvelopeZ& b) {
  const double dx = std::max({b.XMin - p.X, 0.0, p.X - b.XMax}), dy = std::max({b.YMin - p.Y, 0.0, p.Y - b.YMax}),
               dz = std::max({b.ZMin - p.Z, 0.0, p.Z - b.ZMax});
  return dx * dx + dy * dy + dz * dz;
}

// The smallest squared distance between the segment and the twelve edges of the box.
double ToEdges(const K::Segment_3& seg, const WKSEnvelopeZ& box, bool exact) {
  const K::Iso_cuboid_3 b = B(box);
  // The vertices 0-3 go round the bottom face, 4-7 round the top one.
  const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 5}, {1, 6}, {2, 7}, {3, 4}};
  double best = std::numeric_limits<double>::infinity();
  for (const auto& e : edges)
    best = std::min(best, Sq(seg, K::Segment_3(b.vertex(e[0]), b.vertex(e[1])), exact));
  return best;
}

constexpr int c_random = 100000;
constexpr int c_degenerate = 10000;

class Kernel3DPeer : public vxtest::kernel::KernelTest {
 protected:
  // Distance agreement: 1e-12 of the inputs' size (the unit cube's, 2) for pairs apart by more
  // than twice the band; nearer pairs may also read 0, as meetings within the tolerance do. Just
  // past the band, a sliver's plane through corners a hair off one line keeps 1e-9.
  static void ExpectDistance(double ours, double peerSquared, double band, const std::string& what, int i) {
    const double peer = std::sqrt(peerSquared);
    const double agreement = peer > 2 * band ? 2e-12 : 1e-9;
    const bool agrees = peer > band ? std::fabs(ours - peer) <= agreement : ours <= band;
    if (!agrees) ADD_FAILURE() << what << " case " << i << ": " << ours << " against " << peer;
  }
  // Verdict agreement outside the band: a meeting the peer sees must be ours, and a pair the
  // peer finds farther apart than band must not meet.
  static void ExpectVerdict(bool ours, bool peer, double peerDistance, double band, const std::string& what, int i) {
    if (peer && !ours) ADD_FAILURE() << what << " case " << i << ": the peer meets, we do not";
    if (!peer && ours && peerDistance > band)
      ADD_FAILURE() << what << " case " << i << ": we meet at a distance of " << peerDistance;
  }
  // Runs each pair kind under no tolerance and under a thread tolerance of 1e-6.
  void Run(const std::function<void(Source&, int, double)>& body) {
    for (double tolerance : {vxtest::kernel::kNone, 1e-6}) {
      SetTolerance(tolerance);
      SetZTolerance(tolerance);
      // The kernel's own tolerance takes a squared distance within 1e-14 of 1 plus its terms for
      // 0, below 6e-7 for inputs of unit size; a thread's tolerance reaches its value in X, Y and
      // Z at once.
      const double band = std::isnan(tolerance) ? 6e-7 : 2 * tolerance;
      Source source(std::isnan(tolerance) ? 11 : 12);
      for (int i = 0; i < c_random + c_degenerate; ++i) body(source, i, band);
    }
  }
};

TEST_F(Kernel3DPeer, PointsAgainstSegments) {
  Run([](Source& s, int i, double band) {
    const WKSPointZ a = s.Point(), b = s.Point();
    const WKSPointZ p = i < c_random ? s.Point() : s.Near(s.Along(a, b));
    const double peer = Sq(P(p), K::Segment_3(P(a), P(b)), i >= c_random);
    const double ours = V::Distance(p, a, b, 0, 2, nullptr);
    ExpectDistance(ours, peer, band, "point-segment", i);
    ExpectVerdict(V::Intersects(p, a, b, false), peer == 0, std::sqrt(peer), band, "point on segment", i);
  });
}

TEST_F(Kernel3DPeer, SegmentPairs) {
  Run([](Source& s, int i, double band) {
    const WKSPointZ a = s.Point(), b = s.Point();
    WKSPointZ c = s.Point(), d = s.Point();
    if (i >= c_random) {
      // Nearly parallel, or ending a hair from the other.
      if (s.Coin()) {
        c = s.Near(a), d = s.Near(b);
        c = s.Along(c, s.Point());
      } else {
        c = s.Near(s.Along(a, b));
      }
    }
    const K::Segment_3 sa(P(a), P(b)), sb(P(c), P(d));
    const double peer = Sq(sa, sb, i >= c_random);
    const double ours = V::Distance(a, b, c, d, nullptr, nullptr, false, false);
    ExpectDistance(ours, peer, band, "segment-segment", i);
    ExpectVerdict(V::Intersects(a, b, c, d, nullptr, nullptr, false, false), CGAL::do_intersect(sa, sb),
                  std::sqrt(peer), band, "segment pair", i);
  });
}

TEST_F(Kernel3DPeer, PointsAndSegmentsAgainstTriangles) {
  Run([](Source& s, int i, double band) {
    const bool degenerate = i >= c_random;
    const WKSTriangleZ t = degenerate && s.Coin() ? s.Sliver() : s.Triangle();
    const WKSPointZ p = degenerate ? s.Near(s.In(t)) : s.Point();
    const double pointPeer = Sq(P(p), T(t), i >= c_random);
    ExpectDistance(V::Distance(p, t, nullptr), pointPeer, band, "point-triangle", i);
    ExpectVerdict(V::Intersects(p, t), pointPeer == 0, std::sqrt(pointPeer), band, "point in triangle", i);

    // A segment through a point near the triangle, or in its plane.
    const WKSPointZ a = s.Point();
    const WKSPointZ b = degenerate ? s.Near(s.In(t)) : s.Point();
    const K::Segment_3 seg(P(a), P(b));
    const bool meets = CGAL::do_intersect(seg, T(t));
    double peer = 0;
    if (!meets) {
      peer = std::min(Sq(P(a), T(t), i >= c_random), Sq(P(b), T(t), i >= c_random));
      for (int k = 0; k < 3; ++k)
        peer = std::min(peer, Sq(seg, K::Segment_3(P(t[k]), P(t[(k + 1) % 3])), i >= c_random));
    }
    ExpectDistance(V::Distance(a, b, t, true), peer, band, "segment-triangle", i);
    const bool oursMeets = V::Intersects(a, b, t, nullptr, nullptr, false);
    ExpectVerdict(oursMeets, meets, std::sqrt(peer), band, "segment and triangle", i);
  });
}

TEST_F(Kernel3DPeer, TrianglePairs) {
  Run([](Source& s, int i, double band) {
    const WKSTriangleZ t1 = s.Triangle();
    WKSTriangleZ t2 = s.Triangle();
    if (i >= c_random) {
      // A corner a hair from the other triangle, or a sliver through it.
      t2 = s.Coin() ? Tri(s.Near(s.In(t1)), s.Point(), s.Point()) : s.Sliver();
    }
    const bool meets = CGAL::do_intersect(T(t1), T(t2));
    const double peer = meets ? 0 : Sq(T(t1), T(t2), i >= c_random);
    ExpectDistance(V::Distance(t1, t2), peer, band, "triangle-triangle", i);
    ExpectVerdict(V::Intersects(t1, t2), meets, std::sqrt(peer), band, "triangle pair", i);
  });
}

TEST_F(Kernel3DPeer, PointsSegmentsAndTrianglesAgainstBoxes) {
  // The boxes' edges are axis-parallel: the inexact constructions measure them to the last bit.
  Run([](Source& s, int i, double band) {
    const WKSEnvelopeZ box = s.Box();
    const bool degenerate = i >= c_random;
    // Near-degenerate: a point a hair from a corner of the box.
    const WKSPointZ corner{s.Coin() ? box.XMin : box.XMax, s.Coin() ? box.YMin : box.YMax,
                           s.Coin() ? box.ZMin : box.ZMax};
    const WKSPointZ p = degenerate ? s.Near(corner) : s.Point();
    const double pointPeer = PointBox(p, box);
    ExpectDistance(V::Distance(p, box), pointPeer, band, "point-box", i);

    const WKSPointZ a = s.Point();
    const K::Segment_3 seg(P(a), P(p));
    const bool segmentMeets = CGAL::do_intersect(seg, B(box));
    // Apart, the closest pair is an end against the box or the segment against an edge of it.
    const double segmentPeer =
        segmentMeets ? 0 : std::min({PointBox(a, box), pointPeer, ToEdges(seg, box, false)});
    ExpectDistance(V::Distance(a, p, box), segmentPeer, band, "segment-box", i);
    ExpectVerdict(V::Intersects(a, p, box, nullptr, nullptr, false), segmentMeets, std::sqrt(segmentPeer), band,
                  "segment and box", i);

    const WKSTriangleZ t = Tri(a, p, s.Point());
    const bool triangleMeets = CGAL::do_intersect(T(t), B(box));
    // Apart, the closest pair is a corner of one against the other or an edge against an edge.
    double trianglePeer = 0;
    if (!triangleMeets) {
      trianglePeer = std::numeric_limits<double>::infinity();
      for (int k = 0; k < 3; ++k) {
        trianglePeer = std::min(trianglePeer, PointBox(t[k], box));
        trianglePeer = std::min(trianglePeer, ToEdges(K::Segment_3(P(t[k]), P(t[(k + 1) % 3])), box, false));
      }
      for (int k = 0; k < 8; ++k) trianglePeer = std::min(trianglePeer, Sq(B(box).vertex(k), T(t), i >= c_random));
    }
    ExpectDistance(V::Distance(t, box), trianglePeer, band, "triangle-box", i);
    ExpectVerdict(V::Intersects(t, box), triangleMeets, std::sqrt(trianglePeer), band, "triangle and box", i);
  });
}

}  // namespace

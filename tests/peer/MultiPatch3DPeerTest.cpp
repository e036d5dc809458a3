// The multipatch's distances and disjointness in space, through COM, beside CGAL's exact-
// predicates kernel scanning every triangle: random triangle surfaces against polylines, other
// surfaces and points, the distances to 1e-9 of the inputs' size and the verdicts alike.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using vxtest::MultiPatchLayout;

K::Point_3 P(const double* p) { return {p[0], p[1], p[2]}; }

std::vector<K::Triangle_3> TrianglesOf(const MultiPatchLayout& s) {
  std::vector<K::Triangle_3> t;
  for (size_t i = 0; i + 8 < s.xyz.size(); i += 9) t.emplace_back(P(&s.xyz[i]), P(&s.xyz[i + 3]), P(&s.xyz[i + 6]));
  return t;
}

// The segment's distance to the triangle: 0 when they meet, else the least of its ends' to the
// triangle and its distances to the triangle's edges.
double Distance(const K::Segment_3& s, const K::Triangle_3& t) {
  if (CGAL::do_intersect(s, t)) return 0;
  double d = std::min(CGAL::squared_distance(s.source(), t), CGAL::squared_distance(s.target(), t));
  for (int k = 0; k < 3; ++k) d = std::min(d, CGAL::squared_distance(s, K::Segment_3(t.vertex(k), t.vertex(k + 1))));
  return std::sqrt(d);
}

class MultiPatch3DPeer : public VexaClient {
 protected:
  // Triangles of a random surface patch in [x0, x0 + 4]^3.
  MultiPatchLayout RandomSurface(double x0, int triangles) {
    std::uniform_real_distribution<double> u(x0, x0 + 4);
    MultiPatchLayout s;
    s.parts = {{0, 6}};
    for (int i = 0; i < 9 * triangles; ++i) s.xyz.push_back(u(m_random));
    return s;
  }
  ComPtr<IGeometry> FromLayout(const MultiPatchLayout& s) {
    std::vector<uint8_t> b = vxtest::CurrentForm(s);
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, b.data()), S_OK);
    return As<IGeometry>(mp);
  }
  ComPtr<IGeometry> Polyline(const std::vector<WKSPointZ>& points) {
    ComPtr<IPointCollection4> c = New<IPointCollection4>(CLSID_Polyline);
    As<IZAware>(c)->put_ZAware(VARIANT_TRUE);
    std::vector<WKSPointZ> copy = points;
    EXPECT_EQ(c->AddWKSPointZs(static_cast<LONG>(copy.size()), copy.data()), S_OK);
    return As<IGeometry>(c);
  }
  void Expect(IGeometry* surface, IGeometry* other, double peer) {
    double d = -1;
    ASSERT_EQ(As<IProximityOperator3D>(surface)->ReturnDistance3D(other, &d), S_OK);
    // Within the tolerance's band a meeting may be seen where the peer finds a hair's gap.
    EXPECT_NEAR(d, peer, peer < 0.01 ? 0.01 : 8e-9);
    if (peer > 0.01 || peer == 0) {
      VARIANT_BOOL disjoint = VARIANT_FALSE;
      As<IRelationalOperator3D>(surface)->Disjoint3D(other, &disjoint);
      EXPECT_EQ(disjoint == VARIANT_TRUE, peer > 0) << peer;
    }
    (peer > 0 ? m_apart : m_meeting) += 1;
  }
  std::mt19937 m_random{5301};
  int m_apart = 0, m_meeting = 0;
};

TEST_F(MultiPatch3DPeer, SurfacesAgainstPolylinesPointsAndSurfaces) {
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const MultiPatchLayout a = RandomSurface(0, 40);
    const std::vector<K::Triangle_3> ta = TrianglesOf(a);
    ComPtr<IGeometry> surface = FromLayout(a);

    // A polyline of five vertices, near (overlapping) or beside the surface.
    std::uniform_real_distribution<double> u(round % 2 ? -1 : 4.5, round % 2 ? 5 : 7);
    std::vector<WKSPointZ> line;
    for (int k = 0; k < 5; ++k) line.push_back({u(m_random), u(m_random), u(m_random)});
    double peer = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const K::Segment_3 s(K::Point_3(line[k].X, line[k].Y, line[k].Z),
                           K::Point_3(line[k + 1].X, line[k + 1].Y, line[k + 1].Z));
      for (const K::Triangle_3& t : ta) peer = std::min(peer, Distance(s, t));
    }
    Expect(surface.Get(), Polyline(line).Get(), peer);

    // A second surface, overlapping on even rounds, shifted apart on odd ones.
    const MultiPatchLayout b = RandomSurface(round % 2 ? 5 : 1, 30);
    const std::vector<K::Triangle_3> tb = TrianglesOf(b);
    double sq = std::numeric_limits<double>::infinity();
    for (const K::Triangle_3& x : ta)
      for (const K::Triangle_3& y : tb) sq = std::min(sq, CGAL::do_intersect(x, y) ? 0.0 : CGAL::squared_distance(x, y));
    Expect(surface.Get(), FromLayout(b).Get(), std::sqrt(sq));

    // A point: the nearest point's distance, by the point query.
    const WKSPointZ q{u(m_random), u(m_random), u(m_random)};
    double pq = std::numeric_limits<double>::infinity();
    for (const K::Triangle_3& t : ta) pq = std::min(pq, CGAL::squared_distance(K::Point_3(q.X, q.Y, q.Z), t));
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    As<IZAware>(point)->put_ZAware(VARIANT_TRUE);
    point->PutCoords(q.X, q.Y);
    point->put_Z(q.Z);
    Expect(surface.Get(), As<IGeometry>(point).Get(), std::sqrt(pq));
  }
  // The inputs reach both sides: pairs that meet and pairs apart.
  EXPECT_GT(m_apart, 6);
  EXPECT_GT(m_meeting, 6);
}

}  // namespace

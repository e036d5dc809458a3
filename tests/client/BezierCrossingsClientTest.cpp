// The Bezier curve's chord deviation, ray crossings and envelope crossings as a client meets
// them through ISegment: answers against dense sampling of the curve, the codes of missing
// arguments and empty curves.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class BezierCrossingsClient : public VexaClient {
 protected:
  ComPtr<ISegment> CurveOf(std::initializer_list<WKSPoint> points) {
    WKSPoint p[4];
    std::copy(points.begin(), points.end(), p);
    ComPtr<IBezierCurve2> curve = CoNew<IBezierCurve2>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(p), S_OK);
    return As<ISegment>(curve);
  }
};

WKSPoint Bernstein(const WKSPoint* P, double u) {
  const double s = 1 - u;
  const double b[4] = {s * s * s, 3 * u * s * s, 3 * u * u * s, u * u * u};
  WKSPoint r{0, 0};
  for (int i = 0; i < 4; ++i) r = {r.X + b[i] * P[i].X, r.Y + b[i] * P[i].Y};
  return r;
}

}  // namespace

// Generalization asks each piece of a curve for its point farthest from the chord between
// the piece's ends.
TEST_F(BezierCrossingsClient, MaxDistanceFromLineFindsTheFarthestPointFromTheChord) {
  const WKSPoint P[4] = {{0, 0}, {6, 0}, {6, 4}, {1, 3}};
  ComPtr<ISegment> curve = CurveOf({P[0], P[1], P[2], P[3]});
  for (const auto& [u0, u1] : {std::pair{0.0, 1.0}, std::pair{0.25, 0.8}}) {
    WKSPoint a = Bernstein(P, u0), b = Bernstein(P, u1);
    // Distance to the chord's line, sampled; the farthest point of this hook lies between the
    // chord's ends, where that is the distance to the chord.
    const double nx = -(b.Y - a.Y), ny = b.X - a.X, len = std::hypot(nx, ny);
    double expected = 0;
    for (int i = 0; i <= 100000; ++i) {
      const WKSPoint q = Bernstein(P, u0 + (u1 - u0) * i / 100000);
      expected = std::max(expected, std::fabs((q.X - a.X) * nx + (q.Y - a.Y) * ny) / len);
    }
    double d = -1, u = -1;
    WKSPoint far{0, 0};
    ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, 0, u0, u1, &d, &u, &far), S_OK);
    EXPECT_NEAR(d, expected, 1e-8) << u0;
    const WKSPoint at = Bernstein(P, u);
    EXPECT_NEAR(far.X, at.X, 1e-9);
    EXPECT_NEAR(far.Y, at.Y, 1e-9);
    // Below a threshold above the deviation: 0.
    ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, expected + 1e-6, u0, u1, &d, &u, &far), S_OK);
    EXPECT_EQ(d, 0);
  }
  WKSPoint a{0, 0};
  double d = 0;
  EXPECT_EQ(curve->MaxDistanceFromLine(&a, nullptr, 0, 0, 1, &d, nullptr, nullptr), E_POINTER);
  ComPtr<ISegment> empty = CoNew<ISegment>(CLSID_BezierCurve);
  d = -1;
  EXPECT_EQ(empty->MaxDistanceFromLine(&a, &a, 0, 0, 1, &d, nullptr, nullptr), S_OK);
  EXPECT_EQ(d, 0);
}

// Point in a ring of four curves by the parity of the crossings of the ray towards +x; the
// top's apex is a horizontal tangent, which the ray from a point level with it only touches.
TEST_F(BezierCrossingsClient, HorizontalCountsOfARingHaveTheParityOfContainment) {
  ComPtr<ISegment> ring[4] = {CurveOf({{0, 0}, {-1, 1}, {-1, 3}, {0, 4}}), CurveOf({{0, 4}, {1, 5}, {3, 5}, {4, 4}}),
                              CurveOf({{4, 4}, {5, 3}, {5, 1}, {4, 0}}), CurveOf({{4, 0}, {3, -1}, {1, -1}, {0, 0}})};
  const struct {
    WKSPoint p;
    bool inside;
  } probes[] = {{{2, 2}, true},   {{-0.5, 2}, true}, {{-0.9, 2}, false}, {{2, 4.5}, true}, {{-3, 4.75}, false},
                {{1, 4.75}, false}, {{-1, 0}, false}, {{-1, 4}, false},  {{0.5, 0}, true},  {{6, 2}, false}};
  for (const auto& k : probes) {
    WKSPoint p = k.p;
    LONG sum = 0;
    for (const ComPtr<ISegment>& s : ring) {
      LONG count = -1;
      VARIANT_BOOL on = VARIANT_TRUE;
      ASSERT_EQ(s->HorizontalIntersectionCount(&p, &on, &count), S_OK);
      EXPECT_EQ(on, VARIANT_FALSE);
      sum += count;
    }
    EXPECT_EQ(sum % 2 == 1, k.inside) << p.X << "," << p.Y << " sum " << sum;
  }
  WKSPoint apex{2, 4.75};
  LONG count = -1;
  VARIANT_BOOL on = VARIANT_FALSE;
  ASSERT_EQ(ring[1]->HorizontalIntersectionCount(&apex, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  EXPECT_EQ(ring[1]->HorizontalIntersectionCount(nullptr, &on, &count), E_POINTER);
  EXPECT_EQ(ring[1]->HorizontalIntersectionCount(&apex, &on, nullptr), E_POINTER);
  ComPtr<ISegment> empty = CoNew<ISegment>(CLSID_BezierCurve);
  count = -1;
  on = VARIANT_TRUE;
  ASSERT_EQ(empty->HorizontalIntersectionCount(&apex, &on, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(on, VARIANT_FALSE);
}

// The segment's envelope intersection runs the curve's: an arch through a box enters by its
// left side and leaves by its right, sorted along the boundary; an empty curve has none.
TEST_F(BezierCrossingsClient, EnvelopeIntersectionGivesTheCrossingsAlongTheBoundary) {
  const WKSPoint P[4] = {{1, 1}, {2, 3}, {4, 3}, {5, 1}};
  ComPtr<ISegment> curve = CurveOf({P[0], P[1], P[2], P[3]});
  ComPtr<IEnvelope> box = CoNew<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(box->PutCoords(2, 0, 4, 4), S_OK);
  double along[12] = {}, boundary[12] = {};
  LONG count = -1, relation = -1;
  ASSERT_EQ(curve->EnvelopeIntersection(box.Get(), VARIANT_FALSE, along, boundary, &count, &relation), S_OK);
  ASSERT_EQ(count, 2);
  // The arch's height at x = 2 and x = 4, by bisection on the Bernstein form.
  auto height = [&](double x) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) (Bernstein(P, (lo + hi) / 2).X < x ? lo : hi) = (lo + hi) / 2;
    return Bernstein(P, (lo + hi) / 2).Y;
  };
  EXPECT_NEAR(boundary[0], height(2), 1e-9);
  EXPECT_NEAR(boundary[1], 4 + 2 + (4 - height(4)), 1e-9);
  EXPECT_LT(along[0], along[1]);

  ComPtr<ISegment> empty = CoNew<ISegment>(CLSID_BezierCurve);
  count = -1;
  relation = -1;
  ASSERT_EQ(empty->EnvelopeIntersection(box.Get(), VARIANT_FALSE, along, boundary, &count, &relation), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(relation, 15);
  EXPECT_EQ(curve->EnvelopeIntersection(nullptr, VARIANT_FALSE, along, boundary, &count, &relation), E_POINTER);
}

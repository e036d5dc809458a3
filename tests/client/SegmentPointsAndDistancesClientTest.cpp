// The nearest points of a segment to a query point as an enumerator, through COM: seeded
// queries of lines, circular and elliptic arcs and Bezier curves against a search along the
// curve, the second point of an arc or a closed curve whose start and end are as near, and
// queries that find nothing.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class SegmentPointsAndDistances : public VexaClient {
 protected:
  struct Found {
    double along, x, y;
    bool right, continuousAfter;
  };

  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return p;
  }
  ComPtr<ICurve3> NewLine(WKSPoint from, WKSPoint to) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    EXPECT_EQ(line->PutWKSCoords(&from, &to), S_OK);
    return As<ICurve3>(line);
  }
  ComPtr<ICurve3> NewArc(double cx, double cy, double from, double central, double radius) {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(arc->PutCoordsByAngle(Pt(cx, cy).Get(), from, central, radius), S_OK);
    return As<ICurve3>(arc);
  }
  ComPtr<ICurve3> NewBezier(std::vector<WKSPoint> controls) {
    ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(controls.data()), S_OK);
    return As<ICurve3>(curve);
  }
  ComPtr<ICurve3> NewEllipse(double cx, double cy, double from, double central, double rotation, double a,
                             double ratio) {
    ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
    EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_FALSE, Pt(cx, cy).Get(), from, central, rotation, a, ratio), S_OK);
    return As<ICurve3>(arc);
  }

  static std::vector<Found> Read(IEnumPointAndDistance* e) {
    std::vector<Found> out;
    LONG part = -1, segment = -1;
    for (;;) {
      ComPtr<IPoint> p;
      if (e->Next(p.Address(), &part, &segment) != S_OK) break;
      EXPECT_EQ(part, 0);
      EXPECT_EQ(segment, 0);
      Found f{};
      EXPECT_EQ(e->get_DistanceAlongCurve(&f.along), S_OK);
      p->QueryCoords(&f.x, &f.y);
      VARIANT_BOOL flag = VARIANT_FALSE;
      e->get_OnRightSide(&flag);
      f.right = flag != VARIANT_FALSE;
      e->get_ContinuousSectionAfter(&flag);
      f.continuousAfter = flag != VARIANT_FALSE;
      out.push_back(f);
    }
    return out;
  }

  // The least distance from (x, y) to the curve, searched along it: samples, then a ternary
  // search about the best of them; with the ratio found.
  static double Searched(ICurve* curve, double x, double y, double* ratio) {
    ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
    auto at = [&](double r) {
      EXPECT_EQ(curve->QueryPoint(kovaNoExtension, r, VARIANT_TRUE, p.Get()), S_OK);
      double px = 0, py = 0;
      p->QueryCoords(&px, &py);
      return std::hypot(px - x, py - y);
    };
    const int n = 2000;
    int best = 0;
    double bestDistance = at(0);
    for (int i = 1; i <= n; ++i) {
      const double d = at(static_cast<double>(i) / n);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    double lo = std::max(0.0, (best - 1.0) / n), hi = std::min(1.0, (best + 1.0) / n);
    for (int k = 0; k < 100; ++k) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (at(m1) < at(m2)) hi = m2;
      else lo = m1;
    }
    *ratio = (lo + hi) / 2;
    return std::min(bestDistance, at(*ratio));
  }
};

// Seeded queries of every segment kind: the one nearest point lies on the curve at the
// distance reported, which is the least distance a search along the curve finds, and its
// distance along (as a ratio and as a length) is where the curve has that point.
TEST_F(SegmentPointsAndDistances, TheNearestPointBesideASearchAlongTheCurve) {
  std::mt19937 random(154);
  std::uniform_real_distribution<double> at(-10, 10), angle(-3, 3), size(1, 6);
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    ComPtr<ICurve3> curve;
    switch (i % 4) {
      case 0: curve = NewLine({at(random), at(random)}, {at(random), at(random)}); break;
      case 1: curve = NewArc(at(random), at(random), angle(random), angle(random), size(random)); break;
      case 2:
        curve = NewBezier({{at(random), at(random)}, {at(random), at(random)}, {at(random), at(random)},
                           {at(random), at(random)}});
        break;
      default:
        curve = NewEllipse(at(random), at(random), angle(random), angle(random), angle(random), size(random), 0.4);
    }
    const double qx = 3 * at(random), qy = 3 * at(random);
    double ratio = 0;
    const double expected = Searched(curve.Get(), qx, qy, &ratio);
    double length = 0;
    ASSERT_EQ(curve->get_Length(&length), S_OK);
    for (bool asRatio : {true, false}) {
      SCOPED_TRACE(asRatio);
      double distance = -1;
      ComPtr<IEnumPointAndDistance> e;
      ASSERT_EQ(curve->QueryPointsAndDistances(kovaNoExtension, 1000, Pt(qx, qy).Get(),
                                               asRatio ? VARIANT_TRUE : VARIANT_FALSE, &distance, e.Address()),
                S_OK);
      ASSERT_TRUE(e);
      EXPECT_NEAR(distance, expected, 1e-9 * std::max(1.0, expected));
      std::vector<Found> found = Read(e.Get());
      ASSERT_GE(found.size(), 1u);
      EXPECT_NEAR(std::hypot(found[0].x - qx, found[0].y - qy), distance, 1e-9 * std::max(1.0, expected));
      ComPtr<IPoint> there = New<IPoint>(CLSID_Point);
      ASSERT_EQ(curve->QueryPoint(kovaNoExtension, found[0].along, asRatio ? VARIANT_TRUE : VARIANT_FALSE, there.Get()),
                S_OK);
      double tx = 0, ty = 0;
      there->QueryCoords(&tx, &ty);
      EXPECT_NEAR(tx, found[0].x, 1e-7 * std::max(1.0, length));
      EXPECT_NEAR(ty, found[0].y, 1e-7 * std::max(1.0, length));
    }
  }
}

// From its center every point of an arc is as near: the start and the end, the first record
// saying a continuous section follows. A closed Bezier curve nearest at its start gives its
// end too.
TEST_F(SegmentPointsAndDistances, StartAndEndAsNearGiveTwoPoints) {
  struct Case {
    const char* name;
    ComPtr<ICurve3> curve;
    double qx, qy;
    std::vector<Found> expected;  // as ratios
  } cases[] = {
      {"a half circle from its center", NewArc(0, 0, 0, M_PI, 1), 0, 0,
       {{0, 1, 0, false, true}, {1, -1, 0, false, false}}},
      {"a circular elliptic arc from its center", NewEllipse(0, 0, 0, M_PI, 0, 1, 1), 0, 0,
       {{0, 1, 0, false, true}, {1, -1, 0, false, false}}},
      {"a closed Bezier loop", NewBezier({{0, 0}, {4, 3}, {-4, 3}, {0, 0}}), 0, -3,
       {{0, 0, 0, true, false}, {1, 0, 0, true, false}}},
      {"a line", NewLine({0, 0}, {4, 0}), 2, -1, {{0.5, 2, 0, true, false}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IEnumPointAndDistance> e;
    double distance = -1;
    ASSERT_EQ(c.curve->QueryPointsAndDistances(kovaNoExtension, 10, Pt(c.qx, c.qy).Get(), VARIANT_TRUE, &distance,
                                               e.Address()),
              S_OK);
    ASSERT_TRUE(e);
    std::vector<Found> found = Read(e.Get());
    EXPECT_EQ(found.size(), c.expected.size());
    if (found.size() != c.expected.size()) {
      for (const Found& f : found) ADD_FAILURE() << "found " << f.along << " at " << f.x << ", " << f.y;
      continue;
    }
    for (size_t k = 0; k < found.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(found[k].along, c.expected[k].along, 1e-9);
      EXPECT_NEAR(found[k].x, c.expected[k].x, 1e-9);
      EXPECT_NEAR(found[k].y, c.expected[k].y, 1e-9);
      EXPECT_EQ(found[k].continuousAfter, c.expected[k].continuousAfter);
      EXPECT_EQ(found[k].right, c.expected[k].right);
    }
  }
}

// Beyond the search radius nothing is handed out; an empty segment answers its own refusal;
// null pointers E_POINTER.
TEST_F(SegmentPointsAndDistances, NothingWithinTheRadiusAndRefusals) {
  ComPtr<ICurve3> curves[] = {NewLine({0, 0}, {4, 0}), NewArc(0, 0, 0, 1, 1), NewEllipse(0, 0, 0, 1, 0, 2, 0.5),
                              NewBezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}})};
  for (ComPtr<ICurve3>& curve : curves) {
    double distance = 0;
    ComPtr<IEnumPointAndDistance> e;
    EXPECT_EQ(curve->QueryPointsAndDistances(kovaNoExtension, 1, Pt(50, 50).Get(), VARIANT_FALSE, &distance,
                                             e.Address()),
              S_OK);
    EXPECT_FALSE(e);
    EXPECT_TRUE(std::isnan(distance));
    EXPECT_EQ(curve->QueryPointsAndDistances(kovaNoExtension, 1, nullptr, VARIANT_FALSE, &distance, e.Address()),
              E_POINTER);
    EXPECT_EQ(curve->QueryPointsAndDistances(kovaNoExtension, 1, Pt(0, 0).Get(), VARIANT_FALSE, &distance, nullptr),
              E_POINTER);
  }
  ComPtr<ICurve3> empty = As<ICurve3>(New<ILine>(CLSID_Line));
  double distance = 0;
  ComPtr<IEnumPointAndDistance> e;
  EXPECT_EQ(empty->QueryPointsAndDistances(kovaNoExtension, 1, Pt(0, 0).Get(), VARIANT_FALSE, &distance, e.Address()),
            VX_E_EMPTY);
  EXPECT_FALSE(e);
  EXPECT_TRUE(std::isnan(distance));
}

}  // namespace

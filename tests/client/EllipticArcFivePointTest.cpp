// The elliptic arc through up to five points, through COM only: fits through known ellipses
// give them back, degenerate point sets give the degenerate arcs they make, and what makes no
// arc is refused with the arc as it was.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EllipticArcEllipse.h"
#include "support/HandOutNothing.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using vxtest::client::AxisAngle;
using vxtest::client::c_NaN;
using vxtest::client::c_Pi;
using vxtest::client::Ellipse;

class EllipticArcFivePoints : public vxtest::client::EllipseFixture {
 protected:
  HRESULT Construct(IEllipticArc* arc, const std::vector<ComPtr<IPoint>>& p) {
    IPoint* q[5] = {};
    for (size_t i = 0; i < p.size() && i < 5; ++i) q[i] = p[i].Get();
    return As<IConstructEllipticArc>(arc)->ConstructUpToFivePoints(q[0], q[1], q[2], q[3], q[4]);
  }
  std::vector<ComPtr<IPoint>> On(const Ellipse& e, std::initializer_list<double> vs, double z = c_NaN) {
    std::vector<ComPtr<IPoint>> points;
    for (double v : vs) {
      const WKSPoint p = e.At(v);
      points.push_back(Pt(p.X, p.Y, z));
    }
    return points;
  }
  // A Z-aware arc with Zs at its ends, as refusals must leave it.
  ComPtr<IEllipticArc> Held() {
    ComPtr<IEllipticArc> arc = NewArc();
    EXPECT_EQ(As<ISegment>(arc)->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
    EXPECT_EQ(Construct(arc.Get(), On({{1, 2}, 3, 1.5, 0.3}, {0.2, 2.9, 1.1, 4, 5.5}, 7)), S_OK);
    return arc;
  }
};

// From p1 to p2 through p3 on the ellipse through all five: center, axes and rotation come
// back, the ends exactly, and the direction is the one that passes p3.
TEST_F(EllipticArcFivePoints, FitsThroughKnownEllipsesGiveThemBack) {
  const struct {
    const char* what;
    Ellipse e;
    double v[5];
    bool ccw;
  } cases[] = {
      {"turned, off the origin", {{1, 2}, 3, 1.5, 0.3}, {0.2, 2.9, 1.1, 4, 5.5}, true},
      {"clockwise", {{-4, 7}, 2.5, 2, -1.1}, {3.0, 0.5, 1.9, 4.4, 5.6}, false},
      {"far from the origin", {{1e4, -5e3}, 40, 10, 2.0}, {5.9, 4.0, 5.0, 1.0, 2.5}, false},
      {"flat", {{0, 0}, 5, 0.05, -0.7}, {0.4, 2.7, 1.5, 3.9, 5.2}, true},
      {"major sweep", {{3, -1}, 6, 4, 0.9}, {0.3, 0.1, 3.0, 1.7, 4.5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IEllipticArc> arc = NewArc();
    const std::vector<ComPtr<IPoint>> p = On(c.e, {c.v[0], c.v[1], c.v[2], c.v[3], c.v[4]});
    ASSERT_EQ(Construct(arc.Get(), p), S_OK);
    const vxtest::client::ArcState r = Read(arc.Get());
    const double tol = 1e-9 * (c.e.a + std::hypot(c.e.center.X, c.e.center.Y));
    EXPECT_NEAR(r.ellipse.center.X, c.e.center.X, tol);
    EXPECT_NEAR(r.ellipse.center.Y, c.e.center.Y, tol);
    EXPECT_NEAR(r.ellipse.a, c.e.a, tol);
    EXPECT_NEAR(r.ellipse.b, c.e.b, tol);
    EXPECT_LT(AxisAngle(r.ellipse.rotation, c.e.rotation), 1e-8);
    EXPECT_EQ(r.from.X, Coords(p[0].Get()).X);
    EXPECT_EQ(r.from.Y, Coords(p[0].Get()).Y);
    EXPECT_EQ(r.to.X, Coords(p[1].Get()).X);
    EXPECT_EQ(r.to.Y, Coords(p[1].Get()).Y);
    EXPECT_EQ(r.ccw != 0, c.ccw);
    EXPECT_LT(DistanceTo(arc.Get(), Coords(p[2].Get())), tol);
    for (const auto& q : p) EXPECT_LT(r.ellipse.Off(Coords(q.Get())), tol);
  }
}

// A first point given twice closes the arc there: the whole ellipse through the other points.
TEST_F(EllipticArcFivePoints, ARepeatedFirstPointClosesTheEllipse) {
  const Ellipse e{{2, -1}, 4, 2.5, 0.6};
  ComPtr<IEllipticArc> arc = NewArc();
  std::vector<ComPtr<IPoint>> p = On(e, {0.5, 0.5, 2.0, 3.6, 5.1});
  ASSERT_EQ(Construct(arc.Get(), p), S_OK);
  const vxtest::client::ArcState r = Read(arc.Get());
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_TRUE(SUCCEEDED(As<ICurve>(arc)->get_IsClosed(&closed)));
  EXPECT_EQ(closed, VARIANT_TRUE);
  EXPECT_NEAR(std::fabs(r.central), 2 * c_Pi, 1e-12);
  for (const auto& q : p) EXPECT_LT(r.ellipse.Off(Coords(q.Get())), 1e-9);
}

// Points no ellipse runs through make the degenerate arcs of fewer points; a miss is no plain
// success.
TEST_F(EllipticArcFivePoints, DegeneratePointSetsMakeTheDegenerateArcs) {
  enum Kind { Line, Point, Elliptic };
  const struct {
    const char* what;
    std::vector<WKSPoint> points;
    HRESULT hr;
    Kind kind;
  } cases[] = {
      // The line arc from p1 to p2 through p3; the fourth and fifth point are not fitted.
      {"five collinear", {{0, 0}, {4, 2}, {2, 1}, {1, 0.5}, {3, 1.5}}, S_FALSE, Line},
      {"three collinear", {{0, 0}, {4, 2}, {2, 1}}, S_OK, Line},
      {"one point five times", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, S_OK, Point},
      // A repeated later point counts once: the fit runs through the four that differ.
      {"the last point twice", {{3, 0}, {0, 2}, {2.0901201279, 1.4347121818}, {-3, 0}, {-3, 0}}, S_OK, Elliptic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ComPtr<IPoint>> p;
    for (const WKSPoint& q : c.points) p.push_back(Pt(q.X, q.Y));
    ComPtr<IEllipticArc> arc = NewArc();
    ASSERT_EQ(Construct(arc.Get(), p), c.hr);
    VARIANT_BOOL line = VARIANT_FALSE, point = VARIANT_FALSE;
    EXPECT_TRUE(SUCCEEDED(arc->get_IsLine(&line)));
    EXPECT_TRUE(SUCCEEDED(arc->get_IsPoint(&point)));
    EXPECT_EQ(line != 0, c.kind == Line);
    EXPECT_EQ(point != 0, c.kind == Point);
    const vxtest::client::ArcState r = Read(arc.Get());
    EXPECT_EQ(r.from.X, c.points[0].X);
    EXPECT_EQ(r.from.Y, c.points[0].Y);
    EXPECT_EQ(r.to.X, c.points[1].X);
    EXPECT_EQ(r.to.Y, c.points[1].Y);
    if (c.kind != Point) {
      for (size_t i = 0; i < 3; ++i) EXPECT_LT(DistanceTo(arc.Get(), c.points[i]), 1e-9) << i;
    }
    if (c.kind == Elliptic) {
      for (const WKSPoint& q : c.points) EXPECT_LT(r.ellipse.Off(q), 1e-9);
    }
  }
}

// Coordinates that are no numbers are refused as arguments; points so far apart that their
// ellipse is beyond the doubles make no arc. Either way the arc, Zs included, stays.
TEST_F(EllipticArcFivePoints, WhatMakesNoArcIsRefusedAndChangesNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::vector<WKSPoint> points;
    HRESULT hr;
  } cases[] = {
      {"a coordinate not a number", {{0, 0}, {4, 0}, {2, c_NaN}}, E_INVALIDARG},
      {"an infinite first point", {{inf, 0}, {4, 0}, {2, 1}}, E_INVALIDARG},
      {"an infinite fifth point", {{0, 0}, {4, 0}, {2, 1}, {1, -1}, {-inf, 3}}, E_INVALIDARG},
      {"an ellipse beyond the doubles",
       {{1e300, 0}, {-1e300, 0}, {0, 8e299}, {6e299, -7e299}, {-7e299, -6e299}},
       VX_E_BAD_VALUE},
      {"three points on a circle beyond the doubles", {{1e300, 0}, {-1e300, 0}, {0, 9e299}}, VX_E_BAD_VALUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IEllipticArc> arc = Held();
    const vxtest::client::ArcState before = Read(arc.Get());
    std::vector<ComPtr<IPoint>> p;
    for (const WKSPoint& q : c.points) p.push_back(Pt(q.X, q.Y, 1));
    ExpectRecord(Construct(arc.Get(), p), c.hr, IID_IConstructEllipticArc);
    ExpectSame(Read(arc.Get()), before);
  }
}

// A failed allocation anywhere in the construction leaves the arc, its Zs included, as it was.
TEST_F(EllipticArcFivePoints, FailedAllocationsChangeNothing) {
  const std::vector<ComPtr<IPoint>> p = On({{-1, 3}, 5, 2, 1.2}, {0.1, 2.2, 1.0, 3.5, 5.0}, 4);
  vxtest::client::ArcState before;
  HRESULT last = S_OK;
  vxtest::ExpectFailedAllocationsHandOutNothing(
      [&] {
        auto arc = std::make_unique<ComPtr<IEllipticArc>>(NewArc());
        EXPECT_EQ(As<ISegment>(*arc)->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
        before = Read(arc->Get());
        return arc;
      },
      [&](ComPtr<IEllipticArc>& arc, LONG*, IUnknown**) { return last = Construct(arc.Get(), p); },
      [&](ComPtr<IEllipticArc>& arc) {
        const vxtest::client::ArcState after = Read(arc.Get());
        if (FAILED(last)) {
          ExpectSame(after, before);
        } else {
          EXPECT_EQ(after.fromZ, 4);
          EXPECT_EQ(after.toZ, 4);
        }
      });
}

}  // namespace

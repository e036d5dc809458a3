// The ellipse an elliptic arc lies on, as a client reads it back, and whether points lie on it:
// what the five-point and transformation tests compare against known ellipses.
#pragma once

#include <cmath>

#include "EllipticArcClientFixture.h"
#include "vexa/segments.h"

namespace vxtest::client {
inline namespace elliptic_arc_ellipse_h {

inline const double c_Pi = std::acos(-1.0);

struct Ellipse {
  WKSPoint center;
  double a, b, rotation;

  // The point of parameter v: (a cos v, b sin v) turned by the rotation and moved to the center.
  WKSPoint At(double v) const {
    const double x = a * std::cos(v), y = b * std::sin(v), c = std::cos(rotation), s = std::sin(rotation);
    return {center.X + c * x - s * y, center.Y + s * x + c * y};
  }
  // How far p is off the ellipse, as a share of the semi-major axis: | |q| - 1 | a with q the
  // point in the unit circle's frame, about the distance near the ellipse.
  double Off(const WKSPoint& p) const {
    const double dx = p.X - center.X, dy = p.Y - center.Y, c = std::cos(rotation), s = std::sin(rotation);
    const double u = (c * dx + s * dy) / a, w = (-s * dx + c * dy) / b;
    return std::fabs(std::hypot(u, w) - 1) * a;
  }
};

// The angle between two axis directions, which are the same modulo a half turn.
inline double AxisAngle(double r1, double r2) { return std::fabs(std::remainder(r1 - r2, c_Pi)); }

struct ArcState {
  Ellipse ellipse{};
  WKSPoint from{}, to{};
  double ratio = 0, central = 0;
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE, empty = VARIANT_TRUE;
  double fromZ = c_NaN, toZ = c_NaN;
};

class EllipseFixture : public Fixture {
 protected:
  // Everything a client reads of the arc, its ends' Zs included. An empty arc reads as empty
  // only.
  ArcState Read(IEllipticArc* arc) {
    ArcState r;
    EXPECT_TRUE(SUCCEEDED(arc->get_IsEmpty(&r.empty)));
    if (r.empty) return r;
    ComPtr<IPoint> c = Pt(0, 0), f = Pt(0, 0), t = Pt(0, 0);
    EXPECT_EQ(
        arc->QueryCoords(VARIANT_FALSE, c.Get(), f.Get(), t.Get(), &r.ellipse.rotation, &r.ratio, &r.ccw, &r.minor),
        S_OK);
    EXPECT_EQ(arc->GetAxes(&r.ellipse.a, &r.ellipse.b, nullptr), S_OK);
    EXPECT_EQ(arc->get_CentralAngle(&r.central), S_OK);
    r.ellipse.center = Coords(c.Get());
    r.from = Coords(f.Get());
    r.to = Coords(t.Get());
    double z0 = c_NaN, z1 = c_NaN;
    if (SUCCEEDED(As<ISegmentZ>(arc)->GetZs(&z0, &z1))) {
      r.fromZ = z0;
      r.toZ = z1;
    }
    return r;
  }

  // Bit for bit the same as a client reads it (NaN Zs equal).
  static void ExpectSame(const ArcState& x, const ArcState& y) {
    auto same = [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); };
    EXPECT_EQ(x.empty, y.empty);
    for (auto [u, v] : {std::pair{x.ellipse.center.X, y.ellipse.center.X},
                        {x.ellipse.center.Y, y.ellipse.center.Y},
                        {x.ellipse.a, y.ellipse.a},
                        {x.ellipse.b, y.ellipse.b},
                        {x.ellipse.rotation, y.ellipse.rotation},
                        {x.from.X, y.from.X},
                        {x.from.Y, y.from.Y},
                        {x.to.X, y.to.X},
                        {x.to.Y, y.to.Y},
                        {x.ratio, y.ratio},
                        {x.central, y.central},
                        {x.fromZ, y.fromZ},
                        {x.toZ, y.toZ}})
      EXPECT_TRUE(same(u, v)) << u << " against " << v;
    EXPECT_EQ(x.ccw, y.ccw);
    EXPECT_EQ(x.minor, y.minor);
  }

  // The arc's point at a fraction of its length.
  WKSPoint AtRatio(IEllipticArc* arc, double ratio) {
    ComPtr<IPoint> p = Pt(0, 0);
    EXPECT_EQ(As<ICurve>(arc)->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, p.Get()), S_OK);
    return Coords(p.Get());
  }

  // The distance from p to the arc itself (not its whole ellipse).
  double DistanceTo(IEllipticArc* arc, const WKSPoint& p) {
    ComPtr<IPoint> in = Pt(p.X, p.Y), out = Pt(0, 0);
    double along = 0, from = c_NaN;
    VARIANT_BOOL right = VARIANT_FALSE;
    EXPECT_EQ(As<ICurve>(arc)->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_TRUE, out.Get(), &along, &from,
                                                     &right),
              S_OK);
    return from;
  }
};

}  // namespace elliptic_arc_ellipse_h
}  // namespace vxtest::client

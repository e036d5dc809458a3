// The points where tangents from a point touch a circular arc, an elliptic arc or a Bezier
// curve, through the geometry environment's ConstructTangent and the multipoint's own: circles and ellipses against the
// chord of contact, Bezier curves against the tangency condition, and the refusals.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/environment.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

const double c_Pi = 3.14159265358979323846;

class TangentPointsClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    tangents = New<IConstructMultipointImpl>(CLSID_GeometryEnvironment);
    ASSERT_TRUE(tangents);
  }
  void TearDown() override {
    tangents = ComPtr<IConstructMultipointImpl>();
    VexaClient::TearDown();
  }
  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  ComPtr<ICurve> Arc(double cx, double cy, double r, double from, double sweep) {
    ComPtr<ICircularArc> a = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(a->PutCoordsByAngle(Pt(cx, cy).Get(), from, sweep, r), S_OK);
    ComPtr<ICurve> c;
    a->QueryInterface(IID_ICurve, c.VoidAddress());
    return c;
  }
  static std::vector<WKSPoint> Points(IUnknown* multipoint) {
    ComPtr<IPointCollection> pc;
    EXPECT_EQ(multipoint->QueryInterface(IID_IPointCollection, pc.VoidAddress()), S_OK);
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    if (n > 0) pc->QueryWKSPoints(0, n, out.data());
    return out;
  }
  // The points the call adds, and its HRESULT; the multipoint's own ConstructTangent must
  // answer the same, bit for bit.
  std::vector<WKSPoint> Tangents(ICurve* curve, double x, double y, HRESULT& hr) {
    ComPtr<IGeometryCollection> points = New<IGeometryCollection>(CLSID_Multipoint);
    hr = tangents->ConstructTangent(points.Get(), curve, Pt(x, y).Get());
    std::vector<WKSPoint> out = Points(points.Get());
    ComPtr<IConstructMultipoint> own = New<IConstructMultipoint>(CLSID_Multipoint);
    EXPECT_EQ(own->ConstructTangent(curve, Pt(x, y).Get()), hr);
    const std::vector<WKSPoint> again = Points(own.Get());
    EXPECT_EQ(again.size(), out.size());
    for (size_t i = 0; i < std::min(again.size(), out.size()); ++i) {
      EXPECT_EQ(again[i].X, out[i].X);
      EXPECT_EQ(again[i].Y, out[i].Y);
    }
    return out;
  }
  std::vector<WKSPoint> Tangents(ICurve* curve, double x, double y) {
    HRESULT hr = E_FAIL;
    std::vector<WKSPoint> out = Tangents(curve, x, y, hr);
    EXPECT_EQ(hr, S_OK);
    return out;
  }

  ComPtr<IConstructMultipointImpl> tangents;
};

TEST_F(TangentPointsClient, AHalfCircleIsTouchedWhereItsChordOfContactMeetsIt) {
  const double s = std::sqrt(3.0) / 2;
  // The upper half circle about the origin from (1,0) to (-1,0), seen from (0,2).
  std::vector<WKSPoint> upper = Tangents(Arc(0, 0, 1, 0, c_Pi).Get(), 0, 2);
  ASSERT_EQ(upper.size(), 2u);
  const double xs[2] = {upper[0].X, upper[1].X};
  EXPECT_NEAR(std::fmax(xs[0], xs[1]), s, 1e-12);
  EXPECT_NEAR(std::fmin(xs[0], xs[1]), -s, 1e-12);
  EXPECT_NEAR(upper[0].Y, 0.5, 1e-12);
  EXPECT_NEAR(upper[1].Y, 0.5, 1e-12);
  // The lower half holds neither, and the center of a full circle sees none.
  EXPECT_TRUE(Tangents(Arc(0, 0, 1, c_Pi, c_Pi).Get(), 0, 2).empty());
  EXPECT_TRUE(Tangents(Arc(0, 0, 1, 0, 2 * c_Pi).Get(), 0, 0).empty());
}

TEST_F(TangentPointsClient, CircleAndEllipseTangentPointsLieOnTheChordOfContact) {
  std::mt19937 rng(131);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    const double cx = 10 * u(rng), cy = 10 * u(rng), r = 2 + std::fabs(u(rng)) * 5;
    const double angle = c_Pi * u(rng), dist = r * (1.5 + std::fabs(u(rng)) * 3);
    const double px = cx + dist * std::cos(angle), py = cy + dist * std::sin(angle);
    const std::vector<WKSPoint> t = Tangents(Arc(cx, cy, r, 0, 2 * c_Pi).Get(), px, py);
    ASSERT_EQ(t.size(), 2u);
    for (const WKSPoint& p : t) {
      EXPECT_NEAR(std::hypot(p.X - cx, p.Y - cy), r, 1e-12 * (r + dist));
      // (T - C) . (P - C) = r^2: the polar of P.
      EXPECT_NEAR((p.X - cx) * (px - cx) + (p.Y - cy) * (py - cy), r * r, 1e-12 * (r + dist) * (r + dist));
    }

    // A full ellipse with axes a and b turned by rot about (cx, cy).
    const double a = r, ratio = 0.3 + 0.6 * std::fabs(u(rng)), b = a * ratio, rot = c_Pi * u(rng);
    ComPtr<IEllipticArc> e = New<IEllipticArc>(CLSID_EllipticArc);
    ASSERT_EQ(e->PutCoordsByAngle(VARIANT_FALSE, Pt(cx, cy).Get(), 0, 2 * c_Pi, rot, a, ratio), S_OK);
    ComPtr<ICurve> curve;
    e->QueryInterface(IID_ICurve, curve.VoidAddress());
    const std::vector<WKSPoint> te = Tangents(curve.Get(), px, py);
    ASSERT_EQ(te.size(), 2u);
    // In the ellipse's own frame the polar of P is x px / a^2 + y py / b^2 = 1.
    auto frame = [&](double x, double y) {
      const double dx = x - cx, dy = y - cy;
      return WKSPoint{dx * std::cos(rot) + dy * std::sin(rot), -dx * std::sin(rot) + dy * std::cos(rot)};
    };
    const WKSPoint q = frame(px, py);
    for (const WKSPoint& p : te) {
      const WKSPoint f = frame(p.X, p.Y);
      EXPECT_NEAR(f.X * f.X / (a * a) + f.Y * f.Y / (b * b), 1, 1e-10);
      EXPECT_NEAR(f.X * q.X / (a * a) + f.Y * q.Y / (b * b), 1, 1e-10);
    }
  }
}

TEST_F(TangentPointsClient, BezierTangentPointsMeetTheTangencyCondition) {
  std::mt19937 rng(1310);
  std::uniform_real_distribution<double> u(-10, 10);
  int found = 0;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    ComPtr<IBezierCurve> bezier = New<IBezierCurve>(CLSID_BezierCurve);
    WKSPoint control[4] = {{0, 0}, {u(rng), 10 + u(rng)}, {20 + u(rng), 10 + u(rng)}, {20, 0}};
    ASSERT_EQ(bezier->PutWKSCoords(control), S_OK);
    ComPtr<ICurve> curve;
    bezier->QueryInterface(IID_ICurve, curve.VoidAddress());
    const double px = 10 + u(rng), py = -5 - std::fabs(u(rng));
    const std::vector<WKSPoint> t = Tangents(curve.Get(), px, py);
    const double scale = 40;
    for (const WKSPoint& p : t) {
      // The parameter of the point found, then the tangent there: it passes through (px, py).
      auto at = [&](double v, int derivative) {
        const double w = 1 - v;
        WKSPoint r{0, 0};
        const double b0[4] = {w * w * w, 3 * v * w * w, 3 * v * v * w, v * v * v};
        const double b1[4] = {-3 * w * w, 3 * w * w - 6 * v * w, 6 * v * w - 3 * v * v, 3 * v * v};
        const double b2[4] = {6 * w, -12 * w + 6 * v, 6 * w - 12 * v, 6 * v};
        const double* b = derivative == 0 ? b0 : derivative == 1 ? b1 : b2;
        for (int k = 0; k < 4; ++k) {
          r.X += b[k] * control[k].X;
          r.Y += b[k] * control[k].Y;
        }
        return r;
      };
      double v = 0, best = HUGE_VAL;
      for (int k = 0; k <= 400; ++k) {
        const WKSPoint q = at(k / 400.0, 0);
        const double e = std::hypot(q.X - p.X, q.Y - p.Y);
        if (e < best) best = e, v = k / 400.0;
      }
      for (int k = 0; k < 30; ++k) {
        const WKSPoint q = at(v, 0), d1 = at(v, 1), d2 = at(v, 2);
        const double g = (q.X - p.X) * d1.X + (q.Y - p.Y) * d1.Y;
        const double dg = d1.X * d1.X + d1.Y * d1.Y + (q.X - p.X) * d2.X + (q.Y - p.Y) * d2.Y;
        if (dg == 0) break;
        v = std::fmin(1, std::fmax(0, v - g / dg));
      }
      const WKSPoint q = at(v, 0), d1 = at(v, 1);
      EXPECT_LE(std::hypot(q.X - p.X, q.Y - p.Y), 1e-12 * scale);
      // The distance of (px, py) from the tangent line at the point.
      const double cross = d1.X * (py - p.Y) - d1.Y * (px - p.X);
      EXPECT_NEAR(cross / std::hypot(d1.X, d1.Y), 0, 1e-12 * scale);
      ++found;
    }
  }
  EXPECT_GT(found, 10);
}

TEST_F(TangentPointsClient, RefusalsAndEmptyInputs) {
  ComPtr<ICurve> arc = Arc(0, 0, 1, 0, c_Pi);
  HRESULT hr = S_OK;
  // A line has no tangent points; a polyline is no segment.
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  line->PutCoords(Pt(0, 0).Get(), Pt(1, 1).Get());
  ComPtr<ICurve> lineCurve;
  line->QueryInterface(IID_ICurve, lineCurve.VoidAddress());
  EXPECT_TRUE(Tangents(lineCurve.Get(), 5, 0, hr).empty());
  EXPECT_EQ(hr, S_OK);
  ComPtr<ICurve> polyline = New<ICurve>(CLSID_Polyline);
  EXPECT_TRUE(Tangents(polyline.Get(), 5, 0, hr).empty());
  EXPECT_EQ(hr, VX_E_WRONG_TYPE);
  // An empty point or curve: S_FALSE with the collection emptied.
  ComPtr<IGeometryCollection> points = New<IGeometryCollection>(CLSID_Multipoint);
  ComPtr<IPointCollection> pc;
  points->QueryInterface(IID_IPointCollection, pc.VoidAddress());
  WKSPoint one{3, 3};
  pc->AddWKSPoints(1, &one);
  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  EXPECT_EQ(tangents->ConstructTangent(points.Get(), arc.Get(), empty.Get()), S_FALSE);
  LONG n = -1;
  pc->get_PointCount(&n);
  EXPECT_EQ(n, 0);
  ComPtr<ICurve> emptyArc = New<ICurve>(CLSID_CircularArc);
  EXPECT_EQ(tangents->ConstructTangent(points.Get(), emptyArc.Get(), Pt(0, 2).Get()), S_FALSE);
  // Null arguments, and a collection that is no multipoint, which stays as it was.
  EXPECT_EQ(tangents->ConstructTangent(nullptr, arc.Get(), Pt(0, 2).Get()), E_POINTER);
  EXPECT_EQ(tangents->ConstructTangent(points.Get(), nullptr, Pt(0, 2).Get()), E_POINTER);
  EXPECT_EQ(tangents->ConstructTangent(points.Get(), arc.Get(), nullptr), E_POINTER);
  ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_Polyline);
  EXPECT_EQ(tangents->ConstructTangent(bag.Get(), arc.Get(), Pt(0, 2).Get()), E_INVALIDARG);
}

}  // namespace

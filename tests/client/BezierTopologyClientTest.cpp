// What the segment graph and the area formulas ask of a Bezier curve, as a client meets it:
// area and centroid corrections against the exact integrals of the curve closed by its chord,
// the short and turn tests, y-monotone pieces, and the pieces two overlapping curves break into.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using Poly = std::vector<double>;

Poly Times(const Poly& a, const Poly& b) {
  Poly c(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}
Poly Derivative(const Poly& a) {
  Poly d;
  for (size_t i = 1; i < a.size(); ++i) d.push_back(static_cast<double>(i) * a[i]);
  return d.empty() ? Poly{0} : d;
}
double Integral01(const Poly& a) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] / static_cast<double>(i + 1);
  return s;
}
// The power-basis coefficients of one coordinate of the cubic.
Poly PowerBasis(double p0, double p1, double p2, double p3) {
  return {p0, 3 * (p1 - p0), 3 * (p2 - 2 * p1 + p0), p3 - 3 * p2 + 3 * p1 - p0};
}

// The region between the curve and its chord by Green's theorem, exactly: the path runs along
// the curve and back along the chord. The library's sign is positive for a clockwise path, and
// its moment is area times centroid with that sign.
struct Region {
  double area;
  WKSPoint moment;
};
Region ExactRegion(const WKSPoint* P) {
  const Poly x = PowerBasis(P[0].X, P[1].X, P[2].X, P[3].X), y = PowerBasis(P[0].Y, P[1].Y, P[2].Y, P[3].Y);
  const Poly dx = Derivative(x), dy = Derivative(y);
  // Counter-clockwise sense: A = 1/2 closed integral of (x dy - y dx), Mx = 1/2 of x^2 dy,
  // My = -1/2 of y^2 dx. The chord from P3 back to P0 as a line of its own.
  const Poly cx = {P[3].X, P[0].X - P[3].X}, cy = {P[3].Y, P[0].Y - P[3].Y};
  const Poly cdx = {P[0].X - P[3].X}, cdy = {P[0].Y - P[3].Y};
  auto closed = [](const Poly& a, const Poly& b, const Poly& c, const Poly& d) { return Integral01(Times(a, b)) + Integral01(Times(c, d)); };
  const double a = 0.5 * (closed(x, dy, cx, cdy) - closed(y, dx, cy, cdx));
  const double mx = 0.5 * closed(Times(x, x), dy, Times(cx, cx), cdy);
  const double my = -0.5 * closed(Times(y, y), dx, Times(cy, cy), cdx);
  return {-a, {-mx, -my}};
}

// The control points of the part of the cubic between the parameters a and b (either may lie
// outside [0, 1]: the polynomial extends).
std::vector<WKSPoint> Part(const WKSPoint* P, double a, double b) {
  auto at = [&](double u) {
    const double s = 1 - u;
    return WKSPoint{s * s * s * P[0].X + 3 * u * s * s * P[1].X + 3 * u * u * s * P[2].X + u * u * u * P[3].X,
                    s * s * s * P[0].Y + 3 * u * s * s * P[1].Y + 3 * u * u * s * P[2].Y + u * u * u * P[3].Y};
  };
  auto d = [&](double u) {
    const double s = 1 - u;
    return WKSPoint{3 * (s * s * (P[1].X - P[0].X) + 2 * u * s * (P[2].X - P[1].X) + u * u * (P[3].X - P[2].X)),
                    3 * (s * s * (P[1].Y - P[0].Y) + 2 * u * s * (P[2].Y - P[1].Y) + u * u * (P[3].Y - P[2].Y))};
  };
  const double h = (b - a) / 3;
  const WKSPoint p0 = at(a), p3 = at(b), d0 = d(a), d3 = d(b);
  return {p0, {p0.X + h * d0.X, p0.Y + h * d0.Y}, {p3.X - h * d3.X, p3.Y - h * d3.Y}, p3};
}

class BezierTopologyClient : public VexaClient {
 protected:
  ComPtr<ITopologicalSegment2> CurveOf(const WKSPoint* p) {
    ComPtr<IBezierCurve2> curve = New<IBezierCurve2>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(const_cast<WKSPoint*>(p)), S_OK);
    return As<ITopologicalSegment2>(curve);
  }
  ComPtr<ITopologicalSegment2> CurveOf(std::initializer_list<WKSPoint> points) {
    std::vector<WKSPoint> p(points);
    return CurveOf(p.data());
  }
  static std::vector<WKSPoint> Coords(IUnknown* segment) {
    std::vector<WKSPoint> p(4, WKSPoint{std::nan(""), std::nan("")});
    ComPtr<IBezierCurve2> curve = As<IBezierCurve2>(segment);
    if (curve) curve->QueryWKSCoords(p.data());
    return p;
  }
  static void ExpectSameCurve(IUnknown* segment, const std::vector<WKSPoint>& expected, double tol) {
    const std::vector<WKSPoint> got = Coords(segment);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i].X, expected[i].X, tol) << i;
      EXPECT_NEAR(got[i].Y, expected[i].Y, tol) << i;
    }
  }
};

const WKSPoint kShapes[][4] = {
    {{0, 0}, {1, 2}, {3, 2}, {4, 0}},        // a dome, clockwise with its chord
    {{4, 0}, {3, 2}, {1, 2}, {0, 0}},        // the same reversed
    {{0, 0}, {1, 1}, {2, -2}, {3, 0}},       // an S: the two lobes cancel in part
    {{0, 0}, {10, 10}, {-9, 10}, {1, 0}},    // a loop
    {{0, 0}, {0, 0}, {3, 3}, {6, 1}},        // coincident control points
    {{1e6, 2e6}, {1e6 + 3, 2e6 + 5}, {1e6 + 7, 2e6 - 1}, {1e6 + 9, 2e6 + 2}},  // far from the origin
};

}  // namespace

TEST_F(BezierTopologyClient, AreaAndCentroidCorrectionsMatchTheExactIntegrals) {
  for (const auto& P : kShapes) {
    SCOPED_TRACE(testing::Message() << P[1].X << "," << P[1].Y);
    ComPtr<ITopologicalSegment2> curve = CurveOf(P);
    const Region exact = ExactRegion(P);
    // The library integrates 200 chords: the error of a polygon inscribed in the curve.
    const double scale = std::fabs(exact.area) + 1;
    double area = 0;
    ASSERT_EQ(curve->QueryAreaCorrection(&area), S_OK);
    EXPECT_NEAR(area, exact.area, 5e-4 * scale);
    double mx = 0, my = 0, a2 = 0;
    ASSERT_EQ(curve->QueryCentroidCorrection(&mx, &my, &a2), S_OK);
    EXPECT_EQ(a2, area);
    const double mscale = std::fabs(exact.moment.X) + std::fabs(exact.moment.Y) + 1;
    EXPECT_NEAR(mx, exact.moment.X, 5e-4 * mscale);
    EXPECT_NEAR(my, exact.moment.Y, 5e-4 * mscale);
  }
  // All three outputs may be left out; an empty curve has nothing to correct.
  ComPtr<ITopologicalSegment2> curve = CurveOf(kShapes[0]);
  EXPECT_EQ(curve->QueryCentroidCorrection(nullptr, nullptr, nullptr), S_OK);
  ComPtr<ITopologicalSegment2> empty = New<ITopologicalSegment2>(CLSID_BezierCurve);
  double area = 7, mx = 7, my = 7;
  EXPECT_EQ(empty->QueryAreaCorrection(&area), S_OK);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(empty->QueryCentroidCorrection(&mx, &my, &area), S_OK);
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(my, 0);
  EXPECT_EQ(curve->QueryAreaCorrection(nullptr), E_POINTER);
}

TEST_F(BezierTopologyClient, ShortAndTurnTests) {
  // No tolerance is in force for a client's call: no curve is short, however small.
  ComPtr<ITopologicalSegment2> tiny = CurveOf({{0, 0}, {1e-12, 0}, {2e-12, 0}, {3e-12, 1e-12}});
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(tiny->get_IsShort(&flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(tiny->get_IsShort(nullptr), E_POINTER);

  struct {
    WKSPoint p2;
    HRESULT hr;
    VARIANT_BOOL flag;
  } const turns[] = {
      {{1, 1}, S_OK, VARIANT_TRUE},
      {{1, -1}, S_FALSE, VARIANT_FALSE},
      {{2, 0}, S_FALSE, VARIANT_FALSE},  // no turn
  };
  for (const auto& t : turns) {
    // P3 takes no part: it lies where it would turn the other way.
    ComPtr<ITopologicalSegment2> c = CurveOf({{0, 0}, {1, 0}, t.p2, {-5, -5}});
    flag = 3;
    EXPECT_EQ(c->get_IsCounterClockwise2(&flag), t.hr);
    EXPECT_EQ(flag, t.flag);
  }
  EXPECT_EQ(tiny->get_IsCounterClockwise2(nullptr), E_POINTER);
}

TEST_F(BezierTopologyClient, OverlapBreaksIntoTheCasesOfTheSharedStretch) {
  const WKSPoint B[4] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  struct Case {
    const char* name;
    double a0, a1;  // A is the part of B's cubic between these parameters
    LONG code;
    std::vector<std::pair<double, double>> pieces;  // each piece as a part of B's cubic
  } const cases[] = {
      {"same curve", 0, 1, 1, {}},
      {"A the first half of B", 0, 0.5, 2, {{0, 0.5}, {0.5, 1}}},
      {"B the first half of A", 0, 2, 3, {{0, 1}, {1, 2}}},
      {"A inside B", 0.25, 0.75, 4, {{0, 0.25}, {0.25, 0.75}, {0.75, 1}}},
      {"A runs on beyond B", 0.5, 1.5, 6, {{0, 0.5}, {0.5, 1}, {1, 1.5}}},
  };
  ComPtr<ITopologicalSegment2> b = CurveOf(B);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<WKSPoint> pa = Part(B, c.a0, c.a1);
    ComPtr<ITopologicalSegment2> a = CurveOf(pa.data());
    ITopologicalSegment* pieces[3] = {a.Get(), a.Get(), a.Get()};
    LONG code = 0;
    ASSERT_EQ(a->BreakOverlap(b.Get(), nullptr, pieces, &code), S_OK);
    EXPECT_EQ(code, c.code);
    for (size_t i = 0; i < 3; ++i) {
      if (i >= c.pieces.size()) {
        EXPECT_EQ(pieces[i], nullptr) << i;
        continue;
      }
      ASSERT_NE(pieces[i], nullptr) << i;
      ExpectSameCurve(pieces[i], Part(B, c.pieces[i].first, c.pieces[i].second), 1e-7);
      pieces[i]->Release();
    }
    // The operands stay as they were.
    ExpectSameCurve(a.Get(), pa, 0);
    ExpectSameCurve(b.Get(), Part(B, 0, 1), 1e-12);
  }
  // The joints are exact: case 2's second piece starts at A's to point itself.
  const std::vector<WKSPoint> half = Part(B, 0, 0.5);
  ComPtr<ITopologicalSegment2> a = CurveOf(half.data());
  ITopologicalSegment* pieces[3] = {};
  LONG code = 0;
  ASSERT_EQ(a->BreakOverlap(b.Get(), nullptr, pieces, &code), S_OK);
  ASSERT_EQ(code, 2);
  EXPECT_EQ(Coords(pieces[1])[0].X, half[3].X);
  EXPECT_EQ(Coords(pieces[1])[0].Y, half[3].Y);
  for (ITopologicalSegment* p : pieces)
    if (p) p->Release();
}

TEST_F(BezierTopologyClient, OverlapWithALineGoesTheGenericWayAndEmptyCurvesAreRefused) {
  ComPtr<ITopologicalSegment2> straight = CurveOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ComPtr<IPoint> p0 = New<IPoint>(CLSID_Point), p1 = New<IPoint>(CLSID_Point);
  p0->PutCoords(0, 0);
  p1->PutCoords(6, 0);
  ASSERT_EQ(line->PutCoords(p0.Get(), p1.Get()), S_OK);
  ITopologicalSegment* pieces[3] = {};
  LONG code = 0;
  ASSERT_EQ(straight->BreakOverlap(As<ITopologicalSegment>(line).Get(), nullptr, pieces, &code), S_OK);
  EXPECT_EQ(code, 2);  // the curve is the common start, the line runs on
  for (ITopologicalSegment* p : pieces)
    if (p) p->Release();

  ComPtr<ITopologicalSegment2> empty = New<ITopologicalSegment2>(CLSID_BezierCurve);
  for (int order = 0; order < 2; ++order) {
    ITopologicalSegment2* self = order == 0 ? empty.Get() : straight.Get();
    ITopologicalSegment2* other = order == 0 ? straight.Get() : empty.Get();
    ITopologicalSegment* out[3] = {self, self, self};
    code = 9;
    EXPECT_EQ(self->BreakOverlap(other, nullptr, out, &code), VX_E_EMPTY);
    const ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"");
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_ITopologicalSegment));
    EXPECT_EQ(code, 9);
    for (ITopologicalSegment* p : out) EXPECT_EQ(p, nullptr);
  }
  EXPECT_EQ(straight->BreakOverlap(nullptr, nullptr, pieces, &code), E_POINTER);
  EXPECT_EQ(straight->BreakOverlap(straight.Get(), nullptr, nullptr, &code), E_POINTER);
}

TEST_F(BezierTopologyClient, YAtXFollowsTheCurveAndIsInfiniteBesideIt) {
  const WKSPoint P[4] = {{0, 0}, {1, 2}, {3, -1}, {4, 3}};
  ComPtr<ITopologicalSegment2> curve = CurveOf(P);
  // x(u) increases along this curve: the y at an x comes from bisecting x(u).
  auto exactY = [&](double x) {
    const auto at = [&](double u) { return Part(P, 0, u)[3]; };
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
      const double m = 0.5 * (lo + hi);
      (at(m).X < x ? lo : hi) = m;
    }
    return at(0.5 * (lo + hi)).Y;
  };
  for (double x : {0.3, 1.0, 2.0, 2.9, 3.7}) {
    WKSPoint p{x, 100};
    double y = 0;
    ASSERT_EQ(curve->get_YAtX(&p, &y), S_OK);
    EXPECT_NEAR(y, exactY(x), 1e-9) << x;
  }
  // The ends answer their own y; beyond them the vertical line misses the curve.
  WKSPoint at{0, 5};
  double y = 7;
  EXPECT_EQ(curve->get_YAtX(&at, &y), S_OK);
  EXPECT_EQ(y, 0);
  at = {4, -5};
  EXPECT_EQ(curve->get_YAtX(&at, &y), S_OK);
  EXPECT_EQ(y, 3);
  at = {4.5, 0};
  EXPECT_EQ(curve->get_YAtX(&at, &y), S_OK);
  EXPECT_TRUE(std::isinf(y) && y > 0);
  EXPECT_EQ(curve->get_YAtX(nullptr, &y), E_POINTER);
  EXPECT_EQ(curve->get_YAtX(&at, nullptr), E_POINTER);

  ComPtr<ITopologicalSegment2> empty = New<ITopologicalSegment2>(CLSID_BezierCurve);
  EXPECT_EQ(empty->get_YAtX(&at, &y), VX_E_EMPTY);
  const ErrorRecordTaken r = TakeErrorRecord();
  EXPECT_EQ(r.source, L"\"kova.BezierCurve\"");
}

TEST_F(BezierTopologyClient, YMonotonePiecesRunRightwardsAndNameTheirParent) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
    LONG count;
    std::vector<VARIANT_BOOL> reversed;
  } const cases[] = {
      {"rightwards", {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 1, {VARIANT_FALSE}},
      {"leftwards", {{4, 0}, {3, 2}, {1, 2}, {0, 0}}, 1, {VARIANT_TRUE}},
      {"right, back, right", {{0, 0}, {3, 1}, {-2, 2}, {1, 3}}, 3, {VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE}},
      {"loop", {{0, 0}, {10, 10}, {-9, 10}, {1, 0}}, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ITopologicalSegment2> curve = CurveOf(c.points.data());
    ITopologicalSegment* pieces[5] = {};
    ITopologicalSegment2* parents[5] = {};
    VARIANT_BOOL reversed[5] = {};
    LONG count = 0;
    ASSERT_EQ(curve->SplitYMonotonicEx(&count, pieces, reversed, parents), S_OK);
    ASSERT_EQ(count, c.count);
    WKSPoint at = c.points[0];
    for (LONG i = 0; i < count; ++i) {
      if (!c.reversed.empty()) {
        EXPECT_EQ(reversed[i], c.reversed[static_cast<size_t>(i)]) << i;
      }
      std::vector<WKSPoint> p = Coords(pieces[i]);
      EXPECT_TRUE(p[0].X <= p[3].X) << i;
      if (reversed[i]) std::swap(p[0], p[3]);
      EXPECT_EQ(p[0].X, at.X) << i;
      EXPECT_EQ(p[0].Y, at.Y) << i;
      at = p[3];
    }
    EXPECT_EQ(at.X, c.points[3].X);
    EXPECT_EQ(at.Y, c.points[3].Y);
    if (count == 1) {
      // Already y-monotone: the curve itself, turned in place where it ran leftwards.
      EXPECT_EQ(static_cast<IUnknown*>(pieces[0]), static_cast<IUnknown*>(As<ITopologicalSegment>(curve).Get()));
      EXPECT_EQ(parents[0], nullptr);
      const std::vector<WKSPoint> now = Coords(curve.Get());
      EXPECT_EQ(now[0].X, reversed[0] ? c.points[3].X : c.points[0].X);
    } else {
      // Every piece comes from the whole curve.
      for (LONG i = 0; i < count; ++i) EXPECT_EQ(parents[i], curve.Get()) << i;
      EXPECT_EQ(Coords(curve.Get())[0].X, c.points[0].X);
    }
    for (LONG i = 0; i < count; ++i) {
      pieces[i]->Release();
      if (parents[i]) parents[i]->Release();
    }
  }
  // The short form is the same without parents.
  ComPtr<ITopologicalSegment2> curve = CurveOf({{0, 0}, {3, 1}, {-2, 2}, {1, 3}});
  ITopologicalSegment* pieces[5] = {};
  VARIANT_BOOL reversed[5] = {};
  LONG count = 0;
  ASSERT_EQ(curve->SplitYMonotonic(&count, pieces, reversed), S_OK);
  EXPECT_EQ(count, 3);
  for (LONG i = 0; i < count; ++i) pieces[i]->Release();
  EXPECT_EQ(curve->SplitYMonotonicEx(nullptr, pieces, reversed, nullptr), E_POINTER);
  EXPECT_EQ(curve->SplitYMonotonicEx(&count, nullptr, reversed, nullptr), E_POINTER);
  EXPECT_EQ(curve->SplitYMonotonicEx(&count, pieces, nullptr, nullptr), E_POINTER);
}

// The lines a Bezier curve makes of itself: chords within the deviation of the curve, equal
// division at equal lengths, the caller's count kept in every mode, closed, point, line and
// cusp curves, angle mode through the thread's setting, no, zero and NaN tolerances, the
// count of lines a deviation asks for, and the codes of what is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/CurveDensify.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "support/HandOutNothing.h"
#include "unit/kernel/BezierTestForms.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;

namespace {

const double c_Pi = 3.14159265358979323846;
const double c_NaN = std::nan("");

struct HeldCurve {
  BezierCurve* c;
  explicit HeldCurve(const BezierCurveImpl& v, ISpatialReference* sr = nullptr) : c(new BezierCurve(v, sr)) {}
  HeldCurve(const HeldCurve&) = delete;
  HeldCurve& operator=(const HeldCurve&) = delete;
  ~HeldCurve() { c->AsSegment()->Release(); }
  BezierCurve* operator->() const { return c; }
  const BezierCurveImpl& v() const { return c->Value(); }
};

// The lines of a Densify, released at the end.
struct Lines {
  std::vector<ILine*> lines;
  LONG count = -1;
  explicit Lines(LONG capacity) : lines(static_cast<size_t>(capacity) + 1, nullptr) {}
  ~Lines() {
    for (ILine* l : lines)
      if (l) l->Release();
  }
  HRESULT From(BezierCurve* c, LONG capacity, double deviation) {
    return c->Densify(capacity, deviation, &count, lines.data());
  }
  KOVA::Line* operator[](LONG i) const { return static_cast<KOVA::Line*>(static_cast<ILine2*>(lines[i])); }
  // The vertices in order; every line starts exactly where the one before ended.
  std::vector<WKSPoint> Vertices() const {
    std::vector<WKSPoint> v;
    for (LONG i = 0; i < count; ++i) {
      if (i == 0) v.push_back((*this)[i]->From());
      EXPECT_EQ((*this)[i]->From().X, v.back().X) << i;
      EXPECT_EQ((*this)[i]->From().Y, v.back().Y) << i;
      v.push_back((*this)[i]->To());
    }
    return v;
  }
};

double SegmentDistance(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
}

// The largest distance of the curve, sampled densely by the Bernstein form, from the polyline.
double Deviation(const BezierCurveImpl& c, const std::vector<WKSPoint>& v) {
  double worst = 0;
  for (int k = 0; k <= 4000; ++k) {
    const WKSPoint p = vxtest::kernel::Bernstein(c.m_controlPoints, k / 4000.0);
    double best = INFINITY;
    for (size_t i = 0; i + 1 < v.size(); ++i) best = std::fmin(best, SegmentDistance(p, v[i], v[i + 1]));
    worst = std::fmax(worst, best);
  }
  return worst;
}

// The thread's densify-by-angle setting for the scope's life.
struct ByAngle {
  ThreadGlobals* g = GetGlobals();
  bool saved = g->densifyByAngle;
  explicit ByAngle(bool on) { g->densifyByAngle = on; }
  ~ByAngle() { g->densifyByAngle = saved; }
};

// An XY tolerance forced for the scope's life.
struct XYTolerance {
  FakeSpatialReference* sr = new FakeSpatialReference();
  KOVA::ToleranceScope* scope;
  explicit XYTolerance(double t) {
    sr->xyTolerance = t;
    scope = new KOVA::ToleranceScope(static_cast<ISpatialReference2*>(sr), true, 0);
  }
  ~XYTolerance() {
    delete scope;
    sr->Release();
  }
};

BezierCurveImpl Closed() { return vxtest::kernel::Make({0, 0}, {4, 3}, {-4, 3}, {0, 0}); }
// A circular arc of sweep 3 radians about the origin, radius 10, by the usual cubic: its
// tangent turns by exactly 3 and by 1.5 at u = 0.5.
BezierCurveImpl ArcLike() {
  const double r = 10, a = 3, k = 4.0 / 3 * std::tan(a / 4) * r;
  const WKSPoint p0{r, 0}, p3{r * std::cos(a), r * std::sin(a)};
  return vxtest::kernel::Make(p0, {r, k}, {p3.X + k * std::sin(a), p3.Y - k * std::cos(a)}, p3);
}

std::vector<vxtest::kernel::NamedCurve> Shapes() {
  return {{"C", vxtest::kernel::CShape()},   {"S", vxtest::kernel::SShape()},     {"loop", vxtest::kernel::Loop()},
          {"cusp", vxtest::kernel::Cusp()},  {"closed", Closed()},             {"arc", ArcLike()},
          {"parabola", vxtest::kernel::Parabola()}};
}

}  // namespace

// Within a deviation every point of the curve lies within it of the lines, which run end to end
// from the from point to the to point; a smaller deviation never needs fewer lines.
TEST(BezierDensify, ChordsStayWithinTheDeviation) {
  for (const auto& [name, value] : Shapes()) {
    LONG previous = 0;
    for (double deviation : {0.1, 1e-2, 1e-4}) {
      SCOPED_TRACE(testing::Message() << name << " deviation " << deviation);
      HeldCurve c(value);
      Lines lines(10000);
      ASSERT_EQ(lines.From(c.c, 10000, deviation), S_OK);
      ASSERT_GE(lines.count, 1);
      const std::vector<WKSPoint> v = lines.Vertices();
      EXPECT_EQ(v.front().X, value.m_controlPoints[0].X);
      EXPECT_EQ(v.back().Y, value.m_controlPoints[3].Y);
      EXPECT_LE(Deviation(value, v), deviation * (1 + 1e-6));
      EXPECT_GE(lines.count, previous);
      EXPECT_LT(lines.count, 2000);
      previous = lines.count;
    }
  }
}

// Deviation 0 or NaN divides into the caller's count at equal lengths (the curve's own points
// at those ratios), in one sweep for large counts as for small; Z and M follow the length.
TEST(BezierDensify, EqualDivisionPlacesVerticesAtEqualLengths) {
  for (const auto& [name, value] : Shapes()) {
    for (LONG n : {4L, 1000L}) {
      for (double deviation : {0.0, c_NaN}) {
        SCOPED_TRACE(testing::Message() << name << " n " << n << " deviation " << deviation);
        HeldCurve c(value);
        c->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
        c->SetZs(0, 10);
        c->SetMs(5, 5);
        Lines lines(n);
        ASSERT_EQ(lines.From(c.c, n, deviation), S_OK);
        ASSERT_EQ(lines.count, n);
        const std::vector<WKSPoint> v = lines.Vertices();
        const double size = value.LengthControlPoints(0);
        KOVA::ToleranceScope scope(nullptr, size, false, 0);
        for (LONG i = 0; i <= n; i += n / 4) {
          const WKSPoint p = value.QueryPoint(0, static_cast<double>(i) / n, true);
          EXPECT_NEAR(v[i].X, p.X, 1e-8 * size) << i;
          EXPECT_NEAR(v[i].Y, p.Y, 1e-8 * size) << i;
          double z0 = c_NaN, z1 = c_NaN, m0 = c_NaN, m1 = c_NaN;
          lines[i < n ? i : n - 1]->GetZs(&z0, &z1);
          lines[i < n ? i : n - 1]->GetMs(&m0, &m1);
          EXPECT_NEAR(i < n ? z0 : z1, 10.0 * i / n, 1e-9) << i;
          EXPECT_DOUBLE_EQ(i < n ? m0 : m1, 5);
        }
      }
    }
  }
}

// A deviation so small that the lines would not fit, on curves open and closed: at most the
// caller's count, still end to end and never empty, however few lines are allowed; a closed
// curve's doubling starts from the sag on its full circle.
TEST(BezierDensify, TheCallersCountIsNeverExceeded) {
  for (bool angle : {false, true}) {
    ByAngle mode(angle);
    for (const auto& [name, value] : Shapes()) {
      for (LONG most : {1L, 2L, 3L, 5L, 40L}) {
        SCOPED_TRACE(testing::Message() << name << " angle " << angle << " most " << most);
        HeldCurve c(value);
        Lines lines(most);
        ASSERT_EQ(lines.From(c.c, most, 1e-12), S_OK);
        EXPECT_GE(lines.count, 1);
        EXPECT_LE(lines.count, most);
        EXPECT_EQ(lines.lines[static_cast<size_t>(most)], nullptr);
        const std::vector<WKSPoint> v = lines.Vertices();
        EXPECT_EQ(v.front().X, value.m_controlPoints[0].X);
        EXPECT_EQ(v.back().X, value.m_controlPoints[3].X);
        EXPECT_FALSE(c.v().IsEmpty());
      }
    }
  }
}

// Densify never empties the curve: a point gives one line of no length in every mode, a
// straight curve one line for any deviation.
TEST(BezierDensify, PointAndStraightCurvesGiveOneLine) {
  const BezierCurveImpl point = vxtest::kernel::Make({2, 3}, {2, 3}, {2, 3}, {2, 3});
  const BezierCurveImpl straight = vxtest::kernel::Make({0, 0}, {1, 1}, {2, 2}, {3, 3});
  for (bool angle : {false, true}) {
    ByAngle mode(angle);
    for (double deviation : {0.0, 0.5, c_NaN}) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << " deviation " << deviation);
      HeldCurve p(point);
      Lines a(5);
      ASSERT_EQ(a.From(p.c, 5, deviation), S_OK);
      ASSERT_EQ(a.count, 1);
      EXPECT_EQ(a[0]->From().X, 2);
      EXPECT_EQ(a[0]->To().Y, 3);
      EXPECT_TRUE(p.v().IsPoint());
      EXPECT_FALSE(p.v().IsEmpty());
      if (deviation > 0) {
        HeldCurve s(straight);
        Lines b(5);
        ASSERT_EQ(b.From(s.c, 5, deviation), S_OK);
        EXPECT_EQ(b.count, 1);
      }
    }
  }
}

// By angle, a curve without inflection that turns by 3 radians, asked for 2 per line, gives two
// lines meeting where the tangent has turned by 1.5; an S-shaped curve given fewer lines than
// the angle asks for widens it and keeps within the count; a turn of no size is one line.
TEST(BezierDensify, ByAngleTheDeviationIsTheTurnOfOneLine) {
  ByAngle mode(true);
  HeldCurve arc(ArcLike());
  Lines a(10);
  ASSERT_EQ(a.From(arc.c, 10, 2.0), S_OK);
  ASSERT_EQ(a.count, 2);
  const WKSPoint middle = vxtest::kernel::Bernstein(arc.v().m_controlPoints, 0.5);
  EXPECT_NEAR(a[0]->To().X, middle.X, 1e-9);
  EXPECT_NEAR(a[0]->To().Y, middle.Y, 1e-9);
  // Finer angles: the lines meet where the tangent has turned by whole steps, so on this
  // near-circle consecutive lines turn by the step (to the cubic's departure from the circle).
  Lines fine(100);
  ASSERT_EQ(fine.From(arc.c, 100, 0.125), S_OK);
  EXPECT_EQ(fine.count, 24);
  const std::vector<WKSPoint> v = fine.Vertices();
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    const double t0 = std::atan2(v[i].Y - v[i - 1].Y, v[i].X - v[i - 1].X);
    const double t1 = std::atan2(v[i + 1].Y - v[i].Y, v[i + 1].X - v[i].X);
    EXPECT_NEAR(std::remainder(t1 - t0, 2 * c_Pi), 0.125, 1e-3) << i;
  }

  HeldCurve s(vxtest::kernel::SShape());
  for (LONG most : {3L, 4L, 6L}) {
    Lines b(most);
    ASSERT_EQ(b.From(s.c, most, 1e-3), S_OK);
    EXPECT_GE(b.count, 2) << most;
    EXPECT_LE(b.count, most) << most;
    b.Vertices();
  }
}

// Closed, looping and cusped curves with no tolerance in force, a tolerance of 0 and one that
// is not a number: every mode ends, within the count, end to end.
TEST(BezierDensify, DegenerateCurvesEndWithoutATolerance) {
  struct Tolerance {
    const char* name;
    double value;
    bool given;
  } tolerances[] = {{"none", 0, false}, {"zero", 0, true}, {"NaN", c_NaN, true}};
  const BezierCurveImpl curves[] = {Closed(), vxtest::kernel::Loop(), vxtest::kernel::Cusp(),
                                    vxtest::kernel::Make({0, 0}, {0, 0}, {1, 1}, {1, 1})};
  for (const Tolerance& t : tolerances) {
    for (bool angle : {false, true}) {
      ByAngle mode(angle);
      for (size_t k = 0; k < std::size(curves); ++k) {
        for (double deviation : {0.0, 1e-6, 0.3, c_NaN}) {
          SCOPED_TRACE(testing::Message() << t.name << " angle " << angle << " curve " << k << " d " << deviation);
          XYTolerance* scope = t.given ? new XYTolerance(t.value) : nullptr;
          HeldCurve c(curves[k]);
          Lines lines(64);
          EXPECT_EQ(lines.From(c.c, 64, deviation), S_OK);
          EXPECT_GE(lines.count, 1);
          EXPECT_LE(lines.count, 64);
          lines.Vertices();
          delete scope;
        }
      }
    }
  }
}

// The count a deviation asks for is twice the equivalent arc's: even, 1 for a point, counted on
// a full circle for a closed curve; an empty curve and a deviation that is not positive fail.
TEST(BezierDensify, MaxDenseSegmentsDoublesTheEquivalentArc) {
  LONG count = -1;
  HeldCurve point(vxtest::kernel::Make({1, 1}, {1, 1}, {1, 1}, {1, 1}));
  EXPECT_EQ(point->get_MaxDenseSegments(0.1, &count), S_OK);
  EXPECT_EQ(count, 1);
  HeldCurve empty{BezierCurveImpl()};
  EXPECT_EQ(empty->get_MaxDenseSegments(0.1, &count), VX_E_EMPTY);
  EXPECT_EQ(count, 0);
  EXPECT_NE(vxtest::ErrorDescription().find(L"empty"), std::wstring::npos);
  HeldCurve arc(ArcLike());
  EXPECT_EQ(arc->get_MaxDenseSegments(0, &count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  for (double d : {1.0, 0.1, 1e-3}) {
    SCOPED_TRACE(d);
    ASSERT_EQ(arc->get_MaxDenseSegments(d, &count), S_OK);
    EXPECT_EQ(count % 2, 0);
    Lines lines(count);
    ASSERT_EQ(lines.From(arc.c, count, d), S_OK);
    EXPECT_LE(lines.count, count);
  }
  // A closed curve of length L counts on the circle of circumference L; an open one whose
  // length is the same counts no fewer for being closed.
  HeldCurve closed(Closed());
  double L = 0;
  ASSERT_EQ(closed->get_Length(&L), S_OK);
  const double r = L / (2 * c_Pi), d = 1e-3 * r;
  ASSERT_EQ(closed->get_MaxDenseSegments(d, &count), S_OK);
  const double perChord = 2 * std::acos(1 - d / r);
  EXPECT_GE(count, 2 * std::ceil(2 * c_Pi / perChord) - 2);
  EXPECT_LE(count, 2 * (std::ceil(2 * c_Pi / perChord) + 2));
}

TEST(BezierDensify, RefusedArgumentsMakeNothing) {
  HeldCurve c(vxtest::kernel::CShape());
  ILine* lines[4] = {};
  LONG count = -1;
  EXPECT_EQ(c->Densify(4, 0.1, nullptr, lines), E_POINTER);
  EXPECT_EQ(c->Densify(4, 0.1, &count, nullptr), E_POINTER);
  EXPECT_EQ(c->Densify(0, 0.1, &count, lines), VX_E_BAD_VALUE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(c->Densify(4, -1, &count, lines), VX_E_BAD_VALUE);
  EXPECT_EQ(count, 0);
  std::vector<ILine*> none(1, nullptr);
  EXPECT_EQ(c->Densify(KOVA::Line::c_MaxPieces + 1, 0, &count, none.data()), VX_E_BAD_VALUE);
  EXPECT_EQ(none[0], nullptr);
  HeldCurve empty{BezierCurveImpl()};
  EXPECT_EQ(empty->Densify(4, 0.1, &count, lines), VX_E_EMPTY);
  EXPECT_EQ(count, 0);
  for (ILine* l : lines) EXPECT_EQ(l, nullptr);
}

// Whichever allocation fails, the operations that hand out new segments answer E_OUTOFMEMORY
// with a record and nothing in the caller's array, or succeed; the curve stays as it was.
TEST(BezierDensify, AllocationFailuresHandOutNothing) {
  const BezierCurveImpl value = vxtest::kernel::SShape();
  using Call = HRESULT (*)(BezierCurve*, LONG*, IUnknown**);
  const struct {
    const char* name;
    bool angle;
    Call call;
  } calls[] = {
      {"Densify, equal", false,
       [](BezierCurve* c, LONG* n, IUnknown** out) { return c->Densify(16, 0, n, reinterpret_cast<ILine**>(out)); }},
      {"Densify, deviation", false,
       [](BezierCurve* c, LONG* n, IUnknown** out) { return c->Densify(16, 1e-9, n, reinterpret_cast<ILine**>(out)); }},
      {"Densify, angle", true,
       [](BezierCurve* c, LONG* n, IUnknown** out) { return c->Densify(16, 0.1, n, reinterpret_cast<ILine**>(out)); }},
      {"SplitDivideLength", false,
       [](BezierCurve* c, LONG* n, IUnknown** out) {
         return c->SplitDivideLength(0, 0.2, VARIANT_TRUE, n, reinterpret_cast<ISegment**>(out));
       }},
      {"SplitAtDistance", false,
       [](BezierCurve* c, LONG*, IUnknown** out) {
         return c->SplitAtDistance(0.5, VARIANT_TRUE, reinterpret_cast<ISegment**>(out),
                                   reinterpret_cast<ISegment**>(out + 1));
       }},
      {"GetSubcurve", false,
       [](BezierCurve* c, LONG*, IUnknown** out) {
         return c->GetSubcurve(0.2, 0.7, VARIANT_TRUE, reinterpret_cast<ICurve**>(out));
       }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    ByAngle mode(call.angle);
    vxtest::ExpectFailedAllocationsHandOutNothing(
        [&] {
          auto c = std::make_unique<HeldCurve>(value);
          (*c)->put_AttributeAwareness(kovaAttrZ);
          (*c)->SetZs(1, 2);
          return c;
        },
        [&](HeldCurve& c, LONG* count, IUnknown** out) { return call.call(c.c, count, out); },
        [&](HeldCurve& c) { EXPECT_EQ(c.v().m_controlPoints[1].X, value.m_controlPoints[1].X); });
  }
}

// The places a curve value densifies into (the engine's input and a part's records take them)
// carry ratios that never fall back along the curve, here the ratios of a curve reaching far
// out, whose length quadrature rounds against the order of places close together.
TEST(BezierDensify, DensePlacesRatiosAscend) {
  const WKSPoint farOut[4] = {{3.186183822264905e-58, -3.105036184601462e+231}, {1, 4}, {3, 4.5}, {1.576e-321, 6.324e-321}};
  for (const auto& [name, value] : Shapes()) {
    SCOPED_TRACE(name);
    KOVA::CurveRecords::CurveValue curve = value;
    KOVA::DenseCurvePlaces places;
    ASSERT_TRUE(KOVA::g_DenseCurvePlaces(curve, 1e-3, false, c_Pi / 18, KOVA::c_CurveDensifyPieceLimit, true, places));
    ASSERT_EQ(places.ratios.size(), places.points.size());
    for (size_t k = 1; k < places.ratios.size(); ++k) EXPECT_GE(places.ratios[k], places.ratios[k - 1]) << k;
  }
  BezierCurveImpl far;
  far.PutCoords(4, farOut);
  for (double tolerance : {1e-3, 1e-9}) {
    SCOPED_TRACE(testing::Message() << "far out under " << tolerance);
    ThreadGlobals* g = GetGlobals();
    const double savedTolerance = g->xyTolerance;
    const bool savedSet = g->xyToleranceSet;
    g->xyTolerance = tolerance;
    g->xyToleranceSet = true;
    KOVA::CurveRecords::CurveValue curve = far;
    KOVA::DenseCurvePlaces places;
    const bool densified = KOVA::g_DenseCurvePlaces(curve, 0.0215, false, c_Pi / 18, KOVA::c_CurveDensifyPieceLimit,
                                                    true, places);
    g->xyTolerance = savedTolerance;
    g->xyToleranceSet = savedSet;
    ASSERT_TRUE(densified);
    ASSERT_GT(places.ratios.size(), 2u);
    EXPECT_EQ(places.ratios.front(), 0);
    EXPECT_EQ(places.ratios.back(), 1);
    for (size_t k = 1; k < places.ratios.size(); ++k) EXPECT_GE(places.ratios[k], places.ratios[k - 1]) << k;
  }
}

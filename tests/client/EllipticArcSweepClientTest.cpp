// What the planar sweep asks of an elliptic arc, through COM only: the pieces on which x is
// monotone, each running toward increasing x, checked by sampling against the ellipse, its
// closed-form leftmost and rightmost points and the elliptic integral; and the pieces into which
// two overlapping arcs of one ellipse break, for each configuration, sharing their ends bit for
// bit.
#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "EllipticArcClientFixture.h"
#include "support/HandOutNothing.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace {

using vxtest::client::c_NaN;
const double c_Pi = std::acos(-1.0);

// The ellipse of center (cx, cy), semi-major axis a, minor/major ratio and rotation, by parameter.
struct Ellipse {
  double cx, cy, a, ratio, rotation;
  double b() const { return a * ratio; }
  WKSPoint At(double v) const {
    const double x = a * std::cos(v), y = b() * std::sin(v);
    return {cx + x * std::cos(rotation) - y * std::sin(rotation), cy + x * std::sin(rotation) + y * std::cos(rotation)};
  }
  // The length between two parameters, either order, from the incomplete elliptic integral.
  double Length(double v0, double v1) const {
    const double k = std::sqrt(1 - ratio * ratio);
    return a * std::fabs(boost::math::ellint_2(k, v1 - c_Pi / 2) - boost::math::ellint_2(k, v0 - c_Pi / 2));
  }
  // How far p lies off the ellipse (off the major axis for a collapsed one).
  double Off(WKSPoint p) const {
    const double dx = p.X - cx, dy = p.Y - cy;
    const double x = dx * std::cos(rotation) + dy * std::sin(rotation), y = dy * std::cos(rotation) - dx * std::sin(rotation);
    if (ratio == 0) return std::fabs(y) + std::fmax(0.0, std::fabs(x) - a);
    return a * std::fabs(std::hypot(x / a, y / b()) - 1);
  }
  // Half the width of the ellipse's box: its leftmost and rightmost points lie this far from cx.
  double HalfWidth() const { return std::hypot(a * std::cos(rotation), b() * std::sin(rotation)); }
};

bool Same(WKSPoint p, WKSPoint q) { return p.X == q.X && p.Y == q.Y; }

WKSPoint FromOf(ISegment* s) {
  WKSPoint p{c_NaN, c_NaN};
  s->QueryWKSFromPoint(&p);
  return p;
}
WKSPoint ToOf(ISegment* s) {
  WKSPoint p{c_NaN, c_NaN};
  s->QueryWKSToPoint(&p);
  return p;
}

// The caller's side of an operation that hands out up to three segments.
struct Pieces {
  ITopologicalSegment* p[3] = {};
  ITopologicalSegment2* parents[3] = {};
  VARIANT_BOOL reversed[3] = {7, 7, 7};
  LONG count = -1;
  Pieces() = default;
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;
  ~Pieces() {
    for (int i = 0; i < 3; ++i) {
      if (p[i]) p[i]->Release();
      if (parents[i]) parents[i]->Release();
    }
  }
};

IUnknown* Identity(IUnknown* object) {
  IUnknown* unknown = nullptr;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (unknown) unknown->Release();
  return unknown;
}

class EllipticArcSweepClient : public vxtest::client::Fixture {
 public:
  // The arc of e from parameter v0 over the sweep dv (counter-clockwise when positive), its ends
  // on the ellipse; a whole turn, from and to one point, gives the whole ellipse.
  ComPtr<ITopologicalSegment2> Arc(const Ellipse& e, double v0, double dv, ISpatialReference* sr = nullptr) {
    ComPtr<IEllipticArc> arc = NewArc();
    const WKSPoint from = e.At(v0), to = std::fabs(dv) == 2 * c_Pi ? from : e.At(v0 + dv);
    EXPECT_EQ(arc->PutCoords(VARIANT_FALSE, Pt(e.cx, e.cy).Get(), Pt(from.X, from.Y).Get(), Pt(to.X, to.Y).Get(),
                             e.rotation, e.ratio, dv > 0 ? kovaArcCounterClockwise : kovaArcClockwise),
              S_OK);
    if (sr) {
      EXPECT_EQ(arc->putref_SpatialReference(sr), S_OK);
    }
    return As<ITopologicalSegment2>(arc);
  }
  // A coordinate system whose XY tolerance the arcs' operations take.
  ComPtr<ISpatialReference> WithTolerance(double tolerance) {
    ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    EXPECT_EQ(As<ISpatialReferenceTolerance>(sr)->put_XYTolerance(tolerance), S_OK);
    return sr;
  }
  static double Length(ISegment* s) {
    double l = c_NaN;
    s->get_Length(&l);
    return l;
  }
  static bool CounterClockwise(IUnknown* s) {
    VARIANT_BOOL ccw = VARIANT_FALSE;
    As<IEllipticArc>(s)->get_IsCounterClockwise(&ccw);
    return ccw == VARIANT_TRUE;
  }
  // Points of the segment at n + 1 equal steps of its length.
  std::vector<WKSPoint> Samples(ISegment* s, int n) {
    std::vector<WKSPoint> points;
    ComPtr<IPoint> p = Pt(0, 0);
    for (int k = 0; k <= n; ++k) {
      s->QueryPoint(kovaNoExtension, static_cast<double>(k) / n, VARIANT_TRUE, p.Get());
      points.push_back(Coords(p.Get()));
    }
    return points;
  }
  static double Z(ISegment* s, bool from) {
    _kovaPointAttributes f{c_NaN, c_NaN, 0, 0}, t{c_NaN, c_NaN, 0, 0};
    s->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
    return from ? f.z : t.z;
  }
  static bool ZAware(ISegment* s) {
    LONG mask = 0;
    As<IAttributeAwareness>(s)->get_AttributeAwareness(&mask);
    return (mask & kovaAttrZ) != 0;
  }
};

// ---- SplitYMonotonicEx ---------------------------------------------------------------------

// Every piece runs toward increasing x, x never turns back along it, it lies on the ellipse and
// sweeps at most a half turn; the pieces, each taken the arc's way, join bit for bit from the
// arc's from point to its to point at the ellipse's leftmost and rightmost points, and their
// lengths add up to the arc's.
TEST_F(EllipticArcSweepClient, MonotonePiecesRunTowardIncreasingXAndCutAtVerticalTangents) {
  const Ellipse plain{1, 1, 2, 0.5, 0}, turned{0, 0, 3, 0.4, 0.7};
  const struct {
    const char* name;
    Ellipse e;
    double v0, dv;
    LONG count;
  } cases[] = {
      {"whole, from its rightmost point: cut at its leftmost only", plain, 0, 2 * c_Pi, 2},
      {"whole, from its top", plain, c_Pi / 2, 2 * c_Pi, 3},
      {"whole, clockwise, turned", {-3, 2, 4, 0.3, 0.7}, 1, -2 * c_Pi, 3},
      {"no vertical tangent inside, running toward decreasing x", turned, 0.1, 1.0, 1},
      {"no vertical tangent inside, running toward increasing x", turned, 3.0, 1.0, 1},
      {"one vertical tangent inside", turned, 2.0, 1.5, 2},
      {"two vertical tangents inside, clockwise", turned, 0.2, -3.9, 3},
      {"a turned circle", {5, -5, 1, 1, 0.3}, 1, 2 * c_Pi, 3},
      {"a half ellipse between its vertical tangents", plain, c_Pi, c_Pi, 1},
      {"a collapsed ellipse on a vertical axis, running down", {2, 3, 4, 0, c_Pi / 2}, 0, c_Pi, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ellipse& e = c.e;
    const double grain = 1e-12 * (e.a + std::fabs(e.cx) + std::fabs(e.cy));
    ComPtr<ITopologicalSegment2> arc = Arc(e, c.v0, c.dv);
    const WKSPoint from = FromOf(arc.Get()), to = ToOf(arc.Get());
    const bool ccw = CounterClockwise(arc.Get());
    const double length = Length(arc.Get());
    ASSERT_NEAR(length, e.Length(c.v0, c.v0 + c.dv), 1e-9 * length);
    Pieces out;
    ASSERT_EQ(arc->SplitYMonotonicEx(&out.count, out.p, out.reversed, out.parents), S_OK);
    ASSERT_EQ(out.count, c.count);
    WKSPoint reached = from;
    double total = 0;
    for (LONG i = 0; i < out.count; ++i) {
      SCOPED_TRACE(i);
      ISegment* piece = out.p[i];
      const bool turnedBack = out.reversed[i] == VARIANT_TRUE;
      ASSERT_TRUE(out.reversed[i] == VARIANT_TRUE || out.reversed[i] == VARIANT_FALSE);
      const WKSPoint f = FromOf(piece), t = ToOf(piece);
      EXPECT_TRUE(f.X < t.X || (std::fabs(f.X - t.X) <= grain && f.Y <= t.Y)) << f.X << " " << t.X;
      // Taken the arc's way, each piece starts where the one before it ended.
      const WKSPoint start = turnedBack ? t : f, end = turnedBack ? f : t;
      EXPECT_TRUE(Same(start, reached)) << start.X - reached.X << " " << start.Y - reached.Y;
      reached = end;
      if (i > 0) {
        EXPECT_NEAR(std::fabs(start.X - e.cx), e.HalfWidth(), grain);
      }
      if (c.count > 1) {
        EXPECT_EQ(CounterClockwise(piece), ccw != turnedBack);
        VARIANT_BOOL minor = VARIANT_FALSE;
        As<IEllipticArc>(piece)->get_IsMinor(&minor);
        EXPECT_EQ(minor, VARIANT_TRUE);
        EXPECT_EQ(Identity(out.parents[i]), Identity(arc.Get()));
      } else {
        // One piece is the arc itself, turned in place where it ran the other way.
        EXPECT_EQ(Identity(piece), Identity(arc.Get()));
        EXPECT_EQ(out.parents[0], nullptr);
        EXPECT_EQ(turnedBack, from.X > to.X + grain || (std::fabs(from.X - to.X) <= grain && from.Y > to.Y));
      }
      const std::vector<WKSPoint> points = Samples(piece, 32);
      for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_LE(e.Off(points[k]), 1e-9 * e.a) << k;
        if (k > 0) {
          EXPECT_GE(points[k].X, points[k - 1].X - grain) << k;
        }
      }
      total += Length(piece);
    }
    EXPECT_TRUE(Same(reached, to));
    EXPECT_NEAR(total, length, 1e-8 * length);

    // Without parents: the same pieces.
    ComPtr<ITopologicalSegment2> again = Arc(e, c.v0, c.dv);
    Pieces plainOut;
    ASSERT_EQ(again->SplitYMonotonic(&plainOut.count, plainOut.p, plainOut.reversed), S_OK);
    ASSERT_EQ(plainOut.count, out.count);
    for (LONG i = 0; i < out.count; ++i) {
      EXPECT_EQ(plainOut.reversed[i], out.reversed[i]);
      EXPECT_TRUE(Same(FromOf(plainOut.p[i]), FromOf(out.p[i])));
      EXPECT_TRUE(Same(ToOf(plainOut.p[i]), ToOf(out.p[i])));
    }
  }
}

TEST_F(EllipticArcSweepClient, MonotoneSplitOfPointAndEmptyArcsAndUncheckedPointers) {
  ComPtr<IEllipticArc> point = NewArc();
  ASSERT_EQ(point->PutCoordsByAngle(VARIANT_FALSE, Pt(3, 4).Get(), 0, 2 * c_Pi, 0, 0, 0.5), S_OK);
  Pieces none;
  EXPECT_EQ(As<ITopologicalSegment2>(point)->SplitYMonotonicEx(&none.count, none.p, none.reversed, none.parents), S_OK);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.p[0], nullptr);

  ComPtr<ITopologicalSegment2> empty = As<ITopologicalSegment2>(NewArc());
  Pieces refused;
  ExpectRecord(empty->SplitYMonotonicEx(&refused.count, refused.p, refused.reversed, nullptr), VX_E_EMPTY,
               IID_ITopologicalSegment);
  EXPECT_EQ(refused.count, 0);
  EXPECT_EQ(refused.p[0], nullptr);

  ComPtr<ITopologicalSegment2> arc = Arc({0, 0, 2, 0.5, 0}, 0, 2 * c_Pi);
  Pieces out;
  EXPECT_EQ(arc->SplitYMonotonicEx(nullptr, out.p, out.reversed, nullptr), E_POINTER);
  EXPECT_EQ(arc->SplitYMonotonicEx(&out.count, nullptr, out.reversed, nullptr), E_POINTER);
  EXPECT_EQ(arc->SplitYMonotonicEx(&out.count, out.p, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(arc->SplitYMonotonic(&out.count, out.p, nullptr), E_POINTER);
  EXPECT_EQ(out.p[0], nullptr);
}

// ---- BreakOverlap --------------------------------------------------------------------------

// The ends the configurations name: O's from and to, T's from and to.
enum End { O0, O1, T0, T1 };

// Two arcs of one ellipse, this one (T) starting on the other (O): the code and the pieces,
// each between two of the four ends exactly, running T's way, along the ellipse, with the
// length of the ellipse between those ends; neither arc changes. The ellipse's speed is at most
// 5, so a parameter step of d moves a point at most 5 d.
TEST_F(EllipticArcSweepClient, OverlapConfigurationsOfArcsOnOneEllipse) {
  const Ellipse e{2, 1, 5, 0.6, 0.4};
  const double d = 4e-5;  // within the tolerance of 1e-3 below
  const double turn = 2 * c_Pi;  // a parameter of the second turn is the same place
  const struct {
    const char* name;
    double o0, o1, t0, t1;  // parameters; each arc turns from its first toward its second
    LONG code;
    std::vector<std::pair<End, End>> pieces;
  } cases[] = {
      {"the same arc", 0.5, 2.5, 0.5, 2.5, 1, {}},
      {"ends within the tolerance of each other", 0.5, 2.5, 0.5 + d, 2.5 - d, 1, {}},
      {"T is the start of O", 0.5, 2.5, 0.5, 1.5, 2, {{T0, T1}, {T1, O1}}},
      {"T starts within the tolerance of O's start", 0.5, 2.5, 0.5 + d, 1.5, 2, {{T0, T1}, {T1, O1}}},
      {"O is the start of T", 0.5, 2.5, 0.5, 3.2, 3, {{O0, O1}, {O1, T1}}},
      {"T inside O", 0.5, 2.5, 1, 2, 4, {{O0, T0}, {T0, T1}, {T1, O1}}},
      {"T is the end of O", 0.5, 2.5, 1, 2.5, 5, {{O0, T0}, {T0, T1}}},
      {"T ends within the tolerance before O's end", 0.5, 2.5, 1, 2.5 - d, 5, {{O0, T0}, {T0, T1}}},
      {"T ends within the tolerance beyond O's end", 0.5, 2.5, 1, 2.5 + d, 5, {{O0, T0}, {T0, T1}}},
      {"T runs past O", 0.5, 2.5, 1.5, 3.2, 6, {{O0, T0}, {T0, O1}, {O1, T1}}},
      {"O runs the other way", 2.5, 0.5, 1, 2, 4, {{O1, T0}, {T0, T1}, {T1, O0}}},
      {"T runs the other way", 0.5, 2.5, 2, 1, 4, {{O1, T0}, {T0, T1}, {T1, O0}}},
      {"both clockwise", 2.5, 0.5, 2, 1, 4, {{O0, T0}, {T0, T1}, {T1, O1}}},
      {"both clockwise, T runs past O", 2.5, 0.5, 1.5, -0.5, 6, {{O0, T0}, {T0, O1}, {O1, T1}}},
      {"O is the whole ellipse", 0, turn, 1, 2, 4, {{O0, T0}, {T0, T1}, {T1, O1}}},
      {"T inside O beyond O's parameter zero", 5.5, 2.5 + turn, 0.5 + turn, 1.5 + turn, 4,
       {{O0, T0}, {T0, T1}, {T1, O1}}},
  };
  ComPtr<ISpatialReference> sr = WithTolerance(1e-3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ITopologicalSegment2> o = Arc(e, c.o0, c.o1 - c.o0, sr.Get()), t = Arc(e, c.t0, c.t1 - c.t0, sr.Get());
    const WKSPoint ends[4] = {FromOf(o.Get()), ToOf(o.Get()), FromOf(t.Get()), ToOf(t.Get())};
    const double v[4] = {c.o0, c.o1, c.t0, c.t1};
    const bool oCCW = CounterClockwise(o.Get()), tCCW = CounterClockwise(t.Get());
    Pieces out;
    LONG code = -1;
    ASSERT_EQ(t->BreakOverlap(o.Get(), t.Get(), out.p, &code), S_OK);
    EXPECT_EQ(code, c.code);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      if (i >= c.pieces.size()) {
        EXPECT_EQ(out.p[i], nullptr);
        continue;
      }
      ASSERT_NE(out.p[i], nullptr);
      ISegment* piece = out.p[i];
      // Measured under the tolerance of 1e-3 a length is good to about that much: a new piece is
      // measured without it, a piece that is a whole arc keeps its arc's measure.
      ASSERT_EQ(piece->putref_SpatialReference(nullptr), S_OK);
      const auto [a, b] = c.pieces[i];
      EXPECT_TRUE(Same(FromOf(piece), ends[a]));
      EXPECT_TRUE(Same(ToOf(piece), ends[b]));
      EXPECT_EQ(CounterClockwise(piece), tCCW);
      const double expected = e.Length(v[a], v[b]);
      EXPECT_NEAR(Length(piece), expected, 1e-9 * expected + 1e-5);
      for (const WKSPoint& p : Samples(piece, 8)) EXPECT_LE(e.Off(p), 1e-9 * e.a);
    }
    // Neither arc moved, nor turned.
    EXPECT_TRUE(Same(FromOf(o.Get()), ends[O0]) && Same(ToOf(o.Get()), ends[O1]));
    EXPECT_TRUE(Same(FromOf(t.Get()), ends[T0]) && Same(ToOf(t.Get()), ends[T1]));
    EXPECT_EQ(CounterClockwise(o.Get()), oCCW);
    EXPECT_EQ(CounterClockwise(t.Get()), tCCW);
  }
}

// Without a spatial reference the tolerance is the arc's own grain: only exact ends meet, and
// ends a grain apart do not.
TEST_F(EllipticArcSweepClient, OverlapWithoutSpatialReferenceMeetsOnlyExactEnds) {
  const Ellipse e{-1, 2, 3, 0.5, 1.1};
  ComPtr<ITopologicalSegment2> o = Arc(e, 0.5, 2);
  const struct {
    double t0, t1;
    LONG code;
  } cases[] = {{0.5, 2.5, 1}, {0.5, 1.5, 2}, {1, 2, 4}, {1, 2.5, 5}, {1, 2.5 + 1e-4, 6}, {1, 2.5 - 1e-4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t1);
    ComPtr<ITopologicalSegment2> t = Arc(e, c.t0, c.t1 - c.t0);
    Pieces out;
    LONG code = -1;
    ASSERT_EQ(t->BreakOverlap(o.Get(), nullptr, out.p, &code), S_OK);
    EXPECT_EQ(code, c.code);
  }
}

// The shared piece takes the source's values, the other pieces those of the arc they were cut
// from, interpolated along it; without a source no piece takes any.
TEST_F(EllipticArcSweepClient, OverlapPiecesTakeTheirSourcesValues) {
  const Ellipse e{0, 0, 4, 0.5, 0.2};
  const auto zArc = [&](double v0, double v1, double z0, double z1) {
    ComPtr<ITopologicalSegment2> arc = Arc(e, v0, v1 - v0);
    As<IAttributeAwareness>(arc)->put_AttributeAwareness(kovaAttrZ);
    As<ISegmentZ>(arc)->SetZs(z0, z1);
    return arc;
  };
  ComPtr<ITopologicalSegment2> o = zArc(0.5, 2.5, 0, 10), t = zArc(1, 2, 100, 200);
  const double lo = e.Length(0.5, 2.5);
  Pieces out;
  LONG code = -1;
  ASSERT_EQ(t->BreakOverlap(o.Get(), t.Get(), out.p, &code), S_OK);
  ASSERT_EQ(code, 4);
  EXPECT_DOUBLE_EQ(Z(out.p[0], true), 0);
  EXPECT_NEAR(Z(out.p[0], false), 10 * e.Length(0.5, 1) / lo, 1e-9);
  EXPECT_DOUBLE_EQ(Z(out.p[1], true), 100);
  EXPECT_DOUBLE_EQ(Z(out.p[1], false), 200);
  EXPECT_NEAR(Z(out.p[2], true), 10 * e.Length(0.5, 2) / lo, 1e-9);
  EXPECT_DOUBLE_EQ(Z(out.p[2], false), 10);

  Pieces bare;
  ASSERT_EQ(t->BreakOverlap(o.Get(), nullptr, bare.p, &code), S_OK);
  ASSERT_EQ(code, 4);
  for (ITopologicalSegment* piece : bare.p) EXPECT_FALSE(ZAware(piece));
}

// A circular arc on the same circle is no elliptic arc: the segment base breaks the pair through
// the interfaces, cutting the circular arc's own pieces from it.
TEST_F(EllipticArcSweepClient, OverlapWithAnotherKindOfSegmentGoesTheGenericWay) {
  ComPtr<ICircularArc> circular = New<ICircularArc>(CLSID_CircularArc);
  ASSERT_EQ(circular->PutCoordsByAngle(Pt(1, 2).Get(), 0, c_Pi, 3), S_OK);
  ComPtr<ITopologicalSegment2> o = As<ITopologicalSegment2>(circular);
  const Ellipse circle{1, 2, 3, 1, 0};
  ComPtr<ITopologicalSegment2> t = Arc(circle, c_Pi / 4, c_Pi / 4);
  Pieces out;
  LONG code = -1;
  ASSERT_EQ(t->BreakOverlap(o.Get(), nullptr, out.p, &code), S_OK);
  EXPECT_EQ(code, 4);
  const kovaGeometryType kinds[3] = {kovaGeometryCircularArc, kovaGeometryEllipticArc, kovaGeometryCircularArc};
  const double angles[4] = {0, c_Pi / 4, c_Pi / 2, c_Pi};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(out.p[i], nullptr);
    kovaGeometryType type = kovaGeometryNull;
    out.p[i]->get_GeometryType(&type);
    EXPECT_EQ(type, kinds[i]);
    const WKSPoint f = FromOf(out.p[i]), to = ToOf(out.p[i]);
    EXPECT_NEAR(f.X, circle.At(angles[i]).X, 1e-9);
    EXPECT_NEAR(f.Y, circle.At(angles[i]).Y, 1e-9);
    EXPECT_NEAR(to.X, circle.At(angles[i + 1]).X, 1e-9);
    EXPECT_NEAR(to.Y, circle.At(angles[i + 1]).Y, 1e-9);
  }
}

TEST_F(EllipticArcSweepClient, OverlapRefusalsCarryTheirRecordAndHandOutNothing) {
  const Ellipse e{0, 0, 2, 0.5, 0};
  ComPtr<ITopologicalSegment2> arc = Arc(e, 0, 1), empty = As<ITopologicalSegment2>(NewArc());
  ComPtr<ITopologicalSegment2> line = Arc({0, 0, 2, 0, 0.3}, 0, c_Pi), otherLine = Arc({0, 0, 2, 0, 0.3}, 0, c_Pi / 2);
  Pieces out;
  LONG code = -1;
  EXPECT_EQ(arc->BreakOverlap(nullptr, nullptr, out.p, &code), E_POINTER);
  EXPECT_EQ(arc->BreakOverlap(arc.Get(), nullptr, nullptr, &code), E_POINTER);
  EXPECT_EQ(arc->BreakOverlap(arc.Get(), nullptr, out.p, nullptr), E_POINTER);
  const struct {
    const char* name;
    ITopologicalSegment2 *self, *other;
    HRESULT hr;
  } refusals[] = {
      {"an empty arc", empty.Get(), arc.Get(), VX_E_EMPTY},
      {"an empty other", arc.Get(), empty.Get(), VX_E_EMPTY},
      {"two collapsed ellipses", line.Get(), otherLine.Get(), E_NOTIMPL},
      {"a collapsed other", arc.Get(), line.Get(), E_NOTIMPL},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    ITopologicalSegment* const garbage = reinterpret_cast<ITopologicalSegment*>(&code);
    for (ITopologicalSegment*& p : out.p) p = garbage;
    code = -1;
    ExpectRecord(r.self->BreakOverlap(r.other, nullptr, out.p, &code), r.hr, IID_ITopologicalSegment);
    EXPECT_EQ(code, -1);
    for (ITopologicalSegment*& p : out.p) {
      EXPECT_EQ(p, nullptr);
      if (p == garbage) p = nullptr;
    }
  }
}

// Whichever allocation fails (the attribute scope and the values' points among them), the cuts
// answer E_OUTOFMEMORY with a record and hand out nothing, or succeed; no exception leaves the
// entry and the arcs stay as they were.
TEST_F(EllipticArcSweepClient, AllocationFailuresHandOutNothing) {
  const Ellipse e{1, -1, 3, 0.6, 0.5};
  struct Pair {
    ComPtr<ITopologicalSegment2> o, t;
    WKSPoint ends[4];
  };
  const auto make = [&] {
    auto pair = std::make_unique<Pair>();
    pair->o = Arc(e, 0, 2 * c_Pi);
    pair->t = Arc(e, 1, 1.5);
    for (ITopologicalSegment2* arc : {pair->o.Get(), pair->t.Get()}) {
      As<IAttributeAwareness>(arc)->put_AttributeAwareness(kovaAttrZ);
      As<ISegmentZ>(arc)->SetZs(1, 2);
    }
    pair->ends[0] = FromOf(pair->o.Get());
    pair->ends[1] = ToOf(pair->o.Get());
    pair->ends[2] = FromOf(pair->t.Get());
    pair->ends[3] = ToOf(pair->t.Get());
    return pair;
  };
  const auto unchanged = [](Pair& pair) {
    EXPECT_TRUE(Same(FromOf(pair.o.Get()), pair.ends[0]) && Same(ToOf(pair.o.Get()), pair.ends[1]));
    EXPECT_TRUE(Same(FromOf(pair.t.Get()), pair.ends[2]) && Same(ToOf(pair.t.Get()), pair.ends[3]));
  };
  {
    SCOPED_TRACE("SplitYMonotonicEx of a whole ellipse");
    VARIANT_BOOL reversed[3];
    vxtest::ExpectFailedAllocationsHandOutNothing(
        make,
        [&](Pair& pair, LONG* count, IUnknown** out) {
          return pair.o->SplitYMonotonicEx(count, reinterpret_cast<ITopologicalSegment**>(out), reversed,
                                           reinterpret_cast<ITopologicalSegment2**>(out + 3));
        },
        unchanged);
  }
  {
    SCOPED_TRACE("BreakOverlap, T inside O, with a source");
    vxtest::ExpectFailedAllocationsHandOutNothing(
        make,
        [&](Pair& pair, LONG*, IUnknown** out) {
          LONG code = 0;
          return pair.t->BreakOverlap(pair.o.Get(), pair.t.Get(), reinterpret_cast<ITopologicalSegment**>(out), &code);
        },
        unchanged);
  }
}

}  // namespace

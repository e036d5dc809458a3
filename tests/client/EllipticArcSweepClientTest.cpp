// What the planar sweep asks of an elliptic arc, through COM only: the pieces on which x is
// monotone, each running toward increasing x, checked by sampling against the ellipse, its
// closed-form leftmost and rightmost points and the elliptic integral.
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

using ellipticarc_client::c_NaN;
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

class EllipticArcSweepClient : public ellipticarc_client::Fixture {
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

// Whichever allocation fails (the attribute scope and the values' points among them), the cuts
// answer E_OUTOFMEMORY with a record and hand out nothing, or succeed; no exception leaves the
// entry and the arc stays as it was.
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
}

}  // namespace

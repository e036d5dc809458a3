// The elliptic arc moved through transformations, through COM only: affine maps (the library's
// own and a client's) give the transformed arc exactly, mirrors included; a client's non-affine
// map meets the arc's ends exactly, and where no affine stand-in fits, the arc is fitted through
// the images of its points. Refusals leave the arc as it was.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "EllipticArcEllipse.h"
#include "support/HandOutNothing.h"
#include "support/ScaleTransformation.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/transformation.h"

namespace {

using vxtest::client::ArcState;
using vxtest::client::c_NaN;
using vxtest::client::c_Pi;
using vxtest::client::Ellipse;

// A client's transformation: a point function, forward only; it is affine or not as the
// function is.
class PointMap : public vxtest::StackTransformation {
 public:
  explicit PointMap(std::function<WKSPoint(const WKSPoint&)> f) : m_f(std::move(f)) {}
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG n, double* in, double* out) override {
    if (direction != kovaTransformForward) return E_INVALIDARG;
    for (LONG i = 0; i < n; ++i) {
      const WKSPoint q = m_f({in[2 * i], in[2 * i + 1]});
      out[2 * i] = q.X;
      out[2 * i + 1] = q.Y;
    }
    return S_OK;
  }
  WKSPoint operator()(const WKSPoint& p) const { return m_f(p); }

 private:
  std::function<WKSPoint(const WKSPoint&)> m_f;
};

// x' = c0 x + c1 y + c2, y' = c3 x + c4 y + c5.
struct Affine {
  double c[6];
  WKSPoint operator()(const WKSPoint& p) const {
    return {c[0] * p.X + c[1] * p.Y + c[2], c[3] * p.X + c[4] * p.Y + c[5]};
  }
  double Determinant() const { return c[0] * c[4] - c[1] * c[3]; }
  WKSPoint Back(const WKSPoint& q) const {
    const double d = Determinant(), x = q.X - c[2], y = q.Y - c[5];
    return {(c[4] * x - c[1] * y) / d, (-c[3] * x + c[0] * y) / d};
  }
};

// An affine map given as what ITransform2D applies: a scale or a rotation about a point.
struct Step {
  const char* what;
  enum { Scale, Rotate } kind;
  WKSPoint origin;
  double sx, sy;  // the angle in sx for a rotation
  Affine Map() const {
    if (kind == Rotate) {
      const double c = std::cos(sx), s = std::sin(sx);
      return {{c, -s, origin.X - c * origin.X + s * origin.Y, s, c, origin.Y - s * origin.X - c * origin.Y}};
    }
    return {{sx, 0, origin.X * (1 - sx), 0, sy, origin.Y * (1 - sy)}};
  }
};

struct ArcCase {
  const char* what;
  Ellipse e;
  double fromAngle, central;  // polar angle of the from point, signed sweep
};

const ArcCase c_arcs[] = {
    {"counter-clockwise minor", {{3, 1}, 4, 2, 0.3}, 0.5, 2.0},
    {"clockwise major", {{-2, 5}, 3, 1.2, -0.5}, 1.3, -4.5},
    {"whole ellipse", {{1, -1}, 5, 3, 0.9}, 0.4, 2 * c_Pi},
};

class EllipticArcTransforms : public vxtest::client::EllipseFixture {
 protected:
  ComPtr<IEllipticArc> Make(const ArcCase& a) {
    ComPtr<IEllipticArc> arc = NewArc();
    EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_FALSE, Pt(a.e.center.X, a.e.center.Y).Get(), a.fromAngle, a.central,
                                    a.e.rotation, a.e.a, a.e.b / a.e.a),
              S_OK);
    return arc;
  }

  // The new arc is the image of the old one under m: its ends are the images of the old ends,
  // the images of samples of the old arc lie on it, and its own samples mapped back lie on the
  // old arc; a mirror reverses the direction of travel.
  void ExpectImage(IEllipticArc* before, IEllipticArc* after, const Affine& m, double tol) {
    const ArcState b = Read(before), r = Read(after);
    ASSERT_FALSE(r.empty);
    for (auto [got, want] : {std::pair{r.from, m(b.from)}, {r.to, m(b.to)}}) {
      EXPECT_NEAR(got.X, want.X, tol);
      EXPECT_NEAR(got.Y, want.Y, tol);
    }
    for (int i = 0; i <= 32; ++i) {
      const double t = i / 32.0;
      EXPECT_LT(DistanceTo(after, m(AtRatio(before, t))), tol) << "image of sample " << t;
      EXPECT_LT(DistanceTo(before, m.Back(AtRatio(after, t))), tol) << "sample mapped back " << t;
      // The image of the old ellipse's equation holds on the new arc.
      EXPECT_LT(b.ellipse.Off(m.Back(AtRatio(after, t))), tol) << t;
    }
    EXPECT_EQ(r.ccw != 0, (b.ccw != 0) != (m.Determinant() < 0));
    // A whole ellipse stays whole (the sweep of a piece, a polar angle, changes with the shape).
    if (std::fabs(b.central) == 2 * c_Pi) {
      EXPECT_NEAR(std::fabs(r.central), 2 * c_Pi, 1e-12);
    }
  }
};

// The library's own affine maps, as ITransform2D applies them: exact on the axes.
TEST_F(EllipticArcTransforms, ScalesRotationsAndMirrorsGiveTheImage) {
  const Step steps[] = {
      {"uniform scale about a point", Step::Scale, {1, 2}, 2.5, 2.5},
      {"stretch along x", Step::Scale, {0, 0}, 3, 1},
      {"rotation about a point", Step::Rotate, {-1, 4}, 1.1, 0},
      {"mirror in a vertical line", Step::Scale, {2, 0}, -1, 1},
      {"mirror and stretch", Step::Scale, {0, 1}, 2, -0.5},
  };
  for (const Step& s : steps)
    for (const ArcCase& a : c_arcs) {
      SCOPED_TRACE(std::string(s.what) + ", " + a.what);
      ComPtr<IEllipticArc> before = Make(a), arc = Make(a);
      ComPtr<ITransform2D> t = As<ITransform2D>(arc);
      ComPtr<IPoint> origin = Pt(s.origin.X, s.origin.Y);
      ASSERT_EQ(s.kind == Step::Rotate ? t->Rotate(origin.Get(), s.sx) : t->Scale(origin.Get(), s.sx, s.sy), S_OK);
      ExpectImage(before.Get(), arc.Get(), s.Map(), 1e-7);
    }
}

// A client's affine map is matched at the arc's points by an affine one: a shear or a general
// map with a mirror gives the exact image of an open arc, and a conformal mirror that of a
// whole ellipse.
TEST_F(EllipticArcTransforms, AClientsAffineMapGivesTheImage) {
  const struct {
    const char* what;
    Affine m;
    bool wholeToo;
  } maps[] = {
      {"shear", {{1, 1.5, 0, 0, 1, 0}}, false},
      {"mirror with shear", {{0.4, 2, -1, 1.3, -0.2, 4}}, false},
      {"mirror, turn and scale", {{0, 2, 5, 2, 0, -3}}, true},
      {"turn and scale", {{1.2, -1.6, 1, 1.6, 1.2, 2}}, true},
  };
  for (const auto& map : maps)
    for (const ArcCase& a : c_arcs) {
      if (std::fabs(a.central) == 2 * c_Pi && !map.wholeToo) continue;
      SCOPED_TRACE(std::string(map.what) + ", " + a.what);
      ComPtr<IEllipticArc> before = Make(a), arc = Make(a);
      const Affine m = map.m;
      PointMap t([m](const WKSPoint& p) { return m(p); });
      ASSERT_EQ(As<ITransform2D>(arc)->Transform(kovaTransformForward, &t), S_OK);
      ExpectImage(before.Get(), arc.Get(), m, 1e-7);
    }
}

// A map no affine one matches: the ends take their exact images and the arc's middle lies on
// the result; a mirroring one reverses the direction of travel.
TEST_F(EllipticArcTransforms, AClientsNonAffineMapMeetsTheEndsExactly) {
  for (double flip : {1.0, -1.0}) {
    SCOPED_TRACE(flip < 0 ? "mirroring bend" : "bend");
    const PointMap bend([flip](const WKSPoint& p) { return WKSPoint{flip * p.X + 0.05 * p.Y * p.Y, p.Y}; });
    ComPtr<IEllipticArc> arc = Make(c_arcs[0]);
    const ArcState b = Read(arc.Get());
    const WKSPoint middle = bend(AtRatio(arc.Get(), 0.5));
    PointMap t = bend;
    ASSERT_EQ(As<ITransform2D>(arc)->Transform(kovaTransformForward, &t), S_OK);
    const ArcState r = Read(arc.Get());
    EXPECT_EQ(r.from.X, bend(b.from).X);
    EXPECT_EQ(r.from.Y, bend(b.from).Y);
    EXPECT_EQ(r.to.X, bend(b.to).X);
    EXPECT_EQ(r.to.Y, bend(b.to).Y);
    EXPECT_LT(DistanceTo(arc.Get(), middle), 1e-7);
    EXPECT_EQ(r.ccw != 0, (b.ccw != 0) != (flip < 0));
  }
}

// A map that has no image of the center (x' = c + (x - c)(1 + 0.5 / |x - c|^2), then mirrored
// in the vertical through c or not) leaves a whole ellipse no affine stand-in: it is fitted
// through the images of its points instead, closed at the image of its from point and running
// the other way when the map mirrors.
TEST_F(EllipticArcTransforms, WithoutAStandInTheArcIsFittedThroughItsImage) {
  const ArcCase whole = c_arcs[2];
  const WKSPoint c = whole.e.center;
  for (double flip : {1.0, -1.0}) {
    SCOPED_TRACE(flip < 0 ? "mirrored" : "not mirrored");
    const PointMap push([c, flip](const WKSPoint& p) {
      const double dx = p.X - c.X, dy = p.Y - c.Y, f = 1 + 0.5 / (dx * dx + dy * dy);
      return WKSPoint{c.X + flip * f * dx, c.Y + f * dy};
    });
    ComPtr<IEllipticArc> before = Make(whole), arc = Make(whole);
    const ArcState b = Read(before.Get());
    PointMap t = push;
    ASSERT_EQ(As<ITransform2D>(arc)->Transform(kovaTransformForward, &t), S_OK);
    const ArcState r = Read(arc.Get());
    EXPECT_EQ(r.from.X, push(b.from).X);
    EXPECT_EQ(r.from.Y, push(b.from).Y);
    EXPECT_EQ(r.to.X, r.from.X);
    EXPECT_EQ(r.to.Y, r.from.Y);
    EXPECT_EQ(r.ccw != 0, (b.ccw != 0) != (flip < 0));
    EXPECT_NEAR(std::fabs(r.central), 2 * c_Pi, 1e-12);
    // The image is no ellipse; the fit runs through five of its points and stays near the rest.
    double worst = 0;
    for (int i = 0; i < 64; ++i) worst = std::fmax(worst, DistanceTo(arc.Get(), push(AtRatio(before.Get(), i / 64.0))));
    EXPECT_LT(worst, 0.05);
  }
}

// Maps that flatten the plane: onto a point the arc becomes a point arc there, onto a line a
// line arc between the images of its ends.
TEST_F(EllipticArcTransforms, CollapsingMapsGiveDegenerateArcs) {
  for (const ArcCase& a : c_arcs) {
    SCOPED_TRACE(a.what);
    ComPtr<IEllipticArc> arc = Make(a);
    ASSERT_EQ(As<ITransform2D>(arc)->Scale(Pt(3, 4).Get(), 0, 0), S_OK);
    VARIANT_BOOL is = VARIANT_FALSE;
    EXPECT_TRUE(SUCCEEDED(arc->get_IsPoint(&is)));
    EXPECT_EQ(is, VARIANT_TRUE);
    const ArcState r = Read(arc.Get());
    EXPECT_NEAR(r.from.X, 3, 1e-12);
    EXPECT_NEAR(r.from.Y, 4, 1e-12);

    ComPtr<IEllipticArc> flat = Make(a);
    const ArcState b = Read(flat.Get());
    ASSERT_EQ(As<ITransform2D>(flat)->Scale(Pt(0, 1).Get(), 1, 0), S_OK);
    EXPECT_TRUE(SUCCEEDED(flat->get_IsLine(&is)));
    const ArcState f = Read(flat.Get());
    EXPECT_NEAR(f.from.X, b.from.X, 1e-9);
    EXPECT_NEAR(f.to.X, b.to.X, 1e-9);
    for (int i = 0; i <= 16; ++i) EXPECT_NEAR(AtRatio(flat.Get(), i / 16.0).Y, 1, 1e-9);
  }
}

TEST_F(EllipticArcTransforms, RefusalsLeaveTheArcAsItWas) {
  ComPtr<IEllipticArc> empty = NewArc();
  vxtest::ScaleTransformation scale(2, 2);
  ExpectRecord(As<ITransform2D>(empty)->Transform(kovaTransformForward, &scale), VX_E_EMPTY, IID_ITransform2D);
  EXPECT_EQ(As<ITransform2D>(empty)->Transform(kovaTransformForward, nullptr), E_POINTER);

  const double inf = std::numeric_limits<double>::infinity();
  const PointMap toNaN([](const WKSPoint&) { return WKSPoint{c_NaN, c_NaN}; });
  const PointMap toInfinity([inf](const WKSPoint& p) { return WKSPoint{p.X * inf, p.Y}; });
  for (const ArcCase& a : c_arcs) {
    SCOPED_TRACE(a.what);
    ComPtr<IEllipticArc> arc = Make(a);
    ASSERT_EQ(As<ISegment>(arc)->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
    ASSERT_EQ(As<ISegmentZ>(arc)->SetZs(1, 2), S_OK);
    const ArcState before = Read(arc.Get());
    vxtest::ScaleTransformation refusing(2, 2, true);
    EXPECT_EQ(As<ITransform2D>(arc)->Transform(kovaTransformForward, &refusing), E_UNEXPECTED);
    ExpectSame(Read(arc.Get()), before);
    for (const PointMap* map : {&toNaN, &toInfinity}) {
      PointMap t = *map;
      ExpectRecord(As<ITransform2D>(arc)->Transform(kovaTransformForward, &t), VX_E_BAD_VALUE, IID_ITransform2D);
      ExpectSame(Read(arc.Get()), before);
    }
  }
}

// A failed allocation anywhere in the transformation of an arc with attributes leaves it as it
// was.
TEST_F(EllipticArcTransforms, FailedAllocationsChangeNothing) {
  const PointMap bend([](const WKSPoint& p) { return WKSPoint{p.X + 0.05 * p.Y * p.Y, p.Y}; });
  ArcState before;
  HRESULT last = S_OK;
  vxtest::ExpectFailedAllocationsHandOutNothing(
      [&] {
        auto arc = std::make_unique<ComPtr<IEllipticArc>>(Make(c_arcs[1]));
        EXPECT_EQ(As<ISegment>(*arc)->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
        EXPECT_EQ(As<ISegmentZ>(*arc)->SetZs(1, 2), S_OK);
        before = Read(arc->Get());
        return arc;
      },
      [&](ComPtr<IEllipticArc>& arc, LONG*, IUnknown**) {
        PointMap t = bend;
        return last = As<ITransform2D>(arc)->Transform(kovaTransformForward, &t);
      },
      [&](ComPtr<IEllipticArc>& arc) {
        const ArcState after = Read(arc.Get());
        if (FAILED(last)) ExpectSame(after, before);
        EXPECT_EQ(after.fromZ, 1);
        EXPECT_EQ(after.toZ, 2);
      });
}

}  // namespace

// Curve queries of polylines and polygons in their edit representation, through the class
// factory and COM only: lengths, end points, points, tangents and normals at distances over
// lines, arcs and Bezier curves, nearest points with their distance along, subcurves,
// closure and reversal, and the 3D members with their awareness checks.
#include <cmath>
#include <numbers>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using vxtest::Form;
constexpr double c_Pi = std::numbers::pi;

// Part 0: (0,0) (4,0) (10,0), length 10; part 1: (20,0) (20,30), length 30.
Form Straight() {
  // The parts list holds the index of the first point of each part, so {0, 3} gives points 0 to 2
  // to part 0 and points 3 and 4 to part 1. The jump from (10,0) to (20,0) is no segment and adds
  // no length, which makes the whole polyline 10 + 30 = 40 long.
  Form f;
  f.type = 3;
  f.box[2] = 20;
  f.box[3] = 30;
  f.parts = {0, 3};
  f.xy = {0, 0, 4, 0, 10, 0, 20, 0, 20, 30};
  return f;
}

// Part 0: a line (0,0)-(10,0), then a quarter circle about (10,5) counter-clockwise to
// (15,5); part 1: a Bezier curve from (20,0) to (20,3) with its control points evenly on the
// chord (uniform speed). Length 10 + 2.5 pi + 3.
Form Curved() {
  Form f;
  f.type = 50;
  f.curves = true;
  f.box[2] = 20;
  f.box[3] = 5;
  f.parts = {0, 3};
  f.xy = {0, 0, 10, 0, 15, 5, 20, 0, 20, 3};
  // The index names the point at which the curved segment starts: 1 turns the chord (10,0)-(15,5)
  // into the arc, and 3 in the next call turns (20,0)-(20,3) into the Bezier curve.
  vxtest::AddArc(f, 1, 10, 5, 8 | 16);
  vxtest::AddBezier(f, 3, 20, 1, 20, 2);
  return f;
}

// GetErrorInfo hands over the thread's error record and clears it, so this has to run right after
// the failing call it is about; a second call in a row finds nothing. The caller owns the record
// and must release it. With no record the zeroed GUID is returned, and a comparison with an
// interface ID fails.
GUID ErrorInterface() {
  IErrorInfo* info = nullptr;
  GUID g{};
  if (GetErrorInfo(0, &info) == S_OK && info) {
    info->GetGUID(&g);
    info->Release();
  }
  return g;
}

class EditCurveClient : public VexaClient {
 protected:
  // Writes the form as shape bytes, imports them into a new geometry and asks that geometry for
  // the interface I. The byte buffer is gone when this returns, while the geometry lives on. The
  // import is checked with EXPECT because ASSERT macros return without a value and so do not
  // compile in a function that returns one.
  template <class I = ICurve>
  ComPtr<I> Imported(const Form& f, bool polygon = false) {
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<BYTE> bytes = vxtest::Build(f);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    return As<I>(s.Get());
  }
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  static WKSPoint XY(IPoint* p) {
    WKSPoint c{};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }
  // The line reports its ends through point objects, so the caller lends two of them. Their old
  // coordinates are overwritten, which lets one pair serve a whole loop of cases.
  static void LineEnds(ILine* line, IPoint* a, IPoint* b, WKSPoint* from, WKSPoint* to) {
    line->QueryFromPoint(a);
    line->QueryToPoint(b);
    *from = XY(a);
    *to = XY(b);
  }
};

TEST_F(EditCurveClient, LengthsAndPointsAtDistancesOverEverySegmentKind) {
  ComPtr<ICurve> c = Imported(Curved());
  double length = 0;
  ASSERT_EQ(c->get_Length(&length), S_OK);
  // A quarter of a circle of radius 5 is 2 pi 5 / 4 = 2.5 pi, about 7.854, so the total is about
  // 20.854.
  const double total = 10 + 2.5 * c_Pi + 3;
  EXPECT_NEAR(length, total, 1e-9);
  // The sine and cosine of 45 degrees. Half the arc's length, 1.25 pi, is a turn of 45 degrees
  // about (10,5), which lands on (10 + 5h, 5 - 5h).
  const double h = std::sqrt(0.5);
  // Distances run on from part to part without counting the gap: 1.5 past the arc's end is
  // (20,1.5) on the Bezier curve. A ratio is a share of the total, so 5 / 20.854 is again the
  // point at 5. Two units past the end give the end point (20,3) without an extension, and (20,5)
  // when the last tangent is extended; -2 with the first tangent extended gives (-2,0).
  struct {
    kovaSegmentExtension extension;
    double distance;
    VARIANT_BOOL asRatio;
    WKSPoint want;
  } cases[] = {
      {kovaNoExtension, 0, VARIANT_FALSE, {0, 0}},
      {kovaNoExtension, 5, VARIANT_FALSE, {5, 0}},
      {kovaNoExtension, 10, VARIANT_FALSE, {10, 0}},
      {kovaNoExtension, 10 + 1.25 * c_Pi, VARIANT_FALSE, {10 + 5 * h, 5 - 5 * h}},
      {kovaNoExtension, 10 + 2.5 * c_Pi, VARIANT_FALSE, {15, 5}},  // end of part 0
      {kovaNoExtension, 10 + 2.5 * c_Pi + 1.5, VARIANT_FALSE, {20, 1.5}},
      {kovaNoExtension, 1, VARIANT_TRUE, {20, 3}},
      {kovaNoExtension, 5 / total, VARIANT_TRUE, {5, 0}},
      {kovaExtendTangentAtFrom, -2, VARIANT_FALSE, {-2, 0}},
      {kovaExtendTangentAtTo, total + 2, VARIANT_FALSE, {20, 5}},
      {kovaNoExtension, total + 2, VARIANT_FALSE, {20, 3}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.distance);
    ComPtr<IPoint> p = NewPoint(0, 0);
    EXPECT_EQ(c->QueryPoint(k.extension, k.distance, k.asRatio, p.Get()), S_OK);
    EXPECT_NEAR(XY(p.Get()).X, k.want.X, 1e-9);
    EXPECT_NEAR(XY(p.Get()).Y, k.want.Y, 1e-9);
  }
  ComPtr<IPoint> from, to;
  ASSERT_EQ(c->get_FromPoint(from.Address()), S_OK);
  ASSERT_EQ(c->get_ToPoint(to.Address()), S_OK);
  // The end points are coordinates of the input, not results of arithmetic, so they are compared
  // exactly.
  EXPECT_EQ(XY(from.Get()).X, 0);
  EXPECT_EQ(XY(to.Get()).Y, 3);
}

TEST_F(EditCurveClient, TangentsAndNormalsComeFromTheSegmentReached) {
  ComPtr<ICurve> c = Imported(Curved());
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ComPtr<IPoint> a = NewPoint(0, 0), b = NewPoint(0, 0);
  const double h = std::sqrt(0.5);
  // The direction is the line's end minus its start, so one comparison covers both heading and
  // length. Halfway round the arc the heading is 45 degrees, (h, h) for length 1; one unit up the
  // Bezier curve a tangent of length 3 is (0, 3).
  struct {
    double distance;
    bool normal;
    double length;
    WKSPoint at, direction;
  } cases[] = {
      {5, false, 2, {5, 0}, {2, 0}},
      {5, true, 2, {5, 0}, {0, -2}},  // the normal points right of the direction of travel
      {10 + 1.25 * c_Pi, false, 1, {10 + 5 * h, 5 - 5 * h}, {h, h}},
      {10 + 2.5 * c_Pi + 1, false, 3, {20, 1}, {0, 3}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.distance);
    const HRESULT hr = k.normal ? c->QueryNormal(kovaNoExtension, k.distance, VARIANT_FALSE, k.length, line.Get())
                                : c->QueryTangent(kovaNoExtension, k.distance, VARIANT_FALSE, k.length, line.Get());
    ASSERT_EQ(hr, S_OK);
    WKSPoint p{}, q{};
    LineEnds(line.Get(), a.Get(), b.Get(), &p, &q);
    EXPECT_NEAR(p.X, k.at.X, 1e-9);
    EXPECT_NEAR(p.Y, k.at.Y, 1e-9);
    EXPECT_NEAR(q.X - p.X, k.direction.X, 1e-9);
    EXPECT_NEAR(q.Y - p.Y, k.direction.Y, 1e-9);
  }
}

TEST_F(EditCurveClient, NearestPointsWithDistanceAlongFromAndSide) {
  ComPtr<ICurve> c = Imported(Straight());
  // The along value counts the earlier parts in full: (21,5) is nearest to (20,5), 5 into part 1,
  // hence 10 + 5 = 15, or 15 / 40 = 0.375 as a ratio. Sides follow the direction of travel: part 1
  // runs upward, so x = 21 is right of it and x = 19 left. Queries beyond an end fall on that end,
  // as (-3,4) does on (0,0) at distance 5, unless the tangent is extended; then the along value
  // may be negative.
  struct {
    kovaSegmentExtension extension;
    WKSPoint q;
    VARIANT_BOOL asRatio;
    WKSPoint point;
    double along, from;
    VARIANT_BOOL right;
  } cases[] = {
      {kovaNoExtension, {5, -1}, VARIANT_FALSE, {5, 0}, 5, 1, VARIANT_TRUE},
      {kovaNoExtension, {21, 5}, VARIANT_FALSE, {20, 5}, 15, 1, VARIANT_TRUE},  // includes all of part 0
      {kovaNoExtension, {19, 12}, VARIANT_FALSE, {20, 12}, 22, 1, VARIANT_FALSE},
      {kovaNoExtension, {21, 5}, VARIANT_TRUE, {20, 5}, 15.0 / 40, 1, VARIANT_TRUE},
      {kovaNoExtension, {-3, 4}, VARIANT_FALSE, {0, 0}, 0, 5, VARIANT_FALSE},
      {kovaNoExtension, {20, 35}, VARIANT_FALSE, {20, 30}, 40, 5, VARIANT_FALSE},
      {kovaExtendTangentAtFrom, {-3, 0}, VARIANT_FALSE, {-3, 0}, -3, 0, VARIANT_FALSE},
  };
  for (const auto& k : cases) {
    // Packs both coordinates into one number for the failure message: (21,5) shows as 2105.
    SCOPED_TRACE(k.q.X * 100 + k.q.Y);
    ComPtr<IPoint> in = NewPoint(k.q.X, k.q.Y), out = NewPoint(0, 0);
    double along = 0, from = 0;
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output that was not written
    // fails the comparison below.
    VARIANT_BOOL right = 7;
    ASSERT_EQ(c->QueryPointAndDistance(k.extension, in.Get(), k.asRatio, out.Get(), &along, &from, &right), S_OK);
    EXPECT_NEAR(XY(out.Get()).X, k.point.X, 1e-12);
    EXPECT_NEAR(XY(out.Get()).Y, k.point.Y, 1e-12);
    EXPECT_NEAR(along, k.along, 1e-12);
    EXPECT_NEAR(from, k.from, 1e-12);
    // A query point on the curve has no side, so the flag is not compared when the distance is 0.
    if (k.from != 0) {
      EXPECT_EQ(right, k.right);
    }
  }
  // Every output may be left out.
  ComPtr<IPoint> in = NewPoint(1, 1);
  EXPECT_EQ(c->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_FALSE, nullptr, nullptr, nullptr, nullptr),
            S_OK);
  // The input point is the one pointer here that may not be null.
  EXPECT_EQ(c->QueryPointAndDistance(kovaNoExtension, nullptr, VARIANT_FALSE, nullptr, nullptr, nullptr, nullptr),
            E_POINTER);
}

// The variables start with values that differ from the expected answers, such as a length of -1
// and a point at (1,1), so a call that writes nothing is noticed. Length and closure succeed on an
// empty polyline, with 0 and true, while queries for a position return VX_E_EMPTY.
TEST_F(EditCurveClient, EmptyGeometriesMeasureNothing) {
  ComPtr<ICurve> c = As<ICurve>(New<IGeometry>(CLSID_Polyline).Get());
  double length = -1;
  EXPECT_EQ(c->get_Length(&length), S_OK);
  EXPECT_EQ(length, 0);
  ComPtr<IPoint> p = NewPoint(1, 1);
  EXPECT_EQ(c->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, p.Get()), VX_E_EMPTY);
  VARIANT_BOOL empty = VARIANT_FALSE;
  // The failed query also has to empty the point it was given, which held (1,1) before.
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  ComPtr<IPoint> from;
  EXPECT_EQ(c->get_FromPoint(from.Address()), VX_E_EMPTY);
  EXPECT_EQ(from.Get(), nullptr);
  double along = 0, distance = 0;
  ComPtr<IPoint> in = NewPoint(1, 1);
  EXPECT_EQ(c->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_FALSE, nullptr, &along, &distance, nullptr),
            VX_E_EMPTY);
  // The failure still writes both distances: NaN replaces the 0 they started with.
  EXPECT_TRUE(std::isnan(along));
  EXPECT_TRUE(std::isnan(distance));
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(c->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
}

TEST_F(EditCurveClient, ClosureAndReversal) {
  Form f = Straight();
  // This curve is imported before the coordinates in f are changed below, so it keeps the open
  // two-part shape for the reversal steps.
  ComPtr<ICurve> c = Imported(f);
  VARIANT_BOOL closed = VARIANT_TRUE;
  EXPECT_EQ(c->get_IsClosed(&closed), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);
  f.xy = {0, 0, 4, 0, 0, 0, 20, 0, 20, 30};  // part 0 closed, part 1 open
  // One open part makes the whole polyline open. The answer comes twice, as the flag and as S_OK
  // or S_FALSE; both count as success, so the exact code is compared.
  EXPECT_EQ(Imported(f)->get_IsClosed(&closed), S_FALSE);
  f.xy = {0, 0, 4, 0, 0, 0, 20, 0, 20, 0};
  EXPECT_EQ(Imported(f)->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);

  // Reversal turns round the order of the parts as well as the points in them: (20,30) (20,0)
  // comes first, then (10,0) (4,0) (0,0).
  ASSERT_EQ(c->ReverseOrientation(), S_OK);
  ComPtr<IPoint> p = NewPoint(0, 0);
  ASSERT_EQ(c->QueryFromPoint(p.Get()), S_OK);
  EXPECT_EQ(XY(p.Get()).X, 20);
  EXPECT_EQ(XY(p.Get()).Y, 30);
  // Part 1 reversed comes first now: 36 along is 6 into the old part 0 from its end.
  ASSERT_EQ(c->QueryPoint(kovaNoExtension, 36, VARIANT_FALSE, p.Get()), S_OK);
  EXPECT_NEAR(XY(p.Get()).X, 4, 1e-12);
  ASSERT_EQ(c->QueryToPoint(p.Get()), S_OK);
  EXPECT_EQ(XY(p.Get()).X, 0);
  EXPECT_EQ(XY(p.Get()).Y, 0);
}

TEST_F(EditCurveClient, SubcurvesSpanParts) {
  ComPtr<ICurve> c = Imported(Straight());
  ComPtr<ICurve> sub;
  // From 5 to 15 takes the last 5 of part 0, (5,0)-(10,0), and the first 5 of part 1,
  // (20,0)-(20,5). The pieces stay two parts, and the gap between them is not bridged.
  const HRESULT hr = c->GetSubcurve(5, 15, VARIANT_FALSE, sub.Address());
  if (hr == E_NOTIMPL) GTEST_SKIP() << "the curve walker over all parts is not served yet";
  ASSERT_EQ(hr, S_OK);
  double length = 0;
  sub->get_Length(&length);
  EXPECT_NEAR(length, 10, 1e-12);
  LONG count = 0;
  As<IGeometryCollection>(sub.Get())->get_GeometryCount(&count);
  EXPECT_EQ(count, 2);
  ComPtr<IPoint> p = NewPoint(0, 0);
  sub->QueryFromPoint(p.Get());
  EXPECT_EQ(XY(p.Get()).X, 5);
  sub->QueryToPoint(p.Get());
  EXPECT_EQ(XY(p.Get()).Y, 5);
}

// The 3D members check Z awareness first, under their own interface.
TEST_F(EditCurveClient, ThreeDMembersNeedZAwareness) {
  ComPtr<ICurve3D> c = Imported<ICurve3D>(Straight());
  ComPtr<IPolycurve3D> p = As<IPolycurve3D>(c.Get());
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(c->get_IsClosed3D(&closed), VX_E_NOT_Z_AWARE);
  EXPECT_TRUE(IsEqualGUID(ErrorInterface(), IID_ICurve3D));
  ComPtr<IPoint> in = NewPoint(1, 1);
  double along = 0;
  EXPECT_EQ(c->QueryPointAndDistance3D(kovaNoExtension, in.Get(), VARIANT_FALSE, nullptr, &along, nullptr),
            VX_E_NOT_Z_AWARE);
  // The interface is read straight after this call, so the record left by the query above cannot
  // be mistaken for it.
  EXPECT_EQ(p->Densify3D(1, 0), VX_E_NOT_Z_AWARE);
  EXPECT_TRUE(IsEqualGUID(ErrorInterface(), IID_IPolycurve3D));
  EXPECT_EQ(p->Generalize3D(1), VX_E_NOT_Z_AWARE);
  EXPECT_TRUE(IsEqualGUID(ErrorInterface(), IID_IPolycurve3D));
  EXPECT_EQ(p->Weed3D(1), VX_E_NOT_Z_AWARE);
  ComPtr<ICurve3D> sub;
  EXPECT_EQ(c->GetSubcurve3D(0, 1, VARIANT_FALSE, sub.Address()), VX_E_NOT_Z_AWARE);
}

// Part 0 rises from Z 0 to Z 10 over (0,0)-(10,0); part 1 is flat at Z 0 and ends where it
// starts.
Form RisingAndFlat() {
  Form f;
  f.type = 13;
  f.box[2] = 10;
  f.box[3] = 10;
  f.parts = {0, 2};
  f.xy = {0, 0, 10, 0, 0, 5, 10, 5, 0, 5};
  f.z = true;
  f.zRange[1] = 10;
  // One Z for each point, in the order of the points. Part 0 is therefore sqrt(10² + 10²) =
  // sqrt(200) long in 3D, and part 1, out and back at Z 0, is 20 long.
  f.zs = {0, 10, 0, 0, 0};
  return f;
}

TEST_F(EditCurveClient, ThreeDNearestPointsAndClosure) {
  ComPtr<ICurve3D> c = Imported<ICurve3D>(RisingAndFlat());
  VARIANT_BOOL closed = VARIANT_TRUE;
  // Part 1 is closed but part 0 is not, so the answer is open.
  EXPECT_EQ(c->get_IsClosed3D(&closed), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);

  ComPtr<IPoint> in = NewPoint(0, 0);
  As<IZAware>(in.Get())->put_ZAware(VARIANT_TRUE);
  // The height decides the answer: at Z 0 the nearest point would be the start of part 0 at
  // distance 0. From (0,0,10) the middle of part 0 is sqrt(50), about 7.07, away, and part 1 is no
  // nearer than sqrt(125), about 11.18.
  in->put_Z(10);
  ComPtr<IPoint> out = NewPoint(0, 0);
  double along = 0, from = 0;
  ASSERT_EQ(c->QueryPointAndDistance3D(kovaNoExtension, in.Get(), VARIANT_FALSE, out.Get(), &along, &from), S_OK);
  // The nearest point in 3D is halfway up part 0: (5, 0, 5).
  EXPECT_NEAR(XY(out.Get()).X, 5, 1e-9);
  EXPECT_NEAR(along, std::sqrt(50.0), 1e-9);
  EXPECT_NEAR(from, std::sqrt(50.0), 1e-9);
  // As a ratio, the 3D distance is divided by the 3D length of both parts: 7.071 / (14.142 + 20),
  // about 0.207.
  ASSERT_EQ(c->QueryPointAndDistance3D(kovaNoExtension, in.Get(), VARIANT_TRUE, nullptr, &along, nullptr), S_OK);
  EXPECT_NEAR(along, std::sqrt(50.0) / (std::sqrt(200.0) + 20), 1e-12);
}

TEST_F(EditCurveClient, ThreeDSubcurvesSpanParts) {
  ComPtr<ICurve3D> c = Imported<ICurve3D>(RisingAndFlat());
  // 3D distance along: part 0 is sqrt(200) long.
  const double l0 = std::sqrt(200.0);
  ComPtr<ICurve3D> sub;
  // Takes the upper half of part 0, about 7.07, and the first 5 of part 1, about 12.07 in all.
  const HRESULT hr = c->GetSubcurve3D(l0 / 2, l0 + 5, VARIANT_FALSE, sub.Address());
  if (hr == E_NOTIMPL) GTEST_SKIP() << "a new polyline cannot be made Z aware yet";
  ASSERT_EQ(hr, S_OK);
  // S_OK alone does not promise a curve, as the equal distances at the end of this test show, so
  // the pointer is checked before it is used.
  ASSERT_NE(sub.Get(), nullptr);
  LONG count = 0;
  As<IGeometryCollection>(sub.Get())->get_GeometryCount(&count);
  EXPECT_EQ(count, 2);
  double length = 0;
  sub->get_Length3D(&length);
  EXPECT_NEAR(length, l0 / 2 + 5, 1e-9);
  // Closer than the tolerance: nothing.
  ComPtr<ICurve3D> none;
  EXPECT_EQ(c->GetSubcurve3D(3, 3, VARIANT_FALSE, none.Address()), S_OK);
  EXPECT_EQ(none.Get(), nullptr);
}

// A path cuts itself in 3D through a polyline holding a copy of it.
TEST_F(EditCurveClient, PathSubcurveIn3D) {
  ComPtr<IPointCollection> path = New<IPointCollection>(CLSID_Path);
  As<IZAware>(path.Get())->put_ZAware(VARIANT_TRUE);
  // The first segment is 5 long and the second rises straight up by 10. That second segment has no
  // length in the plane, so a cut ending at 10 shows that distances are measured in 3D: 2.5 from
  // the first segment and 5 from the rise make 7.5.
  const double pts[][3] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 10}};
  for (const auto& q : pts) {
    ComPtr<IPoint> p = NewPoint(q[0], q[1]);
    As<IZAware>(p.Get())->put_ZAware(VARIANT_TRUE);
    p->put_Z(q[2]);
    ASSERT_EQ(path->AddPoint(p.Get(), nullptr, nullptr), S_OK);
  }
  ComPtr<ICurve3D> sub;
  const HRESULT hr = As<ICurve3D>(path.Get())->GetSubcurve3D(2.5, 10, VARIANT_FALSE, sub.Address());
  if (hr == E_NOTIMPL) GTEST_SKIP() << "a new polyline cannot be made Z aware yet";
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(sub.Get(), nullptr);
  double length = 0;
  sub->get_Length3D(&length);
  EXPECT_NEAR(length, 7.5, 1e-9);
  kovaGeometryType type{};
  As<IGeometry>(sub.Get())->get_GeometryType(&type);
  EXPECT_EQ(type, static_cast<kovaGeometryType>(6));  // a path
}

}  // namespace

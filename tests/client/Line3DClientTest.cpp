// The line in space through COM only: created by class identifier, asked for its 3D
// interfaces, each operation called once on the line from (0, 0) with Z 0 to (3, 4) with
// Z 12 (3D length 13), and the refusals' error records.
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

const double c_NaN = std::nan("");

class Line3DClient : public VexaClient {
 protected:
  ComPtr<ILine2> Line13() {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    WKSPoint f{0, 0}, t{3, 4};
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    EXPECT_EQ(As<IAttributeAwareness>(line)->put_AttributeAwareness(kovaAttrZ), S_OK);
    EXPECT_EQ(As<ISegmentZ2>(line)->SetZs(0, 12), S_OK);
    return line;
  }

  static void ExpectAt(IPoint* p, double x, double y, double z) {
    double px = c_NaN, py = c_NaN, pz = c_NaN;
    p->QueryCoords(&px, &py);
    p->get_Z(&pz);
    EXPECT_NEAR(px, x, 1e-12);
    EXPECT_NEAR(py, y, 1e-12);
    EXPECT_NEAR(pz, z, 1e-12);
  }

  // The ends of a line in space, read through its interfaces.
  static void ExpectEnds(IUnknown* line, double fx, double fy, double fz, double tx, double ty, double tz) {
    ComPtr<ILine2> l = As<ILine2>(line);
    ComPtr<ISegmentZ> z = As<ISegmentZ>(line);
    ASSERT_TRUE(l && z);
    WKSPoint f{}, t{};
    double zf = c_NaN, zt = c_NaN;
    l->QueryWKSCoords(&f, &t);
    z->GetZs(&zf, &zt);
    EXPECT_NEAR(f.X, fx, 1e-12);
    EXPECT_NEAR(f.Y, fy, 1e-12);
    EXPECT_NEAR(zf, fz, 1e-12);
    EXPECT_NEAR(t.X, tx, 1e-12);
    EXPECT_NEAR(t.Y, ty, 1e-12);
    EXPECT_NEAR(zt, tz, 1e-12);
  }
};

TEST_F(Line3DClient, CurveInSpace) {
  ComPtr<ILine2> line = Line13();
  ComPtr<ICurve3D> curve = As<ICurve3D>(line);
  ASSERT_TRUE(curve);
  double length = 0;
  ASSERT_EQ(curve->get_Length3D(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 13);

  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  ASSERT_EQ(curve->QueryPoint3D(kovaNoExtension, 6.5, VARIANT_FALSE, p.Get()), S_OK);
  ExpectAt(p.Get(), 1.5, 2, 6);

  ComPtr<ICurve3D> part;
  ASSERT_EQ(curve->GetSubcurve3D(0, 6.5, VARIANT_FALSE, part.Address()), S_OK);
  ExpectEnds(part.Get(), 0, 0, 0, 1.5, 2, 6);
  LONG awareness = 0;
  As<IAttributeAwareness>(part)->get_AttributeAwareness(&awareness);
  EXPECT_EQ(awareness, kovaAttrZ);

  ComPtr<IPoint> above = PointZ(0, 0, 13), nearest = New<IPoint>(CLSID_Point);
  double along = 0, from = 0;
  ASSERT_EQ(curve->QueryPointAndDistance3D(kovaNoExtension, above.Get(), VARIANT_FALSE, nearest.Get(), &along, &from),
            S_OK);
  EXPECT_NEAR(along, 12, 1e-12);
  EXPECT_NEAR(from, 5, 1e-12);
  ExpectAt(nearest.Get(), 36.0 / 13, 48.0 / 13, 144.0 / 13);

  VARIANT_BOOL closed = VARIANT_TRUE;
  EXPECT_EQ(curve->get_IsClosed3D(&closed), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);
}

TEST_F(Line3DClient, PiecesAndChordDeviationInSpace) {
  ComPtr<ISegmentZ2> segment = As<ISegmentZ2>(Line13());
  ASSERT_TRUE(segment);
  ILine* lines[2] = {nullptr, nullptr};
  LONG count = 0;
  ASSERT_EQ(segment->Densify3D(2, 0, &count, lines), S_OK);
  ASSERT_EQ(count, 2);
  ComPtr<ILine> first, second;
  first.Attach(lines[0]);
  second.Attach(lines[1]);
  ExpectEnds(first.Get(), 0, 0, 0, 1.5, 2, 6);
  ExpectEnds(second.Get(), 1.5, 2, 6, 3, 4, 12);

  WKSPointZ a{0, 0, 5}, b{10, 0, 5}, farthest{c_NaN, c_NaN, c_NaN};
  double distance = 0, ratio = c_NaN;
  ASSERT_EQ(segment->MaxDistanceFromLine3D(&a, &b, 0, 0, 0, &distance, &ratio, &farthest), S_OK);
  EXPECT_DOUBLE_EQ(distance, 5);
  EXPECT_EQ(ratio, 0);
  EXPECT_EQ(farthest.Z, 0);
}

TEST_F(Line3DClient, ProximityInSpace) {
  ComPtr<IProximityOperator3D> proximity = As<IProximityOperator3D>(Line13());
  ASSERT_TRUE(proximity);
  ComPtr<IPoint> above = PointZ(0, 0, 13), nearest = New<IPoint>(CLSID_Point);
  ASSERT_EQ(proximity->QueryNearestPoint3D(above.Get(), kovaNoExtension, nearest.Get()), S_OK);
  ExpectAt(nearest.Get(), 36.0 / 13, 48.0 / 13, 144.0 / 13);

  ComPtr<IPoint> made;
  ASSERT_EQ(proximity->ReturnNearestPoint3D(PointZ(6, 8, 24).Get(), kovaExtendTangentAtTo, made.Address()), S_OK);
  ExpectAt(made.Get(), 6, 8, 24);

  // The distance in space to another line: the same line, and one lifted by 5 (5 across the
  // direction's slope: 5 * 5 / 13).
  ComPtr<ILine2> lifted = Line13();
  ASSERT_EQ(As<ISegmentZ2>(lifted)->SetZs(5, 17), S_OK);
  double distance = -1;
  EXPECT_EQ(proximity->ReturnDistance3D(As<IGeometry>(Line13()).Get(), &distance), S_OK);
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(proximity->ReturnDistance3D(As<IGeometry>(lifted).Get(), &distance), S_OK);
  EXPECT_NEAR(distance, 25.0 / 13, 1e-12);
}

TEST_F(Line3DClient, ALineWithoutZIsRefusedWithARecord) {
  ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
  WKSPoint f{0, 0}, t{3, 4};
  line->PutWKSCoords(&f, &t);
  double length = 0;
  EXPECT_EQ(As<ICurve3D>(line)->get_Length3D(&length), VX_E_NOT_Z_AWARE);
  ErrorRecordTaken r = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_ICurve3D));
  EXPECT_EQ(r.source, L"\"kova.Line\"");
  EXPECT_EQ(r.description, L"The geometry is not aware of Z values.");

  ComPtr<IPoint> made;
  EXPECT_EQ(As<IProximityOperator3D>(line)->ReturnNearestPoint3D(PointZ(0, 0, 0).Get(), kovaNoExtension,
                                                                  made.Address()),
            VX_E_NOT_Z_AWARE);
  EXPECT_FALSE(made);
  EXPECT_TRUE(IsEqualGUID(TakeErrorRecord().iid, IID_IProximityOperator3D));
}

}  // namespace

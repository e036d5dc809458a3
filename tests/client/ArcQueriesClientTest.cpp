// The circular arc's curve and segment queries through COM only, on arcs read from their curve
// records: lengths, points with interpolated Z, nearest points, corrections for ring area and
// centroid, deviation from a line, curvature, and the error records of an empty arc.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Doubles as "no value": ArcOf takes a NaN z0 to mean no Z, and it must be tested with std::isnan
// because NaN never compares equal, even to itself.
const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);

class ArcQueriesClient : public VexaClient {
 protected:
  // The arc of a center-form record (flags: 8 counter-clockwise, 16 minor, 32 line, 64 point),
  // with Z values at the ends when given.
  ComPtr<ISegment> ArcOf(WKSPoint from, WKSPoint to, double a, double b, uint32_t flags, double z0 = c_NaN,
                         double z1 = c_NaN) {
    // Packed layout: type at byte 0, a at 4, b at 12, flags at 20, 24 bytes in all. Copying field
    // by field avoids the padding that a struct with 8-byte aligned doubles would insert.
    std::vector<BYTE> record(24);
    const int32_t type = 1;
    std::memcpy(record.data(), &type, 4);
    std::memcpy(record.data() + 4, &a, 8);
    std::memcpy(record.data() + 12, &b, 8);
    std::memcpy(record.data() + 20, &flags, 4);
    double zs[2] = {z0, z1};
    ComPtr<IKOVASegment> arc = New<IKOVASegment>(CLSID_CircularArc);
    LONG read = 0;
    // z0 alone decides whether Z is passed, so a z1 without z0 is ignored. EXPECT is used because
    // gtest's ASSERT macros can't return from a non-void function; after a failed import the arc
    // is still returned.
    EXPECT_EQ(arc->ImportFromKOVASegment(&from, &to, std::isnan(z0) ? nullptr : zs, nullptr, nullptr, 24,
                                         record.data(), &read),
              S_OK);
    return As<ISegment>(arc);
  }
  // The counter-clockwise half circle from (1, 0) to (-1, 0) about the origin, Z 10 to 20.
  ComPtr<ISegment> Half() { return ArcOf({1, 0}, {-1, 0}, 0, 0, 8 | 16, 10, 20); }

  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  static WKSPoint Coords(IPoint* p) {
    // Starting from NaN makes a query that writes nothing fail the later comparisons, since NaN is
    // neither near nor equal to anything.
    WKSPoint c{c_NaN, c_NaN};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }
};

TEST_F(ArcQueriesClient, LengthsOfProperLineAndPointArcs) {
  // With flags 0 the arc is neither counter-clockwise nor minor, so (1e9, 0) to (0, 1e9) runs the
  // long way round: 270 degrees, or 1.5 pi times the radius.
  struct {
    const char* name;
    ComPtr<ISegment> arc;
    double length;
  } const cases[] = {
      {"quarter of radius 2", ArcOf({2, 0}, {0, 2}, 0, 0, 8 | 16), c_Pi},
      {"clockwise three quarters of radius 1e9", ArcOf({1e9, 0}, {0, 1e9}, 0, 0, 0), 1.5 * c_Pi * 1e9},
      {"quarter of radius 1e-9", ArcOf({1e-9, 0}, {0, 1e-9}, 0, 0, 8 | 16), c_Pi / 2 * 1e-9},
      {"line arc", ArcOf({0, 0}, {3, 4}, 0, 0, 32), 5},
      {"point arc", ArcOf({1, 1}, {1, 1}, 0, 1, 64 | 16), 0},
  };
  for (const auto& c : cases) {
    // Not 0, which is the point arc's expected length and would hide an output left unwritten.
    double length = -1;
    ASSERT_EQ(c.arc->get_Length(&length), S_OK) << c.name;
    // The tolerance is relative for long arcs and absolute for short ones: about 4.7e-5 for the
    // 4.7e9 length, but 1e-14 for the 1.6e-9 one.
    EXPECT_NEAR(length, c.length, 1e-14 * (1 + c.length)) << c.name;
  }
}

TEST_F(ArcQueriesClient, PointsAndNearestPointsCarryInterpolatedZ) {
  ComPtr<ISegment> half = Half();
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  // Halfway along is the top, (0, 1), with Z 10 + 0.5 * (20 - 10) = 15.
  ASSERT_EQ(half->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, p.Get()), S_OK);
  double z = 0;
  p->get_Z(&z);
  EXPECT_NEAR(Coords(p.Get()).Y, 1, 1e-15);
  EXPECT_DOUBLE_EQ(z, 15);

  // (0, 2) lies one unit above the top of the arc, so the nearest point is at ratio 0.5 and
  // distance 1. Counter-clockwise travel keeps the center on the left, which puts this outside
  // point on the right.
  ComPtr<IPoint> q = NewPoint(0, 2), out = New<IPoint>(CLSID_Point);
  double along = 0, from = 0;
  VARIANT_BOOL right = VARIANT_FALSE;
  ASSERT_EQ(half->QueryPointAndDistance(kovaNoExtension, q.Get(), VARIANT_TRUE, out.Get(), &along, &from, &right),
            S_OK);
  EXPECT_NEAR(along, 0.5, 1e-15);
  EXPECT_NEAR(from, 1, 1e-15);
  EXPECT_EQ(right, VARIANT_TRUE);

  ComPtr<IPoint> nearest = New<IPoint>(CLSID_Point);
  // The query point was given no Z, so the 15 has to come from the arc.
  ASSERT_EQ(As<IProximityOperator>(half)->QueryNearestPoint(q.Get(), kovaNoExtension, nearest.Get()), S_OK);
  nearest->get_Z(&z);
  EXPECT_NEAR(Coords(nearest.Get()).X, 0, 1e-15);
  EXPECT_DOUBLE_EQ(z, 15);

  ComPtr<IPoint> to = New<IPoint>(CLSID_Point);
  ASSERT_EQ(half->QueryToPoint(to.Get()), S_OK);
  to->get_Z(&z);
  // Exact comparison: the end must come back as imported, without rounding from sine or cosine.
  EXPECT_EQ(Coords(to.Get()).X, -1);
  EXPECT_EQ(z, 20);
}

TEST_F(ArcQueriesClient, RingCorrectionsDeviationAndCurvature) {
  ComPtr<ISegment> half = Half();
  double area = 0, x = 1, y = 0;
  // The half disc between arc and chord has area pi / 2; the expected sign is negative for a
  // counter-clockwise arc.
  ASSERT_EQ(half->QueryAreaCorrection(&area), S_OK);
  EXPECT_NEAR(area, -c_Pi / 2, 1e-15);
  // The expected y is a first moment, not a centroid: the half disc's centroid height 4 / (3 pi)
  // times its area pi / 2 gives 2 / 3, with the same sign as the area.
  ASSERT_EQ(half->QueryCentroidCorrection(&x, &y, &area), S_OK);
  EXPECT_NEAR(x, 0, 1e-15);
  EXPECT_NEAR(y, -2.0 / 3, 1e-15);

  // The line is the arc's own chord, so the farthest point is the top, 1 away and halfway along.
  WKSPoint a{1, 0}, b{-1, 0}, far{};
  double maximum = 0, ratio = 0;
  ASSERT_EQ(half->MaxDistanceFromLine(&a, &b, 0, 0, 1, &maximum, &ratio, &far), S_OK);
  EXPECT_NEAR(maximum, 1, 1e-15);
  EXPECT_NEAR(ratio, 0.5, 1e-15);

  double curvature = 0;
  // Without flag 8 the arc is clockwise, so the curvature of radius 4 is expected as -1/4.
  ComPtr<ISegment> clockwise = ArcOf({4, 0}, {0, -4}, 0, 0, 16);
  ASSERT_EQ(clockwise->QueryCurvature(0.5, VARIANT_TRUE, &curvature, nullptr), S_OK);
  EXPECT_DOUBLE_EQ(curvature, -0.25);
  // The distance is expected back unchanged; dividing by the length pi would give about 2.39.
  ASSERT_EQ(half->ConvertDistanceMeasureToRatio(7.5, &ratio), S_OK);
  EXPECT_EQ(ratio, 7.5);
}

TEST_F(ArcQueriesClient, EmptyArcsNameTheInterfaceInTheirErrorRecords) {
  ComPtr<ISegment> empty = New<ISegment>(CLSID_CircularArc);
  ComPtr<IPoint> p = NewPoint(1, 2), q = NewPoint(3, 4);
  double d = 0;
  // The lambdas capture by reference, so they must run while the arc, the points and d are in
  // scope.
  struct {
    const char* name;
    const IID* iid;
    std::function<HRESULT()> call;
  } const cases[] = {
      {"get_Length", &IID_ICurve, [&] { return empty->get_Length(&d); }},
      {"QueryPoint", &IID_ICurve, [&] { return empty->QueryPoint(kovaNoExtension, 0, VARIANT_TRUE, p.Get()); }},
      {"QueryNearestPoint", &IID_IProximityOperator,
       [&] { return As<IProximityOperator>(empty)->QueryNearestPoint(q.Get(), kovaNoExtension, p.Get()); }},
  };
  for (const auto& c : cases) {
    // Called only to clear any earlier error, so the record taken below belongs to this case.
    TakeErrorText();
    EXPECT_EQ(c.call(), VX_E_EMPTY) << c.name;
    ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid)) << c.name;
    // rfind with position 0 is a prefix test: the source must begin with a quotation mark and then
    // kova.
    EXPECT_EQ(r.source.rfind(L"\"kova.", 0), 0u) << c.name;
    EXPECT_FALSE(r.description.empty()) << c.name;
  }
  // The nearest-point query's refusal, with nothing handed out.
  IEnumPointAndDistance* points = nullptr;
  EXPECT_EQ(As<ICurve3>(empty)->QueryPointsAndDistances(kovaNoExtension, 1, q.Get(), VARIANT_FALSE, &d, &points),
            VX_E_EMPTY);
  // The failing call is still expected to leave NaN in d, which began as 0 and is shared with the
  // get_Length case.
  EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(points, nullptr);
  EXPECT_FALSE(TakeErrorText().empty());
}

}  // namespace

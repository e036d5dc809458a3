// Every point of a polyline nearest to a query point, with distances along, through COM.
#include <gtest/gtest.h>

#include <cmath>

#include "PolylineNetworkClient.h"

namespace {

// Asks polylines for the places nearest to a query point and checks the records that come back:
// part, segment, distance along and coordinates. QueryPointsAndDistances hands out an enumerator;
// Next steps to a record, and the getters for distance along and side then speak of that record,
// so they have to be called before the next step. Read drains an enumerator in that order for the
// table test. The other tests step once by hand or check refusals.
class PolylinePointsAndDistances : public NetworkClient {
 protected:
  struct Found {
    LONG part, segment;
    double distance, x, y;
    bool operator==(const Found&) const = default;
  };

  static std::vector<Found> Read(IEnumPointAndDistance* e) {
    std::vector<Found> out;
    ComPtr<IPoint> p;
    LONG part = 0, segment = 0;
    while (e->Next(p.Address(), &part, &segment) == S_OK) {
      Found f{part, segment, 0, 0, 0};
      EXPECT_EQ(e->get_DistanceAlongCurve(&f.distance), S_OK);
      p->QueryCoords(&f.x, &f.y);
      out.push_back(f);
      // Empties the holder, releasing the point just read, before Next fills it again.
      p = ComPtr<IPoint>();
    }
    return out;
  }
};

TEST_F(PolylinePointsAndDistances, NearestPointsWithTheirDistancesAlong) {
  struct Case {
    const char* name;
    std::vector<Lines> polyline;
    LONG extension;
    double radius;
    double qx, qy;
    bool asRatio;
    // The distance from the query point to the curve, as opposed to the distance along it kept in
    // each record.
    double from;  // NaN: nothing found
    std::vector<Found> found;
  };
  const std::vector<Lines> line = {{{0, 0, 10, 0}}};
  const std::vector<Lines> square = {{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}}};
  const std::vector<Lines> corner = {{{0, 0, 5, 0}, {5, 0, 5, 5}}};
  const std::vector<Lines> twoParts = {{{0, 0, 10, 0}}, {{20, 0, 30, 0}}};
  // The extension column is cast to the enum: 1 lets the start be prolonged and 4 the end, as the
  // rows show. Along distances add up the parts without the gap between them: (25, 2) lies 5 into
  // the second part, so 10 + 5 = 15, and (33, -1) is 3 past the end, so 20 + 3 = 23. Before the
  // start they are negative: -5, or -5 / 10 = -0.5 as a ratio. At the corner the one record names
  // the later segment, 1.
  const Case cases[] = {
      {"inside a segment", line, 0, 5, 5, 3, false, 3, {{0, 0, 5, 5, 0}}},
      {"a vertex between two segments gives one record", corner, 0, 5, 6, -1, false, std::sqrt(2.0),
       {{0, 1, 5, 5, 0}}},
      {"places equally near, in order along", square, 0, 6, 5, 5, false, 5,
       {{0, 0, 5, 5, 0}, {0, 1, 15, 10, 5}, {0, 2, 25, 5, 10}}},
      {"the second part, measured over all parts", twoParts, 0, 5, 25, 2, false, 2, {{1, 0, 15, 25, 0}}},
      {"nearer the prolongation before the start", line, 1, 10, -5, 1, false, 1, {{0, 0, -5, -5, 0}}},
      {"the same as a ratio", line, 1, 10, -5, 1, true, 1, {{0, 0, -0.5, -5, 0}}},
      {"the end as a ratio is 1", line, 0, 5, 12, 0, true, 2, {{0, 0, 1, 10, 0}}},
      {"a one-part polyline's end is prolonged too", line, 4, 10, 15, 1, false, 1, {{0, 0, 15, 15, 0}}},
      {"the last part's end is prolonged", twoParts, 4, 10, 33, -1, false, 1, {{1, 0, 23, 33, 0}}},
      {"no limit", line, 0, -1, 5, 300, false, 300, {{0, 0, 5, 5, 0}}},
      {"nothing within the radius", line, 0, 1, 5, 3, false, NAN, {}},
  };
  for (const Case& c : cases) {
    ComPtr<IPolyline5> polyline = Network(c.polyline);
    double from = 0;
    ComPtr<IEnumPointAndDistance> e;
    ASSERT_EQ(polyline->QueryPointsAndDistances(static_cast<kovaSegmentExtension>(c.extension), c.radius,
                                                NewPoint(c.qx, c.qy).Get(), c.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                                &from, e.Address()),
              S_OK)
        << c.name;
    // Nothing within the radius is still S_OK: the distance comes back as NaN and the enumerator
    // stays null. NaN equals nothing, itself included, hence isnan.
    if (std::isnan(c.from)) {
      EXPECT_TRUE(std::isnan(from)) << c.name;
      EXPECT_FALSE(e) << c.name;
      continue;
    }
    EXPECT_NEAR(from, c.from, 1e-9) << c.name;
    // Fatal, because Read calls through the pointer.
    ASSERT_TRUE(e) << c.name;
    const std::vector<Found> got = Read(e.Get());
    // Guards the loop, which indexes both lists by the same number.
    ASSERT_EQ(got.size(), c.found.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].part, c.found[i].part) << c.name << " " << i;
      EXPECT_EQ(got[i].segment, c.found[i].segment) << c.name << " " << i;
      EXPECT_NEAR(got[i].distance, c.found[i].distance, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(got[i].x, c.found[i].x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(got[i].y, c.found[i].y, 1e-9) << c.name << " " << i;
    }
  }
}

// The side is told per point: above an eastward line is its left.
TEST_F(PolylinePointsAndDistances, SideOfTheQueryPoint) {
  ComPtr<IPolyline5> polyline = Network({{{0, 0, 10, 0}}});
  for (double y : {3.0, -3.0}) {
    ComPtr<IEnumPointAndDistance> e;
    // The distance output may be null; the call still succeeds and hands out its records.
    ASSERT_EQ(polyline->QueryPointsAndDistances(kovaNoExtension, 5, NewPoint(4, y).Get(), VARIANT_FALSE, nullptr,
                                                e.Address()),
              S_OK);
    ComPtr<IPoint> p;
    LONG part = 0, segment = 0;
    // The side belongs to a record, so the enumerator has to be stepped onto one before it is
    // asked.
    ASSERT_EQ(e->Next(p.Address(), &part, &segment), S_OK);
    VARIANT_BOOL right = VARIANT_TRUE;
    e->get_OnRightSide(&right);
    // Compared as a truth value because VARIANT_TRUE is -1. At y 3 the point is on the left and
    // the preset VARIANT_TRUE has to be overwritten; at y -3 it is on the right.
    EXPECT_EQ(right != 0, y < 0) << y;
  }
}

// The records' enumerator is an IEnumVertex with four operations of its own after the
// eighteen; the bare-coordinate step of IEnumVertex2 is not among them.
TEST_F(PolylinePointsAndDistances, TheEnumeratorIsNoIEnumVertex2) {
  ComPtr<IPolyline5> polyline = Network({{{0, 0, 10, 0}}});
  ComPtr<IEnumPointAndDistance> e;
  ASSERT_EQ(polyline->QueryPointsAndDistances(kovaNoExtension, 5, NewPoint(4, 3).Get(), VARIANT_FALSE, nullptr,
                                              e.Address()),
            S_OK);
  ComPtr<IEnumVertex2> wks;
  EXPECT_EQ(e->QueryInterface(IID_IEnumVertex2, wks.VoidAddress()), E_NOINTERFACE);
  EXPECT_FALSE(wks);
  ComPtr<IEnumVertex> vertices;
  ASSERT_EQ(e->QueryInterface(IID_IEnumVertex, vertices.VoidAddress()), S_OK);
  ComPtr<IPoint> p;
  LONG part = -1, segment = -1;
  ASSERT_EQ(vertices->Next(p.Address(), &part, &segment), S_OK);
  double along = 0;
  // Stepped through IEnumVertex but read through the original pointer: both interfaces share one
  // position. The foot of (4, 3) on the line is (4, 0), 4 along.
  ASSERT_EQ(e->get_DistanceAlongCurve(&along), S_OK);
  EXPECT_EQ(along, 4);
}

TEST_F(PolylinePointsAndDistances, RefusedArguments) {
  ComPtr<IPolyline5> polyline = Network({{{0, 0, 10, 0}}});
  ComPtr<IEnumPointAndDistance> e;
  double from = 0;
  EXPECT_EQ(polyline->QueryPointsAndDistances(kovaNoExtension, 1, nullptr, VARIANT_FALSE, &from, e.Address()),
            E_POINTER);
  EXPECT_EQ(polyline->QueryPointsAndDistances(kovaNoExtension, 1, NewPoint(0, 0).Get(), VARIANT_FALSE, &from,
                                              nullptr),
            E_POINTER);
  // -1 stands for no limit, so -2 is the negative radius to be refused.
  EXPECT_EQ(polyline->QueryPointsAndDistances(kovaNoExtension, -2, NewPoint(0, 0).Get(), VARIANT_FALSE, &from,
                                              e.Address()),
            E_INVALIDARG);
  // Taken straight after the refused call, before another call can replace the record. It names
  // ICurve3 although the call went through IPolyline5.
  const ErrorRecordTaken record = TakeErrorRecord();
  EXPECT_EQ(record.iid, IID_ICurve3);
  EXPECT_NE(record.description.find(L"search radius"), std::wstring::npos);
  EXPECT_FALSE(e);

  // Through ICurve3 the same operation answers.
  ComPtr<ICurve3> curve;
  ASSERT_EQ(polyline->QueryInterface(IID_ICurve3, curve.VoidAddress()), S_OK);
  ASSERT_EQ(curve->QueryPointsAndDistances(kovaNoExtension, 5, NewPoint(5, 1).Get(), VARIANT_FALSE, &from,
                                           e.Address()),
            S_OK);
  EXPECT_EQ(from, 1);
}

}  // namespace

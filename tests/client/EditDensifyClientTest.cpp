// Densification through the class factory and COM: the mapping records of the Ex forms (the
// segments they hand over, the indexes they name, the pieces an arc needs by the circle's
// closed form) freed the way the public header says, both reporting modes, and the refusals.
#include <cmath>
#include <vector>

#include "EditSplitClient.h"
#include "vexa/platform/winapi.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class EditDensifyClient : public EditClient {
 protected:
  static void Free(LONG count, kovaOriginalSegmentMapping* records) {
    for (LONG i = 0; i < count; ++i) records[i].segment->Release();
    CoTaskMemFree(records);
  }
};

TEST_F(EditDensifyClient, MappingsNameTheReplacementOfEachSegment) {
  // A line of 10, a quarter arc of radius 10, a line of 2; lines cut at 4, the arc within
  // 0.01, which by the sagitta r (1 - cos(sweep / 2n)) needs 18 chords.
  const LONG arcPieces = static_cast<LONG>(std::ceil((kPi / 2) / (2 * std::acos(1 - 0.01 / 10))));
  ASSERT_EQ(arcPieces, 18);
  struct Record {
    kovaGeometryType kind;
    LONG first, count;
    double length;
  } expected[] = {
      {kovaGeometryLine, 0, 3, 10},
      {kovaGeometryCircularArc, 3, arcPieces, 5 * kPi},
      {kovaGeometryLine, 3 + arcPieces, 1, 2},
  };
  for (bool reportUnchanged : {false, true}) {
    SCOPED_TRACE(reportUnchanged);
    ComPtr<IPolycurve3> curve = MakeCurved({0, 0, 10, 0, 20, 10, 22, 10}, {{1, 10, 10}});
    LONG count = -1;
    kovaOriginalSegmentMapping* records = nullptr;
    ASSERT_EQ(curve->DensifyEx(4, 0.01, reportUnchanged ? VARIANT_TRUE : VARIANT_FALSE, &count, &records), S_OK);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(count, reportUnchanged ? 3 : 2);
    for (LONG i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      kovaGeometryType kind = kovaGeometryNull;
      records[i].segment->get_GeometryType(&kind);
      EXPECT_EQ(kind, expected[i].kind);
      double length = 0;
      records[i].segment->get_Length(&length);
      EXPECT_NEAR(length, expected[i].length, 1e-9);
      EXPECT_EQ(records[i].partIndex, 0);
      EXPECT_EQ(records[i].firstSegmentIndex, expected[i].first);
      EXPECT_EQ(records[i].segmentCount, expected[i].count);
    }
    Free(count, records);
    // The chords stay inside the arc's box.
    const WKSEnvelope e = Extent(curve.Get());
    EXPECT_NEAR(e.XMax, 22, 1e-9);
    EXPECT_NEAR(e.YMax, 10, 1e-9);
  }
}

TEST_F(EditDensifyClient, ByAngleTurnsNoChordMoreThanTheAngle) {
  struct Case {
    double angle;
    LONG pieces;
  } cases[] = {{kPi / 36, 18}, {kPi / 4, 2}, {-1, 9}};  // -1: the default turn, pi / 18
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ComPtr<IPolycurve3> curve = MakeCurved({10, 0, 0, 10}, {{0, 0, 0}});
    LONG count = -1;
    kovaOriginalSegmentMapping* records = nullptr;
    ASSERT_EQ(curve->DensifyByAngleEx(0, c.angle, VARIANT_FALSE, &count, &records), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].segmentCount, c.pieces);
    Free(count, records);
  }
}

TEST_F(EditDensifyClient, ZeroLengthPartsVanishAndMoveLaterPartIndexesDown) {
  ComPtr<IPolycurve3> line = Make({{5, 5, 5, 5}, {0, 0, 20, 0}});
  LONG count = -1;
  kovaOriginalSegmentMapping* records = nullptr;
  ASSERT_EQ(line->DensifyEx(5, 0, VARIANT_FALSE, &count, &records), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(records[0].partIndex, 0);
  EXPECT_EQ(records[0].segmentCount, 5);
  Free(count, records);
  EXPECT_EQ(PartCount(line.Get()), 1);
}

TEST_F(EditDensifyClient, RefusalsLeaveTheGeometryAsItWas) {
  ComPtr<IPolycurve3> line = Make({{0, 0, 1e7, 0}});
  LONG count = 0;
  kovaOriginalSegmentMapping* records = nullptr;
  EXPECT_EQ(line->DensifyEx(1, 0, VARIANT_TRUE, nullptr, &records), E_POINTER);
  EXPECT_EQ(line->DensifyEx(1, 0, VARIANT_TRUE, &count, nullptr), E_POINTER);
  EXPECT_EQ(line->DensifyByAngleEx(1, 0, VARIANT_TRUE, nullptr, nullptr), E_POINTER);
  // More pieces than a line can make: refused, and the line is still one segment.
  EXPECT_TRUE(FAILED(line->Densify(1e-3, 0)));
  ASSERT_EQ(line->DensifyEx(0, 0, VARIANT_TRUE, &count, &records), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(records[0].segmentCount, 1);
  Free(count, records);
  // An empty geometry gives an empty array that is freed all the same.
  ComPtr<IPolycurve3> empty = New<IPolycurve3>(CLSID_Polyline);
  records = nullptr;
  ASSERT_EQ(empty->DensifyEx(1, 0, VARIANT_TRUE, &count, &records), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_NE(records, nullptr);
  Free(count, records);
}

}  // namespace

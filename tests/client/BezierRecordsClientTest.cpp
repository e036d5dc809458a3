// The Bezier curve's curve record, drawing record and chord-length tangents through COM only:
// records byte for byte and back, refusals that leave the curve as it was with their error
// records, the integer drawing record, and curves built from tangent lines.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Type word and the inner control points: the bytes after the start-vertex index.
std::vector<BYTE> Record(int32_t type, double x1, double y1, double x2, double y2) {
  // 36 bytes in all: the 4-byte type word, then four doubles from offset 4. That offset is not a
  // multiple of 8, so the values are copied with memcpy rather than written through a double
  // pointer.
  std::vector<BYTE> out(36);
  const double body[4] = {x1, y1, x2, y2};
  std::memcpy(out.data(), &type, 4);
  std::memcpy(out.data() + 4, body, 32);
  return out;
}

// CurveFrom imports a record between two ends and Export writes it out again. ControlPoints builds
// on Export, so a test that checks inner points also depends on the export working.
class BezierRecordsClient : public VexaClient {
 protected:
  // The record holds the inner points only, so the ends are passed beside it. zs, when given,
  // points to two values, one for each end.
  ComPtr<IKOVASegment2> CurveFrom(WKSPoint from, WKSPoint to, std::vector<BYTE> record, double* zs = nullptr) {
    ComPtr<IKOVASegment2> curve = New<IKOVASegment2>(CLSID_BezierCurve);
    LONG read = 0;
    EXPECT_EQ(curve->ImportFromKOVASegment(&from, &to, zs, nullptr, nullptr, 36, record.data(), &read), S_OK);
    EXPECT_EQ(read, 36);
    return curve;
  }

  static std::vector<BYTE> Export(IKOVASegment2* curve, short option = 0) {
    // The 0xEE filler makes a byte that the export leaves unwritten show up in a comparison of
    // whole records. written carries the room in and the count out.
    std::vector<BYTE> out(36, 0xEE);
    LONG written = 36;
    EXPECT_EQ(curve->ExportToKOVASegment2(option, out.data(), &written), S_OK);
    EXPECT_EQ(written, 36);
    return out;
  }

  static std::vector<WKSPoint> ControlPoints(IUnknown* curve) {
    // The ends through the segment, the inner points through the record.
    ComPtr<ISegment> s = As<ISegment>(curve);
    WKSPoint from{}, to{};
    s->QueryWKSFromPoint(&from);
    s->QueryWKSToPoint(&to);
    std::vector<BYTE> r = Export(As<IKOVASegment2>(curve).Get());
    double inner[4];
    // Offset 4 skips the type word; the next 32 bytes are x1, y1, x2, y2.
    std::memcpy(inner, r.data() + 4, 32);
    return {from, {inner[0], inner[1]}, {inner[2], inner[3]}, to};
  }
};

TEST_F(BezierRecordsClient, RecordsRoundTripByteForByte) {
  // The second record holds a huge value, the smallest subnormal double and a negative zero.
  // Comparing bytes catches a lost sign that comparing doubles would miss, since -0.0 == 0.0.
  const std::vector<BYTE> records[] = {
      Record(4, 1, 2, 3, 2),
      Record(4, -1e300, 5e-324, 0.1, -0.0),
      Record(4, 1.5, 1.5, 2.5, 2.5),  // on the chord
  };
  for (const auto& record : records) {
    ComPtr<IKOVASegment2> curve = CurveFrom({0, 0}, {4, 4}, record);
    LONG size = 0;
    EXPECT_EQ(curve->get_KOVASegmentSize(&size), S_OK);
    // Four bytes more than the 36 exported here: the size also counts the start-vertex index,
    // which these records leave out.
    EXPECT_EQ(size, 40);
    EXPECT_EQ(Export(curve.Get()), record);
    EXPECT_EQ(Export(curve.Get(), 1), record);
    ComPtr<IKOVASegment2> back = CurveFrom({0, 0}, {4, 4}, Export(curve.Get()));
    EXPECT_EQ(Export(back.Get()), record);
  }
}

// A closed curve whose inner points collapse it to a point: read and written again between the
// same ends it is the same point with the same bytes, the sign of a zero included.
TEST_F(BezierRecordsClient, AClosedCurveThatCollapsesReadsBackAsTheSamePoint) {
  // Compares bit patterns because -0.0 and 0.0 are equal as doubles, which would hide an end whose
  // sign had changed.
  auto endBits = [](IUnknown* curve) {
    ComPtr<ISegment> s = As<ISegment>(curve);
    WKSPoint from{}, to{};
    s->QueryWKSFromPoint(&from);
    s->QueryWKSToPoint(&to);
    return std::vector<uint64_t>{std::bit_cast<uint64_t>(from.X), std::bit_cast<uint64_t>(from.Y),
                                 std::bit_cast<uint64_t>(to.X), std::bit_cast<uint64_t>(to.Y)};
  };
  struct Case {
    const char* name;
    WKSPoint from, to;
    std::vector<BYTE> record;
  } cases[] = {
      // The ends are one point written as -0 and +0; the inner points lie on one line through it.
      {"zeros of both signs, inner points on a line", {0, -0.0}, {0, 0}, Record(4, 1, 2, 0.5, 1)},
      {"zeros of both signs, second inner point at the ends", {0, -0.0}, {0, 0},
       Record(4, 1, 2.000000000029104, 6e-269, 3e-322)},
      {"zeros of both signs the other way", {-0.0, 0}, {0, 0}, Record(4, 3, 1, -6, -2)},
      // Closed but not collapsed, and open: the record stands as read.
      {"closed loop", {0, -0.0}, {0, 0}, Record(4, 1, 2, -1, 2)},
      {"open curve", {0, -0.0}, {4, 0}, Record(4, 1, 2, 3, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IKOVASegment2> once = CurveFrom(c.from, c.to, c.record);
    // The second import gets the original ends again, with the first export as its record. Both
    // results are compared with each other and not with c.record, so the first import may settle a
    // collapsed curve on other bytes, but the second must then change nothing.
    ComPtr<IKOVASegment2> twice = CurveFrom(c.from, c.to, Export(once.Get()));
    EXPECT_EQ(Export(twice.Get()), Export(once.Get()));
    EXPECT_EQ(endBits(twice.Get()), endBits(once.Get()));
  }
}

TEST_F(BezierRecordsClient, RefusalsKeepTheCurveAndNameTheirCause) {
  struct Case {
    const char* name;
    std::vector<BYTE> record;
    LONG room;
    HRESULT hr;
  } const cases[] = {
      {"wrong type", Record(2, 1, 2, 3, 2), 36, VX_E_WRONG_TYPE},
      {"short room", Record(4, 1, 2, 3, 2), 20, VX_E_BAD_VALUE},
      {"not a number", Record(4, 1, 2, std::nan(""), 2), 36, VX_E_BAD_VALUE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The curve starts with Zs 7 and 8 and ends at x = 0 and 4. The refused import brings other
    // ends (10 and 20) and no Zs, so a partly applied import would show. read starts at -1 to
    // prove that the refusal sets it to 0.
    double zs[2] = {7, 8};
    ComPtr<IKOVASegment2> curve = CurveFrom({0, 0}, {4, 0}, Record(4, 1, 2, 3, 2), zs);
    std::vector<BYTE> bytes = k.record;
    WKSPoint from{10, 10}, to{20, 20};
    LONG read = -1;
    EXPECT_EQ(curve->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, k.room, bytes.data(), &read), k.hr);
    ErrorRecordTaken r = TakeErrorRecord(k.hr);
    // The error record names IKOVASegment although the call goes through an IKOVASegment2 pointer.
    EXPECT_EQ(r.iid, IID_IKOVASegment);
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"");
    EXPECT_FALSE(r.description.empty());
    EXPECT_EQ(read, 0);
    std::vector<WKSPoint> p = ControlPoints(curve.Get());
    EXPECT_EQ(p[0].X, 0);
    EXPECT_EQ(p[3].X, 4);
    EXPECT_EQ(p[1].Y, 2);
    double z0 = 0, z1 = 0;
    EXPECT_EQ(As<ISegment>(curve.Get())->QueryVertexAttributes(kovaAttrZ, &z0, &z1), S_OK);
    EXPECT_EQ(z0, 7);
    EXPECT_EQ(z1, 8);
  }
  // An export with less room than its record writes nothing.
  ComPtr<IKOVASegment2> curve = CurveFrom({0, 0}, {4, 0}, Record(4, 1, 2, 3, 2));
  // One byte less than the 36 needed. The filler must survive whole, so a partial record counts as
  // a failure too.
  std::vector<BYTE> small(35, 0xEE);
  LONG written = 35;
  EXPECT_EQ(curve->ExportToKOVASegment(small.data(), &written), VX_E_BAD_VALUE);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(small, std::vector<BYTE>(35, 0xEE));
}

TEST_F(BezierRecordsClient, DrawingRecordOfTheControlPoints) {
  ComPtr<IKOVASegment2> curve = CurveFrom({0.5, -0.5}, {4, 4}, Record(4, 1.49, 2.5, -2.5, 3));
  ComPtr<IWin32Shape> shape = As<IWin32Shape>(curve.Get());
  std::vector<BYTE> out(40, 0xEE);
  BYTE* at = out.data();
  LONG size = 40;
  ASSERT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr), S_OK);
  EXPECT_EQ(size, 40);
  std::vector<int32_t> words(10);
  std::memcpy(words.data(), out.data(), 40);
  // After the two leading words come the four control points, rounded to integers with halves
  // going away from zero: (0.5, -0.5) gives 1, -1; (1.49, 2.5) gives 1, 3; (-2.5, 3) gives -3, 3.
  EXPECT_EQ(words, (std::vector<int32_t>{8, 4, 1, -1, 1, 3, -3, 3, 4, 4}));

  ComPtr<IWin32Shape> empty = New<IWin32Shape>(CLSID_BezierCurve);
  // size is room on the way in and bytes used on the way out, so it is set again before the call;
  // an empty curve succeeds with 0 bytes.
  size = 40;
  EXPECT_EQ(empty->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr), S_OK);
  EXPECT_EQ(size, 0);
}

TEST_F(BezierRecordsClient, NoWellKnownBinaryForm) {
  ComPtr<IWkbSegment> wkb = New<IWkbSegment>(CLSID_BezierCurve);
  LONG size = 0;
  EXPECT_EQ(wkb->get_WkbSegmentSize(&size), E_NOTIMPL);
}

TEST_F(BezierRecordsClient, CurveFromTangentLinesAndItsChordTangents) {
  ComPtr<ILine2> from = New<ILine2>(CLSID_Line), to = New<ILine2>(CLSID_Line);
  WKSPoint f0{0, 0}, f1{3, 0}, t0{9, 3}, t1{9, 0};
  ASSERT_EQ(from->PutWKSCoords(&f0, &f1), S_OK);
  ASSERT_EQ(to->PutWKSCoords(&t0, &t1), S_OK);
  ComPtr<IConstructBezierCurve> construct = New<IConstructBezierCurve>(CLSID_BezierCurve);
  ASSERT_EQ(construct->ConstructTangentsAtEndpoints(from.Get(), to.Get()), S_OK);
  std::vector<WKSPoint> p = ControlPoints(construct.Get());
  // The curve runs from the first line's start to the second line's end, each inner point a third
  // of its line away from that end: (0, 0) + (3, 0) / 3 = (1, 0) and (9, 0) + (0, 3) / 3 = (9, 1).
  const WKSPoint expected[4] = {{0, 0}, {1, 0}, {9, 1}, {9, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(p[i].X, expected[i].X);
    EXPECT_DOUBLE_EQ(p[i].Y, expected[i].Y);
  }
  // The refused call must leave the curve as built, because the tangent read below still expects
  // P1 at (1, 0).
  EXPECT_EQ(construct->ConstructTangentsAtEndpoints(nullptr, to.Get()), E_POINTER);

  // c = 3 (the chord is 9 long): the from tangent is (1, 0) / 3; (0, 1) puts P1 at (0, 3).
  ComPtr<IBezierCurve2> curve = As<IBezierCurve2>(construct.Get());
  ComPtr<IPoint> tangent = New<IPoint>(CLSID_Point);
  // Starts as true so that the false expected below proves the query wrote it.
  VARIANT_BOOL mark = VARIANT_TRUE;
  ASSERT_EQ(curve->QueryChordLengthTangentAtFrom(tangent.Get(), &mark), S_OK);
  double x = 0, y = 0;
  tangent->QueryCoords(&x, &y);
  EXPECT_DOUBLE_EQ(x, 1.0 / 3);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(mark, VARIANT_FALSE);
  tangent->PutCoords(0, 1);
  ASSERT_EQ(curve->SetChordLengthTangentAtFrom(tangent.Get(), VARIANT_TRUE), S_OK);
  p = ControlPoints(construct.Get());
  EXPECT_EQ(p[1].X, 0);
  EXPECT_EQ(p[1].Y, 3);
  // The point may be null when only the mark is wanted. The mark set through IBezierCurve2 is read
  // here through another interface of the same object.
  ASSERT_EQ(As<IBezierCurveGEN>(construct.Get())->QueryChordLengthTangentAtFrom(nullptr, &mark), S_OK);
  EXPECT_EQ(mark, VARIANT_TRUE);

  ComPtr<IBezierCurve2> empty = New<IBezierCurve2>(CLSID_BezierCurve);
  // An empty curve has no chord to scale the tangent by, so the call is refused; the error record
  // names IBezierCurve, not the IBezierCurve2 used for the call.
  EXPECT_EQ(empty->SetChordLengthTangentAtTo(tangent.Get(), VARIANT_TRUE), VX_E_EMPTY);
  EXPECT_EQ(TakeErrorRecord().iid, IID_IBezierCurve);
}

}  // namespace

// A Bezier curve read from a record and written again reads back, between the same ends, as the
// same curve with the same bytes: also a closed curve whose inner points collapse it to a point.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/segments.h"

namespace {

class BezierRecordReadBackClient : public VexaClient {
 protected:
  struct Read {
    ComPtr<IKOVASegment2> curve;
    std::vector<BYTE> record;
  };
  // A new curve from the record between the ends (Z, M and IDs given), and the record it writes.
  Read ReadRecord(WKSPoint from, WKSPoint to, std::vector<BYTE> record) {
    Read out{New<IKOVASegment2>(CLSID_BezierCurve), {}};
    double zs[2] = {0, 1}, ms[2] = {2, 3};
    LONG ids[2] = {4, 5}, read = 0;
    EXPECT_EQ(out.curve->ImportFromKOVASegment(&from, &to, zs, ms, ids, static_cast<LONG>(record.size()),
                                               record.data(), &read),
              S_OK);
    EXPECT_EQ(read, 36);
    out.record.assign(36, 0xEE);
    LONG written = 36;
    EXPECT_EQ(out.curve->ExportToKOVASegment2(0, out.record.data(), &written), S_OK);
    return out;
  }
  // The ends by their bits, so that the sign of a zero counts.
  static std::vector<uint64_t> EndBits(IUnknown* curve) {
    ComPtr<ISegment> s = As<ISegment>(curve);
    WKSPoint from{}, to{};
    s->QueryWKSFromPoint(&from);
    s->QueryWKSToPoint(&to);
    return {std::bit_cast<uint64_t>(from.X), std::bit_cast<uint64_t>(from.Y), std::bit_cast<uint64_t>(to.X),
            std::bit_cast<uint64_t>(to.Y)};
  }
};

std::vector<BYTE> Record(const double (&inner)[4]) {
  std::vector<BYTE> out(36);
  const int32_t type = 4;
  std::memcpy(out.data(), &type, 4);
  std::memcpy(out.data() + 4, inner, 32);
  return out;
}

TEST_F(BezierRecordReadBackClient, AClosedCurveThatCollapsesReadsBackAsTheSamePoint) {
  struct Case {
    const char* name;
    WKSPoint from, to;
    double inner[4];
  } cases[] = {
      // The ends are one point written as -0 and +0; the inner points lie on one line through it.
      {"zeros of both signs, inner points on a line", {0, -0.0}, {0, 0}, {1, 2, 0.5, 1}},
      {"zeros of both signs, second inner point at the ends", {0, -0.0}, {0, 0}, {1, 2.000000000029104, 6e-269, 3e-322}},
      {"zeros of both signs the other way", {-0.0, 0}, {0, 0}, {3, 1, -6, -2}},
      // Closed but not collapsed, and open: the record stands as read.
      {"closed loop", {0, -0.0}, {0, 0}, {1, 2, -1, 2}},
      {"open curve", {0, -0.0}, {4, 0}, {1, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read once = ReadRecord(c.from, c.to, Record(c.inner));
    Read twice = ReadRecord(c.from, c.to, once.record);
    EXPECT_EQ(twice.record, once.record);
    EXPECT_EQ(EndBits(twice.curve.Get()), EndBits(once.curve.Get()));
  }
}

}  // namespace

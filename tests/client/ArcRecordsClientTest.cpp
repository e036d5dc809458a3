// The circular arc's curve record and drawing record through COM only: the three record forms
// byte for byte and back, refusals that leave the arc as it was with their error records, and
// the integer drawing record.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

const double c_NaN = std::nan("");

// Type word, A, B, flag word: the bytes an arc's record holds after the start-vertex index.
std::vector<BYTE> Record(int32_t type, double a, double b, uint32_t flags) {
  std::vector<BYTE> out(24);
  std::memcpy(out.data(), &type, 4);
  std::memcpy(out.data() + 4, &a, 8);
  std::memcpy(out.data() + 12, &b, 8);
  std::memcpy(out.data() + 20, &flags, 4);
  return out;
}

class ArcRecordsClient : public VexaClient {
 protected:
  // An arc read from a record between two ends, with Z values when given.
  ComPtr<IKOVASegment2> ArcFrom(WKSPoint from, WKSPoint to, const std::vector<BYTE>& record, double* zs = nullptr) {
    ComPtr<IKOVASegment2> arc = New<IKOVASegment2>(CLSID_CircularArc);
    std::vector<BYTE> bytes = record;
    LONG read = 0;
    EXPECT_EQ(arc->ImportFromKOVASegment(&from, &to, zs, nullptr, nullptr, static_cast<LONG>(bytes.size()),
                                         bytes.data(), &read),
              S_OK);
    EXPECT_EQ(read, 24);
    return arc;
  }

  static std::vector<BYTE> Export(IKOVASegment2* arc, short option) {
    std::vector<BYTE> out(24, 0xEE);
    LONG written = 24;
    EXPECT_EQ(arc->ExportToKOVASegment2(option, out.data(), &written), S_OK);
    EXPECT_EQ(written, 24);
    return out;
  }
};

TEST_F(ArcRecordsClient, EveryFormRoundTripsByteForByte) {
  // Center form of the counter-clockwise quarter circle from (1, 0) to (0, 1); interior form
  // of a clockwise major arc; a point arc with its angles; a line arc; an empty arc.
  struct {
    const char* name;
    WKSPoint from, to;
    std::vector<BYTE> record;
  } const cases[] = {
      {"center form", {1, 0}, {0, 1}, Record(1, 0, 0, 8 | 16)},
      {"interior form", {2, 1}, {0, 3}, Record(1, 3, 2, 128)},
      {"point arc", {5, 5}, {5, 5}, Record(1, 1, -2, 64 | 16 | 2 | 4)},
      {"line arc", {0, 0}, {3, 4}, Record(1, 7, 8, 32)},
      {"empty arc", {c_NaN, c_NaN}, {c_NaN, c_NaN}, Record(1, c_NaN, c_NaN, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IKOVASegment2> arc = ArcFrom(c.from, c.to, c.record);
    LONG size = 0;
    ASSERT_EQ(arc->get_KOVASegmentSize(&size), S_OK);
    EXPECT_EQ(size, 28);  // with the start-vertex index the owning buffer writes
    for (short option : {short(0), short(1)}) {
      const std::vector<BYTE> written = Export(arc.Get(), option);
      ComPtr<IKOVASegment2> back = ArcFrom(c.from, c.to, written);
      EXPECT_EQ(Export(back.Get(), option), written) << option;
      if (option == 0 && std::string(c.name) == "center form") {
        EXPECT_EQ(written, c.record);
      }
    }
  }
}

TEST_F(ArcRecordsClient, TheInteriorFormIsTheMidPoint) {
  ComPtr<IKOVASegment2> arc = ArcFrom({1, 0}, {0, 1}, Record(1, 0, 0, 8 | 16));
  std::vector<BYTE> written = Export(arc.Get(), 1);
  double a = 0, b = 0;
  uint32_t flags = 0;
  std::memcpy(&a, written.data() + 4, 8);
  std::memcpy(&b, written.data() + 12, 8);
  std::memcpy(&flags, written.data() + 20, 4);
  EXPECT_NEAR(a, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(b, std::sqrt(0.5), 1e-15);
  EXPECT_EQ(flags, 8u | 16u | 128u);

  // Read back through the three points: the same circle.
  ComPtr<ICircularArc> back = As<ICircularArc>(ArcFrom({1, 0}, {0, 1}, written));
  double length = 0;
  ASSERT_EQ(As<ICurve>(back)->get_Length(&length), S_OK);
  EXPECT_NEAR(length, std::acos(-1.0) / 2, 1e-15);
}

TEST_F(ArcRecordsClient, RefusedRecordsKeepTheArcAndSayWhy) {
  double zs[2] = {7, 8};
  ComPtr<IKOVASegment2> arc = ArcFrom({1, 0}, {0, 1}, Record(1, 0, 0, 8 | 16), zs);
  const std::vector<BYTE> before = Export(arc.Get(), 0);
  struct {
    const char* name;
    std::vector<BYTE> record;
    LONG room;
    HRESULT expected;
    const IID* iid;  // the interface the record names
  } const cases[] = {
      {"short room", Record(1, 0, 0, 8), 20, VX_E_BAD_VALUE, &IID_IKOVASegment},
      {"no type word", Record(1, 0, 0, 8), 2, VX_E_BAD_VALUE, &IID_IKOVASegment},
      {"Bezier type", Record(4, 0, 0, 8), 24, VX_E_WRONG_TYPE, &IID_IKOVAShape},
      {"NaN center", Record(1, c_NaN, 0, 8), 24, VX_E_BAD_VALUE, &IID_IKOVASegment},
      {"infinite interior point", Record(1, INFINITY, 0, 128), 24, VX_E_BAD_VALUE, &IID_IKOVASegment},
      // Empty together with a line or a point: no arc is both.
      {"every flag", Record(1, 0, 0, 0xFFFFFFFFu), 24, VX_E_BAD_VALUE, &IID_IKOVASegment},
      {"empty line", Record(1, 0, 0, 1 | 32), 24, VX_E_BAD_VALUE, &IID_IKOVASegment},
      {"empty point", Record(1, 0, 0, 1 | 64 | 8), 24, VX_E_BAD_VALUE, &IID_IKOVASegment},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = c.record;
    bytes.resize(static_cast<size_t>(c.room));
    WKSPoint from{9, 9}, to{-9, -9};
    double otherZs[2] = {1, 2};
    LONG read = -1;
    EXPECT_EQ(arc->ImportFromKOVASegment(&from, &to, otherZs, nullptr, nullptr, c.room, bytes.data(), &read),
              c.expected);
    EXPECT_EQ(read, 0);
    ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_EQ(r.source.rfind(L"\"kova.", 0), 0u);
    EXPECT_FALSE(r.description.empty());
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid)) << GuidText(r.iid).c_str();
    EXPECT_EQ(Export(arc.Get(), 0), before);
    double z0 = 0, z1 = 0;
    As<ISegmentZ>(arc)->GetZs(&z0, &z1);
    EXPECT_EQ(z0, 7);
    EXPECT_EQ(z1, 8);
  }

  // Exports refuse less room than the record, writing nothing.
  std::vector<BYTE> small(23, 0xA5);
  LONG written = 23;
  EXPECT_EQ(arc->ExportToKOVASegment(small.data(), &written), VX_E_BAD_VALUE);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(small, std::vector<BYTE>(23, 0xA5));
}

TEST_F(ArcRecordsClient, WkbSegmentsAreNotImplemented) {
  ComPtr<IWkbSegment> wkb = As<IWkbSegment>(ArcFrom({1, 0}, {0, 1}, Record(1, 0, 0, 8 | 16)));
  LONG size = 0;
  TakeErrorText();
  EXPECT_EQ(wkb->get_WkbSegmentSize(&size), E_NOTIMPL);
  EXPECT_EQ(TakeErrorText(L"none"), L"none");
}

TEST_F(ArcRecordsClient, DrawingRecordsOfArcsAndLineArcs) {
  struct {
    const char* name;
    WKSPoint from, to;
    std::vector<BYTE> record;
    std::vector<int32_t> words;
  } const cases[] = {
      {"clockwise arc of radius 2.5", {12.5, 10}, {10, 7.5}, Record(1, 10, 10, 16), {6, 8, 13, 13, 8, 13, 10, 10, 8}},
      {"line arc", {-0.5, 0.5}, {4, 5}, Record(1, 0, 0, 32), {-1, 1, 4, 5}},
      {"box beyond 32 bits", {3e9, 0}, {0, 3e9}, Record(1, 0, 0, 8 | 16),
       {7, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0, INT32_MAX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IWin32Shape> shape = As<IWin32Shape>(ArcFrom(c.from, c.to, c.record));
    std::vector<int32_t> words(9, -1);
    BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
    LONG bytes = 36;
    ASSERT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &bytes, &cursor, 0, nullptr), S_OK);
    if (c.words.size() == 4) {
      EXPECT_EQ(bytes, 24);
      EXPECT_EQ(words[0], 2);
      EXPECT_EQ(words[1], 2);
      EXPECT_EQ(std::vector<int32_t>(words.begin() + 2, words.begin() + 6), c.words);
    } else {
      EXPECT_EQ(bytes, 36);
      EXPECT_EQ(words, c.words);
    }
  }
}

}  // namespace

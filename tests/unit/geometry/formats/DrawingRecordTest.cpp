// Drawing records of the point, multipoint and envelope: the words each writes (truncated or
// rounded as its form is), and the capacity contract they share: *size is the room on entry
// and the bytes written on return, and a record that does not fit is refused untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/formats/DrawingRecord.h"

namespace {

using namespace KOVA;

constexpr BYTE c_untouched = 0xCD;

// The geometry's IWin32Shape, owning one reference.
struct Shape {
  IWin32Shape* s = nullptr;
  explicit Shape(IUnknown* o) {
    EXPECT_EQ(o->QueryInterface(IID_IWin32Shape, reinterpret_cast<void**>(&s)), S_OK);
    o->Release();
  }
  ~Shape() {
    if (s) s->Release();
  }
};

struct Case {
  const char* name;
  std::function<IUnknown*()> make;
  std::vector<int32_t> words;  // empty: the geometry draws nothing
};

IUnknown* NewPoint(double x, double y) { return static_cast<IPoint*>(new Point(x, y, nullptr)); }
IUnknown* NewMultipoint(std::vector<WKSPoint> pts) {
  return static_cast<IMultipoint*>(new Multipoint(static_cast<LONG>(pts.size()), pts.data()));
}
IUnknown* NewEnvelope(double x0, double y0, double x1, double y1) {
  return static_cast<IEnvelope*>(new Envelope(x0, y0, x1, y1, nullptr));
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // A point is a bare pair, truncated toward zero and saturated.
      {"point truncates", [] { return NewPoint(2.9, -2.9); }, {2, -2}},
      {"point saturates", [] { return NewPoint(1e300, -1e300); }, {INT32_MAX, INT32_MIN}},
      {"empty point", [] { return static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))); }, {}},
      // A multipoint is a point list rounded half away from zero, with its count and end word.
      {"multipoint rounds",
       [] { return NewMultipoint({{2.5, -2.5}, {0.4, -0.4}, {1e12, -1e12}}); },
       {12, 3, 3, -3, 0, 0, INT32_MAX, INT32_MIN, 13}},
      {"empty multipoint", [] { return NewMultipoint({}); }, {}},
      // An envelope is the rectangle word with truncated corners and the end word.
      {"envelope truncates", [] { return NewEnvelope(0.9, -0.9, 2.5, 3.99); }, {9, 0, 0, 2, 3, 13}},
      {"empty envelope", [] { return static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))); },
       {13}},
  };
  return cases;
}

// Exports into a buffer that says it holds `capacity` bytes and has 8 more behind them.
HRESULT Export(IWin32Shape* s, LONG capacity, std::vector<BYTE>& out, LONG* written) {
  out.assign(static_cast<size_t>(capacity) + 8, c_untouched);
  BYTE* p = out.data();
  *written = capacity;
  return s->ExportToWin32Shape(nullptr, nullptr, written, &p, 0, nullptr);
}

bool Untouched(const std::vector<BYTE>& b, size_t from) {
  for (size_t i = from; i < b.size(); ++i)
    if (b[i] != c_untouched) return false;
  return true;
}

TEST(DrawingRecord, EachGeometryWritesItsWordsIntoExactlyItsRoom) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Shape shape(c.make());
    const LONG need = static_cast<LONG>(4 * c.words.size());
    std::vector<BYTE> out;
    LONG n = 0;
    ASSERT_EQ(Export(shape.s, need, out, &n), S_OK);
    EXPECT_EQ(n, need);
    std::vector<int32_t> words(c.words.size());
    if (need) std::memcpy(words.data(), out.data(), static_cast<size_t>(need));
    EXPECT_EQ(words, c.words);
    EXPECT_TRUE(Untouched(out, static_cast<size_t>(need)));
    // More room changes nothing: the record still reports its own size.
    ASSERT_EQ(Export(shape.s, need + 64, out, &n), S_OK);
    EXPECT_EQ(n, need);
    EXPECT_TRUE(Untouched(out, static_cast<size_t>(need)));
  }
}

TEST(DrawingRecord, ShortBufferIsRefusedWithoutWriting) {
  for (const Case& c : Cases()) {
    if (c.words.empty()) continue;
    SCOPED_TRACE(c.name);
    Shape shape(c.make());
    const LONG need = static_cast<LONG>(4 * c.words.size());
    for (LONG capacity : {need - 1, LONG{0}, LONG{-1}}) {
      SetErrorInfo(0, nullptr);
      std::vector<BYTE> out;
      LONG n = 0;
      EXPECT_EQ(Export(shape.s, capacity, out, &n), E_INVALIDARG) << capacity;
      EXPECT_EQ(n, 0);
      if (capacity >= 0) {
        EXPECT_TRUE(Untouched(out, 0));
      }
      IErrorInfo* info = nullptr;
      EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
      if (info) info->Release();
    }
  }
}

TEST(DrawingRecord, NullArgumentsAreRefused) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Shape shape(c.make());
    BYTE b[64];
    BYTE* p = b;
    LONG n = sizeof b;
    EXPECT_EQ(shape.s->ExportToWin32Shape(nullptr, nullptr, nullptr, &p, 0, nullptr), E_POINTER);
    EXPECT_EQ(shape.s->ExportToWin32Shape(nullptr, nullptr, &n, nullptr, 0, nullptr), E_POINTER);
  }
}

TEST(DrawingRecord, ConversionsSaturateAndRoundAwayFromZero) {
  struct {
    double c;
    int32_t truncated, rounded;
  } cases[] = {
      {2.5, 2, 3},   {-2.5, -2, -3}, {0.49, 0, 0},           {-0.49, 0, 0},
      {1e300, INT32_MAX, INT32_MAX}, {-1e300, INT32_MIN, INT32_MIN}, {2147483647.4, INT32_MAX, INT32_MAX},
      // The largest double below one half: adding one half to it rounds to 1.
      {0.49999999999999994, 0, 0}, {-0.49999999999999994, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Drawing::Truncated(c.c), c.truncated) << c.c;
    EXPECT_EQ(Drawing::Rounded(c.c), c.rounded) << c.c;
  }
  EXPECT_TRUE(Drawing::Fits(24, 24));
  EXPECT_FALSE(Drawing::Fits(23, 24));
  EXPECT_FALSE(Drawing::Fits(0x7FFFFFFF, Drawing::PolyPointsSize(0x7FFFFFFF)));
}

}  // namespace

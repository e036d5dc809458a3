// The multipatch's triangle list, OpenGL buffer and drawing records through COM only: counts
// and sizes, the refusal of a lone inner ring, the cache following the buffer, and the bytes of
// the buffer and the records.
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "support/ScaleTransformation.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/polycurve.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

// Reads one multipatch three ways through COM, as a triangle list, as an OpenGL buffer and as
// drawing records, and compares each with hand-worked numbers. Tests describe their parts with
// Layout, turn them into a live object with Imported, then pull results out through Export or
// Drawing, which copy the bytes into vectors before the checks. The values here are the part kinds
// that Layout stores beside each part's start, so they must stay equal to the ones the import
// expects.
enum Kind { Strip = 0, Fan = 1, Outer = 2, Inner = 3, First = 4, Ring = 5, Tris = 6 };

class MultiPatchTrianglesClient : public VexaClient {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so
  // can't be used in a function that returns one. A failed import is therefore recorded and the
  // test runs on.
  ComPtr<IKOVAShape2> Imported(const MultiPatchLayout& layout) {
    ComPtr<IKOVAShape2> mp;
    EXPECT_EQ(CoCreateInstance(CLSID_MultiPatch, nullptr, CLSCTX_INPROC_SERVER, IID_IKOVAShape2, mp.VoidAddress()),
              S_OK);
    std::vector<uint8_t> bytes = CurrentForm(layout);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
    return mp;
  }

  // Parts given as (kind, points X, Y, Z).
  static MultiPatchLayout Layout(const std::vector<std::pair<int, std::vector<double>>>& parts) {
    MultiPatchLayout s;
    for (const auto& [kind, xyz] : parts) {
      // The start is taken before this part's coordinates are appended, so it counts only the
      // points of earlier parts: two closed squares of 5 points start at 0 and 5. Swapping the two
      // statements would shift every start.
      s.parts.push_back({s.Points(), kind});
      s.xyz.insert(s.xyz.end(), xyz.begin(), xyz.end());
    }
    return s;
  }

  struct Triangles {
    HRESULT hr;
    LONG count, size;
    std::vector<WKSPointZ> vertices;
  };
  // The returned block stays the shape's own, which the VARIANT_FALSE check confirms, so it is
  // copied and not freed here. On a failed call the vertices stay empty and only hr is meaningful.
  static Triangles Export(IUnknown* mp) {
    Triangles t{};
    BYTE* block = nullptr;
    short allocated = -1;
    t.hr = As<ITriangulatedShape>(mp)->ExportToTriangulatedShape(&t.count, &block, &t.size, &allocated);
    if (SUCCEEDED(t.hr)) {
      EXPECT_EQ(allocated, VARIANT_FALSE);
      // A triangle takes 72 bytes: 3 vertices of 3 doubles. The size may exceed the triangles
      // written, so the copy below goes by count and not by size.
      EXPECT_GE(t.size, 72 * t.count);
      t.vertices.resize(3 * static_cast<size_t>(t.count));
      if (t.count) std::memcpy(t.vertices.data(), block, 72 * static_cast<size_t>(t.count));
    }
    return t;
  }

  // With capacity 0 the export gets a null buffer and allocates its own, which must be released
  // with CoTaskMemFree. With a positive capacity, in bytes, it writes into the vector held here.
  // Comparing pointers afterwards tells the two apart.
  static std::vector<int32_t> Drawing(IUnknown* mp, ITransformation* transformation, LONG capacity = 0) {
    // The 4 spare bytes keep the vector from being empty when capacity is 0.
    std::vector<BYTE> mine(static_cast<size_t>(capacity) + 4);
    BYTE* buffer = capacity ? mine.data() : nullptr;
    LONG size = capacity;
    short allocated = 0;
    EXPECT_EQ(As<IWin32Shape>(mp)->ExportToWin32Shape(transformation, nullptr, &size, &buffer, 0, &allocated), S_OK);
    EXPECT_EQ(size % 4, 0);
    std::vector<int32_t> words(static_cast<size_t>(size) / 4);
    if (size) std::memcpy(words.data(), buffer, static_cast<size_t>(size));
    if (buffer && buffer != mine.data()) {
      EXPECT_EQ(allocated, VARIANT_TRUE);
      CoTaskMemFree(buffer);
    }
    return words;
  }
};

std::vector<double> Square(double x0, double y0, double side, double z, bool closed) {
  // Corners run counter-clockwise from (x0, y0). Closing adds the first corner again, making 5
  // points instead of 4.
  std::vector<double> p = {x0, y0, z, x0 + side, y0, z, x0 + side, y0 + side, z, x0, y0 + side, z};
  if (closed) p.insert(p.end(), {x0, y0, z});
  return p;
}

TEST_F(MultiPatchTrianglesClient, EmptyMultipatchExportsNothing) {
  ComPtr<IKOVAShape2> mp;
  ASSERT_EQ(CoCreateInstance(CLSID_MultiPatch, nullptr, CLSCTX_INPROC_SERVER, IID_IKOVAShape2, mp.VoidAddress()),
            S_OK);
  Triangles t = Export(mp.Get());
  EXPECT_EQ(t.hr, S_OK);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.size, 0);
  // Starts at a wrong value on purpose, so that reading 0 afterwards proves the call wrote it.
  LONG size = 7;
  BYTE* buffer = nullptr;
  EXPECT_EQ(As<IWin32Shape>(mp)->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, 0, nullptr), S_OK);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(buffer, nullptr);
  LONG modifiers = 0, parts = -1, points = -1;
  short allocated = -1;
  // Any non-null pointer would do: the null expected below then has to come from the export.
  BYTE* gl = reinterpret_cast<BYTE*>(&size);
  EXPECT_EQ(As<IOpenGLShape>(mp)->ExportToOpenGLShape(&modifiers, &parts, &points, &gl, &size, &allocated), S_OK);
  EXPECT_EQ(gl, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(points, 0);
}

TEST_F(MultiPatchTrianglesClient, TriangleListCountsAndSizes) {
  // The size is an upper estimate worked from point counts, while triangles is the exact result. A
  // closed square has 5 points and is sized for 5 - 2 = 3 triangles but yields 2; a 5-point hole
  // adds 5 + 2 = 7 to the size. A square with one square hole has 8 corners and gives 8 + 2 - 2 =
  // 8 triangles.
  struct Case {
    const char* name;
    MultiPatchLayout layout;
    LONG triangles, size;
  };
  const Case cases[] = {
      {"closed square ring", Layout({{Ring, Square(0, 0, 1, 2, true)}}), 2, 3 * 72},
      {"square with a square hole",
       Layout({{Outer, Square(0, 0, 4, 0, true)}, {Inner, Square(1, 1, 2, 0, true)}}),
       8,
       (3 + 7) * 72},
      {"strip, fan and ring", vxtest::ThreeParts(), 2 + 2 + 2, (2 + 2 + 3) * 72},
      {"first ring, two rings, a strip",
       Layout({{First, Square(0, 0, 10, 0, true)},
               {Ring, Square(1, 1, 2, 0, true)},
               {Ring, Square(5, 5, 2, 0, true)},
               {Strip, {0, 0, 0, 1, 0, 0, 0, 1, 0}}}),
       14 + 1,
       (3 + 7 + 7 + 1) * 72},
  };
  for (const Case& c : cases) {
    ComPtr<IKOVAShape2> mp = Imported(c.layout);
    LONG estimate = 0;
    EXPECT_EQ(As<ITriangulatedShape>(mp)->get_TriangulatedShapeSize(&estimate), S_OK) << c.name;
    // The estimate is asked for before the export and must match the size the export reports
    // later.
    EXPECT_EQ(estimate, c.size) << c.name;
    Triangles t = Export(mp.Get());
    EXPECT_EQ(t.hr, S_OK) << c.name;
    EXPECT_EQ(t.count, c.triangles) << c.name;
    EXPECT_EQ(t.size, c.size) << c.name;
  }
}

TEST_F(MultiPatchTrianglesClient, LoneInnerRingIsRefusedAndRetried) {
  ComPtr<IKOVAShape2> mp = Imported(Layout({{Inner, Square(0, 0, 1, 0, true)}}));
  LONG size = 5;
  EXPECT_EQ(As<ITriangulatedShape>(mp)->get_TriangulatedShapeSize(&size), E_FAIL);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  EXPECT_EQ(Export(mp.Get()).hr, E_FAIL);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  // Nothing was cached: the next export asks again and gets the same answer.
  EXPECT_EQ(Export(mp.Get()).hr, E_FAIL);

  LONG count = 0;
  BYTE* block = nullptr;
  short allocated = 0;
  ComPtr<ITriangulatedShape> shape = As<ITriangulatedShape>(mp);
  // This shape can't be triangulated, so valid pointers would give E_FAIL. Getting E_POINTER shows
  // that a null argument is reported ahead of that failure.
  EXPECT_EQ(shape->ExportToTriangulatedShape(nullptr, &block, &size, &allocated), E_POINTER);
  EXPECT_EQ(shape->ExportToTriangulatedShape(&count, nullptr, &size, &allocated), E_POINTER);
  EXPECT_EQ(shape->ExportToTriangulatedShape(&count, &block, nullptr, &allocated), E_POINTER);
  EXPECT_EQ(shape->ExportToTriangulatedShape(&count, &block, &size, nullptr), E_POINTER);
  EXPECT_EQ(shape->get_TriangulatedShapeSize(nullptr), E_POINTER);
}

TEST_F(MultiPatchTrianglesClient, TheListFollowsTheBuffer) {
  ComPtr<IKOVAShape2> mp = Imported(Layout({{Ring, Square(0, 0, 1, 2, true)}}));
  // This first export matters: it builds the list that the Z offset must make stale. Without it
  // the second export would pass even if the list were never rebuilt.
  Triangles before = Export(mp.Get());
  ASSERT_EQ(before.count, 2);
  for (const WKSPointZ& p : before.vertices) EXPECT_EQ(p.Z, 2.0);
  ASSERT_EQ(As<IZCollection>(mp)->OffsetZs(3.0), S_OK);
  Triangles after = Export(mp.Get());
  ASSERT_EQ(after.count, 2);
  for (const WKSPointZ& p : after.vertices) EXPECT_EQ(p.Z, 5.0);
}

TEST_F(MultiPatchTrianglesClient, OpenGLBufferIsTheBufferFromItsPartStarts) {
  MultiPatchLayout layout = vxtest::ThreeParts();
  layout.ms = true;
  layout.ids = true;
  layout.TwoMaterials();
  ComPtr<IKOVAShape2> mp = Imported(layout);
  const std::vector<uint8_t> bytes = CurrentForm(layout);
  LONG modifiers = 0, parts = 0, points = 0, size = 0;
  short allocated = -1;
  BYTE* buffer = nullptr;
  ASSERT_EQ(As<IOpenGLShape>(mp)->ExportToOpenGLShape(&modifiers, &parts, &points, &buffer, &size, &allocated), S_OK);
  EXPECT_EQ(parts, 3);
  EXPECT_EQ(points, 13);
  EXPECT_EQ(allocated, VARIANT_FALSE);
  const ULONG expectedModifiers = kovaShapeHasZs | kovaShapeHasMs | kovaShapeHasIDs | kovaShapeHasMaterials;
  EXPECT_EQ(static_cast<ULONG>(modifiers), expectedModifiers);
  // The OpenGL bytes are the shape buffer without its first 44 bytes, hence the same offset in the
  // comparison below.
  ASSERT_EQ(static_cast<size_t>(size), bytes.size() - 44);
  EXPECT_EQ(std::memcmp(buffer, bytes.data() + 44, bytes.size() - 44), 0);
  // The size query follows the shape buffer's size rule: 4 more with materials.
  LONG asked = 0;
  EXPECT_EQ(As<IOpenGLShape>(mp)->get_OpenGLShapeSize(&asked), S_OK);
  EXPECT_EQ(asked, size + 4);
  EXPECT_EQ(As<IOpenGLShape>(mp)->get_OpenGLShapeSize(nullptr), E_POINTER);
}

TEST_F(MultiPatchTrianglesClient, DrawingRecordsAsWords) {
  // A strip of 5 (three polygon records in 0,1,2 / 1,2,3 / 2,3,4), a fan of 4, a triangles part
  // of 4 (one triangle), an open ring of 4 (its first point again), the end word.
  MultiPatchLayout layout = Layout({
      {Strip, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}},
      {Fan, {10, 10, 0, 11, 10, 0, 12, 10, 0, 13, 10, 0}},
      {Tris, {20, 0, 0, 21, 0, 0, 22, 0, 0, 23, 0, 0}},
      {Ring, Square(30, 30, 2, 0, false)},
  });
  // A polygon record is 3, its point count, then X, Y pairs; Z is dropped. A ring record is 1, the
  // number of rings, the total points, each ring's count, then the pairs. The fourth point of the
  // triangles part completes no triangle and leaves no record.
  const std::vector<int32_t> expected = {
      3, 3, 0, 0, 1, 0, 2, 0,         //
      3, 3, 1, 0, 2, 0, 3, 0,         //
      3, 3, 2, 0, 3, 0, 4, 0,         //
      3, 3, 10, 10, 11, 10, 12, 10,   //
      3, 3, 10, 10, 12, 10, 13, 10,   //
      3, 3, 20, 0, 21, 0, 22, 0,      //
      1, 1, 5, 5, 30, 30, 32, 30, 32, 32, 30, 32, 30, 30,  //
      13};
  ComPtr<IKOVAShape2> mp = Imported(layout);
  EXPECT_EQ(Drawing(mp.Get(), nullptr), expected);
  // The expected 63 words take 252 bytes, well within 4096.
  EXPECT_EQ(Drawing(mp.Get(), nullptr, 4096), expected);  // into the caller's buffer
  // Through the caller's transformation every point is its device point.
  vxtest::ScaleTransformation twice(2, 3);
  std::vector<int32_t> scaled = Drawing(mp.Get(), &twice);
  // Must stop the test on a mismatch, since the iterator arithmetic below relies on the length.
  ASSERT_EQ(scaled.size(), expected.size());
  const std::vector<int32_t> ringScaled = {60, 90, 64, 90, 64, 96, 60, 96, 60, 90};
  // The last 11 words are the ring's 5 points and the end word, which is left out. X is doubled
  // and Y tripled, so (32, 32) becomes (64, 96).
  EXPECT_EQ(std::vector<int32_t>(scaled.end() - 11, scaled.end() - 1), ringScaled);
}

TEST_F(MultiPatchTrianglesClient, DrawingRoundsHalfAwayFromZero) {
  ComPtr<IKOVAShape2> mp = Imported(Layout({{Tris, {0.5, -0.5, 0, 1.49, -1.5, 0, -2.5, 2.51, 0}}}));
  // The halves decide the test: 0.5 gives 1, -0.5 gives -1 and -2.5 gives -3, where rounding half
  // to even would give 0, 0 and -2.
  const std::vector<int32_t> expected = {3, 3, 1, -1, 1, -2, -3, 3, 13};
  EXPECT_EQ(Drawing(mp.Get(), nullptr), expected);
}

TEST_F(MultiPatchTrianglesClient, LargeRingGroupsLoseRepeatedPixels) {
  // 600 points on a ring whose device points repeat in runs of three; a second ring of the
  // group collapses to one pixel and goes.
  std::vector<double> big, tiny;
  for (int i = 0; i < 600; ++i) {
    // Steps 0 to 99 walk along Y = 0 and steps 100 to 199 climb X = 100, giving 200 distinct
    // pixels. The added 0, 0.1 and 0.2 all round away, so each pixel comes up three times in a
    // row.
    const int step = i / 3;
    const double x = step < 100 ? step : 100, y = step < 100 ? 0 : step - 100;
    big.insert(big.end(), {x + 0.1 * (i % 3), y, 0});
  }
  big.insert(big.end(), {0, 0, 0});
  for (int i = 0; i < 5; ++i) tiny.insert(tiny.end(), {50.1, 50.2, 0});
  ComPtr<IKOVAShape2> mp = Imported(Layout({{Outer, big}, {Inner, tiny}}));
  std::vector<int32_t> words = Drawing(mp.Get(), nullptr);
  ASSERT_GE(words.size(), 5u);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[1], 1);            // the one-pixel ring is gone
  EXPECT_EQ(words[2], words[3]);     // the only count is the total
  EXPECT_EQ(words[2], 200 + 1);      // 200 distinct pixels and the closing one
  // Four leading words, two for each of the 201 points and the end word: 407.
  EXPECT_EQ(words.size(), 4 + 2 * static_cast<size_t>(words[2]) + 1);
  // Points begin at word 4, so the second one, at 6, is the first with a predecessor. The bound
  // keeps the end word out of the pairs.
  for (size_t i = 6; i + 1 < words.size() - 1; i += 2)
    EXPECT_FALSE(words[i] == words[i - 2] && words[i + 1] == words[i - 1]) << i;
  EXPECT_EQ(words.back(), 13);
}

}  // namespace

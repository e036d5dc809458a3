// The shape view over the shape representation's arrays: parts at their points whatever the
// part count does to the block's layout, attached buffers read in place or through their copy
// alike, part starts clamped exactly as the representation clamps them everywhere else, and a
// curve section that does not walk to its end read as far as it can, the rest as lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Measures.h"
#include "PolyFacadeFixture.h"
#include "support/PolyShapeBytes.h"

namespace {

using KOVA::PolyCore::SegKind;
using KOVA::PolyCore::ShapeView;
using vxtest::Form;

// A polygon that read bytes (copied, or attached when asked), one reference.
struct Read {
  KOVA::Polygon* p = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
  Read(BYTE* bytes, size_t size, LONG flags = 0) {
    LONG n = static_cast<LONG>(size);
    EXPECT_EQ(static_cast<IKOVAShape2*>(p)->ImportFromKOVAShapeEx(flags, &n, bytes), S_OK);
  }
  explicit Read(std::vector<unsigned char>& bytes) : Read(bytes.data(), bytes.size()) {}
  ~Read() { static_cast<IGeometry5*>(p)->Release(); }
  Read(const Read&) = delete;
  Read& operator=(const Read&) = delete;
  KOVA::ShapePolygon& Shape() const { return *p->ShapeKind(); }
  double Area() const {
    double a = NAN;
    EXPECT_EQ(Shape().get_Area(&a), S_OK);
    return a;
  }
};

// Rings of 5 points each, every ring a clockwise square of its own size.
Form Squares(int rings) {
  Form f;
  f.type = 5;
  for (int r = 0; r < rings; ++r) {
    f.parts.push_back(5 * r);
    const double x = 10.0 * r, s = 1.0 + r;
    f.xy.insert(f.xy.end(), {x, 0, x, s, x + s, s, x + s, 0, x, 0});
  }
  return f;
}

// A clockwise ring of a line, a half circle, a Bezier curve and a half ellipse: curve records
// at segments 1, 2 and 3, in that order.
Form CurvedRing(bool arc, bool bezier, bool elliptic) {
  Form f;
  f.type = 51 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  f.curves = true;
  if (arc) vxtest::AddArc(f, 1, 5, 10, 16);
  if (bezier) vxtest::AddBezier(f, 2, 12, 8, 12, 2);
  const double e[5] = {5, 0, 0, 5, 0.5};
  if (elliptic) vxtest::AddEllipticArc(f, 3, e, 0);
  return f;
}

void ExpectPartsAtTheirPoints(const KOVA::ShapePolyBase& s, const ShapeView& view) {
  ASSERT_EQ(view.PartCount(), s.m_partCount);
  for (int32_t i = 0; i < view.PartCount(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    int32_t from = 0, to = 0;
    s.PartPoints(i, from, to);
    EXPECT_EQ(view.First(i), from);
    EXPECT_EQ(view.End(i), to);
    const KOVA::PolyCore::PartView& part = view.Part(i);
    EXPECT_EQ(part.ends, s.m_points + from);
    EXPECT_EQ(part.stride, 1);
    EXPECT_EQ(part.segments, to - from >= 2 ? to - from - 1 : 0);
    EXPECT_EQ(part.onePoint, to - from == 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(part.ends) % alignof(double), 0u);
  }
}

TEST(ShapeView, OddAndEvenPartCountsReadEachPartAtItsPoints) {
  for (int rings : {1, 2, 3, 4}) {
    SCOPED_TRACE(std::to_string(rings) + " rings");
    std::vector<unsigned char> bytes = vxtest::Build(Squares(rings));
    Read r(bytes);
    ShapeView view;
    r.Shape().BuildView(view);
    ExpectPartsAtTheirPoints(r.Shape(), view);
    double expected = 0;
    for (int k = 1; k <= rings; ++k) expected += k * k;
    EXPECT_EQ(r.Area(), expected);
  }
}

// The points lie 44 + 4 np bytes into the buffer: at an 8-aligned buffer two part starts put
// them 4 bytes off their alignment, and 4 bytes of lead before the buffer put them back.
TEST(ShapeView, AttachedBuffersReadInPlaceOrThroughTheirCopyAlike) {
  const std::vector<unsigned char> bytes = vxtest::Build(Squares(2));
  std::vector<double> room(bytes.size() / 8 + 2);  // 8-aligned
  double area[2] = {};
  for (int lead : {0, 4}) {
    SCOPED_TRACE("lead " + std::to_string(lead));
    BYTE* at = reinterpret_cast<BYTE*>(room.data()) + lead;
    std::memcpy(at, bytes.data(), bytes.size());
    Read r(at, bytes.size(), kovaShapeImportAttach);
    const KOVA::ShapePolyBase& s = r.Shape();
    const bool inPlace = lead == 4;
    EXPECT_EQ(s.m_ownsMemory, !inPlace);
    EXPECT_EQ(reinterpret_cast<BYTE*>(s.m_points) == at + 44 + 8, inPlace);
    ShapeView view;
    r.Shape().BuildView(view);
    ExpectPartsAtTheirPoints(s, view);
    area[lead / 4] = r.Area();
    EXPECT_EQ(std::memcmp(at, bytes.data(), bytes.size()), 0);  // the caller's bytes stay
  }
  EXPECT_EQ(area[0], 5.0);
  EXPECT_EQ(area[1], 5.0);
}

// Starts out of order or outside the points, as a trusted buffer may carry them: each part
// reads the points PartPoints gives it, and the area leaves out the parts it had to clamp.
TEST(ShapeView, ClampedPartStartsAreThePartPointsOfTheRepresentation) {
  vxtest::polycurves::FacadeBuffer b;
  b.typeWord = kovaShapePolygon;
  b.points = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}, {5, 0}, {5, 1}, {6, 1}, {6, 0}, {5, 0}};
  struct Case {
    std::vector<int32_t> starts;
    std::vector<bool> clamped;
    std::vector<int> counted;  // the rings the area adds
  };
  const Case cases[] = {
      {{0, 5}, {false, false}, {0, 1}},
      {{0, 5, 3, 8, 12}, {false, true, false, true, true}, {0, 2}},  // backwards, past the end
      {{-2, 5}, {true, false}, {1}},                                 // before the first point
      {{0, 5, 5}, {false, false, false}, {0, 1, 2}},                 // an empty part between
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.starts));
    b.parts = c.starts;
    vxtest::polycurves::Held<KOVA::Polygon> g(b);
    KOVA::ShapePolygon& s = *g->ShapeKind();
    ShapeView view;
    s.BuildView(view);
    ExpectPartsAtTheirPoints(s, view);
    KOVA::PolyCore::Workspace ws;
    double expected = 0.0;
    for (int32_t i = 0; i < view.PartCount(); ++i) {
      EXPECT_EQ(view.Clamped(i), c.clamped[static_cast<size_t>(i)]) << "part " << i;
      for (int k : c.counted)
        if (k == i) expected += KOVA::PolyCore::RingArea(view.Part(i), ws);
    }
    double area = NAN;
    ASSERT_EQ(s.get_Area(&area), S_OK);
    EXPECT_EQ(area, expected);
  }
}

// The specials of the view's one part, as (segment, kind).
std::vector<std::pair<int32_t, SegKind>> Specials(const ShapeView& view) {
  std::vector<std::pair<int32_t, SegKind>> out;
  const KOVA::PolyCore::PartView& part = view.Part(0);
  for (int32_t k = 0; k < part.specialCount; ++k) out.push_back({part.specials[k].index, part.specials[k].kind});
  return out;
}

// Each fault written into the held copy of a good curve section; what decodes is read as
// curves, the rest as lines, and the ring measures as the buffer of those curves alone does.
TEST(ShapeView, AMalformedCurveSectionIsReadAsFarAsItWalks) {
  constexpr size_t c_arc = 0, c_bezier = 28, c_elliptic = 68;  // record offsets in the section
  struct Case {
    const char* name;
    void (*spoil)(BYTE* section);
    bool arc, bezier, elliptic;  // what still reads as a curve
  };
  const Case cases[] = {
      {"as written", [](BYTE*) {}, true, true, true},
      {"a Bezier control point that is no number",
       [](BYTE* s) {
         const double nan = NAN;
         std::memcpy(s + c_bezier + 8, &nan, 8);
       },
       true, false, true},
      {"an unknown record type stops the walk",
       [](BYTE* s) {
         const int32_t type = 99;
         std::memcpy(s + c_bezier + 4, &type, 4);
       },
       true, false, false},
      {"a record that does not follow the one before",
       [](BYTE* s) {
         const int32_t index = 2;
         std::memcpy(s + c_elliptic, &index, 4);
       },
       true, true, false},
      {"a record at the part's last point",
       [](BYTE* s) {
         const int32_t index = 4;
         std::memcpy(s + c_elliptic, &index, 4);
       },
       true, true, false},
      {"a record past the points",
       [](BYTE* s) {
         const int32_t index = 70;
         std::memcpy(s + c_arc, &index, 4);
       },
       false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = vxtest::Build(CurvedRing(true, true, true));
    Read r(bytes);
    KOVA::ShapePolygon& s = r.Shape();
    c.spoil(s.m_curves);
    s.Inval();
    ShapeView view;
    s.BuildView(view);
    std::vector<std::pair<int32_t, SegKind>> expected;
    if (c.arc) expected.push_back({1, SegKind::Arc});
    if (c.bezier) expected.push_back({2, SegKind::Bezier});
    if (c.elliptic) expected.push_back({3, SegKind::Elliptic});
    EXPECT_EQ(Specials(view), expected);
    std::vector<unsigned char> kept = vxtest::Build(CurvedRing(c.arc, c.bezier, c.elliptic));
    Read clean(kept);
    EXPECT_EQ(r.Area(), clean.Area());
    ASSERT_EQ(s.UpdateEnvelope(), S_OK);
    ASSERT_EQ(clean.Shape().UpdateEnvelope(), S_OK);
    EXPECT_EQ(std::memcmp(&s.m_envelope, &clean.Shape().m_envelope, sizeof(WKSEnvelope)), 0);
  }
}

// The cached area follows the points: a move measures the ring where it went, whose last bits
// differ from where it was.
TEST(ShapeView, AMovedRingIsMeasuredWhereItIs) {
  const double dx = 12345.678, dy = -9876.54321;
  Form here;
  here.type = 5;
  here.parts = {0};
  here.xy = {0.1, 0.3, 0.7, 5.9, 6.3, 6.1, 5.7, 0.2, 0.1, 0.3};
  Form there = here;
  for (size_t i = 0; i < there.xy.size(); i += 2) there.xy[i] += dx, there.xy[i + 1] += dy;
  std::vector<unsigned char> a = vxtest::Build(here), b = vxtest::Build(there);
  Read moved(a), fresh(b);
  const double before = moved.Area();
  ASSERT_NE(before, fresh.Area());  // else the move would show nothing
  ASSERT_EQ(moved.p->Move(dx, dy), S_OK);
  ASSERT_TRUE(moved.p->InShapeMode());
  EXPECT_EQ(moved.Area(), fresh.Area());
}

// The decoded curves follow the content: a new buffer, a new spatial reference, a rebuild.
TEST(ShapeView, DecodedCurvesGoWithTheContentTheyWereReadFrom) {
  std::vector<unsigned char> all = vxtest::Build(CurvedRing(true, true, true));
  std::vector<unsigned char> arcOnly = vxtest::Build(CurvedRing(true, false, false));
  Read r(all), reference(arcOnly);
  const double before = r.Area();
  LONG n = static_cast<LONG>(arcOnly.size());
  ASSERT_EQ(static_cast<IKOVAShape2*>(r.p)->ImportFromKOVAShapeEx(0, &n, arcOnly.data()), S_OK);
  EXPECT_EQ(r.Area(), reference.Area());
  EXPECT_NE(r.Area(), before);
  ShapeView view;
  r.Shape().BuildView(view);
  EXPECT_EQ(Specials(view).size(), 1u);
  // Rebuilt from points alone: no curve is left to read.
  WKSPoint square[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  ASSERT_EQ(r.Shape().SetWKSPoints(5, square), S_OK);
  r.Shape().BuildView(view);
  EXPECT_TRUE(Specials(view).empty());
  EXPECT_EQ(r.Area(), 1.0);
}

}  // namespace

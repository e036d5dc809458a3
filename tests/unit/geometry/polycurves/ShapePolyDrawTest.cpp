// The drawing records of polygons and polylines in shape mode, word for word: the compact form
// of straight buffers (rounding, the caller's transformation, a buffer of the library's when
// the caller's is short), pixel thinning into the output only, the record stream of curved
// buffers with merged Bezier records, the worst-case size, the display extent, dicing of large
// polygons (areas against GEOS) and the OpenGL arrays.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "support/GeosBuild.h"
#include "support/ScaleTransformation.h"
#include "support/TrapezoidList.h"
#include "ShapeDrawFixture.h"
#include "vexa/platform/windows.h"

using namespace KOVA;
using vxtest::polycurves::Held;
using vxtest::polycurves::Words;

namespace {

using Parts = std::vector<std::vector<WKSPoint>>;
using WordList = std::vector<int32_t>;

// Draws through IWin32Shape2 into a caller buffer of capacity bytes; answers the words and
// whether the library replaced the buffer (which it then frees).
struct Drawn {
  HRESULT hr = E_FAIL;
  WordList words;
  bool replaced = false;
  short dice = 0;
};

Drawn Draw(PolyBase* g, LONG capacity, ITransformation* t = nullptr, short dice = 0, IGeometry* clip = nullptr,
           short restart = 0, short orient = 0) {
  std::vector<BYTE> mine(static_cast<size_t>(capacity) + 1, 0xEE);
  BYTE* buffer = mine.data();
  LONG size = capacity;
  Drawn d;
  d.dice = dice;
  d.hr = static_cast<IWin32Shape2*>(g)->ExportToWin32ShapeEx(restart, t, clip, &size, &buffer, orient, &d.dice);
  if (SUCCEEDED(d.hr)) d.words = Words(buffer, size);
  d.replaced = buffer != mine.data();
  if (d.replaced) CoTaskMemFree(buffer);
  else EXPECT_EQ(mine[static_cast<size_t>(capacity)], 0xEE) << "written past the capacity";
  return d;
}

const Parts c_ThreeRings = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                            {{2.5, 2.5}, {-2.5, 2.5}, {2.5, 2.5}},
                            {{20.4, 20.6}, {20, 30}, {30, 20}, {20.4, 20.6}}};
const WordList c_ThreeRingsWords = {1, 3, 12, 5, 3, 4,
                                    0, 0, 0, 10, 10, 10, 10, 0, 0, 0,
                                    3, 3, -3, 3, 3, 3,
                                    20, 21, 20, 30, 30, 20, 20, 21, 13};

TEST(ShapePolyDraw, CompactFormOfStraightBuffers) {
  struct Case {
    const char* name;
    bool polygon;
    LONG capacity;
    bool replaced;
  } cases[] = {{"polygon, room", true, 4096, false},
               {"polygon, short buffer", true, 16, true},
               {"polygon, no room at all", true, 0, true},
               {"polyline, room", false, 4096, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d;
    if (c.polygon) {
      Held<Polygon> g;
      vxtest::polycurves::Fill(g.Shape(), c_ThreeRings);
      d = Draw(g.poly, c.capacity);
    } else {
      Held<Polyline> g;
      vxtest::polycurves::Fill(g.Shape(), c_ThreeRings);
      d = Draw(g.poly, c.capacity);
    }
    ASSERT_EQ(d.hr, S_OK);
    WordList want = c_ThreeRingsWords;
    want[0] = c.polygon ? 1 : 0;
    EXPECT_EQ(d.words, want);
    EXPECT_EQ(d.replaced, c.replaced);
  }
}

TEST(ShapePolyDraw, AttributesAreNotDrawnAndTheTransformationGivesDeviceUnits) {
  Held<Polygon> g;
  vxtest::polycurves::Fill(g.Shape(), {{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}, {true, true, true});
  vxtest::ScaleTransformation scale(2, -3);
  Drawn d = Draw(g.poly, 4096, &scale);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.words, (WordList{1, 1, 4, 4, 0, 0, 0, -30, 20, -30, 0, 0, 13}));

  vxtest::ScaleTransformation refusing(1, 1, true);
  Drawn failed = Draw(g.poly, 16, &refusing);
  EXPECT_EQ(failed.hr, E_UNEXPECTED);
  EXPECT_FALSE(failed.replaced);  // the block made for it went away again
}

TEST(ShapePolyDraw, EmptyGeometryWritesOnlyTheEndRecord) {
  Held<Polygon> g;
  Drawn d = Draw(g.poly, 4096);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.words, (WordList{13}));
}

// ---- Pixel thinning ------------------------------------------------------------------------

struct ExpandScope {
  bool saved = GetGlobals()->expandSubPixelParts;
  explicit ExpandScope(bool on) { GetGlobals()->expandSubPixelParts = on; }
  ~ExpandScope() { GetGlobals()->expandSubPixelParts = saved; }
};

TEST(ShapePolyDraw, StripDuplicatePixelPointsWritesASeparateOutput) {
  struct Case {
    const char* name;
    WordList counts, points;
    LONG minimum;
    bool expand;
    WordList keptCounts, kept;
  } cases[] = {
      {"runs collapse", {5}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2}, 2, false, {3}, {0, 0, 1, 1, 2, 2}},
      {"a one-pixel part is dropped", {3, 2}, {4, 4, 4, 4, 4, 4, 0, 0, 1, 0}, 2, false, {2}, {0, 0, 1, 0}},
      {"expanded to one unit along x", {3, 2}, {4, 4, 4, 4, 4, 4, 0, 0, 1, 0}, 2, true, {2, 2}, {4, 4, 5, 4, 0, 0, 1, 0}},
      {"a ring of two pixels goes with its points", {4, 4}, {0, 0, 0, 0, 1, 1, 1, 1, 5, 5, 6, 5, 6, 6, 5, 5},
       3, false, {4}, {5, 5, 6, 5, 6, 6, 5, 5}},
      // Two input points grow to three: an in-place thinning would overwrite the next part.
      {"a short ring grows", {2, 3}, {7, 7, 7, 7, 0, 0, 1, 0, 0, 1}, 3, true, {3, 3}, {7, 7, 8, 7, 7, 8, 0, 0, 1, 0, 0, 1}},
      {"empty parts are passed over", {0, 2}, {0, 0, 3, 0}, 2, false, {2}, {0, 0, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LONG parts = static_cast<LONG>(c.counts.size());
    std::vector<LONG> outCounts(c.counts.size(), -1), out(c.points.size() + 4 * c.counts.size(), -1);
    LONG keptParts = 0, keptPoints = 0;
    ShapePolyBase::StripDuplicatePixelPoints(c.counts.data(), c.points.data(), parts, c.minimum, c.expand,
                                            outCounts.data(), out.data(), keptParts, keptPoints);
    ASSERT_EQ(keptParts, static_cast<LONG>(c.keptCounts.size()));
    EXPECT_EQ(WordList(outCounts.begin(), outCounts.begin() + keptParts), c.keptCounts);
    ASSERT_EQ(2 * keptPoints, static_cast<LONG>(c.kept.size()));
    EXPECT_EQ(WordList(out.begin(), out.begin() + 2 * keptPoints), c.kept);
  }
}

TEST(ShapePolyDraw, ThinningLeavesTheGeometryAlone) {
  // 1000 points in 10 device pixels, then a part inside one pixel.
  std::vector<WKSPoint> run;
  for (int i = 0; i < 1000; ++i) run.push_back({i / 100 + 0.1 * (i % 3), 0.2});
  const Parts parts = {run, {{50.1, 50.1}, {50.2, 50.3}}};
  for (bool expand : {false, true}) {
    SCOPED_TRACE(expand ? "expanded" : "dropped");
    ExpandScope scope(expand);
    Held<Polyline> g;
    vxtest::polycurves::Fill(g.Shape(), parts);
    Drawn d = Draw(g.poly, 1 << 16);
    ASSERT_EQ(d.hr, S_OK);
    WordList want = {0, expand ? 2 : 1, expand ? 12 : 10, 10};
    if (expand) want.push_back(2);
    for (int x = 0; x < 10; ++x) want.insert(want.end(), {x, 0});
    if (expand) want.insert(want.end(), {50, 50, 51, 50});
    want.push_back(13);
    EXPECT_EQ(d.words, want);
    EXPECT_EQ(std::memcmp(g.Shape()->m_points, run.data(), 16 * run.size()), 0);
  }
}

TEST(ShapePolyDraw, ExpandThinsSmallBuffersWhoseMiddleMeetsTheStart) {
  ExpandScope scope(true);
  Held<Polygon> g;
  // First and middle device points coincide: the ring is thinned though it is small.
  vxtest::polycurves::Fill(g.Shape(), {{{0, 0}, {0.2, 0.1}, {0.1, 0.3}, {0, 0}}});
  Drawn d = Draw(g.poly, 4096);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.words, (WordList{1, 1, 3, 3, 0, 0, 1, 0, 0, 1, 13}));
}

// ---- Curves --------------------------------------------------------------------------------

TEST(ShapePolyDraw, BezierRecordsOfAPartMerge) {
  Held<Polygon> g;
  // One ring: a line, two Bezier curves in a row, a line back.
  vxtest::polycurves::Fill(g.Shape(), {{{0, 0}, {0, 10}, {10, 10}, {20, 10}, {0, 0}}}, {},
                 {vxtest::polycurves::BezierRecord(1, {3, 13}, {7, 13}), vxtest::polycurves::BezierRecord(2, {13, 7}, {17, 7})});
  Drawn d = Draw(g.poly, 16, nullptr, 1);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.words, (WordList{4, 11, 0, 0,
                               2, 2, 0, 0, 0, 10,
                               8, 7, 0, 10, 3, 13, 7, 13, 10, 10, 13, 7, 17, 7, 20, 10,
                               2, 2, 20, 10, 0, 0,
                               5, 13}));
  EXPECT_EQ(d.dice, 0);  // curves are never diced
}

TEST(ShapePolyDraw, PolylinePartsStartWithAMoveAndCurvesDrawThemselves) {
  Held<Polyline> g;
  Arc* arc = new Arc(WKSPoint{5, 0}, WKSPoint{0, 0}, WKSPoint{10, 0}, false, nullptr);
  std::vector<BYTE> arcRecord(28);
  const int32_t index = 3;
  std::memcpy(arcRecord.data(), &index, 4);
  LONG room = 24;
  ASSERT_EQ(static_cast<IKOVASegment2*>(arc)->ExportToKOVASegment2(0, arcRecord.data() + 4, &room), S_OK);
  // The arc's own drawing record is what the polyline embeds.
  std::vector<BYTE> own(64);
  BYTE* at = own.data();
  LONG ownSize = 64;
  ASSERT_EQ(arc->ExportToWin32Shape(nullptr, nullptr, &ownSize, &at, 0, nullptr), S_OK);
  static_cast<ISegment*>(arc)->Release();
  ASSERT_EQ(ownSize, 36);
  vxtest::polycurves::Fill(g.Shape(), {{{-5, 0}, {-5, 5}}, {{-10, 0}, {0, 0}, {10, 0}, {20, 0}}}, {}, {arcRecord});
  Drawn d = Draw(g.poly, 4096);
  ASSERT_EQ(d.hr, S_OK);
  WordList want = {2, 2, -5, 0, -5, 5, 11, -10, 0, 2, 2, -10, 0, 0, 0};
  WordList arcWords = Words(own.data(), ownSize);
  EXPECT_TRUE(arcWords[0] == 6 || arcWords[0] == 7);
  want.insert(want.end(), arcWords.begin(), arcWords.end());
  want.insert(want.end(), {2, 2, 10, 0, 20, 0, 13});
  EXPECT_EQ(d.words, want);
}

TEST(ShapePolyDraw, WorstCaseSizes) {
  Held<Polygon> g;
  ShapePolygon* s = g.Shape();
  vxtest::polycurves::Fill(s, {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}, {{5, 5}, {5, 6}, {6, 6}, {5, 5}}, {{8, 8}, {8, 9}, {9, 8}, {8, 8}}},
                 {}, {vxtest::polycurves::BezierRecord(0, {0, 0.3}, {0, 0.6})});
  s->UpdateFlyweights();
  const LONGLONG k = std::max({static_cast<LONGLONG>(s->m_flyweights->arc->GetWin32ShapeSize()),
                               static_cast<LONGLONG>(s->m_flyweights->ellipticArc->GetWin32ShapeSize()),
                               static_cast<LONGLONG>(s->m_flyweights->bezier->GetWin32ShapeSize())});
  EXPECT_EQ(s->GetWin32ShapeSize(false), 8 * 12 + 20 * 3 + 32 + 1 * (k + 8));
  // One more curve slot per part, bounded by the curves there are: two slots.
  EXPECT_EQ(s->GetWin32ShapeSize(true), 8 * (3 - 1 + 12) + 20 * 3 + 32 + 2 * (k + 8));
}

// ---- The facade's choices ------------------------------------------------------------------

TEST(ShapePolyDraw, DisplayExtentRestartAndOrientation) {
  Held<Polygon> g;
  vxtest::polycurves::Fill(g.Shape(), {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
  auto extent = [](double x0, double y0, double x1, double y1) {
    Envelope* e = new Envelope(static_cast<IUnknown*>(nullptr));
    e->PutCoords(x0, y0, x1, y1);
    return e;
  };
  struct Case {
    const char* name;
    WKSEnvelope box;
    HRESULT hr;
    size_t words;
  } cases[] = {{"contains it after the enlargement", {0.3, 0.3, 9.7, 9.7}, S_OK, 15},
               {"misses it", {20, 20, 30, 30}, S_OK, 0},
               {"cuts it", {5, 5, 30, 30}, S_OK, 15}};  // a clipped copy of five vertices
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Envelope* e = extent(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax);
    IEnvelope* box = e;
    Drawn d = Draw(g.poly, 4096, nullptr, 1, box);
    box->Release();
    EXPECT_EQ(d.hr, c.hr);
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(d.words.size(), c.words);
    }
  }
  {
    // Restarting runs on a copy in edit mode: the ring starts in the middle of its first side.
    Drawn restarted = Draw(g.poly, 4096, nullptr, 0, nullptr, 1);
    EXPECT_EQ(restarted.hr, S_OK);
    EXPECT_EQ(restarted.words, (WordList{1, 1, 6, 6, 0, 5, 0, 10, 10, 10, 10, 0, 0, 0, 0, 5, 13}));
    EXPECT_TRUE(g.poly->InShapeMode());  // this geometry stays as it is
  }

  Held<Polyline> open;
  vxtest::polycurves::Fill(open.Shape(), {{{0, 0}, {0, 10}}, {{5, 5}, {6, 6}}});
  Drawn d = Draw(open.poly, 4096, nullptr, 0, nullptr, 1);
  EXPECT_EQ(d.hr, S_OK);  // all parts open: nothing to restart
  EXPECT_EQ(d.words, (WordList{0, 2, 4, 2, 2, 0, 0, 0, 10, 5, 5, 6, 6, 13}));

  Held<Polygon> curved;
  vxtest::polycurves::Fill(curved.Shape(), {{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}, {}, {vxtest::polycurves::BezierRecord(0, {1, 3}, {1, 7})});
  // A curved polygon is oriented on a copy in edit mode; this geometry stays in shape mode.
  EXPECT_EQ(Draw(curved.poly, 4096, nullptr, 0, nullptr, 0, 1).hr, S_OK);
  EXPECT_TRUE(curved.poly->InShapeMode());
  EXPECT_EQ(Draw(g.poly, 4096, nullptr, 0, nullptr, 0, 1).hr, S_OK);  // a straight polygon is drawn as it is
}

// ---- Dicing ----------------------------------------------------------------------------------

struct DiceSettings {
  LONG limit = GetGlobals()->noDiceLimit;
  bool enabled = GetGlobals()->dicingEnabled, trapezoids = GetGlobals()->diceWithTrapezoids;
  ~DiceSettings() {
    ThreadGlobals* g = GetGlobals();
    g->noDiceLimit = limit;
    g->dicingEnabled = enabled;
    g->diceWithTrapezoids = trapezoids;
  }
};

double GeosArea(const Parts& rings) {
  const vxtest::Context h;
  const vxtest::Geom polygon(h, vxtest::Polygon(h, rings));
  double area = -1;
  GEOSArea_r(h, polygon, &area);
  return area;
}

// A ring of n vertices on a circle of radius r about (cx, cy), integer coordinates, closed.
std::vector<WKSPoint> Circle(int n, double r, double cx, double cy, bool clockwise) {
  std::vector<WKSPoint> ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / n * (clockwise ? -1 : 1);
    ring.push_back({std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))});
  }
  ring.push_back(ring.front());
  return ring;
}

TEST(ShapePolyDraw, LargePolygonsAreDicedIntoTheirArea) {
  DiceSettings settings;
  // Default limit: more than 160000 bytes of records, so past 20000 points; a hole as well.
  const Parts rings = {Circle(24000, 1e6, 0, 0, true), Circle(600, 2e5, 3e5, 0, false)};
  for (bool trapezoids : {true, false}) {
    SCOPED_TRACE(trapezoids ? "own dicer" : "kernel division first");
    GetGlobals()->diceWithTrapezoids = trapezoids;
    Held<Polygon> g;
    vxtest::polycurves::Fill(g.Shape(), rings);
    Drawn d = Draw(g.poly, 16, nullptr, 1);
    ASSERT_EQ(d.hr, S_OK);
    EXPECT_NE(d.dice, 0);
    EXPECT_TRUE(d.replaced);
    const double want = GeosArea(rings);
    // Intercepts are rounded to device units: at most half a unit along each side's length.
    EXPECT_NEAR(vxtest::TrapezoidListArea(d.words), want, 2.5e-5 * want);
  }
}

TEST(ShapePolyDraw, DicingNeedsTheRequestTheSettingAndMoreThanTheLimit) {
  DiceSettings settings;
  // Two rings of 4 points: 12 + 8 + 64 bytes of record and the end word, 88 in all.
  const Parts rings = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{20, 0}, {20, 10}, {30, 10}, {30, 0}}};
  struct Case {
    const char* name;
    LONG limit;
    bool enabled;
    short asked;
    bool diced;
  } cases[] = {{"exactly eight limits", 11, true, 1, false},
               {"one byte more", 10, true, 1, true},
               {"not asked", 10, true, 0, false},
               {"switched off", 10, false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGlobals()->noDiceLimit = c.limit;
    GetGlobals()->dicingEnabled = c.enabled;
    Held<Polygon> g;
    vxtest::polycurves::Fill(g.Shape(), rings);
    for (LONG capacity : {4096, 16}) {
      Drawn d = Draw(g.poly, capacity, nullptr, c.asked);
      ASSERT_EQ(d.hr, S_OK);
      EXPECT_EQ(d.dice != 0, c.diced);
      if (c.diced) {
        EXPECT_EQ(d.words, (WordList{14, 2, 0, 0, 10, 0, 10, 10, 0, 10, 20, 0, 30, 0, 30, 10, 20, 10, 13}));
        // A buffer too small to hold a trapezoid under the dicer's guard is replaced.
        EXPECT_EQ(d.replaced, capacity == 16);
      } else {
        EXPECT_EQ(d.words[0], 1);
      }
    }
  }
  Held<Polyline> line;
  vxtest::polycurves::Fill(line.Shape(), rings);
  GetGlobals()->noDiceLimit = 1;
  Drawn d = Draw(line.poly, 4096, nullptr, 1);
  EXPECT_EQ(d.dice, 0);  // only polygons are diced
  EXPECT_EQ(d.words[0], 0);
}

// ---- OpenGL --------------------------------------------------------------------------------

TEST(ShapePolyDraw, OpenGLArraysAreTheBlock) {
  struct Case {
    const char* name;
    vxtest::polycurves::DrawAttributes attributes;
    bool emptyCurveBlock;
    LONG type;
    LONG bytes;
  } cases[] = {{"plain", {}, false, 5, 4 + 48},
               {"Z, M and IDs", {true, true, true}, false, static_cast<LONG>(51u | 0xD0000000u), 4 + 48 + 40 + 40 + 12},
               {"an empty curve block before the IDs", {false, false, true}, true, static_cast<LONG>(51u | 0x30000000u),
                4 + 48 + 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held<Polygon> g;
    vxtest::polycurves::Fill(g.Shape(), {{{0, 0}, {0, 1}, {1, 0}}}, c.attributes, {}, c.emptyCurveBlock);
    LONG type = 0, parts = 0, points = 0, size = 0;
    short allocated = -1;
    BYTE* data = nullptr;
    ASSERT_EQ(static_cast<IOpenGLShape*>(g.poly)->ExportToOpenGLShape(&type, &parts, &points, &data, &size, &allocated),
              S_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(points, 3);
    ASSERT_EQ(size, c.bytes);
    const ShapePolygon* s = g.Shape();
    EXPECT_EQ(allocated != 0, c.emptyCurveBlock);
    if (!c.emptyCurveBlock) {
      EXPECT_EQ(data, reinterpret_cast<const BYTE*>(s->m_partStarts));  // nothing copied
    }
    std::vector<BYTE> want(static_cast<size_t>(c.bytes));
    s->CopyOpenGLShape(want.data());
    EXPECT_EQ(std::memcmp(data, want.data(), want.size()), 0);
    if (c.attributes.ids) {
      int32_t lastId = 0;
      std::memcpy(&lastId, data + c.bytes - 4, 4);
      EXPECT_EQ(lastId, 302);
    }
    if (allocated) CoTaskMemFree(data);
  }
  Held<Polygon> curved;
  vxtest::polycurves::Fill(curved.Shape(), {{{0, 0}, {0, 10}, {10, 10}, {0, 0}}}, {}, {vxtest::polycurves::BezierRecord(0, {1, 3}, {1, 7})});
  LONG type = 0, parts = 0, points = 0, size = 0;
  short allocated = 0;
  BYTE* data = nullptr;
  // Densified on a copy through the edit representation: more points than the buffer's four.
  ASSERT_EQ(static_cast<IOpenGLShape*>(curved.poly)->ExportToOpenGLShape(&type, &parts, &points, &data, &size, &allocated),
            S_OK);
  EXPECT_GT(points, 4);
  EXPECT_EQ(parts, 1);
  if (allocated) CoTaskMemFree(data);
  EXPECT_EQ(static_cast<IOpenGLShape*>(curved.poly)->ExportToOpenGLShape(&type, &parts, &points, nullptr, &size, &allocated),
            E_POINTER);
}

}  // namespace

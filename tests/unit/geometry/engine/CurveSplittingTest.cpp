// Curves cut where other segments cross them before an engine run: the cuts found on segment
// values, their order, the marks of near misses, and the cuts applied to polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/engine/CurveSplitting.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/SegmentValueRelations.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/PolyShapeBytes.h"
#include "unit/geometry/polycurves/ContainmentFixture.h"

using KOVA::ArcImpl;
using KOVA::BezierCurveImpl;
using KOVA::ComPtr;
using KOVA::CurveCut;
using KOVA::EllipticArcImpl;
using KOVA::Ends;
using KOVA::SegKind;
using KOVA::SegmentValue;
using KOVA::SplitSegment;
using vxtest::polycurves::Make;
using vxtest::polycurves::NewPoly;
using vxtest::polycurves::XYTolerance;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = __builtin_nan("");
// The deviation curves are densified with: the distance within which a near miss marks.
constexpr double kTolerance = 0.001;

bool SameBits(const WKSPoint& a, const WKSPoint& b) { return std::memcmp(&a, &b, sizeof(WKSPoint)) == 0; }

SegmentValue LineV(WKSPoint a, WKSPoint b) { return Ends{a, b}; }
// The arc of the circle (center, r) from angle `from` sweeping `sweep` (counter-clockwise when
// positive).
SegmentValue ArcV(WKSPoint c, double r, double from, double sweep) { return ArcImpl(c, r, from, sweep); }
SegmentValue BezV(WKSPoint p0, WKSPoint p1, WKSPoint p2, WKSPoint p3) {
  const WKSPoint points[4] = {p0, p1, p2, p3};
  BezierCurveImpl v;
  v.PutCoords(4, points);
  return v;
}
SegmentValue EllV(WKSPoint c, double a, double ratio, double fromV, double sweepV) {
  return EllipticArcImpl(c, a, ratio, 0.0, fromV, sweepV);
}

// Segments of several geometries, listed by geometry, part and index.
struct Inputs {
  struct Entry {
    int32_t geometry, part, index;
    SegmentValue value;
  };
  std::vector<Entry> entries;
  void Add(int32_t g, int32_t p, int32_t i, const SegmentValue& v) { entries.push_back({g, p, i, v}); }
  std::vector<SplitSegment> Segments() const {
    std::vector<SplitSegment> out;
    for (const Entry& e : entries) out.push_back({e.geometry, e.part, e.index, KOVA::RefOf(e.value)});
    return out;
  }
  std::vector<CurveCut> Find(std::vector<uint8_t>& marks, double tolerance = kTolerance) const {
    XYTolerance xy(1e-9);
    const std::vector<SplitSegment> s = Segments();
    return KOVA::g_FindCurveCuts(s, tolerance, 1e-9, marks);
  }
};

std::vector<CurveCut> CutsOf(const std::vector<CurveCut>& cuts, int32_t geometry) {
  std::vector<CurveCut> out;
  for (const CurveCut& c : cuts)
    if (c.geometry == geometry) out.push_back(c);
  return out;
}

double Off(const WKSPoint& p, const SegmentValue& v) { return KOVA::g_DistancePtSegValue(p, KOVA::RefOf(v)); }

// ---- cuts on values ---------------------------------------------------------------------------

// A line crossing a curve of each kind once: both are cut at one point, the same bits on both
// sides, lying on both.
TEST(CurveCuts, ALineCrossingEachKindOfCurve) {
  struct Row {
    const char* name;
    SegmentValue curve;
    SegmentValue line;
  } rows[] = {
      {"arc", ArcV({0, 0}, 1, 0, kPi), LineV({0.5, -1}, {0.5, 2})},
      {"bezier", BezV({0, 0}, {1, 2}, {2, -2}, {3, 0}), LineV({0.5, -2}, {0.5, 2})},
      {"elliptic", EllV({0, 0}, 2, 0.5, 0, kPi), LineV({1, -1}, {1, 3})},
      {"right half of a circle", ArcV({5, 5}, 2, -kPi / 2, kPi), LineV({4, 5.5}, {8, 5.5})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Inputs in;
    in.Add(0, 0, 0, r.line);
    in.Add(1, 0, 0, r.curve);
    std::vector<uint8_t> marks;
    const std::vector<CurveCut> cuts = in.Find(marks);
    const std::vector<CurveCut> onLine = CutsOf(cuts, 0), onCurve = CutsOf(cuts, 1);
    ASSERT_EQ(onLine.size(), 1u);
    ASSERT_EQ(onCurve.size(), 1u);
    EXPECT_TRUE(SameBits(onLine[0].point, onCurve[0].point));
    EXPECT_LE(Off(onLine[0].point, r.curve), 1e-9);
    EXPECT_LE(Off(onLine[0].point, r.line), 1e-9);
    EXPECT_GT(onCurve[0].ratio, 0);
    EXPECT_LT(onCurve[0].ratio, 1);
    EXPECT_EQ(marks[0] | marks[1], 0);  // a clean crossing marks nothing
  }
}

// Curves crossing curves: each pair is met once, so each crossing is one cut per curve, on one
// point both take; every crossing of the pair is cut, however many.
TEST(CurveCuts, EveryCrossingOfOnePairOnce) {
  struct Row {
    const char* name;
    SegmentValue a, b;
    size_t crossings;
  } rows[] = {
      {"two arcs", ArcV({0, 0}, 1, 0, kPi), ArcV({1, 0}, 1, kPi / 2, kPi), 1},
      {"ellipse and circle", EllV({0, 0}, 2, 0.5, 0.1, 2 * kPi - 0.2), ArcV({0, 0}, 1.5, 0.1, 2 * kPi - 0.2), 4},
      {"arc and bezier", ArcV({1.5, 0}, 1, 0, 2 * kPi - 0.1), BezV({0, 0}, {1, 3}, {2, -3}, {3, 0}), 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Inputs in;
    in.Add(0, 0, 0, r.a);
    in.Add(1, 0, 0, r.b);
    std::vector<uint8_t> marks;
    const std::vector<CurveCut> cuts = in.Find(marks);
    const std::vector<CurveCut> onA = CutsOf(cuts, 0), onB = CutsOf(cuts, 1);
    ASSERT_EQ(onA.size(), r.crossings);
    ASSERT_EQ(onB.size(), r.crossings);
    for (const CurveCut& c : onA) {
      size_t shared = 0;
      for (const CurveCut& d : onB) shared += SameBits(c.point, d.point);
      EXPECT_EQ(shared, 1u);
      EXPECT_LE(Off(c.point, r.a), 1e-9);
      EXPECT_LE(Off(c.point, r.b), 1e-9);
    }
  }
}

// A crossing at a segment's end cuts only the other segment, exactly at that end; an S-shaped
// Bezier curve with both ends on a line cuts the line three times.
TEST(CurveCuts, CrossingsAtEndsAreTheEnds) {
  Inputs in;
  const SegmentValue line = LineV({-1, 0}, {4, 0});
  const SegmentValue curve = BezV({0, 0}, {1, 3}, {2, -3}, {3, 0});
  in.Add(0, 0, 0, line);
  in.Add(1, 0, 0, curve);
  std::vector<uint8_t> marks;
  const std::vector<CurveCut> cuts = in.Find(marks);
  const std::vector<CurveCut> onLine = CutsOf(cuts, 0), onCurve = CutsOf(cuts, 1);
  ASSERT_EQ(onLine.size(), 3u);
  ASSERT_EQ(onCurve.size(), 1u);
  // Farthest first on a segment.
  EXPECT_TRUE(SameBits(onLine[0].point, WKSPoint{3, 0}));
  EXPECT_NEAR(onLine[1].point.X, 1.5, 1e-9);
  EXPECT_TRUE(SameBits(onLine[2].point, WKSPoint{0, 0}));
  EXPECT_TRUE(SameBits(onLine[1].point, onCurve[0].point));
}

// A line through the point where two arcs cross: it is cut there once, and the three segments
// share that one vertex, bit for bit.
TEST(CurveCuts, ThreeSegmentsThroughOnePointShareIt) {
  // Circles of radius 1.3 about (0.1, 0.2) and (1.7, -0.3): the upper of their two crossings.
  const WKSPoint c1{0.1, 0.2}, c2{1.7, -0.3};
  const double r = 1.3, dx = c2.X - c1.X, dy = c2.Y - c1.Y, dist = std::hypot(dx, dy);
  const double h = std::sqrt(r * r - dist * dist / 4);
  const WKSPoint p{c1.X + dx / 2 - h * dy / dist, c1.Y + dy / 2 + h * dx / dist};
  const WKSPoint d{0.311111, 0.9};
  Inputs in;
  in.Add(0, 0, 0, LineV({p.X - 0.4 * d.X, p.Y - 0.4 * d.Y}, {p.X + 0.6 * d.X, p.Y + 0.6 * d.Y}));
  in.Add(1, 0, 0, ArcV(c1, r, 0, kPi));
  in.Add(2, 0, 0, ArcV(c2, r, kPi / 4, kPi));
  std::vector<uint8_t> marks;
  const std::vector<CurveCut> cuts = in.Find(marks);
  ASSERT_EQ(CutsOf(cuts, 0).size(), 1u);
  ASSERT_EQ(CutsOf(cuts, 1).size(), 1u);
  ASSERT_EQ(CutsOf(cuts, 2).size(), 1u);
  EXPECT_TRUE(SameBits(cuts[0].point, cuts[1].point));
  EXPECT_TRUE(SameBits(cuts[1].point, cuts[2].point));
  EXPECT_NEAR(cuts[0].point.X, p.X, 1e-9);
  EXPECT_NEAR(cuts[0].point.Y, p.Y, 1e-9);
}

// Within one geometry: a curve is cut by a later segment of its own part that crosses it, never
// tested against itself, and not at the vertex it shares with its neighbour.
TEST(CurveCuts, ACurveCrossedByItsOwnPolyline) {
  Inputs in;
  in.Add(0, 0, 0, ArcV({0, 0}, 1, 0, kPi));  // (1, 0) to (-1, 0) over the top
  in.Add(0, 0, 1, LineV({-1, 0}, {-1, 2}));
  in.Add(0, 0, 2, LineV({-1, 2}, {0.5, 2}));
  in.Add(0, 0, 3, LineV({0.5, 2}, {0.5, -1}));
  std::vector<uint8_t> marks;
  const std::vector<CurveCut> cuts = in.Find(marks);
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].index, 3);
  EXPECT_EQ(cuts[1].index, 0);
  EXPECT_TRUE(SameBits(cuts[0].point, cuts[1].point));
  EXPECT_NEAR(cuts[0].point.X, 0.5, 1e-12);
  EXPECT_NEAR(cuts[0].point.Y, std::sqrt(0.75), 1e-12);
}

// Two arcs of one circle that share a stretch: each end of either strictly inside the other cuts
// the other there, exactly at that end, and nothing else does.
TEST(CurveCuts, OverlappingArcsAreCutAtEachOthersEnds) {
  Inputs in;
  const SegmentValue a = ArcV({0, 0}, 1, 0, kPi / 2), b = ArcV({0, 0}, 1, kPi / 4, kPi / 2);
  in.Add(0, 0, 0, a);
  in.Add(1, 0, 0, b);
  std::vector<uint8_t> marks;
  const std::vector<CurveCut> cuts = in.Find(marks);
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].geometry, 0);
  EXPECT_TRUE(SameBits(cuts[0].point, KOVA::EndsOf(KOVA::RefOf(b)).from));
  EXPECT_NEAR(cuts[0].ratio, 0.5, 1e-9);
  EXPECT_EQ(cuts[1].geometry, 1);
  EXPECT_TRUE(SameBits(cuts[1].point, KOVA::EndsOf(KOVA::RefOf(a)).to));
  EXPECT_NEAR(cuts[1].ratio, 0.5, 1e-9);
}

// Segments that come close to a curve without a clean crossing mark both geometries: a near
// miss within the tolerance (even where the boxes lie apart by less than it), a touch, a chord
// that leaves a sliver thinner than twice the tolerance; clear crossings and misses do not.
TEST(CurveCuts, NearMissesTouchesAndSliversMark) {
  struct Row {
    const char* name;
    SegmentValue line;
    bool marked;
    int cuts;  // -1: where the kernel finds a touch
  } rows[] = {
      {"miss by half the tolerance", LineV({-2, 1 + kTolerance / 2}, {2, 1 + kTolerance / 2}), true, 0},
      {"miss by three tolerances", LineV({-2, 1 + 3 * kTolerance}, {2, 1 + 3 * kTolerance}), false, 0},
      {"tangent", LineV({-2, 1}, {2, 1}), true, -1},
      {"sliver", LineV({-2, 1 - kTolerance / 4}, {2, 1 - kTolerance / 4}), true, 4},
      {"deep chord", LineV({-2, 0.5}, {2, 0.5}), false, 4},
      {"end just over the arc", LineV({0, 1 + kTolerance}, {0, -0.5}), true, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Inputs in;
    in.Add(0, 0, 0, r.line);
    in.Add(1, 0, 0, ArcV({0, 0}, 1, 0, kPi));
    std::vector<uint8_t> marks;
    const std::vector<CurveCut> cuts = in.Find(marks);
    EXPECT_EQ(marks[0] != 0, r.marked);
    EXPECT_EQ(marks[1] != 0, r.marked);
    if (r.cuts >= 0) {
      EXPECT_EQ(cuts.size(), static_cast<size_t>(r.cuts));
    }
  }
}

// An elliptic arc and a circular arc have no distance routine of their own; a miss within the
// tolerance still marks.
TEST(CurveCuts, AnEllipticArcNearACircularArc) {
  for (double gap : {kTolerance / 2, 3 * kTolerance}) {
    SCOPED_TRACE(gap);
    Inputs in;
    in.Add(0, 0, 0, EllV({0, 0}, 2, 0.5, 0, kPi));             // top at (0, 1)
    in.Add(1, 0, 0, ArcV({0, 2 + gap}, 1, kPi + 0.5, kPi - 1));  // bottom at (0, 1 + gap)
    std::vector<uint8_t> marks;
    EXPECT_TRUE(in.Find(marks).empty());
    EXPECT_EQ(marks[0] != 0, gap < kTolerance);
    EXPECT_EQ(marks[1] != 0, gap < kTolerance);
  }
}

// ---- the order of the cuts ---------------------------------------------------------------------

TEST(CurveCutOrder, GeometryPartAscendingIndexRatioDescendingNaNLast) {
  const auto cut = [](int32_t g, int32_t p, int32_t i, double r) { return CurveCut{g, p, i, r, {r, r}}; };
  std::vector<CurveCut> cuts = {
      cut(1, 0, 0, 0.5), cut(0, 1, 0, 0.5), cut(0, 0, 0, kNaN), cut(0, 0, 0, 0.25),
      cut(0, 0, 3, 0.5), cut(0, 0, 0, 0.75), cut(0, 0, 0, kNaN), cut(0, 0, 3, 0.9),
  };
  const std::vector<CurveCut> expected = {
      cut(0, 0, 3, 0.9),  cut(0, 0, 3, 0.5), cut(0, 0, 0, 0.75),
      cut(0, 0, 0, 0.25), cut(0, 1, 0, 0.5), cut(1, 0, 0, 0.5),
  };
  // The order is strict on every pair, NaN included.
  for (const CurveCut& a : cuts) {
    EXPECT_FALSE(KOVA::g_CurveCutBefore(a, a));
    for (const CurveCut& b : cuts)
      EXPECT_FALSE(KOVA::g_CurveCutBefore(a, b) && KOVA::g_CurveCutBefore(b, a));
  }
  std::vector<CurveCut> sorted = cuts;
  std::sort(sorted.begin(), sorted.end(), KOVA::g_CurveCutBefore);
  EXPECT_TRUE(std::isnan(sorted[4].ratio) && std::isnan(sorted[5].ratio));  // last on their segment
  KOVA::g_SortCurveCuts(cuts, 0.01);
  ASSERT_EQ(cuts.size(), expected.size());
  for (size_t k = 0; k < cuts.size(); ++k) {
    EXPECT_EQ(cuts[k].geometry, expected[k].geometry);
    EXPECT_EQ(cuts[k].part, expected[k].part);
    EXPECT_EQ(cuts[k].index, expected[k].index);
    EXPECT_EQ(cuts[k].ratio, expected[k].ratio);
  }
}

TEST(CurveCutOrder, RepeatsWithinTheToleranceGo) {
  std::vector<CurveCut> cuts = {
      {0, 0, 0, 0.5, {5, 0}}, {0, 0, 0, 0.5, {5 + 1e-4, 0}}, {0, 0, 0, 0.4, {4, 0}}, {0, 0, 1, 0.5, {5, 0}},
  };
  KOVA::g_SortCurveCuts(cuts, 1e-3);
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0].index, 1);
  EXPECT_EQ(cuts[1].ratio, 0.5);
  EXPECT_EQ(cuts[2].ratio, 0.4);
}

// Two crossings of one segment closer than the tolerance are one cut: the segments that crossed
// it there take the kept point, so all of them still share one vertex.
TEST(CurveCutOrder, PartnersOfADroppedCutTakeTheKeptPoint) {
  const WKSPoint p{2, 3}, q{2 + 1e-12, 3};
  std::vector<CurveCut> cuts = {
      {0, 0, 0, 0.5, p}, {0, 0, 0, 0.5 + 1e-13, q},  // the segment crossed twice
      {1, 0, 0, 0.25, p}, {2, 0, 4, 0.75, q},         // the two that crossed it
  };
  KOVA::g_SortCurveCuts(cuts, 1e-9);
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_TRUE(SameBits(cuts[0].point, q));  // the larger ratio comes first and stays
  EXPECT_TRUE(SameBits(cuts[1].point, q));
  EXPECT_TRUE(SameBits(cuts[2].point, q));
}

// ---- polylines ---------------------------------------------------------------------------------

template <class T>
ComPtr<ISegment> Segment(T* made) {
  ComPtr<ITopologicalSegment2> held;
  held.Attach(static_cast<ITopologicalSegment2*>(made));
  ComPtr<ISegment> s;
  EXPECT_EQ(held->QueryInterface(IID_ISegment, s.VoidAddress()), S_OK);
  return s;
}

ComPtr<IGeometry> PolylineOf(const std::vector<ComPtr<ISegment>>& segments) {
  ComPtr<ISegmentCollection> poly = Make<KOVA::Polyline, ISegmentCollection>();
  for (const ComPtr<ISegment>& s : segments) EXPECT_EQ(poly->AddSegment(s.Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> g;
  EXPECT_EQ(poly->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  return g;
}

struct Read {
  std::vector<SegmentValue> values;
};

Read ReadBack(IGeometry* g) {
  Read r;
  bool stopped = false;
  EXPECT_EQ(KOVA::PolycurveSegments::Walk(g, false, &stopped,
                                          [&](const KOVA::PolycurveSegment& s) {
                                            r.values.push_back(KOVA::g_SegmentValueOf(s.value));
                                            return false;
                                          }),
            S_OK);
  return r;
}

ComPtr<ISpatialReference> Grid() {
  ComPtr<ISpatialReference> grid;
  KOVA::g_SelectDefaultGrid(WKSEnvelope{-10, -10, 10, 10}, grid.Address());
  return grid;
}

bool Marked(IGeometry* g) { return KOVA::PolyBase::OwnOf(g)->SplitMark(); }

// The array holds its own references, as the engine's callers' arrays do.
struct Array {
  std::vector<IGeometry*> entries;
  explicit Array(std::initializer_list<IGeometry*> gs) {
    for (IGeometry* g : gs) {
      g->AddRef();
      entries.push_back(g);
    }
  }
  ~Array() {
    for (IGeometry* g : entries) g->Release();
  }
  IGeometry** Data() { return entries.data(); }
  LONG Count() const { return static_cast<LONG>(entries.size()); }
};

// A line crossing each kind of curve, cut in place: both come back in two pieces of their
// kinds that meet at one shared vertex, the curve's pieces lying on the curve and adding up to
// its length.
TEST(SplitAtCurves, InPlaceEachSideInItsOwnPieces) {
  struct Row {
    const char* name;
    ComPtr<ISegment> curve;
    SegmentValue value;
    WKSPoint a, b;
  } rows[] = {
      {"arc", Segment(new KOVA::Arc(std::get<ArcImpl>(ArcV({0, 0}, 1, 0, kPi)), nullptr)), ArcV({0, 0}, 1, 0, kPi),
       {0.5, -1}, {0.5, 2}},
      {"bezier",
       Segment(new KOVA::BezierCurve(std::get<BezierCurveImpl>(BezV({0, 0}, {1, 2}, {2, -2}, {3, 0})), nullptr)),
       BezV({0, 0}, {1, 2}, {2, -2}, {3, 0}), {0.5, -2}, {0.5, 2}},
      {"elliptic", Segment(new KOVA::EllipticArc(WKSPoint{0, 0}, 2, 0.5, 0, kPi, 0, nullptr)),
       EllV({0, 0}, 2, 0.5, 0, kPi), {1, -1}, {1, 3}},
  };
  const ComPtr<ISpatialReference> sr = Grid();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ComPtr<IGeometry> line = NewPoly({{r.a, r.b}}, false);  // shape mode
    const ComPtr<IGeometry> curve = PolylineOf({r.curve});
    Array array{line.Get(), curve.Get()};
    const KOVA::SplitStatus status = KOVA::g_SplitAtCurves(sr.Get(), kTolerance, false, array.Count(), array.Data());
    EXPECT_EQ(status.category, 0);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(array.entries[0], line.Get());
    EXPECT_EQ(array.entries[1], curve.Get());
    const Read lines = ReadBack(line.Get()), curves = ReadBack(curve.Get());
    ASSERT_EQ(lines.values.size(), 2u);
    ASSERT_EQ(curves.values.size(), 2u);
    const Ends l0 = KOVA::EndsOf(KOVA::RefOf(lines.values[0])), l1 = KOVA::EndsOf(KOVA::RefOf(lines.values[1]));
    const Ends c0 = KOVA::EndsOf(KOVA::RefOf(curves.values[0])), c1 = KOVA::EndsOf(KOVA::RefOf(curves.values[1]));
    EXPECT_TRUE(SameBits(l0.to, l1.from));
    EXPECT_TRUE(SameBits(c0.to, c1.from));
    EXPECT_TRUE(SameBits(l0.to, c0.to));  // the one vertex both sides share
    EXPECT_TRUE(SameBits(l0.from, r.a));
    EXPECT_TRUE(SameBits(l1.to, r.b));
    double length = 0;
    for (const SegmentValue& piece : curves.values) {
      EXPECT_EQ(KOVA::KindOf(piece), KOVA::KindOf(r.value));
      length += KOVA::g_SegmentLength(KOVA::RefOf(piece));
      for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        WKSPoint p, q;
        KOVA::g_SegmentTangent(KOVA::RefOf(piece), t, 1.0, p, q);
        EXPECT_LE(Off(p, r.value), 1e-9);
      }
    }
    EXPECT_NEAR(length, KOVA::g_SegmentLength(KOVA::RefOf(r.value)), 1e-9);
  }
}

// With copies the caller's geometries keep their segments and marks; the array holds clones
// that carry the cuts and the marks.
TEST(SplitAtCurves, CopiesLeaveTheCallersGeometriesAlone) {
  const ComPtr<ISpatialReference> sr = Grid();
  struct Row {
    const char* name;
    WKSPoint a, b;
    size_t lineSegments;
    bool marked;
  } rows[] = {
      {"crossing", {0.5, -1}, {0.5, 2}, 2, false},
      {"near miss", {-2, 1 + kTolerance / 2}, {2, 1 + kTolerance / 2}, 1, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ComPtr<IGeometry> line = NewPoly({{r.a, r.b}}, false);
    const ComPtr<IGeometry> curve =
        PolylineOf({Segment(new KOVA::Arc(std::get<ArcImpl>(ArcV({0, 0}, 1, 0, kPi)), nullptr))});
    Array array{line.Get(), curve.Get()};
    const KOVA::SplitStatus status = KOVA::g_SplitAtCurves(sr.Get(), kTolerance, true, array.Count(), array.Data());
    EXPECT_EQ(status.code, 0);
    EXPECT_NE(array.entries[0], line.Get());
    EXPECT_NE(array.entries[1], curve.Get());
    EXPECT_EQ(ReadBack(line.Get()).values.size(), 1u);
    EXPECT_EQ(ReadBack(curve.Get()).values.size(), 1u);
    EXPECT_FALSE(Marked(line.Get()));
    EXPECT_FALSE(Marked(curve.Get()));
    EXPECT_EQ(ReadBack(array.entries[0]).values.size(), r.lineSegments);
    EXPECT_EQ(ReadBack(array.entries[1]).values.size(), r.lineSegments);
    EXPECT_EQ(Marked(array.entries[0]), r.marked);
    EXPECT_EQ(Marked(array.entries[1]), r.marked);
    // A clone keeps its mark through another clone.
    ComPtr<IClone> source, copy;
    ASSERT_EQ(source.QueryFrom(array.entries[1]), S_OK);
    ASSERT_EQ(source->Clone(copy.Address()), S_OK);
    ComPtr<IGeometry> copied;
    ASSERT_EQ(copy->QueryInterface(IID_IGeometry, copied.VoidAddress()), S_OK);
    EXPECT_EQ(Marked(copied.Get()), r.marked);
  }
}

ComPtr<IGeometry> FromForm(const vxtest::Form& f) {
  ComPtr<IKOVAShape2> shape = Make<KOVA::Polyline, IKOVAShape2>();
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<IGeometry> g;
  EXPECT_EQ(shape->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  return g;
}

struct Vertex {
  WKSPoint p;
  double z, m;
  LONG id;
};

std::vector<Vertex> VerticesOf(IGeometry* g) {
  ComPtr<IPointCollection> points;
  EXPECT_EQ(points.QueryFrom(g), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  ComPtr<IPoint> point = Make<KOVA::Point, IPoint>();
  std::vector<Vertex> out;
  for (LONG i = 0; i < n; ++i) {
    EXPECT_EQ(points->QueryPoint(i, point.Get()), S_OK);
    Vertex v{};
    point->QueryCoords(&v.p.X, &v.p.Y);
    point->get_Z(&v.z);
    point->get_M(&v.m);
    point->get_ID(&v.id);
    out.push_back(v);
  }
  return out;
}

// Shape-mode inputs, an arc held as a curve record and a line with Z, M and IDs: the new vertex
// on the line takes the values the line interpolates there, its ends keep theirs exactly, and
// the arc's record becomes its two pieces.
TEST(SplitAtCurves, TheNewVertexTakesTheInterpolatedValues) {
  vxtest::Form line;
  line.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  line.parts = {0};
  line.xy = {0.5, -1, 0.5, 2};
  line.box[0] = 0.5, line.box[1] = -1, line.box[2] = 0.5, line.box[3] = 2;
  line.z = line.m = line.ids = true;
  line.zs = {0, 30};
  line.ms = {1, 4};
  line.idValues = {7, 7};
  line.zRange[1] = 30, line.mRange[0] = 1, line.mRange[1] = 4;
  vxtest::Form arc;
  arc.type = 50 | vxtest::kCurves;
  arc.curves = true;
  arc.parts = {0};
  arc.xy = {1, 0, -1, 0};
  arc.box[0] = -1, arc.box[1] = -1, arc.box[2] = 1, arc.box[3] = 0;
  vxtest::AddArc(arc, 0, 0, 0, 0);  // the lower half of the unit circle
  const ComPtr<IGeometry> a = FromForm(line), b = FromForm(arc);
  const ComPtr<ISpatialReference> sr = Grid();
  Array array{a.Get(), b.Get()};
  EXPECT_EQ(KOVA::g_SplitAtCurves(sr.Get(), kTolerance, false, array.Count(), array.Data()).code, 0);
  const std::vector<Vertex> v = VerticesOf(a.Get());
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[1].p.X, 0.5, 1e-12);
  EXPECT_NEAR(v[1].p.Y, -std::sqrt(0.75), 1e-12);
  const double t = (v[1].p.Y + 1) / 3;
  EXPECT_NEAR(v[1].z, 30 * t, 1e-9);
  EXPECT_NEAR(v[1].m, 1 + 3 * t, 1e-9);
  EXPECT_EQ(v[1].id, 7);
  EXPECT_EQ(v[0].z, 0);
  EXPECT_EQ(v[2].z, 30);
  EXPECT_EQ(v[2].m, 4);
  const Read pieces = ReadBack(b.Get());
  ASSERT_EQ(pieces.values.size(), 2u);
  EXPECT_EQ(KOVA::KindOf(pieces.values[0]), SegKind::Arc);
  EXPECT_EQ(KOVA::KindOf(pieces.values[1]), SegKind::Arc);
  EXPECT_TRUE(SameBits(KOVA::EndsOf(KOVA::RefOf(pieces.values[0])).to, v[1].p));
}

// Lines only, or nothing near a curve: nothing is cloned, cut or marked.
TEST(SplitAtCurves, NothingToCut) {
  const ComPtr<ISpatialReference> sr = Grid();
  const ComPtr<IGeometry> a = NewPoly({{{0, 0}, {2, 2}}}, false), b = NewPoly({{{0, 2}, {2, 0}}}, false);
  const ComPtr<IGeometry> far =
      PolylineOf({Segment(new KOVA::Arc(std::get<ArcImpl>(ArcV({8, 8}, 1, 0, kPi)), nullptr))});
  for (bool copy : {false, true}) {
    Array array{a.Get(), b.Get(), far.Get()};
    const KOVA::SplitStatus status = KOVA::g_SplitAtCurves(sr.Get(), kTolerance, copy, array.Count(), array.Data());
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(array.entries[0], a.Get());
    EXPECT_EQ(array.entries[1], b.Get());
    EXPECT_EQ(array.entries[2], far.Get());
    EXPECT_EQ(ReadBack(a.Get()).values.size(), 1u);
    EXPECT_FALSE(Marked(a.Get()) || Marked(b.Get()) || Marked(far.Get()));
  }
}

// Every call keeps its own scratch: calls on several threads at once cut each their own
// geometries alike.
TEST(SplitAtCurvesThreads, SeveralThreadsAtOnce) {
  const ComPtr<ISpatialReference> sr = Grid();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&sr, t] {
      for (int i = 0; i < 20; ++i) {
        const double x = -0.9 + 0.1 * ((t + i) % 18);
        const ComPtr<IGeometry> line = NewPoly({{{x, -1}, {x, 2}}}, false);
        const ComPtr<IGeometry> curve =
            PolylineOf({Segment(new KOVA::Arc(std::get<ArcImpl>(ArcV({0, 0}, 1, 0, kPi)), nullptr))});
        Array array{line.Get(), curve.Get()};
        EXPECT_EQ(KOVA::g_SplitAtCurves(sr.Get(), kTolerance, true, array.Count(), array.Data()).code, 0);
        const Read a = ReadBack(array.entries[0]), b = ReadBack(array.entries[1]);
        ASSERT_EQ(a.values.size(), 2u);
        ASSERT_EQ(b.values.size(), 2u);
        EXPECT_TRUE(SameBits(KOVA::EndsOf(KOVA::RefOf(a.values[0])).to, KOVA::EndsOf(KOVA::RefOf(b.values[0])).to));
      }
      KOVA::DeleteGlobals();  // no library entry here to do it at thread exit
    });
  }
  for (std::thread& th : threads) th.join();
}

}  // namespace

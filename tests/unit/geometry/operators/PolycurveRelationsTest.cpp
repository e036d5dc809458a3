// Polylines and polygons against each other, envelopes and lines through the pair table's entry:
// each row's answer in both operand orders, the tolerance cases, nesting and holes, curves, the
// indexed path of large operands (and its records dropped when the geometry changes), the
// polygon's classification of another polycurve, and seeded cases against GEOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "geometry/operators/PolycurveRelations.h"
#include "geometry/operators/RelationalDispatch.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"
#include "unit/geometry/segments/FakeSegment.h"

using KOVA::PoPbRelation;
using KOVA::RelationalDispatch;
using namespace vxtest::operators;

namespace {

constexpr double kTol = 0.01;

struct DisjointCase {
  std::string name;
  G a, b;
  bool disjoint;
};

// Each case in the order given and swapped: Disjoint is symmetric whatever row answers.
void DisjointCases(const std::vector<DisjointCase>& cases) {
  for (const DisjointCase& c : cases) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(c.name + (swapped ? " (swapped)" : ""));
      XYTolerance tolerance(kTol);
      VARIANT_BOOL result = 7;
      IGeometry* a = swapped ? c.b.Get() : c.a.Get();
      IGeometry* b = swapped ? c.a.Get() : c.b.Get();
      EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(a, b, &result, false), c.disjoint ? S_OK : S_FALSE);
      EXPECT_EQ(result, c.disjoint ? VARIANT_TRUE : VARIANT_FALSE);
    }
  }
}

// The circle of n vertices about (cx, cy), clockwise (a shell) or counter-clockwise (a hole).
std::vector<WKSPoint> Circle(double cx, double cy, double r, int n, bool hole = false) {
  std::vector<WKSPoint> ring;
  for (int i = 0; i <= n; ++i) {
    const double a = (hole ? 2.0 : -2.0) * M_PI * (i % n) / n;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

// A polycurve of the segments, in edit mode, each segment one part's next.
G FromSegments(bool polygon, const std::vector<G>& segments) {
  ComPtr<ISegmentCollection> collection = polygon ? Make<KOVA::Polygon, ISegmentCollection>()
                                                  : Make<KOVA::Polyline, ISegmentCollection>();
  for (const G& s : segments) {
    ComPtr<ISegment> segment;
    EXPECT_EQ(segment.QueryFrom(s.Get()), S_OK);
    EXPECT_EQ(collection->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  }
  G g;
  collection->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

const Rings kHoled = {Square(0, 0, 10), Square(3, 3, 4, true)};
// A C open to the right: its envelope holds the block in its notch.
const Rings kC = {{{0, 0}, {0, 10}, {10, 10}, {10, 7}, {3, 7}, {3, 3}, {10, 3}, {10, 0}, {0, 0}}};

TEST(PolycurveRelations, PolylinesWithPolylines) {
  DisjointCases({
      {"crossing", Polyline({{{0, 0}, {10, 10}}}), Polyline({{{0, 10}, {10, 0}}}), false},
      {"far apart", Polyline({{{0, 0}, {1, 0}}}), Polyline({{{0, 5}, {1, 5}}}), true},
      {"a vertex within the tolerance of the other's segment", Polyline({{{0, 0}, {5, 4.992}, {10, 0}}}),
       Polyline({{{0, 5}, {10, 5}}}), false},
      {"a vertex three tolerances from it", Polyline({{{0, 0}, {5, 4.97}, {10, 0}}}), Polyline({{{0, 5}, {10, 5}}}),
       true},
      {"ends touching within the tolerance", Polyline({{{0, 0}, {5, 0}}}), Polyline({{{5.004, 0.004}, {9, 3}}}),
       false},
      {"a zigzag through another's envelope without meeting it",
       Polyline({{{0, 0}, {2, 10}, {4, 0}, {6, 10}, {8, 0}}}), Polyline({{{2.5, 9}, {3.5, 9}}, {{6.5, 1}, {7.5, 1}}}),
       true},
      {"the second part of a multipart one crosses", Polyline({{{0, 0}, {1, 0}}, {{5, -1}, {5, 1}}}),
       Polyline({{{3, 0}, {8, 0}}}), false},
  });
}

TEST(PolycurveRelations, PolygonsWithPolylinesAndPolygons) {
  DisjointCases({
      {"a polyline inside a polygon, touching nothing", Polygon({Square(0, 0, 10)}), Polyline({{{2, 2}, {8, 8}}}),
       false},
      {"a polyline in the hole", Polygon(kHoled), Polyline({{{4, 4}, {6, 6}}}), true},
      {"a polyline in the C's notch", Polygon(kC), Polyline({{{5, 4}, {9, 6}}}), true},
      {"a polyline along the notch within the tolerance", Polygon(kC), Polyline({{{5, 3.008}, {9, 3.008}}}), false},
      {"a polyline crossing the boundary", Polygon({Square(0, 0, 10)}), Polyline({{{5, 5}, {15, 5}}}), false},
      {"a polygon inside another", Polygon({Square(0, 0, 10)}), Polygon({Square(2, 2, 2)}), false},
      {"a polygon in the other's hole", Polygon(kHoled), Polygon({Square(4, 4, 2)}), true},
      {"a polygon filling the hole, edges on edges", Polygon(kHoled), Polygon({Square(3, 3, 4)}), false},
      {"a polygon whose hole holds the other's ring, and which lies in the other's hole",
       Polygon({Square(0, 0, 10), Square(1, 1, 8, true)}), Polygon({Square(2, 2, 6), Square(3, 3, 4, true)}),
       true},
      {"a block in the C's notch", Polygon(kC), Polygon({Square(4, 4, 2)}), true},
      {"a block in the notch a tolerance from its side", Polygon(kC), Polygon({Square(3.009, 4, 2)}), false},
      {"polygons sharing a corner point only", Polygon({Square(0, 0, 1)}), Polygon({Square(1, 1, 1)}), false},
      {"polygons overlapping", Polygon({Square(0, 0, 2)}), Polygon({Square(1, 1, 2)}), false},
      {"a second shell inside the other polygon", Polygon({Square(0, 0, 1), Square(20, 20, 5)}),
       Polygon({Square(21, 21, 1)}), false},
  });
}

TEST(PolycurveRelations, PolycurvesWithEnvelopes) {
  DisjointCases({
      {"a polyline inside the envelope", Polyline({{{1, 1}, {2, 2}}}), Env(0, 0, 3, 3), false},
      {"a polyline just beyond its border, within the grown envelope", Polyline({{{1, 1}, {3.005, 2}}}),
       Env(0, 0, 3, 3), false},
      {"a polyline crossing it", Polyline({{{-1, 1}, {4, 1}}}), Env(0, 0, 3, 3), false},
      {"a polyline round it", Polyline({{{-1, -1}, {-1, 4}, {4, 4}, {4, -1}}}), Env(0, 0, 3, 3), true},
      {"a polygon surrounding it", Polygon({Square(-5, -5, 20)}), Env(0, 0, 3, 3), false},
      {"an envelope in the hole", Polygon(kHoled), Env(4, 4, 6, 6), true},
      {"an envelope over the hole's ring", Polygon(kHoled), Env(4, 4, 8, 6), false},
      {"an envelope in the C's notch", Polygon(kC), Env(4, 4, 9, 6), true},
      {"an envelope holding the C's inner corner", Polygon(kC), Env(2, 2, 5, 5), false},
  });
}

TEST(PolycurveRelations, PolylinesWithLines) {
  DisjointCases({
      {"a line crossing a segment", Polyline({{{0, 0}, {10, 0}, {10, 10}}}), Li({5, -1}, {5, 1}), false},
      {"a line ending within the tolerance", Polyline({{{0, 0}, {10, 0}}}), Li({5, 0.007}, {5, 3}), false},
      {"a line inside the polyline's bend", Polyline({{{0, 0}, {10, 0}, {10, 10}}}), Li({2, 2}, {8, 8}), true},
      {"a line along a segment", Polyline({{{0, 0}, {10, 0}}}), Li({2, 0}, {3, 0}), false},
  });
}

// Curves meet as curves, not as their chords; a pair of curve kinds that the segment rows do not
// take (a circular with an elliptic arc) is decided by the pair's intersection all the same.
TEST(PolycurveRelations, Curves) {
  const G arcLine = FromSegments(false, {Li({-2, 0}, {-1, 0}), Arc({0, 0}, {-1, 0}, {1, 0}, false)});
  const G ellipticLine = FromSegments(false, {Ela({0, 1.5}, 2, 0.5, M_PI, M_PI)});
  // Under the arc, inside its circle: the boxes overlap.
  const G innerEllipse = FromSegments(false, {Ela({0, 0.3}, 0.5, 0.5, 0, M_PI)});
  const G disc = FromSegments(true, {Arc({0, 0}, {1, 0}, {-1, 0}, false), Arc({0, 0}, {-1, 0}, {1, 0}, false)});
  DisjointCases({
      // The arc bulges up to y = 1; its chord lies on y = 0.
      {"an arc reaching a line its chord misses", arcLine, Polyline({{{-0.5, 0.995}, {0.5, 0.995}}}), false},
      {"a line above the arc", arcLine, Polyline({{{-0.5, 1.05}, {0.5, 1.05}}}), true},
      {"a circular and an elliptic arc crossing", arcLine, ellipticLine, false},
      {"a circular and an elliptic arc apart", arcLine, innerEllipse, true},
      {"a line inside a disc of arcs", disc, Polyline({{{-0.3, 0}, {0.3, 0}}}), false},
      {"a line in the disc's box corner, outside it", disc, Polyline({{{0.9, 0.9}, {0.95, 0.95}}}), true},
      {"an envelope in the box corner", disc, Env(0.85, 0.85, 0.95, 0.95), true},
      {"a line reaching the arc", Li({0.9, 0.9}, {0.5, 0.5}), arcLine, false},
  });
}

// Large operands run on their records kept with the index; a change drops them with the index.
TEST(PolycurveRelations, LargeOperandsAndChanges) {
  const G ring = Polygon({Circle(0, 0, 10, 400), Circle(0, 0, 5, 300, true)});
  const G inHole = Polygon({Circle(0, 0, 4.9, 200)});
  const G acrossHole = Polyline({Circle(0, 0, 5.02, 250)});
  DisjointCases({
      {"a large disc in the large hole", ring, inHole, true},
      {"a large polyline in the ring's body", ring, acrossHole, false},
      {"a large polyline in the hole", ring, Polyline({Circle(0, 0, 4.5, 250)}), true},
      {"an envelope in the hole", ring, Env(-3, -3, 3, 3), true},
      {"a line across the hole", Polyline({Circle(0, 0, 5, 300)}), Li({-6, 0}, {6, 0}), false},
  });
  XYTolerance tolerance(kTol);
  VARIANT_BOOL result = 7;
  ASSERT_EQ(RelationalDispatch::s_BasicDisjoint(ring.Get(), inHole.Get(), &result, false), S_OK);
  // Pull one vertex of the disc out through the hole's ring.
  ComPtr<IPointCollection> points;
  ASSERT_EQ(points.QueryFrom(inHole.Get()), S_OK);
  ComPtr<IPoint> p;
  ASSERT_EQ(points->get_Point(50, p.Address()), S_OK);
  double x = 0, y = 0;
  p->QueryCoords(&x, &y);
  p->PutCoords(x * 1.5, y * 1.5);
  ASSERT_EQ(points->UpdatePoint(50, p.Get()), S_OK);
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(ring.Get(), inHole.Get(), &result, false), S_FALSE);
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(inHole.Get(), ring.Get(), &result, false), S_FALSE);
}

// Another maker's curve inside a polyline: its value is never read, and the call is refused
// with a record instead of answered from a guess.
class ForeignArc : public vxtest::segments::FakeSegment {
 public:
  ForeignArc() : FakeSegment(WKSPoint{0, 0}, WKSPoint{10, 0}) {
    ours = false;
    type = kovaGeometryCircularArc;
  }
  HRESULT QueryWKSEnvelope(WKSEnvelope* e) override { return *e = {0, -1, 10, 1}, S_OK; }
};

TEST(PolycurveRelations, AnotherMakersCurveIsRefused) {
  ComPtr<ForeignArc> arc;
  arc.Attach(new ForeignArc());
  G segment;
  ASSERT_EQ(arc->QueryInterface(IID_IGeometry, segment.VoidAddress()), S_OK);
  const G polyline = FromSegments(false, {segment});
  XYTolerance tolerance(kTol);
  for (const G& other : {Polyline({{{5, -1}, {5, 1}}}), Polygon({Square(0, -5, 10)}), Env(4, -1, 6, 1)}) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(swapped ? "swapped" : "in order");
      VARIANT_BOOL result = 7;
      IGeometry* a = swapped ? other.Get() : polyline.Get();
      IGeometry* b = swapped ? polyline.Get() : other.Get();
      EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(a, b, &result, false), E_INVALIDARG);
      EXPECT_EQ(result, VARIANT_FALSE);
      EXPECT_NE(vxtest::ErrorDescription().find(L"does not offer an interface"), std::wstring::npos);
    }
  }
}

struct RelationCase {
  std::string name;
  G polygon, other;
  PoPbRelation relation;
};

TEST(PolycurveRelations, PolygonClassifiesAnotherPolycurve) {
  const Rings l = {{{0, 0}, {0, 10}, {2, 10}, {2, 2}, {10, 2}, {10, 0}, {0, 0}}};
  const std::vector<RelationCase> cases = {
      {"a polyline inside, by its envelope", Polygon({Square(0, 0, 10)}), Polyline({{{2, 2}, {8, 8}}}),
       PoPbRelation::ContainsSecond},
      {"a polyline along the L, by its part", Polygon(l), Polyline({{{1, 9}, {1, 1}, {9, 1}}}),
       PoPbRelation::ContainsSecond},
      {"a polyline crossing", Polygon({Square(0, 0, 10)}), Polyline({{{5, 5}, {15, 5}}}), PoPbRelation::Meets},
      {"a polyline outside in the L's corner", Polygon(l), Polyline({{{5, 5}, {9, 9}}}), PoPbRelation::Disjoint},
      {"parts inside and outside", Polygon(l), Polyline({{{1, 9}, {1, 5}}, {{5, 5}, {9, 9}}}), PoPbRelation::Meets},
      {"a polygon in the hole", Polygon(kHoled), Polygon({Square(4, 4, 2)}), PoPbRelation::Disjoint},
      {"the second polygon holds the first's envelope", Polygon({Square(4, 4, 2)}), Polygon({Square(0, 0, 10)}),
       PoPbRelation::SecondContains},
      {"the second holds the first, not its envelope", Polygon({{{1, 1}, {1, 9}, {1.5, 9}, {1.5, 1.5}, {9, 1.5},
                                                                 {9, 1}, {1, 1}}}),
       Polygon(l), PoPbRelation::SecondContains},
      {"a ring round the first in the second's body", Polygon({Square(2, 2, 6), Square(3, 3, 4, true)}),
       Polygon({Square(0, 0, 10), Square(4, 4, 2, true)}), PoPbRelation::SecondContains},
      {"apart boxes", Polygon({Square(0, 0, 1)}), Polygon({Square(5, 5, 1)}), PoPbRelation::Disjoint},
      {"overlapping polygons", Polygon({Square(0, 0, 2)}), Polygon({Square(1, 1, 2)}), PoPbRelation::Meets},
  };
  for (const RelationCase& c : cases) {
    SCOPED_TRACE(c.name);
    XYTolerance tolerance(kTol);
    PoPbRelation relation = PoPbRelation::Meets;
    EXPECT_EQ(KOVA::g_RelationPoPb(c.polygon.Get(), c.other.Get(), &relation), S_OK);
    EXPECT_EQ(relation, c.relation);
  }
}

// ---- against GEOS --------------------------------------------------------------------------------

// A random star-shaped ring about (cx, cy): radii in [0.3, 1] r, clockwise unless hole.
std::vector<WKSPoint> Star(std::mt19937& rng, double cx, double cy, double r, int n, bool hole) {
  std::uniform_real_distribution<double> radius(0.3 * r, r);
  std::vector<WKSPoint> ring;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? 2.0 : -2.0) * M_PI * i / n;
    const double d = radius(rng);
    ring.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

struct Seeded {
  Rings parts;
  bool polygon;
};

Seeded RandomOperand(std::mt19937& rng) {
  std::uniform_real_distribution<double> at(-3, 3), size(0.5, 3);
  std::uniform_int_distribution<int> vertices(3, 60), kind(0, 2);
  Seeded s;
  s.polygon = kind(rng) != 0;
  const double cx = at(rng), cy = at(rng), r = size(rng);
  if (s.polygon) {
    // Half of them with a hole; a shell of 12 vertices or more keeps every edge farther than
    // 0.19 r from the centre, so a hole of radius 0.15 r lies inside it.
    const bool holed = kind(rng) == 0;
    s.parts.push_back(Star(rng, cx, cy, r, std::max(vertices(rng), holed ? 12 : 3), false));
    if (holed) s.parts.push_back(Star(rng, cx, cy, 0.15 * r, vertices(rng), true));
  } else {
    Rings star = {Star(rng, cx, cy, r, vertices(rng), false)};
    const size_t cut = star[0].size() / 2 + 1;
    s.parts.push_back(std::vector<WKSPoint>(star[0].begin(), star[0].begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  return s;
}

GEOSGeometry* ToGeos(GEOSContextHandle_t h, const Seeded& s) {
  if (s.polygon) return vxtest::Polygon(h, s.parts);
  return vxtest::LineString(h, s.parts[0]);
}

// Seeded polylines and polygons, some with holes, of 3 to 60 vertices (the larger through
// their index): our Disjoint is GEOS's not-intersects wherever the two lie farther than three
// tolerances apart or meet.
TEST(PolycurveRelations, AgreesWithGeosIntersects) {
  vxtest::Context h;
  std::mt19937 rng(42);
  int compared = 0, meeting = 0;
  for (int i = 0; i < 10000; ++i) {
    const Seeded x = RandomOperand(rng), y = RandomOperand(rng);
    const vxtest::Geom gx(h, ToGeos(h, x)), gy(h, ToGeos(h, y));
    ASSERT_TRUE(gx && gy);
    ASSERT_TRUE(GEOSisValid_r(h, gx) == 1 && GEOSisValid_r(h, gy) == 1) << "case " << i;
    double distance = 0;
    ASSERT_EQ(GEOSDistance_r(h, gx, gy, &distance), 1);
    if (distance > 0 && distance <= 3 * kTol) continue;
    const bool intersects = GEOSIntersects_r(h, gx, gy) == 1;
    const G a = NewPoly(x.parts, x.polygon), b = NewPoly(y.parts, y.polygon);
    XYTolerance tolerance(kTol);
    VARIANT_BOOL result = 7;
    const HRESULT hr = RelationalDispatch::s_BasicDisjoint(a.Get(), b.Get(), &result, false);
    ASSERT_EQ(hr, intersects ? S_FALSE : S_OK) << "case " << i;
    ++compared;
    meeting += intersects;
  }
  // Both answers came up often enough to mean something.
  EXPECT_GT(meeting, compared / 10);
  EXPECT_LT(meeting, compared - compared / 10);
}

// The same for seeded polylines and polygons against envelopes and, for polylines, lines, in
// either operand order.
TEST(PolycurveRelations, EnvelopesAndLinesAgreeWithGeosIntersects) {
  vxtest::Context h;
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> at(-4, 4), span(-3, 3);
  int compared = 0, meeting = 0;
  for (int i = 0; i < 10000; ++i) {
    const Seeded x = RandomOperand(rng);
    const WKSPoint p{at(rng), at(rng)};
    const WKSPoint q{p.X + span(rng), p.Y + span(rng)};
    // A polyline meets a line or an envelope, a polygon an envelope.
    const bool line = !x.polygon && i % 2 == 0;
    const WKSEnvelope box{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
    const G other = line ? Li(p, q) : Env(box.XMin, box.YMin, box.XMax, box.YMax);
    const vxtest::Geom gx(h, ToGeos(h, x));
    const vxtest::Geom gy(h, line ? vxtest::LineString(h, std::vector<WKSPoint>{p, q})
                                  : GEOSGeom_createRectangle_r(h, box.XMin, box.YMin, box.XMax, box.YMax));
    ASSERT_TRUE(gx && gy);
    double distance = 0;
    ASSERT_EQ(GEOSDistance_r(h, gx, gy, &distance), 1);
    if (distance > 0 && distance <= 3 * kTol) continue;
    const bool intersects = GEOSIntersects_r(h, gx, gy) == 1;
    const G a = NewPoly(x.parts, x.polygon);
    XYTolerance tolerance(kTol);
    VARIANT_BOOL result = 7;
    const bool swapped = i % 3 == 0;
    const HRESULT hr = swapped ? RelationalDispatch::s_BasicDisjoint(other.Get(), a.Get(), &result, false)
                               : RelationalDispatch::s_BasicDisjoint(a.Get(), other.Get(), &result, false);
    ASSERT_EQ(hr, intersects ? S_FALSE : S_OK) << "case " << i << (line ? " line" : " envelope");
    ++compared;
    meeting += intersects;
  }
  EXPECT_GT(meeting, compared / 10);
  EXPECT_LT(meeting, compared - compared / 10);
}

}  // namespace

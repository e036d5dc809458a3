// The point's constructions on lines, segments and point collections against their closed
// forms, the attributes they inherit, their refusals, and the moves and drawing records that
// take a line or a transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/segments/Line.h"
#include "vexa/transformation.h"
#include "unit/geometry/segments/Held.h"
#include "support/FakeSpatialReference.h"
#include "support/ScaleTransformation.h"
#include "support/ServeClass.h"
#include "vexa/clsid.h"

using KOVA::Line;
using KOVA::Point;

namespace {

// NaN stands for "no value" in the case tables. It also seeds most results before a getter is
// called: EXPECT_NEAR fails on NaN, so a getter that wrote nothing can't pass unnoticed.
const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);

using L = vxtest::HeldLine;
using P = vxtest::HeldPoint;

WKSPoint XY(P& p) { return static_cast<WKSPoint>(*p.p); }

// An empty point ends this helper at the ASSERT, but not the test that called it, which goes on
// with its next statement. A failure is reported at a line in here, so loops over cases need a
// SCOPED_TRACE or similar to tell which case failed.
void ExpectAt(P& p, double x, double y) {
  ASSERT_FALSE(p.p->IsEmptyPoint());
  const WKSPoint c = XY(p);
  EXPECT_NEAR(c.X, x, 1e-9);
  EXPECT_NEAR(c.Y, y, 1e-9);
}

// This binary has no class table: it offers the line that the constructions create.
HRESULT Provider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  // A construction that asks for a class other than the line gets CLASS_E_CLASSNOTAVAILABLE and a
  // null pointer. One that starts to create a further class needs an entry here.
  if (IsEqualGUID(clsid, CLSID_Line)) return vxtest::ServeClass<Line>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Only the address is used, as a module handle that no other object in the process shares.
// Registering and unregistering must both pass this address.
int s_module;

// Registers the provider before each test and removes it afterwards, so a construction that
// creates a line finds its class only in tests written with TEST_F on this fixture. The plain TEST
// cases further down run without it.
class PointConstructions : public ::testing::Test {
 protected:
  void SetUp() override { VxRegisterClassProvider(reinterpret_cast<HMODULE>(&s_module), Provider); }
  void TearDown() override { VxUnregisterClassProvider(reinterpret_cast<HMODULE>(&s_module)); }
};

// A line whose point query fails, as a curve of another library might.
class RefusingLine : public Line {
 public:
  RefusingLine() : Line(WKSPoint{0, 0}, WKSPoint{10, 0}, nullptr) {}
  // E_UNEXPECTED differs from the VX_E codes expected in the same table, so finding it in the
  // result shows that the construction asked the curve through this virtual call and handed its
  // answer on.
  HRESULT QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) override { return E_UNEXPECTED; }
};

// A line from (0, 0) to (10, 0) with Z 0 to 10 and M 100 to 200 at its ends.
struct AttributedLine {
  // Z equals x along this line and M equals 100 + 10x, so expected values can be read off the
  // abscissa: at x = 2.5 they are 2.5 and 125.
  L line{0, 0, 10, 0};
  AttributedLine() {
    line.s()->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
    line.s()->put_VertexAttributeAware(kovaAttrM, VARIANT_TRUE);
    line.s()->PutVertexAttributes(kovaAttrZ, 0, 10);
    line.s()->PutVertexAttributes(kovaAttrM, 100, 200);
  }
};

// ---- Along and offset ----------------------------------------------------------------------

TEST_F(PointConstructions, AlongAndOffsetFollowTheLine) {
  struct Case {
    const char* name;
    kovaSegmentExtension extension;
    double distance;
    bool asRatio;
    double offset;  // NaN: ConstructAlong
    WKSPoint expected;
  };
  // The line runs along +X with length 10, so a ratio of 0.25 means x = 2.5. A distance outside
  // the line is held at the nearer end unless the extension covers that side: 12 gives 10, or 12
  // when extended at the end, and -2 stays at 0 when only the other end is extended. A positive
  // offset lies to the right of the direction, hence -Y here: ratio 1.5 with offset 3 gives (15,
  // -3).
  const Case cases[] = {
      {"at a distance", kovaNoExtension, 4, false, c_NaN, {4, 0}},
      {"at a ratio", kovaNoExtension, 0.25, true, c_NaN, {2.5, 0}},
      {"beyond the end, not extended", kovaNoExtension, 12, false, c_NaN, {10, 0}},
      {"beyond the end, extended", kovaExtendEmbeddedAtTo, 12, false, c_NaN, {12, 0}},
      {"before the start, extended", kovaExtendTangentAtFrom, -2, false, c_NaN, {-2, 0}},
      {"before the start, not extended", kovaExtendTangentAtTo, -2, false, c_NaN, {0, 0}},
      {"offset right", kovaNoExtension, 4, false, 2, {4, -2}},
      {"offset left", kovaNoExtension, 0.4, true, -2, {4, 2}},
      {"offset beyond the end", kovaExtendEmbedded, 1.5, true, 3, {15, -3}},
  };
  L line(0, 0, 10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects (7, 7), so a call that returned S_OK without placing the point would be
    // caught.
    P p(7, 7);
    ICurve* curve = static_cast<ILine2*>(line.line);
    HRESULT hr = std::isnan(c.offset)
                     ? p.p->ConstructAlong(curve, c.extension, c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE)
                     : p.p->ConstructOffset(curve, c.extension, c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                            c.offset);
    ASSERT_EQ(hr, S_OK);
    ExpectAt(p, c.expected.X, c.expected.Y);
  }
}

TEST_F(PointConstructions, AlongAndOffsetCarryTheLineAttributes) {
  AttributedLine a;
  // The point is never made aware of Z or M here, so the values read below can only have come with
  // the construction.
  P p;
  ICurve* curve = static_cast<ILine2*>(a.line.line);
  ASSERT_EQ(p.p->ConstructAlong(curve, kovaNoExtension, 0.25, VARIANT_TRUE), S_OK);
  double z = c_NaN, m = c_NaN;
  p.p->get_Z(&z);
  p.p->get_M(&m);
  EXPECT_NEAR(z, 2.5, 1e-12);
  EXPECT_NEAR(m, 125, 1e-12);
  // The same point is used again, so the second construction has to replace the first result.
  // Halfway along is x = 5, and offset 1 to the right gives y = -1.
  ASSERT_EQ(p.p->ConstructOffset(curve, kovaNoExtension, 0.5, VARIANT_TRUE, 1), S_OK);
  ExpectAt(p, 5, -1);
}

// A query that fails is passed on, and the point is left empty rather than as the query left it.
TEST_F(PointConstructions, FailingQueriesArePassedOnAndEmptyThePoint) {
  auto* refusing = new RefusingLine();
  // The holder takes over the new line, and nothing else here releases it. The raw pointer is kept
  // for the calls and is good only as long as the holder lives.
  L held(refusing);
  L zeroLength(3, 3, 3, 3), empty;
  struct Case {
    const char* name;
    // Wrapping the calls in one signature lets different constructions share the loop. The lambdas
    // capture the lines by reference, so the lines must be declared before the table and outlive
    // it.
    std::function<HRESULT(Point*)> call;
    HRESULT expected;
  };
  const std::vector<Case> cases = {
      {"along a refusing curve",
       [&](Point* p) { return p->ConstructAlong(static_cast<ILine2*>(refusing), kovaNoExtension, 1, VARIANT_FALSE); },
       E_UNEXPECTED},
      {"offset from a line without direction",
       [&](Point* p) {
         return p->ConstructOffset(static_cast<ILine2*>(zeroLength.line), kovaNoExtension, 0, VARIANT_FALSE, 1);
       },
       VX_E_ZERO_LENGTH},
      {"offset from an empty line",
       [&](Point* p) {
         return p->ConstructOffset(static_cast<ILine2*>(empty.line), kovaNoExtension, 0, VARIANT_FALSE, 1);
       },
       VX_E_EMPTY},
      {"deflection intersection on an empty base",
       [&](Point* p) {
         return p->ConstructDeflectionIntersection(static_cast<ILine2*>(empty.line), 0.5, 0.5, VARIANT_FALSE);
       },
       VX_E_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P p(7, 7);
    // The point starts with coordinates and a Z, so being empty afterwards is the work of the
    // failed call and not its initial state.
    p.p->put_ZAware(VARIANT_TRUE);
    p.p->put_Z(5);
    EXPECT_EQ(c.call(p.p), c.expected);
    EXPECT_TRUE(p.p->IsEmptyPoint());
  }
}

// Each call has a single null among otherwise usable arguments, so every pointer's check is tested
// by itself. This refusal differs from a failing query: the point keeps its position instead of
// being emptied.
TEST_F(PointConstructions, NullArgumentsAreRefusedAndChangeNothing) {
  P p(7, 7), q(1, 1);
  L line(0, 0, 10, 0);
  IPoint* i = q.i();
  ISegment* s = line.s();
  // A braced list is evaluated from left to right and all calls share one point, so the single
  // position check at the end covers the whole list.
  const HRESULT answers[] = {
      p.p->ConstructAlong(nullptr, kovaNoExtension, 1, VARIANT_FALSE),
      p.p->ConstructOffset(nullptr, kovaNoExtension, 1, VARIANT_FALSE, 1),
      p.p->ConstructDeflection(nullptr, 1, 1),
      p.p->ConstructDeflectionIntersection(nullptr, 0.5, 0.5, VARIANT_FALSE),
      p.p->ConstructParallel(nullptr, kovaNoExtension, i, 1),
      p.p->ConstructParallel(s, kovaNoExtension, nullptr, 1),
      p.p->ConstructPerpendicular(nullptr, kovaNoExtension, i, 1, VARIANT_FALSE),
      p.p->ConstructPerpendicular(s, kovaNoExtension, nullptr, 1, VARIANT_FALSE),
      p.p->ConstructAngleBisector(nullptr, i, i, 1, VARIANT_FALSE),
      p.p->ConstructAngleBisector(i, nullptr, i, 1, VARIANT_FALSE),
      p.p->ConstructAngleBisector(i, i, nullptr, 1, VARIANT_FALSE),
      p.p->ConstructAverage(nullptr, static_cast<kovaGeometryAttributes>(0)),
  };
  for (HRESULT hr : answers) EXPECT_EQ(hr, E_POINTER);
  ExpectAt(p, 7, 7);
}

// ---- Deflections ---------------------------------------------------------------------------

TEST_F(PointConstructions, DeflectionTurnsFromTheLineAtItsStart) {
  // The angle is in radians, counter-clockwise from the line's direction, and the distance is
  // measured from the line's start. The line has length 5 and direction (0.6, 0.8), so distance 2
  // at angle 0 gives (2.2, 2.6), and at half a turn (-0.2, -0.6).
  const double angles[] = {0, c_Pi / 6, c_Pi / 2, -c_Pi / 3, c_Pi};
  L line(1, 1, 4, 5);  // angle atan2(4, 3)
  const double alpha = std::atan2(4.0, 3.0);
  for (double angle : angles) {
    SCOPED_TRACE(angle);
    P p;
    ASSERT_EQ(p.p->ConstructDeflection(static_cast<ILine2*>(line.line), 2, angle), S_OK);
    ExpectAt(p, 1 + 2 * std::cos(alpha + angle), 1 + 2 * std::sin(alpha + angle));
  }
}

TEST_F(PointConstructions, DeflectionIntersectionSeesThePointFromBothEnds) {
  struct Case {
    double start, end;
    bool right;
    WKSPoint expected;
  };
  // Both angles are measured from the base line into the same side, left unless the flag asks for
  // the right. With 45° at each end the sight lines y = x and y = 10 - x meet at (5, 5). With 60°
  // and 30° they are y = √3·x and y = (10 - x)/√3, so 3x = 10 - x and x = 2.5.
  const Case cases[] = {
      {c_Pi / 4, c_Pi / 4, false, {5, 5}},
      {c_Pi / 4, c_Pi / 4, true, {5, -5}},
      // tan(60°) at the start, tan(30°) at the end: the sight lines meet at x = 7.5.
      {c_Pi / 3, c_Pi / 6, false, {2.5, 2.5 * std::sqrt(3.0)}},
  };
  L line(0, 0, 10, 0);
  for (const Case& c : cases) {
    P p;
    ASSERT_EQ(p.p->ConstructDeflectionIntersection(static_cast<ILine2*>(line.line), c.start, c.end,
                                                   c.right ? VARIANT_TRUE : VARIANT_FALSE),
              S_OK);
    ExpectAt(p, c.expected.X, c.expected.Y);
  }
  // Two right angles give parallel sight lines, and so do 1 and -1, since the angles add up to 0.
  // An angle of 0 looks along the base itself, so there is no triangle. NaN must be refused as
  // well instead of spreading into the coordinates. Each refusal empties the point.
  const double refused[][2] = {{c_Pi / 2, c_Pi / 2}, {0, 1}, {1, -1}, {c_NaN, 1}};
  for (const auto& r : refused) {
    P p(7, 7);
    EXPECT_EQ(p.p->ConstructDeflectionIntersection(static_cast<ILine2*>(line.line), r[0], r[1], VARIANT_FALSE),
              VX_E_DEGENERATE_CONSTRUCTION);
    EXPECT_TRUE(p.p->IsEmptyPoint());
  }
}

// The deflections take the line's awareness and the values of its point nearest the result.
TEST_F(PointConstructions, DeflectionsInheritTheLineAttributes) {
  AttributedLine a;
  P p;
  // The result (5, 5) is nearest to the line at (5, 0), where Z is 5 and M is 150.
  ASSERT_EQ(p.p->ConstructDeflectionIntersection(static_cast<ILine2*>(a.line.line), c_Pi / 4, c_Pi / 4,
                                                 VARIANT_FALSE),
            S_OK);
  ExpectAt(p, 5, 5);
  double z = c_NaN, m = c_NaN;
  EXPECT_EQ(p.p->Awareness() & (kovaAttrZ | kovaAttrM), kovaAttrZ | kovaAttrM);
  p.p->get_Z(&z);
  p.p->get_M(&m);
  EXPECT_NEAR(z, 5, 1e-12);
  EXPECT_NEAR(m, 150, 1e-12);
  // A line beyond whose end the result lies gives the values of the extended line there.
  ASSERT_EQ(p.p->ConstructDeflection(static_cast<ILine2*>(a.line.line), 20, 0), S_OK);
  ExpectAt(p, 20, 0);
  p.p->get_Z(&z);
  EXPECT_NEAR(z, 20, 1e-12);
}

// ---- Parallels and perpendiculars ----------------------------------------------------------

TEST_F(PointConstructions, ParallelMovesThePointAlongTheSegment) {
  struct Case {
    WKSPoint from, to, p;
    double distance;
    WKSPoint expected;
  };
  // The point is shifted by the distance along the segment's unit direction and keeps its own
  // offset from it; a negative distance goes backwards. For the segment to (3, 4) the direction is
  // (0.6, 0.8), so 5 units take (0, 5) to (3, 9). In the third case the point lies beyond the
  // segment's end, at y = 20, and still moves on to 25.
  const Case cases[] = {
      {{0, 0}, {10, 0}, {4, 3}, 2, {6, 3}},
      {{0, 0}, {10, 0}, {4, 3}, -2, {2, 3}},
      {{0, 0}, {0, 10}, {-1, 20}, 5, {-1, 25}},
      {{0, 0}, {3, 4}, {0, 5}, 5, {3, 9}},
  };
  for (const Case& c : cases) {
    L line(c.from.X, c.from.Y, c.to.X, c.to.Y);
    P p, q(c.p.X, c.p.Y);
    ASSERT_EQ(p.p->ConstructParallel(line.s(), kovaExtendEmbedded, q.i(), c.distance), S_OK);
    ExpectAt(p, c.expected.X, c.expected.Y);
  }
  // An empty input is refused before the result is touched, so the point stays at (7, 7), unlike
  // the failing queries above, which empty it.
  L line(0, 0, 10, 0), empty;
  P p(7, 7), q(1, 1), none;
  EXPECT_EQ(p.p->ConstructParallel(line.s(), kovaNoExtension, none.i(), 1), VX_E_EMPTY);
  EXPECT_EQ(p.p->ConstructParallel(empty.s(), kovaNoExtension, q.i(), 1), VX_E_EMPTY);
  ExpectAt(p, 7, 7);
}

TEST_F(PointConstructions, PerpendicularStandsOnTheSegment) {
  struct Case {
    const char* name;
    WKSPoint p;
    double distance;
    bool flip;
    WKSPoint expected;
    bool bareToo;  // also on the line without a spatial reference
  };
  // The result lies the given distance from the point's foot on the segment, towards the point:
  // (4, 3) has its foot at (4, 0), and 2 units up is (4, 2). Flipping takes a point on the right
  // over to the left. A point that counts as on the segment gives no side, so the segment's
  // right-hand normal is used. Beyond the end the foot is (10, 0) and the direction (2, 3)/√13,
  // which 5 units scale to the offsets in the last case.
  const Case cases[] = {
      {"left of the segment", {4, 3}, 2, false, {4, 2}, true},
      {"right, flipped", {4, -3}, 2, true, {4, 2}, true},
      {"right, not flipped", {4, -3}, 2, false, {4, -2}, true},
      {"on the segment: its own normal", {4, 0}, 2, false, {4, -2}, true},
      {"within 100 tolerances: its own normal", {4, 0.05}, 2, false, {4, -2}, false},
      // Towards the point from the segment's end, the nearest point of the segment.
      {"beyond the end, not extended", {12, 3}, 5, false, {10 + 10 / std::sqrt(13.0), 15 / std::sqrt(13.0)}, true},
  };
  // Within 100 XY tolerances of the segment a point counts as on it. The reference's tolerance
  // is small; a line without one takes its extent's default grid, finer still.
  auto* sr = new FakeSpatialReference();
  // The limit becomes 100 × 0.001 = 0.1, so the point 0.05 above the segment counts as on it and
  // its result falls to the right, at y = -2. The bare line's limit is finer, so that case is left
  // out for it.
  sr->xyTolerance = 0.001;
  L line(new Line(WKSPoint{0, 0}, WKSPoint{10, 0}, static_cast<ISpatialReference2*>(sr)));
  // Drops the reference held since creation. From here on the spatial reference lives through the
  // line that was given it, so it must not be used once the line is gone.
  static_cast<ISpatialReference2*>(sr)->Release();
  L bare(0, 0, 10, 0);
  for (L* segment : {&line, &bare}) {
    for (const Case& c : cases) {
      if (segment == &bare && !c.bareToo) continue;
      SCOPED_TRACE(std::string(c.name) + (segment == &bare ? ", no spatial reference" : ""));
      P p, q(c.p.X, c.p.Y);
      ASSERT_EQ(p.p->ConstructPerpendicular(segment->s(), kovaNoExtension, q.i(), c.distance,
                                            c.flip ? VARIANT_TRUE : VARIANT_FALSE),
                S_OK);
      ExpectAt(p, c.expected.X, c.expected.Y);
    }
  }
  // A segment of no length has neither a direction nor a normal, so the call fails instead of
  // choosing one.
  L zero(2, 2, 2, 2);
  P p(7, 7), q(1, 1);
  EXPECT_EQ(p.p->ConstructPerpendicular(zero.s(), kovaNoExtension, q.i(), 1, VARIANT_FALSE), VX_E_ZERO_LENGTH);
}

TEST_F(PointConstructions, PerpendicularInterpolatesTheSegmentAttributes) {
  AttributedLine a;
  auto* sr = new FakeSpatialReference();
  sr->xyTolerance = 0.001;
  a.line->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  static_cast<ISpatialReference2*>(sr)->Release();
  P p, q(3, 4);
  // The foot of (3, 4) is (3, 0), and one unit towards the point gives (3, 1). Z 3 and M 130 are
  // the segment's values at the foot.
  ASSERT_EQ(p.p->ConstructPerpendicular(a.line.s(), kovaNoExtension, q.i(), 1, VARIANT_FALSE), S_OK);
  ExpectAt(p, 3, 1);
  double z = c_NaN, m = c_NaN;
  p.p->get_Z(&z);
  p.p->get_M(&m);
  EXPECT_NEAR(z, 3, 1e-12);
  EXPECT_NEAR(m, 130, 1e-12);
}

// ---- Bisectors -----------------------------------------------------------------------------

TEST_F(PointConstructions, AngleBisectorHalvesTheAngleAtThroughPoint) {
  struct Case {
    const char* name;
    WKSPoint from, through, to;
    double distance;
    bool acute;
    WKSPoint expected;
  };
  const double r = std::sqrt(2.0);
  // The angle is swept counter-clockwise from the first leg to the second and then halved. From +X
  // to +Y that is 90°, so the bisector points to 45°, and √2 along it is (1, 1). With the legs
  // swapped the sweep is 270°, its half leads to 225° and so to (-1, -1). The acute flag takes the
  // smaller angle instead. The last case has legs of lengths 3 and 6, which must not pull the
  // bisector to one side.
  const Case cases[] = {
      {"counter-clockwise right angle", {10, 0}, {0, 0}, {0, 10}, r, false, {1, 1}},
      {"clockwise right angle, the other side", {0, 10}, {0, 0}, {10, 0}, r, false, {-1, -1}},
      {"clockwise right angle, acute", {0, 10}, {0, 0}, {10, 0}, r, true, {1, 1}},
      {"an angle away from the origin", {5, 2}, {2, 2}, {2, 8}, 2, true, {2 + r, 2 + r}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P p, a(c.from.X, c.from.Y), v(c.through.X, c.through.Y), b(c.to.X, c.to.Y);
    ASSERT_EQ(p.p->ConstructAngleBisector(a.i(), v.i(), b.i(), c.distance, c.acute ? VARIANT_TRUE : VARIANT_FALSE),
              S_OK);
    ExpectAt(p, c.expected.X, c.expected.Y);
  }
  // A leg of no length has no bisector; an empty leg none either.
  P p(7, 7), a(0, 0), b(5, 5), none;
  // These two cases are not errors: the call succeeds and only the empty point tells that there is
  // no bisector. Callers have to check for it.
  EXPECT_EQ(p.p->ConstructAngleBisector(a.i(), a.i(), b.i(), 1, VARIANT_FALSE), S_OK);
  EXPECT_TRUE(p.p->IsEmptyPoint());
  // The previous call emptied the point, so it is filled again; otherwise the next check would
  // hold whatever the call did.
  p.p->PutCoords(7, 7);
  EXPECT_EQ(p.p->ConstructAngleBisector(none.i(), a.i(), b.i(), 1, VARIANT_FALSE), S_OK);
  EXPECT_TRUE(p.p->IsEmptyPoint());
}

// ---- Averages ------------------------------------------------------------------------------

struct Vertex {
  double x, y, z, m;
  LONG id;
};

// A multipoint aware of the attributes in mask holding the vertices.
KOVA::Multipoint* MultipointOf(const std::vector<Vertex>& vertices, LONG mask) {
  auto* mp = new KOVA::Multipoint(static_cast<IUnknown*>(nullptr));
  IPointCollection* pc = static_cast<IPointCollection*>(mp);
  mp->put_AttributeAwareness(mask);
  for (const Vertex& v : vertices) {
    P p(v.x, v.y);
    p.p->put_AttributeAwareness(mask);
    if (!std::isnan(v.z)) p.p->put_Z(v.z);
    if (!std::isnan(v.m)) p.p->put_M(v.m);
    if (v.id) p.p->put_ID(v.id);
    pc->AddPoint(p.i(), nullptr, nullptr);
  }
  return mp;
}

TEST_F(PointConstructions, AverageWeighsTheVertices) {
  const LONG zm = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    LONG weight;
    WKSPoint expected;
    double z, m;
  };
  // The weights apply to the attributes as well as to the position. By M, the weights 1 and 3 give
  // x = (0·1 + 2·3)/4 = 1.5 and M = (1·1 + 3·3)/4 = 2.5. A vertex of weight 0 drops out, leaving
  // (3, 3) and Z = (4 + 8)/2 = 6. Without a weight, each attribute is divided by the number of
  // vertices that have it: Z = (1 + 3)/2 = 2, while x is divided by all three.
  const std::vector<Case> cases = {
      {"plain", {{0, 0, c_NaN, c_NaN, 0}, {2, 2, c_NaN, c_NaN, 0}}, 0, {1, 1}, c_NaN, c_NaN},
      {"weighted by M", {{0, 0, c_NaN, 1, 0}, {2, 2, c_NaN, 3, 0}}, kovaAttrM, {1.5, 1.5}, c_NaN, 2.5},
      {"a weight of 0 is ignored", {{0, 0, 0, 0, 0}, {2, 2, 4, 3, 0}, {4, 4, 8, 3, 0}}, kovaAttrM, {3, 3}, 6, 3},
      {"Z and M averaged where they exist", {{0, 0, 1, c_NaN, 0}, {4, 0, c_NaN, 6, 0}, {2, 3, 3, 8, 0}}, 0,
       {2, 1}, 2, 7},
      {"weighted by ID", {{0, 0, c_NaN, c_NaN, 1}, {4, 0, c_NaN, c_NaN, 3}}, kovaAttrPointID, {3, 0}, c_NaN, c_NaN},
      {"weighted by Z", {{0, 0, 1, c_NaN, 0}, {4, 4, 3, c_NaN, 0}}, kovaAttrZ, {3, 3}, 2.5, c_NaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KOVA::Multipoint* mp = MultipointOf(c.vertices, zm);
    P p(7, 7);
    ASSERT_EQ(p.p->ConstructAverage(static_cast<IPointCollection*>(mp), static_cast<kovaGeometryAttributes>(c.weight)),
              S_OK);
    ExpectAt(p, c.expected.X, c.expected.Y);
    EXPECT_EQ(p.p->Awareness(), zm);
    // The seeds are 0 here because NaN is itself an expected result. No case expects 0, so a
    // getter that wrote nothing would still be noticed.
    double z = 0, m = 0;
    p.p->get_Z(&z);
    p.p->get_M(&m);
    if (std::isnan(c.z)) EXPECT_TRUE(std::isnan(z)); else EXPECT_NEAR(z, c.z, 1e-12);
    if (std::isnan(c.m)) EXPECT_TRUE(std::isnan(m)); else EXPECT_NEAR(m, c.m, 1e-12);
    static_cast<IPointCollection*>(mp)->Release();
  }
}

TEST_F(PointConstructions, AverageRefusalsAndEmptyResults) {
  KOVA::Multipoint* plain = MultipointOf({{0, 0, c_NaN, c_NaN, 0}, {2, 2, c_NaN, c_NaN, 0}}, 0);
  KOVA::Multipoint* none = MultipointOf({}, 0);
  KOVA::Multipoint* zeroWeights = MultipointOf({{0, 0, c_NaN, 0, 0}, {2, 2, c_NaN, c_NaN, 0}}, kovaAttrM);
  KOVA::Multipoint* one = MultipointOf({{3, 4, c_NaN, c_NaN, 0}}, 0);
  auto pc = [](KOVA::Multipoint* m) { return static_cast<IPointCollection*>(m); };
  struct Case {
    const char* name;
    KOVA::Multipoint* points;
    LONG weight;
    HRESULT expected;
    bool empty;
  };
  // There are three kinds of outcome. An unknown weight code is refused and the point stays; an
  // attribute the collection lacks is an error that empties the point; a collection with nothing
  // to weigh succeeds with an empty point. The last row asks for Z from a single point without Z
  // and still succeeds, so that shortcut has to come before the awareness check.
  const Case cases[] = {
      {"another weight code", plain, 32, E_INVALIDARG, false},
      {"Z the collection lacks", plain, kovaAttrZ, VX_E_NOT_Z_AWARE, true},
      {"M the collection lacks", plain, kovaAttrM, VX_E_NOT_M_AWARE, true},
      {"IDs the collection lacks", plain, kovaAttrPointID, VX_E_NOT_ID_AWARE, true},
      {"no points", none, 0, S_OK, true},
      {"no weight but 0 or NaN", zeroWeights, kovaAttrM, S_OK, true},
      {"one point is that point", one, kovaAttrZ, S_OK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P p(7, 7);
    EXPECT_EQ(p.p->ConstructAverage(pc(c.points), static_cast<kovaGeometryAttributes>(c.weight)), c.expected);
    EXPECT_EQ(p.p->IsEmptyPoint(), c.empty);
  }
  P p;
  p.p->ConstructAverage(pc(one), static_cast<kovaGeometryAttributes>(0));
  ExpectAt(p, 3, 4);
  for (KOVA::Multipoint* m : {plain, none, zeroWeights, one}) pc(m)->Release();
}

// ---- Moves by a line and drawing through a transformation ----------------------------------

// The station sees the chords p1-p2 and p2-p3 under the two angles (negative: p1 to p2 turns
// counter-clockwise as seen from it); arcAngle is the angle at which the two circles cross
// there, folded to at most a right angle.
TEST_F(PointConstructions, ThreePointResectionFindsTheStation) {
  struct Case {
    const char* name;
    WKSPoint a, b, c;
    double angle1, angle2;
    double arcAngle;
  };
  const double beta = std::atan2(8.0, 6.0);  // the 3-4-5 direction of (6, 8)
  // The station is the origin in each case. In the first, the circle centres as seen from it are
  // (5, 2.5) and (-5, 10), whose dot product is 0, so the circles cross at a right angle. In the
  // third, the centres (5, 5) and (-10, 5) lie about 108.4° apart, which folds to 71.6°, the angle
  // whose tangent is 3.
  const Case cases[] = {
      {"3-4-5: circles about (5, 2.5) and (-5, 10)", {10, 0}, {6, 8}, {-10, 0}, -beta, -(c_Pi - beta), c_Pi / 2},
      {"mirrored: clockwise, positive", {10, 0}, {6, -8}, {-10, 0}, beta, c_Pi - beta, c_Pi / 2},
      {"obtuse crossing folds", {10, 0}, {0, 10}, {-5, -5}, -c_Pi / 2, -3 * c_Pi / 4, std::atan2(3.0, 1.0)},
  };
  for (const Case& c : cases) {
    P p1(c.a.X, c.a.Y), p2(c.b.X, c.b.Y), p3(c.c.X, c.c.Y), station(7, 7);
    double arcAngle = c_NaN;
    ASSERT_EQ(station.p->ConstructThreePointResection(p1.i(), c.angle1, p2.i(), c.angle2, p3.i(), &arcAngle), S_OK)
        << c.name;
    ExpectAt(station, 0, 0);
    EXPECT_NEAR(arcAngle, c.arcAngle, 1e-9) << c.name;
  }
}

TEST_F(PointConstructions, ThreePointResectionRefusesStationsItCannotFix) {
  P a(10, 0), b(0, 10), c(-10, 0), empty;
  struct Case {
    const char* name;
    IPoint* p1;
    double angle1, angle2;
  };
  // The three points lie on a circle of radius 10 about the origin, so from any place on its lower
  // half both chords appear under 45° and no single station can be picked. An empty point is
  // reported with the same degenerate code, not as VX_E_EMPTY.
  const Case cases[] = {
      // Seen from (0, -10) all three lie on one circle: both circles are that one.
      {"station on the circle through the points", a.i(), -c_Pi / 4, -c_Pi / 4},
      {"no angle: no circle", a.i(), 0, -c_Pi / 4},
      {"a half turn: no circle", a.i(), c_Pi, -c_Pi / 4},
      {"an angle that is no number", a.i(), c_NaN, -c_Pi / 4},
      {"an empty point", empty.i(), -c_Pi / 2, -c_Pi / 2},
  };
  for (const Case& k : cases) {
    P station(7, 7);
    // Starting from NaN shows that the failing call itself sets the angle to 0.
    double arcAngle = c_NaN;
    EXPECT_EQ(station.p->ConstructThreePointResection(k.p1, k.angle1, b.i(), k.angle2, c.i(), &arcAngle),
              VX_E_DEGENERATE_CONSTRUCTION)
        << k.name;
    EXPECT_TRUE(station.p->IsEmptyPoint()) << k.name;
    EXPECT_EQ(arcAngle, 0) << k.name;
  }
  P station(7, 7);
  double arcAngle = 0;
  EXPECT_EQ(station.p->ConstructThreePointResection(a.i(), 1, b.i(), 1, nullptr, &arcAngle), E_POINTER);
  EXPECT_EQ(station.p->ConstructThreePointResection(a.i(), 1, b.i(), 1, c.i(), nullptr), E_POINTER);
  ExpectAt(station, 7, 7);
}

TEST(LineVectorMoves, EnvelopeAndMultipointMoveByTheLine) {
  // Only the difference of the ends counts, here (3, 4); where the line lies has no effect. The
  // sums are small whole numbers, exact in double, so they are compared with EXPECT_EQ.
  L vector(1, 1, 4, 5);
  auto* e = new KOVA::Envelope(0, 0, 2, 1, nullptr);
  ASSERT_EQ(e->MoveVector(static_cast<ILine2*>(vector.line)), S_OK);
  WKSEnvelope box{};
  e->QueryWKSCoords(&box);
  EXPECT_EQ(box.XMin, 3);
  EXPECT_EQ(box.YMin, 4);
  EXPECT_EQ(box.XMax, 5);
  EXPECT_EQ(box.YMax, 5);
  const WKSPoint points[] = {{0, 0}, {-1, 2}};
  auto* mp = new KOVA::Multipoint(2, points);
  ASSERT_EQ(mp->MoveVector(static_cast<ILine2*>(vector.line)), S_OK);
  WKSPoint moved[2];
  static_cast<IPointCollection*>(mp)->QueryWKSPoints(0, 2, moved);
  EXPECT_EQ(moved[0].X, 3);
  EXPECT_EQ(moved[0].Y, 4);
  EXPECT_EQ(moved[1].X, 2);
  EXPECT_EQ(moved[1].Y, 6);

  // Refusals leave both as they were.
  L empty;
  auto* sr = new FakeSpatialReference();
  auto* other = new Line(WKSPoint{0, 0}, WKSPoint{1, 1}, static_cast<ISpatialReference2*>(sr));
  auto* srOwn = new FakeSpatialReference();
  // The moved shapes get a reference of their own only now, after the successful moves, so that
  // the line made with the other reference disagrees with them.
  e->putref_SpatialReference(static_cast<ISpatialReference2*>(srOwn));
  static_cast<IGeometry5*>(mp)->putref_SpatialReference(static_cast<ISpatialReference2*>(srOwn));
  struct Case {
    const char* name;
    ILine* line;
    HRESULT expected;
  };
  const Case cases[] = {
      {"null", nullptr, E_POINTER},
      {"empty", static_cast<ILine2*>(empty.line), VX_E_EMPTY},
      {"another spatial reference that is no projected system", static_cast<ILine2*>(other), VX_E_NOT_PROJECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(e->MoveVector(c.line), c.expected);
    EXPECT_EQ(mp->MoveVector(c.line), c.expected);
  }
  e->QueryWKSCoords(&box);
  EXPECT_EQ(box.XMin, 3);
  static_cast<IPointCollection*>(mp)->QueryWKSPoints(0, 2, moved);
  EXPECT_EQ(moved[0].X, 3);
  static_cast<ILine2*>(other)->Release();
  static_cast<ISpatialReference2*>(sr)->Release();
  static_cast<ISpatialReference2*>(srOwn)->Release();
  static_cast<IPointCollection*>(mp)->Release();
  static_cast<IEnvelope3*>(e)->Release();
}

// Copying the bytes avoids reading the buffer through a LONG pointer. Bytes beyond the last whole
// word are dropped.
std::vector<LONG> Words(const BYTE* bytes, LONG size) {
  std::vector<LONG> words(static_cast<size_t>(size) / 4);
  std::memcpy(words.data(), bytes, words.size() * 4);
  return words;
}

TEST(DrawingThroughATransformation, RecordsHoldTheTransformationsIntegers) {
  // A mirror in Y too: the rectangle's corners swap.
  vxtest::ScaleTransformation t(2, -2), refusing(2, -2, true);
  P point(1.25, 3.5);
  auto* e = new KOVA::Envelope(0, 1, 2.5, 3, nullptr);
  const WKSPoint points[] = {{1, 2}, {-1.5, 0.25}};
  auto* mp = new KOVA::Multipoint(2, points);
  struct Case {
    const char* name;
    IWin32Shape* shape;
    std::vector<LONG> expected;
  };
  // The point's record is just its two integers, while the others are framed by an opcode and an
  // end mark. Scaling gives 2.5 for the point's x and -0.5 for the second vertex's y, which the
  // transformation turns into 3 and -1. The envelope's Y values 1 and 3 become -2 and -6, and the
  // record holds the smaller one first.
  const Case cases[] = {
      {"point", static_cast<IWin32Shape*>(point.p), {3, -7}},
      {"envelope", static_cast<IWin32Shape*>(e), {KOVA::Drawing::c_opRectangle, 0, -6, 5, -2, KOVA::Drawing::c_opEnd}},
      {"multipoint", static_cast<IWin32Shape*>(mp),
       {KOVA::Drawing::c_opPolyPoints, 2, 2, -4, -3, -1, KOVA::Drawing::c_opEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE buffer[64];
    // The fill pattern makes a write past the record visible in the byte just after it. The
    // longest record here is seven words, so that byte is still inside the buffer.
    std::memset(buffer, 0xAB, sizeof buffer);
    BYTE* at = buffer;
    LONG size = sizeof buffer;
    ASSERT_EQ(c.shape->ExportToWin32Shape(&t, nullptr, &size, &at, 0, nullptr), S_OK);
    EXPECT_EQ(Words(buffer, size), c.expected);
    EXPECT_EQ(buffer[size], 0xAB);  // nothing past the record
    // The size is the capacity going in and the record's length coming out, so it must be set
    // again before the next call. A failing export reports 0.
    size = sizeof buffer;
    EXPECT_EQ(c.shape->ExportToWin32Shape(&refusing, nullptr, &size, &at, 0, nullptr), E_UNEXPECTED);
    EXPECT_EQ(size, 0);
  }
  static_cast<IPointCollection*>(mp)->Release();
  static_cast<IEnvelope3*>(e)->Release();
}

}  // namespace

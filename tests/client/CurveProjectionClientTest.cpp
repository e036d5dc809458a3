// Circular arcs, Bezier curves and elliptic arcs carried between coordinate systems made by
// code through the environment's factory: their characteristic and control points against
// PROJ called directly on the same codes (UTM, Lambert conformal conic, transverse Mercator,
// Web Mercator, polar stereographic) to a millimetre, round trips, arcs that stay arcs, whole
// circles and point arcs that keep their kind, the geographic shift tables, and a window set
// for one unprojection that does not reach the next.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/coordsys.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/srfactory.h"

namespace {

// A full turn in these tests is 2 * c_Pi, either sign; the same constant builds the sweep and
// checks the one read back.
const double c_Pi = std::acos(-1.0);
// Bound for distances between projected points, whose coordinates are in metres. The next constant
// is its counterpart for geographic points: 1e-8 degree of latitude at about 111 km per degree is
// 1.1 mm.
const double c_Millimetre = 1e-3;
// About a millimetre on the ground, in degrees.
const double c_MillimetreInDegrees = 1e-8;

// PROJ's conversion from a geographic system to a projected one (longitude first).
class Peer {
 public:
  // Each Peer owns its PROJ context, so a Peer made inside a thread shares no PROJ state with
  // another thread's.
  Peer(LONG geographic, LONG projected) : m_ctx(proj_context_create()) {
    const std::string from = "EPSG:" + std::to_string(geographic), to = "EPSG:" + std::to_string(projected);
    PJ* raw = proj_create_crs_to_crs(m_ctx, from.c_str(), to.c_str(), nullptr);
    // The EPSG definitions of geographic systems such as 4326 put latitude first, while WKSPoint
    // holds longitude in X. Normalizing swaps the axes to longitude, latitude; without it every
    // comparison would have its inputs exchanged. The call returns a new object, so raw is still
    // ours to destroy.
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  ~Peer() {
    // The operation was created in the context and must go before it.
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  // A copy would hold the same two raw pointers and destroy them a second time.
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  // False when PROJ could not build the operation for the two codes, which would leave Run nothing
  // to transform with.
  bool Valid() const { return m_op != nullptr; }
  // Takes the points by value, transforms that copy in place and returns it, so the caller's list
  // stays as the source. It needs at least one point, because it takes the address of p[0].
  std::vector<WKSPoint> Run(PJ_DIRECTION direction, std::vector<WKSPoint> p) const {
    // X and Y lie interleaved in the array, so each coordinate gets its own start address and both
    // use the size of a whole WKSPoint as stride. Heights and times are absent: null pointers with
    // a count of zero.
    proj_trans_generic(m_op, direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    return p;
  }
  // Forward takes degrees, longitude first, to projected coordinates; Inv goes the other way.
  // Chaining one Peer's Inv with another's Fwd gives the expected result between two projected
  // systems.
  std::vector<WKSPoint> Fwd(const std::vector<WKSPoint>& p) const { return Run(PJ_FWD, p); }
  std::vector<WKSPoint> Inv(const std::vector<WKSPoint>& p) const { return Run(PJ_INV, p); }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

// A projected system by code, its geographic system's code and a place inside its domain.
struct System {
  // Goes into SCOPED_TRACE, so a failure inside a loop names its system.
  const char* name;
  LONG projected;
  LONG geographic;
  WKSPoint at;
};
// The test between two projected systems picks its pairs from this table by index, so a new row
// belongs at the end; reordering would change which systems are paired.
const System c_systems[] = {
    {"UTM zone 33N", 32633, 4326, {15, 52}},        {"Lambert conformal conic", 3034, 4258, {10, 52}},
    {"transverse Mercator", 27700, 4277, {-2, 54}}, {"Web Mercator", 3857, 4326, {10, 40}},
    {"polar stereographic", 3413, 4326, {-45, 75}},
};

// Plain distance in the plane, in the unit of its arguments: metres for projected points, degrees
// for geographic ones. The caller must pick the matching tolerance.
double Distance(const WKSPoint& a, const WKSPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// The circle through three points: its center, and its radius in *radius.
WKSPoint Circumcenter(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c, double* radius) {
  // Relative to a, for the conditioning.
  const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
  // Twice the cross product of the two chords from a. It is zero when the three points lie on one
  // line, so callers must pass three distinct points of a real arc. Its sign follows the turning
  // direction and cancels in the quotients below, so either orientation works.
  const double d = 2 * (bx * cy - by * cx);
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  // For a = (0, 0), b = (2, 0), c = (0, 2): d = 8 and b2 = c2 = 4, so the center is (2 * 4 / 8, 2
  // * 4 / 8) = (1, 1) and the radius is the square root of 2.
  const WKSPoint center{a.X + (cy * b2 - by * c2) / d, a.Y + (bx * c2 - cx * b2) / d};
  *radius = Distance(center, a);
  return center;
}

// The angle is in radians, counterclockwise from the X axis. Tests use it to place source points
// at the same angles they hand to NewArc, so both must keep one convention.
WKSPoint OnCircle(const WKSPoint& center, double r, double angle) {
  return {center.X + r * std::cos(angle), center.Y + r * std::sin(angle)};
}

// Builds curves in a given system and reads their points back, so that a test can project a curve
// in place and hold the result against Peer.
class CurveProjectionClient : public VexaClient {
 protected:
  // Returns null when the factory or the code is unavailable, which VX_NEED turns into a skipped
  // test. Each call makes its own environment object.
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    if (!factory || FAILED(factory->CreateSpatialReference(code, sr.Address()))) return nullptr;
    return sr;
  }
  ComPtr<IPoint> Point(WKSPoint p) {
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    point->PutCoords(p.X, p.Y);
    return point;
  }
  // Angles are in radians and a negative sweep runs clockwise. The checks are EXPECT because
  // ASSERT returns without a value and cannot stand in a function that returns a pointer.
  ComPtr<ICircularArc> NewArc(WKSPoint center, double fromAngle, double sweep, double radius, ISpatialReference* sr) {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(arc->PutCoordsByAngle(Point(center).Get(), fromAngle, sweep, radius), S_OK);
    EXPECT_EQ(arc->putref_SpatialReference(sr), S_OK);
    return arc;
  }
  // Only a pointer goes to PutWKSCoords, with no count, so the vector must hold four points, the
  // number Controls reads back.
  ComPtr<IBezierCurve> NewCurve(std::vector<WKSPoint> points, ISpatialReference* sr) {
    ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(points.data()), S_OK);
    EXPECT_EQ(curve->putref_SpatialReference(sr), S_OK);
    return curve;
  }
  // The ratio is minor to major axis: a = 0.4 with ratio 0.5 gives a minor semi-axis of 0.2. The
  // rotation turns the axes, in radians like the other angles.
  ComPtr<IEllipticArc> NewEllipse(WKSPoint center, double fromAngle, double sweep, double rotation, double a,
                                  double ratio, ISpatialReference* sr) {
    ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
    EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_FALSE, Point(center).Get(), fromAngle, sweep, rotation, a, ratio), S_OK);
    EXPECT_EQ(arc->putref_SpatialReference(sr), S_OK);
    return arc;
  }
  static WKSPoint From(IUnknown* curve) {
    // The result of the query is not looked at here. If it leaves p untouched, the NaN reaches
    // Distance, and EXPECT_NEAR fails on a NaN.
    WKSPoint p{NAN, NAN};
    As<ISegment>(curve)->QueryWKSFromPoint(&p);
    return p;
  }
  static WKSPoint To(IUnknown* curve) {
    WKSPoint p{NAN, NAN};
    As<ISegment>(curve)->QueryWKSToPoint(&p);
    return p;
  }
  static WKSPoint Center(ICircularArc* arc) {
    ComPtr<IPoint> c;
    WKSPoint p{NAN, NAN};
    if (SUCCEEDED(arc->get_CenterPoint(c.Address())) && c) c->QueryCoords(&p.X, &p.Y);
    return p;
  }
  static std::vector<WKSPoint> Controls(IBezierCurve* curve) {
    std::vector<WKSPoint> p(4);
    curve->QueryWKSCoords(p.data());
    return p;
  }
  static bool IsEmpty(IUnknown* g) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(g)->get_IsEmpty(&empty);
    // VARIANT_TRUE is -1, not 1, so the flag is compared with VARIANT_FALSE.
    return empty != VARIANT_FALSE;
  }

  // Checks the arc against the circle PROJ gives through the images of three of its points.
  void ExpectArcThrough(ICircularArc* arc, const std::vector<WKSPoint>& image, double tolerance) {
    double r = 0, radius = 0;
    // The image must be ordered start, middle, end. A projection does not map a circle to an exact
    // circle in general, so the expected arc is the one through these three images; the middle
    // point serves only to fix the center and radius.
    const WKSPoint center = Circumcenter(image[0], image[1], image[2], &r);
    EXPECT_NEAR(Distance(From(arc), image[0]), 0, tolerance);
    EXPECT_NEAR(Distance(To(arc), image[2]), 0, tolerance);
    EXPECT_NEAR(Distance(Center(arc), center), 0, tolerance);
    ASSERT_EQ(arc->get_Radius(&radius), S_OK);
    EXPECT_NEAR(radius, r, tolerance);
  }
};

// A macro and not a function, because GTEST_SKIP returns from the function it is written in.
// Inside a loop it ends the whole test at the first system that cannot be made.
#define VX_NEED(sr) \
  if (!(sr)) GTEST_SKIP() << "this build cannot make the coordinate system by code"

TEST_F(CurveProjectionClient, ArcsStayArcsBetweenGeographicAndProjectedSystems) {
  for (const System& s : c_systems) {
    SCOPED_TRACE(s.name);
    ComPtr<ISpatialReference> gcs = ByCode(s.geographic), pcs = ByCode(s.projected);
    VX_NEED(gcs && pcs);
    Peer peer(s.geographic, s.projected);
    ASSERT_TRUE(peer.Valid());
    const double r = 0.3, from = 0.4, sweep = 2.2;
    // Start, middle and end of the arc at 0.4, 0.4 + 1.1 = 1.5 and 2.6 radians, in the order
    // ExpectArcThrough needs.
    const std::vector<WKSPoint> source{OnCircle(s.at, r, from), OnCircle(s.at, r, from + sweep / 2),
                                       OnCircle(s.at, r, from + sweep)};
    // Geographic to projected, and back.
    ComPtr<ICircularArc> arc = NewArc(s.at, from, sweep, r, gcs.Get());
    ASSERT_EQ(arc->Project(pcs.Get()), S_OK);
    ExpectArcThrough(arc.Get(), peer.Fwd(source), c_Millimetre);
    // The same object goes back, so this starts from the projected arc. Only the ends are
    // compared: halfway along the projected arc need not be the image of the source's middle, so
    // the returning circle may differ slightly between its ends.
    ASSERT_EQ(arc->Project(gcs.Get()), S_OK);
    EXPECT_NEAR(Distance(From(arc.Get()), source[0]), 0, c_MillimetreInDegrees);
    EXPECT_NEAR(Distance(To(arc.Get()), source[2]), 0, c_MillimetreInDegrees);

    // Projected to geographic: an arc of 20 km about the place's image.
    const WKSPoint at = peer.Fwd({s.at})[0];
    const std::vector<WKSPoint> projected{OnCircle(at, 20000, from), OnCircle(at, 20000, from + sweep / 2),
                                          OnCircle(at, 20000, from + sweep)};
    ComPtr<ICircularArc> flat = NewArc(at, from, sweep, 20000, pcs.Get());
    ASSERT_EQ(flat->Project(gcs.Get()), S_OK);
    // The result is geographic now, so center, radius and ends are all compared in degrees.
    ExpectArcThrough(flat.Get(), peer.Inv(projected), c_MillimetreInDegrees);
  }
}

TEST_F(CurveProjectionClient, ArcsStayArcsBetweenTwoProjectedSystems) {
  // Source and target by index: UTM to Web Mercator, Lambert to UTM, transverse Mercator to
  // Lambert, and Web Mercator to polar stereographic.
  const std::pair<const System*, const System*> pairs[] = {{&c_systems[0], &c_systems[3]},
                                                           {&c_systems[1], &c_systems[0]},
                                                           {&c_systems[2], &c_systems[1]},
                                                           {&c_systems[3], &c_systems[4]}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(std::string(a->name) + " to " + b->name);
    ComPtr<ISpatialReference> source = ByCode(a->projected), target = ByCode(b->projected);
    VX_NEED(source && target);
    Peer from(a->geographic, a->projected), to(b->geographic, b->projected);
    // The systems' own arithmetic on each side: unprojected by the one, projected by the other.
    const WKSPoint at = from.Fwd({a->at})[0];
    // The middle angle 1.1 is half of the 2.0 sweep past the start at 0.1.
    const std::vector<WKSPoint> points{OnCircle(at, 20000, 0.1), OnCircle(at, 20000, 1.1), OnCircle(at, 20000, 2.1)};
    ComPtr<ICircularArc> arc = NewArc(at, 0.1, 2.0, 20000, source.Get());
    ASSERT_EQ(arc->Project(target.Get()), S_OK);
    // The degrees from the first Peer enter the second unchanged, even where the geographic
    // systems differ, as 4277 and 4258 do. Asking PROJ for a direct conversion between the two
    // projected codes could add a datum shift far above a millimetre.
    ExpectArcThrough(arc.Get(), to.Fwd(from.Inv(points)), c_Millimetre);
  }
}

TEST_F(CurveProjectionClient, WholeCirclesAndPointArcsKeepTheirKind) {
  ComPtr<ISpatialReference> gcs = ByCode(4326), utm = ByCode(32633);
  VX_NEED(gcs && utm);
  Peer peer(4326, 32633);
  // Both directions: a whole circle starts and ends at one point, so its ends cannot tell which
  // way it runs or that it is not a point.
  for (double sweep : {2 * c_Pi, -2 * c_Pi}) {
    SCOPED_TRACE(sweep);
    ComPtr<ICircularArc> circle = NewArc({15, 52}, 0.5, sweep, 0.2, gcs.Get());
    // Three points cannot define the expected circle here, as start and end coincide. The center
    // and the start at 0.5 radians are used instead, and the expected radius is the distance
    // between their images.
    const std::vector<WKSPoint> image = peer.Fwd({{15, 52}, OnCircle({15, 52}, 0.2, 0.5)});
    ASSERT_EQ(circle->Project(utm.Get()), S_OK);
    double central = 0, radius = 0;
    circle->get_CentralAngle(&central);
    circle->get_Radius(&radius);
    // The sign is compared too, so a circle that came back reversed would fail.
    EXPECT_DOUBLE_EQ(central, sweep);
    EXPECT_NEAR(Distance(Center(circle.Get()), image[0]), 0, c_Millimetre);
    EXPECT_NEAR(radius, Distance(image[0], image[1]), c_Millimetre);
    EXPECT_NEAR(Distance(From(circle.Get()), image[1]), 0, c_Millimetre);
    VARIANT_BOOL closed = VARIANT_FALSE;
    As<ICurve>(circle.Get())->get_IsClosed(&closed);
    EXPECT_NE(closed, VARIANT_FALSE);
  }
  // Radius zero makes a point arc, although its sweep is 1.0. Start and center are one place, so
  // both are later checked against the same image.
  ComPtr<ICircularArc> point = NewArc({15, 52}, 0.5, 1.0, 0, gcs.Get());
  VARIANT_BOOL isPoint = VARIANT_FALSE;
  ASSERT_EQ(point->get_IsPoint(&isPoint), S_OK);
  ASSERT_NE(isPoint, VARIANT_FALSE);
  ASSERT_EQ(point->Project(utm.Get()), S_OK);
  point->get_IsPoint(&isPoint);
  EXPECT_NE(isPoint, VARIANT_FALSE);
  EXPECT_NEAR(Distance(Center(point.Get()), peer.Fwd({{15, 52}})[0]), 0, c_Millimetre);
  EXPECT_NEAR(Distance(From(point.Get()), peer.Fwd({{15, 52}})[0]), 0, c_Millimetre);
}

TEST_F(CurveProjectionClient, BezierControlPointsMatchProj) {
  for (const System& s : c_systems) {
    SCOPED_TRACE(s.name);
    ComPtr<ISpatialReference> gcs = ByCode(s.geographic), pcs = ByCode(s.projected);
    VX_NEED(gcs && pcs);
    Peer peer(s.geographic, s.projected);
    const WKSPoint a = s.at;
    // Offsets in degrees around the system's place, with no symmetry, so control points returned
    // in the wrong order would not match.
    const std::vector<WKSPoint> geographic{
        {a.X - 0.5, a.Y - 0.2}, {a.X - 0.2, a.Y + 0.4}, {a.X + 0.3, a.Y + 0.5}, {a.X + 0.6, a.Y - 0.1}};
    ComPtr<IBezierCurve> curve = NewCurve(geographic, gcs.Get());
    ASSERT_EQ(curve->Project(pcs.Get()), S_OK);
    const std::vector<WKSPoint> image = peer.Fwd(geographic);
    std::vector<WKSPoint> got = Controls(curve.Get());
    // Each control point is compared with its own image: the curve is carried by projecting its
    // four points one by one, not by refitting it to the projected path.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(got[i], image[i]), 0, c_Millimetre) << i;
    ASSERT_EQ(curve->Project(gcs.Get()), S_OK);
    got = Controls(curve.Get());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(got[i], geographic[i]), 0, c_MillimetreInDegrees) << i;

    // Projected to geographic from points of the projected plane.
    const WKSPoint at = peer.Fwd({a})[0];
    const std::vector<WKSPoint> projected{
        {at.X - 30000, at.Y}, {at.X - 10000, at.Y + 25000}, {at.X + 15000, at.Y + 20000}, {at.X + 30000, at.Y}};
    ComPtr<IBezierCurve> flat = NewCurve(projected, pcs.Get());
    ASSERT_EQ(flat->Project(gcs.Get()), S_OK);
    const std::vector<WKSPoint> back = peer.Inv(projected);
    got = Controls(flat.Get());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(got[i], back[i]), 0, c_MillimetreInDegrees) << i;
  }
  // Projected to projected.
  ComPtr<ISpatialReference> utm = ByCode(32633), mercator = ByCode(3857);
  VX_NEED(utm && mercator);
  Peer p1(4326, 32633), p2(4326, 3857);
  const std::vector<WKSPoint> points{{480000, 5700000}, {490000, 5730000}, {520000, 5720000}, {530000, 5690000}};
  ComPtr<IBezierCurve> curve = NewCurve(points, utm.Get());
  ASSERT_EQ(curve->Project(mercator.Get()), S_OK);
  // Both Peers use 4326, so the degrees pass from one to the other without a change of datum.
  const std::vector<WKSPoint> expected = p2.Fwd(p1.Inv(points));
  const std::vector<WKSPoint> got = Controls(curve.Get());
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(got[i], expected[i]), 0, c_Millimetre) << i;
}

TEST_F(CurveProjectionClient, EllipticArcEndsMatchProj) {
  for (const System& s : c_systems) {
    SCOPED_TRACE(s.name);
    ComPtr<ISpatialReference> gcs = ByCode(s.geographic), pcs = ByCode(s.projected);
    VX_NEED(gcs && pcs);
    Peer peer(s.geographic, s.projected);
    ComPtr<IEllipticArc> arc = NewEllipse(s.at, 0.3, 2.0, 0.7, 0.4, 0.5, gcs.Get());
    // Read before Project, which overwrites the arc. Taking the ends from the arc itself also
    // keeps the test from having to compute points on a rotated ellipse.
    const std::vector<WKSPoint> ends{From(arc.Get()), To(arc.Get())};
    ASSERT_EQ(arc->Project(pcs.Get()), S_OK);
    const std::vector<WKSPoint> image = peer.Fwd(ends);
    EXPECT_NEAR(Distance(From(arc.Get()), image[0]), 0, c_Millimetre);
    EXPECT_NEAR(Distance(To(arc.Get()), image[1]), 0, c_Millimetre);
    double ratio = 0;
    ASSERT_EQ(arc->GetAxes(nullptr, nullptr, &ratio), S_OK);
    // The arc keeps its axis ratio when it is projected; the axes' lengths, now in metres, are not
    // asked for.
    EXPECT_NEAR(ratio, 0.5, 1e-9);
    ASSERT_EQ(arc->Project(gcs.Get()), S_OK);
    EXPECT_NEAR(Distance(From(arc.Get()), ends[0]), 0, c_MillimetreInDegrees);
    EXPECT_NEAR(Distance(To(arc.Get()), ends[1]), 0, c_MillimetreInDegrees);

    // Projected to geographic.
    const WKSPoint at = peer.Fwd({s.at})[0];
    ComPtr<IEllipticArc> flat = NewEllipse(at, 0.3, 2.0, 0.7, 30000, 0.5, pcs.Get());
    // As above, the ends must be read while the arc is still in the projected system.
    const std::vector<WKSPoint> flatEnds = peer.Inv({From(flat.Get()), To(flat.Get())});
    ASSERT_EQ(flat->Project(gcs.Get()), S_OK);
    EXPECT_NEAR(Distance(From(flat.Get()), flatEnds[0]), 0, c_MillimetreInDegrees);
    EXPECT_NEAR(Distance(To(flat.Get()), flatEnds[1]), 0, c_MillimetreInDegrees);

    // A whole ellipse stays whole about the image of its center.
    ComPtr<IEllipticArc> whole = NewEllipse(s.at, 0.3, 2 * c_Pi, 0.7, 0.4, 0.5, gcs.Get());
    // Start and center, in that order; the end is checked against the start's image as well, since
    // a whole ellipse closes on itself.
    const std::vector<WKSPoint> control = peer.Fwd({From(whole.Get()), s.at});
    ASSERT_EQ(whole->Project(pcs.Get()), S_OK);
    EXPECT_NEAR(Distance(From(whole.Get()), control[0]), 0, c_Millimetre);
    EXPECT_NEAR(Distance(To(whole.Get()), control[0]), 0, c_Millimetre);
    ComPtr<IPoint> center = New<IPoint>(CLSID_Point);
    ASSERT_EQ(whole->QueryCenterPoint(center.Get()), S_OK);
    WKSPoint c{};
    center->QueryCoords(&c.X, &c.Y);
    EXPECT_NEAR(Distance(c, control[1]), 0, c_Millimetre);
  }
}

TEST_F(CurveProjectionClient, EllipticArcBetweenTwoProjectedSystems) {
  ComPtr<ISpatialReference> utm = ByCode(32633), mercator = ByCode(3857);
  VX_NEED(utm && mercator);
  Peer p1(4326, 32633), p2(4326, 3857);
  ComPtr<IEllipticArc> arc = NewEllipse({500000, 5760000}, 0.3, 2.0, 0.7, 30000, 0.5, utm.Get());
  // Evaluated before the Project call below changes the arc, so these are still the UTM ends.
  const std::vector<WKSPoint> expected = p2.Fwd(p1.Inv({From(arc.Get()), To(arc.Get())}));
  ASSERT_EQ(arc->Project(mercator.Get()), S_OK);
  EXPECT_NEAR(Distance(From(arc.Get()), expected[0]), 0, c_Millimetre);
  EXPECT_NEAR(Distance(To(arc.Get()), expected[1]), 0, c_Millimetre);
}

TEST_F(CurveProjectionClient, RefusalsAndLossesThroughCom) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), etrs89 = ByCode(4258), utm = ByCode(32633);
  VX_NEED(wgs84 && etrs89 && utm);
  ComPtr<ICircularArc> arc = NewArc({15, 52}, 0.4, 2.0, 0.3, wgs84.Get());
  ComPtr<IBezierCurve> curve = NewCurve({{14, 51}, {14.5, 53}, {16, 53.5}, {17, 52}}, wgs84.Get());
  ComPtr<IEllipticArc> ellipse = NewEllipse({15, 52}, 0.3, 2.0, 0.7, 0.4, 0.5, wgs84.Get());
  // The casts give the three curve types one common pointer type. Each goes through the same steps
  // in order, and each step starts from the state the last one left.
  for (IGeometry* g : {static_cast<IGeometry*>(arc.Get()), static_cast<IGeometry*>(curve.Get()),
                       static_cast<IGeometry*>(ellipse.Get())}) {
    // Between two geographic systems: refused, nothing changed.
    const WKSPoint before = From(g);
    const HRESULT hr = g->Project(etrs89.Get());
    // Neither 4326 nor 4258 is projected, and the error record is expected to say so.
    EXPECT_EQ(hr, VX_E_NOT_PROJECTED);
    EXPECT_NE(TakeErrorRecord(hr).description.find(L"projected"), std::wstring::npos);
    // Compared exactly, since a refused call must not even recompute the coordinates.
    EXPECT_EQ(From(g).X, before.X);
    ComPtr<ISpatialReference> held;
    g->get_SpatialReference(held.Address());
    EXPECT_EQ(held.Get(), wgs84.Get());
    // A point beyond the pole, which no projection maps: empty, S_FALSE.
    ASSERT_EQ(As<ITransform2D>(g)->Move(0, 38), S_OK);
    // Moving by 38 degrees puts the arc's center at 52 + 38 = 90 and its start at 90 + 0.3 *
    // sin(0.4), about 90.12. The curve's control points land at 89, 91, 91.5 and 90. S_FALSE is a
    // success code: the geometry is emptied, yet it takes the target's reference.
    EXPECT_EQ(g->Project(utm.Get()), S_FALSE);
    EXPECT_TRUE(IsEmpty(g));
    g->get_SpatialReference(held.Address());
    EXPECT_EQ(held.Get(), utm.Get());
    // No target: the reference goes, the coordinates stay.
    EXPECT_EQ(g->Project(nullptr), S_OK);
    g->get_SpatialReference(held.Address());
    EXPECT_EQ(held.Get(), nullptr);
  }
}

// The window an unprojection takes from its target lasts for that call only: a later
// unprojection into a system with another window gets its own.
TEST_F(CurveProjectionClient, AWindowSetForOneUnprojectionDoesNotReachTheNext) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), zone1 = ByCode(32601);
  VX_NEED(wgs84 && zone1);
  ComPtr<IClone> copy;
  // The window is set on a copy, so wgs84 keeps its own and can serve as the second target.
  ASSERT_EQ(As<IClone>(wgs84.Get())->Clone(copy.Address()), S_OK);
  ComPtr<IGeographicCoordinateSystem2> east = As<IGeographicCoordinateSystem2>(copy.Get());
  // Longitudes from this system now start at 0, so -178 is reported as -178 + 360 = 182.
  ASSERT_EQ(east->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  Peer peer(4326, 32601);
  const WKSPoint at = peer.Fwd({{-178, 10}})[0];
  // Two rounds, so the unprojection with the set window also runs after one without it, and a
  // leftover in either direction shows.
  for (int round = 0; round < 2; ++round) {
    ComPtr<ICircularArc> arc = NewArc(at, 0.1, 2.0, 2000, zone1.Get());
    ASSERT_EQ(arc->Project(As<ISpatialReference>(east.Get()).Get()), S_OK);
    // The bound is wide because the arc starts about 2 km east of its center, some 0.02 degree at
    // latitude 10. The curve below starts at the place itself and gets a tight bound.
    EXPECT_NEAR(From(arc.Get()).X, 182, 0.1);
    ComPtr<IBezierCurve> curve =
        NewCurve({at, {at.X + 500, at.Y + 500}, {at.X + 1000, at.Y}, {at.X, at.Y - 800}}, zone1.Get());
    ASSERT_EQ(curve->Project(wgs84.Get()), S_OK);
    EXPECT_NEAR(Controls(curve.Get())[0].X, -178, 1e-6);
  }
}

// Each thread projects with systems of its own environment; the projection values of one
// thread never reach another.
TEST_F(CurveProjectionClient, CurvesProjectOnSeveralThreads) {
  constexpr int c_threads = 4;
  // One slot per thread, so no lock is needed; the slots are read after the joins.
  std::vector<int> failures(c_threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) {
    // t is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([&, t] {
      ComPtr<ISpatialReference> gcs = ByCode(4326), utm = ByCode(32633);
      if (!gcs || !utm) return;
      Peer peer(4326, 32633);
      for (int i = 0; i < 20; ++i) {
        // Each thread has its own longitude, 14.0 to 14.3, and the latitude changes with each
        // pass, so values taken from another thread would give a wrong result.
        const WKSPoint at{14 + 0.1 * t, 50 + 0.1 * i};
        ComPtr<ICircularArc> arc = NewArc(at, 0.2, 2.0, 0.3, gcs.Get());
        ComPtr<IBezierCurve> curve =
            NewCurve({at, {at.X + 0.2, at.Y + 0.3}, {at.X + 0.5, at.Y + 0.2}, {at.X + 0.6, at.Y}}, gcs.Get());
        const WKSPoint arcFrom = From(arc.Get());
        // With a failed projection there is nothing to compare, so the pass counts once and moves
        // on.
        if (arc->Project(utm.Get()) != S_OK || curve->Project(utm.Get()) != S_OK) {
          ++failures[t];
          continue;
        }
        const std::vector<WKSPoint> image = peer.Fwd({arcFrom, at});
        if (Distance(From(arc.Get()), image[0]) > c_Millimetre ||
            Distance(Controls(curve.Get())[0], image[1]) > c_Millimetre)
          ++failures[t];
        if (arc->Project(gcs.Get()) != S_OK || Distance(From(arc.Get()), arcFrom) > c_MillimetreInDegrees)
          ++failures[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < c_threads; ++t) EXPECT_EQ(failures[t], 0) << t;
}

TEST_F(CurveProjectionClient, GeographicShiftTables) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326);
  VX_NEED(wgs84);
  struct ArcCase {
    WKSPoint center, from, to;
    HRESULT hr;
    double fromX, toX;
    bool line;
  } arcs[] = {
      {{-173, 0}, {-175, 0}, {-171, 0}, S_OK, 185, 189, false},
      {{0, 0}, {-175, 1}, {175, 1}, S_OK, 185, 175, true},
      {{-170, 0}, {-175, 0}, {-165, 0}, E_FAIL, -175, -165, false},
  };
  // Longitudes below the split of -170 gain 360. Row one lies wholly below it: -175 and -171
  // become 185 and 189. In row two only the start moves, and the ends go from 350 degrees apart to
  // 10, as a line. In row three that would stretch 10 degrees to 350, so it is refused and the arc
  // stays.
  for (const ArcCase& c : arcs) {
    ComPtr<IConstructCircularArc> make = New<IConstructCircularArc>(CLSID_CircularArc);
    ComPtr<ICircularArc> arc = As<ICircularArc>(make.Get());
    ASSERT_EQ(arc->PutCoords(Point(c.center).Get(), Point(c.from).Get(), Point(c.to).Get(), kovaArcCounterClockwise),
              S_OK);
    arc->putref_SpatialReference(wgs84.Get());
    EXPECT_EQ(As<ISegment>(arc.Get())->GeographicShift(-170), c.hr) << c.from.X;
    // Exact equality is fair here: whole degrees plus 360 have no rounding in a double.
    EXPECT_EQ(From(arc.Get()).X, c.fromX);
    EXPECT_EQ(To(arc.Get()).X, c.toX);
    VARIANT_BOOL line = VARIANT_FALSE;
    arc->get_IsLine(&line);
    EXPECT_EQ(line != VARIANT_FALSE, c.line) << c.from.X;
  }
  struct CurveCase {
    double x[4];
    HRESULT hr;
    double expected[4];
  } curves[] = {
      {{-170, -175, 175, 170}, S_OK, {190, 185, 175, 170}},
      {{-10, -5, 5, 10}, E_FAIL, {-10, -5, 5, 10}},
      {{10, 20, 30, 40}, S_OK, {10, 20, 30, 40}},
  };
  // The split is 0. In row one the two negative points move and the curve closes up from 345
  // degrees to 20. Row two would become 350, 355, 5, 10, torn apart, so it is refused unchanged.
  // Row three has nothing below the split and succeeds as it is.
  for (const CurveCase& c : curves) {
    ComPtr<IBezierCurve> curve = NewCurve({{c.x[0], 0}, {c.x[1], 1}, {c.x[2], 1}, {c.x[3], 0}}, wgs84.Get());
    EXPECT_EQ(As<ISegment>(curve.Get())->GeographicShift(0), c.hr) << c.x[0];
    const std::vector<WKSPoint> got = Controls(curve.Get());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i].X, c.expected[i]) << c.x[0] << " " << i;
  }
  struct EllipseCase {
    WKSPoint center, from, to;
    HRESULT hr;
    double fromX, toX;
  } ellipses[] = {
      {{-7.5, 0}, {-10, 0}, {-5, 0}, S_OK, 350, 355},
      {{0, 0}, {-10, 0}, {10, 0}, E_FAIL, -10, 10},
      {{2.5, 0}, {-170, 0}, {175, 0}, S_OK, 190, 175},
  };
  // The same split of 0 for ellipses. Every center is the midpoint of its ends, for example (-170
  // + 175) / 2 = 2.5, so both ends are equally far from it, as the axis ratio of 1 requires.
  for (const EllipseCase& c : ellipses) {
    ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
    ASSERT_EQ(arc->PutCoords(VARIANT_FALSE, Point(c.center).Get(), Point(c.from).Get(), Point(c.to).Get(), 0, 1,
                             kovaArcCounterClockwise),
              S_OK);
    arc->putref_SpatialReference(wgs84.Get());
    EXPECT_EQ(As<ISegment>(arc.Get())->GeographicShift(0), c.hr) << c.from.X;
    EXPECT_EQ(From(arc.Get()).X, c.fromX);
    EXPECT_EQ(To(arc.Get()).X, c.toX);
  }
}

}  // namespace

// The line between coordinate systems as a client meets it: systems by EPSG code from the
// environment's factory, the line's ends checked against PROJ on the same codes, the repair
// of lines unprojected across the image of the antimeridian of polar aspects, the shift by a
// full turn, and moves by a vector line of another spatial reference.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/srfactory.h"

namespace {

// PROJ between two codes, longitude first.
class Peer {
 public:
  // Normalizing returns a second object, so the first is destroyed here and only the normalized
  // one is kept. Without it EPSG:4326 would take latitude first, and the points, which hold
  // longitude in X, would be read the wrong way round.
  Peer(const std::string& from, const std::string& to) : m_ctx(proj_context_create()) {
    PJ* raw = proj_create_crs_to_crs(m_ctx, from.c_str(), to.c_str(), nullptr);
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  // From a projected code's own geographic system to the code.
  static std::string BaseOf(LONG code) {
    // Starting from the code's own geographic system keeps datum shifts out of the comparison:
    // only the projection itself is left to differ. For 32633 this gives EPSG:4326. A code PROJ
    // does not know gives an empty name.
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* crs = proj_create(ctx, ("EPSG:" + std::to_string(code)).c_str());
    PJ* geo = crs ? proj_crs_get_geodetic_crs(ctx, crs) : nullptr;
    // The authority and code strings belong to geo, so they are copied into name before geo is
    // destroyed.
    std::string name = geo ? std::string(proj_get_id_auth_name(geo, 0)) + ":" + proj_get_id_code(geo, 0) : "";
    proj_destroy(geo);
    proj_destroy(crs);
    proj_context_destroy(ctx);
    return name;
  }
  // The operation was created in the context, so it has to go first.
  ~Peer() {
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  // A copy would share both raw pointers and destroy them a second time.
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  WKSPoint Run(WKSPoint p, PJ_DIRECTION direction = PJ_FWD) const {
    PJ_COORD c = proj_trans(m_op, direction, proj_coord(p.X, p.Y, 0, 0));
    return {c.xy.x, c.xy.y};
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

std::string Code(LONG code) { return "EPSG:" + std::to_string(code); }

class LineProjectionClient : public VexaClient {
 protected:
  // A failed creation is recorded but does not stop the test; the caller gets a null reference and
  // has to assert on it before use.
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    EXPECT_TRUE(factory && SUCCEEDED(factory->CreateSpatialReference(code, sr.Address()))) << code;
    return sr;
  }
  // The geographic system of a projected one, as the system hands it out.
  ComPtr<ISpatialReference> BaseOf(ISpatialReference* pcs) {
    ComPtr<IGeographicCoordinateSystem> gcs;
    EXPECT_EQ(As<IProjectedCoordinateSystem>(pcs)->get_GeographicCoordinateSystem(gcs.Address()), S_OK);
    return As<ISpatialReference>(gcs.Get());
  }
  // A null sr is allowed and leaves the line without a reference, which several tests rely on.
  ComPtr<ILine> MakeLine(WKSPoint from, WKSPoint to, ISpatialReference* sr) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    EXPECT_EQ(As<ILine2>(line.Get())->PutWKSCoords(&from, &to), S_OK);
    if (sr) {
      EXPECT_EQ(line->putref_SpatialReference(sr), S_OK);
    }
    return line;
  }
  static void Ends(ILine* line, WKSPoint* from, WKSPoint* to) {
    ComPtr<ISegment> s = As<ISegment>(line);
    s->QueryWKSFromPoint(from);
    s->QueryWKSToPoint(to);
  }
  static bool IsEmpty(IUnknown* g) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(g)->get_IsEmpty(&empty);
    return empty != VARIANT_FALSE;
  }
  // COM promises a stable pointer per object only for IUnknown, so both sides are asked for that
  // before comparing; two interface pointers of one object may differ. Two nulls count as the
  // same.
  static bool SameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> ua, ub;
    if (a) a->QueryInterface(IID_IUnknown, ua.VoidAddress());
    if (b) b->QueryInterface(IID_IUnknown, ub.VoidAddress());
    return ua.Get() == ub.Get();
  }
  static ComPtr<ISpatialReference> ReferenceOf(IUnknown* g) {
    ComPtr<ISpatialReference> sr;
    As<IGeometry>(g)->get_SpatialReference(sr.Address());
    return sr;
  }
  // GetErrorInfo hands over the thread's error object and clears it, so a second call gives an
  // empty text. Tests clear the slot before the call they check, so that an older message cannot
  // pass for the new one.
  static std::wstring ErrorText() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::wstring s = text ? text : L"";
    SysFreeString(text);
    info->Release();
    return s;
  }
};

// Each line starts in the geographic system that the projected one hands out, goes to the
// projected system and returns. The way out is held to a millimetre against PROJ, the way back to
// 1e-9 degrees against the starting values.
TEST_F(LineProjectionClient, EndsMatchProjThereAndBack) {
  const struct {
    LONG code;
    const char* kind;
    WKSPoint from, to;
  } cases[] = {
      {32633, "UTM", {15, 52}, {18.5, 47.25}},
      {32660, "UTM", {177, 10}, {179.5, -12}},
      {2154, "Lambert conformal conic", {2.35, 48.85}, {-4.5, 43.4}},
      {27700, "transverse Mercator", {-0.13, 51.5}, {-3.2, 55.95}},
      {3857, "Web Mercator", {-122.4, 37.8}, {139.7, 35.7}},
      {3995, "north polar stereographic", {0, 80}, {-150, 75}},
      {3031, "south polar stereographic", {120, -65}, {10, -80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ComPtr<ISpatialReference> pcs = ByCode(c.code);
    ASSERT_TRUE(pcs);
    ComPtr<ISpatialReference> gcs = BaseOf(pcs.Get());
    Peer peer(Peer::BaseOf(c.code), Code(c.code));
    ComPtr<ILine> line = MakeLine(c.from, c.to, gcs.Get());
    ASSERT_EQ(line->Project(pcs.Get()), S_OK);
    // The line holds the very object it was given as target, not an equal copy.
    EXPECT_TRUE(SameObject(ReferenceOf(line.Get()).Get(), pcs.Get()));
    WKSPoint f{}, t{};
    Ends(line.Get(), &f, &t);
    const WKSPoint ef = peer.Run(c.from), et = peer.Run(c.to);
    EXPECT_NEAR(f.X, ef.X, 1e-3);
    EXPECT_NEAR(f.Y, ef.Y, 1e-3);
    EXPECT_NEAR(t.X, et.X, 1e-3);
    EXPECT_NEAR(t.Y, et.Y, 1e-3);
    // The return starts from the line's own projected ends, not from PROJ's, so an error on the
    // way out is not hidden.
    ASSERT_EQ(line->Project(gcs.Get()), S_OK);
    EXPECT_TRUE(SameObject(ReferenceOf(line.Get()).Get(), gcs.Get()));
    Ends(line.Get(), &f, &t);
    EXPECT_NEAR(f.X, c.from.X, 1e-9);
    EXPECT_NEAR(f.Y, c.from.Y, 1e-9);
    EXPECT_NEAR(t.X, c.to.X, 1e-9);
    EXPECT_NEAR(t.Y, c.to.Y, 1e-9);
  }
}

TEST_F(LineProjectionClient, BetweenProjectedSystemsMatchesProj) {
  const struct {
    LONG from, to;
    WKSPoint a, b;  // longitude, latitude
  } cases[] = {
      {32633, 3857, {15, 52}, {16.5, 48.2}},
      {32632, 32633, {11.9, 50}, {12.1, 45}},
      {3857, 3995, {10, 72}, {-40, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ComPtr<ISpatialReference> source = ByCode(c.from), target = ByCode(c.to);
    ASSERT_TRUE(source && target);
    // Both projected systems of each row stand on EPSG:4326, so one longitude and latitude pair
    // serves both peers: into places it in the source system for the line, and onto gives the
    // place expected in the target.
    Peer into(Peer::BaseOf(c.from), Code(c.from)), onto(Peer::BaseOf(c.to), Code(c.to));
    ComPtr<ILine> line = MakeLine(into.Run(c.a), into.Run(c.b), source.Get());
    ASSERT_EQ(line->Project(target.Get()), S_OK);
    WKSPoint f{}, t{};
    Ends(line.Get(), &f, &t);
    const WKSPoint ef = onto.Run(c.a), et = onto.Run(c.b);
    EXPECT_NEAR(f.X, ef.X, 1e-3);
    EXPECT_NEAR(f.Y, ef.Y, 1e-3);
    EXPECT_NEAR(t.X, et.X, 1e-3);
    EXPECT_NEAR(t.Y, et.Y, 1e-3);
  }
}

TEST_F(LineProjectionClient, PolarLinesKeepAContinuousLongitude) {
  // The ends' own longitudes as PROJ unprojects them, and what the line makes of them: across
  // the image of the antimeridian the to end comes a turn toward the from end; across the
  // image of the central meridian both stand; short lines are never repaired.
  const struct {
    LONG code;
    WKSPoint from, to;
    // In each row the from end keeps its longitude, and the to end ends up less than 180 degrees
    // from it. From 120 to -120 the gap is 240, so -120 + 360 = 240 is wanted; from 60 to -60 the
    // gap is 120 and -60 stands.
    double wantFromX, wantToX;
  } cases[] = {
      {3995, {170, 80}, {-170, 80}, 170, 190},
      {3995, {-170, 80}, {170, 80}, -170, -190},
      {3995, {120, 70}, {-120, 70}, 120, 240},
      {3995, {60, 70}, {-60, 70}, 60, -60},
      {3995, {10, 85}, {-10, 85}, 10, -10},
      // A false origin: the images stand at the false easting; slanted lines meet them there.
      {32661, {170, 85}, {-165, 80}, 170, 195},
      {32661, {60, 85}, {-50, 80}, 60, -50},
      {32661, {30, 75}, {-80, 86}, 30, -80},
      {32661, {120, 88}, {-130, 84}, 120, 230},
      {3031, {170, -80}, {-170, -80}, 170, 190},
      {3031, {-100, -75}, {100, -75}, -100, -260},
      {3031, {-60, -75}, {60, -75}, -60, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.from.X << " -> " << c.to.X);
    ComPtr<ISpatialReference> pcs = ByCode(c.code);
    ASSERT_TRUE(pcs);
    ComPtr<ISpatialReference> gcs = BaseOf(pcs.Get());
    Peer peer(Peer::BaseOf(c.code), Code(c.code));
    // PROJ places the ends in the projected plane, so the line's own unprojecting is the only step
    // under test.
    ComPtr<ILine> line = MakeLine(peer.Run(c.from), peer.Run(c.to), pcs.Get());
    ASSERT_EQ(line->Project(gcs.Get()), S_OK);
    WKSPoint f{}, t{};
    Ends(line.Get(), &f, &t);
    EXPECT_NEAR(f.X, c.wantFromX, 1e-7);
    EXPECT_NEAR(f.Y, c.from.Y, 1e-7);
    EXPECT_NEAR(t.X, c.wantToX, 1e-7);
    EXPECT_NEAR(t.Y, c.to.Y, 1e-7);
  }
}

// Walks through the outcomes of Project other than a plain success: no source reference, no
// target, two geographic systems, an end without an image, and an empty line. In the refusal the
// line keeps its reference; in the other cases it takes the target, even when its coordinates are
// lost.
TEST_F(LineProjectionClient, ReferencesAttachDetachAndRefuse) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), nad83 = ByCode(4269), utm = ByCode(32633),
                            mercator = ByCode(3857);
  ASSERT_TRUE(wgs84 && nad83 && utm && mercator);
  const WKSPoint a{15, 52}, b{16, 53};
  WKSPoint f{}, t{};
  // Without a reference the line only takes the target.
  ComPtr<ILine> bare = MakeLine(a, b, nullptr);
  ASSERT_EQ(bare->Project(utm.Get()), S_OK);
  EXPECT_TRUE(SameObject(ReferenceOf(bare.Get()).Get(), utm.Get()));
  Ends(bare.Get(), &f, &t);
  // Exact equality is meant: with no source system there is nothing to compute, so the numbers
  // must come through untouched.
  EXPECT_EQ(f.X, a.X);
  EXPECT_EQ(t.Y, b.Y);
  // A null target detaches the reference.
  ComPtr<ILine> held = MakeLine(a, b, wgs84.Get());
  ASSERT_EQ(held->Project(nullptr), S_OK);
  EXPECT_FALSE(ReferenceOf(held.Get()));
  Ends(held.Get(), &f, &t);
  EXPECT_EQ(f.X, a.X);
  // Between two geographic systems: refused, nothing changed.
  ComPtr<ILine> geographic = MakeLine(a, b, wgs84.Get());
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(geographic->Project(nad83.Get()), VX_E_NOT_PROJECTED);
  EXPECT_EQ(ErrorText(), L"The geometry can only be projected to, from or between projected coordinate systems.");
  EXPECT_TRUE(SameObject(ReferenceOf(geographic.Get()).Get(), wgs84.Get()));
  Ends(geographic.Get(), &f, &t);
  EXPECT_EQ(f.X, a.X);
  EXPECT_EQ(t.X, b.X);
  // An end the projection cannot place: the line empties and takes the target.
  ComPtr<ILine> toPole = MakeLine(a, {16, 90}, wgs84.Get());
  // Latitude 90 lies at infinity in Mercator. The from end alone could be placed, yet the whole
  // line empties, and since S_FALSE is a success code only the empty state tells the caller.
  EXPECT_EQ(toPole->Project(mercator.Get()), S_FALSE);
  EXPECT_TRUE(IsEmpty(toPole.Get()));
  EXPECT_TRUE(SameObject(ReferenceOf(toPole.Get()).Get(), mercator.Get()));
  // An empty line takes the target and stays empty.
  ComPtr<ILine> empty = New<ILine>(CLSID_Line);
  empty->putref_SpatialReference(wgs84.Get());
  EXPECT_EQ(empty->Project(utm.Get()), S_OK);
  EXPECT_TRUE(IsEmpty(empty.Get()));
  EXPECT_TRUE(SameObject(ReferenceOf(empty.Get()).Get(), utm.Get()));
}

TEST_F(LineProjectionClient, GeographicShiftMovesWestEndsByATurn) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), utm = ByCode(32633);
  ASSERT_TRUE(wgs84 && utm);
  // Two west ends both gain 360: -10 and -5 become 350 and 355. From -170 to 175 only the west end
  // moves, to 190, which leaves 15 degrees between the ends. From -10 to 10 the same move would
  // leave 340 between them; that line is refused and keeps its ends.
  const struct {
    WKSPoint from, to;
    HRESULT hr;
    WKSPoint wantFrom, wantTo;
  } cases[] = {
      {{-10, 0}, {-5, 0}, S_OK, {350, 0}, {355, 0}},
      {{10, 0}, {20, 0}, S_OK, {10, 0}, {20, 0}},
      {{-10, 0}, {10, 0}, E_FAIL, {-10, 0}, {10, 0}},
      {{-170, 0}, {175, 0}, S_OK, {190, 0}, {175, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.X);
    ComPtr<ILine> line = MakeLine(c.from, c.to, wgs84.Get());
    EXPECT_EQ(As<ISegment>(line.Get())->GeographicShift(0), c.hr);
    WKSPoint f{}, t{};
    Ends(line.Get(), &f, &t);
    EXPECT_EQ(f.X, c.wantFrom.X);
    EXPECT_EQ(t.X, c.wantTo.X);
    // The shift reads this line's system, not what an earlier call left on the thread.
    ComPtr<ILine> bare = MakeLine(c.from, c.to, nullptr);
    EXPECT_EQ(As<ISegment>(bare.Get())->GeographicShift(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
  }
  // A projected system's geographic half turn serves as well.
  ComPtr<ILine> projected = MakeLine({-20, 0}, {-10, 0}, utm.Get());
  EXPECT_EQ(As<ISegment>(projected.Get())->GeographicShift(0), S_OK);
  WKSPoint f{}, t{};
  Ends(projected.Get(), &f, &t);
  // -20 + 360 = 340: the turn comes from the geographic system under the UTM one, though the line
  // itself is in the projected system.
  EXPECT_EQ(f.X, 340);
}

// ---- MoveVector across spatial references ---------------------------------------------------

TEST_F(LineProjectionClient, MoveVectorReadsTheVectorInTheGeometrysReference) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), utm = ByCode(32633);
  ASSERT_TRUE(wgs84 && utm);
  Peer peer("EPSG:4326", "EPSG:32633");
  const WKSPoint a{15, 52}, b{15.01, 52.02};
  const WKSPoint pa = peer.Run(a), pb = peer.Run(b);
  // The expected shift is the difference of the two projected ends, here roughly 690 m east and
  // 2.2 km north. Reading the vector's degrees as metres would move a geometry by only 0.01 and
  // 0.02, far outside the tolerance.
  const WKSPoint d{pb.X - pa.X, pb.Y - pa.Y};
  ComPtr<ILine> vector = MakeLine(a, b, wgs84.Get());

  // Every kind that moves by a line vector, in the projected system.
  ComPtr<IPointCollection> multipoint = New<IPointCollection>(CLSID_Multipoint);
  const WKSPoint mp[] = {{500000, 5700000}, {510000, 5710000}};
  multipoint->AddWKSPoints(2, const_cast<WKSPoint*>(mp));
  ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
  envelope->PutCoords(500000, 5700000, 501000, 5701000);
  ComPtr<ILine> segment = MakeLine({500000, 5700000}, {501000, 5701000}, nullptr);
  ComPtr<IPointCollection> polyline = New<IPointCollection>(CLSID_Polyline);
  polyline->AddWKSPoints(2, const_cast<WKSPoint*>(mp));
  ComPtr<IPointCollection> path = New<IPointCollection>(CLSID_Path);
  path->AddWKSPoints(2, const_cast<WKSPoint*>(mp));
  // Plain pointers without a reference count of their own; the smart pointers above keep the
  // objects alive through the loop.
  IUnknown* geometries[] = {multipoint.Get(), envelope.Get(), segment.Get(), polyline.Get(), path.Get()};
  for (size_t i = 0; i < sizeof(geometries) / sizeof(geometries[0]); ++i) {
    SCOPED_TRACE(i);
    IUnknown* g = geometries[i];
    // Set here for all five kinds, so the vector's WGS 84 reference differs from the geometry's in
    // each round.
    As<IGeometry>(g)->putref_SpatialReference(utm.Get());
    WKSEnvelope before{}, after{};
    ComPtr<IEnvelope> box;
    As<IGeometry>(g)->get_Envelope(box.Address());
    box->QueryWKSCoords(&before);
    ASSERT_EQ(As<ITransform2D>(g)->MoveVector(vector.Get()), S_OK);
    As<IGeometry>(g)->get_Envelope(box.Address());
    box->QueryWKSCoords(&after);
    // A pure shift moves the box's edges by the same amounts as the points, so the envelope serves
    // as one check for all the kinds. One X edge and one opposite Y edge are compared.
    EXPECT_NEAR(after.XMin - before.XMin, d.X, 1e-3);
    EXPECT_NEAR(after.YMax - before.YMax, d.Y, 1e-3);
  }
  // The caller's vector stays where it was.
  WKSPoint f{}, t{};
  // The vector has to be projected as a copy. Projecting the caller's line itself would leave it
  // with UTM coordinates and the UTM reference.
  Ends(vector.Get(), &f, &t);
  EXPECT_EQ(f.X, a.X);
  EXPECT_EQ(t.Y, b.Y);
  EXPECT_TRUE(SameObject(ReferenceOf(vector.Get()).Get(), wgs84.Get()));
}

TEST_F(LineProjectionClient, MoveVectorThatCannotBeProjectedMovesNothing) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), nad83 = ByCode(4269), mercator = ByCode(3857);
  ASSERT_TRUE(wgs84 && nad83 && mercator);
  // Each row pairs the reference of the points with a WGS 84 vector that has no image in it.
  // Project answers S_FALSE for an end at the pole, but MoveVector has to turn that into a
  // failure, because there is no vector left to move by.
  const struct {
    ISpatialReference* geometryReference;
    WKSPoint from, to;
    HRESULT hr;
    const wchar_t* message;
  } cases[] = {
      // Between two geographic systems a line cannot be projected.
      {nad83.Get(), {15, 52}, {16, 52}, VX_E_NOT_PROJECTED,
       L"The geometry can only be projected to, from or between projected coordinate systems."},
      // An end at the pole has no place in Mercator.
      {mercator.Get(), {15, 52}, {15, 90}, E_FAIL, L"The projection into the target coordinate system failed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hr);
    ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
    const WKSPoint at[] = {{1, 2}, {3, 4}};
    points->AddWKSPoints(2, const_cast<WKSPoint*>(at));
    As<IGeometry>(points.Get())->putref_SpatialReference(c.geometryReference);
    ComPtr<ILine> vector = MakeLine(c.from, c.to, wgs84.Get());
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(As<ITransform2D>(points.Get())->MoveVector(vector.Get()), c.hr);
    EXPECT_EQ(ErrorText(), c.message);
    WKSPoint got[2] = {};
    // The points must still be where they were put: a failed move may not shift some of them.
    points->QueryWKSPoints(0, 2, got);
    EXPECT_EQ(got[0].X, 1);
    EXPECT_EQ(got[1].Y, 4);
    WKSPoint f{}, t{};
    Ends(vector.Get(), &f, &t);
    // Project empties a line whose end has no image, so the kept latitude, 90 in the second row,
    // shows that the caller's vector was not the one projected.
    EXPECT_EQ(t.Y, c.to.Y);
  }
}

}  // namespace

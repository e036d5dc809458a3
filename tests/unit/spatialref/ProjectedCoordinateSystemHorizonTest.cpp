// Poles, info flags, horizons and central-longitude vertices of projected systems: the
// answers read from the engine's records, the pole images checked against PROJ, the
// horizon rectangles and the grid derived from the projection's extent.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProjectedCoordinateSystemHorizonFixture.h"
#include "module/ClassTable.h"
#include "module/InProcServer.h"
#include "obcore/obpersist.h"
#include "support/ErrorRecord.h"
#include "support/FakeTopologyEngine.h"
#include "vexa/results.h"

using KOVA::ProjectedCoordinateSystem;

using vxtest::spatialref::kNaN;
using vxtest::spatialref::Pcs;

namespace {

// Where PROJ puts a longitude and latitude (degrees) in the plane of an EPSG system.
WKSPoint ProjForward(int code, double longitude, double latitude) {
  // Each call makes a PROJ context of its own and destroys it at the end, so no PROJ state carries
  // over from one expected value to the next.
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", ("EPSG:" + std::to_string(code)).c_str(), nullptr);
  // EPSG:4326 puts latitude first. Normalizing makes the operation take longitude first and give
  // easting first, which is the order proj_coord is filled in below. It returns a new object, so
  // both raw and op have to be destroyed.
  PJ* op = proj_normalize_for_visualization(context, raw);
  PJ_COORD c = proj_coord(longitude, latitude, 0, 0);
  PJ_COORD out = proj_trans(op, PJ_FWD, c);
  // The operations go before the context they were made in. The result is already held by value in
  // out, so it can still be read after the context is gone.
  proj_destroy(op);
  proj_destroy(raw);
  proj_context_destroy(context);
  return WKSPoint{out.xy.x, out.xy.y};
}

// ---- what the information record says -----------------------------------------------------

struct FlagCase {
  unsigned char flag;
  const char* query;
};

// Plants a record for each flags byte and puts the four queries to it, so a query that read a
// neighbouring bit would answer wrongly in at least one round.
TEST(PcsHorizonInfo, EachFlagQueryAnswersItsOwnBitOnly) {
  using Query = HRESULT (ProjectedCoordinateSystem::*)(VARIANT_BOOL*);
  // Pointers to member functions let one loop run the four queries; bit is the mask each is
  // expected to test in the record's flags byte.
  const struct {
    const char* name;
    Query query;
    unsigned char bit;
  } queries[] = {
      {"IsHorizonEdgeDuplicated", &ProjectedCoordinateSystem::IsHorizonEdgeDuplicated, 1},
      {"IsHorizonConvexHull", &ProjectedCoordinateSystem::IsHorizonConvexHull, 2},
      {"IsHorizonEntireWorld", &ProjectedCoordinateSystem::IsHorizonEntireWorld, 4},
      {"IsCentralLongitudeVertical", &ProjectedCoordinateSystem::IsCentralLongitudeVertical, 16},
  };
  // No bits, six single bits, then the six together. The bits 0x08 and 0x20 belong to none of the
  // four queries, so under those two bytes the four must answer S_FALSE.
  for (unsigned char flags : {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x3F}) {
    Pcs pcs = Pcs::Code(32633);
    pcs.Plant(0, flags);
    for (const auto& q : queries) {
      SCOPED_TRACE(std::string(q.name) + " flags " + std::to_string(flags));
      // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a query that left its output
      // unwritten would fail below.
      VARIANT_BOOL answer = 7;
      // With flags 0x10, for instance, 0x10 & 16 is nonzero for IsCentralLongitudeVertical, which
      // gives S_OK, while the masks 1, 2 and 4 give zero and S_FALSE. Both results are success
      // codes, so the exact value is compared and not just success.
      const bool set = (flags & q.bit) != 0;
      EXPECT_EQ((pcs.get()->*q.query)(&answer), set ? S_OK : S_FALSE);
      EXPECT_EQ(answer, set ? VARIANT_TRUE : VARIANT_FALSE);
      EXPECT_EQ((pcs.get()->*q.query)(nullptr), E_POINTER);
    }
  }
}

// The poles byte is read from its low end: bits 0-1 north location, bits 2-3 north geometry, bits
// 4-5 south location, bits 6-7 south geometry. For 0xE4 that gives 0, 1, 2, 3 and for 0x1B the
// reverse, so swapped or shifted fields can't pass.
TEST(PcsHorizonInfo, PoleCodesAreTheRecordsTwoBitFields) {
  const struct {
    unsigned char poles;
    LONG northLocation, northGeometry, southLocation, southGeometry;
  } cases[] = {
      {0x00, 0, 0, 0, 0},
      {0xE4, 0, 1, 2, 3},  // 11 10 01 00
      {0x1B, 3, 2, 1, 0},  // 00 01 10 11
      {0x66, 2, 1, 2, 1},  // a polar aspect's view of both poles
      {0xFF, 3, 3, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.poles));
    Pcs pcs = Pcs::Code(3413);
    pcs.Plant(c.poles, 0, -45.0);
    kovaSRPoleLocation location = kovaSRPoleInside;
    kovaSRPoleGeometry geometry = kovaSRPoleCurve;
    ASSERT_EQ(pcs->GetNorthPoleLocation(&location), S_OK);
    EXPECT_EQ(location, c.northLocation);
    ASSERT_EQ(pcs->GetNorthPoleGeometry(&geometry), S_OK);
    EXPECT_EQ(geometry, c.northGeometry);
    ASSERT_EQ(pcs->GetSouthPoleLocation(&location), S_OK);
    EXPECT_EQ(location, c.southLocation);
    ASSERT_EQ(pcs->GetSouthPoleGeometry(&geometry), S_OK);
    EXPECT_EQ(geometry, c.southGeometry);
    double central = 0;
    ASSERT_EQ(pcs->GetCentralLongitude(&central), S_OK);
    EXPECT_EQ(central, -45.0);
  }
  Pcs pcs = Pcs::Code(3413);
  // A record is in place here, which leaves the null pointer as the sole reason for a refusal.
  pcs.Plant(0, 0);
  EXPECT_EQ(pcs->GetNorthPoleLocation(nullptr), E_POINTER);
  EXPECT_EQ(pcs->GetSouthPoleGeometry(nullptr), E_POINTER);
  EXPECT_EQ(pcs->GetCentralLongitude(nullptr), E_POINTER);
}

// An undefined system has no record to read. The queries must then fail with an error description
// set, and must not remember the failure.
TEST(PcsHorizonInfo, NoRecordFailsEveryQueryAndIsAskedForAgain) {
  Pcs pcs(nullptr);  // an undefined system: the engine describes nothing
  // The outputs start with recognizable values, so that the checks further down can tell whether a
  // failed query wrote to them.
  VARIANT_BOOL answer = VARIANT_TRUE;
  kovaSRPoleLocation location = kovaSRPoleInside;
  double central = 1;
  WKSPoint pole{1, 2};
  EXPECT_EQ(pcs->IsHorizonEntireWorld(&answer), VX_E_BAD_VALUE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(pcs->GetNorthPoleLocation(&location), VX_E_BAD_VALUE);
  EXPECT_EQ(pcs->GetCentralLongitude(&central), VX_E_BAD_VALUE);
  EXPECT_EQ(pcs->GetNorthPole(&pole), VX_E_BAD_VALUE);
  EXPECT_EQ(pcs->ConstructFromHorizon(), VX_E_BAD_VALUE);
  // A failed query leaves the caller's location and longitude as they were.
  EXPECT_EQ(location, kovaSRPoleInside);
  EXPECT_EQ(central, 1);
  // Each query asks again: once a record is there, it answers.
  pcs.Plant(0x01, 0x04, 12.5);
  // The planted flags 0x04 are the bit IsHorizonEntireWorld reads. Had the earlier failure been
  // stored, this would still give VX_E_BAD_VALUE.
  EXPECT_EQ(pcs->IsHorizonEntireWorld(&answer), S_OK);
  EXPECT_EQ(pcs->GetCentralLongitude(&central), S_OK);
  EXPECT_EQ(central, 12.5);
}

// Addresses are compared rather than contents, which shows that the very record planted is still
// held and was not freed and fetched anew.
TEST(PcsHorizonInfo, PlainRecordKeptExtendedRequestReplacesIt) {
  Pcs pcs = Pcs::Code(32633);
  pcs.Plant(0, 0);
  qv_pcsinfo_t* plain = pcs->m_pcsInfo;
  EXPECT_EQ(pcs->UpdatePCSInfo(0), S_OK);
  EXPECT_EQ(pcs->m_pcsInfo, plain);
  const double extent[4] = {0, 0, 1, 1};
  // Planting drops the record before it, so plain must not be used from here on. Flag 32 goes with
  // a filled extent; a record marked so satisfies the extended request (1) as well as the plain
  // one (0).
  pcs.Plant(0, 32, 0, extent);
  qv_pcsinfo_t* extended = pcs->m_pcsInfo;
  EXPECT_EQ(pcs->UpdatePCSInfo(1), S_OK);
  EXPECT_EQ(pcs->UpdatePCSInfo(0), S_OK);
  EXPECT_EQ(pcs->m_pcsInfo, extended);
}

// ---- poles -----------------------------------------------------------------------------------

TEST(PcsHorizonPoles, PoleWithoutPositionAnswersEmptyUntilTheDefinitionChanges) {
  Pcs pcs = Pcs::Code(3857);
  pcs.Plant(0x00, 0, 0.0);
  // The second round shows that asking again gives the same answer: S_FALSE with a NaN position,
  // not a failure and not a leftover value.
  for (int round = 0; round < 2; ++round) {
    // Set anew in each round, so the NaN found after the north query has been written by that
    // query.
    WKSPoint pole{1, 2};
    EXPECT_EQ(pcs->GetNorthPole(&pole), S_FALSE);
    EXPECT_TRUE(std::isnan(pole.X) && std::isnan(pole.Y));
    EXPECT_EQ(pcs->GetSouthPole(&pole), S_FALSE);
    EXPECT_TRUE(std::isnan(pole.X) && std::isnan(pole.Y));
  }
  EXPECT_EQ(pcs->GetNorthPole(nullptr), E_POINTER);
}

// No record is planted here: location, geometry and central longitude come from the engine, and
// PROJ serves as an independent check of the pole's position to a millimeter.
TEST(PcsHorizonPoles, PolarAspectsPlaceTheirPoleWherePROJDoes) {
  const struct {
    int code;
    bool north;  // which pole is the centre
  } cases[] = {{3413, true}, {3995, true}, {3031, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Pcs pcs = Pcs::Code(c.code);
    // Stops here if the code gave no coordinate system; the queries below would otherwise fail for
    // that reason and hide the real one.
    ASSERT_NE(pcs->m_entry->coordSys, nullptr);
    // Starts at a value the check rejects, as does geometry below, so the expected answer has to
    // come from the query.
    kovaSRPoleLocation location = kovaSRPoleOutside;
    ASSERT_EQ(c.north ? pcs->GetNorthPoleLocation(&location) : pcs->GetSouthPoleLocation(&location), S_OK);
    EXPECT_EQ(location, kovaSRPoleCenter);
    kovaSRPoleGeometry geometry = kovaSRPoleNone;
    ASSERT_EQ(c.north ? pcs->GetNorthPoleGeometry(&geometry) : pcs->GetSouthPoleGeometry(&geometry), S_OK);
    EXPECT_EQ(geometry, kovaSRPolePoint);
    double central = kNaN;
    ASSERT_EQ(pcs->GetCentralLongitude(&central), S_OK);
    WKSPoint pole{kNaN, kNaN};
    ASSERT_EQ(c.north ? pcs->GetNorthPole(&pole) : pcs->GetSouthPole(&pole), S_OK);
    // In a polar aspect the centre pole is one point whatever the longitude, so the central
    // longitude serves merely to give PROJ a complete coordinate.
    const WKSPoint expected = ProjForward(c.code, central, c.north ? 90.0 : -90.0);
    EXPECT_NEAR(pole.X, expected.X, 1e-3);
    EXPECT_NEAR(pole.Y, expected.Y, 1e-3);
    // The far pole of a polar stereographic projection is at infinity.
    ASSERT_EQ(c.north ? pcs->GetSouthPoleLocation(&location) : pcs->GetNorthPoleLocation(&location), S_OK);
    // A pole outside the plane has no image: its query succeeds with S_FALSE and sets the point to
    // NaN.
    EXPECT_EQ(location, kovaSRPoleOutside);
    WKSPoint far{1, 1};
    EXPECT_EQ(c.north ? pcs->GetSouthPole(&far) : pcs->GetNorthPole(&far), S_FALSE);
    EXPECT_TRUE(std::isnan(far.X));
  }
}

// Changes the record behind a pole that has already been worked out, to show that the stored
// position wins until the derived values are dropped.
TEST(PcsHorizonPoles, SecondRequestAnswersFromTheCache) {
  Pcs pcs = Pcs::Code(3413);
  // 0x06 is 00 00 01 10: north location 2 (centre), north geometry 1 (point), and zeros for the
  // south pole.
  pcs.Plant(0x06, 0, -45.0);  // north: centre, a point
  WKSPoint first{kNaN, kNaN};
  ASSERT_EQ(pcs->GetNorthPole(&first), S_OK);
  // A record that now says "nowhere" is not consulted: the pole is known.
  pcs->m_pcsInfo->poles = 0;
  // NaN compares unequal to everything, itself included, so the equalities below hold only if the
  // query wrote the point.
  WKSPoint second{kNaN, kNaN};
  ASSERT_EQ(pcs->GetNorthPole(&second), S_OK);
  // Exact equality is right here, since the same stored value is handed out twice.
  EXPECT_EQ(second.X, first.X);
  EXPECT_EQ(second.Y, first.Y);
  // Dropping the derived values (as a definition change does) asks the record again.
  pcs->FreePCSInfo();
  pcs.Plant(0, 0, -45.0);
  // The new record has north location 0. S_OK here would mean that the pole found earlier had
  // survived the drop.
  EXPECT_EQ(pcs->GetNorthPole(&second), S_FALSE);
}

TEST(PcsHorizonPoles, CylindricalPolesHaveNoPosition) {
  // 3857 is a normal Mercator, whose poles lie at infinity; 32633 is a transverse one, whose poles
  // have finite images, so the two are judged differently below.
  for (int code : {3857, 32633}) {
    SCOPED_TRACE(code);
    Pcs pcs = Pcs::Code(code);
    // Both start at the one location that no branch accepts, so an unwritten output fails.
    kovaSRPoleLocation north = kovaSRPoleCenter, south = kovaSRPoleCenter;
    ASSERT_EQ(pcs->GetNorthPoleLocation(&north), S_OK);
    ASSERT_EQ(pcs->GetSouthPoleLocation(&south), S_OK);
    if (code == 3857) {
      EXPECT_EQ(north, kovaSRPoleOutside);
      EXPECT_EQ(south, kovaSRPoleOutside);
      WKSPoint pole{0, 0};
      EXPECT_EQ(pcs->GetNorthPole(&pole), S_FALSE);
    } else {
      // A transverse aspect reaches its poles as points on the horizon's edge.
      EXPECT_NE(north, kovaSRPoleCenter);
      EXPECT_NE(south, kovaSRPoleCenter);
    }
  }
}

// ---- horizons --------------------------------------------------------------------------------

struct HorizonListDeleter {
  // The engine's list goes back through the engine's own function, not through delete. unique_ptr
  // does not call this for a null list.
  void operator()(qv_horizon_t* list) const { qv_horizon_del(list); }
};

// Asks the engine for the same horizon directly and compares it with the system's answer, edge by
// edge, in both precisions.
TEST(PcsHorizonProjected, RectangleComesBackHalfAMeterOrHalfAMicrometreInside) {
  for (int code : {32633, 32660, 3857, 3413}) {
    for (VARIANT_BOOL high : {VARIANT_FALSE, VARIANT_TRUE}) {
      SCOPED_TRACE(std::to_string(code) + (high ? " high" : " low"));
      Pcs pcs = Pcs::Code(code);
      // The precision is set before the horizon is asked for, because it decides how far the
      // rectangle is drawn in.
      ASSERT_EQ(pcs->put_IsHighPrecision(high), S_OK);
      std::unique_ptr<qv_horizon_t, HorizonListDeleter> engine(qv_horizon_pcs_generate(pcs->m_entry->coordSys));
      ASSERT_NE(engine, nullptr);
      ASSERT_EQ(engine->kind, QV_HORIZON_RECTANGLE);
      WKSEnvelope envelope{};
      VARIANT_BOOL flag = VARIANT_FALSE;
      // A non-null dummy, never followed: the null expected below shows that the output was
      // cleared because a rectangle has no polygon.
      IGeometry* polygon = reinterpret_cast<IGeometry*>(1);
      ASSERT_EQ(pcs->GetPCSHorizon(&envelope, &flag, &polygon), S_OK);
      EXPECT_EQ(flag, VARIANT_TRUE);
      EXPECT_EQ(polygon, nullptr);
      // Each edge moves inward by this amount. In low precision an edge of 100 on the left comes
      // back as 100.5 and one of 900 on the right as 899.5.
      const double e = high ? 0.5e-6 : 0.5;
      // points[0] is the lower-left corner and points[1] the upper-right. The tolerance of 1e-8 is
      // a fiftieth of the high-precision inset, so a missing inset would be noticed.
      EXPECT_NEAR(envelope.XMin, engine->points[0].x + e, 1e-8);
      EXPECT_NEAR(envelope.YMin, engine->points[0].y + e, 1e-8);
      EXPECT_NEAR(envelope.XMax, engine->points[1].x - e, 1e-8);
      EXPECT_NEAR(envelope.YMax, engine->points[1].y - e, 1e-8);
      EXPECT_EQ(pcs->GetPCSHorizon(nullptr, &flag, &polygon), E_POINTER);
    }
  }
}

TEST(PcsHorizonProjected, ANewDomainRebuildsTheHorizon) {
  Pcs pcs = Pcs::Code(32633);
  ASSERT_EQ(pcs->put_IsHighPrecision(VARIANT_FALSE), S_OK);
  WKSEnvelope envelope{};
  VARIANT_BOOL flag;
  IGeometry* polygon = nullptr;
  ASSERT_EQ(pcs->GetPCSHorizon(&envelope, &flag, &polygon), S_OK);
  ASSERT_TRUE(pcs->m_projectedHorizonValid);
  // The arguments run xmin, xmax, ymin, ymax, unlike the fields of WKSEnvelope. Setting a domain
  // marks the stored horizon invalid, and the next request builds it again.
  ASSERT_EQ(pcs->SetDomain(0, 1e6, 0, 1e7), S_OK);
  EXPECT_FALSE(pcs->m_projectedHorizonValid);
  WKSEnvelope again{};
  ASSERT_EQ(pcs->GetPCSHorizon(&again, &flag, &polygon), S_OK);
  // The rebuild starts from the engine's rectangle and not from the stored one; otherwise the half
  // meter would be taken off a second time.
  EXPECT_EQ(again.XMin, envelope.XMin);
}

// ---- polygon horizons: records planted as an engine giving polygons would hand them out ----

// The library's own classes, as a loaded library serves them: the polygon horizon is built
// from polygons, a bag, an envelope and the geometry environment.
class PcsPolygonHorizon : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::vxStaticInitialize();
    VxRegisterClassProvider(VxModuleFromAddress(reinterpret_cast<const void*>(&KOVA::ObGetClassObject)),
                            KOVA::ObGetClassObject);
    // The source in place is saved before it is replaced, so that TearDown can put it back for the
    // tests that follow.
    m_saved = ObGetLocalClassSource();
    ObSetLocalClassSource(&KOVA::ObGetClassObject);
  }
  void TearDown() override {
    // TearDown undoes SetUp from the end: thread state first, while the classes are still
    // registered, then the class source and the provider, and the library's static state last.
    vxtest::ForgetThreadRoads();
    ObSetLocalClassSource(m_saved);
    VxUnregisterClassProvider(VxModuleFromAddress(reinterpret_cast<const void*>(&KOVA::ObGetClassObject)));
    KOVA::vxStaticDestroy();
  }

 private:
  ObClassSourceProc m_saved = nullptr;
};

// Builds engine-style horizon records from plain rings. kinds needs one entry per ring; a
// rectangle's ring holds just its two opposite corners.
struct PlantedHorizon {
  std::vector<std::vector<qv_point_t>> rings;
  std::vector<int> kinds;
  std::vector<qv_horizon_t> records;
  // Every record carries the number of records in the list, so a reader of the first knows how
  // many follow. The records point into rings and do not copy them, so the object must stay alive
  // and its rings unchanged while the list is in use. Calling again rebuilds the list and ends the
  // use of the earlier one.
  const qv_horizon_t* List() {
    records.clear();
    for (size_t i = 0; i < rings.size(); ++i)
      records.push_back({static_cast<int>(rings.size()), kinds[i], 1, 0, static_cast<int>(rings[i].size()),
                         rings[i].data()});
    return records.data();
  }
};

// Reads the polygon's vertices through its point collection. A null polygon, or one without that
// interface, gives an empty list.
std::vector<WKSPoint> HorizonVertices(IGeometry* polygon) {
  std::vector<WKSPoint> out;
  IPointCollection* points = nullptr;
  if (!polygon || FAILED(polygon->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&points)))) return out;
  LONG n = 0;
  points->get_PointCount(&n);
  // The vector gets its full size first, because QueryWKSPoints writes straight into it; with no
  // points the call is skipped.
  out.resize(static_cast<size_t>(n));
  if (n) points->QueryWKSPoints(0, n, out.data());
  // Gives back the reference QueryInterface added; the polygon itself still belongs to the caller.
  points->Release();
  return out;
}

// Looks for a point anywhere in the list, so the tests depend neither on the vertex a ring starts
// at nor on its direction. The tolerance is far below the half-meter shrink, so an unshrunk corner
// does not match.
bool HasVertex(const std::vector<WKSPoint>& vertices, WKSPoint p) {
  for (const WKSPoint& v : vertices)
    if (std::fabs(v.X - p.X) < 1e-7 && std::fabs(v.Y - p.Y) < 1e-7) return true;
  return false;
}

// The horizon polygon's vertices after the planted records are applied; empty, with a failure,
// when no polygon comes back.
template <class System>
std::vector<WKSPoint> AppliedHorizon(System& pcs, PlantedHorizon& planted, WKSEnvelope& envelope) {
  // Applying the records stores the horizon built from them, and GetPCSHorizon then answers with
  // that one and not with the engine's rectangle.
  EXPECT_EQ(pcs->ApplyPCSHorizon(planted.List()), S_OK);
  VARIANT_BOOL flag = VARIANT_FALSE;
  IGeometry* polygon = nullptr;
  EXPECT_EQ(pcs->GetPCSHorizon(&envelope, &flag, &polygon), S_OK);
  EXPECT_NE(polygon, nullptr);
  // An ASSERT macro returns without a value and can't be used in a function that returns one, so
  // the null case is left by hand.
  if (!polygon) return {};
  std::vector<WKSPoint> vertices = HorizonVertices(polygon);
  // The vertices have been copied out, so the reference GetPCSHorizon handed over can be given
  // back here.
  polygon->Release();
  return vertices;
}
// An L, clockwise, in meters.
const std::vector<qv_point_t> kHorizonL = {{0, 0}, {0, 1000}, {500, 1000}, {500, 500}, {1000, 500}, {1000, 0}};

// The planted L is first cut to the slightly enlarged domain and then drawn in by half a meter, so
// both the corners and the envelope show which edges came from the L and which from the cut.
TEST_F(PcsPolygonHorizon, IsCutToTheDomainAndShrunkHalfAMeter) {
  struct Case {
    const char* name;
    double domain[4];                   // xmin, xmax, ymin, ymax
    std::vector<WKSPoint> vertices;     // every one must be in the answer
    // An XMax of 0 marks a right edge that has to be worked out from the domain.
    WKSEnvelope envelope;
  };
  const Case cases[] = {
      {"a domain about it",
       {-1e6, 1e6, -1e6, 1e6},
       {{0.5, 0.5}, {0.5, 999.5}, {499.5, 999.5}, {499.5, 499.5}, {999.5, 499.5}, {999.5, 0.5}},
       {0.5, 0.5, 999.5, 999.5}},
      // The domain's right edge (enlarged by a millionth about its centre) cuts the L's foot.
      {"a domain cutting it", {-700, 700, -1000, 3000}, {{0.5, 0.5}, {499.5, 499.5}}, {0.5, 0.5, 0, 999.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcs pcs = Pcs::Code(32633);
    ASSERT_EQ(pcs->put_IsHighPrecision(VARIANT_FALSE), S_OK);
    ASSERT_EQ(pcs->SetDomain(c.domain[0], c.domain[1], c.domain[2], c.domain[3]), S_OK);
    // The domain is read back because the grid may not reproduce the requested limits exactly, and
    // the cut follows the limits the system really holds.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    ASSERT_EQ(pcs->GetDomain(&xmin, &xmax, &ymin, &ymax), S_OK);
    PlantedHorizon planted{{kHorizonL}, {QV_HORIZON_POLYGON}, {}};
    WKSEnvelope envelope{};
    const std::vector<WKSPoint> vertices = AppliedHorizon(pcs, planted, envelope);
    for (const WKSPoint& v : c.vertices) EXPECT_TRUE(HasVertex(vertices, v)) << v.X << " " << v.Y;
    // If the domain came back as exactly -700 to 700, the centre would be 0 and the enlarged edge
    // 700 * 1.000001 = 700.0007; less the half meter that is 699.5007.
    const double right = c.envelope.XMax ? c.envelope.XMax : 0.5 * (xmin + xmax) + 0.5 * (xmax - xmin) * 1.000001 - 0.5;
    EXPECT_NEAR(envelope.XMin, c.envelope.XMin, 1e-7);
    EXPECT_NEAR(envelope.YMin, c.envelope.YMin, 1e-7);
    // The smaller value counts: a domain reaching past the L can't push the edge beyond the L's
    // own 999.5.
    EXPECT_NEAR(envelope.XMax, std::min(right, 999.5), 1e-6);
    EXPECT_NEAR(envelope.YMax, c.envelope.YMax, 1e-7);
    // The envelope must enclose the polygon returned with it, checked here along X.
    for (const WKSPoint& v : vertices) {
      EXPECT_GE(v.X, envelope.XMin - 1e-9);
      EXPECT_LE(v.X, envelope.XMax + 1e-9);
    }
  }
}

TEST_F(PcsPolygonHorizon, SeveralRecordsAreUnitedBeforeTheShrink) {
  Pcs pcs = Pcs::Code(32633);
  // Wide enough to cut nothing, so the shape comes from the union and the shrink alone. The
  // precision is not set here, so the half-meter figures rest on the one a new system starts with.
  ASSERT_EQ(pcs->SetDomain(-1e6, 1e6, -1e6, 1e6), S_OK);
  // A square ring and a rectangle record by its two corners, overlapping.
  PlantedHorizon planted{{{{0, 0}, {0, 600}, {600, 600}, {600, 0}}, {{400, 400}, {1000, 1000}}},
                         {QV_HORIZON_POLYGON, QV_HORIZON_RECTANGLE},
                         {}};
  WKSEnvelope envelope{};
  // The shapes overlap between 400 and 600. At the inner corner (400, 600) the square's top edge
  // moves down and the rectangle's left edge moves right, which gives (400.5, 599.5).
  const std::vector<WKSPoint> vertices = AppliedHorizon(pcs, planted, envelope);
  EXPECT_EQ(vertices.size(), 9u);  // eight corners and the closing point
  for (WKSPoint v : std::vector<WKSPoint>{{0.5, 0.5}, {0.5, 599.5}, {400.5, 599.5}, {400.5, 999.5}, {999.5, 999.5},
                                          {999.5, 400.5}, {599.5, 400.5}, {599.5, 0.5}})
    EXPECT_TRUE(HasVertex(vertices, v)) << v.X << " " << v.Y;
  EXPECT_NEAR(envelope.XMax, 999.5, 1e-7);
}

TEST_F(PcsPolygonHorizon, ADomainInsideItLeavesNoPolygon) {
  Pcs pcs = Pcs::Code(32633);
  ASSERT_EQ(pcs->SetDomain(100, 200, 100, 200), S_OK);
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  ASSERT_EQ(pcs->GetDomain(&xmin, &xmax, &ymin, &ymax), S_OK);
  // Left of x = 500 the L is solid over its full height, so a domain ending before that lies
  // within it and the cut leaves a plain rectangle. That is answered by the envelope alone, with a
  // null polygon.
  ASSERT_LT(xmax, 500);
  PlantedHorizon planted{{kHorizonL}, {QV_HORIZON_POLYGON}, {}};
  ASSERT_EQ(pcs->ApplyPCSHorizon(planted.List()), S_OK);
  WKSEnvelope envelope{};
  VARIANT_BOOL flag;
  IGeometry* polygon = reinterpret_cast<IGeometry*>(1);
  ASSERT_EQ(pcs->GetPCSHorizon(&envelope, &flag, &polygon), S_OK);
  EXPECT_EQ(polygon, nullptr);
  // Half the width times a millionth, added on each side. For a domain of exactly 100 to 200 that
  // is 0.00005, so the edges are 99.99995 and 200.00005. No half meter is taken off in this case.
  const double grow = 0.5 * (xmax - xmin) * 1e-6;
  EXPECT_NEAR(envelope.XMin, xmin - grow, 1e-9);
  EXPECT_NEAR(envelope.XMax, xmax + grow, 1e-9);
}

// Flag 8 in the record asks for extra vertices along the horizon's edges; the same square is
// applied with and without it.
TEST_F(PcsPolygonHorizon, IsDensifiedWhenTheProjectionAsks) {
  for (unsigned char flags : {0, 8}) {
    SCOPED_TRACE(static_cast<int>(flags));
    Pcs pcs = Pcs::Code(32633);
    ASSERT_EQ(pcs->SetDomain(-1e8, 1e8, -1e8, 1e8), S_OK);
    // Has to come before the horizon is applied: the flag is consulted while the polygon is built,
    // and planting drops the derived values.
    pcs.Plant(0, flags);
    PlantedHorizon planted{{{{0, 0}, {0, 2e6}, {2e6, 2e6}, {2e6, 0}}}, {QV_HORIZON_POLYGON}, {}};
    WKSEnvelope envelope{};
    const std::vector<WKSPoint> v = AppliedHorizon(pcs, planted, envelope);
    double longest = 0;
    // The vertex list ends with the closing point, so comparing neighbours covers the last side as
    // well.
    for (size_t i = 1; i < v.size(); ++i) longest = std::max(longest, std::hypot(v[i].X - v[i - 1].X, v[i].Y - v[i - 1].Y));
    // A side of 2,000,000 loses half a meter at each end and measures 1,999,999. With the flag no
    // piece may exceed 300,000, so such a side needs at least seven pieces.
    if (flags) EXPECT_LE(longest, 300000.0 + 1e-6);
    else EXPECT_NEAR(longest, 2e6 - 1, 1e-6);
  }
}

// The same horizon is read in two ways, as an envelope and as a record, in degrees of longitude
// and latitude; the two must agree.
TEST(PcsHorizonGeographic, RectangularHorizonInRecordForm) {
  for (int code : {32633, 3857, 3413, 3031}) {
    SCOPED_TRACE(code);
    Pcs pcs = Pcs::Code(code);
    WKSEnvelope envelope{};
    VARIANT_BOOL flag = VARIANT_FALSE;
    IGeometry* polygon = reinterpret_cast<IGeometry*>(1);
    ASSERT_EQ(pcs->GetHorizon(&envelope, &flag, &polygon), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(polygon, nullptr);
    EXPECT_LT(envelope.XMin, envelope.XMax);
    EXPECT_LT(envelope.YMin, envelope.YMax);
    EXPECT_LE(envelope.YMax, 90.0);
    EXPECT_GE(envelope.YMin, -90.0);
    LONG count = -1;
    ASSERT_EQ(pcs->get_HorizonCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    kovaSRHorizon record{};
    ASSERT_EQ(pcs->get_Horizon(0, &record), S_OK);
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.pointCount, 2);
    ASSERT_NE(record.points, nullptr);
    // Both forms describe one stored rectangle, so the corners match exactly: lower-left first,
    // then upper-right.
    EXPECT_EQ(record.points[0].X, envelope.XMin);
    EXPECT_EQ(record.points[0].Y, envelope.YMin);
    EXPECT_EQ(record.points[1].X, envelope.XMax);
    EXPECT_EQ(record.points[1].Y, envelope.YMax);
    // An index outside 0 to count - 1 is answered with S_FALSE and not with an error code.
    EXPECT_EQ(pcs->get_Horizon(1, &record), S_FALSE);
    EXPECT_EQ(pcs->get_Horizon(-1, &record), S_FALSE);
    IGeometry* shifted = reinterpret_cast<IGeometry*>(1);
    // There is a single horizon, so index 1 has no shifted one; the output is still cleared to
    // null.
    EXPECT_EQ(pcs->GetShiftedHorizon(1, &shifted), S_FALSE);
    EXPECT_EQ(shifted, nullptr);
    EXPECT_EQ(pcs->GetShiftedHorizon(0, nullptr), E_POINTER);
    EXPECT_EQ(pcs->get_HorizonCount(nullptr), E_POINTER);
  }
}

TEST(PcsHorizonGeographic, PolesOfAPolarAspectAreExactlyOnTheHorizon) {
  // The horizon of a polar aspect reaches its pole: its edge is the pole itself, not a
  // rounding away from it.
  Pcs north = Pcs::Code(3413);
  WKSEnvelope envelope{};
  VARIANT_BOOL flag;
  IGeometry* polygon = nullptr;
  ASSERT_EQ(north->GetHorizon(&envelope, &flag, &polygon), S_OK);
  // Compared exactly on purpose: a latitude of 89.9999999 would leave the pole outside the
  // horizon.
  EXPECT_EQ(envelope.YMax, 90.0);
  Pcs south = Pcs::Code(3031);
  ASSERT_EQ(south->GetHorizon(&envelope, &flag, &polygon), S_OK);
  EXPECT_EQ(envelope.YMin, -90.0);
}

TEST(PcsHorizonGeographic, NoEngineHorizonIsAnEmptyRectangleNotAnError) {
  Pcs pcs(nullptr);  // undefined: the engine gives no horizon
  // Both start as zeros, so a NaN found later has been written by the call.
  WKSEnvelope earth{0, 0, 0, 0}, plane{0, 0, 0, 0};
  VARIANT_BOOL flag = VARIANT_FALSE;
  IGeometry* polygon = reinterpret_cast<IGeometry*>(1);
  ASSERT_EQ(pcs->GetHorizon(&earth, &flag, &polygon), S_OK);
  EXPECT_TRUE(std::isnan(earth.XMin) && std::isnan(earth.YMax));
  EXPECT_EQ(polygon, nullptr);
  LONG count = 0;
  ASSERT_EQ(pcs->get_HorizonCount(&count), S_OK);
  // Even without a horizon the count is 1 and the record has two points, both NaN. A caller
  // walking the records has to test for NaN, not for a count of zero.
  EXPECT_EQ(count, 1);
  kovaSRHorizon record{};
  ASSERT_EQ(pcs->get_Horizon(0, &record), S_OK);
  EXPECT_EQ(record.pointCount, 2);
  EXPECT_TRUE(std::isnan(record.points[0].X) && std::isnan(record.points[1].Y));
  // Set to the dummy again because the call above cleared it; the plane horizon has to clear it
  // for itself.
  polygon = reinterpret_cast<IGeometry*>(1);
  ASSERT_EQ(pcs->GetPCSHorizon(&plane, &flag, &polygon), S_OK);
  EXPECT_TRUE(std::isnan(plane.XMin));
  EXPECT_EQ(polygon, nullptr);
}

TEST(PcsHorizonGeographic, DroppedWithTheDerivedValues) {
  Pcs pcs = Pcs::Code(32633);
  LONG count = 0;
  // Asking for the count is enough to build the geographic horizon, which is why its valid flag is
  // set on the next line.
  ASSERT_EQ(pcs->get_HorizonCount(&count), S_OK);
  EXPECT_TRUE(pcs->m_geographicHorizonValid);
  pcs->FreePCSInfo();
  EXPECT_FALSE(pcs->m_geographicHorizonValid);
  EXPECT_FALSE(pcs->m_projectedHorizonValid);
  // The stored rectangle is reset along with its flag, so old limits do not linger in it.
  EXPECT_TRUE(std::isnan(pcs->m_geographicHorizon.XMin));
}

// ---- central-longitude vertices ------------------------------------------------------------

TEST(PcsHorizonCentralLongitude, NoCentrePoleNoVertices) {
  // The two location fields hold 0 in 0x00, 1 in 0x55 and 0xDD, and 3 in 0xFF. None holds 2, the
  // code for a centre, so there is no pole for the meridian to run into.
  for (unsigned char poles : {0x00, 0x55, 0xDD, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(poles));
    Pcs pcs = Pcs::Code(32633);
    pcs.Plant(poles, 0, 15.0);
    LONG count = -1, parts = -1;
    // Non-null dummies and counts of -1 show that the outputs are written even when there is
    // nothing to return. The result is S_OK with zero counts, not S_FALSE.
    WKSPoint* vertices = reinterpret_cast<WKSPoint*>(1);
    LONG* sizes = reinterpret_cast<LONG*>(1);
    VARIANT_BOOL vertical = VARIANT_TRUE;
    ASSERT_EQ(pcs->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &vertical), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parts, 0);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(vertical, VARIANT_FALSE);
  }
}

TEST(PcsHorizonCentralLongitude, VerticalMeridianIsTheTwoPoleImages) {
  Pcs pcs = Pcs::Code(32633);
  pcs.Plant(0x66, 16, 15.0);  // both poles centres, central meridian vertical
  // The pole positions are set after the record, because planting drops derived values. With both
  // known, the vertices can be taken from them without projecting anything.
  pcs->m_southPole = WKSPoint{500000, -10000000};
  pcs->m_northPole = WKSPoint{500000, 10000000};
  LONG count = 0, parts = 0;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  VARIANT_BOOL vertical = VARIANT_FALSE;
  ASSERT_EQ(pcs->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &vertical), S_OK);
  EXPECT_EQ(vertical, VARIANT_TRUE);
  // Fatal, because the vertices are indexed below; a shorter answer would be read past its end.
  ASSERT_EQ(count, 2);
  ASSERT_EQ(parts, 1);
  EXPECT_EQ(sizes[0], 2);
  // The south pole's image comes first, then the north's.
  EXPECT_EQ(vertices[0].Y, -10000000);
  EXPECT_EQ(vertices[1].Y, 10000000);
  EXPECT_EQ(pcs->GetCentralLongitudeVertices(nullptr, &vertices, &parts, &sizes, &vertical), E_POINTER);
}

// Uses the engine's own records: one end of the meridian is the centre pole, checked against PROJ,
// the other is taken from the plane horizon.
TEST(PcsHorizonCentralLongitude, PolarMeridianRunsFromTheHorizonIntoThePole) {
  const struct {
    int code;
    bool north;
  } cases[] = {{3413, true}, {3995, true}, {3031, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Pcs pcs = Pcs::Code(c.code);
    LONG count = 0, parts = 0;
    WKSPoint* vertices = nullptr;
    LONG* sizes = nullptr;
    VARIANT_BOOL vertical = VARIANT_FALSE;
    ASSERT_EQ(pcs->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &vertical), S_OK);
    // A polar aspect's central meridian is a vertical line through the pole: the south pole
    // image first, then the north's, the one at infinity replaced by the horizon's edge at the
    // false easting.
    EXPECT_EQ(vertical, VARIANT_TRUE);
    ASSERT_EQ(parts, 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(sizes[0], 2);
    double central = 0;
    ASSERT_EQ(pcs->GetCentralLongitude(&central), S_OK);
    const WKSPoint pole = ProjForward(c.code, central, c.north ? 90.0 : -90.0);
    // As the south end comes first, a north aspect has its pole at index 1 and a south aspect at
    // index 0.
    const WKSPoint& atPole = c.north ? vertices[1] : vertices[0];
    const WKSPoint& atEdge = c.north ? vertices[0] : vertices[1];
    EXPECT_NEAR(atPole.X, pole.X, 1e-3);
    EXPECT_NEAR(atPole.Y, pole.Y, 1e-3);
    WKSEnvelope plane{};
    VARIANT_BOOL flag;
    IGeometry* polygon = nullptr;
    ASSERT_EQ(pcs->GetPCSHorizon(&plane, &flag, &polygon), S_OK);
    double easting = kNaN;
    ASSERT_EQ(pcs->get_FalseEasting(&easting), S_OK);
    // Exact, since both coordinates are taken over and not projected. The far end of a north
    // aspect lies at the bottom of the plane (YMin), that of a south aspect at the top (YMax).
    EXPECT_EQ(atEdge.X, easting);
    EXPECT_EQ(atEdge.Y, c.north ? plane.YMin : plane.YMax);
  }
}

TEST(PcsHorizonCentralLongitude, BentMeridianIsDensifiedProjectedAndSimplified) {
  // A central meridian that is not vertical: the run along it is cut to the horizon, projected
  // and simplified to two meters. A polar stereographic meridian is straight, so its ends stay.
  Pcs pcs = Pcs::Code(3413);
  // Flags of 0 leave bit 16 clear, which sends the request down the general path although this
  // meridian is in fact straight.
  pcs.Plant(0x06, 0, -45.0);  // north centre, a point; not vertical
  LONG count = 0, parts = 0;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  VARIANT_BOOL vertical = VARIANT_TRUE;
  ASSERT_EQ(pcs->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &vertical), S_OK);
  EXPECT_EQ(vertical, VARIANT_FALSE);
  ASSERT_EQ(parts, 1);
  // The points added along the way lie on a straight line, so simplifying drops them and keeps the
  // two ends.
  ASSERT_EQ(count, 2);
  WKSEnvelope earth{};
  VARIANT_BOOL flag;
  IGeometry* polygon = nullptr;
  ASSERT_EQ(pcs->GetHorizon(&earth, &flag, &polygon), S_OK);
  const WKSPoint pole = ProjForward(3413, -45.0, 90.0);
  // The run starts at the horizon's lower latitude. For this code that is not below -90, so the
  // larger of the two values is earth.YMin.
  const WKSPoint far = ProjForward(3413, -45.0, std::max(earth.YMin, -108.0));
  EXPECT_NEAR(vertices[1].X, pole.X, 1e-3);
  EXPECT_NEAR(vertices[1].Y, pole.Y, 1e-3);
  EXPECT_NEAR(vertices[0].X, far.X, 1e-3);
  EXPECT_NEAR(vertices[0].Y, far.Y, 1e-3);
}

// ---- the grid derived from the extent ------------------------------------------------------

TEST(PcsHorizonGrid, LowPrecisionIsAMillimetreGridFromTheExtent) {
  const double n = 2147483645.0;
  const struct {
    int code;
    // Meters in one unit of the system; the last case is in US survey feet, about 0.3048006 m.
    double metersPerUnit;
    double extent[4];
    bool fromCorner;  // the centred span leaves the lower-left corner outside
  } cases[] = {
      {32633, 1.0, {166021.0, 0.0, 833979.0, 9329005.0}, true},
      {32633, 1.0, {-2e6, -3e6, 2e6, 3e6}, false},
      {2263, 1200.0 / 3937.0, {900000.0, 100000.0, 1100000.0, 300000.0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Pcs pcs = Pcs::Code(c.code);
    ASSERT_EQ(pcs->put_IsHighPrecision(VARIANT_FALSE), S_OK);
    // Flag 32 marks the extent as filled in, so the grid is derived from these limits and the
    // record is not replaced by the engine's.
    pcs.Plant(0, 32, 0.0, c.extent);
    WKSPoint origin{kNaN, kNaN};
    double units = kNaN;
    ASSERT_EQ(pcs->HorizonGrid(&origin, &units), S_OK);
    const double unitsPerMeter = 1.0 / c.metersPerUnit;
    // Units are grid cells per unit of the system: 1000 for meters, about 304.8006 for feet, a
    // cell being one millimeter either way.
    EXPECT_NEAR(units, 1000.0 * c.metersPerUnit, 1e-9 * units);  // a millimetre
    const double step = 0.001 * unitsPerMeter;
    // Half the length the grid spans. In meters it is 0.5 * 0.001 * 2147483645 = 1073741.8225, so
    // the extent centred on 0 expects an origin near -1073741.82 on both axes.
    const double half = 0.5 * step * n;
    const double centredX = 0.5 * (c.extent[0] + c.extent[2]) - half;
    const double centredY = 0.5 * (c.extent[1] + c.extent[3]) - half;
    if (c.fromCorner) {
      // From the corner, 100 m further out, rounded away from zero.
      const double shift = 100.0 * unitsPerMeter;
      // In the feet case the centred origin is about -2522768, left of the extent, so the extent's
      // 900000 is taken. 100 m are 328.083 ft, which gives about 899671.917.
      const double expectedX = std::max(centredX, c.extent[0]) - shift;
      const double expectedY = std::max(centredY, c.extent[1]) - shift;
      EXPECT_NEAR(origin.X, expectedX, step);
      EXPECT_NEAR(origin.Y, expectedY, step);
      // Rounding may move the origin away from zero but not towards it; the 1e-9 allows for
      // floating-point error.
      EXPECT_GE(std::fabs(origin.X), std::fabs(expectedX) - 1e-9);
      EXPECT_GE(std::fabs(origin.Y), std::fabs(expectedY) - 1e-9);
    } else {
      EXPECT_NEAR(origin.X, centredX, step);
      EXPECT_NEAR(origin.Y, centredY, step);
    }
    // On the decimal grid of the step.
    const double grid = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    for (double v : {origin.X, origin.Y}) EXPECT_NEAR(v / grid, std::round(v / grid), 1e-6);
  }
}

TEST(PcsHorizonGrid, HighPrecisionSpreadsTheFullGridOverTheExtent) {
  const double extent[4] = {166021.0, 0.0, 833979.0, 9329005.0};
  Pcs pcs = Pcs::Code(32633);
  ASSERT_EQ(pcs->put_IsHighPrecision(VARIANT_TRUE), S_OK);
  pcs.Plant(0, 32, 15.0, extent);
  ASSERT_EQ(pcs->ConstructFromHorizon(), S_OK);
  double x = kNaN, y = kNaN, units = kNaN;
  ASSERT_EQ(pcs->GetFalseOriginAndUnits(&x, &y, &units), S_OK);
  // In high precision the origin is the extent's corner itself, with none of the 100 m margin used
  // in low precision.
  EXPECT_EQ(x, extent[0]);
  EXPECT_EQ(y, extent[1]);
  // One scale serves both axes, so the longer side decides: the height of 9329005 against a width
  // of 667958, giving roughly 9.655e8 cells per meter.
  EXPECT_DOUBLE_EQ(units, 9007199254740990.0 / 9329005.0);
}

TEST(PcsHorizonGrid, ConstructFromHorizonSetsTheGrid) {
  const double extent[4] = {166021.0, 0.0, 833979.0, 9329005.0};
  Pcs pcs = Pcs::Code(32633);
  ASSERT_EQ(pcs->put_IsHighPrecision(VARIANT_FALSE), S_OK);
  pcs.Plant(0, 32, 15.0, extent);
  WKSPoint expected;
  double expectedUnits;
  // HorizonGrid supplies the expected values, whose figures are tested on their own above; what
  // matters here is that ConstructFromHorizon puts them into the system.
  ASSERT_EQ(pcs->HorizonGrid(&expected, &expectedUnits), S_OK);
  ASSERT_EQ(pcs->ConstructFromHorizon(), S_OK);
  double x = kNaN, y = kNaN, units = kNaN;
  ASSERT_EQ(pcs->GetFalseOriginAndUnits(&x, &y, &units), S_OK);
  EXPECT_DOUBLE_EQ(units, 1000.0);
  EXPECT_DOUBLE_EQ(x, expected.X);
  EXPECT_DOUBLE_EQ(y, expected.Y);
  // The origin is also kept in m_horizonOrigin. The grid has changed, so the plane horizon must
  // not be valid afterwards, just as after SetDomain.
  EXPECT_EQ(pcs->m_horizonOrigin.X, expected.X);
  EXPECT_FALSE(pcs->m_projectedHorizonValid);
}

TEST(PcsHorizonGrid, UnusableExtentIsRefusedAndChangesNothing) {
  // An extent without width, and below it one with an infinite edge: neither gives a finite scale
  // to build a grid from.
  const double flat[4] = {10.0, 0.0, 10.0, 5.0};
  const double infinite[4] = {0.0, 0.0, HUGE_VAL, 5.0};
  for (const double* extent : {flat, infinite}) {
    Pcs pcs = Pcs::Code(32633);
    pcs.Plant(0, 32, 15.0, extent);
    // A recognizable origin, set after planting, and a copy of the precision flags show that a
    // refused extent leaves the earlier state in place.
    pcs->m_horizonOrigin = WKSPoint{1, 2};
    const uint8_t flags = pcs->m_precision.Pair().flags;
    EXPECT_EQ(pcs->ConstructFromHorizon(), VX_E_BAD_VALUE);
    EXPECT_EQ(pcs->m_precision.Pair().flags, flags);
    EXPECT_EQ(pcs->m_horizonOrigin.X, 1);
  }
}

// ---- a definition change -------------------------------------------------------------------

TEST(PcsHorizonChange, ADefinitionChangeRebuildsPolesHorizonsAndVertices) {
  // Poles, both horizons and the vertices are requested once before the change, so that any of
  // them kept by mistake would show up as an old value afterwards.
  Pcs pcs = Pcs::Code(3413);
  WKSPoint pole{kNaN, kNaN};
  ASSERT_EQ(pcs->GetNorthPole(&pole), S_OK);
  WKSEnvelope plane{}, earth{};
  VARIANT_BOOL flag;
  IGeometry* polygon = nullptr;
  ASSERT_EQ(pcs->GetPCSHorizon(&plane, &flag, &polygon), S_OK);
  ASSERT_EQ(pcs->GetHorizon(&earth, &flag, &polygon), S_OK);
  LONG count = 0, parts = 0;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  ASSERT_EQ(pcs->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &flag), S_OK);
  ASSERT_EQ(count, 2);
  // Copied by value, because the later request may replace the array that vertices points to.
  // Index 1 is the north pole's end.
  const WKSPoint oldPoleVertex = vertices[1];

  // A false origin moves every image in the plane; the geographic horizon stays.
  ASSERT_EQ(pcs->put_FalseEasting(1000.0), S_OK);
  ASSERT_EQ(pcs->put_FalseNorthing(-2000.0), S_OK);
  WKSPoint moved{kNaN, kNaN};
  ASSERT_EQ(pcs->GetNorthPole(&moved), S_OK);
  // The false easting and northing are added to each projected coordinate, so the pole moves by
  // exactly +1000 and -2000.
  EXPECT_NEAR(moved.X, pole.X + 1000.0, 1e-6);
  EXPECT_NEAR(moved.Y, pole.Y - 2000.0, 1e-6);
  WKSEnvelope movedPlane{}, sameEarth{};
  ASSERT_EQ(pcs->GetPCSHorizon(&movedPlane, &flag, &polygon), S_OK);
  // The edges shift by the same offsets. The inset is in both rectangles and cancels out of the
  // comparison.
  EXPECT_NEAR(movedPlane.XMin, plane.XMin + 1000.0, 1e-6);
  EXPECT_NEAR(movedPlane.YMax, plane.YMax - 2000.0, 1e-6);
  ASSERT_EQ(pcs->GetHorizon(&sameEarth, &flag, &polygon), S_OK);
  // Latitudes do not depend on the false origin, so the rebuilt geographic horizon has to match
  // exactly.
  EXPECT_EQ(sameEarth.YMin, earth.YMin);
  ASSERT_EQ(pcs->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &flag), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(vertices[1].X, oldPoleVertex.X + 1000.0, 1e-6);
  EXPECT_NEAR(vertices[1].Y, oldPoleVertex.Y - 2000.0, 1e-6);
}

}  // namespace

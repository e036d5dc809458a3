// Point conversion of projected systems, checked against PROJ's own transformation between
// the same two database systems.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

// PROJ's conversion from a projected system's own geographic system to it, with longitude
// first: the reference every result is checked against.
class Reference {
 public:
  // Each step runs only if the one before succeeded, so any failure leaves pj_ null and the object
  // false. Using the system's own geographic base keeps datum shifts out of the comparison. The
  // intermediate objects can go once the normalized operation exists.
  explicit Reference(int code) : ctx_(proj_context_create()) {
    std::string name = "EPSG:" + std::to_string(code);
    PJ* crs = proj_create(ctx_, name.c_str());
    PJ* base = crs ? proj_crs_get_geodetic_crs(ctx_, crs) : nullptr;
    PJ* op = base ? proj_create_crs_to_crs_from_pj(ctx_, base, crs, nullptr, nullptr) : nullptr;
    if (op) pj_ = proj_normalize_for_visualization(ctx_, op);
    proj_destroy(op);
    proj_destroy(base);
    proj_destroy(crs);
  }
  // The transformation goes before the context it was created in.
  ~Reference() {
    proj_destroy(pj_);
    proj_context_destroy(ctx_);
  }
  explicit operator bool() const { return pj_ != nullptr; }
  // Needs a Reference that tests true. PJ_INV runs the same operation backwards, taking plane
  // coordinates and returning longitude and latitude.
  qv_point_t Run(qv_point_t p, PJ_DIRECTION direction) const {
    PJ_COORD c = proj_trans(pj_, direction, proj_coord(p.x, p.y, 0, 0));
    return {c.xy.x, c.xy.y};
  }

 private:
  PJ_CONTEXT* ctx_;
  PJ* pj_ = nullptr;
};

// A grid of places about a centre, in the system's geographic unit.
std::vector<qv_point_t> Places(double lon, double lat, double dlon, double dlat) {
  // Gives 25 places at the centre, half and full span on each axis. For 15, 50 with spans 6 and
  // 30, longitudes are 9, 12, 15, 18, 21 and latitudes 20, 35, 50, 65, 80.
  std::vector<qv_point_t> places;
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) places.push_back({lon + i * dlon / 2, lat + j * dlat / 2});
  return places;
}

struct Area {
  int code;
  double lon, lat, dlon, dlat;  // centre and half spans, in the system's geographic unit
};

// The spans reach awkward places on purpose: the polar systems include their pole, 32660 runs to
// longitude 183, and 32633 goes 6 degrees from its central meridian, twice the zone's half width.
// The figures for 27572 are grads, and 2249 has its plane in feet.
const Area kAreas[] = {
    {32633, 15, 50, 6, 30},   {32660, 177, -30, 6, 50}, {2154, 3, 46.5, 7, 5},
    {27700, -2, 54, 5, 5},    {3857, 0, 0, 170, 80},    {3413, -45, 75, 150, 15},
    {3031, 0, -75, 150, 15},  {3995, 0, 75, 150, 15},   {32661, 0, 85, 150, 5},
    {27572, 0, 52, 4, 3},     {2249, -71.5, 42.2, 1.5, 0.5},
};

TEST(QvProject, ForwardAndInverseMatchProj) {
  for (const Area& area : kAreas) {
    SCOPED_TRACE(area.code);
    QvPtr pcs(qv_factory_projcs(area.code));
    ASSERT_TRUE(pcs);
    Reference reference(area.code);
    ASSERT_TRUE(reference);
    // Scales the tolerance: 1 mm is 0.001 in a metric system but about 0.0033 in one measured in
    // feet.
    const double metersPerUnit = qv_unit_factor(qv_projcs_unit(pcs.get()));
    std::vector<qv_point_t> places = Places(area.lon, area.lat, area.dlon, area.dlat);
    std::vector<qv_point_t> points = places;
    const int n = static_cast<int>(points.size());
    // Conversion overwrites its input, so places stays behind as the untouched copy the reference
    // needs.
    ASSERT_EQ(qv_geog_to_proj(pcs.get(), points.data(), n), n);
    for (int i = 0; i < n; ++i) {
      qv_point_t expected = reference.Run(places[i], PJ_FWD);
      // 1 mm, in the system's linear unit.
      EXPECT_NEAR(points[i].x, expected.x, 0.001 / metersPerUnit) << places[i].x << " " << places[i].y;
      EXPECT_NEAR(points[i].y, expected.y, 0.001 / metersPerUnit) << places[i].x << " " << places[i].y;
    }
    // Back from PROJ's own plane coordinates.
    std::vector<qv_point_t> plane(places.size());
    for (int i = 0; i < n; ++i) plane[i] = reference.Run(places[i], PJ_FWD);
    points = plane;
    ASSERT_EQ(qv_proj_to_geog(pcs.get(), points.data(), n), n);
    for (int i = 0; i < n; ++i) {
      // Compares with PROJ's inverse instead of the starting place, since a longitude such as 183
      // may come back as -177 and a pole has no longitude of its own.
      qv_point_t expected = reference.Run(plane[i], PJ_INV);
      EXPECT_NEAR(points[i].x, expected.x, 1e-9) << plane[i].x << " " << plane[i].y;
      EXPECT_NEAR(points[i].y, expected.y, 1e-9) << plane[i].x << " " << plane[i].y;
    }
  }
}

TEST(QvProject, PointsItCannotConvertBecomeNaN) {
  const double nan = std::nan(""), inf = INFINITY;
  QvPtr web(qv_factory_projcs(3857));
  QvPtr south(qv_factory_projcs(3031));
  QvPtr lambert(qv_factory_projcs(2154));
  ASSERT_TRUE(web && south && lambert);
  // Holds both directions: points that the projection sends to infinity or that lie off the globe,
  // and plane coordinates that are not finite.
  const struct {
    const char* what;
    const qv_struct_t* pcs;
    bool forward;
    qv_point_t point;
  } refused[] = {
      {"Mercator at the pole", web.get(), true, {10, 90}},
      {"Mercator at the south pole", web.get(), true, {10, -90}},
      {"conic at its far pole", lambert.get(), true, {10, -90}},
      {"beyond the pole", web.get(), true, {10, 91}},
      {"longitude NaN", web.get(), true, {nan, 10}},
      {"latitude infinite", web.get(), true, {10, -inf}},
      {"south polar at the north pole", south.get(), true, {0, 90}},
      {"plane NaN", web.get(), false, {nan, 0}},
      {"plane infinite", south.get(), false, {0, inf}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    // Among good points: only the bad one is lost, the others are converted as alone.
    qv_point_t good{5, 40};
    // For an inverse case the good point must be a plane coordinate, so it is first projected with
    // the same definition.
    if (!r.forward) {
      ASSERT_EQ(qv_geog_to_proj(r.pcs, &good, 1), 1);
    }
    qv_point_t points[3] = {good, r.point, good};
    auto convert = r.forward ? qv_geog_to_proj : qv_proj_to_geog;
    // The count leaves out the refused point, yet the one after it is still converted.
    EXPECT_EQ(convert(r.pcs, points, 3), 2);
    EXPECT_TRUE(std::isnan(points[1].x) && std::isnan(points[1].y));
    qv_point_t alone = good;
    ASSERT_EQ(convert(r.pcs, &alone, 1), 1);
    // Exact equality, not a tolerance: a refused neighbour must not change a single bit of the
    // other results.
    EXPECT_EQ(points[0].x, alone.x);
    EXPECT_EQ(points[2].y, alone.y);
  }
  // Calls with nothing to convert answer 0 and touch nothing.
  qv_point_t p{1, 2};
  EXPECT_EQ(qv_geog_to_proj(web.get(), &p, 0), 0);
  EXPECT_EQ(qv_geog_to_proj(web.get(), &p, -5), 0);
  EXPECT_EQ(qv_geog_to_proj(web.get(), nullptr, 3), 0);
  EXPECT_EQ(p.x, 1.0);
  // A definition that cannot be computed converts nothing.
  QvPtr gcs(qv_factory_geogcs(4326));
  // The geographic system is cloned because gcs keeps its own copy, which is used again below as
  // an unusable definition.
  QvPtr hotine(qv_projcs_new("H", qv_geogcs_clone(gcs.get()),
                             qv_projection_new("Hotine_Oblique_Mercator"), nullptr,
                             qv_factory_unit(9001)));
  ASSERT_TRUE(hotine);
  const qv_struct_t* unusable[] = {nullptr, gcs.get(), hotine.get()};
  for (const qv_struct_t* def : unusable) {
    qv_point_t q{1, 2};
    // Unlike a call with a zero count or null array, an unusable definition does overwrite the
    // point: the count is 0 and x becomes NaN.
    EXPECT_EQ(qv_geog_to_proj(def, &q, 1), 0);
    EXPECT_TRUE(std::isnan(q.x));
    EXPECT_EQ(qv_projcs_load_constants(def), -1);
  }
  EXPECT_EQ(qv_projcs_load_constants(web.get()), 0);
}

TEST(QvProject, LoadConstantsRefusesWhatTheArithmeticCannotTake) {
  const char* gcs =
      "GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137.0,298.257223563]],PRIMEM[\"G\",0.0],"
      "UNIT[\"Degree\",0.017453292519943295]]";
  // Params must end with its own comma because UNIT follows directly; an empty string then leaves
  // a well-formed definition without parameters.
  auto pcs = [&](const std::string& method, const std::string& params) {
    return "PROJCS[\"P\"," + std::string(gcs) + ",PROJECTION[\"" + method + "\"]," + params +
           "UNIT[\"Meter\",1.0]]";
  };
  // A parameter is refused when the method has no such parameter, or when the method fixes it and
  // the value differs, as with a Cassini scale of 0.9 instead of 1. A standard parallel of 0 names
  // neither pole, so the polar method cannot choose a side.
  const struct {
    const char* what;
    std::string text;
    int expected;
  } cases[] = {
      {"transverse Mercator", pcs("Transverse_Mercator", "PARAMETER[\"Scale_Factor\",0.9996],"), 0},
      {"parameter the method lacks", pcs("Transverse_Mercator", "PARAMETER[\"Azimuth\",10.0],"), -1},
      {"fixed parameter at its value", pcs("Cassini", "PARAMETER[\"Scale_Factor\",1.0],"), 0},
      {"fixed parameter elsewhere", pcs("Cassini", "PARAMETER[\"Scale_Factor\",0.9],"), -1},
      {"polar variant off the pole",
       pcs("Polar_Stereographic_Variant_A", "PARAMETER[\"Latitude_Of_Origin\",45.0],"), -1},
      {"polar variant at the pole",
       pcs("Polar_Stereographic_Variant_A", "PARAMETER[\"Latitude_Of_Origin\",-90.0],"), 0},
      {"pole by sign of zero", pcs("Polar_Stereographic", "PARAMETER[\"Standard_Parallel_1\",0.0],"), -1},
      {"method without arithmetic", pcs("Krovak", ""), -1},
      {"unknown method", pcs("Not_A_Method", ""), -1},
      {"conic without parallels", pcs("Lambert_Conformal_Conic", ""), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QvPtr def(qv_projcs_from_string(c.text.c_str()));
    // Every text has to parse, even with an unknown method; the refusal belongs to loading the
    // constants, not to reading the definition.
    ASSERT_TRUE(def) << c.text;
    EXPECT_EQ(qv_projcs_load_constants(def.get()), c.expected);
    qv_point_t p{1, 1};
    // Loading and converting must agree: 0 from the load goes with one converted point, -1 with
    // none.
    EXPECT_EQ(qv_geog_to_proj(def.get(), &p, 1), c.expected == 0 ? 1 : 0);
  }
}

TEST(QvProject, EditedDefinitionsConvertWithTheirNewValues) {
  QvPtr pcs(qv_factory_projcs(32633));
  ASSERT_TRUE(pcs);
  qv_point_t before{16, 48};
  ASSERT_EQ(qv_geog_to_proj(pcs.get(), &before, 1), 1);
  // Edit the lent parameter in place: the same definition must now map as zone 32's does.
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  ASSERT_GT(qv_projcs_parameters(pcs.get(), slots), 0);
  // UTM zones 33 and 32 differ only in this value, 15 against 9 degrees. Constants prepared by the
  // first conversion must not survive the edit, although the definition's address is unchanged.
  ASSERT_EQ(qv_parameter_value_set(slots[QvSlot("Central_Meridian")], 9.0), 0);
  qv_point_t after{16, 48};
  ASSERT_EQ(qv_geog_to_proj(pcs.get(), &after, 1), 1);
  QvPtr zone32(qv_factory_projcs(32632));
  qv_point_t expected{16, 48};
  ASSERT_EQ(qv_geog_to_proj(zone32.get(), &expected, 1), 1);
  // Both definitions now hold equal values, so the results must match exactly.
  EXPECT_EQ(after.x, expected.x);
  EXPECT_EQ(after.y, expected.y);
  EXPECT_NE(after.x, before.x);

  // Many definitions in turn, more than a thread keeps prepared: each maps as its own zone.
  std::vector<QvPtr> zones;
  for (int zone = 1; zone <= 40; ++zone) zones.emplace_back(qv_factory_projcs(32600 + zone));
  // The second round returns to definitions whose prepared constants may have been displaced by
  // later zones.
  for (int round = 0; round < 2; ++round) {
    for (int zone = 1; zone <= 40; ++zone) {
      // The central meridian of a zone is 6 * zone - 183: -177 for zone 1, 15 for zone 33. There
      // the easting is exactly the false easting of 500000, while a neighbouring zone's constants
      // would put it hundreds of kilometres off.
      qv_point_t centre{6.0 * zone - 183.0, 0.0};
      ASSERT_EQ(qv_geog_to_proj(zones[static_cast<size_t>(zone - 1)].get(), &centre, 1), 1);
      EXPECT_NEAR(centre.x, 500000.0, 1e-6) << zone;
    }
  }
}

TEST(QvProjectThreads, SharedDefinitionConvertsAlikeOnEveryThread) {
  QvPtr shared(qv_factory_projcs(2154));
  ASSERT_TRUE(shared);
  std::vector<qv_point_t> places;
  // Lays out 80 columns by 50 rows, 0.2 degrees apart: the remainder picks the longitude, from -5
  // to 10.8, and the integer quotient the latitude, from 41 to 50.8.
  for (int i = 0; i < 4000; ++i) places.push_back({-5.0 + (i % 80) * 0.2, 41.0 + (i / 80) * 0.2});
  std::vector<qv_point_t> expected = places;
  const int n = static_cast<int>(places.size());
  // The expected values are computed on this thread before the others start.
  ASSERT_EQ(qv_geog_to_proj(shared.get(), expected.data(), n), n);
  const qv_struct_t* def = shared.get();
  constexpr int kThreads = 6;
  // Each thread writes only its own element and the vector is never resized, so the counts need no
  // lock.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it; everything else is shared by reference
    // and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        // Even threads load the constants explicitly while odd ones go straight to converting, so
        // both paths meet on the shared definition.
        if (t % 2 == 0 && qv_projcs_load_constants(def) != 0) ++failures[t];
        std::vector<qv_point_t> points = places;
        if (qv_geog_to_proj(def, points.data(), n) != n) ++failures[t];
        // Results must equal the single-threaded ones bit for bit.
        for (int i = 0; i < n; ++i)
          if (points[i].x != expected[i].x || points[i].y != expected[i].y) ++failures[t];
        if (qv_proj_to_geog(def, points.data(), n) != n) ++failures[t];
        // The points were projected and brought back in place, so they are held against the
        // original places, with a tolerance for the round trip.
        for (int i = 0; i < n; ++i)
          if (std::fabs(points[i].x - places[i].x) > 1e-9 || std::fabs(points[i].y - places[i].y) > 1e-9)
            ++failures[t];
      }
    });
  }
  // Joining first makes the counts safe to read and keeps the shared definition alive until the
  // last thread is done with it.
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace

// Datum-transformation arithmetic, checked against PROJ's own operation of the same EPSG code
// (or PROJ's operation of the same method and numbers where EPSG has none), both directions.
#include <gtest/gtest.h>
#include <proj.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv_test_util.h"

namespace {

// Used on each coordinate separately. On the ground 1e-9 degree is about 0.1 mm, so a wrong
// ellipsoid, sign or unit in a method shows up at once.
constexpr double kTolerance = 1e-9;  // degrees (or the system's unit)

// One parameter of a transformation: its index in the model's params, its name and its number. For
// a grid the name field carries the file name and the value is unused.
struct Slot {
  int slot;
  const char* name;
  double value;
};

// A transformation put together from the factory's systems, as the model holds it.
qv::Ptr Transformation(const char* method, int gcs1, int gcs2, const std::vector<Slot>& slots) {
  // The systems come from the factory and are stored without a null check, so a test that depends
  // on them has to assert the parts itself. Nothing is prepared here either: the constants are
  // computed on load or by the first conversion.
  qv::Ptr gt = qv::Make(QV_KIND_GEOGTRAN, "Test_Transformation");
  gt->parts[qv::kGeogtranGeogcs1].reset(qv_factory_geogcs(gcs1));
  gt->parts[qv::kGeogtranGeogcs2].reset(qv_factory_geogcs(gcs2));
  gt->parts[qv::kGeogtranMethod] = qv::Make(QV_KIND_METHOD, method);
  for (const Slot& s : slots) {
    qv::Ptr p = qv::Make(QV_KIND_PARAMETER, s.name);
    p->value[0] = s.value;
    // The slot is used directly as an index, so it must lie within params. Slots that the list
    // doesn't name keep whatever Make gave them, which is how a definition without its grid is
    // built further down.
    gt->params[static_cast<size_t>(s.slot)] = std::move(p);
  }
  return gt;
}

std::vector<Slot> Translations(double x, double y, double z) {
  return {{0, "X_Axis_Translation", x}, {1, "Y_Axis_Translation", y}, {2, "Z_Axis_Translation", z}};
}

// Extends the three translations, so slots 0 to 2 mean the same for three- and seven-parameter
// methods. The numbers are passed as EPSG publishes them, rotations in arc seconds and scale in
// parts per million. Which way a rotation turns is decided by the method name, not here.
std::vector<Slot> Seven(double x, double y, double z, double rx, double ry, double rz, double s) {
  std::vector<Slot> slots = Translations(x, y, z);
  slots.push_back({3, "X_Axis_Rotation", rx});
  slots.push_back({4, "Y_Axis_Rotation", ry});
  slots.push_back({5, "Z_Axis_Rotation", rz});
  slots.push_back({6, "Scale_Difference", s});
  return slots;
}

std::vector<Slot> Grid(const char* file) { return {{qv::kGeogtranGridSlot, file, 0.0}}; }

// PROJ operations run one after the other, longitude first, in the systems' own units.
class Reference {
 public:
  Reference() : ctx_(proj_context_create()) { proj_log_level(ctx_, PJ_LOG_NONE); }
  // The operations belong to the context, so they are destroyed before it.
  ~Reference() {
    for (PJ* pj : steps_) proj_destroy(pj);
    proj_context_destroy(ctx_);
  }
  // Copies would destroy the same raw PJ pointers twice.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  bool AddCode(int code) {
    const std::string text = std::to_string(code);
    PJ* op = proj_create_from_database(ctx_, "EPSG", text.c_str(), PJ_CATEGORY_COORDINATE_OPERATION,
                                       0, nullptr);
    // EPSG operations on geographic systems may take latitude first. Normalizing returns a new
    // object that takes longitude first, as our points do, so the original can be released right
    // away. A code PROJ doesn't know leaves both pointers null, which proj_destroy accepts and
    // Keep reports as false.
    PJ* normal = op ? proj_normalize_for_visualization(ctx_, op) : nullptr;
    proj_destroy(op);
    return Keep(normal);
  }
  // A pipeline already in longitude-first degrees (or the systems' own units).
  bool AddText(const std::string& text) { return Keep(proj_create(ctx_, text.c_str())); }

  // The inverse of A followed by B is B inverted followed by A inverted, hence the reversed walk
  // with PJ_INV. Height and time are passed as 0.
  qv_point_t Run(qv_point_t p, bool forward) const {
    PJ_COORD c = proj_coord(p.x, p.y, 0, 0);
    if (forward) {
      for (PJ* pj : steps_) c = proj_trans(pj, PJ_FWD, c);
    } else {
      for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) c = proj_trans(*it, PJ_INV, c);
    }
    return {c.xy.x, c.xy.y};
  }

 private:
  // Takes ownership of the operation. Null is never stored, so Run and the destructor need no
  // check.
  bool Keep(PJ* op) {
    if (!op) return false;
    steps_.push_back(op);
    return true;
  }
  PJ_CONTEXT* ctx_;
  std::vector<PJ*> steps_;
};

// Gives a 5 by 5 lattice of 25 points reaching a full span to each side of the centre, in steps of
// half a span. Places(10, 51, 3) covers longitudes 7 to 13 and latitudes 48 to 54 in steps of 1.5,
// so the whole lattice must fit inside the area of a grid.
std::vector<qv_point_t> Places(double lon, double lat, double span) {
  std::vector<qv_point_t> places;
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) places.push_back({lon + i * span / 2, lat + j * span / 2});
  return places;
}

// Forward from the places, and back from PROJ's forward answers.
void ExpectBothWays(const qv_struct_t* gt, const Reference& reference,
                    const std::vector<qv_point_t>& places) {
  const int n = static_cast<int>(places.size());
  std::vector<qv_point_t> points = places;
  // The return value is the number of points converted, so anything below n means a refused point
  // or an error code. A failing ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(qv_geog1_to_geog2(gt, n, points.data(), 0), n);
  std::vector<qv_point_t> targets(places.size());
  double moved = 0;  // a reference that moves nothing (a grid PROJ skipped) proves nothing
  for (int i = 0; i < n; ++i) {
    targets[static_cast<size_t>(i)] = reference.Run(places[static_cast<size_t>(i)], true);
    const qv_point_t& t = targets[static_cast<size_t>(i)];
    const qv_point_t& p = places[static_cast<size_t>(i)];
    moved = std::max({moved, std::fabs(t.x - p.x), std::fabs(t.y - p.y)});
    EXPECT_NEAR(points[static_cast<size_t>(i)].x, targets[static_cast<size_t>(i)].x, kTolerance) << i;
    EXPECT_NEAR(points[static_cast<size_t>(i)].y, targets[static_cast<size_t>(i)].y, kTolerance) << i;
  }
  // The threshold is a thousand times the tolerance. If PROJ and our code both left the points
  // where they were, the comparisons above would pass and only this line would fail.
  EXPECT_GT(moved, 1e-6);
  // The way back starts from PROJ's answers, not from ours, so a forward error can't cancel itself
  // out on the return.
  points = targets;
  ASSERT_EQ(qv_geog2_to_geog1(gt, n, points.data(), 0), n);
  for (int i = 0; i < n; ++i) {
    // Compared with PROJ's own inverse and not with the starting places, because the inverse of an
    // approximate method need not land exactly where it began.
    qv_point_t expected = reference.Run(targets[static_cast<size_t>(i)], false);
    EXPECT_NEAR(points[static_cast<size_t>(i)].x, expected.x, kTolerance) << i;
    EXPECT_NEAR(points[static_cast<size_t>(i)].y, expected.y, kTolerance) << i;
  }
}

// The code is used twice: to fetch PROJ's operation and to ask our factory for its own definition.
// The method and slots spell out the same operation by hand, so a mistake in the factory can be
// told from one in the arithmetic.
struct EpsgCase {
  int code;
  const char* method;
  int gcs1, gcs2;
  std::vector<Slot> slots;
  double lon, lat, span;  // places, in the first system's unit
};

TEST(QvTransform, MatchesProjEpsgOperations) {
  // The longitude rotation has its places around 0 because its first system counts from its own
  // meridian: longitude 0 there becomes -74.0809166666667 in the second. The NTv2 row needs
  // BETA2007.gsb to be installed where both PROJ and our code find it.
  const EpsgCase cases[] = {
      {1170, "Geocentric_Translation", 4267, 4326, Translations(-3, 142, 183), -80, 20, 6},
      {1193, "Geocentric_Translation", 4275, 4326, Translations(-168, -60, 320), 2.5, 46.5, 6},
      {1059, "Geocentric_Translation", 4246, 4326, Translations(-294.7, -200.1, 525.5), 47.5, 29.3, 2},
      {1237, "Position_Vector", 4322, 4326, Seven(0, 0, 4.5, 0, 0, 0.554, 0.2263), 30, 0, 80},
      {1308, "Coordinate_Frame", 4269, 4326,
       Seven(-0.9738, 1.9453, 0.5486, -0.0275507901704247, -0.0100492213603585, -0.0113590028800276, 0),
       -100, 40, 30},
      {1755, "Longitude_Rotation", 4802, 4218, {{5, "Longitude_Rotation", -74.0809166666667}}, 0, 4, 6},
      {15948, "NTv2", 4314, 4258, Grid("BETA2007.gsb"), 10, 51, 3},
  };
  for (const EpsgCase& c : cases) {
    SCOPED_TRACE(c.code);
    qv::Ptr gt = Transformation(c.method, c.gcs1, c.gcs2, c.slots);
    ASSERT_TRUE(gt->parts[0] && gt->parts[1]);
    Reference reference;
    ASSERT_TRUE(reference.AddCode(c.code));
    // 0 means success. Loading ahead is optional, as other tests convert without it, but here it
    // separates a failed preparation from a wrong result.
    ASSERT_EQ(qv_geogtran_load_constants(gt.get()), 0);
    ExpectBothWays(gt.get(), reference, Places(c.lon, c.lat, c.span));
    // The factory's definition of the code moves points the same way.
    QvPtr made(qv_factory_geogtran(c.code));
    ASSERT_TRUE(made);
    ExpectBothWays(made.get(), reference, Places(c.lon, c.lat, c.span));
  }
}

// Our own code: EPSG 1193 from its second system to its first.
TEST(QvTransform, ReversedCodeRunsTheOperationBackwards) {
  QvPtr reversed(qv_factory_geogtran(108473));
  ASSERT_TRUE(reversed);
  Reference reference;
  ASSERT_TRUE(reference.AddCode(1193));
  std::vector<qv_point_t> places = Places(2.5, 46.5, 6), points = places;
  const int n = static_cast<int>(places.size());
  ASSERT_EQ(qv_geog1_to_geog2(reversed.get(), n, points.data(), 0), n);
  for (size_t i = 0; i < places.size(); ++i) {
    // The places are in the second system of EPSG 1193, which is the first system of the reversed
    // code. Our forward direction must therefore equal PROJ's inverse.
    const qv_point_t expected = reference.Run(places[i], false);
    EXPECT_NEAR(points[i].x, expected.x, kTolerance);
    EXPECT_NEAR(points[i].y, expected.y, kTolerance);
  }
}

TEST(QvTransform, MolodenskyFamilyMatchesProj) {
  // Both differences are target minus source, here WGS 84 minus Clarke 1866: da is -69.4 m and df
  // about -3.73e-5. PROJ's molodensky step has to be told them, while our definition has no slot
  // for them and must take them from the two systems' spheroids.
  const double da = 6378137.0 - 6378206.4;
  const double df = 1 / 298.257223563 - 1 / 294.978698213898;
  const std::string common = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step ";
  const std::string back = " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
  char numbers[160];
  // With 17 significant digits a double survives the trip through text unchanged, so the reference
  // computes with exactly the da and df above.
  std::snprintf(numbers, sizeof numbers, " +a=6378206.4 +rf=294.978698213898 +da=%.17g +df=%.17g", da, df);
  struct Case {
    const char* method;
    std::string proj;
  } cases[] = {
      {"Molodensky", common + "+proj=molodensky" + numbers + " +dx=-8 +dy=160 +dz=176" + back},
      {"Molodensky_Abridged",
       common + "+proj=molodensky +abridged" + numbers + " +dx=-8 +dy=160 +dz=176" + back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    qv::Ptr gt = Transformation(c.method, 4267, 4326, Translations(-8, 160, 176));
    Reference reference;
    ASSERT_TRUE(reference.AddText(c.proj));
    ExpectBothWays(gt.get(), reference, Places(-95, 40, 30));
  }
  // Molodensky-Badekas: EPSG's own operation (coordinate frame signs, rotation origin).
  std::vector<Slot> slots = Seven(593.032, 26, 478.741, 0.409394387439237, -0.359705195614311,
                                  1.86849100035057, 4.0772);
  // Rotation and scale act about this point instead of the earth's centre. It is geocentric, in
  // meters, and lies near longitude 5.4 degrees, close to the middle of the places tested below.
  // The slots follow directly on the seven common ones.
  slots.push_back({7, "X_Coordinate_Of_Rotation_Origin", 3903453.148});
  slots.push_back({8, "Y_Coordinate_Of_Rotation_Origin", 368135.313});
  slots.push_back({9, "Z_Coordinate_Of_Rotation_Origin", 5012970.306});
  qv::Ptr badekas = Transformation("Molodensky_Badekas", 4289, 4258, slots);
  Reference reference;
  ASSERT_TRUE(reference.AddCode(1066));
  ExpectBothWays(badekas.get(), reference, Places(5.5, 52, 3));
}

// Grads on the Paris meridian (EPSG's 2.5969213 grads; PROJ's named meridian "paris" is
// rounded differently, so the reference states the number): into a geocentric method, and a
// longitude rotation counted in the first system's unit.
TEST(QvTransform, UnitsAndPrimeMeridianFoldIntoTheMethod) {
  // The 2.33722917 degrees are 2.5969213 grads times 0.9. Running longlat backwards with +pm turns
  // a longitude counted from Paris into one from Greenwich, in radians, so 0 grads comes out as
  // 2.33722917 degrees. Both references below start with this part.
  const std::string paris =
      "+proj=pipeline +step +proj=unitconvert +xy_in=grad +xy_out=rad +step +inv +proj=longlat "
      "+a=6378249.2 +rf=293.466021293627 +pm=2.33722917";
  const std::string degrees = " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
  struct Case {
    qv::Ptr gt;
    std::string proj;
  } cases[] = {
      {Transformation("Geocentric_Translation", 4807, 4326, Translations(-168, -60, 320)),
       paris + " +step +proj=cart +a=6378249.2 +rf=293.466021293627 +step +proj=helmert +x=-168 "
               "+y=-60 +z=320 +step +inv +proj=cart +ellps=WGS84" + degrees},
      {Transformation("Longitude_Rotation", 4807, 4275, {{5, "Longitude_Rotation", 2.5969213}}),
       paris + degrees},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proj);
    Reference reference;
    ASSERT_TRUE(reference.AddText(c.proj));
    ExpectBothWays(c.gt.get(), reference, Places(0, 51, 6));
  }
}

TEST(QvTransform, MissingGridFailsAndChangesNoPoint) {
  // NADCON's conus grid is not among the installed grids; EPSG 1241 names it.
  QvPtr conus(qv_factory_geogtran(1241));
  ASSERT_TRUE(conus);
  qv::Ptr unknown = Transformation("NTv2", 4267, 4269, Grid("vexa_no_such_grid.gsb"));
  // The file name at the end is that of an installed grid, so this fails only if the path is taken
  // as written and not cut down to its last part.
  qv::Ptr path = Transformation("NTv2", 4267, 4269, Grid("/nonexistent/BETA2007.gsb"));
  qv::Ptr notGrid = Transformation("NTv2", 4267, 4269, Grid("/etc/hostname"));
  for (const qv_struct_t* gt : {conus.get(), unknown.get(), path.get(), notGrid.get()}) {
    char text[QV_TEXT_SIZE];
    SCOPED_TRACE(qv_geogtran_to_string(gt, text) == 0 ? text : "?");
    EXPECT_EQ(qv_geogtran_load_constants(gt), QV_GEOGTRAN_GRID_MISSING);
    EXPECT_EQ(qv_geogtran_isconstloaded(gt), 0);
    qv_point_t points[2] = {{-100, 40}, {-90, 35}};
    EXPECT_EQ(qv_geog1_to_geog2(gt, 2, points, 0), QV_GEOGTRAN_GRID_MISSING);
    // Both directions run on the same array, so the coordinate checks below cover a write by
    // either of them.
    EXPECT_EQ(qv_geog2_to_geog1(gt, 2, points, 0), QV_GEOGTRAN_GRID_MISSING);
    EXPECT_EQ(points[0].x, -100);
    EXPECT_EQ(points[0].y, 40);
    EXPECT_EQ(points[1].x, -90);
  }
}

TEST(QvTransform, PointsOutsideTheGridOrNotFiniteBecomeNaN) {
  qv::Ptr gt = Transformation("NTv2", 4314, 4258, Grid("BETA2007.gsb"));
  // Only the first and last points lie inside the grid. The second and fifth are finite but
  // outside it, and the third and fourth each have one non-finite coordinate. The usable ones
  // stand at the two ends to show that a refused point doesn't stop the run.
  qv_point_t points[] = {{10, 51}, {-60, 10}, {NAN, 51}, {10, INFINITY}, {30, 70}, {11, 50}};
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    qv_point_t run[6];
    // Conversion overwrites its input, so each direction gets a fresh copy; otherwise the second
    // would start from the NaNs of the first.
    std::copy(std::begin(points), std::end(points), run);
    const int n = forward ? qv_geog1_to_geog2(gt.get(), 6, run, 0) : qv_geog2_to_geog1(gt.get(), 6, run, 0);
    EXPECT_EQ(n, 2);
    for (int i : {1, 2, 3, 4}) {
      // Both coordinates become NaN even where just one was bad, so no half-valid point such as
      // (NaN, 51) is handed back.
      EXPECT_TRUE(std::isnan(run[i].x) && std::isnan(run[i].y)) << i;
    }
    EXPECT_NEAR(run[0].x, 10, 0.01);
    EXPECT_NEAR(run[5].y, 50, 0.01);
  }
  // The same for a method without a grid: only non-finite input is refused.
  qv::Ptr helmert = Transformation("Geocentric_Translation", 4267, 4326, Translations(-8, 160, 176));
  qv_point_t mixed[] = {{NAN, 0}, {-100, 40}, {0, -INFINITY}};
  EXPECT_EQ(qv_geog1_to_geog2(helmert.get(), 3, mixed, 0), 1);
  EXPECT_TRUE(std::isnan(mixed[0].x) && std::isnan(mixed[2].y));
  EXPECT_TRUE(std::isfinite(mixed[1].x));
}

// The callback set below captures nothing and hands out this string's buffer, so the string must
// be reachable globally and stay unchanged while the callback is installed.
std::string g_dataHome;

TEST(QvTransform, GridIsSearchedInTheDataFolder) {
  // A copy of BETA2007 under a name of its own is found only in the data folder, here one whose
  // path has a blank.
  char folder[] = "/tmp/vexa qvgrid_XXXXXX";
  // mkdtemp writes the unique suffix into the array itself, which is why folder is a char array
  // and not a pointer to a literal.
  ASSERT_NE(mkdtemp(folder), nullptr);
  g_dataHome = folder;
  const std::string copy = g_dataHome + "/vexa_copy_of_beta.gsb";
  std::error_code error;
  ASSERT_TRUE(std::filesystem::copy_file("/usr/share/proj/BETA2007.gsb", copy, error)) << error.message();
  qv::Ptr gt = Transformation("NTv2", 4314, 4258, Grid("vexa_copy_of_beta.gsb"));
  EXPECT_EQ(qv_geogtran_load_constants(gt.get()), QV_GEOGTRAN_GRID_MISSING);
  qv_datahome_setfunc([] { return g_dataHome.c_str(); });
  // The same definition has just failed with a missing grid. Success now shows that the failure
  // isn't remembered and that the folder is asked for again.
  EXPECT_EQ(qv_geogtran_load_constants(gt.get()), 0);
  qv::Ptr beta = Transformation("NTv2", 4314, 4258, Grid("BETA2007.gsb"));
  std::vector<qv_point_t> places = Places(10, 51, 4), expected = places, points = places;
  const int n = static_cast<int>(places.size());
  EXPECT_EQ(qv_geog1_to_geog2(gt.get(), n, points.data(), 0), n);
  // The setting is global to the process, so it is taken back before other tests run. The
  // installed BETA2007.gsb is found without it.
  qv_datahome_setfunc(nullptr);
  EXPECT_EQ(qv_geog1_to_geog2(beta.get(), n, expected.data(), 0), n);
  for (size_t i = 0; i < places.size(); ++i) {
    // Exact equality is meant: both files hold the same bytes and go through the same arithmetic.
    EXPECT_EQ(points[i].x, expected[i].x);
    EXPECT_EQ(points[i].y, expected[i].y);
  }
  std::filesystem::remove_all(folder, error);
}

TEST(QvTransform, RefusedDefinitionsAnswerUnusable) {
  qv::Ptr noMethod = Transformation("Geocentric_Translation", 4267, 4326, Translations(1, 2, 3));
  noMethod->parts[qv::kGeogtranMethod]->name = "Affine";
  qv::Ptr noEnd = Transformation("Geocentric_Translation", 4267, 4326, Translations(1, 2, 3));
  noEnd->parts[qv::kGeogtranGeogcs2].reset();
  qv::Ptr badValue = Transformation("Position_Vector", 4322, 4326, Seven(0, 0, NAN, 0, 0, 0, 0));
  qv::Ptr noGrid = Transformation("NTv2", 4314, 4258, {});
  // In a PROJ grid list a leading @ marks a grid as optional, and a missing one is skipped
  // silently. Points would then come back unmoved with no error, so the name is refused even
  // though this file exists.
  qv::Ptr optionalGrid = Transformation("NTv2", 4314, 4258, Grid("@BETA2007.gsb"));
  // A blank could end the file name and let the rest be read as a further PROJ parameter, here one
  // that reverses the operation. A comma, as in the next definition, would turn one name into a
  // list of alternatives.
  qv::Ptr injected = Transformation("NTv2", 4314, 4258, Grid("BETA2007.gsb +inv"));
  qv::Ptr list = Transformation("NTv2", 4314, 4258, Grid("nothing.gsb,BETA2007.gsb"));
  qv::Ptr projection(qv_factory_geogcs(4326));
  const qv_struct_t* refused[] = {nullptr,          noMethod.get(), noEnd.get(), badValue.get(),
                                  noGrid.get(),     optionalGrid.get(), injected.get(), list.get(),
                                  projection.get()};
  for (const qv_struct_t* gt : refused) {
    qv_point_t p = {1, 2};
    EXPECT_EQ(qv_geogtran_load_constants(gt), QV_GEOGTRAN_UNUSABLE);
    EXPECT_EQ(qv_geogtran_isconstloaded(gt), 0);
    EXPECT_EQ(qv_geog1_to_geog2(gt, 1, &p, 0), QV_GEOGTRAN_UNUSABLE);
    EXPECT_EQ(qv_geog2_to_geog1(gt, 1, &p, 0), QV_GEOGTRAN_UNUSABLE);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
  }
}

TEST(QvTransform, PreparedPerThreadAndFollowsEditsInPlace) {
  qv::Ptr gt = Transformation("Geocentric_Translation", 4267, 4326, Translations(-3, 142, 183));
  qv_geogtran_unload_constants(gt.get());
  EXPECT_EQ(qv_geogtran_isconstloaded(gt.get()), 0);
  EXPECT_EQ(qv_geogtran_load_constants(gt.get()), 0);
  EXPECT_EQ(qv_geogtran_isconstloaded(gt.get()), 1);
  qv_point_t before = {-80, 20};
  ASSERT_EQ(qv_geog1_to_geog2(gt.get(), 1, &before, 0), 1);

  // The lent parameter is edited in place: the next call runs the new numbers.
  qv_struct_t* params[QV_PARAMETER_SLOTS] = {};
  for (size_t i = 0; i < 3; ++i) params[i] = gt->params[i].get();
  ASSERT_EQ(qv_parameter_value_set(params[1], -60), 0);
  // No unload was called: the edit alone makes the prepared constants count as not loaded.
  EXPECT_EQ(qv_geogtran_isconstloaded(gt.get()), 0);
  qv_point_t after = {-80, 20};
  ASSERT_EQ(qv_geog1_to_geog2(gt.get(), 1, &after, 0), 1);
  Reference reference;
  ASSERT_TRUE(reference.AddText(
      "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=cart +ellps=clrk66 "
      "+step +proj=helmert +x=-3 +y=-60 +z=183 +step +inv +proj=cart +ellps=WGS84 +step "
      "+proj=unitconvert +xy_in=rad +xy_out=deg"));
  const qv_point_t expected = reference.Run({-80, 20}, true);
  EXPECT_NEAR(after.x, expected.x, kTolerance);
  EXPECT_NEAR(after.y, expected.y, kTolerance);
  // Guards against stale constants. Changing Y from 142 to -60 moves this point about 68 m south,
  // roughly 6e-4 degree, well above the limit.
  EXPECT_GT(std::fabs(after.y - before.y), 1e-4);

  // Another thread prepares its own; unloading here leaves it.
  std::thread([&] {
    // This thread has just converted with the same definition, yet the new one must see nothing
    // loaded. Joining at once keeps the captured references valid and the checks in order.
    EXPECT_EQ(qv_geogtran_isconstloaded(gt.get()), 0);
    EXPECT_EQ(qv_geogtran_load_constants(gt.get()), 0);
    EXPECT_EQ(qv_geogtran_isconstloaded(gt.get()), 1);
  }).join();
  qv_geogtran_unload_constants(gt.get());
  EXPECT_EQ(qv_geogtran_isconstloaded(gt.get()), 0);
  // Zero points: nothing to do, the definition still answers as usable.
  EXPECT_EQ(qv_geog1_to_geog2(gt.get(), 0, nullptr, 0), 0);
}

TEST(QvTransform, SharedDefinitionAcrossThreads) {
  const qv::Ptr helmert = Transformation("Position_Vector", 4322, 4326, Seven(0, 0, 4.5, 0, 0, 0.554, 0.2263));
  const qv::Ptr grid = Transformation("NTv2", 4314, 4258, Grid("BETA2007.gsb"));
  std::vector<qv_point_t> places = Places(10, 51, 4);
  std::vector<qv_point_t> expectedHelmert = places, expectedGrid = places;
  const int n = static_cast<int>(places.size());
  ASSERT_EQ(qv_geog1_to_geog2(helmert.get(), n, expectedHelmert.data(), 0), n);
  ASSERT_EQ(qv_geog1_to_geog2(grid.get(), n, expectedGrid.data(), 0), n);
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector never grows, so no lock is needed. The
  // counts are read after all threads have been joined.
  std::vector<int> failures(4, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    // t is captured by value because the loop variable changes while the threads run; everything
    // else outlives them and is shared by reference.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        std::vector<qv_point_t> a = places, b = places;
        if (qv_geog1_to_geog2(helmert.get(), n, a.data(), 0) != n) ++failures[t];
        if (qv_geog1_to_geog2(grid.get(), n, b.data(), 0) != n) ++failures[t];
        for (int i = 0; i < n; ++i) {
          const size_t k = static_cast<size_t>(i);
          if (a[k].x != expectedHelmert[k].x || b[k].y != expectedGrid[k].y) ++failures[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace

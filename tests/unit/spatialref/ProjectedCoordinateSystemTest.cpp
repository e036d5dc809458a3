// The projected coordinate system over engine definitions made from codes: point projection
// checked against PROJ called directly, the longitude window of InverseWithShift, parameters,
// units, copy-on-write of shared entries, the definition operations and the automation forms.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/Datum.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/Parameter.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/Projection.h"
#include "spatialref/Unit.h"
#include "vexa/results.h"

using KOVA::AngularUnit;
using KOVA::ComPtr;
using KOVA::Datum;
using KOVA::DeleteGlobals;
using KOVA::LinearUnit;
using KOVA::Parameter;
using KOVA::PrecisionPolicy;
using KOVA::ProjectedCoordinateSystem;
using KOVA::Projection;
using KOVA::QV_COORDSYS_EX;
using KOVA::g_NewCoordSysEntry;

// Reaches the class's private longitude shift and its precision policy (the class's friend, so
// in its namespace).
namespace KOVA {
// Both members are static and keep no state, so a test can call them without an instance and
// without touching a reference count.
struct ProjectedCoordinateSystemTestAccess {
  static void Shift(double shift, double centre, double halfTurn, double smallAngle, LONG count, WKSPoint* points) {
    ProjectedCoordinateSystem::ShiftLongitudes(shift, centre, halfTurn, smallAngle, count, points);
  }
  // The conversion to the base class happens here, where friendship allows it. The result points
  // into the same object, adds no reference and is valid only while a holder keeps that object
  // alive.
  static PrecisionPolicy* Policy(ProjectedCoordinateSystem* object) { return object; }
};
}  // namespace KOVA
using KOVA::ProjectedCoordinateSystemTestAccess;

namespace {

// NaN compares unequal even to itself, so results that may be NaN are checked with std::isnan and
// never with EXPECT_EQ.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

// A PCS over a new entry for the code, holding the one reference of construction; the
// entry's first hold passes to the object, as the environment hands entries over.
ComPtr<IProjectedCoordinateSystem5> MakePcs(int code, ProjectedCoordinateSystem** object = nullptr) {
  ComPtr<IProjectedCoordinateSystem5> out;
  qv_struct_t* def = qv_factory_projcs(code);
  // A code the factory cannot make gives an empty pointer, and *object is left unwritten. Tests
  // that rely on the result can check the pointer first.
  if (!def) return out;
  QV_COORDSYS_EX* entry = g_NewCoordSysEntry(def, code);
  auto* pcs = new ProjectedCoordinateSystem(entry, nullptr);
  // The object now keeps the entry alive, so the creator's hold is dropped and the count is left
  // at one. The sharing tests need this exact count: after one Clone they expect 2, and an extra
  // hold here would make every entry look shared and force a copy on the first edit.
  --entry->refCount;
  if (object) *object = pcs;
  // Attach takes over the reference of construction without adding one. The cast names the
  // interface through which the object is handed out, since the class implements several.
  out.Attach(static_cast<IProjectedCoordinateSystem5*>(pcs));
  return out;
}

// An unchecked downcast, valid only for interface pointers that come from a
// ProjectedCoordinateSystem. It adds no reference, so the result must not outlive the caller's
// pointer.
ProjectedCoordinateSystem* Impl(IProjectedCoordinateSystem5* pcs) { return static_cast<ProjectedCoordinateSystem*>(pcs); }

// PROJ's own conversion between the code's geographic system and the code, in longitude,
// latitude and easting, northing order.
class ProjPeer {
 public:
  // Each step runs only if the one before gave an object, so an unknown code ends with m_op null,
  // which Ok reports. The geographic system is taken from the code's own definition, so no change
  // of datum enters the comparison.
  explicit ProjPeer(int code) : m_ctx(proj_context_create()) {
    std::string name = "EPSG:" + std::to_string(code);
    PJ* crs = proj_create(m_ctx, name.c_str());
    PJ* geo = crs ? proj_crs_get_geodetic_crs(m_ctx, crs) : nullptr;
    PJ* raw = geo ? proj_create_crs_to_crs_from_pj(m_ctx, geo, crs, nullptr, nullptr) : nullptr;
    // Without this step PROJ follows the axis order of the authority, which for many systems is
    // latitude first or northing first. The call returns a new object, so raw is destroyed
    // separately below; proj_destroy accepts null for steps that never ran.
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
    proj_destroy(geo);
    proj_destroy(crs);
  }
  // The operation was created in the context, so it goes first and the context last.
  ~ProjPeer() {
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  // The destructor frees both handles, so a copied peer would free them a second time.
  ProjPeer(const ProjPeer&) = delete;
  ProjPeer& operator=(const ProjPeer&) = delete;
  bool Ok() const { return m_op != nullptr; }
  // Takes the point by value and returns a new one, so a reference list can be run repeatedly
  // without changing. Height and time are passed as zero. PROJ reports a failed conversion as
  // infinite coordinates, which then fail the tolerance checks of the caller.
  WKSPoint Run(PJ_DIRECTION direction, WKSPoint p) const {
    PJ_COORD c = proj_trans(m_op, direction, proj_coord(p.X, p.Y, 0, 0));
    return {c.xy.x, c.xy.y};
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

// In lonLat, X is the longitude and Y the latitude, both in degrees.
struct CodeCase {
  int code;
  std::vector<WKSPoint> lonLat;
};

// Points well inside each system's area, some far from the central meridian.
const CodeCase c_codes[] = {
    {32633, {{15, 52}, {12, 0.5}, {18.5, -30}, {9.2, 45.1}, {21, 70}}},
    {32660, {{177, 10}, {-179.5, 40}, {175, 60}, {179.99, -5}}},
    {2154, {{2.35, 48.85}, {-4.5, 48.4}, {7.7, 43.7}, {3, 46.5}}},
    {27700, {{-0.13, 51.5}, {-3.2, 55.95}, {-5.7, 50.07}, {1.7, 52.6}}},
    {3857, {{0, 0}, {-122.4, 37.8}, {139.7, 35.7}, {179.9, -80}, {-179.9, 84}}},
    {3413, {{-45, 75}, {0, 60}, {100, 80}, {-170, 65}}},
    {3031, {{0, -75}, {120, -65}, {-60, -85}, {179, -70}}},
    {3995, {{0, 80}, {90, 70}, {-150, 75}, {45, 88}}},
};

// Checks three things for each code: Forward against PROJ, Inverse against PROJ, and Inverse as
// the undoing of Forward.
TEST(ProjectedCoordinateSystemPoints, ForwardAndInverseMatchProj) {
  for (const CodeCase& c : c_codes) {
    SCOPED_TRACE(c.code);
    auto pcs = MakePcs(c.code);
    ASSERT_TRUE(pcs);
    ProjPeer peer(c.code);
    ASSERT_TRUE(peer.Ok());
    // The conversions overwrite their buffer, so they work on a copy and c.lonLat remains as the
    // reference for both directions.
    std::vector<WKSPoint> points = c.lonLat;
    ASSERT_EQ(pcs->Forward(static_cast<LONG>(points.size()), points.data()), S_OK);
    for (size_t i = 0; i < points.size(); ++i) {
      WKSPoint expected = peer.Run(PJ_FWD, c.lonLat[i]);
      // These systems have metres as their plane unit, so 1e-3 is a millimetre. The 1e-9 degrees
      // used for the way back is about a tenth of a millimetre on the ground.
      EXPECT_NEAR(points[i].X, expected.X, 1e-3) << i;
      EXPECT_NEAR(points[i].Y, expected.Y, 1e-3) << i;
    }
    // Back from PROJ's own plane coordinates, and round trip of ours.
    std::vector<WKSPoint> plane;
    // Starting from PROJ's coordinates tests Inverse on its own. The round trip alone would also
    // pass if Forward and Inverse shared an error that cancels out.
    for (const WKSPoint& p : c.lonLat) plane.push_back(peer.Run(PJ_FWD, p));
    ASSERT_EQ(pcs->Inverse(static_cast<LONG>(plane.size()), plane.data()), S_OK);
    ASSERT_EQ(pcs->Inverse(static_cast<LONG>(points.size()), points.data()), S_OK);
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(plane[i].X, c.lonLat[i].X, 1e-9) << i;
      EXPECT_NEAR(plane[i].Y, c.lonLat[i].Y, 1e-9) << i;
      EXPECT_NEAR(points[i].X, c.lonLat[i].X, 1e-9) << i;
      EXPECT_NEAR(points[i].Y, c.lonLat[i].Y, 1e-9) << i;
    }
  }
}

// A point the engine cannot convert is not counted: S_FALSE, no failure, the others done.
TEST(ProjectedCoordinateSystemPoints, UnconvertedPointsAnswerFalse) {
  auto pcs = MakePcs(3857);
  ProjPeer peer(3857);
  struct Case {
    const char* name;
    WKSPoint bad;
  } cases[] = {{"NaN", {c_nan, 10}}, {"infinite", {INFINITY, 10}}, {"beyond the pole", {10, 95}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad point sits in the middle, so an implementation that stopped at the first failure
    // would leave the third point in degrees and fail the check on points[2].
    WKSPoint points[3] = {{10, 20}, c.bad, {-30, -40}};
    EXPECT_EQ(pcs->Forward(3, points), S_FALSE);
    WKSPoint expected = peer.Run(PJ_FWD, {-30, -40});
    EXPECT_NEAR(points[2].X, expected.X, 1e-3);
    EXPECT_NEAR(points[2].Y, expected.Y, 1e-3);
  }
  // Only the first point is unusable. The array is not reset between the two calls, so the second
  // one receives what the first left: (1000, 1000) has become roughly 0.009 degrees each way,
  // which is still a valid plane position.
  WKSPoint nanPlane[2] = {{c_nan, c_nan}, {1000, 1000}};
  EXPECT_EQ(pcs->Inverse(2, nanPlane), S_FALSE);
  EXPECT_EQ(pcs->InverseWithShift(-180, 2, nanPlane), S_FALSE);
}

TEST(ProjectedCoordinateSystemPoints, CountsAndBuffers) {
  auto pcs = MakePcs(32633);
  WKSPoint p{15, 52};
  // A count of zero succeeds even with a null buffer, so the pointer matters only when there are
  // points to convert. A negative count is refused although its buffer is valid.
  struct Case {
    const char* name;
    LONG count;
    WKSPoint* points;
    HRESULT hr;
  } cases[] = {{"no points", 0, nullptr, S_OK},
               {"negative count", -1, &p, E_INVALIDARG},
               {"null buffer", 3, nullptr, E_INVALIDARG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pcs->Forward(c.count, c.points), c.hr);
    EXPECT_EQ(pcs->Inverse(c.count, c.points), c.hr);
    EXPECT_EQ(pcs->InverseWithShift(0, c.count, c.points), c.hr);
  }
  // p was passed with the negative count to all three methods, so unchanged values show that a
  // refused call does not write to the buffer.
  EXPECT_EQ(p.X, 15);
  EXPECT_EQ(p.Y, 52);
}

// InverseWithShift puts the engine's longitudes into [shift, shift + 360): around the
// central meridian first, then at the window's start.
TEST(ProjectedCoordinateSystemPoints, InverseWithShiftWindows) {
  struct Case {
    int code;
    double lon, lat, shift;
  } cases[] = {
      {32660, -179.5, 40, -180},  // centre 177: engine -179.5 -> 180.5 -> -179.5
      {32660, -179.5, 40, -3},    // the window at the centre's own start: stays 180.5
      {32660, 175, 40, -180},
      {32660, 175, 40, 0},
      {32660, -179.5, 40, 0},
      {32660, 175, 40, -540},     // several turns away: one closed-form move
      {32660, -179.5, 40, 1000},
      {32633, 9, 45, -180},
      {32633, 9, 45, 100},
      {32633, 20, 45, -400},
      {3857, -170, 10, -180},     // centre 0, window -180: nothing moves
      {3857, -170, 10, 0},
      {3857, 170, 10, -360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " lon " << c.lon << " shift " << c.shift);
    auto pcs = MakePcs(c.code);
    WKSPoint p{c.lon, c.lat};
    // The longitude goes through the plane and back, so what InverseWithShift moves is the
    // engine's own answer and not the number in the table.
    ASSERT_EQ(pcs->Forward(1, &p), S_OK);
    ASSERT_EQ(pcs->InverseWithShift(c.shift, 1, &p), S_OK);
    // Subtracts whole turns until the longitude lies in the window. For -179.5 with shift 1000:
    // (-179.5 - 1000) / 360 is about -3.28, floor gives -4, and -179.5 + 1440 = 1260.5, inside
    // [1000, 1360). For 175 with shift -540 the floor is 1 and the result is -185.
    double expected = c.lon - 360.0 * std::floor((c.lon - c.shift) / 360.0);
    EXPECT_NEAR(p.X, expected, 1e-9);
    EXPECT_NEAR(p.Y, c.lat, 1e-9);
    // The lower bound allows for rounding in the round trip. The upper bound is strict because the
    // window is half open: shift + 360 itself belongs to the next turn.
    EXPECT_GE(p.X, c.shift - 1e-9);
    EXPECT_LT(p.X, c.shift + 360.0);
  }
}

TEST(ProjectedCoordinateSystemPoints, ShiftOfFarAndNonFiniteLongitudes) {
  // Longitudes far outside any window move in one step each; NaN and infinity stay.
  WKSPoint points[] = {{1e12, 0}, {-1e12, 0}, {c_nan, 0}, {INFINITY, 0}, {-INFINITY, 0}};
  // The engine never answers such longitudes, so the shift is run on them directly.
  ProjectedCoordinateSystemTestAccess::Shift(-180, 15, 180, 2e-7 * 180 / M_PI, 5, points);
  // 1e12 degrees is nearly 2.8 billion turns, far too many to take off one at a time. Neighbouring
  // doubles of that size are about 1.2e-4 apart, so the test asks only that the result lies in the
  // window, not for a particular longitude.
  EXPECT_GE(points[0].X, -180);
  EXPECT_LT(points[0].X, 180);
  EXPECT_GE(points[1].X, -180);
  EXPECT_LT(points[1].X, 180);
  EXPECT_TRUE(std::isnan(points[2].X));
  EXPECT_EQ(points[3].X, INFINITY);
  EXPECT_EQ(points[4].X, -INFINITY);
}

// Each thread projects with objects of its own; the engine prepares its arithmetic per thread.
TEST(ProjectedCoordinateSystemThreads, ForwardOnSeveralThreads) {
  std::vector<WKSPoint> lonLat;
  // A grid of 40 longitudes from 9 to 20.7 and 50 latitudes from 0 to 73.5. The integer division i
  // / 40 is intended: it moves to the next latitude after each full row of longitudes.
  for (int i = 0; i < 2000; ++i) lonLat.push_back({9 + (i % 40) * 0.3, (i / 40) * 1.5});
  std::vector<WKSPoint> expected;
  {
    // The expected values are computed on the main thread before any other starts, so the workers
    // only read them and no PROJ context is shared between threads.
    ProjPeer peer(32633);
    for (const WKSPoint& p : lonLat) expected.push_back(peer.Run(PJ_FWD, p));
  }
  constexpr int c_threads = 4;
  // Each thread counts in its own slot, so no lock is needed, and the counts are read only after
  // every thread has been joined.
  int failures[c_threads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t)
    threads.emplace_back([&, t] {
      {
        // The inner block ends before DeleteGlobals, so the object is released while the globals
        // of its thread still exist.
        auto pcs = MakePcs(32633);
        for (int round = 0; round < 5; ++round) {
          // A fresh copy for each round, since the previous Forward left plane coordinates in its
          // buffer.
          std::vector<WKSPoint> points = lonLat;
          if (!pcs || pcs->Forward(static_cast<LONG>(points.size()), points.data()) != S_OK) {
            ++failures[t];
            continue;
          }
          // The comparisons are written as "not within tolerance" so that a NaN result counts as a
          // failure; a plain "greater than" would be false for NaN and let it pass.
          for (size_t i = 0; i < points.size(); ++i)
            if (!(std::fabs(points[i].X - expected[i].X) <= 1e-3) ||
                !(std::fabs(points[i].Y - expected[i].Y) <= 1e-3))
              ++failures[t];
        }
      }
      DeleteGlobals();  // no library entry here to do it at thread exit
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < c_threads; ++t) EXPECT_EQ(failures[t], 0) << t;
}

// ---- Parameters --------------------------------------------------------------------------------

TEST(ProjectedCoordinateSystemParameters, ByNameAndSlot) {
  auto pcs = MakePcs(32633);
  double v = 0;
  EXPECT_EQ(pcs->get_CentralMeridian(VARIANT_FALSE, &v), S_OK);
  EXPECT_DOUBLE_EQ(v, 15);
  EXPECT_EQ(pcs->get_ScaleFactor(&v), S_OK);
  EXPECT_DOUBLE_EQ(v, 0.9996);
  EXPECT_EQ(pcs->get_FalseEasting(&v), S_OK);
  EXPECT_DOUBLE_EQ(v, 500000);
  // A value no parameter here has, so that a getter which writes its output despite failing would
  // be noticed.
  v = 42;
  // Slot 3 is empty on a transverse mercator: the value stays.
  EXPECT_EQ(pcs->get_StandardParallel1(&v), VX_E_BAD_VALUE);
  EXPECT_EQ(v, 42);
  // Slot 2 holds Central_Meridian, not Longitude_of_Origin.
  EXPECT_EQ(pcs->get_LongitudeOfOrigin(&v), VX_E_BAD_VALUE);
  // The setter is held to the same rule as the getters: a parameter this projection does not have
  // is refused, not added.
  EXPECT_EQ(pcs->put_Azimuth(10), VX_E_BAD_VALUE);
  EXPECT_EQ(pcs->get_CentralMeridian(VARIANT_FALSE, nullptr), E_POINTER);
  // Slots outside the engine's 16 are refused, not read.
  EXPECT_EQ(Impl(pcs.Get())->GetParameter(16, "Central_Meridian", &v), E_INVALIDARG);
  EXPECT_EQ(Impl(pcs.Get())->SetParameter(0xFFFF, "Central_Meridian", 1), E_INVALIDARG);
  // Names compare without regard to case.
  EXPECT_EQ(Impl(pcs.Get())->GetParameter(2, "CENTRAL_meridian", &v), S_OK);
  EXPECT_DOUBLE_EQ(v, 15);
}

TEST(ProjectedCoordinateSystemParameters, CentralMeridianInDegrees) {
  auto pcs = MakePcs(32633);
  ProjPeer peer(32633);
  // The stored value and the reported one differ on purpose. 190 is kept as given and comes back
  // with VARIANT_FALSE, while VARIANT_TRUE brings it into the usual range: 190 - 360 = -170.
  EXPECT_EQ(pcs->put_CentralMeridian(VARIANT_TRUE, 190), S_OK);
  double v = 0;
  EXPECT_EQ(pcs->get_CentralMeridian(VARIANT_FALSE, &v), S_OK);
  EXPECT_NEAR(v, 190, 1e-12);
  EXPECT_EQ(pcs->get_CentralMeridian(VARIANT_TRUE, &v), S_OK);
  EXPECT_NEAR(v, -170, 1e-9);
  // The new definition projects: 190 is zone 33 moved by 175 degrees.
  EXPECT_EQ(pcs->put_CentralMeridian(VARIANT_TRUE, 15), S_OK);
  WKSPoint p{16, 50};
  EXPECT_EQ(pcs->Forward(1, &p), S_OK);
  WKSPoint expected = peer.Run(PJ_FWD, {16, 50});
  EXPECT_NEAR(p.X, expected.X, 1e-3);
  EXPECT_NEAR(p.Y, expected.Y, 1e-3);
}

TEST(ProjectedCoordinateSystemParameters, PackedArray) {
  auto pcs = MakePcs(32633);
  IParameter* parameters[16];
  // Filled with a non-null junk pointer so that the nulls found after the last parameter must have
  // been written by GetParameters. These values must never be dereferenced, which is why the call
  // is followed by an ASSERT.
  for (auto*& p : parameters) p = reinterpret_cast<IParameter*>(1);
  ASSERT_EQ(pcs->GetParameters(parameters), S_OK);
  int n = 0;
  while (n < 16 && parameters[n]) ++n;
  EXPECT_EQ(n, 5);  // False_Easting, False_Northing, Central_Meridian, Scale_Factor, Latitude_Of_Origin
  for (int i = n; i < 16; ++i) EXPECT_EQ(parameters[i], nullptr);
  // Starts below the lowest slot, so a first parameter in slot 0 passes the strict comparison.
  LONG previous = -1;
  for (int i = 0; i < n; ++i) {
    LONG index = -1;
    EXPECT_EQ(parameters[i]->get_Index(&index), S_OK);
    EXPECT_GT(index, previous);  // slot order
    previous = index;
    // Every pointer returned in the array carries a reference that the caller owns.
    parameters[i]->Release();
  }
  EXPECT_EQ(pcs->GetParameters(static_cast<IParameter**>(nullptr)), E_POINTER);
}

// ---- Sharing and derived values --------------------------------------------------------------

// Every edit of the definition leaves other holders of the same entry as they were, also
// through an edit pointer kept across a Clone.
TEST(ProjectedCoordinateSystemSharing, EditsCopyASharedEntry) {
  // Each edit receives both interfaces of the same object and uses the one it is about. All must
  // return S_OK, so the checks after the run apply to each of them alike.
  struct Edit {
    const char* name;
    std::function<HRESULT(IProjectedCoordinateSystem5*, IProjectedCoordinateSystemEdit*)> run;
  } edits[] = {
      {"false easting", [](IProjectedCoordinateSystem5* p, IProjectedCoordinateSystemEdit*) { return p->put_FalseEasting(1); }},
      {"central meridian",
       [](IProjectedCoordinateSystem5* p, IProjectedCoordinateSystemEdit*) { return p->put_CentralMeridian(VARIANT_TRUE, 20); }},
      {"define through an edit pointer kept across the clone",
       [](IProjectedCoordinateSystem5*, IProjectedCoordinateSystemEdit* e) {
         // A null argument leaves its part of the definition as it is, so only the name changes
         // here. The const_cast is needed because the interface takes a non-const string.
         return e->DefineEx(const_cast<wchar_t*>(L"renamed"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr);
       }},
      {"authority", [](IProjectedCoordinateSystem5* p, IProjectedCoordinateSystemEdit*) {
         ComPtr<ISpatialReferenceAuthority> a;
         EXPECT_EQ(a.QueryFrom(p), S_OK);
         return a->Define(nullptr, 12345, nullptr);
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    auto pcs = MakePcs(32633);
    // The edit pointer is taken while the entry has one holder, so it makes no copy.
    ComPtr<IProjectedCoordinateSystemEdit> edit;
    ASSERT_EQ(edit.QueryFrom(pcs.Get()), S_OK);
    ComPtr<IClone> source, clone;
    ASSERT_EQ(source.QueryFrom(pcs.Get()), S_OK);
    ASSERT_EQ(source->Clone(clone.Address()), S_OK);
    ComPtr<IProjectedCoordinateSystem5> other;
    ASSERT_EQ(other.QueryFrom(clone.Get()), S_OK);
    // A borrowed pointer, taken before the edit. It stays valid afterwards because the clone still
    // holds this entry.
    QV_COORDSYS_EX* shared = Impl(pcs.Get())->Entry();
    ASSERT_EQ(Impl(other.Get())->Entry(), shared);
    // One hold for the original and one for the clone: cloning shares the entry and does not copy
    // the definition.
    EXPECT_EQ(shared->refCount, 2);

    EXPECT_EQ(e.run(pcs.Get(), edit.Get()), S_OK);
    // The edited object has moved to an entry of its own and given up its hold on the shared one,
    // so the count falls from 2 to 1 and the clone is now the only holder.
    EXPECT_NE(Impl(pcs.Get())->Entry(), shared);
    EXPECT_EQ(Impl(other.Get())->Entry(), shared);
    EXPECT_EQ(shared->refCount, 1);
    double v = 0;
    // The clone must still read the values of the untouched zone 33. Together these checks cover
    // what the four edits change: false easting, central meridian, name and authority code.
    EXPECT_EQ(other->get_FalseEasting(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 500000);
    EXPECT_EQ(other->get_CentralMeridian(VARIANT_FALSE, &v), S_OK);
    EXPECT_DOUBLE_EQ(v, 15);
    char name[QV_NAME_SIZE];
    ASSERT_EQ(qv_projcs_name(shared->coordSys, name), 0);
    EXPECT_STRNE(name, "renamed");
    EXPECT_EQ(qv_authority_authcode(qv_projcs_authority(shared->coordSys)), 32633);
  }
}

TEST(ProjectedCoordinateSystemSharing, ChangedDropsDerivedValues) {
  auto pcs = MakePcs(32633);
  ComPtr<IGeographicCoordinateSystem> first, again, after;
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(first.Address()), S_OK);
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(again.Address()), S_OK);
  // The geographic system is built once and then handed out again, so two requests without an edit
  // in between give the same object.
  EXPECT_EQ(first.Get(), again.Get());
  double perMeter = 0;
  ASSERT_EQ(Impl(pcs.Get())->GetMeter(&perMeter), S_OK);
  EXPECT_DOUBLE_EQ(perMeter, 1.0);

  // A linear unit of feet: the meter factor follows the new unit.
  ComPtr<ILinearUnit> feet;
  feet.Attach(static_cast<ILinearUnit*>(new LinearUnit(nullptr, 9002, qv_factory_unit(9002))));
  ASSERT_EQ(pcs->PutLinearAndAngularUnits(feet.Get(), nullptr), S_OK);
  ASSERT_EQ(Impl(pcs.Get())->GetMeter(&perMeter), S_OK);
  EXPECT_NEAR(perMeter, 1 / 0.3048, 1e-12);
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(after.Address()), S_OK);
  // Comparing addresses is meaningful because first still holds the old object; had it been freed,
  // a new one could have been placed at the same address.
  EXPECT_NE(after.Get(), first.Get());

  // Points come out in feet.
  ProjPeer peer(32633);
  WKSPoint p{16, 50};
  ASSERT_EQ(pcs->Forward(1, &p), S_OK);
  WKSPoint meters = peer.Run(PJ_FWD, {16, 50});
  // The result is in feet, so multiplying by 0.3048 brings it back to metres for the comparison
  // with PROJ.
  EXPECT_NEAR(p.X * 0.3048, meters.X, 1e-3);
  EXPECT_NEAR(p.Y * 0.3048, meters.Y, 1e-3);
  double fe = 0;
  EXPECT_EQ(pcs->get_FalseEasting(&fe), S_OK);
  // The false easting keeps its length on the ground, not its number: 500000 metres are now stored
  // as about 1640419.95 feet.
  EXPECT_NEAR(fe * 0.3048, 500000, 1e-6);

  // The projection information follows a new central meridian.
  double centre = 0;
  // Reading the centre before the edit matters: it has the value worked out from meridian 15, so
  // the later check would catch a stale answer.
  ASSERT_EQ(pcs->GetCentralLongitude(&centre), S_OK);
  EXPECT_DOUBLE_EQ(centre, 15);
  ASSERT_EQ(pcs->put_CentralMeridian(VARIANT_TRUE, 21), S_OK);
  ASSERT_EQ(pcs->GetCentralLongitude(&centre), S_OK);
  EXPECT_DOUBLE_EQ(centre, 21);
  ComPtr<IGeographicCoordinateSystem> rebuilt;
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(rebuilt.Address()), S_OK);
  EXPECT_NE(rebuilt.Get(), after.Get());
}

TEST(ProjectedCoordinateSystemSharing, RefusedEditsChangeNothing) {
  auto pcs = MakePcs(32633);
  // Refusal is checked at two levels: the object must keep the same entry, and the entry must keep
  // the same definition. A copy made and then abandoned would change the first even if the values
  // were still right.
  QV_COORDSYS_EX* entry = Impl(pcs.Get())->Entry();
  const qv_struct_t* def = entry->coordSys;
  // A unit the engine cannot use as the linear unit.
  ComPtr<IAngularUnit> notAngular;  // a metre
  // The wrapper is an angular unit by type but holds a metre, so the argument passes as the right
  // kind of object and the refusal comes from building the system. That is why the result is
  // VX_E_DEFINE_REFUSED and not E_INVALIDARG.
  notAngular.Attach(static_cast<IAngularUnit*>(new AngularUnit(nullptr, 9001, qv_factory_unit(9001))));
  EXPECT_EQ(pcs->PutLinearAndAngularUnits(nullptr, notAngular.Get()), VX_E_DEFINE_REFUSED);
  EXPECT_EQ(Impl(pcs.Get())->Entry(), entry);
  EXPECT_EQ(entry->coordSys, def);
  // Another kind of component, or an undefined unit, is refused rather than read as "keep".
  ComPtr<IClone> datum;
  datum.Attach(static_cast<IClone*>(new Datum(nullptr, 6326, qv_factory_datum(6326))));
  ComPtr<ILinearUnit> undefined;
  // A real unit object with no definition inside. It must not be treated like a null argument,
  // which would mean that the current unit is kept.
  undefined.Attach(static_cast<ILinearUnit*>(new LinearUnit(nullptr, 0, nullptr)));
  // The cast only satisfies the compiler; the object is a datum, so its kind has to be found out
  // at run time.
  EXPECT_EQ(pcs->PutLinearAndAngularUnits(reinterpret_cast<ILinearUnit*>(datum.Get()), nullptr), E_INVALIDARG);
  EXPECT_EQ(pcs->PutLinearAndAngularUnits(undefined.Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(entry->coordSys, def);
  // A degree is no linear unit: the engine refuses the system, and the old one stays.
  ComPtr<ILinearUnit> degree;
  degree.Attach(static_cast<ILinearUnit*>(new LinearUnit(nullptr, 9102, qv_factory_unit(9102))));
  ComPtr<IProjectedCoordinateSystemEdit> edit;
  ASSERT_EQ(edit.QueryFrom(pcs.Get()), S_OK);
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, degree.Get(), nullptr, nullptr),
            VX_E_DEFINE_REFUSED);
  EXPECT_EQ(entry->coordSys, def);
}

// ---- Definition --------------------------------------------------------------------------------

TEST(ProjectedCoordinateSystemDefine, FromComponents) {
  ComPtr<IProjectedCoordinateSystem5> blank;
  // Made without a definition, the object still has an entry, which is why Entry() can be followed
  // below while its coordSys is null.
  blank.Attach(static_cast<IProjectedCoordinateSystem5*>(new ProjectedCoordinateSystem(nullptr)));
  ComPtr<IProjectedCoordinateSystemEdit> edit;
  ASSERT_EQ(edit.QueryFrom(blank.Get()), S_OK);
  // Nothing to build from.
  EXPECT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"x"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            VX_E_DEFINE_REFUSED);
  EXPECT_EQ(Impl(blank.Get())->Entry()->coordSys, nullptr);

  // The components of zone 33 make zone 33 again.
  auto model = MakePcs(32633);
  ComPtr<IGeographicCoordinateSystem> gcs;
  ASSERT_EQ(model->get_GeographicCoordinateSystem(gcs.Address()), S_OK);
  const qv_struct_t* def = Impl(model.Get())->Entry()->coordSys;
  ComPtr<IProjection> projection;
  // The projection inside def belongs to the model's definition, so the new component is given a
  // clone.
  projection.Attach(static_cast<IProjection*>(
      new Projection(nullptr, -1, qv_projection_clone(qv_projcs_projection(def)))));
  ComPtr<ILinearUnit> meter;
  meter.Attach(static_cast<ILinearUnit*>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001))));
  // Cleared first, so that the cleanup at the end of the test sees only nulls and real pointers.
  IParameter* parameters[16] = {};
  ASSERT_EQ(model->GetParameters(parameters), S_OK);
  // The packed array names each parameter's slot through its index.
  HRESULT hr = edit->DefineEx(const_cast<wchar_t*>(L"   "), const_cast<wchar_t*>(L"alias"), nullptr, nullptr,
                              nullptr, gcs.Get(), meter.Get(), projection.Get(), parameters);
  EXPECT_EQ(hr, S_OK);
  char name[QV_NAME_SIZE];
  // The name passed in was only spaces, which counts as no name, and a new definition then gets
  // the default one. The alias is kept in the entry, beside the engine definition.
  ASSERT_EQ(qv_projcs_name(Impl(blank.Get())->Entry()->coordSys, name), 0);
  EXPECT_STREQ(name, "Undefined_PCS_Name");
  EXPECT_EQ(std::wstring(Impl(blank.Get())->Entry()->alias), L"alias");
  ProjPeer peer(32633);
  WKSPoint p{17, 48};
  ASSERT_EQ(blank->Forward(1, &p), S_OK);
  WKSPoint expected = peer.Run(PJ_FWD, {17, 48});
  EXPECT_NEAR(p.X, expected.X, 1e-3);
  EXPECT_NEAR(p.Y, expected.Y, 1e-3);

  // A parameter whose name gives it no slot is refused before anything changes.
  ComPtr<IParameter> bad;
  // The two-step cast chooses one path to IParameter, the one through the edit interface.
  bad.Attach(static_cast<IParameter*>(
      static_cast<IParameterEdit*>(new Parameter(nullptr, -1, qv_parameter_new("Bad", 1)))));
  LONG index = 0;
  ASSERT_EQ(bad->get_Index(&index), S_OK);
  // The refusal below depends on this: the name "Bad" leads to no slot, so the parameter answers
  // -1 and DefineEx has nowhere to put it.
  ASSERT_EQ(index, -1);
  IParameter* one[16] = {bad.Get()};
  const qv_struct_t* before = Impl(blank.Get())->Entry()->coordSys;
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, one),
            VX_E_DEFINE_REFUSED);
  EXPECT_EQ(Impl(blank.Get())->Entry()->coordSys, before);
  // These are the references GetParameters handed out. DefineEx was given the array but did not
  // take them over.
  for (IParameter* p : parameters)
    if (p) p->Release();
}

TEST(ProjectedCoordinateSystemDefine, VariantArguments) {
  auto pcs = MakePcs(32633);
  ComPtr<IProjectedCoordinateSystemEdit> edit;
  ASSERT_EQ(edit.QueryFrom(pcs.Get()), S_OK);
  VARIANT omitted;
  VariantInit(&omitted);
  // VT_ERROR is how automation passes an optional argument that was left out.
  V_VT(&omitted) = VT_ERROR;
  VARIANT name;
  VariantInit(&name);
  V_VT(&name) = VT_I4;
  V_I4(&name) = 33;
  // Every other argument omitted: the name converts from a number, the rest stays.
  EXPECT_EQ(edit->Define(&name, &omitted, &omitted, &omitted, &omitted, &omitted, &omitted, &omitted, &omitted),
            S_OK);
  char text[QV_NAME_SIZE];
  ASSERT_EQ(qv_projcs_name(Impl(pcs.Get())->Entry()->coordSys, text), 0);
  EXPECT_STREQ(text, "33");

  // Wrong kinds and arrays of the wrong type or size.
  VARIANT number;
  VariantInit(&number);
  V_VT(&number) = VT_R8;
  V_R8(&number) = 1;
  SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 2);
  // One cell more than the sixteen slots. The element type and the contents are valid, so the
  // count alone is the reason for refusal.
  SAFEARRAY* tooMany = SafeArrayCreateVector(VT_UNKNOWN, 0, 17);
  ComPtr<IParameter> p;
  p.Attach(static_cast<IParameter*>(
      static_cast<IParameterEdit*>(new Parameter(nullptr, -1, qv_parameter_new("False_Easting", 1)))));
  // The cells are filled directly through pvData, which adds no references. Each cell needs one of
  // its own, because destroying the array releases all seventeen.
  auto* cells = static_cast<IUnknown**>(tooMany->pvData);
  for (int i = 0; i < 17; ++i) {
    cells[i] = p.Get();
    p->AddRef();
  }
  VARIANT doublesArg, tooManyArg;
  VariantInit(&doublesArg);
  VariantInit(&tooManyArg);
  V_VT(&doublesArg) = VT_ARRAY | VT_R8;
  V_ARRAY(&doublesArg) = doubles;
  V_VT(&tooManyArg) = VT_ARRAY | VT_UNKNOWN;
  V_ARRAY(&tooManyArg) = tooMany;
  const qv_struct_t* before = Impl(pcs.Get())->Entry()->coordSys;
  // Each case spoils a single argument and omits the others, so a refusal can only come from the
  // argument named.
  struct Case {
    const char* name;
    VARIANT *gcs, *unit, *projection, *parameters;
  } cases[] = {
      {"number as the geographic system", &number, &omitted, &omitted, &omitted},
      {"number as the unit", &omitted, &number, &omitted, &omitted},
      {"number as the projection", &omitted, &omitted, &number, &omitted},
      {"array of doubles", &omitted, &omitted, &omitted, &doublesArg},
      {"seventeen parameters", &omitted, &omitted, &omitted, &tooManyArg},
      {"parameters not an array", &omitted, &omitted, &omitted, &number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(edit->Define(&omitted, &omitted, &omitted, &omitted, &omitted, c.gcs, c.unit, c.projection,
                           c.parameters),
              E_INVALIDARG);
    EXPECT_EQ(Impl(pcs.Get())->Entry()->coordSys, before);
  }
  // A refused call must also undo any lock it put on the array. A locked SAFEARRAY cannot be
  // destroyed, so VariantClear below would fail and leak it.
  EXPECT_EQ(doubles->cLocks, 0u);
  EXPECT_EQ(tooMany->cLocks, 0u);
  VariantClear(&doublesArg);
  VariantClear(&tooManyArg);
}

// ---- Clone, Assign, equality -----------------------------------------------------------------

TEST(ProjectedCoordinateSystemClone, CloneAssignEquality) {
  auto a = MakePcs(32633);
  auto b = MakePcs(32633);  // an entry of its own: not the same without the cache
  ComPtr<IClone> ca, cb, copy;
  ASSERT_EQ(ca.QueryFrom(a.Get()), S_OK);
  ASSERT_EQ(cb.QueryFrom(b.Get()), S_OK);
  VARIANT_BOOL eq = VARIANT_TRUE;
  EXPECT_EQ(ca->IsEqual(ca.Get(), &eq), S_OK);
  // S_FALSE is a success code, so the answer lies in the exact HRESULT and in eq; a test with
  // SUCCEEDED would take unequal for equal.
  EXPECT_EQ(ca->IsEqual(cb.Get(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(a->IsEqualNoNames(b.Get(), &eq), S_OK);  // the engine finds them alike
  ASSERT_EQ(ca->Clone(copy.Address()), S_OK);
  // The result pointer may be null, since the HRESULT carries the answer as well.
  EXPECT_EQ(ca->IsEqual(copy.Get(), nullptr), S_OK);
  EXPECT_EQ(cb->Assign(nullptr), E_POINTER);
  ComPtr<IClone> other;
  other.Attach(static_cast<IClone*>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001))));
  // An object of another class is an error for Assign, which needs its definition, but for IsEqual
  // it is simply unequal.
  EXPECT_EQ(cb->Assign(other.Get()), E_INVALIDARG);
  EXPECT_EQ(cb->IsEqual(other.Get(), &eq), S_FALSE);
  EXPECT_EQ(ca->IsIdentical(cb.Get(), &eq), E_NOTIMPL);

  // Names alone: equal by the engine's name-blind comparison only; another zone is not.
  ComPtr<IProjectedCoordinateSystemEdit> edit;
  ASSERT_EQ(edit.QueryFrom(b.Get()), S_OK);
  // Renaming b splits the two comparisons: IsEqual stays false, while IsEqualNoNames still finds
  // the same zone 33.
  ASSERT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"another name"), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(ca->IsEqual(cb.Get(), nullptr), S_FALSE);
  EXPECT_EQ(a->IsEqualNoNames(b.Get(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  auto zone60 = MakePcs(32660);
  EXPECT_EQ(a->IsEqualNoNames(zone60.Get(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(a->IsEqualNoNames(nullptr, nullptr), S_FALSE);
}

// Assign shares the source's entry and drops what was derived from the old definition.
TEST(ProjectedCoordinateSystemClone, AssignDropsDerivedValues) {
  auto a = MakePcs(32633);
  auto b = MakePcs(3857);
  ComPtr<IClone> ca, cb;
  ASSERT_EQ(ca.QueryFrom(a.Get()), S_OK);
  ASSERT_EQ(cb.QueryFrom(b.Get()), S_OK);
  double perMeter = 0;
  // The meter factor and the geographic system are both requested before the assignment, so b has
  // derived values that Assign has to discard. Without these calls the test could not catch stale
  // ones.
  ASSERT_EQ(Impl(b.Get())->GetMeter(&perMeter), S_OK);
  ComPtr<IGeographicCoordinateSystem> before, after;
  ASSERT_EQ(b->get_GeographicCoordinateSystem(before.Address()), S_OK);
  ComPtr<ILinearUnit> feet;
  feet.Attach(static_cast<ILinearUnit*>(new LinearUnit(nullptr, 9002, qv_factory_unit(9002))));
  // Moves a to feet while b is in metres, so the factor expected after Assign, about 3.28, cannot
  // be confused with b's old value.
  ASSERT_EQ(a->PutLinearAndAngularUnits(feet.Get(), nullptr), S_OK);
  ASSERT_EQ(cb->Assign(ca.Get()), S_OK);
  EXPECT_EQ(Impl(b.Get())->Entry(), Impl(a.Get())->Entry());
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(cb->IsEqual(ca.Get(), &eq), S_OK);
  ASSERT_EQ(Impl(b.Get())->GetMeter(&perMeter), S_OK);
  EXPECT_NEAR(perMeter, 1 / 0.3048, 1e-12);
  ASSERT_EQ(b->get_GeographicCoordinateSystem(after.Address()), S_OK);
  // before still holds the old object, so a different address proves a rebuilt one.
  EXPECT_NE(after.Get(), before.Get());
}

// ---- Automation forms ----------------------------------------------------------------------

TEST(ProjectedCoordinateSystemAutomation, SafeArrays) {
  auto pcs = MakePcs(32633);
  ProjPeer peer(32633);
  // The forms that take a SAFEARRAY are reached through this interface, on the same object.
  IProjectedCoordinateSystem4GEN* gen = static_cast<IProjectedCoordinateSystem4GEN*>(Impl(pcs.Get()));
  SAFEARRAY* points = SafeArrayCreateVector(VT_DECIMAL, 0, 2);  // 16-byte cells hold the records
  auto* pd = static_cast<WKSPoint*>(points->pvData);
  pd[0] = {15, 52};
  pd[1] = {12, 40};
  // Four doubles have room for two points in total, yet the array is refused: a cell must hold a
  // whole point, and here it holds 8 bytes where 16 are needed.
  SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 4);
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  // The cell size is right here, so the second dimension is the reason for refusal.
  SAFEARRAY* matrix = SafeArrayCreate(VT_DECIMAL, 2, bounds);
  SAFEARRAY* unknowns = SafeArrayCreateVector(VT_UNKNOWN, 0, 16);
  SAFEARRAY* fewUnknowns = SafeArrayCreateVector(VT_UNKNOWN, 0, 4);
  SAFEARRAY* none = nullptr;
  struct Case {
    const char* name;
    SAFEARRAY** array;
    HRESULT hr;
  } cases[] = {{"null pointer", nullptr, E_POINTER},
               {"null array", &none, E_POINTER},
               {"8-byte cells", &doubles, E_INVALIDARG},
               {"two dimensions", &matrix, E_INVALIDARG},
               {"interface pointers", &unknowns, E_INVALIDARG}};
  // All three point methods must give the same answer for each array.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gen->Forward(c.array), c.hr);
    EXPECT_EQ(gen->Inverse(c.array), c.hr);
    EXPECT_EQ(gen->InverseWithShift(0, c.array), c.hr);
  }
  ASSERT_EQ(gen->Forward(&points), S_OK);
  WKSPoint expected = peer.Run(PJ_FWD, {12, 40});
  EXPECT_NEAR(pd[1].X, expected.X, 1e-3);
  EXPECT_NEAR(pd[1].Y, expected.Y, 1e-3);
  // With shift 0 the window is [0, 360), so longitude 15 comes back unmoved.
  ASSERT_EQ(gen->InverseWithShift(0, &points), S_OK);
  EXPECT_NEAR(pd[0].X, 15, 1e-9);

  EXPECT_EQ(gen->GetParameters(&doubles), E_INVALIDARG);
  EXPECT_EQ(gen->GetParameters(&fewUnknowns), E_INVALIDARG);  // no room for sixteen
  EXPECT_EQ(gen->GetParameters(&none), E_POINTER);
  ASSERT_EQ(gen->GetParameters(&unknowns), S_OK);
  auto* cells = static_cast<IUnknown**>(unknowns->pvData);
  // Zone 33 has five parameters, packed from the first cell, so cell 4 is the last one filled and
  // cell 5 is null.
  EXPECT_NE(cells[4], nullptr);
  EXPECT_EQ(cells[5], nullptr);
  for (SAFEARRAY* a : {points, doubles, matrix, unknowns, fewUnknowns}) {
    // Covers arrays from refused calls and from successful ones: neither may leave a lock behind,
    // or SafeArrayDestroy would fail.
    EXPECT_EQ(a->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);  // releases the parameters the array holds
  }
}

// ---- Precision policy ------------------------------------------------------------------------

TEST(ProjectedCoordinateSystemPrecision, PolicyInMetersOfTheUnit) {
  ProjectedCoordinateSystem* object = nullptr;
  auto pcs = MakePcs(32633, &object);
  // Part of the object itself and not a separate one, so it needs no release and sees every later
  // edit made through pcs.
  PrecisionPolicy* policy = ProjectedCoordinateSystemTestAccess::Policy(object);
  EXPECT_DOUBLE_EQ(policy->XYNativePerStandard(), 1.0);
  EXPECT_DOUBLE_EQ(policy->DefaultXYResolution(true), 0.0001);
  EXPECT_DOUBLE_EQ(policy->DefaultXYResolution(false), 0.001);
  EXPECT_DOUBLE_EQ(policy->DefaultXYTolerance(), 0.001);
  // NaN counts as too small, so the tolerance is raised for it. The next two checks fix the limit:
  // 0.0019 is raised, while 0.002 itself is left alone.
  EXPECT_TRUE(policy->RaiseToleranceAfterSetXY(c_nan, 1000));
  EXPECT_TRUE(policy->RaiseToleranceAfterSetXY(0.0019, 1000));
  EXPECT_FALSE(policy->RaiseToleranceAfterSetXY(0.002, 1000));
  // Two different failures lead to the same message number.
  EXPECT_EQ(policy->SetFalseOriginMessage(E_INVALIDARG), 246);
  EXPECT_EQ(policy->SetFalseOriginMessage(VX_E_BAD_VALUE), 246);
  EXPECT_DOUBLE_EQ(policy->ZMetersPerUnit(), 1.0);

  ComPtr<ILinearUnit> feet;
  feet.Attach(static_cast<ILinearUnit*>(new LinearUnit(nullptr, 9002, qv_factory_unit(9002))));
  ASSERT_EQ(pcs->PutLinearAndAngularUnits(feet.Get(), nullptr), S_OK);
  // Read through the pointer taken before the edit, so the policy works from the current unit and
  // not from one remembered at the start.
  EXPECT_NEAR(policy->XYNativePerStandard(), 1 / 0.3048, 1e-12);
  // The default stays one millimetre on the ground, expressed in the new unit as about 0.00328
  // feet.
  EXPECT_NEAR(policy->DefaultXYTolerance(), 0.001 / 0.3048, 1e-15);
  ComPtr<ISpatialReference> sr;
  ASSERT_EQ(sr.QueryFrom(pcs.Get()), S_OK);
  // The simplest case of the comparison: a system is comparable with itself, here reached through
  // another of its interfaces.
  EXPECT_TRUE(policy->ComparableGrid(sr.Get()));
}

}  // namespace

// The shared precision model under a small policy standing in for a coordinate-system class.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "UcsTestUtil.h"
#include "framework/ResultCodes.h"
#include "spatialref/PrecisionModel.h"
#include "support/FakeSpatialReference.h"

using KOVA::PrecisionModel;
using KOVA::PrecisionPolicy;
using KOVA::UnknownErrorBase;

using namespace vxtest;
using namespace vxtest::spatialref;

namespace {

// Drives PrecisionModel by itself, with a policy whose answers are plain fields, and checks grids,
// resolutions, tolerances, comparisons, copies, snapping and transactions. A Fixture links one
// owner, one policy and one model: the model calls back into the policy, and the policy's horizon
// step calls into the model again. A typical test sets policy fields, runs one operation and reads
// the grid back, or compares two snapshots taken around it. Refused operations are checked both
// for their return code and for the model staying as it was, so the error record is cleared first
// where its presence is tested.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The error records' owner.
struct Owner : UnknownErrorBase {
  // The quote characters are part of the returned string; the false origin table compares the
  // source of its error records with exactly this text.
  const wchar_t* GetProgID() override { return L"\"kova.PrecisionModelTest\""; }
  const wchar_t* GetHelpFile() override { return L"\"test.hlp\""; }
};

// The class differences, with counters for the steps the model asks the class for.
struct FakePolicy : PrecisionPolicy {
  // Not owned, and null until the Fixture constructor sets it. ConstructFromHorizon dereferences
  // it without a check, so the policy needs a Fixture around it.
  PrecisionModel* model = nullptr;
  // Native units in one standard unit. With 1 / 0.3048 a standard resolution of 0.003048 becomes
  // 0.01 native, and so 100 units.
  double nativePerStandard = 1.0;
  double defaultHigh = 0.0001, defaultLow = 0.001;
  double defaultTolerance = 0.001;
  // Serves both HorizonOrigin and ConstructFromHorizon, so the two cannot disagree about the
  // origin.
  WKSPoint horizon{-400, -400};
  HRESULT horizonResult = S_OK;
  bool raiseBelowMinimum = false;  // the projected class's rule; otherwise only a NaN tolerance
  unsigned short message = 87;
  // Meters in one Z unit: 0.3048 turns the default Z tolerance of 0.001 m into 0.001 / 0.3048
  // native.
  double zMeters = 1.0;
  bool comparable = true;
  int horizons = 0, setSteps = 0, getSteps = 0;

  double XYNativePerStandard() override { return nativePerStandard; }
  double DefaultXYResolution(bool high) override { return high ? defaultHigh : defaultLow; }
  double DefaultXYTolerance() override { return defaultTolerance; }
  HRESULT ConstructFromHorizon() override {
    // Counted before the failure check, so a refused attempt shows up as well.
    ++horizons;
    if (FAILED(horizonResult)) return horizonResult;
    // setSteps counts only the model's own XY steps, not those of the horizon's grid.
    int saved = setSteps;
    // The units of 1 are provisional: HorizonOriginWhenNoGrid expects the origin to survive while
    // the units end up as 1 / resolution.
    HRESULT hr = model->SetFalseOriginAndUnits(horizon.X, horizon.Y, 1);
    // Restored before hr is returned, so a failed nested call leaves the counter right too.
    setSteps = saved;
    return hr;
  }
  WKSPoint HorizonOrigin() override { return horizon; }
  void BeforeSetXYGrid() override { ++setSteps; }
  void BeforeGetXYGrid() override { ++getSteps; }
  bool RaiseToleranceAfterSetXY(double tolerance, double units) override {
    // The NaN test has to be separate, because NaN < x is false and an unset tolerance would
    // otherwise stay unset. With units 1000 the minimum is 2 / 1000 = 0.002: a tolerance of 1e-6
    // is raised only when raiseBelowMinimum is set, and 0.5 stays either way.
    return std::isnan(tolerance) || (raiseBelowMinimum && tolerance < 2 / units);
  }
  unsigned short SetFalseOriginMessage(HRESULT) override { return message; }
  double ZMetersPerUnit() override { return zMeters; }
  // Consulted for grids; TolerancesExactly expects tolerances to compare equal even when this
  // answers false.
  bool ComparableGrid(ISpatialReference*) override { return comparable; }
};

// A model with its policy and owner.
struct Fixture {
  // Declared before the model so that owner and policy are constructed before it receives their
  // addresses and are destroyed after it.
  Owner owner;
  FakePolicy policy;
  PrecisionModel model{&owner, &policy};
  // Closes the loop between policy and model. Both now hold addresses inside this Fixture, so it
  // has to stay where it was created.
  Fixture() { policy.model = &model; }

  // Drops the return code, so call it with an XY grid in place. It goes through the model's getter
  // and therefore also counts in getSteps.
  double XYUnits() {
    double x, y, u;
    model.GetFalseOriginAndUnits(&x, &y, &u);
    return u;
  }
  // Everything a client can read of the model, for "nothing changed" checks.
  std::vector<double> Snapshot() {
    std::vector<double> v;
    // Reads the record through the HxCoordRef calls instead of the model's XY getters, which would
    // run the policy's BeforeGetXYGrid. The lock is not covered: CopyPairAndDrop expects equal
    // snapshots from a locked source and an unlocked copy.
    const HxCoordRefEx& p = model.Pair();
    v.push_back(p.flags);
    v.push_back(p.reference ? 1 : 0);
    // The length tells whether a record exists: 5 values without one, 13 with one. An operation
    // that creates or loses a record is thus caught by the size alone.
    if (p.reference) {
      double a = kNaN, b = kNaN, c = kNaN;
      HxCoordRefGetXY(p.reference, &a, &b, &c);
      v.insert(v.end(), {a, b, c});
      HxCoordRefGetZ(p.reference, &a, &c);
      v.insert(v.end(), {a, c});
      HxCoordRefGetM(p.reference, &a, &c);
      v.insert(v.end(), {a, c});
      v.push_back(HxCoordRefGridLimit(p.reference));
    }
    v.insert(v.end(), {model.XYTolerance(), model.ZTolerance(), model.MTolerance()});
    return v;
  }
};

// Uses Same instead of ==, because unset tolerances are NaN and NaN never equals itself; with ==
// two untouched models would look different.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

TEST(PrecisionModel, NewModel) {
  Fixture f;
  // Starts as the opposite of the expected answer, so a getter that left its output unwritten
  // would fail the next check.
  VARIANT_BOOL b = VARIANT_TRUE;
  EXPECT_EQ(f.model.HasXYPrecision(&b), S_FALSE);
  EXPECT_EQ(b, VARIANT_FALSE);
  EXPECT_EQ(f.model.get_UsePrecision(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  double r = 0;
  EXPECT_EQ(f.model.get_XYResolution(VARIANT_TRUE, &r), S_OK);
  EXPECT_TRUE(std::isnan(r));
  EXPECT_TRUE(std::isnan(f.model.XYTolerance()));
  EXPECT_EQ(f.model.Pair().reference, nullptr);
  // Asking for the width is what creates the record: the pointer is null just before this call and
  // set after it. The earlier reads must leave it null, so their order matters.
  EXPECT_EQ(f.model.get_IsHighPrecision(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_NE(f.model.Pair().reference, nullptr);
  // The null pointer rule differs by getter. These three insist on an output, while HasXYPrecision
  // and get_UsePrecision accept null and answer through the HRESULT alone.
  EXPECT_EQ(f.model.get_IsHighPrecision(nullptr), E_POINTER);
  EXPECT_EQ(f.model.get_XYResolution(VARIANT_FALSE, nullptr), E_POINTER);
  EXPECT_EQ(f.model.get_PrecisionLocked(nullptr), E_POINTER);
}

// Only VARIANT_TRUE sets UsePrecision; a change of width raises units below 1 and keeps origins.
TEST(PrecisionModel, Switches) {
  Fixture f;
  // VARIANT_TRUE is -1, so 1 is nonzero and still does not count as true. A new model starts with
  // the switch on, which makes this a visible change.
  f.model.put_UsePrecision(1);
  EXPECT_EQ(f.model.get_UsePrecision(nullptr), S_FALSE);
  f.model.put_UsePrecision(VARIANT_TRUE);
  EXPECT_EQ(f.model.get_UsePrecision(nullptr), S_OK);

  ASSERT_EQ(f.model.SetFalseOriginAndUnits(7, 8, 0.5), S_OK);
  // A new model is high precision, so this really changes the width. The units of 0.5 set above
  // come back as 1, with origin 7, 8.
  ASSERT_EQ(f.model.put_IsHighPrecision(VARIANT_FALSE), S_OK);
  double x, y, u;
  ASSERT_EQ(f.model.GetFalseOriginAndUnits(&x, &y, &u), S_OK);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(f.model.HasZPrecision(nullptr), S_FALSE);  // flags untouched

  // Unlike UsePrecision, the lock takes a nonzero value such as 2 as true and reads back as
  // VARIANT_TRUE.
  f.model.put_PrecisionLocked(2);
  VARIANT_BOOL locked = VARIANT_FALSE;
  f.model.get_PrecisionLocked(&locked);
  EXPECT_EQ(locked, VARIANT_TRUE);
}

struct ResolutionCase {
  const char* name;
  bool high;
  double nativePerStandard;
  VARIANT_BOOL standard;
  // 0 selects the policy's default for the width. That default is in standard units even when
  // standard is VARIANT_FALSE: 0.0001 at 2 native per standard gives 0.0002 native, units 5000,
  // and 0.0001 again when read back in standard units.
  double resolution;
  double units;            // expected XY units
  double standardBack;     // get_XYResolution(VARIANT_TRUE)
};

// Units 1 / resolution on the class's standard unit, defaults by width.
const ResolutionCase kResolutionCases[] = {
    {"low default, meters", false, 1.0, VARIANT_FALSE, 0, 1000, 0.001},
    {"high default, meters", true, 1.0, VARIANT_FALSE, 0, 10000, 0.0001},
    {"native value", false, 1 / 0.3048, VARIANT_FALSE, 0.01, 100, 0.01 * 0.3048},
    {"standard value in feet", false, 1 / 0.3048, VARIANT_TRUE, 0.003048, 1 / 0.01, 0.003048},
    {"default converted", true, 2.0, VARIANT_FALSE, 0, 5000, 0.0001},
};

TEST(PrecisionModelResolution, XYTable) {
  for (const ResolutionCase& c : kResolutionCases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.policy.nativePerStandard = c.nativePerStandard;
    f.model.put_IsHighPrecision(c.high ? VARIANT_TRUE : VARIANT_FALSE);
    // The grid exists beforehand so that the horizon is not needed; the units of 50 must be
    // replaced while the origin 10, 20 stays.
    ASSERT_EQ(f.model.SetFalseOriginAndUnits(10, 20, 50), S_OK);
    // Taken after the setup call, which itself ran the step once, so that the check below sees
    // only what put_XYResolution adds.
    int steps = f.policy.setSteps;
    ASSERT_EQ(f.model.put_XYResolution(c.standard, c.resolution), S_OK);
    EXPECT_EQ(f.policy.setSteps, steps + 1);
    EXPECT_EQ(f.policy.horizons, 0);  // the grid's origin is kept
    double x, y, u;
    ASSERT_EQ(f.model.GetFalseOriginAndUnits(&x, &y, &u), S_OK);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // Compared with a relative margin, since the units come out of one or more floating-point
    // divisions.
    EXPECT_NEAR(u, c.units, c.units * 1e-12);
    double r = 0;
    f.model.get_XYResolution(VARIANT_TRUE, &r);
    EXPECT_NEAR(r, c.standardBack, c.standardBack * 1e-12);
    // The far edge stays within the grid limit.
    double n = c.high ? N64 : N32;
    // Adding the origin and taking it away again repeats the rounding a coordinate at the far edge
    // goes through. The cast drops the fraction, so an excess of less than one grid step passes.
    EXPECT_LE(static_cast<double>(static_cast<int64_t>((((n / u) + 10) - 10) * u)), n);
  }
}

// Without a grid the horizon's origin comes first.
TEST(PrecisionModelResolution, HorizonOriginWhenNoGrid) {
  Fixture f;
  f.policy.nativePerStandard = 3.0;  // native per degree, say
  // 1e-9 standard at 3 native per standard is 3e-9 native, hence units of 1 / 3e-9, about
  // 333333333.
  f.policy.defaultHigh = 1e-9;
  ASSERT_EQ(f.model.SetDefaultXYResolution(), S_OK);
  EXPECT_EQ(f.policy.horizons, 1);
  double x, y, u;
  ASSERT_EQ(f.model.GetFalseOriginAndUnits(&x, &y, &u), S_OK);
  EXPECT_EQ(x, -400);
  EXPECT_EQ(y, -400);
  EXPECT_NEAR(u, 1 / 3e-9, 1 / 3e-9 * 1e-12);
  // The top grid coordinate, rounded, does not pass the limit.
  EXPECT_LE(static_cast<double>(static_cast<int64_t>(((N64 / u + x) - x) * u)), N64);
}

// Refused resolutions, and results the record refuses, change nothing: not even the horizon
// grid built on the way or the class's XY step.
TEST(PrecisionModelResolution, RefusalsChangeNothing) {
  // withGrid decides what has to survive: an existing grid, or the absence of one after a horizon
  // grid may have been built on the way. The resolution 1e-320 is a subnormal double whose
  // reciprocal overflows to infinity; XY answers that with E_FAIL, M with VX_E_BAD_VALUE.
  struct Case {
    const char* name;
    bool withGrid;
    HRESULT horizon;
    std::function<HRESULT(PrecisionModel&)> op;
    HRESULT hr;
  } cases[] = {
      {"negative", true, S_OK, [](PrecisionModel& m) { return m.put_XYResolution(VARIANT_FALSE, -1e-6); }, E_INVALIDARG},
      {"NaN", false, S_OK, [](PrecisionModel& m) { return m.put_XYResolution(VARIANT_FALSE, kNaN); }, E_INVALIDARG},
      {"infinite", true, S_OK, [](PrecisionModel& m) { return m.put_XYResolution(VARIANT_TRUE, kInf); }, E_INVALIDARG},
      {"no finite units", false, S_OK, [](PrecisionModel& m) { return m.put_XYResolution(VARIANT_FALSE, 1e-320); }, E_FAIL},
      {"horizon fails", false, E_NOTIMPL, [](PrecisionModel& m) { return m.put_XYResolution(VARIANT_FALSE, 0.01); }, E_NOTIMPL},
      {"negative Z", true, S_OK, [](PrecisionModel& m) { return m.put_ZResolution(VARIANT_TRUE, -1); }, E_INVALIDARG},
      {"NaN Z", true, S_OK, [](PrecisionModel& m) { return m.put_ZResolution(VARIANT_TRUE, kNaN); }, E_INVALIDARG},
      {"Z without finite units", true, S_OK, [](PrecisionModel& m) { return m.put_ZResolution(VARIANT_FALSE, 1e300); }, E_FAIL},
      {"negative M", true, S_OK, [](PrecisionModel& m) { return m.put_MResolution(-2); }, E_INVALIDARG},
      {"M without finite units", false, S_OK, [](PrecisionModel& m) { return m.put_MResolution(1e-320); }, VX_E_BAD_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Set before the operation; only the case that expects E_NOTIMPL uses a failing horizon, and
    // that code must come through unchanged.
    f.policy.horizonResult = c.horizon;
    if (c.withGrid) {
      ASSERT_EQ(f.model.SetDomain(0, 100, 0, 100), S_OK);
    }
    std::vector<double> before = f.Snapshot();
    int steps = f.policy.setSteps;
    // An error record left by the setup or an earlier case would otherwise satisfy the presence
    // check below.
    ClearError();
    EXPECT_EQ(c.op(f.model), c.hr);
    // E_NOTIMPL comes from the fake policy, which sets no error record, so none is demanded there.
    if (c.hr != E_NOTIMPL) {
      EXPECT_TRUE(TakeError().present);
    }
    // The class's step must not have run, even where a horizon grid was started.
    EXPECT_EQ(f.policy.setSteps, steps);
    EXPECT_TRUE(SameValues(f.Snapshot(), before));
    EXPECT_EQ(f.model.HasXYPrecision(nullptr), c.withGrid ? S_OK : S_FALSE);
  }
}

TEST(PrecisionModelResolution, ZAndM) {
  // Units are 1 / native resolution. For Z in feet, 0.01 m is 0.01 / 0.3048 native, so the units
  // are 30.48. An M resolution of 2 would give 0.5 and is raised to 1, so it reads back as 1; a Z
  // resolution of 4 keeps its 0.25.
  struct Case {
    const char* name;
    bool m;                 // M, else Z
    double zMeters;
    VARIANT_BOOL standard;
    double resolution;
    double units;           // expected
    double back;            // read back (standard units for Z when standard)
  } cases[] = {
      {"M coarser than 1 is raised to units 1", true, 1, VARIANT_FALSE, 2.0, 1, 1},
      {"M quarter", true, 1, VARIANT_FALSE, 0.25, 4, 0.25},
      {"M default, high", true, 1, VARIANT_FALSE, 0, 10000, 0.0001},
      {"Z in feet from meters", false, 0.3048, VARIANT_TRUE, 0.01, 0.3048 / 0.01, 0.01},
      {"Z native", false, 0.3048, VARIANT_FALSE, 0.5, 2, 0.5},
      {"Z coarser than 1 keeps its units", false, 1, VARIANT_FALSE, 4, 0.25, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.policy.zMeters = c.zMeters;
    // No grid is set first: the resolution setter has to create the Z or M grid itself, which is
    // where the origin of -100000 checked below comes from.
    ASSERT_EQ(c.m ? f.model.put_MResolution(c.resolution) : f.model.put_ZResolution(c.standard, c.resolution), S_OK);
    double origin, units;
    ASSERT_EQ(c.m ? f.model.GetMFalseOriginAndUnits(&origin, &units) : f.model.GetZFalseOriginAndUnits(&origin, &units),
              S_OK);
    EXPECT_EQ(origin, -100000);
    EXPECT_NEAR(units, c.units, c.units * 1e-9);
    double r = 0;
    if (c.m)
      f.model.get_MResolution(&r);
    else
      f.model.get_ZResolution(c.standard, &r);
    EXPECT_NEAR(r, c.back, c.back * 1e-9);
    // The minimum tolerance came with the first grid.
    double t = c.m ? f.model.MTolerance() : f.model.ZTolerance();
    // The tolerance is in native units even when the resolution was given in standard ones: 2 /
    // 30.48, about 0.0656, in the feet case. With units 0.25 it is 8.
    EXPECT_DOUBLE_EQ(t, 2 / units);
  }
}

// A NaN tolerance means unset. NaN arguments are refused with E_INVALIDARG, while infinite or
// negative ones give VX_E_BAD_VALUE; in both cases toleranceAfter equals toleranceBefore.
struct FalseOriginCase {
  const char* name;
  bool raiseBelowMinimum;
  double toleranceBefore;
  double x, y, units;
  HRESULT hr;
  double toleranceAfter;
};

const FalseOriginCase kFalseOriginCases[] = {
    {"tolerance installed", false, kNaN, 0, 0, 1000, S_OK, 0.002},
    {"small tolerance kept", false, 1e-6, 0, 0, 1000, S_OK, 1e-6},
    {"small tolerance raised", true, 1e-6, 0, 0, 1000, S_OK, 0.002},
    {"large tolerance kept", true, 0.5, 0, 0, 1000, S_OK, 0.5},
    {"NaN units", false, 0.5, 0, 0, kNaN, E_INVALIDARG, 0.5},
    {"NaN origin", true, kNaN, kNaN, 0, 1, E_INVALIDARG, kNaN},
    {"infinite units", false, kNaN, 0, 0, kInf, VX_E_BAD_VALUE, kNaN},
    {"negative units", true, 1e-6, 0, 0, -1, VX_E_BAD_VALUE, 1e-6},
    {"infinite origin", false, kNaN, 0, kInf, 1, VX_E_BAD_VALUE, kNaN},
};

// A refusal leaves the grid unset (the XY bit too) and the class's step undone.
TEST(PrecisionModelGrid, SetFalseOriginAndUnitsTable) {
  for (const FalseOriginCase& c : kFalseOriginCases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.policy.raiseBelowMinimum = c.raiseBelowMinimum;
    f.policy.message = 246;
    // Has to come before the grid, because setting the grid is the moment at which the policy
    // decides whether to raise the tolerance.
    f.model.put_XYTolerance(c.toleranceBefore);
    ClearError();
    EXPECT_EQ(f.model.SetFalseOriginAndUnits(c.x, c.y, c.units), c.hr);
    // Needs Same, since some rows expect the tolerance to remain NaN.
    EXPECT_TRUE(Same(f.model.XYTolerance(), c.toleranceAfter));
    bool ok = c.hr == S_OK;
    EXPECT_EQ(f.model.HasXYPrecision(nullptr), ok ? S_OK : S_FALSE);
    EXPECT_EQ(f.policy.setSteps, ok ? 1 : 0);
    if (!ok) {
      // The record must name ISpatialReference and the owner's ProgID, so the model reports errors
      // on behalf of its owner.
      ErrorRecord e = TakeError();
      EXPECT_TRUE(e.present);
      EXPECT_EQ(e.iid, IID_ISpatialReference);
      EXPECT_EQ(e.source, L"\"kova.PrecisionModelTest\"");
      EXPECT_EQ(f.model.Pair().reference, nullptr);  // a refusal creates no record
    }
  }
}

// One units value serves both axes and follows the longer side: 100 by 50 gives N32 / 100. In the
// 1e12 case the units are held at 1, so the domain read back ends at xMin + N32 and not at xMax.
struct DomainCase {
  const char* name;
  bool high;
  double xMin, xMax, yMin, yMax;
  HRESULT hr;
  double units;  // NaN: refused
};

const DomainCase kDomainCases[] = {
    {"low, X longer", false, 0, 100, 0, 50, S_OK, N32 / 100},
    {"low, Y longer", false, 0, 50, 0, 100, S_OK, N32 / 100},
    {"low, too long: units 1", false, 0, 1e12, 0, 1e12, S_OK, 1},
    {"high, square", true, -1, 1, -1, 1, S_OK, N64 / 2},
    {"high, far from zero", true, 1e6, 1e6 + 3, 5e5, 5e5 + 1, S_OK, N64 / 3},
    {"NaN", false, kNaN, 1, 0, 1, E_INVALIDARG, kNaN},
    {"NaN in Y", true, 0, 1, 0, kNaN, E_INVALIDARG, kNaN},
    {"empty", false, 5, 5, 5, 5, E_FAIL, kNaN},
    {"infinite", true, -kInf, kInf, 0, 1, E_FAIL, kNaN},
};

// A NaN or unusable domain is refused with the model unchanged: no horizon grid is put in
// its place.
TEST(PrecisionModelGrid, SetDomainTable) {
  for (const DomainCase& c : kDomainCases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The width comes first because the grid limit, and with it the units, depends on it.
    f.model.put_IsHighPrecision(c.high ? VARIANT_TRUE : VARIANT_FALSE);
    ClearError();
    EXPECT_EQ(f.model.SetDomain(c.xMin, c.xMax, c.yMin, c.yMax), c.hr);
    // Holds for accepted domains too: the origin comes from the domain's minimum corner, not from
    // the horizon.
    EXPECT_EQ(f.policy.horizons, 0);
    if (std::isnan(c.units)) {
      EXPECT_TRUE(TakeError().present);
      EXPECT_EQ(f.model.HasXYPrecision(nullptr), S_FALSE);
      EXPECT_TRUE(std::isnan(f.model.XYTolerance()));
      EXPECT_EQ(f.policy.setSteps, 0);
      // A refused domain leaves no grid, so the readback below has nothing to check.
      continue;
    }
    EXPECT_EQ(f.policy.setSteps, 1);
    double x0, x1, y0, y1;
    ASSERT_EQ(f.model.GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_EQ(x0, c.xMin);
    EXPECT_EQ(y0, c.yMin);
    double u = f.XYUnits();
    EXPECT_NEAR(u, c.units, c.units * 1e-12);
    double n = c.high ? N64 : N32;
    // Both axes span n / u whatever was asked for. In the 100 by 50 case yMax reads back as about
    // 100, not 50.
    EXPECT_DOUBLE_EQ(x1 - x0, n / u);
    EXPECT_DOUBLE_EQ(y1 - y0, n / u);
    // Repeats the rounding at the far corner. With an origin such as 1e6, (x0 + n / u) - x0 can
    // come out a little larger than n / u, and the units must leave room for that.
    if (c.high) {
      EXPECT_LE(((x0 + n / u) - x0) * u, n);
      EXPECT_LE(((y0 + n / u) - y0) * u, n);
    }
    EXPECT_DOUBLE_EQ(f.model.XYTolerance(), 2 / u);
  }
}

TEST(PrecisionModelGrid, GettersWithoutGrid) {
  Fixture f;
  // Zeros, so that the NaN checks prove the failing getters wrote their outputs.
  double a = 0, b = 0, c = 0, d = 0;
  ClearError();
  EXPECT_EQ(f.model.GetFalseOriginAndUnits(&a, &b, &c), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(a) && std::isnan(b) && std::isnan(c));
  ErrorRecord e = TakeError();
  EXPECT_TRUE(e.present);
  EXPECT_EQ(e.iid, IID_ISpatialReference);
  EXPECT_EQ(f.model.GetDomain(&a, &b, &c, &d), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(f.policy.getSteps, 2);  // the class is asked first each time
  EXPECT_EQ(f.model.GetZDomain(&a, &b), VX_E_EMPTY);
  EXPECT_EQ(f.model.GetMFalseOriginAndUnits(&a, &b), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(a) && std::isnan(b));
  // Starts nonzero to show that the failing getter clears it.
  LONG_PTR impl = 1;
  EXPECT_EQ(f.model.get_PrecisionImpl(&impl), VX_E_EMPTY);
  EXPECT_EQ(impl, 0);
}

// NaN clears a Z or M grid without an error; refused values leave the grid as it was.
TEST(PrecisionModelGrid, ZAndMSetters) {
  Fixture f;
  // Differs from XY, where NaN units are refused with E_INVALIDARG.
  EXPECT_EQ(f.model.SetZFalseOriginAndUnits(kNaN, 1000), S_OK);
  EXPECT_EQ(f.model.HasZPrecision(nullptr), S_FALSE);
  ASSERT_EQ(f.model.SetZFalseOriginAndUnits(-5, 100), S_OK);
  EXPECT_EQ(f.model.HasZPrecision(nullptr), S_OK);
  // The first grid brings the minimum tolerance, 2 / 100 = 0.02.
  EXPECT_EQ(f.model.ZTolerance(), 0.02);
  ASSERT_EQ(f.model.SetMDomain(0, 1000), S_OK);
  double m0, m1;
  ASSERT_EQ(f.model.GetMDomain(&m0, &m1), S_OK);
  EXPECT_EQ(m0, 0);
  EXPECT_DOUBLE_EQ(m1, 1000);
  double z, u;
  f.model.GetMFalseOriginAndUnits(&z, &u);
  // The top M value, scaled back to the grid, must not exceed the limit after rounding.
  EXPECT_LE(((0 + N64 / u) - 0) * u, N64);
  // Taken with both a Z and an M grid in place, so the refusals below have something to damage:
  // negative units, an empty Z range and a reversed M range.
  std::vector<double> before = f.Snapshot();
  EXPECT_EQ(f.model.SetZFalseOriginAndUnits(0, -1), VX_E_BAD_VALUE);
  EXPECT_EQ(f.model.SetZDomain(5, 5), E_FAIL);
  EXPECT_EQ(f.model.SetMDomain(5, 0), E_FAIL);
  EXPECT_TRUE(SameValues(f.Snapshot(), before));
  // Clears M alone; the Z grid set earlier has to remain.
  EXPECT_EQ(f.model.SetMDomain(kNaN, 1), S_OK);
  EXPECT_EQ(f.model.HasMPrecision(nullptr), S_FALSE);
  EXPECT_EQ(f.model.HasZPrecision(nullptr), S_OK);
}

TEST(PrecisionModelTolerance, Defaults) {
  // policyDefault is already native, whereas the Z default is 0.001 m divided by zMeters. A grid
  // raises XY to 2 / units when the default is below it: at 100 units 0.02 replaces 0.001, at
  // 10000 units 0.0002 does not. The XY grid has no influence on Z or M.
  struct Case {
    const char* name;
    double xyUnits;  // NaN: no XY grid
    double policyDefault, zMeters;
    double xy, z;
  } cases[] = {
      {"no grid", kNaN, 0.001 / 0.3048, 0.3048, 0.001 / 0.3048, 0.001 / 0.3048},
      {"fine grid keeps the default", 10000, 0.001, 1, 0.001, 0.001},
      {"coarse grid raises it", 100, 0.001, 1, 0.02, 0.001},
      {"degrees", 1e9, 8.983152841195214e-9, 1, 8.983152841195214e-9, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.policy.defaultTolerance = c.policyDefault;
    f.policy.zMeters = c.zMeters;
    if (!std::isnan(c.xyUnits)) {
      ASSERT_EQ(f.model.SetFalseOriginAndUnits(0, 0, c.xyUnits), S_OK);
    }
    EXPECT_EQ(f.model.SetDefaultXYTolerance(), S_OK);
    EXPECT_DOUBLE_EQ(f.model.XYTolerance(), c.xy);
    EXPECT_EQ(f.model.SetDefaultZTolerance(), S_OK);
    EXPECT_DOUBLE_EQ(f.model.ZTolerance(), c.z);
    EXPECT_EQ(f.model.SetDefaultMTolerance(), S_OK);
    EXPECT_DOUBLE_EQ(f.model.MTolerance(), 0.001);
  }
}

TEST(PrecisionModelTolerance, MinimumAndValidity) {
  Fixture f;
  ClearError();
  // Without a grid there are no units to derive a minimum from, so the call fails and the
  // tolerance stays NaN. Its error names ISpatialReferenceFactory3, unlike those of the grid
  // getters.
  EXPECT_EQ(f.model.SetMinimumXYTolerance(), VX_E_EMPTY);
  EXPECT_EQ(TakeError().iid, IID_ISpatialReferenceFactory3);
  EXPECT_TRUE(std::isnan(f.model.XYTolerance()));

  kovaSRToleranceEnum v = kovaSRToleranceValid;
  EXPECT_EQ(f.model.get_XYToleranceValid(&v), S_OK);
  EXPECT_EQ(v, kovaSRToleranceNotSet);
  EXPECT_EQ(f.model.get_MToleranceValid(nullptr), E_POINTER);
  // Without a record the units are NaN: a set tolerance is valid, whatever its value.
  for (double t : {0.001, 1e-30, -1.0}) {
    f.model.put_ZTolerance(t);
    EXPECT_EQ(f.model.get_ZToleranceValid(&v), S_OK);
    EXPECT_EQ(v, kovaSRToleranceValid) << t;
  }
  EXPECT_EQ(f.model.Pair().reference, nullptr);  // asking created none

  // At 10000 units the minimum is 2 / 10000 = 0.0002. A tolerance equal to the minimum is valid,
  // and 0.0001 is too small.
  struct Case {
    double tolerance;
    kovaSRToleranceEnum valid;
  } cases[] = {{kNaN, kovaSRToleranceNotSet}, {0.001, kovaSRToleranceValid}, {0.0002, kovaSRToleranceValid},
               {0.0001, kovaSRToleranceTooSmall}};
  // A second fixture, because the first has no record and there any set tolerance counts as valid.
  Fixture g;
  ASSERT_EQ(g.model.SetFalseOriginAndUnits(0, 0, 10000), S_OK);
  for (const Case& c : cases) {
    // The setter stores a value that is too small as it is; the validity getter merely reports it,
    // and SetMinimumXYTolerance below replaces it.
    g.model.put_XYTolerance(c.tolerance);
    g.model.get_XYToleranceValid(&v);
    EXPECT_EQ(v, c.valid) << c.tolerance;
  }
  EXPECT_EQ(g.model.SetMinimumXYTolerance(), S_OK);
  EXPECT_DOUBLE_EQ(g.model.XYTolerance(), 0.0002);
}

// Partners for the comparisons: spatial references of this library carrying a grid.
void XYGrid(const Ucs& o, bool high, double x, double units) {
  // The width goes first, since changing it later can raise units below 1. A failed ASSERT here
  // returns from this helper only, and the calling test carries on.
  o->put_IsHighPrecision(high ? VARIANT_TRUE : VARIANT_FALSE);
  ASSERT_EQ(o->SetFalseOriginAndUnits(x, 0, units), S_OK);
}

TEST(PrecisionModelCompare, GridsWithinTheirSlack) {
  // The slack in the case names is 4e-9, four grid steps at units 1e9: origins 3e-9 apart are
  // equal, 5e-9 apart are not. Different widths are unequal even with the same origin and units.
  struct Case {
    const char* name;
    bool highMine, highTheirs;
    double xMine, xTheirs, units;
    HRESULT xy;
  } cases[] = {
      {"same", true, true, -400, -400, 1e9, S_OK},
      {"3e-9 apart, slack 4e-9", true, true, -400, -400 + 3e-9, 1e9, S_OK},
      {"5e-9 apart", true, true, -400, -400 + 5e-9, 1e9, S_FALSE},
      {"32 against 64 bit", false, true, 0, 0, 1000, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.model.put_IsHighPrecision(c.highMine ? VARIANT_TRUE : VARIANT_FALSE);
    ASSERT_EQ(f.model.SetFalseOriginAndUnits(c.xMine, 0, c.units), S_OK);
    // Both sides get the same Z grid, so the combined comparison further down depends on XY alone.
    f.model.SetZFalseOriginAndUnits(5, 100);
    Ucs other;
    XYGrid(other, c.highTheirs, c.xTheirs, c.units);
    other->SetZFalseOriginAndUnits(5, 100);
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(f.model.IsXYPrecisionEqual(other.sr(), &eq), c.xy);
    EXPECT_EQ(eq, c.xy == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    // Z and M ignore the widths; M values are NaN on both sides, which counts as no difference.
    EXPECT_EQ(f.model.IsZPrecisionEqual(other.sr(), &eq), S_OK);
    EXPECT_EQ(f.model.IsMPrecisionEqual(other.sr(), nullptr), S_OK);
    EXPECT_EQ(f.model.IsPrecisionEqual(other.sr(), &eq), c.xy);
  }
}

TEST(PrecisionModelCompare, PartnersAndMissingRecords) {
  Fixture f;
  // Freshly made and not asked for its width, so that it carries no record, like the fixture's
  // model.
  Ucs fresh;
  VARIANT_BOOL eq = VARIANT_FALSE;
  // Two without records are equal.
  EXPECT_EQ(f.model.IsPrecisionEqual(fresh.sr(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  // One record only: not equal.
  Ucs withGrid;
  XYGrid(withGrid, true, 0, 1000);
  EXPECT_EQ(f.model.IsXYPrecisionEqual(withGrid.sr(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);

  // Equal XY but different Z: the whole comparison says no.
  ASSERT_EQ(f.model.SetFalseOriginAndUnits(0, 0, 1000), S_OK);
  f.model.SetZFalseOriginAndUnits(0, 10);
  withGrid->SetZFalseOriginAndUnits(0, 20);
  EXPECT_EQ(f.model.IsXYPrecisionEqual(withGrid.sr(), nullptr), S_OK);
  EXPECT_EQ(f.model.IsPrecisionEqual(withGrid.sr(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);

  // Another class of coordinate system, a null partner and a foreign object never compare
  // equal and never fail; the foreign object's handle is not read.
  f.policy.comparable = false;
  Ucs same;
  same->put_IsHighPrecision(VARIANT_TRUE);
  same->SetFalseOriginAndUnits(0, 0, 1000);
  EXPECT_EQ(f.model.IsXYPrecisionEqual(same.sr(), &eq), S_FALSE);
  // The same partner is equal once the policy allows it, which shows that the refusal above came
  // from the policy and not from the grids.
  f.policy.comparable = true;
  EXPECT_EQ(f.model.IsXYPrecisionEqual(same.sr(), &eq), S_OK);
  EXPECT_EQ(f.model.IsXYPrecisionEqual(nullptr, &eq), S_FALSE);
  ForeignSpatialReference foreign;
  // Reset to true so that the written VARIANT_FALSE is visible.
  eq = VARIANT_TRUE;
  EXPECT_EQ(f.model.IsPrecisionEqual(&foreign, &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(f.model.IsZPrecisionEqual(&foreign, nullptr), S_FALSE);
}

TEST(PrecisionModelCompare, TolerancesExactly) {
  // Tolerances have no slack: 0.001 and 0.0011 differ. Two unset ones are equal, and one unset
  // against one set is not.
  struct Case {
    double mine, theirs;
    HRESULT hr;
  } cases[] = {{kNaN, kNaN, S_OK}, {0.001, kNaN, S_FALSE}, {kNaN, 0.001, S_FALSE},
               {0.001, 0.0011, S_FALSE}, {0.001, 0.001, S_OK}};
  for (const Case& c : cases) {
    Fixture f;
    f.policy.comparable = false;  // tolerances compare across classes
    Ucs other;
    // No grid is set on either side; tolerances can be stored and compared without one.
    f.model.put_MTolerance(c.mine);
    other->put_MTolerance(c.theirs);
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(f.model.IsMToleranceEqual(other.sr(), &eq), c.hr) << c.mine << " " << c.theirs;
    EXPECT_EQ(eq, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
  }
  Fixture f;
  Ucs other;
  VARIANT_BOOL eq;
  // Stricter than the grid comparisons, which answer S_FALSE for a null partner and accept a null
  // result pointer.
  EXPECT_EQ(f.model.IsXYToleranceEqual(nullptr, &eq), E_POINTER);
  EXPECT_EQ(f.model.IsXYToleranceEqual(other.sr(), nullptr), E_POINTER);
  ForeignSpatialReference foreign;  // no tolerance interface
  EXPECT_EQ(f.model.IsZToleranceEqual(&foreign, &eq), S_FALSE);
}

TEST(PrecisionModelCopy, CopyPairAndDrop) {
  Fixture src;
  // The source gets settings that differ from a new model's, so that each one the copy misses
  // would show.
  src.model.put_IsHighPrecision(VARIANT_FALSE);
  ASSERT_EQ(src.model.SetDomain(-5, 5, -5, 5), S_OK);
  ASSERT_EQ(src.model.SetMDomain(0, 100), S_OK);
  src.model.put_ZTolerance(0.125);
  src.model.put_UsePrecision(VARIANT_FALSE);
  src.model.put_PrecisionLocked(VARIANT_TRUE);

  Fixture dst;
  ASSERT_EQ(dst.model.CopyFrom(src.model), S_OK);
  EXPECT_TRUE(SameValues(dst.Snapshot(), src.Snapshot()));
  // The lock stays behind although the source is locked.
  EXPECT_FALSE(dst.model.Locked());
  EXPECT_NE(dst.model.Pair().reference, src.model.Pair().reference);
  // The copy's record is its own.
  dst.model.SetDomain(0, 1, 0, 1);
  EXPECT_FALSE(SameValues(dst.Snapshot(), src.Snapshot()));

  Fixture pairOnly;
  // A value the source does not have, to show that copying the pair leaves tolerances alone while
  // grids and the UsePrecision switch come across.
  pairOnly.model.put_XYTolerance(3);
  ASSERT_EQ(pairOnly.model.CopyPairFrom(&src.model.Pair()), S_OK);
  EXPECT_EQ(pairOnly.model.HasMPrecision(nullptr), S_OK);
  EXPECT_EQ(pairOnly.model.get_UsePrecision(nullptr), S_FALSE);
  EXPECT_EQ(pairOnly.model.XYTolerance(), 3);  // tolerances stay
  HxCoordRefEx none;
  // Copying an empty pair removes the record and the grid flags the target had.
  ASSERT_EQ(pairOnly.model.CopyPairFrom(&none), S_OK);
  EXPECT_EQ(pairOnly.model.Pair().reference, nullptr);
  EXPECT_EQ(pairOnly.model.HasXYPrecision(nullptr), S_FALSE);

  // Removes the record and clears the low three flag bits, but keeps the UsePrecision setting and
  // the tolerances.
  src.model.DropGrid();
  EXPECT_EQ(src.model.Pair().reference, nullptr);
  EXPECT_EQ(src.model.Pair().flags & 0x07, 0);
  EXPECT_EQ(src.model.get_UsePrecision(nullptr), S_FALSE);
  EXPECT_EQ(src.model.ZTolerance(), 0.125);
}

// Only the Z and M values move when no points are given, each only with its grid; the
// substitute points sit on the stack up to 100 and on the heap above.
TEST(PrecisionModelSnap, ValuesWithoutPoints) {
  // 100 and 101 lie on either side of the switch from stack to heap; 1 and 5000 cover the smallest
  // and a large request.
  for (LONG count : {1, 100, 101, 5000}) {
    SCOPED_TRACE(count);
    Fixture f;
    f.model.put_IsHighPrecision(VARIANT_FALSE);
    ASSERT_EQ(f.model.SetFalseOriginAndUnits(0, 0, 4), S_OK);
    ASSERT_EQ(f.model.SetMFalseOriginAndUnits(0, 2), S_OK);
    std::vector<double> ms(static_cast<size_t>(count), 0.3), zs(static_cast<size_t>(count), 0.3);
    ASSERT_EQ(f.model.ApplyPrecision(count, nullptr, ms.data(), zs.data()), S_OK);
    // With M units 2, 0.3 * 2 = 0.6 rounds to 1 and becomes 0.5. First and last are checked so
    // that a loop stopping short is noticed. Z has no grid here and keeps 0.3.
    EXPECT_EQ(ms.front(), 0.5);
    EXPECT_EQ(ms.back(), 0.5);
    EXPECT_EQ(zs.back(), 0.3);
  }
  Fixture none;
  double ms[1] = {0.3};
  ClearError();
  // Without any record both calls fail with E_FAIL, but this one leaves no error record while
  // ApplyXYPrecision does.
  EXPECT_EQ(none.model.ApplyPrecision(1, nullptr, ms, nullptr), E_FAIL);
  EXPECT_FALSE(TakeError().present);
  WKSPoint p[1] = {{1, 1}};
  EXPECT_EQ(none.model.ApplyXYPrecision(1, p), E_FAIL);
  EXPECT_TRUE(TakeError().present);
}

// The SAFEARRAY forms check every array before touching any value and unlock what they lock.
TEST(PrecisionModelSnap, SafeArrays) {
  Fixture f;
  f.model.put_IsHighPrecision(VARIANT_FALSE);
  ASSERT_EQ(f.model.SetFalseOriginAndUnits(0, 0, 4), S_OK);
  ASSERT_EQ(f.model.SetZFalseOriginAndUnits(0, 1), S_OK);
  ASSERT_EQ(f.model.SetMFalseOriginAndUnits(0, 1), S_OK);
  // VT_DECIMAL elements are 16 bytes, the size of a point of two doubles, so the array can carry
  // WKSPoint values.
  SAFEARRAY* points = SafeArrayCreateVector(VT_DECIMAL, 0, 3);
  auto* pd = static_cast<WKSPoint*>(points->pvData);
  for (int i = 0; i < 3; ++i) pd[i] = {i + 0.1, i + 0.2};
  SAFEARRAY* ms = SafeArrayCreateVector(VT_R8, 0, 3);
  SAFEARRAY* shortZ = SafeArrayCreateVector(VT_R8, 0, 2);
  SAFEARRAY* floats = SafeArrayCreateVector(VT_R4, 0, 3);
  SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 3);
  SAFEARRAY* zs = SafeArrayCreateVector(VT_R8, 0, 3);
  static_cast<double*>(zs->pvData)[0] = 0.4;
  // A valid pointer to a null array, which is a different case from a null pointer; both are
  // answered with E_POINTER.
  SAFEARRAY* nothing = nullptr;
  struct Case {
    const char* name;
    SAFEARRAY **p, **m, **z;
    HRESULT hr;
  } cases[] = {
      {"Z shorter than the points", &points, &ms, &shortZ, E_INVALIDARG},
      {"4-byte M values", &points, &ms, &floats, E_INVALIDARG},
      {"points of strings", &strings, &ms, &zs, E_INVALIDARG},
      {"null M array", &points, &nothing, &zs, E_POINTER},
      {"null points pointer", nullptr, &ms, &zs, E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.model.ApplyPrecision(c.p, c.m, c.z), c.hr);
    // The first point would move to 0 if it were snapped, so an unchanged 0.1 shows that the
    // refusal came before any write.
    EXPECT_EQ(pd[0].X, 0.1);  // nothing touched
    EXPECT_EQ(static_cast<double*>(zs->pvData)[0], 0.4);
  }
  EXPECT_EQ(f.model.ApplyXYPrecision(&strings), E_INVALIDARG);
  EXPECT_EQ(f.model.ApplyXYPrecision(&nothing), E_POINTER);
  EXPECT_EQ(f.model.ApplyPrecision(&points, &ms, &zs), S_OK);
  // At 4 units per coordinate 0.1 scales to 0.4 and rounds to 0, while 0.2 scales to 0.8, rounds
  // to 1 and becomes 0.25. The Z value 0.4 at units 1 becomes 0.
  EXPECT_EQ(pd[0].X, 0.0);
  EXPECT_EQ(pd[0].Y, 0.25);
  EXPECT_EQ(static_cast<double*>(zs->pvData)[0], 0.0);
  for (SAFEARRAY* a : {points, ms, shortZ, floats, strings, zs}) {
    // Covers the refused calls too: a lock left behind would show here and would also make
    // SafeArrayDestroy fail.
    EXPECT_EQ(a->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  }
}

// A refused operation inside a transaction is undone with everything the transaction saw.
TEST(PrecisionModelCopy, TransactionRestoresUnlessCommitted) {
  Fixture f;
  ASSERT_EQ(f.model.SetDomain(0, 10, 0, 10), S_OK);
  std::vector<double> before = f.Snapshot();
  {
    // The inner block matters: the restore happens in the destructor, so the model can be checked
    // only after the closing brace.
    PrecisionModel::Transaction t(f.model);
    ASSERT_EQ(t.Status(), S_OK);
    // Changes the grid and a tolerance, so that the restore has to cover the record as well as the
    // values kept beside it.
    f.model.SetDomain(0, 1000, 0, 1000);
    f.model.put_ZTolerance(4);
  }
  EXPECT_TRUE(SameValues(f.Snapshot(), before));
  {
    PrecisionModel::Transaction t(f.model);
    f.model.put_ZTolerance(4);
    // Without this call the destructor would put the old tolerance back.
    t.Commit();
  }
  EXPECT_EQ(f.model.ZTolerance(), 4);
}

}  // namespace

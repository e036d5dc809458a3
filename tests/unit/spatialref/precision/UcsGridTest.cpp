// Grids, domains, resolutions and tolerances of the precision model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "UcsTestUtil.h"
#include "framework/ResultCodes.h"

using KOVA::UnknownCoordinateSystem;
using KOVA::g_SelectDefaultGrid;

using namespace vxtest;
using namespace vxtest::spatialref;

namespace {

// Checks how a coordinate system without a projection turns domains, origins with units, and
// resolutions into a grid, and what tolerance comes with it. The tests set the precision kind
// first where it matters, call one setter, then read the same grid back through the domain, units,
// resolution and tolerance getters, so the views must agree. Objects start without a grid, and a
// first grid installs a tolerance that later grids leave alone. Further tests cover refusals,
// which must leave the saved bytes unchanged, and the shared default grids picked by extent, also
// from several threads.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The result of the call is not checked, so the object passed in must already have an XY grid.
double XYUnits(const Ucs& o) {
  double x, y, u;
  o->GetFalseOriginAndUnits(&x, &y, &u);
  return u;
}

// The order of the calls matters: questions about the missing reference come first, because asking
// for the kind creates one and they would then get other answers.
TEST(UnknownCoordinateSystemGrid, NewObject) {
  Ucs o;
  VARIANT_BOOL b = VARIANT_TRUE;
  // The answer comes back twice, as S_OK or S_FALSE and through the pointer, and the pointer may
  // be null. The variable starts as VARIANT_TRUE so that a getter that writes nothing would be
  // noticed.
  EXPECT_EQ(o->HasXYPrecision(&b), S_FALSE);
  EXPECT_EQ(b, VARIANT_FALSE);
  EXPECT_EQ(o->HasZPrecision(nullptr), S_FALSE);
  double r = 0;
  EXPECT_EQ(o->get_XYResolution(VARIANT_TRUE, &r), S_OK);
  // A missing grid is no error for this getter: it succeeds and hands out NaN.
  EXPECT_TRUE(std::isnan(r));
  // Starts as 1 to prove that the failing getter still writes 0.
  LONG_PTR impl = 1;
  EXPECT_EQ(o->get_PrecisionImpl(&impl), VX_E_EMPTY);
  EXPECT_EQ(impl, 0);
  ErrorRecord e = TakeError();
  EXPECT_TRUE(e.present);
  EXPECT_EQ(e.iid, IID_ISpatialReference);
  EXPECT_EQ(e.source, L"\"kova.UnknownCoordinateSystem\"");
  // Asking for the kind creates a 64-bit reference.
  EXPECT_EQ(o->get_IsHighPrecision(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_EQ(o->get_PrecisionImpl(&impl), S_OK);
  EXPECT_NE(impl, 0);
  EXPECT_EQ(o->get_UsePrecision(nullptr), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(o->get_Name(&name), S_OK);
  EXPECT_STREQ(name, L"Unknown");
  SysFreeString(name);
}

// VARIANT_TRUE is -1, so the value 1 is not taken as true and switches the flag off, which a new
// object has on.
TEST(UnknownCoordinateSystemGrid, UsePrecisionIsSetOnlyByTrue) {
  Ucs o;
  EXPECT_EQ(o->put_UsePrecision(1), S_OK);
  EXPECT_EQ(o->get_UsePrecision(nullptr), S_FALSE);
  o->put_UsePrecision(VARIANT_TRUE);
  EXPECT_EQ(o->get_UsePrecision(nullptr), S_OK);
}

struct DomainCase {
  const char* name;
  bool high;
  double xMin, xMax, yMin, yMax;
  HRESULT hr;
  // Set to NaN, this field also tells the test to expect a refusal instead of comparing units.
  double units;  // expected XY units (relative 1e-12); NaN: no grid afterwards
};

// The longer side fixes the units for both axes: 100 by 50 gives N32 / 100, and Y is stretched to
// 100. A side of 1e17 would need fewer than one unit per map unit, so the units stop at 1. An
// inverted box also ends at 1 and keeps its given minimum, so its X domain runs from 10 to 10 +
// N32.
const DomainCase kDomainCases[] = {
    {"32-bit, longer side in X", false, 0, 100, 0, 50, S_OK, N32 / 100},
    {"64-bit square", true, -1, 1, -1, 1, S_OK, N64 / 2},
    {"side too long: units 1", true, 0, 1e17, 0, 1e17, S_OK, 1},
    {"inverted: units 1", false, 10, 0, 10, 0, S_OK, 1},
    {"empty", false, 5, 5, 5, 5, E_FAIL, kNaN},
    {"infinite", false, -kInf, kInf, 0, 1, E_FAIL, kNaN},
    {"NaN", true, kNaN, 1, 0, 1, E_INVALIDARG, kNaN},
};

TEST(UnknownCoordinateSystemGrid, SetDomainTable) {
  for (const DomainCase& c : kDomainCases) {
    SCOPED_TRACE(c.name);
    Ucs o;
    // The kind must be chosen before the domain, since it decides whether N32 or N64 steps are
    // spread over the longer side.
    o->put_IsHighPrecision(c.high ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(o->SetDomain(c.xMin, c.xMax, c.yMin, c.yMax), c.hr);
    bool grid = !std::isnan(c.units);
    EXPECT_EQ(o->HasXYPrecision(nullptr), grid ? S_OK : S_FALSE);
    if (!grid) {
      // Nothing claims a grid after a refusal, and the tolerance stays unset.
      double t = 0;
      o->get_XYTolerance(&t);
      EXPECT_TRUE(std::isnan(t));
      continue;
    }
    double x, y, u;
    ASSERT_EQ(o->GetFalseOriginAndUnits(&x, &y, &u), S_OK);
    EXPECT_EQ(x, c.xMin);
    EXPECT_EQ(y, c.yMin);
    EXPECT_NEAR(u, c.units, c.units * 1e-12);
    double n = c.high ? N64 : N32;
    double x0, x1, y0, y1;
    ASSERT_EQ(o->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_EQ(x0, c.xMin);
    // The upper end is derived from origin and units, not stored as given. This is why the 50 of
    // the first row comes back as 100, and why the inverted row gets a valid domain.
    EXPECT_DOUBLE_EQ(x1, c.xMin + n / u);
    EXPECT_DOUBLE_EQ(y1 - y0, x1 - x0);  // square
    // The top grid coordinate does not pass N.
    if (c.high) {
      // Rounding in x0 + n / u can push the product past n. The comparison is therefore exact
      // here, while the units themselves are only held to a relative 1e-12.
      EXPECT_LE(((x0 + n / u) - x0) * u, n);
    }
    // The minimum tolerance came with the grid.
    double t = 0;
    o->get_XYTolerance(&t);
    // The minimum is two resolutions. For the first row, with units N32 / 100, that is 200 / N32.
    EXPECT_DOUBLE_EQ(t, 2 / u);
  }
  Ucs o;
  o->put_IsHighPrecision(VARIANT_FALSE);
  o->SetDomain(0, 100, 0, 50);
  double x0, x1, y0, y1;
  o->GetDomain(&x0, &x1, &y0, &y1);
  EXPECT_DOUBLE_EQ(x1, 100);
  EXPECT_DOUBLE_EQ(y1, 100);
}

// The horizon is centred on zero and its size follows from the default resolution of the kind:
// 0.0001 with N64 steps, 0.001 with N32 steps. The units are the reciprocals, 10000 and 1000.
TEST(UnknownCoordinateSystemGrid, HorizonOfBothKinds) {
  Ucs high;
  ASSERT_EQ(high->ConstructFromHorizon(), S_OK);
  double x0, x1, y0, y1;
  high->GetDomain(&x0, &x1, &y0, &y1);
  EXPECT_EQ(x0, -N64 * 0.0001 / 2);
  EXPECT_DOUBLE_EQ(x1, N64 * 0.0001 / 2);
  EXPECT_DOUBLE_EQ(XYUnits(high), 10000);

  Ucs low;
  // Has to come before the horizon is built, because a new object would otherwise take the 64-bit
  // one.
  low->put_IsHighPrecision(VARIANT_FALSE);
  ASSERT_EQ(low->ConstructFromHorizon(), S_OK);
  low->GetDomain(&x0, &x1, &y0, &y1);
  EXPECT_EQ(y0, -N32 * 0.001 / 2);
  EXPECT_DOUBLE_EQ(y1, N32 * 0.001 / 2);
  double r = 0;
  low->get_XYResolution(VARIANT_FALSE, &r);
  EXPECT_DOUBLE_EQ(r, 0.001);
}

TEST(UnknownCoordinateSystemGrid, FalseOriginAndUnits) {
  Ucs o;
  ASSERT_EQ(o->SetFalseOriginAndUnits(3, 4, 0.5), S_OK);  // small units are kept
  EXPECT_EQ(XYUnits(o), 0.5);
  o->put_IsHighPrecision(VARIANT_FALSE);  // and raised to 1 by a change of kind
  double x, y, u;
  o->GetFalseOriginAndUnits(&x, &y, &u);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(u, 1);
  ASSERT_EQ(o->SetFalseOriginAndUnits(0, 0, 1000), S_OK);
  EXPECT_EQ(XYUnits(o), 1000);
  double t = 0;
  o->get_XYTolerance(&t);
  // Units 0.5 gave 2 / 0.5 = 4. The later units 1 and 1000 would give 2 and 0.002, so the value
  // shows that a tolerance once present is not recomputed.
  EXPECT_EQ(t, 2 / 0.5);  // installed by the first grid, kept by the later ones

  Ucs preset;
  // A tolerance set before there is a grid counts as present too: 0.5 stays, although units 1000
  // would install 0.002.
  preset->put_XYTolerance(0.5);
  preset->SetFalseOriginAndUnits(0, 0, 1000);
  preset->get_XYTolerance(&t);
  EXPECT_EQ(t, 0.5);
  // NaN has its own result code here; infinite or negative values are answered with VX_E_BAD_VALUE
  // in the table of refused setters.
  EXPECT_EQ(preset->SetFalseOriginAndUnits(0, kNaN, 1), E_INVALIDARG);
  EXPECT_EQ(TakeError().iid, IID_ISpatialReference);
}

TEST(UnknownCoordinateSystemGrid, XYResolutionKeepsTheLowerLeftCorner) {
  Ucs o;
  o->put_IsHighPrecision(VARIANT_FALSE);
  o->SetFalseOriginAndUnits(10, 20, 50);
  // Zero asks for the default resolution of the kind, 0.001 for 32 bits. The units go from 50 to
  // 1000, the corner (10, 20) stays, and the upper ends move to N32 * 0.001 beyond it.
  ASSERT_EQ(o->put_XYResolution(VARIANT_FALSE, 0), S_OK);
  double r = 0;
  o->get_XYResolution(VARIANT_FALSE, &r);
  EXPECT_NEAR(r, 0.001, 1e-15);
  double x0, x1, y0, y1;
  o->GetDomain(&x0, &x1, &y0, &y1);
  EXPECT_EQ(x0, 10);
  EXPECT_EQ(y0, 20);
  EXPECT_NEAR(x1, 10 + N32 * 0.001, 1e-6);
  EXPECT_NEAR(y1, 20 + N32 * 0.001, 1e-6);

  // Without a grid the horizon comes first; 64-bit default resolution.
  Ucs fresh;
  ASSERT_EQ(fresh->SetDefaultXYResolution(), S_OK);
  fresh->get_XYResolution(VARIANT_FALSE, &r);
  EXPECT_NEAR(r, 0.0001, 1e-16);
}

TEST(UnknownCoordinateSystemGrid, ZAndMResolutionsAndOrigins) {
  Ucs o;
  // There is no Z grid yet, so the origin falls back to -100000. A resolution of 2 means units
  // 0.5, which are raised to 1; the resolution really in force is then 1.
  ASSERT_EQ(o->put_ZResolution(VARIANT_TRUE, 2), S_OK);  // units 0.5 raised to 1
  double z, u;
  ASSERT_EQ(o->GetZFalseOriginAndUnits(&z, &u), S_OK);
  EXPECT_EQ(z, -100000);
  EXPECT_EQ(u, 1);
  ASSERT_EQ(o->SetDefaultMResolution(), S_OK);
  double r = 0;
  o->get_MResolution(&r);
  EXPECT_DOUBLE_EQ(r, 0.0001);
  double m0, m1;
  // The object is 64-bit because no kind was chosen, so M spans N64 steps of 0.0001 from the
  // fallback origin.
  ASSERT_EQ(o->GetMDomain(&m0, &m1), S_OK);
  EXPECT_EQ(m0, -100000);
  EXPECT_DOUBLE_EQ(m1, -100000 + N64 / 10000);

  // NaN clears the dimension without an error.
  EXPECT_EQ(o->SetZFalseOriginAndUnits(kNaN, 1000), S_OK);
  EXPECT_EQ(o->HasZPrecision(nullptr), S_FALSE);
  // The getter fails on the cleared dimension but still overwrites both outputs with NaN, so no
  // stale domain is left in them.
  EXPECT_EQ(o->GetZDomain(&z, &u), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(z) && std::isnan(u));

  ASSERT_EQ(o->SetZDomain(0, 1000), S_OK);
  double z0, z1;
  o->GetZDomain(&z0, &z1);
  EXPECT_EQ(z0, 0);
  EXPECT_DOUBLE_EQ(z1, 1000);
  o->GetZFalseOriginAndUnits(&z, &u);
  EXPECT_LE((z0 + N64 / u - z0) * u, N64);
  double t = 0;
  o->get_ZTolerance(&t);
  // The NaN above removed the grid but not the tolerance. Had it been cleared as well, the domain
  // 0 to 1000 would have installed 2000 / N64 instead.
  EXPECT_EQ(t, 2);  // installed with the first Z grid (units 1), kept since
}

// A refused setter leaves the whole object as it was: no grid claimed, no tolerance moved.
TEST(UnknownCoordinateSystemGrid, RefusedSettersChangeNothing) {
  // Each row wraps one setter call. The last one passes a positive, finite resolution whose
  // reciprocal, about 1e320, overflows a double, so no finite domain can be built from it.
  struct Case {
    const char* name;
    std::function<HRESULT(UnknownCoordinateSystem*)> op;
    HRESULT hr;
  } cases[] = {
      {"empty domain", [](auto* o) { return o->SetDomain(5, 5, 5, 5); }, E_FAIL},
      {"infinite domain", [](auto* o) { return o->SetDomain(-kInf, kInf, 0, 1); }, E_FAIL},
      {"infinite units", [](auto* o) { return o->SetFalseOriginAndUnits(0, 0, kInf); }, VX_E_BAD_VALUE},
      {"negative units", [](auto* o) { return o->SetFalseOriginAndUnits(0, 0, -1); }, VX_E_BAD_VALUE},
      {"infinite origin", [](auto* o) { return o->SetFalseOriginAndUnits(kInf, 0, 1); }, VX_E_BAD_VALUE},
      {"negative Z units", [](auto* o) { return o->SetZFalseOriginAndUnits(0, -1); }, VX_E_BAD_VALUE},
      {"empty Z domain", [](auto* o) { return o->SetZDomain(5, 5); }, E_FAIL},
      {"inverted M domain", [](auto* o) { return o->SetMDomain(5, 0); }, E_FAIL},
      {"NaN resolution", [](auto* o) { return o->put_XYResolution(VARIANT_TRUE, kNaN); }, E_INVALIDARG},
      {"negative resolution", [](auto* o) { return o->put_XYResolution(VARIANT_TRUE, -1); }, E_INVALIDARG},
      {"negative Z resolution", [](auto* o) { return o->put_ZResolution(VARIANT_TRUE, -1); }, E_INVALIDARG},
      {"NaN M resolution", [](auto* o) { return o->put_MResolution(kNaN); }, E_INVALIDARG},
      {"resolution with no finite domain",
       [](auto* o) { return o->put_XYResolution(VARIANT_TRUE, 1e-320); }, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ucs o;
    // The starting state has XY and Z grids but only a tolerance for M. A refused M setter could
    // thus be caught claiming a grid, and a refused XY or Z setter replacing one.
    o->put_IsHighPrecision(VARIANT_FALSE);
    o->SetDomain(0, 1000, 0, 1000);
    o->SetZDomain(0, 10);
    o->put_MTolerance(0.25);
    std::vector<uint8_t> before = SavedBytes(o.get(), 2);
    // Drops what earlier calls left behind, so the record found below must come from the setter
    // under test.
    ClearError();
    EXPECT_EQ(c.op(o.get()), c.hr);
    EXPECT_TRUE(TakeError().present);
    // Comparing the saved form covers grids, tolerances and names in one go, instead of asking
    // getter by getter.
    EXPECT_EQ(SavedBytes(o.get(), 2), before);
    EXPECT_EQ(o->HasMPrecision(nullptr), S_FALSE);
  }
  // Also on an object without any grid: a refusal creates no reference.
  Ucs fresh;
  EXPECT_EQ(fresh->SetDomain(1, 1, 1, 1), E_FAIL);
  LONG_PTR impl = 0;
  EXPECT_EQ(fresh->get_PrecisionImpl(&impl), VX_E_EMPTY);
}

TEST(UnknownCoordinateSystemTolerance, DefaultsMinimumsAndValidity) {
  Ucs o;
  kovaSRToleranceEnum v = kovaSRToleranceValid;
  // The three getters share one signature, so a list of member pointers runs the same check over
  // X/Y, Z and M.
  for (auto get : {&UnknownCoordinateSystem::get_XYToleranceValid, &UnknownCoordinateSystem::get_ZToleranceValid,
                   &UnknownCoordinateSystem::get_MToleranceValid}) {
    EXPECT_EQ((o.get()->*get)(&v), S_OK);
    EXPECT_EQ(v, kovaSRToleranceNotSet);
  }

  o->put_IsHighPrecision(VARIANT_FALSE);
  o->SetDomain(0, 100, 0, 100);
  double t = 0;
  o->get_XYTolerance(&t);
  EXPECT_EQ(t, 2 / (N32 / 100));
  o->get_XYToleranceValid(&v);
  EXPECT_EQ(v, kovaSRToleranceValid);

  // The default tolerance is 0.001 unless the minimum of two resolutions is larger. Units 1000
  // have the minimum 0.002, so 0.001 is too small and the default becomes 0.002. Units 10000 have
  // the minimum 0.0002, so 0.001 is valid and also the default.
  struct Case {
    double units, put, validAfterPut, afterDefault;
  } cases[] = {{1000, 0.001, kovaSRToleranceTooSmall, 0.002}, {10000, 0.001, kovaSRToleranceValid, 0.001}};
  for (const Case& c : cases) {
    Ucs g;
    g->SetFalseOriginAndUnits(0, 0, c.units);
    g->put_XYTolerance(c.put);
    g->get_XYToleranceValid(&v);
    EXPECT_EQ(v, c.validAfterPut) << c.units;
    EXPECT_EQ(g->SetDefaultXYTolerance(), S_OK);
    g->get_XYTolerance(&t);
    EXPECT_DOUBLE_EQ(t, c.afterDefault) << c.units;
  }

  // Without Z precision: the default is 0.001, the minimum refuses and keeps the value.
  Ucs z;
  EXPECT_EQ(z->SetDefaultZTolerance(), S_OK);
  z->get_ZTolerance(&t);
  EXPECT_EQ(t, 0.001);
  z->put_ZTolerance(0.7);
  ClearError();
  // A minimum is derived from the resolution, so it cannot be computed without a Z grid, unlike
  // the default above. The error record names a different interface than the grid setters do.
  EXPECT_EQ(z->SetMinimumZTolerance(), VX_E_EMPTY);
  EXPECT_EQ(TakeError().iid, IID_ISpatialReferenceFactory3);
  z->get_ZTolerance(&t);
  EXPECT_EQ(t, 0.7);

  // Values are stored as given.
  Ucs m;
  m->SetMFalseOriginAndUnits(0, 1000);
  // The setter does not judge the value; only the validity getter compares it with the minimum,
  // here 0.002.
  m->put_MTolerance(-1);
  m->get_MTolerance(&t);
  EXPECT_EQ(t, -1);
  m->get_MToleranceValid(&v);
  EXPECT_EQ(v, kovaSRToleranceTooSmall);
}

// Two unset tolerances count as equal although NaN == NaN is false. The second value put into b is
// the next double above 0.001, so even one step in the last place makes a difference.
TEST(UnknownCoordinateSystemTolerance, EqualityIsExact) {
  Ucs a, b;
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(a->IsXYToleranceEqual(b.sr(), &eq), S_OK);  // both NaN
  EXPECT_EQ(eq, VARIANT_TRUE);
  a->put_XYTolerance(0.001);
  EXPECT_EQ(a->IsXYToleranceEqual(b.sr(), &eq), S_FALSE);
  b->put_XYTolerance(0.0010000000000000002);
  EXPECT_EQ(a->IsXYToleranceEqual(b.sr(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  b->put_XYTolerance(0.001);
  EXPECT_EQ(a->IsXYToleranceEqual(b.sr(), &eq), S_OK);
  EXPECT_EQ(a->IsZToleranceEqual(nullptr, &eq), E_POINTER);
  EXPECT_EQ(a->IsMToleranceEqual(b.sr(), nullptr), E_POINTER);
}

// The lower X corner identifies which grid was picked. A box reaching 2^40 gets the grid that
// starts at -2^41, and one reaching -2^48 the grid at -2^49. A box of 1e16 to either side gets a
// grid starting at its own corner.
TEST(UnknownCoordinateSystemDefaultGrid, FirstGridThatHoldsTheExtent) {
  struct Case {
    WKSEnvelope extent;
    double xMin;
  } cases[] = {
      {{-1, -1, 1, 1}, -std::ldexp(1.0, 33)},
      {{0, 0, std::ldexp(1.0, 40), 1}, -std::ldexp(1.0, 41)},
      {{-std::ldexp(1.0, 48), 0, 0, 1}, -std::ldexp(1.0, 49)},
      {{-1e16, -1e16, 1e16, 1e16}, -1e16},  // beyond every grid: a grid of its own
  };
  for (const Case& c : cases) {
    ISpatialReference* grid = nullptr;
    // The caller receives a reference of its own and must release it, also when the grid is a
    // shared one.
    g_SelectDefaultGrid(c.extent, &grid);
    ASSERT_NE(grid, nullptr);
    double x0, x1, y0, y1;
    ASSERT_EQ(grid->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_EQ(x0, c.xMin);
    EXPECT_EQ(grid->HasZPrecision(nullptr), S_OK);
    IControlPrecision2* control = nullptr;
    ASSERT_EQ(grid->QueryInterface(IID_IControlPrecision2, reinterpret_cast<void**>(&control)), S_OK);
    VARIANT_BOOL high = VARIANT_FALSE;
    control->get_IsHighPrecision(&high);
    EXPECT_EQ(high, VARIANT_TRUE);
    control->Release();
    grid->Release();
  }
}

// The shared grids are built and chosen under the library's lock from any thread.
TEST(UnknownCoordinateSystemDefaultGrid, SeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        // The sides run through 2^30 to 2^44, shifted by the thread number, so that the threads
        // ask for different sizes at about the same time.
        double side = std::ldexp(1.0, 30 + (i + t) % 15);
        ISpatialReference* grid = nullptr;
        g_SelectDefaultGrid(WKSEnvelope{-side, -side, side, side}, &grid);
        // A failed ASSERT returns from the lambda only, so the other threads carry on and the join
        // below is still reached.
        ASSERT_NE(grid, nullptr);
        double x0, x1, y0, y1;
        grid->GetDomain(&x0, &x1, &y0, &y1);
        EXPECT_LE(x0, -side);
        grid->Release();
      }
    });
  }
  // Must happen before the vector goes away, since destroying a thread that is still joinable ends
  // the process.
  for (std::thread& th : threads) th.join();
}

}  // namespace

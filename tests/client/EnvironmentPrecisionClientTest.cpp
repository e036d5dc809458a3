// High- and low-precision copies of spatial references as a client meets them: the halving
// counts and what they give, the refusals (counts below -2 or beyond the grid's range, the
// wrong kind of source, extents wider than the 32-bit grid), the source never changed, and
// the resolutions listed by count.
#include <cmath>
#include <limits>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/srfactory.h"

namespace {

constexpr double kLimit32 = 2147483645.0;
constexpr double kLimit64 = 9007199254740990.0;

struct Grid {
  double x = 0, y = 0, u = 0, z = 0, zu = 0, m = 0, mu = 0;
  bool high = false;
  bool operator==(const Grid& o) const {
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(x, o.x) && same(y, o.y) && same(u, o.u) && same(z, o.z) && same(zu, o.zu) && same(m, o.m) &&
           same(mu, o.mu) && high == o.high;
  }
};

Grid GridOf(ISpatialReference* sr) {
  Grid g;
  sr->GetFalseOriginAndUnits(&g.x, &g.y, &g.u);
  sr->GetZFalseOriginAndUnits(&g.z, &g.zu);
  sr->GetMFalseOriginAndUnits(&g.m, &g.mu);
  VARIANT_BOOL high = VARIANT_FALSE;
  As<IControlPrecision2>(sr)->get_IsHighPrecision(&high);
  g.high = high != VARIANT_FALSE;
  return g;
}

class EnvironmentPrecision : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    env = New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ASSERT_TRUE(env);
    impl = As<ISpatialReferenceFactoryImpl>(env.Get());
  }
  void TearDown() override {
    env.Reset();
    impl.Reset();
    VexaClient::TearDown();
  }

  // UTM 33N on a 32-bit grid of millimetres from (0, 0), Z and M of 1e-4 from -100000.
  ComPtr<ISpatialReference> LowSource(bool withZ = true) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(env->CreateSpatialReference(32633, sr.Address()), S_OK);
    EXPECT_EQ(As<IControlPrecision2>(sr.Get())->put_IsHighPrecision(VARIANT_FALSE), S_OK);
    EXPECT_EQ(sr->SetFalseOriginAndUnits(0, 0, 1000), S_OK);
    if (withZ) {
      EXPECT_EQ(sr->SetZFalseOriginAndUnits(-100000, 10000), S_OK);
    }
    EXPECT_EQ(sr->SetMFalseOriginAndUnits(-100000, 10000), S_OK);
    return sr;
  }
  ComPtr<ISpatialReference> High(ISpatialReference* source, LONG xy, LONG z, LONG m, HRESULT expected = S_OK) {
    ComPtr<ISpatialReference> out;
    EXPECT_EQ(env->ConstructHighPrecisionSpatialReference(source, xy, z, m, out.Address()), expected)
        << xy << " " << z << " " << m;
    EXPECT_EQ(static_cast<bool>(out), expected == S_OK);
    return out;
  }
  ComPtr<IEnvelope> Extent(ISpatialReference* sr, double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    if (!e) return e;
    EXPECT_EQ(e->putref_SpatialReference(sr), S_OK);
    if (!std::isnan(x0)) {
      EXPECT_EQ(e->PutCoords(x0, y0, x1, y1), S_OK);
    }
    return e;
  }
  ComPtr<ISpatialReference> Low(bool preserve, ISpatialReference* source, IEnvelope* extent,
                                HRESULT expected = S_OK) {
    ComPtr<ISpatialReference> out;
    EXPECT_EQ(env->ConstructLowPrecisionSpatialReference(preserve ? VARIANT_TRUE : VARIANT_FALSE, source, extent,
                                                         out.Address()),
              expected);
    EXPECT_EQ(static_cast<bool>(out), expected == S_OK);
    return out;
  }

  ComPtr<ISpatialReferenceFactory3> env;
  ComPtr<ISpatialReferenceFactoryImpl> impl;
};

TEST_F(EnvironmentPrecision, HalvingCountsRefineTheSourceGrid) {
  ComPtr<ISpatialReference> source = LowSource();
  const Grid before = GridOf(source.Get());
  double sx0, sx1, sy0, sy1;
  ASSERT_EQ(source->GetDomain(&sx0, &sx1, &sy0, &sy1), S_OK);

  struct Case {
    LONG xy, z, m;
    double xyFactor, zFactor, mFactor;  // new units / source units; 0 = automatic (a power of two >= 4)
  } cases[] = {
      {0, 0, 0, 1, 1, 1}, {3, 0, 0, 8, 1, 1}, {0, 2, 1, 1, 4, 2}, {-1, -1, -1, 0, 0, 0}, {-2, -2, -2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xy << "," << c.z << "," << c.m);
    ComPtr<ISpatialReference> copy = High(source.Get(), c.xy, c.z, c.m);
    ASSERT_TRUE(copy);
    const Grid g = GridOf(copy.Get());
    EXPECT_TRUE(g.high);
    auto expectFactor = [](double units, double sourceUnits, double factor) {
      const double f = units / sourceUnits;
      if (factor > 0) {
        EXPECT_EQ(f, factor);
      } else {
        int e = 0;
        EXPECT_EQ(std::frexp(f, &e), 0.5);  // a power of two
        EXPECT_GE(f, 4);
      }
    };
    expectFactor(g.u, before.u, c.xyFactor);
    expectFactor(g.zu, before.zu, c.zFactor);
    expectFactor(g.mu, before.mu, c.mFactor);
    // Z and M keep their origins; XY moves to whole steps of the old grid below the old domain.
    EXPECT_EQ(g.z, before.z);
    EXPECT_EQ(g.m, before.m);
    EXPECT_LE(g.x, sx0);
    EXPECT_LE(g.y, sy0);
    const double steps = (g.x - before.x) * before.u;
    EXPECT_EQ(steps, std::trunc(steps));
    double x0, x1, y0, y1;
    ASSERT_EQ(copy->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_GE(x1, sx1);
    EXPECT_GE(y1, sy1);
    // Twice the source's resolution as tolerance.
    double tolerance = 0;
    As<ISpatialReferenceTolerance>(copy.Get())->get_XYTolerance(&tolerance);
    EXPECT_DOUBLE_EQ(tolerance, 2 / before.u);
  }
  // The resolution read back: a count of 3 divides it by exactly 8.
  double r0 = 0, r3 = 0;
  As<ISpatialReferenceResolution>(High(source.Get(), 0, 0, 0).Get())->get_XYResolution(VARIANT_FALSE, &r0);
  As<ISpatialReferenceResolution>(High(source.Get(), 3, 0, 0).Get())->get_XYResolution(VARIANT_FALSE, &r3);
  EXPECT_EQ(r3, r0 / 8);
  EXPECT_TRUE(GridOf(source.Get()) == before);
}

TEST_F(EnvironmentPrecision, UnknownSystemDomainComesFromItsOwn) {
  // No horizon: the new domain is built around the source's own.
  ComPtr<ISpatialReference> source = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_TRUE(source);
  ASSERT_EQ(As<IControlPrecision2>(source.Get())->put_IsHighPrecision(VARIANT_FALSE), S_OK);
  ASSERT_EQ(source->SetFalseOriginAndUnits(-1000, -1000, 1000), S_OK);
  double sx0, sx1, sy0, sy1;
  ASSERT_EQ(source->GetDomain(&sx0, &sx1, &sy0, &sy1), S_OK);
  for (LONG xy : {0L, 2L, -1L, -2L}) {
    ComPtr<ISpatialReference> copy = High(source.Get(), xy, 0, 0);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(As<IUnknownCoordinateSystem>(copy.Get()));
    EXPECT_TRUE(GridOf(copy.Get()).high);
    double x0, x1, y0, y1;
    ASSERT_EQ(copy->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_LE(x0, sx0);
    EXPECT_GE(x1, sx1);
    EXPECT_LE(y0, sy0);
    EXPECT_GE(y1, sy1);
  }
}

TEST_F(EnvironmentPrecision, UnsetZOrMStaysUnset) {
  ComPtr<ISpatialReference> source = LowSource(false);
  for (LONG z : {0L, 3L, -1L, -2L}) {
    ComPtr<ISpatialReference> copy = High(source.Get(), 0, z, 0);
    ASSERT_TRUE(copy);
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(copy->HasZPrecision(&has), S_FALSE) << z;
    double zo = 0, zu = 0;
    copy->GetZFalseOriginAndUnits(&zo, &zu);
    EXPECT_TRUE(std::isnan(zo)) << z;
  }
}

TEST_F(EnvironmentPrecision, HighPrecisionRefusals) {
  ComPtr<ISpatialReference> source = LowSource();
  const Grid before = GridOf(source.Get());
  ComPtr<ISpatialReference> high = High(source.Get(), 0, 0, 0);
  struct Case {
    const char* what;
    ISpatialReference* source;
    LONG xy, z, m;
    HRESULT hr;
    const wchar_t* text;
  } cases[] = {
      {"xy below -2", source.Get(), -3, 0, 0, E_INVALIDARG, L"The XY halving count is below -2."},
      {"z below -2", source.Get(), 0, -3, 0, E_INVALIDARG, L"The Z halving count is below -2."},
      {"m below -2", source.Get(), 0, 0, -3, E_INVALIDARG, L"The M halving count is below -2."},
      // Counts whose units 2^count overflow are refused, never run into infinities.
      {"xy overflow", source.Get(), 2000, 0, 0, E_INVALIDARG, L"The XY halving count is below -2."},
      {"z overflow", source.Get(), 0, 0x7FFFFFFF, 0, E_INVALIDARG, L"The Z halving count is below -2."},
      {"m overflow", source.Get(), 0, 0, 1100, E_INVALIDARG, L"The M halving count is below -2."},
      {"already high", high.Get(), 0, 0, 0, E_INVALIDARG, L"The spatial reference is already high precision."},
      // Finer than the 64-bit grid can span over the source's domain.
      {"grid too short", source.Get(), 40, 0, 0, VX_E_OUT_OF_RANGE,
       L"The high-precision grid does not reach the extent of the source spatial reference."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    High(c.source, c.xy, c.z, c.m, c.hr);
    ErrorRecordTaken r = TakeErrorRecord(c.hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_ISpatialReferenceFactory3));
    EXPECT_EQ(r.description, c.text);
  }
  EXPECT_TRUE(GridOf(source.Get()) == before);
  ComPtr<ISpatialReference> out;
  EXPECT_EQ(env->ConstructHighPrecisionSpatialReference(nullptr, 0, 0, 0, out.Address()), E_POINTER);
  EXPECT_EQ(env->ConstructHighPrecisionSpatialReference(source.Get(), 0, 0, 0, nullptr), E_POINTER);
}

TEST_F(EnvironmentPrecision, LowPrecisionKeepingTheResolution) {
  ComPtr<ISpatialReference> source = High(LowSource().Get(), 0, 0, 0);
  ASSERT_TRUE(source);
  const Grid before = GridOf(source.Get());

  // An extent that fits: the 32-bit grid is centred on it at the same resolution.
  ComPtr<IEnvelope> fits = Extent(source.Get(), 500000, 5000000, 600000, 5100000);
  ComPtr<ISpatialReference> low = Low(true, source.Get(), fits.Get());
  ASSERT_TRUE(low);
  Grid g = GridOf(low.Get());
  EXPECT_FALSE(g.high);
  EXPECT_DOUBLE_EQ(g.u, before.u);
  EXPECT_NEAR(g.x, 550000 - 0.5 * kLimit32 / before.u, 1 / before.u);
  EXPECT_NEAR(g.y, 5050000 - 0.5 * kLimit32 / before.u, 1 / before.u);
  const double steps = (g.x - before.x) * before.u;
  EXPECT_NEAR(steps, std::round(steps), 1e-6);

  // Wider than SULIMIT steps at the source's resolution: refused.
  ComPtr<IEnvelope> wide = Extent(source.Get(), 0, 0, 3e6, 10);
  Low(true, source.Get(), wide.Get(), VX_E_EXTENT_TOO_WIDE);
  ErrorRecordTaken r = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_ISpatialReferenceFactory3));
  EXPECT_EQ(r.description, L"The extent does not fit the 32-bit grid at the source's resolution.");

  // An empty extent centres the grid on the middle of the source's 64-bit grid.
  ComPtr<IEnvelope> empty = Extent(source.Get(), std::nan(""), 0, 0, 0);
  low = Low(true, source.Get(), empty.Get());
  ASSERT_TRUE(low);
  g = GridOf(low.Get());
  const double middle = 0.5 * kLimit64 / before.u, half = 0.5 * kLimit32 / before.u;
  EXPECT_NEAR(g.x, before.x + middle - half, 1 / before.u);
  EXPECT_NEAR(g.y, before.y + middle - half, 1 / before.u);
  EXPECT_NEAR(g.z, before.z + 0.5 * kLimit64 / before.zu - 0.5 * kLimit32 / before.zu, 1 / before.zu);
  EXPECT_TRUE(GridOf(source.Get()) == before);
}

TEST_F(EnvironmentPrecision, LowPrecisionZAndMFromTheExtent) {
  ComPtr<ISpatialReference> source = High(LowSource().Get(), 0, 0, 0);
  ASSERT_TRUE(source);
  const Grid before = GridOf(source.Get());
  ComPtr<IEnvelope> extent = Extent(source.Get(), 500000, 5000000, 600000, 5100000);
  // The source's Z and M grids start at -100000: the 32-bit window centred on these values
  // starts above that, on the source's grid.
  ASSERT_EQ(extent->put_ZMin(10000), S_OK);
  ASSERT_EQ(extent->put_ZMax(10100), S_OK);
  ASSERT_EQ(extent->put_MMin(20000), S_OK);
  ASSERT_EQ(extent->put_MMax(20010), S_OK);
  ComPtr<ISpatialReference> low = Low(true, source.Get(), extent.Get());
  ASSERT_TRUE(low);
  Grid g = GridOf(low.Get());
  EXPECT_DOUBLE_EQ(g.zu, before.zu);
  EXPECT_NEAR(g.z, 10050 - 0.5 * kLimit32 / before.zu, 1 / before.zu);
  EXPECT_NEAR(g.m, 20005 - 0.5 * kLimit32 / before.mu, 1 / before.mu);
  // A window that would start below the source's Z grid cannot be snapped to it.
  ASSERT_EQ(extent->put_ZMin(0), S_OK);
  ASSERT_EQ(extent->put_ZMax(100), S_OK);
  Low(true, source.Get(), extent.Get(), E_FAIL);
  ASSERT_EQ(extent->put_ZMin(10000), S_OK);
  // A Z range wider than the 32-bit grid at the source's Z units is refused.
  ASSERT_EQ(extent->put_ZMax(1e6), S_OK);
  Low(true, source.Get(), extent.Get(), VX_E_EXTENT_TOO_WIDE);
  EXPECT_TRUE(GridOf(source.Get()) == before);
  // Fitted to the extent, Z and M get domains that hold the values.
  ASSERT_EQ(extent->put_ZMax(10100), S_OK);
  low = Low(false, source.Get(), extent.Get());
  ASSERT_TRUE(low);
  double z0 = 0, z1 = 0, m0 = 0, m1 = 0;
  ASSERT_EQ(low->GetZDomain(&z0, &z1), S_OK);
  ASSERT_EQ(low->GetMDomain(&m0, &m1), S_OK);
  EXPECT_LE(z0, 10000);
  EXPECT_GE(z1, 10100);
  EXPECT_LE(m0, 20000);
  EXPECT_GE(m1, 20010);
}

TEST_F(EnvironmentPrecision, LowPrecisionFittedToTheExtent) {
  ComPtr<ISpatialReference> source = High(LowSource().Get(), 0, 0, 0);
  ASSERT_TRUE(source);
  const Grid before = GridOf(source.Get());
  ComPtr<IEnvelope> extent = Extent(source.Get(), 500000, 5000000, 600000, 5100000);
  ComPtr<ISpatialReference> low = Low(false, source.Get(), extent.Get());
  ASSERT_TRUE(low);
  EXPECT_FALSE(GridOf(low.Get()).high);
  double x0, x1, y0, y1;
  ASSERT_EQ(low->GetDomain(&x0, &x1, &y0, &y1), S_OK);
  EXPECT_LE(x0, 500000);
  EXPECT_GE(x1, 600000);
  EXPECT_LE(y0, 5000000);
  EXPECT_GE(y1, 5100000);
  // Without an extent: the horizon's grid.
  ComPtr<IEnvelope> empty = Extent(source.Get(), std::nan(""), 0, 0, 0);
  low = Low(false, source.Get(), empty.Get());
  ASSERT_TRUE(low);
  EXPECT_FALSE(GridOf(low.Get()).high);
  EXPECT_TRUE(GridOf(source.Get()) == before);

  // A low-precision source, and null arguments.
  ComPtr<ISpatialReference> lowSource = LowSource();
  Low(false, lowSource.Get(), extent.Get(), E_INVALIDARG);
  EXPECT_EQ(TakeErrorRecord().description, L"The spatial reference is not high precision.");
  ComPtr<ISpatialReference> out;
  EXPECT_EQ(env->ConstructLowPrecisionSpatialReference(VARIANT_TRUE, source.Get(), nullptr, out.Address()),
            E_POINTER);
}

TEST_F(EnvironmentPrecision, ResolutionsByCount) {
  ComPtr<ISpatialReference> source = LowSource();
  LONG index = 7;
  EXPECT_EQ(impl->ConstructResolutions(source.Get(), 0, &index, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(index, -1);

  // The default high-precision resolution is the mark the index looks for.
  ComPtr<IClone> probe;
  ASSERT_EQ(As<IClone>(source.Get())->Clone(probe.Address()), S_OK);
  As<IControlPrecision2>(probe.Get())->put_IsHighPrecision(VARIANT_TRUE);
  As<ISpatialReferenceResolution>(probe.Get())->SetDefaultXYResolution();
  double mark = 0;
  As<ISpatialReferenceResolution>(probe.Get())->get_XYResolution(VARIANT_FALSE, &mark);

  constexpr LONG n = 64;
  double xy[n], z[n], m[n];
  ASSERT_EQ(impl->ConstructResolutions(source.Get(), n, &index, xy, z, m), S_OK);
  LONG expectedIndex = -1;
  LONG reached = 0;
  for (LONG i = 0; i < n && !std::isnan(xy[i]); ++i, ++reached) {
    EXPECT_DOUBLE_EQ(xy[i], 0.001 / std::ldexp(1.0, i)) << i;
    if (expectedIndex < 0 && !(xy[i] > mark)) expectedIndex = i;
  }
  EXPECT_GT(reached, 4);
  EXPECT_LT(reached, n);  // the 64-bit grid runs out before 64 halvings
  for (LONG i = reached; i < n; ++i) EXPECT_TRUE(std::isnan(xy[i])) << i;
  EXPECT_EQ(index, expectedIndex);
  EXPECT_DOUBLE_EQ(z[0], 1e-4);
  EXPECT_DOUBLE_EQ(z[1], 0.5e-4);
  EXPECT_DOUBLE_EQ(m[2], 0.25e-4);
  // A high-precision source is refused.
  ComPtr<ISpatialReference> high = High(source.Get(), 0, 0, 0);
  EXPECT_EQ(impl->ConstructResolutions(high.Get(), n, &index, xy, z, m), E_INVALIDARG);
}

}  // namespace

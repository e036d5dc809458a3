// The edit representation's shift at a longitude through IPolycurve4, as a client meets it:
// where the cut falls (the longitude plus a half turn, less whole turns), what moves, the
// all-or-nothing refusal when one segment cannot be shifted, and the answers for empty
// geometries, missing systems and longitudes that are not numbers.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

constexpr HRESULT kEmptyNormalize = static_cast<HRESULT>(0x00040248);

using Parts = std::vector<std::vector<WKSPoint>>;

class EditProjectClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    ASSERT_EQ(g.As(&gcs), S_OK);
    ComPtr<IProjectedCoordinateSystem> p;
    ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
    ASSERT_EQ(p.As(&pcs), S_OK);
  }
  void TearDown() override {
    env = nullptr;
    gcs = nullptr;
    pcs = nullptr;
    VexaClient::TearDown();
  }

  // A polyline of the parts in sr, in its edit representation (asked for IPolycurve4).
  ComPtr<IPolycurve4> Make(const Parts& parts, ISpatialReference* sr) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(CLSID_Polyline);
    for (const auto& part : parts) {
      ComPtr<IPointCollection> path = New<IPointCollection>(CLSID_Path);
      std::vector<WKSPoint> points = part;
      EXPECT_EQ(path->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(path).Get(), nullptr, nullptr), S_OK);
    }
    As<IGeometry>(g)->putref_SpatialReference(sr);
    return As<IPolycurve4>(g);
  }

  static Parts Read(IUnknown* g) {
    Parts out;
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(g);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      parts->get_Geometry(i, part.Address());
      ComPtr<IPointCollection> points = As<IPointCollection>(part);
      LONG k = 0;
      points->get_PointCount(&k);
      std::vector<WKSPoint> vs(static_cast<size_t>(k));
      if (k > 0) points->QueryWKSPoints(0, k, vs.data());
      out.push_back(vs);
    }
    return out;
  }

  static void ExpectParts(const Parts& got, const Parts& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), expected[i].size()) << "part " << i;
      for (size_t j = 0; j < got[i].size(); ++j) {
        EXPECT_EQ(got[i][j].X, expected[i][j].X) << i << "/" << j;
        EXPECT_EQ(got[i][j].Y, expected[i][j].Y) << i << "/" << j;
      }
    }
  }

  // The thread's half turn is unset again: a line in a system of grads (half turn 200) shifted
  // at 0 moves by its own turn of 400, not by a degree system's 360 left behind.
  void ExpectThreadValuesRestored() {
    ComPtr<IGeographicCoordinateSystem> grads;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4807, grads.Address()), S_OK);
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    ComPtr<IPoint> a = New<IPoint>(CLSID_Point), b = New<IPoint>(CLSID_Point);
    a->PutCoords(-10, 0);
    b->PutCoords(-5, 0);
    ASSERT_EQ(line->PutCoords(a.Get(), b.Get()), S_OK);
    As<IGeometry>(line)->putref_SpatialReference(As<ISpatialReference>(grads).Get());
    ASSERT_EQ(As<ISegment>(line)->GeographicShift(0), S_OK);
    ComPtr<IPoint> from;
    line->get_FromPoint(from.Address());
    double x = 0, y = 0;
    from->QueryCoords(&x, &y);
    EXPECT_NEAR(x, 390, 1e-9);
  }

  ComPtr<ISpatialReferenceFactory> env;
  ComPtr<ISpatialReference> gcs, pcs;
};

// The cut as the plain loop finds it: longitude + 180, less 360 while beyond 180 (and the
// angular tolerance).
double LoopCut(double longitude) {
  double cut = longitude + 180;
  while (cut > 180 + 1.2e-5) cut -= 360;
  return cut;
}

TEST_F(EditProjectClient, GeoNormalizeFromLongitudeShiftsWhatLiesWestOfTheCut) {
  const struct {
    const char* what;
    double longitude;
    Parts in;
    HRESULT hr;
    Parts out;
  } cases[] = {
      {"wholly west of -180 moves a turn east", 0, {{{-200, 0}, {-190, 5}}}, S_OK, {{{160, 0}, {170, 5}}}},
      {"inside the range stays", 0, {{{-20, 0}, {10, 5}}}, S_OK, {{{-20, 0}, {10, 5}}}},
      {"cut at 0: a wrapping segment's west end moves", -180, {{{-170, 0}, {175, 5}}}, S_OK, {{{190, 0}, {175, 5}}}},
      // The cut 180 lies inside a segment shorter than a half turn: it cannot be shifted.
      {"crossing without wrapping", 0, {{{170, 0}, {190, 5}}}, E_FAIL, {{{170, 0}, {190, 5}}}},
      // One part could move, the other not: nothing moves.
      {"all or nothing", 0, {{{-200, 0}, {-190, 5}}, {{170, 0}, {190, 5}}}, E_FAIL,
       {{{-200, 0}, {-190, 5}}, {{170, 0}, {190, 5}}}},
      // Cut at -140 (40 + 180 - 360): the part west of it moves, the other stays.
      {"cut brought back a turn", 40, {{{-150, 0}, {-145, 5}}, {{-130, 0}, {-120, 5}}}, S_OK,
       {{{210, 0}, {215, 5}}, {{-130, 0}, {-120, 5}}}},
      {"cut brought back many turns", 400 + 360 * 2777.0, {{{-150, 0}, {-145, 5}}, {{-130, 0}, {-120, 5}}}, S_OK,
       {{{210, 0}, {215, 5}}, {{-130, 0}, {-120, 5}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve4> g = Make(c.in, gcs.Get());
    EXPECT_EQ(g->GeoNormalizeFromLongitude(c.longitude), c.hr);
    ExpectParts(Read(g.Get()), c.out);
    ExpectThreadValuesRestored();
  }
  EXPECT_EQ(LoopCut(40), -140);
  EXPECT_EQ(LoopCut(400 + 360 * 2777.0), -140);
}

TEST_F(EditProjectClient, GeoNormalizeFromLongitudeReadsAProjectedSystemsGeographicAngles) {
  // A projected system lends the half turn of its geographic system (degrees here).
  ComPtr<IPolycurve4> g = Make({{{-200, 0}, {-190, 5}}}, pcs.Get());
  EXPECT_EQ(g->GeoNormalizeFromLongitude(0), S_OK);
  ExpectParts(Read(g.Get()), {{{160, 0}, {170, 5}}});
  ExpectThreadValuesRestored();
}

TEST_F(EditProjectClient, GeoNormalizeFromLongitudeRefusals) {
  const Parts line{{{-200, 0}, {-190, 5}}};
  const struct {
    const char* what;
    Parts in;
    bool system;
    double longitude;
    HRESULT hr;
    const wchar_t* text;
  } cases[] = {
      {"empty", {}, true, 0, kEmptyNormalize, L""},
      {"no system", line, false, 0, VX_E_NO_GEOGRAPHIC_SYSTEM, L"The geometry has no geographic coordinate system."},
      {"longitude not a number", line, true, NAN, E_INVALIDARG,
       L"The longitude, the coordinate system's angles or the geometry's longitudes are not finite numbers."},
      {"longitude infinite", line, true, INFINITY, E_INVALIDARG,
       L"The longitude, the coordinate system's angles or the geometry's longitudes are not finite numbers."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve4> g = Make(c.in, c.system ? gcs.Get() : nullptr);
    SetErrorInfo(0, nullptr);
    const HRESULT hr = g->GeoNormalizeFromLongitude(c.longitude);
    EXPECT_EQ(hr, c.hr);
    const ErrorRecordTaken record = TakeErrorRecord(hr);
    EXPECT_EQ(record.description, c.text);
    if (FAILED(hr)) {
      EXPECT_TRUE(IsEqualGUID(record.iid, IID_IGeometry));
    }
    ExpectParts(Read(g.Get()), c.in);
    ExpectThreadValuesRestored();
  }
}

}  // namespace

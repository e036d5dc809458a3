// The shape representation's projection and longitude work against the library's own
// coordinate systems (made by code): projected points against PROJ, a failing projection that
// leaves everything as it was, the longitude unwrapping and the all-or-nothing shift by a cut
// longitude, and the thread's projection values put back after every call.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ShapeCoordsFixture.h"
#include "framework/ProjectionScope.h"
#include "geometry/polycurves/PolyResults.h"
#include "qv/qv.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "support/PolyShapeBytes.h"
#include "vexa/results.h"

using KOVA::GeographicCoordinateSystem;
using KOVA::ProjectedCoordinateSystem;
using KOVA::ProjectionValuesScope;
using KOVA::QV_COORDSYS_EX;
using KOVA::g_NewCoordSysEntry;

using vxtest::CoordsParts;
using vxtest::CoordsPolygon;
using vxtest::CoordsPolyline;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A system of the authority's database over an entry of its own, as the environment makes it.
template <class System, class Interface>
class BySystemCode {
 public:
  explicit BySystemCode(qv_struct_t* definition) {
    QV_COORDSYS_EX* entry = g_NewCoordSysEntry(definition, -1);
    m_p = new System(entry, nullptr);
    --entry->refCount;  // the object is its only holder
  }
  ~BySystemCode() { static_cast<Interface*>(m_p)->Release(); }
  BySystemCode(const BySystemCode&) = delete;
  BySystemCode& operator=(const BySystemCode&) = delete;
  System* operator->() const { return m_p; }
  Interface* get() const { return static_cast<Interface*>(m_p); }
  ISpatialReference* sr() const { return static_cast<Interface*>(m_p); }

 private:
  System* m_p;
};

struct Pcs : BySystemCode<ProjectedCoordinateSystem, IProjectedCoordinateSystem2> {
  explicit Pcs(int code) : BySystemCode(qv_factory_projcs(code)) {}
};
struct Gcs : BySystemCode<GeographicCoordinateSystem, IGeographicCoordinateSystem2> {
  explicit Gcs(int code) : BySystemCode(qv_factory_geogcs(code)) {}
};

// PROJ's own conversion between a geographic and a projected code, in longitude-latitude order.
class ProjOperation {
 public:
  explicit ProjOperation(const char* target) : m_ctx(proj_context_create()) {
    PJ* raw = proj_create_crs_to_crs(m_ctx, "EPSG:4326", target, nullptr);
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  ~ProjOperation() {
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  ProjOperation(const ProjOperation&) = delete;
  ProjOperation& operator=(const ProjOperation&) = delete;
  std::vector<WKSPoint> Run(PJ_DIRECTION direction, std::vector<WKSPoint> p) const {
    proj_trans_generic(m_op, direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    return p;
  }
  bool Ok() const { return m_op != nullptr; }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

// Marks the thread's projection values with values no system has, and checks on leaving that
// every call left them so.
class ThreadValuesKept {
 public:
  ThreadValuesKept() {
    m_scope.SetGCSParams(7.5, 0.25);
    m_scope.SetLeftLongitude(-33);
    m_scope.SetNearPole(true);
  }
  void Check() const {
    EXPECT_EQ(m_scope.HalfTurn(), 7.5);
    EXPECT_EQ(m_scope.Tolerance(), 0.25);
    EXPECT_EQ(m_scope.LeftLongitude(), -33);
    EXPECT_TRUE(m_scope.NearPole());
  }
  ~ThreadValuesKept() { Check(); }

 private:
  ProjectionValuesScope m_scope;
};

std::vector<double> Xs(const std::vector<WKSPoint>& points) {
  std::vector<double> xs;
  for (const WKSPoint& p : points) xs.push_back(p.X);
  return xs;
}

// ---- BasicProject -------------------------------------------------------------------------------

const CoordsParts c_utmLine = {{0, 3},
                               {{12.5, 47.25}, {15, 52}, {17.75, 55.5}, {9.5, 44}, {20.25, 60}, {15.125, 0.5}},
                               {1, 2, 3, 4, 5, 6}};

TEST(ShapePolyProject, ForwardAndInverseMatchProjAndLeaveZsAlone) {
  ThreadValuesKept kept;
  Pcs utm(32633);
  ProjOperation proj("EPSG:32633");
  ASSERT_TRUE(proj.Ok());
  const std::vector<WKSPoint> expected = proj.Run(PJ_FWD, c_utmLine.points);
  for (bool attach : {false, true}) {
    SCOPED_TRACE(attach ? "attached" : "owned");
    CoordsPolyline line(c_utmLine, attach);
    const std::vector<BYTE> before = line.caller;
    auto* s = line.shape();
    ASSERT_EQ(s->BasicProject(kovaTransformForward, utm.get(), 0.0), S_OK);
    const std::vector<WKSPoint> got = line.Points();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].X, expected[i].X, 1e-3) << i;
      EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-3) << i;
    }
    // The envelope follows the new points; the Zs are not the projection's.
    const WKSEnvelope e = WKS::EnvelopeOf(static_cast<long>(got.size()), got.data());
    EXPECT_EQ(s->m_envelope.XMin, e.XMin);
    EXPECT_EQ(s->m_envelope.YMax, e.YMax);
    EXPECT_EQ(std::vector<double>(s->m_zs, s->m_zs + s->m_pointCount), c_utmLine.zs);
    EXPECT_EQ(line.caller, before);  // the caller's bytes are never written

    // Back, into the window that starts at -180: PROJ's inverse of the projected points.
    const std::vector<WKSPoint> back = proj.Run(PJ_INV, got);
    ASSERT_EQ(s->BasicProject(kovaTransformReverse, utm.get(), -180.0), S_OK);
    const std::vector<WKSPoint> unprojected = line.Points();
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_NEAR(unprojected[i].X, back[i].X, 1e-9) << i;
      EXPECT_NEAR(unprojected[i].Y, back[i].Y, 1e-9) << i;
      EXPECT_NEAR(unprojected[i].X, c_utmLine.points[i].X, 1e-8) << i;
    }
  }
}

TEST(ShapePolyProject, AFailingProjectionLeavesPointsAndEnvelopeAsTheyWere) {
  ThreadValuesKept kept;
  Pcs mercator(3857);  // the poles lie at infinity
  Pcs utm(32633);
  struct Case {
    const char* what;
    CoordsParts parts;
    kovaTransformDirection direction;
    Pcs* pcs;
  } cases[] = {
      {"a pole forward", {{0}, {{0, 10}, {20, 45}, {40, 90}, {60, 20}}}, kovaTransformForward, &mercator},
      {"a lost point among good ones", {{0}, {{10, 10}, {kNaN, 0}, {12, 11}}}, kovaTransformForward, &utm},
      {"beyond the inverse", {{0}, {{500000, 5e6}, {1e300, 1e300}}}, kovaTransformReverse, &utm},
  };
  for (const Case& c : cases) {
    for (bool attach : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (attach ? ", attached" : ", owned"));
      CoordsPolyline line(c.parts, attach);
      auto* s = line.shape();
      const WKSEnvelope envelope = s->m_envelope;
      const std::vector<BYTE> before = line.caller;
      const WKSPoint* block = s->m_points;
      EXPECT_EQ(s->BasicProject(c.direction, c.pcs->get(), 0.0), S_FALSE);
      const std::vector<WKSPoint> after = line.Points();
      ASSERT_EQ(after.size(), c.parts.points.size());
      EXPECT_EQ(0, std::memcmp(after.data(), c.parts.points.data(), after.size() * sizeof(WKSPoint)));
      EXPECT_EQ(0, std::memcmp(&s->m_envelope, &envelope, sizeof envelope));
      EXPECT_EQ(line.caller, before);
      EXPECT_EQ(s->m_points, block);  // nothing was traded for a copy
    }
  }
}

TEST(ShapePolyProject, NoSystemRefusedAndAnEmptyGeometryProjectsToItself) {
  ThreadValuesKept kept;
  Pcs utm(32633);
  CoordsPolyline line(c_utmLine);
  EXPECT_EQ(line.shape()->BasicProject(kovaTransformForward, nullptr, 0.0), E_POINTER);
  EXPECT_EQ(Xs(line.Points()), Xs(c_utmLine.points));
  KOVA::ShapePolyline empty(nullptr);
  EXPECT_EQ(empty.BasicProject(kovaTransformForward, utm.get(), 0.0), S_OK);
  EXPECT_EQ(empty.BasicProject(kovaTransformReverse, utm.get(), 0.0), S_OK);
}

// ---- GeoNormalizeEx -----------------------------------------------------------------------------

TEST(ShapePolyProject, NormalizesOverTheOwnGeographicSpan) {
  ThreadValuesKept kept;
  Gcs wgs84(4326);
  {
    CoordsPolyline line({{0}, {{170, 0}, {179, 1}, {-179, 2}, {-170, 3}}}, true);
    const std::vector<BYTE> before = line.caller;
    auto* s = line.shape();
    s->putref_SpatialReference(wgs84.sr());
    EXPECT_EQ(s->GeoNormalizeEx(nullptr, 0.0, nullptr), S_OK);
    EXPECT_EQ(Xs(line.Points()), (std::vector<double>{170, 179, 181, 190}));
    EXPECT_EQ(s->m_envelope.XMax, 190);
    EXPECT_EQ(line.caller, before);
  }
  // Around the pole the ring cannot close in place: the facade finishes it elsewhere.
  {
    CoordsPolygon polar({{0}, {{-170, 80}, {-90, 80}, {0, 80}, {90, 80}, {170, 80}, {-170, 80}}});
    polar.shape()->putref_SpatialReference(wgs84.sr());
    EXPECT_EQ(polar.shape()->GeoNormalizeEx(nullptr, 0.0, nullptr), S_FALSE);
  }
  KOVA::ShapePolygon empty(nullptr);
  empty.putref_SpatialReference(wgs84.sr());
  EXPECT_EQ(empty.GeoNormalizeEx(nullptr, 0.0, nullptr), VX_S_EMPTY_NORMALIZE);
}

// An arc's record keeps a point of its own that unwrapping the vertices would leave behind:
// the facade is told to finish in the edit representation, and nothing has moved.
TEST(ShapePolyProject, ACurvedBufferIsLeftToTheEditRepresentation) {
  ThreadValuesKept kept;
  Gcs wgs84(4326);
  vxtest::Form f;
  f.type = 50;
  f.box[0] = -179;
  f.box[2] = 179;
  f.box[3] = 1;
  f.parts = {0};
  f.xy = {170, 0, 179, 1, -179, 1};
  f.curves = true;
  vxtest::AddArc(f, 0, 174.5, 0.5);
  std::vector<unsigned char> buffer = vxtest::Build(f);
  KOVA::ShapePolyline line(nullptr);
  LONG size = static_cast<LONG>(buffer.size());
  ASSERT_EQ(line.ImportFromKOVAShapeEx(0, &size, buffer.data()), S_OK);
  line.putref_SpatialReference(wgs84.sr());
  EXPECT_EQ(line.GeoNormalizeEx(nullptr, 0.0, nullptr), S_FALSE);
  EXPECT_EQ(line.GeoNormalizeFromLongitude(-10), E_FAIL);
  EXPECT_EQ(Xs(std::vector<WKSPoint>(line.m_points, line.m_points + line.m_pointCount)),
            (std::vector<double>{170, 179, -179}));
}

// The interface the thread's error record names; GUID_NULL without a record. Takes it.
GUID RecordInterface() {
  IErrorInfo* info = nullptr;
  GUID iid = GUID_NULL;
  if (GetErrorInfo(0, &info) != S_OK || !info) return iid;
  info->GetGUID(&iid);
  info->Release();
  return iid;
}

// The record names the interface that declares GeoNormalizeEx, as the facade's own check does.
TEST(ShapePolyProject, NormalizingWithoutAGeographicSystemIsRefused) {
  ThreadValuesKept kept;
  Pcs utm(32633);
  for (ISpatialReference* sr : {static_cast<ISpatialReference*>(nullptr), utm.sr()}) {
    CoordsPolyline line({{0}, {{170, 0}, {-170, 1}}});
    line.shape()->putref_SpatialReference(sr);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(line.shape()->GeoNormalizeEx(nullptr, 0.0, nullptr), VX_E_NO_GEOGRAPHIC_SYSTEM);
    EXPECT_EQ(RecordInterface(), IID_ITopologicalOperator3);
    EXPECT_EQ(Xs(line.Points()), (std::vector<double>{170, -170}));
  }
}

// ---- GeoNormalizeFromLongitude ------------------------------------------------------------------

TEST(ShapePolyProject, PointsWestOfTheCutMoveOneTurnEastOrNoneDoes) {
  ThreadValuesKept kept;
  Gcs wgs84(4326);
  Pcs utm(32633);  // a projected system lends its geographic part's span
  struct Case {
    const char* what;
    CoordsParts parts;
    double longitude;
    HRESULT hr;
    std::vector<double> xs;
  } cases[] = {
      {"across the antimeridian", {{0}, {{170, 0}, {179, 1}, {-179, 2}, {-170, 3}}}, -10, S_OK, {170, 179, 181, 190}},
      // Ten turns further out the cut is the same: whole turns come off at once.
      {"a far longitude", {{0}, {{171, 0}, {179, 1}, {-179, 2}, {-170, 3}}}, 3590, S_OK, {171, 179, 181, 190}},
      {"wholly east of the cut", {{0}, {{10, 0}, {20, 1}}}, 0, S_OK, {10, 20}},
      // The cut at 10 falls inside the short step from 5 to 20: nothing moves, also not the
      // points before that step, nor the first part.
      {"a step torn apart", {{0, 2}, {{-100, 0}, {-90, 0}, {0, 1}, {5, 1}, {20, 2}}}, -170, E_FAIL,
       {-100, -90, 0, 5, 20}},
      {"a torn step in a later part", {{0, 2}, {{-5, 0}, {-1, 0}, {5, 1}, {20, 2}}}, -170, E_FAIL, {-5, -1, 5, 20}},
  };
  for (ISpatialReference* sr : {wgs84.sr(), utm.sr()}) {
    for (const Case& c : cases) {
      for (bool attach : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (attach ? ", attached" : ", owned"));
        CoordsPolyline line(c.parts, attach);
        const std::vector<BYTE> before = line.caller;
        auto* s = line.shape();
        s->putref_SpatialReference(sr);
        EXPECT_EQ(s->GeoNormalizeFromLongitude(c.longitude), c.hr);
        EXPECT_EQ(Xs(line.Points()), c.xs);
        const std::vector<WKSPoint> now = line.Points();
        EXPECT_EQ(s->m_envelope.XMax, WKS::EnvelopeOf(static_cast<long>(now.size()), now.data()).XMax);
        EXPECT_EQ(line.caller, before);
        kept.Check();
      }
    }
  }
}

TEST(ShapePolyProject, CutLongitudesThatAreNoNumbersOrHaveNoSystem) {
  ThreadValuesKept kept;
  Gcs wgs84(4326);
  const CoordsParts parts = {{0}, {{170, 0}, {-170, 1}}};
  for (double longitude : {kNaN, HUGE_VAL, -HUGE_VAL}) {
    CoordsPolyline line(parts);
    line.shape()->putref_SpatialReference(wgs84.sr());
    EXPECT_EQ(line.shape()->GeoNormalizeFromLongitude(longitude), E_INVALIDARG);
    EXPECT_EQ(Xs(line.Points()), (std::vector<double>{170, -170}));
  }
  // The largest finite longitude still ends at once, its cut inside one turn.
  {
    CoordsPolyline line(parts);
    line.shape()->putref_SpatialReference(wgs84.sr());
    const HRESULT hr = line.shape()->GeoNormalizeFromLongitude(1.7976931348623157e308);
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << hr;
    const std::vector<double> xs = Xs(line.Points());
    for (size_t i = 0; i < xs.size(); ++i)
      EXPECT_TRUE(xs[i] == parts.points[i].X || xs[i] == parts.points[i].X + 360) << xs[i];
  }
  CoordsPolyline line(parts);
  EXPECT_EQ(line.shape()->GeoNormalizeFromLongitude(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_EQ(Xs(line.Points()), (std::vector<double>{170, -170}));
}

}  // namespace

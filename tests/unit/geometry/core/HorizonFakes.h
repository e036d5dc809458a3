// Fake systems for the horizon tests: a projected system whose plane horizon may carry a
// polygon, the pair the tests work in, and a watch on the thread's projection values.
#pragma once

#include <gtest/gtest.h>

#include "client/GeometryProjectionFakes.h"
#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "obcore/obpersist.h"
#include "support/ServeClass.h"
#include "vexa/clsid.h"

namespace vxtest::core {
inline namespace horizon_fakes_h {

using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

// A projected system whose plane horizon may carry a polygon.
class PlanePolygonPCS : public FakePCS {
 public:
  using FakePCS::FakePCS;
  ~PlanePolygonPCS() override {
    if (planePolygon) planePolygon->Release();
  }
  HRESULT GetPCSHorizon(WKSEnvelope* e, VARIANT_BOOL* flag, IGeometry** polygon) override {
    *e = pcsHorizon;
    if (flag) *flag = VARIANT_TRUE;
    if (polygon) {
      *polygon = planePolygon;
      if (planePolygon) planePolygon->AddRef();
    }
    return S_OK;
  }
  HRESULT GetMeter(double* unitsPerMeter) override {
    *unitsPerMeter = 1;
    return S_OK;
  }
  IGeometry* planePolygon = nullptr;
};

struct Systems {
  Systems() = default;
  Systems(const Systems&) = delete;
  Systems& operator=(const Systems&) = delete;
  FakeGCS* gcs = new FakeGCS();
  PlanePolygonPCS* pcs = new PlanePolygonPCS("EPSG:32633", 32633, gcs);
  ~Systems() {
    pcs->Release();
    gcs->Release();
  }
  IGeographicCoordinateSystem2* G() const { return gcs; }
  ISpatialReference* GSR() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  IProjectedCoordinateSystem5* P() const { return pcs; }
  ISpatialReference* PSR() const { return static_cast<IProjectedCoordinateSystem5*>(pcs); }
};

// The thread's four projection values, set to markers before a case and compared after it.
struct ProjectionValuesWatch {
  ProjectionValuesWatch(const ProjectionValuesWatch&) = delete;
  ProjectionValuesWatch& operator=(const ProjectionValuesWatch&) = delete;
  KOVA::ThreadGlobals* g = KOVA::GetGlobals();
  ProjectionValuesWatch() {
    g->gcsHalfTurn = 7;
    g->gcsAngleTolerance = 0.25;
    g->projectionLongitudeShift = -33;
    g->projectionNearPole = true;
  }
  ~ProjectionValuesWatch() {
    EXPECT_EQ(g->gcsHalfTurn, 7);
    EXPECT_EQ(g->gcsAngleTolerance, 0.25);
    EXPECT_EQ(g->projectionLongitudeShift, -33);
    EXPECT_TRUE(g->projectionNearPole);
    g->gcsHalfTurn = 0;
    g->gcsAngleTolerance = 0;
    g->projectionLongitudeShift = KOVA::NumericConstants::TheNaN;
    g->projectionNearPole = false;
  }
};

// The horizon clips and the envelope's projection make polylines, polygons and rings by class
// identifier; a unit-test binary has no class table, so a test that reaches them serves those
// classes for its length.
class PolycurveClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = ObGetLocalClassSource();
    ObSetLocalClassSource(&Serve);
  }
  void TearDown() override { ObSetLocalClassSource(m_saved); }

  static HRESULT Serve(REFCLSID clsid, REFIID iid, void** out) {
    if (IsEqualGUID(clsid, CLSID_Polygon)) return vxtest::ServeClass<KOVA::Polygon>(iid, out);
    if (IsEqualGUID(clsid, CLSID_Polyline)) return vxtest::ServeClass<KOVA::Polyline>(iid, out);
    if (IsEqualGUID(clsid, CLSID_Ring)) return vxtest::ServeClass<KOVA::Ring>(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
  }

  ObClassSourceProc m_saved = nullptr;
};

}  // namespace horizon_fakes_h
}  // namespace vxtest::core

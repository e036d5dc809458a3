// Small geographic and projected coordinate systems for the projection tests: their
// arithmetic is PROJ's, called directly, and their horizons, poles and windows are whatever a
// test sets. Equality is by a key, so two objects can stand for one definition.
#pragma once

#include <proj.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "GeometryProjectionStubs.h"
#include "vexa/platform/windows.h"

namespace vxtest::client {
// FakeGCS answers questions about units, horizon and equality from a few numbers, while FakePCS
// sends points through a PROJ operation that its constructor builds, and marks the lost ones as
// NaN. FakePCS keeps a counted reference on its FakeGCS and passes GetGCSParams on to it. The
// objects start with a count of one and delete themselves when Release brings it to zero, so they
// have to be created with new. The public fields are read at the time of each call, so a test must
// set them before the call they are meant to affect.
inline namespace geometry_projection_fakes_h {

// Whether two interface pointers belong to one object.
inline bool SameObject(IUnknown* a, IUnknown* b) {
  // Two nulls count as the same object; a null and a non-null do not.
  if (!a || !b) return a == b;
  IUnknown* ua = nullptr;
  IUnknown* ub = nullptr;
  // Pointers to different interfaces of one object can differ in address, so both sides are asked
  // for IUnknown, whose address COM keeps fixed per object. Each successful query adds a
  // reference, which is given back below.
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
  // Requiring ua keeps two failed queries, both leaving null, from passing as a match.
  const bool same = ua && ua == ub;
  if (ua) ua->Release();
  if (ub) ub->Release();
  return same;
}

// One PROJ context per thread, destroyed with the thread (after the fakes made on it).
inline PJ_CONTEXT* TestProjContext() {
  struct Holder {
    PJ_CONTEXT* context = proj_context_create();
    ~Holder() { proj_context_destroy(context); }
  };
  // Built on the first call in each thread. A PJ made with this context must be destroyed before
  // the thread ends, so a FakePCS should not outlive the thread that created it.
  thread_local Holder holder;
  return holder.context;
}

// A PROJ operation from geographic degrees (longitude, latitude order) to a projected system.
inline PJ* MakeProjection(const char* projected) {
  // EPSG:4326 puts latitude first. Without the normalising step PROJ would expect {52, 15} for the
  // place the tests write as {15, 52}. That step returns a new PJ, so raw is destroyed whether or
  // not it succeeds. The caller owns the result, which is null if either step fails.
  PJ* raw = proj_create_crs_to_crs(TestProjContext(), "EPSG:4326", projected, nullptr);
  if (!raw) return nullptr;
  PJ* normalized = proj_normalize_for_visualization(TestProjContext(), raw);
  proj_destroy(raw);
  return normalized;
}

// A unit: conversion factor in meters or radians per unit.
class FakeUnit : public ILinearUnit, public IAngularUnit {
 public:
  // Both unit getters return this one number, so its meaning is the creator's: FakeGCS passes
  // radians per unit, FakePCS passes 1 for meters.
  explicit FakeUnit(double factor) : m_factor(factor) {}
  virtual ~FakeUnit() = default;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown can be reached through both bases; sending it out through ILinearUnit each time
    // gives the object one identity, which a comparison like SameObject needs.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ILinearUnit))
      *out = static_cast<ILinearUnit*>(this);
    else if (IsEqualGUID(iid, IID_IAngularUnit))
      *out = static_cast<IAngularUnit*>(this);
    else
      return E_NOINTERFACE;
    ++m_refs;
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The count is kept in a local because m_refs is gone once the object has deleted itself.
    ULONG r = --m_refs;
    if (r == 0) delete this;
    return r;
  }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Alias(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Abbreviation(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Remarks(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_FactoryCode(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ConversionFactor(double* f) override {
    *f = m_factor;
    return S_OK;
  }
  HRESULT get_MetersPerUnit(double* f) override { return get_ConversionFactor(f); }
  HRESULT get_RadiansPerUnit(double* f) override { return get_ConversionFactor(f); }

 private:
  double m_factor;
  // The initial one belongs to whoever calls new, so a fresh unit can go straight into an out
  // parameter without AddRef.
  std::atomic<ULONG> m_refs{1};
};

// Reference counting shared by the two coordinate-system fakes. Self must be the class that
// derives from it: the cast makes delete run on the full type, so no virtual destructor is needed
// here. The Impl names leave AddRef and Release to be overridden in Self, where they have to
// satisfy several interface bases at once.
template <class Self>
class FakeUnknown {
 public:
  ULONG AddRefImpl() { return ++m_refs; }
  ULONG ReleaseImpl() {
    ULONG r = --m_refs;
    if (r == 0) delete static_cast<Self*>(this);
    return r;
  }

 private:
  std::atomic<ULONG> m_refs{1};
};

class FakeGCS : public StubGeographic, public FakeUnknown<FakeGCS> {
 public:
  // halfTurn is how many angular units make half a turn: 180 for degrees, 200 for gradians. The
  // unit factor, the horizon's size and the small angle follow from it, but left does not and
  // stays -180 until a test changes it.
  explicit FakeGCS(int key = 4326, double halfTurn = 180) : m_key(key), m_halfTurn(halfTurn) {}
  virtual ~FakeGCS() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown and ISpatialReference leave by the same base, so repeated queries give the same
    // address. IGeographicCoordinateSystemImpl is offered only while mgrs is true; clearing the
    // field turns that query into E_NOINTERFACE.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ISpatialReference) ||
        IsEqualGUID(iid, IID_ISpatialReferenceInfo) || IsEqualGUID(iid, IID_IGeographicCoordinateSystem) ||
        IsEqualGUID(iid, IID_IGeographicCoordinateSystem2))
      *out = static_cast<IGeographicCoordinateSystem2*>(this);
    else if (IsEqualGUID(iid, IID_ISpatialReference2))
      *out = static_cast<ISpatialReference2*>(this);
    else if (IsEqualGUID(iid, IID_ICompareCoordinateSystems))
      *out = static_cast<ICompareCoordinateSystems*>(this);
    else if (IsEqualGUID(iid, IID_IGeographicCoordinateSystemImpl) && mgrs)
      *out = static_cast<IGeographicCoordinateSystemImpl*>(this);
    else
      return E_NOINTERFACE;
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  // Radians per unit: pi / 180, about 0.01745, for degrees. Each call makes a new unit whose
  // single reference passes to the caller, so units cannot be compared by pointer.
  HRESULT get_CoordinateUnit(IAngularUnit** unit) override {
    *unit = new FakeUnit(3.14159265358979323846 / m_halfTurn);
    return S_OK;
  }
  // Either pointer may be null when the caller wants just one value. For degrees the small angle
  // is 180 * 1e-10 = 1.8e-8.
  HRESULT GetGCSParams(double* halfTurn, double* smallAngle) override {
    if (halfTurn) *halfTurn = m_halfTurn;
    if (smallAngle) *smallAngle = m_halfTurn * 1e-10;
    return S_OK;
  }
  // Spans one full turn eastward from left: with 180 units to the half turn, left = -180 gives
  // -180 to 180 and left = 0 gives 0 to 360.
  HRESULT GetHorizon(WKSEnvelope* h) override {
    *h = {left, -m_halfTurn / 2, left + 2 * m_halfTurn, m_halfTurn / 2};
    return S_OK;
  }
  // The factor turns this system's angles into the other's: from 200 to the half turn into 180 it
  // is 0.9, and 200 * 0.9 = 180. If the other leaves h unwritten, degrees are assumed.
  HRESULT get_AngularConversionFactor(IGeographicCoordinateSystem2* other, double* factor) override {
    double h = 180, t = 0;
    other->GetGCSParams(&h, &t);
    *factor = h / m_halfTurn;
    return S_OK;
  }
  HRESULT get_LeftLongitude(VARIANT_BOOL, double* longitude) override {
    *longitude = left;
    return S_OK;
  }
  HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) override {
    // A null pointer or an object of another class makes o null, which reads as not equal, still
    // with S_OK. halfTurn takes no part.
    auto* o = dynamic_cast<FakeGCS*>(static_cast<IUnknown*>(other));
    *equal = o && o->m_key == m_key ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // Stricter than IsEqualNoVCS: two systems with one key but left edges of -180 and 0 are equal
  // there and different here.
  HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL, VARIANT_BOOL* equal) override {
    auto* o = dynamic_cast<FakeGCS*>(static_cast<IUnknown*>(other));
    *equal = o && o->m_key == m_key && o->left == left ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // MGRS through GeographicLib-free arithmetic is not the fake's job: it hands back a fixed
  // text and point, and records what it was asked.
  HRESULT CoordsFromMGRS(wchar_t* text, kovaMGRSModeEnum, double* x, double* y) override {
    // A null text is recorded as an empty string. The point is written whatever mgrsResult says,
    // so a test that sets a failure still finds x and y filled.
    lastText = text ? text : L"";
    *x = mgrsPoint.X;
    *y = mgrsPoint.Y;
    return mgrsResult;
  }
  HRESULT MGRSFromCoords(double x, double y, int precision, short, kovaMGRSModeEnum, BSTR* text) override {
    askedPoint = {x, y};
    askedPrecision = precision;
    *text = SysAllocString(L"33UXP0000000000");
    return S_OK;
  }

  double left = -180;
  bool mgrs = true;
  WKSPoint mgrsPoint{15, 52};
  HRESULT mgrsResult = S_OK;
  std::wstring lastText;
  WKSPoint askedPoint{0, 0};
  // Remains -1 until MGRSFromCoords runs, which lets a test see whether it was asked with a
  // precision of zero or more.
  int askedPrecision = -1;

 private:
  int m_key;
  double m_halfTurn;
};

// A projected system over a PROJ operation; its horizons, poles and central longitude are
// the test's to set.
class FakePCS : public StubProjected, public FakeUnknown<FakePCS> {
 public:
  // If PROJ cannot build the operation, m_pj is null and the constructor does not report it;
  // Valid() tells. gcs must not be null.
  FakePCS(const char* projected, int key, FakeGCS* gcs) : m_pj(MakeProjection(projected)), m_key(key), m_gcs(gcs) {
    m_gcs->AddRef();
  }
  virtual ~FakePCS() {
    if (geoHorizonPolygon) geoHorizonPolygon->Release();
    if (m_pj) proj_destroy(m_pj);
    m_gcs->Release();
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ISpatialReference) ||
        IsEqualGUID(iid, IID_ISpatialReferenceInfo) || IsEqualGUID(iid, IID_IProjectedCoordinateSystem) ||
        IsEqualGUID(iid, IID_IProjectedCoordinateSystem2) || IsEqualGUID(iid, IID_IProjectedCoordinateSystem3) ||
        IsEqualGUID(iid, IID_IProjectedCoordinateSystem4) || IsEqualGUID(iid, IID_IProjectedCoordinateSystem5))
      *out = static_cast<IProjectedCoordinateSystem5*>(this);
    else if (IsEqualGUID(iid, IID_ISpatialReference2))
      *out = static_cast<ISpatialReference2*>(this);
    else if (IsEqualGUID(iid, IID_ICompareCoordinateSystems))
      *out = static_cast<ICompareCoordinateSystems*>(this);
    else if (IsEqualGUID(iid, IID_IProjectedCoordinateSystemImpl))
      *out = static_cast<IProjectedCoordinateSystemImpl*>(this);
    else
      return E_NOINTERFACE;
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  HRESULT get_GeographicCoordinateSystem(IGeographicCoordinateSystem** gcs) override {
    *gcs = m_gcs;
    m_gcs->AddRef();
    return S_OK;
  }
  // PROJ's failures (HUGE_VAL) become NaN and the call answers S_FALSE, as the engine does.
  HRESULT Run(PJ_DIRECTION direction, LONG count, WKSPoint* points) {
    // Counted ahead of the empty check, so a batch of zero points counts as a call, while a
    // Forward stopped by failForward does not.
    ++calls;
    if (count <= 0) return S_OK;
    proj_trans_generic(m_pj, direction, &points[0].X, sizeof(WKSPoint), static_cast<size_t>(count), &points[0].Y,
                       sizeof(WKSPoint), static_cast<size_t>(count), nullptr, 0, 0, nullptr, 0, 0);
    bool lost = false;
    for (LONG i = 0; i < count; ++i) {
      // HUGE_VAL is caught as not finite; the 1e30 limit also catches huge finite results. One bad
      // coordinate turns both into NaN, so a lost point can be recognised from either.
      if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y) || std::fabs(points[i].X) > 1e30 ||
          std::fabs(points[i].Y) > 1e30) {
        points[i].X = points[i].Y = std::numeric_limits<double>::quiet_NaN();
        lost = true;
      }
    }
    return lost ? S_FALSE : S_OK;
  }
  HRESULT Forward(LONG count, WKSPoint* points) override {
    if (failForward) return E_FAIL;
    return Run(PJ_FWD, count, points);
  }
  // Points east of lostBeyondX have no inverse (NaN, S_FALSE), as at the edge of a domain.
  HRESULT Inverse(LONG count, WKSPoint* points) override {
    // The limit applies to projected X, so this loop has to come before Run, which overwrites the
    // points in place.
    bool lost = false;
    for (LONG i = 0; i < count; ++i)
      if (points[i].X > lostBeyondX) {
        points[i].X = points[i].Y = std::numeric_limits<double>::quiet_NaN();
        lost = true;
      }
    HRESULT hr = Run(PJ_INV, count, points);
    return lost ? S_FALSE : hr;
  }
  HRESULT InverseWithShift(double shift, LONG count, WKSPoint* points) override {
    HRESULT hr = Inverse(count, points);
    // Moves longitudes by at most one turn into the range from shift up to, but not including,
    // shift + 360: with shift 0, -10 becomes 350. NaN fails both comparisons and stays NaN. The
    // turn is a fixed 360, whatever the half turn of the geographic system.
    for (LONG i = 0; i < count; ++i) {
      if (points[i].X < shift) points[i].X += 360;
      if (points[i].X >= shift + 360) points[i].X -= 360;
    }
    return hr;
  }
  HRESULT GetGCSParams(double* halfTurn, double* smallAngle) override { return m_gcs->GetGCSParams(halfTurn, smallAngle); }
  HRESULT get_CoordinateUnit(ILinearUnit** unit) override {
    *unit = new FakeUnit(1);
    return S_OK;
  }
  HRESULT GetHorizon(WKSEnvelope* e, VARIANT_BOOL* flag, IGeometry** polygon) override {
    *e = geoHorizon;
    if (flag) *flag = VARIANT_TRUE;
    // The caller receives its own reference. With no polygon set it gets null, though the call
    // answers S_OK and the flag is VARIANT_TRUE.
    if (polygon) {
      *polygon = geoHorizonPolygon;
      if (geoHorizonPolygon) geoHorizonPolygon->AddRef();
    }
    return S_OK;
  }
  // Takes over one reference of polygon (may be null) as the geographic horizon's polygon.
  void SetGeoHorizonPolygon(IGeometry* polygon) {
    // Passing the polygon already held works because the caller brings a further reference, so
    // this Release is not the last one.
    if (geoHorizonPolygon) geoHorizonPolygon->Release();
    geoHorizonPolygon = polygon;
  }
  HRESULT GetPCSHorizon(WKSEnvelope* e, VARIANT_BOOL* flag, IGeometry** polygon) override {
    *e = pcsHorizon;
    if (flag) *flag = VARIANT_TRUE;
    if (polygon) *polygon = nullptr;
    return S_OK;
  }
  HRESULT GetCentralLongitude(double* longitude) override {
    *longitude = centralLongitude;
    return S_OK;
  }
  HRESULT GetNorthPole(WKSPoint* pole) override {
    *pole = northPole;
    return S_OK;
  }
  HRESULT GetSouthPole(WKSPoint* pole) override {
    *pole = southPole;
    return S_OK;
  }
  HRESULT GetNorthPoleLocation(kovaSRPoleLocation* l) override {
    *l = northLocation;
    return S_OK;
  }
  HRESULT GetSouthPoleLocation(kovaSRPoleLocation* l) override {
    *l = southLocation;
    return S_OK;
  }
  HRESULT GetNorthPoleGeometry(kovaSRPoleGeometry* g) override {
    *g = northGeometry;
    return S_OK;
  }
  HRESULT GetSouthPoleGeometry(kovaSRPoleGeometry* g) override {
    *g = southGeometry;
    return S_OK;
  }
  // S_FALSE is still a success code, so SUCCEEDED cannot tell yes from no; callers need the exact
  // code or the answer.
  HRESULT IsHorizonEntireWorld(VARIANT_BOOL* answer) override {
    *answer = entireWorld ? VARIANT_TRUE : VARIANT_FALSE;
    return entireWorld ? S_OK : S_FALSE;
  }
  HRESULT IsCentralLongitudeVertical(VARIANT_BOOL* answer) override {
    *answer = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) override {
    auto* o = dynamic_cast<FakePCS*>(static_cast<IUnknown*>(other));
    *equal = o && o->m_key == m_key ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL, VARIANT_BOOL* equal) override {
    // Decided by key alone: differing central longitudes or horizons do not make two objects
    // unequal.
    return IsEqualNoVCS(other, equal);
  }

  bool Valid() const { return m_pj != nullptr; }
  // Lent, not handed over: the destructor destroys it. Transforming with it directly bypasses
  // calls, failForward and lostBeyondX.
  PJ* Operation() const { return m_pj; }

  // The horizons are only reported. Run does not clip to them, so a point outside may still get
  // coordinates.
  WKSEnvelope geoHorizon{-180, -90, 180, 90};
  WKSEnvelope pcsHorizon{-1e8, -1e8, 1e8, 1e8};
  double centralLongitude = 0;
  WKSPoint northPole{0, 0};
  WKSPoint southPole{0, 0};
  kovaSRPoleLocation northLocation = kovaSRPoleOutside;
  kovaSRPoleLocation southLocation = kovaSRPoleOutside;
  kovaSRPoleGeometry northGeometry = kovaSRPoleNone;
  kovaSRPoleGeometry southGeometry = kovaSRPoleNone;
  IGeometry* geoHorizonPolygon = nullptr;
  bool entireWorld = false;
  bool failForward = false;
  // No number is greater than infinity, so by default Inverse loses no point through this limit.
  double lostBeyondX = std::numeric_limits<double>::infinity();
  int calls = 0;

 private:
  PJ* m_pj;
  int m_key;
  FakeGCS* m_gcs;
};

}  // namespace geometry_projection_fakes_h
}  // namespace vxtest::client

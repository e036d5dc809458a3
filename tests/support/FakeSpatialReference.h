// Spatial references for the tests. FakeSpatialReference is a library object whose
// tolerances, resolution, precision and equality a test sets, and which counts the comparisons
// asked of it; vxtest::ForeignSpatialReference is implemented outside the library and answers
// the public interfaces only, with whatever numbers a test gives it.
#pragma once

#include <cmath>

#include "framework/Unknown.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "support/SpatialReferenceStub.h"

// The object derives from several COM interfaces but keeps one reference count and identity, those
// of KOVA::Unknown. A test writes the public fields, the getters hand them back unchanged, and the
// comparison methods write the counter a test reads afterwards.
class FakeSpatialReference : public KOVA::Unknown,
                             public vxtest::SpatialReferenceStub<ISpatialReference2>,
                             public ISpatialReferenceTolerance,
                             public ICompareCoordinateSystems,
                             public ISpatialReferenceResolution {
 public:
  // The null argument is the outer unknown, so this object is never part of an aggregate.
  FakeSpatialReference() : KOVA::Unknown(nullptr) {}
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    // The list further down names ISpatialReference2 but not these two interfaces, so they are
    // matched by hand and get the same ISpatialReference2 pointer.
    if (IsEqualGUID(iid, IID_ISpatialReference) || IsEqualGUID(iid, IID_ISpatialReferenceInfo)) {
      *out = static_cast<ISpatialReference2*>(this);
      // A pointer handed out by QueryInterface carries a reference the caller must release; this
      // branch returns early, so it adds that reference itself.
      AddRef();
      return S_OK;
    }
    HRESULT hr = KOVA::vxQueryInterfaces<ISpatialReference2, ISpatialReferenceTolerance, ICompareCoordinateSystems,
                                   ISpatialReferenceResolution>(this, iid, out);
    // Identifiers that the list does not match go on to the base class, which gives the final
    // answer.
    return hr == S_OK ? hr : KOVA::Unknown::InternalQueryInterface(iid, out);
  }

  // NaN until a test sets them. The getters still return S_OK then, so a caller sees a successful
  // call with a NaN value.
  double xyTolerance = NAN, zTolerance = NAN, mTolerance = NAN, resolution = NAN;
  // Snapping rounds to this grid step; 0 refuses.
  double grid = 1.0;
  bool hasXY = true, hasM = true;
  // Other references this one compares equal to (itself always).
  ISpatialReference* equalTo = nullptr;
  // Goes up by one for IsEqualNoVCS and for IsEqualLeftLongitude alike, and is never reset here; a
  // test that reuses the object should compare against an earlier count.
  int comparisons = 0;

  // The comma operator stores the value first and then yields S_OK as the result; the other
  // one-line getters work the same way.
  HRESULT get_XYTolerance(double* v) override { return *v = xyTolerance, S_OK; }
  HRESULT get_ZTolerance(double* v) override { return *v = zTolerance, S_OK; }
  HRESULT get_MTolerance(double* v) override { return *v = mTolerance, S_OK; }
  // The flag is ignored: both of its values give the same resolution.
  HRESULT get_XYResolution(VARIANT_BOOL, double* v) override { return *v = resolution, S_OK; }
  // VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly instead of being converted.
  HRESULT HasXYPrecision(VARIANT_BOOL* v) override { return *v = hasXY ? VARIANT_TRUE : VARIANT_FALSE, S_OK; }
  HRESULT HasMPrecision(VARIANT_BOOL* v) override { return *v = hasM ? VARIANT_TRUE : VARIANT_FALSE, S_OK; }
  HRESULT ApplyXYPrecision(LONG n, WKSPoint* p) override { return ApplyPrecision(n, p, nullptr, nullptr); }
  // Snaps n items in place, and a null array is skipped, which is how ApplyXYPrecision leaves out
  // measures and heights. The measures come before the heights in the argument list.
  HRESULT ApplyPrecision(LONG n, WKSPoint* p, double* ms, double* zs) override {
    // Refusing before the loop leaves the arrays untouched and avoids a division by zero.
    if (grid == 0) return E_FAIL;
    for (LONG i = 0; i < n; ++i) {
      // Dividing, rounding and multiplying back gives the nearest grid multiple: with grid 0.5, X
      // = 1.3 becomes 2.6, then 3, then 1.5. std::round takes halves away from zero, so with grid
      // 1 the value 2.5 becomes 3 and -2.5 becomes -3.
      if (p) p[i] = {std::round(p[i].X / grid) * grid, std::round(p[i].Y / grid) * grid};
      if (ms) ms[i] = std::round(ms[i] / grid) * grid;
      if (zs) zs[i] = std::round(zs[i] / grid) * grid;
    }
    return S_OK;
  }
  // Equality is pointer identity with equalTo; no property of the other reference is looked at.
  HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* eq) override {
    ++comparisons;
    return *eq = (other == equalTo) ? VARIANT_TRUE : VARIANT_FALSE, S_OK;
  }
  HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL, VARIANT_BOOL* eq) override {
    // Forwarding keeps one rule for both comparisons and counts the call once; the flag has no
    // effect.
    return IsEqualNoVCS(other, eq);
  }

  // From here on the methods refuse and leave their outputs unwritten. Tolerances and resolution
  // are therefore changed through the fields, not through the put_ or SetDefault methods.
  HRESULT IsXYPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsMPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsZPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetDefaultXYTolerance() override { return E_NOTIMPL; }
  HRESULT SetMinimumXYTolerance() override { return E_NOTIMPL; }
  HRESULT put_XYTolerance(double) override { return E_NOTIMPL; }
  HRESULT SetDefaultZTolerance() override { return E_NOTIMPL; }
  HRESULT SetMinimumZTolerance() override { return E_NOTIMPL; }
  HRESULT put_ZTolerance(double) override { return E_NOTIMPL; }
  HRESULT SetDefaultMTolerance() override { return E_NOTIMPL; }
  HRESULT SetMinimumMTolerance() override { return E_NOTIMPL; }
  HRESULT put_MTolerance(double) override { return E_NOTIMPL; }
  HRESULT get_XYToleranceValid(kovaSRToleranceEnum*) override { return E_NOTIMPL; }
  HRESULT get_ZToleranceValid(kovaSRToleranceEnum*) override { return E_NOTIMPL; }
  HRESULT get_MToleranceValid(kovaSRToleranceEnum*) override { return E_NOTIMPL; }
  HRESULT IsXYToleranceEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsMToleranceEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsZToleranceEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ConstructFromHorizon() override { return E_NOTIMPL; }
  HRESULT put_XYResolution(VARIANT_BOOL, double) override { return E_NOTIMPL; }
  HRESULT SetDefaultXYResolution() override { return E_NOTIMPL; }
  HRESULT put_ZResolution(VARIANT_BOOL, double) override { return E_NOTIMPL; }
  HRESULT get_ZResolution(VARIANT_BOOL, double*) override { return E_NOTIMPL; }
  HRESULT SetDefaultZResolution() override { return E_NOTIMPL; }
  HRESULT put_MResolution(double) override { return E_NOTIMPL; }
  HRESULT get_MResolution(double*) override { return E_NOTIMPL; }
  HRESULT SetDefaultMResolution() override { return E_NOTIMPL; }
};

namespace vxtest {
inline namespace fake_spatial_reference_h {

// Has no KOVA::Unknown base, so it supplies its own identity and reference counting.
class ForeignSpatialReference : public vxtest::SpatialReferenceStub<ISpatialReference>, public IClone, public IPersistStream {
 public:
  CLSID clsid = GUID_NULL;
  // When false, QueryInterface denies IPersistStream and IPersist although the class still
  // implements them.
  bool persistable = true;
  LONG_PTR bogusPointer = 0x10;  // what its ...Impl getters hand out

  HRESULT QueryInterface(REFIID iid, void** out) override {
    // Several bases each bring their own IUnknown; IUnknown is always answered through
    // ISpatialReference, so that identity comparisons see one pointer.
    if (iid == IID_IUnknown || iid == IID_ISpatialReference || iid == IID_ISpatialReferenceInfo)
      *out = static_cast<ISpatialReference*>(this);
    else if (iid == IID_IClone)
      *out = static_cast<IClone*>(this);
    else if ((iid == IID_IPersistStream || iid == IID_IPersist) && persistable)
      *out = static_cast<IPersistStream*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // The counts are constants and Release deletes nothing, so the object must outlive every pointer
  // taken to it.
  ULONG AddRef() override { return 2; }  // lives on the test's stack
  ULONG Release() override { return 1; }

  // The caller owns the new string and frees it with SysFreeString.
  HRESULT get_Name(BSTR* name) override { return *name = SysAllocString(L"foreign"), S_OK; }
  // By convention a null BSTR stands for an empty string.
  HRESULT get_Alias(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_Abbreviation(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_Remarks(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_FactoryCode(LONG* code) override { return *code = 0, S_OK; }
  HRESULT get_SpatialReferenceImpl(LONG_PTR* impl) override { return *impl = bogusPointer, S_OK; }
  HRESULT get_PrecisionImpl(LONG_PTR* impl) override { return *impl = bogusPointer, S_OK; }
  HRESULT get_PrecisionExImpl(LONG_PTR* impl) override { return *impl = bogusPointer, S_OK; }
  HRESULT HasXYPrecision(VARIANT_BOOL*) override { return S_OK; }
  HRESULT HasZPrecision(VARIANT_BOOL*) override { return S_OK; }
  HRESULT HasMPrecision(VARIANT_BOOL*) override { return S_OK; }
  HRESULT Changed() override { return S_OK; }

  HRESULT Clone(IClone**) override { return E_NOTIMPL; }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

  // The class identifier can be read although Load and Save refuse, so a caller gets as far as the
  // identifier and then fails.
  HRESULT GetClassID(CLSID* out) override { return *out = clsid, S_OK; }
  // For IsDirty, S_OK means changed since the last save; S_FALSE would mean unchanged.
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

// A linear unit implemented outside the library.
class ForeignLinearUnit : public ILinearUnit {
 public:
  // No reference is added on success because the counts below are constants.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_ILinearUnit) {
      *out = static_cast<ILinearUnit*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_Name(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_Alias(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_Abbreviation(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_Remarks(BSTR* v) override { return *v = nullptr, S_OK; }
  HRESULT get_FactoryCode(LONG* code) override { return *code = 0, S_OK; }
  // Both factors are 1, so one of these units is one metre and conversions leave lengths as they
  // are.
  HRESULT get_ConversionFactor(double* f) override { return *f = 1, S_OK; }
  HRESULT get_MetersPerUnit(double* f) override { return *f = 1, S_OK; }
};

}  // namespace fake_spatial_reference_h
}  // namespace vxtest

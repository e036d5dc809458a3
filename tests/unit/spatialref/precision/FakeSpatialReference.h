// A spatial reference implemented outside the library: it answers the public interfaces
// only, with whatever numbers a test gives it.
#pragma once

#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"

namespace ucstest {

// Implements the spatial reference and linear unit interfaces with fixed answers, so tests can
// hand the library objects it did not create. Simple getters succeed with constants, while grid,
// clone and stream operations mostly answer E_NOTIMPL. The public fields of the spatial reference
// steer which class it claims, whether it offers persistence and which pointer value it gives out;
// set them before passing the object on. Neither class counts references, so the test owns the
// object and must keep it alive longer than any pointer to it.
class ForeignSpatialReference : public ISpatialReference, public IClone, public IPersistStream {
 public:
  // GetClassID reports this value, so a test can make the object claim any class, including one of
  // the library's own.
  CLSID clsid = GUID_NULL;
  // When false, QueryInterface denies IPersist and IPersistStream, although the class still
  // derives from them.
  bool persistable = true;
  // The value is not null, so a null check alone does not stop it, but no object lives there.
  LONG_PTR bogusPointer = 0x10;  // what its ...Impl getters hand out

  HRESULT QueryInterface(REFIID iid, void** out) override {
    // Three bases each bring their own IUnknown, so the cast has to name one. Using the same base
    // every time keeps the IUnknown pointer identical, as COM identity requires.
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
  ULONG AddRef() override { return 2; }  // lives on the test's stack
  // Never reports zero and deletes nothing, since the object was not allocated with new.
  ULONG Release() override { return 1; }

  // The comma expression stores the result first and then yields S_OK. The string is newly
  // allocated for each call and belongs to the caller, who frees it.
  HRESULT get_Name(BSTR* name) override { return *name = SysAllocString(L"foreign"), S_OK; }
  // By COM convention a null BSTR is an empty string, so this is a valid answer and not a failure.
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
  HRESULT IsPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetFalseOriginAndUnits(double, double, double) override { return E_NOTIMPL; }
  HRESULT SetZFalseOriginAndUnits(double, double) override { return E_NOTIMPL; }
  HRESULT SetMFalseOriginAndUnits(double, double) override { return E_NOTIMPL; }
  HRESULT GetFalseOriginAndUnits(double*, double*, double*) override { return E_NOTIMPL; }
  HRESULT GetZFalseOriginAndUnits(double*, double*) override { return E_NOTIMPL; }
  HRESULT GetMFalseOriginAndUnits(double*, double*) override { return E_NOTIMPL; }
  HRESULT GetDomain(double*, double*, double*, double*) override { return E_NOTIMPL; }
  HRESULT SetDomain(double, double, double, double) override { return E_NOTIMPL; }
  HRESULT GetZDomain(double*, double*) override { return E_NOTIMPL; }
  HRESULT SetZDomain(double, double) override { return E_NOTIMPL; }
  HRESULT GetMDomain(double*, double*) override { return E_NOTIMPL; }
  HRESULT SetMDomain(double, double) override { return E_NOTIMPL; }
  HRESULT get_ZCoordinateUnit(ILinearUnit**) override { return E_NOTIMPL; }
  HRESULT put_ZCoordinateUnit(ILinearUnit*) override { return E_NOTIMPL; }
  HRESULT Changed() override { return S_OK; }

  HRESULT Clone(IClone**) override { return E_NOTIMPL; }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

  HRESULT GetClassID(CLSID* out) override { return *out = clsid, S_OK; }
  // For IsDirty, S_OK means "changed since the last save"; S_FALSE would mean unchanged.
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  // A caller can read the class identifier and still fail here, with nothing written to the
  // stream.
  HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

// A linear unit implemented outside the library.
class ForeignLinearUnit : public ILinearUnit {
 public:
  // With a single base there is only one IUnknown, so both identifiers share one cast.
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
  // The unit has the size of a metre but neither a name nor a factory code, so only its numbers
  // describe it.
  HRESULT get_ConversionFactor(double* f) override { return *f = 1, S_OK; }
  HRESULT get_MetersPerUnit(double* f) override { return *f = 1, S_OK; }
};

}  // namespace ucstest

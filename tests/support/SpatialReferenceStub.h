// The base of the spatial-reference fakes, unit and client alike (public headers only): every
// method of ISpatialReference answers E_NOTIMPL, and a fake overrides what it answers.
#pragma once

#include "vexa/spatialref.h"

// Every method of ISpatialReference, answering E_NOTIMPL. A macro, not only a base, so that a
// fake that reaches ISpatialReference on two branches overrides both with one set.
#define VX_TEST_STUB_ISPATIALREFERENCE \
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }                                      \
  HRESULT get_Alias(BSTR*) override { return E_NOTIMPL; }                                     \
  HRESULT get_Abbreviation(BSTR*) override { return E_NOTIMPL; }                              \
  HRESULT get_Remarks(BSTR*) override { return E_NOTIMPL; }                                   \
  HRESULT get_FactoryCode(LONG*) override { return E_NOTIMPL; }                               \
  HRESULT get_SpatialReferenceImpl(LONG_PTR*) override { return E_NOTIMPL; }                  \
  HRESULT get_PrecisionImpl(LONG_PTR*) override { return E_NOTIMPL; }                         \
  HRESULT get_PrecisionExImpl(LONG_PTR*) override { return E_NOTIMPL; }                       \
  HRESULT HasXYPrecision(VARIANT_BOOL*) override { return E_NOTIMPL; }                        \
  HRESULT HasZPrecision(VARIANT_BOOL*) override { return E_NOTIMPL; }                         \
  HRESULT HasMPrecision(VARIANT_BOOL*) override { return E_NOTIMPL; }                         \
  HRESULT IsPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }  \
  HRESULT SetFalseOriginAndUnits(double, double, double) override { return E_NOTIMPL; }       \
  HRESULT SetZFalseOriginAndUnits(double, double) override { return E_NOTIMPL; }              \
  HRESULT SetMFalseOriginAndUnits(double, double) override { return E_NOTIMPL; }              \
  HRESULT GetFalseOriginAndUnits(double*, double*, double*) override { return E_NOTIMPL; }    \
  HRESULT GetZFalseOriginAndUnits(double*, double*) override { return E_NOTIMPL; }            \
  HRESULT GetMFalseOriginAndUnits(double*, double*) override { return E_NOTIMPL; }            \
  HRESULT GetDomain(double*, double*, double*, double*) override { return E_NOTIMPL; }        \
  HRESULT SetDomain(double, double, double, double) override { return E_NOTIMPL; }            \
  HRESULT GetZDomain(double*, double*) override { return E_NOTIMPL; }                         \
  HRESULT SetZDomain(double, double) override { return E_NOTIMPL; }                           \
  HRESULT GetMDomain(double*, double*) override { return E_NOTIMPL; }                         \
  HRESULT SetMDomain(double, double) override { return E_NOTIMPL; }                           \
  HRESULT get_ZCoordinateUnit(ILinearUnit**) override { return E_NOTIMPL; }                   \
  HRESULT put_ZCoordinateUnit(ILinearUnit*) override { return E_NOTIMPL; }                    \
  HRESULT Changed() override { return E_NOTIMPL; }

namespace vxtest {
inline namespace spatial_reference_stub_h {

// I is ISpatialReference or an interface derived from it.
template <class I>
class SpatialReferenceStub : public I {
 public:
  VX_TEST_STUB_ISPATIALREFERENCE
};

}  // namespace spatial_reference_stub_h
}  // namespace vxtest

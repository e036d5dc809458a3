// A client's display transformation for the drawing tests: a scale about the origin into
// rounded device integers (or doubles), forward only; or, refusing, a failure as a foreign transformation
// may answer. It lives on the test's stack: AddRef and Release never free it.
#pragma once

#include <cmath>

#include "vexa/transformation.h"

namespace vxtest {
inline namespace scale_transformation_h {

// A transformation a test keeps on its stack: AddRef and Release never free it, and every
// operation the test does not override answers E_NOTIMPL.
class StackTransformation : public ITransformation {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
};

class ScaleTransformation : public StackTransformation {
 public:
  ScaleTransformation(double sx, double sy, bool refuse = false) : m_sx(sx), m_sy(sy), m_refuse(refuse) {}
  // In place allowed (in == out), as callers that transform their own points ask.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG n, double* in, double* out) override {
    if (m_refuse) return E_UNEXPECTED;
    if (direction != kovaTransformForward) return E_INVALIDARG;
    for (LONG i = 0; i < n; ++i) {
      out[2 * i] = in[2 * i] * m_sx;
      out[2 * i + 1] = in[2 * i + 1] * m_sy;
    }
    return S_OK;
  }
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG n, double* in, LONG* out) override {
    if (m_refuse) return E_UNEXPECTED;
    if (direction != kovaTransformForward) return E_INVALIDARG;
    for (LONG i = 0; i < n; ++i) {
      out[2 * i] = static_cast<LONG>(std::lround(in[2 * i] * m_sx));
      out[2 * i + 1] = static_cast<LONG>(std::lround(in[2 * i + 1] * m_sy));
    }
    return S_OK;
  }

 private:
  double m_sx, m_sy;
  bool m_refuse;
};

}  // namespace scale_transformation_h
}  // namespace vxtest

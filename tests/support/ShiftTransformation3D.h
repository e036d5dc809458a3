// A client's 3D transformation for the transformation tests: x + dx, y * sy, z * sz, with its
// exact reverse; or, refusing, a failure as a foreign transformation may answer. It answers
// ITransformation3D and ITransformation (whose point forms read (X, Y, Z) triples), as the
// library's 3D affine transformation does, and lives on the test's stack.
#pragma once

#include "ScaleTransformation.h"
#include "vexa/transformation.h"

namespace vxtest {
inline namespace shift_transformation3_d_h {

class ShiftTransformation3D : public StackTransformation, public ITransformation3D {
 public:
  ShiftTransformation3D(double dx, double sy, double sz, HRESULT answer = S_OK)
      : m_dx(dx), m_sy(sy), m_sz(sz), m_answer(answer) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation))
      *out = static_cast<ITransformation*>(this);
    else if (IsEqualGUID(iid, IID_ITransformation3D))
      *out = static_cast<ITransformation3D*>(this);
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG n, double* in, double* out) override {
    ++calls;
    if (FAILED(m_answer)) return m_answer;
    const bool forward = direction == kovaTransformForward;
    for (LONG i = 0; i < n; ++i) {
      out[3 * i] = forward ? in[3 * i] + m_dx : in[3 * i] - m_dx;
      out[3 * i + 1] = forward ? in[3 * i + 1] * m_sy : in[3 * i + 1] / m_sy;
      out[3 * i + 2] = forward ? in[3 * i + 2] * m_sz : in[3 * i + 2] / m_sz;
    }
    return m_answer;
  }
  HRESULT Reset() override { return E_NOTIMPL; }
  HRESULT Translate(IVector3D*) override { return E_NOTIMPL; }
  HRESULT Scale(double, double, double) override { return E_NOTIMPL; }
  HRESULT Rotate(double, IVector3D*) override { return E_NOTIMPL; }
  HRESULT PostMultiply(ITransformation3D*) override { return E_NOTIMPL; }
  HRESULT PreMultiply(ITransformation3D*) override { return E_NOTIMPL; }
  HRESULT Transform(LONG n, WKSPointZ* in, WKSPointZ* out) override {
    return TransformPointsFF(kovaTransformForward, n, &in->X, &out->X);
  }

  IUnknown* Unknown() { return static_cast<ITransformation*>(this); }

  int calls = 0;

 private:
  double m_dx, m_sy, m_sz;
  HRESULT m_answer;
};

}  // namespace shift_transformation3_d_h
}  // namespace vxtest

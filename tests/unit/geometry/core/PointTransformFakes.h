// A geographic transformation for the point transformation tests: a shift in degrees between
// two given spatial references (forward adds, any other direction subtracts), which can refuse
// as a grid method without its grid does, and can claim the interfaces of the steps that wait.
// With geographic false it is a plain client ITransformation.
#pragma once

#include "vexa/transform2d.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "vexa/geotransformation.h"
#include "vexa/iids.h"

namespace vxtest::core {
inline namespace point_transform_fakes_h {

class ShiftGeoTransformation final : public IGeoTransformation {
 public:
  ShiftGeoTransformation(ISpatialReference* from, ISpatialReference* to, double dx, double dy)
      : m_from(from), m_to(to), dx(dx), dy(dy) {
    if (m_from) m_from->AddRef();
    if (m_to) m_to->AddRef();
  }
  ShiftGeoTransformation(const ShiftGeoTransformation&) = delete;
  ShiftGeoTransformation& operator=(const ShiftGeoTransformation&) = delete;

  // What the transformation answers and does.
  bool geographic = true;
  bool refuse = false;
  bool outsideCoverage = false;  // every point comes back NaN
  std::vector<GUID> alsoAnswers;
  // What it was asked.
  int calls = 0;
  LONG lastCount = -1;
  // A failure of its own that no call of the library answers, so a test sees it passed through.
  static constexpr HRESULT c_refusal = static_cast<HRESULT>(0x80070F01);

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool yes = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation) ||
               (geographic && IsEqualGUID(iid, IID_IGeoTransformation));
    for (const GUID& g : alsoAnswers) yes = yes || IsEqualGUID(iid, g);
    if (!yes) return E_NOINTERFACE;
    *out = static_cast<IGeoTransformation*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }

  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override {
    ++calls;
    lastCount = count;
    if (refuse) return c_refusal;
    const double s = direction == kovaTransformForward ? 1 : -1;
    for (LONG i = 0; i < count; ++i) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      out[2 * i] = outsideCoverage ? nan : in[2 * i] + s * dx;
      out[2 * i + 1] = outsideCoverage ? nan : in[2 * i + 1] + s * dy;
    }
    return S_OK;
  }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }

  HRESULT get_Name(BSTR* name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override {
    if (!from || !to) return E_POINTER;
    *from = m_from;
    *to = m_to;
    if (m_from) m_from->AddRef();
    if (m_to) m_to->AddRef();
    return S_OK;
  }
  HRESULT PutSpatialReferences(ISpatialReference*, ISpatialReference*) override { return E_NOTIMPL; }

 private:
  virtual ~ShiftGeoTransformation() {
    if (m_from) m_from->Release();
    if (m_to) m_to->Release();
  }
  ISpatialReference* m_from;
  ISpatialReference* m_to;
  std::atomic<ULONG> m_refs{1};

 public:
  double dx, dy;
};

// Holds one for a test.
struct Shift {
  ShiftGeoTransformation* t;
  Shift(ISpatialReference* from, ISpatialReference* to, double dx, double dy)
      : t(new ShiftGeoTransformation(from, to, dx, dy)) {}
  ~Shift() { t->Release(); }
  Shift(const Shift&) = delete;
  Shift& operator=(const Shift&) = delete;
  ShiftGeoTransformation* operator->() const { return t; }
  ITransformation* T() const { return t; }
};

// A plain move by (dx, dy) that carries a Z shift, as the planar affine transformation does.
class ZShiftMove final : public ITransformation, public IZShift {
 public:
  ZShiftMove(double dx, double dy, double originZ, double zOffset)
      : dx(dx), dy(dy), originZ(originZ), zOffset(zOffset) {}
  double dx, dy, originZ, zOffset;
  int calls = 0;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation))
      *out = static_cast<ITransformation*>(this);
    else if (IsEqualGUID(iid, IID_IZShift))
      *out = static_cast<IZShift*>(this);
    else
      return E_NOINTERFACE;
    return S_OK;
  }
  // Lives on the test's stack.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection, LONG count, double* in, double* out) override {
    ++calls;
    for (LONG i = 0; i < count; ++i) {
      out[2 * i] = in[2 * i] + dx;
      out[2 * i + 1] = in[2 * i + 1] + dy;
    }
    return S_OK;
  }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT PutZShift(double z0, double dz) override {
    originZ = z0;
    zOffset = dz;
    return S_OK;
  }
  HRESULT GetZShift(double* z0, double* dz) override {
    if (!z0 || !dz) return E_POINTER;
    *z0 = originZ;
    *dz = zOffset;
    return S_OK;
  }
  ITransformation* T() { return this; }
};

}  // namespace point_transform_fakes_h
}  // namespace vxtest::core

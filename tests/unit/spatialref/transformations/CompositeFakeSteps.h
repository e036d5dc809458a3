// Steps for the chain and set tests: a library transformation object (it derives from the
// base class, so the chain reaches it as one of its own) whose point transformation is a plain
// shift of the longitude and latitude, with the ends a test gives it; and an outside object
// that answers the public transformation interface only.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/transformations/GeoTransformation.h"
#include "vexa/clsid.h"
#include "vexa/srfactory.h"
#include "unit/spatialref/OwnEnvironment.h"

namespace vxtest::spatialref {
// Being inline, the namespace need not be named by the tests: they write
// vxtest::spatialref::ShiftStep.
inline namespace composite_fake_steps_h {

// An environment of the test's own as the thread's, so that systems by code share entries.
class WithEnvironment : public OwnEnvironmentTest {
 protected:
  // The base class runs first. The thread's left longitude is then saved and set to NaN, which
  // means "unset", so a value left by another test cannot move the longitudes a chain returns.
  void SetUp() override {
    OwnEnvironmentTest::SetUp();
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_savedShift = g->projectionLongitudeShift;
    g->projectionLongitudeShift = KOVA::NumericConstants::TheNaN;
  }
  // The steps of SetUp are undone in the opposite order: the thread's value goes back before the
  // base class tears down.
  void TearDown() override {
    KOVA::GetGlobals()->projectionLongitudeShift = m_savedShift;
    OwnEnvironmentTest::TearDown();
  }
  KOVA::ComPtr<IGeographicCoordinateSystem> Gcs(LONG code) {
    KOVA::ComPtr<IGeographicCoordinateSystem> g;
    EXPECT_EQ(m_env->CreateGeographicCoordinateSystem(code, g.Address()), S_OK) << code;
    return g;
  }

  double m_savedShift = 0;
};

// Which step ran, in which direction, and whether its side keeping was on while it ran.
struct StepCall {
  int id;
  kovaTransformDirection direction;
  bool sideKeeping;
};

// Moves points by (dx, dy) forward and back in reverse; wrap puts longitudes into [-180, 180)
// afterwards, as a datum shift near the antimeridian does.
class ShiftStep : public KOVA::GeoTransformation {
 public:
  // The two ends are held by reference, the log is not: it is a plain pointer that must outlive
  // the step and its clones, or be null for no logging.
  ShiftStep(int id, double dx, double dy, IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to,
            std::vector<StepCall>* log = nullptr)
      : KOVA::GeoTransformation(static_cast<IUnknown*>(nullptr)), m_id(id), m_dx(dx), m_dy(dy), m_from(from), m_to(to), m_log(log) {}

  // Attach takes over the reference that came with new, so the returned pointer is the only owner.
  // The cast goes through IGridTransformation to name one path to IGeoTransformation; Of and
  // InternalQueryInterface take the same path.
  static KOVA::ComPtr<IGeoTransformation> Make(int id, double dx, double dy, IGeographicCoordinateSystem* from,
                                         IGeographicCoordinateSystem* to, std::vector<StepCall>* log = nullptr) {
    auto* s = new ShiftStep(id, dx, dy, from, to, log);
    KOVA::ComPtr<IGeoTransformation> out;
    out.Attach(static_cast<IGridTransformation*>(s));
    return out;
  }
  // Meant for library objects only, since the inner cast to IGridTransformation is not checked. A
  // library object of another class gives null. The result carries no reference of its own.
  static ShiftStep* Of(IGeoTransformation* t) { return dynamic_cast<ShiftStep*>(static_cast<IGridTransformation*>(t)); }

  // An id outside this list goes straight to KOVA::Unknown, past GeoTransformation, so a subclass
  // that needs a further interface has to answer for it itself, as RefusingStep does for
  // IXMLSerialize.
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_ITransformation) || IsEqualGUID(iid, IID_IGeoTransformation)) {
      *out = static_cast<IGeoTransformation*>(static_cast<IGridTransformation*>(this));
    } else if (IsEqualGUID(iid, IID_IPersist) || IsEqualGUID(iid, IID_IPersistStream)) {
      *out = static_cast<IPersistStream*>(this);
    } else if (IsEqualGUID(iid, IID_IClone)) {
      *out = static_cast<IClone*>(this);
    } else if (IsEqualGUID(iid, IID_IGeoTransformationImpl)) {
      *out = static_cast<IGeoTransformationImpl*>(this);
    } else {
      return KOVA::Unknown::InternalQueryInterface(iid, out);
    }
    InternalAddRef();
    return S_OK;
  }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_GeocentricTranslation;
    return S_OK;
  }
  // The call is logged before anything can fail, together with the side keeping in force at that
  // moment. Each coordinate is read before its place is written, so in and out may be the same
  // array. With wrap, 185 becomes 185 - 360 * floor(365 / 360) = -175, and 180 becomes -180.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override {
    if (m_log) m_log->push_back({m_id, direction, SideKeeping()});
    if (m_fail) return Error(E_FAIL, L"grid missing", 0, IID_ITransformation);
    double sign = direction == 0 ? 1 : -1;
    for (LONG i = 0; i < count; ++i) {
      double x = in[2 * i] + sign * m_dx;
      if (m_wrap) x = x - 360.0 * std::floor((x + 180.0) / 360.0);
      out[2 * i] = x;
      out[2 * i + 1] = in[2 * i + 1] + sign * m_dy;
    }
    return S_OK;
  }
  // Each end that is not null is returned with a reference of its own, which the caller releases.
  HRESULT GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) override {
    *from = m_from.Get();
    *to = m_to.Get();
    if (*from) (*from)->AddRef();
    if (*to) (*to)->AddRef();
    return S_OK;
  }
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override {
    return GetGCSs(reinterpret_cast<IGeographicCoordinateSystem**>(from), reinterpret_cast<IGeographicCoordinateSystem**>(to));
  }
  // The copy keeps the id and the log, so its calls appear beside those of the original. m_wrap is
  // carried over, m_fail is not. The reference from new passes to the caller.
  HRESULT Clone(IClone** copy) override {
    auto* s = new ShiftStep(m_id, m_dx, m_dy, m_from.Get(), m_to.Get(), m_log);
    s->m_wrap = m_wrap;
    *copy = static_cast<IClone*>(s);
    return S_OK;
  }
  // Only the shift counts: steps with different ids or ends are equal if they move points alike.
  // Another class or a null argument gives S_FALSE, and the out value may be left out.
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override {
    auto* o = other ? dynamic_cast<ShiftStep*>(other) : nullptr;
    bool same = o && o->m_dx == m_dx && o->m_dy == m_dy;
    if (equal) *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = 0;
    return S_OK;
  }
  HRESULT Save(IStream*, BOOL) override { return S_OK; }

  int m_id;
  double m_dx, m_dy;
  KOVA::ComPtr<IGeographicCoordinateSystem> m_from, m_to;
  std::vector<StepCall>* m_log;
  bool m_wrap = false;
  // Makes TransformPointsFF refuse with an error record after logging the call and before writing
  // a point.
  bool m_fail = false;
};

// A transformation made outside the library: the public interface and nothing else.
class ForeignStep final : public IGeoTransformation {
 public:
  // IGeoTransformationImpl and IClone are not answered, which is what marks this object as an
  // outside one.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation) || IsEqualGUID(iid, IID_IGeoTransformation)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  // Nothing is deleted at zero, because the tests keep the object on the stack; the count is there
  // to be read.
  ULONG Release() override { return --m_refs; }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection, LONG, double*, double*) override { return S_OK; }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT GetSpatialReferences(ISpatialReference** a, ISpatialReference** b) override {
    *a = *b = nullptr;
    return S_OK;
  }
  HRESULT PutSpatialReferences(ISpatialReference*, ISpatialReference*) override { return E_NOTIMPL; }

  ULONG m_refs = 1;
};

// The length comes from the BSTR itself, so embedded zeros survive. The string is not freed here.
inline std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

}  // namespace composite_fake_steps_h
}  // namespace vxtest::spatialref

#include "spatialref/UnknownCoordinateSystem.h"

#include <cmath>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <new>
#include <vector>

#include "framework/ProcessLocks.h"
#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "obcore/obstream.h"
#include "obcore/obxml.h"
#include "obcore/wks.h"
#include "xml/GeometryXmlTypes.h"
#include "spatialref/Answers.h"
#include "spatialref/ComponentImpl.h"
#include "vexa/clsid.h"
#include "vexa/geometry.h"
#include "vexa/platform/utf8.h"
#include "vexa/srcomponents.h"

namespace {

// Stored "no value" doubles carry the library's own NaN.
constexpr double c_nan = c_WKSNaN;
constexpr double cOneMM = 0.001;
constexpr double cOneTenthMM = 0.0001;
constexpr double cMZOrigin = -100000.0;

// Characters of the class's text form (the CLSID string) and its byte count with terminator.
constexpr LONG cCLSIDChars = 38;
constexpr LONG c_textFormBytes = (cCLSIDChars + 1) * 4;

// Bounded search for units whose top grid coordinate stays within N: a domain far from the
// origin of the number line may need many steps of one ulp, or never settle.
constexpr int c_maxUnitSteps = 4096;

constexpr unsigned short c_msgInvalidArg = 87;
constexpr unsigned short c_msgNoDimensionPrecision = 262;
constexpr unsigned short c_msgNegativeResolution = 354;
constexpr unsigned short c_msgNotPersistable = 419;
constexpr unsigned short c_msgOtherClass = 429;
constexpr unsigned short c_msgBadVersion = 452;
constexpr unsigned short c_msgNoPrecision = 514;
constexpr unsigned short c_msgPrecisionRefused = 515;
constexpr unsigned short c_msgInvalidPrecision = 16389;
constexpr unsigned short c_msgDamagedStream = 60101;

constexpr uint8_t FlagOf(UnknownCoordinateSystem::Dimension d) {
  return d == UnknownCoordinateSystem::XY  ? HX_PRECISION_XY
         : d == UnknownCoordinateSystem::Z ? HX_PRECISION_Z
                                           : HX_PRECISION_M;
}

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The answer of a yes-or-no question: S_OK for yes, S_FALSE for no.
HRESULT AnswerYes(bool yes, VARIANT_BOOL* out) {
  if (out) *out = Bool(yes);
  return yes ? S_OK : S_FALSE;
}

bool Is64(const _HxCoordRefRecord* reference) {
  int word = 0;
  return reference && HxCoordRefGetPrecision(reference, &word) == 0 && (word & c_hxPrecision64Bit);
}

int GetAxis(const _HxCoordRefRecord* r, UnknownCoordinateSystem::Dimension d, double* origin, double* units) {
  if (d == UnknownCoordinateSystem::Z) return HxCoordRefGetZ(r, origin, units);
  return HxCoordRefGetM(r, origin, units);
}

int SetAxis(_HxCoordRefRecord* r, UnknownCoordinateSystem::Dimension d, double origin, double units) {
  if (d == UnknownCoordinateSystem::Z) return HxCoordRefSetZ(r, origin, units);
  return HxCoordRefSetM(r, origin, units);
}

// u x e, truncated toward zero, above the limit; a NaN or out-of-range product does not count.
bool ProductAbove(double u, double e, double limit) {
  double product = u * e;
  if (!(std::fabs(product) < 9.2e18)) return false;
  return static_cast<double>(static_cast<int64_t>(product)) > limit;
}

// Raises the units u one ulp at a time until the top grid coordinate of the axes with origins
// a and b stays within n; false when that takes more than c_maxUnitSteps.
bool SettleUnits(double n, double a, double b, double& u) {
  auto above = [&](double origin) { return ((origin + n / u) - origin) * u > n; };
  int steps = 0;
  while (above(a) || above(b)) {
    if (++steps > c_maxUnitSteps) return false;
    u = std::nextafter(u, HUGE_VAL);
  }
  return true;
}

// A BSTR copy of a stored string; E_OUTOFMEMORY when the copy fails.
HRESULT CopyOut(const BString& from, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(from.Get(), from.Length());
  return *out || !from.Get() ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Restores the precision state it copied unless the operation commits.
class UnknownCoordinateSystem::StateGuard {
 public:
  explicit StateGuard(UnknownCoordinateSystem& owner) : m_owner(owner) { m_hr = owner.CopyStateTo(m_saved); }
  ~StateGuard() {
    if (!m_committed && SUCCEEDED(m_hr)) m_owner.SwapState(m_saved);
  }
  HRESULT Status() const { return m_hr; }
  void Commit() { m_committed = true; }

 private:
  UnknownCoordinateSystem& m_owner;
  PrecisionState m_saved;
  HRESULT m_hr;
  bool m_committed = false;
};

// Everything a stream holds, read before any of it is applied.
struct UnknownCoordinateSystem::StreamContent {
  short version = 0;
  BString name, abbreviation, alias, remarks;
  short kind64 = 0;
  double values[7] = {c_nan, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan};  // x y xyu z zu m mu
  double tolerance[3] = {c_nan, c_nan, c_nan};
};

UnknownCoordinateSystem::UnknownCoordinateSystem(IUnknown* outer)
    : Unknown(outer),
      m_xyTolerance(NumericConstants::TheNaN),
      m_zTolerance(NumericConstants::TheNaN),
      m_mTolerance(NumericConstants::TheNaN),
      m_alias(L""),
      m_abbreviation(L""),
      m_remarks(L""),
      m_name(L"Unknown") {}

UnknownCoordinateSystem::~UnknownCoordinateSystem() { HxCoordRefFree(m_pair.reference); }

HRESULT UnknownCoordinateSystem::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  IUnknown* part = nullptr;
  if (iid == IID_IClone)
    part = static_cast<IClone*>(this);
  else if (iid == IID_ICompareCoordinateSystems)
    part = static_cast<ICompareCoordinateSystems*>(this);
  else if (iid == IID_ISpatialReference2 || iid == IID_ISpatialReference || iid == IID_ISpatialReferenceInfo)
    part = static_cast<ISpatialReference2*>(this);
  else if (iid == IID_ISpatialReference2GEN)
    part = static_cast<ISpatialReference2GEN*>(this);
  else if (iid == IID_IUnknownCoordinateSystem)
    part = static_cast<IUnknownCoordinateSystem*>(this);
  else if (iid == IID_IKOVASpatialReference)
    part = static_cast<IKOVASpatialReference*>(this);
  else if (iid == IID_IKOVASpatialReferenceGEN)
    part = static_cast<IKOVASpatialReferenceGEN*>(this);
  else if (iid == IID_IPersistStream || iid == IID_IPersist)
    part = static_cast<IPersistStream*>(this);
  else if (iid == IID_IControlPrecision3 || iid == IID_IControlPrecision || iid == IID_IControlPrecision2)
    part = static_cast<IControlPrecision3*>(this);
  else if (iid == IID_IXMLSerialize)
    part = static_cast<IXMLSerialize*>(this);
  else if (iid == IID_IXMLVersionSupport)
    part = static_cast<IXMLVersionSupport*>(this);
  else if (iid == IID_ISpatialReferenceTolerance)
    part = static_cast<ISpatialReferenceTolerance*>(this);
  else if (iid == IID_ISpatialReferenceResolution)
    part = static_cast<ISpatialReferenceResolution*>(this);
  else if (iid == IID_IConstructUnknownCoordinateSystem)
    part = static_cast<IConstructUnknownCoordinateSystem*>(this);
  else if (iid == IID_IKOVAPrecisionImpl)
    part = static_cast<IKOVAPrecisionImpl*>(this);
  if (!part) return Unknown::InternalQueryInterface(iid, out);
  *out = part;
  part->AddRef();
  return S_OK;
}

HRESULT UnknownCoordinateSystem::GetCLSID(CLSID* out) { return vxAnswer(out, CLSID_UnknownCoordinateSystem); }

// ---- State helpers ------------------------------------------------------------------------

bool UnknownCoordinateSystem::Has(const HxCoordRefEx& pair, Dimension d) const {
  return pair.reference && (pair.flags & FlagOf(d));
}

template <class Set>
HRESULT UnknownCoordinateSystem::SetGrid(Dimension d, Set set) {
  return vxGuard(this, IID_ISpatialReference, [&]() -> HRESULT {
    StateGuard guard(*this);
    if (FAILED(guard.Status())) return guard.Status();
    HRESULT hr = EnsureReference();
    if (FAILED(hr)) return hr;
    m_pair.flags |= FlagOf(d);
    hr = set(HxCoordRefGridLimit(m_pair.reference));
    if (FAILED(hr)) return hr;
    guard.Commit();
    if (std::isnan(Tolerance(d))) SetMinimumTolerance(d);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::EnsureReference() {
  if (m_pair.reference) return S_OK;
  _HxCoordRefRecord* reference = nullptr;
  if (HxCoordRefCreate(&reference) != 0) return E_OUTOFMEMORY;
  HxCoordRefSetPrecision(reference, 64);
  m_pair.reference = reference;
  return S_OK;
}

double UnknownCoordinateSystem::Units(const HxCoordRefEx& pair, Dimension d) const {
  double origin = c_nan, origin2 = c_nan, units = c_nan;
  if (!pair.reference) return c_nan;
  if (d == XY)
    HxCoordRefGetXY(pair.reference, &origin, &origin2, &units);
  else
    GetAxis(pair.reference, d, &origin, &units);
  return units;
}

double& UnknownCoordinateSystem::Tolerance(Dimension d) {
  return d == XY ? m_xyTolerance : d == Z ? m_zTolerance : m_mTolerance;
}

HRESULT UnknownCoordinateSystem::CopyStateTo(PrecisionState& state) const {
  HxCoordRefFree(state.pair.reference);
  state.pair.reference = nullptr;
  state.pair.flags = m_pair.flags;
  state.tolerance[XY] = m_xyTolerance;
  state.tolerance[Z] = m_zTolerance;
  state.tolerance[M] = m_mTolerance;
  if (m_pair.reference) {
    if (HxCoordRefCreate(&state.pair.reference) != 0) return E_OUTOFMEMORY;
    HxCoordRefDuplicate(m_pair.reference, state.pair.reference);
  }
  return S_OK;
}

// The pair keeps its address (other objects read it through get_PrecisionExImpl): only its
// contents are exchanged.
void UnknownCoordinateSystem::SwapState(PrecisionState& state) {
  std::swap(m_pair.reference, state.pair.reference);
  std::swap(m_pair.flags, state.pair.flags);
  std::swap(m_xyTolerance, state.tolerance[XY]);
  std::swap(m_zTolerance, state.tolerance[Z]);
  std::swap(m_mTolerance, state.tolerance[M]);
}

// ---- IClone --------------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::Clone(IClone** copy) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    std::unique_ptr<UnknownCoordinateSystem> clone(new (std::nothrow) UnknownCoordinateSystem(nullptr));
    if (!clone) return E_OUTOFMEMORY;
    clone->m_xyTolerance = m_xyTolerance;
    clone->m_zTolerance = m_zTolerance;
    clone->m_mTolerance = m_mTolerance;
    clone->m_pair.flags = static_cast<uint8_t>(m_pair.flags & 0x0F);
    clone->m_alias = m_alias;
    clone->m_abbreviation = m_abbreviation;
    clone->m_remarks = m_remarks;
    clone->m_name = m_name;
    if (m_pair.reference) {
      if (FAILED(clone->EnsureReference())) return E_OUTOFMEMORY;
      HxCoordRefDuplicate(m_pair.reference, clone->m_pair.reference);
    }
    // The reference count of 1 from construction becomes the caller's.
    *copy = static_cast<IClone*>(clone.release());
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::Assign(IClone* source) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!source) return E_POINTER;
    ComPtr<IPersistStream> persist;
    if (FAILED(persist.QueryFrom(source))) return Error(E_INVALIDARG, c_msgNotPersistable, 0, IID_IClone);
    CLSID clsid = GUID_NULL;
    if (FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_UnknownCoordinateSystem)
      return Error(E_INVALIDARG, c_msgOtherClass, 0, IID_IClone);
    // The pair is read from inside the source: only this library's own objects are trusted.
    ComPtr<IKOVAPrecisionImpl> impl;
    ComPtr<ISpatialReferenceTolerance> tolerance;
    ComPtr<ISpatialReference> info;
    if (FAILED(impl.QueryFrom(source)) || FAILED(tolerance.QueryFrom(source)) || FAILED(info.QueryFrom(source)))
      return Error(E_INVALIDARG, c_msgOtherClass, 0, IID_IClone);

    // The whole new state first; it replaces this object's only when every read succeeded.
    PrecisionState state;
    const HxCoordRefEx* pair = impl->GetPrecisionPair();
    state.pair.flags = static_cast<uint8_t>((m_pair.flags & 0xF0) | (pair->flags & 0x0F));
    if (pair->reference) {
      if (HxCoordRefCreate(&state.pair.reference) != 0) return E_OUTOFMEMORY;
      HxCoordRefDuplicate(pair->reference, state.pair.reference);
    }
    HRESULT hr = tolerance->get_XYTolerance(&state.tolerance[XY]);
    if (SUCCEEDED(hr)) hr = tolerance->get_ZTolerance(&state.tolerance[Z]);
    if (SUCCEEDED(hr)) hr = tolerance->get_MTolerance(&state.tolerance[M]);
    if (FAILED(hr)) return hr;
    BString alias, abbreviation, remarks, name;
    hr = info->get_Alias(alias.Address());
    if (SUCCEEDED(hr)) hr = info->get_Abbreviation(abbreviation.Address());
    if (SUCCEEDED(hr)) hr = info->get_Remarks(remarks.Address());
    if (SUCCEEDED(hr)) hr = info->get_Name(name.Address());
    if (FAILED(hr)) return hr;

    SwapState(state);
    m_alias = std::move(alias);
    m_abbreviation = std::move(abbreviation);
    m_remarks = std::move(remarks);
    m_name = std::move(name);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (other == static_cast<IClone*>(this)) {
    if (equal) *equal = VARIANT_TRUE;
    return S_OK;
  }
  if (!other) return S_FALSE;
  ComPtr<IPersist> persist;
  if (FAILED(persist.QueryFrom(other))) return S_FALSE;
  CLSID clsid = GUID_NULL;
  if (FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_UnknownCoordinateSystem) return S_FALSE;
  if (equal) *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!identical) return E_POINTER;
  *identical = VARIANT_FALSE;
  if (!other) return S_FALSE;
  ComPtr<IUnknown> mine, theirs;
  mine.QueryFrom(static_cast<IClone*>(this));
  theirs.QueryFrom(other);
  if (!mine || mine.Get() != theirs.Get()) return S_FALSE;
  *identical = VARIANT_TRUE;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) {
  ComPtr<IClone> clone;
  if (other) clone.QueryFrom(other);
  return IsEqual(clone.Get(), equal);
}

HRESULT UnknownCoordinateSystem::IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL /*leftLongitude*/,
                                                      VARIANT_BOOL* equal) {
  return IsEqualNoVCS(other, equal);
}

// ---- Information ---------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::get_Name(BSTR* name) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_name, name); });
}
HRESULT UnknownCoordinateSystem::get_Alias(BSTR* alias) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_alias, alias); });
}
HRESULT UnknownCoordinateSystem::get_Abbreviation(BSTR* abbreviation) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_abbreviation, abbreviation); });
}
HRESULT UnknownCoordinateSystem::get_Remarks(BSTR* remarks) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_remarks, remarks); });
}

HRESULT UnknownCoordinateSystem::get_FactoryCode(LONG* code) { return vxAnswer(code, 0); }

HRESULT UnknownCoordinateSystem::get_SpatialReferenceImpl(LONG_PTR* impl) { return vxAnswer(impl, 0); }

HRESULT UnknownCoordinateSystem::get_PrecisionImpl(LONG_PTR* impl) {
  if (!impl) return E_POINTER;
  *impl = reinterpret_cast<LONG_PTR>(m_pair.reference);
  if (!m_pair.reference) return Error(VX_E_EMPTY, c_msgNoPrecision, 0, IID_ISpatialReference);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::get_PrecisionExImpl(LONG_PTR* impl) {
  return vxAnswer(impl, reinterpret_cast<LONG_PTR>(&m_pair));
}

HRESULT UnknownCoordinateSystem::HasPrecision(Dimension d, VARIANT_BOOL* has) { return AnswerYes(Has(d), has); }
HRESULT UnknownCoordinateSystem::HasXYPrecision(VARIANT_BOOL* has) { return HasPrecision(XY, has); }
HRESULT UnknownCoordinateSystem::HasZPrecision(VARIANT_BOOL* has) { return HasPrecision(Z, has); }
HRESULT UnknownCoordinateSystem::HasMPrecision(VARIANT_BOOL* has) { return HasPrecision(M, has); }

HRESULT UnknownCoordinateSystem::get_ZCoordinateUnit(ILinearUnit** unit) { return vxAnswer(unit, nullptr); }

HRESULT UnknownCoordinateSystem::put_ZCoordinateUnit(ILinearUnit* unit) {
  if (!unit) return E_POINTER;
  // Nothing is kept, but a unit that is not this library's object is refused as elsewhere.
  ComPtr<IKOVAComponentImpl> impl;
  if (FAILED(impl.QueryFrom(unit)))
    return Error(E_INVALIDARG, c_msgInvalidArg, 0, IID_ISpatialReference);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::Changed() { return S_OK; }

// ---- XY grid -------------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) {
  if (std::isnan(falseX) || std::isnan(falseY) || std::isnan(xyUnits))
    return Error(E_INVALIDARG, c_msgInvalidArg, 0, IID_ISpatialReference);
  return SetGrid(XY, [&](double n) -> HRESULT {
    double u = xyUnits;
    // The top grid coordinate of each axis, computed back from the units, must not pass N.
    double e = (falseX + n / u) - falseX;
    if (ProductAbove(u, e, n)) u = n / e;
    e = (falseY + n / u) - falseY;
    if (ProductAbove(u, e, n)) u = n / e;
    if (HxCoordRefSetXY(m_pair.reference, falseX, falseY, u) != 0)
      return Error(VX_E_BAD_VALUE, c_msgPrecisionRefused, 0, IID_ISpatialReference);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::SetDomain(double xMin, double xMax, double yMin, double yMax) {
  if (std::isnan(xMin) || std::isnan(xMax) || std::isnan(yMin) || std::isnan(yMax))
    return Error(E_INVALIDARG, c_msgInvalidArg, 0, IID_ISpatialReference);
  return SetGrid(XY, [&](double n) -> HRESULT {
    double dx = xMax - xMin, dy = yMax - yMin;
    double u = dx > dy ? n / dx : n / dy;
    if (Is64(m_pair.reference) && !SettleUnits(n, xMin, yMin, u))
      return Error(E_FAIL, c_msgInvalidPrecision, 0, IID_ISpatialReference);
    if (u < 1.0) u = 1.0;
    double fx = c_nan, fy = c_nan, fu = c_nan;
    // A refused grid (units or domain not finite) leaves the object as it was.
    if (HxCoordRefSetXY(m_pair.reference, xMin, yMin, u) != 0 ||
        HxCoordRefGetXY(m_pair.reference, &fx, &fy, &fu) != 0 || !std::isfinite(fx) || !std::isfinite(fy) ||
        !std::isfinite(fu))
      return Error(E_FAIL, c_msgInvalidPrecision, 0, IID_ISpatialReference);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) {
  if (!falseX || !falseY || !xyUnits) return E_POINTER;
  *falseX = *falseY = *xyUnits = c_nan;
  if (!Has(XY)) return Error(VX_E_EMPTY, c_msgNoPrecision, 0, IID_ISpatialReference);
  HxCoordRefGetXY(m_pair.reference, falseX, falseY, xyUnits);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::GetDomain(double* xMin, double* xMax, double* yMin, double* yMax) {
  if (!xMin || !xMax || !yMin || !yMax) return E_POINTER;
  *xMin = *xMax = *yMin = *yMax = c_nan;
  if (!Has(XY)) return Error(VX_E_EMPTY, c_msgNoPrecision, 0, IID_ISpatialReference);
  double u = c_nan;
  HxCoordRefGetXY(m_pair.reference, xMin, yMin, &u);
  double n = HxCoordRefGridLimit(m_pair.reference);
  *xMax = *xMin + n / u;
  *yMax = *yMin + n / u;
  return S_OK;
}

// ---- Z and M grids -------------------------------------------------------------------------

// A Z or M grid given without an origin or without its second value is cleared.
HRESULT UnknownCoordinateSystem::ClearZMGrid(Dimension d, double origin) {
  m_pair.flags &= static_cast<uint8_t>(~FlagOf(d));
  if (!std::isnan(origin) && std::isnan(Tolerance(d))) SetMinimumTolerance(d);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::SetZMOriginAndUnits(Dimension d, double origin, double units) {
  if (std::isnan(origin) || std::isnan(units)) return ClearZMGrid(d, origin);
  return SetGrid(d, [&](double) -> HRESULT {
    // Infinite values or units that are not positive would claim a grid that does not exist.
    if (SetAxis(m_pair.reference, d, origin, units) != 0)
      return Error(VX_E_BAD_VALUE, c_msgPrecisionRefused, 0, IID_ISpatialReference);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::SetZMDomain(Dimension d, double low, double high) {
  if (std::isnan(low) || std::isnan(high)) return ClearZMGrid(d, low);
  return SetGrid(d, [&](double n) -> HRESULT {
    double u = n / (high - low);
    if (Is64(m_pair.reference) && ((low + (high - low)) - low) * u > n && !SettleUnits(n, low, low, u))
      return Error(E_FAIL, c_msgInvalidPrecision, 0, IID_ISpatialReference);
    // An empty or inverted range gives infinite or negative units: refused, nothing changes.
    if (SetAxis(m_pair.reference, d, low, u) != 0)
      return Error(E_FAIL, c_msgInvalidPrecision, 0, IID_ISpatialReference);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::GetZMOriginAndUnits(Dimension d, double* origin, double* units) {
  if (!origin || !units) return E_POINTER;
  *origin = *units = c_nan;
  if (!Has(d)) return Error(VX_E_EMPTY, c_msgNoPrecision, 0, IID_ISpatialReference);
  GetAxis(m_pair.reference, d, origin, units);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::GetZMDomain(Dimension d, double* low, double* high) {
  if (!low || !high) return E_POINTER;
  *low = *high = c_nan;
  if (!Has(d)) return Error(VX_E_EMPTY, c_msgNoPrecision, 0, IID_ISpatialReference);
  double u = c_nan;
  GetAxis(m_pair.reference, d, low, &u);
  *high = *low + HxCoordRefGridLimit(m_pair.reference) / u;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::SetZFalseOriginAndUnits(double falseZ, double zUnits) {
  return SetZMOriginAndUnits(Z, falseZ, zUnits);
}
HRESULT UnknownCoordinateSystem::SetMFalseOriginAndUnits(double falseM, double mUnits) {
  return SetZMOriginAndUnits(M, falseM, mUnits);
}
HRESULT UnknownCoordinateSystem::GetZFalseOriginAndUnits(double* falseZ, double* zUnits) {
  return GetZMOriginAndUnits(Z, falseZ, zUnits);
}
HRESULT UnknownCoordinateSystem::GetMFalseOriginAndUnits(double* falseM, double* mUnits) {
  return GetZMOriginAndUnits(M, falseM, mUnits);
}
HRESULT UnknownCoordinateSystem::GetZDomain(double* zMin, double* zMax) { return GetZMDomain(Z, zMin, zMax); }
HRESULT UnknownCoordinateSystem::SetZDomain(double zMin, double zMax) { return SetZMDomain(Z, zMin, zMax); }
HRESULT UnknownCoordinateSystem::GetMDomain(double* mMin, double* mMax) { return GetZMDomain(M, mMin, mMax); }
HRESULT UnknownCoordinateSystem::SetMDomain(double mMin, double mMax) { return SetZMDomain(M, mMin, mMax); }

// ---- Precision kind and switches ----------------------------------------------------------

HRESULT UnknownCoordinateSystem::get_UsePrecision(VARIANT_BOOL* use) {
  return AnswerYes((m_pair.flags & HX_USE_PRECISION) != 0, use);
}

HRESULT UnknownCoordinateSystem::put_UsePrecision(VARIANT_BOOL use) {
  if (use == VARIANT_TRUE)
    m_pair.flags |= HX_USE_PRECISION;
  else
    m_pair.flags &= static_cast<uint8_t>(~HX_USE_PRECISION);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::get_IsHighPrecision(VARIANT_BOOL* high) {
  return vxGuard(this, IID_IControlPrecision2, [&]() -> HRESULT {
    if (!high) return E_POINTER;
    HRESULT hr = EnsureReference();
    if (FAILED(hr)) return hr;
    *high = Bool(Is64(m_pair.reference));
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::put_IsHighPrecision(VARIANT_BOOL high) {
  return vxGuard(this, IID_IControlPrecision2, [&]() -> HRESULT {
    if (!m_pair.reference && HxCoordRefCreate(&m_pair.reference) != 0) return E_OUTOFMEMORY;
    _HxCoordRefRecord* r = m_pair.reference;
    HxCoordRefSetPrecision(r, high != 0 ? 64 : 32);
    double x = c_nan, y = c_nan, u = c_nan;
    HxCoordRefGetXY(r, &x, &y, &u);
    if (u < 1.0) HxCoordRefSetXY(r, x, y, 1.0);
    HxCoordRefGetM(r, &x, &u);
    if (u < 1.0) HxCoordRefSetM(r, x, 1.0);
    HxCoordRefGetZ(r, &x, &u);
    if (u < 1.0) HxCoordRefSetZ(r, x, 1.0);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::get_PrecisionLocked(VARIANT_BOOL* locked) {
  return vxAnswer(locked, Bool(m_precisionLocked));
}

HRESULT UnknownCoordinateSystem::put_PrecisionLocked(VARIANT_BOOL locked) {
  m_precisionLocked = locked != 0;
  return S_OK;
}

// ---- Resolutions ---------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::ConstructFromHorizon() {
  VARIANT_BOOL high = VARIANT_FALSE;
  HRESULT hr = get_IsHighPrecision(&high);
  if (FAILED(hr)) return hr;
  double half = HxCoordRefGridLimit(m_pair.reference) * (high ? cOneTenthMM : cOneMM) * 0.5;
  return SetDomain(-half, half, -half, half);
}

// A resolution of 0 is the default of the grid's kind; the new grid replaces the old one only
// when every step succeeded.
HRESULT UnknownCoordinateSystem::PutResolution(Dimension d, double resolution) {
  return vxGuard(this, IID_ISpatialReferenceResolution, [&]() -> HRESULT {
    if (!(resolution >= 0) || !std::isfinite(resolution))
      return Error(E_INVALIDARG, c_msgNegativeResolution, 0, IID_ISpatialReferenceResolution);
    StateGuard guard(*this);
    if (FAILED(guard.Status())) return guard.Status();
    VARIANT_BOOL high = VARIANT_FALSE;
    HRESULT hr = get_IsHighPrecision(&high);
    if (FAILED(hr)) return hr;
    if (resolution == 0) resolution = high ? cOneTenthMM : cOneMM;
    hr = d == XY ? XYGridOfResolution(resolution) : ZMGridOfResolution(d, resolution);
    if (FAILED(hr)) return hr;
    guard.Commit();
    return S_OK;
  });
}

// The XY grid keeps its false origin (that of the horizon when there is none) and spans the
// grid limit in steps of the resolution.
HRESULT UnknownCoordinateSystem::XYGridOfResolution(double resolution) {
  double extent = resolution * HxCoordRefGridLimit(m_pair.reference);
  double xMin = c_nan, xMax, yMin = c_nan, yMax;
  if (!Has(XY)) {
    HRESULT hr = ConstructFromHorizon();
    if (FAILED(hr)) return hr;
  }
  GetDomain(&xMin, &xMax, &yMin, &yMax);
  return SetDomain(xMin, xMin + extent, yMin, yMin + extent);
}

HRESULT UnknownCoordinateSystem::ZMGridOfResolution(Dimension d, double resolution) {
  double origin = c_nan, units = c_nan;
  if (Has(d)) GetAxis(m_pair.reference, d, &origin, &units);
  if (std::isnan(origin)) origin = cMZOrigin;
  units = 1.0 / resolution;
  if (units < 1.0) units = 1.0;
  return SetZMOriginAndUnits(d, origin, units);
}

HRESULT UnknownCoordinateSystem::Resolution(Dimension d, double* resolution) {
  return vxAnswer(resolution, Has(d) ? 1.0 / Units(m_pair, d) : c_nan);
}

HRESULT UnknownCoordinateSystem::put_XYResolution(VARIANT_BOOL /*standardUnits*/, double resolution) {
  return PutResolution(XY, resolution);
}
HRESULT UnknownCoordinateSystem::get_XYResolution(VARIANT_BOOL /*standardUnits*/, double* resolution) {
  return Resolution(XY, resolution);
}
HRESULT UnknownCoordinateSystem::SetDefaultXYResolution() { return put_XYResolution(VARIANT_TRUE, 0.0); }
HRESULT UnknownCoordinateSystem::put_ZResolution(VARIANT_BOOL /*standardUnits*/, double resolution) {
  return PutResolution(Z, resolution);
}
HRESULT UnknownCoordinateSystem::get_ZResolution(VARIANT_BOOL /*standardUnits*/, double* resolution) {
  return Resolution(Z, resolution);
}
HRESULT UnknownCoordinateSystem::SetDefaultZResolution() { return put_ZResolution(VARIANT_TRUE, 0.0); }
HRESULT UnknownCoordinateSystem::put_MResolution(double resolution) { return PutResolution(M, resolution); }
HRESULT UnknownCoordinateSystem::get_MResolution(double* resolution) { return Resolution(M, resolution); }
HRESULT UnknownCoordinateSystem::SetDefaultMResolution() { return put_MResolution(0.0); }

HRESULT UnknownCoordinateSystem::ConstructFromEnvelope(IEnvelope* envelope) {
  return vxGuard(this, IID_IConstructUnknownCoordinateSystem, [&]() -> HRESULT {
    if (!envelope) return E_POINTER;
    VARIANT_BOOL empty = VARIANT_TRUE;
    HRESULT hr = envelope->get_IsEmpty(&empty);
    if (FAILED(hr)) return hr;
    WKSEnvelope box{-100000, -100000, 100000, 100000};
    if (!empty) {
      hr = envelope->QueryWKSCoords(&box);
      if (FAILED(hr)) return hr;
    }
    ISpatialReference* grid = nullptr;
    g_SelectDefaultGrid(box, &grid);
    if (!grid) return E_OUTOFMEMORY;
    ComPtr<IClone> source;
    hr = source.QueryFrom(grid);
    grid->Release();
    if (FAILED(hr)) return hr;
    return Assign(source.Get());
  });
}

// ---- Tolerances ----------------------------------------------------------------------------

double UnknownCoordinateSystem::DefaultTolerance(const HxCoordRefEx& pair, Dimension d) const {
  double tolerance = cOneMM;
  if (Has(pair, d)) {
    double minimum = 2.0 / Units(pair, d);
    if (minimum > tolerance) tolerance = minimum;
  }
  return tolerance;
}

HRESULT UnknownCoordinateSystem::SetMinimumTolerance(Dimension d) {
  if (!Has(d)) return Error(VX_E_EMPTY, c_msgNoDimensionPrecision, 0, IID_ISpatialReferenceFactory3);
  Tolerance(d) = 2.0 / Units(m_pair, d);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ToleranceValid(Dimension d, kovaSRToleranceEnum* valid) {
  if (!valid) return E_POINTER;
  double tolerance = Tolerance(d);
  if (std::isnan(tolerance)) {
    *valid = kovaSRToleranceNotSet;
  } else {
    // Without a reference the minimum is NaN, and a set tolerance counts as valid.
    double minimum = 2.0 / Units(m_pair, d);
    *valid = minimum > tolerance ? kovaSRToleranceTooSmall : kovaSRToleranceValid;
  }
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ToleranceEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (FAILED(tolerance.QueryFrom(other))) return S_FALSE;
  double theirs = c_nan;
  HRESULT hr = d == XY ? tolerance->get_XYTolerance(&theirs)
               : d == Z ? tolerance->get_ZTolerance(&theirs)
                        : tolerance->get_MTolerance(&theirs);
  if (FAILED(hr)) return S_FALSE;
  double mine = Tolerance(d);
  return AnswerYes((std::isnan(mine) && std::isnan(theirs)) || mine == theirs, equal);
}

HRESULT UnknownCoordinateSystem::PutTolerance(Dimension d, double tolerance) {
  Tolerance(d) = tolerance;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::SetDefaultXYTolerance() { return PutTolerance(XY, DefaultTolerance(m_pair, XY)); }
HRESULT UnknownCoordinateSystem::SetDefaultZTolerance() { return PutTolerance(Z, DefaultTolerance(m_pair, Z)); }
HRESULT UnknownCoordinateSystem::SetDefaultMTolerance() { return PutTolerance(M, DefaultTolerance(m_pair, M)); }
HRESULT UnknownCoordinateSystem::SetMinimumXYTolerance() { return SetMinimumTolerance(XY); }
HRESULT UnknownCoordinateSystem::SetMinimumZTolerance() { return SetMinimumTolerance(Z); }
HRESULT UnknownCoordinateSystem::SetMinimumMTolerance() { return SetMinimumTolerance(M); }
HRESULT UnknownCoordinateSystem::get_XYTolerance(double* tolerance) { return vxAnswer(tolerance, m_xyTolerance); }
HRESULT UnknownCoordinateSystem::get_ZTolerance(double* tolerance) { return vxAnswer(tolerance, m_zTolerance); }
HRESULT UnknownCoordinateSystem::get_MTolerance(double* tolerance) { return vxAnswer(tolerance, m_mTolerance); }
HRESULT UnknownCoordinateSystem::put_XYTolerance(double tolerance) { return PutTolerance(XY, tolerance); }
HRESULT UnknownCoordinateSystem::put_ZTolerance(double tolerance) { return PutTolerance(Z, tolerance); }
HRESULT UnknownCoordinateSystem::put_MTolerance(double tolerance) { return PutTolerance(M, tolerance); }
HRESULT UnknownCoordinateSystem::get_XYToleranceValid(kovaSRToleranceEnum* valid) { return ToleranceValid(XY, valid); }
HRESULT UnknownCoordinateSystem::get_ZToleranceValid(kovaSRToleranceEnum* valid) { return ToleranceValid(Z, valid); }
HRESULT UnknownCoordinateSystem::get_MToleranceValid(kovaSRToleranceEnum* valid) { return ToleranceValid(M, valid); }
HRESULT UnknownCoordinateSystem::IsXYToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return ToleranceEqual(XY, other, equal);
}
HRESULT UnknownCoordinateSystem::IsMToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return ToleranceEqual(M, other, equal);
}
HRESULT UnknownCoordinateSystem::IsZToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return ToleranceEqual(Z, other, equal);
}

// ---- Snapping ------------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::ApplyXYPrecision(LONG count, WKSPoint* points) {
  if (!Has(XY)) return Error(E_FAIL, c_msgInvalidPrecision, 0, IID_ISpatialReference);
  if (HxCoordRefSnapPointArray(m_pair.reference, points, nullptr, nullptr, count) != 0)
    return Error(VX_E_BAD_VALUE, c_msgPrecisionRefused, 0, IID_ISpatialReference);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ApplyPrecision(LONG count, WKSPoint* points, double* ms, double* zs) {
  return vxGuard(this, IID_ISpatialReference2, [&]() -> HRESULT {
    if (!Has(XY)) return E_FAIL;
    if (count < 0) return E_INVALIDARG;
    if (!Has(M)) ms = nullptr;
    if (!Has(Z)) zs = nullptr;
    constexpr LONG c_fixedPoints = 100;
    WKSPoint fixed[c_fixedPoints];
    std::unique_ptr<WKSPoint[]> heap;
    if (!points && count > 0) {
      // Only the Z and M values are asked for: the points sit on the false origin.
      if (count <= c_fixedPoints) {
        points = fixed;
      } else {
        heap.reset(new (std::nothrow) WKSPoint[static_cast<size_t>(count)]);
        if (!heap) return E_OUTOFMEMORY;
        points = heap.get();
      }
      double x = c_nan, y = c_nan, u = c_nan;
      HxCoordRefGetXY(m_pair.reference, &x, &y, &u);
      for (LONG i = 0; i < count; ++i) points[i] = {x, y};
    }
    return HxCoordRefSnapPointArray(m_pair.reference, points, ms, zs, count) == 0 ? S_OK : E_FAIL;
  });
}

namespace {

// Locks a SAFEARRAY's data for the scope; a failed lock leaves data null.
class ArrayAccess {
 public:
  explicit ArrayAccess(SAFEARRAY* array) : m_array(array) {
    if (FAILED(SafeArrayAccessData(array, &m_data))) {
      m_data = nullptr;
      m_array = nullptr;
    }
  }
  ~ArrayAccess() {
    if (m_array) SafeArrayUnaccessData(m_array);
  }
  ArrayAccess(const ArrayAccess&) = delete;
  ArrayAccess& operator=(const ArrayAccess&) = delete;
  void* Data() const { return m_data; }

 private:
  SAFEARRAY* m_array;
  void* m_data = nullptr;
};

// One dimension, and plain cells of the given size and kind. Points are 16-byte records
// (arrays of records or of 16-byte plain cells); M and Z values are doubles.
bool IsVector(SAFEARRAY* a) { return SafeArrayGetDim(a) == 1; }

bool IsPointVector(SAFEARRAY* a) {
  if (!IsVector(a) || SafeArrayGetElemsize(a) != sizeof(WKSPoint)) return false;
  if (a->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) return false;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(a, &vt))) return (a->fFeatures & FADF_HAVEVARTYPE) == 0;
  return vt == VT_RECORD || vt == VT_DECIMAL;
}

bool IsDoubleVector(SAFEARRAY* a) {
  VARTYPE vt = VT_EMPTY;
  return IsVector(a) && SafeArrayGetElemsize(a) == sizeof(double) && SUCCEEDED(SafeArrayGetVartype(a, &vt)) &&
         vt == VT_R8;
}

LONG CountOf(SAFEARRAY* a) { return static_cast<LONG>(a->rgsabound[0].cElements); }

}  // namespace

HRESULT UnknownCoordinateSystem::ApplyXYPrecision(SAFEARRAY** points) {
  if (!points || !*points) return E_POINTER;
  SAFEARRAY* array = *points;
  if (!IsPointVector(array)) return E_INVALIDARG;
  LONG n = CountOf(array);
  if (n < 0) return E_INVALIDARG;
  ArrayAccess access(array);
  if (!access.Data()) return E_INVALIDARG;
  return static_cast<ISpatialReference2*>(this)->ApplyXYPrecision(n, static_cast<WKSPoint*>(access.Data()));
}

HRESULT UnknownCoordinateSystem::ApplyPrecision(SAFEARRAY** points, SAFEARRAY** ms, SAFEARRAY** zs) {
  if (!points || !*points || !ms || !*ms || !zs || !*zs) return E_POINTER;
  if (!IsVector(*points) || !IsVector(*ms) || !IsVector(*zs)) return E_INVALIDARG;
  LONG n = CountOf(*points), a = CountOf(*ms), b = CountOf(*zs);
  if (n < 0 || a < 0 || n > a || b < 0 || n > b) return E_INVALIDARG;
  if (!IsPointVector(*points) || !IsDoubleVector(*ms) || !IsDoubleVector(*zs)) return E_INVALIDARG;
  ArrayAccess pointData(*points);
  if (!pointData.Data()) return E_INVALIDARG;
  ArrayAccess mData(*ms);
  if (!mData.Data()) return E_INVALIDARG;
  ArrayAccess zData(*zs);
  if (!zData.Data()) return E_INVALIDARG;
  return static_cast<ISpatialReference2*>(this)->ApplyPrecision(n, static_cast<WKSPoint*>(pointData.Data()),
                                                                static_cast<double*>(mData.Data()),
                                                                static_cast<double*>(zData.Data()));
}

// ---- Precision comparison ------------------------------------------------------------------

namespace {

// The other's precision pair, read only from this library's own spatial references.
HxCoordRefEx* PairOf(ISpatialReference* other) {
  ComPtr<IKOVAPrecisionImpl> impl;
  if (!other || FAILED(impl.QueryFrom(other))) return nullptr;
  return impl->GetPrecisionPair();
}

// Whether two XY grids differ by more than twice the sum of their resolutions.
bool XYGridsDiffer(const _HxCoordRefRecord* a, const _HxCoordRefRecord* b) {
  double x1, y1, u1, x2, y2, u2;
  HxCoordRefGetXY(a, &x1, &y1, &u1);
  HxCoordRefGetXY(b, &x2, &y2, &u2);
  double n1 = HxCoordRefGridLimit(a), n2 = HxCoordRefGridLimit(b);
  double t = 2 * (1 / u1 + 1 / u2);
  return std::fabs(x1 - x2) > t || std::fabs(y1 - y2) > t || std::fabs(n1 / u1 - n2 / u2) > t;
}

bool ZMGridsDiffer(const _HxCoordRefRecord* a, const _HxCoordRefRecord* b, UnknownCoordinateSystem::Dimension d) {
  double z1, u1, z2, u2;
  GetAxis(a, d, &z1, &u1);
  GetAxis(b, d, &z2, &u2);
  // Always on the 32-bit scale, whatever the kinds.
  constexpr double s = SULIMIT;
  double t = 2 / (u1 + u2);
  return std::fabs(z1 - z2) > t || std::fabs(s / u1 - s / u2) > t;
}

}  // namespace

HRESULT UnknownCoordinateSystem::IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (!other) return E_POINTER;
  const HxCoordRefEx* theirs = PairOf(other);
  if (!theirs) return Error(E_INVALIDARG, c_msgInvalidArg, 0, IID_ISpatialReference);
  constexpr uint8_t c_grids = HX_PRECISION_XY | HX_PRECISION_M | HX_PRECISION_Z;
  if ((m_pair.flags & c_grids) != (theirs->flags & c_grids)) return S_FALSE;
  if (!m_pair.reference || !theirs->reference) {
    if (equal) *equal = Bool(!m_pair.reference && !theirs->reference);
    return VX_E_EMPTY;
  }
  return AnswerYes(HxCoordRefIsEqual(m_pair.reference, theirs->reference) != 0, equal);
}

// Two missing references are equal, one missing is not.
HRESULT UnknownCoordinateSystem::GridPrecisionEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (!other) return E_POINTER;
  const HxCoordRefEx* theirs = PairOf(other);
  if (!theirs) return Error(E_INVALIDARG, c_msgInvalidArg, 0, IID_ISpatialReference);
  const _HxCoordRefRecord* a = m_pair.reference;
  const _HxCoordRefRecord* b = theirs->reference;
  if (!a || !b) return AnswerYes(!a && !b, equal);
  return AnswerYes(!(d == XY ? XYGridsDiffer(a, b) : ZMGridsDiffer(a, b, d)), equal);
}

HRESULT UnknownCoordinateSystem::IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return GridPrecisionEqual(XY, other, equal);
}
HRESULT UnknownCoordinateSystem::IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return GridPrecisionEqual(M, other, equal);
}
HRESULT UnknownCoordinateSystem::IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return GridPrecisionEqual(Z, other, equal);
}

// ---- Text form -----------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::get_KOVASpatialReferenceSize(LONG* bytes) { return vxAnswer(bytes, c_textFormBytes); }

HRESULT UnknownCoordinateSystem::ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) {
  CLSID clsid = GUID_NULL;
  if (!text || FAILED(CLSIDFromString(text, &clsid)) || clsid != CLSID_UnknownCoordinateSystem) return E_FAIL;
  if (!bytesRead) return E_POINTER;
  *bytesRead = c_textFormBytes;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) {
  if (!buffer || !bytes) return E_POINTER;
  StringFromGUID2(CLSID_UnknownCoordinateSystem, buffer, cCLSIDChars + 1);
  *bytes = c_textFormBytes;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ExportToKOVASpatialReference(BSTR* text, LONG* bytes) {
  return vxGuard(this, IID_IKOVASpatialReferenceGEN, [&]() -> HRESULT {
    if (!text || !bytes) return E_POINTER;
    wchar_t buffer[cCLSIDChars + 1];
    StringFromGUID2(CLSID_UnknownCoordinateSystem, buffer, cCLSIDChars + 1);
    *text = SysAllocString(buffer);
    if (!*text) return E_OUTOFMEMORY;
    *bytes = c_textFormBytes;
    return S_OK;
  });
}

// ---- Stream form ---------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT UnknownCoordinateSystem::IsDirty() { return S_OK; }

HRESULT UnknownCoordinateSystem::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Version, four String records (count and 4-byte characters), grid kind, seven values and
  // three tolerances.
  uint64_t chars = uint64_t{m_name.Length()} + m_alias.Length() + m_abbreviation.Length() + m_remarks.Length();
  size->QuadPart = 2 + 4 * 4 + 4 * chars + 2 + 7 * 8 + 3 * 8;
  return S_OK;
}

namespace {

HRESULT WriteText(IStream* stream, const BString& text) {
  UINT length = text.Length();
  int count = static_cast<int>(length);
  HRESULT hr = ObStreamWriteValue(stream, count);
  if (SUCCEEDED(hr) && length) hr = ObStreamWrite(stream, text.Get(), length * 4, nullptr);
  return hr;
}

// A String record of at most `limit` characters, each a Unicode scalar.
HRESULT ReadText(IStream* stream, ULONG limit, BString& out) {
  unsigned int count = 0;
  HRESULT hr = ObStreamReadValue(stream, count);
  if (FAILED(hr)) return hr;
  if (count > limit) return STG_E_INVALIDHEADER;
  std::vector<wchar_t> chars(count + 1, L'\0');
  if (count) {
    hr = ObStreamRead(stream, chars.data(), count * 4, nullptr);
    if (FAILED(hr)) return hr;
  }
  for (unsigned int i = 0; i < count; ++i)
    if (!vx::IsUnicodeScalar(static_cast<uint32_t>(chars[i]))) return STG_E_INVALIDHEADER;
  BSTR text = SysAllocStringLen(chars.data(), count);
  if (!text) return E_OUTOFMEMORY;
  out.Attach(text);
  return S_OK;
}

}  // namespace

HRESULT UnknownCoordinateSystem::Save(IStream* stream, BOOL /*clearDirty*/) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    return SaveChecked(stream);
  });
}

HRESULT UnknownCoordinateSystem::SaveChecked(IStream* stream) {
  LONG document = ObStreamGetDocumentVersion(stream);
  short version = ObStreamGetSaveVersion(document, 3, cSupportedVersions);
  HRESULT hr = ObStreamWriteValue(stream, version);
  if (FAILED(hr)) return hr;
  // The alias travels in the fourth record, so that a round trip keeps it.
  for (const BString* text : {&m_name, &m_abbreviation, &m_alias, &m_remarks}) {
    hr = WriteText(stream, *text);
    if (FAILED(hr)) return hr;
  }
  double v[7] = {c_nan, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan};
  short kind64 = 0;
  if (Has(XY)) {
    if (Has(M)) HxCoordRefGetM(m_pair.reference, &v[5], &v[6]);
    if (Has(Z)) HxCoordRefGetZ(m_pair.reference, &v[3], &v[4]);
    HxCoordRefGetXY(m_pair.reference, &v[0], &v[1], &v[2]);
    kind64 = Is64(m_pair.reference) ? 1 : 0;
  }
  if (document <= 1) {
    // The old layout knows only 32-bit grids: a 64-bit one is written as no grid.
    if (kind64) v[0] = c_nan;
    return ObStreamWrite(stream, v, sizeof v, nullptr);
  }
  hr = ObStreamWriteValue(stream, kind64);
  if (SUCCEEDED(hr)) hr = ObStreamWrite(stream, v, sizeof v, nullptr);
  double tolerances[3] = {m_xyTolerance, m_zTolerance, m_mTolerance};
  if (SUCCEEDED(hr)) hr = ObStreamWrite(stream, tolerances, sizeof tolerances, nullptr);
  return hr;
}

HRESULT UnknownCoordinateSystem::ReadStream(IStream* stream, StreamContent& c) {
  HRESULT hr = S_OK;
  for (BString* text : {&c.name, &c.abbreviation, &c.alias, &c.remarks}) {
    hr = ReadText(stream, c_maxStoredChars, *text);
    if (FAILED(hr)) return hr;
  }
  if (c.version >= 2) {
    hr = ObStreamReadValue(stream, c.kind64);
    if (FAILED(hr)) return hr;
  }
  if (c.version >= 1) {
    hr = ObStreamRead(stream, c.values, sizeof c.values, nullptr);
    if (FAILED(hr)) return hr;
  }
  if (c.version >= 3) {
    hr = ObStreamRead(stream, c.tolerance, sizeof c.tolerance, nullptr);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT UnknownCoordinateSystem::Load(IStream* stream) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    StreamContent c;
    HRESULT hr = ObStreamReadValue(stream, c.version);
    if (FAILED(hr)) return Error(hr, c_msgDamagedStream, 0, IID_IPersistStream);
    if (c.version < 0 || c.version > 3) return Error(E_FAIL, c_msgBadVersion, 0, IID_IPersistStream);
    hr = ReadStream(stream, c);
    if (FAILED(hr)) return Error(hr, c_msgDamagedStream, 0, IID_IPersistStream);

    // The new state is built on a copy and replaces the object's only when it is sound.
    PrecisionState state;
    hr = CopyStateTo(state);
    if (FAILED(hr)) return hr;
    HxCoordRefEx& pair = state.pair;
    const double* v = c.values;
    if (c.version >= 1) {
      if (!std::isnan(v[0])) {
        if (!pair.reference && HxCoordRefCreate(&pair.reference) != 0) return E_OUTOFMEMORY;
        // The stored kind applies: the grid's values mean nothing on the other range.
        HxCoordRefSetPrecision(pair.reference, c.kind64 ? 64 : 32);
        bool hasZ = !std::isnan(v[3]) && !std::isnan(v[4]);
        bool hasM = !std::isnan(v[5]) && !std::isnan(v[6]);
        pair.flags = static_cast<uint8_t>((pair.flags & ~0x07) | HX_PRECISION_XY | (hasZ ? HX_PRECISION_Z : 0) |
                                          (hasM ? HX_PRECISION_M : 0));
        if (HxCoordRefSetM(pair.reference, hasM ? v[5] : c_nan, hasM ? v[6] : c_nan) != 0 ||
            HxCoordRefSetZ(pair.reference, hasZ ? v[3] : c_nan, hasZ ? v[4] : c_nan) != 0 ||
            HxCoordRefSetXY(pair.reference, v[0], v[1], v[2]) != 0)
          return Error(STG_E_INVALIDHEADER, c_msgDamagedStream, 0, IID_IPersistStream);
      } else {
        HxCoordRefFree(pair.reference);
        pair.reference = nullptr;
        pair.flags &= static_cast<uint8_t>(~0x07);
      }
    }
    if (c.version <= 2) {
      // Old layouts carry no tolerances: each becomes twice its grid's resolution (NaN where
      // there is no grid).
      for (Dimension d : {XY, Z, M}) state.tolerance[d] = 2.0 / Units(pair, d);
    } else {
      for (Dimension d : {XY, Z, M}) {
        state.tolerance[d] = c.tolerance[d];
        if (state.tolerance[d] <= 0) state.tolerance[d] = DefaultTolerance(pair, d);
      }
    }

    SwapState(state);
    m_name = std::move(c.name);
    m_abbreviation = std::move(c.abbreviation);
    m_alias = std::move(c.alias);
    m_remarks = std::move(c.remarks);
    return S_OK;
  });
}

// ---- XML form ------------------------------------------------------------------------------

namespace {

HRESULT WriteDouble(IXMLSerializeData* data, const wchar_t* name, double value) {
  BString n(name);
  return data->WriteDoubleElement(n.Get(), value);
}

// Reads a double element when present: S_OK and found, S_OK and not found, or the failure.
HRESULT ReadDouble(IXMLSerializeData* data, const wchar_t* name, double& value, bool& found) {
  found = false;
  BString n(name);
  LONG index = -1;
  if (data->FindElement(n.Get(), &index) != S_OK) return S_OK;
  HRESULT hr = data->ReadDoubleElement(index, &value);
  if (FAILED(hr)) return hr;
  found = true;
  return S_OK;
}

bool SameTextNoCase(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  return *a == *b;
}

}  // namespace

HRESULT UnknownCoordinateSystem::Serialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    BString ns;
    if (FAILED(data->GetDocumentNamespace(ns.Address())) || !ns.Get()) ns = L"";
    // A new object reports a 64-bit grid; asking does not create its reference here.
    bool high = !m_pair.reference || Is64(m_pair.reference);
    bool ns90 = SameTextNoCase(ns.Get(), c_xml_ns_kova_90);
    bool case90 = ns90 && high;
    BString typeName(c_xml_type_UnknownCoordinateSystem);
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(ns.Get());
    if (FAILED(hr)) return hr;
    if (!case90) {
      double a, b, c;
      if (SUCCEEDED(hr) && Has(XY)) {
        HxCoordRefGetXY(m_pair.reference, &a, &b, &c);
        hr = WriteDouble(data, c_xml_element_XOrigin, a);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_YOrigin, b);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_XYScale, c);
      }
      if (SUCCEEDED(hr) && Has(Z)) {
        HxCoordRefGetZ(m_pair.reference, &a, &c);
        hr = WriteDouble(data, c_xml_element_ZOrigin, a);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_ZScale, c);
      }
      if (SUCCEEDED(hr) && Has(M)) {
        HxCoordRefGetM(m_pair.reference, &a, &c);
        hr = WriteDouble(data, c_xml_element_MOrigin, a);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_MScale, c);
      }
    }
    if (!ns90) {
      if (SUCCEEDED(hr) && !std::isnan(m_xyTolerance)) hr = WriteDouble(data, c_xml_element_XYTolerance, m_xyTolerance);
      if (SUCCEEDED(hr) && !std::isnan(m_zTolerance)) hr = WriteDouble(data, c_xml_element_ZTolerance, m_zTolerance);
      if (SUCCEEDED(hr) && !std::isnan(m_mTolerance)) hr = WriteDouble(data, c_xml_element_MTolerance, m_mTolerance);
      if (SUCCEEDED(hr)) {
        BString name(c_xml_element_HighPrecision);
        hr = data->WriteBooleanElement(name.Get(), Bool(high));
      }
    }
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT UnknownCoordinateSystem::Deserialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    double xy[3] = {c_nan, c_nan, c_nan}, z[2] = {c_nan, c_nan}, m[2] = {c_nan, c_nan};
    double tolerance[3] = {c_nan, c_nan, c_nan};
    bool found[3] = {false, false, false};
    bool takeXY = false, takeZ = false, takeM = false, tolFound[3] = {false, false, false};
    HRESULT hr = ReadDouble(data, c_xml_element_XOrigin, xy[0], found[0]);
    if (SUCCEEDED(hr) && found[0]) hr = ReadDouble(data, c_xml_element_YOrigin, xy[1], found[1]);
    if (SUCCEEDED(hr) && found[1]) hr = ReadDouble(data, c_xml_element_XYScale, xy[2], found[2]);
    takeXY = found[2];
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_ZOrigin, z[0], found[0]);
    if (SUCCEEDED(hr) && found[0]) {
      hr = ReadDouble(data, c_xml_element_ZScale, z[1], found[1]);
      takeZ = found[1];
    }
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_MOrigin, m[0], found[0]);
    if (SUCCEEDED(hr) && found[0]) {
      hr = ReadDouble(data, c_xml_element_MScale, m[1], found[1]);
      takeM = found[1];
    }
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_XYTolerance, tolerance[XY], tolFound[XY]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_ZTolerance, tolerance[Z], tolFound[Z]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_MTolerance, tolerance[M], tolFound[M]);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL high = VARIANT_FALSE;
    {
      BString name(c_xml_element_HighPrecision);
      LONG index = -1;
      if (data->FindElement(name.Get(), &index) == S_OK) {
        hr = data->ReadBooleanElement(index, &high);
        if (FAILED(hr)) return hr;
      }
    }

    // Applied as a whole: a grid the setters refuse leaves the object as it was.
    StateGuard guard(*this);
    if (FAILED(guard.Status())) return guard.Status();
    put_IsHighPrecision(VARIANT_FALSE);
    if (high == VARIANT_TRUE) put_IsHighPrecision(VARIANT_TRUE);
    if (takeXY) hr = SetFalseOriginAndUnits(xy[0], xy[1], xy[2]);
    if (SUCCEEDED(hr) && takeZ) hr = SetZFalseOriginAndUnits(z[0], z[1]);
    if (SUCCEEDED(hr) && takeM) hr = SetMFalseOriginAndUnits(m[0], m[1]);
    if (FAILED(hr)) return hr;
    for (Dimension d : {XY, Z, M})
      if (tolFound[d]) Tolerance(d) = tolerance[d];
    hr = Changed();
    if (FAILED(hr)) return hr;
    guard.Commit();
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::get_MinNamespaceSupported(BSTR* ns) { return vxAnswerText(ns, c_xml_ns_kova_90); }

// ---- Default grids -------------------------------------------------------------------------

namespace {

constexpr int c_defaultGridCount = 5;

// The library keeps these for itself: they do not count as live objects, so they never keep
// the library loaded, and they are released when it unloads.
struct DefaultGrids {
  UnknownCoordinateSystem* grids[c_defaultGridCount] = {};
  ~DefaultGrids() {
    for (UnknownCoordinateSystem*& g : grids) {
      if (!g) continue;
      vxCountObject(static_cast<Unknown*>(g), 1);  // the destructor takes it off again
      static_cast<ISpatialReference2*>(g)->Release();
      g = nullptr;
    }
  }
};

DefaultGrids s_defaultGrids;
ObCriticalSection s_defaultGridFallbackLock;

UnknownCoordinateSystem* MakeDefaultGrid(int k) {
  auto* grid = new (std::nothrow) UnknownCoordinateSystem(nullptr);
  if (!grid) return nullptr;
  vxCountObject(static_cast<Unknown*>(grid), -1);
  double half = std::ldexp(1.0, k);
  grid->SetDomain(-half, half, -half, half);
  grid->SetZDomain(-half, half);
  grid->SetMDomain(-half, half);
  return grid;
}

}  // namespace

void g_SelectDefaultGrid(const WKSEnvelope& extent, ISpatialReference** grid) {
  if (!grid) return;
  *grid = nullptr;
  ObAutoLock lock(s_QNSection ? *s_QNSection : s_defaultGridFallbackLock);
  static constexpr int c_exponents[c_defaultGridCount] = {33, 37, 41, 45, 49};
  for (int i = 0; i < c_defaultGridCount; ++i) {
    UnknownCoordinateSystem*& g = s_defaultGrids.grids[i];
    if (!g) g = MakeDefaultGrid(c_exponents[i]);
    if (!g) continue;
    double xMin, xMax, yMin, yMax;
    if (g->GetDomain(&xMin, &xMax, &yMin, &yMax) == S_OK && xMin <= extent.XMin && extent.XMax <= xMax &&
        yMin <= extent.YMin && extent.YMax <= yMax) {
      *grid = static_cast<ISpatialReference2*>(g);
      (*grid)->AddRef();
      return;
    }
  }
  UnknownCoordinateSystem* last = s_defaultGrids.grids[c_defaultGridCount - 1];
  if (!last) return;
  if (SUCCEEDED(last->SetDomain(extent.XMin, extent.XMax, extent.YMin, extent.YMax))) {
    double xMin, xMax, yMin, yMax;
    last->GetDomain(&xMin, &xMax, &yMin, &yMax);
    last->SetZDomain(xMin, xMax);
    last->SetMDomain(xMin, xMax);
  }
  *grid = static_cast<ISpatialReference2*>(last);
  (*grid)->AddRef();
}

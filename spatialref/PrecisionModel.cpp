#include "spatialref/PrecisionModel.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "obcore/wks.h"
#include "spatialref/Answers.h"
#include "spatialref/CoordSysErrors.h"
#include "spatialref/PrecisionImpl.h"
#include "spatialref/SafeArrayData.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

namespace {

// Grid values that are not there read as the library's own NaN.
constexpr double c_nan = c_WKSNaN;
constexpr double cOneMM = 0.001;
constexpr double cOneTenthMM = 0.0001;
constexpr double cMZOrigin = -100000.0;
constexpr uint8_t c_gridBits = HX_PRECISION_XY | HX_PRECISION_Z | HX_PRECISION_M;

// Raising units one ulp at a time settles within a few steps for any sound domain; one far from
// the origin of the number line may need many, or never settle, and is refused past this bound.
constexpr int c_maxUnitSteps = 4096;

// Points of the substitute array that ApplyPrecision keeps on the stack.
constexpr LONG c_stackPoints = 100;

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A yes-or-no answer: S_OK for yes, S_FALSE for no; a null out pointer only loses the value.
HRESULT AnswerYes(bool yes, VARIANT_BOOL* out) {
  if (out) *out = Bool(yes);
  return yes ? S_OK : S_FALSE;
}

bool Is64(const _HxCoordRefRecord* record) {
  int word = 0;
  return record && HxCoordRefGetPrecision(record, &word) == 0 && (word & c_hxPrecision64Bit);
}

int GetAxis(const _HxCoordRefRecord* r, bool z, double* origin, double* units) {
  return z ? HxCoordRefGetZ(r, origin, units) : HxCoordRefGetM(r, origin, units);
}

int SetAxis(_HxCoordRefRecord* r, bool z, double origin, double units) {
  return z ? HxCoordRefSetZ(r, origin, units) : HxCoordRefSetM(r, origin, units);
}

// u x e, truncated toward zero as a signed 64-bit integer, above the limit; a NaN product or
// one outside the integer range does not count.
bool ProductAbove(double u, double e, double limit) {
  double product = u * e;
  if (!(std::fabs(product) < 9.2e18)) return false;
  return static_cast<double>(static_cast<int64_t>(product)) > limit;
}

// Lowers XY units so that the far edge of the domain, rounded in floating point, stays within
// the grid limit on both axes.
double FitUnits(double limit, double x0, double y0, double u) {
  double t = (limit / u + x0) - x0;
  if (ProductAbove(u, t, limit)) u = limit / t;
  t = (limit / u + y0) - y0;
  if (ProductAbove(u, t, limit)) u = limit / t;
  return u;
}

// Raises the units u one ulp at a time until the top grid coordinate of the axes with origins
// a and b stays within the limit; false when that takes more than c_maxUnitSteps.
bool SettleUnits(double limit, double a, double b, double& u) {
  auto above = [&](double origin) { return ((origin + limit / u) - origin) * u > limit; };
  int steps = 0;
  while (above(a) || above(b)) {
    if (++steps > c_maxUnitSteps) return false;
    u = std::nextafter(u, HUGE_VAL);
  }
  return true;
}

// The other's precision pair, read only from this library's own spatial references: a
// foreign object's handle is never taken for one of ours.
const HxCoordRefEx* PairOf(ISpatialReference* other) {
  ComPtr<IKOVAPrecisionImpl> impl;
  if (!other || FAILED(impl.QueryFrom(other))) return nullptr;
  return impl->GetPrecisionPair();
}

// Whether two XY grids differ by more than twice the sum of their resolutions, in origin or
// in domain width; NaN never counts as a difference.
bool XYGridsDiffer(const _HxCoordRefRecord* a, const _HxCoordRefRecord* b) {
  double x1 = c_nan, y1 = c_nan, u1 = c_nan, x2 = c_nan, y2 = c_nan, u2 = c_nan;
  HxCoordRefGetXY(a, &x1, &y1, &u1);
  HxCoordRefGetXY(b, &x2, &y2, &u2);
  double n1 = HxCoordRefGridLimit(a), n2 = HxCoordRefGridLimit(b);
  double slack = 2 * (1 / u1 + 1 / u2);
  return std::fabs(x1 - x2) > slack || std::fabs(y1 - y2) > slack || std::fabs(n1 / u1 - n2 / u2) > slack;
}

// The same for Z or M, whose widths compare on the 32-bit limit whatever the records' kinds.
bool AxisGridsDiffer(const _HxCoordRefRecord* a, const _HxCoordRefRecord* b, bool z) {
  double f1 = c_nan, u1 = c_nan, f2 = c_nan, u2 = c_nan;
  GetAxis(a, z, &f1, &u1);
  GetAxis(b, z, &f2, &u2);
  constexpr double s = SULIMIT;
  double slack = 2 / (u1 + u2);
  return std::fabs(f1 - f2) > slack || std::fabs(s / u1 - s / u2) > slack;
}

bool IsVector(SAFEARRAY* a) { return SafeArrayGetDim(a) == 1; }

bool IsDoubleVector(SAFEARRAY* a) {
  VARTYPE vt = VT_EMPTY;
  return IsVector(a) && SafeArrayGetElemsize(a) == sizeof(double) && SUCCEEDED(SafeArrayGetVartype(a, &vt)) &&
         vt == VT_R8;
}

}  // namespace

// ---- State --------------------------------------------------------------------------------

PrecisionModel::State::State() : tolerance{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN} {}

PrecisionModel::State::~State() { HxCoordRefFree(pair.reference); }

PrecisionModel::PrecisionModel(UnknownErrorBase* owner, PrecisionPolicy* policy)
    : m_owner(owner),
      m_policy(policy),
      m_pair{},
      m_tolerance{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN} {}

PrecisionModel::~PrecisionModel() { HxCoordRefFree(m_pair.reference); }

HRESULT PrecisionModel::SaveTo(State& state) const {
  HxCoordRefFree(state.pair.reference);
  state.pair.reference = nullptr;
  state.pair.flags = m_pair.flags;
  for (int d = 0; d < 3; ++d) state.tolerance[d] = m_tolerance[d];
  if (m_pair.reference) {
    if (HxCoordRefCreate(&state.pair.reference) != 0) return E_OUTOFMEMORY;
    HxCoordRefDuplicate(m_pair.reference, state.pair.reference);
  }
  return S_OK;
}

void PrecisionModel::Swap(State& state) {
  std::swap(m_pair.reference, state.pair.reference);
  std::swap(m_pair.flags, state.pair.flags);
  for (int d = 0; d < 3; ++d) std::swap(m_tolerance[d], state.tolerance[d]);
}

HRESULT PrecisionModel::CopyFrom(const PrecisionModel& source) {
  if (&source == this) return S_OK;
  State state;
  HRESULT hr = source.SaveTo(state);
  if (FAILED(hr)) return hr;
  state.pair.flags = static_cast<uint8_t>((m_pair.flags & 0xF0) | (source.m_pair.flags & 0x0F));
  Swap(state);
  return S_OK;
}

HRESULT PrecisionModel::CopyPairFrom(const HxCoordRefEx* pair) {
  if (!pair) return E_POINTER;
  if (pair == &m_pair) return S_OK;
  _HxCoordRefRecord* record = nullptr;
  if (pair->reference) {
    if (HxCoordRefCreate(&record) != 0) return E_OUTOFMEMORY;
    HxCoordRefDuplicate(pair->reference, record);
  }
  HxCoordRefFree(m_pair.reference);
  m_pair.reference = record;
  m_pair.flags = static_cast<uint8_t>((m_pair.flags & 0xF0) | (pair->flags & 0x0F));
  return S_OK;
}

void PrecisionModel::DropGrid() {
  HxCoordRefFree(m_pair.reference);
  m_pair.reference = nullptr;
  m_pair.flags &= static_cast<uint8_t>(~c_gridBits);
}

// ---- Helpers ------------------------------------------------------------------------------

namespace {
constexpr uint8_t FlagOf(int d) { return d == 0 ? HX_PRECISION_XY : d == 1 ? HX_PRECISION_Z : HX_PRECISION_M; }
}  // namespace

bool PrecisionModel::Has(Dimension d) const { return m_pair.reference && (m_pair.flags & FlagOf(d)); }

HRESULT PrecisionModel::EnsureRecord() {
  if (m_pair.reference) return S_OK;
  _HxCoordRefRecord* record = nullptr;
  if (HxCoordRefCreate(&record) != 0) return E_OUTOFMEMORY;
  HxCoordRefSetPrecision(record, 64);
  m_pair.reference = record;
  return S_OK;
}

// The units the record holds for a dimension, set or not; NaN without a record.
double PrecisionModel::Units(Dimension d) const {
  if (!m_pair.reference) return c_nan;
  double origin = c_nan, origin2 = c_nan, units = c_nan;
  if (d == XY)
    HxCoordRefGetXY(m_pair.reference, &origin, &origin2, &units);
  else
    GetAxis(m_pair.reference, d == Z, &origin, &units);
  return units;
}

bool PrecisionModel::IsHigh() const { return Is64(m_pair.reference); }

HRESULT PrecisionModel::Refuse(HRESULT hr, unsigned short message, REFIID iid) {
  return m_owner->Error(hr, message, 0, iid);
}

HRESULT PrecisionModel::Answer(double value, double* out) { return vxAnswer(out, value); }

// Sets the grid of a dimension through set(grid limit) on the record, the dimension marked
// set; the state changes only when set succeeds (a record made for it goes again otherwise).
template <class Set>
HRESULT PrecisionModel::SetGrid(Dimension d, Set set) {
  return vxGuard(m_owner, IID_ISpatialReference, [&]() -> HRESULT {
    Transaction transaction(*this);
    if (FAILED(transaction.Status())) return transaction.Status();
    HRESULT hr = EnsureRecord();
    if (FAILED(hr)) return hr;
    m_pair.flags |= FlagOf(d);
    hr = set(HxCoordRefGridLimit(m_pair.reference));
    if (FAILED(hr)) return hr;
    transaction.Commit();
    return S_OK;
  });
}

// ---- Record access and the Has queries ----------------------------------------------------

HRESULT PrecisionModel::get_PrecisionImpl(LONG_PTR* impl) {
  if (!impl) return E_POINTER;
  *impl = reinterpret_cast<LONG_PTR>(m_pair.reference);
  if (!m_pair.reference) return Refuse(VX_E_EMPTY, VX_MSG_PRECISION_NOT_SET, IID_ISpatialReference);
  return S_OK;
}

HRESULT PrecisionModel::get_PrecisionExImpl(LONG_PTR* impl) { return vxAnswer(impl, reinterpret_cast<LONG_PTR>(&m_pair)); }

HRESULT PrecisionModel::HasPrecision(Dimension d, VARIANT_BOOL* has) { return AnswerYes(Has(d), has); }
HRESULT PrecisionModel::HasXYPrecision(VARIANT_BOOL* has) { return HasPrecision(XY, has); }
HRESULT PrecisionModel::HasZPrecision(VARIANT_BOOL* has) { return HasPrecision(Z, has); }
HRESULT PrecisionModel::HasMPrecision(VARIANT_BOOL* has) { return HasPrecision(M, has); }

// ---- XY grid ------------------------------------------------------------------------------

// A refusal, of the arguments or by the record, leaves the model as it was and says so.
HRESULT PrecisionModel::SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) {
  if (std::isnan(falseX) || std::isnan(falseY) || std::isnan(xyUnits))
    return Refuse(E_INVALIDARG, m_policy->SetFalseOriginMessage(E_INVALIDARG), IID_ISpatialReference);
  HRESULT hr = SetGrid(XY, [&](double limit) -> HRESULT {
    double u = FitUnits(limit, falseX, falseY, xyUnits);
    if (HxCoordRefSetXY(m_pair.reference, falseX, falseY, u) != 0)
      return Refuse(VX_E_BAD_VALUE, m_policy->SetFalseOriginMessage(VX_E_BAD_VALUE), IID_ISpatialReference);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  m_policy->BeforeSetXYGrid();
  if (m_policy->RaiseToleranceAfterSetXY(m_tolerance[XY], Units(XY))) SetMinimumTolerance(XY);
  return S_OK;
}

// The domain is anchored at (xMin, yMin) and spans the larger extent on both axes. NaN, an
// empty or inverted-to-nothing extent and one without finite grid values are refused with the
// model unchanged.
HRESULT PrecisionModel::SetDomain(double xMin, double xMax, double yMin, double yMax) {
  if (std::isnan(xMin) || std::isnan(xMax) || std::isnan(yMin) || std::isnan(yMax))
    return Refuse(E_INVALIDARG, VX_MSG_PRECISION_INVALID_ARG, IID_ISpatialReference);
  HRESULT hr = SetGrid(XY, [&](double limit) -> HRESULT {
    double dx = xMax - xMin, dy = yMax - yMin;
    double u = dx > dy ? limit / dx : limit / dy;
    if (IsHigh() && !SettleUnits(limit, xMin, yMin, u))
      return Refuse(E_FAIL, VX_MSG_PRECISION_INVALID, IID_ISpatialReference);
    if (u < 1.0) u = 1.0;
    double fx = c_nan, fy = c_nan, fu = c_nan;
    if (HxCoordRefSetXY(m_pair.reference, xMin, yMin, u) != 0 ||
        HxCoordRefGetXY(m_pair.reference, &fx, &fy, &fu) != 0 || !std::isfinite(fx) || !std::isfinite(fy) ||
        !std::isfinite(fu))
      return Refuse(E_FAIL, VX_MSG_PRECISION_INVALID, IID_ISpatialReference);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  m_policy->BeforeSetXYGrid();
  if (std::isnan(m_tolerance[XY])) SetMinimumTolerance(XY);
  return S_OK;
}

HRESULT PrecisionModel::GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) {
  if (!falseX || !falseY || !xyUnits) return E_POINTER;
  m_policy->BeforeGetXYGrid();
  *falseX = *falseY = *xyUnits = c_nan;
  if (!Has(XY)) return Refuse(VX_E_EMPTY, VX_MSG_PRECISION_NOT_SET, IID_ISpatialReference);
  HxCoordRefGetXY(m_pair.reference, falseX, falseY, xyUnits);
  return S_OK;
}

HRESULT PrecisionModel::GetDomain(double* xMin, double* xMax, double* yMin, double* yMax) {
  if (!xMin || !xMax || !yMin || !yMax) return E_POINTER;
  m_policy->BeforeGetXYGrid();
  *xMin = *xMax = *yMin = *yMax = c_nan;
  if (!Has(XY)) return Refuse(VX_E_EMPTY, VX_MSG_PRECISION_NOT_SET, IID_ISpatialReference);
  double u = c_nan;
  HxCoordRefGetXY(m_pair.reference, xMin, yMin, &u);
  double limit = HxCoordRefGridLimit(m_pair.reference);
  *xMax = *xMin + limit / u;
  *yMax = *yMin + limit / u;
  return S_OK;
}

// ---- Z and M grids ------------------------------------------------------------------------

// NaN in either value clears the dimension (no error); values the record refuses leave the
// model as it was.
HRESULT PrecisionModel::SetZMOriginAndUnits(Dimension d, double origin, double units) {
  if (std::isnan(origin) || std::isnan(units)) {
    m_pair.flags &= static_cast<uint8_t>(~FlagOf(d));
    return S_OK;
  }
  HRESULT hr = SetGrid(d, [&](double) -> HRESULT {
    if (SetAxis(m_pair.reference, d == Z, origin, units) != 0)
      return Refuse(VX_E_BAD_VALUE, VX_MSG_PRECISION_REFUSED, IID_ISpatialReference);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (std::isnan(m_tolerance[d])) SetMinimumTolerance(d);
  return S_OK;
}

// Z and M units have no lower bound of 1 here. An empty, inverted or infinite range gives
// units the record refuses: nothing changes.
HRESULT PrecisionModel::SetZMDomain(Dimension d, double low, double high) {
  if (std::isnan(low) || std::isnan(high)) {
    m_pair.flags &= static_cast<uint8_t>(~FlagOf(d));
    return S_OK;
  }
  HRESULT hr = SetGrid(d, [&](double limit) -> HRESULT {
    double u = limit / (high - low);
    if (IsHigh() && (((high - low) + low) - low) * u > limit && !SettleUnits(limit, low, low, u))
      return Refuse(E_FAIL, VX_MSG_PRECISION_INVALID, IID_ISpatialReference);
    if (SetAxis(m_pair.reference, d == Z, low, u) != 0)
      return Refuse(E_FAIL, VX_MSG_PRECISION_INVALID, IID_ISpatialReference);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (std::isnan(m_tolerance[d])) SetMinimumTolerance(d);
  return S_OK;
}

HRESULT PrecisionModel::GetZMOriginAndUnits(Dimension d, double* origin, double* units) {
  if (!origin || !units) return E_POINTER;
  *origin = *units = c_nan;
  if (!Has(d)) return Refuse(VX_E_EMPTY, VX_MSG_PRECISION_NOT_SET, IID_ISpatialReference);
  GetAxis(m_pair.reference, d == Z, origin, units);
  return S_OK;
}

HRESULT PrecisionModel::GetZMDomain(Dimension d, double* low, double* high) {
  if (!low || !high) return E_POINTER;
  *low = *high = c_nan;
  if (!Has(d)) return Refuse(VX_E_EMPTY, VX_MSG_PRECISION_NOT_SET, IID_ISpatialReference);
  double u = c_nan;
  GetAxis(m_pair.reference, d == Z, low, &u);
  *high = *low + HxCoordRefGridLimit(m_pair.reference) / u;
  return S_OK;
}

HRESULT PrecisionModel::SetZFalseOriginAndUnits(double falseZ, double zUnits) {
  return SetZMOriginAndUnits(Z, falseZ, zUnits);
}
HRESULT PrecisionModel::SetMFalseOriginAndUnits(double falseM, double mUnits) {
  return SetZMOriginAndUnits(M, falseM, mUnits);
}
HRESULT PrecisionModel::GetZFalseOriginAndUnits(double* falseZ, double* zUnits) {
  return GetZMOriginAndUnits(Z, falseZ, zUnits);
}
HRESULT PrecisionModel::GetMFalseOriginAndUnits(double* falseM, double* mUnits) {
  return GetZMOriginAndUnits(M, falseM, mUnits);
}
HRESULT PrecisionModel::GetZDomain(double* zMin, double* zMax) { return GetZMDomain(Z, zMin, zMax); }
HRESULT PrecisionModel::SetZDomain(double zMin, double zMax) { return SetZMDomain(Z, zMin, zMax); }
HRESULT PrecisionModel::GetMDomain(double* mMin, double* mMax) { return GetZMDomain(M, mMin, mMax); }
HRESULT PrecisionModel::SetMDomain(double mMin, double mMax) { return SetZMDomain(M, mMin, mMax); }

// ---- Comparisons --------------------------------------------------------------------------

HRESULT PrecisionModel::GridEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  bool strict = m_policy->StrictPartners();
  if (!other) return strict ? E_POINTER : S_FALSE;
  if (!m_policy->ComparableGrid(other)) return S_FALSE;
  const HxCoordRefEx* theirs = PairOf(other);
  if (!theirs) return strict ? Refuse(E_INVALIDARG, VX_MSG_PRECISION_INVALID_ARG, IID_ISpatialReference) : S_FALSE;
  const _HxCoordRefRecord* a = m_pair.reference;
  const _HxCoordRefRecord* b = theirs->reference;
  if (!a || !b) return AnswerYes(!a && !b, equal);
  bool differ = d == XY ? XYGridsDiffer(a, b) : AxisGridsDiffer(a, b, d == Z);
  return AnswerYes(!differ, equal);
}

// The same grids set and the same record values; no record on either side answers
// VX_E_EMPTY (equal when both have none).
HRESULT PrecisionModel::ExactPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (!other) return E_POINTER;
  const HxCoordRefEx* theirs = m_policy->ComparableGrid(other) ? PairOf(other) : nullptr;
  if (!theirs) return Refuse(E_INVALIDARG, VX_MSG_PRECISION_INVALID_ARG, IID_ISpatialReference);
  if ((m_pair.flags & c_gridBits) != (theirs->flags & c_gridBits)) return S_FALSE;
  if (!m_pair.reference || !theirs->reference) {
    if (equal) *equal = Bool(!m_pair.reference && !theirs->reference);
    return VX_E_EMPTY;
  }
  return AnswerYes(HxCoordRefIsEqual(m_pair.reference, theirs->reference) != 0, equal);
}

HRESULT PrecisionModel::IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  if (m_policy->ExactPrecisionEquality()) return ExactPrecisionEqual(other, equal);
  // The first grid that differs, or a refusal, ends the comparison.
  for (Dimension d : {XY, Z, M}) {
    HRESULT hr = GridEqual(d, other, equal);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT PrecisionModel::IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return GridEqual(XY, other, equal);
}
HRESULT PrecisionModel::IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return GridEqual(M, other, equal);
}
HRESULT PrecisionModel::IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return GridEqual(Z, other, equal);
}

HRESULT PrecisionModel::ToleranceEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (FAILED(tolerance.QueryFrom(other))) return S_FALSE;
  double theirs = c_nan;
  HRESULT hr = d == XY  ? tolerance->get_XYTolerance(&theirs)
               : d == Z ? tolerance->get_ZTolerance(&theirs)
                        : tolerance->get_MTolerance(&theirs);
  if (FAILED(hr)) return S_FALSE;
  double mine = m_tolerance[d];
  return AnswerYes(std::isnan(mine) ? std::isnan(theirs) : mine == theirs, equal);
}

HRESULT PrecisionModel::IsXYToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return ToleranceEqual(XY, other, equal);
}
HRESULT PrecisionModel::IsMToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return ToleranceEqual(M, other, equal);
}
HRESULT PrecisionModel::IsZToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) {
  return ToleranceEqual(Z, other, equal);
}

// ---- Snapping -----------------------------------------------------------------------------

HRESULT PrecisionModel::ApplyXYPrecision(LONG count, WKSPoint* points) {
  if (!Has(XY)) return Refuse(E_FAIL, VX_MSG_PRECISION_INVALID, IID_ISpatialReference);
  if (HxCoordRefSnapPointArray(m_pair.reference, points, nullptr, nullptr, count) != 0)
    return Refuse(VX_E_BAD_VALUE, VX_MSG_PRECISION_REFUSED, IID_ISpatialReference);
  return S_OK;
}

HRESULT PrecisionModel::ApplyPrecision(LONG count, WKSPoint* points, double* ms, double* zs) {
  if (!Has(XY)) return E_FAIL;
  if (count < 0) return E_INVALIDARG;
  if (!Has(M)) ms = nullptr;
  if (!Has(Z)) zs = nullptr;
  WKSPoint fixed[c_stackPoints];
  std::unique_ptr<WKSPoint[]> heap;
  if (!points && count > 0) {
    // Only the Z and M values are asked for: the substitute points sit on the false origin.
    if (count <= c_stackPoints) {
      points = fixed;
    } else {
      heap.reset(new (std::nothrow) WKSPoint[static_cast<size_t>(count)]);
      if (!heap) return m_owner->Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ISpatialReference2);
      points = heap.get();
    }
    double x = c_nan, y = c_nan, u = c_nan;
    HxCoordRefGetXY(m_pair.reference, &x, &y, &u);
    for (LONG i = 0; i < count; ++i) points[i] = {x, y};
  }
  return HxCoordRefSnapPointArray(m_pair.reference, points, ms, zs, count) == 0 ? S_OK : E_FAIL;
}

HRESULT PrecisionModel::ApplyXYPrecision(SAFEARRAY** points) {
  return vxWithPointArray(points, [this](LONG n, WKSPoint* p) { return ApplyXYPrecision(n, p); });
}

HRESULT PrecisionModel::ApplyPrecision(SAFEARRAY** points, SAFEARRAY** ms, SAFEARRAY** zs) {
  if (!points || !*points || !ms || !*ms || !zs || !*zs) return E_POINTER;
  if (!IsVector(*points) || !IsVector(*ms) || !IsVector(*zs)) return E_INVALIDARG;
  LONG n = vxArrayCount(*points), a = vxArrayCount(*ms), b = vxArrayCount(*zs);
  if (n < 0 || a < 0 || b < 0 || n > a || n > b) return E_INVALIDARG;
  if (!vxIsPointVector(*points) || !IsDoubleVector(*ms) || !IsDoubleVector(*zs)) return E_INVALIDARG;
  SafeArrayData pointData(*points);
  if (!pointData.Data()) return E_INVALIDARG;
  SafeArrayData mData(*ms);
  if (!mData.Data()) return E_INVALIDARG;
  SafeArrayData zData(*zs);
  if (!zData.Data()) return E_INVALIDARG;
  return ApplyPrecision(n, static_cast<WKSPoint*>(pointData.Data()), static_cast<double*>(mData.Data()),
                        static_cast<double*>(zData.Data()));
}

// ---- Switches -----------------------------------------------------------------------------

HRESULT PrecisionModel::get_UsePrecision(VARIANT_BOOL* use) {
  return AnswerYes((m_pair.flags & HX_USE_PRECISION) != 0, use);
}

// Only VARIANT_TRUE sets the switch; any other value clears it.
HRESULT PrecisionModel::put_UsePrecision(VARIANT_BOOL use) {
  if (use == VARIANT_TRUE)
    m_pair.flags |= HX_USE_PRECISION;
  else
    m_pair.flags &= static_cast<uint8_t>(~HX_USE_PRECISION);
  return S_OK;
}

// Asking creates the record, 64-bit, so that a new model answers high precision.
HRESULT PrecisionModel::get_IsHighPrecision(VARIANT_BOOL* high) {
  if (!high) return E_POINTER;
  HRESULT hr = EnsureRecord();
  if (FAILED(hr)) return m_owner->Error(hr, c_outOfMemoryText, 0, IID_IControlPrecision2);
  *high = Bool(IsHigh());
  return S_OK;
}

// Changes the width only: flags stay and units are not fitted to the new limit, but units
// below 1 become 1 on every axis.
HRESULT PrecisionModel::put_IsHighPrecision(VARIANT_BOOL high) {
  if (!m_pair.reference && HxCoordRefCreate(&m_pair.reference) != 0)
    return m_owner->Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IControlPrecision2);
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
}

HRESULT PrecisionModel::get_PrecisionLocked(VARIANT_BOOL* locked) { return vxAnswer(locked, Bool(m_locked)); }

HRESULT PrecisionModel::put_PrecisionLocked(VARIANT_BOOL locked) {
  m_locked = locked != 0;
  return S_OK;
}

// ---- Tolerances ---------------------------------------------------------------------------

HRESULT PrecisionModel::SetMinimumTolerance(Dimension d) {
  if (!Has(d)) return Refuse(VX_E_EMPTY, VX_MSG_PRECISION_DIMENSION_NOT_SET, IID_ISpatialReferenceFactory3);
  m_tolerance[d] = 2.0 / Units(d);
  return S_OK;
}

// The default, raised to the grid's minimum when the dimension has a grid that needs more.
HRESULT PrecisionModel::SetDefaultTolerance(Dimension d, double tolerance) {
  if (Has(d)) {
    double minimum = 2.0 / Units(d);
    if (minimum > tolerance) tolerance = minimum;
  }
  m_tolerance[d] = tolerance;
  return S_OK;
}

namespace {
// Meters per Z unit from the policy; a factor that is no positive number counts as none.
double ZFactor(PrecisionPolicy* policy) {
  double f = policy->ZMetersPerUnit();
  return f > 0 && std::isfinite(f) ? f : 1.0;
}
}  // namespace

HRESULT PrecisionModel::SetDefaultXYTolerance() { return SetDefaultTolerance(XY, m_policy->DefaultXYTolerance()); }
HRESULT PrecisionModel::SetDefaultZTolerance() { return SetDefaultTolerance(Z, cOneMM / ZFactor(m_policy)); }
HRESULT PrecisionModel::SetDefaultMTolerance() { return SetDefaultTolerance(M, cOneMM); }
HRESULT PrecisionModel::SetMinimumXYTolerance() { return SetMinimumTolerance(XY); }
HRESULT PrecisionModel::SetMinimumZTolerance() { return SetMinimumTolerance(Z); }
HRESULT PrecisionModel::SetMinimumMTolerance() { return SetMinimumTolerance(M); }
HRESULT PrecisionModel::get_XYTolerance(double* tolerance) { return Answer(m_tolerance[XY], tolerance); }
HRESULT PrecisionModel::get_ZTolerance(double* tolerance) { return Answer(m_tolerance[Z], tolerance); }
HRESULT PrecisionModel::get_MTolerance(double* tolerance) { return Answer(m_tolerance[M], tolerance); }

// Stored as given: NaN unsets the tolerance.
HRESULT PrecisionModel::put_XYTolerance(double tolerance) {
  m_tolerance[XY] = tolerance;
  return S_OK;
}
HRESULT PrecisionModel::put_ZTolerance(double tolerance) {
  m_tolerance[Z] = tolerance;
  return S_OK;
}
HRESULT PrecisionModel::put_MTolerance(double tolerance) {
  m_tolerance[M] = tolerance;
  return S_OK;
}

// Compared with twice the resolution the record holds, whether or not the dimension is set;
// without a record the units are NaN and a set tolerance counts as valid.
HRESULT PrecisionModel::ToleranceValid(Dimension d, kovaSRToleranceEnum* valid) {
  if (!valid) return E_POINTER;
  double tolerance = m_tolerance[d];
  if (std::isnan(tolerance)) {
    *valid = kovaSRToleranceNotSet;
    return S_OK;
  }
  double minimum = 2.0 / Units(d);
  *valid = minimum > tolerance ? kovaSRToleranceTooSmall : kovaSRToleranceValid;
  return S_OK;
}

HRESULT PrecisionModel::get_XYToleranceValid(kovaSRToleranceEnum* valid) { return ToleranceValid(XY, valid); }
HRESULT PrecisionModel::get_ZToleranceValid(kovaSRToleranceEnum* valid) { return ToleranceValid(Z, valid); }
HRESULT PrecisionModel::get_MToleranceValid(kovaSRToleranceEnum* valid) { return ToleranceValid(M, valid); }

// ---- Resolutions --------------------------------------------------------------------------

// Negative, NaN and infinite resolutions describe no grid: refused, nothing changes.
HRESULT PrecisionModel::CheckResolution(double resolution) {
  if (!(resolution >= 0) || !std::isfinite(resolution))
    return Refuse(E_INVALIDARG, VX_MSG_PRECISION_NEGATIVE_RESOLUTION, IID_ISpatialReferenceResolution);
  return S_OK;
}

// The XY grid keeps its false origin (the horizon's when there is none) with units 1 /
// resolution fitted to the grid limit. The whole change, the horizon grid included, is undone
// when the record refuses the result.
HRESULT PrecisionModel::put_XYResolution(VARIANT_BOOL standardUnits, double resolution) {
  HRESULT hr = CheckResolution(resolution);
  if (FAILED(hr)) return hr;
  return vxGuard(m_owner, IID_ISpatialReferenceResolution, [&]() -> HRESULT {
    Transaction transaction(*this);
    if (FAILED(transaction.Status())) return transaction.Status();
    VARIANT_BOOL high = VARIANT_FALSE;
    HRESULT result = get_IsHighPrecision(&high);
    if (FAILED(result)) return result;
    bool standard = standardUnits != 0;
    if (resolution == 0) {
      resolution = m_policy->DefaultXYResolution(high == VARIANT_TRUE);
      standard = true;
    }
    if (standard) resolution *= m_policy->XYNativePerStandard();
    double x0 = c_nan, y0 = c_nan, u = c_nan;
    if (Has(XY)) HxCoordRefGetXY(m_pair.reference, &x0, &y0, &u);
    if (std::isnan(x0)) {
      result = m_policy->ConstructFromHorizon();
      if (FAILED(result)) return result;
      WKSPoint origin = m_policy->HorizonOrigin();
      x0 = origin.X;
      y0 = origin.Y;
    }
    u = 1.0 / resolution;
    result = EnsureRecord();
    if (FAILED(result)) return result;
    m_pair.flags |= HX_PRECISION_XY;
    u = FitUnits(HxCoordRefGridLimit(m_pair.reference), x0, y0, u);
    if (std::isnan(x0) || std::isnan(y0) || HxCoordRefSetXY(m_pair.reference, x0, y0, u) != 0)
      return Refuse(E_FAIL, VX_MSG_PRECISION_INVALID, IID_ISpatialReferenceResolution);
    transaction.Commit();
    m_policy->BeforeSetXYGrid();
    return S_OK;
  });
}

HRESULT PrecisionModel::get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) {
  if (!resolution) return E_POINTER;
  double r = Has(XY) ? 1.0 / Units(XY) : c_nan;
  if (standardUnits != 0) r /= m_policy->XYNativePerStandard();
  *resolution = r;
  return S_OK;
}

HRESULT PrecisionModel::SetDefaultXYResolution() { return put_XYResolution(VARIANT_TRUE, 0.0); }

// The Z grid keeps its false origin (cMZOrigin when there is none) and spans the grid limit in
// steps of the resolution, given in meters when standardUnits.
HRESULT PrecisionModel::put_ZResolution(VARIANT_BOOL standardUnits, double resolution) {
  HRESULT hr = CheckResolution(resolution);
  if (FAILED(hr)) return hr;
  // The record that asking for the width creates goes again when the grid is refused.
  Transaction transaction(*this);
  if (FAILED(transaction.Status())) return transaction.Status();
  VARIANT_BOOL high = VARIANT_FALSE;
  hr = get_IsHighPrecision(&high);
  if (FAILED(hr)) return hr;
  bool standard = standardUnits != 0;
  if (resolution == 0) {
    resolution = high == VARIANT_TRUE ? cOneTenthMM : cOneMM;
    standard = true;
  }
  double factor = standard ? ZFactor(m_policy) : 1.0;
  double limit = HxCoordRefGridLimit(m_pair.reference);
  double range = limit * resolution / factor;
  if (m_policy->ZUnitsAtLeastOne() && range > limit) range = limit;
  double zMin = c_nan, units = c_nan;
  if (Has(Z)) GetAxis(m_pair.reference, true, &zMin, &units);
  if (std::isnan(zMin)) zMin = cMZOrigin;
  hr = SetZDomain(zMin, zMin + range);
  if (SUCCEEDED(hr)) transaction.Commit();
  return hr;
}

HRESULT PrecisionModel::get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) {
  if (!resolution) return E_POINTER;
  double r = Has(Z) ? 1.0 / Units(Z) : c_nan;
  if (standardUnits != 0) r *= ZFactor(m_policy);
  *resolution = r;
  return S_OK;
}

HRESULT PrecisionModel::SetDefaultZResolution() { return put_ZResolution(VARIANT_TRUE, 0.0); }

// The M grid keeps its false origin (cMZOrigin when there is none); units below 1 become 1.
HRESULT PrecisionModel::put_MResolution(double resolution) {
  HRESULT hr = CheckResolution(resolution);
  if (FAILED(hr)) return hr;
  Transaction transaction(*this);
  if (FAILED(transaction.Status())) return transaction.Status();
  VARIANT_BOOL high = VARIANT_FALSE;
  hr = get_IsHighPrecision(&high);
  if (FAILED(hr)) return hr;
  if (resolution == 0) resolution = high == VARIANT_TRUE ? cOneTenthMM : cOneMM;
  double falseM = c_nan, units = c_nan;
  if (Has(M)) GetAxis(m_pair.reference, false, &falseM, &units);
  if (std::isnan(falseM)) falseM = cMZOrigin;
  units = 1.0 / resolution;
  if (units < 1.0) units = 1.0;
  hr = SetMFalseOriginAndUnits(falseM, units);
  if (SUCCEEDED(hr)) transaction.Commit();
  return hr;
}

HRESULT PrecisionModel::get_MResolution(double* resolution) {
  return vxAnswer(resolution, Has(M) ? 1.0 / Units(M) : c_nan);
}

HRESULT PrecisionModel::SetDefaultMResolution() { return put_MResolution(0.0); }

}  // namespace KOVA

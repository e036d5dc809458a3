// High- and low-precision copies of spatial references. Every change is made on a clone and
// through the public interfaces of spatial references, so any class of them converts alike
// and a failure leaves nothing behind.
#include <algorithm>
#include <cmath>

#include "kernel/DomainExtent.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"

namespace KOVA {

namespace {

// The widest grids the two precisions use, in whole steps: 2^31 - 3 for low and 2^53 - 2 for high.
// A double holds every integer up to 2^53 exactly, so grid steps within the larger limit stay
// exact. Dividing a limit by the units per coordinate gives the width a grid spans.
constexpr double c_limit32 = 2147483645.0;
constexpr double c_limit64 = 9007199254740990.0;
// Starting value of numbers filled by getters whose result is not checked: an axis a getter leaves
// untouched stays NaN, and the later isnan, isfinite and comparison tests sort it out.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();
constexpr HRESULT c_gridTooShort = VX_E_OUT_OF_RANGE;
constexpr HRESULT c_extentTooWide = VX_E_EXTENT_TOO_WIDE;

// Numbers for the error record. The bad counts, wrong precision and unusable argument all answer
// E_INVALIDARG, so the message is what tells them apart.
enum PrecisionMessage : unsigned short {
  c_msgGridTooShort = 216,
  c_msgExtentTooWide = 245,
  c_msgMCount = 396,
  c_msgZCount = 397,
  c_msgXYCount = 398,
  c_msgAlreadyHigh = 399,
  c_msgNotHigh = 400,
  c_msgParameter = 87,
  c_msgNoGrid = 514,
};

// The interfaces a conversion works through, all of one object.
struct Views {
  ComPtr<ISpatialReference> sr;
  ComPtr<ISpatialReference2> sr2;
  ComPtr<IControlPrecision2> control;
  ComPtr<ISpatialReferenceResolution> resolution;
  ComPtr<ISpatialReferenceTolerance> tolerance;

  // All five views must be there. After false some pointers may be unset, so IsHigh and the direct
  // calls through the members need a From that returned true.
  bool From(IUnknown* object) {
    return SUCCEEDED(sr.QueryFrom(object)) && SUCCEEDED(sr2.QueryFrom(object)) &&
           SUCCEEDED(control.QueryFrom(object)) && SUCCEEDED(resolution.QueryFrom(object)) &&
           SUCCEEDED(tolerance.QueryFrom(object));
  }
  // A getter that fails counts as low precision.
  bool IsHigh() const {
    VARIANT_BOOL high = VARIANT_FALSE;
    return SUCCEEDED(control->get_IsHighPrecision(&high)) && high != VARIANT_FALSE;
  }
};

bool IsUnknownSystem(IUnknown* object) {
  ComPtr<IUnknownCoordinateSystem> unknown;
  return SUCCEEDED(unknown.QueryFrom(object));
}

// A clone of the source with all its views; false when the source cannot be cloned.
bool CloneOf(ISpatialReference* source, Views& copy) {
  ComPtr<IClone> clone;
  ComPtr<IClone> made;
  if (FAILED(clone.QueryFrom(source)) || FAILED(clone->Clone(made.Address())) || !made) return false;
  return copy.From(made.Get());
}

// Requires S_OK exactly: a success code such as S_FALSE counts as having no Z, whatever the flag
// says.
bool HasZ(ISpatialReference* sr) {
  VARIANT_BOOL has = VARIANT_FALSE;
  const HRESULT hr = sr->HasZPrecision(&has);
  return hr == S_OK && has != VARIANT_FALSE;
}
bool HasM(ISpatialReference* sr) {
  VARIANT_BOOL has = VARIANT_FALSE;
  const HRESULT hr = sr->HasMPrecision(&has);
  return hr == S_OK && has != VARIANT_FALSE;
}

// The halving count that fits `width` at `units` into the 64-bit grid, at least 2; NaN when
// no count fits (a zero or undefined width), which the scaling then refuses.
double AutomaticCount(double width, double units) {
  // A source that fills its 32-bit grid, 2147483.645 wide at 1000 units, has 2147483645 steps; the
  // quotient is about 4194304.006, its log2 just above 22, so 22 halvings fit. Rounding up instead
  // would give a grid of about half the needed width.
  const double count = std::floor(std::log2(c_limit64 / (width * units)));
  if (!std::isfinite(count)) return c_nan;
  // The floor of 2 holds even when fewer halvings fit; the domain check at the end of
  // HighPrecisionCopy then decides whether the grid still reaches.
  return std::max(count, 2.0);
}

// units * 2^count, exact; false when it overflows or leaves a grid the model cannot hold
// with this origin.
bool ScaledUnits(double units, double count, double origin, double& scaled) {
  // NaN from AutomaticCount stops here. The upper bound keeps the cast to int in range; results
  // that overflow well below it are caught by the isfinite test on the scaled units.
  if (!std::isfinite(count) || count < 0 || count > 4096) return false;
  // Scaling by a power of two changes just the exponent, so 1000 units with 3 halvings become
  // exactly 8000 and each old step is eight new ones.
  scaled = std::ldexp(units, static_cast<int>(count));
  return std::isfinite(scaled) && scaled > 0 && std::isfinite(origin + c_limit64 / scaled);
}

// The envelope's spatial reference as the domain construction sees it.
struct ExtentReference {
  KOVA::DomainExtent::Reference reference;
  // Storage behind reference.projectedHorizon, which points into this same object. A copy of the
  // struct would still point at the original's horizon, so it is filled in place and must outlive
  // the use of the reference.
  WKSEnvelope horizon{};
};

// Fills in what can be learned and reports no failure: without a spatial reference, or with a unit
// factor that is not positive and finite, the unknown flag and the scale keep their defaults.
void DescribeReference(IEnvelope* extent, ExtentReference& out) {
  ComPtr<ISpatialReference> sr;
  if (FAILED(extent->get_SpatialReference(sr.Address())) || !sr) return;
  ComPtr<IControlPrecision2> control;
  VARIANT_BOOL high = VARIANT_FALSE;
  out.reference.highPrecision =
      SUCCEEDED(control.QueryFrom(sr.Get())) && SUCCEEDED(control->get_IsHighPrecision(&high)) && high;
  ComPtr<IProjectedCoordinateSystem> pcs;
  ComPtr<IGeographicCoordinateSystem> gcs;
  double factor = c_nan;
  if (SUCCEEDED(pcs.QueryFrom(sr.Get()))) {
    ComPtr<ILinearUnit> unit;
    if (SUCCEEDED(pcs->get_CoordinateUnit(unit.Address())) && unit && SUCCEEDED(unit->get_ConversionFactor(&factor)) &&
        factor > 0 && std::isfinite(factor)) {
      out.reference.unknown = false;
      // The factor is meters per unit, so a foot of 0.3048 gives about 3.28 units per meter.
      out.reference.unitsPerMeter = 1 / factor;
      // The projected horizon keeps the domain where the projection is defined.
      ComPtr<IProjectedCoordinateSystem4> pcs4;
      ComPtr<IGeometry> polygon;
      VARIANT_BOOL flag = VARIANT_FALSE;
      // An empty or unavailable horizon leaves the pointer as it was, while the unit scale set
      // above still applies.
      if (SUCCEEDED(pcs4.QueryFrom(sr.Get())) &&
          SUCCEEDED(pcs4->GetPCSHorizon(&out.horizon, &flag, polygon.Address())) && !WKS::IsEmpty(out.horizon))
        out.reference.projectedHorizon = &out.horizon;
    }
  } else if (SUCCEEDED(gcs.QueryFrom(sr.Get()))) {
    ComPtr<IAngularUnit> unit;
    if (SUCCEEDED(gcs->get_CoordinateUnit(unit.Address())) && unit && SUCCEEDED(unit->get_ConversionFactor(&factor)) &&
        factor > 0 && std::isfinite(factor)) {
      out.reference.unknown = false;
      // Radians per meter along a meridian of 20,000 km per half turn, in the unit.
      out.reference.unitsPerMeter = (3.14159265358979323846 / 20000000.0) / factor;
    }
  }
}

}  // namespace

// ---- the statics ------------------------------------------------------------------------

void SpatialReferenceEnvironment::s_NormalizeLL(WKSPoint* point, double shift, double step) {
  if (!point) return;
  point->X -= shift;
  point->Y -= shift;
  // The logarithm of zero is infinite and NaN would spread into the point, so both leave the
  // shifted point unrounded.
  if (std::isnan(step) || step == 0) return;
  double e = -std::log10(step);
  // Rounds the exponent away from zero. A step of 0.002 gives 2.7, then 3, so f is 1000 and
  // rounding is to thousandths; a step of 500 gives -2.7, then -3, so rounding is to thousands.
  e = e > 0 ? std::ceil(e) : std::floor(e);
  const double f = std::pow(10.0, e);
  // With f = 1000, 12.3451 becomes 12.346 and -12.3451 becomes -12.346; a value already on the
  // grid stays.
  auto away = [f](double v) {
    const double p = v * f;
    return (p > 0 ? std::ceil(p) : std::floor(p)) / f;
  };
  point->X = away(point->X);
  point->Y = away(point->Y);
}

bool SpatialReferenceEnvironment::s_QueryHorizonLL(ISpatialReference* reference, WKSPoint* lowerLeft) {
  if (!reference || !lowerLeft || IsUnknownSystem(reference)) return false;
  // The horizon grid is built on a clone, so the system is never changed, not even for a
  // moment, and a system without a grid does not gain one.
  Views copy;
  if (!CloneOf(reference, copy)) return false;
  double units = c_nan;
  // The calls below are not checked, so true can come with a NaN corner. LowPrecisionCopy allows
  // for that: its comparisons with NaN are false and the domain stays put.
  lowerLeft->X = lowerLeft->Y = c_nan;
  copy.resolution->ConstructFromHorizon();
  copy.sr->GetFalseOriginAndUnits(&lowerLeft->X, &lowerLeft->Y, &units);
  double tolerance = c_nan;
  ComPtr<ISpatialReferenceTolerance> sourceTolerance;
  // The tolerance comes from the caller's reference, not from the clone whose grid was just
  // rebuilt. If it cannot be read it stays NaN and the corner is not rounded.
  if (SUCCEEDED(sourceTolerance.QueryFrom(reference))) sourceTolerance->get_XYTolerance(&tolerance);
  s_NormalizeLL(lowerLeft, 0, tolerance);
  return true;
}

// ---- high precision ---------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::ConstructHighPrecisionSpatialReference(ISpatialReference* source, LONG xyCount,
                                                                            LONG zCount, LONG mCount,
                                                                            ISpatialReference** reference) {
  if (!source || !reference) return E_POINTER;
  *reference = nullptr;
  // A count of 0 or more is the number of times the grid step is halved; -1 and -2 ask for an
  // automatic count. For XY, -1 also sets the default resolution before the domain is measured;
  // for Z and M both take the same path.
  if (xyCount < -2) return Error(E_INVALIDARG, c_msgXYCount, 0, IID_ISpatialReferenceFactory3);
  if (zCount < -2) return Error(E_INVALIDARG, c_msgZCount, 0, IID_ISpatialReferenceFactory3);
  if (mCount < -2) return Error(E_INVALIDARG, c_msgMCount, 0, IID_ISpatialReferenceFactory3);
  return vxGuardRecord(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    return HighPrecisionCopy(source, xyCount, zCount, mCount, reference);
  });
}

HRESULT SpatialReferenceEnvironment::HighPrecisionCopy(ISpatialReference* source, LONG xyCount, LONG zCount,
                                                       LONG mCount, ISpatialReference** reference) {
  Views src;
  if (!src.From(source)) return Error(E_INVALIDARG, c_msgParameter, 0, IID_ISpatialReferenceFactory3);
  if (src.IsHigh()) return Error(E_INVALIDARG, c_msgAlreadyHigh, 0, IID_ISpatialReferenceFactory3);

  double ox = c_nan, oy = c_nan, u = c_nan, mo = c_nan, mu = c_nan, zo = c_nan, zu = c_nan;
  double sx0 = c_nan, sx1 = c_nan, sy0 = c_nan, sy1 = c_nan;
  double sz0 = c_nan, sz1 = c_nan, sm0 = c_nan, sm1 = c_nan;
  source->GetFalseOriginAndUnits(&ox, &oy, &u);
  source->GetMFalseOriginAndUnits(&mo, &mu);
  source->GetZFalseOriginAndUnits(&zo, &zu);
  source->GetDomain(&sx0, &sx1, &sy0, &sy1);
  source->GetZDomain(&sz0, &sz1);
  source->GetMDomain(&sm0, &sm1);
  // Without an XY grid there is nothing to refine.
  if (!(std::isfinite(u) && u > 0 && std::isfinite(ox) && std::isfinite(oy)))
    return Error(VX_E_EMPTY, c_msgNoGrid, 0, IID_ISpatialReferenceFactory3);
  // A NaN origin marks an axis without a grid; its count is then ignored, even an explicit one.
  const bool zGrid = !std::isnan(zo);
  const bool mGrid = !std::isnan(mo);

  Views copy;
  if (!CloneOf(source, copy)) return E_FAIL;
  // The switch comes first so that the tolerance, horizon grid and default resolutions below are
  // all set on a high-precision reference.
  HRESULT hr = copy.control->put_IsHighPrecision(VARIANT_TRUE);
  if (FAILED(hr)) return hr;
  // Two steps of the source grid: 1000 units give a tolerance of 0.002.
  copy.tolerance->put_XYTolerance(2 / u);

  // An unknown system has no horizon to build from, so its domain is derived from the source's
  // own.
  if (IsUnknownSystem(copy.sr.Get())) {
    WKSEnvelope domain =
        KOVA::DomainExtent::ConstructDomainExtent({sx0, sy0, sx1, sy1}, 0, KOVA::DomainExtent::Reference{});
    copy.sr->SetDomain(domain.XMin, domain.XMax, domain.YMin, domain.YMax);
  } else {
    copy.resolution->ConstructFromHorizon();
  }
  if (xyCount == -1) copy.resolution->SetDefaultXYResolution();
  if (zCount == -1 && zGrid) copy.resolution->SetDefaultZResolution();
  if (mCount == -1 && mGrid) copy.resolution->SetDefaultMResolution();

  double x0 = c_nan, x1 = c_nan, y0 = c_nan, y1 = c_nan;
  copy.sr->GetDomain(&x0, &x1, &y0, &y1);
  // The domain must cover both the new grid and the source. The argument order matters with NaN: a
  // NaN source bound is passed over, while a NaN in the copy's bound survives.
  x0 = std::min(x0, sx0);
  y0 = std::min(y0, sy0);
  x1 = std::max(x1, sx1);
  y1 = std::max(y1, sy1);

  // Held as doubles so that the NaN of AutomaticCount can mean that no count fits.
  double xyHalvings = xyCount;
  double zHalvings = zCount;
  double mHalvings = mCount;
  if (xyCount < 0) xyHalvings = AutomaticCount(x1 - x0, u);
  if (zCount < 0 && zGrid) {
    double z0 = c_nan, z1 = c_nan;
    // Sets the default resolution to learn the Z range it covers; the count is then the number of
    // halvings of the source units that still span this range.
    copy.resolution->SetDefaultZResolution();
    copy.sr->GetZDomain(&z0, &z1);
    zHalvings = AutomaticCount(z1 - z0, zu);
  }
  if (mCount < 0 && mGrid) {
    double m0 = c_nan, m1 = c_nan;
    copy.resolution->SetDefaultMResolution();
    copy.sr->GetMDomain(&m0, &m1);
    mHalvings = AutomaticCount(m1 - m0, mu);
  }

  // The new origin stays on the old grid, so every old coordinate is one of the new grid.
  const double nx = ox + std::trunc((x0 - ox) * u) / u;
  const double ny = oy + std::trunc((y0 - oy) * u) / u;
  double xyUnits = c_nan;
  if (!ScaledUnits(u, xyHalvings, std::max(std::fabs(nx), std::fabs(ny)), xyUnits))
    return Error(E_INVALIDARG, c_msgXYCount, 0, IID_ISpatialReferenceFactory3);
  double zUnits = c_nan, mUnits = c_nan;
  // NaN > 0 is false, so an axis for which no count fits is left alone, where XY in the same case
  // is refused. A count of 0 also leaves the axis as the clone has it.
  const bool changeM = mGrid && mHalvings > 0;
  const bool changeZ = zGrid && zHalvings > 0;
  if (changeM && !ScaledUnits(mu, mHalvings, mo, mUnits))
    return Error(E_INVALIDARG, c_msgMCount, 0, IID_ISpatialReferenceFactory3);
  if (changeZ && !ScaledUnits(zu, zHalvings, zo, zUnits))
    return Error(E_INVALIDARG, c_msgZCount, 0, IID_ISpatialReferenceFactory3);

  hr = copy.sr->SetFalseOriginAndUnits(nx, ny, xyUnits);
  if (FAILED(hr)) return hr;
  // Each halving also halves the width the grid spans, so a large explicit count can end short of
  // the source's upper bounds. The domain is read back from the copy to test that; a NaN source
  // bound fails the test too.
  copy.sr->GetDomain(&x0, &x1, &y0, &y1);
  bool reaches = x1 >= sx1 && y1 >= sy1;
  if (changeM) {
    hr = copy.sr->SetMFalseOriginAndUnits(mo, mUnits);
    if (FAILED(hr)) return hr;
    double m0 = c_nan, m1 = c_nan;
    copy.sr->GetMDomain(&m0, &m1);
    reaches = reaches && m1 >= sm1;
  }
  if (changeZ) {
    hr = copy.sr->SetZFalseOriginAndUnits(zo, zUnits);
    if (FAILED(hr)) return hr;
    double z0 = c_nan, z1 = c_nan;
    copy.sr->GetZDomain(&z0, &z1);
    reaches = reaches && z1 >= sz1;
  }
  // The clone is dropped here and the caller's pointer stays null.
  if (!reaches) return Error(c_gridTooShort, c_msgGridTooShort, 0, IID_ISpatialReferenceFactory3);
  *reference = copy.sr.Detach();
  return S_OK;
}

// ---- low precision ----------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::ConstructLowPrecisionSpatialReference(VARIANT_BOOL preserveResolution,
                                                                           ISpatialReference* source,
                                                                           IEnvelope* extent,
                                                                           ISpatialReference** reference) {
  // The extent is required even when it has nothing to say: an empty envelope, not a null one,
  // asks for a grid without reference to data.
  if (!source || !reference || !extent) return E_POINTER;
  *reference = nullptr;
  return vxGuardRecord(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    return LowPrecisionCopy(preserveResolution != VARIANT_FALSE, source, extent, reference);
  });
}

HRESULT SpatialReferenceEnvironment::LowPrecisionCopy(bool preserveResolution, ISpatialReference* source,
                                                      IEnvelope* extent, ISpatialReference** reference) {
  Views src;
  if (!src.From(source)) return Error(E_INVALIDARG, c_msgParameter, 0, IID_ISpatialReferenceFactory3);
  if (!src.IsHigh()) return Error(E_INVALIDARG, c_msgNotHigh, 0, IID_ISpatialReferenceFactory3);
  Views copy;
  if (!CloneOf(source, copy)) return E_FAIL;
  HRESULT hr = copy.control->put_IsHighPrecision(VARIANT_FALSE);
  if (FAILED(hr)) return hr;
  const bool hasM = HasM(source);
  const bool hasZ = HasZ(source);
  VARIANT_BOOL emptyFlag = VARIANT_TRUE;
  // An extent that cannot answer is treated as empty.
  const bool empty = FAILED(extent->get_IsEmpty(&emptyFlag)) || emptyFlag != VARIANT_FALSE;

  // With neither a resolution to keep nor data to cover, the grid comes from the horizon and the
  // default resolutions.
  if (!preserveResolution && empty) {
    copy.resolution->ConstructFromHorizon();
    if (hasM) copy.resolution->SetDefaultMResolution();
    if (hasZ) copy.resolution->SetDefaultZResolution();
    *reference = copy.sr.Detach();
    return S_OK;
  }

  double ox = c_nan, oy = c_nan, u = c_nan, mo = c_nan, mu = c_nan, zo = c_nan, zu = c_nan;
  source->GetFalseOriginAndUnits(&ox, &oy, &u);
  source->GetMFalseOriginAndUnits(&mo, &mu);
  source->GetZFalseOriginAndUnits(&zo, &zu);

  WKSEnvelope xy = WKS::EmptyEnvelope();
  double m0 = c_nan, m1 = c_nan, z0 = c_nan, z1 = c_nan;
  // Reached with preserveResolution alone, since the other empty case has returned. The 32-bit
  // grid will thus be centred in the source's 64-bit one.
  if (empty) {
    // The whole 64-bit grid of the source stands in for the extent.
    xy = {ox, oy, ox + c_limit64 / u, oy + c_limit64 / u};
    if (hasM) m0 = mo, m1 = mo + c_limit64 / mu;
    if (hasZ) z0 = zo, z1 = zo + c_limit64 / zu;
  } else {
    extent->QueryWKSCoords(&xy);
    // An extent without Z or M values answers NaN or fails: either leaves the axis as it is.
    auto read = [](HRESULT hr, double& value) {
      if (FAILED(hr)) value = c_nan;
    };
    read(extent->get_MMin(&m0), m0);
    read(extent->get_MMax(&m1), m1);
    read(extent->get_ZMin(&z0), z0);
    read(extent->get_ZMax(&z1), z1);
  }

  if (preserveResolution) {
    const double cx = (xy.XMin + xy.XMax) / 2, cy = (xy.YMin + xy.YMax) / 2;
    // Half the width of a 32-bit grid at the source's units: 1000 units give 1073741.8225 to each
    // side of the centre, 10000 units a tenth of that.
    const double half = 0.5 * c_limit32 / u;
    WKSPoint lower{cx - half, cy - half};
    WKSPoint upper{cx + half, cy + half};
    // Snaps the lower corner to the source's grid, so that with the same units the steps of both
    // grids coincide. If that fails, the source's own origin serves, being on the grid by
    // definition.
    if (FAILED(src.sr2->ApplyXYPrecision(1, &lower))) {
      lower = {ox, oy};
      upper = {ox + 2 * half, oy + 2 * half};
    }
    if (!empty && !(lower.X <= xy.XMin && xy.XMax <= upper.X && lower.Y <= xy.YMin && xy.YMax <= upper.Y))
      return Error(c_extentTooWide, c_msgExtentTooWide, 0, IID_ISpatialReferenceFactory3);
    hr = copy.sr->SetFalseOriginAndUnits(lower.X, lower.Y, u);
    if (FAILED(hr)) return hr;
    // One axis of Z or M: the 32-bit grid centred on the values, on the source's grid.
    auto axis = [&](double lo, double hi, double units, bool isM) -> HRESULT {
      // An axis without values in the extent keeps what the clone has after the precision switch.
      if (std::isnan(lo) || std::isnan(hi)) return S_OK;
      const double mid = (lo + hi) * 0.5;
      const double halfAxis = 0.5 * c_limit32 / units;
      double origin = mid - halfAxis;
      // The null arguments leave the other axes out. Unlike XY, a failed snap has no fallback and
      // ends the conversion.
      HRESULT snap = isM ? src.sr2->ApplyPrecision(1, nullptr, &origin, nullptr)
                         : src.sr2->ApplyPrecision(1, nullptr, nullptr, &origin);
      if (FAILED(snap)) return snap;
      if (!empty && !(origin <= lo && hi <= mid + halfAxis))
        return Error(c_extentTooWide, c_msgExtentTooWide, 0, IID_ISpatialReferenceFactory3);
      return isM ? copy.sr->SetMFalseOriginAndUnits(origin, units) : copy.sr->SetZFalseOriginAndUnits(origin, units);
    };
    // The assignment inside the test keeps the failure code of the lambda for the caller.
    if (hasM && FAILED(hr = axis(m0, m1, mu, true))) return hr;
    if (hasZ && FAILED(hr = axis(z0, z1, zu, false))) return hr;
    *reference = copy.sr.Detach();
    return S_OK;
  }

  // A new 32-bit grid fitted to the extent.
  ExtentReference described;
  // Units and horizon here come from the extent's spatial reference, not from the source.
  DescribeReference(extent, described);
  WKSEnvelope domain = KOVA::DomainExtent::ConstructDomainExtent(xy, 0, described.reference);
  WKSPoint horizonLL{};
  // A domain that starts left of or below the horizon's corner is moved to that corner with its
  // size kept: -500 to 500 on both axes with the corner at 0, 0 becomes 0 to 1000.
  if (s_QueryHorizonLL(source, &horizonLL) && (horizonLL.X > domain.XMin || horizonLL.Y > domain.YMin)) {
    const double w = domain.XMax - domain.XMin, h = domain.YMax - domain.YMin;
    domain = {horizonLL.X, horizonLL.Y, horizonLL.X + w, horizonLL.Y + h};
  }
  hr = copy.sr->SetDomain(domain.XMin, domain.XMax, domain.YMin, domain.YMax);
  if (FAILED(hr)) return hr;
  auto axisDomain = [&](double lo, double hi, bool isM) -> HRESULT {
    double d0 = c_nan, d1 = c_nan;
    // Missing values take the same fallback as values that do not fit, so here, unlike with a
    // preserved resolution, the axis is always set anew.
    bool built = !std::isnan(lo) && !std::isnan(hi) &&
                 SUCCEEDED(KOVA::DomainExtent::ConstructZMDomainExtent(lo, hi, 1000, &d0, &d1));
    // Values the millimetre grid cannot hold keep the source's range rather than lose them.
    if (!built) {
      if (isM)
        source->GetMDomain(&d0, &d1);
      else
        source->GetZDomain(&d0, &d1);
    }
    return isM ? copy.sr->SetMDomain(d0, d1) : copy.sr->SetZDomain(d0, d1);
  };
  if (hasM && FAILED(hr = axisDomain(m0, m1, true))) return hr;
  if (hasZ && FAILED(hr = axisDomain(z0, z1, false))) return hr;
  *reference = copy.sr.Detach();
  return S_OK;
}

// ---- resolutions ------------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::ConstructResolutions(ISpatialReference* source, LONG n, LONG* index, double* xy,
                                                          double* z, double* m) {
  if (!source || !index) return E_POINTER;
  if (n < 0) return Error(E_INVALIDARG, c_msgParameter, 0, IID_ISpatialReferenceFactory3);
  // With n = 0 the arrays may be null: nothing is written to them and *index answers -1.
  if (n > 0 && (!xy || !z || !m)) return E_POINTER;
  return vxGuardRecord(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    Views src;
    if (!src.From(source)) return Error(E_INVALIDARG, c_msgParameter, 0, IID_ISpatialReferenceFactory3);
    if (src.IsHigh()) return Error(E_INVALIDARG, c_msgAlreadyHigh, 0, IID_ISpatialReferenceFactory3);
    Views probe;
    if (!CloneOf(source, probe)) return E_FAIL;
    // The probe yields the default high-precision XY resolution, the mark against which the halved
    // grids are compared.
    probe.control->put_IsHighPrecision(VARIANT_TRUE);
    probe.resolution->SetDefaultXYResolution();
    double referenceResolution = c_nan;
    probe.resolution->get_XYResolution(VARIANT_FALSE, &referenceResolution);

    // Filled beforehand because the walk may stop early: entries past the first failing count, and
    // whole axes the source lacks, stay NaN.
    std::fill(xy, xy + n, c_nan);
    std::fill(z, z + n, c_nan);
    std::fill(m, m + n, c_nan);
    *index = -1;
    // Each count's copy; stops at the first count that fails.
    auto walk = [&](int axis, double* out) {
      for (LONG i = 0; i < n; ++i) {
        ComPtr<ISpatialReference> copy;
        // One axis gets i halvings and the others 0, so a failure belongs to the axis being
        // walked. As i is never negative, the automatic counts do not come into play.
        if (FAILED(HighPrecisionCopy(source, axis == 0 ? i : 0, axis == 1 ? i : 0, axis == 2 ? i : 0,
                                     copy.Address())))
          return;
        ComPtr<ISpatialReferenceResolution> r;
        if (FAILED(r.QueryFrom(copy.Get()))) return;
        double value = c_nan;
        if (axis == 0) r->get_XYResolution(VARIANT_FALSE, &value);
        if (axis == 1) r->get_ZResolution(VARIANT_FALSE, &value);
        if (axis == 2) r->get_MResolution(&value);
        out[i] = value;
        // Keeps the first count whose step is no coarser than the default. With steps of 0.001,
        // 0.0005, 0.00025, 0.000125 and 0.0000625 against a default of 0.0001, that is 4. If no
        // count gets there, *index stays -1.
        if (axis == 0 && *index < 0 && !(value > referenceResolution)) *index = i;
      }
    };
    walk(0, xy);
    if (HasZ(source)) walk(1, z);
    if (HasM(source)) walk(2, m);
    return S_OK;
  });
}

}  // namespace KOVA

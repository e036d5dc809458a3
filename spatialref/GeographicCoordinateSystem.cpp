/*
 * Implements a geographic coordinate system around a counted entry that holds the engine
 * definition, its texts and its factory code. Equality compares entry pointers, so a redefinition
 * works on a private or new entry and then goes through Changed, which commits a defined entry's
 * identity. UpdateGCSParams derives the half turn, the small angle and the default longitude
 * window from the angular unit; the window's getters and setters call it before they use these
 * values. The precision hooks near the end supply the defaults for grid, resolution and tolerance,
 * and let a part owned by a projected system build its grid on demand.
 */
#include "spatialref/GeographicCoordinateSystem.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/OwnClasses.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/Answers.h"
#include "spatialref/CoordSysCommon.h"
#include "spatialref/CoordSysErrors.h"
#include "spatialref/Datum.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/Unit.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

// Marks a value as not derived or not known yet; the code below tests for it with isnan, so zero
// stays an ordinary longitude.
constexpr double c_nan = NumericConstants::TheNaN;
constexpr double c_pi = 3.14159265358979323846;
// Default XY resolutions in degrees: high precision, and 0.002 arc-second for low precision.
constexpr double c_highPrecisionResolution = 1e-9;
// About 5.6e-7 degrees.
constexpr double c_oneFiveHundredthArcSecond = 0.002 / 3600.0;
constexpr double c_oneMillimeter = 0.001;

// Folds a missing entry and an entry without a definition into one null, so callers have a single
// test for an undefined system.
const qv_struct_t* DefinitionOf(const QV_COORDSYS_EX* entry) { return entry ? entry->coordSys : nullptr; }

}  // namespace

// ---- object ---------------------------------------------------------------------------------

GeographicCoordinateSystem::GeographicCoordinateSystem(IUnknown* outer)
    : Unknown(outer),
      m_unitFactor(c_nan),
      m_halfTurn(c_nan),
      m_smallAngle(c_nan),
      m_leftLongitude(c_nan),
      m_rightLongitude(c_nan),
      m_horizonOrigin{c_nan, c_nan},
      m_precision(this, this) {
  // An entry without a definition: UnitFactor gives NaN until the system is defined. It is taken
  // over as created, without the vxCSAddHolder call that the other two constructors make for an
  // entry somebody else may hold.
  m_entry = g_NewCoordSysEntry(nullptr, 0);
  SetupSpatialReferenceEnvironment();
}

// Shares an existing entry and an optional vertical system. The object counts itself as a holder
// of the entry and takes a reference on the vertical system; the destructor gives both back.
GeographicCoordinateSystem::GeographicCoordinateSystem(QV_COORDSYS_EX* entry, IVerticalCoordinateSystem* vcs)
    : Unknown(nullptr),
      m_unitFactor(c_nan),
      m_halfTurn(c_nan),
      m_smallAngle(c_nan),
      m_leftLongitude(c_nan),
      m_rightLongitude(c_nan),
      m_horizonOrigin{c_nan, c_nan},
      m_entry(entry),
      m_precision(this, this),
      m_vcs(vcs) {
  vxCSAddHolder(m_entry);
  if (m_vcs) m_vcs->AddRef();
  SetupSpatialReferenceEnvironment();
  // The members start as NaN, so this first call derives them and sets the default window, for
  // example -180 to 180 for a system in degrees.
  UpdateGCSParams();
}

// Makes a copy that shares the source's entry and takes over its window and derived values, so
// nothing is derived again. The owner is left null: a copy of a projected system's geographic part
// stands alone and can be edited. The precision model is built fresh here, and Clone copies its
// contents afterwards.
GeographicCoordinateSystem::GeographicCoordinateSystem(const GeographicCoordinateSystem& source)
    : Unknown(nullptr),
      IGeographicCoordinateSystem2(),
      ISpatialReference3(),
      ISpatialReference2GEN(),
      IKOVASpatialReference(),
      IKOVASpatialReferenceGEN(),
      IKOVASpatialReferenceGEN2(),
      IPRJSpatialReference(),
      IPRJSpatialReferenceGEN(),
      IControlPrecision3(),
      IClone(),
      ICompareCoordinateSystems(),
      ISRPersistStream(),
      IGeographicCoordinateSystemEdit(),
      IXMLSerialize(),
      IXMLVersionSupport(),
      ISpatialReferenceTolerance(),
      ISpatialReferenceResolution(),
      IGeographicCoordinateSystemImpl(),
      ISpatialReferenceAuthority(),
      IKOVAPrecisionImpl(),
      PrecisionPolicy(),
      m_unitFactor(source.m_unitFactor),
      m_halfTurn(source.m_halfTurn),
      m_smallAngle(source.m_smallAngle),
      m_leftLongitude(source.m_leftLongitude),
      m_rightLongitude(source.m_rightLongitude),
      m_horizonOrigin(source.m_horizonOrigin),
      m_entry(source.m_entry),
      m_precision(this, this),
      m_owner(nullptr),
      m_vcs(source.m_vcs),
      m_explicitPrecision(source.m_explicitPrecision) {
  vxCSAddHolder(m_entry);
  if (m_vcs) m_vcs->AddRef();
  SetupSpatialReferenceEnvironment();
}

GeographicCoordinateSystem::~GeographicCoordinateSystem() {
  ReleaseCoordSys();
  m_entry = nullptr;
  m_owner = nullptr;
  if (m_vcs) m_vcs->Release();
  m_vcs = nullptr;
}

// Gives up this object's hold on the entry. Both callers put another value into m_entry straight
// away, and a new caller has to do the same, since the entry may be gone after this.
void GeographicCoordinateSystem::ReleaseCoordSys() { vxCSReleaseEntry(m_entry); }

HRESULT GeographicCoordinateSystem::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualGUID(iid, IID_ISpatialReferenceTolerance))
    g_EnterOwnClass<GeographicCoordinateSystem, ISpatialReference3, ISpatialReferenceTolerance>(this, OwnClassKind::SpatialReference);
  // Asking for the edit interface already prepares the change: an entry with more than one holder
  // is made private first, so that an edit does not reach the other systems sharing it.
  if (iid == IID_IGeographicCoordinateSystemEdit) {
    // The geographic part of a projected system is edited through that system only.
    if (m_owner) return E_NOINTERFACE;
    if (vxCSHolders(m_entry) > 1) vxCSMakePrivate(m_entry);
  }
  HRESULT hr = vxQueryInterfaces<
      ISpatialReferenceTolerance,  // first: every pairwise operation asks for it
      vxPart<IGeographicCoordinateSystem2, IGeographicCoordinateSystem>,
      VX_COORDSYS_SHARED_INTERFACES(IGeographicCoordinateSystemEdit, IGeographicCoordinateSystemImpl)>(this, iid, out);
  // What the list does not answer, the base class gets to answer.
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GeographicCoordinateSystem::GetCLSID(CLSID* out) { return vxAnswer(out, CLSID_GeographicCoordinateSystem); }

HRESULT GeographicCoordinateSystem::Changed() {
  SetupSpatialReferenceEnvironment();
  // Without the singleton manager there is nothing to commit to, and the method ends before it
  // derives anything. DefineEx therefore calls UpdateGCSParams itself before it comes here.
  if (!GetGlobals()->spatialReferenceSingletonManager) return S_OK;
  // An undefined entry stays the object's own: two undefined systems are not equal.
  if (m_entry && m_entry->coordSys) g_CommitIdentity(m_entry);
  UpdateGCSParams();
  if (std::isnan(m_leftLongitude)) {
    m_leftLongitude = -m_halfTurn;
    m_rightLongitude = m_halfTurn;
  }
  return S_OK;
}

// ---- accessors ------------------------------------------------------------------------------

HRESULT GeographicCoordinateSystem::get_Name(BSTR* name) {
  return vxCSGetName(this, m_entry, c_geographicKind, name);
}
HRESULT GeographicCoordinateSystem::get_Alias(BSTR* alias) {
  // A missing entry is passed on as a null text, in the same way as an entry that has no alias.
  return vxCSGetText(this, m_entry ? m_entry->alias : nullptr, IID_IGeographicCoordinateSystem, alias);
}
HRESULT GeographicCoordinateSystem::get_Abbreviation(BSTR* abbreviation) {
  return vxCSGetText(this, m_entry ? m_entry->abbreviation : nullptr, IID_IGeographicCoordinateSystem,
                     abbreviation);
}
HRESULT GeographicCoordinateSystem::get_Remarks(BSTR* remarks) {
  return vxCSGetText(this, m_entry ? m_entry->remarks : nullptr, IID_IGeographicCoordinateSystem, remarks);
}
HRESULT GeographicCoordinateSystem::get_Usage(BSTR* usage) {
  return vxCSGetText(this, m_entry ? m_entry->usage : nullptr, IID_IGeographicCoordinateSystem, usage);
}
HRESULT GeographicCoordinateSystem::get_FactoryCode(LONG* code) { return vxCSGetFactoryCode(m_entry, code); }

HRESULT GeographicCoordinateSystem::get_SpatialReferenceImpl(LONG_PTR* impl) {
  // The bare entry pointer as a number. No holder is added for the caller, so the value is good
  // only as long as this object, or another holder, keeps the entry; a redefinition may replace
  // it.
  return vxAnswer(impl, reinterpret_cast<LONG_PTR>(m_entry));
}

VX_DEFINE_COORDSYS_VERTICAL(GeographicCoordinateSystem)


HRESULT GeographicCoordinateSystem::get_Datum(IDatum** datum) {
  // The clone function goes along so that the caller gets a datum of its own. Changing that datum
  // does not change this system; DefineEx is the way to put a new one in.
  return vxCSHandOutPart<Datum>(this, IID_IGeographicCoordinateSystem,
                                 DefinitionOf(m_entry), qv_geogcs_datum, qv_datum_clone, IID_IDatum, datum);
}
HRESULT GeographicCoordinateSystem::get_PrimeMeridian(IPrimeMeridian** primeMeridian) {
  return vxCSHandOutPart<PrimeMeridian>(this, IID_IGeographicCoordinateSystem,
                                 DefinitionOf(m_entry), qv_geogcs_primem, qv_primem_clone,
                                    IID_IPrimeMeridian, primeMeridian);
}
HRESULT GeographicCoordinateSystem::get_CoordinateUnit(IAngularUnit** unit) {
  return vxCSHandOutPart<AngularUnit>(this, IID_IGeographicCoordinateSystem,
                                 DefinitionOf(m_entry), qv_geogcs_unit, qv_unit_clone, IID_IAngularUnit,
                                  unit);
}

VX_DEFINE_COORDSYS_AUTHORITY(GeographicCoordinateSystem, c_geographicKind)

// ---- angles and the longitude window --------------------------------------------------------

double GeographicCoordinateSystem::UnitFactor() const {
  // The factor is the size of the angular unit in radians, about 0.01745 for degrees. NaN stands
  // for an undefined system and carries on into whatever is computed from it.
  const qv_struct_t* definition = DefinitionOf(m_entry);
  return definition ? qv_unit_factor(qv_geogcs_unit(definition)) : c_nan;
}

// Brings the derived values in line with the current unit, and costs little when nothing changed,
// so it can be called ahead of each use. For an undefined system the factor is NaN, which differs
// from itself, so the values are derived again on each call and stay NaN.
void GeographicCoordinateSystem::UpdateGCSParams() {
  double factor = UnitFactor();
  // Equal factors: the values are those of the current unit.
  if (std::isnan(m_halfTurn) || factor != m_unitFactor) {
    double oldHalfTurn = m_halfTurn;
    m_unitFactor = factor;
    // 2e-7 radians in the native unit, about 1.15e-5 for degrees. Longitudes and overlaps that
    // differ by less than this count as the same.
    m_smallAngle = 2e-7 / factor;
    double h = c_pi / factor;
    // Snaps to exactly 180 when the division misses it by rounding, so that degree systems have
    // windows and horizons with whole numbers.
    m_halfTurn = std::fabs(h - 180.0) < 1e-10 ? 180.0 : h;
    // Scaling needs a known window and two finite half turns. From degrees to grads the half turn
    // goes from 180 to 200, so a window starting at -180 starts at -180 * (200 / 180) = -200 and
    // ends at 200.
    if (!std::isnan(m_leftLongitude) && std::isfinite(oldHalfTurn) && std::isfinite(m_halfTurn) &&
        oldHalfTurn != m_halfTurn) {
      // Another unit: the window keeps its place on the earth, and the horizon origin, derived
      // from the old unit, is derived again when it is needed.
      m_leftLongitude = m_leftLongitude * (m_halfTurn / oldHalfTurn);
      // Computed from the left edge instead of being scaled by itself, which keeps the window
      // exactly one full turn wide.
      m_rightLongitude = m_leftLongitude + 2.0 * m_halfTurn;
      m_horizonOrigin = WKSPoint{c_nan, c_nan};
    }
  }
  // A window dropped by a redefinition is the default one again at its next use.
  if (std::isnan(m_leftLongitude)) {
    m_rightLongitude = m_halfTurn;
    m_leftLongitude = -m_halfTurn;
  }
}

HRESULT GeographicCoordinateSystem::GetGCSParams(double* halfTurn, double* smallAngle) {
  if (!halfTurn || !smallAngle) return E_POINTER;
  UpdateGCSParams();
  *halfTurn = m_halfTurn;
  *smallAngle = m_smallAngle;
  return S_OK;
}

HRESULT GeographicCoordinateSystem::GetHorizon(WKSEnvelope* horizon) {
  if (!horizon) return E_POINTER;
  // The window and half turn may still be those of an earlier unit. For the default window in
  // degrees the result is -180, -90, 180, 90.
  UpdateGCSParams();
  horizon->XMin = m_leftLongitude;
  horizon->YMin = -0.5 * m_halfTurn;
  horizon->XMax = m_leftLongitude + 2.0 * m_halfTurn;
  horizon->YMax = 0.5 * m_halfTurn;
  return S_OK;
}

// The number that turns an angle in this system's unit into the other's. From degrees to grads it
// is 200 / 180, so 90 becomes 100. The factor is left unwritten when the other system refuses its
// parameters.
HRESULT GeographicCoordinateSystem::get_AngularConversionFactor(IGeographicCoordinateSystem2* other, double* factor) {
  if (!other || !factor) return E_POINTER;
  UpdateGCSParams();
  double otherHalfTurn = c_nan, otherSmallAngle = c_nan;
  HRESULT hr = other->GetGCSParams(&otherHalfTurn, &otherSmallAngle);
  if (FAILED(hr)) return hr;
  *factor = otherHalfTurn / m_halfTurn;
  return S_OK;
}

// The window is kept in the native unit and converted on the way out. In a system in grads a left
// edge of -200 is answered as 180 * -200 / 200 = -180 when degrees are asked for.
HRESULT GeographicCoordinateSystem::get_LeftLongitude(VARIANT_BOOL inDegrees, double* longitude) {
  if (!longitude) return E_POINTER;
  UpdateGCSParams();
  *longitude = inDegrees ? 180.0 * m_leftLongitude / m_halfTurn : m_leftLongitude;
  return S_OK;
}

HRESULT GeographicCoordinateSystem::get_RightLongitude(VARIANT_BOOL inDegrees, double* longitude) {
  if (!longitude) return E_POINTER;
  UpdateGCSParams();
  *longitude = inDegrees ? 180.0 * m_rightLongitude / m_halfTurn : m_rightLongitude;
  return S_OK;
}

// Moves the whole window: the right edge follows one full turn after the left. The half turn is
// brought up to date first because both the conversion from degrees and the width depend on it.
// Nothing is stored until the check has passed, so a refused longitude leaves the old window in
// place. In an undefined system, whose half turn is NaN, a finite longitude passes the check.
HRESULT GeographicCoordinateSystem::put_LeftLongitude(VARIANT_BOOL inDegrees, double longitude) {
  UpdateGCSParams();
  double left = inDegrees ? longitude * m_halfTurn / 180.0 : longitude;
  double right = left + 2.0 * m_halfTurn;
  // A window that is no finite range would make every later normalization meaningless.
  if (!std::isfinite(longitude) || (std::isfinite(m_halfTurn) && !std::isfinite(right)))
    return Error(E_INVALIDARG, VX_MSG_GCS_NOT_FINITE, 0, IID_IGeographicCoordinateSystem2);
  m_leftLongitude = left;
  m_rightLongitude = right;
  return S_OK;
}

// The mirror of put_LeftLongitude: here the right edge is given and the left one follows. In
// degrees, a right edge of 360 gives the window 0 to 360.
HRESULT GeographicCoordinateSystem::put_RightLongitude(VARIANT_BOOL inDegrees, double longitude) {
  UpdateGCSParams();
  double right = inDegrees ? longitude * m_halfTurn / 180.0 : longitude;
  double left = right - 2.0 * m_halfTurn;
  if (!std::isfinite(longitude) || (std::isfinite(m_halfTurn) && !std::isfinite(left)))
    return Error(E_INVALIDARG, VX_MSG_GCS_NOT_FINITE, 0, IID_IGeographicCoordinateSystem2);
  m_rightLongitude = right;
  m_leftLongitude = left;
  return S_OK;
}

// Picks the window that covers most of the given longitudes out of three: centred on zero,
// starting at zero, or ending at zero. For 10 to 350 degrees these overlap by 170, 340 and -10, so
// the window becomes 0 to 360. A null extent brings back the default window.
HRESULT GeographicCoordinateSystem::put_ExtentHint(WKSEnvelope* extent) {
  if (!extent) {
    UpdateGCSParams();
    m_leftLongitude = -m_halfTurn;
    m_rightLongitude = m_halfTurn;
    return S_OK;
  }
  // An empty extent says nothing about where the data lie.
  if (std::isnan(extent->XMin) || std::isnan(extent->XMax)) return S_OK;
  UpdateGCSParams();
  double fullTurn = 2.0 * m_halfTurn;
  // The order is the preference in a tie. An extent from 10 to 20 degrees lies wholly in the first
  // two windows, and the loop below takes the lowest bit, which gives -180 to 180.
  const double candidates[3] = {-m_halfTurn, 0.0, -fullTurn};
  unsigned mask = 7;
  LeftLongitudeMaxOverlap(extent->XMin, extent->XMax, candidates, &mask);
  // Stays 0 when no candidate overlaps the extent and the mask comes back empty, so the default
  // window is chosen.
  int chosen = 0;
  for (int i = 0; i < 3; ++i) {
    if (mask & (1u << i)) {
      chosen = i;
      break;
    }
  }
  m_leftLongitude = candidates[chosen];
  m_rightLongitude = m_leftLongitude + fullTurn;
  return S_OK;
}

// Measures how much of xmin to xmax falls into the full turn starting at each candidate, and
// leaves in the mask the bits of those that share the largest overlap. Answers true when a single
// candidate wins and false for a tie or no overlap. It uses m_halfTurn and m_smallAngle as they
// are, so the caller has to update them first.
bool GeographicCoordinateSystem::LeftLongitudeMaxOverlap(double xmin, double xmax, const double candidates[3],
                                                         unsigned* mask) {
  double best = 0.0;
  bool found = false;
  unsigned bits = 0;
  for (unsigned i = 0; i < 3; ++i) {
    double left = candidates[i];
    double right = left + 2.0 * m_halfTurn;
    double overlap;
    // The four cases are: extent inside the window, extent sticking out on the left, extent
    // sticking out on the right, and window inside the extent. An extent beside the window gives a
    // negative number, not zero.
    if (right > xmax)
      overlap = left < xmin ? xmax - xmin : xmax - left;
    else
      overlap = left < xmin ? right - xmin : 2.0 * m_halfTurn;
    // While best is still zero, a zero overlap would pass the tie test below and set a bit for a
    // window that misses the extent.
    if (overlap == 0.0) continue;
    // A clear winner replaces the bits gathered so far. A difference within the small angle is a
    // tie, so rounding does not decide between two windows.
    if (overlap > best + m_smallAngle) {
      best = overlap;
      bits = 1u << i;
      found = true;
    } else if (overlap >= best - m_smallAngle) {
      bits |= 1u << i;
      found = false;
    }
  }
  // The mask goes in as the candidates the caller allows and comes out as those that also won.
  if (mask) *mask &= bits;
  return found;
}

// Builds the XY grid from the angular unit instead of from data. It needs a positive finite unit
// factor, as the origin is divided by it and the scale is derived from that origin.
HRESULT GeographicCoordinateSystem::ConstructFromHorizon() {
  double factor = UnitFactor();
  if (!(factor > 0.0) || !std::isfinite(factor))
    return Error(VX_E_UNDEFINED, VX_MSG_CS_AUTHORITY_UNDEFINED, 0, IID_ISpatialReferenceResolution);
  // -400 degrees in the native unit on both axes: the grid spans 800 degrees from there.
  double origin = -(c_pi / (180.0 * factor)) * 400.0;
  m_horizonOrigin = WKSPoint{origin, origin};
  VARIANT_BOOL high = VARIANT_TRUE;
  HRESULT hr = get_IsHighPrecision(&high);
  if (FAILED(hr)) return hr;
  double limit = high ? static_cast<double>(SULIMIT64) : static_cast<double>(SULIMIT);
  // The scale spreads the integer range over the width of 2 * 400 degrees; in degrees that is
  // limit / 800 grid steps per unit.
  hr = SetFalseOriginAndUnits(origin, origin, limit / (-2.0 * origin));
  if (FAILED(hr)) return hr;
  // High precision keeps the scale that fills the range. Low precision goes on to replace it by
  // way of the default resolution.
  if (high) return S_OK;
  return SetDefaultXYResolution();
}

// Compares the definitions, and the vertical systems when asked, and then the left edges of the
// windows. Systems that differ only in their window, such as -180 to 180 against 0 to 360, are
// therefore not equal here, while IsEqual does not look at the window.
HRESULT GeographicCoordinateSystem::IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL compareVertical,
                                                         VARIANT_BOOL* equal) {
  ComPtr<IClone> clone;
  if (other) clone.QueryFrom(other);
  // The result is read from the return code, so no flag is passed in. A null or foreign object
  // ends here as not equal.
  if (BasicIsEqual(clone.Get(), nullptr, compareVertical != 0) != S_OK) return vxCSAnswer(false, equal);
  if (std::isnan(m_leftLongitude)) return vxCSAnswer(true, equal);
  ComPtr<IGeographicCoordinateSystem2> geographic;
  double otherLeft = c_nan;
  if (SUCCEEDED(geographic.QueryFrom(other)) && geographic) geographic->get_LeftLongitude(0, &otherLeft);
  // A NaN difference counts as equal: that window is not known yet.
  return vxCSAnswer(!(std::fabs(m_leftLongitude - otherLeft) > m_smallAngle), equal);
}

// ---- MGRS -----------------------------------------------------------------------------------

HRESULT GeographicCoordinateSystem::CoordsFromMGRS(wchar_t* text, kovaMGRSModeEnum mode, double* x, double* y) {
  if (!text || !x || !y) return E_POINTER;
  // The grid reference is read from its first 30 characters; it is plain ASCII.
  char narrow[QV_MGRS_SIZE] = {};
  // Stops at the terminator or after 30 characters, and relies on the zero-filled buffer being
  // larger than that to end the text.
  for (int i = 0; i < 30 && text[i]; ++i) {
    // The cast to unsigned also turns a negative wchar_t into a large value, so one comparison
    // refuses everything outside ASCII before it is narrowed.
    if (static_cast<uint32_t>(text[i]) > 0x7F)
      return Error(E_FAIL, VX_MSG_GCS_MGRS_FROM_TEXT, 0, IID_IGeographicCoordinateSystemImpl);
    narrow[i] = static_cast<char>(text[i]);
  }
  const char* strings[1] = {narrow};
  // Starts as NaN, so a point the engine counts as converted but leaves unset is still reported as
  // a failure. The caller's x and y are written only after this check.
  qv_point_t point{c_nan, c_nan};
  int converted = qv_mgrs_to_geog_extended(DefinitionOf(m_entry), 1, strings, static_cast<int>(mode), &point);
  if (converted < 1 || std::isnan(point.x) || std::isnan(point.y))
    return Error(E_FAIL, VX_MSG_GCS_MGRS_FROM_TEXT, 0, IID_IGeographicCoordinateSystemImpl);
  *x = point.x;
  *y = point.y;
  return S_OK;
}

HRESULT GeographicCoordinateSystem::MGRSFromCoords(double x, double y, int precision, short roundUp,
                                                   kovaMGRSModeEnum mode, BSTR* text) {
  if (!text) return E_POINTER;
  return vxGuard(this, IID_IGeographicCoordinateSystemImpl, [&]() -> HRESULT {
    qv_point_t point{x, y};
    char strings[1][QV_MGRS_SIZE] = {};
    // Coordinates that are not finite skip the engine and count as nothing converted, which leads
    // to the same error as a refusal.
    int converted = std::isfinite(x) && std::isfinite(y)
                        ? qv_geog_to_mgrs_extended(DefinitionOf(m_entry), 1, &point, precision, roundUp,
                                                   static_cast<int>(mode), strings)
                        : 0;
    // Ends the text inside the buffer whatever the engine wrote there, as the loop and
    // SysAllocString below depend on a terminator.
    strings[0][QV_MGRS_SIZE - 1] = 0;
    if (converted < 1 || !strings[0][0])
      return Error(E_FAIL, VX_MSG_GCS_MGRS_TO_TEXT, 0, IID_IGeographicCoordinateSystemImpl);
    wchar_t wide[QV_MGRS_SIZE] = {};
    for (int i = 0; i < QV_MGRS_SIZE && strings[0][i]; ++i) wide[i] = static_cast<unsigned char>(strings[0][i]);
    BSTR answer = SysAllocString(wide);
    if (!answer) return E_OUTOFMEMORY;
    *text = answer;
    return S_OK;
  });
}

// ---- definition -----------------------------------------------------------------------------

bool GeographicCoordinateSystem::InstallDefinition(qv_struct_t* definition, const wchar_t* alias,
                                                   const wchar_t* abbreviation, const wchar_t* remarks,
                                                   const wchar_t* usage) {
  if (vxCSIsPrivate(m_entry)) {
    // The texts can fail, so they are set before the old definition is deleted. On failure the new
    // definition is deleted here, since no entry has taken it.
    if (!vxCSSetTexts(m_entry, alias, abbreviation, remarks, usage)) {
      qv_geogcs_del(definition);
      return false;
    }
    qv_geogcs_del(m_entry->coordSys);
    m_entry->coordSys = definition;
    // The code belonged to the old definition and does not describe the one just installed.
    m_entry->factoryCode = 0;
    return true;
  }
  // Another holder, or the cache, keeps the old entry as it is.
  QV_COORDSYS_EX* entry = vxCSNewEntry(definition, 0, m_entry);
  if (!entry) return false;
  if (!vxCSSetTexts(entry, alias, abbreviation, remarks, usage)) {
    g_FreeCoordSysEntry(entry);
    return false;
  }
  // The old entry is let go only when the new one is complete, so a failure above leaves the
  // object on its old entry.
  ReleaseCoordSys();
  m_entry = entry;
  return true;
}

HRESULT GeographicCoordinateSystem::DefineEx(wchar_t* name, wchar_t* alias, wchar_t* abbreviation, wchar_t* remarks,
                                             wchar_t* usage, IDatum* datum, IPrimeMeridian* primeMeridian,
                                             IAngularUnit* geographicUnit) {
  return vxGuard(this, IID_IGeographicCoordinateSystemEdit, [&]() -> HRESULT {
    // Points into the entry that InstallDefinition deletes or releases. It and the parts taken
    // from it may be used only until then, which is why they are cloned for the new definition.
    const qv_struct_t* current = DefinitionOf(m_entry);
    char newName[QV_NAME_SIZE];
    HRESULT hr = vxCSDefineName(this, name, current, c_geographicKind, newName);
    if (FAILED(hr)) return hr;
    const qv_struct_t* datumPart = nullptr;
    const qv_struct_t* primemPart = nullptr;
    const qv_struct_t* unitPart = nullptr;
    hr = vxCSPartDefinition(this, datum, QV_KIND_DATUM, current ? qv_geogcs_datum(current) : nullptr,
                            IID_IGeographicCoordinateSystemEdit, datumPart);
    if (SUCCEEDED(hr))
      hr = vxCSPartDefinition(this, primeMeridian, QV_KIND_PRIMEM, current ? qv_geogcs_primem(current) : nullptr,
                              IID_IGeographicCoordinateSystemEdit, primemPart);
    if (SUCCEEDED(hr))
      hr = vxCSPartDefinition(this, geographicUnit, QV_KIND_UNIT, current ? qv_geogcs_unit(current) : nullptr,
                              IID_IGeographicCoordinateSystemEdit, unitPart);
    if (FAILED(hr)) return hr;
    // An undefined system has no current parts to offer, so a part missing from the arguments is
    // refused here, before anything is cloned.
    if (!datumPart || !primemPart || !unitPart)
      return Error(VX_E_DEFINE_REFUSED, VX_MSG_CS_DEFINE_REFUSED, 0, IID_IGeographicCoordinateSystemEdit);
    // The new definition is built before the old one goes: a refusal leaves the object as it was.
    qv_struct_t* definition =
        qv_geogcs_new(newName, qv_datum_clone(datumPart), qv_primem_clone(primemPart), qv_unit_clone(unitPart));
    if (!definition)
      return Error(VX_E_DEFINE_REFUSED, VX_MSG_CS_DEFINE_REFUSED, 0, IID_IGeographicCoordinateSystemEdit);
    if (!InstallDefinition(definition, alias, abbreviation, remarks, usage)) return E_OUTOFMEMORY;
    // A unit passed in drops the window, even when it is the same unit as before, and
    // UpdateGCSParams then sets the default one. Without a unit argument the window stays where
    // the caller had put it.
    if (geographicUnit) {
      m_leftLongitude = c_nan;
      m_rightLongitude = c_nan;
    }
    UpdateGCSParams();
    Changed();
    return S_OK;
  });
}

HRESULT GeographicCoordinateSystem::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                                           VARIANT* usage, VARIANT* datum, VARIANT* primeMeridian,
                                           VARIANT* geographicUnit) {
  return vxGuard(this, IID_IGeographicCoordinateSystemEdit, [&]() -> HRESULT {
    // Holds the converted strings and objects, so it has to live until DefineEx has returned. The
    // arrays below run in parallel: the message at an index is the one for the argument at that
    // index.
    CoordSysDefineArguments<5, 3> arguments;
    VARIANT* const texts[5] = {name, alias, abbreviation, remarks, usage};
    static constexpr unsigned short textMessages[5] = {VX_MSG_GCS_DEFINE_NAME, VX_MSG_GCS_DEFINE_ALIAS,
                                                       VX_MSG_GCS_DEFINE_ABBREVIATION, VX_MSG_GCS_DEFINE_REMARKS,
                                                       VX_MSG_GCS_DEFINE_USAGE};
    VARIANT* const objects[3] = {datum, primeMeridian, geographicUnit};
    static const IID* const iids[3] = {&IID_IDatum, &IID_IPrimeMeridian, &IID_IAngularUnit};
    static constexpr unsigned short objectMessages[3] = {VX_MSG_GCS_DEFINE_DATUM, VX_MSG_GCS_DEFINE_PRIMEM,
                                                         VX_MSG_GCS_DEFINE_UNIT};
    HRESULT hr = arguments.Collect(this, texts, textMessages, true, objects, iids, objectMessages,
                                   IID_IGeographicCoordinateSystemEdit);
    if (FAILED(hr)) return hr;
    return DefineEx(arguments.Text(0), arguments.Text(1), arguments.Text(2), arguments.Text(3), arguments.Text(4),
                    arguments.Object<IDatum>(0), arguments.Object<IPrimeMeridian>(1),
                    arguments.Object<IAngularUnit>(2));
  });
}

// ---- copies and equality --------------------------------------------------------------------

HRESULT GeographicCoordinateSystem::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    auto* clone = new (std::nothrow) GeographicCoordinateSystem(*this);
    if (!clone) return E_OUTOFMEMORY;
    // The copy constructor leaves the precision model fresh, so its grid settings are brought over
    // here, before the clone is handed out.
    HRESULT hr = clone->m_precision.CopyFrom(m_precision);
    if (SUCCEEDED(hr)) hr = clone->QueryInterface(IID_IClone, reinterpret_cast<void**>(copy));
    // Drops the reference from creation. After a successful query the caller's reference keeps the
    // clone alive; after a failure this one was the last and the clone is destroyed.
    clone->Release();
    return hr;
  });
}

HRESULT GeographicCoordinateSystem::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // The geographic part of a projected system is not assigned to on its own, in line with the
    // refusal of the edit interface.
    if (m_owner) return Error(E_FAIL, VX_MSG_GCS_ASSIGN_PART, 0, IID_IClone);
    // Assigning an object to itself ends here, before its entry, precision and vertical system are
    // passed on as both source and target.
    if (vxCSSameObject(static_cast<IClone*>(this), source)) return S_OK;
    bool entryChanged = false;
    HRESULT hr = vxCSAssign(this, source, IID_IGeographicCoordinateSystem, VX_MSG_GCS_ASSIGN_OTHER_CLASS, m_entry,
                            m_precision, m_vcs, &entryChanged);
    if (FAILED(hr)) return hr;
    // vxCSAssign confirmed that the source is an object of this class.
    ComPtr<IGeographicCoordinateSystem2> geographic;
    geographic.QueryFrom(source);
    auto* other = static_cast<GeographicCoordinateSystem*>(geographic.Get());
    // The values derived from another definition are derived again; the window stays where it
    // is on the earth.
    if (entryChanged) UpdateGCSParams();
    // The source's window is not taken over, but its horizon origin is, as it goes with the
    // precision that was just assigned.
    if (other) m_horizonOrigin = other->m_horizonOrigin;
    return S_OK;
  });
}

// The shared core of the equality methods, going from the cheapest test to the decisive one: the
// same object, an object of another kind, the vertical systems when asked, and last the entries.
// Definitions are not compared field by field; two systems are equal when they hold the same
// entry.
HRESULT GeographicCoordinateSystem::BasicIsEqual(IClone* other, VARIANT_BOOL* equal, bool compareVertical) {
  if (vxCSSameObject(static_cast<IClone*>(this), other)) return vxCSAnswer(true, equal);
  QV_COORDSYS_EX* otherEntry = vxCSEntryOf(other, IID_IGeographicCoordinateSystem2);
  if (!otherEntry) return vxCSAnswer(false, equal);
  if (compareVertical && !vxCSVerticalEqual(m_vcs, other)) return vxCSAnswer(false, equal);
  return vxCSAnswer(otherEntry == m_entry, equal);
}

HRESULT GeographicCoordinateSystem::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return BasicIsEqual(other, equal, true);
}

HRESULT GeographicCoordinateSystem::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

// Leaves the vertical systems out, so two systems with the same entry are equal here even when
// IsEqual tells them apart by their heights.
HRESULT GeographicCoordinateSystem::IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) {
  ComPtr<IClone> clone;
  if (other) clone.QueryFrom(other);
  return BasicIsEqual(clone.Get(), equal, false);
}

// ---- precision policy -----------------------------------------------------------------------

double GeographicCoordinateSystem::XYNativePerStandard() { return (c_pi / 180.0) / UnitFactor(); }

// Both values are in degrees, whatever the native unit is; XYNativePerStandard gives the ratio
// between the two.
double GeographicCoordinateSystem::DefaultXYResolution(bool highPrecision) {
  return highPrecision ? c_highPrecisionResolution : c_oneFiveHundredthArcSecond;
}

double GeographicCoordinateSystem::DefaultXYTolerance() {
  // The angle, in the native unit, that 1 mm along the equator subtends.
  const qv_struct_t* definition = DefinitionOf(m_entry);
  const qv_struct_t* spheroid = definition ? qv_datum_spheroid(qv_geogcs_datum(definition)) : nullptr;
  double a = qv_spheroid_axis(spheroid);
  double f = qv_spheroid_flattening(spheroid);
  double factor = UnitFactor();
  double longitude = c_nan, latitude = c_nan;
  if (!spheroid ||
      qv_geodesic_coordinate(a, (2.0 - f) * f, 0.0, 0.0, c_oneMillimeter, c_pi / 2.0, &longitude, &latitude) != 0)
    return c_nan;
  return std::hypot(longitude / factor, latitude / factor);
}

// Remembers that a grid was set on this object, which stops BeforeGetXYGrid from putting the
// horizon's grid in its place. Copies take the flag over.
void GeographicCoordinateSystem::BeforeSetXYGrid() { m_explicitPrecision = true; }

void GeographicCoordinateSystem::BeforeGetXYGrid() {
  // The geographic part of a projected system takes its grid from its horizon on the first
  // question, unless one was set on it.
  if (m_owner && !m_explicitPrecision) ConstructFromHorizon();
}

// Asks for a new tolerance only when there is none yet; a tolerance that is a number is kept, and
// the second argument plays no part.
bool GeographicCoordinateSystem::RaiseToleranceAfterSetXY(double tolerance, double) { return std::isnan(tolerance); }

unsigned short GeographicCoordinateSystem::SetFalseOriginMessage(HRESULT hr) {
  // The low 16 bits of a result code serve as the message number: 0x80041234 would give 0x1234.
  return static_cast<unsigned short>(static_cast<uint32_t>(hr) & 0xFFFF);
}

double GeographicCoordinateSystem::ZMetersPerUnit() {
  // Without a vertical system heights count as metres. With one whose unit cannot be had, the
  // answer is NaN and not a guessed 1.
  if (!m_vcs) return 1.0;
  ComPtr<ILinearUnit> unit;
  double factor = c_nan;
  if (SUCCEEDED(m_vcs->get_CoordinateUnit(unit.Address())) && unit) unit->get_MetersPerUnit(&factor);
  return factor;
}

bool GeographicCoordinateSystem::ComparableGrid(ISpatialReference* other) {
  if (!other) return false;
  ComPtr<IGeographicCoordinateSystem> geographic;
  // Grids are comparable between geographic systems, whatever their definitions or units; a
  // projected system or a null one is refused.
  return SUCCEEDED(geographic.QueryFrom(other)) && geographic;
}

}  // namespace KOVA

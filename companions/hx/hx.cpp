/*
 * Holds the origins and units that define a precision grid per axis, and rounds coordinate arrays
 * onto it. The setters test their values with `AxisOk` before they store them, so a refused call
 * leaves the record untouched, and NaN in an axis's fields means that the axis has no grid.
 * Snapping reads the stored fields and tests them again, because the precision can change after
 * the axes were set. A caller therefore creates a reference, sets the precision and the axes it
 * needs, snaps, and frees it.
 */
#include "hx/hx.h"

#include <cmath>
#include <new>

#include "obcore/wks.h"

// X and Y have separate origins but share one unit value. `HxCoordRefCreate` fills the fields by
// position, so a double added at the end would start as 0 instead of NaN unless the initialiser
// there grows with it.
struct _HxCoordRefRecord {
  int bits;  // 32 or 64
  double falseX, falseY, xyUnits;
  double falseZ, zUnits;
  double falseM, mUnits;
};

namespace {

// Stored "no value" doubles carry the library's own NaN.
constexpr double c_nan = c_WKSNaN;

double Limit(int bits) { return bits == 64 ? static_cast<double>(SULIMIT64) : static_cast<double>(SULIMIT); }

// An axis grid is usable when origin and units are finite, the units positive and the far
// end of the domain finite too (tiny units would put it at infinity).
bool AxisOk(double origin, double units, double limit) {
  // Units are known to be positive before the division runs. With a 32-bit limit, origin 0 and
  // units 1e-300, the far end would be about 2.1e309, which overflows to infinity and is refused.
  return std::isfinite(origin) && std::isfinite(units) && units > 0 && std::isfinite(origin + limit / units);
}

int SetAxis(const _HxCoordRefRecord* r, double origin, double units, double& o, double& u) {
  // This has to come before `AxisOk`, which would refuse NaN as not finite. One NaN clears both
  // fields, so an axis is never left with half a grid.
  if (std::isnan(origin) || std::isnan(units)) {
    o = u = c_nan;
    return HX_OK;
  }
  if (!AxisOk(origin, units, Limit(r->bits))) return HX_E_BADVALUE;
  o = origin;
  u = units;
  return HX_OK;
}

int GetAxis(double origin, double units, double* o, double* u) {
  // Both outputs are checked before either is written. The callers have already dereferenced the
  // record, so they check it themselves.
  if (!o || !u) return HX_E_NULL;
  *o = origin;
  *u = units;
  return HX_OK;
}

// Checks one value against an axis grid; NaN passes (it stays empty).
bool Snappable(double v, double origin, double units, double limit) {
  if (std::isnan(v)) return true;
  // Range is judged after rounding: with origin 0 and units 10, -0.04 rounds to grid 0 and passes,
  // while -0.06 rounds to -1 and fails. An infinite value gives an infinite g and fails as well.
  double g = std::floor((v - origin) * units + 0.5);
  return g >= 0 && g <= limit;
}

// The rounding must stay the same as in `Snappable`, or a value could pass the check and still
// land off the grid. With origin 100 and units 10, 100.26 becomes grid 3 and then 100.3.
double Snap(double v, double origin, double units) {
  if (std::isnan(v)) return v;
  return origin + std::floor((v - origin) * units + 0.5) / units;
}

}  // namespace

int HxCoordRefCreate(_HxCoordRefRecord** reference) {
  if (!reference) return HX_E_NULL;
  *reference = new (std::nothrow) _HxCoordRefRecord{32, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan};
  return *reference ? HX_OK : HX_E_MEMORY;
}

void HxCoordRefFree(_HxCoordRefRecord* reference) { delete reference; }

int HxCoordRefSetPrecision(_HxCoordRefRecord* reference, int bits) {
  if (!reference) return HX_E_NULL;
  if (bits != 32 && bits != 64) return HX_E_BADKIND;
  // The stored axes are neither rescaled nor checked against the new limit here;
  // `HxCoordRefSnapPointArray` does that check when it runs.
  reference->bits = bits;
  return HX_OK;
}

int HxCoordRefGetPrecision(const _HxCoordRefRecord* reference, int* word) {
  if (!reference || !word) return HX_E_NULL;
  *word = reference->bits;
  return HX_OK;
}

double HxCoordRefGridLimit(const _HxCoordRefRecord* reference) {
  // A null reference is answered as a 32-bit one.
  return Limit(reference ? reference->bits : 32);
}

int HxCoordRefSetXY(_HxCoordRefRecord* reference, double falseX, double falseY, double xyUnits) {
  if (!reference) return HX_E_NULL;
  double limit = Limit(reference->bits);
  // NaN is refused here, unlike for Z and M, so this call cannot remove an XY grid.
  if (!AxisOk(falseX, xyUnits, limit) || !AxisOk(falseY, xyUnits, limit)) return HX_E_BADVALUE;
  reference->falseX = falseX;
  reference->falseY = falseY;
  reference->xyUnits = xyUnits;
  return HX_OK;
}

// An axis pair without a grid still answers HX_OK and hands out NaN, so callers have to test the
// values.
int HxCoordRefGetXY(const _HxCoordRefRecord* reference, double* falseX, double* falseY, double* xyUnits) {
  if (!reference || !falseX || !falseY || !xyUnits) return HX_E_NULL;
  *falseX = reference->falseX;
  *falseY = reference->falseY;
  *xyUnits = reference->xyUnits;
  return HX_OK;
}

int HxCoordRefSetZ(_HxCoordRefRecord* reference, double falseZ, double zUnits) {
  if (!reference) return HX_E_NULL;
  return SetAxis(reference, falseZ, zUnits, reference->falseZ, reference->zUnits);
}

int HxCoordRefGetZ(const _HxCoordRefRecord* reference, double* falseZ, double* zUnits) {
  if (!reference) return HX_E_NULL;
  return GetAxis(reference->falseZ, reference->zUnits, falseZ, zUnits);
}

int HxCoordRefSetM(_HxCoordRefRecord* reference, double falseM, double mUnits) {
  if (!reference) return HX_E_NULL;
  return SetAxis(reference, falseM, mUnits, reference->falseM, reference->mUnits);
}

int HxCoordRefGetM(const _HxCoordRefRecord* reference, double* falseM, double* mUnits) {
  if (!reference) return HX_E_NULL;
  return GetAxis(reference->falseM, reference->mUnits, falseM, mUnits);
}

int HxCoordRefDuplicate(const _HxCoordRefRecord* from, _HxCoordRefRecord* to) {
  if (!from || !to) return HX_E_NULL;
  // The record holds plain numbers and no pointers, so assignment gives a fully independent copy.
  if (from != to) *to = *from;
  return HX_OK;
}

int HxCoordRefIsEqual(const _HxCoordRefRecord* a, const _HxCoordRefRecord* b) {
  if (!a || !b) return a == b;
  // NaN never compares equal to itself, so with a plain == two freshly created references would
  // count as different.
  auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return a->bits == b->bits && same(a->falseX, b->falseX) && same(a->falseY, b->falseY) &&
         same(a->xyUnits, b->xyUnits) && same(a->falseZ, b->falseZ) && same(a->zUnits, b->zUnits) &&
         same(a->falseM, b->falseM) && same(a->mUnits, b->mUnits);
}

int HxCoordRefSnapPointArray(const _HxCoordRefRecord* reference, WKSPoint* points, double* ms, double* zs,
                             int32_t count) {
  if (!reference) return HX_E_NULL;
  if (count < 0) return HX_E_COUNT;
  // Returning here means that a null points array or a reference without grids is accepted when
  // there is nothing to snap.
  if (count == 0) return HX_OK;
  if (!points) return HX_E_NULL;
  const _HxCoordRefRecord& r = *reference;
  double limit = Limit(r.bits);
  // Catches both a grid that was never set and one that no longer fits after the precision
  // changed.
  if (!AxisOk(r.falseX, r.xyUnits, limit) || !AxisOk(r.falseY, r.xyUnits, limit)) return HX_E_NOGRID;
  if (ms && !AxisOk(r.falseM, r.mUnits, limit)) return HX_E_NOGRID;
  if (zs && !AxisOk(r.falseZ, r.zUnits, limit)) return HX_E_NOGRID;
  // All or nothing: check every value before the first is moved.
  for (int32_t i = 0; i < count; ++i) {
    if (!Snappable(points[i].X, r.falseX, r.xyUnits, limit) || !Snappable(points[i].Y, r.falseY, r.xyUnits, limit))
      return HX_E_OUTOFGRID;
    if (ms && !Snappable(ms[i], r.falseM, r.mUnits, limit)) return HX_E_OUTOFGRID;
    if (zs && !Snappable(zs[i], r.falseZ, r.zUnits, limit)) return HX_E_OUTOFGRID;
  }
  // Nothing in this pass can fail, since the pass above has vetted the same values with the same
  // grid.
  for (int32_t i = 0; i < count; ++i) {
    points[i].X = Snap(points[i].X, r.falseX, r.xyUnits);
    points[i].Y = Snap(points[i].Y, r.falseY, r.xyUnits);
    if (ms) ms[i] = Snap(ms[i], r.falseM, r.mUnits);
    if (zs) zs[i] = Snap(zs[i], r.falseZ, r.zUnits);
  }
  return HX_OK;
}

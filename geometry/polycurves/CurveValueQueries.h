// A curve record's queries answered on its kernel value, as the object its slot would make
// answers them: the same kernel calls under the same tolerances (the spatial reference's,
// else the curve's own size, the thread's kept where one is in force; an arc opens none, as
// the arc does not), with the same outputs asked of the kernel, so the numbers are the
// object's bit for bit. Where the object would refuse, or answer in a branch of its own whose
// outcome the caller must see (with its error record), the functions answer that the object
// must be asked: an empty curve, a Bezier curve that is a point and is asked to extend along
// its tangent or asked an embedded extension, an elliptic arc asked about a point that is not
// finite.
#pragma once

#include <cstddef>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/polycurves/core/PolyView.h"
#include "vexa/spatialref.h"

namespace KOVA::CurveValueQueries {

// The curve record at slot i of the store: a special with a value and no object; else null.
inline const PolyCore::Special* CurveRecordAt(const PolyCore::PartStore& store, size_t i) {
  const PolyCore::Special* s = store.FindSpecial(i);
  return s && !s->Live() && !s->Foreign() && s->Kind() != PolyCore::SegKind::Line ? s : nullptr;
}

// A special of a view that is a curve record: its value, no object.
inline bool IsCurveRecord(const PolyCore::SpecialView& s) {
  return s.value && !s.live && !s.foreign && s.kind != PolyCore::SegKind::Line;
}

// get_Length: NaN for an empty curve.
double Length(PolyCore::SegKind kind, const void* value, ISpatialReference* sr);

// QueryPoint without extension at ratio 0.5: the output's coordinates (NaN where it stays
// empty). False: ask the object.
bool Midpoint(PolyCore::SegKind kind, const void* value, ISpatialReference* sr, WKSPoint* point);

enum class Measured { Miss, Distance, AskObject };

// The hit test's boundary measure: with a limit (best is not noLimit) the envelope grown by
// best must hold q, else Miss; then QueryPointAndDistance without extension, the distance and,
// when right is not null, the side.
Measured BoundaryDistance(PolyCore::SegKind kind, const void* value, ISpatialReference* sr, const WKSPoint& q,
                          double best, double noLimit, double* distance, bool* right);

// QueryPointAndDistance(extension, q, not as ratio) with the outputs the caller names: the
// nearest point's coordinates as the output point holds them (NaN where it stays empty; null:
// not asked), the distance along (null: not asked), the distance from (always) and the side
// (null: not asked). False: ask the object.
bool PointAndDistance(PolyCore::SegKind kind, const void* value, ISpatialReference* sr, ULONG extension,
                      const WKSPoint& q, WKSPoint* nearest, double* along, double* from, bool* right);

}  // namespace KOVA::CurveValueQueries

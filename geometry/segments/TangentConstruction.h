// The points of a curve at which the tangent line passes through a given point: on the kernel
// values of circular arcs, elliptic arcs and Bezier curves, and, at the COM edge, into a
// multipoint.
#pragma once

#include <vector>

#include "kernel/SegmentValue.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

// The tangent points of the curve through p, appended to out: an arc's first before its second,
// a Bezier curve's in its value's order; nothing for a line, nothing sorted or merged. An
// elliptic arc is asked under the tolerance in force.
void g_TangentPoints(const SegmentValue& curve, const WKSPoint& p, std::vector<WKSPoint>& out);

// The tangent points of a segment through a point, as the points of the collection, which must
// answer IMultipoint:
//   E_POINTER       a null argument, nothing changed
//   E_INVALIDARG    a collection without IMultipoint, or a curve that is not one of this
//                   library's own; nothing changed
//   VX_E_WRONG_TYPE a curve that is no segment (the collection emptied)
//   S_FALSE         an empty curve or point (the collection emptied)
//   S_OK            zero or more points added to the emptied collection, no Z, M or ID
// An elliptic arc is asked under its own tolerances (a default grid where it has none).
HRESULT g_ConstructTangent(IGeometryCollection* collection, IGeometry* curve, IPoint* point);

}  // namespace KOVA

// The segments of a polyline or polygon read as values for the relational kernels: lines as
// their ends (and end Zs), curve records as their kernel values, without a segment object. A geometry
// that the values cannot describe (another maker's segments, live curve objects, a polycurve
// that is not one of the library's) is walked through its segment enumerator instead, each
// segment read once.
#pragma once

#include <vector>

#include "kernel/SegmentValue.h"
#include "geometry/polycurves/core/PolyView.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

struct PolycurveSegment {
  LONG part, index;
  bool lastInPart;
  SegmentRef value;
  double fromZ, toZ;  // NaN where the geometry carries none
  // With attributes asked for (WalkWithAttributes): the ends' Z, M and ID and the polycurve's
  // awareness, where the values describe the segment; else object is the segment as the
  // enumerator delivered it, for the visit only.
  PolyCore::EndAttributes from{c_WKSNaN, c_WKSNaN, 0}, to{c_WKSNaN, c_WKSNaN, 0};
  uint8_t awareness = 0;
  ISegment* object = nullptr;
};

class PolycurveSegments {
 public:
  // Visits every segment in part order until visit answers true; *stopped tells whether one
  // did. A failure is the enumerator's, or E_INVALIDARG for another maker's curve, whose value
  // is not read. Exceptions of the readers pass.
  template <class Visit>
  static HRESULT Walk(IGeometry* polycurve, bool withZ, bool* stopped, Visit&& visit) {
    PolycurveSegments s;
    return s.Run(polycurve, withZ, stopped, [&](const PolycurveSegment& seg) { return visit(seg); });
  }
  // Walk with Z, M and ID of each segment's ends as well.
  template <class Visit>
  static HRESULT WalkWithAttributes(IGeometry* polycurve, bool* stopped, Visit&& visit) {
    PolycurveSegments s;
    s.m_attributes = true;
    return s.Run(polycurve, true, stopped, [&](const PolycurveSegment& seg) { return visit(seg); });
  }

 private:
  using Visitor = bool (*)(void* context, const PolycurveSegment&);
  template <class F>
  HRESULT Run(IGeometry* polycurve, bool withZ, bool* stopped, F&& f) {
    return RunWith(polycurve, withZ, stopped, &f,
                   [](void* c, const PolycurveSegment& s) { return (*static_cast<F*>(c))(s); });
  }
  HRESULT RunWith(IGeometry* polycurve, bool withZ, bool* stopped, void* context, Visitor visit);

  PolyCore::ShapeView m_shape;
  std::vector<PolyCore::PartView> m_parts;
  std::vector<PolyCore::SpecialView> m_held;
  PolyCore::PolyView m_poly;
  bool m_attributes = false;
};

}  // namespace KOVA

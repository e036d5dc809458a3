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

namespace KOVA {

struct PolycurveSegment {
  LONG part, index;
  bool lastInPart;
  SegmentRef value;
  double fromZ, toZ;  // NaN where the geometry carries none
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
};

}  // namespace KOVA

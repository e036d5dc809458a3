// Rectangles and circles: the whole path replaced by a ready-made shape in the path's
// spatial reference and awareness. The shape is made and checked first, so that a refused
// envelope, centre or radius leaves the path as it was.
#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/NewSegments.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"

namespace KOVA {

// Four lines clockwise from the lower-left corner; where both the path and the envelope
// carry Z (M), the corners take the envelope's minimum and maximum in turn.
HRESULT PathBase::SetRectangle(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  WKSEnvelope box;
  HRESULT hr = envelope->QueryWKSCoords(&box);
  if (FAILED(hr)) return hr;
  if (WKS::IsEmpty(box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegmentCollection);
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    double zs[5], ms[5];
    const double* z = nullptr;
    const double* m = nullptr;
    if (m_attributes) {
      LONG mask = 0;
      ComPtr<IAttributeAwareness> aware;
      if (SUCCEEDED(aware.QueryFrom(envelope))) aware->get_AttributeAwareness(&mask);
      const LONG common = Awareness() & mask;
      ComPtr<IEnvelope2> range;
      if (common & (kovaAttrZ | kovaAttrM)) range.QueryFrom(envelope);
      auto alternate = [](double* values, double low, double high) {
        for (int k = 0; k < 5; ++k) values[k] = k % 2 ? high : low;
      };
      double low = 0, high = 0;
      if ((common & kovaAttrZ) && range && SUCCEEDED(range->QueryZCoords(&low, &high))) {
        alternate(zs, low, high);
        z = zs;
      }
      if ((common & kovaAttrM) && range && SUCCEEDED(range->QueryMCoords(&low, &high))) {
        alternate(ms, low, high);
        m = ms;
      }
    }
    ComPtr<ISegment> held[4];
    ISegment* sides[4];
    for (int k = 0; k < 4; ++k) {
      sides[k] = MakeAssimilatedSegment(Envelope2D::Corner(box, k), Envelope2D::Corner(box, k + 1),
                                        z ? z + k : nullptr, m ? m + k : nullptr, nullptr);
      held[k].Attach(sides[k]);
    }
    return SetSegments(4, sides);
  });
}

// One full circular arc, clockwise from the point above the centre.
HRESULT PathBase::SetCircle(IPoint* center, double radius) {
  if (!center) return E_POINTER;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    NewSegments<Arc> circle(1);
    Arc& arc = circle.Make(m_spatialReference);
    // Anything but a plain success is the arc's refusal (a negative radius is a success
    // code): the path keeps what it had.
    HRESULT hr = arc.PutCoordsByAngle(center, NumericConstants::Pi / 2, -2 * NumericConstants::Pi, radius);
    if (hr != S_OK) return hr;
    ISegment* segment = circle.Segment(0);
    return SetSegments(1, &segment);
  });
}

}  // namespace KOVA

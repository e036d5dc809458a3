// The elliptic arc's projection: the similarity through its projected control points, and then
// the ends set to their exact images.
#include <cmath>

#include "framework/ProjectionScope.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "obcore/wks.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgProjectionFailed = 482 };


bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

}  // namespace

HRESULT EllipticArc::Project(ISpatialReference* sr) {
  return ProjectCurve(sr, m_arc, [&](ISpatialReference* held) -> HRESULT {
    // The point projection sees only the thread's values of this call.
    ProjectionValuesScope values;
    {
      // In the arc's own tolerance a whole ellipse's to point lands on its from point exactly.
      ToleranceScope own(held, ScopeExtent(), false, Awareness());
      m_arc.UpdateVs();
    }
    const bool closed = m_arc.m_from.X == m_arc.m_to.X && m_arc.m_from.Y == m_arc.m_to.Y;
    const WKSPoint source[2] = {m_arc.m_from, closed ? m_arc.m_center : m_arc.m_to};
    WKSPoint image[2] = {source[0], source[1]};
    const LONG kept =
        GeometryEnvironmentStatics::s_ProjectWKSPoints(held, sr, kovaTransformForward, nullptr, 2, image, 0, false);
    if (kept != 2 || !Finite(image[0]) || !Finite(image[1])) {
      // Without both control points there is no similarity to carry the arc.
      SetSpatialReference(sr);
      SetEmpty();
      return S_FALSE;
    }

    // Kept aside: a refusal below puts the arc and its reference back.
    const EllipticArcImpl before = m_arc;
    ComPtr<ISpatialReference> oldReference(held);
    SetSpatialReference(sr);
    auto restore = [&](HRESULT hr) {
      m_arc = before;
      SetSpatialReference(oldReference.Get());
      return hr;
    };
    ToleranceScope tolerance(sr, WKS::MaxDimension(WKS::EnvelopeOf(image[0], image[1])), true, 0);
    AffineMatrix fit;
    if (m_arc.IsPoint()) {
      fit.Move(image[0].X - source[0].X, image[0].Y - source[0].Y);
    } else if (fit.DefineConformalFromControlPointsEx(2, source, image) != AffineMatrix::FitStatus::Fitted) {
      // Control points that projected onto one place: nothing of the arc's extent is left.
      SetEmpty();
      return S_FALSE;
    }
    MatrixTransformation similarity(fit);
    const HRESULT hr = Transform(kovaTransformForward, &similarity);
    if (FAILED(hr)) return restore(hr);
    const WKSPoint to = closed ? image[0] : image[1];
    if ((m_arc.m_from.X != image[0].X || m_arc.m_from.Y != image[0].Y || m_arc.m_to.X != to.X ||
         m_arc.m_to.Y != to.Y) &&
        !m_arc.UpdateCenterFromEndpoints(image[0], to, closed))
      return restore(Error(E_FAIL, c_msgProjectionFailed, 0, IID_IGeometry));
    return S_OK;
  });
}

}  // namespace KOVA

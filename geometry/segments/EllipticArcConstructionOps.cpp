// The elliptic arc's constructions: the ellipse inscribed in an envelope, the quarter ellipse
// between two points, the arc between two points on an envelope's ellipse, the arc through up
// to five points, the copy of a circular arc, and the rebuild of a transformed arc from its
// points. Each builds into a copy of the value and takes it, with the given points'
// attributes, only when it succeeded.
#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/EllipticArc.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr double c_Pi = 3.14159265358979323846;
constexpr unsigned short c_msgEmptyEnvelope = 351;

// The envelope's box; false for an empty envelope or one whose corners are not finite.
bool ReadBox(IEnvelope* envelope, WKSEnvelope& box) {
  ErrorRecordScope keep;
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (envelope->get_IsEmpty(&empty) == S_OK && empty) return false;
  WKSEnvelope b{};
  if (FAILED(envelope->QueryWKSCoords(&b))) return false;
  if (!std::isfinite(b.XMin) || !std::isfinite(b.YMin) || !std::isfinite(b.XMax) || !std::isfinite(b.YMax) ||
      b.XMax < b.XMin || b.YMax < b.YMin)
    return false;
  box = b;
  return true;
}

double Extent(const WKSEnvelope& box) { return std::max(box.XMax - box.XMin, box.YMax - box.YMin); }

}  // namespace

// The whole ellipse inscribed in the box, its major axis along the longer side (along x for a
// square), run clockwise from the middle of the top side. The end attributes stay.
HRESULT EllipticArc::ConstructEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_IConstructEllipticArc, [&]() -> HRESULT {
    WKSEnvelope box{};
    if (!ReadBox(envelope, box)) return Error(E_INVALIDARG, c_msgEmptyEnvelope, 0, IID_IConstructEllipticArc);
    const double w = box.XMax - box.XMin, h = box.YMax - box.YMin;
    ToleranceScope scope(SpatialReference(), std::max(h, w), false, 0);
    const WKSPoint c{0.5 * (box.XMin + box.XMax), 0.5 * (box.YMin + box.YMax)};
    EllipticArcImpl next;
    const bool built = h > w ? next.PutCoordsByAngle(true, c, 0, -2 * c_Pi, c_Pi / 2, h / 2, w / h, false)
                             : next.PutCoordsByAngle(true, c, c_Pi / 2, -2 * c_Pi, 0, w / 2, w == 0 ? 1 : h / w, false);
    if (!built) return Error(E_INVALIDARG, c_msgEmptyEnvelope, 0, IID_IConstructEllipticArc);
    m_arc = next;
    return S_OK;
  });
}

HRESULT EllipticArc::ConstructQuarterEllipse(IPoint* from, IPoint* to, VARIANT_BOOL isCCW) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_IConstructEllipticArc, [&]() -> HRESULT {
    WKSPoint f{}, t{};
    if (!ReadPoint(from, f) || !ReadPoint(to, t)) return NotFiniteError(IID_IConstructEllipticArc);
    ToleranceScope scope(SpatialReference(), WKS::Norm(WKS::Sub(t, f), 0), false, 0);
    EllipticArcImpl next = m_arc;
    if (next.ConstructQuarterEllipse(f, t, isCCW != 0) != EllipticArcImpl::c_Built) return E_FAIL;
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    m_arc = next;
    return S_OK;
  });
}

// Where no ellipse of the box's proportions joins the points, the quarter ellipse between them
// serves, turning the requested way (counter-clockwise unless clockwise was asked).
HRESULT EllipticArc::ConstructTwoPointsEnvelope(IPoint* from, IPoint* to, IEnvelope* envelope,
                                                kovaArcOrientation orientation) {
  if (!from || !to || !envelope) return E_POINTER;
  return vxGuard(this, IID_IConstructEllipticArc, [&]() -> HRESULT {
    WKSPoint f{}, t{};
    if (!ReadPoint(from, f) || !ReadPoint(to, t)) return NotFiniteError(IID_IConstructEllipticArc);
    WKSEnvelope box{};
    if (!ReadBox(envelope, box)) return Error(E_INVALIDARG, c_msgEmptyEnvelope, 0, IID_IConstructEllipticArc);
    ToleranceScope scope(SpatialReference(), Extent(box), false, 0);
    EllipticArcImpl next = m_arc;
    if (next.Construct2PointsEnvelope(f, t, box, orientation) == EllipticArcImpl::c_Built) {
      PutEndPointAttributes(from, to);  // may allocate: before the value changes
      m_arc = next;
      return S_OK;
    }
    return ConstructQuarterEllipse(from, to, orientation == kovaArcClockwise ? VARIANT_FALSE : VARIANT_TRUE);
  });
}

HRESULT EllipticArc::ConstructUpToFivePoints(IPoint* p1, IPoint* p2, IPoint* p3, IPoint* p4, IPoint* p5) {
  return ConstructUpToFivePointsEx(p1, p2, p3, p4, p5, nullptr);
}

HRESULT EllipticArc::ConstructUpToFivePointsEx(IPoint* p1, IPoint* p2, IPoint* p3, IPoint* p4, IPoint* p5,
                                               LONG* usedPoints) {
  return ConstructUpToFivePointsImpl(nullptr, p1, p2, p3, p4, p5, usedPoints);
}

HRESULT EllipticArc::ConstructClosedUpToFivePoints(VARIANT_BOOL isCCW, IPoint* p1, IPoint* p2, IPoint* p3,
                                                   IPoint* p4, IPoint* p5, LONG* usedPoints) {
  return ConstructUpToFivePointsImpl(&isCCW, p1, p2, p3, p4, p5, usedPoints);
}

// The points count from p1 up to the first null or empty one. S_OK when the arc passes through
// every counted point, S_FALSE when it misses one (the mask says which it passes through);
// VX_E_BAD_VALUE with the arc unchanged when no arc results.
HRESULT EllipticArc::ConstructUpToFivePointsImpl(const VARIANT_BOOL* isCCW, IPoint* p1, IPoint* p2, IPoint* p3,
                                                 IPoint* p4, IPoint* p5, LONG* usedPoints) {
  LONG local = 0;
  LONG& mask = usedPoints ? *usedPoints : local;
  mask = 0;
  return vxGuard(this, IID_IConstructEllipticArc, [&]() -> HRESULT {
    IPoint* const given[5] = {p1, p2, p3, p4, p5};
    WKSPoint points[5];
    for (WKSPoint& p : points) p = {NumericConstants::TheNaN, NumericConstants::TheNaN};
    LONG n = 0;
    for (; n < 5 && given[n]; ++n) {
      VARIANT_BOOL empty = VARIANT_TRUE;
      {
        ErrorRecordScope keep;
        if (given[n]->get_IsEmpty(&empty) != S_FALSE) break;
      }
      if (!ReadPoint(given[n], points[n])) return NotFiniteError(IID_IConstructEllipticArc);
    }
    if (n == 0) return SetEmpty();
    ToleranceScope scope(SpatialReference(), Spread(n, points), false, 0);
    bool closed = isCCW != nullptr;
    // A second point on the first closes the arc there. It is fitted as the first point itself:
    // the fit counts the pair as one point and marks both as passed.
    const LONG required = (1L << n) - 1;
    if (!closed && n >= 2) {
      const double raw = EllipticArcImpl::Tolerance();
      if (WKS::Norm(WKS::Sub(points[1], points[0]), 0) <= (std::isnan(raw) ? 0.0 : raw)) {
        closed = true;
        points[1] = points[0];
      }
    }
    EllipticArcImpl next = m_arc;
    const LONG fit = next.Construct5Points(closed, n, points);
    if (fit == 0) return Error(VX_E_BAD_VALUE, c_msgInconsistentValues, 0, IID_IConstructEllipticArc);
    if (isCCW && (*isCCW != 0) != next.IsCCW()) next.ReverseOrientation();
    IPoint* toPoint = isCCW || n < 2 ? p1 : p2;
    PutEndPointAttributes(p1, toPoint);  // may allocate: before the value changes
    m_arc = next;
    mask = fit;
    return (fit & required) == required ? S_OK : S_FALSE;
  });
}

// ---- the rebuild from transformed points ----

namespace {

// Candidates as fractions of the sweep. An open arc's from and to points are its ends; the
// fit then tries its middle, first quarter and last quarter, each group nearest first. A
// closed arc has no to point, so a point past the middle takes that place.
constexpr double c_OpenCandidates[15] = {0.5,  0.44, 0.56, 0.38, 0.62, 0.25, 0.19, 0.31,
                                         0.13, 0.07, 0.75, 0.69, 0.81, 0.87, 0.93};
constexpr double c_ClosedCandidates[20] = {0.6, 0.56, 0.64, 0.52, 0.68, 0.4,  0.36, 0.44, 0.32, 0.48,
                                           0.8, 0.75, 0.85, 0.9,  0.95, 0.2,  0.15, 0.25, 0.1,  0.05};
constexpr int c_Group = 5;
constexpr LONG c_AllFive = 31;

}  // namespace

void EllipticArc::PopulateReconstructionArray(WKSPoint* points, bool& closed) const {
  ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
  m_arc.UpdateVs();
  closed = m_arc.IsClosed();
  for (int i = 0; i < 2 * c_Group; ++i) points[i] = m_arc.m_from;
  auto at = [&](double t, WKSPoint& p) {
    m_arc.GetPointAtV(m_arc.m_fromV + t * m_arc.m_centralV, p);
    m_arc.TransformFromEllipseStd(p);
  };
  if (closed) {
    for (int i = 0; i < 4 * c_Group; ++i) at(c_ClosedCandidates[i], points[c_Group + i]);
  } else {
    points[c_Group] = m_arc.m_to;
    for (int i = 0; i < 3 * c_Group; ++i) at(c_OpenCandidates[i], points[2 * c_Group + i]);
  }
}

// The first choice of candidates (one from each group) that the fit passes through entirely
// wins; failing that, the first candidates of each group. The direction of travel comes from
// the order of the points along the image, so a mirrored image runs the other way: the arc
// that results is the image, never its complement.
HRESULT EllipticArc::Reconstruct5Points(bool closed, WKSPoint* points) {
  if (!points) return E_POINTER;
  ToleranceScope scope(SpatialReference(), Spread(c_ReconstructionPoints, points), false, 0);
  const int firstChoices = closed ? c_Group : 1;
  // Each trial starts from the arc as it is: the fit consults its earlier direction.
  EllipticArcImpl next;
  for (int i = 0; i < firstChoices; ++i)
    for (int j = 0; j < c_Group; ++j)
      for (int k = 0; k < c_Group; ++k)
        for (int l = 0; l < c_Group; ++l) {
          const WKSPoint fit[5] = {points[0], points[c_Group + i], points[2 * c_Group + j], points[3 * c_Group + k],
                                   points[4 * c_Group + l]};
          next = m_arc;
          if ((next.Construct5Points(closed, 5, fit) & c_AllFive) == c_AllFive) {
            m_arc = next;
            return S_OK;
          }
        }
  next = m_arc;
  const WKSPoint fit[5] = {points[0], points[c_Group], points[2 * c_Group], points[3 * c_Group], points[4 * c_Group]};
  if (next.Construct5Points(closed, 5, fit) == 0)
    return Error(VX_E_BAD_VALUE, c_msgInconsistentValues, 0, IID_ITransform2D);
  m_arc = next;
  return S_OK;
}

// Only a circular arc converts; anything else is refused with the circular arc's own answer
// and changes nothing.
HRESULT EllipticArc::ConstructCircularArc(ICircularArc* arc) {
  if (!arc) return E_POINTER;
  return vxGuard(this, IID_IConstructEllipticArc, [&]() -> HRESULT {
    ComPtr<IClone> source;
    if (FAILED(source.QueryFrom(arc))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IClone);
    ComPtr<IClone> held;
    auto* local = new Arc(static_cast<IUnknown*>(nullptr));
    held.Attach(static_cast<IClone*>(local));
    const HRESULT hr = local->Assign(source.Get());
    if (hr == VX_E_WRONG_TYPE) return Error(hr, c_msgWrongType, 0, IID_IClone);
    if (FAILED(hr)) return hr;
    *this = *local;
    return S_OK;
  });
}

}  // namespace KOVA

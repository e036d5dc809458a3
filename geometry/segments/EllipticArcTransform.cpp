// Moving an elliptic arc into other coordinates while it stays an elliptic arc: affine maps
// act on its axes exactly; any other map is replaced by the affine or similarity map that
// carries two or three of the arc's points onto their images, and the ends then take their
// exact images. Where neither gives an arc, the arc is fitted through the images of its
// points. Snapping moves the ends to the grid and refits the ellipse about them.
#include <cmath>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/CurveProjection.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "vexa/iids.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNoGeographicSystem = 280 };

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

bool IsAffine(ITransformation* t) {
  for (REFIID iid : {IID_IKOVAAffineMatrixImpl, IID_IAffineTransformation2D}) {
    IUnknown* affine = nullptr;
    if (SUCCEEDED(t->QueryInterface(iid, reinterpret_cast<void**>(&affine))) && affine) {
      affine->Release();
      return true;
    }
  }
  return false;
}

// The image of the arc under an affine t: the ellipse's center and the ends of two conjugate
// semi-diameters (its semi-axes) go through t, and the image's axes are the singular values of
// the two image diameters. Taking the image diameters themselves as axes would be wrong for a
// shear, which leaves them conjugate but not perpendicular. A mirror (the image diameters turn
// clockwise) reverses the direction of travel, so the result is the image of the arc and not
// of its complement. Answers S_FALSE when the image is no arc (non-finite, or refused).
HRESULT TransformAffine(EllipticArcImpl& arc, kovaTransformDirection direction, ITransformation* t) {
  arc.UpdateTrig();
  arc.UpdateAxesClassic();
  const double a = arc.m_semiMajor, b = arc.m_semiMinor;
  const double c = arc.m_cosRotation, s = arc.m_sinRotation;
  WKSPoint p[5] = {arc.m_center,
                   {arc.m_center.X + a * c, arc.m_center.Y + a * s},
                   {arc.m_center.X - b * s, arc.m_center.Y + b * c},
                   arc.m_from,
                   arc.m_to};
  const HRESULT hr = t->TransformPointsFF(direction, 5, &p[0].X, &p[0].X);
  if (FAILED(hr)) return hr;
  for (const WKSPoint& q : p)
    if (!Finite(q)) return S_FALSE;
  const WKSPoint u{p[1].X - p[0].X, p[1].Y - p[0].Y}, v{p[2].X - p[0].X, p[2].Y - p[0].Y};
  const bool mirrored = u.X * v.Y - u.Y * v.X < 0;
  const bool ccw = arc.IsCCW() != mirrored;
  if (arc.IsPoint()) return arc.ConstructPointEllipse(p[0], ccw) ? S_OK : S_FALSE;

  // S = [u v][u v]^T; its eigenvalues are the squared semi-axes, its first eigenvector the
  // major axis.
  const double sxx = u.X * u.X + v.X * v.X, syy = u.Y * u.Y + v.Y * v.Y, sxy = u.X * u.Y + v.X * v.Y;
  const double mean = 0.5 * (sxx + syy), spread = std::hypot(0.5 * (sxx - syy), sxy);
  const double major = std::sqrt(mean + spread), minor = std::sqrt(std::fmax(mean - spread, 0.0));
  double rotation, ratio;
  if (!(major > 0)) return S_FALSE;
  if (major - minor <= 1e-15 * major) {
    // A circle: its parameters keep following the image of the old major axis.
    ratio = 1;
    rotation = std::atan2(u.Y, u.X);
  } else {
    ratio = minor / major;
    rotation = 0.5 * std::atan2(2 * sxy, sxx - syy);
  }
  EllipticArcImpl next = arc;
  if (next.PutCoords(false, p[0], p[3], p[4], rotation, ratio, ccw ? 1 : 0, true) != EllipticArcImpl::c_Built)
    return S_FALSE;
  arc = next;
  return S_OK;
}

// The affine stand-in for a non-affine t, fitted to the arc's control points (from and to, or
// from and the center of a closed arc, and the midpoint of any other arc), and those points'
// images; then the arc through it, its ends set to their exact images. Two control points fix
// only a similarity, which cannot mirror: a third point a quarter along a closed arc tells
// whether t turns the plane over, and a mirrored similarity serves then.
HRESULT TransformFitted(EllipticArcImpl& arc, kovaTransformDirection direction, ITransformation* t) {
  arc.UpdateVs();  // a whole ellipse's to point lands on its from point exactly
  const bool closed = arc.m_from.X == arc.m_to.X && arc.m_from.Y == arc.m_to.Y;
  WKSPoint source[3] = {arc.m_from, closed ? arc.m_center : arc.m_to, {}};
  const bool line = arc.IsPoint() || arc.IsLine();
  LONG n = 2;
  if (!line) {
    arc.QueryPoint(false, 0, closed ? 0.25 : 0.5, true, source[2]);
    n = 3;
  }
  WKSPoint image[3] = {source[0], source[1], source[2]};
  const HRESULT hr = t->TransformPointsFF(direction, n, &image[0].X, &image[0].X);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < n; ++i)
    if (!Finite(image[i])) return S_FALSE;

  AffineMatrix fit;
  if (arc.IsPoint()) {
    fit.Move(image[0].X - source[0].X, image[0].Y - source[0].Y);
  } else if (!closed && !line) {
    if (fit.DefineFromControlPointsEx(3, source, image) != AffineMatrix::FitStatus::Fitted) return S_FALSE;
  } else {
    auto turn = [](const WKSPoint* p) {
      return (p[0].X - p[1].X) * (p[2].Y - p[1].Y) - (p[0].Y - p[1].Y) * (p[2].X - p[1].X);
    };
    const bool mirrored = n == 3 && turn(source) * turn(image) < 0;
    // Mirrored: the sources turned over first (y negated), then the similarity onto the images.
    WKSPoint from[2] = {source[0], source[1]};
    if (mirrored)
      for (WKSPoint& p : from) p.Y = -p.Y;
    if (fit.DefineConformalFromControlPointsEx(2, from, image) != AffineMatrix::FitStatus::Fitted) return S_FALSE;
    if (mirrored) {
      AffineMatrix over;
      over.Scale(1, -1);
      fit.PreMultiply(over);
    }
  }
  EllipticArcImpl next = arc;
  MatrixTransformation affine(fit);
  const HRESULT affineHr = TransformAffine(next, kovaTransformForward, &affine);
  if (affineHr != S_OK) return affineHr;
  const WKSPoint to = closed ? image[0] : image[1];
  if ((next.m_from.X != image[0].X || next.m_from.Y != image[0].Y || next.m_to.X != to.X || next.m_to.Y != to.Y) &&
      !next.UpdateCenterFromEndpoints(image[0], to, closed))
    return S_FALSE;
  arc = next;
  return S_OK;
}

}  // namespace

HRESULT EllipticArc::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITransform2D);
  return vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    m_arc.UpdateAxesClassic();
    ToleranceScope scope(SpatialReference(), 2 * m_arc.m_semiMajor, false, Awareness());
    // Worked on a copy: a refusal of the transformation leaves the arc as it was.
    EllipticArcImpl next = m_arc;
    HRESULT hr = IsAffine(transformation) ? TransformAffine(next, direction, transformation)
                                          : TransformFitted(next, direction, transformation);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
      m_arc = next;
      return S_OK;
    }
    // No arc of the shortcut fits the image (it collapses, or t cannot be matched by an affine
    // map at the control points): the arc is fitted anew through its points' images.
    WKSPoint points[c_ReconstructionPoints];
    bool closed = false;
    PopulateReconstructionArray(points, closed);
    hr = transformation->TransformPointsFF(direction, c_ReconstructionPoints, &points[0].X, &points[0].X);
    if (FAILED(hr)) return hr;
    return Reconstruct5Points(closed, points);
  });
}

HRESULT EllipticArc::SnapToSpatialReference() {
  ISpatialReference2* sr = SpatialReference();
  if (!sr || m_arc.IsEmpty()) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    // Points and attributes are snapped aside and taken together: a refusal changes nothing.
    EllipticArcImpl next = m_arc;
    if (!GetGlobals()->explicitSnap && UsesPrecision(sr, false)) {
      next.UpdateAxesClassic();
      ToleranceScope scope(sr, 2 * next.m_semiMajor, false, Awareness());
      WKSPoint ends[2] = {next.m_from, next.m_to};
      if (FAILED(sr->ApplyXYPrecision(2, ends))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
      // The center follows the ends; axes, rotation and orientation stay.
      if ((ends[0].X != next.m_from.X || ends[0].Y != next.m_from.Y || ends[1].X != next.m_to.X ||
           ends[1].Y != next.m_to.Y) &&
          !next.UpdateCenterFromEndpoints(ends[0], ends[1], true))
        return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
    }
    if (Attributes()) {
      SegmentAttributes values(*Attributes());
      if (FAILED(values.SnapToGrid(sr))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
      *EditAttributes() = values;
    }
    m_arc = next;
    return S_OK;
  });
}

HRESULT EllipticArc::GeographicShift(double splitLongitude) {
  double h = 0;
  if (!g_ShiftHalfTurn(SpatialReference(), false, &h))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
  if (m_arc.IsEmpty()) return S_OK;
  const bool fromWest = m_arc.m_from.X < splitLongitude;
  const bool toWest = m_arc.m_to.X < splitLongitude;
  if (!fromWest && !toWest) return S_OK;
  // One end on each side, closer than a half turn: the arc crosses the split and does not wrap.
  if (fromWest != toWest && std::fabs(m_arc.m_from.X - m_arc.m_to.X) < h) return E_FAIL;
  const double turn = 2 * h;
  if (fromWest) m_arc.m_from.X += turn;
  if (toWest) m_arc.m_to.X += turn;
  if (fromWest && toWest) m_arc.m_center.X += turn;
  // What the value derived from its ends is computed again on next use; its states stay.
  m_arc.m_flags &= ~EllipticArcFlags::Caches;
  return S_OK;
}

}  // namespace KOVA

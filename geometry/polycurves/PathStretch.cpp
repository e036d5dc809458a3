// The rigid stretch: one vertex dragged to a new place while two anchors stay. The segments
// between an anchor and the dragged vertex turn and scale about that anchor, so curves keep
// their shape; Zs scale about the anchor's Z in the same proportion. Line records are mapped in
// place, with the arithmetic of the line's own Transform; every other segment through its
// object.
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "kernel/Vector.h"

namespace KOVA {

HRESULT PathBase::ConstructRigidStretch(IPath* source, LONG movedIndex, LONG anchorIndex1, LONG anchorIndex2,
                                        IPoint* newPoint) {
  if (!source || !newPoint) return E_POINTER;
  // Everything is checked on the source before the path becomes its copy, so a refused call
  // leaves the path as it was.
  kovaGeometryType type = kovaGeometryNull;
  source->get_GeometryType(&type);
  if (type != kovaGeometryPath && type != kovaGeometryRing)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IConstructPath);
  LONG n = 0;
  ISegmentCollection* segments = nullptr;
  if (SUCCEEDED(source->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments)))) {
    segments->get_SegmentCount(&n);
    segments->Release();
  }
  VARIANT_BOOL empty = VARIANT_TRUE;
  source->get_IsEmpty(&empty);
  LONGLONG index[3] = {movedIndex, anchorIndex1, anchorIndex2};
  for (LONGLONG& i : index) {
    if (i == -1) i = n;
    if (empty || i < 0 || i > n) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IConstructPath);
  }

  WKSPointZ q{0.0, 0.0, NumericConstants::TheNaN};
  newPoint->QueryCoords(&q.X, &q.Y);
  IZAware* zAware = nullptr;
  if (SUCCEEDED(newPoint->QueryInterface(IID_IZAware, reinterpret_cast<void**>(&zAware)))) {
    VARIANT_BOOL aware = VARIANT_FALSE;
    zAware->get_ZAware(&aware);
    zAware->Release();
    if (aware) newPoint->get_Z(&q.Z);
  }

  IClone* clone = nullptr;
  HRESULT hr = source->QueryInterface(IID_IClone, reinterpret_cast<void**>(&clone));
  if (FAILED(hr)) return hr;
  hr = Assign(clone);
  clone->Release();
  if (FAILED(hr)) return hr;
  // The stretch moves the segments in place. Curves move through their objects, all made first,
  // so that nothing moves when they cannot be made.
  return vxGuard(this, IID_IConstructPath, [&]() -> HRESULT {
    std::vector<LONG> curves;
    for (const PolyCore::Special& s : Store().Specials())
      if (!s.Live()) curves.push_back(s.index);
    for (LONG i : curves) SegmentAt(i);
    return StretchVertex(static_cast<LONG>(index[0]), static_cast<LONG>(index[1]), static_cast<LONG>(index[2]), q);
  });
}

HRESULT PathBase::StretchVertex(LONG moved, LONG anchor1, LONG anchor2, const WKSPointZ& to) {
  const LONG n = SegmentCount();
  if (n == 0) return S_OK;  // a one-point path: the vertex is its own anchor
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  const bool closed = type == kovaGeometryRing;
  // On a ring the last vertex is the first.
  if (closed) {
    if (moved == n) moved = 0;
    if (anchor1 == n) anchor1 = 0;
    if (anchor2 == n) anchor2 = 0;
  }
  const LONG a = anchor1 < anchor2 ? anchor1 : anchor2;
  const LONG b = anchor1 < anchor2 ? anchor2 : anchor1;
  const LONG m = moved;
  const WKSPointZ pa = VertexAt(a), pb = VertexAt(b), p = VertexAt(m);
  // Zs follow only a point that has one, on a path that keeps them.
  const bool withZ = (Awareness() & 128) && !std::isnan(to.Z);

  if (closed && n == 1) {
    Point end(nullptr);
    SegmentAt(0)->QueryFromPoint(&end);
    end.PutCoords(to.X, to.Y);
    if (withZ) end.put_Z(to.Z);
    ICurve2* curve = nullptr;
    if (SUCCEEDED(SegmentAt(0)->QueryInterface(IID_ICurve2, reinterpret_cast<void**>(&curve)))) {
      curve->PutCoordsEx(&end, &end);
      curve->Release();
    }
    InvalThis(geometryInvalAll);
    return S_OK;
  }

  // Each side turns about its anchor; ranges are segment indices [first, end).
  auto stretch = [&](const WKSPointZ& pivot, LONG first, LONG end, LONG first2, LONG end2) {
    AffineMatrix t;
    double zScale = 1.0, zPivot = 0.0;
    FindRigidStretch(t, p, pivot, to, withZ ? &zScale : nullptr, withZ ? &zPivot : nullptr);
    StretchSubPath(t, first, end, withZ ? &zScale : nullptr, withZ ? &zPivot : nullptr);
    StretchSubPath(t, first2, end2, withZ ? &zScale : nullptr, withZ ? &zPivot : nullptr);
  };
  if (a < m && m < b) {
    stretch(pa, a, m, 0, 0);
    stretch(pb, m, b, 0, 0);
  } else if (closed && m > b) {
    stretch(pb, b, m, 0, 0);
    stretch(pa, 0, a, m, n);  // from the dragged vertex across the closing vertex to A
  } else if (closed && m < a) {
    stretch(pa, m, a, 0, 0);
    stretch(pb, 0, m, b, n);
  } else if (m < a) {
    stretch(pa, 0, a, 0, 0);
  } else if (m > b) {
    stretch(pb, b, n, 0, 0);
  }

  // The three vertices end exactly where they belong, whatever the rounding left; an anchor
  // that is the dragged vertex wins.
  PutVertex(m, to, withZ);
  PutVertex(a, pa, withZ);
  PutVertex(b, pb, withZ);
  InvalThis(geometryInvalAll);
  return S_OK;
}

void PathBase::FindRigidStretch(AffineMatrix& t, const WKSPointZ& from, const WKSPointZ& pivot, const WKSPointZ& to,
                                double* zScale, double* zPivot) {
  t.Reset();
  if (zScale) *zScale = 1.0;
  if (zPivot) *zPivot = 0.0;
  const WKSPoint f{from.X, from.Y}, c{pivot.X, pivot.Y}, d{to.X, to.Y};
  const double length = std::hypot(f.X - c.X, f.Y - c.Y);
  if (length == 0.0) return;  // the dragged vertex is the pivot: this side stays
  const double s = std::hypot(d.X - c.X, d.Y - c.Y) / length;
  t.Move(-c.X, -c.Y);
  t.Rotate(Vector2D::Angle(f, c, d));
  t.Scale(s, s);
  t.Move(c.X, c.Y);
  if (zScale && zPivot) {
    const double scale = (to.Z - pivot.Z) / (from.Z - pivot.Z);
    if (std::isfinite(scale)) {
      *zScale = scale;
      *zPivot = pivot.Z;
    }
  }
}

void PathBase::StretchSubPath(const AffineMatrix& t, LONG first, LONG end, const double* zScale,
                              const double* zPivot) {
  MatrixTransformation transformation(t);
  for (LONG i = first; i < end; ++i) {
    if (IsLineRecord(i)) {
      const PolyCore::Ends& r = Store().Records()[i];
      double points[4] = {r.from.X, r.from.Y, r.to.X, r.to.Y};
      if (FAILED(transformation.TransformPointsFF(kovaTransformForward, 2, points, points))) continue;
      SegmentSlots::EndValues v = SegmentSlots::ValuesOf(Store(), static_cast<size_t>(i));
      if (zScale && zPivot) {
        for (double& z : v.z) z = *zPivot + *zScale * (z - *zPivot);
      }
      PolyCore::Ends moved{{points[0], points[1]}, {points[2], points[3]}};
      if (std::isnan(points[0]) || std::isnan(points[1]) || std::isnan(points[2]) || std::isnan(points[3]))
        moved = PolyCore::Ends{{NumericConstants::TheNaN, NumericConstants::TheNaN},
                               {NumericConstants::TheNaN, NumericConstants::TheNaN}};
      m_store.SetLine(static_cast<size_t>(i), moved, v.z, v.m, v.id);
      continue;
    }
    ITransform2D* segment = nullptr;
    if (SUCCEEDED(SegmentAt(i)->QueryInterface(IID_ITransform2D, reinterpret_cast<void**>(&segment)))) {
      segment->Transform(kovaTransformForward, &transformation);
      segment->Release();
    }
    if (zScale && zPivot) {
      double z0 = NumericConstants::TheNaN, z1 = NumericConstants::TheNaN;
      if (SUCCEEDED(SegmentAt(i)->QueryVertexAttributes(kovaAttrZ, &z0, &z1)))
        SegmentAt(i)->PutVertexAttributes(kovaAttrZ, *zPivot + *zScale * (z0 - *zPivot),
                                           *zPivot + *zScale * (z1 - *zPivot));
    }
  }
}

WKSPointZ PathBase::VertexAt(LONG index) const {
  const LONG n = SegmentCount();
  const LONG s = index == n ? n - 1 : index;
  if (!IsLineRecord(s)) return QuerySegmentEnd(SegmentAt(s), index == n);
  // As the line answers QueryWKSFromPoint or QueryWKSToPoint and its Zs.
  const PolyCore::Ends& r = Store().Records()[s];
  const WKSPoint& p = index == n ? r.to : r.from;
  const double* zs = Store().Zs();
  return {p.X, p.Y, zs ? zs[2 * s + (index == n ? 1 : 0)] : NumericConstants::TheNaN};
}

void PathBase::PutVertex(LONG index, const WKSPointZ& p, bool withZ) {
  const LONG n = SegmentCount();
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  const bool closed = type == kovaGeometryRing;
  // Each end that meets at the vertex: (segment, at its to-point), moved onto its own point at
  // the new place, so that it keeps its attributes.
  auto put = [&](LONG i, bool atTo) {
    Point end(nullptr);
    FillSlotEnd(i, atTo, &end);
    end.PutCoords(p.X, p.Y);
    if (withZ) end.put_Z(p.Z);
    const VertexValue value = ValueOfPoint(&end);
    PrepareEndWrite(i, atTo, value);
    WriteEnd(i, atTo, &end, value);
  };
  if (index > 0) put(index - 1, true);
  if (index < n) put(index, false);
  if (closed && index == 0) put(n - 1, true);
  if (closed && index == n) put(0, false);
}

}  // namespace KOVA

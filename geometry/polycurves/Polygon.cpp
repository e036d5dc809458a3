// The polygon class: identity, interface lookup, copies, the representation switches, the
// boundary, IPolygon5, IArea3D, the ring orientation for drawing and the densified rectangle.
#include "geometry/polycurves/Polygon.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/ThreadGlobalsInline.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

namespace {

// Identifiers that, in shape mode, need the edit representation.
bool SwitchesPolygon(REFIID iid) {
  static const IID* const c_ids[] = {
      &IID_IHitTest,     &IID_IPolygon,      &IID_IPolygon2,    &IID_IPolygon3,
      &IID_IPolygon4,    &IID_ICurve,              &IID_IConstructCurve, &IID_IConstructCurve2, &IID_IPolycurve,
      &IID_IPolycurve2,  &IID_IPolycurve3,         &IID_IPolycurve4,   &IID_IArea,        &IID_IMCollection,
      &IID_IMSegmentation, &IID_IZCollection,      &IID_IZ,            &IID_IZ2,          &IID_IVertexAttribute,
      &IID_IVertexAttribute2};
  for (const IID* id : c_ids)
    if (IsEqualGUID(iid, *id)) return true;
  return false;
}

}  // namespace

Polygon::Polygon(IUnknown* outer) : PolyBase(outer) {
  m_rep = new ShapePolygon(static_cast<IGeometry5*>(this));
  m_mode = c_ShapeMode;
}

Polygon::Polygon(const Polygon& source) : PolyBase(source) {
  if (const ShapePolyBase* s = source.Shape()) {
    m_rep = new ShapePolygon(static_cast<IGeometry5*>(this), *static_cast<const ShapePolygon*>(s));
  } else {
    m_rep = new EditPolygon(static_cast<IGeometry5*>(this), *static_cast<const EditPolygon*>(source.m_rep->AsEdit()));
  }
}

PolycurveRepresentation* Polygon::CopyRepresentation() {
  if (const ShapePolyBase* s = Shape())
    return new ShapePolygon(static_cast<IGeometry5*>(this), *static_cast<const ShapePolygon*>(s));
  const auto* edit = static_cast<const EditPolygon*>(m_rep->AsEdit());
  auto* copy = new EditPolygon(static_cast<IGeometry5*>(this), *edit);
  copy->put_Changed(edit->get_Changed());
  return copy;
}

HRESULT Polygon::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Polygon;
  return S_OK;
}

// A point of ours in the polygon's reference (or both without one) is answered as the pair table
// answers the pair, without the dispatch: the pair's tolerance over both boxes, an empty operand
// apart, else the point-in-polygon kernel under the table's guard. Any other operand, an
// aggregated polygon, or no environment yet, takes the table's road.
HRESULT Polygon::Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) {
  OwnClassKind kind = OwnClassKind::SpatialReference;
  if (disjoint && g_OwnPairFacts(other, &kind) && kind == OwnClassKind::Point && Outer() == NonDelegatingUnknown() &&
      GetGlobalsInline()->environmentRelations) {
    const Point* point = Point::FromOwnFace(other);
    ISpatialReference* sr = m_rep->HeldSpatialReference();
    if (sr == point->HeldSpatialReference()) {
      *disjoint = VARIANT_FALSE;
      return vxGuardStatic(c_PairDispatchSource, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
        VARIANT_BOOL flag = VARIANT_FALSE;
        const bool empty = get_IsEmpty(&flag) == S_OK;
        WKSEnvelope box = WKS::EmptyEnvelope();
        if (FAILED(QueryWKSEnvelope(&box))) box = WKS::EmptyEnvelope();
        const bool pointEmpty = point->IsEmptyPoint();
        const WKSPoint p = pointEmpty ? WKSPoint{c_WKSNaN, c_WKSNaN} : point->XY();
        ToleranceScope scope(sr, box, pointEmpty ? WKS::EmptyEnvelope() : WKSEnvelope{p.X, p.Y, p.X, p.Y});
        const bool apart = empty || pointEmpty || g_DisjointPtPo(other, p, *this, box);
        *disjoint = apart ? VARIANT_TRUE : VARIANT_FALSE;
        return apart ? S_OK : S_FALSE;
      });
    }
  }
  return RelationalOperatorByTable<PolyBase>::Disjoint(other, disjoint);
}

HRESULT Polygon::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IKOVAPairFacts) || IsEqualGUID(iid, IID_IKOVAPolycurveImpl))
    g_EnterOwnGeometry(this, OwnClassKind::Polycurve);
  HRESULT hr = AnswerShared(iid, out, {&IID_IPointCollection, &IID_IPointCollection4},
                            {&IID_ITopologicalOperator, &IID_ITopologicalOperator2, &IID_ITopologicalOperator3,
                             &IID_ITopologicalOperator4});
  if (hr != S_FALSE) return hr;
  hr = vxQueryInterfaces<ITriangulatedShape, IPolygon5, IArea3D, IKOVARingOrientationImpl, IKOVAHullPolygonImpl>(this, iid,
                                                                                                            out);
  if (hr != S_FALSE) return hr;
  return AnswerFromRepresentation(iid, out, SwitchesPolygon(iid));
}

PolycurveRepresentation* Polygon::MakeEditForm() {
  return new EditPolygon(static_cast<IGeometry5*>(this), *ShapeKind());
}

HRESULT Polygon::SwitchRepresentation() {
  return SwitchToEdit([](PolyBase* self) { return self->MakeEditForm(); });
}

HRESULT Polygon::SwitchToShapeMode(bool attach, LONG bufferSize, BYTE* buffer, LONG* size) {
  if (m_mode == c_ShapeMode) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    return ReplaceEditByShape(new ShapePolygon(static_cast<IGeometry5*>(this)), attach, bufferSize, buffer, size);
  });
}

HRESULT Polygon::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    Polygon* made = new Polygon(*this);
    *copy = static_cast<IClone*>(made);
    return S_OK;
  });
}

HRESULT Polygon::Assign(IClone* source) { return AssignFrom(source); }

HRESULT Polygon::IsEqual(IClone* other, VARIANT_BOOL* equal) { return IsEqualOfType(other, equal, kovaGeometryPolygon); }

// ---- Boundary --------------------------------------------------------------------------------------

namespace {
// The polyline type word of a polygon's; 0 for a word that is not a polygon's.
uint32_t BoundaryTypeWord(uint32_t word) {
  if ((word & 0xFF) == kovaShapeGeneralPolygon) return (word & 0xFF000000u) | kovaShapeGeneralPolyline;
  switch (word) {
    case kovaShapePolygon: return kovaShapePolyline;
    case kovaShapePolygonZM: return kovaShapePolylineZM;
    case kovaShapePolygonZ: return kovaShapePolylineZ;
    case kovaShapePolygonM: return kovaShapePolylineM;
    default: return 0;
  }
}
}  // namespace

// The rings' own points as a polyline: the polygon's buffer under the polyline's type. An
// empty polygon (whatever type word it keeps) has an empty boundary.
HRESULT Polygon::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry> line;
    line.Attach(static_cast<IGeometry5*>(new Polyline(static_cast<IUnknown*>(nullptr))));
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    VARIANT_BOOL empty = VARIANT_FALSE;
    if (get_IsEmpty(&empty) != S_OK) {
      constexpr LONG c_flags = 0x401;  // the size asked with the flags the export runs with
      LONG size = 0;
      HRESULT hr = get_KOVAShapeSizeEx2(c_flags, &size);
      if (FAILED(hr)) return hr;
      if (size < 4) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_ITopologicalOperator);
      std::vector<BYTE> bytes(static_cast<size_t>(size));
      LONG written = size;
      hr = ExportToKOVAShapeEx2(c_flags, &written, bytes.data());
      if (FAILED(hr)) return hr;
      uint32_t word = 0;
      std::memcpy(&word, bytes.data(), 4);
      word = BoundaryTypeWord(word);
      if (!word) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_ITopologicalOperator);
      std::memcpy(bytes.data(), &word, 4);
      ComPtr<IKOVAShape2> shape;
      hr = shape.QueryFrom(line.Get());
      if (FAILED(hr)) return hr;
      LONG length = written;  // the import reads no further than the export wrote
      hr = shape->ImportFromKOVAShapeEx(c_flags & KOVA::Shape::c_ShapeImportMask, &length, bytes.data());
      if (FAILED(hr)) return hr;
    }
    line->putref_SpatialReference(sr.Get());
    *boundary = line.Detach();
    return S_OK;
  });
}

// ---- IPolygon5 -------------------------------------------------------------------------------------

// An axis-parallel rectangle, decided by area: its area is that of its envelope within half
// the tolerance times the square root of the area.
HRESULT Polygon::get_IsEnvelope(VARIANT_BOOL* isEnvelope) {
  if (!isEnvelope) return E_POINTER;
  *isEnvelope = VARIANT_FALSE;
  VARIANT_BOOL known = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) != S_OK) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_IPolygon5, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<IGeometry5*>(this), true, 0, false);
    const double tolerance = GetGlobals()->xyTolerance;
    double area = NumericConstants::TheNaN;
    HRESULT hr;
    if (StraightShape()) {
      hr = ShapeKind()->get_Area(&area);  // a straight buffer answers without the parts
    } else {
      ComPtr<IArea> own;
      hr = QueryInterface(IID_IArea, own.VoidAddress());
      if (SUCCEEDED(hr)) hr = own->get_Area(&area);
    }
    if (FAILED(hr)) return hr;
    ComPtr<IEnvelope> envelope;
    hr = get_Envelope(envelope.Address());
    if (FAILED(hr)) return hr;
    ComPtr<IArea> box;
    hr = box.QueryFrom(envelope.Get());
    if (FAILED(hr)) return hr;
    double boxArea = NumericConstants::TheNaN;
    hr = box->get_Area(&boxArea);
    if (FAILED(hr)) return hr;
    const bool yes = std::fabs(area - boxArea) <= 0.5 * std::sqrt(area) * tolerance;
    *isEnvelope = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
  });
}

// ---- IArea3D ---------------------------------------------------------------------------------------

// The surface area sums the triangles of the polygon's triangulation, as the triangle table of
// its spatial index holds them: half the length of each triangle's edge cross product.
HRESULT Polygon::get_Area3D(double* area) {
  if (!area) return E_POINTER;
  HRESULT hr = RequireZAware(IID_IArea3D);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IArea3D, [&]() -> HRESULT {
    SpatialIndexMgr* index = new SpatialIndexMgr(static_cast<ITriangulatedShape*>(this));
    LONG count = 0;
    WKSTriangleZ* triangles = nullptr;
    HRESULT done = index->Query(nullptr, &count, &triangles, nullptr);
    index->Release();
    if (FAILED(done)) return done;
    std::unique_ptr<WKSTriangleZ[]> owned(triangles);
    std::vector<double> terms(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      const WKSPointZ* p = triangles[i].corners;
      const double ux = p[1].X - p[0].X, uy = p[1].Y - p[0].Y, uz = p[1].Z - p[0].Z;
      const double vx = p[2].X - p[0].X, vy = p[2].Y - p[0].Y, vz = p[2].Z - p[0].Z;
      terms[static_cast<size_t>(i)] = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
    }
    *area = 0.5 * PathBase::SumSmallestFirst(terms.data(), count);
    return S_OK;
  });
}

namespace {
// The 2D centroid or label point, lifted to the envelope's highest Z.
template <class Query2D>
HRESULT Lift3D(Polygon* self, IPoint* point, Query2D query) {
  if (!point) return E_POINTER;
  HRESULT hr = self->RequireZAware(IID_IArea3D);
  if (FAILED(hr)) return hr;
  ComPtr<IArea> area;
  if (FAILED(self->QueryInterface(IID_IArea, area.VoidAddress())) || !area) return PendingAnswer(self, IID_IArea3D);
  hr = query(area.Get(), point);
  if (FAILED(hr)) return hr;
  ComPtr<IEnvelope> envelope;
  hr = self->get_Envelope(envelope.Address());
  if (FAILED(hr)) return hr;
  double zMax = NumericConstants::TheNaN;
  envelope->get_ZMax(&zMax);
  ComPtr<IZAware> aware;
  hr = aware.QueryFrom(point);
  if (FAILED(hr)) return hr;
  aware->put_ZAware(VARIANT_TRUE);
  return point->put_Z(zMax);
}

template <class Query3D>
HRESULT ReturnLifted(Polygon* self, IPoint** out, Query3D query) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = self->RequireZAware(IID_IArea3D);
  if (FAILED(hr)) return hr;
  return vxGuard(self, IID_IArea3D, [&]() -> HRESULT {
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    HRESULT done = query(made.Get());
    if (SUCCEEDED(done)) *out = made.Detach();
    return done;
  });
}
}  // namespace

HRESULT Polygon::QueryCentroid3D(IPoint* centroid) {
  return Lift3D(this, centroid, [](IArea* a, IPoint* p) { return a->QueryCentroid(p); });
}

HRESULT Polygon::QueryLabelPoint3D(IPoint* labelPoint) {
  return Lift3D(this, labelPoint, [](IArea* a, IPoint* p) { return a->QueryLabelPoint(p); });
}

HRESULT Polygon::get_Centroid3D(IPoint** centroid) {
  return ReturnLifted(this, centroid, [&](IPoint* p) { return QueryCentroid3D(p); });
}

HRESULT Polygon::get_LabelPoint3D(IPoint** labelPoint) {
  return ReturnLifted(this, labelPoint, [&](IPoint* p) { return QueryLabelPoint3D(p); });
}

// ---- Drawing and the rectangle ----------------------------------------------------------------------

// The drawing export fills counter-clockwise rings: every ring with a positive area (clockwise)
// is reversed. Rings are parts, so this runs in edit mode.
void Polygon::OrientWin32Compatible() {
  if (FAILED(SwitchRepresentation())) return;
  LONG count = 0;
  if (FAILED(get_GeometryCount(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IGeometry> part;
    if (FAILED(get_Geometry(i, part.Address()))) continue;
    ComPtr<IArea> area;
    ComPtr<ICurve> curve;
    double a = 0;
    if (FAILED(area.QueryFrom(part.Get())) || FAILED(area->get_Area(&a)) || !(a > 0.0)) continue;
    if (SUCCEEDED(curve.QueryFrom(part.Get()))) curve->ReverseOrientation();
  }
}

// A polygon in edit mode goes back to a fresh shape representation (in its spatial
// reference) for the rectangle.
void Polygon::SetDensifiedRectangle(IEnvelope* envelope, LONG pointCount, double maxSegmentLength, LONG awareness) {
  SetEmpty();
  if (m_mode == c_EditMode) {
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    auto* fresh = new ShapePolygon(static_cast<IGeometry5*>(this));
    fresh->putref_SpatialReference(sr.Get());
    PolycurveRepresentation* old = m_rep;
    m_rep = fresh;
    m_mode = c_ShapeMode;
    old->InternalRelease();
  }
  ShapeKind()->SetDensifiedRectangle(envelope, pointCount, maxSegmentLength, awareness);
}

}  // namespace KOVA

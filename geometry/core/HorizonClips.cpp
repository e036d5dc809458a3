// The horizon clips and pole helpers of polylines and polygons.
//
// Envelope horizons are served by the polycurves' window clipping, copy by copy across whole
// turns. A horizon polygon is served by a containment test of the geometry's extent where that
// decides the answer, otherwise by the topology engine's intersection; the pole cut is the
// engine's difference. A failed run leaves the geometry as it was.
#include <cmath>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

const wchar_t c_source[] = L"kovaGeometry.GeometryEnvironment";

enum : unsigned short {
  c_msgNotFinite = 329,
  c_msgNoGeographicSystem = 280,
  c_msgNotProjected = 61030,
  c_msgTooManyTurns = 61031,
};

// More copies of a horizon than a geometry of sane extent meets: refused rather than walked.
constexpr double c_MaxHorizonCopies = 64;

// Whether the copies kFirst..kLast are few and countable: beyond 2^52 turns a step of one no
// longer moves the count.
bool FewCopies(double kFirst, double kLast) {
  return kLast - kFirst < c_MaxHorizonCopies && std::fabs(kFirst) < 0x1p52 && std::fabs(kLast) < 0x1p52;
}

HRESULT Fail(HRESULT hr, unsigned short message) {
  return s_Error(c_source, L"vexa.hlp", hr, message, 0, IID_IGeometryEnvironmentImpl);
}

HRESULT Waiting() { return Fail(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED); }

// The engine's overlay of a and b (17 intersection, 49 difference: b taken from a) in the lower
// of their dimensions. Without the engine's road (a layer's unit test has no class table) the
// answer is E_NOTIMPL with a record.
HRESULT EngineOverlay(LONG option, IGeometry* a, IGeometry* b, ComPtr<IGeometry>& result) {
  result.Reset();
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return Waiting();
  HRESULT hr = roads->Overlay(option, a, b, kovaGeometryNoDimension, IID_IGeometryEnvironmentImpl, result.Address());
  if (SUCCEEDED(hr) && !result) hr = E_POINTER;
  return hr;
}

// The target takes the source's content (its spatial reference is set after by the caller).
HRESULT CopyInto(IGeometry* target, IGeometry* source) {
  ComPtr<IClone> into, from;
  HRESULT hr = into.QueryFrom(target);
  if (SUCCEEDED(hr)) hr = from.QueryFrom(source);
  return FAILED(hr) ? hr : into->Assign(from.Get());
}

HRESULT CloneOf(IGeometry* geometry, ComPtr<IGeometry>& out) {
  ComPtr<IClone> source, copy;
  HRESULT hr = source.QueryFrom(geometry);
  if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
  if (SUCCEEDED(hr)) hr = copy ? out.QueryFrom(copy.Get()) : E_POINTER;
  return hr;
}

bool FiniteBox(const WKSEnvelope& b) {
  return std::isfinite(b.XMin) && std::isfinite(b.YMin) && std::isfinite(b.XMax) && std::isfinite(b.YMax);
}

using Rings = std::vector<std::vector<WKSPoint>>;

// The rings' vertices of a polygon of straight segments; false when it cannot be read or holds
// curves (whose vertices alone would not describe it).
bool ReadRings(IGeometry* polygon, Rings& rings) {
  rings.clear();
  ComPtr<IGeometryCollection> parts;
  LONG count = 0;
  if (!polygon || FAILED(parts.QueryFrom(polygon)) || FAILED(parts->get_GeometryCount(&count)) || count < 0)
    return false;
  for (LONG r = 0; r < count; ++r) {
    ComPtr<IGeometry> ring;
    ComPtr<IPointCollection> vertices;
    ComPtr<ISegmentCollection> segments;
    LONG n = 0;
    VARIANT_BOOL curved = VARIANT_FALSE;
    if (FAILED(parts->get_Geometry(r, ring.Address())) || FAILED(vertices.QueryFrom(ring.Get())) ||
        FAILED(vertices->get_PointCount(&n)) || n < 0)
      return false;
    if (SUCCEEDED(segments.QueryFrom(ring.Get())) && SUCCEEDED(segments->HasNonLinearSegments(&curved)) && curved)
      return false;
    if (n < 2) continue;
    std::vector<WKSPoint> points(static_cast<size_t>(n));
    if (FAILED(vertices->QueryWKSPoints(0, n, points.data()))) return false;
    rings.push_back(std::move(points));
  }
  return true;
}

bool StrictlyInside(const WKSEnvelope& b, const WKSPoint& p) {
  return b.XMin < p.X && p.X < b.XMax && b.YMin < p.Y && p.Y < b.YMax;
}

// Whether the segment from a to b reaches into the open box: the piece of it inside the
// closed box (Liang-Barsky) has its midpoint inside the open one.
bool MeetsOpenBox(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& box) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  double t0 = 0, t1 = 1;
  // Keeps p * t <= q, the kernel's clip step with both signs turned; a segment along a side
  // of the box keeps none of itself (q = 0), as it never meets the open box.
  auto side = [&](double p, double q) { return p == 0 ? q > 0 : Vector2D::ClipLineAuxiliary(-p, -q, t0, t1); };
  if (!side(-dx, a.X - box.XMin) || !side(dx, box.XMax - a.X) || !side(-dy, a.Y - box.YMin) ||
      !side(dy, box.YMax - a.Y))
    return false;
  const double t = 0.5 * (t0 + t1);
  return StrictlyInside(box, {a.X + t * dx, a.Y + t * dy});
}

// Even-odd parity of the point against all rings, moved by dx.
bool InRings(const Rings& rings, const WKSPoint& p, double dx) {
  bool inside = false;
  for (const std::vector<WKSPoint>& ring : rings) {
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const WKSPoint a{ring[i].X + dx, ring[i].Y}, b{ring[j].X + dx, ring[j].Y};
      if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
  }
  return inside;
}

// The area of the rings (moved by dx) holds the box: no edge reaches into it and its centre
// lies inside. A box without area is given a sliver of it first, so the answer errs on the
// side of "not held", which only sends the caller to the full intersection.
bool RingsHoldBox(const Rings& rings, WKSEnvelope box, double dx) {
  if (rings.empty() || WKS::IsEmpty(box) || !FiniteBox(box)) return false;
  const double grow = 1e-9 * std::fmax(WKS::MaxDimension(box), 1e-3);
  if (WKS::Width(box) == 0) WKS::Expand(box, grow, 0);
  if (WKS::Height(box) == 0) WKS::Expand(box, 0, grow);
  for (const std::vector<WKSPoint>& ring : rings)
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      const WKSPoint a{ring[i].X + dx, ring[i].Y}, b{ring[i + 1].X + dx, ring[i + 1].Y};
      if (MeetsOpenBox(a, b, box)) return false;
    }
  return InRings(rings, WKS::Center(box), dx);
}

// A new empty geometry of the geometry's kind (polygon or polyline); null when it cannot be made.
// The polycurve classes stand above this folder: they are made by class identifier.
ComPtr<IGeometry> NewOfKind(bool polygon) {
  ComPtr<IGeometry> out;
  if (FAILED(out.CreateInstance(polygon ? CLSID_Polygon : CLSID_Polyline))) out.Reset();
  return out;
}

ComPtr<IEnvelope> NewEnvelope(const WKSEnvelope& box, ISpatialReference* sr) {
  ComPtr<IEnvelope> out;
  auto* e = new (std::nothrow) Envelope(box.XMin, box.YMin, box.XMax, box.YMax, sr);
  if (e) out.Attach(static_cast<IEnvelope*>(e));
  return out;
}

HRESULT MoveX(IUnknown* geometry, double dx) {
  if (dx == 0) return S_OK;
  ComPtr<ITransform2D> transform;
  HRESULT hr = transform.QueryFrom(geometry);
  return FAILED(hr) ? hr : transform->Move(dx, 0);
}

// The geometry's type and extent, the extent refused when a coordinate is not finite.
HRESULT TypeAndExtent(IGeometry* geometry, kovaGeometryType* type, WKSEnvelope* extent) {
  *type = kovaGeometryNull;
  *extent = WKS::EmptyEnvelope();
  geometry->get_GeometryType(type);
  ComPtr<IGeometry3> g3;
  if (SUCCEEDED(g3.QueryFrom(geometry))) g3->QueryWKSEnvelope(extent);
  if (!WKS::IsEmpty(*extent) && !FiniteBox(*extent)) return Fail(E_INVALIDARG, c_msgNotFinite);
  return S_OK;
}

ComPtr<IProjectedCoordinateSystem4> ProjectedOf(IGeometry* geometry) {
  ComPtr<ISpatialReference> sr;
  ComPtr<IProjectedCoordinateSystem4> pcs;
  if (SUCCEEDED(geometry->get_SpatialReference(sr.Address())) && sr) pcs.QueryFrom(sr.Get());
  return pcs;
}

bool IsEmptyGeometry(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  return !g || FAILED(g->get_IsEmpty(&empty)) || empty != VARIANT_FALSE;
}

// The clip of a geometry against an envelope horizon h, copy by copy from kFirst to kLast; the
// geometry is still where the caller found it, e is its extent moved by shift, the whole-turn
// move that brings it near the horizon.
HRESULT ClipToEnvelopeHorizon(IGeometry3* geometry, bool polygon, bool projected, WKSEnvelope h, WKSEnvelope e,
                              double shift, double kFirst, double kLast, double half, double t, double densify,
                              bool& clipped) {
  const double F = 2 * half;
  WKSEnvelope h2;
  g_PrepareEnvelopeHorizon(h, h2, kFirst, kLast, half, t, projected);
  if (WKS::Contains(h2, e)) return MoveX(geometry, shift);
  const double d = projected && densify > 0 && std::isfinite(densify) ? densify * half / 180 : 0;
  if (kLast < kFirst) {
    clipped = true;
    geometry->SetEmpty();
    return VX_S_OUTSIDE_HORIZON;
  }
  if (!FewCopies(kFirst, kLast)) return Fail(E_INVALIDARG, c_msgTooManyTurns);

  // A copy that holds the whole geometry: it only moves back (the copies met before it were
  // clipped and their parts dropped).
  for (double k = kFirst; k <= kLast; ++k) {
    WKSEnvelope hk = h;
    WKS::Move(hk, k * F, 0);
    if (WKS::Contains(hk, e)) return MoveX(geometry, shift - (projected ? k * F : 0));
    if (WKS::Intersects(hk, e)) clipped = true;
  }

  // The clips work on the geometry where it lies: each copy is moved by -shift instead, and
  // each part by the shift and its copy's turns after.
  ComPtr<ITopologicalOperator> clipper;
  ComPtr<ITopologicalOperator2> simple;
  HRESULT hr = clipper.QueryFrom(geometry);
  if (FAILED(hr)) return Fail(VX_E_WRONG_TYPE, c_msgWrongType);
  VARIANT_BOOL wasSimple = VARIANT_FALSE;
  const bool knowsSimple = SUCCEEDED(simple.QueryFrom(geometry)) && SUCCEEDED(simple->get_IsKnownSimple(&wasSimple));
  ComPtr<ISpatialReference> sr;
  geometry->get_SpatialReference(sr.Address());
  ComPtr<IGeometry> result;
  bool marked = false;
  for (double k = kFirst; k <= kLast; ++k) {
    WKSEnvelope hk = h;
    WKS::Move(hk, k * F - shift, 0);
    WKSEnvelope own = e;
    WKS::Move(own, -shift, 0);
    if (!WKS::Intersects(hk, own)) continue;
    ComPtr<IGeometry> part = NewOfKind(polygon);
    ComPtr<IEnvelope> window = NewEnvelope(hk, sr.Get());
    if (!part || !window) {
      hr = E_OUTOFMEMORY;
      break;
    }
    if (!marked && simple) simple->put_IsKnownSimple(VARIANT_TRUE);
    marked = true;
    clipped = true;
    if (FAILED(hr = clipper->QueryClippedDense(window.Get(), d, part.Get()))) break;
    if (FAILED(hr = MoveX(part.Get(), shift - (projected ? k * F : 0)))) break;
    if (IsEmptyGeometry(part.Get())) continue;
    if (!result) {
      result = part;
      continue;
    }
    ComPtr<IGeometryCollection> into, from;
    if (FAILED(hr = into.QueryFrom(result.Get())) || FAILED(hr = from.QueryFrom(part.Get())) ||
        FAILED(hr = into->AddGeometryCollection(from.Get())))
      break;
  }
  if (FAILED(hr)) {
    // The geometry stays as it was, its simplicity flag included.
    if (marked && knowsSimple) simple->put_IsKnownSimple(wasSimple);
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    return hr;
  }
  if (!result) {
    clipped = true;
    geometry->SetEmpty();
    return VX_S_OUTSIDE_HORIZON;
  }
  ComPtr<IClone> target, source;
  if (FAILED(hr = target.QueryFrom(geometry)) || FAILED(hr = source.QueryFrom(result.Get()))) return hr;
  return target->Assign(source.Get());
}

// The clip against a horizon polygon: a copy of the polygon that holds the geometry leaves it
// as it is, no copy that meets it empties it; otherwise the geometry is intersected with every
// copy it meets and the parts gathered. The work runs on a copy: a failure leaves the
// geometry as it was.
HRESULT ClipToPolygonHorizon(IGeometry3* geometry, IGeometry* horizon, const WKSEnvelope& h, WKSEnvelope e,
                             double shift, double kFirst, double kLast, double F, bool& clipped) {
  Rings rings;
  // Curved rings are not read as vertices: the engine alone decides for them.
  const bool haveRings = ReadRings(horizon, rings);
  ComPtr<ISpatialReference> horizonReference;
  horizon->get_SpatialReference(horizonReference.Address());
  WKS::Move(e, shift, 0);
  // The extent shrunk about its centre, so that a geometry touching a copy's edge still counts.
  const WKSPoint c = WKS::Center(e);
  const double rx = 0.5 * 0.999999999 * WKS::Width(e), ry = 0.5 * 0.999999999 * WKS::Height(e);
  const WKSEnvelope g{c.X - rx, c.Y - ry, c.X + rx, c.Y + ry};
  if (WKS::Width(h) > 1.999999 * F) kFirst = kLast = 0;
  if (!FewCopies(kFirst, kLast)) return Fail(E_INVALIDARG, c_msgTooManyTurns);
  ComPtr<IGeometry> work, result;
  bool met = false;
  for (double k = kFirst; k <= kLast; ++k) {
    WKSEnvelope hk = h;
    WKS::Move(hk, k * F, 0);
    if (!WKS::Intersects(hk, e)) continue;
    // A copy that holds the geometry leaves it as it is; the copy k = 0 would be intersected
    // with it, which gives the geometry back as well.
    if (haveRings && RingsHoldBox(rings, g, k * F)) {
      HRESULT hr = MoveX(geometry, shift);
      if (FAILED(hr)) return hr;
      geometry->putref_SpatialReference(horizonReference.Get());
      clipped = clipped || met || k == 0;
      return S_OK;
    }
    met = true;
    if (!g_EngineOperations()) return Waiting();
    HRESULT hr = S_OK;
    if (!work) {
      // The geometry where the copies are counted from, in the horizon's reference.
      if (FAILED(hr = CloneOf(geometry, work)) || FAILED(hr = MoveX(work.Get(), shift))) return hr;
      work->putref_SpatialReference(horizonReference.Get());
    }
    ComPtr<IGeometry> copy, cut;
    if (FAILED(hr = CloneOf(horizon, copy)) || FAILED(hr = MoveX(copy.Get(), k * F)) ||
        FAILED(hr = EngineOverlay(17, work.Get(), copy.Get(), cut)))
      return hr;
    if (IsEmptyGeometry(cut.Get())) continue;
    if (!result) {
      result = cut;
      continue;
    }
    ComPtr<IGeometryCollection> into, from;
    if (FAILED(hr = into.QueryFrom(result.Get())) || FAILED(hr = from.QueryFrom(cut.Get())) ||
        FAILED(hr = into->AddGeometryCollection(from.Get())))
      return hr;
  }
  clipped = true;
  HRESULT hr = result ? CopyInto(geometry, result.Get()) : geometry->SetEmpty();
  if (FAILED(hr)) return hr;
  geometry->putref_SpatialReference(horizonReference.Get());
  return S_OK;
}

}  // namespace

HRESULT GeometryEnvironmentStatics::s_ClipToGCSHorizon(IGeometry3* geometry, IGeographicCoordinateSystem2* gcs,
                                                       IProjectedCoordinateSystem2* pcs, double densifyStep,
                                                       bool* clippedOut) {
  bool clipped = false;
  if (clippedOut) *clippedOut = false;
  if (!geometry || (!gcs && !pcs)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IGeometryEnvironmentImpl, [&]() -> HRESULT {
    kovaGeometryType type = kovaGeometryNull;
    WKSEnvelope e;
    HRESULT hr = TypeAndExtent(geometry, &type, &e);
    if (FAILED(hr)) return hr;
    if (type != kovaGeometryPolyline && type != kovaGeometryPolygon) return Fail(VX_E_WRONG_TYPE, c_msgWrongType);
    if (WKS::IsEmpty(e)) return S_OK;

    // The half turn and tolerance hold for the length of the clip: the segment kernels it
    // runs read them.
    ProjectionValuesScope values;
    WKSEnvelope h = WKS::EmptyEnvelope();
    ComPtr<IGeometry> polygon;
    double half = c_WKSNaN, tolerance = 0;
    if (pcs) {
      VARIANT_BOOL keep = VARIANT_TRUE;
      if (FAILED(hr = pcs->GetHorizon(&h, &keep, polygon.Address()))) return hr;
      if (!g_GetGCSParams(pcs, &half, &tolerance)) return Fail(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem);
    } else {
      if (FAILED(hr = gcs->GetHorizon(&h))) return hr;
      if (!g_GetGCSParams(gcs, &half, &tolerance)) return Fail(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem);
    }
    values.SetGCSParams(half, tolerance);
    if (WKS::IsEmpty(h) || !FiniteBox(h)) return S_OK;
    Rings rings;
    if (pcs && polygon) {
      if (ReadRings(polygon.Get(), rings) && RingsHoldBox(rings, e, 0)) return S_OK;
    } else if (pcs && WKS::Contains(h, e)) {
      return S_OK;
    }

    const double F = 2 * half;
    double s = 0;
    if (e.XMin < -F && e.XMax <= 0)
      s = std::floor(-e.XMin / F);
    else if (e.XMax > F && e.XMin >= 0)
      s = -std::floor(e.XMax / F);
    WKSEnvelope moved = e;
    WKS::Move(moved, s * F, 0);
    const double t = 0.01 * tolerance;
    const double kFirst = std::floor((moved.XMin - h.XMax + t) / F) + 1;
    const double kLast = std::ceil((moved.XMax - h.XMin - t) / F) - 1;
    if (polygon)
      hr = ClipToPolygonHorizon(geometry, polygon.Get(), h, e, s * F, kFirst, kLast, F, clipped);
    else
      hr = ClipToEnvelopeHorizon(geometry, type == kovaGeometryPolygon, pcs != nullptr, h, moved, s * F, kFirst,
                                 kLast, half, t, densifyStep, clipped);
    if (clippedOut) *clippedOut = clipped;
    return hr;
  });
}

HRESULT GeometryEnvironmentStatics::s_ClipToPCSHorizon(IGeometry* geometry, IGeometry* polygonResult,
                                                       bool* resultInGeometry, PoPbRelationEnum* relationOut) {
  if (!geometry) return E_POINTER;
  return vxGuardStatic(c_source, IID_IGeometryEnvironmentImpl, [&]() -> HRESULT {
    ComPtr<IProjectedCoordinateSystem4> pcs = ProjectedOf(geometry);
    if (!pcs) return Fail(E_FAIL, c_msgNotProjected);
    ComPtr<ISpatialReference> sr;
    geometry->get_SpatialReference(sr.Address());
    if (resultInGeometry) *resultInGeometry = true;
    WKSEnvelope h = WKS::EmptyEnvelope();
    VARIANT_BOOL keep = VARIANT_TRUE;
    ComPtr<IGeometry> horizon;
    HRESULT result = pcs->GetPCSHorizon(&h, &keep, horizon.Address());
    if (FAILED(result)) return result;
    ToleranceScope xy(sr.Get(), WKS::Width(h) + WKS::Height(h), false, 0);

    kovaGeometryType type = kovaGeometryNull;
    WKSEnvelope e;
    HRESULT hr = TypeAndExtent(geometry, &type, &e);
    if (FAILED(hr)) return hr;
    if (type < kovaGeometryPolyline || type > kovaGeometryEnvelope) return Fail(E_NOTIMPL, c_msgWrongType);
    PoPbRelationEnum relation = c_PoPbInside;
    auto answer = [&](HRESULT r) {
      if (relationOut) *relationOut = relation;
      return r;
    };
    // No horizon reported: the plane has no edge to clip at.
    if (WKS::IsEmpty(h) || !FiniteBox(h)) return answer(result);
    Rings rings;
    const bool haveRings = horizon && ReadRings(horizon.Get(), rings);

    if (type != kovaGeometryEnvelope) {
      if (resultInGeometry) *resultInGeometry = false;
      if (horizon) {
        // The relation of a horizon polygon to a geometry, as far as the extents decide it.
        if (WKS::IsEmpty(e) || !WKS::Intersects(h, e)) {
          relation = c_PoPbDisjoint;
          geometry->SetEmpty();
          return answer(result);
        }
        if (haveRings && RingsHoldBox(rings, e, 0)) return answer(result);
        // The part within the horizon, by the engine; a polygon that the horizon lies in
        // becomes the horizon. A failed run leaves the geometry as it was.
        ComPtr<IGeometry> cut, rest;
        if (FAILED(hr = EngineOverlay(17, geometry, horizon.Get(), cut))) return hr;
        if (IsEmptyGeometry(cut.Get())) {
          relation = c_PoPbDisjoint;
          geometry->SetEmpty();
          return answer(result);
        }
        relation = c_PoPbCrosses;
        if (type == kovaGeometryPolygon) {
          if (FAILED(hr = EngineOverlay(49, horizon.Get(), geometry, rest))) return hr;
          if (IsEmptyGeometry(rest.Get())) relation = c_PoPbCovers;
        }
        if (FAILED(hr = CopyInto(geometry, relation == c_PoPbCovers ? horizon.Get() : cut.Get()))) return hr;
        geometry->putref_SpatialReference(sr.Get());
        return answer(result);
      }
      if (WKS::IsEmpty(e) || WKS::Contains(h, e)) return answer(result);
      ComPtr<IEnvelope> window = NewEnvelope(h, sr.Get());
      ComPtr<ITopologicalOperator> clipper;
      if (!window) throw std::bad_alloc();
      if (FAILED(hr = clipper.QueryFrom(geometry))) return Fail(VX_E_WRONG_TYPE, c_msgWrongType);
      const double step = 50000.0 * GeometryEnvironmentStatics::s_UnitsPerMeter(sr.Get(), nullptr);
      result = clipper->QueryClippedDense(window.Get(), step, geometry);
      relation = IsEmptyGeometry(geometry) ? c_PoPbDisjoint : c_PoPbCrosses;
      return answer(result);
    }

    // An envelope.
    ComPtr<IEnvelope> envelope;
    if (FAILED(hr = envelope.QueryFrom(geometry))) return Fail(VX_E_WRONG_TYPE, c_msgWrongType);
    double grow = GetGlobals()->xyTolerance;
    if (!(grow >= 0) || !std::isfinite(grow)) grow = 0;
    WKSEnvelope grown = e;
    if (!WKS::IsEmpty(grown)) WKS::Expand(grown, grow, grow);
    const bool coversHorizon = !WKS::IsEmpty(grown) && WKS::Contains(grown, h);
    if (!horizon) {
      if (coversHorizon) {
        relation = c_PoPbCovers;
        return answer(SUCCEEDED(hr = envelope->PutCoords(h.XMin, h.YMin, h.XMax, h.YMax)) ? result : hr);
      }
      if (!WKS::IsEmpty(e) && WKS::Contains(h, e)) return answer(result);
      if (WKS::IsEmpty(e) || !WKS::Intersects(h, e)) {
        relation = c_PoPbDisjoint;
        envelope->SetEmpty();
        return answer(result);
      }
      const WKSEnvelope cut = WKS::Intersect(h, e);
      relation = WKS::IsEmpty(cut) ? c_PoPbDisjoint : c_PoPbCrosses;
      hr = WKS::IsEmpty(cut) ? envelope->SetEmpty() : envelope->PutCoords(cut.XMin, cut.YMin, cut.XMax, cut.YMax);
      return answer(FAILED(hr) ? hr : result);
    }
    if (coversHorizon) {
      if (!polygonResult) return E_POINTER;
      ComPtr<IClone> target, source;
      if (FAILED(hr = target.QueryFrom(polygonResult)) || FAILED(hr = source.QueryFrom(horizon.Get())) ||
          FAILED(hr = target->Assign(source.Get())))
        return hr;
      polygonResult->putref_SpatialReference(sr.Get());
      relation = c_PoPbCovers;
      if (resultInGeometry) *resultInGeometry = false;
      return answer(result);
    }
    if (haveRings && RingsHoldBox(rings, e, 0)) return answer(result);
    if (WKS::IsEmpty(e) || !WKS::Intersects(h, e)) {
      relation = c_PoPbDisjoint;
      envelope->SetEmpty();
      return answer(result);
    }
    if (!polygonResult) return E_POINTER;
    ComPtr<ITopologicalOperator> clipper;
    if (FAILED(hr = clipper.QueryFrom(horizon.Get()))) return Fail(VX_E_WRONG_TYPE, c_msgWrongType);
    result = clipper->QueryClippedDense(envelope.Get(), 0, polygonResult);
    if (FAILED(result)) return result;
    polygonResult->putref_SpatialReference(sr.Get());
    if (!IsEmptyGeometry(polygonResult)) {
      if (resultInGeometry) *resultInGeometry = false;
      relation = c_PoPbCrosses;
    } else {
      envelope->SetEmpty();
      relation = c_PoPbDisjoint;
    }
    return answer(result);
  });
}

HRESULT GeometryEnvironmentStatics::s_CutPoleNeighborhood(IGeometry* geometry, int poles) {
  if (!geometry) return E_POINTER;
  return vxGuardStatic(c_source, IID_IGeometryEnvironmentImpl, [&]() -> HRESULT {
    ComPtr<IProjectedCoordinateSystem4> pcs = ProjectedOf(geometry);
    if (!pcs) return Fail(E_FAIL, c_msgNotProjected);
    double m = 1;
    ComPtr<IProjectedCoordinateSystemImpl> impl;
    if (SUCCEEDED(impl.QueryFrom(pcs.Get())) && (FAILED(impl->GetMeter(&m)) || !(m > 0) || !std::isfinite(m))) m = 1;
    kovaGeometryType type = kovaGeometryNull;
    WKSEnvelope e;
    HRESULT hr = TypeAndExtent(geometry, &type, &e);
    if (FAILED(hr)) return hr;
    int left = 0;
    const int boxBits[2] = {c_NorthPoleBit, c_SouthPoleBit};
    WKSEnvelope boxes[2];
    for (int i = 0; i < 2; ++i) {
      const int bit = boxBits[i];
      if (!(poles & bit)) continue;
      WKSPoint pole{c_WKSNaN, c_WKSNaN};
      if ((bit == c_NorthPoleBit ? pcs->GetNorthPole(&pole) : pcs->GetSouthPole(&pole)) != S_OK) continue;
      // A box one meter from the pole on every side.
      const WKSEnvelope box{pole.X - m, pole.Y - m, pole.X + m, pole.Y + m};
      boxes[i] = box;
      if (FiniteBox(box) && !WKS::IsEmpty(e) && WKS::Intersects(box, e)) left |= bit;
    }
    if (!left) return S_OK;
    // The boxes taken out by the engine, one after the other; the geometry takes the result
    // only when every run succeeded.
    ComPtr<ISpatialReference> sr;
    geometry->get_SpatialReference(sr.Address());
    ComPtr<IGeometry> rest;
    for (int i = 0; i < 2; ++i) {
      if (!(left & boxBits[i])) continue;
      ComPtr<IEnvelope> box = NewEnvelope(boxes[i], sr.Get());
      if (!box) throw std::bad_alloc();
      ComPtr<IGeometry> next;
      if (FAILED(hr = EngineOverlay(49, rest ? rest.Get() : geometry, box.Get(), next))) return hr;
      rest = next;
    }
    if (FAILED(hr = CopyInto(geometry, rest.Get()))) return hr;
    geometry->putref_SpatialReference(sr.Get());
    return S_OK;
  });
}

}  // namespace KOVA

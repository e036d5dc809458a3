/*
 * Moves arrays of points between two spatial references by way of geographic coordinates. A plan
 * is prepared once: it settles whether anything has to move, which horizons clip, and which datum
 * transformation or unit scale applies. Running it then unprojects if the source is projected,
 * shifts the datum or scales the angles, and finally projects or wraps the longitudes. One run
 * closes up the array around dropped points, the other keeps each point in its slot and marks lost
 * ones as NaN. The static helpers use the same building blocks for default transformations, unit
 * sizes and envelope clipping.
 */
#include "geometry/core/ProjectionOperators.h"

#include <cmath>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "obcore/wks.h"
#include "vexa/geotransformation.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"
#include "vexa/transform2d.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // COM promises a stable pointer only for IUnknown, so two interface pointers of one object can
  // differ until both are asked for it.
  ComPtr<IUnknown> ua, ub;
  ua.QueryFrom(a);
  ub.QueryFrom(b);
  return ua.Get() && ua.Get() == ub.Get();
}

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

void MarkLost(WKSPoint& p) { WKS::SetEmpty(p); }

// The geographic system of a side: the projected system's own, else the side itself.
void GeographicOf(ISpatialReference* side, IProjectedCoordinateSystem4* pcs, ComPtr<IGeographicCoordinateSystem2>& gcs) {
  // A projected side that yields no geographic system leaves gcs null; it does not fall back to
  // side.
  if (pcs) {
    ComPtr<IGeographicCoordinateSystem> g;
    if (SUCCEEDED(pcs->get_GeographicCoordinateSystem(g.Address())) && g) gcs.QueryFrom(g.Get());
  } else {
    gcs.QueryFrom(side);
  }
}

}  // namespace

// ---- Horizon areas ------------------------------------------------------------------------

void HorizonArea::Load(const WKSEnvelope& envelope, VARIANT_BOOL keepInside, IGeometry* polygon) {
  // The envelope is stored first and the rings only once they have been read completely. After a
  // failure halfway the area has no rings, and Keeps goes by the envelope alone instead of by part
  // of a polygon.
  m_envelope = envelope;
  m_keepInside = keepInside != VARIANT_FALSE;
  m_points.clear();
  m_starts.clear();
  if (!polygon) return;
  ComPtr<IGeometryCollection> rings;
  LONG ringCount = 0;
  if (FAILED(rings.QueryFrom(polygon)) || FAILED(rings->get_GeometryCount(&ringCount)) || ringCount <= 0) return;
  std::vector<WKSPoint> points;
  std::vector<size_t> starts;
  for (LONG r = 0; r < ringCount; ++r) {
    ComPtr<IGeometry> ring;
    ComPtr<IPointCollection> vertices;
    LONG n = 0;
    if (FAILED(rings->get_Geometry(r, ring.Address())) || FAILED(vertices.QueryFrom(ring.Get())) ||
        FAILED(vertices->get_PointCount(&n)) || n < 0)
      return;
    // Fewer than three vertices enclose nothing. Skipping such rings also means that no stored
    // ring is empty, which InRings needs for its start at end - 1.
    if (n < 3) continue;
    starts.push_back(points.size());
    points.resize(points.size() + static_cast<size_t>(n));
    if (FAILED(vertices->QueryWKSPoints(0, n, points.data() + starts.back()))) return;
  }
  if (starts.empty()) return;
  m_points.swap(points);
  m_starts.swap(starts);
}

// Even-odd rule over the rings together: each edge crossed to the right of the point flips the
// answer, so a point in a hole crosses twice and is outside. The ring's last vertex is joined to
// its first, whether or not the ring repeats it.
bool HorizonArea::InRings(const WKSPoint& p) const {
  bool inside = false;
  for (size_t r = 0; r < m_starts.size(); ++r) {
    const size_t begin = m_starts[r];
    const size_t end = r + 1 < m_starts.size() ? m_starts[r + 1] : m_points.size();
    for (size_t i = begin, j = end - 1; i < end; j = i++) {
      const WKSPoint& a = m_points[i];
      const WKSPoint& b = m_points[j];
      // The first half holds only if the edge's ends lie on different sides of p.Y, so horizontal
      // edges are skipped and the division is never by zero. Counting equality on one side only
      // keeps a shared vertex from being counted for both edges of a line passing through it.
      if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
  }
  return inside;
}

bool HorizonArea::Keeps(const WKSPoint& p) const {
  if (!Finite(p)) return false;
  // Without rings m_keepInside plays no part. With rings and m_keepInside false, a point outside
  // the envelope is kept, since it is not inside the excluded shape.
  if (m_starts.empty()) return WKS::ContainsPoint(m_envelope, p);
  const bool inside = WKS::ContainsPoint(m_envelope, p) && InRings(p);
  return inside == m_keepInside;
}

// ---- The plan -----------------------------------------------------------------------------

void PointProjectionPlan::Prepare(ISpatialReference* from, ISpatialReference* to, kovaTransformDirection direction,
                                  ITransformation* transformation, LONG hint) {
  // The plan starts as an identity and becomes a real one only after the checks have passed, so an
  // early return means the points stay as they are. It expects a freshly built plan: clip flags,
  // scale and transformation are set further down but not cleared here.
  m_identity = true;
  m_hint = hint;
  if (hint == c_HintNothing || !from || !to || SameObject(from, to)) return;
  ComPtr<ICompareCoordinateSystems> compare;
  if (SUCCEEDED(compare.QueryFrom(from))) {
    // Distinct objects can describe equal systems; catching that here spares the points a round
    // trip through the engine and its rounding.
    VARIANT_BOOL equal = VARIANT_FALSE;
    if (SUCCEEDED(compare->IsEqualLeftLongitude(to, VARIANT_FALSE, &equal)) && equal) return;
  }
  ComPtr<IUnknownCoordinateSystem> unknown;
  // An unknown coordinate system gives no way to compute a position, so its coordinates pass
  // unchanged.
  if (SUCCEEDED(unknown.QueryFrom(from)) || SUCCEEDED(unknown.QueryFrom(to))) return;

  m_sourcePcs.QueryFrom(from);
  m_targetPcs.QueryFrom(to);
  GeographicOf(from, m_sourcePcs.Get(), m_sourceGcs);
  GeographicOf(to, m_targetPcs.Get(), m_targetGcs);
  // Neither side is a coordinate system this plan can move points between.
  if (!m_sourceGcs && !m_sourcePcs) return;
  if (!m_targetGcs && !m_targetPcs) return;
  m_identity = false;

  if (m_sourcePcs) {
    double c = 0, h = 180;
    if (FAILED(m_sourcePcs->GetCentralLongitude(&c)) || !std::isfinite(c)) c = 0;
    g_GetGCSParams(m_sourcePcs.Get(), &h, nullptr);
    // The western edge of the turn centred on the projection: a central longitude of 10 with a
    // half turn of 180 gives -170. RunArray and RunEach pass it on when the target is geographic.
    m_inverseShift = c - h;
    if (hint & c_HintClipSource) {
      WKSEnvelope box = WKS::EmptyEnvelope();
      VARIANT_BOOL keep = VARIANT_TRUE;
      ComPtr<IGeometry> polygon;
      if (SUCCEEDED(m_sourcePcs->GetPCSHorizon(&box, &keep, polygon.Address()))) {
        m_sourceHorizon.Load(box, keep, polygon.Get());
        // Clipping is switched on only if the system supplied its horizon; otherwise no point is
        // dropped for lying outside it.
        m_clipSource = true;
      }
    }
  }

  // The geographic transformation.
  m_direction = direction;
  // Equal geographic systems need no datum step even when they are separate objects, which the
  // comparison below finds out.
  bool needed = m_sourceGcs && m_targetGcs && !SameObject(m_sourceGcs.Get(), m_targetGcs.Get());
  if (needed) {
    ComPtr<ICompareCoordinateSystems> gcsCompare;
    VARIANT_BOOL equal = VARIANT_FALSE;
    if (SUCCEEDED(gcsCompare.QueryFrom(m_sourceGcs.Get())) &&
        SUCCEEDED(gcsCompare->IsEqualNoVCS(m_targetGcs.Get(), &equal)) && equal)
      needed = false;
  }
  if (needed) {
    // The caller's transformation wins and runs in the caller's direction. The default is looked
    // up only if the hint asks for it, and it brings its own direction, which replaces the
    // caller's.
    if (transformation) {
      m_transformation = ComPtr<ITransformation>(transformation);
    } else if (hint & c_HintDefaultTransform) {
      ITransformation* found = nullptr;
      kovaTransformDirection foundDirection = direction;
      // The lookup's pending record for a scaling object is no failure of the projection,
      // which scales by itself.
      ErrorRecordScope keepRecord;
      HRESULT hr = GeometryEnvironmentStatics::s_GetDefaultGeoTransforms(m_sourceGcs.Get(), m_targetGcs.Get(),
                                                                         &found, &foundDirection);
      if (found) {
        // Attach takes over the reference the lookup returned, without adding another.
        m_transformation.Attach(found);
        m_direction = foundDirection;
      }
      // The lookup answers S_FALSE even when it hands back a unit scaling, so this flag can be set
      // while m_transformation is not null.
      m_datumFree = hr != S_OK;
    }
    // Without a transformation object the angles still change unit: the plan scales them.
    if (!m_transformation) {
      double f = 1;
      if (SUCCEEDED(m_sourceGcs->get_AngularConversionFactor(m_targetGcs.Get(), &f)) && std::isfinite(f) && f > 0 &&
          std::fabs(f - 1) > 1e-6)
        m_unitScale = f;
    }
  }

  if (m_targetPcs) {
    if (hint & c_HintClipTarget) {
      WKSEnvelope box = WKS::EmptyEnvelope();
      VARIANT_BOOL keep = VARIANT_TRUE;
      ComPtr<IGeometry> polygon;
      if (SUCCEEDED(m_targetPcs->GetHorizon(&box, &keep, polygon.Address()))) {
        m_targetHorizon.Load(box, keep, polygon.Get());
        m_clipTarget = true;
      }
      g_GetGCSParams(m_targetPcs.Get(), &m_targetHalfTurn, nullptr);
    }
  } else {
    double left = 0;
    // The left edge and half turn define the window WrapTarget uses, so they are needed for a
    // geographic target only.
    if (m_targetGcs && SUCCEEDED(m_targetGcs->get_LeftLongitude(VARIANT_FALSE, &left)) && std::isfinite(left))
      m_targetLeft = left;
    g_GetGCSParams(m_targetGcs.Get(), &m_targetHalfTurn, nullptr);
  }
}

void PointProjectionPlan::TransformGeographic(LONG count, WKSPoint* points) const {
  if (count <= 0) return;
  if (m_transformation) {
    // A WKSPoint is read as two consecutive doubles, X then Y, and the result overwrites the
    // input.
    double* xy = reinterpret_cast<double*>(points);
    m_transformation->TransformPointsFF(m_direction, count, xy, xy);
  } else if (m_unitScale != 1) {
    for (LONG i = 0; i < count; ++i) {
      points[i].X *= m_unitScale;
      points[i].Y *= m_unitScale;
    }
  }
}

// The half-open window [L, L + 2h): once each, which covers every longitude the engine gives
// (within a turn of the window); NaN stays NaN.
void PointProjectionPlan::WrapTarget(LONG count, WKSPoint* points) const {
  // With a left edge of -180 and a half turn of 180, 190 becomes -170 and 180 becomes -180, while
  // -180 stays.
  const double turn = 2 * m_targetHalfTurn;
  const double right = m_targetLeft + turn;
  for (LONG i = 0; i < count; ++i) {
    double& x = points[i].X;
    if (x < m_targetLeft)
      x += turn;
    else if (x >= right)
      x -= turn;
  }
}

namespace {

// Moves once into the horizon's longitude range (both bounds inside).
inline void IntoHorizon(WKSPoint& p, const WKSEnvelope& h, double turn) {
  // Unlike WrapTarget, this leaves a point on the eastern bound alone: in a horizon from -180 to
  // 180, 180 stays and 190 becomes -170.
  if (p.X < h.XMin)
    p.X += turn;
  else if (p.X > h.XMax)
    p.X -= turn;
}

}  // namespace

// Returns how many points at the front of the array are valid. Dropped points are overwritten by
// later ones: order is kept, but a point's index no longer tells which input it was, and what lies
// behind the returned count is left over. Callers that need the match by index use RunEach.
LONG PointProjectionPlan::RunArray(LONG count, WKSPoint* points, bool wrapLongitudes) const {
  if (count <= 0 || !points) return count < 0 ? 0 : count;
  if (m_identity) return count;
  if (m_sourcePcs) {
    if (m_clipSource) {
      LONG kept = 0;
      for (LONG i = 0; i < count; ++i)
        if (m_sourceHorizon.Keeps(points[i])) points[kept++] = points[i];
      // Later steps see only the kept points, so count has to shrink before the engine is called.
      count = kept;
      if (count == 0) return 0;
    }
    HRESULT hr = m_targetPcs ? m_sourcePcs->Inverse(count, points)
                             : m_sourcePcs->InverseWithShift(m_inverseShift, count, points);
    if (hr == S_FALSE) return 0;
  }
  TransformGeographic(count, points);
  if (!m_targetPcs) {
    if (wrapLongitudes) WrapTarget(count, points);
    return count;
  }
  if (m_clipTarget) {
    const WKSEnvelope& h = m_targetHorizon.Envelope();
    const double turn = 2 * m_targetHalfTurn;
    LONG kept = 0;
    for (LONG i = 0; i < count; ++i) {
      WKSPoint p = points[i];
      // The turn comes before the horizon test, because a longitude that is one turn off would
      // otherwise be dropped although it names a place inside.
      IntoHorizon(p, h, turn);
      if (m_targetHorizon.Keeps(p)) points[kept++] = p;
    }
    count = kept;
    if (count == 0) return 0;
  }
  // Anything but S_OK from the projection gives up the whole batch.
  return m_targetPcs->Forward(count, points) == S_OK ? count : 0;
}

// Keeps each point in its slot and returns how many came through. For an identity plan the points
// are not touched, only counted.
LONG PointProjectionPlan::RunEach(LONG count, WKSPoint* points, bool wrapLongitudes) const {
  if (count <= 0 || !points) return 0;
  LONG kept = 0;
  if (m_identity) {
    for (LONG i = 0; i < count; ++i) kept += !WKS::IsEmpty(points[i]);
    return kept;
  }
  // Points the engine is not to see (not finite, outside the source horizon) are NaN from
  // here on; the engine keeps NaN as NaN.
  for (LONG i = 0; i < count; ++i)
    if (!Finite(points[i]) || (m_sourcePcs && m_clipSource && !m_sourceHorizon.Keeps(points[i]))) MarkLost(points[i]);
  if (m_sourcePcs) {
    if (m_targetPcs)
      m_sourcePcs->Inverse(count, points);
    else
      m_sourcePcs->InverseWithShift(m_inverseShift, count, points);
  }
  TransformGeographic(count, points);
  if (!m_targetPcs) {
    if (wrapLongitudes) WrapTarget(count, points);
  } else {
    if (m_clipTarget) {
      const WKSEnvelope& h = m_targetHorizon.Envelope();
      const double turn = 2 * m_targetHalfTurn;
      for (LONG i = 0; i < count; ++i) {
        // Points lost earlier are passed over, since there is no longitude left to turn.
        if (!Finite(points[i])) continue;
        IntoHorizon(points[i], h, turn);
        if (!m_targetHorizon.Keeps(points[i])) MarkLost(points[i]);
      }
    }
    m_targetPcs->Forward(count, points);
  }
  // The final pass decides by the coordinates and not by the engine's results, so one bad point
  // does not cost the others. A point with one bad coordinate is made empty as a whole.
  for (LONG i = 0; i < count; ++i) {
    if (Finite(points[i]))
      ++kept;
    else
      MarkLost(points[i]);
  }
  return kept;
}

// ---- Statics ------------------------------------------------------------------------------

LONG GeometryEnvironmentStatics::s_ProjectWKSPoints(ISpatialReference* from, ISpatialReference* to,
                                                    kovaTransformDirection direction, ITransformation* transformation,
                                                    LONG count, WKSPoint* points, LONG hint, bool wrapLongitudes) {
  // The cheap exits come before a plan is built. Only identical pointers are caught here; Prepare
  // finds one object behind two interfaces and equal systems.
  if (hint == c_HintNothing || count <= 0 || !from || !to || from == to) return count < 0 ? 0 : count;
  PointProjectionPlan plan;
  plan.Prepare(from, to, direction, transformation, hint);
  return plan.RunArray(count, points, wrapLongitudes);
}

// S_OK means a registered transformation was found. S_FALSE means none was, yet the output may
// hold a unit scaling, so callers must test the pointer as well as the result. Whatever is
// returned carries a reference the caller has to release.
HRESULT GeometryEnvironmentStatics::s_GetDefaultGeoTransforms(IGeographicCoordinateSystem* from,
                                                              IGeographicCoordinateSystem* to,
                                                              ITransformation** transformation,
                                                              kovaTransformDirection* direction) {
  if (!transformation) return E_POINTER;
  *transformation = nullptr;
  // Runs before the globals are read for the factory. If there is still none, the answer is
  // S_FALSE with a null transformation.
  SetupSpatialReferenceEnvironment();
  ISpatialReferenceFactory2* factory = GetGlobals()->spatialReferenceFactory;
  if (!factory) return S_FALSE;
  if (from && to) {
    // The environment's default set, reached through its interfaces like any client would. A
    // lookup that fails finds nothing; its record is no failure of the caller's.
    ErrorRecordScope lookupRecord;
    ComPtr<IGeoTransformationOperationSet> defaults;
    ComPtr<IGeoTransformation> found;
    kovaTransformDirection foundDirection = kovaTransformForward;
    if (SUCCEEDED(factory->get_GeoTransformationDefaults(defaults.Address())) && defaults &&
        SUCCEEDED(defaults->Get(from, to, &foundDirection, found.Address())) && found) {
      *transformation = found.Detach();
      if (direction) *direction = foundDirection;
      return S_OK;
    }
  }
  // None entered: systems whose angular units differ get a planar affine scaling between the
  // units (made by class identifier: this layer knows no transformation class). Still S_FALSE,
  // as no datum shift is found.
  ComPtr<IGeographicCoordinateSystem2> source, target;
  double f = 1;
  if (from && to && SUCCEEDED(source.QueryFrom(from)) && SUCCEEDED(target.QueryFrom(to)) &&
      SUCCEEDED(source->get_AngularConversionFactor(target.Get(), &f)) && std::isfinite(f) &&
      std::fabs(f - 1) >= 1e-6) {
    ComPtr<IAffineTransformation2D> scaling;
    HRESULT hr = scaling.CreateInstance(CLSID_AffineTransformation2D);
    if (FAILED(hr)) return hr;
    scaling->Scale(f, f);
    ComPtr<ITransformation> t;
    if (FAILED(hr = t.QueryFrom(scaling.Get()))) return hr;
    *transformation = t.Detach();
    // The factor leads from the first system to the second, so the scaling always runs forward.
    if (direction) *direction = kovaTransformForward;
  }
  return S_FALSE;
}

// Tells how many coordinate units make one metre. For a projected system in feet of 0.3048 m this
// is 1 / 0.3048, about 3.28. Without a usable unit the answer is 1 and unitsUnknown is set, so a
// caller can tell that from real metres.
double GeometryEnvironmentStatics::s_UnitsPerMeter(ISpatialReference* spatialReference, bool* unitsUnknown) {
  if (unitsUnknown) *unitsUnknown = false;
  if (spatialReference) {
    ComPtr<IProjectedCoordinateSystem> pcs;
    ComPtr<IGeographicCoordinateSystem> gcs;
    double factor = c_WKSNaN;
    if (SUCCEEDED(pcs.QueryFrom(spatialReference))) {
      ComPtr<ILinearUnit> unit;
      if (SUCCEEDED(pcs->get_CoordinateUnit(unit.Address())) && unit && SUCCEEDED(unit->get_ConversionFactor(&factor)) &&
          factor > 0 && std::isfinite(factor))
        return 1 / factor;
    } else if (SUCCEEDED(gcs.QueryFrom(spatialReference))) {
      ComPtr<IAngularUnit> unit;
      if (SUCCEEDED(gcs->get_CoordinateUnit(unit.Address())) && unit &&
          SUCCEEDED(unit->get_ConversionFactor(&factor)) && factor > 0 && std::isfinite(factor))
        return (NumericConstants::Pi / 20000000.0) / factor;
    }
  }
  if (unitsUnknown) *unitsUnknown = true;
  return 1.0;
}

// Brings an envelope into the system's longitude window and returns the number of pieces written,
// 0 to 2; pieces needs room for two. With a window from -180 to 180, longitudes 170 to 190 give
// -180 to -170 and 170 to 180. An empty or non-finite envelope gives 0.
int GeometryEnvironmentStatics::s_ClipToGCSHorizon(WKSEnvelope e, IGeographicCoordinateSystem2* gcs,
                                                  WKSEnvelope* pieces) {
  if (!pieces || WKS::IsEmpty(e) || !std::isfinite(e.XMin) || !std::isfinite(e.XMax) || !std::isfinite(e.YMin) ||
      !std::isfinite(e.YMax))
    return 0;
  double h = 180, tol = 0, left = -180;
  g_GetGCSParams(gcs, &h, &tol);
  if (!gcs || FAILED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)) || !std::isfinite(left)) left = -h;
  const double F = 2 * h, R = left + F, W = e.XMax - e.XMin;
  // Whole turns in closed form; the one-step checks after them catch rounding.
  if (e.XMax <= left + tol) {
    // With a left edge of -180, no tolerance and XMax at -900, this adds floor(720 / 360) + 1 = 3
    // turns and reaches 180.
    e.XMax += (std::floor((left + tol - e.XMax) / F) + 1) * F;
    if (e.XMax <= left + tol) e.XMax += F;
  }
  // XMin and XMax are rebuilt from the stored width after each shift, so that the envelope moves
  // as a whole.
  e.XMin = e.XMax - W;
  if (e.XMin >= R - tol) {
    e.XMin -= (std::floor((e.XMin - (R - tol)) / F) + 1) * F;
    if (e.XMin >= R - tol) e.XMin -= F;
  }
  e.XMax = e.XMin + W;
  // The part west of the window reappears one turn further east: -190 to -170 gives -180 to -170
  // and 170 to 180.
  if (e.XMin < left - tol) {
    pieces[0] = {left, e.YMin, e.XMax, e.YMax};
    pieces[1] = {e.XMin + F, e.YMin, R, e.YMax};
    return 2;
  }
  if (e.XMax <= R + tol) {
    pieces[0] = e;
    return 1;
  }
  pieces[0] = {left, e.YMin, e.XMax - F, e.YMax};
  pieces[1] = {e.XMin, e.YMin, R, e.YMax};
  return 2;
}

HRESULT GeometryEnvironmentStatics::s_PolesInEnvelope(const WKSEnvelope* envelope, IProjectedCoordinateSystem4* pcs,
                                                      int* byLocation, int* byGeometry) {
  int location = 0, geometry = 0;
  // The callback accepts every point offered, so the envelope alone limits the search. A null
  // envelope or system skips it and both outputs become 0, still with S_OK.
  if (envelope && pcs) g_CollectPoles(pcs, *envelope, [](const WKSPoint&) { return true; }, location, geometry);
  if (byLocation) *byLocation = location;
  if (byGeometry) *byGeometry = geometry;
  return S_OK;
}

}  // namespace KOVA

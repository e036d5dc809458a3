// Projection hints: what a projection of a geometry from this coordinate system to another
// runs into, decided cheaply where nothing needs projecting, and the default geographic
// transformation between the two.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "obcore/wks.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "vexa/clsid.h"
#include "vexa/geotransformation.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"

namespace KOVA {

namespace {

// What a hint says when the projection has nothing to do or nothing to try.
constexpr LONG kHintNothingToProject = 16;
constexpr LONG kHintNothingToTry = 7;

// Whether target is one of self's own views, or another view of the same object.
bool SameObject(std::initializer_list<ISpatialReference*> views, ISpatialReference* target) {
  for (ISpatialReference* view : views)
    if (view == target) return true;
  ComPtr<IUnknown> ia, ib;
  if (FAILED(ia.QueryFrom(*views.begin())) || FAILED(ib.QueryFrom(target))) return false;
  return ia.Get() == ib.Get();
}

// The steps both classes share before a trial projection. Answers true with *hint set when
// the hint is decided; equalTo tells whether the target equals the source system.
template <class EqualTo>
bool DecideWithoutTrial(std::initializer_list<ISpatialReference*> self, IGeometry* geometry,
                        ISpatialReference* target, LONG* hint, EqualTo equalTo) {
  if (!target) {
    *hint = kHintNothingToProject;
    return true;
  }
  {
    ComPtr<IUnknownCoordinateSystem> unknown;
    if (SUCCEEDED(unknown.QueryFrom(target))) {
      *hint = kHintNothingToProject;
      return true;
    }
  }
  bool equal;
  {
    // Equality is a question here: a comparison that cannot answer leaves no record.
    ErrorRecordScope scope;
    equal = SameObject(self, target) || equalTo();
  }
  if (equal) {
    *hint = kHintNothingToProject;
    return true;
  }
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (!geometry || geometry->get_IsEmpty(&empty) == S_OK) {
    *hint = kHintNothingToTry;
    return true;
  }
  return false;
}

// The polycurve projection's explore mode: 0x268 plus bit 1 and/or bit 2 for what it met.
constexpr HRESULT kExplore1 = 0x269, kExplore2 = 0x26A, kExplore3 = 0x26B;
// The projection hints of the two runs: an ordinary projection and an explore run.
constexpr LONG kHintProject = 7, kHintExplore = 8;
// Bit value 4 of the incoming hint asks for the default geographic transformation too.
constexpr LONG kHintFindTransformation = 4;

// The ring that stands for a geometry other than a polyline or polygon: the rectangle of
// `box` in `sr`, with sides of at most maxSegment (0: not densified). A flat box is widened
// by the reference's tolerance, so that the ring still has four distinct sides to project.
HRESULT RectangleRing(const WKSEnvelope& box, ISpatialReference* sr, double maxSegment, IGeometry5** ring) {
  WKSEnvelope e = box;
  if (std::fmin(e.XMax - e.XMin, e.YMax - e.YMin) <= 0.0) {
    double d = 0.0;
    ComPtr<ISpatialReferenceTolerance> tolerance;
    if (sr && SUCCEEDED(tolerance.QueryFrom(sr))) tolerance->get_XYTolerance(&d);
    if (!(d > 0) || !std::isfinite(d)) d = 1e-5;
    if (e.XMax - e.XMin <= 0.0) {
      e.XMin -= d;
      e.XMax += d;
    }
    if (e.YMax - e.YMin <= 0.0) {
      e.YMin -= d;
      e.YMax += d;
    }
  }
  ComPtr<IEnvelope> envelope;
  HRESULT hr = envelope.CreateInstance(CLSID_Envelope);
  if (FAILED(hr) || FAILED(hr = envelope->PutCoords(e.XMin, e.YMin, e.XMax, e.YMax)) ||
      FAILED(hr = envelope->putref_SpatialReference(sr)))
    return hr;
  ComPtr<IGeometry5> polygon;
  ComPtr<ISegmentCollection> segments;
  if (FAILED(hr = polygon.CreateInstance(CLSID_Polygon)) || FAILED(hr = segments.QueryFrom(polygon.Get())) ||
      FAILED(hr = segments->SetRectangle(envelope.Get())))
    return hr;
  if (maxSegment > 0 && std::isfinite(maxSegment)) {
    ComPtr<IPolycurve> curve;
    if (FAILED(hr = curve.QueryFrom(polygon.Get())) || FAILED(hr = curve->Densify(maxSegment, 0.0))) return hr;
  }
  *ring = polygon.Detach();
  return S_OK;
}

// The geometry's envelope, or the geometry itself when it is one.
HRESULT EnvelopeOf(IGeometry* geometry, WKSEnvelope* box) {
  ComPtr<IEnvelope> envelope;
  HRESULT hr = S_OK;
  if (FAILED(envelope.QueryFrom(geometry)) && FAILED(hr = geometry->get_Envelope(envelope.Address()))) return hr;
  if (!envelope) return E_FAIL;
  return envelope->QueryWKSCoords(box);
}

// The copy the trial projects: a polyline or polygon cloned; anything else stands in as a
// ring around its envelope, made by `ring` from the geometry's envelope.
template <class MakeRing>
HRESULT TrialCopy(IGeometry* geometry, MakeRing ring, IGeometry5** copy) {
  *copy = nullptr;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = geometry->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  if (type == kovaGeometryPolyline || type == kovaGeometryPolygon) {
    ComPtr<IClone> source, clone;
    if (FAILED(hr = source.QueryFrom(geometry)) || FAILED(hr = source->Clone(clone.Address()))) return hr;
    ComPtr<IGeometry5> result;
    if (FAILED(hr = result.QueryFrom(clone.Get()))) return hr;
    *copy = result.Detach();
    return S_OK;
  }
  WKSEnvelope box;
  if (FAILED(hr = EnvelopeOf(geometry, &box))) return hr;
  return ring(box, copy);
}

// A failed trial hands out no transformation: the caller releases nothing it did not get.
HRESULT TrialAnswer(HRESULT hr, kovaTransformDirection* direction, ITransformation** transformation) {
  if (SUCCEEDED(hr)) return S_OK;
  if (*transformation) (*transformation)->Release();
  *transformation = nullptr;
  *direction = kovaTransformForward;
  return hr;
}

// The trial itself: the copy goes into the source system (an ordinary projection whose
// failure is no answer), the transformation is looked for when asked, and the copy is tried
// towards the target in explore mode. Answers the trial's result.
template <class FindTransformation>
HRESULT RunTrial(IGeometry5* copy, ISpatialReference* source, ISpatialReference* target, bool findTransformation,
                 FindTransformation find, kovaTransformDirection* direction, ITransformation** transformation) {
  {
    ErrorRecordScope quiet;
    copy->ProjectEx5(source, kovaTransformForward, nullptr, VARIANT_FALSE, 0.0, 0.0, kHintProject);
  }
  if (findTransformation) {
    ErrorRecordScope quiet;
    find();
  }
  return copy->ProjectEx5(target, *direction, *transformation, VARIANT_FALSE, 0.0, 0.0, kHintExplore);
}

}  // namespace

HRESULT GeographicCoordinateSystem::ProjectionHint(IGeometry* geometry, ISpatialReference* target,
                                                   kovaTransformDirection* direction,
                                                   ITransformation** transformation, LONG* hint) {
  if (!hint || !direction || !transformation) return E_POINTER;
  *transformation = nullptr;
  *direction = kovaTransformForward;
  const bool decided =
      DecideWithoutTrial({static_cast<ISpatialReference3*>(this), static_cast<IGeographicCoordinateSystem2*>(this)}, geometry, target, hint, [&] {
        VARIANT_BOOL equal = VARIANT_FALSE;
        return IsEqualLeftLongitude(target, VARIANT_FALSE, &equal) == S_OK && equal == VARIANT_TRUE;
      });
  if (decided) return S_OK;
  // The trial projects a copy of the geometry in the geometry projection's explore mode; any
  // answer but S_OK says the projection meets something (hint 2).
  const bool find = (*hint & kHintFindTransformation) != 0;
  ISpatialReference* self = static_cast<ISpatialReference3*>(this);
  ComPtr<IGeometry5> copy;
  HRESULT hr = TrialCopy(
      geometry,
      [&](WKSEnvelope box, IGeometry5** ring) -> HRESULT {
        // Longitudes beyond 400 degrees and latitudes beyond the poles add nothing to try.
        double halfTurn = std::nan(""), smallAngle = std::nan("");
        HRESULT phr = GetGCSParams(&halfTurn, &smallAngle);
        if (FAILED(phr)) return phr;
        const double wide = 2.2222222222222223 * halfTurn;
        box.XMin = std::max(box.XMin, -wide);
        box.XMax = std::min(box.XMax, wide);
        box.YMin = std::max(box.YMin, -halfTurn);
        box.YMax = std::min(box.YMax, halfTurn);
        if (box.XMin > box.XMax || box.YMin > box.YMax) box = WKS::EmptyEnvelope();
        return RectangleRing(box, self, halfTurn / 60, ring);
      },
      copy.Address());
  if (SUCCEEDED(hr))
    hr = RunTrial(copy.Get(), self, target, find, [&] { FindGeoTransformation(target, direction, transformation); },
                  direction, transformation);
  *hint = hr == S_OK ? 0 : 2;
  return TrialAnswer(hr, direction, transformation);
}

// The thread's default operation set holds what is found. Systems whose angular units differ
// and that have no entry would be given a 2D affine scaling, which comes with the 2D/3D
// transformations: until then nothing is found for them either.
void GeographicCoordinateSystem::FindGeoTransformation(ISpatialReference* target,
                                                       kovaTransformDirection* direction,
                                                       ITransformation** transformation) {
  if (transformation) *transformation = nullptr;
  if (direction) *direction = kovaTransformForward;
  if (!transformation || !target) return;
  ComPtr<IGeographicCoordinateSystem> to;
  if (FAILED(to.QueryFrom(target))) {
    ComPtr<IProjectedCoordinateSystem> pcs;
    if (FAILED(pcs.QueryFrom(target)) || FAILED(pcs->get_GeographicCoordinateSystem(to.Address())) || !to) return;
  }
  SetupSpatialReferenceEnvironment();
  ISpatialReferenceFactory2* factory = GetGlobals()->spatialReferenceFactory;
  if (!factory) return;
  // Nothing found is no failure: a refusing lookup leaves no record behind.
  ErrorRecordScope lookupRecord;
  ComPtr<IGeoTransformationOperationSet> defaults;
  ComPtr<IGeoTransformation> found;
  kovaTransformDirection foundDirection = kovaTransformForward;
  if (SUCCEEDED(factory->get_GeoTransformationDefaults(defaults.Address())) && defaults &&
      SUCCEEDED(defaults->Get(static_cast<IGeographicCoordinateSystem2*>(this), to.Get(), &foundDirection,
                              found.Address())) &&
      found) {
    *transformation = found.Detach();
    if (direction) *direction = foundDirection;
  }
}

HRESULT ProjectedCoordinateSystem::ProjectionHint(IGeometry* geometry, ISpatialReference* target,
                                                  kovaTransformDirection* direction, ITransformation** transformation,
                                                  LONG* hint) {
  if (!hint || !direction || !transformation) return E_POINTER;
  *transformation = nullptr;
  *direction = kovaTransformForward;
  const bool decided =
      DecideWithoutTrial({static_cast<ISpatialReference3*>(this), static_cast<IProjectedCoordinateSystem5*>(this),
                          static_cast<IProjectedCoordinateSystem4GEN*>(this)},
                         geometry, target, hint, [&] {
        VARIANT_BOOL equal = VARIANT_FALSE;
        if (IsEqualLeftLongitude(target, VARIANT_FALSE, &equal) == S_OK && equal == VARIANT_TRUE) return true;
        ComPtr<IProjectedCoordinateSystem2> projected;
        if (FAILED(projected.QueryFrom(target))) return false;
        equal = VARIANT_FALSE;
        return IsEqualNoNames(projected.Get(), &equal) == S_OK;
      });
  if (decided) return S_OK;
  const bool find = (*hint & kHintFindTransformation) != 0;
  ISpatialReference* self = static_cast<ISpatialReference3*>(this);
  ComPtr<IGeometry5> copy;
  HRESULT hr = TrialCopy(
      geometry,
      [&](WKSEnvelope box, IGeometry5** ring) -> HRESULT {
        // The ring stays in the geometry's own reference; the first projection brings it here.
        ComPtr<ISpatialReference> own;
        geometry->get_SpatialReference(own.Address());
        const double perimeter = 2 * ((box.XMax - box.XMin) + (box.YMax - box.YMin));
        return RectangleRing(box, own.Get(), perimeter / 40, ring);
      },
      copy.Address());
  if (FAILED(hr)) return hr;
  {
    ErrorRecordScope quiet;  // the geographic part is made here when it is not yet
    UpdateGCS();
  }
  hr = RunTrial(
      copy.Get(), self, target, find,
      [&] {
        if (m_gcs) m_gcs->FindGeoTransformation(target, direction, transformation);
      },
      direction, transformation);
  switch (hr) {
    case S_OK: *hint = 0; break;
    case kExplore1: *hint = 1; break;
    case kExplore2: *hint = 2; break;
    case kExplore3: *hint = 3; break;
    default: break;  // another answer leaves the hint as it came in
  }
  return TrialAnswer(hr, direction, transformation);
}

}  // namespace KOVA

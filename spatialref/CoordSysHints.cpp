// Projection hints: what a projection of a geometry from this coordinate system to another
// runs into, decided cheaply where nothing needs projecting, and the default geographic
// transformation between the two.
#include <initializer_list>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"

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
  // The trial projects a copy of the geometry in the geometry projection's explore mode.
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISpatialReference3);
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
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISpatialReference3);
}

/*
 * Turns numeric codes into spatial-reference objects and manages the cache entries behind
 * coordinate systems. Units, spheroids, datums, prime meridians, projections, parameters and
 * vertical systems take one path: the engine looks the code up, and a new component takes over the
 * definition found. Geographic and projected systems take another, through CreateSystem, where the
 * object is built over a counted entry of m_cache. The singleton manager methods give other
 * callers that same cache, with entries passed as integers. Work that reaches the engine or the
 * cache runs inside vxGuard, under the IID of the interface the error is reported for.
 */
#include "spatialref/SpatialReferenceEnvironment.h"

#include <new>

#include "spatialref/CoordSysErrors.h"
#include "spatialref/Datum.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/Parameter.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/Projection.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/Spheroid.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "spatialref/VerticalDatum.h"
#include "vexa/clsid.h"

namespace KOVA {

// ---- UnknownSingletonAuto ----------------------------------------------------------------

ULONG UnknownSingletonAuto::InternalRelease() {
  ISingleton* factory = m_factory;  // read first: past the release the object may be gone
  ULONG n = Unknown::InternalRelease();
  // One left: perhaps only the factory's. The factory compares with the count it recorded at
  // creation and, when they agree, drops its reference, which destroys the object.
  if (n == 1 && factory) factory->ReleaseInstanceIfUnused();
  // The count was taken before the factory looked at it, so a caller can receive 1 although the
  // object has just been destroyed. From the factory call on, only locals may be used here.
  return n;
}

// ---- the environment ---------------------------------------------------------------------

SpatialReferenceEnvironment::SpatialReferenceEnvironment(IUnknown* outer)
    : UnknownSingletonAuto(outer), m_cache(GetCurrentThreadId()), m_thread(GetCurrentThreadId()) {}

SpatialReferenceEnvironment::~SpatialReferenceEnvironment() {
  // The object base holds the count far from zero while it destroys, so references taken and
  // given back during the clean-up cannot destroy it twice. The cache's entries stay with
  // their holders; the cache frees only those nobody holds.
  Cleanup();
}

HRESULT SpatialReferenceEnvironment::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<vxPart<ISpatialReferenceFactory3, ISpatialReferenceFactory, ISpatialReferenceFactory2>,
                                 ISpatialReferenceSingletonManager, ISpatialReferenceFactoryImpl>(this, iid, out);
  // S_OK ends the search; whatever else vxQueryInterfaces answers, the base is asked and its
  // result is the one returned. ComponentClass differs: it goes on to its base only for S_FALSE.
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT SpatialReferenceEnvironment::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_SpatialReferenceEnvironment;
  return S_OK;
}

// Each field is null before its set is released, so a call that comes back in during Release, or a
// later second call, finds nothing left to release and cannot drop a reference twice.
void SpatialReferenceEnvironment::Cleanup() {
  // Fields first: releasing a set can release coordinate systems, which reach this object.
  if (IUnknown* set = m_predefinedTransformations) {
    m_predefinedTransformations = nullptr;
    set->Release();
  }
  if (IUnknown* set = m_defaultOperationSet) {
    m_defaultOperationSet = nullptr;
    set->Release();
  }
}

// ---- components by code -------------------------------------------------------------------

namespace {

// Unit codes by block: angular 9100-9199 and 209100-209199, linear 9000-9099, 109000-109099
// and 209000-209099; the 109000 block has no angular range.
enum class UnitKind { None, Angular, Linear };

// Integer division drops the last two digits: 9102 gives block 91, angular; 109001 gives 1090,
// linear; 109101 gives 1091, which matches nothing and yields None.
UnitKind KindOfUnitCode(LONG code) {
  const LONG block = code / 100;
  if (code < 0) return UnitKind::None;
  if (block == 91 || block == 2091) return UnitKind::Angular;
  if (block == 90 || block == 1090 || block == 2090) return UnitKind::Linear;
  return UnitKind::None;
}

}  // namespace

// The engine definition of a code as a new component; unknown codes fail with message.
#define VX_COMPONENT_BY_CODE(Class, lookup, iid, out, message, errorIid)                              \
  do {                                                                                                \
    if (!(out)) return E_POINTER;                                                                     \
    *(out) = nullptr;                                                                                 \
    return vxGuard(this, errorIid, [&]() -> HRESULT {                                                 \
      qv_struct_t* definition = lookup(code);                                                         \
      if (!definition) return Error(E_INVALIDARG, message, 0, errorIid);                              \
      return vxHandOut(new (std::nothrow) Class(nullptr, code, definition), definition, iid,          \
                       reinterpret_cast<void**>(out));                                               \
    });                                                                                               \
  } while (false)

// The pointer stored is the one for IAngularUnit or ILinearUnit, written through an IUnit**. That
// works only while both interfaces begin with IUnit's methods; the same holds for the other casts
// of this kind below.
HRESULT SpatialReferenceEnvironment::CreateUnit(LONG code, IUnit** unit) {
  if (!unit) return E_POINTER;
  *unit = nullptr;
  const UnitKind kind = KindOfUnitCode(code);
  // A code outside the blocks is refused before the engine is asked, because without a range there
  // is no class to build. Inside a block the call does not fail for an unknown code, unlike the
  // other component methods.
  if (kind == UnitKind::None) return Error(E_INVALIDARG, VX_MSG_XML_DEFINITION_UNKNOWN, 0, IID_ISpatialReferenceFactory);
  return vxGuard(this, IID_ISpatialReferenceFactory, [&]() -> HRESULT {
    // The range decides the class: a code the engine does not know gives an undefined unit
    // that carries the code.
    qv_struct_t* definition = qv_factory_unit(code);
    if (kind == UnitKind::Angular)
      return vxHandOut(new (std::nothrow) AngularUnit(nullptr, code, definition), definition, IID_IAngularUnit,
                       reinterpret_cast<void**>(unit));
    return vxHandOut(new (std::nothrow) LinearUnit(nullptr, code, definition), definition, IID_ILinearUnit,
                     reinterpret_cast<void**>(unit));
  });
}

HRESULT SpatialReferenceEnvironment::CreateSpheroid(LONG code, ISpheroid** spheroid) {
  // The macro reads the parameter `code` by name and returns on each of its paths, so the method
  // has no return of its own and nothing placed after the macro would run.
  VX_COMPONENT_BY_CODE(Spheroid, qv_factory_spheroid, IID_ISpheroid, spheroid, VX_MSG_FACTORY_SPHEROID_UNKNOWN,
                       IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreateDatum(LONG code, IDatum** datum) {
  VX_COMPONENT_BY_CODE(Datum, qv_factory_datum, IID_IDatum, datum, VX_MSG_FACTORY_DATUM_UNKNOWN,
                       IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePrimeMeridian(LONG code, IPrimeMeridian** primeMeridian) {
  VX_COMPONENT_BY_CODE(PrimeMeridian, qv_factory_primem, IID_IPrimeMeridian, primeMeridian,
                       VX_MSG_FACTORY_PRIMEM_UNKNOWN, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreateProjection(LONG code, IProjection** projection) {
  VX_COMPONENT_BY_CODE(Projection, qv_factory_projection, IID_IProjection, projection,
                       VX_MSG_FACTORY_PROJECTION_UNKNOWN, IID_ISpatialReferenceFactory);
}

// The interface asked for is IParameterEdit although the caller receives an IParameter*, so
// IParameterEdit has to begin with IParameter's methods.
HRESULT SpatialReferenceEnvironment::CreateParameter(LONG code, IParameter** parameter) {
  // The parameter owns its engine handle (Parameter's default).
  VX_COMPONENT_BY_CODE(Parameter, qv_factory_parameter, IID_IParameterEdit, parameter,
                       VX_MSG_FACTORY_PARAMETER_UNKNOWN, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreateVerticalDatum(LONG code, IVerticalDatum** datum) {
  VX_COMPONENT_BY_CODE(VerticalDatum, qv_factory_vdatum, IID_IVerticalDatum, datum,
                       VX_MSG_FACTORY_VERTICAL_DATUM_UNKNOWN, IID_ISpatialReferenceFactory3);
}

// Written out instead of using the macro, because this constructor takes only the code and the
// definition, with no outer object in front. The steps and the answers are otherwise the macro's.
HRESULT SpatialReferenceEnvironment::CreateVerticalCoordinateSystem(LONG code, IVerticalCoordinateSystem** vcs) {
  if (!vcs) return E_POINTER;
  *vcs = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    qv_struct_t* definition = qv_factory_vertcs(code);
    if (!definition) return Error(E_INVALIDARG, VX_MSG_FACTORY_VERTCS_UNKNOWN, 0, IID_ISpatialReferenceFactory3);
    return vxHandOut(new (std::nothrow) VerticalCoordinateSystem(code, definition), definition,
                     IID_IVerticalCoordinateSystem, reinterpret_cast<void**>(vcs));
  });
}

#undef VX_COMPONENT_BY_CODE

// ---- coordinate systems by code -------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::CreateSystem(LONG code, SystemKind kind, REFIID iid, void** out,
                                                  unsigned short message) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory, [&]() -> HRESULT {
    // A found entry carries a reference that belongs to this lookup. Each way out below has to
    // give it back exactly once: the wrong kind, an exception, and the normal end. A null entry
    // has nothing to give back.
    QV_COORDSYS_EX* entry = m_cache.FindCS(code);
    if (!entry) return Error(E_INVALIDARG, message, 0, IID_ISpatialReferenceFactory);
    const bool projected = qv_projcs_p(entry->coordSys) != 0;
    // Asking for Geographic with the code of a projected system finds an entry but leaves fits
    // false, so the caller gets the same message as for an unknown code. Any skips the kind test,
    // and the class is then chosen by `projected` alone.
    const bool fits = kind == SystemKind::Any || (kind == SystemKind::Projected ? projected : qv_geogcs_p(entry->coordSys) != 0);
    if (!fits) {
      // An entry made for this lookup leaves the cache again.
      m_cache.ReleaseCoordSys(entry);
      return Error(E_INVALIDARG, message, 0, IID_ISpatialReferenceFactory);
    }
    // The object takes a reference of its own; the lookup's goes back whatever happens.
    HRESULT hr;
    try {
      if (projected) {
        auto* pcs = new (std::nothrow) ProjectedCoordinateSystem(entry, nullptr);
        // QueryInterface adds the caller's reference and the Release after it drops the one from
        // construction. On success the caller holds the only one; if the interface is refused,
        // that Release destroys the object.
        hr = pcs ? pcs->QueryInterface(iid, out) : E_OUTOFMEMORY;
        if (pcs) pcs->Release();
      } else {
        auto* gcs = new (std::nothrow) GeographicCoordinateSystem(entry, nullptr);
        hr = gcs ? gcs->QueryInterface(iid, out) : E_OUTOFMEMORY;
        if (gcs) gcs->Release();
      }
    } catch (...) {
      m_cache.ReleaseCoordSys(entry);
      // Rethrown so that the enclosing vxGuard still sees the exception; the catch is here only to
      // return the lookup's reference.
      throw;
    }
    m_cache.ReleaseCoordSys(entry);
    if (FAILED(hr)) *out = nullptr;
    return hr;
  });
}

HRESULT SpatialReferenceEnvironment::CreateGeographicCoordinateSystem(LONG code, IGeographicCoordinateSystem** gcs) {
  return CreateSystem(code, SystemKind::Geographic, IID_IGeographicCoordinateSystem2, reinterpret_cast<void**>(gcs),
                      VX_MSG_FACTORY_NOT_GEOGRAPHIC);
}

HRESULT SpatialReferenceEnvironment::CreateProjectedCoordinateSystem(LONG code, IProjectedCoordinateSystem** pcs) {
  return CreateSystem(code, SystemKind::Projected, IID_IProjectedCoordinateSystem5, reinterpret_cast<void**>(pcs),
                      VX_MSG_FACTORY_NOT_PROJECTED);
}

HRESULT SpatialReferenceEnvironment::CreateSpatialReference(LONG code, ISpatialReference** reference) {
  return CreateSystem(code, SystemKind::Any, IID_ISpatialReference, reinterpret_cast<void**>(reference),
                      VX_MSG_FACTORY_COORDSYS_UNKNOWN);
}

// ---- the cache manager ------------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::FindFactoryCS(LONG code, LONG_PTR* entry) {
  if (!entry) return E_POINTER;
  *entry = 0;
  return vxGuard(this, IID_ISpatialReferenceSingletonManager, [&]() -> HRESULT {
    *entry = reinterpret_cast<LONG_PTR>(m_cache.FindCS(code));
    return S_OK;
  });
}

HRESULT SpatialReferenceEnvironment::CommitIdentity(LONG_PTR* entry) {
  if (!entry) return E_POINTER;
  return vxGuard(this, IID_ISpatialReferenceSingletonManager, [&]() -> HRESULT {
    auto* e = reinterpret_cast<QV_COORDSYS_EX*>(*entry);
    // The cache gets the address of a local and may put another entry in it, so the caller must go
    // on with the value written back, not the one passed in. If the call throws, *entry keeps its
    // old value.
    m_cache.CommitIdentity(&e);
    *entry = reinterpret_cast<LONG_PTR>(e);
    return S_OK;
  });
}

HRESULT SpatialReferenceEnvironment::CreateOwnedCS(LONG_PTR* entry) {
  if (!entry) return E_POINTER;
  return vxGuard(this, IID_ISpatialReferenceSingletonManager, [&]() -> HRESULT {
    auto* e = reinterpret_cast<QV_COORDSYS_EX*>(*entry);
    // The entry is both input and output, as in CommitIdentity: the integer is read first and
    // overwritten only after the cache has returned.
    m_cache.CreateOwnedCS(&e);
    *entry = reinterpret_cast<LONG_PTR>(e);
    return S_OK;
  });
}

HRESULT SpatialReferenceEnvironment::ReleaseCoordSys(LONG_PTR entry) {
  return vxGuard(this, IID_ISpatialReferenceSingletonManager, [&]() -> HRESULT {
    // The integer is turned back into a pointer as it stands, so it must be a value this manager
    // handed out and whose reference the caller still holds.
    m_cache.ReleaseCoordSys(reinterpret_cast<QV_COORDSYS_EX*>(entry));
    return S_OK;
  });
}

}  // namespace KOVA

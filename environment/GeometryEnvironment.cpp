/*
 * The environment is a thin COM face over the geometry kernels: it checks arguments, hands the
 * work to static dispatchers or free functions, and attaches an error record to many of the
 * refusals. Settings are not kept in the object but in the record returned by GetGlobals, where
 * the first instance also registers itself for relations, distances and set operations. Calls that
 * may throw mostly run inside vxGuard, which ends an exception as a failure code. Several methods
 * build their answer in locals and assign the outputs last, so that a failure leaves no partial
 * result with the caller.
 */
#include "environment/GeometryEnvironment.h"

#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/collections/GeometryFactory.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry/engine/EngineCut.h"
#include "geometry/engine/OffsetConstruct.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/Operand3DReader.h"
#include "geometry/operators/RelationalDispatch.h"
#include "geometry/operators/TopologicalDispatch.h"
#include "geometry/segments/ConstructArcImpl.h"
#include "geometry/segments/SegmentPairDispatch.h"
#include "geometry/segments/TangentConstruction.h"
#include "geometry/segments/TurnDirection.h"
#include "kernel/DomainExtent.h"
#include "kernel/PropertyEncoding3D.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/geometry3d.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

// Message ids handed to Error as its second argument, next to the result code; other ids used
// below come from the included headers.
enum : unsigned short {
  c_msgDiceLimit = 364,
  c_msgDensifyTolerance = 365,
  c_msgNoShapeClass = 284,
  c_msgNotByteArray = 465,
  c_msgExtentTooWide = 245,
  c_msgNoFillet = 559,
  c_msgMergeTypes = 295,
  c_msgMergeType = 296,
  c_msgMergeConflict = 297,
  c_msgMergeAdditions = 298,
};

// VARIANT_TRUE is -1, so a C++ bool, which converts to 1, has to be mapped and not merely cast.
VARIANT_BOOL AsBool(bool flag) { return flag ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

GeometryEnvironment::GeometryEnvironment(IUnknown* outer) : Unknown(outer) {
  ThreadGlobals* g = GetGlobals();
  // Only the first instance registers; a later one leaves the record as it is. The three pointers
  // are set as a group, which is why testing one of them is enough.
  if (!g->environmentRelations) {
    g->environmentRelations = this;
    g->environmentDistances = this;
    g->environmentSetOperations = this;
  }
}

GeometryEnvironment::~GeometryEnvironment() {
  // The instance may end on another thread than its own (at the factory's end): only the
  // record that names it forgets it.
  ThreadGlobals* g = PeekGlobals();
  // The cast matters: with several base classes, the address of the IRelationalOperatorImpl part
  // can differ from that of the object, and the record holds the former. A match on this one
  // pointer clears all three, as the constructor set them together. PeekGlobals may answer null,
  // hence the test on g.
  if (g && g->environmentRelations == static_cast<IRelationalOperatorImpl*>(this)) {
    g->environmentRelations = nullptr;
    g->environmentDistances = nullptr;
    g->environmentSetOperations = nullptr;
  }
}

// Maps an interface id to the matching base of this object. A vxPart entry names one derived
// interface first and then the older versions answered through it, so a new interface version
// belongs in such a group as well as in the class's bases.
HRESULT GeometryEnvironment::InternalQueryInterface(REFIID iid, void** out) {
  // ISingleton is not answered: only the class factory, which holds the class, reaches it.
  HRESULT hr = vxQueryInterfaces<
      IRelationalOperatorImpl,
      vxPart<ITopologicalOperatorImpl3, ITopologicalOperatorImpl, ITopologicalOperatorImpl2>,
      IProximityOperatorImpl, vxPart<IGeometryFactory3, IGeometryFactory, IGeometryFactory2>, IConstructCurveImpl,
      IConstructCircularArcImpl, IConstructMultipointImpl, IConstructAngle,
      vxPart<IConstructDomainExtent2, IConstructDomainExtent>, IClassFactory,
      vxPart<IGeometryEnvironment5, IGeometryEnvironment, IGeometryEnvironment2, IGeometryEnvironment3,
             IGeometryEnvironment4>,
      IEncode3DProperties, vxPart<IExtrude2, IExtrude>, vxPart<IGeometryBridge2, IGeometryBridge>, IConstructMerge,
      IGeometryEnvironmentImpl, IKOVAPairRoads3D>(this, iid, out);
  // Ids that the list does not know go on to the base class.
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GeometryEnvironment::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_GeometryEnvironment;
  return S_OK;
}

// ---- ISingleton, IClassFactory ---------------------------------------------------------------

HRESULT GeometryEnvironment::ReleaseInstanceIfUnused() {
  // A count of 1 means that only the holder's own reference is left. Giving it up can end the
  // object, so nothing after it may touch a member.
  if (RefCount() == 1) InternalRelease();
  return S_OK;
}

// Creating "an instance" only queries the existing object, so repeated calls share one
// environment. The environment never becomes part of an outer object; an outer is tolerated only
// together with a request for IUnknown, the one interface COM allows when aggregating.
HRESULT GeometryEnvironment::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (outer) {
    // Nothing is aggregated: the caller receives the environment itself.
    if (!IsEqualGUID(iid, IID_IUnknown)) return E_INVALIDARG;
    return InternalQueryInterface(IID_IUnknown, out);
  }
  return InternalQueryInterface(iid, out);
}

HRESULT GeometryEnvironment::LockServer(BOOL lock) {
  // Locks and unlocks move a global counter, not this object's reference count, so they have to
  // come in pairs.
  if (lock)
    ++g_lockCount;
  else
    --g_lockCount;
  return S_OK;
}

// ---- Settings --------------------------------------------------------------------------------

HRESULT GeometryEnvironment::s_get_AngularAutoDensifyTolerance(double* radians) {
  // The static getters need no instance, because the value lives in the globals record; the member
  // getters of the same name forward to them so that both read the same field.
  if (!radians) return E_POINTER;
  *radians = GetGlobals()->angularAutoDensifyTolerance;
  return S_OK;
}

HRESULT GeometryEnvironment::s_get_DeviationAutoDensifyTolerance(double* tolerance) {
  if (!tolerance) return E_POINTER;
  *tolerance = GetGlobals()->deviationAutoDensifyTolerance;
  return S_OK;
}

HRESULT GeometryEnvironment::s_get_GenerateNoBottoms(VARIANT_BOOL* noBottoms) {
  if (!noBottoms) return E_POINTER;
  *noBottoms = AsBool(GetGlobals()->generateNoBottoms);
  return S_OK;
}

// Rejected values name the first version of the interface, whichever version was called.
HRESULT GeometryEnvironment::put_NoDiceLimit(LONG limit) {
  // The smallest limit accepted is 3; a refused value leaves the earlier setting in force.
  if (limit <= 2) return Error(E_INVALIDARG, c_msgDiceLimit, 0, IID_IGeometryEnvironment);
  GetGlobals()->noDiceLimit = limit;
  return S_OK;
}

HRESULT GeometryEnvironment::get_NoDiceLimit(LONG* limit) {
  if (!limit) return E_POINTER;
  *limit = GetGlobals()->noDiceLimit;
  return S_OK;
}

HRESULT GeometryEnvironment::put_AutoDensifyTolerance(double tolerance) {
  // NaN is refused, but a negative tolerance is stored as 0: after putting -0.5 the getter answers
  // 0. The deviation setter below refuses negatives instead.
  if (std::isnan(tolerance)) return Error(E_INVALIDARG, c_msgDensifyTolerance, 0, IID_IGeometryEnvironment);
  GetGlobals()->autoDensifyTolerance = tolerance < 0 ? 0 : tolerance;
  return S_OK;
}

HRESULT GeometryEnvironment::get_AutoDensifyTolerance(double* tolerance) {
  if (!tolerance) return E_POINTER;
  *tolerance = GetGlobals()->autoDensifyTolerance;
  return S_OK;
}

HRESULT GeometryEnvironment::put_Pre81Compatibility(VARIANT_BOOL compatible) {
  // Stored as the VARIANT_BOOL it came as, so the getter hands back the same value without AsBool;
  // the dicing flags below are kept as bool and do need it.
  GetGlobals()->pre81Compatibility = compatible;
  return S_OK;
}

HRESULT GeometryEnvironment::get_Pre81Compatibility(VARIANT_BOOL* compatible) {
  if (!compatible) return E_POINTER;
  *compatible = GetGlobals()->pre81Compatibility;
  return S_OK;
}

HRESULT GeometryEnvironment::put_AngularAutoDensifyTolerance(double radians) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with zero and negative angles.
  if (!(radians > 0)) return Error(E_INVALIDARG, c_msgDensifyTolerance, 0, IID_IGeometryEnvironment);
  GetGlobals()->angularAutoDensifyTolerance = radians;
  return S_OK;
}

HRESULT GeometryEnvironment::get_AngularAutoDensifyTolerance(double* radians) {
  return s_get_AngularAutoDensifyTolerance(radians);
}

HRESULT GeometryEnvironment::put_DeviationAutoDensifyTolerance(double tolerance) {
  // The same negated form catches NaN, but here 0 is an accepted value.
  if (!(tolerance >= 0)) return Error(E_INVALIDARG, c_msgDensifyTolerance, 0, IID_IGeometryEnvironment);
  GetGlobals()->deviationAutoDensifyTolerance = tolerance;
  return S_OK;
}

HRESULT GeometryEnvironment::get_DeviationAutoDensifyTolerance(double* tolerance) {
  return s_get_DeviationAutoDensifyTolerance(tolerance);
}

HRESULT GeometryEnvironment::put_UseAlternativeTopoOps(VARIANT_BOOL alternative) {
  GetGlobals()->useAlternativeTopoOps = alternative;
  return S_OK;
}

HRESULT GeometryEnvironment::get_UseAlternativeTopoOps(VARIANT_BOOL* alternative) {
  if (!alternative) return E_POINTER;
  *alternative = GetGlobals()->useAlternativeTopoOps;
  return S_OK;
}

HRESULT GeometryEnvironment::get_DicingEnabled(VARIANT_BOOL* enabled) {
  if (!enabled) return E_POINTER;
  *enabled = AsBool(GetGlobals()->dicingEnabled);
  return S_OK;
}

HRESULT GeometryEnvironment::put_DicingEnabled(VARIANT_BOOL enabled) {
  // Any nonzero value counts as true, so a caller that passes 1 later reads back VARIANT_TRUE,
  // which is -1.
  GetGlobals()->dicingEnabled = enabled != 0;
  return S_OK;
}

HRESULT GeometryEnvironment::get_DiceWithTrapezoids(VARIANT_BOOL* trapezoids) {
  if (!trapezoids) return E_POINTER;
  *trapezoids = AsBool(GetGlobals()->diceWithTrapezoids);
  return S_OK;
}

HRESULT GeometryEnvironment::put_DiceWithTrapezoids(VARIANT_BOOL trapezoids) {
  GetGlobals()->diceWithTrapezoids = trapezoids != 0;
  return S_OK;
}

HRESULT GeometryEnvironment::get_ExpandSubPixelParts(VARIANT_BOOL* expand) {
  if (!expand) return E_POINTER;
  *expand = AsBool(GetGlobals()->expandSubPixelParts);
  return S_OK;
}

HRESULT GeometryEnvironment::put_ExpandSubPixelParts(VARIANT_BOOL expand) {
  GetGlobals()->expandSubPixelParts = expand != 0;
  return S_OK;
}

HRESULT GeometryEnvironment::get_ProjectionDensification(double* densification) {
  if (!densification) return E_POINTER;
  *densification = GetGlobals()->projectionDensification;
  return S_OK;
}

HRESULT GeometryEnvironment::put_ProjectionDensification(double densification) {
  // Kept exactly as given; unlike the tolerances above, no value is refused or adjusted.
  GetGlobals()->projectionDensification = densification;
  return S_OK;
}

HRESULT GeometryEnvironment::put_GenerateNoBottoms(VARIANT_BOOL noBottoms) {
  GetGlobals()->generateNoBottoms = noBottoms != 0;
  return S_OK;
}

HRESULT GeometryEnvironment::get_GenerateNoBottoms(VARIANT_BOOL* noBottoms) { return s_get_GenerateNoBottoms(noBottoms); }

// ---- IConstructAngle -------------------------------------------------------------------------

HRESULT GeometryEnvironment::ConstructThreePoint(IPoint* from, IPoint* through, IPoint* to, double* angle) {
  // The angle is taken at the middle point: through is passed as the vertex between from and to.
  if (!from || !through || !to || !angle) return E_POINTER;
  // Comparing from with each of the other two covers all three points; coordinates under different
  // references could not be combined into one angle.
  if (!g_SpatialReferencesAreEqual(from, through, nullptr, false, false) ||
      !g_SpatialReferencesAreEqual(from, to, nullptr, false, false))
    return VX_E_SPATIAL_REFERENCES_DIFFER;
  WKSPoint a{}, v{}, b{};
  from->QueryCoords(&a.X, &a.Y);
  through->QueryCoords(&v.X, &v.Y);
  to->QueryCoords(&b.X, &b.Y);
  *angle = Vector2D::Angle(a, v, b);
  return S_OK;
}

HRESULT GeometryEnvironment::ConstructLine(ILine* line, double* angle) {
  if (!line || !angle) return E_POINTER;
  line->get_Angle(angle);
  return S_OK;
}

// ---- IGeometryFactory3 -----------------------------------------------------------------------

HRESULT GeometryEnvironment::CreateGeometry(LONG* byteCount, BYTE* buffer, IGeometry** geometry) {
  return GeometryFactory::s_CreateGeometry(byteCount, buffer, geometry);
}

HRESULT GeometryEnvironment::CreateGeometryEx(LONG importFlags, LONG* byteCount, BYTE* buffer, IGeometry** geometry) {
  return GeometryFactory::s_CreateGeometryEx(importFlags, byteCount, buffer, geometry);
}

HRESULT GeometryEnvironment::CreateGeometryFromWkb(LONG* byteCount, BYTE* wkb, IGeometry** geometry) {
  return GeometryFactory::s_CreateGeometryFromWkb(byteCount, wkb, geometry);
}

HRESULT GeometryEnvironment::CreateEmptyGeometryByKOVAType(kovaShapeType type, IGeometry** geometry) {
  HRESULT hr = GeometryFactory::s_CreateEmptyGeometryByShapeType(type, geometry);
  // Only a shape type without a class gets a message of its own; other failures pass through as
  // the factory reported them.
  if (hr == VX_E_NO_DEFINITION) return Error(hr, c_msgNoShapeClass, 0, IID_IGeometryFactory);
  return hr;
}

HRESULT GeometryEnvironment::CreateEmptyGeometryByType(kovaGeometryType type, IGeometry** geometry) {
  return GeometryFactory::s_CreateEmptyGeometryByType(type, geometry);
}

HRESULT GeometryEnvironment::CreateGeometryFromWkbVariant(VARIANT wkb, IGeometry** geometry, LONG* byteCount) {
  if (!geometry || !byteCount) return E_POINTER;
  // The variant type has to be exactly a byte array. A variant that refers to its array by
  // reference carries an extra flag and is refused here as well.
  SAFEARRAY* array = V_VT(&wkb) == (VT_ARRAY | VT_UI1) ? V_ARRAY(&wkb) : nullptr;
  if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1)
    return Error(E_FAIL, c_msgNotByteArray, 0, IID_IGeometryFactory);
  // The form is read within the bytes the array holds, whatever count the caller gave.
  const LONG held = static_cast<LONG>(std::min<ULONG>(array->rgsabound[0].cElements, 0x7FFFFFFF));
  void* data = nullptr;
  // Access has to succeed and yield an address; if it succeeded without one, there would be
  // nothing to parse.
  if (FAILED(SafeArrayAccessData(array, &data)) || !data) {
    if (data) SafeArrayUnaccessData(array);
    return Error(E_FAIL, c_msgNotByteArray, 0, IID_IGeometryFactory);
  }
  // The caller's count can narrow the read but not widen it. With 100 bytes held, a count of 40
  // reads 40, while 0, a negative count or 500 reads 100.
  LONG count = *byteCount > 0 && *byteCount < held ? *byteCount : held;
  HRESULT hr = GeometryFactory::s_CreateGeometryFromWkb(&count, static_cast<BYTE*>(data), geometry);
  // The lock ends whether or not parsing succeeded, and the caller's count is updated in both
  // cases from the local one the factory was given.
  SafeArrayUnaccessData(array);
  *byteCount = count;
  return hr;
}

HRESULT GeometryEnvironment::CreateGeometryFromEnumerator(IEnumGeometry* geometries, IGeometry** bag) {
  if (!bag) return E_POINTER;
  return vxGuard(this, IID_IGeometryFactory, [&]() -> HRESULT {
    // A null enumerator gives an empty-handed bag; the cast picks the constructor that takes an
    // outer object, since a bare nullptr could match either one.
    GeometryBag* made = geometries ? new GeometryBag(geometries) : new GeometryBag(static_cast<IUnknown*>(nullptr));
    HRESULT hr = made->InternalQueryInterface(IID_IGeometry, reinterpret_cast<void**>(bag));
    // Gives back the reference from creation. After a successful query the caller's reference
    // keeps the bag alive; after a failed one this release lets it go.
    made->InternalRelease();
    return hr;
  });
}

HRESULT GeometryEnvironment::CreateWkbVariantFromGeometry(IGeometry* geometry, VARIANT* wkb) {
  if (!geometry || !wkb) return E_POINTER;
  ComPtr<IWkb> form;
  if (FAILED(form.QueryFrom(geometry))) return E_NOINTERFACE;
  LONG size = 0;
  HRESULT hr = form->get_WkbSize(&size);
  if (FAILED(hr)) return hr;
  // A negative size would turn into a huge unsigned length in the array creation below.
  if (size < 0) return E_FAIL;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  if (!array) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IGeometryFactory2);
  void* data = nullptr;
  hr = SafeArrayAccessData(array, &data);
  if (SUCCEEDED(hr)) {
    // The export takes its count by address, so it gets a copy and size keeps the length the array
    // was made with.
    LONG room = size;
    hr = form->ExportToWkb(&room, static_cast<BYTE*>(data));
    SafeArrayUnaccessData(array);
  }
  // A failed export hands out nothing, so that no half-written form passes for a geometry.
  if (FAILED(hr)) {
    // The data was unlocked before this point; an array that is still locked cannot be destroyed.
    SafeArrayDestroy(array);
    return hr;
  }
  // VariantInit only marks the variant as empty and frees nothing, so the argument is treated as
  // fresh storage. From here the caller owns the array through the variant.
  VariantInit(wkb);
  V_VT(wkb) = VT_ARRAY | VT_UI1;
  V_ARRAY(wkb) = array;
  return S_OK;
}

// ---- IConstructDomainExtent2 -----------------------------------------------------------------

HRESULT GeometryEnvironment::ConstructDomainExtent(IEnvelope* extent, double precision, IEnvelope** domain) {
  // The answer is a copy of the given envelope with a new box, so the caller's envelope stays as
  // it was. The spatial reference only feeds facts into the calculation: precision class, units
  // per meter and, when available, a projected horizon.
  if (!extent || !domain) return E_POINTER;
  WKSEnvelope box{};
  HRESULT hr = extent->QueryWKSCoords(&box);
  if (FAILED(hr)) return hr;
  // One NaN or infinite side is enough to refuse the box before any calculation.
  if (!std::isfinite(box.XMin) || !std::isfinite(box.YMin) || !std::isfinite(box.XMax) || !std::isfinite(box.YMax))
    return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IConstructDomainExtent);
  DomainExtent::Reference reference;
  // Declared at this level because the reference keeps a pointer to it, which is still used after
  // the block below has closed.
  WKSEnvelope horizon{};
  ComPtr<ISpatialReference> sr;
  extent->get_SpatialReference(sr.Address());
  if (sr) {
    ComPtr<IControlPrecision2> control;
    VARIANT_BOOL high = VARIANT_FALSE;
    // All three conditions have to hold; a spatial reference that does not answer
    // IControlPrecision2 counts as low precision.
    reference.highPrecision =
        SUCCEEDED(control.QueryFrom(sr.Get())) && SUCCEEDED(control->get_IsHighPrecision(&high)) && high;
    bool unknown = true;
    reference.unitsPerMeter = GeometryEnvironmentStatics::s_UnitsPerMeter(sr.Get(), &unknown);
    reference.unknown = unknown;
    ComPtr<IProjectedCoordinateSystem4> pcs;
    ComPtr<IGeometry> polygon;
    VARIANT_BOOL flag = VARIANT_FALSE;
    // The horizon is passed on only if the reference is a projected system, the query succeeds and
    // the box is not empty. Otherwise the pointer keeps the value it had on construction.
    if (SUCCEEDED(pcs.QueryFrom(sr.Get())) && SUCCEEDED(pcs->GetPCSHorizon(&horizon, &flag, polygon.Address())) &&
        !WKS::IsEmpty(horizon))
      reference.projectedHorizon = &horizon;
  }
  const WKSEnvelope square = DomainExtent::ConstructDomainExtent(box, precision, reference);
  ComPtr<IClone> source;
  ComPtr<IClone> copy;
  if (FAILED(source.QueryFrom(extent)) || FAILED(source->Clone(copy.Address())) || !copy) return E_FAIL;
  ComPtr<IEnvelope> made;
  if (FAILED(hr = made.QueryFrom(copy.Get()))) return hr;
  // The setter takes a non-const pointer, hence the cast. If it fails, the copy is released by its
  // holder and *domain is not written.
  if (FAILED(hr = made->PutWKSCoords(const_cast<WKSEnvelope*>(&square)))) return hr;
  *domain = made.Detach();
  return S_OK;
}

HRESULT GeometryEnvironment::ConstructZMDomainExtent(double min, double max, double precision, double* domainMin,
                                                     double* domainMax) {
  // Min equal to max is accepted, so a single value can have a domain; only a reversed range is
  // refused.
  if (!domainMin || !domainMax) return E_POINTER;
  // The searches halve and double the precision: values that are no numbers would never stop them.
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(precision) || min > max)
    return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IConstructDomainExtent);
  return DomainExtent::ConstructZMDomainExtent(min, max, precision, domainMin, domainMax);
}

HRESULT GeometryEnvironment::ConstructZMDomainExtent2(ISpatialReference* spatialReference, double min, double max,
                                                      double precision, double* domainMin, double* domainMax,
                                                      double* usedPrecision) {
  if (!domainMin || !domainMax) return E_POINTER;
  if (!std::isfinite(min) || !std::isfinite(max) || std::isnan(precision) || min > max)
    return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IConstructDomainExtent2);
  // Without a spatial reference, or with one that cannot tell its precision, the calculation runs
  // as low precision.
  bool high = false;
  if (spatialReference) {
    ComPtr<IControlPrecision2> control;
    VARIANT_BOOL flag = VARIANT_FALSE;
    high = SUCCEEDED(control.QueryFrom(spatialReference)) && SUCCEEDED(control->get_IsHighPrecision(&flag)) && flag;
  }
  HRESULT hr = DomainExtent::ConstructZMDomainExtent2(high, min, max, precision, domainMin, domainMax, usedPrecision);
  // Only this code gets its own message; other results go back unchanged.
  if (hr == VX_E_EXTENT_TOO_WIDE) return Error(hr, c_msgExtentTooWide, 0, IID_IConstructDomainExtent2);
  return hr;
}

// ---- Relational, proximity and topological faces ---------------------------------------------

HRESULT GeometryEnvironment::Touches(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  return RelationalDispatch::s_Touches(a, b, result);
}
HRESULT GeometryEnvironment::Contains(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  return RelationalDispatch::s_Contains(a, b, result);
}
HRESULT GeometryEnvironment::Within(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  return RelationalDispatch::s_Within(a, b, result);
}
HRESULT GeometryEnvironment::Disjoint(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  // The last argument chooses between the planar and the 3D test. Disjoint3D calls the same
  // function with true, so a change to that function reaches both methods.
  return RelationalDispatch::s_BasicDisjoint(a, b, result, false);
}
HRESULT GeometryEnvironment::Crosses(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  return RelationalDispatch::s_Crosses(a, b, result);
}
HRESULT GeometryEnvironment::Overlaps(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  return RelationalDispatch::s_Overlaps(a, b, result);
}
HRESULT GeometryEnvironment::Relation(IGeometry* a, IGeometry* b, wchar_t* description, VARIANT_BOOL* result) {
  return RelationalDispatch::s_Relation(a, b, description, result);
}
// The segment-pair statics read the operands' values: a client's null segment is refused
// here, and a curve kernel's exception ends as a failure with a record, never past the face.
HRESULT GeometryEnvironment::OrderSegmentsYMonotonic(ITopologicalSegment* a, ITopologicalSegment* b, LONG* order) {
  if (!a || !b || !order) return E_POINTER;
  return vxGuard(this, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    // The kernels compare within the XY tolerance in force; a client's call has none, under
    // which every comparison is undecided: the segments' own (their spatial reference's, else
    // the default grid's for their extent) holds for the call. One already in force stays.
    const bool inForce = GetGlobals()->xyToleranceSet;
    // The scope has to stay alive until the kernel call below returns, because the tolerance it
    // sets holds only for its lifetime.
    ToleranceScope scope(static_cast<IGeometry*>(a), static_cast<IGeometry*>(b), false, 0, false);
    // True only if there was no tolerance before and the segments' own references supplied none
    // either; the extent of both segments then decides.
    if (!inForce && !GetGlobals()->xyToleranceSet) {
      WKSEnvelope extent = g_FilletExtent(a, b);
      scope.SetByEnvelope(extent);
    }
    // The verdict goes to a local first, so the caller's order is written only on success.
    SegmentOrderEnum verdict = SegmentUndecided;
    const HRESULT hr = SegmentPairDispatch::s_OrderSegmentsYMonotonic(a, b, &verdict);
    // A kernel that lacks the pair reports "not implemented"; the other failures are reported as a
    // missing interface, while the result code itself is kept.
    if (FAILED(hr)) return Error(hr, hr == E_NOTIMPL ? VX_MSG_NOT_IMPLEMENTED : VX_MSG_MISSING_INTERFACE, 0,
                                 IID_IRelationalOperatorImpl);
    *order = verdict;
    return S_OK;
  });
}
HRESULT GeometryEnvironment::ReturnTurnDirection(ISegment* a, ISegment* b, LONG* direction) {
  // The environment reports as the segments do: a refusal carries its record.
  return vxGuard(this, IID_IRelationalOperatorImpl,
                 [&]() -> HRESULT { return g_ReturnTurnDirection(a, b, direction, this); });
}

HRESULT GeometryEnvironment::ReturnDistance(IGeometry* a, IGeometry* b, double* distance) {
  // False asks for the planar distance; ReturnDistance3D reaches the same function with true.
  return DistanceDispatch::s_BasicReturnDistance(a, b, distance, false);
}
HRESULT GeometryEnvironment::Disjoint3D(IGeometry* a, IGeometry* b, VARIANT_BOOL* disjoint) {
  return RelationalDispatch::s_BasicDisjoint(a, b, disjoint, true);
}
HRESULT GeometryEnvironment::ReturnDistance3D(IGeometry* a, IGeometry* b, double* distance) {
  return DistanceDispatch::s_BasicReturnDistance(a, b, distance, true);
}
HRESULT GeometryEnvironment::QueryNearestPoint3D(IGeometry* surface, IGeometry* point, WKSPointZ* nearest) {
  // Null operands are refused before the guard, so these returns carry the bare code and no
  // record.
  if (!surface || !point || !nearest) return E_POINTER;
  return vxGuard(this, IID_IProximityOperator3D,
                 [&]() -> HRESULT { return g_NearestPointOfTriangles3D(surface, point, nearest); });
}

HRESULT GeometryEnvironment::Intersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension,
                                       IGeometry** result) {
  return TopologicalDispatch::s_Intersect(a, b, dimension, result);
}
HRESULT GeometryEnvironment::Union(IGeometry* a, IGeometry* b, IGeometry** result) {
  return TopologicalDispatch::s_Union(a, b, result);
}
HRESULT GeometryEnvironment::ConstructUnion(IGeometry* target, IEnumGeometry* others) {
  // Unlike Union, this call has no result argument: the target itself takes the outcome.
  return TopologicalDispatch::s_ConstructUnion(target, others);
}
HRESULT GeometryEnvironment::Difference(IGeometry* a, IGeometry* b, IGeometry** result) {
  return TopologicalDispatch::s_Difference(a, b, result);
}
HRESULT GeometryEnvironment::SymmetricDifference(IGeometry* a, IGeometry* b, IGeometry** result) {
  return TopologicalDispatch::s_SymmetricDifference(a, b, result);
}
// The kernels write as many entries as the pair has meetings, whatever room is named: a
// room below their maximum is refused before anything is written.
HRESULT GeometryEnvironment::IntersectSegments(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                               kovaSegmentExtension extensionB, short* count, IPoint** points,
                                               double* parametersA, double* parametersB, LONG* flags) {
  // Stops the build if the two constants drift apart, since the room checked below would then no
  // longer match what multipoint callers provide.
  static_assert(Multipoint::c_MaxSegmentMeetings == c_SegmentPairRoom);
  if (!a || !b || !count) return E_POINTER;
  // On entry *count is the room in the caller's arrays. It has to cover the maximum even when the
  // caller expects a single meeting.
  if (*count < c_SegmentPairRoom) return E_INVALIDARG;
  return SegmentPairDispatch::s_IntersectSegments(a, extensionA, b, extensionB, count, points, parametersA,
                                                  parametersB, flags);
}
// The form the engine runs see: the source read as every engine input is read (curves as
// chords within the densification tolerances of its spatial reference, or of the default grid
// of its extent), written back as straight parts without Z, M or IDs, under that reference.
HRESULT GeometryEnvironment::PrepareQNGeometry(IGeometry* source, IGeometry** prepared, short* densified,
                                               double* tolerance, wchar_t** method) {
  // The outputs are filled together at the end. Until then only *prepared has been touched, and it
  // is null, so a failing call leaves the other outputs with their previous values.
  if (!source || !prepared || !densified || !tolerance || !method) return E_POINTER;
  *prepared = nullptr;
  return vxGuard(this, IID_ITopologicalOperatorImpl2, [&]() -> HRESULT {
    kovaGeometryType type = kovaGeometryNull;
    HRESULT hr = source->get_GeometryType(&type);
    if (FAILED(hr)) return hr;
    // Only polylines and polygons have an engine form.
    if (type != kovaGeometryPolyline && type != kovaGeometryPolygon)
      return Error(E_INVALIDARG, c_msgBadValue, 0, IID_ITopologicalOperatorImpl2);
    ComPtr<ISpatialReference> used;
    double fine = 0, coarse = 0;
    // Supplies the spatial reference that the prepared geometry will carry, together with two
    // tolerances, of which the coarse one is reported to the caller.
    EngineTolerances(source, PairDispatch::BoxOf(source), used.Address(), fine, coarse);
    EngineInput input;
    if (FAILED(hr = ReadEngineInput(source, input))) return Error(hr, static_cast<unsigned short>(0), 0,
                                                                  IID_ITopologicalOperatorImpl2);
    // One output part for each start index; the coordinates lie in one flat array, X and Y
    // alternating, so the point count is half its length.
    std::vector<EngineShapePart> parts(input.starts.size());
    const size_t points = input.xy.size() / 2;
    for (size_t p = 0; p < parts.size(); ++p) {
      const size_t from = static_cast<size_t>(input.starts[p]);
      // A part ends where the next one starts, and the last one ends with the points. With starts
      // 0 and 4 and 7 points, the first part takes points 0 to 3 and the second 4 to 6.
      const size_t to = p + 1 < parts.size() ? static_cast<size_t>(input.starts[p + 1]) : points;
      // The second bound keeps the read inside the coordinate array even if a start index lies
      // beyond the points.
      for (size_t i = from; i < to && i < points; ++i) parts[p].points.push_back({input.xy[2 * i], input.xy[2 * i + 1]});
    }
    std::vector<BYTE> bytes = g_WriteCurveShape(input.polygon, parts);
    ComPtr<IGeometry> made;
    if (FAILED(hr = GeometryFactory::s_CreateEmptyGeometryByType(type, made.Address()))) return hr;
    if (FAILED(hr = made->putref_SpatialReference(used.Get()))) return hr;
    // When there are no bytes, the import is skipped and the empty geometry of the source's type
    // is the answer.
    if (!bytes.empty()) {
      ComPtr<IKOVAShape2> shape;
      if (FAILED(hr = shape.QueryFrom(made.Get()))) return hr;
      LONG size = static_cast<LONG>(bytes.size());
      // A failed import hands out nothing: the caller would take an empty geometry for the form.
      if (FAILED(hr = shape->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, bytes.data()))) return hr;
    }
    // Curves in the input are what counts as a change. For a source of straight segments densified
    // is false and *method is not written, so the caller should not read it then.
    const bool changed = !input.curves.Empty();
    if (changed) {
      BSTR name = SysAllocString(L"IPolycurve3::DensifyEx");
      // Allocated before any of the final outputs is assigned, so running out of memory leaves no
      // half-filled answer. On success the caller owns the string and has to free it.
      if (!name) return E_OUTOFMEMORY;
      *method = name;
    }
    *densified = changed ? VARIANT_TRUE : VARIANT_FALSE;
    *tolerance = coarse;
    *prepared = made.Detach();
    return S_OK;
  });
}

HRESULT GeometryEnvironment::Integrate(IGeometryBag* first, IGeometryBag* second, short flag) {
  // The older form is Integrate2 with the second flag at 0, which means the engine does run.
  return Integrate2(first, second, flag, 0);
}

// The members of both bags integrated in place by the engine, curves kept when flag1 asks;
// with flag2 only prepared for it (curves cut where crossed and, unless kept, densified), the
// engine not run. The status is the answer: a run that fails reports it and changes no member.
HRESULT GeometryEnvironment::Integrate2(IGeometryBag* first, IGeometryBag* second, short flag1, short flag2) {
  if (!first || !second) return E_POINTER;
  return vxGuard(this, IID_ITopologicalOperatorImpl3, [&]() -> HRESULT {
    // Two parallel lists for each bag: members holds the references that keep the geometries
    // alive, and raw holds the plain pointers the engine takes. The plain pointers are good only
    // while members exists.
    ComPtr<IGeometryCollection> bags[2];
    std::vector<ComPtr<IGeometry>> members[2];
    std::vector<IGeometry*> raw[2];
    IGeometryBag* const given[2] = {first, second};
    HRESULT hr = S_OK;
    for (int k = 0; k < 2; ++k) {
      if (FAILED(hr = bags[k].QueryFrom(given[k]))) return hr;
      LONG count = 0;
      if (FAILED(hr = bags[k]->get_GeometryCount(&count))) return hr;
      // Sized once before the loop, so that each Address() writes into a slot that does not move.
      // A negative count becomes an empty list.
      members[k].resize(static_cast<size_t>(count > 0 ? count : 0));
      for (LONG i = 0; i < count; ++i) {
        if (FAILED(hr = bags[k]->get_Geometry(i, members[k][static_cast<size_t>(i)].Address()))) return hr;
        raw[k].push_back(members[k][static_cast<size_t>(i)].Get());
      }
    }
    // The run takes the spatial reference of its first geometry: the first bag's members lead.
    const auto run = flag2 != 0 ? g_EnginePrepareIntegration : g_EngineIntegrate;
    // Both engine functions share one signature, so the flag swaps only the function and the
    // arguments stay the same.
    hr = run(this, static_cast<LONG>(raw[0].size()), raw[0].data(), static_cast<LONG>(raw[1].size()), raw[1].data(),
             flag1 != 0, IID_ITopologicalOperatorImpl3);
    // Leaving here skips the notification below, which is meant for members that were changed.
    if (FAILED(hr)) return hr;
    // Members changed in place: the bags' envelopes and indexes describe them as they were.
    for (auto& bag : bags) bag->GeometriesChanged();
    return S_OK;
  });
}

// ---- Constructions, extrusions, encodings, merge: later work ---------------------------------

HRESULT GeometryEnvironment::ConstructOffset(IPolycurve* result, IPolycurve* source, double distance, LONG options,
                                             double bevelRatio) {
  if (!result || !source) return E_POINTER;
  return vxGuard(this, IID_IConstructCurveImpl, [&]() -> HRESULT {
    const HRESULT hr = g_ConstructOffset(this, result, source, distance, options, bevelRatio);
    // Failures get a record with message id 0, while a success code goes back as it came, even if
    // it is not S_OK.
    return FAILED(hr) ? Error(hr, static_cast<unsigned short>(0), 0, IID_IConstructCurveImpl) : hr;
  });
}
// The fillets are the arc's own dispatch (which supplies a tolerance where none is in force);
// the face checks what a client may hand in and gives each refusal its record.
namespace {

// Picks the message for a failed fillet. An answer of 0 means that there is no message for the
// code, and the callers then return the failure without a record.
unsigned short FilletMessage(HRESULT hr) {
  switch (hr) {
    case VX_E_NO_FILLET: return c_msgNoFillet;
    case VX_E_EMPTY: return c_msgEmptyGeometry;
    case E_INVALIDARG: return VX_MSG_MISSING_INTERFACE;
    case E_NOTIMPL: return VX_MSG_NOT_IMPLEMENTED;
    default: return 0;
  }
}

}  // namespace

HRESULT GeometryEnvironment::ConstructFilletPoint(ICircularArc* fillet, ISegment* s1, ISegment* s2, IPoint* fromPoint,
                                                  IPoint* hintPoint) {
  // The hint point is the one argument not required here; it is passed on as given, null included.
  if (!fillet || !s1 || !s2 || !fromPoint) return E_POINTER;
  return vxGuard(this, IID_IConstructCircularArcImpl, [&]() -> HRESULT {
    const HRESULT hr = g_FilletConstructPoint(fillet, s1, s2, fromPoint, hintPoint);
    // Success also maps to 0, so a single test decides between writing a record and returning the
    // result unchanged.
    const unsigned short message = FAILED(hr) ? FilletMessage(hr) : 0;
    return message ? Error(hr, message, 0, IID_IConstructCircularArcImpl) : hr;
  });
}
HRESULT GeometryEnvironment::ConstructFilletRadius(ICircularArc* fillet, ISegment* s1, ISegment* s2, double radius,
                                                   IPoint* hintPoint) {
  if (!fillet || !s1 || !s2) return E_POINTER;
  return vxGuard(this, IID_IConstructCircularArcImpl, [&]() -> HRESULT {
    // A NaN or infinite radius empties the arc before refusing, so that the caller does not go on
    // with the arc's earlier shape.
    if (!std::isfinite(radius)) {
      fillet->SetEmpty();
      return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IConstructCircularArcImpl);
    }
    // The radius is a size, as the arc's own construction takes it.
    const HRESULT hr = g_FilletConstructRadius(fillet, s1, s2, std::fabs(radius), hintPoint);
    const unsigned short message = FAILED(hr) ? FilletMessage(hr) : 0;
    return message ? Error(hr, message, 0, IID_IConstructCircularArcImpl) : hr;
  });
}
HRESULT GeometryEnvironment::QueryFilletRadiusRange(ISegment* s1, ISegment* s2, IPoint* hintPoint, double* minRadius,
                                                    double* maxRadius) {
  // Both ends of the range are required; asking for only one of them is refused.
  if (!s1 || !s2 || !minRadius || !maxRadius) return E_POINTER;
  return vxGuard(this, IID_IConstructCircularArcImpl, [&]() -> HRESULT {
    const HRESULT hr = g_FilletQueryRadiusRange(s1, s2, hintPoint, minRadius, maxRadius);
    const unsigned short message = FAILED(hr) ? FilletMessage(hr) : 0;
    return message ? Error(hr, message, 0, IID_IConstructCircularArcImpl) : hr;
  });
}
HRESULT GeometryEnvironment::ConstructTangent(IGeometryCollection* collection, ICurve* curve, IPoint* point) {
  // The face adds only the guard; the operands are checked, if at all, by the construction itself.
  return vxGuard(this, IID_IConstructMultipointImpl, [&]() -> HRESULT { return g_ConstructTangent(collection, curve, point); });
}
// The six extrusions: EnvironmentExtrusion.cpp.
// The encodings' bits are the kernel's; the face reads and writes the vector. A non-finite
// component or coordinate has no index (its integer conversion is undefined): refused with a
// record, the packed value untouched.
HRESULT GeometryEnvironment::PackNormal(IVector3D* normal, double* packed) {
  if (!normal || !packed) return E_POINTER;
  double x = 0, y = 0, z = 0;
  // A vector that cannot give its components ends the call here, so the zeros above are not packed
  // as if they were a normal.
  HRESULT hr = normal->QueryComponents(&x, &y, &z);
  if (FAILED(hr)) return hr;
  hr = PropertyEncoding3D::s_PackNormal(x, y, z, packed);
  // Only the invalid-argument answer gets a record; other results pass through.
  return hr == E_INVALIDARG ? Error(hr, c_msgBadValue, 0, IID_IEncode3DProperties) : hr;
}
HRESULT GeometryEnvironment::UnPackNormal(double packed, IVector3D* normal, VARIANT_BOOL* isNormal) {
  if (!normal) return E_POINTER;
  double x = 0, y = 0, z = 0;
  const HRESULT hr = PropertyEncoding3D::s_UnPackNormal(packed, &x, &y, &z, isNormal);
  // The vector is changed only on a plain S_OK. Any other answer, including a success code such as
  // S_FALSE, leaves it as the caller had it.
  if (hr == S_OK) normal->SetComponents(x, y, z);
  return hr;
}
HRESULT GeometryEnvironment::PackTexture2D(double s, double t, double* packed) {
  if (!packed) return E_POINTER;
  // The two coordinates travel in a single double, which UnPackTexture2D takes apart again.
  const HRESULT hr = PropertyEncoding3D::s_PackTexture2D(s, t, packed);
  return hr == E_INVALIDARG ? Error(hr, c_msgBadValue, 0, IID_IEncode3DProperties) : hr;
}
HRESULT GeometryEnvironment::UnPackTexture2D(double packed, double* s, double* t, VARIANT_BOOL* isTexture) {
  return PropertyEncoding3D::s_UnPackTexture2D(packed, s, t, isTexture);
}
// Three-way merge: what both edits kept (their intersection) plus what either added (their
// union minus the base). Whatever one edit removed is in neither and so is gone. The edits
// conflict when their changes meet; a conflicting or failed merge hands out nothing, so a
// caller never takes a half-merged geometry for the answer.
HRESULT GeometryEnvironment::MergeGeometries(IGeometry* base, IGeometry* editA, IGeometry* editB,
                                             IGeometry** result) {
  // Cleared before the null checks, so that a refused call also leaves a null result whenever
  // there is a place to write it.
  if (result) *result = nullptr;
  if (!base || !editA || !editB || !result) return E_POINTER;
  return vxGuard(this, IID_IConstructMerge, [&]() -> HRESULT {
    kovaGeometryType types[3] = {kovaGeometryNull, kovaGeometryNull, kovaGeometryNull};
    IGeometry* const inputs[3] = {base, editA, editB};
    HRESULT hr = S_OK;
    for (int i = 0; i < 3; ++i)
      if (FAILED(hr = inputs[i]->get_GeometryType(&types[i]))) return hr;
    // Comparing the first type with the other two is enough for all three to agree, and the test
    // for polyline or polygon then needs to look at only one of them.
    if (types[0] != types[1] || types[0] != types[2])
      return Error(VX_E_MERGE_TYPES_DIFFER, c_msgMergeTypes, 0, IID_IConstructMerge);
    const bool polygons = types[0] == kovaGeometryPolygon;
    if (!polygons && types[0] != kovaGeometryPolyline)
      return Error(VX_E_MERGE_TYPE_UNSUPPORTED, c_msgMergeType, 0, IID_IConstructMerge);

    ComPtr<IGeometry> kept, both, added, merged;
    // The intersection has to keep the dimension of the inputs: shared area for polygons and
    // shared length for polylines. With a lower dimension the kept portion would shrink to
    // boundaries or crossing points.
    const kovaGeometryDimension dimension = polygons ? kovaGeometry2Dimension : kovaGeometry1Dimension;
    // Example with pieces as numbers: base {1,2,3}, editA {1,2,3,4} and editB {1,3}. Kept is
    // {1,3}, the union is {1,2,3,4}, added is {4} and merged is {1,3,4}, so A's addition and B's
    // removal both survive.
    if (FAILED(hr = TopologicalDispatch::s_Intersect(editA, editB, dimension, kept.Address()))) return hr;
    if (FAILED(hr = TopologicalDispatch::s_Union(editA, editB, both.Address()))) return hr;
    if (FAILED(hr = TopologicalDispatch::s_Difference(both.Get(), base, added.Address()))) return hr;
    if (FAILED(hr = TopologicalDispatch::s_Union(kept.Get(), added.Get(), merged.Address()))) return hr;

    // The change sets: what each edit deleted from the base and what it added.
    ComPtr<IGeometry> deleted[2], grown[2];
    IGeometry* const edits[2] = {editA, editB};
    for (int k = 0; k < 2; ++k) {
      // In the same example A deleted nothing and grew by {4}, while B deleted {2} and grew by
      // nothing.
      if (FAILED(hr = TopologicalDispatch::s_Difference(base, edits[k], deleted[k].Address()))) return hr;
      if (FAILED(hr = TopologicalDispatch::s_Difference(edits[k], base, grown[k].Address()))) return hr;
    }
    VARIANT_BOOL apart = VARIANT_FALSE;
    // Polygons compare everything one edit changed with everything the other changed, so a
    // deletion by one that meets an addition by the other is a conflict too.
    if (polygons) {
      ComPtr<IGeometry> changes[2];
      for (int k = 0; k < 2; ++k)
        if (FAILED(hr = TopologicalDispatch::s_Union(deleted[k].Get(), grown[k].Get(), changes[k].Address())))
          return hr;
      if (FAILED(hr = RelationalDispatch::s_BasicDisjoint(changes[0].Get(), changes[1].Get(), &apart, false)))
        return hr;
      if (!apart) return Error(VX_E_MERGE_CONFLICT, c_msgMergeConflict, 0, IID_IConstructMerge);
    } else {
      // Polylines compare like with like: deletions against deletions, then additions against
      // additions. A deletion by one edit that meets an addition by the other is not tested here.
      if (FAILED(hr = RelationalDispatch::s_BasicDisjoint(deleted[0].Get(), deleted[1].Get(), &apart, false)))
        return hr;
      if (!apart) return Error(VX_E_MERGE_CONFLICT, c_msgMergeConflict, 0, IID_IConstructMerge);
      if (FAILED(hr = RelationalDispatch::s_BasicDisjoint(grown[0].Get(), grown[1].Get(), &apart, false))) return hr;
      // Meeting additions have their own result code and message, so a caller can tell them from
      // meeting deletions.
      if (!apart) return Error(VX_E_MERGE_ADDITIONS_CONFLICT, c_msgMergeAdditions, 0, IID_IConstructMerge);
    }
    *result = merged.Detach();
    return S_OK;
  });
}

// ---- IGeometryEnvironmentImpl ----------------------------------------------------------------

HRESULT GeometryEnvironment::PolesInPolygon(IGeometry* polygon, IProjectedCoordinateSystem4* pcs, int* byLocation,
                                            int* byGeometry) {
  return GeometryEnvironmentStatics::s_PolesInPolygon(polygon, pcs, byLocation, byGeometry);
}

HRESULT GeometryEnvironment::PolesInEnvelope(WKSEnvelope* envelope, IProjectedCoordinateSystem4* pcs, int* byLocation,
                                             int* byGeometry) {
  return GeometryEnvironmentStatics::s_PolesInEnvelope(envelope, pcs, byLocation, byGeometry);
}

HRESULT GeometryEnvironment::Print(IGeometry* geometry, wchar_t*, double) {
  // A debugging entry that writes nothing: it answers which geometries it takes, and never
  // waits, so that no caller stalls on it.
  if (!geometry) return E_POINTER;
  // Starting from the null type means that a geometry whose type cannot be read falls to the
  // default branch and answers S_FALSE.
  kovaGeometryType type = kovaGeometryNull;
  geometry->get_GeometryType(&type);
  switch (type) {
    case kovaGeometryPolyline: case kovaGeometryPolygon: case kovaGeometryPath: case kovaGeometryRing: return S_OK;
    default: return S_FALSE;
  }
}

HRESULT GeometryEnvironment::ProjectWKSPoints(LONG count, WKSPoint* points, ISpatialReference* from,
                                              ISpatialReference* to, LONG* projectedCount,
                                              kovaTransformDirection direction, ITransformation* transformation,
                                              LONG hint, VARIANT_BOOL wrapLongitudes) {
  // An empty request may come without a point array; the array is required only when there are
  // points to project.
  if (!projectedCount || (count > 0 && !points)) return E_POINTER;
  if (count < 0) return Error(E_INVALIDARG, c_msgNegativeCount, 0, IID_IGeometryEnvironmentImpl);
  // The number projected is the real answer: S_OK comes back whatever that number is, so a caller
  // has to compare *projectedCount with the count it passed.
  return vxGuard(this, IID_IGeometryEnvironmentImpl, [&]() -> HRESULT {
    *projectedCount = GeometryEnvironmentStatics::s_ProjectWKSPoints(from, to, direction, transformation, count, points,
                                                                    hint, wrapLongitudes != 0);
    return S_OK;
  });
}

}  // namespace KOVA

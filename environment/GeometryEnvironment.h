// The geometry environment: one per thread (the singleton class factory keeps it), with no data
// of its own. Its settings are fields of the calling thread's record, so they outlive the object
// and apply to that thread only; every other interface forwards to the statics that the
// geometries reach themselves (the pair table's dispatchers, the factory, the domains).
#pragma once

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "geometry/core/PairRoads3D.h"
#include "vexa/environment.h"
#include "vexa/framework.h"

namespace KOVA {

// Gathers the geometry library's operations behind one COM object, so a caller moves from one
// group of calls to another with QueryInterface instead of creating a second object. The work is
// stated per call: geometries come in as arguments, and answers leave through out parameters or
// are written into an object the caller passed, with the HRESULT telling only whether the call
// succeeded. The settings are the exception, since a value put through one call affects later ones
// on the same thread. Being final, the class is extended by aggregation and not by derivation.
class GeometryEnvironment final : public Unknown,
                                  public ISingleton,
                                  public ITopologicalOperatorImpl3,
                                  public IRelationalOperatorImpl,
                                  public IProximityOperatorImpl,
                                  public IConstructCurveImpl,
                                  public IConstructCircularArcImpl,
                                  public IConstructMultipointImpl,
                                  public IConstructAngle,
                                  public IGeometryFactory3,
                                  public IClassFactory,
                                  public IConstructDomainExtent2,
                                  public IGeometryEnvironment5,
                                  public IExtrude2,
                                  public IEncode3DProperties,
                                  public IGeometryBridge2,
                                  public IGeometryEnvironmentImpl,
                                  public IConstructMerge,
                                  public IKOVAPairRoads3D {
 public:
  // A non-null outer is the controlling unknown of an aggregate: by the COM rules, identity and
  // lifetime then belong to it, and QueryInterface calls on the interfaces here must end up there.
  explicit GeometryEnvironment(IUnknown* outer);
  ~GeometryEnvironment() override;
  // A COM object is known by its address and its reference count, and a copy would have neither in
  // common with the object that callers hold.
  GeometryEnvironment(const GeometryEnvironment&) = delete;
  GeometryEnvironment& operator=(const GeometryEnvironment&) = delete;

  // Each interface base brings its own QueryInterface, AddRef and Release, and one set of
  // overrides has to serve them all. A new interface in the base list also needs an answer in
  // InternalQueryInterface, with a cast to that exact base, because the bases sit at different
  // addresses within the object.
  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"GeometryEnvironment"; }
  HRESULT GetCLSID(CLSID* out) override;
  // The quotation marks are part of the returned text, here and in GetHelpFile, so a comparison
  // has to include them. The pointer refers to a literal and must not be freed.
  const wchar_t* GetProgID() override { return L"\"kova.GeometryEnvironment\""; }
  const wchar_t* GetHelpFile() override { return L"\"vexa.hlp\""; }

  // The settings' readers for code without an environment object. E_POINTER for null.
  static HRESULT s_get_AngularAutoDensifyTolerance(double* radians);
  // The prefix is needed because a static member can't share its name and parameter list with the
  // virtual getter of the same setting.
  static HRESULT s_get_DeviationAutoDensifyTolerance(double* tolerance);
  static HRESULT s_get_GenerateNoBottoms(VARIANT_BOOL* noBottoms);

  // ISingleton
  HRESULT ReleaseInstanceIfUnused() override;

  // ITopologicalOperatorImpl3
  HRESULT Intersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result) override;
  HRESULT IntersectSegments(ISegment* a, kovaSegmentExtension extensionA, ISegment* b, kovaSegmentExtension extensionB,
                            short* count, IPoint** points, double* parametersA, double* parametersB,
                            LONG* flags) override;
  HRESULT Union(IGeometry* a, IGeometry* b, IGeometry** result) override;
  // Unlike Union there is no result parameter: the outcome goes into target, so a caller that
  // still needs the old shape must clone it first.
  HRESULT ConstructUnion(IGeometry* target, IEnumGeometry* others) override;
  HRESULT Difference(IGeometry* a, IGeometry* b, IGeometry** result) override;
  HRESULT SymmetricDifference(IGeometry* a, IGeometry* b, IGeometry** result) override;
  HRESULT PrepareQNGeometry(IGeometry* source, IGeometry** prepared, short* densified, double* tolerance,
                            wchar_t** method) override;
  // No out parameter here either, so changes can only show in the two bags themselves. Keep copies
  // if the original coordinates matter.
  HRESULT Integrate(IGeometryBag* first, IGeometryBag* second, short flag) override;
  HRESULT Integrate2(IGeometryBag* first, IGeometryBag* second, short flag1, short flag2) override;

  // IRelationalOperatorImpl
  HRESULT Touches(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) override;
  // Read the HRESULT before the flag, because a failed call is not a "no". VARIANT_TRUE is -1, so
  // test against VARIANT_FALSE and not for equality with TRUE, which is 1.
  HRESULT Contains(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) override;
  // By the standard definitions this is the converse of Contains: Within(a, b) asks what
  // Contains(b, a) asks. The order of arguments therefore matters, while Disjoint and Touches are
  // symmetric.
  HRESULT Within(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) override;
  HRESULT Disjoint(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) override;
  HRESULT Crosses(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) override;
  HRESULT Overlaps(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) override;
  HRESULT Relation(IGeometry* a, IGeometry* b, wchar_t* description, VARIANT_BOOL* result) override;
  HRESULT OrderSegmentsYMonotonic(ITopologicalSegment* a, ITopologicalSegment* b, LONG* order) override;
  HRESULT ReturnTurnDirection(ISegment* a, ISegment* b, LONG* direction) override;

  // IProximityOperatorImpl
  HRESULT ReturnDistance(IGeometry* a, IGeometry* b, double* distance) override;

  // IConstructCurveImpl, IConstructCircularArcImpl, IConstructMultipointImpl
  HRESULT ConstructOffset(IPolycurve* result, IPolycurve* source, double distance, LONG options,
                          double bevelRatio) override;
  // The caller supplies the arc object and the call shapes it; nothing new is handed back.
  // ConstructFilletRadius works the same way.
  HRESULT ConstructFilletPoint(ICircularArc* fillet, ISegment* s1, ISegment* s2, IPoint* fromPoint,
                               IPoint* hintPoint) override;
  HRESULT ConstructFilletRadius(ICircularArc* fillet, ISegment* s1, ISegment* s2, double radius,
                                IPoint* hintPoint) override;
  // Takes the same two segments and hint as ConstructFilletRadius, so ask with the very arguments
  // meant for that call when checking a radius beforehand.
  HRESULT QueryFilletRadiusRange(ISegment* s1, ISegment* s2, IPoint* hintPoint, double* minRadius,
                                 double* maxRadius) override;
  HRESULT ConstructTangent(IGeometryCollection* collection, ICurve* curve, IPoint* point) override;

  // IConstructAngle
  HRESULT ConstructThreePoint(IPoint* from, IPoint* through, IPoint* to, double* angle) override;
  HRESULT ConstructLine(ILine* line, double* angle) override;

  // IGeometryFactory3
  HRESULT CreateGeometry(LONG* byteCount, BYTE* buffer, IGeometry** geometry) override;
  HRESULT CreateGeometryFromWkb(LONG* byteCount, BYTE* wkb, IGeometry** geometry) override;
  // This and CreateEmptyGeometryByType take different enumerations. Don't cast a value of one to
  // the other, since equal numbers need not mean the same kind of geometry.
  HRESULT CreateEmptyGeometryByKOVAType(kovaShapeType type, IGeometry** geometry) override;
  HRESULT CreateEmptyGeometryByType(kovaGeometryType type, IGeometry** geometry) override;
  // The VARIANT is passed by value, but that copies only the outer structure; an array inside it
  // is still the caller's to clear. The byte count comes last here, not first as in
  // CreateGeometryFromWkb.
  HRESULT CreateGeometryFromWkbVariant(VARIANT wkb, IGeometry** geometry, LONG* byteCount) override;
  HRESULT CreateGeometryFromEnumerator(IEnumGeometry* geometries, IGeometry** bag) override;
  // By COM convention the VARIANT filled here becomes the caller's, to be released with
  // VariantClear.
  HRESULT CreateWkbVariantFromGeometry(IGeometry* geometry, VARIANT* wkb) override;
  HRESULT CreateGeometryEx(LONG importFlags, LONG* byteCount, BYTE* buffer, IGeometry** geometry) override;

  // IClassFactory
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT LockServer(BOOL lock) override;

  // IConstructDomainExtent2
  HRESULT ConstructDomainExtent(IEnvelope* extent, double precision, IEnvelope** domain) override;
  HRESULT ConstructZMDomainExtent(double min, double max, double precision, double* domainMin,
                                  double* domainMax) override;
  // Also reports the precision used, which the shorter form has no way to return. Keep that value
  // together with the domain limits, not the one passed in.
  HRESULT ConstructZMDomainExtent2(ISpatialReference* spatialReference, double min, double max, double precision,
                                   double* domainMin, double* domainMax, double* usedPrecision) override;

  // IGeometryEnvironment5
  HRESULT put_NoDiceLimit(LONG limit) override;
  HRESULT get_NoDiceLimit(LONG* limit) override;
  // Since a setting outlives this object, code that changes one for a single operation should read
  // the old value first and put it back on every exit path. A worker thread has its own record and
  // must be given its values there.
  HRESULT put_AutoDensifyTolerance(double tolerance) override;
  HRESULT get_AutoDensifyTolerance(double* tolerance) override;
  HRESULT put_Pre81Compatibility(VARIANT_BOOL compatible) override;
  HRESULT get_Pre81Compatibility(VARIANT_BOOL* compatible) override;
  // In radians, not degrees: one degree is about 0.01745.
  HRESULT put_AngularAutoDensifyTolerance(double radians) override;
  HRESULT get_AngularAutoDensifyTolerance(double* radians) override;
  HRESULT put_DeviationAutoDensifyTolerance(double tolerance) override;
  HRESULT get_DeviationAutoDensifyTolerance(double* tolerance) override;
  HRESULT put_UseAlternativeTopoOps(VARIANT_BOOL alternative) override;
  HRESULT get_UseAlternativeTopoOps(VARIANT_BOOL* alternative) override;
  // The order of declarations here is free, because the vtable layout comes from the interface.
  // The signatures are not: override makes the compiler reject one that drifts from its base.
  HRESULT get_DicingEnabled(VARIANT_BOOL* enabled) override;
  HRESULT put_DicingEnabled(VARIANT_BOOL enabled) override;
  HRESULT get_DiceWithTrapezoids(VARIANT_BOOL* trapezoids) override;
  HRESULT put_DiceWithTrapezoids(VARIANT_BOOL trapezoids) override;
  HRESULT get_ExpandSubPixelParts(VARIANT_BOOL* expand) override;
  HRESULT put_ExpandSubPixelParts(VARIANT_BOOL expand) override;
  HRESULT get_ProjectionDensification(double* densification) override;
  HRESULT put_ProjectionDensification(double densification) override;

  // IExtrude2
  HRESULT ExtrudeFromTo(double fromZ, double toZ, IGeometry* source, IGeometry** result) override;
  // Has the same parameter types as Extrude, so the compiler can't catch a mix-up between a z
  // value and a distance.
  HRESULT ExtrudeAbsolute(double z, IGeometry* source, IGeometry** result) override;
  HRESULT ExtrudeBetween(IFunctionalSurface* fromSurface, IFunctionalSurface* toSurface, IGeometry* source,
                         IGeometry** result) override;
  HRESULT ExtrudeAlongLine(ILine* line, IGeometry* source, IGeometry** result) override;
  HRESULT ExtrudeRelative(IVector3D* vector, IGeometry* source, IGeometry** result) override;
  HRESULT Extrude(double distance, IGeometry* source, IGeometry** result) override;
  // The sense is negative: VARIANT_TRUE asks for no bottoms. It is a setting like those of
  // IGeometryEnvironment5, not an argument of a single extrusion, so it stays in force for later
  // calls.
  HRESULT put_GenerateNoBottoms(VARIANT_BOOL noBottoms) override;
  HRESULT get_GenerateNoBottoms(VARIANT_BOOL* noBottoms) override;

  // IEncode3DProperties
  HRESULT PackNormal(IVector3D* normal, double* packed) override;
  // Check isNormal before using the vector, because a double carries no mark of its own type and
  // may hold something other than a packed normal. UnPackTexture2D has isTexture for the same
  // reason.
  HRESULT UnPackNormal(double packed, IVector3D* normal, VARIANT_BOOL* isNormal) override;
  HRESULT PackTexture2D(double s, double t, double* packed) override;
  HRESULT UnPackTexture2D(double packed, double* s, double* t, VARIANT_BOOL* isTexture) override;

  // IGeometryBridge2 (GeometryBridge.cpp)
  HRESULT QueryGeometries(IGeometryCollection* target, LONG index, SAFEARRAY** geometries) override;
  // In this group the array carries its own bounds, which is why no element count is passed. A
  // SAFEARRAY's lower bound need not be zero, so elements are counted from upper - lower + 1:
  // bounds 1 to 4 give four.
  HRESULT AddGeometries(IGeometryCollection* target, SAFEARRAY** geometries) override;
  HRESULT InsertGeometries(IGeometryCollection* target, LONG index, SAFEARRAY** geometries) override;
  HRESULT SetGeometries(IGeometryCollection* target, SAFEARRAY** geometries) override;
  HRESULT QueryPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  HRESULT InsertPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  HRESULT AddPoints(IPointCollection4* target, SAFEARRAY** points) override;
  HRESULT SetPoints(IPointCollection4* target, SAFEARRAY** points) override;
  HRESULT GetPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  // goingAway counts the points removed from index on, and the array's length gives the number put
  // in; the two may differ. With 10 points, goingAway 3 and an array of 5, the collection ends
  // with 12.
  HRESULT ReplacePoints(IPointCollection4* target, LONG index, LONG goingAway, SAFEARRAY** points) override;
  // The elements are plain WKSPointZ structures, not interface pointers as in AddPoints, so they
  // hold no references to release.
  HRESULT AddWKSPointZs(IPointCollection4* target, SAFEARRAY** points) override;
  HRESULT SetWKSPointZs(IPointCollection4* target, SAFEARRAY** points) override;
  HRESULT QueryWKSPointZs(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  HRESULT InsertWKSPointZs(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  HRESULT QuerySegments(ISegmentCollection* target, LONG index, SAFEARRAY** segments) override;
  HRESULT AddSegments(ISegmentCollection* target, SAFEARRAY** segments) override;
  HRESULT InsertSegments(ISegmentCollection* target, LONG index, SAFEARRAY** segments) override;
  HRESULT ReplaceSegments(ISegmentCollection* target, LONG index, LONG goingAway, SAFEARRAY** segments) override;
  HRESULT SetSegments(ISegmentCollection* target, SAFEARRAY** segments) override;
  HRESULT Densify(ISegment* target, double maxDeviation, LONG* count, SAFEARRAY** lines) override;
  HRESULT ConstructBuffers(ITopologicalOperator2* target, SAFEARRAY** distances, IEnumGeometry** buffers) override;
  HRESULT QueryBeginningRings(IMultiPatch* target, LONG count, SAFEARRAY** rings) override;
  HRESULT QueryFollowingRings(IMultiPatch* target, IRing* beginningRing, SAFEARRAY** rings) override;
  HRESULT AddWKSPoints(IPointCollection4* target, SAFEARRAY** points) override;
  HRESULT SetWKSPoints(IPointCollection4* target, SAFEARRAY** points) override;
  HRESULT QueryWKSPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  HRESULT InsertWKSPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) override;
  // One flag covers the whole array, so lengths and ratios can't be mixed in a call. On a curve
  // 200 long, 0.25 means 50 along it as a ratio, but a quarter of a unit as a distance.
  HRESULT SplitAtDistances(IPolycurve2* target, SAFEARRAY** distances, VARIANT_BOOL asRatios,
                           VARIANT_BOOL createParts, IEnumSplitPoint** splitInfo) override;
  HRESULT SplitDivideLength(ISegment* target, double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                            SAFEARRAY** segments) override;

  // IGeometryEnvironmentImpl
  HRESULT PolesInPolygon(IGeometry* polygon, IProjectedCoordinateSystem4* pcs, int* byLocation,
                         int* byGeometry) override;
  HRESULT PolesInEnvelope(WKSEnvelope* envelope, IProjectedCoordinateSystem4* pcs, int* byLocation,
                          int* byGeometry) override;
  HRESULT Print(IGeometry* geometry, wchar_t* label, double value) override;
  // There is no separate output array: the points are projected in place, so copy them first if
  // the source coordinates are still needed. Compare projectedCount with count as well as reading
  // the HRESULT.
  HRESULT ProjectWKSPoints(LONG count, WKSPoint* points, ISpatialReference* from, ISpatialReference* to,
                           LONG* projectedCount, kovaTransformDirection direction, ITransformation* transformation,
                           LONG hint, VARIANT_BOOL wrapLongitudes) override;

  // IConstructMerge
  HRESULT MergeGeometries(IGeometry* base, IGeometry* editA, IGeometry* editB, IGeometry** result) override;
  // IKOVAPairRoads3D
  HRESULT Disjoint3D(IGeometry* a, IGeometry* b, VARIANT_BOOL* disjoint) override;
  // Height counts here: (0, 0, 0) and (3, 4, 12) are 5 apart in plan but 13 apart in space.
  HRESULT ReturnDistance3D(IGeometry* a, IGeometry* b, double* distance) override;
  // The two inputs have fixed roles although both are typed IGeometry, so the compiler won't
  // notice them swapped. The answer is written to the caller's own structure, with nothing to
  // release.
  HRESULT QueryNearestPoint3D(IGeometry* surface, IGeometry* point, WKSPointZ* nearest) override;

 private:
  // Passes E_NOTIMPL and its message through Error and returns what that gives, so a method can
  // end with one return statement. Give the iid of the interface that declares the method, not
  // that of the class.
  HRESULT Pending(REFIID iid) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid); }
};

}  // namespace KOVA

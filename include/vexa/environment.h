// The geometry environment (class identifier CLSID_GeometryEnvironment): one object per thread,
// with no data of its own, that carries the thread's geometry settings, creates geometries from
// shape buffers, WKB and VARIANTs, bridges automation arrays to the geometries' C-array
// operations, proposes grid domains and answers every pairwise operation of the geometries. Also
// the N x M relations and the divisions of geometry bags, and the surface that heights are read
// from.
//
// Older versions of an interface are answered with the pointer of the newest one, which extends
// them slot for slot.
#pragma once

#include "vexa/arrays.h"
#include "vexa/bag.h"
#include "vexa/circulararc.h"
#include "vexa/coordsys.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/transformation.h"

struct IVector3D;
struct IMultiPatch;

// The relations a bag's RelationEx takes: 0 to 10 a fixed relation, 11 the relation string.
enum kovaSpatialRelationEnum : LONG {
  kovaGeometryRelationDisjoint = 0,
  kovaGeometryRelationIntersects = 1,
  kovaGeometryRelationIntersectsOrTouches = 2,
  kovaGeometryRelationWithin = 3,
  kovaGeometryRelationContains = 4,
  kovaGeometryRelationWithinOrTouches = 5,
  kovaGeometryRelationContainsOrTouches = 6,
  kovaGeometryRelationTouches = 7,
  kovaGeometryRelationEquals = 8,
  kovaGeometryRelationCrosses = 9,
  kovaGeometryRelationOverlaps = 10,
  kovaGeometryRelationRelation = 11,
};

// How a division hands out its pieces: 0 every part's pieces in one path, 1 a new path after
// every division point, 2 a new polyline after every division point (others as 0).
enum kovaConstructDivideEnum : LONG {
  kovaDivideWithinParts = 0,
  kovaDivideIntoParts = 1,
  kovaDivideIntoPolylines = 2,
};

// Heights of a surface at planar positions.
struct IFunctionalSurface : public IUnknown {
  // The surface's height at (x, y) in `z`; a failure where the surface has no height there.
  virtual HRESULT get_Z(double x, double y, double* z) = 0;  // 3
  // The planar extent over which the surface has heights.
  virtual HRESULT get_Domain(IEnvelope** domain) = 0;  // 4
};

// What a surface made of facets adds (asked of the same object as its heights): shapes laid
// onto its facets and the pieces of itself under an area, so that an extrusion between two such
// surfaces follows them and is closed by them.
struct IFunctionalSurface3 : public IUnknown {
  // The shape as a geometry of the same kind whose vertices follow the surface (a vertex
  // wherever it crosses a facet edge); `reserved` is 0.
  virtual HRESULT DrapeShape(IGeometry* shape, IGeometry** draped, LONG reserved) = 0;  // 3
  // The part of the surface inside `area`, as a multipatch; `reserved` is 0.
  virtual HRESULT GetPieceInside(IPolygon* area, LONG reserved, IGeometry** piece) = 0;  // 4
};

// The relations of every geometry pair: a is the geometry asked, b the other one.
struct IRelationalOperatorImpl : public IUnknown {
  virtual HRESULT Touches(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) = 0;   // 3
  virtual HRESULT Contains(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) = 0;  // 4
  virtual HRESULT Within(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) = 0;    // 5
  virtual HRESULT Disjoint(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) = 0;  // 6
  virtual HRESULT Crosses(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) = 0;   // 7
  virtual HRESULT Overlaps(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) = 0;  // 8
  // The relation a relation string describes (a BSTR).
  virtual HRESULT Relation(IGeometry* a, IGeometry* b, wchar_t* description, VARIANT_BOOL* result) = 0;  // 9
  // The order of two segments in a sweep over Y-monotonic segments (the kernel's order code).
  virtual HRESULT OrderSegmentsYMonotonic(ITopologicalSegment* a, ITopologicalSegment* b, LONG* order) = 0;  // 10
  // The turn from a into b (the codes of ISegment::ReturnTurnDirection).
  virtual HRESULT ReturnTurnDirection(ISegment* a, ISegment* b, LONG* direction) = 0;  // 11
};

// The planar distance of every geometry pair.
struct IProximityOperatorImpl : public IUnknown {
  virtual HRESULT ReturnDistance(IGeometry* a, IGeometry* b, double* distance) = 0;  // 3
};

// The set operations of every geometry pair; a is the geometry asked.
struct ITopologicalOperatorImpl : public IUnknown {
  virtual HRESULT Intersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result) = 0;  // 3
  // Where two segments meet, each possibly extended: up to *count points (in: the room of the
  // arrays), their parameters along each segment and the kind of each meeting.
  virtual HRESULT IntersectSegments(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                    kovaSegmentExtension extensionB, short* count, IPoint** points,
                                    double* parametersA, double* parametersB, LONG* flags) = 0;  // 4
  virtual HRESULT Union(IGeometry* a, IGeometry* b, IGeometry** result) = 0;  // 5
  // The target becomes the union of the enumerated geometries.
  virtual HRESULT ConstructUnion(IGeometry* target, IEnumGeometry* others) = 0;         // 6
  virtual HRESULT Difference(IGeometry* a, IGeometry* b, IGeometry** result) = 0;           // 7
  virtual HRESULT SymmetricDifference(IGeometry* a, IGeometry* b, IGeometry** result) = 0;  // 8
};

struct ITopologicalOperatorImpl2 : public ITopologicalOperatorImpl {
  // The form in which the topology engine receives a geometry: curves replaced by chords within
  // the tolerance it reports; method names the form.
  virtual HRESULT PrepareQNGeometry(IGeometry* source, IGeometry** prepared, short* densified, double* tolerance,
                                    wchar_t** method) = 0;  // 9
  // Snaps the members of both bags to one another in place.
  virtual HRESULT Integrate(IGeometryBag* first, IGeometryBag* second, short flag) = 0;  // 10
};

struct ITopologicalOperatorImpl3 : public ITopologicalOperatorImpl2 {
  virtual HRESULT Integrate2(IGeometryBag* first, IGeometryBag* second, short flag1, short flag2) = 0;  // 11
};

struct IConstructCurveImpl : public IUnknown {
  virtual HRESULT ConstructOffset(IPolycurve* result, IPolycurve* source, double distance, LONG options,
                                  double bevelRatio) = 0;  // 3
};

struct IConstructCircularArcImpl : public IUnknown {
  virtual HRESULT ConstructFilletPoint(ICircularArc* fillet, ISegment* s1, ISegment* s2, IPoint* fromPoint,
                                       IPoint* hintPoint) = 0;  // 3
  virtual HRESULT ConstructFilletRadius(ICircularArc* fillet, ISegment* s1, ISegment* s2, double radius,
                                        IPoint* hintPoint) = 0;  // 4
  virtual HRESULT QueryFilletRadiusRange(ISegment* s1, ISegment* s2, IPoint* hintPoint, double* minRadius,
                                         double* maxRadius) = 0;  // 5
};

struct IConstructMultipointImpl : public IUnknown {
  // Adds to the collection the points where lines from the point touch the curve.
  virtual HRESULT ConstructTangent(IGeometryCollection* collection, ICurve* curve, IPoint* point) = 0;  // 3
};

struct IConstructAngle : public IUnknown {
  // The signed angle (radians) at `through` from the direction to `from` to the direction to `to`.
  virtual HRESULT ConstructThreePoint(IPoint* from, IPoint* through, IPoint* to, double* angle) = 0;  // 3
  // The line's direction angle.
  virtual HRESULT ConstructLine(ILine* line, double* angle) = 0;  // 4
};

// Geometries from their exchange forms. The byte counts are in and out: the room of the buffer,
// then the bytes read.
struct IGeometryFactory : public IUnknown {
  virtual HRESULT CreateGeometry(LONG* byteCount, BYTE* buffer, IGeometry** geometry) = 0;         // 3
  virtual HRESULT CreateGeometryFromWkb(LONG* byteCount, BYTE* wkb, IGeometry** geometry) = 0;     // 4
  virtual HRESULT CreateEmptyGeometryByKOVAType(kovaShapeType type, IGeometry** geometry) = 0;    // 5
  virtual HRESULT CreateEmptyGeometryByType(kovaGeometryType type, IGeometry** geometry) = 0;     // 6
  // WKB held in a VARIANT of VT_ARRAY | VT_UI1.
  virtual HRESULT CreateGeometryFromWkbVariant(VARIANT wkb, IGeometry** geometry, LONG* byteCount) = 0;  // 7
  // A geometry bag of the enumerated geometries.
  virtual HRESULT CreateGeometryFromEnumerator(IEnumGeometry* geometries, IGeometry** bag) = 0;  // 8
};

struct IGeometryFactory2 : public IGeometryFactory {
  virtual HRESULT CreateWkbVariantFromGeometry(IGeometry* geometry, VARIANT* wkb) = 0;  // 9
};

struct IGeometryFactory3 : public IGeometryFactory2 {
  // As CreateGeometry, with the shape import's flags.
  virtual HRESULT CreateGeometryEx(LONG importFlags, LONG* byteCount, BYTE* buffer, IGeometry** geometry) = 0;  // 10
};

// Domains for a spatial reference's grid.
struct IConstructDomainExtent : public IUnknown {
  // An XY domain for the extent at the precision (0: chosen from the extent's reference).
  virtual HRESULT ConstructDomainExtent(IEnvelope* extent, double precision, IEnvelope** domain) = 0;  // 3
  // A Z or M domain for [min, max] (precision 0: searched).
  virtual HRESULT ConstructZMDomainExtent(double min, double max, double precision, double* domainMin,
                                          double* domainMax) = 0;  // 4
};

struct IConstructDomainExtent2 : public IConstructDomainExtent {
  virtual HRESULT ConstructZMDomainExtent2(ISpatialReference* spatialReference, double min, double max,
                                           double precision, double* domainMin, double* domainMax,
                                           double* usedPrecision) = 0;  // 5
};

// The thread's geometry settings.
struct IGeometryEnvironment : public IUnknown {
  virtual HRESULT put_NoDiceLimit(LONG limit) = 0;                 // 3
  virtual HRESULT get_NoDiceLimit(LONG* limit) = 0;                // 4
  virtual HRESULT put_AutoDensifyTolerance(double tolerance) = 0;  // 5
  virtual HRESULT get_AutoDensifyTolerance(double* tolerance) = 0; // 6
};

struct IGeometryEnvironment2 : public IGeometryEnvironment {
  virtual HRESULT put_Pre81Compatibility(VARIANT_BOOL compatible) = 0;            // 7
  virtual HRESULT get_Pre81Compatibility(VARIANT_BOOL* compatible) = 0;           // 8
  virtual HRESULT put_AngularAutoDensifyTolerance(double radians) = 0;            // 9
  virtual HRESULT get_AngularAutoDensifyTolerance(double* radians) = 0;           // 10
  virtual HRESULT put_DeviationAutoDensifyTolerance(double tolerance) = 0;        // 11
  virtual HRESULT get_DeviationAutoDensifyTolerance(double* tolerance) = 0;       // 12
  virtual HRESULT put_UseAlternativeTopoOps(VARIANT_BOOL alternative) = 0;        // 13
  virtual HRESULT get_UseAlternativeTopoOps(VARIANT_BOOL* alternative) = 0;       // 14
};

// From here on the getter comes before the setter.
struct IGeometryEnvironment3 : public IGeometryEnvironment2 {
  virtual HRESULT get_DicingEnabled(VARIANT_BOOL* enabled) = 0;  // 15
  virtual HRESULT put_DicingEnabled(VARIANT_BOOL enabled) = 0;   // 16
};

struct IGeometryEnvironment4 : public IGeometryEnvironment3 {
  virtual HRESULT get_DiceWithTrapezoids(VARIANT_BOOL* trapezoids) = 0;  // 17
  virtual HRESULT put_DiceWithTrapezoids(VARIANT_BOOL trapezoids) = 0;   // 18
  virtual HRESULT get_ExpandSubPixelParts(VARIANT_BOOL* expand) = 0;     // 19
  virtual HRESULT put_ExpandSubPixelParts(VARIANT_BOOL expand) = 0;      // 20
};

struct IGeometryEnvironment5 : public IGeometryEnvironment4 {
  virtual HRESULT get_ProjectionDensification(double* densification) = 0;  // 21
  virtual HRESULT put_ProjectionDensification(double densification) = 0;   // 22
};

// Solids made by pulling a geometry along Z.
struct IExtrude : public IUnknown {
  virtual HRESULT ExtrudeFromTo(double fromZ, double toZ, IGeometry* source, IGeometry** result) = 0;  // 3
  virtual HRESULT ExtrudeAbsolute(double z, IGeometry* source, IGeometry** result) = 0;               // 4
  virtual HRESULT ExtrudeBetween(IFunctionalSurface* fromSurface, IFunctionalSurface* toSurface, IGeometry* source,
                                 IGeometry** result) = 0;                                              // 5
  virtual HRESULT ExtrudeAlongLine(ILine* line, IGeometry* source, IGeometry** result) = 0;           // 6
  virtual HRESULT ExtrudeRelative(IVector3D* vector, IGeometry* source, IGeometry** result) = 0;      // 7
  virtual HRESULT Extrude(double distance, IGeometry* source, IGeometry** result) = 0;                // 8
};

struct IExtrude2 : public IExtrude {
  // Whether extruded solids are made without their bottom faces (the thread's setting).
  virtual HRESULT put_GenerateNoBottoms(VARIANT_BOOL noBottoms) = 0;   // 9
  virtual HRESULT get_GenerateNoBottoms(VARIANT_BOOL* noBottoms) = 0;  // 10
};

// Normals and texture coordinates packed into one double.
struct IEncode3DProperties : public IUnknown {
  virtual HRESULT PackNormal(IVector3D* normal, double* packed) = 0;                                  // 3
  virtual HRESULT UnPackNormal(double packed, IVector3D* normal, VARIANT_BOOL* isNormal) = 0;          // 4
  virtual HRESULT PackTexture2D(double s, double t, double* packed) = 0;                              // 5
  virtual HRESULT UnPackTexture2D(double packed, double* s, double* t, VARIANT_BOOL* isTexture) = 0;  // 6
};

// The geometries' C-array operations for callers that hold SAFEARRAYs: each takes the target,
// the array (one dimension, elements laid out as the operation's C array) and the rest.
struct IGeometryBridge : public IUnknown {
  virtual HRESULT QueryGeometries(IGeometryCollection* target, LONG index, SAFEARRAY** geometries) = 0;   // 3
  virtual HRESULT AddGeometries(IGeometryCollection* target, SAFEARRAY** geometries) = 0;                 // 4
  virtual HRESULT InsertGeometries(IGeometryCollection* target, LONG index, SAFEARRAY** geometries) = 0;  // 5
  virtual HRESULT SetGeometries(IGeometryCollection* target, SAFEARRAY** geometries) = 0;                 // 6
  virtual HRESULT QueryPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;             // 7
  virtual HRESULT InsertPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;            // 8
  virtual HRESULT AddPoints(IPointCollection4* target, SAFEARRAY** points) = 0;                           // 9
  virtual HRESULT SetPoints(IPointCollection4* target, SAFEARRAY** points) = 0;                           // 10
  virtual HRESULT GetPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;               // 11
  virtual HRESULT ReplacePoints(IPointCollection4* target, LONG index, LONG goingAway, SAFEARRAY** points) = 0;  // 12
  virtual HRESULT AddWKSPointZs(IPointCollection4* target, SAFEARRAY** points) = 0;                       // 13
  virtual HRESULT SetWKSPointZs(IPointCollection4* target, SAFEARRAY** points) = 0;                       // 14
  virtual HRESULT QueryWKSPointZs(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;         // 15
  virtual HRESULT InsertWKSPointZs(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;        // 16
  virtual HRESULT QuerySegments(ISegmentCollection* target, LONG index, SAFEARRAY** segments) = 0;        // 17
  virtual HRESULT AddSegments(ISegmentCollection* target, SAFEARRAY** segments) = 0;                      // 18
  virtual HRESULT InsertSegments(ISegmentCollection* target, LONG index, SAFEARRAY** segments) = 0;       // 19
  virtual HRESULT ReplaceSegments(ISegmentCollection* target, LONG index, LONG goingAway,
                                  SAFEARRAY** segments) = 0;                                               // 20
  virtual HRESULT SetSegments(ISegmentCollection* target, SAFEARRAY** segments) = 0;                      // 21
  // The array's elements are the room the segment may fill; *count the lines it filled.
  virtual HRESULT Densify(ISegment* target, double maxDeviation, LONG* count, SAFEARRAY** lines) = 0;    // 22
  virtual HRESULT ConstructBuffers(ITopologicalOperator2* target, SAFEARRAY** distances,
                                   IEnumGeometry** buffers) = 0;                                           // 23
  virtual HRESULT QueryBeginningRings(IMultiPatch* target, LONG count, SAFEARRAY** rings) = 0;            // 24
  virtual HRESULT QueryFollowingRings(IMultiPatch* target, IRing* beginningRing, SAFEARRAY** rings) = 0;  // 25
};

struct IGeometryBridge2 : public IGeometryBridge {
  virtual HRESULT AddWKSPoints(IPointCollection4* target, SAFEARRAY** points) = 0;                 // 26
  virtual HRESULT SetWKSPoints(IPointCollection4* target, SAFEARRAY** points) = 0;                 // 27
  virtual HRESULT QueryWKSPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;   // 28
  virtual HRESULT InsertWKSPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) = 0;  // 29
  virtual HRESULT SplitAtDistances(IPolycurve2* target, SAFEARRAY** distances, VARIANT_BOOL asRatios,
                                   VARIANT_BOOL createParts, IEnumSplitPoint** splitInfo) = 0;     // 30
  // *count: the pieces written; the array's elements are the room they may take.
  virtual HRESULT SplitDivideLength(ISegment* target, double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                                    SAFEARRAY** segments) = 0;  // 31
};

// The environment's own services: poles that a projection must cut, a debugging walk and the
// projection of point arrays.
struct IGeometryEnvironmentImpl : public IUnknown {
  virtual HRESULT PolesInPolygon(IGeometry* polygon, IProjectedCoordinateSystem4* pcs, int* byLocation,
                                 int* byGeometry) = 0;  // 3
  virtual HRESULT PolesInEnvelope(WKSEnvelope* envelope, IProjectedCoordinateSystem4* pcs, int* byLocation,
                                  int* byGeometry) = 0;  // 4
  // Walks a polyline, polygon, path or ring and writes nothing; S_FALSE for other geometries.
  virtual HRESULT Print(IGeometry* geometry, wchar_t* label, double value) = 0;  // 5
  // Projects the points in place; *projectedCount the points left after clipping.
  virtual HRESULT ProjectWKSPoints(LONG count, WKSPoint* points, ISpatialReference* from, ISpatialReference* to,
                                   LONG* projectedCount, kovaTransformDirection direction,
                                   ITransformation* transformation, LONG hint, VARIANT_BOOL wrapLongitudes) = 0;  // 6
};

// Three-way merge of two edits of one base geometry.
struct IConstructMerge : public IUnknown {
  virtual HRESULT MergeGeometries(IGeometry* base, IGeometry* editA, IGeometry* editB, IGeometry** result) = 0;  // 3
};

// The relations of every member of one bag with every member of another: the (left, right)
// index pairs that satisfy them.
struct IRelationalOperatorNxM : public IUnknown {
  virtual HRESULT Equals(IGeometryBag* other, IRelationResult** result) = 0;      // 3
  virtual HRESULT Touches(IGeometryBag* other, IRelationResult** result) = 0;     // 4
  virtual HRESULT Contains(IGeometryBag* other, IRelationResult** result) = 0;    // 5
  virtual HRESULT Within(IGeometryBag* other, IRelationResult** result) = 0;      // 6
  virtual HRESULT Disjoint(IGeometryBag* other, IRelationResult** result) = 0;    // 7
  virtual HRESULT Intersects(IGeometryBag* other, IRelationResult** result) = 0;  // 8
  virtual HRESULT Crosses(IGeometryBag* other, IRelationResult** result) = 0;     // 9
  virtual HRESULT Overlaps(IGeometryBag* other, IRelationResult** result) = 0;    // 10
  virtual HRESULT Relation(IGeometryBag* other, wchar_t* description, IRelationResult** result) = 0;          // 11
  virtual HRESULT RelationEx(IGeometryBag* other, kovaSpatialRelationEnum relation, IRelationResult** result) = 0;  // 12
  // Drops the members (left: of this bag, else of the other) that no pair of the result names.
  virtual HRESULT Compress(IRelationResult* relation, VARIANT_BOOL left) = 0;  // 13
};

// A bag filled with the pieces of a polyline divided along its length.
struct IConstructGeometryCollection : public IUnknown {
  virtual HRESULT ConstructDivideEqual(IPolyline* polyline, LONG count, kovaConstructDivideEnum mode) = 0;  // 3
  virtual HRESULT ConstructDivideLength(IPolyline* polyline, double distance, VARIANT_BOOL asRatio,
                                        kovaConstructDivideEnum mode) = 0;  // 4
};

VX_INTERFACE_IID(IFunctionalSurface, IID_IFunctionalSurface);
VX_INTERFACE_IID(IFunctionalSurface3, IID_IFunctionalSurface3);
VX_INTERFACE_IID(IRelationalOperatorImpl, IID_IRelationalOperatorImpl);
VX_INTERFACE_IID(IProximityOperatorImpl, IID_IProximityOperatorImpl);
VX_INTERFACE_IID(ITopologicalOperatorImpl, IID_ITopologicalOperatorImpl);
VX_INTERFACE_IID(ITopologicalOperatorImpl2, IID_ITopologicalOperatorImpl2);
VX_INTERFACE_IID(ITopologicalOperatorImpl3, IID_ITopologicalOperatorImpl3);
VX_INTERFACE_IID(IConstructCurveImpl, IID_IConstructCurveImpl);
VX_INTERFACE_IID(IConstructCircularArcImpl, IID_IConstructCircularArcImpl);
VX_INTERFACE_IID(IConstructMultipointImpl, IID_IConstructMultipointImpl);
VX_INTERFACE_IID(IConstructAngle, IID_IConstructAngle);
VX_INTERFACE_IID(IGeometryFactory, IID_IGeometryFactory);
VX_INTERFACE_IID(IGeometryFactory2, IID_IGeometryFactory2);
VX_INTERFACE_IID(IGeometryFactory3, IID_IGeometryFactory3);
VX_INTERFACE_IID(IConstructDomainExtent, IID_IConstructDomainExtent);
VX_INTERFACE_IID(IConstructDomainExtent2, IID_IConstructDomainExtent2);
VX_INTERFACE_IID(IGeometryEnvironment, IID_IGeometryEnvironment);
VX_INTERFACE_IID(IGeometryEnvironment2, IID_IGeometryEnvironment2);
VX_INTERFACE_IID(IGeometryEnvironment3, IID_IGeometryEnvironment3);
VX_INTERFACE_IID(IGeometryEnvironment4, IID_IGeometryEnvironment4);
VX_INTERFACE_IID(IGeometryEnvironment5, IID_IGeometryEnvironment5);
VX_INTERFACE_IID(IExtrude, IID_IExtrude);
VX_INTERFACE_IID(IExtrude2, IID_IExtrude2);
VX_INTERFACE_IID(IEncode3DProperties, IID_IEncode3DProperties);
VX_INTERFACE_IID(IGeometryBridge, IID_IGeometryBridge);
VX_INTERFACE_IID(IGeometryBridge2, IID_IGeometryBridge2);
VX_INTERFACE_IID(IGeometryEnvironmentImpl, IID_IGeometryEnvironmentImpl);
VX_INTERFACE_IID(IConstructMerge, IID_IConstructMerge);
VX_INTERFACE_IID(IRelationalOperatorNxM, IID_IRelationalOperatorNxM);
VX_INTERFACE_IID(IConstructGeometryCollection, IID_IConstructGeometryCollection);

// Slot layout of every public interface: a client compiled apart from the library calls each
// method by its position in the vtable, so a method that moves, appears or vanishes breaks
// every such client while both sides still compile.
//
// The table below names, per interface, its base, the slot of its first own method and its
// methods in slot order, as the interfaces are documented (the `// N` notes of the headers); the test reads the slot each method really has from its pointer to
// member. On this platform's C++ ABI (the Itanium ABI that g++ and clang follow on x86-64) a
// pointer to a virtual member function is {1 + byte offset of its vtable entry, this
// adjustment}; a non-virtual one holds an (even) function address instead. Reading it needs no
// object and calls nothing, so no fake vtable is built and no sanitizer sees a call through a
// mistyped object. A pointer of another shape fails the test instead of passing silently.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "vexa/arrays.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/envelope.h"
#include "vexa/framework.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/transformation.h"
#include "vexa/xml.h"

namespace {

// The vtable slot of a virtual member function, or -1 when pmf is not one on the primary
// vtable of its class.
template <class F>
long SlotOf(F pmf) {
  struct Representation {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  };
  static_assert(sizeof(F) == sizeof(Representation), "a pointer to member is two words on this ABI");
  Representation r;
  std::memcpy(&r, &pmf, sizeof r);
  if ((r.pointer & 1) == 0 || r.adjustment != 0) return -1;
  return static_cast<long>((r.pointer - 1) / sizeof(void*));
}

struct Method {
  const char* name;
  long slot;
};

struct Interface {
  const char* name;
  const char* base;
  long first;
  std::vector<Method> methods;
};

#define VX_INTERFACE(I, B, first, ...)                                                 \
  Interface {                                                                          \
    #I, #B, first, [] {                                                                \
      static_assert(std::is_base_of_v<B, I> && std::is_abstract_v<I>, #I " derives from " #B); \
      using T = I;                                                                     \
      return std::vector<Method>{__VA_ARGS__};                                         \
    }()                                                                                \
  }
#define S(m) Method{#m, SlotOf(&T::m)}

const std::vector<Interface>& Interfaces() {
  static const std::vector<Interface> table = {
    // vexa/framework.h
    VX_INTERFACE(IClassID, IUnknown, 3,
        S(GetCLSID), S(GetProgID)),
    VX_INTERFACE(ISingleton, IUnknown, 3,
        S(ReleaseInstanceIfUnused)),
    // vexa/geometry.h
    VX_INTERFACE(IGeometry, IUnknown, 3,
        S(get_GeometryType), S(get_Dimension), S(get_SpatialReference), S(putref_SpatialReference),
        S(get_IsEmpty), S(SetEmpty), S(QueryEnvelope), S(get_Envelope), S(Project), S(SnapToSpatialReference),
        S(GeoNormalize), S(GeoNormalizeFromLongitude)),
    VX_INTERFACE(IGeometry2, IGeometry, 15,
        S(ProjectEx)),
    VX_INTERFACE(IGeometry3, IGeometry2, 16,
        S(QueryWKSEnvelope)),
    VX_INTERFACE(IGeometry4, IGeometry3, 17,
        S(get_Changed), S(put_Changed)),
    VX_INTERFACE(IGeometry5, IGeometry4, 19,
        S(Project5), S(ProjectEx5), S(get_CentroidEx)),
    VX_INTERFACE(IPoint, IGeometry, 15,
        S(QueryCoords), S(PutCoords), S(get_X), S(put_X), S(get_Y), S(put_Y), S(get_Z), S(put_Z), S(get_M),
        S(put_M), S(get_ID), S(put_ID), S(get_VertexAttribute), S(put_VertexAttribute), S(ConstrainDistance),
        S(ConstrainAngle), S(Compare)),
    VX_INTERFACE(IMAware, IUnknown, 3,
        S(get_MAware), S(put_MAware), S(get_MSimple), S(DropMs)),
    VX_INTERFACE(IZAware, IUnknown, 3,
        S(get_ZAware), S(put_ZAware), S(get_ZSimple), S(DropZs)),
    VX_INTERFACE(IPointIDAware, IUnknown, 3,
        S(get_PointIDAware), S(put_PointIDAware), S(get_PointIDSimple), S(DropPointIDs)),
    VX_INTERFACE(IConstructPoint, IUnknown, 3,
        S(ConstructAlong), S(ConstructAngleDistance), S(ConstructDeflection),
        S(ConstructDeflectionIntersection), S(ConstructThreePointResection), S(ConstructOffset),
        S(ConstructParallel), S(ConstructAngleBisector), S(ConstructPerpendicular),
        S(ConstructAngleIntersection)),
    VX_INTERFACE(IConstructPoint2, IConstructPoint, 13,
        S(ConstructAverage)),
    VX_INTERFACE(IRelationalOperator, IUnknown, 3,
        S(Equals), S(Touches), S(Contains), S(Within), S(Disjoint), S(Crosses), S(Overlaps), S(Relation)),
    VX_INTERFACE(IProximityOperator, IUnknown, 3,
        S(QueryNearestPoint), S(ReturnNearestPoint), S(ReturnDistance)),
    VX_INTERFACE(ITopologicalOperator, IUnknown, 3,
        S(get_IsSimple), S(get_IsKnownSimple), S(Simplify), S(Buffer), S(ConvexHull), S(Intersect), S(Union),
        S(ConstructUnion), S(Difference), S(SymmetricDifference), S(Clip), S(QueryClipped),
        S(QueryClippedDense), S(Cut), S(get_Boundary), S(ClipDense), S(get_TopologyCache)),
    VX_INTERFACE(IHitTest, IUnknown, 3,
        S(HitTest)),
    VX_INTERFACE(IWkb, IUnknown, 3,
        S(get_WkbSize), S(ExportToWkb), S(ImportFromWkb)),
    VX_INTERFACE(IKOVAShape, IUnknown, 3,
        S(QueryKOVAShapeType), S(get_KOVAShapeSize), S(get_KOVAShapeSizeEx), S(ImportFromKOVAShape),
        S(NonTrustedImportFromKOVAShape), S(AttachToKOVAShape), S(ExportToKOVAShape), S(ExportToKOVAShapeEx),
        S(GetModifierOffset)),
    VX_INTERFACE(IKOVAShape2, IKOVAShape, 12,
        S(get_KOVAShapeSizeEx2), S(ExportToKOVAShapeEx2), S(ImportFromKOVAShapeEx)),
    VX_INTERFACE(IWin32Shape, IUnknown, 3,
        S(ExportToWin32Shape)),
    VX_INTERFACE(ITransform2D, IUnknown, 3,
        S(Move), S(MoveVector), S(Scale), S(Rotate), S(Transform)),
    VX_INTERFACE(ITransform3D, IUnknown, 3,
        S(Move3D), S(MoveVector3D), S(Scale3D), S(RotateVector3D), S(Transform3D), S(ProjectToPlane)),
    VX_INTERFACE(IAttributeAwareness, IUnknown, 3,
        S(get_AttributeAwareness), S(put_AttributeAwareness), S(get_AttributeDefined), S(get_AttributeSimple),
        S(DropAttribute), S(ClearAttributesAndAwareness)),
    VX_INTERFACE(IPointAttributes, IAttributeAwareness, 9,
        S(QueryAttributes), S(PutAttributes)),
    VX_INTERFACE(IPointAttributes2, IPointAttributes, 11,
        S(PutCommonAttributes)),
    VX_INTERFACE(IMSnap, IUnknown, 3,
        S(Snap)),
    VX_INTERFACE(IConversionMGRS, IUnknown, 3,
        S(PutCoordsFromMGRS), S(CreateMGRS)),
    VX_INTERFACE(IProximityOperator3D, IUnknown, 3,
        S(QueryNearestPoint3D), S(ReturnNearestPoint3D), S(ReturnDistance3D)),
    VX_INTERFACE(IRelationalOperator3D, IUnknown, 3,
        S(Disjoint3D)),
    VX_INTERFACE(IVRXShape, IUnknown, 3,
        S(ExportToVRXShape), S(DbgIsSlowMode)),
    VX_INTERFACE(IEnvelope, IGeometry, 15,
        S(get_Width), S(put_Width), S(get_Height), S(put_Depth), S(get_Depth), S(put_Height), S(get_LowerLeft),
        S(put_LowerLeft), S(get_UpperLeft), S(put_UpperLeft), S(get_UpperRight), S(put_UpperRight),
        S(get_LowerRight), S(put_LowerRight), S(get_XMin), S(put_XMin), S(get_YMin), S(put_YMin), S(get_XMax),
        S(put_XMax), S(get_YMax), S(put_YMax), S(get_MMin), S(put_MMin), S(get_MMax), S(put_MMax), S(get_ZMin),
        S(put_ZMin), S(get_ZMax), S(put_ZMax), S(Union), S(Intersect), S(Offset), S(OffsetZ), S(OffsetM),
        S(Expand), S(ExpandZ), S(ExpandM), S(DefineFromWKSPoints), S(DefineFromPoints), S(QueryWKSCoords),
        S(PutWKSCoords), S(PutCoords), S(QueryCoords), S(CenterAt), S(get_MinMaxAttributes),
        S(put_MinMaxAttributes)),
    // vexa/segments.h
    VX_INTERFACE(ICurve, IGeometry, 15,
        S(get_Length), S(get_FromPoint), S(put_FromPoint), S(QueryFromPoint), S(get_ToPoint), S(put_ToPoint),
        S(QueryToPoint), S(QueryPoint), S(QueryPointAndDistance), S(QueryTangent), S(QueryNormal),
        S(GetSubcurve), S(ReverseOrientation), S(get_IsClosed)),
    VX_INTERFACE(ICurve2, ICurve, 29,
        S(PutCoordsEx)),
    VX_INTERFACE(ICurve3, ICurve2, 30,
        S(QueryPointsAndDistances)),
    VX_INTERFACE(ISegment, ICurve, 29,
        S(QueryAttributes), S(PutAttributes), S(get_VertexAttributeAware), S(put_VertexAttributeAware),
        S(HasVertexAttributes), S(VertexAttributeOn), S(QueryVertexAttributes), S(PutVertexAttributes),
        S(GetVertexAttributeAtDistance), S(GetDistanceAtVertexAttribute), S(SplitAtVertexAttribute),
        S(GetPointsAtVertexAttribute), S(GetSubSegmentBetweenVertexAttributes), S(InterpolateVertexAttributes),
        S(SynchronizeEmptyAttributes), S(QueryCurvature), S(ReturnTurnDirection), S(EnvelopeIntersection),
        S(QueryAreaCorrection), S(QueryCentroidCorrection), S(QueryWKSEnvelope), S(HorizontalIntersectionCount),
        S(SplitAtDistance), S(SplitDivideLength), S(Densify), S(MaxDistanceFromLine),
        S(ConvertDistanceMeasureToRatio), S(QueryWKSFromPoint), S(QueryWKSToPoint), S(GeographicShift)),
    VX_INTERFACE(ITopologicalSegment, ISegment, 59,
        S(get_YAtX), S(BreakOverlap), S(SplitYMonotonic), S(get_IsShort)),
    VX_INTERFACE(ITopologicalSegment2, ITopologicalSegment, 63,
        S(get_IsCounterClockwise2), S(SplitYMonotonicEx)),
    VX_INTERFACE(IKOVASegment, IUnknown, 3,
        S(get_KOVASegmentSize), S(get_MaxDenseSegments), S(ImportFromKOVASegment), S(ExportToKOVASegment)),
    VX_INTERFACE(IKOVASegment2, IKOVASegment, 7,
        S(ExportToKOVASegment2)),
    VX_INTERFACE(IWkbSegment, IUnknown, 3,
        S(get_WkbSegmentSize), S(ImportFromWkbSegment), S(ExportToWkbSegment)),
    VX_INTERFACE(ISegmentZ, IUnknown, 3,
        S(GetZs), S(SetZs)),
    VX_INTERFACE(ISegmentZ2, ISegmentZ, 5,
        S(Densify3D), S(MaxDistanceFromLine3D)),
    VX_INTERFACE(ISegmentM, IUnknown, 3,
        S(GetMs), S(SetMs)),
    VX_INTERFACE(ISegmentID, IUnknown, 3,
        S(GetIDs), S(SetIDs)),
    VX_INTERFACE(ILine, ICurve, 29,
        S(PutCoords), S(QueryCoords), S(get_Angle)),
    VX_INTERFACE(ILine2, ILine, 32,
        S(PutWKSCoords), S(QueryWKSCoords)),
    VX_INTERFACE(IConstructLine, IUnknown, 3,
        S(ConstructAngleBisector), S(ConstructExtended)),
    // vexa/circulararc.h
    VX_INTERFACE(ICircularArc, ICurve, 29,
        S(QueryCoords), S(PutCoords), S(QueryCoordsByAngle), S(PutCoordsByAngle), S(PutRadiusByPoint),
        S(get_CenterPoint), S(QueryCenterPoint), S(get_Radius), S(put_Radius), S(get_FromAngle), S(put_FromAngle),
        S(get_ToAngle), S(put_ToAngle), S(get_CentralAngle), S(put_CentralAngle), S(get_ChordHeight),
        S(put_ChordHeight), S(get_IsLine), S(get_IsPoint), S(get_IsCounterClockwise), S(put_IsCounterClockwise),
        S(get_IsMinor), S(put_IsMinor), S(Complement)),
    VX_INTERFACE(IConstructCircularArc, IUnknown, 3,
        S(ConstructEndPointsRadius), S(ConstructEndPointsAngle), S(ConstructEndPointsArc),
        S(ConstructEndPointsTangent), S(ConstructArcDistance), S(ConstructChordDistance),
        S(ConstructTangentDistance), S(ConstructTangentRadiusArc), S(ConstructTangentRadiusChord),
        S(ConstructTangentRadiusTangent), S(ConstructTangentRadiusAngle), S(ConstructTangentAngleArc),
        S(ConstructTangentAngleChord), S(ConstructTangentAngleTangent), S(ConstructTangentChordArc),
        S(ConstructTangentChordTangent), S(ConstructTangentArcTangent), S(ConstructBearingRadiusAngle),
        S(ConstructBearingRadiusArc), S(ConstructBearingRadiusChord), S(ConstructBearingRadiusTangent),
        S(ConstructBearingAngleArc), S(ConstructBearingAngleChord), S(ConstructBearingAngleTangent),
        S(ConstructBearingChordArc), S(ConstructBearingChordTangent), S(ConstructBearingArcTangent),
        S(ConstructThreePoints), S(ConstructFilletPoint), S(ConstructFilletRadius), S(QueryFilletRadiusRange),
        S(ConstructTangentAndPoint), S(ConstructEndPointsChordHeight), S(ConstructCircle)),
    VX_INTERFACE(IConstructCircularArc2, IConstructCircularArc, 37,
        S(ConstructChordDistanceEx), S(ConstructTangentRadiusChordEx)),
    // vexa/bezier.h
    VX_INTERFACE(IBezierCurve, ICurve, 29,
        S(QueryCoords), S(PutCoords), S(QueryWKSCoords), S(PutWKSCoords), S(QueryCoord), S(PutCoord),
        S(get_Degree), S(QueryChordLengthTangentAtFrom), S(QueryChordLengthTangentAtTo),
        S(SetChordLengthTangentAtFrom), S(SetChordLengthTangentAtTo), S(QueryInflectionPoint)),
    VX_INTERFACE(IBezierCurve2, IBezierCurve, 41,
        S(get_IsLine)),
    VX_INTERFACE(IBezierCurveGEN, IUnknown, 3,
        S(QueryCoords), S(PutCoords), S(QueryCoord), S(PutCoord), S(get_Degree), S(QueryChordLengthTangentAtFrom),
        S(QueryChordLengthTangentAtTo), S(SetChordLengthTangentAtFrom), S(SetChordLengthTangentAtTo),
        S(QueryInflectionPoint)),
    VX_INTERFACE(IConstructBezierCurve, IUnknown, 3,
        S(ConstructTangentsAtEndpoints)),
    // vexa/ellipticarc.h
    VX_INTERFACE(IEllipticArc, ICurve, 29,
        S(QueryCoords), S(PutCoords), S(QueryCoordsByAngle), S(PutCoordsByAngle), S(get_CenterPoint),
        S(QueryCenterPoint), S(GetAxes), S(PutAxes), S(get_FromAngle), S(put_FromAngle), S(get_ToAngle),
        S(put_ToAngle), S(get_CentralAngle), S(put_CentralAngle), S(get_IsPoint), S(get_IsLine),
        S(get_IsCounterClockwise), S(put_IsCounterClockwise), S(get_IsMinor), S(put_IsMinor), S(Complement),
        S(get_IsCircular)),
    VX_INTERFACE(IConstructEllipticArc, IUnknown, 3,
        S(ConstructEnvelope), S(ConstructUpToFivePoints), S(ConstructQuarterEllipse), S(ConstructTwoPointsEnvelope)),
    VX_INTERFACE(ICurve3D, IUnknown, 3,
        S(get_Length3D), S(QueryPoint3D), S(GetSubcurve3D), S(QueryPointAndDistance3D), S(get_IsClosed3D)),
    // vexa/envelope.h
    VX_INTERFACE(IEnvelope2, IEnvelope, 62,
        S(PutZCoords), S(QueryZCoords), S(PutMCoords), S(QueryMCoords)),
    VX_INTERFACE(IEnvelope3, IEnvelope2, 66,
        S(GetProjectedEnvelopes)),
    VX_INTERFACE(IEnvelopeGEN, IUnknown, 3,
        S(DefineFromWKSPoints), S(DefineFromPoints), S(get_Width), S(put_Width), S(get_Height), S(put_Depth),
        S(get_Depth), S(put_Height), S(get_LowerLeft), S(put_LowerLeft), S(get_UpperLeft), S(put_UpperLeft),
        S(get_UpperRight), S(put_UpperRight), S(get_LowerRight), S(put_LowerRight), S(get_XMin), S(put_XMin),
        S(get_YMin), S(put_YMin), S(get_XMax), S(put_XMax), S(get_YMax), S(put_YMax), S(get_MMin), S(put_MMin),
        S(get_MMax), S(put_MMax), S(get_ZMin), S(put_ZMin), S(get_ZMax), S(put_ZMax), S(Union), S(Intersect),
        S(Offset), S(OffsetZ), S(OffsetM), S(Expand), S(ExpandZ), S(ExpandM), S(QueryWKSCoords),
        S(PutWKSCoords), S(PutCoords), S(QueryCoords), S(CenterAt), S(get_MinMaxAttributes),
        S(put_MinMaxAttributes)),
    VX_INTERFACE(IEnvelope3D, IUnknown, 3,
        S(Intersect3D), S(Union3D)),
    VX_INTERFACE(IArea, IUnknown, 3,
        S(get_Area), S(get_Centroid), S(get_LabelPoint), S(QueryCentroid), S(QueryLabelPoint)),
    // vexa/multipoint.h
    VX_INTERFACE(IPointCollection, IUnknown, 3,
        S(get_PointCount), S(get_Point), S(AddPoint), S(UpdatePoint), S(QueryPoints), S(InsertPoints),
        S(InsertPointCollection), S(AddPoints), S(AddPointCollection), S(SetPoints), S(SetPointCollection),
        S(RemovePoints), S(get_EnumVertices), S(AddWKSPoints), S(SetWKSPoints), S(QueryWKSPoints),
        S(InsertWKSPoints), S(ReplacePoints), S(ReplacePointCollection), S(QueryPoint)),
    VX_INTERFACE(IPointCollection2, IPointCollection, 23,
        S(GetPoints)),
    VX_INTERFACE(IPointCollection3, IPointCollection2, 24,
        S(get_IndexedEnumVertices)),
    VX_INTERFACE(IPointCollection4, IPointCollection3, 25,
        S(AddWKSPointZs), S(SetWKSPointZs), S(QueryWKSPointZs), S(InsertWKSPointZs)),
    VX_INTERFACE(IPointCollection5, IPointCollection4, 29,
        S(AddWKSPointVA), S(SetWKSPointVA), S(QueryWKSPointVA), S(InsertWKSPointVA)),
    VX_INTERFACE(IGeometryCollection, IUnknown, 3,
        S(get_GeometryCount), S(get_Geometry), S(AddGeometry), S(QueryGeometries), S(AddGeometries),
        S(AddGeometryCollection), S(InsertGeometries), S(InsertGeometryCollection), S(SetGeometries),
        S(SetGeometryCollection), S(RemoveGeometries), S(GeometriesChanged)),
    VX_INTERFACE(IMCollection, IUnknown, 3,
        S(get_MMin), S(get_MMax), S(MultiplyMs), S(OffsetMs)),
    VX_INTERFACE(IZCollection, IUnknown, 3,
        S(get_ZMin), S(get_ZMax), S(MultiplyZs), S(OffsetZs)),
    VX_INTERFACE(IVertexAttribute, IUnknown, 3,
        S(get_VertexAttributeSimple), S(get_VertexAttributeMin), S(get_VertexAttributeMax),
        S(MultiplyVertexAttributes), S(OffsetVertexAttributes), S(InterpolateVertexAttributesBetween),
        S(ExtrapolateVertexAttributes), S(CalculateNonSimpleVertexAttributes), S(TransferAttributes)),
    VX_INTERFACE(ITopologicalOperator2, ITopologicalOperator, 20,
        S(ConstructBuffers), S(ClipToDomain), S(put_IsKnownSimple), S(IntersectMultidimension)),
    VX_INTERFACE(IConstructMultipoint, IUnknown, 3,
        S(ConstructTangent), S(ConstructDivideEqual), S(ConstructDivideLength), S(ConstructArcPoints),
        S(ConstructIntersectionEx), S(ConstructIntersection)),
    VX_INTERFACE(ISpatialIndex, IUnknown, 3,
        S(put_AllowIndexing), S(get_AllowIndexing), S(Invalidate)),
    // vexa/spatialref.h
    VX_INTERFACE(IClone, IUnknown, 3,
        S(Clone), S(Assign), S(IsEqual), S(IsIdentical)),
    VX_INTERFACE(ISpatialReferenceInfo, IUnknown, 3,
        S(get_Name), S(get_Alias), S(get_Abbreviation), S(get_Remarks), S(get_FactoryCode)),
    VX_INTERFACE(ISpatialReference, ISpatialReferenceInfo, 8,
        S(get_SpatialReferenceImpl), S(get_PrecisionImpl), S(get_PrecisionExImpl), S(HasXYPrecision),
        S(HasZPrecision), S(HasMPrecision), S(IsPrecisionEqual), S(SetFalseOriginAndUnits),
        S(SetZFalseOriginAndUnits), S(SetMFalseOriginAndUnits), S(GetFalseOriginAndUnits),
        S(GetZFalseOriginAndUnits), S(GetMFalseOriginAndUnits), S(GetDomain), S(SetDomain), S(GetZDomain),
        S(SetZDomain), S(GetMDomain), S(SetMDomain), S(get_ZCoordinateUnit), S(put_ZCoordinateUnit),
        S(Changed)),
    VX_INTERFACE(ISpatialReference2, ISpatialReference, 30,
        S(IsXYPrecisionEqual), S(IsMPrecisionEqual), S(IsZPrecisionEqual), S(ApplyXYPrecision),
        S(ApplyPrecision)),
    VX_INTERFACE(ISpatialReference2GEN, ISpatialReference, 30,
        S(IsXYPrecisionEqual), S(IsMPrecisionEqual), S(IsZPrecisionEqual), S(ApplyXYPrecision),
        S(ApplyPrecision)),
    VX_INTERFACE(IKOVASpatialReference, IUnknown, 3,
        S(get_KOVASpatialReferenceSize), S(ImportFromKOVASpatialReference), S(ExportToKOVASpatialReference)),
    VX_INTERFACE(IKOVASpatialReferenceGEN, IUnknown, 3,
        S(get_KOVASpatialReferenceSize), S(ImportFromKOVASpatialReference), S(ExportToKOVASpatialReference)),
    VX_INTERFACE(IKOVASpatialReferenceGEN2, IUnknown, 3,
        S(get_KOVASpatialReferenceSize), S(ImportFromKOVASpatialReference), S(ExportToKOVASpatialReference2)),
    VX_INTERFACE(ISpatialReferenceAuthority, IUnknown, 3,
        S(get_AuthorityName), S(get_Version), S(get_Code), S(Define)),
    VX_INTERFACE(IControlPrecision, IUnknown, 3,
        S(get_UsePrecision), S(put_UsePrecision)),
    VX_INTERFACE(IControlPrecision2, IControlPrecision, 5,
        S(get_IsHighPrecision), S(put_IsHighPrecision)),
    VX_INTERFACE(IControlPrecision3, IControlPrecision2, 7,
        S(get_PrecisionLocked), S(put_PrecisionLocked)),
    VX_INTERFACE(ISpatialReferenceResolution, IUnknown, 3,
        S(ConstructFromHorizon), S(put_XYResolution), S(get_XYResolution), S(SetDefaultXYResolution),
        S(put_ZResolution), S(get_ZResolution), S(SetDefaultZResolution), S(put_MResolution),
        S(get_MResolution), S(SetDefaultMResolution)),
    VX_INTERFACE(ISpatialReferenceTolerance, IUnknown, 3,
        S(SetDefaultXYTolerance), S(SetMinimumXYTolerance), S(get_XYTolerance), S(put_XYTolerance),
        S(SetDefaultZTolerance), S(SetMinimumZTolerance), S(get_ZTolerance), S(put_ZTolerance),
        S(SetDefaultMTolerance), S(SetMinimumMTolerance), S(get_MTolerance), S(put_MTolerance),
        S(get_XYToleranceValid), S(get_ZToleranceValid), S(get_MToleranceValid), S(IsXYToleranceEqual),
        S(IsMToleranceEqual), S(IsZToleranceEqual)),
    VX_INTERFACE(ICompareCoordinateSystems, IUnknown, 3,
        S(IsEqualNoVCS), S(IsEqualLeftLongitude)),
    VX_INTERFACE(IConstructUnknownCoordinateSystem, IUnknown, 3,
        S(ConstructFromEnvelope)),
    // vexa/srcomponents.h
    VX_INTERFACE(IUnit, ISpatialReferenceInfo, 8,
        S(get_ConversionFactor)),
    VX_INTERFACE(ILinearUnit, IUnit, 9,
        S(get_MetersPerUnit)),
    VX_INTERFACE(ILinearUnitEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    VX_INTERFACE(IAngularUnit, IUnit, 9,
        S(get_RadiansPerUnit)),
    VX_INTERFACE(IAngularUnitEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    VX_INTERFACE(ISpheroid, ISpatialReferenceInfo, 8,
        S(get_SemiMajorAxis), S(get_SemiMinorAxis), S(get_Flattening)),
    VX_INTERFACE(ISpheroidEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    VX_INTERFACE(IDatum, ISpatialReferenceInfo, 8,
        S(get_Spheroid)),
    VX_INTERFACE(IDatumEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    VX_INTERFACE(IPrimeMeridian, ISpatialReferenceInfo, 8,
        S(get_Longitude)),
    VX_INTERFACE(IPrimeMeridianEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    VX_INTERFACE(IParameter, ISpatialReferenceInfo, 8,
        S(put_Value), S(get_Value), S(get_Index)),
    VX_INTERFACE(IParameterEdit, IParameter, 11,
        S(put_Name), S(put_Index)),
    VX_INTERFACE(IProjection, ISpatialReferenceInfo, 8,
        S(get_Usage), S(get_Classification), S(GetDefaultParameters), S(get_ProjectionImpl)),
    VX_INTERFACE(IProjectionGEN, ISpatialReferenceInfo, 8,
        S(get_Usage), S(get_Classification), S(GetDefaultParameters)),
    VX_INTERFACE(IVerticalDatumEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    VX_INTERFACE(IDocumentVersionSupportGEN, IUnknown, 3,
        S(IsSupportedAtVersion), S(ConvertToSupportedObject)),
    VX_INTERFACE(IVerticalCoordinateSystem, ISpatialReferenceInfo, 8,
        S(get_Usage), S(get_Datum), S(get_CoordinateUnit), S(put_CoordinateUnit), S(get_VerticalShift),
        S(put_VerticalShift), S(get_PositiveDirection), S(put_PositiveDirection), S(GetParameters)),
    VX_INTERFACE(IVerticalCoordinateSystemGEN, IUnknown, 3,
        S(get_Usage), S(get_Datum), S(get_CoordinateUnit), S(put_CoordinateUnit), S(get_VerticalShift),
        S(put_VerticalShift), S(get_PositiveDirection), S(GetParameters)),
    VX_INTERFACE(IVerticalCoordinateSystemEdit, IUnknown, 3,
        S(DefineEx), S(Define)),
    // vexa/arrays.h
    VX_INTERFACE(IDocumentVersionSupport, IUnknown, 3,
        S(IsSupportedAtVersion), S(ConvertToSupportedObject)),
    VX_INTERFACE(IGeometryArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(IPointArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(IPathArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(IRingArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(ISegmentArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(ISurfacePatchArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(IPolylineArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(IPolygonArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    VX_INTERFACE(IRelationResultArray, IUnknown, 3,
        S(get_Count), S(get_Element), S(Remove), S(RemoveAll), S(Add), S(Insert)),
    // vexa/transformation.h
    VX_INTERFACE(ITransformation, IUnknown, 3,
        S(TransformMeasuresFF), S(TransformMeasuresFI), S(TransformMeasuresIF), S(TransformMeasuresII),
        S(TransformPointsFF), S(TransformPointsFI), S(TransformPointsIF), S(TransformPointsII)),
    // vexa/xml.h
    VX_INTERFACE(IXMLSerialize, IUnknown, 3,
        S(Serialize), S(Deserialize)),
    VX_INTERFACE(IXMLVersionSupport, IUnknown, 3,
        S(get_MinNamespaceSupported)),
    VX_INTERFACE(IXMLSerializeData, IUnknown, 3,
        S(GetTypeName), S(GetTypeNamespace), S(SetTypeName), S(SetTypeNamespace), S(GetElementCount),
        S(GetElementName), S(FindElement), S(GetElementType), S(ReadStringElement), S(ReadBooleanElement),
        S(ReadByteElement), S(ReadShortElement), S(ReadIntegerElement), S(ReadFloatElement),
        S(ReadDoubleElement), S(ReadDateElement), S(ReadObjectElement), S(ReadBinaryElement),
        S(ReadVariantElement), S(WriteStringElement), S(WriteBooleanElement), S(WriteByteElement),
        S(WriteShortElement), S(WriteIntegerElement), S(WriteFloatElement), S(WriteDoubleElement),
        S(WriteDateElement), S(WriteObjectElement), S(WriteBinaryElement), S(WriteVariantElement),
        S(SetSerializeFlag), S(GetSerializeFlag), S(GetDocumentNamespace)),
    VX_INTERFACE(IXMLWriter, IUnknown, 3,
        S(WriteXMLDeclaration), S(StartElement), S(WriteText), S(WriteComment), S(EndElement), S(WriteBoolean),
        S(WriteByte), S(WriteShort), S(WriteInteger), S(WriteFloat), S(WriteDouble), S(WriteDate),
        S(WriteBinary), S(WriteVariant), S(GetDepth), S(GetLocalName), S(SetIndent), S(EndDocument),
        S(GetNamespacePrefix), S(GetNamespaceURI)),
    VX_INTERFACE(IXMLReader, IUnknown, 3,
        S(GetNamespaceURI), S(GetLocalName), S(GetQualifiedName), S(GetPrefix), S(HasChildren),
        S(GetAttributes), S(ReadText), S(GetDepth), S(IsLastChild), S(NextSibling), S(OpenElement),
        S(CloseElement), S(ReadBoolean), S(ReadByte), S(ReadShort), S(ReadInteger), S(ReadFloat), S(ReadDate),
        S(ReadDouble), S(ReadBinary), S(ReadVariant), S(LookupNamespace), S(GetAttribute), S(GetTypeAttribute),
        S(Reset)),
    VX_INTERFACE(IXMLAttributes, IUnknown, 3,
        S(AddAttribute), S(GetCount), S(GetAttribute), S(FindAttribute), S(Clear)),
    VX_INTERFACE(IXMLNamespaces, IUnknown, 3,
        S(AddNamespace), S(GetCount), S(GetNamespace), S(LookupPrefix), S(LookupNamespace), S(Clear)),
    VX_INTERFACE(IXMLTypeMapper, IUnknown, 3,
        S(FromBoolean), S(FromInteger), S(FromFloat), S(FromDouble), S(ToBoolean), S(ToInteger), S(ToDouble),
        S(ToFloat), S(FromBinary), S(ToBinary), S(FromVariant), S(ToVariant)),
    VX_INTERFACE(IPropertySet, IUnknown, 3,
        S(SetProperty), S(GetProperty), S(GetCount), S(GetPropertyName), S(RemoveProperty), S(Clear)),
    VX_INTERFACE(IXMLFlags, IUnknown, 3,
        S(SetFlag), S(GetFlag), S(GetCount), S(GetFlagName), S(RemoveFlag), S(Clear)),
    VX_INTERFACE(IXMLSerializer, IUnknown, 3,
        S(WriteObject), S(ReadObject), S(WriteDocument), S(ReadDocument)),
    VX_INTERFACE(IXMLStream, IUnknown, 3,
        S(LoadFromString), S(LoadFromBytes), S(SaveToString), S(SaveToBytes), S(Reset)),
  };
  return table;
}

#undef S
#undef VX_INTERFACE

// Arguments, where a slot once took other ones: a client compiled apart passes exactly these.
template <class F, class G>
constexpr bool c_same = std::is_same_v<F, G>;
static_assert(c_same<decltype(&IWin32Shape::ExportToWin32Shape),
                     HRESULT (IWin32Shape::*)(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*)>);
static_assert(c_same<decltype(&ITopologicalOperator2::ConstructBuffers),
                     HRESULT (ITopologicalOperator2::*)(LONG, double*, IEnumGeometry**)>);
static_assert(c_same<decltype(&IConstructMultipoint::ConstructIntersectionEx),
                     HRESULT (IConstructMultipoint::*)(ISegment*, kovaSegmentExtension, ISegment*,
                                                       kovaSegmentExtension, double*, double*, LONG*)>);
static_assert(c_same<decltype(&IConstructMultipoint::ConstructIntersection),
                     HRESULT (IConstructMultipoint::*)(ISegment*, kovaSegmentExtension, ISegment*,
                                                       kovaSegmentExtension, VARIANT*, VARIANT*, VARIANT*)>);
static_assert(c_same<decltype(&IKOVASegment::ImportFromKOVASegment),
                     HRESULT (IKOVASegment::*)(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*)>);
static_assert(c_same<decltype(&ITopologicalSegment::BreakOverlap),
                     HRESULT (ITopologicalSegment::*)(ITopologicalSegment*, ITopologicalSegment*,
                                                      ITopologicalSegment**, LONG*)>);
static_assert(c_same<decltype(&ITransform3D::ProjectToPlane),
                     HRESULT (ITransform3D::*)(IPoint*, IVector3D*, IVector3D*, IGeometry**)>);

// The point forms' element types: device coordinates are 32-bit whatever `long` is here.
static_assert(c_same<decltype(&ITransformation::TransformPointsFI),
                     HRESULT (ITransformation::*)(kovaTransformDirection, LONG, double*, LONG*)>);
static_assert(c_same<decltype(&ITransformation::TransformPointsIF),
                     HRESULT (ITransformation::*)(kovaTransformDirection, LONG, LONG*, double*)>);

// Each method sits at its slot: consecutive from the interface's first, which follows the
// last slot of its base.
TEST(InterfaceSlots, EveryMethodSitsAtItsSlot) {
  std::map<std::string, long> end{{"IUnknown", 3}};
  for (const Interface& i : Interfaces()) {
    SCOPED_TRACE(i.name);
    auto base = end.find(i.base);
    ASSERT_NE(base, end.end()) << "base " << i.base << " must come first";
    EXPECT_EQ(i.first, base->second) << "first slot after " << i.base;
    for (size_t k = 0; k < i.methods.size(); ++k)
      EXPECT_EQ(i.methods[k].slot, i.first + static_cast<long>(k)) << i.methods[k].name;
    end[i.name] = i.first + static_cast<long>(i.methods.size());
  }
}

// The reading itself: IUnknown's three slots are fixed by COM.
TEST(InterfaceSlots, ReadsTheStandardSlots) {
  EXPECT_EQ(SlotOf(&IUnknown::QueryInterface), 0);
  EXPECT_EQ(SlotOf(&IUnknown::AddRef), 1);
  EXPECT_EQ(SlotOf(&IUnknown::Release), 2);
  EXPECT_EQ(SlotOf(&IPoint::AddRef), 1);
}

}  // namespace

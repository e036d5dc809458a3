/*
 * Holds the XML type and element names used for geometries and spatial references, once as
 * constant wide text and, for many of them, a second time as BSTRs that must be allocated at run
 * time. The BSTR globals start out null, and one table pairs each of them with the text it is
 * copied from. GeometryXmlTypesInit walks that table forwards to make the copies and
 * GeometryXmlTypesTerm walks it backwards to free them, so the globals hold text only between the
 * two calls. Nothing here locks or counts calls: one Term releases everything, however many times
 * Init ran.
 */
#include "serialization/GeometryXmlTypes.h"

#include "xml/xml.h"

// The pointers are const as well as the characters, and a const object at namespace scope has
// internal linkage in C++ unless an earlier declaration makes it extern. A name that other units
// are to link against therefore needs its extern declaration to be seen before its definition
// here.
const wchar_t* const c_xml_type_PointN = L"PointN";
const wchar_t* const c_xml_type_PointB = L"PointB";
const wchar_t* const c_xml_type_MultipointN = L"MultipointN";
const wchar_t* const c_xml_type_MultipointB = L"MultipointB";
const wchar_t* const c_xml_type_EnvelopeN = L"EnvelopeN";
const wchar_t* const c_xml_type_EnvelopeB = L"EnvelopeB";
const wchar_t* const c_xml_type_PolylineN = L"PolylineN";
const wchar_t* const c_xml_type_PolylineB = L"PolylineB";
const wchar_t* const c_xml_type_PolygonN = L"PolygonN";
const wchar_t* const c_xml_type_PolygonB = L"PolygonB";
const wchar_t* const c_xml_type_MultiPatchN = L"MultiPatchN";
const wchar_t* const c_xml_type_MultiPatchB = L"MultiPatchB";
// A shape can have several type names, such as Point, PointN and PointB. To a string comparison
// these are unrelated, so code that accepts one of them does not thereby accept the others.
const wchar_t* const c_xml_type_Point = L"Point";
const wchar_t* const c_xml_type_Envelope = L"Envelope";
const wchar_t* const c_xml_type_SpatialReference = L"SpatialReference";
const wchar_t* const c_xml_type_Path = L"Path";
const wchar_t* const c_xml_type_Ring = L"Ring";
const wchar_t* const c_xml_type_Segment = L"Segment";
const wchar_t* const c_xml_type_SurfacePatch = L"SurfacePatch";
const wchar_t* const c_xml_type_TriangleStrip = L"TriangleStrip";
const wchar_t* const c_xml_type_TriangleFan = L"TriangleFan";
const wchar_t* const c_xml_type_Triangles = L"Triangles";
const wchar_t* const c_xml_type_Line = L"Line";
const wchar_t* const c_xml_type_CircularArc = L"CircularArc";
const wchar_t* const c_xml_type_EllipticArc = L"EllipticArc";
const wchar_t* const c_xml_type_BezierCurve = L"BezierCurve";
const wchar_t* const c_xml_type_RelationResult = L"RelationResult";
const wchar_t* const c_xml_type_ArrayOfPoint = L"ArrayOfPoint";
const wchar_t* const c_xml_type_ArrayOfSegment = L"ArrayOfSegment";
const wchar_t* const c_xml_type_ArrayOfPath = L"ArrayOfPath";
const wchar_t* const c_xml_type_ArrayOfRing = L"ArrayOfRing";
const wchar_t* const c_xml_type_ArrayOfGeometry = L"ArrayOfGeometry";
const wchar_t* const c_xml_type_GeographicCoordinateSystem = L"GeographicCoordinateSystem";
const wchar_t* const c_xml_type_ProjectedCoordinateSystem = L"ProjectedCoordinateSystem";
const wchar_t* const c_xml_type_UnknownCoordinateSystem = L"UnknownCoordinateSystem";
const wchar_t* const c_xml_type_LinearUnit = L"LinearUnit";
const wchar_t* const c_xml_type_AngularUnit = L"AngularUnit";
const wchar_t* const c_xml_type_Unit = L"Unit";
const wchar_t* const c_xml_type_GeoTransformation = L"GeoTransformation";
const wchar_t* const c_xml_type_CompositeGeoTransformation = L"CompositeGeoTransformation";
const wchar_t* const c_xml_type_Geometry = L"Geometry";
const wchar_t* const c_xml_type_Multipoint = L"Multipoint";
const wchar_t* const c_xml_type_Polyline = L"Polyline";
const wchar_t* const c_xml_type_Polygon = L"Polygon";
const wchar_t* const c_xml_type_MultiPatch = L"MultiPatch";
const wchar_t* const c_xml_type_ArrayOfRelationResult = L"ArrayOfRelationResult";

// Element names are kept apart from type names even where the text is equal: SpatialReference
// stands in both lists. Changing the text in one list leaves the other as it was, so the two uses
// can differ.
const wchar_t* const c_xml_element_SpatialReference = L"SpatialReference";
const wchar_t* const c_xml_element_HasID = L"HasID";
const wchar_t* const c_xml_element_HasZ = L"HasZ";
const wchar_t* const c_xml_element_HasM = L"HasM";
const wchar_t* const c_xml_element_Extent = L"Extent";
const wchar_t* const c_xml_element_PointArray = L"PointArray";
const wchar_t* const c_xml_element_SegmentArray = L"SegmentArray";
const wchar_t* const c_xml_element_X = L"X";
const wchar_t* const c_xml_element_Y = L"Y";
const wchar_t* const c_xml_element_Z = L"Z";
const wchar_t* const c_xml_element_M = L"M";
const wchar_t* const c_xml_element_ID = L"ID";
const wchar_t* const c_xml_element_XMin = L"XMin";
const wchar_t* const c_xml_element_YMin = L"YMin";
const wchar_t* const c_xml_element_XMax = L"XMax";
const wchar_t* const c_xml_element_YMax = L"YMax";
const wchar_t* const c_xml_element_ZMin = L"ZMin";
const wchar_t* const c_xml_element_ZMax = L"ZMax";
const wchar_t* const c_xml_element_MMin = L"MMin";
const wchar_t* const c_xml_element_MMax = L"MMax";
// The constant's name and its text differ here: Paths stands for PathArray, as Rings does for
// RingArray and ControlPoints for ControlPointArray. Search for the text, not the constant, when
// following a document back to the code.
const wchar_t* const c_xml_element_Paths = L"PathArray";
const wchar_t* const c_xml_element_Rings = L"RingArray";
const wchar_t* const c_xml_element_FromPoint = L"FromPoint";
const wchar_t* const c_xml_element_ToPoint = L"ToPoint";
const wchar_t* const c_xml_element_CenterPoint = L"CenterPoint";
const wchar_t* const c_xml_element_IsCounterClockwise = L"IsCounterClockwise";
const wchar_t* const c_xml_element_IsMinor = L"IsMinor";
const wchar_t* const c_xml_element_IsLine = L"IsLine";
const wchar_t* const c_xml_element_FromAngle = L"FromAngle";
const wchar_t* const c_xml_element_ToAngle = L"ToAngle";
const wchar_t* const c_xml_element_EllipseStd = L"EllipseStd";
const wchar_t* const c_xml_element_Rotation = L"Rotation";
const wchar_t* const c_xml_element_MinorMajorRatio = L"MinorMajorRatio";
const wchar_t* const c_xml_element_Degree = L"Degree";
const wchar_t* const c_xml_element_ControlPoints = L"ControlPointArray";
// These two begin with a small letter, unlike their neighbours. XML names are case-sensitive, so
// LeftIndex would be a different element.
const wchar_t* const c_xml_element_LeftIndex = L"leftIndex";
const wchar_t* const c_xml_element_RightIndex = L"rightIndex";
const wchar_t* const c_xml_element_WKT = L"WKT";
const wchar_t* const c_xml_element_WKID = L"WKID";
const wchar_t* const c_xml_element_XOrigin = L"XOrigin";
const wchar_t* const c_xml_element_YOrigin = L"YOrigin";
const wchar_t* const c_xml_element_XYScale = L"XYScale";
const wchar_t* const c_xml_element_ZOrigin = L"ZOrigin";
const wchar_t* const c_xml_element_ZScale = L"ZScale";
const wchar_t* const c_xml_element_MOrigin = L"MOrigin";
const wchar_t* const c_xml_element_MScale = L"MScale";
const wchar_t* const c_xml_element_XYTolerance = L"XYTolerance";
const wchar_t* const c_xml_element_ZTolerance = L"ZTolerance";
const wchar_t* const c_xml_element_MTolerance = L"MTolerance";
const wchar_t* const c_xml_element_HighPrecision = L"HighPrecision";
const wchar_t* const c_xml_element_LeftLongitude = L"LeftLongitude";
const wchar_t* const c_xml_element_StandardUnitsPerUnit = L"StandardUnitsPerUnit";
const wchar_t* const c_xml_element_Name = L"Name";
const wchar_t* const c_xml_element_Count = L"Count";
const wchar_t* const c_xml_element_Direction = L"Direction";
const wchar_t* const c_xml_element_XForm = L"XForm";
// Has the same text as c_xml_element_Point, so a comparison by name alone cannot tell the two
// apart.
const wchar_t* const c_xml_element_GMLPoint = L"Point";
// Written with a capital P in the middle, while the type name c_xml_type_Multipoint has a small
// one. The two strings do not match each other in a case-sensitive comparison.
const wchar_t* const c_xml_element_GMLMultiPoint = L"MultiPoint";
const wchar_t* const c_xml_element_GMLEnvelope = L"Envelope";
const wchar_t* const c_xml_element_LowerCorner = L"lowerCorner";
const wchar_t* const c_xml_element_UpperCorner = L"upperCorner";
const wchar_t* const c_xml_element_pos = L"pos";
const wchar_t* const c_xml_element_Point = L"Point";
const wchar_t* const c_xml_element_Path = L"Path";
const wchar_t* const c_xml_element_Ring = L"Ring";
const wchar_t* const c_xml_element_PathID = L"PathID";
const wchar_t* const c_xml_element_Segment = L"Segment";
const wchar_t* const c_xml_element_SegmentID = L"SegmentID";
const wchar_t* const c_xml_element_CentralAngle = L"CentralAngle";
const wchar_t* const c_xml_element_CenterX = L"CenterX";
const wchar_t* const c_xml_element_CenterY = L"CenterY";
const wchar_t* const c_xml_element_SemiMajor = L"SemiMajor";

// A BSTR carries its length in front of its characters, so the wide constants above cannot simply
// be passed where one is expected; these globals hold real allocated copies. Not every name has
// one: X and Y, for instance, exist only as wide text here. Adding another takes a global and a
// row in c_copies. Without the row it would stay null even after a successful Init.
BSTR c_bstr_xml_type_SpatialReference = nullptr;
BSTR c_bstr_xml_type_GeoTransformation = nullptr;
BSTR c_bstr_xml_type_CompositeGeoTransformation = nullptr;
BSTR c_bstr_xml_type_Geometry = nullptr;
BSTR c_bstr_xml_type_Point = nullptr;
BSTR c_bstr_xml_type_PointN = nullptr;
BSTR c_bstr_xml_type_PointB = nullptr;
BSTR c_bstr_xml_type_Multipoint = nullptr;
BSTR c_bstr_xml_type_MultipointB = nullptr;
BSTR c_bstr_xml_type_MultipointN = nullptr;
BSTR c_bstr_xml_type_Segment = nullptr;
BSTR c_bstr_xml_type_Envelope = nullptr;
BSTR c_bstr_xml_type_EnvelopeN = nullptr;
BSTR c_bstr_xml_type_EnvelopeB = nullptr;
BSTR c_bstr_xml_type_GeographicCoordinateSystem = nullptr;
BSTR c_bstr_xml_type_ProjectedCoordinateSystem = nullptr;
BSTR c_bstr_xml_type_UnknownCoordinateSystem = nullptr;
BSTR c_bstr_xml_type_Polyline = nullptr;
BSTR c_bstr_xml_type_PolylineN = nullptr;
BSTR c_bstr_xml_type_PolylineB = nullptr;
BSTR c_bstr_xml_type_Polygon = nullptr;
BSTR c_bstr_xml_type_PolygonB = nullptr;
BSTR c_bstr_xml_type_PolygonN = nullptr;
BSTR c_bstr_xml_type_MultiPatch = nullptr;
BSTR c_bstr_xml_type_MultiPatchB = nullptr;
BSTR c_bstr_xml_type_MultiPatchN = nullptr;
BSTR c_bstr_xml_type_Path = nullptr;
BSTR c_bstr_xml_type_ArrayOfPath = nullptr;
BSTR c_bstr_xml_type_ArrayOfRing = nullptr;
BSTR c_bstr_xml_type_ArrayOfSegment = nullptr;
BSTR c_bstr_xml_type_ArrayOfPoint = nullptr;
BSTR c_bstr_xml_type_ArrayOfGeometry = nullptr;
BSTR c_bstr_xml_type_Unit = nullptr;
BSTR c_bstr_xml_type_LinearUnit = nullptr;
BSTR c_bstr_xml_type_AngularUnit = nullptr;
BSTR c_bstr_xml_type_RelationResult = nullptr;
// The text for this copy comes from a constant declared by an included header, not from the lists
// above.
BSTR c_bstr_xml_type_xsd_base64Binary = nullptr;
BSTR c_bstr_xml_element_SpatialReference = nullptr;
BSTR c_bstr_xml_element_SegmentArray = nullptr;
BSTR c_bstr_xml_element_WKT = nullptr;
BSTR c_bstr_xml_element_WKID = nullptr;
BSTR c_bstr_xml_element_XYScale = nullptr;
BSTR c_bstr_xml_element_XOrigin = nullptr;
BSTR c_bstr_xml_element_YOrigin = nullptr;
BSTR c_bstr_xml_element_ZScale = nullptr;
BSTR c_bstr_xml_element_ZOrigin = nullptr;
BSTR c_bstr_xml_element_MScale = nullptr;
BSTR c_bstr_xml_element_MOrigin = nullptr;
BSTR c_bstr_xml_element_XYTolerance = nullptr;
BSTR c_bstr_xml_element_ZTolerance = nullptr;
BSTR c_bstr_xml_element_MTolerance = nullptr;
BSTR c_bstr_xml_element_HighPrecision = nullptr;
BSTR c_bstr_xml_element_LeftLongitude = nullptr;
BSTR c_bstr_xml_element_Name = nullptr;
BSTR c_bstr_xml_element_Count = nullptr;
BSTR c_bstr_xml_element_Direction = nullptr;
BSTR c_bstr_xml_element_XForm = nullptr;
BSTR c_bstr_xml_element_StandardUnitsPerUnit = nullptr;
BSTR c_bstr_xml_element_HasID = nullptr;
BSTR c_bstr_xml_element_HasZ = nullptr;
BSTR c_bstr_xml_element_HasM = nullptr;
BSTR c_bstr_xml_element_Extent = nullptr;
BSTR c_bstr_xml_element_PointArray = nullptr;
BSTR c_bstr_xml_element_Point = nullptr;
BSTR c_bstr_xml_element_LeftIndex = nullptr;
BSTR c_bstr_xml_element_RightIndex = nullptr;

namespace {

// Private to this unit.
BSTR c_bstr_xml_type_ArrayOfRelationResult = nullptr;

// One row of the copy table. It holds addresses only, so the table itself never changes, while the
// globals it points at are filled and cleared through it.
struct Copy {
  // The global that owns the allocated string. It is null whenever no copy exists, and both Init
  // and Term rely on that.
  BSTR* target;
  // The address of the constant rather than its value, so the text is read when Init runs and not
  // when the table is built. That lets a row name a constant defined in another unit without
  // depending on which unit is initialized first.
  const wchar_t* const* text;
};

// In construction order; Term walks it backwards.
const Copy c_copies[] = {
    {&c_bstr_xml_type_SpatialReference, &c_xml_type_SpatialReference},
    {&c_bstr_xml_type_GeoTransformation, &c_xml_type_GeoTransformation},
    {&c_bstr_xml_type_CompositeGeoTransformation, &c_xml_type_CompositeGeoTransformation},
    {&c_bstr_xml_type_Geometry, &c_xml_type_Geometry},
    {&c_bstr_xml_type_Point, &c_xml_type_Point},
    {&c_bstr_xml_type_PointN, &c_xml_type_PointN},
    {&c_bstr_xml_type_PointB, &c_xml_type_PointB},
    {&c_bstr_xml_type_Multipoint, &c_xml_type_Multipoint},
    {&c_bstr_xml_type_MultipointB, &c_xml_type_MultipointB},
    {&c_bstr_xml_type_MultipointN, &c_xml_type_MultipointN},
    {&c_bstr_xml_type_Segment, &c_xml_type_Segment},
    {&c_bstr_xml_type_Envelope, &c_xml_type_Envelope},
    {&c_bstr_xml_type_EnvelopeN, &c_xml_type_EnvelopeN},
    {&c_bstr_xml_type_EnvelopeB, &c_xml_type_EnvelopeB},
    {&c_bstr_xml_type_GeographicCoordinateSystem, &c_xml_type_GeographicCoordinateSystem},
    {&c_bstr_xml_type_ProjectedCoordinateSystem, &c_xml_type_ProjectedCoordinateSystem},
    {&c_bstr_xml_type_UnknownCoordinateSystem, &c_xml_type_UnknownCoordinateSystem},
    {&c_bstr_xml_type_Polyline, &c_xml_type_Polyline},
    {&c_bstr_xml_type_PolylineN, &c_xml_type_PolylineN},
    {&c_bstr_xml_type_PolylineB, &c_xml_type_PolylineB},
    {&c_bstr_xml_type_Polygon, &c_xml_type_Polygon},
    {&c_bstr_xml_type_PolygonB, &c_xml_type_PolygonB},
    {&c_bstr_xml_type_PolygonN, &c_xml_type_PolygonN},
    {&c_bstr_xml_type_MultiPatch, &c_xml_type_MultiPatch},
    {&c_bstr_xml_type_MultiPatchB, &c_xml_type_MultiPatchB},
    {&c_bstr_xml_type_MultiPatchN, &c_xml_type_MultiPatchN},
    {&c_bstr_xml_type_Path, &c_xml_type_Path},
    {&c_bstr_xml_type_ArrayOfPath, &c_xml_type_ArrayOfPath},
    {&c_bstr_xml_type_ArrayOfRing, &c_xml_type_ArrayOfRing},
    {&c_bstr_xml_type_ArrayOfSegment, &c_xml_type_ArrayOfSegment},
    {&c_bstr_xml_type_ArrayOfPoint, &c_xml_type_ArrayOfPoint},
    {&c_bstr_xml_type_ArrayOfGeometry, &c_xml_type_ArrayOfGeometry},
    {&c_bstr_xml_type_Unit, &c_xml_type_Unit},
    {&c_bstr_xml_type_LinearUnit, &c_xml_type_LinearUnit},
    {&c_bstr_xml_type_AngularUnit, &c_xml_type_AngularUnit},
    {&c_bstr_xml_type_RelationResult, &c_xml_type_RelationResult},
    {&c_bstr_xml_type_xsd_base64Binary, &c_xml_type_xsd_base64Binary},
    {&c_bstr_xml_element_SpatialReference, &c_xml_element_SpatialReference},
    {&c_bstr_xml_element_SegmentArray, &c_xml_element_SegmentArray},
    {&c_bstr_xml_element_WKT, &c_xml_element_WKT},
    {&c_bstr_xml_element_WKID, &c_xml_element_WKID},
    {&c_bstr_xml_element_XYScale, &c_xml_element_XYScale},
    {&c_bstr_xml_element_XOrigin, &c_xml_element_XOrigin},
    {&c_bstr_xml_element_YOrigin, &c_xml_element_YOrigin},
    {&c_bstr_xml_element_ZScale, &c_xml_element_ZScale},
    {&c_bstr_xml_element_ZOrigin, &c_xml_element_ZOrigin},
    {&c_bstr_xml_element_MScale, &c_xml_element_MScale},
    {&c_bstr_xml_element_MOrigin, &c_xml_element_MOrigin},
    {&c_bstr_xml_element_XYTolerance, &c_xml_element_XYTolerance},
    {&c_bstr_xml_element_ZTolerance, &c_xml_element_ZTolerance},
    {&c_bstr_xml_element_MTolerance, &c_xml_element_MTolerance},
    {&c_bstr_xml_element_HighPrecision, &c_xml_element_HighPrecision},
    {&c_bstr_xml_element_LeftLongitude, &c_xml_element_LeftLongitude},
    {&c_bstr_xml_element_Name, &c_xml_element_Name},
    {&c_bstr_xml_element_Count, &c_xml_element_Count},
    {&c_bstr_xml_element_Direction, &c_xml_element_Direction},
    {&c_bstr_xml_element_XForm, &c_xml_element_XForm},
    {&c_bstr_xml_element_StandardUnitsPerUnit, &c_xml_element_StandardUnitsPerUnit},
    {&c_bstr_xml_element_HasID, &c_xml_element_HasID},
    {&c_bstr_xml_element_HasZ, &c_xml_element_HasZ},
    {&c_bstr_xml_element_HasM, &c_xml_element_HasM},
    {&c_bstr_xml_element_Extent, &c_xml_element_Extent},
    {&c_bstr_xml_element_PointArray, &c_xml_element_PointArray},
    {&c_bstr_xml_element_Point, &c_xml_element_Point},
    {&c_bstr_xml_element_LeftIndex, &c_xml_element_LeftIndex},
    {&c_bstr_xml_element_RightIndex, &c_xml_element_RightIndex},
    {&c_bstr_xml_type_ArrayOfRelationResult, &c_xml_type_ArrayOfRelationResult},
};

}  // namespace

// Makes the copies that do not exist yet and tells whether all of them now do. It may be called
// again: after a success it allocates nothing more, and after a partial failure it tries again for
// just the missing ones. It must not run at the same time as another Init or Term, since the
// globals are tested and written without a lock.
bool GeometryXmlTypesInit() {
  bool complete = true;
  for (const Copy& copy : c_copies) {
    // The test keeps a copy that is already there. Allocating over it would leak the old string
    // and change a pointer that callers may be holding.
    if (!*copy.target) *copy.target = SysAllocString(*copy.text);
    // SysAllocString returns null when memory runs out. The loop goes on regardless, and once
    // complete is false it stays false. If only the third row fails, the later rows are still
    // copied and the result is false; a second call then allocates the third alone and returns
    // true.
    complete = complete && *copy.target;
  }
  // On false the copies that were made stay allocated. The caller can call Init again or release
  // them with Term.
  return complete;
}

// Frees every copy. Any BSTR value taken from these globals beforehand dangles afterwards, so
// users of the names must be finished first.
void GeometryXmlTypesTerm() {
  // The index is unsigned, so the decrement sits in the test. With three rows, i starts at 3, the
  // body sees 2, 1 and 0, and the test then finds 0 and stops. A condition such as i >= 0 would
  // hold forever.
  for (size_t i = sizeof(c_copies) / sizeof(c_copies[0]); i-- > 0;) {
    // SysFreeString accepts null, so this works after a partial Init, without any Init, or a
    // second time. Setting the global to null afterwards is what lets a later Init allocate again;
    // with the old pointer left in place, Init would take the freed string for a valid copy.
    SysFreeString(*c_copies[i].target);
    *c_copies[i].target = nullptr;
  }
}

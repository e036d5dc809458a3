/*
 * Defines the type and element names of the geometry XML forms as constants, each both as wide
 * text and as a BSTR over the same characters. One macro use per name creates the static storage
 * and the two pointers into it, and the second half of the file does the same by hand for one
 * schema type. All of it is constant data set up at compile time, so code that runs during static
 * initialisation can already use the names. The BSTRs are borrowed by whoever uses them: they were
 * not allocated, so they must never reach SysFreeString.
 */
#include "xml/GeometryXmlTypes.h"

#include "obcore/obstaticbstr.h"
#include "xml/xml.h"

namespace KOVA {

// Each name is one BSTR in static data; the wide-text constant points at its characters, so
// the two forms cannot spell a name differently.
#define VX_XML_NAME(kind, name, literal)                                   \
  namespace {                                                             \
  constinit StaticBstr s_##kind##_##name = MakeStaticBstr(literal);        \
  }                                                                       \
  const wchar_t* const c_xml_##kind##_##name = s_##kind##_##name.text;    \
  constinit const BSTR c_bstr_xml_##kind##_##name = s_##kind##_##name.text

// This use defines s_type_PointN, c_xml_type_PointN and c_bstr_xml_type_PointN. A const at
// namespace scope is private to its source file unless an extern declaration came first, so a new
// name also needs one in an included header before other files can link to it. The storage itself
// is not const, and writing through a BSTR would change the name for the whole process.
VX_XML_NAME(type, PointN, L"PointN");
VX_XML_NAME(type, PointB, L"PointB");
VX_XML_NAME(type, MultipointN, L"MultipointN");
VX_XML_NAME(type, MultipointB, L"MultipointB");
VX_XML_NAME(type, EnvelopeN, L"EnvelopeN");
VX_XML_NAME(type, EnvelopeB, L"EnvelopeB");
VX_XML_NAME(type, PolylineN, L"PolylineN");
VX_XML_NAME(type, PolylineB, L"PolylineB");
VX_XML_NAME(type, PolygonN, L"PolygonN");
VX_XML_NAME(type, PolygonB, L"PolygonB");
VX_XML_NAME(type, MultiPatchN, L"MultiPatchN");
VX_XML_NAME(type, MultiPatchB, L"MultiPatchB");
VX_XML_NAME(type, Point, L"Point");
VX_XML_NAME(type, Envelope, L"Envelope");
VX_XML_NAME(type, SpatialReference, L"SpatialReference");
VX_XML_NAME(type, Path, L"Path");
VX_XML_NAME(type, Ring, L"Ring");
VX_XML_NAME(type, Segment, L"Segment");
VX_XML_NAME(type, SurfacePatch, L"SurfacePatch");
VX_XML_NAME(type, TriangleStrip, L"TriangleStrip");
VX_XML_NAME(type, TriangleFan, L"TriangleFan");
VX_XML_NAME(type, Triangles, L"Triangles");
VX_XML_NAME(type, Line, L"Line");
VX_XML_NAME(type, CircularArc, L"CircularArc");
VX_XML_NAME(type, EllipticArc, L"EllipticArc");
VX_XML_NAME(type, BezierCurve, L"BezierCurve");
VX_XML_NAME(type, RelationResult, L"RelationResult");
// Types of lists are spelled ArrayOf plus the item, while the elements further down put Array
// last: the type is ArrayOfPoint, the element PointArray. The two are not interchangeable.
VX_XML_NAME(type, ArrayOfPoint, L"ArrayOfPoint");
VX_XML_NAME(type, ArrayOfSegment, L"ArrayOfSegment");
VX_XML_NAME(type, ArrayOfPath, L"ArrayOfPath");
VX_XML_NAME(type, ArrayOfRing, L"ArrayOfRing");
VX_XML_NAME(type, ArrayOfGeometry, L"ArrayOfGeometry");
VX_XML_NAME(type, ArrayOfPolyline, L"ArrayOfPolyline");
VX_XML_NAME(type, ArrayOfPolygon, L"ArrayOfPolygon");
VX_XML_NAME(type, ArrayOfSurfacePatch, L"ArrayOfSurfacePatch");
VX_XML_NAME(type, GeographicCoordinateSystem, L"GeographicCoordinateSystem");
VX_XML_NAME(type, ProjectedCoordinateSystem, L"ProjectedCoordinateSystem");
VX_XML_NAME(type, UnknownCoordinateSystem, L"UnknownCoordinateSystem");
VX_XML_NAME(type, LinearUnit, L"LinearUnit");
VX_XML_NAME(type, AngularUnit, L"AngularUnit");
VX_XML_NAME(type, Unit, L"Unit");
VX_XML_NAME(type, GeoTransformation, L"GeoTransformation");
VX_XML_NAME(type, CompositeGeoTransformation, L"CompositeGeoTransformation");
VX_XML_NAME(type, Geometry, L"Geometry");
// Spelled with a small p, unlike the GML element MultiPoint below; XML names are case-sensitive.
VX_XML_NAME(type, Multipoint, L"Multipoint");
VX_XML_NAME(type, Polyline, L"Polyline");
VX_XML_NAME(type, Polygon, L"Polygon");
VX_XML_NAME(type, MultiPatch, L"MultiPatch");
VX_XML_NAME(type, ArrayOfRelationResult, L"ArrayOfRelationResult");

// The kind is part of each identifier, so a type and an element may share a name:
// c_xml_type_SpatialReference and c_xml_element_SpatialReference are separate constants with equal
// text.
VX_XML_NAME(element, SpatialReference, L"SpatialReference");
VX_XML_NAME(element, HasID, L"HasID");
VX_XML_NAME(element, HasZ, L"HasZ");
VX_XML_NAME(element, HasM, L"HasM");
VX_XML_NAME(element, Extent, L"Extent");
VX_XML_NAME(element, PointArray, L"PointArray");
VX_XML_NAME(element, SegmentArray, L"SegmentArray");
// The macro uses its name argument only next to ##, where the preprocessor does not expand it, so
// a macro called X or ID in some header could not alter these identifiers.
VX_XML_NAME(element, X, L"X");
VX_XML_NAME(element, Y, L"Y");
VX_XML_NAME(element, Z, L"Z");
VX_XML_NAME(element, M, L"M");
VX_XML_NAME(element, ID, L"ID");
VX_XML_NAME(element, XMin, L"XMin");
VX_XML_NAME(element, YMin, L"YMin");
VX_XML_NAME(element, XMax, L"XMax");
VX_XML_NAME(element, YMax, L"YMax");
VX_XML_NAME(element, ZMin, L"ZMin");
VX_XML_NAME(element, ZMax, L"ZMax");
VX_XML_NAME(element, MMin, L"MMin");
VX_XML_NAME(element, MMax, L"MMax");
// Here the identifier and the text differ: Paths is written as PathArray, and likewise Rings and
// ControlPoints below. The text is what appears in documents, so renaming a constant is harmless
// to them but changing its literal is not.
VX_XML_NAME(element, Paths, L"PathArray");
VX_XML_NAME(element, Rings, L"RingArray");
VX_XML_NAME(element, FromPoint, L"FromPoint");
VX_XML_NAME(element, ToPoint, L"ToPoint");
VX_XML_NAME(element, CenterPoint, L"CenterPoint");
VX_XML_NAME(element, IsCounterClockwise, L"IsCounterClockwise");
VX_XML_NAME(element, IsMinor, L"IsMinor");
VX_XML_NAME(element, IsLine, L"IsLine");
VX_XML_NAME(element, FromAngle, L"FromAngle");
VX_XML_NAME(element, ToAngle, L"ToAngle");
VX_XML_NAME(element, EllipseStd, L"EllipseStd");
VX_XML_NAME(element, Rotation, L"Rotation");
VX_XML_NAME(element, MinorMajorRatio, L"MinorMajorRatio");
VX_XML_NAME(element, Degree, L"Degree");
VX_XML_NAME(element, ControlPoints, L"ControlPointArray");
// This text and the next begin with a small letter, unlike their identifiers.
VX_XML_NAME(element, LeftIndex, L"leftIndex");
VX_XML_NAME(element, RightIndex, L"rightIndex");
VX_XML_NAME(element, WKT, L"WKT");
VX_XML_NAME(element, WKID, L"WKID");
VX_XML_NAME(element, XOrigin, L"XOrigin");
VX_XML_NAME(element, YOrigin, L"YOrigin");
VX_XML_NAME(element, XYScale, L"XYScale");
VX_XML_NAME(element, ZOrigin, L"ZOrigin");
VX_XML_NAME(element, ZScale, L"ZScale");
VX_XML_NAME(element, MOrigin, L"MOrigin");
VX_XML_NAME(element, MScale, L"MScale");
VX_XML_NAME(element, XYTolerance, L"XYTolerance");
VX_XML_NAME(element, ZTolerance, L"ZTolerance");
VX_XML_NAME(element, MTolerance, L"MTolerance");
VX_XML_NAME(element, HighPrecision, L"HighPrecision");
VX_XML_NAME(element, LeftLongitude, L"LeftLongitude");
VX_XML_NAME(element, StandardUnitsPerUnit, L"StandardUnitsPerUnit");
VX_XML_NAME(element, Name, L"Name");
VX_XML_NAME(element, Count, L"Count");
VX_XML_NAME(element, Direction, L"Direction");
VX_XML_NAME(element, XForm, L"XForm");
// Shares its text with the element Point further down but has its own storage, so the two pointers
// differ. Names must be compared by their characters, not by address.
VX_XML_NAME(element, GMLPoint, L"Point");
VX_XML_NAME(element, GMLMultiPoint, L"MultiPoint");
VX_XML_NAME(element, GMLEnvelope, L"Envelope");
VX_XML_NAME(element, LowerCorner, L"lowerCorner");
VX_XML_NAME(element, UpperCorner, L"upperCorner");
VX_XML_NAME(element, pos, L"pos");
VX_XML_NAME(element, Point, L"Point");
VX_XML_NAME(element, Path, L"Path");
VX_XML_NAME(element, Ring, L"Ring");
VX_XML_NAME(element, PathID, L"PathID");
VX_XML_NAME(element, Segment, L"Segment");
VX_XML_NAME(element, SegmentID, L"SegmentID");
VX_XML_NAME(element, CentralAngle, L"CentralAngle");
VX_XML_NAME(element, CenterX, L"CenterX");
VX_XML_NAME(element, CenterY, L"CenterY");
VX_XML_NAME(element, SemiMajor, L"SemiMajor");

#undef VX_XML_NAME

namespace {
// Unlike the names above, this text carries a namespace prefix, so it means the schema type only
// where the document binds xs.
constinit StaticBstr s_xsdBase64Binary = MakeStaticBstr(L"xs:base64Binary");
}  // namespace
// Only the BSTR form is defined here; the macro would also have defined
// c_xml_type_xsd_base64Binary, which xml.h declares.
constinit const BSTR c_bstr_xml_type_xsd_base64Binary = s_xsdBase64Binary.text;

}  // namespace KOVA

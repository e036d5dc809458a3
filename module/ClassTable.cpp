// The class table: every class a client can create, in lookup, registration and load order.
// A class that this build does not offer yet is a PendingClass entry until its issue lands.
#include "module/ClassTable.h"

#include "environment/GeometryEnvironment.h"
#include "server/GeometryServer.h"
#include "framework/ClassFactory.h"
#include "framework/ValueArray.h"
#include "geometry/collections/GeometryArrays.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/engine/BufferConstruction.h"
#include "geometry/engine/TopologyEngineCom.h"
#include "geometry/graph/SegmentGraphCom.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentXml.h"
#include "gml/GMLGeometry.h"
#include "geometry3d/transformations/AffineTransformation2D.h"
#include "geometry3d/transformations/ProjectiveTransformation2D.h"
#include "geometry3d/primitives/Ray.h"
#include "geometry3d/primitives/Sphere.h"
#include "geometry3d/primitives/Vector3D.h"
#include "geometry3d/transformations/AffineTransformation3D.h"
#include "geometry3d/multipatch/Compression.h"
#include "geometry3d/multipatch/LinePolygonHelper.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/TexturePersistenceProperties.h"
#include "geometry3d/patches/SurfacePatch.h"
#include "xml/GeometryXmlTypes.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/Datum.h"
#include "spatialref/Parameter.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/Projection.h"
#include "spatialref/Spheroid.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/VerticalDatum.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"
#include "xml/xml.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {
// These texts become part of the registered names: registration puts the library name and a dot in
// front, so "Point" is filed as Lib.Point and Lib.Point.1 for a library Lib. Changing a text
// strands the keys of an earlier registration, since unregistering builds the key names from the
// present text. The part after c_name_ must match the CLSID_ constant, because VX_ENTRY pastes one
// word onto both prefixes. The order here has no effect; the order in g_components does.
constexpr wchar_t c_name_CircularArc[] = L"CircularArc";
constexpr wchar_t c_name_EllipticArc[] = L"EllipticArc";
constexpr wchar_t c_name_BezierCurve[] = L"BezierCurve";
constexpr wchar_t c_name_Line[] = L"Line";
constexpr wchar_t c_name_Polyline[] = L"Polyline";
constexpr wchar_t c_name_Polygon[] = L"Polygon";
constexpr wchar_t c_name_MultiPatch[] = L"MultiPatch";
constexpr wchar_t c_name_TriangleStrip[] = L"TriangleStrip";
constexpr wchar_t c_name_TriangleFan[] = L"TriangleFan";
constexpr wchar_t c_name_Triangles[] = L"Triangles";
constexpr wchar_t c_name_Vector3D[] = L"Vector3D";
constexpr wchar_t c_name_Ray[] = L"Ray";
constexpr wchar_t c_name_Sphere[] = L"Sphere";
constexpr wchar_t c_name_Point[] = L"Point";
constexpr wchar_t c_name_Multipoint[] = L"Multipoint";
constexpr wchar_t c_name_Envelope[] = L"Envelope";
constexpr wchar_t c_name_AffineTransformation2D[] = L"AffineTransformation2D";
constexpr wchar_t c_name_AffineTransformation3D[] = L"AffineTransformation3D";
constexpr wchar_t c_name_ProjectiveTransformation2D[] = L"ProjectiveTransformation2D";
constexpr wchar_t c_name_GeometryBag[] = L"GeometryBag";
constexpr wchar_t c_name_LinePolygonHelper[] = L"LinePolygonHelper";
// The registered name need not be that of the C++ class: this one is served by SegmentGraphCom, as
// CircularArc is by Arc and TopologyEngine by TopologyEngineCom. The C++ class can be renamed
// without touching the registry.
constexpr wchar_t c_name_SegmentGraph[] = L"SegmentGraph";
constexpr wchar_t c_name_TopologyEngine[] = L"TopologyEngine";
// One of three names whose table entry is marked as a singleton, beside
// SpatialReferenceEnvironment and TexturePersistenceProperties. The flag and the factory template
// are separate arguments of VX_ENTRY and nothing here compares them, so a change to one needs the
// same change to the other.
constexpr wchar_t c_name_GeometryEnvironment[] = L"GeometryEnvironment";
constexpr wchar_t c_name_AngularUnit[] = L"AngularUnit";
constexpr wchar_t c_name_LinearUnit[] = L"LinearUnit";
constexpr wchar_t c_name_Spheroid[] = L"Spheroid";
constexpr wchar_t c_name_Datum[] = L"Datum";
constexpr wchar_t c_name_PrimeMeridian[] = L"PrimeMeridian";
constexpr wchar_t c_name_GeographicCoordinateSystem[] = L"GeographicCoordinateSystem";
constexpr wchar_t c_name_Parameter[] = L"Parameter";
constexpr wchar_t c_name_ProjectedCoordinateSystem[] = L"ProjectedCoordinateSystem";
constexpr wchar_t c_name_Projection[] = L"Projection";
constexpr wchar_t c_name_UnknownCoordinateSystem[] = L"UnknownCoordinateSystem";
constexpr wchar_t c_name_GeocentricTranslation[] = L"GeocentricTranslation";
constexpr wchar_t c_name_CoordinateFrameTransformation[] = L"CoordinateFrameTransformation";
constexpr wchar_t c_name_PositionVectorTransformation[] = L"PositionVectorTransformation";
constexpr wchar_t c_name_MolodenskyTransformation[] = L"MolodenskyTransformation";
constexpr wchar_t c_name_AbridgedMolodenskyTransformation[] = L"AbridgedMolodenskyTransformation";
constexpr wchar_t c_name_LongitudeRotationTransformation[] = L"LongitudeRotationTransformation";
constexpr wchar_t c_name_NADCONTransformation[] = L"NADCONTransformation";
constexpr wchar_t c_name_HARNTransformation[] = L"HARNTransformation";
constexpr wchar_t c_name_CompositeGeoTransformation[] = L"CompositeGeoTransformation";
constexpr wchar_t c_name_GeoTransformationOperationSet[] = L"GeoTransformationOperationSet";
constexpr wchar_t c_name_NTv2Transformation[] = L"NTv2Transformation";
// The XML segment names stand beside CircularArc, EllipticArc, BezierCurve and Line and have
// CLSIDs of their own. c_xmlTypes points the segment types at these classes, so the XML type for a
// line creates XMLLine and not Line.
constexpr wchar_t c_name_XMLCircularArc[] = L"XMLCircularArc";
constexpr wchar_t c_name_XMLEllipticArc[] = L"XMLEllipticArc";
constexpr wchar_t c_name_XMLBezierCurve[] = L"XMLBezierCurve";
constexpr wchar_t c_name_XMLLine[] = L"XMLLine";
constexpr wchar_t c_name_SpatialReferenceEnvironment[] = L"SpatialReferenceEnvironment";
constexpr wchar_t c_name_SegmentArray[] = L"SegmentArray";
constexpr wchar_t c_name_PointArray[] = L"PointArray";
// Path and Ring stand late in this list but before Point in g_components, and it is the place
// there that decides when their factories are created and released.
constexpr wchar_t c_name_Path[] = L"Path";
constexpr wchar_t c_name_Ring[] = L"Ring";
constexpr wchar_t c_name_PathArray[] = L"PathArray";
constexpr wchar_t c_name_RingArray[] = L"RingArray";
constexpr wchar_t c_name_SurfacePatchArray[] = L"SurfacePatchArray";
constexpr wchar_t c_name_PolylineArray[] = L"PolylineArray";
constexpr wchar_t c_name_PolygonArray[] = L"PolygonArray";
constexpr wchar_t c_name_MolodenskyBadekasTransformation[] = L"MolodenskyBadekasTransformation";
constexpr wchar_t c_name_VerticalDatum[] = L"VerticalDatum";
constexpr wchar_t c_name_VerticalCoordinateSystem[] = L"VerticalCoordinateSystem";
constexpr wchar_t c_name_TexturePersistenceProperties[] = L"TexturePersistenceProperties";
constexpr wchar_t c_name_GMLPoint[] = L"GMLPoint";
constexpr wchar_t c_name_GMLMultiPoint[] = L"GMLMultiPoint";
constexpr wchar_t c_name_GMLEnvelope[] = L"GMLEnvelope";
constexpr wchar_t c_name_GMLPolygon[] = L"GMLPolygon";
constexpr wchar_t c_name_GMLPolyline[] = L"GMLPolyline";
constexpr wchar_t c_name_GeometryServerImpl[] = L"GeometryServerImpl";
constexpr wchar_t c_name_GeometryArray[] = L"GeometryArray";
// A class of its own, beside those for single methods such as GeocentricTranslation. It and
// CompositeGeoTransformation have a type in c_xmlTypes; the single methods have none.
constexpr wchar_t c_name_GeoTransformation[] = L"GeoTransformation";
constexpr wchar_t c_name_RelationResultArray[] = L"RelationResultArray";
constexpr wchar_t c_name_XMLRelationResult[] = L"XMLRelationResult";
constexpr wchar_t c_name_BufferConstruction[] = L"BufferConstruction";
constexpr wchar_t c_name_LongArray[] = L"LongArray";
// Bound to the XML type ArrayOfDouble in c_xmlTypes, whereas LongArray has no type there.
constexpr wchar_t c_name_DoubleArray[] = L"DoubleArray";
constexpr wchar_t c_name_Compression[] = L"Compression";

// Gives each pairing of a factory template and a class a plain function of one signature, so that
// the table can keep it as an ordinary pointer in makeFactory. An entry stores the address alone,
// and nothing is created until the function is called. Factory<T> must be default-constructible
// and convert to an IClassFactory pointer, or the entry does not compile.
template <template <class> class Factory, class T>
IClassFactory* MakeFactory() {
  // Each call makes a new factory that the caller then owns; for the table, ObTeardownClassTable
  // does the release. A second call for a singleton entry would give a second factory, so the one
  // kept in the entry's factory field is the one to use.
  return new Factory<T>();
}
}  // namespace

// The first argument is pasted onto CLSID_ and c_name_ and so must be a bare word, while cls may
// be qualified, as KOVA::server::GeometryServer is. The values go by position: a field added or
// moved in ClassTableEntry must be added or moved here too. The factory stays null until load, the
// five category slots and the error lookup class are null, and the entry is apartment-threaded.
// VX_ENTRY(Line, ClassFactory, KOVA::Line, FALSE) thus holds &CLSID_Line, c_name_Line and
// &MakeFactory<ClassFactory, KOVA::Line>.
#define VX_ENTRY(name, factory, cls, singleton) \
  {&CLSID_##name, c_name_##name, nullptr, {}, singleton, nullptr, ThreadingModel::Apartment, FALSE, &MakeFactory<factory, cls>}

// Order is behaviour: factories are created and classes registered from the first entry down, and
// factories are released from the last one up. The bound c_classCount + 1 is 78, for 77 classes
// and the empty entry at the end, whose null name stops the loops that register and unregister. A
// class added here needs c_classCount raised with it, since 79 initialisers for 78 places do not
// compile. The array is not const because the factory fields are filled at load.
ClassTableEntry g_components[c_classCount + 1] = {
    VX_ENTRY(CircularArc, ClassFactory, KOVA::Arc, FALSE),
    VX_ENTRY(EllipticArc, ClassFactory, KOVA::EllipticArc, FALSE),
    VX_ENTRY(BezierCurve, ClassFactory, KOVA::BezierCurve, FALSE),
    VX_ENTRY(Line, ClassFactory, KOVA::Line, FALSE),
    VX_ENTRY(Polyline, ClassFactory, KOVA::Polyline, FALSE),
    VX_ENTRY(Polygon, ClassFactory, KOVA::Polygon, FALSE),
    VX_ENTRY(MultiPatch, ClassFactory, KOVA::MultiPatch, FALSE),
    VX_ENTRY(TriangleStrip, ClassFactory, KOVA::TriangleStrip, FALSE),
    VX_ENTRY(TriangleFan, ClassFactory, KOVA::TriangleFan, FALSE),
    VX_ENTRY(Triangles, ClassFactory, KOVA::Triangles, FALSE),
    VX_ENTRY(Vector3D, ClassFactory, KOVA::Vector3D, FALSE),
    VX_ENTRY(Ray, ClassFactory, KOVA::Ray, FALSE),
    VX_ENTRY(Sphere, ClassFactory, KOVA::Sphere, FALSE),
    VX_ENTRY(Path, ClassFactory, KOVA::Path, FALSE),
    VX_ENTRY(Ring, ClassFactory, KOVA::Ring, FALSE),
    VX_ENTRY(Point, ClassFactory, KOVA::Point, FALSE),
    VX_ENTRY(Multipoint, ClassFactory, KOVA::Multipoint, FALSE),
    VX_ENTRY(Envelope, ClassFactory, KOVA::Envelope, FALSE),
    VX_ENTRY(AffineTransformation2D, ClassFactory, KOVA::AffineTransformation2D, FALSE),
    VX_ENTRY(AffineTransformation3D, ClassFactory, KOVA::AffineTransformation3D, FALSE),
    VX_ENTRY(ProjectiveTransformation2D, ClassFactory, KOVA::ProjectiveTransformation2D, FALSE),
    VX_ENTRY(GeometryBag, ClassFactory, KOVA::GeometryBag, FALSE),
    VX_ENTRY(LinePolygonHelper, ClassFactory, KOVA::LinePolygonHelper, FALSE),
    VX_ENTRY(SegmentGraph, ClassFactory, KOVA::SegmentGraphCom, FALSE),
    VX_ENTRY(GeometryEnvironment, SingletonClassFactory, KOVA::GeometryEnvironment, TRUE),
    VX_ENTRY(AngularUnit, ClassFactory, AngularUnit, FALSE),
    VX_ENTRY(LinearUnit, ClassFactory, LinearUnit, FALSE),
    VX_ENTRY(Spheroid, ClassFactory, Spheroid, FALSE),
    VX_ENTRY(Datum, ClassFactory, Datum, FALSE),
    VX_ENTRY(PrimeMeridian, ClassFactory, PrimeMeridian, FALSE),
    VX_ENTRY(GeographicCoordinateSystem, ClassFactory, GeographicCoordinateSystem, FALSE),
    VX_ENTRY(Parameter, ClassFactory, Parameter, FALSE),
    VX_ENTRY(ProjectedCoordinateSystem, ClassFactory, ProjectedCoordinateSystem, FALSE),
    VX_ENTRY(Projection, ClassFactory, Projection, FALSE),
    VX_ENTRY(UnknownCoordinateSystem, ClassFactory, UnknownCoordinateSystem, FALSE),
    VX_ENTRY(GeocentricTranslation, ClassFactory, GeocentricTranslation, FALSE),
    VX_ENTRY(CoordinateFrameTransformation, ClassFactory, CoordinateFrameTransformation, FALSE),
    VX_ENTRY(PositionVectorTransformation, ClassFactory, PositionVectorTransformation, FALSE),
    VX_ENTRY(MolodenskyTransformation, ClassFactory, MolodenskyTransformation, FALSE),
    VX_ENTRY(AbridgedMolodenskyTransformation, ClassFactory, AbridgedMolodenskyTransformation, FALSE),
    VX_ENTRY(LongitudeRotationTransformation, ClassFactory, LongitudeRotationTransformation, FALSE),
    VX_ENTRY(NADCONTransformation, ClassFactory, NADCONTransformation, FALSE),
    VX_ENTRY(HARNTransformation, ClassFactory, HARNTransformation, FALSE),
    VX_ENTRY(CompositeGeoTransformation, ClassFactory, CompositeGeoTransformation, FALSE),
    VX_ENTRY(GeoTransformationOperationSet, ClassFactory, GeoTransformationOperationSet, FALSE),
    VX_ENTRY(NTv2Transformation, ClassFactory, NTv2Transformation, FALSE),
    VX_ENTRY(XMLCircularArc, ClassFactory, KOVA::XMLCircularArc, FALSE),
    VX_ENTRY(XMLEllipticArc, ClassFactory, KOVA::XMLEllipticArc, FALSE),
    VX_ENTRY(XMLBezierCurve, ClassFactory, KOVA::XMLBezierCurve, FALSE),
    VX_ENTRY(XMLLine, ClassFactory, KOVA::XMLLine, FALSE),
    VX_ENTRY(SpatialReferenceEnvironment, SingletonClassFactoryAuto, SpatialReferenceEnvironment, TRUE),
    VX_ENTRY(SegmentArray, ClassFactory, KOVA::SegmentArray, FALSE),
    VX_ENTRY(PointArray, ClassFactory, KOVA::PointArray, FALSE),
    VX_ENTRY(PathArray, ClassFactory, KOVA::PathArray, FALSE),
    VX_ENTRY(RingArray, ClassFactory, KOVA::RingArray, FALSE),
    VX_ENTRY(SurfacePatchArray, ClassFactory, KOVA::SurfacePatchArray, FALSE),
    VX_ENTRY(PolylineArray, ClassFactory, KOVA::PolylineArray, FALSE),
    VX_ENTRY(PolygonArray, ClassFactory, KOVA::PolygonArray, FALSE),
    VX_ENTRY(MolodenskyBadekasTransformation, ClassFactory, MolodenskyBadekasTransformation, FALSE),
    VX_ENTRY(VerticalDatum, ClassFactory, VerticalDatum, FALSE),
    VX_ENTRY(VerticalCoordinateSystem, ClassFactory, VerticalCoordinateSystem, FALSE),
    VX_ENTRY(TexturePersistenceProperties, SingletonClassFactory, KOVA::TexturePersistenceProperties, TRUE),
    VX_ENTRY(GMLPoint, ClassFactory, KOVA::GMLPoint, FALSE),
    VX_ENTRY(GMLMultiPoint, ClassFactory, KOVA::GMLMultiPoint, FALSE),
    VX_ENTRY(GMLEnvelope, ClassFactory, KOVA::GMLEnvelope, FALSE),
    VX_ENTRY(GMLPolygon, ClassFactory, KOVA::GMLPolygon, FALSE),
    VX_ENTRY(GMLPolyline, ClassFactory, KOVA::GMLPolyline, FALSE),
    VX_ENTRY(GeometryServerImpl, ClassFactory, KOVA::server::GeometryServer, FALSE),
    VX_ENTRY(GeometryArray, ClassFactory, KOVA::GeometryArray, FALSE),
    VX_ENTRY(GeoTransformation, ClassFactory, GeoTransformation, FALSE),
    VX_ENTRY(RelationResultArray, ClassFactory, KOVA::RelationResultArray, FALSE),
    VX_ENTRY(XMLRelationResult, ClassFactory, KOVA::XMLRelationResult, FALSE),
    VX_ENTRY(BufferConstruction, ClassFactory, KOVA::BufferConstruction, FALSE),
    VX_ENTRY(LongArray, ClassFactory, KOVA::LongArray, FALSE),
    VX_ENTRY(DoubleArray, ClassFactory, KOVA::DoubleArray, FALSE),
    VX_ENTRY(TopologyEngine, ClassFactory, KOVA::TopologyEngineCom, FALSE),
    VX_ENTRY(Compression, ClassFactory, KOVA::Compression, FALSE),
    {},
};

// The XML types that name a class of the table, so that reading a document creates it.
namespace {
// Keeps the place where the pointer to the type name is stored, not the name itself. The table is
// thus made of addresses alone and does not depend on the name pointers having their values when
// it is initialised; the text is read when the types are registered.
struct XmlTypeEntry {
  // Two levels deep: *type is the name. The loops below follow it without a check, so it must not
  // be null.
  const wchar_t* const* type;
  // The class to create for the type, also followed without a check when registering. Each CLSID
  // in c_xmlTypes has an entry in g_components as well; a new one needs that too, or the type
  // would name a class that the table does not offer.
  const CLSID* clsid;
};
// An entry needs the address of a pointer to the name, and this name comes under the prefix
// c_xml_name_, so the pointer here gives it the same form as the others. It must have static
// lifetime, because the table keeps its address.
const wchar_t* const c_xml_type_ArrayOfDouble = c_xml_name_ArrayOfDouble;
// Forty type names lead to 33 classes, since a class may go by several: Point has PointN and
// PointB, and Envelope has a plain name besides its two. A name can stand for one class only, as
// unregistering goes by the name without the CLSID. The type RelationResult leads to
// XMLRelationResult, in the way the segment types lead to their XML classes. There is no end
// marker: the range loops take the length from the array, so an entry can be added without
// changing a count.
const XmlTypeEntry c_xmlTypes[] = {
    {&c_xml_type_PointN, &CLSID_Point},
    {&c_xml_type_PointB, &CLSID_Point},
    {&c_xml_type_EnvelopeN, &CLSID_Envelope},
    {&c_xml_type_EnvelopeB, &CLSID_Envelope},
    {&c_xml_type_Envelope, &CLSID_Envelope},
    {&c_xml_type_MultipointN, &CLSID_Multipoint},
    {&c_xml_type_MultipointB, &CLSID_Multipoint},
    {&c_xml_type_PolylineN, &CLSID_Polyline},
    {&c_xml_type_PolylineB, &CLSID_Polyline},
    {&c_xml_type_PolygonN, &CLSID_Polygon},
    {&c_xml_type_PolygonB, &CLSID_Polygon},
    {&c_xml_type_ArrayOfPoint, &CLSID_PointArray},
    {&c_xml_type_ArrayOfSegment, &CLSID_SegmentArray},
    {&c_xml_type_Line, &CLSID_XMLLine},
    {&c_xml_type_CircularArc, &CLSID_XMLCircularArc},
    {&c_xml_type_EllipticArc, &CLSID_XMLEllipticArc},
    {&c_xml_type_BezierCurve, &CLSID_XMLBezierCurve},
    {&c_xml_type_Path, &CLSID_Path},
    {&c_xml_type_Ring, &CLSID_Ring},
    {&c_xml_type_ArrayOfPath, &CLSID_PathArray},
    {&c_xml_type_ArrayOfRing, &CLSID_RingArray},
    {&c_xml_type_ArrayOfGeometry, &CLSID_GeometryArray},
    {&c_xml_type_ArrayOfPolyline, &CLSID_PolylineArray},
    {&c_xml_type_ArrayOfPolygon, &CLSID_PolygonArray},
    {&c_xml_type_ArrayOfSurfacePatch, &CLSID_SurfacePatchArray},
    {&c_xml_type_TriangleStrip, &CLSID_TriangleStrip},
    {&c_xml_type_TriangleFan, &CLSID_TriangleFan},
    {&c_xml_type_Triangles, &CLSID_Triangles},
    {&c_xml_type_MultiPatchN, &CLSID_MultiPatch},
    {&c_xml_type_MultiPatchB, &CLSID_MultiPatch},
    {&c_xml_type_ArrayOfRelationResult, &CLSID_RelationResultArray},
    {&c_xml_type_RelationResult, &CLSID_XMLRelationResult},
    {&c_xml_type_UnknownCoordinateSystem, &CLSID_UnknownCoordinateSystem},
    {&c_xml_type_GeographicCoordinateSystem, &CLSID_GeographicCoordinateSystem},
    {&c_xml_type_ProjectedCoordinateSystem, &CLSID_ProjectedCoordinateSystem},
    {&c_xml_type_LinearUnit, &CLSID_LinearUnit},
    {&c_xml_type_AngularUnit, &CLSID_AngularUnit},
    {&c_xml_type_GeoTransformation, &CLSID_GeoTransformation},
    {&c_xml_type_CompositeGeoTransformation, &CLSID_CompositeGeoTransformation},
    {&c_xml_type_ArrayOfDouble, &CLSID_DoubleArray},
};
}  // namespace

// Must run once the name pointers have their values, because *e.type is read here and not when the
// table is built. ObUnregisterXmlTypes walks the same table, so a type added to c_xmlTypes is
// covered by both.
void ObRegisterXmlTypes() {
  // All types go under the one namespace c_xml_ns_kova. No result is looked at, so the caller
  // learns nothing about a type that could not be registered.
  for (const XmlTypeEntry& e : c_xmlTypes) VxXmlRegisterType(c_xml_ns_kova, *e.type, *e.clsid);
}

// Takes back by namespace and name what ObRegisterXmlTypes handed over. The entries go in the same
// order as at registration, not in reverse.
void ObUnregisterXmlTypes() {
  // The namespace has to be the one used for registering, since the pair of namespace and name is
  // all that identifies the type. PointN and PointB are therefore dropped one by one, though both
  // lead to CLSID_Point.
  for (const XmlTypeEntry& e : c_xmlTypes) VxXmlUnregisterType(c_xml_ns_kova, *e.type);
}

}  // namespace KOVA

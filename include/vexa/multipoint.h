// Point collections and multipoints: the IPointCollection family, IGeometryCollection, the
// multipoint's own interfaces, the Z/M ranges, vertex attributes, the second topological
// operator, multipoint constructions and the spatial-index switch.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
//
// Buffers: shape-buffer, WKB and drawing-record exports of a multipoint read the capacity of
// the caller's buffer from *size and fail with E_INVALIDARG when it is smaller than the form
// (get_KOVAShapeSize, get_WkbSize give the room needed); imports read at most *size bytes.
// Both answer the bytes written or read in *size.
#pragma once

#include "vexa/geometry.h"
#include "vexa/spatialref.h"

#include "vexa/enumerators.h"
struct ICircularArc;
struct IGeometryBag;

// {E762792E-05B6-4B93-8869-9E27ACF6FD25}
VX_DEFINE_GUID(IID_IPointCollection, 0xE762792E, 0x05B6, 0x4B93, 0x88, 0x69, 0x9E, 0x27, 0xAC, 0xF6, 0xFD, 0x25);
// {67B6ECD6-53BA-4D28-99C1-86F7708D93DB}
VX_DEFINE_GUID(IID_IPointCollection2, 0x67B6ECD6, 0x53BA, 0x4D28, 0x99, 0xC1, 0x86, 0xF7, 0x70, 0x8D, 0x93, 0xDB);
// {2EA79479-44EF-409B-A067-927E91EE7A5D}
VX_DEFINE_GUID(IID_IPointCollection3, 0x2EA79479, 0x44EF, 0x409B, 0xA0, 0x67, 0x92, 0x7E, 0x91, 0xEE, 0x7A, 0x5D);
// {914C2F52-1B1F-468F-91CB-043F9EEC4FAD}
VX_DEFINE_GUID(IID_IPointCollection4, 0x914C2F52, 0x1B1F, 0x468F, 0x91, 0xCB, 0x04, 0x3F, 0x9E, 0xEC, 0x4F, 0xAD);
// {7BBE16AA-081E-4B29-8DE7-036F3C5C7383}
VX_DEFINE_GUID(IID_IPointCollection5, 0x7BBE16AA, 0x081E, 0x4B29, 0x8D, 0xE7, 0x03, 0x6F, 0x3C, 0x5C, 0x73, 0x83);
// {37C17430-C963-4E3B-B0D7-63B950B05EA6}
VX_DEFINE_GUID(IID_IGeometryCollection, 0x37C17430, 0xC963, 0x4E3B, 0xB0, 0xD7, 0x63, 0xB9, 0x50, 0xB0, 0x5E, 0xA6);
// {0C373DDE-9D72-4ACA-B7AC-D013937A1CEF}
VX_DEFINE_GUID(IID_IMultipoint, 0x0C373DDE, 0x9D72, 0x4ACA, 0xB7, 0xAC, 0xD0, 0x13, 0x93, 0x7A, 0x1C, 0xEF);
// {9D68D515-9B51-46B4-B0AF-33520A9F6A16}
VX_DEFINE_GUID(IID_IMCollection, 0x9D68D515, 0x9B51, 0x46B4, 0xB0, 0xAF, 0x33, 0x52, 0x0A, 0x9F, 0x6A, 0x16);
// {F6CAAFE6-E532-44C3-BE90-51B9B7552904}
VX_DEFINE_GUID(IID_IZCollection, 0xF6CAAFE6, 0xE532, 0x44C3, 0xBE, 0x90, 0x51, 0xB9, 0xB7, 0x55, 0x29, 0x04);
// {FE50FBA8-6DF7-438F-9E43-B9AD27619B70}
VX_DEFINE_GUID(IID_IVertexAttribute, 0xFE50FBA8, 0x6DF7, 0x438F, 0x9E, 0x43, 0xB9, 0xAD, 0x27, 0x61, 0x9B, 0x70);
// {42D980F1-AE5B-430D-8472-E548D7FA8806}
VX_DEFINE_GUID(IID_ITopologicalOperator2, 0x42D980F1, 0xAE5B, 0x430D, 0x84, 0x72, 0xE5, 0x48, 0xD7, 0xFA, 0x88, 0x06);
// {E367E105-EC00-420C-8596-4BD66889CE6A}
VX_DEFINE_GUID(IID_IConstructMultipoint, 0xE367E105, 0xEC00, 0x420C, 0x85, 0x96, 0x4B, 0xD6, 0x68, 0x89, 0xCE, 0x6A);
// {7937E287-E1ED-472A-8F68-751C11A1F232}
VX_DEFINE_GUID(IID_ISpatialIndex, 0x7937E287, 0xE1ED, 0x472A, 0x8F, 0x68, 0x75, 0x1C, 0x11, 0xA1, 0xF2, 0x32);

// One vertex with every attribute, as clients exchange them in arrays: 36 bytes, no padding.
#pragma pack(push, 4)
struct _WKSPointVA {
  double m_x;
  double m_y;
  double m_z;
  double m_m;
  LONG m_id;
};
#pragma pack(pop)
static_assert(sizeof(_WKSPointVA) == 36, "_WKSPointVA is 36 bytes");

// Positions: index -1 means the end; a count of -1 in QueryPoints/GetPoints means to the end.
// The vertices of a multipoint, path or polycurve as an indexed list.
struct IPointCollection : public IUnknown {
  // The number of points.
  virtual HRESULT get_PointCount(LONG* count) = 0;                                         // 3
  // The point at index, one reference for the caller: a multipoint hands out its own point, a path a new copy. VX_E_INDEX_OUT_OF_RANGE out of range.
  virtual HRESULT get_Point(LONG index, IPoint** point) = 0;                               // 4
  // Adds a copy of point at the end, or before/after the index a VARIANT gives (null for neither).
  virtual HRESULT AddPoint(IPoint* point, VARIANT* before, VARIANT* after) = 0;            // 5
  // Replaces the point at index with a copy of point.
  virtual HRESULT UpdatePoint(LONG index, IPoint* point) = 0;                              // 6
  // Copies count points from index into the caller's points.
  virtual HRESULT QueryPoints(LONG index, LONG count, IPoint** points) = 0;                // 7
  // Inserts copies of count points before index.
  virtual HRESULT InsertPoints(LONG index, LONG count, IPoint** points) = 0;               // 8
  // Inserts copies of another collection's points before index.
  virtual HRESULT InsertPointCollection(LONG index, IPointCollection* points) = 0;         // 9
  // Adds copies of count points at the end.
  virtual HRESULT AddPoints(LONG count, IPoint** points) = 0;                              // 10
  // Adds copies of another collection's points at the end.
  virtual HRESULT AddPointCollection(IPointCollection* points) = 0;                        // 11
  // Replaces every point with copies of count points.
  virtual HRESULT SetPoints(LONG count, IPoint** points) = 0;                              // 12
  // Replaces every point with copies of another collection's points.
  virtual HRESULT SetPointCollection(IPointCollection* points) = 0;                        // 13
  // Removes count points from index.
  virtual HRESULT RemovePoints(LONG index, LONG count) = 0;                                // 14
  // A new vertex enumerator over the points; the caller releases it.
  virtual HRESULT get_EnumVertices(IEnumVertex** vertices) = 0;                            // 15
  // Adds count x,y records at the end.
  virtual HRESULT AddWKSPoints(LONG count, WKSPoint* points) = 0;                          // 16
  // Replaces every point with count x,y records.
  virtual HRESULT SetWKSPoints(LONG count, WKSPoint* points) = 0;                          // 17
  // Copies count points from index into the caller's x,y records.
  virtual HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) = 0;            // 18
  // Inserts count x,y records before index.
  virtual HRESULT InsertWKSPoints(LONG index, LONG count, WKSPoint* points) = 0;           // 19
  // Replaces goingAway points from index with copies of comingIn points.
  virtual HRESULT ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) = 0;  // 20
  // Replaces goingAway points from index with copies of another collection's points.
  virtual HRESULT ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) = 0;  // 21
  // Copies the point at index into the caller's point.
  virtual HRESULT QueryPoint(LONG index, IPoint* point) = 0;                               // 22
};

// Adds handing out several points at once.
struct IPointCollection2 : public IPointCollection {
  // Fills the caller's array with count points from index, one reference each for the caller to release.
  virtual HRESULT GetPoints(LONG index, LONG count, IPoint** points) = 0;  // 23
};

// Adds a vertex enumerator restricted to a query geometry.
struct IPointCollection3 : public IPointCollection2 {
  // A new enumerator over the vertices within query's extent; the caller releases it.
  virtual HRESULT get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices) = 0;  // 24
};

// Adds points as x,y,z records.
struct IPointCollection4 : public IPointCollection3 {
  // Adds count x,y,z records at the end.
  virtual HRESULT AddWKSPointZs(LONG count, WKSPointZ* points) = 0;                  // 25
  // Replaces every point with count x,y,z records.
  virtual HRESULT SetWKSPointZs(LONG count, WKSPointZ* points) = 0;                  // 26
  // Copies count points from index into the caller's x,y,z records.
  virtual HRESULT QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) = 0;    // 27
  // Inserts count x,y,z records before index.
  virtual HRESULT InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) = 0;   // 28
};

// Adds points as records with every attribute.
struct IPointCollection5 : public IPointCollection4 {
  // Adds count full records at the end.
  virtual HRESULT AddWKSPointVA(LONG count, _WKSPointVA* points) = 0;                // 29
  // Replaces every point with count full records.
  virtual HRESULT SetWKSPointVA(LONG count, _WKSPointVA* points) = 0;                // 30
  // Copies count points from index into the caller's full records.
  virtual HRESULT QueryWKSPointVA(LONG index, LONG count, _WKSPointVA* points) = 0;  // 31
  // Inserts count full records before index.
  virtual HRESULT InsertWKSPointVA(LONG index, LONG count, _WKSPointVA* points) = 0; // 32
};

// The parts of a geometry (a multipoint's points, a polycurve's paths or rings) as an indexed list.
struct IGeometryCollection : public IUnknown {
  // The number of parts.
  virtual HRESULT get_GeometryCount(LONG* count) = 0;                                        // 3
  // The part at index, one reference for the caller; VX_E_INDEX_OUT_OF_RANGE out of range.
  virtual HRESULT get_Geometry(LONG index, IGeometry** geometry) = 0;                        // 4
  // Adds a part at the end, or before/after the index a VARIANT gives.
  virtual HRESULT AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) = 0;     // 5
  // Fills the caller's array with count parts from index, one reference each.
  virtual HRESULT QueryGeometries(LONG index, LONG count, IGeometry** geometries) = 0;       // 6
  // Adds count parts at the end.
  virtual HRESULT AddGeometries(LONG count, IGeometry** geometries) = 0;                     // 7
  // Adds another collection's parts at the end.
  virtual HRESULT AddGeometryCollection(IGeometryCollection* geometries) = 0;                // 8
  // Inserts count parts before index.
  virtual HRESULT InsertGeometries(LONG index, LONG count, IGeometry** geometries) = 0;      // 9
  // Inserts another collection's parts before index.
  virtual HRESULT InsertGeometryCollection(LONG index, IGeometryCollection* geometries) = 0; // 10
  // Replaces every part with count parts.
  virtual HRESULT SetGeometries(LONG count, IGeometry** geometries) = 0;                     // 11
  // Replaces every part with another collection's parts.
  virtual HRESULT SetGeometryCollection(IGeometryCollection* geometries) = 0;                // 12
  // Removes count parts from index.
  virtual HRESULT RemoveGeometries(LONG index, LONG count) = 0;                              // 13
  // Tells the geometry that parts handed out were changed by the caller, so cached extents are dropped.
  virtual HRESULT GeometriesChanged() = 0;                                                   // 14
};

// The multipoint's own interface: the IGeometry operations (slots 3 to 14).
struct IMultipoint : public IGeometry {};

// The m values of every vertex at once.
struct IMCollection : public IUnknown {
  // The smallest m (NaN when none is set).
  virtual HRESULT get_MMin(double* m) = 0;       // 3
  // The largest m (NaN when none is set).
  virtual HRESULT get_MMax(double* m) = 0;       // 4
  // Multiplies every m by factor.
  virtual HRESULT MultiplyMs(double factor) = 0; // 5
  // Adds offset to every m.
  virtual HRESULT OffsetMs(double offset) = 0;   // 6
};

// The z values of every vertex at once.
struct IZCollection : public IUnknown {
  // The smallest z (NaN when none is set).
  virtual HRESULT get_ZMin(double* z) = 0;       // 3
  // The largest z (NaN when none is set).
  virtual HRESULT get_ZMax(double* z) = 0;       // 4
  // Multiplies every z by factor.
  virtual HRESULT MultiplyZs(double factor) = 0; // 5
  // Adds offset to every z.
  virtual HRESULT OffsetZs(double offset) = 0;   // 6
};

// Any one vertex attribute of every vertex at once.
struct IVertexAttribute : public IUnknown {
  // Whether the attribute is valid at every vertex.
  virtual HRESULT get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) = 0;  // 3
  // The attribute's smallest value.
  virtual HRESULT get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) = 0;            // 4
  // The attribute's largest value.
  virtual HRESULT get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) = 0;            // 5
  // Multiplies the attribute at every vertex by factor.
  virtual HRESULT MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) = 0;          // 6
  // Adds offset to the attribute at every vertex.
  virtual HRESULT OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) = 0;            // 7
  // Sets the attribute between two vertices by distance between their values.
  virtual HRESULT InterpolateVertexAttributesBetween(kovaGeometryAttributes attribute, LONG fromPart,
                                                     LONG fromPoint, LONG toPart, LONG toPoint) = 0;      // 8
  // Sets the attribute of the part's vertices outside fromPoint..toPoint from the values inside.
  virtual HRESULT ExtrapolateVertexAttributes(kovaGeometryAttributes attribute, LONG part, LONG fromPoint,
                                              LONG toPoint) = 0;                                          // 9
  // Fills the attribute where it is not valid from the valid values around.
  virtual HRESULT CalculateNonSimpleVertexAttributes(kovaGeometryAttributes attribute) = 0;               // 10
  // Takes the attributes in mask from source's vertices at the same places.
  virtual HRESULT TransferAttributes(IGeometry* source, LONG attributes) = 0;                             // 11
};

// Adds several buffers at once, domain clipping and multidimensional intersection.
struct ITopologicalOperator2 : public ITopologicalOperator {
  // One buffer per distance, handed out as an enumeration of count polygons.
  virtual HRESULT ConstructBuffers(LONG count, double* distances, IEnumGeometry** buffers) = 0;                 // 20
  // Cuts the geometry to the spatial reference's domain.
  virtual HRESULT ClipToDomain() = 0;                                                                           // 21
  // Declares the geometry simple (or not known to be) without checking.
  virtual HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) = 0;                                              // 22
  // A new bag of the intersection's parts of every dimension; the caller releases it.
  virtual HRESULT IntersectMultidimension(IGeometry* other, IGeometryBag** result) = 0;                         // 23
};

// Constructs the multipoint from curves; each method replaces its points.
struct IConstructMultipoint : public IUnknown {
  // The points of curve where its tangent passes through point.
  virtual HRESULT ConstructTangent(ICurve* curve, IPoint* point) = 0;                       // 3
  // count points dividing curve into equal lengths.
  virtual HRESULT ConstructDivideEqual(ICurve* curve, LONG count) = 0;                      // 4
  // Points along curve every length.
  virtual HRESULT ConstructDivideLength(ICurve* curve, double length) = 0;                  // 5
  // The arc's start, end and center, and where the tangents at its ends meet.
  virtual HRESULT ConstructArcPoints(ICircularArc* arc) = 0;                                // 6
  // The segments' parameters at each intersection point and a flag word per point, into the
  // caller's arrays (each may be null) ...
  virtual HRESULT ConstructIntersectionEx(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                          kovaSegmentExtension extensionB, double* paramsA, double* paramsB,
                                          LONG* flags) = 0;                                  // 7
  // ... or as automation arrays.
  virtual HRESULT ConstructIntersection(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                        kovaSegmentExtension extensionB, VARIANT* paramsA, VARIANT* paramsB,
                                        VARIANT* flags) = 0;                                 // 8
};

// Lets a geometry build an index over its parts for repeated queries.
struct ISpatialIndex : public IUnknown {
  // Allows or forbids the index.
  virtual HRESULT put_AllowIndexing(VARIANT_BOOL allow) = 0;   // 3
  // Whether an index may be built.
  virtual HRESULT get_AllowIndexing(VARIANT_BOOL* allow) = 0;  // 4
  // Drops the index after the caller changed the geometry behind its back.
  virtual HRESULT Invalidate() = 0;                            // 5
};

VX_INTERFACE_IID(IPointCollection, IID_IPointCollection);
VX_INTERFACE_IID(IPointCollection2, IID_IPointCollection2);
VX_INTERFACE_IID(IPointCollection3, IID_IPointCollection3);
VX_INTERFACE_IID(IPointCollection4, IID_IPointCollection4);
VX_INTERFACE_IID(IPointCollection5, IID_IPointCollection5);
VX_INTERFACE_IID(IGeometryCollection, IID_IGeometryCollection);
VX_INTERFACE_IID(IMultipoint, IID_IMultipoint);
VX_INTERFACE_IID(IMCollection, IID_IMCollection);
VX_INTERFACE_IID(IZCollection, IID_IZCollection);
VX_INTERFACE_IID(IVertexAttribute, IID_IVertexAttribute);
VX_INTERFACE_IID(ITopologicalOperator2, IID_ITopologicalOperator2);
VX_INTERFACE_IID(IConstructMultipoint, IID_IConstructMultipoint);
VX_INTERFACE_IID(ISpatialIndex, IID_ISpatialIndex);

// The geometry server: a stateless object that answers geometry requests, either as request
// documents (IRequestHandler, IRequestHandler2) or through its typed operations
// (IGeometryServer). Created by CLSID_GeometryServerImpl; a host constructs it once
// (IObjectConstruct) and may then call it from its thread. docs/server.md holds the wire form.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release are
// slots 0 to 2). Out-pointers are null after a failure, which leaves an error record.
#pragma once

#include "vexa/arrays.h"
#include "vexa/environment.h"
#include "vexa/iids.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/transformation.h"
#include "vexa/xml.h"

struct IDoubleArray;

// The host's one construction call, made once after creation.
struct IObjectConstruct : public IUnknown {
  // The server reads no setting from the properties; null is E_POINTER.
  virtual HRESULT Construct(IPropertySet* properties) = 0;  // 3
};

// The host's activation calls; the server keeps no state for them.
struct IObjectActivate : public IUnknown {
  virtual HRESULT Activate() = 0;    // 3
  virtual HRESULT Deactivate() = 0;  // 4
};

// A request or a response: a name and the list of its parameters.
struct IMessage : public IUnknown {
  // The name as a new BSTR the caller frees.
  virtual HRESULT get_Name(BSTR* name) = 0;  // 3
  // Keeps a copy of the name.
  virtual HRESULT put_Name(BSTR name) = 0;   // 4
  // The parameter list, one reference for the caller: read-only for a request, write-only for
  // a response.
  virtual HRESULT get_Parameters(IXMLSerializeData** parameters) = 0;  // 5
};

// The request entry. A request is a document whose element is the request's name in the
// library namespace, one child per parameter; the response is a document of the response's
// name holding the results. A failed request answers its HRESULT with an error record and no
// response.
struct IRequestHandler : public IUnknown {
  // UTF-8 document bytes (one-dimensional, 1-byte elements) in, UTF-8 bytes out; every request
  // is allowed.
  virtual HRESULT HandleBinaryRequest(SAFEARRAY* request, SAFEARRAY** response) = 0;  // 3
  // capabilities: request names, comma-separated, case ignored; null or empty allows all. A
  // request it leaves out is E_ACCESSDENIED.
  virtual HRESULT HandleStringRequest(BSTR capabilities, BSTR request, BSTR* response) = 0;  // 4
};

struct IRequestHandler2 : public IRequestHandler {
  // Bytes in and out, with capabilities as HandleStringRequest takes them.
  virtual HRESULT HandleBinaryRequest2(BSTR capabilities, SAFEARRAY* request, SAFEARRAY** response) = 0;  // 5
};

// The twelve typed operations. Input arrays and spatial references are the caller's and come
// back unchanged; results are new objects whose geometries carry no spatial reference.
struct IGeometryServer : public IUnknown {
  // Projects a copy of every geometry from inSR to outSR, through the transformation when one
  // is given (else the server's or the registered default), the extent as a hint.
  virtual HRESULT Project(ISpatialReference* inSR, ISpatialReference* outSR, kovaTransformDirection direction,
                          ITransformation* transformation, IEnvelope* extent, IGeometryArray* geometries,
                          IGeometryArray** result) = 0;  // 3
  // Buffers every geometry by every distance (in unit, or bufferSR's unit when null) in
  // bufferSR, projected back to outSR; unionResults merges the buffers of one distance.
  virtual HRESULT Buffer(ISpatialReference* inSR, ISpatialReference* bufferSR, ISpatialReference* outSR,
                         IDoubleArray* distances, IUnit* unit, short unionResults, IGeometryArray* geometries,
                         IGeometryArray** result) = 0;  // 4
  // The (index1, index2) pairs that stand in the relation; relationParameter is the relation
  // string of kovaGeometryRelationRelation.
  virtual HRESULT Relation(ISpatialReference* sr, IGeometryArray* geometries1, IGeometryArray* geometries2,
                           kovaSpatialRelationEnum relation, BSTR relationParameter,
                           IRelationResultArray** result) = 0;  // 5
  // A simplified copy of every geometry.
  virtual HRESULT Simplify(ISpatialReference* sr, IGeometryArray* geometries, IGeometryArray** result) = 0;  // 6
  // A densified copy of every geometry: segments no longer than maxSegmentLength, or within
  // densificationParameter of the curve when useDeviation is non-zero.
  virtual HRESULT Densify(ISpatialReference* sr, IGeometryArray* geometries, double maxSegmentLength,
                          short useDeviation, double densificationParameter, IGeometryArray** result) = 0;  // 7
  // A spatial reference by factory code (and vertical code, 0 for none) with a complete
  // precision model; authority at most 63 characters.
  virtual HRESULT FindSRByWKID(BSTR authority, LONG wkid, LONG wkidZ, short defaultXYResolution,
                               short defaultXYTolerance, ISpatialReference** result) = 0;  // 8
  // The same from engine texts of at most 1023 characters.
  virtual HRESULT FindSRByWKT(BSTR wkt, BSTR wktZ, short defaultXYResolution, short defaultXYTolerance,
                              ISpatialReference** result) = 0;  // 9
  // A unit by factory code.
  virtual HRESULT FindUnitsByWKID(BSTR authority, LONG wkid, IUnit** result) = 0;  // 10
  // A unit of the kind the text defines (angular or linear).
  virtual HRESULT FindUnitsByWKT(BSTR wkt, IUnit** result) = 0;  // 11
  // Area and perimeter of every polygon, in sr's units.
  virtual HRESULT GetAreasAndLengths(ISpatialReference* sr, IPolygonArray* polygons, IDoubleArray** areas,
                                     IDoubleArray** lengths) = 0;  // 12
  // Length of every polyline.
  virtual HRESULT GetLengths(ISpatialReference* sr, IPolylineArray* polylines, IDoubleArray** lengths) = 0;  // 13
  // A point inside every polygon.
  virtual HRESULT GetLabelPoints(ISpatialReference* sr, IPolygonArray* polygons, IPointArray** result) = 0;  // 14
};

VX_INTERFACE_IID(IObjectConstruct, IID_IObjectConstruct);
VX_INTERFACE_IID(IObjectActivate, IID_IObjectActivate);
VX_INTERFACE_IID(IMessage, IID_IMessage);
VX_INTERFACE_IID(IRequestHandler, IID_IRequestHandler);
VX_INTERFACE_IID(IRequestHandler2, IID_IRequestHandler2);
VX_INTERFACE_IID(IGeometryServer, IID_IGeometryServer);

// The geometry server: the library's server object. Each request has a message handler (reads
// the request's parameters, calls the typed operation through the object's own IGeometryServer,
// writes the response) and the typed operation, which runs the library's own classes. No
// request changes the object or leaves anything on the calling thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/Unknown.h"
#include "server/framework/ServerObjectBase.h"
#include "vexa/geotransformation.h"
#include "vexa/server.h"

namespace KOVA {

namespace server {

// The limits a request is checked against before any work; docs/server.md lists them.
inline constexpr LONG c_maxArrayGeometries = 1000000;
inline constexpr double c_maxRequestVertices = 1e7;
inline constexpr LONG c_maxBufferDistances = 1000;
inline constexpr double c_maxRelationPairs = 1e8;
inline constexpr double c_maxDensifiedVertices = 1e7;
inline constexpr size_t c_maxAuthorityChars = 63;
inline constexpr size_t c_maxWktChars = 1023;
// A densification length below this many XY tolerances is raised to it.
inline constexpr double c_minSegmentTolerances = 2.0;

class GeometryServer final : public Unknown,
                             public ServerObjectBase,
                             public IObjectConstruct,
                             public IObjectActivate,
                             public IGeometryServer {
 public:
  explicit GeometryServer(IUnknown* outer);
  ~GeometryServer() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"GeometryServer"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.GeometryServer\""; }
  const wchar_t* GetHelpFile() override { return L"\"vexa.hlp\""; }

  // IObjectConstruct
  HRESULT Construct(IPropertySet* properties) override;
  // IObjectActivate
  HRESULT Activate() override { return S_OK; }
  HRESULT Deactivate() override { return S_OK; }

  // IGeometryServer
  HRESULT Project(ISpatialReference* inSR, ISpatialReference* outSR, kovaTransformDirection direction,
                  ITransformation* transformation, IEnvelope* extent, IGeometryArray* geometries,
                  IGeometryArray** result) override;
  HRESULT Buffer(ISpatialReference* inSR, ISpatialReference* bufferSR, ISpatialReference* outSR,
                 IDoubleArray* distances, IUnit* unit, short unionResults, IGeometryArray* geometries,
                 IGeometryArray** result) override;
  HRESULT Relation(ISpatialReference* sr, IGeometryArray* geometries1, IGeometryArray* geometries2,
                   kovaSpatialRelationEnum relation, BSTR relationParameter, IRelationResultArray** result) override;
  HRESULT Simplify(ISpatialReference* sr, IGeometryArray* geometries, IGeometryArray** result) override;
  HRESULT Densify(ISpatialReference* sr, IGeometryArray* geometries, double maxSegmentLength, short useDeviation,
                  double densificationParameter, IGeometryArray** result) override;
  HRESULT FindSRByWKID(BSTR authority, LONG wkid, LONG wkidZ, short defaultXYResolution, short defaultXYTolerance,
                       ISpatialReference** result) override;
  HRESULT FindSRByWKT(BSTR wkt, BSTR wktZ, short defaultXYResolution, short defaultXYTolerance,
                      ISpatialReference** result) override;
  HRESULT FindUnitsByWKID(BSTR authority, LONG wkid, IUnit** result) override;
  HRESULT FindUnitsByWKT(BSTR wkt, IUnit** result) override;
  HRESULT GetAreasAndLengths(ISpatialReference* sr, IPolygonArray* polygons, IDoubleArray** areas,
                             IDoubleArray** lengths) override;
  HRESULT GetLengths(ISpatialReference* sr, IPolylineArray* polylines, IDoubleArray** lengths) override;
  HRESULT GetLabelPoints(ISpatialReference* sr, IPolygonArray* polygons, IPointArray** result) override;

  // The relation value of a name (case ignored), -1 for none.
  static LONG AsKovaSpatialRelationEnum(const std::wstring& name);
  // Whether the capabilities (request names, comma-separated, blanks around them and case
  // ignored; null or empty allows all) allow the request.
  static bool CapabilityAllows(BSTR capabilities, const std::wstring& request);

  // ---- For the request handlers (server/*Request*.cpp) ----
  // E_FAIL with the missing-parameter record naming the parameter, on IRequestHandler.
  HRESULT ErrorMissingParameter(const wchar_t* name);
  // A copy of the spatial reference with an XY precision and tolerance; the caller's stays as
  // it was. Null: E_FAIL with record 492.
  HRESULT CheckDefineSR(ISpatialReference* sr, ComPtr<ISpatialReference>& copy);
  // Completes the precision model of a spatial reference a lookup made.
  static void InitializeSR(ISpatialReference* sr, short defaultXYResolution, short defaultXYTolerance);
  // The elements of an array, checked: at most c_maxArrayGeometries, none null (E_INVALIDARG
  // naming the index); *vertices grows by their vertex count.
  template <class Array, class Element>
  HRESULT ReadElements(Array* array, std::vector<ComPtr<Element>>& elements, double* vertices,
                       unsigned short nullMessage);
  // E_INVALIDARG with the limit's message when the request's vertices are too many.
  HRESULT CheckVertices(double vertices);
  // A copy of the geometry carrying the spatial reference.
  HRESULT CopyWith(IGeometry* geometry, ISpatialReference* sr, ComPtr<IGeometry>& copy);
  // Records an error on IGeometryServer.
  HRESULT ServerError(HRESULT hr, unsigned short message) { return Error(hr, message, 0, IID_IGeometryServer); }
  HRESULT ServerError(HRESULT hr, unsigned short message, LONG index);
  HRESULT RequestError(HRESULT hr, unsigned short message) { return Error(hr, message, 0, IID_IRequestHandler); }
  VARIANT_BOOL XmlBinary() const { return m_xmlBinary; }

 protected:
  HRESULT HandleMessage(BSTR capabilities, IMessage* request, IMessage* response) override;
  UnknownErrorBase* RequestReporter() override { return this; }

 private:
  HRESULT ProjectMessage(IMessage* request, IMessage* response);
  HRESULT BufferMessage(IMessage* request, IMessage* response);
  HRESULT RelationMessage(IMessage* request, IMessage* response);
  HRESULT DensifyMessage(IMessage* request, IMessage* response);
  HRESULT SimplifyMessage(IMessage* request, IMessage* response);
  HRESULT FindSRByWKIDMessage(IMessage* request, IMessage* response);
  HRESULT FindSRByWKTMessage(IMessage* request, IMessage* response);
  HRESULT FindUnitsByWKIDMessage(IMessage* request, IMessage* response);
  HRESULT FindUnitsByWKTMessage(IMessage* request, IMessage* response);
  HRESULT GetAreasAndLengthsMessage(IMessage* request, IMessage* response);
  HRESULT GetLengthsMessage(IMessage* request, IMessage* response);
  HRESULT GetLabelPointsMessage(IMessage* request, IMessage* response);

  // The typed operations without their guard (the guard is the public method's).
  HRESULT RunProject(ISpatialReference* inSR, ISpatialReference* outSR, kovaTransformDirection direction,
                     ITransformation* transformation, IEnvelope* extent, IGeometryArray* geometries,
                     IGeometryArray** result);
  HRESULT RunBuffer(ISpatialReference* inSR, ISpatialReference* bufferSR, ISpatialReference* outSR,
                    IDoubleArray* distances, IUnit* unit, short unionResults, IGeometryArray* geometries,
                    IGeometryArray** result);
  HRESULT RunRelation(ISpatialReference* sr, IGeometryArray* geometries1, IGeometryArray* geometries2,
                      kovaSpatialRelationEnum relation, BSTR relationParameter, IRelationResultArray** result);
  // The pairs as a new result array.
  static HRESULT RelationAnswer(const kovaRelationPair* pairs, size_t count, IRelationResultArray** result);
  HRESULT RunDensify(ISpatialReference* sr, IGeometryArray* geometries, double maxSegmentLength, short useDeviation,
                     double densificationParameter, IGeometryArray** result);
  HRESULT RunSimplify(ISpatialReference* sr, IGeometryArray* geometries, IGeometryArray** result);
  HRESULT RunLabelPoints(ISpatialReference* sr, IPolygonArray* polygons, IPointArray** result);

  ComPtr<IGeoTransformationOperationSet> m_transformations;
  // What Construct put into the set, in its order: requests read only this, never the set's
  // cursor, so that no request writes the object.
  std::vector<std::pair<kovaTransformDirection, ComPtr<IGeoTransformation>>> m_entries;
  const VARIANT_BOOL m_xmlBinary = VARIANT_FALSE;
};

}  // namespace server

}  // namespace KOVA

// Areas, lengths and buffers: the requests that answer arrays of doubles or take one. They wait
// for the library's double array (and the buffer construction), so their typed operations check
// their arguments and answer E_NOTIMPL with a record.
#include "framework/Messages.h"
#include "server/GeometryServer.h"
#include "server/RequestParameters.h"
#include "server/ServerVocabulary.h"
#include "server/framework/ServerMessages.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace server {

HRESULT GeometryServer::GetAreasAndLengths(ISpatialReference* sr, IPolygonArray* polygons, IDoubleArray** areas,
                                           IDoubleArray** lengths) {
  if (!areas || !lengths) return E_POINTER;
  *areas = *lengths = nullptr;
  if (!sr || !polygons) return E_POINTER;
  return ServerError(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);
}

HRESULT GeometryServer::GetLengths(ISpatialReference* sr, IPolylineArray* polylines, IDoubleArray** lengths) {
  if (!lengths) return E_POINTER;
  *lengths = nullptr;
  if (!sr || !polylines) return E_POINTER;
  return ServerError(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);
}

HRESULT GeometryServer::Buffer(ISpatialReference* inSR, ISpatialReference*, ISpatialReference*,
                               IDoubleArray* distances, IUnit*, short, IGeometryArray* geometries,
                               IGeometryArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!inSR || !distances || !geometries) return E_POINTER;
  return ServerError(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);
}

HRESULT GeometryServer::GetAreasAndLengthsMessage(IMessage* request, IMessage*) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolygonArray> polygons;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolygonArray, true, {c_xml_type_ArrayOfPolygon}, polygons)))
    return hr;
  IDoubleArray* areas = nullptr;
  IDoubleArray* lengths = nullptr;
  return static_cast<IGeometryServer*>(this)->GetAreasAndLengths(sr.Get(), polygons.Get(), &areas, &lengths);
}

HRESULT GeometryServer::GetLengthsMessage(IMessage* request, IMessage*) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolylineArray> polylines;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolylineArray, true, {c_xml_type_ArrayOfPolyline}, polylines)))
    return hr;
  IDoubleArray* lengths = nullptr;
  return static_cast<IGeometryServer*>(this)->GetLengths(sr.Get(), polylines.Get(), &lengths);
}

HRESULT GeometryServer::BufferMessage(IMessage* request, IMessage*) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> inSR, bufferSR, outSR;
  ComPtr<IUnknown> distances;
  ComPtr<IUnit> unit;
  VARIANT_BOOL unionResults = VARIANT_FALSE;
  ComPtr<IGeometryArray> geometries;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_inSR, true, VX_SERVER_TYPES_SR, inSR)) ||
      FAILED(hr = in.Object(c_bufferSR, false, VX_SERVER_TYPES_SR, bufferSR)) ||
      FAILED(hr = in.Object(c_outSR, false, VX_SERVER_TYPES_SR, outSR)) ||
      FAILED(hr = in.Object(c_distances, true, {c_type_ArrayOfDouble}, distances)) ||
      FAILED(hr = in.Object(c_unit, false, VX_SERVER_TYPES_UNIT, unit)) ||
      FAILED(hr = in.Boolean(c_unionResults, true, &unionResults)) ||
      FAILED(hr = in.Object(c_inGeometryArray, true, {c_xml_type_ArrayOfGeometry}, geometries)))
    return hr;
  return ServerError(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);
}

}  // namespace server

}  // namespace KOVA

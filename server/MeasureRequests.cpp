// Areas, lengths and buffers: the requests that answer arrays of doubles or take one. While the
// library offers no double array class (or buffer construction) they answer E_NOTIMPL with a
// record.
#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/polycurve.h"
#include "server/GeometryServer.h"
#include "server/RequestParameters.h"
#include "server/ServerVocabulary.h"
#include "server/framework/ServerMessages.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace server {

namespace {

// A new double array holding the values; E_NOTIMPL with a record while the library offers no
// double array class.
HRESULT MakeDoubles(GeometryServer* server, const std::vector<double>& values, ComPtr<IDoubleArray>& out) {
  HRESULT hr = out.CreateInstance(CLSID_DoubleArray);
  if (hr == CLASS_E_CLASSNOTAVAILABLE || hr == REGDB_E_CLASSNOTREG || hr == E_NOTIMPL)
    return server->ServerError(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);
  if (FAILED(hr)) return hr;
  for (double v : values)
    if (FAILED(hr = out->Add(v))) return hr;
  return S_OK;
}

}  // namespace

HRESULT GeometryServer::GetAreasAndLengths(ISpatialReference* sr, IPolygonArray* polygons, IDoubleArray** areas,
                                           IDoubleArray** lengths) {
  if (!areas || !lengths) return E_POINTER;
  *areas = *lengths = nullptr;
  if (!sr || !polygons) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    ComPtr<ISpatialReference> checked;
    HRESULT hr = CheckDefineSR(sr, checked);
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IPolygon>> inputs;
    double vertices = 0;
    if (FAILED(hr = ReadElements(polygons, inputs, &vertices, c_msgNullPolygon)) || FAILED(hr = CheckVertices(vertices)))
      return hr;
    std::vector<double> areaValues, lengthValues;
    areaValues.reserve(inputs.size());
    lengthValues.reserve(inputs.size());
    for (auto& polygon : inputs) {
      // Measured on a copy in the request's spatial reference: the caller's keeps its own.
      ComPtr<IGeometry> copy;
      ComPtr<IArea> area;
      ComPtr<ICurve> curve;
      double a = 0, l = 0;
      if (FAILED(hr = CopyWith(polygon.Get(), checked.Get(), copy)) || FAILED(hr = area.QueryFrom(copy.Get())) ||
          FAILED(hr = curve.QueryFrom(copy.Get())) || FAILED(hr = area->get_Area(&a)) || FAILED(hr = curve->get_Length(&l)))
        return hr;
      areaValues.push_back(a);
      lengthValues.push_back(l);
    }
    ComPtr<IDoubleArray> areaArray, lengthArray;
    if (FAILED(hr = MakeDoubles(this, areaValues, areaArray)) || FAILED(hr = MakeDoubles(this, lengthValues, lengthArray)))
      return hr;
    *areas = areaArray.Detach();
    *lengths = lengthArray.Detach();
    return S_OK;
  });
}

HRESULT GeometryServer::GetLengths(ISpatialReference* sr, IPolylineArray* polylines, IDoubleArray** lengths) {
  if (!lengths) return E_POINTER;
  *lengths = nullptr;
  if (!sr || !polylines) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    ComPtr<ISpatialReference> checked;
    HRESULT hr = CheckDefineSR(sr, checked);
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IPolyline>> inputs;
    double vertices = 0;
    if (FAILED(hr = ReadElements(polylines, inputs, &vertices, c_msgNullPolyline)) || FAILED(hr = CheckVertices(vertices)))
      return hr;
    std::vector<double> values;
    values.reserve(inputs.size());
    for (auto& polyline : inputs) {
      ComPtr<IGeometry> copy;
      ComPtr<ICurve> curve;
      double l = 0;
      if (FAILED(hr = CopyWith(polyline.Get(), checked.Get(), copy)) || FAILED(hr = curve.QueryFrom(copy.Get())) ||
          FAILED(hr = curve->get_Length(&l)))
        return hr;
      values.push_back(l);
    }
    ComPtr<IDoubleArray> array;
    if (FAILED(hr = MakeDoubles(this, values, array))) return hr;
    *lengths = array.Detach();
    return S_OK;
  });
}

HRESULT GeometryServer::Buffer(ISpatialReference* inSR, ISpatialReference*, ISpatialReference*,
                               IDoubleArray* distances, IUnit*, short, IGeometryArray* geometries,
                               IGeometryArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!inSR || !distances || !geometries) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    LONG count = 0;
    HRESULT hr = distances->get_Count(&count);
    if (FAILED(hr)) return hr;
    if (count <= 0) return ServerError(E_INVALIDARG, c_msgNoDistances);
    if (count > c_maxBufferDistances) return ServerError(E_INVALIDARG, c_msgTooManyDistances);
    for (LONG i = 0; i < count; ++i) {
      double d = 0;
      if (FAILED(hr = distances->get_Element(i, &d))) return hr;
      if (!std::isfinite(d)) return ServerError(E_INVALIDARG, c_msgNotFiniteDistance, i);
    }
    std::vector<ComPtr<IGeometry>> inputs;
    double vertices = 0;
    if (FAILED(hr = ReadElements(geometries, inputs, &vertices, c_msgNullElement)) || FAILED(hr = CheckVertices(vertices)))
      return hr;
    // The polycurves' buffer construction is not in the library yet.
    return ServerError(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);
  });
}

HRESULT GeometryServer::GetAreasAndLengthsMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolygonArray> polygons;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolygonArray, true, {c_xml_type_ArrayOfPolygon}, polygons)))
    return hr;
  ComPtr<IDoubleArray> areas, lengths;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->GetAreasAndLengths(sr.Get(), polygons.Get(), areas.Address(),
                                                                           lengths.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_GetAreasAndLengths, false, m_xmlBinary)) ||
      FAILED(hr = out.Add(c_areas, areas.Get())))
    return hr;
  return out.Add(c_lengths, lengths.Get());
}

HRESULT GeometryServer::GetLengthsMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolylineArray> polylines;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolylineArray, true, {c_xml_type_ArrayOfPolyline}, polylines)))
    return hr;
  ComPtr<IDoubleArray> lengths;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->GetLengths(sr.Get(), polylines.Get(), lengths.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_GetLengths, false, m_xmlBinary))) return hr;
  return out.Add(c_result, lengths.Get());
}

HRESULT GeometryServer::BufferMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> inSR, bufferSR, outSR;
  ComPtr<IDoubleArray> distances;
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
  ComPtr<IGeometryArray> result;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->Buffer(inSR.Get(), bufferSR.Get(), outSR.Get(), distances.Get(),
                                                               unit.Get(), unionResults, geometries.Get(),
                                                               result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_Buffer, true, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

}  // namespace server

}  // namespace KOVA

// Reads a request's parameters by name, in a handler's order: a required one that is absent
// ends the request with the missing-parameter record; an object is created only from the XML
// types the parameter takes.
#pragma once

#include <initializer_list>

#include "framework/Unknown.h"
#include "obcore/obstring.h"
#include "server/GeometryServer.h"

namespace KOVA {

namespace server {

class RequestParameters {
 public:
  RequestParameters(GeometryServer* server, IMessage* request) : m_server(server), m_request(request) {}
  // Takes the request's parameter list.
  HRESULT Open();

  // Each reader: S_OK with the value, S_FALSE for an optional parameter that is absent (the
  // value keeps what the caller preset), a failure for a missing required one or a bad value.
  HRESULT Text(BSTR name, bool required, BString& value);
  HRESULT Boolean(BSTR name, bool required, VARIANT_BOOL* value);
  HRESULT Integer(BSTR name, bool required, LONG* value);
  HRESULT Double(BSTR name, bool required, double* value);
  // An object of one of the XML types (in the library namespace), as interface I; an object
  // without I comes back null, as does a nil element.
  template <class I>
  HRESULT Object(BSTR name, bool required, std::initializer_list<const wchar_t*> types, ComPtr<I>& out) {
    out.Reset();
    ComPtr<IUnknown> object;
    HRESULT hr = ReadObject(name, required, types, object);
    if (hr != S_OK || !object) return hr;
    if (FAILED(out.QueryFrom(object.Get()))) out.Reset();
    return S_OK;
  }

 private:
  HRESULT Find(BSTR name, bool required, LONG* index);
  HRESULT ReadObject(BSTR name, bool required, std::initializer_list<const wchar_t*> types,
                     ComPtr<IUnknown>& object);

  GeometryServer* m_server;
  IMessage* m_request;
  ComPtr<IXMLSerializeData> m_data;
};

// The XML types each kind of parameter takes.
#define VX_SERVER_TYPES_SR {c_xml_type_ProjectedCoordinateSystem, c_xml_type_GeographicCoordinateSystem, c_xml_type_UnknownCoordinateSystem}
#define VX_SERVER_TYPES_UNIT {c_xml_type_LinearUnit, c_xml_type_AngularUnit}
#define VX_SERVER_TYPES_TRANSFORMATION {c_xml_type_GeoTransformation, c_xml_type_CompositeGeoTransformation}
#define VX_SERVER_TYPES_ENVELOPE {c_xml_type_EnvelopeN, c_xml_type_EnvelopeB, c_xml_type_Envelope}

// Writes a response: its name, the XML-binary flag where it holds geometries, the results.
class ResponseWriter {
 public:
  explicit ResponseWriter(IMessage* response) : m_response(response) {}
  HRESULT Begin(BSTR name, bool geometries, VARIANT_BOOL xmlBinary);
  HRESULT Add(BSTR name, IUnknown* object);

 private:
  IMessage* m_response;
  ComPtr<IXMLSerializeData> m_data;
};

}  // namespace server

}  // namespace KOVA

// The geometry server as a host meets it: created by class identifier, constructed once, and
// handed request documents built from the library's own XML forms of the parameters.
#pragma once

#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/server.h"
#include "vexa/spatialref.h"
#include "vexa/srfactory.h"
#include "vexa/xml.h"

namespace vxtest {
// Being inline, this namespace adds no level to the names: the tests write
// vxtest::GeometryServerClient and vxtest::c_libraryNs.
inline namespace geometry_server_client_h {

// Document() puts this on the request element as the default namespace, so the unprefixed children
// made by Value() belong to it too.
inline constexpr const wchar_t* c_libraryNs = L"http://www.vexa-geometry.org/schemas/vexa/9.3";

class GeometryServerClient : public VexaClient {
 protected:
  void SetUp() override {
    // The base is set up first and torn down last, so both pointers are made and released while
    // whatever it provides is still in place.
    VexaClient::SetUp();
    server = NewServer();
    env = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
  }
  void TearDown() override {
    server = nullptr;
    env = nullptr;
    VexaClient::TearDown();
  }

  // A new server, constructed with an empty property set.
  ComPtr<IGeometryServer> NewServer() {
    ComPtr<IGeometryServer> s = New<IGeometryServer>(CLSID_GeometryServerImpl);
    ComPtr<IPropertySet> properties = CoNew<IPropertySet>(CLSID_PropertySet);
    // EXPECT and not ASSERT, because a googletest ASSERT can stand only in a function returning
    // void. A failed step is therefore reported and the helper still returns its pointer.
    EXPECT_EQ(As<IObjectConstruct>(s.Get())->Construct(properties.Get()), S_OK);
    return s;
  }

  ComPtr<ISpatialReference> SR(LONG code) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(env->CreateSpatialReference(code, sr.Address()), S_OK);
    return sr;
  }

  // The object's XML element named `name`, as the serializer writes it.
  std::wstring Element(const wchar_t* name, IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR n = SysAllocString(name), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, n, nullptr, object, &text), S_OK);
    std::wstring out = text ? text : L"";
    SysFreeString(n);
    SysFreeString(text);
    // The serializer's output may open with an XML declaration, which is legal only at the very
    // start of a document. Cutting after the first "?>" leaves a bare element that Document() can
    // embed; text without a declaration is returned whole.
    const size_t declaration = out.find(L"?>");
    return declaration == std::wstring::npos ? out : out.substr(declaration + 2);
  }
  // The text is inserted verbatim, without escaping, so callers pass text that is already valid
  // XML content.
  static std::wstring Value(const std::wstring& name, const std::wstring& text) {
    return L"<" + name + L">" + text + L"</" + name + L">";
  }
  static std::wstring Document(const std::wstring& request, const std::wstring& children,
                               const std::wstring& ns = c_libraryNs) {
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + request + L" xmlns=\"" + ns + L"\">" + children + L"</" +
           request + L">";
  }

  // Sends the document as text; the response text, empty on failure.
  HRESULT Send(const std::wstring& document, std::wstring* response, const wchar_t* capabilities = nullptr,
               IGeometryServer* to = nullptr) {
    ComPtr<IRequestHandler2> handler = As<IRequestHandler2>(to ? to : server.Get());
    BSTR caps = capabilities ? SysAllocString(capabilities) : nullptr;
    BSTR request = SysAllocString(document.c_str());
    // A non-null start value shows whether the handler resets its out parameter: on failure the
    // answer must have become null, not merely been left alone.
    BSTR answer = reinterpret_cast<BSTR>(0x1);
    HRESULT hr = handler->HandleStringRequest(caps, request, &answer);
    if (FAILED(hr)) {
      EXPECT_EQ(answer, nullptr);
    }
    // The answer is read and freed only on success, so the invalid start value is never treated as
    // a string. A caller that passes no response pointer still gets the answer freed.
    if (response) *response = SUCCEEDED(hr) && answer ? answer : L"";
    if (SUCCEEDED(hr)) SysFreeString(answer);
    SysFreeString(request);
    SysFreeString(caps);
    return hr;
  }

  // The object of the response's child `name`; null when the document has no such child. The
  // response's element name is checked.
  ComPtr<IUnknown> ResultObject(const std::wstring& response, const wchar_t* responseName, const wchar_t* name) {
    ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
    BSTR text = SysAllocString(response.c_str());
    EXPECT_EQ(stream->LoadFromString(text), S_OK);
    SysFreeString(text);
    ComPtr<IXMLReader> reader = As<IXMLReader>(stream.Get());
    // After loading, the reader stands on the root element. A wrong root name is reported as a
    // test failure, but the search goes on.
    EXPECT_EQ(LocalName(reader.Get()), responseName);
    if (reader->OpenElement() != S_OK) return nullptr;
    for (;;) {
      // Children are compared in document order and the first match wins. The reader must still
      // stand on the matching element when ReadObject is called, since that is where the object is
      // read from.
      if (LocalName(reader.Get()) == name) {
        ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
        ComPtr<IUnknown> object;
        EXPECT_EQ(serializer->ReadObject(reader.Get(), nullptr, nullptr, nullptr, object.Address()), S_OK);
        return object;
      }
      if (reader->NextSibling() != S_OK) return nullptr;
    }
  }
  static std::wstring LocalName(IXMLReader* reader) {
    BSTR name = nullptr;
    reader->GetLocalName(&name);
    std::wstring out = name ? name : L"";
    SysFreeString(name);
    return out;
  }

  // Arrays and geometries of plain coordinates.
  ComPtr<IGeometryArray> Array(const std::vector<ComPtr<IGeometry>>& geometries) {
    ComPtr<IGeometryArray> array = New<IGeometryArray>(CLSID_GeometryArray);
    for (const auto& g : geometries) EXPECT_EQ(array->Add(g.Get()), S_OK);
    return array;
  }
  ComPtr<IGeometry> PointAt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return As<IGeometry>(p.Get());
  }
  ComPtr<IGeometry> Poly(REFCLSID clsid, std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> g = New<IPointCollection>(clsid);
    EXPECT_EQ(g->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    return As<IGeometry>(g.Get());
  }
  ComPtr<IGeometry> Square(double x, double y, double size) {
    // The ring runs clockwise and repeats its first point to close itself.
    return Poly(CLSID_Polygon, {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}});
  }
  static std::vector<WKSPoint> Points(IUnknown* g) {
    ComPtr<IPointCollection> points = As<IPointCollection>(g);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    // An empty vector's data() may be null, so the query is skipped when there are no points.
    if (n > 0) points->QueryWKSPoints(0, n, out.data());
    return out;
  }
  // Element cannot be deduced from the argument, so callers name both types, as in
  // Elements<IGeometryArray, IGeometry>(array). Inside the template, Array means the type and not
  // the member function above. The output keeps the array's indices.
  template <class Array, class Element>
  static std::vector<ComPtr<Element>> Elements(Array* array) {
    LONG n = 0;
    array->get_Count(&n);
    std::vector<ComPtr<Element>> out;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<Element> e;
      array->get_Element(i, e.Address());
      out.push_back(e);
    }
    return out;
  }
  // The tests use this to show that neither results nor the caller's own inputs carry the
  // request's spatial reference.
  static bool HasSpatialReference(IGeometry* g) {
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    return static_cast<bool>(sr);
  }

  ComPtr<IGeometryServer> server;
  ComPtr<ISpatialReferenceFactory2> env;
};

}  // namespace geometry_server_client_h
}  // namespace vxtest

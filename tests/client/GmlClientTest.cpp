// GML 2 and GML 3 as a client meets them: the five element classes made by class identifier,
// documents written through the library's XML writer and read through its reader, byte for
// byte against texts written from the element trees, and refusals with their messages.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/PolyShapeBytes.h"
#include "vexa/gml.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"
#include "vexa/xml.h"

namespace {

using Pts = std::vector<WKSPoint>;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

const std::wstring kNs = L" xmlns:gml=\"http://www.opengis.net/gml\"";

class GmlClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference> Sr(LONG code) {
    ComPtr<ISpatialReferenceFactory3> factory = CoNew<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(factory->CreateSpatialReference(code, sr.Address()), S_OK);
    return sr;
  }
  ComPtr<IPropertySet> Options(std::initializer_list<std::pair<const wchar_t*, LONG>> values) {
    ComPtr<IPropertySet> set = CoNew<IPropertySet>(CLSID_PropertySet);
    for (const auto& [name, value] : values) {
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = VT_I4;
      V_I4(&v) = value;
      BSTR key = SysAllocString(name);
      set->SetProperty(key, &v);
      SysFreeString(key);
    }
    return set;
  }
  void SetValue(IPropertySet* set, const wchar_t* name, VARIANT v) {
    BSTR key = SysAllocString(name);
    EXPECT_EQ(set->SetProperty(key, &v), S_OK);
    SysFreeString(key);
  }
  ComPtr<IXMLFlags> Flags(std::initializer_list<const wchar_t*> names) {
    ComPtr<IXMLFlags> flags = CoNew<IXMLFlags>(CLSID_XMLFlags);
    for (const wchar_t* name : names) {
      BSTR key = SysAllocString(name);
      flags->SetFlag(key, VARIANT_TRUE);
      SysFreeString(key);
    }
    return flags;
  }
  ComPtr<IGeometry> Point(double x, double y, ISpatialReference* sr) {
    ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    p->putref_SpatialReference(sr);
    return As<IGeometry>(p.Get());
  }
  ComPtr<IGeometry> Multipoint(const Pts& points, ISpatialReference* sr) {
    ComPtr<IPointCollection> mp = CoNew<IPointCollection>(CLSID_Multipoint);
    std::vector<WKSPoint> wks = points;
    if (!wks.empty()) {
      EXPECT_EQ(mp->AddWKSPoints(static_cast<LONG>(wks.size()), wks.data()), S_OK);
    }
    ComPtr<IGeometry> g = As<IGeometry>(mp.Get());
    g->putref_SpatialReference(sr);
    return g;
  }
  ComPtr<IGeometry> Poly(REFCLSID clsid, uint32_t type, const std::vector<Pts>& parts, ISpatialReference* sr) {
    ComPtr<IKOVAShape> shape = CoNew<IKOVAShape>(clsid);
    std::vector<unsigned char> bytes = vxtest::BuildParts(type, parts);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    ComPtr<IGeometry> g = As<IGeometry>(shape.Get());
    g->putref_SpatialReference(sr);
    if (type == 5) As<ITopologicalOperator>(g.Get())->Simplify();
    return g;
  }
  ComPtr<IGeometry> Envelope(double x0, double y0, double x1, double y1, ISpatialReference* sr) {
    ComPtr<IEnvelope> e = CoNew<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    e->putref_SpatialReference(sr);
    return As<IGeometry>(e.Get());
  }

  // The element's text as the writer keeps it; the write's own result in *hr.
  std::wstring Write(REFCLSID clsid, IGeometry* geometry, IPropertySet* options, IXMLFlags* flags,
                     HRESULT* hr = nullptr) {
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(clsid);
    EXPECT_EQ(element->Init(geometry), S_OK);
    ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
    HRESULT result = As<IXMLObjectElement>(element.Get())->WriteXML(writer.Get(), options, flags, nullptr, nullptr);
    if (hr) *hr = result;
    else EXPECT_EQ(result, S_OK);
    BSTR text = nullptr;
    As<IXMLStream>(writer.Get())->SaveToString(&text);
    std::wstring out = text ? text : L"";
    SysFreeString(text);
    return out;
  }
  ComPtr<IXMLReader> Reader(const std::wstring& document) {
    ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
    BSTR text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    EXPECT_EQ(stream->LoadFromString(text), S_OK) << std::string(document.begin(), document.end());
    SysFreeString(text);
    return As<IXMLReader>(stream.Get());
  }
  // Reads the document with a new element object; *element keeps it when asked.
  HRESULT Read(REFCLSID clsid, const std::wstring& document, IPropertySet* options, IXMLFlags* flags,
               ComPtr<IGeometry>* out, ComPtr<IGMLGeometry>* element = nullptr) {
    ComPtr<IGMLGeometry> object = CoNew<IGMLGeometry>(clsid);
    ComPtr<IXMLReader> reader = Reader(document);
    SetErrorInfo(0, nullptr);
    HRESULT hr = As<IXMLObjectElement>(object.Get())->ReadXML(reader.Get(), options, flags);
    if (out) object->get_Geometry(out->Address());
    if (element) *element = object;
    return hr;
  }
  // The X, Y of every vertex, in order.
  static std::vector<WKSPoint> Vertices(IGeometry* g) {
    ComPtr<IPointCollection> pc;
    std::vector<WKSPoint> out;
    if (FAILED(g->QueryInterface(IID_IPointCollection, pc.VoidAddress()))) {
      ComPtr<IPoint> p = As<IPoint>(g);
      WKSPoint w;
      p->QueryCoords(&w.X, &w.Y);
      return {w};
    }
    LONG n = 0;
    pc->get_PointCount(&n);
    out.resize(static_cast<size_t>(n));
    if (n) pc->QueryWKSPoints(0, n, out.data());
    return out;
  }
  static bool SameBits(const std::vector<WKSPoint>& a, const std::vector<WKSPoint>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::bit_cast<uint64_t>(a[i].X) != std::bit_cast<uint64_t>(b[i].X) ||
          std::bit_cast<uint64_t>(a[i].Y) != std::bit_cast<uint64_t>(b[i].Y))
        return false;
    return true;
  }
};

// ---- Byte fixtures ------------------------------------------------------------------------------

struct Fixture {
  const char* name;
  int kind;        // 0 point, 1 multipoint, 2 envelope, 3 polyline, 4 polygon
  LONG code;       // spatial reference
  LONG format;     // "geometryFormat"
  LONG srsFormat;  // "requestSRSFormat"
  bool noSrs;      // the NoSpatialReference flag
  std::wstring text;
};

TEST_F(GmlClient, EveryClassWritesItsTreeByteForByteAndReadsItBackBitForBit) {
  const std::wstring urn4326 = L" srsName=\"urn:ogc:def:crs:EPSG:6.9:4326\"";
  const std::wstring epsg3857 = L" srsName=\"EPSG:3857\"";
  const std::wstring urn3857 = L" srsName=\"urn:ogc:def:crs:EPSG:6.9:3857\"";
  const Fixture fixtures[] = {
      {"point gml3 urn swapped", 0, 4326, 1, 2, false,
       L"<gml:Point" + kNs + urn4326 + L"><gml:pos>50.5 7.25</gml:pos></gml:Point>"},
      {"point gml2 epsg", 0, 3857, 0, 1, false,
       L"<gml:Point" + kNs + epsg3857 + L"><gml:coordinates>7.25,50.5</gml:coordinates></gml:Point>"},
      {"point gml2 format 2 without srsName", 0, 3857, 2, 1, true,
       L"<gml:Point" + kNs + L"><gml:coordinates>7.25,50.5</gml:coordinates></gml:Point>"},
      {"multipoint gml3", 1, 3857, 1, 0, false,
       L"<gml:MultiPoint" + kNs + urn3857 +
           L"><gml:pointMember><gml:Point><gml:pos>1e20 -1e-7</gml:pos></gml:Point></gml:pointMember>"
           L"<gml:pointMember><gml:Point><gml:pos>-0 9007199254740992</gml:pos></gml:Point></gml:pointMember>"
           L"</gml:MultiPoint>"},
      {"multipoint gml2 format 0 keeps srsName under the flag", 1, 3857, 0, 1, true,
       L"<gml:MultiPoint" + kNs + epsg3857 +
           L"><gml:pointMember><gml:Point><gml:coordinates>1e20,-1e-7</gml:coordinates></gml:Point>"
           L"</gml:pointMember><gml:pointMember><gml:Point><gml:coordinates>-0,9007199254740992"
           L"</gml:coordinates></gml:Point></gml:pointMember></gml:MultiPoint>"},
      {"envelope gml3 urn swapped", 2, 4326, 1, 2, false,
       L"<gml:Envelope" + kNs + urn4326 +
           L"><gml:lowerCorner>2 1</gml:lowerCorner><gml:upperCorner>4 3</gml:upperCorner></gml:Envelope>"},
      {"envelope gml2 box", 2, 3857, 0, 1, false,
       L"<gml:Box" + kNs + epsg3857 + L"><gml:coordinates>1,2 3,4</gml:coordinates></gml:Box>"},
      {"polyline gml3 two parts", 3, 3857, 1, 1, false,
       L"<gml:MultiCurve" + kNs + epsg3857 +
           L"><gml:curveMember><gml:LineString><gml:posList>0 0 10 0.5</gml:posList></gml:LineString>"
           L"</gml:curveMember><gml:curveMember><gml:LineString><gml:posList>20 20 30 35 40 20</gml:posList>"
           L"</gml:LineString></gml:curveMember></gml:MultiCurve>"},
      {"polyline gml2", 3, 3857, 0, 2, false,
       L"<gml:MultiLineString" + kNs + urn3857 +
           L"><gml:lineStringMember><gml:LineString><gml:coordinates>0,0 10,0.5</gml:coordinates>"
           L"</gml:LineString></gml:lineStringMember><gml:lineStringMember><gml:LineString><gml:coordinates>"
           L"20,20 30,35 40,20</gml:coordinates></gml:LineString></gml:lineStringMember></gml:MultiLineString>"},
      {"polygon gml3 with a hole, urn swapped", 4, 4326, 1, 2, false,
       L"<gml:MultiSurface" + kNs + urn4326 +
           L"><gml:surfaceMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 0 10 10 10 10 0 0 0"
           L"</gml:posList></gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing><gml:posList>"
           L"2 2 8 2 8 8 2 8 2 2</gml:posList></gml:LinearRing></gml:interior></gml:Polygon></gml:surfaceMember>"
           L"</gml:MultiSurface>"},
      {"polygon gml2", 4, 3857, 0, 1, false,
       L"<gml:MultiPolygon" + kNs + epsg3857 +
           L"><gml:polygonMember><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>"
           L"0,0 10,0 10,10 0,10 0,0</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs><gml:innerBoundaryIs>"
           L"<gml:LinearRing><gml:coordinates>2,2 2,8 8,8 8,2 2,2</gml:coordinates></gml:LinearRing>"
           L"</gml:innerBoundaryIs></gml:Polygon></gml:polygonMember></gml:MultiPolygon>"},
  };
  const CLSID* classes[] = {&CLSID_GMLPoint, &CLSID_GMLMultiPoint, &CLSID_GMLEnvelope, &CLSID_GMLPolyline,
                            &CLSID_GMLPolygon};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    ComPtr<ISpatialReference> sr = Sr(f.code);
    ComPtr<IGeometry> g;
    switch (f.kind) {
      case 0: g = Point(7.25, 50.5, sr.Get()); break;
      case 1: g = Multipoint({{1e20, -1e-7}, {-0.0, 9007199254740992.0}}, sr.Get()); break;
      case 2: g = Envelope(1, 2, 3, 4, sr.Get()); break;
      case 3: g = Poly(CLSID_Polyline, 3, {{{0, 0}, {10, 0.5}}, {{20, 20}, {30, 35}, {40, 20}}}, sr.Get()); break;
      default:
        g = Poly(CLSID_Polygon, 5,
                 {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}}, sr.Get());
    }
    ComPtr<IPropertySet> options =
        Options({{L"geometryFormat", f.format}, {L"requestSRSFormat", f.srsFormat}, {L"defaultAxisOrder", 1}});
    ComPtr<IXMLFlags> flags = f.noSrs ? Flags({L"NoSpatialReference"}) : Flags({L"determineAOFromSRSFormat"});
    EXPECT_EQ(Write(*classes[f.kind], g.Get(), options.Get(), flags.Get()), f.text);

    ComPtr<IGeometry> back;
    ComPtr<IGMLGeometry> element;
    if (f.noSrs && f.kind != 1) {
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = VT_UNKNOWN;
      V_UNKNOWN(&v) = sr.Get();
      SetValue(options.Get(), L"spatialRef", v);
    }
    ASSERT_EQ(Read(*classes[f.kind], f.text, options.Get(), flags.Get(), &back, &element), S_OK)
        << Narrow(vxtest::ErrorDescription());
    gmlSrsFormatType form{};
    element->get_SRSFormatType(&form);
    EXPECT_EQ(form, f.noSrs && f.kind != 1 ? gmlSrsFormatNone : (f.srsFormat == 1 ? gmlSrsFormatEPSG : gmlSrsFormatURN));
    if (f.kind == 2) {
      double c[4];
      As<IEnvelope>(back.Get())->QueryCoords(&c[0], &c[1], &c[2], &c[3]);
      EXPECT_EQ(c[0], 1);
      EXPECT_EQ(c[1], 2);
      EXPECT_EQ(c[2], 3);
      EXPECT_EQ(c[3], 4);
    } else if (f.kind == 4) {
      VARIANT_BOOL equal = VARIANT_FALSE;
      As<IRelationalOperator>(back.Get())->Equals(g.Get(), &equal);
      EXPECT_EQ(equal, VARIANT_TRUE);
    } else {
      EXPECT_TRUE(SameBits(Vertices(back.Get()), Vertices(g.Get())));
    }
    ComPtr<ISpatialReference> backSr;
    back->get_SpatialReference(backSr.Address());
    LONG code = 0;
    ASSERT_TRUE(backSr);
    backSr->get_FactoryCode(&code);
    EXPECT_EQ(code, f.code);
    // Written again, the geometry read gives the same text.
    EXPECT_EQ(Write(*classes[f.kind], back.Get(), options.Get(), flags.Get()), f.text);
  }
}

}  // namespace

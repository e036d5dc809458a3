// The element form of the XML of polylines and polygons as a client meets it: documents written
// and read by the library's XML serializer, with awareness, curves, holes and empty geometries,
// and refused documents that answer an error record.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/circulararc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace {

class PolyXmlClient : public VexaClient {
 protected:
  std::wstring Write(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Doc"), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &text), S_OK);
    std::wstring out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return out;
  }
  HRESULT Read(const std::wstring& text, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR document = SysAllocString(text.c_str());
    HRESULT hr = serializer->ReadDocument(document, nullptr, object.Address());
    SysFreeString(document);
    return hr;
  }

  // A polycurve of the given class with one part per list of points; Z = x + y, M = 10 x and
  // ID = the vertex number where the geometry is aware of them.
  ComPtr<IGeometry> Make(REFCLSID clsid, const std::vector<std::vector<WKSPoint>>& parts, LONG awareness) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(clsid);
    As<IAttributeAwareness>(g.Get())->put_AttributeAwareness(awareness);
    const CLSID& partClass = IsEqualGUID(clsid, CLSID_Polygon) ? CLSID_Ring : CLSID_Path;
    for (const std::vector<WKSPoint>& points : parts) {
      ComPtr<IPointCollection> part = New<IPointCollection>(partClass);
      As<IAttributeAwareness>(part.Get())->put_AttributeAwareness(awareness);
      LONG id = 0;
      for (const WKSPoint& w : points) {
        ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
        As<IAttributeAwareness>(p.Get())->put_AttributeAwareness(awareness);
        p->PutCoords(w.X, w.Y);
        if (awareness & kovaAttrZ) p->put_Z(w.X + w.Y);
        if (awareness & kovaAttrM) p->put_M(10 * w.X);
        if (awareness & kovaAttrPointID) p->put_ID(++id);
        EXPECT_EQ(part->AddPoint(p.Get(), nullptr, nullptr), S_OK);
      }
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(part.Get()).Get(), nullptr, nullptr), S_OK);
    }
    return As<IGeometry>(g.Get());
  }

  // The shape buffer with every attribute block and the true curves: what the geometry holds.
  static std::vector<BYTE> Shape(IUnknown* g) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
    const LONG flags = kovaShapeExportTrueCurves;
    LONG size = 0;
    EXPECT_TRUE(SUCCEEDED(shape->get_KOVAShapeSizeEx2(flags, &size)));
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShapeEx2(flags, &size, bytes.data())));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
  static LONG Awareness(IUnknown* g) {
    LONG mask = -1;
    As<IAttributeAwareness>(g)->get_AttributeAwareness(&mask);
    return mask;
  }
  static bool Same(IUnknown* a, IUnknown* b) { return As<IUnknown>(a).Get() == As<IUnknown>(b).Get(); }
  static std::wstring Replaced(std::wstring s, const std::wstring& what, const std::wstring& with) {
    size_t at = s.find(what);
    return at == std::wstring::npos ? std::wstring() : s.replace(at, what.size(), with);
  }
  static std::wstring Cut(std::wstring s, const std::wstring& from, const std::wstring& to) {
    size_t a = s.find(from);
    size_t b = a == std::wstring::npos ? a : s.find(to, a);
    return b == std::wstring::npos ? std::wstring() : s.erase(a, b + to.size() - a);
  }

  const std::vector<WKSPoint> c_shell = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const std::vector<WKSPoint> c_hole = {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
};

TEST_F(PolyXmlClient, EveryKindRoundTripsToTheSameContentAndText) {
  const LONG zmid = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  struct Case {
    const char* name;
    std::function<ComPtr<IGeometry>()> make;
    const wchar_t* type;
    const wchar_t* parts;
  } cases[] = {
      {"polyline", [&] { return Make(CLSID_Polyline, {{{0, 0}, {1, 2}, {3, 1}}}, 0); }, L"PolylineN", L"<PathArray"},
      {"two-part polyline with Z, M and IDs",
       [&] { return Make(CLSID_Polyline, {{{0, 0}, {1, 2}}, {{5, 5}, {6, 5}, {7, 7}}}, zmid); }, L"PolylineN",
       L"<PathArray"},
      {"polygon with a hole", [&] { return Make(CLSID_Polygon, {c_shell, c_hole}, 0); }, L"PolygonN", L"<RingArray"},
      {"Z-aware polygon", [&] { return Make(CLSID_Polygon, {c_shell}, kovaAttrZ); }, L"PolygonN", L"<RingArray"},
      {"M-aware polygon with a hole", [&] { return Make(CLSID_Polygon, {c_shell, c_hole}, kovaAttrM); }, L"PolygonN",
       L"<RingArray"},
      {"empty polyline", [&] { return Make(CLSID_Polyline, {}, 0); }, L"PolylineN", L"<PathArray"},
      {"empty polygon", [&] { return Make(CLSID_Polygon, {}, 0); }, L"PolygonN", L"<RingArray"},
      {"polyline with an arc",
       [&] {
         ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
         ComPtr<IPoint> c = New<IPoint>(CLSID_Point), f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
         c->PutCoords(0, 0);
         f->PutCoords(1, 0);
         t->PutCoords(-1, 0);
         EXPECT_EQ(arc->PutCoords(c.Get(), f.Get(), t.Get(), kovaArcCounterClockwise), S_OK);
         ComPtr<ISegmentCollection> line = New<ISegmentCollection>(CLSID_Polyline);
         EXPECT_EQ(line->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
         return As<IGeometry>(line.Get());
       },
       L"PolylineN", L"<SegmentArray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> g = c.make();
    ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    g->putref_SpatialReference(sr.Get());
    std::wstring text = Write(g.Get());
    EXPECT_NE(text.find(c.type), std::wstring::npos);
    EXPECT_NE(text.find(c.parts), std::wstring::npos);
    for (const wchar_t* element : {L"<HasID>", L"<HasZ>", L"<HasM>", L"<Extent"})
      EXPECT_NE(text.find(element), std::wstring::npos) << element;
    // One spatial reference: the geometry's; the parts write none of their own.
    const size_t first = text.find(L"<SpatialReference");
    ASSERT_NE(first, std::wstring::npos);
    EXPECT_EQ(text.find(L"<SpatialReference", first + 1), std::wstring::npos);
    ComPtr<IUnknown> back;
    ASSERT_EQ(Read(text, back), S_OK);
    ASSERT_TRUE(back);
    EXPECT_EQ(Awareness(back.Get()), Awareness(g.Get()));
    EXPECT_EQ(Shape(back.Get()), Shape(g.Get()));
    // Every part has the geometry's spatial reference and awareness.
    ComPtr<ISpatialReference> its;
    As<IGeometry>(back.Get())->get_SpatialReference(its.Address());
    ASSERT_TRUE(its);
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(back.Get());
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      parts->get_Geometry(i, part.Address());
      ComPtr<ISpatialReference> partSR;
      part->get_SpatialReference(partSR.Address());
      EXPECT_TRUE(partSR && Same(partSR.Get(), its.Get())) << "part " << i;
      EXPECT_EQ(Awareness(part.Get()), Awareness(g.Get())) << "part " << i;
    }
    EXPECT_EQ(Write(back.Get()), text);
  }
}

TEST_F(PolyXmlClient, RingsReadBackInTheirWrittenOrderUntilFirstUse) {
  // The hole written first: reading keeps that order, the ring structure sorts it on use.
  ComPtr<IGeometry> g = Make(CLSID_Polygon, {c_hole, c_shell}, 0);
  std::wstring text = Write(g.Get());
  ComPtr<IUnknown> back;
  ASSERT_EQ(Read(text, back), S_OK);
  ComPtr<IGeometryCollection> rings = As<IGeometryCollection>(back.Get());
  ComPtr<IGeometry> first;
  ASSERT_EQ(rings->get_Geometry(0, first.Address()), S_OK);
  ComPtr<IEnvelope> box;
  ASSERT_EQ(first->get_Envelope(box.Address()), S_OK);
  double xmin = NAN;
  box->get_XMin(&xmin);
  EXPECT_EQ(xmin, 2);
  // Read geometry is taken as it stands: known simple.
  VARIANT_BOOL known = VARIANT_FALSE;
  EXPECT_EQ(As<ITopologicalOperator>(back.Get())->get_IsKnownSimple(&known), S_OK);
  EXPECT_EQ(known, VARIANT_TRUE);
}

TEST_F(PolyXmlClient, ABodyWithoutAwarenessOrExtentReadsAsUnaware) {
  ComPtr<IGeometry> g = Make(CLSID_Polyline, {{{0, 0}, {1, 2}}}, kovaAttrZ | kovaAttrM);
  std::wstring text = Write(g.Get());
  for (const wchar_t* element : {L"HasID", L"HasZ", L"HasM"})
    text = Cut(text, std::wstring(L"<") + element + L">", std::wstring(L"</") + element + L">");
  text = Cut(text, L"<Extent", L"</Extent>");
  ASSERT_FALSE(text.empty());
  ComPtr<IUnknown> back;
  ASSERT_EQ(Read(text, back), S_OK);
  EXPECT_EQ(Awareness(back.Get()), 0);
  WKSEnvelope box{};
  As<IGeometry5>(back.Get())->QueryWKSEnvelope(&box);
  EXPECT_EQ(box.XMax, 1);
  EXPECT_EQ(box.YMax, 2);
}

TEST_F(PolyXmlClient, RefusedDocumentsHandOutNothingAndAnswerARecord) {
  const std::wstring line = Write(Make(CLSID_Polyline, {{{0, 0}, {1, 2}, {3, 1}}}, 0).Get());
  const std::wstring polygon = Write(Make(CLSID_Polygon, {c_shell, c_hole}, 0).Get());
  struct Case {
    const char* what;
    std::wstring text;
    std::wstring description;  // empty: any record
  } cases[] = {
      {"polyline without paths", Cut(line, L"<PathArray", L"</PathArray>"), L"The XML paths of the polyline are missing."},
      {"polygon without rings", Cut(polygon, L"<RingArray", L"</RingArray>"),
       L"The XML rings of the polygon are missing or are no ring array."},
      {"paths of ring type", Replaced(line, L"ArrayOfPath", L"ArrayOfRing"), L""},
      {"rings of path type", Replaced(polygon, L"ArrayOfRing", L"ArrayOfPath"), L""},
      {"awareness that is no boolean", Replaced(line, L"<HasZ>false</HasZ>", L"<HasZ>maybe</HasZ>"), L""},
      {"extent that is no number", Replaced(line, L"<XMax>3</XMax>", L"<XMax>three</XMax>"), L""},
      {"a vertex that is no number", Replaced(polygon, L"<X>10</X>", L"<X>ten</X>"), L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    SetErrorInfo(0, nullptr);
    ComPtr<IUnknown> back;
    EXPECT_TRUE(FAILED(Read(c.text, back)));
    EXPECT_FALSE(back);
    std::wstring text = TakeErrorText();
    if (c.description.empty()) {
      EXPECT_NE(text, L"");
    } else {
      EXPECT_EQ(text, c.description);
    }
  }
}

}  // namespace

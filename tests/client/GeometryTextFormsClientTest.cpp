// The element forms a text request reads and answers, byte for byte: multipoints and polycurves
// of lines (point arrays), with and without Z, M and IDs, an empty multipoint, and
// a curve (segment array). The expected texts are the forms as the library has always written
// them; each document also reads back to the same text.
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/xml.h"

namespace {

// Builds geometries through their COM collections, writes them under the element name Result,
// compares the text with literals, then parses that text and writes it a second time. PointOf
// gives a vertex its attributes, Multipoint and Poly collect such vertices, ArcPolyline makes the
// segment case, and ArrayOf wraps finished geometries. The builders of whole objects hand back
// IUnknown, so that one table and one loop can treat them alike.
class GeometryTextForms : public VexaClient {
 protected:
  // The declaration and the document element of a written geometry of the XML type.
  static std::wstring Head(const wchar_t* type) {
    // Callers pass the type without its prefix: MultipointN becomes vx:MultipointN. The line break
    // after the declaration is part of the compared text.
    return std::wstring(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Result "
                        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        L"xmlns:vx=\"http://www.vexa-geometry.org/schemas/vexa/9.3\" xsi:type=\"vx:") +
           type + L"\">";
  }
  std::wstring Write(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Result"), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &text), S_OK);
    // EXPECT_EQ does not stop the method, so text can still be null here after a failed write, and
    // a wstring must not be built from null. The copy is taken before the BSTR is freed.
    std::wstring out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return out;
  }
  // Gives back a null pointer when parsing yields no object, so the caller has to check before
  // using the result.
  ComPtr<IUnknown> Read(const std::wstring& text) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR document = SysAllocString(text.c_str());
    ComPtr<IUnknown> object;
    EXPECT_EQ(serializer->ReadDocument(document, nullptr, object.Address()), S_OK);
    SysFreeString(document);
    return object;
  }
  // Points with Z = x + y, M = 10 x and ID = the vertex number where the geometry is aware.
  ComPtr<IPoint> PointOf(WKSPoint w, LONG awareness, LONG id) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    As<IAttributeAwareness>(p.Get())->put_AttributeAwareness(awareness);
    // A NaN in X asks for an empty point: it has its awareness set but no coordinates or
    // attributes. Y is not looked at.
    if (std::isnan(w.X)) return p;
    p->PutCoords(w.X, w.Y);
    // The vertex (1.5, 2) gets Z 3.5 and M 15, and (-7, 0.3) gets Z -6.7 and M -70. The Z and M
    // ranges in the expected extents follow from these sums and products.
    if (awareness & kovaAttrZ) p->put_Z(w.X + w.Y);
    if (awareness & kovaAttrM) p->put_M(10 * w.X);
    if (awareness & kovaAttrPointID) p->put_ID(id);
    return p;
  }
  ComPtr<IUnknown> Multipoint(const std::vector<WKSPoint>& points, LONG awareness) {
    ComPtr<IPointCollection> g = New<IPointCollection>(CLSID_Multipoint);
    As<IAttributeAwareness>(g.Get())->put_AttributeAwareness(awareness);
    LONG id = 0;
    // The number goes up for an empty point too. With a NaN entry in second place the kept points
    // carry IDs 1 and 3, which shows that the gap is not closed by renumbering.
    for (const WKSPoint& w : points) EXPECT_EQ(g->AddPoint(PointOf(w, awareness, ++id).Get(), nullptr, nullptr), S_OK);
    return As<IUnknown>(g.Get());
  }
  ComPtr<IUnknown> Poly(REFCLSID clsid, const std::vector<std::vector<WKSPoint>>& parts, LONG awareness) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(clsid);
    As<IAttributeAwareness>(g.Get())->put_AttributeAwareness(awareness);
    // A polygon is made of rings; any other class passed in gets paths.
    const CLSID& partClass = IsEqualGUID(clsid, CLSID_Polygon) ? CLSID_Ring : CLSID_Path;
    // Counted across the whole geometry, not per part: after a first part of three vertices the
    // second would start at ID 4.
    LONG id = 0;
    for (const std::vector<WKSPoint>& points : parts) {
      ComPtr<IPointCollection> part = New<IPointCollection>(partClass);
      // Awareness is set on the part as well as on the whole and on each point.
      As<IAttributeAwareness>(part.Get())->put_AttributeAwareness(awareness);
      // Nothing here closes a ring, so the polygon case lists its first vertex again at the end
      // and expects five points.
      for (const WKSPoint& w : points)
        EXPECT_EQ(part->AddPoint(PointOf(w, awareness, ++id).Get(), nullptr, nullptr), S_OK);
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(part.Get()).Get(), nullptr, nullptr), S_OK);
    }
    return As<IUnknown>(g.Get());
  }
  ComPtr<IUnknown> ArcPolyline() {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    ComPtr<IPoint> centre = PointOf({0, 0}, 0, 0);
    // Centre (0, 0), start angle 0, a quarter turn and radius 2 run from (2, 0) to (2 cos(pi/2),
    // 2). In doubles that cosine is not quite zero, hence 1.2246467991473532e-16 as the end
    // point's X and as XMin.
    EXPECT_EQ(arc->PutCoordsByAngle(centre.Get(), 0, M_PI / 2, 2), S_OK);
    // The arc goes in as a segment, not as points, and this path is expected as a SegmentArray
    // where the others have a PointArray.
    ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
    EXPECT_EQ(path->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(CLSID_Polyline);
    EXPECT_EQ(g->AddGeometry(As<IGeometry>(path.Get()).Get(), nullptr, nullptr), S_OK);
    return As<IUnknown>(g.Get());
  }
  ComPtr<IUnknown> ArrayOf(std::vector<ComPtr<IUnknown>> geometries) {
    ComPtr<IGeometryArray> array = New<IGeometryArray>(CLSID_GeometryArray);
    // Each member keeps its own flags: in the array case the multipoint says HasM false beside a
    // polyline that says true.
    for (auto& g : geometries) EXPECT_EQ(array->Add(As<IGeometry>(g.Get()).Get()), S_OK);
    return As<IUnknown>(array.Get());
  }
};

TEST_F(GeometryTextForms, FormsAreWrittenAsEverAndReadBackToTheSameText) {
  const double nan = NAN;
  // With all three set, a point is expected to list M, then Z, then ID, although the extent gives
  // its Z range before its M range.
  const LONG all = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  // The objects are built while the table is initialised, before any SCOPED_TRACE, so a failure
  // inside a builder is reported without the name of its case.
  struct Case {
    const char* what;
    ComPtr<IUnknown> object;
    // Held without the line break that ends a written document; the loop adds it.
    std::wstring expected;
  };
  // Numbers are compared as text, so -0.1 has to come out in that short form and -1e21 as -1e+21.
  // Extent limits may come from different vertices: in the first case XMin is from the second
  // point, YMin from the third and YMax from the first. With no vertices the limits are NaN and
  // the PointArray element is still there, empty.
  const Case cases[] = {
      {"a plain multipoint", Multipoint({{1, 2}, {-0.1, 3e-300}, {12345678.125, -1e21}}, 0),
       Head(L"MultipointN") +
         L"<HasID>false</HasID><HasZ>false</HasZ><HasM>false</HasM><Extent xsi:type=\"vx:EnvelopeN\">"
         L"<XMin>-0.1</XMin><YMin>-1e+21</YMin><XMax>12345678.125</XMax><YMax>2</YMax></Extent>"
         L"<PointArray xsi:type=\"vx:ArrayOfPoint\"><Point xsi:type=\"vx:PointN\"><X>1</X><Y>2</Y></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>-0.1</X><Y>3e-300</Y></Point><Point xsi:type=\"vx:PointN\">"
         L"<X>12345678.125</X><Y>-1e+21</Y></Point></PointArray></Result>"},
      {"a multipoint with Z, M and IDs (an empty point added is not kept)", Multipoint({{1.5, 2}, {nan, nan}, {-7, 0.3}}, all),
       Head(L"MultipointN") +
         L"<HasID>true</HasID><HasZ>true</HasZ><HasM>true</HasM><Extent xsi:type=\"vx:EnvelopeN\">"
         L"<XMin>-7</XMin><YMin>0.3</YMin><XMax>1.5</XMax><YMax>2</YMax><ZMin>-6.7</ZMin><ZMax>3.5</ZMax>"
         L"<MMin>-70</MMin><MMax>15</MMax></Extent><PointArray xsi:type=\"vx:ArrayOfPoint\">"
         L"<Point xsi:type=\"vx:PointN\"><X>1.5</X><Y>2</Y><M>15</M><Z>3.5</Z><ID>1</ID></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>-7</X><Y>0.3</Y><M>-70</M><Z>-6.7</Z><ID>3</ID></Point>"
         L"</PointArray></Result>"},
      {"an empty multipoint", Multipoint({}, 0),
       Head(L"MultipointN") +
         L"<HasID>false</HasID><HasZ>false</HasZ><HasM>false</HasM><Extent xsi:type=\"vx:EnvelopeN\">"
         L"<XMin>NaN</XMin><YMin>NaN</YMin><XMax>NaN</XMax><YMax>NaN</YMax></Extent>"
         L"<PointArray xsi:type=\"vx:ArrayOfPoint\"/></Result>"},
      {"a polyline of two paths", Poly(CLSID_Polyline, {{{0, 0}, {1, 1}, {2, 0}}, {{5, 5}, {6, 7}}}, 0),
       Head(L"PolylineN") +
         L"<HasID>false</HasID><HasZ>false</HasZ><HasM>false</HasM><Extent xsi:type=\"vx:EnvelopeN\">"
         L"<XMin>0</XMin><YMin>0</YMin><XMax>6</XMax><YMax>7</YMax></Extent>"
         L"<PathArray xsi:type=\"vx:ArrayOfPath\"><Path xsi:type=\"vx:Path\">"
         L"<PointArray xsi:type=\"vx:ArrayOfPoint\"><Point xsi:type=\"vx:PointN\"><X>0</X><Y>0</Y></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>1</X><Y>1</Y></Point><Point xsi:type=\"vx:PointN\"><X>2</X>"
         L"<Y>0</Y></Point></PointArray></Path><Path xsi:type=\"vx:Path\">"
         L"<PointArray xsi:type=\"vx:ArrayOfPoint\"><Point xsi:type=\"vx:PointN\"><X>5</X><Y>5</Y></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>6</X><Y>7</Y></Point></PointArray></Path></PathArray></Result>"},
      {"a polygon with Z and M", Poly(CLSID_Polygon, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}}, kovaAttrZ | kovaAttrM),
       Head(L"PolygonN") +
         L"<HasID>false</HasID><HasZ>true</HasZ><HasM>true</HasM><Extent xsi:type=\"vx:EnvelopeN\">"
         L"<XMin>0</XMin><YMin>0</YMin><XMax>4</XMax><YMax>4</YMax><ZMin>0</ZMin><ZMax>8</ZMax>"
         L"<MMin>0</MMin><MMax>40</MMax></Extent><RingArray xsi:type=\"vx:ArrayOfRing\">"
         L"<Ring xsi:type=\"vx:Ring\"><PointArray xsi:type=\"vx:ArrayOfPoint\">"
         L"<Point xsi:type=\"vx:PointN\"><X>0</X><Y>0</Y><M>0</M><Z>0</Z></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>0</X><Y>4</Y><M>0</M><Z>4</Z></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>4</X><Y>4</Y><M>40</M><Z>8</Z></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>4</X><Y>0</Y><M>40</M><Z>4</Z></Point>"
         L"<Point xsi:type=\"vx:PointN\"><X>0</X><Y>0</Y><M>0</M><Z>0</Z></Point></PointArray></Ring>"
         L"</RingArray></Result>"},
      {"a polyline with an arc", ArcPolyline(),
       Head(L"PolylineN") +
         L"<HasID>false</HasID><HasZ>false</HasZ><HasM>false</HasM><Extent xsi:type=\"vx:EnvelopeN\">"
         L"<XMin>1.2246467991473532e-16</XMin><YMin>0</YMin><XMax>2</XMax><YMax>2</YMax></Extent>"
         L"<PathArray xsi:type=\"vx:ArrayOfPath\"><Path xsi:type=\"vx:Path\">"
         L"<SegmentArray xsi:type=\"vx:ArrayOfSegment\"><Segment xsi:type=\"vx:CircularArc\">"
         L"<FromPoint xsi:type=\"vx:PointN\"><X>2</X><Y>0</Y></FromPoint><ToPoint xsi:type=\"vx:PointN\">"
         L"<X>1.2246467991473532e-16</X><Y>2</Y></ToPoint><CenterPoint xsi:type=\"vx:PointN\"><X>0</X>"
         L"<Y>0</Y></CenterPoint><IsCounterClockwise>true</IsCounterClockwise><IsMinor>true</IsMinor>"
         L"<IsLine>false</IsLine></Segment></SegmentArray></Path></PathArray></Result>"},
      {"an array of them", ArrayOf({Multipoint({{3, 4}}, 0), Poly(CLSID_Polyline, {{{0, 0}, {0.1, 0.2}}}, kovaAttrM)}),
       Head(L"ArrayOfGeometry") +
         L"<Geometry xsi:type=\"vx:MultipointN\"><HasID>false</HasID><HasZ>false</HasZ><HasM>false</HasM>"
         L"<Extent xsi:type=\"vx:EnvelopeN\"><XMin>3</XMin><YMin>4</YMin><XMax>3</XMax><YMax>4</YMax>"
         L"</Extent><PointArray xsi:type=\"vx:ArrayOfPoint\"><Point xsi:type=\"vx:PointN\"><X>3</X><Y>4</Y>"
         L"</Point></PointArray></Geometry><Geometry xsi:type=\"vx:PolylineN\"><HasID>false</HasID>"
         L"<HasZ>false</HasZ><HasM>true</HasM><Extent xsi:type=\"vx:EnvelopeN\"><XMin>0</XMin>"
         L"<YMin>0</YMin><XMax>0.1</XMax><YMax>0.2</YMax><MMin>0</MMin><MMax>1</MMax></Extent>"
         L"<PathArray xsi:type=\"vx:ArrayOfPath\"><Path xsi:type=\"vx:Path\">"
         L"<PointArray xsi:type=\"vx:ArrayOfPoint\"><Point xsi:type=\"vx:PointN\"><X>0</X><Y>0</Y><M>0</M>"
         L"</Point><Point xsi:type=\"vx:PointN\"><X>0.1</X><Y>0.2</Y><M>1</M></Point></PointArray></Path>"
         L"</PathArray></Geometry></Result>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring text = Write(c.object.Get());
    EXPECT_EQ(text, c.expected + L"\n");
    ComPtr<IUnknown> back = Read(text);
    // A null object cannot be written again, so this ends the test and the cases after it do not
    // run.
    ASSERT_TRUE(back);
    // Compared with the text just written, not with the literal, so the round trip is judged by
    // itself even when the form differs from the expected one. Flags, IDs or an arc lost in
    // reading would show up here.
    EXPECT_EQ(Write(back.Get()), text);
  }
}

}  // namespace

// GML 2 and GML 3 as a client meets them: the five element classes made by class identifier,
// documents written through the library's XML writer and read through its reader, byte for
// byte against texts written from the element trees, and refusals with their messages.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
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

// Cuts each wide character to one char, so only ASCII comes through unchanged. That is enough for
// its use here, the trace names and failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The leading space lets this follow an element name directly, as in `<gml:Point` + kNs.
// Attributes that come after it bring their own leading space. Expected texts are compared whole,
// so the namespace declaration must stay ahead of srsName.
const std::wstring kNs = L" xmlns:gml=\"http://www.opengis.net/gml\"";

// The helpers build input geometries, options and flags, then pass them through Write or Read.
// Both make a new element object on each call, so nothing carries over from one call to the next;
// a test that needs one object across reads has to hold it itself. Failure messages travel in the
// COM error record of the thread, which is why Write, Read and the tests take care when it is
// cleared.
class GmlClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference> Sr(LONG code) {
    ComPtr<ISpatialReferenceFactory3> factory = CoNew<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(factory->CreateSpatialReference(code, sr.Address()), S_OK);
    return sr;
  }
  // Stores every value as VT_I4. An option of another type, such as an object or a double, goes in
  // afterwards through SetValue.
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
  // The VARIANT arrives as a shallow copy and is not cleared here, so whatever it points to still
  // belongs to the caller. A caller that allocated a string clears its own variant; one that lent
  // an interface pointer does not.
  void SetValue(IPropertySet* set, const wchar_t* name, VARIANT v) {
    BSTR key = SysAllocString(name);
    EXPECT_EQ(set->SetProperty(key, &v), S_OK);
    SysFreeString(key);
  }
  // An empty list still gives an object, one with no flag set. That is not the same input as a
  // null pointer: reading EPSG:4326 with null options and flags is refused for lacking them.
  ComPtr<IXMLFlags> Flags(std::initializer_list<const wchar_t*> names) {
    ComPtr<IXMLFlags> flags = CoNew<IXMLFlags>(CLSID_XMLFlags);
    for (const wchar_t* name : names) {
      BSTR key = SysAllocString(name);
      flags->SetFlag(key, VARIANT_TRUE);
      SysFreeString(key);
    }
    return flags;
  }
  // sr may be null, which gives the point without a spatial reference that one refusal case needs.
  ComPtr<IGeometry> Point(double x, double y, ISpatialReference* sr) {
    ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    p->putref_SpatialReference(sr);
    return As<IGeometry>(p.Get());
  }
  ComPtr<IGeometry> Multipoint(const Pts& points, ISpatialReference* sr) {
    ComPtr<IPointCollection> mp = CoNew<IPointCollection>(CLSID_Multipoint);
    // The copy provides a writable buffer for AddWKSPoints. An empty list skips the call
    // altogether, since data() of an empty vector may be null, and the multipoint simply stays
    // empty.
    std::vector<WKSPoint> wks = points;
    if (!wks.empty()) {
      EXPECT_EQ(mp->AddWKSPoints(static_cast<LONG>(wks.size()), wks.data()), S_OK);
    }
    ComPtr<IGeometry> g = As<IGeometry>(mp.Get());
    g->putref_SpatialReference(sr);
    return g;
  }
  // Builds the geometry from shape bytes rather than point by point. The type written into the
  // bytes has to agree with clsid: 3 with CLSID_Polyline, 5 with CLSID_Polygon. An empty list of
  // parts is imported as well and gives an empty geometry.
  ComPtr<IGeometry> Poly(REFCLSID clsid, uint32_t type, const std::vector<Pts>& parts, ISpatialReference* sr) {
    ComPtr<IKOVAShape> shape = CoNew<IKOVAShape>(clsid);
    std::vector<unsigned char> bytes = vxtest::BuildParts(type, parts);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    ComPtr<IGeometry> g = As<IGeometry>(shape.Get());
    g->putref_SpatialReference(sr);
    // Only polygons are simplified, and only once the spatial reference is in place.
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
    // The element must get its geometry through Init before WriteXML, because a write without one
    // answers E_FAIL.
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(clsid);
    EXPECT_EQ(element->Init(geometry), S_OK);
    ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
    HRESULT result = As<IXMLObjectElement>(element.Get())->WriteXML(writer.Get(), options, flags, nullptr, nullptr);
    // Passing hr makes the caller responsible for the result, as the refusal tests need; without
    // it anything but S_OK fails the test.
    if (hr) *hr = result;
    else EXPECT_EQ(result, S_OK);
    // The write's record outlives taking the text.
    IErrorInfo* record = nullptr;
    // GetErrorInfo hands over the record and clears it from the thread, so this function owns one
    // reference from here on. When there is no record the pointer is set to null.
    if (GetErrorInfo(0, &record) != S_OK) record = nullptr;
    BSTR text = nullptr;
    As<IXMLStream>(writer.Get())->SaveToString(&text);
    // Puts the saved record back over whatever SaveToString left; a null record clears the slot.
    // SetErrorInfo takes its own reference, so the one obtained above is released next. Without
    // this step the message checks after a refused write could see the wrong record.
    SetErrorInfo(0, record);
    if (record) record->Release();
    // A null BSTR is a valid empty string in COM, so it is turned into L"" before the wstring is
    // built. Refused writes are compared with that empty text.
    std::wstring out = text ? text : L"";
    SysFreeString(text);
    return out;
  }
  // The document has to load, so it must be well-formed XML even in the refusal cases. What those
  // cases test is then the answer of the element class, not of the parser.
  ComPtr<IXMLReader> Reader(const std::wstring& document) {
    ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
    BSTR text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    EXPECT_EQ(stream->LoadFromString(text), S_OK) << std::string(document.begin(), document.end());
    SysFreeString(text);
    // The stream and the reader are two interfaces of the same object, so the text loaded through
    // one is read through the other.
    return As<IXMLReader>(stream.Get());
  }
  // Reads the document with a new element object; *element keeps it when asked.
  HRESULT Read(REFCLSID clsid, const std::wstring& document, IPropertySet* options, IXMLFlags* flags,
               ComPtr<IGeometry>* out, ComPtr<IGMLGeometry>* element = nullptr) {
    ComPtr<IGMLGeometry> object = CoNew<IGMLGeometry>(clsid);
    ComPtr<IXMLReader> reader = Reader(document);
    // Cleared after the document is loaded, so that a record found after the call does not stem
    // from the loading.
    SetErrorInfo(0, nullptr);
    HRESULT hr = As<IXMLObjectElement>(object.Get())->ReadXML(reader.Get(), options, flags);
    // The geometry is fetched whatever ReadXML answered. The refusal tests rely on this to check
    // that a failed read leaves the object without one.
    if (out) object->get_Geometry(out->Address());
    if (element) *element = object;
    return hr;
  }
  // The X, Y of every vertex, in order.
  static std::vector<WKSPoint> Vertices(IGeometry* g) {
    // A geometry that has no point collection is taken to be a single point and gives one vertex.
    // Envelopes are not meant to come here; the tests compare their corners instead.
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
  // Compares bit patterns because == is too loose in one place and too strict in another: it takes
  // -0 and 0 as equal, and a NaN as different from itself. The size check comes first and keeps
  // the index within both lists.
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
  // Also the index into the array of class identifiers, so the two orders must stay the same.
  int kind;        // 0 point, 1 multipoint, 2 envelope, 3 polyline, 4 polygon
  LONG code;       // spatial reference
  // In the fixtures 1 gives the GML 3 elements, while 0 and 2 both give GML 2. The last two differ
  // under the NoSpatialReference flag: format 2 drops srsName and format 0 keeps it.
  LONG format;     // "geometryFormat"
  // In the expected texts 1 gives the short form, EPSG:3857, and both 0 and 2 give the urn form.
  LONG srsFormat;  // "requestSRSFormat"
  // When false, the fixture runs with the determineAOFromSRSFormat flag instead, so each one has
  // exactly one flag set.
  bool noSrs;      // the NoSpatialReference flag
  std::wstring text;
};

// Each fixture goes round in full: geometry to text, the expected text back to a geometry, and
// that geometry to text again. Reading starts from the expected text and not from the written one,
// so a mistake shared by writer and reader cannot cancel itself out.
TEST_F(GmlClient, EveryClassWritesItsTreeByteForByteAndReadsItBackBitForBit) {
  const std::wstring urn4326 = L" srsName=\"urn:ogc:def:crs:EPSG:6.9:4326\"";
  const std::wstring epsg3857 = L" srsName=\"EPSG:3857\"";
  const std::wstring urn3857 = L" srsName=\"urn:ogc:def:crs:EPSG:6.9:3857\"";
  // Fixtures of one kind share their coordinates, so their texts differ only by format, name and
  // axis order. The point (7.25, 50.5) is written as 50.5 7.25 in a 4326 position list, latitude
  // first, and as 7.25,50.5 in 3857 coordinates. The multipoint holds the awkward numbers: an
  // exponent without a plus sign, a negative zero, and 2^53 with all its digits.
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
      {"envelope gml2 format 2 without srsName", 2, 3857, 2, 1, true,
       L"<gml:Box" + kNs + L"><gml:coordinates>1,2 3,4</gml:coordinates></gml:Box>"},
      {"envelope gml3 without srsName, swapped by the default order", 2, 4326, 1, 2, true,
       L"<gml:Envelope" + kNs +
           L"><gml:lowerCorner>2 1</gml:lowerCorner><gml:upperCorner>4 3</gml:upperCorner></gml:Envelope>"},
      {"multipoint gml2 format 2 loses srsName under the flag", 1, 3857, 2, 1, true,
       L"<gml:MultiPoint" + kNs +
           L"><gml:pointMember><gml:Point><gml:coordinates>1e20,-1e-7</gml:coordinates></gml:Point>"
           L"</gml:pointMember><gml:pointMember><gml:Point><gml:coordinates>-0,9007199254740992"
           L"</gml:coordinates></gml:Point></gml:pointMember></gml:MultiPoint>"},
      {"polyline gml3 without srsName", 3, 3857, 1, 1, true,
       L"<gml:MultiCurve" + kNs +
           L"><gml:curveMember><gml:LineString><gml:posList>0 0 10 0.5</gml:posList></gml:LineString>"
           L"</gml:curveMember><gml:curveMember><gml:LineString><gml:posList>20 20 30 35 40 20</gml:posList>"
           L"</gml:LineString></gml:curveMember></gml:MultiCurve>"},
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
        // The outer ring goes in clockwise and the hole counterclockwise, and the expected texts
        // have both the other way round. The outer ring starts 0,0 0,10 here and 0,0 10,0 in the
        // GML 2 text; the hole starts 2,2 8,2 here and 2,2 2,8 there.
        g = Poly(CLSID_Polygon, 5,
                 {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}}, sr.Get());
    }
    // defaultAxisOrder is 1 for every fixture. It is what swaps the 4326 envelope that carries no
    // srsName, where the name cannot settle the order.
    ComPtr<IPropertySet> options =
        Options({{L"geometryFormat", f.format}, {L"requestSRSFormat", f.srsFormat}, {L"defaultAxisOrder", 1}});
    ComPtr<IXMLFlags> flags = f.noSrs ? Flags({L"NoSpatialReference"}) : Flags({L"determineAOFromSRSFormat"});
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Write(*classes[f.kind], g.Get(), options.Get(), flags.Get()), f.text);
    EXPECT_EQ(vxtest::ErrorDescription(), L"");  // a success leaves no record behind

    ComPtr<IGeometry> back;
    ComPtr<IGMLGeometry> element;
    // Taken from the text and not from noSrs, because the multipoint in format 0 keeps its srsName
    // although the flag is set.
    const bool named = f.text.find(L"srsName") != std::wstring::npos;
    // Without a name in the document the reader has to be told the spatial reference, or it
    // refuses the read. The variant only borrows the pointer held by sr and is therefore not
    // cleared.
    if (!named) {
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = VT_UNKNOWN;
      V_UNKNOWN(&v) = sr.Get();
      SetValue(options.Get(), L"spatialRef", v);
    }
    ASSERT_EQ(Read(*classes[f.kind], f.text, options.Get(), flags.Get(), &back, &element), S_OK)
        << Narrow(vxtest::ErrorDescription());
    EXPECT_EQ(vxtest::ErrorDescription(), L"");
    gmlSrsFormatType form{};
    element->get_SRSFormatType(&form);
    // The form reported is the one found in the document: none without a name, EPSG for srsFormat
    // 1, and URN for 0 and 2.
    EXPECT_EQ(form, !named ? gmlSrsFormatNone : (f.srsFormat == 1 ? gmlSrsFormatEPSG : gmlSrsFormatURN));
    if (f.kind == 2) {
      double c[4];
      As<IEnvelope>(back.Get())->QueryCoords(&c[0], &c[1], &c[2], &c[3]);
      EXPECT_EQ(c[0], 1);
      EXPECT_EQ(c[1], 2);
      EXPECT_EQ(c[2], 3);
      EXPECT_EQ(c[3], 4);
    } else if (f.kind == 4) {
      // Polygons are compared as areas, since the rings in the text run opposite to the ones
      // handed to Poly and a vertex by vertex check would depend on ring direction. The second
      // write below still pins the exact order.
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


// ---- Objects and slots ------------------------------------------------------------------------

const CLSID* const kClasses[] = {&CLSID_GMLPoint, &CLSID_GMLMultiPoint, &CLSID_GMLEnvelope, &CLSID_GMLPolyline,
                                 &CLSID_GMLPolygon};

// The function at a slot of an interface's table.
template <class Fn, class I>
Fn Slot(I* object, int slot) {
  // The first pointer in a COM object leads to its table of functions. Slots count from 0, and
  // IUnknown takes 0 to 2, so an interface's own methods begin at 3. Calling by number checks the
  // order of the table itself, which a call by name would not reveal, as both sides would share
  // the same header.
  return reinterpret_cast<Fn>((*reinterpret_cast<void***>(object))[slot]);
}

// Works on objects that have read nothing, so the getters must answer with their empty values: a
// null geometry and gmlSrsFormatNone.
TEST_F(GmlClient, ObjectsAnswerTheirSlotsAndOnlyThePolylineLacksErrorInfoSupport) {
  ComPtr<IGeometry> point = Point(1, 2, Sr(3857).Get());
  for (const CLSID* clsid : kClasses) {
    SCOPED_TRACE(Narrow(GuidText(*clsid)));
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(*clsid);
    ComPtr<IXMLObjectElement> xml = As<IXMLObjectElement>(element.Get());
    // IGMLGeometry: 3 Init, 4 get_Geometry, 5 get_SRSFormatType.
    using InitFn = HRESULT (*)(IGMLGeometry*, IGeometry*);
    using GetFn = HRESULT (*)(IGMLGeometry*, IGeometry**);
    using FormFn = HRESULT (*)(IGMLGeometry*, gmlSrsFormatType*);
    // Starts as a non-null value that is never dereferenced, so a getter that returned S_OK
    // without storing anything would be noticed. The format below starts as URN for the same
    // reason.
    IGeometry* held = reinterpret_cast<IGeometry*>(0x1);
    EXPECT_EQ(Slot<GetFn>(element.Get(), 4)(element.Get(), &held), S_OK);
    EXPECT_EQ(held, nullptr);
    gmlSrsFormatType form = gmlSrsFormatURN;
    EXPECT_EQ(Slot<FormFn>(element.Get(), 5)(element.Get(), &form), S_OK);
    EXPECT_EQ(form, gmlSrsFormatNone);
    EXPECT_EQ(Slot<InitFn>(element.Get(), 3)(element.Get(), nullptr), E_POINTER);
    EXPECT_EQ(element->get_Geometry(nullptr), E_POINTER);
    EXPECT_EQ(element->get_SRSFormatType(nullptr), E_POINTER);
    // Init with the pointer held already changes nothing, the count included.
    EXPECT_EQ(element->Init(point.Get()), S_OK);
    // Release returns the count that remains, so the pair reads the reference count and leaves it
    // as it was. A second reference taken by the repeated Init would show as before + 1.
    point->AddRef();
    const ULONG before = point->Release();
    EXPECT_EQ(element->Init(point.Get()), S_OK);
    point->AddRef();
    EXPECT_EQ(point->Release(), before);
    // IXMLObjectElement: 3 WriteXML, 4 ReadXML; null writer and reader.
    using WriteFn = HRESULT (*)(IXMLObjectElement*, IXMLWriter*, IPropertySet*, IXMLFlags*, wchar_t*, wchar_t*);
    using ReadFn = HRESULT (*)(IXMLObjectElement*, IXMLReader*, IPropertySet*, IXMLFlags*);
    EXPECT_EQ(Slot<WriteFn>(xml.Get(), 3)(xml.Get(), nullptr, nullptr, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(Slot<ReadFn>(xml.Get(), 4)(xml.Get(), nullptr, nullptr, nullptr), E_POINTER);
    ComPtr<ISupportErrorInfo> support;
    // The polyline class is the one expected to answer E_NOINTERFACE here; the other four support
    // the interface.
    const bool polyline = IsEqualGUID(*clsid, CLSID_GMLPolyline);
    EXPECT_EQ(element->QueryInterface(IID_ISupportErrorInfo, support.VoidAddress()),
              polyline ? E_NOINTERFACE : S_OK);
  }
}

TEST_F(GmlClient, AWriterOfTheWrongKindOrWithoutGeometryFailsWithoutWriting) {
  ComPtr<ISpatialReference> sr = Sr(3857);
  // In the order of kClasses, so that kinds[c] is the geometry that class c accepts.
  ComPtr<IGeometry> kinds[] = {Point(1, 2, sr.Get()), Multipoint({{1, 2}}, sr.Get()), Envelope(0, 0, 1, 1, sr.Get()),
                               Poly(CLSID_Polyline, 3, {{{0, 0}, {1, 1}}}, sr.Get()),
                               Poly(CLSID_Polygon, 5, {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}, sr.Get())};
  // Names a format for srsName, so that neither failure below can come from a missing option.
  ComPtr<IPropertySet> options = Options({{L"requestSRSFormat", 1}});
  for (size_t c = 0; c < 5; ++c) {
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(*kClasses[c]);
    ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
    EXPECT_EQ(As<IXMLObjectElement>(element.Get())->WriteXML(writer.Get(), options.Get(), nullptr, nullptr, nullptr),
              E_FAIL);
    // Gives each class the geometry of the next one. The remainder wraps the last round: the
    // polygon class, c = 4, gets kinds[0], the point.
    element->Init(kinds[(c + 1) % 5].Get());
    EXPECT_EQ(As<IXMLObjectElement>(element.Get())->WriteXML(writer.Get(), options.Get(), nullptr, nullptr, nullptr),
              E_FAIL);
    // Starts at -1 so that a call which stores nothing cannot pass for depth 0. Zero after both
    // attempts on the same writer means that neither left an element open.
    LONG depth = -1;
    writer->GetDepth(&depth);
    EXPECT_EQ(depth, 0);
  }
}

// ---- Refusals and their messages -------------------------------------------------------------

struct Refusal {
  const char* name;
  int kind;                 // class index
  std::wstring document;    // read when not empty, else the write of `write`
  // Used only when document is empty. The value 3 has no branch of its own in the test and is what
  // remains after 1 and 2.
  int write;                // 0 none, 1 point without spatial reference, 2 point at infinity, 3 4326 without options
  // Also decides the flags: 0 passes null for both arguments, while 1 and 2 pass an option set
  // together with an empty flags object.
  int options;              // 0 none, 1 authority order, 2 formats only
  HRESULT hr;
  // Searched for within the description, so the rest of the message may change freely. An empty
  // string skips the check.
  std::wstring message;     // a part of the record's description
};

TEST_F(GmlClient, RefusedDocumentsAndWritesAnswerTheirMessage) {
  const std::wstring srs3857 = L" srsName=\"EPSG:3857\"";
  // attrs must bring its own leading space, since it follows the namespace declaration directly.
  auto point = [&](const std::wstring& attrs, const std::wstring& body) {
    return L"<gml:Point" + kNs + attrs + L">" + body + L"</gml:Point>";
  };
  // Most cases change one thing in a document that would otherwise be read. The open ring ends at
  // 0 1 although it began at 0 0; the odd count leaves one value without a partner in pairs; the
  // code 2^40 does not fit in a 32-bit LONG. The plus sign in 1e+20 is refused too, which matches
  // the writer's own form, 1e20.
  const Refusal cases[] = {
      {"wrong root", 0, L"<gml:Envelope" + kNs + srs3857 + L"><gml:pos>1 2</gml:pos></gml:Envelope>", 0, 0,
       E_INVALIDARG, L"expected element"},
      {"unknown position child", 0, point(srs3857, L"<gml:posList>1 2</gml:posList>"), 0, 0, E_INVALIDARG,
       L"expected element"},
      {"three values", 0, point(srs3857, L"<gml:pos>1 2 3</gml:pos>"), 0, 0, E_INVALIDARG, L"number of values"},
      {"a plus sign", 0, point(srs3857, L"<gml:pos>1e+20 2</gml:pos>"), 0, 0, E_INVALIDARG, L"number of values"},
      {"a tab", 0, point(srs3857, L"<gml:pos>1\t2</gml:pos>"), 0, 0, E_INVALIDARG, L"number of values"},
      {"not a number", 0, point(srs3857, L"<gml:pos>1 e</gml:pos>"), 0, 0, E_INVALIDARG, L"number of values"},
      {"srsDimension 4", 0, point(srs3857 + L" srsDimension=\"4\"", L"<gml:pos>1 2 3 4</gml:pos>"), 0, 0,
       E_INVALIDARG, L"number of values"},
      {"name without colon", 0, point(L" srsName=\"4326\"", L"<gml:pos>1 2</gml:pos>"), 0, 0, E_INVALIDARG,
       L"srsName"},
      {"code 2^40", 0, point(L" srsName=\"EPSG:1099511627776\"", L"<gml:pos>1 2</gml:pos>"), 0, 0, E_INVALIDARG,
       L"srsName"},
      {"another authority", 0, point(L" srsName=\"urn:ogc:def:crs:OGC:1.3:CRS84\"", L"<gml:pos>1 2</gml:pos>"), 0, 0,
       E_INVALIDARG, L"srsName"},
      {"open ring", 4,
       L"<gml:Polygon" + kNs + srs3857 +
           L"><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 1</gml:posList></gml:LinearRing>"
           L"</gml:exterior></gml:Polygon>",
       0, 0, E_INVALIDARG, L"not closed"},
      {"empty ring", 4,
       L"<gml:Polygon" + kNs + srs3857 +
           L"><gml:exterior><gml:LinearRing><gml:posList></gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>",
       0, 0, E_INVALIDARG, L"not closed"},
      {"odd count", 3,
       L"<gml:LineString" + kNs + srs3857 + L"><gml:posList>0 0 1</gml:posList></gml:LineString>", 0, 0,
       E_INVALIDARG, L"number of values"},
      {"no spatial reference", 0, point(L"", L"<gml:pos>1 2</gml:pos>"), 0, 0, E_INVALIDARG, L"no srsName"},
      {"latitude first without options", 0, point(L" srsName=\"EPSG:4326\"", L"<gml:pos>1 2</gml:pos>"), 0, 0,
       E_INVALIDARG, L"no options or no flags"},
      {"latitude first without defaultAxisOrder", 0, point(L" srsName=\"EPSG:4326\"", L"<gml:pos>1 2</gml:pos>"), 0, 2,
       E_INVALIDARG, L"defaultAxisOrder"},
      {"write without spatial reference", 0, L"", 1, 1, E_INVALIDARG, L"cannot be named"},
      {"write an infinity", 0, L"", 2, 1, E_INVALIDARG, L"number of values"},
      {"write without requestSRSFormat", 0, L"", 3, 0, E_INVALIDARG, L"requestSRSFormat"},
      {"coord value not a number", 0,
       point(srs3857, L"<gml:coord><gml:X>a</gml:X><gml:Y>2</gml:Y></gml:coord>"), 0, 0, E_INVALIDARG,
       L"expected element"},
      {"envelope beginning with its upper corner", 2,
       L"<gml:Envelope" + kNs + srs3857 + L"><gml:upperCorner>3 4</gml:upperCorner><gml:lowerCorner>1 2"
           L"</gml:lowerCorner></gml:Envelope>", 0, 0, E_INVALIDARG, L"expected element"},
      {"box of one coord", 2,
       L"<gml:Box" + kNs + srs3857 + L"><gml:coord><gml:X>1</gml:X><gml:Y>2</gml:Y></gml:coord></gml:Box>", 0, 0,
       E_INVALIDARG, L"expected element"},
      {"box of three tuples", 2,
       L"<gml:Box" + kNs + srs3857 + L"><gml:coordinates>1,2 3,4 5,6</gml:coordinates></gml:Box>", 0, 0,
       E_INVALIDARG, L"number of values"},
      {"polygon without boundaries", 4, L"<gml:Polygon" + kNs + srs3857 + L"/>", 0, 0, E_INVALIDARG,
       L"expected element"},
  };
  const CLSID* classes[] = {&CLSID_GMLPoint, &CLSID_GMLMultiPoint, &CLSID_GMLEnvelope, &CLSID_GMLPolyline,
                            &CLSID_GMLPolygon};
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.name);
    ComPtr<IPropertySet> options;
    if (r.options == 1) options = Options({{L"requestSRSFormat", 1}, {L"defaultAxisOrder", 1}});
    if (r.options == 2) options = Options({{L"requestSRSFormat", 1}});
    // Keeps "no flags object" apart from "an object without flags". The two 4326 reads depend on
    // it: the first is refused because options and flags are missing, the second gets past that
    // and is refused for lacking defaultAxisOrder.
    ComPtr<IXMLFlags> flags = r.options ? Flags({}) : ComPtr<IXMLFlags>();
    if (!r.document.empty()) {
      ComPtr<IGeometry> out;
      ComPtr<IGMLGeometry> element;
      EXPECT_EQ(Read(*classes[r.kind], r.document, options.Get(), flags.Get(), &out, &element), r.hr);
      EXPECT_FALSE(out);
    } else {
      ComPtr<IGeometry> g = r.write == 1 ? Point(1, 2, nullptr)
                            : r.write == 2 ? Point(std::numeric_limits<double>::infinity(), 2, Sr(3857).Get())
                                           : Point(1, 2, Sr(4326).Get());
      HRESULT hr = S_OK;
      // Read clears the record itself but Write does not, so it is done here. Write then preserves
      // the record of the refusal, and the message check after the branch can find it.
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(Write(*classes[r.kind], g.Get(), options.Get(), flags.Get(), &hr), L"");  // nothing written
      EXPECT_EQ(hr, r.hr);
    }
    if (!r.message.empty()) {
      EXPECT_NE(vxtest::ErrorDescription().find(r.message), std::wstring::npos) << Narrow(vxtest::ErrorDescription());
    }
  }
}

// ---- Options and the faults mended -----------------------------------------------------------

TEST_F(GmlClient, ZModeZeroTakesTheDefaultOfEveryNumericTypeAndOtherModesLeaveZAlone) {
  const std::wstring doc = L"<gml:LineString" + kNs +
                           L" srsName=\"EPSG:3857\"><gml:posList>0 0 1 1 2 0</gml:posList></gml:LineString>";
  // value is converted to the variant type under test, and z is looked at only when aware is true.
  // Mode 0 carries the default over for the four numeric types, fraction included, as 12.5 shows.
  // The string "3" still makes the line Z-aware, but with Z 0 and not 3. Modes 1 and 5 ignore the
  // default.
  struct Case {
    LONG mode;
    VARTYPE type;
    double value;
    bool aware;
    double z;
  } cases[] = {{0, VT_I4, 12, true, 12}, {0, VT_R8, 12.5, true, 12.5}, {0, VT_R4, 2.5, true, 2.5},
               {0, VT_I2, 7, true, 7},   {0, VT_BSTR, 3, true, 0},     {1, VT_I4, 9, false, 0},
               {5, VT_I4, 9, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.type);
    ComPtr<IPropertySet> options = Options({{L"zValueMode", c.mode}});
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = c.type;
    if (c.type == VT_I4) V_I4(&v) = static_cast<LONG>(c.value);
    if (c.type == VT_R8) V_R8(&v) = c.value;
    if (c.type == VT_R4) V_R4(&v) = static_cast<float>(c.value);
    if (c.type == VT_I2) V_I2(&v) = static_cast<SHORT>(c.value);
    if (c.type == VT_BSTR) V_BSTR(&v) = SysAllocString(L"3");
    SetValue(options.Get(), L"ZDefaultValue", v);
    // SetValue left ownership with this variant, so the string of the VT_BSTR case is freed here.
    // For the numeric types the call has nothing to free.
    VariantClear(&v);
    ComPtr<IGeometry> line;
    ASSERT_EQ(Read(CLSID_GMLPolyline, doc, options.Get(), nullptr, &line), S_OK);
    VARIANT_BOOL aware = VARIANT_FALSE;
    As<IZAware>(line.Get())->get_ZAware(&aware);
    EXPECT_EQ(aware != VARIANT_FALSE, c.aware);
    if (c.aware) {
      ComPtr<IPoint> vertex;
      As<IPointCollection>(line.Get())->get_Point(2, vertex.Address());
      // Starts at -1 because 0 is the expected answer in the string case and must not be there
      // already.
      double z = -1;
      vertex->get_Z(&z);
      EXPECT_EQ(z, c.z);
    }
  }
}

// The dimension may stand on the posList or on the element around it, with the same result. Read
// in threes, 0 0 5 1 1 6 gives (0, 0) with Z 5 and (1, 1) with Z 6. Read in pairs it would give
// three vertices, which the vertex comparison would catch.
TEST_F(GmlClient, SrsDimensionThreeReadsTriplesAndKeepsTheirZ) {
  const std::wstring docs[] = {
      L"<gml:LineString" + kNs +
          L" srsName=\"EPSG:3857\"><gml:posList srsDimension=\"3\">0 0 5 1 1 6</gml:posList></gml:LineString>",
      L"<gml:LineString" + kNs +
          L" srsName=\"EPSG:3857\" srsDimension=\"3\"><gml:posList>0 0 5 1 1 6</gml:posList></gml:LineString>"};
  for (const std::wstring& doc : docs) {
    ComPtr<IGeometry> line;
    ASSERT_EQ(Read(CLSID_GMLPolyline, doc, nullptr, nullptr, &line), S_OK);
    EXPECT_TRUE(SameBits(Vertices(line.Get()), {{0, 0}, {1, 1}}));
    VARIANT_BOOL aware = VARIANT_FALSE;
    As<IZAware>(line.Get())->get_ZAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);
    ComPtr<IPoint> vertex;
    As<IPointCollection>(line.Get())->get_Point(1, vertex.Address());
    double z = 0;
    vertex->get_Z(&z);
    EXPECT_EQ(z, 6);
  }
}

// Members with and without Z in one document: the members without it get NaN, before and after.
TEST_F(GmlClient, MembersWithoutZBesideOneWithZGetNaN) {
  // The member with Z stands in the middle. The first member has already been read when Z turns up
  // and has to be filled in afterwards; the last one follows when Z is already in use.
  const std::wstring doc = L"<gml:MultiCurve" + kNs +
                           L" srsName=\"EPSG:3857\"><gml:curveMember><gml:LineString><gml:posList>0 0 1 0</gml:posList>"
                           L"</gml:LineString></gml:curveMember><gml:curveMember><gml:LineString>"
                           L"<gml:posList srsDimension=\"3\">5 5 7 6 6 8</gml:posList></gml:LineString></gml:curveMember>"
                           L"<gml:curveMember><gml:LineString><gml:posList>9 9 9 10</gml:posList></gml:LineString>"
                           L"</gml:curveMember></gml:MultiCurve>";
  ComPtr<IGeometry> line;
  ASSERT_EQ(Read(CLSID_GMLPolyline, doc, nullptr, nullptr, &line), S_OK) << Narrow(vxtest::ErrorDescription());
  EXPECT_TRUE(SameBits(Vertices(line.Get()), {{0, 0}, {1, 0}, {5, 5}, {6, 6}, {9, 9}, {9, 10}}));
  const bool hasZ[] = {false, false, true, true, false, false};
  // The zeros are placeholders for the vertices without Z, which are tested for NaN instead.
  const double zs[] = {0, 0, 7, 8, 0, 0};
  for (LONG i = 0; i < 6; ++i) {
    ComPtr<IPoint> vertex;
    ASSERT_EQ(As<IPointCollection>(line.Get())->get_Point(i, vertex.Address()), S_OK);
    double z = 0;
    vertex->get_Z(&z);
    if (hasZ[i]) {
      EXPECT_EQ(z, zs[i]) << i;
    } else {
      EXPECT_TRUE(std::isnan(z)) << i << " " << z;
    }
  }
}

// One position written in several ways must always come out as X 7.25, Y 50.5. In pos and posList
// the urn name puts latitude first, so 50.5 7.25 is swapped on reading. Tuples in coordinates and
// the X and Y of coord already name X first and are taken as they stand.
TEST_F(GmlClient, AxesAreSwappedOnlyInPositionListsAndCornersNeverInGml2Tuples) {
  ComPtr<IPropertySet> options = Options({{L"defaultAxisOrder", 1}});
  ComPtr<IXMLFlags> flags = Flags({});
  const std::wstring urn = L" srsName=\"urn:ogc:def:crs:EPSG::4326\"";
  struct Case {
    REFCLSID clsid;
    std::wstring document;
  } cases[] = {
      {CLSID_GMLPoint, L"<gml:Point" + kNs + urn + L"><gml:pos>50.5 7.25</gml:pos></gml:Point>"},
      {CLSID_GMLPoint, L"<gml:Point" + kNs + urn + L"><gml:coordinates>7.25,50.5</gml:coordinates></gml:Point>"},
      {CLSID_GMLPoint, L"<gml:Point" + kNs + urn + L"><gml:coord><gml:X>7.25</gml:X><gml:Y>50.5</gml:Y></gml:coord></gml:Point>"},
      {CLSID_GMLPolyline, L"<gml:LineString" + kNs + urn + L"><gml:posList>50.5 7.25 50.5 8</gml:posList></gml:LineString>"},
      {CLSID_GMLPolyline, L"<gml:LineString" + kNs + urn + L"><gml:coordinates>7.25,50.5 8,50.5</gml:coordinates></gml:LineString>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.document));
    ComPtr<IGeometry> g;
    ASSERT_EQ(Read(c.clsid, c.document, options.Get(), flags.Get(), &g), S_OK) << Narrow(vxtest::ErrorDescription());
    EXPECT_EQ(Vertices(g.Get())[0].X, 7.25);
    EXPECT_EQ(Vertices(g.Get())[0].Y, 50.5);
  }
  // The http name reads as the authority's order.
  ComPtr<IGMLGeometry> element;
  ComPtr<IGeometry> g;
  ComPtr<IXMLFlags> determine = Flags({L"determineAOFromSRSFormat"});
  // The default order is set to X first on purpose. Only the form of the name, through the
  // determineAOFromSRSFormat flag, can then cause the swap expected below.
  ComPtr<IPropertySet> xy = Options({{L"defaultAxisOrder", 0}});
  ASSERT_EQ(Read(CLSID_GMLPoint,
                 L"<gml:Point" + kNs + L" srsName=\"http://www.opengis.net/def/crs/EPSG/0/4326\"><gml:pos>50.5 7.25</gml:pos></gml:Point>",
                 xy.Get(), determine.Get(), &g, &element),
            S_OK);
  gmlSrsFormatType form{};
  element->get_SRSFormatType(&form);
  EXPECT_EQ(form, gmlSrsFormatURN);
  EXPECT_EQ(Vertices(g.Get())[0].X, 7.25);
}

TEST_F(GmlClient, Gml2OutputReadsBackWithDefaultOptionsWhateverItsMemberNames) {
  ComPtr<ISpatialReference> sr = Sr(3857);
  ComPtr<IGeometry> line = Poly(CLSID_Polyline, 3, {{{0, 0}, {1, 1}}, {{5, 5}, {6, 7}}}, sr.Get());
  ComPtr<IGeometry> area = Poly(CLSID_Polygon, 5, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}}, sr.Get());
  // Both values write GML 2; the results must be readable without telling the reader which one was
  // used.
  for (LONG format : {0L, 2L}) {
    ComPtr<IPropertySet> options = Options({{L"geometryFormat", format}, {L"requestSRSFormat", 1}});
    for (auto [clsid, g] : {std::pair{&CLSID_GMLPolyline, line}, std::pair{&CLSID_GMLPolygon, area}}) {
      ComPtr<IGeometry> back;
      // The text is read with null options and flags. That works for 3857, whose srsName is in the
      // text and whose axes need no swap; a 4326 document would be refused under the same
      // conditions.
      ASSERT_EQ(Read(*clsid, Write(*clsid, g.Get(), options.Get(), nullptr), nullptr, nullptr, &back), S_OK);
      VARIANT_BOOL equal = VARIANT_FALSE;
      As<IRelationalOperator>(back.Get())->Equals(g.Get(), &equal);
      EXPECT_EQ(equal, VARIANT_TRUE);
    }
  }
}

TEST_F(GmlClient, WritersDensifyAClone_TheCallersCurvesStay) {
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves;
  // The ends lie at (0, 0) and (2, 0) and the box reaches down to y = -1, so the segment is a true
  // curve below its chord and not a straight line.
  f.box[0] = 0, f.box[1] = -1, f.box[2] = 2, f.box[3] = 0;
  f.parts = {0};
  f.xy = {0, 0, 2, 0};
  f.curves = true;
  vxtest::AddArc(f, 0, 1, 0);
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape> shape = CoNew<IKOVAShape>(CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->ImportFromKOVAShape(&size, bytes.data()), S_OK);
  ComPtr<IGeometry> arc = As<IGeometry>(shape.Get());
  arc->putref_SpatialReference(Sr(3857).Get());
  // The option set is a temporary, and it lives until the end of this full statement, so the raw
  // pointer from Get() stays valid throughout the write.
  std::wstring text = Write(CLSID_GMLPolyline, arc.Get(), Options({{L"requestSRSFormat", 1}}).Get(), nullptr);
  EXPECT_NE(text.find(L"<gml:posList>0 0 "), std::wstring::npos);
  VARIANT_BOOL curves = VARIANT_FALSE;
  // Asked of the caller's own geometry after the write. Had the writer densified it in place, only
  // straight segments would be left.
  As<ISegmentCollection>(arc.Get())->HasNonLinearSegments(&curves);
  EXPECT_EQ(curves, VARIANT_TRUE);
  ComPtr<IGeometry> back;
  ASSERT_EQ(Read(CLSID_GMLPolyline, text, nullptr, nullptr, &back), S_OK);
  // The curve has two end vertices, so more than two shows that points along it were written and
  // not just the chord.
  EXPECT_GT(Vertices(back.Get()).size(), 2u);
}

TEST_F(GmlClient, ACoordinateSystemWithoutCodeIsNeverNamed4326) {
  // This coordinate system has no factory code from which an srsName could be made. The write must
  // be refused and leave no text, rather than fall back to some other code.
  ComPtr<IGeometry> point = Point(1, 2, CoNew<ISpatialReference>(CLSID_UnknownCoordinateSystem).Get());
  HRESULT hr = S_OK;
  EXPECT_EQ(Write(CLSID_GMLPoint, point.Get(), Options({{L"requestSRSFormat", 1}}).Get(), nullptr, &hr), L"");
  EXPECT_EQ(hr, E_INVALIDARG);
  // Left out, the attribute needs no name.
  EXPECT_EQ(Write(CLSID_GMLPoint, point.Get(), nullptr, Flags({L"NoSpatialReference"}).Get()),
            L"<gml:Point" + kNs + L"><gml:pos>1 2</gml:pos></gml:Point>");
}

// ---- Doubles through a position list ----------------------------------------------------------

TEST_F(GmlClient, EveryDoubleWrittenInAPositionListReadsBackToItsBits) {
  // The list sits at the edges of the format: the smallest subnormal, both sides of the border
  // between subnormal and normal, the largest finite value, and both zeros. 9007199254740993 has
  // no double of its own, so the literal already becomes 9007199254740992 before it is written.
  // The NaN is the only value here that is not finite.
  std::vector<double> values = {4.9406564584124654e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
                                1e308, -1e308, 1.7976931348623157e308, -0.0, 0.0, 0.1, -0.1, 1e-7, 1.5e-7,
                                9007199254740991.0, 9007199254740992.0, 9007199254740993.0, 123456.789,
                                std::numeric_limits<double>::quiet_NaN()};
  for (int e = 15; e <= 22; ++e) values.push_back(std::pow(10.0, e));
  // The fixed seed gives the same values on every run. Taking raw 64-bit patterns spreads them
  // over the whole range of exponents, and patterns that are infinite or NaN are thrown away until
  // there are 200 values.
  std::mt19937_64 random(20260);
  while (values.size() < 200) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) values.push_back(v);
  }
  // X the value under test, Y the index: the line stays simple whatever the values.
  std::vector<WKSPoint> line;
  for (size_t i = 0; i < values.size(); ++i) line.push_back({values[i], static_cast<double>(i)});
  ComPtr<IGeometry> mp = Multipoint(line, Sr(3857).Get());
  // No geometryFormat is given, so the output is GML 3 with one pos element per point, X first in
  // 3857. The loop below depends on exactly that tag.
  const std::wstring text = Write(CLSID_GMLMultiPoint, mp.Get(), Options({{L"requestSRSFormat", 1}}).Get(), nullptr);
  // The same numbers as one posList.
  std::wstring list;
  for (size_t from = 0; (from = text.find(L"<gml:pos>", from)) != std::wstring::npos;) {
    // Steps over the nine characters of the tag to the first digit. The text up to the next < is
    // then one coordinate pair, and the next search goes on from there.
    from += 9;
    if (!list.empty()) list += L' ';
    list += text.substr(from, text.find(L'<', from) - from);
  }
  // The reader refuses numbers with a plus sign, so the writer must never produce one.
  EXPECT_EQ(list.find(L'+'), std::wstring::npos);
  EXPECT_NE(list.find(L"1e20"), std::wstring::npos);
  EXPECT_NE(list.find(L"1e-7"), std::wstring::npos);
  const std::wstring doc = L"<gml:LineString" + kNs + L" srsName=\"EPSG:3857\"><gml:posList>" + list +
                           L"</gml:posList></gml:LineString>";
  ComPtr<IGeometry> back;
  ASSERT_EQ(Read(CLSID_GMLPolyline, doc, nullptr, nullptr, &back), S_OK) << Narrow(vxtest::ErrorDescription());
  std::vector<WKSPoint> read = Vertices(back.Get());
  ASSERT_EQ(read.size(), line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    // A NaN is only required to come back as some NaN, since its payload is not part of the text.
    // Every other value must match bit for bit, which also keeps -0 apart from 0.
    if (std::isnan(line[i].X)) {
      EXPECT_TRUE(std::isnan(read[i].X));
      continue;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(read[i].X), std::bit_cast<uint64_t>(line[i].X)) << i << " " << line[i].X;
  }
}

TEST_F(GmlClient, AFailingWriterCallIsTheAnswerNeverSuccess) {
  // One finished writer serves all five classes. It has to refuse every call, so an element that
  // ignored a failed call would wrongly report success.
  ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
  BSTR root = SysAllocString(L"Done");
  ASSERT_EQ(writer->StartElement(root, nullptr, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(writer->EndDocument(), S_OK);  // the document can take nothing more
  SysFreeString(root);
  for (const CLSID* clsid : kClasses) {
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(*clsid);
    ComPtr<ISpatialReference> sr = Sr(3857);
    // Each class gets a geometry it accepts, with a spatial reference that can be named, so the
    // refusal must come from the writer. Only failure is required, not a particular code.
    ComPtr<IGeometry> g = IsEqualGUID(*clsid, CLSID_GMLPoint)        ? Point(1, 2, sr.Get())
                          : IsEqualGUID(*clsid, CLSID_GMLMultiPoint) ? Multipoint({{1, 2}}, sr.Get())
                          : IsEqualGUID(*clsid, CLSID_GMLEnvelope)   ? Envelope(0, 0, 1, 1, sr.Get())
                          : IsEqualGUID(*clsid, CLSID_GMLPolyline)
                              ? Poly(CLSID_Polyline, 3, {{{0, 0}, {1, 1}}}, sr.Get())
                              : Poly(CLSID_Polygon, 5, {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}, sr.Get());
    element->Init(g.Get());
    EXPECT_TRUE(FAILED(As<IXMLObjectElement>(element.Get())->WriteXML(
        writer.Get(), Options({{L"requestSRSFormat", 1}}).Get(), nullptr, nullptr, nullptr)));
  }
}

TEST_F(GmlClient, OneElementObjectSharesTheSpatialReferenceOfTheSameCodeAcrossReads) {
  ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(CLSID_GMLPoint);
  // Reads through the same element object every time, which the Read helper would not do as it
  // makes a new one per call.
  auto readCode = [&](LONG code) {
    ComPtr<IXMLReader> reader = Reader(L"<gml:Point" + kNs + L" srsName=\"EPSG:" + std::to_wstring(code) +
                                       L"\"><gml:pos>1 2</gml:pos></gml:Point>");
    EXPECT_EQ(As<IXMLObjectElement>(element.Get())->ReadXML(reader.Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometry> g;
    element->get_Geometry(g.Address());
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    return sr;
  };
  // The declarators are evaluated from left to right, so the two reads of 3857 come before the one
  // of 32633. first still holds its reference during the later reads; equal pointers therefore
  // mean one shared object and not an address used again after a release.
  ComPtr<ISpatialReference> first = readCode(3857), second = readCode(3857), other = readCode(32633);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_NE(first.Get(), other.Get());
  LONG code = 0;
  other->get_FactoryCode(&code);
  EXPECT_EQ(code, 32633);
}

TEST_F(GmlClient, EmptyGeometriesWriteEmptyMultiElementsThatReadBackEmpty) {
  ComPtr<ISpatialReference> sr = Sr(3857);
  const std::wstring srs = L" srsName=\"EPSG:3857\"";
  // The expected text serves both ways: it is what the write must give and what is then read back.
  // Each is a single closed element that keeps its srsName, so the spatial reference survives
  // although there are no coordinates.
  struct Case {
    REFCLSID clsid;
    ComPtr<IGeometry> empty;
    std::wstring gml3;
  } cases[] = {
      {CLSID_GMLMultiPoint, Multipoint({}, sr.Get()), L"<gml:MultiPoint" + kNs + srs + L"/>"},
      {CLSID_GMLPolyline, Poly(CLSID_Polyline, 3, {}, sr.Get()), L"<gml:MultiCurve" + kNs + srs + L"/>"},
      {CLSID_GMLPolygon, Poly(CLSID_Polygon, 5, {}, sr.Get()), L"<gml:MultiSurface" + kNs + srs + L"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.gml3));
    EXPECT_EQ(Write(c.clsid, c.empty.Get(), Options({{L"requestSRSFormat", 1}}).Get(), nullptr), c.gml3);
    ComPtr<IGeometry> back;
    ASSERT_EQ(Read(c.clsid, c.gml3, nullptr, nullptr, &back), S_OK);
    // Starts as false so that a call which stores nothing fails the check.
    VARIANT_BOOL empty = VARIANT_FALSE;
    back->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
  }
  // A lone Polygon without boundaries is no polygon a writer makes.
  ComPtr<IGeometry> none;
  EXPECT_EQ(Read(CLSID_GMLPolygon, L"<gml:Polygon" + kNs + srs + L"/>", nullptr, nullptr, &none), E_INVALIDARG);
}

}  // namespace

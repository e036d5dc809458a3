// The geometry server through COM: its identity and interfaces, the dispatch of request
// documents with their error records, the host's capabilities, the lookups and the geometry
// requests beside independent peers, and that no request leaves anything behind.
#include <geos_c.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GeometryServerClient.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geotransformation.h"
#include "vexa/results.h"
#include "vexa/srcomponents.h"

namespace {

using vxtest::GeometryServerClient;

// A copy of one COM error record. Without a record the strings stay empty and the GUID stays zero,
// so a comparison with an expected description fails instead of reading old text.
struct Record {
  std::wstring description, source, help;
  GUID iid{};
};

// GetErrorInfo hands over the thread's error object and clears it, so a record can be taken once.
// Take it straight after the call under test; a second call in a row returns an empty Record.
Record TakeRecord() {
  Record r;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return r;
  BSTR text = nullptr;
  info->GetDescription(&text);
  r.description = text ? text : L"";
  SysFreeString(text);
  info->GetSource(&text);
  r.source = text ? text : L"";
  SysFreeString(text);
  info->GetHelpFile(&text);
  r.help = text ? text : L"";
  SysFreeString(text);
  info->GetGUID(&r.iid);
  info->Release();
  return r;
}

// Gives the tests their suite name. The server, the factory and the helpers come from the base
// fixture, and googletest builds a new one for each test.
class GeometryServerObject : public GeometryServerClient {};

// Checks the COM identity rule: whichever interface a client holds, asking it for IUnknown must
// give the same pointer.
TEST_F(GeometryServerObject, AnswersItsInterfacesAsOneObject) {
  ComPtr<IUnknown> identity = As<IUnknown>(server.Get());
  for (REFIID iid : {IID_IGeometryServer, IID_IObjectConstruct, IID_IRequestHandler, IID_IRequestHandler2,
                     IID_IObjectActivate, IID_ISupportErrorInfo}) {
    ComPtr<IUnknown> part;
    ASSERT_EQ(server->QueryInterface(iid, part.VoidAddress()), S_OK);
    // The interface pointers themselves may differ between bases of one object, so the comparison
    // is made on IUnknown, the one pointer COM requires to be stable.
    EXPECT_EQ(As<IUnknown>(part.Get()).Get(), identity.Get());
  }
  // The two request entries are one.
  EXPECT_EQ(static_cast<IRequestHandler*>(As<IRequestHandler2>(server.Get()).Get()),
            As<IRequestHandler>(server.Get()).Get());
  ComPtr<IUnknown> none;
  // An interface the server does not implement must be refused with the standard code, not with
  // some other failure.
  EXPECT_EQ(server->QueryInterface(IID_IGeometry, none.VoidAddress()), E_NOINTERFACE);
  ComPtr<IObjectActivate> activate = As<IObjectActivate>(server.Get());
  EXPECT_EQ(activate->Activate(), S_OK);
  EXPECT_EQ(activate->Deactivate(), S_OK);
  // The server was already constructed in SetUp with a valid property set; a null one is still
  // refused.
  EXPECT_EQ(As<IObjectConstruct>(server.Get())->Construct(nullptr), E_POINTER);
}

// ---- dispatch --------------------------------------------------------------------------------

TEST_F(GeometryServerObject, DispatchMatchesWholeNamesIgnoringCase) {
  // "Proj" is a prefix of a known name and "ProjectX" an extension of it. Both must be unknown,
  // which rules out matching by prefix in either direction. The lower and upper case spellings
  // must reach the same handler as "Project".
  struct Case {
    const wchar_t* name;
    HRESULT expected;
    const wchar_t* description;
  };
  // A known name reaches its handler, which misses its first parameter.
  const Case cases[] = {
      {L"Project", E_FAIL, L"A required parameter of the request is missing: InSpatialReference"},
      {L"project", E_FAIL, L"A required parameter of the request is missing: InSpatialReference"},
      {L"PROJECT", E_FAIL, L"A required parameter of the request is missing: InSpatialReference"},
      {L"findsrbywkid", E_FAIL, L"A required parameter of the request is missing: WKID"},
      {L"Relation", E_FAIL, L"A required parameter of the request is missing: SpatialReference"},
      {L"Proj", E_FAIL, L"The request is not one the geometry server answers."},
      {L"ProjectX", E_FAIL, L"The request is not one the geometry server answers."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the thread's record first, so that a record left by the previous case cannot satisfy
    // the checks below.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Send(Document(c.name, L""), nullptr), c.expected);
    Record r = TakeRecord();
    EXPECT_EQ(r.description, c.description);
    // The quotation marks are part of the source and help strings, not of the C++ literals, and
    // must be matched too.
    EXPECT_EQ(r.source, L"\"kova.GeometryServer\"");
    EXPECT_EQ(r.help, L"\"vexa.hlp\"");
    // The record names IRequestHandler even though Send() calls through IRequestHandler2.
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_IRequestHandler));
  }
}

TEST_F(GeometryServerObject, RefusesDocumentsThatAreNoRequest) {
  std::wstring deep, wide;
  // The 300 opening tags are followed by 300 closing ones, so the text is well-formed and its
  // depth is what gets it refused.
  for (int i = 0; i < 300; ++i) deep += L"<a>";
  for (int i = 0; i < 300; ++i) deep += L"</a>";
  // 1 << 20 is 1,048,576, so the loop writes 1,048,577 sibling elements. They are flat, which
  // keeps this case apart from the nesting one.
  for (int i = 0; i < (1 << 20) + 1; ++i) wide += L"<b/>";  // one element more than a document holds
  struct Case {
    const wchar_t* what;
    std::wstring document;
  };
  // The first document opens Project and never closes it. The second is correct except for its
  // namespace, which shows that the request name alone is not enough.
  const Case cases[] = {
      {L"not well-formed", L"<Project xmlns=\"" + std::wstring(vxtest::c_libraryNs) + L"\">"},
      {L"another namespace", Document(L"Project", L"", L"urn:elsewhere")},
      {L"no namespace", L"<Project/>"},
      {L"empty", L""},
      {L"nested past the reader's depth", Document(L"Project", deep)},
      {L"a parameter of many elements", Document(L"FindSRByWKID", wide)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetErrorInfo(0, nullptr);
    // Starts non-empty so that the check for an empty response proves Send() overwrote it.
    std::wstring response = L"untouched";
    // Any failure code will do here, since the refusals come from different stages of reading.
    // What the cases share is an empty response and a record with some description.
    EXPECT_TRUE(FAILED(Send(c.document, &response)));
    EXPECT_TRUE(response.empty());
    EXPECT_FALSE(TakeRecord().description.empty());
  }
}

TEST_F(GeometryServerObject, HonoursTheHostsCapabilities) {
  // A request that succeeds when allowed, so the capabilities string is the one thing that varies
  // between the cases.
  const std::wstring request = Document(L"FindUnitsByWKID", Value(L"WKID", L"9001"));
  struct Case {
    const wchar_t* capabilities;
    HRESULT expected;
  };
  // Null and empty both mean no restriction. Otherwise the string is a comma-separated list whose
  // names are matched whole, ignoring case and surrounding blanks: " project , findunitsbywkid "
  // allows the request, while the prefix "FindUnits" and the longer "FindUnitsByWKIDX" do not.
  const Case cases[] = {
      {nullptr, S_OK},
      {L"", S_OK},
      {L"FindUnitsByWKID", S_OK},
      {L" project , findunitsbywkid ", S_OK},
      {L"Project", E_ACCESSDENIED},
      {L"FindUnits", E_ACCESSDENIED},
      {L"FindUnitsByWKIDX,Project", E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    // The null case needs a printable label, because a null pointer cannot be traced as text.
    SCOPED_TRACE(c.capabilities ? c.capabilities : L"(null)");
    SetErrorInfo(0, nullptr);
    std::wstring response;
    EXPECT_EQ(Send(request, &response, c.capabilities), c.expected);
    if (c.expected == E_ACCESSDENIED) {
      EXPECT_TRUE(response.empty());
      EXPECT_EQ(TakeRecord().description, L"The server's capabilities do not allow this request.");
    } else {
      EXPECT_FALSE(response.empty());
    }
  }
}

TEST_F(GeometryServerObject, AnswersBinaryRequestsAsUtf8) {
  // The text is plain ASCII, so its chars are already its UTF-8 bytes and can be copied into the
  // byte array unchanged.
  const std::string text = "<?xml version=\"1.0\"?><FindUnitsByWKID xmlns=\"http://www.vexa-geometry.org/schemas/"
                           "vexa/9.3\"><WKID>9001</WKID></FindUnitsByWKID>";
  SAFEARRAY* request = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(text.size()));
  void* data = nullptr;
  // The array's memory may be touched only between SafeArrayAccessData and SafeArrayUnaccessData;
  // the answer below is read under the same pairing.
  SafeArrayAccessData(request, &data);
  std::copy(text.begin(), text.end(), static_cast<char*>(data));
  SafeArrayUnaccessData(request);
  SAFEARRAY* response = nullptr;
  ComPtr<IRequestHandler2> handler = As<IRequestHandler2>(server.Get());
  ASSERT_EQ(handler->HandleBinaryRequest(request, &response), S_OK);
  ASSERT_NE(response, nullptr);
  ASSERT_EQ(SafeArrayAccessData(response, &data), S_OK);
  // The byte array need not end in a zero, so the string is built from the element count. The
  // bounds start at index 0 of rgsabound because the array has one dimension.
  std::string answer(static_cast<const char*>(data), response->rgsabound[0].cElements);
  SafeArrayUnaccessData(response);
  EXPECT_NE(answer.find("FindUnitsByWKIDResponse"), std::string::npos);
  SafeArrayDestroy(response);
  // The capabilities of the second form hold for bytes too.
  BSTR caps = SysAllocString(L"Project");
  // As in Send(), an invalid start value proves that a refused call sets its out parameter to
  // null. The first response was already destroyed, so nothing is lost by overwriting the pointer.
  response = reinterpret_cast<SAFEARRAY*>(0x1);
  EXPECT_EQ(handler->HandleBinaryRequest2(caps, request, &response), E_ACCESSDENIED);
  EXPECT_EQ(response, nullptr);
  SysFreeString(caps);
  SafeArrayDestroy(request);
}

TEST_F(GeometryServerObject, CreatesOnlyTheTypesAParameterTakes) {
  // A point where a spatial reference belongs is refused before anything is read.
  ComPtr<IGeometry> point = PointAt(1, 2);
  SetErrorInfo(0, nullptr);
  // The point is serialized under the element name SpatialReference, so the name is right and the
  // type is wrong. The geometry array beside it is valid, which leaves the first parameter as the
  // cause of the refusal.
  const std::wstring request = Document(
      L"Simplify", Element(L"SpatialReference", point.Get()) + Element(L"InGeometryArray", Array({point}).Get()));
  EXPECT_EQ(Send(request, nullptr), E_INVALIDARG);
  EXPECT_EQ(TakeRecord().description,
            L"A parameter holds an object of a type the request does not take: SpatialReference");
}

// ---- lookups ---------------------------------------------------------------------------------

TEST_F(GeometryServerObject, LooksUpSpatialReferencesLikeTheFactory) {
  for (LONG code : {4326, 3857, 32633}) {
    SCOPED_TRACE(code);
    // Only peer is initialised here; found starts empty and is filled by the server. The factory's
    // own object serves as the reference.
    ComPtr<ISpatialReference> found, peer = SR(code);
    ASSERT_EQ(server->FindSRByWKID(nullptr, code, 0, VARIANT_TRUE, VARIANT_TRUE, found.Address()), S_OK);
    LONG a = 0, b = 0;
    found->get_FactoryCode(&a);
    peer->get_FactoryCode(&b);
    EXPECT_EQ(a, b);
    // Starts false so that a true value must come from the call. The lookup asked for default
    // resolution and tolerance, and the result has to carry a precision.
    VARIANT_BOOL has = VARIANT_FALSE;
    found->HasXYPrecision(&has);
    EXPECT_TRUE(has);
    // Through a request: the response's Result reads back as the same system.
    std::wstring response;
    ASSERT_EQ(Send(Document(L"FindSRByWKID", Value(L"WKID", std::to_wstring(code))), &response), S_OK);
    ComPtr<ISpatialReference> read;
    // The conversion and the null case are covered by one check: if the response holds no Result,
    // the pointer to convert is empty.
    ASSERT_EQ(ResultObject(response, L"FindSRByWKIDResponse", L"Result").As(&read), S_OK);
    // Overwrites the code taken from the typed call, so the next check is about the object read
    // back from the response.
    read->get_FactoryCode(&a);
    EXPECT_EQ(a, code);
  }
}

TEST_F(GeometryServerObject, ResolutionAndToleranceDefaultsFollowTheirOwnParameters) {
  // Returns the resolution first and the tolerance second for one combination of the two flags.
  auto lookup = [&](short resolution, short tolerance) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(server->FindSRByWKID(nullptr, 3857, 0, resolution, tolerance, sr.Address()), S_OK);
    double r = 0, t = 0;
    As<ISpatialReferenceResolution>(sr.Get())->get_XYResolution(VARIANT_TRUE, &r);
    As<ISpatialReferenceTolerance>(sr.Get())->get_XYTolerance(&t);
    return std::pair<double, double>(r, t);
  };
  const auto both = lookup(VARIANT_TRUE, VARIANT_TRUE);
  // With one flag off, the value governed by the other must equal what it was with both on. A
  // lookup that tied the two defaults together would change it. The value governed by the flag
  // that is off is left unchecked.
  EXPECT_EQ(lookup(VARIANT_TRUE, VARIANT_FALSE).first, both.first);
  EXPECT_EQ(lookup(VARIANT_FALSE, VARIANT_TRUE).second, both.second);
}

TEST_F(GeometryServerObject, LookupTextLimits) {
  // The two lengths straddle the limit: 63 characters pass and 64 are refused.
  const std::wstring authority63(63, L'A'), authority64(64, L'A');
  BSTR a63 = SysAllocString(authority63.c_str()), a64 = SysAllocString(authority64.c_str());
  ComPtr<ISpatialReference> sr;
  ComPtr<IUnit> unit;
  EXPECT_EQ(server->FindSRByWKID(a63, 4326, 0, VARIANT_TRUE, VARIANT_TRUE, sr.Address()), S_OK);
  // The passing call above filled this same pointer, so finding it empty afterwards shows that a
  // refused lookup leaves no object behind.
  EXPECT_EQ(server->FindSRByWKID(a64, 4326, 0, VARIANT_TRUE, VARIANT_TRUE, sr.Address()),
            VX_E_SERVER_AUTHORITY_TOO_LONG);
  EXPECT_FALSE(sr);
  Record r = TakeRecord();
  EXPECT_EQ(r.description, L"The authority name is longer than 63 characters.");
  // A failure of a direct call is recorded under IID_IGeometryServer, whereas the same server's
  // request documents record IID_IRequestHandler.
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_IGeometryServer));
  EXPECT_EQ(server->FindUnitsByWKID(a64, 9001, unit.Address()), VX_E_SERVER_AUTHORITY_TOO_LONG);
  SysFreeString(a63);
  SysFreeString(a64);

  // One character past the limit of 1,023. The text is no well-known text at all, so getting the
  // length error also shows that the length is judged before the content.
  const std::wstring wkt1024(1024, L'x');
  BSTR longText = SysAllocString(wkt1024.c_str());
  EXPECT_EQ(server->FindSRByWKT(longText, nullptr, VARIANT_TRUE, VARIANT_TRUE, sr.Address()),
            VX_E_SERVER_TEXT_TOO_LONG);
  EXPECT_EQ(TakeRecord().description, L"The well-known text is longer than 1023 characters.");
  EXPECT_EQ(server->FindUnitsByWKT(longText, unit.Address()), VX_E_SERVER_TEXT_TOO_LONG);
  SysFreeString(longText);
}

// Looks each unit up by code and by text and expects both to be of the same kind. The kind is read
// from the interfaces: an angular unit answers IAngularUnit and a linear one must not.
TEST_F(GeometryServerObject, UnitsComeOfTheKindTheyDefine) {
  struct Case {
    const wchar_t* wkt;
    LONG code;
    bool angular;
  };
  const Case cases[] = {
      {L"UNIT[\"Degree\",0.0174532925199433]", 9102, true},
      {L"UNIT[\"Meter\",1.0]", 9001, false},
      {L"UNIT[\"Foot_US\",0.3048006096012192]", 9003, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkt);
    ComPtr<IUnit> byCode, byText;
    ASSERT_EQ(server->FindUnitsByWKID(nullptr, c.code, byCode.Address()), S_OK);
    BSTR wkt = SysAllocString(c.wkt);
    ASSERT_EQ(server->FindUnitsByWKT(wkt, byText.Address()), S_OK);
    SysFreeString(wkt);
    ComPtr<IAngularUnit> angular;
    // For the linear units the conversion is expected to fail, so success is compared with the
    // flag and not simply required.
    EXPECT_EQ(SUCCEEDED(byCode.As(&angular)), c.angular);
    EXPECT_EQ(SUCCEEDED(byText.As(&angular)), c.angular);
  }
}

// ---- Project -----------------------------------------------------------------------------------

class Proj4326To3857 {
 public:
  // EPSG:4326 is defined with latitude first, while the tests pass longitude as X. The normalised
  // operation takes longitude, latitude. It is a new object, so the raw one is destroyed either
  // way; proj_destroy accepts null.
  Proj4326To3857() : m_ctx(proj_context_create()) {
    PJ* raw = proj_create_crs_to_crs(m_ctx, "EPSG:4326", "EPSG:3857", nullptr);
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  // The operation was created in the context, so it is destroyed before it.
  ~Proj4326To3857() {
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  // Takes degrees as longitude, latitude and returns metres. Longitude -120 gives an X of about
  // -13,358,338.9, which is 6,378,137 times the angle in radians.
  WKSPoint Forward(WKSPoint p) const {
    PJ_COORD c = proj_trans(m_op, PJ_FWD, proj_coord(p.X, p.Y, 0, 0));
    return {c.xy.x, c.xy.y};
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

TEST_F(GeometryServerObject, ProjectMatchesProjOnBothHalves) {
  // Covers both signs of longitude and latitude and the origin, where a swapped axis order or a
  // lost sign would show.
  const std::vector<WKSPoint> lonLat = {{-120, 35}, {10.5, 50.25}, {151.2, -33.9}, {0, 0}};
  Proj4326To3857 peer;
  std::vector<ComPtr<IGeometry>> points;
  for (const WKSPoint& p : lonLat) points.push_back(PointAt(p.X, p.Y));
  // The same coordinates once more as one polyline, placed last. The check below relies on that
  // order: the first four results are points and out.back() is the line.
  points.push_back(Poly(CLSID_Polyline, lonLat));
  ComPtr<IGeometryArray> input = Array(points);
  ComPtr<ISpatialReference> from = SR(4326), to = SR(3857);

  // Run on the typed result and again on the one read back from XML, so both routes meet the same
  // expectations. An ASSERT in here leaves the lambda, not the test.
  auto check = [&](IGeometryArray* result) {
    auto out = Elements<IGeometryArray, IGeometry>(result);
    ASSERT_EQ(out.size(), points.size());
    for (size_t i = 0; i < lonLat.size(); ++i) {
      EXPECT_FALSE(HasSpatialReference(out[i].Get()));
      double x = 0, y = 0;
      As<IPoint>(out[i].Get())->QueryCoords(&x, &y);
      WKSPoint expected = peer.Forward(lonLat[i]);
      // The unit is the metre, so the allowed difference from PROJ is one millimetre.
      EXPECT_NEAR(x, expected.X, 1e-3) << i;
      EXPECT_NEAR(y, expected.Y, 1e-3) << i;
    }
    std::vector<WKSPoint> line = Points(out.back().Get());
    ASSERT_EQ(line.size(), lonLat.size());
    for (size_t i = 0; i < line.size(); ++i) {
      WKSPoint expected = peer.Forward(lonLat[i]);
      EXPECT_NEAR(line[i].X, expected.X, 1e-3);
      EXPECT_NEAR(line[i].Y, expected.Y, 1e-3);
    }
  };
  ComPtr<IGeometryArray> typed;
  ASSERT_EQ(server->Project(from.Get(), to.Get(), kovaTransformForward, nullptr, nullptr, input.Get(), typed.Address()),
            S_OK);
  check(typed.Get());

  std::wstring response;
  // The document leaves out the direction and transformation that the typed call passes, and must
  // still give the same projected points.
  ASSERT_EQ(Send(Document(L"Project", Element(L"InSpatialReference", from.Get()) +
                                          Element(L"OutSpatialReference", to.Get()) +
                                          Element(L"InGeometryArray", input.Get())),
                 &response),
            S_OK);
  // Geometries come back in their element form, never as binary shapes.
  EXPECT_EQ(response.find(L"PointB"), std::wstring::npos);
  ComPtr<IGeometryArray> read;
  ASSERT_EQ(ResultObject(response, L"ProjectResponse", L"Result").As(&read), S_OK);
  check(read.Get());

  // The caller's geometries and spatial references are as they were.
  for (const auto& p : points) EXPECT_FALSE(HasSpatialReference(p.Get()));
  // Exact equality is right here, because the input must not have been projected in place: X is
  // still -120, not some millions of metres.
  double x = 0, y = 0;
  As<IPoint>(points[0].Get())->QueryCoords(&x, &y);
  EXPECT_EQ(x, -120);
}

// A multipoint comes back as its own projection makes it, bit for bit, whichever way the
// request takes: points lost beyond the horizon leave in order, Z values stay, an empty point
// and a multipoint losing everything answer as the multipoint's projection does.
TEST_F(GeometryServerObject, ProjectedMultipointsMatchTheirOwnProjection) {
  // The flags add to the base points: zAware gives them Z values, emptyPoint appends one more
  // point that has no coordinates.
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
    bool zAware;
    bool emptyPoint;
  };
  // Latitudes of 90 and -90 have no finite Mercator Y. The second case mixes such points with
  // ordinary ones, so the survivors must keep their order; the third consists of nothing else.
  const std::vector<Case> cases = {
      {"plain", {{-120, 35}, {10.5, 50.25}, {151.2, -33.9}, {0, 0}, {-179.99, 84.9}}, false, false},
      {"beyond the horizon", {{10, 20}, {0, 90}, {-30, -89.999999}, {20, -90}, {170, 60}}, false, false},
      {"nothing left", {{0, 90}, {10, -90}}, false, false},
      {"with z", {{-120, 35}, {10.5, 50.25}}, true, false},
      {"an empty point", {{-120, 35}, {10.5, 50.25}}, false, true},
  };
  ComPtr<ISpatialReference> from = SR(4326), to = SR(3857);
  Proj4326To3857 peer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> input = Poly(CLSID_Multipoint, c.points);
    ComPtr<IPointCollection> collection = As<IPointCollection>(input.Get());
    if (c.zAware) {
      ASSERT_EQ(As<IZAware>(input.Get())->put_ZAware(VARIANT_TRUE), S_OK);
      // Z values are 100, 101 and so on, distinct so that a shifted index would show. The changed
      // point is written back with UpdatePoint, so the code does not depend on whether get_Point
      // returns a copy.
      for (LONG i = 0; i < static_cast<LONG>(c.points.size()); ++i) {
        ComPtr<IPoint> p;
        ASSERT_EQ(collection->get_Point(i, p.Address()), S_OK);
        p->put_Z(100.0 + i);
        ASSERT_EQ(collection->UpdatePoint(i, p.Get()), S_OK);
      }
    }
    if (c.emptyPoint) {
      // Appended after the others, which makes three points in this case: two with coordinates and
      // the empty one at index 2.
      ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
      ASSERT_EQ(collection->AddPoint(empty.Get(), nullptr, nullptr), S_OK);
    }
    // The multipoint's own projection of a copy, the reference.
    ComPtr<IClone> copy;
    // The copy is projected in place below. Cloning first keeps the input unprojected and without
    // a spatial reference for the server's call.
    ASSERT_EQ(As<IClone>(input.Get())->Clone(copy.Address()), S_OK);
    ComPtr<IGeometry> expected = As<IGeometry>(copy.Get());
    // Project on a geometry starts from the geometry's own spatial reference, so the copy needs
    // one; the server's method takes it as an argument instead.
    ASSERT_EQ(expected->putref_SpatialReference(from.Get()), S_OK);
    // Kept and not asserted, because failing is a legitimate answer for a multipoint that loses
    // all its points. The server is then held to the same code.
    const HRESULT expectedHr = expected->Project(to.Get());

    ComPtr<IGeometryArray> result;
    const HRESULT hr = server->Project(from.Get(), to.Get(), kovaTransformForward, nullptr, nullptr,
                                       Array({input}).Get(), result.Address());
    // Whether the two calls succeed must agree first. The exact code is compared on failure alone,
    // where there is no result to look at and the case ends.
    ASSERT_EQ(SUCCEEDED(hr), SUCCEEDED(expectedHr)) << std::hex << hr << " " << expectedHr;
    if (FAILED(hr)) {
      EXPECT_EQ(hr, expectedHr);
      EXPECT_FALSE(result);
      continue;
    }
    auto out = Elements<IGeometryArray, IGeometry>(result.Get());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(HasSpatialReference(out[0].Get()));
    ComPtr<IPointCollection> got = As<IPointCollection>(out[0].Get()), want = As<IPointCollection>(expected.Get());
    LONG n = 0, m = 0;
    got->get_PointCount(&n);
    want->get_PointCount(&m);
    // Asserted before the loop, because both collections are read with the same index.
    ASSERT_EQ(n, m);
    VARIANT_BOOL zAware = VARIANT_FALSE;
    As<IZAware>(out[0].Get())->get_ZAware(&zAware);
    EXPECT_EQ(zAware != VARIANT_FALSE, c.zAware);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> a, b;
      ASSERT_EQ(got->get_Point(i, a.Address()), S_OK);
      ASSERT_EQ(want->get_Point(i, b.Address()), S_OK);
      WKSPointZ pa{0, 0, 0}, pb{0, 0, 0};
      a->QueryCoords(&pa.X, &pa.Y);
      b->QueryCoords(&pb.X, &pb.Y);
      a->get_Z(&pa.Z);
      b->get_Z(&pb.Z);
      // Compares the bytes of X and Y, which lie side by side, and stops before Z. Unlike ==, this
      // tells -0.0 from 0.0 and accepts two identical NaNs, which == would call different.
      EXPECT_EQ(std::memcmp(&pa.X, &pb.X, 2 * sizeof(double)), 0) << i << ": " << pa.X << " " << pb.X;
      if (c.zAware) {
        EXPECT_EQ(pa.Z, pb.Z) << i;
      }
    }
    // The plain points also stand beside PROJ.
    if (!c.zAware && !c.emptyPoint && n == static_cast<LONG>(c.points.size())) {
      // Reached when no point was dropped, so index i still means the same point in the result and
      // in the case's list. A lost point would shift the later ones against their peers.
      for (LONG i = 0; i < n; ++i) {
        WKSPoint q{0, 0}, e = peer.Forward(c.points[static_cast<size_t>(i)]);
        got->QueryWKSPoints(i, 1, &q);
        EXPECT_NEAR(q.X, e.X, 1e-3) << i;
        EXPECT_NEAR(q.Y, e.Y, 1e-3) << i;
      }
    }
  }
}

TEST_F(GeometryServerObject, ProjectRefusesUnknownSystemsAndNullElements) {
  // The unknown system is the start and a valid one the end, so the refusal can be put down to the
  // first argument.
  ComPtr<ISpatialReference> unknown = New<ISpatialReference>(CLSID_UnknownCoordinateSystem), wgs = SR(4326);
  ComPtr<IGeometryArray> input = Array({PointAt(1, 1)}), result;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(server->Project(unknown.Get(), wgs.Get(), kovaTransformForward, nullptr, nullptr, input.Get(),
                            result.Address()),
            E_INVALIDARG);
  EXPECT_FALSE(result);
  EXPECT_EQ(TakeRecord().description, L"A projection cannot start or end in an unknown coordinate system.");
  // The caller's spatial reference was given no precision on the way.
  VARIANT_BOOL has = VARIANT_TRUE;
  // The flag is preset to true, so the false that is expected must have been written by the call.
  unknown->HasXYPrecision(&has);
  EXPECT_FALSE(has);

  ComPtr<IGeometryArray> withNull = Array({PointAt(1, 1)});
  // The null follows a valid point, and the record must name it by its zero-based index, 1.
  ASSERT_EQ(withNull->Add(nullptr), S_OK);
  EXPECT_EQ(server->Project(wgs.Get(), SR(3857).Get(), kovaTransformForward, nullptr, nullptr, withNull.Get(),
                            result.Address()),
            E_INVALIDARG);
  EXPECT_EQ(TakeRecord().description, L"A geometry array holds a null element: index 1");
}

// The thread's default transformations before and after: the same entries in the same order.
std::vector<std::pair<kovaTransformDirection, IGeoTransformation*>> Defaults(ISpatialReferenceFactory2* env) {
  ComPtr<IGeoTransformationOperationSet> set;
  env->get_GeoTransformationDefaults(set.Address());
  std::vector<std::pair<kovaTransformDirection, IGeoTransformation*>> out;
  // The set keeps a position for Next(), so it is rewound before reading.
  set->Reset();
  for (;;) {
    kovaTransformDirection d = kovaTransformForward;
    IGeoTransformation* t = nullptr;
    // The loop ends at the first call that does not return S_OK or gives no transformation.
    if (set->Next(&d, &t) != S_OK || !t) break;
    out.emplace_back(d, t);
    t->Release();  // the set keeps its own
  }
  return out;
}

TEST_F(GeometryServerObject, LeavesTheThreadsTransformationsAsTheyWere) {
  ComPtr<ITransformation> made;
  ASSERT_EQ(env->CreateGeoTransformation(1188, made.Address()), S_OK);
  ComPtr<IGeoTransformationOperationSet> set;
  ASSERT_EQ(env->get_GeoTransformationDefaults(set.Address()), S_OK);
  // Puts one transformation among the thread's defaults, so there is something a request could
  // disturb.
  ASSERT_EQ(set->Set(kovaTransformForward, As<IGeoTransformation>(made.Get()).Get()), S_OK);
  const auto before = Defaults(env.Get());
  // With an empty list the comparisons below would hold even if requests cleared the defaults.
  ASSERT_FALSE(before.empty());

  ComPtr<ISpatialReference> unknown = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  const std::wstring good = Document(L"Project", Element(L"InSpatialReference", SR(4267).Get()) +
                                                     Element(L"OutSpatialReference", SR(4326).Get()) +
                                                     Element(L"InGeometryArray", Array({PointAt(-100, 40)}).Get()));
  // The unknown target makes this request fail. The defaults must be intact after the failing path
  // as well as after the successful one.
  const std::wstring failing = Document(L"Project", Element(L"InSpatialReference", SR(4326).Get()) +
                                                        Element(L"OutSpatialReference", unknown.Get()) +
                                                        Element(L"InGeometryArray", Array({PointAt(1, 1)}).Get()));
  std::wstring first, again;
  ASSERT_EQ(Send(good, &first), S_OK);
  EXPECT_EQ(Defaults(env.Get()), before);
  EXPECT_TRUE(FAILED(Send(failing, nullptr)));
  EXPECT_EQ(Defaults(env.Get()), before);
  // Any order gives the same answer.
  ASSERT_EQ(Send(good, &again), S_OK);
  // The first answer came before the failing request and the second after it; equal text shows
  // that nothing carried over.
  EXPECT_EQ(first, again);
  // The defaults belong to the thread and outlive this fixture, so they are emptied for the tests
  // that follow.
  set->RemoveAll();
}

// ---- Relation ------------------------------------------------------------------------------------

// A polygon of one ring or a polyline, ours and GEOS's.
struct Shape {
  // Tells a ring from a line. For a polygon the points must close the ring by repeating the first,
  // since GEOS refuses an open linear ring.
  bool polygon;
  std::vector<WKSPoint> points;
};

// Lists the corners in the same order as Square() in the fixture.
Shape SquareShape(double x, double y, double size) {
  return {true, {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}}};
}

// Ownership moves inward to outward: the ring or line takes the coordinate sequence, and the
// polygon takes the ring. The caller destroys the returned geometry and nothing else.
GEOSGeometry* GeosShape(GEOSContextHandle_t h, const Shape& shape) {
  const unsigned n = static_cast<unsigned>(shape.points.size());
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, s, i, shape.points[i].X, shape.points[i].Y);
  return shape.polygon ? GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0)
                       : GEOSGeom_createLineString_r(h, s);
}

// The inputs of the Relation cases: a few squares; the benchmark's grid of small squares, each
// overlapping one of the other set and touching three along an edge or at a corner; small
// shapes whose boxes meet while they stay apart, touch at a vertex, along part of an edge or
// with a vertex inside an edge, and lines crossing, ending on and running along them.
std::vector<std::pair<std::vector<Shape>, std::vector<Shape>>> RelationInputs() {
  std::vector<std::pair<std::vector<Shape>, std::vector<Shape>>> sets;
  // These squares give nested, equal, distant and edge-sharing pairs. For example, the left square
  // at (10, 0) of size 4 meets the right square at (0, 0) of size 10 along x = 10, so the pair (3,
  // 1) touches without overlapping.
  sets.push_back({{SquareShape(0, 0, 10), SquareShape(2, 2, 3), SquareShape(20, 20, 5), SquareShape(10, 0, 4)},
                  {SquareShape(1, 1, 5), SquareShape(0, 0, 10), SquareShape(30, 30, 1), SquareShape(5, 5, 10)}});
  std::vector<Shape> grid[2];
  // Six columns and six rows, spaced by 3, with the second set moved by 1 both ways. For i = 7 the
  // left square covers 3 to 5 on both axes and the right one 4 to 6, so they overlap; the right
  // square covering 1 to 3 meets the left one at the corner (3, 3).
  for (int i = 0; i < 36; ++i)
    for (int side = 0; side < 2; ++side) grid[side].push_back(SquareShape((i % 6) * 3.0 + side, (i / 6) * 3.0 + side, 2));
  sets.push_back({grid[0], grid[1]});
  // An L that fills x up to 2 or y up to 2 within a box of 6 by 6. The notch lies in the box but
  // outside the L, so a test that stopped at bounding boxes would wrongly report the two as
  // meeting.
  const Shape ell{true, {{0, 0}, {0, 6}, {2, 6}, {2, 2}, {6, 2}, {6, 0}, {0, 0}}};
  const Shape notch{true, {{3, 3}, {3, 5}, {5, 5}, {5, 3}, {3, 3}}};
  const Shape corner{true, {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}}};
  // Its left edge, from y = 1 to 1.5, lies within the L's right edge at x = 6, which runs from 0
  // to 2, with no vertices in common.
  const Shape alongEdge{true, {{6, 1}, {6, 1.5}, {8, 1.5}, {8, 1}, {6, 1}}};
  // The vertex (6, 0.5) falls inside the L's right edge, so the contact is a single point that is
  // a vertex of one shape alone.
  const Shape tip{true, {{7, -1}, {6, 0.5}, {8, 0.5}, {7, -1}}};
  const Shape crossing{false, {{-1, 1}, {7, 1}}};
  const Shape endOnEdge{false, {{1, 8}, {1, 6}}};
  const Shape along{false, {{2, 3}, {2, 5.5}}};
  const Shape apartLine{false, {{3, 2.5}, {5.5, 2.5}, {5.5, 5.5}}};
  // The far square meets none of the right-hand shapes. The crossing line stands on both sides,
  // which adds a pair of equal lines.
  sets.push_back({{ell, SquareShape(10, 10, 1), crossing},
                  {notch, corner, alongEdge, tip, crossing, endOnEdge, along, apartLine}});
  return sets;
}

// Collected into a set because the comparison is about which pairs are found; their order in the
// result does not count.
std::set<std::pair<LONG, LONG>> PairsOf(IRelationResultArray* result) {
  std::set<std::pair<LONG, LONG>> pairs;
  LONG n = 0;
  result->get_Count(&n);
  for (LONG k = 0; k < n; ++k) {
    kovaRelationPair p{};
    result->get_Element(k, &p);
    pairs.emplace(p.leftIndex, p.rightIndex);
  }
  return pairs;
}

TEST_F(GeometryServerObject, RelationPairsMatchGeosPreparedPredicates) {
  // The unknown coordinate system leaves the coordinates as plain planar numbers, which is also
  // how GEOS reads them.
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  using Predicate = char (*)(GEOSContextHandle_t, const GEOSPreparedGeometry*, const GEOSGeometry*);
  // The request's names and the values the typed operation takes for them.
  struct Case {
    // The name goes into the request document, the enum value into the typed call. Both are
    // checked against the same peer, and the spelling in capitals shows that the name's case does
    // not matter.
    const wchar_t* name;
    kovaSpatialRelationEnum relation;
    Predicate peer;
  };
  const Case cases[] = {
      {L"kovaGeometryRelationDisjoint", kovaGeometryRelationDisjoint, GEOSPreparedDisjoint_r},
      {L"kovaGeometryRelationIntersection", kovaGeometryRelationIntersects, GEOSPreparedIntersects_r},
      // "In" and "Within" name one rule: the first array's member lies in the other's.
      {L"kovaGeometryRelationIn", kovaGeometryRelationWithin, GEOSPreparedWithin_r},
      {L"kovaGeometryRelationWithin", kovaGeometryRelationContains, GEOSPreparedWithin_r},
      {L"KOVAGEOMETRYRELATIONTOUCH", kovaGeometryRelationTouches, GEOSPreparedTouches_r},
      {L"kovaGeometryRelationOverlap", kovaGeometryRelationOverlaps, GEOSPreparedOverlaps_r},
  };
  GEOSContextHandle_t h = GEOS_init_r();
  const auto sets = RelationInputs();
  for (size_t set = 0; set < sets.size(); ++set) {
    SCOPED_TRACE(set);
    std::vector<ComPtr<IGeometry>> a, b;
    std::vector<GEOSGeometry*> ga, gb;
    for (const Shape& q : sets[set].first) {
      // Each shape is built twice, for the library and for GEOS, in the same order. Index i
      // therefore means the same shape in a and ga, and likewise in b and gb, which makes the
      // index pairs comparable.
      a.push_back(Poly(q.polygon ? CLSID_Polygon : CLSID_Polyline, q.points));
      ga.push_back(GeosShape(h, q));
    }
    for (const Shape& q : sets[set].second) {
      b.push_back(Poly(q.polygon ? CLSID_Polygon : CLSID_Polyline, q.points));
      gb.push_back(GeosShape(h, q));
    }
    ComPtr<IGeometryArray> first = Array(a), second = Array(b);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::set<std::pair<LONG, LONG>> expected;
      for (size_t i = 0; i < ga.size(); ++i) {
        // The left shape is prepared once and tested against the whole right side. It is also the
        // predicate's first argument, so Within asks whether the left shape lies in the right one.
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, ga[i]);
        // A GEOS predicate returns 1 for true, 0 for false and 2 for an error, so comparing with 1
        // keeps an error from counting as a match.
        for (size_t j = 0; j < gb.size(); ++j)
          if (c.peer(h, prepared, gb[j]) == 1) expected.emplace(static_cast<LONG>(i), static_cast<LONG>(j));
        // A prepared geometry refers to the one it was made from, so it goes first; ga[i] itself
        // lives until the end of the set.
        GEOSPreparedGeom_destroy_r(h, prepared);
      }
      ComPtr<IRelationResultArray> result;
      ASSERT_EQ(server->Relation(sr.Get(), first.Get(), second.Get(), c.relation, nullptr, result.Address()), S_OK);
      EXPECT_EQ(PairsOf(result.Get()), expected);

      std::wstring response;
      // The same arrays go through the document route, with the relation given by name, and must
      // give the same pairs as the typed call.
      ASSERT_EQ(Send(Document(L"Relation", Element(L"SpatialReference", sr.Get()) +
                                               Element(L"InGeometryArray1", first.Get()) +
                                               Element(L"InGeometryArray2", second.Get()) +
                                               Value(L"RelationName", c.name)),
                     &response),
                S_OK);
      ComPtr<IRelationResultArray> read;
      ASSERT_EQ(ResultObject(response, L"RelationResponse", L"Result").As(&read), S_OK);
      EXPECT_EQ(PairsOf(read.Get()), expected);
    }
    for (GEOSGeometry* g : ga) GEOSGeom_destroy_r(h, g);
    for (GEOSGeometry* g : gb) GEOSGeom_destroy_r(h, g);
    // The caller's geometries keep no spatial reference of the request.
    for (const auto& g : a) EXPECT_FALSE(HasSpatialReference(g.Get()));
  }
  // The context goes last, after the geometries that were made through it.
  GEOS_finish_r(h);
}

TEST_F(GeometryServerObject, RelationRefusals) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IGeometryArray> one = Array({Square(0, 0, 1)});
  ComPtr<IRelationResultArray> result;
  // One array on both sides is allowed.
  EXPECT_EQ(server->Relation(sr.Get(), one.Get(), one.Get(), kovaGeometryRelationIntersects, nullptr, result.Address()),
            S_OK);
  struct Case {
    // Held as a LONG because -1 and 12 lie outside the relations the server accepts; the cast to
    // the enum is made at the call.
    LONG relation;
    const wchar_t* text;
    HRESULT expected;
    const wchar_t* description;
  };
  const Case cases[] = {
      {11, nullptr, E_INVALIDARG, L"The relation kovaGeometryRelationRelation needs a relation string."},
      {-1, nullptr, E_NOTIMPL, L"This relation value is not available in this version of the library."},
      {12, nullptr, E_NOTIMPL, L"This relation value is not available in this version of the library."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relation);
    EXPECT_EQ(server->Relation(sr.Get(), one.Get(), one.Get(), static_cast<kovaSpatialRelationEnum>(c.relation),
                               nullptr, result.Address()),
              c.expected);
    // The successful call before the cases filled this pointer, so an empty one shows that a
    // refusal clears it.
    EXPECT_FALSE(result);
    EXPECT_EQ(TakeRecord().description, c.description);
  }
  // 31,623 points on both sides ask for over 10^9 tests: refused before any is made.
  std::vector<ComPtr<IGeometry>> many;
  // 31,623 squared is 1,000,014,129, ten times the limit of 100,000,000 pairs. One side alone is
  // well below the cap of 1,000,000 geometries, so it is the product that is refused.
  for (int i = 0; i < 31623; ++i) many.push_back(PointAt(i, 0));
  ComPtr<IGeometryArray> big = Array(many);
  EXPECT_EQ(server->Relation(sr.Get(), big.Get(), big.Get(), kovaGeometryRelationIntersects, nullptr, result.Address()),
            E_INVALIDARG);
  EXPECT_EQ(TakeRecord().description, L"The relation would test more than 100,000,000 pairs.");
}

// An array that only says how many it holds and counts the elements asked for.
class CountedArray : public IGeometryArray {
 public:
  explicit CountedArray(LONG count) : m_count(count) {}
  // Returns itself without counting the reference, which fits the constant counts below.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGeometryArray) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // The object lives on the test's stack, so its lifetime is not governed by references. The
  // constant return values keep Release from ever deleting it or reporting zero.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_Count(LONG* count) override {
    *count = m_count;
    return S_OK;
  }
  HRESULT get_Element(LONG, IGeometry** element) override {
    // Counts the request before failing it, so the test can tell afterwards whether an element was
    // asked for.
    ++asked;
    *element = nullptr;
    return E_FAIL;
  }
  // The remaining methods would change the array. They refuse, so an attempt to modify the
  // caller's input would meet a failure.
  HRESULT Remove(LONG) override { return E_NOTIMPL; }
  HRESULT RemoveAll() override { return E_NOTIMPL; }
  HRESULT Add(IGeometry*) override { return E_NOTIMPL; }
  HRESULT Insert(LONG, IGeometry*) override { return E_NOTIMPL; }
  LONG asked = 0;

 private:
  LONG m_count;
};

// The array and vertex caps, reached cheaply: an array that says it holds 1,000,001 geometries
// (none of which is asked for), one multipoint of 10,001 vertices held 1,000 times. Every
// geometry request refuses them with the cap's record before any geometry is made.
TEST_F(GeometryServerObject, ArraysOverTheCapsAreRefusedBeforeAnyWork) {
  ComPtr<ISpatialReference> sr = SR(3857);
  // One more than the cap of 1,000,000. No geometries exist behind the number, so the case costs
  // nothing to build.
  CountedArray tooMany(1000001);
  std::vector<WKSPoint> vertices(10001);
  for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {static_cast<double>(i), 0};
  ComPtr<IGeometry> multipoint = Poly(CLSID_Multipoint, vertices);
  ComPtr<IGeometryArray> heavy = New<IGeometryArray>(CLSID_GeometryArray);
  // 1,000 times 10,001 vertices makes 10,001,000, just over the vertex cap, while 1,000 geometries
  // stay far below the geometry cap. The array refers to the same multipoint throughout, so the
  // total counts repeats.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(heavy->Add(multipoint.Get()), S_OK);
  ComPtr<IGeometryArray> one = Array({PointAt(0, 0)});
  struct Case {
    const char* what;
    IGeometryArray* array;
    const wchar_t* description;
  };
  const Case cases[] = {
      {"1,000,001 geometries", &tooMany, L"A geometry array holds more than 1,000,000 geometries."},
      {"10,001,000 vertices", heavy.Get(), L"The request holds more than 10,000,000 vertices."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometryArray> result;
    EXPECT_EQ(server->Project(sr.Get(), SR(4326).Get(), kovaTransformForward, nullptr, nullptr, c.array,
                              result.Address()),
              E_INVALIDARG);
    // Taking the record also clears it, so each of the four checks in this loop sees the record of
    // the call just before it.
    EXPECT_EQ(TakeRecord().description, c.description);
    EXPECT_EQ(server->Simplify(sr.Get(), c.array, result.Address()), E_INVALIDARG);
    EXPECT_EQ(TakeRecord().description, c.description);
    EXPECT_EQ(server->Densify(sr.Get(), c.array, 1.0, VARIANT_TRUE, 0.0, result.Address()), E_INVALIDARG);
    EXPECT_EQ(TakeRecord().description, c.description);
    ComPtr<IRelationResultArray> pairs;
    // The other side has one point, so even 1,000,001 geometries make 1,000,001 pairs, below the
    // pair limit. The record must therefore name the array or vertex cap.
    EXPECT_EQ(server->Relation(sr.Get(), c.array, one.Get(), kovaGeometryRelationIntersects, nullptr, pairs.Address()),
              E_INVALIDARG);
    EXPECT_EQ(TakeRecord().description, c.description);
    EXPECT_FALSE(result);
    EXPECT_FALSE(pairs);
  }
  // No element of the array over the cap was asked for; the caller's arrays are as they were.
  EXPECT_EQ(tooMany.asked, 0);
  LONG n = 0;
  // A refused request must not have emptied or shortened the array it was given.
  ASSERT_EQ(heavy->get_Count(&n), S_OK);
  EXPECT_EQ(n, 1000);
}

// ---- Densify and Simplify --------------------------------------------------------------------------

TEST_F(GeometryServerObject, DensifyBoundsItsSegments) {
  ComPtr<ISpatialReference> sr = SR(3857);
  ComPtr<IGeometry> line = Poly(CLSID_Polyline, {{0, 0}, {10, 0}, {10, 7}});
  ComPtr<IGeometryArray> input = Array({line}), result;
  ASSERT_EQ(server->Densify(sr.Get(), input.Get(), 1.0, VARIANT_TRUE, 0.0, result.Address()), S_OK);
  auto out = Elements<IGeometryArray, IGeometry>(result.Get());
  ASSERT_EQ(out.size(), 1u);
  std::vector<WKSPoint> points = Points(out[0].Get());
  // The line is 10 + 7 = 17 long, so segments of at most 1 need at least 17 pieces, which is 18
  // points. More are allowed, since the contract is an upper bound on the length.
  EXPECT_GE(points.size(), 18u);
  // The small allowance covers rounding in the computed vertices and in the distance itself.
  for (size_t i = 1; i < points.size(); ++i)
    EXPECT_LE(std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y), 1.0 + 1e-9);
  EXPECT_EQ(Points(line.Get()).size(), 3u);  // the caller's line is as it was

  std::wstring response;
  ASSERT_EQ(Send(Document(L"Densify", Element(L"SpatialReference", sr.Get()) + Element(L"InGeometryArray", input.Get()) +
                                          Value(L"MaxSegmentLength", L"1") +
                                          Value(L"UseDeviationDensification", L"true") +
                                          Value(L"DensificationParameter", L"0")),
                 &response),
            S_OK);
  ComPtr<IGeometryArray> read;
  ASSERT_EQ(ResultObject(response, L"DensifyResponse", L"Result").As(&read), S_OK);
  // The lengths and the flag went over as text here, and the same number of vertices must come
  // back.
  EXPECT_EQ(Points(Elements<IGeometryArray, IGeometry>(read.Get())[0].Get()).size(), points.size());
}

TEST_F(GeometryServerObject, DensifyRefusesWhatItCannotBound) {
  ComPtr<ISpatialReference> sr = SR(3857);
  // The line is 1,000,000 long, so the step of 0.01 below would make 100,000,000 segments, ten
  // times the cap of 10,000,000 vertices.
  ComPtr<IGeometryArray> input = Array({Poly(CLSID_Polyline, {{0, 0}, {1e6, 0}})}), result;
  struct Case {
    double length, parameter;
    HRESULT expected;
    const wchar_t* description;
  };
  // Neither value can be caught by an ordinary range test alone: comparisons with NaN are false,
  // and infinity is greater than any lower bound.
  const double nan = std::nan(""), inf = HUGE_VAL;
  const Case cases[] = {
      {nan, 0, E_INVALIDARG, L"A length or parameter of the densification is not a finite number."},
      {1, inf, E_INVALIDARG, L"A length or parameter of the densification is not a finite number."},
      {-0.5, 0, E_INVALIDARG, L"A length or parameter of the densification is not a finite number."},
      // Raised to twice the tolerance, it still asks for more vertices than a request may make.
      {1e-300, 0, E_INVALIDARG, L"The densification would make more than 10,000,000 vertices."},
      {0.01, 0, E_INVALIDARG, L"The densification would make more than 10,000,000 vertices."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(server->Densify(sr.Get(), input.Get(), c.length, VARIANT_TRUE, c.parameter, result.Address()), c.expected);
    EXPECT_FALSE(result);
    EXPECT_EQ(TakeRecord().description, c.description);
  }
  // The polyline at index 0 is acceptable, but one point in the array refuses the whole request,
  // and the record names the point's index.
  ComPtr<IGeometryArray> withPoint = Array({Poly(CLSID_Polyline, {{0, 0}, {1, 0}}), PointAt(0, 0)});
  EXPECT_EQ(server->Densify(sr.Get(), withPoint.Get(), 1, VARIANT_TRUE, 0, result.Address()), E_FAIL);
  EXPECT_EQ(TakeRecord().description, L"Only polylines and polygons can be densified.: index 1");
}

TEST_F(GeometryServerObject, SimplifyByGeometryType) {
  ComPtr<ISpatialReference> sr = SR(3857);
  // The point (1, 1) appears twice, so simplifying must leave two points of the three.
  ComPtr<IGeometry> multipoint = Poly(CLSID_Multipoint, {{1, 1}, {1, 1}, {2, 2}});
  // A ring drawn counter-clockwise: simplified, its area turns positive.
  ComPtr<IGeometry> polygon = Poly(CLSID_Polygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  ComPtr<IGeometry> point = PointAt(5, 5);
  ComPtr<IGeometryArray> input = Array({multipoint, polygon, point}), result;
  ASSERT_EQ(server->Simplify(sr.Get(), input.Get(), result.Address()), S_OK);
  auto out = Elements<IGeometryArray, IGeometry>(result.Get());
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(Points(out[0].Get()).size(), 2u);
  double area = 0;
  As<IArea>(out[1].Get())->get_Area(&area);
  // The signed area is compared, not its magnitude: a ring left in its drawn direction would give
  // -100 and fail.
  EXPECT_NEAR(area, 100, 1e-9);
  for (const auto& g : out) EXPECT_FALSE(HasSpatialReference(g.Get()));
  // The duplicates are still in the caller's multipoint, so the simplification was made on a copy.
  EXPECT_EQ(Points(multipoint.Get()).size(), 3u);
}

// ---- label points --------------------------------------------------------------------------------

TEST_F(GeometryServerObject, LabelPointsLieInsideTheirPolygons) {
  // The concave rings make the check meaningful. The centroid of the L is about (3.22, 3.22),
  // which lies outside it, because the L covers only x up to 2 or y up to 2. A label placed at the
  // centroid would fail.
  std::vector<std::vector<WKSPoint>> rings = {
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
      {{0, 0}, {0, 10}, {2, 10}, {2, 2}, {10, 2}, {10, 0}, {0, 0}},  // an L
      {{0, 0}, {5, 10}, {10, 0}, {5, 3}, {0, 0}},                  // an arrow head
  };
  ComPtr<IPolygonArray> polygons = New<IPolygonArray>(CLSID_PolygonArray);
  // The temporary pointers from Poly() and As() live until the end of the statement, long enough
  // for Add to be called with them.
  for (const auto& r : rings) ASSERT_EQ(polygons->Add(As<IPolygon>(Poly(CLSID_Polygon, r).Get()).Get()), S_OK);
  ComPtr<ISpatialReference> sr = SR(3857);
  ComPtr<IPointArray> labels;
  ASSERT_EQ(server->GetLabelPoints(sr.Get(), polygons.Get(), labels.Address()), S_OK);
  auto points = Elements<IPointArray, IPoint>(labels.Get());
  ASSERT_EQ(points.size(), rings.size());
  GEOSContextHandle_t h = GEOS_init_r();
  for (size_t i = 0; i < rings.size(); ++i) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(rings[i].size()), 2);
    for (unsigned k = 0; k < rings[i].size(); ++k) GEOSCoordSeq_setXY_r(h, s, k, rings[i][k].X, rings[i][k].Y);
    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
    double x = 0, y = 0;
    points[i]->QueryCoords(&x, &y);
    GEOSGeometry* label = GEOSGeom_createPointFromXY_r(h, x, y);
    // GEOS contains means interior: a label lying exactly on the boundary would not count.
    EXPECT_EQ(GEOSContains_r(h, polygon, label), 1) << i << ": " << x << " " << y;
    EXPECT_FALSE(HasSpatialReference(As<IGeometry>(points[i].Get()).Get()));
    // Destroying the polygon also frees its ring and coordinate sequence, so the two geometries
    // are all there is to release.
    GEOSGeom_destroy_r(h, label);
    GEOSGeom_destroy_r(h, polygon);
  }
  GEOS_finish_r(h);
  // The caller's polygons carry no spatial reference of the request.
  for (const auto& p : Elements<IPolygonArray, IPolygon>(polygons.Get()))
    EXPECT_FALSE(HasSpatialReference(As<IGeometry>(p.Get()).Get()));
}

TEST_F(GeometryServerObject, AreasAndLengthsMatchGeos) {
  const std::vector<std::vector<WKSPoint>> rings = {
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
      {{0, 0}, {0, 10}, {2, 10}, {2, 2}, {10, 2}, {10, 0}, {0, 0}},
      {{0, 0}, {5, 10}, {10, 0}, {5, 3}, {0, 0}},
  };
  ComPtr<IPolygonArray> polygons = New<IPolygonArray>(CLSID_PolygonArray);
  ComPtr<IPolylineArray> polylines = New<IPolylineArray>(CLSID_PolylineArray);
  for (const auto& r : rings) {
    ASSERT_EQ(polygons->Add(As<IPolygon>(Poly(CLSID_Polygon, r).Get()).Get()), S_OK);
    // The same closed ring as a polyline has the polygon's perimeter as its length, so one GEOS
    // length can check both GetAreasAndLengths and GetLengths.
    ASSERT_EQ(polylines->Add(As<IPolyline>(Poly(CLSID_Polyline, r).Get()).Get()), S_OK);
  }
  ComPtr<ISpatialReference> sr = SR(3857);
  ComPtr<IDoubleArray> areas, lengths, lineLengths;
  ASSERT_EQ(server->GetAreasAndLengths(sr.Get(), polygons.Get(), areas.Address(), lengths.Address()), S_OK);
  ASSERT_EQ(server->GetLengths(sr.Get(), polylines.Get(), lineLengths.Address()), S_OK);
  // The request documents answer the same arrays, as "ArrayOfDouble".
  std::wstring response;
  ASSERT_EQ(Send(Document(L"GetAreasAndLengths",
                          Element(L"SpatialReference", sr.Get()) + Element(L"InPolygonArray", polygons.Get())),
                 &response),
            S_OK);
  ComPtr<IDoubleArray> areasSent = As<IDoubleArray>(ResultObject(response, L"GetAreasAndLengthsResponse", L"Areas").Get());
  // Areas and Lengths are two children of one response; ResultObject() parses the text anew and
  // steps over siblings until the name matches.
  ComPtr<IDoubleArray> lengthsSent =
      As<IDoubleArray>(ResultObject(response, L"GetAreasAndLengthsResponse", L"Lengths").Get());
  ASSERT_EQ(Send(Document(L"GetLengths",
                          Element(L"SpatialReference", sr.Get()) + Element(L"InPolylineArray", polylines.Get())),
                 &response),
            S_OK);
  ComPtr<IDoubleArray> lineLengthsSent = As<IDoubleArray>(ResultObject(response, L"GetLengthsResponse", L"Result").Get());
  // The counts are checked before the loop below reads these arrays by index without looking at
  // the returned codes.
  for (IDoubleArray* sent : {areasSent.Get(), lengthsSent.Get(), lineLengthsSent.Get()}) {
    LONG n = 0;
    ASSERT_EQ(sent->get_Count(&n), S_OK);
    EXPECT_EQ(static_cast<size_t>(n), rings.size());
  }
  GEOSContextHandle_t h = GEOS_init_r();
  for (size_t i = 0; i < rings.size(); ++i) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(rings[i].size()), 2);
    for (unsigned k = 0; k < rings[i].size(); ++k) GEOSCoordSeq_setXY_r(h, s, k, rings[i][k].X, rings[i][k].Y);
    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
    // The square has area 100 and perimeter 40, and the L has area 36 with the same perimeter, so
    // an answer that mixed up areas or the order of polygons would show.
    double area = 0, length = 0, a = 0, l = 0, line = 0;
    GEOSArea_r(h, polygon, &area);
    GEOSLength_r(h, polygon, &length);
    areas->get_Element(static_cast<LONG>(i), &a);
    lengths->get_Element(static_cast<LONG>(i), &l);
    lineLengths->get_Element(static_cast<LONG>(i), &line);
    // GEOS gives an unsigned area, while the library's sign depends on the ring's direction, so
    // the magnitudes are compared.
    EXPECT_NEAR(std::fabs(a), area, 1e-9) << i;
    EXPECT_NEAR(l, length, 1e-9) << i;
    EXPECT_NEAR(line, length, 1e-9) << i;
    // Sent as text, each value reads back to its bits.
    double sent = 0;
    areasSent->get_Element(static_cast<LONG>(i), &sent);
    // Compared exactly with the typed call's value, not with GEOS: the text form has to carry
    // enough digits to restore the same double.
    EXPECT_EQ(sent, a) << i;
    lengthsSent->get_Element(static_cast<LONG>(i), &sent);
    EXPECT_EQ(sent, l) << i;
    lineLengthsSent->get_Element(static_cast<LONG>(i), &sent);
    EXPECT_EQ(sent, line) << i;
    GEOSGeom_destroy_r(h, polygon);
  }
  GEOS_finish_r(h);
}

TEST_F(GeometryServerObject, NullElementsAreNamedByIndex) {
  ComPtr<IPolygonArray> polygons = New<IPolygonArray>(CLSID_PolygonArray);
  ASSERT_EQ(polygons->Add(As<IPolygon>(Square(0, 0, 1).Get()).Get()), S_OK);
  ASSERT_EQ(polygons->Add(As<IPolygon>(Square(0, 0, 1).Get()).Get()), S_OK);
  // Two valid squares come first, so the expected index 2 is zero-based and shows that the
  // elements before the null were passed over correctly.
  ASSERT_EQ(polygons->Add(nullptr), S_OK);
  ComPtr<IPointArray> labels;
  EXPECT_EQ(server->GetLabelPoints(SR(3857).Get(), polygons.Get(), labels.Address()), E_INVALIDARG);
  EXPECT_FALSE(labels);
  EXPECT_EQ(TakeRecord().description, L"The polygon array holds a null element: index 2");
}

}  // namespace

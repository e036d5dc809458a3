// Hostile GML documents: nesting, oversized lists and names, and one list near the per-element
// cap, each answered clearly, in bounded time and with allocations bounded by what it holds.
#include <chrono>
#include <string>

#include "ClientFixture.h"
#include "client/AllocationHooks.h"
#include "support/ErrorRecord.h"
#include "vexa/gml.h"
#include "vexa/multipoint.h"
#include "vexa/xml.h"

namespace {

const std::wstring kNs = L" xmlns:gml=\"http://www.opengis.net/gml\"";

class GmlHostile : public VexaClient {
 protected:
  // Loads the document; the reader, or null when the loader refuses it.
  ComPtr<IXMLReader> Load(const std::wstring& document, HRESULT* hr) {
    ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
    BSTR text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    *hr = stream->LoadFromString(text);
    SysFreeString(text);
    return SUCCEEDED(*hr) ? As<IXMLReader>(stream.Get()) : ComPtr<IXMLReader>();
  }
  HRESULT ReadWith(REFCLSID clsid, IXMLReader* reader, ComPtr<IGeometry>* out = nullptr) {
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(clsid);
    HRESULT hr = As<IXMLObjectElement>(element.Get())->ReadXML(reader, nullptr, nullptr);
    if (out) element->get_Geometry(out->Address());
    return hr;
  }
};

TEST_F(GmlHostile, HostileDocumentsAreRefusedQuicklyWithAClearAnswer) {
  const auto start = std::chrono::steady_clock::now();
  // Members nested far below what a member may hold.
  std::wstring nested = L"<gml:MultiCurve" + kNs + L" srsName=\"EPSG:3857\">";
  for (int i = 0; i < 200; ++i) nested += L"<gml:curveMember>";
  for (int i = 0; i < 200; ++i) nested += L"</gml:curveMember>";
  nested += L"</gml:MultiCurve>";
  HRESULT hr = S_OK;
  ComPtr<IXMLReader> reader = Load(nested, &hr);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadWith(CLSID_GMLPolyline, reader.Get()), E_INVALIDARG);
  EXPECT_NE(vxtest::ErrorDescription().find(L"expected element"), std::wstring::npos);

  // A list beyond the per-element text cap never reaches a reader: the loader refuses it.
  std::wstring huge = L"<gml:LineString" + kNs + L" srsName=\"EPSG:3857\"><gml:posList>";
  huge.reserve(huge.size() + 17u * 1024 * 1024 + 64);
  while (huge.size() < 17u * 1024 * 1024) huge += L"0 0 ";
  huge += L"</gml:posList></gml:LineString>";
  EXPECT_FALSE(Load(huge, &hr));
  EXPECT_EQ(hr, E_INVALIDARG);
  huge.clear();
  huge.shrink_to_fit();

  // A 10 MB srsName: no code, refused before any factory is asked.
  std::wstring name(10u * 1000 * 1000, L'9');
  name.replace(0, 5, L"EPSG:");
  reader = Load(L"<gml:Point" + kNs + L" srsName=\"" + name + L"\"><gml:pos>1 2</gml:pos></gml:Point>", &hr);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadWith(CLSID_GMLPoint, reader.Get()), E_INVALIDARG);
  EXPECT_NE(vxtest::ErrorDescription().find(L"srsName"), std::wstring::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(GmlHostile, AListNearTheElementCapIsReadWithoutAnAllocationPerVertex) {
  const size_t n = 400000;
  std::wstring document = L"<gml:LineString" + kNs + L" srsName=\"EPSG:3857\"><gml:posList>";
  for (size_t i = 0; i < n; ++i) {
    if (i) document += L' ';
    document += std::to_wstring(i) + L" " + std::to_wstring(i % 7);
  }
  const size_t listChars = document.size();
  document += L"</gml:posList></gml:LineString>";
  HRESULT hr = S_OK;
  ComPtr<IXMLReader> reader = Load(document, &hr);
  ASSERT_TRUE(reader);
  // A small read first: what the first use of a coordinate system sets up is not the list's.
  ComPtr<IXMLReader> small = Load(L"<gml:LineString" + kNs +
                                      L" srsName=\"EPSG:3857\"><gml:posList>0 0 1 1</gml:posList></gml:LineString>",
                                  &hr);
  ASSERT_EQ(ReadWith(CLSID_GMLPolyline, small.Get()), S_OK);
  ComPtr<IGeometry> line;
  uint64_t calls = 0, bytes = 0;
  {
    vxtest::CountAllocations count;
    ASSERT_EQ(ReadWith(CLSID_GMLPolyline, reader.Get(), &line), S_OK);
    calls = count.Calls();
    bytes = count.Bytes();
  }
  LONG points = 0;
  As<IPointCollection>(line.Get())->get_PointCount(&points);
  EXPECT_EQ(points, static_cast<LONG>(n));
  // No allocation per vertex, and memory for a few copies of the text and of the coordinates.
  EXPECT_LT(calls, n / 100);
  EXPECT_LT(bytes, 2 * listChars * sizeof(wchar_t) + 8 * 16 * n);
}

}  // namespace

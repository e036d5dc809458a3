// The XML size limits as a client meets them: the writer and the reader draw the same line (16
// MiB of UTF-8 per text and per attribute value), so that what the library writes reads back
// and both refuse what lies beyond it with the limit's own message. Large polylines in the
// binary form sit on either side of that line.
#include <string>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/xml.h"

namespace {

constexpr size_t c_textLimit = size_t{16} << 20;  // bytes of UTF-8

class XmlLimitsClient : public VexaClient {
 protected:
  // The limit's message, as the library's resources word it.
  static bool IsLimitMessage(const std::wstring& text) {
    return text.find(L"exceeds a limit") != std::wstring::npos;
  }

  static BSTR Text(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

  // A writer with the element "r" open, carrying the attributes given.
  ComPtr<IXMLWriter> OpenWriter(IXMLAttributes* attributes = nullptr) {
    ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
    BSTR name = SysAllocString(L"r");
    EXPECT_EQ(writer->StartElement(name, nullptr, attributes, nullptr, 0), S_OK);
    SysFreeString(name);
    return writer;
  }
  HRESULT WriteText(IXMLWriter* writer, const std::wstring& text) {
    BSTR t = Text(text);
    HRESULT hr = writer->WriteText(t);
    SysFreeString(t);
    return hr;
  }
  // The finished document.
  std::wstring Finish(IXMLWriter* writer) {
    EXPECT_EQ(writer->EndElement(), S_OK);
    BSTR document = nullptr;
    EXPECT_EQ(As<IXMLStream>(writer)->SaveToString(&document), S_OK);
    std::wstring out = document ? std::wstring(document, SysStringLen(document)) : std::wstring();
    SysFreeString(document);
    return out;
  }
  HRESULT Load(IXMLReader* reader, const std::wstring& document) {
    BSTR d = Text(document);
    HRESULT hr = As<IXMLStream>(reader)->LoadFromString(d);
    SysFreeString(d);
    return hr;
  }
  // The writer's answer and record for a refused write: E_INVALIDARG and the limit's message.
  static void ExpectLimit(HRESULT hr, const char* what) {
    EXPECT_EQ(hr, E_INVALIDARG) << what;
    EXPECT_TRUE(IsLimitMessage(TakeErrorText())) << what;
  }

  // A polyline of n vertices along a saw tooth.
  ComPtr<IGeometry> LongPolyline(LONG n) {
    ComPtr<IPointCollection> line = New<IPointCollection>(CLSID_Polyline);
    std::vector<WKSPoint> points(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) points[static_cast<size_t>(i)] = {i * 0.5, (i % 7) * 1.25};
    EXPECT_EQ(line->SetWKSPoints(n, points.data()), S_OK);
    return As<IGeometry>(line.Get());
  }
  HRESULT WriteBinary(IUnknown* object, std::wstring& document) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    ComPtr<IPropertySet> properties = CoNew<IPropertySet>(CLSID_PropertySet);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = VARIANT_TRUE;
    BSTR flag = SysAllocString(L"XMLBinary"), name = SysAllocString(L"Doc"), text = nullptr;
    EXPECT_EQ(properties->SetProperty(flag, &v), S_OK);
    HRESULT hr = serializer->WriteDocument(properties.Get(), name, nullptr, object, &text);
    document = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    if (FAILED(hr)) {
      EXPECT_EQ(text, nullptr);
    }
    SysFreeString(flag);
    SysFreeString(name);
    SysFreeString(text);
    return hr;
  }
};

// A text of exactly 16 MiB, in one piece or in two, is written and read back whole; one
// character more is refused by the writer, before anything of it goes out, and by the reader,
// both with the limit's message. Characters count as their UTF-8 bytes on both sides.
TEST_F(XmlLimitsClient, TextUpToTheLimitIsWrittenAndReadBackAndNoMore) {
  std::wstring document;
  {
    ComPtr<IXMLWriter> writer = OpenWriter();
    ASSERT_EQ(WriteText(writer.Get(), std::wstring(c_textLimit / 2, L'x')), S_OK);
    ASSERT_EQ(WriteText(writer.Get(), std::wstring(c_textLimit / 4, L'\u00e9')), S_OK);  // two bytes each
    SetErrorInfo(0, nullptr);
    ExpectLimit(WriteText(writer.Get(), L"x"), "a character past the limit, in a third piece");
    document = Finish(writer.Get());
  }
  {
    ComPtr<IXMLReader> reader = CoNew<IXMLReader>(CLSID_XMLReader);
    ASSERT_EQ(Load(reader.Get(), document), S_OK) << TakeErrorText().c_str();
    BSTR text = nullptr;
    ASSERT_EQ(reader->ReadText(&text), S_OK);
    EXPECT_EQ(SysStringLen(text), c_textLimit / 2 + c_textLimit / 4);
    SysFreeString(text);
  }
  {
    ComPtr<IXMLWriter> writer = OpenWriter();
    SetErrorInfo(0, nullptr);
    ExpectLimit(WriteText(writer.Get(), std::wstring(c_textLimit / 2 + 1, L'\u00e9')), "one piece one byte over");
    EXPECT_EQ(Finish(writer.Get()), L"<r/>");  // the refused text left nothing behind
  }
  // The reader refuses a text one byte over as a limit, not as a malformed document.
  const size_t at = document.find(L'x');
  ASSERT_NE(at, std::wstring::npos);
  document.insert(at, L"y");
  ComPtr<IXMLReader> reader = CoNew<IXMLReader>(CLSID_XMLReader);
  SetErrorInfo(0, nullptr);
  ExpectLimit(Load(reader.Get(), document), "a document with a text one byte over");
}

// An attribute value is held to the same 16 MiB, by the writer and by the reader.
TEST_F(XmlLimitsClient, AttributeValuesUpToTheLimitAreWrittenAndReadBackAndNoMore) {
  BSTR name = SysAllocString(L"a");
  std::wstring document;
  {
    ComPtr<IXMLAttributes> attributes = CoNew<IXMLAttributes>(CLSID_XMLAttributes);
    BSTR value = Text(std::wstring(c_textLimit, L'v'));
    ASSERT_EQ(attributes->AddAttribute(name, nullptr, value), S_OK);
    SysFreeString(value);
    document = Finish(OpenWriter(attributes.Get()).Get());
  }
  {
    ComPtr<IXMLReader> reader = CoNew<IXMLReader>(CLSID_XMLReader);
    ASSERT_EQ(Load(reader.Get(), document), S_OK) << TakeErrorText().c_str();
  }
  {
    ComPtr<IXMLAttributes> attributes = CoNew<IXMLAttributes>(CLSID_XMLAttributes);
    BSTR value = Text(std::wstring(c_textLimit + 1, L'v'));
    ASSERT_EQ(attributes->AddAttribute(name, nullptr, value), S_OK);
    SysFreeString(value);
    ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
    BSTR element = SysAllocString(L"r");
    SetErrorInfo(0, nullptr);
    ExpectLimit(writer->StartElement(element, nullptr, attributes.Get(), nullptr, 0), "an attribute one byte over");
    SysFreeString(element);
  }
  document.insert(document.find(L'v'), L"w");
  ComPtr<IXMLReader> reader = CoNew<IXMLReader>(CLSID_XMLReader);
  SetErrorInfo(0, nullptr);
  ExpectLimit(Load(reader.Get(), document), "a document with an attribute one byte over");
  SysFreeString(name);
}

// A polyline of 480,000 vertices in the binary form is a document of more than 10,000,000
// bytes: written with S_OK, it reads back to the same polyline. One whose shape buffer would
// take more than 16 MiB of base64 is refused by the writer, with the limit's message.
TEST_F(XmlLimitsClient, BinaryPolylinesReadBackOrAreRefusedOnWriting) {
  {
    ComPtr<IGeometry> line = LongPolyline(480000);
    std::wstring document;
    ASSERT_EQ(WriteBinary(line.Get(), document), S_OK);
    EXPECT_GT(document.size(), size_t{10000000});
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR d = Text(document);
    ComPtr<IUnknown> back;
    EXPECT_EQ(serializer->ReadDocument(d, nullptr, back.Address()), S_OK) << TakeErrorText().c_str();
    SysFreeString(d);
    ASSERT_TRUE(back);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(As<IClone>(line.Get())->IsEqual(As<IClone>(back.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
  }
  // 16 bytes a vertex: 800,000 vertices make a buffer of 12.8 MB, 17 MB of base64.
  ComPtr<IGeometry> longer = LongPolyline(800000);
  std::wstring document;
  SetErrorInfo(0, nullptr);
  ExpectLimit(WriteBinary(longer.Get(), document), "a binary polyline over the text limit");
  EXPECT_TRUE(document.empty());
}

}  // namespace

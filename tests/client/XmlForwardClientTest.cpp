// The XML reader's forward mode as a client meets it: documents pulled from a stream of the
// client's own as the cursor moves, GML polygons read through it by the element objects, memory
// held to the largest element however long the stream, refusals of hostile streams with their
// records, and Reset over streams that seek and that do not.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/gml.h"
#include "vexa/polycurve.h"
#include "vexa/xml.h"

namespace {

// A document made as it is read: head, count pieces made by `piece`, tail. It may refuse to
// seek, fail with a code from byte `failAt` on, or end early at byte `endAt`.
class GeneratedStream : public IStream {
 public:
  GeneratedStream(std::string head, size_t count, std::function<std::string(size_t)> piece, std::string tail)
      : m_head(std::move(head)), m_tail(std::move(tail)), m_count(count), m_piece(std::move(piece)) {}

  bool seekable = true;
  uint64_t failAt = UINT64_MAX;
  HRESULT failWith = STG_E_READFAULT;
  uint64_t endAt = UINT64_MAX;
  uint64_t delivered = 0;  // bytes handed out since the last rewind

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *out = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }  // lives on the test's stack
  long References() const { return m_refs; }

  HRESULT Read(void* out, ULONG cb, ULONG* done) override {
    if (done) *done = 0;
    char* to = static_cast<char*>(out);
    ULONG n = 0;
    while (n < cb) {
      if (delivered >= failAt) return failWith;
      if (delivered >= endAt) break;
      if (m_at == m_buffer.size() && !Refill()) break;
      size_t take = std::min<size_t>({cb - n, m_buffer.size() - m_at, static_cast<size_t>(endAt - delivered),
                                      static_cast<size_t>(failAt - delivered)});
      std::memcpy(to + n, m_buffer.data() + m_at, take);
      m_at += take;
      n += static_cast<ULONG>(take);
      delivered += take;
    }
    if (done) *done = n;
    return n < cb ? S_FALSE : S_OK;
  }
  HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  // Only a return to the start is offered; that is all a reader needs.
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    if (!seekable) return STG_E_INVALIDFUNCTION;
    if (origin == STREAM_SEEK_CUR && move.QuadPart == 0) {
      if (position) position->QuadPart = delivered;
      return S_OK;
    }
    if (origin != STREAM_SEEK_SET || move.QuadPart != 0) return STG_E_INVALIDFUNCTION;
    m_stage = 0;
    m_next = 0;
    m_buffer.clear();
    m_at = 0;
    delivered = 0;
    if (position) position->QuadPart = 0;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  bool Refill() {
    m_at = 0;
    if (m_stage == 0) {
      m_buffer = m_head;
      m_stage = 1;
    } else if (m_stage == 1 && m_next < m_count) {
      m_buffer = m_piece(m_next++);
    } else if (m_stage == 1) {
      m_buffer = m_tail;
      m_stage = 2;
    } else {
      m_buffer.clear();
      return false;
    }
    return true;
  }

  std::string m_head, m_tail;
  size_t m_count;
  std::function<std::string(size_t)> m_piece;
  int m_stage = 0;
  size_t m_next = 0;
  std::string m_buffer;
  size_t m_at = 0;
  long m_refs = 1;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

const char kGmlRoot[] = "<Polygons xmlns:gml=\"http://www.opengis.net/gml\">";

// A clockwise square ring of `sides` vertices per side around the i-th cell, as GML 3.
std::string PolygonText(size_t i, int sides = 16) {
  const double x0 = static_cast<double>(i % 1000), y0 = static_cast<double>(i / 1000);
  std::string text = "<gml:Polygon srsName=\"EPSG:3857\"><gml:exterior><gml:LinearRing><gml:posList>";
  char number[64];
  auto add = [&](double x, double y) {
    std::snprintf(number, sizeof number, "%.9f %.9f ", x, y);
    text += number;
  };
  // Up the left side, along the top, down the right, back along the bottom.
  for (int k = 0; k < sides; ++k) add(x0, y0 + 0.5 * k / sides);
  for (int k = 0; k < sides; ++k) add(x0 + 0.5 * k / sides, y0 + 0.5);
  for (int k = 0; k < sides; ++k) add(x0 + 0.5, y0 + 0.5 - 0.5 * k / sides);
  for (int k = 0; k < sides; ++k) add(x0 + 0.5 - 0.5 * k / sides, y0);
  add(x0, y0);
  text.pop_back();
  text += "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>\n";
  return text;
}

std::string Repeat(const std::string& text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

// The process's resident and peak resident kilobytes.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}
// Starts the peak over from the present (Linux: "5" to clear_refs); false where it cannot.
bool ResetPeak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return refs.good();
}

class XmlForwardClient : public VexaClient {
 protected:
  ComPtr<IXMLReader> Forward(IStream* stream, HRESULT expected = S_OK) {
    ComPtr<IXMLForwardStream> forward = CoNew<IXMLForwardStream>(CLSID_XMLReader);
    EXPECT_EQ(forward->LoadFromStream(stream), expected);
    return As<IXMLReader>(forward.Get());
  }
  static std::wstring Name(IXMLReader* reader) {
    BSTR name = nullptr;
    if (FAILED(reader->GetLocalName(&name))) return L"?";
    std::wstring out = name ? name : L"";
    SysFreeString(name);
    return out;
  }
  // Walks everything below the current element depth first, names and texts in order, as a
  // client would; the first failure's code (and its record's text in *record).
  static HRESULT Walk(IXMLReader* reader, std::wstring& seen, std::wstring* record = nullptr) {
    SetErrorInfo(0, nullptr);
    HRESULT hr = WalkBelow(reader, seen);
    if (record) *record = vxtest::ErrorDescription();
    return hr;
  }
  static HRESULT WalkBelow(IXMLReader* reader, std::wstring& seen) {
    seen += L"<" + Name(reader) + L">";
    BSTR text = nullptr;
    if (SUCCEEDED(reader->ReadText(&text)) && text) seen += text;
    SysFreeString(text);
    VARIANT_BOOL children = VARIANT_FALSE;
    if (HRESULT hr = reader->HasChildren(&children); FAILED(hr)) return hr;
    if (children == VARIANT_FALSE) return S_OK;
    if (HRESULT hr = reader->OpenElement(); FAILED(hr)) return hr;
    for (;;) {
      if (HRESULT hr = WalkBelow(reader, seen); FAILED(hr)) return hr;
      VARIANT_BOOL last = VARIANT_TRUE;
      if (HRESULT hr = reader->IsLastChild(&last); FAILED(hr)) return hr;
      if (last != VARIANT_FALSE) break;
      if (HRESULT hr = reader->NextSibling(); FAILED(hr)) return hr;
    }
    return reader->CloseElement();
  }
  static ComPtr<IXMLReader> Loaded(const std::string& document) {
    ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
    std::wstring wide(document.begin(), document.end());
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    EXPECT_EQ(stream->LoadFromString(text), S_OK);
    SysFreeString(text);
    return As<IXMLReader>(stream.Get());
  }
  static GeneratedStream Fixed(const std::string& text) {
    return GeneratedStream(text, 0, [](size_t) { return std::string(); }, "");
  }
};

TEST_F(XmlForwardClient, WalksAsTheLoadedDocumentDoesAndHoldsTheStreamUntilTheNextLoad) {
  const std::string documents[] = {
      "<a/>",
      "<a>text</a>",
      "<a x='1'><b>one</b><c/><d><e>two</e><f><g/></f></d>tail</a>",
      "<?xml version='1.0'?><!-- c --><p:a xmlns:p='urn:p'><p:b><![CDATA[x<y]]></p:b><?pi x?><p:c/></p:a>",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    std::wstring expected, seen;
    ComPtr<IXMLReader> tree = Loaded(document);
    ASSERT_EQ(Walk(tree.Get(), expected), S_OK);
    GeneratedStream stream = Fixed(document);
    ComPtr<IXMLReader> reader = Forward(&stream);
    ASSERT_EQ(Walk(reader.Get(), seen), S_OK);
    // Text after an element's first child is not kept in forward mode: the only difference.
    std::wstring tailless = expected;
    if (size_t at = tailless.find(L"tail"); at != std::wstring::npos) tailless.erase(at, 4);
    EXPECT_EQ(seen, tailless);
    EXPECT_EQ(stream.References(), 2);
    As<IXMLStream>(reader.Get())->LoadFromString(nullptr);  // refused: the stream stays held
    ComPtr<IXMLStream> again = As<IXMLStream>(reader.Get());
    BSTR other = SysAllocString(L"<z/>");
    EXPECT_EQ(again->LoadFromString(other), S_OK);
    SysFreeString(other);
    EXPECT_EQ(stream.References(), 1);
  }
  ComPtr<IXMLForwardStream> forward = CoNew<IXMLForwardStream>(CLSID_XMLReader);
  EXPECT_EQ(forward->LoadFromStream(nullptr), E_POINTER);
}

TEST_F(XmlForwardClient, ACursorMovesForwardOnly) {
  GeneratedStream stream = Fixed("<a><b><c>1</c></b><d>2</d></a>");
  ComPtr<IXMLReader> reader = Forward(&stream);
  ASSERT_EQ(reader->OpenElement(), S_OK);  // b
  VARIANT_BOOL last = VARIANT_TRUE;
  // Asking whether b is last keeps b's content: it can still be entered.
  ASSERT_EQ(reader->IsLastChild(&last), S_OK);
  EXPECT_EQ(last, VARIANT_FALSE);
  ASSERT_EQ(reader->OpenElement(), S_OK);
  EXPECT_EQ(Name(reader.Get()), L"c");
  LONG depth = 0;
  EXPECT_EQ(reader->GetDepth(&depth), S_OK);
  EXPECT_EQ(depth, 2);
  ASSERT_EQ(reader->CloseElement(), S_OK);
  ASSERT_EQ(reader->NextSibling(), S_OK);
  EXPECT_EQ(Name(reader.Get()), L"d");
  EXPECT_EQ(reader->NextSibling(), E_FAIL);  // none: d stays current
  EXPECT_EQ(Name(reader.Get()), L"d");
  EXPECT_EQ(reader->IsLastChild(&last), S_OK);
  EXPECT_EQ(last, VARIANT_TRUE);
  // d's text is read on arriving at it.
  BSTR text = nullptr;
  EXPECT_EQ(reader->ReadText(&text), S_OK);
  EXPECT_STREQ(text, L"2");
  SysFreeString(text);
  ASSERT_EQ(reader->CloseElement(), S_OK);
  EXPECT_EQ(Name(reader.Get()), L"a");
  EXPECT_EQ(reader->CloseElement(), E_FAIL);

  // An element passed unkept with its children cannot be entered again: a clear refusal.
  GeneratedStream passed = Fixed("<a><b><c/></b><d/></a>");
  ComPtr<IXMLReader> skipping = Forward(&passed);
  ASSERT_EQ(skipping->OpenElement(), S_OK);
  ASSERT_EQ(skipping->NextSibling(), S_OK);
  ASSERT_EQ(skipping->NextSibling(), E_FAIL);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(skipping->OpenElement(), E_FAIL);  // d has none
  ASSERT_EQ(skipping->CloseElement(), S_OK);
  EXPECT_EQ(skipping->OpenElement(), E_FAIL);  // a's children are passed
  EXPECT_NE(vxtest::ErrorDescription().find(L"passed"), std::wstring::npos);
}

// 10^5 polygons, about 200 MB made as they are read, each read by a GML polygon object at the
// cursor: the peak of resident memory grows by a bound of its own, far below the document.
TEST_F(XmlForwardClient, HundredThousandPolygonsReadInBoundedMemory) {
  const size_t count = 100000;
  GeneratedStream stream(kGmlRoot, count, [](size_t i) { return PolygonText(i, 64); }, "</Polygons>");
  ComPtr<IXMLReader> reader = Forward(&stream);
  ComPtr<IXMLObjectElement> element = CoNew<IXMLObjectElement>(CLSID_GMLPolygon);
  const long before = StatusKb("VmRSS:");
  const bool fresh = ResetPeak();
  ASSERT_EQ(reader->OpenElement(), S_OK);
  size_t read = 0;
  double area = 0;
  for (;;) {
    ASSERT_EQ(element->ReadXML(reader.Get(), nullptr, nullptr), S_OK) << read << " " << Narrow(vxtest::ErrorDescription());
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(As<IGMLGeometry>(element.Get())->get_Geometry(geometry.Address()), S_OK);
    double a = 0;
    ASSERT_EQ(As<IArea>(geometry.Get())->get_Area(&a), S_OK);
    area += a;
    ++read;
    VARIANT_BOOL last = VARIANT_TRUE;
    ASSERT_EQ(reader->IsLastChild(&last), S_OK);
    if (last != VARIANT_FALSE) break;
    ASSERT_EQ(reader->NextSibling(), S_OK);
  }
  const long peak = StatusKb("VmHWM:");
  EXPECT_EQ(read, count);
  EXPECT_NEAR(std::fabs(area), 0.25 * count, 1e-6 * count);
  EXPECT_GT(stream.delivered, uint64_t{190} << 20);
  if (!fresh) GTEST_SKIP() << "the peak cannot be reset here";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks resident (its quarantine)";
#endif
  // The largest element is about 2 KB; what grows is the parser's buffers and the objects.
  EXPECT_LT(peak - before, 32 * 1024) << "kB over " << before;
}

struct Hostile {
  const char* name;
  std::string head;
  size_t count;
  std::string piece;
  std::string tail;
  uint64_t failAt, endAt;
  HRESULT expected;
  const wchar_t* record;  // in the record's text
};

TEST_F(XmlForwardClient, HostileStreamsAnswerClearCodesInBoundedTime) {
  const std::string polygons = std::string(kGmlRoot) + PolygonText(0) + PolygonText(1);
  const Hostile cases[] = {
      {"nesting past 256", "", 300, "<a>", Repeat("</a>", 300), UINT64_MAX, UINT64_MAX, E_INVALIDARG, L"deeper than 256"},
      {"a run of text past 8 MiB", "<a><b>", 9 << 10, std::string(1024, 'x'), "</b></a>", UINT64_MAX, UINT64_MAX,
       E_INVALIDARG, L"8 MiB"},
      {"an attribute past 8 MiB", "<a><b v='", 9 << 10, std::string(1024, 'x'), "'/></a>", UINT64_MAX, UINT64_MAX,
       E_INVALIDARG, L"markup longer"},
      {"a comment past 8 MiB", "<a><!--", 9 << 10, std::string(1024, 'x'), "--></a>", UINT64_MAX,
       UINT64_MAX, E_INVALIDARG, L"markup longer"},
      {"2000 attributes", "<a><b", 2000, " a=''", "/></a>", UINT64_MAX, UINT64_MAX, E_INVALIDARG,
       L"1024 attributes"},
      {"a document type", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 0, "", "", UINT64_MAX, UINT64_MAX,
       E_INVALIDARG, L"document type"},
      {"the stream failing mid-read", polygons, 1000, PolygonText(2), "</Polygons>", 100000, UINT64_MAX,
       STG_E_READFAULT, L"stream failed"},
      {"a truncated document", polygons, 1000, PolygonText(2), "</Polygons>", UINT64_MAX, 100000, E_INVALIDARG,
       L"well-formed"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    std::string piece = c.piece;
    GeneratedStream stream(c.head, c.count, [piece](size_t) { return piece; }, c.tail);
    stream.failAt = c.failAt;
    stream.endAt = c.endAt;
    ComPtr<IXMLForwardStream> forward = CoNew<IXMLForwardStream>(CLSID_XMLReader);
    SetErrorInfo(0, nullptr);
    HRESULT hr = forward->LoadFromStream(&stream);
    std::wstring record = vxtest::ErrorDescription();
    if (SUCCEEDED(hr)) {
      ComPtr<IXMLReader> reader = As<IXMLReader>(forward.Get());
      std::wstring seen;
      hr = Walk(reader.Get(), seen, &record);
      EXPECT_EQ(hr, c.expected) << std::string(record.begin(), record.end());
      // The failure stays: the next move answers it again.
      EXPECT_EQ(reader->NextSibling(), c.expected);
      EXPECT_EQ(reader->OpenElement(), c.expected);
    }
    EXPECT_EQ(hr, c.expected);
    EXPECT_NE(record.find(c.record), std::wstring::npos) << std::string(record.begin(), record.end());
  }
}

TEST_F(XmlForwardClient, ResetReadsASeekableStreamAgainAndRefusesOneThatCannotSeek) {
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "seekable" : "unseekable");
    GeneratedStream stream(kGmlRoot, 3, [](size_t i) { return PolygonText(i); }, "</Polygons>");
    stream.seekable = seekable;
    ComPtr<IXMLReader> reader = Forward(&stream);
    ASSERT_EQ(reader->OpenElement(), S_OK);
    ASSERT_EQ(reader->NextSibling(), S_OK);
    ASSERT_EQ(reader->NextSibling(), S_OK);  // the third polygon
    SetErrorInfo(0, nullptr);
    HRESULT hr = reader->Reset();
    if (seekable) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(Name(reader.Get()), L"Polygons");
      ComPtr<IXMLObjectElement> element = CoNew<IXMLObjectElement>(CLSID_GMLPolygon);
      ASSERT_EQ(reader->OpenElement(), S_OK);
      ASSERT_EQ(element->ReadXML(reader.Get(), nullptr, nullptr), S_OK);
      ComPtr<IGeometry> geometry;
      ASSERT_EQ(As<IGMLGeometry>(element.Get())->get_Geometry(geometry.Address()), S_OK);
      ComPtr<IEnvelope> box;
      ASSERT_EQ(geometry->get_Envelope(box.Address()), S_OK);
      double x = -1;
      box->get_XMin(&x);
      EXPECT_EQ(x, 0.0);  // the first polygon again
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_NE(vxtest::ErrorDescription().find(L"does not seek"), std::wstring::npos);
      // The reader stays where it was.
      EXPECT_EQ(Name(reader.Get()), L"Polygon");
      VARIANT_BOOL last = VARIANT_FALSE;
      EXPECT_EQ(reader->IsLastChild(&last), S_OK);
      EXPECT_EQ(last, VARIANT_TRUE);
    }
  }
}

}  // namespace

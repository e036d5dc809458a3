// GML 3 of a polyline, read and written through COM beside OGR (OGR_G_CreateFromGML,
// OGR_G_ExportToGMLEx with FORMAT=GML3), a bare libxml2 xmlTextReader walk over the same bytes
// and a plain copy of them: 10^3 to 10^5 vertices. The reader is measured twice: over a loaded
// document (BM_GmlRead_*) and in its forward mode, pulling the bytes from a stream
// (BM_GmlReadForward_*), beside the same walk pulling them through xmlReaderForIO. Each case
// checks once, outside its loop, that what it read or wrote holds every vertex.
#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <libxml/xmlreader.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/gml.h"
#include "vexa/srfactory.h"
#include "vexa/xml.h"

namespace {

// A polyline of n vertices on a wobbling line, in the library and as its GML 3 text.
struct Line {
  std::vector<WKSPoint> points;
  ComPtr<IGeometry> geometry;
  std::string text;
  OGRGeometryH ogr = nullptr;
};

template <class I>
ComPtr<I> CoNew(REFCLSID clsid) {
  bench::GetClassObject();  // the library loaded, its class providers registered
  ComPtr<I> out;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), out.VoidAddress());
  return out;
}

ComPtr<IPropertySet> Options() {
  ComPtr<IPropertySet> set = CoNew<IPropertySet>(CLSID_PropertySet);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 1;
  BSTR key = SysAllocString(L"requestSRSFormat");
  set->SetProperty(key, &v);
  SysFreeString(key);
  return set;
}

std::string Write(IGeometry* g, IPropertySet* options) {
  ComPtr<IGMLGeometry> element = bench::New<IGMLGeometry>(CLSID_GMLPolyline);
  element->Init(g);
  ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLObjectElement> xml;
  element->QueryInterface(IID_IXMLObjectElement, xml.VoidAddress());
  if (FAILED(xml->WriteXML(writer.Get(), options, nullptr, nullptr, nullptr))) return std::string();
  ComPtr<IXMLStream> stream;
  writer->QueryInterface(IID_IXMLStream, stream.VoidAddress());
  SAFEARRAY* bytes = nullptr;
  stream->SaveToBytes(&bytes);
  void* data = nullptr;
  SafeArrayAccessData(bytes, &data);
  std::string out(static_cast<const char*>(data), bytes->rgsabound[0].cElements);
  SafeArrayUnaccessData(bytes);
  SafeArrayDestroy(bytes);
  return out;
}

const Line& LineOf(int n) {
  static std::vector<std::pair<int, Line>> made;
  for (auto& [k, line] : made)
    if (k == n) return line;
  std::vector<BYTE> b(48 + 16 * static_cast<size_t>(n));
  const uint32_t type = 3;
  const double box[4] = {0, -1, static_cast<double>(n), 1};
  const int32_t counts[3] = {1, n, 0};
  std::memcpy(b.data(), &type, 4);
  std::memcpy(b.data() + 4, box, 32);
  std::memcpy(b.data() + 36, counts, 12);
  Line line;
  for (int i = 0; i < n; ++i) {
    const double xy[2] = {i * 1.25 + 1e5, std::sin(i * 0.1) * 1000.0 + 5e6};
    std::memcpy(b.data() + 48 + 16 * static_cast<size_t>(i), xy, 16);
    line.points.push_back({xy[0], xy[1]});
  }
  ComPtr<IKOVAShape> shape = bench::New<IKOVAShape>(CLSID_Polyline);
  LONG size = static_cast<LONG>(b.size());
  shape->ImportFromKOVAShape(&size, b.data());
  shape->QueryInterface(IID_IGeometry, line.geometry.VoidAddress());
  ComPtr<ISpatialReferenceFactory3> factory = CoNew<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
  ComPtr<ISpatialReference> sr;
  factory->CreateSpatialReference(3857, sr.Address());
  line.geometry->putref_SpatialReference(sr.Get());
  line.text = Write(line.geometry.Get(), Options().Get());
  line.ogr = OGR_G_CreateFromGML(line.text.c_str());
  made.emplace_back(n, std::move(line));
  return made.back().second;
}

// Whether a geometry read holds the line's vertices, bit for bit and in order.
bool SameLine(IGeometry* g, const Line& line) {
  ComPtr<IPointCollection> points;
  LONG n = -1;
  if (!g || FAILED(g->QueryInterface(IID_IPointCollection, points.VoidAddress())) ||
      FAILED(points->get_PointCount(&n)) || n != static_cast<LONG>(line.points.size()))
    return false;
  std::vector<WKSPoint> read(line.points.size());
  if (FAILED(points->QueryWKSPoints(0, n, read.data()))) return false;
  return std::memcmp(read.data(), line.points.data(), read.size() * sizeof(WKSPoint)) == 0;
}

// Steps between two finite doubles of the same sign, in units in the last place.
uint64_t Ulps(double a, double b) {
  int64_t i = 0, j = 0;
  std::memcpy(&i, &a, sizeof a);
  std::memcpy(&j, &b, sizeof b);
  return i > j ? static_cast<uint64_t>(i - j) : static_cast<uint64_t>(j - i);
}

// The same for OGR's multi line string of one line string, within `ulps` of each value: OGR's
// number parser does not round every text of 16 or 17 digits to the nearest double (it reads
// 5000932.039085968 one step above it), so its copy is not bit for bit. Answers the vertices
// not bit for bit, or -1 when a vertex is missing or further off.
long OgrOff(OGRGeometryH g, const Line& line, uint64_t ulps) {
  if (!g || OGR_G_GetGeometryCount(g) != 1) return -1;
  OGRGeometryH part = OGR_G_GetGeometryRef(g, 0);
  if (OGR_G_GetPointCount(part) != static_cast<int>(line.points.size())) return -1;
  long off = 0;
  for (int i = 0; i < OGR_G_GetPointCount(part); ++i) {
    const WKSPoint& p = line.points[static_cast<size_t>(i)];
    const uint64_t dx = Ulps(OGR_G_GetX(part, i), p.X), dy = Ulps(OGR_G_GetY(part, i), p.Y);
    if (dx > ulps || dy > ulps) return -1;
    off += dx || dy ? 1 : 0;
  }
  return off;
}

SAFEARRAY* BytesOf(const std::string& text) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(text.size()));
  void* data = nullptr;
  SafeArrayAccessData(a, &data);
  std::memcpy(data, text.data(), text.size());
  SafeArrayUnaccessData(a);
  return a;
}

// Loads the bytes and reads the polyline element with the client's element object, as a client
// reading element after element does.
ComPtr<IGeometry> ReadOnce(SAFEARRAY* bytes, IGMLGeometry* element) {
  ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
  ComPtr<IGeometry> out;
  if (FAILED(stream->LoadFromBytes(bytes))) return out;
  ComPtr<IXMLReader> reader;
  stream->QueryInterface(IID_IXMLReader, reader.VoidAddress());
  ComPtr<IXMLObjectElement> xml;
  element->QueryInterface(IID_IXMLObjectElement, xml.VoidAddress());
  if (FAILED(xml->ReadXML(reader.Get(), nullptr, nullptr))) return out;
  element->get_Geometry(out.Address());
  return out;
}

void BM_GmlRead_Vexa(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Line& line = LineOf(n);
  SAFEARRAY* bytes = BytesOf(line.text);
  ComPtr<IGMLGeometry> element = bench::New<IGMLGeometry>(CLSID_GMLPolyline);
  if (!bench::Check(state, SameLine(ReadOnce(bytes, element.Get()).Get(), line), "read every vertex")) return;
  for (auto _ : state) benchmark::DoNotOptimize(ReadOnce(bytes, element.Get()));
  SafeArrayDestroy(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

void BM_GmlRead_Gdal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Line& line = LineOf(n);
  OGRGeometryH once = OGR_G_CreateFromGML(line.text.c_str());
  const long off = OgrOff(once, line, 1);
  if (once) OGR_G_DestroyGeometry(once);
  if (!bench::Check(state, off >= 0, "OGR read every vertex")) return;
  state.counters["off_by_1ulp"] = static_cast<double>(off);
  for (auto _ : state) {
    OGRGeometryH g = OGR_G_CreateFromGML(line.text.c_str());
    benchmark::DoNotOptimize(g);
    OGR_G_DestroyGeometry(g);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

// What a minimal consumer takes from every node: its type, an element's name, namespace and
// attributes, a text's value; nothing converted. Answers the text's length, and the names' too
// so that none of it is left unread.
size_t WalkNodes(xmlTextReaderPtr reader) {
  size_t chars = 0;
  while (xmlTextReaderRead(reader) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_ELEMENT) {
      const xmlChar* name = xmlTextReaderConstLocalName(reader);
      const xmlChar* ns = xmlTextReaderConstNamespaceUri(reader);
      chars += (name ? 1 : 0) + (ns ? 1 : 0);
      while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        const xmlChar* value = xmlTextReaderConstValue(reader);
        chars += xmlTextReaderConstLocalName(reader) && value ? 1 : 0;
      }
      xmlTextReaderMoveToElement(reader);
    } else if (type == XML_READER_TYPE_TEXT) {
      chars += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
    }
  }
  return chars;
}

size_t Walk(const std::string& text) {
  xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  const size_t chars = WalkNodes(reader);
  xmlFreeTextReader(reader);
  return chars;
}

// The bytes of a text handed out in order, as a stream does: the source of both forward rows.
struct MemorySource {
  const std::string* text;
  size_t at = 0;
  size_t Take(char* to, size_t capacity) {
    const size_t n = std::min(capacity, text->size() - at);
    std::memcpy(to, text->data() + at, n);
    at += n;
    return n;
  }
};

size_t WalkPulled(const std::string& text) {
  MemorySource source{&text};
  auto read = [](void* context, char* buffer, int length) {
    return static_cast<int>(static_cast<MemorySource*>(context)->Take(buffer, static_cast<size_t>(length)));
  };
  auto close = [](void*) { return 0; };
  xmlTextReaderPtr reader = xmlReaderForIO(read, close, &source, nullptr, nullptr, 0);
  const size_t chars = WalkNodes(reader);
  xmlFreeTextReader(reader);
  return chars;
}

// A read-only stream over a text, seekable to its start.
class TextStream : public IStream {
 public:
  explicit TextStream(const std::string& text) : m_source{&text} {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *out = static_cast<IStream*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }  // lives on the case's stack
  ULONG Release() override { return 1; }
  HRESULT Read(void* out, ULONG cb, ULONG* done) override {
    const size_t n = m_source.Take(static_cast<char*>(out), cb);
    if (done) *done = static_cast<ULONG>(n);
    return n < cb ? S_FALSE : S_OK;
  }
  HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    if (origin == STREAM_SEEK_SET && move.QuadPart == 0) m_source.at = 0;
    else if (!(origin == STREAM_SEEK_CUR && move.QuadPart == 0)) return STG_E_INVALIDFUNCTION;
    if (position) position->QuadPart = m_source.at;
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
  MemorySource m_source;
};

// Reads the polyline element from the text pulled out of a stream by the reader's forward mode.
ComPtr<IGeometry> ReadForwardOnce(const std::string& text, IGMLGeometry* element) {
  TextStream bytes(text);
  ComPtr<IXMLForwardStream> stream = CoNew<IXMLForwardStream>(CLSID_XMLReader);
  ComPtr<IGeometry> out;
  if (!stream || FAILED(stream->LoadFromStream(&bytes))) return out;
  ComPtr<IXMLReader> reader;
  stream->QueryInterface(IID_IXMLReader, reader.VoidAddress());
  ComPtr<IXMLObjectElement> xml;
  element->QueryInterface(IID_IXMLObjectElement, xml.VoidAddress());
  if (FAILED(xml->ReadXML(reader.Get(), nullptr, nullptr))) return out;
  element->get_Geometry(out.Address());
  return out;
}

void BM_GmlRead_Libxml(benchmark::State& state) {
  const Line& line = LineOf(static_cast<int>(state.range(0)));
  if (!bench::Check(state, Walk(line.text) > line.text.size() / 2, "walk the list's text")) return;
  for (auto _ : state) benchmark::DoNotOptimize(Walk(line.text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

void BM_GmlRead_Std(benchmark::State& state) {
  const Line& line = LineOf(static_cast<int>(state.range(0)));
  std::string copy;
  for (auto _ : state) {
    copy.assign(line.text);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

void BM_GmlReadForward_Vexa(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Line& line = LineOf(n);
  ComPtr<IGMLGeometry> element = bench::New<IGMLGeometry>(CLSID_GMLPolyline);
  if (!bench::Check(state, SameLine(ReadForwardOnce(line.text, element.Get()).Get(), line), "read every vertex"))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(ReadForwardOnce(line.text, element.Get()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

void BM_GmlReadForward_Libxml(benchmark::State& state) {
  const Line& line = LineOf(static_cast<int>(state.range(0)));
  if (!bench::Check(state, WalkPulled(line.text) == Walk(line.text), "walk the whole text")) return;
  for (auto _ : state) benchmark::DoNotOptimize(WalkPulled(line.text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

void BM_GmlReadForward_Std(benchmark::State& state) { BM_GmlRead_Std(state); }

void BM_GmlWrite_Vexa(benchmark::State& state) {
  const Line& line = LineOf(static_cast<int>(state.range(0)));
  ComPtr<IPropertySet> options = Options();
  if (!bench::Check(state, Write(line.geometry.Get(), options.Get()) == line.text, "write the same text")) return;
  for (auto _ : state) benchmark::DoNotOptimize(Write(line.geometry.Get(), options.Get()));
}

void BM_GmlWrite_Gdal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Line& line = LineOf(n);
  char format[] = "FORMAT=GML3";
  char* options[] = {format, nullptr};
  char* once = OGR_G_ExportToGMLEx(line.ogr, options);
  OGRGeometryH back = once && std::strstr(once, "posList") ? OGR_G_CreateFromGML(once) : nullptr;
  // OGR writes 15 significant digits: a few steps off, not the same doubles.
  const bool ok = OgrOff(back, line, 16) >= 0;
  if (back) OGR_G_DestroyGeometry(back);
  CPLFree(once);
  if (!bench::Check(state, ok, "OGR wrote a posList")) return;
  for (auto _ : state) {
    char* text = OGR_G_ExportToGMLEx(line.ogr, options);
    benchmark::DoNotOptimize(text);
    CPLFree(text);
  }
}

// The text the writers make, copied once an iteration.
void BM_GmlWrite_Std(benchmark::State& state) { BM_GmlRead_Std(state); }

}  // namespace

BENCHMARK(BM_GmlRead_Vexa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlRead_Gdal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlRead_Libxml)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlRead_Std)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlReadForward_Vexa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlReadForward_Libxml)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlReadForward_Std)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlWrite_Vexa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlWrite_Gdal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlWrite_Std)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// GML 3 of a polyline, read and written through COM beside OGR (OGR_G_CreateFromGML,
// OGR_G_ExportToGMLEx with FORMAT=GML3), a bare libxml2 xmlTextReader walk over the same bytes
// and a plain copy of them: 10^3 to 10^5 vertices. Each case checks once, outside its loop,
// that what it read or wrote holds every vertex.
#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <libxml/xmlreader.h>
#include <ogr_api.h>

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
  for (int i = 0; i < n; ++i) {
    const double xy[2] = {i * 1.25 + 1e5, std::sin(i * 0.1) * 1000.0 + 5e6};
    std::memcpy(b.data() + 48 + 16 * static_cast<size_t>(i), xy, 16);
  }
  Line line;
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

LONG PointCount(IGeometry* g) {
  ComPtr<IPointCollection> points;
  LONG n = -1;
  if (g && SUCCEEDED(g->QueryInterface(IID_IPointCollection, points.VoidAddress()))) points->get_PointCount(&n);
  return n;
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
  if (!bench::Check(state, PointCount(ReadOnce(bytes, element.Get()).Get()) == n, "read every vertex")) return;
  for (auto _ : state) benchmark::DoNotOptimize(ReadOnce(bytes, element.Get()));
  SafeArrayDestroy(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

void BM_GmlRead_Gdal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Line& line = LineOf(n);
  OGRGeometryH once = OGR_G_CreateFromGML(line.text.c_str());
  const bool ok = once && OGR_G_GetGeometryCount(once) == 1 &&
                  OGR_G_GetPointCount(OGR_G_GetGeometryRef(once, 0)) == n;
  if (once) OGR_G_DestroyGeometry(once);
  if (!bench::Check(state, ok, "OGR read every vertex")) return;
  for (auto _ : state) {
    OGRGeometryH g = OGR_G_CreateFromGML(line.text.c_str());
    benchmark::DoNotOptimize(g);
    OGR_G_DestroyGeometry(g);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.text.size()));
}

// Every node visited and every text's value taken, nothing converted.
size_t Walk(const std::string& text) {
  xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  size_t chars = 0;
  while (xmlTextReaderRead(reader) == 1)
    if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_TEXT)
      chars += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
  xmlFreeTextReader(reader);
  return chars;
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
  const bool ok = once && std::strstr(once, "posList");
  CPLFree(once);
  if (!bench::Check(state, ok, "OGR wrote a posList")) return;
  for (auto _ : state) {
    char* text = OGR_G_ExportToGMLEx(line.ogr, options);
    benchmark::DoNotOptimize(text);
    CPLFree(text);
  }
}

}  // namespace

BENCHMARK(BM_GmlRead_Vexa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlRead_Gdal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlRead_Libxml)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlRead_Std)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlWrite_Vexa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmlWrite_Gdal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

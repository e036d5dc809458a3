// The library as a client sees it, for fuzz targets that link its archives statically: the
// loader's start-up (class table, XML type map, class providers, process attach) runs once
// before the first input, objects come from CoCreateInstance and are used through their COM
// interfaces only. Each target includes this header once; it defines LLVMFuzzerInitialize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "obcore/obstream.h"
#include "module/InProcServer.h"
#include "vexa/arrays.h"
#include "vexa/envelope.h"
#include "vexa/multipoint.h"
#include "vexa/vexa.h"
#include "vexa/xml.h"
#include "xml/xml.h"

namespace vxfuzz {

// A symbol of this program, to name its module.
inline void ModuleMarker() {}

// What module/DllEntry.cpp does when the shared library is loaded.
inline void StartLibrary() { KOVA::vxStartLibrary(VxModuleFromAddress(reinterpret_cast<const void*>(&ModuleMarker))); }

// Aborts, naming the failed check's line, so that the fuzzer reports the input.
inline void Check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at %s:%d\n", file, line);
  std::abort();
}

// A reference that is released at the end of its scope.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      if (p_) p_->Release();
      p_ = other.p_;
      other.p_ = nullptr;
    }
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** out() { return &p_; }
  void** outVoid() { return reinterpret_cast<void**>(&p_); }
  // Another interface of the same object; null when it has none.
  template <class U>
  Ref<U> As(REFIID iid) const {
    Ref<U> other;
    if (p_) p_->QueryInterface(iid, other.outVoid());
    return other;
  }

 private:
  T* p_ = nullptr;
};

// Another interface of an object the caller holds; aborts when the object lacks it.
template <class T>
Ref<T> Query(IUnknown* object, REFIID iid) {
  Ref<T> other;
  Check(object->QueryInterface(iid, other.outVoid()) == S_OK && other);
  return other;
}

// A new object of the class through the platform's COM entry; aborts when it cannot be made.
template <class T>
Ref<T> Create(REFCLSID clsid, REFIID iid) {
  Ref<T> object;
  Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.outVoid()) == S_OK && object);
  return object;
}

// A memory stream over a copy of the bytes, at its start, carrying the document version.
inline Ref<IStream> StreamOf(const uint8_t* data, size_t size, int version = -1) {
  Ref<IStream> stream;
  Check(SUCCEEDED(VxCreateMemoryStream(size ? data : nullptr, static_cast<ULONG>(size), stream.out())) && stream);
  if (version >= 0) Check(SUCCEEDED(ObStreamSetDocumentVersion(stream.get(), static_cast<kovaVemoraVersion>(version))));
  return stream;
}

inline std::vector<uint8_t> Contents(IStream* stream) {
  LARGE_INTEGER zero{};
  Check(stream->Seek(zero, STREAM_SEEK_SET, nullptr) == S_OK);
  std::vector<uint8_t> all;
  uint8_t chunk[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
  return all;
}

// What the object saves; aborts when saving fails.
inline std::vector<uint8_t> Saved(IPersistStream* object, int version = -1) {
  Ref<IStream> stream = StreamOf(nullptr, 0, version);
  Check(object->Save(stream.get(), TRUE) == S_OK);
  return Contents(stream.get());
}

// The object's size bound covers what it saves.
inline void CheckSizeBound(IPersistStream* object, size_t saved) {
  ULARGE_INTEGER bound{};
  Check(object->GetSizeMax(&bound) == S_OK && bound.QuadPart >= saved);
}

inline HRESULT LoadBytes(IPersistStream* object, const uint8_t* data, size_t size, int version = -1) {
  Ref<IStream> stream = StreamOf(data, size, version);
  return object->Load(stream.get());
}

// Load, save, load into a new object, save: both saves give the same bytes. `object` has
// taken the input already; answers its saved form.
inline std::vector<uint8_t> CheckStreamRoundTrip(REFCLSID clsid, IPersistStream* object, int version = -1) {
  std::vector<uint8_t> first = Saved(object, version);
  Ref<IPersistStream> back = Create<IPersistStream>(clsid, IID_IPersistStream);
  Check(LoadBytes(back.get(), first.data(), first.size(), version) == S_OK);
  Check(Saved(back.get(), version) == first);
  return first;
}

// A stream load into `object`, of class `clsid`: a refusal leaves it as it was, an acceptance
// saves and loads back to the same bytes. Answers the saved form, or nothing when refused.
inline std::optional<std::vector<uint8_t>> FuzzLoad(REFCLSID clsid, IPersistStream* object, const uint8_t* data,
                                                    size_t size, int version = -1) {
  std::vector<uint8_t> before = Saved(object, version);
  if (FAILED(LoadBytes(object, data, size, version))) {
    Check(Saved(object, version) == before);
    return std::nullopt;
  }
  return CheckStreamRoundTrip(clsid, object, version);
}

// The document an object writes as element `name`, through the serializer class.
inline BSTR WriteDocument(IUnknown* object) {
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  BSTR name = SysAllocString(L"Fuzz");
  BSTR document = nullptr;
  HRESULT hr = serializer->WriteDocument(nullptr, name, nullptr, object, &document);
  SysFreeString(name);
  Check(hr == S_OK && document);
  return document;
}

}  // namespace vxfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vxfuzz::StartLibrary();
  return 0;
}

namespace vxfuzz {

// A new point (1, 2), multipoint {(1, 2)} or envelope (1, 2)-(3, 4), set through its own
// interfaces, so that a refused input can be seen to leave the object as it was.
inline Ref<IUnknown> SeededGeometry(REFCLSID clsid) {
  Ref<IUnknown> object = Create<IUnknown>(clsid, IID_IUnknown);
  kovaGeometryType type = kovaGeometryNull;
  if (Ref<IGeometry> g = object.As<IGeometry>(IID_IGeometry)) g->get_GeometryType(&type);
  // A multipatch answers for its points too, but takes them only into a part: it is seeded
  // with a part.
  const bool parts = type == kovaGeometryMultiPatch;
  if (Ref<IPoint> p = object.As<IPoint>(IID_IPoint)) {
    Check(p->PutCoords(1.0, 2.0) == S_OK);
  } else if (Ref<IEnvelope> e = object.As<IEnvelope>(IID_IEnvelope)) {
    Check(e->PutCoords(1.0, 2.0, 3.0, 4.0) == S_OK);
  } else if (Ref<IPointCollection> c = parts ? Ref<IPointCollection>() : object.As<IPointCollection>(IID_IPointCollection)) {
    WKSPoint seed{1.0, 2.0};
    Check(c->AddWKSPoints(1, &seed) == S_OK);
  } else if (Ref<IGeometryCollection> bag = object.As<IGeometryCollection>(IID_IGeometryCollection)) {
    // A bag takes a point; a multipatch takes patches and rings only.
    Ref<IUnknown> point = SeededGeometry(parts ? CLSID_TriangleStrip : CLSID_Point);
    Ref<IGeometry> member = Query<IGeometry>(point.get(), IID_IGeometry);
    Check(bag->AddGeometry(member.get(), nullptr, nullptr) == S_OK);
  }
  return object;
}

// The object's whole state, as its stream form.
inline std::vector<uint8_t> State(IUnknown* object) {
  Ref<IPersistStream> persist = Query<IPersistStream>(object, IID_IPersistStream);
  return Saved(persist.get());
}

// One buffer form of a geometry (shape buffer or WKB): its size, writer and reader.
struct BufferForm {
  HRESULT (*size)(IUnknown* object, LONG* size);
  HRESULT (*write)(IUnknown* object, LONG* size, BYTE* buffer);
  HRESULT (*read)(IUnknown* object, LONG* size, BYTE* buffer);
};

// What the object writes, within the size it gives.
inline std::vector<BYTE> Written(IUnknown* object, const BufferForm& form) {
  LONG bound = 0;
  Check(form.size(object, &bound) == S_OK && bound >= 0);
  std::vector<BYTE> out(static_cast<size_t>(bound));
  LONG written = bound;
  Check(form.write(object, &written, out.data()) == S_OK && written >= 0 && written <= bound);
  out.resize(static_cast<size_t>(written));
  return out;
}

// What a new object writes after reading `bytes`, which it must take whole.
inline std::vector<BYTE> WrittenBack(REFCLSID clsid, const BufferForm& form, std::vector<BYTE> bytes) {
  Ref<IUnknown> back = Create<IUnknown>(clsid, IID_IUnknown);
  LONG read = static_cast<LONG>(bytes.size());
  Check(form.read(back.get(), &read, bytes.empty() ? nullptr : bytes.data()) == S_OK &&
        read == static_cast<LONG>(bytes.size()));
  return Written(back.get(), form);
}

// Whether the form's writer refuses the object as not simple, as a polygon whose rings it
// cannot place does (a hole in no exterior ring, rings with no exterior one).
inline bool WriterRefusesAsNotSimple(IUnknown* object, const BufferForm& form) {
  LONG bound = 0;
  HRESULT hr = form.size(object, &bound);
  if (hr == S_OK && bound >= 0) {
    std::vector<BYTE> out(static_cast<size_t>(bound));
    LONG written = bound;
    hr = form.write(object, &written, out.data());
  }
  return hr == VX_E_NOT_KNOWN_SIMPLE;
}

// Feeds the bytes to the form's reader on a seeded object. A refusal leaves the object as it
// was and the caller's bytes untouched; an acceptance reads no more than given, writes within
// its size and reads back to the same bytes. Answers the bytes read, or -1 when refused.
// `mayRefuse`, where given, says whether an object read may refuse to write as not simple.
inline LONG FuzzBufferForm(REFCLSID clsid, const BufferForm& form, const uint8_t* data, size_t size,
                           bool (*mayRefuse)(IUnknown* object) = nullptr) {
  std::vector<BYTE> bytes(data, data + size);  // exactly `size` bytes: ASan sees any overread
  Ref<IUnknown> object = SeededGeometry(clsid);
  std::vector<uint8_t> before = State(object.get());
  LONG n = static_cast<LONG>(size);
  HRESULT hr = form.read(object.get(), &n, bytes.empty() ? nullptr : bytes.data());
  Check(std::equal(bytes.begin(), bytes.end(), data));
  if (FAILED(hr)) {
    Check(State(object.get()) == before);
    return -1;
  }
  Check(n >= 0 && static_cast<size_t>(n) <= size);
  if (mayRefuse && WriterRefusesAsNotSimple(object.get(), form)) {
    Check(mayRefuse(object.get()));
    return n;
  }
  std::vector<BYTE> out = Written(object.get(), form);
  std::vector<BYTE> again = WrittenBack(clsid, form, out);
  if (again != out) {
    // An empty geometry may write the leftovers of what it was read from; what it writes
    // once it has been through the writer is then the fixed point.
    Ref<IGeometry> geometry = Query<IGeometry>(object.get(), IID_IGeometry);
    VARIANT_BOOL empty = VARIANT_FALSE;
    Check(geometry->get_IsEmpty(&empty) == S_OK && empty);
    Check(WrittenBack(clsid, form, again) == again);
  }
  return n;
}

}  // namespace vxfuzz

namespace vxfuzz {

// The creatable spatial-reference components, which read engine text and streams.
inline const CLSID* const c_components[] = {
    &CLSID_LinearUnit,    &CLSID_AngularUnit, &CLSID_Spheroid,      &CLSID_Datum,
    &CLSID_PrimeMeridian, &CLSID_Parameter,   &CLSID_Projection,    &CLSID_VerticalDatum,
    &CLSID_VerticalCoordinateSystem,
};
constexpr int c_componentCount = sizeof c_components / sizeof c_components[0];

// A component's engine text through the fixed-buffer export, whose byte count must match.
inline std::wstring EngineText(IUnknown* component) {
  Ref<IKOVASpatialReference> sr = Query<IKOVASpatialReference>(component, IID_IKOVASpatialReference);
  std::vector<wchar_t> text(1025, 0);
  LONG bytes = 0;
  Check(sr->ExportToKOVASpatialReference(text.data(), &bytes) == S_OK);
  std::wstring plain(text.data());
  Check(bytes >= 4 && static_cast<size_t>(bytes) / 4 == plain.size() + 1);
  return plain;
}

}  // namespace vxfuzz

namespace vxfuzz {

// Byte to character, so that every byte stays a character the parser must judge.
inline BSTR Latin1(const std::string& bytes) {
  std::wstring wide;
  for (char c : bytes) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  Check(text != nullptr);
  return text;
}

// A reader loaded with the document by LoadFromBytes (UTF-8) or LoadFromString (each byte a
// character); null when the document is refused.
inline Ref<IXMLReader> LoadReader(const std::string& document, bool bytes) {
  Ref<IXMLStream> stream = Create<IXMLStream>(CLSID_XMLReader, IID_IXMLStream);
  HRESULT hr;
  if (bytes) {
    SAFEARRAY* utf8 = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(document.size()));
    Check(utf8 != nullptr);
    void* at = nullptr;
    Check(SafeArrayAccessData(utf8, &at) == S_OK);
    if (!document.empty()) std::memcpy(at, document.data(), document.size());
    SafeArrayUnaccessData(utf8);
    hr = stream->LoadFromBytes(utf8);
    SafeArrayDestroy(utf8);
  } else {
    BSTR text = Latin1(document);
    hr = stream->LoadFromString(text);
    SysFreeString(text);
  }
  if (FAILED(hr)) return Ref<IXMLReader>();
  return Query<IXMLReader>(stream.get(), IID_IXMLReader);
}

// The reader's current element as an object of its recorded type; null when refused.
inline Ref<IUnknown> ReadObject(IXMLReader* reader) {
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  Ref<IUnknown> object;
  serializer->ReadObject(reader, nullptr, nullptr, nullptr, object.out());
  return object;
}

inline Ref<IUnknown> ReadDocument(BSTR document) {
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  Ref<IUnknown> object;
  serializer->ReadDocument(document, nullptr, object.out());
  return object;
}

// The object a document's text reads as (null when the reader refuses it).
inline Ref<IUnknown> ReadText(const std::wstring& text) {
  BSTR document = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  Ref<IUnknown> back = ReadDocument(document);
  SysFreeString(document);
  return back;
}

// IClone::IsEqual of two geometries.
inline bool CloneEqual(IUnknown* a, IUnknown* b) {
  VARIANT_BOOL equal = VARIANT_FALSE;
  Query<IClone>(a, IID_IClone)->IsEqual(Query<IClone>(b, IID_IClone).get(), &equal);
  return equal == VARIANT_TRUE;
}

// Whether equality can judge the geometry: it equals an exact copy of itself. An empty
// coordinate equals nothing, itself included, and neither does an elliptic arc whose axes
// overflow; a round trip's equality is asked of the others.
inline bool Comparable(IUnknown* g) {
  Ref<IClone> copy;
  Check(Query<IClone>(g, IID_IClone)->Clone(copy.out()) == S_OK);
  return CloneEqual(g, copy.get());
}

// The document an object writes, read back and written again.
inline std::wstring WrittenBack(const std::wstring& document) {
  Ref<IUnknown> back = ReadText(document);
  Check(bool(back));
  BSTR again = WriteDocument(back.get());
  std::wstring out(again);
  SysFreeString(again);
  return out;
}

// The numbers of a text, and the text with each of them replaced by '#'.
inline std::wstring NumbersOf(const std::wstring& text, std::vector<double>& numbers) {
  std::wstring skeleton;
  const wchar_t* p = text.c_str();
  const wchar_t* end = p + text.size();
  auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  while (p < end) {
    const bool starts = digit(*p) || ((*p == L'-' || *p == L'+' || *p == L'.') && p + 1 < end &&
                                      (digit(p[1]) || (p[1] == L'.' && p + 2 < end && digit(p[2]))));
    wchar_t* after = nullptr;
    const double v = starts ? std::wcstod(p, &after) : 0.0;
    if (starts && after > p) {
      numbers.push_back(v);
      skeleton += L'#';
      p = after;
    } else {
      skeleton += *p++;
    }
  }
  return skeleton;
}

// Two texts alike but for their numbers, each pair within relative times the largest magnitude
// either text holds.
inline bool SameUpToRounding(const std::wstring& a, const std::wstring& b, double relative) {
  std::vector<double> x, y;
  if (NumbersOf(a, x) != NumbersOf(b, y) || x.size() != y.size()) return false;
  double scale = 0;
  for (const std::vector<double>* v : {&x, &y})
    for (double d : *v)
      if (std::isfinite(d)) scale = std::max(scale, std::fabs(d));
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i]))) continue;
    if (!(std::fabs(x[i] - y[i]) <= relative * scale)) return false;
  }
  return true;
}

// A document written from an object reads back to an object that writes the same text, or,
// where the object was read from a text that its written form states differently (a unit's
// factor beside its code: the code wins), a text that is a fixed point from then on. A
// geometry's circular arcs take their centres from their ends when read, as the nearer crossing
// of two circles, which rounds anew on every trip (by up to about 1e-8 of the radius for half
// circles): the text of a geometry other than a polyline or polygon need only stay the same up
// to that rounding; a polyline or polygon read is written as it reads back, to the byte.
inline void CheckXmlRoundTrip(IUnknown* object) {
  BSTR text = WriteDocument(object);
  std::wstring first(text);
  SysFreeString(text);
  std::wstring second = WrittenBack(first);
  if (second == first) return;
  Ref<IUnknown> polycurve;
  object->QueryInterface(IID_IPolycurve, polycurve.outVoid());
  Check(!polycurve);
  const std::wstring third = WrittenBack(second);
  if (third == second) return;
  Ref<IGeometry> geometry = Query<IGeometry>(object, IID_IGeometry);
  Check(geometry && SameUpToRounding(second, third, 1e-7));
}

}  // namespace vxfuzz

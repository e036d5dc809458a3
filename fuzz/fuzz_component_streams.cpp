// The component stream readers: the first byte chooses the class and the document version,
// the rest is the stream given to IPersistStream::Load. Whatever loads must save, export and
// load back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "obcore/obstream.h"
#include "spatialref/Datum.h"
#include "spatialref/Parameter.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/Projection.h"
#include "spatialref/Spheroid.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "spatialref/VerticalDatum.h"

namespace {

constexpr int c_classCount = 9;

SpatialReferenceComponent* NewComponent(int which) {
  switch (which) {
    case 0: return new LinearUnit(nullptr, 0, nullptr);
    case 1: return new AngularUnit(nullptr, 0, nullptr);
    case 2: return new Spheroid(nullptr, 0, nullptr);
    case 3: return new Datum(nullptr, 0, nullptr);
    case 4: return new PrimeMeridian(nullptr, 0, nullptr);
    case 5: return new Parameter(nullptr, 0, nullptr, true);
    case 6: return new Projection(nullptr, 0, nullptr);
    case 7: return new VerticalDatum(nullptr, 0, nullptr);
    default: return new VerticalCoordinateSystem(static_cast<IUnknown*>(nullptr));
  }
}

void Check(bool ok) {
  if (!ok) std::abort();
}

IStream* Stream(const uint8_t* data, size_t size, kovaVemoraVersion version) {
  IStream* stream = nullptr;
  Check(SUCCEEDED(VxCreateMemoryStream(size ? data : nullptr, static_cast<ULONG>(size), &stream)) && stream);
  Check(SUCCEEDED(ObStreamSetDocumentVersion(stream, version)));
  return stream;
}

std::vector<wchar_t> Plain(SpatialReferenceComponent* component) {
  std::vector<wchar_t> text(1025, 0);
  LONG bytes = 0;
  IKOVASpatialReference* sr = component;
  Check(sr->ExportToKOVASpatialReference(text.data(), &bytes) == S_OK);
  Check(bytes >= 4 && static_cast<size_t>(bytes) / 4 == wcslen(text.data()) + 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  int which = data[0] % c_classCount;
  auto version = static_cast<kovaVemoraVersion>((data[0] / c_classCount) % 4);
  SpatialReferenceComponent* component = NewComponent(which);
  IStream* in = Stream(data + 1, size - 1, version);
  IPersistStream* persist = component;
  if (persist->Load(in) == S_OK) {
    std::vector<wchar_t> plain = Plain(component);
    BSTR text = nullptr;
    LONG bytes = 0;
    Check(static_cast<IKOVASpatialReferenceGEN2*>(component)->ExportToKOVASpatialReference2(&text, &bytes) == S_OK);
    SysFreeString(text);
    IStream* out = Stream(nullptr, 0, version);
    Check(persist->Save(out, TRUE) == S_OK);
    LARGE_INTEGER zero{};
    Check(out->Seek(zero, STREAM_SEEK_SET, nullptr) == S_OK);
    SpatialReferenceComponent* back = NewComponent(which);
    Check(static_cast<IPersistStream*>(back)->Load(out) == S_OK);
    Check(Plain(back) == plain);
    back->Release();
    out->Release();
  }
  in->Release();
  component->Release();
  return 0;
}

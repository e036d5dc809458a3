// The geometry temporary stream's input records over arbitrary bytes: the first byte picks the
// class the geometries load into (point, multipoint, polyline, polygon), the rest is the file.
// Records are read as the buffer runs read them (ID, geometry, distance) until the end or the
// first refusal; no crash, hang or allocation beyond what the file holds. Every record read is
// written to a second stream and read back from it, and written again: both writes give the
// same bytes.
#include "FuzzLibrary.h"
#include "obcore/obfile.h"
#include "vexa/geometry.h"

namespace {

const CLSID* const c_classes[] = {&CLSID_Point, &CLSID_Multipoint, &CLSID_Polyline, &CLSID_Polygon};

std::vector<uint8_t> FileContents(GeometryStream& stream) {
  vxfuzz::Check(stream.Reset() == S_OK);
  std::vector<uint8_t> all = vxfuzz::Contents(stream.Stream());
  vxfuzz::Check(stream.Reset() == S_OK);
  return all;
}

struct Record {
  int32_t id;
  vxfuzz::Ref<IGeometry> geometry;
  double distance;
};

// Writes the records to a new stream and answers its bytes.
std::vector<uint8_t> WriteAll(const std::vector<Record>& records) {
  GeometryStream out;
  for (const Record& r : records) vxfuzz::Check(out.Write(r.id, r.geometry.get(), r.distance) == S_OK);
  vxfuzz::Check(out.GetCount() == static_cast<LONG>(records.size()));
  return FileContents(out);
}

// Reads records until the end or a refusal.
std::vector<Record> ReadAll(GeometryStream& in, REFCLSID clsid, bool mustReadAll) {
  std::vector<Record> records;
  for (;;) {
    Record r{};
    HRESULT hr = in.Read(&r.id);
    if (hr == S_FALSE) break;
    if (hr == S_OK) {
      r.geometry = vxfuzz::Create<IGeometry>(clsid, IID_IGeometry);
      hr = in.Read(r.geometry.get());
    }
    if (hr == S_OK) hr = in.Read(&r.distance);
    if (hr != S_OK) {
      vxfuzz::Check(!mustReadAll && FAILED(hr));
      break;
    }
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  REFCLSID clsid = *c_classes[data[0] % 4];
  std::vector<Record> records;
  {
    GeometryStream in;
    vxfuzz::Check(in.WriteBytes(data + 1, static_cast<ULONG>(size - 1)) == S_OK);
    vxfuzz::Check(in.Reset() == S_OK);
    records = ReadAll(in, clsid, false);
    // A record refused after its geometry loaded has counted that geometry.
    const LONG read = -in.GetCount();
    vxfuzz::Check(read == static_cast<LONG>(records.size()) || read == static_cast<LONG>(records.size()) + 1);
  }
  if (records.empty()) return 0;
  const std::vector<uint8_t> first = WriteAll(records);
  GeometryStream again;
  vxfuzz::Check(again.WriteBytes(first.data(), static_cast<ULONG>(first.size())) == S_OK);
  vxfuzz::Check(again.Reset() == S_OK);
  std::vector<Record> back = ReadAll(again, clsid, true);
  vxfuzz::Check(back.size() == records.size());
  for (size_t k = 0; k < back.size(); ++k) {
    vxfuzz::Check(back[k].id == records[k].id);
    vxfuzz::Check(std::memcmp(&back[k].distance, &records[k].distance, sizeof(double)) == 0);
  }
  vxfuzz::Check(WriteAll(back) == first);
  return 0;
}

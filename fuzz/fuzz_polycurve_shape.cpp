// The polyline and polygon shape-buffer reader on arbitrary bytes, copying and attaching: a
// refusal leaves the geometry as it was; an acceptance reads no more than given and writes back
// the bytes it read, the no-data values, the type word and the bodies of the curve records in
// their written form, and what it wrote reads back to itself.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FuzzLibrary.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Ref;

constexpr LONG c_TrueCurves = 0x400;

std::vector<BYTE> Export(IKOVAShape2* shape, LONG flags) {
  LONG size = 0;
  Check(shape->get_KOVAShapeSizeEx2(flags, &size) == S_OK && size >= 44);
  std::vector<BYTE> out(static_cast<size_t>(size));
  LONG written = size;
  Check(shape->ExportToKOVAShapeEx2(flags, &written, out.data()) == S_OK && written == size);
  return out;
}

double DoubleAt(const BYTE* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

int32_t Int32At(const BYTE* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The input's bytes against the written ones: the Z and M blocks (ranges and values) may differ
// only where the input holds an empty value, which is written in one form; a curve record's
// body (after its start index and type word) as its segment writes it.
void CheckWrittenBack(IKOVAShape2* shape, const BYTE* in, const std::vector<BYTE>& out) {
  LONG zAt = -1, mAt = -1, curveAt = -1;
  Check(shape->GetModifierOffset(static_cast<LONG>(0x80000000u), &zAt) == S_OK);
  Check(shape->GetModifierOffset(0x40000000, &mAt) == S_OK);
  Check(shape->GetModifierOffset(0x20000000, &curveAt) == S_OK);
  int32_t n = 0;
  std::memcpy(&n, in + 40, 4);
  std::vector<bool> body(out.size(), false);
  if (curveAt >= 0) {
    size_t at = static_cast<size_t>(curveAt) + 4;
    for (int32_t k = 0, count = Int32At(out.data() + curveAt); k < count; ++k) {
      const int32_t type = Int32At(out.data() + at + 4);
      const size_t bytes = type == 1 ? 28 : type == 4 ? 40 : 52;
      Check(at + bytes <= out.size());
      std::fill(body.begin() + static_cast<std::ptrdiff_t>(at + 8), body.begin() + static_cast<std::ptrdiff_t>(at + bytes),
                true);
      at += bytes;
    }
  }
  auto inValues = [&](size_t at) {
    for (LONG block : {zAt, mAt})
      if (block >= 0 && at >= static_cast<size_t>(block) && at < static_cast<size_t>(block) + 16 + 8 * size_t(n))
        return static_cast<size_t>(block) + (at - static_cast<size_t>(block)) / 8 * 8;
    return size_t(0);
  };
  for (size_t at = 4; at < out.size();) {
    if (size_t v = inValues(at)) {
      const double a = DoubleAt(in + v), b = DoubleAt(out.data() + v);
      const bool emptyA = std::isnan(a) || a < -1e38, emptyB = std::isnan(b) || b < -1e38;
      Check(emptyA ? emptyB : std::memcmp(in + v, out.data() + v, 8) == 0);
      at = v + 8;
    } else {
      Check(body[at] || in[at] == out[at]);
      ++at;
    }
  }
}

void FuzzOne(REFCLSID clsid, LONG flags, const uint8_t* data, size_t size) {
  std::vector<BYTE> bytes(data, data + size);  // exactly `size` bytes: ASan sees any overread
  Ref<IKOVAShape2> shape = vxfuzz::Create<IKOVAShape2>(clsid, IID_IKOVAShape2);
  // A seed geometry, so that a refusal has something to keep.
  std::vector<BYTE> seedBytes(44 + 4 + 32, 0);
  const int32_t counts[3] = {1, 2, 0};  // one part of (0, 0) and (1, 1)
  const double one = 1.0;
  seedBytes[0] = IsEqualGUID(clsid, CLSID_Polygon) ? 5 : 3;
  std::memcpy(&seedBytes[36], counts, 12);
  std::memcpy(&seedBytes[64], &one, 8);
  std::memcpy(&seedBytes[72], &one, 8);
  LONG n = static_cast<LONG>(seedBytes.size());
  Check(shape->ImportFromKOVAShapeEx(0, &n, seedBytes.data()) == S_OK);
  const std::vector<BYTE> before = Export(shape.get(), c_TrueCurves);

  n = static_cast<LONG>(size);
  HRESULT hr = shape->ImportFromKOVAShapeEx(flags, &n, bytes.empty() ? nullptr : bytes.data());
  Check(std::equal(bytes.begin(), bytes.end(), data));
  if (FAILED(hr) && hr != VX_E_ONE_POINT) {
    Check(Export(shape.get(), c_TrueCurves) == before);
    return;
  }
  Check(n >= 4 && static_cast<size_t>(n) <= size);
  const std::vector<BYTE> out = Export(shape.get(), c_TrueCurves);
  if (n > 4) {
    Check(out.size() == static_cast<size_t>(n));
    CheckWrittenBack(shape.get(), data, out);
  }
  // What was written reads back to itself; the older arc form and the envelope refresh run.
  Export(shape.get(), 0);
  Ref<IKOVAShape2> back = vxfuzz::Create<IKOVAShape2>(clsid, IID_IKOVAShape2);
  std::vector<BYTE> again = out;
  LONG read = static_cast<LONG>(again.size());
  hr = back->ImportFromKOVAShapeEx(0, &read, again.data());
  Check((hr == S_OK || hr == VX_E_ONE_POINT) && read == static_cast<LONG>(out.size()));
  Check(Export(back.get(), c_TrueCurves) == out);
  // A copy of an attached geometry outlives the caller's bytes.
  Ref<IClone> clone = vxfuzz::Query<IClone>(shape.get(), IID_IClone);
  Ref<IClone> copy;
  Check(clone->Clone(copy.out()) == S_OK);
  std::fill(bytes.begin(), bytes.end(), 0xA5);
  Check(Export(vxfuzz::Query<IKOVAShape2>(copy.get(), IID_IKOVAShape2).get(), c_TrueCurves) == out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (const CLSID* clsid : {&CLSID_Polyline, &CLSID_Polygon})
    for (LONG flags : {0, 2, 4, 6}) FuzzOne(*clsid, flags, data, size);
  return 0;
}

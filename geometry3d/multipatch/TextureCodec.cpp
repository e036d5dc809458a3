/*
 * Turns texture pixels into their stored bytes and back, and shrinks textures by averaging blocks
 * of pixels. Encode and Decode branch alike on the type: a type not reported as compressed is
 * copied byte for byte, c_Codec goes through deflate, and the rest are refused. The functions
 * share no state. Decode needs the raw length from its caller, since the stored bytes carry no
 * header of this codec's own.
 */
#include "geometry3d/multipatch/TextureCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "geometry3d/multipatch/MaterialBlock.h"
#include "zl/zl.h"

namespace KOVA {

namespace TextureCodec {

HRESULT Encode(int32_t type, const uint8_t* pixels, size_t rawLength, std::vector<uint8_t>& stored) {
  if (!pixels && rawLength > 0) return E_POINTER;
  try {
    if (!MaterialBlock::IsCompressedType(type)) {
      stored.assign(pixels, pixels + rawLength);
      return S_OK;
    }
    if (type != MaterialBlock::c_Codec) return E_INVALIDARG;
    // The bound is the room deflate may need at worst. ZlCompress takes it in written as the
    // capacity and puts the real length there, to which the vector is then cut.
    uint64_t bound = ZlBound(rawLength);
    if (bound == 0) return E_FAIL;
    stored.resize(static_cast<size_t>(bound));
    uint64_t written = bound;
    // The best level: textures are written once and read many times.
    if (ZlCompress(pixels, rawLength, stored.data(), &written, 9) != ZL_OK) {
      stored.clear();
      return E_FAIL;
    }
    stored.resize(static_cast<size_t>(written));
    return S_OK;
  } catch (const std::bad_alloc&) {
    stored.clear();
    return E_OUTOFMEMORY;
  }
}

HRESULT Decode(int32_t type, const uint8_t* stored, size_t storedLength, size_t rawLength, uint8_t* dest,
               size_t capacity) {
  if ((!stored && storedLength > 0) || (!dest && capacity > 0)) return E_POINTER;
  if (rawLength > capacity) return E_FAIL;
  if (!MaterialBlock::IsCompressedType(type)) {
    // Surplus stored bytes are accepted: only the first rawLength are copied.
    if (storedLength < rawLength) return E_FAIL;
    if (rawLength) std::memcpy(dest, stored, rawLength);
    return S_OK;
  }
  if (type != MaterialBlock::c_Codec) return E_FAIL;
  // The limit is rawLength, not capacity, so a longer stream cannot write past the expected size.
  // A shorter one fails the comparison.
  uint64_t written = rawLength;
  if (ZlUncompress(stored, storedLength, dest, &written) != ZL_OK || written != rawLength) return E_FAIL;
  return S_OK;
}

HRESULT Scale(int columns, int rows, int bytesPerPixel, const uint8_t* pixels, size_t length, double factor,
              int* newColumns, int* newRows, std::vector<uint8_t>& scaled) {
  if (!newColumns || !newRows) return E_POINTER;
  if (!std::isfinite(factor) || factor < 1.0) return E_INVALIDARG;
  int64_t raw = MaterialBlock::RawTextureLength(bytesPerPixel, columns, rows);
  if (raw <= 0 || (!pixels) || static_cast<uint64_t>(raw) > length) return E_INVALIDARG;
  // Five columns at factor 2 give 2; three at factor 10 give floor(0.3) = 0, raised to 1.
  const int nc = std::max(1, static_cast<int>(std::floor(columns / factor)));
  const int nr = std::max(1, static_cast<int>(std::floor(rows / factor)));
  try {
    scaled.assign(size_t(nc) * size_t(nr) * size_t(bytesPerPixel), 0);
    std::vector<uint64_t> sums(static_cast<size_t>(bytesPerPixel));
    for (int r = 0; r < nr; ++r) {
      // The box: source rows [r0, r1), columns [c0, c1), never empty.
      int64_t r0 = int64_t(r) * rows / nr, r1 = std::max(r0 + 1, int64_t(r + 1) * rows / nr);
      for (int c = 0; c < nc; ++c) {
        // Five columns into two give the boxes [0, 2) and [2, 5): neighbours share a bound, so no
        // source pixel is skipped or counted twice.
        int64_t c0 = int64_t(c) * columns / nc, c1 = std::max(c0 + 1, int64_t(c + 1) * columns / nc);
        std::fill(sums.begin(), sums.end(), 0);
        for (int64_t y = r0; y < r1; ++y)
          for (int64_t x = c0; x < c1; ++x) {
            const uint8_t* p = pixels + (y * columns + x) * bytesPerPixel;
            for (int k = 0; k < bytesPerPixel; ++k) sums[size_t(k)] += p[k];
          }
        uint64_t n = uint64_t(r1 - r0) * uint64_t(c1 - c0);
        uint8_t* out = scaled.data() + (size_t(r) * size_t(nc) + size_t(c)) * size_t(bytesPerPixel);
        // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3, not 2.
        for (int k = 0; k < bytesPerPixel; ++k) out[k] = static_cast<uint8_t>((sums[size_t(k)] + n / 2) / n);
      }
    }
  } catch (const std::bad_alloc&) {
    scaled.clear();
    return E_OUTOFMEMORY;
  }
  *newColumns = nc;
  *newRows = nr;
  return S_OK;
}

}  // namespace TextureCodec

}  // namespace KOVA

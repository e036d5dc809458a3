/*
 * Wraps the zlib-style packer and the texture codec in COM methods that check lengths, convert
 * between LONG and wider types, and turn library results into HRESULTs. The plain buffer methods
 * write into memory the caller supplies, whereas CompressTexture allocates its result, which the
 * caller hands back through ReleaseBuffer. The stored level affects Compress alone; the texture
 * methods pass neither it nor the quality to the codec.
 */
#include "geometry3d/multipatch/Compression.h"

#include <cstring>

#include "geometry3d/multipatch/MaterialBlock.h"
#include "geometry3d/multipatch/TextureCodec.h"
#include "vexa/clsid.h"
#include "zl/zl.h"

namespace KOVA {

namespace {

// The largest value a 32-bit signed LONG can hold, since sizes are reported to callers in that
// type.
constexpr uint64_t c_MaxLength = 0x7FFFFFFF;

// The raw length of a texture's pixels, or -1 when a dimension is negative or it passes 31 bits.
int64_t RawLength(LONG columns, LONG rows, LONG bytesPerPixel) {
  if (columns < 0 || rows < 0 || bytesPerPixel < 0) return -1;
  int64_t raw = int64_t(columns) * int64_t(rows) * int64_t(bytesPerPixel);
  return uint64_t(raw) > c_MaxLength ? -1 : raw;
}

}  // namespace

HRESULT Compression::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<IZlibCompression, ITextureCompression>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Compression::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Compression;
  return S_OK;
}

// ---- IZlibCompression --------------------------------------------------------------------

HRESULT Compression::GetMaxCompressedSize(LONG sourceLength, LONG* maxLength) {
  if (!maxLength) return E_POINTER;
  *maxLength = 0;
  if (sourceLength < 0) return E_INVALIDARG;
  uint64_t bound = ZlBound(uint64_t(sourceLength));
  // A bound of 0 is treated as a refusal by the library, alongside bounds too large for the LONG
  // result.
  if (bound == 0 || bound > c_MaxLength) return E_INVALIDARG;
  *maxLength = LONG(bound);
  return S_OK;
}

HRESULT Compression::Compress(LONG sourceLength, const BYTE* source, LONG* length, BYTE* destination) {
  if (!length) return E_POINTER;
  // The length is both input and output, so the capacity must be saved before the zero is written.
  // With a 1000-byte buffer and 300 packed bytes, the caller passes 1000 and gets back 300; after
  // a failure it finds 0.
  LONG capacity = *length;
  *length = 0;
  if (!source || !destination) return E_POINTER;
  if (sourceLength < 0 || capacity < 0) return E_INVALIDARG;
  uint64_t written = uint64_t(capacity);
  int r = ZlCompress(source, uint64_t(sourceLength), destination, &written, m_level);
  if (r == ZL_E_MEMORY) return E_OUTOFMEMORY;
  if (r != ZL_OK) return E_INVALIDARG;
  *length = LONG(written);
  return S_OK;
}

HRESULT Compression::put_Level(LONG level) {
  // The range includes -1, which is also the initial level; a refused value leaves the current one
  // in place.
  if (level < -1 || level > 9) return E_INVALIDARG;
  m_level = level;
  return S_OK;
}

HRESULT Compression::Uncompress(LONG packedLength, const BYTE* packed, LONG* length, BYTE* destination) {
  if (!length) return E_POINTER;
  LONG capacity = *length;
  *length = 0;
  if (!packed || !destination) return E_POINTER;
  if (packedLength < 0 || capacity < 0) return E_INVALIDARG;
  uint64_t written = uint64_t(capacity);
  int r = ZlUncompress(packed, uint64_t(packedLength), destination, &written);
  if (r == ZL_E_MEMORY) return E_OUTOFMEMORY;
  // Apart from lack of memory, every library error becomes E_FAIL here, where Compress answers
  // E_INVALIDARG.
  if (r != ZL_OK) return E_FAIL;
  *length = LONG(written);
  return S_OK;
}

// ---- ITextureCompression -----------------------------------------------------------------

HRESULT Compression::CompressTexture(LONG type, LONG columns, LONG rows, LONG bytesPerPixel, const BYTE* pixels,
                                     LONG* size, BYTE** buffer) {
  if (!size || !buffer) return E_POINTER;
  *buffer = nullptr;
  *size = 0;
  int64_t raw = RawLength(columns, rows, bytesPerPixel);
  if (raw < 0) return E_INVALIDARG;
  // Null pixels are accepted only for a texture of no bytes, such as one with zero columns.
  if (!pixels && raw > 0) return E_POINTER;
  std::vector<uint8_t> stored;
  HRESULT hr = TextureCodec::Encode(type, pixels, size_t(raw), stored);
  if (FAILED(hr)) return hr;
  if (stored.size() > c_MaxLength) return E_INVALIDARG;
  // An empty encoding still gets a one-byte allocation, so success gives a non-null buffer with
  // size 0. Both outputs are set only after the last step that can fail.
  BYTE* out = static_cast<BYTE*>(CoTaskMemAlloc(stored.empty() ? 1 : stored.size()));
  if (!out) return E_OUTOFMEMORY;
  if (!stored.empty()) std::memcpy(out, stored.data(), stored.size());
  *buffer = out;
  *size = LONG(stored.size());
  return S_OK;
}

HRESULT Compression::UncompressTexture(LONG type, LONG columns, LONG rows, LONG bytesPerPixel, LONG storedSize,
                                       const BYTE* stored, LONG capacity, BYTE* destination) {
  int64_t raw = RawLength(columns, rows, bytesPerPixel);
  // Negative sizes must be refused before the casts to size_t below, which would turn them into
  // huge lengths.
  if (raw < 0 || storedSize < 0 || capacity < 0) return E_INVALIDARG;
  return TextureCodec::Decode(type, stored, size_t(storedSize), size_t(raw), destination, size_t(capacity));
}

// Kept for later encodings; our lossless form does not read it.
HRESULT Compression::PutQuality(LONG quality) {
  if (quality < 1 || quality > 99) return E_INVALIDARG;
  m_quality = quality;
  return S_OK;
}

HRESULT Compression::GetQuality(LONG* quality) {
  if (!quality) return E_POINTER;
  *quality = m_quality;
  return S_OK;
}

HRESULT Compression::ReleaseBuffer(BYTE* buffer) {
  // Pairs with the CoTaskMemAlloc in CompressTexture; CoTaskMemFree accepts null, so releasing
  // nothing succeeds.
  CoTaskMemFree(buffer);
  return S_OK;
}

}  // namespace KOVA

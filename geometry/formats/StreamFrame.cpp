/*
 * Writes and reads a geometry's stream frame piece by piece, and the calls must follow the order
 * of the frame: version, shape buffer, then the spatial reference where there is one. Failures of
 * the stream are passed on, and the reader's version and shape are set only on success.
 */
#include "geometry/formats/StreamFrame.h"

#include <algorithm>
#include <new>

#include "obcore/obcore.h"

namespace KOVA::StreamFrame {

HRESULT WriteHeader(IStream* stream, short version, const BYTE* shape, ULONG length) {
  HRESULT hr = ObStreamWriteValue(stream, version);
  if (FAILED(hr)) return hr;
  int n = static_cast<int>(length);
  hr = ObStreamWriteValue(stream, n);
  if (FAILED(hr)) return hr;
  // With a length of 0 the shape pointer isn't used.
  return length ? ObStreamWrite(stream, reinterpret_cast<const unsigned char*>(shape), length, nullptr) : S_OK;
}

HRESULT WriteSpatialReference(IStream* stream, ISpatialReference* sr, BOOL clearDirty) {
  return SaveObject(sr, stream, clearDirty);
}

HRESULT ReadVersion(IStream* stream, short* version) {
  ULONG done = 0;
  short v = 0;
  HRESULT hr = ObStreamRead(stream, &v, sizeof v, &done);
  // Only a fault before the first byte means the end of the stream; after one byte it's a real
  // read failure.
  if (hr == STG_E_READFAULT && done == 0) return S_FALSE;
  if (FAILED(hr)) return hr;
  *version = v;
  return S_OK;
}

HRESULT ReadShape(IStream* stream, ULONG minLength, ULONG maxLength, std::vector<BYTE>& shape) {
  int n = 0;
  HRESULT hr = ObStreamReadValue(stream, n);
  if (FAILED(hr)) return hr;
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  if (n < 0 || static_cast<ULONG>(n) < minLength || static_cast<ULONG>(n) > maxLength) return STG_E_INVALIDHEADER;
  // Read in bounded pieces: a length the stream does not hold fails at its end instead of
  // allocating all it claims first.
  constexpr ULONG c_piece = 1u << 16;
  std::vector<BYTE> bytes;
  try {
    for (ULONG done = 0; done < static_cast<ULONG>(n);) {
      // A length of 150000 is read as 65536, 65536 and 18928 bytes.
      ULONG piece = std::min<ULONG>(c_piece, static_cast<ULONG>(n) - done);
      bytes.resize(done + piece);
      hr = ObStreamRead(stream, reinterpret_cast<unsigned char*>(bytes.data() + done), piece, nullptr);
      if (FAILED(hr)) return hr;
      done += piece;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Swapped in only when complete, so a failed read leaves the caller's vector as it was.
  shape.swap(bytes);
  return S_OK;
}

HRESULT ReadSpatialReference(IStream* stream, ISpatialReference** sr) {
  *sr = nullptr;
  return LoadObject(reinterpret_cast<void**>(sr), IID_ISpatialReference, stream, nullptr);
}

}  // namespace KOVA::StreamFrame

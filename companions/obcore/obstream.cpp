#include "obcore/obstream.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

constexpr bool kLittleHost = std::endian::native == std::endian::little;
// Conversion buffer for element types that cannot move straight between memory and wire.
constexpr ULONG kChunkBytes = 4096;

// Moves byteCount bytes in as many calls as the stream needs; a call that moves nothing is a
// short transfer and fails with `shortFault`.
template <class Byte, class Move>
HRESULT TransferAll(Byte* p, ULONG byteCount, ULONG* bytesDone, HRESULT shortFault, Move move) {
  ULONG total = 0;
  HRESULT hr = S_OK;
  while (total < byteCount) {
    ULONG done = 0;
    hr = move(p + total, byteCount - total, &done);
    if (FAILED(hr)) break;
    if (done == 0 || done > byteCount - total) {
      hr = shortFault;
      break;
    }
    total += done;
  }
  if (bytesDone) *bytesDone = total;
  return FAILED(hr) ? hr : S_OK;
}

HRESULT WriteAll(IStream* stream, const void* data, ULONG byteCount, ULONG* bytesDone) {
  return TransferAll(static_cast<const unsigned char*>(data), byteCount, bytesDone, STG_E_WRITEFAULT,
                     [stream](const unsigned char* p, ULONG n, ULONG* done) { return stream->Write(p, n, done); });
}

HRESULT ReadAll(IStream* stream, void* data, ULONG byteCount, ULONG* bytesDone) {
  return TransferAll(static_cast<unsigned char*>(data), byteCount, bytesDone, STG_E_READFAULT,
                     [stream](unsigned char* p, ULONG n, ULONG* done) { return stream->Read(p, n, done); });
}

// Per-element wire coding; size is the wire width.
template <class T>
struct Wire {
  static constexpr ULONG size = sizeof(T);
  static void Encode(const T& v, unsigned char* out) {
    auto bits = std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t,
                std::conditional_t<sizeof(T) == 4, uint32_t,
                std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>>(v);
    for (ULONG i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  static void Decode(const unsigned char* in, T& v) {
    using U = std::conditional_t<sizeof(T) == 8, uint64_t,
              std::conditional_t<sizeof(T) == 4, uint32_t,
              std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
    U bits = 0;
    for (ULONG i = 0; i < size; ++i) bits = static_cast<U>(bits | (static_cast<U>(in[i]) << (8 * i)));
    v = std::bit_cast<T>(bits);
  }
  // Memory and wire bytes agree, so the values can move without conversion.
  static constexpr bool direct = kLittleHost;
};

template <>
struct Wire<bool> {
  static constexpr ULONG size = 1;
  static void Encode(const bool& v, unsigned char* out) { out[0] = v ? 1 : 0; }
  static void Decode(const unsigned char* in, bool& v) { v = in[0] != 0; }
  // Reads convert: a stored byte other than 0/1 is no valid bool object.
  static constexpr bool direct = false;
};

template <>
struct Wire<GUID> {
  static constexpr ULONG size = 16;
  static void Encode(const GUID& g, unsigned char* out) {
    Wire<uint32_t>::Encode(g.Data1, out);
    Wire<uint16_t>::Encode(g.Data2, out + 4);
    Wire<uint16_t>::Encode(g.Data3, out + 6);
    std::memcpy(out + 8, g.Data4, 8);
  }
  static void Decode(const unsigned char* in, GUID& g) {
    Wire<uint32_t>::Decode(in, g.Data1);
    Wire<uint16_t>::Decode(in + 4, g.Data2);
    Wire<uint16_t>::Decode(in + 6, g.Data3);
    std::memcpy(g.Data4, in + 8, 8);
  }
  static constexpr bool direct = kLittleHost;
};

static_assert(sizeof(wchar_t) == 4 && sizeof(double) == 8 && sizeof(short) == 2 && sizeof(int) == 4);

// Moves byteCount bytes of T values between memory and the stream's little-endian wire form:
// a write when `Values` is const T, else a read. Without a direct move, values pass through a
// bounded buffer in chunks.
template <class T, class Values>
HRESULT TransferTyped(IStream* stream, Values* values, ULONG byteCount, ULONG* bytesDone) {
  using W = Wire<T>;
  constexpr bool writing = std::is_const_v<Values>;
  if (bytesDone) *bytesDone = 0;
  if (!stream) return E_POINTER;
  if (byteCount % W::size != 0) return E_INVALIDARG;
  if (byteCount == 0) return S_OK;
  if (!values) return E_POINTER;
  // bool objects already hold 0 or 1, so writing them needs no conversion.
  if constexpr (W::direct || (writing && std::is_same_v<T, bool>)) {
    if constexpr (writing)
      return WriteAll(stream, values, byteCount, bytesDone);
    else
      return ReadAll(stream, values, byteCount, bytesDone);
  } else {
    unsigned char buffer[kChunkBytes];
    constexpr ULONG perChunk = kChunkBytes / W::size;
    ULONG count = byteCount / W::size;
    ULONG total = 0;
    for (ULONG first = 0; first < count; first += perChunk) {
      ULONG n = count - first < perChunk ? count - first : perChunk;
      ULONG done = 0;
      HRESULT hr;
      if constexpr (writing) {
        for (ULONG i = 0; i < n; ++i) W::Encode(values[first + i], buffer + i * W::size);
        hr = WriteAll(stream, buffer, n * W::size, &done);
      } else {
        hr = ReadAll(stream, buffer, n * W::size, &done);
        // Only whole elements that arrived are stored.
        for (ULONG i = 0; i < done / W::size; ++i) W::Decode(buffer + i * W::size, values[first + i]);
      }
      total += done;
      if (FAILED(hr)) {
        if (bytesDone) *bytesDone = total;
        return hr;
      }
    }
    if (bytesDone) *bytesDone = total;
    return S_OK;
  }
}

}  // namespace

#define OB_STREAM_TYPE(T)                                                                      \
  HRESULT ObStreamWrite(IStream* stream, const T* values, ULONG byteCount, ULONG* bytesDone) { \
    return TransferTyped<T>(stream, values, byteCount, bytesDone);                             \
  }                                                                                            \
  HRESULT ObStreamRead(IStream* stream, T* values, ULONG byteCount, ULONG* bytesDone) {        \
    return TransferTyped<T>(stream, values, byteCount, bytesDone);                             \
  }

OB_STREAM_TYPE(short)
OB_STREAM_TYPE(int)
OB_STREAM_TYPE(unsigned int)
OB_STREAM_TYPE(double)
OB_STREAM_TYPE(char)
OB_STREAM_TYPE(unsigned char)
OB_STREAM_TYPE(bool)
OB_STREAM_TYPE(wchar_t)
OB_STREAM_TYPE(GUID)

#undef OB_STREAM_TYPE

kovaVemoraVersion ObStreamGetDocumentVersion(IStream* stream) {
  if (!stream) return kovaVemoraVersionCurrent;
  IVxDocumentVersion* dv = nullptr;
  if (FAILED(stream->QueryInterface(IID_IVxDocumentVersion, reinterpret_cast<void**>(&dv))) || !dv)
    return kovaVemoraVersionCurrent;
  LONG version = VX_DEFAULT_DOCUMENT_VERSION;
  HRESULT hr = dv->GetDocumentVersion(&version);
  dv->Release();
  if (FAILED(hr) || version == VX_DEFAULT_DOCUMENT_VERSION || version > kovaVemoraVersionCurrent)
    return kovaVemoraVersionCurrent;
  if (version < 0) return kovaVemoraVersion0;
  return static_cast<kovaVemoraVersion>(version);
}

HRESULT ObStreamSetDocumentVersion(IStream* stream, kovaVemoraVersion version) {
  if (!stream) return E_POINTER;
  IVxDocumentVersion* dv = nullptr;
  if (FAILED(stream->QueryInterface(IID_IVxDocumentVersion, reinterpret_cast<void**>(&dv))) || !dv)
    return E_NOINTERFACE;
  HRESULT hr = dv->SetDocumentVersion(static_cast<LONG>(version));
  dv->Release();
  return hr;
}

short ObStreamGetSaveVersion(LONG documentVersion, LONG entryCount, const short* table) {
  if (!table || entryCount <= 0) return 0;
  LONG index = documentVersion < 0 ? 0 : documentVersion;
  if (index > entryCount - 1) index = entryCount - 1;
  return table[index];
}

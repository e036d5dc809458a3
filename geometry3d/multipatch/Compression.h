// The compression component (CLSID_Compression): packs and unpacks multipatch buffers in zlib's
// stream format (IZlibCompression) and encodes and decodes texture pixels (ITextureCompression)
// with the texture codec. Holds only its zlib level and the texture quality.
#pragma once

#include "framework/Unknown.h"
#include "vexa/patches.h"

namespace KOVA {

class Compression : public Unknown, public IZlibCompression, public ITextureCompression {
 public:
  explicit Compression(IUnknown* outer) : Unknown(outer) {}
  Compression(const Compression&) = delete;
  Compression& operator=(const Compression&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Compression"; }
  const wchar_t* GetProgID() override { return L"\"kova.Compression\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  HRESULT GetCLSID(CLSID* out) override;

  // IZlibCompression
  HRESULT GetMaxCompressedSize(LONG sourceLength, LONG* maxLength) override;
  HRESULT Compress(LONG sourceLength, const BYTE* source, LONG* length, BYTE* destination) override;
  HRESULT put_Level(LONG level) override;
  HRESULT Uncompress(LONG packedLength, const BYTE* packed, LONG* length, BYTE* destination) override;

  // ITextureCompression
  HRESULT CompressTexture(LONG type, LONG columns, LONG rows, LONG bytesPerPixel, const BYTE* pixels, LONG* size,
                          BYTE** buffer) override;
  HRESULT UncompressTexture(LONG type, LONG columns, LONG rows, LONG bytesPerPixel, LONG storedSize,
                            const BYTE* stored, LONG capacity, BYTE* destination) override;
  HRESULT PutQuality(LONG quality) override;
  HRESULT GetQuality(LONG* quality) override;
  HRESULT ReleaseBuffer(BYTE* buffer) override;

 private:
  LONG m_level = -1;
  LONG m_quality = 75;
};

}  // namespace KOVA

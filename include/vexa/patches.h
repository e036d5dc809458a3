// Surface patches (triangle strips, fans and triangle sets), the texture persistence settings
// and the compression component that packs multipatch buffers and encodes textures.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release are
// slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
#pragma once

#include "vexa/clsid.h"
#include "vexa/geometry.h"
#include "vexa/iids.h"

// ---- Surface patches ----------------------------------------------------------------------

// Each patch class answers its own interface, whose slots are those of IGeometry. A patch is a
// sequence of 3D points (always Z aware) read as a strip, a fan or independent triangles.
struct ITriangleStrip : public IGeometry {};
struct ITriangleFan : public IGeometry {};
struct ITriangles : public IGeometry {};

VX_INTERFACE_IID(ITriangleStrip, IID_ITriangleStrip);
VX_INTERFACE_IID(ITriangleFan, IID_ITriangleFan);
VX_INTERFACE_IID(ITriangles, IID_ITriangles);

// ---- Texture settings ---------------------------------------------------------------------

// One instance per thread (CLSID_TexturePersistenceProperties): whether the multipatch shape
// export saves textures scaled down, and by what factor.
struct ITexturePersistenceProperties : public IUnknown {
  // Stored as given; the export scales only for exactly VARIANT_TRUE.
  virtual HRESULT put_SaveScaledTextures(VARIANT_BOOL save) = 0;     // 3
  virtual HRESULT get_SaveScaledTextures(VARIANT_BOOL* save) = 0;    // 4
  // 1.0 to 10.0, else E_INVALIDARG with the old factor kept (NaN included).
  virtual HRESULT put_TextureScaleFactor(double factor) = 0;         // 5
  virtual HRESULT get_TextureScaleFactor(double* factor) = 0;        // 6
};
VX_INTERFACE_IID(ITexturePersistenceProperties, IID_ITexturePersistenceProperties);

// ---- Compression --------------------------------------------------------------------------

// {914BB9DB-6BE6-4BEC-88E2-E8A050363550}
VX_DEFINE_GUID(CLSID_Compression, 0x914BB9DB, 0x6BE6, 0x4BEC, 0x88, 0xE2, 0xE8, 0xA0, 0x50, 0x36, 0x35, 0x50);
// {D0ADD32C-553B-419B-A844-2EF367277790}
VX_DEFINE_GUID(IID_IZlibCompression, 0xD0ADD32C, 0x553B, 0x419B, 0xA8, 0x44, 0x2E, 0xF3, 0x67, 0x27, 0x77, 0x90);
// {8DE60037-0E4C-4462-A8D2-47F54ABA1B26}
VX_DEFINE_GUID(IID_ITextureCompression, 0x8DE60037, 0x0E4C, 0x4462, 0xA8, 0xD2, 0x47, 0xF5, 0x4A, 0xBA, 0x1B, 0x26);

// Texture compression types of the material records: 1 and 2 store raw pixels, 3 our own
// lossless form (the raw pixels deflated). Any other value counts as compressed; a texture of
// a type this library does not decode is kept byte for byte.
enum kovaTextureCompressionType {
  kovaTextureCompressionNone = 1,
  kovaTextureCompressionNever = 2,
  kovaTextureCompressionDeflate = 3,
};

// Packs and unpacks bytes in zlib's stream format. Lengths are LONG; every output names its
// capacity, and nothing is written past it.
struct IZlibCompression : public IUnknown {
  // The largest packed length of sourceLength bytes.
  virtual HRESULT GetMaxCompressedSize(LONG sourceLength, LONG* maxLength) = 0;                      // 3
  // Packs the source into destination; *length is its capacity on the way in and the packed
  // length on the way out. E_INVALIDARG when it does not fit, with *length 0.
  virtual HRESULT Compress(LONG sourceLength, const BYTE* source, LONG* length, BYTE* destination) = 0;  // 4
  // The zlib level of later Compress calls, 0 to 9 (or -1, the library's default).
  virtual HRESULT put_Level(LONG level) = 0;                                                         // 5
  // Unpacks into destination; *length is its capacity on the way in and the unpacked length on
  // the way out. Damaged or truncated input, or output that would not fit: E_FAIL, *length 0.
  virtual HRESULT Uncompress(LONG packedLength, const BYTE* packed, LONG* length, BYTE* destination) = 0;  // 6
};
VX_INTERFACE_IID(IZlibCompression, IID_IZlibCompression);

// Encodes and decodes the pixels of a texture (rows * columns * bytes per pixel bytes, row after
// row). Obtained from the compression component by interface query.
struct ITextureCompression : public IUnknown {
  // Encodes to the given type. *buffer receives the stored bytes (the component's until
  // ReleaseBuffer) and *size their length; *size is the raw length on the way in. Types 1 and 2
  // hand back the raw pixels. A type this library does not encode: E_INVALIDARG.
  virtual HRESULT CompressTexture(LONG type, LONG columns, LONG rows, LONG bytesPerPixel, const BYTE* pixels,
                                  LONG* size, BYTE** buffer) = 0;                                     // 3
  // Decodes storedSize stored bytes into destination, which holds capacity bytes; S_OK only when
  // exactly rows * columns * bytes per pixel bytes came out and fit.
  virtual HRESULT UncompressTexture(LONG type, LONG columns, LONG rows, LONG bytesPerPixel, LONG storedSize,
                                    const BYTE* stored, LONG capacity, BYTE* destination) = 0;        // 4
  // Kept for later encodings, 1 to 99; the lossless form changes no byte by it.
  virtual HRESULT PutQuality(LONG quality) = 0;                                                       // 5
  virtual HRESULT GetQuality(LONG* quality) = 0;                                                      // 6
  // Frees a buffer that CompressTexture handed out.
  virtual HRESULT ReleaseBuffer(BYTE* buffer) = 0;                                                    // 7
};
VX_INTERFACE_IID(ITextureCompression, IID_ITextureCompression);

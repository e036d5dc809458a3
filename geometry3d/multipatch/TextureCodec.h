// Texture pixels encoded and decoded, and textures scaled down, on plain bytes. Pixels are
// rows * columns * bytes per pixel bytes, row after row.
//
// Type 3 is our own lossless form: the raw pixels deflated. It never degrades a texture, so a
// quality setting changes no byte of it. Types 1 and 2 are the raw pixels themselves. Any other
// type is one this library does not decode: its bytes are kept as they are, and decoding them
// fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexa/platform/windows.h"

namespace KOVA {

namespace TextureCodec {

// The stored form of the raw pixels under the type. E_INVALIDARG for a type we do not encode,
// E_OUTOFMEMORY, E_FAIL when the deflate layer refuses.
HRESULT Encode(int32_t type, const uint8_t* pixels, size_t rawLength, std::vector<uint8_t>& stored);

// Decodes into dest, which holds capacity bytes; S_OK only when exactly rawLength bytes came out
// and rawLength <= capacity. A stored raw texture shorter than rawLength, damaged deflated
// bytes, or an undecoded type: E_FAIL, and dest is left as far as it was written.
HRESULT Decode(int32_t type, const uint8_t* stored, size_t storedLength, size_t rawLength, uint8_t* dest,
               size_t capacity);

// Scales a texture down by factor (1.0 to any finite larger value) with a box filter: the new
// dimensions are floor(dimension / factor), at least 1, and each new pixel is the rounded mean
// of the source pixels its box covers, channel by channel. Factor 1.0 gives the pixels back
// unchanged. A NaN, infinite or smaller factor, or pixels shorter than the dimensions say:
// E_INVALIDARG.
HRESULT Scale(int columns, int rows, int bytesPerPixel, const uint8_t* pixels, size_t length, double factor,
              int* newColumns, int* newRows, std::vector<uint8_t>& scaled);

}  // namespace TextureCodec

}  // namespace KOVA

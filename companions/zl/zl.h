// A narrow layer over the deflate library: the bound of a compressed size, compression at a
// level and decompression into a buffer of known capacity. No type of the library crosses this
// header; every function answers a ZlResult and writes nothing past the capacity it is given.
#pragma once

#include <cstddef>
#include <cstdint>

// The library's default trade of speed for size.
inline constexpr int ZL_DEFAULT_LEVEL = -1;

enum ZlResult : int {
  ZL_OK = 0,
  ZL_E_NULL = 1,      // a required pointer is null
  ZL_E_LEVEL = 2,     // a level outside -1 (the library's default) to 9
  ZL_E_CAPACITY = 3,  // the output does not fit the capacity
  ZL_E_DATA = 4,      // the input is not a complete deflate stream
  ZL_E_MEMORY = 5,
  ZL_E_SIZE = 6,      // a length beyond what the library takes in one call
};

// The largest compressed size of `length` bytes; 0 when `length` is beyond one call.
uint64_t ZlBound(uint64_t length);

// Compresses `length` bytes of `source` into `dest`; `*destLength` is the capacity on entry and
// the bytes written on success (0 on failure).
int ZlCompress(const void* source, uint64_t length, void* dest, uint64_t* destLength, int level);

// Decompresses `length` bytes of `source` into `dest`; `*destLength` is the capacity on entry
// and the bytes written on success (0 on failure). An output longer than the capacity is
// ZL_E_CAPACITY and a truncated or damaged input ZL_E_DATA.
int ZlUncompress(const void* source, uint64_t length, void* dest, uint64_t* destLength);

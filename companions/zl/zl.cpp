/*
 * Each call refuses bad pointers, levels and lengths before zlib runs, then turns zlib's status
 * into a ZlResult. The two working functions read the capacity out of *destLength and zero it at
 * once, so that the early returns after that point already report nothing written, and only
 * success puts a count back. Lengths and capacities arrive as 64-bit values and are held to
 * c_maxCall before they are narrowed to zlib's own types.
 */
#include "zl/zl.h"

#include <limits>

#include <zlib.h>

namespace {

// The smaller of the two zlib integer limits, since lengths go through uLong in one call and uInt
// in another. Where uLong has 64 bits, uInt decides and the limit is 4294967295.
constexpr uint64_t c_maxCall = std::numeric_limits<uLong>::max() < std::numeric_limits<uInt>::max()
                                   ? std::numeric_limits<uLong>::max()
                                   : std::numeric_limits<uInt>::max();

}  // namespace

// An answer of 0 cannot be mistaken for a real bound: zlib's bound is above zero even for an empty
// input, because the stream has a header and a trailer.
uint64_t ZlBound(uint64_t length) {
  if (length > c_maxCall) return 0;
  return compressBound(static_cast<uLong>(length));
}

int ZlCompress(const void* source, uint64_t length, void* dest, uint64_t* destLength, int level) {
  if (destLength == nullptr) return ZL_E_NULL;
  const uint64_t capacity = *destLength;
  *destLength = 0;
  if ((source == nullptr && length != 0) || (dest == nullptr && capacity != 0)) return ZL_E_NULL;
  if (level < -1 || level > 9) return ZL_E_LEVEL;
  if (length > c_maxCall) return ZL_E_SIZE;
  // A capacity above the limit is cut down rather than refused: offering zlib less room than the
  // caller has cannot cause an overrun.
  uLongf written = static_cast<uLongf>(capacity > c_maxCall ? c_maxCall : capacity);
  // Stands in for a null source of length 0, so that zlib gets a readable address although it
  // reads no byte from it.
  static const Bytef empty = 0;
  const int rc = compress2(static_cast<Bytef*>(dest), &written,
                           source == nullptr ? &empty : static_cast<const Bytef*>(source),
                           static_cast<uLong>(length), level);
  if (rc == Z_BUF_ERROR) return ZL_E_CAPACITY;
  if (rc == Z_MEM_ERROR) return ZL_E_MEMORY;
  if (rc != Z_OK) return ZL_E_LEVEL;
  *destLength = written;
  return ZL_OK;
}

int ZlUncompress(const void* source, uint64_t length, void* dest, uint64_t* destLength) {
  if (destLength == nullptr) return ZL_E_NULL;
  const uint64_t capacity = *destLength;
  *destLength = 0;
  if (source == nullptr || (dest == nullptr && capacity != 0)) return ZL_E_NULL;
  if (length > c_maxCall) return ZL_E_SIZE;
  // The library cannot tell a short output buffer from a short input stream; inflating by hand
  // tells them apart.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return ZL_E_MEMORY;
  stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source));
  stream.avail_in = static_cast<uInt>(length);
  Bytef scratch = 0;
  // A null destination is let through only with capacity 0; scratch then gives inflate a non-null
  // address, and avail_out of 0 keeps it from being written.
  stream.next_out = dest == nullptr ? &scratch : static_cast<Bytef*>(dest);
  stream.avail_out = static_cast<uInt>(capacity > c_maxCall ? c_maxCall : capacity);
  // Z_FINISH asks for the whole stream in this one call, so only Z_STREAM_END counts as success.
  const int rc = inflate(&stream, Z_FINISH);
  const uint64_t written = stream.total_out;
  int result = ZL_E_DATA;
  if (rc == Z_STREAM_END) {
    *destLength = written;
    result = ZL_OK;
  } else if (rc == Z_MEM_ERROR) {
    result = ZL_E_MEMORY;
  } else if (rc == Z_BUF_ERROR && stream.avail_out == 0) {
    // The output is full: the stream is longer than the capacity when one more byte would come
    // out of it, else the input ended early.
    Bytef probe = 0;
    // Example: a stream of 10 bytes into a capacity of 8 fills the output, and the probe then
    // receives the ninth byte, giving ZL_E_CAPACITY. If the input stops right after those 8 bytes,
    // the probe stays unfilled and the answer is ZL_E_DATA.
    stream.next_out = &probe;
    stream.avail_out = 1;
    const int more = inflate(&stream, Z_FINISH);
    result = (more == Z_OK || more == Z_STREAM_END || more == Z_BUF_ERROR) && stream.avail_out == 0 ? ZL_E_CAPACITY
                                                                                                     : ZL_E_DATA;
  }
  inflateEnd(&stream);
  return result;
}

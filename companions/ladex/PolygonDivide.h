// Division of a drawing buffer's polygon records into pieces the device can fill.
#pragma once

#include <cstdint>

namespace Ladex {

// Divides the polygon records of the drawing buffer *buffer (size bytes used of capacity) into
// pieces below limit bytes, in place or in a new buffer it hands back, and writes the new size
// to *outSize. Answers a negative value when it does not divide: this kernel has no division
// of its own, so it always answers -1 and leaves everything as it was; the caller's trapezoid
// dicer then decides.
int32_t PolygonDivide(int32_t limit, unsigned char** buffer, int32_t capacity, int32_t size, int32_t* outSize);

}  // namespace Ladex

/*
 * Turns down every request without reading its arguments, so *outSize stays unset.
 */
#include "ladex/PolygonDivide.h"

namespace Ladex {

int32_t PolygonDivide(int32_t, unsigned char**, int32_t, int32_t, int32_t*) { return -1; }

}  // namespace Ladex

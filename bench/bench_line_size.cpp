// The line's object size for the new/delete floor of bench_line.cpp. A translation unit of its
// own: the library's class headers and the client's ComPtr cannot meet in one.
#include <cstddef>

#include "geometry/segments/Line.h"

namespace benchline {
extern const std::size_t c_LineBytes = sizeof(KOVA::Line);
}  // namespace benchline

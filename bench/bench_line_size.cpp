// The line's object size for the new/delete floor of bench_line.cpp, and a line made the way
// the library's own code makes one: a new-expression of the class, without the class factory.
// A translation unit of its own: the library's class headers and the client's ComPtr cannot
// meet in one. The line comes from the static archives, the same code that libVexa.so holds.
#include <cstddef>
#include <new>

#include "geometry/segments/Line.h"

namespace benchline {
extern const std::size_t c_LineBytes = sizeof(KOVA::Line);

// An empty line with its count of construction, as ILine; null when there is no memory.
ILine* NewLine() {
  KOVA::Line* line = new (std::nothrow) KOVA::Line(static_cast<IUnknown*>(nullptr));
  return line ? line->AsLine() : nullptr;
}
}  // namespace benchline

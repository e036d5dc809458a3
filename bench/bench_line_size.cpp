// The line's object size for the new/delete floor of bench_line.cpp, a line made the way the
// library's own code makes one (a new-expression of the class, without the class factory), and
// the line heap's block for the memory count of bench_polycurve.cpp.
// A translation unit of its own: the library's class headers and the client's ComPtr cannot
// meet in one. The line comes from the static archives, the same code that libVexa.so holds.
#include <cstddef>
#include <new>

#include "geometry/segments/Line.h"
#include "obcore/obheap.h"

namespace benchline {
extern const std::size_t c_LineBytes = sizeof(KOVA::Line);
// A block of the line heap holds the line and the heap's link word, rounded to the alignment of
// any scalar, as the heap's range lays its blocks out.
extern const std::size_t c_LineBlockBytes =
    (sizeof(KOVA::Line) + ObBlockRange::kLinkBytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);
extern const std::size_t c_LineHeapBlocks = KOVA::Line::s_cFixedBlockLines;

// An empty line with its count of construction, as ILine; null when there is no memory.
ILine* NewLine() {
  KOVA::Line* line = new (std::nothrow) KOVA::Line(static_cast<IUnknown*>(nullptr));
  return line ? line->AsLine() : nullptr;
}
}  // namespace benchline

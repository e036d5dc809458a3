// Position texts: the values of one `pos`, `coordinates` tuple or `posList`, parsed in place
// into coordinate records and written from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vexa/wks.h"

namespace KOVA::gml {

// The most positions one list may hold; a longer list is refused (message 307).
inline constexpr uint64_t c_maxListPositions = uint64_t{1} << 24;

// Positions read from texts: X and Y, and Z when the texts hold three values a position.
struct Positions {
  std::vector<WKSPoint> xy;
  std::vector<double> z;  // one a position when read with dimension 3, else empty
  void Clear() {
    xy.clear();
    z.clear();
  }
};

// Appends the positions of a list text to `out`. Delimiter 0 (`pos`, `posList`): values and
// positions separated by blanks; 1 (`coordinates`): a position's values by commas, positions
// by blanks. Dimension 2 or 3 values a position, Y first when swapped (Z stays last). Only
// blanks, digits, '.', '-', 'e', 'E', 'N', 'a' (and ',' for delimiter 1) may appear.
// Answers 0, or the message that refuses the text (307; 234 for another delimiter); `out`
// is unchanged then. Z read behind positions that had none leaves 0 in their place. `exact`, when not 0, is the number of positions the text must hold.
unsigned short ParseList(std::wstring_view text, int delimiter, int dimension, bool swap, Positions& out,
                         uint64_t exact = 0);

// Whether every coordinate can be written: NaN can, an infinity cannot.
bool Writable(const WKSPoint* points, size_t count);
// Appends the list text of the points (in reverse order when asked): delimiter 0 or 1 as
// above, Y first when swapped, numbers in their shortest round-trip text, exponent unsigned.
void AppendList(std::wstring& out, const WKSPoint* points, size_t count, int delimiter, bool swap, bool reverse);

}  // namespace KOVA::gml

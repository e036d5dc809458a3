#include "gml/GmlLists.h"

#include <charconv>
#include <cmath>
#include <string>

#include "framework/NumericConstants.h"
#include "xml/xmltext.h"

namespace KOVA::gml {

namespace {

inline constexpr unsigned short c_msgPosition = 307;
inline constexpr unsigned short c_msgDelimiter = 234;
inline constexpr size_t c_maxNumberChars = 400;  // no number's text needs more

// The list's characters: blanks, digits, '.', '-', 'e', 'E', 'N', 'a' (and ',' in a comma list).
bool Allowed(wchar_t c, bool comma) {
  return (c >= L'0' && c <= L'9') || c == L' ' || c == L'.' || c == L'-' || c == L'e' || c == L'E' || c == L'N' ||
         c == L'a' || (comma && c == L',');
}

// One value's text, ASCII already checked; false when it is no number.
bool Number(const char* first, const char* last, double* value) {
  const size_t n = static_cast<size_t>(last - first);
  if (n == 0 || n > c_maxNumberChars) return false;
  if (n == 3 && first[0] == 'N' && first[1] == 'a' && first[2] == 'N') {
    *value = NumericConstants::TheNaN;
    return true;
  }
  // from_chars reads "nan" spellings of its own; a number starts with a digit, '.' or '-'.
  if (!((*first >= '0' && *first <= '9') || *first == '.' || *first == '-')) return false;
  if (*first == '-' && (first + 1 == last || !((first[1] >= '0' && first[1] <= '9') || first[1] == '.'))) return false;
  double parsed = 0;
  auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last) return false;
  *value = parsed;
  return true;
}

// Calls f(first, last) on each token between separators (runs of them and those at the ends
// separate nothing); false as soon as f is.
template <class F>
bool EachToken(const char* p, const char* end, char separator, F&& f) {
  while (p < end) {
    while (p < end && *p == separator) ++p;
    if (p == end) break;
    const char* q = p;
    while (q < end && *q != separator) ++q;
    if (!f(p, q)) return false;
    p = q;
  }
  return true;
}

void Store(Positions& out, size_t at, const double* values, int dimension, bool swap) {
  out.xy[at] = swap ? WKSPoint{values[1], values[0]} : WKSPoint{values[0], values[1]};
  if (dimension == 3) out.z[at] = values[2];
}

}  // namespace

unsigned short ParseList(std::wstring_view text, int delimiter, int dimension, bool swap, Positions& out,
                         uint64_t exact) {
  if (delimiter != 0 && delimiter != 1) return c_msgDelimiter;
  if (dimension != 2 && dimension != 3) return c_msgPosition;
  const bool comma = delimiter == 1;
  // One pass checks the characters and narrows them, so that the numbers parse in place.
  std::string narrow(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    if (!Allowed(text[i], comma)) return c_msgPosition;
    narrow[i] = static_cast<char>(text[i]);
  }
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  // Count first, in 64 bits: values for a blank list, tuples for a comma list.
  uint64_t tokens = 0;
  EachToken(begin, end, ' ', [&](const char*, const char*) {
    ++tokens;
    return true;
  });
  const uint64_t positions = comma ? tokens : tokens / static_cast<uint64_t>(dimension);
  if (!comma && tokens % static_cast<uint64_t>(dimension) != 0) return c_msgPosition;
  if (positions > c_maxListPositions || (exact != 0 && positions != exact)) return c_msgPosition;

  const size_t base = out.xy.size();
  const bool withZ = dimension == 3;
  out.xy.resize(base + static_cast<size_t>(positions));
  if (withZ) out.z.resize(base + static_cast<size_t>(positions));
  size_t at = base;
  double values[3];
  int filled = 0;
  const bool ok = EachToken(begin, end, ' ', [&](const char* first, const char* last) {
    if (!comma) {
      if (!Number(first, last, &values[filled])) return false;
      if (++filled == dimension) {
        Store(out, at++, values, dimension, swap);
        filled = 0;
      }
      return true;
    }
    // A tuple: exactly `dimension` values between commas.
    int count = 0;
    const char* start = first;
    for (const char* p = first; p <= last; ++p) {
      if (p < last && *p != ',') continue;
      if (count == dimension || !Number(start, p, &values[count])) return false;
      ++count;
      start = p + 1;
    }
    if (count != dimension) return false;
    Store(out, at++, values, dimension, swap);
    return true;
  });
  if (!ok) {
    out.xy.resize(base);
    if (withZ) out.z.resize(base);
    return c_msgPosition;
  }
  return 0;
}

bool Writable(const WKSPoint* points, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (std::isinf(points[i].X) || std::isinf(points[i].Y)) return false;
  return true;
}

void AppendList(std::wstring& out, const WKSPoint* points, size_t count, int delimiter, bool swap, bool reverse) {
  const wchar_t inner = delimiter == 1 ? L',' : L' ';
  char buffer[vxxml::c_doubleTextChars];
  out.reserve(out.size() + count * 24);
  auto append = [&](double v) {
    const size_t n = vxxml::FormatDouble(v, vxxml::Exponent::Bare, buffer);
    for (size_t k = 0; k < n; ++k) out.push_back(static_cast<wchar_t>(buffer[k]));
  };
  for (size_t i = 0; i < count; ++i) {
    const WKSPoint& p = points[reverse ? count - 1 - i : i];
    if (i > 0) out.push_back(L' ');
    append(swap ? p.Y : p.X);
    out.push_back(inner);
    append(swap ? p.X : p.Y);
  }
}

}  // namespace KOVA::gml

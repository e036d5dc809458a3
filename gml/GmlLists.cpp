#include "gml/GmlLists.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <memory>
#include <string>

#include "framework/NumericConstants.h"
#include "xml/xmltext.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KOVA::gml {

namespace {

inline constexpr unsigned short c_msgPosition = 307;
inline constexpr unsigned short c_msgDelimiter = 234;
inline constexpr size_t c_maxNumberChars = 400;  // no number's text needs more

// Whether a narrowed character may stand in a list: blanks, digits, '.', '-', 'e', 'E', 'N',
// 'a' (and ',' in a comma list). Bitwise, without a branch or a table, so that the loop over a
// text runs many characters at a time.
inline unsigned Allowed(unsigned char c, unsigned comma) {
  return static_cast<unsigned>(static_cast<unsigned char>(c - '0') < 10) | (c == ' ') | (c == '.') | (c == '-') |
         (c == 'e') | (c == 'E') | (c == 'N') | (c == 'a') | (comma & (c == ','));
}

struct NarrowScan {
  bool refused = false;
  uint64_t tokens = 0;
};

// Narrows n units into `to`: whether one is no list character, and how many tokens the blanks
// separate. `previousBlank` tells whether the unit before the first was a blank (or none).
NarrowScan NarrowTail(const wchar_t* text, size_t n, bool comma, char* to, bool previousBlank) {
  NarrowScan scan;
  const unsigned commaBit = comma ? 1u : 0u;
  for (size_t i = 0; i < n; ++i) {
    const auto u = static_cast<uint32_t>(text[i]);
    const auto c = static_cast<unsigned char>(u);
    scan.refused |= u > 127 || !Allowed(c, commaBit);
    const bool blank = u == ' ';
    scan.tokens += previousBlank && !blank ? 1 : 0;
    previousBlank = blank;
    to[i] = static_cast<char>(c);
  }
  return scan;
}

// The set bits of a 16-bit mask, without the library call a processor lacking POPCNT needs.
inline uint64_t BitCount16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

NarrowScan Narrow(const wchar_t* text, size_t n, bool comma, char* to) {
  size_t i = 0;
  NarrowScan scan;
#if defined(__SSE2__) && WCHAR_MAX > 0xFFFF
  // Units packed with saturation: anything above 127 becomes a byte of 128 or more, or 0, and
  // neither is a list character.
  const __m128i zeroChar = _mm_set1_epi8('0'), nineChar = _mm_set1_epi8('9');
  const __m128i blankChar = _mm_set1_epi8(' ');
  const __m128i others[] = {_mm_set1_epi8('.'), _mm_set1_epi8('-'), _mm_set1_epi8('e'), _mm_set1_epi8('E'),
                            _mm_set1_epi8('N'), _mm_set1_epi8('a')};
  const __m128i commaChar = _mm_set1_epi8(comma ? ',' : ' ');
  __m128i bad = _mm_setzero_si128();
  unsigned previousBlank = 1;  // bit 0: the unit before the block was a blank (or there was none)
  for (; i + 16 <= n; i += 16) {
    const auto* p = reinterpret_cast<const __m128i*>(text + i);
    const __m128i a = _mm_packs_epi32(_mm_loadu_si128(p), _mm_loadu_si128(p + 1));
    const __m128i b = _mm_packs_epi32(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3));
    const __m128i bytes = _mm_packus_epi16(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
    const __m128i digit = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, zeroChar), bytes),
                                        _mm_cmpeq_epi8(_mm_min_epu8(bytes, nineChar), bytes));
    const __m128i blank = _mm_cmpeq_epi8(bytes, blankChar);
    __m128i ok = _mm_or_si128(digit, _mm_or_si128(blank, _mm_cmpeq_epi8(bytes, commaChar)));
    for (const __m128i& c : others) ok = _mm_or_si128(ok, _mm_cmpeq_epi8(bytes, c));
    bad = _mm_or_si128(bad, _mm_andnot_si128(ok, _mm_set1_epi8(-1)));
    // A token starts at a unit that is no blank behind one that is.
    const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
    const unsigned before = ((blanks << 1) | previousBlank) & 0xFFFFu;
    scan.tokens += BitCount16(~blanks & before & 0xFFFFu);
    previousBlank = (blanks >> 15) & 1u;
  }
  scan.refused = _mm_movemask_epi8(bad) != 0;
  const bool tailPreviousBlank = i == 0 || previousBlank != 0;
#else
  const bool tailPreviousBlank = true;
#endif
  const NarrowScan tail = NarrowTail(text + i, n - i, comma, to + i, tailPreviousBlank);
  scan.refused = scan.refused || tail.refused;
  scan.tokens += tail.tokens;
  return scan;
}

// The powers of ten a double holds exactly.
inline constexpr double c_exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of a value, read without from_chars: [-]digits[.digits][(e|E)[-]digits] of at
// most 19 digits whose digits make an integer of at most 2^53 and whose power of ten is at most 22
// either way. Both are then exact doubles, and one multiplication or division rounds their
// product or quotient once, to the nearest double: the same bits from_chars gives. Anything
// else answers null and is left to from_chars, which also decides what is refused.
const char* ExactShortNumber(const char* first, const char* last, char separator, double* value) {
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0, fraction = 0;
  for (; p < last && *p >= '0' && *p <= '9'; ++p, ++count) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  if (p < last && *p == '.') {
    for (++p; p < last && *p >= '0' && *p <= '9'; ++p, ++count, ++fraction)
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (count == 0 || count > 19) return nullptr;
  int exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool down = q < last && *q == '-';
    if (down) ++q;
    int expDigits = 0;
    for (; q < last && *q >= '0' && *q <= '9' && expDigits < 4; ++q, ++expDigits) exponent = exponent * 10 + (*q - '0');
    if (expDigits == 0 || (q < last && *q >= '0' && *q <= '9')) return nullptr;
    if (down) exponent = -exponent;
    p = q;
  }
  if (p < last && *p != ' ' && *p != separator) return nullptr;
  const int power = exponent - fraction;
  if (digits > (uint64_t{1} << 53) || power < -22 || power > 22) return nullptr;
  double v = static_cast<double>(digits);
  v = power < 0 ? v / c_exactPowers[-power] : v * c_exactPowers[power];
  *value = negative ? -v : v;
  return p;
}

// One value at the start of [first, last): its text runs to the next separator or the end.
// Answers the end of the value's text, or null when it is no number. ASCII already checked.
const char* Number(const char* first, const char* last, char separator, double* value) {
  if (last - first >= 3 && first[0] == 'N' && first[1] == 'a' && first[2] == 'N' &&
      (last - first == 3 || first[3] == ' ' || first[3] == separator)) {
    *value = NumericConstants::TheNaN;
    return first + 3;
  }
  // from_chars reads "nan" spellings of its own; a number starts with a digit, '.' or '-'.
  if (first == last || !((*first >= '0' && *first <= '9') || *first == '.' || *first == '-')) return nullptr;
  if (*first == '-' && (first + 1 == last || !((first[1] >= '0' && first[1] <= '9') || first[1] == '.'))) return nullptr;
  if (const char* end = ExactShortNumber(first, last, separator, value)) return end;
  double parsed = 0;
  const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ec != std::errc() || static_cast<size_t>(result.ptr - first) > c_maxNumberChars) return nullptr;
  if (result.ptr != last && *result.ptr != ' ' && *result.ptr != separator) return nullptr;
  *value = parsed;
  return result.ptr;
}

// Appends a position into room reserved for it.
void Store(Positions& out, const double* values, int dimension, bool swap) {
  out.xy.push_back(swap ? WKSPoint{values[1], values[0]} : WKSPoint{values[0], values[1]});
  if (dimension == 3) out.z.push_back(values[2]);
}

}  // namespace

unsigned short ParseList(std::wstring_view text, int delimiter, int dimension, bool swap, Positions& out,
                         uint64_t exact) {
  if (delimiter != 0 && delimiter != 1) return c_msgDelimiter;
  if (dimension != 2 && dimension != 3) return c_msgPosition;
  const bool comma = delimiter == 1;
  // One pass narrows the text (so that the numbers parse in place), checks its characters and
  // counts the tokens between blanks (values of a blank list, tuples of a comma list), in 64
  // bits; sixteen characters at a time where the processor has SSE2.
  const size_t n = text.size();
  std::unique_ptr<char[]> narrow(new char[n + 1]);
  char* const chars = narrow.get();
  const NarrowScan scan = Narrow(text.data(), n, comma, chars);
  const bool refused = scan.refused;
  const uint64_t tokens = scan.tokens;
  if (refused) return c_msgPosition;
  const uint64_t positions = comma ? tokens : tokens / static_cast<uint64_t>(dimension);
  if (!comma && tokens % static_cast<uint64_t>(dimension) != 0) return c_msgPosition;
  if (positions > c_maxListPositions || (exact != 0 && positions != exact)) return c_msgPosition;

  const size_t base = out.xy.size();
  const size_t zBase = out.z.size();
  const bool withZ = dimension == 3;
  // Room for the positions, growing geometrically: lists appended part after part stay linear.
  const size_t need = base + static_cast<size_t>(positions);
  if (out.xy.capacity() < need) out.xy.reserve(std::max(need, 2 * out.xy.capacity()));
  // Z for the positions read, behind X and Y of those before (a caller appending to Z-less
  // positions fills the gap); nothing for an empty list.
  if (withZ && positions > 0) {
    if (out.z.capacity() < need) out.z.reserve(std::max(need, 2 * out.z.capacity()));
    out.z.resize(base);
  }
  // Values one after the other: blanks between the values of a blank list and between the
  // tuples of a comma list, one comma between the values of a tuple.
  const char* p = chars;
  const char* const end = p + n;
  const char separator = comma ? ',' : ' ';
  double values[3];
  bool ok = true;
  while (ok) {
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    for (int k = 0; k < dimension && ok; ++k) {
      if (comma && k > 0) {
        if (p == end || *p != ',') {
          ok = false;
          break;
        }
        ++p;
      } else if (k > 0) {
        while (p < end && *p == ' ') ++p;
      }
      const char* next = Number(p, end, separator, &values[k]);
      ok = next != nullptr;
      p = next;
    }
    // A tuple holds exactly `dimension` values.
    if (ok && comma && p < end && *p != ' ') ok = false;
    if (ok) Store(out, values, dimension, swap);
  }
  if (!ok) {
    out.xy.resize(base);
    out.z.resize(zBase);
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

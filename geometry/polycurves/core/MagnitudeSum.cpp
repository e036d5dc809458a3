#include "geometry/polycurves/core/MagnitudeSum.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

namespace KOVA::PolyCore {

int CompareMagnitudes(const void* a, const void* b) {
  double x = std::fabs(*static_cast<const double*>(a)), y = std::fabs(*static_cast<const double*>(b));
  if (x > y) return 1;
  if (y > x) return -1;
  return 0;
}

namespace {

// The bits of |x|: for every double that is not NaN their order as integers is the order of
// the magnitudes.
inline uint64_t MagnitudeKey(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits & 0x7FFFFFFFFFFFFFFFull;
}

// Insertion sort by magnitude: stable, since a term moves only past larger magnitudes.
inline void InsertionSortByMagnitude(double* a, size_t n) {
  for (size_t i = 1; i < n; ++i) {
    const double t = a[i];
    const uint64_t k = MagnitudeKey(t);
    size_t j = i;
    for (; j > 0 && MagnitudeKey(a[j - 1]) > k; --j) a[j] = a[j - 1];
    a[j] = t;
  }
}

constexpr size_t c_InsertionRun = 32;
constexpr int c_MaxDigitBits = 11;
// A prefix of the count's bit width and one more, for counts below 2^32.
constexpr int c_MaxPasses = 3;
constexpr size_t c_HistogramCounts = size_t{c_MaxPasses} << c_MaxDigitBits;

// Adds a[0, n) to sum by increasing magnitude, equal magnitudes in their given order; minKey and
// maxKey bound the terms' magnitude keys. a and tmp (room for n) are both overwritten, hist holds
// c_HistogramCounts counts.
//
// Least-significant-digit radix passes order the terms by a prefix of their keys above the
// smallest: as many bits as the count's width and one more, so that terms seldom share a
// prefix and the low mantissa bits cost no pass. Each run that still shares one is finished by
// insertion or, when long, by this same sum over its lower bits, and added as soon as it is in
// order. Each level leaves fewer bits for its runs, so the recursion ends within six levels.
void AddByMagnitude(double* a, double* tmp, size_t n, uint64_t minKey, uint64_t maxKey, uint32_t* hist,
                    double& sum) {
  const int spanBits = static_cast<int>(std::bit_width(maxKey - minKey));
  const int wanted = std::min(spanBits, static_cast<int>(std::bit_width(n)) + 1);
  const int passes = (wanted + c_MaxDigitBits - 1) / c_MaxDigitBits;
  const int digit = passes == 0 ? 0 : (wanted + passes - 1) / passes;
  const int low = std::max(0, spanBits - passes * digit);
  const size_t buckets = size_t{1} << digit;
  const uint64_t mask = buckets - 1;
  auto keyOf = [minKey](double x) { return MagnitudeKey(x) - minKey; };
  std::fill(hist, hist + passes * buckets, 0u);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = keyOf(a[i]) >> low;
    for (int d = 0; d < passes; ++d) ++hist[d * buckets + ((k >> (d * digit)) & mask)];
  }
  double* src = a;
  double* dst = tmp;
  for (int d = 0; d < passes; ++d) {
    uint32_t* h = hist + d * buckets;
    const int shift = low + d * digit;
    // A digit every term shares moves nothing.
    if (h[(keyOf(src[0]) >> shift) & mask] == n) continue;
    uint32_t start = 0;
    for (size_t b = 0; b < buckets; ++b) {
      const uint32_t c = h[b];
      h[b] = start;
      start += c;
    }
    for (size_t i = 0; i < n; ++i) dst[h[(keyOf(src[i]) >> shift) & mask]++] = src[i];
    std::swap(src, dst);
  }
  // dst is free now: the runs' scratch, at their own offsets.
  for (size_t i = 0; i < n;) {
    const uint64_t prefix = keyOf(src[i]) >> low;
    size_t j = i + 1;
    while (j < n && keyOf(src[j]) >> low == prefix) ++j;
    const size_t r = j - i;
    if (r > c_InsertionRun) {
      uint64_t lo = ~uint64_t{0}, hi = 0;
      for (size_t q = i; q < j; ++q) {
        lo = std::min(lo, MagnitudeKey(src[q]));
        hi = std::max(hi, MagnitudeKey(src[q]));
      }
      if (lo == hi) {
        for (size_t q = i; q < j; ++q) sum += src[q];
      } else {
        AddByMagnitude(src + i, dst + i, r, lo, hi, hist, sum);
      }
    } else if (r == 1) {
      sum += src[i];
    } else {
      InsertionSortByMagnitude(src + i, r);
      for (size_t q = i; q < j; ++q) sum += src[q];
    }
    i = j;
  }
}

// Few terms, or terms all of one magnitude, need no radix pass: their sum is taken in place,
// after an insertion sort.
bool SumsInPlace(size_t m, uint64_t minKey, uint64_t maxKey) { return m <= c_InsertionRun || minKey == maxKey; }

double SumInPlace(double* terms, size_t m, uint64_t minKey, uint64_t maxKey) {
  if (minKey != maxKey) InsertionSortByMagnitude(terms, m);
  double sum = 0.0;
  for (size_t i = 0; i < m; ++i) sum += terms[i];
  return sum;
}

}  // namespace

// The order is CompareMagnitudes' with ties kept in their given order (a stable sort), reached
// by radix sorting. Exact zeros change no sum that starts at +0 and a NaN makes every order's
// sum NaN, so neither enters the sort.
double MagnitudeSum(double* terms, size_t n, double* scratch) {
  size_t m = 0;
  uint64_t minKey = ~uint64_t{0}, maxKey = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = terms[i];
    if (std::isnan(t)) return t;
    if (t == 0.0) continue;
    terms[m++] = t;
    minKey = std::min(minKey, MagnitudeKey(t));
    maxKey = std::max(maxKey, MagnitudeKey(t));
  }
  if (SumsInPlace(m, minKey, maxKey)) return SumInPlace(terms, m, minKey, maxKey);
  std::unique_ptr<double[]> own(scratch ? nullptr : new double[m]);
  std::unique_ptr<uint32_t[]> hist(new uint32_t[c_HistogramCounts]);
  double sum = 0.0;
  AddByMagnitude(terms, scratch ? scratch : own.get(), m, minKey, maxKey, hist.get(), sum);
  return sum;
}

double MagnitudeSummer::Sum(SumScratch& scratch) {
  const size_t m = m_terms.Size();
  if (!m_nan && !SumsInPlace(m, m_minKey, m_maxKey)) {
    scratch.terms.Reserve(m);
    scratch.histogram.Reserve(c_HistogramCounts);
  }
  // Nothing below throws: a summer that ran out of room above still holds its terms.
  const uint64_t minKey = std::exchange(m_minKey, ~uint64_t{0}), maxKey = std::exchange(m_maxKey, 0);
  m_terms.Clear();
  if (std::exchange(m_nan, false)) return m_firstNaN;
  double* terms = m_terms.Data();
  if (SumsInPlace(m, minKey, maxKey)) return SumInPlace(terms, m, minKey, maxKey);
  double sum = 0.0;
  AddByMagnitude(terms, scratch.terms.Data(), m, minKey, maxKey, scratch.histogram.Data(), sum);
  return sum;
}

void MagnitudeSummer::Clear() noexcept {
  m_terms.Clear();
  m_minKey = ~uint64_t{0};
  m_maxKey = 0;
  m_nan = false;
}

}  // namespace KOVA::PolyCore

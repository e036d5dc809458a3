// Sums by increasing magnitude: the order the library's lengths, areas and centroids add their
// terms in, so that one set of terms has one sum whatever order it was produced in and whichever
// representation produced it. Equal magnitudes keep their given order, exact zeros are left
// out (they change no sum that starts at +0) and a NaN term makes the sum that NaN: the result
// is bit for bit that of a stable sort by magnitude followed by a left-to-right sum from +0.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/polycurves/core/PodArray.h"

namespace KOVA::PolyCore {

// Orders doubles by magnitude for qsort: -1, 0 or 1; equal magnitudes and NaN compare equal.
int CompareMagnitudes(const void* a, const void* b);

// The sum of terms[0, n). The terms are overwritten; scratch has room for n doubles, or is null
// and the sum takes its own. Throws std::bad_alloc when it cannot.
double MagnitudeSum(double* terms, size_t n, double* scratch = nullptr);

// The blocks a sum sorts in. Summers that sum one after another may share one, so that a
// measure of several sums allocates them once.
struct SumScratch {
  PodArray<double> terms;
  PodArray<uint32_t> histogram;
};

// The same sum over terms handed in one at a time as they are produced, so that a measure is
// one pass over its records and then the sort's passes. Its result equals MagnitudeSum's over
// the same terms in the same order. The summer keeps its blocks for the next sum. When a block
// cannot be had, Add or Sum throws std::bad_alloc and the summer keeps the terms it held.
class MagnitudeSummer {
 public:
  // Room for n terms, so that Add does not grow.
  void Reserve(size_t n) { m_terms.Reserve(n); }

  void Add(double t) {
    if (t == 0.0) return;
    if (std::isnan(t)) {
      if (!m_nan) m_firstNaN = t;
      m_nan = true;
      return;
    }
    uint64_t key;
    std::memcpy(&key, &t, sizeof key);
    key &= 0x7FFFFFFFFFFFFFFFull;
    m_terms.PushBack(t);
    if (key < m_minKey) m_minKey = key;
    if (key > m_maxKey) m_maxKey = key;
  }

  // The sum of every term added since the last sum; the summer is empty again afterwards.
  double Sum() { return Sum(m_own); }
  // The same, sorting in the given blocks.
  double Sum(SumScratch& scratch);
  // Forgets the terms added.
  void Clear() noexcept;

 private:
  PodArray<double> m_terms;  // the terms that are neither zero nor NaN, in the order given
  SumScratch m_own;
  uint64_t m_minKey = ~uint64_t{0};
  uint64_t m_maxKey = 0;
  double m_firstNaN = 0.0;
  bool m_nan = false;
};

}  // namespace KOVA::PolyCore

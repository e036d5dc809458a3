// The smallest-first sum on term sets whose magnitudes share long leading bit runs: the sort
// orders by a leading prefix and finishes runs that share it, so these sets reach every way a
// run is finished. Each sum must be the one of a stable comparison sort by magnitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "geometry/polycurves/PathBase.h"

using KOVA::PathBase;

namespace {

double StableSortedSum(std::vector<double> terms) {
  std::stable_sort(terms.begin(), terms.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  double sum = 0.0;
  for (double t : terms) sum += t;
  return sum;
}

}  // namespace

TEST(SmallestFirstOrder, TermsSharingLeadingBitsSumAsAStableSortDoes) {
  std::mt19937_64 gen(11);
  auto sign = [&] { return (gen() & 1) ? -1.0 : 1.0; };
  struct Case {
    const char* name;
    std::function<double(size_t)> term;
  } cases[] = {
      // One binade, magnitudes apart only in the low 20 mantissa bits: one long shared run.
      {"last bits only", [&](size_t) { return sign() * (1.0 + std::ldexp(static_cast<double>(gen() % (1u << 20)), -52)); }},
      // Two far scales, each with the same spread in its low bits: runs within runs.
      {"two scales, low bits", [&](size_t i) {
         return sign() * std::ldexp(1.0 + std::ldexp(static_cast<double>(gen() % (1u << 12)), -52), i % 2 ? 40 : -40);
       }},
      // Few magnitudes with odd last bits, both signs: partial sums round, so only a stable
      // order among equal magnitudes gives the reference sum.
      {"few magnitudes of both signs", [&](size_t) {
         const double magnitudes[3] = {1 + 0x3p-52, 1 + 0x5p-52, 3 + 0x1p-51};
         return sign() * magnitudes[gen() % 3];
       }},
      // Wide exponents with random mantissas: the prefix tells almost every term apart.
      {"wide exponents", [&](size_t) {
         return sign() * std::ldexp(1.0 + static_cast<double>(gen() >> 12) * 0x1p-52, static_cast<int>(gen() % 200) - 100);
       }},
      // Subnormals beside huge terms, and a run that shares all but the last bit.
      {"subnormals and huge terms", [&](size_t i) {
         return i % 3 == 0 ? sign() * 5e-324 * static_cast<double>(gen() % 7)
                           : sign() * (i % 3 == 1 ? 1e300 : std::nextafter(1e300, 0.0));
       }},
  };
  for (const Case& c : cases) {
    for (size_t n : {33u, 70u, 1000u, 40000u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << n << " terms");
      std::vector<double> terms(n);
      for (size_t i = 0; i < n; ++i) terms[i] = c.term(i);
      const double want = StableSortedSum(terms);
      std::vector<double> own = terms, scratch(n);
      EXPECT_EQ(PathBase::SumSmallestFirst(own.data(), static_cast<LONG>(n)), want);
      EXPECT_EQ(PathBase::SumSmallestFirst(terms.data(), static_cast<LONG>(n), scratch.data()), want);
    }
  }
}

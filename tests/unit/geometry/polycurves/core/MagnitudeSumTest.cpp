// The smallest-first sum of the polycurve core: every sum is bit for bit that of a stable sort
// by magnitude followed by a left-to-right sum from +0, whether the terms come as an array or
// one at a time, and however the radix passes split them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <vector>

#include "geometry/polycurves/core/MagnitudeSum.h"

namespace vxtest {
inline thread_local long t_allocationsLeft = -1;
inline thread_local bool t_failed = false;
}  // namespace vxtest

namespace {

using KOVA::PolyCore::MagnitudeSum;
using KOVA::PolyCore::MagnitudeSummer;

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double Reference(std::vector<double> terms) {
  std::stable_sort(terms.begin(), terms.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  double sum = 0.0;
  for (double t : terms) sum += t;
  return sum;
}

double ArraySum(std::vector<double> terms, bool ownScratch) {
  std::vector<double> scratch(terms.size());
  return MagnitudeSum(terms.data(), terms.size(), ownScratch ? nullptr : scratch.data());
}

double StreamedSum(MagnitudeSummer& summer, const std::vector<double>& terms) {
  for (double t : terms) summer.Add(t);
  return summer.Sum();
}

double Sign(std::mt19937_64& gen) { return (gen() & 1) ? -1.0 : 1.0; }

struct TermSet {
  const char* name;
  std::function<double(size_t, std::mt19937_64&)> term;
};

const TermSet c_sets[] = {
    // Partial sums round, so only the stable order among equal magnitudes gives the reference.
    {"equal magnitudes of both signs",
     [](size_t, std::mt19937_64& g) {
       const double magnitudes[] = {1 + 0x3p-52, 1 + 0x5p-52, 3 + 0x1p-51, 0x1.fffffffffffffp+1};
       return Sign(g) * magnitudes[g() % 4];
     }},
    {"one magnitude of both signs", [](size_t, std::mt19937_64& g) { return Sign(g) * (1 + 0x7p-52); }},
    {"signed zeros among terms",
     [](size_t i, std::mt19937_64& g) {
       return i % 3 == 0 ? Sign(g) * 0.0 : Sign(g) * (1.0 + static_cast<double>(g() % 100) * 0x1p-50);
     }},
    {"subnormals and the smallest normals",
     [](size_t, std::mt19937_64& g) {
       return Sign(g) * (g() % 2 ? 5e-324 * static_cast<double>(g() % 4096)
                                 : std::numeric_limits<double>::min() * (1 + static_cast<double>(g() % 64) * 0x1p-52));
     }},
    // More than 32 terms share every bit but the last few: the runs left after the radix passes
    // are long and are finished by the same sum over their low bits.
    {"long runs sharing a prefix",
     [](size_t i, std::mt19937_64& g) {
       return Sign(g) * std::ldexp(1.0 + static_cast<double>(g() % 8) * 0x1p-52, i % 2 ? 3 : -3);
     }},
    {"infinities among finite terms",
     [](size_t i, std::mt19937_64& g) {
       return i % 97 == 5 ? Sign(g) * std::numeric_limits<double>::infinity()
                          : Sign(g) * static_cast<double>(g() % 1000);
     }},
    {"random magnitudes over every exponent",
     [](size_t, std::mt19937_64& g) {
       return Sign(g) * std::ldexp(1.0 + static_cast<double>(g() >> 12) * 0x1p-52, static_cast<int>(g() % 2000) - 1000);
     }},
    // What a ring's area terms look like: cross products of nearby coordinates far from 0.
    {"shoelace terms of a ring far from the origin",
     [](size_t, std::mt19937_64& g) {
       std::uniform_real_distribution<double> d(1e5, 1e5 + 1);
       const double x0 = d(g), y0 = d(g), x1 = d(g), y1 = d(g);
       return x0 * y1 - x1 * y0;
     }},
};

TEST(MagnitudeSum, EverySumIsTheStableSortsSumBitForBit) {
  MagnitudeSummer summer;  // kept across sets: a used summer starts empty
  for (const TermSet& set : c_sets) {
    for (size_t n : {0u, 1u, 2u, 31u, 32u, 33u, 100u, 5000u, 70000u}) {
      SCOPED_TRACE(testing::Message() << set.name << ", " << n << " terms");
      std::mt19937_64 gen(n * 31 + 7);
      std::vector<double> terms(n);
      for (size_t i = 0; i < n; ++i) terms[i] = set.term(i, gen);
      const uint64_t want = Bits(Reference(terms));
      EXPECT_EQ(Bits(ArraySum(terms, true)), want);
      EXPECT_EQ(Bits(ArraySum(terms, false)), want);
      EXPECT_EQ(Bits(StreamedSum(summer, terms)), want);
    }
  }
}

TEST(MagnitudeSum, AMillionRandomTerms) {
  std::mt19937_64 gen(38);
  std::normal_distribution<double> spread(0.0, 1.0);
  std::vector<double> terms(1000000);
  for (double& t : terms) t = std::ldexp(spread(gen), static_cast<int>(gen() % 40) - 20);
  const uint64_t want = Bits(Reference(terms));
  EXPECT_EQ(Bits(ArraySum(terms, false)), want);
  MagnitudeSummer summer;
  summer.Reserve(terms.size());
  EXPECT_EQ(Bits(StreamedSum(summer, terms)), want);
}

TEST(MagnitudeSum, ZerosAreLeftOutAndTheSumStartsAtPlusZero) {
  const double z = 0.0, nz = -0.0;
  struct Case {
    std::vector<double> terms;
    double want;
  } cases[] = {
      {{}, 0.0},
      {{nz}, 0.0},
      {{nz, nz, nz}, 0.0},
      {{nz, 1.0, z, -1.0}, 0.0},
      {{-1.0, nz}, -1.0},
      {{1e-300, nz, -1e-300}, 0.0},
  };
  MagnitudeSummer summer;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.terms.size() << " terms, want " << c.want);
    EXPECT_EQ(Bits(ArraySum(c.terms, true)), Bits(c.want));
    EXPECT_EQ(Bits(StreamedSum(summer, c.terms)), Bits(c.want));
    EXPECT_EQ(Bits(Reference(c.terms)), Bits(c.want));
  }
}

TEST(MagnitudeSum, ANaNTermGivesTheFirstNaN) {
  const uint64_t payloadBits = 0x7FF8000000000123ull;
  double payload;
  std::memcpy(&payload, &payloadBits, sizeof payload);
  const double negative = -std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 gen(5);
  for (size_t n : {1u, 3u, 40u, 5000u}) {
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      SCOPED_TRACE(testing::Message() << n << " terms, NaN at " << at);
      std::vector<double> terms(n);
      for (double& t : terms) t = Sign(gen) * static_cast<double>(gen() % 1000);
      terms[at] = payload;
      if (at + 1 < n) terms[n - 1] = negative;  // a later NaN does not replace the first
      EXPECT_EQ(Bits(ArraySum(terms, true)), payloadBits);
      MagnitudeSummer summer;
      EXPECT_EQ(Bits(StreamedSum(summer, terms)), payloadBits);
      // The summer forgets the NaN with its terms.
      EXPECT_EQ(StreamedSum(summer, {1.0, 2.0}), 3.0);
    }
  }
}

// The summer's blocks come from the platform's heap. When one cannot be had, Add or Sum throws
// having changed nothing: going on from the term that failed, or asking for the sum again,
// gives the sum of every term.
TEST(MagnitudeSum, ASummerThatRunsOutOfRoomKeepsItsTerms) {
  std::mt19937_64 gen(9);
  std::vector<double> terms(500);
  for (double& t : terms) {
    t = Sign(gen) * std::ldexp(1.0 + static_cast<double>(gen() % 1000) * 0x1p-40, static_cast<int>(gen() % 30));
  }
  const uint64_t want = Bits(Reference(terms));
  bool failedInAdd = false, failedInSum = false;
  for (long k = 0;; ++k) {
    ASSERT_LT(k, 100);
    SCOPED_TRACE(testing::Message() << "allocation " << k);
    MagnitudeSummer summer;
    size_t added = 0;
    bool summing = false, threw = false;
    double sum = 0.0;
    vxtest::t_failed = false;
    vxtest::t_allocationsLeft = k;
    try {
      for (; added < terms.size(); ++added) summer.Add(terms[added]);
      summing = true;
      sum = summer.Sum();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    vxtest::t_allocationsLeft = -1;
    if (!vxtest::t_failed) {
      EXPECT_FALSE(threw);
      EXPECT_EQ(Bits(sum), want);
      break;
    }
    ASSERT_TRUE(threw);
    (summing ? failedInSum : failedInAdd) = true;
    for (; added < terms.size(); ++added) summer.Add(terms[added]);
    EXPECT_EQ(Bits(summer.Sum()), want);
  }
  EXPECT_TRUE(failedInAdd);
  EXPECT_TRUE(failedInSum);
}

// Summers that sort in one shared block, one sum after another and in any order of sizes
// (the block grows for a larger one and serves a smaller one as it is), sum as each alone.
TEST(MagnitudeSum, SummersSharingOneScratchSumAsEachAlone) {
  KOVA::PolyCore::SumScratch shared;
  MagnitudeSummer a, b, c;
  for (unsigned round = 0; round < 3; ++round) {
    for (size_t n : {40u, 70000u, 33u, 5000u}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " terms");
      std::mt19937_64 gen(n + round);
      std::vector<double> x(n), y(n), z(n);
      for (size_t i = 0; i < n; ++i) {
        x[i] = c_sets[0].term(i, gen);
        y[i] = c_sets[7].term(i, gen);
        z[i] = c_sets[6].term(i, gen);
        a.Add(x[i]);
        b.Add(y[i]);
        c.Add(z[i]);
      }
      EXPECT_EQ(Bits(b.Sum(shared)), Bits(Reference(y)));
      EXPECT_EQ(Bits(a.Sum(shared)), Bits(Reference(x)));
      EXPECT_EQ(Bits(c.Sum(shared)), Bits(Reference(z)));
    }
  }
}

}  // namespace

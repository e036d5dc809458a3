// A small seeded pseudo-random generator for structures that must come out the same on every
// run and on every machine: skip-list node levels are drawn from it, so a list built by the same
// operations always has the same shape (and the same comparisons). Not for statistics beyond
// that, and never for anything that must be unpredictable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KOVA {

// The generator behind a RandomGenerator. Only one exists: SplitMix64, a 64-bit counter stepped
// by the golden-ratio constant and passed through a fixed mixing function. It has a period of
// 2^64, passes the usual uniformity batteries, and its state is one word, so a copy is free.
enum class RandomGeneratorType : int32_t { SplitMix64 = 1 };

// Deterministic: the sequence depends only on the seed (and the type). Copying a generator copies
// its position, so a copy draws the same values as the original would. Not thread-safe; each
// owner keeps its own.
class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed, RandomGeneratorType type = RandomGeneratorType::SplitMix64) noexcept
      : m_state(seed), m_type(type) {}

  RandomGeneratorType Type() const noexcept { return m_type; }

  // The next 64 uniformly distributed bits.
  uint64_t NextUInt64() noexcept {
    uint64_t z = (m_state += UINT64_C(0x9E3779B97F4A7C15));
    z = (z ^ (z >> 30)) * UINT64_C(0xBF58476D1CE4E5B9);
    z = (z ^ (z >> 27)) * UINT64_C(0x94D049BB133111EB);
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1), in steps of 2^-53: every value is exact and 1 is never drawn.
  double NextDouble() noexcept { return static_cast<double>(NextUInt64() >> 11) * 0x1.0p-53; }

  // Draws u from NextDouble and answers the first index i below count whose cumulative
  // probability cumulative[i] exceeds u; count - 1 when none does (a table whose last entry is
  // below 1). The table must ascend; count must be at least 1.
  int32_t RandomIndex(const double* cumulative, int32_t count) noexcept {
    const double u = NextDouble();
    int32_t i = 0;
    while (i < count - 1 && !(u < cumulative[i])) ++i;
    return i;
  }

 private:
  uint64_t m_state;
  RandomGeneratorType m_type;
};

}  // namespace KOVA

// The library's shared floating-point constants and its NaN-aware ordering.
#pragma once

#include <bit>
#include <cstdint>

namespace KOVA {

struct NumericConstants {
  // "No value": a quiet NaN with a low mantissa bit of 1. Stored records copy this one, so they
  // carry exactly its bits; tests for "no value" accept any NaN. Constant expressions, so that
  // inline code (constructors that empty an object) stores them without a load.
  static constexpr double TheNaN = std::bit_cast<double>(UINT64_C(0x7FF8000000000001));
  static constexpr double TheInfinity = std::bit_cast<double>(UINT64_C(0x7FF0000000000000));
  static constexpr double Pi = 3.14159265358979323846;

  struct NaN {
    // Three-way order of a and b in which two NaNs are equal and a NaN sorts after every number
    // when nanLast is set, before every number otherwise.
    static int32_t s_CompareNaNAware(double a, double b, bool nanLast);
  };
};

static_assert(std::bit_cast<uint64_t>(NumericConstants::Pi) == UINT64_C(0x400921FB54442D18));

}  // namespace KOVA

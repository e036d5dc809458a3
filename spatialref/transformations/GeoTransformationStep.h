// A transformation with the direction to run it in: a step of a chain, an entry of a set.
#pragma once

#include <cstddef>
#include <type_traits>

#include "framework/BaseArray.h"
#include "vexa/geotransformation.h"

namespace KOVA {

struct GeoTransformationStep {
  kovaTransformDirection direction;
  IGeoTransformation* transformation;  // one reference held by the owner of the record
};

// Two 32-bit fields on a 32-bit build: the growth rules count 8 bytes a record.
template <>
struct BaseArrayElementSize<GeoTransformationStep> : std::integral_constant<std::size_t, 8> {};

}  // namespace KOVA

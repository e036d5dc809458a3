// A place of a curve's densification: a point on the curve with its parameter and, where known,
// the ratio of the length up to it (NaN: to be measured from the parameter, when attributes
// need it). The curve value classes choose the places (DensifyPlaces); whoever makes the lines,
// segment objects or line records, makes them between consecutive places.
#pragma once

#include "kernel/Vector.h"

namespace KOVA {

struct DensePlace {
  WKSPoint point;
  double u;
  double ratio;
};

}  // namespace KOVA

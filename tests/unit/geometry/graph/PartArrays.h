// One part's coordinate and attribute arrays as graph tests build them by hand, and the part
// view over them that loading reads.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/polycurves/core/PolyView.h"
#include "obcore/wks.h"

namespace vxtest::graph {

struct PartArrays {
  std::vector<WKSPoint> xy;
  std::vector<double> z, m;
  std::vector<int32_t> id;

  // Lines through the points in order, each vertex's attributes beside it.
  KOVA::PolyCore::PartView View() const {
    KOVA::PolyCore::PartView v;
    v.segments = static_cast<int32_t>(xy.size()) - 1;
    v.ends = xy.data();
    v.stride = 1;
    v.z = z.data();
    v.m = m.data();
    v.id = id.data();
    return v;
  }
};

}  // namespace vxtest::graph

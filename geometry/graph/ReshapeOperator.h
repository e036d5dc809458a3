// What the polyline and the ring reshape operators keep alike beyond the graph frame: the two
// vertices of the new part where the path's stretch begins and ends, and the attributes found at
// those two junctions. Each operator's Extract fills them; their meaning per operator is told
// in its own header.
#pragma once

#include <cstdint>

#include "geometry/core/PointAttributes.h"
#include "geometry/graph/GraphOperator.h"
#include "geometry/polycurves/core/CoreTypes.h"

namespace KOVA {

class ReshapeOperator : public GraphOperator {
 public:
  void GetReshapeLimits(int32_t& first, int32_t& last) const noexcept {
    first = m_first;
    last = m_last;
  }
  void GetReshapeAtts(PointAttributes* first, PointAttributes* last) const noexcept {
    if (first) *first = m_junction[0];
    if (last) *last = m_junction[1];
  }

 protected:
  using GraphOperator::GraphOperator;
  ~ReshapeOperator() = default;

  // Clears the limits and junctions at the start of an extraction.
  void ResetReshape() {
    m_first = m_last = 0;
    m_junction[0] = m_junction[1] = PointAttributes::Empty();
  }

  // A junction's record: the segment end's values under the input's awareness.
  static PointAttributes JunctionRecord(const PolyCore::EndAttributes& a, int32_t awareness) {
    PointAttributes r = PointAttributes::Empty();
    r.z = a.z;
    r.m = a.m;
    r.id = a.id;
    r.awareness = static_cast<uint8_t>(awareness);
    return r;
  }

  int32_t m_first = 0;
  int32_t m_last = 0;
  PointAttributes m_junction[2] = {PointAttributes::Empty(), PointAttributes::Empty()};
};

}  // namespace KOVA

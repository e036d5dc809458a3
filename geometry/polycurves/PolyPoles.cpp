// Pole neighbours and segment ranges: what the projection asks of the facade's vertices.
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

void PolyBase::AdjustPoleNeighbors(unsigned int, double) {}

bool PolyBase::MaxSegmentRange(double*, double*) { return false; }

}  // namespace KOVA

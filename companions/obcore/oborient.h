// The exact orientation predicate shared by the kernel and the companions that triangulate.
#pragma once

namespace obcore {

// The sign of (a - c) x (b - c), that is of (b - a) x (c - a), decided exactly for finite
// coordinates: 1 counter-clockwise, -1 clockwise, 0 on one line. The rounded determinant
// decides unless it lies within its error bound; then the differences and products are
// expanded without rounding. Products that underflow lose their rounding errors: coordinates
// below about 1e-130 are not decided exactly.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);

}  // namespace obcore

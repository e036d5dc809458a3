// What the shape representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

}  // namespace KOVA

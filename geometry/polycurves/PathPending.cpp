// What the path base and the path do not do yet: each operation answers E_NOTIMPL with an
// error record until its source file takes it over. Grouped by the file that will own each.
#include "geometry/polycurves/Path.h"

namespace KOVA {

}  // namespace KOVA

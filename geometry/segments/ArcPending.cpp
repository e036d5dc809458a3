// What the arc does not do yet: each operation answers E_NOTIMPL with an error record until
// its source file takes it over. Grouped by the file that will own each.
#include "geometry/segments/Arc.h"

namespace KOVA {

// ==== Arc.cpp ====

// ==== end Arc.cpp ====

// ==== ArcProperties.cpp ====

// ==== end ArcProperties.cpp ====

// ==== ArcSegmentQueries.cpp ====

// ==== end ArcSegmentQueries.cpp ====

// ==== ArcRecords.cpp ====

// ==== end ArcRecords.cpp ====

// ==== ArcConstructions.cpp ====

// ==== end ArcConstructions.cpp ====

// ==== ArcTangentConstructions.cpp ====

// ==== end ArcTangentConstructions.cpp ====

// ==== ArcDensify.cpp ====

// ==== end ArcDensify.cpp ====

// ==== ArcOverlap.cpp ====

// ==== end ArcOverlap.cpp ====

// ==== ArcFillets.cpp ====

// ==== end ArcFillets.cpp ====

}  // namespace KOVA

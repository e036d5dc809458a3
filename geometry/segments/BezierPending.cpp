// What the Bezier curve does not do yet: each operation answers E_NOTIMPL with an error record
// until its source file takes it over. Grouped by the file that will own each.
#include "geometry/segments/BezierCurve.h"

namespace KOVA {

// ==== BezierCurve.cpp ====

// ==== end BezierCurve.cpp ====

// ==== BezierTangents.cpp ====

// ==== end BezierTangents.cpp ====

// ==== BezierRecords.cpp ====

// ==== end BezierRecords.cpp ====

// ==== BezierTopology.cpp ====

// ==== end BezierTopology.cpp ====

// ==== BezierCurveQueries.cpp ====

// ==== end BezierCurveQueries.cpp ====

// ==== BezierDensify.cpp ====

// ==== end BezierDensify.cpp ====

// ==== BezierSplit.cpp ====

// ==== end BezierSplit.cpp ====

// ==== BezierCrossings.cpp ====

// ==== end BezierCrossings.cpp ====

}  // namespace KOVA

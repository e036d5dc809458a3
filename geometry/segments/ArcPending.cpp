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

HRESULT Arc::ConstructCircle(IPoint*, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
// The parameters are unnamed because the body reads none of them. A null point therefore gets the
// same answer as a good one, where ConstructEndPointsRadius would return E_POINTER, and the body
// itself changes neither m_arc nor the end attributes.
HRESULT Arc::ConstructEndPointsAngle(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructEndPointsArc(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructEndPointsTangent(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructThreePoints(IPoint*, IPoint*, IPoint*, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructArcDistance(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructChordDistance(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
// The trailing VARIANT_BOOL is the only difference in signature from ConstructChordDistance. The
// two have separate names rather than being overloads, so a call that leaves the flag out does not
// compile under this name.
HRESULT Arc::ConstructChordDistanceEx(IPoint*, IPoint*, VARIANT_BOOL, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentDistance(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
// The two shorts stand side by side, as do the two doubles, so a call with either pair swapped
// still compiles. The order of the arguments has to be checked by eye.
HRESULT Arc::ConstructTangentRadiusAndDistance(ISegment*, short, short, double, double, DistanceEnum, short) { return PendingAnswer(this, IID_IConstructCircularArc); }
// This name has three overloads, chosen by the argument list alone. With a typed first argument
// the choice is clear. With a bare nullptr it rests on the numbers: (nullptr, 1, 2.0) is
// ambiguous, since the int converts equally well to the short here and to the double of the IPoint
// overload, while (nullptr, 1.0, 2.0) picks the IPoint one.
HRESULT Arc::ConstructLineArc(ISegment*, short, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructLineArc(IPoint*, IPoint*) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructLineArc(IPoint*, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }

// ==== end ArcConstructions.cpp ====

// ==== ArcTangentConstructions.cpp ====

HRESULT Arc::ConstructTangentRadiusArc(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
// Most of the segment-based tangent constructions share this exact parameter list, so the compiler
// cannot tell a call to the wrong one from a call to the right one. Only the method name says how
// the two doubles are to be read.
HRESULT Arc::ConstructTangentRadiusChord(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusChordEx(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusAngle(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAngleArc(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAngleChord(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAngleTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentChordArc(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentChordTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentArcTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
// A point takes the place of the two doubles here, and there is one VARIANT_BOOL instead of two.
HRESULT Arc::ConstructTangentAndPoint(ISegment*, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_IConstructCircularArc); }
// The bearing constructions start from a point and a double instead of a segment. VARIANT_BOOL is
// a short and converts to and from double without an error, so a flag and a number passed in each
// other's place still compile.
HRESULT Arc::ConstructBearingRadiusAngle(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingRadiusArc(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
// Unlike its neighbours, the chord form ends in a second VARIANT_BOOL, as
// ConstructTangentRadiusChordEx does, but without the Ex in its name.
HRESULT Arc::ConstructBearingRadiusChord(IPoint*, double, VARIANT_BOOL, double, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingRadiusTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingAngleArc(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingAngleChord(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingAngleTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingChordArc(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingChordTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingArcTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }

// ==== end ArcTangentConstructions.cpp ====

// ==== ArcDensify.cpp ====

// ==== end ArcDensify.cpp ====

// ==== ArcOverlap.cpp ====

// ==== end ArcOverlap.cpp ====

// ==== ArcFillets.cpp ====

HRESULT Arc::ConstructFilletPoint(ISegment*, ISegment*, IPoint*, IPoint*) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructFilletRadius(ISegment*, ISegment*, double, IPoint*) { return PendingAnswer(this, IID_IConstructCircularArc); }
// The two double pointers are not written in this body, so a caller must test the HRESULT before
// it reads them. E_NOTIMPL is a failure code, so FAILED catches it, which it would not do for the
// VX_S_ answers.
HRESULT Arc::QueryFilletRadiusRange(ISegment*, ISegment*, IPoint*, double*, double*) { return PendingAnswer(this, IID_IConstructCircularArc); }

// ==== end ArcFillets.cpp ====

}  // namespace KOVA

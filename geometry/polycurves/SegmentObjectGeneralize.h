// What a generalization run asks a segment object (a curve, or a segment the path holds as
// its object): both runs over a path's segments answer through these, so an object's answer is
// the same whichever run asks. Defined in PathGeneralize.cpp.
#pragma once

#include "kernel/Generalize.h"
#include "vexa/segments.h"

namespace KOVA {

// A place at (x, y, z) on segment i, at the segment's own parameter.
DouglasRec SegmentObjectPlace(double x, double y, double z, LONG i, double parameter);
// The from (end 0) or to (end 1) place of segment object s, segment i of the run, with its Z
// where the object has one.
DouglasRec SegmentObjectEnd(ISegment* s, LONG i, int end);
// The run's MaxDistanceFromLine for segment object s (segment i): 0 where the object cannot
// answer (in 3D, one without Z), the farthest place only when it lies beyond maximum.
double SegmentObjectMaxDistance(ISegment* s, LONG i, const DouglasRec& a, const DouglasRec& b, double from, double to,
                                double maximum, bool threeD, DouglasRec* farthest);

}  // namespace KOVA

// A point, an envelope or a segment against a segment of any kind, on their values: whether
// they meet and how far apart they are. The relational and distance kernels of the geometries
// meet these pairs directly and, segment by segment, inside polylines and polygons.
//
// Tolerance: the meeting tests read the calling thread's XY tolerance in force, as the curve
// classes' own tests do; the distances are Euclidean and exact to the value routines.
#pragma once

#include "kernel/SegmentValue.h"

namespace KOVA {

// The point is neither on the segment within the tolerance nor at its ends (the relation word
// of the segment's kind has both the on-curve and the between-the-ends bit).
bool g_DisjointPtSegValue(const WKSPoint& point, SegmentRef segment);
// The segment misses the envelope, its border included; the envelope is not grown.
bool g_DisjointEnvSegValue(const WKSEnvelope& envelope, SegmentRef segment);
// The planar distance from a point, an envelope or a segment to a segment, the segment not
// extended. NaN for a pair of kinds without a distance routine (an elliptic arc with another
// curve).
double g_DistancePtSegValue(const WKSPoint& point, SegmentRef segment);
double g_DistanceEnvSegValue(const WKSEnvelope& envelope, SegmentRef segment);
double g_DistanceSegSegValue(SegmentRef a, SegmentRef b);

}  // namespace KOVA

// Douglas-Peucker generalization of a part made of plain lines, read from its records. The rule
// is the kernel's (g_Generalize); here a line answers its questions from its record as the line
// class answers them: a straight line deviates most from a chord through its ends at one of
// them, and the from end is the one reported. Every kept place on a line is therefore a vertex:
// the from end of its segment (parameter 0), or the last segment's to end (parameter 1).
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/polycurves/core/PolyView.h"
#include "kernel/Generalize.h"

namespace KOVA::PolyCore {

// Whether the store's line records are what the records generalize: segments, every
// coordinate of a line record a number, and in 3D every Z of one a number (a line with an empty
// Z measures nothing in space, which only its object tells the way it does). Specials are not
// looked at.
bool LineRecordsGeneralize(const PartStore& store, bool threeD);

// Line record i of the part as the run's place at its from (end 0) or to end (1); in 3D its z
// is the end's Z, else NaN.
DouglasRec LinePlace(const PartView& part, LONG i, int end);
// The run's question to line record i: its from end's distance from the chord a-b, and the place
// in farthest when that is greater than maximum.
double LineMaxDistance(const PartView& part, LONG i, const DouglasRec& a, const DouglasRec& b, double maximum,
                       bool threeD, DouglasRec* farthest);

// The kept places of a part of line records only within tolerance, as g_Generalize answers
// (the line count, 0 or -1). The working tolerance in force is the caller's (the geometry's
// scope), as it is for the line class.
LONG GeneralizeLines(const PartView& part, double tolerance, LONG maxLines, bool threeD,
                     std::vector<DouglasRec>& places);

// The store's segments become the lines between consecutive places, written as records:
// attrs[k] holds the values of place k, entered in the side arrays the store holds. A line
// with a NaN coordinate is empty, as a line stores it.
void ReplaceByPlaceLines(PartStore& store, const std::vector<DouglasRec>& places, const EndAttributes* attrs);

}  // namespace KOVA::PolyCore

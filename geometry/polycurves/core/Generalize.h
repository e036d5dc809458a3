// Douglas-Peucker generalization of a part made of plain lines, read from its records. The rule
// is the kernel's (g_Generalize); here a line answers its questions from its record as the line
// class answers them: a straight line deviates most from a chord through its ends at one of
// them, and the from end is the one reported. Every kept place is therefore a vertex: the from
// end of its segment (parameter 0), or the last segment's to end (parameter 1).
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PolyView.h"
#include "kernel/Generalize.h"

namespace KOVA::PolyCore {

class PartStore;

// Whether the part is what the records generalize: segments, none of them special, every
// coordinate a number, and in 3D every Z a number (a line with an empty Z measures nothing in
// space, which only its object tells the way it does).
bool GeneralizesFromRecords(const PartView& part, bool threeD);

// The kept places of the part within tolerance, as g_Generalize answers (the line count, 0 or
// -1). In 3D a place's z is its vertex's Z, else NaN. The working tolerance in force is the
// caller's (the geometry's scope), as it is for the line class.
LONG GeneralizeLines(const PartView& part, double tolerance, LONG maxLines, bool threeD,
                     std::vector<DouglasRec>& places);

// The store's segments become the lines between consecutive places, written as records:
// attrs[k] holds the values of place k, entered in the side arrays the store holds.
void ReplaceByPlaceLines(PartStore& store, const std::vector<DouglasRec>& places, const EndAttributes* attrs);

}  // namespace KOVA::PolyCore

// The parts of a polyline or polygon as views of plain lines, for the clips that cut them as
// values.
#pragma once

#include <vector>

#include "geometry/polycurves/PolycurveRepresentation.h"
#include "geometry/polycurves/core/PolyView.h"
#include "geometry/polycurves/core/ShapeView.h"

namespace KOVA {

// The parts as views of plain lines, when they are: no curve, no segment object, no attribute
// held, every coordinate a number. False for any other geometry, which is clipped through its
// segments.
bool PlainLineViews(PolycurveRepresentation& rep, PolyCore::ShapeView& shape, std::vector<PolyCore::PartView>& parts,
                    PolyCore::PolyView& poly);

}  // namespace KOVA

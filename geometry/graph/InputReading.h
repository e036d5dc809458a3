// A polyline or polygon read as values, as the graph's loading reads its inputs: the library's
// own in place, any other through one shape-buffer export read back by the shape
// representation's checked reader.
#pragma once

#include <memory>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/polycurves/core/PolyView.h"
#include "geometry/polycurves/core/ShapeView.h"

struct IGeometry;

namespace KOVA {

// What an input was read into: views over its own arrays where it is the library's own, or over
// a copy made from its shape buffer (held here), for as long as it is read.
struct InputReading {
  PolyCore::ShapeView shape;
  std::vector<PolyCore::PartView> parts;
  std::vector<std::unique_ptr<PolyCore::ViewScratch>> scratch;
  ComPtr<IUnknown> holder;
  PolyCore::PolyView poly;
};

// Reads a polyline or polygon (polygon: which of the two it is). Throws GraphResultError with
// the failing call's HRESULT, or std::bad_alloc.
void g_ReadPolycurveValues(IGeometry* polycurve, bool polygon, InputReading& reading);

}  // namespace KOVA

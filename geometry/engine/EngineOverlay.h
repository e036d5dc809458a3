// Engine runs: the steps every overlay, union, simplification and validation shares, and the
// overlay and polygon union themselves. A run
//   - takes its spatial reference from its first input that has one and its grid from that
//     reference; a reference without a usable grid, or whose grid cannot hold the inputs, gives
//     way to the default grid of the inputs' extent (the only work done under the engine lock);
//   - reads its densification tolerances on a private copy of that reference and cuts the
//     inputs' curves where others cross them, on copies: no run changes a caller's geometry or
//     spatial reference;
//   - reads each input once, calls the engine outside any process lock (every thread has its
//     own context), writes the result once and imports it once into a new geometry;
//   - retries a topology failure {3,109} once on simplified values of its polygon inputs;
//   - hands out nothing when it fails.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "geometry/engine/EngineBridge.h"
#include "vexa/geometry.h"

namespace KOVA {

// What a run works under: its spatial reference (an input's, or a default grid), the grid the
// engine rounds to, the XY tolerance, and the two densification tolerances.
struct EngineRunGrid {
  ComPtr<ISpatialReference> sr;
  QN_Grid grid;
  double xyTolerance = 0;
  double densify1 = 0, densify2 = 0;  // NaN when no input has curves and the tolerance is set
  bool curved = false;                 // an input has curved segments
};

// The run's spatial reference and tolerances for inputs whose boxes unite to extent: the first
// input's spatial reference (in array order, null entries passed over), else the default grid
// of the extent; a given reference comes before them all. straight: the caller knows that no
// input has curves, so none is asked.
EngineRunGrid g_EngineRunGrid(IGeometry* const* inputs, LONG count, const WKSEnvelope& extent,
                              ISpatialReference* given = nullptr, bool straight = false);
// The grid the engine rounds to, once the inputs are read: the run's reference's, its origin
// moved by whole cells to the middle of the coordinates, or the default grid of the
// coordinates when that one cannot hold them.
void g_EngineRunLattice(EngineRunGrid& run, const EngineInput* const* inputs, size_t count);

// A polyline or polygon standing for an operand: polylines and polygons themselves; an
// envelope or a ring as a polygon, a path or a segment as a polyline, each made from a copy
// (the operand stays as it was) with the operand's spatial reference. E_INVALIDARG for other
// types.
HRESULT g_EnginePolycurveOf(IGeometry* g, ComPtr<IGeometry>& out);

// The inputs of a run, their curves cut where other segments cross them on copies: the array
// holds one reference each (a copy where one was cut), which it releases.
struct EngineSplitCopies {
  std::vector<IGeometry*> items;
  EngineSplitCopies(IGeometry* const* inputs, size_t count) : items(inputs, inputs + count) {
    for (IGeometry* g : items)
      if (g) g->AddRef();
  }
  ~EngineSplitCopies() {
    for (IGeometry* g : items)
      if (g) g->Release();
  }
  EngineSplitCopies(const EngineSplitCopies&) = delete;
  EngineSplitCopies& operator=(const EngineSplitCopies&) = delete;
  // Nothing to do when no input of the run has curves.
  QN_Status Split(const EngineRunGrid& run);
};

// A curve split's status in the engine's terms, so that one mapping serves both.
QN_Status g_SplitStatus(const struct SplitStatus& status);

// One overlay: a option b into the dimension asked for. S_OK with the result handed out; a
// failure records its error against iid (self's source) and hands out nothing.
HRESULT g_EngineOverlay(UnknownErrorBase* self, LONG option, IGeometry* a, IGeometry* b,
                        kovaGeometryDimension dimension, REFIID iid, IGeometry** result);

// The union (or symmetric difference) of count polygons into output.
HRESULT g_EngineUnionPolygons(UnknownErrorBase* self, bool symmetricDifference, IGeometry* output, LONG count,
                              IGeometry* const* inputs, REFIID iid);

// The engine's simplification of one geometry on the run's grid: the new geometry of the same
// class and spatial reference, or nothing with the error recorded.
HRESULT g_EngineSimplify(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, IGeometry** result);
// The engine's validation of one geometry on the run's grid.
HRESULT g_EngineIsSimple(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, kovaNonSimpleReasonEnum* reason,
                         VARIANT_BOOL* simple);

}  // namespace KOVA

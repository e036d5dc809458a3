// The bridge to the topology engine: engine statuses as HRESULTs, linear polylines and polygons
// read once from their shape buffers into the engine's coordinate arrays, results written as
// one shape buffer per geometry and imported once, and the engine's validation and
// simplification of one geometry. COM stays here; the engine sees only values.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/engine/EngineShapes.h"
#include "qn/qn.h"
#include "qn/qn_shape.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace KOVA {

// An engine status as an HRESULT and the number of the message to record with a failure (0:
// the generic text). Code 0 is success whatever the category; {0,2} is E_OUTOFMEMORY; a
// failing status of a category the table does not know is E_FAIL, never its code taken as an
// HRESULT (a positive code would read as success).
HRESULT g_QNStatus2HRESULT(const QN_Status& status, long& messageId);

// A polyline or polygon as the engine takes it: straight segments only, its curves densified
// into chords that the curve map ties back to them.
struct EngineInput {
  bool polygon = false;
  bool hasZ = false, hasM = false, hasID = false;
  std::vector<int32_t> starts;
  std::vector<double> xy, z, m;
  std::vector<int32_t> id;
  QN_Grid grid;  // the run's: set by the run protocol for all its inputs alike
  EngineCurveMap curves;  // empty for an input of lines
  QN_Paths View() const;
};

// Reads the geometry's shape buffer (one export), its curves densified within deviation (NaN:
// the coarser densification tolerance of its spatial reference, or of the default grid of its
// extent, the finer one for a geometry that curve splitting marked; never below half the XY
// tolerance, as the library's Densify holds it). E_INVALIDARG for a geometry that is no
// polyline or polygon or a buffer whose counts do not fit it. The grid is left unset: the run
// chooses one for all its inputs.
HRESULT ReadEngineInput(IGeometry* geometry, EngineInput& input,
                        double deviation = std::numeric_limits<double>::quiet_NaN());
// The two densification tolerances of the geometry's spatial reference, or of the default grid
// of its extent when it has none with tolerances, and (used, may be null) that reference.
// Throws std::bad_alloc.
void EngineTolerances(IGeometry* geometry, const WKSEnvelope& extent, ISpatialReference** used, double& fine,
                      double& coarse);
// The deviation ReadEngineInput densifies the geometry's curves with when none is given.
double EngineDeviation(IGeometry* geometry, const WKSEnvelope& extent);
// The form of a result geometry: its class and the value blocks it carries.
struct EngineOutputForm {
  bool polygon = false;  // else a polyline
  bool hasZ = false, hasM = false, hasID = false;
  static EngineOutputForm Of(const EngineInput& input) {
    return {input.polygon, input.hasZ, input.hasM, input.hasID};
  }
};
// The shape buffer of a polyline or polygon result; `inputs` are the engine's inputs in the
// order the result's sources name them. Input vertices come back with their exact XY, Z, M and
// ID, runs of chords as the pieces of their curves (g_WriteEngineShape). Runs under the
// tolerance in force (the first input geometry's scope).
std::vector<BYTE> WriteEngineResult(const EngineOutputForm& form, const EngineInput* const* inputs, size_t inputCount,
                                    const QN_PathsResult& result);

// The calling thread's engine context, opened on first use; null when it cannot be opened.
void* EngineContext();

// Engine validation: the status, and the reason in the library's terms (0 simple, 1 ring
// orientation, 3 short segments, 4 self-intersection). A reason the table does not know is 4.
QN_Status g_QNIsSimple(const EngineInput& input, kovaNonSimpleReasonEnum* reason);
// Engine simplification into a shape buffer; the caller imports it.
QN_Status g_QNSimplify(const EngineInput& input, std::vector<BYTE>& buffer);
// The library's reason for an engine validation reason.
kovaNonSimpleReasonEnum g_QNReason(int32_t engineReason);

}  // namespace KOVA

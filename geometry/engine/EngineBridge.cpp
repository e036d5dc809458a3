/*
 * Carries a polyline or polygon into the topology engine and the engine's answer back out.
 * ReadEngineInput exports the geometry to shape bytes and fills an EngineInput, whose View lends
 * the arrays to the engine; g_QNIsSimple and g_QNSimplify run on that view, and g_QNStatus2HRESULT
 * turns the status they return into an HRESULT. The grid must be set between reading and running,
 * since a read replaces the whole EngineInput. The engine context is the one state kept between
 * calls, and each thread has its own.
 */
#include "geometry/engine/EngineBridge.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/core/ShapeWriter.h"
#include "kernel/Vector.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/results.h"
#include "vexa/spatialref.h"

namespace KOVA {

// The category picks the table and the code the row: {3, 198} gives message 316 with
// VX_E_ENGINE_TOPOLOGY, while {0, 198} is a plain E_FAIL with message 0.
HRESULT g_QNStatus2HRESULT(const QN_Status& status, long& messageId) {
  messageId = 0;
  if (status.code == 0) return S_OK;
  switch (status.category) {
    case 0:
      return status.code == 2 ? E_OUTOFMEMORY : E_FAIL;
    case 2:
      if (status.code == 13 || status.code == 75) {
        messageId = 285;
        return VX_E_WRONG_TYPE;
      }
      return E_FAIL;
    case 3:
      switch (status.code) {
        case 198: messageId = 316; return VX_E_ENGINE_TOPOLOGY;
        case 236: messageId = 288; return VX_E_ENGINE_CAPACITY;
        case 237: messageId = 270; return VX_E_ENGINE_PRECISION;
        case 243: case 244: case 245: case 246: messageId = 270; return VX_E_SNAP_REFUSED;
        default: return E_FAIL;
      }
    case -1:
      // A callback's failing HRESULT handed through the engine.
      return FAILED(status.code) ? static_cast<HRESULT>(status.code) : E_FAIL;
    default:
      return E_FAIL;
  }
}

kovaNonSimpleReasonEnum g_QNReason(int32_t engineReason) {
  switch (engineReason) {
    case QN_REASON_SIMPLE: return 0;
    case QN_REASON_RING_ORIENTATION: return 1;
    case QN_REASON_DEGENERATE: return 3;
    default: return 4;  // self-intersection, and whatever the table does not know
  }
}

// The view borrows the vectors, so it holds only while this input lives and its arrays are not
// resized. XY is interleaved: ten doubles make five points. A block whose flag is off goes over as
// null, even if its vector has content.
QN_Paths EngineInput::View() const {
  QN_Paths v;
  v.partCount = static_cast<int32_t>(starts.size());
  v.partStarts = starts.data();
  v.pointCount = static_cast<int32_t>(xy.size() / 2);
  v.xy = xy.data();
  v.z = hasZ ? z.data() : nullptr;
  v.m = hasM ? m.data() : nullptr;
  v.id = hasID ? id.data() : nullptr;
  return v;
}

void EngineTolerances(IGeometry* geometry, const WKSEnvelope& extent, ISpatialReference** used, double& fine,
                      double& coarse) {
  fine = coarse = c_WKSNaN;
  ComPtr<ISpatialReference> sr;
  geometry->get_SpatialReference(sr.Address());
  if (sr) g_DefineDensificationTolerances(sr.Get(), fine, coarse);
  // One missing tolerance is enough to drop the pair, so both values come from the same reference.
  if (std::isnan(fine) || std::isnan(coarse)) {
    // Cleared first, so that a null after the call means no default grid was obtained.
    sr.Reset();
    g_SelectDefaultGrid(extent, sr.Address());
    if (!sr) throw std::bad_alloc();
    g_DefineDensificationTolerances(sr.Get(), fine, coarse);
  }
  // The caller takes over this reference and must release it.
  if (used) *used = sr.Detach();
}

double EngineDeviation(IGeometry* geometry, const WKSEnvelope& extent) {
  double fine = 0, coarse = 0;
  EngineTolerances(geometry, extent, nullptr, fine, coarse);
  const PolyBase* own = PolyBase::OwnOf(geometry);
  return own && own->SplitMark() ? fine : coarse;
}

// The result is built in a local and moved out at the end, so a failing read leaves the caller's
// input as it was. Running out of memory here leaves as std::bad_alloc, not as an HRESULT.
HRESULT ReadEngineInput(IGeometry* geometry, EngineInput& input, double deviation) {
  ComPtr<IKOVAShape2> shape;
  if (!geometry || FAILED(shape.QueryFrom(geometry))) return E_INVALIDARG;
  LONG size = 0;
  HRESULT hr = shape->get_KOVAShapeSizeEx2(kovaShapeExportDefaults, &size);
  if (FAILED(hr)) return hr;
  if (size < 4) return E_INVALIDARG;
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  if (FAILED(hr = shape->ExportToKOVAShapeEx2(kovaShapeExportDefaults, &size, bytes.data()))) return hr;
  // The export may rewrite size, so it is checked again: the type word needs four bytes, and the
  // length must not pass the buffer.
  if (size < 4 || static_cast<size_t>(size) > bytes.size()) return E_INVALIDARG;
  const size_t length = static_cast<size_t>(size);
  // The null shape does not say which class it came from, so the geometry itself is asked.
  if (Shape::BasicType(Shape::UInt32At(bytes.data())) == 0) {  // an empty geometry writes the null shape
    kovaGeometryType type = kovaGeometryNull;
    geometry->get_GeometryType(&type);
    if (type != kovaGeometryPolygon && type != kovaGeometryPolyline) return E_INVALIDARG;
    EngineInput in;
    in.polygon = type == kovaGeometryPolygon;
    input = std::move(in);
    return S_OK;
  }
  EngineInput in;
  if (!(Shape::UInt32At(bytes.data()) & PolyCore::c_ShapeCurveBit)) {
    if (FAILED(hr = g_ReadEngineShape(bytes.data(), length, deviation, in))) return hr;
  } else {
    // Curves are read and densified under the geometry's tolerances, as its Densify runs.
    ToleranceScope scope(geometry, true, 0, false);
    // The extent's four doubles follow the four-byte type, hence 4 + 4 * 8 = 36 bytes. With a
    // shorter buffer the deviation stays NaN and the floor below replaces it.
    if (std::isnan(deviation) && length >= 36) {
      const WKSEnvelope extent{Shape::DoubleAt(bytes.data() + 4), Shape::DoubleAt(bytes.data() + 12),
                               Shape::DoubleAt(bytes.data() + 20), Shape::DoubleAt(bytes.data() + 28)};
      deviation = EngineDeviation(geometry, extent);
    }
    const double half = 0.5 * Vector2D::ToleranceInForce(0);
    // Written as a negation so that NaN fails the test too. With a tolerance of 0.002, a deviation
    // of 0.0005 or NaN becomes 0.001, and 0.01 stays.
    if (!(deviation >= half)) deviation = half;
    if (FAILED(hr = g_ReadEngineShape(bytes.data(), length, deviation, in))) return hr;
  }
  input = std::move(in);
  return S_OK;
}

std::vector<BYTE> WriteEngineResult(const EngineOutputForm& form, const EngineInput* const* inputs, size_t inputCount,
                                    const QN_PathsResult& result) {
  return g_WriteEngineShape(form, inputs, inputCount, result);
}

void* EngineContext() {
  ThreadGlobals* g = GetGlobals();
  // A context left null by a failed open is tried again on the next call.
  if (!g->topologyEngineContext) QN_Context_Open(&g->topologyEngineContext);
  return g->topologyEngineContext;
}

QN_Status g_QNIsSimple(const EngineInput& input, kovaNonSimpleReasonEnum* reason) {
  void* context = EngineContext();
  int32_t engineReason = 0;
  const QN_Status status = QN_Shape_Validate(context, input.grid, input.View(),
                                             input.polygon ? QN_SHAPE_AREA : QN_SHAPE_PATHS, &engineReason);
  // The caller's reason is written only on success, so check the status before reading it.
  if (status.code == 0 && reason) *reason = g_QNReason(engineReason);
  return status;
}

// No tolerance scope is opened here, so the caller must have the geometry's scope in force for the
// writing step.
QN_Status g_QNSimplify(const EngineInput& input, std::vector<BYTE>& buffer) {
  void* context = EngineContext();
  QN_PathsResult result;
  const QN_Status status =
      QN_Shape_Simplify(context, input.grid, input.View(), input.polygon ? QN_SHAPE_AREA : QN_SHAPE_PATHS, &result);
  if (status.code != 0) return status;
  try {
    const EngineInput* inputs[] = {&input};
    buffer = WriteEngineResult(EngineOutputForm::Of(input), inputs, 1, result);
  } catch (const std::bad_alloc&) {
    // Memory running out while writing is reported as a status, like an engine failure; other
    // exceptions pass through.
    return QN_OutOfMemory;
  }
  return status;
}

}  // namespace KOVA

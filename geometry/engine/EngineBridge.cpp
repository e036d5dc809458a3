#include "geometry/engine/EngineBridge.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/core/ShapeWriter.h"
#include "vexa/results.h"
#include "vexa/spatialref.h"

namespace KOVA {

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

QN_Grid EngineGrid(IGeometry* geometry) {
  QN_Grid grid;
  ComPtr<ISpatialReference> sr;
  if (FAILED(geometry->get_SpatialReference(sr.Address())) || !sr) return grid;
  double x = 0, y = 0, units = 0;
  if (FAILED(sr->GetFalseOriginAndUnits(&x, &y, &units))) return grid;
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(units) && units > 0) grid = {x, y, units};
  return grid;
}

namespace {

bool Modifiers(uint32_t basic, uint32_t word, bool& polygon, uint32_t& mods) {
  using namespace PolyCore;
  switch (basic) {
    case kovaShapePolyline: polygon = false; mods = 0; return true;
    case kovaShapePolygon: polygon = true; mods = 0; return true;
    case kovaShapePolylineZ: polygon = false; mods = c_ShapeZBit; return true;
    case kovaShapePolygonZ: polygon = true; mods = c_ShapeZBit; return true;
    case kovaShapePolylineZM: polygon = false; mods = c_ShapeZBit | c_ShapeMBit; return true;
    case kovaShapePolygonZM: polygon = true; mods = c_ShapeZBit | c_ShapeMBit; return true;
    case kovaShapePolylineM: polygon = false; mods = c_ShapeMBit; return true;
    case kovaShapePolygonM: polygon = true; mods = c_ShapeMBit; return true;
    case kovaShapeGeneralPolyline: polygon = false; mods = word & 0xF0000000u; return true;
    case kovaShapeGeneralPolygon: polygon = true; mods = word & 0xF0000000u; return true;
    default: return false;
  }
}

bool ReadValues(Shape::Reader& r, std::vector<double>& out, size_t n) {
  if (!r.Skip(16) || !r.Has(8 * n)) return false;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) r.ReadCoordinate(out[i]);
  return true;
}

}  // namespace

HRESULT ReadEngineInput(IGeometry* geometry, EngineInput& input) {
  ComPtr<IKOVAShape2> shape;
  if (!geometry || FAILED(shape.QueryFrom(geometry))) return E_INVALIDARG;
  LONG size = 0;
  HRESULT hr = shape->get_KOVAShapeSizeEx2(kovaShapeExportDefaults, &size);
  if (FAILED(hr)) return hr;
  if (size < 4) return E_INVALIDARG;
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  if (FAILED(hr = shape->ExportToKOVAShapeEx2(kovaShapeExportDefaults, &size, bytes.data()))) return hr;
  if (size < 4 || static_cast<size_t>(size) > bytes.size()) return E_INVALIDARG;
  Shape::Reader r(bytes.data(), static_cast<size_t>(size));
  uint32_t word = 0;
  r.ReadUInt32(word);
  EngineInput in;
  uint32_t mods = 0;
  if (Shape::BasicType(word) == 0) {  // an empty geometry writes the null shape
    kovaGeometryType type = kovaGeometryNull;
    geometry->get_GeometryType(&type);
    if (type != kovaGeometryPolygon && type != kovaGeometryPolyline) return E_INVALIDARG;
    in.polygon = type == kovaGeometryPolygon;
    input = std::move(in);
    return S_OK;
  }
  if (!Modifiers(Shape::BasicType(word), word, in.polygon, mods)) return E_INVALIDARG;
  in.grid = EngineGrid(geometry);
  int32_t parts = 0, points = 0;
  if (!r.Skip(32) || !r.ReadInt32(parts) || !r.ReadInt32(points)) return E_INVALIDARG;
  if (parts < 0 || points < 0 || !r.Has(4 * static_cast<size_t>(parts) + 16 * static_cast<size_t>(points)))
    return E_INVALIDARG;
  in.starts.resize(static_cast<size_t>(parts));
  for (auto& s : in.starts) r.ReadInt32(s);
  in.xy.resize(2 * static_cast<size_t>(points));
  for (auto& v : in.xy) r.ReadDouble(v);
  const size_t n = static_cast<size_t>(points);
  using namespace PolyCore;
  if ((mods & c_ShapeZBit) && !(in.hasZ = ReadValues(r, in.z, n))) return E_INVALIDARG;
  if ((mods & c_ShapeMBit) && !(in.hasM = ReadValues(r, in.m, n))) return E_INVALIDARG;
  if (mods & c_ShapeCurveBit) {
    int32_t curves = 0;
    if (!r.ReadInt32(curves) || curves < 0) return E_INVALIDARG;
    if (curves > 0) return E_NOTIMPL;
  }
  if (mods & c_ShapeIDBit) {
    if (!r.Has(4 * n)) return E_INVALIDARG;
    in.id.resize(n);
    for (auto& v : in.id) r.ReadInt32(v);
    in.hasID = true;
  }
  // A grid that cannot hold the coordinates (a domain that misses the geometry) is not used.
  const double cells = 4503599627370496.0;
  for (size_t i = 0; i < n && in.grid.units > 0; ++i)
    if (!(std::fabs(in.xy[2 * i] - in.grid.xOrigin) * in.grid.units <= cells) ||
        !(std::fabs(in.xy[2 * i + 1] - in.grid.yOrigin) * in.grid.units <= cells))
      in.grid.units = 0;
  input = std::move(in);
  return S_OK;
}

std::vector<BYTE> WriteEngineResult(const EngineOutputForm& input, const EngineInput* const*, size_t,
                                    const QN_PathsResult& result) {
  using namespace PolyCore;
  const size_t parts = result.partStarts.size(), n = result.xy.size() / 2;
  uint32_t mods = (input.hasZ ? c_ShapeZBit : 0) | (input.hasM ? c_ShapeMBit : 0) | (input.hasID ? c_ShapeIDBit : 0);
  size_t bytes = c_ShapeHeaderBytes + 4 * parts + 16 * n;
  if (input.hasZ) bytes += 16 + 8 * n;
  if (input.hasM) bytes += 16 + 8 * n;
  if (input.hasID) bytes += 4 * n;
  std::vector<BYTE> out(bytes);
  Shape::Writer w(out.data(), out.size());
  w.WriteUInt32(ShapeTypeWord(input.polygon, mods));
  double box[4] = {c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  for (size_t i = 0; i < n; ++i) {
    const double x = result.xy[2 * i], y = result.xy[2 * i + 1];
    if (i == 0 || x < box[0]) box[0] = x;
    if (i == 0 || y < box[1]) box[1] = y;
    if (i == 0 || x > box[2]) box[2] = x;
    if (i == 0 || y > box[3]) box[3] = y;
  }
  for (double v : box) w.WriteDouble(v);
  w.WriteInt32(static_cast<int32_t>(parts));
  w.WriteInt32(static_cast<int32_t>(n));
  for (int32_t s : result.partStarts) w.WriteInt32(s);
  for (double v : result.xy) w.WriteDouble(v);
  auto values = [&](const std::vector<double>& v) {
    ShapeRange range;
    for (double x : v) range.Add(x);
    w.WriteCoordinate(range.lo, 0);
    w.WriteCoordinate(range.hi, 0);
    for (double x : v) w.WriteCoordinate(x, 0);
  };
  if (input.hasZ) values(result.z);
  if (input.hasM) values(result.m);
  if (input.hasID)
    for (int32_t v : result.id) w.WriteInt32(v);
  return out;
}

void* EngineContext() {
  ThreadGlobals* g = GetGlobals();
  if (!g->topologyEngineContext) QN_Context_Open(&g->topologyEngineContext);
  return g->topologyEngineContext;
}

QN_Status g_QNIsSimple(const EngineInput& input, kovaNonSimpleReasonEnum* reason) {
  void* context = EngineContext();
  int32_t engineReason = 0;
  const QN_Status status = QN_Shape_Validate(context, input.grid, input.View(),
                                             input.polygon ? QN_SHAPE_AREA : QN_SHAPE_PATHS, &engineReason);
  if (status.code == 0 && reason) *reason = g_QNReason(engineReason);
  return status;
}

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
    return QN_OutOfMemory;
  }
  return status;
}

}  // namespace KOVA

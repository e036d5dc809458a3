// The road to the shape library: geometries go over as their shape buffers, on the grid of
// their spatial reference or, without one, on a private 64-bit grid over their extent.
#include "geometry/core/QDXWrap.h"

#include <cmath>
#include <memory>
#include <new>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "obcore/wks.h"

namespace KOVA {

namespace {

// The shape library's grid of a spatial reference, null when it has none.
const _HxCoordRefRecord* GridOf(ISpatialReference* sr) {
  LONG_PTR impl = 0;
  if (!sr || FAILED(sr->get_PrecisionImpl(&impl))) return nullptr;
  return reinterpret_cast<const _HxCoordRefRecord*>(impl);
}

// An extent grown by margin on every side; an empty geometry's grid lies over the unit
// square, so that its empty record can still be made.
WKSEnvelope Grown(WKSEnvelope e, double margin) {
  if (!(e.XMin <= e.XMax) || !(e.YMin <= e.YMax)) return {0.0, 0.0, 1.0, 1.0};
  if (std::isfinite(margin)) {
    e.XMin -= margin;
    e.YMin -= margin;
    e.XMax += margin;
    e.YMax += margin;
  }
  return e;
}

WKSEnvelope EnvelopeOf(IGeometry* geometry) {
  WKSEnvelope e{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  ComPtr<IGeometry3> g3;
  if (SUCCEEDED(g3.QueryFrom(geometry))) g3->QueryWKSEnvelope(&e);
  return e;
}

// A new record on the chosen grid, the private one laid over extent (the geometry's envelope,
// asked only then when null).
int NewRecord(IGeometry* geometry, ISpatialReference* sr, const WKSEnvelope* extent, double margin,
              _HxShapeRecord** shape) {
  ComPtr<ISpatialReference> own;
  const _HxCoordRefRecord* grid = GridOf(sr);
  if (!grid && !sr && SUCCEEDED(geometry->get_SpatialReference(own.Address()))) grid = GridOf(own.Get());
  if (grid) return HxShapeCreate(grid, shape);
  _HxCoordRefRecord* privateGrid = nullptr;
  int status = HxCoordRefCreate(&privateGrid);
  if (status == HX_OK) status = HxCoordRefSetPrecision(privateGrid, 64);
  const WKSEnvelope e = Grown(extent ? *extent : EnvelopeOf(geometry), margin);
  if (status == HX_OK) status = HxCoordRefSetXYByEnvelope(privateGrid, e.XMin, e.YMin, e.XMax, e.YMax);
  if (status == HX_OK) status = HxShapeCreate(privateGrid, shape);
  HxCoordRefFree(privateGrid);
  return status;
}

}  // namespace

int g_ExportOBToQDX(IGeometry* geometry, LONG flags, _HxShapeRecord** shape, ISpatialReference* sr, double margin) {
  if (!shape) return HX_SHAPE_E_NULL;
  *shape = nullptr;
  if (!geometry) return HX_SHAPE_E_NULL;
  const int status = NewRecord(geometry, sr, nullptr, margin, shape);
  if (status != HX_SHAPE_OK) return status;

  ComPtr<IKOVAShape2> source;
  if (FAILED(source.QueryFrom(geometry))) return HX_SHAPE_E_TYPE;
  LONG size = 0;
  if (FAILED(source->get_KOVAShapeSizeEx2(flags, &size)) || size < 0) return HX_SHAPE_E_BADBUFFER;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size > 0 ? static_cast<size_t>(size) : 1]);
  if (!buffer) return HX_SHAPE_E_MEMORY;
  if (FAILED(source->ExportToKOVAShapeEx2(flags, &size, buffer.get()))) return HX_SHAPE_E_BADBUFFER;
  int32_t read = 0;
  return HxShapeFromBinary(buffer.get(), size, &read, *shape);
}

int g_RecordOfShapeBuffer(IGeometry* geometry, const BYTE* buffer, LONG size, const WKSEnvelope& extent,
                          _HxShapeRecord** shape) {
  if (!shape) return HX_SHAPE_E_NULL;
  *shape = nullptr;
  if (!geometry || !buffer) return HX_SHAPE_E_NULL;
  const int status = NewRecord(geometry, nullptr, &extent, 0.0, shape);
  if (status != HX_SHAPE_OK) return status;
  int32_t read = 0;
  return HxShapeFromBinary(buffer, size, &read, *shape);
}

HRESULT g_ErrorQDXToOB(LONG code) {
  switch (code) {
    case -2049: return VX_E_SHAPE_KERNEL_INPUT;
    case -2021: return VX_E_SNAP_REFUSED;
    case -2018: return VX_E_SHAPE_KERNEL_REFUSED;
    case -2015: return VX_E_GRID_TOO_SMALL;
    case -2012: return VX_E_POINT_LIMIT;
    default: break;
  }
  if (code >= -2048 && code <= -2001) return VX_E_KERNEL_FAILURE;
  return VX_E_SHAPE_KERNEL_FAILED;
}

}  // namespace KOVA

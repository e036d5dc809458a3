// The engine's set operations as a client calls them: the bytes become two shape buffers, each
// read by a polyline or a polygon's untrusted reader, and every overlay (intersection of each
// dimension, difference, symmetric difference), the polygon union and symmetric difference and
// the engine's simplification run on them through COM. Each answers a code of its own, hands
// out a result exactly when it succeeds, never changes its inputs, and every linear result is
// valid to GEOS.
//
// Bytes: a flags byte (bit 0: the first is a polygon, bit 1: the second is), a 16-bit length of
// the first buffer, the first buffer, then the second buffer.
#include <geos_c.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "FuzzLibrary.h"
#include "vexa/engine.h"
#include "vexa/vexa.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::Query;
using vxfuzz::Ref;

constexpr uint32_t c_curveBit = 0x20000000u;

std::vector<uint8_t> ShapeBytes(IUnknown* g) {
  Ref<IKOVAShape2> shape = Query<IKOVAShape2>(g, IID_IKOVAShape2);
  LONG size = 0;
  Check(SUCCEEDED(shape->get_KOVAShapeSizeEx2(0, &size)) && size >= 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  Check(SUCCEEDED(shape->ExportToKOVAShapeEx2(0, &size, bytes.data())));
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

// A polyline or polygon read from the bytes by the untrusted reader; null when it refuses them.
Ref<IGeometry> Read(bool polygon, const uint8_t* data, size_t size) {
  Ref<IKOVAShape2> shape = Create<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline, IID_IKOVAShape2);
  std::vector<uint8_t> copy(data, data + size);
  LONG n = static_cast<LONG>(size);
  if (shape->NonTrustedImportFromKOVAShape(&n, copy.data()) != S_OK) return Ref<IGeometry>();
  return Query<IGeometry>(shape.get(), IID_IGeometry);
}

struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

// The parts of a linear result as GEOS sees them: rings grouped as the engine groups them (each
// clockwise exterior followed by its counter-clockwise holes), paths as lines, points as points.
GEOSGeometry* ToGeos(GEOSContextHandle_t h, IGeometry* g) {
  kovaGeometryType type = kovaGeometryNull;
  g->get_GeometryType(&type);
  Ref<IPointCollection> points = Query<IPointCollection>(g, IID_IPointCollection);
  if (type == kovaGeometryMultipoint) {
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    if (n > 0) points->QueryWKSPoints(0, n, xy.data());
    std::vector<GEOSGeometry*> parts;
    for (const WKSPoint& p : xy) parts.push_back(GEOSGeom_createPointFromXY_r(h, p.X, p.Y));
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
  }
  Ref<IGeometryCollection> collection = Query<IGeometryCollection>(g, IID_IGeometryCollection);
  LONG count = 0;
  collection->get_GeometryCount(&count);
  std::vector<GEOSGeometry*> lines, polygons;
  GEOSGeometry* shell = nullptr;
  std::vector<GEOSGeometry*> holes;
  auto close = [&] {
    if (shell) polygons.push_back(GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size())));
    shell = nullptr;
    holes.clear();
  };
  for (LONG i = 0; i < count; ++i) {
    Ref<IGeometry> part;
    Check(collection->get_Geometry(i, part.out()) == S_OK);
    Ref<IPointCollection> vertices = Query<IPointCollection>(part.get(), IID_IPointCollection);
    LONG n = 0;
    vertices->get_PointCount(&n);
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    if (n > 0) vertices->QueryWKSPoints(0, n, xy.data());
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
    double twiceArea = 0;
    for (LONG k = 0; k < n; ++k) {
      GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), xy[static_cast<size_t>(k)].X, xy[static_cast<size_t>(k)].Y);
      if (k + 1 < n)
        twiceArea += xy[static_cast<size_t>(k)].X * xy[static_cast<size_t>(k + 1)].Y -
                     xy[static_cast<size_t>(k + 1)].X * xy[static_cast<size_t>(k)].Y;
    }
    if (type != kovaGeometryPolygon) {
      lines.push_back(GEOSGeom_createLineString_r(h, s));
      continue;
    }
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, s);
    if (!ring) return nullptr;
    if (twiceArea < 0 || !shell) {  // clockwise: an exterior
      close();
      shell = ring;
    } else {
      holes.push_back(ring);
    }
  }
  close();
  if (type == kovaGeometryPolygon)
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
}

void CheckValid(IGeometry* g) {
  const std::vector<uint8_t> bytes = ShapeBytes(g);
  uint32_t word = 0;
  if (bytes.size() >= 4) std::copy(bytes.begin(), bytes.begin() + 4, reinterpret_cast<uint8_t*>(&word));
  if (word & c_curveBit) return;  // a curved result's vertices alone are not its rings
  static Geos geos;
  GEOSGeometry* made = ToGeos(geos.h, g);
  Check(made != nullptr);
  Check(GEOSisValid_r(geos.h, made) == 1);
  GEOSGeom_destroy_r(geos.h, made);
}

// What the runs may answer: success, the engine's mapped statuses, refusals of the request.
bool Known(HRESULT hr) {
  const HRESULT codes[] = {S_OK,
                           E_INVALIDARG,
                           E_NOTIMPL,
                           E_OUTOFMEMORY,
                           E_FAIL,
                           VX_E_WRONG_TYPE,
                           VX_E_ENGINE_TOPOLOGY,
                           VX_E_ENGINE_CAPACITY,
                           VX_E_ENGINE_PRECISION,
                           VX_E_SNAP_REFUSED,
                           VX_E_KERNEL_FAILURE};
  return std::find(std::begin(codes), std::end(codes), hr) != std::end(codes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const size_t first = std::min<size_t>(static_cast<size_t>(data[1]) | (static_cast<size_t>(data[2]) << 8), size - 3);
  Ref<IGeometry> a = Read(flags & 1, data + 3, first), b = Read(flags & 2, data + 3 + first, size - 3 - first);
  if (!a || !b) return 0;
  // Asking a polycurve for its awareness may move it into its edit form, which writes a vertex
  // with a NaN coordinate back as an empty point: the inputs are taken after that step.
  for (IGeometry* g : {a.get(), b.get()}) {
    LONG mask = 0;
    Query<IAttributeAwareness>(g, IID_IAttributeAwareness)->get_AttributeAwareness(&mask);
  }
  const std::vector<uint8_t> beforeA = ShapeBytes(a.get()), beforeB = ShapeBytes(b.get());
  Ref<ITopologyEngineOperations> roads = Create<ITopologyEngineOperations>(CLSID_TopologyEngine, IID_ITopologyEngineOperations);

  struct Request {
    LONG option;
    kovaGeometryDimension dimension;
  };
  const Request requests[] = {{17, kovaGeometryNoDimension}, {17, kovaGeometry0Dimension}, {17, kovaGeometry1Dimension},
                              {17, kovaGeometry2Dimension},  {49, kovaGeometryNoDimension}, {51, kovaGeometryNoDimension}};
  for (const Request& r : requests) {
    Ref<IGeometry> out;
    const HRESULT hr = roads->Overlay(r.option, a.get(), b.get(), r.dimension, IID_ITopologicalOperator, out.out());
    Check(Known(hr));
    Check(static_cast<bool>(out) == (hr == S_OK));
    if (out) CheckValid(out.get());
  }
  if ((flags & 3) == 3) {
    for (VARIANT_BOOL symmetric : {VARIANT_FALSE, VARIANT_TRUE}) {
      Ref<IGeometry> out = Create<IGeometry>(CLSID_Polygon, IID_IGeometry);
      IGeometry* inputs[] = {a.get(), b.get()};
      const HRESULT hr = roads->UnionPolygons(symmetric, out.get(), 2, inputs, IID_ITopologicalOperator);
      Check(Known(hr));
      if (hr == S_OK) CheckValid(out.get());
    }
  }
  for (IGeometry* g : {a.get(), b.get()}) {
    Ref<IGeometry> out;
    const HRESULT hr = roads->Simplify(g, IID_ITopologicalOperator, out.out());
    Check(Known(hr));
    Check(static_cast<bool>(out) == (hr == S_OK));
    kovaGeometryType type = kovaGeometryNull;
    g->get_GeometryType(&type);
    if (out && type == kovaGeometryPolygon) CheckValid(out.get());
  }
  Check(ShapeBytes(a.get()) == beforeA);
  Check(ShapeBytes(b.get()) == beforeB);
  return 0;
}

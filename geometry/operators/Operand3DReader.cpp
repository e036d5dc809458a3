#include "geometry/operators/Operand3DReader.h"

#include <array>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

#include "framework/Unknown.h"
#include "geometry/core/PointBox.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/core/TriangleIndexOwner.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "vexa/multipoint.h"

namespace KOVA {

namespace {

HRESULT ReadMultipoint(IGeometry* g, Operand3DSource& out) {
  ComPtr<IPointCollection4> points;
  LONG n = 0;
  if (FAILED(points.QueryFrom(g)) || FAILED(points->get_PointCount(&n)) || n < 0) return E_INVALIDARG;
  out.points.resize(static_cast<size_t>(n));
  if (n > 0 && FAILED(points->QueryWKSPointZs(0, n, out.points.data()))) return E_INVALIDARG;
  return S_OK;
}

// The paths as their vertices, a curve as the chords that keep it within the XY tolerance;
// a part starts with its first segment's start.
HRESULT ReadPaths(IGeometry* g, Operand3DSource& out) {
  bool stopped = false;
  return PolycurveSegments::Walk(g, true, &stopped, [&out](const PolycurveSegment& s) {
    if (s.index == 0) {
      out.starts.push_back(static_cast<LONG>(out.points.size()));
      const WKSPoint from = EndsOf(s.value).from;
      out.points.push_back({from.X, from.Y, s.fromZ});
    }
    AppendCurveChords3D(s.value, s.fromZ, s.toZ, out.points);
    return false;
  });
}

HRESULT ReadLine(IGeometry* g, Operand3DSource& out) {
  PairSegment segment;
  const HRESULT hr = g_ReadPairSegment(g, true, segment);
  if (FAILED(hr)) return hr;
  const Ends& e = segment.value.ends;
  out.points = {{e.from.X, e.from.Y, segment.fromZ}, {e.to.X, e.to.Y, segment.toZ}};
  return S_OK;
}

// The triangles of one of the library's polygons, or of a multipatch's surface, from the
// triangle table of an index over its triangulation; another maker's polygon is refused before
// anything of it is read (a multipatch's triangle export is read within the size it reports).
HRESULT ReadTriangles(IGeometry* g, Operand3DSource& out, bool polygon) {
  ComPtr<ITriangulatedShape> shape;
  if ((polygon && !PolyBase::OwnOf(g)) || FAILED(shape.QueryFrom(g))) return E_INVALIDARG;
  // A multipatch keeps its index between calls; anything else gets one for this call.
  ComPtr<IKOVATriangleIndexOwner> owner;
  SpatialIndexMgr* index = !polygon && SUCCEEDED(owner.QueryFrom(g)) ? owner->TriangleIndex() : nullptr;
  if (!index) index = new (std::nothrow) SpatialIndexMgr(shape.Get());
  if (!index) return E_OUTOFMEMORY;
  const HRESULT hr = out.triangles.Read(*index);
  index->Release();
  if (FAILED(hr)) return hr;
  out.triangles.Into(out.value);
  // The triangles cover the polygon: their corners' box, kept by the index, is its box.
  out.value.extent = out.triangles.box;
  return S_OK;
}

// The view of the points and parts read, with their box.
void ViewPoints(Operand3DSource& out) {
  Operand3D& v = out.value;
  v.points = out.points.empty() ? nullptr : out.points.data();
  v.pointCount = static_cast<LONG>(out.points.size());
  v.partStarts = out.starts.empty() ? nullptr : out.starts.data();
  v.partCount = static_cast<LONG>(out.starts.size());
  PointBox box;
  for (const WKSPointZ& p : out.points) box.Add(p);
  v.extent = box.Box();
}

}  // namespace

HRESULT g_ReadOperand3D(IGeometry* g, Operand3DSource& out) {
  out.value = {};
  kovaGeometryType type = kovaGeometryNull;
  if (!g || FAILED(g->get_GeometryType(&type))) return E_INVALIDARG;
  out.value.type = type;
  out.value.zAware = g_IsZAware(g);
  if (!out.value.zAware) return S_OK;
  HRESULT hr = S_OK;
  switch (type) {
    case kovaGeometryPoint: out.points = {g_ReadPairPoint(g, true)}; break;
    case kovaGeometryMultipoint: hr = ReadMultipoint(g, out); break;
    case kovaGeometryPolyline: hr = ReadPaths(g, out); break;
    case kovaGeometryLine: hr = ReadLine(g, out); break;
    case kovaGeometryPolygon: return ReadTriangles(g, out, true);
    case kovaGeometryMultiPatch: return ReadTriangles(g, out, false);
    case kovaGeometryEnvelope: out.value.extent = g_ReadPairEnvelope(g, true); return S_OK;
    default: return E_INVALIDARG;
  }
  if (FAILED(hr)) return hr;
  ViewPoints(out);
  return S_OK;
}

HRESULT g_ReadPaths3D(IGeometry* g, Operand3DSource& out) {
  out.value = {};
  out.value.type = kovaGeometryPolyline;
  out.value.zAware = g_IsZAware(g);
  const HRESULT hr = ReadPaths(g, out);
  if (FAILED(hr)) return hr;
  if (!out.value.zAware)
    for (WKSPointZ& p : out.points) p.Z = 0;
  ViewPoints(out);
  return S_OK;
}

namespace {

bool IsNotBuilt(Disjoint3DKernel kernel) { return kernel == &g_Disjoint3DNotBuilt; }
bool IsNotBuilt(Distance3DKernel kernel) { return kernel == &g_ReturnDistance3DNotBuilt; }

// Both operands read under the scope in force, unless either has no Zs (the kernel's check
// refuses it with its record) or read is false.
HRESULT ReadPair3D(IGeometry* first, IGeometry* second, Operand3DSource& a, Operand3DSource& b, bool read) {
  a.value.zAware = g_IsZAware(first);
  b.value.zAware = g_IsZAware(second);
  if (!read || !a.value.zAware || !b.value.zAware) return S_OK;
  HRESULT hr = g_ReadOperand3D(first, a);
  if (SUCCEEDED(hr)) hr = g_ReadOperand3D(second, b);
  return hr;
}

// The one adapter, over either kind of value kernel.
template <class Kernel>
HRESULT Call3D(Kernel kernel, IGeometry* first, IGeometry* second, PairAnswer& answer) {
  // The dispatcher's XY tolerance stays; the pair's Z tolerance joins it where none is in force.
  ToleranceScope scope(first, second, false, kovaAttrZ, false);
  Operand3DSource a, b;
  // A pair no kernel takes yet is refused without reading its operands.
  if (const HRESULT hr = ReadPair3D(first, second, a, b, !IsNotBuilt(kernel)); FAILED(hr)) return hr;
  if constexpr (std::is_same_v<Kernel, Disjoint3DKernel>) {
    bool disjoint = false;
    const HRESULT hr = kernel(a.value, b.value, &disjoint);
    if (SUCCEEDED(hr)) answer.holds = disjoint;
    return hr;
  } else {
    static_assert(std::is_same_v<Kernel, Distance3DKernel>);
    double distance = 0;
    const HRESULT hr = kernel(a.value, b.value, &distance);
    if (SUCCEEDED(hr)) answer.distance = distance;
    return hr;
  }
}

// A table kernel per exported row, by its index (the row's kernel is a constant of it).
template <size_t I>
HRESULT DisjointRow(IGeometry* first, IGeometry* second, bool, PairAnswer& answer) {
  return Call3D(c_disjoint3DRows[I].kernel, first, second, answer);
}
template <size_t I>
HRESULT DistanceRow(IGeometry* first, IGeometry* second, bool, PairAnswer& answer) {
  return Call3D(c_distance3DRows[I].kernel, first, second, answer);
}

template <size_t... I>
constexpr std::array<PairTableKernel, sizeof...(I)> DisjointKernels(std::index_sequence<I...>) {
  return {&DisjointRow<I>...};
}
template <size_t... I>
constexpr std::array<PairTableKernel, sizeof...(I)> DistanceKernels(std::index_sequence<I...>) {
  return {&DistanceRow<I>...};
}

constexpr auto c_disjointAdapters = DisjointKernels(std::make_index_sequence<std::size(c_disjoint3DRows)>{});
constexpr auto c_distanceAdapters = DistanceKernels(std::make_index_sequence<std::size(c_distance3DRows)>{});

}  // namespace

HRESULT g_NearestPointOfTriangles3D(IGeometry* surface, IGeometry* point, WKSPointZ* nearest) {
  WKS::SetEmpty(*nearest);
  ToleranceScope scope(point, surface, false, kovaAttrZ, false);
  Operand3DSource p, s;
  if (const HRESULT hr = ReadPair3D(point, surface, p, s, true); FAILED(hr)) return hr;
  return g_ReturnDistancePtTShp(p.value, s.value, nullptr, nearest);
}

std::span<const PairTableKernel> g_Disjoint3DRowKernels() { return c_disjointAdapters; }
std::span<const PairTableKernel> g_Distance3DRowKernels() { return c_distanceAdapters; }

}  // namespace KOVA

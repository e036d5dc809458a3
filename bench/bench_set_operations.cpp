// The intersection and difference of two multipoints of 10^5 points through the set
// operations' dispatcher (called from the static archives on multipoints made by the archives'
// class factory), beside GEOSIntersection_r and GEOSDifference_r on the same points. Half of
// each multipoint's points are the other's; the points lie on a grid far coarser than the
// tolerance, so both libraries answer the same sets. The inputs are built before the timed
// loops, and each answer is checked against GEOS's outside them.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "framework/ClassFactory.h"
#include "geometry/core/Multipoint.h"
#include "geometry/operators/TopologicalDispatch.h"

using KOVA::ClassFactory;
using KOVA::ComPtr;

namespace {

constexpr size_t c_Points = 100000;

struct Inputs {
  std::vector<WKSPoint> a, b;
};

// a: grid cells 0 .. n-1, b: cells n/2 .. 3n/2 - 1, each in a shuffled order; cell k lies at
// (k mod 1000, k / 1000) times 10.
const Inputs& TheInputs() {
  static const Inputs inputs = [] {
    Inputs in;
    auto at = [](size_t k) { return WKSPoint{10.0 * static_cast<double>(k % 1000), 10.0 * static_cast<double>(k / 1000)}; };
    for (size_t k = 0; k < c_Points; ++k) in.a.push_back(at(k)), in.b.push_back(at(k + c_Points / 2));
    std::mt19937 rng(43);
    std::shuffle(in.a.begin(), in.a.end(), rng);
    std::shuffle(in.b.begin(), in.b.end(), rng);
    return in;
  }();
  return inputs;
}

ComPtr<IGeometry> MultipointOf(const std::vector<WKSPoint>& points) {
  ComPtr<IClassFactory> factory(new ClassFactory<KOVA::Multipoint>());
  factory->Release();  // the pointer took its own reference
  ComPtr<IPointCollection> mp;
  factory->CreateInstance(nullptr, IID_IPointCollection, mp.VoidAddress());
  ComPtr<IGeometry> g;
  if (!mp || FAILED(mp->AddWKSPoints(static_cast<LONG>(points.size()), const_cast<WKSPoint*>(points.data()))))
    return g;
  g.QueryFrom(mp.Get());
  return g;
}

GEOSGeometry* GeosMultipoint(GEOSContextHandle_t h, const std::vector<WKSPoint>& points) {
  std::vector<GEOSGeometry*> parts;
  parts.reserve(points.size());
  for (const WKSPoint& p : points) parts.push_back(GEOSGeom_createPointFromXY_r(h, p.X, p.Y));
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
}

using XY = std::pair<double, double>;

std::vector<XY> Sorted(IGeometry* g) {
  std::vector<XY> out;
  ComPtr<IPointCollection> points;
  LONG n = 0;
  if (!g || FAILED(points.QueryFrom(g)) || FAILED(points->get_PointCount(&n))) return out;
  std::vector<WKSPoint> xy(static_cast<size_t>(n));
  if (n > 0 && FAILED(points->QueryWKSPoints(0, n, xy.data()))) return out;
  for (const WKSPoint& p : xy) out.push_back({p.X, p.Y});
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<XY> Sorted(GEOSContextHandle_t h, const GEOSGeometry* g) {
  std::vector<XY> out;
  if (!g) return out;
  const int n = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    if (GEOSisEmpty_r(h, part)) continue;
    double x = 0, y = 0;
    GEOSGeomGetX_r(h, part, &x);
    GEOSGeomGetY_r(h, part, &y);
    out.push_back({x, y});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// GEOS's answer for the two multipoints, the reference both cases are checked against.
std::vector<XY> GeosAnswer(bool difference) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = GeosMultipoint(h, TheInputs().a);
  GEOSGeometry* b = GeosMultipoint(h, TheInputs().b);
  GEOSGeometry* r = difference ? GEOSDifference_r(h, a, b) : GEOSIntersection_r(h, a, b);
  std::vector<XY> out = Sorted(h, r);
  if (r) GEOSGeom_destroy_r(h, r);
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
  return out;
}

HRESULT Ours(bool difference, IGeometry* a, IGeometry* b, IGeometry** out) {
  return difference ? KOVA::TopologicalDispatch::s_Difference(a, b, out)
                    : KOVA::TopologicalDispatch::s_Intersect(a, b, kovaGeometryNoDimension, out);
}

void Vexa(benchmark::State& state, bool difference) {
  const ComPtr<IGeometry> a = MultipointOf(TheInputs().a), b = MultipointOf(TheInputs().b);
  ComPtr<IGeometry> first;
  if (!a || !b || FAILED(Ours(difference, a.Get(), b.Get(), first.Address()))) {
    state.SkipWithError("the dispatcher refused the multipoints");
    return;
  }
  const std::vector<XY> answer = Sorted(first.Get());
  if (answer.size() != c_Points / 2 || answer != GeosAnswer(difference)) {
    state.SkipWithError("the answer differs from GEOS's");
    return;
  }
  for (auto _ : state) {
    IGeometry* out = nullptr;
    Ours(difference, a.Get(), b.Get(), &out);
    benchmark::DoNotOptimize(out);
    if (out) out->Release();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * c_Points));
}

void Geos(benchmark::State& state, bool difference) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = GeosMultipoint(h, TheInputs().a);
  GEOSGeometry* b = GeosMultipoint(h, TheInputs().b);
  GEOSGeometry* first = difference ? GEOSDifference_r(h, a, b) : GEOSIntersection_r(h, a, b);
  if (!first || Sorted(h, first).size() != c_Points / 2) state.SkipWithError("GEOS gave another answer");
  if (first) GEOSGeom_destroy_r(h, first);
  for (auto _ : state) {
    if (state.error_occurred()) break;
    GEOSGeometry* out = difference ? GEOSDifference_r(h, a, b) : GEOSIntersection_r(h, a, b);
    benchmark::DoNotOptimize(out);
    if (out) GEOSGeom_destroy_r(h, out);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * c_Points));
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
}

void BM_MultipointIntersect_Vexa(benchmark::State& state) { Vexa(state, false); }
void BM_MultipointIntersect_Geos(benchmark::State& state) { Geos(state, false); }
void BM_MultipointDifference_Vexa(benchmark::State& state) { Vexa(state, true); }
void BM_MultipointDifference_Geos(benchmark::State& state) { Geos(state, true); }

}  // namespace

BENCHMARK(BM_MultipointIntersect_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointIntersect_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointDifference_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointDifference_Geos)->Unit(benchmark::kMillisecond);

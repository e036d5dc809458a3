// Multipoint shape-buffer and WKB export and import of 10^3 to 10^6 points through
// IPointCollection, IKOVAShape and IWkb, beside a plain copy of the same bytes (the physical
// limit) and, for WKB, GEOS's writer and reader on the same multipoint.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"

namespace {

using bench::Bytes;

// Lays the points out in rows of 1000, so i = 1234 gives (234 * 0.5, 1 * 0.25) = (117, 0.25). The
// steps of 1/2 and 1/4 are exact in binary, which is what lets ReadsBack compare coordinates with
// != instead of a tolerance.
std::vector<WKSPoint> MakePoints(size_t n) {
  std::vector<WKSPoint> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = {static_cast<double>(i % 1000) * 0.5, static_cast<double>(i / 1000) * 0.25};
  return p;
}
size_t Count(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// Null when the object can't be created or refuses the points, so a partly filled multipoint is
// not handed out.
ComPtr<IPointCollection> MakeMultipoint(size_t n) {
  ComPtr<IPointCollection> mp = bench::New<IPointCollection>(CLSID_Multipoint);
  std::vector<WKSPoint> p = MakePoints(n);
  if (mp && FAILED(mp->AddWKSPoints(static_cast<LONG>(n), p.data()))) mp = nullptr;
  return mp;
}

// The collection takes ownership of the points in parts, while the array itself stays with the
// vector. The caller destroys only the returned geometry, on the same context h.
GEOSGeometry* GeosMultipoint(GEOSContextHandle_t h, size_t n) {
  std::vector<WKSPoint> p = MakePoints(n);
  std::vector<GEOSGeometry*> parts(n);
  for (size_t i = 0; i < n; ++i) parts[i] = GEOSGeom_createPointFromXY_r(h, p[i].X, p[i].Y);
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(n));
}
// One geometry is asked for, so the builder ignores its index argument and front() is the whole
// result.
Bytes GeosWkb(size_t n) {
  return geosbench::Wkbs(1, [n](GEOSContextHandle_t h, int) { return GeosMultipoint(h, n); }).front();
}

// The buffer read back through the shape or WKB import gives the n points.
bool ReadsBack(Bytes buffer, size_t n, bool wkb) {
  // A new, empty multipoint is the target, so a matching count and matching coordinates can only
  // have come from the buffer.
  ComPtr<IPointCollection> mp = bench::New<IPointCollection>(CLSID_Multipoint);
  if (!mp) return false;
  LONG size = static_cast<LONG>(buffer.size());
  HRESULT hr = wkb ? bench::As<IWkb>(mp)->ImportFromWkb(&size, buffer.data())
                   : bench::As<IKOVAShape>(mp)->ImportFromKOVAShape(&size, buffer.data());
  LONG count = 0;
  // The count has to be settled before the points are queried: got has room for exactly n, and
  // QueryWKSPoints below is asked for count of them.
  if (FAILED(hr) || FAILED(mp->get_PointCount(&count)) || static_cast<size_t>(count) != n) return false;
  std::vector<WKSPoint> got(n), want = MakePoints(n);
  if (FAILED(mp->QueryWKSPoints(0, count, got.data()))) return false;
  for (size_t i = 0; i < n; ++i)
    if (got[i].X != want[i].X || got[i].Y != want[i].Y) return false;
  return true;
}

// The buffer is sized and filled before the loop and then overwritten on each pass, so no
// allocation by the benchmark itself is timed.
void BM_MultipointShapeExport_Vexa(benchmark::State& state) {
  ComPtr<IPointCollection> mp = MakeMultipoint(Count(state));
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(mp);
  Bytes buffer = bench::ShapeOf(shape.Get());
  if (!bench::Check(state, ReadsBack(buffer, Count(state), false), "shape buffer does not read back")) return;
  for (auto _ : state) {
    // The call takes the size by address, so it is set anew on each pass and a value written back
    // can't carry over into the next one.
    LONG n = static_cast<LONG>(buffer.size());
    shape->ExportToKOVAShape(&n, buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  // Counted in bytes, so the rate can be set directly beside that of the plain copy of the same
  // buffer.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

// The copy of the same bytes: what no export or import can beat.
void ShapeCopy(benchmark::State& state) {
  // The temporary multipoint pointer is gone after this statement; the reference held by shape
  // keeps the object alive.
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(MakeMultipoint(Count(state)));
  bench::CopyLoop(state, {bench::ShapeOf(shape.Get())});
}
void BM_MultipointShapeExport_Std(benchmark::State& state) { ShapeCopy(state); }

// Imports into the very object that produced the buffer, so the target already holds points when
// the first pass starts. The WKB import below starts from an empty multipoint instead.
void BM_MultipointShapeImport_Vexa(benchmark::State& state) {
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(MakeMultipoint(Count(state)));
  Bytes buffer = bench::ShapeOf(shape.Get());
  if (!bench::Check(state, ReadsBack(buffer, Count(state), false), "shape buffer does not read back")) return;
  for (auto _ : state) {
    LONG n = static_cast<LONG>(buffer.size());
    shape->ImportFromKOVAShape(&n, buffer.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
void BM_MultipointShapeImport_Std(benchmark::State& state) { ShapeCopy(state); }

void BM_MultipointWkbExport_Vexa(benchmark::State& state) {
  ComPtr<IWkb> wkb = bench::As<IWkb>(MakeMultipoint(Count(state)));
  Bytes buffer = bench::WkbOf(wkb.Get());
  // Byte for byte equality, which is stricter than reading back: byte order, headers and point
  // order must all agree. It also means that the GEOS writer and the library are timed on
  // producing the same output.
  if (!bench::Check(state, buffer == GeosWkb(Count(state)), "WKB differs from GEOS's")) return;
  for (auto _ : state) {
    LONG n = static_cast<LONG>(buffer.size());
    wkb->ExportToWkb(&n, buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

void BM_MultipointWkbExport_Geos(benchmark::State& state) {
  // Taken out of state first, so that the builder captures a plain number by value.
  const size_t n = Count(state);
  geosbench::WriteLoop(state, 1, [n](GEOSContextHandle_t h, int) { return GeosMultipoint(h, n); });
}

// Copies GEOS's bytes rather than the library's. The export check requires the two to be equal, so
// one copy serves as the baseline for both WKB directions.
void WkbCopy(benchmark::State& state) { bench::CopyLoop(state, {GeosWkb(Count(state))}); }
void BM_MultipointWkbExport_Std(benchmark::State& state) { WkbCopy(state); }

// GEOS's bytes, read back through the library.
void BM_MultipointWkbImport_Vexa(benchmark::State& state) {
  Bytes buffer = GeosWkb(Count(state));
  if (!bench::Check(state, ReadsBack(buffer, Count(state), true), "GEOS's WKB does not read back")) return;
  // Made once and used by each pass, so creating the object is not part of the measured time.
  ComPtr<IWkb> wkb = bench::As<IWkb>(bench::New<IPointCollection>(CLSID_Multipoint));
  for (auto _ : state) {
    LONG n = static_cast<LONG>(buffer.size());
    wkb->ImportFromWkb(&n, buffer.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

void BM_MultipointWkbImport_Geos(benchmark::State& state) {
  // The callback only keeps the parsed geometry observable to the optimizer; it does not destroy
  // it.
  geosbench::ReadLoop(state, {GeosWkb(Count(state))}, [](GEOSContextHandle_t, GEOSGeometry* g) {
    benchmark::DoNotOptimize(g);
  });
}
void BM_MultipointWkbImport_Std(benchmark::State& state) { WkbCopy(state); }

}  // namespace

// Runs each benchmark at 1000, 10000, 100000 and 1000000 points, which is the value that Count
// reads back from the state.
#define VX_MULTIPOINT_SIZES(bm) BENCHMARK(bm)->RangeMultiplier(10)->Range(1000, 1000000)
VX_MULTIPOINT_SIZES(BM_MultipointShapeExport_Vexa);
VX_MULTIPOINT_SIZES(BM_MultipointShapeExport_Std);
VX_MULTIPOINT_SIZES(BM_MultipointShapeImport_Vexa);
VX_MULTIPOINT_SIZES(BM_MultipointShapeImport_Std);
VX_MULTIPOINT_SIZES(BM_MultipointWkbExport_Vexa);
VX_MULTIPOINT_SIZES(BM_MultipointWkbExport_Geos);
VX_MULTIPOINT_SIZES(BM_MultipointWkbExport_Std);
VX_MULTIPOINT_SIZES(BM_MultipointWkbImport_Vexa);
VX_MULTIPOINT_SIZES(BM_MultipointWkbImport_Geos);
VX_MULTIPOINT_SIZES(BM_MultipointWkbImport_Std);

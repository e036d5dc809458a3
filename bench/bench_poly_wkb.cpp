// Polyline and polygon WKB export and import through IWkb, beside GEOS's writer and reader on
// the same geometry and a plain copy of the same bytes: a polyline of 10^5 vertices, a polygon
// of 10^5 vertices with holes, and 10^3 small polygons with a hole each. Every case checks
// once, outside its loop, that our bytes are GEOS's.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"
#include "vexa/polycurve.h"

namespace {

using bench::Bytes;

// Takes x and y in turn, so 10 doubles make 5 vertices. The caller owns the sequence until a
// geometry is created from it.
GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const std::vector<double>& xy) {
  const unsigned n = static_cast<unsigned>(xy.size() / 2);
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, s, i, xy[2 * i], xy[2 * i + 1]);
  return s;
}

// A closed ring of n vertices about (cx, cy), its radius wobbling so no three are in line.
std::vector<double> Circle(double cx, double cy, double r, unsigned n) {
  std::vector<double> xy;
  for (unsigned i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double ri = r * (1 + 0.01 * std::sin(7.0 * a));
    xy.push_back(cx + ri * std::cos(a));
    xy.push_back(cy + ri * std::sin(a));
  }
  // The first pair is copied, not computed again: the sine of a rounded 2 pi is not exactly 0, and
  // GEOS refuses a ring whose ends differ.
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  return xy;
}

// Normalizes in place and returns the same pointer, so it can wrap a create call without a change
// of ownership.
GEOSGeometry* Normalized(GEOSContextHandle_t h, GEOSGeometry* g) {
  GEOSNormalize_r(h, g);  // clockwise shells, as the library's exterior rings run
  return g;
}

// The index is unused, as there is one such line; it is there to fit Kind::make.
GEOSGeometry* LongPolyline(GEOSContextHandle_t h, int) {
  std::vector<double> xy;
  for (unsigned i = 0; i < 100000; ++i) {
    xy.push_back(i * 0.5);
    xy.push_back(std::sin(i * 0.01) * 100);
  }
  return GEOSGeom_createLineString_r(h, Sequence(h, xy));
}

// 10^5 vertices in the shell and 16 holes of 64.
GEOSGeometry* HoledPolygon(GEOSContextHandle_t h, int) {
  GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, Sequence(h, Circle(0, 0, 1000, 100000)));
  // Hole centres run from x = -600 to 600 in steps of 80 with radii up to 30.3, so neighbours stay
  // 19.4 apart and all lie well within the shell's smallest radius of 990.
  std::vector<GEOSGeometry*> holes;
  for (int i = 0; i < 16; ++i)
    holes.push_back(GEOSGeom_createLinearRing_r(h, Sequence(h, Circle(-600 + 80.0 * i, 0, 30, 64))));
  return Normalized(h, GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size())));
}

// Squares of side 4 every 10 units: i = 3 gives a shell from x = 30 to 34 and a hole from 31 to
// 32. Both are listed counter-clockwise, and Normalized turns the shell.
GEOSGeometry* SmallPolygon(GEOSContextHandle_t h, int i) {
  const double x = 10.0 * i;
  GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, Sequence(h, {x, 0, x + 4, 0, x + 4, 4, x, 4, x, 0}));
  GEOSGeometry* hole = GEOSGeom_createLinearRing_r(h, Sequence(h, {x + 1, 1, x + 2, 1, x + 2, 2, x + 1, 2, x + 1, 1}));
  return Normalized(h, GEOSGeom_createPolygon_r(h, shell, &hole, 1));
}

// One benchmark case: which class reads it, how many geometries it has, and how GEOS makes the one
// at an index.
struct Kind {
  bool polygon;
  int count;
  GEOSGeometry* (*make)(GEOSContextHandle_t, int);
};
// These objects serve as reference template arguments and are told apart by address in Forms, so a
// copy of one would not be recognized.
constexpr Kind c_Polyline{false, 1, LongPolyline};
constexpr Kind c_Holed{true, 1, HoledPolygon};
constexpr Kind c_Small{true, 1000, SmallPolygon};

// GEOS's bytes for each kind, made on first use and kept. An empty slot means not made yet; a kind
// that is neither of the first two lands in slot 2.
const std::vector<Bytes>& Forms(const Kind& k) {
  static std::vector<Bytes> forms[3];
  std::vector<Bytes>& f = forms[&k == &c_Polyline ? 0 : &k == &c_Holed ? 1 : 2];
  if (f.empty()) f = geosbench::Wkbs(k.count, k.make);
  return f;
}

// Our geometries read from GEOS's bytes; empty unless each writes those bytes back.
std::vector<ComPtr<IWkb>> Geometries(const Kind& k) {
  // One failed import or differing byte discards the whole set, so callers need only test for
  // empty.
  std::vector<ComPtr<IWkb>> out;
  for (const Bytes& b : Forms(k)) {
    ComPtr<IWkb> w = bench::New<IWkb>(k.polygon ? CLSID_Polygon : CLSID_Polyline);
    Bytes in = b;
    LONG n = static_cast<LONG>(in.size());
    if (!w || FAILED(w->ImportFromWkb(&n, in.data())) || bench::WkbOf(w.Get()) != b) return {};
    out.push_back(w);
  }
  return out;
}

template <const Kind& K>
void Export_Vexa(benchmark::State& state) {
  std::vector<ComPtr<IWkb>> geometries = Geometries(K);
  if (!bench::Check(state, !geometries.empty(), "WKB differs from GEOS's")) return;
  // One buffer, large enough for the longest form, is allocated before the loop so that allocation
  // is not timed.
  size_t largest = 0;
  for (const Bytes& b : Forms(K)) largest = std::max(largest, b.size());
  Bytes buffer(largest);
  for (auto _ : state) {
    for (const ComPtr<IWkb>& w : geometries) {
      // The size query is part of the timed work, and sets n to this geometry's own size before
      // each export.
      LONG n = 0;
      w->get_WkbSize(&n);
      w->ExportToWkb(&n, buffer.data());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  // Items are geometries, not vertices: 1 an iteration for the two large cases, 1000 for the small
  // polygons.
  state.SetItemsProcessed(state.iterations() * K.count);
}

template <const Kind& K>
void Export_Geos(benchmark::State& state) {
  geosbench::WriteLoop(state, K.count, K.make);
}

template <const Kind& K>
void Copy_Std(benchmark::State& state) {
  bench::CopyLoop(state, Forms(K));
}

template <const Kind& K>
void Import_Vexa(benchmark::State& state) {
  if (!bench::Check(state, !Geometries(K).empty(), "GEOS's WKB does not read back")) return;
  // A private copy, since the import takes writable bytes and Forms is shared with the other
  // cases.
  std::vector<Bytes> forms = Forms(K);
  // A single object takes every import in turn, so its creation is not timed.
  ComPtr<IWkb> w = bench::New<IWkb>(K.polygon ? CLSID_Polygon : CLSID_Polyline);
  for (auto _ : state) {
    for (Bytes& b : forms) {
      // Set again for every call because the import receives it by address and may change it.
      LONG n = static_cast<LONG>(b.size());
      w->ImportFromWkb(&n, b.data());
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * K.count);
}

template <const Kind& K>
void Import_Geos(benchmark::State& state) {
  geosbench::ReadLoop(state, Forms(K), [](GEOSContextHandle_t, GEOSGeometry* g) { benchmark::DoNotOptimize(g); });
}

}  // namespace

// Explicit names replace the template ones, so a case's variants differ only in their suffix.
// Import has no copy of its own: the Std case under export moves the same bytes.
BENCHMARK(Export_Vexa<c_Polyline>)->Name("BM_PolyWkbExport_Polyline_Vexa");
BENCHMARK(Export_Geos<c_Polyline>)->Name("BM_PolyWkbExport_Polyline_Geos");
BENCHMARK(Copy_Std<c_Polyline>)->Name("BM_PolyWkbExport_Polyline_Std");
BENCHMARK(Import_Vexa<c_Polyline>)->Name("BM_PolyWkbImport_Polyline_Vexa");
BENCHMARK(Import_Geos<c_Polyline>)->Name("BM_PolyWkbImport_Polyline_Geos");
BENCHMARK(Export_Vexa<c_Holed>)->Name("BM_PolyWkbExport_HoledPolygon_Vexa");
BENCHMARK(Export_Geos<c_Holed>)->Name("BM_PolyWkbExport_HoledPolygon_Geos");
BENCHMARK(Copy_Std<c_Holed>)->Name("BM_PolyWkbExport_HoledPolygon_Std");
BENCHMARK(Import_Vexa<c_Holed>)->Name("BM_PolyWkbImport_HoledPolygon_Vexa");
BENCHMARK(Import_Geos<c_Holed>)->Name("BM_PolyWkbImport_HoledPolygon_Geos");
BENCHMARK(Export_Vexa<c_Small>)->Name("BM_PolyWkbExport_SmallPolygons_Vexa");
BENCHMARK(Export_Geos<c_Small>)->Name("BM_PolyWkbExport_SmallPolygons_Geos");
BENCHMARK(Copy_Std<c_Small>)->Name("BM_PolyWkbExport_SmallPolygons_Std");
BENCHMARK(Import_Vexa<c_Small>)->Name("BM_PolyWkbImport_SmallPolygons_Vexa");
BENCHMARK(Import_Geos<c_Small>)->Name("BM_PolyWkbImport_SmallPolygons_Geos");

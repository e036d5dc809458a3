// Offsets of seeded open polylines of 10^3 ... 10^5 vertices through ConstructOffset (COM, shape
// mode inputs built before the timing), mitred and rounded, with loop removal and raw, beside
// GEOS's GEOSOffsetCurve_r with the same join on the same coordinates (GEOS geometries built
// before the timing too). Each answer is checked once, outside the timed loop: the offset's
// length against GEOS's. A last pair of rows offsets seeded paths of lines and circular arcs
// (rounded joins, raw) beside GEOS on their copies densified within 10^-3.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "support/PolyShapeBytes.h"
#include "vexa/clsid.h"
#include "vexa/polycurve.h"

namespace {

using bench::Check;
using bench::New;
using Flat = std::vector<double>;

constexpr double c_distance = 0.5;

// A walk of n vertices heading east with turns below 60 degrees and steps of 2 to 6: its
// offsets at 0.5 have few loops, as GEOS's single-sided offset expects.
const Flat& Path(int n) {
  static std::mutex lock;
  static std::map<int, Flat> made;
  std::lock_guard<std::mutex> hold(lock);
  Flat& xy = made[n];
  if (!xy.empty()) return xy;
  std::mt19937 rng(static_cast<uint32_t>(n));
  std::uniform_real_distribution<double> step(2, 6), turn(-1, 1);
  double x = 0, y = 0, heading = 0;
  for (int i = 0; i < n; ++i) {
    xy.push_back(x);
    xy.push_back(y);
    heading = 0.7 * heading + turn(rng);
    const double s = step(rng);
    x += s * std::cos(heading);
    y += s * std::sin(heading);
  }
  return xy;
}

ComPtr<IPolycurve> Polyline(const Flat& xy) {
  vxtest::Form f;
  f.type = 3;
  f.parts = {0};
  f.xy = xy;
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  if (!shape || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return ComPtr<IPolycurve>();
  return bench::As<IPolycurve>(shape);
}

HRESULT Offset(IPolycurve* source, LONG how, ComPtr<IConstructCurve>& target) {
  target = New<IConstructCurve>(CLSID_Polyline);
  VARIANT h, r;
  V_VT(&h) = VT_I4;
  V_I4(&h) = how;
  V_VT(&r) = VT_R8;
  V_R8(&r) = 1;
  return target->ConstructOffset(source, c_distance, &h, &r);
}

double Length(IUnknown* g) {
  ComPtr<ICurve> curve;
  double v = 0;
  if (SUCCEEDED(g->QueryInterface(IID_ICurve, curve.VoidAddress())) && curve) curve->get_Length(&v);
  return v;
}

GEOSGeometry* GeosLine(GEOSContextHandle_t h, const Flat& xy) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(xy.size() / 2), 2);
  for (size_t i = 0; i < xy.size() / 2; ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), xy[2 * i], xy[2 * i + 1]);
  return GEOSGeom_createLineString_r(h, s);
}

// A walk of n segments, lines and circular arcs (radii 6 to 12, sweeps below 0.6 radians, half
// of them at a corner), heading east; its shape buffer and its copy densified within 10^-3.
struct Mixed {
  std::vector<unsigned char> bytes;
  Flat dense;
};

const Mixed& MixedPath(int n) {
  static std::mutex lock;
  static std::map<int, Mixed> made;
  std::lock_guard<std::mutex> hold(lock);
  Mixed& m = made[n];
  if (!m.dense.empty()) return m;
  std::mt19937 rng(static_cast<uint32_t>(n) + 1);
  std::uniform_real_distribution<double> step(2, 6), turn(-0.5, 0.5), radius(6, 12), sweep(0.1, 0.6), coin(0, 1);
  vxtest::Form f;
  f.type = 50u | vxtest::kCurves;
  f.curves = true;
  f.parts = {0};
  double x = 0, y = 0, heading = 0;
  f.xy = m.dense = {0, 0};
  for (int i = 1; i < n; ++i) {
    if (coin(rng) < 0.5) heading = 0.7 * heading + turn(rng);
    if (coin(rng) < 0.5) {
      const double s = step(rng);
      x += s * std::cos(heading);
      y += s * std::sin(heading);
      m.dense.insert(m.dense.end(), {x, y});
    } else {
      // Bending back towards east, so that the walk keeps its heading.
      const double r = radius(rng), s = sweep(rng) * (heading > 0 ? -1 : 1), side = s > 0 ? 1 : -1;
      const double cx = x - side * r * std::sin(heading), cy = y + side * r * std::cos(heading);
      const double a0 = std::atan2(y - cy, x - cx);
      const int pieces = static_cast<int>(std::ceil(std::fabs(s) / (2 * std::acos(1 - 1e-3 / r))));
      for (int k = 1; k <= pieces; ++k)
        m.dense.insert(m.dense.end(), {cx + r * std::cos(a0 + s * k / pieces), cy + r * std::sin(a0 + s * k / pieces)});
      x = m.dense[m.dense.size() - 2];
      y = m.dense.back();
      heading += s;
      vxtest::AddArc(f, i - 1, cx, cy, s > 0 ? 8u : 0u);
    }
    f.xy.insert(f.xy.end(), {x, y});
  }
  f.box[0] = f.box[1] = HUGE_VAL;
  f.box[2] = f.box[3] = -HUGE_VAL;
  for (size_t i = 0; i + 1 < m.dense.size(); i += 2) {
    f.box[0] = std::fmin(f.box[0], m.dense[i]);
    f.box[1] = std::fmin(f.box[1], m.dense[i + 1]);
    f.box[2] = std::fmax(f.box[2], m.dense[i]);
    f.box[3] = std::fmax(f.box[3], m.dense[i + 1]);
  }
  m.bytes = vxtest::Build(f);
  return m;
}

// how: 0 mitre, 8 round; removeLoops adds bit 0.
void Vexa(benchmark::State& state, LONG how, bool removeLoops) {
  const Flat& xy = Path(static_cast<int>(state.range(0)));
  ComPtr<IPolycurve> source = Polyline(xy);
  if (!Check(state, static_cast<bool>(source), "input")) return;
  ComPtr<IConstructCurve> out;
  const LONG options = how | (removeLoops ? 1 : 0);
  if (!Check(state, Offset(source.Get(), options, out) == S_OK, "offset")) return;
  // Beside GEOS: the same join gives the same length within a thousandth.
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* line = GeosLine(h, xy);
  GEOSGeometry* theirs =
      GEOSOffsetCurve_r(h, line, -c_distance, 8, how == 8 ? GEOSBUF_JOIN_ROUND : GEOSBUF_JOIN_MITRE, 10);
  double expected = 0;
  if (theirs) GEOSLength_r(h, theirs, &expected);
  for (GEOSGeometry* g : {line, theirs})
    if (g) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  const double got = Length(out.Get());
  if (!Check(state, std::fabs(got - expected) <= 1e-3 * expected, "length beside GEOS")) return;
  for (auto _ : state) {
    ComPtr<IConstructCurve> result;
    benchmark::DoNotOptimize(Offset(source.Get(), options, result));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Geos(benchmark::State& state, LONG how) {
  const Flat& xy = Path(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* line = GeosLine(h, xy);
  const int join = how == 8 ? GEOSBUF_JOIN_ROUND : GEOSBUF_JOIN_MITRE;
  for (auto _ : state) {
    GEOSGeometry* r = GEOSOffsetCurve_r(h, line, -c_distance, 8, join, 10);
    benchmark::DoNotOptimize(r);
    if (r) GEOSGeom_destroy_r(h, r);
  }
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void VexaArcs(benchmark::State& state) {
  const Mixed& m = MixedPath(static_cast<int>(state.range(0)));
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(m.bytes.size());
  std::vector<unsigned char> bytes = m.bytes;
  if (!Check(state, shape && SUCCEEDED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data())), "input")) return;
  ComPtr<IPolycurve> source = bench::As<IPolycurve>(shape);
  ComPtr<IConstructCurve> out;
  if (!Check(state, Offset(source.Get(), 8, out) == S_OK, "offset")) return;
  // Beside GEOS on the densified copy: the same length within a thousandth.
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* line = GeosLine(h, m.dense);
  GEOSGeometry* theirs = GEOSOffsetCurve_r(h, line, -c_distance, 8, GEOSBUF_JOIN_ROUND, 10);
  double expected = 0;
  if (theirs) GEOSLength_r(h, theirs, &expected);
  for (GEOSGeometry* g : {line, theirs})
    if (g) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  const double got = Length(out.Get());
  if (!Check(state, std::fabs(got - expected) <= 1e-3 * expected, "length beside GEOS")) return;
  for (auto _ : state) {
    ComPtr<IConstructCurve> result;
    benchmark::DoNotOptimize(Offset(source.Get(), 8, result));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void GeosArcs(benchmark::State& state) {
  const Mixed& m = MixedPath(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* line = GeosLine(h, m.dense);
  for (auto _ : state) {
    GEOSGeometry* r = GEOSOffsetCurve_r(h, line, -c_distance, 8, GEOSBUF_JOIN_ROUND, 10);
    benchmark::DoNotOptimize(r);
    if (r) GEOSGeom_destroy_r(h, r);
  }
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 10000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

// clang-format off
BENCHMARK_CAPTURE(Vexa, MitreLoopsRemoved, 0, true)->Apply(Sizes)->Name("BM_OffsetMitreLoopsRemoved_Vexa");
BENCHMARK_CAPTURE(Vexa, MitreRaw, 0, false)->Apply(Sizes)->Name("BM_OffsetMitreRaw_Vexa");
BENCHMARK_CAPTURE(Geos, Mitre, 0)->Apply(Sizes)->Name("BM_OffsetMitre_Geos");
BENCHMARK_CAPTURE(Vexa, RoundLoopsRemoved, 8, true)->Apply(Sizes)->Name("BM_OffsetRoundLoopsRemoved_Vexa");
BENCHMARK_CAPTURE(Vexa, RoundRaw, 8, false)->Apply(Sizes)->Name("BM_OffsetRoundRaw_Vexa");
BENCHMARK_CAPTURE(Geos, Round, 8)->Apply(Sizes)->Name("BM_OffsetRound_Geos");
BENCHMARK(VexaArcs)->Apply(Sizes)->Name("BM_OffsetArcsRoundRaw_Vexa");
BENCHMARK(GeosArcs)->Apply(Sizes)->Name("BM_OffsetArcsRoundDensified_Geos");
// clang-format on

// Ms of polylines of several parts along the segment graph, through COM: Ms set as distances
// from an origin and updated between the first and the last vertex (extrapolation asked for,
// with nothing left beyond), over P parts of S unit segments each. The parts lie in a row,
// either touching end to start (the paths run through the nodes) or one unit apart (every part
// is reached across a gap). Each call loads the curve into a graph of its own, joins the parts,
// finds the paths and writes the Ms back: the time per call over P x S shows how the operations
// scale. The last vertex's M is checked once outside the timing.
#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchLibrary.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

struct Row {
  ComPtr<IMSegmentation3> poly;
  double length = 0;  // along the row, gaps included
};

// P parts of S unit segments along y = (i % 2) / 4 zigzags, part k starting where part k - 1
// ends (touching) or one unit further on; Ms all 0. Switched to editing and known simple.
Row MakeRow(int parts, int segments, bool touching) {
  vxtest::Form f;
  f.type = 23;
  f.m = true;
  double x = 0;
  for (int k = 0; k < parts; ++k) {
    if (k > 0 && !touching) x += 1;
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (int i = 0; i <= segments; ++i) {
      f.xy.push_back(x + i);
      f.xy.push_back(0);
      f.ms.push_back(0);
    }
    x += segments;
  }
  f.box[0] = 0, f.box[1] = 0, f.box[2] = x, f.box[3] = 0;
  f.mRange[0] = f.mRange[1] = 0;
  Row r;
  r.length = x;
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = bench::New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  if (!shape || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return r;
  ComPtr<ITopologicalOperator2> topo = bench::As<ITopologicalOperator2>(shape);
  if (!topo || FAILED(topo->put_IsKnownSimple(VARIANT_TRUE))) return r;
  r.poly = bench::As<IMSegmentation3>(shape);
  return r;
}

// The M of the last vertex of the last part.
double LastM(IMSegmentation3* poly) {
  ComPtr<IPointCollection> points;
  LONG n = 0;
  ComPtr<IPoint> p = bench::New<IPoint>(CLSID_Point);
  double m = NAN;
  if (FAILED(poly->QueryInterface(IID_IPointCollection, points.VoidAddress())) || FAILED(points->get_PointCount(&n)) ||
      !p || FAILED(points->QueryPoint(n - 1, p.Get())) || FAILED(p->get_M(&m)))
    return NAN;
  return m;
}

void Run(benchmark::State& state, bool touching, bool update) {
  const int parts = static_cast<int>(state.range(0)), segments = static_cast<int>(state.range(1));
  Row row = MakeRow(parts, segments, touching);
  ComPtr<IPoint> origin = bench::New<IPoint>(CLSID_Point);
  if (!bench::Check(state, row.poly && origin, "the polyline cannot be made")) return;
  origin->PutCoords(-1, 0);
  const auto Call = [&] {
    return update ? row.poly->UpdateMsByDistance(0, 0, parts - 1, segments, 0, row.length, 7, VARIANT_FALSE)
                  : row.poly->SetMsAsDistance2(origin.Get(), 1, 0, VARIANT_FALSE);
  };
  if (!bench::Check(state, Call() == S_OK, "the M operation fails")) return;
  if (!bench::Check(state, std::fabs(LastM(row.poly.Get()) - row.length) < 1e-6 * row.length,
                    "the last M is not the length along the row"))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(Call());
  state.SetItemsProcessed(state.iterations() * parts * segments);
}

void BM_SetMsTouching_Vexa(benchmark::State& state) { Run(state, true, false); }
void BM_SetMsApart_Vexa(benchmark::State& state) { Run(state, false, false); }
void BM_UpdateMsTouching_Vexa(benchmark::State& state) { Run(state, true, true); }
void BM_UpdateMsApart_Vexa(benchmark::State& state) { Run(state, false, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({10, 100})->Args({100, 100})->Args({1000, 100})->Args({10, 10000})->Args({10000, 10});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SetMsTouching_Vexa)->Apply(Sizes);
BENCHMARK(BM_SetMsApart_Vexa)->Apply(Sizes);
BENCHMARK(BM_UpdateMsTouching_Vexa)->Apply(Sizes);
BENCHMARK(BM_UpdateMsApart_Vexa)->Apply(Sizes);

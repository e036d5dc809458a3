// Points at an M on a long measured polyline, through COM: with indexing allowed (the M index,
// built once before timing) beside the walk over the segments, on the same polyline and the
// same Ms. The Ms ascend along the line, as on a measured route, so the walk may stop once it
// has passed the M; the queried Ms are spread over the whole range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/polycurve.h"

namespace {

constexpr int kQueries = 64;

// A polyline of n segments zigzagging along x, M = 2D distance from the start, as a shape buffer.
bench::Bytes MeasuredLine(int n) {
  std::vector<double> xy, ms;
  double m = 0;
  for (int i = 0; i <= n; ++i) {
    double x = i, y = (i % 2) * 0.75;
    if (i > 0) m += std::hypot(x - xy[xy.size() - 2], y - xy.back());
    xy.push_back(x);
    xy.push_back(y);
    ms.push_back(m);
  }
  bench::Bytes b;
  auto put = [&b](const void* p, size_t size) {
    const auto* c = static_cast<const BYTE*>(p);
    b.insert(b.end(), c, c + size);
  };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto d = [&](double v) { put(&v, 8); };
  u32(23u);
  d(0), d(0), d(n), d(0.75);
  u32(1), u32(static_cast<uint32_t>(n + 1)), u32(0);
  for (double v : xy) d(v);
  d(0), d(m);
  for (double v : ms) d(v);
  return b;
}

struct Setup {
  ComPtr<IMSegmentation3> poly;
  std::vector<double> queries;
};

// The polyline switched to editing, with indexing allowed or not; null when a step fails.
Setup Make(int n, bool indexed) {
  Setup s;
  ComPtr<IKOVAShape2> shape = bench::New<IKOVAShape2>(CLSID_Polyline);
  bench::Bytes bytes = MeasuredLine(n);
  LONG size = static_cast<LONG>(bytes.size());
  if (!shape || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return s;
  ComPtr<ISpatialIndex> index = bench::As<ISpatialIndex>(shape);
  if (!index || FAILED(index->put_AllowIndexing(indexed ? VARIANT_TRUE : VARIANT_FALSE))) return s;
  s.poly = bench::As<IMSegmentation3>(shape);
  double top = 0;
  if (!s.poly || FAILED(s.poly->get_MMax(&top))) {
    s.poly.Reset();
    return s;
  }
  for (int q = 0; q < kQueries; ++q) s.queries.push_back(top * (q + 0.5) / kQueries);
  return s;
}

// Each query gives one point; the index and the walk give the same ones.
bool Answers(IMSegmentation3* poly, const std::vector<double>& queries, std::vector<double>* xs) {
  for (double m : queries) {
    ComPtr<IGeometryCollection> points;
    LONG count = 0;
    if (FAILED(poly->GetPointsAtM(m, 0, points.Address())) || !points || FAILED(points->get_GeometryCount(&count)) ||
        count != 1)
      return false;
    ComPtr<IGeometry> g;
    ComPtr<IPoint> p;
    double x = 0, y = 0;
    if (FAILED(points->get_Geometry(0, g.Address())) || !(p = bench::As<IPoint>(g)) || FAILED(p->QueryCoords(&x, &y)))
      return false;
    xs->push_back(x);
  }
  return true;
}

void PointsAtM(benchmark::State& state, bool indexed) {
  int n = static_cast<int>(state.range(0));
  Setup s = Make(n, indexed);
  if (!bench::Check(state, s.poly.Get() != nullptr, "no measured polyline")) return;
  // Outside the timing: the answers (which also builds the index), checked against the walk's.
  std::vector<double> got, walked;
  Setup reference = Make(n, false);
  if (!bench::Check(state, reference.poly.Get() && Answers(s.poly.Get(), s.queries, &got) &&
                               Answers(reference.poly.Get(), s.queries, &walked) && got == walked,
                    "the points at M differ from the walk's"))
    return;
  for (auto _ : state) {
    for (double m : s.queries) {
      ComPtr<IGeometryCollection> points;
      s.poly->GetPointsAtM(m, 0, points.Address());
      benchmark::DoNotOptimize(points.Get());
    }
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_PointsAtM_Vexa(benchmark::State& state) { PointsAtM(state, true); }
void BM_PointsAtM_Walk(benchmark::State& state) { PointsAtM(state, false); }

BENCHMARK(BM_PointsAtM_Vexa)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PointsAtM_Walk)->Arg(1000)->Arg(100000);

}  // namespace

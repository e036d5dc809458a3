// Points at an M on a long measured polyline, through COM: with indexing allowed (the M index,
// built once before timing) beside the walk over the segments, on the same polyline and the
// same Ms. The Ms ascend along the line, as on a measured route, so the walk may stop once it
// has passed the M; the queried Ms are spread over the whole range. The distances at an M walk
// every segment: beside them a plain loop over the same arrays, and the first query of a
// freshly switched polyline (the index built inside it) beside its walk.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/platform/oleauto.h"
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

// The line's vertices and Ms again, as MeasuredLine writes them.
void LineArrays(int n, std::vector<double>* xy, std::vector<double>* ms) {
  double m = 0;
  for (int i = 0; i <= n; ++i) {
    double x = i, y = (i % 2) * 0.75;
    if (i > 0) m += std::hypot(x - (*xy)[xy->size() - 2], y - xy->back());
    xy->push_back(x);
    xy->push_back(y);
    ms->push_back(m);
  }
}

// The distances at m by the segments' rule for Ms strictly inside a segment's range.
void LoopDistances(const std::vector<double>& xy, const std::vector<double>& ms, double m, std::vector<double>* out) {
  double start = 0;
  for (size_t i = 0; i + 1 < ms.size(); ++i) {
    const double dx = xy[2 * i + 2] - xy[2 * i], dy = xy[2 * i + 3] - xy[2 * i + 1];
    const double length = std::sqrt(dx * dx + dy * dy), a = ms[i], b = ms[i + 1];
    if (m > std::fmin(a, b) && m < std::fmax(a, b)) out->push_back(start + (m - a) / (b - a) * length);
    start += length;
  }
}

bool VexaDistances(IMSegmentation3* poly, double m, std::vector<double>* out) {
  VARIANT v;
  if (FAILED(poly->GetDistancesAtM(VARIANT_FALSE, m, &v))) return false;
  bool ok = V_VT(&v) == (VT_ARRAY | VT_R8);
  double* data = nullptr;
  if (ok && SUCCEEDED(SafeArrayAccessData(V_ARRAY(&v), reinterpret_cast<void**>(&data)))) {
    out->assign(data, data + V_ARRAY(&v)->rgsabound[0].cElements);
    SafeArrayUnaccessData(V_ARRAY(&v));
  }
  VariantClear(&v);
  return ok;
}

// A few Ms, each inside a segment.
std::vector<double> DistanceQueries(const Setup& s) {
  std::vector<double> q;
  for (size_t k = 0; k < s.queries.size(); k += 8) q.push_back(s.queries[k] + 0.01);
  return q;
}

void BM_DistancesAtM_Vexa(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup s = Make(n, false);
  if (!bench::Check(state, s.poly.Get() != nullptr, "no measured polyline")) return;
  std::vector<double> xy, ms;
  LineArrays(n, &xy, &ms);
  const std::vector<double> queries = DistanceQueries(s);
  for (double m : queries) {
    std::vector<double> got, expected;
    LoopDistances(xy, ms, m, &expected);
    bool same = VexaDistances(s.poly.Get(), m, &got) && got.size() == expected.size();
    for (size_t k = 0; same && k < got.size(); ++k)
      same = std::fabs(got[k] - expected[k]) <= 1e-9 * std::fmax(1.0, std::fabs(expected[k]));
    if (!bench::Check(state, same, "the distances at M differ from the loop's")) return;
  }
  for (auto _ : state) {
    for (double m : queries) {
      VARIANT v;
      s.poly->GetDistancesAtM(VARIANT_FALSE, m, &v);
      VariantClear(&v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()) * n);
}

void BM_DistancesAtM_Loop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup s = Make(n, false);
  if (!bench::Check(state, s.poly.Get() != nullptr, "no measured polyline")) return;
  std::vector<double> xy, ms;
  LineArrays(n, &xy, &ms);
  const std::vector<double> queries = DistanceQueries(s);
  std::vector<double> out;
  for (auto _ : state) {
    for (double m : queries) {
      out.clear();
      LoopDistances(xy, ms, m, &out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()) * n);
}

BENCHMARK(BM_DistancesAtM_Vexa)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DistancesAtM_Loop)->Arg(1000)->Arg(100000);

// A freshly switched polyline's first points query, the index built (or the walk made) inside
// it; the import and the switch happen outside the timing.
void FirstPointsAtM(benchmark::State& state, bool indexed) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Setup s = Make(n, indexed);
    state.ResumeTiming();
    if (!s.poly) {
      state.SkipWithError("no measured polyline");
      return;
    }
    ComPtr<IGeometryCollection> points;
    s.poly->GetPointsAtM(s.queries[kQueries / 2], 0, points.Address());
    benchmark::DoNotOptimize(points.Get());
    state.PauseTiming();
    s.poly.Reset();
    state.ResumeTiming();
  }
}

void BM_FirstPointsAtM_Vexa(benchmark::State& state) { FirstPointsAtM(state, true); }
void BM_FirstPointsAtM_Walk(benchmark::State& state) { FirstPointsAtM(state, false); }

BENCHMARK(BM_FirstPointsAtM_Vexa)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPointsAtM_Walk)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

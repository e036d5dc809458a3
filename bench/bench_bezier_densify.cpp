// The Bezier curve's densification by count (deviation 0: equal lengths) through COM, beside
// a plain Bernstein loop that evaluates as many points into an array and a plain copy of the
// vertices the lines hold, and a line densified into as many lines. The segment's Densify makes
// one line object per piece; the references show what the arithmetic, the bytes and the line
// objects alone cost. A polyline's densification in place writes line records, no object per
// piece: it is set against the Bernstein loop alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/bezier.h"
#include "vexa/segments.h"

namespace {

// An arch 40 wide and 22.5 high.
const WKSPoint c_Arch[4] = {{0, 0}, {10, 30}, {30, 30}, {40, 0}};

ComPtr<ISegment> NewArch() {
  ComPtr<IBezierCurve2> curve = bench::New<IBezierCurve2>(CLSID_BezierCurve);
  WKSPoint p[4] = {c_Arch[0], c_Arch[1], c_Arch[2], c_Arch[3]};
  if (!curve || FAILED(curve->PutWKSCoords(p))) return ComPtr<ISegment>();
  return bench::As<ISegment>(curve);
}

WKSPoint Bernstein(double u) {
  const double s = 1 - u;
  const double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
  return {b0 * c_Arch[0].X + b1 * c_Arch[1].X + b2 * c_Arch[2].X + b3 * c_Arch[3].X,
          b0 * c_Arch[0].Y + b1 * c_Arch[1].Y + b2 * c_Arch[2].Y + b3 * c_Arch[3].Y};
}

void BM_BezierDensify_Vexa(benchmark::State& state) {
  ComPtr<ISegment> curve = NewArch();
  if (!bench::Check(state, bool(curve), "no curve")) return;
  const LONG n = static_cast<LONG>(state.range(0));
  std::vector<ILine*> lines(static_cast<size_t>(n), nullptr);
  LONG count = 0;
  for (auto _ : state) {
    curve->Densify(n, 0, &count, lines.data());
    for (LONG i = 0; i < count; ++i) lines[i]->Release();
  }
  // n lines at equal lengths, every vertex on the curve.
  const std::vector<WKSPoint> points = bench::DensifiedVertices(curve.Get(), n, 0);
  double length = 0;
  ComPtr<ICurve> c = bench::As<ICurve>(curve);
  c->get_Length(&length);
  bool ok = points.size() == static_cast<size_t>(n) + 1;
  ComPtr<IPoint> at = bench::New<IPoint>(CLSID_Point);
  for (size_t i = 1; ok && i < points.size(); ++i) {
    const double piece = std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y);
    ok = piece <= length / n * (1 + 1e-9);
    double away = 1;
    at->PutCoords(points[i].X, points[i].Y);
    c->QueryPointAndDistance(kovaNoExtension, at.Get(), VARIANT_FALSE, nullptr, nullptr, &away, nullptr);
    ok = ok && away <= 1e-9 * length;
  }
  bench::Check(state, ok, "Densify's vertices are not at equal lengths on the curve");
  state.SetItemsProcessed(state.iterations() * n);
}

// The same number of points from the Bernstein form into an array: the arithmetic of the curve
// and nothing else.
void BM_BezierDensify_Bernstein(benchmark::State& state) {
  const LONG n = static_cast<LONG>(state.range(0));
  std::vector<WKSPoint> points(static_cast<size_t>(n) + 1);
  for (auto _ : state) {
    const double step = 1.0 / n;
    for (LONG i = 0; i <= n; ++i) points[i] = Bernstein(i * step);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  bool ok = points.front().X == c_Arch[0].X && points.back().X == c_Arch[3].X;
  for (LONG i = 0; ok && i <= n; i += n / 8) {
    const double u = static_cast<double>(i) / n, s = 1 - u;
    ok = std::fabs(points[i].Y - (90 * u * s * s + 90 * u * u * s)) <= 1e-12 * 40;
  }
  bench::Check(state, ok, "the Bernstein loop is off the curve");
  state.SetItemsProcessed(state.iterations() * n);
}

// The vertices of the lines copied once: the bytes of the output and nothing else.
void BM_BezierDensify_Copy(benchmark::State& state) {
  const LONG n = static_cast<LONG>(state.range(0));
  ComPtr<ISegment> curve = NewArch();
  const std::vector<WKSPoint> source = curve ? bench::DensifiedVertices(curve.Get(), n, 0) : std::vector<WKSPoint>();
  if (!bench::Check(state, source.size() == static_cast<size_t>(n) + 1, "no vertices")) return;
  std::vector<WKSPoint> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * sizeof(WKSPoint));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  bench::Check(state, std::memcmp(target.data(), source.data(), source.size() * sizeof(WKSPoint)) == 0, "copy");
  state.SetItemsProcessed(state.iterations() * n);
}

// A line densified into as many lines: the cost of making and releasing the line objects, with
// next to no arithmetic (the floor under any densification into lines).
void BM_BezierDensify_Lines(benchmark::State& state) {
  bench::LineDensifyLoop(state, c_Arch[0], c_Arch[3], static_cast<LONG>(state.range(0)));
}

// A polyline of one part, the arch alone, in the edit representation.
ComPtr<IPolycurve> ArchPolyline() {
  ComPtr<ISegment> curve = NewArch();
  ComPtr<ISegmentCollection> path = bench::New<ISegmentCollection>(CLSID_Path);
  ComPtr<IGeometryCollection> polyline = bench::New<IGeometryCollection>(CLSID_Polyline);
  ComPtr<IGeometry> part = path ? bench::As<IGeometry>(path) : ComPtr<IGeometry>();
  if (!curve || !part || !polyline || FAILED(path->AddSegment(curve.Get(), nullptr, nullptr)) ||
      FAILED(polyline->AddGeometry(part.Get(), nullptr, nullptr)))
    return {};
  return bench::As<IPolycurve>(polyline);
}

// The arch densified in place into n lines of equal length: a copy of the polyline made and
// released outside the timing, Densify inside. A piece length just over length / n makes the
// curve's count n.
void BM_PolylineBezierDensify_Vexa(benchmark::State& state) {
  const LONG n = static_cast<LONG>(state.range(0));
  ComPtr<IPolycurve> source = ArchPolyline();
  ComPtr<IClone> clone = source ? bench::As<IClone>(source) : ComPtr<IClone>();
  double length = 0;
  if (!bench::Check(state, clone && source->get_Length(&length) == S_OK, "no polyline")) return;
  const double piece = length / (n - 0.5);
  auto copy = [&] {
    ComPtr<IClone> c;
    clone->Clone(c.Address());
    return bench::As<IPolycurve>(c);
  };
  // Once, outside the timing: n + 1 vertices, n equal pieces, each vertex on the curve.
  {
    ComPtr<IPolycurve> dense = copy();
    ComPtr<IPointCollection> points = dense ? bench::As<IPointCollection>(dense) : ComPtr<IPointCollection>();
    LONG count = 0;
    if (!bench::Check(state, points && dense->Densify(piece, 0) == S_OK && points->get_PointCount(&count) == S_OK &&
                                 count == n + 1,
                      "Densify made another count"))
      return;
    std::vector<WKSPoint> p(static_cast<size_t>(count));
    points->QueryWKSPoints(0, count, p.data());
    ComPtr<ICurve> arch = bench::As<ICurve>(NewArch());
    ComPtr<IPoint> at = bench::New<IPoint>(CLSID_Point);
    bool ok = p.front().X == c_Arch[0].X && p.back().X == c_Arch[3].X;
    for (LONG i = 1; ok && i <= n; ++i) {
      ok = std::hypot(p[i].X - p[i - 1].X, p[i].Y - p[i - 1].Y) <= length / n * (1 + 1e-9);
      if (i % (n / 16) == 0) {
        double away = 1;
        at->PutCoords(p[i].X, p[i].Y);
        arch->QueryPointAndDistance(kovaNoExtension, at.Get(), VARIANT_FALSE, nullptr, nullptr, &away, nullptr);
        ok = ok && away <= 1e-9 * length;
      }
    }
    if (!bench::Check(state, ok, "the vertices are not at equal lengths on the curve")) return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IPolycurve> dense = copy();
    state.ResumeTiming();
    dense->Densify(piece, 0);
    state.PauseTiming();
    dense.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PolylineBezierDensify_Bernstein(benchmark::State& state) { BM_BezierDensify_Bernstein(state); }

BENCHMARK(BM_PolylineBezierDensify_Vexa)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_PolylineBezierDensify_Bernstein)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_BezierDensify_Vexa)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BezierDensify_Bernstein)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BezierDensify_Copy)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BezierDensify_Lines)->Arg(64)->Arg(1024)->Arg(16384);

}  // namespace

// The elliptic arc beside GEOS, the elliptic integral and a plain parametric loop. Line and
// arc-pair intersection against GEOSIntersection_r, and the nearest point against
// GEOSNearestPoints_r, on the same arcs densified until each chord lies within 1e-6 of the arc's
// size (the chords built outside the timed loop, and the answers compared with GEOS's outside
// it); length against the incomplete elliptic integral of the second kind (Boost.Math's
// ellint_2) that gives it in closed form; Densify's chords against the loop that computes the
// same vertices into an array.
//
// No COM operation intersects two segments yet, so the intersection and length cases time the
// value class EllipticArcImpl from the static archives, as bench_arc.cpp does for the circular
// kernel. The nearest point and Densify go through COM on arcs made by class identifier.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "GeosCurves.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/KernelToleranceScope.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace {

using geosbench::Agree;
using geosbench::LineString;

using KOVA::EllipticArcImpl;
using KOVA::IntersectCount;

constexpr double c_Pi = 3.14159265358979323846;
constexpr int c_Pairs = 1024;

struct EllipseInput {
  WKSPoint center;
  double a, ratio, rotation, fromV, sweep;
  WKSPoint At(double V) const {
    const double x = a * std::cos(V), y = a * ratio * std::sin(V);
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {center.X + x * c - y * s, center.Y + x * s + y * c};
  }
  EllipticArcImpl Value() const { return EllipticArcImpl(center, a, ratio, rotation, fromV, sweep); }
};

struct Pair {
  EllipseInput arc, other;
  WKSPoint a, b;  // the line
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> unit(0, 1);
    auto arc = [&](WKSPoint center) {
      return EllipseInput{center,          1 + 9 * unit(random),         0.2 + 0.8 * unit(random),
                          c_Pi * unit(random), 2 * c_Pi * unit(random), (unit(random) < 0.5 ? -1 : 1) * (0.5 + 5.5 * unit(random))};
    };
    std::vector<Pair> out;
    for (int i = 0; i < c_Pairs; ++i) {
      Pair p;
      p.arc = arc({100 * unit(random), 100 * unit(random)});
      const double r = p.arc.a;
      const auto near = [&] {
        return WKSPoint{p.arc.center.X + (3 * unit(random) - 1.5) * r, p.arc.center.Y + (3 * unit(random) - 1.5) * r};
      };
      p.a = near();
      p.b = near();
      p.other = arc(near());
      out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

// The arc as chords within deviation: a parametric step dV strays at most a dV^2 / 8.
std::vector<WKSPoint> Chords(const EllipseInput& e, double deviation) {
  const double dV = std::sqrt(8 * deviation / e.a);
  const int n = static_cast<int>(std::ceil(std::fabs(e.sweep) / dV)) + 1;
  std::vector<WKSPoint> out;
  for (int i = 0; i < n; ++i) out.push_back(e.At(e.fromV + e.sweep * i / (n - 1)));
  return out;
}

struct GeosInputs {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> arcs, lines, others;
  GeosInputs() {
    for (const Pair& p : Pairs()) {
      arcs.push_back(LineString(h, Chords(p.arc, 1e-6 * p.arc.a)));
      others.push_back(LineString(h, Chords(p.other, 1e-6 * p.other.a)));
      lines.push_back(LineString(h, {p.a, p.b}));
    }
  }
  ~GeosInputs() {
    for (auto* list : {&arcs, &lines, &others})
      for (GEOSGeometry* g : *list) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
};

using Partner = GEOSGeometry* const* (*)(const GeosInputs&);
GEOSGeometry* const* Lines(const GeosInputs& g) { return g.lines.data(); }
GEOSGeometry* const* Others(const GeosInputs& g) { return g.others.data(); }

// Times meet over every pair under the tolerance a client's spatial reference would give,
// then checks the answers against GEOS's (untimed).
template <class Meet>
void KernelCase(benchmark::State& state, Meet meet, Partner partner) {
  KOVA::KernelToleranceScope scope(200);  // the inputs' extent over the grid limit
  WKSPoint points[EllipticArcImpl::c_ArcIntersectionRoom];
  double t[EllipticArcImpl::c_ArcIntersectionRoom], u[EllipticArcImpl::c_ArcIntersectionRoom];
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) benchmark::DoNotOptimize(meet(i, points, t, u));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  GeosInputs geos;
  int agreeing = 0;
  const std::vector<Pair>& pairs = Pairs();
  for (int i = 0; i < c_Pairs; ++i) {
    const ULONG n = IntersectCount(meet(i, points, t, u));
    GEOSGeometry* g = GEOSIntersection_r(geos.h, geos.arcs[i], partner(geos)[i]);
    const double size = partner == Lines ? pairs[i].arc.a : std::fmax(pairs[i].arc.a, pairs[i].other.a);
    agreeing += g && Agree(geos.h, g, points, n, 40 * 1e-6 * size);
    if (g) GEOSGeom_destroy_r(geos.h, g);
  }
  state.counters["agreeing"] = double(agreeing) / c_Pairs;
  bench::Check(state, agreeing >= c_Pairs * 95 / 100, "the kernel and GEOS disagree on too many pairs");
}

void GeosCase(benchmark::State& state, Partner partner) {
  GeosInputs geos;
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) GEOSGeom_destroy_r(geos.h, GEOSIntersection_r(geos.h, geos.arcs[i], partner(geos)[i]));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}

std::vector<EllipticArcImpl> Values(EllipseInput Pair::*which) {
  std::vector<EllipticArcImpl> out;
  for (const Pair& p : Pairs()) out.push_back((p.*which).Value());
  return out;
}

void BM_EllipticArcLineIntersection_Vexa(benchmark::State& state) {
  const std::vector<EllipticArcImpl> arcs = Values(&Pair::arc);
  const std::vector<Pair>& pairs = Pairs();
  KernelCase(
      state,
      [&](int i, WKSPoint* points, double* t, double* u) {
        return arcs[i].Intersection(false, false, 0, &pairs[i].a, &pairs[i].b, 0, points, t, u);
      },
      Lines);
}

void BM_EllipticArcLineIntersection_Geos(benchmark::State& state) { GeosCase(state, Lines); }

void BM_EllipticArcArcIntersection_Vexa(benchmark::State& state) {
  const std::vector<EllipticArcImpl> arcs = Values(&Pair::arc), others = Values(&Pair::other);
  KernelCase(
      state,
      [&](int i, WKSPoint* points, double* t, double* u) {
        return arcs[i].Intersection(false, 0, &others[i], 0, points, t, u);
      },
      Others);
}

void BM_EllipticArcArcIntersection_Geos(benchmark::State& state) { GeosCase(state, Others); }

// Length: a fresh copy each time, so that no cached length answers. The reference is
// a (E(V1 - pi/2, k) - E(V0 - pi/2, k)), k^2 = 1 - ratio^2, for the point (a cos V, b sin V).
double IntegralLength(const EllipseInput& e) {
  const double k = std::sqrt(1 - e.ratio * e.ratio);
  const double v0 = e.fromV - c_Pi / 2, v1 = e.fromV + e.sweep - c_Pi / 2;
  return e.a * std::fabs(boost::math::ellint_2(k, v1) - boost::math::ellint_2(k, v0));
}

void BM_EllipticArcLength_Vexa(benchmark::State& state) {
  KOVA::KernelToleranceScope scope(200);
  const std::vector<EllipticArcImpl> arcs = Values(&Pair::arc);
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) {
      EllipticArcImpl fresh = arcs[i];
      benchmark::DoNotOptimize(fresh.Length(std::nan(""), std::nan(""), false));
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  // A measure, held to the closed form's ninth digit whatever the tolerance.
  bool ok = true;
  for (int i = 0; i < c_Pairs; ++i) {
    const double want = IntegralLength(Pairs()[i].arc);
    ok = ok && std::fabs(EllipticArcImpl(arcs[i]).Length(std::nan(""), std::nan(""), false) - want) <= 1e-9 * want;
  }
  bench::Check(state, ok, "a length differs from the elliptic integral");
}

void BM_EllipticArcLength_Std(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) benchmark::DoNotOptimize(IntegralLength(pairs[i].arc));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}


// ---- Through COM ----------------------------------------------------------------------------

// The standard polar angle of the parameter V, continuous in V.
double PolarAngle(const EllipseInput& e, double V) {
  return V + std::remainder(std::atan2(e.ratio * std::sin(V), std::cos(V)) - V, 2 * c_Pi);
}

ComPtr<IEllipticArc> NewArc(const EllipseInput& e) {
  ComPtr<IEllipticArc> arc = bench::New<IEllipticArc>(CLSID_EllipticArc);
  ComPtr<IPoint> center = bench::New<IPoint>(CLSID_Point);
  const double from = PolarAngle(e, e.fromV), central = PolarAngle(e, e.fromV + e.sweep) - from;
  if (!arc || !center || FAILED(center->PutCoords(e.center.X, e.center.Y)) ||
      FAILED(arc->PutCoordsByAngle(VARIANT_TRUE, center.Get(), from, central, e.rotation, e.a, e.ratio)))
    (void)arc.Detach();
  return arc;
}

// A probe for every pair: off a point of the arc by up to half its semi-major axis.
const std::vector<WKSPoint>& Probes() {
  static const std::vector<WKSPoint> probes = [] {
    std::mt19937_64 random(20261229);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<WKSPoint> out;
    for (const Pair& p : Pairs()) {
      const WKSPoint on = p.arc.At(p.arc.fromV + p.arc.sweep * unit(random));
      out.push_back({on.X + p.arc.a * (unit(random) - 0.5), on.Y + p.arc.a * (unit(random) - 0.5)});
    }
    return out;
  }();
  return probes;
}

double Distance(const WKSPoint& p, const WKSPoint& q) { return std::hypot(p.X - q.X, p.Y - q.Y); }

// The nearest point the client asks for: IProximityOperator::QueryNearestPoint into a point it
// holds, the probe moved into place each time.
void BM_EllipticArcNearest_Vexa(benchmark::State& state) {
  std::vector<ComPtr<IProximityOperator>> arcs;
  for (const Pair& p : Pairs()) arcs.push_back(bench::As<IProximityOperator>(NewArc(p.arc)));
  ComPtr<IPoint> probe = bench::New<IPoint>(CLSID_Point), nearest = bench::New<IPoint>(CLSID_Point);
  bool ok = probe && nearest;
  for (const auto& arc : arcs) ok = ok && arc;
  if (!bench::Check(state, ok, "no arc")) return;
  const std::vector<WKSPoint>& probes = Probes();
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) {
      probe->PutCoords(probes[i].X, probes[i].Y);
      arcs[i]->QueryNearestPoint(probe.Get(), kovaNoExtension, nearest.Get());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  // The chords lie within 1e-6 a of the arc: so do GEOS's distances of the probes.
  GeosInputs geos;
  for (int i = 0; ok && i < c_Pairs; ++i) {
    probe->PutCoords(probes[i].X, probes[i].Y);
    WKSPoint n{};
    ok = SUCCEEDED(arcs[i]->QueryNearestPoint(probe.Get(), kovaNoExtension, nearest.Get())) &&
         SUCCEEDED(nearest->QueryCoords(&n.X, &n.Y));
    GEOSGeometry* g = GEOSGeom_createPointFromXY_r(geos.h, probes[i].X, probes[i].Y);
    double theirs = -1;
    GEOSDistance_r(geos.h, geos.arcs[i], g, &theirs);
    GEOSGeom_destroy_r(geos.h, g);
    ok = ok && std::fabs(Distance(n, probes[i]) - theirs) <= 2e-6 * Pairs()[i].arc.a;
  }
  bench::Check(state, ok, "a nearest point differs from the densified arc's");
}

void BM_EllipticArcNearest_Geos(benchmark::State& state) {
  GeosInputs geos;
  std::vector<GEOSGeometry*> probes;
  for (const WKSPoint& p : Probes()) probes.push_back(GEOSGeom_createPointFromXY_r(geos.h, p.X, p.Y));
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) GEOSCoordSeq_destroy_r(geos.h, GEOSNearestPoints_r(geos.h, geos.arcs[i], probes[i]));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  for (GEOSGeometry* g : probes) GEOSGeom_destroy_r(geos.h, g);
}

// Densify's chords of a turned half ellipse for a deviation of a / 10^k, the count a caller sizes
// its array by (IKOVASegment::get_MaxDenseSegments), beside the parametric loop that computes
// the same vertices into an array, and a line densified into as many lines (the objects alone).
const EllipseInput c_Half{{50, 50}, 100, 0.5, 0.4, 0.25, c_Pi};

double Deviation(const benchmark::State& state) { return c_Half.a * std::pow(10.0, -double(state.range(0))); }

// The half ellipse through COM and the room its densification needs; room 0 when it fails.
struct Half {
  ComPtr<ISegment> arc = bench::As<ISegment>(NewArc(c_Half));
  LONG room = 0;
  explicit Half(double deviation) {
    ComPtr<IKOVASegment> record = bench::As<IKOVASegment>(arc);
    if (!record || FAILED(record->get_MaxDenseSegments(deviation, &room))) room = 0;
  }
};

void ParametricLoop(std::vector<WKSPoint>& points) {
  const double c = std::cos(c_Half.rotation), s = std::sin(c_Half.rotation), b = c_Half.a * c_Half.ratio;
  const double step = c_Half.sweep / static_cast<double>(points.size() - 1);
  for (size_t i = 0; i < points.size(); ++i) {
    const double t = c_Half.fromV + static_cast<double>(i) * step;
    const double x = c_Half.a * std::cos(t), y = b * std::sin(t);
    points[i] = {c_Half.center.X + x * c - y * s, c_Half.center.Y + x * s + y * c};
  }
}

void BM_EllipticArcDensify_Vexa(benchmark::State& state) {
  const double d = Deviation(state);
  Half half(d);
  if (!bench::Check(state, half.room > 0, "no arc")) return;
  std::vector<ILine*> lines(static_cast<size_t>(half.room), nullptr);
  LONG count = 0;
  for (auto _ : state) {
    half.arc->Densify(half.room, d, &count, lines.data());
    for (LONG i = 0; i < count; ++i) lines[i]->Release();
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Every chord within the deviation: by the affine image of the circle, a chord's farthest
  // point is the one of its middle parameter.
  const std::vector<WKSPoint> points = bench::DensifiedVertices(half.arc.Get(), half.room, d);
  bool ok = points.size() > 2;
  const double step = c_Half.sweep / static_cast<double>(points.size() - 1);
  for (size_t i = 1; ok && i < points.size(); ++i) {
    const WKSPoint &p = points[i - 1], &q = points[i], m = c_Half.At(c_Half.fromV + (i - 0.5) * step);
    const double away = std::fabs((q.X - p.X) * (m.Y - p.Y) - (q.Y - p.Y) * (m.X - p.X)) / Distance(p, q);
    ok = away <= d * (1 + 1e-9) && Distance(q, c_Half.At(c_Half.fromV + i * step)) <= 1e-12 * c_Half.a;
  }
  bench::Check(state, ok, "a chord strays beyond the deviation");
  state.counters["chords"] = double(count);
}

// The same vertices computed into an array: the arithmetic and nothing else.
void BM_EllipticArcDensify_Std(benchmark::State& state) {
  const double d = Deviation(state);
  Half half(d);
  const std::vector<WKSPoint> reference = half.room > 0 ? bench::DensifiedVertices(half.arc.Get(), half.room, d) : std::vector<WKSPoint>();
  if (!bench::Check(state, reference.size() > 2, "no vertices")) return;
  std::vector<WKSPoint> points(reference.size());
  for (auto _ : state) {
    ParametricLoop(points);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size() - 1));
  bool ok = true;
  for (size_t i = 0; ok && i < points.size(); ++i) ok = Distance(points[i], reference[i]) <= 1e-12 * c_Half.a;
  bench::Check(state, ok, "the loop's vertices are not Densify's");
}

// The dense approximation itself at Densify's counts: the value's points at equal parameter
// steps into the caller's array (no weeding), beside the loop above on the same points.
void BM_EllipticArcDenseApproximation_Vexa(benchmark::State& state) {
  const double d = Deviation(state);
  Half half(d);
  const std::vector<WKSPoint> reference = half.room > 0 ? bench::DensifiedVertices(half.arc.Get(), half.room, d) : std::vector<WKSPoint>();
  if (!bench::Check(state, reference.size() > 2, "no vertices")) return;
  const EllipticArcImpl arc = c_Half.Value();
  const ULONG count = static_cast<ULONG>(reference.size());
  std::vector<WKSPoint> points(reference.size());
  ULONG made = 0;
  for (auto _ : state) {
    points.front() = reference.front();
    points.back() = reference.back();
    made = arc.GenerateDenseApproximation(false, c_Half.fromV, c_Half.sweep, 0, true, count, points.data(), nullptr);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count - 1));
  bool ok = made == count;
  for (size_t i = 0; ok && i < points.size(); ++i) ok = Distance(points[i], reference[i]) <= 1e-12 * c_Half.a;
  bench::Check(state, ok, "the dense approximation's points are not Densify's");
}

// The loop again, under the name the ratio table pairs with the case above.
void BM_EllipticArcDenseApproximation_Std(benchmark::State& state) { BM_EllipticArcDensify_Std(state); }

// A line densified into as many lines: the cost of making and releasing the line objects, the
// floor under any densification into lines.
void BM_EllipticArcDensify_Lines(benchmark::State& state) {
  const double d = Deviation(state);
  Half half(d);
  const size_t vertices = half.room > 0 ? bench::DensifiedVertices(half.arc.Get(), half.room, d).size() : 0;
  bench::LineDensifyLoop(state, c_Half.At(c_Half.fromV), c_Half.At(c_Half.fromV + c_Half.sweep),
                         static_cast<LONG>(vertices) - 1);
}


// The dense approximation in its buffer form: the drawing record of a turned arc is a polyline
// of 65 points (IWin32Shape without a transformation, each coordinate rounded), beside the
// parametric loop that rounds the same points into the same words, and a plain copy of the
// record.
constexpr int c_DrawingPoints = 65;
using DrawingWords = std::vector<int32_t>;

DrawingWords DrawingRecord(IWin32Shape* shape) {
  DrawingWords words(138, 0);  // the 552 bytes the arc announces
  BYTE* at = reinterpret_cast<BYTE*>(words.data());
  LONG size = static_cast<LONG>(words.size() * sizeof(int32_t));
  if (FAILED(shape->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr))) size = 0;
  words.resize(static_cast<size_t>(size) / sizeof(int32_t));
  return words;
}

void BM_EllipticArcDrawingRecord_Vexa(benchmark::State& state) {
  ComPtr<IWin32Shape> shape = bench::As<IWin32Shape>(NewArc(c_Half));
  if (!bench::Check(state, bool(shape), "no arc")) return;
  DrawingWords words(138, 0);
  for (auto _ : state) {
    BYTE* at = reinterpret_cast<BYTE*>(words.data());
    LONG size = static_cast<LONG>(words.size() * sizeof(int32_t));
    shape->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  // A polyline of 65 points: the ends, and between them the points at equal parameter steps.
  const DrawingWords record = DrawingRecord(shape.Get());
  bool ok = record.size() == 2 + 2 * c_DrawingPoints && record[0] == 2 && record[1] == c_DrawingPoints;
  for (int i = 0; ok && i < c_DrawingPoints; ++i) {
    const WKSPoint p = c_Half.At(c_Half.fromV + c_Half.sweep * i / (c_DrawingPoints - 1));
    ok = std::fabs(record[2 + 2 * i] - p.X) <= 0.5 + 1e-9 && std::fabs(record[3 + 2 * i] - p.Y) <= 0.5 + 1e-9;
  }
  bench::Check(state, ok, "the drawing record is not the arc's polyline");
}

void BM_EllipticArcDrawingRecord_Std(benchmark::State& state) {
  std::vector<WKSPoint> points(c_DrawingPoints);
  DrawingWords words(2 + 2 * c_DrawingPoints);
  for (auto _ : state) {
    ParametricLoop(points);
    words[0] = 2;
    words[1] = c_DrawingPoints;
    for (int i = 0; i < c_DrawingPoints; ++i) {
      words[2 + 2 * i] = static_cast<int32_t>(std::round(points[i].X));
      words[3 + 2 * i] = static_cast<int32_t>(std::round(points[i].Y));
    }
    benchmark::DoNotOptimize(words.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  ComPtr<IWin32Shape> shape = bench::As<IWin32Shape>(NewArc(c_Half));
  bench::Check(state, shape && DrawingRecord(shape.Get()) == words, "the loop's words are not the record's");
}

void BM_EllipticArcDrawingRecord_Copy(benchmark::State& state) {
  ComPtr<IWin32Shape> shape = bench::As<IWin32Shape>(NewArc(c_Half));
  const DrawingWords record = shape ? DrawingRecord(shape.Get()) : DrawingWords();
  if (!bench::Check(state, record.size() == 2 + 2 * c_DrawingPoints, "no record")) return;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record.data());
  bench::CopyLoop(state, {bench::Bytes(bytes, bytes + record.size() * sizeof(int32_t))});
}

BENCHMARK(BM_EllipticArcLineIntersection_Vexa);
BENCHMARK(BM_EllipticArcLineIntersection_Geos);
BENCHMARK(BM_EllipticArcArcIntersection_Vexa);
BENCHMARK(BM_EllipticArcArcIntersection_Geos);
BENCHMARK(BM_EllipticArcLength_Vexa);
BENCHMARK(BM_EllipticArcLength_Std);
BENCHMARK(BM_EllipticArcNearest_Vexa);
BENCHMARK(BM_EllipticArcNearest_Geos);
BENCHMARK(BM_EllipticArcDensify_Vexa)->Arg(3)->Arg(5);
BENCHMARK(BM_EllipticArcDensify_Std)->Arg(3)->Arg(5);
BENCHMARK(BM_EllipticArcDensify_Lines)->Arg(3)->Arg(5);
BENCHMARK(BM_EllipticArcDenseApproximation_Vexa)->Arg(3)->Arg(5);
BENCHMARK(BM_EllipticArcDenseApproximation_Std)->Arg(3)->Arg(5);
BENCHMARK(BM_EllipticArcDrawingRecord_Vexa);
BENCHMARK(BM_EllipticArcDrawingRecord_Std);
BENCHMARK(BM_EllipticArcDrawingRecord_Copy);

}  // namespace

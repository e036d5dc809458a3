// The circular arc beside GEOS. Densify through COM against GEOS building the same line string
// from the same vertices; and the arc kernel's intersections, arc-line and arc-arc, against
// GEOSIntersection_r on the same arcs densified to Densify's chords for a deviation of a
// thousandth of the radius (so GEOS is as exact as the chords allow).
//
// Segment intersection has no COM operation of its own yet (it will be IConstructMultipoint's
// segment intersection), so the intersection cases call ArcImpl::Intersection from the static
// archives, as bench_kernel.cpp does for lines; the chords GEOS receives come from Densify
// through COM.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "GeosCurves.h"
#include "BenchLibrary.h"
#include "kernel/ArcImpl.h"
#include "vexa/circulararc.h"
#include "vexa/segments.h"

namespace {

using geosbench::Agree;
using geosbench::LineString;

using KOVA::ArcImpl;
using KOVA::IntersectCount;

constexpr double c_Pi = 3.14159265358979323846;
constexpr int c_Pairs = 1024;

// ---- Arcs through COM -----------------------------------------------------------------------

struct ArcInput {
  WKSPoint center;
  double radius, fromAngle, sweep;
};

ComPtr<ISegment> NewArc(const ArcInput& in) {
  ComPtr<ICircularArc> arc = bench::New<ICircularArc>(CLSID_CircularArc);
  ComPtr<IPoint> center = bench::New<IPoint>(CLSID_Point);
  if (!arc || !center || FAILED(center->PutCoords(in.center.X, in.center.Y)) ||
      FAILED(arc->PutCoordsByAngle(center.Get(), in.fromAngle, in.sweep, in.radius)))
    return ComPtr<ISegment>();
  return bench::As<ISegment>(arc);
}

// The vertices of Densify's chords; empty when it fails.
std::vector<WKSPoint> Chords(ISegment* arc, double deviation) { return bench::DensifiedVertices(arc, 1 << 16, deviation); }

// ---- Densify --------------------------------------------------------------------------------

// A half circle of radius 100; the argument k asks for a deviation of radius / 10^k.
const ArcInput c_Half{{50, 50}, 100, 0.25, c_Pi};

double Deviation(const benchmark::State& state) { return c_Half.radius * std::pow(10.0, -double(state.range(0))); }

void BM_ArcDensify_Vexa(benchmark::State& state) {
  ComPtr<ISegment> arc = NewArc(c_Half);
  if (!bench::Check(state, bool(arc), "no arc")) return;
  const double d = Deviation(state);
  std::vector<ILine*> lines(1 << 16, nullptr);
  LONG count = 0;
  for (auto _ : state) {
    arc->Densify(static_cast<LONG>(lines.size()), d, &count, lines.data());
    for (LONG i = 0; i < count; ++i) lines[i]->Release();
  }
  // Every chord within the deviation of the circle.
  const std::vector<WKSPoint> points = Chords(arc.Get(), d);
  bool ok = points.size() > 2;
  for (size_t i = 1; i < points.size(); ++i) {
    const WKSPoint m{(points[i - 1].X + points[i].X) / 2, (points[i - 1].Y + points[i].Y) / 2};
    ok = ok && c_Half.radius - std::hypot(m.X - c_Half.center.X, m.Y - c_Half.center.Y) <= d * (1 + 1e-9);
  }
  bench::Check(state, ok, "a chord strays beyond the deviation");
  state.counters["chords"] = double(points.size() - 1);
}

// GEOS given the vertices to compute and the line string to build: the same vertices, made the
// way a caller of GEOS would, one cosine and sine each.
void BM_ArcDensify_Geos(benchmark::State& state) {
  ComPtr<ISegment> arc = NewArc(c_Half);
  if (!bench::Check(state, bool(arc), "no arc")) return;
  const std::vector<WKSPoint> reference = Chords(arc.Get(), Deviation(state));
  const unsigned n = static_cast<unsigned>(reference.size());
  GEOSContextHandle_t h = GEOS_init_r();
  const double step = c_Half.sweep / (n - 1);
  for (auto _ : state) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n, 2);
    for (unsigned i = 0; i < n; ++i) {
      const double a = c_Half.fromAngle + i * step;
      GEOSCoordSeq_setXY_r(h, s, i, c_Half.center.X + c_Half.radius * std::cos(a),
                           c_Half.center.Y + c_Half.radius * std::sin(a));
    }
    GEOSGeometry* g = GEOSGeom_createLineString_r(h, s);
    benchmark::DoNotOptimize(g);
    GEOSGeom_destroy_r(h, g);
  }
  // The same vertices as Densify's.
  bool ok = n > 2;
  for (unsigned i = 0; i < n && ok; ++i) {
    const double a = c_Half.fromAngle + i * step;
    ok = std::hypot(c_Half.center.X + c_Half.radius * std::cos(a) - reference[i].X,
                    c_Half.center.Y + c_Half.radius * std::sin(a) - reference[i].Y) <= 1e-9 * c_Half.radius;
  }
  GEOS_finish_r(h);
  bench::Check(state, ok, "GEOS's vertices are not Densify's");
}

BENCHMARK(BM_ArcDensify_Vexa)->Arg(3)->Arg(5);
BENCHMARK(BM_ArcDensify_Geos)->Arg(3)->Arg(5);

// ---- Intersections ------------------------------------------------------------------------

// Arcs in [0, 100)^2 with radii 5 to 30 and sweeps up to a full turn either way; each meets a
// line through its circle's box and an arc whose center lies within the two radii.
struct Pair {
  ArcInput arc, other;
  WKSPoint a, b;
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto arc = [&](WKSPoint center) {
      const double sweep = (0.2 + 1.8 * unit(random)) * c_Pi * (unit(random) < 0.5 ? -1 : 1);
      return ArcInput{center, 5 + 25 * unit(random), (2 * unit(random) - 1) * c_Pi, sweep};
    };
    std::vector<Pair> out;
    for (int i = 0; i < c_Pairs; ++i) {
      Pair p;
      p.arc = arc({100 * unit(random), 100 * unit(random)});
      const double r = p.arc.radius;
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

ArcImpl Value(const ArcInput& in) { return ArcImpl(in.center, in.radius, in.fromAngle, in.sweep); }

// GEOS's inputs: each arc as Densify's chords, the line as itself.
struct GeosInputs {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> arcs, lines, others;
  bool ok = true;
  GeosInputs() {
    for (const Pair& p : Pairs()) {
      ComPtr<ISegment> a = NewArc(p.arc), o = NewArc(p.other);
      const std::vector<WKSPoint> ca = a ? Chords(a.Get(), p.arc.radius / 1000) : std::vector<WKSPoint>();
      const std::vector<WKSPoint> co = o ? Chords(o.Get(), p.other.radius / 1000) : std::vector<WKSPoint>();
      ok = ok && ca.size() > 2 && co.size() > 2;
      if (!ok) return;
      arcs.push_back(LineString(h, ca));
      others.push_back(LineString(h, co));
      lines.push_back(LineString(h, {p.a, p.b}));
    }
  }
  ~GeosInputs() {
    for (auto* list : {&arcs, &lines, &others})
      for (GEOSGeometry* g : *list) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
};

// The partner of pair i as GEOS sees it: the line or the other arc's chords.
using Partner = GEOSGeometry* const* (*)(const GeosInputs&);
GEOSGeometry* const* Lines(const GeosInputs& g) { return g.lines.data(); }
GEOSGeometry* const* Others(const GeosInputs& g) { return g.others.data(); }

// Times meet(i, points, t, u) over every pair, then checks what it found against GEOS on the
// chords (outside the timed loop): the share of pairs that agree is reported and must be high.
template <class Meet>
void KernelCase(benchmark::State& state, Meet meet, Partner partner) {
  WKSPoint points[ArcImpl::c_ArcIntersectionRoom];
  double t[ArcImpl::c_ArcIntersectionRoom], u[ArcImpl::c_ArcIntersectionRoom];
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) benchmark::DoNotOptimize(meet(i, points, t, u));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  GeosInputs geos;
  if (!bench::Check(state, geos.ok, "no chords for GEOS")) return;
  int agreeing = 0;
  const std::vector<Pair>& pairs = Pairs();
  for (int i = 0; i < c_Pairs; ++i) {
    const ULONG n = IntersectCount(meet(i, points, t, u));
    GEOSGeometry* g = GEOSIntersection_r(geos.h, geos.arcs[i], partner(geos)[i]);
    const double r = partner == Lines ? pairs[i].arc.radius : std::fmax(pairs[i].arc.radius, pairs[i].other.radius);
    agreeing += g && Agree(geos.h, g, points, n, 40 * r / 1000);
    if (g) GEOSGeom_destroy_r(geos.h, g);
  }
  state.counters["agreeing"] = double(agreeing) / c_Pairs;
  bench::Check(state, agreeing >= c_Pairs * 95 / 100, "the kernel and GEOS disagree on too many pairs");
}

void GeosCase(benchmark::State& state, Partner partner) {
  GeosInputs geos;
  if (!bench::Check(state, geos.ok, "no chords for GEOS")) return;
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) GEOSGeom_destroy_r(geos.h, GEOSIntersection_r(geos.h, geos.arcs[i], partner(geos)[i]));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}

std::vector<ArcImpl> Values(ArcInput Pair::*which) {
  std::vector<ArcImpl> out;
  for (const Pair& p : Pairs()) out.push_back(Value(p.*which));
  return out;
}

void BM_ArcLineIntersection_Vexa(benchmark::State& state) {
  std::vector<ArcImpl> arcs = Values(&Pair::arc);
  const std::vector<Pair>& pairs = Pairs();
  KernelCase(
      state,
      [&](int i, WKSPoint* points, double* t, double* u) {
        return arcs[i].Intersection(kovaNoExtension, pairs[i].a, pairs[i].b, kovaNoExtension, points, t, u);
      },
      Lines);
}

void BM_ArcLineIntersection_Geos(benchmark::State& state) { GeosCase(state, Lines); }

void BM_ArcArcIntersection_Vexa(benchmark::State& state) {
  std::vector<ArcImpl> arcs = Values(&Pair::arc), others = Values(&Pair::other);
  KernelCase(
      state,
      [&](int i, WKSPoint* points, double* t, double* u) {
        return arcs[i].Intersection(kovaNoExtension, others[i], kovaNoExtension, points, t, u);
      },
      Others);
}

void BM_ArcArcIntersection_Geos(benchmark::State& state) { GeosCase(state, Others); }

BENCHMARK(BM_ArcLineIntersection_Vexa);
BENCHMARK(BM_ArcLineIntersection_Geos);
BENCHMARK(BM_ArcArcIntersection_Vexa);
BENCHMARK(BM_ArcArcIntersection_Geos);

}  // namespace

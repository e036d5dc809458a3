// Cuts on the segment graph through COM, beside GEOS's overlay on the same coordinates: a
// seeded polygon with two holes cut by a line through both holes, two overlapping seeded
// polygons cut by a closed cutter, and a meandering polyline cut by a line.
//
// Like with like. A line cutter bounds two half-planes within the operands' extent, and a cut's
// sides are what lies in each: GEOS's peer is one GEOSIntersection_r with each half-plane
// rectangle, two overlays giving two finished, valid geometries as ours does (the cut's sides
// come out simplified). The other form, GEOSPolygonize_r of the noded union of boundary and
// cutter, gives every face unsorted and without its holes matched to it: it stops short of the
// answer (sorting the faces to their sides and the holes to their shells is left undone), so it
// would time less work than the cut does. A closed cutter's sides are the polygon inside and
// outside its area: GEOSIntersection_r plus GEOSDifference_r of the same pair.
//
// Our operands are shape-mode geometries imported from shape buffers and marked known simple,
// as a client's stored data is, in one spatial reference whose XY tolerance is 0.001; GEOS's
// geometries are built before the timing, and the results of both are freed inside it. Once,
// outside the timing, our sides' areas (lengths for the polyline) are held against GEOS's and
// their sum against the input's.
//
// The ring reshape has no GEOS peer of the same job and is left out.
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"
#include "vexa/clsid.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/spatialref.h"

namespace {

using Ring = std::vector<WKSPoint>;
using Rings = std::vector<Ring>;

constexpr double c_Pi = 3.14159265358979323846;

// A closed ring of n vertices around c: radius r modulated by four seeded harmonics and a jitter
// of half the vertex spacing, so that it stays within 0.78 r and 1.22 r and its edges run along
// it at every n (a jitter of fixed size would turn a dense ring into spikes across the sweep);
// clockwise, or counter-clockwise for a hole.
Ring Blob(std::mt19937& random, WKSPoint c, double r, int n, bool hole) {
  const double spacing = 2 * c_Pi / n;
  std::uniform_real_distribution<double> phase(0, 2 * c_Pi), jitter(-spacing / 2, spacing / 2);
  double amplitude[4], shift[4];
  for (int k = 0; k < 4; ++k) amplitude[k] = 0.05, shift[k] = phase(random);
  Ring ring;
  ring.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? 2 : -2) * c_Pi * i / n;
    double scale = 1 + jitter(random);
    for (int k = 0; k < 4; ++k) scale += amplitude[k] * std::sin((3 + 4 * k) * a + shift[k]);
    ring.push_back({c.X + r * scale * std::cos(a), c.Y + r * scale * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

// A polygon of about n vertices around the origin, radius 1000: the outer ring of n vertices
// and two holes of n / 8 on the y axis, which a line near it crosses.
Rings HoledBlob(int n) {
  std::mt19937 random(41u + static_cast<unsigned>(n));
  return {Blob(random, {0, 0}, 1000, n, false), Blob(random, {0, 400}, 150, std::max(n / 8, 8), true),
          Blob(random, {0, -400}, 150, std::max(n / 8, 8), true)};
}

// Where the polygons and the meander are centred in x.
constexpr double c_CutX = 3.0517578125;

// The x of the line cutter: the middle of the widest gap between the operand's vertices within
// 50 of c_CutX, so that the line passes between vertices, none within a few tolerances of it.
double LineX(const Rings& parts) {
  std::vector<double> xs = {c_CutX - 50, c_CutX + 50};
  for (const Ring& r : parts)
    for (const WKSPoint& p : r)
      if (std::fabs(p.X - c_CutX) < 50) xs.push_back(p.X);
  std::sort(xs.begin(), xs.end());
  double at = c_CutX, widest = 0;
  for (size_t i = 1; i < xs.size(); ++i)
    if (xs[i] - xs[i - 1] > widest) widest = xs[i] - xs[i - 1], at = (xs[i] + xs[i - 1]) / 2;
  return at;
}

// n vertices from south to north over 3000, swinging 800 to either side of the line twenty
// times, so that it crosses the line 40 times.
Ring Meander(int n) {
  Ring path;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    path.push_back({c_CutX + 800 * std::sin(2 * c_Pi * 20 * t + 0.1), -1500 + 3000 * t});
  }
  return path;
}

// The rectangle west (left of the line as it runs north) or east of x, over the whole extent.
Ring HalfPlane(bool west, double x) {
  const double x0 = west ? -5000 : x, x1 = west ? x : 5000;
  return {{x0, -5000}, {x0, 5000}, {x1, 5000}, {x1, -5000}, {x0, -5000}};
}

ISpatialReference* TheReference() {
  static ISpatialReference* const sr = [] {
    ComPtr<ISpatialReference> made = bench::New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    ComPtr<ISpatialReferenceTolerance> tolerance = bench::As<ISpatialReferenceTolerance>(made);
    if (!made || !tolerance || FAILED(made->SetDomain(-5000, 5000, -5000, 5000)) ||
        FAILED(tolerance->put_XYTolerance(0.001)))
      return static_cast<ISpatialReference*>(nullptr);
    return made.Detach();
  }();
  return sr;
}

// The polygon (shape type 5) or polyline (3) of the parts, imported from its shape buffer,
// known simple, in the reference; null when a step fails.
ComPtr<IGeometry> VexaPoly(const Rings& parts, bool polygon) {
  std::vector<BYTE> bytes = vxtest::BuildParts(polygon ? 5 : 3, parts);
  ComPtr<IKOVAShape2> shape = bench::New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  ComPtr<IGeometry> g = bench::As<IGeometry>(shape);
  ComPtr<ITopologicalOperator2> topology = bench::As<ITopologicalOperator2>(shape);
  if (!g || !topology || !TheReference() || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data())) ||
      FAILED(g->putref_SpatialReference(TheReference())) || FAILED(topology->put_IsKnownSimple(VARIANT_TRUE)))
    return {};
  return g;
}

GEOSContextHandle_t Geos() {
  static const GEOSContextHandle_t h = GEOS_init_r();
  return h;
}

GEOSGeometry* GeosPoly(const Rings& parts, bool polygon) {
  return polygon ? vxtest::Polygon(Geos(), parts) : vxtest::LineString(Geos(), parts[0]);
}

// A polygon's area or a polyline's length, ours or GEOS's; NaN when it cannot be read.
double Measure(IGeometry* g) {
  double value = NAN;
  ComPtr<IArea> area;
  ComPtr<ICurve> curve;
  if (g && SUCCEEDED(g->QueryInterface(IID_IArea, area.VoidAddress()))) area->get_Area(&value);
  else if (g && SUCCEEDED(g->QueryInterface(IID_ICurve, curve.VoidAddress()))) curve->get_Length(&value);
  return value;
}
double Measure(const GEOSGeometry* g, bool polygon) {
  double value = NAN;
  if (g && !(polygon ? GEOSArea_r(Geos(), g, &value) : GEOSLength_r(Geos(), g, &value))) value = NAN;
  return value;
}

enum Layout { LineThroughHoles, ClosedCutter, PolylineByLine };

// One case's operands on both sides, made once per layout and size: the cut geometry and the
// cutter, and GEOS's operand with the two geometries whose overlays give the sides.
struct Operands {
  ComPtr<IGeometry> cut, cutter;
  GEOSGeometry* operand = nullptr;
  GEOSGeometry* peers[2] = {nullptr, nullptr};  // the west (left) and east half-planes, or the cutter's area
  bool polygon = true;
  bool difference = false;  // the left side is the difference with peers[1], not an intersection with peers[0]
};

const Operands& TheOperands(Layout layout, int n) {
  static std::map<std::pair<int, int>, Operands> made;
  Operands& o = made[{layout, n}];
  if (o.cut) return o;
  Rings cut, cutter;
  switch (layout) {
    case LineThroughHoles:
      cut = HoledBlob(n);
      break;
    case ClosedCutter: {
      std::mt19937 random(43u + static_cast<unsigned>(n));
      cut = {Blob(random, {0, 0}, 1000, n, false)};
      cutter = {Blob(random, {700, 300}, 800, n, false)};
      o.difference = true;
      break;
    }
    case PolylineByLine:
      cut = {Meander(n)};
      o.polygon = false;
      break;
  }
  const double x = LineX(cut);
  if (!o.difference) cutter = {{{x, -5000}, {x, 5000}}};
  o.cut = VexaPoly(cut, o.polygon);
  o.cutter = VexaPoly(cutter, false);
  o.operand = GeosPoly(cut, o.polygon);
  if (o.difference) {
    o.peers[0] = o.peers[1] = GeosPoly(cutter, true);
  } else {
    o.peers[0] = GeosPoly({HalfPlane(true, x)}, true);
    o.peers[1] = GeosPoly({HalfPlane(false, x)}, true);
  }
  return o;
}

// GEOS's left and right sides: inside the west half-plane or outside the cutter's area, and
// inside the east half-plane or the cutter's area.
void GeosSides(const Operands& o, GEOSGeometry* (&sides)[2]) {
  const GEOSContextHandle_t h = Geos();
  sides[0] = o.difference ? GEOSDifference_r(h, o.operand, o.peers[1]) : GEOSIntersection_r(h, o.operand, o.peers[0]);
  sides[1] = GEOSIntersection_r(h, o.operand, o.peers[1]);
}

HRESULT VexaCut(const Operands& o, IGeometry** left, IGeometry** right) {
  ComPtr<ITopologicalOperator> topology = bench::As<ITopologicalOperator>(o.cut);
  ComPtr<IPolycurve> cutter = bench::As<IPolycurve>(o.cutter);
  if (!topology || !cutter) return E_NOINTERFACE;
  return topology->Cut(cutter.Get(), left, right);
}

void CutLoop(benchmark::State& state, Layout layout) {
  const int n = static_cast<int>(state.range(0));
  const Operands& o = TheOperands(layout, n);
  if (!bench::Check(state, o.cut && o.cutter && o.operand && o.peers[0], "the operands were not made")) return;
  {
    // Once: each side as GEOS has it, and together the whole input.
    ComPtr<IGeometry> left, right;
    const HRESULT hr = VexaCut(o, left.Address(), right.Address());
    if (hr != S_OK) {
      char what[64];
      std::snprintf(what, sizeof what, "the cut answered 0x%08X", static_cast<unsigned>(hr));
      state.SkipWithError(what);
      return;
    }
    GEOSGeometry* sides[2];
    GeosSides(o, sides);
    const double got[2] = {Measure(left.Get()), Measure(right.Get())};
    const double want[2] = {Measure(sides[0], o.polygon), Measure(sides[1], o.polygon)};
    const double whole = Measure(o.cut.Get());
    for (GEOSGeometry* side : sides)
      if (side) GEOSGeom_destroy_r(Geos(), side);
    const auto near = [whole](double a, double b) { return std::fabs(a - b) <= 1e-9 * whole; };
    state.counters["left"] = got[0];
    state.counters["right"] = got[1];
    if (!bench::Check(state, near(got[0], want[0]) && near(got[1], want[1]), "a side differs from GEOS's") ||
        !bench::Check(state, near(got[0] + got[1], whole), "the sides do not make up the input"))
      return;
  }
  for (auto _ : state) {
    IGeometry* left = nullptr;
    IGeometry* right = nullptr;
    benchmark::DoNotOptimize(VexaCut(o, &left, &right));
    if (left) left->Release();
    if (right) right->Release();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void GeosLoop(benchmark::State& state, Layout layout) {
  const int n = static_cast<int>(state.range(0));
  const Operands& o = TheOperands(layout, n);
  if (!bench::Check(state, o.operand && o.peers[0] && o.peers[1], "the GEOS operands were not made")) return;
  for (auto _ : state) {
    GEOSGeometry* sides[2];
    GeosSides(o, sides);
    benchmark::DoNotOptimize(sides);
    for (GEOSGeometry* side : sides)
      if (side) GEOSGeom_destroy_r(Geos(), side);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PolygonCutByLine_Vexa(benchmark::State& state) { CutLoop(state, LineThroughHoles); }
void BM_PolygonCutByLine_Geos(benchmark::State& state) { GeosLoop(state, LineThroughHoles); }
void BM_PolygonCutByClosedCutter_Vexa(benchmark::State& state) { CutLoop(state, ClosedCutter); }
void BM_PolygonCutByClosedCutter_Geos(benchmark::State& state) { GeosLoop(state, ClosedCutter); }
void BM_PolylineCutByLine_Vexa(benchmark::State& state) { CutLoop(state, PolylineByLine); }
void BM_PolylineCutByLine_Geos(benchmark::State& state) { GeosLoop(state, PolylineByLine); }

}  // namespace

BENCHMARK(BM_PolygonCutByLine_Vexa)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonCutByLine_Geos)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonCutByClosedCutter_Vexa)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonCutByClosedCutter_Geos)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineCutByLine_Vexa)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineCutByLine_Geos)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

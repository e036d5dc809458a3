// The polygon cut into a bag of pieces (Cut2) through COM, beside the same steps in GEOS: the
// polygon's boundary and the cutter noded by a unary union, the faces polygonized, and each
// face kept when the prepared polygon contains a point on its surface.
//
// Like with like: ours reads the polygon and the cutter from their shape buffers, cuts them and
// hands out finished polygons, sorted by area, in a bag; GEOS's side builds its polygon and
// line from the same coordinate arrays inside its timing, prepares the polygon, and stops at
// the kept faces. The operands are a seeded ring of n vertices with two holes on the y axis,
// cut by a line through both holes, in one spatial reference whose XY tolerance is 0.001.
// Once, outside the timing, the pieces' areas are held against GEOS's faces and their sum
// against the polygon's area.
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

// A closed ring of n vertices around c, radius r modulated by seeded harmonics and a jitter of
// half the vertex spacing; clockwise, or counter-clockwise for a hole.
Ring Blob(std::mt19937& random, WKSPoint c, double r, int n, bool hole) {
  const double spacing = 2 * c_Pi / n;
  std::uniform_real_distribution<double> phase(0, 2 * c_Pi), jitter(-spacing / 2, spacing / 2);
  double shift[4];
  for (double& s : shift) s = phase(random);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? 2 : -2) * c_Pi * i / n;
    double scale = 1 + jitter(random);
    for (int k = 0; k < 4; ++k) scale += 0.05 * std::sin((3 + 4 * k) * a + shift[k]);
    ring.push_back({c.X + r * scale * std::cos(a), c.Y + r * scale * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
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

struct Operands {
  Rings polygon, cutter;
  ComPtr<IGeometry> ours, line;
};

const Operands& TheOperands(int n) {
  static std::map<int, Operands> made;
  Operands& o = made[n];
  if (o.ours) return o;
  std::mt19937 random(45u + static_cast<unsigned>(n));
  o.polygon = {Blob(random, {0, 0}, 1000, n, false), Blob(random, {0, 400}, 150, std::max(n / 8, 8), true),
               Blob(random, {0, -400}, 150, std::max(n / 8, 8), true)};
  o.cutter = {{{3.0517578125, -5000}, {3.0517578125, 5000}}};
  o.ours = VexaPoly(o.polygon, true);
  o.line = VexaPoly(o.cutter, false);
  return o;
}

// GEOS's steps from the coordinate arrays to the kept faces; their areas when asked.
bool GeosCut(const Operands& o, std::vector<double>* areas) {
  const GEOSContextHandle_t h = Geos();
  GEOSGeometry* polygon = vxtest::Polygon(h, o.polygon);
  std::vector<GEOSGeometry*> lines;
  for (const Ring& r : o.polygon) lines.push_back(vxtest::LineString(h, r));
  lines.push_back(vxtest::LineString(h, o.cutter[0]));
  GEOSGeometry* all = vxtest::MultiLineString(h, lines);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
  GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
  const GEOSGeometry* list[] = {noded};
  GEOSGeometry* faces = noded ? GEOSPolygonize_r(h, list, 1) : nullptr;
  bool ok = faces != nullptr;
  const int n = faces ? GEOSGetNumGeometries_r(h, faces) : 0;
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* face = GEOSGetGeometryN_r(h, faces, i);
    GEOSGeometry* inner = GEOSPointOnSurface_r(h, face);
    const bool kept = inner && GEOSPreparedContains_r(h, prepared, inner) == 1;
    if (inner) GEOSGeom_destroy_r(h, inner);
    double a = 0;
    if (kept && areas && GEOSArea_r(h, face, &a)) areas->push_back(a);
  }
  for (GEOSGeometry* g : {faces, noded, all, polygon})
    if (g) GEOSGeom_destroy_r(h, g);
  GEOSPreparedGeom_destroy_r(h, prepared);
  return ok;
}

HRESULT VexaCut(const Operands& o, IGeometryCollection** pieces) {
  ComPtr<ITopologicalOperator4> topology = bench::As<ITopologicalOperator4>(o.ours);
  ComPtr<IPolyline> cutter = bench::As<IPolyline>(o.line);
  if (!topology || !cutter) return E_NOINTERFACE;
  return topology->Cut2(cutter.Get(), pieces);
}

void BM_Cut2_Vexa(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Operands& o = TheOperands(n);
  if (!bench::Check(state, o.ours && o.line, "the operands were not made")) return;
  {
    ComPtr<IGeometryCollection> bag;
    const HRESULT hr = VexaCut(o, bag.Address());
    if (hr != S_OK) {
      char what[64];
      std::snprintf(what, sizeof what, "Cut2 answered 0x%08X", static_cast<unsigned>(hr));
      state.SkipWithError(what);
      return;
    }
    std::vector<double> ours, theirs;
    LONG count = 0;
    bag->get_GeometryCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IGeometry> piece;
      ComPtr<IArea> area;
      double a = NAN;
      if (SUCCEEDED(bag->get_Geometry(i, piece.Address())) && SUCCEEDED(piece->QueryInterface(IID_IArea, area.VoidAddress())))
        area->get_Area(&a);
      ours.push_back(a);
    }
    if (!bench::Check(state, GeosCut(o, &theirs), "GEOS's steps failed")) return;
    std::sort(theirs.begin(), theirs.end());
    double whole = NAN, sum = 0;
    bench::As<IArea>(o.ours)->get_Area(&whole);
    bool same = ours.size() == theirs.size() && std::is_sorted(ours.begin(), ours.end());
    for (size_t i = 0; same && i < ours.size(); ++i) {
      same = std::fabs(ours[i] - theirs[i]) <= 1e-9 * whole;
      sum += ours[i];
    }
    state.counters["pieces"] = static_cast<double>(ours.size());
    if (!bench::Check(state, same, "a piece differs from GEOS's faces") ||
        !bench::Check(state, std::fabs(sum - whole) <= 1e-9 * whole, "the pieces do not make up the polygon"))
      return;
  }
  for (auto _ : state) {
    IGeometryCollection* bag = nullptr;
    benchmark::DoNotOptimize(VexaCut(o, &bag));
    if (bag) bag->Release();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Cut2_Geos(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Operands& o = TheOperands(n);
  for (auto _ : state) benchmark::DoNotOptimize(GeosCut(o, nullptr));
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Cut2_Vexa)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cut2_Geos)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Geographic transformations through COM on a million points: TransformPointsFF of the
// library's transformation made by EPSG code beside proj_trans_generic on PROJ's own operation
// of the same code and points, and a plain copy of the same buffer. Cases: two 7-parameter
// Helmert transformations (1237 position vector, 1308 coordinate frame), NTv2 with the grid
// BETA2007.gsb (15948, points inside Germany), and a two-step composite (1170, then 1308 in
// reverse: NAD27 to NAD83 through WGS 84) beside the same two PROJ operations in a row. Every
// iteration starts from a fresh copy of the input, on all sides; each result is checked
// against PROJ's once, outside the timed loop.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"

namespace {

constexpr int c_Points = 1000000;

struct Step {
  int code;
  bool reverse;
};

struct Case {
  std::vector<Step> steps;
  // PROJ's text for a step whose EPSG operation PROJ cannot instantiate here (the grid under
  // its Debian name); empty: the operation from the database.
  const char* fallback;
  double lonMin, lonMax, latMin, latMax;
};

const Case c_Helmert1237{{{1237, false}}, "", -120, 30, -60, 70};
const Case c_Helmert1308{{{1308, false}}, "", -125, -67, 25, 49};
const Case c_Ntv2{{{15948, false}},
                  "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=hgridshift "
                  "+grids=BETA2007.gsb +step +proj=unitconvert +xy_in=rad +xy_out=deg",
                  6.0, 14.9, 47.4, 54.9};
const Case c_Composite{{{1170, false}, {1308, true}}, "", -125, -67, 25, 49};

const std::vector<WKSPoint>& LonLat(const Case& c) {
  static std::vector<WKSPoint> cache[4];
  std::vector<WKSPoint>& v = cache[&c == &c_Helmert1237 ? 0 : &c == &c_Helmert1308 ? 1 : &c == &c_Ntv2 ? 2 : 3];
  if (v.empty()) {
    v.resize(c_Points);
    const int side = 1000;
    for (int i = 0; i < c_Points; ++i) {
      const double u = (i % side + 0.5) / side, w = (i / side + 0.5) / side;
      v[i] = {c.lonMin + u * (c.lonMax - c.lonMin), c.latMin + w * (c.latMax - c.latMin)};
    }
  }
  return v;
}

// PROJ's operations of the steps, in longitude-latitude order and degrees.
class Peer {
 public:
  explicit Peer(const Case& c) : m_ctx(proj_context_create()) {
    for (const Step& s : c.steps) {
      PJ* raw = proj_create_from_database(m_ctx, "EPSG", std::to_string(s.code).c_str(),
                                          PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
      PJ* op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
      proj_destroy(raw);
      // An operation whose grid is not found under PROJ's current name is not instantiable.
      if (op && !proj_coordoperation_is_instantiable(m_ctx, op)) {
        proj_destroy(op);
        op = nullptr;
      }
      if (!op && *c.fallback) op = proj_create(m_ctx, c.fallback);
      m_ops.push_back(op);
      m_directions.push_back(s.reverse ? PJ_INV : PJ_FWD);
    }
  }
  ~Peer() {
    for (PJ* op : m_ops) proj_destroy(op);
    proj_context_destroy(m_ctx);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  bool Ok() const {
    for (PJ* op : m_ops)
      if (!op) return false;
    return !m_ops.empty();
  }
  void Run(std::vector<WKSPoint>& p) const {
    for (size_t i = 0; i < m_ops.size(); ++i)
      proj_trans_generic(m_ops[i], m_directions[i], &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint),
                         p.size(), nullptr, 0, 0, nullptr, 0, 0);
  }

 private:
  PJ_CONTEXT* m_ctx;
  std::vector<PJ*> m_ops;
  std::vector<PJ_DIRECTION> m_directions;
};

ComPtr<IGeoTransformation> ByCode(int code) {
  static ComPtr<ISpatialReferenceFactory2> factory =
      bench::New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeoTransformation> out;
  ComPtr<ITransformation> t;
  if (!factory || FAILED(factory->CreateGeoTransformation(code, t.Address())) || !t) return out;
  if (FAILED(t->QueryInterface(IID_IGeoTransformation, out.VoidAddress()))) (void)out.Detach();
  // A grid method reads its grid before the first points.
  ComPtr<IGridTransformation> grid;
  if (out && SUCCEEDED(t->QueryInterface(IID_IGridTransformation, grid.VoidAddress())) && FAILED(grid->Load()))
    (void)out.Detach();
  return out;
}

// The library's transformation of the case: one step itself, several in a composite.
ComPtr<ITransformation> Make(const Case& c) {
  ComPtr<ITransformation> none;
  if (c.steps.size() == 1 && !c.steps[0].reverse) {
    ComPtr<IGeoTransformation> t = ByCode(c.steps[0].code);
    return t ? bench::As<ITransformation>(t) : none;
  }
  ComPtr<ICompositeGeoTransformation> composite =
      bench::New<ICompositeGeoTransformation>(CLSID_CompositeGeoTransformation);
  if (!composite) return none;
  for (const Step& s : c.steps) {
    ComPtr<IGeoTransformation> t = ByCode(s.code);
    if (!t || FAILED(composite->Add(s.reverse ? kovaTransformReverse : kovaTransformForward, t.Get()))) return none;
  }
  return bench::As<ITransformation>(composite);
}

bool MatchesPeer(const Case& c, const std::vector<WKSPoint>& result) {
  Peer peer(c);
  if (!peer.Ok()) return false;
  std::vector<WKSPoint> expected = LonLat(c);
  peer.Run(expected);
  for (size_t i = 0; i < expected.size(); ++i)
    if (!(std::fabs(result[i].X - expected[i].X) <= 1e-9) || !(std::fabs(result[i].Y - expected[i].Y) <= 1e-9))
      return false;
  return true;
}

void RunVexa(benchmark::State& state, const Case& c) {
  ComPtr<ITransformation> t = Make(c);
  if (!t) {
    state.SkipWithError("the transformation cannot be made by code");
    return;
  }
  const std::vector<WKSPoint>& input = LonLat(c);
  std::vector<WKSPoint> work(input.size());
  auto once = [&]() {
    std::memcpy(work.data(), input.data(), sizeof(WKSPoint) * input.size());
    return t->TransformPointsFF(kovaTransformForward, static_cast<LONG>(work.size()), &work[0].X, &work[0].X);
  };
  if (FAILED(once()) || !MatchesPeer(c, work)) {
    state.SkipWithError("the transformation differs from PROJ's");
    return;
  }
  for (auto _ : state) {
    HRESULT hr = once();
    benchmark::DoNotOptimize(hr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void RunProj(benchmark::State& state, const Case& c) {
  Peer peer(c);
  if (!peer.Ok()) {
    state.SkipWithError("PROJ cannot instantiate the operation");
    return;
  }
  const std::vector<WKSPoint>& input = LonLat(c);
  std::vector<WKSPoint> work(input.size());
  for (auto _ : state) {
    std::memcpy(work.data(), input.data(), sizeof(WKSPoint) * input.size());
    peer.Run(work);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void RunCopy(benchmark::State& state, const Case& c) {
  const std::vector<WKSPoint>& input = LonLat(c);
  std::vector<WKSPoint> work(input.size());
  for (auto _ : state) {
    std::memcpy(work.data(), input.data(), sizeof(WKSPoint) * input.size());
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

#define VX_GEOGTRAN_CASE(Name, c)                                         \
  void BM_##Name##_Vexa(benchmark::State& state) { RunVexa(state, c); } \
  void BM_##Name##_Proj(benchmark::State& state) { RunProj(state, c); } \
  void BM_##Name##_Std(benchmark::State& state) { RunCopy(state, c); }  \
  BENCHMARK(BM_##Name##_Vexa)->Unit(benchmark::kMillisecond);           \
  BENCHMARK(BM_##Name##_Proj)->Unit(benchmark::kMillisecond);           \
  BENCHMARK(BM_##Name##_Std)->Unit(benchmark::kMillisecond);

VX_GEOGTRAN_CASE(GeogtranHelmert1237, c_Helmert1237)
VX_GEOGTRAN_CASE(GeogtranHelmert1308, c_Helmert1308)
VX_GEOGTRAN_CASE(GeogtranNtv2, c_Ntv2)
VX_GEOGTRAN_CASE(GeogtranComposite, c_Composite)

}  // namespace

// Point projection through IProjectedCoordinateSystem (Forward, Inverse, InverseWithShift) on a
// million points, beside PROJ's proj_trans_generic on the same kind of operation (a PJ made
// from the projection's own parameters, fed radians as the engine feeds it) and a plain copy
// of the same buffer. Every iteration starts from a fresh copy of the input, on all sides.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/coordsys.h"
#include "vexa/srcomponents.h"

namespace {

constexpr int c_Points = 1000000;
constexpr double c_DegToRad = 3.14159265358979323846 / 180.0;

struct Parameter {
  const wchar_t* name;
  double value;
};

// One projection stated twice: method and parameters build the engine's system in Make, proj
// builds PROJ's. The two must describe the same operation, or Check rejects the run.
struct System {
  const wchar_t* name;
  const wchar_t* method;
  std::vector<Parameter> parameters;
  const char* proj;  // the same operation for PROJ
  // Bounds, in degrees, of the lattice LonLat samples. Web mercator stops at 80 degrees either
  // side because its northing grows without limit towards the poles.
  double lonMin, lonMax, latMin, latMax;
};

const System c_Utm33 = {L"WGS_1984_UTM_Zone_33N",
                        L"Transverse_Mercator",
                        {{L"False_Easting", 500000}, {L"False_Northing", 0}, {L"Central_Meridian", 15},
                         {L"Scale_Factor", 0.9996}, {L"Latitude_Of_Origin", 0}},
                        "+proj=tmerc +lat_0=0 +lon_0=15 +k_0=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84",
                        9, 21, 0, 80};
const System c_WebMercator = {L"WGS_1984_Web_Mercator_Auxiliary_Sphere",
                              L"Mercator_Auxiliary_Sphere",
                              {{L"False_Easting", 0}, {L"False_Northing", 0}, {L"Central_Meridian", 0}},
                              "+proj=webmerc +lat_0=0 +lon_0=0 +x_0=0 +y_0=0 +ellps=WGS84",
                              -180, 180, -80, 80};

template <class T>
ComPtr<T> Import(REFCLSID clsid, const std::wstring& text) {
  ComPtr<T> object = bench::New<T>(clsid);
  ComPtr<IKOVASpatialReference> forms = bench::As<IKOVASpatialReference>(object);
  BSTR b = SysAllocString(text.c_str());
  LONG read = 0;
  HRESULT hr = forms ? forms->ImportFromKOVASpatialReference(b, &read) : E_FAIL;
  SysFreeString(b);
  if (FAILED(hr)) (void)object.Detach();
  return object;
}

// The system made as a client makes it: components by their factories, then DefineEx.
ComPtr<IProjectedCoordinateSystem2> Make(const System& s) {
  ComPtr<IProjectedCoordinateSystem2> none;
  auto gcs = bench::New<IGeographicCoordinateSystemEdit>(CLSID_GeographicCoordinateSystem);
  auto datum = Import<IDatum>(CLSID_Datum, L"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
  auto primem = Import<IPrimeMeridian>(CLSID_PrimeMeridian, L"PRIMEM[\"Greenwich\",0.0]");
  auto degree = Import<IAngularUnit>(CLSID_AngularUnit, L"UNIT[\"Degree\",0.0174532925199433]");
  auto meter = Import<ILinearUnit>(CLSID_LinearUnit, L"UNIT[\"Meter\",1.0]");
  auto projection = Import<IProjection>(CLSID_Projection, std::wstring(L"PROJECTION[\"") + s.method + L"\"]");
  if (!gcs || !datum || !primem || !degree || !meter || !projection) return none;
  if (FAILED(gcs->DefineEx(const_cast<wchar_t*>(L"GCS_WGS_1984"), nullptr, nullptr, nullptr, nullptr, datum.Get(),
                           primem.Get(), degree.Get())))
    return none;
  // Owns the parameters while slots carries bare pointers to them, so it has to outlive the
  // DefineEx call below. Growth of the vector moves the smart pointers, not the objects, and
  // leaves earlier slots valid.
  std::vector<ComPtr<IParameterEdit>> held;
  // Zeroed, so entries past the last parameter stay null: UTM fills 0 to 4, web mercator 0 to 2. A
  // system may list at most 16.
  IParameter* slots[16] = {};
  for (size_t i = 0; i < s.parameters.size(); ++i) {
    held.push_back(bench::New<IParameterEdit>(CLSID_Parameter));
    BSTR n = SysAllocString(s.parameters[i].name);
    HRESULT hr = held.back() ? held.back()->put_Name(n) : E_FAIL;
    SysFreeString(n);
    if (FAILED(hr) || FAILED(held.back()->put_Value(s.parameters[i].value))) return none;
    slots[i] = held.back().Get();
  }
  auto pcs = bench::New<IProjectedCoordinateSystemEdit>(CLSID_ProjectedCoordinateSystem);
  ComPtr<IGeographicCoordinateSystem> base = bench::As<IGeographicCoordinateSystem>(gcs);
  if (!pcs || FAILED(pcs->DefineEx(const_cast<wchar_t*>(s.name), nullptr, nullptr, nullptr, nullptr, base.Get(),
                                   meter.Get(), projection.Get(), slots)))
    return none;
  return bench::As<IProjectedCoordinateSystem2>(pcs);
}

// The lattice is built on first use and kept, so later runs share it. The system is recognised by
// its address: whatever is not c_Utm33 itself gets the web mercator cache, so a third system would
// need a vector of its own.
const std::vector<WKSPoint>& LonLat(const System& s) {
  static std::vector<WKSPoint> utm, web;
  std::vector<WKSPoint>& v = &s == &c_Utm33 ? utm : web;
  if (v.empty()) {
    v.resize(c_Points);
    // A regular lattice over the system's area.
    const int side = 1000;
    for (int i = 0; i < c_Points; ++i) {
      // Half-cell offsets keep points off the bounds, so no longitude is exactly 180 or -180,
      // where an inverse could return either sign. For UTM, i = 1000 gives u = 0.0005 and w =
      // 0.0015, hence longitude 9.006 and latitude 0.12. The square of side must equal c_Points
      // for the rows to fill the area exactly.
      double u = (i % side + 0.5) / side, w = (i / side + 0.5) / side;
      v[i] = {s.lonMin + u * (s.lonMax - s.lonMin), s.latMin + w * (s.latMax - s.latMin)};
    }
  }
  return v;
}

// PROJ's plane coordinates of the lattice.
class Peer {
 public:
  // m_ctx is declared before m_pj and so is initialised first, which proj_create depends on here.
  explicit Peer(const System& s) : m_ctx(proj_context_create()), m_pj(proj_create(m_ctx, s.proj)) {}
  ~Peer() {
    proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  bool Ok() const { return m_pj != nullptr; }
  void Run(PJ_DIRECTION direction, std::vector<WKSPoint>& p) const {
    // Works in place on interleaved data: X and Y are two arrays with a stride of one WKSPoint,
    // and the absent z and t have length 0. Taking p[0] requires a non-empty vector.
    proj_trans_generic(m_pj, direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_pj;
};

void ToRadians(std::vector<WKSPoint>& p) {
  for (WKSPoint& q : p) {
    q.X *= c_DegToRad;
    q.Y *= c_DegToRad;
  }
}
void ToDegrees(std::vector<WKSPoint>& p) {
  for (WKSPoint& q : p) {
    q.X /= c_DegToRad;
    q.Y /= c_DegToRad;
  }
}

// Works on a copy, so the cached lattice stays in degrees. As input to the engine's inverse, these
// coordinates test it independently of the engine's own forward.
std::vector<WKSPoint> PeerPlane(const System& s) {
  Peer peer(s);
  std::vector<WKSPoint> p = LonLat(s);
  ToRadians(p);
  peer.Run(PJ_FWD, p);
  return p;
}

// Returns the constants themselves, not copies, because LonLat compares addresses.
const System& SystemOf(const benchmark::State& state) { return state.range(0) == 0 ? c_Utm33 : c_WebMercator; }

enum Op { kForward, kInverse, kInverseWithShift };

// The library's answer beside PROJ's, checked once outside the timed loop.
bool Check(const System& s, Op op, const std::vector<WKSPoint>& result) {
  // Both inverses must return the original lattice, the shifted one included, as its longitudes
  // already lie between -180 and 180.
  std::vector<WKSPoint> expected = op == kForward ? PeerPlane(s) : LonLat(s);
  // Forward is compared in metres, to a millimetre; the inverses in degrees, where 1e-9 is about a
  // tenth of a millimetre on the ground.
  double tolerance = op == kForward ? 1e-3 : 1e-9;
  // The negated <= makes a NaN on either side fail; a plain > would let it pass.
  for (size_t i = 0; i < expected.size(); ++i)
    if (!(std::fabs(result[i].X - expected[i].X) <= tolerance) ||
        !(std::fabs(result[i].Y - expected[i].Y) <= tolerance))
      return false;
  return true;
}

void RunVexa(benchmark::State& state, Op op) {
  const System& s = SystemOf(state);
  ComPtr<IProjectedCoordinateSystem2> pcs = Make(s);
  if (!pcs) {
    state.SkipWithError("the projected coordinate system cannot be defined");
    return;
  }
  const std::vector<WKSPoint> input = op == kForward ? LonLat(s) : PeerPlane(s);
  std::vector<WKSPoint> work(input.size());
  // The projection overwrites work, so without the copy a second call would project its own
  // output. One lambda serves both the check and the timed loop, so the call that is timed is the
  // one that was compared.
  auto once = [&]() {
    std::memcpy(work.data(), input.data(), sizeof(WKSPoint) * input.size());
    LONG n = static_cast<LONG>(work.size());
    return op == kForward   ? pcs->Forward(n, work.data())
           : op == kInverse ? pcs->Inverse(n, work.data())
                            : pcs->InverseWithShift(-180, n, work.data());
  };
  if (once() != S_OK || !Check(s, op, work)) {
    state.SkipWithError("the projection differs from PROJ's");
    return;
  }
  for (auto _ : state) {
    HRESULT hr = once();
    benchmark::DoNotOptimize(hr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void RunProj(benchmark::State& state, Op op) {
  const System& s = SystemOf(state);
  Peer peer(s);
  // Tested before PeerPlane, which makes a Peer of its own from the same string without testing
  // it.
  if (!peer.Ok()) {
    state.SkipWithError("PROJ refused the operation");
    return;
  }
  const std::vector<WKSPoint> input = op == kForward ? LonLat(s) : PeerPlane(s);
  std::vector<WKSPoint> work(input.size());
  for (auto _ : state) {
    std::memcpy(work.data(), input.data(), sizeof(WKSPoint) * input.size());
    // The conversions count towards PROJ's time because the engine's calls take and return degrees
    // themselves. Forward converts before the transform, inverse after it.
    if (op == kForward) {
      ToRadians(work);
      peer.Run(PJ_FWD, work);
    } else {
      peer.Run(PJ_INV, work);
      ToDegrees(work);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

// The cost of the copy that the other rows also pay in each iteration. The inverse rows copy the
// lattice too, not plane coordinates; both hold c_Points elements, so the work is equal.
void RunCopy(benchmark::State& state) {
  const std::vector<WKSPoint>& input = LonLat(SystemOf(state));
  std::vector<WKSPoint> work(input.size());
  for (auto _ : state) {
    std::memcpy(work.data(), input.data(), sizeof(WKSPoint) * input.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void BM_PcsForward_Vexa(benchmark::State& state) { RunVexa(state, kForward); }
void BM_PcsForward_Proj(benchmark::State& state) { RunProj(state, kForward); }
void BM_PcsForward_Std(benchmark::State& state) { RunCopy(state); }
void BM_PcsInverse_Vexa(benchmark::State& state) { RunVexa(state, kInverse); }
void BM_PcsInverse_Proj(benchmark::State& state) { RunProj(state, kInverse); }
void BM_PcsInverse_Std(benchmark::State& state) { RunCopy(state); }
void BM_PcsInverseWithShift_Vexa(benchmark::State& state) { RunVexa(state, kInverseWithShift); }
// The plain inverse serves as the peer, since on this lattice the shifted inverse is expected to
// give the same longitudes.
void BM_PcsInverseWithShift_Proj(benchmark::State& state) { RunProj(state, kInverse); }
void BM_PcsInverseWithShift_Std(benchmark::State& state) { RunCopy(state); }

// Argument 0: UTM zone 33 north; 1: web mercator.
BENCHMARK(BM_PcsForward_Vexa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// No row here asks for threads, which matters because LonLat fills its cache without a lock.
BENCHMARK(BM_PcsForward_Proj)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsForward_Std)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsInverse_Vexa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsInverse_Proj)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsInverse_Std)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsInverseWithShift_Vexa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsInverseWithShift_Proj)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcsInverseWithShift_Std)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The line through COM beside GEOS on the same 4096 random lines and points (fixed seed):
// line-line intersection, the nearest point and the distance of a point, and creation and
// release through the class factory beside two references: the library's own new-expression of
// a line (what the factory adds is the difference) and new/delete of an object of its size.
//
// Two segments are meant to be intersected through IConstructMultipoint's segment
// intersection, which is not built yet; until it is, the intersection case reads both lines'
// points through ILine2::QueryWKSCoords and calls the library's segment-intersection kernel
// from the static archives (as bench_kernel.cpp does), which that operation will call.
// Distance alone is QueryPointAndDistance asked for the distance only: the proximity
// operator's ReturnDistance waits on the environment's distance dispatch.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstddef>
#include <new>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "kernel/LineIntersection.h"
#include "vexa/segments.h"

namespace benchline {
extern const std::size_t c_LineBytes;  // sizeof the library's line
ILine* NewLine();                      // new KOVA::Line, from the static archives
}  // namespace benchline

namespace {

constexpr int c_Count = 4096;

struct Input {
  WKSPoint a, b;  // the first line
  WKSPoint c, d;  // the second line
  WKSPoint p;     // a point to measure against the first line
};

// Coordinates in [0, 100); one pair in eight touches at an end, one in eight is parallel.
const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs = [] {
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    auto point = [&] { return WKSPoint{coordinate(random), coordinate(random)}; };
    std::vector<Input> out;
    for (int i = 0; i < c_Count; ++i) {
      Input in{point(), point(), point(), point(), point()};
      if (i % 8 == 0) in.c = in.b;
      if (i % 8 == 1) in.d = {in.c.X + in.b.X - in.a.X, in.c.Y + in.b.Y - in.a.Y};
      out.push_back(in);
    }
    return out;
  }();
  return inputs;
}

// Equal within 1e-9 relative to the larger magnitude (absolute below 1).
bool Near(double x, double y) {
  return std::fabs(x - y) <= 1e-9 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)));
}
bool Near(const WKSPoint& u, double x, double y) { return Near(u.X, x) && Near(u.Y, y); }

// ---- The library's side -------------------------------------------------------------------

ComPtr<ILine2> NewLine(const WKSPoint& from, const WKSPoint& to) {
  ComPtr<ILine2> line = bench::New<ILine2>(CLSID_Line);
  WKSPoint f = from, t = to;
  if (line && FAILED(line->PutWKSCoords(&f, &t))) line = nullptr;
  return line;
}

ComPtr<IPoint> NewPoint(const WKSPoint& at) {
  ComPtr<IPoint> point = bench::New<IPoint>(CLSID_Point);
  if (point && FAILED(point->PutCoords(at.X, at.Y))) point = nullptr;
  return point;
}

// Every input as line objects and point objects; empty when any of them cannot be made.
struct Objects {
  std::vector<ComPtr<ILine2>> first, second;
  std::vector<ComPtr<IPoint>> points;
  bool ok = true;
  Objects() {
    for (const Input& in : Inputs()) {
      first.push_back(NewLine(in.a, in.b));
      second.push_back(NewLine(in.c, in.d));
      points.push_back(NewPoint(in.p));
      ok = ok && first.back() && second.back() && points.back();
    }
  }
};
const Objects& TheObjects() {
  static const Objects objects;
  return objects;
}

// The intersection of two line objects: their points through COM, then the planar kernel.
KOVA::IntersectResult Intersect(ILine2* x, ILine2* y, WKSPoint* at) {
  WKSPoint a, b, c, d;
  x->QueryWKSCoords(&a, &b);
  y->QueryWKSCoords(&c, &d);
  double s = 0, t = 0;
  return KOVA::Vector2D::Intersection(a, b, 0, c, d, 0, at, &s, &t);
}

// ---- GEOS's side --------------------------------------------------------------------------

// One GEOS context and every input as two-point LineStrings and points.
class GeosInputs {
 public:
  GeosInputs() : h_(GEOS_init_r()) {
    for (const Input& in : Inputs()) {
      first_.push_back(LineString(in.a, in.b));
      second_.push_back(LineString(in.c, in.d));
      points_.push_back(GEOSGeom_createPointFromXY_r(h_, in.p.X, in.p.Y));
    }
  }
  ~GeosInputs() {
    for (auto* list : {&first_, &second_, &points_})
      for (GEOSGeometry* g : *list) GEOSGeom_destroy_r(h_, g);
    GEOS_finish_r(h_);
  }
  GeosInputs(const GeosInputs&) = delete;
  GeosInputs& operator=(const GeosInputs&) = delete;

  GEOSContextHandle_t h() const { return h_; }
  const GEOSGeometry* first(size_t i) const { return first_[i]; }
  const GEOSGeometry* second(size_t i) const { return second_[i]; }
  const GEOSGeometry* point(size_t i) const { return points_[i]; }

 private:
  GEOSGeometry* LineString(const WKSPoint& from, const WKSPoint& to) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h_, 2, 2);
    GEOSCoordSeq_setXY_r(h_, s, 0, from.X, from.Y);
    GEOSCoordSeq_setXY_r(h_, s, 1, to.X, to.Y);
    return GEOSGeom_createLineString_r(h_, s);
  }

  GEOSContextHandle_t h_;
  std::vector<GEOSGeometry*> first_, second_, points_;
};

// The single point where GEOS's segment intersection finds one; false where it finds none.
bool GeosSegmentPoint(GEOSContextHandle_t h, const Input& in, double* x, double* y) {
  return GEOSSegmentIntersection_r(h, in.a.X, in.a.Y, in.b.X, in.b.Y, in.c.X, in.c.Y, in.d.X, in.d.Y, x, y) == 1;
}

// ---- Checks, once, outside the timed loops --------------------------------------------------

// Where either side finds exactly one point, both find it at the same place; the kernel's
// count is 0 exactly where GEOS finds nothing.
bool IntersectionsAgree() {
  const Objects& objects = TheObjects();
  if (!objects.ok) return false;
  GeosInputs geos;
  for (size_t i = 0; i < Inputs().size(); ++i) {
    const Input& in = Inputs()[i];
    WKSPoint at{};
    KOVA::IntersectResult r = Intersect(objects.first[i].Get(), objects.second[i].Get(), &at);
    double x = 0, y = 0;
    bool found = GeosSegmentPoint(geos.h(), in, &x, &y);
    if ((KOVA::IntersectCount(r) == 0) != !found) return false;
    if (KOVA::IntersectCount(r) == 1 && !(r & KOVA::c_IntersectOverlap) && !Near(at, x, y)) return false;
    // The general overlay agrees on where a single crossing lies.
    GEOSGeometry* overlay = GEOSIntersection_r(geos.h(), geos.first(i), geos.second(i));
    if (!overlay) return false;
    bool same = true;
    if (KOVA::IntersectCount(r) == 1 && !(r & KOVA::c_IntersectOverlap)) {
      double ox = 0, oy = 0;
      same = GEOSGeomTypeId_r(geos.h(), overlay) == GEOS_POINT && GEOSGeomGetX_r(geos.h(), overlay, &ox) == 1 &&
             GEOSGeomGetY_r(geos.h(), overlay, &oy) == 1 && Near(at, ox, oy);
    }
    GEOSGeom_destroy_r(geos.h(), overlay);
    if (!same) return false;
  }
  return true;
}

// The nearest point and distance through COM against GEOS's nearest points and distance.
bool ProximityAgrees() {
  const Objects& objects = TheObjects();
  if (!objects.ok) return false;
  GeosInputs geos;
  ComPtr<IPoint> out = bench::New<IPoint>(CLSID_Point);
  if (!out) return false;
  for (size_t i = 0; i < Inputs().size(); ++i) {
    double along = 0, from = 0;
    VARIANT_BOOL right = VARIANT_FALSE;
    if (FAILED(objects.first[i]->QueryPointAndDistance(kovaNoExtension, objects.points[i].Get(), VARIANT_FALSE,
                                                       out.Get(), &along, &from, &right)))
      return false;
    WKSPoint n{};
    out->QueryCoords(&n.X, &n.Y);
    double onlyDistance = 0;
    if (FAILED(objects.first[i]->QueryPointAndDistance(kovaNoExtension, objects.points[i].Get(), VARIANT_FALSE,
                                                       nullptr, nullptr, &onlyDistance, nullptr)))
      return false;
    GEOSCoordSequence* nearest = GEOSNearestPoints_r(geos.h(), geos.point(i), geos.first(i));
    if (!nearest) return false;
    double x = 0, y = 0;
    GEOSCoordSeq_getXY_r(geos.h(), nearest, 1, &x, &y);
    GEOSCoordSeq_destroy_r(geos.h(), nearest);
    double distance = -1;
    if (GEOSDistance_r(geos.h(), geos.point(i), geos.first(i), &distance) != 1) return false;
    if (!Near(n, x, y) || !Near(from, distance) || !Near(onlyDistance, distance)) return false;
  }
  return true;
}

// Runs body(i) on every input once per iteration.
template <class Body>
void ForEachInput(benchmark::State& state, Body body) {
  for (auto _ : state)
    for (size_t i = 0; i < static_cast<size_t>(c_Count); ++i) body(i);
  state.SetItemsProcessed(state.iterations() * c_Count);
}

// ---- Line-line intersection ---------------------------------------------------------------

void BM_LineIntersection_Vexa(benchmark::State& state) {
  if (!bench::Check(state, IntersectionsAgree(), "intersections differ from GEOS's")) return;
  const Objects& objects = TheObjects();
  WKSPoint at{};
  ForEachInput(state, [&](size_t i) {
    benchmark::DoNotOptimize(Intersect(objects.first[i].Get(), objects.second[i].Get(), &at));
    benchmark::DoNotOptimize(at);
  });
}
BENCHMARK(BM_LineIntersection_Vexa);

// GEOS's own segment intersection on the same coordinates.
void BM_LineIntersection_Geos(benchmark::State& state) {
  GeosInputs geos;
  double x = 0, y = 0;
  ForEachInput(state, [&](size_t i) {
    benchmark::DoNotOptimize(GeosSegmentPoint(geos.h(), Inputs()[i], &x, &y));
    benchmark::DoNotOptimize(x);
  });
}
BENCHMARK(BM_LineIntersection_Geos);

// GEOS's general intersection on the same lines as two-point LineStrings.
void BM_LineIntersection_GeosLineString(benchmark::State& state) {
  GeosInputs geos;
  ForEachInput(state, [&](size_t i) {
    GEOSGeometry* overlay = GEOSIntersection_r(geos.h(), geos.first(i), geos.second(i));
    benchmark::DoNotOptimize(overlay);
    GEOSGeom_destroy_r(geos.h(), overlay);
  });
}
BENCHMARK(BM_LineIntersection_GeosLineString);

// ---- Nearest point and distance -------------------------------------------------------------

// QueryPointAndDistance on every input: with the nearest point, the distance along and the
// side, or asked for the distance alone.
void QueryProximity(benchmark::State& state, bool nearestPoint) {
  if (!bench::Check(state, ProximityAgrees(), "nearest points or distances differ from GEOS's")) return;
  const Objects& objects = TheObjects();
  ComPtr<IPoint> out = bench::New<IPoint>(CLSID_Point);
  IPoint* target = nearestPoint ? out.Get() : nullptr;
  double along = 0, from = 0;
  VARIANT_BOOL right = VARIANT_FALSE;
  double* alongOut = nearestPoint ? &along : nullptr;
  VARIANT_BOOL* rightOut = nearestPoint ? &right : nullptr;
  ForEachInput(state, [&](size_t i) {
    benchmark::DoNotOptimize(objects.first[i]->QueryPointAndDistance(kovaNoExtension, objects.points[i].Get(),
                                                                     VARIANT_FALSE, target, alongOut, &from, rightOut));
    benchmark::DoNotOptimize(from);
  });
}

void BM_LineNearestPoint_Vexa(benchmark::State& state) { QueryProximity(state, true); }
BENCHMARK(BM_LineNearestPoint_Vexa);

void BM_LineNearestPoint_Geos(benchmark::State& state) {
  GeosInputs geos;
  ForEachInput(state, [&](size_t i) {
    GEOSCoordSequence* nearest = GEOSNearestPoints_r(geos.h(), geos.point(i), geos.first(i));
    benchmark::DoNotOptimize(nearest);
    GEOSCoordSeq_destroy_r(geos.h(), nearest);
  });
}
BENCHMARK(BM_LineNearestPoint_Geos);

void BM_LineDistance_Vexa(benchmark::State& state) { QueryProximity(state, false); }
BENCHMARK(BM_LineDistance_Vexa);

void BM_LineDistance_Geos(benchmark::State& state) {
  GeosInputs geos;
  double distance = 0;
  ForEachInput(state, [&](size_t i) {
    benchmark::DoNotOptimize(GEOSDistance_r(geos.h(), geos.point(i), geos.first(i), &distance));
    benchmark::DoNotOptimize(distance);
  });
}
BENCHMARK(BM_LineDistance_Geos);

// ---- Creation and release -------------------------------------------------------------------

// A line through the class factory, released again: each thread holds the factory, as a
// client that makes many lines would.
void BM_LineCreate_Vexa(benchmark::State& state) {
  ComPtr<IClassFactory> factory;
  if (!bench::Check(state,
                    SUCCEEDED(bench::GetClassObject()(CLSID_Line, IID_IClassFactory, factory.VoidAddress())) &&
                        factory,
                    "no class factory for lines"))
    return;
  ComPtr<ILine> probe;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (!bench::Check(state,
                    SUCCEEDED(factory->CreateInstance(nullptr, IID_ILine, probe.VoidAddress())) && probe &&
                        probe->get_IsEmpty(&empty) == S_OK && empty,
                    "the factory makes no empty line"))
    return;
  probe = nullptr;
  for (auto _ : state) {
    ILine* line = nullptr;
    factory->CreateInstance(nullptr, IID_ILine, reinterpret_cast<void**>(&line));
    benchmark::DoNotOptimize(line);
    line->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineCreate_Vexa)->Threads(1)->Threads(8);

// The line as the library's own code makes one (bench_line_size.cpp): the same object, heap
// and counts without the factory's call, identity check and interface lookup.
void BM_LineCreate_New(benchmark::State& state) {
  ILine* probe = benchline::NewLine();
  VARIANT_BOOL empty = VARIANT_FALSE;
  const bool ok = probe && probe->get_IsEmpty(&empty) == S_OK && empty;
  if (probe) probe->Release();
  if (!bench::Check(state, ok, "the new-expression makes no empty line")) return;
  for (auto _ : state) {
    ILine* line = benchline::NewLine();
    benchmark::DoNotOptimize(line);
    line->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineCreate_New)->Threads(1)->Threads(8);

// The floor: new and delete of an object of the line's size (bench_line_size.cpp): the
// allocation a new-expression of the line makes, without the library around it.
void BM_LineCreate_Std(benchmark::State& state) {
  const std::size_t bytes = benchline::c_LineBytes;
  for (auto _ : state) {
    void* object = ::operator new(bytes);
    benchmark::DoNotOptimize(object);
    ::operator delete(object);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_LineCreate_Std)->Threads(1)->Threads(8);

}  // namespace

// Point shape-buffer and WKB export and import through IPoint, IKOVAShape and IWkb, beside
// GEOS's WKB writer and reader on the same points and a plain copy of the same bytes.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"

namespace {

using bench::Bytes;

constexpr int c_Points = 1024;
constexpr LONG c_ShapeSize = 20;  // type, x, y
constexpr LONG c_WkbSize = 21;    // byte order, type, x, y

struct Coordinates {
  std::vector<double> x, y;
  Coordinates() {
    for (int i = 0; i < c_Points; ++i) {
      x.push_back(1000.0 + i * 0.25);
      y.push_back(-500.0 + i * 0.125);
    }
  }
};
const Coordinates& Coords() {
  static Coordinates c;
  return c;
}

ComPtr<IPoint> NewPoint() { return bench::New<IPoint>(CLSID_Point); }

// Every point's buffer in one form, exported through the library.
template <class Export>
std::vector<Bytes> Buffers(Export form) {
  std::vector<Bytes> out;
  ComPtr<IPoint> p = NewPoint();
  if (!p) return out;
  for (int i = 0; i < c_Points; ++i) {
    p->PutCoords(Coords().x[i], Coords().y[i]);
    out.push_back(form(p));
  }
  return out;
}
const std::vector<Bytes>& Shapes() {
  static const std::vector<Bytes> shapes =
      Buffers([](const ComPtr<IPoint>& p) { return bench::ShapeOf(bench::As<IKOVAShape>(p).Get()); });
  return shapes;
}
const std::vector<Bytes>& Wkbs() {
  static const std::vector<Bytes> wkbs =
      Buffers([](const ComPtr<IPoint>& p) { return bench::WkbOf(bench::As<IWkb>(p).Get()); });
  return wkbs;
}

GEOSGeometry* GeosPoint(GEOSContextHandle_t h, int i) { return GEOSGeom_createPointFromXY_r(h, Coords().x[i], Coords().y[i]); }

// Every buffer read back through import gives point i's coordinates.
template <class Import>
bool ReadsBack(const std::vector<Bytes>& buffers, Import import) {
  ComPtr<IPoint> p = NewPoint();
  if (!p || buffers.size() != static_cast<size_t>(c_Points)) return false;
  for (int i = 0; i < c_Points; ++i) {
    Bytes b = buffers[static_cast<size_t>(i)];
    double x = 0, y = 0;
    if (FAILED(import(p, b)) || FAILED(p->QueryCoords(&x, &y)) || x != Coords().x[i] || y != Coords().y[i]) return false;
  }
  return true;
}
bool ShapesReadBack() {
  return ReadsBack(Shapes(), [](const ComPtr<IPoint>& p, Bytes& b) {
    LONG n = static_cast<LONG>(b.size());
    return bench::As<IKOVAShape>(p)->ImportFromKOVAShape(&n, b.data());
  });
}
bool WkbsReadBack(const std::vector<Bytes>& wkbs) {
  return ReadsBack(wkbs, [](const ComPtr<IPoint>& p, Bytes& b) {
    LONG n = static_cast<LONG>(b.size());
    return bench::As<IWkb>(p)->ImportFromWkb(&n, b.data());
  });
}

void BM_PointShapeExport_Vexa(benchmark::State& state) {
  if (!bench::Check(state, ShapesReadBack(), "shape buffers do not read back")) return;
  ComPtr<IPoint> p = NewPoint();
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(p);
  BYTE buffer[c_ShapeSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Points; ++i) {
      p->PutCoords(Coords().x[i], Coords().y[i]);
      LONG n = c_ShapeSize;
      shape->ExportToKOVAShape(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointShapeExport_Vexa);

void BM_PointShapeExport_Std(benchmark::State& state) { bench::CopyLoop(state, Shapes()); }
BENCHMARK(BM_PointShapeExport_Std);

void BM_PointShapeImport_Vexa(benchmark::State& state) {
  if (!bench::Check(state, ShapesReadBack(), "shape buffers do not read back")) return;
  std::vector<Bytes> shapes = Shapes();
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(NewPoint());
  for (auto _ : state) {
    for (Bytes& b : shapes) {
      LONG n = c_ShapeSize;
      shape->ImportFromKOVAShape(&n, b.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointShapeImport_Vexa);

void BM_PointShapeImport_Std(benchmark::State& state) { bench::CopyLoop(state, Shapes()); }
BENCHMARK(BM_PointShapeImport_Std);

void BM_PointWkbExport_Vexa(benchmark::State& state) {
  if (!bench::Check(state, Wkbs() == geosbench::Wkbs(c_Points, GeosPoint), "WKB differs from GEOS's")) return;
  ComPtr<IPoint> p = NewPoint();
  ComPtr<IWkb> wkb = bench::As<IWkb>(p);
  BYTE buffer[c_WkbSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Points; ++i) {
      p->PutCoords(Coords().x[i], Coords().y[i]);
      LONG n = c_WkbSize;
      wkb->ExportToWkb(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointWkbExport_Vexa);

void BM_PointWkbExport_Geos(benchmark::State& state) { geosbench::WriteLoop(state, c_Points, GeosPoint); }
BENCHMARK(BM_PointWkbExport_Geos);

void BM_PointWkbExport_Std(benchmark::State& state) { bench::CopyLoop(state, Wkbs()); }
BENCHMARK(BM_PointWkbExport_Std);

// GEOS's bytes, read back through the library.
void BM_PointWkbImport_Vexa(benchmark::State& state) {
  std::vector<Bytes> wkbs = geosbench::Wkbs(c_Points, GeosPoint);
  if (!bench::Check(state, WkbsReadBack(wkbs), "GEOS's WKB does not read back")) return;
  ComPtr<IWkb> wkb = bench::As<IWkb>(NewPoint());
  for (auto _ : state) {
    for (Bytes& b : wkbs) {
      LONG n = c_WkbSize;
      wkb->ImportFromWkb(&n, b.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointWkbImport_Vexa);

// GEOS makes a new geometry for every read and destroys it.
void GeosReadEach(benchmark::State& state) {
  geosbench::ReadLoop(state, geosbench::Wkbs(c_Points, GeosPoint),
                      [](GEOSContextHandle_t, GEOSGeometry* g) { benchmark::DoNotOptimize(g); });
}
void BM_PointWkbImport_Geos(benchmark::State& state) { GeosReadEach(state); }
BENCHMARK(BM_PointWkbImport_Geos);

void BM_PointWkbImport_Std(benchmark::State& state) { bench::CopyLoop(state, Wkbs()); }
BENCHMARK(BM_PointWkbImport_Std);

// A new point per read, as a client that keeps what it reads makes one: the class factory
// (asked for once, as a client caches it) creates the point, the point reads GEOS's bytes and
// is released. GEOS's side creates and destroys one geometry per read.
void BM_PointWkbImportNew_Vexa(benchmark::State& state) {
  std::vector<Bytes> wkbs = geosbench::Wkbs(c_Points, GeosPoint);
  ComPtr<IClassFactory> factory;
  if (!bench::Check(state, SUCCEEDED(bench::GetClassObject()(CLSID_Point, IID_IClassFactory, factory.VoidAddress())),
                    "no class factory"))
    return;
  // What the loop does, checked once: each read gives a new point at GEOS's coordinates.
  bool same = wkbs.size() == static_cast<size_t>(c_Points);
  for (int i = 0; same && i < c_Points; ++i) {
    ComPtr<IWkb> wkb;
    Bytes& b = wkbs[static_cast<size_t>(i)];
    LONG n = c_WkbSize;
    double x = 0, y = 0;
    same = SUCCEEDED(factory->CreateInstance(nullptr, IID_IWkb, wkb.VoidAddress())) &&
           SUCCEEDED(wkb->ImportFromWkb(&n, b.data())) && n == c_WkbSize &&
           SUCCEEDED(bench::As<IPoint>(wkb)->QueryCoords(&x, &y)) && x == Coords().x[i] && y == Coords().y[i];
  }
  if (!bench::Check(state, same, "a new point does not read GEOS's WKB")) return;
  for (auto _ : state) {
    for (Bytes& b : wkbs) {
      IWkb* wkb = nullptr;
      factory->CreateInstance(nullptr, IID_IWkb, reinterpret_cast<void**>(&wkb));
      LONG n = c_WkbSize;
      wkb->ImportFromWkb(&n, b.data());
      benchmark::DoNotOptimize(n);
      wkb->Release();
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointWkbImportNew_Vexa);

void BM_PointWkbImportNew_Geos(benchmark::State& state) { GeosReadEach(state); }
BENCHMARK(BM_PointWkbImportNew_Geos);

}  // namespace

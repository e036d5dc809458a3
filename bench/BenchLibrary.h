// The library as a client reaches it: libVexa.so loaded once with dlopen, objects made by the
// class factory behind DllGetClassObject, used only through their COM interfaces. Every case
// checks its result once outside the timed loop and fails through SkipWithError otherwise.
//
// The library stays loaded until the process exits: objects held in function statics would
// otherwise be released into unmapped code.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "vexa/multipoint.h"
#include "vexa/vexa.h"

namespace bench {

using Bytes = std::vector<BYTE>;

// DllGetClassObject of the loaded library; the process stops when it cannot be loaded, since no
// case can run without it. A registry of its own keeps the run off the user's.
inline VxDllGetClassObjectProc GetClassObject() {
  static const VxDllGetClassObjectProc entry = [] {
    if (!std::getenv("VEXA_REGISTRY")) setenv("VEXA_REGISTRY", "/tmp/vexa-bench-registry", 1);
    void* library = dlopen(VEXA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "cannot load %s: %s\n", VEXA_LIBRARY_PATH, dlerror());
      std::exit(1);
    }
    auto proc = reinterpret_cast<VxDllGetClassObjectProc>(dlsym(library, "DllGetClassObject"));
    if (!proc) {
      std::fprintf(stderr, "%s has no DllGetClassObject\n", VEXA_LIBRARY_PATH);
      std::exit(1);
    }
    return proc;
  }();
  return entry;
}

// A new object of the class through its factory, as interface I; null when either step fails.
template <class I>
ComPtr<I> New(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  ComPtr<I> out;
  if (FAILED(GetClassObject()(clsid, IID_IClassFactory, factory.VoidAddress()))) return out;
  if (FAILED(factory->CreateInstance(nullptr, VX_IID_OF(I), out.VoidAddress()))) (void)out.Detach();
  return out;
}

// Another interface of the same object; null when it has none.
template <class I, class T>
ComPtr<I> As(const ComPtr<T>& object) {
  ComPtr<I> out;
  if (!object || FAILED(object.As(&out))) (void)out.Detach();
  return out;
}

// Marks the case failed (its time is then not reported) unless ok; answers ok.
inline bool Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
  return ok;
}

// The plain-copy baseline of a buffer form: every buffer copied once per iteration, the least
// any export or import of the same bytes has to do.
inline void CopyLoop(benchmark::State& state, const std::vector<Bytes>& buffers) {
  size_t largest = 0, total = 0;
  for (const Bytes& b : buffers) {
    largest = std::max(largest, b.size());
    total += b.size();
  }
  Bytes target(largest);
  for (auto _ : state) {
    for (const Bytes& b : buffers) {
      std::memcpy(target.data(), b.data(), b.size());
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(buffers.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total));
}

// Densify's vertices (into room lines, for the deviation as Densify reads it): the first line's
// from point, then every line's to point. Empty when it fails.
inline std::vector<WKSPoint> DensifiedVertices(ISegment* segment, LONG room, double deviation) {
  std::vector<ILine*> lines(static_cast<size_t>(room), nullptr);
  LONG count = 0;
  std::vector<WKSPoint> points;
  if (FAILED(segment->Densify(room, deviation, &count, lines.data()))) return points;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ILine2> line;
    WKSPoint a{}, b{};
    if (SUCCEEDED(lines[i]->QueryInterface(IID_ILine2, line.VoidAddress())) && SUCCEEDED(line->QueryWKSCoords(&a, &b))) {
      if (i == 0) points.push_back(a);
      points.push_back(b);
    }
    lines[i]->Release();
  }
  if (points.size() != static_cast<size_t>(count) + 1) points.clear();
  return points;
}

// The floor under any densification into lines: the line from a to b densified into n lines,
// made and released each iteration, with next to no arithmetic.
inline void LineDensifyLoop(benchmark::State& state, WKSPoint a, WKSPoint b, LONG n) {
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ComPtr<ILine2> line2 = line ? As<ILine2>(line) : ComPtr<ILine2>();
  if (!Check(state, n > 0 && line2 && SUCCEEDED(line2->PutWKSCoords(&a, &b)), "no line")) return;
  ComPtr<ISegment> segment = As<ISegment>(line);
  std::vector<ILine*> lines(static_cast<size_t>(n), nullptr);
  LONG count = 0;
  for (auto _ : state) {
    segment->Densify(n, 0, &count, lines.data());
    for (LONG i = 0; i < count; ++i) lines[i]->Release();
  }
  Check(state, count == n, "the line made another count");
  state.SetItemsProcessed(state.iterations() * n);
}

// The shape-buffer or WKB form of an object: the size it asks for, then the export; empty on
// failure.
template <class I>
Bytes Exported(I* object, HRESULT (I::*size)(LONG*), HRESULT (I::*write)(LONG*, BYTE*)) {
  LONG n = 0;
  if (!object || FAILED((object->*size)(&n)) || n <= 0) return {};
  Bytes out(static_cast<size_t>(n));
  if (FAILED((object->*write)(&n, out.data()))) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}
inline Bytes ShapeOf(IKOVAShape* shape) {
  return Exported(shape, &IKOVAShape::get_KOVAShapeSize, &IKOVAShape::ExportToKOVAShape);
}
inline Bytes WkbOf(IWkb* wkb) { return Exported(wkb, &IWkb::get_WkbSize, &IWkb::ExportToWkb); }

}  // namespace bench

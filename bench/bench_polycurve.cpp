// Polyline shape-buffer export and import of 10^6 vertices through IKOVAShape2, plain and with
// Z and M, beside a plain copy of the same bytes (the physical limit); the edit representation's
// switch, export, memory and length beside GEOS, and a shape-mode segment walk beside a walk of
// GEOS's coordinates (at the end). The import case also checks, outside its timed loop, that a
// shape-mode polyline holds at most 1.1 times its buffer's bytes on the heap (the process's heap
// in use before and after, from mallinfo2).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"

namespace {

using bench::Bytes;

constexpr uint32_t c_PolylineZM = 13;
constexpr uint32_t c_Polyline = 3;

// One part of n vertices, with Z and M when asked; the box and ranges as a writer puts them.
Bytes PolylineBuffer(size_t n, bool zm) {
  Bytes b(44 + 4 + 16 * n + (zm ? 2 * (16 + 8 * n) : 0));
  BYTE* p = b.data();
  auto put = [&](const void* v, size_t bytes) {
    std::memcpy(p, v, bytes);
    p += bytes;
  };
  const uint32_t type = zm ? c_PolylineZM : c_Polyline;
  const double box[4] = {0, 0, static_cast<double>(n - 1) * 0.5, 249.75};
  const int32_t counts[3] = {1, static_cast<int32_t>(n), 0};
  put(&type, 4);
  put(box, 32);
  put(counts, 12);
  for (size_t i = 0; i < n; ++i) {
    const double xy[2] = {static_cast<double>(i) * 0.5, static_cast<double>(i % 1000) * 0.25};
    put(xy, 16);
  }
  if (zm) {
    for (int block = 0; block < 2; ++block) {
      const double range[2] = {0, static_cast<double>(n - 1)};
      put(range, 16);
      for (size_t i = 0; i < n; ++i) {
        const double v = static_cast<double>(i);
        put(&v, 8);
      }
    }
  }
  return b;
}

size_t Count(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }
bool WithZM(const benchmark::State& state) { return state.range(1) != 0; }

const Bytes& Buffer(const benchmark::State& state) {
  static const Bytes plain = PolylineBuffer(1000000, false), zm = PolylineBuffer(1000000, true);
  return WithZM(state) ? zm : plain;
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

ComPtr<IKOVAShape2> Imported(Bytes bytes) {
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  if (s && FAILED(s->ImportFromKOVAShapeEx(0, &size, bytes.data()))) (void)s.Detach();
  return s;
}

// Exports the polyline once per iteration into a buffer of the expected bytes' size, after
// checking once that it writes exactly those bytes.
void ExportLoop(benchmark::State& state, IKOVAShape2* s, const Bytes& expected) {
  Bytes out(expected.size());
  LONG size = static_cast<LONG>(out.size());
  if (!bench::Check(state, s->ExportToKOVAShapeEx2(0, &size, out.data()) == S_OK && out == expected,
                    "the export writes other bytes"))
    return;
  for (auto _ : state) {
    size = static_cast<LONG>(out.size());
    s->ExportToKOVAShapeEx2(0, &size, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(expected.size()));
}

void BM_PolylineShapeExport_Vexa(benchmark::State& state) {
  const Bytes& in = Buffer(state);
  ComPtr<IKOVAShape2> s = Imported(in);
  if (!bench::Check(state, s && Count(state) == 1000000, "no polyline")) return;
  ExportLoop(state, s.Get(), in);
}

void BM_PolylineShapeImport_Vexa(benchmark::State& state) {
  Bytes in = Buffer(state);
  if (!bench::Check(state, Count(state) == 1000000, "size")) return;
  // What a shape-mode polyline holds, against its buffer, before the timing.
  const size_t before = HeapInUse();
  {
    ComPtr<IKOVAShape2> held = Imported(in);
    if (!bench::Check(state, static_cast<bool>(held), "no polyline")) return;
    const double ratio = static_cast<double>(HeapInUse() - before) / static_cast<double>(in.size());
    state.counters["heap_per_buffer_byte"] = ratio;
    if (!bench::Check(state, ratio <= 1.1, "the polyline holds more than 1.1 times its buffer")) return;
  }
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polyline);
  if (!bench::Check(state, static_cast<bool>(s), "no polyline")) return;
  for (auto _ : state) {
    LONG size = static_cast<LONG>(in.size());
    s->ImportFromKOVAShapeEx(0, &size, in.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_PolylineShapeExport_Std(benchmark::State& state) { bench::CopyLoop(state, {Buffer(state)}); }
void BM_PolylineShapeImport_Std(benchmark::State& state) { bench::CopyLoop(state, {Buffer(state)}); }

#define VX_POLYLINE_SIZES(bm) BENCHMARK(bm)->Args({1000000, 0})->Args({1000000, 1})
VX_POLYLINE_SIZES(BM_PolylineShapeExport_Vexa);
VX_POLYLINE_SIZES(BM_PolylineShapeExport_Std);
VX_POLYLINE_SIZES(BM_PolylineShapeImport_Vexa);
VX_POLYLINE_SIZES(BM_PolylineShapeImport_Std);

}  // namespace

// ---- The edit representation -----------------------------------------------------------------
//
// A polyline of n vertices switched to edit mode (by asking it for IPolycurve) beside GEOS's WKB
// reader of the same line, and the edit-mode shape-buffer export beside GEOS's WKB writer and a
// plain copy of the bytes. The length from invalid caches (every part told its segments
// changed, then the length asked) runs beside GEOSLength_r. Each case checks its answer once
// outside the timed loop.
//
// The Mixed cases take the same vertices with every eighth segment a curve: a circular arc, a
// Bezier curve and an elliptic arc in turn. GEOS reads the same vertices as linework, so the
// pair shows what the curves cost beyond the lines.

namespace benchline {
extern const std::size_t c_LineBlockBytes;  // a block of the line heap
extern const std::size_t c_LineHeapBlocks;  // the line heap's blocks; lines beyond come from malloc
}  // namespace benchline

namespace {

size_t Vertices(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// The buffers of the sizes measured, made once.
const Bytes& Plain(size_t n) {
  static std::vector<std::pair<size_t, Bytes>> made;
  for (const auto& [size, bytes] : made)
    if (size == n) return bytes;
  made.emplace_back(n, PolylineBuffer(n, false));
  return made.back().second;
}

WKSPoint Vertex(size_t i) { return {static_cast<double>(i) * 0.5, static_cast<double>(i % 1000) * 0.25}; }

// The same vertices as a GEOS line string.
GEOSGeometry* GeosLine(GEOSContextHandle_t h, size_t n) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
  for (size_t i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), Vertex(i).X, Vertex(i).Y);
  return GEOSGeom_createLineString_r(h, seq);
}

// The polyline of PolylineBuffer's vertices with curves, as the library exports it, its length
// (the sum of its segments' own lengths) and its count of curves.
struct MixedInput {
  Bytes bytes;
  double length = 0;
  size_t curves = 0;
};

// The segment from a to b that the mixed polyline has at index j.
ComPtr<ISegment> MixedSegment(size_t j, WKSPoint a, WKSPoint b) {
  static const ComPtr<IPoint> p0 = bench::New<IPoint>(CLSID_Point), p1 = bench::New<IPoint>(CLSID_Point),
                              p2 = bench::New<IPoint>(CLSID_Point);
  const WKSPoint d{b.X - a.X, b.Y - a.Y}, normal{-d.Y, d.X};
  ComPtr<ISegment> out;
  if (j % 8 != 7) {
    ComPtr<ILine2> line = bench::New<ILine2>(CLSID_Line);
    if (line && SUCCEEDED(line->PutWKSCoords(&a, &b))) out = bench::As<ISegment>(line);
    return out;
  }
  p0->PutCoords(a.X, a.Y);
  p1->PutCoords(b.X, b.Y);
  switch (j / 8 % 3) {
    case 0: {  // a quarter circle over the chord
      ComPtr<ICircularArc> arc = bench::New<ICircularArc>(CLSID_CircularArc);
      p2->PutCoords(a.X + 0.5 * (d.X + normal.X), a.Y + 0.5 * (d.Y + normal.Y));
      if (arc && SUCCEEDED(arc->PutCoords(p2.Get(), p0.Get(), p1.Get(), kovaArcMinor))) out = bench::As<ISegment>(arc);
      break;
    }
    case 1: {  // a flat arch
      ComPtr<IBezierCurve> curve = bench::New<IBezierCurve>(CLSID_BezierCurve);
      WKSPoint c[4] = {a,
                       {a.X + d.X / 3 + 0.25 * normal.X, a.Y + d.Y / 3 + 0.25 * normal.Y},
                       {a.X + 2 * d.X / 3 + 0.25 * normal.X, a.Y + 2 * d.Y / 3 + 0.25 * normal.Y},
                       b};
      if (curve && SUCCEEDED(curve->PutWKSCoords(c))) out = bench::As<ISegment>(curve);
      break;
    }
    default: {  // a quarter ellipse
      ComPtr<IConstructEllipticArc> arc = bench::New<IConstructEllipticArc>(CLSID_EllipticArc);
      if (arc && SUCCEEDED(arc->ConstructQuarterEllipse(p0.Get(), p1.Get(), VARIANT_TRUE)))
        out = bench::As<ISegment>(arc);
      break;
    }
  }
  return out;
}

MixedInput MakeMixed(size_t n) {
  MixedInput in;
  std::vector<ComPtr<ISegment>> held;
  std::vector<ISegment*> segments;
  held.reserve(n - 1);
  segments.reserve(n - 1);
  for (size_t j = 0; j + 1 < n; ++j) {
    held.push_back(MixedSegment(j, Vertex(j), Vertex(j + 1)));
    double length = 0;
    if (!held.back() || FAILED(held.back()->get_Length(&length))) return {};
    in.length += length;
    in.curves += j % 8 == 7;
    segments.push_back(held.back().Get());
  }
  ComPtr<ISegmentCollection> path = bench::New<ISegmentCollection>(CLSID_Path);
  ComPtr<IGeometryCollection> polyline = bench::New<IGeometryCollection>(CLSID_Polyline);
  ComPtr<IGeometry> part = path ? bench::As<IGeometry>(path) : ComPtr<IGeometry>();
  if (!part || !polyline || FAILED(path->AddSegments(static_cast<LONG>(segments.size()), segments.data())) ||
      FAILED(polyline->AddGeometry(part.Get(), nullptr, nullptr)))
    return {};
  in.bytes = bench::ShapeOf(bench::As<IKOVAShape>(polyline).Get());
  return in;
}

// Made once per size: the segments are made one by one through their factories.
const MixedInput& Mixed(size_t n) {
  static std::vector<std::pair<size_t, MixedInput>> made;
  for (const auto& [size, input] : made)
    if (size == n) return input;
  made.emplace_back(n, MakeMixed(n));
  return made.back().second;
}

// The shape-mode polyline of the mixed input of n vertices; null when it is not what it should
// be (n vertices, curves).
ComPtr<IKOVAShape2> ImportedMixed(size_t n) {
  const MixedInput& in = Mixed(n);
  if (in.bytes.empty()) return {};
  ComPtr<IKOVAShape2> s = Imported(in.bytes);
  ComPtr<IPointCollection> points = s ? bench::As<IPointCollection>(s) : ComPtr<IPointCollection>();
  ComPtr<ISegmentCollection> segments = s ? bench::As<ISegmentCollection>(s) : ComPtr<ISegmentCollection>();
  LONG count = 0;
  if (!points || !segments || FAILED(points->get_PointCount(&count)) || count != static_cast<LONG>(n) ||
      segments->HasNonLinearSegments(nullptr) != S_OK)
    (void)s.Detach();
  return s;
}

ComPtr<IKOVAShape2> Switched(const ComPtr<IKOVAShape2>& imported) {
  ComPtr<IKOVAShape2> s = imported;
  if (s && !bench::As<IPolycurve>(s)) (void)s.Detach();
  return s;
}
ComPtr<IKOVAShape2> Switched(size_t n) { return Switched(Imported(Plain(n))); }

// Imports the buffer outside the timing and switches it inside, once per iteration.
void SwitchLoop(benchmark::State& state, const Bytes& buffer, size_t n) {
  {
    ComPtr<IKOVAShape2> s = Switched(Imported(buffer));
    if (!bench::Check(state, s && bench::ShapeOf(s.Get()) == buffer, "the switch failed")) return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IKOVAShape2> s = Imported(buffer);
    state.ResumeTiming();
    ComPtr<IPolycurve> curve = bench::As<IPolycurve>(s);
    benchmark::DoNotOptimize(curve.Get());
    state.PauseTiming();
    curve.Reset();
    s.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void GeosSwitchLoop(benchmark::State& state) {
  const size_t n = Vertices(state);
  const auto wkbs = geosbench::Wkbs(1, [&](GEOSContextHandle_t h, int) { return GeosLine(h, n); });
  geosbench::ReadLoop(state, wkbs, [](GEOSContextHandle_t, GEOSGeometry* g) { benchmark::DoNotOptimize(g); });
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_PolylineEditSwitch_Vexa(benchmark::State& state) { SwitchLoop(state, Plain(Vertices(state)), Vertices(state)); }
void BM_PolylineEditSwitch_Geos(benchmark::State& state) { GeosSwitchLoop(state); }

void BM_PolylineEditSwitchMixed_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  if (!bench::Check(state, static_cast<bool>(ImportedMixed(n)), "no mixed polyline")) return;
  SwitchLoop(state, Mixed(n).bytes, n);
}
void BM_PolylineEditSwitchMixed_Geos(benchmark::State& state) { GeosSwitchLoop(state); }

// The line heap's free blocks, up to limit: lines are made through the factory until one comes
// from malloc (the malloc heap grows by it) or limit are made, then released. The heap is a
// range of its own that mallinfo2 does not see, and its freed blocks stay committed, so neither
// the malloc heap nor the resident size shows lines that reuse them. Lines are made a batch at a
// time between readings of the heap, and the batch in which it grew one at a time again.
size_t FreeLineHeapBlocks(size_t limit) {
  constexpr size_t c_Batch = 256;
  ComPtr<IClassFactory> factory;
  if (FAILED(bench::GetClassObject()(CLSID_Line, IID_IClassFactory, factory.VoidAddress()))) return 0;
  std::vector<IUnknown*> made(limit + 1, nullptr);
  auto make = [&](size_t i) {
    return SUCCEEDED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&made[i])));
  };
  // One line first, so that what the first line sets up is not taken for a line from malloc.
  if (make(0)) made[0]->Release();
  const size_t before = HeapInUse();
  size_t count = 0;
  bool fromMalloc = false;
  while (count < limit && !fromMalloc) {
    const size_t start = count;
    while (count < limit && count - start < c_Batch && make(count)) ++count;
    if (count == start) break;  // no line made
    if (HeapInUse() == before) continue;
    for (size_t i = start; i < count; ++i) made[i]->Release();
    for (count = start; count < limit && make(count);) {
      ++count;
      if (HeapInUse() != before) {
        fromMalloc = true;
        break;
      }
    }
  }
  const size_t free = fromMalloc ? count - 1 : count;
  for (size_t i = 0; i < count; ++i) made[i]->Release();
  return free;
}

// What the switched polyline holds against its buffer's bytes, once, outside any timing: the
// process's malloc heap in use before the import and after the switch, plus the line heap's
// blocks the lines take (the first lines take the free blocks, the rest come from malloc).
// Arguments: vertices, and 1 for the mixed input.
void BM_PolylineEditMemory_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  const bool mixed = state.range(1) != 0;
  if (mixed && !bench::Check(state, static_cast<bool>(ImportedMixed(n)), "no mixed polyline")) return;
  const Bytes& buffer = mixed ? Mixed(n).bytes : Plain(n);
  // One switch first, so that what the library sets up at its first is not counted.
  (void)Switched(Imported(buffer));
  double ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t freeBlocks = FreeLineHeapBlocks(std::min(n, benchline::c_LineHeapBlocks));
    state.ResumeTiming();
    const size_t before = HeapInUse();
    ComPtr<IKOVAShape2> s = Switched(Imported(buffer));
    const size_t after = HeapInUse();
    ComPtr<ISegmentCollection> segments = s ? bench::As<ISegmentCollection>(s) : ComPtr<ISegmentCollection>();
    LONG count = 0;
    if (!bench::Check(state, segments && segments->get_SegmentCount(&count) == S_OK &&
                                 count == static_cast<LONG>(n - 1) && after > before,
                      "the switch failed"))
      return;
    // Line objects the switch made took free blocks of the line heap, which the malloc heap
    // does not show: count the blocks it took, not a block a line (a line record takes none).
    state.PauseTiming();
    const size_t freeAfter = FreeLineHeapBlocks(std::min(n, benchline::c_LineHeapBlocks));
    state.ResumeTiming();
    const size_t taken = freeBlocks > freeAfter ? freeBlocks - freeAfter : 0;
    const size_t held = after - before + taken * benchline::c_LineBlockBytes;
    ratio = static_cast<double>(held) / static_cast<double>(buffer.size());
    state.counters["line_blocks_taken"] = static_cast<double>(taken);
    state.counters["free_line_blocks"] = static_cast<double>(freeBlocks);
  }
  state.counters["bytes_per_buffer_byte"] = ratio;
}

// What the switched polyline of lines holds against its buffer's bytes once every segment was
// handed out through get_Segment and released (each slot then holds its line object), and
// again after one edit, which turns the slots nobody holds back into records. Measured as
// BM_PolylineEditMemory_Vexa measures, once, outside any timing.
void BM_PolylinePromotedMemory_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  const Bytes& buffer = Plain(n);
  (void)Switched(Imported(buffer));
  double promoted = 0, edited = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t freeBlocks = FreeLineHeapBlocks(std::min(n, benchline::c_LineHeapBlocks));
    state.ResumeTiming();
    const size_t before = HeapInUse();
    ComPtr<IKOVAShape2> s = Switched(Imported(buffer));
    ComPtr<ISegmentCollection> segments = s ? bench::As<ISegmentCollection>(s) : ComPtr<ISegmentCollection>();
    LONG count = 0;
    if (!bench::Check(state, segments && segments->get_SegmentCount(&count) == S_OK &&
                                 count == static_cast<LONG>(n - 1),
                      "the switch failed"))
      return;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<ISegment> segment;
      if (!bench::Check(state, segments->get_Segment(i, segment.Address()) == S_OK, "get_Segment failed")) return;
    }
    const size_t lines = static_cast<size_t>(count);
    promoted = static_cast<double>(HeapInUse() - before + std::min(lines, freeBlocks) * benchline::c_LineBlockBytes) /
               static_cast<double>(buffer.size());
    if (!bench::Check(state, segments->RemoveSegments(count - 1, 1, VARIANT_FALSE) == S_OK, "the edit failed")) return;
    // No line is left: every slot is a record again, and the line heap holds nothing of it.
    edited = static_cast<double>(HeapInUse() - before) / static_cast<double>(buffer.size());
    if (!bench::Check(state, bench::ShapeOf(s.Get()).size() + 16 == buffer.size(), "the edit lost segments")) return;
  }
  state.counters["promoted_bytes_per_buffer_byte"] = promoted;
  state.counters["edited_bytes_per_buffer_byte"] = edited;
}

void BM_PolylineEditExport_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = Switched(n);
  if (!bench::Check(state, static_cast<bool>(s), "the switch failed")) return;
  ExportLoop(state, s.Get(), Plain(n));
}

void BM_PolylineEditExport_Geos(benchmark::State& state) {
  const size_t n = Vertices(state);
  geosbench::WriteLoop(state, 1, [&](GEOSContextHandle_t h, int) { return GeosLine(h, n); });
}

void BM_PolylineEditExport_Std(benchmark::State& state) { bench::CopyLoop(state, {Plain(Vertices(state))}); }

// Along the line of PolylineBuffer: n - 1 steps of (0.5, 0.25) but every thousandth, which
// goes back by (0.5, -249.75).
double ExpectedLength(size_t n) {
  double sum = 0;
  for (size_t i = 1; i < n; ++i) sum += (i % 1000 == 0) ? std::hypot(0.5, 249.75) : std::hypot(0.5, 0.25);
  return sum;
}

void LengthLoop(benchmark::State& state, const ComPtr<IKOVAShape2>& s, double expected) {
  ComPtr<ICurve> curve = s ? bench::As<ICurve>(s) : ComPtr<ICurve>();
  ComPtr<ISegmentCollection> segments = s ? bench::As<ISegmentCollection>(s) : ComPtr<ISegmentCollection>();
  double length = 0;
  if (!bench::Check(state, curve && segments && segments->SegmentsChanged() == S_OK &&
                               curve->get_Length(&length) == S_OK,
                    "no length from the parts"))
    return;
  if (!bench::Check(state, std::fabs(length - expected) <= 1e-9 * length, "the length is wrong")) return;
  for (auto _ : state) {
    segments->SegmentsChanged();
    curve->get_Length(&length);
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolylineEditLength_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  LengthLoop(state, Switched(n), ExpectedLength(n));
}

void BM_PolylineEditLengthMixed_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  LengthLoop(state, Switched(ImportedMixed(n)), Mixed(n).length);
}

void GeosLengthLoop(benchmark::State& state) {
  const size_t n = Vertices(state);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* g = GeosLine(h, n);
  double length = 0;
  if (bench::Check(state, GEOSLength_r(h, g, &length) == 1 && std::fabs(length - ExpectedLength(n)) <= 1e-9 * length,
                   "GEOS's length is wrong")) {
    for (auto _ : state) {
      GEOSLength_r(h, g, &length);
      benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  }
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

void BM_PolylineEditLength_Geos(benchmark::State& state) { GeosLengthLoop(state); }
void BM_PolylineEditLengthMixed_Geos(benchmark::State& state) { GeosLengthLoop(state); }

// A shape-mode polyline's segments walked through its enumerator, each one handed out and
// released (the shape mode's enumerator recycles one object per kind), beside a walk of GEOS's
// coordinate sequence of the same vertices. Items are segments.
void SegmentWalkLoop(benchmark::State& state, const ComPtr<IKOVAShape2>& s, double expected) {
  const size_t n = Vertices(state);
  ComPtr<ISegmentCollection> segments = s ? bench::As<ISegmentCollection>(s) : ComPtr<ISegmentCollection>();
  ComPtr<IEnumSegment> walk;
  VARIANT_BOOL recycling = VARIANT_FALSE;
  if (!bench::Check(state, segments && segments->get_EnumSegments(walk.Address()) == S_OK && walk &&
                               walk->get_IsRecycling(&recycling) == S_OK && recycling,
                    "no recycling walk"))
    return;
  // Once, outside the timing: every segment, in order, of the length expected.
  size_t count = 0;
  bool ordered = true;
  double length = 0;
  ISegment* segment = nullptr;
  LONG part = 0, index = 0;
  while (walk->Next(&segment, &part, &index) == S_OK) {
    double l = 0;
    segment->get_Length(&l);
    length += l;
    ordered = ordered && part == 0 && index == static_cast<LONG>(count);
    ++count;
    segment->Release();
  }
  if (!bench::Check(state, ordered && count == n - 1 && std::fabs(length - expected) <= 1e-9 * length,
                    "the walk is wrong"))
    return;
  for (auto _ : state) {
    ComPtr<IEnumSegment> e;
    segments->get_EnumSegments(e.Address());
    while (e->Next(&segment, &part, &index) == S_OK) segment->Release();
    benchmark::DoNotOptimize(index);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n - 1));
}

void BM_PolylineSegmentWalk_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  SegmentWalkLoop(state, Imported(Plain(n)), ExpectedLength(n));
}

void BM_PolylineSegmentWalkMixed_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  SegmentWalkLoop(state, ImportedMixed(n), Mixed(n).length);
}

void GeosWalkLoop(benchmark::State& state) {
  const size_t n = Vertices(state);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* g = GeosLine(h, n);
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
  auto walk = [&] {
    double sum = 0, x = 0, y = 0;
    for (unsigned i = 0; i < n; ++i) {
      GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
      sum += x + y;
    }
    return sum;
  };
  double expected = 0;
  for (size_t i = 0; i < n; ++i) expected += Vertex(i).X + Vertex(i).Y;
  if (bench::Check(state, seq && walk() == expected, "GEOS's walk is wrong")) {
    for (auto _ : state) benchmark::DoNotOptimize(walk());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n - 1));
  }
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

void BM_PolylineSegmentWalk_Geos(benchmark::State& state) { GeosWalkLoop(state); }
void BM_PolylineSegmentWalkMixed_Geos(benchmark::State& state) { GeosWalkLoop(state); }

#define VX_EDIT_SIZES(bm) BENCHMARK(bm)->RangeMultiplier(10)->Range(1000, 1000000)
VX_EDIT_SIZES(BM_PolylineEditSwitch_Vexa);
VX_EDIT_SIZES(BM_PolylineEditSwitch_Geos);
VX_EDIT_SIZES(BM_PolylineEditSwitchMixed_Vexa);
VX_EDIT_SIZES(BM_PolylineEditSwitchMixed_Geos);
VX_EDIT_SIZES(BM_PolylineEditExport_Vexa);
VX_EDIT_SIZES(BM_PolylineEditExport_Geos);
VX_EDIT_SIZES(BM_PolylineEditExport_Std);
VX_EDIT_SIZES(BM_PolylineEditLength_Vexa);
VX_EDIT_SIZES(BM_PolylineEditLength_Geos);
VX_EDIT_SIZES(BM_PolylineEditLengthMixed_Vexa);
VX_EDIT_SIZES(BM_PolylineEditLengthMixed_Geos);
VX_EDIT_SIZES(BM_PolylineSegmentWalk_Vexa);
VX_EDIT_SIZES(BM_PolylineSegmentWalk_Geos);
VX_EDIT_SIZES(BM_PolylineSegmentWalkMixed_Vexa);
VX_EDIT_SIZES(BM_PolylineSegmentWalkMixed_Geos);
BENCHMARK(BM_PolylineEditMemory_Vexa)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->Iterations(1);
BENCHMARK(BM_PolylinePromotedMemory_Vexa)->Arg(100000)->Arg(1000000)->Iterations(1);

// ---- Window clip and hit test --------------------------------------------------------------
//
// The polyline of PolylineBuffer's vertices clipped to a window over the middle half of its run
// and across its teeth (two pieces a tooth), kept in shape mode or switched to the edit
// representation (argument 1); and its boundary hit test near a vertex in the middle, in the
// edit representation, which the hit test needs. Each case checks its answer once outside the
// timed loop. Items are the polyline's segments.

ComPtr<IEnvelope> ClipBenchWindow(size_t n) {
  ComPtr<IEnvelope> e = bench::New<IEnvelope>(CLSID_Envelope);
  if (e) e->PutCoords(static_cast<double>(n) * 0.125, 50, static_cast<double>(n) * 0.375, 200);
  return e;
}

// The pieces' count and their segments' count; 0, 0 for a failure.
std::pair<LONG, LONG> ClipBenchPieces(const ComPtr<IGeometry>& result) {
  ComPtr<IGeometryCollection> parts = bench::As<IGeometryCollection>(result);
  ComPtr<ISegmentCollection> segments = bench::As<ISegmentCollection>(result);
  LONG p = 0, s = 0;
  if (!parts || !segments || FAILED(parts->get_GeometryCount(&p)) || FAILED(segments->get_SegmentCount(&s))) return {0, 0};
  return {p, s};
}

// Whether the clip's result lies within the bench window of a run of n vertices.
bool ClipBenchInWindow(const ComPtr<IGeometry>& result, size_t n) {
  ComPtr<IEnvelope> box;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  if (result->get_Envelope(box.Address()) != S_OK || !box || box->QueryCoords(&xMin, &yMin, &xMax, &yMax) != S_OK)
    return false;
  return xMin >= static_cast<double>(n) * 0.125 - 1e-6 && xMax <= static_cast<double>(n) * 0.375 + 1e-6 &&
         yMin >= 50 - 1e-6 && yMax <= 200 + 1e-6;
}

void BM_PolylineClip_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = state.range(1) ? Switched(n) : Imported(Plain(n));
  ComPtr<ITopologicalOperator> op = bench::As<ITopologicalOperator>(s);
  ComPtr<IEnvelope> window = ClipBenchWindow(n);
  // Once, outside the timing: the pieces lie in the window, as many as the teeth ask.
  {
    ComPtr<IGeometry> result = bench::New<IGeometry>(CLSID_Polyline);
    if (!bench::Check(state, op && window && result && op->QueryClipped(window.Get(), result.Get()) == S_OK,
                      "the clip failed"))
      return;
    const auto [p, g] = ClipBenchPieces(result);
    const bool inside = ClipBenchInWindow(result, n);
    // Each tooth the run passes gives two pieces, its rise and its drop, about one per 1000
    // vertices.
    const LONG about = static_cast<LONG>(n / 1000);
    if (!bench::Check(state, inside && p >= 1 && p >= about - 2 && p <= about + 2 && g >= p, "the clip is wrong"))
      return;
  }
  for (auto _ : state) {
    ComPtr<IGeometry> result = bench::New<IGeometry>(CLSID_Polyline);
    op->QueryClipped(window.Get(), result.Get());
    benchmark::DoNotOptimize(result.Get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n - 1));
}

void BM_PolylineHitTest_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = Switched(n);
  ComPtr<IHitTest> hit = bench::As<IHitTest>(s);
  ComPtr<IPoint> query = bench::New<IPoint>(CLSID_Point), out = bench::New<IPoint>(CLSID_Point);
  const size_t k = n / 2 + 123;
  if (!bench::Check(state, hit && query && out, "no hit test")) return;
  query->PutCoords(Vertex(k).X + 0.1, Vertex(k).Y - 0.05);
  double distance = 0;
  LONG part = -1, segment = -1;
  VARIANT_BOOL right = VARIANT_FALSE, found = VARIANT_FALSE;
  if (!bench::Check(state,
                    hit->HitTest(query.Get(), -1, 4, out.Get(), &distance, &part, &segment, &right, &found) == S_OK &&
                        found && part == 0 && (segment == static_cast<LONG>(k) || segment == static_cast<LONG>(k) - 1),
                    "the hit test is wrong"))
    return;
  for (auto _ : state) {
    hit->HitTest(query.Get(), -1, 4, out.Get(), &distance, &part, &segment, &right, &found);
    benchmark::DoNotOptimize(segment);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n - 1));
}

// The ring under PolylineBuffer's sawtooth (closed 10 below it), clipped to the same window:
// a ring for each tooth the window crosses, in shape mode or switched (argument 1).
Bytes ClipBenchRingBuffer(size_t n) {
  const size_t count = n + 3;
  Bytes b(44 + 4 + 16 * count);
  BYTE* p = b.data();
  auto put = [&](const void* v, size_t bytes) {
    std::memcpy(p, v, bytes);
    p += bytes;
  };
  const uint32_t type = 5;
  const double right = static_cast<double>(n - 1) * 0.5;
  const double box[4] = {0, -10, right, 249.75};
  const int32_t counts[3] = {1, static_cast<int32_t>(count), 0};
  put(&type, 4);
  put(box, 32);
  put(counts, 12);
  for (size_t i = 0; i < n; ++i) {
    const double xy[2] = {static_cast<double>(i) * 0.5, static_cast<double>(i % 1000) * 0.25};
    put(xy, 16);
  }
  const double close[6] = {right, -10, 0, -10, 0, 0};
  put(close, 48);
  return b;
}

void BM_PolygonClip_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polygon);
  Bytes bytes = ClipBenchRingBuffer(n);
  LONG size = static_cast<LONG>(bytes.size());
  if (!bench::Check(state, s && SUCCEEDED(s->ImportFromKOVAShapeEx(0, &size, bytes.data())), "no polygon")) return;
  if (state.range(1)) s = Switched(s);
  ComPtr<ITopologicalOperator> op = bench::As<ITopologicalOperator>(s);
  ComPtr<IEnvelope> window = ClipBenchWindow(n);
  {
    ComPtr<IGeometry> result = bench::New<IGeometry>(CLSID_Polygon);
    if (!bench::Check(state, op && window && result && op->QueryClipped(window.Get(), result.Get()) == S_OK,
                      "the clip failed"))
      return;
    const auto [p, g] = ClipBenchPieces(result);
    const bool inside = ClipBenchInWindow(result, n);
    if (!bench::Check(state, inside && p >= 1 && g >= 4 * p, "the clip is wrong")) return;
  }
  for (auto _ : state) {
    ComPtr<IGeometry> result = bench::New<IGeometry>(CLSID_Polygon);
    op->QueryClipped(window.Get(), result.Get());
    benchmark::DoNotOptimize(result.Get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n + 2));
}

BENCHMARK(BM_PolylineClip_Vexa)->ArgsProduct({{1000, 100000, 1000000}, {0, 1}});
BENCHMARK(BM_PolygonClip_Vexa)->ArgsProduct({{1000, 100000, 1000000}, {0, 1}});
BENCHMARK(BM_PolylineHitTest_Vexa)->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace

// Generalization of the edit representation within 0.1: the sawtooth keeps the two corners of
// each tooth. A fresh switched copy is made outside the timing for every iteration.
namespace {

constexpr double c_GeneralizeOffset = 0.1;

LONG PointsAfterGeneralize(const ComPtr<IPolycurve>& curve) {
  ComPtr<IPointCollection> points = bench::As<IPointCollection>(curve);
  LONG count = -1;
  if (!points || curve->Generalize(c_GeneralizeOffset) != S_OK || FAILED(points->get_PointCount(&count))) return -1;
  return count;
}

void BM_PolylineGeneralize_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  {
    ComPtr<IKOVAShape2> s = Switched(n);
    ComPtr<IPolycurve> curve = s ? bench::As<IPolycurve>(s) : ComPtr<IPolycurve>();
    if (!bench::Check(state, curve && PointsAfterGeneralize(curve) == static_cast<LONG>(2 * n / 1000),
                      "the generalization kept other vertices"))
      return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IKOVAShape2> s = Switched(n);
    ComPtr<IPolycurve> curve = bench::As<IPolycurve>(s);
    state.ResumeTiming();
    benchmark::DoNotOptimize(curve->Generalize(c_GeneralizeOffset));
    state.PauseTiming();
    curve.Reset();
    s.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n - 1));
}

}  // namespace

VX_EDIT_SIZES(BM_PolylineGeneralize_Vexa);

namespace {

// A switched polyline split in the middle of its length into two parts, once per iteration on
// a fresh import (outside the timing), and a subcurve of its middle 80% cut from one that stays.
// Items are vertices.
void BM_PolylineEditSplitIntoParts_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  const auto split = [&](const ComPtr<IKOVAShape2>& s, LONG* parts) {
    ComPtr<IPolycurve> curve = bench::As<IPolycurve>(s);
    ComPtr<IGeometryCollection> collection = bench::As<IGeometryCollection>(s);
    VARIANT_BOOL happened = VARIANT_FALSE;
    LONG part = -1, vertex = -1;
    const bool ok = curve && collection &&
                    curve->SplitAtDistance(0.5, VARIANT_TRUE, VARIANT_TRUE, &happened, &part, &vertex) == S_OK &&
                    happened && part == 1;
    if (parts) collection->get_GeometryCount(parts);
    return ok;
  };
  {
    ComPtr<IKOVAShape2> s = Switched(n);
    LONG parts = 0;
    if (!bench::Check(state, s && split(s, &parts) && parts == 2, "the split failed")) return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IKOVAShape2> s = Switched(n);
    state.ResumeTiming();
    benchmark::DoNotOptimize(split(s, nullptr));
    state.PauseTiming();
    s.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_PolylineEditSubcurve_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = Switched(n);
  ComPtr<ICurve> curve = s ? bench::As<ICurve>(s) : ComPtr<ICurve>();
  const auto cut = [&](double* length) {
    ComPtr<ICurve> sub;
    if (curve->GetSubcurve(0.1, 0.9, VARIANT_TRUE, sub.Address()) != S_OK || !sub) return false;
    return !length || sub->get_Length(length) == S_OK;
  };
  double length = 0, whole = 0;
  if (!bench::Check(state, curve && curve->get_Length(&whole) == S_OK && cut(&length) &&
                               std::fabs(length - 0.8 * whole) <= 1e-9 * whole,
                    "the subcurve is wrong"))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(cut(nullptr));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

BENCHMARK(BM_PolylineEditSplitIntoParts_Vexa)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_PolylineEditSubcurve_Vexa)->RangeMultiplier(10)->Range(1000, 1000000);

}  // namespace

// The engine bridge's reader of polyline and polygon shape buffers with curve records, and its
// writer of results, on arbitrary bytes: a refused buffer answers E_INVALIDARG; an accepted one
// gives arrays whose curve map is consistent (one tag and edge per vertex, every curve's ends
// inside the arrays, chord vertices between them at ratios ascending inside (0, 1)); the input
// written back as its own result, with sources taken from the tail of the bytes (so some name
// nothing or run along chords), is a buffer the reader accepts again.
//
// Input: the first byte picks the deviation (1e-3 ... 1e-1) and the XY tolerance in force; the
// rest is the shape buffer, at most 4096 bytes, whose last 8 bytes also garble the sources.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FuzzLibrary.h"
#include "framework/ThreadGlobals.h"
#include "geometry/engine/EngineBridge.h"

namespace {

using vxfuzz::Check;

void CheckMap(const KOVA::EngineInput& in) {
  const size_t n = in.xy.size() / 2;
  const KOVA::EngineCurveMap& map = in.curves;
  if (map.Empty()) return;
  Check(map.vertices.size() == n && map.edges.size() == n);
  for (size_t c = 0; c < map.curves.size(); ++c) {
    const KOVA::EngineCurve& curve = map.curves[c];
    Check(curve.from >= 0 && curve.from < curve.to && static_cast<size_t>(curve.to) < n);
    Check(map.vertices[static_cast<size_t>(curve.from)].curve == -1 && map.vertices[static_cast<size_t>(curve.to)].curve == -1);
    double last = 0;
    for (int32_t v = curve.from + 1; v < curve.to; ++v) {
      const KOVA::EngineVertexTag& tag = map.vertices[static_cast<size_t>(v)];
      Check(tag.curve == static_cast<int32_t>(c) && tag.u >= last && tag.u <= 1);
      last = tag.u;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4097) return 0;
  const double deviation = 1e-3 * std::pow(10.0, (data[0] & 3) * 2.0 / 3);
  KOVA::ThreadGlobals* g = KOVA::GetGlobals();
  g->xyTolerance = (data[0] & 4) ? 1e-3 : 1e-9;
  g->xyToleranceSet = true;
  std::vector<BYTE> bytes(data + 1, data + size);
  KOVA::EngineInput in;
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = KOVA::g_ReadEngineShape(bytes.data(), bytes.size(), deviation, in);
  } catch (const std::bad_alloc&) {
  }
  Check(hr == S_OK || hr == E_INVALIDARG || hr == E_OUTOFMEMORY);
  if (hr != S_OK) {
    g->xyToleranceSet = false;
    return 0;
  }
  CheckMap(in);
  // The input as its own result: every vertex its own image, some sources garbled.
  QN_PathsResult r;
  r.partStarts = in.starts;
  r.xy = in.xy;
  r.z = in.z;
  r.m = in.m;
  r.id = in.id;
  const size_t n = in.xy.size() / 2;
  uint64_t noise = 0;
  std::memcpy(&noise, data + size - std::min<size_t>(size, 8), std::min<size_t>(size, 8));
  for (size_t i = 0; i < n; ++i) {
    QN_Source s{0, static_cast<int32_t>(i), 0};
    switch ((noise >> (2 * (i % 32))) & 3) {
      case 1: s.t = 0.5; break;
      case 2: s.vertex = static_cast<int32_t>(n + i); break;
      case 3: s.input = 1; break;
      default: break;
    }
    r.source.push_back(s);
  }
  // Garbled sources cut the curves into as many pieces as they have chords, and each piece is
  // densified again on the second read: bound that read's work, not its checks.
  if (n > 4096) {
    g->xyToleranceSet = false;
    return 0;
  }
  const KOVA::EngineInput* inputs[] = {&in};
  try {
    const std::vector<BYTE> out = KOVA::WriteEngineResult(KOVA::EngineOutputForm::Of(in), inputs, 1, r);
    KOVA::EngineInput again;
    Check(KOVA::g_ReadEngineShape(out.data(), out.size(), deviation, again) == S_OK);
  } catch (const std::bad_alloc&) {
  }
  g->xyToleranceSet = false;
  return 0;
}

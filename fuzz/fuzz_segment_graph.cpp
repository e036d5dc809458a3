// The segment graph on arbitrary linework, as a client loads it: bytes become polylines of lines
// and circular arcs on a coarse grid (so that ends, crossings and overlaps coincide often),
// optionally one polygon, loaded through ISegmentGraph and walked with a cursor. Every call
// answers one of its documented codes; nothing crashes, hangs or leaks.
#include <cmath>
#include <vector>

#include "FuzzLibrary.h"
#include "FuzzSegments.h"
#include "vexa/vexa.h"

namespace {

using vxfuzz::AddSegment;
using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::NewPoint;
using vxfuzz::Query;
using vxfuzz::Ref;

// Records of 5 bytes: an op byte and two 16-bit coordinates in sixteenths.
constexpr size_t c_Record = 5;
constexpr size_t c_MostRecords = 96;

WKSPoint PointAt(const uint8_t* r) {
  const auto word = [](const uint8_t* b) { return static_cast<int16_t>(b[0] | (b[1] << 8)); };
  return {word(r + 1) / 16.0, word(r + 3) / 16.0};
}

bool Known(HRESULT hr, std::initializer_list<HRESULT> codes) {
  for (HRESULT c : codes)
    if (hr == c) return true;
  return hr == E_OUTOFMEMORY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const size_t records = std::min((size - 1) / c_Record, c_MostRecords);
  const uint8_t* r = data + 1;

  Ref<IGeometryCollection> bag = Create<IGeometryCollection>(CLSID_GeometryBag, IID_IGeometryCollection);
  std::vector<WKSPoint> targets;
  Ref<ISegmentCollection> part;
  WKSPoint last{0, 0};
  auto flush = [&] {
    if (!part) return;
    Ref<IGeometry> g = Query<IGeometry>(part.get(), IID_IGeometry);
    Check(bag->AddGeometry(g.get(), nullptr, nullptr) == S_OK);
    part = Ref<ISegmentCollection>();
  };
  for (size_t i = 0; i < records; ++i, r += c_Record) {
    const uint8_t op = r[0];
    const WKSPoint p = PointAt(r);
    targets.push_back(p);
    if (!part || (op & 3) == 0) {
      flush();
      part = Create<ISegmentCollection>((op & 4) && (flags & 1) ? CLSID_Polygon : CLSID_Polyline, IID_ISegmentCollection);
      last = p;
      continue;
    }
    // An arc takes its center from the next record.
    const bool arc = (op & 3) == 2 && i + 1 < records;
    WKSPoint center{0, 0};
    if (arc) {
      center = PointAt(r + c_Record);
      ++i;
      r += c_Record;
    }
    AddSegment(part.get(), last, p, arc, center, (op & 8) != 0);
    last = p;
  }
  flush();

  Ref<ISegmentGraph> graph = Create<ISegmentGraph>(CLSID_SegmentGraph, IID_ISegmentGraph);
  Ref<IEnumGeometry> inputs = Query<IEnumGeometry>(bag.get(), IID_IEnumGeometry);
  const HRESULT loaded = graph->Load(inputs.get(), (flags & 2) ? VARIANT_TRUE : VARIANT_FALSE,
                                     (flags & 4) ? VARIANT_TRUE : VARIANT_FALSE);
  Check(Known(loaded, {S_OK, VX_E_GRAPH_NO_SEGMENTS, VX_E_PLANARIZE_FAILED}));

  Ref<IEnvelope> extent;
  Check(graph->get_Envelope(extent.out()) == S_OK && extent);
  if (targets.empty()) return 0;

  Ref<IPoint> start = NewPoint(targets[0]);
  Ref<ISegmentGraphImpl> impl = Query<ISegmentGraphImpl>(graph.get(), IID_ISegmentGraphImpl);
  Ref<IPoint> end;
  Check(Known(impl->get_ClosestEndPoint(start.get(), end.out()), {S_OK}));

  Ref<ISegmentGraphCursor> cursor;
  const HRESULT made = graph->GetCursor(start.get(), cursor.out());
  Check(Known(made, {S_OK, VX_E_GRAPH_NO_SEGMENTS}));
  if (made != S_OK) return 0;
  for (size_t i = 1; i < targets.size(); ++i) {
    Ref<IPoint> target = NewPoint(targets[i]);
    VARIANT_BOOL moved = VARIANT_FALSE;
    Check(Known(cursor->MoveTo(target.get(), &moved), {S_OK}));
    if (moved == VARIANT_FALSE && (flags & 8)) Check(Known(cursor->FinishMoveTo(target.get()), {S_OK, VX_E_NO_PENDING_STEP}));
  }
  Ref<IPolyline> trace;
  Check(Known(cursor->get_CurrentTrace(trace.out()), {S_OK}));
  Ref<IPoint> at;
  Check(Known(cursor->get_Location(at.out()), {S_OK}));
  // An emptied graph leaves its cursor answering that it has nothing to stand on.
  Check(graph->SetEmpty() == S_OK);
  Ref<IPoint> target = NewPoint(targets.back());
  VARIANT_BOOL moved = VARIANT_FALSE;
  Check(cursor->MoveTo(target.get(), &moved) == E_UNEXPECTED);
  return 0;
}

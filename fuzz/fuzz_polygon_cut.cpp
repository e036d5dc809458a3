// The polygon cut as a client calls it: bytes become a cutter (a polyline of a bounded number of
// lines and circular arcs on a quarter grid around a fixed square with a square hole, parts
// closed on demand), and the polygon is cut by it through ITopologicalOperator. The cut answers
// only its own codes, hands out two sides exactly when it says it cut (or that nothing was
// divided), and never changes the polygon or the cutter.
#include <algorithm>
#include <iterator>
#include <vector>

#include "FuzzLibrary.h"
#include "FuzzSegments.h"
#include "vexa/vexa.h"

namespace {

using vxfuzz::AddSegment;
using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::Query;
using vxfuzz::Ref;

// Records of 3 bytes: an op byte and two coordinates in quarters, -32 to 31.75, over the
// polygon's 0 to 16 square.
constexpr size_t c_Record = 3;
constexpr size_t c_MostRecords = 64;

WKSPoint PointAt(const uint8_t* r) { return {static_cast<int8_t>(r[1]) / 4.0, static_cast<int8_t>(r[2]) / 4.0}; }

// The square 0..16 clockwise with the hole 6..10 counter-clockwise, known simple.
Ref<ITopologicalOperator> HoledSquare() {
  Ref<IGeometryCollection> polygon = Create<IGeometryCollection>(CLSID_Polygon, IID_IGeometryCollection);
  const WKSPoint rings[2][5] = {{{0, 0}, {0, 16}, {16, 16}, {16, 0}, {0, 0}},
                                {{6, 6}, {10, 6}, {10, 10}, {6, 10}, {6, 6}}};
  for (const auto& ring : rings) {
    Ref<ISegmentCollection> r = Create<ISegmentCollection>(CLSID_Ring, IID_ISegmentCollection);
    for (int i = 0; i < 4; ++i) AddSegment(r.get(), ring[i], ring[i + 1], false, {0, 0}, false);
    Ref<IGeometry> g = Query<IGeometry>(r.get(), IID_IGeometry);
    Check(polygon->AddGeometry(g.get(), nullptr, nullptr) == S_OK);
  }
  Ref<ITopologicalOperator2> known = Query<ITopologicalOperator2>(polygon.get(), IID_ITopologicalOperator2);
  Check(known->put_IsKnownSimple(VARIANT_TRUE) == S_OK);
  return Query<ITopologicalOperator>(polygon.get(), IID_ITopologicalOperator);
}

std::vector<uint8_t> ShapeBytes(IUnknown* g) {
  Ref<IKOVAShape> shape = Query<IKOVAShape>(g, IID_IKOVAShape);
  LONG size = 0;
  Check(SUCCEEDED(shape->get_KOVAShapeSize(&size)) && size >= 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A buffer holding curves is written with a success code of its own.
  Check(SUCCEEDED(shape->ExportToKOVAShape(&size, bytes.data())));
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const size_t records = std::min((size - 1) / c_Record, c_MostRecords);
  const uint8_t* r = data + 1;

  Ref<IGeometryCollection> cutter = Create<IGeometryCollection>(CLSID_Polyline, IID_IGeometryCollection);
  Ref<ISegmentCollection> part;
  WKSPoint first{0, 0}, last{0, 0};
  // A part ends where a new one starts; with the op's closing bit (or flag bit 0 for every part)
  // a line back to its start closes it.
  bool closeIt = false;
  auto flush = [&] {
    if (!part) return;
    if (closeIt && (last.X != first.X || last.Y != first.Y)) AddSegment(part.get(), last, first, false, {0, 0}, false);
    Ref<IGeometry> g = Query<IGeometry>(part.get(), IID_IGeometry);
    const HRESULT hr = cutter->AddGeometry(g.get(), nullptr, nullptr);
    Check(hr == S_OK || hr == E_OUTOFMEMORY);
    part = Ref<ISegmentCollection>();
  };
  for (size_t i = 0; i < records; ++i, r += c_Record) {
    const uint8_t op = r[0];
    const WKSPoint p = PointAt(r);
    if (!part || (op & 3) == 0) {
      flush();
      part = Create<ISegmentCollection>(CLSID_Path, IID_ISegmentCollection);
      first = last = p;
      closeIt = (op & 16) != 0 || (flags & 1) != 0;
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
  if (flags & 2) {
    // As a client would after drawing it: the cutter is declared simple.
    Ref<ITopologicalOperator2> known = Query<ITopologicalOperator2>(cutter.get(), IID_ITopologicalOperator2);
    Check(known->put_IsKnownSimple(VARIANT_TRUE) == S_OK);
  }

  Ref<ITopologicalOperator> polygon = HoledSquare();
  const std::vector<uint8_t> polygonBefore = ShapeBytes(polygon.get()), cutterBefore = ShapeBytes(cutter.get());
  Ref<IPolycurve> by = Query<IPolycurve>(cutter.get(), IID_IPolycurve);
  Ref<IGeometry> left, right;
  const HRESULT hr = polygon->Cut(by.get(), left.out(), right.out());
  // The cut, its checks, the graph's own failures twice over, and the simplifications that wait
  // for the topology engine.
  const HRESULT codes[] = {S_OK,          VX_E_CUT_NOT_DIVIDED,  VX_E_EMPTY, VX_E_KERNEL_FAILURE,
                           VX_E_NOT_KNOWN_SIMPLE, VX_E_PLANARIZE_FAILED, E_NOTIMPL, E_OUTOFMEMORY};
  Check(std::find(std::begin(codes), std::end(codes), hr) != std::end(codes));
  const bool sides = hr == S_OK || hr == VX_E_CUT_NOT_DIVIDED;
  Check(static_cast<bool>(left) == sides && static_cast<bool>(right) == sides);
  Check(ShapeBytes(polygon.get()) == polygonBefore);
  Check(ShapeBytes(cutter.get()) == cutterBefore);
  return 0;
}

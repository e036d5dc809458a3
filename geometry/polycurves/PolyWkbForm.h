// The well-known binary of polylines and polygons, shared by both representations: the ring
// plan a polygon is written by, the sizes, the writers over any source of vertex runs, and
// the one checked walk that reads either class's form.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/formats/Wkb.h"
#include "obcore/wks.h"

namespace KOVA::PolyWkb {

// A polygon's rings as they are written, in their stored order: a ring that opens starts a new
// polygon.
struct RingPlan {
  std::vector<uint8_t> opens;
  uint32_t polygons = 0;
};

// The plan of rings in their stored order, which the polygon puts in canonical order first:
// every exterior ring opens a polygon. A first ring that is not exterior (an order taken as
// valid that is not canonical) still opens one, so that no ring is written outside a polygon.
void PlanStored(const std::vector<uint8_t>& exterior, RingPlan* plan);

// The bytes the writers below write; an empty geometry writes the empty single form.
uint64_t PolylineSize(uint64_t parts, uint64_t points);
uint64_t PolygonSize(uint64_t polygons, uint64_t rings, uint64_t points);
inline uint64_t PolygonSize(const RingPlan& plan, uint64_t points) {
  return PolygonSize(plan.polygons, plan.opens.size(), points);
}

// count(i) gives the vertex count of part i and write(w, i) writes those vertices (X, Y pairs,
// WriteXYs); the writer has room for the size. Either representation's parts are runs.
template <class Count, class Write>
void WritePolylineRuns(Wkb::Writer& w, uint32_t parts, Count count, Write write) {
  if (parts != 1) {
    w.WriteHeader(parts == 0 ? Wkb::c_LineString : Wkb::c_MultiLineString);
    w.WriteUInt32(parts);
  }
  for (uint32_t i = 0; i < parts; ++i) {
    w.WriteHeader(Wkb::c_LineString);
    w.WriteUInt32(count(i));
    write(w, i);
  }
}

template <class Count, class Write>
void WritePolygonRuns(Wkb::Writer& w, const RingPlan& plan, Count count, Write write) {
  if (plan.polygons != 1) {
    w.WriteHeader(plan.polygons == 0 ? Wkb::c_Polygon : Wkb::c_MultiPolygon);
    w.WriteUInt32(plan.polygons);
  }
  const size_t n = plan.opens.size();
  for (size_t k = 0; k < n;) {
    size_t end = k + 1;
    while (end < n && !plan.opens[end]) ++end;
    w.WriteHeader(Wkb::c_Polygon);
    w.WriteUInt32(static_cast<uint32_t>(end - k));
    for (; k < end; ++k) {
      w.WriteUInt32(count(static_cast<uint32_t>(k)));
      write(w, static_cast<uint32_t>(k));
    }
  }
}

// part(i, &points, &count) gives the vertices of part i as one array. One object serves the
// runs writers as both count(i) and write(w, i).
template <class Part>
struct ArrayRuns {
  Part& part;
  uint32_t operator()(uint32_t i) const {
    const WKSPoint* points = nullptr;
    uint32_t count = 0;
    part(i, &points, &count);
    return count;
  }
  void operator()(Wkb::Writer& out, uint32_t i) const {
    const WKSPoint* points = nullptr;
    uint32_t count = 0;
    part(i, &points, &count);
    out.WriteXYs(reinterpret_cast<const double*>(points), count);
  }
};

template <class Part>
void WritePolyline(Wkb::Writer& w, uint32_t parts, Part part) {
  const ArrayRuns<Part> runs{part};
  WritePolylineRuns(w, parts, runs, runs);
}

template <class Part>
void WritePolygon(Wkb::Writer& w, const RingPlan& plan, Part part) {
  const ArrayRuns<Part> runs{part};
  WritePolygonRuns(w, plan, runs, runs);
}

// What a checked form holds: its non-empty parts and their vertices, the Z and M its type
// word gives every vertex, and the SRID it names (0 when none).
struct Layout {
  int32_t parts = 0;
  int32_t points = 0;
  size_t end = 0;  // the bytes the form takes
  Wkb::Dims dims;
  uint32_t srid = 0;
};

enum class ReadFault {
  None,
  Short,     // a count or field runs past the bytes given
  Type,      // not the class's single or multi form, or a nested form of the wrong type
  Dims,      // a member whose Z and M are not those of the form that holds it
  Order,     // a byte order byte other than 0 or 1
  Part,      // a line string of one vertex, a ring of fewer than four or not closed, a coordinate not finite
  TooLarge,  // more parts or vertices than a shape buffer holds
};

// The message of a refused form (all E_INVALIDARG).
LONG MessageOf(ReadFault fault);
// The message of a refused export of need bytes into capacity; 0 when it fits.
LONG RoomMessage(uint64_t need, LONG capacity);

// Checks the form of the class (polygon: Polygon, MultiPolygon; else LineString,
// MultiLineString) in any flavour against size, honouring every nested byte order, and
// measures it. Only X and Y must be finite: a Z or M may be anything a shape buffer holds.
ReadFault Scan(const BYTE* data, size_t size, bool polygon, Layout* layout);
// Copies a form Scan accepted: layout.parts part starts and layout.points vertices, and, where
// the form carries them and the array is given, the Zs and Ms as values of the shape buffer
// (Wkb::AttributeValue).
void Copy(const BYTE* data, size_t size, bool polygon, int32_t* starts, WKSPoint* points, double* zs = nullptr,
          double* ms = nullptr);

}  // namespace KOVA::PolyWkb

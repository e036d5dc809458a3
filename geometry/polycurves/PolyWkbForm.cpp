// The shared well-known binary of polylines and polygons.
#include "geometry/polycurves/PolyWkbForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/core/GeometryErrors.h"

namespace KOVA::PolyWkb {

void PlanStored(const std::vector<uint8_t>& exterior, RingPlan* plan) {
  const size_t n = exterior.size();
  plan->opens.assign(n, 0);
  plan->polygons = 0;
  for (size_t k = 0; k < n; ++k) {
    plan->opens[k] = k == 0 || exterior[k];
    plan->polygons += plan->opens[k];
  }
}

uint64_t PolylineSize(uint64_t parts, uint64_t points) {
  if (parts == 0) return Wkb::LineStringSize(0);
  return Wkb::LineStringSize(0) * parts + Wkb::c_XYSize * points + (parts > 1 ? Wkb::c_PolygonHeadSize : 0);
}

uint64_t PolygonSize(uint64_t polygons, uint64_t rings, uint64_t points) {
  if (polygons == 0) return Wkb::c_PolygonHeadSize;
  return Wkb::c_PolygonHeadSize * (polygons + (polygons > 1 ? 1 : 0)) + Wkb::c_CountSize * rings +
         Wkb::c_XYSize * points;
}

LONG MessageOf(ReadFault fault) {
  switch (fault) {
    case ReadFault::Type: return c_msgWrongType;
    case ReadFault::Order:
    case ReadFault::Part: return c_msgWkbPolyPart;
    case ReadFault::TooLarge: return c_msgTooLargeForm;
    default: return c_msgShortBuffer;
  }
}

LONG RoomMessage(uint64_t need, LONG capacity) {
  if (need > INT32_MAX) return c_msgTooLargeForm;
  if (capacity < 0 || static_cast<uint64_t>(capacity) < need) return c_msgBufferTooSmall;
  return 0;
}

namespace {

ReadFault FaultOf(Wkb::Fault f) {
  switch (f) {
    case Wkb::Fault::None: return ReadFault::None;
    case Wkb::Fault::ByteOrder: return ReadFault::Order;
    case Wkb::Fault::Type: return ReadFault::Type;
    default: return ReadFault::Short;
  }
}

// One walk for checking and for copying: part(count) is called at each non-empty part's
// vertices, with the reader before them, and must pass over them.
template <class Part>
ReadFault Walk(Wkb::Reader& r, bool polygon, Part part) {
  const uint32_t single = polygon ? Wkb::c_Polygon : Wkb::c_LineString;
  const uint32_t multi = polygon ? Wkb::c_MultiPolygon : Wkb::c_MultiLineString;
  uint32_t type = 0;
  if (!r.Has(Wkb::c_HeaderSize)) return ReadFault::Short;
  if (ReadFault f = FaultOf(r.ReadHeader({single, multi}, &type)); f != ReadFault::None) return f;
  uint32_t members = 1;
  // Every member takes at least a header and a count.
  if (type == multi) {
    if (ReadFault f = FaultOf(r.ReadCount(Wkb::c_PolygonHeadSize, &members)); f != ReadFault::None) return f;
  }
  for (uint32_t m = 0; m < members; ++m) {
    if (type == multi) {
      if (!r.Has(Wkb::c_HeaderSize)) return ReadFault::Short;
      if (ReadFault f = FaultOf(r.ReadHeader({single})); f != ReadFault::None) return f;
    }
    uint32_t rings = 1;
    if (polygon) {
      if (ReadFault f = FaultOf(r.ReadCount(Wkb::c_CountSize, &rings)); f != ReadFault::None) return f;
    }
    for (uint32_t k = 0; k < rings; ++k) {
      uint32_t count = 0;
      if (ReadFault f = FaultOf(r.ReadCount(Wkb::c_XYSize, &count)); f != ReadFault::None) return f;
      if (count == 0) continue;
      if (ReadFault f = part(count); f != ReadFault::None) return f;
    }
  }
  return ReadFault::None;
}

}  // namespace

ReadFault Scan(const BYTE* data, size_t size, bool polygon, Layout* layout) {
  Wkb::Reader r(data, size);
  uint64_t parts = 0, points = 0;
  const ReadFault f = Walk(r, polygon, [&](uint32_t count) {
    // Bitwise equal ends: the closing vertex repeats the first as written.
    const BYTE* first = data + r.Position();
    if (polygon && (count < 4 || std::memcmp(first, first + Wkb::c_XYSize * (count - 1), Wkb::c_XYSize) != 0))
      return ReadFault::Part;
    if (!polygon && count < 2) return ReadFault::Part;
    // A vertex that is not a number (or infinite) has no place on a curve: refused here, so
    // that nothing is taken that would not read back as written.
    double xy[2 * 256];
    for (uint32_t done = 0; done < count;) {
      const uint32_t k = std::min<uint32_t>(count - done, 256);
      if (!r.ReadXYs(k, xy)) return ReadFault::Short;
      for (uint32_t i = 0; i < 2 * k; ++i)
        if (!std::isfinite(xy[i])) return ReadFault::Part;
      done += k;
    }
    ++parts;
    points += count;
    return ReadFault::None;
  });
  if (f != ReadFault::None) return f;
  if (parts > INT32_MAX || points > INT32_MAX) return ReadFault::TooLarge;
  layout->parts = static_cast<int32_t>(parts);
  layout->points = static_cast<int32_t>(points);
  layout->end = r.Position();
  return ReadFault::None;
}

void Copy(const BYTE* data, size_t size, bool polygon, int32_t* starts, WKSPoint* points) {
  Wkb::Reader r(data, size);
  int32_t part = 0, at = 0;
  Walk(r, polygon, [&](uint32_t count) {
    std::memcpy(starts + part++, &at, 4);
    r.ReadXYs(count, reinterpret_cast<double*>(points + at));
    at += static_cast<int32_t>(count);
    return ReadFault::None;
  });
}

}  // namespace KOVA::PolyWkb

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
    case ReadFault::Dims: return c_msgWkbMemberDims;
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
    case Wkb::Fault::Dims: return ReadFault::Dims;
    default: return ReadFault::Short;
  }
}

// One walk for checking and for copying: part(count) is called at each non-empty part's
// vertices, with the reader before them, and must pass over them. The members of a multi form
// carry the holder's dimensions; only the outermost form may name an SRID.
template <class Part>
ReadFault Walk(Wkb::Reader& r, bool polygon, Wkb::Header* head, Part part) {
  const uint32_t single = polygon ? Wkb::c_Polygon : Wkb::c_LineString;
  const uint32_t multi = polygon ? Wkb::c_MultiPolygon : Wkb::c_MultiLineString;
  if (!r.Has(Wkb::c_HeaderSize)) return ReadFault::Short;
  if (ReadFault f = FaultOf(r.ReadHeader({single, multi}, head)); f != ReadFault::None) return f;
  const Wkb::Dims dims = head->dims;
  const uint64_t vertex = Wkb::VertexSize(dims);
  uint32_t members = 1;
  // Every member takes at least a header and a count.
  if (head->type == multi) {
    if (ReadFault f = FaultOf(r.ReadCount(Wkb::c_PolygonHeadSize, &members)); f != ReadFault::None) return f;
  }
  for (uint32_t m = 0; m < members; ++m) {
    if (head->type == multi) {
      if (!r.Has(Wkb::c_HeaderSize)) return ReadFault::Short;
      if (ReadFault f = FaultOf(r.ReadMemberHeader(single, dims)); f != ReadFault::None) return f;
    }
    uint32_t rings = 1;
    if (polygon) {
      if (ReadFault f = FaultOf(r.ReadCount(Wkb::c_CountSize, &rings)); f != ReadFault::None) return f;
    }
    for (uint32_t k = 0; k < rings; ++k) {
      uint32_t count = 0;
      if (ReadFault f = FaultOf(r.ReadCount(vertex, &count)); f != ReadFault::None) return f;
      if (count == 0) continue;
      if (ReadFault f = part(count); f != ReadFault::None) return f;
    }
  }
  return ReadFault::None;
}

// Reads count vertices of `ordinates` doubles each in blocks, handing each block to use(values, k).
template <class Use>
bool ReadVertices(Wkb::Reader& r, uint32_t count, uint32_t ordinates, Use use) {
  double values[4 * 256];
  for (uint32_t done = 0; done < count;) {
    const uint32_t k = std::min<uint32_t>(count - done, 256);
    if (!r.ReadDoubles(static_cast<uint64_t>(k) * ordinates, values)) return false;
    use(values, done, k);
    done += k;
  }
  return true;
}

}  // namespace

ReadFault Scan(const BYTE* data, size_t size, bool polygon, Layout* layout) {
  Wkb::Reader r(data, size);
  Wkb::Header head;
  uint64_t parts = 0, points = 0;
  const ReadFault f = Walk(r, polygon, &head, [&](uint32_t count) {
    const uint32_t ordinates = head.dims.Ordinates();
    // Bitwise equal ends in X and Y: the closing vertex repeats the first as written.
    const BYTE* first = data + r.Position();
    const uint64_t stride = 8 * static_cast<uint64_t>(ordinates);
    if (polygon && (count < 4 || std::memcmp(first, first + stride * (count - 1), Wkb::c_XYSize) != 0))
      return ReadFault::Part;
    if (!polygon && count < 2) return ReadFault::Part;
    // A vertex that is not a number (or infinite) has no place on a curve: refused here, so
    // that nothing is taken that would not read back as written.
    bool finite = true;
    if (!ReadVertices(r, count, ordinates, [&](const double* v, uint32_t, uint32_t k) {
          for (uint32_t i = 0; i < k; ++i)
            finite = finite && std::isfinite(v[ordinates * i]) && std::isfinite(v[ordinates * i + 1]);
        }))
      return ReadFault::Short;
    if (!finite) return ReadFault::Part;
    ++parts;
    points += count;
    return ReadFault::None;
  });
  if (f != ReadFault::None) return f;
  if (parts > INT32_MAX || points > INT32_MAX) return ReadFault::TooLarge;
  layout->parts = static_cast<int32_t>(parts);
  layout->points = static_cast<int32_t>(points);
  layout->end = r.Position();
  layout->dims = head.dims;
  layout->srid = head.hasSrid ? head.srid : 0;
  return ReadFault::None;
}

void Copy(const BYTE* data, size_t size, bool polygon, int32_t* starts, WKSPoint* points, double* zs, double* ms) {
  Wkb::Reader r(data, size);
  Wkb::Header head;
  int32_t part = 0, at = 0;
  Walk(r, polygon, &head, [&](uint32_t count) {
    std::memcpy(starts + part++, &at, 4);
    const Wkb::Dims dims = head.dims;
    if (dims.Plain()) {
      r.ReadXYs(count, reinterpret_cast<double*>(points + at));
    } else {
      const uint32_t ordinates = dims.Ordinates();
      ReadVertices(r, count, ordinates, [&](const double* v, uint32_t done, uint32_t k) {
        for (uint32_t i = 0; i < k; ++i) {
          const double* p = v + ordinates * i;
          const size_t to = static_cast<size_t>(at) + done + i;
          points[to] = WKSPoint{p[0], p[1]};
          if (dims.z && zs) zs[to] = Wkb::AttributeValue(p[2]);
          if (dims.m && ms) ms[to] = Wkb::AttributeValue(p[dims.z ? 3 : 2]);
        }
      });
    }
    at += static_cast<int32_t>(count);
    return ReadFault::None;
  });
}

}  // namespace KOVA::PolyWkb

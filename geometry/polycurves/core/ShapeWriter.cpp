#include "geometry/polycurves/core/ShapeWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/core/Measures.h"

namespace KOVA::PolyCore {

namespace {

// The library's own NaN, the empty value every segment answers.
constexpr double c_NaN = c_WKSNaN;
// The polyline and polygon codes of the type word (the plain ones, then the general one).
constexpr uint32_t c_Polyline = kovaShapePolyline, c_PolylineZ = kovaShapePolylineZ, c_PolylineM = kovaShapePolylineM,
                   c_PolylineZM = kovaShapePolylineZM, c_GeneralPolyline = kovaShapeGeneralPolyline;
constexpr uint32_t c_Polygon = kovaShapePolygon, c_PolygonZ = kovaShapePolygonZ, c_PolygonM = kovaShapePolygonM,
                   c_PolygonZM = kovaShapePolygonZM, c_GeneralPolygon = kovaShapeGeneralPolygon;

void StoreDouble(uint8_t* at, double v) { std::memcpy(at, &v, 8); }
void StoreInt32(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

// One vertex as written: its point and attributes.
struct Vertex {
  WKSPoint point;
  EndAttributes attrs;
};

// Reads the parts' vertices: each segment's start, and the last segment's end; a line record's
// from the part's arrays, a curve record's from the same arrays (its ends mirror its value's),
// a live object's from the object.
class PartReader {
 public:
  PartReader(const PartView& part, int32_t index, ShapeSpecials& specials)
      : m_part(part), m_index(index), m_specials(specials) {}

  // The special at segment k, or null; k ascends across calls (a walk may restart with Rewind).
  const SpecialView* SpecialAt(int32_t k) {
    while (m_next < m_part.specialCount && m_part.specials[m_next].index < k) ++m_next;
    return m_next < m_part.specialCount && m_part.specials[m_next].index == k ? &m_part.specials[m_next] : nullptr;
  }
  void Rewind() { m_next = 0; }

  // Segment k's end (0 from, 1 to) with its attributes.
  Vertex End(int32_t k, int end) {
    const SpecialView* s = SpecialAt(k);
    if (s && s->live) {
      Ends ends;
      EndAttributes attrs[2];
      m_specials.ReadLive(m_index, *s, &ends, attrs);
      return {end ? ends.to : ends.from, attrs[end]};
    }
    Vertex v;
    const size_t at = m_part.At(static_cast<size_t>(k), end);
    v.point = s ? (end ? s->ends.to : s->ends.from) : (end ? m_part.To(static_cast<size_t>(k)) : m_part.From(static_cast<size_t>(k)));
    v.attrs.z = m_part.z ? m_part.z[at] : c_NaN;
    v.attrs.m = m_part.m ? m_part.m[at] : c_NaN;
    v.attrs.id = m_part.id ? m_part.id[at] : 0;
    return v;
  }

 private:
  const PartView& m_part;
  int32_t m_index;
  ShapeSpecials& m_specials;
  int32_t m_next = 0;
};

// A curve record's value written by the codec; false when it writes none (an elliptic arc that
// settles on no record between these vertices).
bool EncodeValue(const SpecialView& s, const WKSPoint& from, const WKSPoint& to, bool trueCurves, uint8_t* out,
                 size_t* written) {
  switch (s.kind) {
    case SegKind::Arc: {
      // The current form writes an arc as it holds it: its interior point when it keeps one (it
      // was read so), else its center. A new interior point would move the circle it is read
      // back as, and the shape representation, which keeps its records as they are, would
      // write other bytes for the same arc.
      ArcImpl arc = *static_cast<const ArcImpl*>(s.value);
      CurveRecords::EncodeArc(arc, trueCurves && (arc.m_flags & ArcImpl::FlagInterior), out);
      *written = CurveRecords::c_ArcBytes;
      return true;
    }
    case SegKind::Bezier:
      CurveRecords::EncodeBezier(*static_cast<const BezierCurveImpl*>(s.value), out);
      *written = CurveRecords::c_BezierBytes;
      return true;
    case SegKind::Elliptic: {
      // Between the vertices written, which need not be the arc's own ends: the record
      // describes the arc between those, so that both representations read the same curve.
      const EllipticArcImpl& arc = *static_cast<const EllipticArcImpl*>(s.value);
      if (!CurveRecords::EncodeEllipticArc(CurveRecords::EllipticArcBetween(arc, from, to), from, to, out))
        return false;
      *written = CurveRecords::c_EllipticArcBytes;
      return true;
    }
    case SegKind::Line: break;
  }
  return false;
}

size_t RecordBytesOf(SegKind kind) {
  switch (kind) {
    case SegKind::Arc: return CurveRecords::c_ArcBytes;
    case SegKind::Bezier: return CurveRecords::c_BezierBytes;
    case SegKind::Elliptic: return CurveRecords::c_EllipticArcBytes;
    case SegKind::Line: break;
  }
  return 0;
}

}  // namespace

ShapeRange::ShapeRange() : lo(c_NaN), hi(c_NaN) {}

uint32_t ShapeTypeWord(bool polygon, uint32_t modifiers) {
  if (modifiers & (c_ShapeIDBit | c_ShapeCurveBit)) return (polygon ? c_GeneralPolygon : c_GeneralPolyline) | modifiers;
  const bool z = modifiers & c_ShapeZBit, m = modifiers & c_ShapeMBit;
  if (polygon) return z && m ? c_PolygonZM : z ? c_PolygonZ : m ? c_PolygonM : c_Polygon;
  return z && m ? c_PolylineZM : z ? c_PolylineZ : m ? c_PolylineM : c_Polyline;
}

void WriteShapeValues(uint8_t* out, const double* values, size_t n, bool keepNaN) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(values);
  for (size_t i = 0; i < n; ++i) {
    double v;
    std::memcpy(&v, in + 8 * i, 8);
    if (keepNaN) {
      if (v < Shape::c_NoDataLimit) v = c_NaN;
    } else if (std::isnan(v)) {
      v = Shape::c_NoDataValue;
    }
    std::memcpy(out + 8 * i, &v, 8);
  }
}

ShapeWritten WriteShape(const PartView* parts, size_t partCount, const WKSEnvelope& box,
                        const ShapeWriteOptions& options, ShapeSpecials& specials, uint8_t* buffer, size_t capacity) {
  ShapeWritten result;
  // The parts written (two points or more) and their points.
  uint64_t writtenParts = 0, points = 0;
  for (size_t p = 0; p < partCount; ++p) {
    if (parts[p].segments > 0) {
      ++writtenParts;
      points += static_cast<uint64_t>(parts[p].segments) + 1;
    }
  }
  const bool zs = options.blocks & c_AwareZ, ms = options.blocks & c_AwareM, ids = options.blocks & c_AwareID;
  // Everything but the curve records, which are checked one by one as they are written.
  const uint64_t valueBlock = 16 + 8 * points;
  const uint64_t pointsAt = c_ShapeHeaderBytes + 4 * writtenParts;
  const uint64_t zAt = pointsAt + 16 * points;
  const uint64_t mAt = zAt + (zs ? valueBlock : 0);
  const uint64_t curveAt = mAt + (ms ? valueBlock : 0);
  const uint64_t idBytes = ids ? 4 * points : 0;
  const uint64_t fixed = curveAt + idBytes;
  if (fixed > static_cast<uint64_t>(INT32_MAX)) {
    result.status = ShapeWritten::Status::TooLarge;
    return result;
  }
  if (capacity < fixed) {
    result.status = ShapeWritten::Status::TooSmall;
    return result;
  }
  const uint64_t room = capacity;

  const int32_t counts[2] = {static_cast<int32_t>(writtenParts), static_cast<int32_t>(points)};
  std::memcpy(buffer + 4, &box, 32);
  std::memcpy(buffer + 36, counts, 8);
  if (points == 0 && !options.blocks) {
    StoreInt32(buffer, static_cast<int32_t>(ShapeTypeWord(options.polygon, 0)));
    result.bytes = static_cast<size_t>(c_ShapeHeaderBytes + 4 * writtenParts);
    return result;
  }

  uint8_t* starts = buffer + c_ShapeHeaderBytes;
  uint8_t* xy = buffer + pointsAt;
  uint8_t* zOut = buffer + zAt + 16;
  uint8_t* mOut = buffer + mAt + 16;
  ShapeRange zRange, mRange;
  uint64_t curveEnd = curveAt + 4;  // after the record count
  int32_t records = 0;
  int32_t vertex = 0;
  auto put = [&](const Vertex& v) {
    std::memcpy(xy + 16 * static_cast<size_t>(vertex), &v.point, 16);
    if (zs) {
      zRange.Add(v.attrs.z);
      StoreDouble(zOut + 8 * static_cast<size_t>(vertex), options.keepNaN || !std::isnan(v.attrs.z) ? v.attrs.z
                                                                                                    : Shape::c_NoDataValue);
    }
    if (ms) {
      mRange.Add(v.attrs.m);
      StoreDouble(mOut + 8 * static_cast<size_t>(vertex), options.keepNaN || !std::isnan(v.attrs.m) ? v.attrs.m
                                                                                                    : Shape::c_NoDataValue);
    }
    ++vertex;
  };
  int32_t written = 0;
  for (size_t p = 0; p < partCount; ++p) {
    const PartView& part = parts[p];
    const int32_t n = part.segments;
    if (n == 0) continue;
    StoreInt32(starts + 4 * static_cast<size_t>(written++), vertex);
    PartReader reader(part, static_cast<int32_t>(p), specials);
    for (int32_t k = 0; k < n; ++k) {
      const Vertex from = reader.End(k, 0);
      const SpecialView* s = reader.SpecialAt(k);
      if (s && (s->live || s->kind != SegKind::Line)) {
        // Room for the index and the record; the ID block stays reserved after them.
        const uint64_t left = room - idBytes > curveEnd ? room - idBytes - curveEnd : 0;
        // The reader hands a record the vertices written: this segment's start and the next
        // segment's (its own end for the last one).
        const WKSPoint to = k + 1 < n ? reader.End(k + 1, 0).point : reader.End(k, 1).point;
        size_t bytes = 0;
        ShapeSpecials::Answer answer = ShapeSpecials::Answer::Line;
        if (!s->live) {
          const size_t need = RecordBytesOf(s->kind);
          if (left < 4 + need) {
            answer = ShapeSpecials::Answer::NoRoom;
          } else if (EncodeValue(*s, from.point, to, options.trueCurves, buffer + curveEnd + 4, &bytes)) {
            answer = ShapeSpecials::Answer::Written;
          } else {
            // No record of this value: its object answers why.
            answer = specials.WriteRecord(static_cast<int32_t>(p), *s, from.point, to, buffer + curveEnd + 4,
                                          left > 4 ? static_cast<size_t>(left - 4) : 0, &bytes);
          }
        } else {
          answer = specials.WriteRecord(static_cast<int32_t>(p), *s, from.point, to, buffer + curveEnd + 4,
                                        left > 4 ? static_cast<size_t>(left - 4) : 0, &bytes);
        }
        if (answer == ShapeSpecials::Answer::Failed) {
          result.status = ShapeWritten::Status::Failed;
          return result;
        }
        if (answer == ShapeSpecials::Answer::NoRoom) {
          result.status = ShapeWritten::Status::TooSmall;
          return result;
        }
        if (answer == ShapeSpecials::Answer::Written) {
          StoreInt32(buffer + curveEnd, vertex);
          curveEnd += 4 + static_cast<uint64_t>(bytes);
          ++records;
        }
      }
      put(from);
    }
    put(reader.End(n - 1, 1));
  }

  const double none = options.keepNaN ? c_NaN : Shape::c_NoDataValue;
  auto range = [&](uint8_t* at, const ShapeRange& r) {
    StoreDouble(at, std::isnan(r.lo) ? none : r.lo);
    StoreDouble(at + 8, std::isnan(r.hi) ? none : r.hi);
  };
  // The offsets' order: Z, M, ID, curves.
  if (zs) {
    range(buffer + zAt, zRange);
    result.offsets[0] = static_cast<long>(zAt);
  }
  if (ms) {
    range(buffer + mAt, mRange);
    result.offsets[1] = static_cast<long>(mAt);
  }
  uint64_t at = curveAt;
  if (records > 0) {
    StoreInt32(buffer + curveAt, records);
    result.offsets[3] = static_cast<long>(curveAt);
    at = curveEnd;
  }
  if (ids) {
    result.offsets[2] = static_cast<long>(at);
    uint8_t* idOut = buffer + at;
    int32_t i = 0;
    for (size_t p = 0; p < partCount; ++p) {
      const PartView& part = parts[p];
      const int32_t n = part.segments;
      if (n == 0) continue;
      PartReader reader(part, static_cast<int32_t>(p), specials);
      for (int32_t k = 0; k < n; ++k) StoreInt32(idOut + 4 * static_cast<size_t>(i++), reader.End(k, 0).attrs.id);
      StoreInt32(idOut + 4 * static_cast<size_t>(i++), reader.End(n - 1, 1).attrs.id);
    }
    at += idBytes;
  }
  uint32_t mods = 0;
  if (zs) mods |= c_ShapeZBit;
  if (ms) mods |= c_ShapeMBit;
  if (ids) mods |= c_ShapeIDBit;
  if (records > 0) mods |= c_ShapeCurveBit;
  StoreInt32(buffer, static_cast<int32_t>(ShapeTypeWord(options.polygon, mods)));
  result.bytes = static_cast<size_t>(at);
  result.records = records;
  return result;
}

namespace {

// Only plain lines: records, and the library's own lines, whose ends the view read.
bool PlainLines(const PartView& part) {
  if (part.segments == 0) return false;
  for (int32_t k = 0; k < part.specialCount; ++k) {
    const SpecialView& s = part.specials[k];
    if (s.kind != SegKind::Line || s.foreign || !s.live) return false;
  }
  return true;
}

// f(ends) for each segment of a part of plain lines, in order.
template <class F>
void ForEachLine(const PartView& part, F&& f) {
  int32_t next = 0;
  for (int32_t k = 0; k < part.segments; ++k) {
    if (next < part.specialCount && part.specials[next].index == k)
      f(part.specials[next++].ends);
    else
      f(Ends{part.From(static_cast<size_t>(k)), part.To(static_cast<size_t>(k))});
  }
}

}  // namespace

bool WritePlane(const PartView* parts, size_t partCount, bool polygon, std::vector<uint8_t>& out,
                WKSEnvelope& extent) {
  if (partCount == 0) return false;
  uint64_t points = 0;
  for (size_t p = 0; p < partCount; ++p) {
    if (!PlainLines(parts[p])) return false;
    points += static_cast<uint64_t>(parts[p].segments) + 1;
  }
  const uint64_t pointsAt = c_ShapeHeaderBytes + 4 * static_cast<uint64_t>(partCount);
  const uint64_t bytes = pointsAt + 16 * points;
  if (bytes > static_cast<uint64_t>(INT32_MAX)) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
  uint8_t* starts = buffer.data() + c_ShapeHeaderBytes;
  uint8_t* xy = buffer.data() + pointsAt;
  LinesBox box;
  int32_t vertex = 0;
  for (size_t p = 0; p < partCount; ++p) {
    StoreInt32(starts + 4 * p, vertex);
    Ends ends{};
    ForEachLine(parts[p], [&](const Ends& line) {
      ends = line;
      std::memcpy(xy + 16 * static_cast<size_t>(vertex++), &ends.from, 16);
      box.Add(ends.from, ends.to);
    });
    std::memcpy(xy + 16 * static_cast<size_t>(vertex++), &ends.to, 16);
  }
  extent = box.any ? box.Envelope() : WKS::EmptyEnvelope();
  StoreInt32(buffer.data(), static_cast<int32_t>(ShapeTypeWord(polygon, 0)));
  std::memcpy(buffer.data() + 4, &extent, 32);
  const int32_t counts[2] = {static_cast<int32_t>(partCount), vertex};
  std::memcpy(buffer.data() + 36, counts, 8);
  out.swap(buffer);
  return true;
}

bool AppendPlane(const PartView& part, std::vector<int32_t>& starts, std::vector<double>& xy) {
  if (!PlainLines(part)) return false;
  starts.push_back(static_cast<int32_t>(xy.size() / 2));
  const size_t need = xy.size() + 2 * (static_cast<size_t>(part.segments) + 1);
  if (xy.capacity() < need) xy.reserve(std::max(need, 2 * xy.capacity()));
  Ends ends{};
  ForEachLine(part, [&](const Ends& line) {
    ends = line;
    xy.push_back(ends.from.X);
    xy.push_back(ends.from.Y);
  });
  xy.push_back(ends.to.X);
  xy.push_back(ends.to.Y);
  return true;
}

}  // namespace KOVA::PolyCore

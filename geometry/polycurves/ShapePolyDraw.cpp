// Drawing records and the OpenGL arrays of the shape representation, written straight from
// the buffer's arrays: one compact record for a straight buffer, a record stream (with the
// curves drawn by the flyweight segments) for a curved one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "vexa/platform/windows.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// Above this many points a straight buffer is thinned to one point per device pixel run.
constexpr int32_t c_PolyFilterThreshhold = 500;

// The bytes go through memcpy because the curve records are packed and may start at any offset,
// where a direct int32_t read would need alignment.
int32_t ReadInt(const BYTE* at) {
  int32_t v = 0;
  std::memcpy(&v, at, 4);
  return v;
}

void PutInt(BYTE* at, int32_t v) { std::memcpy(at, &v, 4); }

// n device points of points into out (2n words, any alignment): the caller's transformation
// or, without one, the coordinates rounded half away from zero.
// The buffer's points follow the 4-byte part starts, so they may stand off their alignment:
// they are read as bytes.
HRESULT WriteDevicePoints(ITransformation* transformation, const WKSPoint* points, LONG n, BYTE* out) {
  // An empty run succeeds before either pointer is touched.
  if (n <= 0) return S_OK;
  const BYTE* in = reinterpret_cast<const BYTE*>(points);
  if (!transformation) {
    // The loop runs over single coordinates, not points: coordinate i is read at byte 8 * i and
    // written at 4 * i, so a 16-byte point becomes an 8-byte one.
    for (size_t i = 0; i < 2 * static_cast<size_t>(n); ++i) {
      double c = 0;
      std::memcpy(&c, in + 8 * i, 8);
      PutInt(out + 4 * i, Drawing::Rounded(c));
    }
    return S_OK;
  }
  std::vector<double> aligned;
  // TransformPointsFI reads the doubles only; the signature is not const.
  double* xy = reinterpret_cast<double*>(const_cast<BYTE*>(in));
  // Only a misaligned input is copied. An address that is 4 past a multiple of 8 takes the copy,
  // an aligned one is handed over in place.
  if (reinterpret_cast<uintptr_t>(in) % alignof(double) != 0) {
    aligned.resize(2 * static_cast<size_t>(n));
    std::memcpy(aligned.data(), in, aligned.size() * 8);
    xy = aligned.data();
  }
  if (reinterpret_cast<uintptr_t>(out) % alignof(LONG) == 0)
    return Drawing::TransformToDevice(transformation, n, xy, reinterpret_cast<LONG*>(out));
  // The output may be misaligned as well, so the transformation writes into an aligned array
  // first. In this branch a failed transformation leaves out untouched.
  std::vector<LONG> device(2 * static_cast<size_t>(n));
  HRESULT hr = Drawing::TransformToDevice(transformation, n, xy, device.data());
  if (SUCCEEDED(hr)) std::memcpy(out, device.data(), device.size() * 4);
  return hr;
}

// Compares the bytes left with the need instead of forming out + need, which could point past the
// buffer. A negative need is refused.
bool Room(const BYTE* out, const BYTE* end, LONGLONG need) { return need >= 0 && end - out >= need; }

}  // namespace

// Gives an upper bound for the drawing, not its exact size, or -1 when the bound does not fit 32
// bits. ExportToWin32ShapeEx turns that -1 into E_OUTOFMEMORY, so the sum has to stay 64-bit until
// the last comparison.
LONGLONG ShapePolyBase::GetWin32ShapeSize(bool extra) {
  const LONGLONG n = m_pointCount, p = m_partCount, c = m_curveCount;
  LONGLONG k = 0;
  if (c > 0) {
    // The flyweights must exist before their sizes are asked for. k is the largest of the three
    // answers, so each curve is budgeted as the most expensive kind whatever its type.
    UpdateFlyweights();
    k = std::max({static_cast<LONGLONG>(m_flyweights->arc->GetWin32ShapeSize()),
                  static_cast<LONGLONG>(m_flyweights->ellipticArc->GetWin32ShapeSize()),
                  static_cast<LONGLONG>(m_flyweights->bezier->GetWin32ShapeSize())});
  }
  LONGLONG bytes = 0;
  if (!extra) {
    // For one straight part of 5 points this gives 8 * 5 + 20 + 32 = 92 bytes, while the linear
    // record itself takes 12 + 4 + 40 = 56.
    bytes = 8 * n + 20 * p + 32 + c * (k + 8);
  } else {
    // The larger estimate adds one curve for each part, up to the number of curves, and one point
    // for each part beyond that. With p = 2, c = 3, n = 10 and k = 100, m is 2 and the sum is 80 +
    // 40 + 32 + 5 * 108 = 692, against 476 without extra.
    const LONGLONG m = std::min(p, c);
    bytes = 8 * (p - m + n) + 20 * p + 32 + (c + m) * (k + 8);
  }
  return bytes > INT32_MAX ? -1 : bytes;
}

HRESULT ShapePolyBase::ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size,
                                          BYTE** buffer, short flag, short* allocated) {
  return ExportToWin32ShapeEx(false, transformation, clip, size, buffer, flag, allocated, nullptr);
}

// On entry *size is the room at *buffer, on success the bytes written including the end record.
// When the room is below the estimate, *buffer is replaced by a CoTaskMemAlloc block that the
// caller must free; the block passed in is then neither written nor freed. The choice rests on the
// estimate, so a buffer that would just hold the real drawing can still be replaced.
HRESULT ShapePolyBase::ExportToWin32ShapeEx(bool extra, ITransformation* transformation, IEnvelope*, LONG* size,
                                            BYTE** buffer, short, short*, LONG* capacity) {
  if (!size || !buffer) return E_POINTER;
  return vxGuard(this, IID_IWin32Shape, [&]() -> HRESULT {
    const LONGLONG need = GetWin32ShapeSize(extra);
    if (need < 0) return E_OUTOFMEMORY;  // no drawing buffer of a 32-bit size holds it
    const LONG given = *size;
    BYTE* out = *buffer;
    BYTE* made = nullptr;
    // A size of 0 with a null *buffer is therefore a valid way to ask for an allocation. A null
    // *buffer with a sufficient size is refused below.
    if (given < need) {
      made = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<size_t>(need)));
      if (!made) return E_OUTOFMEMORY;
      out = made;
    } else if (!out) {
      return E_POINTER;
    }
    // This is the size of whichever block is in use: need for a new one, given for the caller's.
    const LONG room = static_cast<LONG>(std::max<LONGLONG>(given, need));
    LONG written = room - Drawing::c_endSize;  // the end record's word stays free
    HRESULT hr = S_OK;
    if (m_curveCount == 0) {
      hr = ExportLinearToWin32Shape(transformation, &written, out);
    } else {
      // Curves decode and draw under the spatial reference's tolerance unless one is in force.
      ToleranceScope scope(m_spatialReference, false, 0);
      hr = ExportGeneralToWin32Shape(transformation, &written, out);
    }
    if (FAILED(hr)) {
      // made is null when the caller's block was used, and CoTaskMemFree accepts null. *buffer has
      // not been assigned yet, so the caller never sees the freed block.
      CoTaskMemFree(made);
      *size = 0;
      return hr;
    }
    // An empty geometry arrives here with written at 0, so its drawing consists of the end record
    // alone.
    Drawing::WriteEnd(out + written);
    *size = written + Drawing::c_endSize;
    *buffer = out;
    if (capacity) *capacity = room;
    return S_OK;
  });
}

// Writes one record: the operation at byte 0, the part count at 4, the point count at 8, the
// counts per part from 12, then the device points. *size is the capacity on entry and the bytes
// written on return. The points go first and the header last, because thinning can change both
// counts.
HRESULT ShapePolyBase::ExportLinearToWin32Shape(ITransformation* transformation, LONG* size, BYTE* buffer) {
  const LONG capacity = *size;
  *size = 0;
  const LONG n = m_pointCount, p = m_partCount;
  if (n == 0) return S_OK;  // an empty geometry writes no record
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  const bool polygon = type == kovaGeometryPolygon;
  if (!Drawing::Fits(capacity, 12 + 4 * static_cast<LONGLONG>(p) + 8 * static_cast<LONGLONG>(n)))
    return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  BYTE* counts = buffer + 12;
  BYTE* points = counts + 4 * static_cast<size_t>(p);
  std::vector<LONG> partCounts(static_cast<size_t>(p));
  for (LONG i = 0; i < p; ++i) {
    // Starts become counts here. Clamping each start to 0..n and the next one to at least start
    // keeps a count from going negative; with starts 0 and 4 and n = 10 the counts are 4 and 6.
    const LONG start = std::clamp<LONG>(m_partStarts[i], 0, n);
    const LONG next = i + 1 < p ? std::clamp<LONG>(m_partStarts[i + 1], start, n) : n;
    partCounts[static_cast<size_t>(i)] = next - start;
  }
  if (HRESULT hr = WriteDevicePoints(transformation, m_points, n, points); FAILED(hr)) return hr;
  LONG outParts = p, outPoints = n;
  const bool expand = GetGlobals()->expandSubPixelParts;
  bool thin = n > c_PolyFilterThreshhold;
  // A small buffer is thinned only when sub-pixel parts are to be expanded and its first and
  // middle device points coincide, a cheap sign that the figure has collapsed. With n = 8, points
  // 0 and 4 are compared; with n = 1 the point is compared with itself and always matches.
  if (!thin && expand) thin = std::memcmp(points, points + 8 * static_cast<size_t>(n / 2), 8) == 0;
  if (thin) {
    // The device points move aside: the thinned ones are written over them.
    std::vector<LONG> device(2 * static_cast<size_t>(n));
    std::memcpy(device.data(), points, device.size() * 4);
    std::vector<LONG> keptCounts(static_cast<size_t>(p));
    // Each part that is kept holds at least one point and expansion raises it to at most three, so
    // two spare points per part are enough.
    std::vector<LONG> kept(2 * (static_cast<size_t>(n) + 2 * static_cast<size_t>(p)));
    StripDuplicatePixelPoints(partCounts.data(), device.data(), p, polygon ? 3 : 2, expand, keptCounts.data(),
                              kept.data(), outParts, outPoints);
    // The size is checked again because expansion can make the record grow: a ring of one point
    // leaves with three.
    if (!Drawing::Fits(capacity, 12 + 4 * static_cast<LONGLONG>(outParts) + 8 * static_cast<LONGLONG>(outPoints)))
      return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
    partCounts.assign(keptCounts.begin(), keptCounts.begin() + outParts);
    // Dropped parts shorten the count array, so the points have to start earlier than where they
    // were first written.
    points = counts + 4 * static_cast<size_t>(outParts);
    if (outPoints) std::memcpy(points, kept.data(), 8 * static_cast<size_t>(outPoints));
  }
  PutInt(buffer, polygon ? Drawing::c_opPolygonParts : Drawing::c_opPolylineParts);
  PutInt(buffer + 4, outParts);
  PutInt(buffer + 8, outPoints);
  if (outParts) std::memcpy(counts, partCounts.data(), 4 * static_cast<size_t>(outParts));
  *size = 12 + 4 * outParts + 8 * outPoints;
  return S_OK;
}

// Collapses each run of equal neighbouring device points into one, part by part. Equal points that
// are not neighbours stay, which keeps a ring's closing point: (0,0) (0,0) (5,0) (5,5) (0,0)
// becomes four points. outPoints needs room for two points per part beyond the input, and
// outCounts for partCount entries.
void ShapePolyBase::StripDuplicatePixelPoints(const LONG* counts, const LONG* points, LONG partCount, LONG minimum,
                                              bool expand, LONG* outCounts, LONG* outPoints, LONG& outPartCount,
                                              LONG& outPointCount) {
  outPartCount = 0;
  outPointCount = 0;
  const LONG* in = points;
  LONG* out = outPoints;
  for (LONG part = 0; part < partCount; ++part) {
    const LONG count = counts[part];
    if (count <= 0) continue;
    LONG* first = out;
    first[0] = in[0];
    first[1] = in[1];
    LONG kept = 1;
    for (LONG i = 1; i < count; ++i) {
      const LONG* q = in + 2 * static_cast<size_t>(i);
      const LONG* last = first + 2 * static_cast<size_t>(kept - 1);
      if (q[0] == last[0] && q[1] == last[1]) continue;
      first[2 * kept] = q[0];
      first[2 * kept + 1] = q[1];
      ++kept;
    }
    in += 2 * static_cast<size_t>(count);
    if (kept < minimum) {
      // in has already moved on but out has not, so the next part overwrites the points of the
      // dropped one.
      if (!expand) continue;  // a sub-pixel part is not drawn
      // Kept as the smallest figure one device unit across.
      const LONG x = first[0], y = first[1];
      // A line part collapsed at (7,9) becomes (7,9) (8,9), and a ring also gets (7,10). A second
      // point that a ring had kept is overwritten.
      first[2] = x + 1;
      first[3] = y;
      if (minimum > 2) {
        first[4] = x;
        first[5] = y + 1;
      }
      kept = minimum;
    }
    outCounts[outPartCount++] = kept;
    outPointCount += kept;
    out = first + 2 * static_cast<size_t>(kept);
  }
}

// Writes the code, the count and then the points from byte 8, so 4 points take 40 bytes. out
// advances only after everything has succeeded; a failed run leaves the cursor where it was.
HRESULT ShapePolyBase::EmitRun(int32_t code, ITransformation* transformation, int32_t from, int32_t count,
                               BYTE*& out, const BYTE* end) {
  if (!Room(out, end, 8 + 8 * static_cast<LONGLONG>(count)))
    return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  HRESULT hr = WriteDevicePoints(transformation, m_points + from, count, out + 8);
  if (FAILED(hr)) return hr;
  PutInt(out, code);
  PutInt(out + 4, count);
  out += 8 + 8 * static_cast<size_t>(count);
  return S_OK;
}

HRESULT ShapePolyBase::EmitHeader(ITransformation*, BYTE*&, const BYTE*) { return S_OK; }

HRESULT ShapePolyBase::EmitPart(ITransformation* transformation, int32_t first, int32_t count, BYTE*& out,
                                const BYTE* end) {
  return EmitRun(Drawing::c_opPoints, transformation, first, count, out, end);
}

// to is the index of the last vertex and is included, hence the + 1: from 2 to 5 is four points.
HRESULT ShapePolyBase::EmitPartialPart(ITransformation* transformation, int32_t from, int32_t to, BYTE*& out,
                                       const BYTE* end) {
  return EmitRun(Drawing::c_opPoints, transformation, from, to - from + 1, out, end);
}

HRESULT ShapePolyBase::EmitTrailer(BYTE*&, const BYTE*) { return S_OK; }

// Writes 16 bytes: the begin word, a move and the first device point. It reads m_points[0], so the
// geometry must not be empty; ExportGeneralToWin32Shape returns before this call when it is. That
// method's part loop writes moves only for later parts.
HRESULT ShapePolygon::EmitHeader(ITransformation* transformation, BYTE*& out, const BYTE* end) {
  if (!Room(out, end, 16)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  HRESULT hr = WriteDevicePoints(transformation, m_points, 1, out + 8);
  if (FAILED(hr)) return hr;
  PutInt(out, Drawing::c_opPolygonBegin);
  PutInt(out + 4, Drawing::c_opMoveTo);
  out += 16;
  return S_OK;
}

HRESULT ShapePolygon::EmitPart(ITransformation* transformation, int32_t first, int32_t count, BYTE*& out,
                               const BYTE* end) {
  return EmitRun(Drawing::c_opRing, transformation, first, count, out, end);
}

HRESULT ShapePolygon::EmitTrailer(BYTE*& out, const BYTE* end) {
  if (!Room(out, end, 4)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  PutInt(out, Drawing::c_opPolygonEnd);
  out += 4;
  return S_OK;
}

// Loads the shared flyweight of the record's type with the two vertices and the curve data, then
// lets it draw at out. The flyweight is refilled by each call and keeps nothing between records.
// The caller must have made sure that vertices index and index + 1 both exist, since neither is
// checked here.
HRESULT ShapePolyBase::EmitSegment(const BYTE* record, LONG recordBytes, ITransformation* transformation, BYTE* out,
                                   const BYTE* end, LONG* written) {
  *written = 0;
  const int32_t index = ReadInt(record);
  const int32_t type = ReadInt(record + 4);
  WKSPoint from, to;
  std::memcpy(&from, reinterpret_cast<const BYTE*>(m_points) + 16 * static_cast<size_t>(index), 16);
  std::memcpy(&to, reinterpret_cast<const BYTE*>(m_points) + 16 * (static_cast<size_t>(index) + 1), 16);
  // The flyweights read a record from its type word, so the leading index is skipped and the
  // length passed on is recordBytes - 4.
  BYTE* body = const_cast<BYTE*>(record + 4);
  LONG read = 0;
  HRESULT hr = E_FAIL;
  IWin32Shape* drawer = nullptr;
  switch (type) {
    case kovaSegmentCircularArc:
      hr = m_flyweights->arc->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, recordBytes - 4, body, &read);
      drawer = m_flyweights->arc;
      break;
    case kovaSegmentBezier:
      hr = m_flyweights->bezier->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, recordBytes - 4, body,
                                                       &read);
      drawer = m_flyweights->bezier;
      break;
    case kovaSegmentEllipticArc:
      hr = m_flyweights->ellipticArc->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, recordBytes - 4,
                                                            body, &read);
      drawer = m_flyweights->ellipticArc;
      break;
    default:
      return Error(E_FAIL, c_msgWrongType, 0, IID_IWin32Shape);
  }
  if (FAILED(hr)) return hr;
  LONG room = static_cast<LONG>(std::min<ptrdiff_t>(end - out, INT32_MAX));
  BYTE* at = out;
  hr = drawer->ExportToWin32Shape(transformation, nullptr, &room, &at, 0, nullptr);
  if (FAILED(hr)) return hr;
  *written = room;
  return S_OK;
}

// Walks the parts and the curve records side by side: straight stretches go out as point runs,
// curves through EmitSegment, with the header and trailer around them. out is the single write
// cursor that each step advances. *size is the capacity on entry and the bytes written on success,
// and stays 0 on failure.
HRESULT ShapePolyBase::ExportGeneralToWin32Shape(ITransformation* transformation, LONG* size, BYTE* buffer) {
  const LONG capacity = *size;
  *size = 0;
  if (m_pointCount == 0) return S_OK;
  UpdateFlyweights();
  BYTE* out = buffer;
  const BYTE* end = buffer + capacity;
  if (HRESULT hr = EmitHeader(transformation, out, end); FAILED(hr)) return hr;
  // The records ascend by segment index; the walk reads each at most once, never past the
  // section or the count, and passes over one that names no segment of the part it meets.
  const BYTE* record = m_curves;
  const BYTE* recordsEnd = m_curves ? m_curves + m_curveBytes : nullptr;
  int32_t recordsLeft = m_curveCount;
  LONG recordBytes = 0;
  int32_t recordIndex = -1;
  auto readRecord = [&]() -> HRESULT {
    recordIndex = -1;
    // Running out of records, or of the 8 bytes that hold index and type, is not an error:
    // recordIndex stays -1 and the remaining segments are drawn straight.
    if (recordsLeft <= 0 || !record || recordsEnd - record < 8) return S_OK;
    const LONG bytes = Shape::CurveRecordBytes(ReadInt(record + 4));
    // A type without a known length cannot be stepped over, so the walk has to stop with an error.
    if (bytes == 0) return Error(E_FAIL, c_msgWrongType, 0, IID_IWin32Shape);
    if (recordsEnd - record < bytes) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IWin32Shape);
    recordBytes = bytes;
    recordIndex = ReadInt(record);
    return S_OK;
  };
  auto nextRecord = [&]() -> HRESULT {
    record += recordBytes;
    --recordsLeft;
    return readRecord();
  };
  if (HRESULT hr = readRecord(); FAILED(hr)) return hr;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t first = std::clamp(m_partStarts[part], 0, m_pointCount);
    const int32_t next = part + 1 < m_partCount ? std::clamp(m_partStarts[part + 1], first, m_pointCount)
                                                : m_pointCount;
    if (next == first) continue;
    const int32_t last = next - 1;
    // Records left behind by an earlier part name no segment of this one.
    while (recordIndex >= 0 && recordIndex < first)
      if (HRESULT hr = nextRecord(); FAILED(hr)) return hr;
    // A later part starts with a 12-byte move, the operation and one point, so that it is not
    // joined to the part before it.
    if (part > 0) {
      if (!Room(out, end, 12)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
      if (HRESULT hr = WriteDevicePoints(transformation, m_points + first, 1, out + 4); FAILED(hr)) return hr;
      PutInt(out, Drawing::c_opMoveTo);
      out += 12;
    }
    // Segments are named by their first vertex, so a part on vertices 0 to 4 has segments 0 to 3.
    // An index equal to last would lead into the next part; such a record counts as no curve here
    // and is passed over later.
    if (recordIndex < 0 || recordIndex >= last) {
      if (HRESULT hr = EmitPart(transformation, first, next - first, out, end); FAILED(hr)) return hr;
      continue;
    }
    // run is the vertex the drawing has reached. For vertices 0 to 5 with a curve on segment 2,
    // the output is the points 0 to 2, the curve from 2 to 3, then the points 3 to 5.
    int32_t run = first;
    BYTE* lastBezier = nullptr;  // the Bezier record just written, which a following one joins
    while (recordIndex >= first && recordIndex < last) {
      const int32_t segment = recordIndex;
      if (run < segment) {
        if (HRESULT hr = EmitPartialPart(transformation, run, segment, out, end); FAILED(hr)) return hr;
        lastBezier = nullptr;
      }
      LONG written = 0;
      if (HRESULT hr = EmitSegment(record, recordBytes, transformation, out, end, &written); FAILED(hr)) return hr;
      // out has not moved yet, so the operation the segment wrote can be read back in place.
      if (written >= 8 && ReadInt(out) == Drawing::c_opBezier) {
        if (lastBezier) {
          // The later curve starts where the earlier ends: only its last three points join.
          const LONG joined = written - 16;
          // The 16 bytes dropped are the operation, the count and the first point. A second record
          // of 40 bytes thus adds 24 to the first, whose count goes from 4 to 7. The ranges
          // overlap, which is why this is memmove.
          std::memmove(out, out + 16, static_cast<size_t>(joined));
          PutInt(lastBezier + 4, ReadInt(lastBezier + 4) + 3);
          out += joined;
        } else {
          lastBezier = out;
          out += written;
        }
      } else if (written > 0) {
        // Another kind of record now lies in between, so a later Bezier curve has to start a
        // record of its own.
        lastBezier = nullptr;
        out += written;
      }
      run = segment + 1;
      if (HRESULT hr = nextRecord(); FAILED(hr)) return hr;
      // A record naming a segment already drawn is passed over.
      while (recordIndex >= 0 && recordIndex < run)
        if (HRESULT hr2 = nextRecord(); FAILED(hr2)) return hr2;
    }
    // When the last curve ends on the part's last vertex, run equals last and nothing is left to
    // draw.
    if (run < last) {
      if (HRESULT hr = EmitPartialPart(transformation, run, last, out, end); FAILED(hr)) return hr;
    }
  }
  if (HRESULT hr = EmitTrailer(out, end); FAILED(hr)) return hr;
  *size = static_cast<LONG>(out - buffer);
  return S_OK;
}

// ---- OpenGL arrays ---------------------------------------------------------------------------

LONGLONG ShapePolyBase::OpenGLShapeBytes() const {
  // Must match what CopyOpenGLShape writes, block for block. One part of 4 points with Z gives 4 +
  // 64 + 16 + 32 = 116 bytes; curve records are not counted.
  const LONGLONG n = m_pointCount;
  LONGLONG bytes = 4 * static_cast<LONGLONG>(m_partCount) + 16 * n;
  if (m_zs) bytes += 16 + 8 * n;
  if (m_ms) bytes += 16 + 8 * n;
  if (m_ids) bytes += 4 * n;
  return bytes;
}

// On true, *data points into this geometry's own block: the caller must not free it, and it is
// good only while that block stays in place.
bool ShapePolyBase::ExportToOpenGLShape(LONG* type, LONG* partCount, LONG* pointCount, BYTE** data, LONG* size) {
  *type = static_cast<LONG>((m_typeWord & 0xFFu) | (m_typeWord & 0xF0000000u));
  *partCount = m_partCount;
  *pointCount = m_pointCount;
  *size = static_cast<LONG>(OpenGLShapeBytes());
  // An empty curve block between the M block and the IDs does not belong in the arrays.
  if (m_curves && m_ids) {
    *data = nullptr;
    // The counts and *size are already set, so the caller can allocate *size bytes and fill them
    // with CopyOpenGLShape.
    return false;
  }
  *data = reinterpret_cast<BYTE*>(m_partStarts);  // the block after its aligning lead
  return true;
}

// Packs the blocks without gaps or curve records; out must have room for OpenGLShapeBytes() bytes.
void ShapePolyBase::CopyOpenGLShape(BYTE* out) const {
  const size_t n = static_cast<size_t>(m_pointCount);
  auto put = [&](const void* from, size_t bytes) {
    if (bytes) std::memcpy(out, from, bytes);
    out += bytes;
  };
  put(m_partStarts, 4 * static_cast<size_t>(m_partCount));
  put(m_points, 16 * n);
  // The two range doubles lie directly before the values, so stepping back by 2 copies the range
  // and the values in one go.
  if (m_zs) put(m_zs - 2, 16 + 8 * n);
  if (m_ms) put(m_ms - 2, 16 + 8 * n);
  if (m_ids) put(m_ids, 4 * n);
}

}  // namespace KOVA

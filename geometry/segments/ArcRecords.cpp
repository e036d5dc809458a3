// The arc's curve record (type 1: two doubles and the flag word, in the center, interior-point
// and point-arc forms), its dense-segment bound and its integer drawing record.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "kernel/Conic.h"

namespace KOVA {

namespace {

constexpr double c_TwoPi = NumericConstants::Pi + NumericConstants::Pi;

constexpr int32_t c_TypeArc = 1;
// Type word and body: two doubles and the flag word. The size a buffer reserves adds the
// start-vertex index the owning polycurve writes before the type word.
constexpr LONG c_RecordBytes = 4 + 8 + 8 + 4;
constexpr LONG c_BufferRecordBytes = 4 + c_RecordBytes;
// Only the low byte holds flags; the rest of the word is nobody's.
constexpr ULONG c_FlagBits = 0xFF;

// Drawing-record words of the arc: a two-point line, or a clockwise or counter-clockwise arc
// with its circle's box.
constexpr int32_t c_opLine = 2;
constexpr int32_t c_opArcClockwise = 6;
constexpr int32_t c_opArcCounterClockwise = 7;
constexpr LONG c_LineDrawingBytes = 6 * 4;
constexpr LONG c_ArcDrawingBytes = 9 * 4;
// Beyond this radius a transformed arc is drawn as its chord: device arcs of such circles
// are not drawn faithfully.
constexpr double c_MaxDrawnRadius = 1e8;

// The arc a record describes, or false when the record is refused. Nothing else is touched.
bool ArcFromRecord(const WKSPoint& from, const WKSPoint& to, double a, double b, ULONG flags, ArcImpl* out) {
  // An empty arc is neither the line between its ends nor a point: a word that says both
  // describes no arc. (An interior point beside the empty state is what the interior-point form
  // of an empty arc writes.)
  if ((flags & ArcImpl::FlagEmpty) && (flags & (ArcImpl::FlagLine | ArcImpl::FlagPoint))) return false;
  ArcImpl v;
  v.m_from = from;
  v.m_to = to;
  v.m_center = WKSPoint{a, b};
  v.m_flags = flags & c_FlagBits;
  // Ends that are no points make an empty arc, as they make an empty line.
  if (WKS::IsEmpty(from) || WKS::IsEmpty(to)) v.m_flags |= ArcImpl::FlagEmpty;
  if (v.IsEmpty() || v.IsLine()) {
    // A and B are not used: the arc is empty, or the line between the two given points.
    v.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached | ArcImpl::FlagInterior |
                   ArcImpl::FlagPoint | (v.IsEmpty() ? ArcImpl::FlagLine : 0));
    *out = v;
    return true;
  }
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  // A point arc's angles are its data: the center is the from point, the sweep is kept (with
  // its snaps to 0 and a full turn) and sets the orientation.
  auto pointArc = [&](double fromAngle, double centralAngle) {
    v.m_flags = (v.m_flags & ~ArcImpl::FlagInterior) | ArcImpl::FlagPoint | ArcImpl::FlagRadiusCached;
    v.m_center = from;
    v.m_from = from;
    v.m_to = to;
    v.m_fromAngle = fromAngle;
    v.m_centralAngle = centralAngle;
    v.m_radius = 0;
    v.NormalizeAngles(NumericConstants::TheNaN);
  };
  if (v.IsPoint()) {
    pointArc(a, b);
  } else {
    v.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
    if (v.m_flags & ArcImpl::FlagInterior) {
      const WKSPoint interior{a, b};
      v.ConstructThreePoints(from, interior, to, false);
      v.m_interior = interior;
      v.m_flags |= ArcImpl::FlagInterior;
      // No circle of finite center runs through the three points: the line between the ends.
      if (!v.IsLine() && !v.IsPoint() && !(std::isfinite(v.m_center.X) && std::isfinite(v.m_center.Y))) {
        v.m_center = interior;
        v.m_flags = ArcImpl::FlagLine;
      }
      // Three coinciding points: the point arc its record will say, at the given from point.
      if (v.IsPoint()) pointArc(v.m_fromAngle, v.m_centralAngle);
    }
    // The angles are taken now, so that the ends snap as they will when the arc is read back
    // from the record it writes.
    v.UpdateAngles();
  }
  *out = v;
  return true;
}

void WriteEnds(BYTE*& out, const ArcImpl& v) {
  Drawing::WriteWord(out, Drawing::Rounded(v.m_from.X));
  Drawing::WriteWord(out, Drawing::Rounded(v.m_from.Y));
  Drawing::WriteWord(out, Drawing::Rounded(v.m_to.X));
  Drawing::WriteWord(out, Drawing::Rounded(v.m_to.Y));
}

// The drawing record of an arc in device units as they are; the bytes written, or 0 when
// nothing is drawn (a line or minor arc whose ends fall on one device point).
LONG WriteDrawing(ArcImpl& v, BYTE* out) {
  BYTE* at = out;
  if (v.IsLine()) {
    Drawing::WriteWord(at, c_opLine);
    Drawing::WriteWord(at, 2);
  } else {
    v.UpdateRadius();
    const double r = v.m_radius;
    Drawing::WriteWord(at, v.IsCCW() ? c_opArcCounterClockwise : c_opArcClockwise);
    Drawing::WriteWord(at, Drawing::Rounded(v.m_center.X - r));
    Drawing::WriteWord(at, Drawing::Rounded(v.m_center.Y + r));
    Drawing::WriteWord(at, Drawing::Rounded(v.m_center.X + r));
    Drawing::WriteWord(at, Drawing::Rounded(v.m_center.Y - r));
  }
  BYTE* ends = at;
  WriteEnds(at, v);
  const LONG written = static_cast<LONG>(at - out);
  const bool samePoint = std::memcmp(ends, ends + 8, 8) == 0;
  return samePoint && (v.IsLine() || v.IsMinor()) ? 0 : written;
}

}  // namespace

// ---- Curve record -------------------------------------------------------------------------------

HRESULT Arc::get_KOVASegmentSize(LONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = c_BufferRecordBytes;
  return S_OK;
}

HRESULT Arc::ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids, LONG maxBodyBytes,
                                   BYTE* record, LONG* bytesRead) {
  if (!from || !to || !record) return E_POINTER;
  if (bytesRead) *bytesRead = 0;
  // The room, the type word and the doubles are checked before the arc or its attributes change.
  Shape::Reader reader(record, maxBodyBytes > 0 ? static_cast<size_t>(maxBodyBytes) : 0);
  if (HRESULT hr = ReadCurveRecordType(reader, c_TypeArc, IID_IKOVAShape); FAILED(hr)) return hr;
  double a = 0, b = 0;
  uint32_t flags = 0;
  if (!reader.ReadDouble(a) || !reader.ReadDouble(b) || !reader.ReadUInt32(flags))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  ArcImpl value;
  if (!ArcFromRecord(*from, *to, a, b, flags, &value)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  return vxGuard(this, IID_IKOVASegment, [&]() -> HRESULT {
    SegmentAttributes* attributes = zs || ms || ids ? new SegmentAttributes(zs, ms, ids) : nullptr;
    ReplaceAttributes(attributes);
    m_arc = value;
    if (bytesRead) *bytesRead = c_RecordBytes;
    return S_OK;
  });
}

HRESULT Arc::ExportToKOVASegment(BYTE* record, LONG* bytesWritten) {
  return static_cast<IKOVASegment2*>(this)->ExportToKOVASegment2(0, record, bytesWritten);
}

HRESULT Arc::ExportToKOVASegment2(short option, BYTE* record, LONG* bytesWritten) {
  if (!record || !bytesWritten) return E_POINTER;
  if (*bytesWritten < c_RecordBytes) {
    *bytesWritten = 0;
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  }
  ArcImpl& v = m_arc;
  double a = v.m_center.X, b = v.m_center.Y;
  // The caches are written only where they are data (a point arc's angles): a reader rebuilds
  // them for every other arc, and the record of one arc is then always the same bytes.
  ULONG flags = v.m_flags & ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
  if (v.IsPoint()) {
    flags = v.m_flags;
    a = v.m_fromAngle;
    b = v.m_centralAngle;
  } else if (option == 0 || v.IsEmpty() || v.IsLine()) {
    // The center form; a reader ignores A and B of an empty or a line arc.
    flags &= ~ArcImpl::FlagInterior;
  } else {
    if (!(v.m_flags & ArcImpl::FlagInterior)) {
      const WKSPoint mid = v.QueryPoint(0, 0.5, true);
      // A mid point a reader would refuse (an arc of infinite reach) leaves the center form.
      if (std::isfinite(mid.X) && std::isfinite(mid.Y)) {
        v.m_interior = mid;
        v.m_flags |= ArcImpl::FlagInterior;
      }
    }
    if (v.m_flags & ArcImpl::FlagInterior) {
      a = v.m_interior.X;
      b = v.m_interior.Y;
      flags |= ArcImpl::FlagInterior;
    } else {
      flags &= ~ArcImpl::FlagInterior;
    }
  }
  Shape::Writer writer(record, static_cast<size_t>(c_RecordBytes));
  writer.WriteInt32(c_TypeArc);
  writer.WriteDouble(a);
  writer.WriteDouble(b);
  writer.WriteUInt32(flags);
  *bytesWritten = c_RecordBytes;
  return S_OK;
}

HRESULT Arc::get_MaxDenseSegments(double deviation, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  ArcImpl& v = m_arc;
  if (v.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IKOVASegment);
  *count = 1;
  if (v.IsLine() || v.IsPoint()) return S_OK;
  if (deviation <= 0) {
    *count = 0;
    return Error(E_INVALIDARG, c_msgBadDeviation, 0, IID_IKOVASegment);
  }
  v.UpdateRadius();
  v.UpdateAngles();
  const double sweep = std::fabs(v.m_centralAngle);
  // Steps that divide the full circle, so that arcs of one circle share their vertices; the
  // count stays in double until it is known to fit.
  auto countFor = [sweep](double angle) {
    const double step = c_TwoPi / std::floor(c_TwoPi / angle);
    return std::floor(sweep / step) + 2;
  };
  const ThreadGlobals* globals = GetGlobals();
  double n = 1;
  if (globals->densifyByAngle) {
    n = countFor(deviation);
  } else {
    const double r = v.m_radius;
    if (deviation <= r) n = countFor(Conic2D::ArcFromRadiusAndChordheight(r, deviation) / r);
    const double angular = globals->angularAutoDensifyTolerance;
    // A tolerance that is no positive angle bounds nothing.
    if (angular > 0 && sweep / n > angular) n = countFor(angular);
    n = std::fmax(n, v.IsMinor() ? 2 : 3);
  }
  if (!(n <= Line::c_MaxPieces)) {
    *count = 0;
    return Error(E_INVALIDARG, c_msgBadDeviation, 0, IID_IKOVASegment);
  }
  *count = static_cast<LONG>(n);
  return S_OK;
}

// ---- IWkbSegment: arcs have no well-known binary form ----------------------------------------

HRESULT Arc::get_WkbSegmentSize(LONG*) { return E_NOTIMPL; }
HRESULT Arc::ImportFromWkbSegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) {
  return E_NOTIMPL;
}
HRESULT Arc::ExportToWkbSegment(LONG*, BYTE*) { return E_NOTIMPL; }

// ---- Drawing record -----------------------------------------------------------------------------

LONG Arc::GetWin32ShapeSize() { return c_ArcDrawingBytes; }

HRESULT Arc::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer, short,
                                short*) {
  if (!size || !buffer) return E_POINTER;
  const LONG capacity = *size;
  *size = 0;
  ArcImpl& v = m_arc;
  if (v.IsEmpty() || v.IsPoint()) return S_OK;
  if (!*buffer) return E_POINTER;
  const LONG needed = v.IsLine() ? c_LineDrawingBytes : c_ArcDrawingBytes;
  if (!Drawing::Fits(capacity, needed)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  BYTE* out = *buffer;
  if (!transformation) {
    *size = WriteDrawing(v, out);
    return S_OK;
  }
  if (v.IsLine()) {
    // The transformation rounds into device units itself.
    double xy[4] = {v.m_from.X, v.m_from.Y, v.m_to.X, v.m_to.Y};
    LONG device[4];
    HRESULT hr = Drawing::TransformToDevice(transformation, 2, xy, device);
    if (FAILED(hr)) return hr;
    BYTE* at = out;
    Drawing::WriteWord(at, c_opLine);
    Drawing::WriteWord(at, 2);
    for (LONG word : device) Drawing::WriteWord(at, word);
    *size = device[0] == device[2] && device[1] == device[3] ? 0 : c_LineDrawingBytes;
    return S_OK;
  }
  return vxGuard(this, IID_IWin32Shape, [&]() -> HRESULT {
    // A copy of the value alone, transformed into device units and drawn as it then is.
    Arc* device = new Arc(v, nullptr);
    HRESULT hr = device->Transform(kovaTransformForward, transformation);
    if (SUCCEEDED(hr)) {
      ArcImpl& d = device->Value();
      if (d.IsEmpty() || d.IsPoint()) {  // no finite image, or one device point
        device->Release();
        return S_OK;
      }
      d.m_flags &= ~(ArcImpl::FlagRadiusCached | ArcImpl::FlagAnglesCached);
      d.UpdateRadius();
      if (!(d.m_radius <= c_MaxDrawnRadius)) {
        d.m_flags |= ArcImpl::FlagLine;
      } else {
        d.UpdateAngles();
        // The kind follows this arc's orientation: device axes may mirror it.
        d.m_flags = (d.m_flags & ~ArcImpl::FlagCCW) | (v.m_flags & ArcImpl::FlagCCW);
      }
      *size = WriteDrawing(d, out);
      hr = S_OK;
    }
    device->Release();
    return hr;
  });
}

}  // namespace KOVA

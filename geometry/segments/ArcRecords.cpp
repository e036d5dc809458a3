// The arc's curve record (type 1: two doubles and the flag word, in the center, interior-point
// and point-arc forms), its dense-segment bound and its integer drawing record.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "kernel/Conic.h"

namespace KOVA {

namespace {

constexpr double c_TwoPi = NumericConstants::Pi + NumericConstants::Pi;

// Type word and body. The size a buffer reserves adds the start-vertex index the owning
// polycurve writes before the type word.
constexpr LONG c_RecordBytes = static_cast<LONG>(CurveRecords::c_ArcBytes);
constexpr LONG c_BufferRecordBytes = 4 + c_RecordBytes;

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
  ArcImpl value;
  switch (CurveRecords::DecodeArc(*from, *to, record, maxBodyBytes > 0 ? static_cast<size_t>(maxBodyBytes) : 0,
                                  &value)) {
    case CurveRecords::Decoded::Read: break;
    case CurveRecords::Decoded::WrongType: return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape);
    default: return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  }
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
  CurveRecords::EncodeArc(m_arc, option != 0, record);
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

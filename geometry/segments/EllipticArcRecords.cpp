// The elliptic arc's curve record (type 5: five doubles whose meaning the flag word chooses,
// and the whole flag word; the ends travel in the polycurve's point array), its dense-segment
// count and its integer drawing record (an axis-parallel device arc or a 65-point polyline).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "kernel/Conic.h"

namespace KOVA {

namespace {

// An arc no record of which reads back as itself.
constexpr unsigned short c_msgNoSettledRecord = 61140;
// Type word and body. The size a buffer reserves adds the start-vertex index the owning
// polycurve writes before the type word.
constexpr LONG c_RecordBytes = static_cast<LONG>(CurveRecords::c_EllipticArcBytes);
constexpr LONG c_BufferRecordBytes = 4 + c_RecordBytes;

constexpr int32_t c_opPolyline = 2;
constexpr int32_t c_opArcClockwise = 6;
constexpr int32_t c_opArcCounterClockwise = 7;
constexpr LONG c_PolylinePoints = 65;
constexpr LONG c_LineDrawingBytes = 6 * 4;
constexpr LONG c_PolylineDrawingBytes = (2 + 2 * c_PolylinePoints) * 4;
constexpr LONG c_ArcDrawingBytes = 9 * 4;
// What a caller reserves for any elliptic arc's drawing record, above the largest one.
constexpr LONG c_AnnouncedDrawingBytes = 552;

// n points to device words: through the caller's transformation, else rounded (both saturate).
HRESULT ToDevice(ITransformation* transformation, LONG n, const WKSPoint* points, LONG* device) {
  if (transformation) {
    double xy[2 * c_PolylinePoints];
    for (LONG i = 0; i < n; ++i) {
      xy[2 * i] = points[i].X;
      xy[2 * i + 1] = points[i].Y;
    }
    return Drawing::TransformToDevice(transformation, n, xy, device);
  }
  for (LONG i = 0; i < n; ++i) {
    device[2 * i] = Drawing::Rounded(points[i].X);
    device[2 * i + 1] = Drawing::Rounded(points[i].Y);
  }
  return S_OK;
}

bool SameDevicePoint(const LONG* a, const LONG* b) { return a[0] == b[0] && a[1] == b[1]; }

}  // namespace

// ---- Curve record -------------------------------------------------------------------------------

HRESULT EllipticArc::get_KOVASegmentSize(LONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = c_BufferRecordBytes;
  return S_OK;
}

HRESULT EllipticArc::ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                           LONG maxBodyBytes, BYTE* record, LONG* bytesRead) {
  if (!from || !to || !record) return E_POINTER;
  if (bytesRead) *bytesRead = 0;
  // The room is checked before a byte is read or the arc changes.
  if (maxBodyBytes < c_RecordBytes) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVAShape);
  // A record of another segment changes nothing, as it changes no other segment.
  int32_t type = 0;
  if (!CurveRecords::TypeOf(record, static_cast<size_t>(maxBodyBytes), &type) ||
      type != CurveRecords::c_TypeEllipticArc)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape);
  // The tolerance scope and the attribute record allocate: all of it inside the guard.
  return vxGuard(this, IID_IKOVASegment, [&]() -> HRESULT {
    EllipticArcImpl value;
    CurveRecords::Decoded answer;
    {
      // Read under the arc's own tolerance when the caller has none in force; the value falls
      // back to its size over SULIMIT when that is missing too.
      ToleranceScope scope(SpatialReference(), false, 0);
      answer = CurveRecords::DecodeEllipticArc(*from, *to, record, static_cast<size_t>(maxBodyBytes), &value);
    }
    // Undefined flag bits, or values or ends that are no numbers: refused, the arc unchanged.
    if (answer != CurveRecords::Decoded::Read && answer != CurveRecords::Decoded::Inconsistent) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVAShape);
    if (answer == CurveRecords::Decoded::Inconsistent) {
      // The record was read but describes no arc: the arc is empty, as the record left it.
      static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
      SetEmpty();
      return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVAShape);
    }
    SegmentAttributes* attributes = zs || ms || ids ? new SegmentAttributes(zs, ms, ids) : nullptr;
    ReplaceAttributes(attributes);
    m_arc = value;
    if (bytesRead) *bytesRead = c_RecordBytes;
    return S_OK;
  });
}

HRESULT EllipticArc::ExportToKOVASegment(BYTE* record, LONG* bytesWritten) {
  return static_cast<IKOVASegment2*>(this)->ExportToKOVASegment2(0, record, bytesWritten);
}

// One form per state: the option has nothing to choose.
HRESULT EllipticArc::ExportToKOVASegment2(short, BYTE* record, LONG* bytesWritten) {
  if (!record || !bytesWritten) return E_POINTER;
  return ExportRecordBetween(m_arc.m_from, m_arc.m_to, record, bytesWritten);
}

HRESULT EllipticArc::ExportRecordBetween(const WKSPoint& from, const WKSPoint& to, BYTE* record, LONG* bytesWritten) {
  if (!record || !bytesWritten) return E_POINTER;
  if (*bytesWritten < c_RecordBytes) {
    *bytesWritten = 0;
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  }
  // The tolerance scopes allocate: inside the guard.
  return vxGuard(this, IID_IKOVASegment, [&]() -> HRESULT {
    // Moved onto these ends as a client moving both would have it, and written under the
    // tolerance the import reads under: the arc's own when the caller has none in force, else
    // its size over SULIMIT (the value's fallback). The record is the one the import settles
    // on between these ends, so that what is written reads back to these bytes.
    ToleranceScope scope(SpatialReference(), false, 0);
    const EllipticArcImpl value = CurveRecords::EllipticArcBetween(m_arc, from, to);
    const bool settled = CurveRecords::EncodeEllipticArc(value, from, to, record);
    if (!settled) {
      *bytesWritten = 0;
      return Error(VX_E_BAD_VALUE, c_msgNoSettledRecord, 0, IID_IKOVASegment);
    }
    *bytesWritten = c_RecordBytes;
    return S_OK;
  });
}

HRESULT EllipticArc::get_MaxDenseSegments(double maxDeviation, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (maxDeviation <= 0) return Error(E_INVALIDARG, c_msgBadDeviation, 0, IID_IKOVASegment);
  const EllipticArcImpl& v = m_arc;
  if (v.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IKOVASegment);
  if (v.IsPoint()) {
    *count = 1;
    return S_OK;
  }
  if (v.IsLine()) {
    *count = 3;
    return S_OK;
  }
  v.UpdateAxesLite();
  ToleranceScope scope(SpatialReference(), 2 * v.m_semiMajor, false, 0);
  v.UpdateVs();
  const double sweep = std::fabs(v.m_centralV);
  // The count stays in double until it is known to fit.
  double n = 0;
  if (GetGlobals()->densifyByAngle) {
    n = std::ceil(sweep / maxDeviation);
  } else {
    v.UpdateAxesClassic();
    const double a = v.m_semiMajor;
    if (a >= maxDeviation) n = 2 * std::ceil(a * sweep / Conic2D::ArcFromRadiusAndChordheight(a, maxDeviation)) + 16;
    n = std::fmax(n, v.IsMinor() ? 2 : 3);
  }
  if (!(n <= Line::c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  *count = static_cast<LONG>(n);
  return S_OK;
}

// ---- Drawing record -----------------------------------------------------------------------------

LONG EllipticArc::GetWin32ShapeSize() { return c_AnnouncedDrawingBytes; }

HRESULT EllipticArc::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer, short,
                                        short*) {
  if (!size || !buffer) return E_POINTER;
  const LONG capacity = *size;
  *size = 0;
  const EllipticArcImpl& v = m_arc;
  if (v.IsEmpty() || v.IsPoint()) return S_OK;
  if (!*buffer) return E_POINTER;
  v.UpdateAxesLite();
  ToleranceScope scope(SpatialReference(), 2 * v.m_semiMajor, false, 0);
  v.UpdateVs();
  const double t = Vector2D::ToleranceInForce(0);
  const WKSPoint chord = WKS::Sub(v.m_to, v.m_from);
  if (v.IsMinor() && std::fabs(chord.X) + std::fabs(chord.Y) <= t) return S_OK;
  auto fits = [&](LONG needed) -> HRESULT {
    return Drawing::Fits(capacity, needed) ? S_OK : Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  };
  BYTE* at = *buffer;
  const WKSPoint ends[2] = {v.m_from, v.m_to};
  LONG deviceEnds[4] = {};
  if (v.IsLine()) {
    if (HRESULT hr = fits(c_LineDrawingBytes); FAILED(hr)) return hr;
    if (HRESULT hr = ToDevice(transformation, 2, ends, deviceEnds); FAILED(hr)) return hr;
    Drawing::WriteWord(at, c_opPolyline);
    Drawing::WriteWord(at, 2);
    for (LONG word : deviceEnds) Drawing::WriteWord(at, word);
    *size = SameDevicePoint(deviceEnds, deviceEnds + 2) ? 0 : c_LineDrawingBytes;
    return S_OK;
  }
  v.NormalizeRotation();
  v.UpdateTrig();
  // The device direction of the major axis.
  double phi = 0;
  if (transformation) {
    const WKSPoint axis[2] = {v.m_center, {v.m_center.X + v.m_semiMajor, v.m_center.Y}};
    LONG device[4] = {};
    if (HRESULT hr = ToDevice(transformation, 2, axis, device); FAILED(hr)) return hr;
    const double dx = static_cast<double>(device[2]) - device[0], dy = static_cast<double>(device[3]) - device[1];
    if (std::fabs(dx) + std::fabs(dy) <= t) return S_OK;
    phi = std::atan2(dy, dx);
  }
  v.UpdateAxesClassic();
  const double a = v.m_semiMajor, b = v.m_semiMinor;
  const double theta = phi + v.m_rotation, s = std::fabs(std::sin(theta)), c = std::fabs(std::cos(theta));
  const bool vertical = c * a <= t && (1 - s) * a <= t;
  const bool horizontal = s * a <= t && (1 - c) * a <= t;
  if (!vertical && !horizontal) {
    if (HRESULT hr = fits(c_PolylineDrawingBytes); FAILED(hr)) return hr;
    v.UpdateEllipseEnd(false);
    WKSPoint points[c_PolylinePoints];
    points[0] = v.m_from;
    points[c_PolylinePoints - 1] = v.m_to;
    v.GenerateDenseApproximation(false, v.m_fromV, v.m_centralV, 0, true, c_PolylinePoints, points, nullptr);
    LONG device[2 * c_PolylinePoints] = {};
    if (HRESULT hr = ToDevice(transformation, c_PolylinePoints, points, device); FAILED(hr)) return hr;
    Drawing::WriteWord(at, c_opPolyline);
    Drawing::WriteWord(at, c_PolylinePoints);
    for (LONG word : device) Drawing::WriteWord(at, word);
    *size = c_PolylineDrawingBytes;
    return S_OK;
  }
  if (HRESULT hr = fits(c_ArcDrawingBytes); FAILED(hr)) return hr;
  LONG box[4] = {};
  if (transformation) {
    WKSPoint corners[2] = {{-a, b}, {a, -b}};
    for (WKSPoint& p : corners) v.TransformFromEllipseStd(p);
    LONG device[4] = {};
    if (HRESULT hr = ToDevice(transformation, 2, corners, device); FAILED(hr)) return hr;
    box[0] = std::min(device[0], device[2]);
    box[1] = std::max(device[1], device[3]);
    box[2] = std::max(device[0], device[2]);
    box[3] = std::min(device[1], device[3]);
  } else {
    const double halfX = vertical ? b : a, halfY = vertical ? a : b;
    const WKSPoint& o = v.m_center;
    box[0] = Drawing::Rounded(o.X - halfX);
    box[1] = Drawing::Rounded(o.Y + halfY);
    box[2] = Drawing::Rounded(o.X + halfX);
    box[3] = Drawing::Rounded(o.Y - halfY);
  }
  if (HRESULT hr = ToDevice(transformation, 2, ends, deviceEnds); FAILED(hr)) return hr;
  Drawing::WriteWord(at, v.IsCCW() ? c_opArcCounterClockwise : c_opArcClockwise);
  for (LONG word : box) Drawing::WriteWord(at, word);
  for (LONG word : deviceEnds) Drawing::WriteWord(at, word);
  *size = v.IsMinor() && SameDevicePoint(deviceEnds, deviceEnds + 2) ? 0 : c_ArcDrawingBytes;
  return S_OK;
}

}  // namespace KOVA

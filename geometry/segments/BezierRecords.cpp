// The Bezier curve's curve record (type 4: the two inner control points; the ends travel in the
// polycurve's point array) and its integer drawing record (kind 8: the four control points).
#include <cmath>
#include <cstdint>

#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/segments/BezierCurve.h"

namespace KOVA {

namespace {

// Type word and body. The size a buffer reserves adds the start-vertex index the owning
// polycurve writes before the type word.
constexpr LONG c_RecordBytes = static_cast<LONG>(CurveRecords::c_BezierBytes);
constexpr LONG c_BufferRecordBytes = 4 + c_RecordBytes;

constexpr int32_t c_opBezier = 8;
constexpr LONG c_DrawingBytes = 10 * 4;

}  // namespace

// ---- Curve record -------------------------------------------------------------------------------

HRESULT BezierCurve::get_KOVASegmentSize(LONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = c_BufferRecordBytes;
  return S_OK;
}

HRESULT BezierCurve::ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                           LONG maxBodyBytes, BYTE* record, LONG* bytesRead) {
  if (!from || !to || !record) return E_POINTER;
  if (bytesRead) *bytesRead = 0;
  // The room, the type word and the body are checked before the curve or its attributes change.
  // Classified with the tolerance the caller has in force.
  BezierCurveImpl value;
  switch (CurveRecords::DecodeBezier(*from, *to, record, maxBodyBytes > 0 ? static_cast<size_t>(maxBodyBytes) : 0,
                                     &value)) {
    case CurveRecords::Decoded::Read: break;
    case CurveRecords::Decoded::WrongType: return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVASegment);
    default: return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  }
  return vxGuard(this, IID_IKOVASegment, [&]() -> HRESULT {
    SegmentAttributes* attributes = zs || ms || ids ? new SegmentAttributes(zs, ms, ids) : nullptr;
    ReplaceAttributes(attributes);
    m_curve = value;
    if (bytesRead) *bytesRead = c_RecordBytes;
    return S_OK;
  });
}

HRESULT BezierCurve::ExportToKOVASegment(BYTE* record, LONG* bytesWritten) {
  return static_cast<IKOVASegment2*>(this)->ExportToKOVASegment2(0, record, bytesWritten);
}

// One form only: the option has nothing to choose. An empty curve writes its inner control
// points as they are; a reader takes the ends from the caller in any case.
HRESULT BezierCurve::ExportToKOVASegment2(short, BYTE* record, LONG* bytesWritten) {
  if (!record || !bytesWritten) return E_POINTER;
  if (*bytesWritten < c_RecordBytes) {
    *bytesWritten = 0;
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  }
  CurveRecords::EncodeBezier(m_curve, record);
  *bytesWritten = c_RecordBytes;
  return S_OK;
}

// ---- Drawing record -----------------------------------------------------------------------------

LONG BezierCurve::GetWin32ShapeSize() { return m_curve.IsEmpty() ? 0 : c_DrawingBytes; }

HRESULT BezierCurve::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer, short,
                                        short*) {
  if (!size || !buffer) return E_POINTER;
  const LONG capacity = *size;
  *size = 0;
  if (m_curve.IsEmpty() || m_curve.IsPoint()) return S_OK;
  if (!*buffer) return E_POINTER;
  if (!Drawing::Fits(capacity, c_DrawingBytes)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  const WKSPoint* P = m_curve.m_controlPoints;
  LONG device[8] = {};
  if (transformation) {
    double xy[8] = {P[0].X, P[0].Y, P[1].X, P[1].Y, P[2].X, P[2].Y, P[3].X, P[3].Y};
    HRESULT hr = Drawing::TransformToDevice(transformation, 4, xy, device);
    if (FAILED(hr)) return hr;
  } else {
    for (int i = 0; i < 4; ++i) {
      device[2 * i] = Drawing::Rounded(P[i].X);
      device[2 * i + 1] = Drawing::Rounded(P[i].Y);
    }
  }
  BYTE* at = *buffer;
  Drawing::WriteWord(at, c_opBezier);
  Drawing::WriteWord(at, 4);
  for (LONG word : device) Drawing::WriteWord(at, word);
  bool onePoint = true;
  for (int i = 1; i < 4; ++i) onePoint = onePoint && device[2 * i] == device[0] && device[2 * i + 1] == device[1];
  *size = onePoint ? 0 : c_DrawingBytes;
  return S_OK;
}

}  // namespace KOVA

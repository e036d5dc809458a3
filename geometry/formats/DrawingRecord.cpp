/*
 * Builds device records by appending 32-bit words; WriteWord moves the pointer it is given, so the
 * order of calls is the layout of the record. Doubles are turned into integers either here or by
 * TransformToDevice, whose results the WriteDevice functions copy unchanged. No writer knows the
 * size of its buffer, so the room must be checked before the call.
 */
#include "geometry/formats/DrawingRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/WKSOps.h"

namespace KOVA::Drawing {

int32_t Truncated(double c) { return WKS::SaturatingInt32(c); }

// Not c + 0.5 truncated: that sum rounds up to 1 for the largest double below one half.
int32_t Rounded(double c) { return WKS::SaturatingInt32(std::round(c)); }

// Taking the pointer by reference lets successive calls continue where the last one stopped;
// memcpy allows any alignment.
void WriteWord(BYTE*& out, int32_t word) {
  // The platform is little-endian, as the record is.
  std::memcpy(out, &word, 4);
  out += 4;
}

void WritePoint(BYTE* out, double x, double y) {
  WriteWord(out, Truncated(x));
  WriteWord(out, Truncated(y));
}

void WriteEnd(BYTE* out) { WriteWord(out, c_opEnd); }

void WriteRectangle(BYTE* out, const WKSEnvelope& box) {
  // Corners are truncated first and put in order afterwards by WriteDeviceRectangle.
  const LONG corners[4] = {Truncated(box.XMin), Truncated(box.YMin), Truncated(box.XMax), Truncated(box.YMax)};
  WriteDeviceRectangle(out, corners);
}

HRESULT TransformToDevice(ITransformation* transformation, LONG n, double* xy, LONG* device) {
  if (!transformation || !xy || !device) return E_POINTER;
  // A negative n clears nothing; n = 3 clears six values.
  std::fill(device, device + 2 * static_cast<size_t>(n > 0 ? n : 0), 0);
  HRESULT hr = transformation->TransformPointsFI(kovaTransformForward, n, xy, device);
  // Other success codes become S_OK.
  return FAILED(hr) ? hr : S_OK;
}

void WriteDevicePoint(BYTE* out, const LONG* xy) {
  WriteWord(out, xy[0]);
  WriteWord(out, xy[1]);
}

void WriteDeviceRectangle(BYTE* out, const LONG* corners) {
  WriteWord(out, c_opRectangle);
  WriteWord(out, std::min(corners[0], corners[2]));
  WriteWord(out, std::min(corners[1], corners[3]));
  WriteWord(out, std::max(corners[0], corners[2]));
  WriteWord(out, std::max(corners[1], corners[3]));
  WriteWord(out, c_opEnd);
}

void WriteDevicePolyPoints(BYTE* out, LONG n, const LONG* xy) {
  WriteWord(out, c_opPolyPoints);
  WriteWord(out, n);
  // n counts pairs: n = 3 copies 6 words, and the record takes 4 + 4 + 24 + 4 = 36 bytes, as
  // PolyPointsSize(3) says.
  for (LONG i = 0; i < 2 * n; ++i) WriteWord(out, xy[i]);
  WriteWord(out, c_opEnd);
}

}  // namespace KOVA::Drawing

#include "geometry/formats/DrawingRecord.h"

#include <cstring>

#include "kernel/WKSOps.h"

namespace KOVA::Drawing {

int32_t Truncated(double c) { return WKS::SaturatingInt32(c); }

int32_t Rounded(double c) { return WKS::SaturatingInt32(c > 0 ? c + 0.5 : c - 0.5); }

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
  WriteWord(out, c_opRectangle);
  WriteWord(out, Truncated(box.XMin));
  WriteWord(out, Truncated(box.YMin));
  WriteWord(out, Truncated(box.XMax));
  WriteWord(out, Truncated(box.YMax));
  WriteWord(out, c_opEnd);
}

}  // namespace KOVA::Drawing

// Surface normals and 2D texture coordinates packed into one double, so that a vertex
// attribute of one double (the measure) can carry both. The normal and the texture coordinate
// use different bits: packing one keeps the other.
//
// The 64-bit pattern is read as two 32-bit halves. High half: bit 0 the normal's Z sign, bits
// 1-9 the X index trunc((x + 1) * 255), bits 10-18 the Y index, bit 20 the normal marker, bit 21
// the texture marker; bits 22-30 must be 0 for a marker to count (which keeps a packed value a
// tiny number, far from ordinary measures). Low half: the S index trunc((s + 1) * 21000) in bits
// 0-15, the T index in bits 16-31. Indexes keep their low bits only, so values outside
// [-1, 1] (normals) and [-1, 2.12] (textures) wrap.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA {

class PropertyEncoding3D {
 public:
  // Rewrites the normal bits of *packed; the rest stays. The components are used as given, not
  // normalised. A null packed: E_POINTER; a non-finite component: E_INVALIDARG, nothing written.
  static HRESULT s_PackNormal(double x, double y, double z, double* packed);
  // S_OK with the normal when the value carries one, else S_FALSE with x, y, z untouched;
  // isNormal (may be null) gets -1 or 0. Index pairs outside the unit circle come back
  // normalised in XY with Z 0.
  static HRESULT s_UnPackNormal(double packed, double* x, double* y, double* z, short* isNormal);
  // Rewrites the low half and sets the texture marker; the rest of the high half stays.
  static HRESULT s_PackTexture2D(double s, double t, double* packed);
  static HRESULT s_UnPackTexture2D(double packed, double* s, double* t, short* isTexture);
};

}  // namespace KOVA

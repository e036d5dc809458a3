/*
 * Overlays two independent payloads on the bit pattern of one double. Each packer reads the
 * caller's double, replaces its own field, sets its own marker and writes the value back, so the
 * double must be initialised first and the two packers may run in either order. The unpackers
 * check the marker before they decode. Bits 22-30 are left as found, so a packed result reads back
 * only if the incoming double had them clear, as 0.0 does.
 */
#include "kernel/PropertyEncoding3D.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace KOVA {

namespace {

constexpr uint32_t c_NormalMarker = 1u << 20;
constexpr uint32_t c_TextureMarker = 1u << 21;
constexpr uint32_t c_MustBeZero = 0x1FFu << 22;  // bits 22-30 of the high half
constexpr uint32_t c_NormalBits = 0x7FFFFu;      // Z sign and both 9-bit indexes
constexpr double c_NormalScale = 255.0;
constexpr double c_TextureScale = 21000.0;

uint32_t High(double v) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(v) >> 32); }
uint32_t Low(double v) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(v)); }
double Join(uint32_t high, uint32_t low) {
  return std::bit_cast<double>((static_cast<uint64_t>(high) << 32) | low);
}

// trunc((v + 1) * scale) keeping its low bits, as two's complement does for negative values.
uint32_t Index(double v, double scale, uint32_t mask) {
  // The index is truncated, not rounded: v = 0.5 with scale 255 gives 382, which unpacks as about
  // 0.498.
  double scaled = std::trunc((v + 1.0) * scale);
  // Finite inputs of any size wrap rather than overflow the conversion.
  double wrapped = std::fmod(scaled, 4294967296.0);
  int64_t i = static_cast<int64_t>(wrapped);
  return static_cast<uint32_t>(i) & mask;
}

// Ordinary numbers can have the marker bits set too: 1.0 has the high half 0x3FF00000, and only
// the check on bits 22-30 rejects it.
bool Marked(uint32_t high, uint32_t marker) { return (high & marker) != 0 && (high & c_MustBeZero) == 0; }

}  // namespace

HRESULT PropertyEncoding3D::s_PackNormal(double x, double y, double z, double* packed) {
  if (!packed) return E_POINTER;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return E_INVALIDARG;
  uint32_t bits = (z < 0 ? 1u : 0u) | (Index(x, c_NormalScale, 0x1FF) << 1) |
                  (Index(y, c_NormalScale, 0x1FF) << 10);
  uint32_t high = (High(*packed) & ~c_NormalBits) | bits | c_NormalMarker;
  *packed = Join(high, Low(*packed));
  return S_OK;
}

HRESULT PropertyEncoding3D::s_UnPackNormal(double packed, double* x, double* y, double* z, short* isNormal) {
  if (!x || !y || !z) return E_POINTER;
  uint32_t high = High(packed);
  if (!Marked(high, c_NormalMarker)) {
    if (isNormal) *isNormal = 0;
    return S_FALSE;
  }
  double nx = ((high >> 1) & 0x1FF) / c_NormalScale - 1.0;
  double ny = ((high >> 10) & 0x1FF) / c_NormalScale - 1.0;
  double s = nx * nx + ny * ny;
  double nz = 0.0;
  // The size of Z is not stored; it is rebuilt from unit length and takes the packed sign. x = y =
  // 1 gives s = 2, which allows no such Z, so X and Y are scaled to about 0.707 each.
  if (s < 1.0) {
    nz = std::sqrt(1.0 - s);
    if (high & 1u) nz = -nz;
  } else {
    double r = std::sqrt(s);
    nx /= r;
    ny /= r;
  }
  *x = nx;
  *y = ny;
  *z = nz;
  if (isNormal) *isNormal = -1;
  return S_OK;
}

HRESULT PropertyEncoding3D::s_PackTexture2D(double s, double t, double* packed) {
  if (!packed) return E_POINTER;
  if (!std::isfinite(s) || !std::isfinite(t)) return E_INVALIDARG;
  uint32_t low = Index(s, c_TextureScale, 0xFFFF) | (Index(t, c_TextureScale, 0xFFFF) << 16);
  *packed = Join(High(*packed) | c_TextureMarker, low);
  return S_OK;
}

HRESULT PropertyEncoding3D::s_UnPackTexture2D(double packed, double* s, double* t, short* isTexture) {
  if (!s || !t) return E_POINTER;
  if (!Marked(High(packed), c_TextureMarker)) {
    if (isTexture) *isTexture = 0;
    return S_FALSE;
  }
  uint32_t low = Low(packed);
  *s = (low & 0xFFFF) / c_TextureScale - 1.0;
  *t = (low >> 16) / c_TextureScale - 1.0;
  if (isTexture) *isTexture = -1;
  return S_OK;
}

}  // namespace KOVA

// Multipatch shape buffers laid out byte by byte from a description, for tests that check
// what the library reads and writes against the format itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vxtest {
inline namespace multipatch_bytes_h {

struct MultiPatchLayout {
  struct Part {
    int32_t start;
    int32_t descriptor;  // kind in bits 0-3, priority 10-15, material 16-31
  };
  std::vector<Part> parts;
  std::vector<double> xyz;  // X, Y, Z per point
  bool ms = false;
  bool ids = false;
  bool normals = false;
  int32_t textureDimension = 0;  // 0: no texture block
  int32_t textureCount = 0;
  std::vector<uint8_t> material;  // the material data; empty: no material block
  int32_t materialCount = 0;
  std::vector<int32_t> materialOffsets;  // materialCount + 1 entries

  // Two materials: a colour, a transparency and back-face culling; a texture shared with none.
  void TwoMaterials() {
    material = {1, 0x10, 0x20, 0x30, 3, 0x28, 6, 5, 0xFF, 0xFF, 0xFF, 0xFF};
    materialCount = 2;
    materialOffsets = {0, 7, 12};
  }

  int32_t Points() const { return static_cast<int32_t>(xyz.size() / 3); }
};

class ByteWriter {
 public:
  void Int(int32_t v) { Raw(&v, 4); }
  void Double(double v) { Raw(&v, 8); }
  void Float(float v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  std::vector<uint8_t> bytes;
};

inline uint32_t MultiPatchTypeWord(const MultiPatchLayout& s) {
  uint32_t t = 0x80000000u | 54;
  if (s.ms) t |= 0x40000000u;
  if (s.ids) t |= 0x10000000u;
  if (s.normals) t |= 0x08000000u;
  if (s.textureDimension) t |= 0x04000000u;
  if (!s.material.empty()) t |= 0x01000000u;
  return t;
}

// The current, unpacked form of the description; values are derived from the point index so
// that every section's bytes differ.
inline std::vector<uint8_t> CurrentForm(const MultiPatchLayout& s) {
  ByteWriter w;
  const int32_t n = s.Points();
  w.Int(static_cast<int32_t>(MultiPatchTypeWord(s)));
  double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN, zmin = NAN, zmax = NAN;
  for (int32_t i = 0; i < n; ++i) {
    const double x = s.xyz[3 * i], y = s.xyz[3 * i + 1], z = s.xyz[3 * i + 2];
    xmin = i ? std::fmin(xmin, x) : x;
    ymin = i ? std::fmin(ymin, y) : y;
    xmax = i ? std::fmax(xmax, x) : x;
    ymax = i ? std::fmax(ymax, y) : y;
    zmin = i ? std::fmin(zmin, z) : z;
    zmax = i ? std::fmax(zmax, z) : z;
  }
  w.Double(xmin);
  w.Double(ymin);
  w.Double(xmax);
  w.Double(ymax);
  w.Int(static_cast<int32_t>(s.parts.size()));
  w.Int(n);
  for (const auto& p : s.parts) w.Int(p.start);
  for (const auto& p : s.parts) w.Int(p.descriptor);
  for (int32_t i = 0; i < n; ++i) {
    w.Double(s.xyz[3 * i]);
    w.Double(s.xyz[3 * i + 1]);
  }
  w.Double(zmin);
  w.Double(zmax);
  for (int32_t i = 0; i < n; ++i) w.Double(s.xyz[3 * i + 2]);
  w.Int(s.ms ? n : 0);
  if (s.ms && n) {
    w.Double(0.5);
    w.Double(0.5 + n - 1);
    for (int32_t i = 0; i < n; ++i) w.Double(0.5 + i);
  }
  w.Int(s.ids ? n : 0);
  if (s.ids)
    for (int32_t i = 0; i < n; ++i) w.Int(100 + i);
  w.Int(s.normals ? n : 0);
  if (s.normals)
    for (int32_t i = 0; i < n; ++i) {
      w.Float(0.0f);
      w.Float(0.6f);
      w.Float(0.8f);
    }
  if (s.textureDimension) {
    w.Int(s.textureCount);
    w.Int(s.textureDimension);
    int32_t perPart = s.parts.empty() ? 0 : s.textureCount / static_cast<int32_t>(s.parts.size());
    for (size_t i = 0; i < s.parts.size(); ++i) w.Int(static_cast<int32_t>(i) * perPart);
    for (int32_t i = 0; i < s.textureDimension * s.textureCount; ++i) w.Float(0.25f * static_cast<float>(i));
  } else {
    w.Int(0);
  }
  if (!s.material.empty()) {
    w.Int(s.materialCount);
    w.Int(3);
    for (int32_t offset : s.materialOffsets) w.Int(offset);
    w.Raw(s.material.data(), s.material.size());
  } else {
    w.Int(0);
  }
  return w.bytes;
}

// A strip of 4 points, a fan of 4 and a ring of 5 (closed), all Z.
inline MultiPatchLayout ThreeParts() {
  MultiPatchLayout s;
  s.parts = {{0, 0}, {4, 1}, {8, 4}};
  s.xyz = {0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4,  //
           5, 5, 0, 6, 5, 0, 6, 6, 1, 5, 6, 1,  //
           10, 0, 2, 12, 0, 2, 12, 2, 2, 10, 2, 2, 10, 0, 2};
  return s;
}

inline int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
inline void PutInt32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline double DoubleAt(const std::vector<uint8_t>& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
inline void PutDouble(std::vector<uint8_t>& b, size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }

}  // namespace multipatch_bytes_h

// The unit cube [0, 1]^3 shifted by (dx, dy, dz), as one triangles part (12 triangles).
inline MultiPatchLayout CubeLayout(double dx, double dy, double dz) {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  MultiPatchLayout s;
  s.parts = {{0, 6}};
  for (const auto& f : faces)
    for (int k : f) s.xyz.insert(s.xyz.end(), {c[k][0] + dx, c[k][1] + dy, c[k][2] + dz});
  return s;
}

}  // namespace vxtest

// Polyline and polygon shape buffers built byte by byte, for tests that read or write them
// (unit and client tests alike: no library headers).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vxtest {
inline namespace poly_shape_bytes_h {

inline constexpr uint32_t kZ = 0x80000000u, kM = 0x40000000u, kCurves = 0x20000000u, kIDs = 0x10000000u;

// The size of each curve record kind, its vertex index and type word included.
inline constexpr int kArcRecord = 28, kBezierRecord = 40, kEllipticRecord = 52;

struct Form {
  uint32_t type = 3;
  double box[4] = {0, 0, 0, 0};
  std::vector<int32_t> parts;
  std::vector<double> xy;  // x0 y0 x1 y1 ...
  bool z = false, m = false, curves = false, ids = false;
  double zRange[2] = {0, 0}, mRange[2] = {0, 0};
  std::vector<double> zs, ms;
  std::vector<unsigned char> records;  // the curve records after the count word
  int32_t curveCount = 0;
  std::vector<int32_t> idValues;
};

class Bytes {
 public:
  std::vector<unsigned char> data;
  void U32(uint32_t v) { Put(&v, 4); }
  void I32(int32_t v) { Put(&v, 4); }
  void D(double v) { Put(&v, 8); }
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    data.insert(data.end(), b, b + n);
  }
};

inline std::vector<unsigned char> Build(const Form& f) {
  Bytes b;
  b.U32(f.type);
  for (double v : f.box) b.D(v);
  b.I32(static_cast<int32_t>(f.parts.size()));
  b.I32(static_cast<int32_t>(f.xy.size() / 2));
  for (int32_t s : f.parts) b.I32(s);
  for (double v : f.xy) b.D(v);
  if (f.z) {
    b.D(f.zRange[0]);
    b.D(f.zRange[1]);
    for (double v : f.zs) b.D(v);
  }
  if (f.m) {
    b.D(f.mRange[0]);
    b.D(f.mRange[1]);
    for (double v : f.ms) b.D(v);
  }
  if (f.curves) {
    b.I32(f.curveCount);
    b.Put(f.records.data(), f.records.size());
  }
  if (f.ids)
    for (int32_t v : f.idValues) b.I32(v);
  return b.data;
}

// Curve records: the arc in its center form (flags 0), the Bezier by its two control points.
inline void AddArc(Form& f, int32_t index, double cx, double cy, uint32_t flags = 0) {
  Bytes b;
  b.I32(index);
  b.I32(1);
  b.D(cx);
  b.D(cy);
  b.U32(flags);
  f.records.insert(f.records.end(), b.data.begin(), b.data.end());
  ++f.curveCount;
}

inline void AddBezier(Form& f, int32_t index, double x1, double y1, double x2, double y2) {
  Bytes b;
  b.I32(index);
  b.I32(4);
  b.D(x1);
  b.D(y1);
  b.D(x2);
  b.D(y2);
  f.records.insert(f.records.end(), b.data.begin(), b.data.end());
  ++f.curveCount;
}

// Five doubles and the flag word, as the elliptic arc writes them.
inline void AddEllipticArc(Form& f, int32_t index, const double (&d)[5], uint32_t flags) {
  Bytes b;
  b.I32(index);
  b.I32(5);
  for (double v : d) b.D(v);
  b.U32(flags);
  f.records.insert(f.records.end(), b.data.begin(), b.data.end());
  ++f.curveCount;
}

// The square [0, 2] x [-2, 0] whose top edge is a half circle below (1, 0) from (0, 0) to
// (2, 0), then three straight edges home; with IDs 1, 0, 0, 2, 1 when asked.
inline Form HalfDiscSquare(bool ids = false) {
  Form f;
  f.type = 51 | kCurves | (ids ? kIDs : 0);
  f.box[0] = 0, f.box[1] = -2, f.box[2] = 2, f.box[3] = 0;
  f.parts = {0};
  f.xy = {0, 0, 2, 0, 2, -2, 0, -2, 0, 0};
  f.curves = true;
  AddArc(f, 0, 1, 0, 8 | 16);
  if (ids) {
    f.ids = true;
    f.idValues = {1, 0, 0, 2, 1};
  }
  return f;
}

inline void PutI32(std::vector<unsigned char>& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
inline void PutU32(std::vector<unsigned char>& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
inline double GetD(const std::vector<unsigned char>& bytes, size_t at) {
  double v;
  std::memcpy(&v, &bytes[at], 8);
  return v;
}

// The shape buffer (type 3 polyline, 5 polygon) of plain parts, each a sequence of points with
// X and Y, its box taken from them.
template <class Parts>
inline std::vector<unsigned char> BuildParts(uint32_t type, const Parts& parts) {
  Form f;
  f.type = type;
  f.box[0] = f.box[1] = 1e300;
  f.box[2] = f.box[3] = -1e300;
  for (const auto& part : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const auto& p : part) {
      f.xy.push_back(p.X);
      f.xy.push_back(p.Y);
      f.box[0] = p.X < f.box[0] ? p.X : f.box[0];
      f.box[1] = p.Y < f.box[1] ? p.Y : f.box[1];
      f.box[2] = p.X > f.box[2] ? p.X : f.box[2];
      f.box[3] = p.Y > f.box[3] ? p.Y : f.box[3];
    }
  }
  return Build(f);
}

}  // namespace poly_shape_bytes_h
}  // namespace vxtest

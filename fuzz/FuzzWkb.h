// What an accepted well-known binary form holds, decoded here on its own, beside what the
// geometry that took it holds: its shape buffer (NaN kept) must carry the same parts, X and Y
// bit for bit, and the Z and M the form carries as the shape buffer's readers take them; that
// shape buffer loaded into a new geometry writes the same bytes again. The library writes WKB
// two-dimensional, so a round trip through its own WKB alone would not see a lost Z or M.
#pragma once

#include "FuzzForms.h"

namespace vxfuzz {

struct WkbVertex {
  double x, y, z, m;
};

// The parts of a form (a point each for the point forms) with their vertices.
struct WkbContent {
  bool z = false, m = false;
  std::vector<int> parts;
  std::vector<WkbVertex> vertices;
  size_t end = 0;
};

class WkbDecoder {
 public:
  WkbDecoder(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // Decodes the form the library accepted; aborts where it cannot be one.
  WkbContent Decode() {
    WkbContent c;
    uint32_t type = Header(&c.z, &c.m, true);
    if (type == 1) {
      Vertex(c, true);
    } else if (type == 4 || type == 5 || type == 6) {
      const uint32_t n = U32();
      for (uint32_t i = 0; i < n; ++i) {
        bool z = false, m = false;
        const uint32_t member = Header(&z, &m, false);
        Check(member == type - 3 && z == c.z && m == c.m);
        Member(c, member);
      }
    } else {
      Member(c, type);
    }
    c.end = m_at;
    return c;
  }

 private:
  uint32_t Header(bool* z, bool* m, bool outer) {
    Check(m_at < m_size && m_data[m_at] <= 1);
    m_big = m_data[m_at++] == 0;
    const uint32_t word = U32();
    const uint32_t low = word & 0x1FFFFFFF, iso = low / 1000;
    *z = iso == 1 || iso == 3 || (word & 0x80000000);
    *m = iso == 2 || iso == 3 || (word & 0x40000000);
    if (word & 0x20000000) {
      Check(outer);
      U32();
    }
    return low % 1000;
  }

  void Member(WkbContent& c, uint32_t type) {
    if (type == 1) {
      Vertex(c, true);
      return;
    }
    const uint32_t rings = type == 3 ? U32() : 1;
    for (uint32_t r = 0; r < rings; ++r) {
      const uint32_t n = U32();
      if (n == 0) continue;  // an empty part is no part
      for (uint32_t i = 0; i < n; ++i) Vertex(c, false);
      c.parts.push_back(static_cast<int>(n));
    }
  }

  void Vertex(WkbContent& c, bool point) {
    WkbVertex v{F64(), F64(), NAN, NAN};
    if (c.z) v.z = F64();
    if (c.m) v.m = F64();
    c.vertices.push_back(v);
    if (point) c.parts.push_back(1);
  }

  uint64_t Load(int bytes) {
    Check(m_at + static_cast<size_t>(bytes) <= m_size);
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(m_data[m_at + (m_big ? bytes - 1 - i : i)]) << (8 * i);
    m_at += static_cast<size_t>(bytes);
    return v;
  }
  uint32_t U32() { return static_cast<uint32_t>(Load(4)); }
  double F64() {
    const uint64_t bits = Load(8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_big = false;
};

enum class WkbKind { Point, Multipoint, Poly };

inline Ref<IKOVAShape2> ShapeOf(IUnknown* object) { return Query<IKOVAShape2>(object, IID_IKOVAShape2); }

// The shape buffer with NaN kept as NaN.
inline std::vector<BYTE> ShapeBytes(IUnknown* object) {
  Ref<IKOVAShape2> s = ShapeOf(object);
  LONG size = 0;
  Check(s->get_KOVAShapeSizeEx2(8, &size) == S_OK && size >= 4);
  std::vector<BYTE> out(static_cast<size_t>(size));
  Check(s->ExportToKOVAShapeEx2(8, &size, out.data()) == S_OK);
  out.resize(static_cast<size_t>(size));
  return out;
}

inline double ShapeDouble(const std::vector<BYTE>& b, size_t at) {
  Check(at + 8 <= b.size());
  double d;
  std::memcpy(&d, b.data() + at, 8);
  return d;
}

inline int32_t ShapeInt(const std::vector<BYTE>& b, size_t at) {
  Check(at + 4 <= b.size());
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, 8) == 0; }
// A Z or M as the shape buffer's readers take it: no-data values below -1e38 are empty.
inline bool SameValue(double read, double given) {
  if (given < -1e38) return std::isnan(read);
  return SameBits(read, given) || (std::isnan(read) && std::isnan(given));
}

// The geometry took `data` (`read` bytes of it): it holds what the form holds, its awareness
// is what the form carries (a plain form keeps the seeded geometry's, none), and its shape
// buffer loads into a new geometry that writes the same.
inline void CheckWkbContent(REFCLSID clsid, WkbKind kind, IUnknown* object, const uint8_t* data, size_t read) {
  const WkbContent c = WkbDecoder(data, read).Decode();
  Check(c.end == read);
  Ref<IAttributeAwareness> aware = Query<IAttributeAwareness>(object, IID_IAttributeAwareness);
  LONG awareness = -1;
  Check(SUCCEEDED(aware->get_AttributeAwareness(&awareness)));
  Check(awareness == ((c.z ? kovaAttrZ : 0) | (c.m ? kovaAttrM : 0)));
  const std::vector<BYTE> shape = ShapeBytes(object);
  std::vector<int> parts;
  std::vector<WkbVertex> held;
  const size_t n = kind == WkbKind::Point ? (ShapeInt(shape, 0) == 0 ? 0 : 1)
                                           : static_cast<size_t>(ShapeInt(shape, kind == WkbKind::Poly ? 40 : 36));
  const size_t partCount = kind == WkbKind::Poly ? static_cast<size_t>(ShapeInt(shape, 36)) : n;
  const size_t xyAt = kind == WkbKind::Point ? 4 : kind == WkbKind::Multipoint ? 40 : 44 + 4 * partCount;
  // A point's Z and M follow its X and Y; the others' follow every X and Y, after a range.
  const size_t zAt = kind == WkbKind::Point ? 20 : xyAt + 16 * n + 16;
  const size_t mAt = zAt + (c.z ? (kind == WkbKind::Point ? 8 : 8 * n + 16) : 0);
  for (size_t i = 0; i < n; ++i) {
    held.push_back({ShapeDouble(shape, xyAt + 16 * i), ShapeDouble(shape, xyAt + 16 * i + 8),
                    c.z ? ShapeDouble(shape, zAt + 8 * i) : NAN, c.m ? ShapeDouble(shape, mAt + 8 * i) : NAN});
  }
  if (kind == WkbKind::Poly) {
    for (size_t i = 0; i < partCount; ++i) {
      const int32_t end = i + 1 < partCount ? ShapeInt(shape, 48 + 4 * i) : static_cast<int32_t>(n);
      parts.push_back(end - ShapeInt(shape, 44 + 4 * i));
    }
  } else {
    parts.assign(n, 1);
  }
  Check(parts == c.parts && held.size() == c.vertices.size());
  for (size_t i = 0; i < held.size(); ++i) {
    const WkbVertex& a = held[i];
    const WkbVertex& e = c.vertices[i];
    // An empty point's coordinates are all NaN, whichever of them the form held, and it
    // writes no values, as with every other empty point.
    const bool emptyPoint = kind != WkbKind::Poly && (std::isnan(e.x) || std::isnan(e.y));
    if (emptyPoint) {
      Check(std::isnan(a.x) && std::isnan(a.y));
      continue;
    }
    Check(SameBits(a.x, e.x) && SameBits(a.y, e.y));
    if (c.z) Check(SameValue(a.z, e.z));
    if (c.m) Check(SameValue(a.m, e.m));
  }
  // The point's shape buffer takes a coordinate below -1e38 for no data (an empty point), as
  // it takes a Z or M: such a point does not load back as it was saved, from WKB or not.
  if (kind == WkbKind::Point && !held.empty() && (held[0].x < -1e38 || held[0].y < -1e38)) return;
  // Saved as a shape buffer and loaded into a new geometry, the Z and M are still there.
  Ref<IUnknown> loaded = Create<IUnknown>(clsid, IID_IUnknown);
  std::vector<BYTE> copy = shape;
  LONG size = static_cast<LONG>(copy.size());
  Check(ShapeOf(loaded.get())->ImportFromKOVAShape(&size, copy.data()) == S_OK);
  Check(ShapeBytes(loaded.get()) == shape);
}

}  // namespace vxfuzz

// Paths built inside the library for the path-base tests: a holder that releases the path, the
// curve records of each kind as a shape buffer carries them (start-vertex index, type word,
// body) and readers of what a built path holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "support/EllipticArcRecordBytes.h"

namespace vxtest::polycurves {
inline namespace path_core_fixture_h {

// A path (or ring) made with new, its one reference released at the end of the scope.
template <class T = KOVA::Path>
struct PathHeld {
  T* p;
  PathHeld() : p(new T(static_cast<IUnknown*>(nullptr))) {}  // made with the one reference
  PathHeld(const PathHeld&) = delete;
  PathHeld& operator=(const PathHeld&) = delete;
  ~PathHeld() { base()->Release(); }
  T* operator->() const { return p; }
  IPath* base() const { return static_cast<KOVA::PathBase*>(p); }
  IClone* clone() const { return static_cast<KOVA::PathBase*>(p); }
};

// A path that shows its one-point vertex.
struct VertexPath : KOVA::Path {
  using KOVA::Path::Path;
  KOVA::Point& Vertex() { return m_point; }
};

// A curve record proper: type word, then the doubles of the body, then an optional flag word.
inline std::vector<BYTE> Record(int32_t type, std::initializer_list<double> body, bool withFlags = false,
                                uint32_t flags = 0) {
  std::vector<BYTE> out;
  Append(out, &type, 4);
  for (double d : body) Append(out, &d, 8);
  if (withFlags) Append(out, &flags, 4);
  return out;
}

// A section entry: the start-vertex index in front of the record.
inline std::vector<BYTE> Entry(int32_t vertex, const std::vector<BYTE>& record) {
  std::vector<BYTE> out;
  Append(out, &vertex, 4);
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

inline std::vector<BYTE> Section(std::initializer_list<std::vector<BYTE>> entries) {
  std::vector<BYTE> out;
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// A counter-clockwise quarter circle about (10, 20) from (12, 20) to (10, 22): the center
// form, its flags those of a minor counter-clockwise arc.
inline std::vector<BYTE> ArcRecord() { return Record(1, {10, 20}, true, 8 | 16); }
// A cubic from (12, 20) to (10, 22) with inner control points (12, 21) and (11, 22).
inline std::vector<BYTE> BezierRecord() { return Record(4, {12, 21, 11, 22}); }
// A counter-clockwise quarter of the ellipse a = 2, b = 1 about (10, 20), from (12, 20) to
// (10, 21): center, rotation, semi-major axis, ratio, then flags (minor, counter-clockwise).
inline std::vector<BYTE> EllipticArcRecord() {
  vxtest::EllipticArcRecordBody b;
  b.d[0] = 10, b.d[1] = 20, b.d[2] = 0, b.d[3] = 2, b.d[4] = 0.5;
  b.flags = 0x800 | 0x1000;
  return vxtest::EllipticArcRecord(b);
}

inline kovaGeometryType TypeOf(ISegment* s) {
  kovaGeometryType t = kovaGeometryNull;
  s->get_GeometryType(&t);
  return t;
}

inline ISegment* SegmentOf(KOVA::PathBase* p, LONG i) { return p->SegmentAt(i); }

inline WKSPoint FromOf(ISegment* s) {
  WKSPoint p{};
  s->QueryWKSFromPoint(&p);
  return p;
}

inline WKSPoint ToOf(ISegment* s) {
  WKSPoint p{};
  s->QueryWKSToPoint(&p);
  return p;
}

// The segment's values of one attribute at its two ends.
struct Pair {
  double from, to;
};
inline Pair AttributesOf(ISegment* s, kovaGeometryAttributes a) {
  Pair p{0, 0};
  s->QueryVertexAttributes(a, &p.from, &p.to);
  return p;
}

inline LONG AwarenessOf(IUnknown* o) {
  IAttributeAwareness* a = nullptr;
  LONG mask = -1;
  if (SUCCEEDED(o->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&a)))) {
    a->get_AttributeAwareness(&mask);
    a->Release();
  }
  return mask;
}

// A double's bits in hex, for states compared bit for bit.
inline std::string HexBits(double d) {
  uint64_t u = 0;
  std::memcpy(&u, &d, 8);
  std::ostringstream s;
  s << std::hex << u;
  return s.str();
}

// How a segment's state shows its spatial reference: whether it has one, or which object.
enum class SpatialReferenceShown { Presence, Identity };

// Everything a segment shows of itself, doubles bit for bit: kind, ends, attributes with
// awareness, spatial reference, and a curve's record.
inline std::string SegmentStateOf(ISegment* s, SpatialReferenceShown shown = SpatialReferenceShown::Presence) {
  std::ostringstream out;
  out << TypeOf(s);
  WKSPoint f{}, t{};
  s->QueryWKSFromPoint(&f);
  s->QueryWKSToPoint(&t);
  out << " ends " << HexBits(f.X) << ' ' << HexBits(f.Y) << ' ' << HexBits(t.X) << ' ' << HexBits(t.Y);
  _kovaPointAttributes a{}, b{};
  s->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &a, &b);
  for (const _kovaPointAttributes* e : {&a, &b})
    out << " | " << HexBits(e->z) << ' ' << HexBits(e->m) << ' ' << e->id << ' ' << int(e->awareness);
  out << " aware " << AwarenessOf(s);
  ISpatialReference* sr = nullptr;
  s->get_SpatialReference(&sr);
  if (shown == SpatialReferenceShown::Identity)
    out << " sr " << static_cast<const void*>(sr);
  else
    out << " sr " << (sr ? "set" : "none");
  if (sr) sr->Release();
  IKOVASegment* record = nullptr;
  if (TypeOf(s) != kovaGeometryLine &&
      SUCCEEDED(s->QueryInterface(IID_IKOVASegment, reinterpret_cast<void**>(&record))) && record) {
    BYTE bytes[160] = {};
    LONG n = sizeof bytes;
    record->ExportToKOVASegment(bytes, &n);
    out << " record";
    for (LONG i = 0; i < n; ++i) out << ' ' << int(bytes[i]);
    record->Release();
  }
  return out.str();
}

}  // namespace path_core_fixture_h
}  // namespace vxtest::polycurves

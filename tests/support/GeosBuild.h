// GEOS geometries for the tests that hold our answers against GEOS's: a context that ends with
// its scope, a geometry that is destroyed with its scope, and rings, polygons and lines built
// from point lists exactly as given (no closing point added, rings kept in their order). No
// library headers, so unit and client tests alike can use it.
#pragma once

#include <geos_c.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace vxtest {
inline namespace geos_build_h {

// A GEOS context for the life of the scope.
class Context {
 public:
  Context() : m_h(GEOS_init_r()) {}
  ~Context() { GEOS_finish_r(m_h); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  GEOSContextHandle_t get() const { return m_h; }
  operator GEOSContextHandle_t() const { return m_h; }

 private:
  GEOSContextHandle_t m_h;
};

// A geometry destroyed when the holder goes (null is allowed and left alone).
class Geom {
 public:
  Geom(GEOSContextHandle_t h, GEOSGeometry* g) : m_h(h), m_g(g) {}
  ~Geom() {
    if (m_g) GEOSGeom_destroy_r(m_h, m_g);
  }
  Geom(Geom&& other) noexcept : m_h(other.m_h), m_g(std::exchange(other.m_g, nullptr)) {}
  Geom(const Geom&) = delete;
  Geom& operator=(const Geom&) = delete;
  Geom& operator=(Geom&&) = delete;
  GEOSGeometry* get() const { return m_g; }
  operator GEOSGeometry*() const { return m_g; }
  explicit operator bool() const { return m_g != nullptr; }
  // Hands the geometry over to the caller (to a collection that takes it, say).
  GEOSGeometry* release() { return std::exchange(m_g, nullptr); }

 private:
  GEOSContextHandle_t m_h;
  GEOSGeometry* m_g;
};

// The XY sequence of points [from, to) of a list whose items have X and Y.
template <class Points>
GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const Points& points, size_t from, size_t to) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(to - from), 2);
  for (size_t i = from; i < to; ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i - from), points[i].X, points[i].Y);
  return s;
}
template <class Points>
GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const Points& points) {
  return Sequence(h, points, 0, points.size());
}

// The XY sequence of x0 y0 x1 y1 ...
inline GEOSCoordSequence* FlatSequence(GEOSContextHandle_t h, const std::vector<double>& xy) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(xy.size() / 2), 2);
  for (size_t i = 0; i < xy.size() / 2; ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), xy[2 * i], xy[2 * i + 1]);
  return s;
}

// Rings and lines take the sequence; the caller owns what they return.
inline GEOSGeometry* Ring(GEOSContextHandle_t h, GEOSCoordSequence* s) { return GEOSGeom_createLinearRing_r(h, s); }
template <class Points>
GEOSGeometry* Ring(GEOSContextHandle_t h, const Points& points, size_t from, size_t to) {
  return Ring(h, Sequence(h, points, from, to));
}
template <class Points>
GEOSGeometry* Ring(GEOSContextHandle_t h, const Points& points) {
  return Ring(h, points, 0, points.size());
}
inline GEOSGeometry* LineString(GEOSContextHandle_t h, GEOSCoordSequence* s) {
  return GEOSGeom_createLineString_r(h, s);
}
template <class Points>
GEOSGeometry* LineString(GEOSContextHandle_t h, const Points& points, size_t from, size_t to) {
  return GEOSGeom_createLineString_r(h, Sequence(h, points, from, to));
}
template <class Points>
GEOSGeometry* LineString(GEOSContextHandle_t h, const Points& points) {
  return LineString(h, points, 0, points.size());
}

// A point; the caller owns it.
inline GEOSGeometry* Point(GEOSContextHandle_t h, double x, double y) { return GEOSGeom_createPointFromXY_r(h, x, y); }

// The polygon of a shell and its holes (rings made by Ring); it takes them all.
inline GEOSGeometry* Polygon(GEOSContextHandle_t h, GEOSGeometry* shell, std::vector<GEOSGeometry*> holes = {}) {
  return GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size()));
}
// The polygon of rings given as point lists, the shell first.
template <class Rings>
GEOSGeometry* Polygon(GEOSContextHandle_t h, const Rings& rings) {
  GEOSGeometry* shell = Ring(h, rings[0]);
  std::vector<GEOSGeometry*> holes;
  for (size_t k = 1; k < rings.size(); ++k) holes.push_back(Ring(h, rings[k]));
  return Polygon(h, shell, std::move(holes));
}

// The multi-line of lines made by LineString; it takes them all.
inline GEOSGeometry* MultiLineString(GEOSContextHandle_t h, std::vector<GEOSGeometry*> lines) {
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
}

// The geometry of the text, null where GEOS cannot read it.
inline GEOSGeometry* ReadWkt(GEOSContextHandle_t h, const char* wkt) {
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, wkt);
  GEOSWKTReader_destroy_r(h, reader);
  return g;
}

}  // namespace geos_build_h
}  // namespace vxtest

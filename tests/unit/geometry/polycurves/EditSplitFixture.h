// Edit polylines and polygons built inside the library for the splitting, densification and
// construction tests: parts from point lists (with Z, M and IDs on request) and circular arcs,
// and readers of the vertices and segments each part holds afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "PathCoreFixture.h"

namespace vxtest::polycurves {
inline namespace edit_split_fixture_h {

struct Vertex {
  double x, y, z, m;
  LONG id;
};

constexpr uint8_t kZMID = 128 | 64 | 16;

// A polyline or polygon facade switched to its edit representation, which the tests use
// directly; one reference on the facade is held.
class Poly {
 public:
  explicit Poly(bool polygon) {
    if (polygon)
      m_facade = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
    else
      m_facade = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(m_facade->SwitchRepresentation(), S_OK);
    m_poly = m_facade->m_rep->AsEdit();
  }
  Poly(const Poly&) = delete;
  Poly& operator=(const Poly&) = delete;
  ~Poly() { static_cast<IGeometry5*>(m_facade)->Release(); }
  KOVA::EditPolyBase* operator->() const { return m_poly; }
  KOVA::EditPolyBase* Get() const { return m_poly; }
  IPolycurve3* Face() const { return static_cast<IPolycurve4*>(m_poly); }

 private:
  KOVA::PolyBase* m_facade;
  KOVA::EditPolyBase* m_poly;
};

// Adds a part built from a shape buffer's arrays: x, y pairs and, with attributes, vertex k
// of the whole geometry (first the index of the part's first vertex) with z = 10k, m = k and
// id = k / 2 + 1 (pairs of vertices share an ID); curve records as the shape buffer holds them.
inline void AddPart(Poly& poly, const std::vector<double>& xy, bool attributes, LONG first = 0,
                    const std::vector<BYTE>& records = {}) {
  const LONG n = static_cast<LONG>(xy.size() / 2);
  std::vector<WKSPoint> points(static_cast<size_t>(n));
  std::vector<double> zs(static_cast<size_t>(n)), ms(static_cast<size_t>(n));
  std::vector<LONG> ids(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i) {
    points[i] = {xy[2 * i], xy[2 * i + 1]};
    zs[i] = 10.0 * (first + i);
    ms[i] = first + i;
    ids[i] = (first + i) / 2 + 1;
  }
  IPath* part = nullptr;
  LONG used = 0;
  const BYTE* begin = records.empty() ? nullptr : records.data();
  ASSERT_EQ(poly->CreatePart(n, points.data(), attributes ? zs.data() : nullptr, attributes ? ms.data() : nullptr,
                             attributes ? ids.data() : nullptr, first, begin, begin ? begin + records.size() : nullptr,
                             &used, &part),
            S_OK);
  ASSERT_EQ(poly->AddGeometry(part, nullptr, nullptr), S_OK);
  part->Release();
}

// The geometry of the parts given as x, y lists.
inline void Fill(Poly& poly, const std::vector<std::vector<double>>& parts, bool attributes) {
  if (attributes) poly->m_awareness = kZMID;
  LONG first = 0;
  for (const auto& p : parts) {
    AddPart(poly, p, attributes, first);
    first += static_cast<LONG>(p.size() / 2);
  }
}

// One polyline part with a circular arc about each listed center, starting at the listed
// vertex index ({vertex, cx, cy}); the flags make it counter-clockwise and minor (32: the line
// between its ends).
inline void FillCurved(Poly& poly, const std::vector<double>& xy, const std::vector<std::vector<double>>& arcs,
                       uint32_t flags = 8 | 16) {
  std::vector<BYTE> section;
  for (const auto& a : arcs) {
    std::vector<BYTE> entry = vxtest::polycurves::Entry(static_cast<int32_t>(a[0]), vxtest::polycurves::Record(1, {a[1], a[2]}, true, flags));
    section.insert(section.end(), entry.begin(), entry.end());
  }
  AddPart(poly, xy, false, 0, section);
}

inline std::vector<std::vector<Vertex>> Vertices(const Poly& poly) {
  std::vector<std::vector<Vertex>> out;
  for (LONG p = 0; p < poly->PartCount(); ++p) {
    KOVA::ComPtr<IPointCollection> points;
    EXPECT_EQ(points.QueryFrom(poly->Part(p)), S_OK);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<Vertex> vertices;
    for (LONG i = 0; i < n; ++i) {
      KOVA::ComPtr<IPoint> point;
      EXPECT_EQ(points->get_Point(i, point.Address()), S_OK);
      Vertex v{NAN, NAN, NAN, NAN, 0};
      point->QueryCoords(&v.x, &v.y);
      point->get_Z(&v.z);
      point->get_M(&v.m);
      point->get_ID(&v.id);
      vertices.push_back(v);
    }
    out.push_back(vertices);
  }
  return out;
}

inline std::vector<size_t> PointCounts(const std::vector<std::vector<Vertex>>& parts) {
  std::vector<size_t> counts;
  for (const auto& p : parts) counts.push_back(p.size());
  return counts;
}
inline std::vector<size_t> PointCounts(const Poly& poly) { return PointCounts(Vertices(poly)); }

inline std::vector<KOVA::ComPtr<ISegment>> SegmentsOf(const Poly& poly) {
  std::vector<KOVA::ComPtr<ISegment>> out;
  for (LONG p = 0; p < poly->PartCount(); ++p) {
    KOVA::ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(segments.QueryFrom(poly->Part(p)), S_OK);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    for (LONG i = 0; i < n; ++i) {
      KOVA::ComPtr<ISegment> s;
      segments->get_Segment(i, s.Address());
      out.push_back(s);
    }
  }
  return out;
}

// A new point, one reference held.
inline KOVA::ComPtr<IPoint> NewPoint(double x, double y) {
  KOVA::ComPtr<IPoint> p;
  p.Attach(new KOVA::Point(static_cast<IUnknown*>(nullptr)));
  p->PutCoords(x, y);
  return p;
}

inline double Length(const Poly& poly) {
  double total = 0;
  for (const auto& s : SegmentsOf(poly)) {
    double length = 0;
    s->get_Length(&length);
    total += length;
  }
  return total;
}

}  // namespace edit_split_fixture_h
}  // namespace vxtest::polycurves

// Surface area and enclosed volume on the triangle list: summed area against an independent
// polygon area in space and against GEOS's constrained triangulation in the plane, volumes of
// closed solids of triangle parts and of walls with ring caps, turning either way.
#include "geometry3d/multipatch/MultiPatchMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry3d/multipatch/MultiPatchTriangles.h"
#include "support/GeosBuild.h"

namespace {

using KOVA::MultiPatchGeometry::BuildTriangles;
using KOVA::MultiPatchGeometry::EnclosedVolume;
using KOVA::MultiPatchGeometry::PartReader;
using KOVA::MultiPatchGeometry::SurfaceArea;
using KOVA::MultiPatchGeometry::TriangleStatus;

enum Kind { Strip = 0, Outer = 2, Inner = 3, First = 4, Ring = 5, Tris = 6 };

struct Parts {
  std::vector<int32_t> starts, descriptors;
  std::vector<WKSPoint> xy;
  std::vector<double> zs;
  Parts& Add(int32_t kind, const std::vector<WKSPointZ>& points) {
    starts.push_back(static_cast<int32_t>(xy.size()));
    descriptors.push_back(kind);
    for (const WKSPointZ& p : points) xy.push_back({p.X, p.Y}), zs.push_back(p.Z);
    return *this;
  }
  std::vector<WKSPointZ> Triangles() const {
    std::vector<WKSPointZ> t;
    EXPECT_EQ(BuildTriangles(PartReader(starts.data(), descriptors.data(), static_cast<int32_t>(starts.size()),
                                        xy.data(), zs.data(), static_cast<int32_t>(xy.size())),
                             t),
              TriangleStatus::Ok);
    return t;
  }
};

double Area(const std::vector<WKSPointZ>& t) { return SurfaceArea(t.data(), static_cast<int64_t>(t.size() / 3)); }
double Volume(const std::vector<WKSPointZ>& t) {
  return EnclosedVolume(t.data(), static_cast<int64_t>(t.size() / 3));
}

// A nonconvex ring (a star of `arms` points) in the XY plane, counter-clockwise.
std::vector<WKSPointZ> Star(int arms, double outer, double inner, double cx = 0, double cy = 0) {
  std::vector<WKSPointZ> p;
  for (int i = 0; i < 2 * arms; ++i) {
    const double a = M_PI * i / arms, r = i % 2 ? inner : outer;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
  return p;
}

std::vector<WKSPointZ> Reversed(std::vector<WKSPointZ> p) { return {p.rbegin(), p.rend()}; }

// Rotated about the axis (1, 2, 2) / 3 by 40 degrees and shifted: a plane in general position.
std::vector<WKSPointZ> Tilted(const std::vector<WKSPointZ>& in) {
  const double ux = 1.0 / 3, uy = 2.0 / 3, uz = 2.0 / 3, a = 40 * M_PI / 180, c = std::cos(a), s = std::sin(a);
  std::vector<WKSPointZ> out;
  for (const WKSPointZ& p : in) {
    const double d = ux * p.X + uy * p.Y + uz * p.Z;
    const double kx = uy * p.Z - uz * p.Y, ky = uz * p.X - ux * p.Z, kz = ux * p.Y - uy * p.X;
    out.push_back({p.X * c + kx * s + ux * d * (1 - c) + 10, p.Y * c + ky * s + uy * d * (1 - c) - 4,
                   p.Z * c + kz * s + uz * d * (1 - c) + 7});
  }
  return out;
}

// The area a planar ring spans in space, by Newell's sums: an independent formula.
double RingArea3D(const std::vector<WKSPointZ>& p) {
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const WKSPointZ& a = p[i];
    const WKSPointZ& b = p[(i + 1) % p.size()];
    nx += (a.Y - b.Y) * (a.Z + b.Z);
    ny += (a.Z - b.Z) * (a.X + b.X);
    nz += (a.X - b.X) * (a.Y + b.Y);
  }
  return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

TEST(MultiPatchMeasures, SummedTriangleAreaMatchesThePolygonAreaInSpace) {
  const std::vector<WKSPointZ> outer = Star(7, 10, 4), hole = Star(5, 2.5, 1.2, 0.5, -0.3);
  struct Case {
    const char* name;
    std::vector<WKSPointZ> outer, hole;
  };
  const Case cases[] = {
      {"star with a star hole, in general position", Tilted(outer), Tilted(hole)},
      {"the same turning the other way", Tilted(Reversed(outer)), Tilted(hole)},
      {"in a vertical plane", {{0, 0, 0}, {4, 3, 0}, {4, 3, 6}, {2, 1.5, 9}, {0, 0, 6}}, {}},
  };
  for (const Case& c : cases) {
    Parts parts;
    parts.Add(c.hole.empty() ? Ring : Outer, c.outer);
    if (!c.hole.empty()) parts.Add(Inner, c.hole);
    const double expected = RingArea3D(c.outer) - (c.hole.empty() ? 0.0 : RingArea3D(c.hole));
    EXPECT_NEAR(Area(parts.Triangles()), expected, 1e-12 * expected) << c.name;
  }
}

TEST(MultiPatchMeasures, PlanarRingGroupsCoverWhatGeosTriangulates) {
  vxtest::Context h;
  struct Case {
    const char* name;
    std::vector<std::vector<WKSPointZ>> rings;
  };
  const Case cases[] = {
      {"star", {Star(9, 8, 3)}},
      {"star with two holes", {Star(6, 20, 12), Star(4, 3, 1, -5, 0), Star(3, 2, 1, 5, 1)}},
      {"clockwise exterior, holes either way",
       {Reversed(Star(6, 20, 12)), Reversed(Star(4, 3, 1, -5, 0)), Star(3, 2, 1, 5, 1)}},
  };
  for (const Case& c : cases) {
    Parts parts;
    std::vector<GEOSGeometry*> holes;
    GEOSGeometry* shell = nullptr;
    for (size_t r = 0; r < c.rings.size(); ++r) {
      parts.Add(r ? Ring : First, c.rings[r]);
      std::vector<double> xy;
      for (const WKSPointZ& p : c.rings[r]) xy.insert(xy.end(), {p.X, p.Y});
      xy.insert(xy.end(), {c.rings[r][0].X, c.rings[r][0].Y});
      GEOSGeometry* ring = vxtest::Ring(h, vxtest::FlatSequence(h, xy));
      if (r) {
        holes.push_back(ring);
      } else {
        shell = ring;
      }
    }
    vxtest::Geom polygon(h, vxtest::Polygon(h, shell, holes));
    vxtest::Geom delaunay(h, GEOSConstrainedDelaunayTriangulation_r(h, polygon.get()));
    ASSERT_NE(delaunay.get(), nullptr) << c.name;
    double geosArea = 0;
    ASSERT_EQ(GEOSArea_r(h, delaunay.get(), &geosArea), 1) << c.name;
    EXPECT_NEAR(Area(parts.Triangles()), geosArea, 1e-12 * geosArea) << c.name;
  }
}

// A cube's 12 triangles, all turning outward or all inward.
std::vector<WKSPointZ> CubeTriangles(double size, bool outward) {
  const double s = size;
  const WKSPointZ v[8] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<WKSPointZ> t;
  for (const auto& f : faces) {
    const int a[3] = {f[0], f[1], f[2]}, b[3] = {f[0], f[2], f[3]};
    for (const int* tri : {a, b}) {
      t.push_back(v[tri[0]]);
      t.push_back(outward ? v[tri[1]] : v[tri[2]]);
      t.push_back(outward ? v[tri[2]] : v[tri[1]]);
    }
  }
  return t;
}

TEST(MultiPatchMeasures, ClosedSolidsOfTrianglePartsEncloseTheirVolume) {
  for (bool outward : {true, false}) {
    Parts cube;
    cube.Add(Tris, CubeTriangles(1, outward));
    std::vector<WKSPointZ> t = cube.Triangles();
    EXPECT_EQ(t.size(), 36u);
    EXPECT_NEAR(Volume(t), 1.0, 1e-15) << outward;
    EXPECT_NEAR(Area(t), 6.0, 1e-15) << outward;
  }
  // A solid off the origin: the sum does not lean on where the first vertex lies.
  std::vector<WKSPointZ> far = CubeTriangles(3, true);
  for (WKSPointZ& p : far) p.X += 1e3, p.Y -= 2e3, p.Z += 50;
  EXPECT_NEAR(Volume(far), 27.0, 27.0 * 1e-12);
  // A surface in one plane encloses nothing.
  Parts flat;
  flat.Add(Ring, Star(5, 3, 1));
  EXPECT_EQ(Volume(flat.Triangles()), 0.0);
  EXPECT_EQ(Volume({}), 0.0);
}

TEST(MultiPatchMeasures, WallStripsWithRingCapsEncloseBaseTimesHeight) {
  // A 2 x 3 rectangle from z 0 to 5: the walls a strip around it, the caps rings. Every
  // triangle keeps its part's winding, so the caps close the walls the right way round.
  struct Case {
    const char* name;
    std::vector<WKSPointZ> base;
    std::vector<WKSPointZ> hole;
    double area;
  };
  std::vector<WKSPointZ> big;
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * M_PI * i / 1000;
    big.push_back({40 * std::cos(a), 25 * std::sin(a), 0});
  }
  double bigArea = 0;
  for (size_t i = 0; i < big.size(); ++i) {
    const WKSPointZ &p = big[i], &q = big[(i + 1) % big.size()];
    bigArea += 0.5 * (p.X * q.Y - q.X * p.Y);
  }
  const Case cases[] = {
      {"rectangle", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, {}, 6.0},
      {"holed rectangle", {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}, 20.0},
      {"polygon of 1000 vertices", big, {}, bigArea},
  };
  const double height = 5;
  for (const Case& c : cases) {
    for (bool flipped : {false, true}) {
      Parts solid;
      auto walls = [&](const std::vector<WKSPointZ>& ring) {
        std::vector<WKSPointZ> strip;
        for (size_t i = 0; i <= ring.size(); ++i) {
          const WKSPointZ b = ring[i % ring.size()];
          const WKSPointZ t{b.X, b.Y, height};
          strip.push_back(flipped ? t : b);
          strip.push_back(flipped ? b : t);
        }
        solid.Add(Strip, strip);
      };
      // The strip of a counter-clockwise base turns inward: the bottom cap then runs
      // counter-clockwise and the top clockwise; flipped, everything turns the other way.
      walls(c.base);
      if (!c.hole.empty()) walls(c.hole);
      auto cap = [&](double z, bool counterClockwise) {
        std::vector<WKSPointZ> ring = counterClockwise ? c.base : Reversed(c.base);
        for (WKSPointZ& p : ring) p.Z = z;
        solid.Add(Outer, ring);
        if (!c.hole.empty()) {
          std::vector<WKSPointZ> hole = counterClockwise ? c.hole : Reversed(c.hole);
          for (WKSPointZ& p : hole) p.Z = z;
          solid.Add(Inner, hole);
        }
      };
      cap(0, !flipped);
      cap(height, flipped);
      EXPECT_NEAR(Volume(solid.Triangles()), c.area * height, 1e-12 * c.area * height) << c.name << flipped;
    }
  }
}

}  // namespace

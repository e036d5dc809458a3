// The parts' shadows on a plane: the plane's coordinates, triangles of no area dropped, ring
// groups by the footprint's grouping, parts left out.
#include "geometry3d/multipatch/MultiPatchFootprint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using KOVA::MultiPatchGeometry::MapToPlane;
using KOVA::MultiPatchGeometry::PartReader;
using KOVA::MultiPatchGeometry::PartShadows;
using KOVA::MultiPatchGeometry::PlaneOf;
using KOVA::MultiPatchGeometry::ShadowStatus;

// Used as bare descriptors; a case below passes 9 as a kind outside this list.
enum Kind { Strip = 0, Fan = 1, Outer = 2, Inner = 3, First = 4, Ring = 5, Tris = 6 };

// Builds the parallel arrays that a PartReader takes: one start and one descriptor per part, one
// xy and one z per point.
struct Parts {
  std::vector<int32_t> starts, descriptors;
  std::vector<WKSPoint> xy;
  std::vector<double> zs;
  Parts& Add(int32_t kind, const std::vector<WKSPointZ>& points) {
    // Taken before the points are appended, so it is the index of the part's first point.
    starts.push_back(static_cast<int32_t>(xy.size()));
    descriptors.push_back(kind);
    for (const WKSPointZ& p : points) xy.push_back({p.X, p.Y}), zs.push_back(p.Z);
    return *this;
  }
  PartReader Reader() const {
    // Hands over pointers into the vectors; a later Add may reallocate them and leave those
    // pointers stale.
    return PartReader(starts.data(), descriptors.data(), static_cast<int32_t>(starts.size()), xy.data(), zs.data(),
                      static_cast<int32_t>(xy.size()));
  }
};

// Every three points are one triangle. Absolute areas make the winding irrelevant, but overlapping
// triangles count twice.
double ShadowArea(const std::vector<WKSPoint>& t) {
  double sum = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3)
    sum += std::fabs(0.5 * ((t[i + 1].X - t[i].X) * (t[i + 2].Y - t[i].Y) - (t[i + 2].X - t[i].X) * (t[i + 1].Y - t[i].Y)));
  return sum;
}

TEST(MultiPatchFootprint, PlaneCoordinates) {
  struct Case {
    const char* name;
    WKSPointZ origin, axis, normal, point;
    WKSPoint expected;
  };
  // Y' runs along normal x axis. For the XZ plane that is (0, 1, 0) x (1, 0, 0) = (0, 0, -1), so Z
  // 5 becomes -5. In the last row the axis of length 3 must be scaled to 1, or X' would be 12
  // instead of 4.
  const Case cases[] = {
      {"XY plane shifted", {1, 2, 3}, {1, 0, 0}, {0, 0, 1}, {4, 6, 9}, {3, 4}},
      {"XZ plane: Y' is -Z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 7, 5}, {2, -5}},
      {"axes not of unit length: V = W x U = (0, 0, -1)", {0, 0, 0}, {0, 3, 0}, {-2, 0, 0}, {9, 4, 1}, {4, -1}},
  };
  for (const Case& c : cases) {
    const WKSPoint p = MapToPlane(PlaneOf(c.origin, c.axis, c.normal), c.point);
    EXPECT_NEAR(p.X, c.expected.X, 1e-15) << c.name;
    EXPECT_NEAR(p.Y, c.expected.Y, 1e-15) << c.name;
  }
}

TEST(MultiPatchFootprint, ShadowsByPartKind) {
  struct Case {
    const char* name;
    Parts parts;
    ShadowStatus status;
    double area;
  };
  std::vector<Case> cases;
  {
    Parts p;
    p.Add(Strip, {{0, 0, 0}, {0, 0, 5}, {4, 0, 0}, {4, 0, 5}});  // a wall: no shadow
    cases.push_back({"wall", p, ShadowStatus::Ok, 0});
  }
  {
    Parts p;
    // 4 x 4 less the 2 x 2 hole leaves 12; these rings repeat their first point at the end.
    p.Add(Outer, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    p.Add(Inner, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}});
    cases.push_back({"outer with inner ring", p, ShadowStatus::Ok, 12});
  }
  {
    Parts p;
    p.Add(Inner, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}});
    // Skipping the ring does not stop the reading: the 2 x 2 fan after it still gives 4.
    p.Add(Fan, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    cases.push_back({"lone inner ring left out", p, ShadowStatus::Skipped, 4});
  }
  {
    Parts p;
    p.Add(9, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // Four points make one triangle of area 2, and the fourth point is dropped without affecting
    // the status.
    p.Add(Tris, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 0}});
    cases.push_back({"unknown kind left out, trailing point ignored", p, ShadowStatus::Skipped, 2});
  }
  {
    Parts p;
    // This ring is not closed by a repeated point, yet still gives the full 16.
    p.Add(First, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    p.Add(Inner, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}});  // not the first ring's
    cases.push_back({"inner ring after a first ring stands outside its group", p, ShadowStatus::Skipped, 16});
  }
  for (const Case& c : cases) {
    std::vector<WKSPoint> t;
    // With a null plane the expected areas are those in X and Y.
    EXPECT_EQ(PartShadows(c.parts.Reader(), nullptr, t), c.status) << c.name;
    EXPECT_NEAR(ShadowArea(t), c.area, 1e-12) << c.name;
  }
}

TEST(MultiPatchFootprint, WallsCastShadowsOnAVerticalPlane) {
  Parts p;
  p.Add(Strip, {{0, 0, 0}, {0, 0, 5}, {4, 0, 0}, {4, 0, 5}});
  std::vector<WKSPoint> t;
  // The strip that has no area in XY is 4 wide and 5 high in this plane, which gives 20.
  const auto plane = PlaneOf({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(PartShadows(p.Reader(), &plane, t), ShadowStatus::Ok);
  EXPECT_NEAR(ShadowArea(t), 20.0, 1e-12);
}

}  // namespace

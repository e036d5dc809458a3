// The triangulated export: triangle areas against GEOS's area of the same rings, the room and
// allocation rules, crossings, Z, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ShapeRingsFixture.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"
#include "vexa/platform/windows.h"

namespace {

using vxtest::polycurves::Fill;
using vxtest::polycurves::Held;
using vxtest::polycurves::Part;

// Half the length of the cross product of the two edges that leave t[0], taken in X and Y only, so
// Z plays no part. The absolute value makes the result independent of the winding: (0,0), (0,1),
// (1,0) gives -1 before it and 0.5 after. Reads three points from t.
double TriangleArea(const WKSPointZ* t) {
  return 0.5 * std::fabs((t[1].X - t[0].X) * (t[2].Y - t[0].Y) - (t[2].X - t[0].X) * (t[1].Y - t[0].Y));
}

// GEOS's area of the rings as one polygon (rings after the first are holes) or, with
// separate, as a multipolygon of one-ring polygons.
double GeosArea(const std::vector<Part>& parts, bool separate) {
  // std::to_string keeps six decimals, which is exact for the whole-number coordinates of the area
  // cases; finer coordinates would be rounded before GEOS sees them.
  auto ring = [](const Part& part) {
    std::string text = "(";
    for (size_t i = 0; i < part.size(); ++i)
      text += (i ? ", " : "") + std::to_string(part[i].x) + " " + std::to_string(part[i].y);
    return text + ")";
  };
  std::string wkt = separate ? "MULTIPOLYGON(" : "POLYGON(";
  // A multipolygon needs one more pair of parentheses around each ring, since every ring there is
  // a polygon of its own.
  for (size_t i = 0; i < parts.size(); ++i)
    wkt += (i ? ", " : "") + (separate ? "(" + ring(parts[i]) + ")" : ring(parts[i]));
  wkt += ")";
  const vxtest::Context h;
  const vxtest::Geom g(h, vxtest::ReadWkt(h, wkt.c_str()));
  // Stays -1 when the text cannot be read. A sum of absolute areas is never negative, so the
  // comparison then fails instead of passing by chance.
  double area = -1;
  if (g) GEOSArea_r(h, g, &area);
  return area;
}

// The result starts as a failure with a count of -1, so a call that writes nothing cannot pass for
// an empty success.
struct Triangles {
  HRESULT hr = E_FAIL;
  LONG count = -1;
  std::vector<WKSPointZ> points;
  short allocated = 0;
};

// Exports with a caller's buffer of the given capacity (bytes).
Triangles Export(KOVA::Polygon* polygon, LONG capacity) {
  Triangles out;
  // One byte more than the capacity keeps data() a real pointer even for a capacity of 0.
  std::vector<BYTE> own(static_cast<size_t>(capacity) + 1);
  BYTE* buffer = own.data();
  LONG size = capacity;
  out.hr = polygon->ExportToTriangulatedShape(&out.count, &buffer, &size, &out.allocated);
  if (SUCCEEDED(out.hr) && out.count > 0) {
    // Three vertices per triangle, copied out before the block is released below, so the result
    // does not depend on who owned the buffer.
    out.points.resize(static_cast<size_t>(out.count) * 3);
    std::memcpy(out.points.data(), buffer, out.points.size() * sizeof(WKSPointZ));
  }
  // The export may have replaced buffer with a task-memory block. Only then is it freed here;
  // otherwise it still points into own.
  if (out.allocated) CoTaskMemFree(buffer);
  return out;
}

// Absolute areas are added, so overlapping triangles push the sum above the true area and gaps
// pull it below.
double AreaOf(const Triangles& t) {
  double sum = 0;
  for (size_t i = 0; i + 2 < t.points.size(); i += 3) sum += TriangleArea(&t.points[i]);
  return sum;
}

struct AreaCase {
  const char* name;
  std::vector<Part> parts;
  bool separate;  // the rings are apart, not holes of the first
};

TEST(ShapePolyTriangles, AreasSumToGeosArea) {
  // Both windings occur among the holes: in "two holes" the first runs counter-clockwise and the
  // second clockwise like its shell, yet both must be cut out, 200 - 9 - 21 = 170. The touching
  // hole shares the shell's corner (0, 0) and leaves 100 - 10.5 = 89.5.
  const std::vector<AreaCase> cases = {
      {"convex", {{{0, 0}, {0, 4}, {3, 6}, {6, 4}, {6, 0}, {0, 0}}}, false},
      {"concave", {{{0, 0}, {0, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}, {0, 0}}}, false},
      {"holed", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}}}, false},
      {"two holes",
       {{{0, 0}, {0, 10}, {20, 10}, {20, 0}, {0, 0}},
        {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}},
        {{11, 2}, {15, 8}, {18, 2}, {11, 2}}},
       false},
      {"multi-ring",
       {{{0, 0}, {0, 3}, {3, 3}, {3, 0}, {0, 0}}, {{10, 10}, {10, 12}, {15, 11}, {10, 10}}},
       true},
      {"hole touching the shell",
       {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{0, 0}, {5, 2}, {2, 5}, {0, 0}}},
       false},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    Held<KOVA::Polygon> polygon;
    Fill(polygon.Shape(), c.parts, false, false);
    LONG bound = 0;
    // The reported size serves as the capacity, so the test also shows that it is enough room for
    // each of these shapes.
    ASSERT_EQ(polygon.object->get_TriangulatedShapeSize(&bound), S_OK);
    Triangles t = Export(polygon.object, bound);
    ASSERT_EQ(t.hr, S_OK);
    EXPECT_EQ(t.allocated, VARIANT_FALSE);
    // 72 bytes are one triangle: three vertices of three doubles.
    EXPECT_LE(t.count * 72, bound);
    EXPECT_NEAR(AreaOf(t), GeosArea(c.parts, c.separate), 1e-9);
  }
}

TEST(ShapePolyTriangles, CarriesZAndWritesZeroWithoutZs) {
  // A tilted square: Z = x + 2y at every vertex, so every triangle vertex must keep it.
  Part ring = {{0, 0, 0}, {0, 4, 8}, {4, 4, 12}, {4, 0, 4}, {0, 0, 0}};
  for (bool zs : {true, false}) {
    SCOPED_TRACE(zs ? "with Zs" : "without Zs");
    Held<KOVA::Polygon> polygon;
    Fill(polygon.Shape(), {ring}, zs, false);
    Triangles t = Export(polygon.object, 1024);
    ASSERT_EQ(t.hr, S_OK);
    ASSERT_EQ(t.count, 2);
    // At (4, 4) the plane gives 4 + 2 * 4 = 12. In the second round the ring handed to Fill still
    // has these Zs, but zs is false and 0 is expected.
    for (const WKSPointZ& p : t.points) EXPECT_EQ(p.Z, zs ? p.X + 2 * p.Y : 0.0);
    EXPECT_NEAR(AreaOf(t), 16, 1e-12);
  }
}

TEST(ShapePolyTriangles, SizesAndTheCallersRoom) {
  Part triangle = {{0, 0}, {0, 1}, {1, 0}, {0, 0}};
  Held<KOVA::Polygon> polygon;
  Fill(polygon.Shape(), {triangle}, false, false);
  LONG size = -1;
  ASSERT_EQ(polygon.object->get_TriangulatedShapeSize(&size), S_OK);
  // Four points with the closing one, three distinct corners, one triangle.
  EXPECT_EQ(size, 72);

  // Exactly the room needed: the caller's buffer, not allocated.
  Triangles exact = Export(polygon.object, 72);
  EXPECT_EQ(exact.hr, S_OK);
  EXPECT_EQ(exact.count, 1);
  EXPECT_EQ(exact.allocated, VARIANT_FALSE);

  // Too small: a task-memory block of the needed size replaces it, the caller's is untouched.
  BYTE small[8];
  std::memset(small, 0xAB, sizeof small);
  BYTE* buffer = small;
  LONG capacity = sizeof small;
  LONG count = 0;
  short allocated = 0;
  ASSERT_EQ(polygon.object->ExportToTriangulatedShape(&count, &buffer, &capacity, &allocated), S_OK);
  EXPECT_EQ(allocated, VARIANT_TRUE);
  EXPECT_NE(buffer, small);
  // The capacity is an output too: 8 went in, the size of the new block comes out.
  EXPECT_EQ(capacity, 72);
  EXPECT_EQ(count, 1);
  for (BYTE b : small) EXPECT_EQ(b, 0xAB);
  CoTaskMemFree(buffer);

  Part square;
  vxtest::polycurves::Square(square, 0, 0, 1);
  Held<KOVA::Polygon> ring5;
  Fill(ring5.Shape(), {square}, false, false);
  ASSERT_EQ(ring5.object->get_TriangulatedShapeSize(&size), S_OK);
  EXPECT_EQ(size, 144);
}

TEST(ShapePolyTriangles, TooFewPointsAnswerFalseAndNothingElse) {
  // No ring, a ring of two points, and three corners without the closing point. The last would
  // span a triangle, but a closed ring needs four points.
  const std::vector<std::vector<Part>> cases = {{}, {{{0, 0}, {1, 1}}}, {{{0, 0}, {0, 1}, {1, 1}}}};
  for (const auto& parts : cases) {
    Held<KOVA::Polygon> polygon;
    Fill(polygon.Shape(), parts, false, false);
    LONG size = -1;
    ASSERT_EQ(polygon.object->get_TriangulatedShapeSize(&size), S_OK);
    EXPECT_EQ(size, 0);  // never negative
    BYTE* buffer = nullptr;
    LONG capacity = 0, count = -1;
    // 7 here and -1 for the count are values no answer has, so the checks below prove that both
    // were written.
    short allocated = 7;
    EXPECT_EQ(polygon.object->ExportToTriangulatedShape(&count, &buffer, &capacity, &allocated), S_FALSE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(allocated, VARIANT_FALSE);
    EXPECT_EQ(buffer, nullptr);
  }
}

TEST(ShapePolyTriangles, CrossingRingsGetNewVerticesAndTheirRoom) {
  // A bow tie crossing itself at (5, 5): two triangles that meet at a vertex the tessellator makes.
  Part bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}};
  Held<KOVA::Polygon> tie;
  Fill(tie.Shape(), {bowTie}, false, false);
  // 144 bytes are exactly two triangles, so the extra vertex at the crossing costs no room here.
  // Each half has base 10 and height 5, together 50.
  Triangles t = Export(tie.object, 144);
  ASSERT_EQ(t.hr, S_OK);
  EXPECT_EQ(t.count, 2);
  EXPECT_NEAR(AreaOf(t), 50, 1e-9);
  bool crossing = false;
  for (const WKSPointZ& p : t.points) crossing |= std::fabs(p.X - 5) < 1e-12 && std::fabs(p.Y - 5) < 1e-12;
  EXPECT_TRUE(crossing);

  // A pentagram's five tips pass the bound of three triangles: the room given is not overrun,
  // a block of the triangles' size is handed out instead.
  Part star;
  for (int k = 0; k <= 5; ++k) {
    // Steps of 144 degrees reach every second tip: 90, 234, 18, 162, 306. The k % 5 makes the last
    // point repeat the first bit for bit, which closes the ring.
    double a = M_PI / 2 + (k % 5) * 4 * M_PI / 5;
    star.push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  Held<KOVA::Polygon> pentagram;
  Fill(pentagram.Shape(), {star}, false, false);
  LONG bound = 0;
  ASSERT_EQ(pentagram.object->get_TriangulatedShapeSize(&bound), S_OK);
  ASSERT_EQ(bound, 216);
  // The 64 bytes past the stated size catch an overrun. Five triangles need 360 bytes, and the
  // check below also rules out a partial write of the first three.
  std::vector<BYTE> room(216 + 64, 0xCD);
  BYTE* buffer = room.data();
  LONG size = bound, count = 0;
  short allocated = 0;
  ASSERT_EQ(pentagram.object->ExportToTriangulatedShape(&count, &buffer, &size, &allocated), S_OK);
  // Five triangles are the tips alone: the inner pentagon, which the ring goes round twice, is not
  // filled.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(allocated, VARIANT_TRUE);
  EXPECT_EQ(size, 5 * 72);
  for (BYTE b : room) EXPECT_EQ(b, 0xCD);
  CoTaskMemFree(buffer);
}

TEST(ShapePolyTriangles, RefusesWhatTheTessellatorCannotTake) {
  const double nan = std::nan("");
  // 1e200 is finite, so a test for NaN and infinity alone would let it through.
  const std::vector<Part> cases = {{{0, 0}, {0, nan}, {1, 1}, {1, 0}, {0, 0}},
                                   {{0, 0}, {0, 1e200}, {1, 1}, {1, 0}, {0, 0}},
                                   {{0, 0}, {0, INFINITY}, {1, 1}, {1, 0}, {0, 0}}};
  for (const Part& ring : cases) {
    Held<KOVA::Polygon> polygon;
    Fill(polygon.Shape(), {ring}, false, false);
    std::vector<BYTE> room(1024, 0xEE);
    BYTE* buffer = room.data();
    LONG size = 1024, count = -1;
    short allocated = 7;
    EXPECT_EQ(polygon.object->ExportToTriangulatedShape(&count, &buffer, &size, &allocated), E_FAIL);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    // A failure still resets count and allocated, while buffer keeps pointing to the caller's
    // room, so the caller has nothing to free.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(allocated, VARIANT_FALSE);
    EXPECT_EQ(buffer, room.data());
    for (BYTE b : room) EXPECT_EQ(b, 0xEE);
  }
}

TEST(ShapePolyTriangles, NullArgumentsAndCurvedBuffers) {
  Part square;
  vxtest::polycurves::Square(square, 0, 0, 2);
  Held<KOVA::Polygon> polygon;
  Fill(polygon.Shape(), {square}, false, false);
  BYTE* buffer = nullptr;
  LONG size = 0, count = 0;
  short allocated = 0;
  EXPECT_EQ(polygon.object->ExportToTriangulatedShape(nullptr, &buffer, &size, &allocated), E_POINTER);
  EXPECT_EQ(polygon.object->ExportToTriangulatedShape(&count, nullptr, &size, &allocated), E_POINTER);
  EXPECT_EQ(polygon.object->ExportToTriangulatedShape(&count, &buffer, nullptr, &allocated), E_POINTER);
  EXPECT_EQ(polygon.object->ExportToTriangulatedShape(&count, &buffer, &size, nullptr), E_POINTER);
  EXPECT_EQ(polygon.object->get_TriangulatedShapeSize(nullptr), E_POINTER);
  // The edit representation triangulates its shape buffer: the same triangles as the shape form.
  ASSERT_EQ(polygon.object->ExportToTriangulatedShape(&count, &buffer, &size, &allocated), S_OK);
  // Copied before the block is freed, for the comparison with the second export.
  const std::vector<BYTE> shaped(buffer, buffer + 72 * count);
  if (allocated) CoTaskMemFree(buffer);
  ASSERT_EQ(polygon.object->SwitchRepresentation(), S_OK);
  ASSERT_FALSE(polygon.object->InShapeMode());
  // After the first export buffer may point to freed memory and size holds its length. Left so,
  // the next call would take them for the caller's room.
  buffer = nullptr;
  size = 0;
  LONG edited = -1;
  ASSERT_EQ(polygon.object->ExportToTriangulatedShape(&edited, &buffer, &size, &allocated), S_OK);
  ASSERT_EQ(edited, count);
  // Compared byte for byte, so the order of triangles and vertices must agree as well, not just
  // the area.
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 72 * edited), shaped);
  if (allocated) CoTaskMemFree(buffer);
}

TEST(ShapePolyTriangles, ExportsOnSeveralThreadsAtOnce) {
  // Each call keeps its tessellator state to itself.
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread writes its own element
  // without a lock; the values are read after the joins.
  std::vector<double> areas(4, -1);
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([k, &areas] {
      std::vector<Part> parts(2);
      vxtest::polycurves::Square(parts[0], 0, 0, 10 + k);
      vxtest::polycurves::Square(parts[1], 2, 2, 3, false);
      Held<KOVA::Polygon> polygon;
      Fill(polygon.Shape(), parts, false, false);
      double sum = 0;
      // 4096 bytes hold 56 triangles. Only the last round's sum is kept, so a wrong result in an
      // earlier round goes unnoticed unless it persists.
      for (int round = 0; round < 200; ++round) sum = AreaOf(Export(polygon.object, 4096));
      areas[static_cast<size_t>(k)] = sum;
    });
  }
  for (std::thread& t : threads) t.join();
  // The outer square less its 3 by 3 hole: 91 for k = 0 up to 160 for k = 3. The sizes differ, so
  // results mixed up between threads would show.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(areas[static_cast<size_t>(k)], (10 + k) * (10 + k) - 9.0, 1e-9);
}

}  // namespace

// Polyline and polygon buffers through COM: closed-form areas over true arcs, the segment kinds
// of the outline, empty inputs, ConstructBuffers' bag and refusal, a curved input left with its
// arcs, and the spatial reference's false origin and units exactly as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/coordsys.h"
#include "vexa/spatialref.h"
#include "vexa/srfactory.h"

namespace vxtest::buffers {
namespace {

using Flat = std::vector<double>;

// Each part's start is the vertex index it begins at, taken before its coordinates are appended.
// The two crossing lines of the first test therefore get starts 0 and 2.
Form Parts(uint32_t type, const std::vector<Flat>& parts) {
  Form f;
  f.type = type;
  for (const Flat& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  // The box is seeded from the first vertex, so the parts must hold at least one; with none this
  // reads past the end of an empty vector. The crossing lines give the box 0, -5, 10, 5.
  double box[4] = {f.xy[0], f.xy[1], f.xy[0], f.xy[1]};
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    box[0] = std::min(box[0], f.xy[i]), box[2] = std::max(box[2], f.xy[i]);
    box[1] = std::min(box[1], f.xy[i + 1]), box[3] = std::max(box[3], f.xy[i + 1]);
  }
  std::copy(box, box + 4, f.box);
  return f;
}

class PolycurveBuffer : public EditCoreClient {
 protected:
  // EXPECT is used here because gtest's ASSERT macros return without a value and so cannot stand
  // in a function that returns one.
  static double AreaOf(IUnknown* g) {
    double area = 0;
    EXPECT_EQ(As<IArea>(g)->get_Area(&area), S_OK);
    return area;
  }
  // Circular arcs and lines of the outline.
  static void Kinds(IUnknown* g, int& arcs, int& lines) {
    // Whatever is not a circular arc counts as a line, so other curve kinds would land in lines as
    // well.
    arcs = lines = 0;
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(g);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      // A failure here leaves only Kinds. The caller goes on and compares the counts reached so
      // far.
      ASSERT_EQ(segments->get_Segment(i, s.Address()), S_OK);
      kovaGeometryType type = kovaGeometryNull;
      As<IGeometry>(s.Get())->get_GeometryType(&type);
      (type == kovaGeometryCircularArc ? arcs : lines)++;
    }
  }
  // The pointer returned may be null after a failed call, so callers assert on it before they use
  // it.
  ComPtr<IGeometry> BufferOf(IGeometry* g, double d) {
    ComPtr<IGeometry> out;
    EXPECT_EQ(As<ITopologicalOperator>(g)->Buffer(d, out.Address()), S_OK);
    return out;
  }
};

TEST_F(PolycurveBuffer, ClosedFormsOverTrueArcs) {
  // With these numbers the round-ended line covers 30 + 7.07 = 37.07, the grown square 16 + 24 +
  // 7.07 = 47.07, and the square shrunk by 1 is 2 by 2 with area 4.
  const double d = 1.5, L = 10, s = 4;
  struct Case {
    const char* what;
    bool polygon;
    Form form;
    double distance, area;
    // One arc per free end or outer corner: two for the line, four for the crossing lines, four
    // for the grown square. The vertex at (4, 0) lies on a straight run and adds none, and
    // shrinking keeps the corners sharp.
    int arcs;  // circular arcs in the outline
  } cases[] = {
      {"line, round ends", false, Parts(3, {{0, 0, 4, 0, L, 0}}), d, 2 * d * L + M_PI * d * d, 2},
      {"two crossing lines", false, Parts(3, {{0, 0, L, 0}, {5, -5, 5, 5}}), d, -1, 4},
      {"square grown", true, Parts(5, {{0, 0, 0, s, s, s, s, 0, 0, 0}}), d, s * s + 4 * s * d + M_PI * d * d, 4},
      {"square shrunk", true, Parts(5, {{0, 0, 0, s, s, s, s, 0, 0, 0}}), -1, (s - 2) * (s - 2), 0},
  };
  for (Case& c : cases) {
    ComPtr<IGeometry> g = Read<IGeometry>(c.polygon, c.form);
    ComPtr<IGeometry> b = BufferOf(g.Get(), c.distance);
    ASSERT_TRUE(b) << c.what;
    kovaGeometryType type = kovaGeometryNull;
    b->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolygon) << c.what;
    // The area -1 marks a case without an area check: the strips of the crossing lines overlap,
    // and only their arcs are counted.
    if (c.area > 0) {
      EXPECT_NEAR(AreaOf(b.Get()), c.area, 1e-9) << c.what;
    }
    int arcs = 0, lines = 0;
    Kinds(b.Get(), arcs, lines);
    EXPECT_EQ(arcs, c.arcs) << c.what;
  }
}

TEST_F(PolycurveBuffer, EmptyInputsGiveEmptyPolygonsWithTheReference) {
  ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IProjectedCoordinateSystem> pcs;
  ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, pcs.Address()), S_OK);
  ComPtr<ISpatialReference> sr = As<ISpatialReference>(pcs.Get());
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Polyline);
  empty->putref_SpatialReference(sr.Get());
  ComPtr<IGeometry> b = BufferOf(empty.Get(), 2);
  ASSERT_TRUE(b);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  // isEmpty starts as false, so a call that wrote nothing would fail the check.
  b->get_IsEmpty(&isEmpty);
  EXPECT_TRUE(isEmpty);
  ComPtr<ISpatialReference> got;
  b->get_SpatialReference(got.Address());
  // Pointers are compared, so the buffer must carry the same reference object and not merely an
  // equal one.
  EXPECT_EQ(got.Get(), sr.Get());
}

TEST_F(PolycurveBuffer, ReferenceLeftExactlyAsItWas) {
  ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IProjectedCoordinateSystem> pcs;
  ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, pcs.Address()), S_OK);
  ComPtr<ISpatialReference> sr = As<ISpatialReference>(pcs.Get());
  ASSERT_EQ(sr->SetFalseOriginAndUnits(-1000, -1000, 1000), S_OK);
  double x0 = 0, y0 = 0, u0 = 0;
  // The values are read back and not taken from the call above, so the exact comparisons below are
  // against what the reference really holds.
  ASSERT_EQ(sr->GetFalseOriginAndUnits(&x0, &y0, &u0), S_OK);
  ComPtr<IGeometry> line = Read<IGeometry>(false, Parts(3, {{100, 100, 200, 150}}));
  line->putref_SpatialReference(sr.Get());
  // far beyond the line's box, so a grid moved to hold the buffers would show
  ComPtr<IGeometry> b = BufferOf(line.Get(), 5000);
  ASSERT_TRUE(b);
  double x = 0, y = 0, u = 0;
  ASSERT_EQ(sr->GetFalseOriginAndUnits(&x, &y, &u), S_OK);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  EXPECT_EQ(u, u0);
  // The line is about 111.8 long, so the area is near 1.118e6 + 7.854e7, and the tolerance comes
  // to 25 square units.
  EXPECT_NEAR(AreaOf(b.Get()), 2 * 5000 * std::hypot(100, 50) + M_PI * 5000 * 5000, 1e-6 * 5000 * 5000);
}

TEST_F(PolycurveBuffer, ConstructBuffersFillsABagOrRefuses) {
  ComPtr<IGeometry> line = Read<IGeometry>(false, Parts(3, {{0, 0, 10, 0}}));
  // Needed before ConstructBuffers, which refuses a line not known to be simple, as the end of
  // this test shows.
  As<ITopologicalOperator2>(line.Get())->put_IsKnownSimple(VARIANT_TRUE);
  double distances[] = {1, 2};
  ComPtr<IEnumGeometry> items;
  ASSERT_EQ(As<ITopologicalOperator2>(line.Get())->ConstructBuffers(2, distances, items.Address()), S_OK);
  ComPtr<IGeometryCollection> bag = As<IGeometryCollection>(items.Get());
  LONG n = 0;
  bag->get_GeometryCount(&n);
  ASSERT_EQ(n, 2);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> g;
    ASSERT_EQ(bag->get_Geometry(i, g.Address()), S_OK);
    const double r = distances[i];
    // Item i must belong to distance i: about 23.14 for distance 1 and 52.57 for distance 2.
    EXPECT_NEAR(AreaOf(g.Get()), 2 * r * 10 + M_PI * r * r, 1e-9);
  }
  EXPECT_EQ(As<ITopologicalOperator2>(line.Get())->ConstructBuffers(2, distances, nullptr), E_POINTER);
  As<ITopologicalOperator2>(line.Get())->put_IsKnownSimple(VARIANT_FALSE);
  // The first bag is dropped so that a null pointer after the refusal shows that nothing was
  // handed out.
  items = ComPtr<IEnumGeometry>();
  EXPECT_EQ(As<ITopologicalOperator2>(line.Get())->ConstructBuffers(2, distances, items.Address()),
            VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_FALSE(items);
}

}  // namespace
}  // namespace vxtest::buffers

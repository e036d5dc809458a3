// Window clipping of polylines through the class factory and COM: pieces inside the window
// with attributes interpolated at the cuts, parts that leave and come back, curves kept as
// curves, the forms of the clip family, the refused windows, and a source that stays byte
// for byte what it was.
#include <cmath>
#include <string>
#include <vector>

#include "EditSplitClient.h"
#include "support/ErrorRecord.h"

namespace {

// Clips polylines and polygons to rectangular windows and compares the results with pieces worked
// out by hand. A test builds a source, asks it for its clip interface, lets a query form write
// into a separate geometry and reads that back, mostly as one vertex list per part. Where the
// in-place Clip or ClipDense is meant to succeed, it runs after the query, because it overwrites
// the source that the query and the byte snapshot depend on. Other tests follow Z and M at the
// cuts, arcs, coordinates of 1e18 and the error codes for refused windows.
class PolyClipClient : public EditClient {
 protected:
  ComPtr<IEnvelope> Window(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    return e;
  }
  // Each part's vertices.
  static std::vector<std::vector<WKSPoint>> Parts(IUnknown* g) {
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    std::vector<std::vector<WKSPoint>> out;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      parts->get_Geometry(i, part.Address());
      ComPtr<IPointCollection> points;
      EXPECT_EQ(part->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
      LONG k = 0;
      points->get_PointCount(&k);
      std::vector<WKSPoint> v(static_cast<size_t>(k));
      for (LONG j = 0; j < k; ++j) {
        ComPtr<IPoint> p;
        points->get_Point(j, p.Address());
        p->QueryCoords(&v[static_cast<size_t>(j)].X, &v[static_cast<size_t>(j)].Y);
      }
      out.push_back(v);
    }
    return out;
  }
  // Exports in two steps: the first call gives the size, the second fills a buffer of exactly that
  // size. Comparing two such exports catches changes that a comparison of vertices within a
  // tolerance would miss.
  static std::vector<unsigned char> ShapeBytes(IUnknown* g) {
    ComPtr<IKOVAShape2> shape;
    EXPECT_EQ(g->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(0, &size), S_OK);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(0, &size, bytes.data()), S_OK);
    return bytes;
  }
};

// Parts and vertices are compared by position, so their order, direction and starting vertex must
// match too. The size checks come before the indexing they protect. A fatal failure here returns
// only from this function; the calling test goes on.
void ExpectParts(const std::vector<std::vector<WKSPoint>>& got, const std::vector<std::vector<WKSPoint>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << "part " << i;
    for (size_t j = 0; j < got[i].size(); ++j) {
      EXPECT_NEAR(got[i][j].X, want[i][j].X, 1e-9) << i << "," << j;
      EXPECT_NEAR(got[i][j].Y, want[i][j].Y, 1e-9) << i << "," << j;
    }
  }
}

TEST_F(PolyClipClient, PolylinePiecesInsideTheWindow) {
  // Each source part is a flat list of x, y pairs, and the window is (0, 0) to (10, 10). In the
  // second case the line climbs from (2, 2), leaves at (2, 10), crosses at y = 15 outside, and
  // comes back at (8, 10), which starts a new path. In the third, the line stays inside between
  // its two cuts, so one path results.
  struct Case {
    const char* what;
    std::vector<std::vector<double>> source;
    std::vector<std::vector<WKSPoint>> pieces;
  } cases[] = {
      {"through from outside to outside", {{-5, 5, 15, 5}}, {{{0, 5}, {10, 5}}}},
      {"in, out and back in: two paths",
       {{2, 2, 2, 15, 8, 15, 8, 2}},
       {{{2, 2}, {2, 10}}, {{8, 10}, {8, 2}}}},
      {"inside pieces of one part stay one path", {{-5, 5, 5, 5, 5, 8, 15, 8}}, {{{0, 5}, {5, 5}, {5, 8}, {10, 8}}}},
      {"a touch of the boundary from outside gives nothing", {{-5, 15, 0, 10, -5, 5}}, {}},
      {"two parts, one outside", {{20, 20, 30, 30}, {-1, -1, 11, 11}}, {{{0, 0}, {10, 10}}}},
      {"a stretch along the boundary is kept whole", {{0, 2, 0, 8, 5, 8}}, {{{0, 2}, {0, 8}, {5, 8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve3> source = Make(c.source);
    // Taken before the first query, as the reference for the comparison after it.
    const std::vector<unsigned char> before = ShapeBytes(source.Get());
    ComPtr<ITopologicalOperator> topo;
    ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
    ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polyline);
    // The temporary window lives until the end of the full statement, so the raw pointer stays
    // valid throughout the call.
    ASSERT_EQ(topo->QueryClipped(Window(0, 0, 10, 10).Get(), result.Get()), S_OK);
    ExpectParts(Parts(result.Get()), c.pieces);
    // A query never changes its source.
    EXPECT_EQ(ShapeBytes(source.Get()), before);
    // The dense form ignores its distance; Clip writes the same into the polyline itself.
    ComPtr<IGeometry> dense = New<IGeometry>(CLSID_Polyline);
    ASSERT_EQ(topo->QueryClippedDense(Window(0, 0, 10, 10).Get(), 0.25, dense.Get()), S_OK);
    ExpectParts(Parts(dense.Get()), c.pieces);
    // Has to come last in the loop: from here on the source holds the clipped pieces, and neither
    // the query nor the byte comparison could be repeated on it.
    ASSERT_EQ(topo->Clip(Window(0, 0, 10, 10).Get()), S_OK);
    ExpectParts(Parts(source.Get()), c.pieces);
  }
}

// A window that is a tiny share of a segment still cuts the segment at its boundary: the
// piece inside is not snapped onto the segment's end.
TEST_F(PolyClipClient, FarSegmentsKeepTheirPiecesInside) {
  // The window reaches 2e7 / 1e18 = 2e-11 of the way along the first segment. Doubles near 1e18
  // are 128 apart, so a cut worked out from the far end alone could miss the side by many units.
  // Near 2e7 they are about 3.7e-9 apart, so the tolerance of 1e-9 accepts only a cut whose x is
  // exactly the window's side.
  const double far = 1e18, w = 2e7;
  ComPtr<IPolycurve3> source = Make({{0, 0, far, 0}, {far, 5, -far, 5}});
  ComPtr<ITopologicalOperator> topo;
  ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
  ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polyline);
  ASSERT_EQ(topo->QueryClipped(Window(-w, -w, w, w).Get(), result.Get()), S_OK);
  ExpectParts(Parts(result.Get()), {{{0, 0}, {w, 0}}, {{w, 5}, {-w, 5}}});
  ASSERT_EQ(topo->Clip(Window(-w, -w, w, w).Get()), S_OK);
  ExpectParts(Parts(source.Get()), {{{0, 0}, {w, 0}}, {{w, 5}, {-w, 5}}});
}

TEST_F(PolyClipClient, AttributesAreInterpolatedAtTheCuts) {
  // z = 10k and m = k at vertex k: (-10, 0) z 0 m 0, (10, 0) z 10 m 1, (10, 20) z 20 m 2.
  ComPtr<IPolycurve3> source = Make({{-10, 0, 10, 0, 10, 20}}, true);
  ComPtr<ITopologicalOperator> topo;
  ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
  ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polyline);
  ASSERT_EQ(topo->QueryClipped(Window(-5, -5, 15, 5).Get(), result.Get()), S_OK);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(result->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  // Fatal, because the loop below indexes the three expected vertices by this count.
  ASSERT_EQ(n, 3);
  // The first segment runs from x = -10 to 10 and is cut at -5, a quarter of the way: z = 2.5, m =
  // 0.25. The second runs from y = 0 to 20 and is cut at 5, again a quarter: z = 10 + 2.5, m = 1 +
  // 0.25. The middle vertex keeps its own values.
  struct Want {
    double x, y, z, m;
  } want[] = {{-5, 0, 2.5, 0.25}, {10, 0, 10, 1}, {10, 5, 12.5, 1.25}};
  for (LONG i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    ComPtr<IPoint> p;
    ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
    // NaN compares near nothing, so an ordinate that is never written fails the checks instead of
    // passing as zero.
    double x = NAN, y = NAN, z = NAN, m = NAN;
    p->QueryCoords(&x, &y);
    p->get_Z(&z);
    p->get_M(&m);
    EXPECT_NEAR(x, want[i].x, 1e-9);
    EXPECT_NEAR(y, want[i].y, 1e-9);
    EXPECT_NEAR(z, want[i].z, 1e-9);
    EXPECT_NEAR(m, want[i].m, 1e-9);
  }
  // The result was created as a plain polyline, so its Z awareness has to come from the clip.
  ComPtr<IZAware> z;
  ASSERT_EQ(result->QueryInterface(IID_IZAware, z.VoidAddress()), S_OK);
  VARIANT_BOOL aware = VARIANT_FALSE;
  z->get_ZAware(&aware);
  EXPECT_TRUE(aware);
}

TEST_F(PolyClipClient, ArcsStayArcs) {
  // The half circle of radius 5 about (0, 0) from (5, 0) over the top to (-5, 0); the window
  // x >= -3 cuts it once, at (-3, 4).
  ComPtr<IPolycurve3> source = MakeCurved({5, 0, -5, 0}, {{0, 0, 0}});
  ComPtr<ITopologicalOperator> topo;
  ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
  ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polyline);
  // The bottom at -1 keeps the arc's start (5, 0) clear of the boundary, and the top at 10 is
  // above the arc's highest point, 5. That leaves the left side as the only cut, at y = sqrt(25 -
  // 9) = 4.
  ASSERT_EQ(topo->QueryClipped(Window(-3, -1, 10, 10).Get(), result.Get()), S_OK);
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(result->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  LONG n = 0;
  segments->get_SegmentCount(&n);
  // One segment, and below it the type, show that the arc was shortened and not replaced by a
  // chain of short lines.
  ASSERT_EQ(n, 1);
  ComPtr<ISegment> piece;
  ASSERT_EQ(segments->get_Segment(0, piece.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  piece->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryCircularArc);
  WKSPoint from{}, to{};
  piece->QueryWKSFromPoint(&from);
  piece->QueryWKSToPoint(&to);
  EXPECT_NEAR(from.X, 5, 1e-9);
  EXPECT_NEAR(from.Y, 0, 1e-9);
  EXPECT_NEAR(to.X, -3, 1e-9);
  EXPECT_NEAR(to.Y, 4, 1e-9);
  double length = 0;
  piece->get_Length(&length);
  // The arc from (5, 0) to (-3, 4) sweeps pi - atan2(4, 3), about 2.214 radians, which times the
  // radius of 5 gives about 11.07. The straight chord between the same ends would be shorter.
  EXPECT_NEAR(length, 5 * (M_PI - std::atan2(4, 3)), 1e-9);
}

TEST_F(PolyClipClient, WindowsThatAreRefused) {
  ComPtr<IPolycurve3> source = Make({{-5, 5, 15, 5}});
  ComPtr<ITopologicalOperator> topo;
  ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
  ComPtr<IEnvelope> empty = New<IEnvelope>(CLSID_Envelope);
  // The window is a raw pointer with mixed ownership: the first case borrows from the smart
  // pointer above, while the second holds a reference of its own, detached from its smart pointer.
  struct Case {
    const char* what;
    IEnvelope* window;
    HRESULT hr;
  } cases[] = {
      {"empty", empty.Get(), VX_E_EMPTY},
      {"zero width", Window(2, 0, 2, 10).Detach(), VX_E_DEGENERATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polyline);
    // Clears the thread's error record, so that a description left by an earlier call cannot
    // satisfy the check after the query.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(topo->QueryClipped(c.window, result.Get()), c.hr);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_EQ(topo->Clip(c.window), c.hr);
    // A refused Clip must leave the line whole, including its parts outside the window.
    ExpectParts(Parts(source.Get()), {{{-5, 5}, {15, 5}}});
  }
  // Gives back the reference detached for the zero-width case. The index follows the order of the
  // table, so a case added before it must change this line as well.
  cases[1].window->Release();
  EXPECT_EQ(topo->QueryClipped(nullptr, source.Get()), E_POINTER);
  EXPECT_EQ(topo->QueryClipped(Window(0, 0, 1, 1).Get(), nullptr), E_POINTER);
}

// Polygon rings: each ring's vertices and the count of its segments.
struct RingWant {
  // The first vertex is repeated at the end to close the ring, so the straight-sided rings here
  // have one segment fewer than points: 5 points, 4 segments.
  std::vector<WKSPoint> points;
  LONG segments;
};

TEST_F(PolyClipClient, PolygonRingsInsideTheWindow) {
  // The window is (5, 5) to (20, 20). A cut ring starts where the source enters it. In the last
  // case the hole enters at (20, 15), runs through (15, 15) and (15, 10), leaves at (20, 10), and
  // the ring then follows the window's sides back to (20, 15). In the densified case only the two
  // window edges of length 5 are divided, 5 + 5 lines; the polygon's own two edges stay whole,
  // which makes 12.
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rings;
    double densify;
    std::vector<RingWant> want;
  } cases[] = {
      {"a corner of a square",
       {{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}},
       0,
       {{{{5, 10}, {10, 10}, {10, 5}, {5, 5}, {5, 10}}, 4}}},
      // The two window edges of the result become five lines each.
      {"a corner, densified",
       {{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}},
       1,
       {{{{5, 10}, {10, 10}, {10, 5}, {9, 5}, {8, 5}, {7, 5}, {6, 5}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}, {5, 10}},
         12}}},
      {"a ring around the window is the window",
       {{-10, -10, -10, 30, 30, 30, 30, -10, -10, -10}},
       0,
       {{{{5, 5}, {5, 20}, {20, 20}, {20, 5}, {5, 5}}, 4}}},
      {"a hole around the window leaves nothing",
       {{-10, -10, -10, 30, 30, 30, 30, -10, -10, -10}, {0, 0, 25, 0, 25, 25, 0, 25, 0, 0}},
       0,
       {}},
      // The cut ring comes first, the ring inside the window after it, unchanged.
      {"a crossing ring and a ring inside",
       {{12, 12, 12, 14, 14, 14, 14, 12, 12, 12}, {0, 0, 0, 10, 10, 10, 10, 0, 0, 0}},
       0,
       {{{{5, 10}, {10, 10}, {10, 5}, {5, 5}, {5, 10}}, 4}, {{{12, 12}, {12, 14}, {14, 14}, {14, 12}, {12, 12}}, 4}}},
      // A hole crossing the window's side: the window less the hole, one ring.
      {"a hole through the side",
       {{-10, -10, -10, 30, 30, 30, 30, -10, -10, -10}, {15, 10, 25, 10, 25, 15, 15, 15, 15, 10}},
       0,
       {{{{20, 15}, {15, 15}, {15, 10}, {20, 10}, {20, 5}, {5, 5}, {5, 20}, {20, 20}, {20, 15}}, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve3> source = Make(c.rings, false, true);
    const std::vector<unsigned char> before = ShapeBytes(source.Get());
    ComPtr<ITopologicalOperator> topo;
    ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
    ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polygon);
    // A distance of 0 leaves the window's edges undivided, so the one call serves both the plain
    // and the densified cases.
    ASSERT_EQ(topo->QueryClippedDense(Window(5, 5, 20, 20).Get(), c.densify, result.Get()), S_OK);
    const auto rings = Parts(result.Get());
    // Repeats the check made in ExpectParts because a fatal failure there would not stop this
    // test, and the loop over the rings below needs the counts to agree.
    ASSERT_EQ(rings.size(), c.want.size());
    std::vector<std::vector<WKSPoint>> want;
    for (const RingWant& r : c.want) want.push_back(r.points);
    ExpectParts(rings, want);
    ComPtr<IGeometryCollection> parts;
    ASSERT_EQ(result->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    for (size_t i = 0; i < c.want.size(); ++i) {
      ComPtr<IGeometry> ring;
      parts->get_Geometry(static_cast<LONG>(i), ring.Address());
      ComPtr<ISegmentCollection> segments;
      ASSERT_EQ(ring->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
      LONG n = 0;
      segments->get_SegmentCount(&n);
      EXPECT_EQ(n, c.want[i].segments) << i;
    }
    ComPtr<ITopologicalOperator2> simple;
    ASSERT_EQ(result->QueryInterface(IID_ITopologicalOperator2, simple.VoidAddress()), S_OK);
    VARIANT_BOOL known = VARIANT_FALSE;
    simple->get_IsKnownSimple(&known);
    // The flag is set although Simplify was never called on the result, so the clip itself has to
    // mark its rings as simple.
    EXPECT_TRUE(known);
    EXPECT_EQ(ShapeBytes(source.Get()), before);
    // ClipDense writes the same rings into the polygon itself.
    ASSERT_EQ(topo->ClipDense(Window(5, 5, 20, 20).Get(), c.densify), S_OK);
    ExpectParts(Parts(source.Get()), want);
  }
}

TEST_F(PolyClipClient, PolygonWindowRingTakesTheLowestZ) {
  // z = 10k at vertex k: the ring's lowest Z is 0, and the window ring has no vertex of the
  // polygon to interpolate from.
  ComPtr<IPolycurve3> source = Make({{-10, -10, -10, 30, 30, 30, 30, -10, -10, -10}}, true, true);
  ComPtr<ITopologicalOperator> topo;
  ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
  ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polygon);
  ASSERT_EQ(topo->QueryClipped(Window(5, 5, 20, 20).Get(), result.Get()), S_OK);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(result->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  // The four corners of the window and the repeated first one.
  ASSERT_EQ(n, 5);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    double z = NAN;
    p->get_Z(&z);
    // Every vertex is checked, the closing one included; a Z left unset would stay NaN and fail.
    EXPECT_DOUBLE_EQ(z, 0) << i;
  }
}

}  // namespace

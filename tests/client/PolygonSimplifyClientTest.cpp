// Polygon simplification and simplicity through COM: the fast path for polygons known simple,
// the structural test, the cut's checks, and past them the topology engine's verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using vxtest::Form;

// One closed ring with its lower left corner at (x, y), going up, right, down and back: five
// points for four corners, because the first is repeated at the end.
Form Square(double x, double y, double side) {
  Form f;
  f.type = 5;
  f.parts = {0};
  f.xy = {x, y, x, y + side, x + side, y + side, x + side, y, x, y};
  return f;
}

class PolygonSimplifyClient : public EditCoreClient {
 protected:
  ComPtr<ITopologicalOperator3> Read(const Form& f) { return EditCoreClient::Read<ITopologicalOperator3>(true, f); }
  ComPtr<ILine> NewLine(double x0, double y0, double x1, double y1) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    ComPtr<IPoint> a = New<IPoint>(CLSID_Point), b = New<IPoint>(CLSID_Point);
    a->PutCoords(x0, y0);
    b->PutCoords(x1, y1);
    line->PutCoords(a.Get(), b.Get());
    return line;
  }
  // A polygon of one ring made of the given lines, in edit mode, not known simple.
  ComPtr<ITopologicalOperator3> Built(const std::vector<std::vector<double>>& lines, bool extraEmptyRing = false) {
    // The polygon is put together from separate lines rather than read from a form, so a ring can
    // hold gaps or stay open. The lines go in just as given; nothing here closes or reorders them.
    ComPtr<IGeometryCollection> polygon = As<IGeometryCollection>(New<IGeometry>(CLSID_Polygon).Get());
    ComPtr<ISegmentCollection> ring = As<ISegmentCollection>(New<IGeometry>(CLSID_Ring).Get());
    for (const auto& l : lines) {
      ComPtr<ILine> line = NewLine(l[0], l[1], l[2], l[3]);
      // EXPECT and not ASSERT, since a fatal gtest assertion cannot be used in a function that
      // returns a value.
      EXPECT_EQ(ring->AddSegment(As<ISegment>(line.Get()).Get(), nullptr, nullptr), S_OK);
    }
    EXPECT_EQ(polygon->AddGeometry(As<IGeometry>(ring.Get()).Get(), nullptr, nullptr), S_OK);
    if (extraEmptyRing) {
      EXPECT_EQ(polygon->AddGeometry(New<IGeometry>(CLSID_Ring).Get(), nullptr, nullptr), S_OK);
    }
    return As<ITopologicalOperator3>(polygon.Get());
  }
  // GetErrorInfo hands over the thread's error record and clears it, so this can be asked once per
  // failure, before another call replaces the record. With no record the result is the all-zero
  // GUID, which matches no real interface.
  static GUID RecordInterface() {
    ComPtr<IErrorInfo> info;
    GUID g{};
    if (GetErrorInfo(0, info.Address()) == S_OK && info) info->GetGUID(&g);
    return g;
  }
  static LONG PointCount(IUnknown* g) {
    // Starts at -1 so that a failed call cannot pass for an empty geometry.
    LONG n = -1;
    As<IPointCollection>(g)->get_PointCount(&n);
    return n;
  }
};

TEST_F(PolygonSimplifyClient, StructuralFaultsAreFoundWithoutTheEngine) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> lines;
    bool emptyRing;
    LONG reason;
  };
  // Each case has one fault. In the first, the second line ends at (2, 2) and the third starts at
  // (5, 5), yet the ring still returns to (0, 0). In the second, the lines all meet but the last
  // stops at (2, 0). In the third, the triangle is sound and only the added empty ring is wrong.
  const Case cases[] = {
      {"segments that do not meet", {{0, 0, 0, 2}, {0, 2, 2, 2}, {5, 5, 0, 0}}, false, 2},
      {"a ring left open", {{0, 0, 0, 2}, {0, 2, 2, 2}, {2, 2, 2, 0}}, false, 5},
      {"an empty ring beside a closed one", {{0, 0, 0, 2}, {0, 2, 2, 0}, {2, 0, 0, 0}}, true, 6},
  };
  for (const Case& c : cases) {
    ComPtr<ITopologicalOperator3> polygon = Built(c.lines, c.emptyRing);
    // Both outputs start at values the call must change, so one left unwritten fails the check.
    kovaNonSimpleReasonEnum reason = -1;
    VARIANT_BOOL simple = VARIANT_TRUE;
    // S_FALSE is a success code, so SUCCEEDED would not tell this answer from S_OK; the exact
    // value is compared.
    EXPECT_EQ(polygon->get_IsSimpleEx(&reason, &simple), S_FALSE) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(simple, VARIANT_FALSE) << c.what;
    // Without a reason pointer the flag still answers.
    simple = VARIANT_TRUE;
    EXPECT_EQ(polygon->get_IsSimpleEx(nullptr, &simple), S_FALSE) << c.what;
    EXPECT_EQ(simple, VARIANT_FALSE);
    simple = VARIANT_TRUE;
    EXPECT_EQ(polygon->get_IsSimple(&simple), S_FALSE) << c.what;
    EXPECT_EQ(simple, VARIANT_FALSE);
    VARIANT_BOOL known = VARIANT_TRUE;
    EXPECT_EQ(polygon->get_IsKnownSimple(&known), S_FALSE);
  }
}

// Past the structural test the verdict is the engine's.
TEST_F(PolygonSimplifyClient, PastTheStructuralTestTheEngineDecides) {
  ComPtr<ITopologicalOperator3> polygon = Built({{0, 0, 0, 2}, {0, 2, 2, 0}, {2, 0, 0, 0}});
  kovaNonSimpleReasonEnum reason = -1;
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(polygon->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(reason, 0);
  EXPECT_TRUE(simple);
  ComPtr<IPolygon3> p3 = As<IPolygon3>(polygon.Get());
  // The braced list runs its calls from left to right before the loop body starts, so the later
  // three work on a polygon that Simplify has already handled.
  for (HRESULT hr : {polygon->Simplify(), p3->SimplifyEx(VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE),
                     p3->SimplifySpaghetti(), p3->SimplifyPreserveFromTo()})
    EXPECT_EQ(hr, S_OK);
  // Three corners and the repeated first point: simplifying adds and drops nothing.
  EXPECT_EQ(PointCount(polygon.Get()), 4);

  // A bow-tie: not simple (a self-intersection), then two triangles of the same area.
  ComPtr<ITopologicalOperator3> bowTie = Built({{0, 0, 0, 2}, {0, 2, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 0}});
  // The second and fourth lines cross at (1, 1). The outputs still hold 0 and true from the
  // triangle, so the call has to overwrite both.
  EXPECT_EQ(bowTie->get_IsSimpleEx(&reason, &simple), S_FALSE);
  EXPECT_EQ(reason, 4);
  EXPECT_FALSE(simple);
  ASSERT_EQ(bowTie->Simplify(), S_OK);
  double area = 0;
  EXPECT_EQ(As<IArea>(bowTie.Get())->get_Area(&area), S_OK);
  // Each triangle has a base of 2 and a height of 1, so 1 + 1 = 2. As drawn, the two lobes turn
  // opposite ways and their signed areas cancel to 0; the sum is 2 only once both turn the same
  // way.
  EXPECT_NEAR(area, 2.0, 1e-12);
  LONG n = 0;
  EXPECT_EQ(As<IGeometryCollection>(bowTie.Get())->get_GeometryCount(&n), S_OK);
  EXPECT_EQ(n, 2);

  // The label point labels the polygon as it stands.
  ComPtr<IPoint> label;
  EXPECT_EQ(As<IArea>(polygon.Get())->get_LabelPoint(label.Address()), S_OK);
  ASSERT_TRUE(label);
  double x = 0, y = 0;
  label->QueryCoords(&x, &y);
  // Strictly inside the triangle: x + y = 2 is its slanted side, and a point on an edge does not
  // pass.
  EXPECT_TRUE(x > 0 && y > 0 && x + y < 2) << x << " " << y;
  EXPECT_EQ(PointCount(polygon.Get()), 4);
}

// A polygon known simple with its rings in order is simple as it stands.
TEST_F(PolygonSimplifyClient, KnownSimplePolygonsTakeTheFastPath) {
  ComPtr<ITopologicalOperator3> polygon = Read(Square(0, 0, 2));
  ASSERT_EQ(As<ITopologicalOperator2>(polygon.Get())->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  // A face of the edit representation: the fast path runs there, not in the shape buffer.
  ComPtr<IPolygon4> face = As<IPolygon4>(polygon.Get());
  ComPtr<IPolygon3> p3 = As<IPolygon3>(polygon.Get());
  EXPECT_EQ(polygon->Simplify(), S_OK);
  EXPECT_EQ(p3->SimplifyEx(VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE), S_OK);
  EXPECT_EQ(p3->SimplifySpaghetti(), S_OK);
  EXPECT_EQ(p3->SimplifyPreserveFromTo(), S_OK);
  kovaNonSimpleReasonEnum reason = -1;
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(polygon->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(PointCount(polygon.Get()), 5);

  // An empty polygon counts as known simple.
  ComPtr<ITopologicalOperator3> empty = As<ITopologicalOperator3>(New<IGeometry>(CLSID_Polygon).Get());
  ComPtr<IPolygon4> emptyFace = As<IPolygon4>(empty.Get());
  EXPECT_EQ(empty->Simplify(), S_OK);
  simple = VARIANT_FALSE;
  EXPECT_EQ(empty->get_IsSimple(&simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  // The reason pointer may be null, as the structural cases show, but the flag pointer may not.
  EXPECT_EQ(empty->get_IsSimple(nullptr), E_POINTER);
  EXPECT_EQ(empty->get_IsSimpleEx(&reason, nullptr), E_POINTER);
}

TEST_F(PolygonSimplifyClient, CutChecksComeBeforeTheCut) {
  ComPtr<IPolyline> cutter = As<IPolyline>(New<IGeometry>(CLSID_Polyline).Get());
  ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(cutter.Get());
  // Runs from y = -1 to 3, one unit beyond the square on both sides, so it crosses the square
  // completely.
  ComPtr<ILine> across = NewLine(1, -1, 1, 3);
  ASSERT_EQ(segments->AddSegment(As<ISegment>(across.Get()).Get(), nullptr, nullptr), S_OK);
  ComPtr<IPolyline> none = As<IPolyline>(New<IGeometry>(CLSID_Polyline).Get());

  ComPtr<ITopologicalOperator3> known = Read(Square(0, 0, 2));
  ASSERT_EQ(As<ITopologicalOperator2>(known.Get())->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  // The same triangle the engine finds simple above. It is refused because it is not marked known
  // simple, not because of its shape.
  ComPtr<ITopologicalOperator3> unknown = Built({{0, 0, 0, 2}, {0, 2, 2, 0}, {2, 0, 0, 0}});
  struct Case {
    const char* what;
    ITopologicalOperator3* polygon;
    IPolyline* cutter;
    bool outputs;
    HRESULT hr;
    // The interface the error record must name; null where the record is not checked.
    const IID* iid;
  };
  const Case cases[] = {
      {"no cutter", known.Get(), nullptr, true, E_POINTER, nullptr},
      {"no outputs", known.Get(), cutter.Get(), false, E_POINTER, nullptr},
      {"not known simple", unknown.Get(), cutter.Get(), true, VX_E_NOT_KNOWN_SIMPLE, &IID_IPolygon},
      {"cutter without segments", known.Get(), none.Get(), true, VX_E_EMPTY, &IID_IPolygon},
      {"the cut itself", known.Get(), cutter.Get(), true, S_OK, nullptr},
  };
  // Stale values in the outputs must be cleared, not kept.
  ComPtr<IGeometry> stale = New<IGeometry>(CLSID_Point);
  for (const Case& c : cases) {
    // Borrowed pointers with no reference added, so a refused cut that clears them leaves nothing
    // to release.
    IGeometry* left = stale.Get();
    IGeometry* right = stale.Get();
    IPolycurve* curve = c.cutter ? As<IPolycurve>(c.cutter).Get() : nullptr;
    const HRESULT hr = c.outputs ? c.polygon->Cut(curve, &left, &right) : c.polygon->Cut(curve, nullptr, nullptr);
    EXPECT_EQ(hr, c.hr) << c.what;
    if (c.outputs && hr == S_OK) {
      // The line at x 1 halves the square.
      for (IGeometry* side : {left, right}) {
        ASSERT_NE(side, nullptr) << c.what;
        ASSERT_NE(side, stale.Get()) << c.what;
        double area = 0;
        EXPECT_EQ(As<IArea>(side)->get_Area(&area), S_OK);
        // Each half is 1 wide and 2 high. The absolute value keeps the check independent of ring
        // direction.
        EXPECT_NEAR(std::fabs(area), 2, 1e-12) << c.what;
        // A successful cut hands out a reference for each side, held here in a raw pointer, so it
        // is released by hand.
        side->Release();
      }
    } else if (c.outputs) {
      EXPECT_EQ(left, nullptr) << c.what;
      EXPECT_EQ(right, nullptr) << c.what;
    }
    if (c.iid) {
      // Read right after the refused cut, with no other COM call in between that could replace the
      // record.
      EXPECT_TRUE(IsEqualGUID(RecordInterface(), *c.iid)) << c.what;
    }
  }
}

}  // namespace

// A polygon's area, centroid and label point through COM: closed forms for straight and
// curved rings with holes, the empty and the no-area polygon, the caches across edits, and
// the ring's label point relayed from a polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "support/GeosPointOnSurface.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "vexa/results.h"

namespace {

using vxtest::Form;

constexpr double c_pi = 3.14159265358979323846;
// Expected from get_Centroid when the rings' signed areas add up to zero, which leaves nothing to
// divide the moments by.
constexpr HRESULT c_hrNoCentroid = VX_E_ZERO_LENGTH;

// Closed rings, exterior ones clockwise, each a list of x, y.
Form Rings(const std::vector<std::vector<double>>& rings) {
  Form f;
  f.type = 5;
  for (const auto& r : rings) {
    // A part's start counts points, not numbers, and is taken before the ring is appended: after
    // one square of 10 numbers the next ring starts at 5.
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), r.begin(), r.end());
  }
  return f;
}

// x, y is the lower left corner. The clockwise order makes a shell and the other order a hole,
// whose area is subtracted.
std::vector<double> Square(double x, double y, double side, bool clockwise = true) {
  if (clockwise) return {x, y, x, y + side, x + side, y + side, x + side, y, x, y};
  return {x, y, x + side, y, x + side, y + side, x, y + side, x, y};
}

// A circle of radius r about the origin as two clockwise half arcs.
Form Circle(double r) {
  // The three points only run along the diameter and back, enclosing nothing; the area comes
  // entirely from the arcs put on the two segments.
  Form f = Rings({{r, 0, -r, 0, r, 0}});
  f.type = 51;
  f.curves = true;
  // The second argument picks the segment. Clockwise from (r, 0) to (-r, 0) passes below the
  // origin, and segment 1 returns above it.
  vxtest::AddArc(f, 0, 0, 0, 16);
  vxtest::AddArc(f, 1, 0, 0, 16);
  return f;
}

// The lower half of that circle, closed by its diameter.
Form HalfDisk(double r) {
  Form f = Rings({{r, 0, -r, 0, r, 0}});
  f.type = 51;
  f.curves = true;
  // Only segment 0 becomes an arc. Segment 1 stays straight and closes the figure along the x
  // axis, so the centroid has a negative y.
  vxtest::AddArc(f, 0, 0, 0, 16);
  return f;
}

// Gives the tests a polygon as IArea straight from a Form, and small readers for what comes back:
// a point's coordinates, its emptiness and the thread's error record. The readers are static
// because they depend on nothing but their arguments and the calling thread.
class PolygonAreaClient : public EditCoreClient {
 protected:
  // This declaration hides the base class's Read template, so the base version has to be called by
  // its qualified name.
  ComPtr<IArea> Read(const Form& f) { return EditCoreClient::Read<IArea>(true, f); }
  static WKSPoint XY(IPoint* p) {
    // NaN compares unequal to everything, itself included, so coordinates that were not filled in
    // fail even a comparison of two such points.
    WKSPoint c{NAN, NAN};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }
  static bool IsEmpty(IPoint* p) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(p)->get_IsEmpty(&empty);
    return empty == VARIANT_TRUE;
  }
  // The thread's record: its interface and its text.
  static void ExpectRecord(REFIID iid, const wchar_t* text) {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the record and clears it from the thread. A second call therefore
    // can't see the same record, and one left by an earlier failure can't satisfy a later check
    // once it has been read.
    ASSERT_EQ(GetErrorInfo(0, info.Address()), S_OK);
    GUID guid{};
    BSTR description = nullptr;
    info->GetGUID(&guid);
    info->GetDescription(&description);
    EXPECT_TRUE(IsEqualGUID(guid, iid));
    // A null BSTR stands for an empty string, but std::wstring must not be built from a null
    // pointer.
    EXPECT_EQ(std::wstring(description ? description : L""), text);
    SysFreeString(description);
  }
};

TEST_F(PolygonAreaClient, AreaAndCentroidFollowClosedForms) {
  struct Case {
    const char* what;
    Form form;
    double area, cx, cy;
  };
  const double r = 2;
  // Each centroid is the area-weighted mean of the ring centres, holes counting negative. Hole off
  // centre: (4 * 1 - 0.25 * 0.5) / 3.75 = 1.0333. Two squares: x = (1 * 0.5 + 4 * 11) / 5 = 8.9.
  // The flat ring at 1000 has weight zero, so any pull towards it would show. Half disk with r =
  // 2: y = -8 / (3 * pi), about -0.849.
  const Case cases[] = {
      {"square with a centred hole", Rings({Square(0, 0, 2), Square(0.5, 0.5, 1, false)}), 3, 1, 1},
      {"square with a hole off centre", Rings({Square(0, 0, 2), Square(0.25, 0.25, 0.5, false)}), 3.75,
       (4 * 1 - 0.25 * 0.5) / 3.75, (4 * 1 - 0.25 * 0.5) / 3.75},
      {"two squares apart", Rings({Square(0, 0, 1), Square(10, 0, 2)}), 5, (0.5 + 4 * 11) / 5, (0.5 + 4 * 1) / 5},
      {"ring of no area far away adds nothing", Rings({Square(0, 0, 2), {1000, 1000, 1001, 1001, 1000, 1000}}), 4, 1,
       1},
      {"circle", Circle(r), c_pi * r * r, 0, 0},
      {"half disk", HalfDisk(r), c_pi * r * r / 2, 0, -4 * r / (3 * c_pi)},
  };
  for (const Case& c : cases) {
    ComPtr<IArea> polygon = Read(c.form);
    double area = NAN;
    EXPECT_EQ(polygon->get_Area(&area), S_OK) << c.what;
    EXPECT_NEAR(area, c.area, 1e-12 * c.area) << c.what;
    ComPtr<IPoint> centroid;
    ASSERT_EQ(polygon->get_Centroid(centroid.Address()), S_OK) << c.what;
    const WKSPoint got = XY(centroid.Get());
    // The added 1 keeps an absolute tolerance of 1e-12 where the expected coordinate is 0; a
    // purely relative one would demand an exact result there.
    EXPECT_NEAR(got.X, c.cx, 1e-12 * (1 + std::fabs(c.cx))) << c.what;
    EXPECT_NEAR(got.Y, c.cy, 1e-12 * (1 + std::fabs(c.cy))) << c.what;
    ComPtr<IPoint> into = New<IPoint>(CLSID_Point);
    EXPECT_EQ(polygon->QueryCentroid(into.Get()), S_OK);
    // Compared exactly: both ways of asking must give the same centroid, not merely a close one.
    EXPECT_EQ(XY(into.Get()).X, got.X) << c.what;
    EXPECT_EQ(XY(into.Get()).Y, got.Y) << c.what;
  }
}

// An empty polygon, new or emptied after its edits: the point getters fail with their record
// and hand out nothing (whatever the caller's variable held), the getters into the caller's
// point leave it empty.
TEST_F(PolygonAreaClient, EmptyPolygonHandsOutNoPointWithItsError) {
  ComPtr<IArea> fresh = As<IArea>(New<IGeometry>(CLSID_Polygon).Get());
  ComPtr<IArea> emptied = Read(Rings({Square(0, 0, 2), Square(0.5, 0.5, 1, false)}));
  ComPtr<IPoint> before;
  // Computing the centroid first gives the polygon results to remember, so the checks below also
  // show that SetEmpty discards them.
  ASSERT_EQ(emptied->get_Centroid(before.Address()), S_OK);
  ASSERT_EQ(As<IGeometry>(emptied.Get())->SetEmpty(), S_OK);
  struct Getter {
    const char* name;
    // Lambdas without captures convert to plain function pointers, which lets one loop drive
    // getters from two interfaces. get_CentroidEx belongs to IGeometry5, yet its error record must
    // name IArea too.
    HRESULT (*call)(IArea*, IPoint**);
  } getters[] = {
      {"get_Centroid", [](IArea* a, IPoint** p) { return a->get_Centroid(p); }},
      {"get_LabelPoint", [](IArea* a, IPoint** p) { return a->get_LabelPoint(p); }},
      {"get_CentroidEx", [](IArea* a, IPoint** p) { return As<IGeometry5>(a)->get_CentroidEx(p); }},
  };
  for (IArea* polygon : {fresh.Get(), emptied.Get()}) {
    const char* which = polygon == fresh.Get() ? "new" : "emptied";
    double area = NAN;
    EXPECT_EQ(polygon->get_Area(&area), S_OK);
    EXPECT_EQ(area, 0);
    ComPtr<IPoint> into = New<IPoint>(CLSID_Point);
    // The point starts with coordinates, so finding it empty afterwards shows that the call
    // emptied it.
    into->PutCoords(5, 5);
    EXPECT_EQ(polygon->QueryCentroid(into.Get()), S_OK) << which;
    EXPECT_TRUE(IsEmpty(into.Get())) << which;
    for (const Getter& g : getters) {
      SCOPED_TRACE(std::string(which) + " " + g.name);
      IPoint* out = reinterpret_cast<IPoint*>(&area);  // not a point: must be overwritten
      EXPECT_EQ(g.call(polygon, &out), VX_E_EMPTY);
      // Reading the record on every pass also removes it, so each getter has to leave its own.
      ExpectRecord(IID_IArea, L"The operation cannot be performed on an empty geometry.");
      EXPECT_EQ(out, nullptr);
    }
  }
}

// Rings that cancel: no centroid, and nothing handed out.
TEST_F(PolygonAreaClient, NoAreaGivesNoCentroid) {
  // The same square in both directions: 4 - 4 = 0. The polygon has points, so this is a different
  // failure from the empty one, with its own code.
  ComPtr<IArea> polygon = Read(Rings({Square(0, 0, 2), Square(0, 0, 2, false)}));
  double area = NAN;
  EXPECT_EQ(polygon->get_Area(&area), S_OK);
  EXPECT_EQ(area, 0);
  ComPtr<IPoint> centroid;
  EXPECT_EQ(polygon->get_Centroid(centroid.Address()), c_hrNoCentroid);
  EXPECT_FALSE(centroid);
  ComPtr<IErrorInfo> info;
  EXPECT_EQ(GetErrorInfo(0, info.Address()), S_OK);
  ComPtr<IPoint> into = New<IPoint>(CLSID_Point);
  into->PutCoords(1, 1);
  // The getter fails, but filling the caller's point succeeds and reports the missing centroid by
  // leaving the point empty.
  EXPECT_EQ(polygon->QueryCentroid(into.Get()), S_OK);
  EXPECT_TRUE(IsEmpty(into.Get()));
}

TEST_F(PolygonAreaClient, NullArgumentsAreRefused) {
  // The polygon is a valid one with an area, so only the null argument can cause the refusal.
  ComPtr<IArea> polygon = Read(Rings({Square(0, 0, 2)}));
  EXPECT_EQ(polygon->get_Area(nullptr), E_POINTER);
  EXPECT_EQ(polygon->get_Centroid(nullptr), E_POINTER);
  EXPECT_EQ(polygon->QueryCentroid(nullptr), E_POINTER);
  EXPECT_EQ(polygon->get_LabelPoint(nullptr), E_POINTER);
  EXPECT_EQ(polygon->QueryLabelPoint(nullptr), E_POINTER);
}

// A move keeps the area and carries the centroid; a new vertex changes both.
TEST_F(PolygonAreaClient, CachesFollowEdits) {
  ComPtr<IArea> polygon = Read(Rings({Square(0, 0, 2)}));
  double area = 0;
  ComPtr<IPoint> centroid;
  // Area and centroid are read before the edit so that stale values would be there to be returned.
  polygon->get_Area(&area);
  polygon->get_Centroid(centroid.Address());
  ASSERT_EQ(As<ITransform2D>(polygon.Get())->Move(10, 20), S_OK);
  centroid.Reset();
  EXPECT_EQ(polygon->get_Centroid(centroid.Address()), S_OK);
  // The centroid was (1, 1), and moving by (10, 20) makes it (11, 21).
  EXPECT_DOUBLE_EQ(XY(centroid.Get()).X, 11);
  EXPECT_DOUBLE_EQ(XY(centroid.Get()).Y, 21);
  polygon->get_Area(&area);
  EXPECT_DOUBLE_EQ(area, 4);

  // The square's top edge lifted in its middle: area 4 + 2 (a triangle of base 2, height 2).
  ComPtr<IPoint> apex = New<IPoint>(CLSID_Point);
  apex->PutCoords(11, 24);
  IPoint* inserted = apex.Get();
  // After the move, points 1 and 2 are the top corners (10, 22) and (12, 22). Inserting at index 2
  // puts the apex between them.
  ASSERT_EQ(As<IPointCollection>(polygon.Get())->InsertPoints(2, 1, &inserted), S_OK);
  polygon->get_Area(&area);
  EXPECT_DOUBLE_EQ(area, 6);
  centroid.Reset();
  polygon->get_Centroid(centroid.Address());
  // The triangle's centroid lies a third of its height above its base, at 22 + 2/3. Weighted by
  // area: (4 * 21 + 2 * 22.667) / 6 = 21.556.
  EXPECT_DOUBLE_EQ(XY(centroid.Get()).Y, (4 * 21 + 2 * (22 + 2.0 / 3)) / 6);
}

// The label lies inside the figure and outside its holes, the same on every call.
TEST_F(PolygonAreaClient, LabelPointLiesInsideAndOutsideTheHoles) {
  struct Case {
    const char* what;
    Form form;
    double x0, y0, x1, y1;  // a box the label must fall in
    double hx0, hy0, hx1, hy1;  // a hole it must not fall in
  };
  // In the first case the centre (2, 2) lies in the hole, so the centroid can't serve as the
  // label. A hole box of 9, 9, 9, 9 lies outside the figure and stands for no hole. The
  // counter-clockwise square has a negative signed area and must still get a label inside.
  const Case cases[] = {
      {"square with a hole across its middle", Rings({Square(0, 0, 4), Square(1, 1, 2, false)}), 0, 0, 4, 4, 1, 1, 3,
       3},
      {"hole on the right", Rings({Square(0, 0, 4), Square(2, 0.5, 1.5, false)}), 0, 0, 4, 4, 2, 0.5, 3.5, 2},
      {"drawn counter-clockwise", Rings({Square(0, 0, 4, false)}), 0, 0, 4, 4, 9, 9, 9, 9},
      {"circle", Circle(3), -3, -3, 3, 3, 9, 9, 9, 9},
  };
  for (const Case& c : cases) {
    ComPtr<IArea> polygon = Read(c.form);
    ComPtr<IPoint> label;
    ASSERT_EQ(polygon->get_LabelPoint(label.Address()), S_OK) << c.what;
    const WKSPoint p = XY(label.Get());
    // Strict against the outer box, while the hole test below includes its edges: a label on a
    // boundary fails either way.
    EXPECT_TRUE(p.X > c.x0 && p.X < c.x1 && p.Y > c.y0 && p.Y < c.y1) << c.what << " " << p.X << " " << p.Y;
    EXPECT_FALSE(p.X >= c.hx0 && p.X <= c.hx1 && p.Y >= c.hy0 && p.Y <= c.hy1) << c.what;
    ComPtr<IPoint> again = New<IPoint>(CLSID_Point);
    EXPECT_EQ(polygon->QueryLabelPoint(again.Get()), S_OK);
    EXPECT_EQ(XY(again.Get()).X, p.X);
    EXPECT_EQ(XY(again.Get()).Y, p.Y);
  }
}

WKSPoint GeosLabel(const vxtest::PeerPolygons& polygons) {
  const auto xy = vxtest::PointOnSurface(polygons);
  return {xy.first, xy.second};
}

// Rings of lines: the label is GEOS's point on surface of the same figure, to the bit, also
// after a vertex moved and the caches were dropped.
TEST_F(PolygonAreaClient, LabelPointOfLinesIsGeosPointOnSurface) {
  // The shell dips to (3, 3.5) between its two peaks, and the notch's tip at (3, 3.4) sits just
  // below that dip. The notch runs counter-clockwise, as a hole.
  const std::vector<double> jagged = {0, 0, 1, 7, 3, 3.5, 6, 9, 8, 1, 5, 2, 0, 0};
  const std::vector<double> notch = {2, 2.5, 4, 2.5, 3, 3.4, 2, 2.5};  // inside the shell's V
  struct Case {
    const char* what;
    vxtest::PeerPolygons polygons;
  };
  const Case cases[] = {
      {"jagged shell", {{jagged}}},
      {"jagged shell with a notch cut out", {{jagged, notch}}},
      {"a small square and a wider one with a hole", {{Square(-9, 0, 2)}, {Square(20, 0, 6), Square(21, 1, 2, false)}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> rings;
    // The polygon receives a flat list of rings, while GEOS gets them grouped by polygon, shell
    // first. Equal labels therefore also need the holes to end up with the right shells.
    for (const auto& polygon : c.polygons) rings.insert(rings.end(), polygon.begin(), polygon.end());
    ComPtr<IArea> polygon = Read(Rings(rings));
    ComPtr<IPoint> label;
    ASSERT_EQ(polygon->get_LabelPoint(label.Address()), S_OK) << c.what;
    WKSPoint expected = GeosLabel(c.polygons);
    // Exact equality is intended; a tolerance would hide a different order of arithmetic.
    EXPECT_EQ(XY(label.Get()).X, expected.X) << c.what;
    EXPECT_EQ(XY(label.Get()).Y, expected.Y) << c.what;

    // The shell's second vertex moves; the label follows once the caches are dropped.
    ComPtr<IPointCollection> points = As<IPointCollection>(polygon.Get());
    ComPtr<IPoint> vertex = New<IPoint>(CLSID_Point);
    // Numbers 2 and 3 are the second vertex, for example (1, 7) moving to (1.25, 7.5). It isn't
    // the first vertex, which is repeated at the end, so one update keeps the ring closed.
    const double x = c.polygons[0][0][2] + 0.25, y = c.polygons[0][0][3] + 0.5;
    vertex->PutCoords(x, y);
    ASSERT_EQ(points->UpdatePoint(1, vertex.Get()), S_OK) << c.what;
    // The same move is made on a copy of the input, so GEOS computes the new label from scratch.
    auto moved = c.polygons;
    moved[0][0][2] = x;
    moved[0][0][3] = y;
    label.Reset();
    ASSERT_EQ(polygon->get_LabelPoint(label.Address()), S_OK) << c.what;
    expected = GeosLabel(moved);
    EXPECT_EQ(XY(label.Get()).X, expected.X) << c.what;
    EXPECT_EQ(XY(label.Get()).Y, expected.Y) << c.what;
  }
}

TEST_F(PolygonAreaClient, RingLabelIsItsPolygonsAndMovesWithIt) {
  ComPtr<IArea> polygon = Read(Rings({Square(0, 0, 4)}));
  ComPtr<IPoint> expected;
  ASSERT_EQ(polygon->get_LabelPoint(expected.Address()), S_OK);
  ComPtr<IGeometry> part;
  ASSERT_EQ(As<IGeometryCollection>(polygon.Get())->get_Geometry(0, part.Address()), S_OK);
  ComPtr<IClone> copy;
  // The ring is cloned after the polygon's label has been computed. Moving the clone then tests
  // how the ring carries its own label along.
  ASSERT_EQ(As<IClone>(part.Get())->Clone(copy.Address()), S_OK);
  ComPtr<IArea> ring = As<IArea>(copy.Get());
  ComPtr<IPoint> label;
  ASSERT_EQ(ring->get_LabelPoint(label.Address()), S_OK);
  EXPECT_EQ(XY(label.Get()).X, XY(expected.Get()).X);
  EXPECT_EQ(XY(label.Get()).Y, XY(expected.Get()).Y);
  ASSERT_EQ(As<ITransform2D>(copy.Get())->Move(100, -50), S_OK);
  ComPtr<IPoint> moved = New<IPoint>(CLSID_Point);
  EXPECT_EQ(ring->QueryLabelPoint(moved.Get()), S_OK);
  // The label must shift by exactly the move. expected was read before it and still holds the
  // polygon's label.
  EXPECT_DOUBLE_EQ(XY(moved.Get()).X, XY(expected.Get()).X + 100);
  EXPECT_DOUBLE_EQ(XY(moved.Get()).Y, XY(expected.Get()).Y - 50);
}

TEST_F(PolygonAreaClient, EmptyRingHasNoLabelPoint) {
  ComPtr<IArea> ring = As<IArea>(New<IGeometry>(CLSID_Ring).Get());
  ComPtr<IPoint> label;
  // Starts out holding a point, so a null afterwards shows that the failing call cleared it.
  // Attach takes over the reference that Detach gives up.
  label.Attach(New<IPoint>(CLSID_Point).Detach());
  EXPECT_EQ(ring->get_LabelPoint(label.Address()), E_FAIL);
  EXPECT_FALSE(label);
  ExpectRecord(IID_IArea, L"No label point could be found for the ring.");
  ComPtr<IPoint> into = New<IPoint>(CLSID_Point);
  into->PutCoords(3, 3);
  // For a ring, filling the caller's point fails as well, unlike QueryCentroid on an empty
  // polygon, which returns S_OK. Both leave the point empty.
  EXPECT_EQ(ring->QueryLabelPoint(into.Get()), E_FAIL);
  EXPECT_TRUE(IsEmpty(into.Get()));
  EXPECT_EQ(ring->get_LabelPoint(nullptr), E_POINTER);
  EXPECT_EQ(ring->QueryLabelPoint(nullptr), E_POINTER);
}

// The centroid hit: strictly inside the radius, part 0, segment 0, no side.
TEST_F(PolygonAreaClient, CentroidHitTest) {
  ComPtr<IArea> polygon = Read(Rings({Square(0, 0, 2), Square(0.5, 0.5, 1, false)}));
  ComPtr<IHitTest> hits = As<IHitTest>(polygon.Get());
  struct Case {
    double x, y, radius;
    bool hit;
  };
  // The centroid is (1, 1), inside the hole, and still counts as a hit. A negative radius sets no
  // limit: (4, 1) hits from a distance of 3. At distance 0.5 a radius of 0.5 misses and 0.50001
  // hits.
  const Case cases[] = {{1, 1, -1, true}, {4, 1, -1, true}, {1, 1.5, 0.5, false}, {1, 1.5, 0.50001, true},
                        {9, 9, 1, false}};
  for (const Case& c : cases) {
    ComPtr<IPoint> q = New<IPoint>(CLSID_Point);
    q->PutCoords(c.x, c.y);
    ComPtr<IPoint> at = New<IPoint>(CLSID_Point);
    double distance = -1;
    LONG part = -1, segment = -1;
    // right starts as VARIANT_TRUE because VARIANT_FALSE is expected on hits and misses alike.
    VARIANT_BOOL right = VARIANT_TRUE, hit = VARIANT_FALSE;
    const HRESULT hr = hits->HitTest(q.Get(), c.radius, 32, at.Get(), &distance, &part, &segment, &right, &hit);
    EXPECT_EQ(hr, c.hit ? S_OK : S_FALSE) << c.x << " " << c.radius;
    EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(right, VARIANT_FALSE);
    if (!c.hit) continue;
    EXPECT_DOUBLE_EQ(distance, std::hypot(c.x - 1, c.y - 1));
    EXPECT_EQ(part, 0);
    EXPECT_EQ(segment, 0);
    EXPECT_DOUBLE_EQ(XY(at.Get()).X, 1);
    EXPECT_DOUBLE_EQ(XY(at.Get()).Y, 1);
  }
  VARIANT_BOOL hit = VARIANT_TRUE;
  ComPtr<IHitTest> none = As<IHitTest>(New<IGeometry>(CLSID_Polygon).Get());
  ComPtr<IPoint> q = New<IPoint>(CLSID_Point);
  q->PutCoords(0, 0);
  // With no limit on the radius, only the lack of a centroid can cause the miss. The other outputs
  // may be null; hit is still written.
  EXPECT_EQ(none->HitTest(q.Get(), -1, 32, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE);
  EXPECT_EQ(hit, VARIANT_FALSE);
}

}  // namespace

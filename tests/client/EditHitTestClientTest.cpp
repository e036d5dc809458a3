// The hit test of polylines and polygons through the class factory and COM only: every part
// type, the unbounded radius -1, the polyline's part ends and the polygon's centroid request.
#include <cmath>
#include <limits>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using polyshape::Form;

// Part 0: (0,0) (4,0) (10,0); part 1: (20,0) (20,30); with polygon, one square ring
// (0,0) (0,10) (10,10) (10,0) (0,0).
Form Shape(bool polygon) {
  Form f;
  f.type = polygon ? 5 : 3;
  if (polygon) {
    f.box[2] = f.box[3] = 10;
    f.parts = {0};
    f.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  } else {
    f.box[2] = 20;
    f.box[3] = 30;
    f.parts = {0, 3};
    f.xy = {0, 0, 4, 0, 10, 0, 20, 0, 20, 30};
  }
  return f;
}

class EditHitTestClient : public VexaClient {
 protected:
  ComPtr<IHitTest> Imported(bool polygon) {
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<BYTE> bytes = polyshape::Build(Shape(polygon));
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    return As<IHitTest>(s.Get());
  }
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
};

struct HitCase {
  const char* what;
  bool polygon;
  WKSPoint query;
  double radius;
  LONG types;
  HRESULT result;
  WKSPoint point;
  double distance;
  LONG part, segment;
  VARIANT_BOOL right;
};

TEST_F(EditHitTestClient, EveryPartTypeAndTheUnboundedRadius) {
  const HitCase cases[] = {
      {"vertex", false, {4, 1}, 2, 1, S_OK, {4, 0}, 1, 0, 1, VARIANT_FALSE},
      {"vertex exactly on the radius", false, {4, 1}, 1, 1, S_OK, {4, 0}, 1, 0, 1, VARIANT_FALSE},
      {"vertex beyond the radius", false, {4, 1}, 0.9, 1, S_FALSE, {}, 0, -1, -1, VARIANT_FALSE},
      {"vertex, unbounded", false, {100, 100}, -1, 1, S_OK, {20, 30}, std::hypot(80, 70), 1, 1, VARIANT_FALSE},
      {"midpoint", false, {7, 1}, 2, 8, S_OK, {7, 0}, 1, 0, 1, VARIANT_FALSE},
      {"midpoint, unbounded", false, {20, 100}, -1, 8, S_OK, {20, 15}, 85, 1, 0, VARIANT_FALSE},
      {"boundary", false, {21, 5}, 2, 4, S_OK, {20, 5}, 1, 1, 0, VARIANT_TRUE},
      {"boundary, unbounded", false, {-7, 7}, -1, 4, S_OK, {0, 0}, std::hypot(7, 7), 0, 0, VARIANT_FALSE},
      {"boundary beyond the radius", false, {21, 5}, 0.5, 4, S_FALSE, {}, 0, -1, -1, VARIANT_FALSE},
      {"vertex and boundary: vertices only", false, {7, 0.5}, 1, 5, S_FALSE, {}, 0, -1, -1, VARIANT_FALSE},
      {"end points: the to point of part 0", false, {10, 1}, -1, 16, S_OK, {10, 0}, 1, 0, 1, VARIANT_FALSE},
      {"end points: an end on the radius is no hit", false, {10, 1}, 1, 16, S_FALSE, {}, 0, -1, -1, VARIANT_FALSE},
      {"end points with another bit go to the base", false, {4, 0.5}, 1, 17, S_OK, {4, 0}, 0.5, 0, 1, VARIANT_FALSE},
      {"polygon vertex", true, {1, 9}, 2, 1, S_OK, {0, 10}, std::sqrt(2.0), 0, 1, VARIANT_FALSE},
      // The ring runs clockwise: its inside is on the right.
      {"polygon boundary from inside", true, {5, 9}, -1, 4, S_OK, {5, 10}, 1, 0, 1, VARIANT_TRUE},
      {"polygon boundary from outside", true, {5, 11}, -1, 4, S_OK, {5, 10}, 1, 0, 1, VARIANT_FALSE},
  };
  ComPtr<IHitTest> line = Imported(false), area = Imported(true);
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    IHitTest* h = c.polygon ? area.Get() : line.Get();
    ComPtr<IPoint> q = NewPoint(c.query.X, c.query.Y), p = NewPoint(-1, -1);
    double distance = -1;
    LONG part = -1, segment = -1;
    VARIANT_BOOL right = 7, hit = 7;
    EXPECT_EQ(h->HitTest(q.Get(), c.radius, c.types, p.Get(), &distance, &part, &segment, &right, &hit), c.result);
    EXPECT_EQ(hit, c.result == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(segment, c.segment);
    if (c.result != S_OK) continue;
    WKSPoint got{};
    p->QueryCoords(&got.X, &got.Y);
    EXPECT_NEAR(got.X, c.point.X, 1e-12);
    EXPECT_NEAR(got.Y, c.point.Y, 1e-12);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    EXPECT_EQ(right, c.right);
  }
}

TEST_F(EditHitTestClient, BadAndEmptyQueries) {
  ComPtr<IHitTest> line = Imported(false);
  VARIANT_BOOL hit = VARIANT_TRUE;
  EXPECT_EQ(line->HitTest(nullptr, -1, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), E_POINTER);
  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  EXPECT_EQ(line->HitTest(empty.Get(), -1, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE);
  EXPECT_EQ(hit, VARIANT_FALSE);
  // An empty polyline finds nothing, whatever is asked.
  ComPtr<IHitTest> none = As<IHitTest>(New<IGeometry>(CLSID_Polyline).Get());
  ComPtr<IPoint> q = NewPoint(1, 1);
  for (LONG types : {1, 4, 8, 16}) {
    hit = VARIANT_TRUE;
    EXPECT_EQ(none->HitTest(q.Get(), -1, types, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE) << types;
    EXPECT_EQ(hit, VARIANT_FALSE);
  }
}

// A request naming the centroid is the centroid test alone: the square's centre, part 0,
// segment 0, whatever other bits come with it.
TEST_F(EditHitTestClient, PolygonCentroidRequestHitsTheCentroid) {
  ComPtr<IHitTest> area = Imported(true);
  ComPtr<IPoint> q = NewPoint(5, 8);
  ComPtr<IPoint> at = New<IPoint>(CLSID_Point);
  double distance = 0;
  LONG part = -1, segment = -1;
  VARIANT_BOOL right = VARIANT_TRUE, hit = VARIANT_FALSE;
  EXPECT_EQ(area->HitTest(q.Get(), -1, 32 | 1, at.Get(), &distance, &part, &segment, &right, &hit), S_OK);
  EXPECT_EQ(hit, VARIANT_TRUE);
  EXPECT_EQ(distance, 3);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(right, VARIANT_FALSE);
  double x = 0, y = 0;
  at->QueryCoords(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  // Exactly at the radius is no hit.
  EXPECT_EQ(area->HitTest(q.Get(), 3, 32, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE);
  EXPECT_EQ(hit, VARIANT_FALSE);
}

}  // namespace

// The hit test of polylines and polygons through the class factory and COM only: every part
// type, the unbounded radius -1, the polyline's part ends and the polygon's centroid request.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using vxtest::Form;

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
    std::vector<BYTE> bytes = vxtest::Build(Shape(polygon));
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    return As<IHitTest>(s.Get());
  }
  // Vertex runs (rings closed by the caller) as a polygon's or polyline's shape buffer, read
  // in trusted; arcAt >= 0 makes that segment a circular arc about center (record flags).
  ComPtr<IHitTest> FromRuns(bool polygon, const std::vector<std::vector<WKSPoint>>& runs, int32_t arcAt = -1,
                            WKSPoint center = {}, uint32_t flags = 0) {
    Form f;
    f.type = polygon ? 5 : 3;
    f.box[0] = f.box[1] = 1e300;
    f.box[2] = f.box[3] = -1e300;
    for (const auto& run : runs) {
      f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
      for (const WKSPoint& p : run) {
        f.xy.insert(f.xy.end(), {p.X, p.Y});
        f.box[0] = std::min(f.box[0], p.X);
        f.box[1] = std::min(f.box[1], p.Y);
        f.box[2] = std::max(f.box[2], p.X);
        f.box[3] = std::max(f.box[3], p.Y);
      }
    }
    if (arcAt >= 0) {
      f.type = (polygon ? 51 : 50) | vxtest::kCurves;
      f.curves = true;
      vxtest::AddArc(f, arcAt, center.X, center.Y, flags);
    }
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<BYTE> bytes = vxtest::Build(f);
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

// Whether (x, y) lies inside the closed rings given (even-odd crossings of a half-line to +x).
bool InsideRings(const std::vector<std::vector<WKSPoint>>& rings, double x, double y) {
  bool inside = false;
  for (const auto& ring : rings)
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      const WKSPoint a = ring[i], b = ring[i + 1];
      if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) inside = !inside;
    }
  return inside;
}

// Random points about a random star (clockwise, so its inside lies right of it) with a
// counter-clockwise hole: the nearest boundary point's side is the point's containment, also
// where that nearest point is a vertex.
TEST_F(EditHitTestClient, RightSideAgreesWithContainmentAroundAStar) {
  std::mt19937 random(37);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int spikes = 13;
  std::vector<WKSPoint> star;
  for (int k = 0; k < 2 * spikes; ++k) {
    const double angle = -std::numbers::pi * k / spikes;  // clockwise
    const double r = k % 2 == 0 ? 8 + 4 * unit(random) : 2 + 3 * unit(random);
    star.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  star.push_back(star.front());
  const std::vector<WKSPoint> hole = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  const std::vector<std::vector<WKSPoint>> rings = {star, hole};
  ComPtr<IHitTest> polygon = FromRuns(true, rings);
  int wrong = 0, atVertex = 0;
  for (int i = 0; i < 1950; ++i) {
    const double x = -13 + 26 * unit(random), y = -13 + 26 * unit(random);
    ComPtr<IPoint> q = NewPoint(x, y), at = NewPoint(0, 0);
    VARIANT_BOOL right = 7, hit = VARIANT_FALSE;
    ASSERT_EQ(polygon->HitTest(q.Get(), -1, 4, at.Get(), nullptr, nullptr, nullptr, &right, &hit), S_OK);
    double hx = 0, hy = 0;
    at->QueryCoords(&hx, &hy);
    bool vertex = false;
    for (const auto& ring : rings)
      for (const WKSPoint& v : ring) vertex = vertex || (v.X == hx && v.Y == hy);
    atVertex += vertex;
    if ((right == VARIANT_TRUE) != InsideRings(rings, x, y) && ++wrong <= 5) {
      ADD_FAILURE() << "(" << x << ", " << y << ") nearest (" << hx << ", " << hy << ")" << (vertex ? ", a vertex" : "")
                    << (right == VARIANT_TRUE ? ": right" : ": left");
    }
  }
  EXPECT_EQ(wrong, 0);
  // The sample reaches the vertices' neighbourhoods, where the fault lay.
  EXPECT_GT(atVertex, 500);
}

// At a vertex the side is the path's, judged by both segments that meet there: beyond a sharp
// convex tip both lines' half-planes must hold, below a sharp reflex vertex either does; the
// ring's first vertex meets its last segment; a hole's tip is reflex from the polygon's side.
// The hit test and the nearest point (ICurve::QueryPointAndDistance) answer alike.
TEST_F(EditHitTestClient, RightSideAtAVertexFollowsBothSegments) {
  using Runs = std::vector<std::vector<WKSPoint>>;
  const Runs triangle = {{{0, 0}, {5, 20}, {10, 0}, {0, 0}}};
  const Runs fromTip = {{{5, 20}, {10, 0}, {0, 0}, {5, 20}}};
  const Runs notched = {{{0, 0}, {0, 10}, {4, 10}, {5, 3}, {6, 10}, {10, 10}, {10, 0}, {0, 0}}};
  const Runs holed = {{{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}}, {{5, 5}, {15, 5}, {10, 15}, {5, 5}}};
  // A circular segment: the minor arc over the top, clockwise about (0, -3), then its chord.
  const Runs lens = {{{-4, 0}, {4, 0}, {-4, 0}}};
  const Runs open = {{{0, 0}, {5, 20}, {10, 0}}};
  // A polyline that turns back sharply to the left, and one to the right.
  const Runs backLeft = {{{0, 0}, {10, 0}, {0, 1}}};
  const Runs backRight = {{{0, 0}, {10, 0}, {0, -1}}};
  struct Case {
    const char* what;
    bool polygon;
    const Runs& runs;
    int32_t arcAt;
    WKSPoint query, nearest;
    bool right;
  } cases[] = {
      {"past a sharp convex tip, right of the incoming line", true, triangle, -1, {5.5, 21}, {5, 20}, false},
      {"past a sharp convex tip, right of the outgoing line", true, triangle, -1, {4.5, 21}, {5, 20}, false},
      {"past the tip that starts the ring", true, fromTip, -1, {4.5, 21}, {5, 20}, false},
      {"past it on the other side", true, fromTip, -1, {5.5, 21}, {5, 20}, false},
      {"inside below a sharp reflex vertex", true, notched, -1, {5.1, 2.5}, {5, 3}, true},
      {"inside past a hole's sharp tip", true, holed, -1, {9.4, 16}, {10, 15}, true},
      {"outside past the corner of an arc and its chord", true, lens, 0, {4.1, -0.5}, {4, 0}, false},
      {"a polyline's sharp vertex", false, open, -1, {5.5, 21}, {5, 20}, false},
      {"past a polyline's sharp left turn", false, backLeft, -1, {11, 0.4}, {10, 0}, true},
      {"past a polyline's sharp right turn", false, backRight, -1, {11, -0.4}, {10, 0}, false},
      // Not at a vertex, or at an open end: the nearest segment's own side.
      {"inside near the tip, nearest a side", true, triangle, -1, {5, 19}, {NAN, NAN}, true},
      {"before a polyline's first vertex", false, open, -1, {1, -1}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IHitTest> g = FromRuns(c.polygon, c.runs, c.arcAt, {0, -3}, 16);
    ComPtr<IPoint> q = NewPoint(c.query.X, c.query.Y), at = NewPoint(0, 0), near = NewPoint(0, 0);
    VARIANT_BOOL right = 7, hit = VARIANT_FALSE, nearRight = 7;
    ASSERT_EQ(g->HitTest(q.Get(), -1, 4, at.Get(), nullptr, nullptr, nullptr, &right, &hit), S_OK);
    ComPtr<ICurve> curve = As<ICurve>(g.Get());
    ASSERT_EQ(curve->QueryPointAndDistance(kovaNoExtension, q.Get(), VARIANT_FALSE, near.Get(), nullptr, nullptr,
                                           &nearRight),
              S_OK);
    WKSPoint got{}, nearest{};
    at->QueryCoords(&got.X, &got.Y);
    near->QueryCoords(&nearest.X, &nearest.Y);
    if (!std::isnan(c.nearest.X)) {
      EXPECT_EQ(got.X, c.nearest.X);
      EXPECT_EQ(got.Y, c.nearest.Y);
      EXPECT_EQ(nearest.X, c.nearest.X);
      EXPECT_EQ(nearest.Y, c.nearest.Y);
    } else {
      EXPECT_FALSE(got.X == 5 && got.Y == 20);
    }
    EXPECT_EQ(right, c.right ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(nearRight, c.right ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

}  // namespace

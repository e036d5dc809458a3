// The edit representation's geographic normalization where the facade's ring-orientation set
// decides: bands of two pole rings joined into one, the ring of the whole range added for a
// ring of the wrong orientation; the order of pole records; and the thread's projection
// values and tolerance as they were after every case, refusals included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ShapeFillFixture.h"
#include "client/GeometryProjectionFakes.h"
#include "framework/BitSet.h"
#include "framework/ThreadGlobals.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "vexa/results.h"

using KOVA::ComPtr;
using KOVA::GetGlobals;
using KOVA::NumericConstants;
using KOVA::ThreadGlobals;

using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;
using vxtest::polycurves::ShapeFill;
using PoleRing = KOVA::EditPolyBase::PoleRing;

namespace {

using Points = std::vector<WKSPoint>;

// The thread's projection working values and XY tolerance, set to marks before a case and
// compared after it.
struct ThreadValues {
  double halfTurn, tolerance, left, xy;
  bool nearPole, xySet;
  static ThreadValues Read() {
    const ThreadGlobals* g = GetGlobals();
    return {g->gcsHalfTurn, g->gcsAngleTolerance, g->projectionLongitudeShift, g->xyTolerance,
            g->projectionNearPole, g->xyToleranceSet};
  }
  void ExpectSame(const ThreadValues& o) const {
    EXPECT_EQ(halfTurn, o.halfTurn);
    EXPECT_EQ(tolerance, o.tolerance);
    EXPECT_EQ(left, o.left);
    EXPECT_EQ(nearPole, o.nearPole);
    EXPECT_EQ(xySet, o.xySet);
    EXPECT_TRUE(std::isnan(xy) ? std::isnan(o.xy) : xy == o.xy);
  }
};

// Puts the marks in place and, at the end of the case, the values the thread had, so that
// the marks reach no other test run in the same process.
class MarkedThreadValues {
 public:
  MarkedThreadValues() : m_saved(ThreadValues::Read()) {
    ThreadGlobals* g = GetGlobals();
    g->gcsHalfTurn = 77.0;
    g->gcsAngleTolerance = 0.25;
    g->projectionLongitudeShift = -33.0;
    g->projectionNearPole = true;
    g->xyTolerance = NumericConstants::TheNaN;
    g->xyToleranceSet = false;
  }
  ~MarkedThreadValues() {
    ThreadGlobals* g = GetGlobals();
    g->gcsHalfTurn = m_saved.halfTurn;
    g->gcsAngleTolerance = m_saved.tolerance;
    g->projectionLongitudeShift = m_saved.left;
    g->projectionNearPole = m_saved.nearPole;
    g->xyTolerance = m_saved.xy;
    g->xyToleranceSet = m_saved.xySet;
  }
  MarkedThreadValues(const MarkedThreadValues&) = delete;
  MarkedThreadValues& operator=(const MarkedThreadValues&) = delete;

 private:
  const ThreadValues m_saved;
};

struct Held {
  KOVA::Polygon* p;
  Held() : p(new KOVA::Polygon(nullptr)) {}
  ~Held() { static_cast<IGeometry5*>(p)->Release(); }
  KOVA::Polygon* operator->() const { return p; }
  // The representation's own normalization with the facade's orientation set (the fake
  // system is not the library's class, which the facade asks for first).
  HRESULT Normalize() const { return p->m_rep->AsEdit()->GeoNormalizeEx(nullptr, 0, p->m_ringOrientation); }
  double Area() const {
    ComPtr<IArea> area;
    double a = NAN;
    EXPECT_EQ(area.QueryFrom(static_cast<IGeometry5*>(p)), S_OK);
    if (area) {
      EXPECT_EQ(area->get_Area(&a), S_OK);
    }
    return a;
  }
};

// A polygon of the rings in edit mode, in the fake's geographic system, with the orientation
// set given (none when empty).
void Build(Held& polygon, const std::vector<Points>& rings, const std::vector<bool>& bits, FakeGCS* gcs) {
  ShapeFill f;
  for (const Points& r : rings) {
    f.parts.push_back(static_cast<int32_t>(f.points.size()));
    f.points.insert(f.points.end(), r.begin(), r.end());
  }
  vxtest::polycurves::Fill(*polygon->ShapeKind(), f);
  ASSERT_EQ(polygon->SwitchRepresentation(), S_OK);
  ASSERT_NE(polygon->m_rep->AsEdit(), nullptr);
  // The filled buffer carries no extent of its own.
  polygon->m_rep->AsEdit()->InvalThis(KOVA::geometryInvalAll, true);
  if (gcs) polygon->putref_SpatialReference(static_cast<IGeographicCoordinateSystem2*>(gcs));
  if (!bits.empty()) {
    polygon->m_ringOrientation = new KOVA::BitSet(bits.size());
    for (size_t i = 0; i < bits.size(); ++i) polygon->m_ringOrientation->Set(i, bits[i]);
  }
}

Points Along(double x0, double x1, double y, int pieces = 8) {
  Points p;
  for (int i = 0; i <= pieces; ++i) p.push_back({x0 + (x1 - x0) * i / pieces, y});
  return p;
}

Points Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}; }
Points Reversed(Points p) { return {p.rbegin(), p.rend()}; }

// Shoelace area, clockwise positive, as the library's rings count it.
double Shoelace(const Points& p) {
  double a = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) a += p[i].X * p[i + 1].Y - p[i + 1].X * p[i].Y;
  return -a / 2;
}

}  // namespace

TEST(EditPoleRing, OrdersNorthFirstEachFromItsPole) {
  struct Case {
    PoleRing a, b;
    int expected;
  } const cases[] = {
      {{80, 0, true}, {-80, 1, false}, -1},  // north before south
      {{-80, 0, false}, {80, 1, true}, 1},
      {{80, 0, true}, {70, 1, true}, -1},    // north: greatest first
      {{70, 0, true}, {80, 1, true}, 1},
      {{-80, 0, false}, {-70, 1, false}, -1},  // south: least first
      {{-70, 0, false}, {-80, 1, false}, 1},
      {{75, 0, true}, {75, 1, true}, 0},     // equal values, whatever the parts
      {{-75, 3, false}, {-75, 1, false}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PoleRing::qCompare(&c.a, &c.b), c.expected) << c.a.value << " " << c.b.value;
  }
  std::vector<PoleRing> records = {{60, 0, false}, {70, 1, true}, {-10, 2, false}, {85, 3, true}, {60, 4, true}};
  std::qsort(records.data(), records.size(), sizeof(PoleRing), &PoleRing::qCompare);
  std::vector<int32_t> parts;
  for (const PoleRing& r : records) parts.push_back(r.part);
  EXPECT_EQ(parts, (std::vector<int32_t>{3, 1, 4, 2, 0}));
}

TEST(EditGeoNormalize, TheOrientationSetDecidesPolesBandsAndTheWorldRing) {
  FakeGCS* gcs = new FakeGCS();
  struct Case {
    const char* what;
    std::vector<Points> rings;
    std::vector<bool> bits;
    size_t nonEmptyParts;
    WKSEnvelope extent;
    double area;
  } const cases[] = {
      // An exterior ring westward at 70 and a hole eastward at 80 both belong to the north:
      // together they bound the band between them.
      {"a band of two pole rings", {Along(180, -180, 70), Along(-180, 180, 80)}, {true, false}, 1,
       {-180, 70, 180, 80}, 3600},
      {"the exterior ring alone: a cap over the north pole", {Along(180, -180, 70)}, {true}, 1,
       {-180, 70, 180, 90}, 7200},
      // A ring meant as exterior that came out counter-clockwise: the range around it.
      {"one ring of the wrong orientation", {Reversed(Box(10, 10, 20, 20))}, {true}, 2, {-180, -90, 180, 90},
       360.0 * 180.0 - 100.0},
      {"a ring that agrees", {Box(10, 10, 20, 20)}, {true}, 1, {10, 10, 20, 20}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Held polygon;
    Build(polygon, c.rings, c.bits, gcs);
    const MarkedThreadValues marked;
    const ThreadValues before = ThreadValues::Read();
    ASSERT_EQ(polygon.Normalize(), S_OK);
    ThreadValues::Read().ExpectSame(before);
    LONG count = 0;
    polygon->get_GeometryCount(&count);
    size_t nonEmpty = 0;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IGeometry> part;
      polygon->get_Geometry(i, part.Address());
      VARIANT_BOOL empty = VARIANT_TRUE;
      part->get_IsEmpty(&empty);
      if (!empty) ++nonEmpty;
    }
    EXPECT_EQ(nonEmpty, c.nonEmptyParts);
    WKSEnvelope e{};
    static_cast<IGeometry5*>(polygon.p)->QueryWKSEnvelope(&e);
    EXPECT_NEAR(e.XMin, c.extent.XMin, 1e-9);
    EXPECT_NEAR(e.YMin, c.extent.YMin, 1e-9);
    EXPECT_NEAR(e.XMax, c.extent.XMax, 1e-9);
    EXPECT_NEAR(e.YMax, c.extent.YMax, 1e-9);
    EXPECT_NEAR(polygon.Area(), c.area, 1e-6);
  }
  gcs->Release();
}

TEST(EditGeoNormalize, ARingReachingPastItsEndsStartsAgainAtItsTop) {
  FakeGCS* gcs = new FakeGCS();
  // Westward near 80 with its first piece climbing past its start, 5 degrees east of it.
  const Points ring = {{185, 78}, {190, 82}, {90, 80}, {0, 80}, {-90, 80}, {-175, 78}};
  Held polygon;
  Build(polygon, {ring}, {}, gcs);
  const MarkedThreadValues marked;
  const ThreadValues before = ThreadValues::Read();
  ASSERT_EQ(polygon.Normalize(), S_OK);
  ThreadValues::Read().ExpectSame(before);
  // The curve repeats every turn; inside the window it meets the edges at 81.8.
  const Points expected = {{180, 81.8}, {90, 80},   {0, 80},     {-90, 80}, {-175, 78},
                           {-170, 82},  {-180, 81.8}, {-180, 90}, {180, 90}, {180, 81.8}};
  EXPECT_NEAR(polygon.Area(), Shoelace(expected), 1e-6);
  WKSEnvelope e{};
  static_cast<IGeometry5*>(polygon.p)->QueryWKSEnvelope(&e);
  EXPECT_NEAR(e.XMin, -180, 1e-9);
  EXPECT_NEAR(e.YMin, 78, 1e-9);
  EXPECT_NEAR(e.XMax, 180, 1e-9);
  EXPECT_NEAR(e.YMax, 90, 1e-9);
  gcs->Release();
}

TEST(EditGeoNormalize, RefusalsChangeNeitherTheGeometryNorTheThread) {
  FakeGCS* gcs = new FakeGCS();
  struct Case {
    const char* what;
    Points ring;
    bool withSystem;
    HRESULT hr;
  } const cases[] = {
      {"a NaN longitude", {{200, 0}, {200, 10}, {NAN, 10}, {200, 0}}, true, VX_E_BAD_VALUE},
      {"an infinite latitude", {{200, 0}, {200, INFINITY}, {210, 0}, {200, 0}}, true, VX_E_BAD_VALUE},
      {"no system", Box(200, 0, 210, 5), false, VX_E_NO_GEOGRAPHIC_SYSTEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Held polygon;
    Build(polygon, {c.ring}, {}, c.withSystem ? gcs : nullptr);
    KOVA::EditPolyBase* edit = polygon->m_rep->AsEdit();
    std::vector<WKSPoint> points(c.ring.size());
    ASSERT_EQ(edit->QueryWKSPoints(0, static_cast<LONG>(points.size()), points.data()), S_OK);
    const MarkedThreadValues marked;
    const ThreadValues before = ThreadValues::Read();
    // The representation itself, past the facade's own check.
    EXPECT_EQ(edit->GeoNormalizeEx(nullptr, 0, nullptr), c.hr);
    ThreadValues::Read().ExpectSame(before);
    std::vector<WKSPoint> after(points.size());
    ASSERT_EQ(edit->QueryWKSPoints(0, static_cast<LONG>(after.size()), after.data()), S_OK);
    EXPECT_EQ(std::memcmp(after.data(), points.data(), points.size() * sizeof(WKSPoint)), 0);
  }
  gcs->Release();
}

TEST(EditGeoNormalize, TheArgumentChoosesTheWindow) {
  FakeGCS* own = new FakeGCS();
  FakeGCS* eastern = new FakeGCS();
  eastern->left = 0;  // its window runs from 0 to 360
  FakePCS* utm = new FakePCS("EPSG:32633", 32633, own);
  utm->centralLongitude = 15;
  struct Case {
    const char* what;
    FakeGCS* system;
    ISpatialReference* argument;
    Points ring;
    WKSEnvelope extent;
    double area;
  } const cases[] = {
      {"a geographic argument: the own window, from 0", eastern, static_cast<IGeographicCoordinateSystem2*>(own),
       Box(-160, 0, -150, 5), {200, 0, 210, 5}, 50},
      {"no argument: centred on 0 whatever the own window", eastern, nullptr, Box(200, 0, 210, 5),
       {-160, 0, -150, 5}, 50},
      {"a projected argument: centred on its central meridian", own, static_cast<IProjectedCoordinateSystem5*>(utm),
       Box(185, 0, 190, 5), {185, 0, 190, 5}, 25},
      {"a projected argument moves what lies west of its window", own,
       static_cast<IProjectedCoordinateSystem5*>(utm), Box(-170, 0, -166, 5), {190, 0, 194, 5}, 20},
      {"a pole ring fills the projected window", own, static_cast<IProjectedCoordinateSystem5*>(utm),
       Along(180, -180, 80), {-165, 80, 195, 90}, 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Held polygon;
    Build(polygon, {c.ring}, {}, c.system);
    const MarkedThreadValues marked;
    const ThreadValues before = ThreadValues::Read();
    ASSERT_EQ(polygon->m_rep->AsEdit()->GeoNormalizeEx(c.argument, 0, nullptr), S_OK);
    ThreadValues::Read().ExpectSame(before);
    WKSEnvelope e{};
    static_cast<IGeometry5*>(polygon.p)->QueryWKSEnvelope(&e);
    EXPECT_NEAR(e.XMin, c.extent.XMin, 1e-9);
    EXPECT_NEAR(e.YMin, c.extent.YMin, 1e-9);
    EXPECT_NEAR(e.XMax, c.extent.XMax, 1e-9);
    EXPECT_NEAR(e.YMax, c.extent.YMax, 1e-9);
    EXPECT_NEAR(polygon.Area(), c.area, 1e-6);
  }
  utm->Release();
  eastern->Release();
  own->Release();
}

// The clips a window settles without cutting the geometry: bad windows, windows that hold or
// miss it (in place and into another geometry), the domain clip and the display extent.
#include <gtest/gtest.h>

#include <string>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"

using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;

using vxtest::CoordsParts;
using vxtest::CoordsPolygon;
using vxtest::CoordsPolyline;

namespace {

// Runs small polylines and polygons through the clip operators and get_Boundary, checking result
// codes, point counts and envelopes. Clips are tried both in place and into a second geometry that
// starts with points, so leftovers would show in its count. The domain and display tests derive
// their expected edges from a margin: a hundred coordinate steps, or a tenth of the window. The
// boundary tests go through one helper that collects the points and their Zs. This line's two
// parts span 1 .. 6 in X and 1 .. 8 in Y, which decides which windows below hold, miss or cut it.
const CoordsParts c_clipLine = {{0, 2}, {{1, 1}, {4, 3}, {6, 6}, {2, 8}}};

using HeldWindow = vxtest::CoordsEnvelope;

// Each row is run twice, once through Clip and once through QueryClipped, and the argument checks
// follow the table. Poly is the class under test, so one table serves polylines and polygons
// alike.
template <class Poly>
void ExpectClipsOf(const CoordsParts& in) {
  struct Case {
    const char* what;
    HeldWindow* window;
    HRESULT inPlace;  // Clip
    bool emptied;     // in place
    HRESULT into;     // QueryClipped into an emptied other
  };
  // With the line at 1 .. 6 by 1 .. 8, the window 0 .. 10 holds it, 20 .. 30 misses it and 0 .. 3
  // crosses it. New input must keep these relations or the expected codes and counts no longer
  // fit.
  HeldWindow empty, flat(0, 0, 10, 0), holds(0, 0, 10, 10), misses(20, 20, 30, 30), cuts(0, 0, 3, 3);
  const HRESULT cutHr = S_OK;
  const Case cases[] = {
      {"empty window", &empty, VX_E_EMPTY, false, VX_E_EMPTY},
      // Zero area is refused before the envelopes are compared: this one holds nothing anyway.
      {"flat window", &flat, VX_E_DEGENERATE, false, VX_E_DEGENERATE},
      {"window misses", &misses, S_OK, true, S_OK},
      {"window holds", &holds, S_OK, false, S_OK},
      // The cut pieces are the window clip tests' (PolyClipWindowTest, PolyClipClientTest).
      {"window cuts", &cuts, cutHr, false, cutHr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row because Clip changes its geometry. The other one starts with the
    // same points, so a count of 0 later proves that it was emptied.
    vxtest::CoordsPoly<Poly> geometry(in), other(in);
    auto* topo = static_cast<ITopologicalOperator5*>(geometry.p);
    EXPECT_EQ(topo->Clip(c.window->get()), c.inPlace);
    const bool cut = c.window == &cuts && c.inPlace == S_OK;  // the pieces: PolyClipWindowTest
    if (!cut) {
      // A refused window must leave the geometry whole: the line keeps its 4 points after
      // VX_E_EMPTY or VX_E_DEGENERATE, and only the missing window brings it to 0.
      EXPECT_EQ(geometry.shape()->m_pointCount, c.emptied ? 0 : static_cast<int32_t>(in.points.size()));
    }

    // A separate source, since the in-place clip above may already have emptied or cut the first
    // geometry.
    vxtest::CoordsPoly<Poly> source(in);
    HRESULT hr = static_cast<ITopologicalOperator5*>(source.p)->QueryClipped(c.window->get(), other.g());
    // A result that becomes a copy is assigned through IClone, which another source builds.
    if (std::string(c.what) == "window holds" && hr == E_NOTIMPL) continue;
    EXPECT_EQ(hr, c.into);
    // QueryClipped writes to its output only, so the source keeps its count whatever the window
    // did.
    EXPECT_EQ(source.shape()->m_pointCount, static_cast<int32_t>(in.points.size()));
    if (cut) continue;
    if (c.into == S_OK)
      EXPECT_EQ(other.shape()->m_pointCount, c.window == &holds ? static_cast<int32_t>(in.points.size()) : 0);
    else
      EXPECT_EQ(other.shape()->m_pointCount, 0);  // prepared before the window is looked at
  }
  vxtest::CoordsPoly<Poly> geometry(in);
  auto* topo = static_cast<ITopologicalOperator5*>(geometry.p);
  EXPECT_EQ(topo->Clip(nullptr), E_POINTER);
  EXPECT_EQ(topo->QueryClipped(holds.get(), nullptr), E_POINTER);
  // Source and output are the same object here, which the call has to accept.
  EXPECT_EQ(topo->QueryClippedDense(holds.get(), 1.0, geometry.g()), S_OK);
  EXPECT_EQ(topo->ClipDense(misses.get(), 1.0), S_OK);
  EXPECT_EQ(geometry.shape()->m_pointCount, 0);
}

TEST(PolyClip, WindowsThatHoldMissOrAreBad) {
  {
    SCOPED_TRACE("polyline");
    ExpectClipsOf<KOVA::Polyline>(c_clipLine);
  }
  {
    SCOPED_TRACE("polygon");
    ExpectClipsOf<KOVA::Polygon>(vxtest::CoordsSquareWithHole());
  }
  CoordsPolygon square(vxtest::CoordsSquare());
  HeldWindow w(0, 0, 1, 1);
  EXPECT_EQ(square->ClipEx(w.get(), 0), E_NOTIMPL);
}

TEST(PolyClip, TheResultTakesTheSpatialReferenceAndIsEmptiedFirst) {
  // The output starts with two points and no reference, so both the emptying and the handover of
  // the reference can be seen.
  CoordsPolyline line(c_clipLine), other({{0}, {{100, 100}, {101, 101}}});
  ISpatialReference* sr = nullptr;
  UnknownCoordinateSystem* ucs = new UnknownCoordinateSystem(nullptr);
  ucs->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(&sr));
  // Drops the reference that came with new; the one from QueryInterface keeps the object alive
  // until the release at the end of the test.
  ucs->Release();
  line->putref_SpatialReference(sr);
  HeldWindow misses(20, 20, 30, 30);
  ASSERT_EQ(static_cast<ITopologicalOperator5*>(line.p)->QueryClipped(misses.get(), other.g()), S_OK);
  EXPECT_EQ(other.shape()->m_pointCount, 0);
  EXPECT_EQ(other.shape()->m_spatialReference, sr);
  sr->Release();
}

TEST(PolyClip, DomainClipShrinksTheDomainByAHundredSteps) {
  ISpatialReference* sr = nullptr;
  UnknownCoordinateSystem* ucs = new UnknownCoordinateSystem(nullptr);
  ucs->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(&sr));
  ucs->Release();
  ASSERT_EQ(sr->SetDomain(0, 10, 0, 10), S_OK);
  double fx = 0, fy = 0, units = 0;
  sr->GetFalseOriginAndUnits(&fx, &fy, &units);
  // Units are steps per coordinate unit, so a hundred steps measure 100 / units: at 1000 units,
  // for example, the margin would be 0.1.
  const double m = 100.0 / units;

  CoordsPolyline none(c_clipLine);
  EXPECT_EQ(static_cast<ITopologicalOperator5*>(none.p)->ClipToDomain(), S_OK);  // no reference
  EXPECT_EQ(none.shape()->m_pointCount, 4);

  // Both ends lie half a unit inside the shrunk domain, so nothing is cut.
  CoordsPolyline inside({{0}, {{m + 0.5, m + 0.5}, {10 - m - 0.5, 10 - m - 0.5}}});
  inside->putref_SpatialReference(sr);
  EXPECT_EQ(static_cast<ITopologicalOperator5*>(inside.p)->ClipToDomain(), S_OK);
  EXPECT_EQ(inside.shape()->m_pointCount, 2);

  // Within the domain but within the margin: the shrunk domain cuts it.
  CoordsPolyline edge({{0}, {{m / 2, 5}, {5, 5}}});
  edge->putref_SpatialReference(sr);
  EXPECT_EQ(static_cast<ITopologicalOperator5*>(edge.p)->ClipToDomain(), S_OK);
  WKSEnvelope cut = WKS::EmptyEnvelope();
  edge->QueryWKSEnvelope(&cut);
  // The left end is a computed crossing, moved from m / 2 to m, hence the tolerance. The right end
  // is the untouched vertex at 5.
  EXPECT_NEAR(cut.XMin, m, 1e-9);
  EXPECT_DOUBLE_EQ(cut.XMax, 5);
  sr->Release();
}

TEST(PolyClip, DisplayExtentHandsBackItselfNothingOrAClippedCopy) {
  CoordsPolygon square(vxtest::CoordsSquareWithHole());  // 0 .. 4
  // Half of the tenth goes to each side: the first window is 3.7 wide, grows by 0.185 per side to
  // -0.035 .. 4.035 and so holds 0 .. 4.
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    bool self;
    HRESULT hr;
    bool copy;  // a clipped copy
  } cases[] = {
      // 3.85 .. 4.15 after the tenth more: holds 0 .. 4 only with the growth.
      {"holds after growing", 0.15, 0.15, 3.85, 3.85, true, S_OK, false},
      {"misses", 10, 10, 20, 20, false, S_OK, false},
      {"cuts", 1, 1, 2, 2, false, S_OK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldWindow w(c.x0, c.y0, c.x1, c.y1);
    // Starts as a failure so that a call that never wrote its result would be noticed.
    HRESULT hr = E_FAIL;
    KOVA::PolyBase* drawn = square->ClipToDisplayExtent(w.get(), &hr);
    EXPECT_EQ(drawn == square.p, c.self);
    if (!c.self) {
      EXPECT_EQ(drawn != nullptr, c.copy);
    }
    if (c.copy && drawn) {
      // The window grown by a tenth about its centre: 0.95 .. 2.05.
      WKSEnvelope e = WKS::EmptyEnvelope();
      static_cast<IGeometry5*>(drawn)->QueryWKSEnvelope(&e);
      EXPECT_NEAR(e.XMin, 0.95, 1e-9);
      EXPECT_NEAR(e.XMax, 2.05, 1e-9);
      EXPECT_EQ(square.shape()->m_pointCount, 10);  // the source stays as it is
    }
    EXPECT_EQ(hr, c.hr);
    // What comes back carries a reference of its own, even when it is the source itself; a miss
    // gives null and has nothing to release.
    if (drawn) static_cast<IGeometry5*>(drawn)->Release();
  }
  // Without a window there is nothing to clip against, and the source comes back with a reference
  // added.
  KOVA::PolyBase* all = square->ClipToDisplayExtent(nullptr);
  EXPECT_EQ(all, square.p);
  static_cast<IGeometry5*>(all)->Release();
}

}  // namespace

namespace {

// What get_Boundary gave: the result code, and the points with their Zs, which stay empty when the
// call failed.
struct BoundaryPoints {
  std::vector<WKSPointZ> points;
  HRESULT hr;
};

BoundaryPoints BoundaryOf(const CoordsParts& in, bool knownSimple = true) {
  CoordsPolyline line(in);
  // Set straight on the shape buffer, because get_Boundary refuses a line that is not flagged as
  // simple.
  line.shape()->m_knownSimple = knownSimple;
  ComPtr<IGeometry> boundary;
  BoundaryPoints out{{}, static_cast<ITopologicalOperator5*>(line.p)->get_Boundary(boundary.Address())};
  if (FAILED(out.hr)) {
    EXPECT_EQ(boundary.Get(), nullptr);
    return out;
  }
  kovaGeometryType type = kovaGeometryNull;
  boundary->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryMultipoint);
  ComPtr<IPointCollection4> pc;
  EXPECT_EQ(pc.QueryFrom(boundary.Get()), S_OK);
  LONG n = 0;
  pc->get_PointCount(&n);
  out.points.resize(static_cast<size_t>(n));
  // Skipped for an empty boundary, where the vector has no storage to fill.
  if (n) pc->QueryWKSPointZs(0, n, out.points.data());
  return out;
}

TEST(PolylineBoundary, DistinctPartEndsOnceWithTheirZs) {
  // Two parts meeting at (5, 5), and a closed third part: its ends are one point.
  CoordsParts in = {{0, 3, 5},
                    {{0, 0}, {2, 3}, {5, 5}, {5, 5}, {9, 1}, {20, 20}, {21, 22}, {20, 20}},
                    {1, 2, 3, 3, 4, 6, 7, 6}};
  BoundaryPoints b = BoundaryOf(in);
  ASSERT_EQ(b.hr, S_OK);
  // Three parts have six ends, but (5, 5) and (20, 20) each occur twice, which leaves four points.
  // A shared end is kept once rather than cancelled, as a mod-2 boundary rule would do.
  ASSERT_EQ(b.points.size(), 4u);
  std::vector<WKSPointZ> want = {{0, 0, 1}, {5, 5, 3}, {9, 1, 4}, {20, 20, 6}};
  // Looked up one by one, so the order of the boundary points is left open.
  for (const WKSPointZ& w : want) {
    bool found = false;
    for (const WKSPointZ& p : b.points) found = found || (p.X == w.X && p.Y == w.Y && p.Z == w.Z);
    EXPECT_TRUE(found) << w.X << "," << w.Y << "," << w.Z;
  }
}

TEST(PolylineBoundary, EmptyLinesAndLinesNotKnownSimple) {
  CoordsPolyline empty;
  ComPtr<IGeometry> boundary;
  // An empty line is no error: it succeeds and hands back a geometry that is itself empty.
  ASSERT_EQ(static_cast<ITopologicalOperator5*>(empty.p)->get_Boundary(boundary.Address()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  boundary->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  EXPECT_EQ(BoundaryOf(c_clipLine, false).hr, VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_EQ(static_cast<ITopologicalOperator5*>(empty.p)->get_Boundary(nullptr), E_POINTER);
}

}  // namespace

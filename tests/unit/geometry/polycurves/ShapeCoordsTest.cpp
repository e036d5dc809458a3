// Moves, transformations and snaps of shape-mode polylines and polygons: in place on owned
// blocks, on a private copy when attached, with the envelope, ranges and known-simple state
// following; rotations and scales beside GEOS.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/BitSet.h"
#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "support/FakeSpatialReference.h"
#include "support/GeosBuild.h"
#include "support/ScaleTransformation.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"

using vxtest::CoordsParts;
using vxtest::CoordsPolygon;
using vxtest::CoordsPolyline;

namespace {

// Two parts of two points, with different values in the Z, M and ID arrays so that a mix-up
// between them would show. The Zs span 1 to 4 and the envelope runs from (0, 0) to (6, 5).
const CoordsParts c_zLine = {{0, 2}, {{0, 0}, {1, 2}, {5, 5}, {6, 4}}, {1, 2, 3, 4}, {10, 20, 30, 40}, {7, 8, 9, 10}};

// Holds the reference that comes with new and gives it back in the destructor. get() adds none, so
// its pointer is good for as long as the holder lives.
struct HeldPoint {
  KOVA::Point* p = new KOVA::Point(static_cast<IUnknown*>(nullptr));
  HeldPoint(double x, double y) { p->PutCoords(x, y); }
  ~HeldPoint() { p->Release(); }
  IPoint* get() const { return static_cast<IPoint*>(p); }
};

void ExpectPoints(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want, double tol) {
  // A failed assertion leaves this helper but not the test that called it. A tolerance of 0 asks
  // for equal values.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, tol) << "point " << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, tol) << "point " << i;
  }
}

TEST(ShapeCoords, MovesOwnedAndAttachedBlocksLeavingTheCallersBytes) {
  for (bool attach : {false, true}) {
    SCOPED_TRACE(attach ? "attached" : "owned");
    CoordsPolyline line(c_zLine, attach);
    // Empty for an owned block, so the comparison with it below says something for the attached
    // case.
    const std::vector<BYTE> before = line.caller;
    auto* s = line.shape();
    ASSERT_EQ(s->Move3D(10, 20, 5), S_OK);
    ExpectPoints(line.Points(), {{10, 20}, {11, 22}, {15, 25}, {16, 24}}, 0);
    EXPECT_EQ(s->m_envelope.XMin, 10);
    EXPECT_EQ(s->m_envelope.YMax, 25);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->m_zs[i], c_zLine.zs[i] + 5);
    // The range is shifted with the values, from 1 to 4 up to 6 to 9, in the member and, checked
    // next, in the two doubles stored in front of the Zs.
    EXPECT_EQ(s->m_zRange[0], 6);
    EXPECT_EQ(s->m_zRange[1], 9);
    EXPECT_EQ(s->m_zs[-2], 6);  // the range before the Zs follows
    EXPECT_EQ(s->m_zs[-1], 9);
    EXPECT_EQ(s->m_ms[3], 40);  // Ms and IDs ride along
    EXPECT_EQ(s->m_ids[2], 9);
    EXPECT_EQ(s->m_partStarts[1], 2);
    // An attached shape owns its block after the first change: it moved to a private copy, and the
    // caller's bytes stay as they were.
    EXPECT_TRUE(s->m_ownsMemory);
    EXPECT_EQ(line.caller, before);

    ASSERT_EQ(s->Move(-10, -20), S_OK);
    // Small whole numbers add and subtract exactly in doubles, so moving back restores the points
    // with no tolerance.
    ExpectPoints(line.Points(), c_zLine.points, 0);
    EXPECT_EQ(s->m_zRange[0], 6);  // a 2D move leaves the Zs
  }
}

TEST(ShapeCoords, Move3DWithoutZsMovesInThePlane) {
  CoordsPolygon square(vxtest::CoordsSquare());
  // With no Z array the third offset is ignored; the call must not create one or fail.
  ASSERT_EQ(square.shape()->Move3D(1, 1, 100), S_OK);
  EXPECT_EQ(square.shape()->m_zs, nullptr);
  EXPECT_EQ(square.Points()[2].X, 2);
  KOVA::ShapePolyline empty(nullptr);
  EXPECT_EQ(empty.Move3D(1, 2, 3), S_OK);
  // An empty envelope must stay empty; adding offsets to its members could make it look like a
  // real extent.
  EXPECT_TRUE(WKS::IsEmpty(empty.m_envelope));
}

// This is the representation's own Transform, which clears the known-simple flag whatever the
// transformation is. The polygon's Transform, tested further down, keeps the flag for affine maps
// that do not mirror.
TEST(ShapeCoords, TransformRecomputesTheEnvelopeClearsKnownSimpleAndHandsOnFailures) {
  for (bool attach : {false, true}) {
    SCOPED_TRACE(attach ? "attached" : "owned");
    CoordsPolygon square(vxtest::CoordsSquare(), attach);
    const std::vector<BYTE> before = square.caller;
    auto* s = square.shape();
    KOVA::AffineMatrix identity;
    KOVA::MatrixTransformation t(identity);
    ASSERT_EQ(s->Transform(kovaTransformForward, &t), S_OK);
    EXPECT_FALSE(s->m_knownSimple);  // even the identity
    EXPECT_EQ(square.caller, before);

    vxtest::ScaleTransformation stretch(2, 3);
    ASSERT_EQ(s->Transform(kovaTransformForward, &stretch), S_OK);
    EXPECT_EQ(s->m_envelope.XMax, 2);
    EXPECT_EQ(s->m_envelope.YMax, 3);
    EXPECT_EQ(square.caller, before);

    // The third argument makes the transformation fail, and its own result code must reach the
    // caller unchanged.
    vxtest::ScaleTransformation refusing(1, 1, true);
    EXPECT_EQ(s->Transform(kovaTransformForward, &refusing), E_UNEXPECTED);
    EXPECT_EQ(s->Transform(kovaTransformForward, nullptr), E_POINTER);
  }
}

TEST(ShapeCoords, SnapsOnAPrivateCopyXYAndZThenMs) {
  FakeSpatialReference* sr = new FakeSpatialReference();
  sr->grid = 0.5;
  // On a grid of 0.5 the points become (0, 0.5) and (1.5, 2), and the Zs 0.5 and 1. The first M is
  // the lowest finite double, which Snap turns into NaN instead of rounding.
  CoordsParts in = {{0}, {{0.2, 0.7}, {1.3, 1.9}}, {0.4, 1.1}, {-1.7976931348623157e308, 2.2}};
  CoordsPolyline line(in, true);
  const std::vector<BYTE> before = line.caller;
  auto* s = line.shape();
  s->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  ASSERT_EQ(s->SnapToSpatialReference(), S_OK);
  ExpectPoints(line.Points(), {{0, 0.5}, {1.5, 2}}, 0);
  EXPECT_EQ(s->m_zs[0], 0.5);
  EXPECT_EQ(s->m_zs[1], 1.0);
  EXPECT_EQ(s->m_ms[1], 2.2);  // Ms wait for the M snap
  EXPECT_EQ(s->m_envelope.XMax, 1.5);
  EXPECT_EQ(line.caller, before);

  ASSERT_EQ(s->Snap(), S_OK);
  EXPECT_TRUE(std::isnan(s->m_ms[0]));  // no data is not snapped to a value
  EXPECT_EQ(s->m_ms[1], 2.0);

  sr->hasM = false;
  // Puts back an M off the grid. The earlier snap left 2.0, on which a further snap would not
  // show.
  s->m_ms[1] = 2.2;
  EXPECT_EQ(s->Snap(), S_OK);
  EXPECT_EQ(s->m_ms[1], 2.2);

  sr->grid = 0;  // refuses
  EXPECT_EQ(s->SnapToSpatialReference(), VX_E_SNAP_REFUSED);
  // Ms are switched on again so that the refusal is tested with a reference that has them.
  sr->hasM = true;
  EXPECT_EQ(s->Snap(), VX_E_SNAP_REFUSED);
  sr->Release();
}

TEST(ShapeCoords, ProjectionAndLongitudesWithoutCoordinateSystems) {
  CoordsPolyline line(c_zLine);
  auto* s = line.shape();
  // No geographic system to take the span from.
  EXPECT_EQ(s->GeoNormalizeFromLongitude(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_EQ(s->GeoNormalize(), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_EQ(s->Project(nullptr), S_OK);  // the facade's answer: no reference, nothing to do
  KOVA::ShapePolygon empty(nullptr);
  // An empty shape answers before its null arguments matter. The code has no failure bit, so a
  // SUCCEEDED test lets it through.
  EXPECT_EQ(empty.GeoNormalizeEx(nullptr, 0, nullptr), VX_HR(0x00040248));
  ExpectPoints(line.Points(), c_zLine.points, 0);
}

// ---- Longitudes unwrapped over a span of 360 ----------------------------------------------------

std::vector<double> Xs(const std::vector<WKSPoint>& points) {
  std::vector<double> xs;
  for (const WKSPoint& p : points) xs.push_back(p.X);
  return xs;
}

// A step of more than half the span is read as a crossing of its edge. From 179 to -179 the step
// is -358, so 360 is added and the point lands at 181; -170 follows at 190.
TEST(ShapeCoords, LongitudesRunOnAcrossTheSpansEdge) {
  const double S = 180, T = 1e-9;
  CoordsPolyline line({{0}, {{170, 0}, {179, 1}, {-179, 2}, {-170, 3}}}, true);
  const std::vector<BYTE> before = line.caller;
  ASSERT_EQ(line.shape()->GeoNormalizeSpan(S, T, nullptr), S_OK);
  EXPECT_EQ(Xs(line.Points()), (std::vector<double>{170, 179, 181, 190}));
  EXPECT_EQ(line.shape()->m_envelope.XMax, 190);
  EXPECT_EQ(line.caller, before);

  struct Case {
    const char* what;
    CoordsParts ring;
    // None of these codes has the failure bit set, so a caller must compare the value itself to
    // learn that a ring did not close or grew too wide.
    HRESULT hr;
    std::vector<double> xs;
  } cases[] = {
      // Out across the edge and back: unwrapped, and it closes.
      {"out and back", {{0}, {{170, 0}, {-170, 0}, {-170, 10}, {170, 10}, {170, 0}}}, S_OK, {170, 190, 190, 170, 170}},
      // Around the pole it cannot close in place.
      {"around a pole",
       {{0}, {{-170, 80}, {-90, 80}, {0, 80}, {90, 80}, {170, 80}, {-170, 80}}},
       S_FALSE,
       {-170, -90, 0, 90, 170, 190}},
      // Wider than the whole span once unwrapped.
      {"wider",
       {{0}, {{0, 0}, {100, 0}, {-160, 0}, {-60, 0}, {40, 0}, {-60, 1}, {-160, 1}, {100, 1}, {0, 0}}},
       VX_HR(0x00000201),
       {0, 100, 200, 300, 400, 300, 200, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The points are unwrapped even when the answer is not S_OK. The ring around the pole starts
    // at -170 and ends at 190, a whole span apart; the wide one closes but reaches from 0 to 400,
    // more than 360.
    CoordsPolygon polygon(c.ring);
    // Without orientations a closed ring is accepted whichever way it runs; the first case is
    // counter-clockwise once unwrapped.
    EXPECT_EQ(polygon.shape()->GeoNormalizeSpan(S, T, nullptr), c.hr);
    EXPECT_EQ(Xs(polygon.Points()), c.xs);
  }
  KOVA::ShapePolygon empty(nullptr);
  EXPECT_EQ(empty.GeoNormalizeSpan(S, T, nullptr), VX_HR(0x00040248));
}

TEST(ShapeCoords, RingOrientationsDecideWhichClosedRingsAreAccepted) {
  for (bool clockwise : {true, false}) {
    CoordsPolygon square(vxtest::CoordsSquare());  // clockwise
    // One bit per ring, set when the ring is expected to run clockwise. The square closes in both
    // rounds, but when its direction contradicts the bit the answer is S_FALSE.
    KOVA::BitSet orientations(1);
    orientations.Set(0, clockwise);
    EXPECT_EQ(square.shape()->GeoNormalizeSpan(180, 1e-9, &orientations), clockwise ? S_OK : S_FALSE);
  }
}

// ---- The facade's ITransform2D -----------------------------------------------------------------

// The same points through GEOS's own coordinate transform.
std::vector<WKSPoint> GeosAffine(const std::vector<WKSPoint>& points, const KOVA::AffineMatrix& m) {
  const vxtest::Context h;
  const vxtest::Geom g(h, vxtest::LineString(h, points));
  double c[6];
  // Fills two rows of three, as the callback below reads them: the factors of x and y and then the
  // offset, first for the new x, then for the new y.
  m.QueryLinearCoefficients(false, c);
  const vxtest::Geom t(h, GEOSGeom_transformXY_r(
      h, g,
      [](double* x, double* y, void* data) {
        const double* k = static_cast<const double*>(data);
        // Both results are computed before either is stored, because the second still needs the
        // old x.
        const double u = k[0] * *x + k[1] * *y + k[2], v = k[3] * *x + k[4] * *y + k[5];
        *x = u;
        *y = v;
        // GEOS takes 0 from the callback as a failure, so success has to be reported as 1.
        return 1;
      },
      c));
  std::vector<WKSPoint> out(points.size());
  // The sequence belongs to t and is not freed here; it must be read while t is alive.
  const GEOSCoordSequence* ts = GEOSGeom_getCoordSeq_r(h, t);
  for (unsigned i = 0; i < points.size(); ++i) GEOSCoordSeq_getXY_r(h, ts, i, &out[i].X, &out[i].Y);
  return out;
}

TEST(PolyTransform, RotateAndScaleAboutAnOriginBesideHandValuesAndGeos) {
  HeldPoint origin(1, 1);
  CoordsPolyline line(c_zLine, true);
  const std::vector<BYTE> before = line.caller;
  ASSERT_EQ(line->Rotate(origin.get(), std::numbers::pi / 2), S_OK);
  // A quarter turn about (1, 1): (x, y) -> (2 - y, x).
  ExpectPoints(line.Points(), {{2, 0}, {0, 1}, {-3, 5}, {-2, 6}}, 1e-12);
  EXPECT_EQ(line.caller, before);
  EXPECT_EQ(line.shape()->m_zs[0], 1);

  // A point's distance from the origin is multiplied on each axis: (2, 0) is (1, -1) away from (1,
  // 1), which becomes (2, 3) and gives (3, 4).
  ASSERT_EQ(line->Scale(origin.get(), 2, -3), S_OK);
  ExpectPoints(line.Points(), {{3, 4}, {-1, 1}, {-7, -11}, {-5, -14}}, 1e-12);

  // One matrix for both steps: bring (1, -1) to zero, turn, scale, move back. The moves between
  // the rotation and the scaling cancel out, so it must match the two separate calls below.
  KOVA::AffineMatrix m;
  m.Move(-1, 1);
  m.Rotate(0.3);
  m.Scale(1.5, 0.5);
  m.Move(1, -1);
  const std::vector<WKSPoint> start = line.Points();
  HeldPoint o2(1, -1);
  ASSERT_EQ(line->Rotate(o2.get(), 0.3), S_OK);
  ASSERT_EQ(line->Scale(o2.get(), 1.5, 0.5), S_OK);
  ExpectPoints(line.Points(), GeosAffine(start, m), 1e-12);
  // Compared without tolerance, so the envelope has to be taken from the transformed points;
  // transforming the old corners would give a wider box after a turn.
  const WKSEnvelope e = line.shape()->m_envelope, want = WKS::EnvelopeOf(4, line.Points().data());
  EXPECT_EQ(e.XMin, want.XMin);
  EXPECT_EQ(e.YMin, want.YMin);
  EXPECT_EQ(e.XMax, want.XMax);
  EXPECT_EQ(e.YMax, want.YMax);
}

TEST(PolyTransform, KnownSimpleSurvivesOnlyNonReflectingAffineMaps) {
  struct Case {
    const char* what;
    // The sign of sx * sy decides. -1 and -1 give 1, a half turn that keeps the ring's direction;
    // 2 and -0.5 give -1, a mirror image in which clockwise rings run the other way.
    double sx, sy;
    bool kept;
  } cases[] = {{"mirror in x", -1, 1, false}, {"half turn", -1, -1, true}, {"stretch", 2, 3, true},
               {"mirror in y", 2, -0.5, false}};
  HeldPoint origin(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoordsPolygon square(vxtest::CoordsSquare());
    ASSERT_EQ(square->Scale(origin.get(), c.sx, c.sy), S_OK);
    EXPECT_EQ(square.shape()->m_knownSimple, c.kept);
  }
  CoordsPolygon square(vxtest::CoordsSquare());
  ASSERT_EQ(square->Rotate(origin.get(), 2.0), S_OK);
  EXPECT_TRUE(square.shape()->m_knownSimple);
  // A transformation that is not known to be affine may fold the rings.
  vxtest::ScaleTransformation foreign(2, 2);
  ASSERT_EQ(square->Transform(kovaTransformForward, &foreign), S_OK);
  EXPECT_FALSE(square.shape()->m_knownSimple);
  // A failing one hands its failure on.
  vxtest::ScaleTransformation refusing(2, 2, true);
  EXPECT_EQ(square->Transform(kovaTransformForward, &refusing), E_UNEXPECTED);
}

TEST(PolyTransform, NoOpsNullsAndOriginsElsewhere) {
  CoordsPolygon square(vxtest::CoordsSquare());
  HeldPoint origin(5, 5);
  EXPECT_EQ(square->Rotate(nullptr, 1), E_POINTER);
  EXPECT_EQ(square->Scale(nullptr, 2, 2), E_POINTER);
  EXPECT_EQ(square->Transform(kovaTransformForward, nullptr), E_POINTER);
  square.shape()->m_knownSimple = false;
  // An angle of 0 and factors of 1 succeed without touching the shape, so even the cleared flag
  // stays as it is.
  EXPECT_EQ(square->Rotate(origin.get(), 0.0), S_OK);
  EXPECT_EQ(square->Scale(origin.get(), 1.0, 1.0), S_OK);
  EXPECT_FALSE(square.shape()->m_knownSimple);  // untouched, not recomputed
  ExpectPoints(square.Points(), vxtest::CoordsSquare().points, 0);

  // An origin in another spatial reference is projected (a copy) into the square's: references
  // without coordinate systems leave its coordinates, so the square turns about (5, 5).
  FakeSpatialReference* sr = new FakeSpatialReference();
  origin.p->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  // A second reference object, so that the origin's and the square's differ and the origin goes
  // through the projection.
  FakeSpatialReference* own = new FakeSpatialReference();
  square->putref_SpatialReference(static_cast<ISpatialReference2*>(own));
  EXPECT_EQ(square->Rotate(origin.get(), 1), S_OK);
  const WKSPoint first = square.Points()[0], start = vxtest::CoordsSquare().points[0];
  const double c = std::cos(1.0), s = std::sin(1.0);
  // For the corner (0, 0) and an angle of 1 radian about (5, 5) this gives about (6.506, -1.909).
  EXPECT_NEAR(first.X, 5 + (start.X - 5) * c - (start.Y - 5) * s, 1e-12);
  EXPECT_NEAR(first.Y, 5 + (start.X - 5) * s + (start.Y - 5) * c, 1e-12);
  double x = 0, y = 0;
  origin.p->QueryCoords(&x, &y);
  // The caller's point keeps its own coordinates, because the projection worked on a copy.
  EXPECT_EQ(x, 5);
  sr->Release();
  own->Release();
}

}  // namespace

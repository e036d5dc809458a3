// The envelope's projection where a horizon polygon cuts it: a projected box partly outside
// its system's plane horizon polygon projects the part inside (against PROJ on the boundary
// of that part), and a horizon polygon wider than a turn is cut to the target's window. The
// thread's projection values are as they were after every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/Envelope.h"
#include "unit/geometry/core/HorizonFakes.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"
#include "vexa/results.h"

using vxtest::core::ProjectionValuesWatch;
using vxtest::core::Systems;
using KOVA::Envelope;
using vxtest::CoordsParts;
using vxtest::CoordsPolygon;

namespace {

WKSEnvelope Project(const WKSEnvelope& box, ISpatialReference* from, ISpatialReference* to, HRESULT* hr) {
  Envelope* e = new Envelope(box.XMin, box.YMin, box.XMax, box.YMax, from);
  *hr = e->Project(to);
  WKSEnvelope out = WKS::EmptyEnvelope();
  e->QueryWKSCoords(&out);
  static_cast<IEnvelope*>(e)->Release();
  return out;
}

// The points of the boundary of the closed convex set "in the box and within distance r
// (1-norm) of c": both boundaries sampled, the samples in both sets kept.
std::vector<WKSPoint> DiamondInBox(const WKSEnvelope& box, const WKSPoint& c, double r, int perSide) {
  std::vector<WKSPoint> samples;
  const WKSPoint corners[5] = {{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax},
                               {box.XMax, box.YMin}, {box.XMin, box.YMin}};
  const WKSPoint tips[5] = {{c.X - r, c.Y}, {c.X, c.Y + r}, {c.X + r, c.Y}, {c.X, c.Y - r}, {c.X - r, c.Y}};
  for (const WKSPoint* ring : {corners, tips})
    for (int side = 0; side < 4; ++side)
      for (int i = 0; i <= perSide; ++i) {
        const double s = static_cast<double>(i) / perSide;
        samples.push_back({ring[side].X + s * (ring[side + 1].X - ring[side].X),
                           ring[side].Y + s * (ring[side + 1].Y - ring[side].Y)});
      }
  std::vector<WKSPoint> kept;
  const double slack = 1e-6 * r;
  for (const WKSPoint& p : samples)
    if (p.X >= box.XMin - slack && p.X <= box.XMax + slack && p.Y >= box.YMin - slack && p.Y <= box.YMax + slack &&
        std::fabs(p.X - c.X) + std::fabs(p.Y - c.Y) <= r + slack)
      kept.push_back(p);
  return kept;
}

class EnvelopeHorizonCuts : public vxtest::core::PolycurveClasses {};

TEST_F(EnvelopeHorizonCuts, ProjectedBoxPartlyOutsideItsHorizonPolygonProjectsThePartInside) {
  Systems s;
  const WKSPoint c{500000, 5000000};
  const double r = 200000;
  CoordsPolygon* diamond =
      new CoordsPolygon({{0}, {{c.X - r, c.Y}, {c.X, c.Y + r}, {c.X + r, c.Y}, {c.X, c.Y - r}, {c.X - r, c.Y}}});
  diamond->g()->AddRef();
  s.pcs->planePolygon = diamond->g();
  s.pcs->pcsHorizon = {c.X - r, c.Y - r, c.X + r, c.Y + r};
  s.pcs->centralLongitude = 15;
  const WKSEnvelope boxes[] = {
      {400000, 4900000, 800000, 5100000},  // the diamond's east tip cut off by nothing, its west by the box
      {550000, 4850000, 650000, 5300000},  // across the north-east edge
  };
  for (const WKSEnvelope& box : boxes) {
    ProjectionValuesWatch watch;
    HRESULT hr = E_FAIL;
    const WKSEnvelope got = Project(box, s.PSR(), s.GSR(), &hr);
    ASSERT_EQ(hr, S_OK) << box.XMin;
    std::vector<WKSPoint> boundary = DiamondInBox(box, c, r, 20000);
    ASSERT_FALSE(boundary.empty());
    proj_trans_generic(s.pcs->Operation(), PJ_INV, &boundary[0].X, sizeof(WKSPoint), boundary.size(),
                       &boundary[0].Y, sizeof(WKSPoint), boundary.size(), nullptr, 0, 0, nullptr, 0, 0);
    const WKSEnvelope expected = WKS::EnvelopeOf(static_cast<long>(boundary.size()), boundary.data());
    // A metre, in degrees.
    EXPECT_NEAR(got.XMin, expected.XMin, 1e-5) << box.XMin;
    EXPECT_NEAR(got.YMin, expected.YMin, 1e-5) << box.XMin;
    EXPECT_NEAR(got.XMax, expected.XMax, 1e-5) << box.XMin;
    EXPECT_NEAR(got.YMax, expected.YMax, 1e-5) << box.XMin;
  }
  // A box that meets the horizon's envelope but not the polygon projects to nothing.
  {
    ProjectionValuesWatch watch;
    HRESULT hr = E_FAIL;
    const WKSEnvelope got = Project({c.X + 150000, c.Y + 150000, c.X + 190000, c.Y + 190000}, s.PSR(), s.GSR(), &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(WKS::IsEmpty(got));
  }
  delete diamond;
}

TEST_F(EnvelopeHorizonCuts, HorizonPolygonWiderThanATurnIsCutToTheTargetsWindow) {
  Systems s;
  ProjectionValuesWatch watch;
  CoordsPolygon* band = new CoordsPolygon({{0}, {{-190, -20}, {-190, 20}, {190, 20}, {190, -20}, {-190, -20}}});
  band->g()->AddRef();
  s.pcs->SetGeoHorizonPolygon(band->g());
  s.pcs->geoHorizon = {-190, -20, 190, 20};
  s.pcs->pcsHorizon = {0, 0, 1, 1};
  HRESULT hr = E_FAIL;
  const WKSEnvelope got = Project({-1, -1, 2, 2}, s.PSR(), s.GSR(), &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_NEAR(got.XMin, -180, 1e-9);
  EXPECT_NEAR(got.XMax, 180, 1e-9);
  EXPECT_NEAR(got.YMin, -20, 1e-9);
  EXPECT_NEAR(got.YMax, 20, 1e-9);
  delete band;
}

TEST_F(EnvelopeHorizonCuts, ThreadValuesComeBackOnEveryExit) {
  Systems s;
  s.pcs->centralLongitude = 15;
  s.pcs->geoHorizon = {-75, -80, 105, 84};
  struct Case {
    const char* name;
    WKSEnvelope box;
    bool failForward;
    HRESULT expected;
  } cases[] = {
      {"projected", {10, 40, 20, 60}, false, S_OK},
      {"outside the horizon", {120, 0, 130, 10}, false, VX_S_OUTSIDE_HORIZON},
      {"a failing forward projection", {10, 40, 20, 60}, true, VX_E_EMPTY},
  };
  for (const Case& c : cases) {
    ProjectionValuesWatch watch;
    s.pcs->failForward = c.failForward;
    HRESULT hr = E_UNEXPECTED;
    Project(c.box, s.GSR(), s.PSR(), &hr);
    EXPECT_EQ(hr, c.expected) << c.name;
  }
  // A horizon polygon the image leaves: the intersection is not built.
  s.pcs->failForward = false;
  CoordsPolygon* diamond = new CoordsPolygon({{0}, {{-30, 0}, {0, 30}, {30, 0}, {0, -30}, {-30, 0}}});
  diamond->g()->AddRef();
  s.pcs->SetGeoHorizonPolygon(diamond->g());
  s.pcs->geoHorizon = {-30, -30, 30, 30};
  {
    ProjectionValuesWatch watch;
    HRESULT hr = S_OK;
    Project({10, 10, 25, 25}, s.GSR(), s.PSR(), &hr);
    EXPECT_EQ(hr, E_NOTIMPL);
  }
  delete diamond;
}

TEST_F(EnvelopeHorizonCuts, GeoNormalizeFromLongitudeLeavesTheThreadsValues) {
  Systems s;
  ProjectionValuesWatch watch;
  Envelope* e = new Envelope(-170, 0, 170, 10, s.GSR());
  EXPECT_EQ(e->GeoNormalizeFromLongitude(-180), S_OK);
  WKSEnvelope b;
  e->QueryWKSCoords(&b);
  EXPECT_EQ(b.XMin, 170);
  EXPECT_EQ(b.XMax, 190);
  static_cast<IEnvelope*>(e)->Release();
}

}  // namespace

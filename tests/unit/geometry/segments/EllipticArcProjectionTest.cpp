// The elliptic arc's projection: its ends land on the images of its ends, a whole ellipse
// stays whole about the image of its center, a lost control point empties it, and the thread's
// projection values stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/segments/EllipticArc.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/CurveProjectionFixture.h"

using KOVA::EllipticArc;
using KOVA::EllipticArcImpl;
using namespace vxtest::segments;

namespace {

const double c_Pi = std::acos(-1.0);

TEST(EllipticArcProjection, EndsLandOnTheirImagesAndTheShapeFollowsTheSimilarity) {
  Systems s;
  ASSERT_TRUE(s.pcs->Valid());
  // Declared after the systems, so it is destroyed first and compares the thread's values while
  // both systems are still alive.
  ExpectThreadValuesKept kept;
  EllipticArc* arc = new EllipticArc(WKSPoint{15, 52}, 0.4, 0.5, 0.3, 2.0, 0.7, s.G());
  // A copy, since Project rewrites the arc in place and the original ends are needed for the
  // images, the chord scale and the way back.
  const EllipticArcImpl before = arc->Value();
  const std::vector<WKSPoint> image = Proj(s.pcs, PJ_FWD, {before.m_from, before.m_to});
  ASSERT_EQ(arc->Project(s.P()), S_OK);
  EXPECT_TRUE(Holds(arc, s.P()));
  EXPECT_NEAR(Distance(arc->Value().m_from, image[0]), 0, 1e-6);
  EXPECT_NEAR(Distance(arc->Value().m_to, image[1]), 0, 1e-6);
  // A similarity keeps the axis ratio and scales the axes by the chord's scale.
  EXPECT_NEAR(arc->Value().m_axisRatio, 0.5, 1e-9);
  // Projected units per degree, measured on the chord. The semi-major axis of 0.4 must come out as
  // 0.4 * scale, and its tolerance grows by the same factor.
  const double scale = Distance(image[0], image[1]) / Distance(before.m_from, before.m_to);
  arc->Value().UpdateAxesClassic();
  EXPECT_NEAR(arc->Value().m_semiMajor, 0.4 * scale, 1e-6 * scale);
  // And back again.
  ASSERT_EQ(arc->Project(s.G()), S_OK);
  EXPECT_NEAR(Distance(arc->Value().m_from, before.m_from), 0, 1e-9);
  EXPECT_NEAR(Distance(arc->Value().m_to, before.m_to), 0, 1e-9);
  arc->Release();
}

TEST(EllipticArcProjection, AWholeEllipseStaysWholeAboutTheImageOfItsCenter) {
  Systems s;
  ExpectThreadValuesKept kept;
  EllipticArc* arc = new EllipticArc(WKSPoint{15, 52}, 0.4, 0.5, 0.3, 2 * c_Pi, 0.7, s.G());
  // The ends must coincide exactly, not nearly: a rounding gap between them would leave an open
  // arc in place of the whole ellipse.
  ASSERT_TRUE(arc->Value().m_from.X == arc->Value().m_to.X && arc->Value().m_from.Y == arc->Value().m_to.Y);
  const std::vector<WKSPoint> image = Proj(s.pcs, PJ_FWD, {arc->Value().m_from, arc->Value().m_center});
  ASSERT_EQ(arc->Project(s.P()), S_OK);
  EXPECT_NEAR(Distance(arc->Value().m_from, image[0]), 0, 1e-6);
  EXPECT_TRUE(arc->Value().m_from.X == arc->Value().m_to.X && arc->Value().m_from.Y == arc->Value().m_to.Y);
  EXPECT_NEAR(Distance(arc->Value().m_center, image[1]), 0, 1e-3);
  arc->Release();
}

TEST(EllipticArcProjection, ALostControlPointEmptiesTheArc) {
  Systems s;
  ExpectThreadValuesKept kept;
  {
    s.pcs->failForward = true;
    EllipticArc* arc = new EllipticArc(WKSPoint{15, 52}, 0.4, 0.5, 0.3, 2.0, 0.7, s.G());
    // S_FALSE is a success code, so a SUCCEEDED check would not notice the loss. The emptied arc
    // still takes the target system.
    EXPECT_EQ(arc->Project(s.P()), S_FALSE);
    EXPECT_TRUE(arc->Value().IsEmpty());
    EXPECT_TRUE(Holds(arc, s.P()));
    arc->Release();
    s.pcs->failForward = false;
  }
  {
    // The limit is 1000 east of the center. The arc's start lies beyond it, while its center and
    // its other end do not, so losing part of the control points is enough to empty the arc.
    s.pcs->lostBeyondX = 501000;
    EllipticArc* arc = new EllipticArc(WKSPoint{500000, 5800000}, 3000, 0.5, 0.3, 2.0, 0.7, s.P());
    EXPECT_EQ(arc->Project(s.G()), S_FALSE);
    EXPECT_TRUE(arc->Value().IsEmpty());
    arc->Release();
    s.pcs->lostBeyondX = INFINITY;
  }
  {
    FakeGCS* other = new FakeGCS(4267);
    EllipticArc* arc = new EllipticArc(WKSPoint{15, 52}, 0.4, 0.5, 0.3, 2.0, 0.7, s.G());
    const EllipticArcImpl before = arc->Value();
    // Clears the thread's error record, so that a description found afterwards comes from this
    // call.
    SetErrorInfo(0, nullptr);
    // With no projected system on either side the call is refused, and unlike a lost point this
    // leaves the system and the coordinates alone.
    EXPECT_EQ(arc->Project(static_cast<IGeographicCoordinateSystem2*>(other)), VX_E_NOT_PROJECTED);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_TRUE(Holds(arc, s.G()));
    EXPECT_EQ(arc->Value().m_from.X, before.m_from.X);
    arc->Release();
    other->Release();
  }
}

}  // namespace

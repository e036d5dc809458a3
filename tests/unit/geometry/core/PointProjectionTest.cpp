// The point's projection against PROJ, its moves and its MGRS conversions through the
// geographic system.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/core/Point.h"
#include "client/GeometryProjectionFakes.h"
#include "unit/geometry/core/UtmFakes.h"
#include "vexa/results.h"

using KOVA::Point;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Systems : vxtest::core::UtmSystems {
  Systems() : UtmSystems(true) {}
};

// Owns one reference to its point and releases it at the end of the scope. The reading helpers
// ignore the HRESULT and rely on their initial values instead: coordinates that were not delivered
// stay NaN and match nothing.
struct Pt {
  Point* p;
  Pt(double x, double y, ISpatialReference* sr) : p(new Point(x, y, sr)) {}
  ~Pt() { p->Release(); }
  Point* operator->() const { return p; }
  WKSPoint XY() const {
    WKSPoint q{kNaN, kNaN};
    p->QueryCoords(&q.X, &q.Y);
    return q;
  }
  bool Empty() const {
    VARIANT_BOOL e = VARIANT_FALSE;
    p->get_IsEmpty(&e);
    return e != VARIANT_FALSE;
  }
  bool Changed() const {
    VARIANT_BOOL c = VARIANT_FALSE;
    p->get_Changed(&c);
    return c != VARIANT_FALSE;
  }
  // The reference is released before it is returned, so the pointer is borrowed. It serves for
  // null and identity checks while the point or the test's systems keep the object alive.
  ISpatialReference* Sr() const {
    ISpatialReference* sr = nullptr;
    p->get_SpatialReference(&sr);
    if (sr) sr->Release();
    return sr;
  }
};

// Runs the fake system's own PROJ operation directly, so the expected values don't pass through
// the point's code. The coordinates are transformed in place in the by-value copy, with the
// structure's size as the stride.
WKSPoint Forward(FakePCS* pcs, WKSPoint p) {
  proj_trans_generic(pcs->Operation(), PJ_FWD, &p.X, sizeof(WKSPoint), 1, &p.Y, sizeof(WKSPoint), 1, nullptr, 0, 0,
                     nullptr, 0, 0);
  return p;
}

TEST(PointProjection, GeographicToProjectedAndBackMatchProj) {
  Systems s;
  const WKSPoint cases[] = {{15, 52}, {9.25, 47.5}, {21.5, -12}, {15, 0}};
  for (const WKSPoint& c : cases) {
    Pt p(c.X, c.Y, s.G());
    EXPECT_EQ(p->Project(s.P()), S_OK);
    const WKSPoint expected = Forward(s.utm, c);
    EXPECT_NEAR(p.XY().X, expected.X, 1e-6);
    EXPECT_NEAR(p.XY().Y, expected.Y, 1e-6);
    EXPECT_TRUE(vxtest::client::SameObject(p.Sr(), s.P()));
    EXPECT_EQ(p->Project(s.G()), S_OK);
    EXPECT_NEAR(p.XY().X, c.X, 1e-9);
    EXPECT_NEAR(p.XY().Y, c.Y, 1e-9);
  }
}

TEST(PointProjection, HintsAndLostPoints) {
  Systems s;
  Pt only(15, 52, s.G());
  // The flag is cleared first so that the check below can show that this call doesn't set it. With
  // this hint the call succeeds but leaves the coordinates alone.
  only->put_Changed(VARIANT_FALSE);
  EXPECT_EQ(only->Project5(s.P(), 16), S_OK);
  EXPECT_EQ(only.XY().X, 15);
  EXPECT_FALSE(only.Changed());
  EXPECT_NE(only.Sr(), nullptr);
  // Outside the target's horizon: emptied, still S_OK and in the new reference.
  Pt lost(150, 10, s.G());
  EXPECT_EQ(lost->Project(s.P()), S_OK);
  EXPECT_TRUE(lost.Empty());
  EXPECT_NE(lost.Sr(), nullptr);
  // Without the horizon bit it is projected.
  Pt kept(100, 10, s.G());
  EXPECT_EQ(kept->Project5(s.P(), 0), S_OK);
  EXPECT_FALSE(kept.Empty());
  Pt infinite(std::numeric_limits<double>::infinity(), 10, s.G());
  EXPECT_EQ(infinite->Project(s.P()), S_OK);
  EXPECT_TRUE(infinite.Empty());
  // Set last, because all points of this test share these systems and the earlier projections need
  // a working operation. A failed projection also ends in S_OK with an empty point.
  s.utm->failForward = true;
  Pt failed(15, 52, s.G());
  EXPECT_EQ(failed->ProjectEx(s.P(), kovaTransformForward, nullptr, VARIANT_TRUE, 5, 5), S_OK);
  EXPECT_TRUE(failed.Empty());
}

TEST(PointProjection, MoveMarksChangedOnlyWhenItMoves) {
  struct Case {
    double dx, dy;
    // A NaN shift counts as a move. Its coordinates are not compared, since NaN equals nothing,
    // itself included.
    bool changed;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, -2, true}, {kNaN, 0, true}};
  for (const Case& c : cases) {
    Pt p(1, 2, nullptr);
    p->put_Changed(VARIANT_FALSE);
    EXPECT_EQ(p->Move(c.dx, c.dy), S_OK);
    EXPECT_EQ(p.Changed(), c.changed) << c.dx << "," << c.dy;
    if (std::isfinite(c.dx)) {
      EXPECT_EQ(p.XY().X, 1 + c.dx);
      EXPECT_EQ(p.XY().Y, 2 + c.dy);
    }
  }
}

TEST(PointProjection, Move3DNeedsAZ) {
  Pt flat(1, 2, nullptr);
  EXPECT_EQ(flat->Move3D(1, 1, 1), VX_E_NOT_Z_AWARE);
  // Awareness alone is not enough: without a Z value the whole move is refused, and X and Y stay
  // too instead of being moved halfway.
  Pt noZ(1, 2, nullptr);
  noZ->put_ZAware(VARIANT_TRUE);
  EXPECT_EQ(noZ->Move3D(1, 1, 1), VX_E_Z_RANGE_EMPTY);
  EXPECT_EQ(noZ.XY().X, 1);
  EXPECT_EQ(noZ.XY().Y, 2);
  Pt withZ(1, 2, nullptr);
  withZ->put_ZAware(VARIANT_TRUE);
  withZ->put_Z(3);
  EXPECT_EQ(withZ->Move3D(1, 2, 3), S_OK);
  double z = 0;
  withZ->get_Z(&z);
  EXPECT_EQ(withZ.XY().X, 2);
  EXPECT_EQ(withZ.XY().Y, 4);
  EXPECT_EQ(z, 6);
}

TEST(PointProjection, CreateMgrsGoesThroughTheGeographicSystem) {
  Systems s;
  struct Case {
    double lat;
    HRESULT expected;
  } cases[] = {{90.0000001, VX_E_SNAP_REFUSED}, {90, S_OK}, {-90.5, VX_E_SNAP_REFUSED}, {52, S_OK}};
  // Exactly 90 is still accepted, the slightest excess is not, and a refusal leaves the text null.
  // SysFreeString accepts null, so the loop needs no branch.
  for (const Case& c : cases) {
    Pt p(15, c.lat, s.G());
    BSTR text = nullptr;
    EXPECT_EQ(p->CreateMGRS(5, VARIANT_FALSE, static_cast<kovaMGRSModeEnum>(0), &text), c.expected) << c.lat;
    EXPECT_EQ(text != nullptr, c.expected == S_OK);
    SysFreeString(text);
  }
  // A projected point is converted to the geographic system first.
  const WKSPoint at = Forward(s.utm, {16, 50});
  Pt projected(at.X, at.Y, s.P());
  BSTR text = nullptr;
  EXPECT_EQ(projected->CreateMGRS(3, VARIANT_TRUE, static_cast<kovaMGRSModeEnum>(0), &text), S_OK);
  SysFreeString(text);
  EXPECT_NEAR(s.gcs->askedPoint.X, 16, 1e-9);
  EXPECT_NEAR(s.gcs->askedPoint.Y, 50, 1e-9);
  EXPECT_EQ(s.gcs->askedPrecision, 3);

  Pt none(1, 2, nullptr);
  EXPECT_EQ(none->CreateMGRS(5, VARIANT_FALSE, static_cast<kovaMGRSModeEnum>(0), &text), VX_E_NO_GEOGRAPHIC_SYSTEM);
  // Built by hand because the helper gives its points coordinates. It has a geographic system, so
  // the refusal is due to its emptiness alone.
  Point* empty = new Point(static_cast<IUnknown*>(nullptr));
  empty->putref_SpatialReference(s.G());
  EXPECT_EQ(empty->CreateMGRS(5, VARIANT_FALSE, static_cast<kovaMGRSModeEnum>(0), &text), VX_E_EMPTY);
  empty->Release();
}

TEST(PointProjection, PutCoordsFromMgrs) {
  Systems s;
  // The fake answers with this point whatever the text says; the text is only recorded, which
  // shows that it arrives unchanged.
  s.gcs->mgrsPoint = {16, 50};
  BSTR text = SysAllocString(L"33UXR");
  Pt geographic(0, 0, s.G());
  EXPECT_EQ(geographic->PutCoordsFromMGRS(text, static_cast<kovaMGRSModeEnum>(0)), S_OK);
  EXPECT_EQ(geographic.XY().X, 16);
  EXPECT_EQ(s.gcs->lastText, L"33UXR");
  Pt projected(0, 0, s.P());
  EXPECT_EQ(projected->PutCoordsFromMGRS(text, static_cast<kovaMGRSModeEnum>(0)), S_OK);
  const WKSPoint expected = Forward(s.utm, {16, 50});
  EXPECT_NEAR(projected.XY().X, expected.X, 1e-6);
  EXPECT_NEAR(projected.XY().Y, expected.Y, 1e-6);
  // The system's refusal is passed on and the point stays.
  s.gcs->mgrsResult = E_INVALIDARG;
  EXPECT_EQ(geographic->PutCoordsFromMGRS(text, static_cast<kovaMGRSModeEnum>(0)), E_INVALIDARG);
  EXPECT_EQ(geographic.XY().X, 16);
  // The refusal is lifted again so that the next call gets as far as the projection, which then
  // fails.
  s.gcs->mgrsResult = S_OK;
  s.utm->failForward = true;
  Pt failing(1, 2, s.P());
  // The answer is projected before it is stored: when the projection loses it, the call fails and
  // the point keeps its old coordinates.
  EXPECT_EQ(failing->PutCoordsFromMGRS(text, static_cast<kovaMGRSModeEnum>(0)), VX_E_EMPTY);
  EXPECT_EQ(failing.XY().X, 1);
  Pt none(0, 0, nullptr);
  EXPECT_EQ(none->PutCoordsFromMGRS(text, static_cast<kovaMGRSModeEnum>(0)), VX_E_NO_GEOGRAPHIC_SYSTEM);
  SysFreeString(text);
}

}  // namespace

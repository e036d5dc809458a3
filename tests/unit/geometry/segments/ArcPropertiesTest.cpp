// The arc's setters where the thread's state and the ends' attributes take part: the tolerance
// PutCoords decides a half circle with (and puts back), and the Z values that move with an end.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/Held.h"

using KOVA::GetGlobals;

using KOVA::Arc;

namespace {

const double c_Pi = std::acos(-1.0);

using P = vxtest::HeldPoint;

struct HeldArc {
  Arc* arc = new Arc(static_cast<IUnknown*>(nullptr));
  HeldArc() = default;
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc* operator->() const { return arc; }
  ICircularArc* c() const { return arc->AsCircularArc(); }
};

// An XY tolerance in force for the object's life.
struct XYTolerance {
  FakeSpatialReference* sr = new FakeSpatialReference();
  KOVA::ToleranceScope* scope;
  explicit XYTolerance(double t) {
    sr->xyTolerance = t;
    scope = new KOVA::ToleranceScope(static_cast<ISpatialReference2*>(sr), true, 0);
  }
  XYTolerance(const XYTolerance&) = delete;
  XYTolerance& operator=(const XYTolerance&) = delete;
  ~XYTolerance() {
    delete scope;
    sr->Release();
  }
};

TEST(ArcProperties, PutCoordsDecidesAHalfCircleWithinTheToleranceAndPutsTheToleranceBack) {
  // Ends 1e-3 off a diameter: a half circle for a tolerance of 1e-3, not for one of 1e-12. A
  // major request keeps the major flag only where the ends fix a side.
  struct Case {
    double tolerance;
    bool minor;
  };
  for (Case c : {Case{1e-3, true}, Case{1e-12, false}}) {
    XYTolerance tolerance(c.tolerance);
    HeldArc arc;
    P center(0, 0), from(-1, 0), to(1, 1e-3);
    ASSERT_EQ(arc.c()->PutCoords(center.i(), from.i(), to.i(), kovaArcMajor), S_OK);
    EXPECT_EQ(arc->Value().IsMinor(), c.minor) << c.tolerance;
    EXPECT_EQ(GetGlobals()->xyTolerance, c.tolerance);
  }
  // Without a tolerance in force the default grid's serves the call and leaves none behind.
  ASSERT_FALSE(GetGlobals()->xyToleranceSet);
  HeldArc arc;
  P center(0, 0), from(-1, 0), to(1, 0);
  ASSERT_EQ(arc.c()->PutCoords(center.i(), from.i(), to.i(), kovaArcMajor), S_OK);
  EXPECT_TRUE(arc->Value().IsMinor());
  EXPECT_FALSE(GetGlobals()->xyToleranceSet);
}

TEST(ArcProperties, MovedEndsTakeTheValuesTheOldArcHadThere) {
  auto quarter = [](HeldArc& arc) {
    P center(0, 0), from(1, 0), to(0, 1);
    ASSERT_EQ(arc.c()->PutCoords(center.i(), from.i(), to.i(), kovaArcCounterClockwise), S_OK);
    static_cast<IAttributeAwareness*>(arc.arc)->put_AttributeAwareness(kovaAttrZ);
    ASSERT_EQ(arc->SetZs(0, 10), S_OK);
  };
  struct Case {
    const char* name;
    HRESULT (*set)(ICircularArc*);
    double fromZ, toZ;
  };
  const Case cases[] = {
      {"from angle", [](ICircularArc* a) { return a->put_FromAngle(c_Pi / 8); }, 2.5, 10},
      {"to angle", [](ICircularArc* a) { return a->put_ToAngle(c_Pi / 4); }, 0, 5},
      {"central angle", [](ICircularArc* a) { return a->put_CentralAngle(c_Pi); }, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldArc arc;
    quarter(arc);
    ASSERT_EQ(c.set(arc.c()), S_OK);
    double from = NAN, to = NAN;
    arc->GetZs(&from, &to);
    EXPECT_DOUBLE_EQ(from, c.fromZ);
    EXPECT_DOUBLE_EQ(to, c.toZ);
    LONG aware = 0;
    static_cast<IAttributeAwareness*>(arc.arc)->get_AttributeAwareness(&aware);
    EXPECT_EQ(aware & kovaAttrZ, kovaAttrZ);
  }
}

TEST(ArcProperties, AHalfCircleOfAHugeRadiusHasItsRadiusAsHeight) {
  // The chord of a half circle rounds past the diameter for some angles: the height stays r.
  for (double from : {0.1, 0.3, 0.7, 1.1, 2.9}) {
    HeldArc arc;
    P center(12345.678, -9876.54);
    ASSERT_EQ(arc.c()->PutCoordsByAngle(center.i(), from, c_Pi, 1e9), S_OK);
    double h = NAN;
    ASSERT_EQ(arc.c()->get_ChordHeight(&h), S_OK);
    EXPECT_NEAR(h, 1e9, 1e-3) << from;
  }
}

}  // namespace

// Construction of the precision model from an envelope and a Z unit of the library's own.
#include <gtest/gtest.h>

#include <cmath>

#include "UcsTestUtil.h"
#include "geometry/core/Envelope.h"
#include "spatialref/Unit.h"

using KOVA::ClassCreator;
using KOVA::LinearUnit;

using namespace vxtest;
using namespace vxtest::spatialref;

namespace {

// The grid is the first shared default grid whose domain holds the box; an empty envelope
// stands for +-100000.
TEST(UnknownCoordinateSystemEnvelope, TakesTheDefaultGridOfTheBox) {
  struct Case {
    bool empty;
    WKSEnvelope box;
    double xMin;
  } cases[] = {
      {true, {}, -std::ldexp(1.0, 33)},
      {false, {0, 0, 10, 10}, -std::ldexp(1.0, 33)},
      {false, {-1e11, 0, 1e11, 1}, -std::ldexp(1.0, 37)},
  };
  for (const Case& c : cases) {
    auto* e = c.empty ? new KOVA::Envelope(static_cast<IUnknown*>(nullptr))
                      : new KOVA::Envelope(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax, nullptr);
    IEnvelope* envelope = static_cast<IEnvelope*>(e);
    Ucs o;
    o->put_XYTolerance(42);
    ASSERT_EQ(o->ConstructFromEnvelope(envelope), S_OK);
    double x0, x1, y0, y1;
    ASSERT_EQ(o->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_EQ(x0, c.xMin);
    VARIANT_BOOL high = VARIANT_FALSE;
    o->get_IsHighPrecision(&high);
    EXPECT_EQ(high, VARIANT_TRUE);
    EXPECT_EQ(o->HasZPrecision(nullptr), S_OK);
    double t = 0;
    o->get_XYTolerance(&t);
    EXPECT_NE(t, 42);  // the grid's tolerances came along
    envelope->Release();
  }
  Ucs o;
  EXPECT_EQ(o->ConstructFromEnvelope(nullptr), E_POINTER);
}

TEST(UnknownCoordinateSystemEnvelope, ZCoordinateUnitOfTheLibrary) {
  LinearUnit* unit = ClassCreator<LinearUnit>::New(nullptr);
  ASSERT_NE(unit, nullptr);
  Ucs o;
  EXPECT_EQ(o->put_ZCoordinateUnit(static_cast<ILinearUnit*>(unit)), S_OK);
  ILinearUnit* back = reinterpret_cast<ILinearUnit*>(1);
  EXPECT_EQ(o->get_ZCoordinateUnit(&back), S_OK);
  EXPECT_EQ(back, nullptr);  // nothing is kept
  static_cast<ILinearUnit*>(unit)->Release();
}

}  // namespace

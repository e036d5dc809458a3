// Constructions from another polycurve through the class factory and COM: the Bezier fit of
// its vertices (parts kept and dropped, refused for curved targets and open rings before
// anything changes, from a source that is the target itself) and the argument checks of the
// offset.
#include <cmath>
#include <vector>

#include "EditSplitClient.h"
#include "support/ErrorRecord.h"
#include "support/FitInputs.h"

namespace {

constexpr HRESULT c_hrPartNotClosed = VX_E_NOT_A_POLYGON;

using namespace vxtest;

class EditConstructClient : public EditClient {};

TEST_F(EditConstructClient, BezierFitReplacesTheContentFromTheSourcesParts) {
  const std::vector<double> wave = Wave(30);
  // The second part has one vertex and is left out.
  ComPtr<IPolycurve3> source = Make({wave, {3, 3}});
  ComPtr<IPolycurve3> target = Make({{100, 100, 110, 110}, {0, 50, 1, 51}});
  ComPtr<IConstructCurve2> construct;
  ASSERT_EQ(target->QueryInterface(IID_IConstructCurve2, construct.VoidAddress()), S_OK);
  VARIANT fit = R8(0.05);
  ASSERT_EQ(construct->ApproximateByBeziers(source.Get(), &fit, nullptr), S_OK);
  EXPECT_EQ(PartCount(target.Get()), 1);
  // The curves' box holds the vertices they pass within 0.05 of.
  const WKSEnvelope e = Extent(target.Get());
  EXPECT_DOUBLE_EQ(e.XMin, 0);
  EXPECT_DOUBLE_EQ(e.XMax, 29);
  EXPECT_NEAR(e.YMax, 5, 0.1);
  EXPECT_NEAR(e.YMin, -5, 0.1);

  // From itself: the fit reads the vertices it had before emptying.
  ASSERT_EQ(source->QueryInterface(IID_IConstructCurve2, construct.VoidAddress()), S_OK);
  ASSERT_EQ(construct->ApproximateByBeziers(source.Get(), &fit, nullptr), S_OK);
  EXPECT_EQ(PartCount(source.Get()), 1);
  EXPECT_DOUBLE_EQ(Extent(source.Get()).XMax, 29);
}

TEST_F(EditConstructClient, BezierFitRefusalsChangeNothing) {
  const std::vector<double> wave = Wave(12);
  ComPtr<IPolycurve3> open = Make({wave});
  // An open part cannot become a ring: the polygon keeps its square.
  ComPtr<IPolycurve3> polygon = Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false, true);
  ComPtr<IConstructCurve2> construct;
  ASSERT_EQ(polygon->QueryInterface(IID_IConstructCurve2, construct.VoidAddress()), S_OK);
  EXPECT_EQ(construct->ApproximateByBeziers(open.Get(), nullptr, nullptr), c_hrPartNotClosed);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(PartCount(polygon.Get()), 1);
  EXPECT_DOUBLE_EQ(Extent(polygon.Get()).XMax, 10);
  // A closed source makes a ring.
  ComPtr<IPolycurve3> loop = Make({Loop(24)});
  EXPECT_EQ(construct->ApproximateByBeziers(loop.Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(PartCount(polygon.Get()), 1);
  EXPECT_NEAR(Extent(polygon.Get()).XMax, 10, 1e-9);

  // A target that holds an arc refuses even a source of lines.
  ComPtr<IPolycurve3> curved = MakeCurved({10, 0, 0, 10}, {{0, 0, 0}});
  ASSERT_EQ(curved->QueryInterface(IID_IConstructCurve2, construct.VoidAddress()), S_OK);
  EXPECT_EQ(construct->ApproximateByBeziers(open.Get(), nullptr, nullptr), VX_E_HOLDS_CURVES);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_DOUBLE_EQ(Extent(curved.Get()).XMax, 10);

  EXPECT_EQ(construct->ApproximateByBeziers(nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(EditConstructClient, OffsetChecksItsArgumentsBeforeTheEngine) {
  constexpr HRESULT c_hrBadValue = VX_E_BAD_VALUE;
  struct Case {
    VARIANT how;
    bool howGiven;
    VARIANT bevel;
    bool bevelGiven;
    HRESULT hr;
  } cases[] = {
      {Missing(), false, Missing(), false, S_OK},  // null pointers
      {Missing(), true, Missing(), true, S_OK},    // VT_ERROR is missing too
      {I4(0), true, R8(2), true, S_OK},
      {I4(1), true, Missing(), false, S_OK},
      {I4(3), true, Missing(), false, S_OK},
      {I4(5), true, R8(2), true, S_OK},
      {I4(9), true, Missing(), false, S_OK},
      {I4(6), true, Missing(), false, c_hrBadValue},
      {I4(16), true, Missing(), false, c_hrBadValue},
      {I2(8), true, Missing(), false, E_INVALIDARG},  // a valid value of the wrong type
      {I4(8), true, R4(2), true, E_INVALIDARG},
      {R8(8), true, R8(2), true, E_INVALIDARG},
  };
  ComPtr<IPolycurve3> source = Make({{0, 0, 10, 0}});
  for (Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "how vt " << V_VT(&c.how) << " bevel vt " << V_VT(&c.bevel));
    ComPtr<IPolycurve3> target = Make({{0, 0, 5, 5, 6, 0}});
    ComPtr<IConstructCurve> construct;
    ASSERT_EQ(target->QueryInterface(IID_IConstructCurve, construct.VoidAddress()), S_OK);
    EXPECT_EQ(construct->ConstructOffset(source.Get(), 1, c.howGiven ? &c.how : nullptr,
                                         c.bevelGiven ? &c.bevel : nullptr),
              c.hr);
    if (FAILED(c.hr)) {
      // Refused before anything changed.
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
      EXPECT_DOUBLE_EQ(Extent(target.Get()).XMax, 6);
    } else {
      // The source's line, one unit to its right.
      const WKSEnvelope e = Extent(target.Get());
      EXPECT_DOUBLE_EQ(e.XMax, 10);
      EXPECT_DOUBLE_EQ(e.YMax, -1);
    }
  }
  ComPtr<IConstructCurve> construct;
  ASSERT_EQ(source->QueryInterface(IID_IConstructCurve, construct.VoidAddress()), S_OK);
  EXPECT_EQ(construct->ConstructOffset(nullptr, 1, nullptr, nullptr), E_POINTER);
}

}  // namespace

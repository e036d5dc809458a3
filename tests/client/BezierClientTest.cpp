// The Bezier curve through COM only: created by class identifier, its interfaces, identity and
// emptiness as a client sees them.
#include <string>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/framework.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Creates Bezier curves by class identifier and checks what a client can ask of one before giving
// it any points. The fixture hands each test its own curve, so the tests share no state and can
// run in any order. They go from type, degree and class identity, through the interface pointers
// QueryInterface returns, to the error record left by a refused call.
class BezierClient : public VexaClient {
 protected:
  ComPtr<IBezierCurve2> NewCurve() { return New<IBezierCurve2>(CLSID_BezierCurve); }
};

TEST_F(BezierClient, ANewCurveIsAnEmptyCubicOfTypeFifteen) {
  ComPtr<IBezierCurve2> curve = NewCurve();
  ASSERT_TRUE(curve);
  // The out values here start at something other than the expected answer, so a call that returns
  // S_OK without writing its result still fails the check.
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(curve->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryBezier3Curve);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(curve->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  LONG degree = 0;
  EXPECT_EQ(curve->get_Degree(&degree), S_OK);
  EXPECT_EQ(degree, 3);
  EXPECT_EQ(curve->get_GeometryType(nullptr), E_POINTER);
  CLSID clsid = GUID_NULL;
  ComPtr<IClassID> id;
  ASSERT_EQ(curve.As(&id), S_OK);
  EXPECT_EQ(id->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_BezierCurve));
}

// Every interface of the class answers, and the ones that share a sub-object hand out the same
// pointer; what the class does not carry is refused.
TEST_F(BezierClient, AnswersItsInterfacesWithTheirSubObjects) {
  ComPtr<IBezierCurve2> curve = NewCurve();
  ASSERT_TRUE(curve);
  const struct {
    const IID* iid;
    const IID* sameAs;
  } table[] = {
      {&IID_IGeometry, &IID_ISegment},         {&IID_ITopologicalSegment, &IID_ISegment},
      {&IID_ITopologicalSegment2, &IID_ISegment}, {&IID_IKOVASegment, &IID_IKOVASegment2},
      {&IID_IBezierCurve, &IID_IBezierCurve2}, {&IID_ICurve, &IID_ICurve3},
      {&IID_ICurve2, &IID_ICurve3},            {&IID_IWin32Shape, &IID_IWin32Shape},
      {&IID_ITransform2D, &IID_ITransform2D},  {&IID_IConstructBezierCurve, &IID_IConstructBezierCurve},
      {&IID_IProximityOperator, &IID_IProximityOperator}, {&IID_IClone, &IID_IClone},
      {&IID_ISegmentM, &IID_ISegmentM},        {&IID_ISegmentZ, &IID_ISegmentZ},
      {&IID_ISegmentID, &IID_ISegmentID},      {&IID_IAttributeAwareness, &IID_IAttributeAwareness},
      {&IID_IWkbSegment, &IID_IWkbSegment},    {&IID_IBezierCurveGEN, &IID_IBezierCurveGEN},
  };
  // Both pointers come from the same curve and are held together while compared. A row naming one
  // interface twice checks that asking again gives the same pointer.
  for (const auto& row : table) {
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(curve->QueryInterface(*row.iid, a.VoidAddress()), S_OK);
    ASSERT_EQ(curve->QueryInterface(*row.sameAs, b.VoidAddress()), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
  }
  ComPtr<IUnknown> none;
  EXPECT_EQ(curve->QueryInterface(IID_ICircularArc, none.VoidAddress()), E_NOINTERFACE);
  EXPECT_EQ(curve->QueryInterface(IID_ILine, none.VoidAddress()), E_NOINTERFACE);
}

TEST_F(BezierClient, GeographicShiftWithoutASystemIsRefusedWithARecordNamingIt) {
  ComPtr<IBezierCurve2> curve = NewCurve();
  ASSERT_TRUE(curve);
  ComPtr<ISegment> segment;
  ASSERT_EQ(curve.As(&segment), S_OK);
  // A shift of zero is refused too: the new curve has no spatial reference, and the call does not
  // treat zero as nothing to do.
  const HRESULT hr = segment->GeographicShift(0.0);
  EXPECT_EQ(hr, VX_E_NO_GEOGRAPHIC_SYSTEM);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  // The quotation marks are part of the expected source text, so a bare class name would not
  // match.
  EXPECT_EQ(record.source, L"\"kova.BezierCurve\"");
}

}  // namespace

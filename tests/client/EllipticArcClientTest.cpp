// The elliptic arc through COM only: created by class identifier, its interfaces, identity and
// emptiness as a client sees them.
#include <cmath>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/framework.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class EllipticArcClient : public VexaClient {
 protected:
  ComPtr<IEllipticArc> NewArc() { return New<IEllipticArc>(CLSID_EllipticArc); }
};

TEST_F(EllipticArcClient, ANewArcIsEmptyOfTypeSixteen) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(arc->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryEllipticArc);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(arc->get_IsEmpty(nullptr), E_POINTER);
  CLSID clsid = GUID_NULL;
  ComPtr<IClassID> id;
  ASSERT_EQ(arc.As(&id), S_OK);
  EXPECT_EQ(id->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_EllipticArc));
  // An empty arc's stored ends read as empty points, successfully.
  ComPtr<ISegment> segment;
  ASSERT_EQ(arc.As(&segment), S_OK);
  WKSPoint from{1, 1};
  EXPECT_EQ(segment->QueryWKSFromPoint(&from), S_OK);
  EXPECT_TRUE(std::isnan(from.X) && std::isnan(from.Y));
}

// Every interface of the class answers, and the ones that share a sub-object hand out the same
// pointer; what the class does not carry is refused.
TEST_F(EllipticArcClient, AnswersItsInterfacesWithTheirSubObjects) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  const struct {
    const IID* iid;
    const IID* sameAs;
  } table[] = {
      {&IID_IGeometry, &IID_ITopologicalSegment2}, {&IID_ITopologicalSegment, &IID_ITopologicalSegment2},
      {&IID_ISegment, &IID_ITopologicalSegment2},  {&IID_IKOVASegment, &IID_IKOVASegment2},
      {&IID_ICurve, &IID_ICurve3},                 {&IID_ICurve2, &IID_ICurve3},
      {&IID_IEllipticArc, &IID_IEllipticArc},      {&IID_IConstructEllipticArc, &IID_IConstructEllipticArc},
      {&IID_IWin32Shape, &IID_IWin32Shape},        {&IID_IWkbSegment, &IID_IWkbSegment},
      {&IID_IProximityOperator, &IID_IProximityOperator}, {&IID_IClone, &IID_IClone},
      {&IID_ITransform2D, &IID_ITransform2D},      {&IID_ISegmentZ, &IID_ISegmentZ},
      {&IID_ISegmentM, &IID_ISegmentM},            {&IID_ISegmentID, &IID_ISegmentID},
      {&IID_IAttributeAwareness, &IID_IAttributeAwareness},
  };
  for (const auto& row : table) {
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(arc->QueryInterface(*row.iid, a.VoidAddress()), S_OK);
    ASSERT_EQ(arc->QueryInterface(*row.sameAs, b.VoidAddress()), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
  }
  ComPtr<IUnknown> none;
  EXPECT_EQ(arc->QueryInterface(IID_ICircularArc, none.VoidAddress()), E_NOINTERFACE);
  EXPECT_EQ(arc->QueryInterface(IID_IBezierCurve, none.VoidAddress()), E_NOINTERFACE);
}

TEST_F(EllipticArcClient, LongitudeNormalizationIsNotOffered) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->GeoNormalize(), E_NOTIMPL);
  EXPECT_EQ(arc->GeoNormalizeFromLongitude(0.0), E_NOTIMPL);
}

TEST_F(EllipticArcClient, WhatItDoesNotDoYetIsRefusedWithARecordNamingIt) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  ComPtr<ISegment> segment;
  ASSERT_EQ(arc.As(&segment), S_OK);
  const HRESULT hr = segment->GeographicShift(0.0);
  EXPECT_EQ(hr, E_NOTIMPL);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_EQ(record.source, L"\"kova.EllipticArc\"");
}

}  // namespace

// The circular arc through COM only: created by class identifier, asked through every
// interface its lookup table names, and its identity, emptiness, cloning, assignment, equality
// and moves as a client sees them, error records included.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ScaleTransformation.h"
#include "vexa/circulararc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/transformation.h"

namespace {

class ArcClassClient : public VexaClient {
 protected:
  ComPtr<ICircularArc> NewArc() { return New<ICircularArc>(CLSID_CircularArc); }
};

// A transformation that would move every point; an empty arc must not even ask it.
struct CountingTransformation final : vxtest::StackTransformation {
  int calls = 0;
  HRESULT TransformPointsFF(kovaTransformDirection, LONG count, double* in, double* out) override {
    ++calls;
    for (LONG i = 0; i < 2 * count; ++i) out[i] = in[i] + 1;
    return S_OK;
  }
};

TEST_F(ArcClassClient, AnswersItsInterfacesWithTheirSubObjects) {
  ComPtr<ICircularArc> arc = NewArc();
  ASSERT_TRUE(arc);
  ComPtr<IUnknown> identity = As<IUnknown>(arc);
  // Identifiers that share one sub-object, group by group.
  const std::vector<std::vector<const IID*>> groups = {
      {&IID_IGeometry, &IID_ITopologicalSegment2, &IID_ITopologicalSegment, &IID_ISegment},
      {&IID_IKOVASegment, &IID_IKOVASegment2},
      {&IID_IWin32Shape},
      {&IID_ICircularArc},
      {&IID_ICurve, &IID_ICurve2, &IID_ICurve3},
      {&IID_IAttributeAwareness},
      {&IID_ITransform2D},
      {&IID_IConstructCircularArc, &IID_IConstructCircularArc2},
      {&IID_IProximityOperator},
      {&IID_IClone},
      {&IID_ISegmentM},
      {&IID_ISegmentZ},
      {&IID_ISegmentID},
      {&IID_IWkbSegment},
  };
  std::vector<IUnknown*> parts;
  for (const auto& group : groups) {
    IUnknown* first = nullptr;
    for (const IID* iid : group) {
      ComPtr<IUnknown> part;
      ASSERT_EQ(arc->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
      if (!first) first = part.Get();
      EXPECT_EQ(part.Get(), first) << GuidText(*iid).c_str() << " shares its group's sub-object";
      EXPECT_EQ(As<IUnknown>(part).Get(), identity.Get()) << "one identity";
    }
    for (IUnknown* other : parts) EXPECT_NE(other, first) << GuidText(*group[0]).c_str() << " has its own";
    parts.push_back(first);
  }
  // The object base's own, and what an arc is not: no persistence, no 3D, no line.
  for (const IID* iid : {&IID_ISupportErrorInfo, &IID_IClassID}) {
    ComPtr<IUnknown> part;
    EXPECT_EQ(arc->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
  }
  for (const IID* iid : {&IID_IPersistStream, &IID_ILine, &IID_ILine2, &IID_ISegmentZ2, &IID_IProximityOperator3D,
                         &IID_ICurve3D, &IID_IPoint, &IID_IEnvelope, &IID_IGeometry2, &IID_IConstructLine}) {
    ComPtr<IUnknown> none;
    EXPECT_EQ(arc->QueryInterface(*iid, none.VoidAddress()), E_NOINTERFACE) << GuidText(*iid).c_str();
    EXPECT_FALSE(none);
  }
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(As<IClassID>(arc)->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_CircularArc));
}

TEST_F(ArcClassClient, ANewArcIsAnEmptyCircularArcOnEveryTable) {
  ComPtr<ICircularArc> arc = NewArc();
  // The IGeometry operations reach the arc through three tables; each answers alike.
  std::vector<IGeometry*> tables = {arc.Get(), As<ICurve3>(arc).Get(), As<IGeometry>(arc).Get(),
                                    As<ISegment>(arc).Get()};
  for (IGeometry* g : tables) {
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(g->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, kovaGeometryCircularArc);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    EXPECT_EQ(g->SnapToSpatialReference(), S_OK);
    EXPECT_EQ(g->GeoNormalize(), E_NOTIMPL);
    EXPECT_EQ(g->GeoNormalizeFromLongitude(0), E_NOTIMPL);
    EXPECT_EQ(g->QueryEnvelope(nullptr), E_POINTER);
  }
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  box->PutCoords(0, 0, 1, 1);
  ASSERT_EQ(arc->QueryEnvelope(box.Get()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  box->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE) << "an empty arc leaves the envelope empty";

  // Nothing to move.
  ComPtr<ITransform2D> moves = As<ITransform2D>(arc);
  ComPtr<IPoint> origin = New<IPoint>(CLSID_Point);
  origin->PutCoords(0, 0);
  CountingTransformation shift;
  EXPECT_EQ(moves->Move(1, 1), VX_E_EMPTY);
  EXPECT_EQ(moves->Scale(origin.Get(), 2, 2), VX_E_EMPTY);
  EXPECT_EQ(moves->Scale(origin.Get(), 0, 0), VX_E_EMPTY);
  EXPECT_EQ(moves->Transform(kovaTransformForward, &shift), VX_E_EMPTY);
  EXPECT_EQ(shift.calls, 0);
  EXPECT_EQ(moves->Transform(kovaTransformForward, nullptr), E_POINTER);
  EXPECT_EQ(moves->Scale(nullptr, 2, 2), E_POINTER);
  arc->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

TEST_F(ArcClassClient, ErrorRecordsNameTheArcAsTheirSource) {
  ComPtr<ICircularArc> empty = NewArc();
  ComPtr<IPoint> origin = New<IPoint>(CLSID_Point);
  origin->PutCoords(0, 0);
  ComPtr<IClone> line = As<IClone>(New<ILine>(CLSID_Line));
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT hr;
    const IID* iid;
    const wchar_t* description;
  };
  const wchar_t* emptyText = L"The operation cannot be performed on an empty geometry.";
  const std::vector<Case> cases = {
      {"move of an empty arc", [&] { return As<ITransform2D>(empty)->Move(1, 1); }, VX_E_EMPTY, &IID_IGeometry,
       emptyText},
      {"scale of an empty arc", [&] { return As<ITransform2D>(empty)->Scale(origin.Get(), 0, 0); }, VX_E_EMPTY,
       &IID_IGeometry, emptyText},
      {"assignment of a line", [&] { return As<IClone>(empty)->Assign(line.Get()); }, VX_E_WRONG_TYPE, &IID_IClone,
       L"The geometry type or shape type is wrong for this operation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorRecordTaken r = TakeErrorRecord(c.call());
    EXPECT_EQ(r.hr, c.hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid));
    EXPECT_EQ(r.source, L"\"kova.Arc\"");
    EXPECT_EQ(r.help, L"\"Vexa.hlp\"");
    EXPECT_EQ(r.description, c.description);
  }
  // Not supported at all: no record.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(empty->GeoNormalize(), E_NOTIMPL);
  EXPECT_EQ(TakeErrorText(L"none"), L"none");
}

TEST_F(ArcClassClient, CloneAssignAndEqualityOfEmptyArcs) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<ICircularArc> source = NewArc();
  ASSERT_EQ(source->putref_SpatialReference(sr.Get()), S_OK);
  As<IAttributeAwareness>(source)->put_AttributeAwareness(kovaAttrZ);
  ComPtr<IClone> original = As<IClone>(source);

  ComPtr<IClone> copy;
  ASSERT_EQ(original->Clone(copy.Address()), S_OK);
  EXPECT_EQ(original->Clone(nullptr), E_POINTER);
  ComPtr<ISpatialReference> copied;
  As<IGeometry>(copy)->get_SpatialReference(copied.Address());
  EXPECT_EQ(copied.Get(), sr.Get()) << "the copy shares the spatial reference";
  LONG aware = 0;
  As<IAttributeAwareness>(copy)->get_AttributeAwareness(&aware);
  EXPECT_EQ(aware, kovaAttrZ);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(original->IsEqual(copy.Get(), &is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  EXPECT_EQ(original->IsIdentical(copy.Get(), &is), S_FALSE);

  // Itself through its own IClone; a line or a point is no arc.
  EXPECT_EQ(original->IsEqual(original.Get(), &is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  for (const CLSID* other : {&CLSID_Line, &CLSID_Point}) {
    ComPtr<IClone> notArc = New<IClone>(*other);
    is = VARIANT_TRUE;
    EXPECT_EQ(original->IsEqual(notArc.Get(), &is), S_FALSE);
    EXPECT_EQ(is, VARIANT_FALSE);
  }
  EXPECT_EQ(original->IsEqual(nullptr, &is), E_POINTER);

  // Assigning an empty arc empties the target, which takes the source's spatial reference.
  ComPtr<IClone> target = As<IClone>(NewArc());
  ASSERT_EQ(target->Assign(original.Get()), S_OK);
  ComPtr<ISpatialReference> taken;
  As<IGeometry>(target)->get_SpatialReference(taken.Address());
  EXPECT_EQ(taken.Get(), sr.Get());
  VARIANT_BOOL empty = VARIANT_FALSE;
  As<IGeometry>(target)->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(target->Assign(nullptr), E_POINTER);
}

}  // namespace

// The facade around the edit representation: the switch keeps the segment index and leaves the
// shape representation in place when the parts cannot be built, an edit makes the next index
// check drop the index, and the snaps and the length cache on the parts.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/polycurves/EditPolyline.h"
#include "PolyFacadeFixture.h"
#include "support/FakeSpatialReference.h"
#include "vexa/results.h"

using namespace KOVA;
using vxtest::polycurves::FacadeBuffer;
using vxtest::polycurves::Held;

namespace {

// A segment index over the facade, planted as if a query had built it; the facade owns its
// one reference and releases it when it drops the index.
SpatialIndexMgr* Planted(Polyline* line) {
  line->m_spatialIndex = new SpatialIndexMgr(static_cast<SpatialIndexPolycurve&>(*line));
  return line->m_spatialIndex;
}

FacadeBuffer TwoParts() {
  FacadeBuffer b;
  b.points = {{0, 0}, {3, 0}, {3, 4}, {10, 10}, {10.4, 10.6}};
  b.parts = {0, 3};
  return b;
}

TEST(EditCoreFacade, TheSwitchKeepsTheIndexAndAnEditDropsItAtTheNextCheck) {
  Held<Polyline> line(TwoParts());
  SpatialIndexMgr* built = Planted(line.g);
  ASSERT_EQ(line->SwitchRepresentation(), S_OK);
  EXPECT_FALSE(line.InShapeMode());
  EXPECT_EQ(line->m_spatialIndex, built);
  // The first check after the switch drops the index built over the buffer.
  line->CheckInvalidate();
  EXPECT_EQ(line->m_spatialIndex, nullptr);
  built = Planted(line.g);
  line->CheckInvalidate();
  EXPECT_EQ(line->m_spatialIndex, built) << "nothing changed since the check";
  // An edit of the parts through the representation: the index must not survive it.
  EditPolyBase* edit = line->m_rep->AsEdit();
  ASSERT_NE(edit, nullptr);
  edit->InvalThis(geometryInvalEnvelope, false);
  line->CheckInvalidate();
  EXPECT_EQ(line->m_spatialIndex, nullptr);
  Planted(line.g);
  line->CheckInvalidate();
  ASSERT_EQ(edit->GeometriesChanged(), S_OK);
  line->CheckInvalidate();
  EXPECT_EQ(line->m_spatialIndex, nullptr);
}

// Curve records that fit no segment: the switch fails and the buffer stays, in shape mode.
TEST(EditCoreFacade, AFailedSwitchKeepsTheShapeRepresentation) {
  FacadeBuffer b = TwoParts();
  b.curveCount = 1;
  b.typeWord = kovaShapeGeneralPolyline | ShapePolyBase::c_CurveBit;
  Held<Polyline> line(b);
  SpatialIndexMgr* built = Planted(line.g);
  PolycurveRepresentation* before = line->m_rep;
  EXPECT_EQ(line->SwitchRepresentation(), VX_E_WRONG_TYPE);
  EXPECT_TRUE(line.InShapeMode());
  EXPECT_EQ(line->m_rep, before);
  EXPECT_EQ(line->m_spatialIndex, built);
  LONG count = 0;
  EXPECT_EQ(line->get_PointCount(&count), S_OK);
  EXPECT_EQ(count, 5);
}

// Lengths sum from the smallest, so a long segment does not swallow many short ones.
TEST(EditCoreFacade, LengthSumsEverySegmentOfEveryPart) {
  Held<Polyline> line(TwoParts());
  ASSERT_EQ(line->SwitchRepresentation(), S_OK);
  EditPolyBase* edit = line->m_rep->AsEdit();
  edit->UpdateLength();
  EXPECT_NEAR(edit->m_length, 3 + 4 + std::hypot(0.4, 0.6), 1e-12);
  EXPECT_TRUE(edit->m_flags & EditPolyBase::c_LengthValid);

  // One segment of 1e16, then 64 of length 1 in a part of their own: added one by one to
  // 1e16 each would round away.
  FacadeBuffer tiny;
  tiny.points = {{0, 0}, {1e16, 0}};
  tiny.parts = {0, 2};
  for (int i = 0; i <= 64; ++i) tiny.points.push_back({0, static_cast<double>(i)});
  Held<Polyline> many(tiny);
  ASSERT_EQ(many->SwitchRepresentation(), S_OK);
  EditPolyBase* e = many->m_rep->AsEdit();
  e->UpdateLength();
  EXPECT_EQ(e->m_length, 1e16 + 64);
}

TEST(EditCoreFacade, SnapsRoundThePartsAndInvalidateOnlyWhenComplete) {
  FacadeBuffer b = TwoParts();
  Held<Polyline> line(b);
  FakeSpatialReference* sr = new FakeSpatialReference();
  ASSERT_EQ(line->SwitchRepresentation(), S_OK);
  EditPolyBase* edit = line->m_rep->AsEdit();
  ASSERT_EQ(edit->putref_SpatialReference(sr), S_OK);
  WKSEnvelope box{};
  edit->QueryWKSEnvelope(&box);
  EXPECT_EQ(box.YMax, 10.6);
  // Without an M grid the M snap does nothing; with one, the parts snap while the thread's
  // flag tells them to leave X and Y, and the flag is given back.
  sr->hasM = false;
  EXPECT_EQ(edit->Snap(), S_OK);
  edit->QueryWKSEnvelope(&box);
  EXPECT_EQ(box.YMax, 10.6);
  sr->hasM = true;
  EXPECT_EQ(edit->Snap(), S_OK);
  EXPECT_FALSE(GetGlobals()->explicitSnap);
  edit->QueryWKSEnvelope(&box);
  EXPECT_EQ(box.YMax, 10.6);  // the lines keep X and Y
  // A refusing grid: the failure comes back and the caches stay.
  edit->QueryWKSEnvelope(&box);
  sr->grid = 0;
  EXPECT_TRUE(FAILED(edit->SnapToSpatialReference()));
  EXPECT_TRUE(edit->m_flags & EditPolyBase::c_EnvelopeValid);
  sr->grid = 1.0;
  EXPECT_EQ(edit->SnapToSpatialReference(), S_OK);
  edit->QueryWKSEnvelope(&box);
  EXPECT_EQ(box.XMax, 10);
  EXPECT_EQ(box.YMax, 11);
  // Without XY precision nothing happens.
  sr->hasXY = false;
  EXPECT_EQ(edit->SnapToSpatialReference(), S_OK);
  static_cast<ISpatialReference*>(sr)->Release();
}

// Open: some part, and no part closed.
TEST(EditCoreFacade, OpenWhenNoPartIsClosed) {
  struct Case {
    std::vector<WKSPoint> points;
    std::vector<int32_t> parts;
    HRESULT hr;
  } cases[] = {
      {{{0, 0}, {1, 0}, {5, 5}, {6, 5}}, {0, 2}, S_OK},
      {{{0, 0}, {1, 0}, {0, 1}, {0, 0}, {5, 5}, {6, 5}}, {0, 4}, S_FALSE},
      {{{5, 5}, {6, 5}, {0, 0}, {1, 0}, {0, 1}, {0, 0}}, {0, 2}, S_FALSE},
      {{}, {0}, S_FALSE},
  };
  for (const Case& c : cases) {
    FacadeBuffer b;
    b.points = c.points;
    b.parts = c.parts;
    Held<Polyline> line(b);
    ASSERT_EQ(line->SwitchRepresentation(), S_OK);
    VARIANT_BOOL open = 7;
    EXPECT_EQ(line->m_rep->AsEdit()->get_IsOpen(&open), c.hr) << c.points.size();
    EXPECT_EQ(open, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

// An empty representation hands out an empty envelope with its spatial reference and its
// awareness.
TEST(EditCoreFacade, AnEmptyEnvelopeCarriesTheSpatialReferenceAndAwareness) {
  FacadeBuffer b;
  b.typeWord = kovaShapePolylineZM;
  Held<Polyline> line(b);
  FakeSpatialReference* sr = new FakeSpatialReference();
  ASSERT_EQ(line->SwitchRepresentation(), S_OK);
  EditPolyBase* edit = line->m_rep->AsEdit();
  EXPECT_EQ(edit->Awareness(), kovaAttrZ | kovaAttrM);
  edit->putref_SpatialReference(sr);
  ComPtr<IEnvelope> box;
  ASSERT_EQ(edit->get_Envelope(box.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(box->get_IsEmpty(&empty), S_OK);
  ComPtr<ISpatialReference> its;
  box->get_SpatialReference(its.Address());
  EXPECT_EQ(its.Get(), static_cast<ISpatialReference*>(sr));
  ComPtr<IZAware> z;
  ASSERT_EQ(z.QueryFrom(box.Get()), S_OK);
  VARIANT_BOOL aware = VARIANT_FALSE;
  z->get_ZAware(&aware);
  EXPECT_EQ(aware, VARIANT_TRUE);
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(edit->get_IsKnownSimple(&simple), S_OK);
  static_cast<ISpatialReference*>(sr)->Release();
}

}  // namespace

// Another maker's object: answers IUnknown alone.
struct ForeignObject : IUnknown {
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualGUID(iid, IID_IUnknown) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

TEST(EditCoreFacade, OwnOfFindsThePolycurveBehindAnyFaceAndTakesAnotherMakersObjectForWhatItIs) {
  Held<Polyline> line(TwoParts());
  EXPECT_EQ(PolyBase::OwnOf(static_cast<IGeometry5*>(line.g)), line.g);
  // A face the edit representation answers is a face of the same polycurve.
  ComPtr<IPolycurve4> edit;
  ASSERT_EQ(static_cast<IGeometry5*>(line.g)->QueryInterface(IID_IPolycurve4, edit.VoidAddress()), S_OK);
  EXPECT_EQ(PolyBase::OwnOf(edit.Get()), line.g);
  ForeignObject foreign;
  EXPECT_EQ(PolyBase::OwnOf(&foreign), nullptr);
  EXPECT_EQ(PolyBase::OwnOf(nullptr), nullptr);
}

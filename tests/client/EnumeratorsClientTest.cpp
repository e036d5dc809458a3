// The enumerators as a client meets them: the multipoint's vertex enumerator and what an empty
// path and ring hand out, through COM only.
#include <cmath>
#include <string>

#include "ClientFixture.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/results.h"

namespace {

class EnumeratorsClient : public VexaClient {
 protected:
  // A multipoint of (0,0), (1,10), (2,20) and its vertex enumerator.
  void SetUp() override {
    VexaClient::SetUp();
    points = New<IPointCollection5>(CLSID_Multipoint);
    ASSERT_TRUE(points);
    WKSPoint pts[] = {{0, 0}, {1, 10}, {2, 20}};
    ASSERT_EQ(points->AddWKSPoints(3, pts), S_OK);
    ASSERT_EQ(points->get_EnumVertices(vertices.Address()), S_OK);
  }
  void TearDown() override {
    vertices.Reset();
    points.Reset();
    VexaClient::TearDown();
  }

  // What a step delivers: its result, vertex index and the point's Y (NaN without a point).
  struct Delivered {
    HRESULT hr;
    LONG part, vertex;
    double y;
  };
  static Delivered Step(IEnumVertex* e, bool forward) {
    ComPtr<IPoint> p;
    Delivered d{S_OK, -7, -7, NAN};
    d.hr = forward ? e->Next(p.Address(), &d.part, &d.vertex) : e->Previous(p.Address(), &d.part, &d.vertex);
    if (p) p->get_Y(&d.y);
    return d;
  }
  static bool SameObject(IUnknown* a, IUnknown* b) { return As<IUnknown>(a).Get() == As<IUnknown>(b).Get(); }

  ComPtr<IPointCollection5> points;
  ComPtr<IEnumVertex> vertices;
};

TEST_F(EnumeratorsClient, WalksForwardAndBackWithMinusOneAtTheEnds) {
  struct Expect {
    bool forward;
    HRESULT hr;
    LONG vertex;
  } script[] = {
      {true, S_OK, 0},  {true, S_OK, 1},     {true, S_OK, 2},     {true, S_FALSE, -1}, {true, S_FALSE, -1},
      {false, S_FALSE, -1}, {false, S_OK, 2}, {false, S_OK, 1},   {false, S_OK, 0},    {false, S_FALSE, -1},
      {true, S_OK, 0},
  };
  int line = 0;
  for (const Expect& x : script) {
    Delivered d = Step(vertices.Get(), x.forward);
    EXPECT_EQ(d.hr, x.hr) << "step " << line;
    EXPECT_EQ(d.part, 0) << "step " << line;
    EXPECT_EQ(d.vertex, x.vertex) << "step " << line;
    if (x.hr == S_OK) {
      EXPECT_EQ(d.y, 10.0 * x.vertex) << "step " << line;
    }
    ++line;
  }
}

TEST_F(EnumeratorsClient, ResetResetToEndAndSetAtLeaveTheVertexPending) {
  struct Case {
    const char* name;
    HRESULT (*place)(IEnumVertex*);
    HRESULT placed;
    LONG vertex;  // delivered by the next step either way
  } cases[] = {
      {"Reset", [](IEnumVertex* e) { return e->Reset(); }, S_OK, 0},
      {"ResetToEnd", [](IEnumVertex* e) { return e->ResetToEnd(); }, S_OK, 2},
      {"SetAt(9, 1)", [](IEnumVertex* e) { return e->SetAt(9, 1); }, S_OK, 1},
      {"SetAt(0, 7)", [](IEnumVertex* e) { return e->SetAt(0, 7); }, S_FALSE, 2},
  };
  for (const Case& c : cases) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (forward ? " Next" : " Previous"));
      EXPECT_EQ(c.place(vertices.Get()), c.placed);
      Delivered d = Step(vertices.Get(), forward);
      EXPECT_EQ(d.hr, S_OK);
      EXPECT_EQ(d.vertex, c.vertex);
    }
  }
}

TEST_F(EnumeratorsClient, HandsOutTheStoredPoints) {
  ComPtr<IPoint> delivered, stored;
  ASSERT_EQ(vertices->Next(delivered.Address(), nullptr, nullptr), S_OK);
  ASSERT_EQ(points->get_Point(0, stored.Address()), S_OK);
  EXPECT_TRUE(SameObject(delivered.Get(), stored.Get()));
}

TEST_F(EnumeratorsClient, ClonesMoveIndependently) {
  Step(vertices.Get(), true);
  ComPtr<IEnumVertex> copy;
  ASSERT_EQ(vertices->Clone(copy.Address()), S_OK);
  EXPECT_EQ(Step(copy.Get(), true).vertex, 1);
  EXPECT_EQ(Step(copy.Get(), true).vertex, 2);
  EXPECT_EQ(Step(vertices.Get(), true).vertex, 1);
  EXPECT_EQ(Step(copy.Get(), false).vertex, 1);
}

TEST_F(EnumeratorsClient, WritesChangeTheMultipoint) {
  ComPtr<IGeometry> g = As<IGeometry>(points.Get());
  ComPtr<IEnvelope> before;
  g->get_Envelope(before.Address());  // the extent is cached now
  ASSERT_EQ(vertices->SetAt(0, 1), S_OK);
  ASSERT_EQ(vertices->put_X(40), S_OK);
  ComPtr<IEnvelope> after;
  g->get_Envelope(after.Address());
  double xmax = 0;
  after->get_XMax(&xmax);
  EXPECT_EQ(xmax, 40);
  WKSPoint p[3];
  points->QueryWKSPoints(0, 3, p);
  EXPECT_EQ(p[1].X, 40);
  EXPECT_EQ(p[1].Y, 10);
}

TEST_F(EnumeratorsClient, AttributeWritesNeedAwareness) {
  vertices->SetAt(0, 2);
  HRESULT hr = vertices->put_Z(5);
  EXPECT_EQ(hr, VX_E_NOT_Z_AWARE);
  ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_EQ(record.source, L"\"kova.PointCollectionImplEnumVertex\"");
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IEnumVertex));
  EXPECT_FALSE(record.description.empty());
  EXPECT_EQ(vertices->put_M(5), VX_E_NOT_M_AWARE);
  EXPECT_EQ(vertices->put_ID(5), VX_E_NOT_ID_AWARE);

  ASSERT_EQ(As<IZAware>(points.Get())->put_ZAware(VARIANT_TRUE), S_OK);
  EXPECT_EQ(vertices->put_Z(5), S_OK);
  WKSPointZ z[3];
  ASSERT_EQ(points->QueryWKSPointZs(0, 3, z), S_OK);
  EXPECT_EQ(z[2].Z, 5);
}

TEST_F(EnumeratorsClient, AnEmptyPathHandsOutEmptyWalks) {
  ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
  ASSERT_TRUE(path);
  ComPtr<IEnumSegment> segments;
  ASSERT_EQ(path->get_EnumSegments(segments.Address()), S_OK);
  ComPtr<ISegment> segment;
  EXPECT_EQ(segments->Next(segment.Address(), nullptr, nullptr), S_FALSE);
  EXPECT_FALSE(segment);

  ComPtr<IEnumVertex> pathVertices;
  ASSERT_EQ(As<IPointCollection>(path.Get())->get_EnumVertices(pathVertices.Address()), S_OK);
  ComPtr<IPoint> p;
  LONG vertex = 0;
  EXPECT_EQ(pathVertices->Next(p.Address(), nullptr, &vertex), S_FALSE);
  EXPECT_EQ(vertex, -1);

  ComPtr<IEnumCurve> curve;
  ASSERT_EQ(path->get_EnumCurve(curve.Address()), S_OK);
  ComPtr<IEnumCurve2> curve2 = As<IEnumCurve2>(curve.Get());
  EXPECT_EQ(curve2->Next(5), S_OK);
  double distance = -1;
  curve2->get_CurveDistance(&distance);
  EXPECT_EQ(distance, 0);
  ComPtr<ICurve> sub;
  ASSERT_EQ(curve2->GetSubcurve(0, 1, VARIANT_TRUE, sub.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  sub->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);

  // A sub-curve of a path is a path: a ring is refused and left alone.
  ComPtr<ICurve> ring = New<ICurve>(CLSID_Ring);
  HRESULT hr = curve2->QuerySubcurve(0, 1, VARIANT_FALSE, ring.Get());
  EXPECT_EQ(hr, VX_E_BAD_VALUE);
  ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_EQ(record.source, L"\"kova.EditEnumCurve\"");
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IEnumCurve));
}

}  // namespace

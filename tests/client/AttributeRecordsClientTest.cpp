// The M writes and the empty-attribute synchronization of a polyline switched from a shape
// buffer, through COM only: its segments are plain values until a client asks for one, and the
// writes that work in place reach a segment the client holds exactly as they reach the values
// around it; the queries by M answer alike whether or not the client holds the segment they
// meet.
#include <cmath>
#include <functional>
#include <vector>

#include "ClientFixture.h"
#include "MeasuredPolyline.h"
#include "vexa/geometry.h"
#include "vexa/platform/oleauto.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"

namespace {

class AttributeRecordsClient : public VexaClient {
 protected:
  void TearDown() override {
    EXPECT_EQ(canUnloadNow(), S_OK) << "a segment or geometry outlived the test";
    VexaClient::TearDown();
  }

  // One part of n segments along x, Ms rising by 2 a vertex.
  ComPtr<IMSegmentation3> Line(int n) {
    MeasuredPart part;
    for (int i = 0; i <= n; ++i) {
      part.xy.push_back(i);
      part.xy.push_back((i % 2) * 0.5);
      part.ms.push_back(2.0 * i);
    }
    return ImportMeasured(New<IKOVAShape2>(CLSID_Polyline).Get(), {part});
  }

  static ComPtr<ISegment> SegmentOf(IUnknown* poly, LONG i) {
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(poly->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    ComPtr<ISegment> s;
    EXPECT_EQ(segments->get_Segment(i, s.Address()), S_OK);
    return s;
  }

  static void Ms(ISegment* s, double* from, double* to) {
    ComPtr<ISegmentM> m;
    ASSERT_EQ(s->QueryInterface(IID_ISegmentM, m.VoidAddress()), S_OK);
    ASSERT_EQ(m->GetMs(from, to), S_OK);
  }
};

// Each write runs on a polyline whose segment 5 a client holds and on one nobody holds: the
// held segment's Ms change with the others, and both polylines end with the same Ms.
TEST_F(AttributeRecordsClient, InPlaceMWritesReachAHeldSegment) {
  const struct {
    const char* name;
    std::function<HRESULT(IMSegmentation3*)> write;
  } cases[] = {
      {"SetMsAsDistance", [](IMSegmentation3* p) { return p->SetMsAsDistance(VARIANT_FALSE); }},
      {"SetAndInterpolateMsBetween", [](IMSegmentation3* p) { return p->SetAndInterpolateMsBetween(-3, 17); }},
      {"ReverseMsOrder", [](IMSegmentation3* p) { return p->ReverseMsOrder(); }},
      {"MultiplyMs", [](IMSegmentation3* p) { return p->MultiplyMs(-0.5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IMSegmentation3> held = Line(12), free = Line(12);
    ComPtr<ISegment> client = SegmentOf(held.Get(), 5);
    double before[2], after[2];
    Ms(client.Get(), &before[0], &before[1]);
    ASSERT_EQ(c.write(held.Get()), S_OK);
    ASSERT_EQ(c.write(free.Get()), S_OK);
    Ms(client.Get(), &after[0], &after[1]);
    EXPECT_NE(before[0], after[0]);
    for (LONG i = 0; i < 12; ++i) {
      double a[2], b[2];
      Ms(SegmentOf(held.Get(), i).Get(), &a[0], &a[1]);
      Ms(SegmentOf(free.Get(), i).Get(), &b[0], &b[1]);
      EXPECT_EQ(a[0], b[0]) << i;
      EXPECT_EQ(a[1], b[1]) << i;
    }
    EXPECT_EQ(SegmentOf(held.Get(), 5).Get(), client.Get());  // still the part's own
  }
}

// A held segment that loses its M at a vertex gets it back from the values beside it, and a
// value it holds fills the values beside it.
TEST_F(AttributeRecordsClient, SynchronizationFillsBetweenAHeldSegmentAndItsNeighbours) {
  ComPtr<IMSegmentation3> poly = Line(8);
  ComPtr<ISegment> client = SegmentOf(poly.Get(), 3);
  ComPtr<ISegmentM> m;
  ASSERT_EQ(client->QueryInterface(IID_ISegmentM, m.VoidAddress()), S_OK);
  ASSERT_EQ(m->SetMs(NAN, 99), S_OK);  // its from-M gone, its to-M new
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(poly->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  ASSERT_EQ(segments->SegmentsChanged(), S_OK);
  // The neighbour after the held one still says 8 where the held one says 99: both hold values.
  ASSERT_EQ(segments->SynchronizeEmptyAttributes(), S_OK);
  double from = 0, to = 0, previousTo = 0, unused = 0;
  Ms(client.Get(), &from, &to);
  Ms(SegmentOf(poly.Get(), 2).Get(), &unused, &previousTo);
  EXPECT_EQ(from, 6);  // taken from segment 2's to-end
  EXPECT_EQ(previousTo, 6);
  EXPECT_EQ(to, 99);
}

// The queries by M give the same answers whether the client holds the segments they read.
TEST_F(AttributeRecordsClient, MQueriesAnswerAlikeWithHeldSegments) {
  ComPtr<IMSegmentation3> plain = Line(40), held = Line(40);
  std::vector<ComPtr<ISegment>> clients;
  for (LONG i : {0, 7, 8, 20, 39}) clients.push_back(SegmentOf(held.Get(), i));
  auto doubles = [](VARIANT& v) {
    std::vector<double> out;
    if (V_VT(&v) != (VT_ARRAY | VT_R8)) return out;
    double* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(V_ARRAY(&v), reinterpret_cast<void**>(&data)))) {
      out.assign(data, data + V_ARRAY(&v)->rgsabound[0].cElements);
      SafeArrayUnaccessData(V_ARRAY(&v));
    }
    VariantClear(&v);
    return out;
  };
  for (double m : {1.0, 15.0, 16.0, 41.5, 78.0}) {
    VARIANT a, b;
    ASSERT_EQ(plain->GetDistancesAtM(VARIANT_FALSE, m, &a), S_OK);
    ASSERT_EQ(held->GetDistancesAtM(VARIANT_FALSE, m, &b), S_OK);
    const std::vector<double> da = doubles(a), db = doubles(b);
    EXPECT_EQ(da, db) << m;
    EXPECT_FALSE(da.empty()) << m;
    ComPtr<IGeometryCollection> pa, pb;
    ASSERT_EQ(plain->GetPointsAtM(m, 0.25, pa.Address()), S_OK);
    ASSERT_EQ(held->GetPointsAtM(m, 0.25, pb.Address()), S_OK);
    LONG na = 0, nb = 0;
    pa->get_GeometryCount(&na);
    pb->get_GeometryCount(&nb);
    EXPECT_EQ(na, 1) << m;
    EXPECT_EQ(na, nb) << m;
  }
  for (double ratio : {0.0, 0.2, 0.5, 1.0}) {
    VARIANT a, b;
    ASSERT_EQ(plain->GetMsAtDistance(ratio, VARIANT_TRUE, &a), S_OK);
    ASSERT_EQ(held->GetMsAtDistance(ratio, VARIANT_TRUE, &b), S_OK);
    EXPECT_EQ(doubles(a), doubles(b)) << ratio;
  }
}

}  // namespace

// The identity of the segments a path, a ring and a polyline hand out, through COM only. Their
// segments are plain values until a client asks for one; then the object it gets is the
// geometry's own, the same at every request, shared with any path it is added to, and alive for
// as long as the client holds it.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/HeldSegmentsClient.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"


namespace {

class SegmentIdentityClient : public vxtest::HeldSegmentsClient<ISegmentCollection> {
 protected:
  static ComPtr<ISegment> SegmentOf(ISegmentCollection* c, LONG i) {
    ComPtr<ISegment> s;
    EXPECT_EQ(c->get_Segment(i, s.Address()), S_OK);
    return s;
  }

  static double Length(IUnknown* g) {
    ComPtr<ICurve> curve;
    double length = -1;
    EXPECT_EQ(g->QueryInterface(IID_ICurve, curve.VoidAddress()), S_OK);
    if (curve) {
      EXPECT_EQ(curve->get_Length(&length), S_OK);
    }
    return length;
  }
};

// Every way of asking for segment i gives one object: get_Segment twice, QuerySegments and
// the segment enumerator.
TEST_F(SegmentIdentityClient, EveryRequestForASegmentGivesTheSameObject) {
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    ComPtr<ISegmentCollection> c = subject.make();
    ComPtr<ISegment> first = SegmentOf(c.Get(), 2);
    ComPtr<ISegment> again = SegmentOf(c.Get(), 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), again.Get());

    ISegment* batch[4] = {};
    ASSERT_EQ(c->QuerySegments(1, 4, batch), S_OK);
    EXPECT_EQ(batch[1], first.Get());
    ComPtr<ISegment> third = SegmentOf(c.Get(), 3);
    EXPECT_EQ(batch[2], third.Get());
    for (ISegment* s : batch) s->Release();

    ComPtr<IEnumSegment> walk;
    ASSERT_EQ(c->get_EnumSegments(walk.Address()), S_OK);
    VARIANT_BOOL recycling = VARIANT_TRUE;
    walk->get_IsRecycling(&recycling);
    EXPECT_EQ(recycling, VARIANT_FALSE);
    for (LONG i = 0; i <= 2; ++i) {
      ComPtr<ISegment> s;
      LONG part = -1, index = -1;
      ASSERT_EQ(walk->Next(s.Address(), &part, &index), S_OK);
      if (i == 2) {
        EXPECT_EQ(s.Get(), first.Get());
      }
    }
  }
}

// A segment taken from one geometry and added to a path is shared, not copied: a change to it,
// announced with SegmentsChanged, shows in both lengths.
TEST_F(SegmentIdentityClient, ASegmentAddedToAnotherPathIsSharedByBoth) {
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    ComPtr<ISegmentCollection> c = subject.make();
    ComPtr<ISegmentCollection> other = New<ISegmentCollection>(CLSID_Path);
    ComPtr<ISegment> s = SegmentOf(c.Get(), 1);
    ASSERT_EQ(other->AddSegment(s.Get(), nullptr, nullptr), S_OK);
    ComPtr<ISegment> theirs = SegmentOf(other.Get(), 0);
    EXPECT_EQ(theirs.Get(), s.Get());

    const double before = Length(c.Get()), otherBefore = Length(other.Get());
    WKSPoint from{NAN, NAN}, to{NAN, NAN};
    s->QueryWKSFromPoint(&from);
    s->QueryWKSToPoint(&to);
    ComPtr<ILine2> line2;
    ASSERT_EQ(s.As(IID_ILine2, &line2), S_OK);
    WKSPoint moved{to.X, to.Y + 10};
    ASSERT_EQ(line2->PutWKSCoords(&from, &moved), S_OK);
    EXPECT_EQ(c->SegmentsChanged(), S_OK);
    EXPECT_EQ(other->SegmentsChanged(), S_OK);
    const double growth = std::hypot(moved.X - from.X, moved.Y - from.Y) - std::hypot(to.X - from.X, to.Y - from.Y);
    EXPECT_NEAR(Length(c.Get()), before + growth, 1e-12);
    EXPECT_NEAR(Length(other.Get()), otherBefore + growth, 1e-12);
  }
}

// A segment a client holds stays valid, with its values, after its geometry lets go of it:
// emptied, the segment removed, or the geometry released.
TEST_F(SegmentIdentityClient, AHeldSegmentOutlivesItsPlaceInTheGeometry) {
  for (const char* how : {"SetEmpty", "RemoveSegments", "released"}) {
    for (const Subject& subject : Subjects()) {
      SCOPED_TRACE(testing::Message() << subject.name << ", " << how);
      ComPtr<ISegmentCollection> c = subject.make();
      ComPtr<ISegment> held = SegmentOf(c.Get(), 3);
      const WKSPoint to = To(held.Get());
      if (std::string(how) == "SetEmpty") {
        ComPtr<IGeometry> g;
        ASSERT_EQ(c.As(IID_IGeometry, &g), S_OK);
        ASSERT_EQ(g->SetEmpty(), S_OK);
      } else if (std::string(how) == "RemoveSegments") {
        ASSERT_EQ(c->RemoveSegments(2, 2, VARIANT_FALSE), S_OK);
      } else {
        c.Reset();
      }
      EXPECT_EQ(To(held.Get()).X, to.X);
      EXPECT_EQ(To(held.Get()).Y, to.Y);
      double length = 0;
      EXPECT_EQ(held->get_Length(&length), S_OK);
      EXPECT_DOUBLE_EQ(length, std::hypot(2.0, 1.5));
    }
  }
}

// After every segment was asked for, an edit turns the ones nobody holds back into values: the
// ones a client holds, and one it handed in, stay the objects it holds, shared with the geometry,
// and every other segment answers as before.
TEST_F(SegmentIdentityClient, HeldSegmentsStaySharedWhenTheRestBecomeValuesAgain) {
  const std::vector<WKSPoint> points = Zigzag(61);
  for (const auto& [name, make] : std::vector<std::pair<const char*, std::function<ComPtr<ISegmentCollection>()>>>{
           {"path", [&] { return Copied(CLSID_Path, points); }}, {"polyline", [&] { return Switched(points); }}}) {
    SCOPED_TRACE(name);
    ComPtr<ISegmentCollection> c = make();
    LONG n = 0;
    ASSERT_EQ(c->get_SegmentCount(&n), S_OK);
    ASSERT_EQ(n, 60);
    std::vector<ComPtr<ISegment>> held;
    std::vector<WKSPoint> ends;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s = SegmentOf(c.Get(), i);
      ends.push_back(To(s.Get()));
      if (i % 7 == 3) held.push_back(s);
    }
    ComPtr<ISegmentCollection> donor = Copied(CLSID_Path, {points.back(), {200, 0}});
    ComPtr<ISegment> handedIn = SegmentOf(donor.Get(), 0);
    donor.Reset();
    ASSERT_EQ(c->AddSegment(handedIn.Get(), nullptr, nullptr), S_OK);
    ASSERT_EQ(c->RemoveSegments(0, 1, VARIANT_FALSE), S_OK);
    for (size_t k = 0; k < held.size(); ++k) {
      const LONG at = static_cast<LONG>(7 * k + 3) - 1;  // one removed in front
      EXPECT_EQ(SegmentOf(c.Get(), at).Get(), held[k].Get()) << "segment " << at;
    }
    EXPECT_EQ(SegmentOf(c.Get(), n - 1).Get(), handedIn.Get());
    for (LONG i = 1; i < n; ++i) {
      EXPECT_EQ(To(SegmentOf(c.Get(), i - 1).Get()).X, ends[static_cast<size_t>(i)].X) << "segment " << i;
      EXPECT_EQ(To(SegmentOf(c.Get(), i - 1).Get()).Y, ends[static_cast<size_t>(i)].Y) << "segment " << i;
    }
    // Shared still: a change through a held segment is the geometry's.
    const double before = Length(c.Get());
    ComPtr<ILine2> line2;
    ASSERT_EQ(held[0].As(IID_ILine2, &line2), S_OK);
    WKSPoint from{NAN, NAN}, to = To(held[0].Get());
    held[0]->QueryWKSFromPoint(&from);
    WKSPoint moved{to.X, to.Y + 10};
    ASSERT_EQ(line2->PutWKSCoords(&from, &moved), S_OK);
    EXPECT_EQ(c->SegmentsChanged(), S_OK);
    const double growth = std::hypot(moved.X - from.X, moved.Y - from.Y) - std::hypot(to.X - from.X, to.Y - from.Y);
    EXPECT_NEAR(Length(c.Get()), before + growth, 1e-9);
    c.Reset();
    EXPECT_EQ(To(handedIn.Get()).X, 200);
  }
}

}  // namespace

// Vertex writes and reversal of a path, a ring and a polyline, through COM only. The geometry's
// segments are plain values until a client asks for one; a write to a vertex moves the end of a
// segment the client holds, as it moves the values of the others, and reversal turns a held
// segment in place.
#include <cmath>
#include <functional>
#include <vector>

#include "ClientFixture.h"
#include "support/HeldSegmentsClient.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"

namespace {

class VertexWritesClient : public vxtest::HeldSegmentsClient<IPointCollection4> {
 protected:
  static ComPtr<ISegment> SegmentOf(IUnknown* g, LONG i) {
    ComPtr<ISegmentCollection> c;
    EXPECT_EQ(g->QueryInterface(IID_ISegmentCollection, c.VoidAddress()), S_OK);
    ComPtr<ISegment> s;
    EXPECT_EQ(c->get_Segment(i, s.Address()), S_OK);
    return s;
  }
};

// UpdatePoint moves the from-point of the segment a client holds and the to-point of the one
// before it, which nobody held; the vertex reads show the move at once.
TEST_F(VertexWritesClient, UpdatePointMovesAHeldSegmentsEnd) {
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    ComPtr<IPointCollection4> g = subject.make();
    ComPtr<ISegment> held = SegmentOf(g.Get(), 2);
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    ASSERT_EQ(p->PutCoords(-7, 3), S_OK);
    ASSERT_EQ(g->UpdatePoint(2, p.Get()), S_OK);
    EXPECT_EQ(From(held.Get()).X, -7);
    EXPECT_EQ(From(held.Get()).Y, 3);
    WKSPoint read[6] = {};
    ASSERT_EQ(g->QueryWKSPoints(0, 6, read), S_OK);
    EXPECT_EQ(read[2].X, -7);
    ComPtr<ISegment> before = SegmentOf(g.Get(), 1);
    EXPECT_EQ(To(before.Get()).X, -7);
    EXPECT_EQ(To(before.Get()).Y, 3);
    EXPECT_EQ(SegmentOf(g.Get(), 2).Get(), held.Get());
  }
}

// A Z moved into a geometry that is not aware of Z stays with the segment's end, as a segment
// keeps a value it is not aware of.
TEST_F(VertexWritesClient, AZMovedIntoAPartNotAwareOfZStaysWithTheEnd) {
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    ComPtr<IPointCollection4> g = subject.make();
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    ASSERT_EQ(p->PutCoords(-7, 3), S_OK);
    ComPtr<IZAware> aware;
    ASSERT_EQ(p.As(IID_IZAware, &aware), S_OK);
    ASSERT_EQ(aware->put_ZAware(VARIANT_TRUE), S_OK);
    ASSERT_EQ(p->put_Z(42), S_OK);
    ASSERT_EQ(g->UpdatePoint(3, p.Get()), S_OK);
    double from = NAN, to = NAN;
    EXPECT_EQ(SegmentOf(g.Get(), 2)->QueryVertexAttributes(kovaAttrZ, &from, &to), S_OK);
    EXPECT_EQ(to, 42);
    EXPECT_TRUE(std::isnan(from));
    EXPECT_EQ(SegmentOf(g.Get(), 3)->QueryVertexAttributes(kovaAttrZ, &from, &to), S_OK);
    EXPECT_EQ(from, 42);
  }
}

// Reversal turns the segment a client holds in place, and the vertices run the other way.
TEST_F(VertexWritesClient, ReversalTurnsAHeldSegmentInPlace) {
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    ComPtr<IPointCollection4> g = subject.make();
    ComPtr<ISegment> held = SegmentOf(g.Get(), 1);
    const WKSPoint from = From(held.Get()), to = To(held.Get());
    ComPtr<ICurve> curve;
    ASSERT_EQ(g.As(IID_ICurve, &curve), S_OK);
    ASSERT_EQ(curve->ReverseOrientation(), S_OK);
    LONG n = 0;
    ASSERT_EQ(g->get_PointCount(&n), S_OK);
    EXPECT_EQ(From(held.Get()).X, to.X);
    EXPECT_EQ(To(held.Get()).X, from.X);
    EXPECT_EQ(SegmentOf(g.Get(), n - 3).Get(), held.Get());
    WKSPoint read[7] = {};
    ASSERT_EQ(g->QueryWKSPoints(0, n, read), S_OK);
    EXPECT_EQ(read[n - 2].X, from.X);
    EXPECT_EQ(read[n - 3].X, to.X);
  }
}

}  // namespace

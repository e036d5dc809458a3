// The segments a circular arc makes of itself, through COM only: chords within a deviation,
// pieces cut at a distance or into lengths, subcurves, and the pieces of half and full circles
// that run left to right, with the records of what is refused.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Builds arcs from a center, a radius, a start angle and a signed sweep, asks them for pieces and
// compares these with lengths and points worked out by hand. The pieces come back as raw interface
// pointers in arrays the test provides, so a test reads them through the static helpers, which
// query for ISegment, and then releases them. Counts are asserted before they index an array.
// Refused calls go through a helper that takes the error record belonging to the returned code.
const double c_Pi = std::acos(-1.0);

class ArcDensifyClient : public VexaClient {
 protected:
  ComPtr<ISegment> Arc(WKSPoint center, double radius, double fromAngle, double sweep) {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    ComPtr<IPoint> c = New<IPoint>(CLSID_Point);
    c->PutCoords(center.X, center.Y);
    EXPECT_EQ(arc->PutCoordsByAngle(c.Get(), fromAngle, sweep, radius), S_OK);
    ComPtr<ISegment> s;
    arc.As(&s);
    return s;
  }

  static ComPtr<ISegment> SegmentOf(IUnknown* u) {
    ComPtr<ISegment> s;
    EXPECT_EQ(u->QueryInterface(IID_ISegment, s.VoidAddress()), S_OK);
    return s;
  }
  static WKSPoint From(IUnknown* s) {
    WKSPoint p{};
    SegmentOf(s)->QueryWKSFromPoint(&p);
    return p;
  }
  static WKSPoint To(IUnknown* s) {
    WKSPoint p{};
    SegmentOf(s)->QueryWKSToPoint(&p);
    return p;
  }
  // A template, so that get_Length is called on whichever interface the caller holds: ISegment,
  // ICurve or ITopologicalSegment. The NaN start makes EXPECT_NEAR fail if the getter writes
  // nothing.
  template <class I>
  static double Length(I* s) {
    double l = std::nan("");
    s->get_Length(&l);
    return l;
  }
  static double Distance(WKSPoint a, WKSPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

  static void ExpectRecord(HRESULT hr, REFIID iid) {
    ErrorRecordTaken r = TakeErrorRecord(hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, iid)) << std::hex << hr;
    EXPECT_EQ(r.source, L"\"kova.Arc\"") << std::hex << hr;
    EXPECT_FALSE(r.description.empty());
  }
};

// The chord count of n = ceil(|theta| / (2 acos(1 - d / r))), capped by the angular tolerance
// (a tenth of a half turn by default), and every chord within d of the circle.
TEST_F(ArcDensifyClient, DensifyChordsLieWithinTheDeviation) {
  struct Case {
    double radius, sweep, deviation;
  } cases[] = {{10, c_Pi, 0.1}, {10, -c_Pi, 1e-3}, {1, 2 * c_Pi, 1e-4}, {1e6, 0.3, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviation);
    const WKSPoint center{5, 7};
    ComPtr<ISegment> arc = Arc(center, c.radius, 1, c.sweep);
    const double theta = std::fabs(c.sweep);
    // Radius 10, half turn, deviation 0.1: the deviation alone asks for ceil(3.1416 / 0.2831) = 12
    // chords, the angular tolerance for 18, so 18 are expected. At deviation 1e-3 the first term
    // wins with 112.
    const double n = std::fmax(std::ceil(theta / (2 * std::acos(1 - c.deviation / c.radius))), std::ceil(theta * 18 / c_Pi));
    std::vector<ILine*> lines(4096, nullptr);
    LONG count = 0;
    ASSERT_EQ(arc->Densify(4096, c.deviation, &count, lines.data()), S_OK);
    ASSERT_EQ(count, static_cast<LONG>(n));
    EXPECT_EQ(Distance(From(lines[0]), From(arc.Get())), 0);
    EXPECT_EQ(Distance(To(lines[count - 1]), To(arc.Get())), 0);
    for (LONG i = 0; i < count; ++i) {
      const WKSPoint a = From(lines[i]), b = To(lines[i]);
      // The gap between chord and circle is widest at the chord's midpoint, so that one point
      // bounds the whole chord. The factor allows for rounding.
      EXPECT_LE(c.radius - Distance(center, {(a.X + b.X) / 2, (a.Y + b.Y) / 2}), c.deviation * (1 + 1e-9));
      if (i > 0) {
        EXPECT_EQ(Distance(a, To(lines[i - 1])), 0);
      }
    }
    // The references belong to the caller. They are released in a loop of their own because the
    // checks above still read lines[i - 1].
    for (LONG i = 0; i < count; ++i) lines[i]->Release();
  }
}

TEST_F(ArcDensifyClient, RefusalsCarryRecords) {
  ComPtr<ISegment> arc = Arc({0, 0}, 1, 0, 1);
  ILine* none = nullptr;
  LONG count = -1;
  ExpectRecord(arc->Densify(0, 0.1, &count, &none), IID_ISegment);
  EXPECT_EQ(count, 0);
  ExpectRecord(arc->Densify(1 << 21, 0, &count, &none), IID_ISegment);
  ISegment* pieces[1] = {};
  ExpectRecord(arc->SplitDivideLength(0, 0, VARIANT_TRUE, &count, pieces), IID_ISegment);
  ComPtr<ISegment> empty = New<ISegment>(CLSID_CircularArc);
  ComPtr<ICurve> curve;
  HRESULT hr = empty->GetSubcurve(0, 1, VARIANT_TRUE, curve.Address());
  EXPECT_EQ(hr, VX_E_EMPTY);
  // The call went through ISegment, but the record names ICurve.
  ExpectRecord(hr, IID_ICurve);
  EXPECT_FALSE(curve);
}

TEST_F(ArcDensifyClient, SplitsAndSubcurvesMeasureWhatWasAsked) {
  ComPtr<ISegment> arc = Arc({0, 0}, 10, 0.5, -1);  // clockwise, 10 long
  ComPtr<ISegment> a, b;
  ASSERT_EQ(arc->SplitAtDistance(4, VARIANT_FALSE, a.Address(), b.Address()), S_OK);
  EXPECT_NEAR(Length(a.Get()), 4, 1e-12);
  EXPECT_NEAR(Length(b.Get()), 6, 1e-12);
  EXPECT_EQ(Distance(To(a.Get()), From(b.Get())), 0);

  std::vector<ISegment*> pieces(4, nullptr);
  LONG count = 0;
  // With VARIANT_TRUE the 0.3 is a share of the length: 3 of 10, giving three pieces of 3 and a
  // remainder of 1.
  ASSERT_EQ(arc->SplitDivideLength(0, 0.3, VARIANT_TRUE, &count, pieces.data()), S_OK);
  ASSERT_EQ(count, 4);
  const double lengths[] = {3, 3, 3, 1};
  for (LONG i = 0; i < count; ++i) {
    EXPECT_NEAR(Length(pieces[i]), lengths[i], 1e-12) << i;
    ComPtr<ICircularArc> piece;
    ASSERT_EQ(pieces[i]->QueryInterface(IID_ICircularArc, piece.VoidAddress()), S_OK);
    VARIANT_BOOL ccw = VARIANT_TRUE;
    piece->get_IsCounterClockwise(&ccw);
    EXPECT_FALSE(ccw);
    pieces[i]->Release();
  }

  // From 5 back to 2: the piece between them, reversed.
  ComPtr<ICurve> sub;
  ASSERT_EQ(arc->GetSubcurve(5, 2, VARIANT_FALSE, sub.Address()), S_OK);
  EXPECT_NEAR(Length(sub.Get()), 3, 1e-12);
  // The ends are checked independently: subcurves from 0 to 5 and from 0 to 2 end where the
  // reversed piece must start and stop.
  ComPtr<ICurve> at5, at2;
  ASSERT_EQ(arc->GetSubcurve(0, 5, VARIANT_FALSE, at5.Address()), S_OK);
  ASSERT_EQ(arc->GetSubcurve(0, 2, VARIANT_FALSE, at2.Address()), S_OK);
  EXPECT_NEAR(Distance(From(sub.Get()), To(at5.Get())), 0, 1e-12);
  EXPECT_NEAR(Distance(To(sub.Get()), To(at2.Get())), 0, 1e-12);
}

// Half and full circles of both orientations: every piece runs left to right, the flags say
// which were turned, and together they are the arc.
TEST_F(ArcDensifyClient, YMonotonicPiecesOfHalfAndFullCircles) {
  struct Case {
    const char* name;
    double fromAngle, sweep;
    LONG count;
    // Cuts fall at the leftmost and rightmost points, where x turns back, and a piece that ran
    // leftwards is flagged. The order is not always that along the arc: the counter-clockwise
    // circle from the top runs left, right, left, yet its flags are TRUE, TRUE, FALSE, so the
    // bottom half comes last. A circle that starts at the leftmost point needs one cut less.
    std::vector<VARIANT_BOOL> reversed;
  } cases[] = {
      {"ccw half through the left", c_Pi / 2, c_Pi, 2, {VARIANT_TRUE, VARIANT_FALSE}},
      {"cw half through the right", c_Pi / 2, -c_Pi, 2, {VARIANT_FALSE, VARIANT_TRUE}},
      {"ccw upper half", 0, c_Pi, 1, {VARIANT_TRUE}},
      {"cw upper half", c_Pi, -c_Pi, 1, {VARIANT_FALSE}},
      {"ccw circle", c_Pi / 2, 2 * c_Pi, 3, {VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE}},
      {"cw circle", c_Pi / 2, -2 * c_Pi, 3, {VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE}},
      {"ccw circle from the left", c_Pi, 2 * c_Pi, 2, {VARIANT_FALSE, VARIANT_TRUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegment> seg = Arc({3, 4}, 2, c.fromAngle, c.sweep);
    ComPtr<ITopologicalSegment2> arc;
    ASSERT_EQ(seg.As(&arc), S_OK);
    ITopologicalSegment* pieces[3] = {};
    ITopologicalSegment2* parents[3] = {};
    VARIANT_BOOL reversed[3] = {};
    LONG count = 0;
    ASSERT_EQ(arc->SplitYMonotonicEx(&count, pieces, reversed, parents), S_OK);
    ASSERT_EQ(count, c.count);
    double total = 0;
    for (LONG i = 0; i < count; ++i) {
      EXPECT_EQ(reversed[i], c.reversed[i]) << i;
      EXPECT_LE(From(pieces[i]).X, To(pieces[i]).X) << i;
      total += Length(pieces[i]);
      pieces[i]->Release();
      // A parent may be null, unlike a piece.
      if (parents[i]) parents[i]->Release();
    }
    // The radius is 2, so the length is twice the sweep: 4 pi for a full circle.
    EXPECT_NEAR(total, 2 * std::fabs(c.sweep), 1e-12);
  }
}

}  // namespace

// The circular arc made the fillet of two segments through COM only: every pair of lines and
// arcs against closed forms, the hint that picks the region, radius ranges, and the refusals
// with their error records.
#include <cmath>
#include <string>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

const double c_NaN = std::nan("");

struct Pt {
  double x, y;
};

// A segment of the test: a line between two points, or the counter-clockwise arc about a
// center between two points.
struct SegmentSpec {
  bool arc;
  Pt a, b, center;
};

SegmentSpec L(Pt from, Pt to) { return {false, from, to, {c_NaN, c_NaN}}; }
SegmentSpec A(Pt center, Pt from, Pt to) { return {true, from, to, center}; }

class ArcFilletsClient : public VexaClient {
 protected:
  ComPtr<IPoint> P(Pt p) {
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    point->PutCoords(p.x, p.y);
    return point;
  }

  ComPtr<ISegment> Make(const SegmentSpec& s) {
    if (!s.arc) {
      ComPtr<ILine> line = New<ILine>(CLSID_Line);
      EXPECT_EQ(S_OK, line->PutCoords(P(s.a).Get(), P(s.b).Get()));
      return As<ISegment>(line);
    }
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(S_OK, arc->PutCoords(P(s.center).Get(), P(s.a).Get(), P(s.b).Get(), kovaArcCounterClockwise));
    return As<ISegment>(arc);
  }

  struct Coords {
    Pt center{c_NaN, c_NaN}, from{c_NaN, c_NaN}, to{c_NaN, c_NaN};
    double radius = c_NaN;
    bool ccw = false;
  };
  Coords Read(IConstructCircularArc2* fillet) {
    ComPtr<ICircularArc> arc = As<ICircularArc>(fillet);
    ComPtr<IPoint> c = New<IPoint>(CLSID_Point), f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
    VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
    Coords r;
    EXPECT_EQ(S_OK, arc->QueryCoords(c.Get(), f.Get(), t.Get(), &ccw, &minor));
    EXPECT_TRUE(minor);
    c->QueryCoords(&r.center.x, &r.center.y);
    f->QueryCoords(&r.from.x, &r.from.y);
    t->QueryCoords(&r.to.x, &r.to.y);
    arc->get_Radius(&r.radius);
    r.ccw = ccw != VARIANT_FALSE;
    return r;
  }

  static bool IsEmpty(IConstructCircularArc2* fillet) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(fillet)->get_IsEmpty(&empty);
    return empty != VARIANT_FALSE;
  }
};

#define EXPECT_NEAR_PT(expected, actual, tol) \
  do {                                        \
    EXPECT_NEAR((expected).x, (actual).x, (tol)); \
    EXPECT_NEAR((expected).y, (actual).y, (tol)); \
  } while (0)

// The four pairs. Lines: the right angle at the origin. Line and arc: the upper half of the
// circle of radius 5 about the origin under the line y = 11 (3-4-5: center (8, 6), touching at
// (8, 11) and (4, 3)). Two arcs: the upper halves of radius 2 about (0, 0) and (12, 0) (center
// (6, 8) at 10 from both, touching at (1.2, 1.6) and (10.8, 1.6)).
struct RadiusCase {
  const char* name;
  SegmentSpec first, second;
  double radius;
  Pt hint;
  Pt from, to, center;
  bool ccw;
};

const SegmentSpec c_LineX = L({0, 0}, {10, 0}), c_LineY = L({0, 0}, {0, 10});
const SegmentSpec c_Line11 = L({-20, 11}, {20, 11}), c_Half5 = A({0, 0}, {5, 0}, {-5, 0});
const SegmentSpec c_HalfA = A({0, 0}, {2, 0}, {-2, 0}), c_HalfB = A({12, 0}, {14, 0}, {10, 0});

TEST_F(ArcFilletsClient, RadiusFilletsOfEveryPairMeetTheClosedForms) {
  const RadiusCase cases[] = {
      {"line, line", c_LineX, c_LineY, 2, {5, 5}, {2, 0}, {0, 2}, {2, 2}, false},
      {"line, line, negative radius taken as its size", c_LineX, c_LineY, -2, {5, 5}, {2, 0}, {0, 2}, {2, 2}, false},
      {"line, line, other quadrant", c_LineX, L({0, 0}, {0, -10}), 3, {5, -5}, {3, 0}, {0, -3}, {3, -3}, true},
      {"line, arc", c_Line11, c_Half5, 5, {6, 8}, {8, 11}, {4, 3}, {8, 6}, true},
      {"arc, line: the same fillet, turned", c_Half5, c_Line11, 5, {6, 8}, {4, 3}, {8, 11}, {8, 6}, false},
      {"line, arc, the hint on the left", c_Line11, c_Half5, 5, {-6, 8}, {-8, 11}, {-4, 3}, {-8, 6}, false},
      {"arc, arc", c_HalfA, c_HalfB, 8, {6, 5}, {1.2, 1.6}, {10.8, 1.6}, {6, 8}, true},
  };
  for (const RadiusCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegment> first = Make(c.first), second = Make(c.second);
    ComPtr<IConstructCircularArc2> fillet = New<IConstructCircularArc2>(CLSID_CircularArc);
    ASSERT_EQ(S_OK, fillet->ConstructFilletRadius(first.Get(), second.Get(), c.radius, P(c.hint).Get()));
    const Coords r = Read(fillet.Get());
    EXPECT_NEAR_PT(c.from, r.from, 1e-9);
    EXPECT_NEAR_PT(c.to, r.to, 1e-9);
    EXPECT_NEAR_PT(c.center, r.center, 1e-9);
    EXPECT_NEAR(std::fabs(c.radius), r.radius, 1e-9);
    EXPECT_EQ(c.ccw, r.ccw);
  }
}

TEST_F(ArcFilletsClient, PointFilletsStartAtTheNearerSegment) {
  struct Case {
    const char* name;
    SegmentSpec first, second;
    Pt from, hint;
    Pt start, center;
    double radius;
  };
  const Case cases[] = {
      {"line, line, near the first", c_LineX, c_LineY, {3, 1}, {5, 5}, {3, 0}, {3, 3}, 3},
      {"line, line, near the second", c_LineX, c_LineY, {-3, 1}, {5, 5}, {0, 1}, {1, 1}, 1},
      {"line, line, no hint: the corner's", c_LineX, c_LineY, {3, 1}, {c_NaN, c_NaN}, {3, 0}, {3, 3}, 3},
      {"line, arc, from near the line", c_Line11, c_Half5, {8, 11.5}, {6, 8}, {8, 11}, {8, 6}, 5},
      {"arc, line, from near the arc", c_Half5, c_Line11, {4.4, 3.3}, {6, 8}, {4, 3}, {8, 6}, 5},
      {"arc, arc", c_HalfA, c_HalfB, {1.5, 2}, {6, 5}, {1.2, 1.6}, {6, 8}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegment> first = Make(c.first), second = Make(c.second);
    ComPtr<IConstructCircularArc2> fillet = New<IConstructCircularArc2>(CLSID_CircularArc);
    ComPtr<IPoint> hint = std::isnan(c.hint.x) ? ComPtr<IPoint>() : P(c.hint);
    ASSERT_EQ(S_OK, fillet->ConstructFilletPoint(first.Get(), second.Get(), P(c.from).Get(), hint.Get()));
    const Coords r = Read(fillet.Get());
    EXPECT_NEAR_PT(c.start, r.from, 1e-9);
    // The far tangent point and the center come from a search to the tolerance.
    EXPECT_NEAR_PT(c.center, r.center, 1e-5);
    EXPECT_NEAR(c.radius, r.radius, 1e-5);
  }
}

TEST_F(ArcFilletsClient, RadiusRangesOfEveryPair) {
  struct Case {
    const char* name;
    SegmentSpec first, second;
    Pt hint;
    double lo, hi;
  };
  const Case cases[] = {
      // Tangent points anywhere on both lines: up to their length from the corner.
      {"line, line, no hint", c_LineX, c_LineY, {c_NaN, c_NaN}, 0, 10},
      // Half the gap between the circle and the line; the largest starts at the line's end
      // (10, 11): center (10, 11 - r) at 5 + r from the origin.
      {"line, arc", L({-10, 11}, {10, 11}), c_Half5, {1, 8}, 3, 196.0 / 32},
      {"arc, line", c_Half5, L({-10, 11}, {10, 11}), {1, 8}, 3, 196.0 / 32},
      // The ring between two concentric half circles: half its width.
      {"arc, arc, concentric", A({0, 0}, {10, 0}, {-10, 0}), A({0, 0}, {6, 0}, {-6, 0}), {1, 8}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegment> first = Make(c.first), second = Make(c.second);
    ComPtr<IConstructCircularArc2> arc = New<IConstructCircularArc2>(CLSID_CircularArc);
    ComPtr<IPoint> hint = std::isnan(c.hint.x) ? ComPtr<IPoint>() : P(c.hint);
    double lo = c_NaN, hi = c_NaN;
    ASSERT_EQ(S_OK, arc->QueryFilletRadiusRange(first.Get(), second.Get(), hint.Get(), &lo, &hi));
    EXPECT_NEAR(c.lo, lo, 1e-6);
    EXPECT_NEAR(c.hi, hi, 1e-5);
  }
}

TEST_F(ArcFilletsClient, RefusalsEmptyTheArcAndRecordWhy) {
  ComPtr<ISegment> x = Make(c_LineX), y = Make(c_LineY), parallel = Make(L({0, 1}, {10, 1}));
  ComPtr<ISegment> crossing = Make(L({5, -5}, {5, 5}));
  ComPtr<IPoint> hint = P({5, 5}), from = P({3, 1});
  ComPtr<IConstructCircularArc2> fillet = New<IConstructCircularArc2>(CLSID_CircularArc);
  auto fresh = [&] {
    ComPtr<ICircularArc> arc = As<ICircularArc>(fillet);
    ASSERT_EQ(S_OK, arc->PutCoords(P({0, 0}).Get(), P({1, 0}).Get(), P({0, 1}).Get(), kovaArcCounterClockwise));
  };
  auto expectRecord = [&](HRESULT hr, const wchar_t* words) {
    ErrorRecordTaken r = TakeErrorRecord(hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_IConstructCircularArc));
    EXPECT_EQ(L"\"kova.Arc\"", r.source);
    EXPECT_NE(std::wstring::npos, r.description.find(words)) << std::string(r.description.begin(), r.description.end());
    EXPECT_TRUE(IsEmpty(fillet.Get()));
  };

  fresh();
  EXPECT_EQ(VX_E_NO_FILLET, fillet->ConstructFilletRadius(x.Get(), parallel.Get(), 1, hint.Get()));
  expectRecord(VX_E_NO_FILLET, L"no fillet");
  fresh();
  EXPECT_EQ(VX_E_NO_FILLET, fillet->ConstructFilletPoint(x.Get(), parallel.Get(), from.Get(), hint.Get()));
  expectRecord(VX_E_NO_FILLET, L"no fillet");
  // Lines that cross inside both give no region of their own: a hint must pick it.
  fresh();
  EXPECT_EQ(VX_E_NO_FILLET, fillet->ConstructFilletRadius(x.Get(), crossing.Get(), 1, nullptr));
  expectRecord(VX_E_NO_FILLET, L"no fillet");
  double lo = 0, hi = 0;
  EXPECT_EQ(VX_E_NO_FILLET, fillet->QueryFilletRadiusRange(x.Get(), parallel.Get(), hint.Get(), &lo, &hi));
  EXPECT_EQ(-1.0, lo);
  EXPECT_EQ(-1.0, hi);

  fresh();
  EXPECT_EQ(VX_E_DEFINE_REFUSED, fillet->ConstructFilletRadius(x.Get(), y.Get(), 0, hint.Get()));
  expectRecord(VX_E_DEFINE_REFUSED, L"radius");
  fresh();
  EXPECT_EQ(VX_E_BAD_VALUE, fillet->ConstructFilletRadius(x.Get(), y.Get(), c_NaN, hint.Get()));
  expectRecord(VX_E_BAD_VALUE, L"out of range");

  ComPtr<IPoint> nowhere = New<IPoint>(CLSID_Point);
  fresh();
  EXPECT_EQ(VX_E_EMPTY, fillet->ConstructFilletPoint(x.Get(), y.Get(), nowhere.Get(), hint.Get()));
  expectRecord(VX_E_EMPTY, L"empty");

  EXPECT_EQ(E_POINTER, fillet->ConstructFilletRadius(x.Get(), nullptr, 1, hint.Get()));
  EXPECT_EQ(E_POINTER, fillet->ConstructFilletPoint(nullptr, y.Get(), from.Get(), hint.Get()));
  EXPECT_EQ(E_POINTER, fillet->ConstructFilletPoint(x.Get(), y.Get(), nullptr, hint.Get()));
  EXPECT_EQ(E_POINTER, fillet->QueryFilletRadiusRange(x.Get(), y.Get(), hint.Get(), &lo, nullptr));
  EXPECT_EQ(E_POINTER, fillet->QueryFilletRadiusRange(nullptr, y.Get(), hint.Get(), &lo, &hi));
}

TEST_F(ArcFilletsClient, AnArcIsNoFilletOfItself) {
  // The fillet is emptied before the segments are read: the arc as one of them is refused
  // and left as it was.
  ComPtr<IConstructCircularArc2> fillet = New<IConstructCircularArc2>(CLSID_CircularArc);
  ComPtr<ICircularArc> arc = As<ICircularArc>(fillet);
  ASSERT_EQ(S_OK, arc->PutCoords(P({0, 0}).Get(), P({5, 0}).Get(), P({-5, 0}).Get(), kovaArcCounterClockwise));
  ComPtr<ISegment> line = Make(c_Line11);
  EXPECT_EQ(E_INVALIDARG, fillet->ConstructFilletRadius(line.Get(), As<ISegment>(arc).Get(), 5, P({6, 8}).Get()));
  EXPECT_TRUE(IsEqualGUID(TakeErrorRecord().iid, IID_IConstructCircularArc));
  EXPECT_EQ(E_INVALIDARG, fillet->ConstructFilletPoint(As<ISegment>(arc).Get(), line.Get(), P({8, 11.5}).Get(),
                                                       P({6, 8}).Get()));
  EXPECT_FALSE(IsEmpty(fillet.Get()));
  double radius = 0;
  arc->get_Radius(&radius);
  EXPECT_EQ(5, radius);
}

}  // namespace

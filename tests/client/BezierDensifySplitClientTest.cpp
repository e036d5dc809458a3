// The lines and pieces a Bezier curve makes of itself as a client meets them: codes and records
// of what is refused, the caller's arrays never written past what the operation documents,
// pieces that join end to end and whose lengths sum to the curve's, subcurves both ways round,
// and the point constructions along a curve given a Bezier curve.
#include <cmath>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ClientFixture.h"
#include "support/HeldSegmentsClient.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

const double c_NaN = std::nan("");

class BezierDensifySplitClient : public vxtest::SegmentEndsClient {
 protected:
  ComPtr<ISegment> CurveOf(std::initializer_list<WKSPoint> points) {
    WKSPoint p[4];
    std::copy(points.begin(), points.end(), p);
    ComPtr<IBezierCurve2> curve = New<IBezierCurve2>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(p), S_OK);
    return As<ISegment>(curve);
  }
  ComPtr<ISegment> Arch() { return CurveOf({{0, 0}, {10, 30}, {30, 30}, {40, 0}}); }
  static double Length(IUnknown* c) {
    double l = c_NaN;
    EXPECT_EQ(As<ICurve>(c)->get_Length(&l), S_OK);
    return l;
  }
  static bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
};

// Segments handed out into an array, released at the end.
template <class I>
struct Handed {
  std::vector<I*> items;
  explicit Handed(size_t room) : items(room, nullptr) {}
  ~Handed() {
    for (I* p : items)
      if (p) p->Release();
  }
  ComPtr<ISegment> Segment(size_t i) const { return As<ISegment>(items[i]); }
};

// Every refusal names its interface and the curve, and hands out nothing.
TEST_F(BezierDensifySplitClient, RefusalsCarryTheirRecordAndHandOutNothing) {
  ComPtr<ISegment> empty = New<ISegment>(CLSID_BezierCurve);
  ComPtr<ISegment> arch = Arch();
  Handed<ILine> lines(8);
  Handed<ISegment> pieces(8);
  ISegment* a = nullptr;
  ISegment* b = nullptr;
  ICurve* sub = nullptr;
  LONG count = -1;
  struct Case {
    const char* name;
    HRESULT expected;
    const IID* iid;
    bool counts;
    std::function<HRESULT()> call;
  } const cases[] = {
      {"Densify, no lines asked for", VX_E_BAD_VALUE, &IID_ISegment, true,
       [&] { return arch->Densify(0, 0.1, &count, lines.items.data()); }},
      {"Densify, negative deviation", VX_E_BAD_VALUE, &IID_ISegment, true,
       [&] { return arch->Densify(5, -1, &count, lines.items.data()); }},
      {"Densify, empty", VX_E_EMPTY, &IID_ISegment, true,
       [&] { return empty->Densify(5, 0.1, &count, lines.items.data()); }},
      {"get_MaxDenseSegments, empty", VX_E_EMPTY, &IID_IKOVASegment, true,
       [&] { return As<IKOVASegment2>(empty)->get_MaxDenseSegments(0.1, &count); }},
      {"SplitDivideLength, length 0", VX_E_BAD_VALUE, &IID_ISegment, true,
       [&] { return arch->SplitDivideLength(0, 0, VARIANT_FALSE, &count, pieces.items.data()); }},
      {"SplitDivideLength, NaN length", VX_E_BAD_VALUE, &IID_ISegment, true,
       [&] { return arch->SplitDivideLength(1, c_NaN, VARIANT_FALSE, &count, pieces.items.data()); }},
      // More pieces than the documented limit (2^20): refused before one is written.
      {"SplitDivideLength, too many pieces", VX_E_BAD_VALUE, &IID_ISegment, true,
       [&] { return arch->SplitDivideLength(0, 1e-7, VARIANT_FALSE, &count, pieces.items.data()); }},
      {"SplitDivideLength, empty", VX_E_EMPTY, &IID_ISegment, true,
       [&] { return empty->SplitDivideLength(0, 1, VARIANT_FALSE, &count, pieces.items.data()); }},
      {"SplitAtDistance, NaN", VX_E_BAD_VALUE, &IID_ISegment, false,
       [&] { return arch->SplitAtDistance(c_NaN, VARIANT_FALSE, &a, &b); }},
      {"SplitAtDistance, empty", VX_E_EMPTY, &IID_ISegment, false,
       [&] { return empty->SplitAtDistance(1, VARIANT_FALSE, &a, &b); }},
      {"GetSubcurve, empty", VX_E_EMPTY, &IID_ICurve, false,
       [&] { return empty->GetSubcurve(0, 1, VARIANT_TRUE, &sub); }},
  };
  for (const Case& c : cases) {
    count = -1;
    TakeErrorText();
    EXPECT_EQ(c.call(), c.expected) << c.name;
    const ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid)) << c.name;
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"") << c.name;
    EXPECT_FALSE(r.description.empty()) << c.name;
    // Operations with a count answer 0 in it.
    EXPECT_EQ(count, c.counts ? 0 : -1) << c.name;
    EXPECT_TRUE(std::all_of(lines.items.begin(), lines.items.end(), [](ILine* l) { return !l; })) << c.name;
    EXPECT_TRUE(std::all_of(pieces.items.begin(), pieces.items.end(), [](ISegment* s) { return !s; })) << c.name;
    EXPECT_TRUE(!a && !b && !sub) << c.name;
  }
  EXPECT_EQ(arch->Densify(4, 0.1, nullptr, lines.items.data()), E_POINTER);
  EXPECT_EQ(arch->SplitDivideLength(0, 1, VARIANT_FALSE, nullptr, pieces.items.data()), E_POINTER);
  EXPECT_EQ(arch->SplitAtDistance(1, VARIANT_FALSE, &a, nullptr), E_POINTER);
  EXPECT_EQ(arch->GetSubcurve(0, 1, VARIANT_TRUE, nullptr), E_POINTER);
}

// Densify writes at most the count it is given, in either mode and however small the deviation;
// the lines run from the curve's from point to its to point.
TEST_F(BezierDensifySplitClient, DensifyKeepsWithinTheCallersArray) {
  ComPtr<ISegment> curves[] = {Arch(), CurveOf({{0, 0}, {4, 3}, {-4, 3}, {0, 0}}),
                               CurveOf({{0, 0}, {1, 1}, {2, -2}, {3, 0}}), CurveOf({{5, 5}, {5, 5}, {5, 5}, {5, 5}})};
  for (size_t k = 0; k < std::size(curves); ++k) {
    for (LONG most : {1L, 2L, 7L}) {
      for (double deviation : {0.0, 1e-12, 1.0, c_NaN}) {
        SCOPED_TRACE(testing::Message() << "curve " << k << " most " << most << " deviation " << deviation);
        Handed<ILine> lines(static_cast<size_t>(most) + 1);
        LONG count = -1;
        ASSERT_EQ(curves[k]->Densify(most, deviation, &count, lines.items.data()), S_OK);
        ASSERT_GE(count, 1);
        ASSERT_LE(count, most);
        EXPECT_EQ(lines.items[static_cast<size_t>(most)], nullptr);
        EXPECT_TRUE(Same(From(lines.Segment(0).Get()), From(curves[k].Get())));
        EXPECT_TRUE(Same(To(lines.Segment(static_cast<size_t>(count - 1)).Get()), To(curves[k].Get())));
        for (LONG i = 1; i < count; ++i)
          EXPECT_TRUE(Same(From(lines.Segment(static_cast<size_t>(i)).Get()), To(lines.Segment(i - 1).Get()))) << i;
        VARIANT_BOOL isEmpty = VARIANT_TRUE;
        curves[k]->get_IsEmpty(&isEmpty);
        EXPECT_EQ(isEmpty, VARIANT_FALSE);
      }
    }
  }
}

// SplitDivideLength: a first piece of the offset, then pieces of the length, the last taking the
// rest; never more than ceil((L - offset) / length) + 1 pieces; joints shared exactly; lengths
// summing to the curve's; the ends' values interpolated along it.
TEST_F(BezierDensifySplitClient, SplitDivideLengthPiecesJoinAndSum) {
  ComPtr<ISegment> arch = Arch();
  As<IAttributeAwareness>(arch)->put_AttributeAwareness(kovaAttrZ);
  As<ISegmentZ>(arch)->SetZs(0, 100);
  const double L = Length(arch.Get());
  struct Case {
    double offset, length;
    bool asRatio;
  } const cases[] = {{0, 10, false}, {3, 10, false}, {0, L / 3, false}, {0.5, 0.25, true},
                     {0, 1e-4 * L, false}, {L, 1, false}, {0, 2 * L, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length << " ratio " << c.asRatio);
    const double offset = c.asRatio ? c.offset * L : c.offset, length = c.asRatio ? c.length * L : c.length;
    const double first = offset > 0 ? offset : length;
    const size_t bound = first >= L ? 1 : static_cast<size_t>(std::ceil((L - first) / length)) + 1;
    Handed<ISegment> pieces(bound + 1);
    LONG count = -1;
    ASSERT_EQ(arch->SplitDivideLength(c.offset, c.length, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, &count,
                                      pieces.items.data()),
              S_OK);
    ASSERT_GE(count, 1);
    ASSERT_LE(static_cast<size_t>(count), bound);
    EXPECT_EQ(pieces.items[bound], nullptr);
    double sum = 0;
    for (LONG i = 0; i < count; ++i) {
      ISegment* p = pieces.items[static_cast<size_t>(i)];
      const double l = Length(p);
      sum += l;
      if (count > 1 && i == 0) {
        EXPECT_NEAR(l, first, 1e-9 * L);
      } else if (i + 1 < count) {
        EXPECT_NEAR(l, length, 1e-9 * L) << i;
      } else if (count > 1) {
        EXPECT_LE(l, length * (1 + 1e-9) + 1e-9 * L);
      }
      if (i > 0) {
        EXPECT_TRUE(Same(From(p), To(pieces.items[static_cast<size_t>(i - 1)]))) << i;
      }
      double z0 = c_NaN, z1 = c_NaN;
      As<ISegmentZ>(p)->GetZs(&z0, &z1);
      EXPECT_NEAR(z1 - z0, 100 * l / L, 1e-6) << i;
    }
    EXPECT_NEAR(sum, L, 1e-9 * L);
    EXPECT_TRUE(Same(From(pieces.items[0]), From(arch.Get())));
    EXPECT_TRUE(Same(To(pieces.items[static_cast<size_t>(count - 1)]), To(arch.Get())));
  }
}

// On straight curves of lengths 35, 30 and 8 the pieces have the lengths asked for, the last one
// the rest; a rest shorter than the tolerance is never a piece of its own.
TEST_F(BezierDensifySplitClient, SplitDivideLengthCutsAtTheLengthsAskedFor) {
  struct Case {
    double curve, offset, length;
    bool asRatio;
    std::vector<double> pieces;
  } const cases[] = {
      {35, 0, 10, false, {10, 10, 10, 5}},
      {30, 0, 10, false, {10, 10, 10}},
      {30, 3, 10, false, {3, 10, 10, 7}},
      {8, 0.5, 0.25, true, {4, 2, 2}},
      {30, 0, 10 - 1e-12, false, {10, 10, 10}},
      {30, 29.5, 0, false, {29.5, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.curve << " offset " << c.offset << " length " << c.length);
    ComPtr<ISegment> straight = CurveOf({{0, 0}, {c.curve / 4, 0}, {c.curve / 2, 0}, {c.curve, 0}});
    Handed<ISegment> pieces(c.pieces.size() + 1);
    LONG count = -1;
    const HRESULT hr = straight->SplitDivideLength(c.offset, c.length, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                                   &count, pieces.items.data());
    if (c.length == 0) {
      EXPECT_EQ(hr, VX_E_BAD_VALUE);
      EXPECT_EQ(count, 0);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(count, static_cast<LONG>(c.pieces.size()));
    for (LONG i = 0; i < count; ++i) EXPECT_NEAR(Length(pieces.items[static_cast<size_t>(i)]), c.pieces[i], 1e-9) << i;
  }
}

// SplitAtDistance: halves that meet exactly, whose lengths sum to the curve's, with the value at
// the cut on both; before the start and beyond the end a point and the whole curve.
TEST_F(BezierDensifySplitClient, SplitAtDistanceHalvesMeetAtTheCut) {
  ComPtr<ISegment> arch = Arch();
  As<IAttributeAwareness>(arch)->put_AttributeAwareness(kovaAttrZ);
  As<ISegmentZ>(arch)->SetZs(0, 10);
  const double L = Length(arch.Get());
  for (double distance : {-1.0, 0.0, 0.3 * L, L, 2 * L}) {
    SCOPED_TRACE(distance);
    ISegment* a = nullptr;
    ISegment* b = nullptr;
    ASSERT_EQ(arch->SplitAtDistance(distance, VARIANT_FALSE, &a, &b), S_OK);
    ComPtr<ISegment> first, second;
    first.Attach(a);
    second.Attach(b);
    EXPECT_TRUE(Same(To(a), From(b)));
    EXPECT_NEAR(Length(a) + Length(b), L, 1e-9 * L);
    const double t = std::clamp(distance / L, 0.0, 1.0);
    EXPECT_NEAR(Length(a), t * L, 1e-9 * L);
    double z0 = 0, z1 = 0, w0 = 0, w1 = 0;
    As<ISegmentZ>(a)->GetZs(&z0, &z1);
    As<ISegmentZ>(b)->GetZs(&w0, &w1);
    EXPECT_NEAR(z1, 10 * t, 1e-9);
    EXPECT_EQ(z1, w0);
  }
}

// GetSubcurve between ratios either way round: the same middle part, the second reversed; past
// both ends a copy whose ends are the curve's exactly.
TEST_F(BezierDensifySplitClient, SubcurvesRunFromTheFirstDistanceToTheSecond) {
  ComPtr<ISegment> arch = Arch();
  const double L = Length(arch.Get());
  ICurve* forward = nullptr;
  ICurve* backward = nullptr;
  ICurve* whole = nullptr;
  ASSERT_EQ(arch->GetSubcurve(0.25, 0.75, VARIANT_TRUE, &forward), S_OK);
  ASSERT_EQ(arch->GetSubcurve(0.75, 0.25, VARIANT_TRUE, &backward), S_OK);
  ASSERT_EQ(arch->GetSubcurve(-1, 2, VARIANT_TRUE, &whole), S_OK);
  ComPtr<ICurve> f, b, w;
  f.Attach(forward);
  b.Attach(backward);
  w.Attach(whole);
  EXPECT_NEAR(Length(forward), 0.5 * L, 1e-9 * L);
  EXPECT_NEAR(Length(backward), 0.5 * L, 1e-9 * L);
  ComPtr<IPoint> at = New<IPoint>(CLSID_Point);
  arch->QueryPoint(kovaNoExtension, 0.25, VARIANT_TRUE, at.Get());
  WKSPoint quarter{};
  at->QueryCoords(&quarter.X, &quarter.Y);
  const WKSPoint fs = From(As<ISegment>(f).Get()), be = To(As<ISegment>(b).Get());
  EXPECT_NEAR(fs.X, quarter.X, 1e-9 * L);
  EXPECT_NEAR(fs.Y, quarter.Y, 1e-9 * L);
  EXPECT_TRUE(Same(fs, be));
  EXPECT_TRUE(Same(To(As<ISegment>(f).Get()), From(As<ISegment>(b).Get())));
  EXPECT_TRUE(Same(From(As<ISegment>(w).Get()), From(arch.Get())));
  EXPECT_TRUE(Same(To(As<ISegment>(w).Get()), To(arch.Get())));
  EXPECT_NEAR(Length(whole), L, 1e-12 * L);
}

// The point constructions that take a curve, given a Bezier curve: along it at a distance or a
// ratio, and off it along its normal (right of travel for a positive offset).
TEST_F(BezierDensifySplitClient, PointConstructionsAlongABezierCurve) {
  ComPtr<ISegment> arch = Arch();
  ComPtr<ICurve> curve = As<ICurve>(arch);
  const double L = Length(arch.Get());
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  ComPtr<IConstructPoint> construct = As<IConstructPoint>(point);
  ComPtr<IPoint> expected = New<IPoint>(CLSID_Point);
  ComPtr<ILine> tangent = New<ILine>(CLSID_Line);
  for (double ratio : {0.0, 0.2, 0.5, 1.0}) {
    SCOPED_TRACE(ratio);
    ASSERT_EQ(construct->ConstructAlong(curve.Get(), kovaNoExtension, ratio * L, VARIANT_FALSE), S_OK);
    ASSERT_EQ(curve->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, expected.Get()), S_OK);
    WKSPoint p{}, q{};
    point->QueryCoords(&p.X, &p.Y);
    expected->QueryCoords(&q.X, &q.Y);
    EXPECT_NEAR(p.X, q.X, 1e-9 * L);
    EXPECT_NEAR(p.Y, q.Y, 1e-9 * L);

    ASSERT_EQ(construct->ConstructOffset(curve.Get(), kovaNoExtension, ratio, VARIANT_TRUE, 2.5), S_OK);
    point->QueryCoords(&p.X, &p.Y);
    ASSERT_EQ(curve->QueryTangent(kovaNoExtension, ratio, VARIANT_TRUE, 1, tangent.Get()), S_OK);
    WKSPoint a{}, b{};
    As<ILine2>(tangent)->QueryWKSCoords(&a, &b);
    const WKSPoint d{b.X - a.X, b.Y - a.Y}, off{p.X - q.X, p.Y - q.Y};
    EXPECT_NEAR(std::hypot(off.X, off.Y), 2.5, 1e-9);
    EXPECT_NEAR(d.X * off.X + d.Y * off.Y, 0, 1e-9);
    EXPECT_LT(d.X * off.Y - d.Y * off.X, 0);  // right of the direction of travel
  }
  // The empty curve gives no point and says why.
  ComPtr<ICurve> empty = New<ICurve>(CLSID_BezierCurve);
  const HRESULT hr = construct->ConstructAlong(empty.Get(), kovaNoExtension, 1, VARIANT_FALSE);
  EXPECT_EQ(hr, VX_E_EMPTY);
  EXPECT_FALSE(TakeErrorText().empty());
}

}  // namespace

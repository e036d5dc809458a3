// The lines an elliptic arc makes of itself: that each chord lies within the deviation of the
// ellipse (sampled independently and densely), that the count stays within the caller's array,
// that the lines join end to end, how the thread's angle mode counts, which values the lines
// carry, and the refusals with their records.
#include <gtest/gtest.h>

#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using KOVA::EllipticArc;

namespace {

const double c_Pi = 3.14159265358979323846;

// The first constructor takes the rotation last, after the start parameter and the sweep. The
// second adopts a reference the caller already owns, without adding one, so the caller must not
// release it as well.
struct HeldEllipticArc {
  EllipticArc* arc;
  HeldEllipticArc(WKSPoint center, double a, double ratio, double fromV, double centralV, double rotation)
      : arc(new EllipticArc(center, a, ratio, fromV, centralV, rotation, nullptr)) {}
  explicit HeldEllipticArc(EllipticArc* a) : arc(a) {}
  HeldEllipticArc(const HeldEllipticArc&) = delete;
  HeldEllipticArc& operator=(const HeldEllipticArc&) = delete;
  ~HeldEllipticArc() { arc->Release(); }
  EllipticArc* operator->() const { return arc; }
};

// The ellipse's point at parameter V, computed here from the definition.
WKSPoint On(WKSPoint c, double a, double ratio, double rotation, double V) {
  // V is the ellipse's parameter, not the polar angle: with a = 2 and ratio 0.5, V = pi / 4 gives
  // (1.414, 0.707), which lies at about 26.6 degrees. The point is found in the ellipse's own
  // frame, then rotated and moved to the center.
  const double x = a * std::cos(V), y = a * ratio * std::sin(V);
  return {c.X + x * std::cos(rotation) - y * std::sin(rotation), c.Y + x * std::sin(rotation) + y * std::cos(rotation)};
}

double SegmentDistance(WKSPoint p, WKSPoint a, WKSPoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
  // A segment of no length would divide by zero, so t stays 0 and the distance is taken to its
  // single point. Clamping t to 0..1 below measures points beyond either end to that end instead
  // of to the infinite line.
  double t = l2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
}

// The incomplete elliptic integral form of the arc length from V0 over dV (a >= b).
double ArcLength(double a, double ratio, double V0, double dV) {
  // The ratio must not exceed 1, or the root is NaN. For a circle k is 0 and the result reduces to
  // the radius times the sweep.
  const double k = std::sqrt(1 - ratio * ratio);
  // Measured from the minor axis: phi = V - pi / 2 makes the integrand sqrt(1 - k^2 sin^2 phi).
  const double lo = std::fmin(V0, V0 + dV) - c_Pi / 2, hi = std::fmax(V0, V0 + dV) - c_Pi / 2;
  // The limits were put in ascending order, so a clockwise arc also gets a positive length: V0 = 2
  // with dV = -5 is measured from -3 to 2, both shifted by the same quarter turn.
  return a * (boost::math::ellint_2(k, hi) - boost::math::ellint_2(k, lo));
}

WKSPoint FromOf(ISegment* s) {
  WKSPoint p{};
  s->QueryWKSFromPoint(&p);
  return p;
}
WKSPoint ToOf(ISegment* s) {
  WKSPoint p{};
  s->QueryWKSToPoint(&p);
  return p;
}

// Receives the array that Densify fills and releases whatever is in it. Entries start as null, so
// a call that fills only part of the room, or fails, leaves nothing invalid for the destructor.
// The count starts at -1, which no successful call should leave behind.
struct Lines {
  std::vector<ILine*> lines;
  LONG count = -1;
  explicit Lines(size_t room) : lines(room, nullptr) {}
  ~Lines() {
    for (ILine* l : lines)
      if (l) l->Release();
  }
  WKSPoint From(LONG i) const { return FromOf(Seg(i)); }
  WKSPoint To(LONG i) const { return ToOf(Seg(i)); }
  // Both ends are queried together and one is returned, so a test can compare the value at the end
  // of one line with the value at the start of the next.
  _kovaPointAttributes End(LONG i, bool from) const {
    _kovaPointAttributes f{}, t{};
    Seg(i)->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
    return from ? f : t;
  }
  ISegment* Seg(LONG i) const {
    // The casts go down to the concrete Line and up again along another base, which is valid only
    // because the entries are KOVA::Line objects. No reference is added: the pointer is borrowed
    // from the array and lasts as long as it does.
    return static_cast<ITopologicalSegment2*>(static_cast<KOVA::Line*>(static_cast<ILine2*>(lines[size_t(i)])));
  }
};

struct Record {
  bool present = false;
  GUID iid = GUID_NULL;
  std::wstring source;
};
// GetErrorInfo hands over the thread's error object and clears it, so a record can be taken only
// once. Without one the call does not return S_OK, and present stays false.
Record TakeRecord() {
  Record r;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return r;
  r.present = true;
  BSTR source = nullptr;
  info->GetSource(&source);
  info->GetGUID(&r.iid);
  if (source) r.source = source;
  // Freeing a null BSTR is allowed, so this needs no test of its own.
  SysFreeString(source);
  info->Release();
  return r;
}

// Switches the thread's angle mode for one scope and restores the earlier setting, even when a
// failed ASSERT leaves the test early. The member g is declared before the member before, because
// the latter's initializer reads through it.
struct AngleMode {
  ThreadGlobals* g = GetGlobals();
  bool before = g->densifyByAngle;
  explicit AngleMode(bool on) { g->densifyByAngle = on; }
  ~AngleMode() { g->densifyByAngle = before; }
};

// The lines join end to end from the arc's from point to its to point.
void ExpectChain(const Lines& l, WKSPoint from, WKSPoint to) {
  // A failed ASSERT leaves only this helper, not the test that called it. It is needed because the
  // end checks below index the first and last lines.
  ASSERT_GE(l.count, 1);
  EXPECT_EQ(l.From(0).X, from.X);
  EXPECT_EQ(l.From(0).Y, from.Y);
  EXPECT_EQ(l.To(l.count - 1).X, to.X);
  EXPECT_EQ(l.To(l.count - 1).Y, to.Y);
  // The joins are compared exactly: neighbouring lines must share the same coordinates, not two
  // separately rounded versions of them.
  for (LONG i = 1; i < l.count; ++i) {
    EXPECT_EQ(l.From(i).X, l.To(i - 1).X) << i;
    EXPECT_EQ(l.From(i).Y, l.To(i - 1).Y) << i;
  }
}

TEST(EllipticArcSplitDensify, ChordsStayWithinTheDeviationAndTheArray) {
  const struct {
    const char* name;
    double a, ratio, fromV, centralV, rotation, deviation;
    LONG capacity;
  } cases[] = {
      {"quarter ellipse", 10, 0.3, 0, c_Pi / 2, 0, 0.01, 1000},
      {"clockwise, rotated", 10, 0.5, 1, -2.5, 0.7, 0.05, 1000},
      {"full ellipse", 5, 0.2, 0.3, 2 * c_Pi, -1.2, 0.001, 5000},
      {"flat ellipse across its vertex", 100, 0.01, -0.5, 1, 0, 0.02, 1000},
      {"circle", 3, 1, 0, c_Pi, 0, 0.001, 1000},
      {"deviation larger than the ellipse", 2, 0.5, 0, 3, 0, 50, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WKSPoint center{7, -3};
    HeldEllipticArc arc(center, c.a, c.ratio, c.fromV, c.centralV, c.rotation);
    Lines l(static_cast<size_t>(c.capacity));
    ASSERT_EQ(arc->Densify(c.capacity, c.deviation, &l.count, l.lines.data()), S_OK);
    ASSERT_LE(l.count, c.capacity);
    const WKSPoint from = On(center, c.a, c.ratio, c.rotation, c.fromV);
    const WKSPoint to = On(center, c.a, c.ratio, c.rotation, c.fromV + c.centralV);
    EXPECT_NEAR(l.From(0).X, from.X, 1e-9);
    EXPECT_NEAR(l.To(l.count - 1).Y, to.Y, 1e-9);
    for (LONG i = 1; i < l.count; ++i) EXPECT_EQ(l.From(i).X, l.To(i - 1).X) << i;
    // Every sample of the arc lies within the deviation of the line whose span holds it.
    const int samples = 20000;
    LONG line = 0;
    double worst = 0;
    for (int k = 0; k <= samples; ++k) {
      const WKSPoint p = On(center, c.a, c.ratio, c.rotation, c.fromV + c.centralV * k / samples);
      double best = HUGE_VAL;
      for (LONG j = std::max<LONG>(0, line - 1); j < std::min(l.count, line + 3); ++j) {
        const double d = SegmentDistance(p, l.From(j), l.To(j));
        if (d < best) {
          best = d;
          line = std::max(line, j);
        }
      }
      worst = std::fmax(worst, best);
    }
    // The relative slack of 1e-9 covers rounding in the sampling and the distance, not a looser
    // limit.
    EXPECT_LE(worst, c.deviation * (1 + 1e-9));
    // Not wasteful: far fewer lines than the array allows where the deviation is loose.
    const double length = ArcLength(c.a, c.ratio, c.fromV, c.centralV);
    // A parameter step s leaves a chord at most about a * s^2 / 8 from the curve, so equal steps
    // of sqrt(8 * deviation / a) would already do. For the circle with a = 3 and deviation 0.001
    // the step is 0.0516, and pi / 0.0516 rounds up to 61 lines. The arc may use no more than
    // that.
    EXPECT_LE(l.count, std::ceil(std::fabs(c.centralV) / std::sqrt(8 * c.deviation / c.a)));
    EXPECT_GT(length, 0);
  }
}

// Equal steps fine enough for a deviation of 1e-6 would number about 7000 here, so the capacity
// decides. The call still succeeds and covers the whole arc, giving up the deviation rather than
// the end point.
TEST(EllipticArcSplitDensify, ASmallArrayBoundsTheCount) {
  HeldEllipticArc arc({0, 0}, 10, 0.4, 0, 2 * c_Pi, 0.3);
  for (LONG capacity : {1, 2, 3, 7}) {
    Lines l(static_cast<size_t>(capacity));
    ASSERT_EQ(arc->Densify(capacity, 1e-6, &l.count, l.lines.data()), S_OK);
    EXPECT_GE(l.count, 1);
    EXPECT_LE(l.count, capacity);
    WKSPoint from{}, to{};
    arc->QueryWKSFromPoint(&from);
    arc->QueryWKSToPoint(&to);
    ExpectChain(l, from, to);
  }
}

TEST(EllipticArcSplitDensify, NoDeviationGivesEqualLengths) {
  // A half circle in four: ends on the circle pi / 4 apart.
  {
    HeldEllipticArc arc({0, 0}, 1, 1, 0, c_Pi, 0);
    Lines l(4);
    // With a deviation of 0 the capacity is no longer just a limit but the number of lines to
    // make.
    ASSERT_EQ(arc->Densify(4, 0, &l.count, l.lines.data()), S_OK);
    ASSERT_EQ(l.count, 4);
    for (LONG i = 0; i < 4; ++i) {
      EXPECT_NEAR(l.To(i).X, std::cos(c_Pi * (i + 1) / 4), 1e-12) << i;
      EXPECT_NEAR(l.To(i).Y, std::sin(c_Pi * (i + 1) / 4), 1e-12) << i;
    }
  }
  // An ellipse: the arc lengths between consecutive ends are equal (against the integral).
  HeldEllipticArc arc({1, 2}, 6, 0.3, 0.2, 4, 0);
  Lines l(5);
  ASSERT_EQ(arc->Densify(5, 0, &l.count, l.lines.data()), S_OK);
  ASSERT_EQ(l.count, 5);
  // Equal lengths are not equal parameter steps on an ellipse, so each end is turned back into its
  // parameter and the length between neighbours is measured by the integral.
  const double total = ArcLength(6, 0.3, 0.2, 4);
  double previousV = 0.2;
  for (LONG i = 0; i < 5; ++i) {
    const WKSPoint p = l.To(i);
    // Divides by the semi-axes, 6 * 0.3 = 1.8 and 6, to recover the parameter. atan2 stops at pi
    // while this arc runs on to 4.2, so the last end comes back as about -2.08 and the loop below
    // adds a full turn. The 1e-9 slack there keeps rounding from adding a turn too many.
    double V = std::atan2((p.Y - 2) / 1.8, (p.X - 1) / 6);
    while (V < previousV - 1e-9) V += 2 * c_Pi;
    EXPECT_NEAR(ArcLength(6, 0.3, previousV, V - previousV), total / 5, 1e-9 * total) << i;
    previousV = V;
  }
}

// The deviation argument is read as a parameter step here. Half a turn in steps of pi / 4 makes
// four lines, but only two if the array holds two; a step larger than the arc makes one. With pi /
// 3 the count must be exactly 3, so rounding in the quotient may not add a line.
TEST(EllipticArcSplitDensify, AngleModeStepsTheParameter) {
  AngleMode on(true);
  HeldEllipticArc arc({0, 0}, 4, 0.5, 0, c_Pi, 0);
  const struct {
    LONG capacity;
    double step;
    LONG expected;
  } cases[] = {{10, c_Pi / 4, 4}, {2, c_Pi / 4, 2}, {10, 10, 1}, {10, c_Pi / 3, 3}};
  for (const auto& c : cases) {
    Lines l(static_cast<size_t>(c.capacity));
    ASSERT_EQ(arc->Densify(c.capacity, c.step, &l.count, l.lines.data()), S_OK);
    EXPECT_EQ(l.count, c.expected) << c.capacity << " " << c.step;
    WKSPoint from{}, to{};
    arc->QueryWKSFromPoint(&from);
    arc->QueryWKSToPoint(&to);
    ExpectChain(l, from, to);
  }
}

TEST(EllipticArcSplitDensify, LinesCarryTheValuesAlongTheArc) {
  HeldEllipticArc arc({0, 0}, 5, 0.6, 0, 3, 0.2);
  arc->put_AttributeAwareness(kovaAttrZ);
  arc->SetZs(10, 20);
  for (const double deviation : {0.0, 0.01}) {
    SCOPED_TRACE(deviation);
    Lines l(50);
    ASSERT_EQ(arc->Densify(50, deviation, &l.count, l.lines.data()), S_OK);
    EXPECT_EQ(l.End(0, true).z, 10);
    EXPECT_NEAR(l.End(l.count - 1, false).z, 20, 1e-12);
    const double total = ArcLength(5, 0.6, 0, 3);
    for (LONG i = 0; i < l.count; ++i) {
      // The arc length up to the line's start, from its parameter in the ellipse's own frame.
      const WKSPoint p = l.From(i);
      // Undoes the rotation of 0.2 before dividing by the semi-axes 5 and 3. The arc ends at V =
      // 3, below pi, so atan2 needs no extra turns here.
      const double x = p.X * std::cos(0.2) + p.Y * std::sin(0.2), y = -p.X * std::sin(0.2) + p.Y * std::cos(0.2);
      const double V = std::atan2(y / 3, x / 5);
      const double along = ArcLength(5, 0.6, 0, V);
      EXPECT_NEAR(l.End(i, true).z, 10 + 10 * along / total, 1e-8) << i;  // the lengths to 1e-9
      if (i > 0) {
        EXPECT_EQ(l.End(i, true).z, l.End(i - 1, false).z) << i;
      }
    }
  }
}

TEST(EllipticArcSplitDensify, DegenerateArcs) {
  // A point arc: one line of no length.
  {
    HeldEllipticArc arc({3, 4}, 0, 0.5, 0, 1, 0);
    Lines l(5);
    ASSERT_EQ(arc->Densify(5, 0.1, &l.count, l.lines.data()), S_OK);
    // The room for five lines goes unused: a point gives a single line even though the array could
    // hold more.
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.From(0).X, l.To(0).X);
    EXPECT_EQ(l.From(0).Y, l.To(0).Y);
  }
  // A line arc: the chord divided by the line, with the arc's values at its ends.
  {
    // A ratio of 0 flattens the ellipse onto its major axis, so this half turn is the chord from
    // (2, 0) to (-2, 0).
    HeldEllipticArc arc({0, 0}, 2, 0, 0, c_Pi, 0);
    arc->put_AttributeAwareness(kovaAttrM);
    arc->SetMs(1, 3);
    for (const double deviation : {0.0, 0.5}) {
      Lines l(4);
      ASSERT_EQ(arc->Densify(4, deviation, &l.count, l.lines.data()), S_OK);
      ASSERT_GE(l.count, 1);
      WKSPoint from{}, to{};
      arc->QueryWKSFromPoint(&from);
      arc->QueryWKSToPoint(&to);
      ExpectChain(l, from, to);
      EXPECT_EQ(l.End(0, true).m, 1);
      EXPECT_EQ(l.End(l.count - 1, false).m, 3);
    }
  }
  // With no, zero and NaN tolerance in force the count is still bounded.
  for (const double tolerance : {0.0, std::nan("")}) {
    FakeSpatialReference* sr = new FakeSpatialReference();
    sr->xyTolerance = tolerance;
    // A semi-major axis of 1e-300 underflows to zero when squared, and a tolerance of zero or NaN
    // offers no usable floor. The capacity has to hold the count regardless.
    EllipticArc* raw = new EllipticArc({0, 0}, 1e-300, 0.5, 0, 2 * c_Pi, 0, static_cast<ISpatialReference2*>(sr));
    // Drops the test's own reference once the arc has been built; the test does not use sr after
    // this.
    sr->Release();
    HeldEllipticArc arc(raw);
    Lines l(8);
    EXPECT_EQ(arc->Densify(8, 1e-3, &l.count, l.lines.data()), S_OK);
    EXPECT_LE(l.count, 8);
  }
}

TEST(EllipticArcSplitDensify, Refusals) {
  HeldEllipticArc arc({0, 0}, 2, 0.5, 0, 1, 0);
  // A non-null marker that is only compared, not dereferenced. The cases below use a plain array
  // because Lines would try to release it.
  ILine* sentinel = reinterpret_cast<ILine*>(1);
  const struct {
    const char* name;
    LONG capacity;
    double deviation;
    bool empty;
    HRESULT expected;
  } cases[] = {
      {"no lines asked", 0, 0.1, false, VX_E_BAD_VALUE},
      {"negative count", -3, 0.1, false, VX_E_BAD_VALUE},
      {"negative deviation", 4, -1, false, VX_E_BAD_VALUE},
      {"NaN deviation", 4, std::nan(""), false, VX_E_BAD_VALUE},
      {"empty arc", 4, 0.1, true, VX_E_EMPTY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeldEllipticArc empty(new EllipticArc(static_cast<ISpatialReference*>(nullptr)));
    EllipticArc* target = c.empty ? empty.arc : arc.arc;
    ILine* lines[4] = {sentinel, sentinel, sentinel, sentinel};
    LONG count = 7;
    // Clears any earlier error record, so that the one taken below can only come from this call.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(target->Densify(c.capacity, c.deviation, &count, lines), c.expected);
    EXPECT_EQ(count, 0);
    // The first entry is cleared only when the caller's array has one.
    EXPECT_EQ(lines[0], c.capacity > 0 ? nullptr : sentinel);
    // Only the first entry may be cleared on failure. The rest stay as they were, because the
    // stated capacity is not proof that the caller prepared them.
    EXPECT_EQ(lines[1], sentinel);
    const Record r = TakeRecord();
    EXPECT_TRUE(r.present);
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_ISegment));
    EXPECT_EQ(r.source, L"\"kova.EllipticArc\"");
  }
  LONG count = 0;
  ILine* one = nullptr;
  // The capacity and the deviation are valid here, so the null pointer is the only thing left to
  // refuse.
  EXPECT_EQ(arc->Densify(1, 0.1, nullptr, &one), E_POINTER);
  EXPECT_EQ(arc->Densify(1, 0.1, &count, nullptr), E_POINTER);
}

// ---- Splits at distances ----------------------------------------------------------------------

struct Pieces {
  // Like Lines, this releases what the call left in the array, but it skips the sentinel, which a
  // refusal may leave in place and which is not an object.
  std::vector<ISegment*> s;
  LONG count = -1;
  explicit Pieces(size_t room) : s(room, nullptr) {}
  ~Pieces() {
    for (ISegment* p : s)
      if (p && p != Sentinel()) p->Release();
  }
  static ISegment* Sentinel() { return reinterpret_cast<ISegment*>(8); }
};

double LengthOf(ISegment* s) {
  // The cast holds only for pieces that are elliptic arcs. The length comes from the piece's own
  // value, and the tests compare it with the separate integral in ArcLength.
  return static_cast<EllipticArc*>(static_cast<ITopologicalSegment2*>(s))->Value().Length(NAN, NAN, false);
}

TEST(EllipticArcSplitDivide, PiecesJoinAndTheirLengthsSumToTheArcs) {
  const struct {
    const char* name;
    double ratio, fromV, centralV, rotation;
  } arcs[] = {{"counter-clockwise", 0.4, 0.3, 4, 0.5}, {"clockwise", 0.7, 2, -5, -1}, {"full", 0.3, 1, 2 * c_Pi, 0}};
  for (const auto& c : arcs) {
    SCOPED_TRACE(c.name);
    HeldEllipticArc arc({2, 1}, 6, c.ratio, c.fromV, c.centralV, c.rotation);
    arc->put_AttributeAwareness(kovaAttrZ);
    arc->SetZs(0, 10);
    const double L = ArcLength(6, c.ratio, c.fromV, c.centralV);
    for (const bool asRatio : {true, false}) {
      // One piece up to 0.2, then pieces of 0.3, then the rest: 0-0.2, 0.2-0.5, 0.5-0.8, 0.8-1.
      const double scale = asRatio ? 1 : L;
      Pieces p(4);
      ASSERT_EQ(arc->SplitDivideLength(0.2 * scale, 0.3 * scale, asRatio, &p.count, p.s.data()), S_OK);
      ASSERT_EQ(p.count, 4);
      const double cuts[] = {0, 0.2, 0.5, 0.8, 1};
      WKSPoint from{}, to{};
      arc->QueryWKSFromPoint(&from);
      arc->QueryWKSToPoint(&to);
      EXPECT_NEAR(FromOf(p.s[0]).X, from.X, 1e-12);
      EXPECT_NEAR(ToOf(p.s[3]).Y, to.Y, 1e-12);
      double sum = 0;
      for (LONG i = 0; i < 4; ++i) {
        // The last piece is whatever remains: 0.8 to 1 is only 0.2 of the length, shorter than the
        // 0.3 asked for.
        EXPECT_NEAR(LengthOf(p.s[size_t(i)]), (cuts[i + 1] - cuts[i]) * L, 1e-9 * L) << i;
        sum += LengthOf(p.s[size_t(i)]);
        if (i > 0) {
          EXPECT_EQ(FromOf(p.s[size_t(i)]).X, ToOf(p.s[size_t(i) - 1]).X) << i;
          EXPECT_EQ(FromOf(p.s[size_t(i)]).Y, ToOf(p.s[size_t(i) - 1]).Y) << i;
        }
        _kovaPointAttributes f{}, t{};
        p.s[size_t(i)]->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
        // Z runs from 0 to 10 in step with length, so the second piece, from 0.2 to 0.5, must
        // carry 2 at its start and 5 at its end.
        EXPECT_NEAR(f.z, 10 * cuts[i], 1e-9) << i;
        EXPECT_NEAR(t.z, 10 * cuts[i + 1], 1e-9) << i;
      }
      EXPECT_NEAR(sum, L, 1e-9 * L);
    }
  }
}

// The offset must lie on the arc, the piece length must be positive, and neither may be NaN.
// Pieces of 1e-10 of the length would number 1e10, more than a 32-bit LONG can hold, so that is
// refused as an argument too.
TEST(EllipticArcSplitDivide, RefusalsWriteNothing) {
  HeldEllipticArc arc({0, 0}, 6, 0.5, 0, 2, 0);
  const double L = ArcLength(6, 0.5, 0, 2);
  const struct {
    const char* name;
    double offset, length;
    VARIANT_BOOL asRatio;
  } cases[] = {
      {"negative offset", -0.1, 0.5, VARIANT_TRUE},      {"offset beyond the end", 1.01, 0.5, VARIANT_TRUE},
      {"distance beyond the end", L + 1, 1, VARIANT_FALSE}, {"no piece length", 0.1, 0, VARIANT_TRUE},
      {"negative piece length", 0.1, -1, VARIANT_FALSE},  {"NaN offset", std::nan(""), 1, VARIANT_FALSE},
      {"NaN piece length", 0.1, std::nan(""), VARIANT_TRUE}, {"billions of pieces", 0, 1e-10, VARIANT_TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pieces p(2);
    p.s[0] = p.s[1] = Pieces::Sentinel();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(arc->SplitDivideLength(c.offset, c.length, c.asRatio, &p.count, p.s.data()), E_INVALIDARG);
    EXPECT_EQ(p.count, 0);
    // Unlike Densify, which clears its first entry, these argument refusals leave the array
    // untouched and reset only the count.
    EXPECT_EQ(p.s[0], Pieces::Sentinel());
    const Record r = TakeRecord();
    EXPECT_TRUE(r.present);
    EXPECT_EQ(r.source, L"\"kova.EllipticArc\"");
  }
  // A point arc has no length to measure distances on: a success code and no pieces.
  HeldEllipticArc point({1, 1}, 0, 0.5, 0, 1, 0);
  Pieces p(2);
  EXPECT_EQ(point->SplitDivideLength(0, 1, VARIANT_FALSE, &p.count, p.s.data()), VX_S_NO_POINT);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.s[0], nullptr);
  HeldEllipticArc empty(new EllipticArc(static_cast<ISpatialReference*>(nullptr)));
  p.s[0] = Pieces::Sentinel();
  EXPECT_EQ(empty->SplitDivideLength(0, 1, VARIANT_TRUE, &p.count, p.s.data()), VX_E_EMPTY);
  // An empty arc is refused differently from a bad argument: the first entry is cleared here, so
  // the sentinel must be gone.
  EXPECT_EQ(p.s[0], nullptr);
}

TEST(EllipticArcSplitDivide, SplitAtDistanceMakesTwoPiecesAtMost) {
  // A nearly full, flat ellipse: its remainder beyond the cut is far longer than five
  // semi-major axes would be, yet the cut makes two pieces.
  HeldEllipticArc arc({0, 0}, 10, 0.9, 0, 2 * c_Pi - 0.01, 0.3);
  // The length is about 59.6, so the cut at distance 0.1 leaves a remainder of about 59.5, against
  // 50 for five semi-major axes.
  const double L = ArcLength(10, 0.9, 0, 2 * c_Pi - 0.01);
  const struct {
    double at;
    VARIANT_BOOL asRatio;
    double firstShare;  // of the length; 1: no second piece
  } cases[] = {{0.5, VARIANT_TRUE, 0.5}, {1, VARIANT_TRUE, 1}, {0.1, VARIANT_FALSE, 0.1 / L},
               {0.25 * L, VARIANT_FALSE, 0.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    ISegment* first = nullptr;
    ISegment* second = nullptr;
    ASSERT_EQ(arc->SplitAtDistance(c.at, c.asRatio, &first, &second), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(LengthOf(first), c.firstShare * L, 1e-9 * L);
    // A cut at the very end leaves nothing over. The second piece is then null, which callers must
    // expect even though the result is S_OK.
    if (c.firstShare == 1) {
      EXPECT_EQ(second, nullptr);
    } else {
      ASSERT_NE(second, nullptr);
      EXPECT_NEAR(LengthOf(first) + LengthOf(second), L, 1e-9 * L);
      EXPECT_EQ(ToOf(first).X, FromOf(second).X);
      second->Release();
    }
    first->Release();
  }
  // Both outputs start as invalid pointers, so the null checks prove that the refusal clears them
  // and a caller cannot release garbage.
  ISegment* first = reinterpret_cast<ISegment*>(8);
  ISegment* second = first;
  EXPECT_EQ(arc->SplitAtDistance(-1, VARIANT_TRUE, &first, &second), E_INVALIDARG);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(arc->SplitAtDistance(0.5, VARIANT_TRUE, nullptr, &second), E_POINTER);
}

// Swapped limits are not an error: 0.75 to 0.25 yields the same stretch run backwards, clockwise,
// with Z falling from 7.5 to 2.5. A start before the arc is moved to its from point, so -1 to half
// the length covers the first half, with Z from 0 to 5.
TEST(EllipticArcSplitSubcurve, PiecesBetweenDistances) {
  HeldEllipticArc arc({1, 1}, 5, 0.4, 0.5, 3, 0.2);
  arc->put_AttributeAwareness(kovaAttrZ);
  arc->SetZs(0, 10);
  const double L = ArcLength(5, 0.4, 0.5, 3);
  const struct {
    double from, to;
    VARIANT_BOOL asRatio;
    double share, zFrom, zTo;
    bool reversed;
  } cases[] = {{0.25, 0.75, VARIANT_TRUE, 0.5, 2.5, 7.5, false},
               {0.75, 0.25, VARIANT_TRUE, 0.5, 7.5, 2.5, true},
               {-1, 0.5 * L, VARIANT_FALSE, 0.5, 0, 5, false},
               {0, 1, VARIANT_TRUE, 1, 0, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ICurve* curve = nullptr;
    ASSERT_EQ(arc->GetSubcurve(c.from, c.to, c.asRatio, &curve), S_OK);
    ISegment* part = nullptr;
    // QueryInterface adds a reference of its own, so both part and curve have to be released at
    // the end of the loop.
    ASSERT_EQ(curve->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&part)), S_OK);
    EXPECT_NEAR(LengthOf(part), c.share * L, 1e-9 * L);
    EllipticArc* e = static_cast<EllipticArc*>(static_cast<ITopologicalSegment2*>(part));
    EXPECT_EQ(e->Value().IsCCW(), !c.reversed);
    _kovaPointAttributes f{}, t{};
    part->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
    EXPECT_NEAR(f.z, c.zFrom, 1e-9);
    EXPECT_NEAR(t.z, c.zTo, 1e-9);
    // A piece that begins at the arc's start must reuse the from point exactly; recomputing it
    // from the parameters could differ in the last digits.
    if (c.from <= 0) {
      WKSPoint from{};
      arc->QueryWKSFromPoint(&from);
      EXPECT_EQ(FromOf(part).X, from.X);
      EXPECT_EQ(FromOf(part).Y, from.Y);
    }
    part->Release();
    curve->Release();
  }
  // Failures hand out nothing.
  HeldEllipticArc empty(new EllipticArc(static_cast<ISpatialReference*>(nullptr)));
  ICurve* curve = reinterpret_cast<ICurve*>(8);
  EXPECT_EQ(empty->GetSubcurve(0, 1, VARIANT_TRUE, &curve), VX_E_EMPTY);
  EXPECT_EQ(curve, nullptr);
  // NaN is the one limit refused here; it has no place on the arc that it could be moved to.
  EXPECT_EQ(arc->GetSubcurve(std::nan(""), 1, VARIANT_TRUE, &curve), VX_E_BAD_VALUE);
  EXPECT_EQ(curve, nullptr);
  // A point arc with distances: the point ellipse and a success code.
  HeldEllipticArc point({2, 3}, 0, 0.5, 0, 1, 0);
  // Unlike SplitDivideLength, which hands out no pieces for a point arc, this returns an object
  // along with the same success code, so the caller still has something to release.
  ASSERT_EQ(point->GetSubcurve(0, 1, VARIANT_FALSE, &curve), VX_S_NO_POINT);
  ASSERT_NE(curve, nullptr);
  curve->Release();
}

}  // namespace

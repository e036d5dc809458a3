// Generic overlap breaking of two segments lying on one another: the six configurations along
// one line, segments running against each other, tolerances (none counts as 0), the start
// that is decided once more, classes that misbehave, and the attributes of the pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "unit/kernel/KernelFixture.h"

using KOVA::ComPtr;

namespace {

using vxtest::segments::AsFake;
using vxtest::segments::EndValues;
using vxtest::segments::FakeSegment;
using vxtest::segments::MakeSegment;

using vxtest::kernel::kNone;
constexpr LONG kUnset = -7;

struct Span {
  WKSPoint from, to;
};

// The pieces a call handed out, released when the test is done with them.
struct Pieces {
  ITopologicalSegment* p[3] = {nullptr, nullptr, nullptr};
  ~Pieces() {
    for (ITopologicalSegment* s : p)
      if (s) s->Release();
  }
  int Count() const { return (p[0] != nullptr) + (p[1] != nullptr) + (p[2] != nullptr); }
};

class GenericBreakOverlap : public vxtest::kernel::KernelTest {
 protected:
  HRESULT Break(FakeSegment& a, FakeSegment& b, FakeSegment* source, Pieces& pieces, LONG& code) {
    code = kUnset;
    return a.Topo()->BreakOverlap(b.Topo(), source ? source->Topo() : nullptr, pieces.p, &code);
  }
  static void ExpectSpans(const Pieces& pieces, const std::vector<Span>& want) {
    ASSERT_EQ(pieces.Count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      FakeSegment* s = AsFake(pieces.p[i]);
      EXPECT_POINT_NEAR(s->From(), want[i].from.X, want[i].from.Y, 1e-12);
      EXPECT_POINT_NEAR(s->To(), want[i].to.X, want[i].to.Y, 1e-12);
    }
  }
};

struct Case {
  const char* name;
  Span a, b;
  double tolerance;
  LONG code;
  std::vector<Span> pieces;
};

TEST_F(GenericBreakOverlap, ConfigurationsAlongOneLineEitherWay) {
  const Case cases[] = {
      {"coincide", {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, kNone, 1, {}},
      {"common start, other longer", {{0, 0}, {4, 0}}, {{0, 0}, {10, 0}}, kNone, 2,
       {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      {"common start, this longer", {{0, 0}, {12, 0}}, {{0, 0}, {10, 0}}, kNone, 3,
       {{{0, 0}, {10, 0}}, {{10, 0}, {12, 0}}}},
      {"inside", {{2, 0}, {4, 0}}, {{0, 0}, {10, 0}}, kNone, 4,
       {{{0, 0}, {2, 0}}, {{2, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      {"common end", {{2, 0}, {10, 0}}, {{0, 0}, {10, 0}}, kNone, 5, {{{0, 0}, {2, 0}}, {{2, 0}, {10, 0}}}},
      {"staggered", {{2, 0}, {12, 0}}, {{0, 0}, {10, 0}}, kNone, 6,
       {{{0, 0}, {2, 0}}, {{2, 0}, {10, 0}}, {{10, 0}, {12, 0}}}},
      {"vertical, inside", {{3, 2}, {3, 4}}, {{3, 0}, {3, 10}}, kNone, 4,
       {{{3, 0}, {3, 2}}, {{3, 2}, {3, 4}}, {{3, 4}, {3, 10}}}},
      {"slanted, common end", {{1, 1}, {4, 4}}, {{0, 0}, {4, 4}}, 1e-9, 5, {{{0, 0}, {1, 1}}, {{1, 1}, {4, 4}}}},
      // Starts within the tolerance count as one: the common part starts between them.
      {"starts 0.5 apart under tolerance 1", {{0.5, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 1, 2,
       {{{0.25, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      {"ends 0.5 apart under tolerance 1", {{2, 0}, {10.5, 0}}, {{0, 0}, {10, 0}}, 1, 5,
       {{{0, 0}, {2, 0}}, {{2, 0}, {10.25, 0}}}},
      {"the same 0.5 without tolerance", {{2, 0}, {10.5, 0}}, {{0, 0}, {10, 0}}, kNone, 6,
       {{{0, 0}, {2, 0}}, {{2, 0}, {10, 0}}, {{10, 0}, {10.5, 0}}}},
      // This one starts before the other but projects onto its start: it is moved there and
      // the case decided once more.
      {"start off the other's, other longer", {{-0.3, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 0.1, 2,
       {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      {"start off the other's, this longer", {{-0.3, 0}, {12, 0}}, {{0, 0}, {10, 0}}, 0.1, 3,
       {{{0, 0}, {10, 0}}, {{10, 0}, {12, 0}}}},
      // Against each other: the other is reversed for the operation, so its pieces run forward,
      // and the decision is taken on the geometry as reversed.
      {"other reversed", {{0, 0}, {4, 0}}, {{10, 0}, {0, 0}}, kNone, 2, {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      {"other reversed, inside", {{2, 0}, {4, 0}}, {{10, 0}, {0, 0}}, kNone, 4,
       {{{0, 0}, {2, 0}}, {{2, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      // Only this one vertical: this one is reversed instead.
      {"this one vertical", {{0, 4}, {0, 0}}, {{0, 0}, {1e-300, 10}}, kNone, 2,
       {{{0, 0}, {0, 4}}, {{0, 4}, {1e-300, 10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    auto a = MakeSegment(c.a.from, c.a.to);
    auto b = MakeSegment(c.b.from, c.b.to);
    Pieces pieces;
    LONG code = 0;
    EXPECT_EQ(Break(*a.Get(), *b.Get(), nullptr, pieces, code), S_OK);
    EXPECT_EQ(code, c.code);
    ExpectSpans(pieces, c.pieces);
    // Both are given back as they came.
    EXPECT_POINT_EQ(a->From(), c.a.from.X, c.a.from.Y);
    EXPECT_POINT_EQ(a->To(), c.a.to.X, c.a.to.Y);
    EXPECT_POINT_EQ(b->From(), c.b.from.X, c.b.from.Y);
    EXPECT_POINT_EQ(b->To(), c.b.to.X, c.b.to.Y);
  }
}

// A common end met exactly: without a tolerance the difference of the lengths is exactly 0,
// which a NaN tolerance would have sent to no configuration at all.
TEST_F(GenericBreakOverlap, NoToleranceCountsAsZero) {
  auto a = MakeSegment({2, 0}, {10, 0});
  auto b = MakeSegment({0, 0}, {10, 0});
  Pieces pieces;
  LONG code = 0;
  EXPECT_EQ(Break(*a.Get(), *b.Get(), nullptr, pieces, code), S_OK);
  EXPECT_EQ(code, 5);
  ExpectSpans(pieces, {{{0, 0}, {2, 0}}, {{2, 0}, {10, 0}}});
}

// A class that ignores a new from point would make the start be decided again and again: the
// repeat runs once, and the call ends with the configuration the geometry then shows.
TEST_F(GenericBreakOverlap, TheRepeatRunsAtMostOnce) {
  SetTolerance(0.1);
  const Case cases[] = {
      {"other longer", {{-0.3, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 0.1, 4,
       {{{0, 0}, {0, 0}}, {{-0.3, 0}, {4, 0}}, {{4, 0}, {10, 0}}}},
      {"this longer", {{-0.3, 0}, {12, 0}}, {{0, 0}, {10, 0}}, 0.1, 6,
       {{{0, 0}, {0, 0}}, {{0, 0}, {10, 0}}, {{10, 0}, {12, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = MakeSegment(c.a.from, c.a.to);
    auto b = MakeSegment(c.b.from, c.b.to);
    a->ignoresNewFrom = true;
    Pieces pieces;
    LONG code = 0;
    EXPECT_EQ(Break(*a.Get(), *b.Get(), nullptr, pieces, code), S_OK);
    EXPECT_EQ(code, c.code);
    ExpectSpans(pieces, c.pieces);
  }
}

TEST_F(GenericBreakOverlap, FailuresLeaveNoPiecesAndTheConfigurationUnset) {
  struct Failure {
    const char* name;
    Span a, b;
    bool otherFailsSplit;
    HRESULT result;
  };
  const double nan = kNone;
  const Failure cases[] = {
      {"length not a number, common start", {{0, 0}, {nan, 0}}, {{0, 0}, {10, 0}}, false, E_FAIL},
      {"length not a number, apart", {{2, 0}, {4, nan}}, {{0, 0}, {10, 0}}, false, E_FAIL},
      {"start not a number", {{nan, 0}, {4, 0}}, {{0, 0}, {10, 0}}, false, E_FAIL},
      {"the other's split fails", {{2, 0}, {4, 0}}, {{0, 0}, {10, 0}}, true, E_FAIL},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = MakeSegment(c.a.from, c.a.to);
    auto b = MakeSegment(c.b.from, c.b.to);
    b->failsSplit = c.otherFailsSplit;
    Pieces pieces;
    pieces.p[2] = reinterpret_cast<ITopologicalSegment*>(0x1);  // the caller's garbage is overwritten
    LONG code = 0;
    EXPECT_EQ(Break(*a.Get(), *b.Get(), nullptr, pieces, code), c.result);
    EXPECT_EQ(code, kUnset);
    EXPECT_EQ(pieces.Count(), 0);
  }
  auto a = MakeSegment({0, 0}, {4, 0});
  Pieces pieces;
  LONG code = kUnset;
  EXPECT_EQ(a->Topo()->BreakOverlap(nullptr, nullptr, pieces.p, &code), E_POINTER);
  EXPECT_EQ(a->Topo()->BreakOverlap(a->Topo(), nullptr, nullptr, &code), E_POINTER);
  EXPECT_EQ(a->Topo()->BreakOverlap(a->Topo(), nullptr, pieces.p, nullptr), E_POINTER);
}

// With a source the common part takes its values at the part's ends and the other pieces those
// of the segment they were cut from; without one nothing is handed over.
TEST_F(GenericBreakOverlap, PiecesTakeTheirAttributes) {
  const LONG zm = kovaAttrZ | kovaAttrM;
  auto source = MakeSegment({0, 0}, {10, 0});
  source->SetEnds({0, 50, 0}, {10, 60, 0}, zm);
  struct Expect {
    double fromZ, toZ;
  };
  for (bool withSource : {true, false}) {
    SCOPED_TRACE(withSource ? "with a source" : "without a source");
    auto a = MakeSegment({2, 0}, {4, 0});
    a->SetEnds({5, kNone, 0}, {6, kNone, 0}, kovaAttrZ);
    auto b = MakeSegment({0, 0}, {10, 0});
    b->SetEnds({100, kNone, 0}, {200, kNone, 0}, kovaAttrZ);
    Pieces pieces;
    LONG code = 0;
    ASSERT_EQ(Break(*a.Get(), *b.Get(), withSource ? source.Get() : nullptr, pieces, code), S_OK);
    ASSERT_EQ(code, 4);
    const Expect want[3] = {{100, 120}, withSource ? Expect{2, 4} : Expect{5, 6}, {140, 200}};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      FakeSegment* piece = AsFake(pieces.p[i]);
      EXPECT_DOUBLE_EQ(piece->End(0).z, want[i].fromZ);
      EXPECT_DOUBLE_EQ(piece->End(1).z, want[i].toZ);
    }
    FakeSegment* common = AsFake(pieces.p[1]);
    EXPECT_EQ(common->Awareness(), withSource ? zm : kovaAttrZ);
    if (withSource) {
      EXPECT_DOUBLE_EQ(common->End(0).m, 52);
      EXPECT_DOUBLE_EQ(common->End(1).m, 54);
    }
  }
}

// On real lines the generic breaking must agree with the line class's own breaking of line
// pairs, written apart from it: random collinear pairs in every direction, the other running
// either way, ends apart or within the tolerance of each other.
TEST_F(GenericBreakOverlap, OnLinesItAgreesWithTheLinePairsOwnBreaking) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  SetTolerance(1e-6);
  const auto line = [](const WKSPoint& a, const WKSPoint& b) {
    ComPtr<ITopologicalSegment2> l;
    l.Attach(new KOVA::Line(a, b, nullptr));
    return l;
  };
  const auto ends = [](ITopologicalSegment* s) {
    Span e{};
    s->QueryWKSFromPoint(&e.from);
    s->QueryWKSToPoint(&e.to);
    return e;
  };
  int disagreements = 0;
  for (int k = 0; k < 3000 && disagreements < 5; ++k) {
    const double angle = u(rng) * 2 * 3.14159265358979;
    const WKSPoint o{u(rng) * 100 - 50, u(rng) * 100 - 50}, dir{std::cos(angle), std::sin(angle)};
    const auto at = [&](double t) { return WKSPoint{o.X + t * dir.X, o.Y + t * dir.Y}; };
    // Configurations by kind: common start shorter, common start longer, common end, and any.
    const int kind = k % 6;
    const double lb = 1 + u(rng) * 10;
    double s = kind <= 1 ? 0 : u(rng) * lb;
    double e = kind == 0 ? u(rng) * lb : kind == 1 ? lb + u(rng) * 5 : kind == 2 ? lb : s + u(rng) * 12;
    if ((k / 12) % 3 == 0 && kind >= 2) s = 3e-7;  // starts within the tolerance
    if ((k / 12) % 3 == 0 && kind == 2) e = lb - 4e-7;
    const bool reversed = (k / 6) % 2;
    const WKSPoint b0 = at(reversed ? lb : 0), b1 = at(reversed ? 0 : lb);

    auto a = line(at(s), at(e)), b = line(b0, b1);
    auto a2 = line(at(s), at(e)), b2 = line(b0, b1);
    Pieces generic, own;
    LONG genericCode = kUnset, ownCode = kUnset;
    const HRESULT hGeneric = KOVA::g_SegmentBreakOverlap(a.Get(), b.Get(), nullptr, generic.p, &genericCode);
    const HRESULT hOwn = a2->BreakOverlap(b2.Get(), nullptr, own.p, &ownCode);
    bool same = hGeneric == hOwn && genericCode == ownCode && generic.Count() == own.Count();
    for (int i = 0; same && i < 3; ++i) {
      if (!generic.p[i] || !own.p[i]) continue;
      const Span g = ends(generic.p[i]), w = ends(own.p[i]);
      same = WKS::Distance(g.from, w.from) <= 1e-6 && WKS::Distance(g.to, w.to) <= 1e-6;
    }
    if (!same) {
      ++disagreements;
      ADD_FAILURE() << "case " << k << ": start " << s << ", end " << e << ", other " << lb
                    << (reversed ? " reversed" : "") << ": generic " << genericCode << ", line pair " << ownCode;
    }
  }
}

}  // namespace

// The relations of geometry bags through COM only: a bag against one geometry (some member, or
// every member for disjoint; through the bag's index when it indexes), and the N x M relations of
// two bags: pairs name (member here, member there), Contains flips its engine operands back, the
// fixed relations agree with the loop of single relations, a relation text runs pair by pair, and
// Compress keeps the members a relation names.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/environment.h"
#include "vexa/polycurve.h"

namespace vxtest::bagrelations {
namespace {

using Pairs = std::vector<std::pair<LONG, LONG>>;

// The form is filled by hand: parts holds the index where the single ring starts, xy alternates x
// and y and repeats the first corner to close, and box is min x, min y, max x, max y. The box is
// right only for a size that is not negative: Square(2, 2, 1) has the box 2, 2, 3, 3.
vxtest::Form Square(double x, double y, double size) {
  vxtest::Form f;
  f.type = 5;
  f.parts = {0};
  f.xy = {x, y, x, y + size, x + size, y + size, x + size, y, x, y};
  f.box[0] = x, f.box[1] = y, f.box[2] = x + size, f.box[3] = y + size;
  return f;
}

// Pairs come back in the order the result holds them, so a test that does not care about order
// sorts them itself. A null result or a failed count gives an empty list, and an element that
// could not be read stays (-1, -1), which matches no expected pair.
Pairs PairsOf(IRelationResult* r) {
  Pairs out;
  LONG n = 0;
  if (!r || FAILED(r->get_RelationElementCount(&n))) return out;
  for (LONG i = 0; i < n; ++i) {
    LONG a = -1, b = -1;
    r->get_RelationElement(i, &a, &b);
    out.push_back({a, b});
  }
  return out;
}

// Builds bags of squares and asks for the relations between two of them, where the answer is a
// list of member index pairs. The fixture for a bag against a single geometry derives from it to
// reuse the builder.
class BagRelationsClient : public EditCoreClient {
 protected:
  // The position in the list is the member's index, and the expected pairs are written in those
  // indexes.
  ComPtr<IGeometryBag> Bag(const std::vector<vxtest::Form>& squares) {
    ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
    for (const vxtest::Form& f : squares) EXPECT_EQ(bag->AddGeometry(Read<IGeometry>(true, f).Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometryBag> out;
    bag.As(&out);
    return out;
  }
  // The returned pointer is a temporary that holds its reference until the end of the calling
  // expression, so a call can be chained straight onto it.
  static ComPtr<IRelationalOperatorNxM> NxM(const ComPtr<IGeometryBag>& bag) {
    ComPtr<IRelationalOperatorNxM> r;
    EXPECT_EQ(bag.As(&r), S_OK);
    return r;
  }
};

// A contains B's first member and touches nothing else; B's second lies apart: Contains names
// (member of A, member of B), Within of B with A the same pair turned round.
TEST_F(BagRelationsClient, PairsNameThisBagFirst) {
  // The containing square is put second and the contained one first, so the two indexes differ and
  // a swapped pair cannot pass for the right one.
  const ComPtr<IGeometryBag> a = Bag({Square(100, 100, 1), Square(0, 0, 10)});
  const ComPtr<IGeometryBag> b = Bag({Square(2, 2, 1), Square(50, 50, 1)});
  ComPtr<IRelationResult> contains, within, disjoint;
  ASSERT_EQ(NxM(a)->Contains(b.Get(), contains.Address()), S_OK);
  EXPECT_EQ(PairsOf(contains.Get()), (Pairs{{1, 0}}));
  ASSERT_EQ(NxM(b)->Within(a.Get(), within.Address()), S_OK);
  EXPECT_EQ(PairsOf(within.Get()), (Pairs{{0, 1}}));
  ASSERT_EQ(NxM(a)->Disjoint(b.Get(), disjoint.Address()), S_OK);
  Pairs apart = PairsOf(disjoint.Get());
  // Sorted because the order of Disjoint's pairs is not what is tested. Of the four possible pairs
  // only (1, 0) is missing, the one where the squares meet.
  std::sort(apart.begin(), apart.end());
  EXPECT_EQ(apart, (Pairs{{0, 0}, {0, 1}, {1, 1}}));
}

// Seeded squares: every fixed relation of RelationEx agrees with the members' own single
// relations, pair by pair.
TEST_F(BagRelationsClient, FixedRelationsAgreeWithTheLoopOfSingleRelations) {
  std::mt19937 rng(45);
  // Corners within 0..20 and sides from 0.5 to 4 let some squares meet while others stay apart, so
  // the relations have both answers to give.
  std::uniform_real_distribution<double> at(0, 20), size(0.5, 4);
  std::vector<vxtest::Form> fa, fb;
  for (int i = 0; i < 12; ++i) fa.push_back(Square(at(rng), at(rng), size(rng)));
  for (int i = 0; i < 9; ++i) fb.push_back(Square(at(rng), at(rng), size(rng)));
  const ComPtr<IGeometryBag> a = Bag(fa), b = Bag(fb);
  // A row ties a relation of the bag call to the method that answers it for two single geometries;
  // negate turns that method's answer round.
  struct Row {
    kovaSpatialRelationEnum relation;
    HRESULT (IRelationalOperator::*single)(IGeometry*, VARIANT_BOOL*);
    bool negate;
  };
  // Intersects is checked as the opposite of Disjoint, so both rows call the same method.
  const Row rows[] = {{kovaGeometryRelationDisjoint, &IRelationalOperator::Disjoint, false},
                      {kovaGeometryRelationIntersects, &IRelationalOperator::Disjoint, true},
                      {kovaGeometryRelationWithin, &IRelationalOperator::Within, false},
                      {kovaGeometryRelationTouches, &IRelationalOperator::Touches, false},
                      {kovaGeometryRelationOverlaps, &IRelationalOperator::Overlaps, false}};
  ComPtr<IGeometryCollection> ma, mb;
  ASSERT_EQ(a.As(&ma), S_OK);
  ASSERT_EQ(b.As(&mb), S_OK);
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.relation));
    ComPtr<IRelationResult> r;
    ASSERT_EQ(NxM(a)->RelationEx(b.Get(), row.relation, r.Address()), S_OK);
    Pairs got = PairsOf(r.Get());
    // The double loop below produces its pairs already in ascending order, so only the bag's
    // answer needs sorting.
    std::sort(got.begin(), got.end());
    Pairs loop;
    for (LONG i = 0; i < 12; ++i)
      for (LONG j = 0; j < 9; ++j) {
        ComPtr<IGeometry> gi, gj;
        ma->get_Geometry(i, gi.Address());
        mb->get_Geometry(j, gj.Address());
        ComPtr<IRelationalOperator> single;
        ASSERT_EQ(gi.As(&single), S_OK);
        VARIANT_BOOL holds = VARIANT_FALSE;
        // SUCCEEDED lets S_FALSE through as well as S_OK; the answer itself is read from holds.
        ASSERT_TRUE(SUCCEEDED(((*single.Get()).*row.single)(gj.Get(), &holds)));
        // The comparison works as an exclusive or: in the Intersects row a Disjoint answer of
        // false differs from negate = true, so the pair is kept, and an answer of true drops it.
        if ((holds == VARIANT_TRUE) != row.negate) loop.push_back({i, j});
      }
    EXPECT_EQ(got, loop);
  }
}

// A relation text tests every pair, in order of this bag's member, then the other's.
TEST_F(BagRelationsClient, RelationTextTestsEveryPairInOrder) {
  const ComPtr<IGeometryBag> a = Bag({Square(0, 0, 4), Square(10, 0, 4)});
  const ComPtr<IGeometryBag> b = Bag({Square(1, 1, 1), Square(11, 1, 1), Square(2, 2, 1)});
  ComPtr<IRelationResult> r;
  wchar_t pattern[] = L"T*****FF*";  // contains
  ASSERT_EQ(NxM(a)->Relation(b.Get(), pattern, r.Address()), S_OK);
  // Not sorted, because the order is part of the test. The squares at (1, 1) and (2, 2) lie inside
  // 0..4, and the one at (11, 1) lies inside 10..14.
  EXPECT_EQ(PairsOf(r.Get()), (Pairs{{0, 0}, {0, 2}, {1, 1}}));
  // X is not a symbol of a relation pattern, so the call has to fail and leave the result pointer
  // empty.
  wchar_t bad[] = L"T*****FFX";
  ComPtr<IRelationResult> refused;
  EXPECT_TRUE(FAILED(NxM(a)->Relation(b.Get(), bad, refused.Address())));
  EXPECT_FALSE(refused);
}

TEST_F(BagRelationsClient, RefusalsHandOutNothing) {
  // The bags are valid and equal, so the null cases below can fail only because of the null
  // argument. The same r goes through three refused calls and must still be empty after them.
  const ComPtr<IGeometryBag> a = Bag({Square(0, 0, 1)}), b = Bag({Square(0, 0, 1)});
  ComPtr<IRelationResult> r;
  EXPECT_EQ(NxM(a)->RelationEx(b.Get(), kovaGeometryRelationRelation, r.Address()), E_NOTIMPL);
  EXPECT_EQ(NxM(a)->Equals(b.Get(), r.Address()), E_NOTIMPL);
  EXPECT_EQ(NxM(a)->Touches(nullptr, r.Address()), E_POINTER);
  EXPECT_EQ(NxM(a)->Touches(b.Get(), nullptr), E_POINTER);
  EXPECT_EQ(NxM(a)->Compress(nullptr, VARIANT_TRUE), E_POINTER);
  EXPECT_FALSE(r);
}

// Four members, pairs (2, 0), (0, 1), (2, 3): Compress by the left side keeps members 0 and 2,
// in that order, and renumbers the pairs (0, 1), (1, 0), (1, 3).
TEST_F(BagRelationsClient, CompressKeepsTheMembersTheRelationNames) {
  const ComPtr<IGeometryBag> a = Bag({Square(0, 0, 1), Square(10, 0, 1), Square(20, 0, 1), Square(30, 0, 1)});
  const ComPtr<IGeometryBag> b = Bag({Square(20, 0, 1), Square(0, 0, 1), Square(50, 0, 1), Square(20, 0, 1)});
  ComPtr<IRelationResult> r;
  // The pattern for equal areas: the interiors meet, and neither geometry has interior or boundary
  // outside the other.
  wchar_t equal[] = L"T*F**FFF*";
  ASSERT_EQ(NxM(a)->Relation(b.Get(), equal, r.Address()), S_OK);
  ASSERT_EQ(PairsOf(r.Get()), (Pairs{{0, 1}, {2, 0}, {2, 3}}));
  ComPtr<IGeometryCollection> members;
  ASSERT_EQ(a.As(&members), S_OK);
  // Taken before Compress, because the third member moves to index 1. The references also keep
  // both objects alive, so the pointer comparisons at the end are sound.
  ComPtr<IGeometry> first, third;
  members->get_Geometry(0, first.Address());
  members->get_Geometry(2, third.Address());
  // The pairs name members 0 and 2 of this bag, so 1 and 3 are dropped and old index 2 becomes 1.
  // The relation is rewritten in place, but only on its left side: the right indexes 1, 0 and 3
  // still fit the other bag, which keeps all its members.
  ASSERT_EQ(NxM(a)->Compress(r.Get(), VARIANT_TRUE), S_OK);
  LONG count = 0;
  members->get_GeometryCount(&count);
  ASSERT_EQ(count, 2);
  ComPtr<IGeometry> kept0, kept1;
  members->get_Geometry(0, kept0.Address());
  members->get_Geometry(1, kept1.Address());
  EXPECT_EQ(kept0.Get(), first.Get());
  EXPECT_EQ(kept1.Get(), third.Get());
  EXPECT_EQ(PairsOf(r.Get()), (Pairs{{0, 1}, {1, 0}, {1, 3}}));
}

// Asks a bag the same questions as a single geometry, so there is one yes or no for the whole bag
// instead of a list of pairs.
class BagAgainstOne : public BagRelationsClient {
 protected:
  ComPtr<IGeometry> At(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    ComPtr<IGeometry> g;
    p.As(&g);
    return g;
  }
  static ComPtr<IRelationalOperator> Rel(const ComPtr<IGeometryBag>& bag) {
    ComPtr<IRelationalOperator> r;
    EXPECT_EQ(bag.As(&r), S_OK);
    return r;
  }
  // Each test's answer as (HRESULT, value): touches, contains, within, disjoint, crosses, overlaps.
  static std::vector<std::pair<HRESULT, VARIANT_BOOL>> Answers(const ComPtr<IGeometryBag>& bag, IGeometry* other) {
    using Test = HRESULT (IRelationalOperator::*)(IGeometry*, VARIANT_BOOL*);
    std::vector<std::pair<HRESULT, VARIANT_BOOL>> out;
    for (Test t : {&IRelationalOperator::Touches, &IRelationalOperator::Contains, &IRelationalOperator::Within,
                   &IRelationalOperator::Disjoint, &IRelationalOperator::Crosses, &IRelationalOperator::Overlaps}) {
      // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the value
      // unwritten matches neither expected answer.
      VARIANT_BOOL r = 7;
      const HRESULT hr = ((*Rel(bag).Get()).*t)(other, &r);
      out.push_back({hr, r});
    }
    return out;
  }
};

// A yes is S_OK with true and a no is S_FALSE with false. Both halves are compared, since
// SUCCEEDED alone would accept either code.
constexpr std::pair<HRESULT, VARIANT_BOOL> c_yes{S_OK, VARIANT_TRUE}, c_no{S_FALSE, VARIANT_FALSE};

TEST_F(BagAgainstOne, SomeMemberDecidesAndEveryMemberForDisjoint) {
  const ComPtr<IGeometryBag> empty = Bag({});
  const ComPtr<IGeometryBag> polygonAndFar = Bag({Square(0, 0, 10), Square(100, 100, 1)});
  const ComPtr<IGeometryBag> insideAndOutside = Bag({Square(2, 2, 1), Square(50, 50, 1)});
  const ComPtr<IGeometry> big = Read<IGeometry>(true, Square(0, 0, 10));
  struct Case {
    const char* what;
    ComPtr<IGeometryBag> bag;
    ComPtr<IGeometry> other;
    std::vector<std::pair<HRESULT, VARIANT_BOOL>> answers;  // touches, contains, within, disjoint, crosses, overlaps
  };
  // In the rows with members the second one would give a different answer if it decided alone: the
  // point (5, 5) lies outside the far square, yet Contains is yes and Disjoint is no. The point
  // (0, 5) lies on the side x = 0, so it touches and is not contained. An empty bag has no member
  // to satisfy a relation and none to break Disjoint.
  const Case cases[] = {
      {"an empty bag", empty, At(5, 5), {c_no, c_no, c_no, c_yes, c_no, c_no}},
      {"a point inside the first member", polygonAndFar, At(5, 5), {c_no, c_yes, c_no, c_no, c_no, c_no}},
      {"a point on the first member's side", polygonAndFar, At(0, 5), {c_yes, c_no, c_no, c_no, c_no, c_no}},
      {"a point apart from all", polygonAndFar, At(50, 50), {c_no, c_no, c_no, c_yes, c_no, c_no}},
      {"one member inside, one outside", insideAndOutside, big, {c_no, c_no, c_yes, c_no, c_no, c_no}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Answers(c.bag, c.other.Get()), c.answers);
  }
}

// Eleven members in a row, the bag indexing: above its threshold the index picks the members
// whose cells meet the other's envelope, and the answers are the walk's.
TEST_F(BagAgainstOne, AnIndexingBagAnswersAsTheWalk) {
  std::vector<vxtest::Form> squares;
  // Member i covers x from 10i to 10i + 4 and y from 0 to 4, with gaps of 6 between neighbours.
  for (int i = 0; i < 11; ++i) squares.push_back(Square(10.0 * i, 0, 4));
  // Both settings run against the same expected answers, so the index may change how members are
  // found but not what the bag says.
  for (VARIANT_BOOL indexing : {VARIANT_FALSE, VARIANT_TRUE}) {
    SCOPED_TRACE(indexing);
    const ComPtr<IGeometryBag> bag = Bag(squares);
    ComPtr<ISpatialIndex> index;
    ASSERT_EQ(bag.As(&index), S_OK);
    ASSERT_EQ(index->put_AllowIndexing(indexing), S_OK);
    // (72, 2) lies inside member 7, which covers x 70..74. Next, (75, 50) is in a gap and far
    // above the row, and (100, 4) is the upper left corner of the last member.
    EXPECT_EQ(Answers(bag, At(72, 2).Get()), (std::vector<std::pair<HRESULT, VARIANT_BOOL>>{c_no, c_yes, c_no, c_no, c_no, c_no}));
    EXPECT_EQ(Answers(bag, At(75, 50).Get()), (std::vector<std::pair<HRESULT, VARIANT_BOOL>>{c_no, c_no, c_no, c_yes, c_no, c_no}));
    EXPECT_EQ(Answers(bag, At(100, 4).Get()), (std::vector<std::pair<HRESULT, VARIANT_BOOL>>{c_yes, c_no, c_no, c_no, c_no, c_no}));
  }
}

TEST_F(BagAgainstOne, RelationTextAndRefusals) {
  // The member that contains (5, 5) comes second, so the bag has to go on past one that does not.
  const ComPtr<IGeometryBag> bag = Bag({Square(20, 20, 1), Square(0, 0, 10)});
  VARIANT_BOOL r = 7;
  BSTR contains = SysAllocString(L"T*****FF*");
  EXPECT_EQ(Rel(bag)->Relation(At(5, 5).Get(), contains, &r), S_OK);
  EXPECT_EQ(r, VARIANT_TRUE);
  EXPECT_EQ(Rel(bag)->Relation(At(50, 50).Get(), contains, &r), S_FALSE);
  EXPECT_EQ(r, VARIANT_FALSE);
  // An empty bag answers no to a relation text as well, since there is no member that could match
  // it.
  EXPECT_EQ(Rel(Bag({}))->Relation(At(5, 5).Get(), contains, &r), S_FALSE);
  // The caller owns the text, so it is freed after the last call that uses it.
  SysFreeString(contains);
  BSTR bad = SysAllocString(L"T*****FFX");
  EXPECT_TRUE(FAILED(Rel(bag)->Relation(At(5, 5).Get(), bad, &r)));
  SysFreeString(bad);
  EXPECT_EQ(Rel(bag)->Equals(At(5, 5).Get(), &r), E_NOTIMPL);
  EXPECT_EQ(Rel(bag)->Touches(nullptr, &r), E_POINTER);
  EXPECT_EQ(Rel(bag)->Disjoint(At(5, 5).Get(), nullptr), E_POINTER);
}

}  // namespace
}  // namespace vxtest::bagrelations

// Relation results: sorting, flipping, intersecting and subtracting index pairs as tables of
// cases on asymmetric lists, the order a result really is in after overwrites, flips and
// engine tuples, block growth, the engine's tuple blocks read within their length, and the
// refusals of null and foreign operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "framework/Unknown.h"
#include "geometry/operators/RelationResult.h"
#include "support/ErrorRecord.h"

using KOVA::ComPtr;
using KOVA::RelationResult;

// Found by argument lookup for the pairs, which live in the global namespace.
inline bool operator==(const kovaRelationPair& a, const kovaRelationPair& b) {
  // Both sides must match, so (0,3) and its flipped twin (3,0) count as different. The vector
  // comparisons below rest on this to notice swapped sides.
  return a.leftIndex == b.leftIndex && a.rightIndex == b.rightIndex;
}

namespace vxtest::operators {
namespace {

using Pairs = std::vector<kovaRelationPair>;
using Step = std::function<void(RelationResult&)>;

// Builds the text for failure messages: {{0,1},{2,3}} comes out as "{(0,1)(2,3)}", and an empty
// list as "{}".
std::string Show(const Pairs& pairs) {
  std::string s = "{";
  for (const kovaRelationPair& p : pairs)
    s += "(" + std::to_string(p.leftIndex) + "," + std::to_string(p.rightIndex) + ")";
  return s + "}";
}

// One reference, released with the holder.
struct Held {
  // Borrowed: the reference belongs to face, so this pointer is good only while the holder lives.
  // It gives access to what the class has beyond the interface, such as SortedByLeft and Capacity.
  RelationResult* r;
  ComPtr<IRelationResult> face;
  // Attach takes over the reference the new object starts with. The cast picks the interface face,
  // so tests can call the result both as a client would and, through r, as the class itself.
  explicit Held(RelationResult* result) : r(result) { face.Attach(static_cast<IRelationResult*>(result)); }
  RelationResult* operator->() const { return r; }
};

// The array constructor. An empty list is passed as count 0 with a null pointer, because data() of
// an empty vector may be null or not and the cases should not depend on which.
Held FromArray(const Pairs& pairs) {
  return Held(new RelationResult(static_cast<LONG>(pairs.size()), pairs.empty() ? nullptr : pairs.data()));
}
// Not the same as FromArray({}): the growth cases expect this result to start with
// c_initialCapacity and to double, while one made from an empty array starts at 0 and grows to
// exactly what is needed.
Held Empty() { return Held(new RelationResult(nullptr)); }

// The pairs as a client reads them through the interface.
Pairs Read(IRelationResult* r) {
  // If the count is not written, n stays -1, the loop does not run and the list comes back empty,
  // on top of the failed status check.
  LONG n = -1;
  EXPECT_EQ(r->get_RelationElementCount(&n), S_OK);
  Pairs out;
  for (LONG i = 0; i < n; ++i) {
    // Both sides start at -7, which no expected list contains, so a getter that reports S_OK
    // without writing yields a pair that cannot match.
    kovaRelationPair p{-7, -7};
    EXPECT_EQ(r->get_RelationElement(i, &p.leftIndex, &p.rightIndex), S_OK);
    out.push_back(p);
  }
  return out;
}

// The engine's tuple block: a field not read, the count, then the tuples' fields, little-endian.
std::vector<unsigned char> TupleBlock(int32_t count, const std::vector<int32_t>& fields) {
  // The block is 8 bytes of header followed by 16 bytes for each tuple of four fields, so two
  // tuples make 8 + 2 * 16 = 40 bytes. The truncation cases below are calculated from these sizes.
  std::vector<unsigned char> bytes;
  auto put = [&](int32_t v) {
    // The shift works on the unsigned value, which keeps negative counts well defined: -2 becomes
    // 0xFFFFFFFE and is stored as FE FF FF FF, whatever the byte order of the machine.
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(u >> (8 * k)));
  };
  put(0x5A5A5A5A);
  // The count is written as given and not compared with the fields, so a case can announce 1000
  // tuples and supply two.
  put(count);
  for (int32_t f : fields) put(f);
  return bytes;
}
// Tuples of pairs across the two sets (set 0 first, set 1 second).
std::vector<unsigned char> Across(const Pairs& pairs) {
  std::vector<int32_t> fields;
  // Each field pair is a set number followed by an index in that set: the pair (5,7) becomes 0, 5,
  // 1, 7. The set numbers let the reader tell which index is the left one.
  for (const kovaRelationPair& p : pairs) fields.insert(fields.end(), {0, p.leftIndex, 1, p.rightIndex});
  return TupleBlock(static_cast<int32_t>(pairs.size()), fields);
}

// Each step that returns a status checks it itself, so a case can chain steps and the loop that
// runs them needs no error handling.
const Step SortLeft = [](RelationResult& r) { EXPECT_EQ(r.SortLeft(), S_OK); };
const Step SortRight = [](RelationResult& r) { EXPECT_EQ(r.SortRight(), S_OK); };
const Step FlipRelations = [](RelationResult& r) { EXPECT_EQ(r.FlipRelations(), S_OK); };
const Step Flip = [](RelationResult& r) { r.Flip(); };
// The arguments are captured by value, since the step runs long after Set has returned. No status
// is checked here; an index outside the pairs shows only in the pairs read afterwards, which must
// be unchanged.
Step Set(LONG index, LONG left, LONG right) {
  return [=](RelationResult& r) { r.set_RelationElement(index, left, right); };
}
Step Append(bool flip, const Pairs& pairs) {
  // The pairs are copied into the step because the braced list in the case table is a temporary
  // that is gone by the time the step runs.
  return [=](RelationResult& r) {
    const auto block = Across(pairs);
    EXPECT_EQ(r.AddRelationElements(flip, block.data(), block.size()), S_OK);
  };
}

// ---- Sorting and flipping ------------------------------------------------------------------------

struct OrderCase {
  const char* name;
  Pairs from;  // the array the result is made from
  std::vector<Step> steps;
  Pairs expected;
  // What SortedByLeft() reports, which is not the same as the pairs being in that order: after
  // Flip alone (3,0), (2,1), (5,1) is expected with the flag still true.
  bool sortedByLeft;
};

TEST(RelationResultOrder, SortsAndFlipsAsTheFlagAndTheRealOrderSay) {
  // Chosen for its ties: left 0 and left 2 occur twice and right 1 three times, so a sort that
  // ignores the second side can leave them in the wrong order.
  const Pairs mixed = {{2, 0}, {0, 2}, {1, 1}, {0, 1}, {2, 1}};
  // An array result starts with the flag set whatever order its pairs are in, so SortLeft must not
  // stop at the flag. The last case mixes both orders: (0,9), (5,0) gain the flipped (1,1), (2,1),
  // and sorting by right has to give (5,0), (1,1), (2,1), (0,9).
  const OrderCase cases[] = {
      {"sort by right: right, then left", mixed, {SortRight}, {{2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}, false},
      {"sort by right, then by left", mixed, {SortRight, SortLeft}, {{0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}}, true},
      {"an array handed out of order is still sorted", mixed, {SortLeft},
       {{0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}}, true},
      {"an overwrite out of order is sorted", {{0, 1}, {1, 1}, {2, 1}}, {Set(0, 5, 0), SortLeft},
       {{1, 1}, {2, 1}, {5, 0}}, true},
      {"an overwrite outside the pairs changes nothing", {}, {Set(0, 9, 9), Set(-1, 9, 9)}, {}, true},
      {"flip relations: the sides swap, the flag says right", {{0, 3}, {1, 2}, {1, 5}}, {FlipRelations},
       {{3, 0}, {2, 1}, {5, 1}}, false},
      {"flip relations twice restores pairs and flag", {{0, 3}, {1, 2}, {1, 5}}, {FlipRelations, FlipRelations},
       {{0, 3}, {1, 2}, {1, 5}}, true},
      {"flip leaves the flag", {{0, 3}, {1, 2}, {1, 5}}, {Flip}, {{3, 0}, {2, 1}, {5, 1}}, true},
      {"flip, then by left sorts the swapped pairs", {{0, 3}, {1, 2}, {1, 5}}, {Flip, SortLeft},
       {{2, 1}, {3, 0}, {5, 1}}, true},
      {"engine tuples out of order are sorted", {}, {Append(false, {{3, 1}, {0, 4}, {3, 0}}), SortLeft},
       {{0, 4}, {3, 0}, {3, 1}}, true},
      {"flipped engine tuples: reversed, by right", {}, {Append(true, {{0, 4}, {3, 0}, {3, 1}})},
       {{4, 0}, {0, 3}, {1, 3}}, false},
      {"flipped engine tuples, then by left", {}, {Append(true, {{0, 4}, {3, 0}, {3, 1}}), SortLeft},
       {{0, 3}, {1, 3}, {4, 0}}, true},
      {"flipped tuples after pairs by left: both orders mixed", {{0, 9}, {5, 0}},
       {Append(true, {{1, 1}, {1, 2}}), SortRight}, {{5, 0}, {1, 1}, {2, 1}, {0, 9}}, false},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new result for each case, so neither pairs nor flag carry over from the case before.
    Held r = FromArray(c.from);
    for (const Step& step : c.steps) step(*r.r);
    const Pairs got = Read(r.face.Get());
    EXPECT_EQ(got, c.expected) << Show(got);
    EXPECT_EQ(r->SortedByLeft(), c.sortedByLeft);
  }
}

TEST(RelationResultOrder, ComparatorsOrderBySignedValuesThenTheOtherSide) {
  struct Row {
    kovaRelationPair a, b;
    // The exact values expected from s_SortLeftCmp and s_SortRightCmp. They are compared as -1, 0
    // or 1, so a comparator returning only the right sign with another magnitude fails.
    int left, right;
  };
  // The last row rules out comparing by subtraction: INT32_MIN - INT32_MAX does not fit in 32 bits
  // and would wrap to 1, the wrong sign. The row with -1 rules out unsigned comparison, where -1
  // would be the largest value.
  const Row rows[] = {
      {{0, 1}, {0, 1}, 0, 0},   {{0, 1}, {1, 0}, -1, 1},  {{1, 0}, {0, 1}, 1, -1},
      {{0, 2}, {0, 1}, 1, 1},   {{-1, 5}, {0, 5}, -1, -1}, {{INT32_MIN, 0}, {INT32_MAX, 0}, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Show({row.a, row.b}));
    EXPECT_EQ(RelationResult::s_SortLeftCmp(&row.a, &row.b), row.left);
    EXPECT_EQ(RelationResult::s_SortRightCmp(&row.a, &row.b), row.right);
  }
}

// ---- Intersect and subtract ------------------------------------------------------------------

enum class Op { Intersect, Subtract };

struct MergeCase {
  const char* name;
  Pairs a;
  std::vector<Step> aSteps;
  Pairs b;
  std::vector<Step> bSteps;
  Op op;
  Pairs expected;
  bool sortedByLeft;
  // Listed separately because a merge may re-sort its argument: b sorted by right as (2,0), (0,1),
  // (5,1) is left as (0,1), (2,0), (5,1) when a is sorted by left. Its pairs must otherwise
  // survive the call.
  Pairs bAfter;  // the argument as the call leaves it
};

TEST(RelationResultMerge, IntersectAndSubtractTables) {
  // The repeated (0,1) shows that pairs are matched one to one: a single (0,1) in b keeps one copy
  // on intersect and removes one copy on subtract, so the other copy is left over.
  const Pairs dup = {{0, 1}, {0, 1}, {2, 3}};
  // The merge runs by right only when both results are flagged so; in the other cases both are
  // brought to left order first. The flag alone is not enough: with a made as (2,3), (0,1), a
  // merge that believed it would pass the (0,1) of b while standing on (2,3) and lose the match.
  const MergeCase cases[] = {
      {"intersect: one pair of b matches one pair", dup, {}, {{0, 1}}, {}, Op::Intersect, {{0, 1}}, true, {{0, 1}}},
      {"subtract: one pair of b removes one pair", dup, {}, {{0, 1}}, {}, Op::Subtract, {{0, 1}, {2, 3}}, true,
       {{0, 1}}},
      {"intersect: duplicates in b", {{0, 1}, {3, 3}}, {}, {{0, 1}, {0, 1}, {3, 4}}, {}, Op::Intersect, {{0, 1}},
       true, {{0, 1}, {0, 1}, {3, 4}}},
      {"subtract: duplicates in b", {{0, 1}, {3, 3}}, {}, {{0, 1}, {0, 1}, {3, 4}}, {}, Op::Subtract, {{3, 3}},
       true, {{0, 1}, {0, 1}, {3, 4}}},
      {"intersect with an empty result empties", dup, {}, {}, {}, Op::Intersect, {}, true, {}},
      {"subtract of an empty result changes nothing", dup, {}, {}, {}, Op::Subtract, dup, true, {}},
      {"intersect of an empty result stays empty", {}, {}, dup, {}, Op::Intersect, {}, true, dup},
      {"subtract from an empty result stays empty", {}, {}, dup, {}, Op::Subtract, {}, true, dup},
      {"intersect: first and last of a removed, the kept move down", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, {},
       {{1, 1}, {3, 3}, {9, 9}}, {}, Op::Intersect, {{1, 1}, {3, 3}}, true, {{1, 1}, {3, 3}, {9, 9}}},
      {"subtract: b's pairs beyond a's end", {{0, 0}, {1, 1}, {2, 2}}, {}, {{1, 1}, {7, 7}, {8, 8}}, {},
       Op::Subtract, {{0, 0}, {2, 2}}, true, {{1, 1}, {7, 7}, {8, 8}}},
      {"a by right, b by left: a is sorted by left first", {{2, 0}, {0, 1}, {1, 1}}, {SortRight},
       {{0, 1}, {2, 0}}, {}, Op::Intersect, {{0, 1}, {2, 0}}, true, {{0, 1}, {2, 0}}},
      {"a by left, b by right: b is sorted by left in place", {{0, 1}, {1, 1}, {2, 0}}, {},
       {{2, 0}, {0, 1}, {5, 1}}, {SortRight}, Op::Subtract, {{1, 1}}, true, {{0, 1}, {2, 0}, {5, 1}}},
      {"both by right: compared by right, nothing re-sorted", {{2, 0}, {0, 1}, {1, 1}, {0, 2}}, {SortRight},
       {{1, 1}, {0, 2}}, {SortRight}, Op::Intersect, {{1, 1}, {0, 2}}, false, {{1, 1}, {0, 2}}},
      {"both by right, subtract", {{2, 0}, {0, 1}, {1, 1}, {0, 2}}, {SortRight}, {{2, 0}, {1, 1}}, {SortRight},
       Op::Subtract, {{0, 1}, {0, 2}}, false, {{2, 0}, {1, 1}}},
      {"a made out of order is merged sorted", {{2, 3}, {0, 1}}, {}, {{0, 1}}, {}, Op::Intersect, {{0, 1}}, true,
       {{0, 1}}},
      {"b made out of order is merged sorted", {{0, 1}, {2, 3}}, {}, {{2, 3}, {0, 1}}, {}, Op::Subtract, {}, true,
       {{0, 1}, {2, 3}}},
      {"a renumbered out of order", {{0, 1}, {1, 1}, {2, 1}}, {Set(2, 0, 0)}, {{0, 0}}, {}, Op::Subtract,
       {{0, 1}, {1, 1}}, true, {{0, 0}}},
      {"a flipped without its flag", {{0, 3}, {1, 2}}, {Flip}, {{2, 1}, {3, 0}}, {}, Op::Intersect,
       {{2, 1}, {3, 0}}, true, {{2, 1}, {3, 0}}},
      {"a pair with a negative left after a removal stays", {{-1, 5}, {0, 1}}, {SortRight}, {{0, 1}}, {SortRight},
       Op::Subtract, {{-1, 5}}, false, {{0, 1}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Held a = FromArray(c.a), b = FromArray(c.b);
    // The steps bring a and b into their starting order and flag before the merge, so a sort
    // requested here is part of the setup and not of the result.
    for (const Step& step : c.aSteps) step(*a.r);
    for (const Step& step : c.bSteps) step(*b.r);
    const HRESULT hr = c.op == Op::Intersect ? a.face->Intersect(b.face.Get()) : a.face->Subtract(b.face.Get());
    EXPECT_EQ(hr, S_OK);
    // Both are read after the call, as the argument can have been reordered by it.
    const Pairs got = Read(a.face.Get()), bGot = Read(b.face.Get());
    EXPECT_EQ(got, c.expected) << Show(got);
    EXPECT_EQ(a->SortedByLeft(), c.sortedByLeft);
    EXPECT_EQ(bGot, c.bAfter) << Show(bGot);
  }
}

TEST(RelationResultMerge, AResultWithItself) {
  // Here operand and target share the same storage, so sorting one sorts the other. Every pair
  // meets itself, both copies of (0,1) included: intersect keeps all three in sorted order and
  // subtract then leaves none.
  const Pairs pairs = {{3, 0}, {0, 1}, {0, 1}};
  Held a = FromArray(pairs);
  EXPECT_EQ(a.face->Intersect(a.face.Get()), S_OK);
  EXPECT_EQ(Read(a.face.Get()), (Pairs{{0, 1}, {0, 1}, {3, 0}}));
  EXPECT_EQ(a.face->Subtract(a.face.Get()), S_OK);
  EXPECT_EQ(Read(a.face.Get()), Pairs{});
}

// A result of another maker: it reads like one, but its pairs are not ours to read.
struct ForeignResult final : IRelationResult {
  // Hands out the object for these two interfaces only and refuses every other id, as an
  // implementation that knows nothing of the RelationResult class would.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IRelationResult)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = this;
    return S_OK;
  }
  // The counts are constants because the object lives on the test's stack: no Release may ever
  // delete it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_RelationElementCount(LONG* count) override {
    *count = 1;
    return S_OK;
  }
  // The pair reported here, (0,1), is also in the list it is merged with. An implementation that
  // read it through the interface would change that list instead of leaving it alone.
  HRESULT get_RelationElement(LONG, LONG* left, LONG* right) override {
    *left = 0;
    *right = 1;
    return S_OK;
  }
  HRESULT SortRight() override { return S_OK; }
  HRESULT SortLeft() override { return S_OK; }
  HRESULT FlipRelations() override { return S_OK; }
  HRESULT Subtract(IRelationResult*) override { return S_OK; }
  HRESULT Intersect(IRelationResult*) override { return S_OK; }
};

TEST(RelationResultMerge, NullAndForeignOperandsAreRefusedAndChangeNothing) {
  ForeignResult foreign;
  // Out of order on purpose: if a refused call sorted before checking its operand, the list would
  // come back as (0,1), (2,1).
  const Pairs pairs = {{2, 1}, {0, 1}};
  for (Op op : {Op::Intersect, Op::Subtract}) {
    SCOPED_TRACE(op == Op::Intersect ? "intersect" : "subtract");
    Held a = FromArray(pairs);
    auto call = [&](IRelationResult* other) {
      return op == Op::Intersect ? a.face->Intersect(other) : a.face->Subtract(other);
    };
    EXPECT_EQ(call(nullptr), E_POINTER);
    // Clears the thread's error record, so the description found after the next call must come
    // from that call and not from an earlier one.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(call(&foreign), E_INVALIDARG);
    EXPECT_NE(vxtest::ErrorDescription(), L"");
    EXPECT_EQ(Read(a.face.Get()), pairs) << "not even sorted";
    EXPECT_TRUE(a->SortedByLeft());
  }
}

// ---- Getters ---------------------------------------------------------------------------------------

TEST(RelationResultGetters, CountsPairsAndRefusesBadArguments) {
  Held empty = Empty();
  // Start values that no successful call below returns, so an output that was not written can be
  // told from one that was.
  LONG n = -1, left = -7, right = -7;
  EXPECT_EQ(empty.face->get_RelationElementCount(&n), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(empty.face->get_RelationElementCount(nullptr), E_POINTER);

  Held two = FromArray({{4, 5}, {6, 7}});
  struct Row {
    Held* r;
    LONG index;
    bool nullLeft, nullRight;
    HRESULT expected;
  };
  // For two pairs the valid indexes are 0 and 1, so 2 is the first one past the end. The null rows
  // use the valid index 0, which leaves the pointer as the only reason to refuse.
  const Row rows[] = {
      {&empty, 0, false, false, E_INVALIDARG}, {&two, 2, false, false, E_INVALIDARG},
      {&two, -1, false, false, E_INVALIDARG},  {&two, 0, true, false, E_POINTER},
      {&two, 0, false, true, E_POINTER},       {&two, 1, false, false, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    SetErrorInfo(0, nullptr);
    left = right = -7;
    EXPECT_EQ(row.r->face->get_RelationElement(row.index, row.nullLeft ? nullptr : &left,
                                               row.nullRight ? nullptr : &right),
              row.expected);
    if (row.expected == E_INVALIDARG) {
      // Only a fragment of the text is compared, so the rest of the message can change without
      // breaking this check.
      EXPECT_NE(vxtest::ErrorDescription().find(L"outside the collection"), std::wstring::npos);
    }
    if (row.expected == S_OK) {
      EXPECT_EQ(left, 6);
      EXPECT_EQ(right, 7);
    } else {
      // A refused call writes neither side. In the rows with one null pointer this also covers the
      // other, usable output, which must not be filled before the null is noticed.
      EXPECT_EQ(left, -7);
      EXPECT_EQ(right, -7);
    }
  }
}

TEST(RelationResultGetters, IdentityWithoutAFactory) {
  Held r = Empty();
  CLSID clsid{};
  EXPECT_EQ(r->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_RelationResult));
  // The quotation marks are part of the returned string, not just of the literal, so removing them
  // from the method would break this comparison.
  EXPECT_STREQ(r->GetProgID(), L"\"kova.RelationResult\"");
  EXPECT_EQ(RelationResult::OwnOf(r.face.Get()), r.r);
  ComPtr<IUnknown> unknown;
  // OwnOf must lead back to the same object from IUnknown as well as from IRelationResult, since a
  // caller may hold either.
  ASSERT_EQ(r.face->QueryInterface(IID_IUnknown, unknown.VoidAddress()), S_OK);
  EXPECT_EQ(RelationResult::OwnOf(unknown.Get()), r.r);
}

// ---- Engine tuples ------------------------------------------------------------------------------

TEST(RelationResultTuples, ReadWithinTheBlockAndDropTuplesOfOneSet) {
  struct Row {
    const char* name;
    std::vector<unsigned char> block;
    size_t cut;  // bytes taken off the end
    Pairs expected;
  };
  // Four tuples: (0,5,1,7) spans the sets and gives (5,7); (1,2,1,3) and (0,6,0,8) stay within one
  // set and are dropped; (0,9,1,1) gives (9,1).
  const std::vector<int32_t> mixedSets = {0, 5, 1, 7, 1, 2, 1, 3, 0, 6, 0, 8, 0, 9, 1, 1};
  // Two tuples make a block of 40 bytes; cutting 4 leaves 28 after the header, room for one whole
  // tuple of 16. One tuple makes 24 bytes; cutting 21 leaves 3, not even the first field. With a
  // count of 1000, the 32 bytes present limit the read to two tuples.
  const Row rows[] = {
      {"tuples within one set are dropped", TupleBlock(4, mixedSets), 0, {{5, 7}, {9, 1}}},
      {"a count beyond the block reads what the block holds", TupleBlock(1000, {0, 5, 1, 7, 0, 6, 1, 8}), 0,
       {{5, 7}, {6, 8}}},
      {"a torn last tuple is not read", TupleBlock(2, {0, 5, 1, 7, 0, 6, 1, 8}), 4, {{5, 7}}},
      {"a negative count reads nothing", TupleBlock(-2, {0, 5, 1, 7}), 0, {}},
      {"a zero count reads nothing", TupleBlock(0, {0, 5, 1, 7}), 0, {}},
      {"a block without its count reads nothing", TupleBlock(1, {0, 5, 1, 7}), 21, {}},
      {"only tuples of one set", TupleBlock(2, {1, 5, 1, 7, 0, 6, 0, 8}), 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Held r = FromArray({{0, 0}});
    // Only the length is shortened; the cut bytes are still in memory behind it. A reader that
    // went by the count alone would therefore find the torn tuple whole and return (6,8) as an
    // extra pair.
    EXPECT_EQ(r->AddRelationElements(false, row.block.data(), row.block.size() - row.cut), S_OK);
    Pairs expected = {{0, 0}};
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_EQ(Read(r.face.Get()), expected);
    EXPECT_TRUE(r->SortedByLeft());
  }
  Held r = Empty();
  EXPECT_EQ(r->AddRelationElements(false, nullptr, 24), E_POINTER);
  // A null block is accepted when its length is 0. Although flip is requested, no tuple arrives,
  // so the flag must stay at left.
  EXPECT_EQ(r->AddRelationElements(true, nullptr, 0), S_OK);
  EXPECT_TRUE(r->SortedByLeft());
}

// ---- Growth ---------------------------------------------------------------------------------------

TEST(RelationResultGrowth, FromAHundredByDoublingOrExactlyFromAnArray) {
  struct Row {
    const char* name;
    bool fromArray;
    LONG arrayPairs;
    std::vector<size_t> batches;     // tuples appended per call
    std::vector<LONG> capacities;  // after each call
  };
  // For the empty result, 250 pairs take the capacity from 100 through 200 to 400; 150 more fill
  // it exactly, and the next one doubles it to 800. Starting from an array of 3, adding 1, 5 and 1
  // gives 4, 9 and 10 with no room to spare.
  const Row rows[] = {
      {"empty: the first pair takes the block of 100", false, 0, {1, 99, 1, 99, 1}, {100, 100, 200, 200, 400}},
      {"empty: a batch doubles as pairs one by one would", false, 0, {250, 150, 1}, {400, 400, 800}},
      {"empty: one batch of exactly 100", false, 0, {100, 1}, {100, 200}},
      {"from an array: exactly what is needed", true, 3, {1, 5, 1}, {4, 9, 10}},
      {"from an empty array: exactly what is needed", true, 0, {2, 1}, {2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pairs initial;
    for (LONG k = 0; k < row.arrayPairs; ++k) initial.push_back({k, k});
    Held r = row.fromArray ? FromArray(initial) : Empty();
    // Checked before the first append, because the later capacities follow from this starting
    // value.
    EXPECT_EQ(r->Capacity(), row.fromArray ? row.arrayPairs : RelationResult::c_initialCapacity);
    LONG next = 1000;
    for (size_t k = 0; k < row.batches.size(); ++k) {
      Pairs batch;
      // The left index keeps counting across batches, so every appended pair is different from the
      // others.
      for (size_t t = 0; t < row.batches[k]; ++t, ++next) batch.push_back({next, 0});
      const auto block = Across(batch);
      ASSERT_EQ(r->AddRelationElements(false, block.data(), block.size()), S_OK);
      EXPECT_EQ(r->Capacity(), row.capacities[k]) << "after batch " << k;
    }
    LONG count = 0;
    r.face->get_RelationElementCount(&count);
    LONG expectedCount = row.arrayPairs;
    for (size_t b : row.batches) expectedCount += static_cast<LONG>(b);
    EXPECT_EQ(count, expectedCount);
  }
}

TEST(RelationResultGrowth, ABlockThatCannotGrowLeavesTheResultUnchanged) {
  Held r = FromArray({{2, 1}, {0, 1}});
  // Built before the failure is armed, so that the allocations of the test's own vectors cannot be
  // the ones that fail.
  const auto block = Across({{5, 5}, {6, 6}});
  {
    // The inner scope limits the forced failure to the one call under test; the reads and the
    // retry after it need allocations that work.
    vxtest::FailAllocation fail(0);
    EXPECT_EQ(r->AddRelationElements(true, block.data(), block.size()), E_OUTOFMEMORY);
    EXPECT_TRUE(vxtest::FailAllocation::Happened()) << "the case tests nothing";
  }
  // The old pairs, their order and the capacity must all survive, which means the larger block has
  // to be obtained before anything in the result is altered.
  EXPECT_EQ(Read(r.face.Get()), (Pairs{{2, 1}, {0, 1}}));
  EXPECT_EQ(r->Capacity(), 2);
  EXPECT_TRUE(r->SortedByLeft()) << "a failed call does not turn the flag";
  // The same call now succeeds, so the failure left the result usable. Flipping (5,5) and (6,6)
  // gives the same pairs, which is why the expected list shows no swap.
  EXPECT_EQ(r->AddRelationElements(true, block.data(), block.size()), S_OK);
  EXPECT_EQ(Read(r.face.Get()), (Pairs{{2, 1}, {0, 1}, {5, 5}, {6, 6}}));
}

}  // namespace
}  // namespace vxtest::operators

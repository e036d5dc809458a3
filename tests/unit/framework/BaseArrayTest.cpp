/*
 * Pins down how the array grows, who owns its buffer and what each refusal leaves behind.
 * Capacities are computed as if pointers took four bytes, although the real buffer has room for
 * eight-byte ones. The tests read data, count, capacity and owned directly, since an unchanged
 * data pointer is what tells an insert in place from a reallocation. Fill and Contents write and
 * read small integers disguised as pointers, and ThrownText turns an exception into text that can
 * be compared.
 */
#include "framework/BaseArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using KOVA::BaseArray;
using KOVA::VxUsageError;

namespace {

// Neither 12 nor 48 divides 64, so these records show that a partial place at the end of a buffer
// is not counted.
struct Rec12 {
  LONG a, b, c;
};
struct Rec48 {
  double v[6];
};
// The expected capacities further down are worked out from these two sizes and are wrong for any
// other.
static_assert(sizeof(Rec12) == 12 && sizeof(Rec48) == 48);

// A record with its own copy that is still relocatable by bytes: counts how often it was copied.
struct Tracked {
  int value;
  int copies;
  explicit Tracked(int v) : value(v), copies(0) {}
  // Adds one for each copy construction, while a move by bytes leaves the number alone; that
  // difference shows which way an element travelled.
  Tracked(const Tracked& other) : value(other.value), copies(other.copies + 1) {}
  // Assignment takes over the source's count without adding to it, so it does not show up as a
  // copy.
  Tracked& operator=(const Tracked&) = default;
};

using PtrArray = BaseArray<int*>;

// The result is a number in pointer form and must never be dereferenced.
int* P(intptr_t n) { return reinterpret_cast<int*>(n); }

// Catches only what derives from std::exception. The closing text makes a missing exception fail
// the comparison with a readable message.
template <class F>
std::string ThrownText(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<nothing thrown>";
}

std::vector<intptr_t> Contents(const PtrArray& array) {
  std::vector<intptr_t> out;
  for (LONG i = 0; i < array.Count(); ++i) out.push_back(reinterpret_cast<intptr_t>(array[i]));
  return out;
}

// Appends 1 to n, index -1 meaning the end, so a test can predict the contents from n alone.
void Fill(PtrArray& array, LONG n) {
  for (LONG i = 0; i < n; ++i) array.Insert(P(i + 1), -1);
}

}  // namespace

// The specialization must stand in a namespace that encloses KOVA and come before the first use of
// BaseArray<Tracked>, which is why the unnamed namespace is closed and reopened around it.
template <>
struct KOVA::BaseArrayRelocatable<Tracked> : std::true_type {};

namespace {

TEST(BaseArrayTest, DefaultConstructionGivesSixtyFourBytesOfRoomIn32BitSizes) {
  PtrArray pointers;
  EXPECT_EQ(pointers.heap, GetProcessHeap());
  EXPECT_NE(pointers.data, nullptr);
  EXPECT_EQ(pointers.count, 0);
  EXPECT_EQ(pointers.capacity, 16);
  EXPECT_TRUE(pointers.owned);
  // All 16 places are really there although a pointer takes 8 bytes here.
  Fill(pointers, 16);
  EXPECT_EQ(pointers.capacity, 16);
  EXPECT_EQ(Contents(pointers).back(), 16);

  // The first buffer is 64 bytes divided by the element size and rounded down: 64 / 4 = 16, 64 /
  // 12 = 5, 64 / 48 = 1.
  EXPECT_EQ(BaseArray<LONG>().capacity, 16);
  EXPECT_EQ(BaseArray<Rec12>().capacity, 5);
  EXPECT_EQ(BaseArray<Rec48>().capacity, 1);

  BaseArray<LONG> none(0);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.capacity, 0);
  EXPECT_TRUE(none.owned);
  // An array made with no room is still an owner, so its first insert allocates by the growth rule
  // instead of failing.
  none.Insert(7, -1);
  EXPECT_EQ(none.capacity, 16);
  EXPECT_EQ(none[0], 7);

  // An explicit capacity is taken as given and is not rounded up to a 64-byte step.
  BaseArray<Rec48> exact(3);
  EXPECT_EQ(exact.capacity, 3);
  EXPECT_NE(exact.data, nullptr);
}

// The values follow one rule: add one spare element to the bytes needed, then round up to a
// multiple of 64, or of 1024 once the bytes needed exceed 1024. For Rec12, 85 elements need 1020
// bytes, 1032 with the spare, rounded to 1088, which gives 90. One element more needs 1032, so
// 1044 is rounded to 2048 and gives 170. Zero needed stays zero.
TEST(BaseArrayTest, GrowthCapacityFollowsSixtyFourByteThenKilobyteSteps) {
  struct Case {
    LONGLONG needed;
    LONG pointer, rec12, rec48;
  };
  const Case cases[] = {
      {0, 0, 0, 0},         {1, 16, 5, 2},        {16, 32, 21, 17},     {17, 32, 21, 18},
      {21, 32, 26, 22},     {22, 32, 26, 42},     {85, 96, 90, 106},    {86, 96, 170, 106},
      {241, 256, 256, 256}, {256, 272, 341, 277}, {257, 512, 341, 277}, {513, 768, 597, 533},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needed);
    EXPECT_EQ(BaseArray<int*>::GrowthCapacity(c.needed), c.pointer);
    EXPECT_EQ(BaseArray<LONG>::GrowthCapacity(c.needed), c.pointer);
    EXPECT_EQ(BaseArray<Rec12>::GrowthCapacity(c.needed), c.rec12);
    EXPECT_EQ(BaseArray<Rec48>::GrowthCapacity(c.needed), c.rec48);
  }
}

TEST(BaseArrayTest, SingleInsertsGrowPointerArraysAsOn32Bit) {
  PtrArray array;
  std::vector<std::pair<LONG, LONG>> growths;  // (insert number, new capacity)
  for (LONG i = 1; i <= 513; ++i) {
    const LONG before = array.capacity;
    array.Insert(P(i), -1);
    if (array.capacity != before) growths.emplace_back(i, array.capacity);
  }
  std::vector<std::pair<LONG, LONG>> expected;
  // While the 64-byte steps last, each growth adds 16 places and happens on the insert after the
  // buffer is full: the 17th gives 32, the 33rd gives 48, the 241st gives 256.
  for (LONG c = 32; c <= 256; c += 16) expected.emplace_back(c - 15, c);
  // 257 pointers count as 1028 bytes, the first size past 1024, so the capacity jumps to 2048 / 4
  // = 512.
  expected.emplace_back(257, 512);
  expected.emplace_back(513, 768);
  EXPECT_EQ(growths, expected);
  std::vector<intptr_t> values = Contents(array);
  for (LONG i = 0; i < 513; ++i) ASSERT_EQ(values[i], i + 1);
}

// Index -1 and an index past the end, here 42, both append.
TEST(BaseArrayTest, InsertOnePlacesTheElementBeforeTheIndex) {
  struct Case {
    LONG index;
    std::vector<intptr_t> expected;
  };
  const Case cases[] = {
      {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}, {-1, {1, 2, 3, 9}}, {42, {1, 2, 3, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // In place (room left) and by reallocation (full buffer) must agree.
    PtrArray roomy;
    Fill(roomy, 3);
    int** before = roomy.data;
    roomy.Insert(P(9), c.index);
    EXPECT_EQ(roomy.data, before);
    EXPECT_EQ(Contents(roomy), c.expected);

    // Room for exactly three makes the fourth insert reallocate; the new capacity is 16, from 20
    // bytes with the spare rounded up to 64.
    PtrArray full(3);
    Fill(full, 3);
    full.Insert(P(9), c.index);
    EXPECT_EQ(full.capacity, PtrArray::GrowthCapacity(4));
    EXPECT_EQ(Contents(full), c.expected);
  }
}

TEST(BaseArrayTest, InsertIntoEmptyArrayIgnoresTheIndex) {
  PtrArray array;
  array.Insert(P(5), 5);
  EXPECT_EQ(Contents(array), std::vector<intptr_t>{5});

  // An owned empty array with no room gets the first buffer of the growth rule.
  BaseArray<Rec48> records(0);
  records.Insert(Rec48{{1, 2, 3, 4, 5, 6}}, 3);
  // One record plus the spare is 96 bytes, rounded up to 128, which holds two. Default
  // construction gives room for just one, as it uses 64 bytes without a spare.
  EXPECT_EQ(records.capacity, 2);
  EXPECT_EQ(records[0].v[5], 6.0);
}

TEST(BaseArrayTest, RunInsertOfExactlyTheFreeRoomReallocatesButFillingTheLastPlaceDoesNot) {
  // The numbers are passed on as pointers, which works because intptr_t and a pointer have the
  // same size here.
  const intptr_t run[] = {7, 8, 9};
  PtrArray exact;
  Fill(exact, 13);  // 3 places free
  exact.Insert(reinterpret_cast<int* const*>(run), 3, 1);
  // 13 + 3 would fill the 16 places exactly, yet a run insert into a filled array wants a place
  // left over. The new capacity is 32.
  EXPECT_EQ(exact.capacity, PtrArray::GrowthCapacity(16 + 3));
  EXPECT_EQ(Contents(exact), (std::vector<intptr_t>{1, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

  PtrArray fits;
  Fill(fits, 12);  // 4 places free
  int** before = fits.data;
  fits.Insert(reinterpret_cast<int* const*>(run), 3, -1);
  EXPECT_EQ(fits.data, before);
  EXPECT_EQ(fits.capacity, 16);
  EXPECT_EQ(fits.count, 15);

  // A single insert has no such demand: the 16th element goes into the 16th place without a
  // reallocation.
  fits.Insert(P(99), 0);  // the last free place
  EXPECT_EQ(fits.data, before);
  EXPECT_EQ(fits.capacity, 16);
  EXPECT_EQ(Contents(fits).front(), 99);
  EXPECT_EQ(Contents(fits).back(), 9);
}

TEST(BaseArrayTest, RunInsertIntoEmptyArray) {
  const LONG run[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

  // An empty run insert may fill the buffer exactly.
  BaseArray<LONG> exact;
  LONG* before = exact.data;
  // Index 4 lies past the end of the empty array and is ignored, as with single inserts.
  exact.Insert(run, 16, 4);
  EXPECT_EQ(exact.data, before);
  EXPECT_EQ(exact.count, 16);
  EXPECT_EQ(exact[15], 16);

  BaseArray<LONG> larger;
  // 20 elements and the spare take 84 bytes, rounded up to 128, so the capacity is 32.
  larger.Insert(run, 20, -1);
  EXPECT_EQ(larger.capacity, BaseArray<LONG>::GrowthCapacity(20));
  EXPECT_EQ(larger[19], 20);

  BaseArray<LONG> nothing;
  nothing.Insert(run, 0, -1);
  EXPECT_EQ(nothing.count, 0);
  EXPECT_EQ(nothing.capacity, 16);
}

TEST(BaseArrayTest, RunFromTheArrayItselfIsCopiedBeforeItMoves) {
  PtrArray behind;
  Fill(behind, 6);  // 1..6, room 16
  behind.Insert(behind.data + 3, 3, 1);  // run 4,5,6 lies where the shifted elements land
  EXPECT_EQ(Contents(behind), (std::vector<intptr_t>{1, 4, 5, 6, 2, 3, 4, 5, 6}));

  PtrArray straddling;
  Fill(straddling, 6);
  straddling.Insert(straddling.data + 1, 4, 3);  // run 2,3,4,5 spans the insertion point
  EXPECT_EQ(Contents(straddling), (std::vector<intptr_t>{1, 2, 3, 2, 3, 4, 5, 4, 5, 6}));

  PtrArray full(4);
  Fill(full, 4);
  // The source lies in the buffer that is being replaced, so it has to be read before that buffer
  // is freed.
  full.Insert(full.data, 4, 2);  // by reallocation
  EXPECT_EQ(Contents(full), (std::vector<intptr_t>{1, 2, 1, 2, 3, 4, 3, 4}));

  PtrArray one(3);
  Fill(one, 3);
  // The buffer is full here, so this insert moves to one with 16 places; the next one then has
  // room and shifts in place.
  one.Insert(one[2], 0);
  one.Insert(one[3], 0);  // in place now, the element itself moves up
  EXPECT_EQ(Contents(one), (std::vector<intptr_t>{3, 3, 1, 2, 3}));
}

TEST(BaseArrayTest, AttachedBufferIsNeverGrownNorFreed) {
  int* buffer[3] = {P(1), P(2), P(3)};
  PtrArray array;
  // Attach counts every place of the buffer as filled and leaves ownership with the caller, so the
  // very next insert finds no room.
  array.Attach(buffer, 3);
  EXPECT_FALSE(array.owned);
  EXPECT_EQ(array.capacity, 3);

  EXPECT_EQ(ThrownText([&] { array.Insert(P(4), -1); }), "You do not own the buffer!");
  int* more[] = {P(5)};
  EXPECT_EQ(ThrownText([&] { array.Insert(more, 1, 0); }), "You do not own the buffer!");
  EXPECT_EQ(array.data, &buffer[0]);
  EXPECT_EQ(array.count, 3);
  EXPECT_EQ(Contents(array), (std::vector<intptr_t>{1, 2, 3}));

  // With room left, an attached buffer takes inserts in place.
  int* roomy[4] = {P(1), P(2), nullptr, nullptr};
  PtrArray partial;
  partial.Attach(roomy, 4);
  // Lowering the count by hand is what frees two places, since Attach has set it to 4.
  partial.count = 2;
  partial.Insert(P(9), 0);
  EXPECT_EQ(roomy[0], P(9));
  EXPECT_EQ(roomy[2], P(2));

  // An empty attached buffer without room refuses the first insert.
  PtrArray empty;
  empty.Attach(buffer, 0);
  // With no elements at all the refusal has a different text from that of a full attached buffer,
  // so a change must keep the two cases apart.
  EXPECT_EQ(ThrownText([&] { empty.Insert(P(1), -1); }), "Reserved is less than elements");
  EXPECT_EQ(ThrownText([&] { empty.Insert(more, 1, -1); }), "Reserved is less than elements");
  EXPECT_EQ(empty.count, 0);
  // Destruction of the three arrays must leave the stack buffers alone.
}

TEST(BaseArrayTest, SetReusesOnlyWhenAllowedAndLargeEnough) {
  const LONG values[] = {4, 5, 6};
  BaseArray<LONG> reused(3);
  reused.Insert(1, -1);
  LONG* before = reused.data;
  reused.Set(values, 3, true);
  EXPECT_EQ(reused.data, before);
  EXPECT_EQ(reused.count, 3);
  EXPECT_EQ(reused[2], 6);

  BaseArray<LONG> replaced;
  before = replaced.data;
  // Passing false forces a new buffer even though the 16 places at hand would hold the three
  // values.
  replaced.Set(values, 3, false);
  EXPECT_NE(replaced.data, before);
  EXPECT_EQ(replaced.capacity, BaseArray<LONG>::GrowthCapacity(3));
  EXPECT_EQ(replaced[0], 4);

  BaseArray<LONG> small(2);
  // Reuse is allowed but two places are too few, so the owned buffer is replaced by one of 16.
  small.Set(values, 3, true);
  EXPECT_EQ(small.capacity, BaseArray<LONG>::GrowthCapacity(3));
  EXPECT_EQ(small[1], 5);

  // Its own elements may be the source.
  small.Set(small.data + 1, 2, false);
  EXPECT_EQ(small.count, 2);
  EXPECT_EQ(small[0], 5);
  EXPECT_EQ(small[1], 6);

  // Setting nothing without reuse gives the buffer up altogether instead of keeping an empty one.
  small.Set(nullptr, 0, false);
  EXPECT_EQ(small.data, nullptr);
  EXPECT_EQ(small.capacity, 0);
  EXPECT_EQ(small.count, 0);
}

TEST(BaseArrayTest, SetOnAttachedBuffer) {
  const LONG values[] = {4, 5, 6};
  LONG buffer[2] = {1, 2};
  BaseArray<LONG> array;
  array.Attach(buffer, 2);

  const std::string foreign = ThrownText([&] { array.Set(values, 1, false); });
  EXPECT_EQ(foreign, "");
  EXPECT_EQ(ThrownText([&] { array.Set(values, 3, true); }), "Reserved is less than elements");
  // A refused Set must leave both the count and the caller's values as they were.
  EXPECT_EQ(array.count, 2);
  EXPECT_EQ(buffer[0], 1);

  array.Set(values, 2, true);
  EXPECT_EQ(array.data, buffer);
  EXPECT_EQ(buffer[1], 5);
}

TEST(BaseArrayTest, DetachAndRemoveAllLeaveAnEmptyOwningArray) {
  PtrArray array;
  Fill(array, 3);
  int** handed = array.Detach();
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(handed[2], P(3));
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.capacity, 0);
  EXPECT_TRUE(array.owned);
  // Detach hands the buffer to the caller, who has to free it on the heap the array took it from.
  HeapFree(array.heap, 0, handed);

  array.Insert(P(8), -1);
  EXPECT_EQ(array.capacity, 16);
  EXPECT_EQ(Contents(array), std::vector<intptr_t>{8});

  int* buffer[2] = {P(1), P(2)};
  array.Attach(buffer, 2);  // frees the owned buffer (a leak would show under the sanitizer)
  // Detaching a foreign buffer returns it untouched and makes the array an owner again, so later
  // inserts can allocate.
  EXPECT_EQ(array.Detach(), &buffer[0]);
  EXPECT_TRUE(array.owned);

  array.Attach(buffer, 2);
  // RemoveAll must only forget this buffer: it lives on the stack and cannot be given to the heap.
  array.RemoveAll();
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.count, 0);
  EXPECT_TRUE(array.owned);
  EXPECT_EQ(buffer[1], P(2));
  array.Insert(P(4), -1);
  EXPECT_EQ(Contents(array), std::vector<intptr_t>{4});
}

TEST(BaseArrayTest, OversizedRequestsThrowOutOfMemoryAndChangeNothing) {
  PtrArray array;
  Fill(array, 2);
  int** before = array.data;
  // The null source shows that the size is refused before anything is read. Two elements plus
  // 0x7FFFFFFF no longer fit in a LONG.
  EXPECT_EQ(ThrownText([&] { array.Insert(nullptr, 0x7FFFFFFF, 1); }), "Out of memory");
  EXPECT_EQ(ThrownText([&] { array.Set(nullptr, 0x20000000, false); }), "Out of memory");
  EXPECT_EQ(ThrownText([&] { array.Set(nullptr, -1, false); }), "Out of memory");
  EXPECT_EQ(ThrownText([] { PtrArray::GrowthCapacity(0x10000000); }), "Out of memory");
  // Four times this count is 2 to the power of 64, past a LONGLONG, so the limit has to be tested
  // before the multiplication.
  EXPECT_EQ(ThrownText([] { PtrArray::GrowthCapacity(LONGLONG(1) << 62); }), "Out of memory");
  EXPECT_EQ(ThrownText([] { PtrArray huge(0x7FFFFFFF); }), "Out of memory");
  EXPECT_EQ(array.data, before);
  EXPECT_EQ(Contents(array), (std::vector<intptr_t>{1, 2}));

  // With one-byte elements the request itself fits in a LONG; it is the spare element that goes
  // past the limit.
  BaseArray<char> empty(0);
  EXPECT_EQ(ThrownText([&] { empty.Insert(nullptr, 0x7FFFFFFF, -1); }), "Out of memory");
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.count, 0);
}

// Callers and the exception guard tell a lack of memory from a misuse by type alone.
TEST(BaseArrayTest, LackOfMemoryIsBadAllocAndMisuseIsALibraryError) {
  PtrArray oversized;
  EXPECT_THROW(oversized.Insert(nullptr, 0x7FFFFFFF, 0), std::bad_alloc);
  EXPECT_THROW(PtrArray huge(0x7FFFFFFF), std::bad_alloc);

  int* buffer[1] = {P(1)};
  PtrArray attached;
  attached.Attach(buffer, 1);
  // Each handler stands for one outcome, and an exception of another type leaves the test body and
  // fails it as well.
  try {
    attached.Insert(P(2), -1);
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "a full foreign buffer is no lack of memory";
  } catch (const VxUsageError& e) {
    EXPECT_STREQ(e.what(), PtrArray::kNotOwned);
  }
}

TEST(BaseArrayTest, FirstElementGoesInByBytesLaterOnesByCopyAndMovesAreByBytes) {
  BaseArray<Tracked> array(1);
  array.Insert(Tracked(1), -1);
  EXPECT_EQ(array[0].copies, 0);
  array.Insert(Tracked(2), 0);  // grows: the old element moves by bytes
  EXPECT_EQ(array[0].value, 2);
  EXPECT_EQ(array[0].copies, 1);
  EXPECT_EQ(array[1].value, 1);
  EXPECT_EQ(array[1].copies, 0);
  // Growing for two records of 8 bytes gave 64 / 8 = 8 places, so this insert shifts the last
  // element instead of reallocating.
  array.Insert(Tracked(3), 1);  // in place
  EXPECT_EQ(array[1].value, 3);
  EXPECT_EQ(array[1].copies, 1);
  EXPECT_EQ(array[2].copies, 0);
}

TEST(BaseArrayTest, MoveHandsOverTheBuffer) {
  PtrArray source;
  Fill(source, 3);
  int** buffer = source.data;
  PtrArray target(std::move(source));
  EXPECT_EQ(target.data, buffer);
  EXPECT_EQ(source.data, nullptr);
  EXPECT_EQ(source.count, 0);

  PtrArray other;
  // The target already has a default buffer of its own, which must not be leaked when it takes
  // over the other one.
  other = std::move(target);
  EXPECT_EQ(other.data, buffer);
  EXPECT_EQ(Contents(other), (std::vector<intptr_t>{1, 2, 3}));
}

}  // namespace

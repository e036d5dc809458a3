// The part store: one part's segments as records, side arrays and specials, edited only by
// Replace. The cases follow each segment by a label (its from point's X), so that a record, its
// attributes and its special can be seen to move together.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "geometry/polycurves/core/PartStore.h"

namespace vxtest {
// The tests set this to k just before the code under test, so that k allocations succeed and the
// next one fails, and put it back to -1 before going on, which lifts the limit. Being
// thread_local, it leaves other threads alone.
inline thread_local long t_allocationsLeft = -1;
// Cleared before each limited stretch and read after it. It tells a run in which an allocation was
// really refused from one that finished within its allowance, which the absence of an exception
// alone would not show.
inline thread_local bool t_failed = false;
}  // namespace vxtest

namespace {

using namespace KOVA::PolyCore;
using KOVA::ArcImpl;
using KOVA::BezierCurveImpl;
using KOVA::EllipticArcImpl;

// A segment object as the layer above keeps one: its ends in place, its attributes, and the
// references held on it.
struct FakeSegment {
  // A live special points at this member, so a test that writes here changes what the store's view
  // reads without any call to the store.
  Ends ends;
  EndAttributes attrs[2];
  // The one reference that Replace takes over on success. A release brings it to 0 and a second
  // one to -1, so a comparison with 0 catches both a leak and a double release.
  int references = 1;
};
void ReleaseFake(void* object) noexcept { --static_cast<FakeSegment*>(object)->references; }
void ReadFake(const void* object, EndAttributes out[2]) {
  out[0] = static_cast<const FakeSegment*>(object)->attrs[0];
  out[1] = static_cast<const FakeSegment*>(object)->attrs[1];
}
const LiveOps c_fakeOps{&ReleaseFake, &ReadFake};

// Another maker's segment behind its adapter.
struct FakeForeign final : ForeignSegment {
  // These ends are reached through QueryEnds alone: the test that hands in a FakeForeign gives the
  // store no pointer to them.
  Ends ends{};
  EndAttributes attrs[2]{};
  int references = 1;
  Ends QueryEnds() const override { return ends; }
  void QueryAttributes(EndAttributes out[2]) const override {
    out[0] = attrs[0];
    out[1] = attrs[1];
  }
};
// The cast back from void* is valid only if the object was stored as a FakeForeign*. A
// ForeignSegment* stored there would make it a cast to the wrong type.
void ReleaseForeign(void* object) noexcept { --static_cast<FakeForeign*>(object)->references; }
// No attribute reader is given: a foreign segment's attributes come through its own
// QueryAttributes.
const LiveOps c_foreignOps{&ReleaseForeign, nullptr};

// A vertical segment of length 1 whose from and to points both have the label as X. Label 3 runs
// from (3, 0) to (3, 1), so a record alone tells which segment it belongs to.
Ends Labelled(double x) { return {{x, 0.0}, {x, 1.0}}; }
// With M and Id below, this gives values that can be worked out again from a label and an end. For
// label 3 at end 1 they are Z 31, M 301 and ID 8, so an entry that slipped by one end or one
// segment shows up.
double Z(double x, int end) { return 10 * x + end; }
double M(double x, int end) { return 100 * x + end; }
// The added 1 keeps the IDs of labels from 0 up away from 0, which is what an empty ID reads as.
// Label 0 has IDs 1 and 2.
int32_t Id(double x, int end) { return static_cast<int32_t>(x) * 2 + end + 1; }

// Each kind starts at (x, 0) and ends at (x, 1), the same ends as Labelled(x), so a curve and its
// record can be compared by label. A kind other than 'A' or 'E' gives the Bezier curve.
CurveValue MakeCurve(char kind, double x) {
  const ArcImpl arc({x + 0.5, 0.5}, {x, 0.0}, {x, 1.0}, true, true);
  if (kind == 'A') return arc;
  if (kind == 'E') return EllipticArcImpl(arc);
  BezierCurveImpl bezier;
  const WKSPoint points[4] = {{x, 0.0}, {x + 0.3, 0.3}, {x + 0.6, 0.6}, {x, 1.0}};
  bezier.PutCoords(4, points);
  return bezier;
}

// Segments to hand in, written as labels with a kind each: L a line, A/B/E a curve, V a live
// line object.
class Segments {
 public:
  struct Item {
    double label;
    char kind;
  };
  // With attributes false the run's z, m and id pointers stay null, which is how a caller says it
  // has no attributes to give.
  Segments(std::initializer_list<Item> items, bool attributes = true)
      : Segments(items.begin(), items.size(), attributes) {}
  Segments(const Item* items, size_t n, bool attributes = true) {
    for (const Item& item : std::span(items, n)) {
      // Taken before the push, so it is this item's own index, which its special has to carry.
      const size_t i = m_ends.size();
      m_ends.push_back(Labelled(item.label));
      for (int end = 0; end < 2; ++end) {
        m_z.push_back(Z(item.label, end));
        m_m.push_back(M(item.label, end));
        m_id.push_back(Id(item.label, end));
      }
      // A plain line is described by its ends and attributes alone and gets no special.
      if (item.kind == 'L') continue;
      IncomingSpecial s;
      s.index = i;
      if (item.kind == 'V') {
        FakeSegment& f = objects.emplace_back();
        f.ends = Labelled(item.label);
        for (int end = 0; end < 2; ++end) f.attrs[end] = {Z(item.label, end), M(item.label, end), Id(item.label, end)};
        s.kind = SegKind::Line;
        // The object, its operations and its ends in place. The last member, for a foreign
        // adapter, is null because the store can read this object's ends directly.
        s.live = {&f, &c_fakeOps, &f.ends, nullptr, nullptr};
      } else {
        // The pointer is taken while items are still being added. That works because a deque keeps
        // its elements where they are when it grows at the end; a vector could move them.
        s.curve = &m_curves.emplace_back(MakeCurve(item.kind, item.label));
      }
      m_specials.push_back(s);
    }
    m_run.count = m_ends.size();
    // The array pointers are taken only after the loop, since each push_back may have moved a
    // vector's storage.
    m_run.ends = m_ends.data();
    if (attributes) {
      m_run.z = m_z.data();
      m_run.m = m_m.data();
      m_run.id = m_id.data();
    }
    m_run.specials = m_specials.data();
    m_run.specialCount = m_specials.size();
  }
  // The run points into this object, so it is good only as long as the object lives. A temporary
  // as in Replace(0, 0, *Segments{...}) lasts until the call returns, which is enough for lines
  // and curves; live objects must outlive the store's hold on them.
  const SegmentRun& operator*() const { return m_run; }

  std::deque<FakeSegment> objects;  // the live objects handed in, at stable addresses

 private:
  std::vector<Ends> m_ends;
  std::vector<double> m_z, m_m;
  std::vector<int32_t> m_id;
  std::deque<CurveValue> m_curves;
  std::vector<IncomingSpecial> m_specials;
  // Holds pointers into the members above. Moving a Segments keeps them valid, as the vectors and
  // deques hand over their storage, but a copy's run would still point into the source.
  SegmentRun m_run;
};

// The labels with each special's kind letter (V for a live object), e.g. "0 1A 2 4V".
std::string Describe(const PartStore& store) {
  std::string s;
  for (size_t i = 0; i < store.Count(); ++i) {
    // The label is read back from the record, not from the special, so a special left at the wrong
    // index puts its letter behind the wrong number. The cast drops any fraction, so labels should
    // be whole numbers.
    s += (s.empty() ? "" : " ") + std::to_string(static_cast<int>(store.Records()[i].from.X));
    const Special* special = store.FindSpecial(i);
    if (!special) continue;
    if (special->Live()) {
      s += 'V';
    } else {
      // Indexes the letters by the kind's value, so SegKind has to count line, arc, Bezier,
      // elliptic arc from 0 in that order. Another order would print wrong letters without failing
      // to compile.
      s += "LABE"[static_cast<int>(special->Kind())];
    }
  }
  return s;
}

// Every special's payload still describes its own segment, and every side array entry its
// segment's label.
void ExpectConsistent(const PartStore& store) {
  for (const Special& s : store.Specials()) {
    // The record at the special's index supplies the expected label. An index that was not shifted
    // after an insertion therefore meets a payload with another label.
    const double x = store.Records()[s.index].from.X;
    if (s.Live()) {
      EXPECT_EQ(store.Live(s).ends->from.X, x) << "live special at " << s.index;
    } else {
      EXPECT_EQ(EndsOf(store.Curve(s)).from.X, x) << "curve special at " << s.index;
      EXPECT_EQ(KindOf(store.Curve(s)), s.Kind());
    }
  }
  for (size_t i = 0; i < store.Count(); ++i) {
    const double x = store.Records()[i].from.X;
    for (int end = 0; end < 2; ++end) {
      // An array that is absent is skipped, so this function does not show that an array exists.
      // Tests that depend on one check the pointer themselves.
      if (store.Zs()) {
        // Side arrays hold two entries per segment, from end first: segment 3 has entries 6 and 7.
        EXPECT_EQ(store.Zs()[2 * i + end], Z(x, end)) << i;
      }
      if (store.Ms()) {
        EXPECT_EQ(store.Ms()[2 * i + end], M(x, end)) << i;
      }
      if (store.Ids()) {
        EXPECT_EQ(store.Ids()[2 * i + end], Id(x, end)) << i;
      }
    }
  }
}

// Labels 0 to 5: an arc at 1, a live line object at 4; aware of Z, M and ID.
struct Started {
  // Must stay declared before the store: members are destroyed in reverse order, so the store
  // releases the live object while it still exists.
  Segments run{{0, 'L'}, {1, 'A'}, {2, 'L'}, {3, 'L'}, {4, 'V'}, {5, 'L'}};
  PartStore store{c_AwareAll};
  Started() { store.Replace(0, 0, *run); }
  // Label 4 is the only 'V' in the run, so it is objects[0].
  int LiveReferences() const { return run.objects[0].references; }
};

TEST(PartStore, ReplaceInsertsRemovesAndExchangesWithSpecialsAndAttributesMovingAlong) {
  struct Case {
    const char* name;
    // Replace takes out goingAway segments starting at index at and puts the incoming ones in
    // their place. In "exchange four for three", 1A 2 3 4V leave from index 1 and 30 31B 32 come
    // in, giving "0 30 31B 32 5" and releasing the object at 4.
    size_t at, goingAway;
    Segments::Item incoming[3];
    size_t incomingCount;
    const char* want;
    int liveReferences;  // the store's reference on the live object at 4, or 0 once released
  } cases[] = {
      {"nothing", 3, 0, {}, 0, "0 1A 2 3 4V 5", 1},
      {"insert at the start", 0, 0, {{10, 'L'}, {11, 'L'}}, 2, "10 11 0 1A 2 3 4V 5", 1},
      {"insert at the end", 6, 0, {{10, 'E'}}, 1, "0 1A 2 3 4V 5 10E", 1},
      {"insert in the middle", 2, 0, {{20, 'B'}, {21, 'L'}}, 2, "0 1A 20B 21 2 3 4V 5", 1},
      {"insert just before a special", 4, 0, {{20, 'L'}}, 1, "0 1A 2 3 20 4V 5", 1},
      {"remove the first", 0, 1, {}, 0, "1A 2 3 4V 5", 1},
      {"remove the last", 5, 1, {}, 0, "0 1A 2 3 4V", 1},
      {"remove a curve", 1, 2, {}, 0, "0 3 4V 5", 1},
      {"remove a live object", 3, 2, {}, 0, "0 1A 2 5", 0},
      {"replace one by one", 2, 1, {{30, 'A'}}, 1, "0 1A 30A 3 4V 5", 1},
      {"replace a live object by a curve", 4, 1, {{30, 'B'}}, 1, "0 1A 2 3 30B 5", 0},
      {"exchange four for three", 1, 4, {{30, 'L'}, {31, 'B'}, {32, 'L'}}, 3, "0 30 31B 32 5", 0},
      {"exchange the first two for three", 0, 2, {{30, 'L'}, {31, 'L'}, {32, 'A'}}, 3, "30 31 32A 2 3 4V 5", 1},
      {"remove everything", 0, 6, {}, 0, "", 0},
      {"replace everything", 0, 6, {{40, 'V'}}, 1, "40V", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Segments incoming(c.incoming, c.incomingCount);  // outlives the store, which may hold its objects
    Started s;
    s.store.Replace(c.at, c.goingAway, *incoming);
    EXPECT_EQ(Describe(s.store), c.want);
    EXPECT_EQ(s.LiveReferences(), c.liveReferences);
    for (const FakeSegment& f : incoming.objects) EXPECT_EQ(f.references, 1) << "the store took the reference";
    ExpectConsistent(s.store);
  }
}

TEST(PartStore, LiveObjectsAreReleasedOnceWhenTheyLeaveTheStore) {
  Segments run{{0, 'V'}, {1, 'V'}, {2, 'V'}};
  {
    PartStore store;
    store.Replace(0, 0, *run);
    // An empty run makes this a pure removal of the segment at index 1.
    store.Replace(1, 1, *Segments{});
    EXPECT_EQ(run.objects[1].references, 0);
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(run.objects[0].references, 0);
    EXPECT_EQ(run.objects[2].references, 0);
    // Each hand-over gives the store one reference, so the counts released by Clear are set to 1
    // again before the same objects go in a second time.
    for (FakeSegment& f : run.objects) f.references = 1;
    store.Replace(0, 0, *run);
    // At the end of the block both stores are destroyed. The one moved from must release nothing,
    // or the counts checked below would be -1.
    PartStore moved = std::move(store);
    EXPECT_EQ(Describe(moved), "0V 1V 2V");
  }
  for (const FakeSegment& f : run.objects) EXPECT_EQ(f.references, 0) << "the store's destructor releases";
}

// One curve at a time is put in at index 1 and taken out again, 200 times over. If removed
// payloads were not used again, the payload numbers would grow with every round.
TEST(PartStore, ManyEditsReuseThePayloadsOfRemovedSpecials) {
  PartStore store;
  store.Replace(0, 0, *Segments{{0, 'L'}, {1, 'L'}});
  for (int k = 0; k < 200; ++k) {
    const char kind = "ABE"[k % 3];
    store.Replace(1, 0, *Segments{{static_cast<double>(k + 10), kind}});
    store.Replace(1, 1, *Segments{});
  }
  EXPECT_EQ(Describe(store), "0 1");
  store.Replace(1, 0, *Segments{{7, 'B'}, {8, 'A'}});
  EXPECT_EQ(Describe(store), "0 7B 8A 1");
  // Two curves are left, so slots 0 and 1 are enough for them. The bound leaves open which of the
  // two gets which slot.
  EXPECT_LE(store.Specials()[1].payload, 1u);
  ExpectConsistent(store);
}

TEST(PartStore, ARunWithoutAttributesComesInEmptyAndOneWithoutEndsTakesItsCurvesEnds) {
  PartStore store(c_AwareZ | c_AwareID);
  store.Replace(0, 0, *Segments({{1, 'L'}, {2, 'A'}}, false));
  ASSERT_EQ(store.Count(), 2u);
  for (size_t i = 0; i < 4; ++i) {
    // Empty is NaN for Z and 0 for an ID. The store is not aware of M, so it has no M array at
    // all.
    EXPECT_TRUE(std::isnan(store.Zs()[i]));
    EXPECT_EQ(store.Ids()[i], 0);
  }
  EXPECT_EQ(store.Ms(), nullptr);

  const CurveValue arc = MakeCurve('A', 9);
  IncomingSpecial special;
  // Only the second of the two incoming segments has a curve to take its ends from. The first has
  // neither ends nor curve, so its record is NaN.
  special.index = 1;
  special.curve = &arc;
  SegmentRun run;
  run.count = 2;
  run.specials = &special;
  run.specialCount = 1;
  store.Replace(2, 0, run);
  EXPECT_TRUE(std::isnan(store.Records()[2].from.X));
  EXPECT_EQ(store.Records()[3].from.X, 9.0);
  EXPECT_EQ(store.Records()[3].to.Y, 1.0);
}

TEST(PartStore, AwarenessMakesAndDropsSideArrays) {
  PartStore store;
  store.Replace(0, 0, *Segments{{0, 'L'}, {1, 'L'}, {2, 'A'}});
  // The run offers attributes, but a store that is aware of none neither views nor holds them.
  EXPECT_EQ(store.Zs(), nullptr);
  EXPECT_EQ(store.Held(), 0);

  store.SetAwareness(c_AwareZ | c_AwareM);
  ASSERT_NE(store.Zs(), nullptr);
  ASSERT_NE(store.Ms(), nullptr);
  EXPECT_EQ(store.Ids(), nullptr);
  // The arrays are made for segments that are already there, so all 6 entries (3 segments with 2
  // ends) start out empty.
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(store.Zs()[i]) && std::isnan(store.Ms()[i]));

  // Values given while aware, then awareness dropped: the values stay held (not viewed) and come
  // back with the awareness, as a segment keeps its values.
  store.Replace(0, 3, *Segments{{0, 'L'}, {1, 'L'}, {2, 'A'}});
  store.SetAwareness(c_AwareM);
  EXPECT_EQ(store.Awareness(), c_AwareM);
  EXPECT_EQ(store.Held(), c_AwareZ | c_AwareM);
  ViewScratch scratch;
  // Z is held at this point but not viewed: the view follows awareness, while Held also counts
  // arrays kept for later.
  EXPECT_EQ(store.View(scratch).z, nullptr);
  store.Replace(3, 0, *Segments{{3, 'L'}});  // an unaware edit keeps the held array in step
  store.SetAwareness(c_AwareM | c_AwareZ);
  ExpectConsistent(store);

  // Dropping empties an aware array and frees an unaware one; an unaware array of empties goes.
  store.DropAttributes(c_AwareZ);
  // The store is aware of Z here, so the array stays and only its values go. With nothing but
  // empties in it, it is freed as soon as the awareness ends.
  EXPECT_TRUE(std::isnan(store.Zs()[0]));
  store.SetAwareness(c_AwareM);
  EXPECT_EQ(store.Held(), c_AwareM);
  EXPECT_EQ(store.Zs(), nullptr);
  store.SetAwareness(c_AwareID);
  // M has lost its awareness too but still has real values, so it stays held until DropAttributes
  // frees it. The ID array made here has only empties and goes with its awareness.
  EXPECT_EQ(store.Held(), c_AwareM | c_AwareID);
  store.DropAttributes(c_AwareM);
  EXPECT_EQ(store.Held(), c_AwareID);
  store.SetAwareness(0);
  EXPECT_EQ(store.Held(), 0);
}

TEST(PartStore, ReserveIsExactAndEditsGrowByHalf) {
  PartStore store(c_AwareZ);
  store.Reserve(1000);
  EXPECT_EQ(store.Capacity(), 1000u);
  std::vector<Ends> ends(1000, Labelled(1));
  SegmentRun run;
  run.count = 1000;
  run.ends = ends.data();
  // Filling what was reserved allocates nothing.
  vxtest::t_failed = false;
  // With no allocation allowed, this covers the Z array as well as the records: Reserve must have
  // made room for both.
  vxtest::t_allocationsLeft = 0;
  EXPECT_NO_THROW(store.Replace(0, 0, run));
  vxtest::t_allocationsLeft = -1;
  EXPECT_FALSE(vxtest::t_failed);
  EXPECT_EQ(store.Capacity(), 1000u);
  run.count = 1;
  store.Replace(1000, 0, run);
  // Segment 1001 does not fit in 1000, so the capacity grows by half, 1000 + 500.
  EXPECT_EQ(store.Capacity(), 1500u);
  store.Reserve(10);  // never shrinks
  EXPECT_EQ(store.Capacity(), 1500u);
}

TEST(PartStore, CountsBeyondTheLimitsAreRefused) {
  Started s;
  const std::string before = Describe(s.store);
  EXPECT_THROW(s.store.Reserve(PartStore::c_MaxSegments + 1), std::bad_alloc);
  EXPECT_THROW(s.store.Reserve(std::numeric_limits<size_t>::max()), std::bad_alloc);
  SegmentRun huge;  // refused before any of it is read
  // The count alone is not beyond the limit, but together with the 6 segments already there it is.
  // The run's pointers are null, so reading any of it before refusing would fail.
  huge.count = PartStore::c_MaxSegments;
  EXPECT_THROW(s.store.Replace(6, 0, huge), std::bad_alloc);
  huge.count = std::numeric_limits<size_t>::max();
  // All 6 segments would go, so the refusal must come before anything is removed. The checks below
  // find them still in place.
  EXPECT_THROW(s.store.Replace(0, 6, huge), std::bad_alloc);
  EXPECT_EQ(Describe(s.store), before);
  // The first Replace went into an empty store and took exactly the room for its 6 segments; the
  // refused calls must not change that.
  EXPECT_EQ(s.store.Capacity(), 6u);
  ExpectConsistent(s.store);

  PodArray<Ends> array;
  EXPECT_THROW(PodArray<Ends>::Bytes(PodArray<Ends>::c_MaxCount + 1), std::bad_alloc);
  // An Ends is four doubles, 32 bytes. With a 64-bit size_t this count is 2^60, whose size of 2^65
  // bytes would wrap to 0 if it were multiplied without a check.
  EXPECT_THROW(array.Reserve(std::numeric_limits<size_t>::max() / 16 + 1), std::bad_alloc);
  EXPECT_THROW(array.Reserve(std::numeric_limits<size_t>::max() / 32), std::bad_alloc);  // fits, but no heap has it
  EXPECT_EQ(array.Capacity(), 0u);
}

// Everything the store holds, as bits, so that NaNs compare.
std::vector<uint64_t> Snapshot(const PartStore& store) {
  // The reference counts are not part of the snapshot, since they live in the objects; the test
  // checks them separately.
  std::vector<uint64_t> out{store.Count(), store.Awareness(), store.Held()};
  auto add = [&](const void* p, size_t bytes) {
    // Copies whole 8-byte words and would leave out a shorter tail. The sizes passed in are
    // multiples of 8: 32 bytes per record, 16 per segment for Z or M, 8 for its two IDs.
    for (size_t k = 0; k + 8 <= bytes; k += 8) {
      uint64_t w;
      std::memcpy(&w, static_cast<const char*>(p) + k, 8);
      out.push_back(w);
    }
  };
  add(store.Records(), store.Count() * sizeof(Ends));
  if (store.Zs()) add(store.Zs(), store.Count() * 16);
  if (store.Ms()) add(store.Ms(), store.Count() * 16);
  if (store.Ids()) add(store.Ids(), store.Count() * 8);
  for (const Special& s : store.Specials()) {
    out.push_back(static_cast<uint64_t>(s.index) << 8 | s.kind);
    if (s.Live()) {
      // A live special is compared by the identity of its object, a curve by its ends.
      out.push_back(reinterpret_cast<uintptr_t>(store.Live(s).object));
    } else {
      const Ends e = EndsOf(store.Curve(s));
      add(&e, sizeof e);
    }
  }
  return out;
}

// Whichever allocation fails, the edit throws std::bad_alloc and the store is as it was: its
// records, side arrays, specials and their payloads, and the references it holds. Live objects
// handed in stay the caller's.
TEST(PartStore, AnEditThatRunsOutOfMemoryChangesNothing) {
  struct Edit {
    const char* name;
    std::function<void(PartStore&, Segments&)> apply;
    // Builds a fresh run for each attempt, so that every attempt starts with references of 1 and
    // does not depend on what the last one did.
    std::function<Segments()> incoming;
  };
  const Edit edits[] = {
      {"exchange in the middle", [](PartStore& p, Segments& r) { p.Replace(2, 3, *r); },
       [] { return Segments{{20, 'A'}, {21, 'V'}, {22, 'L'}, {23, 'B'}, {24, 'V'}}; }},
      {"grow at the end", [](PartStore& p, Segments& r) { p.Replace(p.Count(), 0, *r); },
       [] {
         return Segments{{30, 'L'}, {31, 'L'}, {32, 'E'}, {33, 'V'}, {34, 'L'}, {35, 'L'},
                         {36, 'L'}, {37, 'L'}, {38, 'L'}, {39, 'L'}, {40, 'L'}, {41, 'L'},
                         {42, 'L'}, {43, 'L'}, {44, 'L'}, {45, 'L'}, {46, 'L'}, {47, 'A'}};
       }},
      {"awareness", [](PartStore& p, Segments&) { p.SetAwareness(c_AwareAll); }, [] { return Segments{}; }},
  };
  for (const Edit& edit : edits) {
    const bool awareness = std::string(edit.name) == "awareness";
    bool failedOnce = false;
    // Attempt k lets k allocations through and fails the next, so each allocation of the edit gets
    // its turn to fail. The loop ends at the first attempt in which none is refused; the limit of
    // 100 stops it if that does not come.
    for (long k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << edit.name << ", allocation " << k);
      ASSERT_LT(k, 100);
      Segments start{{0, 'L'}, {1, 'A'}, {2, 'L'}, {3, 'V'}, {4, 'L'}, {5, 'B'}, {6, 'L'}, {7, 'V'}, {8, 'L'}};
      Segments incoming = edit.incoming();
      // The awareness case starts with Z alone, so that the edit has to make both the M and the ID
      // array and can fail between the two. Both runs are declared before the store because it may
      // hold their objects until it is destroyed.
      PartStore store(awareness ? c_AwareZ : c_AwareZ | c_AwareID);
      store.Replace(0, 0, *start);
      const std::vector<uint64_t> before = Snapshot(store);
      bool threw = false;
      // The limit is set only now, after the store and its snapshot are built, and lifted before
      // the checks, so that only the edit itself can meet a refused allocation.
      vxtest::t_failed = false;
      vxtest::t_allocationsLeft = k;
      try {
        edit.apply(store, incoming);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      vxtest::t_allocationsLeft = -1;
      if (!vxtest::t_failed) {
        EXPECT_FALSE(threw);
        if (awareness) {
          EXPECT_EQ(store.Held(), c_AwareAll);
          // Entry 17 is 2 * 8 + 1, the to end of the last segment. The new M array is empty there,
          // while Z keeps the value it had, 81.
          EXPECT_TRUE(std::isnan(store.Ms()[17]));
          EXPECT_EQ(store.Zs()[17], Z(8, 1));
        } else {
          ExpectConsistent(store);
        }
        break;
      }
      failedOnce = true;
      EXPECT_TRUE(threw);
      EXPECT_EQ(Snapshot(store), before);
      for (const FakeSegment& f : start.objects) EXPECT_EQ(f.references, 1);
      // A failed edit may neither keep nor release an incoming object: the caller still owns its
      // reference.
      for (const FakeSegment& f : incoming.objects) EXPECT_EQ(f.references, 1);
    }
    EXPECT_TRUE(failedOnce) << edit.name << " allocates nothing: the case tests nothing";
  }
}

// Removals only free: with every allocation failing they still complete, so a caller can undo
// an insertion or drop a range after a step that cannot be taken back.
TEST(PartStore, RemovalsNeverAllocate) {
  Segments start{{0, 'L'}, {1, 'A'}, {2, 'V'}, {3, 'L'}, {4, 'B'}, {5, 'V'}, {6, 'L'}, {7, 'E'}, {8, 'V'}};
  PartStore store(c_AwareAll);
  store.Replace(0, 0, *start);
  vxtest::t_failed = false;
  vxtest::t_allocationsLeft = 0;
  bool threw = false;
  try {
    // Traced by label: this leaves 0 3 4B 5V 6 7E 8V, the next call takes 7E and 8V, and the last
    // takes 0. The objects are those at 2, 5 and 8, so only the middle one keeps its reference.
    store.Replace(1, 2, SegmentRun{});                // a curve and a live object from the middle
    store.Replace(store.Count() - 2, 2, SegmentRun{});  // from the end
    store.Replace(0, 1, SegmentRun{});
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  vxtest::t_allocationsLeft = -1;
  EXPECT_FALSE(threw);
  EXPECT_FALSE(vxtest::t_failed);
  EXPECT_EQ(Describe(store), "3 4B 5V 6");
  ExpectConsistent(store);
  EXPECT_EQ(start.objects[0].references, 0);
  EXPECT_EQ(start.objects[1].references, 1);
  EXPECT_EQ(start.objects[2].references, 0);
}

TEST(PartStore, TheViewReadsRecordsInPlaceAndLiveObjectsThroughThemselves) {
  Segments run{{0, 'L'}, {1, 'A'}, {2, 'V'}, {3, 'L'}};
  FakeForeign foreign;
  PartStore store(c_AwareZ | c_AwareM);
  store.Replace(0, 0, *run);
  foreign.ends = Labelled(4);
  foreign.attrs[0] = {Z(4, 0), M(4, 0), 77};
  foreign.attrs[1] = {Z(4, 1), M(4, 1), 78};
  IncomingSpecial special;
  special.kind = SegKind::Line;
  // A foreign segment has no ends in place to point at, so that pointer is null and the adapter
  // comes last. The run's own ends supply the store's record.
  special.live = {&foreign, &c_foreignOps, nullptr, nullptr, &foreign};
  SegmentRun one;
  one.count = 1;
  const Ends snapshot = Labelled(4);
  one.ends = &snapshot;
  one.specials = &special;
  one.specialCount = 1;
  store.Replace(4, 0, one);
  EXPECT_TRUE(store.Specials()[2].Foreign());

  // The object changes after it joined: the view reads it, not the store's stale copy.
  run.objects[0].ends.to = {2.5, 7.0};
  run.objects[0].attrs[1].z = 42.0;

  ViewScratch scratch;
  const PartView v = store.View(scratch);
  ASSERT_EQ(v.segments, 5);
  EXPECT_EQ(v.stride, 2);
  EXPECT_EQ(v.From(3).X, 3.0);
  EXPECT_EQ(v.To(3).Y, 1.0);
  EXPECT_EQ(v.z[v.At(3, 1)], Z(3, 1));
  EXPECT_EQ(v.m[v.At(0, 0)], M(0, 0));
  EXPECT_EQ(v.id, nullptr);
  // The specials are the arc at 1, the live line at 2 and the foreign segment at 4, in the order
  // of their indices.
  ASSERT_EQ(v.specialCount, 3);

  const SpecialView& arc = v.specials[0];
  EXPECT_EQ(arc.index, 1);
  EXPECT_EQ(arc.kind, SegKind::Arc);
  EXPECT_FALSE(arc.live);
  // The same address, not an equal value: the view points at the curve inside the store instead of
  // copying it.
  EXPECT_EQ(arc.value, ValueOf(store.Curve(store.Specials()[0])));
  EXPECT_EQ(static_cast<const ArcImpl*>(arc.value)->m_from.X, 1.0);
  EXPECT_EQ(arc.attrs[1].m, M(1, 1));

  const SpecialView& line = v.specials[1];
  EXPECT_TRUE(line.live);
  EXPECT_EQ(line.kind, SegKind::Line);
  EXPECT_EQ(line.ends.to.Y, 7.0);
  EXPECT_EQ(line.attrs[1].z, 42.0);
  EXPECT_EQ(line.attrs[0].id, 0) << "the part is not aware of IDs";
  EXPECT_EQ(store.Records()[2].to.Y, 1.0) << "the store's copy is stale";

  const SpecialView& other = v.specials[2];
  EXPECT_EQ(other.foreign, &foreign);
  EXPECT_EQ(other.value, nullptr);
  EXPECT_EQ(other.attrs[0].z, Z(4, 0));
  // The object reports 78 here, but the store is not aware of IDs, so the view gives the empty
  // value.
  EXPECT_EQ(other.attrs[1].id, 0);
  store.Clear();
  EXPECT_EQ(foreign.references, 0);
}

TEST(PartStore, AViewOfManySpecialsAllocatesOnceAndAPlainPartNever) {
  PartStore plain;
  plain.Replace(0, 0, *Segments{{0, 'L'}, {1, 'L'}});
  PartStore curved;
  curved.Replace(0, 0,
                 *Segments{{0, 'A'}, {1, 'B'}, {2, 'E'}, {3, 'A'}, {4, 'B'}, {5, 'E'}, {6, 'A'}, {7, 'B'}, {8, 'E'}});
  ViewScratch scratch;
  vxtest::t_failed = false;
  vxtest::t_allocationsLeft = 0;
  EXPECT_EQ(plain.View(scratch).specialCount, 0);
  // The view needs room for nine specials and may not allocate, so it throws. The same scratch is
  // used again below and must still work after that failure.
  EXPECT_THROW(curved.View(scratch), std::bad_alloc);
  vxtest::t_allocationsLeft = -1;
  const PartView v = curved.View(scratch);
  ASSERT_EQ(v.specialCount, 9);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(v.specials[k].index, k);
    // Each label equals its index, so k is also the X that the special's ends should have.
    EXPECT_EQ(v.specials[k].ends.from.X, k);
  }
}

}  // namespace

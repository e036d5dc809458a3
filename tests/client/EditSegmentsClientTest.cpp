// The segments of an edit-mode polyline or polygon as one flat sequence, through COM only:
// flat indexes across parts (empty and one-point parts included), the receiving part of adds,
// inserts, replaces and sets, removal across parts, and the refusals with their error records,
// which leave the geometry as it was.
#include <string>
#include <vector>

#include "EditSegmentsFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/circulararc.h"

namespace {

using namespace vxtest::client;

// Builds the two shapes the tests count on. In ThreeAndTwo flat indexes 0 to 2 lie in part 0 and 3
// to 4 in part 1, so flat index 3 is index 0 of part 1. The builders return a new geometry on each
// call, so a test may change its own without touching another's.
class EditSegmentsClient : public EditCollectionsClient {
 protected:
  // Part 0: (0,0)..(3,0), 3 lines; part 1: (0,1)..(2,1), 2 lines.
  ComPtr<ISegmentCollection> ThreeAndTwo() { return As<ISegmentCollection>(Polyline({Row(3, 0), Row(2, 1)}).Get()); }
  // Parts of 2 lines, none, one point, 1 line.
  ComPtr<ISegmentCollection> WithHollowParts() {
    // The empty part and the one-point part take up no flat index: 0 and 1 come from the first
    // row, and 2 is the line of the last row, starting at (0,3).
    return As<ISegmentCollection>(Polyline({Row(2, 0), {}, {{7, 7}}, Row(1, 3)}).Get());
  }
  // A failed lookup is recorded with EXPECT, because the fatal ASSERT forms only work in functions
  // that return void. The caller therefore goes on after a failure.
  static ComPtr<ISegment> Segment(ISegmentCollection* c, LONG i) {
    ComPtr<ISegment> s;
    EXPECT_EQ(c->get_Segment(i, s.Address()), S_OK) << "segment " << i;
    return s;
  }
};

TEST_F(EditSegmentsClient, FlatIndexesNameTheSegmentsOfAllPartsInOrder) {
  struct Case {
    const char* name;
    bool hollow;
    LONG index;
    WKSPoint from;  // of the segment found
    HRESULT hr;
  };
  // Five segments make 0 to 4 valid and -1 another name for 4. Index 5 and -2 are the nearest
  // values on either side that must be refused.
  const Case cases[] = {
      {"first", false, 0, {0, 0}, S_OK},
      {"last of part 0", false, 2, {2, 0}, S_OK},
      {"first of part 1", false, 3, {0, 1}, S_OK},
      {"-1 is the last of the last part", false, -1, {1, 1}, S_OK},
      {"one past the end", false, 5, {}, VX_E_INDEX_OUT_OF_RANGE},
      {"below -1", false, -2, {}, VX_E_INDEX_OUT_OF_RANGE},
      {"empty and one-point parts hold none", true, 2, {0, 3}, S_OK},
      {"-1 past hollow parts", true, -1, {0, 3}, S_OK},
      {"hollow total", true, 3, {}, VX_E_INDEX_OUT_OF_RANGE},
  };
  ComPtr<ISegmentCollection> plain = ThreeAndTwo(), hollow = WithHollowParts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ISegmentCollection* g = c.hollow ? hollow.Get() : plain.Get();
    ComPtr<ISegment> s;
    HRESULT hr = g->get_Segment(c.index, s.Address());
    // A refusal must also leave the out pointer null, so that a caller cannot take a leftover
    // pointer for a segment.
    if (c.hr != S_OK) {
      EXPECT_TRUE(Failed(hr, c.hr, IID_ISegmentCollection));
      EXPECT_FALSE(s);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(Same(From(s.Get()), c.from));
  }
  // The start value -1 and the two different totals, 5 and 3, make sure that a call which writes
  // nothing cannot pass on an old value.
  LONG n = -1;
  EXPECT_EQ(plain->get_SegmentCount(&n), S_OK);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(hollow->get_SegmentCount(&n), S_OK);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(plain->get_SegmentCount(nullptr), E_POINTER);
  ComPtr<ISegment> s;
  EXPECT_EQ(plain->get_Segment(0, nullptr), E_POINTER);
}

// Lookup by flat index gives the part's own segment object, not a copy: flat 4 is index 4 - 3 = 1
// of part 1, and both routes must return the same pointer. Editing a segment through the flat
// sequence relies on this.
TEST_F(EditSegmentsClient, SegmentsHandedOutAreThePartsOwn) {
  ComPtr<ISegmentCollection> g = ThreeAndTwo();
  ComPtr<ISegment> flat = Segment(g.Get(), 4);
  ComPtr<ISegment> own;
  EXPECT_EQ(As<ISegmentCollection>(PartOf(g.Get(), 1).Get())->get_Segment(1, own.Address()), S_OK);
  EXPECT_EQ(flat.Get(), own.Get());

  // QuerySegments writes plain pointers that each carry a reference for the caller. Attach takes
  // that reference over, so the smart pointers release it when the test ends.
  ComPtr<ISegment> batch[3];
  ISegment* out[3] = {};
  // The three entries cross the part boundary: flat 2 starts at (2,0) in part 0, then 3 and 4
  // start at (0,1) and (1,1) in part 1.
  EXPECT_EQ(g->QuerySegments(2, 3, out), S_OK);
  for (int i = 0; i < 3; ++i) batch[i].Attach(out[i]);
  EXPECT_TRUE(Same(From(batch[0].Get()), {2, 0}));
  EXPECT_TRUE(Same(From(batch[1].Get()), {0, 1}));
  EXPECT_EQ(batch[2].Get(), own.Get());
}

// The index is checked strictly but the count is clipped: 10 from index 0 gives the five segments
// there are, and -1 means all that remain. RemoveSegments differs here, as it refuses a count that
// runs past the end.
TEST_F(EditSegmentsClient, QuerySegmentsRunsAcrossPartsAndStopsAtTheEnd) {
  struct Case {
    const char* name;
    bool hollow;
    LONG index, count;
    std::vector<WKSPoint> froms;
    HRESULT hr;
  };
  const Case cases[] = {
      {"a count past the end fills what there is", false, 0, 10, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, S_OK},
      {"-1 count from an index", false, 3, -1, {{0, 1}, {1, 1}}, S_OK},
      {"-1 index is the last", false, -1, 1, {{1, 1}}, S_OK},
      {"zero count", false, 1, 0, {}, S_OK},
      {"past hollow parts", true, 0, -1, {{0, 0}, {1, 0}, {0, 3}}, S_OK},
      {"index past the end", false, 5, 1, {}, VX_E_INDEX_OUT_OF_RANGE},
      {"index below -1", false, -3, 1, {}, VX_E_INDEX_OUT_OF_RANGE},
  };
  ComPtr<ISegmentCollection> plain = ThreeAndTwo(), hollow = WithHollowParts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twelve null entries are more than any case asks for, so entries the call leaves alone stay
    // null and the non-null ones can be counted.
    ISegment* out[12] = {};
    HRESULT hr = (c.hollow ? hollow : plain)->QuerySegments(c.index, c.count, out);
    EXPECT_TRUE(Answered(hr, c.hr, IID_ISegmentCollection));
    size_t filled = 0;
    for (ISegment* s : out)
      if (s) {
        // The bound check keeps a surplus entry from reading past the expected list. It is still
        // counted, and the size comparison after the loop then fails.
        if (filled < c.froms.size()) {
          EXPECT_TRUE(Same(From(s), c.froms[filled])) << "entry " << filled;
        }
        ++filled;
        s->Release();
      }
    EXPECT_EQ(filled, c.froms.size());
  }
  EXPECT_EQ(plain->QuerySegments(0, 1, nullptr), E_POINTER);
}

// Where one segment goes: (part, index in part) of the new segment, by the position given.
TEST_F(EditSegmentsClient, AddSegmentPlacesByFlatPositionInsideOnePart) {
  // The positions come as VARIANTs, so the cases also cover conversion: the text "3" acts as 3,
  // the double 2.0 as 2, and a freshly initialised VARIANT, which is empty, as 0.
  VARIANT missing = Missing(), text = TextOf(L"3"), empty;
  VariantInit(&empty);
  VARIANT real;
  VariantInit(&real);
  V_VT(&real) = VT_R8;
  V_R8(&real) = 2.0;
  VARIANT before3 = I4(3), after2 = I4(2), before0 = I4(0), beforeLast = I4(-1), after3 = I4(3);
  struct Case {
    const char* name;
    VARIANT* before;
    VARIANT* after;
    LONG part, index;
  };
  // "Before 3" and "after 2" name the same gap in the flat order but different parts: the first
  // gives index 0 of part 1, the second index 3 of part 0. The segment named by the position
  // decides which part receives. Before -1 is an append, giving index 2 of part 1, and not a place
  // in front of the last segment.
  const Case cases[] = {
      {"before the first of part 1 starts part 1", &before3, nullptr, 1, 0},
      {"after the last of part 0 ends part 0", nullptr, &after2, 0, 3},
      {"after the first of part 1", nullptr, &after3, 1, 1},
      {"before 0", &before0, nullptr, 0, 0},
      {"neither appends to the last part", nullptr, nullptr, 1, 2},
      {"missing arguments are neither", &missing, &missing, 1, 2},
      {"before -1 appends to the last part", &beforeLast, nullptr, 1, 2},
      {"an empty VARIANT is 0", &empty, nullptr, 0, 0},
      {"text converts", &text, nullptr, 1, 0},
      {"a double converts", nullptr, &real, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegmentCollection> g = ThreeAndTwo();
    ComPtr<ISegment> s = Line(50, 50, 51, 51);
    ASSERT_EQ(g->AddSegment(s.Get(), c.before, c.after), S_OK);
    // Only the receiving part may grow: {4, 2} when it is part 0, {3, 3} when it is part 1.
    EXPECT_EQ(SegmentCounts(g.Get()), (std::vector<LONG>{c.part == 0 ? 4 : 3, c.part == 1 ? 3 : 2}));
    ComPtr<ISegment> at;
    EXPECT_EQ(As<ISegmentCollection>(PartOf(g.Get(), c.part).Get())->get_Segment(c.index, at.Address()), S_OK);
    // Comparing pointers shows that the geometry holds the very object it was given.
    EXPECT_EQ(at.Get(), s.Get());
  }
  // The cases hold a pointer to this VARIANT, so it is cleared only after the loop has used it.
  VariantClear(&text);
}

TEST_F(EditSegmentsClient, AddSegmentRefusalsChangeNothingAndLeaveNoPart) {
  // Position 5 equals the segment count of ThreeAndTwo, so it is the first one out of range there,
  // and it is out of range for the empty polyline as well.
  VARIANT one = I4(1), far = I4(5), word = TextOf(L"three");
  struct Case {
    const char* name;
    VARIANT* before;
    VARIANT* after;
    bool nullSegment;
    HRESULT hr;
    bool record;
  };
  const Case cases[] = {
      {"both positions", &one, &one, false, DISP_E_BADPARAMCOUNT, true},
      {"position out of range", &far, nullptr, false, VX_E_INDEX_OUT_OF_RANGE, true},
      {"position not a number", &word, nullptr, false, DISP_E_TYPEMISMATCH, true},
      {"no segment", nullptr, nullptr, true, E_POINTER, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refusal also runs on an empty polyline. An add that succeeds there needs a new part, so
    // a refused one must not leave that part behind.
    for (bool startEmpty : {false, true}) {
      ComPtr<ISegmentCollection> g =
          startEmpty ? As<ISegmentCollection>(Polyline({}).Get()) : ThreeAndTwo();
      ComPtr<ISegment> s = Line(50, 50, 51, 51);
      HRESULT hr = g->AddSegment(c.nullSegment ? nullptr : s.Get(), c.before, c.after);
      // The null segment answers with a bare E_POINTER, for which only the code is compared. The
      // other refusals are also checked for their error record.
      if (c.record)
        EXPECT_TRUE(Failed(hr, c.hr, IID_ISegmentCollection));
      else
        EXPECT_EQ(hr, c.hr);
      const std::vector<LONG> unchanged = startEmpty ? std::vector<LONG>{} : std::vector<LONG>{3, 2};
      EXPECT_EQ(SegmentCounts(g.Get()), unchanged);
    }
  }
  VariantClear(&word);
}

// Appending to an empty geometry creates one part, and later appends go on filling the last part,
// wherever the new segments lie.
TEST_F(EditSegmentsClient, AppendsGoToTheLastPartOrToOneNewPart) {
  ComPtr<ISegmentCollection> g = As<ISegmentCollection>(Polyline({}).Get());
  ComPtr<ISegment> first = Line(0, 0, 1, 0), far = Line(100, 100, 101, 100);
  ISegment* one[1] = {first.Get()};
  ASSERT_EQ(g->AddSegments(1, one), S_OK);
  one[0] = far.Get();
  ASSERT_EQ(g->AddSegments(1, one), S_OK);  // a gap does not start a part
  EXPECT_EQ(SegmentCounts(g.Get()), (std::vector<LONG>{2}));

  ComPtr<ISegmentCollection> h = ThreeAndTwo();
  // The source's own division into parts is not carried over: its 3 + 2 segments all join the last
  // part, which grows from 2 to 7.
  ASSERT_EQ(h->AddSegmentCollection(ThreeAndTwo().Get()), S_OK);
  EXPECT_EQ(SegmentCounts(h.Get()), (std::vector<LONG>{3, 7}));

  // A refused append leaves no part behind.
  ComPtr<ISegmentCollection> e = As<ISegmentCollection>(Polyline({}).Get());
  EXPECT_EQ(e->AddSegments(1, nullptr), E_POINTER);
  EXPECT_EQ(e->AddSegmentCollection(nullptr), E_POINTER);
  EXPECT_EQ(Parts(e.Get()), 0);
}

// An insert goes into the part that holds the segment at the index, in front of that segment.
// Index 3 therefore starts part 1 and does not extend part 0.
TEST_F(EditSegmentsClient, InsertsLandInThePartTheIndexNames) {
  struct Case {
    const char* name;
    bool emptyGeometry;
    int form;  // 0 InsertSegments, 1 InsertSegmentCollection, 2 InsertSegmentCollectionEx (source's second only)
    LONG index;
    std::vector<LONG> counts;
    LONG part, at;  // where the inserted segment is found
    HRESULT hr;
  };
  // The end has to be written as -1: index 5, equal to the count, is refused although -1 appends.
  // An empty geometry has no index to check, so even 7 is accepted and the segments form its first
  // part.
  const Case cases[] = {
      {"at the first of part 1 starts part 1", false, 0, 3, {3, 3}, 1, 0, S_OK},
      {"inside part 0", false, 1, 1, {4, 2}, 0, 1, S_OK},
      {"-1 appends to the last part", false, 2, -1, {3, 3}, 1, 2, S_OK},
      {"an empty geometry appends whatever the index", true, 0, 7, {1}, 0, 0, S_OK},
      {"an empty geometry appends the collection", true, 1, 7, {1}, 0, 0, S_OK},
      {"an empty geometry takes the range at 0", true, 2, 7, {1}, 0, 0, S_OK},
      {"the end is no index", false, 0, 5, {3, 2}, -1, -1, VX_E_INDEX_OUT_OF_RANGE},
      {"below -1", false, 2, -2, {3, 2}, -1, -1, VX_E_INDEX_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegmentCollection> g = c.emptyGeometry ? As<ISegmentCollection>(Polyline({}).Get()) : ThreeAndTwo();
    ComPtr<ISegment> s = Line(50, 50, 51, 51);
    ComPtr<ISegmentCollection> source = As<ISegmentCollection>(Polyline({}).Get());
    // The range form gets a decoy segment first, which puts the wanted one at index 1 of the
    // source. A call that ignored the start of the range would insert the decoy and fail the
    // pointer check below.
    if (c.form == 2) {
      ASSERT_EQ(source->AddSegment(Line(60, 60, 61, 61).Get(), nullptr, nullptr), S_OK);
    }
    ASSERT_EQ(source->AddSegment(s.Get(), nullptr, nullptr), S_OK);
    ISegment* one[1] = {s.Get()};
    HRESULT hr = c.form == 0   ? g->InsertSegments(c.index, 1, one)
                 : c.form == 1 ? g->InsertSegmentCollection(c.index, source.Get())
                               : g->InsertSegmentCollectionEx(c.index, 1, 1, source.Get());
    if (c.hr != S_OK) {
      EXPECT_TRUE(Failed(hr, c.hr, IID_ISegmentCollection));
    } else {
      ASSERT_EQ(hr, S_OK);
    }
    EXPECT_EQ(SegmentCounts(g.Get()), c.counts);
    // Refused cases carry -1 as part, since there is no inserted segment to look up.
    if (c.part < 0) continue;
    ComPtr<ISegment> at;
    EXPECT_EQ(As<ISegmentCollection>(PartOf(g.Get(), c.part).Get())->get_Segment(c.at, at.Address()), S_OK);
    EXPECT_EQ(at.Get(), s.Get());
  }
}

// The index picks one part and the whole replacement happens there: the segments going away must
// all lie in it, while any number may come in.
TEST_F(EditSegmentsClient, ReplacesStayInsideTheMappedPart) {
  ComPtr<ISegmentCollection> g = ThreeAndTwo();
  ComPtr<ISegment> s = Line(50, 50, 51, 51), t = Line(51, 51, 52, 52);
  ISegment* two[2] = {s.Get(), t.Get()};
  // New count before the going-away count: one segment of part 1 makes room for two.
  ASSERT_EQ(g->ReplaceSegments(3, 2, 1, two), S_OK);
  // Part 1 had two segments, lost one and gained two: 2 - 1 + 2 = 3.
  EXPECT_EQ(SegmentCounts(g.Get()), (std::vector<LONG>{3, 3}));
  EXPECT_EQ(Segment(g.Get(), 3).Get(), s.Get());
  EXPECT_EQ(Segment(g.Get(), 4).Get(), t.Get());

  // A going-away count is not spread over parts: the part refuses, nothing changes.
  const std::vector<Points> before = Vertices(g.Get());
  // From flat 2 only one segment is left in part 0, so taking away two is refused even though part
  // 1 has more. In the second call the geometry holds 3 + 3 segments, which makes 6 one past the
  // end.
  EXPECT_TRUE(Failed(g->ReplaceSegments(2, 1, 2, two), VX_E_INDEX_OUT_OF_RANGE, IID_ISegmentCollection));
  EXPECT_TRUE(Failed(g->ReplaceSegmentCollection(6, 0, ThreeAndTwo().Get()), VX_E_INDEX_OUT_OF_RANGE,
                     IID_ISegmentCollection));
  EXPECT_TRUE(Same(Vertices(g.Get()), before)) << Text(Vertices(g.Get()));

  // All three segments of part 0 give way to the five of the source, so part 0 ends with 5 and
  // part 1 keeps its 3.
  ASSERT_EQ(g->ReplaceSegmentCollection(0, 3, ThreeAndTwo().Get()), S_OK);
  EXPECT_EQ(SegmentCounts(g.Get()), (std::vector<LONG>{5, 3}));

  // On an empty geometry the first part takes the call as given.
  ComPtr<ISegmentCollection> e = As<ISegmentCollection>(Polyline({}).Get());
  // Nothing can go away from an empty geometry, so a going-away count of 0 is accepted and a count
  // of 1 is refused, without leaving a part.
  ASSERT_EQ(e->ReplaceSegments(0, 2, 0, two), S_OK);
  EXPECT_EQ(SegmentCounts(e.Get()), (std::vector<LONG>{2}));
  ComPtr<ISegmentCollection> f = As<ISegmentCollection>(Polyline({}).Get());
  EXPECT_TRUE(Failed(f->ReplaceSegments(0, 2, 1, two), VX_E_INDEX_OUT_OF_RANGE, IID_ISegmentCollection));
  EXPECT_EQ(Parts(f.Get()), 0);
}

// A set replaces the segments of all parts and leaves a single part, whatever the number of parts
// before it.
TEST_F(EditSegmentsClient, SetsLeaveOnePart) {
  ComPtr<ISegment> s = Line(0, 0, 1, 0), t = Line(1, 0, 1, 1);
  ISegment* two[2] = {s.Get(), t.Get()};

  ComPtr<ISegmentCollection> three = As<ISegmentCollection>(Polyline({Row(1, 0), Row(2, 1), Row(1, 2)}).Get());
  ASSERT_EQ(three->SetSegments(2, two), S_OK);
  EXPECT_EQ(SegmentCounts(three.Get()), (std::vector<LONG>{2}));
  EXPECT_EQ(Segment(three.Get(), 1).Get(), t.Get());

  // One part stays the same part object.
  ComPtr<ISegmentCollection> single = As<ISegmentCollection>(Polyline({Row(4, 0)}).Get());
  // Holding this reference keeps the old part alive, so a new part cannot turn up at the same
  // address and pass the comparison by chance.
  ComPtr<IGeometry> kept = PartOf(single.Get(), 0);
  ASSERT_EQ(single->SetSegments(2, two), S_OK);
  EXPECT_EQ(PartOf(single.Get(), 0).Get(), kept.Get());
  EXPECT_EQ(SegmentCounts(single.Get()), (std::vector<LONG>{2}));

  // A geometry set from itself keeps every segment, in one part.
  ComPtr<ISegmentCollection> self = ThreeAndTwo();
  // Source and target are the same object, so its segments have to be gathered before its parts
  // are emptied. Otherwise the result would hold fewer than 3 + 2 = 5.
  ASSERT_EQ(self->SetSegmentCollection(self.Get()), S_OK);
  EXPECT_EQ(SegmentCounts(self.Get()), (std::vector<LONG>{5}));

  ComPtr<ISegmentCollection> none = As<ISegmentCollection>(Polyline({}).Get());
  ASSERT_EQ(none->SetSegmentCollection(ThreeAndTwo().Get()), S_OK);
  EXPECT_EQ(SegmentCounts(none.Get()), (std::vector<LONG>{5}));

  // A refused set leaves the parts as they were.
  ComPtr<ISegmentCollection> refused = ThreeAndTwo();
  // The null comes second, after a valid entry. A set that worked entry by entry would already
  // have changed the geometry when it met the null.
  ISegment* holed[2] = {s.Get(), nullptr};
  EXPECT_EQ(refused->SetSegments(2, holed), E_POINTER);
  EXPECT_EQ(refused->SetSegmentCollection(nullptr), E_POINTER);
  EXPECT_EQ(SegmentCounts(refused.Get()), (std::vector<LONG>{3, 2}));
}

// Removal works on the flat sequence and may span parts, unlike a replace. Parts left without
// segments go, and a refused range removes nothing at all.
TEST_F(EditSegmentsClient, RemoveSegmentsRemovesAcrossPartsAndDropsEmptiedParts) {
  struct Case {
    const char* name;
    bool hollow;
    LONG index, count;
    std::vector<LONG> counts;
    HRESULT hr;
  };
  // Index 2 with count 2 takes flat 2 and 3, one from each part, leaving {2, 1}. Here index -1
  // stands for the position after the last segment, so it allows a count of 0 but not 1. Count -1
  // means up to the end, and other negative counts are refused.
  const Case cases[] = {
      {"part 0 whole", false, 0, 3, {2}, S_OK},
      {"the tail of part 0 keeps its head", false, 1, 2, {1, 2}, S_OK},
      {"across the part boundary", false, 2, 2, {2, 1}, S_OK},
      {"to the end", false, 1, -1, {1}, S_OK},
      {"everything", false, 0, -1, {}, S_OK},
      {"part 1 whole", false, 3, 2, {3}, S_OK},
      {"nothing", false, 1, 0, {3, 2}, S_OK},
      {"-1 is the end", false, -1, 0, {3, 2}, S_OK},
      {"hollow parts met on the way go", true, 1, 2, {1}, S_OK},
      {"a count past the end removes nothing", false, 4, 2, {3, 2}, VX_E_INDEX_OUT_OF_RANGE},
      {"a count past the end from part 0", false, 1, 9, {3, 2}, VX_E_INDEX_OUT_OF_RANGE},
      {"past -1 nothing is left", false, -1, 1, {3, 2}, VX_E_INDEX_OUT_OF_RANGE},
      {"index past the end", false, 5, 0, {3, 2}, VX_E_INDEX_OUT_OF_RANGE},
      {"index below -1", false, -2, 1, {3, 2}, VX_E_INDEX_OUT_OF_RANGE},
      {"negative count", false, 1, -2, {3, 2}, VX_E_INDEX_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegmentCollection> g = c.hollow ? WithHollowParts() : ThreeAndTwo();
    HRESULT hr = g->RemoveSegments(c.index, c.count, VARIANT_FALSE);
    EXPECT_TRUE(Answered(hr, c.hr, IID_ISegmentCollection));
    EXPECT_EQ(SegmentCounts(g.Get()), c.counts);
  }
}

TEST_F(EditSegmentsClient, RemoveSegmentsClosesTheGapInsideAPart) {
  ComPtr<ISegmentCollection> g = As<ISegmentCollection>(Polyline({Row(3, 0), {{0, 5}, {0, 6}, {2, 6}, {2, 8}}}).Get());
  // Flat 4 is index 1 of part 1, the line from (0,6) to (2,6). Its neighbours end and start at
  // those two points, so closing the gap joins them at (1,6) and the part goes from four vertices
  // to three.
  ASSERT_EQ(g->RemoveSegments(4, 1, VARIANT_TRUE), S_OK);
  const std::vector<Points> v = Vertices(g.Get());
  ASSERT_EQ(v.size(), 2u);
  ASSERT_EQ(v[1].size(), 3u);
  // The neighbours meet halfway across the gap the middle segment leaves.
  EXPECT_TRUE(Same(v[1][1], {1, 6})) << Text(v);
  // Part 0 keeps its four vertices, as closing a gap only touches the part that lost the segment.
  EXPECT_EQ(v[0].size(), 4u);
}

// A polygon's parts are its rings: each counts its closing segment, and a ring emptied whole goes.
TEST_F(EditSegmentsClient, RingsArePartsOfTheFlatSequence) {
  ComPtr<ISegmentCollection> g =
      As<ISegmentCollection>(Polygon({{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{10, 0}, {10, 2}, {12, 0}}}).Get());
  LONG n = 0;
  EXPECT_EQ(g->get_SegmentCount(&n), S_OK);
  // The four-point ring gives 4 segments and the three-point ring 3, with the closing ones
  // included. Flat 3 therefore runs back to (0,0), and flat 4 starts the second ring at (10,0).
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(Same(To(Segment(g.Get(), 3).Get()), {0, 0}));
  EXPECT_TRUE(Same(From(Segment(g.Get(), 4).Get()), {10, 0}));
  ComPtr<ISegment> s = Line(10, 0, 11, -1);
  VARIANT before = I4(4);
  ASSERT_EQ(g->AddSegment(s.Get(), &before, nullptr), S_OK);
  EXPECT_EQ(SegmentCounts(g.Get()), (std::vector<LONG>{4, 4}));
  // Segments 0 to 3 are the whole first ring. Once it is dropped, the second ring moves up and the
  // segment added at its start becomes flat 0.
  ASSERT_EQ(g->RemoveSegments(0, 4, VARIANT_FALSE), S_OK);
  EXPECT_EQ(SegmentCounts(g.Get()), (std::vector<LONG>{4}));
  EXPECT_EQ(Segment(g.Get(), 0).Get(), s.Get());
}

// The result code itself carries the answer, S_OK for yes and S_FALSE for no, which is why a null
// out pointer is accepted. S_FALSE counts as success, so a SUCCEEDED test cannot tell the two
// apart.
TEST_F(EditSegmentsClient, NonLinearSegmentsAreFoundInAnyPart) {
  ComPtr<ISegmentCollection> lines = WithHollowParts();
  // Starting from VARIANT_TRUE shows that the call really writes the "no".
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(lines->HasNonLinearSegments(&answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(lines->HasNonLinearSegments(nullptr), S_FALSE);

  ComPtr<IConstructCircularArc> arc = New<IConstructCircularArc>(CLSID_CircularArc);
  ASSERT_EQ(arc->ConstructThreePoints(PointAt(0, 3).Get(), PointAt(1, 4).Get(), PointAt(2, 3).Get(), VARIANT_FALSE),
            S_OK);
  ComPtr<ISegmentCollection> curved = WithHollowParts();
  // The arc is appended to the last part, behind the straight lines and the hollow parts, so a
  // search that stopped at the first part would miss it.
  ASSERT_EQ(curved->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(curved->HasNonLinearSegments(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_EQ(curved->HasNonLinearSegments(nullptr), S_OK);
}

// A caller that moves a segment it was handed says so; the cached extent then follows.
TEST_F(EditSegmentsClient, SegmentsChangedDropsWhatWasCached) {
  ComPtr<ISegmentCollection> g = ThreeAndTwo();
  ComPtr<IEnvelope> box;
  // This first request is needed so that an extent has been worked out before the segment moves.
  // Without it the later check would not show that an old extent is dropped.
  ASSERT_EQ(As<IGeometry>(g.Get())->get_Envelope(box.Address()), S_OK);
  double xmax = 0;
  box->get_XMax(&xmax);
  EXPECT_EQ(xmax, 3);
  ComPtr<ISegment> last = Segment(g.Get(), 2);
  // The end of part 0 moves from (3,0) to (9,0) through the segment itself, not through the
  // collection, so SegmentsChanged has to be called afterwards.
  ASSERT_EQ(last->put_ToPoint(PointAt(9, 0).Get()), S_OK);
  ASSERT_EQ(g->SegmentsChanged(), S_OK);
  ASSERT_EQ(As<IGeometry>(g.Get())->get_Envelope(box.Address()), S_OK);
  box->get_XMax(&xmax);
  EXPECT_EQ(xmax, 9);
}

// Empty Zs at a vertex two segments of a part share take the other side's value; parts do
// not lend each other values.
TEST_F(EditSegmentsClient, SynchronizeEmptyAttributesFillsSharedVerticesPartByPart) {
  // The two rows of ThreeAndTwo, Z aware, every Z empty.
  vxtest::Form f;
  f.type = 10;
  // Entries are the first vertex of each part: part 0 has vertices 0 to 3 and part 1 has 4 to 6,
  // seven in all, matching the X,Y pairs and the seven Zs below.
  f.parts = {0, 4};
  f.xy = {0, 0, 1, 0, 2, 0, 3, 0, 0, 1, 1, 1, 2, 1};
  f.box[2] = 3;
  f.box[3] = 1;
  f.z = true;
  // NaN marks a Z as empty, for the range as well as for each vertex.
  f.zRange[0] = f.zRange[1] = NAN;
  f.zs.assign(7, NAN);
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<ISegmentCollection> g = As<ISegmentCollection>(shape.Get());
  ASSERT_EQ(As<IPolycurve>(g.Get()) ? S_OK : E_NOINTERFACE, S_OK);  // edit mode
  ComPtr<IPoint> high = PointAt(1, 0);
  ASSERT_EQ(As<IZAware>(high.Get())->put_ZAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(high->put_Z(5), S_OK);
  // Only the end of segment 0 receives Z 5. Segment 1 starts at the same vertex (1,0) with an
  // empty Z, and this is the gap the synchronizing has to fill.
  ASSERT_EQ(Segment(g.Get(), 0)->put_ToPoint(high.Get()), S_OK);
  ComPtr<IPoint> end = PointAt(3, 0);
  ASSERT_EQ(As<IZAware>(end.Get())->put_ZAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(end->put_Z(8), S_OK);
  // Z 8 goes on the last vertex of part 0. Segment 3 comes next in flat order but starts part 1 at
  // (0,1), so a fill that ignored part boundaries would wrongly pass 8 on to it.
  ASSERT_EQ(Segment(g.Get(), 2)->put_ToPoint(end.Get()), S_OK);
  ASSERT_EQ(g->SynchronizeEmptyAttributes(), S_OK);

  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  double z = 0;
  ASSERT_EQ(Segment(g.Get(), 1)->QueryFromPoint(p.Get()), S_OK);
  p->get_Z(&z);
  EXPECT_EQ(z, 5);
  // The point is reused and still holds 5 from the query before, so NaN here shows that the empty
  // Z was really read from segment 3.
  ASSERT_EQ(Segment(g.Get(), 3)->QueryFromPoint(p.Get()), S_OK);
  p->get_Z(&z);
  EXPECT_TRUE(std::isnan(z));
}

TEST_F(EditSegmentsClient, TheSegmentWalkVisitsEverySegmentInFlatOrder) {
  ComPtr<ISegmentCollection> g = WithHollowParts();
  EXPECT_EQ(g->get_EnumSegments(nullptr), E_POINTER);
  ComPtr<IEnumSegment> walk;
  HRESULT hr = g->get_EnumSegments(walk.Address());
  if (hr == E_OUTOFMEMORY) GTEST_SKIP() << "the walker over all parts is not in this build";
  ASSERT_EQ(hr, S_OK);
  // These are bare addresses without references. They are only compared with the geometry's own
  // segments, never called through.
  std::vector<ISegment*> seen;
  ComPtr<ISegment> s;
  LONG part = -1, index = -1;
  while (walk->Next(s.Address(), &part, &index) == S_OK) seen.push_back(s.Get());
  // The size check is fatal because the loop after it indexes the vector up to 2.
  ASSERT_EQ(seen.size(), 3u);
  for (LONG i = 0; i < 3; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], Segment(g.Get(), i).Get());
}

}  // namespace

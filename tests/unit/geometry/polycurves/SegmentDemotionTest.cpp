// Slots that went back to records: an object made for get_Segment (or handed in) that nobody but
// the path holds any more, and whose state a record holds, becomes a record at the path's next
// edit; what a client holds, and what a record cannot hold, stays the object it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "PathCoreFixture.h"
#include "client/AllocationHooks.h"
#include "framework/NumericConstants.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/FakeSegment.h"

using KOVA::NumericConstants;

using KOVA::ComPtr;

namespace {

using KOVA::PathBase;
using vxtest::polycurves::PathHeld;

// A segment's state with its spatial reference told apart by object: a demoted slot's new object
// must take the path's own.
std::string DemotionStateOf(ISegment* s) {
  return vxtest::polycurves::SegmentStateOf(s, vxtest::polycurves::SpatialReferenceShown::Identity);
}

constexpr double c_DemotionNaN = NumericConstants::TheNaN;
constexpr uint8_t c_DemotionZMID = kovaAttrZ | kovaAttrM | kovaAttrPointID;

// Every segment's state, each asked through get_Segment (which promotes it) and released.
std::vector<std::string> PromoteAndRead(PathBase* path) {
  std::vector<std::string> states;
  for (LONG i = 0; i < path->SegmentCount(); ++i) {
    ComPtr<ISegment> s;
    EXPECT_EQ(path->get_Segment(i, s.Address()), S_OK);
    states.push_back(DemotionStateOf(s.Get()));
  }
  return states;
}

size_t LiveSlots(const PathBase& path) {
  size_t n = 0;
  for (const KOVA::PolyCore::Special& s : path.Store().Specials()) n += s.Live();
  return n;
}

// A line of the library's own, the caller's one reference.
ComPtr<ISegment> OwnLine(WKSPoint from, WKSPoint to) {
  ComPtr<ISegment> s;
  s.Attach(static_cast<ITopologicalSegment2*>(new KOVA::Line(from, to, nullptr)));
  return s;
}

// 3 points that carry the fixture's curve records at vertex 1, then a zigzag: 41 segments.
std::vector<WKSPoint> DemotionPoints(WKSPoint curveTo) {
  std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, curveTo};
  for (int i = 0; i < 39; ++i) pts.push_back({6.0 - 1.5 * i, (i % 2) ? 24.25 : 22.5});
  return pts;
}

struct HeldSr {
  FakeSpatialReference* sr = new FakeSpatialReference;
  HeldSr() = default;
  HeldSr(const HeldSr&) = delete;
  HeldSr& operator=(const HeldSr&) = delete;
  ~HeldSr() { static_cast<ISpatialReference2*>(sr)->Release(); }
  ISpatialReference* Get() const { return static_cast<ISpatialReference2*>(sr); }
};

// Promoted everywhere, all released, one edit: every slot is a record again (a curve a curve
// record) and answers as its object did, bit for bit.
TEST(SegmentDemotion, UnheldPromotedSlotsBecomeRecordsThatAnswerAsTheirObjects) {
  HeldSr fakeSr;
  std::vector<double> zs(42), ms(42);
  std::vector<LONG> ids(42);
  for (size_t i = 0; i < 42; ++i) {
    zs[i] = i % 5 ? 0.5 * static_cast<double>(i) : c_DemotionNaN;
    ms[i] = 100.0 - static_cast<double>(i);
    ids[i] = static_cast<LONG>(i % 3);
  }
  const std::vector<BYTE> arc = vxtest::polycurves::Entry(1, vxtest::polycurves::ArcRecord());
  const std::vector<BYTE> bezier = vxtest::polycurves::Entry(1, vxtest::polycurves::BezierRecord());
  const std::vector<BYTE> elliptic = vxtest::polycurves::Entry(1, vxtest::polycurves::EllipticArcRecord());
  struct Row {
    const char* name;
    uint8_t flags;
    bool values;
    const std::vector<BYTE>* section;
    WKSPoint curveTo;
    bool sr;
  };
  for (const Row& row : {Row{"lines", 0, false, nullptr, {10, 22}, false},
                         Row{"lines with Z, M and ID", c_DemotionZMID, true, nullptr, {10, 22}, false},
                         Row{"lines in a spatial reference", kovaAttrM, true, nullptr, {10, 22}, true},
                         Row{"an arc", kovaAttrZ, true, &arc, {10, 22}, false},
                         Row{"a Bezier curve", 0, false, &bezier, {10, 22}, false},
                         Row{"an elliptic arc", c_DemotionZMID, true, &elliptic, {10, 21}, true}}) {
    SCOPED_TRACE(row.name);
    const std::vector<WKSPoint> pts = DemotionPoints(row.curveTo);
    PathHeld<> path;
    LONG used = 0;
    ISpatialReference* sr = row.sr ? fakeSr.Get() : nullptr;
    ASSERT_EQ(path->BuildCurves(42, pts.data(), row.values ? zs.data() : nullptr, row.values ? ms.data() : nullptr,
                                row.values ? ids.data() : nullptr, row.flags, 0,
                                row.section ? row.section->data() : nullptr,
                                row.section ? row.section->data() + row.section->size() : nullptr, sr, &used),
              S_OK);
    const std::vector<std::string> before = PromoteAndRead(path.p);
    ASSERT_EQ(LiveSlots(*path.p), 41u);
    ComPtr<ISegment> added = OwnLine(pts.back(), {-60, 0});
    ASSERT_EQ(path->AddSegment(added.Get(), nullptr, nullptr), S_OK);
    // Only the segment the edit brought in, which its caller holds, is an object.
    EXPECT_EQ(LiveSlots(*path.p), 1u);
    EXPECT_EQ(path->Store().Specials().size(), row.section ? 2u : 1u);
    EXPECT_EQ(path->LiveSegmentAt(41), added.Get());
    std::vector<std::string> after = PromoteAndRead(path.p);
    after.pop_back();
    EXPECT_EQ(after, before);
  }
}

// What a client holds is never demoted: get_Segment hands out the object it holds again, a
// segment handed in stays the caller's object, and both outlive the path's content.
TEST(SegmentDemotion, HeldSegmentsStayTheirObjectsAndOutliveThePath) {
  std::vector<WKSPoint> pts;
  std::vector<double> zs;
  for (int i = 0; i < 61; ++i) {
    pts.push_back({1.5 * i, (i % 2) ? 2.25 : -0.5});
    zs.push_back(i);
  }
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(61, pts.data(), zs.data(), nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  std::vector<ComPtr<ISegment>> held;
  std::vector<LONG> heldAt;
  for (LONG i = 0; i < 60; ++i) {
    ComPtr<ISegment> s;
    ASSERT_EQ(path->get_Segment(i, s.Address()), S_OK);
    if (i % 4 == 1) {
      held.push_back(s);
      heldAt.push_back(i);
    }
  }
  ComPtr<ISegment> handedIn = OwnLine(pts.back(), {100, 100});
  ASSERT_EQ(path->AddSegment(handedIn.Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(LiveSlots(*path.p), held.size() + 1);
  for (size_t k = 0; k < held.size(); ++k) {
    ComPtr<ISegment> again;
    ASSERT_EQ(path->get_Segment(heldAt[k], again.Address()), S_OK);
    EXPECT_EQ(again.Get(), held[k].Get()) << "slot " << heldAt[k];
  }
  ComPtr<ISegment> last;
  ASSERT_EQ(path->get_Segment(60, last.Address()), S_OK);
  EXPECT_EQ(last.Get(), handedIn.Get());
  std::vector<std::string> states;
  for (const ComPtr<ISegment>& s : held) states.push_back(DemotionStateOf(s.Get()));
  ASSERT_EQ(path->SetEmpty(), S_OK);
  for (size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(DemotionStateOf(held[k].Get()), states[k]);
    held[k].Get()->AddRef();
    EXPECT_EQ(held[k].Get()->Release(), 1u) << "only the client holds it";
  }
}

// An object whose state no record holds stays an object though nobody else holds it: one
// given its own spatial reference or attributes the part holds no room for, another maker's.
TEST(SegmentDemotion, ObjectsNoRecordStandsForStay) {
  HeldSr fakeSr;
  std::vector<WKSPoint> pts;
  for (int i = 0; i < 41; ++i) pts.push_back({1.5 * i, (i % 2) ? 2.25 : -0.5});
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(41, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  {
    auto* fake = new vxtest::segments::FakeSegment(WKSPoint{pts[11].X, pts[11].Y}, WKSPoint{pts[12].X, pts[12].Y});
    ComPtr<ISegment> foreign;
    foreign.Attach(static_cast<ITopologicalSegment2*>(fake));
    ISegment* one[1] = {foreign.Get()};
    ASSERT_EQ(path->ReplaceSegments(11, 1, 1, one), S_OK);
  }
  (void)PromoteAndRead(path.p);
  {
    ComPtr<ISegment> s;
    ASSERT_EQ(path->get_Segment(3, s.Address()), S_OK);
    ASSERT_EQ(s->putref_SpatialReference(fakeSr.Get()), S_OK);
  }
  {
    ComPtr<ISegment> s;
    ASSERT_EQ(path->get_Segment(7, s.Address()), S_OK);
    ComPtr<IAttributeAwareness> aware;
    ASSERT_EQ(aware.QueryFrom(s.Get()), S_OK);
    ASSERT_EQ(aware->put_AttributeAwareness(kovaAttrZ), S_OK);
  }
  ASSERT_EQ(LiveSlots(*path.p), 40u);
  const std::string sr3 = DemotionStateOf(path->SegmentAt(3)), z7 = DemotionStateOf(path->SegmentAt(7));
  ISegment* const kept[] = {path->LiveSegmentAt(3), path->LiveSegmentAt(7), path->LiveSegmentAt(11)};
  ASSERT_EQ(path->RemoveSegments(39, 1, VARIANT_FALSE), S_OK);
  EXPECT_EQ(LiveSlots(*path.p), 3u);
  EXPECT_EQ(path->LiveSegmentAt(3), kept[0]);
  EXPECT_EQ(path->LiveSegmentAt(7), kept[1]);
  EXPECT_EQ(path->LiveSegmentAt(11), kept[2]);
  EXPECT_EQ(DemotionStateOf(path->SegmentAt(3)), sr3);
  EXPECT_EQ(DemotionStateOf(path->SegmentAt(7)), z7);
}

// Fails the k-th allocation of this thread while it lives.
struct DemotionFailingFrom {
  explicit DemotionFailingFrom(long k) {
    vxtest::t_failed = false;
    vxtest::t_allocationsLeft = k;
  }
  ~DemotionFailingFrom() { vxtest::t_allocationsLeft = -1; }
  static bool Happened() { return vxtest::t_failed; }
};

// An edit that runs out of memory changes no answer: its demotion happened whole or not at all
// (a demotion changes no answer either).
TEST(SegmentDemotion, AnEditThatRunsOutOfMemoryKeepsTheObjects) {
  const std::vector<BYTE> arc = vxtest::polycurves::Entry(1, vxtest::polycurves::ArcRecord());
  const std::vector<WKSPoint> pts = DemotionPoints({10, 22});
  bool failedOnce = false;
  for (long k = 0;; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k);
    ASSERT_LT(k, 200);
    PathHeld<> path;
    LONG used = 0;
    ASSERT_EQ(path->BuildCurves(42, pts.data(), nullptr, nullptr, nullptr, 0, 0, arc.data(),
                                arc.data() + arc.size(), nullptr, &used),
              S_OK);
    const std::vector<std::string> before = PromoteAndRead(path.p);
    ComPtr<ISegment> added = OwnLine(pts.back(), {-60, 0});
    HRESULT hr;
    bool failed;
    {
      DemotionFailingFrom fail(k);
      hr = path->AddSegment(added.Get(), nullptr, nullptr);
      failed = DemotionFailingFrom::Happened();
    }
    if (!failed) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(LiveSlots(*path.p), 1u);
      break;
    }
    failedOnce = true;
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(path->SegmentCount(), 41);
    const size_t live = LiveSlots(*path.p);
    EXPECT_TRUE(live == 0 || live == 41) << live;
    EXPECT_EQ(PromoteAndRead(path.p), before);
  }
  EXPECT_TRUE(failedOnce);
}

}  // namespace

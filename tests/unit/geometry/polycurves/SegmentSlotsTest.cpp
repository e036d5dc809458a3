// A path's slots: records until a segment object is asked for, then the object, made as the
// builder would have made it and kept; callers' objects held as they are, the library's own
// read in place and another maker's through its interfaces; the copies of Assign; and promotion
// that runs out of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "PathCoreFixture.h"
#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentFactory.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/FakeSegment.h"

// The allocation hook of this binary (FailingAllocator.h, included once elsewhere).
namespace vxfault {
inline thread_local long t_allocationsLeft = -1;
inline thread_local bool t_failed = false;
}  // namespace vxfault

namespace {

using KOVA::PathBase;
using pathcore::Held;

constexpr double c_NaN = NumericConstants::TheNaN;
constexpr double c_Pi = 3.14159265358979323846;
constexpr uint8_t c_ZMID = kovaAttrZ | kovaAttrM | kovaAttrPointID;

uint64_t Made() { return t_vxObjectCounts.made.load(); }

std::string Bits(double d) {
  uint64_t u = 0;
  std::memcpy(&u, &d, 8);
  std::ostringstream s;
  s << std::hex << u;
  return s.str();
}

// Everything a segment shows of itself, doubles bit for bit: kind, ends, attributes with
// awareness, spatial reference, and a curve's record.
std::string StateOf(ISegment* s) {
  std::ostringstream out;
  out << pathcore::TypeOf(s);
  WKSPoint f{}, t{};
  s->QueryWKSFromPoint(&f);
  s->QueryWKSToPoint(&t);
  out << " ends " << Bits(f.X) << ' ' << Bits(f.Y) << ' ' << Bits(t.X) << ' ' << Bits(t.Y);
  _kovaPointAttributes a{}, b{};
  s->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &a, &b);
  for (const _kovaPointAttributes* e : {&a, &b})
    out << " | " << Bits(e->z) << ' ' << Bits(e->m) << ' ' << e->id << ' ' << int(e->awareness);
  out << " aware " << pathcore::AwarenessOf(s);
  ComPtr<ISpatialReference> sr;
  s->get_SpatialReference(sr.Address());
  out << " sr " << (sr ? "set" : "none");
  ComPtr<IKOVASegment> record;
  if (pathcore::TypeOf(s) != kovaGeometryLine && SUCCEEDED(record.QueryFrom(s))) {
    BYTE bytes[160] = {};
    LONG n = sizeof bytes;
    record->ExportToKOVASegment(bytes, &n);
    out << " record";
    for (LONG i = 0; i < n; ++i) out << ' ' << int(bytes[i]);
  }
  return out.str();
}

ComPtr<ISegment> Held_(ISegment* s) {
  ComPtr<ISegment> p;
  p.Attach(s);
  return p;
}

std::vector<WKSPoint> Zigzag(int n) {
  std::vector<WKSPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({1.5 * i, (i % 2) ? 2.25 : -0.5});
  return points;
}

bool AllRecords(const PathBase& p) { return p.Store().Specials().empty(); }

// The first look at a line object makes two probes, once per process: made before counting.
void WarmUp() {
  Held<> path;
  const WKSPoint pts[] = {{0, 0}, {1, 0}};
  path->BuildLines(2, pts, nullptr, nullptr, nullptr, 0, nullptr);
  path->SegmentAt(0);
}

// A spatial reference made for a test, released at the end of its scope.
struct HeldReference {
  FakeSpatialReference* sr = new FakeSpatialReference;
  HeldReference() = default;
  HeldReference(const HeldReference&) = delete;
  HeldReference& operator=(const HeldReference&) = delete;
  ~HeldReference() { static_cast<ISpatialReference2*>(sr)->Release(); }
  ISpatialReference* Get() const { return static_cast<ISpatialReference2*>(sr); }
};

// Fails the k-th allocation of this thread while it lives.
struct FailingFrom {
  explicit FailingFrom(long k) {
    vxfault::t_failed = false;
    vxfault::t_allocationsLeft = k;
  }
  ~FailingFrom() { vxfault::t_allocationsLeft = -1; }
  static bool Happened() { return vxfault::t_failed; }
};

// ---- Records and promotion ------------------------------------------------------------------

// The builders make no segment object. An object is made for the slot asked for, as the lines
// builder made it before records, and kept: its neighbours stay records.
TEST(SegmentSlots, PromotionMakesTheBuildersObjectOnceAndLeavesTheNeighboursRecords) {
  const std::vector<WKSPoint> pts = Zigzag(6);
  const double zs[] = {1, 2, c_NaN, 4, 5, 6};
  const double ms[] = {-1e39, 10, 20, 30, 40, 50};  // the first M is the outside forms' no data
  const LONG ids[] = {7, 0, 9, -3, 11, 12};
  HeldReference fakeSr;
  WarmUp();
  const struct {
    const char* name;
    uint8_t flags;
    bool z, m, id;
  } rows[] = {
      {"aware of nothing", 0, false, false, false},
      {"aware of nothing, values given", 0, true, true, true},
      {"Z aware with Zs", kovaAttrZ, true, false, false},
      {"M aware without Ms", kovaAttrM, false, false, false},
      {"Z aware with Ms too", kovaAttrZ, false, true, false},
      {"all aware, all given", c_ZMID, true, true, true},
      {"ID aware with IDs", kovaAttrPointID, false, false, true},
  };
  for (const auto& row : rows) {
    for (ISpatialReference* sr : {static_cast<ISpatialReference*>(nullptr), fakeSr.Get()}) {
      SCOPED_TRACE(testing::Message() << row.name << (sr ? ", in a reference" : ""));
      Held<> path;
      const uint64_t before = Made();
      ASSERT_EQ(path->BuildLines(6, pts.data(), row.z ? zs : nullptr, row.m ? ms : nullptr, row.id ? ids : nullptr,
                                 row.flags, sr),
                S_OK);
      EXPECT_EQ(Made(), before) << "the builder made objects";
      EXPECT_TRUE(AllRecords(*path.p));
      for (LONG i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The builder's line: what paths held before they held records.
        ComPtr<ISegment> expected = Held_(path->MakeAssimilatedSegment(
            pts[i], pts[i + 1], row.z ? zs + i : nullptr, row.m ? ms + i : nullptr, row.id ? ids + i : nullptr));
        const uint64_t made = Made();
        ISegment* s = path->SegmentAt(i);
        EXPECT_EQ(Made(), made + 1);
        EXPECT_EQ(StateOf(s), StateOf(expected.Get()));
        EXPECT_EQ(path->SegmentAt(i), s);
        EXPECT_EQ(Made(), made + 1) << "a second request made another object";
        if (i + 1 < 5) {
          EXPECT_TRUE(path->IsLineRecord(i + 1));
        }
      }
    }
  }
}

// get_Segment and QuerySegments hand out the slot's object, the same every time; reads that
// need no object (envelope, length, vertices) make none.
TEST(SegmentSlots, TheCollectionHandsOutTheSlotsObjectsAndReadsMakeNone) {
  const std::vector<WKSPoint> pts = Zigzag(8);
  Held<> path;
  ASSERT_EQ(path->BuildLines(8, pts.data(), nullptr, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  ISegmentCollection* c = static_cast<ISegmentCollection*>(path.p);
  WarmUp();

  const uint64_t before = Made();
  double length = 0;
  EXPECT_EQ(path->get_Length(&length), S_OK);
  WKSEnvelope box{};
  ComPtr<IEnvelope> e;
  EXPECT_EQ(path->get_Envelope(e.Address()), S_OK);
  e->QueryWKSCoords(&box);
  WKSPoint read[8];
  EXPECT_EQ(path->QueryWKSPoints(0, 8, read), S_OK);
  VARIANT_BOOL curved = VARIANT_TRUE;
  EXPECT_EQ(path->HasNonLinearSegments(&curved), S_FALSE);
  LONG defined = -1;
  path->get_AttributeDefined(&defined);
  EXPECT_EQ(Made(), before + 1) << "only the envelope is an object";
  EXPECT_TRUE(AllRecords(*path.p));
  EXPECT_EQ(box.XMin, 0);
  EXPECT_EQ(box.XMax, 10.5);
  EXPECT_EQ(box.YMin, -0.5);
  EXPECT_EQ(box.YMax, 2.25);
  EXPECT_DOUBLE_EQ(length, 7 * std::hypot(1.5, 2.75));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(read[i].Y, pts[i].Y);

  ComPtr<ISegment> first, again;
  ASSERT_EQ(c->get_Segment(2, first.Address()), S_OK);
  ASSERT_EQ(c->get_Segment(2, again.Address()), S_OK);
  EXPECT_EQ(first.Get(), again.Get());
  ISegment* some[3] = {};
  ASSERT_EQ(c->QuerySegments(1, 3, some), S_OK);
  EXPECT_EQ(some[1], first.Get());
  EXPECT_EQ(some[0], path->SegmentAt(1));
  EXPECT_EQ(some[2], path->SegmentAt(3));
  for (ISegment* s : some) s->Release();
  EXPECT_TRUE(path->IsLineRecord(0));
  EXPECT_TRUE(path->IsLineRecord(4));
  EXPECT_EQ(path->Store().Specials().size(), 3u);
  // The record and the object give one answer.
  double again2 = 0;
  EXPECT_EQ(c->SegmentsChanged(), S_OK);
  EXPECT_EQ(path->get_Length(&again2), S_OK);
  EXPECT_EQ(again2, length);
}

// A curve becomes a record when the record holds all the object held, and is made again as
// the object the builder made; a curve holding values its part keeps no side array for stays
// the object.
TEST(SegmentSlots, CurvesBecomeRecordsWhereARecordHoldsThem) {
  const std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, {10, 22}, {6, 22}};
  const double zs[] = {1, 2, 3, 4};
  const std::vector<BYTE> arc = pathcore::ArcRecord();
  const std::vector<BYTE> section = pathcore::Entry(1, arc);
  struct Row {
    const char* name;
    uint8_t flags;
    const double* z;
    bool record;
  };
  for (const Row& row : {Row{"unaware", 0, nullptr, true}, Row{"Z aware", kovaAttrZ, zs, true},
                         Row{"unaware with Zs given", 0, zs, false}}) {
    SCOPED_TRACE(row.name);
    Held<> path;
    LONG used = 0;
    ASSERT_EQ(path->BuildCurves(4, pts.data(), row.z, nullptr, nullptr, row.flags, 0, section.data(),
                                section.data() + section.size(), nullptr, &used),
              S_OK);
    ASSERT_EQ(path->Store().Specials().size(), 1u);
    const KOVA::PolyCore::Special& special = path->Store().Specials()[0];
    EXPECT_EQ(special.index, 1);
    EXPECT_EQ(special.Live(), !row.record);
    // The builder's curve, as it was made before records.
    ComPtr<ISegment> expected;
    LONG read = 0;
    ASSERT_EQ(KOVA::g_CreateSegment(pts[1], pts[2], row.z ? row.z + 1 : nullptr, nullptr, nullptr,
                                    static_cast<LONG>(arc.size()), arc.data(), nullptr, expected.Address(), &read),
              S_OK);
    ComPtr<IAttributeAwareness> aware;
    ASSERT_EQ(aware.QueryFrom(expected.Get()), S_OK);
    aware->put_AttributeAwareness(row.flags);
    VARIANT_BOOL curved = VARIANT_FALSE;
    EXPECT_EQ(path->HasNonLinearSegments(&curved), S_OK);
    EXPECT_EQ(StateOf(path->SegmentAt(1)), StateOf(expected.Get()));
    EXPECT_TRUE(path->Store().Specials()[0].Live());
    EXPECT_TRUE(path->IsLineRecord(0));
    EXPECT_TRUE(path->IsLineRecord(2));
  }
}

// ---- Objects handed in ----------------------------------------------------------------------

// The library's own curve is held and read in place; another maker's segment is held as it is
// and asked through its interfaces, once, by the reads that need it.
TEST(SegmentSlots, AdoptedObjectsAreSharedOwnOnesReadInPlaceForeignOnesThroughTheirInterfaces) {
  const std::vector<WKSPoint> pts = {{0, 0}, {4, 0}};
  Held<> path;
  ASSERT_EQ(path->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  auto* arc = new KOVA::Arc(WKSPoint{6, 0}, WKSPoint{4, 0}, WKSPoint{8, 0}, false, nullptr);
  ComPtr<ISegment> own = Held_(arc->AsSegment());
  auto* fake = new segtest::FakeSegment(WKSPoint{8, 0}, WKSPoint{8, 3});
  fake->ours = false;
  ComPtr<ISegment> foreign = Held_(static_cast<ITopologicalSegment2*>(fake));
  ISegmentCollection* c = static_cast<ISegmentCollection*>(path.p);
  ASSERT_EQ(c->AddSegment(own.Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(c->AddSegment(foreign.Get(), nullptr, nullptr), S_OK);

  const auto specials = path->Store().Specials();
  ASSERT_EQ(specials.size(), 2u);
  EXPECT_TRUE(specials[0].Live());
  EXPECT_FALSE(specials[0].Foreign());
  EXPECT_EQ(specials[0].Kind(), KOVA::PolyCore::SegKind::Arc);
  EXPECT_EQ(path->Store().Live(specials[0]).value, &arc->Value());
  EXPECT_TRUE(specials[1].Foreign());
  EXPECT_EQ(path->SegmentAt(1), own.Get());
  EXPECT_EQ(path->SegmentAt(2), foreign.Get());
  EXPECT_TRUE(path->IsLineRecord(0));

  // Reads reach the foreign object through its interfaces; it is a line until it says otherwise.
  double length = 0;
  EXPECT_EQ(path->get_Length(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 4 + 2 * c_Pi + 3);
  WKSPoint last{};
  EXPECT_EQ(path->QueryWKSPoints(3, 1, &last), S_OK);
  EXPECT_EQ(last.Y, 3);
  VARIANT_BOOL curved = VARIANT_FALSE;
  fake->type = kovaGeometryBezier3Curve;
  EXPECT_EQ(c->SegmentsChanged(), S_OK);
  EXPECT_EQ(path->HasNonLinearSegments(&curved), S_OK);

  // Shared: a change to the caller's object is the path's after SegmentsChanged.
  WKSPoint p[2] = {{8, 0}, {8, 5}};
  fake->type = kovaGeometryLine;
  ComPtr<ILine2> asLine;
  ASSERT_EQ(asLine.QueryFrom(foreign.Get()), S_OK);
  asLine->PutWKSCoords(&p[0], &p[1]);
  EXPECT_EQ(c->SegmentsChanged(), S_OK);
  EXPECT_EQ(path->get_Length(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 4 + 2 * c_Pi + 5);
}

// A segment a client holds outlives its slot, whole: emptying the path or removing the segment
// gives up only the path's reference.
TEST(SegmentSlots, ASegmentHeldAfterItsSlotWentKeepsItsValues) {
  const std::vector<WKSPoint> pts = Zigzag(5);
  const double zs[] = {1, 2, 3, 4, 5};
  for (const char* how : {"SetEmpty", "RemoveSegments", "BuildLines"}) {
    SCOPED_TRACE(how);
    Held<> path;
    ASSERT_EQ(path->BuildLines(5, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
    ComPtr<ISegment> held;
    ASSERT_EQ(path->get_Segment(2, held.Address()), S_OK);
    const std::string state = StateOf(held.Get());
    if (std::string(how) == "SetEmpty") {
      ASSERT_EQ(path->SetEmpty(), S_OK);
    } else if (std::string(how) == "RemoveSegments") {
      ASSERT_EQ(path->RemoveSegments(1, 3, VARIANT_FALSE), S_OK);
    } else {
      ASSERT_EQ(path->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    }
    EXPECT_EQ(StateOf(held.Get()), state);
    EXPECT_EQ(pathcore::AttributesOf(held.Get(), kovaAttrZ).to, 4);
    // Only the client holds it now.
    held.Get()->AddRef();
    EXPECT_EQ(held.Get()->Release(), 1u);
  }
}

// The operations that change segments in place reach the object a client holds; the ones that
// replace segments by copies leave it out of the path, as before records.
TEST(SegmentSlots, InPlaceOperationsReachAHeldSegment) {
  const std::vector<WKSPoint> pts = Zigzag(5);
  const double zs[] = {1, 2, 3, 4, 5};
  struct Op {
    const char* name;
    std::function<HRESULT(PathBase*)> run;
    bool inPlace;
  };
  const Op ops[] = {
      {"Move", [](PathBase* p) { return p->Move(1, 0); }, true},
      {"ReverseOrientation", [](PathBase* p) { return static_cast<IPath*>(p)->ReverseOrientation(); }, true},
      {"OffsetVertexAttributes", [](PathBase* p) { return p->OffsetVertexAttributes(kovaAttrZ, 10); }, true},
      {"UpdatePoint", [](PathBase* p) {
         KOVA::Point q(static_cast<IUnknown*>(nullptr));
         q.PutCoords(-7, -7);
         return p->UpdatePoint(2, &q);
       }, true},
      {"vertex enumerator", [](PathBase* p) {
         ComPtr<IEnumVertex> v;
         HRESULT hr = p->get_EnumVertices(v.Address());
         if (FAILED(hr)) return hr;
         ComPtr<IPoint> out;
         LONG part = 0, vertex = 0;
         v->Next(out.Address(), &part, &vertex);
         v->Next(out.Address(), &part, &vertex);
         v->Next(out.Address(), &part, &vertex);
         return v->put_X(-7);
       }, true},
      {"Generalize", [](PathBase* p) { return static_cast<IPath*>(p)->Generalize(100); }, false},
      {"SnapToSpatialReference", [](PathBase* p) { return p->SnapToSpatialReference(); }, false},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    Held<> path;
    ASSERT_EQ(path->BuildLines(5, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
    ComPtr<ISegment> held;
    ASSERT_EQ(path->get_Segment(1, held.Address()), S_OK);
    const std::string before = StateOf(held.Get());
    ASSERT_EQ(op.run(path.p), S_OK);
    bool inPath = false;
    for (LONG i = 0; i < path->SegmentCount(); ++i) inPath = inPath || path->SegmentAt(i) == held.Get();
    EXPECT_EQ(inPath, op.inPlace);
    if (op.inPlace) {
      EXPECT_NE(StateOf(held.Get()), before) << "the change missed the held segment";
    } else {
      EXPECT_EQ(StateOf(held.Get()), before);
    }
  }
}

// ---- Copies ------------------------------------------------------------------------------------

// Assign from one of the library's paths copies its records, and by value an own segment whose
// state a record holds; a segment a record cannot hold is cloned. Every copy is a new object.
TEST(SegmentSlots, AssignCopiesRecordsAndWhatARecordHolds) {
  const std::vector<WKSPoint> pts = Zigzag(5);
  const double zs[] = {1, 2, 3, 4, 5};
  HeldReference other;  // outlives both paths
  Held<> source;
  ASSERT_EQ(source->BuildLines(5, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  ISegment* byValue = source->SegmentAt(1);
  ISegment* changed = source->SegmentAt(2);
  changed->putref_SpatialReference(other.Get());  // a reference its path does not have
  const std::string states[4] = {StateOf(source->SegmentAt(0)), StateOf(byValue), StateOf(changed),
                                 StateOf(source->SegmentAt(3))};

  Held<> copy;
  WarmUp();
  const uint64_t before = Made();
  ASSERT_EQ(copy->Assign(source.clone()), S_OK);
  EXPECT_EQ(Made(), before + 1) << "only the clone is made";
  ASSERT_EQ(copy->SegmentCount(), 4);
  EXPECT_TRUE(copy->IsLineRecord(0));
  EXPECT_TRUE(copy->IsLineRecord(1));
  EXPECT_FALSE(copy->IsLineRecord(2));
  EXPECT_TRUE(copy->IsLineRecord(3));
  for (LONG i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(copy->SegmentAt(i), source->SegmentAt(i));
    EXPECT_EQ(StateOf(copy->SegmentAt(i)), states[i]);
  }
}

// ---- Running out of memory ---------------------------------------------------------------------

// Whichever allocation of a promotion fails, get_Segment and QuerySegments answer
// E_OUTOFMEMORY with a record and no segment, and the path is as it was.
TEST(SegmentSlots, APromotionThatRunsOutOfMemoryChangesNothing) {
  const std::vector<WKSPoint> pts = Zigzag(40);
  std::vector<double> zs(40, 3.5);
  for (const char* call : {"get_Segment", "QuerySegments"}) {
    bool failedOnce = false;
    for (long k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << call << ", allocation " << k);
      ASSERT_LT(k, 200);
      Held<> path;
      ASSERT_EQ(path->BuildLines(40, pts.data(), zs.data(), nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
      ISegment* earlier = path->SegmentAt(5);  // one slot holds an object already
      ISegment* out[3] = {};
      HRESULT hr;
      bool failed;
      SetErrorInfo(0, nullptr);
      {
        FailingFrom fail(k);
        hr = std::string(call) == "get_Segment" ? path->get_Segment(20, &out[0]) : path->QuerySegments(19, 3, out);
        failed = FailingFrom::Happened();
      }
      if (!failed) {
        EXPECT_EQ(hr, S_OK);
        for (ISegment* s : out)
          if (s) s->Release();
        break;
      }
      failedOnce = true;
      EXPECT_EQ(hr, E_OUTOFMEMORY);
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
      for (ISegment* s : out) EXPECT_EQ(s, nullptr);
      EXPECT_EQ(path->SegmentAt(5), earlier);
      EXPECT_EQ(path->Store().Specials().size(), 1u) << "a slot holds an object of the failed call";
    }
    EXPECT_TRUE(failedOnce) << call << " allocates nothing: the case tests nothing";
  }
}

}  // namespace

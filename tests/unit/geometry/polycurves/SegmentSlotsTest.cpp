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
#include "client/AllocationHooks.h"
#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentFactory.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/FakeSegment.h"


namespace {
using KOVA::ComPtr;
using KOVA::ErrorRecordScope;
using KOVA::NumericConstants;
using KOVA::PathBase;
using KOVA::t_vxObjectCounts;
using vxtest::polycurves::PathHeld;

constexpr double c_NaN = NumericConstants::TheNaN;
using vxtest::polycurves::HexBits;
using vxtest::polycurves::SegmentStateOf;

constexpr double c_Pi = 3.14159265358979323846;
constexpr uint8_t c_ZMID = kovaAttrZ | kovaAttrM | kovaAttrPointID;

uint64_t Made() { return t_vxObjectCounts.made.load(); }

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
  PathHeld<> path;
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
    vxtest::t_failed = false;
    vxtest::t_allocationsLeft = k;
  }
  ~FailingFrom() { vxtest::t_allocationsLeft = -1; }
  static bool Happened() { return vxtest::t_failed; }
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
      PathHeld<> path;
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
        EXPECT_EQ(SegmentStateOf(s), SegmentStateOf(expected.Get()));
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
  PathHeld<> path;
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
  const std::vector<BYTE> arc = vxtest::polycurves::ArcRecord();
  const std::vector<BYTE> section = vxtest::polycurves::Entry(1, arc);
  struct Row {
    const char* name;
    uint8_t flags;
    const double* z;
    bool record;
  };
  for (const Row& row : {Row{"unaware", 0, nullptr, true}, Row{"Z aware", kovaAttrZ, zs, true},
                         Row{"unaware with Zs given", 0, zs, false}}) {
    SCOPED_TRACE(row.name);
    PathHeld<> path;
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
    EXPECT_EQ(SegmentStateOf(path->SegmentAt(1)), SegmentStateOf(expected.Get()));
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
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  auto* arc = new KOVA::Arc(WKSPoint{6, 0}, WKSPoint{4, 0}, WKSPoint{8, 0}, false, nullptr);
  ComPtr<ISegment> own = Held_(arc->AsSegment());
  auto* fake = new vxtest::segments::FakeSegment(WKSPoint{8, 0}, WKSPoint{8, 3});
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
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(5, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
    ComPtr<ISegment> held;
    ASSERT_EQ(path->get_Segment(2, held.Address()), S_OK);
    const std::string state = SegmentStateOf(held.Get());
    if (std::string(how) == "SetEmpty") {
      ASSERT_EQ(path->SetEmpty(), S_OK);
    } else if (std::string(how) == "RemoveSegments") {
      ASSERT_EQ(path->RemoveSegments(1, 3, VARIANT_FALSE), S_OK);
    } else {
      ASSERT_EQ(path->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    }
    EXPECT_EQ(SegmentStateOf(held.Get()), state);
    EXPECT_EQ(vxtest::polycurves::AttributesOf(held.Get(), kovaAttrZ).to, 4);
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
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(5, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
    ComPtr<ISegment> held;
    ASSERT_EQ(path->get_Segment(1, held.Address()), S_OK);
    const std::string before = SegmentStateOf(held.Get());
    ASSERT_EQ(op.run(path.p), S_OK);
    bool inPath = false;
    for (LONG i = 0; i < path->SegmentCount(); ++i) inPath = inPath || path->SegmentAt(i) == held.Get();
    EXPECT_EQ(inPath, op.inPlace);
    if (op.inPlace) {
      EXPECT_NE(SegmentStateOf(held.Get()), before) << "the change missed the held segment";
    } else {
      EXPECT_EQ(SegmentStateOf(held.Get()), before);
    }
  }
}

// ---- Vertex reads and writes over records ---------------------------------------------------

// Everything a point shows of itself, doubles bit for bit.
std::string PointState(IPoint* p) {
  std::ostringstream out;
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  out << (empty ? "empty" : "point");
  double x = 0, y = 0;
  ErrorRecordScope keep;
  if (!empty) {
    p->QueryCoords(&x, &y);
    out << ' ' << HexBits(x) << ' ' << HexBits(y);
  }
  _kovaPointAttributes a{};
  ComPtr<IPointAttributes> pa;
  if (SUCCEEDED(pa.QueryFrom(p))) pa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &a);
  out << " | " << HexBits(a.z) << ' ' << HexBits(a.m) << ' ' << a.id << ' ' << int(a.awareness);
  ComPtr<ISpatialReference> sr;
  p->get_SpatialReference(sr.Address());
  out << " sr " << (sr ? "set" : "none");
  return out.str();
}

// A point with the awareness and those of the values that are not empty.
ComPtr<IPoint> MakePoint(double x, double y, LONG awareness, double z = c_NaN, double m = c_NaN, LONG id = 0) {
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  if (!std::isnan(x)) p->PutCoords(x, y);
  ComPtr<IAttributeAwareness> aware;
  aware.QueryFrom(p.Get());
  aware->put_AttributeAwareness(awareness);
  if (!std::isnan(z)) p->put_Z(z);
  if (!std::isnan(m)) p->put_M(m);
  if (id) p->put_ID(id);
  return p;
}

// The ways a path can be built that the vertex operations must tell apart: which attributes it
// is aware of, which values its side arrays hold, a vertex of NaN (its lines are empty).
struct Build {
  const char* name;
  uint8_t flags;
  bool z, m, id, nanVertex;
};
const Build c_Builds[] = {
    {"aware of nothing", 0, false, false, false, false},
    {"aware of nothing, values given", 0, true, true, true, false},
    {"Z aware with Zs", kovaAttrZ, true, false, false, false},
    {"M aware without Ms", kovaAttrM, false, false, false, false},
    {"Z aware with Ms too", kovaAttrZ, false, true, false, false},
    {"all aware, all given", c_ZMID, true, true, true, false},
    {"ID aware, a NaN vertex", kovaAttrPointID, false, false, true, true},
};

template <class T = KOVA::Path>
void BuildPath(T* path, const Build& b, int count = 6) {
  std::vector<WKSPoint> pts = Zigzag(count);
  if (b.nanVertex) pts[3].X = c_NaN;
  std::vector<double> zs(count), ms(count);
  std::vector<LONG> ids(count);
  for (int i = 0; i < count; ++i) {
    zs[i] = i == 2 ? c_NaN : 1.0 + i;
    ms[i] = i == 0 ? -1e39 : 10.0 * i;
    ids[i] = i == 1 ? 0 : 7 + i;
  }
  ASSERT_EQ(path->BuildLines(count, pts.data(), b.z ? zs.data() : nullptr, b.m ? ms.data() : nullptr,
                             b.id ? ids.data() : nullptr, b.flags, nullptr),
            S_OK);
}

// Everything the path shows through its vertices, then through its segments (read last: they
// promote).
std::string PathState(PathBase* p) {
  std::ostringstream out;
  LONG points = 0;
  p->get_PointCount(&points);
  out << points << " vertices";
  for (LONG i = 0; i < points; ++i) {
    KOVA::Point q(static_cast<IUnknown*>(nullptr));
    out << "\n v" << i << " hr " << p->QueryPoint(i, &q) << ' ' << PointState(&q);
  }
  std::vector<WKSPointZ> zs(static_cast<size_t>(points) + 1);
  if (points) {
    out << "\n zs hr " << p->QueryWKSPointZs(0, points, zs.data());
    for (LONG i = 0; i < points; ++i) out << ' ' << HexBits(zs[i].X) << ' ' << HexBits(zs[i].Y) << ' ' << HexBits(zs[i].Z);
  }
  if (points) {
    KOVA::Point q(static_cast<IUnknown*>(nullptr));
    out << "\n from hr " << p->QueryFromPoint(&q) << ' ' << PointState(&q);
    out << "\n to hr " << p->QueryToPoint(&q) << ' ' << PointState(&q);
  }
  for (LONG i = 0; i < p->SegmentCount(); ++i) out << "\n s" << i << ' ' << SegmentStateOf(p->SegmentAt(i));
  return out.str();
}

void PromoteEvery(PathBase* p) {
  for (LONG i = 0; i < p->SegmentCount(); ++i) p->SegmentAt(i);
}

// A vertex read or write on a path of records leaves and answers exactly what it does on the
// same path whose slots all hold objects, which the segment class moves itself. The records
// make no object.
TEST(SegmentSlots, VertexOperationsOnRecordsAnswerAsOnTheSegmentsObjects) {
  const ComPtr<IPoint> points[] = {
      MakePoint(-7, 3, 0), MakePoint(-7, 3, kovaAttrZ, 42), MakePoint(-7, 3, 0, c_NaN, 5, 9),
      MakePoint(-7, 3, c_ZMID, 1, 2, 3), MakePoint(c_NaN, c_NaN, kovaAttrZ)};
  struct Op {
    const char* name;
    std::function<HRESULT(PathBase*, IPoint*)> run;
    uint64_t pointsMade = 0;  // objects that are no segment: points, transformations
  };
  const Op ops[] = {
      {"UpdatePoint inner", [](PathBase* p, IPoint* q) { return p->UpdatePoint(2, q); }},
      {"UpdatePoint first", [](PathBase* p, IPoint* q) { return p->UpdatePoint(0, q); }},
      {"UpdatePoint last", [](PathBase* p, IPoint* q) { return p->UpdatePoint(-1, q); }},
      {"UpdatePoint next to the NaN vertex", [](PathBase* p, IPoint* q) { return p->UpdatePoint(4, q); }},
      {"put_FromPoint", [](PathBase* p, IPoint* q) { return static_cast<IPath*>(p)->put_FromPoint(q); }},
      {"put_ToPoint", [](PathBase* p, IPoint* q) { return static_cast<IPath*>(p)->put_ToPoint(q); }},
      {"InsertPoints inner", [](PathBase* p, IPoint* q) { return p->InsertPoints(3, 1, &q); }},
      {"ReplacePoints inner", [](PathBase* p, IPoint* q) { return p->ReplacePoints(2, 1, 2, &q); }},
      {"AddPoint", [](PathBase* p, IPoint* q) { return p->AddPoint(q, nullptr, nullptr); }},
      {"RemovePoints inner", [](PathBase* p, IPoint*) { return p->RemovePoints(2, 2); }},
      {"RemovePoints all but one", [](PathBase* p, IPoint*) { return p->RemovePoints(1, 5); }, 1},
      {"InsertWKSPointZs inner", [](PathBase* p, IPoint*) {
         WKSPointZ z[] = {{-1, -2, 8}, {c_NaN, c_NaN, 9}, {-3, -4, c_NaN}};
         return p->InsertWKSPointZs(2, 3, z);
       }},
      {"ReverseOrientation", [](PathBase* p, IPoint*) { return static_cast<IPath*>(p)->ReverseOrientation(); }},
      // A stretch makes its transformations and scratch points, as many on a path of any size.
      {"rigid stretch past the anchors", [](PathBase* p, IPoint*) { return p->StretchVertex(4, 0, 1, {-7, 3, 9}); },
       5},
      {"rigid stretch between the anchors", [](PathBase* p, IPoint*) {
         return p->StretchVertex(2, 0, 5, {1, 4, c_NaN});
       }, 4},
  };
  WarmUp();
  for (const Build& b : c_Builds) {
    for (const Op& op : ops) {
      for (const ComPtr<IPoint>& point : points) {
        SCOPED_TRACE(testing::Message() << b.name << ", " << op.name << ", point " << PointState(point.Get()));
        PathHeld<> records, objects;
        BuildPath(records.p, b);
        BuildPath(objects.p, b);
        PromoteEvery(objects.p);
        const uint64_t before = Made();
        const HRESULT hr = op.run(records.p, point.Get());
        EXPECT_EQ(Made(), before + op.pointsMade) << "the records made objects";
        EXPECT_EQ(hr, op.run(objects.p, point.Get()));
        EXPECT_EQ(PathState(records.p), PathState(objects.p));
      }
    }
  }
}

// The same on a ring, whose first and closing vertex are one.
TEST(SegmentSlots, RingVertexWritesOnRecordsAnswerAsOnTheSegmentsObjects) {
  const ComPtr<IPoint> point = MakePoint(-7, 3, kovaAttrZ, 42);
  WarmUp();
  for (const Build& b : c_Builds) {
    for (LONG index : {0L, 3L, -1L}) {
      SCOPED_TRACE(testing::Message() << b.name << ", UpdatePoint " << index);
      PathHeld<KOVA::Ring> records, objects;
      BuildPath(records.p, b);
      BuildPath(objects.p, b);
      PromoteEvery(objects.p);
      const uint64_t before = Made();
      EXPECT_EQ(records->UpdatePoint(index, point.Get()), objects->UpdatePoint(index, point.Get()));
      EXPECT_EQ(Made(), before) << "the records made objects";
      EXPECT_EQ(PathState(records.p), PathState(objects.p));
    }
  }
}

// A ring that does not close gets the line the ring would add from its last vertex to its first,
// with the ring's awareness, as a record; within the tolerance in force its first vertex moves
// onto the last, in the record, as the line moves it.
TEST(SegmentSlots, ClosingARingOfRecordsAddsOrMovesARecord) {
  WarmUp();
  for (const Build& b : c_Builds) {
    SCOPED_TRACE(b.name);
    PathHeld<KOVA::Ring> ring;
    BuildPath(ring.p, b);
    const LONG n = ring->SegmentCount();
    const WKSPoint first = ring->Store().Records()[0].from, last = ring->Store().Records()[n - 1].to;
    const uint64_t before = Made();
    ASSERT_EQ(ring->Close(), S_OK);
    EXPECT_EQ(Made(), before) << "the closing line was made an object";
    ASSERT_EQ(ring->SegmentCount(), n + 1);
    EXPECT_TRUE(AllRecords(*ring.p));
    auto* line = new KOVA::Line(last, first, nullptr);
    ComPtr<ISegment> expected = Held_(static_cast<ITopologicalSegment2*>(line));
    line->put_AttributeAwareness(ring->Awareness());
    EXPECT_EQ(SegmentStateOf(ring->SegmentAt(n)), SegmentStateOf(expected.Get()));
  }
  // Within the tolerance: the records against the objects.
  HeldReference sr;
  sr.sr->xyTolerance = 100;
  KOVA::ToleranceScope scope(sr.Get(), true, 0);
  for (const Build& b : c_Builds) {
    SCOPED_TRACE(testing::Message() << b.name << ", within the tolerance");
    PathHeld<KOVA::Ring> records, objects;
    BuildPath(records.p, b);
    BuildPath(objects.p, b);
    PromoteEvery(objects.p);
    const uint64_t before = Made();
    const HRESULT hr = records->Close();
    EXPECT_EQ(Made(), before + 1) << "more than the scratch point";
    EXPECT_EQ(hr, objects->Close());
    EXPECT_TRUE(AllRecords(*records.p));
    EXPECT_EQ(PathState(records.p), PathState(objects.p));
  }
}

// The lines an edit brings in are the lines the line class makes from the points, given the
// path's awareness, as they were when the edit made them as objects; they are records where a
// record holds them.
TEST(SegmentSlots, NewLinesOfAVertexEditAreTheLinesTheLineClassMakes) {
  const ComPtr<IPoint> incoming[] = {MakePoint(-1, 3, 0), MakePoint(-2, 4, kovaAttrZ, 42),
                                     MakePoint(-3, 5, 0, c_NaN, 5, 9), MakePoint(c_NaN, c_NaN, 0),
                                     MakePoint(-4, 6, c_ZMID, 1, 2, 3)};
  const WKSPointZ zs[] = {{-1, -2, 8}, {c_NaN, c_NaN, 9}, {-3, -4, c_NaN}, {c_NaN, 1, c_NaN}, {5, 5, 5}};
  for (const Build& b : c_Builds) {
    for (bool caller : {true, false}) {
      SCOPED_TRACE(testing::Message() << b.name << (caller ? ", points" : ", records with Z"));
      PathHeld<> path;
      BuildPath(path.p, b);
      KOVA::Point last(static_cast<IUnknown*>(nullptr));
      path->SegmentAt(path->SegmentCount() - 1)->QueryToPoint(&last);
      const LONG n = path->SegmentCount();
      if (caller) {
        IPoint* in[5];
        for (int j = 0; j < 5; ++j) in[j] = incoming[j].Get();
        ASSERT_EQ(path->AddPoints(5, in), S_OK);
      } else {
        ASSERT_EQ(path->AddWKSPointZs(5, const_cast<WKSPointZ*>(zs)), S_OK);
      }
      ASSERT_EQ(path->SegmentCount(), n + 5);
      // The points the edit read: the path's last vertex, then the incoming ones.
      std::vector<ComPtr<IPoint>> held;
      std::vector<IPoint*> chain = {&last};
      for (int j = 0; j < 5; ++j) {
        if (caller) {
          chain.push_back(incoming[j].Get());
          continue;
        }
        auto* q = new KOVA::Point(static_cast<IUnknown*>(nullptr));
        held.emplace_back();
        held.back().Attach(static_cast<IPoint*>(q));
        *q = WKSPoint{zs[j].X, zs[j].Y};
        q->put_VertexAttribute(kovaAttrZ, zs[j].Z);
        chain.push_back(q);
      }
      for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        auto* line = new KOVA::Line(chain[j], chain[j + 1], nullptr);
        ComPtr<ISegment> expected = Held_(static_cast<ITopologicalSegment2*>(line));
        if (b.flags) line->put_AttributeAwareness(path->Awareness());  // the path holds an attribute record
        EXPECT_EQ(SegmentStateOf(path->SegmentAt(n + j)), SegmentStateOf(expected.Get()));
      }
    }
  }
}

// A vertex write moves the end of a segment a client holds, through the segment; its neighbours
// stay records and are written in place.
TEST(SegmentSlots, VertexWritesMoveAHeldSegmentAndLeaveTheNeighboursRecords) {
  const std::vector<WKSPoint> pts = Zigzag(6);
  const ComPtr<IPoint> point = MakePoint(-7, 3, 0);
  struct Op {
    const char* name;
    LONG heldSlot;
    std::function<HRESULT(PathBase*)> run;
    bool atTo;  // which end of the held segment moves
    LONG recordSlot;  // a neighbour written in place
    bool recordAtTo;
  };
  const Op ops[] = {
      {"UpdatePoint", 2, [&](PathBase* p) { return p->UpdatePoint(2, point.Get()); }, false, 1, true},
      {"UpdatePoint, the segment before", 1, [&](PathBase* p) { return p->UpdatePoint(2, point.Get()); }, true, 2,
       false},
      {"put_ToPoint", 4, [&](PathBase* p) { return static_cast<IPath*>(p)->put_ToPoint(point.Get()); }, true, -1, false},
      {"InsertPoints", 2, [&](PathBase* p) {
         IPoint* q = point.Get();
         return p->InsertPoints(3, 1, &q);
       }, true, -1, false},
      {"ring UpdatePoint of the closing vertex", 4, [&](PathBase* p) { return p->UpdatePoint(0, point.Get()); }, true,
       0, false},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    PathHeld<KOVA::Ring> ring;
    PathHeld<> path;
    PathBase* p = std::string(op.name).rfind("ring", 0) == 0 ? static_cast<PathBase*>(ring.p) : path.p;
    ASSERT_EQ(p->BuildLines(6, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    ComPtr<ISegment> held;
    ASSERT_EQ(p->get_Segment(op.heldSlot, held.Address()), S_OK);
    ASSERT_EQ(op.run(p), S_OK);
    WKSPoint end{};
    op.atTo ? held->QueryWKSToPoint(&end) : held->QueryWKSFromPoint(&end);
    EXPECT_EQ(end.X, -7);
    EXPECT_EQ(end.Y, 3);
    EXPECT_EQ(p->SegmentAt(op.heldSlot), held.Get());
    EXPECT_EQ(p->Store().Specials().size(), 1u) << "a neighbour was made an object";
    if (op.recordSlot >= 0) {
      const KOVA::PolyCore::Ends& r = p->Store().Records()[op.recordSlot];
      EXPECT_EQ((op.recordAtTo ? r.to : r.from).X, -7);
    }
  }
}

// Reversal turns records, curve records and objects in place: a held segment is turned, and
// the path answers as one whose slots all hold objects.
TEST(SegmentSlots, ReversalTurnsRecordsCurvesAndHeldSegmentsInPlace) {
  const struct {
    const char* name;
    std::vector<BYTE> record;
    WKSPoint end;
  } curves[] = {{"arc", vxtest::polycurves::ArcRecord(), {10, 22}},
                {"Bezier curve", vxtest::polycurves::BezierRecord(), {10, 22}},
                {"elliptic arc", vxtest::polycurves::EllipticArcRecord(), {10, 21}}};
  for (const auto& curve : curves) {
    for (uint8_t flags : {uint8_t{0}, uint8_t{kovaAttrZ}}) {
      SCOPED_TRACE(testing::Message() << curve.name << ", flags " << int(flags));
      const std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, curve.end, {6, 22}, {6, 30}};
      const double zs[] = {1, 2, 3, 4, 5};
      const std::vector<BYTE> section = vxtest::polycurves::Entry(1, curve.record);
      PathHeld<> records, objects;
      for (PathBase* p : {static_cast<PathBase*>(records.p), static_cast<PathBase*>(objects.p)}) {
        LONG used = 0;
        ASSERT_EQ(p->BuildCurves(5, pts.data(), flags ? zs : nullptr, nullptr, nullptr, flags, 0, section.data(),
                                 section.data() + section.size(), nullptr, &used),
                  S_OK);
      }
      PromoteEvery(objects.p);
      ComPtr<ISegment> held;
      ASSERT_EQ(records->get_Segment(3, held.Address()), S_OK);
      EXPECT_EQ(records->Store().Specials().size(), 2u);
      const uint64_t before = Made();
      EXPECT_EQ(static_cast<IPath*>(records.p)->ReverseOrientation(), S_OK);
      EXPECT_EQ(static_cast<IPath*>(objects.p)->ReverseOrientation(), S_OK);
      EXPECT_EQ(Made(), before) << "reversal made objects";
      EXPECT_EQ(records->SegmentAt(0), held.Get());
      EXPECT_FALSE(records->Store().Specials()[1].Live()) << "the curve record was made an object";
      EXPECT_EQ(records->Store().Specials()[1].index, 2);
      EXPECT_EQ(vxtest::polycurves::FromOf(held.Get()).Y, 30);
      EXPECT_EQ(PathState(records.p), PathState(objects.p));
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
  PathHeld<> source;
  ASSERT_EQ(source->BuildLines(5, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  ISegment* byValue = source->SegmentAt(1);
  ISegment* changed = source->SegmentAt(2);
  changed->putref_SpatialReference(other.Get());  // a reference its path does not have
  const std::string states[4] = {SegmentStateOf(source->SegmentAt(0)), SegmentStateOf(byValue), SegmentStateOf(changed),
                                 SegmentStateOf(source->SegmentAt(3))};

  PathHeld<> copy;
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
    EXPECT_EQ(SegmentStateOf(copy->SegmentAt(i)), states[i]);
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
      PathHeld<> path;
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

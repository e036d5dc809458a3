// Attributes without an object per segment: the summaries, awareness, the M queries and the
// attribute writes of paths, rings and the edit representation read and write the records'
// side arrays, and reach only the objects that slots already hold (or a handful they make for
// the segments that answer). Each of them gives what the objects would have given: the
// reference runs are the same operations with every slot promoted first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PathCoreFixture.h"
#include "SameAnswerFixture.h"
#include "client/AllocationHooks.h"
#include "framework/NumericConstants.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"

using KOVA::ComPtr;
using KOVA::NumericConstants;

namespace {

using KOVA::PathBase;
using vxtest::polycurves::PathHeld;
using vxtest::CountAllocations;
using vxtest::CountObjects;

constexpr double c_NaN = NumericConstants::TheNaN;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every end value of a path as text, doubles bit for bit.
std::string EndValues(const PathBase& path) {
  std::string out;
  for (LONG i = 0; i < path.SegmentCount(); ++i) {
    _kovaPointAttributes from{c_NaN, c_NaN, 0, 0}, to{c_NaN, c_NaN, 0, 0};
    path.EndValuesAt(i, &from, &to);
    for (const _kovaPointAttributes* e : {&from, &to}) {
      uint64_t z = 0, m = 0;
      std::memcpy(&z, &e->z, 8);
      std::memcpy(&m, &e->m, 8);
      out += std::to_string(z) + ' ' + std::to_string(m) + ' ' + std::to_string(e->id) + " | ";
    }
  }
  return out;
}

void PromoteAll(const PathBase& path) {
  for (LONG i = 0; i < path.SegmentCount(); ++i) path.SegmentAt(i);
}

// ---- Paths and rings ------------------------------------------------------------------------

// Six vertices whose Z, M and ID leave gaps at shared vertices on either side, a ring's closing
// vertex among them.
struct GappedPath {
  std::vector<WKSPoint> points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {3, 3}, {0, 0}};
  std::vector<double> zs{1, c_NaN, 3, c_NaN, 5, c_NaN};
  std::vector<double> ms{c_NaN, 2, c_NaN, 4, c_NaN, 6};
  std::vector<LONG> ids{0, 7, 8, 0, 0, 9};

  template <class T>
  void Build(PathHeld<T>& path, uint8_t awareness) const {
    ASSERT_EQ(path->BuildLines(static_cast<LONG>(points.size()), points.data(), zs.data(), ms.data(), ids.data(),
                               awareness, nullptr),
              S_OK);
    // Break the shared vertices: segment i's to-end empty where segment i + 1's from-end holds
    // a value, and the other way round every second vertex.
    for (LONG i = 0; i + 1 < path->SegmentCount(); ++i) {
      LONG end = i % 2;
      const LONG at = end ? i + 1 : i;
      path->PutEndAttribute(at, end ? 0 : 1, kovaAttrZ, c_NaN);
      path->PutEndAttribute(at, end ? 0 : 1, kovaAttrM, c_NaN);
      path->PutEndAttribute(at, end ? 0 : 1, kovaAttrPointID, 0);
    }
  }
};

template <class T>
void ExpectSynchronizeAsObjects(uint8_t awareness, LONG held) {
  const GappedPath source;
  PathHeld<T> records, objects;
  source.Build(records, awareness);
  source.Build(objects, awareness);
  PromoteAll(*objects.p);
  ASSERT_EQ(EndValues(*records.p), EndValues(*objects.p));
  ComPtr<ISegment> client;
  if (held >= 0) client = ComPtr<ISegment>(records->SegmentAt(held));
  uint64_t made = 0;
  {
    CountObjects count;
    EXPECT_EQ(records->SynchronizeEmptyAttributes(), S_OK);
    made = count.MadeCount();
  }
  EXPECT_EQ(objects->SynchronizeEmptyAttributes(), S_OK);
  EXPECT_EQ(EndValues(*records.p), EndValues(*objects.p));
  // Records are filled in place; only a held segment's pairs make anything (its record
  // neighbours, and what the segments' own filling asks for).
  if (held < 0) {
    EXPECT_EQ(made, 0u);
  }
  EXPECT_LE(made, 8u);
  if (client) {
    // The client's object is the one that changed.
    _kovaPointAttributes from{}, to{}, expectedFrom{}, expectedTo{};
    client->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &from, &to);
    objects->SegmentAt(held)->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &expectedFrom, &expectedTo);
    EXPECT_TRUE(SameBits(from.z, expectedFrom.z) && SameBits(from.m, expectedFrom.m) && from.id == expectedFrom.id);
    EXPECT_TRUE(SameBits(to.z, expectedTo.z) && SameBits(to.m, expectedTo.m) && to.id == expectedTo.id);
  }
}

TEST(NoObjectPerSegmentAttributes, SynchronizeOnRecordsFillsAsTheSegmentsWould) {
  const uint8_t all = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  const struct {
    uint8_t awareness;
    LONG held;  // a client-held segment, -1 for none
  } cases[] = {{all, -1}, {kovaAttrM, -1}, {0, -1}, {all, 0}, {all, 2}, {all, 4}, {kovaAttrZ, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "awareness " << int(c.awareness) << ", held " << c.held);
    ExpectSynchronizeAsObjects<KOVA::Path>(c.awareness, c.held);
    ExpectSynchronizeAsObjects<KOVA::Ring>(c.awareness, c.held);
  }
}

TEST(NoObjectPerSegmentAttributes, PathSummaryReadsRecordsAndHeldObjects) {
  const GappedPath source;
  const uint8_t all = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  PathHeld<> records, objects;
  source.Build(records, all);
  source.Build(objects, all);
  // A held segment whose values change through its own interface counts as it holds them
  // (the summary reads the first from-end and every to-end: vertex values).
  ComPtr<ISegment> client(records->SegmentAt(2));
  ASSERT_EQ(client->PutVertexAttributes(kovaAttrM, 70, -50), S_OK);
  ASSERT_EQ(records->SegmentsChanged(), S_OK);
  PromoteAll(*objects.p);
  ASSERT_EQ(objects->SegmentAt(2)->PutVertexAttributes(kovaAttrM, 70, -50), S_OK);
  ASSERT_EQ(objects->SegmentsChanged(), S_OK);
  auto summary = [](PathBase& p) {
    double zMin = 0, zMax = 0, mMin = 0, mMax = 0, first = 0, last = 0;
    LONG defined = 0, simple = 0, monotonicity = 0;
    p.get_VertexAttributeMin(kovaAttrZ, &zMin);
    p.get_VertexAttributeMax(kovaAttrZ, &zMax);
    p.get_VertexAttributeMin(kovaAttrM, &mMin);
    p.get_VertexAttributeMax(kovaAttrM, &mMax);
    p.QueryFirstLastM(&first, &last);
    p.get_AttributeDefined(&defined);
    p.get_AttributeSimple(&simple);
    p.get_MMonotonicity(&monotonicity);
    return std::vector<double>{zMin, zMax, mMin, mMax, first, last, double(defined), double(simple),
                               double(monotonicity)};
  };
  CountObjects count;
  const std::vector<double> a = summary(*records.p);
  EXPECT_LE(count.MadeCount(), 1u);  // the tolerance scope's look at the path's ranges
  const std::vector<double> b = summary(*objects.p);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(SameBits(a[k], b[k])) << k << ": " << a[k] << " " << b[k];
  EXPECT_EQ(a[2], -50);
}

// ---- The edit representation on 10^5 segments ------------------------------------------------

constexpr int c_Parts = 2;
constexpr int c_PerPart = 50001;  // 10^5 segments in all

// A polyline of two parts (one part of the same 10^5 segments when asked, known simple, as
// the M sequences want it) switched to the edit representation, Z and M aware: Ms ascend by
// one a vertex (one M empty when asked), Zs run over a few values.
class BigPolyline {
 public:
  explicit BigPolyline(bool emptyM = false, bool onePart = false) {
    vxtest::Form f;
    f.type = 13;  // a polyline with Z and M
    f.z = f.m = true;
    for (int p = 0; p < c_Parts; ++p) {
      if (p == 0 || !onePart) f.parts.push_back(p * c_PerPart);
      for (int i = 0; i < c_PerPart; ++i) {
        const int k = p * c_PerPart + i;
        f.xy.push_back(k);
        f.xy.push_back((k % 5) * 0.5 + p * 10);
        f.zs.push_back(k % 7);
        f.ms.push_back(emptyM && k == 777 ? c_NaN : k);
      }
    }
    f.zRange[1] = 6;
    f.mRange[1] = c_Parts * c_PerPart - 1;
    f.box[2] = c_Parts * c_PerPart;
    f.box[3] = 12;
    std::vector<unsigned char> bytes = vxtest::Build(f);
    m_poly = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(Face<IKOVAShape2>()->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    EXPECT_TRUE(bool(Face<IPolycurve>()));  // the switch
    EXPECT_FALSE(m_poly->InShapeMode());
    if (onePart) {
      EXPECT_EQ(Face<ITopologicalOperator2>()->put_IsKnownSimple(VARIANT_TRUE), S_OK);
    }
  }
  ~BigPolyline() { static_cast<IGeometry5*>(m_poly)->Release(); }
  BigPolyline(const BigPolyline&) = delete;
  BigPolyline& operator=(const BigPolyline&) = delete;

  template <class I>
  ComPtr<I> Face() const {
    ComPtr<I> face;
    face.QueryFrom(static_cast<IGeometry5*>(m_poly));
    return face;
  }

 private:
  KOVA::PolyBase* m_poly;
};

struct Operation {
  const char* name;
  bool emptyM;
  bool onePart;
  // Objects the operation may make: its results (points, pieces, their geometries), the
  // tolerance scopes' looks at the ranges, the points an M sequence writes its two vertices
  // with (and the segments there), never one per segment.
  uint64_t objects;
  std::function<void(const BigPolyline&)> run;
};

ComPtr<IMSegmentation3> Ms(const BigPolyline& p) { return p.Face<IMSegmentation3>(); }

void AllowIndexing(const BigPolyline& p, bool allow) {
  ASSERT_EQ(p.Face<ISpatialIndex>()->put_AllowIndexing(allow ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
}

const Operation c_operations[] = {
    {"MRange", false, false, 8,
     [](const BigPolyline& p) {
       double lo = 0, hi = 0;
       ASSERT_EQ(p.Face<IMCollection>()->get_MMin(&lo), S_OK);
       ASSERT_EQ(p.Face<IMCollection>()->get_MMax(&hi), S_OK);
       EXPECT_EQ(lo, 0);
       EXPECT_EQ(hi, c_Parts * c_PerPart - 1);
     }},
    {"ZRange", false, false, 8,
     [](const BigPolyline& p) {
       double lo = 0, hi = 0;
       ASSERT_EQ(p.Face<IZCollection>()->get_ZMin(&lo), S_OK);
       ASSERT_EQ(p.Face<IZCollection>()->get_ZMax(&hi), S_OK);
       EXPECT_EQ(lo, 0);
       EXPECT_EQ(hi, 6);
     }},
    {"QueryFirstLastM", false, false, 8,
     [](const BigPolyline& p) {
       double first = 1, last = 0;
       ASSERT_EQ(Ms(p)->QueryFirstLastM(&first, &last), S_OK);
       EXPECT_EQ(first, 0);
       EXPECT_EQ(last, c_Parts * c_PerPart - 1);
     }},
    {"GetMsAtDistance", false, false, 8,
     [](const BigPolyline& p) {
       VARIANT ms;
       ASSERT_EQ(Ms(p)->GetMsAtDistance(0.5, VARIANT_TRUE, &ms), S_OK);
       EXPECT_EQ(V_VT(&ms), VT_ARRAY | VT_R8);
       VariantClear(&ms);
     }},
    {"GetDistancesAtM", false, false, 8,
     [](const BigPolyline& p) {
       VARIANT d;
       ASSERT_EQ(Ms(p)->GetDistancesAtM(VARIANT_FALSE, 1234.5, &d), S_OK);
       EXPECT_EQ(V_VT(&d), VT_ARRAY | VT_R8);
       VariantClear(&d);
     }},
    {"GetPointsAtMWalked", false, false, 16,
     [](const BigPolyline& p) {
       AllowIndexing(p, false);
       ComPtr<IGeometryCollection> points;
       ASSERT_EQ(Ms(p)->GetPointsAtM(70000.25, 0.0, points.Address()), S_OK);
       LONG n = 0;
       points->get_GeometryCount(&n);
       EXPECT_EQ(n, 1);
     }},
    {"GetPointsAtMIndexed", false, false, 16,
     [](const BigPolyline& p) {
       AllowIndexing(p, true);
       ComPtr<IGeometryCollection> points;
       ASSERT_EQ(Ms(p)->GetPointsAtM(60000.25, 0.0, points.Address()), S_OK);
       LONG n = 0;
       points->get_GeometryCount(&n);
       EXPECT_EQ(n, 1);
     }},
    {"AwarenessOffAndOn", false, false, 8,
     [](const BigPolyline& p) {
       ComPtr<IAttributeAwareness> a = p.Face<IAttributeAwareness>();
       ASSERT_EQ(a->put_AttributeAwareness(kovaAttrM), S_OK);
       ASSERT_EQ(a->put_AttributeAwareness(kovaAttrM | kovaAttrZ | kovaAttrPointID), S_OK);
       LONG defined = 0;
       ASSERT_EQ(a->get_AttributeDefined(&defined), S_OK);
       EXPECT_EQ(defined, kovaAttrM | kovaAttrZ);
     }},
    {"SetMsAsDistance", false, false, 8, [](const BigPolyline& p) { ASSERT_EQ(Ms(p)->SetMsAsDistance(VARIANT_TRUE), S_OK); }},
    {"ReverseMsOrder", false, false, 8,
     [](const BigPolyline& p) {
       ASSERT_EQ(Ms(p)->ReverseMsOrder(), S_OK);
       double first = 0, last = 1;
       ASSERT_EQ(Ms(p)->QueryFirstLastM(&first, &last), S_OK);
       EXPECT_EQ(first, c_Parts * c_PerPart - 1);
       EXPECT_EQ(last, 0);
     }},
    {"CalculateNonSimpleMs", true, false, 8,
     [](const BigPolyline& p) {
       ASSERT_EQ(Ms(p)->CalculateNonSimpleMs(), S_OK);
       VARIANT_BOOL simple = VARIANT_FALSE;
       ASSERT_EQ(p.Face<IMAware>()->get_MSimple(&simple), S_OK);
       EXPECT_EQ(simple, VARIANT_TRUE);
     }},
    {"SetConstantZ", false, false, 8, [](const BigPolyline& p) { ASSERT_EQ(p.Face<IZ2>()->SetConstantZ(3), S_OK); }},
    {"UpdateMsByDistance", false, true, 16,
     [](const BigPolyline& p) {
       ASSERT_EQ(Ms(p)->UpdateMsByDistance(0, 10, 0, 90000, 0, 100, 1 | 2 | 4, VARIANT_FALSE), S_OK);
       double first = 0, last = 0;
       ASSERT_EQ(Ms(p)->QueryFirstLastM(&first, &last), S_OK);
       EXPECT_LT(first, 0);
       EXPECT_GT(last, 100);
     }},
    {"UpdateMsByMs", false, true, 16,
     [](const BigPolyline& p) { ASSERT_EQ(Ms(p)->UpdateMsByMs(0, 10, 0, 90000, 0, 100, 1), S_OK); }},
    {"SetMsAsDistance2", false, true, 8,
     [](const BigPolyline& p) {
       ComPtr<IPoint> origin;
       origin.Attach(static_cast<IPoint*>(new KOVA::Point(1e6, 0.0, nullptr)));
       ASSERT_EQ(Ms(p)->SetMsAsDistance2(origin.Get(), 2, 5, VARIANT_FALSE), S_OK);
       double first = 0, last = 0;
       ASSERT_EQ(Ms(p)->QueryFirstLastM(&first, &last), S_OK);
       EXPECT_EQ(last, 5);  // the end nearer the origin
     }},
};

class NoObjectPerSegmentEdit : public ::testing::TestWithParam<Operation> {};

TEST_P(NoObjectPerSegmentEdit, MakesNoSegmentObjects) {
  const Operation& op = GetParam();
  BigPolyline poly(op.emptyM, op.onePart);
  CountObjects objects;
  CountAllocations allocations;
  op.run(poly);
  EXPECT_LE(objects.MadeCount(), op.objects);
  // The side arrays a part gains, the index, results and their arrays: a few blocks a part,
  // none a segment.
  EXPECT_LE(allocations.Calls(), 128u + 16u * c_Parts);
}

INSTANTIATE_TEST_SUITE_P(Table, NoObjectPerSegmentEdit, ::testing::ValuesIn(c_operations),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

// Writes that change segments in place reach a segment a client holds: its Ms and Zs are the
// vertices' afterwards, while the records around it take theirs in place.
TEST(NoObjectPerSegmentAttributes, EditWritesReachAHeldSegment) {
  const struct {
    const char* name;
    std::function<void(const BigPolyline&)> write;
  } cases[] = {
      {"SetMsAsDistance", [](const BigPolyline& p) { ASSERT_EQ(Ms(p)->SetMsAsDistance(VARIANT_FALSE), S_OK); }},
      {"ReverseMsOrder", [](const BigPolyline& p) { ASSERT_EQ(Ms(p)->ReverseMsOrder(), S_OK); }},
      {"SetConstantZ", [](const BigPolyline& p) { ASSERT_EQ(p.Face<IZ2>()->SetConstantZ(-4), S_OK); }},
      {"UpdateMsByDistance",
       [](const BigPolyline& p) {
         ASSERT_EQ(Ms(p)->UpdateMsByDistance(0, 100, 0, 90000, 7, 9, 1 | 2 | 4, VARIANT_FALSE), S_OK);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BigPolyline poly(false, true);
    const LONG k = 4321;
    ComPtr<ISegment> held;
    ASSERT_EQ(poly.Face<ISegmentCollection>()->get_Segment(k, held.Address()), S_OK);
    double before[4];
    held->QueryVertexAttributes(kovaAttrZ, &before[0], &before[1]);
    held->QueryVertexAttributes(kovaAttrM, &before[2], &before[3]);
    c.write(poly);
    // The neighbours' ends at the held segment's two vertices (records until asked now).
    ComPtr<ISegment> previous, next;
    ASSERT_EQ(poly.Face<ISegmentCollection>()->get_Segment(k - 1, previous.Address()), S_OK);
    ASSERT_EQ(poly.Face<ISegmentCollection>()->get_Segment(k + 1, next.Address()), S_OK);
    double after[4], previousTo[2], nextFrom[2], unused = 0;
    held->QueryVertexAttributes(kovaAttrZ, &after[0], &after[1]);
    held->QueryVertexAttributes(kovaAttrM, &after[2], &after[3]);
    previous->QueryVertexAttributes(kovaAttrZ, &unused, &previousTo[0]);
    previous->QueryVertexAttributes(kovaAttrM, &unused, &previousTo[1]);
    next->QueryVertexAttributes(kovaAttrZ, &nextFrom[0], &unused);
    next->QueryVertexAttributes(kovaAttrM, &nextFrom[1], &unused);
    EXPECT_TRUE(!SameBits(before[0], after[0]) || !SameBits(before[2], after[2])) << "the held segment changed";
    for (int a = 0; a < 2; ++a) {
      EXPECT_TRUE(SameBits(after[2 * a], previousTo[a])) << a << ": " << after[2 * a] << " " << previousTo[a];
      EXPECT_TRUE(SameBits(after[2 * a + 1], nextFrom[a])) << a << ": " << after[2 * a + 1] << " " << nextFrom[a];
    }
    // The same object is still the part's.
    ComPtr<ISegment> again;
    ASSERT_EQ(poly.Face<ISegmentCollection>()->get_Segment(k, again.Address()), S_OK);
    EXPECT_EQ(again.Get(), held.Get());
  }
}

// The M index keeps places, not objects: a part shortened behind the polycurve's back (no
// GeometriesChanged) leaves places that name no segment, which the queries pass over.
TEST(NoObjectPerSegmentAttributes, IndexPlacesOfAShortenedPartAreSkipped) {
  BigPolyline poly;
  ASSERT_EQ(poly.Face<ISpatialIndex>()->put_AllowIndexing(VARIANT_TRUE), S_OK);
  ComPtr<IGeometryCollection> points;
  ASSERT_EQ(Ms(poly)->GetPointsAtM(40000.5, 0.0, points.Address()), S_OK);  // builds the index
  ComPtr<IGeometry> part;
  ASSERT_EQ(poly.Face<IGeometryCollection>()->get_Geometry(0, part.Address()), S_OK);
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
  ASSERT_EQ(segments->RemoveSegments(100, c_PerPart - 101, VARIANT_FALSE), S_OK);
  points.Reset();
  EXPECT_EQ(Ms(poly)->GetPointsAtM(40000.5, 0.0, points.Address()), S_OK);
  EXPECT_EQ(Ms(poly)->GetPointsAtM(50.5, 0.0, points.Address()), S_OK);
}

// The envelope of a Z-aware polyline whose curves are records measures them on their values (a
// segment of no length makes the Zs vertical): no object a curve, and the ranges and Z
// simplicity its objects give.
TEST(NoObjectPerSegmentAttributes, SummaryMeasuresCurveRecordsWithoutObjects) {
  constexpr int n = 10000;
  vxtest::Form f = vxtest::polycurves::Shape(false, {0}, {});
  f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves;
  f.z = f.m = f.curves = true;
  for (int i = 0; i < n; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(i % 2 ? 1.0 : 0.0);
    f.zs.push_back(i % 3);
    f.ms.push_back(-i);
  }
  f.zRange[1] = 2, f.mRange[0] = -(n - 1);
  // Segment i runs from (i, 0) up to (i + 1, 1); its arc's centre lies on the chord's bisector.
  for (int i = 10; i + 1 < n; i += 20) vxtest::AddArc(f, i, i + 1.5, -0.5, 16);
  f = vxtest::polycurves::WithOwnBox(f);
  f.box[0] -= 1;  // the arcs bulge left of their chords
  double ranges[2][4] = {};
  VARIANT_BOOL simple[2] = {VARIANT_FALSE, VARIANT_TRUE};
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "records" : "objects");
    vxtest::polycurves::Geometry g(false, f, true);
    if (way == 1) g.PromoteEverySegment();
    CountObjects objects;
    ComPtr<IEnvelope> box;
    ASSERT_EQ(g.Face<IGeometry>()->get_Envelope(box.Address()), S_OK);
    if (way == 0) {
      EXPECT_LE(objects.MadeCount(), 8u);
    }
    box->get_ZMin(&ranges[way][0]);
    box->get_ZMax(&ranges[way][1]);
    box->get_MMin(&ranges[way][2]);
    box->get_MMax(&ranges[way][3]);
    ASSERT_EQ(g.Face<IZAware>()->get_ZSimple(&simple[way]), S_OK);
  }
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameBits(ranges[0][k], ranges[1][k])) << k;
  EXPECT_EQ(simple[0], simple[1]);
}

}  // namespace

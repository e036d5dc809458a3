// The path base: the lines and curve builders (every curve kind, malformed record sections,
// attributes, the one-point path), the length caches, the copy, and projection and snapping
// that either take every segment's change or leave the path as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "PathCoreFixture.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using vxtest::polycurves::PathHeld;
using vxtest::polycurves::SegmentOf;
using vxtest::polycurves::TypeOf;

namespace {

const double c_NaN = std::nan("");

// Three segments: (12, 15) - (12, 20) - curve or line - (to) - (to.X - 4, to.Y).
struct CurveCase {
  const char* name;
  std::vector<BYTE> record;
  WKSPoint to;
  kovaGeometryType type;
};

std::vector<CurveCase> CurveCases() {
  return {{"circular arc", vxtest::polycurves::ArcRecord(), {10, 22}, kovaGeometryCircularArc},
          {"Bezier curve", vxtest::polycurves::BezierRecord(), {10, 22}, kovaGeometryBezier3Curve},
          {"elliptic arc", vxtest::polycurves::EllipticArcRecord(), {10, 21}, kovaGeometryEllipticArc}};
}

std::vector<WKSPoint> PointsTo(WKSPoint to) { return {{12, 15}, {12, 20}, to, {to.X - 4, to.Y}}; }

TEST(PathBaseBuilders, EachCurveKindReplacesTheLineOfItsStartVertex) {
  for (const CurveCase& c : CurveCases()) {
    SCOPED_TRACE(c.name);
    PathHeld<> path;
    const std::vector<WKSPoint> pts = PointsTo(c.to);
    // The part starts at vertex 7 of its shape: the record names vertex 8, segment 1.
    const std::vector<BYTE> section = vxtest::polycurves::Section({vxtest::polycurves::Entry(8, c.record)});
    LONG used = -1;
    ASSERT_EQ(path->BuildCurves(4, pts.data(), nullptr, nullptr, nullptr, 0, 7, section.data(),
                                section.data() + section.size(), nullptr, &used),
              S_OK);
    EXPECT_EQ(used, static_cast<LONG>(section.size()));
    ASSERT_EQ(path->SegmentCount(), 3);
    EXPECT_EQ(TypeOf(SegmentOf(path.p, 0)), kovaGeometryLine);
    EXPECT_EQ(TypeOf(SegmentOf(path.p, 1)), c.type);
    EXPECT_EQ(TypeOf(SegmentOf(path.p, 2)), kovaGeometryLine);
    // The curve runs between the vertices of the point array.
    const WKSPoint from = vxtest::polycurves::FromOf(SegmentOf(path.p, 1)), to = vxtest::polycurves::ToOf(SegmentOf(path.p, 1));
    EXPECT_EQ(from.X, 12);
    EXPECT_EQ(from.Y, 20);
    EXPECT_EQ(to.X, c.to.X);
    EXPECT_EQ(to.Y, c.to.Y);
    // The curve's export is the record it was read from.
    IKOVASegment* record = nullptr;
    ASSERT_EQ(SegmentOf(path.p, 1)->QueryInterface(IID_IKOVASegment, reinterpret_cast<void**>(&record)), S_OK);
    std::vector<BYTE> out(128);
    LONG written = 128;
    EXPECT_EQ(record->ExportToKOVASegment(out.data(), &written), S_OK);
    record->Release();
    EXPECT_EQ(written, static_cast<LONG>(c.record.size()));
    if (c.type == kovaGeometryBezier3Curve) {
      EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + written), c.record);
    }
  }
}

TEST(PathBaseBuilders, RecordsOfLaterPartsAreLeftForThem) {
  // Three records: vertices 1 and 2 are this part's, vertex 9 lies beyond it.
  const std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, {10, 22}, {8, 22}};
  const std::vector<BYTE> mine = vxtest::polycurves::Section(
      {vxtest::polycurves::Entry(0, vxtest::polycurves::Record(4, {12, 16, 12, 19})), vxtest::polycurves::Entry(1, vxtest::polycurves::ArcRecord())});
  std::vector<BYTE> section = mine;
  const std::vector<BYTE> later = vxtest::polycurves::Entry(9, vxtest::polycurves::BezierRecord());
  section.insert(section.end(), later.begin(), later.end());
  PathHeld<> path;
  LONG used = -1;
  ASSERT_EQ(path->BuildCurves(4, pts.data(), nullptr, nullptr, nullptr, 0, 0, section.data(),
                              section.data() + section.size(), nullptr, &used),
            S_OK);
  EXPECT_EQ(used, static_cast<LONG>(mine.size()));
  EXPECT_EQ(TypeOf(SegmentOf(path.p, 0)), kovaGeometryBezier3Curve);
  EXPECT_EQ(TypeOf(SegmentOf(path.p, 1)), kovaGeometryCircularArc);
  EXPECT_EQ(TypeOf(SegmentOf(path.p, 2)), kovaGeometryLine);

  // Only a later record: every segment a line, nothing used.
  PathHeld<> lines;
  ASSERT_EQ(lines->BuildCurves(4, pts.data(), nullptr, nullptr, nullptr, 0, 0, later.data(),
                               later.data() + later.size(), nullptr, &used),
            S_OK);
  EXPECT_EQ(used, 0);
  for (LONG i = 0; i < 3; ++i) EXPECT_EQ(TypeOf(SegmentOf(lines.p, i)), kovaGeometryLine);
}

TEST(PathBaseBuilders, MalformedSectionsAreRefusedAndLeaveThePathEmpty) {
  const std::vector<BYTE> arc = vxtest::polycurves::ArcRecord();
  std::vector<BYTE> truncated = vxtest::polycurves::Entry(1, arc);
  truncated.resize(truncated.size() - 1);
  std::vector<BYTE> partialIndex = vxtest::polycurves::Entry(1, arc);
  partialIndex.resize(2);
  const struct {
    const char* name;
    std::vector<BYTE> section;
  } cases[] = {
      {"record before the part's first vertex", vxtest::polycurves::Entry(-1, arc)},
      {"records out of order", vxtest::polycurves::Section({vxtest::polycurves::Entry(2, arc), vxtest::polycurves::Entry(1, arc)})},
      {"two records for one vertex", vxtest::polycurves::Section({vxtest::polycurves::Entry(1, arc), vxtest::polycurves::Entry(1, arc)})},
      {"line record", vxtest::polycurves::Entry(1, vxtest::polycurves::Record(2, {}))},
      {"unknown type", vxtest::polycurves::Entry(1, vxtest::polycurves::Record(9, {10, 20}, true, 0))},
      {"record cut by the section end", truncated},
      {"index cut by the section end", partialIndex},
      {"type word cut by the section end", vxtest::polycurves::Entry(1, std::vector<BYTE>{1, 0})},
  };
  const std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, {10, 22}, {8, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(4, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    SetErrorInfo(0, nullptr);
    LONG used = -1;
    // The section lives in exactly its own bytes: ASan sees any read past its end.
    std::vector<BYTE> bytes = c.section;
    EXPECT_EQ(path->BuildCurves(4, pts.data(), nullptr, nullptr, nullptr, 0, 0, bytes.data(),
                                bytes.data() + bytes.size(), nullptr, &used),
              VX_E_WRONG_TYPE);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_EQ(used, 0);
    EXPECT_EQ(path->SegmentCount(), 0);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(path->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
  }
}

TEST(PathBaseBuilders, AttributesReachLinesAndCurvesAndVeryLowMsAreEmpty) {
  const std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, {10, 22}};
  const double zs[] = {1, 2, 3};
  // Below -1e38 is the outside forms' no data; -1e38 itself is a value.
  const double ms[] = {-1e39, -1e38, -2e38};
  const LONG ids[] = {7, 8, 9};
  const std::vector<BYTE> section = vxtest::polycurves::Entry(1, vxtest::polycurves::ArcRecord());
  PathHeld<> path;
  LONG used = 0;
  ASSERT_EQ(path->BuildCurves(3, pts.data(), zs, ms, ids, kovaAttrZ | kovaAttrM | kovaAttrPointID, 0, section.data(),
                              section.data() + section.size(), nullptr, &used),
            S_OK);
  ASSERT_EQ(path->SegmentCount(), 2);
  EXPECT_EQ(path->Awareness(), kovaAttrZ | kovaAttrM | kovaAttrPointID);
  for (LONG i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ISegment* s = SegmentOf(path.p, i);
    EXPECT_EQ(vxtest::polycurves::AwarenessOf(s), kovaAttrZ | kovaAttrM | kovaAttrPointID);
    const vxtest::polycurves::Pair z = vxtest::polycurves::AttributesOf(s, kovaAttrZ);
    EXPECT_EQ(z.from, zs[i]);
    EXPECT_EQ(z.to, zs[i + 1]);
    const vxtest::polycurves::Pair id = vxtest::polycurves::AttributesOf(s, kovaAttrPointID);
    EXPECT_EQ(id.from, ids[i]);
    EXPECT_EQ(id.to, ids[i + 1]);
  }
  const vxtest::polycurves::Pair m0 = vxtest::polycurves::AttributesOf(SegmentOf(path.p, 0), kovaAttrM);
  const vxtest::polycurves::Pair m1 = vxtest::polycurves::AttributesOf(SegmentOf(path.p, 1), kovaAttrM);
  EXPECT_TRUE(std::isnan(m0.from));
  EXPECT_EQ(m0.to, -1e38);
  EXPECT_EQ(m1.from, -1e38);
  EXPECT_TRUE(std::isnan(m1.to));
}

TEST(PathBaseBuilders, OnePointMakesAOnePointPathWithItsValues) {
  const WKSPoint p{3, 4};
  PathHeld<> bare;
  ASSERT_EQ(bare->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  VARIANT_BOOL empty = VARIANT_TRUE;
  EXPECT_EQ(bare->get_IsEmpty(&empty), S_FALSE);
  EXPECT_EQ(empty, VARIANT_FALSE);
  EXPECT_TRUE(bare->IsOnePoint());
  EXPECT_EQ(bare->SegmentCount(), 0);
  WKSEnvelope box{};
  IEnvelope* envelope = nullptr;
  ASSERT_EQ(bare->get_Envelope(&envelope), S_OK);
  envelope->QueryWKSCoords(&box);
  envelope->Release();
  EXPECT_EQ(box.XMin, 3);
  EXPECT_EQ(box.XMax, 3);
  EXPECT_EQ(box.YMin, 4);
  EXPECT_EQ(box.YMax, 4);
  double length = -1;
  EXPECT_EQ(bare->get_Length(&length), S_OK);
  EXPECT_EQ(length, 0);

  // With attributes the lone vertex is kept with them, not dropped.
  const double z = 5, m = -3e38;
  const LONG id = 11;
  PathHeld<vxtest::polycurves::VertexPath> aware;
  ASSERT_EQ(aware->BuildLines(1, &p, &z, &m, &id, kovaAttrZ | kovaAttrM | kovaAttrPointID, nullptr), S_OK);
  EXPECT_TRUE(aware->IsOnePoint());
  EXPECT_EQ(aware->Awareness(), kovaAttrZ | kovaAttrM | kovaAttrPointID);
  _kovaPointAttributes values{};
  ASSERT_EQ(aware->Vertex().QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &values), S_OK);
  EXPECT_EQ(values.z, 5);
  EXPECT_TRUE(std::isnan(values.m));
  EXPECT_EQ(values.id, 11);
  EXPECT_EQ(values.awareness, kovaAttrZ | kovaAttrM | kovaAttrPointID);

  // The curve builder makes no one-point path.
  PathHeld<> curves;
  LONG used = -1;
  EXPECT_EQ(curves->BuildCurves(1, &p, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, &used), S_OK);
  EXPECT_FALSE(curves->IsOnePoint());
  EXPECT_EQ(used, 0);
}

TEST(PathBaseBuilders, ArgumentsOutsideTheContractAreRefused) {
  const WKSPoint pts[] = {{0, 0}, {1, 1}};
  const BYTE section[8] = {};
  PathHeld<> path;
  LONG used = 0;
  EXPECT_EQ(path->BuildLines(-1, pts, nullptr, nullptr, nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(path->BuildLines(2, nullptr, nullptr, nullptr, nullptr, 0, nullptr), E_POINTER);
  EXPECT_EQ(path->BuildCurves(2, pts, nullptr, nullptr, nullptr, 0, 0, section, section + 8, nullptr, nullptr),
            E_POINTER);
  EXPECT_EQ(path->BuildCurves(2, pts, nullptr, nullptr, nullptr, 0, 0, section + 8, section, nullptr, &used),
            E_INVALIDARG);
  EXPECT_EQ(path->BuildCurves(2, pts, nullptr, nullptr, nullptr, 0, 0, section, nullptr, nullptr, &used),
            E_INVALIDARG);
}

TEST(PathBaseLengths, SmallestFirstWhateverTheOrder) {
  // Lengths 1e16, 1 and 1: added in path order the ones vanish into 1e16.
  const std::vector<WKSPoint> forward = {{0, 0}, {1e16, 0}, {1e16, 1}, {1e16, 2}};
  const std::vector<WKSPoint> backward(forward.rbegin(), forward.rend());
  for (const auto* pts : {&forward, &backward}) {
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(4, pts->data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    double length = 0;
    ASSERT_EQ(path->get_Length(&length), S_OK);
    EXPECT_EQ(length, 1e16 + 2);
  }
  // More segments than the local buffer holds.
  std::vector<WKSPoint> many = {{0, 0}, {1e16, 0}};
  for (int i = 1; i <= 60; ++i) many.push_back({1e16, static_cast<double>(i)});
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(static_cast<LONG>(many.size()), many.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  double length = 0;
  ASSERT_EQ(path->get_Length(&length), S_OK);
  EXPECT_EQ(length, 1e16 + 60);
}

TEST(PathBaseLengths, ThreeDLengthFollowsChanges) {
  const std::vector<WKSPoint> pts = {{0, 0}, {3, 0}};
  const double low[] = {0, 0}, high[] = {0, 4};
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(2, pts.data(), low, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  double length = 0;
  ASSERT_EQ(path->get_Length3D(&length), S_OK);
  EXPECT_EQ(length, 3);
  ASSERT_EQ(path->BuildLines(2, pts.data(), high, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  ASSERT_EQ(path->get_Length3D(&length), S_OK);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(path->SetEmpty(), S_OK);
  ASSERT_EQ(path->get_Length3D(&length), S_OK);
  EXPECT_EQ(length, 0);
}

TEST(PathBaseAssign, SegmentsAreClonedAndTheReferenceComesAlong) {
  auto* sr = new FakeSpatialReference;
  const std::vector<WKSPoint> pts = {{12, 15}, {12, 20}, {10, 22}};
  const std::vector<BYTE> section = vxtest::polycurves::Entry(1, vxtest::polycurves::ArcRecord());
  PathHeld<> source;
  LONG used = 0;
  ASSERT_EQ(source->BuildCurves(3, pts.data(), nullptr, nullptr, nullptr, 0, 0, section.data(),
                                section.data() + section.size(), static_cast<ISpatialReference2*>(sr), &used),
            S_OK);
  PathHeld<> copy;
  ASSERT_EQ(copy->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  ASSERT_EQ(copy->Assign(source.clone()), S_OK);
  ASSERT_EQ(copy->SegmentCount(), 2);
  EXPECT_EQ(copy->SpatialReference(), source->SpatialReference());
  for (LONG i = 0; i < 2; ++i) {
    EXPECT_NE(SegmentOf(copy.p, i), SegmentOf(source.p, i));
    EXPECT_EQ(TypeOf(SegmentOf(copy.p, i)), TypeOf(SegmentOf(source.p, i)));
  }
  // A change of the source afterwards leaves the copy as it was.
  IPoint* moved = new KOVA::Point(100.0, 100.0, nullptr);
  ASSERT_EQ(SegmentOf(source.p, 0)->put_FromPoint(moved), S_OK);
  moved->Release();
  EXPECT_EQ(vxtest::polycurves::FromOf(SegmentOf(copy.p, 0)).X, 12);
  double length = 0;
  EXPECT_EQ(copy->get_Length(&length), S_OK);
  EXPECT_NEAR(length, 5 + std::acos(-1.0), 1e-12);

  // An empty source gives an empty path with the source's reference.
  PathHeld<> empty;
  ASSERT_EQ(empty->putref_SpatialReference(static_cast<ISpatialReference2*>(sr)), S_OK);
  ASSERT_EQ(copy->Assign(empty.clone()), S_OK);
  EXPECT_EQ(copy->SegmentCount(), 0);
  EXPECT_FALSE(copy->IsOnePoint());
  EXPECT_EQ(copy->SpatialReference(), empty->SpatialReference());

  // Copying itself keeps what it has; a clone is a path of copies.
  ASSERT_EQ(source->Assign(source.clone()), S_OK);
  EXPECT_EQ(source->SegmentCount(), 2);
  IClone* cloned = nullptr;
  ASSERT_EQ(source->Clone(&cloned), S_OK);
  ISegmentCollection* clonedSegments = nullptr;
  ASSERT_EQ(cloned->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&clonedSegments)), S_OK);
  ISegment* clonedArc = nullptr;
  ASSERT_EQ(clonedSegments->get_Segment(1, &clonedArc), S_OK);
  EXPECT_EQ(TypeOf(clonedArc), kovaGeometryCircularArc);
  EXPECT_NE(clonedArc, SegmentOf(source.p, 1));
  clonedArc->Release();
  clonedSegments->Release();
  cloned->Release();
  static_cast<ISpatialReference2*>(sr)->Release();
}

TEST(PathBaseAssign, OnePointSourceGivesOnePointPath) {
  const WKSPoint p{3, 4};
  PathHeld<> source;
  ASSERT_EQ(source->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  PathHeld<> copy;
  ASSERT_EQ(copy->Assign(source.clone()), S_OK);
  EXPECT_TRUE(copy->IsOnePoint());
  double length = -1;
  EXPECT_EQ(copy->get_Length(&length), S_OK);
  EXPECT_EQ(length, 0);
  IEnvelope* envelope = nullptr;
  ASSERT_EQ(copy->get_Envelope(&envelope), S_OK);
  WKSEnvelope box{};
  envelope->QueryWKSCoords(&box);
  envelope->Release();
  EXPECT_EQ(box.XMin, 3);
  EXPECT_EQ(box.YMax, 4);
}

// A path whose segments carry the fake's grid 1; a reference that refuses snapping can be
// given to one segment alone.
struct SnapCase {
  FakeSpatialReference* grid = new FakeSpatialReference;
  FakeSpatialReference* refusing = new FakeSpatialReference;
  PathHeld<> path;
  SnapCase() {
    refusing->grid = 0;
    const std::vector<WKSPoint> pts = {{0.2, 0.3}, {4.6, 0.4}, {4.7, 5.2}, {0.1, 4.8}};
    EXPECT_EQ(path->BuildLines(4, pts.data(), nullptr, nullptr, nullptr, 0, static_cast<ISpatialReference2*>(grid)),
              S_OK);
  }
  ~SnapCase() {
    static_cast<ISpatialReference2*>(grid)->Release();
    static_cast<ISpatialReference2*>(refusing)->Release();
  }
  std::vector<WKSPoint> Vertices() const {
    std::vector<WKSPoint> out;
    for (LONG i = 0; i < path->SegmentCount(); ++i) out.push_back(vxtest::polycurves::FromOf(SegmentOf(path.p, i)));
    out.push_back(vxtest::polycurves::ToOf(SegmentOf(path.p, path->SegmentCount() - 1)));
    return out;
  }
};

TEST(PathBaseSnap, AllOrNothing) {
  {
    SnapCase c;
    EXPECT_EQ(c.path->SnapToSpatialReference(), S_OK);
    const std::vector<WKSPoint> v = c.Vertices();
    const WKSPoint expected[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].X, expected[i].X) << i;
      EXPECT_EQ(v[i].Y, expected[i].Y) << i;
    }
    double length = 0;
    EXPECT_EQ(c.path->get_Length(&length), S_OK);
    EXPECT_EQ(length, 15);
  }
  {
    // The middle segment refuses: no segment moves, and the path keeps its own objects.
    SnapCase c;
    double before = 0;
    ASSERT_EQ(c.path->get_Length(&before), S_OK);
    const std::vector<WKSPoint> vertices = c.Vertices();
    std::vector<ISegment*> objects;
    for (LONG i = 0; i < 3; ++i) objects.push_back(SegmentOf(c.path.p, i));
    ASSERT_EQ(SegmentOf(c.path.p, 1)->putref_SpatialReference(static_cast<ISpatialReference2*>(c.refusing)), S_OK);
    EXPECT_EQ(c.path->SnapToSpatialReference(), VX_E_SNAP_REFUSED);
    const std::vector<WKSPoint> after = c.Vertices();
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(after[i].X, vertices[i].X) << i;
      EXPECT_EQ(after[i].Y, vertices[i].Y) << i;
    }
    for (LONG i = 0; i < 3; ++i) EXPECT_EQ(SegmentOf(c.path.p, i), objects[static_cast<size_t>(i)]);
    double length = 0;
    EXPECT_EQ(c.path->get_Length(&length), S_OK);
    EXPECT_EQ(length, before);
  }
}

TEST(PathBaseProject, AllOrNothingWithTheNewReference) {
  auto* a = new FakeSpatialReference;
  auto* b = new FakeSpatialReference;
  const std::vector<WKSPoint> pts = {{0, 0}, {3, 0}, {3, 4}};
  {
    // Without a reference of its own the path only takes the new one, segments included.
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(3, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(path->Project(static_cast<ISpatialReference2*>(b)), S_OK);
    EXPECT_EQ(path->SpatialReference(), static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(b)));
    for (LONG i = 0; i < 2; ++i) {
      ISpatialReference* held = nullptr;
      ASSERT_EQ(SegmentOf(path.p, i)->get_SpatialReference(&held), S_OK);
      EXPECT_NE(held, nullptr);
      if (held) held->Release();
    }
  }
  {
    // Between two references the segments cannot project yet: the path stays as it was,
    // its reference included.
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(3, pts.data(), nullptr, nullptr, nullptr, 0, static_cast<ISpatialReference2*>(a)),
              S_OK);
    ISegment* first = SegmentOf(path.p, 0);
    EXPECT_TRUE(FAILED(path->Project(static_cast<ISpatialReference2*>(b))));
    EXPECT_EQ(path->SpatialReference(), static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(a)));
    EXPECT_EQ(SegmentOf(path.p, 0), first);
    double length = 0;
    EXPECT_EQ(path->get_Length(&length), S_OK);
    EXPECT_EQ(length, 7);
  }
  static_cast<ISpatialReference2*>(a)->Release();
  static_cast<ISpatialReference2*>(b)->Release();
}

TEST(PathBaseAttributes, SynchronizeFillsEmptyValuesAcrossSharedVertices) {
  const std::vector<WKSPoint> pts = {{0, 0}, {1, 0}, {2, 0}};
  const double zs[] = {1, 2, 3};
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(3, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  // Segment 0 loses its Z at the shared vertex; segment 1 keeps it there.
  ASSERT_EQ(SegmentOf(path.p, 0)->PutVertexAttributes(kovaAttrZ, 1, c_NaN), S_OK);
  EXPECT_EQ(path->SynchronizeEmptyAttributes(), S_OK);
  EXPECT_EQ(vxtest::polycurves::AttributesOf(SegmentOf(path.p, 0), kovaAttrZ).to, 2);
}

TEST(PathUpdatePoint, ReplacesOneVertexWithinTheRange) {
  const std::vector<WKSPoint> line = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  const HRESULT out = VX_E_INDEX_OUT_OF_RANGE;
  const struct {
    LONG points;  // 0 empty, 1 one point, 4 three segments
    LONG index;
    HRESULT hr;
  } cases[] = {{4, -1, S_OK}, {4, 0, S_OK}, {4, 1, S_OK}, {4, 3, S_OK}, {4, 4, out}, {4, -2, out},
               {1, 0, S_OK},  {1, -1, S_OK}, {1, 1, out}, {0, 0, out},  {0, -1, out}};
  IPoint* p = new KOVA::Point(5.0, 6.0, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, index " << c.index);
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(c.points, line.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    double before = 0;
    path->get_Length(&before);
    EXPECT_EQ(path->UpdatePoint(c.index, p), c.hr);
    std::vector<WKSPoint> expected(line.begin(), line.begin() + c.points);
    if (c.hr == S_OK) expected[static_cast<size_t>(c.index == -1 ? c.points - 1 : c.index)] = {5, 6};
    if (c.points == 4) {
      for (LONG i = 0; i < 3; ++i) {
        const WKSPoint from = vxtest::polycurves::FromOf(SegmentOf(path.p, i)), to = vxtest::polycurves::ToOf(SegmentOf(path.p, i));
        EXPECT_EQ(from.X, expected[static_cast<size_t>(i)].X) << i;
        EXPECT_EQ(from.Y, expected[static_cast<size_t>(i)].Y) << i;
        EXPECT_EQ(to.X, expected[static_cast<size_t>(i) + 1].X) << i;
        EXPECT_EQ(to.Y, expected[static_cast<size_t>(i) + 1].Y) << i;
      }
      // The caches follow the change.
      double after = 0;
      path->get_Length(&after);
      EXPECT_EQ(after != before, c.hr == S_OK);
    } else if (c.points == 1) {
      IEnvelope* envelope = nullptr;
      ASSERT_EQ(path->get_Envelope(&envelope), S_OK);
      WKSEnvelope box{};
      envelope->QueryWKSCoords(&box);
      envelope->Release();
      EXPECT_EQ(box.XMin, expected[0].X);
      EXPECT_EQ(box.YMin, expected[0].Y);
    }
  }
  EXPECT_EQ(PathHeld<>()->UpdatePoint(0, nullptr), E_POINTER);
  p->Release();
}

TEST(PathClass, AssignRefusesWhatIsNoPathOrRing) {
  const std::vector<WKSPoint> pts = {{0, 0}, {1, 0}};
  PathHeld<> path;
  ASSERT_EQ(path->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  IClone* point = new KOVA::Point(1.0, 2.0, nullptr);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(path->Assign(point), VX_E_WRONG_TYPE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(path->SegmentCount(), 1);
  point->Release();

  // A ring is taken, segment for segment.
  const std::vector<WKSPoint> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  PathHeld<KOVA::Ring> ring;
  ASSERT_EQ(ring->BuildLines(5, square.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  ASSERT_EQ(path->Assign(ring.clone()), S_OK);
  EXPECT_EQ(path->SegmentCount(), 4);
  double length = 0;
  EXPECT_EQ(path->get_Length(&length), S_OK);
  EXPECT_EQ(length, 4);

  // Equality waits for the XML and equality operations; a point is never equal.
  VARIANT_BOOL equal = VARIANT_TRUE;
  IClone* other = new KOVA::Point(1.0, 2.0, nullptr);
  EXPECT_EQ(path->IsEqual(other, &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(path->IsEqual(nullptr, &equal), E_POINTER);
  other->Release();
}

TEST(PathClass, RemoveDegenerateSegmentsByTheToleranceInForce) {
  const std::vector<WKSPoint> pts = {{0, 0}, {0, 0}, {1, 0}, {1, 0.001}, {2, 0.001}};
  {
    // No tolerance in force: only empty segments go, and a line of length 0 is not empty.
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(5, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    path->RemoveDegenerateSegments();
    EXPECT_EQ(path->SegmentCount(), 4);
  }
  {
    ThreadGlobals* g = GetGlobals();
    const double saved = g->xyTolerance;
    const bool savedSet = g->xyToleranceSet;
    g->xyTolerance = 0.001;
    g->xyToleranceSet = true;
    PathHeld<> path;
    ASSERT_EQ(path->BuildLines(5, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    path->RemoveDegenerateSegments();
    EXPECT_EQ(path->SegmentCount(), 2);
    g->xyTolerance = saved;
    g->xyToleranceSet = savedSet;
  }
}

}  // namespace

// Ms of polylines of several parts along the segment graph, through COM only, against closed
// forms: parts that touch (end to end, or an end on another part's inside), parts apart with
// and without their gaps counted, closed parts; Ms set as distances from an origin, updated
// between two vertices with each update mask, by distance and by the old Ms. Every vertex is
// read from both segments that share it, so a vertex left with two Ms shows.
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "MeasuredPolyline.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using Parts = std::vector<std::vector<WKSPoint>>;
using PartMs = std::vector<std::vector<double>>;

class GraphMeasuresClient : public VexaClient {
 protected:
  // A known simple, M aware polyline of the parts with their vertex Ms (all 99 when none given).
  ComPtr<IMSegmentation3> Make(const Parts& parts, PartMs ms = {}) {
    std::vector<MeasuredPart> measured;
    for (size_t p = 0; p < parts.size(); ++p) {
      measured.push_back({{}, p < ms.size() ? ms[p] : std::vector<double>(parts[p].size(), 99)});
      for (const WKSPoint& v : parts[p]) measured.back().xy.push_back(v.X), measured.back().xy.push_back(v.Y);
    }
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
    ComPtr<IMSegmentation3> m = ImportMeasured(shape.Get(), measured);
    ComPtr<ITopologicalOperator2> topo;
    EXPECT_EQ(shape->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()), S_OK);
    if (topo) {
      EXPECT_EQ(topo->put_IsKnownSimple(VARIANT_TRUE), S_OK);
    }
    return m;
  }

  // The Ms at every vertex by part, each read from the segments on both sides of it; a vertex
  // whose two segments disagree fails the test.
  static PartMs Read(IMSegmentation3* poly) {
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(poly->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    LONG count = 0;
    parts->get_GeometryCount(&count);
    PartMs out(static_cast<size_t>(count));
    for (LONG k = 0; k < count; ++k) {
      ComPtr<IGeometry> part;
      EXPECT_EQ(parts->get_Geometry(k, part.Address()), S_OK);
      ComPtr<ISegmentCollection> segments;
      EXPECT_EQ(part->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
      LONG n = 0;
      segments->get_SegmentCount(&n);
      for (LONG j = 0; j < n; ++j) {
        ComPtr<ISegment> s;
        EXPECT_EQ(segments->get_Segment(j, s.Address()), S_OK);
        double from = NAN, to = NAN;
        s->QueryVertexAttributes(kovaAttrM, &from, &to);
        if (j == 0) {
          out[k].push_back(from);
        } else {
          const double before = out[k].back();
          EXPECT_TRUE(before == from || (std::isnan(before) && std::isnan(from)))
              << "part " << k << " vertex " << j << ": " << before << " and " << from;
        }
        out[k].push_back(to);
      }
    }
    return out;
  }

  static void ExpectMs(const PartMs& got, const PartMs& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k].size(), expected[k].size()) << "part " << k;
      for (size_t i = 0; i < got[k].size(); ++i)
        EXPECT_NEAR(got[k][i], expected[k][i], 1e-9) << "part " << k << " vertex " << i;
    }
  }

  ComPtr<IPoint> PointAt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  static std::wstring Description() {
    ComPtr<IErrorInfo> info;
    BSTR text = nullptr;
    if (GetErrorInfo(0, info.Address()) != S_OK || !info || FAILED(info->GetDescription(&text)) || !text) return {};
    std::wstring out(text);
    SysFreeString(text);
    return out;
  }
};

// ---- Ms as distances from an origin ----

TEST_F(GraphMeasuresClient, MsAsDistancesRunAlongThePartsFromTheNearestEnd) {
  struct Case {
    const char* name;
    Parts parts;
    WKSPoint origin;
    double scale, offset;
    VARIANT_BOOL ignoreGaps;
    PartMs expected;
  };
  const double gap = 5;  // from (10, 0) to (13, 4)
  const std::vector<Case> cases = {
      {"touching end to start", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, {-1, 0}, 1, 0, VARIANT_FALSE,
       {{0, 10}, {10, 15}}},
      // From the far end of the second part: it runs down from its end, the first backwards.
      {"touching, from the other end", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, {10, 6}, 1, 0, VARIANT_FALSE,
       {{15, 5}, {5, 0}}},
      {"scaled and offset", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, {0, 0}, 2, 5, VARIANT_FALSE, {{5, 25}, {25, 35}}},
      // An end on the inside of the first part: the second starts at the distance there, and
      // the first keeps its two vertices.
      {"an end on the inside", {{{0, 0}, {20, 0}}, {{10, 0}, {10, 6}}}, {0, 0}, 1, 0, VARIANT_FALSE,
       {{0, 20}, {10, 16}}},
      {"apart, the gap counted", {{{0, 0}, {10, 0}}, {{13, 4}, {20, 4}}}, {0, 0}, 1, 0, VARIANT_FALSE,
       {{0, 10}, {10 + gap, 17 + gap}}},
      {"apart, the gap ignored", {{{0, 0}, {10, 0}}, {{13, 4}, {20, 4}}}, {0, 0}, 1, 0, VARIANT_TRUE,
       {{0, 10}, {10, 17}}},
      // Only VARIANT_TRUE ignores the gaps.
      {"apart, ignoreGaps 1 counts them", {{{0, 0}, {10, 0}}, {{13, 4}, {20, 4}}}, {0, 0}, 1, 0, 1,
       {{0, 10}, {10 + gap, 17 + gap}}},
      // The origin's distance to the first part is no gap.
      {"origin away from the curve", {{{0, 0}, {10, 0}}, {{13, 4}, {20, 4}}}, {-7, 0}, 1, 0, VARIANT_FALSE,
       {{0, 10}, {15, 22}}},
      // A repeated vertex is merged away in the curve itself.
      {"a repeated vertex", {{{0, 0}, {4, 0}, {4, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, {-1, 0}, 1, 0, VARIANT_FALSE,
       {{0, 4, 10}, {10, 15}}},
      // A closed part is walked round from its start; the part at its corner starts there, and
      // the next part is not sought from the closing vertex.
      {"a closed part",
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{10, 10}, {20, 10}}, {{0, -3}, {0, -8}}},
       {-1, 0}, 1, 0, VARIANT_FALSE,
       {{0, 10, 20, 30, 40}, {20, 30}, {30 + std::hypot(20, 13), 35 + std::hypot(20, 13)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IMSegmentation3> poly = Make(c.parts);
    ASSERT_EQ(poly->SetMsAsDistance2(PointAt(c.origin.X, c.origin.Y).Get(), c.scale, c.offset, c.ignoreGaps), S_OK);
    ExpectMs(Read(poly.Get()), c.expected);
  }
}

TEST_F(GraphMeasuresClient, AllMsByMsKeepTheOldStepsAcrossParts) {
  // Steps of 4 and 1 in the first part, 3 in the second, which touches the first's end.
  ComPtr<IMSegmentation3> poly = Make({{{0, 0}, {4, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, {{7, 3, 4}, {100, 103}});
  ASSERT_EQ(poly->UpdateAllMsByMs(PointAt(-1, 0).Get(), 2, 1, VARIANT_FALSE), S_OK);
  ExpectMs(Read(poly.Get()), {{1, 9, 11}, {11, 17}});
}

// ---- Ms between two vertices ----

TEST_F(GraphMeasuresClient, UpdatesAlongTouchingPartsByEachMask) {
  // Vertex 1 of the first part to vertex 1 of the second: 6 + 6 along the path.
  const Parts parts = {{{0, 0}, {4, 0}, {10, 0}}, {{10, 0}, {10, 6}, {10, 10}}};
  struct Case {
    LONG how;
    PartMs expected;
  };
  const std::vector<Case> cases = {
      {1, {{99, 0, 6}, {6, 12, 99}}},
      {2, {{-4, 0, 99}, {99, 99, 99}}},
      {4, {{99, 99, 99}, {99, 12, 16}}},
      {7, {{-4, 0, 6}, {6, 12, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ComPtr<IMSegmentation3> poly = Make(parts);
    ASSERT_EQ(poly->UpdateMsByDistance(0, 1, 1, 1, 0, 12, c.how, VARIANT_FALSE), S_OK);
    ExpectMs(Read(poly.Get()), c.expected);
    // The other way round gives the same Ms.
    ComPtr<IMSegmentation3> back = Make(parts);
    const LONG mirrored = (c.how & 1) | ((c.how & 2) << 1) | ((c.how & 4) >> 1);
    ASSERT_EQ(back->UpdateMsByDistance(1, 1, 0, 1, 12, 0, mirrored, VARIANT_FALSE), S_OK);
    ExpectMs(Read(back.Get()), c.expected);
  }
}

TEST_F(GraphMeasuresClient, UpdatesAcrossGapsWithAndWithoutThem) {
  struct Case {
    const char* name;
    Parts parts;
    LONG fromPart, fromPoint, toPart, toPoint;
    double fromM, toM;
    LONG how;
    VARIANT_BOOL ignoreGaps;
    PartMs expected;
  };
  const std::vector<Case> cases = {
      {"gap counted", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}, 0, 0, 1, 1, 0, 30, 1, VARIANT_FALSE,
       {{0, 10}, {20, 30}}},
      {"gap ignored", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}, 0, 0, 1, 1, 0, 30, 1, VARIANT_TRUE,
       {{0, 15}, {15, 30}}},
      // Extrapolated on both sides, through the gaps: one slope along the whole curve.
      {"extrapolated across gaps", {{{0, 0}, {10, 0}, {20, 0}}, {{30, 0}, {40, 0}}}, 0, 1, 1, 0, 10, 30, 7,
       VARIANT_FALSE, {{0, 10, 20}, {30, 40}}},
      // The from vertex ends its part: what lies beyond the to vertex continues from there, not
      // from the from vertex across the curve.
      {"the from vertex at a free end", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}, {40, 0}}}, 0, 0, 1, 1, 0, 30, 7,
       VARIANT_FALSE, {{0, 10}, {20, 30, 40}}},
      // The to vertex starts a part heading away: the path leaves it straight across the gap,
      // so the rest of its part is no part of the path, but the vertex takes its M.
      {"straight from a free to vertex", {{{0, 0}, {10, 0}}, {{10, 3}, {10, 10}}}, 0, 0, 1, 0, 0, 13, 1,
       VARIANT_FALSE, {{0, 10}, {13, 99}}},
      {"straight from it, extrapolated", {{{0, 0}, {10, 0}}, {{10, 3}, {10, 10}}}, 0, 0, 1, 0, 0, 13, 7,
       VARIANT_FALSE, {{0, 10}, {13, 20}}},
      // Both vertices at one node: each takes its own M, and nothing is extrapolated.
      {"a path without length", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, 0, 1, 1, 0, 5, 7, 7, VARIANT_FALSE,
       {{99, 5}, {7, 99}}},
      // A closed part beyond the gap is extrapolated round from its vertex nearest the to
      // vertex; the from vertex keeps its M, as nothing but the extrapolation after is asked.
      {"a closed part beyond",
       {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}, {20, 5}, {20, 0}}}, 0, 0, 0, 1, 0, 10, 4, VARIANT_FALSE,
       {{99, 10}, {20, 30, 30 + std::hypot(10, 5), 35 + std::hypot(10, 5)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IMSegmentation3> poly = Make(c.parts);
    ASSERT_EQ(poly->UpdateMsByDistance(c.fromPart, c.fromPoint, c.toPart, c.toPoint, c.fromM, c.toM, c.how,
                                       c.ignoreGaps),
              S_OK);
    ExpectMs(Read(poly.Get()), c.expected);
  }
}

TEST_F(GraphMeasuresClient, UpdatesByTheOldMsAcrossParts) {
  // Old steps 1, 2 and 1 along the path: the new Ms keep their proportions; the gap between the
  // parts never counts by Ms.
  for (const Parts& parts : {Parts{{{0, 0}, {1, 0}, {2, 0}}, {{2, 0}, {3, 0}}},
                             Parts{{{0, 0}, {1, 0}, {2, 0}}, {{5, 0}, {6, 0}}}}) {
    ComPtr<IMSegmentation3> poly = Make(parts, {{0, 1, 3}, {3, 4}});
    ASSERT_EQ(poly->UpdateMsByMs(0, 0, 1, 1, 0, 8, 1), S_OK);
    ExpectMs(Read(poly.Get()), {{0, 2, 6}, {6, 8}});
  }
}

TEST_F(GraphMeasuresClient, AMissingVertexChangesNothing) {
  const Parts parts = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}};
  struct Case {
    LONG fromPoint, toPoint;
  };
  for (const Case& c : std::vector<Case>{{2, 0}, {0, 2}, {-1, 1}, {0, 7}}) {
    SCOPED_TRACE(c.fromPoint * 10 + c.toPoint);
    ComPtr<IMSegmentation3> poly = Make(parts, {{1, 2}, {3, 4}});
    EXPECT_EQ(poly->UpdateMsByDistance(0, c.fromPoint, 1, c.toPoint, 0, 100, 7, VARIANT_FALSE), E_INVALIDARG);
    EXPECT_NE(Description().find(L"vertex index"), std::wstring::npos);
    ExpectMs(Read(poly.Get()), {{1, 2}, {3, 4}});
  }
}

// ---- the graph's own loading ----

TEST_F(GraphMeasuresClient, LoadingWithoutPlanarizingKeepsTheCurveAndEmptiesTheGraph) {
  ComPtr<ISegmentGraphImpl> graph = New<ISegmentGraphImpl>(CLSID_SegmentGraph);
  EXPECT_EQ(graph->LoadNonPlanarCurve(nullptr), E_POINTER);
  // Two crossing lines and a part with a repeated vertex, which the graph merges in its own
  // records only.
  ComPtr<IMSegmentation3> poly = Make({{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, {{20, 0}, {20, 0}, {20, 5}}});
  ComPtr<IKOVAShape2> shape;
  ASSERT_EQ(poly->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
  const auto Bytes = [&] {
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(0, &size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(0, &size, bytes.data()), S_OK);
    return bytes;
  };
  const std::vector<BYTE> before = Bytes();
  ComPtr<IPolycurve> curve;
  ASSERT_EQ(poly->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
  ASSERT_EQ(graph->LoadNonPlanarCurve(curve.Get()), S_OK);
  EXPECT_EQ(Bytes(), before);
  // The free end nearest a point is a part's own end.
  const auto Closest = [&](double x, double y) {
    ComPtr<IPoint> got;
    EXPECT_EQ(graph->get_ClosestEndPoint(PointAt(x, y).Get(), got.Address()), S_OK);
    WKSPoint p{NAN, NAN};
    if (got) got->QueryCoords(&p.X, &p.Y);
    return p;
  };
  const WKSPoint end = Closest(5, 5.5);
  EXPECT_TRUE((end.X == 0 && end.Y == 10) || (end.X == 10 && end.Y == 10)) << end.X << " " << end.Y;
  // A second load replaces the first: nothing of the crossing lines is left.
  ComPtr<IMSegmentation3> other = Make({{{100, 100}, {110, 100}}});
  ComPtr<IPolycurve> otherCurve;
  ASSERT_EQ(other->QueryInterface(IID_IPolycurve, otherCurve.VoidAddress()), S_OK);
  ASSERT_EQ(graph->LoadNonPlanarCurve(otherCurve.Get()), S_OK);
  const WKSPoint far = Closest(0, 0);
  EXPECT_EQ(far.X, 100);
  EXPECT_EQ(far.Y, 100);
}

}  // namespace

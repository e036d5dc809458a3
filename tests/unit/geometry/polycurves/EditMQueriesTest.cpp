// Queries by M on an edit polyline built directly: points at an M,
// distances at an M, Ms at a distance, against closed-form answers; and the M index, whose
// candidates must hold every segment that can answer, so indexed and unindexed queries agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "EditMFixture.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

using KOVA::ComPtr;

using vxtest::polycurves::HeldM;
using vxtest::polycurves::PartSpec;
using vxtest::polycurves::XYM;

namespace {

// The expected points are compared in order along the polyline. An empty list still requires S_OK
// and a collection, only one without points.
struct PointsCase {
  const char* name;
  std::vector<PartSpec> parts;
  double m, offset;
  std::vector<XYM> expected;
};

// A vertex shared by two segments of one part answers once, but two parts that touch at (5,0)
// answer once per part. On a level segment every point has the M, and only its two ends are
// reported.
TEST(EditMQueriesWalk, PointsAtMMatchClosedForms) {
  // Lateral offsets need segments made by class identifier: the client tests hold them.
  const std::vector<PointsCase> cases = {
      {"mid segment", {{{{0, 0}, {10, 0}}, {0, 10}}}, 5, 0, {{5, 0, 5}}},
      {"shared vertex once", {{{{0, 0}, {5, 0}, {10, 0}}, {0, 5, 10}}}, 5, 0, {{5, 0, 5}}},
      {"touching parts each", {{{{0, 0}, {5, 0}}, {0, 5}}, {{{5, 0}, {10, 0}}, {5, 10}}}, 5, 0, {{5, 0, 5}, {5, 0, 5}}},
      {"up and down", {{{{0, 0}, {10, 0}, {20, 0}}, {0, 10, 0}}}, 5, 0, {{5, 0, 5}, {15, 0, 5}}},
      {"level segment gives both ends", {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 5, 5, 10}}}, 5, 0, {{1, 0, 5}, {2, 0, 5}}},
      {"above the range", {{{{0, 0}, {10, 0}}, {0, 10}}}, 11, 0, {}},
      {"NaN", {{{{0, 0}, {10, 0}}, {0, 10}}}, NAN, 0, {}},
  };
  for (const PointsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // allowIndexing starts as false in the fixture, so these cases run without permission to
    // index.
    HeldM poly(c.parts);
    ComPtr<IGeometryCollection> result;
    ASSERT_EQ(poly->GetPointsAtM(c.m, c.offset, result.Address()), S_OK);
    ASSERT_TRUE(result);
    std::vector<XYM> got = vxtest::polycurves::PointsOf(result.Get());
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12);
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12);
      // The M is compared exactly, without the tolerance given to x and y: a found point carries
      // the M that was asked for.
      EXPECT_EQ(got[i].m, c.expected[i].m);
    }
  }
}

// The segments have length 1, and the level one lies between distances 1 and 2. Its neighbours
// reach M 5 at the same two places, so without merging the shared ends the answer would hold
// repeated values.
TEST(EditMQueriesWalk, DistancesAtMReportSharedEndsOnce) {
  HeldM poly({{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 5, 5, 10}}});
  VARIANT v;
  ASSERT_EQ(poly->GetDistancesAtM(VARIANT_FALSE, 5, &v), S_OK);
  EXPECT_EQ(vxtest::polycurves::DoublesOf(&v), (std::vector<double>{1, 2}));
  ASSERT_EQ(poly->GetDistancesAtM(VARIANT_TRUE, 5, &v), S_OK);
  // The same distances as shares of the total length 3.
  std::vector<double> ratios = vxtest::polycurves::DoublesOf(&v);
  ASSERT_EQ(ratios.size(), 2u);
  EXPECT_DOUBLE_EQ(ratios[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(ratios[1], 2.0 / 3);
  // An M outside the range gives an array of doubles without elements, since DoublesOf checks the
  // type of the VARIANT. A NaN M gives VT_EMPTY instead, so callers have to tell the two apart.
  ASSERT_EQ(poly->GetDistancesAtM(VARIANT_FALSE, 42, &v), S_OK);
  EXPECT_TRUE(vxtest::polycurves::DoublesOf(&v).empty());
  // A NaN M answers nothing, and the caller's VARIANT is still initialised.
  V_VT(&v) = VT_I4;
  ASSERT_EQ(poly->GetDistancesAtM(VARIANT_FALSE, NAN, &v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
}

TEST(EditMQueriesWalk, MsAtDistanceGiveBothPartsAtTheirJoint) {
  HeldM poly({{{{0, 0}, {3, 0}}, {0, 7}}, {{{3, 0}, {5, 0}}, {20, 30}}});
  struct Case {
    double distance;
    VARIANT_BOOL asRatio;
    std::vector<double> expected;
  };
  // The parts have lengths 3 and 2, and distance runs on from one to the next. Distance 4 is
  // halfway along the second part, so M is 20 + 0.5 * 10 = 25. Ratio 0.6 of the total 5 is
  // distance 3, the joint, where both the 7 that ends one part and the 20 that starts the next are
  // returned.
  for (const Case& c : std::vector<Case>{{1.5, VARIANT_FALSE, {3.5}},
                                          {3, VARIANT_FALSE, {7, 20}},
                                          {4, VARIANT_FALSE, {25}},
                                          {0.6, VARIANT_TRUE, {7, 20}},
                                          {5, VARIANT_FALSE, {30}}}) {
    SCOPED_TRACE(c.distance);
    VARIANT v;
    ASSERT_EQ(poly->GetMsAtDistance(c.distance, c.asRatio, &v), S_OK);
    std::vector<double> got = vxtest::polycurves::DoublesOf(&v);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12);
  }
  VARIANT v;
  // A stale type shows that the output is initialised even when the distance is refused. The valid
  // range is 0 to 5 with the end included, so both -1 and 5.5 fail.
  V_VT(&v) = VT_I4;
  EXPECT_EQ(poly->GetMsAtDistance(-1, VARIANT_FALSE, &v), VX_E_BAD_VALUE);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
  EXPECT_EQ(poly->GetMsAtDistance(5.5, VARIANT_FALSE, &v), VX_E_BAD_VALUE);
}

TEST(EditMQueriesWalk, NotMAwareAndNullOutputsFail) {
  HeldM poly({{{{0, 0}, {10, 0}}, {0, 10}}});
  EXPECT_EQ(poly->GetPointsAtM(5, 0, nullptr), E_POINTER);
  EXPECT_EQ(poly->GetDistancesAtM(VARIANT_FALSE, 5, nullptr), E_POINTER);
  ComPtr<IGeometryCollection> normals;
  // The normals come in a geometry bag; while that class waits, its refusal is the answer.
  ComPtr<IGeometryCollection> bag;
  // Creating the bag directly first tells which result to expect from GetNormalsAtM, so the test
  // holds whether or not the class can be created.
  const HRESULT bagHr = bag.CreateInstance(CLSID_GeometryBag);
  EXPECT_EQ(poly->GetNormalsAtM(5, 1, normals.Address()), SUCCEEDED(bagHr) ? S_OK : bagHr);
  EXPECT_EQ(static_cast<bool>(normals), SUCCEEDED(bagHr));
  // Clears the awareness directly while the vertices keep their Ms, so the refusal must come from
  // the flag and not from missing values.
  poly->m_awareness = 0;
  ComPtr<IGeometryCollection> result;
  EXPECT_EQ(poly->GetPointsAtM(5, 0, result.Address()), VX_E_NOT_M_AWARE);
  EXPECT_FALSE(result);
  VARIANT v;
  EXPECT_EQ(poly->GetMsAtDistance(1, VARIANT_FALSE, &v), VX_E_NOT_M_AWARE);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
}

// Random parts whose Ms wander up and down with level steps and repeated values, where the
// window of the index (larger M, widened by the largest span) matters.
std::vector<PartSpec> RandomParts(std::mt19937& rng, int parts, int vertices) {
  // The range includes 0, which produces the level segments. Steps are whole numbers, so Ms repeat
  // exactly and half values fall between them.
  std::uniform_int_distribution<int> step(-3, 3);
  std::vector<PartSpec> out;
  double m = 0, x = 0;
  for (int p = 0; p < parts; ++p) {
    PartSpec spec;
    for (int i = 0; i < vertices; ++i) {
      // x grows with every vertex and also carries on between parts, so no segment has zero length
      // and no two parts touch. M carries on in the same way.
      spec.points.push_back({x, static_cast<double>(i % 3)});
      spec.ms.push_back(m);
      x += 1;
      m += step(rng);
    }
    out.push_back(spec);
  }
  return out;
}

TEST(EditMIndex, CandidatesHoldEverySegmentThatCarriesTheM) {
  // A fixed seed keeps the sequence of parts and queries the same between runs of one build.
  std::mt19937 rng(17);
  HeldM poly(RandomParts(rng, 4, 60));
  KOVA::MIndexMgr* index = poly->GetMIndex();
  std::uniform_real_distribution<double> pick(-40, 40);
  for (int trial = 0; trial < 200; ++trial) {
    // Bounds are rounded to halves so that they often equal a vertex M exactly, and the interval
    // width cycles through 0, 2.5 and 5. Width 0 is the query for a single M.
    double lo = std::round(pick(rng) * 2) / 2, hi = lo + (trial % 3) * 2.5;
    std::vector<KOVA::MWalkSegment> candidates;
    index->Candidates(lo, hi, 0.0, candidates);
    // Flat numbers must rise strictly, which rules out duplicates and is also what the binary
    // search below relies on.
    for (size_t i = 1; i < candidates.size(); ++i) ASSERT_LT(candidates[i - 1].flat, candidates[i].flat);
    std::vector<LONG> found;
    for (const auto& c : candidates) found.push_back(c.flat);
    // The plain walk decides which segments are required. The check goes one way only: a candidate
    // that does not reach the interval is allowed, but a missing one would lose an answer.
    poly->WalkSegments([&](ISegment* s, LONG, LONG, LONG flat) {
      double a = NAN, b = NAN;
      s->QueryVertexAttributes(kovaAttrM, &a, &b);
      // Both ends count as inside. A segment falling from 5 to 2 reaches the interval 5 to 7.5
      // through its from vertex alone.
      bool reaches = std::fmax(a, b) >= lo && std::fmin(a, b) <= hi;
      if (reaches) {
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), flat)) << lo << ".." << hi << " " << flat;
      }
      return true;
    });
  }
}

TEST(EditMIndex, IndexedPointsEqualTheWalk) {
  std::mt19937 rng(5);
  HeldM poly(RandomParts(rng, 3, 80));
  std::uniform_real_distribution<double> pick(-30, 30);
  for (int trial = 0; trial < 300; ++trial) {
    // Whole and half Ms hit vertices and level segments; the others fall inside segments.
    double m = trial % 2 ? std::round(pick(rng) * 2) / 2 : pick(rng);
    double offset = 0.0;
    poly->allowIndexing = false;
    ComPtr<IGeometryCollection> walked, indexed;
    ASSERT_EQ(poly->GetPointsAtM(m, offset, walked.Address()), S_OK);
    // Only the permission changes between the two queries, on the same polyline and the same M, so
    // a difference in the points comes from the choice of segments.
    poly->allowIndexing = true;
    ASSERT_EQ(poly->GetPointsAtM(m, offset, indexed.Address()), S_OK);
    std::vector<XYM> a = vxtest::polycurves::PointsOf(walked.Get()), b = vxtest::polycurves::PointsOf(indexed.Get());
    ASSERT_EQ(a.size(), b.size()) << m;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].x, b[i].x);
      EXPECT_EQ(a[i].y, b[i].y);
      EXPECT_EQ(a[i].m, b[i].m);
    }
  }
  // Two equal answers alone would not show that the index had any segments in it.
  EXPECT_GT(poly->GetMIndex()->IndexedCount(), 0);
}

TEST(EditMIndex, HoldsItsSegmentsBeyondTheirParts) {
  HeldM poly({{{{0, 0}, {5, 0}, {10, 0}}, {0, 5, 10}}});
  KOVA::MIndexMgr* index = poly->GetMIndex();
  // InvalThis in the fixture releases the polyline's own reference to the index. This second one
  // keeps the index, and with it the candidate segments, alive until the end of the test.
  index->AddRef();
  std::vector<KOVA::MWalkSegment> candidates;
  // Only the second segment, from 5 to 10, contains 7, so exactly one candidate is expected.
  index->Candidates(7, 7, 0, candidates);
  ASSERT_EQ(candidates.size(), 1u);
  // The parts go; the segments stay alive while the index lives.
  poly->InvalThis(KOVA::geometryInvalAll, true);
  for (LONG i = 0; i < poly->m_parts.Count(); ++i) poly->m_parts[i]->Release();
  // The parts were released by hand just above. Emptying the list keeps the fixture's destructor
  // from releasing them a second time.
  poly->m_parts.RemoveAll();
  double from = NAN, to = NAN;
  EXPECT_EQ(candidates[0].segment->QueryVertexAttributes(kovaAttrM, &from, &to), S_OK);
  EXPECT_EQ(from, 5);
  EXPECT_EQ(to, 10);
  index->Release();
}

}  // namespace

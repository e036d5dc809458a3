// Splits of a polyline whose segments are records answer exactly as the same polyline whose
// every slot holds a segment object (each promoted first), bit for bit: the answers, the
// vertices with their Z, M and IDs, and each segment's kind and length. Where a client holds
// the segment objects, the ones a new part takes over are still the client's.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EditSplitFixture.h"
#include "SameAnswerFixture.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/Line.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Poly;
using vxtest::polycurves::Bits;

// Three lines and, in the curved forms, an arc in the middle; a one-point part and a second
// polyline part after it.
struct SplitShape {
  const char* name;
  bool attributes;
  bool curved;
};

const SplitShape c_SplitShapes[] = {
    {"lines", false, false},
    {"lines ZMID", true, false},
    {"arc", false, true},
};

void FillSplitShape(Poly& poly, const SplitShape& shape) {
  if (shape.curved) {
    vxtest::polycurves::FillCurved(poly, {0, 0, 10, 0, 20, 0, 30, 0, 40, 0}, {{1, 15, 0}});
    return;
  }
  vxtest::polycurves::Fill(poly, {{0, 0, 10, 0, 20, 5, 30, 5}, {50, 50}, {60, 0, 70, 1, 80, 0}}, shape.attributes);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Everything a client reads of the geometry after a split, as text, each double bit for bit.
std::string SplitReadOut(const Poly& poly) {
  std::string out;
  for (const auto& part : vxtest::polycurves::Vertices(poly)) {
    out += "part:";
    for (const vxtest::polycurves::Vertex& v : part)
      out += " (" + Bits(v.x) + " " + Bits(v.y) + " " + Bits(v.z) + " " + Bits(v.m) + " " + std::to_string(v.id) + ")";
    out += "\n";
  }
  for (const auto& s : vxtest::polycurves::SegmentsOf(poly)) {
    kovaGeometryType type = kovaGeometryNull;
    s->get_GeometryType(&type);
    double length = 0;
    s->get_Length(&length);
    out += "segment " + std::to_string(type) + " " + Bits(length) + "\n";
  }
  double total = 0;
  poly->get_Length(&total);
  out += "length " + Bits(total);
  return out;
}

struct SplitStep {
  const char* name;
  // The answers of the split, as text.
  std::function<std::string(Poly&)> run;
};

std::string SplitAnswer(HRESULT hr, VARIANT_BOOL happened, LONG part, LONG vertex) {
  return std::to_string(hr) + " " + std::to_string(happened) + " " + std::to_string(part) + " " +
         std::to_string(vertex);
}

std::string SplitPointsRead(HRESULT hr, IEnumSplitPoint* records) {
  std::string out = std::to_string(hr);
  if (!records) return out;
  ComPtr<IPoint> point;
  LONG part = 0, vertex = 0;
  while (records->Next(point.Address(), &part, &vertex) == S_OK) {
    double x = 0, y = 0, distance = 0;
    point->QueryCoords(&x, &y);
    records->get_SplitDistance(&distance);
    VARIANT_BOOL happened = VARIANT_FALSE;
    records->get_SplitHappened(&happened);
    _kovaPointAttributes old{0, 0, 0, 0};
    records->QueryOldAttributes(&old);
    out += " [" + std::to_string(part) + " " + std::to_string(vertex) + " " + Bits(x) + " " + Bits(y) + " " +
           Bits(distance) + " " + std::to_string(happened) + " old " + Bits(old.z) + " " + Bits(old.m) + " " +
           std::to_string(old.id) + " " + std::to_string(old.awareness) + "]";
    point = ComPtr<IPoint>();
  }
  return out;
}

std::vector<SplitStep> SplitSteps() {
  const auto atDistance = [](double d, bool ratio, bool part) {
    return [=](Poly& poly) {
      VARIANT_BOOL happened = VARIANT_FALSE;
      LONG p = -1, v = -1;
      HRESULT hr = poly->SplitAtDistance(d, ratio ? VARIANT_TRUE : VARIANT_FALSE, part ? VARIANT_TRUE : VARIANT_FALSE,
                                         &happened, &p, &v);
      return SplitAnswer(hr, happened, p, v);
    };
  };
  const auto atPoint = [](double x, double y, bool project, bool part) {
    return [=](Poly& poly) {
      ComPtr<IPoint> at = vxtest::polycurves::NewPoint(x, y);
      VARIANT_BOOL happened = VARIANT_FALSE;
      LONG p = -1, v = -1;
      HRESULT hr = poly->SplitAtPoint(at.Get(), project ? VARIANT_TRUE : VARIANT_FALSE,
                                      part ? VARIANT_TRUE : VARIANT_FALSE, &happened, &p, &v);
      return SplitAnswer(hr, happened, p, v);
    };
  };
  return {
      {"inside, in place", atDistance(15, false, false)},
      {"inside, new part", atDistance(15, false, true)},
      {"inside the first segment, new part", atDistance(2.5, false, true)},
      {"at a vertex, new part", atDistance(10, false, true)},
      {"at a vertex, in place", atDistance(10, false, false)},
      {"ratio, new part", atDistance(0.7, true, true)},
      {"the end", atDistance(1, true, true)},
      {"off the curve", atDistance(-3, false, true)},
      {"point projected, new part", atPoint(17, 3, true, true)},
      {"point moved there, new part", atPoint(12, 4, false, true)},
      {"point moved there, in place", atPoint(25, -2, false, false)},
      {"point on the last part", atPoint(65, 2, true, true)},
      {"distances, new parts",
       [](Poly& poly) {
         double distances[] = {27, 3, 15, 0.5};
         ComPtr<IEnumSplitPoint> records;
         HRESULT hr = poly->SplitAtDistances(4, distances, VARIANT_FALSE, VARIANT_TRUE, records.Address());
         return SplitPointsRead(hr, records.Get());
       }},
      {"ratios, in place",
       [](Poly& poly) {
         double distances[] = {0.25, 0.5, 0.75};
         ComPtr<IEnumSplitPoint> records;
         HRESULT hr = poly->SplitAtDistances(3, distances, VARIANT_TRUE, VARIANT_FALSE, records.Address());
         return SplitPointsRead(hr, records.Get());
       }},
      {"points, new parts",
       [](Poly& poly) {
         vxtest::polycurves::PathHeld<> points;
         const WKSPoint at[] = {{28, 8}, {12, 1}, {66, -1}};
         EXPECT_EQ(points->BuildLines(3, at, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
         ComPtr<IEnumVertex> vertices;
         EXPECT_EQ(points->get_EnumVertices(vertices.Address()), S_OK);
         ComPtr<IEnumSplitPoint> records;
         HRESULT hr = poly->SplitAtPoints(vertices.Get(), VARIANT_FALSE, VARIANT_TRUE, -1, records.Address());
         return SplitPointsRead(hr, records.Get());
       }},
  };
}

TEST(SameAnswerSplit, RecordsSplitAsPromotedObjectsDo) {
  for (const SplitShape& shape : c_SplitShapes) {
    for (const SplitStep& step : SplitSteps()) {
      SCOPED_TRACE(std::string(shape.name) + ": " + step.name);
      Poly records(false), objects(false);
      FillSplitShape(records, shape);
      FillSplitShape(objects, shape);
      // Every slot of the second holds its object; the references here go at once.
      vxtest::polycurves::SegmentsOf(objects);
      ASSERT_FALSE(objects->PartImpl(0)->Store().Specials().empty());
      const std::string a = step.run(records), b = step.run(objects);
      EXPECT_EQ(a, b);
      EXPECT_EQ(SplitReadOut(records), SplitReadOut(objects));
    }
  }
}

// The segments a client holds stay the ones the geometry holds: a new part takes the held
// objects of the tail over, and a held segment that is split leaves the geometry, unchanged.
TEST(SameAnswerSplit, HeldSegmentsStayTheClientsObjects) {
  for (const SplitShape& shape : c_SplitShapes) {
    SCOPED_TRACE(shape.name);
    Poly records(false), held(false);
    FillSplitShape(records, shape);
    FillSplitShape(held, shape);
    const std::vector<ComPtr<ISegment>> segments = vxtest::polycurves::SegmentsOf(held);
    ASSERT_GE(segments.size(), 3u);
    WKSPoint splitFrom{}, splitTo{};
    segments[1]->QueryWKSFromPoint(&splitFrom);
    segments[1]->QueryWKSToPoint(&splitTo);
    for (Poly* poly : {&records, &held}) {
      VARIANT_BOOL happened = VARIANT_FALSE;
      LONG p = -1, v = -1;
      ASSERT_EQ((*poly)->SplitAtDistance(15, VARIANT_FALSE, VARIANT_TRUE, &happened, &p, &v), S_OK);
      EXPECT_EQ(happened, VARIANT_TRUE);
      EXPECT_EQ(p, 1);
      EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(SplitReadOut(records), SplitReadOut(held));
    // Part 1 is the second half and then the held third segment, the very object.
    ComPtr<ISegmentCollection> tail;
    ASSERT_EQ(tail.QueryFrom(held->Part(1)), S_OK);
    ComPtr<ISegment> third;
    ASSERT_EQ(tail->get_Segment(1, third.Address()), S_OK);
    EXPECT_EQ(third.Get(), segments[2].Get());
    // The held segment that was split is no longer the geometry's and kept its ends.
    ComPtr<ISegmentCollection> head;
    ASSERT_EQ(head.QueryFrom(held->Part(0)), S_OK);
    ComPtr<ISegment> firstHalf;
    ASSERT_EQ(head->get_Segment(1, firstHalf.Address()), S_OK);
    EXPECT_NE(firstHalf.Get(), segments[1].Get());
    WKSPoint from{}, to{};
    segments[1]->QueryWKSFromPoint(&from);
    segments[1]->QueryWKSToPoint(&to);
    EXPECT_TRUE(SameBits(from.X, splitFrom.X) && SameBits(to.X, splitTo.X) && SameBits(to.Y, splitTo.Y));
    // A change through the held object shows in the geometry: it is shared, not copied.
    ComPtr<ITransform2D> move;
    ASSERT_EQ(move.QueryFrom(segments[2].Get()), S_OK);
    ASSERT_EQ(move->Move(0, 1), S_OK);
    ComPtr<ISegment> moved;
    ASSERT_EQ(tail->get_Segment(1, moved.Address()), S_OK);
    WKSPoint movedFrom{};
    moved->QueryWKSFromPoint(&movedFrom);
    EXPECT_EQ(movedFrom.Y, splitTo.Y + 1);
  }
}

// Segment k of part p replaced by a line that meets neither neighbour, a break in the part.
void BreakSplitPart(Poly& poly, LONG p, LONG k, WKSPoint from, WKSPoint to) {
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(segments.QueryFrom(poly->Part(p)), S_OK);
  ComPtr<ISegment> line;
  line.Attach(static_cast<ITopologicalSegment2*>(new KOVA::Line(from, to, static_cast<ISpatialReference*>(nullptr))));
  ISegment* raw = line.Get();
  ASSERT_EQ(segments->ReplaceSegments(k, 1, 1, &raw), S_OK);
}

// Parts broken where their segments do not meet, and the check that finds such a break, read
// the same from records as from objects.
TEST(SameAnswerSplit, BreaksAreFoundAndCutAsFromObjects) {
  for (const SplitShape& shape : c_SplitShapes) {
    SCOPED_TRACE(shape.name);
    Poly records(false), objects(false);
    for (Poly* poly : {&records, &objects}) {
      // No one-point part: the walk stops at a part without segments.
      if (shape.curved)
        FillSplitShape(*poly, shape);
      else
        vxtest::polycurves::Fill(*poly, {{0, 0, 10, 0, 20, 5, 30, 5, 40, 0}, {60, 0, 70, 1, 80, 0}}, shape.attributes);
      BreakSplitPart(*poly, 0, 2, {20, 7}, {30, 7});
    }
    vxtest::polycurves::SegmentsOf(objects);
    EXPECT_EQ(records->ValidateSegmentOrientationAndConnectivity(0), 2);
    EXPECT_EQ(objects->ValidateSegmentOrientationAndConnectivity(0), 2);
    EXPECT_TRUE(records->SplitAtDiscontinousParts());
    EXPECT_TRUE(objects->SplitAtDiscontinousParts());
    EXPECT_EQ(SplitReadOut(records), SplitReadOut(objects));
    EXPECT_EQ(records->PartCount(), shape.curved ? 3 : 4);
  }
}

}  // namespace

namespace {

// A subcurve as a client reads it: its parts' vertices and segments, each double bit for bit.
std::string SubcurveReadOut(HRESULT hr, ICurve* curve) {
  std::string out = std::to_string(hr);
  if (!curve) return out + " none";
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(parts.QueryFrom(curve), S_OK);
  LONG count = 0;
  parts->get_GeometryCount(&count);
  for (LONG p = 0; p < count; ++p) {
    ComPtr<IGeometry> part;
    parts->get_Geometry(p, part.Address());
    ComPtr<IPointCollection> points;
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(points.QueryFrom(part.Get()), S_OK);
    EXPECT_EQ(segments.QueryFrom(part.Get()), S_OK);
    LONG n = 0;
    points->get_PointCount(&n);
    out += "\npart:";
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> point;
      points->get_Point(i, point.Address());
      double x = NAN, y = NAN, z = NAN, m = NAN;
      LONG id = 0;
      point->QueryCoords(&x, &y);
      point->get_Z(&z);
      point->get_M(&m);
      point->get_ID(&id);
      out += " (" + Bits(x) + " " + Bits(y) + " " + Bits(z) + " " + Bits(m) + " " + std::to_string(id) + ")";
    }
    segments->get_SegmentCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      segments->get_Segment(i, s.Address());
      kovaGeometryType type = kovaGeometryNull;
      s->get_GeometryType(&type);
      double length = 0;
      s->get_Length(&length);
      out += "\n  segment " + std::to_string(type) + " " + Bits(length);
    }
  }
  return out;
}

struct SubcurveRow {
  double from, to;
  bool asRatio;
};

const SubcurveRow c_SubcurveRows[] = {
    {2, 25, false},  {25, 2, false},  {0, 1, true},   {0.1, 0.9, true}, {0.5, 0.5, true},
    {-5, 500, false}, {10, 20, false}, {12, 65, false}, {31.25, 31.25 + 1e-12, false}, {NAN, 4, false},
};

// The subcurve of the records answers as the curve walker over the segment objects does.
TEST(SameAnswerSplit, SubcurvesOfRecordsAnswerAsTheWalkerDoes) {
  struct Subject {
    const char* name;
    bool polygon;
    std::function<void(Poly&)> fill;
  };
  const Subject subjects[] = {
      {"lines", false, [](Poly& p) { FillSplitShape(p, c_SplitShapes[0]); }},
      {"lines ZMID", false, [](Poly& p) { FillSplitShape(p, c_SplitShapes[1]); }},
      {"arc", false, [](Poly& p) { FillSplitShape(p, c_SplitShapes[2]); }},
      {"rings ZMID", true,
       [](Poly& p) { vxtest::polycurves::Fill(p, {{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, {2, 2, 8, 2, 8, 8, 2, 2}}, true); }},
  };
  for (const Subject& subject : subjects) {
    for (const SubcurveRow& row : c_SubcurveRows) {
      for (bool held : {false, true}) {
        SCOPED_TRACE(::testing::Message() << subject.name << " " << row.from << " " << row.to << " " << row.asRatio
                                          << (held ? " held" : ""));
        Poly records(subject.polygon), walked(subject.polygon);
        subject.fill(records);
        subject.fill(walked);
        // Segments a client holds are copied into the subcurve, as the walker copies them.
        const std::vector<ComPtr<ISegment>> holding =
            held ? vxtest::polycurves::SegmentsOf(records) : std::vector<ComPtr<ISegment>>();
        ComPtr<ICurve> mine;
        const HRESULT a = records->GetSubcurve(row.from, row.to, row.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                               mine.Address());
        ComPtr<IEnumCurve> walker;
        ASSERT_EQ(walked->get_EnumCurve(walker.Address()), S_OK);
        ComPtr<IEnumCurve2> cutter;
        ASSERT_EQ(cutter.QueryFrom(walker.Get()), S_OK);
        ComPtr<ICurve> theirs;
        const HRESULT b = cutter->GetSubcurve(row.from, row.to, row.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                              theirs.Address());
        EXPECT_EQ(SubcurveReadOut(a, mine.Get()), SubcurveReadOut(b, theirs.Get()));
        // The records stay records: no slot of the source was promoted for the cut (a NaN
        // distance is the walker's to refuse).
        if (std::isnan(row.from) || held) continue;
        for (LONG p = 0; p < records->PartCount(); ++p)
          EXPECT_TRUE(records->PartImpl(p)->Store().Specials().size() <= (subject.name[0] == 'a' ? 1u : 0u)) << p;
      }
    }
  }
}

}  // namespace

namespace {

// Every point nearest to a query point, as a client reads the answer.
std::string NearestPointsRead(KOVA::EditPolyBase* poly, kovaSegmentExtension extension, double radius, double x,
                              double y, bool asRatio) {
  ComPtr<IPolyline5> line;
  EXPECT_EQ(line.QueryFrom(static_cast<IPolycurve4*>(poly)), S_OK);
  if (!line) return "no face";
  ComPtr<IPoint> query = vxtest::polycurves::NewPoint(x, y);
  double from = 0;
  ComPtr<IEnumPointAndDistance> found;
  const HRESULT hr = line->QueryPointsAndDistances(extension, radius, query.Get(), asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                                   &from, found.Address());
  std::string out = std::to_string(hr) + " " + Bits(from);
  if (!found) return out;
  ComPtr<IPoint> point;
  LONG part = 0, index = 0;
  while (found->Next(point.Address(), &part, &index) == S_OK) {
    double px = 0, py = 0, z = 0, m = 0, along = 0;
    LONG id = 0;
    point->QueryCoords(&px, &py);
    point->get_Z(&z);
    point->get_M(&m);
    point->get_ID(&id);
    found->get_DistanceAlongCurve(&along);
    VARIANT_BOOL after = VARIANT_FALSE, right = VARIANT_FALSE;
    found->get_ContinuousSectionAfter(&after);
    found->get_OnRightSide(&right);
    out += " [" + std::to_string(part) + " " + std::to_string(index) + " " + Bits(px) + " " + Bits(py) + " " +
           Bits(z) + " " + Bits(m) + " " + std::to_string(id) + " " + Bits(along) + " " + std::to_string(after) +
           std::to_string(right) + "]";
    point = ComPtr<IPoint>();
  }
  return out;
}

// The points nearest to a query point, found from the records, are those the segment objects
// list: within the nearest distance, before the start and past the end on request.
TEST(SameAnswerSplit, NearestPointsOfRecordsAreTheObjectsOnes) {
  struct Query {
    kovaSegmentExtension extension;
    double radius, x, y;
    bool asRatio;
  } queries[] = {
      {kovaNoExtension, -1, 15, 7, false},      {kovaNoExtension, 20, 10, -3, true},
      {kovaExtendTangents, -1, -6, 1, false},   {kovaExtendTangents, -1, 90, -1, false},
      {kovaNoExtension, 0.5, 200, 200, false},  {kovaNoExtension, -1, 20, 2.5, false},
  };
  for (const SplitShape& shape : c_SplitShapes) {
    for (const Query& q : queries) {
      SCOPED_TRACE(::testing::Message() << shape.name << " at " << q.x << " " << q.y << " radius " << q.radius);
      Poly records(false), objects(false);
      FillSplitShape(records, shape);
      FillSplitShape(objects, shape);
      vxtest::polycurves::SegmentsOf(objects);
      EXPECT_EQ(NearestPointsRead(records.Get(), q.extension, q.radius, q.x, q.y, q.asRatio),
                NearestPointsRead(objects.Get(), q.extension, q.radius, q.x, q.y, q.asRatio));
    }
  }
}

}  // namespace

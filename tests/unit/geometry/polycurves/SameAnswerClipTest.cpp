// The window clips answer alike whichever way the geometry holds its segments: kept in shape
// mode, switched to the edit representation (plain line and curve records), with every segment
// an object, with every third one an object between records, or with its lines held as objects
// and its curves records; with Z, M and IDs carried through the cuts as the segments' own
// subcurves carry them, and curves, with their attributes or without, cut as their segments
// cut themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/core/Envelope.h"
#include "SameAnswerFixture.h"
#include "support/PolyShapeBytes.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Bits;
using vxtest::polycurves::Form;

ComPtr<IEnvelope> ClipWindow(double x0, double y0, double x1, double y1) {
  ComPtr<IEnvelope> e;
  e.Attach(static_cast<IEnvelope*>(new KOVA::Envelope(static_cast<IUnknown*>(nullptr))));
  e->PutCoords(x0, y0, x1, y1);
  return e;
}

// What a clip answered: its result, the parts' vertices with their Zs where it has them, their
// Ms and IDs, and its segment kinds.
struct ClipAnswer {
  HRESULT hr = E_UNEXPECTED;
  std::vector<LONG> counts;
  std::vector<WKSPointZ> points;
  std::vector<double> ms;
  std::vector<LONG> ids;
  std::vector<LONG> kinds;
};

ClipAnswer ReadClipResult(HRESULT hr, IGeometry* result) {
  ClipAnswer a;
  a.hr = hr;
  ComPtr<IGeometryCollection> parts;
  if (FAILED(parts.QueryFrom(result))) return a;
  LONG n = 0;
  parts->get_GeometryCount(&n);
  for (LONG p = 0; p < n; ++p) {
    ComPtr<IGeometry> part;
    parts->get_Geometry(p, part.Address());
    ComPtr<IPointCollection4> points;
    ComPtr<ISegmentCollection> segments;
    if (FAILED(points.QueryFrom(part.Get())) || FAILED(segments.QueryFrom(part.Get()))) continue;
    LONG count = 0;
    points->get_PointCount(&count);
    a.counts.push_back(count);
    std::vector<WKSPointZ> z(static_cast<size_t>(count));
    std::vector<WKSPoint> xy(static_cast<size_t>(count));
    if (count > 0 && FAILED(points->QueryWKSPointZs(0, count, z.data()))) {
      points->QueryWKSPoints(0, count, xy.data());
      for (LONG i = 0; i < count; ++i) z[static_cast<size_t>(i)] = WKSPointZ{xy[i].X, xy[i].Y, 0.0};
    }
    a.points.insert(a.points.end(), z.begin(), z.end());
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IPoint> vertex;
      double m = -1;
      LONG id = -1;
      if (SUCCEEDED(points->get_Point(i, vertex.Address()))) vertex->get_M(&m), vertex->get_ID(&id);
      a.ms.push_back(m);
      a.ids.push_back(id);
    }
    LONG s = 0;
    segments->get_SegmentCount(&s);
    for (LONG i = 0; i < s; ++i) {
      ComPtr<ISegment> segment;
      kovaGeometryType type = kovaGeometryNull;
      if (SUCCEEDED(segments->get_Segment(i, segment.Address()))) segment->get_GeometryType(&type);
      a.kinds.push_back(type);
    }
  }
  return a;
}

bool ClipSameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameClip(const ClipAnswer& a, const ClipAnswer& b) {
  EXPECT_EQ(a.hr, b.hr);
  EXPECT_EQ(a.counts, b.counts);
  EXPECT_EQ(a.kinds, b.kinds);
  EXPECT_EQ(a.ids, b.ids);
  ASSERT_EQ(a.ms.size(), b.ms.size());
  for (size_t i = 0; i < a.ms.size(); ++i)
    EXPECT_TRUE(ClipSameBits(a.ms[i], b.ms[i])) << i << ": " << Bits(a.ms[i]) << " " << Bits(b.ms[i]);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_TRUE(ClipSameBits(a.points[i].X, b.points[i].X)) << i << ": " << Bits(a.points[i].X) << " " << Bits(b.points[i].X);
    EXPECT_TRUE(ClipSameBits(a.points[i].Y, b.points[i].Y)) << i << ": " << Bits(a.points[i].Y) << " " << Bits(b.points[i].Y);
    EXPECT_TRUE(ClipSameBits(a.points[i].Z, b.points[i].Z)) << i << ": " << Bits(a.points[i].Z) << " " << Bits(b.points[i].Z);
  }
}

// A polyline of uneven lines in two parts, which crosses and touches the windows below.
Form ClipPlainPolyline() {
  return vxtest::polycurves::Shape(false, {0, 5},
                           {0.1, 0.3, 3.7, 1.9, 4.05, -2.2, 9.3, 0.7, 2, 2, -1, 8, 6, 8, 6, 3, 2.5, 3, 2.5, 9.75});
}

Form ClipAttributedPolyline() {
  Form f = ClipPlainPolyline();
  f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves;
  f.z = f.m = f.curves = true;  // an empty curve block
  f.zs = {1, 2.5, 3, 4, 9, 7, 11, 2, 5, 6};
  f.ms = {0.25, 1, 2, -1e300, 5, 7.5, 8, 1, 2, 3};
  f.zRange[0] = 1, f.zRange[1] = 11, f.mRange[0] = -1e300, f.mRange[1] = 8;
  return f;
}

// The same lines with IDs too, between a one-point part and an empty part (a part of one
// vertex, and one whose start is the next part's), which add nothing to a clip.
Form ClipFullyAttributedPolyline() {
  Form f = ClipAttributedPolyline();
  f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs;
  f.ids = true;
  f.parts = {0, 5, 6, 6};
  f.xy.insert(f.xy.begin() + 10, {3, 3});
  f.zs.insert(f.zs.begin() + 5, 2);
  f.ms.insert(f.ms.begin() + 5, NAN);
  f.idValues = {0, 3, 3, 4, 0, 8, 1, 1, 2, 2, 5};
  return f;
}

// Z-aware lines with an empty Z among them and Zs close enough for the tolerance to keep an
// end's value at a cut.
Form ClipZPolyline() {
  Form f = ClipPlainPolyline();
  f.type = 50 | vxtest::kZ | vxtest::kCurves;
  f.z = f.curves = true;  // an empty curve block
  f.zs = {1, 1 + 1e-12, NAN, 4, 9, 7, 7, 7 + 1e-13, 5, 6};
  f.zRange[0] = 1, f.zRange[1] = 9;
  return f;
}

// Rings of plain lines: an outer ring around a hole, an island in the hole, a ring far out and
// an uneven triangle; the windows below meet their vertices, hold some wholly and cut others.
Form ClipPlainRings() {
  return vxtest::polycurves::Shape(true, {0, 5, 10, 15, 20},
                                   {0,  0,  0,  10, 10, 10, 10, 0,  0,    0,   2,  2,  8,    2,  8,  8,  2,    8,
                                    2,  2,  4,  4,  4,  5,  5,  5,  5,    4,   4,  4,  20,   20, 20, 21, 21,   21,
                                    21, 20, 20, 20, 11, 0.3, 12.7, 9.1, 14.2, -1.3, 11, 0.3});
}

// The form with the box given (one that holds its curves, which the box of its points need
// not), as the shape representation keeps it.
Form ClipWithBox(Form f, double x0, double y0, double x1, double y1) {
  f.box[0] = x0, f.box[1] = y0, f.box[2] = x1, f.box[3] = y1;
  return f;
}

// A clockwise ring of one full-circle arc about (5, 5).
Form ClipFullCircleRing() {
  Form f = vxtest::polycurves::Shape(true, {0}, {5, 0, 5, 0});
  f.type = 51 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 0, 5, 5, 0);
  return ClipWithBox(f, 0, 0, 10, 10);
}

// A square around a hole of an arc sagging to y 1, a Bezier bulging to x 8.75, half an ellipse
// sagging to y 6.5 and a line.
Form ClipRingsWithCurvedHole() {
  Form f = vxtest::polycurves::Shape(true, {0, 5}, {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 8, 2, 8, 8, 2, 8, 2, 2});
  f.type = 51 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 5, 5, 6, 24);  // minor, counter-clockwise
  vxtest::AddBezier(f, 6, 9, 4, 9, 6);
  const double e[5] = {5, 8, 0, 3, 0.5};
  vxtest::AddEllipticArc(f, 7, e, 0);
  return ClipWithBox(f, 0, 0, 10, 10);
}

// The form (of curves) with the attributes asked on every vertex: Zs that climb unevenly with
// an empty one and two within the tolerance of each other, Ms that fall with a no-data and an
// empty one, IDs in runs of two so that some curves hold one ID at both ends and some two.
Form ClipWithAttributes(Form f, bool z, bool m, bool ids) {
  const size_t n = f.xy.size() / 2;
  const double last = static_cast<double>(n - 1);
  f.z = z, f.m = m, f.ids = ids;
  if (z) f.type |= vxtest::kZ;
  if (m) f.type |= vxtest::kM;
  if (ids) f.type |= vxtest::kIDs;
  f.zs.clear(), f.ms.clear(), f.idValues.clear();
  for (size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    if (z) f.zs.push_back(i == 3 ? NAN : i == 2 ? 1.7 + 1e-12 : 1.0 + 0.7 * x * x);
    if (m) f.ms.push_back(i == 5 ? NAN : i == 1 ? -1e300 : 10.0 - 1.3 * x);
  }
  for (size_t i = 0; i < n && ids; ++i) f.idValues.push_back(static_cast<int32_t>(i / 2));
  f.zRange[0] = 1, f.zRange[1] = 1.0 + 0.7 * last * last;
  f.mRange[0] = -1e300, f.mRange[1] = 10;
  return f;
}

// Every line of the geometry read from the form handed out once, so that its slot holds an
// object, the curves left records: the records' clips then read held lines and curve records
// together. The form's curve records name the vertices their segments start at.
void HoldEveryLine(const vxtest::polycurves::Geometry& g, const Form& f) {
  std::vector<int32_t> curveStarts;
  for (size_t at = 0; at + 8 <= f.records.size();) {
    int32_t index = 0, type = 0;
    std::memcpy(&index, &f.records[at], 4);
    std::memcpy(&type, &f.records[at + 4], 4);
    curveStarts.push_back(index);
    at += type == 1 ? vxtest::kArcRecord : type == 4 ? vxtest::kBezierRecord : vxtest::kEllipticRecord;
  }
  ComPtr<IGeometryCollection> parts = g.Face<IGeometryCollection>();
  LONG n = 0;
  parts->get_GeometryCount(&n);
  for (LONG p = 0; p < n; ++p) {
    ComPtr<IGeometry> part;
    ASSERT_EQ(parts->get_Geometry(p, part.Address()), S_OK);
    ComPtr<ISegmentCollection> segments;
    ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
    LONG count = 0;
    segments->get_SegmentCount(&count);
    for (LONG i = 0; i < count; ++i) {
      const int32_t start = f.parts[static_cast<size_t>(p)] + i;
      if (std::find(curveStarts.begin(), curveStarts.end(), start) != curveStarts.end()) continue;
      ComPtr<ISegment> s;
      ASSERT_EQ(segments->get_Segment(i, s.Address()), S_OK);
    }
  }
}

struct ClipWindowCase {
  double x0, y0, x1, y1;
};

TEST(SameAnswerClip, ShapeRecordsAndObjectsClipAlike) {
  const struct {
    const char* name;
    bool polygon;
    Form form;
  } shapes[] = {
      {"plain lines", false, ClipPlainPolyline()},
      {"lines with Z and M", false, ClipAttributedPolyline()},
      {"lines with Z, M and IDs, a one-point and an empty part", false, ClipFullyAttributedPolyline()},
      {"lines with Z, some empty, some close", false, ClipZPolyline()},
      {"curves between lines", false, vxtest::polycurves::CurvedPolyline()},
      {"curves between lines, a box that holds them", false,
       ClipWithBox(vxtest::polycurves::CurvedPolyline(), 0, -2, 30, 21)},
      {"curved ring around a hole", true, vxtest::polycurves::CurvedRing()},
      {"curved ring around a hole, a box that holds it", true,
       ClipWithBox(vxtest::polycurves::CurvedRing(), 0, -2.5, 11.5, 15)},
      {"attributed rings", true, vxtest::polycurves::AttributedRings()},
      {"plain rings with a hole", true, ClipPlainRings()},
      {"a ring of a full-circle arc", true, ClipFullCircleRing()},
      {"a hole of curves", true, ClipRingsWithCurvedHole()},
      // Curves carrying attributes: kept whole with their ends' values, cut with those their
      // segments' subcurves give, their cut ends moved onto the window keeping them.
      {"curves between lines with Z, M and IDs", false,
       ClipWithAttributes(ClipWithBox(vxtest::polycurves::CurvedPolyline(), 0, -2, 30, 21), true, true, true)},
      {"curves between lines with Z", false,
       ClipWithAttributes(vxtest::polycurves::CurvedPolyline(), true, false, false)},
      {"curves between lines with M and IDs", false,
       ClipWithAttributes(ClipWithBox(vxtest::polycurves::CurvedPolyline(), 0, -2, 30, 21), false, true, true)},
      {"curved ring around a hole with Z, M and IDs", true,
       ClipWithAttributes(ClipWithBox(vxtest::polycurves::CurvedRing(), 0, -2.5, 11.5, 15), true, true, true)},
      {"curved ring around a hole with M", true,
       ClipWithAttributes(ClipWithBox(vxtest::polycurves::CurvedRing(), 0, -2.5, 11.5, 15), false, true, false)},
      {"a hole of curves with Z and IDs", true, ClipWithAttributes(ClipRingsWithCurvedHole(), true, false, true)},
      {"a ring of a full-circle arc with Z and M", true, ClipWithAttributes(ClipFullCircleRing(), true, true, false)},
  };
  const ClipWindowCase windows[] = {
      {1, 1, 5, 5},  {2, -1, 8, 2.5}, {-5, -5, 50, 50}, {2.5, 3, 6, 8}, {0.5, 0.5, 1.5, 1.5},
      {3, 0, 7, 10}, {4, 4, 4.5, 12}, {20, 20, 30, 30}, {0, 0, 10, 10}, {-1, 2, 2.5, 9.75},
      {2, 2, 8, 8},  {4, 4, 5, 5},    {1, 3, 12, 6},    {3.5, 3.5, 5.5, 5.5}, {-1, -1, 21, 21},
      // Across the curves of the curved polyline: the half circle's top, the Bezier's bulge, the
      // half ellipse, and a window holding the second part's lines whole.
      {2, 12, 8, 16}, {10.5, 1, 13, 9},   {11, -2, 12.5, 0.5}, {19, 19, 31, 22},
      // Across the curved ring's half ellipse and across each curve of the curved hole; inside
      // the hole; away from everything.
      {3, -3, 7, -1}, {4, 0.5, 6, 1.5}, {8.2, 4, 9.5, 6}, {4, 6, 6, 7}, {4, 3, 6, 5}, {-30, -30, -20, -20},
      // Through the ends of the curved ring's curves, and the full circle's start.
      {-1, -1, 5, 10}, {10, 5, 12, 12}, {5, -1, 12, 10}, {3, -1, 7, 3},
  };
  int cut = 0;
  for (const auto& shape : shapes) {
    for (const ClipWindowCase& w : windows) {
      // 0 the window clip, 1 the dense clip, 2 for display, 3 exactly on the window.
      for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(std::string(shape.name) + " window " + std::to_string(w.x0) + "," + std::to_string(w.y0) +
                     " " + std::to_string(w.x1) + "," + std::to_string(w.y1) + " form " + std::to_string(form));
        ClipAnswer answers[5];
        for (int way = 0; way < 5; ++way) {
          const bool boxed = shape.form.box[0] != 0 || shape.form.box[1] != 0 || shape.form.box[2] != 0 ||
                             shape.form.box[3] != 0;
          const Form read = boxed ? shape.form : vxtest::polycurves::WithOwnBox(shape.form);
          vxtest::polycurves::Geometry g(shape.polygon, read, way > 0);
          if (way == 2) g.PromoteEverySegment();
          if (way == 3) g.PromoteEverySegment(3);
          if (way == 4) HoldEveryLine(g, shape.form);
          vxtest::polycurves::Geometry result(shape.polygon);
          ComPtr<IEnvelope> window = ClipWindow(w.x0, w.y0, w.x1, w.y1);
          ComPtr<ITopologicalOperator> op = g.Face<ITopologicalOperator>();
          const HRESULT hr = form == 0   ? op->QueryClipped(window.Get(), result.Object())
                             : form == 1 ? op->QueryClippedDense(window.Get(), 0.75, result.Object())
                                         : g.Poly().QueryClippedDenseEx(window.Get(), 0.0, form == 2 ? 1 : 0,
                                                                        result.Object(), form == 3 ? 1 : 0);
          answers[way] = ReadClipResult(hr, result.Object());
          // Lines and curves are clipped from the shape buffer as it is; with Z or M too, unless
          // the clip is for display (no tolerance for the cuts is then in force). A window that
          // holds the whole geometry copies it instead.
          const bool holdsAll = w.x0 <= read.box[0] && w.y0 <= read.box[1] && w.x1 >= read.box[2] &&
                                w.y1 >= read.box[3];
          if (way == 0 && !holdsAll && (form != 2 || (!shape.form.z && !shape.form.m))) {
            EXPECT_TRUE(g.InShapeMode());
          }
        }
        ExpectSameClip(answers[0], answers[1]);
        ExpectSameClip(answers[0], answers[2]);
        ExpectSameClip(answers[0], answers[3]);
        ExpectSameClip(answers[0], answers[4]);
        cut += answers[0].hr == S_OK && !answers[0].points.empty();
      }
    }
  }
  EXPECT_GT(cut, 40);  // most windows leave something: the table tests pieces, not empties
}

// A ring that crosses itself: the crossings do not alternate along the window, the clip is
// refused as such and the polygon simplified for another try; the records (lines, and an arc
// bulging out of the bow tie's left side, with attributes or without) and the segment objects
// of the edit representation answer alike.
TEST(SameAnswerClip, ARingThatCrossesItselfClipsAlikeFromRecordsAndObjects) {
  const Form bowtie = vxtest::polycurves::Shape(true, {0}, {0, 0, 0, 10, 10, 0, 10, 10, 0, 0});
  Form curvedBowtie = bowtie;
  curvedBowtie.type = 51 | vxtest::kCurves;
  curvedBowtie.curves = true;
  vxtest::AddArc(curvedBowtie, 0, 10, 5, 16);
  const struct {
    const char* name;
    Form form;
  } shapes[] = {
      {"lines", vxtest::polycurves::WithOwnBox(bowtie)},
      {"an arc among lines", ClipWithBox(curvedBowtie, -1.2, 0, 10, 10)},
      {"an arc among lines with Z, M and IDs",
       ClipWithAttributes(ClipWithBox(curvedBowtie, -1.2, 0, 10, 10), true, true, true)},
  };
  const ClipWindowCase windows[] = {{2, -1, 8, 2.5}, {1, 1, 5, 5}, {-1, 4, 11, 6}};
  for (const auto& shape : shapes) {
    for (const ClipWindowCase& w : windows) {
      SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(w.x0) + "," + std::to_string(w.y0));
      ClipAnswer answers[2];
      for (int way = 0; way < 2; ++way) {
        vxtest::polycurves::Geometry g(true, shape.form, true);
        if (way == 1) g.PromoteEverySegment();
        vxtest::polycurves::Geometry result(true);
        ComPtr<IEnvelope> window = ClipWindow(w.x0, w.y0, w.x1, w.y1);
        answers[way] = ReadClipResult(g.Face<ITopologicalOperator>()->QueryClipped(window.Get(), result.Object()),
                                      result.Object());
      }
      ExpectSameClip(answers[0], answers[1]);
    }
  }
}

}  // namespace

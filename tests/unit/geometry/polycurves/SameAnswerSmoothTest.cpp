// Smoothing gives one answer whether a part holds records or segment objects: each row is read
// once and kept as read (shape mode), once switched to the edit representation with its
// segments as records, and once with every segment promoted to an object (as a client that read
// them all leaves it). After the same smoothing all three answer the same results and show the
// same segments bit for bit: kind, ends, attributes, the curve's record and the chord-tangent
// marks at both of its ends, and the same shape bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "PathCoreFixture.h"
#include "SameAnswerFixture.h"
#include "geometry/core/Point.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/bezier.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Form;
using vxtest::polycurves::Geometry;

// A zigzag of `vertices` points from x0, with Z (a NaN), M (a NaN and a no-data) and IDs; the
// last point back on the first when closed.
void SmoAddZigzag(Form& f, int vertices, double x0, bool closed) {
  f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
  for (int i = 0; i < vertices; ++i) {
    const bool back = closed && i + 1 == vertices;
    const double x = back ? x0 : x0 + i * 1.0 + (i % 4 == 3 ? 0.25 : 0.0);
    const double y = back ? 0.0 : (i % 2 ? 1.0 : -1.0) * (1 + (i * 7 % 5) * 0.3) + (i % 3 == 2 ? 0.001 : 0.0);
    f.xy.insert(f.xy.end(), {x, y});
    f.zs.push_back(i == 4 ? NAN : 10 + i % 3);
    f.ms.push_back(i == 3 ? NAN : i == 6 ? -1e300 : 0.5 * i);
    f.idValues.push_back(i % 4);
  }
}

Form SmoAttributed(Form f) {
  f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.z = f.m = f.ids = true;
  f.zRange[0] = 10, f.zRange[1] = 12, f.mRange[1] = 20;
  return vxtest::polycurves::WithOwnBox(f);
}

// Two open zigzags with 30 and 19 segments (the step count's remainders 0 and 1) and a closed
// one.
Form SmoZigzags() {
  Form f;
  SmoAddZigzag(f, 31, 0, false);
  SmoAddZigzag(f, 20, 40, false);
  SmoAddZigzag(f, 12, 70, true);
  return SmoAttributed(f);
}

// A part of one line and one that repeats two vertices (a segment without length between
// each pair).
Form SmoShortParts() {
  Form f;
  SmoAddZigzag(f, 2, 0, false);
  SmoAddZigzag(f, 9, 10, false);
  for (size_t at : {size_t{2}, size_t{6}}) {
    const size_t k = 2 * (2 + at);  // the part's vertex at + 1 takes vertex at's place
    f.xy[k + 2] = f.xy[k], f.xy[k + 3] = f.xy[k + 1];
  }
  return SmoAttributed(f);
}

// A zigzag and a part of a single point, last, since its smoothing fails.
Form SmoOnePoint() {
  Form f;
  SmoAddZigzag(f, 8, 0, false);
  SmoAddZigzag(f, 1, 20, false);
  return SmoAttributed(f);
}

// Lines with an arc and a Bezier curve among them, with Z, M and IDs.
Form SmoLinesAndCurves() {
  Form f;
  SmoAddZigzag(f, 16, 0, false);
  f = SmoAttributed(f);
  f.type |= vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 3, 3.5, -4);
  vxtest::AddBezier(f, 9, 9.2, 3, 9.8, -3);
  return f;
}

struct SmoRow {
  const char* name;
  bool polygon;
  Form form;
};

// Each part as a path.
std::vector<ComPtr<IPath>> SmoParts(IGeometry5* g) {
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(parts.QueryFrom(g), S_OK);
  LONG n = 0;
  parts->get_GeometryCount(&n);
  std::vector<ComPtr<IPath>> out;
  for (LONG p = 0; p < n; ++p) {
    ComPtr<IGeometry> part;
    EXPECT_EQ(parts->get_Geometry(p, part.Address()), S_OK);
    out.emplace_back();
    EXPECT_EQ(out.back().QueryFrom(part.Get()), S_OK);
  }
  return out;
}

LONG SmoSegmentCount(IPath* path) {
  ComPtr<ISegmentCollection> segments;
  EXPECT_EQ(segments.QueryFrom(path), S_OK);
  LONG n = 0;
  segments->get_SegmentCount(&n);
  return n;
}

// A segment as it shows itself, with a curve's chord-tangent marks.
std::string SmoSegmentState(ISegment* s) {
  std::string out = vxtest::polycurves::SegmentStateOf(s);
  ComPtr<IBezierCurve> curve;
  if (SUCCEEDED(curve.QueryFrom(s))) {
    VARIANT_BOOL from = 7, to = 7;
    curve->QueryChordLengthTangentAtFrom(nullptr, &from);
    curve->QueryChordLengthTangentAtTo(nullptr, &to);
    out += " marks " + std::to_string(from) + ' ' + std::to_string(to);
  }
  return out + '\n';
}

// Every part's segments as they show themselves.
std::string SmoState(IGeometry5* g) {
  std::ostringstream out;
  for (const ComPtr<IPath>& path : SmoParts(g)) {
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(segments.QueryFrom(path.Get()), S_OK);
    const LONG n = SmoSegmentCount(path.Get());
    out << "part of " << n << '\n';
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      EXPECT_EQ(segments->get_Segment(i, s.Address()), S_OK);
      out << SmoSegmentState(s.Get());
    }
  }
  return out.str();
}

// The local smoothing at the given vertices of every part (negative: counted back from the part's
// last vertex, -1 the last, so that the ends and one past them are reached); the results in order.
std::string SmoLocal(IGeometry5* g, std::initializer_list<LONG> vertices) {
  std::ostringstream out;
  for (const ComPtr<IPath>& path : SmoParts(g)) {
    const LONG n = SmoSegmentCount(path.Get());
    for (LONG v : vertices) out << std::hex << path->SmoothLocal(v < 0 ? n + 1 + v : v) << ' ';
  }
  return out.str();
}

// Tangents fixed at vertex 2 of every part (after its neighbourhood became curves), then the
// geometry assigned a copy of itself: the curves that held them come back as curve records that
// carry the marks.
std::string SmoFixAndCopy(IGeometry5* g) {
  std::ostringstream out;
  for (const ComPtr<IPath>& path : SmoParts(g)) {
    out << std::hex << path->SmoothLocal(2) << ' ';
    ComPtr<IPoint> in, outward;
    in.Attach(static_cast<IPoint*>(new KOVA::Point(-0.5, 0.25, nullptr)));
    outward.Attach(static_cast<IPoint*>(new KOVA::Point(0.75, -0.5, nullptr)));
    out << path->SetChordLengthTangents(2, in.Get(), outward.Get()) << ' ';
  }
  ComPtr<IClone> self, copy;
  EXPECT_EQ(self.QueryFrom(g), S_OK);
  EXPECT_EQ(self->Clone(copy.Address()), S_OK);
  EXPECT_EQ(self->Assign(copy.Get()), S_OK);
  return out.str();
}

struct SmoOperation {
  const char* name;
  // Runs on the geometry; promote: the variant whose segments are objects.
  std::function<std::string(Geometry&, bool promote)> run;
};

std::string SmoSmooth(Geometry& g, double offset) {
  ComPtr<IPolycurve> curve = g.Face<IPolycurve>();
  std::ostringstream out;
  out << std::hex << curve->Smooth(offset);
  return out.str();
}

class SameAnswerSmooth : public vxtest::kernel::KernelTest {};

TEST_F(SameAnswerSmooth, RecordsAndPromotedSegmentsGiveTheSameCurves) {
  SetTolerance(0.001);
  const SmoRow rows[] = {
      {"zigzags with Z, M and IDs", false, SmoZigzags()},
      {"a line and repeated vertices", false, SmoShortParts()},
      {"a one-point part", false, SmoOnePoint()},
      {"lines and curves", false, SmoLinesAndCurves()},
      {"rings with empty values", true, vxtest::polycurves::AttributedRings()},
      {"curved ring", true, vxtest::polycurves::WithOwnBox(vxtest::polycurves::CurvedRing())},
  };
  const SmoOperation operations[] = {
      {"Smooth 0", [](Geometry& g, bool) { return SmoSmooth(g, 0); }},
      {"Smooth 0.05", [](Geometry& g, bool) { return SmoSmooth(g, 0.05); }},
      {"Smooth 0.6", [](Geometry& g, bool) { return SmoSmooth(g, 0.6); }},
      {"SmoothLocal at the ends and past them",
       [](Geometry& g, bool) { return SmoLocal(g.Object(), {0, 1, -1, -2, 5, 7, -3, 0x7FFFFFFF}); }},
      {"fixed tangents, then Smooth 0",
       [](Geometry& g, bool promote) {
         std::string out = SmoFixAndCopy(g.Object());
         if (promote) g.PromoteEverySegment();  // the copy's slots are records again
         return out + SmoSmooth(g, 0);
       }},
      {"fixed tangents, then SmoothLocal around them",
       [](Geometry& g, bool promote) {
         std::string out = SmoFixAndCopy(g.Object());
         if (promote) g.PromoteEverySegment();  // the copy's slots are records again
         return out + SmoLocal(g.Object(), {1, 2, 3, 4});
       }},
  };
  for (const SmoRow& row : rows) {
    for (const SmoOperation& op : operations) {
      SCOPED_TRACE(std::string(row.name) + ", " + op.name);
      Geometry shape(row.polygon, row.form, false), records(row.polygon, row.form, true),
          objects(row.polygon, row.form, true);
      ASSERT_TRUE(shape.InShapeMode());
      objects.PromoteEverySegment();
      const std::string expected = op.run(objects, true);
      const std::string want = SmoState(objects.Object());
      const std::vector<BYTE> bytes = vxtest::polycurves::ShapeBytes(objects.Object());
      EXPECT_EQ(op.run(records, false), expected) << "edit representation, records";
      EXPECT_EQ(SmoState(records.Object()), want) << "edit representation, records";
      EXPECT_EQ(vxtest::polycurves::ShapeBytes(records.Object()), bytes) << "edit representation, records";
      EXPECT_EQ(op.run(shape, false), expected) << "read in shape mode";
      EXPECT_EQ(SmoState(shape.Object()), want) << "read in shape mode";
      EXPECT_EQ(vxtest::polycurves::ShapeBytes(shape.Object()), bytes) << "read in shape mode";
    }
  }
}

// A path smoothed on its own, without a tolerance in force and with one: its lines as records
// and as objects give the same curves; a one-point and an empty path the same refusal.
TEST_F(SameAnswerSmooth, APathWithAndWithoutATolerance) {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  for (int i = 0; i < 14; ++i) {
    points.push_back({i * 1.5, (i % 2 ? 2.0 : -1.0) + i * 0.01});
    zs.push_back(i == 5 ? NAN : 0.25 * i);
    ms.push_back(i);
  }
  const std::function<HRESULT(IPath*)> operations[] = {
      [](IPath* p) { return p->Smooth(0); },
      [](IPath* p) { return p->Smooth(0.5); },
      [](IPath* p) { return p->SmoothLocal(6); },
  };
  std::ostringstream refused;
  refused << std::hex << VX_E_EMPTY << '\n';
  for (double tolerance : {vxtest::kernel::kNone, 0.001}) {
    SetTolerance(tolerance);
    for (LONG count : {14, 1, 0}) {
      for (size_t op = 0; op < std::size(operations); ++op) {
        SCOPED_TRACE(std::to_string(tolerance) + ", " + std::to_string(count) + " points, operation " +
                     std::to_string(op));
        std::string states[2];
        for (int promoted = 0; promoted < 2; ++promoted) {
          vxtest::polycurves::PathHeld<> path;
          if (count) {
            ASSERT_EQ(path->BuildLines(count, points.data(), zs.data(), ms.data(), nullptr, 128 | 64, nullptr), S_OK);
          }
          if (promoted)
            for (LONG i = 0; i < path->SegmentCount(); ++i) path->SegmentAt(i);
          std::ostringstream out;
          out << std::hex << operations[op](path.base()) << '\n';
          for (LONG i = 0; i < path->SegmentCount(); ++i) out << SmoSegmentState(path->SegmentAt(i));
          states[promoted] = out.str();
        }
        EXPECT_EQ(states[0], states[1]);
        if (count < 2) {
          EXPECT_EQ(states[0], refused.str());  // nothing to smooth
        }
      }
    }
  }
}

}  // namespace

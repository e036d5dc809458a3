// The window clips over a 10^5-segment part read the lines as values, held objects among them,
// and write the pieces as records, with their Zs and Ms, curve records (with Zs and Ms too)
// kept as records: a segment object (or a copy) per segment would show 10^5 of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/core/Envelope.h"
#include "SameAnswerFixture.h"
#include "support/ObjectCounts.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Form;

// The form with Zs and Ms on every vertex (a Z that climbs, an M that falls), or as it is.
Form NoObjectClipAttributes(Form f, bool polygon, bool attributed) {
  if (!attributed) return f;
  f.type = (polygon ? 51 : 50) | vxtest::kZ | vxtest::kM | vxtest::kCurves;
  f.z = f.m = f.curves = true;  // an empty curve block
  const size_t n = f.xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    f.zs.push_back(static_cast<double>(i));
    f.ms.push_back(-0.5 * static_cast<double>(i));
  }
  f.zRange[0] = 0, f.zRange[1] = static_cast<double>(n - 1);
  f.mRange[0] = -0.5 * static_cast<double>(n - 1), f.mRange[1] = 0;
  return f;
}

ComPtr<IEnvelope> NoObjectClipWindow(double x0, double y0, double x1, double y1) {
  ComPtr<IEnvelope> e;
  e.Attach(static_cast<IEnvelope*>(new KOVA::Envelope(static_cast<IUnknown*>(nullptr))));
  e->PutCoords(x0, y0, x1, y1);
  return e;
}

// The clip of the form by the window, with and without Zs and Ms, in shape mode, switched, and
// with every thousandth segment held as an object: a fixed handful of objects, at most
// allocationCap allocations whatever the segment count, and one part of the segments given.
void ClipMakesNoObjectPerSegment(bool polygon, const Form& f, const WKSEnvelope& w, size_t allocationCap,
                                 LONG expectedSegments) {
  for (bool attributed : {false, true}) {
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(std::string(way == 0 ? "shape" : way == 1 ? "edit" : "held") +
                   (attributed ? " with Z and M" : ""));
      const Form form = vxtest::polycurves::WithOwnBox(NoObjectClipAttributes(f, polygon, attributed));
      vxtest::polycurves::Geometry g(polygon, form, way > 0);
      if (way == 2) g.PromoteEverySegment(1000);
      vxtest::polycurves::Geometry result(polygon);
      ComPtr<IEnvelope> window = NoObjectClipWindow(w.XMin, w.YMin, w.XMax, w.YMax);
      ComPtr<ITopologicalOperator> op = g.Face<ITopologicalOperator>();
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      ASSERT_EQ(op->QueryClipped(window.Get(), result.Object()), S_OK);
      EXPECT_LE(objects.MadeCount(), 16u);
      EXPECT_LE(allocations.Calls(), allocationCap);
      LONG parts = 0, segments = 0;
      result.Face<IGeometryCollection>()->get_GeometryCount(&parts);
      EXPECT_EQ(parts, 1);
      EXPECT_EQ(result.Face<ISegmentCollection>()->get_SegmentCount(&segments), S_OK);
      EXPECT_EQ(segments, expectedSegments);
    }
  }
}

// A polyline of one part zigzagging between y 0 and 1 over n vertices, x 0 to n - 1.
Form Zigzag(int n) {
  Form f = vxtest::polycurves::Shape(false, {0}, {});
  for (int i = 0; i < n; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(i % 2 ? 1.0 : 0.0);
  }
  return f;
}

// A zigzag of 10^5 lines cut by a window across its middle.
TEST(NoObjectPerSegmentClip, PolylineClipReadsAndWritesRecords) {
  constexpr int n = 100000;
  Form f = Zigzag(n);
  // From the line that starts at 1000 to the one that ends at 90001.
  ClipMakesNoObjectPerSegment(false, f, WKSEnvelope{1000.5, -1, 90000.5, 2}, 128, 89001);
}

// The zigzag with every hundredth segment a circular arc, with and without Zs and Ms, in shape
// mode and switched: the lines are cut as values, the curves kept whole as records, and only
// the curves the window cuts are asked through an object made for them (none where the cuts
// fall on lines, the two at its sides where they fall on arcs).
TEST(NoObjectPerSegmentClip, PolylineWithCurveRecordsClipsThemAsRecords) {
  constexpr int n = 100000;
  Form f = Zigzag(n);
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  // Segment i runs from (i, 0) up to (i + 1, 1); its arc's centre lies on the chord's bisector.
  for (int i = 50; i + 1 < n; i += 100) vxtest::AddArc(f, i, i + 1.5, -0.5, 16);
  const struct {
    WKSEnvelope window;
    LONG segments;
  } cases[] = {
      {{1000.5, -1, 90000.5, 2}, 89001},  // from the line at 1000 to the one at 90000
      {{1050.5, -1, 89950.5, 2}, 88901},  // from a piece of the arc at 1050 to one of the arc at 89950
  };
  for (const auto& c : cases) {
    for (bool attributed : {false, true}) {
      for (bool edit : {false, true}) {
        SCOPED_TRACE(std::string(edit ? "edit" : "shape") + (attributed ? " with Z and M" : "") + " from x " +
                     std::to_string(c.window.XMin));
        const Form form = vxtest::polycurves::WithOwnBox(NoObjectClipAttributes(f, false, attributed));
        vxtest::polycurves::Geometry g(false, form, edit);
        vxtest::polycurves::Geometry result(false);
        ComPtr<IEnvelope> window = NoObjectClipWindow(c.window.XMin, c.window.YMin, c.window.XMax, c.window.YMax);
        ComPtr<ITopologicalOperator> op = g.Face<ITopologicalOperator>();
        vxtest::CountObjects objects;
        vxtest::CountAllocations allocations;
        ASSERT_EQ(op->QueryClipped(window.Get(), result.Object()), S_OK);
        EXPECT_LE(objects.MadeCount(), 16u);
        EXPECT_LE(allocations.Calls(), 192u);
        EXPECT_EQ(g.InShapeMode(), !edit);
        LONG parts = 0, segments = 0;
        result.Face<IGeometryCollection>()->get_GeometryCount(&parts);
        EXPECT_EQ(parts, 1);
        EXPECT_EQ(result.Face<ISegmentCollection>()->get_SegmentCount(&segments), S_OK);
        EXPECT_EQ(segments, c.segments);
      }
    }
  }
}

// A clockwise ring whose bottom is a zigzag of n lines from x n back to 0.
Form ZigzagRing(int n) {
  Form f = vxtest::polycurves::Shape(true, {0}, {0, 0, 0, 10, static_cast<double>(n), 10});
  for (int i = n; i >= 0; --i) {
    f.xy.push_back(i);
    f.xy.push_back(i % 2 ? 1.0 : 0.0);
  }
  return f;
}

// The zigzag ring cut by a window across its middle: the rings are read as values and the
// result's ring, window edges too, written as records.
TEST(NoObjectPerSegmentClip, PolygonClipReadsAndWritesRecords) {
  // The zigzag from 90000.5 back to 1000.5 and three window edges.
  ClipMakesNoObjectPerSegment(true, ZigzagRing(100000), WKSEnvelope{1000.5, -1, 90000.5, 5}, 160, 89001 + 3);
}

// The zigzag ring with every hundredth segment a circular arc, with and without Zs and Ms, in
// shape mode and switched: the lines are cut as values, the arcs the window holds kept whole as
// records and those away from it never asked, whether the window cuts the ring (the cuts fall
// on lines) or lies wholly inside it (the arcs lie below the ray that tells so).
TEST(NoObjectPerSegmentClip, PolygonWithCurveRecordsClipsThemAsRecords) {
  constexpr int n = 100000;
  Form f = ZigzagRing(n);
  f.type = 51 | vxtest::kCurves;
  f.curves = true;
  // Segment i (from vertex i, i >= 3) runs from (x, 0) up to (x - 1, 1) for an even
  // x = n + 2 - i; its arc's centre lies on the chord's bisector, below it.
  for (int i = 150; i + 1 < n + 3; i += 100) {
    const double x = n + 2 - i;
    vxtest::AddArc(f, i, x - 1.5, -0.5, 16);
  }
  f = vxtest::polycurves::WithOwnBox(f);
  f.box[1] = -1;  // the arcs sag below the points
  const struct {
    WKSEnvelope window;
    LONG segments;
    bool arcs;
  } cases[] = {
      {{1000.5, -1, 90000.5, 5}, 89001 + 3, true},  // the zigzag, its arcs, and three window edges
      {{1000.5, 3, 90000.5, 5}, 4, false},          // the window itself
      {{1051.5, -1, 89951.5, 5}, 88901 + 3, true},  // cut through the arcs at 89952 and 1052
  };
  for (const auto& c : cases) {
    for (int way = 0; way < 4; ++way) {
      const bool edit = way % 2 == 1, attributed = way >= 2;
      SCOPED_TRACE(std::string(edit ? "edit" : "shape") + (attributed ? " with Z and M" : "") + " window from y " +
                   std::to_string(c.window.YMin));
      vxtest::polycurves::Geometry g(true, attributed ? NoObjectClipAttributes(f, true, true) : f, edit);
      vxtest::polycurves::Geometry result(true);
      ComPtr<IEnvelope> window = NoObjectClipWindow(c.window.XMin, c.window.YMin, c.window.XMax, c.window.YMax);
      ComPtr<ITopologicalOperator> op = g.Face<ITopologicalOperator>();
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      ASSERT_EQ(op->QueryClipped(window.Get(), result.Object()), S_OK);
      EXPECT_LE(objects.MadeCount(), 16u);
      EXPECT_LE(allocations.Calls(), 256u);
      EXPECT_EQ(g.InShapeMode(), !edit);
      LONG parts = 0, segments = 0;
      result.Face<IGeometryCollection>()->get_GeometryCount(&parts);
      EXPECT_EQ(parts, 1);
      EXPECT_EQ(result.Face<ISegmentCollection>()->get_SegmentCount(&segments), S_OK);
      EXPECT_EQ(segments, c.segments);
      VARIANT_BOOL curved = VARIANT_FALSE;
      EXPECT_TRUE(SUCCEEDED(result.Face<ISegmentCollection>()->HasNonLinearSegments(&curved)));
      EXPECT_EQ(curved != VARIANT_FALSE, c.arcs);
    }
  }
}

}  // namespace

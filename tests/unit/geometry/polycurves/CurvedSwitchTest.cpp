// A shape buffer full of curve records switches to the edit representation without a segment
// object per curve, and the edit representation writes it back without them: the parts' builder reads each record straight into its kernel value. The
// curves are still there (each promotes to its class when asked for), with the values the
// records gave, and a path aware of nothing that is handed values keeps them on its curves as
// it always did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "client/AllocationHooks.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

// A polyline of `parts` parts, each of 3n + 1 vertices on a zigzag, whose segments are an arc,
// a Bezier curve and an elliptic arc in turn, Z-aware when asked.
vxtest::Form CurvedPolyline(int parts, int n, bool z) {
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves | (z ? vxtest::kZ : 0);
  f.curves = true;
  f.z = z;
  int32_t vertex = 0;
  for (int p = 0; p < parts; ++p) {
    f.parts.push_back(vertex);
    const double y0 = 10.0 * p;
    for (int i = 0; i <= 3 * n; ++i) {
      f.xy.push_back(2.0 * i);
      f.xy.push_back(y0 + (i % 2 ? 1.0 : 0.0));
      if (z) f.zs.push_back(0.5 * (vertex + i));
    }
    for (int i = 0; i < 3 * n; ++i) {
      const int32_t at = vertex + i;
      const double x = 2.0 * i, y = y0 + (i % 2 ? 1.0 : 0.0), ny = y0 + (i % 2 ? 0.0 : 1.0);
      if (i % 3 == 0) {
        vxtest::AddArc(f, at, x + 1, (y + ny) / 2 - 3, 0);
      } else if (i % 3 == 1) {
        vxtest::AddBezier(f, at, x + 0.5, y + 2, x + 1.5, ny - 2);
      } else {
        // Half an ellipse over the chord: its center, rotation, semi-major axis and ratio.
        const double e[5] = {x + 1, (y + ny) / 2, std::atan2(ny - y, 2.0), std::hypot(1.0, 0.5), 0.5};
        vxtest::AddEllipticArc(f, at, e, 0);
      }
    }
    vertex += 3 * n + 1;
  }
  if (z) f.zRange[0] = 0, f.zRange[1] = 0.5 * (vertex - 1);
  return f;
}

// A polyline to read a buffer into, in shape mode until the test switches it.
struct Switched : vxtest::polycurves::Geometry {
  Switched() : Geometry(false) {}
};

TEST(CurvedSwitch, MakesNoObjectPerCurve) {
  for (bool z : {false, true}) {
    SCOPED_TRACE(z ? "Z aware" : "plain");
    constexpr int c_parts = 3, c_n = 100;
    Switched s;
    std::vector<unsigned char> bytes = vxtest::Build(CurvedPolyline(c_parts, c_n, z));
    LONG size = static_cast<LONG>(bytes.size());
    ASSERT_EQ(s.Face<IKOVAShape2>()->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    ComPtr<IPolycurve> edit;
    uint64_t made = 0;
    {
      vxtest::CountObjects objects;
      ASSERT_EQ(edit.QueryFrom(s.Object()), S_OK);
      made = objects.MadeCount();
    }
    ASSERT_FALSE(s.InShapeMode());
    // The edit representation, its parts and what they hold beside their records; none per curve.
    EXPECT_LE(made, static_cast<uint64_t>(c_parts) + 4) << "objects made by the switch";
    // Every curve is there: each segment answers its kind, and the part lengths are those of
    // the curves.
    ComPtr<IGeometryCollection> parts = s.Face<IGeometryCollection>();
    LONG count = 0;
    ASSERT_EQ(parts->get_GeometryCount(&count), S_OK);
    ASSERT_EQ(count, c_parts);
    for (LONG p = 0; p < count; ++p) {
      ComPtr<IGeometry> part;
      ASSERT_EQ(parts->get_Geometry(p, part.Address()), S_OK);
      ComPtr<ISegmentCollection> segments;
      ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
      LONG n = 0;
      segments->get_SegmentCount(&n);
      ASSERT_EQ(n, 3 * c_n);
      for (LONG i = 0; i < n; ++i) {
        ComPtr<ISegment> segment;
        ASSERT_EQ(segments->get_Segment(i, segment.Address()), S_OK);
        kovaGeometryType type = kovaGeometryNull;
        segment->get_GeometryType(&type);
        const kovaGeometryType expected = i % 3 == 0   ? kovaGeometryCircularArc
                                          : i % 3 == 1 ? kovaGeometryBezier3Curve
                                                       : kovaGeometryEllipticArc;
        ASSERT_EQ(type, expected) << "part " << p << " segment " << i;
        if (z) {
          ComPtr<ISegmentZ> zs;
          ASSERT_EQ(zs.QueryFrom(segment.Get()), S_OK);
          double from = NAN, to = NAN;
          ASSERT_EQ(zs->GetZs(&from, &to), S_OK);
          const double first = 0.5 * (p * (3 * c_n + 1) + i);
          EXPECT_EQ(from, first);
          EXPECT_EQ(to, first + 0.5);
        }
      }
    }
  }
}

// The edit representation writes its curve records from their values: an export makes no
// segment object, and writes the bytes shape mode writes for the same buffer.
TEST(CurvedSwitch, ExportsWithoutObjects) {
  Switched shape, s;
  std::vector<unsigned char> bytes = vxtest::Build(CurvedPolyline(2, 50, true));
  for (Switched* g : {&shape, &s}) {
    LONG size = static_cast<LONG>(bytes.size());
    ASSERT_EQ(g->Face<IKOVAShape2>()->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  }
  ComPtr<IPolycurve> edit;
  ASSERT_EQ(edit.QueryFrom(s.Object()), S_OK);
  for (LONG flags : {0, 1024, 8}) {
    // The room is the shape representation's size: the edit representation's estimate reads
    // its parts' boxes, which is not the writer's business.
    LONG room = 0;
    ASSERT_EQ(shape.Face<IKOVAShape2>()->get_KOVAShapeSizeEx2(flags, &room), S_OK);
    auto written = [flags, room](const Switched& g) {
      LONG size = room;
      std::vector<BYTE> out(static_cast<size_t>(size));
      EXPECT_TRUE(SUCCEEDED(g.Face<IKOVAShape2>()->ExportToKOVAShapeEx2(flags, &size, out.data())));
      out.resize(static_cast<size_t>(size));
      return out;
    };
    std::vector<BYTE> fromEdit;
    {
      vxtest::CountObjects objects;
      fromEdit = written(s);
      // At most the few objects a thread makes once on its first export; none per curve.
      EXPECT_LE(objects.MadeCount(), 2u) << "flags " << flags;
    }
    EXPECT_EQ(fromEdit, written(shape)) << "flags " << flags;
  }
}

// The edit representation writes its WKB from the parts' records in place: no copy of each
// part's vertices, and the bytes shape mode writes.
TEST(CurvedSwitch, WkbOfManyPartsCopiesNoPart) {
  vxtest::Form f;
  f.type = 3;
  constexpr int c_parts = 400;
  for (int p = 0; p < c_parts; ++p) {
    f.parts.push_back(3 * p);
    for (int i = 0; i < 3; ++i) {
      f.xy.push_back(i);
      f.xy.push_back(p + 0.25 * i);
    }
  }
  std::vector<unsigned char> bytes = vxtest::Build(f);
  Switched shape, s;
  for (Switched* g : {&shape, &s}) {
    LONG size = static_cast<LONG>(bytes.size());
    ASSERT_EQ(g->Face<IKOVAShape2>()->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  }
  ComPtr<IPolycurve> edit;
  ASSERT_EQ(edit.QueryFrom(s.Object()), S_OK);
  auto written = [](const Switched& g, uint64_t* allocations) {
    ComPtr<IWkb> wkb = g.Face<IWkb>();
    LONG size = 0;
    EXPECT_EQ(wkb->get_WkbSize(&size), S_OK);
    std::vector<BYTE> out(static_cast<size_t>(size));
    vxtest::CountAllocations count;
    EXPECT_EQ(wkb->ExportToWkb(&size, out.data()), S_OK);
    *allocations = count.Calls();
    return out;
  };
  uint64_t editAllocations = 0, shapeAllocations = 0;
  const std::vector<BYTE> fromEdit = written(s, &editAllocations);
  EXPECT_EQ(fromEdit, written(shape, &shapeAllocations));
  EXPECT_LT(editAllocations, 16u) << "allocations for " << c_parts << " parts";
}

// A path aware of nothing keeps no values on its line records; a curve handed values keeps them,
// as the object it always was.
TEST(CurvedSwitch, AnUnawarePathKeepsTheValuesItsCurvesAreGiven) {
  KOVA::Path* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  const WKSPoint points[3] = {{0, 0}, {2, 0}, {4, 0}};
  const double zs[3] = {1, 2, 3};
  vxtest::Form f;
  vxtest::AddArc(f, 0, 1, -1, 0);
  LONG used = 0;
  ASSERT_EQ(path->BuildCurves(3, points, zs, nullptr, nullptr, 0, 0, f.records.data(),
                              f.records.data() + f.records.size(), nullptr, &used),
            S_OK);
  EXPECT_EQ(used, static_cast<LONG>(f.records.size()));
  auto zOf = [&](LONG i, double* from, double* to) {
    ComPtr<ISegmentZ> segmentZ;
    ASSERT_EQ(segmentZ.QueryFrom(path->SegmentAt(i)), S_OK);
    ASSERT_EQ(segmentZ->GetZs(from, to), S_OK);
  };
  double from = 0, to = 0;
  zOf(0, &from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 2);
  zOf(1, &from, &to);
  EXPECT_TRUE(std::isnan(from));
  EXPECT_TRUE(std::isnan(to));
  static_cast<IPath*>(path)->Release();
}

}  // namespace

// Measures answer from the parts' records: asked of a polygon or polyline of 10^5 vertices,
// read from a shape buffer (so that a query may switch it to the edit representation) or
// already switched with its caches dropped, no operation may make an object or an allocation
// per segment. Objects count the library's (lines from their own heap among them), allocations
// every operator new and platform block of the thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/core/Envelope.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

using vxtest::CountAllocations;
using vxtest::CountObjects;

constexpr double c_pi = 3.14159265358979323846;
constexpr int c_Vertices = 100000;

// A closed star of n vertices about (x, y), clockwise for a shell, counter-clockwise for a hole.
void AddStar(vxtest::Form& f, double x, double y, double r, int n, bool clockwise) {
  f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
  for (int i = 0; i <= n; ++i) {
    const int k = i % n;
    const double a = (clockwise ? -2 : 2) * c_pi * k / n, q = r * (0.75 + 0.25 * std::sin(7.0 * k));
    f.xy.push_back(x + q * std::cos(a));
    f.xy.push_back(y + q * std::sin(a));
  }
}

// A shell of 10^5 vertices with four holes.
vxtest::Form ShellWithHoles() {
  vxtest::Form f;
  f.type = 5;
  AddStar(f, 4.5e5, 5.2e6, 1000, c_Vertices, true);
  for (int h = 0; h < 4; ++h)
    AddStar(f, 4.5e5 + 300 * std::cos(h * c_pi / 2), 5.2e6 + 300 * std::sin(h * c_pi / 2), 100, 64, false);
  return f;
}

vxtest::Form LongPolyline() {
  vxtest::Form f;
  f.type = 3;
  f.parts = {0};
  for (int i = 0; i < c_Vertices; ++i) {
    f.xy.push_back(0.5 * i);
    f.xy.push_back(i % 2 ? 0.25 : 0.0);
  }
  return f;
}

// The geometry, read from its buffer; switched to the edit representation with its caches
// dropped when asked.
IGeometry5* Read(bool polygon, bool switched) {
  KOVA::PolyBase* p = polygon ? static_cast<KOVA::PolyBase*>(new KOVA::Polygon(static_cast<IUnknown*>(nullptr)))
                              : new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
  IGeometry5* g = p;
  vxtest::polycurves::Import(g, polygon ? ShellWithHoles() : LongPolyline());
  if (switched) {
    ComPtr<IPolycurve> edit;
    EXPECT_EQ(edit.QueryFrom(g), S_OK);
    EXPECT_FALSE(p->InShapeMode());
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(segments.QueryFrom(g), S_OK);
    segments->SegmentsChanged();
  }
  return g;
}

struct Op {
  const char* name;
  bool polygonOnly;
  // Runs the operation, asking for its answer's interface itself; the answer is checked.
  void (*run)(IGeometry5* g, IEnvelope* scratch);
};

const Op c_ops[] = {
    {"Area", true,
     [](IGeometry5* g, IEnvelope*) {
       ComPtr<IArea> area;
       ASSERT_EQ(area.QueryFrom(g), S_OK);
       double a = NAN;
       ASSERT_EQ(area->get_Area(&a), S_OK);
       EXPECT_GT(a, 1e6);
     }},
    {"Centroid", true,
     [](IGeometry5* g, IEnvelope*) {
       ComPtr<IArea> area;
       ASSERT_EQ(area.QueryFrom(g), S_OK);
       ComPtr<IPoint> c;
       ASSERT_EQ(area->get_Centroid(c.Address()), S_OK);
       double x = NAN, y = NAN;
       c->QueryCoords(&x, &y);
       EXPECT_NEAR(x, 4.5e5, 100.0);
       EXPECT_NEAR(y, 5.2e6, 100.0);
     }},
    {"QueryEnvelope", false,
     [](IGeometry5* g, IEnvelope* scratch) {
       ASSERT_EQ(g->QueryEnvelope(scratch), S_OK);
       VARIANT_BOOL empty = VARIANT_TRUE;
       scratch->get_IsEmpty(&empty);
       EXPECT_EQ(empty, VARIANT_FALSE);
     }},
    {"Length", false,
     [](IGeometry5* g, IEnvelope*) {
       ComPtr<ICurve> curve;
       ASSERT_EQ(curve.QueryFrom(g), S_OK);
       double length = NAN;
       ASSERT_EQ(curve->get_Length(&length), S_OK);
       EXPECT_GT(length, 1e4);
     }},
    {"HasNonLinearSegments", false,
     [](IGeometry5* g, IEnvelope*) {
       ComPtr<ISegmentCollection> segments;
       ASSERT_EQ(segments.QueryFrom(g), S_OK);
       VARIANT_BOOL curves = VARIANT_TRUE;
       EXPECT_EQ(segments->HasNonLinearSegments(&curves), S_FALSE);
       EXPECT_EQ(curves, VARIANT_FALSE);
     }},
};

struct Case {
  Op op;
  bool polygon;
  bool switched;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Op& op : c_ops)
    for (bool polygon : {true, false})
      for (bool switched : {false, true})
        if (polygon || !op.polygonOnly) cases.push_back({op, polygon, switched});
  return cases;
}

std::string Name(const Case& c) {
  return std::string(c.op.name) + (c.polygon ? "_Polygon" : "_Polyline") + (c.switched ? "_Switched" : "_FromShape");
}

void PrintTo(const Case& c, std::ostream* os) { *os << Name(c); }

class NoObjectPerSegment : public ::testing::TestWithParam<Case> {};

TEST_P(NoObjectPerSegment, MakesAFewObjectsAndAllocationsPerPartAtMost) {
  const Case& c = GetParam();
  const uint64_t parts = c.polygon ? 5 : 1;
  IGeometry5* g = Read(c.polygon, c.switched);
  ComPtr<IEnvelope> scratch;
  scratch.Attach(static_cast<IEnvelope*>(new KOVA::Envelope(static_cast<IUnknown*>(nullptr))));
  uint64_t made = 0, allocated = 0;
  {
    CountObjects objects;
    CountAllocations allocations;
    c.op.run(g, scratch.Get());
    made = objects.MadeCount();
    allocated = allocations.Calls();
  }
  // A part is a ring or path object with its lone-vertex point inside.
  EXPECT_LE(made, 2 * parts + 2);
  EXPECT_LE(allocated, 16 + 4 * parts);
  g->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, NoObjectPerSegment, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return Name(info.param); });

}  // namespace

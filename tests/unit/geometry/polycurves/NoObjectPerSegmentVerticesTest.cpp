// Vertex reads, end moves, vertex edits and reversal of a path or ring of 10^5 vertices work on
// its records: they make no segment object and allocate a few blocks, not some per segment. The
// point collection of the edit representation passes each request to one part, and so does the
// same.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EditEnumFixture.h"
#include "PathCoreFixture.h"
#include "client/AllocationHooks.h"
#include "geometry/core/Point.h"
#include "support/ObjectCounts.h"

namespace {

using KOVA::PathBase;
using vxtest::polycurves::PathHeld;

constexpr LONG c_Vertices = 100000;
// Allocations an operation may make whatever the size of the part: its staging arrays, the
// store's growth (records and the side arrays), an error record.
constexpr uint64_t c_FewAllocations = 16;

std::vector<WKSPoint> Wave(LONG n, double shift) {
  std::vector<WKSPoint> points(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i) points[static_cast<size_t>(i)] = {shift + 0.5 * i, (i % 3) * 1.25};
  return points;
}

template <class T>
void Build(T* path, uint8_t flags, LONG n) {
  const std::vector<WKSPoint> points = Wave(n, 0);
  std::vector<double> zs(static_cast<size_t>(n), 2.5);
  ASSERT_EQ(path->BuildLines(n, points.data(), flags ? zs.data() : nullptr, nullptr, nullptr, flags, nullptr), S_OK);
}

struct Row {
  const char* name;
  std::function<HRESULT(PathBase*, LONG)> run;  // on a part of n vertices
  HRESULT expected = S_OK;
  bool objects = false;  // makes objects other than segments (as many on any part)
};

// The operations; the points they read are made before.
std::vector<Row> Rows() {
  static std::vector<WKSPoint> out(static_cast<size_t>(c_Vertices) + 1);
  static std::vector<WKSPointZ> outZ(static_cast<size_t>(c_Vertices) + 1);
  static std::vector<WKSPoint> more = Wave(c_Vertices, 1e6);
  static KOVA::Point read(static_cast<IUnknown*>(nullptr));
  IPoint* q = &read;
  // The point the writes move ends onto has a Z: a part not aware of Z keeps it in a side
  // array of its own, one block, and no object.
  static KOVA::Point to(static_cast<IUnknown*>(nullptr));
  to.PutCoords(-3, 4);
  to.put_AttributeAwareness(kovaAttrZ);
  to.put_Z(7);
  IPoint* t = &to;
  return {
      {"QueryWKSPoints", [](PathBase* p, LONG n) { return p->QueryWKSPoints(0, n, out.data()); }},
      {"QueryWKSPointZs", [](PathBase* p, LONG n) { return p->QueryWKSPointZs(0, n, outZ.data()); }},
      {"QueryPoint", [q](PathBase* p, LONG n) { return p->QueryPoint(n / 2, q); }},
      {"AddWKSPoints", [](PathBase* p, LONG n) { return p->AddWKSPoints(n, more.data()); }},
      {"InsertWKSPoints inner", [](PathBase* p, LONG n) { return p->InsertWKSPoints(n / 2, 3, more.data()); }},
      {"RemovePoints inner", [](PathBase* p, LONG n) { return p->RemovePoints(n / 3, n / 3); }},
      {"UpdatePoint inner", [t](PathBase* p, LONG n) { return p->UpdatePoint(n / 2, t); }},
      {"UpdatePoint first", [t](PathBase* p, LONG) { return p->UpdatePoint(0, t); }},
      {"put_ToPoint", [t](PathBase* p, LONG) { return static_cast<IPath*>(p)->put_ToPoint(t); }},
      {"ReverseOrientation", [](PathBase* p, LONG) { return static_cast<IPath*>(p)->ReverseOrientation(); }},
      // The path compares its ends as two points on the stack, the ring under its extent's
      // tolerance.
      {"get_IsClosed", [](PathBase* p, LONG) {
         VARIANT_BOOL closed = VARIANT_TRUE;
         return static_cast<IPath*>(p)->get_IsClosed(&closed);
       }, S_FALSE, true},
  };
}

struct Counted {
  HRESULT hr;
  uint64_t made, calls;
};

Counted RunRow(const Row& row, bool ring, uint8_t flags, LONG n) {
  PathHeld<> path;
  PathHeld<KOVA::Ring> closed;
  PathBase* p = ring ? static_cast<PathBase*>(closed.p) : static_cast<PathBase*>(path.p);
  if (ring) {
    Build(closed.p, flags, n);
  } else {
    Build(path.p, flags, n);
  }
  Counted c{};
  {
    vxtest::CountObjects objects;
    vxtest::CountAllocations allocations;
    c.hr = row.run(p, n);
    c.made = objects.MadeCount();
    c.calls = allocations.Calls();
  }
  EXPECT_TRUE(p->Store().Specials().empty()) << "a slot holds an object";
  return c;
}

TEST(NoObjectPerSegmentVertices, VertexWorkOnALargePartMakesNoSegmentAndAllocatesAFewBlocks) {
  for (const Row& row : Rows()) {
    for (bool ring : {false, true}) {
      for (uint8_t flags : {uint8_t{0}, uint8_t{kovaAttrZ}}) {
        SCOPED_TRACE(testing::Message() << row.name << (ring ? ", ring" : ", path") << ", flags " << int(flags));
        RunRow(row, ring, flags, 8);  // what a first call makes once (a thread's scratch) is not counted
        const Counted small = RunRow(row, ring, flags, 8);
        const Counted large = RunRow(row, ring, flags, c_Vertices);
        EXPECT_EQ(large.hr, row.expected);
        EXPECT_EQ(large.made, small.made) << "objects per segment";
        if (!row.objects) {
          EXPECT_EQ(large.made, 0u);
        }
        EXPECT_LE(large.calls, c_FewAllocations);
      }
    }
  }
}

// The edit representation's point collection over two parts of half the vertices each.
TEST(NoObjectPerSegmentVertices, ThePointCollectionOfTheEditRepresentationWorksOnRecords) {
  static std::vector<WKSPoint> out(static_cast<size_t>(c_Vertices) + 2);
  const std::vector<WKSPoint> more = Wave(c_Vertices / 2, 1e6);
  KOVA::Point to(static_cast<IUnknown*>(nullptr));
  to.PutCoords(-3, 4);
  using Op = std::function<HRESULT(KOVA::EditPolyBase*)>;
  const struct {
    const char* name;
    Op run;
  } rows[] = {
      {"QueryWKSPoints", [](KOVA::EditPolyBase* c) { return c->QueryWKSPoints(0, c_Vertices, out.data()); }},
      {"UpdatePoint", [&](KOVA::EditPolyBase* c) { return c->UpdatePoint(c_Vertices / 2 + 7, &to); }},
      {"AddWKSPoints", [&](KOVA::EditPolyBase* c) {
         return c->AddWKSPoints(c_Vertices / 2, const_cast<WKSPoint*>(more.data()));
       }},
      {"InsertWKSPoints", [&](KOVA::EditPolyBase* c) {
         return c->InsertWKSPoints(11, 5, const_cast<WKSPoint*>(more.data()));
       }},
      {"RemovePoints", [](KOVA::EditPolyBase* c) { return c->RemovePoints(c_Vertices / 2 + 3, 1000); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vxtest::polycurves::HeldPolyline poly({c_Vertices / 2, c_Vertices / 2});
    KOVA::EditPolyBase* points = poly.rep;
    HRESULT hr;
    uint64_t made, calls;
    {
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      hr = row.run(points);
      made = objects.MadeCount();
      calls = allocations.Calls();
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(made, 0u);
    EXPECT_LE(calls, c_FewAllocations);
    for (LONG i = 0; i < 2; ++i) EXPECT_TRUE(poly.PartAt(i)->Store().Specials().empty()) << "part " << i;
  }
}

}  // namespace

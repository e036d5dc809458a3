// Generalizing and weeding a long part of line records keeps it records: no segment object is
// made for a line, kept or dropped, and what is allocated does not grow with the segments (a
// handful of blocks for the whole operation, against 10^5 segments), on the path itself and
// through the polyline that holds it, in 2D and in 3D. The Koch construction writes its lines
// as records too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/Arc.h"
#include "support/ObjectCounts.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/polycurve.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_GenVertices = 100000;
// What one operation may make and allocate for a part, whatever its length.
constexpr uint64_t c_GenMostObjects = 8;
constexpr uint64_t c_GenMostAllocations = 64;

// A zigzag of c_GenVertices points: every tenth vertex a corner, to alternate sides, 1 to 3 off
// the axis (the sizes scattered, so that the farthest corner of a stretch is anywhere in it),
// and the vertices between on the straight line between corners but 0.001 off it; the Zs rise
// with x and the Ms with the index.
struct GenWave {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  static double Corner(LONG k) { return (k % 2 ? -1.0 : 1.0) * (1 + ((k * 7919) % 101) / 50.0); }
  GenWave() {
    for (LONG i = 0; i < c_GenVertices; ++i) {
      const LONG k = i / 10;
      const double along = (i % 10) / 10.0;
      const double off = i % 10 == 0 ? 0.0 : (i % 2 ? 0.001 : -0.001);
      points.push_back({1.0 * i, Corner(k) + along * (Corner(k + 1) - Corner(k)) + off});
      zs.push_back(0.001 * i);
      ms.push_back(0.5 * i);
    }
  }
};

ComPtr<IPath> GenWavePath(const GenWave& w, KOVA::Path** impl) {
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> held;
  held.Attach(static_cast<IPath*>(path));
  EXPECT_EQ(path->BuildLines(c_GenVertices, w.points.data(), w.zs.data(), w.ms.data(), nullptr, 128 | 64, nullptr),
            S_OK);
  *impl = path;
  return held;
}

struct GenCounted {
  HRESULT hr;
  uint64_t objects, allocations;
};

GenCounted GenCount(const std::function<HRESULT()>& op) {
  vxtest::CountObjects objects;
  vxtest::CountAllocations allocations;
  const HRESULT hr = op();
  return {hr, objects.MadeCount(), allocations.Calls()};
}

LONG GenPointCount(IUnknown* g) {
  ComPtr<IPointCollection> points;
  EXPECT_EQ(points.QueryFrom(g), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  return n;
}

class NoObjectPerSegmentGeneralize : public vxtest::kernel::KernelTest {};

TEST_F(NoObjectPerSegmentGeneralize, GeneralizingALongPartKeepsItRecords) {
  SetTolerance(0.001);
  const GenWave w;
  // What is kept, in 2D and in 3D: the corners and the last vertex.
  const LONG kept = (c_GenVertices - 1) / 10 + 2;
  {
    SCOPED_TRACE("Path Generalize");
    KOVA::Path* path = nullptr;
    ComPtr<IPath> held = GenWavePath(w, &path);
    const GenCounted c = GenCount([&] { return held->Generalize(0.01); });
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_LE(c.objects, c_GenMostObjects) << "objects made";
    EXPECT_LE(c.allocations, c_GenMostAllocations) << "allocations";
    EXPECT_EQ(GenPointCount(held.Get()), kept);
    EXPECT_TRUE(path->Store().Specials().empty()) << "a slot holds an object";
  }

  {
    // A few arcs among the lines answer through their objects; the lines still make none.
    SCOPED_TRACE("Path with arcs Generalize");
    KOVA::Path* path = nullptr;
    ComPtr<IPath> held = GenWavePath(w, &path);
    for (LONG at : {LONG{5}, c_GenVertices / 2 + 5, c_GenVertices - 5}) {
      const double x = at;
      ComPtr<ISegment> arc;
      arc.Attach(static_cast<ITopologicalSegment2*>(
          new KOVA::Arc(WKSPoint{x + 0.5, 0}, w.points[static_cast<size_t>(at)], w.points[static_cast<size_t>(at) + 1],
                        false, nullptr)));
      ISegment* raw = arc.Get();
      ASSERT_EQ(path->ReplaceSegments(at, 1, 1, &raw), S_OK);
    }
    ASSERT_EQ(path->Store().Specials().size(), 3u);
    const GenCounted c = GenCount([&] { return held->Generalize(0.01); });
    EXPECT_EQ(c.hr, S_OK);
    // A few for each arc: the points its kept places are interpolated onto.
    EXPECT_LE(c.objects, c_GenMostObjects + 3 * 4) << "objects made";
    EXPECT_LE(c.allocations, c_GenMostAllocations) << "allocations";
    EXPECT_TRUE(path->Store().Specials().empty()) << "a slot holds an object";
  }

  // Through the polyline, which saves each part before it changes it.
  struct PolylineOperation {
    const char* name;
    std::function<HRESULT(IPolycurve*, IPolycurve3D*)> run;
    LONG points;
  };
  const PolylineOperation operations[] = {
      {"Generalize", [](IPolycurve* c, IPolycurve3D*) { return c->Generalize(0.01); }, kept},
      {"Weed", [](IPolycurve* c, IPolycurve3D*) { return c->Weed(10); }, kept},
      {"Generalize3D", [](IPolycurve*, IPolycurve3D* c) { return c->Generalize3D(0.01); }, kept},
      {"Weed3D", [](IPolycurve*, IPolycurve3D* c) { return c->Weed3D(10); }, kept},
  };
  for (const PolylineOperation& op : operations) {
    SCOPED_TRACE(op.name);
    KOVA::Path* path = nullptr;
    ComPtr<IPath> part = GenWavePath(w, &path);
    ComPtr<IGeometryCollection> polyline;
    polyline.Attach(static_cast<IGeometryCollection*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr))));
    ComPtr<IZAware> z;
    ASSERT_EQ(z.QueryFrom(polyline.Get()), S_OK);
    z->put_ZAware(VARIANT_TRUE);
    ComPtr<IGeometry> asGeometry;
    ASSERT_EQ(asGeometry.QueryFrom(part.Get()), S_OK);
    ASSERT_EQ(polyline->AddGeometry(asGeometry.Get(), nullptr, nullptr), S_OK);
    ComPtr<IPolycurve> curve;
    ComPtr<IPolycurve3D> curve3D;
    ASSERT_EQ(curve.QueryFrom(polyline.Get()), S_OK);
    ASSERT_EQ(curve3D.QueryFrom(polyline.Get()), S_OK);
    const GenCounted c = GenCount([&] { return op.run(curve.Get(), curve3D.Get()); });
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_LE(c.objects, c_GenMostObjects) << "objects made";
    EXPECT_LE(c.allocations, c_GenMostAllocations) << "allocations";
    EXPECT_EQ(GenPointCount(polyline.Get()), op.points);
  }
}

TEST_F(NoObjectPerSegmentGeneralize, KochWritesItsLinesAsRecords) {
  constexpr LONG level = 16;
  const WKSPoint corners[] = {{0, 0}, {100, 0}, {100, 50}};
  auto* sourcePath = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> sourcePart;
  sourcePart.Attach(static_cast<IPath*>(sourcePath));
  ASSERT_EQ(sourcePath->BuildLines(3, corners, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  ComPtr<IGeometryCollection> source;
  source.Attach(static_cast<IGeometryCollection*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr))));
  ComPtr<IGeometry> asGeometry;
  ASSERT_EQ(asGeometry.QueryFrom(sourcePart.Get()), S_OK);
  ASSERT_EQ(source->AddGeometry(asGeometry.Get(), nullptr, nullptr), S_OK);
  ComPtr<IPolycurve> sourceCurve;
  ASSERT_EQ(sourceCurve.QueryFrom(source.Get()), S_OK);

  auto* target = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
  ComPtr<IConstructCurve> construct;
  ASSERT_EQ(construct.QueryFrom(static_cast<IGeometry5*>(target)), S_OK);
  static_cast<IGeometry5*>(target)->Release();  // the face's reference holds it
  const GenCounted c = GenCount([&] { return construct->ConstructKoch(sourceCurve.Get(), 0, level); });
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_LE(c.objects, c_GenMostObjects) << "objects made";
  EXPECT_LE(c.allocations, c_GenMostAllocations) << "allocations";
  HRESULT switched = E_FAIL;
  KOVA::EditPolyBase* edit = target->EditRep(&switched);
  ASSERT_TRUE(edit);
  ASSERT_EQ(edit->PartCount(), 1);
  ASSERT_TRUE(edit->PartImpl(0));
  EXPECT_TRUE(edit->PartImpl(0)->Store().Specials().empty()) << "a slot holds an object";
  const LONG lines = 2 * (LONG{1} << level);
  ASSERT_EQ(GenPointCount(construct.Get()), lines + 1);
  // Each side ends exactly on its corner.
  ComPtr<IPointCollection> points;
  ASSERT_EQ(points.QueryFrom(construct.Get()), S_OK);
  WKSPoint at[3];
  ASSERT_EQ(points->QueryWKSPoints(0, 1, &at[0]), S_OK);
  ASSERT_EQ(points->QueryWKSPoints(lines / 2, 1, &at[1]), S_OK);
  ASSERT_EQ(points->QueryWKSPoints(lines, 1, &at[2]), S_OK);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(at[k].X, corners[k].X) << k;
    EXPECT_EQ(at[k].Y, corners[k].Y) << k;
  }
}

}  // namespace

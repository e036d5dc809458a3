// The caches of area, centroid and length hold exactly what their own measure gives, and only
// once it gave it: a centroid leaves the area as the area alone gives it, a measure that runs
// out of memory fails and leaves its cache invalid (never a partial or an earlier answer with
// S_OK), and the shape representation's area cache holds every value an area can take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "PathCoreFixture.h"
#include "client/AllocationHooks.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "support/PolyShapeBytes.h"
#include "unit/geometry/segments/FakeSegment.h"

using KOVA::ComPtr;

namespace {

using vxtest::CountAllocations;
using vxtest::FailAllocation;

constexpr double c_pi = 3.14159265358979323846;

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// A clockwise shell far from the origin, radii drawn from the seed, with a counter-clockwise
// hole: the fan of a centroid and the shoelace terms of an area round apart there.
vxtest::Form Figure(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(500, 1000);
  vxtest::Form f;
  f.type = 5;
  auto ring = [&](double cx, double cy, double scale, int count, bool clockwise) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    std::vector<double> xy;
    for (int i = 0; i < count; ++i) {
      const double a = (clockwise ? -2 : 2) * c_pi * i / count, q = scale * radius(rng);
      xy.push_back(cx + q * std::cos(a));
      xy.push_back(cy + q * std::sin(a));
    }
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    f.xy.insert(f.xy.end(), xy.begin(), xy.end());
  };
  ring(3.7e5, -2.1e6, 1.0, n, true);
  ring(3.7e5, -2.1e6, 0.2, 40, false);
  return f;
}

template <class Poly>
Poly* Read(const vxtest::Form& f) {
  Poly* p = new Poly(static_cast<IUnknown*>(nullptr));
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(static_cast<IKOVAShape2*>(p)->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  return p;
}

template <class I, class Poly>
ComPtr<I> Face(Poly* p) {
  ComPtr<I> face;
  face.QueryFrom(static_cast<IGeometry5*>(p));
  return face;
}

template <class I>
ComPtr<I> Part(IUnknown* poly, LONG i) {
  ComPtr<IGeometryCollection> parts;
  parts.QueryFrom(poly);
  ComPtr<IGeometry> part;
  EXPECT_EQ(parts->get_Geometry(i, part.Address()), S_OK);
  ComPtr<I> face;
  face.QueryFrom(part.Get());
  return face;
}

// A ring asked for its centroid first answers the area it answers when asked for the area
// alone, bit for bit, and so does its polygon.
TEST(MeasureCaches, ACentroidLeavesTheAreaAsTheAreaAloneGivesIt) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const vxtest::Form f = Figure(seed, 300);
    KOVA::Polygon* alone = Read<KOVA::Polygon>(f);
    KOVA::Polygon* first = Read<KOVA::Polygon>(f);
    ComPtr<IArea> areaAlone = Face<IArea>(alone), centroidFirst = Face<IArea>(first);
    for (LONG i = 0; i < 2; ++i) {
      ComPtr<IArea> ring = Part<IArea>(centroidFirst.Get(), i);
      ComPtr<IPoint> c;
      ASSERT_EQ(ring->get_Centroid(c.Address()), S_OK);
    }
    ComPtr<IPoint> c;
    ASSERT_EQ(centroidFirst->get_Centroid(c.Address()), S_OK);
    for (LONG i = 0; i < 2; ++i) {
      double a = NAN, b = NAN;
      ASSERT_EQ(Part<IArea>(areaAlone.Get(), i)->get_Area(&a), S_OK);
      ASSERT_EQ(Part<IArea>(centroidFirst.Get(), i)->get_Area(&b), S_OK);
      EXPECT_EQ(Bits(a), Bits(b)) << "ring " << i << ": " << a << " against " << b;
    }
    double a = NAN, b = NAN;
    ASSERT_EQ(areaAlone->get_Area(&a), S_OK);
    ASSERT_EQ(centroidFirst->get_Area(&b), S_OK);
    EXPECT_EQ(Bits(a), Bits(b)) << a << " against " << b;
    static_cast<IGeometry5*>(alone)->Release();
    static_cast<IGeometry5*>(first)->Release();
  }
}

// Whichever allocation of a measure fails, the measure answers the true value or fails; after
// a failure the next call answers the true value.
TEST(MeasureCaches, AMeasureThatRunsOutOfMemoryFailsAndKeepsNoAnswer) {
  struct Case {
    const char* name;
    bool polygon;
    HRESULT (*measure)(IUnknown* g, double* value);
  };
  const Case cases[] = {
      {"polygon area", true,
       [](IUnknown* g, double* v) {
         ComPtr<IArea> area;
         area.QueryFrom(g);
         return area->get_Area(v);
       }},
      {"polygon centroid", true,
       [](IUnknown* g, double* v) {
         ComPtr<IArea> area;
         area.QueryFrom(g);
         ComPtr<IPoint> c;
         HRESULT hr = area->get_Centroid(c.Address());
         double y = NAN;
         if (SUCCEEDED(hr)) c->QueryCoords(v, &y);
         return hr;
       }},
      {"polyline length", false,
       [](IUnknown* g, double* v) {
         ComPtr<ICurve> curve;
         curve.QueryFrom(g);
         return curve->get_Length(v);
       }},
  };
  vxtest::Form line;
  line.type = 3;
  line.parts = {0};
  for (int i = 0; i < 300; ++i) {
    line.xy.push_back(1e4 + i);
    line.xy.push_back(i % 3 ? 0.5 * i : 0.0);
  }
  for (const Case& c : cases) {
    const vxtest::Form f = c.polygon ? Figure(7, 300) : line;
    double truth = NAN;
    {
      KOVA::PolyBase* fresh = c.polygon ? static_cast<KOVA::PolyBase*>(Read<KOVA::Polygon>(f))
                                        : Read<KOVA::Polyline>(f);
      ASSERT_EQ(c.measure(static_cast<IGeometry5*>(fresh), &truth), S_OK);
      static_cast<IGeometry5*>(fresh)->Release();
    }
    bool failedOnce = false;
    for (long k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << c.name << ", allocation " << k);
      ASSERT_LT(k, 100);
      KOVA::PolyBase* p = c.polygon ? static_cast<KOVA::PolyBase*>(Read<KOVA::Polygon>(f)) : Read<KOVA::Polyline>(f);
      IGeometry5* g = p;
      ComPtr<ISegmentCollection> segments = Face<ISegmentCollection>(p);  // switched
      // Caches dropped, holding what an earlier geometry left in them.
      segments->SegmentsChanged();
      HRESULT switched = E_FAIL;
      KOVA::EditPolyBase* edit = p->EditRep(&switched);
      ASSERT_EQ(switched, S_OK);
      edit->m_length = -7.0;
      if (auto* polygon = dynamic_cast<KOVA::EditPolygon*>(edit)) polygon->m_area = polygon->m_centroidX = -7.0;
      double value = NAN;
      HRESULT hr;
      bool failed;
      {
        FailAllocation fail(k);
        hr = c.measure(g, &value);
        failed = FailAllocation::Happened();
      }
      if (SUCCEEDED(hr)) {
        EXPECT_EQ(Bits(value), Bits(truth)) << (failed ? "a failed allocation answered S_OK" : "");
      } else {
        EXPECT_TRUE(failed);
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        value = NAN;
        EXPECT_EQ(c.measure(g, &value), S_OK);
        EXPECT_EQ(Bits(value), Bits(truth));
        failedOnce = true;
      }
      g->Release();
      if (!failed) break;
    }
    EXPECT_TRUE(failedOnce) << c.name << " allocates nothing: the case tests nothing";
  }
}

// The shape representation keeps any area it computed, a negative one of at least 1 included:
// asked again, it allocates nothing.
TEST(MeasureCaches, TheShapeAreaCacheHoldsNegativeAreas) {
  for (double side : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(testing::Message() << "side " << side);
    vxtest::Form f;
    f.type = 5;
    f.parts = {0};
    f.xy = {0, 0, side, 0, side, side, 0, side, 0, 0};  // counter-clockwise: a hole alone
    KOVA::Polygon* p = Read<KOVA::Polygon>(f);
    KOVA::ShapePolygon& shape = static_cast<KOVA::ShapePolygon&>(*p->Shape());
    double a = 0.0, b = 0.0;
    ASSERT_EQ(shape.get_Area(&a), S_OK);
    EXPECT_EQ(a, -side * side);
    CountAllocations counted;
    ASSERT_EQ(shape.get_Area(&b), S_OK);
    EXPECT_EQ(counted.Calls(), 0u) << "the area was computed again";
    EXPECT_EQ(Bits(a), Bits(b));
    static_cast<IGeometry5*>(p)->Release();
  }
}

// Another maker's curve answering its own measures: a bulge of area 5 beside its chord.
class ForeignBulge : public vxtest::segments::FakeSegment {
 public:
  using FakeSegment::FakeSegment;
  HRESULT get_Length(double* l) override { return *l = 7.0, S_OK; }
  HRESULT QueryAreaCorrection(double* a) override { return *a = 5.0, S_OK; }
  HRESULT QueryCentroidCorrection(double* x, double* y, double* a) override {
    *x = 5.0 * 1.5, *y = 5.0 * -1.0, *a = 5.0;
    return S_OK;
  }
  HRESULT QueryWKSEnvelope(WKSEnvelope* e) override { return *e = {-1, -2, 4, 4}, S_OK; }
};

// Measures of a part read another maker's segment through its interfaces, once each, as they
// read it before: its length, its area and centroid against its chord, its box; in space it
// counts 0, having no ICurve3D.
TEST(MeasureCaches, AnotherMakersSegmentIsMeasuredThroughItsInterfaces) {
  const std::vector<WKSPoint> pts = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
  const double zs[] = {0, 4, 4, 4};
  vxtest::polycurves::PathHeld<KOVA::Ring> ring;
  ASSERT_EQ(ring->BuildLines(4, pts.data(), zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
  auto* bulge = new ForeignBulge(WKSPoint{3, 0}, WKSPoint{0, 0});
  bulge->ours = false;
  bulge->type = kovaGeometryCircularArc;
  ComPtr<ISegment> foreign;
  foreign.Attach(static_cast<ITopologicalSegment2*>(bulge));
  ISegmentCollection* c = static_cast<ISegmentCollection*>(static_cast<KOVA::PathBase*>(ring.p));
  ASSERT_EQ(c->AddSegment(foreign.Get(), nullptr, nullptr), S_OK);
  ASSERT_TRUE(ring->Store().Specials()[0].Foreign());

  double area = 0, length = 0, length3D = -1;
  ASSERT_EQ(ring->get_Area(&area), S_OK);
  EXPECT_EQ(area, 9.0 + 5.0);
  ASSERT_EQ(ring->get_Length(&length), S_OK);
  EXPECT_EQ(length, 3.0 + 3.0 + 3.0 + 7.0);
  ASSERT_EQ(ring->get_Length3D(&length3D), S_OK);
  EXPECT_EQ(length3D, 5.0 + 3.0 + 3.0);
  // The square's centroid (1.5, 1.5) and the bulge's (1.5, -1) weighted by 9 and 5.
  ComPtr<IPoint> centroid;
  ASSERT_EQ(ring->get_Centroid(centroid.Address()), S_OK);
  double x = 0, y = 0;
  centroid->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 1.5, 1e-12);
  EXPECT_NEAR(y, (9.0 * 1.5 + 5.0 * -1.0) / 14.0, 1e-12);
  const WKSEnvelope box = ring->EnvelopeValue();
  EXPECT_EQ(box.XMin, -1);
  EXPECT_EQ(box.YMin, -2);
  EXPECT_EQ(box.XMax, 4);
  EXPECT_EQ(box.YMax, 4);
  VARIANT_BOOL curved = VARIANT_FALSE;
  EXPECT_EQ(c->HasNonLinearSegments(&curved), S_OK);
  EXPECT_EQ(curved, VARIANT_TRUE);
}

}  // namespace

// The buffer construction through COM only: defaults and every property's checks in the
// properties interface's own order, closed forms of the buffers (points with one arc, a
// dissolved pair, flat-ended and one-sided lines, an outside-only square, distance offsets),
// busy refusals from inside a progress callback, progress totals and cancel, and seeded line
// buffers beside GEOS's with the same quadrant segments.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "support/ErrorRecord.h"
#include "vexa/buffer.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/enumerators.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace vxtest::buffers {
namespace {

constexpr HRESULT c_busy = VX_E_BUFFER_BUSY, c_side = VX_E_BUFFER_SIDE, c_end = VX_E_BUFFER_END,
                  c_distance = VX_E_BUFFER_DISTANCE, c_cancelled = VX_E_BUFFER_CANCELLED;

// A plain COM object of one interface, for the callbacks and arrays a client hands in.
template <class I>
class Callback : public I {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == VX_IID_OF(I)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  virtual ~Callback() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

class Offsets final : public Callback<IDoubleArray> {
 public:
  explicit Offsets(std::vector<double> v) : m_v(std::move(v)) {}
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(m_v.size());
    return S_OK;
  }
  HRESULT get_Element(LONG i, double* value) override {
    if (i < 0 || static_cast<size_t>(i) >= m_v.size()) return E_INVALIDARG;
    *value = m_v[static_cast<size_t>(i)];
    return S_OK;
  }
  HRESULT Remove(LONG) override { return E_NOTIMPL; }
  HRESULT RemoveAll() override { return E_NOTIMPL; }
  HRESULT Add(double) override { return E_NOTIMPL; }
  HRESULT Insert(LONG, double) override { return E_NOTIMPL; }
  HRESULT put_Element(LONG, double) override { return E_NOTIMPL; }

 private:
  std::vector<double> m_v;
};

class Progress final : public Callback<IBufferProgress> {
 public:
  std::function<bool(LONG, LONG)> onStep;  // false stops
  std::vector<std::pair<LONG, LONG>> steps;
  HRESULT Step(LONG step, LONG total, VARIANT_BOOL* keepGoing) override {
    steps.emplace_back(step, total);
    *keepGoing = !onStep || onStep(step, total) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT StartSequence(LONG, LONG, VARIANT_BOOL* keepGoing) override {
    *keepGoing = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT StepsCompleted(LONG, LONG, VARIANT_BOOL* keepGoing) override {
    *keepGoing = VARIANT_TRUE;
    return S_OK;
  }
};

using Flat = std::vector<double>;

Form Parts(uint32_t type, const std::vector<Flat>& parts) {
  Form f;
  f.type = type;
  for (const Flat& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  double box[4] = {f.xy[0], f.xy[1], f.xy[0], f.xy[1]};
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    box[0] = std::min(box[0], f.xy[i]), box[2] = std::max(box[2], f.xy[i]);
    box[1] = std::min(box[1], f.xy[i + 1]), box[3] = std::max(box[3], f.xy[i + 1]);
  }
  std::copy(box, box + 4, f.box);
  return f;
}

class BufferConstructionClient : public EditCoreClient {
 protected:
  void SetUp() override {
    EditCoreClient::SetUp();
    m_construction = New<IBufferConstruction>(CLSID_BufferConstruction);
    ASSERT_TRUE(m_construction);
    m_properties = As<IBufferConstructionProperties>(m_construction.Get());
  }
  void TearDown() override {
    m_properties = ComPtr<IBufferConstructionProperties>();
    m_construction = ComPtr<IBufferConstruction>();
    EditCoreClient::TearDown();
  }
  ComPtr<IGeometry> Point(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return As<IGeometry>(p.Get());
  }
  ComPtr<IGeometry> Line(const Flat& xy) { return Read<IGeometry>(false, Parts(3, {xy})); }
  ComPtr<IGeometry> Area(const Flat& ring) { return Read<IGeometry>(true, Parts(5, {ring})); }
  // The buffers of the inputs by distance, in the order the construction wrote them.
  std::vector<ComPtr<IGeometry>> Build(const std::vector<ComPtr<IGeometry>>& inputs, double distance,
                                       HRESULT expected = S_OK) {
    ComPtr<IGeometryCollection> in = New<IGeometryCollection>(CLSID_GeometryBag);
    for (const auto& g : inputs) EXPECT_EQ(in->AddGeometry(g.Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometryCollection> out = New<IGeometryCollection>(CLSID_GeometryBag);
    EXPECT_EQ(m_construction->ConstructBuffers(As<IEnumGeometry>(in.Get()).Get(), distance, out.Get()), expected);
    std::vector<ComPtr<IGeometry>> made;
    LONG n = 0;
    out->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      out->get_Geometry(i, g.Address());
      made.push_back(g);
    }
    return made;
  }
  static double AreaOf(IGeometry* g) {
    double a = 0;
    EXPECT_EQ(As<IArea>(g)->get_Area(&a), S_OK);
    return a;
  }
  static int Arcs(IGeometry* g, int* lines = nullptr) {
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(g);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    int arcs = 0;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      segments->get_Segment(i, s.Address());
      kovaGeometryType type = kovaGeometryNull;
      As<IGeometry>(s.Get())->get_GeometryType(&type);
      if (type == kovaGeometryCircularArc) ++arcs;
    }
    if (lines) *lines = static_cast<int>(n) - arcs;
    return arcs;
  }
  static void Box(IGeometry* g, double& ymin, double& ymax) {
    ComPtr<IEnvelope> e;
    g->get_Envelope(e.Address());
    e->get_YMin(&ymin);
    e->get_YMax(&ymax);
  }

  ComPtr<IBufferConstruction> m_construction;
  ComPtr<IBufferConstructionProperties> m_properties;
};

TEST_F(BufferConstructionClient, DefaultsAndPropertyChecksInInterfaceOrder) {
  IBufferConstructionProperties* p = m_properties.Get();
  ComPtr<IBufferProgress> progress;
  EXPECT_EQ(p->get_BufferProgress(progress.Address()), S_OK);
  EXPECT_FALSE(progress);
  EXPECT_EQ(p->get_BufferProgress(nullptr), E_POINTER);
  ComPtr<IDoubleArray> offsets;
  EXPECT_EQ(p->get_DistanceOffsets(offsets.Address()), S_OK);
  EXPECT_FALSE(offsets);
  EXPECT_EQ(p->get_DistanceOffsets(nullptr), E_POINTER);
  ComPtr<IUnit> unit;
  EXPECT_EQ(p->get_Unit(unit.Address()), S_OK);
  EXPECT_FALSE(unit);
  EXPECT_EQ(p->get_Unit(nullptr), E_POINTER);

  kovaBufferConstructionSideEnum side = kovaBufferSideRight;
  EXPECT_EQ(p->get_SideOption(&side), S_OK);
  EXPECT_EQ(side, kovaBufferSideBoth);
  for (int bad : {3, -1}) {
    EXPECT_EQ(p->put_SideOption(static_cast<kovaBufferConstructionSideEnum>(bad)), c_side) << bad;
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
  }
  p->get_SideOption(&side);
  EXPECT_EQ(side, kovaBufferSideBoth);
  EXPECT_EQ(p->put_SideOption(kovaBufferSideLeft), S_OK);
  p->get_SideOption(&side);
  EXPECT_EQ(side, kovaBufferSideLeft);
  EXPECT_EQ(p->get_SideOption(nullptr), E_POINTER);

  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(p->get_OutsideOnly(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);

  kovaBufferConstructionEndEnum end = kovaBufferEndFlat;
  EXPECT_EQ(p->get_EndOption(&end), S_OK);
  EXPECT_EQ(end, kovaBufferEndRound);
  for (int bad : {2, -1}) EXPECT_EQ(p->put_EndOption(static_cast<kovaBufferConstructionEndEnum>(bad)), c_end) << bad;
  p->get_EndOption(&end);
  EXPECT_EQ(end, kovaBufferEndRound);
  EXPECT_EQ(p->get_EndOption(nullptr), E_POINTER);

  EXPECT_EQ(p->get_GenerateCurves(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  double deviation = 0;
  EXPECT_EQ(p->get_DensifyDeviation(&deviation), S_OK);
  EXPECT_EQ(deviation, -1.0);
  EXPECT_EQ(p->put_DensifyDeviation(NAN), S_OK);  // unchecked
  p->get_DensifyDeviation(&deviation);
  EXPECT_TRUE(std::isnan(deviation));
  EXPECT_EQ(p->get_DensifyDeviation(nullptr), E_POINTER);
  EXPECT_EQ(p->get_UnionOverlappingBuffers(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(p->get_ExplodeBuffers(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);

  // Any non-zero VARIANT_BOOL is true, answered as -1.
  struct Flag {
    HRESULT (IBufferConstructionProperties::*put)(VARIANT_BOOL);
    HRESULT (IBufferConstructionProperties::*get)(VARIANT_BOOL*);
  } flags[] = {{&IBufferConstructionProperties::put_OutsideOnly, &IBufferConstructionProperties::get_OutsideOnly},
               {&IBufferConstructionProperties::put_GenerateCurves, &IBufferConstructionProperties::get_GenerateCurves},
               {&IBufferConstructionProperties::put_UnionOverlappingBuffers,
                &IBufferConstructionProperties::get_UnionOverlappingBuffers},
               {&IBufferConstructionProperties::put_ExplodeBuffers, &IBufferConstructionProperties::get_ExplodeBuffers}};
  for (const Flag& f : flags) {
    EXPECT_EQ((p->*f.put)(1), S_OK);
    (p->*f.get)(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ((p->*f.put)(0), S_OK);
    (p->*f.get)(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ((p->*f.get)(nullptr), E_POINTER);
  }

  // The same array again changes nothing; null lets it go.
  Offsets* array = new Offsets({0, 1});
  EXPECT_EQ(p->putref_DistanceOffsets(array), S_OK);
  EXPECT_EQ(p->putref_DistanceOffsets(array), S_OK);
  p->get_DistanceOffsets(offsets.Address());
  EXPECT_EQ(offsets.Get(), array);
  offsets = ComPtr<IDoubleArray>();
  EXPECT_EQ(p->putref_DistanceOffsets(nullptr), S_OK);
  array->Release();
}

TEST_F(BufferConstructionClient, ClosedFormsOfTheBuffers) {
  const double d = 1.5;
  // one point: one full arc
  auto out = Build({Point(2, 3)}, d);
  ASSERT_EQ(out.size(), 1u);
  int lines = 0;
  EXPECT_NEAR(AreaOf(out[0].Get()), M_PI * d * d, 1e-9);
  EXPECT_EQ(Arcs(out[0].Get(), &lines), 1);
  EXPECT_EQ(lines, 0);

  // two overlapping points dissolved: two circles less the lens, arcs only
  m_properties->put_UnionOverlappingBuffers(VARIANT_TRUE);
  const double D = 2;
  out = Build({Point(0, 0), Point(D, 0)}, d);
  ASSERT_EQ(out.size(), 1u);
  const double lens = 2 * d * d * std::acos(D / (2 * d)) - D / 2 * std::sqrt(4 * d * d - D * D);
  EXPECT_NEAR(AreaOf(out[0].Get()), 2 * M_PI * d * d - lens, 1e-9);
  EXPECT_EQ(Arcs(out[0].Get(), &lines), 2);
  EXPECT_EQ(lines, 0);
  m_properties->put_UnionOverlappingBuffers(VARIANT_FALSE);

  // lines: flat ends 2dL; one side dL, on the side fixed (the right of a line running east is
  // south, the left north)
  const double L = 10;
  m_properties->put_EndOption(kovaBufferEndFlat);
  out = Build({Line({0, 0, L, 0})}, d);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(AreaOf(out[0].Get()), 2 * d * L, 1e-9);
  struct Side {
    kovaBufferConstructionSideEnum side;
    double ymin, ymax;
  } sides[] = {{kovaBufferSideRight, -d, 0}, {kovaBufferSideLeft, 0, d}};
  for (const Side& s : sides) {
    m_properties->put_SideOption(s.side);
    out = Build({Line({0, 0, L, 0})}, d);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(AreaOf(out[0].Get()), d * L, 1e-9) << s.side;
    double y0 = 0, y1 = 0;
    Box(out[0].Get(), y0, y1);
    EXPECT_NEAR(y0, s.ymin, 1e-12) << s.side;
    EXPECT_NEAR(y1, s.ymax, 1e-12) << s.side;
  }
  m_properties->put_SideOption(kovaBufferSideBoth);
  m_properties->put_EndOption(kovaBufferEndRound);

  // an outside-only square: 4sd + pi d^2, its corners arcs
  const double s = 4;
  m_properties->put_OutsideOnly(VARIANT_TRUE);
  out = Build({Area({0, 0, 0, s, s, s, s, 0, 0, 0})}, d);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(AreaOf(out[0].Get()), 4 * s * d + M_PI * d * d, 1e-9);
  EXPECT_EQ(Arcs(out[0].Get()), 4);
  m_properties->put_OutsideOnly(VARIANT_FALSE);

  // offsets {0, 1}: radii d and d + 1
  Offsets* offsets = new Offsets({0, 1});
  m_properties->putref_DistanceOffsets(offsets);
  offsets->Release();
  out = Build({Point(0, 0)}, d);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(AreaOf(out[0].Get()), M_PI * d * d, 1e-9);
  EXPECT_NEAR(AreaOf(out[1].Get()), M_PI * (d + 1) * (d + 1), 1e-9);
}

TEST_F(BufferConstructionClient, ProgressTotalsCancelAndBusyRefusals) {
  Progress* progress = new Progress;
  m_properties->putref_BufferProgress(progress);
  progress->Release();
  auto out = Build({Point(0, 0), Point(10, 0), Point(20, 0)}, 1);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(progress->steps, (std::vector<std::pair<LONG, LONG>>{{1, 3}, {2, 3}, {3, 3}}));

  // From inside the callback: options refused, the progress itself accepted, and any buffer run
  // (of this object or another) refused.
  ComPtr<IBufferConstruction> other = New<IBufferConstruction>(CLSID_BufferConstruction);
  ComPtr<IGeometry> point = Point(0, 0);
  std::vector<HRESULT> seen;
  progress->onStep = [&](LONG, LONG) {
    seen.push_back(m_properties->put_SideOption(kovaBufferSideLeft));
    seen.push_back(m_properties->putref_Unit(nullptr));
    seen.push_back(m_properties->putref_BufferProgress(progress));
    ComPtr<IGeometry> b;
    seen.push_back(m_construction->Buffer(point.Get(), 1, b.Address()));
    seen.push_back(other->Buffer(point.Get(), 1, b.Address()));
    return true;
  };
  progress->steps.clear();
  out = Build({Point(0, 0)}, 1);
  EXPECT_EQ(seen, (std::vector<HRESULT>{c_busy, c_busy, S_OK, c_busy, c_busy}));

  // Cancel at the second feature: the construction fails and writes nothing.
  progress->onStep = [](LONG step, LONG) { return step < 2; };
  progress->steps.clear();
  out = Build({Point(0, 0), Point(10, 0), Point(20, 0)}, 1, c_cancelled);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(progress->steps.size(), 2u);
  m_properties->putref_BufferProgress(nullptr);
}

TEST_F(BufferConstructionClient, SingleBufferRefusals) {
  ComPtr<IGeometry> b;
  ComPtr<IGeometry> line = Line({0, 0, 10, 0});
  EXPECT_EQ(m_construction->Buffer(line.Get(), 0, b.Address()), c_distance);
  EXPECT_EQ(m_construction->Buffer(line.Get(), NAN, b.Address()), c_distance);
  EXPECT_EQ(m_construction->Buffer(nullptr, 1, b.Address()), E_POINTER);
  EXPECT_EQ(m_construction->Buffer(line.Get(), 1, nullptr), E_POINTER);
  ASSERT_EQ(m_construction->Buffer(line.Get(), 1, b.Address()), S_OK);
  ASSERT_TRUE(b);
  EXPECT_GT(AreaOf(b.Get()), 20);
  EXPECT_LT(AreaOf(b.Get()), 20 + M_PI);
  // a geographic input waits for its route
  ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> gcs;
  ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, gcs.Address()), S_OK);
  line->putref_SpatialReference(As<ISpatialReference>(gcs.Get()).Get());
  EXPECT_EQ(m_construction->Buffer(line.Get(), 1, b.Address()), E_NOTIMPL);
  EXPECT_FALSE(b);
}

TEST_F(BufferConstructionClient, LineBuffersBesideGeos) {
  const double d = 2, deviation = 0.05;
  const int segments = static_cast<int>(std::ceil(M_PI / (4 * std::acos(1 - deviation / d))));
  m_properties->put_DensifyDeviation(deviation);
  m_properties->put_GenerateCurves(VARIANT_FALSE);
  GEOSContextHandle_t h = GEOS_init_r();
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-3, 3);
    Flat xy;
    double y = 0;
    for (int i = 0; i < 200; ++i) {
      y += step(rng);
      xy.insert(xy.end(), {2.0 * i, y});
    }
    auto out = Build({Line(xy)}, d);
    ASSERT_EQ(out.size(), 1u) << seed;
    GEOSCoordSequence* s = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, s);
    GEOSBufferParams* params = GEOSBufferParams_create_r(h);
    GEOSBufferParams_setQuadrantSegments_r(h, params, segments);
    GEOSGeometry* theirs = GEOSBufferWithParams_r(h, line, params, d);
    double area = 0, perimeter = 0;
    GEOSArea_r(h, theirs, &area);
    GEOSLength_r(h, theirs, &perimeter);
    EXPECT_NEAR(AreaOf(out[0].Get()), area, deviation * perimeter) << seed;
    // our vertices and theirs within the deviation of each other
    ComPtr<IPointCollection> points = As<IPointCollection>(out[0].Get());
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> ours(static_cast<size_t>(n));
    points->QueryWKSPoints(0, n, ours.data());
    std::vector<GEOSGeometry*> members;
    for (const WKSPoint& p : ours) members.push_back(GEOSGeom_createPointFromXY_r(h, p.X, p.Y));
    GEOSGeometry* mine = GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, members.data(), static_cast<unsigned>(members.size()));
    double hausdorff = 0;
    GEOSHausdorffDistance_r(h, mine, theirs, &hausdorff);
    EXPECT_LE(hausdorff, deviation) << seed;
    for (GEOSGeometry* g : {mine, theirs, line}) GEOSGeom_destroy_r(h, g);
    GEOSBufferParams_destroy_r(h, params);
  }
  GEOS_finish_r(h);
}

}  // namespace
}  // namespace vxtest::buffers

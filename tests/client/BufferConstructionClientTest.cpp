// The buffer construction through COM only: defaults and every property's checks in the
// properties interface's own order, closed forms of the buffers (points with one arc, a
// dissolved pair, flat-ended and one-sided lines, an outside-only square, distance offsets),
// busy refusals from inside a progress callback, progress totals and cancel, geographic buffers
// of points, lines and areas against GeographicLib, and seeded line buffers beside GEOS's with
// the same quadrant segments.
#include <gtest/gtest.h>
#include <geodesic.h>
#include <geos_c.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <random>
#include <filesystem>
#include <stdlib.h>
#include <tuple>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "support/ErrorRecord.h"
#include "vexa/buffer.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/enumerators.h"
#include "vexa/environment.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/srcomponents.h"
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
  std::function<bool(LONG, LONG)> onStep;       // false stops
  std::function<bool(LONG, LONG)> onCompleted;  // false stops
  std::vector<std::pair<LONG, LONG>> steps;
  // Every notification in order: 'S' step, 'Q' start of a sequence, 'C' steps completed.
  std::vector<std::tuple<char, LONG, LONG>> calls;
  HRESULT Step(LONG step, LONG total, VARIANT_BOOL* keepGoing) override {
    steps.emplace_back(step, total);
    calls.emplace_back('S', step, total);
    *keepGoing = !onStep || onStep(step, total) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT StartSequence(LONG part, LONG parts, VARIANT_BOOL* keepGoing) override {
    calls.emplace_back('Q', part, parts);
    *keepGoing = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT StepsCompleted(LONG completed, LONG total, VARIANT_BOOL* keepGoing) override {
    calls.emplace_back('C', completed, total);
    *keepGoing = !onCompleted || onCompleted(completed, total) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
};

// A client's source and sink: inputs with the client's own IDs and distances; the buffers
// written with the IDs they came with.
class SourceSink final : public Callback<IGeometricBufferSourceSink> {
 public:
  struct Input {
    LONG id;
    ComPtr<IGeometry> geometry;
    double distance;
  };
  std::vector<Input> inputs;
  std::vector<std::pair<LONG, ComPtr<IGeometry>>> written;
  HRESULT ReadNext(LONG* id, IGeometry** geometry, double* distance) override {
    *geometry = nullptr;
    if (m_next == inputs.size()) return S_FALSE;
    const Input& in = inputs[m_next++];
    *id = in.id;
    *distance = in.distance;
    *geometry = in.geometry.Get();
    (*geometry)->AddRef();
    return S_OK;
  }
  HRESULT WriteNext(LONG id, IGeometry* geometry) override {
    geometry->AddRef();
    ComPtr<IGeometry> kept;
    kept.Attach(geometry);
    written.emplace_back(id, kept);
    return S_OK;
  }

 private:
  size_t m_next = 0;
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
    // A bag gives its members its own spatial reference: the first input's.
    if (!inputs.empty()) {
      ComPtr<ISpatialReference> sr;
      inputs[0]->get_SpatialReference(sr.Address());
      As<IGeometry>(in.Get())->putref_SpatialReference(sr.Get());
    }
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

TEST_F(BufferConstructionClient, EmptyBufferIdsNameTheInputsWhoseBuffersVanished) {
  ComPtr<ILongArray> ids;
  EXPECT_EQ(m_construction->get_EmptyBufferIDs(ids.Address()), S_OK);
  EXPECT_FALSE(ids);  // no construction yet
  EXPECT_EQ(m_construction->get_EmptyBufferIDs(nullptr), E_POINTER);
  auto values = [](ILongArray* a) {
    std::vector<LONG> v;
    LONG n = 0;
    EXPECT_EQ(a->get_Count(&n), S_OK);
    for (LONG i = 0; i < n; ++i) {
      LONG x = -1;
      EXPECT_EQ(a->get_Element(i, &x), S_OK);
      v.push_back(x);
    }
    return v;
  };
  auto square = [&](double x, double s) { return Area({x, 0, x, s, x + s, s, x + s, 0, x, 0}); };

  // Squares of side 2 shrink away at -1.5; the one of side 10 keeps a square of side 7.
  auto out = Build({square(0, 2), square(10, 10), square(30, 2)}, -1.5);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(AreaOf(out[0].Get()), 49, 1e-9);
  ASSERT_EQ(m_construction->get_EmptyBufferIDs(ids.Address()), S_OK);
  ASSERT_TRUE(ids);
  EXPECT_EQ(values(ids.Get()), (std::vector<LONG>{0, 2}));

  // A client's source: its own IDs; a new array, the one held before left as it was.
  SourceSink* client = new SourceSink;
  client->inputs = {{7, square(0, 2), -1.5}, {40, square(10, 10), -1.5}, {-3, square(30, 2), -4}};
  ASSERT_EQ(m_construction->ConstructBuffersByDistances(client), S_OK);
  ComPtr<ILongArray> second;
  ASSERT_EQ(m_construction->get_EmptyBufferIDs(second.Address()), S_OK);
  ASSERT_TRUE(second);
  EXPECT_NE(second.Get(), ids.Get());
  EXPECT_EQ(values(second.Get()), (std::vector<LONG>{7, -3}));
  EXPECT_EQ(values(ids.Get()), (std::vector<LONG>{0, 2}));
  ASSERT_EQ(client->written.size(), 1u);
  EXPECT_EQ(client->written[0].first, 40);
  client->Release();

  // Nothing vanished: an empty array, not null.
  out = Build({square(0, 2)}, 1);
  ASSERT_EQ(m_construction->get_EmptyBufferIDs(ids.Address()), S_OK);
  ASSERT_TRUE(ids);
  EXPECT_TRUE(values(ids.Get()).empty());
}

TEST_F(BufferConstructionClient, ProgressSequencesPerOffsetAndCompletionsPerFeature) {
  Progress* progress = new Progress;
  m_properties->putref_BufferProgress(progress);
  progress->Release();
  Offsets* offsets = new Offsets({0, 1});
  m_properties->putref_DistanceOffsets(offsets);
  offsets->Release();
  using Calls = std::vector<std::tuple<char, LONG, LONG>>;
  auto out = Build({Point(0, 0), Point(10, 0)}, 1);
  EXPECT_EQ(out.size(), 4u);
  EXPECT_EQ(progress->calls, (Calls{{'Q', 1, 2},
                                    {'S', 1, 2},
                                    {'C', 1, 2},
                                    {'S', 2, 2},
                                    {'C', 2, 2},
                                    {'Q', 2, 2},
                                    {'S', 1, 2},
                                    {'C', 1, 2},
                                    {'S', 2, 2},
                                    {'C', 2, 2}}));

  // A stop answered to a completion cancels like one answered to a step: nothing written.
  m_properties->putref_DistanceOffsets(nullptr);
  progress->calls.clear();
  progress->onCompleted = [](LONG completed, LONG) { return completed < 1; };
  out = Build({Point(0, 0), Point(10, 0), Point(20, 0)}, 1, c_cancelled);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(progress->calls, (Calls{{'Q', 1, 1}, {'S', 1, 3}, {'C', 1, 3}}));
  m_properties->putref_BufferProgress(nullptr);
}

// Buffers of points in a geographic system by metres: every vertex at the geodesic distance
// from its centre, by the geodesic route (no projection densification) and the azimuthal one.
class GeographicBuffers : public BufferConstructionClient {
 protected:
  // body(densification) on the geodesic route (no projection densification) and on the
  // azimuthal one (densified to the length given), the environment's setting restored.
  void OnBothRoutes(double densification, const std::function<void(double)>& body) {
    ComPtr<IGeometryEnvironment5> environment = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
    ASSERT_TRUE(environment);
    double kept = 0;
    environment->get_ProjectionDensification(&kept);
    for (double d : {0.0, densification}) {
      EXPECT_EQ(environment->put_ProjectionDensification(d), S_OK);
      body(d);
    }
    environment->put_ProjectionDensification(kept);
  }
  void SetUp() override {
    BufferConstructionClient::SetUp();
    m_env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ASSERT_EQ(m_env->CreateGeographicCoordinateSystem(4326, m_wgs.Address()), S_OK);
    ComPtr<IUnit> metre;
    ASSERT_EQ(m_env->CreateUnit(9001, metre.Address()), S_OK);
    m_properties->putref_Unit(metre.Get());
  }
  void TearDown() override {
    m_wgs = nullptr;
    m_env = nullptr;
    BufferConstructionClient::TearDown();
  }
  ComPtr<IGeometry> GeoPoint(double lon, double lat, IGeographicCoordinateSystem* gcs) {
    ComPtr<IGeometry> p = Point(lon, lat);
    p->putref_SpatialReference(As<ISpatialReference>(gcs).Get());
    return p;
  }
  static std::vector<WKSPoint> Vertices(IGeometry* g) {
    ComPtr<IPointCollection> points = As<IPointCollection>(g);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> v(static_cast<size_t>(n));
    if (n > 0) points->QueryWKSPoints(0, n, v.data());
    return v;
  }
  // The spheroid the geographic system 4326 stands on, for GeographicLib's side.
  static geod_geodesic Wgs84() {
    geod_geodesic g;
    geod_init(&g, 6378137.0, 1 / 298.257223563);
    return g;
  }
  // The largest miss of the geodesic distance d from the nearest of the centres, vertices on a
  // pole (closing a cap over it) aside.
  static double Miss(const std::vector<WKSPoint>& vertices, const std::vector<WKSPoint>& centres, double d,
                     double a = 6378137.0, double f = 1 / 298.257223563) {
    geod_geodesic g;
    geod_init(&g, a, f);
    double worst = 0;
    for (const WKSPoint& v : vertices) {
      if (std::fabs(v.Y) == 90) continue;
      double best = INFINITY;
      for (const WKSPoint& c : centres) {
        double s = 0;
        geod_inverse(&g, c.Y, c.X, v.Y, v.X, &s, nullptr, nullptr);
        best = std::fmin(best, std::fabs(s - d));
      }
      worst = std::fmax(worst, best);
    }
    return worst;
  }
  ComPtr<ISpatialReferenceFactory> m_env;
  ComPtr<IGeographicCoordinateSystem> m_wgs;
};

TEST_F(GeographicBuffers, PointVerticesLieAtTheGeodesicDistanceOnBothRoutes) {
  const WKSPoint centres[] = {{0, 0}, {10, 60}, {179.9, -45}, {-70, 85}};
  OnBothRoutes(50000.0, [&](double densification) {
    for (const WKSPoint& c : centres)
      for (double d : {1000.0, 100e3, 2000e3}) {
        auto out = Build({GeoPoint(c.X, c.Y, m_wgs.Get())}, d);
        ASSERT_EQ(out.size(), 1u) << c.X << " " << c.Y << " " << d;
        const std::vector<WKSPoint> ring = Vertices(out[0].Get());
        EXPECT_GT(ring.size(), 8u);
        EXPECT_LT(Miss(ring, {c}, d), 1e-3) << densification << " " << c.X << " " << c.Y << " " << d;
        double area = 0;
        As<IArea>(out[0].Get())->get_Area(&area);
        EXPECT_GT(area, 0);  // one clockwise ring
        ComPtr<ISpatialReference> sr;
        out[0]->get_SpatialReference(sr.Address());
        EXPECT_EQ(sr.Get(), As<ISpatialReference>(m_wgs.Get()).Get());
      }
  });

  // A multipoint: one polygon of its circles; two near points united into one ring.
  ComPtr<IPointCollection> many = New<IPointCollection>(CLSID_Multipoint);
  const std::vector<WKSPoint> spots = {{0, 0}, {30, 10}, {-40, -20}};
  for (const WKSPoint& p : spots) {
    ComPtr<IGeometry> point = Point(p.X, p.Y);
    many->AddPoint(As<IPoint>(point.Get()).Get(), nullptr, nullptr);
  }
  As<IGeometry>(many.Get())->putref_SpatialReference(As<ISpatialReference>(m_wgs.Get()).Get());
  auto out = Build({As<IGeometry>(many.Get())}, 300e3);
  ASSERT_EQ(out.size(), 1u);
  LONG rings = 0;
  As<IGeometryCollection>(out[0].Get())->get_GeometryCount(&rings);
  EXPECT_EQ(rings, 3);
  EXPECT_LT(Miss(Vertices(out[0].Get()), spots, 300e3), 1e-3);

  m_properties->put_UnionOverlappingBuffers(VARIANT_TRUE);
  out = Build({GeoPoint(0, 0, m_wgs.Get()), GeoPoint(1, 0, m_wgs.Get())}, 100e3);
  ASSERT_EQ(out.size(), 1u);
  As<IGeometryCollection>(out[0].Get())->get_GeometryCount(&rings);
  EXPECT_EQ(rings, 1);
  m_properties->put_UnionOverlappingBuffers(VARIANT_FALSE);

  // Offsets are metres too; a negative distance leaves the point out, reported empty.
  Offsets* offsets = new Offsets({0, 500});
  m_properties->putref_DistanceOffsets(offsets);
  offsets->Release();
  out = Build({GeoPoint(5, 5, m_wgs.Get())}, 1000);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_LT(Miss(Vertices(out[1].Get()), {{5, 5}}, 1500), 1e-3);
  m_properties->putref_DistanceOffsets(nullptr);
  out = Build({GeoPoint(5, 5, m_wgs.Get())}, -1000);
  EXPECT_TRUE(out.empty());
  ComPtr<ILongArray> ids;
  m_construction->get_EmptyBufferIDs(ids.Address());
  LONG count = 0;
  ids->get_Count(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(GeographicBuffers, DistancesPastTheMaximumAndOtherInputs) {
  // Past the maximum (just under 20 000 km on this spheroid) an earth-like spheroid's buffer is
  // the whole horizon.
  auto out = Build({GeoPoint(12, 34, m_wgs.Get())}, 25000e3);
  ASSERT_EQ(out.size(), 1u);
  ComPtr<IEnvelope> box;
  out[0]->get_Envelope(box.Address());
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  box->QueryCoords(&x0, &y0, &x1, &y1);
  EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{-180, -90, 180, 90}));

  // A spheroid that is not earth-like (f = 1/100) gets the circle of its maximum instead.
  const double a = 6378137.0, f = 0.01;
  ComPtr<ISpheroidEdit> spheroidEdit = New<ISpheroidEdit>(CLSID_Spheroid);
  double axis = a, flattening = f;
  BSTR name = SysAllocString(L"S_Flat");
  ASSERT_EQ(spheroidEdit->DefineEx(name, nullptr, nullptr, nullptr, &axis, &flattening), S_OK);
  ComPtr<IDatumEdit> datumEdit = New<IDatumEdit>(CLSID_Datum);
  ASSERT_EQ(datumEdit->DefineEx(name, nullptr, nullptr, nullptr, As<ISpheroid>(spheroidEdit.Get()).Get()), S_OK);
  SysFreeString(name);
  ComPtr<IPrimeMeridian> greenwich;
  ComPtr<IAngularUnit> degree;
  m_wgs->get_PrimeMeridian(greenwich.Address());
  m_wgs->get_CoordinateUnit(degree.Address());
  ComPtr<IGeographicCoordinateSystemEdit> flatEdit =
      New<IGeographicCoordinateSystemEdit>(CLSID_GeographicCoordinateSystem);
  wchar_t gcsName[] = L"GCS_Flat", empty[] = L"";
  ASSERT_EQ(flatEdit->DefineEx(gcsName, empty, empty, empty, empty, As<IDatum>(datumEdit.Get()).Get(),
                               greenwich.Get(), degree.Get()),
            S_OK);
  ComPtr<IGeographicCoordinateSystem> flat = As<IGeographicCoordinateSystem>(flatEdit.Get());
  const double maximum = M_PI * a * (1 - f - 1.0 / 720);
  out = Build({GeoPoint(12, 34, flat.Get())}, 25000e3);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LT(Miss(Vertices(out[0].Get()), {{12, 34}}, maximum, a, f), 1e-3);
  // A line's outline reaches the maximum from the plane's centre at most; past it on the
  // earth-like spheroid the horizon, though the distance alone is below the maximum.
  ComPtr<IGeometry> longLine = Line({0, 0, 1, 1});
  longLine->putref_SpatialReference(As<ISpatialReference>(flat.Get()).Get());
  out = Build({longLine}, 25000e3);
  ASSERT_EQ(out.size(), 1u);
  std::vector<WKSPoint> reached = Vertices(out[0].Get());
  ASSERT_GT(reached.size(), 8u);
  const double farthest = Miss(reached, {{0.5, 0.5}}, 0, a, f);
  EXPECT_LT(farthest, maximum + 1);
  EXPECT_GT(farthest, maximum - 1000);
  ComPtr<IGeometry> wideLine = Line({0, 0, 10, 0});
  wideLine->putref_SpatialReference(As<ISpatialReference>(m_wgs.Get()).Get());
  out = Build({wideLine}, 19700e3);
  ASSERT_EQ(out.size(), 1u);
  out[0]->get_Envelope(box.Address());
  box->QueryCoords(&x0, &y0, &x1, &y1);
  EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{-180, -90, 180, 90}));

  // A line past the maximum covers the horizon too.
  ComPtr<IGeometry> line = Line({0, 0, 1, 1});
  line->putref_SpatialReference(As<ISpatialReference>(m_wgs.Get()).Get());
  out = Build({GeoPoint(0, 0, m_wgs.Get()), line}, 25000e3);
  ASSERT_EQ(out.size(), 2u);
  out[1]->get_Envelope(box.Address());
  box->QueryCoords(&x0, &y0, &x1, &y1);
  EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{-180, -90, 180, 90}));

  // Without a linear unit the geographic system's own units apply: a plain circle in degrees.
  m_properties->putref_Unit(nullptr);
  out = Build({GeoPoint(0, 0, m_wgs.Get())}, 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(AreaOf(out[0].Get()), M_PI * 4, 1e-9);
}

// Buffers of polylines and polygons in a geographic system by metres, made in the azimuthal
// equidistant plane about the input's box centre. That plane keeps distances from its centre
// only: across it, at ρ from the centre, lengths grow by up to ρ / (R sin(ρ / R)) − 1 ≈ ρ² / 6R²,
// so an outline vertex may miss the geodesic distance d by about d ρ² / 6R², plus the quarter
// deviation the input's edges are followed to in the plane, plus (densified route) the chords'
// deviation min(0.01 d, 0.5 m) from their circles.
class GeographicLineBuffers : public GeographicBuffers {
 protected:
  struct Shape {
    const char* name;
    bool area;
    Flat xy;  // a ring closed
    double d;
  };
  // The geodesic distance from v to the input's edges (straight in the geographic system),
  // sampled coarsely and refined about the nearest sample.
  // check(shape, outline, its vertices, densification) for each shape's one buffer, on both routes.
  template <size_t N, class Check>
  void OnEachOutline(const Shape (&shapes)[N], double densification, Check check) {
    OnBothRoutes(densification, [&](double densify) {
      for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::string(shape.name) + (densify > 0 ? ", densified" : ""));
        auto out = Build({GeoShape(shape)}, shape.d);
        ASSERT_EQ(out.size(), 1u);
        const std::vector<WKSPoint> ring = Vertices(out[0].Get());
        ASSERT_GT(ring.size(), 16u);
        check(shape, out[0].Get(), ring, densify);
      }
    });
  }
  static double DistanceToInput(const geod_geodesic& g, const Flat& xy, const WKSPoint& v) {
    auto at = [&](size_t k, double t) {
      double s = 0;
      const double lon = xy[2 * k] + t * (xy[2 * k + 2] - xy[2 * k]);
      const double lat = xy[2 * k + 1] + t * (xy[2 * k + 3] - xy[2 * k + 1]);
      geod_inverse(&g, lat, lon, v.Y, v.X, &s, nullptr, nullptr);
      return s;
    };
    constexpr int c_samples = 64;
    double best = INFINITY;
    for (size_t k = 0; k + 3 < xy.size(); k += 2) {
      const size_t e = k / 2;
      int nearest = 0;
      double found = INFINITY;
      for (int i = 0; i <= c_samples; ++i)
        if (double s = at(e, static_cast<double>(i) / c_samples); s < found) found = s, nearest = i;
      double lo = std::fmax(0.0, (nearest - 1.0) / c_samples), hi = std::fmin(1.0, (nearest + 1.0) / c_samples);
      for (int i = 0; i < 80; ++i) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (at(e, a) < at(e, b))
          hi = b;
        else
          lo = a;
      }
      best = std::fmin(best, std::fmin(found, at(e, (lo + hi) / 2)));
    }
    return best;
  }
  static double GeodesicArea(const geod_geodesic& g, const std::vector<WKSPoint>& ring, double* perimeter = nullptr) {
    std::vector<double> lats, lons;
    for (size_t i = 0; i + 1 < ring.size(); ++i) lats.push_back(ring[i].Y), lons.push_back(ring[i].X);
    double area = 0, p = 0;
    geod_polygonarea(&g, lats.data(), lons.data(), static_cast<int>(lats.size()), &area, &p);
    if (perimeter) *perimeter = p;
    return std::fabs(area);
  }
  static std::vector<WKSPoint> Points(const Flat& xy) {
    std::vector<WKSPoint> v;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) v.push_back({xy[i], xy[i + 1]});
    return v;
  }
  ComPtr<IGeometry> GeoShape(const Shape& shape) {
    ComPtr<IGeometry> g = shape.area ? Area(shape.xy) : Line(shape.xy);
    g->putref_SpatialReference(As<ISpatialReference>(m_wgs.Get()).Get());
    return g;
  }
};

TEST_F(GeographicLineBuffers, OutlineVerticesLieAtTheGeodesicDistanceFromTheInput) {
  const Shape shapes[] = {
      {"equator line", false, {0, 0, 0.5, 0.2, 1, 0}, 10e3},
      {"60N line", false, {10, 60, 11, 60.3, 12, 60}, 10e3},
      {"antimeridian line", false, {179.6, -10, 180.4, -10.2}, 20e3},
      {"equator square", true, {0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0, 0, 0}, 5e3},
      {"60N box", true, {10, 60, 10, 60.5, 11, 60.5, 11, 60, 10, 60}, 5e3},
      {"antimeridian box", true, {179.8, 5, 179.8, 5.3, 180.2, 5.3, 180.2, 5, 179.8, 5}, 5e3},
      {"60N box shrunk", true, {10, 60, 10, 60.5, 11, 60.5, 11, 60, 10, 60}, -5e3},
  };
  constexpr double R = 6371e3;
  const geod_geodesic g = Wgs84();
  OnEachOutline(shapes, 2000.0, [&](const Shape& shape, IGeometry* outline, const std::vector<WKSPoint>& ring,
                                    double densification) {
    LONG rings = 0;
    As<IGeometryCollection>(outline)->get_GeometryCount(&rings);
    EXPECT_EQ(rings, 1);
    const double d = std::fabs(shape.d);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const WKSPoint& p : Points(shape.xy))
      x0 = std::fmin(x0, p.X), x1 = std::fmax(x1, p.X), y0 = std::fmin(y0, p.Y), y1 = std::fmax(y1, p.Y);
    double rho = 0;
    for (const WKSPoint& v : ring) {
      double s = 0;
      geod_inverse(&g, (y0 + y1) / 2, (x0 + x1) / 2, v.Y, v.X, &s, nullptr, nullptr);
      rho = std::fmax(rho, s);
    }
    const double deviation = std::fmin(0.01 * d, 0.5);
    const double distortion = d * rho * rho / (6 * R * R) * 1.25;
    const double tolerance = distortion + deviation / 4 + (densification > 0 ? deviation : 0) + 1e-3;
    double worst = 0;
    for (const WKSPoint& v : ring) worst = std::fmax(worst, std::fabs(DistanceToInput(g, shape.xy, v) - d));
    EXPECT_LT(worst, tolerance) << "rho " << rho;
    // Not a loose bound: the plane's distortion stays under half a metre here.
    EXPECT_LT(distortion, 0.5);

    // The area of a line's buffer is about 2 d L + π d², of an area's A ± P d + π d².
    double length = 0;
    const double inputArea = shape.area ? GeodesicArea(g, Points(shape.xy), &length) : 0;
    if (!shape.area) {
      const std::vector<WKSPoint> path = Points(shape.xy);
      for (size_t i = 1; i < path.size(); ++i) {
        double s = 0;
        geod_inverse(&g, path[i - 1].Y, path[i - 1].X, path[i].Y, path[i].X, &s, nullptr, nullptr);
        length += s;
      }
    }
    // (A rectangle shrunk keeps square corners: + 4 d².)
    const double expected = shape.area ? inputArea + shape.d * length + (shape.d > 0 ? M_PI * d * d : 4 * d * d)
                                       : 2 * d * length + M_PI * d * d;
    EXPECT_NEAR(GeodesicArea(g, ring), expected, (shape.d > 0 ? 0.01 : 0.02) * expected);
    EXPECT_GT(AreaOf(outline), 0);  // clockwise in the geographic system
    ComPtr<ISpatialReference> sr;
    outline->get_SpatialReference(sr.Address());
    EXPECT_EQ(sr.Get(), As<ISpatialReference>(m_wgs.Get()).Get());
  });
}

TEST_F(GeographicLineBuffers, UnionEmptiesAndFlatEnds) {
  const geod_geodesic g = Wgs84();
  const Shape east{"east", false, {0, 0, 1, 0}, 10e3}, north{"north", false, {0.5, -0.5, 0.5, 0.5}, 10e3};
  // Crossing lines united: one ring; apart, one buffer each.
  m_properties->put_UnionOverlappingBuffers(VARIANT_TRUE);
  auto out = Build({GeoShape(east), GeoShape(north)}, 10e3);
  ASSERT_EQ(out.size(), 1u);
  LONG rings = 0;
  As<IGeometryCollection>(out[0].Get())->get_GeometryCount(&rings);
  EXPECT_EQ(rings, 1);
  m_properties->put_UnionOverlappingBuffers(VARIANT_FALSE);
  EXPECT_EQ(Build({GeoShape(east), GeoShape(north)}, 10e3).size(), 2u);

  // Flat ends: the buffer of a line of length L is 2 d L (within the plane's distortion).
  m_properties->put_EndOption(kovaBufferEndFlat);
  out = Build({GeoShape(east)}, 10e3);
  ASSERT_EQ(out.size(), 1u);
  double length = 0;
  geod_inverse(&g, 0, 0, 0, 1, &length, nullptr, nullptr);
  EXPECT_NEAR(GeodesicArea(g, Vertices(out[0].Get())), 2 * 10e3 * length, 1e-3 * 2 * 10e3 * length);
  m_properties->put_EndOption(kovaBufferEndRound);

  // A line by a negative distance and a polygon shrunk away leave nothing and are reported.
  out = Build({GeoShape(east), GeoShape({"small", true, {0, 0, 0, 0.01, 0.01, 0.01, 0.01, 0, 0, 0}, 0})}, -5e3);
  EXPECT_TRUE(out.empty());
  ComPtr<ILongArray> ids;
  m_construction->get_EmptyBufferIDs(ids.Address());
  LONG count = 0;
  ids->get_Count(&count);
  EXPECT_EQ(count, 2);
}

// Buffers holding a pole are that pole's cap: one ring running along the cap's edge from
// -180 to 180 and closed over the pole's parallel; every vertex off the pole within 1 mm of
// the distance (and within the plane's bound above); the geodesic area
// that of the cap. A circle holding both poles is the horizon less what it leaves out.
TEST_F(GeographicLineBuffers, BuffersHoldingAPoleAreThePolesCaps) {
  struct Case {
    const char* name;
    kovaGeometryType type;
    Flat xy;
    double d;
    int pole;  // +1 north, -1 south, 2 both
  };
  const Case cases[] = {
      {"point at 89.5N", kovaGeometryPoint, {10, 89.5}, 200e3, 1},
      {"point at 89.5S by the antimeridian", kovaGeometryPoint, {-179.9, -89.5}, 200e3, -1},
      {"point at 80N, far", kovaGeometryPoint, {45, 80}, 2000e3, 1},
      {"point past both poles", kovaGeometryPoint, {30, 10}, 15000e3, 2},
      {"line crossing 88N", kovaGeometryPolyline, {20, 86, 20, 89.8}, 100e3, 1},
      {"polygon around the south pole", kovaGeometryPolygon, {-180, -90, -180, -80, 180, -80, 180, -90, -180, -90},
       50e3, -1},
  };
  constexpr double R = 6371e3;
  const geod_geodesic g = Wgs84();
  OnBothRoutes(50000.0, [&](double densification) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (densification > 0 ? ", azimuthal route" : ""));
      const bool point = c.type == kovaGeometryPoint;
      ComPtr<IGeometry> input = point ? GeoPoint(c.xy[0], c.xy[1], m_wgs.Get())
                                      : GeoShape({c.name, c.type == kovaGeometryPolygon, c.xy, c.d});
      auto out = Build({input}, c.d);
      ASSERT_EQ(out.size(), 1u);
      EXPECT_GT(AreaOf(out[0].Get()), 0);  // clockwise
      ComPtr<IEnvelope> box;
      out[0]->get_Envelope(box.Address());
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      box->QueryCoords(&x0, &y0, &x1, &y1);
      EXPECT_EQ(x0, -180);
      EXPECT_EQ(x1, 180);
      if (c.pole != -1) {
        EXPECT_EQ(y1, 90);
      }
      if (c.pole != 1) {
        EXPECT_EQ(y0, -90);
      }
      LONG rings = 0;
      As<IGeometryCollection>(out[0].Get())->get_GeometryCount(&rings);
      EXPECT_EQ(rings, 1);

      // Every vertex off the poles lies on the buffer's edge.
      const std::vector<WKSPoint> ring = Vertices(out[0].Get());
      double tolerance = 1e-3;
      if (!point) {
        double rho = 0;
        double cx = INFINITY, cy = INFINITY, cx1 = -INFINITY, cy1 = -INFINITY;
        for (const WKSPoint& p : Points(c.xy))
          cx = std::fmin(cx, p.X), cx1 = std::fmax(cx1, p.X), cy = std::fmin(cy, p.Y), cy1 = std::fmax(cy1, p.Y);
        for (const WKSPoint& v : ring) {
          double s = 0;
          geod_inverse(&g, (cy + cy1) / 2, (cx + cx1) / 2, v.Y, v.X, &s, nullptr, nullptr);
          rho = std::fmax(rho, s);
        }
        const double deviation = std::fmin(0.01 * c.d, 0.5);
        tolerance += c.d * rho * rho / (6 * R * R) * 1.25 + deviation / 4 + (densification > 0 ? deviation : 0);
      }
      double worst = 0;
      size_t onEdge = 0;
      for (const WKSPoint& v : ring) {
        if (std::fabs(v.Y) == 90) continue;
        ++onEdge;
        double s = 0;
        if (point) {
          s = Miss({v}, {{c.xy[0], c.xy[1]}}, 0);
        } else if (c.type == kovaGeometryPolygon) {
          // Outside a parallel's cap the nearest point of the parallel is on the same meridian.
          geod_inverse(&g, v.Y, v.X, c.xy[3], v.X, &s, nullptr, nullptr);
        } else {
          s = DistanceToInput(g, c.xy, v);
        }
        worst = std::fmax(worst, std::fabs(s - c.d));
      }
      EXPECT_GT(onEdge, 16u);
      EXPECT_LT(worst, tolerance);
      // Lines and areas: their outline's vertices go back at the distance from the input, not
      // where the plane alone would put them; so do the vertices on the seam and those offset
      // from the input's two corners there.
      EXPECT_LT(worst, 1e-3);

      // The area: of the circle itself (GeographicLib follows rings around a pole), of a line's
      // 2 d L + π d², of a cap's A + P d.
      const double total = 4 * M_PI * 6371007.2 * 6371007.2;
      double area = GeodesicArea(g, ring);
      if (c.pole == 2) area = total - area;
      double expected = 0;
      if (point) {
        std::vector<WKSPoint> circle;
        for (int k = 0; k <= 3600; ++k) {
          double lat = 0, lon = 0;
          geod_direct(&g, c.xy[1], c.xy[0], -k * 0.1, c.d, &lat, &lon, nullptr);
          circle.push_back({lon, lat});
        }
        expected = GeodesicArea(g, circle);
        if (c.pole == 2) expected = total - expected;
        EXPECT_NEAR(area, expected, 1e-4 * expected);
      } else if (c.type == kovaGeometryPolyline) {
        double length = 0;
        geod_inverse(&g, c.xy[1], c.xy[0], c.xy[3], c.xy[2], &length, nullptr, nullptr);
        expected = 2 * c.d * length + M_PI * c.d * c.d;
        EXPECT_NEAR(area, expected, 0.01 * expected);
      } else {
        // The cap's area and perimeter by its parallel in short geodesics.
        std::vector<WKSPoint> parallel;
        for (int lon = -180; lon <= 180; ++lon) parallel.push_back({static_cast<double>(lon), c.xy[3]});
        double perimeter = 0;
        const double inside = GeodesicArea(g, parallel, &perimeter);
        expected = inside + perimeter * c.d;
        EXPECT_NEAR(area, expected, 0.01 * expected);
      }
    }
  });

  // Both poles: the antipode's side is left out, the centre's and the poles' kept.
  auto out = Build({GeoPoint(30, 10, m_wgs.Get())}, 15000e3);
  ASSERT_EQ(out.size(), 1u);
  ComPtr<IRelationalOperator> relation = As<IRelationalOperator>(out[0].Get());
  for (auto [x, y, inside] : {std::tuple{30.0, 10.0, true}, {0.0, 89.0, true}, {0.0, -89.0, true},
                              {-150.0, -10.0, false}, {-155.0, -10.0, false}}) {
    ComPtr<IGeometry> p = GeoPoint(x, y, m_wgs.Get());
    VARIANT_BOOL holds = VARIANT_FALSE;
    ASSERT_TRUE(SUCCEEDED(relation->Contains(p.Get(), &holds)));
    EXPECT_EQ(holds != VARIANT_FALSE, inside) << x << " " << y;
  }
}

// A band about the north pole (80N to 85N, its buffer's outline a ring with a hole about the
// pole) with another part inside that hole: a box off the pole, a band with a hole of its own
// or a cap. Each part keeps its own buffer: the inner part's is not taken away with the band's
// hole, nor does the inner band's hole cut the outer band.
TEST_F(GeographicLineBuffers, PartsInsideAHoleAboutAPoleKeepTheirBuffers) {
  const Flat band{-180, 80, -180, 85, 180, 85, 180, 80, -180, 80};
  enum Kind { box, innerBand, cap };
  struct Case {
    const char* name;
    Kind kind;
    Flat island;  // clockwise
    std::vector<std::pair<WKSPoint, bool>> points;  // and whether the buffer holds each
  };
  const Case cases[] = {
      {"box off the pole", box, {0, 87, 0, 88, 20, 88, 20, 87, 0, 87}, {{{10, 87.5}, true}, {{-150, 87.5}, false}}},
      {"band about the pole",
       innerBand,
       {-180, 87, -180, 88, 180, 88, 180, 87, -180, 87},
       {{{10, 87.5}, true}, {{-150, 86}, false}, {{45, 89.5}, false}}},
      {"cap about the pole",
       cap,
       {-180, 88, -180, 90, 180, 90, 180, 88, -180, 88},
       {{{45, 89.5}, true}, {{0, 86.5}, false}}},
  };
  // Less than half of every gap between the parts.
  constexpr double d = 50e3;
  const geod_geodesic g = Wgs84();
  // A ring's edges, straight in the geographic system, stepped finely (GeographicLib's are geodesics).
  auto stepped = [](const Flat& xy) {
    std::vector<WKSPoint> v;
    for (size_t i = 0; i + 3 < xy.size(); i += 2)
      for (int k = 0; k < 2000; ++k) {
        const double t = k / 2000.0;
        v.push_back({xy[i] + t * (xy[i + 2] - xy[i]), xy[i + 1] + t * (xy[i + 3] - xy[i + 1])});
      }
    v.push_back({xy[0], xy[1]});
    return v;
  };
  // The cap north of the parallel `by` metres south of a latitude (north when by < 0).
  auto capArea = [&](double lat, double by) {
    double edge = 0;
    geod_direct(&g, lat, 0, by > 0 ? 180 : 0, std::fabs(by), &edge, nullptr, nullptr);
    return GeodesicArea(g, stepped({-180, edge, 180, edge}));
  };
  // A band's buffer lies between the parallels d south of its south edge and d north of its
  // north edge.
  const double bandArea = capArea(80, d) - capArea(85, -d);
  OnBothRoutes(50000.0, [&](double densification) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (densification > 0 ? ", azimuthal route" : ""));
      ComPtr<IGeometry> input = Read<IGeometry>(true, Parts(5, {band, c.island}));
      input->putref_SpatialReference(As<ISpatialReference>(m_wgs.Get()).Get());
      auto out = Build({input}, d);
      ASSERT_EQ(out.size(), 1u);
      // The inner part's buffer: a band's or a cap's between parallels, as the outer band's; a
      // box's about A + P d + π d².
      double islandArea = 0;
      if (c.kind == box) {
        double perimeter = 0;
        islandArea = GeodesicArea(g, stepped(c.island), &perimeter) + perimeter * d + M_PI * d * d;
      } else {
        islandArea = capArea(c.island[1], d) - (c.kind == innerBand ? capArea(c.island[3], -d) : 0);
      }
      // Two outer rings, each within the horizon; their areas on the spheroid.
      ComPtr<IGeometryCollection> rings = As<IGeometryCollection>(out[0].Get());
      LONG count = 0;
      rings->get_GeometryCount(&count);
      EXPECT_EQ(count, 2);
      double area = 0;
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IGeometry> ring;
        rings->get_Geometry(i, ring.Address());
        area += GeodesicArea(g, Vertices(ring.Get()));
      }
      // (Within a hundredth of the inner part's: GeographicLib's edges are geodesics, the
      // outline's straight in the geographic system.)
      EXPECT_NEAR(area, bandArea + islandArea, 0.01 * islandArea);
      ComPtr<IRelationalOperator> relation = As<IRelationalOperator>(out[0].Get());
      std::vector<std::pair<WKSPoint, bool>> points = c.points;
      points.insert(points.end(), {{{100, 82.5}, true}, {{100, 79}, false}});
      for (auto [p, holds] : points) {
        VARIANT_BOOL contains = VARIANT_FALSE;
        ASSERT_TRUE(SUCCEEDED(relation->Contains(GeoPoint(p.X, p.Y, m_wgs.Get()).Get(), &contains)));
        EXPECT_EQ(contains != VARIANT_FALSE, holds) << p.X << " " << p.Y;
      }
    }
  });
}

// Where two offsets cross (the inside of a bend, two round ends meeting, a shrunk box's corners),
// the outline's vertex lies at the distance from both on the spheroid, not where the plane puts
// their crossing (tens to hundreds of metres off at these distances): every vertex within 1 mm
// of the distance from the input, on both routes.
TEST_F(GeographicLineBuffers, InnerCornersOfBentLinesLieAtTheDistance) {
  const Shape shapes[] = {
      {"bend at 60N", false, {0, 60, 4, 62, 8, 60}, 200e3},
      {"sharp bend", false, {0, 40, 3, 45, 6, 40}, 300e3},
      {"box shrunk", true, {0, 40, 0, 50, 12, 50, 12, 40, 0, 40}, -200e3},
      {"zigzag", false, {10, 0, 12, 3, 14, 0, 16, 3}, 150e3},
      {"hook", false, {-20, -30, -14, -30, -14, -26, -18, -27}, 250e3},
  };
  const geod_geodesic g = Wgs84();
  OnEachOutline(shapes, 20000.0, [&](const Shape& shape, IGeometry*, const std::vector<WKSPoint>& ring, double) {
    double worst = 0;
    for (const WKSPoint& v : ring)
      worst = std::fmax(worst, std::fabs(DistanceToInput(g, shape.xy, v) - std::fabs(shape.d)));
    EXPECT_LT(worst, 1e-3);
  });
}

// Exploded geographic buffers are one output a connected component, as planar ones; their
// outlines stay chords whatever GenerateCurves says (a circle of the spheroid is no arc of the
// geographic system).
TEST_F(GeographicLineBuffers, ExplodedBuffersAreOneOutputAComponentAndChordsOnly) {
  ComPtr<IPointCollection> pair = New<IPointCollection>(CLSID_Multipoint);
  for (double x : {0.0, 10.0}) {
    ComPtr<IGeometry> p = Point(x, 0);
    pair->AddPoint(As<IPoint>(p.Get()).Get(), nullptr, nullptr);
  }
  As<IGeometry>(pair.Get())->putref_SpatialReference(As<ISpatialReference>(m_wgs.Get()).Get());
  const Shape line{"line", false, {30, 0, 31, 0}, 0};
  const struct {
    bool unite, explode;
    size_t outputs;
    LONG ringsEach;  // 0: not all alike
  } cases[] = {
      {false, false, 4, 0},  // the multipoint's circles one polygon of two rings
      {false, true, 5, 1},
      {true, false, 1, 5},
      {true, true, 5, 1},
  };
  double first = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unite ? "united" : "apart") + (c.explode ? ", exploded" : ""));
    m_properties->put_UnionOverlappingBuffers(c.unite ? VARIANT_TRUE : VARIANT_FALSE);
    m_properties->put_ExplodeBuffers(c.explode ? VARIANT_TRUE : VARIANT_FALSE);
    auto out = Build({As<IGeometry>(pair.Get()), GeoPoint(20, 0, m_wgs.Get()), GeoShape(line),
                      GeoShape({"another line", false, {40, 0, 41, 0}, 0})},
                     100e3);
    ASSERT_EQ(out.size(), c.outputs);
    double total = 0;
    for (const ComPtr<IGeometry>& g : out) {
      LONG rings = 0;
      As<IGeometryCollection>(g.Get())->get_GeometryCount(&rings);
      if (c.ringsEach > 0) {
        EXPECT_EQ(rings, c.ringsEach);
      }
      total += AreaOf(g.Get());
      ComPtr<ISpatialReference> sr;
      g->get_SpatialReference(sr.Address());
      EXPECT_EQ(sr.Get(), As<ISpatialReference>(m_wgs.Get()).Get());
      int lines = 0;
      EXPECT_EQ(Arcs(g.Get(), &lines), 0);
      EXPECT_GT(lines, 16);
    }
    // Exploding or uniting apart buffers keeps every one of them.
    if (first == 0) first = total;
    EXPECT_NEAR(total, first, 1e-9 * first);
  }
  m_properties->put_UnionOverlappingBuffers(VARIANT_FALSE);
  m_properties->put_ExplodeBuffers(VARIANT_FALSE);
}

// Inputs handed over as they are (a bag would project its members itself).
class Inputs final : public Callback<IEnumGeometry> {
 public:
  explicit Inputs(std::vector<ComPtr<IGeometry>> v) : m_v(std::move(v)) {}
  HRESULT Next(IGeometry** g) override {
    *g = nullptr;
    if (m_next >= m_v.size()) return S_FALSE;
    *g = m_v[m_next++].Get();
    (*g)->AddRef();
    return S_OK;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(m_v.size());
    return S_OK;
  }

 private:
  std::vector<ComPtr<IGeometry>> m_v;
  size_t m_next = 0;
};

// An input in another reference than the first is buffered as a projected copy, staged or
// not; the client's geometry keeps its reference and coordinates.
TEST_F(GeographicBuffers, InputsInAnotherReferenceAreBufferedAsProjectedCopies) {
  ComPtr<IProjectedCoordinateSystem> utm;
  ASSERT_EQ(m_env->CreateProjectedCoordinateSystem(32632, utm.Address()), S_OK);
  ComPtr<IGeometry> far = Point(500000, 5000000);
  far->putref_SpatialReference(As<ISpatialReference>(utm.Get()).Get());
  // Where the buffer is to lie: a copy of the input projected here.
  ComPtr<IClone> copy;
  ASSERT_EQ(As<IClone>(far.Get())->Clone(copy.Address()), S_OK);
  ComPtr<IGeometry> centre = As<IGeometry>(copy.Get());
  ASSERT_EQ(centre->Project(As<ISpatialReference>(m_wgs.Get()).Get()), S_OK);
  WKSPoint c{};
  As<IPoint>(centre.Get())->QueryCoords(&c.X, &c.Y);
  ASSERT_NEAR(c.X, 9, 1e-6);

  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "unstaged");
    Offsets* offsets = new Offsets(staged ? std::vector<double>{0, 0} : std::vector<double>{0});
    m_properties->putref_DistanceOffsets(offsets);
    offsets->Release();
    Inputs* inputs = new Inputs({GeoPoint(0, 0, m_wgs.Get()), far});
    ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
    EXPECT_EQ(m_construction->ConstructBuffers(inputs, 100e3, bag.Get()), S_OK);
    inputs->Release();
    LONG n = 0;
    bag->get_GeometryCount(&n);
    ASSERT_EQ(n, staged ? 4 : 2);
    ComPtr<IGeometry> second;
    bag->get_Geometry(1, second.Address());
    EXPECT_LT(Miss(Vertices(second.Get()), {c}, 100e3), 1e-3);
    ComPtr<ISpatialReference> sr;
    second->get_SpatialReference(sr.Address());
    EXPECT_EQ(sr.Get(), As<ISpatialReference>(m_wgs.Get()).Get());
    far->get_SpatialReference(sr.Address());
    EXPECT_EQ(sr.Get(), As<ISpatialReference>(utm.Get()).Get());
    double x = 0, y = 0;
    As<IPoint>(far.Get())->QueryCoords(&x, &y);
    EXPECT_EQ(x, 500000);
    EXPECT_EQ(y, 5000000);
  }
  m_properties->putref_DistanceOffsets(nullptr);
}

TEST_F(BufferConstructionClient, StagedRunsReadCopiesFromFilesThatAreRemoved) {
  // Temporary files go to a folder of this test's own.
  char pattern[] = "/tmp/vx-buffer-stage-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string folder = pattern;
  const char* before = getenv("LUMTMPDIR");
  const std::string kept = before ? before : "";
  setenv("LUMTMPDIR", folder.c_str(), 1);

  // Interleaved points, lines and squares; buffered by 1 their areas tell them apart.
  std::vector<ComPtr<IGeometry>> inputs;
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    const double x = 10.0 * i;
    inputs.push_back(Point(x, 0));
    inputs.push_back(Line({x, 20, x + 4, 20}));
    inputs.push_back(Area({x, 40, x, 42, x + 2, 42, x + 2, 40, x, 40}));
  }
  const double point = M_PI, line = 8 + M_PI;
  auto plain = Build(inputs, 1);  // one run, nothing staged: the input order
  ASSERT_EQ(plain.size(), inputs.size());
  EXPECT_NEAR(AreaOf(plain[0].Get()), point, 1e-9);
  EXPECT_NEAR(AreaOf(plain[1].Get()), line, 1e-9);

  // Two offsets: staged by dimension, so each run writes points, then lines, then areas. A
  // progress callback moving an input meanwhile changes nothing: the runs read copies.
  Offsets* offsets = new Offsets({0, 1});
  m_properties->putref_DistanceOffsets(offsets);
  offsets->Release();
  Progress* progress = new Progress;
  m_properties->putref_BufferProgress(progress);
  progress->Release();
  ComPtr<IPoint> moved = As<IPoint>(inputs[0].Get());
  progress->onStep = [&](LONG, LONG) {
    moved->PutCoords(1e6, 1e6);
    return true;
  };
  auto staged = Build(inputs, 1);
  ASSERT_EQ(staged.size(), 2 * inputs.size());
  for (size_t run = 0; run < 2; ++run)
    for (size_t k = 0; k < inputs.size(); ++k) {
      const double r = 1.0 + static_cast<double>(run);
      const double base[] = {M_PI * r * r, 8 * r + M_PI * r * r, 4 + 8 * r + M_PI * r * r};
      EXPECT_NEAR(AreaOf(staged[run * inputs.size() + k].Get()), base[k / n], 1e-9) << run << " " << k;
    }
  double y0 = 0, y1 = 0;
  Box(staged[inputs.size()].Get(), y0, y1);  // the first point's buffer of the second run
  EXPECT_NEAR(y0, -2, 1e-12);
  m_properties->putref_BufferProgress(nullptr);
  m_properties->putref_DistanceOffsets(nullptr);

  // Every temporary file is gone.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
  if (before)
    setenv("LUMTMPDIR", kept.c_str(), 1);
  else
    unsetenv("LUMTMPDIR");
}

TEST_F(BufferConstructionClient, MultipatchesAreBufferedAsTheirFootprints) {
  // A box over the square [0, 4]^2: its footprint's buffer by 1 is 16 + 16 + pi, four arcs.
  ComPtr<IExtrude2> extrude = New<IExtrude2>(CLSID_GeometryEnvironment);
  ASSERT_TRUE(extrude);
  ComPtr<IGeometry> box;
  ASSERT_EQ(extrude->ExtrudeFromTo(0, 10, Area({0, 0, 0, 4, 4, 4, 4, 0, 0, 0}).Get(), box.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  box->get_GeometryType(&type);
  ASSERT_EQ(type, kovaGeometryMultiPatch);
  const double expected = 32 + M_PI;
  auto out = Build({box, Point(20, 0)}, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(AreaOf(out[0].Get()), expected, 1e-9);
  EXPECT_EQ(Arcs(out[0].Get()), 4);
  EXPECT_NEAR(AreaOf(out[1].Get()), M_PI, 1e-9);
  // Staged (two offsets) and alone: the same footprint.
  Offsets* offsets = new Offsets({0, 1});
  m_properties->putref_DistanceOffsets(offsets);
  offsets->Release();
  out = Build({box}, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(AreaOf(out[1].Get()), 16 + 32 + 4 * M_PI, 1e-9);
  m_properties->putref_DistanceOffsets(nullptr);
  ComPtr<IGeometry> single;
  ASSERT_EQ(m_construction->Buffer(box.Get(), 1, single.Address()), S_OK);
  EXPECT_GT(AreaOf(single.Get()), 32);
  EXPECT_LT(AreaOf(single.Get()), expected);
  // The multipatch is as it was: still the box, its footprint the square.
  double area = 0;
  ASSERT_EQ(As<IArea>(box.Get())->get_Area(&area), S_OK);
  EXPECT_NEAR(area, 16, 1e-9);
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
  // A geographic input is buffered in its own units: the unit property does not apply here.
  ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> gcs;
  ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, gcs.Address()), S_OK);
  ComPtr<IUnit> metre;
  ASSERT_EQ(env->CreateUnit(9001, metre.Address()), S_OK);
  m_properties->putref_Unit(metre.Get());
  line->putref_SpatialReference(As<ISpatialReference>(gcs.Get()).Get());
  ASSERT_EQ(m_construction->Buffer(line.Get(), 1, b.Address()), S_OK);
  EXPECT_GT(AreaOf(b.Get()), 20);
  EXPECT_LT(AreaOf(b.Get()), 20 + M_PI);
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

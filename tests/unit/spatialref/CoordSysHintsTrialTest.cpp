// The trial projection of both coordinate-system classes' hints, over a polyline of the test's
// own whose copies record what they are asked and answer what the test says: the copy is the
// one projected (never the caller's geometry), first into the source system with hint 7, then
// towards the target in explore mode (hint 8), and the explore answer becomes the hint.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ProjectedCoordinateSystemHorizonFixture.h"
#include "framework/Unknown.h"
#include "qv/qv.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "vexa/geometry.h"

using pcshorizon::Pcs;

namespace {

struct Call {
  ISpatialReference* sr;
  kovaTransformDirection direction;
  IUnknown* transformation;
  LONG hint;
};

// What every copy of one trial geometry shares: the calls made on copies, the calls made on
// the original, and the answer of an explore run.
struct TrialLog {
  std::vector<Call> copyCalls;
  int originalCalls = 0;
  int clones = 0;
  HRESULT exploreAnswer = S_OK;
};

// A non-empty polyline that only clones and projects.
class TrialPolyline : public IGeometry5, public IClone {
 public:
  TrialPolyline(std::shared_ptr<TrialLog> log, bool copy) : m_log(std::move(log)), m_copy(copy) {}
  virtual ~TrialPolyline() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGeometry) || IsEqualGUID(iid, IID_IGeometry2) ||
        IsEqualGUID(iid, IID_IGeometry3) || IsEqualGUID(iid, IID_IGeometry4) || IsEqualGUID(iid, IID_IGeometry5))
      *out = static_cast<IGeometry5*>(this);
    else if (IsEqualGUID(iid, IID_IClone))
      *out = static_cast<IClone*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT get_GeometryType(kovaGeometryType* type) override {
    *type = kovaGeometryPolyline;
    return S_OK;
  }
  HRESULT get_Dimension(kovaGeometryDimension*) override { return E_NOTIMPL; }
  HRESULT get_SpatialReference(ISpatialReference** sr) override {
    *sr = nullptr;
    return S_OK;
  }
  HRESULT putref_SpatialReference(ISpatialReference*) override { return S_OK; }
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override {
    *empty = VARIANT_FALSE;
    return S_FALSE;
  }
  HRESULT SetEmpty() override { return E_NOTIMPL; }
  HRESULT QueryEnvelope(IEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_Envelope(IEnvelope**) override { return E_NOTIMPL; }
  HRESULT Project(ISpatialReference*) override { return Original(); }
  HRESULT SnapToSpatialReference() override { return E_NOTIMPL; }
  HRESULT GeoNormalize() override { return E_NOTIMPL; }
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }
  HRESULT ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) override {
    return Original();
  }
  HRESULT QueryWKSEnvelope(WKSEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_Changed(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Changed(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT Project5(ISpatialReference*, LONG) override { return Original(); }
  HRESULT ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation, VARIANT_BOOL,
                     double, double, LONG hint) override {
    if (!m_copy) return Original();
    m_log->copyCalls.push_back({sr, direction, transformation, hint});
    return hint == 8 ? m_log->exploreAnswer : S_OK;
  }
  HRESULT get_CentroidEx(IPoint**) override { return E_NOTIMPL; }

  HRESULT Clone(IClone** copy) override {
    ++m_log->clones;
    *copy = new TrialPolyline(m_log, true);
    (*copy)->AddRef();
    return S_OK;
  }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  HRESULT Original() {
    ++m_log->originalCalls;
    return E_UNEXPECTED;
  }
  std::shared_ptr<TrialLog> m_log;
  bool m_copy;
  ULONG m_refs = 0;
};

class Gcs {
 public:
  explicit Gcs(int code) {
    QV_COORDSYS_EX* entry = g_NewCoordSysEntry(qv_factory_geogcs(code), -1);
    m_p = new GeographicCoordinateSystem(entry, nullptr);
    --entry->refCount;
  }
  ~Gcs() { static_cast<IGeographicCoordinateSystem2*>(m_p)->Release(); }
  Gcs(const Gcs&) = delete;
  Gcs& operator=(const Gcs&) = delete;
  GeographicCoordinateSystem* operator->() const { return m_p; }
  ISpatialReference* sr() const { return static_cast<ISpatialReference3*>(m_p); }

 private:
  GeographicCoordinateSystem* m_p;
};

struct Answer {
  HRESULT explore;
  LONG projectedHint;   // -1: the incoming hint stays
  LONG geographicHint;
};

constexpr LONG kIncoming = 7;
const Answer c_answers[] = {
    {S_OK, 0, 0},
    {0x269, 1, 2},
    {0x26A, 2, 2},
    {0x26B, 3, 2},
    {0x00040001, -1, 2},  // another success says nothing the hint can tell
    {E_FAIL, -1, 2},
};

template <class System>
void ExpectTrial(System& system, ISpatialReference* self, ISpatialReference* target, const Answer& a,
                 LONG expectedHint) {
  auto log = std::make_shared<TrialLog>();
  log->exploreAnswer = a.explore;
  ComPtr<IGeometry> geometry;
  geometry.Attach(new TrialPolyline(log, false));
  geometry->AddRef();
  kovaTransformDirection direction = kovaTransformReverse;
  ITransformation* transformation = reinterpret_cast<ITransformation*>(1);
  LONG hint = kIncoming;
  const HRESULT hr = system->ProjectionHint(geometry.Get(), target, &direction, &transformation, &hint);
  EXPECT_EQ(hr, SUCCEEDED(a.explore) ? S_OK : a.explore);
  EXPECT_EQ(hint, expectedHint < 0 ? kIncoming : expectedHint);
  EXPECT_EQ(direction, kovaTransformForward);
  EXPECT_EQ(transformation, nullptr);
  // One copy, projected into the source system and then tried; the caller's geometry is left alone.
  EXPECT_EQ(log->clones, 1);
  EXPECT_EQ(log->originalCalls, 0);
  ASSERT_EQ(log->copyCalls.size(), 2u);
  EXPECT_EQ(log->copyCalls[0].sr, self);
  EXPECT_EQ(log->copyCalls[0].hint, 7);
  EXPECT_EQ(log->copyCalls[0].direction, kovaTransformForward);
  EXPECT_EQ(log->copyCalls[0].transformation, nullptr);
  EXPECT_EQ(log->copyCalls[1].sr, target);
  EXPECT_EQ(log->copyCalls[1].hint, 8);
  EXPECT_EQ(log->copyCalls[1].direction, kovaTransformForward);
  EXPECT_EQ(log->copyCalls[1].transformation, nullptr);
}

TEST(CoordSysHintsTrial, TheExploreAnswerBecomesTheHint) {
  Pcs utm33 = Pcs::Code(32633);
  Pcs utm34 = Pcs::Code(32634);
  Gcs wgs84(4326);
  for (const Answer& a : c_answers) {
    SCOPED_TRACE(testing::Message() << std::hex << a.explore);
    {
      SCOPED_TRACE("projected");
      ExpectTrial(utm33, utm33.sr(), utm34.sr(), a, a.projectedHint);
    }
    {
      SCOPED_TRACE("geographic");
      ExpectTrial(wgs84, wgs84.sr(), utm33.sr(), a, a.geographicHint);
    }
  }
}

// Bit 4 asks for the default transformation; where the default set has none, the trial runs
// without one and the outputs stay cleared.
TEST(CoordSysHintsTrial, AskingForATransformationThatIsNotThereTriesWithout) {
  Pcs utm33 = Pcs::Code(32633);
  Pcs utm34 = Pcs::Code(32634);
  Gcs wgs84(4326);
  auto run = [&](auto& system, ISpatialReference* target) {
    auto log = std::make_shared<TrialLog>();
    ComPtr<IGeometry> geometry;
    geometry.Attach(new TrialPolyline(log, false));
    geometry->AddRef();
    kovaTransformDirection direction = kovaTransformReverse;
    ITransformation* transformation = reinterpret_cast<ITransformation*>(1);
    LONG hint = 4;
    EXPECT_EQ(system->ProjectionHint(geometry.Get(), target, &direction, &transformation, &hint), S_OK);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(transformation, nullptr);
    ASSERT_EQ(log->copyCalls.size(), 2u);
    EXPECT_EQ(log->copyCalls[1].transformation, nullptr);
  };
  run(utm33, utm34.sr());
  run(wgs84, utm33.sr());
}

}  // namespace

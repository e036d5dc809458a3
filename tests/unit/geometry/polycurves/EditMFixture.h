// An edit polyline built directly from M-aware paths, for the M queries and M sequences.
// Where the representation's own attribute summary, simplicity answer and index permission
// are not there yet, the fixture stands in for them; where they are, theirs stand. For the
// calibrations it answers the split with records of vertices the polyline already has.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "geometry/polycurves/Path.h"
#include "vexa/multipoint.h"

namespace vxtest::polycurves {
inline namespace edit_m_fixture_h {

struct PartSpec {
  std::vector<WKSPoint> points;
  std::vector<double> ms;
};

// A split record: the wanted M, where it lies, and the polyline's M there before.
struct SplitSpec {
  double m;
  LONG part, vertex;
  double distance, oldM;
};

// The split records in the order of the calibration points (only what calibrations read).
class SplitRecords final : public IEnumSplitPoint {
 public:
  explicit SplitRecords(std::vector<SplitSpec> records) : m_records(std::move(records)) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Reset() override { return m_at = -1, S_OK; }
  HRESULT NextInSequence(IPoint** point, LONG* part, LONG* vertex) override {
    *point = nullptr;
    if (m_at + 1 >= static_cast<LONG>(m_records.size())) return S_FALSE;
    const SplitSpec& r = m_records[static_cast<size_t>(++m_at)];
    auto* p = new KOVA::Point(0, 0, nullptr);
    KOVA::ComPtr<IMAware> aware;
    aware.QueryFrom(static_cast<IPoint*>(p));
    aware->put_MAware(VARIANT_TRUE);
    static_cast<IPoint*>(p)->put_M(r.m);
    *point = p;
    if (part) *part = r.part;
    if (vertex) *vertex = r.vertex;
    return S_OK;
  }
  HRESULT get_SplitDistance(double* d) override { return *d = m_records[static_cast<size_t>(m_at)].distance, S_OK; }
  HRESULT get_OldM(double* m) override { return *m = m_records[static_cast<size_t>(m_at)].oldM, S_OK; }
  // Not read by the calibrations.
  HRESULT Next(IPoint**, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT QueryNext(IPoint*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT Previous(IPoint**, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT QueryPrevious(IPoint*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT NextInPart(IPoint**, LONG*) override { return E_NOTIMPL; }
  HRESULT QueryNextInPart(IPoint*, LONG*) override { return E_NOTIMPL; }
  HRESULT Skip(LONG) override { return E_NOTIMPL; }
  HRESULT Clone(IEnumVertex**) override { return E_NOTIMPL; }
  HRESULT ResetToEnd() override { return E_NOTIMPL; }
  HRESULT SetAt(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT IsLastInPart(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_X(double) override { return E_NOTIMPL; }
  HRESULT put_Y(double) override { return E_NOTIMPL; }
  HRESULT put_Z(double) override { return E_NOTIMPL; }
  HRESULT put_M(double) override { return E_NOTIMPL; }
  HRESULT put_ID(LONG) override { return E_NOTIMPL; }
  HRESULT put_Attribute(kovaGeometryAttributes, double) override { return E_NOTIMPL; }
  HRESULT get_SplitHappened(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PreviousInSequence(IPoint**, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT QueryOldAttributes(_kovaPointAttributes*) override { return E_NOTIMPL; }
  HRESULT get_OldZ(double*) override { return E_NOTIMPL; }
  HRESULT get_OldID(LONG*) override { return E_NOTIMPL; }

 private:
  ~SplitRecords() = default;
  std::vector<SplitSpec> m_records;
  LONG m_at = -1;
  ULONG m_refs = 1;
};

class MPolyline : public KOVA::EditPolyline {
 public:
  explicit MPolyline(const std::vector<PartSpec>& parts) : EditPolyline(static_cast<IUnknown*>(nullptr)) {
    m_awareness = kovaAttrM;
    for (const PartSpec& spec : parts) {
      auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
      EXPECT_EQ(path->BuildLines(static_cast<LONG>(spec.points.size()), spec.points.data(), nullptr, spec.ms.data(),
                                 nullptr, kovaAttrM, nullptr),
                S_OK);
      m_parts.Insert(static_cast<IPath*>(path));
    }
  }
  ~MPolyline() override {
    if (m_mIndex) m_mIndex->Release(), m_mIndex = nullptr;
    for (LONG i = 0; i < m_parts.Count(); ++i) m_parts[i]->Release();
    m_parts.RemoveAll();
  }

  // Whether the facade would allow indexing.
  bool allowIndexing = false;
  // What the split answers for the calibrations.
  std::vector<SplitSpec> splitRecords;

  HRESULT SplitAtPoints(IEnumVertex*, VARIANT_BOOL, VARIANT_BOOL, double, IEnumSplitPoint** records) override {
    *records = new SplitRecords(splitRecords);
    return S_OK;
  }

  void UpdateAttributes() override {
    EditPolyline::UpdateAttributes();
    if (m_flags & c_AttributesValid) return;
    // The M summary over the parts' vertices: range, defined and simple, and the step marks
    // (joints between parts count as steps).
    m_definedAttributes = m_simpleAttributes = 0;
    m_mMin = m_mMax = NAN;
    m_flags &= ~(c_MIncreases | c_MDecreases | c_MLevel | c_MEmpty);
    bool simple = true, any = false, havePrevious = false;
    double previous = NAN;
    for (LONG p = 0; p < PartCount(); ++p) {
      KOVA::ComPtr<IPointCollection> points;
      points.QueryFrom(Part(p));
      LONG n = 0;
      points->get_PointCount(&n);
      for (LONG i = 0; i < n; ++i) {
        KOVA::ComPtr<IPoint> pt;
        points->get_Point(i, pt.Address());
        double m = NAN;
        pt->get_M(&m);
        if (std::isnan(m)) {
          simple = false;
          continue;
        }
        m_mMin = any ? std::fmin(m_mMin, m) : m;
        m_mMax = any ? std::fmax(m_mMax, m) : m;
        any = true;
        if (havePrevious) m_flags |= m > previous ? c_MIncreases : (m < previous ? c_MDecreases : c_MLevel);
        previous = m;
        havePrevious = true;
      }
    }
    if (any) m_definedAttributes = kovaAttrM;
    if (simple) m_simpleAttributes = kovaAttrM;
    if (!simple) m_flags |= c_MEmpty;
    m_flags |= c_AttributesValid;
  }

  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override {
    HRESULT hr = EditPolyline::get_IsKnownSimple(knownSimple);
    if (hr != E_NOTIMPL) return hr;
    *knownSimple = VARIANT_TRUE;
    return S_OK;
  }

  void InvalThis(KOVA::geometryInvalWhatEnum what, bool notifyParts) override {
    EditPolyline::InvalThis(what, notifyParts);
    m_flags &= ~c_AttributesValid;
    if (m_mIndex) m_mIndex->Release(), m_mIndex = nullptr;
  }

  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_ISpatialIndex)) {
      *out = static_cast<ISpatialIndex*>(&m_index);
      return S_OK;
    }
    return EditPolyline::InternalQueryInterface(iid, out);
  }

  // The Ms of every vertex of part p.
  std::vector<double> Ms(LONG p) {
    KOVA::ComPtr<IPointCollection> points;
    points.QueryFrom(Part(p));
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<double> ms;
    for (LONG i = 0; i < n; ++i) {
      KOVA::ComPtr<IPoint> pt;
      points->get_Point(i, pt.Address());
      double m = NAN;
      pt->get_M(&m);
      ms.push_back(m);
    }
    return ms;
  }

 private:
  // The facade's indexing permission, owned by the polyline (not counted).
  struct Index : ISpatialIndex {
    MPolyline* owner;
    explicit Index(MPolyline* o) : owner(o) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT put_AllowIndexing(VARIANT_BOOL allow) override { return owner->allowIndexing = allow != 0, S_OK; }
    HRESULT get_AllowIndexing(VARIANT_BOOL* allow) override {
      *allow = owner->allowIndexing ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    HRESULT Invalidate() override { return S_OK; }
  } m_index{this};
};

// Owns one reference to a new fixture polyline.
struct HeldM {
  MPolyline* poly;
  explicit HeldM(const std::vector<PartSpec>& parts) : poly(new MPolyline(parts)) {}
  HeldM(const HeldM&) = delete;
  HeldM& operator=(const HeldM&) = delete;
  ~HeldM() { static_cast<IPolycurve4*>(poly)->Release(); }
  MPolyline* operator->() const { return poly; }
};

// The x, y and M of every point of a point collection.
struct XYM {
  double x, y, m;
};
inline std::vector<XYM> PointsOf(IUnknown* collection) {
  std::vector<XYM> out;
  KOVA::ComPtr<IPointCollection> points;
  if (FAILED(points.QueryFrom(collection))) return out;
  LONG n = 0;
  points->get_PointCount(&n);
  for (LONG i = 0; i < n; ++i) {
    KOVA::ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    XYM v{NAN, NAN, NAN};
    p->QueryCoords(&v.x, &v.y);
    p->get_M(&v.m);
    out.push_back(v);
  }
  return out;
}

// The doubles of a VT_ARRAY | VT_R8 VARIANT (cleared afterwards).
inline std::vector<double> DoublesOf(VARIANT* v) {
  std::vector<double> out;
  EXPECT_EQ(V_VT(v), VT_ARRAY | VT_R8);
  if (V_VT(v) == (VT_ARRAY | VT_R8)) {
    SAFEARRAY* sa = V_ARRAY(v);
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
      double d = NAN;
      SafeArrayGetElement(sa, &i, &d);
      out.push_back(d);
    }
  }
  VariantClear(v);
  return out;
}

}  // namespace edit_m_fixture_h
}  // namespace vxtest::polycurves

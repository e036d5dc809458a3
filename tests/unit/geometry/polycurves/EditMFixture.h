// An edit polyline built directly from M-aware paths, for the M queries and M sequences.
// Where the representation's own attribute summary, simplicity answer and index permission
// are not there yet, the fixture stands in for them; where they are, theirs stand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "geometry/polycurves/Path.h"
#include "vexa/multipoint.h"

namespace emtest {

struct PartSpec {
  std::vector<WKSPoint> points;
  std::vector<double> ms;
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
      ComPtr<IPointCollection> points;
      points.QueryFrom(Part(p));
      LONG n = 0;
      points->get_PointCount(&n);
      for (LONG i = 0; i < n; ++i) {
        ComPtr<IPoint> pt;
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
    ComPtr<IPointCollection> points;
    points.QueryFrom(Part(p));
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<double> ms;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> pt;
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
  ComPtr<IPointCollection> points;
  if (FAILED(points.QueryFrom(collection))) return out;
  LONG n = 0;
  points->get_PointCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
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

}  // namespace emtest

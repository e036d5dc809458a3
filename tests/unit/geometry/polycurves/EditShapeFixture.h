// Edit-mode polylines and polygons built directly: parts made by the path builders and put in
// the representation's part array, the envelope given, so that the writer is seen alone.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"

namespace vxtest::polycurves {
inline namespace edit_shape_fixture_h {

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One part as the builders take it: points, optional Zs, Ms, IDs, and curve records (each a
// start index counted from the part's first point, then the record).
struct PartSpec {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  std::vector<LONG> ids;
  std::vector<BYTE> records;
};

// The M collection's operations are not these tests' concern; the two classes get them here
// while the representation does not answer them.
template <class Base>
class Concrete : public Base {
 public:
  Concrete() : Base(nullptr) {}
  HRESULT get_MMin(double*) override { return E_NOTIMPL; }
  HRESULT get_MMax(double*) override { return E_NOTIMPL; }
  HRESULT MultiplyMs(double) override { return E_NOTIMPL; }
  HRESULT OffsetMs(double) override { return E_NOTIMPL; }
  // New parts as the representation makes them: of its kind, with its awareness.
  IPath* CreatePart() override {
    KOVA::PathBase* part = this->IsPolygonShape() ? static_cast<KOVA::PathBase*>(new KOVA::Ring(nullptr))
                                                  : static_cast<KOVA::PathBase*>(new KOVA::Path(nullptr));
    part->put_AttributeAwareness(this->m_awareness);
    return static_cast<IPath*>(part);
  }
};

// Owns an edit representation (polyline or polygon) without an outer object.
class EditHolder {
 public:
  explicit EditHolder(bool polygon, uint8_t awareness = 0) {
    if (polygon)
      poly = new Concrete<KOVA::EditPolygon>;
    else
      poly = new Concrete<KOVA::EditPolyline>;
    poly->m_awareness = awareness;
  }
  ~EditHolder() {
    // The parts go with the representation once it owns them; until then they are let go here.
    for (LONG i = 0; i < poly->m_parts.count; ++i) poly->m_parts.data[i]->Release();
    poly->m_parts.count = 0;
    poly->InternalRelease();
  }
  EditHolder(const EditHolder&) = delete;
  EditHolder& operator=(const EditHolder&) = delete;

  // Appends a part; an empty spec makes an empty part.
  void Add(const PartSpec& s) {
    KOVA::PathBase* part = polygonKind() ? static_cast<KOVA::PathBase*>(new KOVA::Ring(nullptr))
                                         : static_cast<KOVA::PathBase*>(new KOVA::Path(nullptr));
    const LONG n = static_cast<LONG>(s.points.size());
    if (n > 0) {
      LONG used = 0;
      const BYTE* r = s.records.empty() ? nullptr : s.records.data();
      ASSERT_EQ(part->BuildCurves(n, s.points.data(), s.zs.empty() ? nullptr : s.zs.data(),
                                  s.ms.empty() ? nullptr : s.ms.data(), s.ids.empty() ? nullptr : s.ids.data(),
                                  poly->m_awareness, 0, r, r ? r + s.records.size() : nullptr, nullptr, &used),
                S_OK);
    } else {
      part->put_AttributeAwareness(poly->m_awareness);
    }
    poly->m_parts.Insert(static_cast<IPath*>(part));
  }
  // The envelope the writer takes as current.
  void Envelope(double xmin, double ymin, double xmax, double ymax) {
    poly->m_envelope = WKSEnvelope{xmin, ymin, xmax, ymax};
    poly->m_flags |= KOVA::EditPolyBase::c_EnvelopeValid;
  }
  bool polygonKind() const { return poly->IsPolygonShape(); }

  std::vector<BYTE> Export(LONG flags, HRESULT expect = S_OK) {
    LONG size = 0;
    EXPECT_EQ(poly->get_KOVAShapeSizeEx2(flags, &size), S_OK);
    std::vector<BYTE> out(static_cast<size_t>(size));
    LONG written = size;
    EXPECT_EQ(poly->ExportToKOVAShapeEx2(flags, &written, out.data()), expect);
    EXPECT_LE(written, size);
    out.resize(static_cast<size_t>(written));
    return out;
  }

  KOVA::EditPolyBase* poly;
};

// An arc record from the part's vertex index on, in the center form.
inline void AddArcRecord(PartSpec& s, int32_t index, double cx, double cy) {
  auto put = [&](const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    s.records.insert(s.records.end(), b, b + n);
  };
  const int32_t type = 1;
  const uint32_t flags = 0;
  put(&index, 4);
  put(&type, 4);
  put(&cx, 8);
  put(&cy, 8);
  put(&flags, 4);
}

}  // namespace edit_shape_fixture_h
}  // namespace vxtest::polycurves

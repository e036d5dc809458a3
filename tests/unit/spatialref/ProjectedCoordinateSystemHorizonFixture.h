// A projected coordinate system over an entry of its own, as the environment hands one out,
// with the engine's records planted where a test needs records the engine does not make.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qv/qv.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"

namespace vxtest::spatialref {
inline namespace projected_coordinate_system_horizon_fixture_h {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Pcs {
 public:
  // Over the definition (taken over; null gives an undefined system).
  explicit Pcs(qv_struct_t* definition) {
    KOVA::QV_COORDSYS_EX* entry = KOVA::g_NewCoordSysEntry(definition, -1);
    m_p = new KOVA::ProjectedCoordinateSystem(entry, nullptr);
    --entry->refCount;  // the object is its only holder
  }
  static Pcs Code(int code) { return Pcs(qv_factory_projcs(code)); }
  Pcs(Pcs&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~Pcs() {
    if (m_p) static_cast<IProjectedCoordinateSystem5*>(m_p)->Release();
  }
  Pcs(const Pcs&) = delete;
  Pcs& operator=(const Pcs&) = delete;

  KOVA::ProjectedCoordinateSystem* operator->() const { return m_p; }
  KOVA::ProjectedCoordinateSystem* get() const { return m_p; }
  ISpatialReference* sr() const { return static_cast<ISpatialReference3*>(m_p); }

  // Plants a projection-information record as the engine would hand it out.
  void Plant(unsigned char poles, unsigned char flags, double centralLongitude = 0,
             const double* extent = nullptr) {
    m_p->FreePCSInfo();
    auto* info = new qv_pcsinfo_t{};
    info->central_longitude = centralLongitude;
    for (int i = 0; i < 4; ++i) info->extent[i] = extent ? extent[i] : kNaN;
    info->poles = poles;
    info->flags = flags;
    m_p->m_pcsInfo = info;
  }

 private:
  KOVA::ProjectedCoordinateSystem* m_p = nullptr;
};

}  // namespace projected_coordinate_system_horizon_fixture_h
}  // namespace vxtest::spatialref

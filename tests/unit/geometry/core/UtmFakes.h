// What the projection tests of points, envelopes and the projection operators share: a fake
// WGS 84 and UTM zone 33 north over it, each with its one reference.
#pragma once

#include "client/GeometryProjectionFakes.h"

namespace vxtest::core {
inline namespace utm_fakes_h {

struct UtmSystems {
  vxtest::client::FakeGCS* gcs = new vxtest::client::FakeGCS();
  vxtest::client::FakePCS* utm = new vxtest::client::FakePCS("EPSG:32633", 32633, gcs);
  // With a horizon, the zone's system answers the geographic box it covers.
  explicit UtmSystems(bool horizon) {
    utm->centralLongitude = 15;
    if (horizon) utm->geoHorizon = {-75, -80, 105, 84};
  }
  ~UtmSystems() {
    utm->Release();
    gcs->Release();
  }
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
};

}  // namespace utm_fakes_h
}  // namespace vxtest::core

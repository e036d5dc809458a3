// What the elliptic-arc client tests share: new arcs and points, coordinates read back, and the
// error record every refusal of the class carries.
#pragma once

#include <cmath>

#include "ClientFixture.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace vxtest::client {
inline namespace elliptic_arc_client_fixture_h {

inline const double c_NaN = std::nan("");

class Fixture : public VexaClient {
 public:
  ComPtr<IEllipticArc> NewArc() { return New<IEllipticArc>(CLSID_EllipticArc); }

  // A point, Z aware with the Z given unless it is NaN.
  ComPtr<IPoint> Pt(double x, double y, double z = c_NaN) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    if (!std::isnan(z)) {
      As<IZAware>(p)->put_ZAware(VARIANT_TRUE);
      p->put_Z(z);
    }
    return p;
  }

  static WKSPoint Coords(IPoint* p) {
    WKSPoint c{c_NaN, c_NaN};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }

  // The failure and its record: against iid, naming the class, with a text.
  static void ExpectRecord(HRESULT hr, HRESULT expected, REFIID iid) {
    EXPECT_EQ(hr, expected);
    const ErrorRecordTaken record = TakeErrorRecord(hr);
    EXPECT_TRUE(IsEqualGUID(record.iid, iid)) << GuidText(record.iid).c_str();
    EXPECT_EQ(record.source, L"\"kova.EllipticArc\"");
    EXPECT_FALSE(record.description.empty());
  }
};

}  // namespace elliptic_arc_client_fixture_h
}  // namespace vxtest::client

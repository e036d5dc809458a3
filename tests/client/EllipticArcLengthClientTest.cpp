// The elliptic arc's length through COM against the incomplete elliptic integral of the second
// kind, under whatever XY tolerance the arc's spatial reference puts in force: the length is a
// measure, and a coarse tolerance must not coarsen it.
#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>

#include "EllipticArcClientFixture.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace {

using vxtest::client::c_NaN;
const double c_Pi = std::acos(-1.0);

class EllipticArcLengthClient : public vxtest::client::Fixture {
 public:
  // An unknown coordinate system of the given XY tolerance; null for none.
  ComPtr<ISpatialReference> WithTolerance(double tolerance) {
    if (std::isnan(tolerance)) return ComPtr<ISpatialReference>();
    ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    EXPECT_EQ(As<ISpatialReferenceTolerance>(sr)->put_XYTolerance(tolerance), S_OK);
    return sr;
  }
};

// The parameter of a standard polar angle, continuous in the angle.
double ParameterAt(double a, double b, double angle) {
  return angle + std::remainder(std::atan2(a * std::sin(angle), b * std::cos(angle)) - angle, 2 * c_Pi);
}

double IntegralLength(double a, double ratio, double V0, double V1) {
  const double e = std::sqrt(1 - ratio * ratio);
  return a * std::fabs(boost::math::ellint_2(e, V1 - c_Pi / 2) - boost::math::ellint_2(e, V0 - c_Pi / 2));
}

// Without a spatial reference the arc measures under its extent over the grid limit (about 1e-7
// on this one); with one, under the reference's tolerance, up to a ten-thousandth of the axis.
TEST_F(EllipticArcLengthClient, LengthMeetsTheEllipticIntegralWhateverTheTolerance) {
  constexpr double a = 100;
  const struct {
    double fromAngle, centralAngle;
  } sweeps[] = {{0.3, 0.7}, {-0.4, 4.0}, {2.5, -2.9}, {1.0, 2 * c_Pi}};
  for (double tolerance : {c_NaN, 1e-6, 1e-2})
    for (double ratio : {1.0, 0.5, 0.1, 0.01})
      for (const auto& s : sweeps) {
        ComPtr<IEllipticArc> arc = NewArc();
        ComPtr<ISpatialReference> sr = WithTolerance(tolerance);
        if (sr) {
          ASSERT_EQ(As<IGeometry>(arc)->putref_SpatialReference(sr.Get()), S_OK);
        }
        ASSERT_EQ(arc->PutCoordsByAngle(VARIANT_TRUE, Pt(1000, -500).Get(), s.fromAngle, s.centralAngle, 0.6, a, ratio),
                  S_OK);
        const double b = a * ratio;
        const double V0 = ParameterAt(a, b, s.fromAngle), V1 = ParameterAt(a, b, s.fromAngle + s.centralAngle);
        const double expected = IntegralLength(a, ratio, V0, V1);
        double length = c_NaN;
        ASSERT_EQ(As<ICurve>(arc)->get_Length(&length), S_OK);
        EXPECT_NEAR(length, expected, 1e-9 * expected)
            << "tolerance " << tolerance << " ratio " << ratio << " sweep " << s.centralAngle;
      }
}

}  // namespace

// Geodesic densification seen from inside: whatever it answers, the thread's projection
// working values are those its caller had; a densified geometry keeps its simple parts whole.
#include <cmath>

#include "EditSplitFixture.h"
#include "ProjectionValuesFixture.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;

namespace {

using namespace vxtest::polycurves;
using vxtest::polycurves::Gcs;
using vxtest::polycurves::Pcs;
using vxtest::polycurves::ThreadValues;

class EditGeodesic : public OwnEnvironmentTest {};

TEST_F(EditGeodesic, TheThreadValuesAreRestoredOnEveryWayOut) {
  ComPtr<ISpatialReference> gcs = Gcs(4326), mercator = Pcs(3857);
  ASSERT_TRUE(gcs && mercator);
  // Each part lists x, y pairs. In the densified case the second part joins longitudes 10 and -170
  // at latitude 80; they are 180 degrees apart, so the shortest path crosses the pole.
  const struct {
    const char* what;
    std::vector<std::vector<double>> parts;
    // Borrowed pointer: the ComPtrs above hold the references and must outlive the table.
    ISpatialReference* sr;
    double max;
    HRESULT hr;
  } cases[] = {
      {"densified", {{0, 0, 40, 20}, {10, 80, -170, 80}}, gcs.Get(), 1e5, S_OK},
      {"nothing to replace", {{0, 0, 0, 0}}, gcs.Get(), 1e5, S_OK},
      {"projected", {{0, 0, 40, 20}}, mercator.Get(), 1e5, E_INVALIDARG},
      {"no system", {{0, 0, 40, 20}}, nullptr, 1e5, E_INVALIDARG},
      {"length not a number", {{0, 0, 40, 20}}, gcs.Get(), NAN, E_INVALIDARG},
      {"beyond the pole", {{0, 0, 40, 95}}, gcs.Get(), 1e5, E_INVALIDARG},
  };
  for (const bool sentinel : {false, true}) {
    // Two passes with different starting values, so a call that merely reset them to fixed
    // constants could not match both.
    ThreadValues values(sentinel ? 7 : 0, sentinel ? 0.25 : 0, sentinel ? 3 : NAN, sentinel);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      Poly poly(false);
      Fill(poly, c.parts, false);
      poly->putref_SpatialReference(c.sr);
      // A non-fatal check, so the thread values are still compared when the result code is wrong.
      EXPECT_EQ(poly->GeodesicDensify(c.max), c.hr);
      values.Expect();
    }
  }
}

}  // namespace

// The edit representation's per-part projection and its shift at a longitude, seen from inside:
// BasicProject takes the projected parts and the new system only when every part answered
// S_OK, and neither operation leaves the thread's projection working values changed.
#include <proj.h>

#include <cmath>
#include <vector>

#include "EditSplitFixture.h"
#include "ProjectionValuesFixture.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;

namespace {

using namespace vxtest::polycurves;
using vxtest::polycurves::Gcs;
using vxtest::polycurves::Pcs;
using vxtest::polycurves::ThreadValues;

class EditProject : public OwnEnvironmentTest {
 protected:
  static ISpatialReference* SpatialReferenceOf(const Poly& poly) {
    ComPtr<ISpatialReference> sr;
    poly->get_SpatialReference(sr.Address());
    return sr.Get();  // the polycurve keeps its own reference
  }
};

// PROJ's image of geographic degrees in UTM zone 33 north.
std::vector<WKSPoint> Utm33(std::vector<WKSPoint> points) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:32633", nullptr);
  PJ* pj = proj_normalize_for_visualization(context, raw);
  proj_trans_generic(pj, PJ_FWD, &points[0].X, sizeof(WKSPoint), points.size(), &points[0].Y, sizeof(WKSPoint),
                     points.size(), nullptr, 0, 0, nullptr, 0, 0);
  proj_destroy(pj);
  proj_destroy(raw);
  proj_context_destroy(context);
  return points;
}

TEST_F(EditProject, BasicProjectTakesThePartsOnlyWhenEveryPartProjected) {
  ComPtr<ISpatialReference> gcs = Gcs(4326), utm = Pcs(32633);
  ASSERT_TRUE(gcs && utm);
  ThreadValues values(0, 0, NAN, false);
  {
    Poly poly(false);
    Fill(poly, {{14, 50, 15, 51, 16, 50}, {13, 48, 17, 49}}, false);
    poly->putref_SpatialReference(gcs.Get());
    ASSERT_EQ(poly->BasicProject(kovaTransformForward, utm.Get(), 0.0), S_OK);
    values.Expect();
    EXPECT_EQ(SpatialReferenceOf(poly), utm.Get());
    const auto parts = Vertices(poly);
    ASSERT_EQ(parts.size(), 2u);
    const std::vector<WKSPoint> expected[] = {Utm33({{14, 50}, {15, 51}, {16, 50}}), Utm33({{13, 48}, {17, 49}})};
    for (size_t p = 0; p < 2; ++p) {
      ASSERT_EQ(parts[p].size(), expected[p].size());
      for (size_t i = 0; i < parts[p].size(); ++i) {
        EXPECT_NEAR(parts[p][i].x, expected[p][i].X, 1e-3) << p << "/" << i;
        EXPECT_NEAR(parts[p][i].y, expected[p][i].Y, 1e-3) << p << "/" << i;
      }
    }
  }
  {
    // The second part's line loses its ends (a latitude beyond the pole): nothing is taken,
    // not even the first part, and the system stays.
    Poly poly(false);
    Fill(poly, {{14, 50, 15, 51}, {13, 95, 17, 96}}, false);
    poly->putref_SpatialReference(gcs.Get());
    const auto before = Vertices(poly);
    const HRESULT hr = poly->BasicProject(kovaTransformForward, utm.Get(), 0.0);
    EXPECT_NE(hr, S_OK);
    values.Expect();
    EXPECT_EQ(SpatialReferenceOf(poly), gcs.Get());
    const auto after = Vertices(poly);
    ASSERT_EQ(PointCounts(after), PointCounts(before));
    for (size_t p = 0; p < after.size(); ++p)
      for (size_t i = 0; i < after[p].size(); ++i) {
        EXPECT_EQ(after[p][i].x, before[p][i].x);
        EXPECT_EQ(after[p][i].y, before[p][i].y);
      }
  }
  {
    Poly none(false);
    EXPECT_EQ(none->BasicProject(kovaTransformForward, utm.Get(), 0.0), S_OK);
    EXPECT_EQ(SpatialReferenceOf(none), utm.Get());
  }
}

TEST_F(EditProject, GeoNormalizeFromLongitudeRestoresTheThreadValues) {
  ComPtr<ISpatialReference> gcs = Gcs(4326);
  ASSERT_TRUE(gcs);
  ThreadValues values(7, 0.25, 3, true);
  const struct {
    std::vector<std::vector<double>> parts;
    bool system;
    double longitude;
  } cases[] = {
      {{{-200, 0, -190, 5}}, true, 0},                      // shifted
      {{{-200, 0, -190, 5}, {170, 0, 190, 5}}, true, 0},    // refused by a segment
      {{{-20, 0, 10, 5}}, true, 0},                         // nothing to do
      {{{-200, 0, -190, 5}}, false, 0},                     // no system
      {{{-200, 0, -190, 5}}, true, NAN},                    // not a number
  };
  for (const auto& c : cases) {
    Poly poly(false);
    Fill(poly, c.parts, false);
    if (c.system) poly->putref_SpatialReference(gcs.Get());
    poly->GeoNormalizeFromLongitude(c.longitude);
    values.Expect();
  }
}

}  // namespace

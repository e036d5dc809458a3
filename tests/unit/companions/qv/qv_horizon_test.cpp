// Horizons, pole codes and projection information of projected systems: each table entry is
// checked against what the projection itself does with the points it describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct InfoDel {
  void operator()(qv_pcsinfo_t* p) const { qv_pcsinfo_del(p); }
};
struct HorizonDel {
  void operator()(qv_horizon_t* p) const { qv_horizon_del(p); }
};
using InfoPtr = std::unique_ptr<qv_pcsinfo_t, InfoDel>;
using HorizonPtr = std::unique_ptr<qv_horizon_t, HorizonDel>;

const char kWgs84[] =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]";

// A projected system on WGS 84 in degrees and meters.
QvPtr System(const char* method, const std::string& params) {
  std::string text = "PROJCS[\"P\"," + std::string(kWgs84) + ",PROJECTION[\"" + method + "\"]," +
                     params + "UNIT[\"Meter\",1.0]]";
  return QvPtr(qv_projcs_from_string(text.c_str()));
}

QvPtr Oblique(const char* method, double lon, double lat) {
  return System(method, "PARAMETER[\"Longitude_Of_Center\"," + std::to_string(lon) +
                            "],PARAMETER[\"Latitude_Of_Center\"," + std::to_string(lat) + "],");
}

struct Case {
  const char* what;
  QvPtr pcs;
  int north, northGeometry, south, southGeometry, flags;
  double centralLongitude;  // degrees
};

std::vector<Case> Cases() {
  const int dup = QV_PCSINFO_EDGE_DUPLICATED, convex = QV_PCSINFO_CONVEX_HULL;
  const int world = QV_PCSINFO_ENTIRE_WORLD, dense = QV_PCSINFO_DENSIFY;
  const int vert = QV_PCSINFO_CENTRAL_VERTICAL;
  std::vector<Case> cases;
  auto add = [&](const char* what, QvPtr pcs, int n, int ng, int s, int sg, int flags, double cl) {
    cases.push_back({what, std::move(pcs), n, ng, s, sg, flags, cl});
  };
  add("transverse Mercator", QvPtr(qv_factory_projcs(32633)), QV_POLE_EDGE, QV_POLE_POINT,
      QV_POLE_EDGE, QV_POLE_POINT, dense | vert, 15);
  add("northern conformal conic", QvPtr(qv_factory_projcs(2154)), QV_POLE_CENTRE, QV_POLE_POINT,
      QV_POLE_NOWHERE, QV_POLE_NONE, dup | dense | vert, 3);
  add("southern conformal conic",
      System("Lambert_Conformal_Conic",
             "PARAMETER[\"Central_Meridian\",-60.0],PARAMETER[\"Standard_Parallel_1\",-20.0],"
             "PARAMETER[\"Standard_Parallel_2\",-40.0],"),
      QV_POLE_NOWHERE, QV_POLE_NONE, QV_POLE_CENTRE, QV_POLE_POINT, dup | dense | vert, -60);
  add("web Mercator", QvPtr(qv_factory_projcs(3857)), QV_POLE_NOWHERE, QV_POLE_NONE,
      QV_POLE_NOWHERE, QV_POLE_NONE, dup | convex | vert, 0);
  add("north polar stereographic", QvPtr(qv_factory_projcs(3413)), QV_POLE_CENTRE, QV_POLE_POINT,
      QV_POLE_NOWHERE, QV_POLE_NONE, dup | convex | dense | vert, -45);
  add("south polar stereographic", QvPtr(qv_factory_projcs(3031)), QV_POLE_NOWHERE, QV_POLE_NONE,
      QV_POLE_CENTRE, QV_POLE_POINT, dup | convex | dense | vert, 0);
  add("equal earth", QvPtr(qv_factory_projcs(100101)), QV_POLE_EDGE, QV_POLE_LINE, QV_POLE_EDGE,
      QV_POLE_LINE, dup | world | dense | vert, 0);
  add("mollweide", QvPtr(qv_factory_projcs(100102)), QV_POLE_EDGE, QV_POLE_POINT, QV_POLE_EDGE,
      QV_POLE_POINT, dup | convex | world | dense | vert, 0);
  add("plate carree", QvPtr(qv_factory_projcs(100104)), QV_POLE_EDGE, QV_POLE_LINE, QV_POLE_EDGE,
      QV_POLE_LINE, dup | convex | world | vert, 0);
  add("albers",
      System("Albers", "PARAMETER[\"Central_Meridian\",-96.0],PARAMETER[\"Standard_Parallel_1\","
                       "29.5],PARAMETER[\"Standard_Parallel_2\",45.5],"),
      QV_POLE_EDGE,
      QV_POLE_CURVE, QV_POLE_EDGE, QV_POLE_CURVE, dup | world | dense | vert, -96);
  add("oblique orthographic", Oblique("Orthographic", 10, 45), QV_POLE_CENTRE, QV_POLE_POINT,
      QV_POLE_NOWHERE, QV_POLE_NONE, dup | convex | dense | vert, 10);
  add("equatorial orthographic", Oblique("Orthographic", 100, 0), QV_POLE_NOWHERE, QV_POLE_NONE,
      QV_POLE_NOWHERE, QV_POLE_NONE, convex | dense | vert, 100);
  add("oblique equal-area azimuthal", QvPtr(qv_factory_projcs(3035)), QV_POLE_CENTRE,
      QV_POLE_POINT, QV_POLE_CENTRE, QV_POLE_POINT, dup | convex | dense | vert, 10);
  return cases;
}

double DegreesPerUnit(const qv_struct_t* pcs) {
  return qv_unit_factor(qv_geogcs_unit(qv_projcs_geogcs(pcs))) * 180.0 / kPi;
}

// The images of points a hair from a pole at longitudes about the central one, in the plane:
// +-40 degrees (within every horizon's width), or a full turn.
std::vector<qv_point_t> NearPole(const qv_struct_t* pcs, double centralLongitude, bool north,
                                 bool fullTurn) {
  double k = DegreesPerUnit(pcs);
  std::vector<qv_point_t> points;
  for (double dl = fullTurn ? -180.0 : -40.0; dl <= (fullTurn ? 150.0 : 40.0); dl += fullTurn ? 30 : 20)
    points.push_back({(centralLongitude + dl) / k, (north ? 89.999 : -89.999) / k});
  qv_geog_to_proj(pcs, points.data(), static_cast<int>(points.size()));
  return points;
}

// The largest angle (degrees) between the directions from p to the points: at least 180 when
// they all lie on one side of it.
double LargestGap(qv_point_t p, const std::vector<qv_point_t>& points) {
  std::vector<double> angles;
  for (const qv_point_t& q : points) angles.push_back(std::atan2(q.y - p.y, q.x - p.x) * 180 / kPi);
  std::sort(angles.begin(), angles.end());
  double gap = angles.front() + 360 - angles.back();
  for (size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
  return gap;
}

TEST(QvHorizon, PoleCodesAndFlagsFollowTheMath) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.pcs);
    InfoPtr info(qv_pcsinfo_generate_extended(c.pcs.get(), 0));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->poles & 3, c.north);
    EXPECT_EQ(info->poles >> 2 & 3, c.northGeometry);
    EXPECT_EQ(info->poles >> 4 & 3, c.south);
    EXPECT_EQ(info->poles >> 6 & 3, c.southGeometry);
    EXPECT_EQ(info->flags, c.flags);
    EXPECT_NEAR(info->central_longitude * DegreesPerUnit(c.pcs.get()), c.centralLongitude, 1e-9);
    EXPECT_TRUE(std::isnan(info->extent[0]));

    HorizonPtr plane(qv_horizon_pcs_generate(c.pcs.get()));
    ASSERT_TRUE(plane);
    const qv_point_t lo = plane->points[0], hi = plane->points[1];
    const double span = std::max(hi.x - lo.x, hi.y - lo.y);
    for (bool north : {true, false}) {
      SCOPED_TRACE(north ? "north" : "south");
      int location = north ? c.north : c.south, geometry = north ? c.northGeometry : c.southGeometry;
      std::vector<qv_point_t> images = NearPole(c.pcs.get(), c.centralLongitude, north, false);
      double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
      bool outside = false;
      for (const qv_point_t& p : images) {
        if (std::isnan(p.x) || p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) outside = true;
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
      }
      if (location == QV_POLE_NOWHERE) {
        EXPECT_TRUE(outside);  // at infinity or beyond the horizon
        continue;
      }
      ASSERT_FALSE(outside);
      // What the pole maps to: a point, a segment along x, or a curve.
      const double tight = 1e-3 * span;  // well above the hair's own extent
      bool flatX = xmax - xmin < tight, flatY = ymax - ymin < tight;
      EXPECT_EQ(flatX, geometry == QV_POLE_POINT);
      EXPECT_EQ(flatY, geometry != QV_POLE_CURVE);
      if (geometry != QV_POLE_POINT) continue;
      // Where it lands: geometry turns around it (a full turn of longitudes meets there, all
      // inside the horizon), or it is reached from one side only (the edge of the horizon).
      double k = DegreesPerUnit(c.pcs.get());
      qv_point_t pole{c.centralLongitude / k, (north ? 90.0 : -90.0) / k};
      ASSERT_EQ(qv_geog_to_proj(c.pcs.get(), &pole, 1), 1);
      if (location == QV_POLE_CENTRE) {
        for (const qv_point_t& q : NearPole(c.pcs.get(), c.centralLongitude, north, true)) {
          EXPECT_LT(std::hypot(q.x - pole.x, q.y - pole.y), tight);
          EXPECT_TRUE(q.x > lo.x && q.x < hi.x && q.y > lo.y && q.y < hi.y);
        }
      } else {
        EXPECT_GE(LargestGap(pole, images), 180.0 - 1e-6);
      }
    }
    // The central meridian is the vertical line through the false easting.
    if (c.flags & QV_PCSINFO_CENTRAL_VERTICAL) {
      double k = DegreesPerUnit(c.pcs.get());
      qv_point_t m[3] = {{c.centralLongitude / k, 10 / k},
                         {c.centralLongitude / k, 40 / k},
                         {c.centralLongitude / k, 60 / k}};
      ASSERT_EQ(qv_geog_to_proj(c.pcs.get(), m, 3), 3);
      EXPECT_NEAR(m[0].x, m[1].x, 1e-6);
      EXPECT_NEAR(m[0].x, m[2].x, 1e-6);
    }
  }
}

TEST(QvHorizon, GeographicRectanglesPerMethod) {
  const struct {
    int code;
    double xmin, ymin, xmax, ymax;  // degrees
  } cases[] = {
      {32633, -30, -90, 60, 90},
      {3857, -180, -85.0511287798066, 180, 85.0511287798066},
      {2154, -177, -80, 183, 90},
      {3413, -225, -30, 135, 90},
      {3031, -180, -90, 180, 30},
      {100101, -180, -90, 180, 90},
      {27572, -180, -80, 180, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    QvPtr pcs(qv_factory_projcs(c.code));
    ASSERT_TRUE(pcs);
    HorizonPtr h(qv_generate_horizon(pcs.get()));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->count, 1);
    EXPECT_EQ(h->kind, QV_HORIZON_RECTANGLE);
    EXPECT_EQ(h->inclusive, 1);
    ASSERT_EQ(h->size, 2);
    // In the geographic system's own unit (grads for the Paris-based system).
    double k = DegreesPerUnit(pcs.get());
    EXPECT_NEAR(h->points[0].x * k, c.xmin, 1e-9);
    EXPECT_NEAR(h->points[0].y * k, c.ymin, 1e-9);
    EXPECT_NEAR(h->points[1].x * k, c.xmax, 1e-9);
    EXPECT_NEAR(h->points[1].y * k, c.ymax, 1e-9);
  }
}

// Cosine of the angle between two places on the sphere (degrees).
double CosAngle(double lon1, double lat1, double lon2, double lat2) {
  double r = kPi / 180;
  return std::sin(lat1 * r) * std::sin(lat2 * r) +
         std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon2 - lon1) * r);
}

// Twice the signed area of a ring; negative for a clockwise one.
double SignedArea(const qv_horizon_t& h) {
  double sum = 0;
  for (int i = 0; i + 1 < h.size; ++i)
    sum += h.points[i].x * h.points[i + 1].y - h.points[i + 1].x * h.points[i].y;
  return sum;
}

TEST(QvHorizon, CapsBecomeRingsAboutTheirCentre) {
  const struct {
    const char* what;
    QvPtr pcs;
    double lon, lat, radius;  // the cap's centre and radius, degrees
    int inclusive, replicate;
  } cases[] = {
      {"no pole in the cap", Oblique("Orthographic", 10, 45), 10, 45, 89.9, 1, 0},
      {"north pole in the cap", Oblique("Gnomonic", -30, 60), -30, 60, 80, 1, 0},
      {"south pole in the cap", Oblique("Gnomonic", 40, -75), 40, -75, 80, 1, 0},
      // Both poles in the cap: the ring is the small cap left out about the antipode.
      {"both poles in the cap", QvPtr(qv_factory_projcs(3035)), 190, -52, 0.5, 0,
       QV_HORIZON_REPLICATE_WEST | QV_HORIZON_REPLICATE_EAST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.pcs);
    HorizonPtr h(qv_generate_horizon(c.pcs.get()));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->count, 1);
    EXPECT_EQ(h->kind, QV_HORIZON_POLYGON);
    EXPECT_EQ(h->inclusive, c.inclusive);
    EXPECT_EQ(h->replicate, c.replicate);
    ASSERT_GT(h->size, 8);
    EXPECT_EQ(h->points[0].x, h->points[h->size - 1].x);
    EXPECT_EQ(h->points[0].y, h->points[h->size - 1].y);
    EXPECT_LT(SignedArea(*h), 0.0);  // clockwise, as exterior rings are
    const double cosRadius = std::cos(c.radius * kPi / 180);
    int onEdge = 0;
    for (int i = 0; i < h->size; ++i) {
      const qv_point_t& p = h->points[i];
      if (std::fabs(std::fabs(p.y) - 90) < 1e-12) continue;  // a polar band's corners
      ++onEdge;
      EXPECT_NEAR(CosAngle(p.x, p.y, c.lon, c.lat), cosRadius, 1e-9) << p.x << " " << p.y;
    }
    EXPECT_GT(onEdge, 8);
    // Places well inside the valid region convert.
    std::vector<qv_point_t> inside;
    for (int i = 0; i + 1 < h->size; ++i) {
      const qv_point_t& p = h->points[i];
      if (std::fabs(std::fabs(p.y) - 90) < 1e-12) continue;
      // Halfway from the ring point to the centre (or, left out, to the antipode's opposite).
      double lat = c.inclusive ? 0.5 * (p.y + c.lat) : 0.5 * (p.y - c.lat);
      inside.push_back({p.x, std::clamp(lat, -89.0, 89.0)});
    }
    const int n = static_cast<int>(inside.size());
    EXPECT_EQ(qv_geog_to_proj(c.pcs.get(), inside.data(), n), n);
  }
}

TEST(QvHorizon, ProjectedHorizonBoundsTheImage) {
  const int codes[] = {32633, 32660, 2154, 27700, 3857, 3413, 3031, 3995, 32661, 27572, 100101};
  for (int code : codes) {
    SCOPED_TRACE(code);
    QvPtr pcs(qv_factory_projcs(code));
    ASSERT_TRUE(pcs);
    HorizonPtr geo(qv_generate_horizon(pcs.get()));
    HorizonPtr plane(qv_horizon_pcs_generate(pcs.get()));
    ASSERT_TRUE(geo && plane);
    ASSERT_EQ(plane->kind, QV_HORIZON_RECTANGLE);
    const qv_point_t lo = plane->points[0], hi = plane->points[1];
    ASSERT_LT(lo.x, hi.x);
    ASSERT_LT(lo.y, hi.y);
    // Every place of the geographic horizon converts and lands in the projected one.
    std::vector<qv_point_t> grid;
    const qv_point_t g0 = geo->points[0], g1 = geo->points[1];
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 40; ++j)
        grid.push_back({g0.x + (g1.x - g0.x) * i / 40, g0.y + (g1.y - g0.y) * j / 40});
    const int n = static_cast<int>(grid.size());
    ASSERT_EQ(qv_geog_to_proj(pcs.get(), grid.data(), n), n);
    const double slack = 1e-9 * std::max(hi.x - lo.x, hi.y - lo.y);
    double reach[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const qv_point_t& p : grid) {
      EXPECT_GE(p.x, lo.x - slack);
      EXPECT_LE(p.x, hi.x + slack);
      EXPECT_GE(p.y, lo.y - slack);
      EXPECT_LE(p.y, hi.y + slack);
      reach[0] = std::min(reach[0], p.x), reach[1] = std::min(reach[1], p.y);
      reach[2] = std::max(reach[2], p.x), reach[3] = std::max(reach[3], p.y);
    }
    // ... and the rectangle is no bigger than the image (the grid is coarser than the edge).
    const double coarse = 0.02 * std::max(hi.x - lo.x, hi.y - lo.y);
    EXPECT_LT(reach[0] - lo.x, coarse);
    EXPECT_LT(hi.y - reach[3], coarse);
    // The extended record carries the same rectangle.
    InfoPtr info(qv_pcsinfo_generate_extended(pcs.get(), 1));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->flags & QV_PCSINFO_EXTENDED);
    EXPECT_EQ(info->extent[0], lo.x);
    EXPECT_EQ(info->extent[1], lo.y);
    EXPECT_EQ(info->extent[2], hi.x);
    EXPECT_EQ(info->extent[3], hi.y);
  }
  // Web Mercator's square world: half the equator on each side.
  HorizonPtr web(qv_horizon_pcs_generate(QvPtr(qv_factory_projcs(3857)).get()));
  ASSERT_TRUE(web);
  EXPECT_NEAR(web->points[1].x, kPi * 6378137.0, 1e-6);
  EXPECT_NEAR(web->points[1].y, kPi * 6378137.0, 1e-3);
}

TEST(QvHorizon, SystemsWithoutADescriptionGiveNone) {
  QvPtr gcs(qv_factory_geogcs(4326));
  QvPtr krovak = System("Krovak", "");
  ASSERT_TRUE(krovak);
  const qv_struct_t* cases[] = {nullptr, gcs.get(), krovak.get()};
  for (const qv_struct_t* def : cases) {
    EXPECT_EQ(InfoPtr(qv_pcsinfo_generate_extended(def, 0)), nullptr);
    EXPECT_EQ(InfoPtr(qv_pcsinfo_generate_extended(def, 1)), nullptr);
    EXPECT_EQ(HorizonPtr(qv_horizon_pcs_generate(def)), nullptr);
    EXPECT_EQ(HorizonPtr(qv_generate_horizon(def)), nullptr);
  }
  qv_horizon_del(nullptr);
  qv_pcsinfo_del(nullptr);
}

}  // namespace

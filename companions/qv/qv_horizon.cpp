// Horizons, pole codes and projection information of projected systems, derived per method
// family (qv_tables.cpp) from the method's math:
//   cylindrical        latitude band of +-reach, a full turn; poles at infinity
//   flat cylindrical   whole world; poles map to segments on the top and bottom edges
//   transverse         the central meridian +-reach, pole to pole; poles are points on the edge
//   open conic         a full turn from the near pole to reach beyond the equator; the near
//                      pole is the apex (meridians meet there), the far one at infinity
//   closed conic       whole world; both poles arcs on the edge
//   azimuthal          a cap of radius reach about the centre; a pole in the cap is a point
//                      where the meridians meet (the centre itself for a polar aspect)
//   pseudo-cylindrical whole world; poles points or segments on the edge
// A geographic horizon is one rectangle, or one ring where the valid region is a cap (the ring
// encloses the cap, or, when the cap holds both poles, the small cap it leaves out). The
// projected horizon is the rectangle that bounds the image of the geographic horizon's edge:
// a conformal or equal-area map has no extreme coordinate inside a region, so the edge's image
// bounds the whole.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_proj.h"
#include "qv/qv_tables.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kSampleStep = 0.25;     // degrees between edge samples
constexpr double kRingStep = 2.5;        // degrees of azimuth between ring points
constexpr double kPolarTolerance = 1e-9; // degrees: a centre this close to a pole is polar
constexpr double kMaxLongitude = 3600.0; // degrees: ten turns each way

struct Point {
  double x, y;
};

// What the description of a projected system needs: its method and the values of the
// parameters that place it, in degrees, plus the unit conversion.
struct Setup {
  const MethodInfo* method = nullptr;
  double degreesPerUnit = 0;  // geographic unit
  double centralLongitude = 0;  // degrees
  double centreLatitude = 0;    // degrees (azimuthal)
  double coneSign = 1;          // open conic: +1 the north pole is the apex
  double reach = 0;             // degrees
};

const qv_struct_t* ParameterWithKey(const qv_struct_t& projcs, const MethodInfo& method,
                                    const char* key) {
  for (const auto& slot : projcs.params) {
    if (!slot) continue;
    for (const MethodParameter& mp : method.parameters) {
      if (!mp.name) break;
      if (mp.projKey && std::string_view(mp.projKey) == key && EqualNoCase(mp.name, slot->name))
        return slot.get();
    }
  }
  return nullptr;
}

bool ReadSetup(const qv_struct_t* projcs, Setup& s) {
  if (!projcs || projcs->kind != QV_KIND_PROJCS) return false;
  std::string text;
  // A system the arithmetic cannot compute has no horizon either.
  if (!ProjString(*projcs, text)) return false;
  const qv_struct_t* projection = projcs->parts[kProjcsProjection].get();
  const qv_struct_t* gcs = projcs->parts[kProjcsGeogcs].get();
  s.method = FindMethod(std::string_view(projection->name));
  if (!s.method || s.method->family == kNoFamily) return false;
  s.degreesPerUnit = gcs->parts[kGeogcsUnit]->value[0] / kRadiansPerDegree;
  auto degrees = [&](const char* key, double fallback) {
    const qv_struct_t* p = ParameterWithKey(*projcs, *s.method, key);
    return p ? p->value[0] * s.degreesPerUnit : fallback;
  };
  s.centralLongitude = degrees("lon_0", 0.0);
  s.reach = s.method->reach;
  const std::string_view proj(s.method->proj);
  if (proj.find("+lat_0=90") != std::string_view::npos) {
    s.centreLatitude = 90;
  } else if (proj.find("+lat_0=-90") != std::string_view::npos) {
    s.centreLatitude = -90;
  } else if (s.method->rule == kPoleBySign) {
    s.centreLatitude = degrees("lat_ts", 0.0) > 0 ? 90 : -90;
  } else {
    s.centreLatitude = degrees("lat_0", 0.0);
  }
  if (s.method->family == kConicOpen) {
    double p1 = degrees("lat_1", 0.0);
    double p2 = degrees("lat_2", p1);
    s.coneSign = p1 + p2 < 0 ? -1.0 : 1.0;
  }
  if (proj == "nsper") {
    // The perspective sees the cap up to its horizon circle; stay a little inside it.
    const qv_struct_t* sph = gcs->parts[kGeogcsDatum]->parts[kDatumSpheroid].get();
    const qv_struct_t* unit = projcs->parts[kProjcsUnit].get();
    const qv_struct_t* h = ParameterWithKey(*projcs, *s.method, "h");
    double height = h ? h->value[0] * unit->value[0] : 0.0;
    if (!(height > 0)) return false;
    s.reach = 0.99 * std::acos(sph->value[0] / (sph->value[0] + height)) / kRadiansPerDegree;
  }
  // A centre beyond any turn of the globe describes no place (and would make the edges of
  // the horizon too short to sample).
  return std::fabs(s.centralLongitude) <= kMaxLongitude && std::fabs(s.centreLatitude) <= 90.0;
}

bool Polar(const Setup& s) { return std::fabs(std::fabs(s.centreLatitude) - 90.0) <= kPolarTolerance; }

// ---- pole codes and flags ----

struct Description {
  int northLocation = QV_POLE_NOWHERE, northGeometry = QV_POLE_NONE;
  int southLocation = QV_POLE_NOWHERE, southGeometry = QV_POLE_NONE;
  int flags = 0;
};

Description Describe(const Setup& s) {
  Description d;
  auto both = [&](int location, int geometry) {
    d.northLocation = d.southLocation = location;
    d.northGeometry = d.southGeometry = geometry;
  };
  const int fullTurn = QV_PCSINFO_EDGE_DUPLICATED;
  const int vertical = QV_PCSINFO_CENTRAL_VERTICAL;
  switch (s.method->family) {
    case kCylindrical:
      d.flags = fullTurn | QV_PCSINFO_CONVEX_HULL | vertical;
      break;
    case kCylindricalFlat:
      both(QV_POLE_EDGE, QV_POLE_LINE);
      d.flags = fullTurn | QV_PCSINFO_CONVEX_HULL | QV_PCSINFO_ENTIRE_WORLD | vertical;
      break;
    case kTransverse:
      both(QV_POLE_EDGE, QV_POLE_POINT);
      d.flags = QV_PCSINFO_DENSIFY | vertical;
      break;
    case kConicOpen:
      if (s.coneSign > 0) {
        d.northLocation = QV_POLE_CENTRE;
        d.northGeometry = QV_POLE_POINT;
      } else {
        d.southLocation = QV_POLE_CENTRE;
        d.southGeometry = QV_POLE_POINT;
      }
      d.flags = fullTurn | QV_PCSINFO_DENSIFY | vertical;
      break;
    case kConicClosed:
      both(QV_POLE_EDGE, QV_POLE_CURVE);
      d.flags = fullTurn | QV_PCSINFO_ENTIRE_WORLD | QV_PCSINFO_DENSIFY | vertical;
      break;
    case kPseudoPointed:
    case kPseudoFlat:
      both(QV_POLE_EDGE, s.method->family == kPseudoPointed ? QV_POLE_POINT : QV_POLE_LINE);
      d.flags = fullTurn | QV_PCSINFO_ENTIRE_WORLD | QV_PCSINFO_DENSIFY | vertical;
      // Of these only the elliptical one bounds a convex region.
      if (std::string_view(s.method->proj) == "moll") d.flags |= QV_PCSINFO_CONVEX_HULL;
      break;
    case kAzimuthal: {
      d.flags = QV_PCSINFO_CONVEX_HULL | QV_PCSINFO_DENSIFY | vertical;
      if (Polar(s)) {
        bool north = s.centreLatitude > 0;
        (north ? d.northLocation : d.southLocation) = QV_POLE_CENTRE;
        (north ? d.northGeometry : d.southGeometry) = QV_POLE_POINT;
        d.flags |= fullTurn;
        break;
      }
      // A pole within the cap lies inside the plane's region with the meridians meeting
      // there, as at a polar aspect's centre: geometry can turn around it.
      if (90.0 - s.centreLatitude < s.reach) {
        d.northLocation = QV_POLE_CENTRE;
        d.northGeometry = QV_POLE_POINT;
      }
      if (90.0 + s.centreLatitude < s.reach) {
        d.southLocation = QV_POLE_CENTRE;
        d.southGeometry = QV_POLE_POINT;
      }
      if (d.northLocation || d.southLocation) d.flags |= fullTurn;
      break;
    }
    default:
      break;
  }
  return d;
}

// ---- geographic horizons, in degrees ----

struct Shape {
  bool rectangle = true;
  bool inclusive = true;
  int replicate = 0;
  std::vector<Point> points;  // rectangle: lower-left, upper-right; ring: closed
};

// The point at angular distance r (degrees) from (lon0, lat0) at azimuth az, on the sphere;
// the longitude is kept continuous about lon0.
Point Destination(double lon0, double lat0, double r, double az) {
  double phi = lat0 * kRadiansPerDegree, d = r * kRadiansPerDegree, a = az * kRadiansPerDegree;
  double sinLat = std::sin(phi) * std::cos(d) + std::cos(phi) * std::sin(d) * std::cos(a);
  sinLat = std::clamp(sinLat, -1.0, 1.0);
  double lat = std::asin(sinLat);
  double dLon = std::atan2(std::sin(a) * std::sin(d) * std::cos(phi),
                           std::cos(d) - std::sin(phi) * sinLat);
  return {lon0 + dLon / kRadiansPerDegree, lat / kRadiansPerDegree};
}

// Cosine of the angular distance between two points (degrees).
double CosDistance(double lon1, double lat1, double lon2, double lat2) {
  double p1 = lat1 * kRadiansPerDegree, p2 = lat2 * kRadiansPerDegree;
  return std::sin(p1) * std::sin(p2) +
         std::cos(p1) * std::cos(p2) * std::cos((lon2 - lon1) * kRadiansPerDegree);
}

// A ring about the centre, clockwise (azimuth rising: north, east, south, west).
std::vector<Point> CapRing(double lon0, double lat0, double r) {
  std::vector<Point> ring;
  const int steps = static_cast<int>(360.0 / kRingStep);
  for (int i = 0; i < steps; ++i) ring.push_back(Destination(lon0, lat0, r, i * kRingStep));
  ring.push_back(ring.front());
  return ring;
}

// The cap's edge where it holds one pole: for each longitude the latitude at which the
// meridian leaves the cap, found by bisection from the pole held (exactly one crossing: the
// meridian runs from inside to outside and meets the cap's circle at most twice).
double EdgeLatitude(double lon, double lon0, double lat0, double r, bool north) {
  double inside = north ? 90.0 : -90.0, outside = -inside;
  double cosR = std::cos(r * kRadiansPerDegree);
  for (int i = 0; i < 60; ++i) {
    double mid = 0.5 * (inside + outside);
    (CosDistance(lon, mid, lon0, lat0) >= cosR ? inside : outside) = mid;
  }
  return 0.5 * (inside + outside);
}

// A cap that holds one pole, as a band from that pole, clockwise.
std::vector<Point> PolarCapRing(double lon0, double lat0, double r, bool north) {
  std::vector<Point> edge;
  const int steps = static_cast<int>(360.0 / kRingStep);
  for (int i = 0; i <= steps; ++i) {
    double lon = lon0 - 180.0 + i * kRingStep;
    edge.push_back({lon, EdgeLatitude(lon, lon0, lat0, r, north)});
  }
  double pole = north ? 90.0 : -90.0;
  std::vector<Point> ring;
  if (north) {
    // Along the top eastwards, down, back west along the cap's edge.
    ring.push_back({lon0 - 180.0, pole});
    ring.push_back({lon0 + 180.0, pole});
    ring.insert(ring.end(), edge.rbegin(), edge.rend());
  } else {
    // Up the west side, east along the cap's edge, down, back west along the bottom.
    ring.insert(ring.end(), edge.begin(), edge.end());
    ring.push_back({lon0 + 180.0, pole});
    ring.push_back({lon0 - 180.0, pole});
  }
  ring.push_back(ring.front());
  return ring;
}

Shape Rectangle(double xmin, double ymin, double xmax, double ymax) {
  Shape shape;
  shape.points = {{xmin, ymin}, {xmax, ymax}};
  return shape;
}

Shape GeographicShape(const Setup& s) {
  const double c = s.centralLongitude;
  switch (s.method->family) {
    case kCylindrical:
      return Rectangle(c - 180.0, -s.reach, c + 180.0, s.reach);
    case kTransverse:
      return Rectangle(c - s.reach, -90.0, c + s.reach, 90.0);
    case kConicOpen:
      return s.coneSign > 0 ? Rectangle(c - 180.0, -s.reach, c + 180.0, 90.0)
                            : Rectangle(c - 180.0, -90.0, c + 180.0, s.reach);
    case kAzimuthal: {
      if (Polar(s)) {
        return s.centreLatitude > 0 ? Rectangle(c - 180.0, 90.0 - s.reach, c + 180.0, 90.0)
                                    : Rectangle(c - 180.0, -90.0, c + 180.0, -90.0 + s.reach);
      }
      Shape shape;
      shape.rectangle = false;
      const bool north = 90.0 - s.centreLatitude < s.reach;
      const bool south = 90.0 + s.centreLatitude < s.reach;
      if (north && south) {
        // The cap leaves out a smaller one about the antipode, which holds no pole.
        shape.inclusive = false;
        shape.replicate = QV_HORIZON_REPLICATE_WEST | QV_HORIZON_REPLICATE_EAST;
        shape.points = CapRing(c + 180.0, -s.centreLatitude, 180.0 - s.reach);
      } else if (north || south) {
        shape.points = PolarCapRing(c, s.centreLatitude, s.reach, north);
      } else {
        shape.points = CapRing(c, s.centreLatitude, s.reach);
      }
      return shape;
    }
    default:  // whole world
      return Rectangle(c - 180.0, -90.0, c + 180.0, 90.0);
  }
}

// Samples of the shape's edge, in degrees, no more than kSampleStep apart.
std::vector<Point> EdgeSamples(const Shape& shape) {
  std::vector<Point> corners = shape.points;
  if (shape.rectangle) {
    Point lo = shape.points[0], hi = shape.points[1];
    corners = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}, lo};
  }
  std::vector<Point> samples;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    Point a = corners[i], b = corners[i + 1];
    double length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    int steps = std::max(1, static_cast<int>(std::ceil(length / kSampleStep)));
    for (int k = 0; k < steps; ++k) {
      double t = static_cast<double>(k) / steps;
      samples.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  samples.push_back(corners.back());
  return samples;
}

// The projected horizon: the bounds of the edge's image, in the linear unit.
bool ProjectedBounds(const qv_struct_t& projcs, const Setup& s, double bounds[4]) {
  std::vector<Point> samples = EdgeSamples(GeographicShape(s));
  std::vector<qv_point_t> pts(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Latitudes exactly at a pole stay there; the edge of the plane is reached from inside.
    pts[i].x = samples[i].x / s.degreesPerUnit;
    pts[i].y = samples[i].y / s.degreesPerUnit;
  }
  Convert(&projcs, pts.data(), static_cast<int>(pts.size()), true);
  bounds[0] = bounds[1] = INFINITY;
  bounds[2] = bounds[3] = -INFINITY;
  bool any = false;
  for (const qv_point_t& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    any = true;
    bounds[0] = std::min(bounds[0], p.x);
    bounds[1] = std::min(bounds[1], p.y);
    bounds[2] = std::max(bounds[2], p.x);
    bounds[3] = std::max(bounds[3], p.y);
  }
  return any && bounds[0] < bounds[2] && bounds[1] < bounds[3];
}

// ---- records ----

qv_horizon_t* OneRecord(const std::vector<Point>& points, int kind, int inclusive, int replicate,
                        double scale) {
  std::unique_ptr<qv_point_t[]> pts(new qv_point_t[points.size()]);
  for (size_t i = 0; i < points.size(); ++i) pts[i] = {points[i].x * scale, points[i].y * scale};
  std::unique_ptr<qv_horizon_t[]> list(new qv_horizon_t[1]);
  list[0].count = 1;
  list[0].kind = kind;
  list[0].inclusive = inclusive;
  list[0].replicate = replicate;
  list[0].size = static_cast<int>(points.size());
  list[0].points = pts.release();
  return list.release();
}

template <class R, class F>
R* Guarded(F&& f) {
  return NoThrow<R*>(nullptr, std::forward<F>(f));
}

}  // namespace
}  // namespace qv

qv_pcsinfo_t* qv_pcsinfo_generate_extended(const qv_struct_t* projcs, int flags) {
  return qv::Guarded<qv_pcsinfo_t>([&]() -> qv_pcsinfo_t* {
    qv::Setup s;
    if (!qv::ReadSetup(projcs, s)) return nullptr;
    qv::Description d = qv::Describe(s);
    std::unique_ptr<qv_pcsinfo_t> info(new qv_pcsinfo_t);
    info->central_longitude = s.centralLongitude / s.degreesPerUnit;
    for (double& e : info->extent) e = NAN;
    info->poles = static_cast<unsigned char>(d.northLocation | d.northGeometry << 2 |
                                             d.southLocation << 4 | d.southGeometry << 6);
    info->flags = static_cast<unsigned char>(d.flags);
    if (flags == 1) {
      if (!qv::ProjectedBounds(*projcs, s, info->extent)) return nullptr;
      info->flags = static_cast<unsigned char>(info->flags | QV_PCSINFO_EXTENDED);
    }
    return info.release();
  });
}

void qv_pcsinfo_del(qv_pcsinfo_t* info) { delete info; }

qv_horizon_t* qv_horizon_pcs_generate(const qv_struct_t* projcs) {
  return qv::Guarded<qv_horizon_t>([&]() -> qv_horizon_t* {
    qv::Setup s;
    double b[4];
    if (!qv::ReadSetup(projcs, s) || !qv::ProjectedBounds(*projcs, s, b)) return nullptr;
    return qv::OneRecord({{b[0], b[1]}, {b[2], b[3]}}, QV_HORIZON_RECTANGLE, 1, 0, 1.0);
  });
}

qv_horizon_t* qv_generate_horizon(const qv_struct_t* projcs) {
  return qv::Guarded<qv_horizon_t>([&]() -> qv_horizon_t* {
    qv::Setup s;
    if (!qv::ReadSetup(projcs, s)) return nullptr;
    qv::Shape shape = qv::GeographicShape(s);
    return qv::OneRecord(shape.points, shape.rectangle ? QV_HORIZON_RECTANGLE : QV_HORIZON_POLYGON,
                         shape.inclusive ? 1 : 0, shape.replicate, 1.0 / s.degreesPerUnit);
  });
}

void qv_horizon_del(qv_horizon_t* list) {
  if (!list) return;
  int n = list[0].count;
  for (int i = 0; i < n; ++i) delete[] list[i].points;
  delete[] list;
}

// Buffers of points in geographic coordinates, as values. A point's buffer is the circle of the
// distance's radius about the centre of an azimuthal equidistant system centred on the point,
// densified as a circle there, with its vertices brought back to geographic coordinates. The
// azimuthal system is the reference; with no projection densification the same vertices come
// from the geodesic direct problem (each vertex at its radius along its azimuth), which makes
// no projection per point. Distances are metres; coordinates are in the geographic system's
// own angular unit and prime meridian.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "vexa/platform/windows.h"
#include "vexa/wks.h"

struct qv_struct_t;
struct ISpatialReference;

namespace KOVA {

// A spheroid is earth-like when its flattening is below 1/290.
inline constexpr double c_GeoBufferEarthlikeFlattening = 1.0 / 290;
bool g_GeoBufferEarthlike(double flattening);
// The largest distance a point's buffer is built for: pi a (1 - f - 1/720).
double g_GeoBufferMaxDistance(double semiMajorAxis, double flattening);

// What a point's buffer of a distance becomes on a spheroid: a circle of `distance`, or, past
// the maximum, the whole horizon (earth-like spheroids) or the circle of the maximum (others).
struct GeoBufferPlan {
  double distance = 0;
  bool wholeHorizon = false;
};
GeoBufferPlan g_GeoBufferPlan(double semiMajorAxis, double flattening, double distance);

// The circle of radius distance about (0, 0) of the azimuthal system as the polygon's circle
// densifies: clockwise from (0, distance), closed, within min(0.01 distance, 0.5) metres.
// E_INVALIDARG for a distance that is not finite and positive; E_OUTOFMEMORY.
HRESULT g_GeoBufferTemplate(double distance, std::vector<WKSPoint>& ring);

// The horizon's rectangle as a closed clockwise ring from (XMin, YMin).
void g_GeoBufferHorizonRing(const WKSEnvelope& horizon, std::vector<WKSPoint>& ring);

// Where a point of an outline's plane lies on the spheroid: false when it cannot be placed.
using GeoBufferPlacer = std::function<bool(const WKSPoint& plane, WKSPoint& geo)>;

// An outline ring that goes once around a pole, as the region on its right: its longitudes run
// once across the horizon, so it is cut at the horizon's edge meridian (one vertex placed there
// on the outline, found along the chord of the plane, or along the circle about the plane's
// centre when `polar`) and closed along that meridian and the pole's parallel, clockwise.
// plane and geo are the ring's vertices (closed) in its plane and on the spheroid. S_FALSE, geo
// untouched, for a ring that goes around no pole; E_FAIL when the edge vertex cannot be placed.
HRESULT g_GeoBufferPoleForm(const std::vector<WKSPoint>& plane, std::vector<WKSPoint>& geo, bool polar,
                            const WKSEnvelope& horizon, const GeoBufferPlacer& place);

// Whether a closed ring of the plane winds around p.
bool g_GeoBufferRingHolds(const std::vector<WKSPoint>& ring, const WKSPoint& p);

// The pieces of a closed ring that goes around no pole but crosses the horizon's edge meridian,
// each brought within the horizon and closed along the meridian, the crossings placed on the
// outline as for the pole form. A ring within the horizon, shifted whole by turns if need be,
// is one piece. E_FAIL when a crossing cannot be placed.
HRESULT g_GeoBufferSeamPieces(const std::vector<WKSPoint>& plane, const std::vector<WKSPoint>& geo, bool polar,
                              const WKSEnvelope& horizon, const GeoBufferPlacer& place,
                              std::vector<std::vector<WKSPoint>>& pieces);

// The azimuthal equidistant plane about one centre (metres), for lines and areas buffered there.
class GeoBufferPlane {
 public:
  GeoBufferPlane() = default;
  ~GeoBufferPlane();
  GeoBufferPlane(const GeoBufferPlane&) = delete;
  GeoBufferPlane& operator=(const GeoBufferPlane&) = delete;

  bool Ready() const { return m_projcs != nullptr; }
  // Paths (or rings) in geographic coordinates, part by part, into the plane: each edge, a
  // straight line of the geographic system, cut until the plane's chords stay within tolerance
  // (metres) of it. E_FAIL when a vertex cannot be placed; E_OUTOFMEMORY.
  // geoPoints, when given, receives each plane vertex's place on the spheroid.
  HRESULT ToPlane(const std::vector<int32_t>& starts, const std::vector<double>& xy, double tolerance,
                  std::vector<int32_t>& planeStarts, std::vector<double>& planeXY,
                  std::vector<WKSPoint>* geoPoints = nullptr) const;
  // Rings of the plane back into geographic coordinates, in place: with densification > 0 every
  // chord first cut into pieces no longer than that (metres); longitudes kept within a half
  // turn of the centre's. E_FAIL when a vertex cannot be placed; E_OUTOFMEMORY.
  // planePoints, when given, receives the cut points of the plane (xy's vertices before placing).
  HRESULT FromPlane(std::vector<int32_t>& starts, std::vector<double>& xy, double densification,
                    std::vector<WKSPoint>* planePoints = nullptr) const;
  // One point of the plane on the spheroid, its longitude within a half turn of the centre's.
  bool Inverse(const WKSPoint& plane, WKSPoint& geo) const;
  // One point of the spheroid in the plane.
  bool Forward(WKSPoint& p) const;
  double HalfTurn() const { return m_halfTurn; }
  // v (on the spheroid) moved along its geodesic from `from` to the distance (metres) from it.
  bool ToDistance(const WKSPoint& from, double distance, WKSPoint& v) const;
  // The azimuth (radians) at `from` of the edge to `to`, straight in the geographic system.
  bool Tangent(const WKSPoint& from, const WKSPoint& to, double& azimuth) const;
  // The azimuth (radians) of the geodesic from one point to another; false when they coincide.
  bool Azimuth(const WKSPoint& from, const WKSPoint& to, double& azimuth) const;
  // The point at the distance from `from` along the azimuth, its longitude near `near`'s.
  bool Along(const WKSPoint& from, double azimuth, double distance, double near, WKSPoint& v) const;

 private:
  friend class GeoBufferAzimuthal;
  qv_struct_t* m_projcs = nullptr;
  double m_x = 0;
  double m_halfTurn = 0;
  double m_axis = 0;
  double m_e2 = 0;
};

// The input vertices an outline of the plane was made about: an outline vertex lies at the
// distance from the one it was offset from (the nearest), and goes back to the spheroid at that
// distance from its place there, which the plane's distortion alone would miss.
class GeoBufferGenerators {
 public:
  // The input's vertices in the plane and on the spheroid, index for index; d the distance.
  // starts: the input's parts; a part ending on its first vertex is a ring.
  GeoBufferGenerators(const std::vector<int32_t>& starts, const std::vector<double>& planeXY,
                      const std::vector<WKSPoint>& geo, double d);
  // The input vertex nearest to p when p lies within slack of the distance from it; -1 else.
  int64_t Nearest(const WKSPoint& p, double slack) const;
  // p of the plane on the spheroid: radially onto the circle of its input vertex (within slack)
  // and from that vertex's place by the distance; elsewhere as the plane places it.
  bool Place(const GeoBufferPlane& plane, const WKSPoint& p, double slack, WKSPoint& geo) const;
  // The outline's vertices (plane and spheroid, index for index) that lie on the distance from
  // an input vertex, moved on the spheroid to exactly the distance from it; those where two
  // offsets cross, to where they cross on the spheroid.
  // starts: the outline's parts (of cut and xy).
  void Snap(const GeoBufferPlane& plane, const std::vector<int32_t>& starts, const std::vector<WKSPoint>& cut,
            std::vector<double>& xy) const;

 private:
  int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / m_cell)); }
  // v at the distance from input vertex k, its direction turned off the vertex's edges to at
  // least a right angle, so that the vertex is what is nearest to it.
  bool FromVertex(const GeoBufferPlane& plane, size_t k, WKSPoint& v) const;
  // Snap for outline vertex i at p of the plane; made: the input vertex p lies at the distance
  // from, ma and mb those of the nearest such outline vertices before and after it (-1 none).
  void SnapOne(const GeoBufferPlane& plane, const WKSPoint& p, int64_t made, int64_t ma, int64_t mb, double slack,
               std::vector<double>& xy, size_t i) const;
  // An offset curve on the spheroid, its points by a parameter: of the edge a to b on its left
  // or right (the parameter along the edge; s that of the plane's point), or the circle about
  // vertex a (the azimuth).
  struct Curve {
    size_t a, b;
    bool edge, left;
    double s;
  };
  bool OnCurve(const GeoBufferPlane& plane, const Curve& c, double s, WKSPoint& v) const;
  // Whether the azimuth from vertex k is a right angle or more off each of its corner's edges.
  bool Open(const GeoBufferPlane& plane, size_t k, double azimuth) const;
  // Where two offset curves cross on the spheroid, starting from their crossing p in the plane;
  // v (in: the point as the plane places it) the crossing, its longitude near v's. False when
  // the steps do not meet or meet where another part of the input lies nearer.
  bool Crossing(const GeoBufferPlane& plane, const Curve& first, const Curve& second, const WKSPoint& p,
                WKSPoint& v) const;
  // f(vertex, neighbour) for the edges of every vertex at k's place.
  template <class F>
  void ForEachEdge(size_t k, F&& f) const {
    size_t at = k;
    do {
      for (int64_t n : {m_after[at], m_before[at]})
        if (n >= 0) f(at, static_cast<size_t>(n));
      at = static_cast<size_t>(m_twin[at]);
    } while (at != k);
  }
  std::vector<int64_t> m_before, m_after;  // each vertex's neighbours along its part, -1 none
  std::vector<int64_t> m_twin;             // the next vertex at the same place, itself if none
  const std::vector<double>& m_plane;
  const std::vector<WKSPoint>& m_geo;
  double m_d;
  double m_cell;
  std::vector<std::pair<std::pair<int64_t, int64_t>, int32_t>> m_sorted;
};

// The azimuthal system of one geographic system, recentred on each point it places a template
// about. Made again when asked for another geographic system.
class GeoBufferAzimuthal {
 public:
  GeoBufferAzimuthal() = default;
  ~GeoBufferAzimuthal();
  GeoBufferAzimuthal(const GeoBufferAzimuthal&) = delete;
  GeoBufferAzimuthal& operator=(const GeoBufferAzimuthal&) = delete;

  // Takes the geographic system (a copy is kept) unless an equal one is already held.
  // E_INVALIDARG for a definition that is no geographic system or has no usable spheroid or
  // angular unit; E_OUTOFMEMORY.
  HRESULT Prepare(const qv_struct_t* geogcs);
  // The same for a run's spatial reference: E_INVALIDARG unless it is this library's
  // geographic coordinate system with a definition.
  HRESULT Prepare(ISpatialReference* sr);
  bool IsFor(const qv_struct_t* geogcs) const;

  double SemiMajorAxis() const { return m_axis; }
  double Flattening() const { return m_flattening; }
  double RadiansPerUnit() const { return m_radiansPerUnit; }

  // The template's vertices about the point (x, y) in geographic coordinates, longitudes kept
  // within a half turn of x so that a ring across the antimeridian stays one ring. With
  // densification > 0 every chord is first cut into pieces no longer than that (metres) in the
  // azimuthal plane, and the azimuthal system places them; with 0, `direct` chooses the
  // geodesic direct problem over the azimuthal system. E_FAIL when a vertex cannot be placed.
  // planeRing, when given, receives the ring's points in the azimuthal plane (the template's,
  // cut).
  HRESULT Place(const std::vector<WKSPoint>& templ, double x, double y, double densification, bool direct,
                std::vector<WKSPoint>& ring, std::vector<WKSPoint>* planeRing = nullptr) const;
  // One point of the azimuthal plane about (x, y) on the spheroid, as Place puts it.
  bool PlaceOne(const WKSPoint& plane, double x, double y, bool direct, WKSPoint& geo) const;
  // The azimuthal plane centred on (x, y). E_FAIL when the system cannot be made.
  HRESULT Plane(double x, double y, GeoBufferPlane& plane) const;

 private:
  HRESULT PlaceAzimuthal(std::vector<WKSPoint>& points, double x, double y) const;
  HRESULT PlaceDirect(std::vector<WKSPoint>& points, double x, double y) const;
  qv_struct_t* System(double x, double y) const;

  qv_struct_t* m_geogcs = nullptr;
  double m_axis = 0;
  double m_flattening = 0;
  double m_radiansPerUnit = 0;
};

}  // namespace KOVA

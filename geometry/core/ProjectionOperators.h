// Moving coordinates between spatial references: the point-array projection that points,
// multipoints and envelopes end in, the default geographic transformation, units per meter,
// the envelope split at a longitude window and the poles of a projected system in a box.
// The geometry environment object offers these statics to clients; they live in geometry/core, the
// lowest folder of the geometries that call them, and reach the polycurve classes above it only by
// class identifier and interfaces.
#pragma once

#include <vector>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/GeographicParams.h"
#include "obcore/wks.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/transformation.h"

namespace KOVA {

// Projection hint bits.
enum : LONG {
  c_HintClipSource = 1,       // projected source: keep the points inside its horizon
  c_HintClipTarget = 2,       // projected target: wrap into its geographic horizon, keep inside
  c_HintDefaultTransform = 4, // look up the default geographic transformation
  c_HintNothing = 16          // the whole value: leave the points alone
};

// Pole bits of the pole helpers.
enum : int { c_NorthPoleBit = 1, c_SouthPoleBit = 2 };

// A horizon as a coordinate system reports it, read once: its envelope and, when it has one,
// the rings of its polygon (even-odd rule), which then decide.
class HorizonArea {
 public:
  // Reads the rings of polygon (may be null); an unreadable polygon leaves the envelope alone.
  void Load(const WKSEnvelope& envelope, VARIANT_BOOL keepInside, IGeometry* polygon);
  bool Keeps(const WKSPoint& p) const;
  bool HasPolygon() const { return !m_starts.empty(); }
  const WKSEnvelope& Envelope() const { return m_envelope; }

 private:
  bool InRings(const WKSPoint& p) const;

  WKSEnvelope m_envelope{};
  bool m_keepInside = true;
  std::vector<WKSPoint> m_points;
  std::vector<size_t> m_starts;  // ring i runs from m_starts[i] to m_starts[i + 1] (or the end)
};

// One projection between two spatial references, resolved once and then run over any number
// of point arrays: the classification of both sides, the geographic transformation, the
// horizons and the longitude windows.
class PointProjectionPlan {
 public:
  // Never fails: what cannot be resolved leaves the coordinates as they are, as the point
  // projection does.
  void Prepare(ISpatialReference* from, ISpatialReference* to, kovaTransformDirection direction,
               ITransformation* transformation, LONG hint);
  // Nothing to do: the coordinates stay as they are.
  bool IsIdentity() const { return m_identity; }
  // The array form: points kept by the horizon clips move to the front in their order; the
  // count left comes back, 0 when the projection failed or nothing was kept.
  LONG RunArray(LONG count, WKSPoint* points, bool wrapLongitudes) const;
  // Each point keeps its own outcome, as if it were projected alone: a point that is not
  // finite, lies outside a clipped horizon or cannot be converted becomes NaN; the others
  // are projected. Answers the number of points kept.
  LONG RunEach(LONG count, WKSPoint* points, bool wrapLongitudes) const;

  IProjectedCoordinateSystem4* SourcePCS() const { return m_sourcePcs.Get(); }
  IProjectedCoordinateSystem4* TargetPCS() const { return m_targetPcs.Get(); }
  IGeographicCoordinateSystem2* SourceGCS() const { return m_sourceGcs.Get(); }
  IGeographicCoordinateSystem2* TargetGCS() const { return m_targetGcs.Get(); }
  ITransformation* Transformation() const { return m_transformation.Get(); }
  kovaTransformDirection Direction() const { return m_direction; }
  // True when a default lookup ran and found no datum transformation to apply.
  bool DatumFree() const { return m_datumFree; }
  // The factor that scales angles between the two geographic systems when no transformation
  // object carries it (1 when none is needed).
  double UnitScale() const { return m_unitScale; }
  // Applies the geographic transformation (or the unit scale) in place.
  void TransformGeographic(LONG count, WKSPoint* points) const;

 private:
  void WrapTarget(LONG count, WKSPoint* points) const;

  bool m_identity = true;
  LONG m_hint = 0;
  ComPtr<IProjectedCoordinateSystem4> m_sourcePcs;
  ComPtr<IProjectedCoordinateSystem4> m_targetPcs;
  ComPtr<IGeographicCoordinateSystem2> m_sourceGcs;
  ComPtr<IGeographicCoordinateSystem2> m_targetGcs;
  ComPtr<ITransformation> m_transformation;
  kovaTransformDirection m_direction = kovaTransformForward;
  bool m_datumFree = false;
  double m_unitScale = 1;
  double m_inverseShift = 0;  // central longitude - half turn of a projected source
  HorizonArea m_sourceHorizon;
  bool m_clipSource = false;
  HorizonArea m_targetHorizon;
  bool m_clipTarget = false;
  double m_targetHalfTurn = 180;
  double m_targetLeft = 0;
};

// What a point set's projection from one reference into another does: nothing (one object),
// a change of label only (no reference on a side, or equal references), or a projection.
enum class PointValuesMove { Same, Relabel, Project };
PointValuesMove g_PointValuesMove(ISpatialReference* from, ISpatialReference* to);
// The coordinates of a point set projected as their collection projects them: each point
// keeps its own outcome, NaN where it is lost. False when the plan leaves them as they are.
bool g_ProjectPointValues(ISpatialReference* from, ISpatialReference* to, kovaTransformDirection direction,
                          IUnknown* transformation, LONG hint, LONG count, WKSPoint* points);

// Or-s into location and geometry the bits of the poles of pcs a projection must watch (a pole
// that is a point, or the centre of a polar aspect) that lie in box and for which
// inside(pole) holds.
template <class Inside>
void g_CollectPoles(IProjectedCoordinateSystem4* pcs, const WKSEnvelope& box, Inside inside, int& location,
                    int& geometry) {
  for (int bit : {c_NorthPoleBit, c_SouthPoleBit}) {
    kovaSRPoleGeometry g = kovaSRPoleNone;
    kovaSRPoleLocation l = kovaSRPoleOutside;
    WKSPoint pole{NumericConstants::TheNaN, NumericConstants::TheNaN};
    if (bit == c_NorthPoleBit) {
      pcs->GetNorthPoleGeometry(&g);
      pcs->GetNorthPoleLocation(&l);
    } else {
      pcs->GetSouthPoleGeometry(&g);
      pcs->GetSouthPoleLocation(&l);
    }
    if (g != kovaSRPolePoint && l != kovaSRPoleCenter) continue;
    HRESULT hr = bit == c_NorthPoleBit ? pcs->GetNorthPole(&pole) : pcs->GetSouthPole(&pole);
    if (FAILED(hr) || !WKS::ContainsPoint(box, pole) || !inside(pole)) continue;
    if (g == kovaSRPolePoint) geometry |= bit;
    if (l == kovaSRPoleCenter) location |= bit;
  }
}

// An envelope horizon h made ready for the clip of a geometry in whole-turn copies kFirst to
// kLast: with widen (a projected target) a horizon a turn wide or more becomes one copy wide
// enough for any geometry; latitude edges at a pole are pushed past it by t; and box is the
// horizon whose containment leaves a geometry alone, its longitude edges within t of the half
// turn snapped beyond it.
inline void g_PrepareEnvelopeHorizon(WKSEnvelope& h, WKSEnvelope& box, double& kFirst, double& kLast, double half,
                                     double t, bool widen) {
  const double F = 2 * half, q = half / 2;
  if (widen && WKS::Width(h) >= F) {
    h.XMin = -10 * F;
    h.XMax = 10 * F;
    kFirst = kLast = 0;
  }
  if (h.YMax > q - t) h.YMax = q + t;
  if (h.YMin < t - q) h.YMin = -q - t;
  box = h;
  if (half - t < box.XMax && box.XMax < half + t) box.XMax = half + t;
  if (-half - t < box.XMin && box.XMin < t - half) box.XMin = -half - t;
}

struct GeometryEnvironmentStatics {
  // Projects count points in place from one spatial reference to another; the number of
  // points left, 0 when the projection failed or the horizon clips kept nothing.
  static LONG s_ProjectWKSPoints(ISpatialReference* from, ISpatialReference* to, kovaTransformDirection direction,
                                 ITransformation* transformation, LONG count, WKSPoint* points, LONG hint,
                                 bool wrapLongitudes);
  // The registered default transformation between two geographic systems: S_OK with one,
  // S_FALSE without; without one, systems whose angular units differ get a planar affine
  // transformation that scales between the units (still S_FALSE: no datum shift).
  static HRESULT s_GetDefaultGeoTransforms(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to,
                                           ITransformation** transformation, kovaTransformDirection* direction);
  // Coordinate units per meter; 1 and *unitsUnknown true for anything but a coordinate system.
  static double s_UnitsPerMeter(ISpatialReference* spatialReference, bool* unitsUnknown);
  // Splits a geographic envelope at the edges of the system's longitude window into one or
  // two pieces (room for two); answers how many, 0 for an envelope that is empty or not finite.
  static int s_ClipToGCSHorizon(WKSEnvelope envelope, IGeographicCoordinateSystem2* gcs, WKSEnvelope* pieces);
  // The poles of the projected system inside the envelope: by location (centre of a polar
  // aspect) and by geometry (a point). Always S_OK.
  static HRESULT s_PolesInEnvelope(const WKSEnvelope* envelope, IProjectedCoordinateSystem4* pcs, int* byLocation,
                                   int* byGeometry);

  // ---- HorizonClips.cpp: the horizon clips and pole helpers of polylines and polygons ----
  // How a geometry and the horizon of its projected system relate after the clip.
  enum PoPbRelationEnum : int {
    c_PoPbDisjoint = 0,   // nothing lay inside; the geometry was emptied
    c_PoPbCrosses = 1,    // the geometry crossed the horizon's boundary; it was clipped
    c_PoPbInside = 2,     // the geometry lay inside; unchanged
    c_PoPbCovers = 3      // the geometry covered the horizon; it became the horizon
  };
  // Clips a polyline or polygon in geographic coordinates, in place, to the geographic horizon
  // of pcs or, without pcs, to the horizon of gcs, copy by copy across whole turns; the cut
  // edges are densified every densifyStep degrees. The thread's half turn and angular
  // tolerance are the horizon system's while the clip runs; the caller's come back when it
  // returns. VX_S_OUTSIDE_HORIZON when an envelope horizon left nothing; emptied with S_OK
  // when no copy of a horizon polygon meets it. A horizon polygon that must be intersected
  // with the geometry answers E_NOTIMPL and leaves it as it was. clipped may be null.
  static HRESULT s_ClipToGCSHorizon(IGeometry3* geometry, IGeographicCoordinateSystem2* gcs,
                                    IProjectedCoordinateSystem2* pcs, double densifyStep, bool* clipped);
  // Clips a geometry in its own projected system to that system's horizon. An envelope clipped
  // by a horizon polygon gives its result in polygonResult (*resultInGeometry false). Both
  // out-pointers may be null. E_FAIL when the geometry's reference is not projected; a
  // polyline or polygon that a horizon polygon cuts answers E_NOTIMPL, unchanged.
  static HRESULT s_ClipToPCSHorizon(IGeometry* geometry, IGeometry* polygonResult, bool* resultInGeometry,
                                    PoPbRelationEnum* relation);
  // Removes a small square around each pole in poles (pole bits) from the geometry. Squares
  // that miss the geometry's extent change nothing (S_OK); one that meets it needs the
  // difference of polygons: E_NOTIMPL, the geometry unchanged.
  static HRESULT s_CutPoleNeighborhood(IGeometry* geometry, int poles);
  // The poles of the projected system inside a ring of the polygon, by location and by
  // geometry (pole bits). Always S_OK. Defined in geometry/polycurves/PolesInPolygon.cpp: it
  // runs the polycurves' containment test, and only the polycurves call it.
  static HRESULT s_PolesInPolygon(IGeometry* polygon, IProjectedCoordinateSystem4* pcs, int* byLocation,
                                  int* byGeometry);
  // ---- end HorizonClips.cpp ----
};


}  // namespace KOVA

// The polyline's and polygon's projection: the order of the horizon, pole, window,
// transformation and point steps, and their result codes.
//
// Every step that can fail runs after a copy of the representation was taken: a failed clip, a
// failed or partial projection and a collaborator that is not built yet put the copy back (its
// mode, stored box, ranges and spatial reference with it, nothing allocated on the way), so a
// failure never leaves a half-moved geometry behind. A geometry that a horizon leaves nothing
// of becomes empty: that is a result, not a failure.
#include <cmath>
#include <new>
#include <utility>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "obcore/wks.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNoGeographicSystem = 280, c_msgNotFinite = 329, c_msgProjectionFailed = 482 };
// c_HintSameToo is tested as a bit, but Run compares the whole hint with c_HintExplore. A hint of
// 8 explores; 8 | 32 = 40 does not, and then only brings in the target clip.
enum : LONG { c_HintExplore = 8, c_HintSameToo = 32 };
// 89.9 degrees as a share of the half turn: beyond it a datum shift runs near a pole.
constexpr double c_NearPoleShare = 0.49944444444444447;

// Turns the two clip flags into the answer of an exploring call. Emptied and the target steps use
// it in place of their own result code, so a caller that explores learns which horizon cut the
// geometry.
HRESULT ExploreResult(bool geographic, bool projected) {
  if (geographic && projected) return VX_S_CLIPPED_BOTH;
  if (geographic) return VX_S_CLIPPED_GEOGRAPHIC;
  if (projected) return VX_S_CLIPPED_PROJECTED;
  return S_OK;
}

// Run needs this check before SourceGeographic, which divides envelope distances by the full turn
// to count whole turns. An infinite or NaN bound would make that count, and the move built on it,
// meaningless.
bool Finite(const WKSEnvelope& e) {
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

// The geographic system of a coordinate system: itself, or a projected system's part.
ComPtr<IGeographicCoordinateSystem2> GeographicOf(ISpatialReference* sr, IProjectedCoordinateSystem5* pcs) {
  // The projected system wins when there is one; otherwise sr itself is asked. The result stays
  // null when neither gives a geographic system, and Run refuses the projection in that case.
  ComPtr<IGeographicCoordinateSystem2> gcs;
  if (pcs) {
    ComPtr<IGeographicCoordinateSystem> g;
    if (SUCCEEDED(pcs->get_GeographicCoordinateSystem(g.Address())) && g) gcs.QueryFrom(g.Get());
  } else if (sr) {
    gcs.QueryFrom(sr);
  }
  return gcs;
}

// Pole bits whose code in the projected system passes the test.
template <class Code, class Test>
int PoleMask(IProjectedCoordinateSystem5* pcs, HRESULT (IProjectedCoordinateSystem4::*north)(Code*),
             HRESULT (IProjectedCoordinateSystem4::*south)(Code*), Test test) {
  // Asks the north getter, then the south one, and sets a bit only where the query succeeds and
  // the code passes the test, so a failed query counts as no pole. With the area test, north
  // kovaSRPoleNone and south kovaSRPolePoint give c_NorthPoleBit alone. The code is reset between
  // the queries so that the north value cannot stand in for the south one.
  int mask = 0;
  Code code{};
  if (SUCCEEDED((pcs->*north)(&code)) && test(code)) mask |= c_NorthPoleBit;
  code = Code{};
  if (SUCCEEDED((pcs->*south)(&code)) && test(code)) mask |= c_SouthPoleBit;
  return mask;
}

bool Answers(HRESULT (IProjectedCoordinateSystem4::*query)(VARIANT_BOOL*), IProjectedCoordinateSystem5* pcs) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  // S_OK alone means yes. S_FALSE and failures both mean no, and the flag the query writes is not
  // looked at.
  return (pcs->*query)(&answer) == S_OK;
}

// An envelope object over box in sr (null on no memory).
ComPtr<IEnvelope> MakeEnvelope(const WKSEnvelope& box, ISpatialReference* sr) {
  // A null result is the only sign of failed allocation, so each caller must test it before use
  // and turn it into E_OUTOFMEMORY. The box is copied to a local because PutWKSCoords gets a
  // non-const pointer.
  ComPtr<IEnvelope> e;
  try {
    e.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
  } catch (const std::bad_alloc&) {
    return e;
  }
  WKSEnvelope copy = box;
  e->PutWKSCoords(&copy);
  e->putref_SpatialReference(sr);
  return e;
}

// A representation copy that the projection may put back; released unless taken.
class KeptRepresentation {
 public:
  KeptRepresentation() = default;
  KeptRepresentation(const KeptRepresentation&) = delete;
  KeptRepresentation& operator=(const KeptRepresentation&) = delete;
  ~KeptRepresentation() { reset(nullptr); }
  // Owns one reference to the copy: a new value or the destructor gives the old one back through
  // InternalRelease. release() hands that reference to the caller and leaves null behind, so the
  // destructor then does nothing. Copying is deleted because two holders would release the same
  // reference twice.
  void reset(PolycurveRepresentation* copy) {
    if (m_copy) m_copy->InternalRelease();
    m_copy = copy;
  }
  PolycurveRepresentation* release() { return std::exchange(m_copy, nullptr); }
  explicit operator bool() const { return m_copy != nullptr; }

 private:
  PolycurveRepresentation* m_copy = nullptr;
};

// One projection of a facade: the steps share these values.
class PolyProjection {
 public:
  PolyProjection(PolyBase& self, ProjectionValuesScope& values) : m_self(self), m_values(values) {}

  HRESULT Run(ISpatialReference* target, kovaTransformDirection direction, IUnknown* transformation,
              VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation, LONG hint);

 private:
  IGeometry5* Geometry() { return static_cast<IGeometry5*>(&m_self); }
  // A failed query counts as empty, so Run then only assigns the reference and the clip steps go
  // to Emptied.
  bool IsEmpty() {
    VARIANT_BOOL empty = VARIANT_TRUE;
    return FAILED(m_self.get_IsEmpty(&empty)) || empty != VARIANT_FALSE;
  }
  // m_envelope is a cached box that the steps read for their decisions, so it has to be refreshed
  // after a step that changes vertices and before the next one that reads it. It starts from the
  // empty box so that the old extent does not survive.
  void RefreshEnvelope() {
    m_envelope = WKS::EmptyEnvelope();
    m_self.QueryWKSEnvelope(&m_envelope);
  }
  // Keeps a copy of the representation (its mode, stored box and ranges, spatial reference)
  // to put back on a failure.
  HRESULT KeepOriginal() {
    // Must run before SwitchRepresentation and before the first step that changes vertices, since
    // Restore can only go back to the state copied here. A BuildFailure thrown while copying
    // becomes its own HRESULT; at that point nothing has been changed that needs putting back.
    return vxGuard(&m_self, IID_IGeometry, [&]() -> HRESULT {
      try {
        m_original.reset(m_self.CopyRepresentation());
      } catch (const EditPolyBase::BuildFailure& failure) {
        return failure.hr;
      }
      return S_OK;
    });
  }
  // The geometry as it was, put back without allocating anything; hr (and its error record)
  // stays the answer.
  HRESULT Restore(HRESULT hr) {
    // Steps end with "return Restore(...)", and m_done tells the calling step to stop as well. The
    // copy is handed over, so it can be put back once only; the ring orientation set for the
    // projection goes with it.
    m_done = true;
    if (m_original) m_self.TakeBackRepresentation(m_original.release());
    m_self.DeleteRingOrientation();
    return hr;
  }
  // A horizon or window left nothing: the geometry becomes empty in the target reference.
  HRESULT Emptied(HRESULT hr) {
    // Sets m_done like Restore but keeps the emptied geometry. Its answer is often S_OK, so
    // callers must look at m_done, not at the result code, to know that the projection has ended.
    // If the target reference cannot be assigned, that failure is the answer.
    m_done = true;
    m_self.SetEmpty();
    m_self.DeleteRingOrientation();
    const HRESULT assigned = m_self.putref_SpatialReference(m_target);
    if (FAILED(assigned)) return assigned;
    return m_explore ? ExploreResult(m_geographicClip, m_projectedClip) : hr;
  }
  HRESULT Densify(double maxSegmentLength, double maxDeviation, bool byAngle) {
    return m_self.OnEdit([&](EditPolyBase* e) {
      return byAngle ? e->DensifyByAngle(maxSegmentLength, maxDeviation) : e->Densify(maxSegmentLength, maxDeviation);
    });
  }
  // Whether every vertex has finite coordinates; read in blocks, so that no copy is made.
  bool VerticesFinite() {
    // A count or block that cannot be read answers true, so only a vertex actually seen as
    // infinite or NaN makes it false. Blocks hold up to 256 points: 600 vertices are read as 256,
    // 256 and 88.
    LONG n = 0;
    if (FAILED(m_self.get_PointCount(&n))) return true;
    WKSPoint block[256];
    for (LONG at = 0; at < n; at += 256) {
      const LONG k = n - at < 256 ? n - at : 256;
      if (FAILED(m_self.QueryWKSPoints(at, k, block))) return true;
      for (LONG i = 0; i < k; ++i)
        if (!std::isfinite(block[i].X) || !std::isfinite(block[i].Y)) return false;
    }
    return true;
  }
  // The known-simple mark is cleared first because it may still be set from an earlier step; Run
  // sets it after the datum transformation.
  HRESULT SimplifyNotKnownSimple() {
    m_self.put_IsKnownSimple(VARIANT_FALSE);
    return m_self.Simplify();
  }

  // Run calls one source step, then the datum transformation, then one target step. A source step
  // sets wholeWorld when the geometry covers the whole world; its vertices then stay where they
  // are, the transformation is skipped, and the target step builds the target's own horizon
  // instead.
  HRESULT SourceProjected(bool& wholeWorld);
  HRESULT SourceGeographic(bool& wholeWorld);
  HRESULT TargetGeographic(bool wholeWorld);
  HRESULT TargetProjected(bool wholeWorld);
  bool CrossesCentralLongitude();
  HRESULT ClipToGeographicHorizon(IGeographicCoordinateSystem2* gcs, IProjectedCoordinateSystem2* pcs, double step);

  PolyBase& m_self;
  ProjectionValuesScope& m_values;
  // Borrowed from the caller for the length of Run, with no reference held, unlike m_source.
  ISpatialReference* m_target = nullptr;
  ComPtr<ISpatialReference> m_source;
  KeptRepresentation m_original;
  ComPtr<IProjectedCoordinateSystem5> m_pcs, m_targetPcs;
  ComPtr<IGeographicCoordinateSystem2> m_gcs, m_targetGcs;
  ComPtr<ITransformation> m_transformation;
  kovaTransformDirection m_direction = kovaTransformForward;
  bool m_done = false;  // a step ended the projection (restored or emptied)
  bool m_polygon = false;
  bool m_explore = false;
  bool m_clipSource = false;
  bool m_clipTarget = false;
  bool m_geographicClip = false;
  bool m_projectedClip = false;
  bool m_crosses = false;
  // Half turns and tolerances in each side's own angular unit: a half turn is 180 in degrees and
  // 200 in gradians. Pole latitudes and steps are taken as fractions of it, so the code does not
  // assume degrees.
  double m_h = 180, m_t = 0, m_targetH = 180, m_targetT = 0;
  // Central longitudes of the two sides. m_targetC is kept in the source's angular unit, because
  // SourceGeographic compares it with source coordinates.
  double m_c = 0, m_targetC = 0;
  // Pole bits by how the target draws the pole: area poles are those with kovaSRPoleNone or
  // kovaSRPoleCurve, line poles those with kovaSRPolePoint. Both stay 0 for a geographic target.
  int m_targetAreaPoles = 0, m_targetLinePoles = 0;
  int m_insideLocation = 0, m_insideLine = 0, m_locationPoles = 0;
  // Changed only by the source horizon clip. With a geographic source, or without that clip, it
  // stays c_PoPbInside, so the tests for Crosses and Covers further on fail.
  GeometryEnvironmentStatics::PoPbRelationEnum m_relation = GeometryEnvironmentStatics::c_PoPbInside;
  WKSEnvelope m_envelope = WKS::EmptyEnvelope();
};

HRESULT PolyProjection::Run(ISpatialReference* target, kovaTransformDirection direction, IUnknown* transformation,
                            VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation, LONG hint) {
  m_target = target;
  m_direction = direction;
  // Zero asks for the thread's default length. Densification is therefore off only when that
  // default and maxDeviation are zero too.
  if (maxSegmentLength == 0.0) maxSegmentLength = GetGlobals()->projectionDensification;
  m_self.get_SpatialReference(m_source.Address());
  // COM promises a stable pointer per object only for IUnknown, so identity is compared there and
  // not on the ISpatialReference pointers. Two null references also count as the same.
  ComPtr<IUnknown> sourceIdentity, targetIdentity;
  if (m_source) sourceIdentity.QueryFrom(m_source.Get());
  if (target) targetIdentity.QueryFrom(target);
  bool same = sourceIdentity.Get() == targetIdentity.Get();
  if (same && !(hint & c_HintSameToo)) return S_OK;
  // With no hint, or with one side lacking a reference, the new reference is only assigned and the
  // coordinates keep their values.
  if (hint == c_HintNothing || !m_source || !target) return m_self.putref_SpatialReference(target);
  if (IsEmpty()) return m_self.putref_SpatialReference(target);
  // Two distinct objects can describe the same system. Then the reference is swapped without
  // moving a vertex, and the work goes on only if c_HintSameToo asks for the longitudes to be
  // brought into the window.
  if (!same && g_SpatialReferencesAreEqual(m_source.Get(), target, true, false)) {
    HRESULT hr = m_self.putref_SpatialReference(target);
    if (!(hint & c_HintSameToo) || FAILED(hr)) return hr;
    same = true;
  }
  if (vxAnswers(m_source.Get(), IID_IUnknownCoordinateSystem) || vxAnswers(target, IID_IUnknownCoordinateSystem))
    return m_self.putref_SpatialReference(target);

  // The two sides, the mode, the copy to fall back on.
  m_pcs.QueryFrom(m_source.Get());
  m_targetPcs.QueryFrom(target);
  m_gcs = GeographicOf(m_source.Get(), m_pcs.Get());
  m_targetGcs = GeographicOf(target, m_targetPcs.Get());
  if (!m_gcs || !m_targetGcs)
    return m_self.Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry5);
  m_self.Invalidate();
  kovaGeometryType type = kovaGeometryNull;
  m_self.get_GeometryType(&type);
  m_polygon = type == kovaGeometryPolygon;
  VARIANT_BOOL curved = VARIANT_FALSE;
  m_self.HasNonLinearSegments(&curved);
  const bool densify = maxSegmentLength != 0.0 || maxDeviation != 0.0;
  HRESULT hr = KeepOriginal();
  if (FAILED(hr)) return hr;
  // Curves and densification need the edit representation; straight geometry without densification
  // stays in its shape block. The switch comes after the copy, so that a failure also brings back
  // the original mode.
  if (m_self.InShapeMode() && (curved || densify)) {
    if (FAILED(hr = m_self.SwitchRepresentation())) return Restore(hr);
  }

  // Half turns, tolerances, centres.
  if (!g_GetGCSParams(m_pcs ? static_cast<IUnknown*>(m_pcs.Get()) : m_gcs.Get(), &m_h, &m_t) ||
      !g_GetGCSParams(m_targetPcs ? static_cast<IUnknown*>(m_targetPcs.Get()) : m_targetGcs.Get(), &m_targetH,
                      &m_targetT) ||
      !(m_h > 0) || !(m_targetH > 0))
    return Restore(m_self.Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry5));
  m_values.SetGCSParams(m_h, m_t);
  double left = 0, targetLeft = 0;
  m_gcs->get_LeftLongitude(VARIANT_FALSE, &left);
  m_targetGcs->get_LeftLongitude(VARIANT_FALSE, &targetLeft);
  m_c = left + m_h;
  // Converts the target's centre into the source's unit. A target in gradians with left longitude
  // 0 and half turn 200, seen from a source in degrees, gives (0 + 200) * 180 / 200 = 180.
  m_targetC = (targetLeft + m_targetH) * m_h / m_targetH;

  // Nothing to move: only the reference changes.
  RefreshEnvelope();
  if (WKS::IsEmpty(m_envelope)) return m_self.putref_SpatialReference(target);
  if (!Finite(m_envelope)) return Restore(m_self.Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IGeometry5));

  // The same system, asked to bring the longitudes into its window.
  if (same) {
    // A projected system has no longitude window to fill, so there is nothing to do. In a
    // geographic one the work goes on only if the box leaves the window: with left -180 and half
    // turn 180, -170 to 100 returns here, 170 to 190 does not.
    if (m_pcs) return S_OK;
    if (m_envelope.XMin >= targetLeft && m_envelope.XMax <= targetLeft + 2 * m_targetH) return S_OK;
  }

  // Which clips, and which datum transformation.
  m_explore = hint == c_HintExplore;
  m_clipSource = (hint & c_HintClipSource) || m_explore;
  m_clipTarget = (hint & c_HintClipTarget) || (hint & c_HintSameToo) || m_explore;
  if (transformation) m_transformation.QueryFrom(transformation);
  // A transformation given by the caller wins. The default is looked up only without one and is
  // adopted only on S_OK with an object; its direction then replaces the caller's, because the two
  // belong together.
  if (!m_transformation && (hint & c_HintDefaultTransform)) {
    ComPtr<ITransformation> found;
    kovaTransformDirection foundDirection = kovaTransformForward;
    hr = GeometryEnvironmentStatics::s_GetDefaultGeoTransforms(m_gcs.Get(), m_targetGcs.Get(), found.Address(),
                                                               &foundDirection);
    if (FAILED(hr)) return Restore(hr);
    if (hr == S_OK && found) {
      m_transformation = found;
      m_direction = foundDirection;
    }
  }

  // Densification in the source system.
  if (densify && (m_pcs || m_targetPcs)) {
    hr = Densify(maxSegmentLength, maxDeviation, angularDensify != VARIANT_FALSE);
    if (FAILED(hr)) return Restore(hr);
    if (m_polygon && curved && FAILED(hr = SimplifyNotKnownSimple())) return Restore(hr);
    RefreshEnvelope();
  }

  // The central longitudes the projected systems give, and the target's pole kinds.
  if (m_pcs) m_pcs->GetCentralLongitude(&m_c);
  if (m_targetPcs) {
    double central = 0;
    if (SUCCEEDED(m_targetPcs->GetCentralLongitude(&central))) m_targetC = central * m_h / m_targetH;
    m_targetAreaPoles = PoleMask(m_targetPcs.Get(), &IProjectedCoordinateSystem4::GetNorthPoleGeometry,
                                 &IProjectedCoordinateSystem4::GetSouthPoleGeometry, [](kovaSRPoleGeometry g) {
                                   return g == kovaSRPoleNone || g == kovaSRPoleCurve;
                                 });
    m_targetLinePoles = PoleMask(m_targetPcs.Get(), &IProjectedCoordinateSystem4::GetNorthPoleGeometry,
                                 &IProjectedCoordinateSystem4::GetSouthPoleGeometry,
                                 [](kovaSRPoleGeometry g) { return g == kovaSRPolePoint; });
  }

  bool wholeWorld = false;
  hr = m_pcs ? SourceProjected(wholeWorld) : SourceGeographic(wholeWorld);
  // m_done is tested and not hr, since a geometry that was clipped away ends the projection with a
  // success code.
  if (m_done) return hr;

  // The geographic transformation.
  if (!wholeWorld) {
    m_values.SetGCSParams(m_targetH, m_targetT);
    if (m_transformation) {
      const bool finiteBefore = VerticesFinite();
      // The share gives 89.9 when the half turn is 180, so a box reaching 89.95 sets the flag.
      // Flag and left longitude are cleared right after the transformation, before the result is
      // judged, so that they do not act on later steps.
      m_values.SetNearPole(m_envelope.YMax > c_NearPoleShare * m_h || m_envelope.YMin < -c_NearPoleShare * m_h);
      m_values.SetLeftLongitude(m_c - m_h);
      hr = m_self.BasicTransform(m_direction, m_transformation.Get());
      m_values.SetLeftLongitude(NumericConstants::TheNaN);
      m_values.SetNearPole(false);
      if (FAILED(hr)) return Restore(hr);
      // The transformation answers a vertex it cannot move (outside a grid's coverage) with
      // NaN: the geometry would be left half in each datum.
      if (finiteBefore && !VerticesFinite())
        return Restore(m_self.Error(E_FAIL, c_msgProjectionFailed, 0, IID_IGeometry));
      m_self.put_IsKnownSimple(VARIANT_TRUE);
      RefreshEnvelope();
    }
    // Done with or without a transformation: when there is none, the coordinates keep their values
    // and only the reference moves to the target's geographic system.
    m_self.putref_SpatialReference(m_targetGcs.Get());
  }
  return m_targetPcs ? TargetProjected(wholeWorld) : TargetGeographic(wholeWorld);
}

// Out of the source projected system into its geographic one. A step that ends the
// projection sets m_done and gives the answer.
HRESULT PolyProjection::SourceProjected(bool& wholeWorld) {
  IProjectedCoordinateSystem5* p = m_pcs.Get();
  m_locationPoles = PoleMask(p, &IProjectedCoordinateSystem4::GetNorthPoleLocation,
                             &IProjectedCoordinateSystem4::GetSouthPoleLocation,
                             [](kovaSRPoleLocation l) { return l == kovaSRPoleCenter; });
  // A quick test by the box: it notes a pole that the source draws somewhere and whose point lies
  // in the envelope, which need not mean that it lies in the geometry.
  int envelopePoles = 0;
  kovaSRPoleGeometry g = kovaSRPoleNone;
  WKSPoint pole{};
  if (SUCCEEDED(p->GetNorthPoleGeometry(&g)) && g != kovaSRPoleNone && p->GetNorthPole(&pole) == S_OK &&
      WKS::ContainsPoint(m_envelope, pole))
    envelopePoles |= c_NorthPoleBit;
  g = kovaSRPoleNone;
  if (SUCCEEDED(p->GetSouthPoleGeometry(&g)) && g != kovaSRPoleNone && p->GetSouthPole(&pole) == S_OK &&
      WKS::ContainsPoint(m_envelope, pole))
    envelopePoles |= c_SouthPoleBit;
  HRESULT hr = S_OK;
  // The neighbourhood is cut out only when the target draws neither pole as a point. One such pole
  // in m_targetLinePoles keeps the cut from happening for both.
  if (envelopePoles && !m_targetLinePoles) {
    if (FAILED(hr = GeometryEnvironmentStatics::s_CutPoleNeighborhood(Geometry(), envelopePoles))) return Restore(hr);
    RefreshEnvelope();
  }
  if (m_clipSource) {
    hr = GeometryEnvironmentStatics::s_ClipToPCSHorizon(Geometry(), nullptr, nullptr, &m_relation);
    if (FAILED(hr)) return Restore(hr);
    if (m_explore && m_relation != GeometryEnvironmentStatics::c_PoPbInside) m_projectedClip = true;
    if (m_relation == GeometryEnvironmentStatics::c_PoPbDisjoint || IsEmpty()) return Emptied(S_OK);
    RefreshEnvelope();
  }
  if (m_polygon) {
    hr = GeometryEnvironmentStatics::s_PolesInPolygon(Geometry(), p, &m_insideLocation, &m_insideLine);
    if (FAILED(hr)) return Restore(hr);
  }
  if (m_locationPoles && !m_insideLocation) m_clipTarget = true;
  // c_PoPbCovers can only come from the clip above, so without a source clip this shortcut is not
  // taken. It returns before unprojecting and leaves the vertices in source coordinates.
  if (m_relation == GeometryEnvironmentStatics::c_PoPbCovers &&
      Answers(&IProjectedCoordinateSystem4::IsHorizonEntireWorld, p)) {
    wholeWorld = true;
    return S_OK;
  }
  if (m_polygon && m_insideLocation) m_self.SetRingOrientation(false);
  if (m_polygon && m_locationPoles) m_crosses = CrossesCentralLongitude();

  // The shape block takes the left longitude as an argument, while the edit call passes 0.0 there
  // and leaves the origin to the scope value. It is therefore set around both calls and cleared
  // before the result is examined.
  m_values.SetLeftLongitude(m_c - m_h);
  if (m_self.InShapeMode()) {
    ComPtr<IProjectedCoordinateSystem2> p2;
    p2.QueryFrom(p);
    hr = m_self.Shape()->BasicProject(kovaTransformReverse, p2.Get(), m_c - m_h);
  } else {
    hr = m_self.OnEdit([&](EditPolyBase* e) { return e->BasicProject(kovaTransformReverse, m_gcs.Get(), 0.0); });
  }
  m_values.SetLeftLongitude(NumericConstants::TheNaN);
  // A point that cannot be unprojected would leave the geometry half in each system.
  if (hr == S_FALSE) return Restore(m_self.Error(E_FAIL, c_msgProjectionFailed, 0, IID_IGeometry));
  if (FAILED(hr)) return Restore(hr);
  m_self.putref_SpatialReference(m_gcs.Get());
  // Poles found by location are masked out: m_insideLine 3 and m_insideLocation 1 leave 2, the
  // south pole alone. With a half turn of 180, the neighbours of a vertex at -90 then get latitude
  // -90 too. This needs geographic coordinates, so it follows the unprojection, and the envelope
  // is read again afterwards.
  if (const int lines = m_insideLine & ~m_insideLocation) m_self.AdjustPoleNeighbors(lines, m_h / 2);
  RefreshEnvelope();
  return S_OK;
}

bool PolyProjection::CrossesCentralLongitude() {
  // Decides whether the target step has to normalize. An enclosed pole, or a central line that is
  // not known to be vertical, counts as crossing without further test. For a vertical line the
  // envelope must span its X and reach below its first vertex or above its second.
  if (m_insideLocation) return true;
  VARIANT_BOOL vertical = VARIANT_FALSE;
  if (FAILED(m_pcs->IsCentralLongitudeVertical(&vertical)) || !vertical) return true;
  ComPtr<IProjectedCoordinateSystemImpl> impl;
  if (FAILED(impl.QueryFrom(m_pcs.Get()))) return false;
  LONG count = 0, parts = 0;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  VARIANT_BOOL isVertical = VARIANT_FALSE;
  if (FAILED(impl->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &isVertical)) || !vertices ||
      count < 2)
    return false;
  const WKSPoint& a = vertices[0];
  const WKSPoint& b = vertices[1];
  return a.X >= m_envelope.XMin && a.X <= m_envelope.XMax && (m_envelope.YMin < a.Y || m_envelope.YMax > b.Y);
}

// A geographic source brought into the target's longitude range and cut to it.
HRESULT PolyProjection::SourceGeographic(bool& wholeWorld) {
  const double fullTurn = 2 * m_h;
  const double width = m_envelope.XMax - m_envelope.XMin;
  double reference = m_targetC - m_h;
  // Normally the box is measured against the target window's left edge; a box about a full turn
  // wide or more is measured against the centre, and from three half turns on against the right
  // edge.
  if (width >= fullTurn - m_t) reference = width < 3 * m_h - m_t ? m_targetC : m_targetC + m_h;
  // Whole turns in closed form: the envelope is finite, so is n.
  double turns = 0;
  // With centre 0 and half turn 180, a box from 200 to 210 starts past 180, so turns is -ceil((20
  // + m_t) / 360) = -1 and it moves to -160 to -150. With centre 180, a box from -100 to -90 ends
  // before 0 and moves up one turn to 260 to 270.
  if (reference > m_envelope.XMax)
    turns = std::ceil((reference - m_envelope.XMax + m_t) / fullTurn);
  else if (m_envelope.XMin > m_targetC + m_h)
    turns = -std::ceil((m_envelope.XMin - (m_targetC + m_h) + m_t) / fullTurn);
  if (turns != 0) {
    HRESULT hr = m_self.Move(turns * fullTurn, 0);
    if (FAILED(hr)) return Restore(hr);
    WKS::Move(m_envelope, turns * fullTurn, 0);
    // The source's centre travels with the geometry, because the world box below and the left
    // longitude of the transformation are built from it.
    m_c += turns * fullTurn;
  }
  // A polygon as wide as the world may hold all of it: then it covers the whole world when it
  // contains the world's box shrunk by the tolerance.
  if (m_polygon && width >= fullTurn - m_t) {
    const double quarterTurn = m_h / 2;
    ComPtr<IEnvelope> world =
        MakeEnvelope({m_c - m_h + m_t, -quarterTurn + m_t, m_c + m_h - m_t, quarterTurn - m_t}, m_gcs.Get());
    if (!world) return Restore(E_OUTOFMEMORY);
    bool covers = false;
    HRESULT hr = g_ContainsPoEnv(Geometry(), world.Get(), &covers);
    if (FAILED(hr)) return Restore(hr);
    if (covers) {
      wholeWorld = true;
      return S_OK;
    }
  }

  double centre = m_targetC, halfWidth = m_h;
  LONG parts = 0;
  m_self.get_GeometryCount(&parts);
  const double middle = (m_envelope.XMin + m_envelope.XMax) / 2;
  // A box no wider than a turn gets a window around its own middle, so only latitudes can be cut.
  // Several parts wider than that keep up to one and a half turns. A single wider part is cut to
  // one turn, from its own edge where that lies inside the target window: with centre 0, -100 to
  // 300 gives centre 80 and keeps -100 to 260.
  if (parts > 1 && width > fullTurn) {
    centre = middle;
    halfWidth = 1.5 * m_h;
  } else if (width <= fullTurn) {
    centre = middle;
  } else if (m_envelope.XMin > m_targetC - m_h) {
    centre = m_envelope.XMin + m_h;
  } else if (m_envelope.XMax < m_targetC + m_h) {
    centre = m_envelope.XMax - m_h;
  }
  const double quarter = m_h / 2;
  WKSEnvelope window{centre - halfWidth, -quarter, centre + halfWidth, quarter};
  // Widens the window slightly so that rounding at its edges does not cause a clip: for 360 by 180
  // degrees the margin is 5.4e-7.
  const double margin = 1e-9 * ((window.XMax - window.XMin) + (window.YMax - window.YMin));
  window.XMin -= margin;
  window.YMin -= margin;
  window.XMax += margin;
  window.YMax += margin;
  if (!WKS::Contains(window, m_envelope)) {
    ComPtr<IEnvelope> clipper = MakeEnvelope(window, m_gcs.Get());
    if (!clipper) return Restore(E_OUTOFMEMORY);
    HRESULT hr = m_self.ClipDense(clipper.Get(), m_h / 180);
    if (FAILED(hr)) return Restore(hr);
    RefreshEnvelope();
    if (WKS::IsEmpty(m_envelope) || IsEmpty()) return Emptied(S_OK);
  }
  wholeWorld = false;
  return S_OK;
}

HRESULT PolyProjection::ClipToGeographicHorizon(IGeographicCoordinateSystem2* gcs, IProjectedCoordinateSystem2* pcs,
                                                double step) {
  bool clipped = false;
  const HRESULT hr = GeometryEnvironmentStatics::s_ClipToGCSHorizon(static_cast<IGeometry3*>(Geometry()), gcs, pcs,
                                                                    step, &clipped);
  if (FAILED(hr)) return Restore(hr);
  // The flag is only raised, never cleared, and feeds the exploring answer. After this call the
  // caller must test m_done, since both Restore and Emptied may have ended the projection.
  if (clipped) m_geographicClip = true;
  if (IsEmpty()) return Emptied(hr);
  return hr;
}

// Into a geographic target.
HRESULT PolyProjection::TargetGeographic(bool wholeWorld) {
  HRESULT hr = S_OK;
  if (wholeWorld) {
    WKSEnvelope horizon = WKS::EmptyEnvelope();
    m_targetGcs->GetHorizon(&horizon);
    ComPtr<IEnvelope> box = MakeEnvelope(horizon, m_targetGcs.Get());
    if (!box) return Restore(E_OUTOFMEMORY);
    if (FAILED(hr = m_self.SetRectangle(box.Get()))) return Restore(hr);
    // A rectangle has only its corners, so its edges are divided into steps of a sixtieth of the
    // half turn, 3 degrees when that is 180.
    if (FAILED(hr = Densify(m_targetH / 60, 0.0, false))) return Restore(hr);
    m_self.putref_SpatialReference(m_targetGcs.Get());
    m_self.DeleteRingOrientation();
    return m_explore ? ExploreResult(m_geographicClip, m_projectedClip) : S_OK;
  }
  if (m_crosses) {
    hr = m_self.GeoNormalizeEx(m_targetGcs.Get(), 0.0);
    if (FAILED(hr)) return Restore(hr);
  }
  if (m_polygon && m_pcs &&
      (m_relation == GeometryEnvironmentStatics::c_PoPbCrosses ||
       m_relation == GeometryEnvironmentStatics::c_PoPbCovers) &&
      Answers(&IProjectedCoordinateSystem4::IsHorizonEdgeDuplicated, m_pcs.Get())) {
    if (FAILED(hr = SimplifyNotKnownSimple())) return Restore(hr);
  }
  if (m_clipTarget) {
    const HRESULT clip = ClipToGeographicHorizon(m_targetGcs.Get(), nullptr, 0.0);
    if (m_done) return clip;
    hr = clip;
  }
  m_self.putref_SpatialReference(m_targetGcs.Get());
  RefreshEnvelope();
  m_self.DeleteRingOrientation();
  return m_explore ? ExploreResult(m_geographicClip, m_projectedClip) : hr;
}

// Into a projected target.
HRESULT PolyProjection::TargetProjected(bool wholeWorld) {
  IProjectedCoordinateSystem5* target = m_targetPcs.Get();
  HRESULT hr = S_OK;
  if (wholeWorld) {
    if (m_explore) {
      m_geographicClip = true;
      m_self.DeleteRingOrientation();
      return ExploreResult(m_geographicClip, m_projectedClip);
    }
    WKSEnvelope horizon = WKS::EmptyEnvelope();
    VARIANT_BOOL flag = VARIANT_FALSE;
    ComPtr<IGeometry> polygon;
    if (FAILED(hr = target->GetPCSHorizon(&horizon, &flag, polygon.Address()))) return Restore(hr);
    ComPtr<IClone> shape;
    // The target's horizon is taken over as a shape when it comes as a polygon; otherwise its box
    // serves as a rectangle. Either is already in target coordinates, so no projection follows.
    if (polygon && SUCCEEDED(shape.QueryFrom(polygon.Get()))) {
      hr = static_cast<IClone*>(&m_self)->Assign(shape.Get());
    } else {
      ComPtr<IEnvelope> box = MakeEnvelope(horizon, target);
      hr = box ? m_self.SetRectangle(box.Get()) : E_OUTOFMEMORY;
    }
    if (FAILED(hr)) return Restore(hr);
    m_self.putref_SpatialReference(target);
    m_self.put_IsKnownSimple(VARIANT_TRUE);
    m_self.DeleteRingOrientation();
    return S_OK;
  }
  if (m_crosses) {
    // The normalization's success codes are not the projection's answer; a failure stops it.
    hr = m_self.GeoNormalizeEx(target, m_insideLocation ? m_targetH / 360 : 0.0);
    if (FAILED(hr)) return Restore(hr);
  }
  if (m_polygon) {
    if (m_pcs &&
        (m_relation == GeometryEnvironmentStatics::c_PoPbCrosses ||
         m_relation == GeometryEnvironmentStatics::c_PoPbCovers) &&
        Answers(&IProjectedCoordinateSystem4::IsHorizonEdgeDuplicated, m_pcs.Get())) {
      // The duplicated horizon edges go by simplification; its failure stops the projection.
      if (FAILED(hr = SimplifyNotKnownSimple())) return Restore(hr);
    }
    // MaxSegmentRange answers true only if it raised the value it was given, so it tells whether a
    // segment is wider than 0.9 of a half turn. With 180 the limit is 162: an edge 170 wide leads
    // to densification, one 160 wide does not.
    double widest = 0.9 * m_targetH;
    if (m_pcs && m_self.MaxSegmentRange(&widest, nullptr)) {
      if (FAILED(hr = Densify(0.9 * m_targetH, 0.0, false))) return Restore(hr);
    }
  }
  if (m_clipTarget) {
    ComPtr<IProjectedCoordinateSystem2> p2;
    p2.QueryFrom(target);
    const HRESULT clip = ClipToGeographicHorizon(nullptr, p2.Get(), 0.5);
    if (m_done) return clip;
    hr = clip;
  }
  // Exploring stops before the forward projection. The geometry stays in the target's geographic
  // system, with that reference assigned.
  if (m_explore) {
    m_self.DeleteRingOrientation();
    return ExploreResult(m_geographicClip, m_projectedClip);
  }
  if (m_insideLine && m_targetAreaPoles) {
    if (FAILED(hr = Densify(m_targetH / 180, 0.0, false))) return Restore(hr);
  }

  if (m_self.InShapeMode()) {
    ComPtr<IProjectedCoordinateSystem2> p2;
    p2.QueryFrom(target);
    hr = m_self.Shape()->BasicProject(kovaTransformForward, p2.Get(), 0.0);
  } else {
    m_values.SetLeftLongitude(0.0);
    hr = m_self.OnEdit([&](EditPolyBase* e) { return e->BasicProject(kovaTransformForward, target, 0.0); });
    m_values.SetLeftLongitude(NumericConstants::TheNaN);
  }
  if (hr == S_FALSE) return Restore(m_self.Error(E_FAIL, c_msgProjectionFailed, 0, IID_IGeometry));
  if (FAILED(hr)) return Restore(hr);
  m_self.putref_SpatialReference(target);
  {
    // The scope puts the tolerance for the geometry's new reference in force while the box is
    // compared with it, and the braces end it there. A result no larger than the tolerance in its
    // greater dimension becomes empty and counts as success.
    ToleranceScope tolerance(static_cast<IGeometry*>(Geometry()), false, 0, false);
    RefreshEnvelope();
    const double tol = GetGlobals()->xyTolerance;
    if (tol >= WKS::MaxDimension(m_envelope)) {
      m_self.SetEmpty();
      m_self.DeleteRingOrientation();
      return S_OK;
    }
  }
  // Keeps the poles found in the source polygon that the target places at its centre. Only then is
  // the result simplified, and a failure there still puts the original back.
  int poles = (m_insideLine | m_insideLocation) &
              PoleMask(target, &IProjectedCoordinateSystem4::GetNorthPoleLocation,
                       &IProjectedCoordinateSystem4::GetSouthPoleLocation,
                       [](kovaSRPoleLocation l) { return l == kovaSRPoleCenter; });
  if (poles) {
    if (FAILED(hr = SimplifyNotKnownSimple())) return Restore(hr);
  }
  RefreshEnvelope();
  m_self.DeleteRingOrientation();
  return hr;
}

}  // namespace

// Takes the default length from the thread's globals and asks for both clips and the default
// transformation, as ProjectEx does; Project5 leaves that choice to the caller's hint.
HRESULT PolyBase::Project(ISpatialReference* sr) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, VARIANT_FALSE, GetGlobals()->projectionDensification, 0.0,
                    c_HintClipSource | c_HintClipTarget | c_HintDefaultTransform);
}

HRESULT PolyBase::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                            VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) {
  return ProjectEx5(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation,
                    c_HintClipSource | c_HintClipTarget | c_HintDefaultTransform);
}

HRESULT PolyBase::Project5(ISpatialReference* sr, LONG hint) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, VARIANT_FALSE, GetGlobals()->projectionDensification, 0.0,
                    hint);
}

HRESULT PolyBase::ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                             VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation, LONG hint) {
  // Must be declared before projection, which keeps a reference to it: locals are destroyed in
  // reverse order, so the values outlive every step that uses them.
  ProjectionValuesScope values;
  // No longitude origin and no pole clamp but where a step below sets them.
  values.SetLeftLongitude(NumericConstants::TheNaN);
  values.SetNearPole(false);
  PolyProjection projection(*this, values);
  return projection.Run(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation, hint);
}

}  // namespace KOVA

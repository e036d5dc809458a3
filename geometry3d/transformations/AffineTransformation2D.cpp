/*
 * Holds a planar affine map in m_matrix and lets callers apply it, fit it, compose it, read its
 * parts and carry it into another spatial reference. Points are row vectors, with the offset in
 * the third matrix row, and Move, Scale and Rotate act after what the matrix already does. The
 * control point methods narrow down from arrays to point objects to plain coordinates and meet in
 * DefineFromPairs, where the fit and its residuals are made. New definitions check their input and
 * then call Reset, so that no earlier factor, move origin or Z shift mixes with the new map.
 */
#include "geometry3d/transformations/AffineTransformation2D.h"

#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry3d/transformations/TransformArrays.h"
#include "hx/hx.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// A point at (x, y) in sr, or null without memory.
ComPtr<IPoint> NewPoint(double x, double y, ISpatialReference* sr) {
  ComPtr<IPoint> p;
  // The allocation may yield null, which the ComPtr then holds; callers test for it.
  p.Attach(new (std::nothrow) Point(x, y, sr));
  return p;
}

// (x, y) projected from one reference into another; false when the point is lost.
bool ProjectPoint(double x, double y, ISpatialReference* from, ISpatialReference* to, WKSPoint* out) {
  ComPtr<IPoint> p = NewPoint(x, y, from);
  if (!p) return false;
  // The result of Project is not read. Whether the point survived is judged afterwards by its
  // emptiness and its coordinates, so a point emptied by the projection counts as lost.
  p->Project(to);
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (FAILED(p->get_IsEmpty(&empty)) || empty) return false;
  return SUCCEEDED(p->QueryCoords(&out->X, &out->Y)) && !WKS::IsEmpty(*out);
}

}  // namespace

AffineTransformation2D::AffineTransformation2D(IUnknown* outer)
    : Unknown(outer), m_originZ(c_WKSNaN), m_zOffset(c_WKSNaN) {
  Reset();
}

AffineTransformation2D::AffineTransformation2D(const AffineTransformation2D& other)
    : Unknown(nullptr),
      m_spatialReference(other.m_spatialReference),
      m_controlPoints(other.m_controlPoints),
      m_moveOrigin(other.m_moveOrigin),
      m_originZ(other.m_originZ),
      m_zOffset(other.m_zOffset),
      m_reverseResiduals(other.m_reverseResiduals),
      m_forwardResiduals(other.m_forwardResiduals),
      m_matrix(other.m_matrix),
      m_reverseRMS(other.m_reverseRMS),
      m_forwardRMS(other.m_forwardRMS) {
  // This runs after the residual vectors have been copied. If copying them throws, no count has
  // been taken, and none is owed, because the destructor does not run for an object whose
  // constructor failed.
  if (m_spatialReference) m_spatialReference->AddRef();
}

AffineTransformation2D::~AffineTransformation2D() {
  if (m_spatialReference) m_spatialReference->Release();
}

HRESULT AffineTransformation2D::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<vxPart<IAffineTransformation2D3, ITransformation, IAffineTransformation2D,
                                        IAffineTransformation2D2>,
                                 ITransformationGEN, IAffineTransformation2D3GEN, IClone, IZShift,
                                 IKOVAAffineMatrixImpl>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT AffineTransformation2D::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_AffineTransformation2D;
  return S_OK;
}

// Count and residuals are dropped together, since GetControlPointError checks an index against the
// count alone and then reads both vectors.
void AffineTransformation2D::ClearFit() {
  m_controlPoints = 0;
  m_reverseResiduals.clear();
  m_forwardResiduals.clear();
}

// ---- points --------------------------------------------------------------------------------

HRESULT AffineTransformation2D::TransformPointsFF(kovaTransformDirection direction, LONG n, double* in, double* out) {
  // An empty request succeeds before the pointers are looked at, so null arrays are accepted when
  // n is 0 or negative.
  if (n <= 0) return S_OK;
  if (!in || !out) return E_POINTER;
  // The matrix is told whether to use its inverse, which is the opposite of forward. Its refusal
  // becomes S_FALSE, so callers that test with SUCCEEDED will not notice it.
  return m_matrix.TransformPoints(!vxForward(direction), n, in, out) ? S_OK : S_FALSE;
}

HRESULT AffineTransformation2D::TransformPointsFI(kovaTransformDirection direction, LONG n, double* in, LONG* out) {
  if (n <= 0) return S_OK;
  if (!in || !out) return E_POINTER;
  // The LONG output type picks another overload of the matrix; the rules are those of the floating
  // point form.
  return m_matrix.TransformPoints(!vxForward(direction), n, in, out) ? S_OK : S_FALSE;
}

// ---- spatial reference and state ------------------------------------------------------------

HRESULT AffineTransformation2D::putref_SpatialReference(ISpatialReference* sr) {
  // Setting the reference converts nothing: the matrix keeps its numbers, and Project is the
  // method that carries them over. The new reference is counted before the old one is released, in
  // case the old one was what kept it alive.
  if (sr == m_spatialReference) return S_OK;
  if (sr) sr->AddRef();
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = sr;
  return S_OK;
}

HRESULT AffineTransformation2D::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

// Returns to the identity at origin (0, 0) with no Z shift, which NaN stands for. The spatial
// reference stays, so the Define methods keep working in it.
HRESULT AffineTransformation2D::Reset() {
  ClearFit();
  m_matrix.Reset();
  m_moveOrigin = {0, 0};
  m_originZ = m_zOffset = c_WKSNaN;
  return S_OK;
}

HRESULT AffineTransformation2D::GetRMSError(double* reverseRMS, double* forwardRMS) {
  if (!reverseRMS || !forwardRMS) return E_POINTER;
  *reverseRMS = m_reverseRMS;
  *forwardRMS = m_forwardRMS;
  return S_OK;
}

HRESULT AffineTransformation2D::GetControlPointError(LONG index, double* reverseError, double* forwardError) {
  if (!reverseError || !forwardError) return E_POINTER;
  // Indexes run from 0 to m_controlPoints - 1. Without control points the count is 0 and any index
  // is refused.
  if (index < 0 || index >= m_controlPoints) return Error(E_INVALIDARG, c_msgBadControlPointIndex, 0, IID_IAffineTransformation2D);
  *reverseError = m_reverseResiduals[static_cast<size_t>(index)];
  *forwardError = m_forwardResiduals[static_cast<size_t>(index)];
  return S_OK;
}

// ---- fits ------------------------------------------------------------------------------------

// The kernel fits on the caller's arrays, which it only reads. A fit that fails leaves the
// identity of the Reset before it and no control points, so no residual is ever answered that
// was not computed.
HRESULT AffineTransformation2D::DefineFromPairs(int p, LONG n, WKSPoint* from, WKSPoint* to, REFIID iid) {
  if (!from || !to) return E_POINTER;
  // p is the number of unknowns, 6 for a general map and 4 for a conformal one, and a pair of
  // points gives two equations. Two pairs give 4 and are refused for p = 6, while three give 6 and
  // fit exactly. The wider type keeps 2 * n from overflowing, and a negative n is refused here as
  // well.
  if (2 * static_cast<long long>(n) < p) return Error(VX_E_TOO_FEW_CONTROL_POINTS, c_msgTooFewControlPoints, 0, iid);
  const bool exact = 2 * static_cast<long long>(n) == p;
  // Tolerances matter for an exact fit alone. With more pairs than needed some misfit is expected,
  // and it is reported through the residuals instead.
  const double tolFrom = exact ? vxExactTolerance(n, from) : 0, tolTo = exact ? vxExactTolerance(n, to) : 0;
  // Null arrays and too few pairs were refused above, so those calls leave the earlier
  // transformation in place.
  Reset();
  AffineMatrix::FitStatus status = AffineMatrix::FitStatus::Degenerate;
  try {
    status = p == 4 ? m_matrix.DefineConformalFromControlPointsEx(n, from, to)
                    : m_matrix.DefineFromControlPointsEx(n, from, to);
    // Both vectors get their full length before Residuals writes through data().
    m_reverseResiduals.assign(static_cast<size_t>(n), 0.0);
    m_forwardResiduals.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    // The matrix may already have been fitted when the memory ran out, so everything is reset and
    // not just the residuals.
    Reset();
    return E_OUTOFMEMORY;
  }
  if (status == AffineMatrix::FitStatus::TooFewPoints) {
    ClearFit();
    return Error(VX_E_TOO_FEW_CONTROL_POINTS, c_msgTooFewControlPoints, 0, iid);
  }
  if (status != AffineMatrix::FitStatus::Fitted) {
    ClearFit();
    return Error(VX_E_CANNOT_FIT, c_msgCannotFit, 0, iid);
  }
  // The count is set once both vectors hold n entries, which keeps GetControlPointError within
  // them.
  m_controlPoints = n;
  m_forwardRMS = m_matrix.Residuals(false, n, from, to, m_forwardResiduals.data());
  // With as many equations as unknowns the map must pass through its points. Forward images are
  // compared with the targets, hence the tolerance of the targets; the reverse check further down
  // uses that of the sources.
  if (exact && m_forwardRMS > tolTo) return Error(VX_E_CANNOT_FIT, c_msgCannotFit, 0, iid);
  // The inverse is brought up to date before the reverse residuals, which map the targets back to
  // the sources.
  if (m_matrix.UpdateInverse()) {
    m_reverseRMS = m_matrix.Residuals(true, n, from, to, m_reverseResiduals.data());
  } else {
    // No inverse (all targets on one point or line): the reverse images are taken as the
    // targets themselves.
    m_reverseRMS = AffineMatrix().Residuals(false, n, to, from, m_reverseResiduals.data());
  }
  if (exact && m_reverseRMS > tolFrom) return Error(VX_E_CANNOT_FIT, c_msgCannotFit, 0, iid);
  return S_OK;
}

HRESULT AffineTransformation2D::DefineFromPointObjects(int p, LONG n, IPoint** from, IPoint** to, REFIID iid) {
  std::vector<WKSPoint> a, b;
  HRESULT hr = vxControlPointCoords(n, from, to, &a, &b);
  // This one failure gets a message here; other failures pass through with the code they came
  // with.
  if (hr == VX_E_NOT_A_POINT) return Error(hr, c_msgNotAPoint, 0, iid);
  if (FAILED(hr)) return hr;
  // With no points the vectors are empty and data() may be null. Passing the address of a real
  // variable instead lets the call reach the count check, so the caller hears of too few control
  // points and not of a bad pointer.
  WKSPoint none{};
  return DefineFromPairs(p, n, n > 0 ? a.data() : &none, n > 0 ? b.data() : &none, iid);
}

HRESULT AffineTransformation2D::DefineFromPointArrays(int p, SAFEARRAY** from, SAFEARRAY** to, REFIID iid) {
  ControlPointObjects points;
  HRESULT hr = vxControlPointObjects(from, to, &points);
  if (FAILED(hr)) return hr;
  const LONG n = static_cast<LONG>(points.fromRaw.size());
  // Serves the same purpose one level up: an empty array still reaches the count check with valid
  // pointers.
  IPoint* none = nullptr;
  return DefineFromPointObjects(p, n, n > 0 ? points.fromRaw.data() : &none, n > 0 ? points.toRaw.data() : &none, iid);
}

HRESULT AffineTransformation2D::DefineFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) {
  // Six unknowns, four linear factors and two offsets, so at least three pairs are needed. The
  // interface id is the one named in error reports.
  return DefineFromPairs(6, n, from, to, IID_IAffineTransformation2D);
}

HRESULT AffineTransformation2D::DefineConformalFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) {
  // Four unknowns, a scale, a rotation and two offsets, so two pairs are enough.
  return DefineFromPairs(4, n, from, to, IID_IAffineTransformation2D3);
}

HRESULT AffineTransformation2D::DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) {
  return DefineFromPointObjects(6, n, from, to, IID_IAffineTransformation2D);
}

HRESULT AffineTransformation2D::DefineConformalFromControlPoints(LONG n, IPoint** from, IPoint** to) {
  return DefineFromPointObjects(4, n, from, to, IID_IAffineTransformation2D3);
}

HRESULT AffineTransformation2D::DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) {
  return DefineFromPointArrays(6, from, to, IID_IAffineTransformation2D);
}

HRESULT AffineTransformation2D::DefineConformalFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) {
  return DefineFromPointArrays(4, from, to, IID_IAffineTransformation2D3);
}

// ---- envelopes, reflection, move vector ------------------------------------------------------

HRESULT AffineTransformation2D::DefineFromEnvelopes(IEnvelope* from, IEnvelope* to) {
  // Plain stretch: width and height are scaled independently, nothing is flipped, and the corner
  // of the source goes to the corner of the target.
  return DefineFromEnvelopesEx(from, to, nullptr, 0, 0, 0);
}

// Sizes are checked before anything changes: an empty envelope or one of no width or height
// would put infinite or NaN factors into the matrix.
HRESULT AffineTransformation2D::DefineFromEnvelopesEx(IEnvelope* from, IEnvelope* to, IEnvelope* adjusted,
                                                      short scaleAboutOrigin, short keepAspect, short flipY) {
  if (!from || !to) return E_POINTER;
  WKSEnvelope a = WKS::EmptyEnvelope(), b = WKS::EmptyEnvelope();
  HRESULT hr = from->QueryWKSCoords(&a);
  if (SUCCEEDED(hr)) hr = to->QueryWKSCoords(&b);
  if (FAILED(hr)) return hr;
  const double wA = WKS::Width(a), hA = WKS::Height(a), wB = WKS::Width(b), hB = WKS::Height(b);
  // A width or height of zero gives infinity or NaN here and does no harm yet, because the factors
  // are tested before the matrix is touched.
  double sx = wB / wA, sy = hB / hA;
  if (keepAspect) {
    // The smaller factor wins, so that the source fits inside the target. A source of 100 by 200
    // and a target of 50 by 50 give 0.5 and 0.25; the ratios are 2 and 1, both factors become
    // 0.25, and the image measures 25 by 50.
    if (hA / wA > hB / wB)
      sx = sy;
    else
      sy = sx;
  }
  const bool usable = WKS::IsEmpty(a) == false && WKS::IsEmpty(b) == false && wA > 0 && hA > 0 && wB > 0 &&
                      hB > 0 && std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0;
  if (!usable) return Error(E_INVALIDARG, c_msgBadEnvelopes, 0, IID_IAffineTransformation2D);
  const double x0 = scaleAboutOrigin ? 0.0 : a.XMin, y0 = scaleAboutOrigin ? 0.0 : a.YMin;
  Reset();
  // The steps act on a point in this order: corner to zero, scale, then to the corner of the
  // target. With source (10, 10)-(20, 30) and target (100, 100)-(105, 110) the factors are 0.5,
  // and (20, 30) goes over (10, 20) and (5, 10) to (105, 110). Scaling about the origin leaves out
  // the first move.
  if (!scaleAboutOrigin) m_matrix.Move(-x0, -y0);
  m_matrix.Scale(sx, sy);
  if (flipY) {
    // After the mirroring Y runs downward from 0, so the map is hung from the top of the target:
    // the lower edge of the source lands on YMax.
    m_matrix.Scale(1, -1);
    m_matrix.Move(b.XMin, b.YMax);
  } else {
    m_matrix.Move(b.XMin, b.YMin);
  }
  // With the 100 by 200 source above and factors of 0.25, a target of 50 by 50 answers an envelope
  // of 200 by 200.
  if (adjusted) {
    // What maps onto all of the target: from (x0, y0) the target's size over the factors.
    WKSEnvelope e{x0, y0, x0 + wB / sx, y0 + hB / sy};
    hr = adjusted->PutWKSCoords(&e);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT AffineTransformation2D::DefineReflection(ILine* line) {
  if (!line) return E_POINTER;
  WKSPoint p0{};
  double angle = 0;
  ComPtr<ISegment> segment;
  HRESULT hr = segment.QueryFrom(line);
  if (FAILED(hr)) return Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_IAffineTransformation2D);
  hr = segment->QueryWKSFromPoint(&p0);
  if (SUCCEEDED(hr)) hr = line->get_Angle(&angle);
  if (FAILED(hr)) return hr;
  // The line has been read completely by now, so a line that cannot be read leaves the old
  // transformation intact.
  Reset();
  // The line is brought onto the X axis, Y is mirrored there, and the two first steps are undone
  // in reverse order. For a horizontal line through (0, 2) the point (5, 3) becomes (5, 1), then
  // (5, -1), then (5, 1).
  m_matrix.Move(-p0.X, -p0.Y);
  m_matrix.Rotate(-angle);
  m_matrix.Scale(1, -1);
  m_matrix.Rotate(angle);
  m_matrix.Move(p0.X, p0.Y);
  return S_OK;
}

HRESULT AffineTransformation2D::MoveVector(ILine* line) {
  if (!line) return E_POINTER;
  WKSPoint d{};
  // The displacement is worked out with the transformation's own spatial reference at hand, and a
  // failure here comes before any member is changed.
  HRESULT hr = g_LineMoveVector(this, m_spatialReference, line, &d);
  if (FAILED(hr)) return hr;
  ComPtr<ISegment> segment;
  ComPtr<ISegmentZ> z;
  VARIANT_BOOL atFrom = VARIANT_FALSE, atTo = VARIANT_FALSE;
  double fromZ = c_WKSNaN, toZ = c_WKSNaN;
  // A Z shift is taken over when both ends of the line carry Z. Otherwise the earlier shift stays.
  if (SUCCEEDED(segment.QueryFrom(line)) && SUCCEEDED(segment->HasVertexAttributes(kovaAttrZ, &atFrom, &atTo)) &&
      atFrom && atTo && SUCCEEDED(z.QueryFrom(line)) && SUCCEEDED(z->GetZs(&fromZ, &toZ))) {
    // A line rising from Z 4 to Z 10 gives origin 4 and offset 6.
    m_originZ = fromZ;
    m_zOffset = toZ - fromZ;
  }
  // Adds to the present matrix without a Reset, so successive move vectors accumulate.
  m_matrix.Move(d.X, d.Y);
  return S_OK;
}

// ---- derived values ---------------------------------------------------------------------------

HRESULT AffineTransformation2D::get_XTranslation(double* dx) {
  // The third row is the image of (0, 0), so the translation is read from it directly.
  if (!dx) return E_POINTER;
  *dx = m_matrix.At(2, 0);
  return S_OK;
}

HRESULT AffineTransformation2D::get_YTranslation(double* dy) {
  if (!dy) return E_POINTER;
  *dy = m_matrix.At(2, 1);
  return S_OK;
}

HRESULT AffineTransformation2D::get_Rotation(double* angle) {
  // The first row is the image of the X axis, and its direction is the rotation, between -pi and
  // pi. The Y axis has no influence; what it adds shows up as skew or as a negative Y scale.
  if (!angle) return E_POINTER;
  *angle = std::atan2(m_matrix.At(0, 1), m_matrix.At(0, 0));
  return S_OK;
}

HRESULT AffineTransformation2D::get_SkewAngle(double* angle) {
  if (!angle) return E_POINTER;
  const double pi = NumericConstants::Pi;
  // The first term is the angle of the Y axis image, counted clockwise from +Y. Under a pure
  // rotation by r it is -r, which cancels the second term and leaves a skew of 0.
  double s = std::atan2(m_matrix.At(1, 0), m_matrix.At(1, 1)) + std::atan2(m_matrix.At(0, 1), m_matrix.At(0, 0));
  while (s <= -pi / 2) s += pi;
  while (s > pi / 2) s -= pi;
  *angle = s;
  return S_OK;
}

HRESULT AffineTransformation2D::get_XScale(double* scale) {
  if (!scale) return E_POINTER;
  // The first row is the scale times (cos r, sin r), so either entry gives the scale. Within 0.5
  // radians of 0 or pi the cosine divides, elsewhere the sine, which keeps the divisor away from
  // zero: a quarter turn with scale 3 has entries 0 and 3, and 3 / sin(pi/2) = 3. The result is
  // the length of the row, so a mirroring shows in the Y scale.
  double r = 0;
  get_Rotation(&r);
  const double pi = NumericConstants::Pi;
  if (std::fabs(r) < 0.5 || pi - std::fabs(r) < 0.5)
    *scale = m_matrix.At(0, 0) / std::cos(r);
  else
    *scale = m_matrix.At(0, 1) / std::sin(r);
  return S_OK;
}

HRESULT AffineTransformation2D::get_YScale(double* scale) {
  if (!scale) return E_POINTER;
  double r = 0, k = 0;
  get_Rotation(&r);
  get_SkewAngle(&k);
  // The second row is the Y scale times (sin d, cos d) / cos k, and the larger of sine and cosine
  // divides. The shear x + y, y has k = d = pi/4 and gives 1, because the height is unchanged
  // although the image of the Y axis is longer. Mirrored maps give a negative scale.
  const double d = k - r;
  if (std::fabs(std::sin(d)) > std::fabs(std::cos(d)))
    *scale = std::cos(k) * m_matrix.At(1, 0) / std::sin(d);
  else
    *scale = std::cos(k) * m_matrix.At(1, 1) / std::cos(d);
  return S_OK;
}

HRESULT AffineTransformation2D::get_IsReflective(VARIANT_BOOL* reflective) {
  if (!reflective) return E_POINTER;
  // A negative determinant means that the map reverses the sense of turning, as a mirroring does.
  const bool yes = m_matrix.Determinant() < 0;
  *reflective = yes ? VARIANT_TRUE : VARIANT_FALSE;
  return yes ? S_OK : S_FALSE;
}

bool AffineTransformation2D::IsReflective(ITransformation* t, const WKSEnvelope& extent) {
  return MatrixTransformation::IsReflective(t, extent);
}

// ---- composition --------------------------------------------------------------------------

HRESULT AffineTransformation2D::Move(double dx, double dy) {
  // Acts after the present matrix, so order counts: Move(10, 0) and then Scale(2, 2) sends (1, 0)
  // to (22, 0), while the opposite order sends it to (12, 0).
  m_matrix.Move(dx, dy);
  return S_OK;
}

HRESULT AffineTransformation2D::Scale(double sx, double sy) {
  m_matrix.Scale(sx, sy);
  return S_OK;
}

HRESULT AffineTransformation2D::Rotate(double angle) {
  // Turns about the coordinate origin. Turning about another point takes a Move there and back, as
  // DefineReflection does.
  m_matrix.Rotate(angle);
  return S_OK;
}

// Only this library's affine transformations show their matrix; anything else answering the
// interface is refused rather than read as one of ours.
HRESULT AffineTransformation2D::OwnMatrix(IUnknown* other, AffineMatrix* matrix) {
  // The caller receives a copy of the matrix, which is why a transformation can be multiplied by
  // itself without reading entries that are being overwritten.
  if (!other) return E_POINTER;
  ComPtr<IKOVAAffineMatrixImpl> own;
  if (FAILED(own.QueryFrom(other)) || !own)
    return Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_IAffineTransformation2D);
  *matrix = *own->QueryMatrix();
  return S_OK;
}

HRESULT AffineTransformation2D::PostMultiply(IAffineTransformation2D* other) {
  AffineMatrix p;
  // The other matrix is fetched before this one changes, so a refused argument leaves the
  // transformation as it was.
  HRESULT hr = OwnMatrix(other, &p);
  if (FAILED(hr)) return hr;
  m_matrix.PostMultiply(p);
  return S_OK;
}

HRESULT AffineTransformation2D::PreMultiply(IAffineTransformation2D* other) {
  AffineMatrix p;
  HRESULT hr = OwnMatrix(other, &p);
  if (FAILED(hr)) return hr;
  m_matrix.PreMultiply(p);
  return S_OK;
}

HRESULT AffineTransformation2D::PostMultiply(IAffineTransformation2D3GEN* other) {
  AffineMatrix p;
  // The interface type makes no difference to the work: OwnMatrix takes an IUnknown and finds the
  // matrix from there.
  HRESULT hr = OwnMatrix(other, &p);
  if (FAILED(hr)) return hr;
  m_matrix.PostMultiply(p);
  return S_OK;
}

HRESULT AffineTransformation2D::PreMultiply(IAffineTransformation2D3GEN* other) {
  AffineMatrix p;
  HRESULT hr = OwnMatrix(other, &p);
  if (FAILED(hr)) return hr;
  m_matrix.PreMultiply(p);
  return S_OK;
}

// ---- move origin and Z shift ------------------------------------------------------------------

HRESULT AffineTransformation2D::put_MoveOrigin(IPoint* origin) {
  if (!origin) return E_POINTER;
  WKSPoint p{};
  HRESULT hr = origin->QueryCoords(&p.X, &p.Y);
  if (FAILED(hr)) return hr;
  m_moveOrigin = p;
  // The old Z is dropped first, so an origin without Z does not inherit the one set before it.
  m_originZ = c_WKSNaN;
  ComPtr<IZAware> aware;
  VARIANT_BOOL zAware = VARIANT_FALSE;
  double z = c_WKSNaN;
  // Z is taken when the point says it is Z aware and the read succeeds; in other cases it stays
  // NaN, which means that the origin has no Z.
  if (SUCCEEDED(aware.QueryFrom(origin)) && SUCCEEDED(aware->get_ZAware(&zAware)) && zAware &&
      SUCCEEDED(origin->get_Z(&z)))
    m_originZ = z;
  return S_OK;
}

HRESULT AffineTransformation2D::get_MoveOrigin(IPoint** origin) {
  if (!origin) return E_POINTER;
  *origin = nullptr;
  // The caller gets a new point in the transformation's spatial reference, so changing it does not
  // move the origin.
  ComPtr<IPoint> p = NewPoint(m_moveOrigin.X, m_moveOrigin.Y, m_spatialReference);
  if (!p) return E_OUTOFMEMORY;
  if (std::isfinite(m_originZ)) {
    ComPtr<IZAware> aware;
    // Awareness is switched on before the Z is written, and a point without a finite Z is returned
    // without it.
    if (SUCCEEDED(aware.QueryFrom(p.Get()))) aware->put_ZAware(VARIANT_TRUE);
    p->put_Z(m_originZ);
  }
  *origin = p.Detach();
  return S_OK;
}

HRESULT AffineTransformation2D::PutZShift(double originZ, double zOffset) {
  // This is the same Z that put_MoveOrigin stores, so it also appears in the point get_MoveOrigin
  // answers.
  m_originZ = originZ;
  m_zOffset = zOffset;
  return S_OK;
}

HRESULT AffineTransformation2D::GetZShift(double* originZ, double* zOffset) {
  if (!originZ || !zOffset) return E_POINTER;
  *originZ = m_originZ;
  *zOffset = m_zOffset;
  return S_OK;
}

// ---- coefficients -----------------------------------------------------------------------------

HRESULT AffineTransformation2D::QueryLinearCoefficients(kovaTransformDirection direction, double* c) {
  if (!c) return E_POINTER;
  // For the reverse direction the matrix is asked for its inverse, and S_FALSE passes on its
  // refusal.
  return m_matrix.QueryLinearCoefficients(!vxForward(direction), c) ? S_OK : S_FALSE;
}

// Reverse: the coefficients are the inverse's, and M is the fit through three of its sample
// points' images, so that an inverse without inverse is refused with M unchanged.
HRESULT AffineTransformation2D::SetLinearCoefficients(kovaTransformDirection direction, double* c) {
  if (!c) return E_POINTER;
  if (vxForward(direction)) {
    m_matrix.SetLinearCoefficients(c);
    return S_OK;
  }
  AffineMatrix inverse;
  inverse.SetLinearCoefficients(c);
  // Three points off one line determine the six unknowns exactly. If the given coefficients halve
  // everything, (1000, 0) has the image (500, 0), and a map that sends (500, 0) back to (1000, 0)
  // doubles.
  WKSPoint samples[3] = {{0, 0}, {0, 1000}, {1000, 0}};
  WKSPoint images[3];
  for (int i = 0; i < 3; ++i) images[i] = inverse.Transform(samples[i]);
  AffineMatrix fitted;
  // The images are the source and the samples the target, which turns the map round. Coefficients
  // that squeeze the plane onto a line put the images on one line, and then no fit exists.
  if (fitted.DefineFromControlPointsEx(3, images, samples) != AffineMatrix::FitStatus::Fitted)
    return Error(E_FAIL, c_msgReverseCannotFit, 0, IID_IAffineTransformation2D);
  m_matrix = fitted;
  return S_OK;
}

HRESULT AffineTransformation2D::QueryLinearCoefficients(kovaTransformDirection direction, SAFEARRAY** c) {
  // The lambda's double pointer picks the overload for plain pointers, which does the work on the
  // six values of the array.
  return vxParameterArray(c, 6, [&](double* data) { return QueryLinearCoefficients(direction, data); });
}

HRESULT AffineTransformation2D::SetLinearCoefficients(kovaTransformDirection direction, SAFEARRAY** c) {
  return vxParameterArray(c, 6, [&](double* data) { return SetLinearCoefficients(direction, data); });
}

// ---- projection into another spatial reference ------------------------------------------------

// A similarity moves with its points: a translation (with any uniform scale) by one point and its
// image, anything rotated by its fixed point, found from the 2x2 system F (I - L) = t.
HRESULT AffineTransformation2D::Project(ISpatialReference* sr) {
  double xs = 0, ys = 0, k = 0, r = 0;
  get_XScale(&xs);
  get_YScale(&ys);
  get_SkewAngle(&k);
  get_Rotation(&r);
  // A rotation, one scale and an offset can be carried over by a point or two; anything else is
  // refused. Mirrored maps are refused too, since their Y scale is negative: Scale(1, -1) gives 1
  // and -1, which differ by 2.
  if (std::fabs(k) > 0.01 || std::fabs(xs - ys) > 1e-5)
    return Error(E_FAIL, c_msgNotSimilarity, 0, IID_IAffineTransformation2D);
  const double s = (xs + ys) / 2;
  // The new matrix is built aside, so a point lost in projection leaves this transformation
  // unchanged.
  AffineMatrix next;
  WKSPoint origin{0, 0};
  if (!(std::fabs(r) > 1e-5)) {
    // Without rotation the move origin and its image describe the map. Both are projected, and the
    // new matrix sends the projected origin exactly onto the projected image.
    const WKSPoint o = m_moveOrigin, image = m_matrix.Transform(o);
    WKSPoint o2{}, image2{};
    if (!ProjectPoint(o.X, o.Y, m_spatialReference, sr, &o2) ||
        !ProjectPoint(image.X, image.Y, m_spatialReference, sr, &image2))
      return S_FALSE;
    next.Move(-o2.X, -o2.Y);
    next.Scale(s, s);
    next.Move(image2.X, image2.Y);
    origin = o2;
  } else {
    // With a rotation there is one point that the map leaves in place. A quarter turn with m01 =
    // 1, m10 = -1 and offset (2, 0) has det = 2 and the fixed point (1, 1), which indeed maps to
    // (1, 1).
    const double m00 = m_matrix.At(0, 0), m01 = m_matrix.At(0, 1), m10 = m_matrix.At(1, 0), m11 = m_matrix.At(1, 1);
    const double tx = m_matrix.At(2, 0), ty = m_matrix.At(2, 1);
    // [Fx Fy] [[1 - m00, -m01], [-m10, 1 - m11]] = [tx ty]
    const double det = (1 - m00) * (1 - m11) - m01 * m10;
    const WKSPoint f{(tx * (1 - m11) + ty * m10) / det, (ty * (1 - m00) + tx * m01) / det};
    WKSPoint f2{};
    // A determinant of zero shows up here as a coordinate that is not finite, before anything is
    // projected.
    if (!std::isfinite(f.X) || !std::isfinite(f.Y) || !ProjectPoint(f.X, f.Y, m_spatialReference, sr, &f2))
      return Error(VX_E_POINT_LOST_IN_PROJECTION, c_msgFixedPointLost, 0, IID_IAffineTransformation2D);
    // Rotation and scale are applied about the projected fixed point, so it stays fixed in the new
    // reference. Because the scale is uniform, the two middle steps could change places.
    next.Move(-f2.X, -f2.Y);
    next.Rotate(r);
    next.Scale(s, s);
    next.Move(f2.X, f2.Y);
  }
  // Reset must come before the assignments, as it clears the matrix and the move origin; it also
  // drops the Z shift and the control points. The reference changes last, since the projections
  // above started from the old one.
  Reset();
  m_matrix = next;
  m_moveOrigin = origin;
  putref_SpatialReference(sr);
  return S_OK;
}

// ---- automation forms of the transforms --------------------------------------------------------

HRESULT AffineTransformation2D::TransformMeasuresFF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  // The array forms unpack their arguments and call the overload for plain pointers, chosen by the
  // element types of the lambda. The flag is false in the measure forms and true in the point
  // forms.
  return vxTransformArrays<double, double>(in, out, false,
                                           [&](LONG n, double* a, double* b) { return TransformMeasuresFF(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformMeasuresFI(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<double, LONG>(in, out, false,
                                         [&](LONG n, double* a, LONG* b) { return TransformMeasuresFI(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformMeasuresIF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, double>(in, out, false,
                                         [&](LONG n, LONG* a, double* b) { return TransformMeasuresIF(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformMeasuresII(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, LONG>(in, out, false,
                                       [&](LONG n, LONG* a, LONG* b) { return TransformMeasuresII(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformPointsFF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  // The pointer form applies its own checks, so an empty array of points succeeds without
  // transforming anything.
  return vxTransformArrays<double, double>(in, out, true,
                                           [&](LONG n, double* a, double* b) { return TransformPointsFF(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformPointsFI(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<double, LONG>(in, out, true,
                                         [&](LONG n, double* a, LONG* b) { return TransformPointsFI(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformPointsIF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, double>(in, out, true,
                                         [&](LONG n, LONG* a, double* b) { return TransformPointsIF(d, n, a, b); });
}
HRESULT AffineTransformation2D::TransformPointsII(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, LONG>(in, out, true,
                                       [&](LONG n, LONG* a, LONG* b) { return TransformPointsII(d, n, a, b); });
}

// ---- clone and grid snapping ------------------------------------------------------------------

HRESULT AffineTransformation2D::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  AffineTransformation2D* c = nullptr;
  try {
    // A plain new is used because copying the residual vectors can also run out of memory. The one
    // handler covers both cases, and the result pointer is already null by then.
    c = new AffineTransformation2D(*this);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *copy = static_cast<IClone*>(c);
  return S_OK;
}

bool AffineTransformation2D::SnapToGrid(WKSPoint* points, LONG n, _HxCoordRefRecord* grid) {
  // Snaps X and Y alone, by passing null for the Z and M arrays.
  return SnapToGrid(points, nullptr, nullptr, n, grid);
}

bool AffineTransformation2D::SnapToGrid(WKSPoint* points, double* zs, double* ms, LONG n, _HxCoordRefRecord* grid) {
  if (!grid) return false;
  // The call takes the M array before the Z array, the reverse of this method's own order. Zero is
  // its code for success.
  return HxCoordRefSnapPointArray(grid, points, ms, zs, n) == 0;
}

}  // namespace KOVA

/*
 * Maps planar points through a projective transformation of eight parameters, sending x to (p0 x +
 * p1 y + p2) / (1 + p6 x + p7 y) and y likewise with p3 to p5, and fits those parameters to pairs
 * of control points. A ninth slot holds the tolerance by which Apply decides that a point has no
 * image. m_inverseValid tells whether the inverse m_q matches the forward m_p, so reverse work
 * goes through UpdateInverse first. A fit runs Solve, Residuals and Invert on local values and
 * then stores the results together. The SAFEARRAY and IPoint overloads unpack their arguments and
 * end in the pointer forms, which hold the logic.
 */
#include "geometry3d/transformations/ProjectiveTransformation2D.h"

#include <cmath>
#include <limits>
#include <new>

#include "geometry3d/transformations/AffineTransformation2D.h"
#include "geometry3d/transformations/TransformArrays.h"
#include "kernel/AffineMatrix.h"
#include "kernel/Vector.h"
#include "obcore/obmatrix.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// The last entry is the tolerance of Apply, not the corner of the matrix: that corner is a fixed 1
// and is not stored.
constexpr double c_projectiveIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};

// Copies nine entries, so the tolerance in the last slot travels with the eight parameters.
void CopyParameters(const double* from, double* to) {
  for (int i = 0; i < 9; ++i) to[i] = from[i];
}

// The image differences target - image of every pair (x then y) and their RMS; false when an
// image is empty.
bool Differences(const ProjectiveTransformation2D::Parameters& p, LONG n, const WKSPoint* from, const WKSPoint* to,
                 std::vector<double>& d, double& rms) {
  // d must already hold 2n values and n must be positive. The x and y differences of pair i go to
  // 2i and 2i + 1, the same order as the rows of the Jacobian in Solve.
  double sum = 0;
  for (LONG i = 0; i < n; ++i) {
    const WKSPoint image = ProjectiveTransformation2D::Apply(p, from[i].X, from[i].Y);
    if (std::isnan(image.X) || std::isnan(image.Y)) return false;
    const size_t k = static_cast<size_t>(i);
    d[2 * k] = to[i].X - image.X;
    d[2 * k + 1] = to[i].Y - image.Y;
    sum += d[2 * k] * d[2 * k] + d[2 * k + 1] * d[2 * k + 1];
  }
  // The mean is over points, not coordinates: one pair off by (3, 4) gives an RMS of 5.
  rms = std::sqrt(sum / n);
  return true;
}

}  // namespace

ProjectiveTransformation2D::ProjectiveTransformation2D(IUnknown* outer) : Unknown(outer) { Reset(); }

// A copy stands alone even when its source is aggregated, hence the null outer. The cached inverse
// is copied along with its flag, so an outdated one stays marked as such.
ProjectiveTransformation2D::ProjectiveTransformation2D(const ProjectiveTransformation2D& other)
    : Unknown(nullptr),
      m_spatialReference(other.m_spatialReference),
      m_controlPoints(other.m_controlPoints),
      m_inverseValid(other.m_inverseValid),
      m_reverseResiduals(other.m_reverseResiduals),
      m_forwardResiduals(other.m_forwardResiduals),
      m_reverseRMS(other.m_reverseRMS),
      m_forwardRMS(other.m_forwardRMS) {
  CopyParameters(other.m_p, m_p);
  CopyParameters(other.m_q, m_q);
  // The pointer was copied bare, so the copy needs its own reference to balance the Release in its
  // destructor.
  if (m_spatialReference) m_spatialReference->AddRef();
}

ProjectiveTransformation2D::~ProjectiveTransformation2D() {
  if (m_spatialReference) m_spatialReference->Release();
}

// Null is refused before the helper sees it; an interface that is not in this list is left to the
// base class.
HRESULT ProjectiveTransformation2D::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<vxPart<IProjectiveTransformation2D, ITransformation>, ITransformationGEN,
                                 IProjectiveTransformation2DGEN, IClone>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT ProjectiveTransformation2D::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_ProjectiveTransformation2D;
  return S_OK;
}

// ---- the map ----------------------------------------------------------------------------------

WKSPoint ProjectiveTransformation2D::Apply(const Parameters& p, double x, double y) {
  const double d = 1 + p[6] * x + p[7] * y;
  // The left side is the most the denominator can change when x and y each move by p[8]. If that
  // reaches zero the point is too close to the vanishing line, and the image is empty (NaN). With
  // p6 = 0.5, p7 = 0 and p[8] = 0.001, x = -2.0005 gives d = -0.00025 against 0.0005, so it is
  // refused. With p[8] = 0 only d = 0 is refused.
  if ((std::fabs(p[6]) + std::fabs(p[7])) * p[8] >= std::fabs(d)) return {c_WKSNaN, c_WKSNaN};
  return {(p[0] * x + p[1] * y + p[2]) / d, (p[3] * x + p[4] * y + p[5]) / d};
}

// The parameters are the matrix [[p0 p1 p2] [p3 p4 p5] [p6 p7 1]] on column vectors (x, y, 1);
// the inverse is its adjugate scaled so that its last entry is 1.
bool ProjectiveTransformation2D::Invert(const Parameters& p, Parameters& q) {
  const double a = p[0], b = p[1], c = p[2], d = p[3], e = p[4], f = p[5], g = p[6], h = p[7], i = 1;
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  // The determinant is only tested, never divided by: a projective matrix keeps its meaning under
  // any common factor, and the division by k below sets the scale.
  const double det = a * A + b * B + c * C;
  if (det == 0 || !std::isfinite(det)) return false;
  const double adj[9] = {A, -(b * i - c * h), b * f - c * e, B, a * i - c * g, -(a * f - c * d), C, -(a * h - b * g),
                         a * e - b * d};
  const double k = adj[8];
  // k is zero when the inverse would need a last entry of 0, which this form with its fixed 1
  // cannot express, even though the matrix itself is invertible. For x' = 2x + 3, y' = 2y, k is 4
  // and the adjugate row (2, 0, -6) becomes (0.5, 0, -1.5), which takes 5 back to 1.
  if (k == 0 || !std::isfinite(k)) return false;
  for (int j = 0; j < 8; ++j) q[j] = adj[j] / k;
  // The forward tolerance is in source units and would mean nothing for the inverse, so the
  // inverse refuses only a denominator of exactly zero.
  q[8] = 0;
  for (int j = 0; j < 8; ++j)
    if (!std::isfinite(q[j])) return false;
  return true;
}

// Distances between images and targets, one per pair when residuals is given, with their RMS as
// the result. A single empty image makes the RMS NaN, which callers must test for; no pairs give
// 0.
double ProjectiveTransformation2D::Residuals(const Parameters& p, LONG n, const WKSPoint* from, const WKSPoint* to,
                                             double* residuals) {
  if (n <= 0) return 0;
  double sum = 0;
  bool empty = false;
  for (LONG i = 0; i < n; ++i) {
    const WKSPoint image = Apply(p, from[i].X, from[i].Y);
    const double r = std::hypot(image.X - to[i].X, image.Y - to[i].Y);
    empty = empty || std::isnan(image.X);
    if (residuals) residuals[i] = r;
    sum += r * r;
  }
  return empty ? c_WKSNaN : std::sqrt(sum / n);
}

// On copies shifted so that the first pair is at the origin: an exact uniform scale is taken as
// it is; otherwise the linearised model u (1 + p6 x + p7 y) = p0 x + p1 y + p2 (and v likewise)
// gives the start, and from five pairs on Gauss-Newton steps refine it, each kept only when it
// lowers the RMS. Both systems are solved by the rank-revealing least squares of the
// companions, so dependent points are refused rather than divided by a vanishing pivot.
bool ProjectiveTransformation2D::Solve(LONG n, const WKSPoint* from, const WKSPoint* to, Parameters& p) {
  if (n < 4 || !from || !to) return false;
  // The shift works in place, so it is given copies; the caller still measures residuals on the
  // original points after this returns.
  std::vector<WKSPoint> a(from, from + n), b(to, to + n);
  WKSPoint sFrom{}, sTo{};
  Vector2D::OriginShift(n, a.data(), b.data(), sFrom, sTo);
  const double s = Vector2D::OriginTest(n, a.data(), b.data());
  if (s != 0) {
    // Undoes the shift for a pure scale: x' = s (x - sFrom.X) + sTo.X. With s = 2, sFrom.X = 10
    // and sTo.X = 5, p2 is -15, and x = 10 lands on 5 as it should.
    p[0] = p[4] = s;
    p[1] = p[3] = p[6] = p[7] = 0;
    p[2] = sTo.X - s * sFrom.X;
    p[5] = sTo.Y - s * sFrom.Y;
    return std::isfinite(p[2]) && std::isfinite(p[5]) && std::isfinite(s);
  }
  const size_t rows = 2 * static_cast<size_t>(n);
  Parameters work;
  // Brings the tolerance in p[8] into work, because Differences applies work through Apply. The
  // caller must therefore set p[8] before calling.
  CopyParameters(p, work);
  {
    Matrix design(rows, 8);
    Vector observations(rows), solution(8);
    for (LONG i = 0; i < n; ++i) {
      const size_t r = 2 * static_cast<size_t>(i);
      const double x = a[i].X, y = a[i].Y, u = b[i].X, v = b[i].Y;
      // Each pair gives two equations linear in the eight unknowns, one for u and one for v.
      // Moving the denominator's terms to the left puts the observed u and v into the last two
      // columns.
      const double ru[8] = {x, y, 1, 0, 0, 0, -x * u, -y * u}, rv[8] = {0, 0, 0, x, y, 1, -x * v, -y * v};
      for (size_t j = 0; j < 8; ++j) {
        design(r, j) = ru[j];
        design(r + 1, j) = rv[j];
      }
      observations[r] = u;
      observations[r + 1] = v;
    }
    if (!design.LeastSquareAdjustment(observations, solution)) return false;
    for (size_t j = 0; j < 8; ++j) work[j] = solution[j];
  }
  std::vector<double> d(rows);
  double rms = 0;
  if (!Differences(work, n, a.data(), b.data(), d, rms)) return false;
  // Four pairs give eight equations for eight unknowns, so there is nothing left to minimise; a
  // fifth leaves a surplus.
  if (n >= 5) {
    // Makes the first relative change enormous, so that the first step is tried before there is an
    // earlier RMS to compare with.
    double before = rms - std::numeric_limits<double>::max();
    for (int iteration = 0; iteration < 5; ++iteration) {
      const double change = std::fabs(rms - before) / rms;
      // Stops once a step gains no more than a thousandth of the RMS: going from 2.001 to 2.0 is a
      // change of 0.0005 and ends the loop. The negated test also ends it when change is NaN.
      if (!(change > 0.001)) break;
      Matrix jacobian(rows, 8);
      Vector residual(rows), delta(8);
      for (LONG i = 0; i < n; ++i) {
        const size_t r = 2 * static_cast<size_t>(i);
        const double x = a[i].X, y = a[i].Y;
        // Differences has already accepted work at each of these points, so den is not within
        // Apply's tolerance of zero.
        const double den = 1 + work[6] * x + work[7] * y;
        const double U = work[0] * x + work[1] * y + work[2], V = work[3] * x + work[4] * y + work[5];
        // Partial derivatives of U / den by p0 to p7; the last two come from the denominator and
        // so carry -U / den squared.
        const double ju[8] = {x / den, y / den, 1 / den, 0, 0, 0, -x * U / (den * den), -y * U / (den * den)};
        const double jv[8] = {0, 0, 0, x / den, y / den, 1 / den, -x * V / (den * den), -y * V / (den * den)};
        for (size_t j = 0; j < 8; ++j) {
          jacobian(r, j) = ju[j];
          jacobian(r + 1, j) = jv[j];
        }
        // The differences are target minus image, which is why delta is added to the parameters
        // below and not subtracted.
        residual[r] = d[r];
        residual[r + 1] = d[r + 1];
      }
      if (!jacobian.LeastSquareAdjustment(residual, delta)) break;
      Parameters next;
      CopyParameters(work, next);
      for (size_t j = 0; j < 8; ++j) next[j] += delta[j];
      std::vector<double> nextD(rows);
      double nextRms = 0;
      // A step that loses a point or does not lower the RMS is not taken, and ends the refinement.
      if (!Differences(next, n, a.data(), b.data(), nextD, nextRms) || !(nextRms < rms)) break;
      // Parameters, RMS and differences move on together; the next Jacobian is built from work and
      // must be paired with the differences of that same work.
      before = rms;
      rms = nextRms;
      CopyParameters(next, work);
      d.swap(nextD);
    }
  }
  // Back to the unshifted points.
  const double D = 1 - work[6] * sFrom.X - work[7] * sFrom.Y;
  // D is the denominator at the unshifted origin. If it is zero that origin has no image, and the
  // constant term cannot be scaled to 1: p6 = 0.1, p7 = 0 and sFrom.X = 10 give D = 0.
  if (D == 0 || !std::isfinite(D)) return false;
  // The old values are set aside because the new entries mix them and would otherwise read ones
  // already overwritten.
  const double p0 = work[0], p1 = work[1], p2 = work[2], p3 = work[3], p4 = work[4], p5 = work[5];
  const double p6 = work[6], p7 = work[7];
  work[2] = D * sTo.X - p0 * sFrom.X - p1 * sFrom.Y + p2;
  work[5] = D * sTo.Y - p3 * sFrom.X - p4 * sFrom.Y + p5;
  work[0] = p0 + sTo.X * p6;
  work[1] = p1 + sTo.X * p7;
  work[3] = p3 + sTo.Y * p6;
  work[4] = p4 + sTo.Y * p7;
  // Brings the constant term of the denominator back from D to 1; p6 and p7 change only here. With
  // p6 = 0.05, p7 = 0 and sFrom.X = 10, D is 0.5 and p6 ends as 0.1.
  for (int j = 0; j < 8; ++j) work[j] /= D;
  for (int j = 0; j < 8; ++j)
    if (!std::isfinite(work[j])) return false;
  // Only eight entries are written; p[8] keeps the tolerance the caller put there.
  for (int j = 0; j < 8; ++j) p[j] = work[j];
  return true;
}

// Works out m_q from m_p when it is out of date. On failure the flag stays false, so whatever
// Invert left in m_q is not used and the next reverse call tries again.
HRESULT ProjectiveTransformation2D::UpdateInverse() {
  if (m_inverseValid) return S_OK;
  if (!Invert(m_p, m_q)) return Error(VX_E_CANNOT_FIT, c_msgCannotFit, 0, IID_IProjectiveTransformation2D);
  m_inverseValid = true;
  return S_OK;
}

// ---- points -------------------------------------------------------------------------------------

HRESULT ProjectiveTransformation2D::TransformPointsFF(kovaTransformDirection direction, LONG n, double* in,
                                                      double* out) {
  if (n <= 0) return S_OK;
  if (!in || !out) return E_POINTER;
  // Only the reverse direction needs the inverse, so forward transforms work even for parameters
  // that cannot be inverted.
  if (!vxForward(direction)) {
    HRESULT hr = UpdateInverse();
    if (FAILED(hr)) return hr;
  }
  const Parameters& p = vxForward(direction) ? m_p : m_q;
  for (LONG i = 0; i < n; ++i) {
    // Both coordinates are read before either is written, so in and out may be the same array.
    // Points without an image come out as NaN and the call still succeeds.
    const WKSPoint image = Apply(p, in[2 * i], in[2 * i + 1]);
    out[2 * i] = image.X;
    out[2 * i + 1] = image.Y;
  }
  return S_OK;
}

HRESULT ProjectiveTransformation2D::TransformPointsFI(kovaTransformDirection direction, LONG n, double* in,
                                                      LONG* out) {
  if (n <= 0) return S_OK;
  if (!in || !out) return E_POINTER;
  if (!vxForward(direction)) {
    HRESULT hr = UpdateInverse();
    if (FAILED(hr)) return hr;
  }
  const Parameters& p = vxForward(direction) ? m_p : m_q;
  for (LONG i = 0; i < n; ++i) {
    const WKSPoint image = Apply(p, in[2 * i], in[2 * i + 1]);
    out[2 * i] = AffineMatrix::RoundToDevice(image.X);
    out[2 * i + 1] = AffineMatrix::RoundToDevice(image.Y);
  }
  return S_OK;
}

// ---- state ----------------------------------------------------------------------------------------

void ProjectiveTransformation2D::ClearFit() {
  m_controlPoints = 0;
  m_reverseResiduals.clear();
  m_forwardResiduals.clear();
}

HRESULT ProjectiveTransformation2D::putref_SpatialReference(ISpatialReference* sr) {
  if (sr == m_spatialReference) return S_OK;
  // The new reference is taken before the old one is released, so an object kept alive only
  // through the old one survives. Null is accepted and clears the reference.
  if (sr) sr->AddRef();
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = sr;
  return S_OK;
}

HRESULT ProjectiveTransformation2D::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  // The caller receives its own reference and must release it; with none set the answer is null
  // and S_OK.
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT ProjectiveTransformation2D::Reset() {
  ClearFit();
  CopyParameters(c_projectiveIdentity, m_p);
  CopyParameters(c_projectiveIdentity, m_q);
  // The identity is its own inverse, so the cache is valid without calling Invert. The constructor
  // relies on this call to fill both parameter sets.
  m_inverseValid = true;
  return S_OK;
}

HRESULT ProjectiveTransformation2D::GetRMSError(double* reverseRMS, double* forwardRMS) {
  if (!reverseRMS || !forwardRMS) return E_POINTER;
  *reverseRMS = m_reverseRMS;
  *forwardRMS = m_forwardRMS;
  return S_OK;
}

HRESULT ProjectiveTransformation2D::GetControlPointError(LONG index, double* reverseError, double* forwardError) {
  if (!reverseError || !forwardError) return E_POINTER;
  // Indices are zero-based. The count equals the length of both residual arrays, so this check
  // also guards the reads below.
  if (index < 0 || index >= m_controlPoints)
    return Error(E_INVALIDARG, c_msgBadControlPointIndex, 0, IID_IProjectiveTransformation2D);
  *reverseError = m_reverseResiduals[static_cast<size_t>(index)];
  *forwardError = m_forwardResiduals[static_cast<size_t>(index)];
  return S_OK;
}

// ---- fits -----------------------------------------------------------------------------------------

// Worked out on local values and taken only whole: a failure keeps the parameters as they were
// and leaves no control points, so no residual is answered that was not computed.
HRESULT ProjectiveTransformation2D::DefineFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) {
  // Each pair gives two equations and there are eight unknowns: three pairs give only six.
  if (n <= 3) return Error(VX_E_TOO_FEW_CONTROL_POINTS, c_msgTooFewControlPoints, 0, IID_IProjectiveTransformation2D);
  if (!from || !to) return E_POINTER;
  std::vector<double> forward, reverse;
  try {
    forward.assign(static_cast<size_t>(n), 0.0);
    reverse.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  Parameters p, q;
  CopyParameters(m_p, p);
  // Apply multiplies this by p6 and p7, which act on source coordinates, so it is taken from the
  // source points. tolTo is compared with target distances and is taken from the targets.
  p[8] = vxExactTolerance(n, from);
  const double tolTo = vxExactTolerance(n, to);
  bool fitted = false;
  double forwardRMS = 0, reverseRMS = 0;
  try {
    fitted = Solve(n, from, to, p);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (fitted) {
    forwardRMS = Residuals(p, n, from, to, forward.data());
    // Four pairs fix the map completely, so an RMS above the tolerance means the solution does not
    // really meet them; with more pairs a remaining error is normal. Invert is called last, and q
    // is read only if it succeeded.
    fitted = !(n == 4 && forwardRMS > tolTo) && !std::isnan(forwardRMS) && Invert(p, q);
  }
  if (fitted) {
    // The same pairs with their roles exchanged: reverse residuals are distances in the source
    // plane, forward ones in the target plane.
    reverseRMS = Residuals(q, n, to, from, reverse.data());
    fitted = !std::isnan(reverseRMS);
  }
  if (!fitted) {
    ClearFit();
    return Error(VX_E_CANNOT_FIT, c_msgCannotFit, 0, IID_IProjectiveTransformation2D);
  }
  // From here on nothing can fail, since the vectors are swapped and not copied, so parameters,
  // inverse and residuals always belong to the same fit.
  CopyParameters(p, m_p);
  CopyParameters(q, m_q);
  m_inverseValid = true;
  m_controlPoints = n;
  m_forwardResiduals.swap(forward);
  m_reverseResiduals.swap(reverse);
  m_forwardRMS = forwardRMS;
  m_reverseRMS = reverseRMS;
  return S_OK;
}

HRESULT ProjectiveTransformation2D::DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) {
  std::vector<WKSPoint> a, b;
  HRESULT hr = vxControlPointCoords(n, from, to, &a, &b);
  if (hr == VX_E_NOT_A_POINT) return Error(hr, c_msgNotAPoint, 0, IID_IProjectiveTransformation2D);
  if (FAILED(hr)) return hr;
  WKSPoint none{};
  // With no points the vectors may have a null data pointer. A non-null address lets the call
  // reach the count check, which refuses it before any point is read.
  return DefineFromControlPointsEx(n, n > 0 ? a.data() : &none, n > 0 ? b.data() : &none);
}

HRESULT ProjectiveTransformation2D::DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) {
  ControlPointObjects points;
  HRESULT hr = vxControlPointObjects(from, to, &points);
  if (FAILED(hr)) return hr;
  const LONG n = static_cast<LONG>(points.fromRaw.size());
  IPoint* none = nullptr;
  return DefineFromControlPoints(n, n > 0 ? points.fromRaw.data() : &none, n > 0 ? points.toRaw.data() : &none);
}

// ---- parameters -----------------------------------------------------------------------------------

HRESULT ProjectiveTransformation2D::QueryTransformationParameters(kovaTransformDirection direction, double* p) {
  if (!p) return E_POINTER;
  if (!vxForward(direction)) {
    HRESULT hr = UpdateInverse();
    if (FAILED(hr)) return hr;
  }
  const Parameters& source = vxForward(direction) ? m_p : m_q;
  // The tolerance in the ninth slot is internal and is not handed out; p needs room for eight
  // values.
  for (int i = 0; i < 8; ++i) p[i] = source[i];
  return S_OK;
}

// The reverse parameters make the forward ones their matrix inverse; parameters without inverse
// are refused with nothing changed.
HRESULT ProjectiveTransformation2D::SetTransformationParameters(kovaTransformDirection direction, double* p) {
  if (!p) return E_POINTER;
  Parameters given;
  for (int i = 0; i < 8; ++i) given[i] = p[i];
  // Parameters given from outside come without control points to take a tolerance from, so only an
  // exactly zero denominator counts as having no image.
  given[8] = 0;
  if (vxForward(direction)) {
    CopyParameters(given, m_p);
    // The inverse is left for later: parameters without one are accepted here, and the error
    // appears when the reverse direction is first asked for.
    m_inverseValid = false;
    return S_OK;
  }
  Parameters forward;
  if (!Invert(given, forward)) return Error(VX_E_CANNOT_FIT, c_msgCannotFit, 0, IID_IProjectiveTransformation2D);
  // The given numbers are stored as they came, so a reverse query returns exactly these and not
  // the result of inverting twice.
  CopyParameters(given, m_q);
  CopyParameters(forward, m_p);
  m_inverseValid = true;
  return S_OK;
}

HRESULT ProjectiveTransformation2D::QueryTransformationParameters(kovaTransformDirection direction, SAFEARRAY** p) {
  // The double pointer picks the pointer overload, so this does not call itself.
  return vxParameterArray(p, 8, [&](double* data) { return QueryTransformationParameters(direction, data); });
}

HRESULT ProjectiveTransformation2D::SetTransformationParameters(kovaTransformDirection direction, SAFEARRAY** p) {
  return vxParameterArray(p, 9, [&](double* data) { return SetTransformationParameters(direction, data); });
}

// ---- automation forms of the transforms ------------------------------------------------------------

HRESULT ProjectiveTransformation2D::TransformMeasuresFF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  // The third argument is false for the four measure forms and true for the four point forms
  // below. The element types in the template must match those of the pointer overload called in
  // the lambda.
  return vxTransformArrays<double, double>(in, out, false,
                                           [&](LONG n, double* a, double* b) { return TransformMeasuresFF(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformMeasuresFI(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<double, LONG>(in, out, false,
                                         [&](LONG n, double* a, LONG* b) { return TransformMeasuresFI(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformMeasuresIF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, double>(in, out, false,
                                         [&](LONG n, LONG* a, double* b) { return TransformMeasuresIF(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformMeasuresII(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, LONG>(in, out, false,
                                       [&](LONG n, LONG* a, LONG* b) { return TransformMeasuresII(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformPointsFF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<double, double>(in, out, true,
                                           [&](LONG n, double* a, double* b) { return TransformPointsFF(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformPointsFI(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<double, LONG>(in, out, true,
                                         [&](LONG n, double* a, LONG* b) { return TransformPointsFI(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformPointsIF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, double>(in, out, true,
                                         [&](LONG n, LONG* a, double* b) { return TransformPointsIF(d, n, a, b); });
}
HRESULT ProjectiveTransformation2D::TransformPointsII(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return vxTransformArrays<LONG, LONG>(in, out, true,
                                       [&](LONG n, LONG* a, LONG* b) { return TransformPointsII(d, n, a, b); });
}

// ---- clone and grid snapping ------------------------------------------------------------------------

HRESULT ProjectiveTransformation2D::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  // The result is already null here, so a failed allocation leaves the caller with a null pointer.
  ProjectiveTransformation2D* c = nullptr;
  try {
    c = new ProjectiveTransformation2D(*this);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *copy = static_cast<IClone*>(c);
  return S_OK;
}

// Snapping depends on the grid alone and reads no parameters of this transformation, so the affine
// class's routine serves here too.
bool ProjectiveTransformation2D::SnapToGrid(WKSPoint* points, LONG n, _HxCoordRefRecord* grid) {
  return AffineTransformation2D::SnapToGrid(points, n, grid);
}

bool ProjectiveTransformation2D::SnapToGrid(WKSPoint* points, double* zs, double* ms, LONG n,
                                            _HxCoordRefRecord* grid) {
  return AffineTransformation2D::SnapToGrid(points, zs, ms, n, grid);
}

}  // namespace KOVA

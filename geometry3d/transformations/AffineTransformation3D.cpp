/*
 * Carries a three-dimensional affine transformation as a COM object: edits, fits and point
 * transforms all end in one AffineMatrix3D member. Move, Scale, Rotate and Compose change that
 * matrix step by step, while the control point fits replace it and also record a count, residuals
 * and RMS errors. The SAFEARRAY overloads lock and check their arrays, then forward to the raw
 * pointer overloads, so the numeric work exists once. The edits leave the fit records alone, so
 * residuals describe the last fit and not the matrix as edited since. Results come back as
 * HRESULTs, with S_FALSE used for answers such as a transform the matrix could not carry out.
 */
#include "geometry3d/transformations/AffineTransformation3D.h"

#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "geometry/core/Point.h"
#include "geometry3d/primitives/Vector3D.h"
#include "geometry3d/transformations/Transform3DArrays.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// Message ids handed to Error beside the HRESULT. Several causes share E_INVALIDARG, so the id is
// what tells a bad axis from a bad index or a bad array.
enum : unsigned short {
  c_msgFitFailed = 215,
  c_msgTooFewPoints = 232,
  c_msgMissingPoint = 254,
  c_msgBadIndex = 324,
  c_msgNotOneDimension = 325,
  c_msgBadCount = 326,
  c_msgBadAxis = 327,
};

// At most this many control points are gathered without the heap.
constexpr LONG c_stackPairs = 20;

}  // namespace

AffineTransformation3D::AffineTransformation3D(IUnknown* outer) : Unknown(outer) {}

// The copy is built with no outer object, whatever the source was aggregated into, and takes the
// matrix together with the fit records. Count and residual vectors must be copied together,
// because GetControlPointError checks an index against the count alone.
AffineTransformation3D::AffineTransformation3D(const AffineTransformation3D& other)
    : Unknown(nullptr),
      m_matrix(other.m_matrix),
      m_count(other.m_count),
      m_reverseResiduals(other.m_reverseResiduals),
      m_forwardResiduals(other.m_forwardResiduals),
      m_reverseRms(other.m_reverseRms),
      m_forwardRms(other.m_forwardRms) {}

HRESULT AffineTransformation3D::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<vxPart<IAffineTransformation3D, ITransformation>,
                                 vxPart<IAffineTransformation3DGEN, ITransformationGEN>, ITransformation3D,
                                 ITransformation3DGEN, IClone, IKOVAAffineMatrix3DImpl>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT AffineTransformation3D::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_AffineTransformation3D;
  return S_OK;
}

HRESULT AffineTransformation3D::Clone(IClone** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // nothrow covers just the object's own allocation. Copying the residual vectors can still
    // throw, which is why the construction sits inside the guarded lambda.
    auto* copy = new (std::nothrow) AffineTransformation3D(*this);
    if (!copy) return E_OUTOFMEMORY;
    *result = copy;
    return S_OK;
  });
}

// Count is in points, each three doubles. Any direction other than forward is taken as reverse.
// Null arrays are refused only when there is something to transform, so a zero count with null
// pointers passes through to the matrix.
HRESULT AffineTransformation3D::TransformPointsFF(kovaTransformDirection direction, LONG count, double* in,
                                                  double* out) {
  if (count > 0 && (!in || !out)) return E_POINTER;
  return m_matrix.TransformPoints(direction != kovaTransformForward, count, in, out) ? S_OK : S_FALSE;
}

HRESULT AffineTransformation3D::TransformPointsFI(kovaTransformDirection direction, LONG count, double* in,
                                                  LONG* out) {
  if (count > 0 && (!in || !out)) return E_POINTER;
  return m_matrix.TransformPoints(direction != kovaTransformForward, count, in, out) ? S_OK : S_FALSE;
}

// Count and residuals are dropped together: with a count of zero, GetControlPointError refuses
// every index and never reads the emptied vectors.
HRESULT AffineTransformation3D::Reset() {
  m_matrix.Reset();
  m_count = 0;
  m_reverseResiduals.clear();
  m_forwardResiduals.clear();
  return S_OK;
}

HRESULT AffineTransformation3D::Translate(IVector3D* v) {
  if (!v) return E_POINTER;
  double x = 0, y = 0, z = 0;
  v->QueryComponents(&x, &y, &z);
  return Move(x, y, z);
}

HRESULT AffineTransformation3D::Move(double dx, double dy, double dz) {
  m_matrix.Move(dx, dy, dz);
  return S_OK;
}

HRESULT AffineTransformation3D::Scale(double sx, double sy, double sz) {
  m_matrix.Scale(sx, sy, sz);
  return S_OK;
}

HRESULT AffineTransformation3D::Rotate(double angle, IVector3D* axis) {
  if (!axis) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  double length = 0;
  // The vector reports being empty through its return code, S_OK meaning empty, so the
  // VARIANT_BOOL is not looked at. An axis of zero or NaN length has no direction to turn about,
  // and it is refused before the matrix is touched.
  if (axis->get_IsEmpty(&empty) == S_OK || FAILED(axis->get_Magnitude(&length)) || length == 0 ||
      std::isnan(length))
    return Error(E_INVALIDARG, c_msgBadAxis, 0, IID_ITransformation3D);
  double x = 0, y = 0, z = 0;
  axis->QueryComponents(&x, &y, &z);
  m_matrix.Rotate(angle, x, y, z);
  return S_OK;
}

HRESULT AffineTransformation3D::Rotate(double xAngle, double yAngle, double zAngle) {
  m_matrix.Rotate(xAngle, yAngle, zAngle);
  return S_OK;
}

// Turns about a line that need not pass through the coordinate origin: shift the ray's origin to
// zero, rotate about its direction, shift back. The order matters. For a ray from (5, 0, 0) along
// Z and a quarter turn, the point (5, 0, 0) goes to (0, 0, 0), stays there under the rotation and
// returns to (5, 0, 0), as a point on the axis must.
HRESULT AffineTransformation3D::Rotate(IRay* ray, double angle) {
  if (!ray) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (ray->get_IsEmpty(&empty) == S_OK) return Error(E_INVALIDARG, c_msgBadAxis, 0, IID_ITransformation3D);
  Point origin(nullptr);
  ray->QueryOrigin(&origin);
  double ox = 0, oy = 0, oz = 0;
  origin.QueryCoords(&ox, &oy);
  origin.get_Z(&oz);
  Vector3D direction(nullptr);
  ray->QueryVector(&direction);
  Move(-ox, -oy, -oz);
  Rotate(angle, &direction);
  return Move(ox, oy, oz);
}

// Moves by the line's end minus its start, Z included: a line from (1, 2, 3) to (4, 6, 3) gives a
// move of (3, 4, 0). X and Y come from the segment interface and Z from a separate one, so a line
// lacking either is refused with E_POINTER.
HRESULT AffineTransformation3D::MoveVector(ILine* line) {
  if (!line) return E_POINTER;
  ComPtr<ISegment> segment;
  ComPtr<ISegmentZ> z;
  if (FAILED(segment.QueryFrom(line)) || FAILED(z.QueryFrom(line))) return E_POINTER;
  WKSPoint from{}, to{};
  segment->QueryWKSFromPoint(&from);
  segment->QueryWKSToPoint(&to);
  double fromZ = 0, toZ = 0;
  z->GetZs(&fromZ, &toZ);
  return Move(to.X - from.X, to.Y - from.Y, toZ - fromZ);
}

// Shared body of PostMultiply and PreMultiply. It needs the other object's matrix itself, so a
// transformation for which g_OwnMatrix3D yields none is refused with E_INVALIDARG and this one
// stays unchanged.
HRESULT AffineTransformation3D::Compose(ITransformation3D* other, bool post) {
  if (!other) return E_POINTER;
  const AffineMatrix3D* theirs = g_OwnMatrix3D(other);
  if (!theirs) return E_INVALIDARG;
  // A copy first: other may be this object.
  const AffineMatrix3D copy = *theirs;
  if (post)
    m_matrix.PostMultiply(copy);
  else
    m_matrix.PreMultiply(copy);
  return S_OK;
}

HRESULT AffineTransformation3D::PostMultiply(ITransformation3D* other) { return Compose(other, true); }
HRESULT AffineTransformation3D::PreMultiply(ITransformation3D* other) { return Compose(other, false); }

// Hands the points on as a flat run of doubles, which relies on WKSPointZ being exactly X, Y, Z
// with no padding. Null is passed on as null, without taking a member's address, so that
// TransformPointsFF can make its own null check.
HRESULT AffineTransformation3D::Transform(LONG count, WKSPointZ* in, WKSPointZ* out) {
  return TransformPointsFF(kovaTransformForward, count, in ? &in->X : nullptr, out ? &out->X : nullptr);
}

HRESULT AffineTransformation3D::Transform(SAFEARRAY** in, SAFEARRAY** out) {
  if (!in || !*in || !out || !*out) return E_POINTER;
  if (SafeArrayGetDim(*in) != 1 || SafeArrayGetDim(*out) != 1)
    return Error(E_INVALIDARG, c_msgNotOneDimension, 0, IID_ITransformation3DGEN);
  LockedArray source, target;
  HRESULT hr = source.Open(in, ArrayKind::PointZ);
  if (hr == S_OK) hr = target.Open(out, ArrayKind::PointZ);
  if (hr == E_POINTER) return hr;
  if (FAILED(hr)) return Error(E_INVALIDARG, c_msgNotOneDimension, 0, IID_ITransformation3DGEN);
  // The target may be longer than the source; only as many points as the source holds are passed
  // on.
  if (target.Count() < source.Count()) return Error(E_INVALIDARG, c_msgBadCount, 0, IID_ITransformation3DGEN);
  return Transform(source.Count(), static_cast<WKSPointZ*>(source.Data()), static_cast<WKSPointZ*>(target.Data()));
}

// Common path of the eight SAFEARRAY transforms: opens both arrays in the requested element types,
// checks their sizes and picks the raw pointer overload by form and types. Array lengths are in
// values, while the point overloads count points, so 6 values become 2 points and 7 values are
// refused. Measures are passed with their count as it is.
HRESULT AffineTransformation3D::Wrapped(Form form, bool integerIn, bool integerOut, kovaTransformDirection direction,
                                        SAFEARRAY** in, SAFEARRAY** out) {
  if (!in || !*in || !out || !*out) return E_POINTER;
  LockedArray source, target;
  HRESULT hr = source.Open(in, integerIn ? ArrayKind::Integers : ArrayKind::Doubles);
  if (hr == S_OK) hr = target.Open(out, integerOut ? ArrayKind::Integers : ArrayKind::Doubles);
  // Null arguments were already answered above, so E_POINTER at this stage concerns the array's
  // content and is reported as a bad argument instead.
  if (FAILED(hr)) return hr == E_POINTER ? E_INVALIDARG : hr;
  const LONG values = source.Count();
  if (target.Count() < values) return E_INVALIDARG;
  // Points are whole X, Y, Z triples.
  if (form == Form::Points && values % 3 != 0) return E_INVALIDARG;
  const LONG n = form == Form::Points ? values / 3 : values;
  // Both typed views of each buffer are formed here, but the branches below use only the one
  // matching the element type the array was opened with.
  auto* di = static_cast<double*>(source.Data());
  auto* li = static_cast<LONG*>(source.Data());
  auto* dout = static_cast<double*>(target.Data());
  auto* lout = static_cast<LONG*>(target.Data());
  if (form == Form::Measures) {
    if (integerIn) return integerOut ? TransformMeasuresII(direction, n, li, lout) : TransformMeasuresIF(direction, n, li, dout);
    return integerOut ? TransformMeasuresFI(direction, n, di, lout) : TransformMeasuresFF(direction, n, di, dout);
  }
  if (integerIn) return integerOut ? TransformPointsII(direction, n, li, lout) : TransformPointsIF(direction, n, li, dout);
  return integerOut ? TransformPointsFI(direction, n, di, lout) : TransformPointsFF(direction, n, di, dout);
}

HRESULT AffineTransformation3D::TransformMeasuresFF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Measures, false, false, d, in, out);
}
HRESULT AffineTransformation3D::TransformMeasuresFI(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Measures, false, true, d, in, out);
}
HRESULT AffineTransformation3D::TransformMeasuresIF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Measures, true, false, d, in, out);
}
HRESULT AffineTransformation3D::TransformMeasuresII(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Measures, true, true, d, in, out);
}
HRESULT AffineTransformation3D::TransformPointsFF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Points, false, false, d, in, out);
}
HRESULT AffineTransformation3D::TransformPointsFI(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Points, false, true, d, in, out);
}
HRESULT AffineTransformation3D::TransformPointsIF(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Points, true, false, d, in, out);
}
HRESULT AffineTransformation3D::TransformPointsII(kovaTransformDirection d, SAFEARRAY** in, SAFEARRAY** out) {
  return Wrapped(Form::Points, true, true, d, in, out);
}

// A spatial affine map has 12 unknowns and each pair supplies 3 equations, hence the minimum of 4
// pairs. The count is tested before the pointers, and DefineFromControlPoints depends on that
// order when it passes nulls with a count of zero or less.
HRESULT AffineTransformation3D::DefineFromControlPointsEx(LONG n, WKSPointZ* from, WKSPointZ* to) {
  if (n < 4) return Error(VX_E_TOO_FEW_CONTROL_POINTS, c_msgTooFewPoints, 0, IID_ITransformation3D);
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_IAffineTransformation3D, [&]() -> HRESULT {
    // Reverse residuals start as NaN, so entries the fit leaves unwritten read as not available
    // and cannot pass for a perfect zero.
    std::vector<double> forward(static_cast<size_t>(n)), reverse(static_cast<size_t>(n), NumericConstants::TheNaN);
    AffineMatrix3D fitted;
    double forwardRms = m_forwardRms, reverseRms = m_reverseRms;
    // The fit works on locals, and the members change only after it returns. An exception while
    // allocating or fitting therefore leaves the previous transformation in place, whereas a
    // singular result discards it through Reset.
    const AffineMatrix3D::FitStatus status =
        fitted.Fit(n, from, to, forward.data(), reverse.data(), &forwardRms, &reverseRms);
    Reset();
    if (status == AffineMatrix3D::FitStatus::Singular)
      // No fit: no control points whose residuals could be asked for.
      return Error(VX_E_ZERO_LENGTH, c_msgFitFailed, 0, IID_IAffineTransformation3D);
    // The forward result is stored before a missing inverse is reported. After that error the new
    // matrix is in force and GetControlPointError still answers, so a failure code here does not
    // mean the object is unchanged.
    m_matrix = fitted;
    m_count = n;
    m_forwardResiduals.swap(forward);
    m_reverseResiduals.swap(reverse);
    m_forwardRms = forwardRms;
    if (status == AffineMatrix3D::FitStatus::NoInverse)
      return Error(VX_E_ZERO_LENGTH, c_msgFitFailed, 0, IID_IAffineTransformation3D);
    m_reverseRms = reverseRms;
    return S_OK;
  });
}

HRESULT AffineTransformation3D::DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) {
  // Passes nulls on purpose: the count test comes first there and gives the too few points error.
  if (n <= 0) return DefineFromControlPointsEx(n, nullptr, nullptr);
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_IAffineTransformation3D, [&]() -> HRESULT {
    WKSPointZ stackFrom[c_stackPairs], stackTo[c_stackPairs];
    std::vector<WKSPointZ> heapFrom, heapTo;
    WKSPointZ *f = stackFrom, *t = stackTo;
    // Up to 20 pairs stay in the stack arrays; from 21 on the vectors are sized and f and t are
    // pointed at them. The vectors are declared outside this block because the pointers are used
    // until the fit returns.
    if (n > c_stackPairs) {
      heapFrom.resize(static_cast<size_t>(n));
      heapTo.resize(static_cast<size_t>(n));
      f = heapFrom.data();
      t = heapTo.data();
    }
    for (LONG i = 0; i < n; ++i) {
      // A missing point ends the call before the fit starts, so the earlier transformation
      // survives. With 1 to 3 pairs this error also comes ahead of the too few points one.
      if (!from[i] || !to[i]) return Error(VX_E_NOT_A_POINT, c_msgMissingPoint, 0, IID_IAffineTransformation3D);
      // Coordinates begin as NaN, so one that a point fails to supply enters the fit as NaN and
      // not as leftover stack content.
      f[i] = t[i] = {NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN};
      from[i]->QueryCoords(&f[i].X, &f[i].Y);
      from[i]->get_Z(&f[i].Z);
      to[i]->QueryCoords(&t[i].X, &t[i].Y);
      to[i]->get_Z(&t[i].Z);
    }
    return DefineFromControlPointsEx(n, f, t);
  });
}

HRESULT AffineTransformation3D::DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) {
  if (!from || !*from || !to || !*to) return E_POINTER;
  LockedArray source, target;
  HRESULT hr = source.Open(from, ArrayKind::Objects);
  if (hr == S_OK) hr = target.Open(to, ArrayKind::Objects);
  if (FAILED(hr)) return E_INVALIDARG;
  const LONG n = source.Count();
  if (target.Count() < n) return E_INVALIDARG;
  return vxGuard(this, IID_IAffineTransformation3DGEN, [&]() -> HRESULT {
    // Each element is asked for its IPoint into arrays of our own: the caller's arrays are only
    // read, whatever they hold.
    std::vector<ComPtr<IPoint>> f(static_cast<size_t>(n)), t(static_cast<size_t>(n));
    std::vector<IPoint*> fp(static_cast<size_t>(n)), tp(static_cast<size_t>(n));
    auto* fu = static_cast<IUnknown**>(source.Data());
    auto* tu = static_cast<IUnknown**>(target.Data());
    for (LONG i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      // An element that is null or has no IPoint leaves a null entry here, which the pointer
      // overload then reports as a missing point. The ComPtr vectors hold the references; fp and
      // tp only borrow them and must not outlive them.
      if (fu[i]) f[k].QueryFrom(fu[i]);
      if (tu[i]) t[k].QueryFrom(tu[i]);
      fp[k] = f[k].Get();
      tp[k] = t[k].Get();
    }
    return DefineFromControlPoints(n, fp.data(), tp.data());
  });
}

HRESULT AffineTransformation3D::GetRMSError(double* reverse, double* forward) {
  if (!reverse || !forward) return E_POINTER;
  *reverse = m_reverseRms;
  *forward = m_forwardRms;
  return S_OK;
}

HRESULT AffineTransformation3D::GetControlPointError(LONG index, double* reverse, double* forward) {
  if (!reverse || !forward) return E_POINTER;
  // m_count and both residual vectors are set and cleared together, so this one test bounds both
  // reads below.
  if (index < 0 || index >= m_count) return Error(E_INVALIDARG, c_msgBadIndex, 0, IID_IAffineTransformation3D);
  *reverse = m_reverseResiduals[static_cast<size_t>(index)];
  *forward = m_forwardResiduals[static_cast<size_t>(index)];
  return S_OK;
}

// A negative determinant means orientation is reversed: negating one axis gives -1 and is
// reflective, negating two gives +1 and is not. The answer is also the return code, S_FALSE for
// not reflective, so a plain SUCCEEDED test does not tell the two apart.
HRESULT AffineTransformation3D::get_IsReflective(VARIANT_BOOL* reflective) {
  if (!reflective) return E_POINTER;
  const bool r = m_matrix.Determinant() < 0;
  *reflective = r ? VARIANT_TRUE : VARIANT_FALSE;
  return r ? S_OK : S_FALSE;
}

// Generates the nine single-value getters. Each asks the matrix for all three components of a kind
// and returns the one picked by slot, where 0, 1 and 2 stand for X, Y and Z. Values are worked out
// from the current matrix on every call, so nothing needs refreshing after an edit.
#define VX_READ_OUT(name, query, slot)       \
  HRESULT AffineTransformation3D::name(double* v) { \
    if (!v) return E_POINTER;                \
    double a[3];                             \
    m_matrix.query(&a[0], &a[1], &a[2]);     \
    *v = a[slot];                            \
    return S_OK;                             \
  }
VX_READ_OUT(get_XRotation, QueryRotations, 0)
VX_READ_OUT(get_YRotation, QueryRotations, 1)
VX_READ_OUT(get_ZRotation, QueryRotations, 2)
VX_READ_OUT(get_XScale, QueryScales, 0)
VX_READ_OUT(get_YScale, QueryScales, 1)
VX_READ_OUT(get_ZScale, QueryScales, 2)
VX_READ_OUT(get_XTranslation, QueryTranslations, 0)
VX_READ_OUT(get_YTranslation, QueryTranslations, 1)
VX_READ_OUT(get_ZTranslation, QueryTranslations, 2)
#undef VX_READ_OUT

}  // namespace KOVA

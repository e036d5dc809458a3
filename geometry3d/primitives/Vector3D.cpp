/*
 * Does the arithmetic of a three-component vector: length, direction angles, sums, products and
 * rotation. A binary operation either creates a new vector through NewResult or overwrites this
 * one through Construct, and both leave the arithmetic to Combine. Angles are in radians: azimuth
 * runs clockwise from +Y, inclination upward from the XY plane. Emptiness is a NaN in X, so the
 * arithmetic tests Empty first and answers VX_E_EMPTY, whereas the component setters and PolarSet
 * need no filled vector and can fill an empty one.
 */
#include "geometry3d/primitives/Vector3D.h"

#include <cmath>
#include <new>
#include <numbers>

#include "framework/NumericConstants.h"
#include "kernel/Vector3D.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short {
  c_msgNoDirection = 214,
  c_msgZeroAxis = 215,
  c_msgEmpty = 219,
  c_msgIndex = 239,
  c_msgNotAVector = 260,
};

// Another vector counts as empty when its get_IsEmpty answers S_OK; the flag is not read.
bool IsEmptyVector(IVector* v) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return v->get_IsEmpty(&empty) == S_OK;
}

}  // namespace

Vector3D::Vector3D(IUnknown* outer)
    : Unknown(outer), m_x(NumericConstants::TheNaN), m_y(NumericConstants::TheNaN), m_z(NumericConstants::TheNaN) {}

Vector3D::Vector3D(double x, double y, double z) : Unknown(nullptr), m_x(x), m_y(y), m_z(z) {}

Vector3D::Vector3D(const Vector3D& other) : Unknown(nullptr), m_x(other.m_x), m_y(other.m_y), m_z(other.m_z) {}

HRESULT Vector3D::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<vxPart<IVector3D, IVector>, IClone>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Vector3D::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Vector3D;
  return S_OK;
}

HRESULT Vector3D::get_Dimension(LONG* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = 3;
  return S_OK;
}

HRESULT Vector3D::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = Empty() ? VARIANT_TRUE : VARIANT_FALSE;
  return Empty() ? S_OK : S_FALSE;
}

HRESULT Vector3D::SetEmpty() {
  // NaN in X is enough to make the vector empty. Y and Z keep their values, so (1, 2, 3) emptied
  // and then given X = 5 reads (5, 2, 3).
  m_x = NumericConstants::TheNaN;
  return S_OK;
}

HRESULT Vector3D::get_ComponentByIndex(LONG index, double* value) {
  if (!value) return E_POINTER;
  // This test comes before the index is looked at, so an empty vector answers NaN with S_OK even
  // for an index out of range.
  if (Empty()) {
    *value = NumericConstants::TheNaN;
    return S_OK;
  }
  switch (index) {
    case 0: *value = m_x; return S_OK;
    case 1: *value = m_y; return S_OK;
    case 2: *value = m_z; return S_OK;
    default: return Error(E_INVALIDARG, c_msgIndex, 0, IID_IVector);
  }
}

// There is no test for emptiness, since writing X is what fills an empty vector. Y and Z written
// before X are kept but do not make it filled, and a NaN written to X empties it.
HRESULT Vector3D::put_ComponentByIndex(LONG index, double value) {
  switch (index) {
    case 0: m_x = value; return S_OK;
    case 1: m_y = value; return S_OK;
    case 2: m_z = value; return S_OK;
    default: return Error(E_INVALIDARG, c_msgIndex, 0, IID_IVector);
  }
}

HRESULT Vector3D::get_Magnitude(double* length) {
  if (!length) return E_POINTER;
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  const double s = m_x * m_x + m_y * m_y + m_z * m_z;
  *length = s > 0 ? std::sqrt(s) : s;
  return S_OK;
}

// Scales the three components by one factor, so the direction stays: (0, 3, 4) set to 10 has s =
// 25 and f = 2 and becomes (0, 6, 8). A negative length reverses the vector. Length 0 collapses it
// to zero, after which its direction is lost.
HRESULT Vector3D::put_Magnitude(double length) {
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  if (length == 0) {
    m_x = m_y = m_z = 0;
    return S_OK;
  }
  const double s = m_x * m_x + m_y * m_y + m_z * m_z;
  // A zero vector has no direction to stretch along and stays unchanged. Written as a negation,
  // the test also catches a NaN sum.
  if (!(s > 0)) return S_FALSE;
  const double f = length / std::sqrt(s);
  m_x *= f, m_y *= f, m_z *= f;
  return S_OK;
}

// A zero vector gives S_FALSE and stays zero, as put_Magnitude decides.
HRESULT Vector3D::Normalize() { return put_Magnitude(1.0); }

HRESULT Vector3D::Scale(double factor) {
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  m_x *= factor, m_y *= factor, m_z *= factor;
  return S_OK;
}

WKSPointZ Vector3D::Combine(Op op, const WKSPointZ& a, const WKSPointZ& b) {
  switch (op) {
    case Op::Add: return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
    case Op::Subtract: return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
    case Op::Cross: break;
  }
  // The order of the operands matters here: swapping them reverses the sign of a cross product.
  return Vector3DKernel::CrossProduct(a, b);
}

HRESULT Vector3D::OtherComponents(IVector* other, WKSPointZ* components) {
  // Emptiness is asked through IVector before the other interface is needed, so an empty operand
  // is reported as empty whatever its kind.
  if (IsEmptyVector(other)) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  ComPtr<IVector3D> v;
  if (FAILED(v.QueryFrom(other))) return Error(VX_E_NOT_A_VECTOR, c_msgNotAVector, 0, IID_IVector);
  v->QueryComponents(&components->X, &components->Y, &components->Z);
  return S_OK;
}

// This vector is the left operand, so the result is this minus other, or this cross other. The
// result pointer is null on failures past the pointer check, and on success the caller owns the
// new vector.
HRESULT Vector3D::NewResult(Op op, IVector* other, IVector** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  WKSPointZ o;
  HRESULT hr = OtherComponents(other, &o);
  if (FAILED(hr)) return hr;
  auto* made = new (std::nothrow) Vector3D(Combine(op, Components(), o));
  if (!made) return E_OUTOFMEMORY;
  *result = static_cast<IVector3D*>(made);
  return S_OK;
}

// Both operands are read into locals before SetComponents writes, so either of them may be this
// vector itself.
HRESULT Vector3D::Construct(Op op, IVector* a, IVector* b) {
  if (!a || !b) return E_POINTER;
  if (IsEmptyVector(a) || IsEmptyVector(b)) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  ComPtr<IVector3D> va, vb;
  va.QueryFrom(a);
  vb.QueryFrom(b);
  if (!va || !vb) return Error(VX_E_NOT_A_VECTOR, c_msgNotAVector, 0, IID_IVector);
  WKSPointZ pa, pb;
  va->QueryComponents(&pa.X, &pa.Y, &pa.Z);
  vb->QueryComponents(&pb.X, &pb.Y, &pb.Z);
  const WKSPointZ r = Combine(op, pa, pb);
  return SetComponents(r.X, r.Y, r.Z);
}

HRESULT Vector3D::AddVector(IVector* other, IVector** result) { return NewResult(Op::Add, other, result); }
HRESULT Vector3D::SubtractVector(IVector* other, IVector** result) { return NewResult(Op::Subtract, other, result); }
HRESULT Vector3D::CrossProduct(IVector* other, IVector** result) { return NewResult(Op::Cross, other, result); }
HRESULT Vector3D::ConstructAddVector(IVector* a, IVector* b) { return Construct(Op::Add, a, b); }
HRESULT Vector3D::ConstructSubtractVector(IVector* a, IVector* b) { return Construct(Op::Subtract, a, b); }
HRESULT Vector3D::ConstructCrossProduct(IVector* a, IVector* b) { return Construct(Op::Cross, a, b); }

// For (1, 2, 3) and (4, 5, 6) the sum is 4 + 10 + 18 = 32. When an operand is refused, the result
// is left unwritten.
HRESULT Vector3D::DotProduct(IVector* other, double* result) {
  if (!other || !result) return E_POINTER;
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  WKSPointZ o;
  HRESULT hr = OtherComponents(other, &o);
  if (FAILED(hr)) return hr;
  *result = (m_x * o.X + m_y * o.Y) + m_z * o.Z;
  return S_OK;
}

// The angle lies between -pi/2 and pi/2; (3, 0, 4) gives asin(4/5), about 0.927. Vertical vectors
// are answered apart with the sign of Z, and a zero vector gets angle 0 together with
// VX_S_NO_POINT.
HRESULT Vector3D::get_Inclination(double* angle) {
  if (!angle) return E_POINTER;
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector3D);
  if (m_x == 0 && m_y == 0) {
    if (m_z == 0) {
      *angle = 0;
      return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IVector3D);
    }
    *angle = std::copysign(std::numbers::pi / 2, m_z);
    return S_OK;
  }
  *angle = std::asin(m_z / std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z));
  return S_OK;
}

// Keeps azimuth and length. Z is set from the horizontal length and the tangent, which changes the
// length, and put_Magnitude then restores it: (3, 4, 0) at pi/4 becomes (3, 4, 5) and is scaled
// back to length 5, about (2.12, 2.83, 3.54).
HRESULT Vector3D::put_Inclination(double angle) {
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector3D);
  double r = 0;
  get_Magnitude(&r);
  if (r == 0) return S_FALSE;
  double h = std::sqrt(m_x * m_x + m_y * m_y);
  if (h == 0) {
    // A vertical vector takes +Y as its horizontal direction.
    m_y = 1;
    // The size 1 does not last: (0, 0, 5) set to inclination 0 becomes (0, 1, 0) and then (0, 5,
    // 0).
    h = 1;
  }
  m_z = h * std::tan(angle);
  return put_Magnitude(r);
}

HRESULT Vector3D::get_Azimuth(double* angle) {
  if (!angle) return E_POINTER;
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector3D);
  if (m_x == 0 && m_y == 0) {
    *angle = 0;
    return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IVector3D);
  }
  // atan2 counts counterclockwise from +X, and subtracting it from pi/2 turns that into clockwise
  // from +Y. +X gives pi/2; -X gives pi/2 - pi = -pi/2, which the next line lifts to 3 pi/2.
  double a = std::numbers::pi / 2 - std::atan2(m_y, m_x);
  if (a < 0) a += 2 * std::numbers::pi;
  *angle = a;
  return S_OK;
}

// Turns the horizontal part and leaves Z and the length alone: (3, 4, z) set to pi/2 becomes (5,
// 0, z). A vertical or zero vector has no horizontal part to turn and answers S_FALSE unchanged.
HRESULT Vector3D::put_Azimuth(double angle) {
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  const double h2 = m_x * m_x + m_y * m_y;
  if (h2 == 0) return S_FALSE;
  const double h = std::sqrt(h2), b = std::numbers::pi / 2 - angle;
  m_x = h * std::cos(b);
  m_y = h * std::sin(b);
  return S_OK;
}

HRESULT Vector3D::Move(double dx, double dy, double dz) {
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector3D);
  m_x += dx, m_y += dy, m_z += dz;
  return S_OK;
}

// Emptiness is not reported: an empty vector answers S_OK with NaN in X. Assign and IsEqual rely
// on this to see the state of the other vector.
HRESULT Vector3D::QueryComponents(double* x, double* y, double* z) {
  if (!x || !y || !z) return E_POINTER;
  *x = m_x, *y = m_y, *z = m_z;
  return S_OK;
}

HRESULT Vector3D::SetComponents(double x, double y, double z) {
  m_x = x, m_y = y, m_z = z;
  return S_OK;
}

HRESULT Vector3D::ConstructDifference(IPoint* a, IPoint* b) {
  if (!a || !b) return E_POINTER;
  // The reads are not checked. An X that was not written leaves NaN and makes the result empty,
  // while a Z left at NaN stays in Z, where Empty does not see it.
  WKSPointZ pa{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN}, pb = pa;
  a->QueryCoords(&pa.X, &pa.Y);
  a->get_Z(&pa.Z);
  b->QueryCoords(&pb.X, &pb.Y);
  b->get_Z(&pb.Z);
  return SetComponents(pa.X - pb.X, pa.Y - pb.Y, pa.Z - pb.Z);
}

// Rotation about the axis through the origin by the axis-angle matrix, right-handed: (1, 0, 0)
// turned by pi/2 about (0, 0, 1) becomes (0, 1, 0). The length of the axis does not matter, but a
// zero axis has no direction and is refused before the division by n.
HRESULT Vector3D::Rotate(double angle, IVector3D* axis) {
  if (!axis) return E_POINTER;
  if (Empty() || IsEmptyVector(axis)) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector);
  double length = 0;
  axis->get_Magnitude(&length);
  if (length == 0) return Error(VX_E_ZERO_LENGTH, c_msgZeroAxis, 0, IID_IVector3D);
  double ax = 0, ay = 0, az = 0;
  axis->QueryComponents(&ax, &ay, &az);
  const double n = std::sqrt(ax * ax + ay * ay + az * az);
  const double ux = ax / n, uy = ay / n, uz = az / n;
  const double s = std::sin(angle), c = std::cos(angle), t = 1 - c;
  // The three rows below read the old components, so these are saved before m_x is overwritten.
  const double x = m_x, y = m_y, z = m_z;
  m_x = (t * ux * ux + c) * x + (t * ux * uy - s * uz) * y + (t * ux * uz + s * uy) * z;
  m_y = (t * ux * uy + s * uz) * x + (t * uy * uy + c) * y + (t * uy * uz - s * ux) * z;
  m_z = (t * ux * uz - s * uy) * x + (t * uy * uz + s * ux) * y + (t * uz * uz + c) * z;
  return S_OK;
}

// Reverses PolarQuery. Azimuth starts at +Y, so X takes the sine and Y the cosine: azimuth pi/2,
// inclination 0 and magnitude 2 give (2, 0, 0) up to rounding.
HRESULT Vector3D::PolarSet(double azimuth, double inclination, double magnitude) {
  const double h = magnitude * std::cos(inclination);
  return SetComponents(h * std::sin(azimuth), h * std::cos(azimuth), magnitude * std::sin(inclination));
}

HRESULT Vector3D::PolarQuery(double* azimuth, double* inclination, double* magnitude) {
  if (!azimuth || !inclination || !magnitude) return E_POINTER;
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector3D);
  get_Magnitude(magnitude);
  get_Inclination(inclination);
  // The code returned is that of the azimuth. A vertical vector thus answers azimuth 0 with
  // VX_S_NO_POINT although its magnitude and inclination are valid.
  return get_Azimuth(azimuth);
}

HRESULT Vector3D::PolarMove(double dAzimuth, double dInclination, double dMagnitude) {
  if (Empty()) return Error(VX_E_EMPTY, c_msgEmpty, 0, IID_IVector3D);
  double a = 0, i = 0, m = 0;
  // The code is not looked at, because a vertical or zero vector still yields usable numbers. A
  // zero vector lengthened by 2 starts from azimuth 0 and inclination 0 and becomes (0, 2, 0).
  PolarQuery(&a, &i, &m);
  return PolarSet(a + dAzimuth, i + dInclination, m + dMagnitude);
}

HRESULT Vector3D::Clone(IClone** result) {
  if (!result) return E_POINTER;
  auto* copy = new (std::nothrow) Vector3D(*this);
  *result = copy;
  return copy ? S_OK : E_OUTOFMEMORY;
}

HRESULT Vector3D::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IVector3D> v;
  if (FAILED(v.QueryFrom(source))) return Error(VX_E_NOT_A_VECTOR, c_msgNotAVector, 0, IID_IVector);
  // The components go straight into the members, and an empty source carries its emptiness over as
  // NaN in X.
  return v->QueryComponents(&m_x, &m_y, &m_z);
}

HRESULT Vector3D::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IVector3D> v;
  if (FAILED(v.QueryFrom(other))) return S_FALSE;
  WKSPointZ o;
  v->QueryComponents(&o.X, &o.Y, &o.Z);
  // NaN is unequal to itself, so two empty vectors would fail the plain comparison below.
  // Emptiness is compared first, and two empty vectors are equal whatever Y and Z hold.
  const bool otherEmpty = o.X != o.X;
  if (otherEmpty != Empty()) return S_FALSE;
  if (!Empty() && (o.X != m_x || o.Y != m_y || o.Z != m_z)) return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT Vector3D::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  const bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

}  // namespace KOVA

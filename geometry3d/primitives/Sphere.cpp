/*
 * Keeps a sphere as a center, a radius and an empty flag, and answers them through COM interfaces.
 * The numbers count while the flag is clear; SetEmpty and the refused setters raise it and leave
 * old numbers behind, so readers test the flag first. QueryEnvelope and QueryCenter fill an object
 * the caller supplies, once Prepare has reset it, and the get_ forms create an object and send it
 * down the same path. Assign and IsEqual read the other sphere through its interfaces, while Clone
 * copies the fields directly.
 */
#include "geometry3d/primitives/Sphere.h"

#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/results.h"

namespace KOVA {

namespace {
enum : unsigned short { c_msgNegativeRadius = 241, c_msgNotASphere = 285 };
constexpr kovaGeometryType c_sphereType = kovaGeometrySphere;
}  // namespace

Sphere::Sphere(IUnknown* outer) : Unknown(outer) {}

// A copy stands alone, with no outer object, whatever the source was aggregated into. It shares
// the spatial reference object rather than cloning it.
Sphere::Sphere(const Sphere& other)
    : Unknown(nullptr), m_x(other.m_x), m_y(other.m_y), m_z(other.m_z), m_radius(other.m_radius), m_empty(other.m_empty) {
  m_spatialReference = other.m_spatialReference;
  // The destructor releases this pointer, so the copy needs a count of its own.
  if (m_spatialReference) m_spatialReference->AddRef();
}

Sphere::~Sphere() {
  if (m_spatialReference) m_spatialReference->Release();
}

HRESULT Sphere::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<IWin32Shape, vxPart<ISphere, IGeometry>, IClone>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Sphere::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Sphere;
  return S_OK;
}

// The new reference is acquired before the old one is released, so passing in the reference
// already held cannot destroy it halfway. Detach moves the count taken by QueryFrom into the
// member, and a null sr simply drops the old reference.
void Sphere::HoldReference(ISpatialReference* sr) {
  ISpatialReference2* held = nullptr;
  if (sr) {
    ComPtr<ISpatialReference2> sr2;
    sr2.QueryFrom(sr);
    held = sr2.Detach();
  }
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = held;
}

// Callers write coordinates after this, because SetEmpty would wipe them. An output that does not
// offer IAttributeAwareness is left as it is and no error is raised.
void Sphere::Prepare(IGeometry* output) {
  output->putref_SpatialReference(m_spatialReference);
  output->SetEmpty();
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(output))) aware->put_AttributeAwareness(kovaAttrZ);
}

HRESULT Sphere::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = c_sphereType;
  return S_OK;
}

HRESULT Sphere::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = static_cast<kovaGeometryDimension>(6);
  return S_OK;
}

HRESULT Sphere::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  // The caller receives a count of its own and must release it.
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT Sphere::putref_SpatialReference(ISpatialReference* sr) {
  HoldReference(sr);
  return S_OK;
}

// The answer is given twice, as the flag and as S_OK or S_FALSE. SUCCEEDED is true for both codes,
// so callers must compare with S_OK or read the flag.
HRESULT Sphere::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = m_empty ? VARIANT_TRUE : VARIANT_FALSE;
  return m_empty ? S_OK : S_FALSE;
}

HRESULT Sphere::SetEmpty() {
  // Center and radius keep their old values here; the setters replace the stale ones when they
  // fill the sphere again.
  m_empty = true;
  return S_OK;
}

// Center (10, 20, 5) with radius 3 gives X 7 to 13, Y 17 to 23 and Z 2 to 8. An empty sphere still
// answers S_OK and leaves the output emptied by Prepare.
HRESULT Sphere::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  Prepare(envelope);
  if (m_empty) return S_OK;
  envelope->PutCoords(m_x - m_radius, m_y - m_radius, m_x + m_radius, m_y + m_radius);
  envelope->put_ZMin(m_z - m_radius);
  envelope->put_ZMax(m_z + m_radius);
  return S_OK;
}

HRESULT Sphere::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  auto* made = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  if (!made) return E_OUTOFMEMORY;
  ComPtr<IEnvelope> e;
  // The ComPtr owns the new envelope until Detach hands it to the caller, who must release it.
  e.Attach(made);
  HRESULT hr = QueryEnvelope(e.Get());
  *envelope = e.Detach();
  return hr;
}

HRESULT Sphere::QueryCenter(IPoint* center) {
  if (!center) return E_POINTER;
  Prepare(center);
  if (m_empty) return S_OK;
  center->PutCoords(m_x, m_y);
  center->put_Z(m_z);
  return S_OK;
}

HRESULT Sphere::get_Center(IPoint** center) {
  if (!center) return E_POINTER;
  *center = nullptr;
  auto* made = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!made) return E_OUTOFMEMORY;
  ComPtr<IPoint> p;
  p.Attach(made);
  HRESULT hr = QueryCenter(p.Get());
  *center = p.Detach();
  return hr;
}

// An empty point, or one with a NaN coordinate, empties the sphere and answers S_FALSE. X and Y
// alone are therefore not enough: with Z left at NaN the sphere becomes empty.
HRESULT Sphere::put_Center(IPoint* center) {
  if (!center) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (center->get_IsEmpty(&empty) == S_OK) {
    m_empty = true;
    return S_FALSE;
  }
  // The results of the two reads are not checked, so a coordinate that was not written stays NaN
  // and is caught by the test below.
  double x = NumericConstants::TheNaN, y = NumericConstants::TheNaN, z = NumericConstants::TheNaN;
  center->QueryCoords(&x, &y);
  center->get_Z(&z);
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
    m_empty = true;
    return S_FALSE;
  }
  m_x = x, m_y = y, m_z = z;
  // The radius of an emptied sphere is stale, so filling starts from 0. This has to run while
  // m_empty still tells the old state.
  if (m_empty) m_radius = 0;
  m_empty = false;
  return S_OK;
}

// An empty sphere answers NaN with S_OK, not an error.
HRESULT Sphere::get_Radius(double* radius) {
  if (!radius) return E_POINTER;
  *radius = m_empty ? NumericConstants::TheNaN : m_radius;
  return S_OK;
}

// A negative or NaN radius empties the sphere, and zero is accepted. An empty sphere given radius
// 5 is placed at the origin; a later center (1, 2, 3) keeps the 5, and setting the center first
// and the radius second ends in the same sphere.
HRESULT Sphere::put_Radius(double radius) {
  if (std::isnan(radius) || radius < 0) {
    m_empty = true;
    return Error(VX_S_NEGATIVE_RADIUS, c_msgNegativeRadius, 0, IID_ISphere);
  }
  if (m_empty) m_x = m_y = m_z = 0;
  m_radius = radius;
  m_empty = false;
  return S_OK;
}

HRESULT Sphere::ExportToWin32Shape(ITransformation*, IEnvelope*, LONG* size, BYTE** buffer, short, short*) {
  if (!size || !buffer) return E_POINTER;
  // The answer depends on emptiness alone. For an empty sphere the size is 0 and the buffer
  // pointer is not written.
  if (!m_empty) return E_NOTIMPL;
  *size = 0;
  return S_OK;
}

HRESULT Sphere::Clone(IClone** result) {
  if (!result) return E_POINTER;
  auto* copy = new (std::nothrow) Sphere(*this);
  *result = copy;
  return copy ? S_OK : E_OUTOFMEMORY;
}

HRESULT Sphere::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IGeometry> g;
  kovaGeometryType type = kovaGeometryNull;
  // Type and interface are both checked before the first change, so a source that is refused
  // leaves this sphere as it was.
  if (FAILED(g.QueryFrom(source)) || FAILED(g->get_GeometryType(&type)) || type != c_sphereType)
    return Error(VX_E_WRONG_TYPE, c_msgNotASphere, 0, IID_IGeometry);
  ComPtr<ISphere> other;
  if (FAILED(other.QueryFrom(source))) return Error(VX_E_WRONG_TYPE, c_msgNotASphere, 0, IID_IGeometry);
  m_empty = true;
  ComPtr<ISpatialReference> sr;
  g->get_SpatialReference(sr.Address());
  HoldReference(sr.Get());
  VARIANT_BOOL empty = VARIANT_TRUE;
  g->get_IsEmpty(&empty);
  if (empty == VARIANT_FALSE) {
    Point center(nullptr);
    other->QueryCenter(&center);
    double x = NumericConstants::TheNaN, y = NumericConstants::TheNaN, z = NumericConstants::TheNaN;
    center.QueryCoords(&x, &y);
    center.get_Z(&z);
    m_x = x, m_y = y, m_z = z;
    other->get_Radius(&m_radius);
    m_empty = false;
  }
  return S_OK;
}

// Comparison is exact, without tolerance, and the spatial reference plays no part. Two empty
// spheres are equal whatever numbers they still hold. An object that is not a sphere is simply
// unequal and gives S_FALSE, not an error.
HRESULT Sphere::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  ComPtr<ISphere> s;
  if (FAILED(g.QueryFrom(other)) || FAILED(s.QueryFrom(other))) return S_FALSE;
  VARIANT_BOOL flag = VARIANT_FALSE;
  const bool otherEmpty = g->get_IsEmpty(&flag) == S_OK;
  if (otherEmpty != m_empty) return S_FALSE;
  if (otherEmpty) {
    *equal = VARIANT_TRUE;
    return S_OK;
  }
  Point center(nullptr);
  s->QueryCenter(&center);
  double x = NumericConstants::TheNaN, y = NumericConstants::TheNaN, z = NumericConstants::TheNaN, r = 0;
  center.QueryCoords(&x, &y);
  center.get_Z(&z);
  s->get_Radius(&r);
  if (x != m_x || y != m_y || z != m_z || r != m_radius) return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

// Identity means the same object: a clone is equal to its source but not identical to it.
HRESULT Sphere::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  const bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

}  // namespace KOVA

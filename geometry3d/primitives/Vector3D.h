// The free vector in space: three components, empty while X is NaN. Every test is exact; it
// has no spatial reference and no persistence.
#pragma once

#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/geometry3d.h"
#include "vexa/spatialref.h"

namespace KOVA {

// A zero vector is a value and not an empty one. Setters that need a direction answer S_FALSE for
// it and leave it unchanged, whereas arithmetic on an empty vector fails with VX_E_EMPTY.
class Vector3D final : public Unknown, public IVector3D, public IClone {
 public:
  // All three components NaN.
  explicit Vector3D(IUnknown* outer);
  // Not aggregated. A NaN x makes the new vector empty from the start.
  Vector3D(double x, double y, double z);
  // Lets NewResult build its answer straight from the value Combine returns.
  explicit Vector3D(const WKSPointZ& p) : Vector3D(p.X, p.Y, p.Z) {}
  Vector3D(const Vector3D& other);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Vector3D"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.Vector3D\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // IVector
  HRESULT get_Dimension(LONG* dimension) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT get_ComponentByIndex(LONG index, double* value) override;
  HRESULT put_ComponentByIndex(LONG index, double value) override;
  HRESULT get_Magnitude(double* length) override;
  HRESULT put_Magnitude(double length) override;
  HRESULT Normalize() override;
  HRESULT Scale(double factor) override;
  HRESULT AddVector(IVector* other, IVector** result) override;
  HRESULT SubtractVector(IVector* other, IVector** result) override;
  HRESULT ConstructAddVector(IVector* a, IVector* b) override;
  HRESULT ConstructSubtractVector(IVector* a, IVector* b) override;
  HRESULT DotProduct(IVector* other, double* result) override;
  // IVector3D
  HRESULT get_XComponent(double* x) override { return get_ComponentByIndex(0, x); }
  // This setter decides emptiness: a number fills the vector, a NaN empties it.
  HRESULT put_XComponent(double x) override { return put_ComponentByIndex(0, x); }
  HRESULT get_YComponent(double* y) override { return get_ComponentByIndex(1, y); }
  HRESULT put_YComponent(double y) override { return put_ComponentByIndex(1, y); }
  HRESULT get_ZComponent(double* z) override { return get_ComponentByIndex(2, z); }
  HRESULT put_ZComponent(double z) override { return put_ComponentByIndex(2, z); }
  HRESULT get_Inclination(double* angle) override;
  HRESULT put_Inclination(double angle) override;
  HRESULT get_Azimuth(double* angle) override;
  HRESULT put_Azimuth(double angle) override;
  HRESULT Move(double dx, double dy, double dz) override;
  // Writes the raw members, so an X of NaN is the caller's sign of an empty vector.
  HRESULT QueryComponents(double* x, double* y, double* z) override;
  HRESULT SetComponents(double x, double y, double z) override;
  HRESULT ConstructDifference(IPoint* a, IPoint* b) override;
  HRESULT Rotate(double angle, IVector3D* axis) override;
  // Needs no earlier value and so also fills an empty vector, unlike PolarMove, which starts from
  // the present one.
  HRESULT PolarSet(double azimuth, double inclination, double magnitude) override;
  HRESULT PolarQuery(double* azimuth, double* inclination, double* magnitude) override;
  HRESULT PolarMove(double dAzimuth, double dInclination, double dMagnitude) override;
  HRESULT CrossProduct(IVector* other, IVector** result) override;
  HRESULT ConstructCrossProduct(IVector* a, IVector* b) override;
  // IClone
  HRESULT Clone(IClone** result) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // NaN is the one value that differs from itself, so Y and Z have no say here. Building with
  // options that assume there are no NaNs would break this test.
  bool Empty() const { return m_x != m_x; }
  // Copies the members without testing for emptiness; NewResult tests Empty before it calls this.
  WKSPointZ Components() const { return {m_x, m_y, m_z}; }

 private:
  // Chosen by the public one-line methods and passed through to Combine, so a new operation needs
  // a value here and a case there.
  enum class Op { Add, Subtract, Cross };
  // Static and free of checks: the operands must already be known to be filled.
  static WKSPointZ Combine(Op op, const WKSPointZ& a, const WKSPointZ& b);
  // The other vector's components for a binary operation, or the error to answer.
  HRESULT OtherComponents(IVector* other, WKSPointZ* components);
  // Leaves this vector unchanged and returns a new object that the caller must release.
  HRESULT NewResult(Op op, IVector* other, IVector** result);
  // Overwrites this vector, and only after both operands have been accepted.
  HRESULT Construct(Op op, IVector* a, IVector* b);

  // m_x doubles as the empty mark, so code that writes it also decides whether the vector is
  // filled.
  double m_x, m_y, m_z;
};

}  // namespace KOVA

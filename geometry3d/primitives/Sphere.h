// A sphere: a center in space and a radius, with a spatial reference it hands to the points
// and envelopes it fills. It has no persistence and refuses projection and drawing export.
#pragma once

#include "framework/Unknown.h"
#include "vexa/geometry3d.h"
#include "vexa/spatialref.h"

namespace KOVA {

class Sphere final : public Unknown, public ISphere, public IWin32Shape, public IClone {
 public:
  // Empty, without a spatial reference.
  explicit Sphere(IUnknown* outer);
  Sphere(const Sphere& other);
  ~Sphere() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Sphere"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.Sphere\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // IClone
  HRESULT Clone(IClone** result) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  // IGeometry
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
  HRESULT SnapToSpatialReference() override { return E_NOTIMPL; }
  HRESULT GeoNormalize() override { return E_NOTIMPL; }
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }
  // ISphere
  HRESULT QueryCenter(IPoint* center) override;
  HRESULT get_Center(IPoint** center) override;
  HRESULT put_Center(IPoint* center) override;
  HRESULT get_Radius(double* radius) override;
  HRESULT put_Radius(double radius) override;
  // IWin32Shape: only an empty sphere exports, as nothing.
  HRESULT ExportToWin32Shape(ITransformation*, IEnvelope*, LONG* size, BYTE** buffer, short, short*) override;

 private:
  void HoldReference(ISpatialReference* sr);
  // Gives the output this sphere's reference, empties it and makes it Z aware.
  void Prepare(IGeometry* output);

  ISpatialReference2* m_spatialReference = nullptr;
  double m_x = 0, m_y = 0, m_z = 0, m_radius = 0;
  bool m_empty = true;
};

}  // namespace KOVA

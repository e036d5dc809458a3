// The vertical datum (the surface heights are counted from), and HVDatum, the part through
// which a vertical coordinate system reads the engine definition of its datum, vertical or
// horizontal.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

class HVDatum : public IHVDatum {
 public:
  // The datum's engine definition (null when undefined), not handed over.
  virtual operator qv_struct_t*() = 0;  // NOLINT: the engine handle view

 protected:
  ~HVDatum() = default;
};

class VerticalDatum final : public SpatialReferenceComponent,
                            public HVDatum,
                            public IVerticalDatum,
                            public IVerticalDatumEdit,
                            public IDocumentVersionSupportGEN {
 public:
  VerticalDatum(IUnknown* outer, LONG factoryCode, qv_struct_t* vdatum);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  using SpatialReferenceComponent::Define;

  operator qv_struct_t*() override { return m_definition; }  // NOLINT

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

  VX_COMPONENT_INFO

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks) override;

  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(LONG, VARIANT*) override { return E_NOTIMPL; }

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;
};

template <>
struct ClassCreator<VerticalDatum> {
  static VerticalDatum* New(IUnknown* outer) { return new (std::nothrow) VerticalDatum(outer, 0, nullptr); }
};

// The vertical datum (the surface heights are counted from), and HVDatum, the part through
// which a vertical coordinate system reads the engine definition of its datum, vertical or
// horizontal.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

namespace KOVA {

class HVDatum : public IHVDatum {
 public:
  // The datum's engine definition (null when undefined), not handed over.
  virtual operator qv_struct_t*() = 0;  // NOLINT: the engine handle view

 protected:
  ~HVDatum() = default;
};

class VerticalDatum final : public ComponentClass<VerticalDatum, SpatialReferenceComponent, IVerticalDatum,
                                                  ISpatialReferenceInfo, IHVDatum, IVerticalDatumEdit,
                                                  IDocumentVersionSupportGEN>,
                            public HVDatum,
                            public IVerticalDatum,
                            public IVerticalDatumEdit,
                            public SupportedFromVersion2 {
 public:
  VerticalDatum(IUnknown* outer, LONG factoryCode, qv_struct_t* vdatum);

  VX_DECLARE_COMPONENT
  operator qv_struct_t*() override { return m_definition; }  // NOLINT

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override {
    return DefinitionIsEqual(other, equal, qv_vdatum_eq);
  }

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks) override;
};

template <>
struct ClassCreator<VerticalDatum> : ComponentCreator<VerticalDatum> {};

}  // namespace KOVA

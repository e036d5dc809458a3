// A horizontal geodetic datum and the spheroid it stands on (held inside its engine datum).
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/VerticalDatum.h"

class Datum final : public SpatialReferenceComponent, public HVDatum, public IDatum, public IDatumEdit {
 public:
  Datum(IUnknown* outer, LONG factoryCode, qv_struct_t* datum);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  using SpatialReferenceComponent::Define;

  operator qv_struct_t*() override { return m_definition; }  // NOLINT

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

  VX_COMPONENT_INFO
  HRESULT get_Spheroid(ISpheroid** spheroid) override;

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, ISpheroid* spheroid) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* spheroid) override;

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;
  HRESULT ImportParseFailure() override;
};

template <>
struct ClassCreator<Datum> {
  static Datum* New(IUnknown* outer) { return new (std::nothrow) Datum(outer, 0, nullptr); }
};

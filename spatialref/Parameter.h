// One parameter of a projected or vertical coordinate system: a named value that knows its
// slot among the engine's 16 projection parameters.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

class Parameter final : public SpatialReferenceComponent, public IParameterEdit {
 public:
  // Over `parameter` (owned when `owns`); a null parameter gives the empty one ("new
  // parameter", 0.0, owned, factory code 0).
  Parameter(IUnknown* outer, LONG factoryCode, qv_struct_t* parameter, bool owns);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  VX_COMPONENT_INFO
  HRESULT put_Value(double value) override;
  HRESULT get_Value(double* value) override;
  HRESULT get_Index(LONG* index) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT put_Index(LONG index) override;

  bool OwnsDefinition() const { return m_ownsDefinition; }

  // Fills all QV_PARAMETER_SLOTS of parameters: a new object over a copy of each non-null
  // entry of slots, packed in order, then nulls; each passes one reference to the caller.
  // When one cannot be made, those made are released and every slot is left null.
  static HRESULT s_CopyOut(qv_struct_t* const* slots, IParameter** parameters);

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;
  // A definition that belongs to someone else changes in place only.
  bool MayReplaceDefinition() override { return m_ownsDefinition; }
};

template <>
struct ClassCreator<Parameter> {
  static Parameter* New(IUnknown* outer) { return new (std::nothrow) Parameter(outer, 0, nullptr, true); }
};

// One parameter of a projected or vertical coordinate system: a named value that knows its
// slot among the engine's 16 projection parameters.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

namespace KOVA {

class Parameter final : public ComponentClass<Parameter, SpatialReferenceComponent, IParameter, IParameterEdit,
                                              ISpatialReferenceInfo>,
                        public IParameterEdit {
 public:
  // Over `parameter` (owned when `owns`); a null parameter gives the empty one ("new
  // parameter", 0.0, owned, factory code 0). A copy owns its definition, also when the
  // parameter it copies does not own its own.
  Parameter(IUnknown* outer, LONG factoryCode, qv_struct_t* parameter, bool owns = true);

  VX_DECLARE_COMPONENT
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
  // A definition that belongs to someone else changes in place only.
  bool MayReplaceDefinition() override { return m_ownsDefinition; }
};

template <>
struct ClassCreator<Parameter> : ComponentCreator<Parameter> {};

}  // namespace KOVA

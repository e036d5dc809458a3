// A horizontal geodetic datum and the spheroid it stands on (held inside its engine datum).
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/VerticalDatum.h"

namespace KOVA {

// The definition lives in the component base as m_definition, and the spheroid is part of it, so
// there is no second member to keep in step when the datum is redefined.
class Datum final : public ComponentClass<Datum, SpatialReferenceComponent, IDatum, ISpatialReferenceInfo, IHVDatum,
                                          IDatumEdit>,
                    public HVDatum,
                    public IDatum,
                    public IDatumEdit {
 public:
  Datum(IUnknown* outer, LONG factoryCode, qv_struct_t* datum);

  VX_DECLARE_COMPONENT
  operator qv_struct_t*() override { return m_definition; }  // NOLINT

  // Compares the engine definitions through qv_datum_eq, not the object pointers.
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override { return DefinitionIsEqual(other, equal, qv_datum_eq); }

  // Hands out a new object around a clone, so editing the result leaves this datum as it is.
  HRESULT get_Spheroid(ISpheroid** spheroid) override;

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, ISpheroid* spheroid) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* spheroid) override;

 protected:
  HRESULT ImportParseFailure() override;
};

template <>
struct ClassCreator<Datum> : ComponentCreator<Datum> {};

}  // namespace KOVA

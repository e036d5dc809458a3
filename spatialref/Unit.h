// Units of angle and of length: a name and one conversion factor (radians or meters per unit),
// with an XML form besides the shared component forms.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/xml.h"

namespace KOVA {

class Unit : public SpatialReferenceComponent, public IXMLSerialize, public IXMLVersionSupport {
 public:
  Unit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit, const Traits& traits);

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  // IXMLSerialize, IXMLVersionSupport
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

  // Sets the definition without freeing the previous one; the unit owns the new one.
  void Attach(qv_struct_t* unit) { AttachDefinition(unit, true); }

 protected:
  HRESULT UnitFactor(double* factor);
  HRESULT UnitDefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* factor, REFIID editIID);
  HRESULT UnitDefine(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* factor,
                     REFIID editIID);
};

// What the angular and the linear unit declare alike: the component's members, the factor
// getter of IUnit and the edit interface (identifier EditIID) over the unit's own operations.
#define VX_DECLARE_UNIT(EditIID)                                                                       \
  VX_DECLARE_COMPONENT                                                                                 \
  HRESULT get_ConversionFactor(double* factor) override { return UnitFactor(factor); }                 \
  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* factor) override {   \
    return UnitDefineEx(name, alias, abbreviation, remarks, factor, EditIID);                          \
  }                                                                                                    \
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* factor) \
      override {                                                                                       \
    return UnitDefine(name, alias, abbreviation, remarks, factor, EditIID);                            \
  }

class AngularUnit final
    : public ComponentClass<AngularUnit, Unit, IAngularUnit, IUnit, ISpatialReferenceInfo, IAngularUnitEdit>,
      public IAngularUnit,
      public IAngularUnitEdit {
 public:
  AngularUnit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit);

  VX_DECLARE_UNIT(IID_IAngularUnitEdit)
  HRESULT get_RadiansPerUnit(double* factor) override { return UnitFactor(factor); }
};

class LinearUnit final
    : public ComponentClass<LinearUnit, Unit, ILinearUnit, IUnit, ISpatialReferenceInfo, ILinearUnitEdit>,
      public ILinearUnit,
      public ILinearUnitEdit {
 public:
  LinearUnit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit);

  VX_DECLARE_UNIT(IID_ILinearUnitEdit)
  HRESULT get_MetersPerUnit(double* factor) override { return UnitFactor(factor); }
};

template <>
struct ClassCreator<AngularUnit> : ComponentCreator<AngularUnit> {};
template <>
struct ClassCreator<LinearUnit> : ComponentCreator<LinearUnit> {};

}  // namespace KOVA

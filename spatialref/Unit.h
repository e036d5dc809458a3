// Units of angle and of length: a name and one conversion factor (radians or meters per unit),
// with an XML form besides the shared component forms.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/xml.h"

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

class AngularUnit final : public Unit, public IAngularUnit, public IAngularUnitEdit {
 public:
  AngularUnit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  using SpatialReferenceComponent::Define;

  VX_COMPONENT_INFO
  HRESULT get_ConversionFactor(double* factor) override { return UnitFactor(factor); }
  HRESULT get_RadiansPerUnit(double* factor) override { return UnitFactor(factor); }

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* radiansPerUnit) override {
    return UnitDefineEx(name, alias, abbreviation, remarks, radiansPerUnit, IID_IAngularUnitEdit);
  }
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                 VARIANT* radiansPerUnit) override {
    return UnitDefine(name, alias, abbreviation, remarks, radiansPerUnit, IID_IAngularUnitEdit);
  }

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;
};

class LinearUnit final : public Unit, public ILinearUnit, public ILinearUnitEdit {
 public:
  LinearUnit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  using SpatialReferenceComponent::Define;

  VX_COMPONENT_INFO
  HRESULT get_ConversionFactor(double* factor) override { return UnitFactor(factor); }
  HRESULT get_MetersPerUnit(double* factor) override { return UnitFactor(factor); }

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* metersPerUnit) override {
    return UnitDefineEx(name, alias, abbreviation, remarks, metersPerUnit, IID_ILinearUnitEdit);
  }
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                 VARIANT* metersPerUnit) override {
    return UnitDefine(name, alias, abbreviation, remarks, metersPerUnit, IID_ILinearUnitEdit);
  }

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;
};

template <>
struct ClassCreator<AngularUnit> {
  static AngularUnit* New(IUnknown* outer) { return new (std::nothrow) AngularUnit(outer, 0, nullptr); }
};
template <>
struct ClassCreator<LinearUnit> {
  static LinearUnit* New(IUnknown* outer) { return new (std::nothrow) LinearUnit(outer, 0, nullptr); }
};

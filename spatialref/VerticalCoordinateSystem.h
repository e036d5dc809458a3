// How heights are measured: on which datum (vertical or horizontal), in which linear unit,
// with which vertical shift (parameter slot 0) and positive direction (slot 1).
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

namespace KOVA {

class VerticalCoordinateSystem final : public SpatialReferenceComponent,
                                       public IVerticalCoordinateSystem,
                                       public IVerticalCoordinateSystemGEN,
                                       public IVerticalCoordinateSystemEdit,
                                       public SupportedFromVersion2 {
 public:
  // Undefined, factory code -1 (the class factory's form; the only one that aggregates).
  explicit VerticalCoordinateSystem(IUnknown* outer);
  // Over `vertcs`, taken over.
  VerticalCoordinateSystem(LONG factoryCode, qv_struct_t* vertcs);
  // The built-in default in the given linear unit (read, not taken over).
  explicit VerticalCoordinateSystem(qv_struct_t* unit);

  // Its own: the constructors differ from those of the other components.
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  VX_DECLARE_COMPONENT

  // The definition behind a vertical coordinate system of this library (not handed over),
  // null for a foreign object.
  static qv_struct_t* DefinitionOf(IVerticalCoordinateSystem* vcs);

  // IClone: copies the engine definition; equality compares engine definitions.
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

  HRESULT get_Usage(BSTR* usage) override;
  HRESULT get_Datum(IHVDatum** datum) override;
  HRESULT get_CoordinateUnit(ILinearUnit** unit) override;
  HRESULT put_CoordinateUnit(ILinearUnit* unit) override;
  HRESULT get_VerticalShift(double* shift) override;
  HRESULT put_VerticalShift(double shift) override;
  HRESULT get_PositiveDirection(int* direction) override;
  HRESULT put_PositiveDirection(int direction) override;
  HRESULT GetParameters(IParameter** parameters) override;
  HRESULT GetParameters(SAFEARRAY** parameters) override;

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, BSTR usage, IHVDatum* datum,
                   ILinearUnit* unit, double* verticalShift, int* positiveDirection) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* usage,
                 VARIANT* datum, VARIANT* unit, VARIANT* verticalShift, VARIANT* positiveDirection) override;

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;

 private:
  // Hands out a new object (made by `make`) over a copy of the part `own` as iid; a part the
  // definition lacks is an error.
  HRESULT HandOutPart(const qv_struct_t* own, qv_struct_t* (*clone)(const qv_struct_t*),
                      SpatialReferenceComponent* (*make)(qv_struct_t*), REFIID iid, void** out);
  HRESULT GetParameter(int slot, const char* name, double* value);
  HRESULT SetParameter(int slot, const char* name, double value);
  qv_struct_t* FindParameter(int slot, const char* name);

  BString m_usage;
};

template <>
struct ClassCreator<VerticalCoordinateSystem> {
  static VerticalCoordinateSystem* New(IUnknown* outer) { return new (std::nothrow) VerticalCoordinateSystem(outer); }
};

}  // namespace KOVA

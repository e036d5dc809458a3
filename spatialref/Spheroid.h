// The reference ellipsoid of a horizontal datum: semi-major axis and flattening.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

class Spheroid final : public SpatialReferenceComponent, public ISpheroid, public ISpheroidEdit {
 public:
  Spheroid(IUnknown* outer, LONG factoryCode, qv_struct_t* spheroid);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  using SpatialReferenceComponent::Define;

  VX_COMPONENT_INFO
  HRESULT get_SemiMajorAxis(double* axis) override;
  HRESULT get_SemiMinorAxis(double* axis) override;
  HRESULT get_Flattening(double* flattening) override;

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* semiMajorAxis,
                   double* flattening) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* semiMajorAxis,
                 VARIANT* flattening) override;

  // Sets the definition without freeing the previous one; while aggregated it stays the
  // aggregating object's.
  void Attach(qv_struct_t* spheroid) { AttachDefinition(spheroid, Outer() == NonDelegatingUnknown()); }

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;
};

template <>
struct ClassCreator<Spheroid> {
  static Spheroid* New(IUnknown* outer) { return new (std::nothrow) Spheroid(outer, 0, nullptr); }
};

// The reference ellipsoid of a horizontal datum: semi-major axis and flattening.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

namespace KOVA {

class Spheroid final : public ComponentClass<Spheroid, SpatialReferenceComponent, ISpheroid, ISpatialReferenceInfo,
                                             ISpheroidEdit>,
                       public ISpheroid,
                       public ISpheroidEdit {
 public:
  Spheroid(IUnknown* outer, LONG factoryCode, qv_struct_t* spheroid);

  VX_DECLARE_COMPONENT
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
};

template <>
struct ClassCreator<Spheroid> : ComponentCreator<Spheroid> {};

}  // namespace KOVA

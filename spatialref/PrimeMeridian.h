// The meridian from which a geographic coordinate system counts longitudes (in degrees).
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

namespace KOVA {

class PrimeMeridian final : public ComponentClass<PrimeMeridian, SpatialReferenceComponent, IPrimeMeridian,
                                                  ISpatialReferenceInfo, IPrimeMeridianEdit>,
                            public IPrimeMeridian,
                            public IPrimeMeridianEdit {
 public:
  PrimeMeridian(IUnknown* outer, LONG factoryCode, qv_struct_t* primem);

  VX_DECLARE_COMPONENT
  HRESULT get_Longitude(double* longitude) override;

  HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* longitude) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                 VARIANT* longitude) override;

  // Sets the definition without freeing the previous one; while aggregated it stays the
  // aggregating object's.
  void Attach(qv_struct_t* primem) { AttachDefinition(primem, Outer() == NonDelegatingUnknown()); }
};

template <>
struct ClassCreator<PrimeMeridian> : ComponentCreator<PrimeMeridian> {};

}  // namespace KOVA

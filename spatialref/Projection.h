// A map projection method without values: its name and its default parameters.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

namespace KOVA {

class Projection final : public ComponentClass<Projection, SpatialReferenceComponent, IProjection, IProjectionGEN>,
                         public IProjection,
                         public IProjectionGEN {
 public:
  Projection(IUnknown* outer, LONG factoryCode, qv_struct_t* projection);

  // ISpatialReferenceInfo first, which both information interfaces derive from.
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  VX_DECLARE_COMPONENT
  HRESULT get_Usage(BSTR* usage) override;
  HRESULT get_Classification(BSTR* classification) override;
  HRESULT GetDefaultParameters(IParameter** parameters) override;
  HRESULT get_ProjectionImpl(LONG_PTR* projection) override;
  HRESULT GetDefaultParameters(SAFEARRAY** parameters) override;

 private:
  BString m_usage;           // never set
  BString m_classification;  // never set
};

template <>
struct ClassCreator<Projection> : ComponentCreator<Projection> {};

}  // namespace KOVA

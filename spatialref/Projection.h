// A map projection method without values: its name and its default parameters.
#pragma once

#include "framework/ClassFactory.h"
#include "spatialref/SpatialReferenceComponent.h"

class Projection final : public SpatialReferenceComponent, public IProjection, public IProjectionGEN {
 public:
  Projection(IUnknown* outer, LONG factoryCode, qv_struct_t* projection);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  VX_COMPONENT_INFO
  HRESULT get_Usage(BSTR* usage) override;
  HRESULT get_Classification(BSTR* classification) override;
  HRESULT GetDefaultParameters(IParameter** parameters) override;
  HRESULT get_ProjectionImpl(LONG_PTR* projection) override;
  HRESULT GetDefaultParameters(SAFEARRAY** parameters) override;

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override;

 private:
  BString m_usage;           // never set
  BString m_classification;  // never set
};

template <>
struct ClassCreator<Projection> {
  static Projection* New(IUnknown* outer) { return new (std::nothrow) Projection(outer, 0, nullptr); }
};

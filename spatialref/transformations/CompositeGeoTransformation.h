// A chain of single geographic transformations, each step in its own direction, run as one
// transformation with one longitude window over the whole chain.
#pragma once

#include <cstdint>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "spatialref/transformations/GeoTransformationStep.h"
#include "spatialref/transformations/TransformationDeclarations.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

enum CompositeGeoTransformationMessage : unsigned short {
  VX_MSG_COMPOSITE_INDEX = 239,           // a step index out of range
  VX_MSG_COMPOSITE_STREAM_VERSION = 452,  // a stream of a later version
  // ---- CompositeGeoTransformation.cpp: messages ----
  VX_MSG_COMPOSITE_NESTED = 60950,        // a composite as a step
  VX_MSG_COMPOSITE_FOREIGN_STEP = 60951,  // a step that is not one of the library's transformations
  VX_MSG_COMPOSITE_FULL = 60952,          // a step beyond the 32767th
  VX_MSG_COMPOSITE_NOT_COMPOSITE = 60953, // Assign of an object that is not a composite
  // ---- end CompositeGeoTransformation.cpp ----
  // ---- CompositeGeoTransformationForms.cpp: messages ----
  VX_MSG_COMPOSITE_NAME_LENGTH = 60954,   // a stored name length that is negative, odd or too long
  VX_MSG_COMPOSITE_STEP_COUNT = 60955,    // a stored step count outside 0..32767
  VX_MSG_COMPOSITE_STEP_CLASS = 60956,    // a stored step class outside the allow-list
  // ---- end CompositeGeoTransformationForms.cpp ----
};

class CompositeGeoTransformation : public Unknown,
                                   public ICompositeGeoTransformation,
                                   public ITransformationGEN,
                                   public IPersistStream,
                                   public IClone,
                                   public IXMLSerialize,
                                   public IXMLVersionSupport,
                                   public IGeoTransformationImpl {
 public:
  static constexpr short cSupportedVersionsComposite[4] = {1, 1, 1, 1};
  // A chain holds at most this many steps (its stored count is 16 bits).
  static constexpr int32_t c_maxSteps = 32767;

  using Step = GeoTransformationStep;

  // ---- CompositeGeoTransformation.cpp: the chain and its point transformation ----
  explicit CompositeGeoTransformation(IUnknown* outer);
  ~CompositeGeoTransformation() override;

  VX_DELEGATE_IUNKNOWN

  VX_DECLARE_SPATIALREF_OBJECT(CompositeGeoTransformation)
  VX_DECLARE_ITRANSFORMATION
  VX_DECLARE_ITRANSFORMATIONGEN
  VX_DECLARE_IGEOTRANSFORMATION
  // ICompositeGeoTransformation
  HRESULT Add(kovaTransformDirection direction, IGeoTransformation* transformation) override;
  HRESULT get_GeoTransformation(LONG index, IGeoTransformation** transformation) override;
  HRESULT get_TransformationDirection(LONG index, kovaTransformDirection* direction) override;
  HRESULT get_Count(LONG* count) override;
  HRESULT SetEmpty() override;
  VX_DECLARE_ICLONE_SPATIALREF
  VX_DECLARE_IGEOTRANSFORMATIONIMPL

  // Whether the transformation may be a step: one of the library's single transformation
  // classes. S_OK, or E_INVALIDARG with a record naming why not (a composite, a foreign object).
  HRESULT CheckStep(IGeoTransformation* transformation);
  // Appends the checked steps to this chain, taking a reference each, or changes nothing
  // (a full chain: E_INVALIDARG with its record).
  HRESULT AppendSteps(const Step* steps, LONG n);
  // Releases the steps' transformations and frees the array's storage.
  static void ReleaseSteps(BaseArray<Step>& steps);
  // ---- end CompositeGeoTransformation.cpp ----

  // ---- CompositeGeoTransformationForms.cpp: stream and XML forms ----
  VX_DECLARE_IPERSISTSTREAM_SPATIALREF
  VX_DECLARE_IXMLSERIALIZE_SPATIALREF

  // The longest stored name, in bytes of UTF-16.
  static constexpr int32_t c_maxStoredNameBytes = 32766;
  // ---- end CompositeGeoTransformationForms.cpp ----

 private:
  BaseArray<Step> m_steps;
  BSTR m_name = nullptr;
  double m_primeMeridianDelta = NumericConstants::TheNaN;
};

// ---- GeoTransformationClasses.cpp: the classes stored transformations may name ----
// Whether clsid is one of the twelve transformation classes (the base, the ten methods and the
// composite): the only classes that stored chains and custom transformation files create.
bool vxIsGeoTransformationClass(REFCLSID clsid);
// A new object of one of those classes, made in process (never through the registry), as
// IGeoTransformation; E_INVALIDARG for any other class identifier.
HRESULT vxCreateGeoTransformationByClass(REFCLSID clsid, IGeoTransformation** transformation);
// ---- end GeoTransformationClasses.cpp ----

}  // namespace KOVA

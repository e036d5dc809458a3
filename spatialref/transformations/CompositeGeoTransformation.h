// A chain of single geographic transformations, each step in its own direction, run as one
// transformation with one longitude window over the whole chain.
#pragma once

#include <cstdint>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "spatialref/transformations/GeoTransformationStep.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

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

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"CompositeGeoTransformation"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.CompositeGeoTransformation\""; }
  const wchar_t* GetHelpFile() override { return L"\"Vexatwo.hlp\""; }

  // ITransformation
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) override;
  HRESULT TransformMeasuresII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) override;
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;
  HRESULT TransformPointsIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) override;
  HRESULT TransformPointsII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) override;
  // ITransformationGEN
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  // IGeoTransformation
  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override;
  HRESULT PutSpatialReferences(ISpatialReference* from, ISpatialReference* to) override;
  // ICompositeGeoTransformation
  HRESULT Add(kovaTransformDirection direction, IGeoTransformation* transformation) override;
  HRESULT get_GeoTransformation(LONG index, IGeoTransformation** transformation) override;
  HRESULT get_TransformationDirection(LONG index, kovaTransformDirection* direction) override;
  HRESULT get_Count(LONG* count) override;
  HRESULT SetEmpty() override;
  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  // IGeoTransformationImpl
  HRESULT get_GeoTransformationImpl(LONG_PTR* impl) override;
  HRESULT get_PrimeMeridianDelta(double* delta) override;
  HRESULT GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) override;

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
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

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

// What the transformation classes declare alike of their COM interfaces: each macro declares,
// inside a class, the methods of one interface (with `override`) that the class implements
// itself, so a class lists what it answers rather than repeating the declarations.
#pragma once

// The object-base members of a transformation class named Name (its CLSID, source
// "kova.Name", the library's help file).
#define VX_DECLARE_TRANSFORMATION_OBJECT(Name)                          \
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;      \
  const wchar_t* GetClassNameW() override { return L## #Name; }         \
  HRESULT GetCLSID(CLSID* out) override;                                \
  const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; } \
  const wchar_t* GetHelpFile() override { return L"\"Vexatwo.hlp\""; }

// ITransformation: measures and points through counted arrays.
#define VX_DECLARE_ITRANSFORMATION                                                                        \
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, LONG count, double* in, double* out) override; \
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;   \
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) override;   \
  HRESULT TransformMeasuresII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) override;     \
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;   \
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;     \
  HRESULT TransformPointsIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) override;     \
  HRESULT TransformPointsII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) override;

// ITransformationGEN: the same through SAFEARRAYs.
#define VX_DECLARE_ITRANSFORMATIONGEN                                                                   \
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;   \
  HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;   \
  HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;   \
  HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;

// IGeoTransformation: the name and the two ends.
#define VX_DECLARE_IGEOTRANSFORMATION                                                     \
  HRESULT get_Name(BSTR* name) override;                                                  \
  HRESULT put_Name(BSTR name) override;                                                   \
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override; \
  HRESULT PutSpatialReferences(ISpatialReference* from, ISpatialReference* to) override;

// IGeoTransformationImpl.
#define VX_DECLARE_IGEOTRANSFORMATIONIMPL                                  \
  HRESULT get_GeoTransformationImpl(LONG_PTR* impl) override;              \
  HRESULT get_PrimeMeridianDelta(double* delta) override;                  \
  HRESULT GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) override;

// IClone.
#define VX_DECLARE_ICLONE_TRANSFORMATION                                \
  HRESULT Clone(IClone** copy) override;                                \
  HRESULT Assign(IClone* source) override;                              \
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;         \
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

// IPersistStream.
#define VX_DECLARE_IPERSISTSTREAM_TRANSFORMATION            \
  HRESULT GetClassID(CLSID* clsid) override;                \
  HRESULT IsDirty() override;                               \
  HRESULT Load(IStream* stream) override;                   \
  HRESULT Save(IStream* stream, BOOL clearDirty) override;  \
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

// IXMLSerialize and IXMLVersionSupport.
#define VX_DECLARE_IXMLSERIALIZE_TRANSFORMATION               \
  HRESULT Serialize(IXMLSerializeData* data) override;        \
  HRESULT Deserialize(IXMLSerializeData* data) override;      \
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

// What the coordinate-system classes declare alike of their COM interfaces: each macro
// declares, inside a class, the methods of one interface (with `override`) that the class
// implements itself, so a class lists what it answers rather than repeating the declarations.
#pragma once

namespace KOVA {

// The object-base members of a coordinate-system or transformation class named Name (its
// CLSID, source "kova.Name", the library's help file).
#define VX_DECLARE_SPATIALREF_OBJECT(Name)                                \
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;      \
  const wchar_t* GetClassNameW() override { return L## #Name; }         \
  HRESULT GetCLSID(CLSID* out) override;                                \
  const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; } \
  const wchar_t* GetHelpFile() override { return L"\"Vexatwo.hlp\""; }

// The interface bases the geographic and projected systems share, in their vtable order,
// around the two that differ: the system's edit interface and its implementation interface;
// then the precision policy the model calls back.
#define VX_COORDSYS_SHARED_BASES(EditInterface, ImplInterface) \
  public ISpatialReference3,                                     \
  public ISpatialReference2GEN,                                  \
  public IKOVASpatialReference,                                  \
  public IKOVASpatialReferenceGEN,                               \
  public IKOVASpatialReferenceGEN2,                              \
  public IPRJSpatialReference,                                   \
  public IPRJSpatialReferenceGEN,                                \
  public IControlPrecision3,                                     \
  public IClone,                                                 \
  public ICompareCoordinateSystems,                              \
  public ISRPersistStream,                                       \
  public EditInterface,                                          \
  public IXMLSerialize,                                          \
  public IXMLVersionSupport,                                     \
  public ISpatialReferenceTolerance,                             \
  public ISpatialReferenceResolution,                            \
  public ImplInterface,                                          \
  public ISpatialReferenceAuthority,                             \
  public IKOVAPrecisionImpl,                                     \
  private PrecisionPolicy

// Those bases' entries in the classes' vxQueryInterfaces lists, in the same order, after the
// system's own interfaces; ISpatialReferenceTolerance, which every pairwise operation asks for,
// leads each list instead. Every information interface derives from ISpatialReferenceInfo: the
// spatial-reference part answers it.
#define VX_COORDSYS_SHARED_INTERFACES(EditInterface, ImplInterface)                                       \
  vxPart<ISpatialReference3, ISpatialReference2, ISpatialReference, ISpatialReferenceInfo>,             \
      ISpatialReference2GEN, IKOVASpatialReference, IKOVASpatialReferenceGEN, IKOVASpatialReferenceGEN2, \
      IPRJSpatialReference, IPRJSpatialReferenceGEN, vxPart<IControlPrecision3, IControlPrecision2, IControlPrecision>, \
      IClone, ICompareCoordinateSystems, vxPart<ISRPersistStream, IPersistStream, IPersist>, EditInterface, \
      IXMLSerialize, IXMLVersionSupport, ISpatialReferenceResolution,                                     \
      ImplInterface, ISpatialReferenceAuthority, IKOVAPrecisionImpl

// The shared opening of those two classes: the delegated IUnknown, the precision model's
// forwards, and the constructors (the class factory's form, undefined on a fresh private entry;
// over a cache entry, one more holder, with an optional vertical system; the copy Clone makes,
// after which Clone copies the precision model, which can fail); then ISpatialReferenceInfo,
// ISpatialReference (the precision operations: the model) and ISpatialReference3, whose
// ProjectionHint CoordSysHints.cpp defines.
#define VX_COORDSYS_OPENING(Name)                                          \
  VX_DELEGATE_IUNKNOWN                                                     \
  VX_FORWARD_PRECISION_MODEL(m_precision)                                  \
  HxCoordRefEx* GetPrecisionPair() override { return &m_precision.Pair(); } \
  explicit Name(IUnknown* outer);                                          \
  Name(QV_COORDSYS_EX* entry, IVerticalCoordinateSystem* vcs);             \
  explicit Name(const Name& source);                                       \
  ~Name() override;                                                        \
  VX_DECLARE_SPATIALREF_OBJECT(Name)                                       \
  VX_DECLARE_ISPATIALREFERENCE                                             \
  VX_DECLARE_ISPATIALREFERENCE3

// ISpatialReferenceInfo and ISpatialReference without the precision operations (those come
// from the precision model).
#define VX_DECLARE_ISPATIALREFERENCE                          \
  HRESULT get_Name(BSTR* name) override;                      \
  HRESULT get_Alias(BSTR* alias) override;                    \
  HRESULT get_Abbreviation(BSTR* abbreviation) override;      \
  HRESULT get_Remarks(BSTR* remarks) override;                \
  HRESULT get_FactoryCode(LONG* code) override;               \
  HRESULT get_SpatialReferenceImpl(LONG_PTR* impl) override;  \
  HRESULT get_ZCoordinateUnit(ILinearUnit** unit) override;   \
  HRESULT put_ZCoordinateUnit(ILinearUnit* unit) override;    \
  HRESULT Changed() override;

// ISpatialReference3 (ProjectionHint: CoordSysHints.cpp).
#define VX_DECLARE_ISPATIALREFERENCE3                                                \
  HRESULT get_VerticalCoordinateSystem(IVerticalCoordinateSystem** vcs) override; \
  HRESULT putref_VerticalCoordinateSystem(IVerticalCoordinateSystem* vcs) override; \
  HRESULT ProjectionHint(IGeometry* geometry, ISpatialReference* target,           \
                         kovaTransformDirection* direction,                        \
                         ITransformation** transformation, LONG* hint) override;

// IClone (the transformations declare theirs with this too).
#define VX_DECLARE_ICLONE_SPATIALREF                                    \
  HRESULT Clone(IClone** copy) override;                                \
  HRESULT Assign(IClone* source) override;                              \
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;         \
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

// IClone and ICompareCoordinateSystems.
#define VX_DECLARE_ICLONE_AND_COMPARE                                                                        \
  VX_DECLARE_ICLONE_SPATIALREF                                                                               \
  HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) override;                              \
  HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL compare, VARIANT_BOOL* equal) override;

// ISpatialReferenceAuthority.
#define VX_DECLARE_ISPATIALREFERENCEAUTHORITY          \
  HRESULT get_AuthorityName(BSTR* name) override;      \
  HRESULT get_Version(BSTR* version) override;         \
  HRESULT get_Code(LONG* code) override;               \
  HRESULT Define(BSTR authorityName, LONG code, BSTR version) override;

// IKOVASpatialReference and IKOVASpatialReferenceGEN: the text form.
#define VX_DECLARE_IKOVASPATIALREFERENCE                                              \
  HRESULT get_KOVASpatialReferenceSize(LONG* bytes) override;                         \
  HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) override;        \
  HRESULT ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytesWritten) override; \
  HRESULT ExportToKOVASpatialReference(BSTR* text, LONG* bytesWritten) override;

// IPRJSpatialReference and IPRJSpatialReferenceGEN: the PRJ form.
#define VX_DECLARE_IPRJSPATIALREFERENCE                                               \
  HRESULT get_PRJSpatialReferenceSize(LONG* bytes) override;                          \
  HRESULT ImportSpatialReferenceFromPRJ(wchar_t* text, LONG* bytesRead) override;     \
  HRESULT ExportSpatialReferenceToPRJ(wchar_t* buffer, LONG* bytesWritten) override;  \
  HRESULT ExportSpatialReferenceToPRJ(BSTR* text, LONG* bytesWritten) override;

// IPersistStream (the transformations declare theirs with this too).
#define VX_DECLARE_IPERSISTSTREAM_SPATIALREF                   \
  HRESULT GetClassID(CLSID* clsid) override;                 \
  HRESULT IsDirty() override;                                \
  HRESULT Load(IStream* stream) override;                    \
  HRESULT Save(IStream* stream, BOOL clearDirty) override;   \
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

// ISRPersistStream beyond IPersistStream: the precision alone.
#define VX_DECLARE_ISRPERSISTSTREAM                            \
  HRESULT GetPrecisionSizeMax(LONG* size) override;            \
  HRESULT LoadPrecision(IStream* stream) override;             \
  HRESULT SavePrecision(IStream* stream, LONG unused) override;

// IXMLSerialize and IXMLVersionSupport (the transformations declare theirs with this too).
#define VX_DECLARE_IXMLSERIALIZE_SPATIALREF                     \
  HRESULT Serialize(IXMLSerializeData* data) override;        \
  HRESULT Deserialize(IXMLSerializeData* data) override;      \
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

// The text, PRJ, stream and XML forms of the geographic and projected systems, which one
// implementation serves (CoordSysForms.cpp, a friend for that).
#define VX_DECLARE_COORDSYS_FORMS                                                 \
  VX_DECLARE_IKOVASPATIALREFERENCE                                                \
  HRESULT ExportToKOVASpatialReference2(BSTR* text, LONG* bytesWritten) override; \
  VX_DECLARE_IPRJSPATIALREFERENCE                                                 \
  VX_DECLARE_IPERSISTSTREAM_SPATIALREF                                            \
  VX_DECLARE_ISRPERSISTSTREAM                                                     \
  VX_DECLARE_IXMLSERIALIZE_SPATIALREF                                             \
  template <class>                                                                \
  friend struct CoordSysForms;

}  // namespace KOVA

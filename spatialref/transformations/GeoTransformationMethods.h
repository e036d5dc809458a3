// The ten datum-transformation methods: each is a GeoTransformation with its own class
// identity, default definition, method interface (or IGridTransformation for the grid methods)
// and class check in IsEqual and Assign. What they share is written once, in two templates over
// a traits record; a class adds only the operations whose arity is its own.
#pragma once

#include <new>

#include "spatialref/transformations/GeoTransformation.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"

namespace KOVA {

// A new object of the method class that the definition's method name selects, owning the
// definition; null (the definition not taken) when no class serves that method.
GeoTransformation* vxNewGeoTransformationForMethod(qv_struct_t* definition);

// How a member builds its default definition.
enum class GeoTransformationDefault {
  Predefined,  // the engine's predefined transformation of `defaultCode`
  ZeroShift    // "undefined" from 4267 to 4269, method `defaultCode`, parameters zeroed
};

// The engine's default definition of a member (null when the engine cannot make it).
qv_struct_t* vxDefaultGeoTransformation(GeoTransformationDefault kind, int code, int parameterCount);

// Identity, default definition, copies and the class check: everything a member does alike
// except answering its method interface. Traits gives:
//   clsid, name, progID, otherClassMessage, defaultKind, defaultCode, parameterCount.
// The class check of IsEqual and Assign: 419 for an object without a stream form, the member's
// own message for another class.
HRESULT vxCheckGeoTransformationClass(GeoTransformation* self, IClone* other, REFCLSID clsid, unsigned short message);
// Whether the two are one COM object (their IUnknown answers are the same pointer).
bool vxSameComIdentity(IUnknown* self, IClone* other);

template <class Traits>
class GeoTransformationMemberCore : public GeoTransformation {
 public:
  explicit GeoTransformationMemberCore(IUnknown* outer) : GeoTransformation(outer) {
    m_definition = vxDefaultGeoTransformation(Traits::defaultKind, Traits::defaultCode, Traits::parameterCount);
  }
  explicit GeoTransformationMemberCore(qv_struct_t* definition) : GeoTransformation(definition) {}
  GeoTransformationMemberCore(const GeoTransformationMemberCore& other) : GeoTransformation(other) {}

  const wchar_t* GetClassNameW() override { return Traits::name; }
  const wchar_t* GetProgID() override { return Traits::progID; }
  HRESULT GetCLSID(CLSID* out) override {
    if (!out) return E_POINTER;
    *out = Traits::clsid;
    return S_OK;
  }
  HRESULT GetClassID(CLSID* clsid) override { return GetCLSID(clsid); }

  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override {
    if (!other) return E_POINTER;
    HRESULT hr = CheckClass(other);
    return FAILED(hr) ? hr : GeoTransformation::IsEqual(other, equal);
  }
  HRESULT Assign(IClone* source) override {
    if (!source) return E_POINTER;
    HRESULT hr = CheckClass(source);
    return FAILED(hr) ? hr : GeoTransformation::Assign(source);
  }
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override {
    bool same = vxSameComIdentity(static_cast<IClone*>(this), other);
    if (identical) *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
  }

 protected:
  // Another object of the same class, or the error of the class check.
  HRESULT CheckClass(IClone* other) {
    return vxCheckGeoTransformationClass(this, other, Traits::clsid, Traits::otherClassMessage);
  }
};

// Parameter slots 0 upward of a definition, read and written for the members' PutParameters
// and GetParameters. The answers carry the member's error policy for a missing definition.
struct GeoTransformationParameterAccess {
  // E_FAIL with 470 without a definition, unless missingIsPointer (E_POINTER, no record).
  static HRESULT Put(GeoTransformation* self, REFIID iid, bool missingIsPointer, const double* values, int count);
  static HRESULT Get(GeoTransformation* self, REFIID iid, bool missingIsPointer, double* const* values, int count);
};

// The twelve operations of IGeoTransformation, answered by the base for the method interface.
#define VX_FORWARD_GEOTRANSFORMATION_TO_BASE                                                                    \
  using GeoTransformation::TransformMeasuresFF;                                                                 \
  using GeoTransformation::TransformMeasuresFI;                                                                 \
  using GeoTransformation::TransformMeasuresIF;                                                                 \
  using GeoTransformation::TransformMeasuresII;                                                                 \
  using GeoTransformation::TransformPointsFF;                                                                   \
  using GeoTransformation::TransformPointsFI;                                                                   \
  using GeoTransformation::TransformPointsIF;                                                                   \
  using GeoTransformation::TransformPointsII;                                                                   \
  HRESULT TransformMeasuresFF(kovaTransformDirection d, LONG n, double* in, double* out) override {             \
    return GeoTransformation::TransformMeasuresFF(d, n, in, out);                                               \
  }                                                                                                             \
  HRESULT TransformMeasuresFI(kovaTransformDirection d, LONG n, double* in, LONG* out) override {               \
    return GeoTransformation::TransformMeasuresFI(d, n, in, out);                                               \
  }                                                                                                             \
  HRESULT TransformMeasuresIF(kovaTransformDirection d, LONG n, LONG* in, double* out) override {               \
    return GeoTransformation::TransformMeasuresIF(d, n, in, out);                                               \
  }                                                                                                             \
  HRESULT TransformMeasuresII(kovaTransformDirection d, LONG n, LONG* in, LONG* out) override {                 \
    return GeoTransformation::TransformMeasuresII(d, n, in, out);                                               \
  }                                                                                                             \
  HRESULT TransformPointsFF(kovaTransformDirection d, LONG n, double* in, double* out) override {               \
    return GeoTransformation::TransformPointsFF(d, n, in, out);                                                 \
  }                                                                                                             \
  HRESULT TransformPointsFI(kovaTransformDirection d, LONG n, double* in, LONG* out) override {                 \
    return GeoTransformation::TransformPointsFI(d, n, in, out);                                                 \
  }                                                                                                             \
  HRESULT TransformPointsIF(kovaTransformDirection d, LONG n, LONG* in, double* out) override {                 \
    return GeoTransformation::TransformPointsIF(d, n, in, out);                                                 \
  }                                                                                                             \
  HRESULT TransformPointsII(kovaTransformDirection d, LONG n, LONG* in, LONG* out) override {                   \
    return GeoTransformation::TransformPointsII(d, n, in, out);                                                 \
  }                                                                                                             \
  HRESULT get_Name(BSTR* name) override { return GeoTransformation::get_Name(name); }                           \
  HRESULT put_Name(BSTR name) override { return GeoTransformation::put_Name(name); }                            \
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override {                     \
    return GeoTransformation::GetSpatialReferences(from, to);                                                   \
  }                                                                                                             \
  HRESULT PutSpatialReferences(ISpatialReference* from, ISpatialReference* to) override {                       \
    return GeoTransformation::PutSpatialReferences(from, to);                                                   \
  }

// A member with a method interface of its own (Traits::Interface, derived from
// IGeoTransformation): ITransformation and IGeoTransformation are answered with that part.
template <class Derived, class Traits>
class GeoTransformationMember : public GeoTransformationMemberCore<Traits>, public Traits::Interface {
  using Core = GeoTransformationMemberCore<Traits>;

 public:
  using Core::Core;
  GeoTransformationMember(const GeoTransformationMember& other) : Core(other), Traits::Interface() {}

  using Unknown::Outer;
  using Unknown::OuterAddRef;
  using Unknown::OuterRelease;
  VX_DELEGATE_IUNKNOWN
  VX_FORWARD_GEOTRANSFORMATION_TO_BASE

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT Clone(IClone** copy) override;

 protected:
  // Interfaces answered after the common ones (Molodensky-Badekas: IDocumentVersionSupport).
  virtual bool QueryExtra(REFIID, void**) { return false; }
};

// A grid member (NADCON, HARN, NTv2): its method interface is the base's IGridTransformation
// part, and it never clamps latitudes near the poles.
template <class Derived, class Traits>
class GeoTransformationGridMember : public GeoTransformationMemberCore<Traits> {
  using Core = GeoTransformationMemberCore<Traits>;

 public:
  using Core::Core;
  GeoTransformationGridMember(const GeoTransformationGridMember& other) : Core(other) {}

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  HRESULT Clone(IClone** copy) override;

  using GeoTransformation::TransformPointsFF;
  // Grids have no singularity at the poles to step around: the points go as they are.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override {
    this->SetPoleClamping(false);
    return GeoTransformation::TransformPointsFF(direction, count, in, out);
  }
};

// Answers the common interfaces of a member after its method interface: S_FALSE for none.
inline HRESULT vxQueryGeoTransformationCommon(GeoTransformation* self, REFIID iid, void** out) {
  return vxQueryInterfaces<ITransformationGEN, IClone, vxPart<IPersistStream, IPersist>, IXMLSerialize,
                           IXMLVersionSupport, IGeoTransformationImpl>(self, iid, out);
}

// A copy of the member for Clone, handed out through IClone with the reference of its making.
template <class Derived>
HRESULT vxCloneGeoTransformation(Derived* self, IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(self, IID_IClone, [&]() -> HRESULT {
    auto* clone = new (std::nothrow) Derived(*self);
    if (!clone) return E_OUTOFMEMORY;
    IClone* part = static_cast<IClone*>(clone);
    if (self->Definition() && !clone->Definition()) {  // the engine could not copy the definition
      part->Release();
      return E_OUTOFMEMORY;
    }
    *copy = part;
    return S_OK;
  });
}

template <class Derived, class Traits>
HRESULT GeoTransformationMember<Derived, Traits>::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (vxQueryInterfaces<vxPart<typename Traits::Interface, ITransformation, IGeoTransformation>>(this, iid, out) ==
          S_OK ||
      vxQueryGeoTransformationCommon(this, iid, out) == S_OK || QueryExtra(iid, out))
    return S_OK;
  return Unknown::InternalQueryInterface(iid, out);
}

template <class Derived, class Traits>
HRESULT GeoTransformationMember<Derived, Traits>::Clone(IClone** copy) {
  return vxCloneGeoTransformation(static_cast<Derived*>(this), copy);
}

template <class Derived, class Traits>
HRESULT GeoTransformationGridMember<Derived, Traits>::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (vxQueryInterfaces<vxPart<IGridTransformation, ITransformation, IGeoTransformation>>(this, iid, out) == S_OK ||
      vxQueryGeoTransformationCommon(this, iid, out) == S_OK)
    return S_OK;
  return Unknown::InternalQueryInterface(iid, out);
}

template <class Derived, class Traits>
HRESULT GeoTransformationGridMember<Derived, Traits>::Clone(IClone** copy) {
  return vxCloneGeoTransformation(static_cast<Derived*>(this), copy);
}

// ---- traits of the ten members ----
#define VX_GT_TRAITS(Class, Iface, Message, Kind, Code, Count, MissingIsPointer) \
  struct Class##Traits {                                                         \
    using Interface = Iface;                                                     \
    static constexpr const CLSID& clsid = CLSID_##Class;                         \
    static constexpr const wchar_t* name = L## #Class;                           \
    static constexpr const wchar_t* progID = L"\"kova." #Class "\"";             \
    static constexpr unsigned short otherClassMessage = Message;                 \
    static constexpr GeoTransformationDefault defaultKind = Kind;                \
    static constexpr int defaultCode = Code;                                     \
    static constexpr int parameterCount = Count;                                 \
    static constexpr bool missingIsPointer = MissingIsPointer;                   \
  };

VX_GT_TRAITS(GeocentricTranslation, IGeocentricTranslation, 444, GeoTransformationDefault::Predefined, 1170, 3, false)
VX_GT_TRAITS(CoordinateFrameTransformation, ICoordinateFrameTransformation, 420,
             GeoTransformationDefault::Predefined, 1308, 7, true)
VX_GT_TRAITS(PositionVectorTransformation, IPositionVectorTransformation, 421, GeoTransformationDefault::Predefined,
             1237, 7, false)
VX_GT_TRAITS(MolodenskyTransformation, IMolodenskyTransformation, 423, GeoTransformationDefault::ZeroShift, 9604, 3,
             false)
VX_GT_TRAITS(AbridgedMolodenskyTransformation, IMolodenskyTransformation, 424, GeoTransformationDefault::ZeroShift,
             9605, 3, false)
VX_GT_TRAITS(MolodenskyBadekasTransformation, IMolodenskyBadekasTransformation, 422,
             GeoTransformationDefault::ZeroShift, 9636, 10, false)
VX_GT_TRAITS(NADCONTransformation, IGridTransformation, 425, GeoTransformationDefault::Predefined, 1241, 0, false)
VX_GT_TRAITS(HARNTransformation, IGridTransformation, 426, GeoTransformationDefault::Predefined, 1474, 0, false)
VX_GT_TRAITS(NTv2Transformation, IGridTransformation, 427, GeoTransformationDefault::Predefined, 1313, 0, false)
VX_GT_TRAITS(LongitudeRotationTransformation, ILongitudeRotationTransformation, 428,
             GeoTransformationDefault::Predefined, 1755, 0, false)
#undef VX_GT_TRAITS

// The parameter operations of a member with `Count` parameters, in the order of its interface.
#define VX_GT_PARAMETERS_3                                                                                     \
  HRESULT GetParameters(double* a, double* b, double* c) override {                                            \
    double* v[] = {a, b, c};                                                                                   \
    return GeoTransformationParameterAccess::Get(this, VX_IID_OF(Interface), Traits::missingIsPointer, v, 3); \
  }                                                                                                            \
  HRESULT PutParameters(double a, double b, double c) override {                                               \
    const double v[] = {a, b, c};                                                                              \
    return GeoTransformationParameterAccess::Put(this, VX_IID_OF(Interface), Traits::missingIsPointer, v, 3); \
  }
#define VX_GT_PARAMETERS_7                                                                                     \
  HRESULT PutParameters(double a, double b, double c, double d, double e, double f, double g) override {       \
    const double v[] = {a, b, c, d, e, f, g};                                                                  \
    return GeoTransformationParameterAccess::Put(this, VX_IID_OF(Interface), Traits::missingIsPointer, v, 7); \
  }                                                                                                            \
  HRESULT GetParameters(double* a, double* b, double* c, double* d, double* e, double* f, double* g) override { \
    double* v[] = {a, b, c, d, e, f, g};                                                                       \
    return GeoTransformationParameterAccess::Get(this, VX_IID_OF(Interface), Traits::missingIsPointer, v, 7); \
  }

#define VX_GT_MEMBER_CLASS(Class, Body)                                                       \
  class Class : public GeoTransformationMember<Class, Class##Traits> {                        \
   public:                                                                                    \
    using Traits = Class##Traits;                                                             \
    using Interface = Traits::Interface;                                                      \
    explicit Class(IUnknown* outer) : GeoTransformationMember(outer) {}                       \
    explicit Class(qv_struct_t* definition) : GeoTransformationMember(definition) {}          \
    Class(const Class& other) = default;                                                      \
    Body                                                                                      \
  };

VX_GT_MEMBER_CLASS(GeocentricTranslation, VX_GT_PARAMETERS_3)
VX_GT_MEMBER_CLASS(MolodenskyTransformation, VX_GT_PARAMETERS_3)
VX_GT_MEMBER_CLASS(AbridgedMolodenskyTransformation, VX_GT_PARAMETERS_3)
VX_GT_MEMBER_CLASS(CoordinateFrameTransformation, VX_GT_PARAMETERS_7)
VX_GT_MEMBER_CLASS(PositionVectorTransformation, VX_GT_PARAMETERS_7)

class LongitudeRotationTransformation
    : public GeoTransformationMember<LongitudeRotationTransformation, LongitudeRotationTransformationTraits> {
 public:
  using Traits = LongitudeRotationTransformationTraits;
  explicit LongitudeRotationTransformation(IUnknown* outer) : GeoTransformationMember(outer) {}
  explicit LongitudeRotationTransformation(qv_struct_t* definition) : GeoTransformationMember(definition) {}
  LongitudeRotationTransformation(const LongitudeRotationTransformation& other) = default;

  // The rotation in slot 5; NaN when the definition has none there.
  HRESULT get_Rotation(double* rotation) override;
};

class MolodenskyBadekasTransformation
    : public GeoTransformationMember<MolodenskyBadekasTransformation, MolodenskyBadekasTransformationTraits>,
      public IDocumentVersionSupport {
 public:
  using Traits = MolodenskyBadekasTransformationTraits;
  using Interface = Traits::Interface;
  // Not written into documents of version 0 (which have no room for its method).
  static constexpr short cSupportedVersionsMolodenskyBadekasTransformation[4] = {-1, 1, 1, 1};

  explicit MolodenskyBadekasTransformation(IUnknown* outer) : GeoTransformationMember(outer) {}
  explicit MolodenskyBadekasTransformation(qv_struct_t* definition) : GeoTransformationMember(definition) {}
  MolodenskyBadekasTransformation(const MolodenskyBadekasTransformation& other)
      : GeoTransformationMember(other), IDocumentVersionSupport() {}

  VX_DELEGATE_IUNKNOWN

  HRESULT PutParameters(double dx, double dy, double dz, double rx, double ry, double rz, double ds, double ox,
                        double oy, double oz) override;
  HRESULT GetParameters(double* dx, double* dy, double* dz, double* rx, double* ry, double* rz, double* ds,
                        double* ox, double* oy, double* oz) override;

  // IDocumentVersionSupport (also the answer of the base's IsSupportedAtVersion, which this
  // class does not hand out): every version but 0.
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(LONG version, IUnknown** object) override;
  using GeoTransformation::ConvertToSupportedObject;

 protected:
  const short* SupportedVersions() const override { return cSupportedVersionsMolodenskyBadekasTransformation; }
  bool QueryExtra(REFIID iid, void** out) override;
};

#define VX_GT_GRID_CLASS(Class)                                                                   \
  class Class : public GeoTransformationGridMember<Class, Class##Traits> {                        \
   public:                                                                                        \
    using Traits = Class##Traits;                                                                 \
    explicit Class(IUnknown* outer) : GeoTransformationGridMember(outer) {}                       \
    explicit Class(qv_struct_t* definition) : GeoTransformationGridMember(definition) {}          \
    Class(const Class& other) = default;                                                          \
  };

VX_GT_GRID_CLASS(NADCONTransformation)
VX_GT_GRID_CLASS(HARNTransformation)
VX_GT_GRID_CLASS(NTv2Transformation)

#undef VX_GT_MEMBER_CLASS
#undef VX_GT_GRID_CLASS
#undef VX_GT_PARAMETERS_3
#undef VX_GT_PARAMETERS_7

}  // namespace KOVA

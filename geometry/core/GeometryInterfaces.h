// What the geometry classes share of their COM interfaces, so that a class states what it
// builds rather than repeating declarations and stubs:
//  - VX_DECLARE_<INTERFACE> macros declare, inside a class, the methods of an interface that
//    every geometry implements itself (with `override`);
//  - <Family>Pending<T> mixins stand in the class's base list where the interface itself
//    would: each derives from its interface (so the vtable of that base stays the interface's,
//    in slot order) and answers every method with E_NOTIMPL and the pending error record of
//    the interface the method belongs to. The class overrides what it builds;
//  - a few mixins hold the methods that the geometries implement alike (awareness getters over
//    the class's Awareness() mask, the IPersistStream class identifier and dirty state,
//    IClone::IsIdentical, the minimum XML namespace, the IVRXShape pair).
// T is the class itself (CRTP); its error records go through its own Error(), so they name
// its source and help file. Mixins hold no data: the object's layout is that of the interfaces.
// IGeometry's methods come twice into a class whose own first interface also derives from
// IGeometry (IPoint, IEnvelope, IMultipoint); only a declaration in the class itself overrides
// both slots, which is why the projections are a macro (VX_PENDING_PROJECTION) and not a mixin.
#pragma once

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/VrxExport.h"
#include "geometry/formats/ShapeBuffer.h"
#include "obcore/obxml.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

// The answer of an operation that a later issue builds: E_NOTIMPL with its error record.
inline HRESULT PendingAnswer(UnknownErrorBase* self, REFIID iid) {
  return self->Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
}

// ---- Declarations of what every geometry implements ------------------------------------------

// The object-base members of a geometry class named Name (its CLSID_Name, source "kova.Name").
#define VX_DECLARE_GEOMETRY_OBJECT(Name)                                                                \
  VX_DELEGATE_IUNKNOWN                                                                                  \
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;                                      \
  const wchar_t* GetClassNameW() override { return L"" #Name; }                                         \
  HRESULT GetCLSID(CLSID* out) override;                                                                \
  const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; }                                \
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

// Answers IGeometry to IGeometry5 with the class's IGeometry5; S_FALSE for any other interface.
inline HRESULT AnswerGeometryFamily(IGeometry5* geometry, REFIID iid, void** out) {
  if (!IsEqualGUID(iid, IID_IGeometry) && !IsEqualGUID(iid, IID_IGeometry2) && !IsEqualGUID(iid, IID_IGeometry3) &&
      !IsEqualGUID(iid, IID_IGeometry4) && !IsEqualGUID(iid, IID_IGeometry5))
    return S_FALSE;
  *out = geometry;
  geometry->AddRef();
  return S_OK;
}

// IGeometry5 without the four projections (VX_PENDING_PROJECTION or VX_DECLARE_PROJECTION).
#define VX_DECLARE_IGEOMETRY5                                                                           \
  HRESULT get_GeometryType(kovaGeometryType* type) override;                                            \
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;                                     \
  HRESULT get_SpatialReference(ISpatialReference** sr) override;                                        \
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;                                      \
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;                                                    \
  HRESULT SetEmpty() override;                                                                          \
  HRESULT QueryEnvelope(IEnvelope* envelope) override;                                                  \
  HRESULT get_Envelope(IEnvelope** envelope) override;                                                  \
  HRESULT SnapToSpatialReference() override;                                                            \
  HRESULT GeoNormalize() override;                                                                      \
  HRESULT GeoNormalizeFromLongitude(double longitude) override;                                         \
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;                                             \
  HRESULT get_Changed(VARIANT_BOOL* changed) override;                                                  \
  HRESULT put_Changed(VARIANT_BOOL changed) override;                                                   \
  HRESULT get_CentroidEx(IPoint** centroid) override;

#define VX_DECLARE_PROJECTION                                                                           \
  HRESULT Project(ISpatialReference* sr) override;                                                      \
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,  \
                    VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) override; \
  HRESULT Project5(ISpatialReference* sr, LONG hint) override;                                          \
  HRESULT ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation, \
                     VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation,         \
                     LONG hint) override;

// The projections come with the coordinate systems. Each answers for the interface that
// brought its slot.
#define VX_PENDING_PROJECTION                                                                           \
  HRESULT Project(ISpatialReference*) override { return PendingAnswer(this, IID_IGeometry); }           \
  HRESULT ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double,        \
                    double) override {                                                                  \
    return PendingAnswer(this, IID_IGeometry2);                                                         \
  }                                                                                                     \
  HRESULT Project5(ISpatialReference*, LONG) override { return PendingAnswer(this, IID_IGeometry5); }   \
  HRESULT ProjectEx5(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double, \
                     LONG) override {                                                                   \
    return PendingAnswer(this, IID_IGeometry5);                                                         \
  }

#define VX_DECLARE_IWKB                                                                                 \
  HRESULT get_WkbSize(LONG* size) override;                                                             \
  HRESULT ExportToWkb(LONG* size, BYTE* buffer) override;                                               \
  HRESULT ImportFromWkb(LONG* size, BYTE* buffer) override;

// What a ShapeForms<T> base leaves to the class.
#define VX_DECLARE_IKOVASHAPE2                                                                          \
  HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) override;                                     \
  HRESULT GetModifierOffset(LONG modifier, LONG* offset) override;                                      \
  HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) override;                                  \
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;                    \
  HRESULT ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer) override;

#define VX_DECLARE_IWIN32SHAPE                                                                          \
  HRESULT ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer, \
                             short flag, short* allocated) override;

#define VX_DECLARE_IHITTEST                                                                             \
  HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance, \
                  LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;

// What a PersistStreamBase<T> base leaves to the class.
#define VX_DECLARE_IPERSISTSTREAM                                                                       \
  HRESULT Load(IStream* stream) override;                                                               \
  HRESULT Save(IStream* stream, BOOL clearDirty) override;                                              \
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

// What a CloneBase<T> base leaves to the class.
#define VX_DECLARE_ICLONE                                                                               \
  HRESULT Clone(IClone** copy) override;                                                                \
  HRESULT Assign(IClone* source) override;                                                              \
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

#define VX_DECLARE_ITRANSFORM2D                                                                         \
  HRESULT Move(double dx, double dy) override;                                                          \
  HRESULT MoveVector(ILine* v) override;                                                                \
  HRESULT Scale(IPoint* origin, double sx, double sy) override;                                         \
  HRESULT Rotate(IPoint* origin, double angle) override;                                                \
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;

#define VX_DECLARE_IATTRIBUTEAWARENESS                                                                  \
  HRESULT get_AttributeAwareness(LONG* mask) override;                                                  \
  HRESULT put_AttributeAwareness(LONG mask) override;                                                   \
  HRESULT get_AttributeDefined(LONG* mask) override;                                                    \
  HRESULT get_AttributeSimple(LONG* mask) override;                                                     \
  HRESULT DropAttribute(LONG mask) override;                                                            \
  HRESULT ClearAttributesAndAwareness() override;

#define VX_DECLARE_IXMLSERIALIZE                                                                        \
  HRESULT Serialize(IXMLSerializeData* data) override;                                                  \
  HRESULT Deserialize(IXMLSerializeData* data) override;

// The attribute awareness interfaces without the getter that an AwareMask base answers.
#define VX_DECLARE_IMAWARE_REST                                                                         \
  HRESULT put_MAware(VARIANT_BOOL aware) override;                                                      \
  HRESULT get_MSimple(VARIANT_BOOL* simple) override;                                                   \
  HRESULT DropMs() override;
#define VX_DECLARE_IZAWARE_REST                                                                         \
  HRESULT put_ZAware(VARIANT_BOOL aware) override;                                                      \
  HRESULT get_ZSimple(VARIANT_BOOL* simple) override;                                                   \
  HRESULT DropZs() override;
#define VX_DECLARE_IPOINTIDAWARE_REST                                                                   \
  HRESULT put_PointIDAware(VARIANT_BOOL aware) override;                                                \
  HRESULT get_PointIDSimple(VARIANT_BOOL* simple) override;                                             \
  HRESULT DropPointIDs() override;

// ---- Pending interface families -------------------------------------------------------------

template <class T>
class RelationalOperatorPending : public IRelationalOperator {
 public:
  HRESULT Equals(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Touches(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Contains(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Within(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Disjoint(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Crosses(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Overlaps(IGeometry*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT Relation(IGeometry*, BSTR, VARIANT_BOOL*) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_IRelationalOperator); }
};

template <class T>
class RelationalOperator3DPending : public IRelationalOperator3D {
 public:
  HRESULT Disjoint3D(IGeometry*, VARIANT_BOOL*) override {
    return PendingAnswer(static_cast<T*>(this), IID_IRelationalOperator3D);
  }
};

template <class T>
class ProximityOperatorPending : public IProximityOperator {
 public:
  HRESULT QueryNearestPoint(IPoint*, kovaSegmentExtension, IPoint*) override { return Pending(); }
  HRESULT ReturnNearestPoint(IPoint*, kovaSegmentExtension, IPoint**) override { return Pending(); }
  HRESULT ReturnDistance(IGeometry*, double*) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_IProximityOperator); }
};

// With Z-checked, the 3D distance of a geometry that is not Z aware is refused as such
// before it is pending: the answer that stays when the distance is built.
enum class Pending3D { Plain, ZChecked };

template <class T, Pending3D kind = Pending3D::Plain>
class ProximityOperator3DPending : public IProximityOperator3D {
 public:
  HRESULT QueryNearestPoint3D(IPoint*, kovaSegmentExtension, IPoint*) override { return Pending(); }
  HRESULT ReturnNearestPoint3D(IPoint*, kovaSegmentExtension, IPoint**) override { return Pending(); }
  HRESULT ReturnDistance3D(IGeometry*, double*) override {
    if constexpr (kind == Pending3D::ZChecked) {
      T* self = static_cast<T*>(this);
      if (!(self->Awareness() & kovaAttrZ))
        return self->Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
    }
    return Pending();
  }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_IProximityOperator3D); }
};

// I is ITopologicalOperator or an interface derived from it; every method of
// ITopologicalOperator answers for ITopologicalOperator.
template <class T, class I = ITopologicalOperator>
class TopologicalOperatorPending : public I {
 public:
  HRESULT get_IsSimple(VARIANT_BOOL*) override { return Pending(); }
  HRESULT get_IsKnownSimple(VARIANT_BOOL*) override { return Pending(); }
  HRESULT Simplify() override { return Pending(); }
  HRESULT Buffer(double, IGeometry**) override { return Pending(); }
  HRESULT ConvexHull(IGeometry**) override { return Pending(); }
  HRESULT Intersect(IGeometry*, kovaGeometryDimension, IGeometry**) override { return Pending(); }
  HRESULT Union(IGeometry*, IGeometry**) override { return Pending(); }
  HRESULT ConstructUnion(IEnumGeometry*) override { return Pending(); }
  HRESULT Difference(IGeometry*, IGeometry**) override { return Pending(); }
  HRESULT SymmetricDifference(IGeometry*, IGeometry**) override { return Pending(); }
  HRESULT Clip(IEnvelope*) override { return Pending(); }
  HRESULT QueryClipped(IEnvelope*, IGeometry*) override { return Pending(); }
  HRESULT QueryClippedDense(IEnvelope*, double, IGeometry*) override { return Pending(); }
  HRESULT Cut(IPolycurve*, IGeometry**, IGeometry**) override { return Pending(); }
  HRESULT get_Boundary(IGeometry**) override { return Pending(); }
  HRESULT ClipDense(IEnvelope*, double) override { return Pending(); }
  HRESULT get_TopologyCache(LONG_PTR*) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_ITopologicalOperator); }
};

template <class T>
class TopologicalOperator2Pending : public TopologicalOperatorPending<T, ITopologicalOperator2> {
 public:
  HRESULT ConstructBuffers(LONG, double*, IEnumGeometry**) override { return Pending(); }
  HRESULT ClipToDomain() override { return Pending(); }
  HRESULT put_IsKnownSimple(VARIANT_BOOL) override { return Pending(); }
  HRESULT IntersectMultidimension(IGeometry*, IGeometryBag**) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_ITopologicalOperator2); }
};

template <class T>
class HitTestPending : public IHitTest {
 public:
  HRESULT HitTest(IPoint*, double, LONG, IPoint*, double*, LONG*, LONG*, VARIANT_BOOL*, VARIANT_BOOL*) override {
    return PendingAnswer(static_cast<T*>(this), IID_IHitTest);
  }
};

template <class T>
class ConstructMultipointPending : public IConstructMultipoint {
 public:
  HRESULT ConstructTangent(ICurve*, IPoint*) override { return Pending(); }
  HRESULT ConstructDivideEqual(ICurve*, LONG) override { return Pending(); }
  HRESULT ConstructDivideLength(ICurve*, double) override { return Pending(); }
  HRESULT ConstructArcPoints(ICircularArc*) override { return Pending(); }
  HRESULT ConstructIntersectionEx(ISegment*, kovaSegmentExtension, ISegment*, kovaSegmentExtension, double*, double*,
                                  LONG*) override {
    return Pending();
  }
  HRESULT ConstructIntersection(ISegment*, kovaSegmentExtension, ISegment*, kovaSegmentExtension, VARIANT*, VARIANT*,
                                VARIANT*) override {
    return Pending();
  }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_IConstructMultipoint); }
};

// The transformations come with the line and transformation classes.
template <class T>
class Transform2DPending : public ITransform2D {
 public:
  HRESULT Move(double, double) override { return Pending(); }
  HRESULT MoveVector(ILine*) override { return Pending(); }
  HRESULT Scale(IPoint*, double, double) override { return Pending(); }
  HRESULT Rotate(IPoint*, double) override { return Pending(); }
  HRESULT Transform(kovaTransformDirection, ITransformation*) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_ITransform2D); }
};

template <class T>
class Transform3DPending : public ITransform3D {
 public:
  HRESULT Move3D(double, double, double) override { return Pending(); }
  HRESULT MoveVector3D(IVector3D*) override { return Pending(); }
  HRESULT Scale3D(IPoint*, double, double, double) override { return Pending(); }
  HRESULT RotateVector3D(IVector3D*, double) override { return Pending(); }
  HRESULT Transform3D(kovaTransformDirection, IUnknown*) override { return Pending(); }
  HRESULT ProjectToPlane(IPoint*, IVector3D*, IVector3D*, IGeometry**) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_ITransform3D); }
};

template <class T>
class ConversionMGRSPending : public IConversionMGRS {
 public:
  HRESULT PutCoordsFromMGRS(BSTR, kovaMGRSModeEnum) override { return Pending(); }
  HRESULT CreateMGRS(LONG, VARIANT_BOOL, kovaMGRSModeEnum, BSTR*) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_IConversionMGRS); }
};

// The export of a geometry that the 3D library takes as one linear figure (T::GetVrxFigure);
// a geometry with nothing to draw in the clip (T::DrawsNothingIn) answers no geometry.
template <class T>
class VRXShapeExport : public IVRXShape {
 public:
  HRESULT ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR data,
                           IUnknown** geometry) override {
    if (!geometry) return E_POINTER;
    *geometry = nullptr;
    T* self = static_cast<T*>(this);
    if (self->DrawsNothingIn(clip)) return S_OK;
    VrxFigure figure;
    self->GetVrxFigure(figure);
    return ExportVrxFigure(self, engine, figure, static_cast<ULONG>(flags), reinterpret_cast<BYTE*>(data), geometry);
  }
  HRESULT DbgIsSlowMode(VARIANT_BOOL* slow) override {
    if (slow) *slow = VARIANT_FALSE;
    return S_FALSE;
  }
};

// ---- Methods the geometries implement alike ---------------------------------------------------

// The shape-buffer entries that only pass on to the Ex/Ex2 forms.
template <class T>
class ShapeForms : public IKOVAShape2 {
 public:
  HRESULT get_KOVAShapeSize(LONG* size) override { return Self()->get_KOVAShapeSizeEx2(0, size); }
  HRESULT get_KOVAShapeSizeEx(LONG modifiers, LONG* size) override {
    return Self()->get_KOVAShapeSizeEx2(Shape::FlagsFromModifiers(modifiers), size);
  }
  HRESULT ExportToKOVAShape(LONG* size, BYTE* buffer) override { return Self()->ExportToKOVAShapeEx2(0, size, buffer); }
  HRESULT ExportToKOVAShapeEx(LONG modifiers, VARIANT_BOOL replaceNaNs, LONG* size, BYTE* buffer) override {
    LONG flags = Shape::FlagsFromModifiers(modifiers) | (replaceNaNs ? 0 : kovaShapeExportNoNaNReplace);
    return Self()->ExportToKOVAShapeEx2(flags, size, buffer);
  }
  HRESULT ImportFromKOVAShape(LONG* size, BYTE* buffer) override { return Self()->ImportFromKOVAShapeEx(0, size, buffer); }
  HRESULT NonTrustedImportFromKOVAShape(LONG* size, BYTE* buffer) override {
    return Self()->ImportFromKOVAShapeEx(kovaShapeImportNonTrusted, size, buffer);
  }
  HRESULT AttachToKOVAShape(LONG* size, BYTE* buffer) override {
    return Self()->ImportFromKOVAShapeEx(kovaShapeImportAttach, size, buffer);
  }

 private:
  T* Self() { return static_cast<T*>(this); }
};

// The class identifier is the object's own; a geometry has no unsaved state to report.
template <class T>
class PersistStreamBase : public IPersistStream {
 public:
  HRESULT GetClassID(CLSID* clsid) override { return static_cast<T*>(this)->GetCLSID(clsid); }
  HRESULT IsDirty() override { return S_OK; }
};

template <class T>
class CloneBase : public IClone {
 public:
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override {
    if (!other || !identical) return E_POINTER;
    bool same = other == static_cast<IClone*>(this);
    *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
  }
};

// Every geometry's XML form is readable from the first namespace on.
class XMLVersionSupport90 : public IXMLVersionSupport {
 public:
  HRESULT get_MinNamespaceSupported(BSTR* ns) override {
    if (!ns) return E_POINTER;
    *ns = SysAllocString(c_xml_ns_kova_90);
    return *ns ? S_OK : E_OUTOFMEMORY;
  }
};

// The awareness getters over T::Awareness(): S_FALSE when not aware.
inline HRESULT AnswerAware(LONG awareness, LONG bit, VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  bool is = (awareness & bit) != 0;
  *aware = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

template <class T>
class MAwareMask : public IMAware {
 public:
  HRESULT get_MAware(VARIANT_BOOL* aware) override {
    return AnswerAware(static_cast<T*>(this)->Awareness(), kovaAttrM, aware);
  }
};

template <class T>
class ZAwareMask : public IZAware {
 public:
  HRESULT get_ZAware(VARIANT_BOOL* aware) override {
    return AnswerAware(static_cast<T*>(this)->Awareness(), kovaAttrZ, aware);
  }
};

template <class T>
class PointIDAwareMask : public IPointIDAware {
 public:
  HRESULT get_PointIDAware(VARIANT_BOOL* aware) override {
    return AnswerAware(static_cast<T*>(this)->Awareness(), kovaAttrPointID, aware);
  }
};

}  // namespace KOVA

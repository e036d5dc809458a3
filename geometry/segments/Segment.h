// The base of every segment class: the spatial reference and the Z, M and ID values of the
// two ends, the generic wrappers that build a result object and fill it through the class's
// own query, and the attribute interpolation that gives pieces and points their values.
//
// The base reaches the class only through the class's interfaces (its own virtual order is
// internal); the class implements every geometric operation. A class whose additional
// interface also declares a base operation (ICurve3, ILine2) overrides it with a call of the
// base operation.
//
// The base holds as its own faces only what paths hold and what the library's code asks of
// segment after segment: ISegment (as ITopologicalSegment2), IClone, ITransform2D,
// IAttributeAwareness and IKOVASegmentImpl. Its part of the other interfaces (the end values,
// the nearest point as a new point) are plain methods here, which the faces of SegmentFaces.h
// call: the curves hold those faces as bases (CurveSegment), a line as tear-offs. A method that
// works through the class's part of such an interface takes the face it was called on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "framework/TearOff.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/segments/SegmentGeneric.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace KOVA {

enum class CurvePointMove;

namespace Shape {
class Reader;
}

// The generic geometry operations (MoveVector, Rotate, Scale, QueryNormal, ReturnDistance,
// EnvelopeIntersection, ReturnTurnDirection, the generic BreakOverlap) are written once over
// the segment's interfaces in SegmentGeneric.h; the base's methods only call them.
class Segment : public Unknown,
                public ITopologicalSegment2,
                public IClone,
                public ITransform2D,
                public IAttributeAwareness,
                public IKOVASegmentImpl {
 public:
  // A reference on a spatial reference that a new segment takes over. Queried or taken in the
  // arguments of the constructor, before construction starts, so that no call leaves the
  // object while its constructors run and the compiler writes each vtable pointer once.
  struct HeldReference {
    ISpatialReference2* sr;
  };
  // The segment's own interface of sr with a reference (null for null or a foreign object).
  static HeldReference Hold(ISpatialReference* sr);
  // A new empty point of the library with its one reference: scratch for the point forms.
  static ComPtr<IPoint> NewPoint();
  // Another reference on what a segment already holds: no query. Making many segments that
  // share one spatial reference takes this.
  static HeldReference Share(ISpatialReference2* sr) {
    if (sr) sr->AddRef();
    return HeldReference{sr};
  }

  explicit Segment(IUnknown* outer) noexcept : Unknown(outer) {}
  explicit Segment(HeldReference sr) noexcept : Unknown(nullptr), m_spatialReference(sr.sr) {}
  explicit Segment(ISpatialReference* sr) : Segment(Hold(sr)) {}
  // Never aggregated: a copy of the attribute record, the same spatial reference.
  Segment(const Segment& other);
  // Nothing leaves the object but for a segment that holds something.
  ~Segment() override {
    if (m_attributes || m_spatialReference) [[unlikely]]
      ReleaseHeld(m_attributes, m_spatialReference);
  }
  // The base state is copied by AssignSegment, never by assignment.
  Segment& operator=(const Segment&) { return *this; }
  Segment& AssignSegment(const Segment& other);

  VX_DELEGATE_IUNKNOWN
  const wchar_t* GetClassNameW() override { return L"Segment"; }

  // IGeometry and ICurve: what the base answers.
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT get_FromPoint(IPoint** from) override;
  HRESULT get_ToPoint(IPoint** to) override;
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                      ILine* normal) override;

  // ISegment: the end attributes and the vertex-attribute queries.
  HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                          _kovaPointAttributes* to) override;
  HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                        _kovaPointAttributes* to) override;
  HRESULT get_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL* aware) override;
  HRESULT put_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL aware) override;
  HRESULT HasVertexAttributes(kovaGeometryAttributes attribute, VARIANT_BOOL* atFrom, VARIANT_BOOL* atTo) override;
  HRESULT VertexAttributeOn(kovaGeometryAttributes attribute, double value, LONG* where) override;
  HRESULT QueryVertexAttributes(kovaGeometryAttributes attribute, double* from, double* to) override;
  HRESULT PutVertexAttributes(kovaGeometryAttributes attribute, double from, double to) override;
  HRESULT GetVertexAttributeAtDistance(kovaGeometryAttributes attribute, double distance, VARIANT_BOOL asRatio,
                                       double* value) override;
  HRESULT GetDistanceAtVertexAttribute(kovaGeometryAttributes attribute, double value, VARIANT_BOOL asRatio,
                                       double* distance) override;
  HRESULT SplitAtVertexAttribute(kovaGeometryAttributes attribute, double value, ISegment** fromPart,
                                 ISegment** toPart) override;
  HRESULT GetPointsAtVertexAttribute(kovaGeometryAttributes attribute, double value, double lateralOffset,
                                     IPointCollection** points) override;
  HRESULT GetSubSegmentBetweenVertexAttributes(kovaGeometryAttributes attribute, double from, double to,
                                               ISegment** part) override;
  HRESULT InterpolateVertexAttributes(double distance, VARIANT_BOOL asRatio, IPoint* point) override;
  HRESULT SynchronizeEmptyAttributes(ISegment* next) override;
  HRESULT ReturnTurnDirection(ISegment* next, LONG* direction) override;
  HRESULT EnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment, double* alongBoundary,
                               LONG* count, LONG* relation) override;

  // ITopologicalSegment: the pairs the class does not know itself.
  HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                       LONG* configuration) override;

  // IProximityOperator: the nearest point as a new point, through self's QueryNearestPoint.
  HRESULT ReturnNearestPoint(IProximityOperator* self, IPoint* p, kovaSegmentExtension extension, IPoint** nearest);
  HRESULT ReturnDistance(IGeometry* other, double* distance);

  // IClone
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // ITransform2D: the moves built from the class's Move and Transform.
  HRESULT MoveVector(ILine* v) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Rotate(IPoint* origin, double angle) override;

  // ISegmentZ, ISegmentM, ISegmentID
  HRESULT GetZs(double* from, double* to);
  HRESULT SetZs(double from, double to);
  HRESULT GetMs(double* from, double* to);
  HRESULT SetMs(double from, double to);
  HRESULT GetIDs(LONG* from, LONG* to);
  HRESULT SetIDs(LONG from, LONG to);

  // IAttributeAwareness
  HRESULT get_AttributeAwareness(LONG* mask) override;
  HRESULT put_AttributeAwareness(LONG mask) override;
  HRESULT get_AttributeDefined(LONG* mask) override;
  HRESULT get_AttributeSimple(LONG* mask) override;
  HRESULT DropAttribute(LONG mask) override;
  HRESULT ClearAttributesAndAwareness() override;

  // What only the classes implement: the envelope crossings with the kernel's extra flag,
  // and the size of the GDI record (0 for a class without one).
  HRESULT BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                    double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) override = 0;
  HRESULT QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) override = 0;
  virtual LONG GetWin32ShapeSize() = 0;

  // ---- For the classes and the library's own code ----------------------------------------

  // The plain answers of the classes' accessors (SegmentDeclarations.h): a value into the
  // caller's memory; the stored ends; emptiness, S_OK when empty.
  template <class V>
  static HRESULT AnswerValue(V* out, const std::type_identity_t<V>& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  static HRESULT AnswerEnds(WKSPoint* from, WKSPoint* to, const WKSPoint& storedFrom, const WKSPoint& storedTo) {
    if (!from || !to) return E_POINTER;
    *from = storedFrom;
    *to = storedTo;
    return S_OK;
  }
  static HRESULT AnswerEmpty(VARIANT_BOOL* empty, bool isEmpty) {
    if (!empty) return E_POINTER;
    *empty = isEmpty ? VARIANT_TRUE : VARIANT_FALSE;
    return isEmpty ? S_OK : S_FALSE;
  }

  const SegmentAttributes* Attributes() const { return m_attributes; }
  // Whether the segment made its tear-off block (for tests and the line's last release).
  bool HasTearOffs() const { return m_tearOffs.Made(); }
  ISpatialReference2* SpatialReference() const { return m_spatialReference; }
  LONG Awareness() const { return m_attributes ? m_attributes->from.awareness : 0; }

  // Empties an output geometry and gives it this segment's awareness and spatial reference.
  void CleanGeometry(IGeometry* output) const;
  // Gives the output this segment's awareness; false without a record or IAttributeAwareness.
  bool AssimilateGeometry(IGeometry* output) const;

  // The segment-level state compared: bit for bit; within the thread's tolerances without
  // the spatial references; within them with the spatial references.
  bool IsSegmentEqual(const Segment& other) const;
  bool IsSegmentEqualTol(IClone* other) const;
  bool IsSegmentEqual(IClone* other) const;

  // End attributes as the classes set, read, reverse and empty their end points.
  void SetAttributesEmpty();
  void ReverseAttributes();
  void GetFromPointAttributes(IPoint* point) const { GetEndPointAttributes(point, true); }
  void GetToPointAttributes(IPoint* point) const { GetEndPointAttributes(point, false); }
  void PutFromPointAttributes(IPoint* point) { PutEndAttributes(point, true); }
  void PutToPointAttributes(IPoint* point) { PutEndAttributes(point, false); }
  void PutEndPointAttributes(IPoint* from, IPoint* to);
  void ApplyAttributeBounds(IEnvelope* envelope) const;
  // Replaces the record (null drops it); takes ownership.
  void ReplaceAttributes(SegmentAttributes* record);
  // Both ends' attributes as SegmentAttributes(zs, ms, ids) reads them (two values each, null
  // arrays absent; all null: no record), written into the record the segment holds: a segment
  // filled again and again (a flyweight) allocates once. Throws std::bad_alloc only when a
  // record is to be made, the segment unchanged.
  void SetEndValues(const double* zs, const double* ms, const int32_t* ids);

  // Interpolation onto points and pieces.
  HRESULT BasicInterpolateVertexAttributes(double distance, VARIANT_BOOL asRatio, IPoint* point, bool use3D);
  void InterpolateAttributesForSplit(double distance, bool asRatio, Segment& fromPart, Segment& toPart);
  void InterpolateAttributesForSubsegment(double fromDistance, bool fromAsRatio, double length, bool lengthAsRatio,
                                          bool assimilate, ISegment* part, bool use3D);
  void InterpolateAttributesForSplitDivide(double first, double step, bool asRatio, ISegment** pieces, LONG count,
                                           bool use3D);
  void InterpolateAttributesAtDistances(ULONG count, double* distances, bool asRatio, ISegment** pieces);
  void InterpolateAttributesBetweenSegments(ISegment* before, ISegment* after);
  // The target takes the source's awareness and, where the source has Z or M, the values of
  // its two ends projected onto the source.
  static void SetAttributes(ITopologicalSegment* source, ITopologicalSegment* target);

 protected:
  // Clone and Assign of a segment class T: a copy by T's copy constructor; the assignment of
  // any geometry of T's type, read through its interfaces by T's operator=(IClone*). Anything
  // else is refused with VX_E_WRONG_TYPE (message 285) on wrongTypeIid.
  template <class T>
  static HRESULT CloneSegment(T& self, IClone** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    return vxGuard(&self, IID_IClone, [&]() -> HRESULT {
      *copy = static_cast<IClone*>(new T(self));
      return S_OK;
    });
  }
  template <class T>
  static HRESULT AssignOfType(T& self, IClone* source, kovaGeometryType type, REFIID wrongTypeIid);
  // IClone::IsEqual of a curve: the pointers checked, the curve itself equal at once, else
  // *equal false and compare() under the guard, the thread's record kept aside; compare sets
  // *equal where it finds the two equal.
  template <class Compare>
  HRESULT CompareCurve(IClone* other, VARIANT_BOOL* equal, Compare compare) {
    if (!other || !equal) return E_POINTER;
    if (other == static_cast<IClone*>(this)) {
      *equal = VARIANT_TRUE;
      return S_OK;
    }
    *equal = VARIANT_FALSE;
    return vxGuard(this, IID_IClone, [&]() -> HRESULT {
      ErrorRecordScope keep;
      return compare();
    });
  }
  // What the classes' assignment from any geometry of their type reads first, under the caller's
  // ErrorRecordScope: the source's spatial reference into sr, and whether it is empty. A source
  // that is no geometry reads as empty, without a spatial reference.
  static bool ReadAssignedGeometry(IClone* source, ComPtr<ISpatialReference>& sr);

  // The curve record's type word, read from the start of the reader (whose room is given from
  // that word): VX_E_BAD_VALUE when the room holds no type word, VX_E_WRONG_TYPE when the word names
  // another segment type (its record against wrongTypeIid); S_OK with the reader standing on
  // the body. Nothing of the segment changes.
  HRESULT ReadCurveRecordType(Shape::Reader& reader, int32_t expected, REFIID wrongTypeIid = IID_IKOVASegment);

  // The record, created when there is none.
  SegmentAttributes& EnsureAttributes();
  SegmentAttributes* EditAttributes() { return m_attributes; }
  // Frees a record left bare (no awareness, no values).
  void FreeIfBare();
  void SetSpatialReference(ISpatialReference* sr);
  // The opening every curve's projection shares (CurveProjection.cpp): S_OK when no point is
  // to move (sr is the held object; no system on either side, an unknown or an equal one: only
  // the label changes); VX_E_NOT_PROJECTED with its record when neither side is a projected system;
  // S_FALSE when the points are to be moved.
  HRESULT BeginProjection(ISpatialReference* sr);
  // A curve's projection over its value: the opening above, then under the guard an empty value
  // only takes the new label, else move(held) moves it from held, the reference it had.
  template <class Value, class Move>
  HRESULT ProjectCurve(ISpatialReference* sr, const Value& value, Move move) {
    if (HRESULT hr = BeginProjection(sr); hr != S_FALSE) return hr;
    ISpatialReference* held = SpatialReference();
    return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
      if (value.IsEmpty()) {
        SetSpatialReference(sr);
        return S_OK;
      }
      return move(held);
    });
  }
  // What a curve answers once its points were moved (CurveProjection.cpp): S_OK when they all
  // came back; the refusal with its record; or, for a lost point, S_FALSE with the curve empty
  // in the target reference.
  HRESULT AnswerPointMove(CurvePointMove move, ISpatialReference* sr);
  // The segment's length in the plane or in space; false when it cannot be measured.
  bool SegmentLength(bool use3D, double* length);
  ISegment* Self() { return static_cast<ITopologicalSegment2*>(this); }

 private:
  static void ReleaseHeld(SegmentAttributes* attributes, ISpatialReference2* sr) noexcept;
  HRESULT HandOutEndPoint(IPoint** point, bool from);
  void GetEndPointAttributes(IPoint* point, bool from) const;
  void PutEndAttributes(IPoint* point, bool from);

  SegmentAttributes* m_attributes = nullptr;
  ISpatialReference2* m_spatialReference = nullptr;

 protected:
  // The interfaces the class keeps out of the object, made at the first query for one of them.
  TearOffSlot m_tearOffs;
};

template <class T>
HRESULT Segment::AssignOfType(T& self, IClone* source, kovaGeometryType type, REFIID wrongTypeIid) {
  if (!source) return E_POINTER;
  IGeometry* g = nullptr;
  kovaGeometryType found = kovaGeometryNull;
  const bool typed = SUCCEEDED(source->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&g))) && g &&
                     SUCCEEDED(g->get_GeometryType(&found));
  if (g) g->Release();
  if (!typed || found != type) return self.Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, wrongTypeIid);
  return vxGuard(&self, IID_IClone, [&]() -> HRESULT {
    self = source;
    return S_OK;
  });
}

}  // namespace KOVA

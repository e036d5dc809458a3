// The interfaces of a segment whose work the segment base does, each written once for both ways
// a class holds it: as bases of the object (the curves keep them resident, CurveSegment) or as
// faces of the tear-off block a line makes on demand (Line.cpp).
// Host::OwnerOf(face) is the segment behind a face; the base's part of an interface is the
// segment base's method of the same name, the class's part (Move, Transform,
// QueryNearestPoint) the class's own. A face's IUnknown is its host's.
#pragma once

#include "geometry/segments/Segment.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

template <class Host>
class AttributeAwarenessFace : public IAttributeAwareness {
 public:
  HRESULT get_AttributeAwareness(LONG* mask) override { return Base()->get_AttributeAwareness(mask); }
  HRESULT put_AttributeAwareness(LONG mask) override { return Base()->put_AttributeAwareness(mask); }
  HRESULT get_AttributeDefined(LONG* mask) override { return Base()->get_AttributeDefined(mask); }
  HRESULT get_AttributeSimple(LONG* mask) override { return Base()->get_AttributeSimple(mask); }
  HRESULT DropAttribute(LONG mask) override { return Base()->DropAttribute(mask); }
  HRESULT ClearAttributesAndAwareness() override { return Base()->ClearAttributesAndAwareness(); }

 private:
  Segment* Base() { return Host::OwnerOf(this); }
};

// I is ISegmentZ, or an interface derived from it whose other methods the host's class adds.
template <class Host, class I = ISegmentZ>
class SegmentZFace : public I {
 public:
  HRESULT GetZs(double* from, double* to) override { return Base()->GetZs(from, to); }
  HRESULT SetZs(double from, double to) override { return Base()->SetZs(from, to); }

 private:
  Segment* Base() { return Host::OwnerOf(this); }
};

template <class Host>
class SegmentMFace : public ISegmentM {
 public:
  HRESULT GetMs(double* from, double* to) override { return Base()->GetMs(from, to); }
  HRESULT SetMs(double from, double to) override { return Base()->SetMs(from, to); }

 private:
  Segment* Base() { return Host::OwnerOf(this); }
};

template <class Host>
class SegmentIDFace : public ISegmentID {
 public:
  HRESULT GetIDs(LONG* from, LONG* to) override { return Base()->GetIDs(from, to); }
  HRESULT SetIDs(LONG from, LONG to) override { return Base()->SetIDs(from, to); }

 private:
  Segment* Base() { return Host::OwnerOf(this); }
};

// The moves the base builds from the class's Move and Transform, which it reaches through this
// face.
template <class Host>
class TransformFace : public ITransform2D {
 public:
  HRESULT Move(double dx, double dy) override { return Host::OwnerOf(this)->Move(dx, dy); }
  HRESULT MoveVector(ILine* vector) override { return Base()->MoveVector(this, vector); }
  HRESULT Scale(IPoint* origin, double sx, double sy) override { return Base()->Scale(this, origin, sx, sy); }
  HRESULT Rotate(IPoint* origin, double angle) override { return Base()->Rotate(this, origin, angle); }
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override {
    return Host::OwnerOf(this)->Transform(direction, transformation);
  }

 private:
  Segment* Base() { return Host::OwnerOf(this); }
};

template <class Host>
class ProximityFace : public IProximityOperator {
 public:
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override {
    return Host::OwnerOf(this)->QueryNearestPoint(p, extension, nearest);
  }
  HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override {
    return Base()->ReturnNearestPoint(this, p, extension, nearest);
  }
  HRESULT ReturnDistance(IGeometry* other, double* distance) override {
    return Base()->ReturnDistance(other, distance);
  }

 private:
  Segment* Base() { return Host::OwnerOf(this); }
};

// The segment base of a curve class T with the faces a curve holds as bases of its own: each
// curve writes its curve record (IKOVASegment2), nearest point, Move and Transform itself. The
// base's methods are named here once, so that calls on a curve find them and not the faces'.
template <class T>
class CurveSegment : public Segment,
                     public IKOVASegment2,
                     public ProximityFace<CurveSegment<T>>,
                     public TransformFace<CurveSegment<T>>,
                     public SegmentZFace<CurveSegment<T>>,
                     public SegmentMFace<CurveSegment<T>>,
                     public SegmentIDFace<CurveSegment<T>>,
                     public AttributeAwarenessFace<CurveSegment<T>> {
 public:
  using Segment::Segment;
  // The segment-level state of another segment (an elliptic arc made from a circular arc).
  explicit CurveSegment(const Segment& other) : Segment(other) {}

  template <class Face>
  static T* OwnerOf(Face* face) {
    return static_cast<T*>(static_cast<CurveSegment*>(face));
  }

  using Segment::ClearAttributesAndAwareness;
  using Segment::DropAttribute;
  using Segment::get_AttributeAwareness;
  using Segment::get_AttributeDefined;
  using Segment::get_AttributeSimple;
  using Segment::GetIDs;
  using Segment::GetMs;
  using Segment::GetZs;
  using Segment::MoveVector;
  using Segment::put_AttributeAwareness;
  using Segment::ReturnDistance;
  using Segment::ReturnNearestPoint;
  using Segment::Rotate;
  using Segment::Scale;
  using Segment::SetIDs;
  using Segment::SetMs;
  using Segment::SetZs;
};

}  // namespace KOVA

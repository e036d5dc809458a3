// The interfaces of a segment whose work the segment base does, each written once for both ways
// a class holds it: as bases of the object (the curves keep them resident, CurveSegment) or as
// faces of the tear-off block a line makes on demand (Line.cpp).
// Host::OwnerOf(face) is the segment behind a face; the base's part of an interface is the
// segment base's method of the same name, the class's part (QueryNearestPoint) the class's own.
// A face's IUnknown is its host's.
#pragma once

#include "geometry/segments/Segment.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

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

// The interfaces only one curve class has, in the order its query asks for them among the
// curves' own (T::ClassInterfaces).
template <class... I>
struct CurveInterfaces {};

// The segment base of a curve class T with the faces a curve holds as bases of its own: each
// curve writes its curve record (IKOVASegment2) and its nearest point itself. The base's methods
// are named here once, so that calls on a curve find them and not the faces'.
template <class T>
class CurveSegment : public Segment,
                     public IKOVASegment2,
                     public ProximityFace<CurveSegment<T>>,
                     public SegmentZFace<CurveSegment<T>>,
                     public SegmentMFace<CurveSegment<T>>,
                     public SegmentIDFace<CurveSegment<T>> {
 public:
  using Segment::Segment;
  // The segment-level state of another segment (an elliptic arc made from a circular arc).
  explicit CurveSegment(const Segment& other) : Segment(other) {}

  template <class Face>
  static T* OwnerOf(Face* face) {
    return static_cast<T*>(static_cast<CurveSegment*>(face));
  }

  using Segment::GetIDs;
  using Segment::GetMs;
  using Segment::GetZs;
  using Segment::ReturnDistance;
  using Segment::ReturnNearestPoint;
  using Segment::SetIDs;
  using Segment::SetMs;
  using Segment::SetZs;

  // Every curve's query: the interfaces all curves answer, T's own among them, then the object
  // base's.
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    return QueryCurve(typename T::ClassInterfaces{}, iid, out);
  }

 protected:
  // The emptiness the shared declarations read (SegmentDeclarations.h): the value's.
  bool IsEmptySegment() const { return static_cast<const T*>(this)->Value().IsEmpty(); }
  // An assignment from any curve of interface I, read through its interfaces. Everything is
  // read from the source before anything changes here: its spatial reference, then (for a
  // source that is not empty and answers I) read(other, sr, from, to, next) fills the value
  // next, which stays empty when the source cannot be read, and the ends into the two points
  // made for it. Then the end attributes (they may allocate, and nothing has changed yet), the
  // spatial reference, then the value, or empty.
  template <class I, class Value, class Read>
  T& AssignRead(IClone* source, Read&& read) {
    ErrorRecordScope keep;
    ComPtr<ISpatialReference> sr;
    const bool empty = ReadAssignedGeometry(source, sr);
    Value next;
    ComPtr<I> other;
    ComPtr<IPoint> from, to;
    if (!empty && SUCCEEDED(other.QueryFrom(source))) {
      from = Segment::NewPoint();
      to = Segment::NewPoint();
      read(other.Get(), sr.Get(), from.Get(), to.Get(), next);
    }
    if (!next.IsEmpty()) PutEndPointAttributes(from.Get(), to.Get());
    SetSpatialReference(sr.Get());
    T* self = static_cast<T*>(this);
    if (next.IsEmpty())
      self->SetEmpty();
    else
      self->Value() = next;
    return *self;
  }

 private:
  template <class... I>
  HRESULT QueryCurve(CurveInterfaces<I...>, REFIID iid, void** out);
  // The end of the class's query: the object base's interfaces, as tear-offs that answer one
  // pointer each for the curve's life.
  HRESULT QueryObjectBase(REFIID iid, void** out);
};

// The object base's interfaces of a curve of class T.
template <class T>
class CurveObjectFaces final : public TearOffBlock<CurveObjectFaces<T>, T>,
                               public SupportErrorInfoFace<CurveObjectFaces<T>>,
                               public ClassIDFace<CurveObjectFaces<T>> {
 public:
  using TearOffBlock<CurveObjectFaces<T>, T>::TearOffBlock;
  VX_TEAROFF_IUNKNOWN
};

template <class T>
template <class... I>
HRESULT CurveSegment<T>::QueryCurve(CurveInterfaces<I...>, REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<
      vxPart<ITopologicalSegment2, IGeometry, ITopologicalSegment, ISegment>, vxPart<IKOVASegment2, IKOVASegment>,
      IWin32Shape, I..., vxPart<ICurve3, ICurve, ICurve2>, IAttributeAwareness, ITransform2D, IProximityOperator,
      IClone, ISegmentM, ISegmentZ, ISegmentID, IWkbSegment, IKOVASegmentImpl>(static_cast<T*>(this), iid, out);
  return hr == S_FALSE ? QueryObjectBase(iid, out) : hr;
}

template <class T>
HRESULT CurveSegment<T>::QueryObjectBase(REFIID iid, void** out) {
  using Faces = CurveObjectFaces<T>;
  static constexpr TearOffEntry entries[] = {
      {&IID_ISupportErrorInfo, &vxTearOffFace<Faces, ISupportErrorInfo>},
      {&IID_IClassID, &vxTearOffFace<Faces, IClassID>},
  };
  HRESULT hr = vxQueryTearOff<Faces>(m_tearOffs, static_cast<T*>(this), entries, iid, out);
  return hr != S_FALSE ? hr : Unknown::InternalQueryInterface(iid, out);
}

}  // namespace KOVA

// The enumerators the edit representation hands out: segments and vertices over all parts,
// the curve cursor over all parts, and the enumerators over split records and over points
// found near a query point. Each is made by its factory with one reference for the caller;
// the walkers over a representation hold a reference on it (through its controlling
// unknown) for as long as they live.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/PartsEnumVertex.h"
#include "geometry/core/VertexEnumerators.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/segments.h"

namespace KOVA {

class EditPolyBase;
class PathBase;

// One place a split made (SplitAtPoints, SplitAtDistances and the calibrations).
struct SplitPoint {
  IPoint* point;                       // the caller's point, or a copy of the new vertex; one reference
  double distance;                     // along the curve where the split was made
  LONG partIndex;                      // part of the split vertex
  LONG vertexIndex;                    // its index within the part
  VARIANT_BOOL splitHappened;          // filled by the splitting operation
  _kovaPointAttributes oldAttributes;  // the curve's Z, M, ID there before the split (NaN, NaN, 0, 0: none)
};

// ---- EditEnumerators.cpp: the walkers over an edit representation ----
// The part cursor of the walkers: the part entered, held as Collection with one reference; a
// part the representation no longer has (it shrank under a walk) reads as empty.
template <class Collection>
struct EditPartCursor {
  EditPolyBase* owner = nullptr;
  Collection* held = nullptr;
  // The held part's implementation, read without segment objects; null for a part of another
  // origin, read through its interfaces (kept for vertex walks only).
  PathBase* impl = nullptr;

  LONG Enter(LONG part);
  bool Held() const { return held != nullptr; }
};

// The segments of all parts in order, the parts' own objects with one reference each. Reset,
// ResetToEnd and SetAt stand on a segment, pending, so that either step delivers it; parts
// without segments are passed over. The part and total counts are taken at creation.
// Holds the representation and its outer object alive, so a walk survives the geometry's
// switch to its shape form.
class EditEnumSegment : public Unknown, public IEnumSegment {
 public:
  VX_DECLARE_COPYABLE_ENUMERATOR(EditEnumSegment, EditPolyBase, EditEnumSegment)

  VX_DECLARE_IENUMSEGMENT

  // The segment under the position without stepping: S_OK on a part, else S_FALSE with a null
  // segment and zero indexes.
  HRESULT Current(ISegment** segment, LONG* partIndex, LONG* segmentIndex);
  // The same into a record; with indexes, also the flat index and the last-in-part flag.
  HRESULT CurrentEx(_kovaSegmentInfo* info, bool indexes);

 private:
  bool OnPart() const { return m_walk.InRange() && m_walk.cursor.Held(); }
  // The flat index when it has not been kept while stepping (after SetAt).
  void UpdateAbsoluteSegmentIndex();
  // The in-part step: from the last segment of the part on to its first.
  void StepInPart();

  PartWalk<EditPartCursor<ISegmentCollection>> m_walk;
};

// The vertices of all parts, part by part, each delivered as a new point. A write moves the
// ends of the segments that meet at the vertex (a one-point part writes its point) and
// invalidates the representation; on a polygon's ring an attribute goes to the first and the
// closing vertex together, a move only to the vertex written (both vertices are visited).
// The counts are taken at creation; parts without points are passed over.
class EditEnumVertex : public PartsEnumVertex<EditPartCursor<IPointCollection>> {
 public:
  explicit EditEnumVertex(EditPolyBase& source) noexcept;
  EditEnumVertex(const EditEnumVertex& other) noexcept;
  ~EditEnumVertex() override;
  VX_ENUMERATOR_NAMES(EditEnumVertex)

  HRESULT Clone(IEnumVertex** copy) override;
  HRESULT put_X(double x) override;
  HRESULT put_Y(double y) override;
  HRESULT put_Z(double z) override;
  HRESULT put_M(double m) override;
  HRESULT put_ID(LONG id) override;
  HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) override;

  // Moves the vertex under the cursor; a NaN coordinate stays.
  HRESULT PutCoords(double x, double y);

 private:
  HRESULT OffVertex();
  // Copies the vertex under the position into point.
  void ReadVertex(IPoint* point) override;
  void ReadWKS(WKSPoint* point) override;
};

// All segments of all parts in order (the representation's own segments).
IEnumSegment* NewEditEnumSegment(EditPolyBase& poly);
// All vertices of all parts; writes go through to the representation and invalidate it.
IEnumVertex* NewEditEnumVertex(EditPolyBase& poly);
// The distance cursor over all parts, keeping tolerance for its walk.
IEnumCurve* NewEditEnumCurve(EditPolyBase& poly, double tolerance);
// ---- end EditEnumerators.cpp ----

// ---- SplitPointEnumVertex.cpp: enumerators over records ----
// Take over the arrays (process heap, HeapAlloc) and the records' point references; view
// (may be absent) gives the order of Next and Previous, else the record order. Null when out
// of memory (or for a negative count); the arrays then stay the caller's.
IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records, SplitPoint** view);
IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records);
// ---- end SplitPointEnumVertex.cpp ----

}  // namespace KOVA

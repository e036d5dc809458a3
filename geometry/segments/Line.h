// The straight segment between two points: the segment base's state and the two end points,
// nothing else. Every derived quantity is computed from the points when asked.
//
// Made by the hundred thousand, a line holds as its own faces only the segment base's, which
// paths and the library's walks ask for segment after segment, and ILine2. Every other
// interface is a tear-off of one block (LineFaces, Line.cpp) that the first query for any of
// them makes and the line frees at its end: making a line writes a few words.
//
// An empty line has all four coordinates NaN, so that every operation that moves or hands
// out the points (reversing, moving, copying) keeps it empty.
#pragma once

#include <cstddef>
#include <new>
#include <typeinfo>

#include "framework/NumericConstants.h"
#include "geometry/segments/Segment.h"
#include "geometry/segments/SegmentDeclarations.h"
#include "obcore/obheapalloc.h"
#include "vexa/segments.h"

namespace KOVA {

class Line : public Segment, public ILine2 {
 public:
  // The process-wide line heap: blocks of one line each, in one address range.
  static constexpr LONG s_cFixedBlockLines = 65536;
  static constexpr LONG s_cFixedBlockAllocIncrement = 2048;
  // The bytes a curve record of a line takes from its type word: the type word alone.
  static constexpr LONG c_RecordBytes = 4;
  // The most pieces Densify and SplitDivideLength make of one line; more are refused with
  // VX_E_BAD_VALUE before anything is made.
  static constexpr LONG c_MaxPieces = 1 << 20;

  // What the class factory makes: inline, so that the factory's creation is one stretch of
  // code that writes each vtable pointer once.
  explicit Line(IUnknown* outer) noexcept : Segment(outer), m_from(c_EmptyEnd), m_to(c_EmptyEnd) {}
  explicit Line(ISpatialReference* sr);
  Line(const Line& other);
  Line(const WKSPoint& from, const WKSPoint& to, ISpatialReference* sr);
  // The cheapest line between two points: the spatial reference held already (Share it from
  // the segment that makes many lines, so none is queried per line).
  // Inline: the operations that make many lines (densification, splits) make each in one
  // stretch of code.
  Line(const WKSPoint& from, const WKSPoint& to, HeldReference sr) noexcept : Segment(sr), m_from(from), m_to(to) {
    if (HasNaN(from) || HasNaN(to)) [[unlikely]]
      m_from = m_to = c_EmptyEnd;
  }
  // Takes the source's awareness and the values the source has at the line's two ends.
  Line(const WKSPoint& from, const WKSPoint& to, ISegment* source, ISpatialReference* sr);
  Line(double fromX, double fromY, double toX, double toY, ISpatialReference* sr);
  Line(IPoint* from, IPoint* to, ISpatialReference* sr);
  ~Line() override;

  Line& operator=(const Line& other);
  Line& operator=(IClone* source);

  // Every line's memory comes from the process-wide line heap while it has a block, from
  // malloc beyond; a pointer outside the heap's range goes back to free.
  static void* operator new(std::size_t size) {
    if (void* p = ObHeapAlloc(Heap(), size)) return p;
    throw std::bad_alloc();
  }
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ObHeapAlloc(Heap(), size); }
  static void operator delete(void* p) noexcept { ObHeapFree(Heap(), p); }
  static void operator delete(void* p, const std::nothrow_t&) noexcept { ObHeapFree(Heap(), p); }

  // IUnknown as every segment delegates it, but an unaggregated line's release is its own:
  // the count and the end of the object inline, with no call through the object base.
  HRESULT QueryInterface(REFIID iid, void** out) override { return Outer()->QueryInterface(iid, out); }
  ULONG AddRef() override { return OuterAddRef(); }
  ULONG Release() override { return Outer() == NonDelegatingUnknown() ? InternalRelease() : Outer()->Release(); }
  ULONG InternalRelease() final {
    LONG left = 0;
    if (!DropReference(&left)) return static_cast<ULONG>(left);
    FinalRelease();
    Line::DeleteThis();
    return 0;
  }
  // The identity, IGeometry, ICurve, ISegment and ITopologicalSegment2 as every segment declares
  // them (SegmentDeclarations.h).
  VX_DECLARE_SEGMENT_IDENTITY(Line, CLSID_Line, kovaGeometryLine)
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  VX_DECLARE_SEGMENT_IGEOMETRY
  VX_DECLARE_SEGMENT_ICURVE
  VX_DECLARE_SEGMENT_ISEGMENT
  VX_DECLARE_SEGMENT_STORED_ENDS
  VX_DECLARE_SEGMENT_ENDS
  VX_DECLARE_SEGMENT_ITOPOLOGICALSEGMENT2
  // ICurve2, ICurve3: the line's part of its tear-offs (LineFaces, Line.cpp).
  HRESULT PutCoordsEx(IPoint* from, IPoint* to) { return PutCoords(from, to); }
  HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                  VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points);
  // HorizontalIntersectionCount's body for the line between from and to, which need not be an
  // object: *count 0 or 1, and whether the point lies on the line within the tolerance in force.
  static bool HorizontalCrossing(const WKSPoint& from, const WKSPoint& to, const WKSPoint& point, LONG* count);

  // ---- LineGeographic.cpp: geodesic densification ----
  // Replaces the line, in a geographic system, by lines along the geodesic between its ends on
  // the spheroid (semi-major axis a, squared eccentricity e2), none longer than maxSegmentLength
  // (in the unit of a), walking over a pole the geodesic passes. Reads the thread's half turn,
  // angular tolerance and left longitude. *count new lines in *lines (new[] array, one
  // reference each; the caller releases them and delete[]s the array); 0 and no array for a
  // zero-length geodesic or a count that cannot be made. Throws std::bad_alloc when memory
  // runs out, having made nothing.
  void GeodesicDensify(double a, double e2, double radiansPerUnit, double maxSegmentLength, LONG* count,
                       ILine*** lines);
  // ---- end LineGeographic.cpp ----

  // ILine, ILine2
  HRESULT PutCoords(IPoint* from, IPoint* to) override;
  HRESULT QueryCoords(IPoint* from, IPoint* to) override;
  HRESULT get_Angle(double* angle) override;
  HRESULT PutWKSCoords(WKSPoint* from, WKSPoint* to) override;
  HRESULT QueryWKSCoords(WKSPoint* from, WKSPoint* to) override;

  // The line's part of its tear-offs (LineFaces, Line.cpp). IKOVASegment2:
  VX_DECLARE_SEGMENT_IKOVASEGMENT2()

  // IConstructLine
  HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double length,
                                 VARIANT_BOOL useAcuteAngle);
  HRESULT ConstructExtended(ILine* source, kovaSegmentExtension extension);

  // IClone, ITransform2D, the segment base's primary envelope crossing
  VX_DECLARE_SEGMENT_ICLONE
  VX_DECLARE_SEGMENT_TRANSFORM

  // IProximityOperator: what the segment base does not do.
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest);

  // ICurve3D: the line in space, between its end points with their Z values.
  HRESULT get_Length3D(double* length);
  HRESULT QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point);
  HRESULT GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve);
  HRESULT QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                  double* distanceAlong, double* distanceFrom);
  HRESULT get_IsClosed3D(VARIANT_BOOL* closed);

  // ISegmentZ2
  HRESULT Densify3D(LONG capacity, double maxDeviation, LONG* count, ILine** lines);
  HRESULT MaxDistanceFromLine3D(WKSPointZ* a, WKSPointZ* b, double from, double to, double tolerance,
                                double* maxDistance, double* ratio, WKSPointZ* farthest);

  // IProximityOperator3D
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest);
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest);
  HRESULT ReturnDistance3D(IGeometry* other, double* distance);

  // The segment base's size of a drawing record: a line has none.
  LONG GetWin32ShapeSize() override { return 0; }
  // The last release of a line that holds neither attributes nor a spatial reference and never
  // made its tear-offs gives its block back without running the destructors, which would only
  // store the bases' vtable pointers once more: its members end trivially, and the object count
  // is the one thing the destructors would do. A class derived from Line takes the destructors.
  // Inline, for the release above.
  void DeleteThis() noexcept final {
    if (typeid(*this) == typeid(Line) && !Attributes() && !SpatialReference() && !HasTearOffs()) [[likely]] {
      vxObjectDestroyed();
      Line::operator delete(this);
      return;
    }
    delete this;
  }

  // For the library's own code.
  // The resident interface that iid names, without a reference taken; null for any other (a
  // tear-off, the object base's). The class factory hands it out on the count of creation.
  // Inline, so that the factory's making of a line asks no table.
  IUnknown* FindInterface(REFIID iid) {
    return vxFindInterface<vxPart<ILine2, ILine, ICurve>,
                           vxPart<ITopologicalSegment2, ISegment, IGeometry, ITopologicalSegment>, IAttributeAwareness,
                           IClone, IKOVASegmentImpl, ITransform2D>(this, iid);
  }

  // Empty exactly when the from point's X is NaN.
  bool IsEmptyLine() const { return m_from.X != m_from.X; }
  bool IsEmptySegment() const { return IsEmptyLine(); }
  ILine* AsLine() { return static_cast<ILine2*>(this); }
  ILine2* AsLine2() { return static_cast<ILine2*>(this); }
  ISegment* AsSegment() { return static_cast<ITopologicalSegment2*>(this); }
  const WKSPoint& From() const { return m_from; }
  const WKSPoint& To() const { return m_to; }
  // The two stored ends in place, the to-point right after the from-point: a path that holds
  // the line reads them there, without a call.
  const WKSPoint* StoredEnds() const { return &m_from; }
  // Stores the two ends as every write does (a NaN coordinate makes the line empty), nothing
  // else: the attributes stay.
  void SetStoredEnds(const WKSPoint& from, const WKSPoint& to) {
    m_from = from;
    m_to = to;
    if (HasNaN(from) || HasNaN(to)) [[unlikely]]
      m_from = m_to = c_EmptyEnd;
  }
  // |dx| + |dy|; NaN for an empty line.
  double L1Length() const;
  HRESULT BasicQueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest);
  HRESULT BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                     double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide);

 private:
  static constexpr WKSPoint c_EmptyEnd{NumericConstants::TheNaN, NumericConstants::TheNaN};
  static bool HasNaN(const WKSPoint& p) { return p.X != p.X || p.Y != p.Y; }
  static ConcurrentFixedBlockHeap& Heap() {
    return ObHeapAllocated<Line, s_cFixedBlockLines, s_cFixedBlockAllocIncrement>::Heap();
  }
  // Stores the two points; a NaN coordinate anywhere makes the line empty.
  void SetPoints(const WKSPoint& from, const WKSPoint& to);
  void MakeEmpty();
  HRESULT PutEnd(IPoint* point, bool from);
  // Two overlapping lines cut into their shared stretch and remainders (g_BreakOverlapLiLi),
  // the pieces made as lines with the attributes of what they came from.
  void BreakLinePair(ITopologicalSegment* other, ILine2* otherLine, ITopologicalSegment* source,
                     ITopologicalSegment** pieces, LONG* configuration);
  HRESULT QueryEnd(IPoint* point, bool from);
  // The ends in space: both must carry a Z value, else VX_E_NOT_Z_AWARE on iid.
  HRESULT RequireZs(REFIID iid, WKSPointZ* a, WKSPointZ* b);
  // The ends with the Z values the line reports, NaN where it has none; GetZs's answer.
  HRESULT EndsInSpace(WKSPointZ* a, WKSPointZ* b);
  // A piece or subcurve this line made in the plane, put into space between a and b.
  HRESULT PutInSpace(Line& piece, const WKSPointZ& a, const WKSPointZ& b) const;

  WKSPoint m_from;
  WKSPoint m_to;
};

}  // namespace KOVA

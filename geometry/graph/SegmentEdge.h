// The edge record of the planar segment graph: one stretch of one graph segment between two
// nodes, with the labels of the inputs it lies on and of the inputs whose area lies on either
// side, its two faces, and its place in the ring of edges around each of its nodes. A plain
// record: edges come from the active graph's edge pool (SegmentGraph's scope installs it) and
// are never freed one by one; the graph frees them all at once when it is emptied.
//
// Node rings: at each node the edge ends that meet there form one circular doubly linked list.
// Following an edge's CW link at a node goes clockwise around the node, its CCW link counter-
// clockwise. An edge alone at a node names itself with both links of that end. Which end of a
// neighbour lies at the node is told by link identity or, where that is ambiguous, by exact
// comparison of the neighbour's end points with the node's coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/graph/GraphSegment.h"
#include "kernel/SegmentValue.h"
#include "obcore/wks.h"

namespace KOVA {

struct SegmentFace;
struct GraphRoot;

// The 32-bit label word: one label bit per loaded input (1, 2, 4, ...) in each 10-bit mask.
namespace EdgeLabels {
inline constexpr uint32_t c_MaskBits = 0x3FF;
inline constexpr int c_RightShift = 0;
inline constexpr int c_LeftShift = 10;
inline constexpr int c_EdgeShift = 20;
inline constexpr uint32_t c_LineEdge = 1u << 30;  // from a linear input
inline constexpr uint32_t c_AreaEdge = 1u << 31;  // from an area input, or marked as one
}  // namespace EdgeLabels

// Flag bits of an edge.
namespace EdgeFlags {
inline constexpr uint16_t c_VisitedFrom = 1u << 0;
inline constexpr uint16_t c_VisitedTo = 1u << 1;
inline constexpr uint16_t c_RightClaimed = 1u << 2;  // the face on the right is assigned
inline constexpr uint16_t c_LeftClaimed = 1u << 3;
inline constexpr uint16_t c_Passed = 1u << 4;  // walk mark of the label iterator and the offset walk
inline constexpr uint16_t c_Visited = 1u << 5;  // traversals of the operators and face location
inline constexpr uint16_t c_Deleted = 1u << 6;
inline constexpr uint16_t c_Loop = 1u << 7;  // both ends at one node; the geometry is the whole segment
inline constexpr uint16_t c_ParentClosed = 1u << 8;
inline constexpr uint16_t c_ToEndSet = 1u << 9;  // to point and to parameter are final
inline constexpr uint16_t c_MeasureMark = 1u << 10;
inline constexpr uint16_t c_ChainFirst = 1u << 11;  // the root link applies at the from end
inline constexpr uint16_t c_ChainLast = 1u << 12;   // the root link applies at the to end
inline constexpr uint16_t c_Dangling = 1u << 13;
inline constexpr uint16_t c_FromOnCutter = 1u << 14;
inline constexpr uint16_t c_ToOnCutter = 1u << 15;
}  // namespace EdgeFlags

// How a query mask Q is matched against an edge's mask E. An unlabelled edge (E = 0) matches
// only Exact with Q = 0.
enum class LabelContainment : int {
  Exact = 0,        // E equals Q
  EdgeInQuery = 1,  // E is not 0 and every bit of E is in Q
  QueryInEdge = 2,  // E is not 0 and every bit of Q is in E
  Shared = 3,       // E and Q share a bit
};

struct SegmentEdge {
  const GraphSegment* segment = nullptr;  // the record this edge is a stretch of
  SegmentFace* leftFace = nullptr;
  SegmentFace* rightFace = nullptr;
  // The unsplit segment when `segment` is one of its y-monotone pieces, else null.
  const GraphSegment* parent = nullptr;
  double fromM = 0;
  double toM = 0;
  uint32_t labels = 0;
  SegmentEdge* fromCCW;
  SegmentEdge* fromCW;
  SegmentEdge* toCCW;
  SegmentEdge* toCW;
  WKSPoint fromPoint{};
  WKSPoint toPoint{};
  double fromParam = 0;  // ratio along the segment (0 its start, 1 its end)
  double toParam = 0;    // below fromParam when the edge runs against its segment
  GraphRoot* root = nullptr;
  uint16_t flags = 0;

  // ---- paths through a graph loaded without planarizing (the measure operators) ----
  // The edge a path comes from (null at an origin or where no path reaches), the distance from
  // the origin to the node where the path enters this edge (its near end: the from end when the
  // measure mark is set), and the origin the path starts from. A path may reach an edge across a
  // gap from its predecessor's near end, which it then never runs along.
  SegmentEdge* predecessor = nullptr;
  double pathDistance = 0;
  uint8_t pathOrigin = 0;
  bool pathFromNearEnd = false;

  // Alone at both nodes, with nothing else set.
  SegmentEdge() noexcept : fromCCW(this), fromCW(this), toCCW(this), toCW(this) {}
  SegmentEdge(const SegmentEdge&) = delete;
  SegmentEdge& operator=(const SegmentEdge&) = delete;

  // From the edge pool of the graph whose scope is open on this thread, else its arena; throws
  // SegmentGraphError "no graph is active" outside every graph scope. Freed with the graph.
  static void* operator new(size_t bytes);
  static void operator delete(void*) noexcept {}

  // ---- labels and faces ----
  static bool BasicHasLabels(uint32_t edgeMask, uint32_t query, LabelContainment mode) noexcept;
  bool HasEdgeLabels(uint8_t query, LabelContainment mode) const noexcept {
    return BasicHasLabels(Mask(EdgeLabels::c_EdgeShift), query, mode);
  }
  bool HasLeftLabels(uint16_t query, LabelContainment mode) const noexcept {
    return BasicHasLabels(Mask(EdgeLabels::c_LeftShift), query, mode);
  }
  bool HasRightLabels(uint16_t query, LabelContainment mode) const noexcept {
    return BasicHasLabels(Mask(EdgeLabels::c_RightShift), query, mode);
  }
  // The edge mask holds 10 bits but is read and written as 8: inputs past the eighth cannot be
  // named through these.
  uint8_t GetEdgeLabels() const noexcept { return static_cast<uint8_t>(Mask(EdgeLabels::c_EdgeShift)); }
  uint16_t GetLeftLabels() const noexcept { return static_cast<uint16_t>(Mask(EdgeLabels::c_LeftShift)); }
  uint16_t GetRightLabels() const noexcept { return static_cast<uint16_t>(Mask(EdgeLabels::c_RightShift)); }
  void SetEdgeLabels(uint8_t mask) noexcept { SetMask(EdgeLabels::c_EdgeShift, mask); }
  void SetLeftLabels(uint16_t mask) noexcept { SetMask(EdgeLabels::c_LeftShift, mask); }
  void SetRightLabels(uint16_t mask) noexcept { SetMask(EdgeLabels::c_RightShift, mask); }
  bool IsAreaEdge() const noexcept { return (labels & EdgeLabels::c_AreaEdge) != 0; }

  // The face across from `face`: the right face when it is the left one, else the left face.
  SegmentFace* GetAdjacentFace(const SegmentFace* face) const noexcept { return leftFace == face ? rightFace : leftFace; }
  // The side that is not `face`'s gets `other`.
  void SetAdjacentFace(const SegmentFace* face, SegmentFace* other) noexcept {
    (leftFace == face ? rightFace : leftFace) = other;
  }

  bool Has(uint16_t flag) const noexcept { return (flags & flag) != 0; }
  void Set(uint16_t flag) noexcept { flags = static_cast<uint16_t>(flags | flag); }
  void Clear(uint16_t flag) noexcept { flags = static_cast<uint16_t>(flags & ~flag); }

  // ---- nodes and links ----
  WKSPoint& EndPoint(bool atFrom) noexcept { return atFrom ? fromPoint : toPoint; }
  const WKSPoint& EndPoint(bool atFrom) const noexcept { return atFrom ? fromPoint : toPoint; }
  double& Param(bool atFrom) noexcept { return atFrom ? fromParam : toParam; }
  bool AtFrom(const WKSPoint& p) const noexcept { return fromPoint.X == p.X && fromPoint.Y == p.Y; }
  void SnapEndPoint(bool atFrom, const WKSPoint& p) noexcept { EndPoint(atFrom) = p; }
  SegmentEdge* NextEdgeCW(bool atFrom) const noexcept { return atFrom ? fromCW : toCW; }
  SegmentEdge* NextEdgeCCW(bool atFrom) const noexcept { return atFrom ? fromCCW : toCCW; }
  void LinkEdgeCW(bool atFrom, SegmentEdge* e) noexcept { (atFrom ? fromCW : toCW) = e; }
  void LinkEdgeCCW(bool atFrom, SegmentEdge* e) noexcept { (atFrom ? fromCCW : toCCW) = e; }
  // Another edge meets this end.
  bool IsLinked(bool atFrom) const noexcept { return NextEdgeCCW(atFrom) != this; }
  void MarkAsVisited(bool atFrom) noexcept { Set(atFrom ? EdgeFlags::c_VisitedFrom : EdgeFlags::c_VisitedTo); }
  // Three or more edge ends meet at the node; an edge alone there counts only without ignoreAlone.
  bool IsFromNodeBranchTerminus(bool ignoreAlone) const noexcept { return IsBranchTerminus(true, ignoreAlone); }
  bool IsToNodeBranchTerminus(bool ignoreAlone) const noexcept { return IsBranchTerminus(false, ignoreAlone); }
  bool IsBranching(bool atFrom) const noexcept { return IsBranchTerminus(atFrom, true); }
  // The edge is alone at that node.
  bool IsEndPoint(bool atFrom) const noexcept { return !IsLinked(atFrom); }

  // Around the to node (atTo) or the from node, clockwise from this edge: the first other edge
  // that is a stretch of `segment`; null when the walk reaches `stop` or comes back.
  SegmentEdge* NextEdgeWithGeometry(const SegmentEdge* stop, const GraphSegment* segment, bool atTo) const;

  // Removes the end from its node's ring, joining its two neighbours; the end's own links stay.
  void UnlinkFromNode() noexcept;
  void UnlinkToNode() noexcept;
  // The to-end splice with the neighbours' ends given: the CW neighbour's to end (else its from
  // end) and the CCW neighbour's to end lie at the node.
  void BasicUnlinkToNode(bool cwNeighbourAtTo, bool ccwNeighbourAtTo) noexcept;
  // The to-end splice deciding the neighbours' ends by link identity alone.
  void SafeUnlinkToNode() noexcept;
  // Unlinks the end when it is linked, and leaves it alone at a node of its own.
  void DetachFromNode() noexcept;
  void DetachToNode() noexcept;
  // Marks the edge deleted and takes it out of both rings; it stays in the graph's edge array
  // until the array is compressed.
  void Unlink() noexcept;

  // Joins `other`'s end into this edge's node directly clockwise of this edge (merging the two
  // rings when `other`'s end is linked already); the ends move onto `other`'s end point.
  void SplitAtNode(bool atFrom, SegmentEdge* other, bool otherAtFrom) noexcept;
  // Splices the ring at `other`'s end into the ring at this edge's end.
  void MergeAtNode(bool atFrom, SegmentEdge* other, bool otherAtFrom) noexcept;
  // Splits the edge at parameter t, at the node where `other`'s end lies, and joins `other`
  // there. At an end parameter exactly, only the join happens and the answer is null; otherwise
  // the new edge (from the active graph's pool) that continues from the node, which the caller
  // appends to the graph.
  SegmentEdge* Split(bool otherAtFrom, double t, SegmentEdge* other);
  // Removes the edge by fusing its two nodes into one; its faces move their start edges off it
  // first. The edge is marked deleted.
  void Collapse() noexcept;
  // Turns the edge around: ends, parameters, links, faces, side labels and the end-specific
  // flags exchange; the segment is not touched.
  void ReverseOrientation() noexcept;

  // ---- geometry ----
  double Length() const;
  // The node's coordinates, or with onSegment the point of the segment at that end's parameter.
  WKSPoint NodePoint(bool atFrom, bool onSegment) const;
  // The edge's geometry as a new value running from its from node to its to node (forward) or
  // back: the stretch of its segment between its parameters (the whole segment for a loop or
  // a stretch from 0 to 1), with its ends exactly the node coordinates.
  SegmentValue EmitSegment(bool forward) const;
  // The same with the attributes of the stretch's start and end (attributes[0], [1]), the
  // record's interpolated at the edge's parameters (empty where the record has none). An end
  // with its on-cutter mark takes its own record's values too: the marks only tell the ends
  // that lie at a cut node.
  SegmentValue EmitSegment(bool forward, PolyCore::EndAttributes attributes[2]) const;

 private:
  uint32_t Mask(int shift) const noexcept { return (labels >> shift) & EdgeLabels::c_MaskBits; }
  void SetMask(int shift, uint32_t mask) noexcept {
    labels = (labels & ~(EdgeLabels::c_MaskBits << shift)) | ((mask & EdgeLabels::c_MaskBits) << shift);
  }
  bool IsBranchTerminus(bool atFrom, bool ignoreAlone) const noexcept {
    if (!IsLinked(atFrom)) return !ignoreAlone;
    return NextEdgeCW(atFrom) != NextEdgeCCW(atFrom);
  }
};

}  // namespace KOVA

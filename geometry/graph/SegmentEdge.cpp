#include "geometry/graph/SegmentEdge.h"

#include <cmath>
#include <utility>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphRecords.h"
#include "geometry/graph/SegmentFace.h"

namespace KOVA {

namespace {

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// Edge ends examined around one node before the ring counts as broken.
constexpr size_t c_NodeLimit = 999999;

// The link of neighbour n that names e at the node p: its CW link (cw) or CCW link, at the end
// whose link names e; where both ends' links name e (n meets e at both of its nodes), the end
// whose point is p.
SegmentEdge** BackLink(SegmentEdge* n, const SegmentEdge* e, bool cw, const WKSPoint& p) {
  SegmentEdge** atFrom = cw ? &n->fromCW : &n->fromCCW;
  SegmentEdge** atTo = cw ? &n->toCW : &n->toCCW;
  const bool fromNames = *atFrom == e, toNames = *atTo == e;
  if (fromNames && toNames) return n->AtFrom(p) ? atFrom : atTo;
  return fromNames ? atFrom : atTo;
}

}  // namespace

void* SegmentEdge::operator new(size_t bytes) { return AllocateGraphRecord(&ThreadGlobals::segmentEdgeHeap, bytes); }

bool SegmentEdge::BasicHasLabels(uint32_t e, uint32_t q, LabelContainment mode) noexcept {
  switch (mode) {
    case LabelContainment::Exact: return e == q;
    case LabelContainment::EdgeInQuery: return e != 0 && (e & ~q) == 0;
    case LabelContainment::QueryInEdge: return e != 0 && (q & ~e) == 0;
    case LabelContainment::Shared: return (e & q) != 0;
  }
  return false;
}

SegmentEdge* SegmentEdge::NextEdgeWithGeometry(const SegmentEdge* stop, const GraphSegment* s, bool atTo) const {
  const WKSPoint node = EndPoint(!atTo);
  bool atFrom = !atTo;
  size_t steps = 0;
  for (SegmentEdge* e = NextEdgeCW(atFrom); e != this && e != stop;) {
    if (++steps > c_NodeLimit) throw SegmentGraphError("infinite loop");
    if (e->segment == s) return e;
    atFrom = e->AtFrom(node);
    e = e->NextEdgeCW(atFrom);
  }
  return nullptr;
}

void SegmentEdge::UnlinkFromNode() noexcept {
  SegmentEdge* p = fromCW;
  SegmentEdge* q = fromCCW;
  p->LinkEdgeCCW(p->AtFrom(fromPoint), q);
  q->LinkEdgeCW(q->AtFrom(fromPoint), p);
}

void SegmentEdge::UnlinkToNode() noexcept {
  BasicUnlinkToNode(Same(toCW->toPoint, toPoint), Same(toCCW->toPoint, toPoint));
}

void SegmentEdge::BasicUnlinkToNode(bool cwNeighbourAtTo, bool ccwNeighbourAtTo) noexcept {
  SegmentEdge* p = toCW;
  SegmentEdge* q = toCCW;
  p->LinkEdgeCCW(!cwNeighbourAtTo, q);
  q->LinkEdgeCW(!ccwNeighbourAtTo, p);
}

void SegmentEdge::SafeUnlinkToNode() noexcept { BasicUnlinkToNode(toCW->toCCW == this, toCCW->toCW == this); }

void SegmentEdge::DetachFromNode() noexcept {
  if (!IsLinked(true)) return;
  UnlinkFromNode();
  fromCW = fromCCW = this;
}

void SegmentEdge::DetachToNode() noexcept {
  if (!IsLinked(false)) return;
  UnlinkToNode();
  toCW = toCCW = this;
}

void SegmentEdge::Unlink() noexcept {
  Set(EdgeFlags::c_Deleted);
  UnlinkToNode();
  UnlinkFromNode();
}

void SegmentEdge::SplitAtNode(bool atFrom, SegmentEdge* other, bool otherAtFrom) noexcept {
  if (other->IsLinked(otherAtFrom)) {
    MergeAtNode(atFrom, other, otherAtFrom);
    return;
  }
  MarkAsVisited(atFrom);
  const WKSPoint& at = other->EndPoint(otherAtFrom);
  SegmentEdge* n = this;
  if (IsLinked(atFrom)) {
    n = NextEdgeCW(atFrom);
    const bool nAtFrom = n->AtFrom(EndPoint(atFrom));
    LinkEdgeCW(atFrom, other);
    n->LinkEdgeCCW(nAtFrom, other);
    n->MarkAsVisited(nAtFrom);
    n->SnapEndPoint(nAtFrom, at);
  } else {
    LinkEdgeCW(atFrom, other);
    LinkEdgeCCW(atFrom, other);
  }
  other->LinkEdgeCW(otherAtFrom, n);
  other->LinkEdgeCCW(otherAtFrom, this);
  other->MarkAsVisited(otherAtFrom);
  SnapEndPoint(atFrom, at);
}

void SegmentEdge::MergeAtNode(bool atFrom, SegmentEdge* other, bool otherAtFrom) noexcept {
  SegmentEdge* a = other->NextEdgeCCW(otherAtFrom);
  SegmentEdge* b = NextEdgeCCW(atFrom);
  if (b == other) return;
  const WKSPoint at = other->EndPoint(otherAtFrom);
  const bool aAtFrom = a->AtFrom(at);
  const bool bAtFrom = b->AtFrom(EndPoint(atFrom));
  a->LinkEdgeCW(aAtFrom, this);
  b->LinkEdgeCW(bAtFrom, other);
  other->LinkEdgeCCW(otherAtFrom, b);
  LinkEdgeCCW(atFrom, a);
  a->MarkAsVisited(aAtFrom);
  b->MarkAsVisited(bAtFrom);
  other->MarkAsVisited(otherAtFrom);
  MarkAsVisited(atFrom);
  b->SnapEndPoint(bAtFrom, at);
  SnapEndPoint(atFrom, at);
}

SegmentEdge* SegmentEdge::Split(bool otherAtFrom, double t, SegmentEdge* other) {
  if (t == fromParam) {
    SplitAtNode(true, other, otherAtFrom);
    return nullptr;
  }
  if (t == toParam) {
    SplitAtNode(false, other, otherAtFrom);
    return nullptr;
  }
  auto* n = new SegmentEdge();
  n->segment = segment;
  // The new stretch lies on the same piece, so it keeps the piece's parent.
  n->parent = parent;
  n->fromParam = t;
  n->toParam = toParam;
  n->fromPoint = other->EndPoint(otherAtFrom);
  n->toPoint = toPoint;
  n->labels = labels;
  if (IsLinked(false)) {
    // n takes this edge's place at the to node.
    SegmentEdge* p = toCW;
    SegmentEdge* q = toCCW;
    const bool pAtFrom = p->AtFrom(toPoint), qAtFrom = q->AtFrom(toPoint);
    n->toCW = p;
    n->toCCW = q;
    p->LinkEdgeCCW(pAtFrom, n);
    q->LinkEdgeCW(qAtFrom, n);
  }
  toCW = toCCW = n;
  n->fromCW = n->fromCCW = this;
  n->MarkAsVisited(true);
  n->MarkAsVisited(false);
  toPoint = n->fromPoint;
  toParam = t;
  n->SplitAtNode(true, other, otherAtFrom);
  return n;
}

void SegmentEdge::Collapse() noexcept {
  if (leftFace) leftFace->UpdateStartEdge(this);
  if (rightFace && rightFace != leftFace) rightFace->UpdateStartEdge(this);
  const bool fromLinked = IsLinked(true), toLinked = IsLinked(false);
  if (fromLinked != toLinked) {
    const bool atFrom = fromLinked;
    const WKSPoint node = EndPoint(atFrom);
    SegmentEdge* cw = NextEdgeCW(atFrom);
    SegmentEdge* ccw = NextEdgeCCW(atFrom);
    SegmentEdge** cwBack = BackLink(cw, this, false, node);
    SegmentEdge** ccwBack = BackLink(ccw, this, true, node);
    *cwBack = ccw;
    *ccwBack = cw;
  } else if (fromLinked) {
    // Every back link is found before any changes, as the four may name one another.
    SegmentEdge** fromCWBack = BackLink(fromCW, this, false, fromPoint);
    SegmentEdge** fromCCWBack = BackLink(fromCCW, this, true, fromPoint);
    SegmentEdge** toCWBack = BackLink(toCW, this, false, toPoint);
    SegmentEdge** toCCWBack = BackLink(toCCW, this, true, toPoint);
    SegmentEdge* const fcw = fromCW;
    SegmentEdge* const fccw = fromCCW;
    SegmentEdge* const tcw = toCW;
    SegmentEdge* const tccw = toCCW;
    *fromCWBack = tccw;
    *fromCCWBack = tcw;
    *toCWBack = fccw;
    *toCCWBack = fcw;
  }
  Set(EdgeFlags::c_Deleted);
}

void SegmentEdge::ReverseOrientation() noexcept {
  std::swap(fromPoint, toPoint);
  std::swap(fromParam, toParam);
  std::swap(fromCW, toCW);
  std::swap(fromCCW, toCCW);
  std::swap(fromM, toM);
  std::swap(leftFace, rightFace);
  const uint16_t left = GetLeftLabels(), right = GetRightLabels();
  SetLeftLabels(right);
  SetRightLabels(left);
  const auto swapBits = [this](uint16_t a, uint16_t b) {
    const bool hasA = Has(a), hasB = Has(b);
    Clear(static_cast<uint16_t>(a | b));
    if (hasA) Set(b);
    if (hasB) Set(a);
  };
  swapBits(EdgeFlags::c_VisitedFrom, EdgeFlags::c_VisitedTo);
  swapBits(EdgeFlags::c_RightClaimed, EdgeFlags::c_LeftClaimed);
  swapBits(EdgeFlags::c_ChainFirst, EdgeFlags::c_ChainLast);
  // A face that starts its walks here now lies on the other side of its start edge.
  if (leftFace && leftFace->startEdge == this) leftFace->flags ^= SegmentFace::c_OnRightOfStart;
  if (rightFace && rightFace != leftFace && rightFace->startEdge == this)
    rightFace->flags ^= SegmentFace::c_OnRightOfStart;
}

double SegmentEdge::Length() const { return SegmentLength(*segment) * std::fabs(toParam - fromParam); }

WKSPoint SegmentEdge::NodePoint(bool atFrom, bool onSegment) const {
  if (!onSegment) return EndPoint(atFrom);
  return SegmentPointAt(*segment, atFrom ? fromParam : toParam);
}

namespace {

// The ratios along the edge's record of the emitted stretch's start and end: the whole record
// for a loop or a stretch from 0 to 1 (turned when the edge runs against it in the direction
// asked), else the edge's parameters in that direction.
std::pair<double, double> EmittedRatios(const SegmentEdge& e, bool forward) {
  const bool whole = e.Has(EdgeFlags::c_Loop) || (e.fromParam == 0 && e.toParam == 1) ||
                     (e.fromParam == 1 && e.toParam == 0);
  if (whole) {
    const bool along = (e.toParam > e.fromParam) == forward;
    return {along ? 0.0 : 1.0, along ? 1.0 : 0.0};
  }
  return {forward ? e.fromParam : e.toParam, forward ? e.toParam : e.fromParam};
}

}  // namespace

SegmentValue SegmentEdge::EmitSegment(bool forward) const {
  const auto [t0, t1] = EmittedRatios(*this, forward);
  return SegmentPiece(*segment, t0, t1, forward ? fromPoint : toPoint, forward ? toPoint : fromPoint);
}

SegmentValue SegmentEdge::EmitSegment(bool forward, PolyCore::EndAttributes attributes[2]) const {
  const auto [t0, t1] = EmittedRatios(*this, forward);
  // Every end, on-cutter or not, takes its own record's values at its node: values carried
  // over from the end emitted before would hand a cut node another input's Z and M, and give
  // the first segment of a ring whatever the previous ring left.
  attributes[0] = SegmentAttributesAt(*segment, t0);
  attributes[1] = SegmentAttributesAt(*segment, t1);
  return SegmentPiece(*segment, t0, t1, forward ? fromPoint : toPoint, forward ? toPoint : fromPoint);
}

}  // namespace KOVA

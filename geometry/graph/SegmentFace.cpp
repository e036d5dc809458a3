/*
 * Claims, marks and emits the regions of a planar segment graph by walking each region's ring of
 * edges and the tree the regions are nested in. WalkBoundary turns a start edge and its side mark
 * into a ring walk, and ForEachBelow goes through the tree; the methods mostly combine the two.
 * Nesting and claiming with MakeChildOf has to precede emission with adjacent marking, which finds
 * neighbouring faces through the face pointers on the edges. Visited and colour bits are only ever
 * set here, so marks from one pass are still seen by the next.
 */
#include "geometry/graph/SegmentFace.h"

#include <cmath>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/SegmentEdge.h"
#include "geometry/polycurves/core/Measures.h"

namespace KOVA {

namespace {

// The limit the boundary walk is given for edges passed over at one node.
constexpr size_t c_WalkEdgeCount = 999999;
// Boundary edges of one face before the ring counts as broken.
constexpr size_t c_RingLimit = size_t{1} << 28;

// Walks the face's boundary: each edge with whether the face lies on its right. Reversed, the
// same ring in the opposite order and direction.
template <class F>
void WalkBoundary(const SegmentFace& face, bool reversed, F&& visit) {
  // A face without a start edge has no boundary to walk: the visitor is not called, and callers
  // treat it as an empty ring.
  if (!face.startEdge) return;
  const bool onRight = (face.flags & SegmentFace::c_OnRightOfStart) != 0;
  // Counter-clockwise turns keep the face on the walk's right, clockwise ones on its left.
  const bool clockwise = reversed ? onRight : !onRight;
  SegmentEdgeIterator walk(face.startEdge, !reversed, false, clockwise, c_WalkEdgeCount, false);
  bool forward = false;
  size_t steps = 0;
  while (SegmentEdge* e = walk.Next(forward)) {
    if (++steps > c_RingLimit) throw SegmentGraphError("infinite loop");
    // Tells the side from the direction of travel. If the face is right of its start edge and the
    // walk is not reversed, an edge run forward has the face on its right and one run backward has
    // it on its left; reversing flips both the direction and the comparison, so the answer for an
    // edge stays the same.
    visit(e, forward, forward == (reversed ? !onRight : onRight));
  }
}

// The face and every face below it, parents before children, children in order.
template <class F>
void ForEachBelow(SegmentFace* root, F&& visit) {
  // Goes down and back up through the parent links without a stack, so the visitor must leave the
  // links of the tree intact.
  SegmentFace* f = root;
  while (f) {
    visit(f);
    if (f->firstChild) {
      f = f->firstChild;
      continue;
    }
    while (f != root && !f->nextSibling) f = f->parent;
    // The climb ends at the starting face, which keeps that face's own siblings out of the
    // traversal.
    if (f == root) break;
    f = f->nextSibling;
  }
}

// The face's ring into the output's last part, with its attributes or without.
void EmitRingOf(SegmentFace& face, GraphOutput& out, bool forward, bool markAdjacent, bool attributes) {
  // The attributes of the end emitted last, as emission with attributes passes them along.
  PolyCore::EndAttributes carried[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
  WalkBoundary(face, !forward, [&](SegmentEdge* e, bool along, bool) {
    if (markAdjacent) {
      // Where the face lies on both sides of an edge, the face across is the face itself, and it
      // gets marked too.
      if (SegmentFace* across = e->GetAdjacentFace(&face)) across->flags |= SegmentFace::c_Visited;
    }
    if (attributes) out.Append(e->EmitSegment(along, carried), carried);
    else out.Append(e->EmitSegment(along));
  });
}

void EmitPartsOf(SegmentFace& top, bool asRings, bool skipVisited, bool byLabels, GraphOutput& out,
                 bool markAdjacent, bool attributes) {
  ForEachBelow(&top, [&](SegmentFace* f) {
    // The visited mark is read on arrival, not beforehand. With markAdjacent, a face emitted
    // earlier can thus cause a later one across its boundary to be skipped. Returning drops this
    // face alone; the traversal still goes on to its children.
    if ((skipVisited && f->Visited()) || !f->startEdge || f->startEdge->Has(EdgeFlags::c_Deleted)) return;
    out.BeginPart(asRings);
    // By depth, faces at 0 and 2 run forward and those at 1 and 3 reversed, so a ring runs
    // opposite to the one directly enclosing it.
    EmitRingOf(*f, out, byLabels ? f->labels != 0 : f->depth % 2 == 0, markAdjacent, attributes);
  });
}

}  // namespace

void SegmentFace::UpdateStartEdge(const SegmentEdge* edge) noexcept {
  if (edge != startEdge) return;
  // Takes the turn WalkBoundary would take at the to node, so the new start is still on this
  // face's boundary. An edge alone there links to itself and remains the start; once it is marked
  // deleted, EmitPartsOf passes the face over.
  startEdge = (flags & c_OnRightOfStart) ? edge->toCCW : edge->toCW;
  flags = static_cast<uint8_t>(startEdge->rightFace == this ? flags | c_OnRightOfStart : flags & ~c_OnRightOfStart);
}

void SegmentFace::MakeChildOf(SegmentFace* newParent, bool facesOnly) {
  if (newParent) {
    parent = newParent;
    depth = newParent->depth + 1;
    // Labels and depth are copied at the time of the call, so the parent must have its own first.
    // With own labels 4, parent labels 3 and outside labels 1, the face ends up with 4 | (3 & ~1)
    // = 6.
    if (!facesOnly) labels = static_cast<uint16_t>(labels | (newParent->labels & ~outsideLabels));
    nextSibling = nullptr;
    if (!newParent->firstChild) {
      newParent->firstChild = this;
    } else {
      SegmentFace* last = newParent->firstChild;
      while (last->nextSibling) last = last->nextSibling;
      // Appending at the tail keeps children in the order they were nested, which is also the
      // order they are emitted in.
      last->nextSibling = this;
    }
  }
  WalkBoundary(*this, false, [&](SegmentEdge* e, bool, bool onRight) {
    if (e->Has(EdgeFlags::c_Dangling)) {
      e->Set(EdgeFlags::c_RightClaimed | EdgeFlags::c_LeftClaimed);
      // A dangling edge has this face on both sides, so both are claimed and nothing is carried
      // across.
      e->leftFace = e->rightFace = this;
      if (!facesOnly) {
        e->SetLeftLabels(labels);
        e->SetRightLabels(labels);
      }
      return;
    }
    SegmentFace*& across = onRight ? e->leftFace : e->rightFace;
    // The parent only fills an empty far side. A face already recorded there stays, and one that
    // claims that side later overwrites the parent.
    if (newParent && !across) across = newParent;
    // Crossing the edge leaves the areas of the inputs it lies on; every other area carries over.
    const uint16_t carried = static_cast<uint16_t>(labels & ~e->GetEdgeLabels());
    // The near side's labels are replaced while the far side's only gain bits. With face labels 3
    // on an edge labelled 1, 2 carries over, and a far side holding 4 becomes 6.
    if (onRight) {
      e->Set(EdgeFlags::c_RightClaimed);
      e->rightFace = this;
      if (!facesOnly) {
        e->SetRightLabels(labels);
        e->SetLeftLabels(static_cast<uint16_t>(e->GetLeftLabels() | carried));
      }
    } else {
      e->Set(EdgeFlags::c_LeftClaimed);
      e->leftFace = this;
      if (!facesOnly) {
        e->SetLeftLabels(labels);
        e->SetRightLabels(static_cast<uint16_t>(e->GetRightLabels() | carried));
      }
    }
  });
}

void SegmentFace::EmitRing(GraphOutput& out, bool forward, bool markAdjacent) {
  EmitRingOf(*this, out, forward, markAdjacent, false);
}

// Ring division.
void SegmentFace::EmitRing(GraphOutput& out, bool forward, bool markAdjacent, bool attributes) {
  if (!attributes) {
    EmitRing(out, forward, markAdjacent);
    return;
  }
  PolyCore::EndAttributes carried[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
  // Repeats the attribute branch of EmitRingOf, so the two must change together.
  WalkBoundary(*this, !forward, [&](SegmentEdge* e, bool along, bool) {
    if (markAdjacent) {
      if (SegmentFace* across = e->GetAdjacentFace(this)) across->flags |= c_Visited;
    }
    out.Append(e->EmitSegment(along, carried), carried);
  });
}

double SegmentFace::Area() {
  // The ring is built in a temporary output without marking neighbours, so measuring leaves the
  // visited marks alone.
  GraphOutput ring;
  ring.BeginPart(true);
  EmitRing(ring, true, false);
  PolyCore::Workspace ws;
  return PolyCore::RingArea(ring.Part(0), ws);
}

void SegmentFace::MarkAdjacentRings() {
  WalkBoundary(*this, false, [&](SegmentEdge* e, bool, bool) {
    if (SegmentFace* across = e->GetAdjacentFace(this)) across->flags |= c_Visited;
  });
}

size_t SegmentFace::EmitRingOrientations(std::vector<RingOrientationMarker>& markers) {
  const size_t before = markers.size();
  ForEachBelow(this, [&](SegmentFace* f) {
    if (f->Visited()) return;
    // Labels 3 with outside labels 4 pack into 3 + 4 * 65536 = 262147.
    markers.push_back({static_cast<uint32_t>(f->labels) | (static_cast<uint32_t>(f->outsideLabels) << 16),
                       static_cast<uint8_t>(f->depth % 2 == 0 ? 1 : 0)});
    f->MarkAdjacentRings();
  });
  return markers.size() - before;
}

void SegmentFace::ColorRight() {
  ForEachBelow(this, [](SegmentFace* f) { f->flags |= c_ColoredRight; });
}

void SegmentFace::ColorLeft() {
  ForEachBelow(this, [](SegmentFace* f) { f->flags |= c_ColoredLeft; });
}

void SegmentFace::SetVisited() {
  flags |= c_Visited;
  WalkBoundary(*this, false, [](SegmentEdge* e, bool, bool onRight) {
    // Claims the side without setting the edge's face pointer, unlike MakeChildOf.
    e->Set(static_cast<uint16_t>(EdgeFlags::c_Visited | (onRight ? EdgeFlags::c_RightClaimed : EdgeFlags::c_LeftClaimed)));
  });
}

void SegmentFace::SetFacesVisited() {
  ForEachBelow(this, [](SegmentFace* f) { f->SetVisited(); });
}

void SegmentFace::SetLabel(uint8_t label) {
  // Replaces the labels instead of adding to them; the outside labels, the far sides of the edges
  // and the child faces keep theirs.
  labels = label;
  WalkBoundary(*this, false, [label](SegmentEdge* e, bool, bool onRight) {
    if (onRight)
      e->SetRightLabels(label);
    else
      e->SetLeftLabels(label);
  });
}

void SegmentFace::EmitParts(bool asRings, bool skipVisited, bool byLabels, GraphOutput& out, bool markAdjacent) {
  EmitPartsOf(*this, asRings, skipVisited, byLabels, out, markAdjacent, false);
}

void SegmentFace::EmitRingWithAttributes(GraphOutput& out, bool forward, bool markAdjacent) {
  EmitRingOf(*this, out, forward, markAdjacent, true);
}

void SegmentFace::EmitPartsWithAttributes(bool asRings, bool skipVisited, bool byLabels, GraphOutput& out,
                                          bool markAdjacent) {
  EmitPartsOf(*this, asRings, skipVisited, byLabels, out, markAdjacent, true);
}

}  // namespace KOVA

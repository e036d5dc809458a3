// The face record of the planar segment graph: one region bounded by one ring of edges, with the
// labels of the inputs whose area contains it, nested in a tree (each face's children lie inside
// it). Face building makes faces from the graph's arena and nests them; the operators colour and
// label them and emit their rings as segment values.
//
// A face's boundary walk starts at its start edge on the face's side of it (c_OnRightOfStart)
// and reports, for each boundary edge, whether the face lies on that edge's right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KOVA {

class GraphOutput;
struct SegmentEdge;

struct SegmentFace {
  static constexpr uint8_t c_Visited = 1;
  static constexpr uint8_t c_ColoredRight = 2;
  static constexpr uint8_t c_OnRightOfStart = 4;  // the face lies on the right of its start edge
  static constexpr uint8_t c_ColoredLeft = 8;

  uint16_t labels = 0;         // inputs whose area contains the face (low 10 bits)
  uint16_t outsideLabels = 0;  // labels found across the boundary that are not the face's own
  SegmentFace* firstChild = nullptr;
  SegmentFace* nextSibling = nullptr;
  SegmentFace* parent = nullptr;  // null at the top of the tree
  SegmentEdge* startEdge = nullptr;
  int32_t depth = 0;  // 0 at the top, the parent's + 1 below
  uint8_t flags = 0;

  // One emitted ring's orientation record: labels in the low half and outside labels in the
  // high half of the word, and whether the face lies at an even depth.
  struct RingOrientationMarker {
    uint32_t labels;
    uint8_t evenDepth;
  };

  bool Visited() const noexcept { return (flags & c_Visited) != 0; }

  // When `edge` is the start edge, the start moves to its to-node neighbour on the face's side,
  // and the side mark follows the new start edge. Anything else changes nothing.
  void UpdateStartEdge(const SegmentEdge* edge) noexcept;

  // Nests the face under `parent` (appended to its children; none when null) and claims its
  // boundary edges: each edge takes the face on the face's side and, unless facesOnly, the
  // face's labels there; across an edge the labels carry over except the edge's own. The face
  // inherits its parent's labels but those found outside it.
  void MakeChildOf(SegmentFace* parent, bool facesOnly);

  // Appends the boundary to the output's last part: in walk order with the face's side when
  // forward, else in reverse order the other way round. markAdjacent marks the faces across
  // as visited.
  void EmitRing(GraphOutput& out, bool forward, bool markAdjacent);
  // ---- ring division: faces emitted with their vertex attributes ----
  // The same with each segment's Z, M and ID at its ends, its edge's (attributes false: none).
  void EmitRing(GraphOutput& out, bool forward, bool markAdjacent, bool attributes);
  // ---- end ring division ----
  // The signed area of the ring as emitted forward, by the ring measure of the polycurves.
  double Area();
  // Marks visited every face across a boundary edge.
  void MarkAdjacentRings();
  // For the face and then each face below it that is not visited: appends its marker and marks
  // the faces across its boundary. Answers how many were appended.
  size_t EmitRingOrientations(std::vector<RingOrientationMarker>& markers);
  // Colours the face and every face below it.
  void ColorRight();
  void ColorLeft();
  // Marks the face visited, and each boundary edge visited with its side claimed.
  void SetVisited();
  void SetFacesVisited();
  // The face's labels and its boundary edges' labels on its side become `label`.
  void SetLabel(uint8_t label);
  // The face and every face below it, each as a new part (ring or path) of the output: forward
  // when the face has labels (byLabels) or lies at an even depth, else reversed. With
  // skipVisited a visited face is passed over (its children are not); a face whose start edge
  // is gone always is.
  void EmitParts(bool asRings, bool skipVisited, bool byLabels, GraphOutput& out, bool markAdjacent);

  // ---- emission with attributes (the polygon set operator) ----
  // EmitRing and EmitParts with each segment's Z, M and ID, its record's interpolated at its
  // ends (SegmentEdge::EmitSegment's attribute form).
  void EmitRingWithAttributes(GraphOutput& out, bool forward, bool markAdjacent);
  void EmitPartsWithAttributes(bool asRings, bool skipVisited, bool byLabels, GraphOutput& out, bool markAdjacent);
};

}  // namespace KOVA

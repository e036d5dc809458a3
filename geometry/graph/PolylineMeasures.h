// Ms of a curve along paths through its touching parts. The graph holds the curve loaded without
// planarizing and weakly planarized (SegmentGraph::LoadNonPlanar, BuildIndex, WeakPlanarize):
// each segment is an edge, or several where another part's end touches it, and parts join only
// where an end touches. The operations set Ms as the distance from an origin along the parts,
// or interpolate Ms between two vertices along the shortest path and extrapolate them beyond.
//
// Values inside: paths live in the edges' path fields (SegmentEdge: predecessor, distance, the
// measure mark for the end a path enters by), the Ms in the edges' from and to M, and what the
// operations give the curve's vertices is a table of the segments' end Ms by part (Ms), which
// the caller writes back into its curve in one pass per part. Only ends at parameter 0 or 1 of
// their segment are vertices and receive Ms.
//
// Distances are the graph's: points lie at one another within the tolerance (norm metric 0);
// gaps between parts and distances to roots are Euclidean. Failures throw (SegmentGraphError
// from the walks, std::bad_alloc); a vertex that does not exist is an answer (E_INVALIDARG)
// given before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/SkipList.h"
#include "geometry/graph/GraphOperator.h"

namespace KOVA {

class PolylineMeasures : public GraphOperator {
 public:
  // What an edge measures: its stretch's 2D length, or its stretch's share of its segment's M
  // step (|to M - from M| of the segment as loaded, times the stretch's parameter span).
  using Weight = double (*)(const SegmentEdge&);
  static double Length(const SegmentEdge& e);
  static double MLength(const SegmentEdge& e);

  // Bits of the update mask.
  static constexpr LONG c_Interpolate = 1;
  static constexpr LONG c_ExtrapolateBefore = 2;
  static constexpr LONG c_ExtrapolateAfter = 4;

  // Over a graph whose input 0 is the curve; vertexCounts are its parts' vertex counts as the
  // graph's records name them (after any merge the loading rewrote).
  PolylineMeasures(SegmentGraph& graph, std::vector<int32_t> vertexCounts);

  // The curve's segment end Ms by part, two a segment (from, to): as loaded, then as the
  // operations leave them.
  const std::vector<std::vector<double>>& Ms() const noexcept { return m_ms; }

  // Every M reached becomes offset + scale x the distance from the part end nearest the origin,
  // along the parts (weighed by 2D length, or by the M steps with byMs), each part walked from
  // the end where it is reached; the gaps between parts count unless ignoreGaps. Edges no path
  // reaches keep their Ms.
  void SetMs(const WKSPoint& origin, double scale, double offset, bool ignoreGaps, bool byMs);
  // fromM at vertex fromVertex of part fromPart and toM at toVertex of toPart, spread along the
  // shortest path between them (weighed by 2D length, or by the M steps without byLength); with
  // the update bits, the path's Ms (1), and beyond the from vertex (2) and the to vertex (4) the
  // path's slope continued along the shortest paths from each. Gaps jumped count by their length
  // unless ignoreGaps (never when weighed by the M steps). E_INVALIDARG, nothing changed, when
  // either vertex does not exist; S_OK otherwise.
  HRESULT UpdateMs(bool byLength, LONG fromPart, LONG fromVertex, LONG toPart, LONG toVertex, double fromM,
                   double toM, LONG updateHow, bool ignoreGaps);

  // ---- the paths ----
  // An origin of a search: an edge end, the distance it starts at, and a tag its paths carry.
  struct Origin {
    SegmentEdge* edge;
    bool atFrom;
    double distance;
    uint8_t tag;
  };
  // An edge end at a point or vertex.
  struct End {
    SegmentEdge* edge;
    bool atFrom;
  };
  // Shortest paths by 2D length from the origins (Dijkstra over edges, the gaps between parts
  // jumped from the free ends reached when nothing nearer is left): every edge reached gets its
  // predecessor, the distance at its near end, the measure mark when it is entered by its from
  // end, and its origin's tag (0 where nothing reaches it, which keeps no predecessor). The
  // search ends when no queued edge lies within the bound and no free end is left to jump from.
  void FindShortestPaths(const std::vector<Origin>& origins);
  // Paths that run along whole parts: from the free part end nearest the point, each part walked
  // from where it is reached, the parts touching it entered at the nodes where they meet, then
  // on from the free end nearest the farthest end reached, the gap counted unless ignoreGaps
  // (never the one from the origin). The edges walked are visited.
  void FindPartFirstPaths(const WKSPoint& origin, bool ignoreGaps, Weight weight);
  // The ends of the segments starting and ending at the vertex that lie at it, at most two;
  // false when the vertex does not exist.
  bool FindEdges(LONG part, LONG vertex, std::vector<End>& out) const;
  // Every edge end at the point.
  void FindEdges(const WKSPoint& point, std::vector<End>& out) const;
  // The vertex's coordinates; false when it does not exist.
  bool VertexPoint(LONG part, LONG vertex, WKSPoint& point) const;
  // The end of an edge not visited nearest to the point (Euclidean), its distance; false when
  // every edge is visited.
  bool FindClosestEdge(const WKSPoint& point, End& nearest, double& distance) const;
  // The distances along the chain of predecessors ending at `edge`, recomputed from its origin
  // by the weight alone: the gaps jumped count nothing, nor does an edge left by its near end.
  void ApplyEdgeWeightFunction(SegmentEdge* edge, Weight weight) const;

 private:
  struct DistanceOrder {
    int operator()(const SegmentEdge* key, const SegmentEdge* element, SkipListIterator<SegmentEdge>*) const {
      return key->pathDistance < element->pathDistance ? -1 : key->pathDistance > element->pathDistance ? 1 : 0;
    }
  };
  using Queue = SkipList<SegmentEdge, SkipListStorage::Pointers, DistanceOrder>;

  // Relaxes every edge at the node of edge's end (clockwise from it) to the distance.
  void LoadOrigin(Queue& queue, SegmentEdge* edge, bool atFrom, SegmentEdge* predecessor, double distance,
                  uint8_t tag, bool fromNearEnd) const;
  // Jumps the gap from a free end point of `edge` to the nearest end not visited.
  void FindClosestComponent(Queue& queue, const WKSPoint& point, SegmentEdge* edge) const;
  // The nearest root with a free end to the point (-1: none) and its distance.
  long FindClosestRoot(const WKSPoint& point, double& distance, bool skipUsed) const;

  // Edge Ms from the segments as loaded (NaN where an end is no vertex).
  void InitializeEdgeMs();
  // Between two vertices: the ratio (M change per unit distance from the from vertex towards the
  // to vertex; +inf when no path joins them, NaN on a path without length) and the edges given
  // Ms.
  void InterpolateMs(bool byLength, LONG fromPart, LONG fromVertex, LONG toPart, LONG toVertex, double fromM,
                     double toM, bool ignoreGaps, double& ratio, std::vector<SegmentEdge*>& collected);
  // Ms along the path ending at `start` (its far end at the far vertex when traversed, else its
  // near end): farM there, originM at the origin, linearly in path distance between.
  void InterpolatePath(SegmentEdge* start, bool traversed, int32_t farPart, int32_t originPart, double farM,
                       double originM, Weight weight, double& ratio, std::vector<SegmentEdge*>& collected);
  void ExtrapolateMs(bool byLength, const WKSPoint& a, const WKSPoint& b, double mA, double mB, double rateA,
                     double rateB, bool ignoreGaps);
  // Ms outwards along the path ending at far: the origin's M plus rate x distance.
  void ExtrapolatePath(SegmentEdge* far, double originM, double rate, Weight weight);
  // The M at the node of edge's end for the edges there of edge's part or of `part` that have a
  // vertex there.
  void SetNodeM(SegmentEdge* edge, bool atFrom, int32_t part, double m);
  // The edge's vertex Ms into the table.
  void PostMs(const SegmentEdge* edge);
  // The Ms of the segment ends at a vertex, in the table.
  void PutVertexM(LONG part, LONG vertex, double m);

  std::vector<int32_t> m_vertexCounts;
  std::vector<std::vector<double>> m_ms;
  // Above every distance a search can reach: parts x (width + height) + the curve's length.
  double m_bound = 0;
  double m_tolerance;
  // Where the nearest-end search starts: an edge's length on average.
  double m_meanLength = 0;
  // Edges whose node Ms changed outside the collected path (their vertex Ms are written with it).
  std::vector<SegmentEdge*> m_touched;
  mutable std::vector<SegmentEdge*> m_scratch;
};

}  // namespace KOVA

// A cursor over a segment graph: placed on the edge nearest to a start point, it follows a
// moving target from edge to edge through the graph's nodes, stops at a branching node for the
// client to confirm the way, and hands out the route travelled as one polyline. Made only by
// the graph's GetCursor; it keeps the graph alive and holds pointers to its edges, which are
// valid only while the graph keeps the generation the cursor was made under.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/graph/SegmentEdge.h"
#include "vexa/graph.h"

namespace KOVA {

class SegmentGraphCom;

class SegmentGraphCursor : public Unknown, public ISegmentGraphCursor {
 public:
  // On the edge nearest to start; the graph must have edges.
  SegmentGraphCursor(SegmentGraphCom* graph, const WKSPoint& start);
  ~SegmentGraphCursor() override;
  SegmentGraphCursor(const SegmentGraphCursor&) = delete;
  SegmentGraphCursor& operator=(const SegmentGraphCursor&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"SegmentGraphCursor"; }
  const wchar_t* GetProgID() override { return L"\"kova.SegmentGraphCursor\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  HRESULT get_Location(IPoint** location) override;
  HRESULT QueryLocation(IPoint* location) override;
  HRESULT get_CurrentTrace(IPolyline** trace) override;
  HRESULT MoveTo(IPoint* target, VARIANT_BOOL* moved) override;
  HRESULT FinishMoveTo(IPoint* target) override;
  HRESULT Reset(IPoint* start) override;

  // One step of the route. A null to-edge is a pending step: a stop at a branching node.
  struct Step {
    bool atFrom;  // the from-edge was left through its from node
    bool entry;   // the to-edge starts at that node
    SegmentEdge* from;
    SegmentEdge* to;
  };

 private:
  // Where the cursor stands on an edge.
  struct Place {
    SegmentEdge* edge = nullptr;
    double ratio = 0;
    WKSPoint at{};
  };
  // The point of e's stretch nearest to p, and its distance.
  static Place Nearest(SegmentEdge* e, const WKSPoint& p, double& distance);
  void SetFrom(const WKSPoint& p);
  // The nearest edge at either node of the current edge that is strictly nearer than the
  // current one; false when none is.
  struct Candidate {
    SegmentEdge* edge = nullptr;
    bool atFrom = false;
    bool entry = false;
    size_t nodeEdges = 0;
  };
  bool FindCandidate(const WKSPoint& target, Candidate& c) const;
  void Follow(const WKSPoint& target);
  void TakeBackStraightReturn();
  // E_UNEXPECTED with a record once the graph was emptied or reloaded.
  HRESULT Stale();
  // Reads a client's point: E_POINTER, or E_INVALIDARG with a record for one that cannot be read.
  HRESULT ReadTarget(IPoint* p, WKSPoint& at);

  SegmentGraphCom* m_graph;
  uint64_t m_generation;
  Place m_start;
  Place m_current;
  std::vector<Step> m_trace;
};

}  // namespace KOVA

/*
 * Walks along the edges of a loaded segment graph after a moving target and keeps the path taken,
 * to give it back as a polyline. A move crosses at most one node: FindCandidate looks for a
 * neighbouring edge nearer the target, a Step records the crossing, and Follow slides the location
 * along the current edge. At a node with more than two edges MoveTo can leave a step pending, and
 * FinishMoveTo settles it. The edges belong to the graph, so the public methods compare
 * generations first.
 */
#include "geometry/graph/SegmentGraphCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/SegmentGraphCom.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/SegmentPairs.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNoPendingStep = 261;

// The thread's XY tolerance for as long as it lives, and what was there before afterwards.
class XYToleranceFor {
 public:
  explicit XYToleranceFor(double tolerance) : m_g(GetGlobals()), m_tolerance(m_g->xyTolerance), m_set(m_g->xyToleranceSet) {
    m_g->xyTolerance = tolerance;
    m_g->xyToleranceSet = true;
  }
  // The flag goes back along with the value, so a thread that had no tolerance set returns to that
  // state.
  ~XYToleranceFor() {
    m_g->xyTolerance = m_tolerance;
    m_g->xyToleranceSet = m_set;
  }
  XYToleranceFor(const XYToleranceFor&) = delete;
  XYToleranceFor& operator=(const XYToleranceFor&) = delete;

 private:
  // Has to stay the first member: members are initialized in declaration order, and the two below
  // are read through it.
  ThreadGlobals* m_g;
  double m_tolerance;
  bool m_set;
};

}  // namespace

SegmentGraphCursor::SegmentGraphCursor(SegmentGraphCom* graph, const WKSPoint& start)
    : Unknown(nullptr), m_graph(graph), m_generation(graph->Generation()) {
  // The raw pointer holds a reference until the destructor gives it back, so the graph object
  // outlives the cursor.
  static_cast<ISegmentGraph*>(m_graph)->AddRef();
  m_trace.reserve(5);
  SetFrom(start);
  m_current = m_start;
}

SegmentGraphCursor::~SegmentGraphCursor() { static_cast<ISegmentGraph*>(m_graph)->Release(); }

HRESULT SegmentGraphCursor::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<ISegmentGraphCursor>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

SegmentGraphCursor::Place SegmentGraphCursor::Nearest(SegmentEdge* e, const WKSPoint& p, double& distance) {
  // The edge's own stretch: the edges cut from one segment would otherwise all lie at one
  // distance, and the cursor could never pass a node along its segment.
  const double lo = std::min(e->fromParam, e->toParam), hi = std::max(e->fromParam, e->toParam);
  double t = g_SegmentNearestRatio(e->segment->Ref(), p);
  t = std::isnan(t) ? lo : std::clamp(t, lo, hi);
  Place place{e, t, SegmentPointAt(*e->segment, t)};
  // Exact equality works because clamp returns the bound itself. The stored end point then
  // replaces the computed one, so the place sits exactly on the node.
  if (t == e->fromParam) place.at = e->fromPoint;
  else if (t == e->toParam) place.at = e->toPoint;
  distance = std::hypot(place.at.X - p.X, place.at.Y - p.Y);
  return place;
}

void SegmentGraphCursor::SetFrom(const WKSPoint& p) {
  SegmentGraph& g = m_graph->Graph();
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < g.EdgeCount(); ++i) {
    double d = 0;
    Place place = Nearest(g.Edge(i), p, d);
    // The second test takes the first edge even at infinite distance, and relies on m_start being
    // blank on entry. Later edges must be strictly nearer.
    if (d < best || !m_start.edge) {
      best = d;
      m_start = place;
    }
  }
}

bool SegmentGraphCursor::FindCandidate(const WKSPoint& target, Candidate& c) const {
  double best = 0;
  // The bar to beat is the current edge's own distance: while that edge comes at least as close to
  // the target as its neighbours, there is no candidate and the cursor stays on it.
  Nearest(m_current.edge, target, best);
  const size_t limit = m_graph->Graph().EdgeCount();
  bool found = false;
  for (const bool atFrom : {true, false}) {
    SegmentNodeIterator it(m_current.edge, atFrom, true, false, limit);
    bool end = false;
    size_t count = 0;
    Candidate here;
    bool foundHere = false;
    for (SegmentEdge* e = it.Next(end); e; e = it.Next(end)) {
      ++count;
      if (e == m_current.edge) continue;
      double d = 0;
      Nearest(e, target, d);
      if (d < best) {
        best = d;
        here = {e, atFrom, end, 0};
        foundHere = true;
      }
    }
    if (foundHere) {
      c = here;
      // Complete only once the walk round the node is done. Edges that were no nearer count too,
      // because MoveTo asks how many edges meet there.
      c.nodeEdges = count;
      found = true;
    }
  }
  return found;
}

void SegmentGraphCursor::TakeBackStraightReturn() {
  if (m_trace.size() < 2) return;
  const Step& later = m_trace.back();
  const Step& earlier = m_trace[m_trace.size() - 2];
  // Going from A to B and straight back to A cancels out: both steps go and the cursor is on A
  // again. A pending step has no destination to compare and is left alone.
  if (later.to && earlier.from == later.to && earlier.to == later.from) {
    m_current.edge = earlier.from;
    m_trace.resize(m_trace.size() - 2);
  }
}

void SegmentGraphCursor::Follow(const WKSPoint& target) {
  double d = 0;
  m_current = Nearest(m_current.edge, target, d);
}

HRESULT SegmentGraphCursor::Stale() {
  return Error(E_UNEXPECTED, L"The segment graph was emptied or reloaded since the cursor was made.", 0,
               IID_ISegmentGraphCursor);
}

HRESULT SegmentGraphCursor::ReadTarget(IPoint* p, WKSPoint& at) {
  if (!p) return E_POINTER;
  bool empty = false;
  if (!g_GraphReadPoint(p, at, empty) || empty)
    return Error(E_INVALIDARG, L"The point is empty or cannot be read.", 0, IID_ISegmentGraphCursor);
  return S_OK;
}

HRESULT SegmentGraphCursor::get_Location(IPoint** location) {
  if (!location) return E_POINTER;
  *location = nullptr;
  return vxGuard(this, IID_ISegmentGraphCursor, [&]() -> HRESULT {
    if (m_generation != m_graph->Generation()) return Stale();
    *location = new Point(m_current.at, m_graph->SpatialReference());
    return S_OK;
  });
}

HRESULT SegmentGraphCursor::QueryLocation(IPoint* location) {
  if (!location) return E_POINTER;
  return vxGuard(this, IID_ISegmentGraphCursor, [&]() -> HRESULT {
    if (m_generation != m_graph->Generation()) return Stale();
    HRESULT hr = location->PutCoords(m_current.at.X, m_current.at.Y);
    if (FAILED(hr)) return Error(E_INVALIDARG, L"The point cannot take the location.", 0, IID_ISegmentGraphCursor);
    return S_OK;
  });
}

HRESULT SegmentGraphCursor::MoveTo(IPoint* target, VARIANT_BOOL* moved) {
  if (!target || !moved) return E_POINTER;
  return vxGuard(this, IID_ISegmentGraphCursor, [&]() -> HRESULT {
    if (m_generation != m_graph->Generation()) return Stale();
    WKSPoint at{};
    // Read before the trace is touched, so a bad target leaves a pending step in place for
    // FinishMoveTo.
    if (HRESULT hr = ReadTarget(target, at); FAILED(hr)) return hr;
    if (!m_trace.empty() && !m_trace.back().to) m_trace.pop_back();
    bool result = true;
    Candidate c;
    if (FindCandidate(at, c)) {
      // With two edges or fewer there is no choice to make and the cursor goes on at once. With
      // more, the step is stored without a destination and moved is false. Finding no candidate
      // still counts as moved.
      if (c.nodeEdges <= 2) {
        m_trace.push_back({c.atFrom, c.entry, m_current.edge, c.edge});
        m_current.edge = c.edge;
        TakeBackStraightReturn();
      } else {
        m_trace.push_back({c.atFrom, false, m_current.edge, nullptr});
        result = false;
      }
    }
    // Entered an edge and left it again through the same node: one step.
    if (m_trace.size() >= 2) {
      Step& earlier = m_trace[m_trace.size() - 2];
      const Step& later = m_trace.back();
      // A to B, entered at B's from end, then B to C, left by that same end, becomes A to C. If
      // the later step is pending, so is the merged one, and the cursor returns to A.
      if (earlier.to == later.from && earlier.entry == later.atFrom) {
        earlier.entry = later.entry;
        earlier.to = later.to;
        m_trace.pop_back();
        if (earlier.to) {
          m_current.edge = earlier.to;
        } else {
          m_current.edge = earlier.from;
          result = false;
        }
      }
    }
    Follow(at);
    *moved = result ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT SegmentGraphCursor::FinishMoveTo(IPoint* target) {
  if (!target) return E_POINTER;
  return vxGuard(this, IID_ISegmentGraphCursor, [&]() -> HRESULT {
    if (m_generation != m_graph->Generation()) return Stale();
    if (m_trace.empty() || m_trace.back().to)
      return Error(VX_E_NO_PENDING_STEP, c_msgNoPendingStep, 0, IID_ISegmentGraphCursor);
    WKSPoint at{};
    if (HRESULT hr = ReadTarget(target, at); FAILED(hr)) return hr;
    Candidate c;
    // Searched afresh with the new target, which may pick the other end of the edge, so the step's
    // node and entry are overwritten too. The edge count no longer matters: the nearest edge is
    // taken.
    if (FindCandidate(at, c)) {
      Step& pending = m_trace.back();
      pending.atFrom = c.atFrom;
      pending.entry = c.entry;
      pending.to = c.edge;
      m_current.edge = c.edge;
      TakeBackStraightReturn();
    } else {
      m_trace.pop_back();
    }
    Follow(at);
    return S_OK;
  });
}

HRESULT SegmentGraphCursor::Reset(IPoint* start) {
  if (!start) return E_POINTER;
  return vxGuard(this, IID_ISegmentGraphCursor, [&]() -> HRESULT {
    if (m_generation != m_graph->Generation()) return Stale();
    WKSPoint at{};
    if (HRESULT hr = ReadTarget(start, at); FAILED(hr)) return hr;
    std::vector<Step>().swap(m_trace);
    m_start = {};
    SetFrom(at);
    m_current = m_start;
    return S_OK;
  });
}

HRESULT SegmentGraphCursor::get_CurrentTrace(IPolyline** trace) {
  if (!trace) return E_POINTER;
  *trace = nullptr;
  return vxGuard(this, IID_ISegmentGraphCursor, [&]() -> HRESULT {
    if (m_generation != m_graph->Generation()) return Stale();
    const SegmentGraph& g = m_graph->Graph();
    size_t steps = m_trace.size();
    if (steps && !m_trace.back().to) --steps;
    GraphOutput out;
    out.BeginPart(false);
    // A stretch of e's segment from ratio t0 (at point a) to t1 (at b).
    auto piece = [&](const SegmentEdge* e, double t0, const WKSPoint& a, double t1, const WKSPoint& b) {
      out.Append(SegmentPiece(*e->segment, t0, t1, a, b));
    };
    if (steps == 0) {
      if (m_start.ratio != m_current.ratio) piece(m_start.edge, m_start.ratio, m_start.at, m_current.ratio, m_current.at);
    } else {
      const double tol = g.GetTolerance();
      // In force while the pieces are measured and cut; it ends with this block, before the parts
      // are delivered.
      XYToleranceFor scope(tol);
      const Step& first = m_trace.front();
      const double leave = first.atFrom ? first.from->fromParam : first.from->toParam;
      const WKSPoint& leaveAt = first.atFrom ? first.from->fromPoint : first.from->toPoint;
      // The ratio difference is turned into length first: from 0.25 to a node at 0 on a segment of
      // length 8 is 2 units. A stretch within tolerance is left out.
      if (std::fabs(leave - m_start.ratio) * SegmentLength(*first.from->segment) > tol)
        piece(first.from, m_start.ratio, m_start.at, leave, leaveAt);
      // Edges between the first and the last were crossed whole: steps A to B and B to C give the
      // tail of A, all of B and the start of C. Leaving by the from end means the edge runs
      // backwards.
      for (size_t i = 1; i < steps; ++i) {
        const SegmentEdge* e = m_trace[i].from;
        if (m_trace[i].atFrom) piece(e, e->toParam, e->toPoint, e->fromParam, e->fromPoint);
        else piece(e, e->fromParam, e->fromPoint, e->toParam, e->toPoint);
      }
      const Step& last = m_trace[steps - 1];
      const double enter = last.entry ? last.to->fromParam : last.to->toParam;
      const WKSPoint& enterAt = last.entry ? last.to->fromPoint : last.to->toPoint;
      if (std::fabs(m_current.ratio - enter) * SegmentLength(*last.to->segment) > tol)
        piece(last.to, enter, enterAt, m_current.ratio, m_current.at);
    }
    ComPtr<IGeometry> holder;
    holder.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(new Polyline(static_cast<IUnknown*>(nullptr)))));
    ISpatialReference* sr = m_graph->SpatialReference();
    if (sr) holder->putref_SpatialReference(sr);
    ComPtr<IPolyline> made;
    ComPtr<IGeometryCollection> parts;
    HRESULT hr = made.QueryFrom(holder.Get());
    if (SUCCEEDED(hr)) hr = parts.QueryFrom(holder.Get());
    if (FAILED(hr)) return hr;
    // With no pieces the part opened above is dropped, so an unmoved cursor does not deliver an
    // empty path.
    if (out.Part(0).Count() == 0) out.Parts().clear();
    hr = DeliverStores<Path, IPath>(out.Parts(), sr, 0, parts.Get());
    if (FAILED(hr)) return hr;
    *trace = made.Detach();
    return S_OK;
  });
}

}  // namespace KOVA

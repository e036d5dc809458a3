#include "geometry/graph/PolylineMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr double c_Infinity = std::numeric_limits<double>::infinity();
constexpr uint8_t c_NoOrigin = 0;
constexpr uint8_t c_FromOrigin = 1;  // the from vertex's side of an update
constexpr uint8_t c_ToOrigin = 2;

// The M of a record's end as loaded (NaN for a record without attributes).
double RecordM(const GraphSegment& s, int end) {
  return s.attributes ? s.attributes->ends[end].m : c_WKSNaN;
}

int32_t PartOf(const SegmentEdge* e) { return static_cast<int32_t>(e->labels); }

// The end a path enters an edge by: its from end with the measure mark.
bool NearAtFrom(const SegmentEdge* e) { return e->Has(EdgeFlags::c_MeasureMark); }

// The edge taken off every path, before a search for shortest paths.
void Unreached(SegmentEdge* e) {
  e->predecessor = nullptr;
  e->pathOrigin = c_NoOrigin;
  e->pathFromNearEnd = false;
  e->Clear(EdgeFlags::c_Visited);
}

// Whether the end is a vertex of the curve (the segment's own end, not a cut inside it).
// The edge's vertex Ms as its segment was loaded with them.
void LoadedMs(SegmentEdge* e) {
  e->fromM = e->fromParam == 0 ? RecordM(*e->segment, 0) : c_WKSNaN;
  e->toM = e->toParam == 1 ? RecordM(*e->segment, 1) : c_WKSNaN;
}

bool IsVertex(const SegmentEdge* e, bool atFrom) { return atFrom ? e->fromParam == 0 : e->toParam == 1; }

// A path walked along the whole edge: its ends that are vertices take the Ms at the edge's
// near end and far end.
void SetWalkedMs(SegmentEdge* e, bool nearAtFrom, double nearM, double farM) {
  if (e->fromParam == 0) e->fromM = nearAtFrom ? nearM : farM;
  if (e->toParam == 1) e->toM = nearAtFrom ? farM : nearM;
}

void SetMeasureMark(SegmentEdge* e, bool on) {
  if (on)
    e->Set(EdgeFlags::c_MeasureMark);
  else
    e->Clear(EdgeFlags::c_MeasureMark);
}

// Calls f(edge, atFrom) for every edge end at the node of e's end, starting with e.
template <class F>
void ForEachAtNode(SegmentEdge* e, bool atFrom, bool clockwise, size_t edgeCount, F&& f) {
  SegmentNodeIterator walk(e, atFrom, clockwise, false, edgeCount);
  bool endAtFrom = atFrom;
  while (SegmentEdge* h = walk.Next(endAtFrom)) f(h, endAtFrom);
}

// The chain of predecessors from e back to its origin; a chain longer than the graph is broken.
void CollectChain(SegmentEdge* e, size_t edgeCount, std::vector<SegmentEdge*>& chain) {
  chain.clear();
  for (SegmentEdge* g = e; g; g = g->predecessor) {
    if (chain.size() > edgeCount) throw SegmentGraphError("inf loop");
    chain.push_back(g);
  }
}

}  // namespace

double PolylineMeasures::Length(const SegmentEdge& e) { return e.Length(); }

double PolylineMeasures::MLength(const SegmentEdge& e) {
  return std::fabs(e.toParam - e.fromParam) * std::fabs(RecordM(*e.segment, 1) - RecordM(*e.segment, 0));
}

PolylineMeasures::PolylineMeasures(SegmentGraph& graph, std::vector<int32_t> vertexCounts)
    : GraphOperator(graph, c_NoLabel, c_NoLabel),
      m_vertexCounts(std::move(vertexCounts)),
      m_tolerance(graph.GetTolerance()) {
  m_ms.resize(m_vertexCounts.size());
  for (size_t k = 0; k < m_ms.size(); ++k)
    m_ms[k].assign(2 * static_cast<size_t>(std::max<int32_t>(m_vertexCounts[k] - 1, 0)), c_WKSNaN);
  double length = 0;
  for (SegmentEdge* e : graph.EdgeArray()) {
    const GraphSegment& s = *e->segment;
    const size_t k = static_cast<size_t>(s.part), j = static_cast<size_t>(s.index);
    if (k >= m_ms.size() || 2 * j + 1 >= m_ms[k].size()) throw SegmentGraphError("an edge names no segment");
    if (e->fromParam == 0) m_ms[k][2 * j] = RecordM(s, 0);
    if (e->toParam == 1) m_ms[k][2 * j + 1] = RecordM(s, 1);
    length += e->Length();
  }
  graph.UpdateEnvelope();
  const WKSEnvelope& box = graph.Envelope();
  const double span = graph.EdgeCount() ? (box.XMax - box.XMin) + (box.YMax - box.YMin) : 0;
  m_bound = static_cast<double>(m_vertexCounts.size()) * span + length;
  m_meanLength = graph.EdgeCount() ? length / static_cast<double>(graph.EdgeCount()) : 0;
}

// ---- vertices and edge ends ----------------------------------------------------------------------

bool PolylineMeasures::VertexPoint(LONG part, LONG vertex, WKSPoint& point) const {
  if (part < 0 || static_cast<size_t>(part) >= m_vertexCounts.size()) return false;
  if (vertex < 0 || vertex >= m_vertexCounts[static_cast<size_t>(part)]) return false;
  // The vertex is the from point of the segment starting there, else the to point of the last.
  bool found = false;
  for (const SegmentEdge* e : m_graph.EdgeArray()) {
    if (PartOf(e) != part) continue;
    if (e->segment->index == vertex && e->fromParam == 0) {
      point = e->fromPoint;
      return true;
    }
    if (e->segment->index == vertex - 1 && e->toParam == 1) {
      point = e->toPoint;
      found = true;
    }
  }
  return found;
}

bool PolylineMeasures::FindEdges(LONG part, LONG vertex, std::vector<End>& out) const {
  out.clear();
  WKSPoint at{};
  if (!VertexPoint(part, vertex, at)) return false;
  for (SegmentEdge* e : m_graph.EdgeArray()) {
    // At most the two ends of the segments on either side, whatever else a cut put near it.
    if (out.size() == 2) break;
    if (PartOf(e) != part || (e->segment->index != vertex && e->segment->index != vertex - 1)) continue;
    if (WKS::Norm(WKS::Sub(e->fromPoint, at), 0) <= m_tolerance)
      out.push_back({e, true});
    else if (WKS::Norm(WKS::Sub(e->toPoint, at), 0) <= m_tolerance)
      out.push_back({e, false});
  }
  return true;
}

void PolylineMeasures::FindEdges(const WKSPoint& point, std::vector<End>& out) const {
  out.clear();
  for (SegmentEdge* e : m_graph.EdgeArray()) {
    if (WKS::Norm(WKS::Sub(e->fromPoint, point), 0) <= m_tolerance) out.push_back({e, true});
    if (WKS::Norm(WKS::Sub(e->toPoint, point), 0) <= m_tolerance) out.push_back({e, false});
  }
}

bool PolylineMeasures::FindClosestEdge(const WKSPoint& point, End& nearest, double& distance) const {
  if (m_graph.EdgeCount() == 0) return false;
  m_graph.UpdateEnvelope();
  const WKSEnvelope box = m_graph.Envelope();
  // Boxes growing around the point: every end within r of it lies in an edge's extent that meets
  // the box of half-side r, so the nearest one found within r is the nearest of all.
  double r = std::max({m_tolerance, m_meanLength, std::numeric_limits<double>::min()});
  distance = c_Infinity;
  for (;;) {
    m_scratch.clear();
    const WKSEnvelope query{point.X - r, point.Y - r, point.X + r, point.Y + r};
    m_graph.QueryEdges(query, m_scratch);
    for (SegmentEdge* e : m_scratch) {
      if (e->Has(EdgeFlags::c_Visited)) continue;
      for (bool atFrom : {true, false}) {
        const WKSPoint& p = e->EndPoint(atFrom);
        const double d = std::hypot(p.X - point.X, p.Y - point.Y);
        if (d < distance) {
          distance = d;
          nearest = {e, atFrom};
        }
      }
    }
    if (distance <= r) return true;
    const bool covers =
        query.XMin <= box.XMin && query.YMin <= box.YMin && query.XMax >= box.XMax && query.YMax >= box.YMax;
    if (covers || !std::isfinite(r)) return std::isfinite(distance);
    r *= 4;
  }
}

// ---- shortest paths ----------------------------------------------------------------------------------

void PolylineMeasures::LoadOrigin(Queue& queue, SegmentEdge* edge, bool atFrom, SegmentEdge* predecessor,
                                  double distance, uint8_t tag, bool fromNearEnd) const {
  ForEachAtNode(edge, atFrom, true, m_graph.EdgeCount(), [&](SegmentEdge* h, bool hAtFrom) {
    if (h->Has(EdgeFlags::c_Visited) || !(h->pathDistance > distance)) return;
    queue.Remove(h);
    h->pathDistance = distance;
    h->predecessor = predecessor;
    h->pathOrigin = tag;
    h->pathFromNearEnd = fromNearEnd;
    SetMeasureMark(h, hAtFrom);
    h->MarkAsVisited(hAtFrom);
    queue.Insert(h);
  });
}

void PolylineMeasures::FindClosestComponent(Queue& queue, const WKSPoint& point, SegmentEdge* edge) const {
  End nearest{};
  double gap = 0;
  if (!FindClosestEdge(point, nearest, gap)) return;
  const WKSPoint& far = edge->EndPoint(!NearAtFrom(edge));
  const bool fromFar = far.X == point.X && far.Y == point.Y;
  const double distance = edge->pathDistance + gap + (fromFar ? Length(*edge) : 0);
  LoadOrigin(queue, nearest.edge, nearest.atFrom, edge, distance, edge->pathOrigin, !fromFar);
}

void PolylineMeasures::FindShortestPaths(const std::vector<Origin>& origins) {
  Queue queue(DistanceOrder{}, 100);
  const size_t n = m_graph.EdgeCount();
  // Every edge starts unreached, above the bound, each at a distance of its own.
  for (size_t i = 0; i < n; ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    Unreached(e);
    SetMeasureMark(e, false);
    e->pathDistance = static_cast<double>(i) + m_bound + 1.0;
    queue.Insert(e);
  }
  for (const Origin& o : origins) LoadOrigin(queue, o.edge, o.atFrom, nullptr, o.distance, o.tag, false);
  std::vector<SegmentEdge*> dangling;
  while (SegmentEdge* e = queue.First()) {
    if (e->pathDistance <= m_bound) {
      queue.RemoveCurrent();
      e->Set(EdgeFlags::c_Visited);
      if (e->IsEndPoint(true) || e->IsEndPoint(false)) dangling.push_back(e);
      const double d = e->pathDistance + Length(*e);
      ForEachAtNode(e, !NearAtFrom(e), false, n, [&](SegmentEdge* h, bool hAtFrom) {
        h->MarkAsVisited(hAtFrom);
        if (h->Has(EdgeFlags::c_Visited) || !(d < h->pathDistance)) return;
        queue.Remove(h);
        h->pathDistance = d;
        h->predecessor = e;
        h->pathOrigin = e->pathOrigin;
        h->pathFromNearEnd = false;
        SetMeasureMark(h, hAtFrom);
        queue.Insert(h);
      });
      continue;
    }
    // What is left lies beyond every part reached: across a gap from one of the free ends met,
    // or nowhere when there is none.
    if (dangling.empty()) break;
    for (SegmentEdge* g : dangling) {
      if (g->IsEndPoint(true)) FindClosestComponent(queue, g->fromPoint, g);
      if (g->IsEndPoint(false)) FindClosestComponent(queue, g->toPoint, g);
    }
    dangling.clear();
  }
  // Unreached edges keep no predecessor and no origin; the distance stays above the bound.
  m_graph.ClearAllVisitedFlags();
}

void PolylineMeasures::ApplyEdgeWeightFunction(SegmentEdge* edge, Weight weight) const {
  CollectChain(edge, m_graph.EdgeCount(), m_scratch);
  double d = 0;
  for (size_t i = m_scratch.size(); i-- > 0;) {
    SegmentEdge* g = m_scratch[i];
    if (i + 1 < m_scratch.size() && !g->pathFromNearEnd) d += weight(*m_scratch[i + 1]);
    g->pathDistance = d;
  }
}

long PolylineMeasures::FindClosestRoot(const WKSPoint& point, double& distance, bool skipUsed) const {
  const std::vector<GraphRoot>& roots = m_graph.Roots();
  distance = c_Infinity;
  if (roots.empty() || m_graph.EdgeCount() == 0) return -1;
  double best = c_Infinity;
  long found = -1;
  const auto consider = [&](size_t i) {
    const GraphRoot& r = roots[i];
    if (!r.edge) return;
    if (skipUsed && ((r.flags & SegmentGraph::c_RootUsed) || r.edge->Has(EdgeFlags::c_Visited))) return;
    if (!r.edge->IsEndPoint((r.flags & SegmentGraph::c_RootAtFrom) != 0)) return;
    const double dx = r.start.X - point.X, dy = r.start.Y - point.Y, d = dx * dx + dy * dy;
    // The first root in their order among those equally near.
    if (d < best || (d == best && static_cast<long>(i) < found)) {
      best = d;
      found = static_cast<long>(i);
    }
  };
  // A root stands at an end of its edge, inside the edge's extent, and its edge links it (a
  // one-edge part's edge links its start root, whose end root follows): boxes growing around
  // the point find the nearest one, as for the nearest edge end.
  m_graph.UpdateEnvelope();
  const WKSEnvelope box = m_graph.Envelope();
  double r = std::max({m_tolerance, m_meanLength, std::numeric_limits<double>::min()});
  for (;;) {
    m_scratch.clear();
    const WKSEnvelope query{point.X - r, point.Y - r, point.X + r, point.Y + r};
    m_graph.QueryEdges(query, m_scratch);
    for (const SegmentEdge* e : m_scratch) {
      if (!e->root) continue;
      const size_t i = static_cast<size_t>(e->root - roots.data());
      consider(i);
      if (e->Has(EdgeFlags::c_ChainFirst) && e->Has(EdgeFlags::c_ChainLast) && i + 1 < roots.size()) consider(i + 1);
    }
    if (std::sqrt(best) <= r) break;
    const bool covers =
        query.XMin <= box.XMin && query.YMin <= box.YMin && query.XMax >= box.XMax && query.YMax >= box.YMax;
    if (covers || !std::isfinite(r)) break;
    r *= 4;
  }
  distance = std::sqrt(best);
  return found;
}

void PolylineMeasures::FindPartFirstPaths(const WKSPoint& origin, bool ignoreGaps, Weight weight) {
  const size_t n = m_graph.EdgeCount();
  for (size_t i = 0; i < n; ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    Unreached(e);
  }
  std::vector<GraphRoot>& roots = m_graph.Roots();
  for (GraphRoot& r : roots) r.flags = static_cast<uint8_t>(r.flags & ~SegmentGraph::c_RootUsed);
  struct Work {
    SegmentEdge* edge;
    double distance;
    bool forward;
  };
  std::vector<Work> work;
  work.reserve(4);
  size_t read = 0;
  WKSPoint current = origin;
  double currentDistance = 0;
  SegmentEdge* currentEnd = nullptr;
  for (;;) {
    double gap = 0;
    const long ri = FindClosestRoot(current, gap, true);
    if (ri < 0) break;
    // The step from the origin to the first part is no gap of the curve's.
    if (!ignoreGaps && currentDistance > 0) currentDistance += gap;
    GraphRoot& root = roots[static_cast<size_t>(ri)];
    const size_t partner = (ri % 2 == 0) ? static_cast<size_t>(ri) + 1 : static_cast<size_t>(ri) - 1;
    root.flags |= SegmentGraph::c_RootUsed;
    if (partner < roots.size()) roots[partner].flags |= SegmentGraph::c_RootUsed;
    root.edge->predecessor = currentEnd;
    work.push_back({root.edge, currentDistance, (root.flags & SegmentGraph::c_RootAtFrom) != 0});
    while (read < work.size()) {
      const Work w = work[read];
      if (w.edge->Has(EdgeFlags::c_Visited)) {
        ++read;
        continue;
      }
      double running = w.distance;
      SegmentEdge* previous = nullptr;
      bool lastForward = w.forward;
      SegmentLabelIterator walk(w.edge, w.edge->labels, w.forward, false, false);
      bool forward = w.forward;
      while (SegmentEdge* g = walk.Next(forward)) {
        if (g->Has(EdgeFlags::c_Visited)) continue;
        if (previous) g->predecessor = previous;
        g->Set(EdgeFlags::c_Visited);
        g->pathOrigin = c_FromOrigin;
        SetMeasureMark(g, forward);
        g->pathDistance = running;
        running += weight(*g);
        const bool farAtFrom = !forward;
        // The parts that meet this one at its far end are entered there.
        if (g->IsBranching(farAtFrom) ||
            (g->IsLinked(farAtFrom) && PartOf(g->NextEdgeCW(farAtFrom)) != PartOf(g))) {
          ForEachAtNode(g, farAtFrom, true, n, [&](SegmentEdge* h, bool hAtFrom) {
            if (h == g || h->Has(EdgeFlags::c_Visited) || PartOf(h) == PartOf(g)) return;
            h->predecessor = g;
            work.push_back({h, running, hAtFrom});
          });
        }
        previous = g;
        lastForward = forward;
      }
      ++read;
      // The next part is sought from the farthest free end reached, unless it closes a part.
      if (previous && running > currentDistance && previous->IsEndPoint(!lastForward) &&
          (!previous->root || !(previous->root->flags & SegmentGraph::c_RootClosed))) {
        currentDistance = running;
        current = previous->EndPoint(!lastForward);
        currentEnd = previous;
      }
    }
  }
}

// ---- Ms ----------------------------------------------------------------------------------------------

void PolylineMeasures::PostMs(const SegmentEdge* e) {
  std::vector<double>& ms = m_ms[static_cast<size_t>(e->segment->part)];
  const size_t j = static_cast<size_t>(e->segment->index);
  if (e->fromParam == 0) ms[2 * j] = e->fromM;
  if (e->toParam == 1) ms[2 * j + 1] = e->toM;
}

void PolylineMeasures::PutVertexM(LONG part, LONG vertex, double m) {
  std::vector<double>& ms = m_ms[static_cast<size_t>(part)];
  const size_t v = static_cast<size_t>(vertex);
  if (2 * v < ms.size()) ms[2 * v] = m;
  if (v > 0 && 2 * v - 1 < ms.size()) ms[2 * v - 1] = m;
}

void PolylineMeasures::SetNodeM(SegmentEdge* edge, bool atFrom, int32_t part, double m) {
  const int32_t own = PartOf(edge);
  ForEachAtNode(edge, atFrom, true, m_graph.EdgeCount(), [&](SegmentEdge* h, bool hAtFrom) {
    if (PartOf(h) != own && PartOf(h) != part) return;
    if (!IsVertex(h, hAtFrom)) return;
    (hAtFrom ? h->fromM : h->toM) = m;
    m_touched.push_back(h);
  });
}

void PolylineMeasures::InitializeEdgeMs() {
  for (SegmentEdge* e : m_graph.EdgeArray()) LoadedMs(e);
}

void PolylineMeasures::SetMs(const WKSPoint& origin, double scale, double offset, bool ignoreGaps, bool byMs) {
  const Weight weight = byMs ? MLength : Length;
  InitializeEdgeMs();
  FindPartFirstPaths(origin, ignoreGaps, weight);
  for (SegmentEdge* e : m_graph.EdgeArray()) {
    if (!e->Has(EdgeFlags::c_Visited)) continue;
    const double nearM = e->pathDistance * scale + offset;
    const double farM = (e->pathDistance + weight(*e)) * scale + offset;
    const bool nearAtFrom = NearAtFrom(e);
    e->fromM = nearAtFrom ? nearM : farM;
    e->toM = nearAtFrom ? farM : nearM;
    PostMs(e);
  }
  m_graph.ClearAllVisitedFlags();
}

HRESULT PolylineMeasures::UpdateMs(bool byLength, LONG fromPart, LONG fromVertex, LONG toPart, LONG toVertex,
                                   double fromM, double toM, LONG updateHow, bool ignoreGaps) {
  WKSPoint a{}, b{};
  // Both vertices are known before anything changes.
  if (!VertexPoint(fromPart, fromVertex, a) || !VertexPoint(toPart, toVertex, b)) return E_INVALIDARG;
  InitializeEdgeMs();
  m_touched.clear();
  std::vector<SegmentEdge*> collected;
  double ratio = c_Infinity;
  InterpolateMs(byLength, fromPart, fromVertex, toPart, toVertex, fromM, toM, ignoreGaps, ratio, collected);
  const bool joined = !(ratio == c_Infinity);
  // Without the path's own Ms, the node Ms it gave the edges beside it go too.
  if (!(updateHow & c_Interpolate))
    for (SegmentEdge* e : m_touched) LoadedMs(e);
  const bool extrapolate = (updateHow & (c_ExtrapolateBefore | c_ExtrapolateAfter)) != 0;
  if (extrapolate) {
    // A slope that is not a number continues nowhere.
    const bool finite = std::isfinite(ratio);
    const double rateA = (updateHow & c_ExtrapolateBefore) && finite ? -ratio : c_WKSNaN;
    const double rateB = (updateHow & c_ExtrapolateAfter) && finite ? ratio : c_WKSNaN;
    // Without the path between them the extrapolations cannot run back between the vertices.
    for (SegmentEdge* e : collected)
      if (!e->Has(EdgeFlags::c_Deleted)) e->Unlink();
    m_graph.CompressEdgeArray(true);
    ExtrapolateMs(byLength, a, b, fromM, toM, rateA, rateB, ignoreGaps);
  }
  if (updateHow & c_Interpolate) {
    for (size_t i = collected.size(); i-- > 0;) PostMs(collected[i]);
    for (const SegmentEdge* e : m_touched) PostMs(e);
  }
  if (extrapolate)
    for (size_t i = m_graph.EdgeCount(); i-- > 0;) PostMs(m_graph.Edge(i));
  // The two vertices take their Ms exactly, on every segment end there, as one part's update
  // gives them.
  if (joined && (updateHow & (c_Interpolate | c_ExtrapolateBefore))) PutVertexM(fromPart, fromVertex, fromM);
  if (joined && (updateHow & (c_Interpolate | c_ExtrapolateAfter))) PutVertexM(toPart, toVertex, toM);
  return S_OK;
}

void PolylineMeasures::InterpolateMs(bool byLength, LONG fromPart, LONG fromVertex, LONG toPart, LONG toVertex,
                                     double fromM, double toM, bool ignoreGaps, double& ratio,
                                     std::vector<SegmentEdge*>& collected) {
  std::vector<End> ends;
  FindEdges(toPart, toVertex, ends);
  std::vector<Origin> origins;
  for (const End& e : ends) origins.push_back({e.edge, e.atFrom, 0.0, c_ToOrigin});
  FindShortestPaths(origins);
  FindEdges(fromPart, fromVertex, ends);
  ratio = c_Infinity;
  // The path ends at the from vertex by the reached edge whose far end lies there nearest the
  // origin, else by the edge it enters the vertex's own edges from (or jumps to them from).
  SegmentEdge* start = nullptr;
  bool traversed = true;
  double nearest = c_Infinity;
  for (size_t i = ends.size(); i-- > 0;) {
    const End& e = ends[i];
    if (e.edge->pathOrigin == c_NoOrigin || e.atFrom == NearAtFrom(e.edge)) continue;
    if (const double d = e.edge->pathDistance + Length(*e.edge); d < nearest) {
      nearest = d;
      start = e.edge;
    }
  }
  if (!start && !ends.empty() && ends[0].edge->predecessor) {
    start = ends[0].edge;
    traversed = false;
  }
  if (!start) {
    // The from vertex lies at the to vertex's node: a path without length, no slope; the
    // vertices take their own Ms.
    for (const End& e : ends)
      if (e.edge->pathOrigin != c_NoOrigin && !e.edge->predecessor && e.edge->pathDistance == 0) ratio = c_WKSNaN;
    m_graph.ClearAllVisitedFlags();
    return;  // else no path joins the vertices
  }
  const Weight weight = byLength ? Length : MLength;
  if (!byLength || ignoreGaps) ApplyEdgeWeightFunction(start, weight);
  InterpolatePath(start, traversed, fromPart, toPart, fromM, toM, weight, ratio, collected);
  m_graph.ClearAllVisitedFlags();
}

void PolylineMeasures::InterpolatePath(SegmentEdge* start, bool traversed, int32_t farPart, int32_t originPart,
                                       double farM, double originM, Weight weight, double& ratio,
                                       std::vector<SegmentEdge*>& collected) {
  const double total = start->pathDistance + (traversed ? weight(*start) : 0);
  // A path without length gives both ends their Ms and no slope.
  const bool flat = !(total != 0);
  ratio = flat ? c_WKSNaN : (originM - farM) / total;
  const auto M = [&](double x) { return flat ? farM : (total - x) * ratio + farM; };
  if (!traversed) SetNodeM(start, NearAtFrom(start), farPart, farM);
  SegmentEdge* g = traversed ? start : start->predecessor;
  bool gTraversed = traversed || !start->pathFromNearEnd;
  SegmentEdge* origin = nullptr;
  size_t steps = 0;
  while (g) {
    if (++steps > m_graph.EdgeCount() + 1) throw SegmentGraphError("inf loop");
    if (g->Has(EdgeFlags::c_Visited)) break;
    g->Set(EdgeFlags::c_Visited);
    const bool nearAtFrom = NearAtFrom(g);
    const double nearM = M(g->pathDistance);
    if (gTraversed) {
      SetWalkedMs(g, nearAtFrom, nearM, M(g->pathDistance + weight(*g)));
      collected.push_back(g);
    } else if (IsVertex(g, nearAtFrom)) {
      // Left across a gap by its near end: only that end, a vertex, lies on the path. The edge
      // stays for the extrapolation that runs along it.
      (nearAtFrom ? g->fromM : g->toM) = nearM;
      m_touched.push_back(g);
    }
    SegmentEdge* next = g->predecessor;
    if (next && PartOf(next) != PartOf(g) && IsVertex(g, nearAtFrom)) SetNodeM(g, nearAtFrom, PartOf(g), nearM);
    if (!next) origin = g;
    gTraversed = !g->pathFromNearEnd;
    g = next;
  }
  if (traversed) SetNodeM(start, !NearAtFrom(start), farPart, farM);
  if (origin) SetNodeM(origin, NearAtFrom(origin), originPart, originM);
}

void PolylineMeasures::ExtrapolateMs(bool byLength, const WKSPoint& a, const WKSPoint& b, double mA, double mB,
                                     double rateA, double rateB, bool ignoreGaps) {
  if (m_graph.EdgeCount() == 0) return;
  std::vector<Origin> origins;
  std::vector<End> ends;
  for (const auto& [point, tag] : {std::pair{a, c_FromOrigin}, std::pair{b, c_ToOrigin}}) {
    FindEdges(point, ends);
    for (const End& e : ends) origins.push_back({e.edge, e.atFrom, 0.0, tag});
    if (!ends.empty()) continue;
    // Nothing is left at the vertex: the nearest end beyond the gap starts its side's paths.
    End nearest{};
    double gap = 0;
    if (FindClosestEdge(point, nearest, gap)) origins.push_back({nearest.edge, nearest.atFrom, gap, tag});
  }
  FindShortestPaths(origins);
  const Weight weight = byLength ? Length : MLength;
  std::vector<SegmentEdge*> order(m_graph.EdgeArray().begin(), m_graph.EdgeArray().begin() +
                                                                     static_cast<std::ptrdiff_t>(m_graph.EdgeCount()));
  std::stable_sort(order.begin(), order.end(),
                   [](const SegmentEdge* x, const SegmentEdge* y) { return x->pathDistance < y->pathDistance; });
  for (size_t i = order.size(); i-- > 0;) {
    SegmentEdge* e = order[i];
    if (e->Has(EdgeFlags::c_Visited) || e->pathOrigin == c_NoOrigin) continue;
    const bool fromSide = e->pathOrigin == c_FromOrigin;
    const double rate = fromSide ? rateA : rateB;
    if (std::isnan(rate)) {
      CollectChain(e, m_graph.EdgeCount(), m_scratch);
      for (SegmentEdge* g : m_scratch) g->Set(EdgeFlags::c_Visited);
      continue;
    }
    if (!byLength || ignoreGaps) ApplyEdgeWeightFunction(e, weight);
    ExtrapolatePath(e, fromSide ? mA : mB, rate, weight);
  }
  m_graph.ClearAllVisitedFlags();
}

void PolylineMeasures::ExtrapolatePath(SegmentEdge* far, double originM, double rate, Weight weight) {
  const auto M = [&](double x) { return originM + x * rate; };
  SegmentEdge* origin = nullptr;
  bool traversed = true;
  size_t steps = 0;
  for (SegmentEdge* g = far; g;) {
    if (++steps > m_graph.EdgeCount() + 1) throw SegmentGraphError("inf loop");
    if (g->Has(EdgeFlags::c_Visited)) break;
    g->Set(EdgeFlags::c_Visited);
    const bool nearAtFrom = NearAtFrom(g);
    const double nearM = M(g->pathDistance);
    if (traversed) {
      SetWalkedMs(g, nearAtFrom, nearM, M(g->pathDistance + weight(*g)));
    } else if (IsVertex(g, nearAtFrom)) {
      (nearAtFrom ? g->fromM : g->toM) = nearM;
    }
    SegmentEdge* next = g->predecessor;
    if (next && PartOf(next) != PartOf(g) && IsVertex(g, nearAtFrom)) SetNodeM(g, nearAtFrom, PartOf(g), nearM);
    if (!next) origin = g;
    traversed = !g->pathFromNearEnd;
    g = next;
  }
  SetNodeM(far, !NearAtFrom(far), PartOf(far), M(far->pathDistance + weight(*far)));
  if (origin) SetNodeM(origin, NearAtFrom(origin), PartOf(origin), M(origin->pathDistance));
}

}  // namespace KOVA

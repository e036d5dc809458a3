// Crossings merged within the tolerance into one node, and the radial sort of the edge ends
// that meet there.
//
// Sort keys: the direction from the node out along the edge, less a quarter turn, so that
// descending keys go clockwise from south. Every piece runs from its left end to its right
// end, so ends arriving at the node lie on its west side (keys 0 to pi: south, west, north) and
// ends leaving it on its east side (keys 0 to -pi: north, east, south). Each kind keeps its own
// range with room to spare at north and south, where rounding may take a vertical tangent a
// hair across: an end arriving from due north keeps a key near 0 and does not jump to the front
// as one near 2 pi would.
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/NodeEdges.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr double c_Pi = 3.14159265358979323846;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr double c_HalfPi = c_Pi * 0.5;
// Keys closer than this (radians) are told apart by the order of the pieces where one of them
// is a curve; the tangents of lines are exact.
constexpr double c_NearTangent = 0.001;

// The direction back along the piece towards its start, at ratio t.
double BackAngle(const GraphSegment& s, double t) {
  WKSPoint from{}, to{};
  g_SegmentTangent(s.Ref(), t, -1.0, from, to);
  return std::atan2(to.Y - from.Y, to.X - from.X);
}

// The back direction out of the node, in (-pi/2, 3pi/2].
double ArrivingKey(double back) {
  const double k = back - c_HalfPi;
  return k <= -c_HalfPi ? k + c_TwoPi : k;
}

// The forward direction out of the node, in (-3pi/2, pi/2].
double LeavingKey(double back) {
  const double k = back + c_HalfPi;
  return k > c_HalfPi ? k - c_TwoPi : k;
}

using Element = ComplexIntersectionEvent::RadialSortElement;

// The piece of i above (1) or below (-1) the piece of j, where the later of the two starts
// (the order kernel reads its first operand's start). Undecided: DynamicSnapError.
int OrderAtLaterStart(const Element& i, const Element& j, double tolerance, const WKSPoint& node) {
  const WKSPoint& pi = i.edge->segment->ends.from;
  const WKSPoint& pj = j.edge->segment->ends.from;
  // As the sweep's event order: x beyond the tolerance, then y.
  const bool iFirst = pi.X < pj.X - tolerance || (!(pj.X < pi.X - tolerance) && pi.Y < pj.Y);
  const SegmentOrderEnum order = iFirst ? g_OrderSegmentsYMonotonic(j.edge->segment->Ref(), i.edge->segment->Ref())
                                        : g_OrderSegmentsYMonotonic(i.edge->segment->Ref(), j.edge->segment->Ref());
  if (order != SegmentAbove && order != SegmentBelow) throw DynamicSnapError(node);
  return iFirst ? -static_cast<int>(order) : static_cast<int>(order);
}

// The node records a piece twice where it touches another there.
bool Touches(const std::vector<ComplexIntersectionEvent::Entry>& entries, const GraphSegment* piece) {
  int seen = 0;
  for (const auto& x : entries) seen += x.segment->segment == piece ? 1 : 0;
  return seen > 1;
}

// Whether j must come before i going clockwise.
bool ComesBefore(const Element& j, const Element& i, const std::vector<ComplexIntersectionEvent::Entry>& entries,
                 double tolerance, const WKSPoint& node) {
  const double d = j.angle - i.angle;
  const bool lines = i.edge->segment->kind == SegKind::Line && j.edge->segment->kind == SegKind::Line;
  if (lines || d >= c_NearTangent || d <= -c_NearTangent) return d > 0.0;
  if (i.edge->segment == j.edge->segment) return false;
  // Near north an arriving end lies west of a leaving one, which clockwise comes after it.
  if (i.atFrom != j.atFrom) return i.atFrom;
  const int order = OrderAtLaterStart(i, j, tolerance, node);
  // Leaving ends go clockwise upper first, arriving ones lower first. The order tells the
  // pieces' sides where the later one starts: right of the node when one of two leaving pieces
  // starts there; otherwise left of it, and two pieces that both pass through keep their sides
  // beyond it where they touch there, and change them where they cross.
  const bool startsHere = i.edge->fromParam <= 0.0 || j.edge->fromParam <= 0.0;
  const bool sameSides = startsHere || (Touches(entries, i.edge->segment) && Touches(entries, j.edge->segment));
  return i.atFrom && sameSides ? order == SegmentBelow : order == SegmentAbove;
}

// The node's parameter on the piece of an edge end there.
double NodeParam(const Element& x) { return x.atFrom ? x.edge->fromParam : x.edge->toParam; }

// A line passing through the node: the direction of its end out of the node.
bool PassingLine(const Element& x, WKSPoint& out) {
  const GraphSegment& s = *x.edge->segment;
  const double t = NodeParam(x);
  if (s.kind != SegKind::Line || !(t > 0.0 && t < 1.0)) return false;
  out = x.atFrom ? WKS::Sub(s.ends.to, s.ends.from) : WKS::Sub(s.ends.from, s.ends.to);
  return true;
}

// Whether two lines cross at the node, within the tolerance that merges crossings into one;
// parallel ones never do.
bool CrossAtNode(const GraphSegment& a, const GraphSegment& b, double tolerance, const WKSPoint& node) {
  const WKSPoint da = WKS::Sub(a.ends.to, a.ends.from), db = WKS::Sub(b.ends.to, b.ends.from);
  const double det = WKS::Cross(da, db);
  if (det == 0.0) return false;
  const double r = WKS::Cross(WKS::Sub(b.ends.from, a.ends.from), db) / det;
  const WKSPoint x = WKS::Add(a.ends.from, WKSPoint{da.X * r, da.Y * r});
  return WKS::Norm(WKS::Sub(x, node), 0) <= tolerance;
}

// The keys order ends by their directions, which makes every two lines through the node cross
// there. Two lines that come within the tolerance of each other at the node but cross elsewhere
// (or nowhere) keep their sides through it: of their two ends that point the same way, which the
// key order puts next to each other, the one on the left of that way comes first clockwise.
// Only the ends on the side of their crossing can be out of order; beyond the node their
// directions already say it.
void KeepSidesOfLinesThatDoNotCrossHere(std::vector<Element>& out, double tolerance, const WKSPoint& node) {
  const size_t n = out.size();
  if (n < 4) return;
  // Neighbours in the ring (the last and the first too) are exchanged until none is out of
  // order; an exchange moves no other end, and each pass is bounded.
  bool swapped = true;
  for (size_t pass = 0; swapped && pass < n; ++pass) {
    swapped = false;
    for (size_t k = 0; k < n; ++k) {
      Element& first = out[k];
      Element& second = out[(k + 1) % n];
      if (first.edge->segment == second.edge->segment) continue;
      WKSPoint d1{}, d2{};
      if (!PassingLine(first, d1) || !PassingLine(second, d2) || WKS::Dot(d1, d2) <= 0.0) continue;
      if (CrossAtNode(*first.edge->segment, *second.edge->segment, tolerance, node)) continue;
      // Where each line runs at the node, across the way both ends point.
      const WKSPoint q1 = SegmentPointAt(*first.edge->segment, NodeParam(first));
      const WKSPoint q2 = SegmentPointAt(*second.edge->segment, NodeParam(second));
      if (WKS::Cross(d1, WKS::Sub(q2, q1)) > 0.0) {
        std::swap(first, second);
        swapped = true;
      }
    }
  }
}

// Whether an end of line `line` lies within the tolerance of line `other`; `end` is that end.
bool EndWithin(const Ends& line, const Ends& other, double tolerance, WKSPoint& end) {
  for (const WKSPoint& p : {line.from, line.to}) {
    double d = 0;
    WKS::ProjectedPoint(p, other.from, other.to, 0, nullptr, nullptr, &d);
    if (d <= tolerance) {
      end = p;
      return true;
    }
  }
  return false;
}

// Whether two lines that pass through the node have lost their crossing: they cross away from
// it, farther than the tolerance, where an end of one comes within the tolerance of the other.
// The pair kernel reports only that end then, so no node stands where they change sides. The node
// at that end gives them the sides they have on one side of the crossing (the far one by their
// directions, or where the later starts by the sweep's order); one that rings them by where they
// run disagrees with it on the other side, and which side that is cannot be told here.
bool CrossingLost(const GraphSegment& a, const GraphSegment& b, double tolerance, const WKSPoint& node) {
  if (a.kind != SegKind::Line || b.kind != SegKind::Line) return false;
  const WKSPoint da = WKS::Sub(a.ends.to, a.ends.from), db = WKS::Sub(b.ends.to, b.ends.from);
  const double det = WKS::Cross(da, db);
  if (det == 0.0) return false;
  const WKSPoint ab = WKS::Sub(b.ends.from, a.ends.from);
  const double r = WKS::Cross(ab, db) / det, q = WKS::Cross(ab, da) / det;
  if (!(r > 0.0 && r < 1.0 && q > 0.0 && q < 1.0)) return false;
  const WKSPoint crossing = WKS::Add(a.ends.from, WKSPoint{da.X * r, da.Y * r});
  if (WKS::Norm(WKS::Sub(crossing, node), 0) <= tolerance) return false;
  WKSPoint end{};
  for (const bool ofA : {true, false})
    if (EndWithin(ofA ? a.ends : b.ends, ofA ? b.ends : a.ends, tolerance, end) &&
        WKS::Norm(WKS::Sub(crossing, end), 0) > tolerance)  // else they cross at that node
      return true;
  return false;
}

// Two lines that pass through the node side by side and have lost their crossing (above) cannot
// be ringed here in agreement with the node where they met: the sweep gives up.
void RequireCrossingsFound(const std::vector<Element>& out, double tolerance, const WKSPoint& node) {
  const size_t n = out.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const Element& a = out[i];
      const Element& b = out[j];
      if (a.edge->segment == b.edge->segment) continue;
      WKSPoint da{}, db{};
      if (!PassingLine(a, da) || !PassingLine(b, db) || WKS::Dot(da, db) <= 0.0) continue;
      if (CrossingLost(*a.edge->segment, *b.edge->segment, tolerance, node)) throw DynamicSnapError(node);
    }
}

// Whether the ring gives end i before end j going clockwise, for two ends that point the same
// way. The ring runs from south through west, north and east back to south, so of two ends
// pointing south, one leaving the node and one arriving there, the leaving one (at the ring's
// end) comes first.
bool Before(const std::vector<Element>& ring, size_t i, size_t j, const WKSPoint& way) {
  return ring[i].atFrom != ring[j].atFrom && way.Y < 0.0 ? j < i : i < j;
}

// The exchanges move an end only past its neighbour, so two lines that pass through the node
// side by side stay out of their order where an end of a line that ends or starts here lies
// between them: its direction holds it there, and it is not known which side of them it comes
// from (a line that reaches a node by coming within the tolerance of the others is not cut where
// it crosses them beyond). No ring keeps every side then, and the sweep gives up rather than
// ring the node inconsistently.
void RequireSidesKept(const std::vector<Element>& out, double tolerance, const WKSPoint& node) {
  const size_t n = out.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours in the ring
      const Element& a = out[i];
      const Element& b = out[j];
      if (a.edge->segment == b.edge->segment) continue;
      WKSPoint da{}, db{};
      if (!PassingLine(a, da) || !PassingLine(b, db) || WKS::Dot(da, db) <= 0.0) continue;
      if (CrossAtNode(*a.edge->segment, *b.edge->segment, tolerance, node)) continue;
      const WKSPoint qa = SegmentPointAt(*a.edge->segment, NodeParam(a));
      const WKSPoint qb = SegmentPointAt(*b.edge->segment, NodeParam(b));
      const double side = WKS::Cross(da, WKS::Sub(qb, qa));
      // In order: b on the left of the way both point comes first.
      const bool aFirst = Before(out, i, j, da);
      if (side == 0.0 || (side > 0.0) != aFirst) continue;
      const bool wrap = a.atFrom != b.atFrom && da.Y < 0.0;
      for (size_t k = 0; k < n; ++k) {
        const bool between = wrap ? (k < i || k > j) : (k > i && k < j);
        WKSPoint dk{};
        if (between && out[k].edge->segment->kind == SegKind::Line && !PassingLine(out[k], dk))
          throw DynamicSnapError(node);
      }
    }
}

}  // namespace

ComplexIntersectionEvent::ComplexIntersectionEvent(const SimpleIntersectionEvent& e) : QueueEvent{8, e.point} {
  entries.reserve(5);
  entries.push_back({e.a, e.ta});
  entries.push_back({e.b, e.tb});
  if (e.touch) {
    entries.push_back({e.a, e.ta});
    entries.push_back({e.b, e.tb});
  }
}

bool ComplexIntersectionEvent::Merge(const WKSPoint& p, SweepSegment* a, SweepSegment* b, double ta, double tb,
                                     bool touch) {
  for (const Entry& x : entries) {
    if (x.segment == a) a = nullptr;
    if (x.segment == b) b = nullptr;
  }
  if (!a && !b) return false;
  const int copies = touch ? 2 : 1;
  for (int i = 0; a && i < copies; ++i) entries.push_back({a, ta});
  for (int i = 0; b && i < copies; ++i) entries.push_back({b, tb});
  return MoveTowards(p);
}

bool ComplexIntersectionEvent::Merge(const ComplexIntersectionEvent& other) {
  const size_t present = entries.size();
  bool added = false;
  for (const Entry& x : other.entries) {
    bool known = false;
    for (size_t i = 0; i < present && !known; ++i) known = entries[i].segment == x.segment;
    if (known) continue;
    entries.push_back(x);
    added = true;
  }
  return added && MoveTowards(other.point);
}

// The node point moves only towards earlier crossings, halfway each time.
bool ComplexIntersectionEvent::MoveTowards(const WKSPoint& p) {
  if (point.X > p.X || (point.X == p.X && point.Y > p.Y)) {
    point = {(point.X + p.X) * 0.5, (point.Y + p.Y) * 0.5};
    return true;
  }
  return false;
}

void ComplexIntersectionEvent::SortRadial(SegmentGraph& graph, std::vector<RadialSortElement>& out) {
  out.clear();
  out.reserve(2 * entries.size());
  NodeEdges node(graph, point);
  for (size_t k = 0; k < entries.size(); ++k) {
    SweepSegment* s = entries[k].segment;
    const double t = entries[k].t;
    // A piece passes through a node once: a second entry of it (a touch is recorded twice)
    // would only make an edge from the node back to it.
    bool repeated = false;
    for (size_t m = 0; m < k && !repeated; ++m) repeated = entries[m].segment == s;
    if (repeated) continue;

    const double back = BackAngle(*s->segment, t);
    SegmentEdge* current = s->currentEdge;
    if (t <= 0.0) {
      // The piece starts here: a new edge, or the first of the edges it has already.
      SegmentEdge* e = current ? node.SnapFirstEdge(s) : node.StartAtNode(s, 0.0);
      out.push_back({e, LeavingKey(back), true, false, !current});
      continue;
    }
    if (SegmentEdge* across = t < 1.0 ? node.Across(s, t) : nullptr) {
      // An edge across the node already (closed beyond it, or made at nodes further along that
      // came first): cut there.
      SegmentEdge* before = node.Cut(s, across, t);
      out.push_back({before, ArrivingKey(back), false, true, false});
      out.push_back({across, LeavingKey(back), true, false, false});
      continue;
    }
    bool fromStart = false;
    if (!current) {
      // An area input's piece has its first edge from the node at its start, met before.
      if (s->labels & EdgeLabels::c_AreaEdge) node.Fail();
      current = node.StartAtPieceStart(s);
      fromStart = true;
    }
    if (t >= 1.0) {
      node.Close(current, 1.0);
      out.push_back({current, ArrivingKey(back), false, fromStart, false});
      continue;
    }
    node.Close(current, t);
    out.push_back({current, ArrivingKey(back), false, fromStart, false});
    SegmentEdge* after = node.StartAtNode(s, t);
    out.push_back({after, LeavingKey(back), true, false, true});
  }

  // Exchange sort into descending keys (clockwise); equal keys keep their order.
  const double tolerance = graph.GetTolerance();
  for (size_t i = 0; i + 1 < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j)
      if (ComesBefore(out[j], out[i], entries, tolerance, point)) std::swap(out[i], out[j]);
  KeepSidesOfLinesThatDoNotCrossHere(out, tolerance, point);
  RequireSidesKept(out, tolerance, point);
  RequireCrossingsFound(out, tolerance, point);
}

}  // namespace KOVA

#include "geometry/graph/PolygonSetOperator.h"

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SegmentFace.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/Ring.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"

namespace KOVA {

namespace {

// The limit the boundary walks are given for edges passed over at one node.
constexpr size_t c_WalkEdgeCount = 999999;

void Check(HRESULT hr) {
  if (FAILED(hr)) throw GraphResultError(hr);
}

// The graph's tolerance on the thread while it has none of its own, for the face rebuild.
class GraphToleranceScope {
 public:
  explicit GraphToleranceScope(double tolerance)
      : m_g(GetGlobals()), m_saved(m_g->xyTolerance), m_set(m_g->xyToleranceSet) {
    m_installed = !m_set;
    if (m_installed) {
      m_g->xyTolerance = tolerance;
      m_g->xyToleranceSet = true;
    }
  }
  ~GraphToleranceScope() {
    if (!m_installed) return;
    m_g->xyTolerance = m_saved;
    m_g->xyToleranceSet = m_set;
  }
  GraphToleranceScope(const GraphToleranceScope&) = delete;
  GraphToleranceScope& operator=(const GraphToleranceScope&) = delete;

 private:
  ThreadGlobals* m_g;
  double m_saved;
  bool m_set;
  bool m_installed = false;
};

// A polygon output: its spatial reference and awareness, read once.
struct PolygonTarget {
  ComPtr<IGeometryCollection> rings;
  ComPtr<ISpatialReference> sr;
  LONG awareness = 0;

  explicit PolygonTarget(IPolygon* polygon) {
    ComPtr<IGeometry> identity;
    Check(identity.QueryFrom(polygon));
    Check(rings.QueryFrom(polygon));
    Check(identity->get_SpatialReference(sr.Address()));
    ComPtr<IAttributeAwareness> aware;
    if (SUCCEEDED(aware.QueryFrom(polygon))) Check(aware->get_AttributeAwareness(&awareness));
  }
  uint8_t Awareness() const noexcept { return static_cast<uint8_t>(awareness & PolyCore::c_AwareAll); }

  // The rings as the polygon's content in one step, which is then known simple.
  void Deliver(GraphOutput& out) {
    Check(DeliverStores<Ring, IRing2>(out.Parts(), sr.Get(), awareness, rings.Get()));
    ComPtr<ITopologicalOperator2> topology;
    if (SUCCEEDED(topology.QueryFrom(rings.Get()))) Check(topology->put_IsKnownSimple(VARIANT_TRUE));
  }
};

}  // namespace

void PolygonSetOperator::ExtractIntersection(IPolygon* polygon, IPolyline* polyline, IMultipoint* points) {
  if (polygon) {
    PolygonTarget target(polygon);
    GraphOutput rings(target.Awareness());
    ExtractIntersection(&rings, nullptr, nullptr);
    target.Deliver(rings);
  }
  if (!polyline && !points) return;
  PolylineSetOperator shared(m_graph);
  PrepareSharedParts(shared);
  shared.ExtractIntersection(polyline, points);
}

void PolygonSetOperator::ExtractIntersection(GraphOutput* rings, GraphOutput* lines, std::vector<GraphPoint>* points) {
  auto scope = m_graph.SetActive();
  if (rings) {
    const uint16_t both = static_cast<uint16_t>(m_firstLabel | m_secondLabel);
    for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
      SegmentFace* f = m_graph.Face(i);
      if (f->labels != both) f->flags |= SegmentFace::c_Visited;
    }
    for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
      SegmentFace* f = m_graph.Face(i);
      if (!f->Visited()) EmitIntersectionComponent(f, *rings);
    }
  }
  if (!lines && !points) return;
  PolylineSetOperator shared(m_graph);
  PrepareSharedParts(shared);
  shared.ExtractIntersection(lines, points);
}

void PolygonSetOperator::PrepareSharedParts(PolylineSetOperator& shared) {
  m_graph.ClearVisitedFlag();
  // Points take input 0's attributes, and the chains carry them, when interpolating.
  shared.SetInterpolate(true, m_attributeFlag ? m_attributeMask : 0);
}

void PolygonSetOperator::EmitIntersectionComponent(SegmentFace* face, GraphOutput& rings) {
  EmitIntersectionRing(face, rings, true);
  for (SegmentFace* child = face->firstChild; child; child = child->nextSibling) {
    if (!(child->flags & SegmentFace::c_ColoredRight)) EmitIntersectionRing(child, rings, false);
  }
}

void PolygonSetOperator::EmitIntersectionRing(SegmentFace* face, GraphOutput& rings, bool outer) {
  if (!face->startEdge) return;
  const size_t limit = 2 * m_graph.EdgeCount() + 2;
  const bool onRight = (face->flags & SegmentFace::c_OnRightOfStart) != 0;
  SegmentEdge* start = face->startEdge;
  bool forward = onRight;
  if (!outer) {
    // The hole of the face's parent around the face: the walk starts on an edge of the face with
    // the parent across, against the face's side of it. A face's start edge may lie between it
    // and a sibling in the same hole, whose outline a walk from there would trace instead.
    SegmentFace* parent = face->parent;
    start = nullptr;
    SegmentEdgeIterator walk(face->startEdge, onRight, false, false, c_WalkEdgeCount, false);
    size_t steps = 0;
    bool along = false;
    while (SegmentEdge* e = walk.Next(along)) {
      if (++steps > limit) throw SegmentGraphError("bad topology");
      if ((along ? e->leftFace : e->rightFace) != parent) continue;
      start = e;
      forward = !along;
      break;
    }
    // A face that does not touch its parent (one lying between others in the same hole) bounds
    // no hole of it.
    if (!start) return;
  }
  rings.BeginPart(true);
  PolyCore::EndAttributes carried[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
  SegmentEdgeIterator walk(start, forward, false, false, c_WalkEdgeCount, false);
  size_t steps = 0;
  bool along = false;
  while (SegmentEdge* e = walk.Next(along)) {
    if (++steps > limit) throw SegmentGraphError("bad topology");
    if (SegmentFace* left = along ? e->leftFace : e->rightFace) left->flags |= SegmentFace::c_ColoredRight;
    if (m_attributeFlag) rings.Append(e->EmitSegment(along, carried), carried);
    else rings.Append(e->EmitSegment(along));
  }
}

void PolygonSetOperator::ExtractDifference(IPolygon* polygon) {
  PolygonTarget target(polygon);
  GraphOutput rings(target.Awareness());
  ExtractDifference(rings);
  target.Deliver(rings);
}

void PolygonSetOperator::ExtractDifference(GraphOutput& rings) {
  BasicExtractDifference(true, static_cast<uint8_t>(m_firstLabel | m_secondLabel), m_firstLabel, rings);
}

void PolygonSetOperator::BasicExtractDifference(bool exactKeep, uint8_t clear, uint8_t keep, GraphOutput& rings) {
  auto scope = m_graph.SetActive();
  for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
    SegmentFace* f = m_graph.Face(i);
    if (exactKeep ? f->labels != keep : f->labels == clear) f->SetLabel(0);
  }
  const auto outside = [](const SegmentFace* f) { return !f || f->labels == 0; };
  bool unlinked = false;
  for (size_t i = 0; i < m_graph.EdgeCount(); ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    if (e->Has(EdgeFlags::c_Deleted) || !outside(e->leftFace) || !outside(e->rightFace)) continue;
    e->Unlink();
    unlinked = true;
  }
  if (unlinked) {
    GraphToleranceScope tolerance(m_graph.GetTolerance());
    m_graph.CompressEdgeArray(true);
    // Each side takes the label of the face that lies there now, so that the faces built again
    // read it whole: a side facing a face around its component kept the labels the first build
    // carried over to it, and the relabelling walked only the faces' own rings.
    const auto label = [](const SegmentFace* f) { return static_cast<uint16_t>(f ? f->labels : 0); };
    for (size_t i = 0; i < m_graph.EdgeCount(); ++i) {
      SegmentEdge* e = m_graph.Edge(i);
      e->SetLeftLabels(label(e->leftFace));
      e->SetRightLabels(label(e->rightFace));
    }
    m_graph.DeleteFaces();
    m_graph.BuildFacesFromSideLabels();
  }
  m_graph.MergeYMonotonicEdges();
  // Each kept face as the intersection emits its faces: its own ring, then the outline of each
  // hole around its children once. Faces of one region need not alternate in label with depth
  // (an island of input 0 that touches its hole's ring is a sibling of the hole's face), so the
  // orientation cannot come from the depth; and a face's own walk takes in the faces that touch
  // it at a point, so the holes are the outlines around the children rather than their faces.
  for (size_t i = 0; i < m_graph.FaceCount(); ++i) m_graph.Face(i)->flags &= static_cast<uint8_t>(~SegmentFace::c_ColoredRight);
  for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
    SegmentFace* f = m_graph.Face(i);
    if ((f->labels & keep) == 0 || f->Visited()) continue;
    EmitIntersectionComponent(f, rings);
  }
}

}  // namespace KOVA

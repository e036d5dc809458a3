// Polylines as networks: the simplification that orients, splits and joins parts at their ends
// without planarizing, the structural simplicity test, the boundary, and the checks of cut and
// reshape. Planarizing (the topology engine) and the segment graph behind cut and reshape are
// later collaborators: those answers stay pending after their checks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/polycurves/GraphRoads.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

IGeometry* AsGeometry(EditPolyBase* poly) { return static_cast<IGeometry*>(static_cast<IPolycurve*>(poly)); }

// A segment end as the network compares it: X, Y and the attributes the polyline is aware of.
// definedOnly keeps only those the end holds a value for, so that a missing value matches any.
struct NetworkEnd {
  WKSPoint xy{};
  PointAttributes attributes = PointAttributes::Empty();
};

NetworkEnd EndOf(ISegment* segment, bool to, uint8_t awareness, bool definedOnly) {
  NetworkEnd end;
  if (to)
    segment->QueryWKSToPoint(&end.xy);
  else
    segment->QueryWKSFromPoint(&end.xy);
  if (!awareness) return end;
  _kovaPointAttributes from{c_WKSNaN, c_WKSNaN, 0, 0}, last{c_WKSNaN, c_WKSNaN, 0, 0};
  segment->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &from, &last);
  const _kovaPointAttributes& r = to ? last : from;
  end.attributes = PointAttributes{r.z, r.m, static_cast<int32_t>(r.id), r.awareness};
  LONG aware = awareness & (definedOnly ? end.attributes.DefinedMask() : r.awareness);
  end.attributes.awareness = static_cast<uint8_t>(aware);
  return end;
}

// The points' test of equality: X and Y within the XY tolerance in force (L1), the commonly
// aware attributes within theirs.
bool Matches(const NetworkEnd& a, const NetworkEnd& b) {
  const ThreadGlobals* g = GetGlobals();
  const double d = std::fabs(a.xy.X - b.xy.X) + std::fabs(a.xy.Y - b.xy.Y);
  const bool near = g->xyToleranceSet ? d <= g->xyTolerance : d == 0.0;
  return near && a.attributes.IsEqual(b.attributes);
}

ComPtr<ISegment> SegmentOf(ISegmentCollection* segments, LONG i) {
  ComPtr<ISegment> s;
  segments->get_Segment(i, s.Address());
  return s;
}

LONG CountOf(ISegmentCollection* segments) {
  LONG n = 0;
  if (!segments || FAILED(segments->get_SegmentCount(&n))) return 0;
  return n;
}

// One part end in the merge of parts meeting two by two.
struct MergeMarker {
  ComPtr<IPath> part;  // null once used up by a merge
  bool fromEnd = false;
  NetworkEnd end;
  MergeMarker* twin = nullptr;
};

// The far ends of a merged chain: they hold the merged part and point at each other.
void LinkMarkerPair(MergeMarker* first, MergeMarker* second, IPath* merged) {
  first->part = ComPtr<IPath>(merged);
  first->fromEnd = true;
  second->part = ComPtr<IPath>(merged);
  second->fromEnd = false;
  first->twin = second;
  second->twin = first;
}

}  // namespace

// ---- Simplification -----------------------------------------------------------------------------

bool EditPolyline::SimplifyShortcut() {
  VARIANT_BOOL known = VARIANT_FALSE, empty = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) != S_OK) return false;
  if (get_IsEmpty(&empty) == S_OK) SetEmpty();
  return true;
}

// Planarizing is the topology engine's (EngineRoads.h); without planarize the network
// simplification.
HRESULT EditPolyline::SimplifyEx(VARIANT_BOOL planar) {
  if (SimplifyShortcut()) return S_OK;
  if (!planar) return SimplifyNetwork();
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return PendingAnswer(this, IID_IPolyline3);
  ComPtr<IGeometry> simple;
  const HRESULT hr = roads->Simplify(AsGeometry(this), IID_IPolyline3, simple.Address());
  return FAILED(hr) ? hr : TakeSimpleForm(simple.Get());
}

// Measured polylines keep their crossings: the Ms tell the route apart at them.
HRESULT EditPolyline::Simplify() {
  return SimplifyEx((m_awareness & kovaAttrM) ? VARIANT_FALSE : VARIANT_TRUE);
}

HRESULT EditPolyline::SimplifyNetwork() {
  if (SimplifyShortcut()) return S_OK;
  return vxGuard(this, IID_IPolyline, [&]() -> HRESULT {
    ToleranceScope scope(AsGeometry(this), false, m_awareness, false);
    SnapForNetwork();
    VARIANT_BOOL precise = VARIANT_FALSE;
    double x = 0, y = 0, units = 0;
    if (m_spatialReference && SUCCEEDED(m_spatialReference->HasXYPrecision(&precise)) && precise &&
        SUCCEEDED(m_spatialReference->GetFalseOriginAndUnits(&x, &y, &units)) && units > 0) {
      // Two grid steps: ends the snap left one step apart still meet.
      ThreadGlobals* g = GetGlobals();
      g->xyTolerance = 2.0 / units;
      g->xyToleranceSet = true;
    }
    RemoveDegenerateParts();
    BustParts();
    MergeValenceTwoParts();
    SynchronizeEmptyAttributes();
    SetNetworkSimplified();
    return S_OK;
  });
}

void EditPolyline::SetNetworkSimplified() {
  InvalThis(geometryInvalAll, false);
  m_flags = c_KnownSimple;
  m_definedAttributes = 0;
  m_simpleAttributes = 0;
}

// The shared spatial reference is never moved: other geometries hold it too.
void EditPolyline::SnapForNetwork() {
  ErrorRecordScope quiet;  // the simplification reports nothing
  if (SUCCEEDED(SnapToSpatialReference()) || !m_spatialReference) return;
  double x = 0, y = 0, units = 0;
  if (FAILED(m_spatialReference->GetFalseOriginAndUnits(&x, &y, &units))) return;
  ComPtr<IClone> original, copy;
  if (FAILED(original.QueryFrom(m_spatialReference)) || FAILED(original->Clone(copy.Address()))) return;
  ComPtr<ISpatialReference> moved;
  if (FAILED(moved.QueryFrom(copy.Get()))) return;
  UpdateEnvelope();
  if (FAILED(moved->SetFalseOriginAndUnits(m_envelope.XMin, m_envelope.YMin, units))) return;
  for (LONG p = 0; p < PartCount(); ++p) Part(p)->putref_SpatialReference(moved.Get());
  SnapParts();
  for (LONG p = 0; p < PartCount(); ++p) Part(p)->putref_SpatialReference(m_spatialReference);
}

void EditPolyline::RemoveDegenerateParts() {
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    if (Path* path = dynamic_cast<Path*>(PartImpl(p))) path->RemoveDegenerateSegments();
    VARIANT_BOOL empty = VARIANT_FALSE;
    if (Part(p)->get_IsEmpty(&empty) == S_OK) RemoveGeometries(p, 1);
  }
}

// Each part's chain is made to run one way by reversing single segments; where it still does
// not connect, the part is split. The splits are collected first and applied from the back,
// so the indexes they name stay valid.
void EditPolyline::BustParts() {
  std::vector<std::pair<LONG, LONG>> markers;
  markers.reserve(8);
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    ComPtr<ISegmentCollection> segments = SegmentsOf(Part(p));
    const LONG n = CountOf(segments.Get());
    if (n == 0) {
      markers.emplace_back(p, -1);
      continue;
    }
    bool reversed = false;
    ComPtr<ISegment> first = SegmentOf(segments.Get(), 0);
    NetworkEnd c = EndOf(first.Get(), false, m_awareness, true), d = EndOf(first.Get(), true, m_awareness, true);
    LONG runStart = 0;
    for (LONG j = 1; j < n; ++j) {
      ComPtr<ISegment> previous = SegmentOf(segments.Get(), j - 1), current = SegmentOf(segments.Get(), j);
      if (!previous || !current) continue;
      NetworkEnd a = EndOf(current.Get(), false, m_awareness, true), b = EndOf(current.Get(), true, m_awareness, true);
      bool flipCurrent = false;
      if (!Matches(d, a)) {
        // Only a run's first segment may still be turned: the ones before it are settled.
        const bool opensRun = runStart == j - 1;
        if (opensRun && Matches(c, a)) {
          previous->ReverseOrientation();
          reversed = true;
        } else if (opensRun && Matches(c, b)) {
          previous->ReverseOrientation();
          reversed = flipCurrent = true;
        } else if (Matches(d, b)) {
          flipCurrent = true;
        } else {
          markers.emplace_back(p, j);
          runStart = j;
        }
      }
      if (flipCurrent) {
        reversed = true;
        current->ReverseOrientation();
        std::swap(a, b);
      }
      c = a;
      d = b;
    }
    if (reversed) segments->SegmentsChanged();
  }
  std::sort(markers.begin(), markers.end());
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const auto [p, j] = *it;
    if (j < 0) {
      ReplaceParts(p, 1, 0, nullptr);
      continue;
    }
    ComPtr<ISegmentCollection> segments = SegmentsOf(Part(p));
    const LONG n = CountOf(segments.Get());
    ComPtr<IPath> piece;
    piece.Attach(CreatePart());
    ComPtr<ISegmentCollection> pieceSegments = SegmentsOf(piece.Get());
    if (!segments || !pieceSegments || FAILED(pieceSegments->InsertSegmentCollectionEx(0, j, n - j, segments.Get())))
      continue;
    segments->RemoveSegments(j, n - j, VARIANT_FALSE);
    IGeometry* added[1] = {piece.Get()};
    ReplaceParts(p + 1, 0, 1, added);
  }
}

// Two parts become one where exactly their two ends meet. One sort of all part ends, then one
// pass over the groups of equal ends; each merge hands the merged chain to its two far ends.
void EditPolyline::MergeValenceTwoParts() {
  const LONG n = PartCount();
  if (n < 2) return;
  std::vector<MergeMarker> markers(static_cast<size_t>(n) * 2);
  for (LONG p = 0; p < n; ++p) {
    ComPtr<ISegmentCollection> segments = SegmentsOf(Part(p));
    const LONG count = CountOf(segments.Get());
    ComPtr<ISegment> first = count ? SegmentOf(segments.Get(), 0) : ComPtr<ISegment>();
    ComPtr<ISegment> last = count ? SegmentOf(segments.Get(), count - 1) : ComPtr<ISegment>();
    MergeMarker& from = markers[2 * p];
    MergeMarker& to = markers[2 * p + 1];
    from.part = to.part = ComPtr<IPath>(Part(p));
    from.fromEnd = true;
    to.fromEnd = false;
    if (first) from.end = EndOf(first.Get(), false, m_awareness, false);
    if (last) to.end = EndOf(last.Get(), true, m_awareness, false);
    from.twin = &to;
    to.twin = &from;
  }
  std::vector<MergeMarker*> sorted;
  sorted.reserve(markers.size());
  for (MergeMarker& m : markers) sorted.push_back(&m);
  std::stable_sort(sorted.begin(), sorted.end(), [](const MergeMarker* a, const MergeMarker* b) {
    if (a->end.xy.X != b->end.xy.X) return a->end.xy.X < b->end.xy.X;
    if (a->end.xy.Y != b->end.xy.Y) return a->end.xy.Y < b->end.xy.Y;
    return a->end.attributes.Compare(b->end.attributes, true) < 0;
  });
  for (size_t i = 0; i < sorted.size();) {
    size_t k = i + 1;
    while (k < sorted.size() && sorted[k]->end.xy.X == sorted[i]->end.xy.X &&
           sorted[k]->end.xy.Y == sorted[i]->end.xy.Y && sorted[k]->end.attributes.IsEqual(sorted[i]->end.attributes))
      ++k;
    MergeMarker* m1 = sorted[i];
    MergeMarker* m2 = sorted[i + 1 < sorted.size() ? i + 1 : i];
    const bool pair = k - i == 2 && m1->part && m2->part && m1->part.Get() != m2->part.Get();
    i = k;
    if (!pair) continue;
    // The receiving part, the one appended, and which far end starts the merged chain.
    IPath* receiver = m1->part.Get();
    IPath* appended = m2->part.Get();
    MergeMarker* start = m1->twin;
    MergeMarker* finish = m2->twin;
    if (m1->fromEnd && m2->fromEnd) {
      receiver->ReverseOrientation();
    } else if (m1->fromEnd) {
      std::swap(receiver, appended);
      std::swap(start, finish);
    } else if (!m2->fromEnd) {
      appended->ReverseOrientation();
    }
    ComPtr<ISegmentCollection> into = SegmentsOf(receiver), from = SegmentsOf(appended);
    if (!into || !from || FAILED(into->AddSegmentCollection(from.Get()))) continue;
    ComPtr<IPath> merged(receiver);
    LinkMarkerPair(start, finish, merged.Get());
    m1->part = ComPtr<IPath>();
    m2->part = ComPtr<IPath>();
  }
  // A merged part takes the place of the part that owns its start.
  std::vector<IPath*> kept;
  for (MergeMarker& m : markers)
    if (m.part && m.fromEnd) kept.push_back(m.part.Get());
  ReplaceAllParts(static_cast<LONG>(kept.size()), kept.data());
  InvalThis(geometryInvalAll, true);
}

// ---- Simplicity ---------------------------------------------------------------------------------

HRESULT EditPolyline::get_IsSimple(VARIANT_BOOL* simple) { return get_IsSimpleEx(nullptr, simple); }

// What the parts' structure tells is answered here; whether the lines cross, the topology
// engine.
HRESULT EditPolyline::get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  kovaNonSimpleReasonEnum local = static_cast<kovaNonSimpleReasonEnum>(0);
  if (!reason) reason = &local;
  *reason = static_cast<kovaNonSimpleReasonEnum>(0);
  if (get_IsKnownSimple(simple) == S_OK) return S_OK;
  m_flags &= static_cast<uint16_t>(~c_KnownSimple);
  *simple = VARIANT_FALSE;
  UpdateEnvelope();
  return vxGuard(this, IID_ITopologicalOperator3, [&]() -> HRESULT {
    ToleranceScope scope(AsGeometry(this), true, m_awareness, false);
    const LONG structural = ValidateSegmentOrientationAndConnectivity(GetGlobals()->xyTolerance);
    if (structural != 0) {
      *reason = static_cast<kovaNonSimpleReasonEnum>(structural);
      return S_FALSE;
    }
    ITopologyEngineOperations* roads = g_EngineOperations();
    if (!roads) return PendingAnswer(this, IID_ITopologicalOperator3);
    return roads->IsSimple(AsGeometry(this), IID_ITopologicalOperator3, reason, simple);
  });
}

// ---- Cut and reshape ----------------------------------------------------------------------------

HRESULT EditPolyline::UnitedExtent(IGeometry* other) {
  ComPtr<IEnvelope> mine, theirs;
  mine.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
  theirs.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
  HRESULT hr = QueryEnvelope(mine.Get());
  if (SUCCEEDED(hr)) hr = other->QueryEnvelope(theirs.Get());
  if (SUCCEEDED(hr)) hr = mine->Union(theirs.Get());
  return hr;
}

HRESULT EditPolyline::BasicCut(bool touchCut, IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  if (!cutter || !left || !right) return E_POINTER;
  *left = *right = nullptr;
  ComPtr<IUnknown> self, other;
  self.QueryFrom(AsGeometry(this));
  other.QueryFrom(cutter);
  if (self.Get() == other.Get()) return Error(E_INVALIDARG, c_msgCutBySelf, 0, IID_ITopologicalOperator);
  VARIANT_BOOL known = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) != S_OK) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  ComPtr<ITopologicalOperator> cutterTopology;
  if (SUCCEEDED(cutterTopology.QueryFrom(cutter)) && cutterTopology->get_IsKnownSimple(&known) == S_FALSE)
    return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    HRESULT hr = UnitedExtent(cutter);
    if (FAILED(hr)) return hr;
    ComPtr<ISegmentGraphOperations> roads;
    ComPtr<IPolyline> self;
    if (FAILED(hr = g_GraphOperations(roads))) return hr;
    if (FAILED(hr = QueryInterface(IID_IPolyline, self.VoidAddress()))) return hr;
    return roads->CutPolyline(self.Get(), cutter, touchCut ? VARIANT_TRUE : VARIANT_FALSE, left, right);
  });
}

HRESULT EditPolyline::Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  return BasicCut(false, cutter, left, right);
}

HRESULT EditPolyline::TouchCut(IPolyline* cutter, IGeometry** left, IGeometry** right) {
  return BasicCut(true, cutter, left, right);
}

HRESULT EditPolyline::Reshape(IPath* reshapePath, VARIANT_BOOL* reshaped) {
  return ReshapeEx(reshapePath, VARIANT_TRUE, reshaped);
}

HRESULT EditPolyline::ReshapeEx(IPath* reshapePath, VARIANT_BOOL interpolate, VARIANT_BOOL* reshaped) {
  if (!reshapePath || !reshaped) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (get_IsEmpty(&empty) == S_OK) return S_OK;
  return vxGuard(this, IID_IPolyline4, [&]() -> HRESULT {
    HRESULT hr = UnitedExtent(reshapePath);
    if (FAILED(hr)) return hr;
    ComPtr<ISegmentGraphOperations> roads;
    ComPtr<IPolyline> self;
    if (FAILED(hr = g_GraphOperations(roads))) return hr;
    if (FAILED(hr = QueryInterface(IID_IPolyline, self.VoidAddress()))) return hr;
    return roads->ReshapePolyline(self.Get(), reshapePath, interpolate != 0 ? VARIANT_TRUE : VARIANT_FALSE, reshaped);
  });
}

// ---- Boundary -----------------------------------------------------------------------------------

HRESULT EditPolyline::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  VARIANT_BOOL known = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) != S_OK) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    std::vector<BoundaryEnd> ends;
    ends.reserve(static_cast<size_t>(PartCount()) * 2);
    ComPtr<IPoint> end;
    end.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    ComPtr<IPointAttributes> values;
    values.QueryFrom(end.Get());
    for (LONG p = 0; p < PartCount(); ++p) {
      if (PartPointCount(p) == 0) continue;
      for (bool to : {false, true}) {
        HRESULT hr = to ? Part(p)->QueryToPoint(end.Get()) : Part(p)->QueryFromPoint(end.Get());
        if (FAILED(hr)) return hr;
        BoundaryEnd e{{c_WKSNaN, c_WKSNaN}, c_WKSNaN, c_WKSNaN, 0};
        end->QueryCoords(&e.xy.X, &e.xy.Y);
        _kovaPointAttributes r{c_WKSNaN, c_WKSNaN, 0, 0};
        if (values) values->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &r);
        e.z = r.z;
        e.m = r.m;
        e.id = r.id;
        ends.push_back(e);
      }
    }
    return BoundaryOfEnds(static_cast<LONG>(ends.size()), ends.data(), m_awareness, m_spatialReference, boundary);
  });
}

namespace {

template <class T>
void Put(std::vector<BYTE>& out, T v) {
  const size_t at = out.size();
  out.resize(at + sizeof v);
  std::memcpy(out.data() + at, &v, sizeof v);
}

// The range of the values that are not NaN (NaN, NaN when there is none).
void PutRange(std::vector<BYTE>& out, const std::vector<double>& values) {
  double lo = c_WKSNaN, hi = c_WKSNaN;
  for (double v : values) {
    if (std::isnan(v)) continue;
    if (!(v >= lo)) lo = v;
    if (!(v <= hi)) hi = v;
  }
  Put(out, lo);
  Put(out, hi);
}

}  // namespace

// The ends go into the multipoint through its shape buffer; its simplification then also
// merges ends within the tolerance.
HRESULT EditPolyline::BoundaryOfEnds(LONG count, BoundaryEnd* ends, uint8_t awareness, ISpatialReference* sr,
                                     IGeometry** boundary) {
  ComPtr<IGeometry> multipoint;
  multipoint.Attach(static_cast<IGeometry5*>(new Multipoint(static_cast<IUnknown*>(nullptr))));
  multipoint->putref_SpatialReference(sr);
  std::vector<BoundaryEnd> at(ends, ends + count);
  // NaN coordinates after every number: as equal to everything they would break the sort
  // and could part two equal ends.
  auto before = [](const BoundaryEnd& a, const BoundaryEnd& b) { return WKS::LessXYNaNLast(a.xy, b.xy); };
  auto same = [](const BoundaryEnd& a, const BoundaryEnd& b) { return a.xy.X == b.xy.X && a.xy.Y == b.xy.Y; };
  std::stable_sort(at.begin(), at.end(), before);
  at.erase(std::unique(at.begin(), at.end(), same), at.end());
  if (!at.empty()) {
    const bool z = awareness & kovaAttrZ, m = awareness & kovaAttrM, id = awareness & kovaAttrPointID;
    const uint32_t type = static_cast<uint32_t>(kovaShapeGeneralMultipoint) | (z ? ShapePolyBase::c_ZBit : 0u) |
                          (m ? ShapePolyBase::c_MBit : 0u) | (id ? ShapePolyBase::c_IDBit : 0u);
    std::vector<WKSPoint> points;
    for (const BoundaryEnd& e : at) points.push_back(e.xy);
    const WKSEnvelope box = WKS::EnvelopeOf(static_cast<long>(points.size()), points.data());
    std::vector<BYTE> buffer;
    Put(buffer, type);
    for (double v : {box.XMin, box.YMin, box.XMax, box.YMax}) Put(buffer, v);
    Put(buffer, static_cast<int32_t>(at.size()));
    for (const WKSPoint& p : points) Put(buffer, p.X), Put(buffer, p.Y);
    for (double BoundaryEnd::*field : {&BoundaryEnd::z, &BoundaryEnd::m}) {
      if (field == &BoundaryEnd::z ? !z : !m) continue;
      std::vector<double> picked;
      for (const BoundaryEnd& e : at) picked.push_back(e.*field);
      PutRange(buffer, picked);
      for (double v : picked) Put(buffer, v);
    }
    if (id)
      for (const BoundaryEnd& e : at) Put(buffer, static_cast<int32_t>(e.id));
    ComPtr<IKOVAShape2> shape;
    HRESULT hr = shape.QueryFrom(multipoint.Get());
    LONG size = static_cast<LONG>(buffer.size());
    if (SUCCEEDED(hr)) hr = shape->ImportFromKOVAShapeEx(0, &size, buffer.data());
    if (FAILED(hr)) return hr;
    ComPtr<ITopologicalOperator> topo;
    if (SUCCEEDED(hr = topo.QueryFrom(multipoint.Get()))) {
      ErrorRecordScope keep;  // a multipoint that cannot simplify yet holds the exact ends
      hr = topo->Simplify();
      if (hr != E_NOTIMPL) keep.Finish(hr);
    }
    if (FAILED(hr) && hr != E_NOTIMPL) return hr;
  }
  *boundary = multipoint.Detach();
  return S_OK;
}

}  // namespace KOVA

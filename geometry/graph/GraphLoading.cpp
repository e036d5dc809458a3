// Loading inputs into the segment graph: every segment read once as a value, short runs merged,
// each segment cut into y-monotone pieces, and each piece queued as a start event of the sweep.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/InputReading.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

using PolyCore::PartView;
using PolyCore::PolyView;
using PolyCore::SpecialView;
using PartSegment = SegmentGraph::PartSegment;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The most pieces a y-monotone split gives (the Bezier curve's room; the arcs' is smaller).
constexpr int c_PieceRoom = BezierCurveImpl::c_YMonotonicRoom;
static_assert(ArcImpl::c_YMonotonicRoom <= c_PieceRoom && EllipticArcImpl::c_YMonotonicRoom <= c_PieceRoom);

// ---- reading values ----------------------------------------------------------------------------

// Calls f(i, special) for each segment of the part, special null for a plain line.
template <class F>
void ForEachSegment(const PartView& part, F&& f) {
  int32_t k = 0;
  for (int32_t i = 0; i < part.segments; ++i) {
    while (k < part.specialCount && part.specials[k].index < i) ++k;
    f(i, k < part.specialCount && part.specials[k].index == i ? &part.specials[k] : nullptr);
  }
}

SegmentValue ValueAt(const PartView& part, int32_t i, const SpecialView* s) {
  if (!s) return Ends{part.From(static_cast<size_t>(i)), part.To(static_cast<size_t>(i))};
  switch (s->kind) {
    case SegKind::Arc: return *static_cast<const ArcImpl*>(s->value);
    case SegKind::Bezier: return *static_cast<const BezierCurveImpl*>(s->value);
    case SegKind::Elliptic: return *static_cast<const EllipticArcImpl*>(s->value);
    case SegKind::Line: break;
  }
  return s->ends;
}

WKSEnvelope CurveBox(const SpecialView& s) {
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl a = *static_cast<const ArcImpl*>(s.value);
      return a.Envelope();
    }
    case SegKind::Bezier: return static_cast<const BezierCurveImpl*>(s.value)->Envelope();
    case SegKind::Elliptic: return static_cast<const EllipticArcImpl*>(s.value)->Envelope(false);
    case SegKind::Line: break;
  }
  return {s.ends.from.X, s.ends.from.Y, s.ends.to.X, s.ends.to.Y};
}

// A coordinate that is not a number would queue events the sweep cannot order: the whole input
// is refused before any of it is recorded. So is a curve the view holds no value of.
void RefuseUnloadable(const PolyView& input) {
  for (int32_t p = 0; p < input.partCount; ++p) {
    const PartView& part = input.parts[p];
    ForEachSegment(part, [&](int32_t i, const SpecialView* s) {
      const Ends e = s ? s->ends : Ends{part.From(static_cast<size_t>(i)), part.To(static_cast<size_t>(i))};
      if (!Finite(e.from) || !Finite(e.to)) throw GraphResultError(VX_E_PLANARIZE_FAILED);
      if (!s || s->kind == SegKind::Line) return;
      if (!s->value) throw SegmentGraphError("a curve without a value");
      const WKSEnvelope box = CurveBox(*s);
      if (!std::isfinite(box.XMin) || !std::isfinite(box.YMin) || !std::isfinite(box.XMax) ||
          !std::isfinite(box.YMax))
        throw GraphResultError(VX_E_PLANARIZE_FAILED);
    });
  }
}

// ---- the y-monotone split on values ----------------------------------------------------------

struct Pieces {
  int count = 0;
  SegmentValue piece[c_PieceRoom];
  bool reversed[c_PieceRoom] = {};
  // What each piece was cut from: -1 the whole segment, k >= 0 the simple sub-curve k of a
  // Bezier curve that crosses itself, anything else nothing.
  int source[c_PieceRoom] = {};
  BezierCurveImpl simple[3];
};

// The pieces as the segment classes' SplitYMonotonicEx gives them: one piece is the segment
// itself, turned where it runs against the sweep.
void SplitYMonotonic(const SegmentValue& value, Pieces& out) {
  switch (KindOf(value)) {
    case SegKind::Line: {
      const Ends& e = std::get<Ends>(value);
      out.count = 1;
      out.reversed[0] = g_LineRunsAgainstSweep(e);
      out.piece[0] = out.reversed[0] ? Ends{e.to, e.from} : e;
      return;
    }
    case SegKind::Arc: {
      ArcImpl arc = std::get<ArcImpl>(value);
      ArcImpl parts[ArcImpl::c_YMonotonicRoom];
      bool turned[ArcImpl::c_YMonotonicRoom] = {};
      double bounds[ArcImpl::c_YMonotonicRoom + 1];
      const int n = arc.SplitYMonotonic(parts, turned, bounds);
      // Handed out as from -> first cut, last cut -> to, then the piece between the cuts.
      const int order[3] = {0, n - 1, 1};
      for (int i = 0; i < n; ++i) {
        out.piece[i] = parts[order[i]];
        out.reversed[i] = turned[order[i]];
        out.source[i] = -1;
      }
      out.count = n;
      return;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& curve = std::get<BezierCurveImpl>(value);
      BezierCurveImpl parts[BezierCurveImpl::c_YMonotonicRoom];
      bool turned[BezierCurveImpl::c_YMonotonicRoom] = {};
      int source[BezierCurveImpl::c_YMonotonicRoom];
      const int n = curve.IsEmpty() ? 1 : curve.SplitYMonotonic(parts, turned, source, out.simple);
      if (n < 2) {
        BezierCurveImpl whole = curve;
        if (turned[0]) whole.ReverseOrientation();
        out.piece[0] = whole;
        out.reversed[0] = turned[0];
        out.count = 1;
        return;
      }
      for (int i = 0; i < n; ++i) {
        out.piece[i] = parts[i];
        out.reversed[i] = turned[i];
        out.source[i] = source[i];
      }
      out.count = n;
      return;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& arc = std::get<EllipticArcImpl>(value);
      EllipticArcImpl parts[EllipticArcImpl::c_YMonotonicRoom];
      bool turned[EllipticArcImpl::c_YMonotonicRoom] = {};
      // A point arc has nothing to sweep; a split that cannot be made gives nothing either.
      const LONG n = arc.SplitYMonotonic(parts, turned);
      out.count = n > 0 ? static_cast<int>(n) : 0;
      for (int i = 0; i < out.count; ++i) {
        out.piece[i] = parts[i];
        out.reversed[i] = turned[i];
        out.source[i] = -1;
      }
      return;
    }
  }
}

double StartAngle(const SegmentValue& first) {
  WKSPoint a{}, b{};
  g_SegmentTangent(RefOf(first), 0, 1.0, a, b);
  const double angle = std::atan2(b.Y - a.Y, b.X - a.X);
  // A segment without a direction there (a point) starts along the x axis.
  if (!std::isfinite(angle)) return 0;
  return angle == -std::numbers::pi ? std::numbers::pi : angle;
}

// ---- reading inputs at the edge -----------------------------------------------------------------


// A part store's view, when every segment of it has a value. Another maker's segment has none:
// the store holds it as a line whatever it is, so only its own shape buffer tells.
bool ReadStore(const PolyCore::PartStore& store, InputReading& r) {
  auto scratch = std::make_unique<PolyCore::ViewScratch>();
  const PartView view = store.View(*scratch);
  for (int32_t k = 0; k < view.specialCount; ++k) {
    const SpecialView& s = view.specials[k];
    if (s.foreign || (s.kind != SegKind::Line && !s.value)) return false;
  }
  r.scratch.push_back(std::move(scratch));
  r.parts.push_back(view);
  return true;
}

// The library's own polyline or polygon in place: shape mode through its shape view, edit mode
// through its parts' stores. False where a part is not the library's own or holds a curve of
// another maker.
bool ReadOwn(PolyBase& g, InputReading& r) {
  if (ShapePolyBase* s = g.Shape()) {
    s->BuildView(r.shape);
    r.poly = r.shape.Poly();
    return true;
  }
  EditPolyBase* edit = g.Representation() ? g.Representation()->AsEdit() : nullptr;
  if (!edit) return false;
  const LONG n = edit->PartCount();
  r.parts.reserve(static_cast<size_t>(n));
  for (LONG k = 0; k < n; ++k) {
    const PathBase* path = edit->PartImpl(k);
    if (!path || !ReadStore(path->Store(), r)) {
      r.parts.clear();
      r.scratch.clear();
      return false;
    }
  }
  r.poly.parts = r.parts.data();
  r.poly.partCount = static_cast<int32_t>(r.parts.size());
  r.poly.awareness = edit->Awareness();
  return true;
}

void Check(HRESULT hr) {
  if (FAILED(hr)) throw GraphResultError(hr);
}

// Any maker's polyline or polygon: the library's own read in place where it can be, any other
// exported once as a shape buffer and read back by the shape representation's checked reader.
void ReadPolycurve(IGeometry* g, bool polygon, InputReading& r) {
  if (PolyBase* own = PolyBase::OwnOf(g); own && ReadOwn(*own, r)) return;
  ComPtr<IKOVAShape2> out;
  Check(out.QueryFrom(g));
  LONG size = 0;
  Check(out->get_KOVAShapeSizeEx2(0, &size));
  std::vector<BYTE> bytes(static_cast<size_t>(size > 0 ? size : 0));
  Check(out->ExportToKOVAShapeEx2(0, &size, bytes.data()));
  // Another maker's exporter reports what it wrote; the reader below takes that length as the
  // buffer's, so it must not claim more than the room it was given.
  if (size < 0 || static_cast<size_t>(size) > bytes.size()) throw GraphResultError(E_UNEXPECTED);
  PolyBase* copy = polygon ? static_cast<PolyBase*>(new Polygon(static_cast<IUnknown*>(nullptr))) : new Polyline(static_cast<IUnknown*>(nullptr));
  r.holder.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(copy)));
  ComPtr<IKOVAShape2> in;
  Check(in.QueryFrom(r.holder.Get()));
  Check(in->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, bytes.data()));
  ShapePolyBase* s = copy->Shape();
  if (!s) throw GraphResultError(E_UNEXPECTED);
  s->BuildView(r.shape);
  r.poly = r.shape.Poly();
}

// A path or ring: the library's own read from its store; any other, or one holding another
// maker's curve, taken into a polyline or polygon of the library's own and read from there.
void ReadPart(IGeometry* g, bool ring, InputReading& r) {
  if (const PathBase* own = PathBase::OwnOf(g); own && ReadStore(own->Store(), r)) {
    r.poly.parts = r.parts.data();
    r.poly.partCount = 1;
    r.poly.awareness = own->Store().Awareness();
    return;
  }
  PolyBase* whole = ring ? static_cast<PolyBase*>(new Polygon(static_cast<IUnknown*>(nullptr))) : new Polyline(static_cast<IUnknown*>(nullptr));
  ComPtr<IUnknown> holder;
  holder.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(whole)));
  ComPtr<IGeometry> face;
  Check(face.QueryFrom(holder.Get()));
  // A polycurve gives the parts it takes its own spatial reference and awareness: with the
  // part's own, taking it changes nothing of the caller's part, and its attributes are read.
  ComPtr<ISpatialReference> sr;
  Check(g->get_SpatialReference(sr.Address()));
  if (sr) Check(face->putref_SpatialReference(sr.Get()));
  ComPtr<IAttributeAwareness> partAware;
  LONG awareness = 0;
  if (SUCCEEDED(partAware.QueryFrom(g)) && SUCCEEDED(partAware->get_AttributeAwareness(&awareness))) {
    ComPtr<IAttributeAwareness> wholeAware;
    Check(wholeAware.QueryFrom(holder.Get()));
    Check(wholeAware->put_AttributeAwareness(awareness));
  }
  ComPtr<IGeometryCollection> parts;
  Check(parts.QueryFrom(holder.Get()));
  Check(parts->AddGeometry(g, nullptr, nullptr));
  ReadPolycurve(face.Get(), ring, r);
  if (!r.holder) r.holder = holder;
}

}  // namespace

void g_ReadPolycurveValues(IGeometry* polycurve, bool polygon, InputReading& reading) {
  ReadPolycurve(polycurve, polygon, reading);
}

// ---- loading ---------------------------------------------------------------------------------------

namespace {

void RequireReady(SegmentGraph& graph) {
  if (!graph.Events()) throw SegmentGraphError("the graph is not preflighted");
  // A tolerance that is not a number would put the start events nowhere.
  if (!(graph.GetTolerance() >= 0) || !std::isfinite(graph.GetTolerance()))
    throw SegmentGraphError("the graph has no tolerance");
}

}  // namespace

size_t SegmentGraph::Load(const PolyView& input, InputKind kind, bool isArea, const void* owner) {
  RequireReady(*this);
  const bool segments =
      kind == InputKind::Polyline || kind == InputKind::Polygon || kind == InputKind::Path || kind == InputKind::Ring;
  if (segments) RefuseUnloadable(input);
  GraphScope scope(*this);
  if (isArea) m_is2D = true;
  const uint32_t label = m_labelBit;
  const size_t index = AddInput(owner);
  m_inputs[index].awareness = input.awareness;
  if (kind == InputKind::Polyline || kind == InputKind::Path) m_is1D = true;
  const bool markers = m_ownership == Ownership::Inputs;
  if (kind == InputKind::Polyline || kind == InputKind::Polygon) {
    for (int32_t p = 0; p < input.partCount; ++p) {
      m_partIndex = p;
      LoadSegments(input.parts[p], isArea, true, label, index, markers, input.awareness);
    }
  } else if (segments && input.partCount > 0) {
    LoadSegments(input.parts[0], isArea, true, label, index, markers, input.awareness);
  }
  return index;
}

size_t SegmentGraph::LoadEnvelope(const WKSEnvelope& box, const void* owner) {
  RequireReady(*this);
  const bool empty = std::isnan(box.XMin) || std::isnan(box.YMin) || std::isnan(box.XMax) || std::isnan(box.YMax) ||
                     box.XMin > box.XMax || box.YMin > box.YMax;
  if (!empty && !(std::isfinite(box.XMin) && std::isfinite(box.YMin) && std::isfinite(box.XMax) &&
                  std::isfinite(box.YMax)))
    throw GraphResultError(VX_E_PLANARIZE_FAILED);
  GraphScope scope(*this);
  const uint32_t label = m_labelBit;
  const size_t index = AddInput(owner);
  if (empty) return index;
  const WKSPoint ll{box.XMin, box.YMin}, ul{box.XMin, box.YMax}, ur{box.XMax, box.YMax}, lr{box.XMax, box.YMin};
  std::vector<PartSegment> sides{{Ends{ll, ul}, 0}, {Ends{ul, ur}, 1}, {Ends{ur, lr}, 2}, {Ends{lr, ll}, 3}};
  // Always an area, inside on the right; its turned sides are always marked.
  LoadSegments(sides, true, true, label, index, true);
  return index;
}

size_t SegmentGraph::Load(IGeometry* input, bool isArea) {
  if (!input) throw SegmentGraphError("no input");
  ComPtr<IGeometry> identity;
  Check(identity.QueryFrom(input));
  kovaGeometryType type = kovaGeometryNull;
  Check(identity->get_GeometryType(&type));
  InputReading r;
  switch (type) {
    case kovaGeometryPolyline:
    case kovaGeometryPolygon:
      ReadPolycurve(identity.Get(), type == kovaGeometryPolygon, r);
      return Load(r.poly, type == kovaGeometryPolygon ? InputKind::Polygon : InputKind::Polyline, isArea,
                  identity.Get());
    case kovaGeometryPath:
    case kovaGeometryRing:
      ReadPart(identity.Get(), type == kovaGeometryRing, r);
      return Load(r.poly, type == kovaGeometryRing ? InputKind::Ring : InputKind::Path, isArea, identity.Get());
    case kovaGeometryEnvelope: {
      ComPtr<IEnvelope> envelope;
      Check(envelope.QueryFrom(identity.Get()));
      WKSEnvelope box{NAN, NAN, NAN, NAN};
      VARIANT_BOOL empty = VARIANT_TRUE;
      if (envelope->get_IsEmpty(&empty) != S_OK)
        Check(envelope->QueryCoords(&box.XMin, &box.YMin, &box.XMax, &box.YMax));
      const size_t index = LoadEnvelope(box, identity.Get());
      if (isArea) m_is2D = true;
      return index;
    }
    default: return Load(PolyView{}, InputKind::Other, isArea, identity.Get());
  }
}

void SegmentGraph::ReadPartSegments(const PartView& part, uint8_t awareness, std::vector<PartSegment>& segments,
                            std::vector<PolyCore::EndAttributes>& attributes) {
  segments.clear();
  attributes.clear();
  if (part.segments <= 0) return;
  segments.reserve(static_cast<size_t>(part.segments));
  ForEachSegment(part, [&](int32_t i, const SpecialView* s) { segments.push_back({ValueAt(part, i, s), i}); });
  // The ends' attributes as the part holds them, read only for an input aware of some; the
  // records take them from here.
  if (awareness & PolyCore::c_AwareAll) {
    attributes.resize(2 * segments.size());
    ForEachSegment(part, [&](int32_t i, const SpecialView* s) {
      PolyCore::EndAttributes* at = &attributes[2 * static_cast<size_t>(i)];
      if (s) {
        at[0] = s->attrs[0];
        at[1] = s->attrs[1];
      } else {
        PolyCore::LineAttributesAt(part, static_cast<size_t>(i), at);
      }
      segments[static_cast<size_t>(i)].fromAttributes = at;
      segments[static_cast<size_t>(i)].toAttributes = at + 1;
    });
  }
}

void SegmentGraph::LoadSegments(const PartView& part, bool isArea, bool areaOnRight, uint32_t label, size_t input,
                                bool markers, uint8_t awareness) {
  if (part.segments <= 0) return;
  std::vector<PartSegment> segments;
  std::vector<PolyCore::EndAttributes> attributes;
  ReadPartSegments(part, awareness, segments, attributes);
  LoadSegments(segments, isArea, areaOnRight, label, input, markers, awareness);
}

const GraphAttributes* SegmentGraph::KeepAttributes(const GraphAttributes& attributes) {
  return new (m_arena.Allocate(sizeof(GraphAttributes), alignof(GraphAttributes))) GraphAttributes(attributes);
}

GraphSegment* SegmentGraph::AddStretch(const SegmentValue& value, const GraphSegment& from) {
  GraphSegment* s = AddSegment(value, from.input, from.part, from.index, from.reversed, from.parent);
  if (from.attributes) s->attributes = KeepAttributes(StretchAttributes(from, *s));
  return s;
}

void SegmentGraph::LoadSegments(std::vector<PartSegment>& segments, bool isArea, bool areaOnRight, uint32_t label,
                                size_t input, bool markers, uint8_t awareness) {
  if (segments.empty()) return;
  RequireReady(*this);
  GraphScope scope(*this);
  // The root stands on the part's first segment as it is before any merge takes it away.
  const SegmentValue first = segments.front().value;
  if (MergeShortSegments(segments) && (m_planarizeMode & 1)) m_halted = true;
  const size_t rootAt = m_roots.size();
  if (!isArea) {
    const SegmentValue& start = segments.empty() ? first : segments.front().value;
    GraphRoot root;
    root.start = EndsOf(RefOf(start)).from;
    root.startAngle = StartAngle(start);
    root.part = m_partIndex;
    root.label = label;
    m_roots.push_back(root);
  }
  const uint32_t L = label & EdgeLabels::c_MaskBits;
  const uint32_t edgeLabels = L << EdgeLabels::c_EdgeShift;
  const double lowered = 2 * m_tolerance;
  const uint32_t owner = input == c_NoInput ? static_cast<uint32_t>(c_NoInput) : static_cast<uint32_t>(input);
  // Attributes go with the records only from an input aware of some; the pieces of a split
  // take their parents', interpolated.
  const uint8_t aware = static_cast<uint8_t>(awareness & PolyCore::c_AwareAll);
  const auto attributesOf = [&](const PartSegment& s, bool turned) -> const GraphAttributes* {
    if (!aware || !s.fromAttributes || !s.toAttributes) return nullptr;
    const PolyCore::EndAttributes& a = turned ? *s.toAttributes : *s.fromAttributes;
    const PolyCore::EndAttributes& b = turned ? *s.fromAttributes : *s.toAttributes;
    return KeepAttributes(GraphAttributes{{a, b}, aware});
  };
  const auto cutFrom = [&](GraphSegment* piece, const GraphSegment* host) {
    if (host && host->attributes) piece->attributes = KeepAttributes(StretchAttributes(*host, *piece));
    return piece;
  };
  Pieces pieces;
  for (size_t k = 0; k < segments.size(); ++k) {
    const PartSegment& s = segments[k];
    pieces.count = 0;  // the split writes every field of the pieces it reports
    SplitYMonotonic(s.value, pieces);
    const GraphSegment* records[c_PieceRoom] = {};
    const GraphSegment* parents[c_PieceRoom] = {};
    const GraphSegment* whole = nullptr;
    if (pieces.count == 1) {
      GraphSegment* one = AddSegment(pieces.piece[0], owner, m_partIndex, s.index, pieces.reversed[0], nullptr);
      one->attributes = attributesOf(s, pieces.reversed[0]);
      whole = records[0] = one;
      // The input's segment itself, turned: the input is marked so that its caller can turn
      // back what it makes of it.
      if (pieces.reversed[0] && markers && input != c_NoInput) AddReorientationMarker(input, records[0]);
    } else if (pieces.count > 1) {
      SetSplitPieces();
      GraphSegment* unsplit = AddSegment(s.value, owner, m_partIndex, s.index, false, nullptr);
      unsplit->attributes = attributesOf(s, false);
      whole = unsplit;
      const GraphSegment* simple[3] = {};
      for (int j = 0; j < pieces.count; ++j) {
        const int from = pieces.source[j];
        if (from == -1) {
          parents[j] = whole;
        } else if (from >= 0 && from < 3) {
          if (!simple[from])
            simple[from] =
                cutFrom(AddSegment(pieces.simple[from], owner, m_partIndex, s.index, false, whole), whole);
          parents[j] = simple[from];
        }
        records[j] =
            cutFrom(AddSegment(pieces.piece[j], owner, m_partIndex, s.index, pieces.reversed[j], parents[j]),
                    parents[j]);
      }
    }
    if (k == 0 && !isArea) m_roots[rootAt].firstSegment = whole;
    for (int j = 0; j < pieces.count; ++j) {
      bool reversed = pieces.reversed[j];
      if (!areaOnRight) reversed = !reversed;
      uint32_t labels = edgeLabels;
      if (isArea)
        labels |= (reversed ? L << EdgeLabels::c_LeftShift : L << EdgeLabels::c_RightShift) | EdgeLabels::c_AreaEdge;
      else
        labels |= EdgeLabels::c_LineEdge;
      auto* e = new FromEvent();
      e->kind = 1;
      e->point = records[j]->ends.from;
      e->point.X -= lowered;
      e->labels = labels;
      e->segment = records[j];
      e->parent = parents[j];
      m_events->Insert(e);
    }
  }
}

bool SegmentGraph::MergeShortSegments(std::vector<PartSegment>& segments) const {
  const size_t n = segments.size();
  if (n == 0) return false;
  const double S = GetGlobals()->shortSegmentLength;
  const double T = m_tolerance;
  const auto from = [&](size_t i) { return EndsOf(RefOf(segments[i].value)).from; };
  const auto to = [&](size_t i) { return EndsOf(RefOf(segments[i].value)).to; };
  const auto gap = [](const WKSPoint& a, const WKSPoint& b) { return WKS::Norm(WKS::Sub(a, b), 0); };
  std::vector<char> gone(n, 0);
  bool anyShort = false, open = false, closedStart = false;
  size_t r = 0, pred = 0;
  WKSPoint P0{};
  for (size_t i = 0; i < n; ++i) {
    const bool isShort = g_IsShort(RefOf(segments[i].value));
    if (isShort) {
      anyShort = true;
      if (!open) {
        open = true;
        r = i;
        P0 = from(i);
        pred = i == 0 ? n - 1 : i - 1;  // the part is taken as closed
        closedStart = gap(to(pred), P0) <= T;
      } else if (const WKSPoint E = to(i); gap(E, P0) > S) {
        // The run strays too far from its start to shrink to a node: one line across it, with
        // the attributes of the run's two ends.
        for (size_t j = r; j < i; ++j) gone[j] = 1;
        segments[i].value = Ends{P0, E};
        segments[i].fromAttributes = segments[r].fromAttributes;
        open = false;
        continue;
      }
    }
    if (!open || (isShort && i + 1 < n)) continue;
    // The run ends here: before the first segment that is not short, or at the last index.
    size_t e = 0, k = 0;
    if (!isShort) {
      e = i - 1;
      k = i;
    } else {
      // Every segment short and every end near the part's start: nothing of the part is left.
      if (r == 0) {
        segments.clear();
        return true;
      }
      e = n - 1;
      while (k < n && gone[k]) ++k;
    }
    open = false;
    if (k == n) {
      for (size_t j = r; j <= e; ++j) gone[j] = 1;
      continue;
    }
    const WKSPoint Pk = from(k);
    const bool closedEnd = gap(to(e), Pk) <= T;
    for (size_t j = r; j <= e; ++j) gone[j] = 1;
    if (gap(Pk, P0) <= S) {
      // The run shrinks to the midpoint of its ends; the neighbours that touch it meet there,
      // as copies moved to it.
      // Where both neighbours meet at the node, it keeps the predecessor's end attributes, which
      // the next segment's moved start then shares.
      const WKSPoint M{(P0.X + Pk.X) * 0.5, (P0.Y + Pk.Y) * 0.5};
      const bool predecessorMoves = closedStart && !gone[pred];
      if (predecessorMoves) g_MoveSegmentEnd(segments[pred].value, M, false);
      if (closedEnd) {
        g_MoveSegmentEnd(segments[k].value, M, true);
        if (predecessorMoves && segments[pred].toAttributes) segments[k].fromAttributes = segments[pred].toAttributes;
      }
    } else if (closedStart && closedEnd) {
      gone[r] = 0;
      segments[r].value = Ends{P0, Pk};
      segments[r].toAttributes = segments[e].toAttributes;
    }
  }
  if (!anyShort) return false;
  size_t w = 0;
  for (size_t i = 0; i < n; ++i)
    if (!gone[i]) segments[w++] = segments[i];
  segments.resize(w);
  return w != n;
}

void SegmentGraph::LoadNoIdentity(IEnumGeometry* geometries, bool areas, size_t input) {
  if (!geometries) throw SegmentGraphError("no input");
  RequireReady(*this);
  GraphScope scope(*this);
  // Everything is read and checked first, so that a refused member leaves nothing queued.
  struct Member {
    bool polygon;
    bool polyline;
    std::unique_ptr<InputReading> reading;
  };
  std::vector<Member> members;
  Check(geometries->Reset());
  for (;;) {
    ComPtr<IGeometry> g;
    if (geometries->Next(g.Address()) != S_OK || !g) break;
    kovaGeometryType type = kovaGeometryNull;
    Check(g->get_GeometryType(&type));
    Member m{type == kovaGeometryPolygon, type == kovaGeometryPolyline, nullptr};
    if (m.polygon || m.polyline) {
      m.reading = std::make_unique<InputReading>();
      ReadPolycurve(g.Get(), m.polygon, *m.reading);
      RefuseUnloadable(m.reading->poly);
    }
    members.push_back(std::move(m));
  }
  for (const Member& m : members) {
    // All inputs of one type share a label.
    m_labelBit = m.polygon ? 1 : 2;
    if (m.polyline) m_is1D = true;
    if (!m_is2D) m_is2D = areas && m.polygon;
    if (!m.reading) continue;
    const PolyView& view = m.reading->poly;
    for (int32_t p = 0; p < view.partCount; ++p) {
      m_partIndex = p;
      LoadSegments(view.parts[p], areas && m.polygon, true, m_labelBit, input, input != c_NoInput, view.awareness);
    }
  }
}

void SegmentGraph::BecomeSegmentOwner(const void* owner) noexcept { ForgetReorientationMarkers(owner); }

// ---- loading without planarizing (the measure operators) ------------------------------------------

size_t SegmentGraph::LoadNonPlanar(const PolyView& curve, const void* owner, const NonPlanarRewrite& rewrite) {
  RequireReady(*this);
  RefuseUnloadable(curve);
  GraphScope scope(*this);
  m_ownership = Ownership::Graph;
  m_envelopeValid = false;
  const uint32_t label = m_labelBit;
  const size_t input = AddInput(owner);
  m_inputs[input].awareness = curve.awareness;
  const uint8_t aware = static_cast<uint8_t>(curve.awareness & PolyCore::c_AwareAll);
  std::vector<PartSegment> segments;
  std::vector<PolyCore::EndAttributes> attributes;
  for (int32_t k = 0; k < curve.partCount; ++k) {
    ReadPartSegments(curve.parts[k], curve.awareness, segments, attributes);
    m_partIndex = k;
    const bool merged = MergeShortSegments(segments);
    // The caller's curve takes the merged segments, so the records name its segments as they
    // will be; without a rewrite they keep the indices the merge gave them.
    if (merged && rewrite) {
      rewrite(k, segments);
      for (size_t j = 0; j < segments.size(); ++j) segments[j].index = static_cast<int32_t>(j);
    }
    // A part with no segment left has no end to mark and no point for its roots.
    if (segments.empty()) continue;
    SegmentEdge* previous = nullptr;
    for (const PartSegment& s : segments) {
      GraphSegment* record = AddSegment(s.value, input, k, s.index, false, nullptr);
      if (aware && s.fromAttributes && s.toAttributes)
        record->attributes = KeepAttributes(GraphAttributes{{*s.fromAttributes, *s.toAttributes}, aware});
      auto* e = new SegmentEdge();
      e->segment = record;
      e->labels = static_cast<uint32_t>(k);
      e->fromParam = 0;
      e->toParam = 1;
      const Ends ends = EndsOf(RefOf(s.value));
      // Consecutive edges share the node exactly: the walks tell an edge's end by its point.
      e->fromPoint = previous ? previous->toPoint : ends.from;
      e->toPoint = ends.to;
      e->fromM = e->toM = c_WKSNaN;
      if (previous) {
        previous->toCW = previous->toCCW = e;
        e->fromCW = e->fromCCW = previous;
      } else {
        e->Set(EdgeFlags::c_ChainFirst);
        GraphRoot start;
        start.start = e->fromPoint;
        start.part = k;
        start.label = label;
        start.edge = e;
        start.flags = c_RootAtFrom;
        m_roots.push_back(start);
      }
      m_edges.push_back(e);
      previous = e;
    }
    previous->Set(EdgeFlags::c_ChainLast);
    GraphRoot end;
    end.start = previous->toPoint;
    end.part = k;
    end.label = label;
    end.edge = previous;
    m_roots.push_back(end);
    GraphRoot& start = m_roots[m_roots.size() - 2];
    if (WKS::Norm(WKS::Sub(start.start, end.start), 0) <= m_tolerance) {
      start.flags |= c_RootClosed;
      m_roots.back().flags |= c_RootClosed;
    }
  }
  PublishEdges();
  return input;
}

size_t SegmentGraph::LoadNonPlanar(IGeometry* curve, const NonPlanarRewrite& rewrite) {
  if (!curve) throw SegmentGraphError("no input");
  ComPtr<IGeometry> identity;
  Check(identity.QueryFrom(curve));
  kovaGeometryType type = kovaGeometryNull;
  Check(identity->get_GeometryType(&type));
  if (type != kovaGeometryPolyline && type != kovaGeometryPolygon) throw GraphResultError(E_INVALIDARG);
  InputReading r;
  ReadPolycurve(identity.Get(), type == kovaGeometryPolygon, r);
  return LoadNonPlanar(r.poly, identity.Get(), rewrite);
}

}  // namespace KOVA

// Equality, the convex hull, the centroid, the ring-orientation bit set and the longitude
// normalization of polylines and polygons.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/BitSet.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "geometry/segments/Line.h"
#include "geometry/formats/ShapeBuffer.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

bool EnvelopeOf(IGeometry* g, WKSEnvelope& box) {
  ComPtr<IEnvelope> envelope;
  return SUCCEEDED(g->get_Envelope(envelope.Address())) && envelope &&
         SUCCEEDED(envelope->QueryCoords(&box.XMin, &box.YMin, &box.XMax, &box.YMax)) && !WKS::IsEmpty(box);
}

bool Covers(const WKSEnvelope& outer, const WKSEnvelope& inner, double grow) {
  return outer.XMin - grow <= inner.XMin && outer.YMin - grow <= inner.YMin && outer.XMax + grow >= inner.XMax &&
         outer.YMax + grow >= inner.YMax;
}

ComPtr<ISpatialReference> SpatialReferenceOf(IUnknown* object) {
  ComPtr<IGeometry> g;
  ComPtr<ISpatialReference> sr;
  if (SUCCEEDED(g.QueryFrom(object))) g->get_SpatialReference(sr.Address());
  return sr;
}

// The coordinate systems say what they are by their class.
bool IsGeographic(ISpatialReference* sr) {
  ComPtr<IPersist> persist;
  CLSID clsid{};
  return sr && SUCCEEDED(persist.QueryFrom(sr)) && SUCCEEDED(persist->GetClassID(&clsid)) &&
         IsEqualGUID(clsid, CLSID_GeographicCoordinateSystem);
}

// The points of a geometry as its shape representation holds them, with their attributes.
struct PointView {
  LONG count = 0;
  LONG partCount = 0;
  const int32_t* partStarts = nullptr;
  const WKSPoint* points = nullptr;
  const double* zs = nullptr;
  const double* ms = nullptr;
  const int32_t* ids = nullptr;
};

}  // namespace

PolyBase* PolyBase::NewEmptyOfKind() {
  if (IsPolygonKind()) return new Polygon(nullptr);
  return new Polyline(nullptr);
}

bool PolyBase::IsPolygonKind() {
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  return type == kovaGeometryPolygon;
}

namespace {

// Straight shape-mode geometries are read in place; any other is exported with its curves
// densified (exportFlags) into a scratch geometry of the same kind, which holds the points.
HRESULT DensePoints(PolyBase& g, LONG exportFlags, ComPtr<IUnknown>& holder, PointView& view, REFIID iid) {
  ShapePolyBase* s = g.StraightShape() ? g.Shape() : nullptr;
  if (!s) {
    LONG n = 0;
    HRESULT hr = g.get_KOVAShapeSizeEx2(exportFlags, &n);
    if (FAILED(hr)) return hr;
    std::vector<BYTE> bytes(static_cast<size_t>(n > 0 ? n : 0));
    if (FAILED(hr = g.ExportToKOVAShapeEx2(exportFlags, &n, bytes.data()))) return hr;
    PolyBase* scratch = g.NewEmptyOfKind();
    holder.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(scratch)));
    if (FAILED(hr = scratch->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &n, bytes.data()))) return hr;
    s = scratch->Shape();
    if (!s) return g.Error(E_UNEXPECTED, c_msgWrongType, 0, iid);
  }
  view.count = s->m_pointCount;
  view.partCount = s->m_partCount;
  view.partStarts = s->m_partStarts;
  view.points = s->m_points;
  view.zs = s->m_zs;
  view.ms = s->m_ms;
  view.ids = s->m_ids;
  return S_OK;
}

// Points [first, end) of part p, clamped to the points there are.
void PartRange(const PointView& v, LONG p, LONG& first, LONG& end) {
  first = v.partStarts[p];
  end = p + 1 < v.partCount ? v.partStarts[p + 1] : v.count;
  if (end > v.count) end = v.count;
  if (first < 0) first = 0;
  if (first > end) first = end;
}

// Segment midpoints weighted by length; a set of zero length is the mean of its parts' first
// points, as the common line centroid defines it.
WKSPoint LineCentroid(const PointView& v) {
  double sx = 0, sy = 0, length = 0, fx = 0, fy = 0;
  LONG firsts = 0;
  for (LONG p = 0; p < v.partCount; ++p) {
    LONG first = 0, end = 0;
    PartRange(v, p, first, end);
    if (first == end) continue;
    const WKSPoint f = LoadPoint(v.points, first);
    fx += f.X;
    fy += f.Y;
    ++firsts;
    for (LONG i = first; i + 1 < end; ++i) {
      const WKSPoint a = LoadPoint(v.points, i);
      const WKSPoint b = LoadPoint(v.points, i + 1);
      const double d = std::hypot(b.X - a.X, b.Y - a.Y);
      sx += d * (a.X + b.X) / 2;
      sy += d * (a.Y + b.Y) / 2;
      length += d;
    }
  }
  if (length > 0) return WKSPoint{sx / length, sy / length};
  if (firsts > 0) return WKSPoint{fx / firsts, fy / firsts};
  return WKSPoint{c_WKSNaN, c_WKSNaN};
}

// Shoelace area of a straight ring, positive clockwise as rings count it.
double RingArea(const PointView& v, LONG p) {
  LONG first = 0, end = 0;
  PartRange(v, p, first, end);
  if (end - first < 3) return 0;
  const WKSPoint o = LoadPoint(v.points, first);
  double twice = 0;
  for (LONG i = first + 1; i + 1 < end; ++i) {
    const WKSPoint a = LoadPoint(v.points, i), b = LoadPoint(v.points, i + 1);
    twice += (a.X - o.X) * (b.Y - o.Y) - (b.X - o.X) * (a.Y - o.Y);
  }
  return -twice / 2;
}

// ---- Equality over values ---------------------------------------------------------------------

// A polycurve's segments in the order its segment enumerator hands them out (parts with
// segments, in part order), read as values: the shape representation's straight buffer through
// its view, the edit representation's parts through their stores.
class SegmentValues {
 public:
  // False when the geometry cannot be read so: a shape buffer with curves or clamped part
  // starts, a part of another origin. May throw std::bad_alloc.
  bool Build(PolyBase& g) {
    m_shape = g.Shape();
    if (m_shape) {
      if (m_shape->m_curveCount > 0) return false;
      m_shape->BuildView(m_shapeView);
      if (m_shapeView.AnyClamped()) return false;
      for (int32_t k = 0; k < m_shapeView.PartCount(); ++k)
        if (m_shapeView.Part(k).segments > 0) m_parts.push_back({k, &m_shapeView.Part(k), nullptr});
      return true;
    }
    EditPolyBase* edit = g.m_rep ? g.m_rep->AsEdit() : nullptr;
    if (!edit) return false;
    for (LONG k = 0; k < edit->PartCount(); ++k) {
      PathBase* path = edit->PartImpl(k);
      if (!path) return false;
      if (path->SegmentCount() > 0) m_parts.push_back({k, nullptr, path});
    }
    return true;
  }

  struct Part {
    LONG index;
    const PolyCore::PartView* shape;  // a shape buffer's part
    PathBase* path;                   // else the edit representation's
  };
  const std::vector<Part>& Parts() const { return m_parts; }
  LONG Segments(const Part& p) const { return p.shape ? p.shape->segments : p.path->SegmentCount(); }

  // Segment i of part p as its line object holds it (ends as stored, attribute record or none),
  // read without making it; false when it is no line of the library's own (a curve, another
  // maker's segment): its object then answers.
  struct Line {
    WKSPoint from, to;
    bool record;
    PointAttributes ends[2];
  };
  bool ReadLine(const Part& p, LONG i, Line& out) const {
    const size_t k = static_cast<size_t>(i);
    if (p.shape) {
      const PolyCore::PartView& v = *p.shape;
      SetEnds(v.From(k), v.To(k), out);
      const ShapePolyBase& s = *m_shape;
      out.record = s.m_zs || s.m_ms || s.m_ids;
      const uint8_t aware = static_cast<uint8_t>((s.m_zs ? kovaAttrZ : 0) | (s.m_ms ? kovaAttrM : 0) |
                                                 (s.m_ids ? kovaAttrPointID : 0));
      for (int e = 0; e < 2; ++e) {
        const size_t at = v.At(k, e);
        out.ends[e] = PointAttributes::Empty();
        if (!out.record) continue;
        out.ends[e].awareness = aware;
        if (v.z) out.ends[e].z = v.z[at];
        if (v.m) out.ends[e].m = Shape::ReadNoData(v.m[at]);
        if (v.id) out.ends[e].id = v.id[at];
      }
      return true;
    }
    const PathBase& path = *p.path;
    const PolyCore::PartStore& store = path.Store();
    if (const PolyCore::Special* special = store.FindSpecial(k)) {
      // A live line of the library's own is read in place.
      if (!special->Live() || special->Foreign() || special->Kind() != PolyCore::SegKind::Line) return false;
      const Segment* own = SegmentSlots::OwnOf(*special, store.Live(*special));
      const KOVA::Line* line = own ? OwnLineProbe()(SegmentSlots::ObjectOf(store.Live(*special))) : nullptr;
      if (!line) return false;
      SetEnds(line->From(), line->To(), out);
      const SegmentAttributes* a = line->Attributes();
      out.record = a != nullptr;
      out.ends[0] = a ? a->from : PointAttributes::Empty();
      out.ends[1] = a ? a->to : PointAttributes::Empty();
      return true;
    }
    const PolyCore::Ends& r = store.Records()[k];
    SetEnds(r.from, r.to, out);
    const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(store, k);
    const uint8_t aware = static_cast<uint8_t>(path.Awareness() & PolyCore::c_AwareAll);
    for (int e = 0; e < 2; ++e) out.ends[e] = PointAttributes{v.z[e], v.m[e], v.id[e], aware};
    out.record = aware != 0 || out.ends[0].DefinedMask() != 0 || out.ends[1].DefinedMask() != 0;
    return true;
  }

  // The segment object of an edit part's slot (promoted when it holds a record); null for a
  // shape buffer's segment, which has none to give.
  ISegment* Object(const Part& p, LONG i) const { return p.path ? p.path->SegmentAt(i) : nullptr; }

 private:
  // A line with a NaN coordinate is empty: all four NaN.
  static void SetEnds(const WKSPoint& from, const WKSPoint& to, Line& out) {
    out.from = from;
    out.to = to;
    if (std::isnan(from.X) || std::isnan(from.Y) || std::isnan(to.X) || std::isnan(to.Y))
      out.from = out.to = WKSPoint{c_WKSNaN, c_WKSNaN};
  }

  ShapePolyBase* m_shape = nullptr;
  PolyCore::ShapeView m_shapeView;
  std::vector<Part> m_parts;
};

// Whether line s's IsEqual accepts line t, as Line::IsEqual decides it under the tolerances in
// force: the same emptiness; t's end attributes against s's, with the attribute tolerances (a
// line without a record takes only ends without awareness or values); the ends within the XY
// tolerance.
bool SameLine(const SegmentValues::Line& s, const SegmentValues::Line& t) {
  const bool sEmpty = std::isnan(s.from.X), tEmpty = std::isnan(t.from.X);
  if (sEmpty != tEmpty) return false;
  const PointAttributes tf = t.record ? t.ends[0] : PointAttributes::Empty();
  const PointAttributes tt = t.record ? t.ends[1] : PointAttributes::Empty();
  if (!s.record) {
    auto free = [](const PointAttributes& p) { return p.awareness == 0 && p.DefinedMask() == 0; };
    if (!free(tf) || !free(tt)) return false;
  } else if (tf.Compare(s.ends[0], true) != 0 || tt.Compare(s.ends[1], true) != 0) {
    return false;
  }
  if (sEmpty) return true;
  const double t0 = Vector2D::RawTolerance();
  const double tolerance = std::isnan(t0) ? 0.0 : t0;
  auto within = [&](const WKSPoint& a, const WKSPoint& b) {
    return std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y) <= tolerance;
  };
  return within(t.from, s.from) && within(t.to, s.to);
}

enum class ValueAnswer { Equal, Different, Undecided };

// BaseIsEqual's segment walk over values, pair by pair; Undecided (nothing answered) when a side
// cannot be read so or a pair needs an object that a shape buffer does not have. May throw
// std::bad_alloc.
ValueAnswer EqualByValues(PolyBase& mine, PolyBase& theirs) {
  SegmentValues a, b;
  if (!a.Build(mine) || !b.Build(theirs)) return ValueAnswer::Undecided;
  const auto& pa = a.Parts();
  const auto& pb = b.Parts();
  for (size_t k = 0; k < pa.size() || k < pb.size(); ++k) {
    // One walk ends before the other, or they stand on different parts.
    if (k >= pa.size() || k >= pb.size() || pa[k].index != pb[k].index) return ValueAnswer::Different;
    const LONG na = a.Segments(pa[k]), nb = b.Segments(pb[k]);
    for (LONG i = 0; i < na || i < nb; ++i) {
      if (i >= na || i >= nb) return ValueAnswer::Different;
      SegmentValues::Line s{}, t{};
      if (a.ReadLine(pa[k], i, s) && b.ReadLine(pb[k], i, t)) {
        if (!SameLine(s, t)) return ValueAnswer::Different;
        continue;
      }
      ISegment* left = a.Object(pa[k], i);
      ISegment* right = left ? b.Object(pb[k], i) : nullptr;
      if (!left || !right) return ValueAnswer::Undecided;
      ComPtr<IClone> cs, ct;
      VARIANT_BOOL same = VARIANT_FALSE;
      if (FAILED(cs.QueryFrom(left)) || FAILED(ct.QueryFrom(right)) || FAILED(cs->IsEqual(ct.Get(), &same)) || !same)
        return ValueAnswer::Different;
    }
  }
  return ValueAnswer::Equal;
}

}  // namespace

// ---- Equality ---------------------------------------------------------------------------------

HRESULT PolyBase::Equals(IGeometry* other, VARIANT_BOOL* equals) {
  if (!other || !equals) return E_POINTER;
  return vxGuard(this, IID_IRelationalOperator, [&]() -> HRESULT {
    ComPtr<IUnknown> mine, theirs;
    QueryInterface(IID_IUnknown, mine.VoidAddress());
    other->QueryInterface(IID_IUnknown, theirs.VoidAddress());
    if (mine.Get() == theirs.Get()) {
      *equals = VARIANT_TRUE;
      return S_OK;
    }
    *equals = VARIANT_FALSE;
    kovaGeometryType a = kovaGeometryNull, b = kovaGeometryNull;
    get_GeometryType(&a);
    if (FAILED(other->get_GeometryType(&b)) || a != b) return S_FALSE;
    ComPtr<ISpatialReference> srA, srB;
    get_SpatialReference(srA.Address());
    other->get_SpatialReference(srB.Address());
    if (!g_SpatialReferencesAreEqual(srA.Get(), srB.Get(), false, false)) return S_FALSE;
    VARIANT_BOOL emptyA = VARIANT_FALSE, emptyB = VARIANT_FALSE;
    get_IsEmpty(&emptyA);
    other->get_IsEmpty(&emptyB);
    if (emptyA || emptyB) {
      // Two empties are one point set; an empty and a full one never are.
      *equals = emptyA && emptyB ? VARIANT_TRUE : VARIANT_FALSE;
      return *equals ? S_OK : S_FALSE;
    }
    {
      ToleranceScope scope(static_cast<IGeometry*>(static_cast<IGeometry5*>(this)), other, false, 0, false);
      const double t = Vector2D::ReadTolerance().value;
      WKSEnvelope boxA, boxB;
      if (!EnvelopeOf(static_cast<IGeometry5*>(this), boxA) || !EnvelopeOf(other, boxB)) return S_FALSE;
      if (!Covers(boxA, boxB, t)) return S_FALSE;
      WKSEnvelope grown{boxA.XMin - t, boxA.YMin - t, boxA.XMax + t, boxA.YMax + t};
      if (!Covers(boxB, grown, 2 * t)) return S_FALSE;
    }
    // Equal data is one point set; anything else is equal when the engine finds their
    // symmetric difference, in this geometry's dimension, empty on the run's grid. A failed
    // run is the answer's failure, never "equal".
    ComPtr<IClone> clone;
    VARIANT_BOOL same = VARIANT_FALSE;
    if (SUCCEEDED(clone.QueryFrom(other)) && BaseIsEqual(clone.Get(), &same) == S_OK && same) {
      *equals = VARIANT_TRUE;
      return S_OK;
    }
    ITopologyEngineOperations* roads = g_EngineOperations();
    if (!roads) return PendingAnswer(this, IID_IRelationalOperator);
    const kovaGeometryDimension dimension = IsPolygonKind() ? kovaGeometry2Dimension : kovaGeometry1Dimension;
    ComPtr<IGeometry> rest;
    const HRESULT hr = roads->Overlay(51, static_cast<IGeometry5*>(this), other, dimension, IID_IRelationalOperator,
                                      rest.Address());
    if (FAILED(hr)) return hr;
    if (!rest) return E_POINTER;
    VARIANT_BOOL empty = VARIANT_FALSE;
    if (const HRESULT ehr = rest->get_IsEmpty(&empty); FAILED(ehr)) return ehr;
    *equals = empty;
    return empty ? S_OK : S_FALSE;
  });
}

HRESULT PolyBase::BaseIsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    ComPtr<ISpatialReference> mine;
    get_SpatialReference(mine.Address());
    if (!g_SpatialReferencesAreEqual(mine.Get(), SpatialReferenceOf(other).Get(), false, false)) return S_FALSE;
    ComPtr<ISegmentCollection> theirs;
    if (FAILED(theirs.QueryFrom(other))) return S_FALSE;
    ComPtr<IUnknown> a, b;
    QueryInterface(IID_IUnknown, a.VoidAddress());
    other->QueryInterface(IID_IUnknown, b.VoidAddress());
    if (a.Get() == b.Get()) {
      *equal = VARIANT_TRUE;
      return S_OK;
    }
    // The awareness comes from the representation: asking the geometry for IAttributeAwareness
    // would switch a shape-mode geometry to its parts just to compare it.
    LONG aware = 0;
    if (FAILED(m_rep->get_AttributeAwareness(&aware))) aware = 0;
    ToleranceScope scope(static_cast<IGeometry*>(static_cast<IGeometry5*>(this)), false, aware, false);
    // The library's own polycurves compare their values; segment objects only where a pair is
    // not two lines.
    if (PolyBase* poly = PolyBase::OwnOf(other)) {
      const ValueAnswer answer = EqualByValues(*this, *poly);
      if (answer != ValueAnswer::Undecided) {
        *equal = answer == ValueAnswer::Equal ? VARIANT_TRUE : VARIANT_FALSE;
        return *equal ? S_OK : S_FALSE;
      }
    }
    ComPtr<IEnumSegment> left, right;
    HRESULT hr = Shape() ? NewShapeEnumSegment(Shape(), left.Address()) : get_EnumSegments(left.Address());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = theirs->get_EnumSegments(right.Address()))) return hr;
    for (;;) {
      ComPtr<ISegment> s, t;
      LONG partS = 0, indexS = 0, partT = 0, indexT = 0;
      HRESULT hs = left->Next(s.Address(), &partS, &indexS);
      HRESULT ht = right->Next(t.Address(), &partT, &indexT);
      if (hs != ht) return S_FALSE;
      if (hs != S_OK) break;  // both exhausted
      if (partS != partT || indexS != indexT) return S_FALSE;
      ComPtr<IClone> cs, ct;
      VARIANT_BOOL same = VARIANT_FALSE;
      if (FAILED(cs.QueryFrom(s.Get())) || FAILED(ct.QueryFrom(t.Get())) || FAILED(cs->IsEqual(ct.Get(), &same)) ||
          !same)
        return S_FALSE;
    }
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

// ---- Derived geometry -------------------------------------------------------------------------

HRESULT PolyBase::ConvexHull(IGeometry** hull) {
  if (!hull) return E_POINTER;
  *hull = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry> result;
    Polygon* polygon = new Polygon(nullptr);
    result.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(polygon)));
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    polygon->putref_SpatialReference(sr.Get());
    if (PointCount() > 0) {
      ComPtr<IUnknown> holder;
      PointView view;
      HRESULT hr = DensePoints(*this, kovaShapeExportAngularDensify | kovaShapeExportDeviationDensify, holder, view,
                               IID_ITopologicalOperator);
      if (FAILED(hr)) return hr;
      std::vector<WKSPoint> points(static_cast<size_t>(view.count));
      if (view.count) std::memcpy(points.data(), view.points, 16 * static_cast<size_t>(view.count));
      const bool attributes = view.zs || view.ms || view.ids;
      std::vector<LONG> indices(attributes ? static_cast<size_t>(view.count) : 0);
      ToleranceScope scope(static_cast<IGeometry*>(static_cast<IGeometry5*>(this)), false, 0, false);
      const LONG h = WKS::ConstructHullGraham(view.count, points.data(), attributes ? indices.data() : nullptr);
      if (h < 0) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ITopologicalOperator);
      const double width = WKS::HullWidth(h, points.data());
      // A hull thinner than two diagonals of the tolerance cell has no area worth a polygon.
      if (width > 2.8284271247461903 * Vector2D::ReadTolerance().value) {
        hr = polygon->SetWKSPointsWithAttributes(h, points.data(), true, const_cast<double*>(view.zs),
                                                 const_cast<double*>(view.ms),
                                                 const_cast<LONG*>(reinterpret_cast<const LONG*>(view.ids)),
                                                 attributes ? indices.data() : nullptr);
        if (FAILED(hr)) return hr;
        polygon->m_rep->put_IsKnownSimple(VARIANT_TRUE);
      }
    }
    *hull = result.Detach();
    return S_OK;
  });
}

HRESULT PolyBase::get_CentroidEx(IPoint** centroid) {
  if (!centroid) return E_POINTER;
  *centroid = nullptr;
  return vxGuard(this, IID_IGeometry5, [&]() -> HRESULT {
    ComPtr<IArea> area;
    if (SUCCEEDED(QueryInterface(IID_IArea, area.VoidAddress()))) return area->get_Centroid(centroid);
    // A polygon's centroid is its area's, which needs its rings.
    if (IsPolygonKind()) return PendingAnswer(this, IID_IGeometry5);
    ComPtr<IPoint> point;
    point.Attach(static_cast<IPoint*>(new Point(nullptr)));
    HRESULT hr = S_OK;
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    point->putref_SpatialReference(sr.Get());
    if (PointCount() > 0) {
      ComPtr<IUnknown> holder;
      PointView view;
      if (FAILED(hr = DensePoints(*this, 117, holder, view, IID_IGeometry5))) return hr;
      const WKSPoint c = LineCentroid(view);
      if (FAILED(hr = point->PutCoords(c.X, c.Y))) return hr;
    }
    *centroid = point.Detach();
    return S_OK;
  });
}

// ---- Longitude windows and ring orientation ---------------------------------------------------

HRESULT PolyBase::GeoNormalize() { return GeoNormalizeEx(nullptr, 0); }

HRESULT PolyBase::GeoNormalizeEx(ISpatialReference* sr, double step) {
  ComPtr<ISpatialReference> own;
  get_SpatialReference(own.Address());
  if (!IsGeographic(own.Get())) return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, 280, 0, IID_ITopologicalOperator3);
  Invalidate();
  if (InShapeMode()) {
    HRESULT hr = m_rep->GeoNormalizeEx(sr, step, m_ringOrientation);
    if (hr != S_FALSE) return hr;
    // The shape representation leaves what crosses the window to the parts.
    if (FAILED(hr = SwitchRepresentation())) return hr;
  }
  return m_rep->GeoNormalizeEx(sr, step, m_ringOrientation);
}

void PolyBase::SetRingOrientation(bool allRings) {
  if (!IsPolygonKind()) return;
  const LONG rings = PartCount();
  if (rings == 1) allRings = true;
  // Straight rings are measured in the buffer; curved ones need their ring objects.
  if (!allRings && !StraightShape() && FAILED(SwitchRepresentation())) return;
  try {
    // A set recorded for another ring count would leave rings unaccounted for.
    const size_t count = static_cast<size_t>(rings > 0 ? rings : 0);
    if (m_ringOrientation && m_ringOrientation->Count() != count) DeleteRingOrientation();
    if (!m_ringOrientation) m_ringOrientation = new BitSet(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  m_ringOrientation->ClearAll();
  if (allRings) {
    m_ringOrientation->SetAll();
    return;
  }
  if (ShapePolyBase* s = StraightShape() ? Shape() : nullptr) {
    PointView view{s->m_pointCount, s->m_partCount, s->m_partStarts, s->m_points};
    for (LONG r = rings - 1; r >= 0; --r)
      if (RingArea(view, r) >= 0) m_ringOrientation->Set(static_cast<size_t>(r));
    return;
  }
  for (LONG r = rings - 1; r >= 0; --r) {
    ComPtr<IGeometry> ring;
    ComPtr<IArea> area;
    double a = c_WKSNaN;
    if (SUCCEEDED(get_Geometry(r, ring.Address())) && SUCCEEDED(area.QueryFrom(ring.Get())) &&
        SUCCEEDED(area->get_Area(&a)) && a >= 0)
      m_ringOrientation->Set(static_cast<size_t>(r));
  }
}

void PolyBase::DeleteRingOrientation() {
  delete m_ringOrientation;
  m_ringOrientation = nullptr;
}

}  // namespace KOVA

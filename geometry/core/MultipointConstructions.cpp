// The multipoint's constructions from curves: division points, an arc's characteristic points,
// tangent points and two segments' meetings. Each stages its points with the source's spatial
// reference and awareness and takes them only when it succeeded. The segments, polycurves and
// the environment lie above: they are reached through their interfaces.
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/circulararc.h"
#include "vexa/enumerators.h"
#include "vexa/path.h"
#include "vexa/platform/oleauto.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;

constexpr unsigned short c_msgTooManyPoints = 323;

bool IsEmptyGeometry(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return SUCCEEDED(g->get_IsEmpty(&empty)) && empty;
}

// A VARIANT the caller gave: not null and not marked missing.
bool Given(const VARIANT* v) {
  return v && V_VT(v) != VT_ERROR && V_I4(v) != static_cast<LONG>(DISP_E_PARAMNOTFOUND);
}

// A one-dimensional array of n elements of type vt (lower bound 0) filled by fill(data), put
// into v after v's old contents are cleared.
template <class Fill>
HRESULT PutArray(VARIANT* v, VARTYPE vt, LONG n, Fill&& fill) {
  SAFEARRAY* array = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(n));
  if (!array) return E_OUTOFMEMORY;
  void* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  fill(data);
  SafeArrayUnaccessData(array);
  VariantClear(v);
  V_VT(v) = static_cast<VARTYPE>(VT_ARRAY | vt);
  V_ARRAY(v) = array;
  return S_OK;
}

// Where the division points go. Without attributes a point is its coordinates: they are
// gathered as records and made into the collection's points in one batch at the end. With
// attributes each point is an object the segment fills (values interpolated between its ends).
class DivisionSink {
 public:
  DivisionSink(PointCollectionImpl& staged, LONG count) : m_staged(staged), m_plain(staged.Awareness() == 0) {
    if (m_plain)
      m_xy.reserve(static_cast<size_t>(count));
    else
      m_reserved = m_points.Reserve(count);
  }
  bool Plain() const { return m_plain; }

  // The curve's first point.
  HRESULT Start(ICurve* curve) { return TakeEnd(curve, true); }
  // The curve's last point.
  HRESULT End(ICurve* curve) { return TakeEnd(curve, false); }
  // A point of the plain form.
  void Add(const WKSPoint& xy) { m_xy.push_back(xy); }
  // The point at distance along a curve or one of its segments, asked of it.
  HRESULT Query(ICurve* curve, double along) {
    IPoint* p = nullptr;
    HRESULT hr = S_OK;
    if (m_plain) {
      if (FAILED(hr = Scratch())) return hr;
      p = m_scratch.Get();
    } else {
      p = PointCollectionImpl::NewPoint(WKSPoint{c_NaN, c_NaN}, m_staged.SpatialReference(), m_staged.Awareness());
      if (FAILED(hr = m_points.Add(p))) return hr;
    }
    hr = curve->QueryPoint(kovaNoExtension, along, VARIANT_FALSE, p);
    if (SUCCEEDED(hr) && m_plain) m_xy.push_back(PointCollectionImpl::CoordsOf(p));
    return hr;
  }
  // Everything into the staged collection.
  HRESULT Place() {
    if (m_plain) return m_xy.empty() ? S_OK : m_staged.InsertWKSPoints(0, static_cast<LONG>(m_xy.size()), m_xy.data());
    return m_staged.BasicReplacePoints(IID_IPoint, 0, m_points.Count(), 0,
                                       reinterpret_cast<IUnknown**>(const_cast<IPoint**>(m_points.Data())));
  }

 private:
  HRESULT Scratch() {
    if (!m_scratch) m_scratch.Attach(PointCollectionImpl::NewPoint(WKSPoint{c_NaN, c_NaN}, nullptr, 0));
    return m_scratch ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT TakeEnd(ICurve* curve, bool first) {
    if (FAILED(m_reserved)) return m_reserved;
    IPoint* end = nullptr;
    HRESULT hr = first ? curve->get_FromPoint(&end) : curve->get_ToPoint(&end);
    if (FAILED(hr)) return hr;
    if (!m_plain) return m_points.Add(end);
    if (!end) return E_OUTOFMEMORY;
    m_xy.push_back(PointCollectionImpl::CoordsOf(end));
    end->Release();
    return S_OK;
  }

  PointCollectionImpl& m_staged;
  const bool m_plain;
  HRESULT m_reserved = S_OK;
  std::vector<WKSPoint> m_xy;
  PointBatch m_points;
  ComPtr<IPoint> m_scratch;
};

// The interior division points i * separation, i = 1 .. count, along the curve. A path or
// polycurve is walked once, segment by segment with its segment enumerator (which needs no
// edit form of a polycurve); a plain line's points are computed from its ends, others asked of
// the segment. A point the summed lengths leave beyond the last segment is asked of the curve.
HRESULT DivideAlong(ICurve* curve, double separation, LONG count, DivisionSink& sink) {
  ComPtr<ISegmentCollection> chain;
  ComPtr<IEnumSegment> segments;
  ComPtr<ISegment> single;
  HRESULT hr = S_OK;
  if (SUCCEEDED(chain.QueryFrom(curve))) {
    if (FAILED(hr = chain->get_EnumSegments(segments.Address()))) return hr;
  } else if (FAILED(single.QueryFrom(curve))) {
    // A curve of another kind answers each distance itself.
    for (LONG i = 1; i <= count; ++i)
      if (FAILED(hr = sink.Query(curve, static_cast<double>(i) * separation))) return hr;
    return S_OK;
  }
  const Vector2D::Tolerance tolerance = Vector2D::ReadTolerance();
  double start = 0;  // the curve distance where the segment starts
  LONG i = 1;
  ComPtr<ISegment> walked;
  bool more = true;
  while (i <= count && more) {
    ISegment* segment = single.Get();
    if (segment) {
      more = false;
    } else {
      LONG part = 0, index = 0;
      // The segment is let go first: the enumerator may fill the same object again.
      walked.Reset();
      hr = segments->Next(walked.Address(), &part, &index);
      if (FAILED(hr)) return hr;
      if (hr != S_OK || !walked) break;
      segment = walked.Get();
    }
    double length = 0;
    if (FAILED(hr = segment->get_Length(&length))) return hr;
    if (!(length > 0)) continue;
    const double end = start + length;
    if (static_cast<double>(i) * separation <= end) {
      kovaGeometryType type = kovaGeometryNull;
      WKSPoint a{c_NaN, c_NaN}, b{c_NaN, c_NaN};
      const bool line = sink.Plain() && SUCCEEDED(segment->get_GeometryType(&type)) && type == kovaGeometryLine &&
                        SUCCEEDED(segment->QueryWKSFromPoint(&a)) && SUCCEEDED(segment->QueryWKSToPoint(&b));
      for (double at = static_cast<double>(i) * separation; i <= count && at <= end;
           at = static_cast<double>(++i) * separation) {
        if (line)
          sink.Add(Vector2D::QueryPoint(tolerance, a, b, kovaNoExtension, at - start, false));
        else if (FAILED(hr = sink.Query(segment, at - start)))
          return hr;
      }
    }
    start = end;
  }
  // Left over by the lengths' rounding: the curve answers, with its end.
  for (; i <= count; ++i)
    if (FAILED(hr = sink.Query(curve, static_cast<double>(i) * separation))) return hr;
  return S_OK;
}

}  // namespace

void Multipoint::StageFrom(IGeometry* source, PointCollectionImpl& staged) {
  ComPtr<ISpatialReference> sr;
  source->get_SpatialReference(sr.Address());
  staged.SetSpatialReferenceOnly(sr.Get());
  ComPtr<IAttributeAwareness> aware;
  LONG mask = 0;
  if (SUCCEEDED(aware.QueryFrom(source))) aware->get_AttributeAwareness(&mask);
  staged.put_AttributeAwareness(mask & 0xFF);
}

void Multipoint::Commit(PointCollectionImpl& staged) {
  m_points.Swap(staged);  // the old points go with the stage
  Edited(true);
  m_points.GeometriesChanged();
}

// ---- Division ------------------------------------------------------------------------------

HRESULT Multipoint::ConstructDivideLength(ICurve* curve, double separation) {
  if (!curve) return E_POINTER;
  return vxGuard(this, IID_IConstructMultipoint, [&]() -> HRESULT {
    if (IsEmptyGeometry(curve)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructMultipoint);
    // NaN is refused with the values not above 0.
    if (!(separation > 0)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructMultipoint);
    double length = 0;
    HRESULT hr = curve->get_Length(&length);
    if (FAILED(hr)) return Fail(hr, IID_IConstructMultipoint);
    // n interior points: a last piece shorter than a tenth of the separation joins the one
    // before it. The count is judged in doubles, before anything is made.
    double n = -1;
    if (length > 0) {
      const double x = length / separation - 1;
      if (!(x <= c_MaxDividePoints - 3)) return Error(VX_E_TOO_MANY_PIECES, c_msgTooManyPoints, 0, IID_IConstructMultipoint);
      n = std::fmod(x, 1.0) <= 0.1 ? std::floor(x) : std::ceil(x);
    }
    const LONG interior = n < 0 ? -1 : static_cast<LONG>(n);

    PointCollectionImpl staged;
    StageFrom(curve, staged);
    DivisionSink sink(staged, interior + 2);
    if (FAILED(hr = sink.Start(curve))) return Fail(hr, IID_IConstructMultipoint);
    if (interior >= 0) {
      if (FAILED(hr = DivideAlong(curve, separation, interior, sink))) return Fail(hr, IID_IConstructMultipoint);
      if (FAILED(hr = sink.End(curve))) return Fail(hr, IID_IConstructMultipoint);
    }
    if (FAILED(hr = sink.Place())) return Fail(hr, IID_IConstructMultipoint);
    Commit(staged);
    return S_OK;
  });
}

HRESULT Multipoint::ConstructDivideEqual(ICurve* curve, LONG count) {
  if (!curve) return E_POINTER;
  double length = 0;
  HRESULT hr = curve->get_Length(&length);
  if (FAILED(hr)) return Fail(hr, IID_IConstructMultipoint);
  return ConstructDivideLength(curve, length / (static_cast<double>(count < 0 ? 0 : count) + 1));
}

// ---- Arc points ----------------------------------------------------------------------------

HRESULT Multipoint::ConstructArcPoints(ICircularArc* arc) {
  if (!arc) return E_POINTER;
  return vxGuard(this, IID_IConstructMultipoint, [&]() -> HRESULT {
    PointCollectionImpl staged;
    StageFrom(arc, staged);
    PointBatch batch;
    HRESULT hr = batch.Reserve(4);
    IPoint* ends[3] = {};
    if (SUCCEEDED(hr) && SUCCEEDED(hr = arc->get_FromPoint(&ends[0]))) hr = batch.Add(ends[0]);
    if (SUCCEEDED(hr) && SUCCEEDED(hr = arc->get_ToPoint(&ends[1]))) hr = batch.Add(ends[1]);
    if (SUCCEEDED(hr) && SUCCEEDED(hr = arc->get_CenterPoint(&ends[2]))) hr = batch.Add(ends[2]);
    if (FAILED(hr)) return Fail(hr, IID_IConstructMultipoint);
    WKSPoint f = PointCollectionImpl::CoordsOf(ends[0]);
    WKSPoint t = PointCollectionImpl::CoordsOf(ends[1]);
    WKSPoint c = PointCollectionImpl::CoordsOf(ends[2]);

    // Where the tangents at both ends meet: none for parallel tangents (a half circle).
    WKSPoint meet{c_NaN, c_NaN};
    {
      ToleranceScope scope(static_cast<IGeometry*>(arc), false, staged.Awareness() & (kovaAttrZ | kovaAttrM), false);
      const WKSPoint pf = WKS::Perp(WKS::Sub(f, c), true);
      const WKSPoint pt = WKS::Perp(WKS::Sub(t, c), true);
      WKSPoint found[2];
      const IntersectResult r = Vector2D::Intersection(f, WKS::Add(f, pf), 5, t, WKS::Add(t, pt), 5, found, nullptr, nullptr);
      if ((r & c_IntersectCountMask) >= 1) meet = found[0];
    }
    if (FAILED(hr = batch.Add(PointCollectionImpl::NewPoint(meet, staged.SpatialReference(), 0))))
      return Fail(hr, IID_IConstructMultipoint);
    hr = staged.BasicReplacePoints(IID_IPoint, 0, batch.Count(), 0,
                                   reinterpret_cast<IUnknown**>(const_cast<IPoint**>(batch.Data())));
    if (FAILED(hr)) return Fail(hr, IID_IConstructMultipoint);
    Commit(staged);
    return S_OK;
  });
}

// ---- Tangent points --------------------------------------------------------------------------

// The environment adds the points to a staged multipoint, so that a failure leaves this one as
// it was.
HRESULT Multipoint::ConstructTangent(ICurve* curve, IPoint* point) {
  if (!curve || !point) return E_POINTER;
  return vxGuard(this, IID_IConstructMultipoint, [&]() -> HRESULT {
    ComPtr<IConstructMultipointImpl> environment;
    if (FAILED(environment.CreateInstance(CLSID_GeometryEnvironment)))
      return PendingAnswer(this, IID_IConstructMultipoint);
    ComPtr<IGeometryCollection> staged;
    staged.Attach(static_cast<IGeometryCollection*>(new Multipoint(static_cast<IUnknown*>(nullptr))));
    Multipoint* target = static_cast<Multipoint*>(staged.Get());
    StageFrom(curve, target->m_points);
    HRESULT hr = environment->ConstructTangent(staged.Get(), curve, point);
    if (FAILED(hr)) {
      // The environment's record (a pending answer) stays the caller's; others get ours.
      if (hr == E_NOTIMPL) return hr;
      return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_IConstructMultipoint);
    }
    Commit(target->m_points);
    return hr;
  });
}

// ---- Segment intersections -----------------------------------------------------------------

HRESULT Multipoint::ConstructIntersectionEx(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                            kovaSegmentExtension extensionB, double* paramsA, double* paramsB,
                                            LONG* flags) {
  if (!a || !b) return E_POINTER;
  const auto contradictory = [](LONG e) { return (e & 3) == 3 || (e & 12) == 12; };
  if (contradictory(extensionA) || contradictory(extensionB))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructMultipoint);
  return vxGuard(this, IID_IConstructMultipoint, [&]() -> HRESULT {
    ThreadGlobals* g = GetGlobals();
    if (!g_EnsureEnvironment(g)) return PendingAnswer(this, IID_IConstructMultipoint);
    PointCollectionImpl staged;
    ComPtr<IAttributeAwareness> aware;
    LONG awareness = 0;
    if (SUCCEEDED(aware.QueryFrom(a))) aware->get_AttributeAwareness(&awareness);
    awareness &= 0xFF;
    ComPtr<ISpatialReference> sr;
    a->get_SpatialReference(sr.Address());
    staged.SetSpatialReferenceOnly(sr.Get());
    staged.put_AttributeAwareness(awareness);

    // Tolerances for the meeting and the attributes: the first segment's reference, else the
    // pair's extent; those already in force stay.
    ToleranceScope scope(static_cast<IGeometry*>(a), static_cast<IGeometry*>(b), false,
                         awareness & (kovaAttrZ | kovaAttrM), false);
    constexpr short room = c_MaxSegmentMeetings;
    PointBatch made;
    HRESULT hr = made.Reserve(room);
    for (short i = 0; i < room && SUCCEEDED(hr); ++i)
      hr = made.Add(PointCollectionImpl::NewPoint(WKSPoint{c_NaN, c_NaN}, staged.SpatialReference(), 0));
    if (FAILED(hr)) return hr;
    double ratiosA[room], ratiosB[room];
    LONG bits = 0;
    short count = room;
    hr = g->environmentSetOperations->IntersectSegments(a, extensionA, b, extensionB, &count,
                                                        const_cast<IPoint**>(made.Data()), ratiosA, ratiosB, &bits);
    if (FAILED(hr)) return hr;
    if (count < 0 || count > room) return E_FAIL;
    if (awareness)
      for (short k = 0; k < count; ++k) {
        ComPtr<IAttributeAwareness> pa;
        if (SUCCEEDED(pa.QueryFrom(made[k]))) pa->put_AttributeAwareness(awareness);
        a->InterpolateVertexAttributes(ratiosA[k], VARIANT_TRUE, made[k]);
      }
    const HRESULT placed = staged.BasicReplacePoints(IID_IPoint, 0, count, 0,
                                                     reinterpret_cast<IUnknown**>(const_cast<IPoint**>(made.Data())));
    if (FAILED(placed)) return Fail(placed, IID_IConstructMultipoint);
    if (paramsA) std::memcpy(paramsA, ratiosA, sizeof(double) * static_cast<size_t>(count));
    if (paramsB) std::memcpy(paramsB, ratiosB, sizeof(double) * static_cast<size_t>(count));
    if (flags) *flags = bits;
    Commit(staged);
    return hr;
  });
}

HRESULT Multipoint::ConstructIntersection(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                          kovaSegmentExtension extensionB, VARIANT* paramsA, VARIANT* paramsB,
                                          VARIANT* flags) {
  return vxGuard(this, IID_IConstructMultipoint, [&]() -> HRESULT {
    double ratiosA[c_MaxSegmentMeetings], ratiosB[c_MaxSegmentMeetings];
    LONG bits = 0;
    const bool wantA = Given(paramsA), wantB = Given(paramsB), wantFlags = Given(flags);
    HRESULT hr = ConstructIntersectionEx(a, extensionA, b, extensionB, wantA ? ratiosA : nullptr,
                                         wantB ? ratiosB : nullptr, &bits);
    if (FAILED(hr)) return hr;  // with the record the construction made
    const LONG n = m_points.Count();
    if (n == 0) return hr;
    const auto doubles = [n](const double* from) {
      return [n, from](void* data) { std::memcpy(data, from, sizeof(double) * static_cast<size_t>(n)); };
    };
    HRESULT put = S_OK;
    if (wantA) put = PutArray(paramsA, VT_R8, n, doubles(ratiosA));
    if (SUCCEEDED(put) && wantB) put = PutArray(paramsB, VT_R8, n, doubles(ratiosB));
    if (SUCCEEDED(put) && wantFlags)
      put = PutArray(flags, VT_BOOL, n, [n, bits](void* data) {
        auto* out = static_cast<VARIANT_BOOL*>(data);
        for (LONG k = 0; k < n; ++k) out[k] = (bits >> k) & 1 ? VARIANT_TRUE : VARIANT_FALSE;
      });
    return FAILED(put) ? put : hr;
  });
}

}  // namespace KOVA

// Generalizing, weeding and smoothing every part, the restart of closed parts at the middle
// of their first segment (for drawing), and the Koch construction.
//
// The parts do the work; a part that fails is reported, and the parts already changed get
// their content back first, so that a failing call leaves the geometry as it was.
#include <cmath>
#include <functional>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/VectorRoom.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

constexpr LONG c_MaxKochLevel = 20;
constexpr double c_KochAngle = NumericConstants::Pi / 8;
// The tangents that tell a corner at the start of a closed part are this many XY tolerances
// long: their end points then part by more than one tolerance at a turn above about 0.001.
constexpr double c_TangentFactor = 1000.0;

bool PartIsEmpty(IPath* part) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  return FAILED(part->get_IsEmpty(&empty)) || empty == VARIANT_TRUE;
}

// Runs change on every non-empty part, in part order or from the last part to the first.
// When a part fails, the parts changed before it are given back their earlier content and
// the part's failure is returned.
HRESULT ChangeEveryPart(EditPolyBase& poly, bool backwards, const std::function<HRESULT(IPath*, PathBase*)>& change) {
  const LONG n = poly.PartCount();
  std::vector<ComPtr<IClone>> before(static_cast<size_t>(n));
  for (LONG j = 0; j < n; ++j) {
    const LONG i = backwards ? n - 1 - j : j;
    IPath* part = poly.Part(i);
    if (PartIsEmpty(part)) continue;
    ComPtr<IClone> original;
    HRESULT hr = original.QueryFrom(part);
    if (SUCCEEDED(hr)) hr = original->Clone(before[static_cast<size_t>(i)].Address());
    if (SUCCEEDED(hr)) hr = change(part, poly.PartImpl(i));
    if (SUCCEEDED(hr)) continue;
    // The part's record is put back after the restores, whatever they record.
    ErrorRecordScope keep;
    for (LONG k = 0; k < n; ++k) {
      if (!before[static_cast<size_t>(k)]) continue;
      ComPtr<IClone> target;
      if (SUCCEEDED(target.QueryFrom(poly.Part(k)))) target->Assign(before[static_cast<size_t>(k)].Get());
    }
    return hr;
  }
  return S_OK;
}

// A line's record as the line would store its ends: a NaN coordinate anywhere makes it empty.
PolyCore::Ends KochLineRecord(const WKSPoint& from, const WKSPoint& to) {
  if (std::isnan(from.X) || std::isnan(from.Y) || std::isnan(to.X) || std::isnan(to.Y)) [[unlikely]]
    return PolyCore::Ends{{NumericConstants::TheNaN, NumericConstants::TheNaN},
                          {NumericConstants::TheNaN, NumericConstants::TheNaN}};
  return PolyCore::Ends{from, to};
}

// Writes 2^depth line records from `from` to `to` at out on: at every level the side gets a
// bump on the perpendicular bisector, alternating side with the level's parity.
void ConstructSide(const WKSPoint& from, const WKSPoint& to, LONG depth, PolyCore::Ends*& out) {
  if (depth == 0) {
    *out++ = KochLineRecord(from, to);
    return;
  }
  const double d = std::hypot(to.X - from.X, to.Y - from.Y);
  const double angle = (depth & 1) ? c_KochAngle : -c_KochAngle;
  const WKSPoint apex = Vector2D::ConstructDeflection(from, to, (d / 2) / std::cos(c_KochAngle), angle);
  ConstructSide(from, apex, depth - 1, out);
  ConstructSide(apex, to, depth - 1, out);
}

}  // namespace

HRESULT EditPolyBase::BasicGeneralize(double maxAllowableOffset, bool threeD) {
  if (!(maxAllowableOffset >= 0)) return Error(E_INVALIDARG, c_msgNegativeOffset, 0, IID_IPolycurve);
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    // Within no offset every vertex stays: the parts, which refuse 0, are not asked.
    if (maxAllowableOffset > 0) {
      HRESULT hr = ChangeEveryPart(*this, true, [&](IPath* part, PathBase* impl) {
        if (impl) return impl->BasicGeneralize(maxAllowableOffset, threeD);
        return part->Generalize(maxAllowableOffset);
      });
      if (FAILED(hr)) return hr;
    }
    // Parts left empty go; the others keep their order.
    LONG kept = 0;
    for (LONG i = 0; i < m_parts.count; ++i) {
      IPath* part = m_parts.data[i];
      if (PartIsEmpty(part))
        part->Release();
      else
        m_parts.data[kept++] = part;
    }
    m_parts.count = kept;
    InvalThis(geometryInvalAll, false);
    return S_OK;
  });
}

HRESULT EditPolyBase::Generalize(double maxAllowableOffset) { return BasicGeneralize(maxAllowableOffset, false); }

HRESULT EditPolyBase::Weed(double maxOffsetFactor) {
  ToleranceScope scope(static_cast<IPolycurve*>(this), false, 0, false);
  return Generalize(maxOffsetFactor * Vector2D::ReadTolerance().InForce(0));
}

HRESULT EditPolyBase::Smooth(double maxAllowableOffset) {
  ToleranceScope scope(static_cast<IPolycurve*>(this), false, 0, false);
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    HRESULT hr =
        ChangeEveryPart(*this, false, [&](IPath* part, PathBase*) { return part->Smooth(maxAllowableOffset); });
    if (FAILED(hr)) return hr;
    InvalThis(geometryInvalAll, false);
    return S_OK;
  });
}

void EditPolyBase::SmoothFromToTangents() {
  if (PartCount() == 0) return;
  ErrorRecordScope keep;  // a part that cannot be restarted is drawn as it is
  ToleranceScope scope(static_cast<IPolycurve*>(this), false, 0, false);
  const double t = Vector2D::ReadTolerance().InForce(0);
  if (!(t > 0)) return;
  const double length = c_TangentFactor * t;
  for (LONG i = 0; i < PartCount(); ++i) {
    IPath* part = Part(i);
    if (PartIsEmpty(part)) continue;
    ComPtr<ILine2> start, end;
    start.Attach(static_cast<ILine2*>(new Line(static_cast<ISpatialReference*>(nullptr))));
    end.Attach(static_cast<ILine2*>(new Line(static_cast<ISpatialReference*>(nullptr))));
    if (FAILED(part->QueryTangent(kovaNoExtension, 0, VARIANT_TRUE, length, start.Get())) ||
        FAILED(part->QueryTangent(kovaNoExtension, 1, VARIANT_TRUE, length, end.Get())))
      continue;
    WKSPoint s0{}, s1{}, e0{}, e1{};
    start->QueryWKSCoords(&s0, &s1);
    end->QueryWKSCoords(&e0, &e1);
    if (s0.X != e0.X || s0.Y != e0.Y) continue;  // open
    if (!(std::hypot(s1.X - e1.X, s1.Y - e1.Y) > t)) continue;  // no corner at the start
    ComPtr<ISegmentCollection> segments;
    if (FAILED(segments.QueryFrom(part))) continue;
    LONG count = 0;
    ComPtr<ISegment> first;
    for (;;) {
      if (FAILED(segments->get_SegmentCount(&count)) || count == 0) break;
      if (FAILED(segments->get_Segment(0, first.Address()))) break;
      VARIANT_BOOL empty = VARIANT_TRUE;
      if (SUCCEEDED(first->get_IsEmpty(&empty)) && empty != VARIANT_TRUE) break;
      first.Reset();
      if (FAILED(segments->RemoveSegments(0, 1, VARIANT_FALSE))) break;
    }
    if (!first) continue;
    ComPtr<ISegment> head, tail;
    if (FAILED(first->SplitAtDistance(0.5, VARIANT_TRUE, head.Address(), tail.Address())) || !head || !tail) continue;
    ISegment* second = tail.Get();
    ISegment* firstHalf = head.Get();
    if (SUCCEEDED(segments->ReplaceSegments(0, 1, 1, &second))) segments->AddSegments(1, &firstHalf);
  }
}

HRESULT EditPolyBase::ConstructKoch(IPolycurve* input, double, LONG level) {
  if (!input) return E_POINTER;
  // Every level doubles the lines of a side; beyond this a side would not fit a part.
  if (level < 0 || level > c_MaxKochLevel) return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IConstructCurve);
  return vxGuard(this, IID_IConstructCurve, [&]() -> HRESULT {
    ComPtr<ISegmentCollection> source;
    HRESULT hr = source.QueryFrom(input);
    if (FAILED(hr)) return hr;
    ComPtr<IEnumSegment> walk;
    if (FAILED(hr = source->get_EnumSegments(walk.Address()))) return hr;
    if (!walk) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IConstructCurve);
    // The new parts are made aside, so that a source that is this geometry is read whole and
    // a failure leaves the geometry as it was. Their lines are written as records, each part's
    // into a store that the part takes whole at the end.
    std::vector<ComPtr<IPath>> made;
    std::vector<PathBase*> impls;
    std::vector<PolyCore::PartStore> stores;
    const size_t n = size_t{1} << level;
    LONG currentPart = -1;
    for (;;) {
      ComPtr<ISegment> segment;
      LONG partIndex = 0, segmentIndex = 0;
      hr = walk->Next(segment.Address(), &partIndex, &segmentIndex);
      if (FAILED(hr)) return hr;
      if (hr != S_OK || !segment) break;
      if (partIndex != currentPart || made.empty()) {
        ComPtr<IPath> fresh;
        fresh.Attach(CreatePart());
        PathBase* impl = fresh ? PathBase::OwnOf(fresh.Get()) : nullptr;
        if (!impl) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IConstructCurve);
        ReserveMore(made, 1);
        ReserveMore(impls, 1);
        ReserveMore(stores, 1);
        stores.emplace_back(impl->Store().Awareness(), impl->Store().IsRing());
        impls.push_back(impl);
        made.push_back(fresh);
        currentPart = partIndex;
      }
      WKSPoint from{}, to{};
      segment->QueryWKSFromPoint(&from);
      segment->QueryWKSToPoint(&to);
      PolyCore::Ends* out = stores.back().AppendRecords(n);
      ConstructSide(from, to, level, out);
    }
    for (size_t k = 0; k < made.size(); ++k) impls[k]->TakeStore(std::move(stores[k]));
    SetEmpty();
    m_parts.Reserve(static_cast<LONG>(made.size()));
    for (ComPtr<IPath>& part : made) m_parts.Insert(part.Detach());
    InvalThis(geometryInvalAll, false);
    m_flags = 0;
    m_definedAttributes = 0;
    m_simpleAttributes = 0;
    return S_OK;
  });
}

}  // namespace KOVA

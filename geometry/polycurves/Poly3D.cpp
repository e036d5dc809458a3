// The polycurve facade's 3D queries and nearest points. They walk the segments in order and
// ask each for its own measures; only lines have 3D measures, so a curve ends a 3D query.
// What needs the parts (3D closure, densification, generalization, the 3D nearest point) runs
// on the edit representation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/CurveValueQueries.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "kernel/Vector.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "obcore/wks.h"

namespace KOVA {

namespace {

bool IsEmptyGeometry(PolyBase& g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return g.get_IsEmpty(&empty) == S_OK;
}

// One segment of a 3D walk, its object on demand: a line record of the library's own path is
// measured in place, and an object is made from it only for a visitor that asks (for that
// visitor alone: the slot stays a record).
class Step3D {
 public:
  Step3D(ISegment* object, ICurve3D* curve) : m_object(object), m_curve(curve) {}
  Step3D(const PathBase* own, LONG index) : m_own(own), m_index(index) {}
  // May throw std::bad_alloc; the walks run guarded.
  ISegment* Object() {
    Make();
    return m_object.Get();
  }
  ICurve3D* Curve() {
    Make();
    return m_curve.Get();
  }

 private:
  void Make() {
    if (m_object || !m_own) return;
    m_object = m_own->QueryObject(m_index);
    m_curve.QueryFrom(m_object.Get());
  }
  ComPtr<ISegment> m_object;
  ComPtr<ICurve3D> m_curve;
  const PathBase* m_own = nullptr;
  LONG m_index = -1;
};

// Walks the segments in order, handing each one (a Step3D), its 3D length and its part to
// visit, which answers S_FALSE to stop or a failure to end the walk with it; a segment
// without 3D measures ends the walk with message 263. In edit mode the parts are walked
// directly, their line records in place.
template <class Visit>
HRESULT WalkCurves3DWithParts(PolyBase& g, Visit visit) {
  auto one = [&](ISegment* segment, LONG part) -> HRESULT {
    ComPtr<ICurve3D> curve;
    if (FAILED(curve.QueryFrom(segment))) return g.Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, IID_ICurve3D);
    double piece = 0.0;
    HRESULT hr = curve->get_Length3D(&piece);
    if (FAILED(hr)) return hr;
    Step3D step(segment, curve.Get());
    return visit(step, piece, part);
  };
  if (EditPolyBase* edit = g.m_rep->AsEdit()) {
    HRESULT result = S_OK;
    HRESULT hr = vxGuard(edit, IID_IGeometry, [&]() -> HRESULT {
      for (LONG p = 0; p < edit->PartCount(); ++p) {
        EditPolyBase::PartSegments objects(*edit, p);
        const PathBase* own = objects.Own();
        for (LONG j = 0; j < objects.Count(); ++j) {
          // A line record whose 3D length is a number is measured in place; any other (an empty
          // line, a Z that is not a number) answers through its object, refusal included.
          const double piece = own && own->IsLineRecord(j) ? own->SegmentLength(j, true) : NumericConstants::TheNaN;
          if (!std::isnan(piece)) {
            Step3D step(own, j);
            result = visit(step, piece, p);
          } else if (own) {
            // The live object, or one made for the walk: a curve record refuses the walk
            // through it and stays a record.
            result = one(own->QueryObject(j).Get(), p);
          } else if (ISegment* segment = objects.At(j)) {
            result = one(segment, p);
          } else {
            continue;
          }
          if (result != S_OK) return S_OK;
        }
      }
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    return FAILED(result) ? result : S_OK;
  }
  ComPtr<IEnumSegment> segments;
  HRESULT hr = g.get_EnumSegments(segments.Address());
  if (FAILED(hr)) return hr;
  for (;;) {
    ComPtr<ISegment> segment;
    LONG part = 0, index = 0;
    hr = segments->Next(segment.Address(), &part, &index);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || !segment) return S_OK;
    hr = one(segment.Get(), part);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  }
}

// The walk for visits that need only the step and its length, answering true to stop.
template <class Visit>
HRESULT WalkCurves3D(PolyBase& g, Visit visit) {
  return WalkCurves3DWithParts(g, [&](Step3D& step, double piece, LONG) -> HRESULT {
    return visit(step, piece) ? S_FALSE : S_OK;
  });
}
}  // namespace

// In edit mode the representation's own awareness answers.
HRESULT PolyBase::RequireZAware(REFIID iid) {
  if (EditPolyBase* edit = m_rep->AsEdit())
    return (edit->Awareness() & kovaAttrZ) ? S_OK : Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
  VARIANT_BOOL aware = VARIANT_FALSE;
  if (get_ZAware(&aware) != S_OK) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
  return S_OK;
}

// A shape buffer's curve records are its only segments that are not lines.
HRESULT PolyBase::RequireLines3D(REFIID iid) {
  ShapePolyBase* s = Shape();
  if (s && s->m_curveCount > 0) return Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, iid);
  return S_OK;
}

HRESULT PolyBase::get_Length3D(double* length) {
  if (!length) return E_POINTER;
  *length = 0.0;
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  hr = RequireLines3D(IID_ICurve3D);
  if (FAILED(hr) || IsEmptyGeometry(*this)) return hr;
  double sum = 0.0;
  hr = WalkCurves3D(*this, [&](Step3D&, double piece) {
    sum += piece;
    return false;
  });
  if (FAILED(hr)) return hr;
  *length = sum;
  return S_OK;
}

// The first segment whose running 3D length reaches the distance answers; past the end, the
// last one (with the extension it applies beyond its own ends).
HRESULT PolyBase::QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  if (!point) return E_POINTER;
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  hr = RequireLines3D(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  if (IsEmptyGeometry(*this)) {
    point->SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve3D);
  }
  if (asRatio) {
    double total = 0.0;
    hr = get_Length3D(&total);
    if (FAILED(hr)) return hr;
    distance *= total;
  }
  // The step last visited answers: the one that reached the distance, or the last of all.
  std::optional<Step3D> last;
  double sum = 0.0, start = 0.0;
  hr = WalkCurves3D(*this, [&](Step3D& step, double piece) {
    start = sum;
    sum += piece;
    last.emplace(step);
    return sum >= distance;
  });
  if (FAILED(hr)) return hr;
  ComPtr<ICurve3D> chosen;
  if (last) {
    hr = vxGuard(this, IID_ICurve3D, [&]() -> HRESULT {
      chosen = last->Curve();
      return S_OK;
    });
    if (FAILED(hr)) return hr;
  }
  if (!chosen) {
    point->SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve3D);
  }
  return chosen->QueryPoint3D(extension, distance - start, VARIANT_FALSE, point);
}

namespace {
// A piece of a segment between two distances along it, as a segment; one reference.
HRESULT Piece3D(ICurve3D* curve, double from, double to, ISegment** piece) {
  ComPtr<ICurve3D> cut;
  HRESULT hr = curve->GetSubcurve3D(from, to, VARIANT_FALSE, cut.Address());
  if (FAILED(hr)) return hr;
  ComPtr<ISegment> segment;
  hr = segment.QueryFrom(cut.Get());
  if (SUCCEEDED(hr)) *piece = segment.Detach();
  return hr;
}

// The subcurve's paths, each filled with its pieces and given to the result when done.
class SubcurveBuilder {
 public:
  SubcurveBuilder(IGeometryCollection* result, ISpatialReference* sr) : m_result(result), m_sr(sr) {}
  HRESULT Start() {
    HRESULT hr = Finish();
    if (FAILED(hr)) return hr;
    m_path.Attach(static_cast<IPath*>(new Path(static_cast<IUnknown*>(nullptr))));
    ComPtr<IZAware> z;
    hr = z.QueryFrom(m_path.Get());
    if (SUCCEEDED(hr)) hr = z->put_ZAware(VARIANT_TRUE);
    if (SUCCEEDED(hr) && m_sr) hr = m_path->putref_SpatialReference(m_sr);
    return hr;
  }
  // Takes the piece's reference.
  HRESULT Append(ISegment* piece) {
    ComPtr<ISegment> held;
    held.Attach(piece);
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(m_path.Get());
    if (FAILED(hr)) return hr;
    ISegment* one = held.Get();
    return segments->AddSegments(1, &one);
  }
  // A path without segments adds nothing.
  HRESULT Finish() {
    if (!m_path) return S_OK;
    ComPtr<IPath> path = std::move(m_path);
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (path->get_IsEmpty(&empty) == S_OK && empty) return S_OK;
    return m_result->AddGeometry(path.Get(), nullptr, nullptr);
  }

 private:
  IGeometryCollection* m_result;
  ISpatialReference* m_sr;
  ComPtr<IPath> m_path;
};
}  // namespace

// Walks the segments with their 3D lengths: the pieces before the from distance are
// skipped, the segment holding it and the one holding the to distance are cut, those between
// are copied whole; a new path starts where the part changes. A cut within the XY tolerance
// of a vertex moves onto the vertex, so no sliver segment is made.
HRESULT PolyBase::GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  if (IsEmptyGeometry(*this)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  hr = RequireLines3D(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_ICurve3D, [&]() -> HRESULT {
    double total = 0.0;
    HRESULT hr = get_Length3D(&total);
    if (FAILED(hr)) return hr;
    double from = fromDistance, to = toDistance;
    if (asRatio) {
      from *= total;
      to *= total;
    }
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    ToleranceScope scope(sr.Get(), false, 0);
    const double tol = std::isnan(GetGlobals()->xyTolerance) ? 0.0 : GetGlobals()->xyTolerance;
    if (std::fabs(from - to) <= tol) return S_OK;
    if (from > to) std::swap(from, to);
    from = std::clamp(from, 0.0, total);
    to = std::clamp(to, 0.0, total);

    ComPtr<IGeometryCollection> result;
    result.Attach(static_cast<IGeometryCollection*>(new Polyline(static_cast<IUnknown*>(nullptr))));
    ComPtr<IZAware> zAware;
    hr = zAware.QueryFrom(result.Get());
    if (SUCCEEDED(hr)) hr = zAware->put_ZAware(VARIANT_TRUE);
    ComPtr<IGeometry> resultGeometry;
    if (SUCCEEDED(hr)) hr = resultGeometry.QueryFrom(result.Get());
    if (SUCCEEDED(hr) && sr) hr = resultGeometry->putref_SpatialReference(sr.Get());
    if (FAILED(hr)) return hr;

    SubcurveBuilder paths(result.Get(), sr.Get());
    enum { Before, Inside, Done } state = Before;
    double sum = 0.0;
    LONG lastPart = -1;
    hr = WalkCurves3DWithParts(*this, [&](Step3D& step, double length, LONG part) -> HRESULT {
      const double start = sum;
      sum += length;
      HRESULT hr = S_OK;
      ISegment* piece = nullptr;
      if (state == Before) {
        if (from >= sum) return S_OK;
        if (std::fabs(from - start) <= tol) from = start;
        if (to <= sum) {
          if (std::fabs(sum - to) <= tol) to = sum;
          hr = paths.Start();
          if (SUCCEEDED(hr)) hr = Piece3D(step.Curve(), from - start, to - start, &piece);
          if (SUCCEEDED(hr)) hr = paths.Append(piece);
          state = Done;
          return FAILED(hr) ? hr : S_FALSE;
        }
        if (std::fabs(sum - from) <= tol) from = sum;
        hr = paths.Start();
        if (SUCCEEDED(hr) && from < sum) {
          hr = Piece3D(step.Curve(), from - start, length, &piece);
          if (SUCCEEDED(hr)) hr = paths.Append(piece);
        }
        lastPart = part;
        state = Inside;
        return hr;
      }
      if (part != lastPart) {
        hr = paths.Start();
        if (FAILED(hr)) return hr;
        lastPart = part;
      }
      if (sum < to) {
        ComPtr<IClone> source, copy;
        hr = source.QueryFrom(step.Object());
        if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
        ComPtr<ISegment> whole;
        if (SUCCEEDED(hr)) hr = whole.QueryFrom(copy.Get());
        return SUCCEEDED(hr) ? paths.Append(whole.Detach()) : hr;
      }
      if (std::fabs(sum - to) <= tol) to = sum;
      if (to - start > tol) {
        hr = Piece3D(step.Curve(), 0.0, to - start, &piece);
        if (SUCCEEDED(hr)) hr = paths.Append(piece);
      }
      state = Done;
      return FAILED(hr) ? hr : S_FALSE;
    });
    if (SUCCEEDED(hr)) hr = paths.Finish();
    if (FAILED(hr)) return hr;
    return result->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(subcurve));
  });
}

HRESULT PolyBase::SwitchFor3D(REFIID iid, EditPolyBase** edit) {
  HRESULT hr = RequireZAware(iid);
  if (FAILED(hr)) return hr;
  hr = SwitchRepresentation();
  if (FAILED(hr)) return hr;
  *edit = m_rep->AsEdit();
  return *edit ? S_OK : PendingAnswer(this, iid);
}

// The 3D kernels measure with the plain deviation: the densify-by-angle switch is the 2D
// densification's.
HRESULT PolyBase::QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                          IPoint* out, double* distanceAlong, double* distanceFrom) {
  EditPolyBase* edit = nullptr;
  HRESULT hr = SwitchFor3D(IID_ICurve3D, &edit);
  if (FAILED(hr)) return hr;
  GetGlobals()->densifyByAngle = false;
  return edit->BasicQueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, nullptr, true);
}

HRESULT PolyBase::get_IsClosed3D(VARIANT_BOOL* closed) {
  EditPolyBase* edit = nullptr;
  HRESULT hr = SwitchFor3D(IID_ICurve3D, &edit);
  if (FAILED(hr)) return hr;
  GetGlobals()->densifyByAngle = false;
  return edit->BasicGet_IsClosed(closed, true);
}

HRESULT PolyBase::Densify3D(double maxSegmentLength, double maxDeviation) {
  EditPolyBase* edit = nullptr;
  HRESULT hr = SwitchFor3D(IID_IPolycurve3D, &edit);
  if (FAILED(hr)) return hr;
  GetGlobals()->densifyByAngle = false;
  return edit->BasicDensify(maxSegmentLength, maxDeviation, false, false, nullptr, nullptr, true);
}

HRESULT PolyBase::Generalize3D(double maxAllowableOffset) {
  EditPolyBase* edit = nullptr;
  HRESULT hr = SwitchFor3D(IID_IPolycurve3D, &edit);
  return FAILED(hr) ? hr : edit->BasicGeneralize(maxAllowableOffset, true);
}

// The factor counts XY tolerances of the geometry's spatial reference.
HRESULT PolyBase::Weed3D(double maxOffsetFactor) {
  EditPolyBase* edit = nullptr;
  HRESULT hr = SwitchFor3D(IID_IPolycurve3D, &edit);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> sr;
  get_SpatialReference(sr.Address());
  ToleranceScope scope(sr.Get(), false, 0);
  // An unset tolerance weeds nothing but exact repeats, as Weed does.
  return edit->BasicGeneralize(maxOffsetFactor * Vector2D::ReadTolerance().InForce(0), true);
}

// ---- Nearest points -------------------------------------------------------------------------------

// Whether a part ends where it starts, as a part object would answer.
bool PolyBase::PartIsClosed(LONG part) {
  ShapePolyBase* s = Shape();
  if (!s) {
    ComPtr<IGeometry> geometry;
    ComPtr<ICurve> curve;
    VARIANT_BOOL closed = VARIANT_FALSE;
    return SUCCEEDED(get_Geometry(part, geometry.Address())) && SUCCEEDED(curve.QueryFrom(geometry.Get())) &&
           curve->get_IsClosed(&closed) == S_OK;
  }
  if (part < 0 || part >= s->m_partCount) return false;
  const int32_t first = s->m_partStarts[part];
  const int32_t end = part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount;
  if (first < 0 || end <= first || end > s->m_pointCount) return false;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point a(none), b(none);
  a.putref_SpatialReference(s->m_spatialReference);
  b.putref_SpatialReference(s->m_spatialReference);
  // The points may lie 4-byte aligned after an odd count of part starts.
  WKSPoint p{}, q{};
  std::memcpy(&p, s->m_points + first, sizeof p);
  std::memcpy(&q, s->m_points + end - 1, sizeof q);
  a.PutCoords(p.X, p.Y);
  b.PutCoords(q.X, q.Y);
  VARIANT_BOOL equal = VARIANT_FALSE;
  return a.Equals(static_cast<IPoint*>(&b), &equal) == S_OK && equal;
}

namespace {

// The 2D nearest point read from the representation's values, segment by segment in the order
// and with the extensions of the segment walk: a line is measured in place as its object would
// measure it, a curve record of the edit representation on its value, any other segment by
// its object (made for the query where the slot holds none). False, having changed nothing, when the walk cannot be read so (a part of another
// origin, a shape buffer whose part starts had to be clamped) or meets what only a segment
// object answers in shape mode (a curve, an empty line): the segment walk then answers. May
// throw std::bad_alloc.
bool NearestPointOverValues(PolyBase& g, IPoint* p, kovaSegmentExtension extension, IPoint* nearest, HRESULT& hr) {
  ShapePolyBase* shape = g.Shape();
  EditPolyBase* edit = shape ? nullptr : g.m_rep->AsEdit();
  if (!shape && !edit) return false;
  PolyCore::ShapeView shapeView;
  std::vector<PolyCore::PartView> parts;
  std::vector<PolyCore::ViewScratch> scratch;
  std::vector<PathBase*> impls;
  if (shape) {
    shape->BuildView(shapeView);
    if (shapeView.AnyClamped()) return false;
    for (int32_t k = 0; k < shapeView.PartCount(); ++k)
      if (shapeView.Part(k).specialCount) return false;
  } else {
    const LONG count = edit->PartCount();
    impls.resize(static_cast<size_t>(count));
    scratch.resize(static_cast<size_t>(count));
    parts.resize(static_cast<size_t>(count));
    for (LONG k = 0; k < count; ++k) {
      PathBase* impl = edit->PartImpl(k);
      if (!impl) return false;
      impls[static_cast<size_t>(k)] = impl;
      parts[static_cast<size_t>(k)] = impl->Store().View(scratch[static_cast<size_t>(k)]);
    }
  }
  const LONG partCount = shape ? shapeView.PartCount() : static_cast<LONG>(parts.size());
  // In shape mode an empty line answers its refusal from its object: found before anything
  // is written, so that the segment walk answers alone.
  auto emptyLine = [](const WKSPoint& a, const WKSPoint& b) {
    return std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y);
  };
  if (shape)
    for (LONG k = 0; k < partCount; ++k) {
      const PolyCore::PartView& v = shapeView.Part(k);
      for (int32_t i = 0; i < v.segments; ++i)
        if (emptyLine(v.From(static_cast<size_t>(i)), v.To(static_cast<size_t>(i)))) return false;
    }
  WKSPoint q{c_WKSNaN, c_WKSNaN};
  {
    ErrorRecordScope keep;  // an empty query point reads as NaN, as each line reads it
    p->QueryCoords(&q.X, &q.Y);
  }
  const auto none = static_cast<IUnknown*>(nullptr);
  Point candidate(none);
  double best = std::numeric_limits<double>::infinity();
  hr = S_OK;
  for (LONG k = 0; k < partCount; ++k) {
    const PolyCore::PartView& v = shape ? shapeView.Part(k) : parts[static_cast<size_t>(k)];
    if (v.segments == 0) continue;
    const bool open = extension != 0 && !g.PartIsClosed(k);
    const PolyCore::SpecialView* special = v.specials;
    const PolyCore::SpecialView* specialsEnd = v.specials + v.specialCount;
    for (int32_t i = 0; i < v.segments; ++i) {
      LONG own = 0;
      if (open) {
        if (i == 0) own |= extension & 3;
        if (i == v.segments - 1) own |= extension & 12;
      }
      const size_t at = static_cast<size_t>(i);
      double distance = std::numeric_limits<double>::quiet_NaN();
      WKSPoint n{c_WKSNaN, c_WKSNaN};
      const PolyCore::SpecialView* s = special != specialsEnd && special->index == i ? special++ : nullptr;
      if (s || emptyLine(v.From(at), v.To(at))) {
        // Only the edit representation gets here: a curve record answers on its value, as its
        // object would; anything else through its object, one made for the query where the
        // slot holds none.
        const PathBase* impl = impls[static_cast<size_t>(k)];
        WKSPoint onValue{c_WKSNaN, c_WKSNaN};
        if (s && CurveValueQueries::IsCurveRecord(*s) &&
            CurveValueQueries::PointAndDistance(s->kind, s->value, impl->SpatialReference(), static_cast<ULONG>(own),
                                                q, &onValue, nullptr, &distance, nullptr)) {
          if (distance < best) n = onValue;
        } else {
          const ComPtr<ISegment> segment = impl->QueryObject(i);
          hr = segment->QueryPointAndDistance(static_cast<kovaSegmentExtension>(own), p, VARIANT_FALSE, &candidate,
                                              nullptr, &distance, nullptr);
          if (FAILED(hr)) return true;
          if (distance < best) candidate.QueryCoords(&n.X, &n.Y);
        }
      } else {
        double squared = c_WKSNaN, along = c_WKSNaN;
        Vector2D::QueryPointAndDistance(static_cast<ULONG>(own), q, v.From(at), v.To(at), false, &n, &squared,
                                        &along, nullptr);
        distance = std::sqrt(squared);
      }
      if (distance < best) {
        best = distance;
        hr = nearest->PutCoords(n.X, n.Y);
        if (FAILED(hr)) return true;
      }
    }
  }
  hr = S_OK;
  return true;
}

}  // namespace

// Every segment is asked; the first smallest distance wins. Only the open ends of open parts
// are extended: the first segment of a part with the from-end bits, the last with the to-end
// bits, a part of one segment with both. In 3D each segment measures in space (only lines
// can: a curve ends the query with message 263) and the nearest point takes its Z; a query
// point without Z has no nearest point in space, and where no segment has Zs to measure by
// the answer is an empty point.
HRESULT PolyBase::BasicQueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest, bool threeD) {
  if (!p || !nearest) return E_POINTER;
  auto answerEmpty = [&]() {
    nearest->SetEmpty();
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    nearest->putref_SpatialReference(sr.Get());
    return S_OK;
  };
  if (IsEmptyGeometry(*this)) return answerEmpty();
  if (threeD) {
    double x = 0, y = 0, z = std::numeric_limits<double>::quiet_NaN();
    HRESULT hr = p->QueryCoords(&x, &y);  // an empty point: its own record stands
    if (FAILED(hr)) return hr;
    p->get_Z(&z);
    if (std::isnan(z)) return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_IProximityOperator3D);
    // A polygon in space is the surface its triangles make.
    if (IsPolygonKind()) {
      ComPtr<IKOVAPairRoads3D> roads;
      if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(this, IID_IProximityOperator3D);
      WKSPointZ at{};
      hr = roads->QueryNearestPoint3D(static_cast<IGeometry5*>(this), p, &at);
      if (FAILED(hr)) return hr;
      if (std::isnan(at.X) || std::isnan(at.Y)) return answerEmpty();
      ComPtr<IZAware> aware;
      if (FAILED(hr = aware.QueryFrom(nearest)) || FAILED(hr = aware->put_ZAware(VARIANT_TRUE))) return hr;
      if (FAILED(hr = nearest->PutCoords(at.X, at.Y))) return hr;
      return nearest->put_Z(at.Z);
    }
  }
  if (!threeD) {
    HRESULT answer = S_OK;
    bool answered = false;
    HRESULT hr = vxGuard(this, IID_IProximityOperator, [&]() -> HRESULT {
      answered = NearestPointOverValues(*this, p, extension, nearest, answer);
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (answered) return answer;
  }
  ComPtr<IEnumSegment> segments;
  HRESULT hr = get_EnumSegments(segments.Address());
  if (FAILED(hr)) return hr;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point candidate(none);
  double best = std::numeric_limits<double>::infinity();
  LONG openPart = -1;
  bool open = false;
  for (;;) {
    _kovaSegmentInfo info{};
    hr = segments->NextEx(&info);
    ComPtr<ISegment> segment;
    segment.Attach(info.segment);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || !segment) break;
    LONG own = 0;
    if (extension != 0) {
      if (info.partIndex != openPart) {
        openPart = info.partIndex;
        open = !(threeD ? PartIsClosed3D(info.partIndex) : PartIsClosed(info.partIndex));
      }
      if (open) {
        if (info.segmentIndex == 0) own |= extension & 3;
        if (info.lastInPart) own |= extension & 12;
      }
    }
    double distance = std::numeric_limits<double>::quiet_NaN();
    if (threeD) {
      ComPtr<ICurve3D> inSpace;
      if (FAILED(inSpace.QueryFrom(segment.Get())))
        return Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, IID_IProximityOperator3D);
      hr = inSpace->QueryPointAndDistance3D(static_cast<kovaSegmentExtension>(own), p, VARIANT_FALSE, &candidate,
                                            nullptr, &distance);
    } else {
      hr = segment->QueryPointAndDistance(static_cast<kovaSegmentExtension>(own), p, VARIANT_FALSE, &candidate,
                                          nullptr, &distance, nullptr);
    }
    if (FAILED(hr)) return hr;
    if (distance < best) {
      best = distance;
      double x = 0, y = 0;
      candidate.QueryCoords(&x, &y);
      hr = nearest->PutCoords(x, y);
      if (SUCCEEDED(hr) && threeD) {
        double z = std::numeric_limits<double>::quiet_NaN();
        candidate.get_Z(&z);
        ComPtr<IZAware> aware;
        hr = aware.QueryFrom(nearest);
        if (SUCCEEDED(hr)) hr = aware->put_ZAware(VARIANT_TRUE);
        if (SUCCEEDED(hr)) hr = nearest->put_Z(z);
      }
      if (FAILED(hr)) return hr;
    }
  }
  if (threeD && !(best < std::numeric_limits<double>::infinity())) return answerEmpty();
  return S_OK;
}

bool PolyBase::PartIsClosed3D(LONG part) {
  ComPtr<IGeometry> geometry;
  ComPtr<ICurve3D> curve;
  VARIANT_BOOL closed = VARIANT_FALSE;
  return SUCCEEDED(get_Geometry(part, geometry.Address())) && SUCCEEDED(curve.QueryFrom(geometry.Get())) &&
         curve->get_IsClosed3D(&closed) == S_OK;
}

HRESULT PolyBase::QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  return BasicQueryNearestPoint(p, extension, nearest, false);
}

HRESULT PolyBase::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  HRESULT hr = RequireZAware(IID_IProximityOperator3D);
  if (FAILED(hr)) return hr;
  if (!p || !nearest) return E_POINTER;
  hr = SwitchRepresentation();
  return FAILED(hr) ? hr : BasicQueryNearestPoint(p, extension, nearest, true);
}

namespace {
// A Return form: a new point filled by query, handed out with its one reference.
template <class Query>
HRESULT ReturnNew(PolyBase* self, IPoint* p, IPoint** nearest, REFIID iid, Query query) {
  if (!p || !nearest) return E_POINTER;
  *nearest = nullptr;
  return vxGuard(self, iid, [&]() -> HRESULT {
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = query(made.Get());
    if (SUCCEEDED(hr)) *nearest = made.Detach();
    return hr;
  });
}
}  // namespace

HRESULT PolyBase::ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  return ReturnNew(this, p, nearest, IID_IProximityOperator,
                   [&](IPoint* out) { return QueryNearestPoint(p, extension, out); });
}

HRESULT PolyBase::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  return ReturnNew(this, p, nearest, IID_IProximityOperator3D,
                   [&](IPoint* out) { return QueryNearestPoint3D(p, extension, out); });
}

}  // namespace KOVA

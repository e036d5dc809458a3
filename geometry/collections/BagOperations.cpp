// The geometry operations of a bag: projection, snapping, normalization and the 2D moves handed to
// every member; simplification, buffers and clipping member by member; the centroid as the mean
// of the members' centroids weighted by their measures; and the division of a polyline into
// pieces of one length, which fills the bag with new polylines. A bag offers no set operation.
//
// Every operation that changes members drops the bag's caches (envelope, index, shape geometry):
// they describe the members by their extents and positions.
#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/Vector.h"
#include "vexa/results.h"
#include "vexa/coordsys.h"
#include "vexa/enumerators.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// Reported by get_CentroidEx when a member of the counted dimension is neither a point,
// multipoint, polyline, polygon nor envelope.
constexpr unsigned short c_msgCentroidOfMember = 487;
constexpr unsigned short c_msgTooManyPieces = 323;
// Above this many pieces a division is refused before anything is made.
constexpr double c_maxPieces = 1e8;

// A geometry whose get_IsEmpty fails counts as not empty, so Simplify and Clip do not drop a
// member merely because the question could not be answered.
bool IsEmptyGeometry(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return SUCCEEDED(g->get_IsEmpty(&empty)) && empty != VARIANT_FALSE;
}

}  // namespace

// ---- Projection ----------------------------------------------------------------------------

HRESULT GeometryBag::Project(ISpatialReference* sr) {
  // The last argument, 7, is the one hint value that makes ProjectEx5 work out the hint itself;
  // any other value goes to the members as given.
  return ProjectEx5(sr, kovaTransformForward, nullptr, VARIANT_FALSE, 0, 0, 7);
}

HRESULT GeometryBag::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                               VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) {
  return ProjectEx5(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation, 7);
}

// Takes the caller's hint, so a caller passing anything but 7 skips the question to the bag's
// reference and gets a plain forward projection with no transformation.
HRESULT GeometryBag::Project5(ISpatialReference* sr, LONG hint) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, VARIANT_FALSE, 0, 0, hint);
}

// All the projection methods end here. The sequence matters: the envelope is brought up to date
// and used for the hint, then the caches are dropped, then the members are projected, and last the
// bag takes the new reference.
HRESULT GeometryBag::ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                                VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation, LONG hint) {
  if (!sr) return E_POINTER;
  return vxGuard(this, IID_IGeometry5, [&]() -> HRESULT {
    // The bag's reference is asked once, with the bag's extent, and its answer serves every member.
    ComPtr<ITransformation> chosen;
    // The transformation chosen below is held outside the inner block because the raw pointer in
    // transformation is still used by the member loop further down.
    ComPtr<ISpatialReference3> own;
    if (hint == 7) {
      if (m_spatialReference && SUCCEEDED(own.QueryFrom(m_spatialReference)) && SUCCEEDED(UpdateEnvelope())) {
        // This may replace the direction and the hint, and the caller's transformation gives way
        // to the chosen one, which can be null.
        own->ProjectionHint(m_envelope, sr, &direction, chosen.Address(), &hint);
        transformation = chosen.Get();
      } else {
        // With no reference on the bag, or no usable extent, there is nothing to ask with, so the
        // members get 16 instead of 7 and the caller's transformation stays.
        hint = 16;
      }
    }
    DropCaches();
    // Each member is asked for IGeometry5 before the first one is projected, so a member without
    // it ends the call with no member moved to the new reference.
    std::vector<ComPtr<IGeometry5>> members(static_cast<size_t>(m_members.count));
    for (LONG i = 0; i < m_members.count; ++i)
      if (FAILED(members[static_cast<size_t>(i)].QueryFrom(m_members.data[i]))) return E_NOINTERFACE;
    for (const ComPtr<IGeometry5>& m : members)
      m->ProjectEx5(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation, hint);
    if (sr != m_spatialReference) {
      // The new reference is taken before the old one is released, and the bag's pointer changes
      // only after the members have been projected.
      sr->AddRef();
      if (m_spatialReference) m_spatialReference->Release();
      m_spatialReference = sr;
    }
    return S_OK;
  });
}

// ---- Members in place ------------------------------------------------------------------------

template <class Call>
HRESULT GeometryBag::EachMember(Call&& call) {
  // Runs even for an empty bag. The callers' lambdas discard what each member returns, so one
  // member's failure neither stops the walk nor shows in the result, which is S_OK.
  DropCaches();
  for (LONG i = 0; i < m_members.count; ++i) call(m_members.data[i]);
  return S_OK;
}

HRESULT GeometryBag::SnapToSpatialReference() {
  return EachMember([](IGeometry* g) { g->SnapToSpatialReference(); });
}
HRESULT GeometryBag::GeoNormalize() {
  return EachMember([](IGeometry* g) { g->GeoNormalize(); });
}
HRESULT GeometryBag::GeoNormalizeFromLongitude(double longitude) {
  return EachMember([&](IGeometry* g) { g->GeoNormalizeFromLongitude(longitude); });
}

// Members without the 2D moves are skipped.
template <class Call>
HRESULT GeometryBag::EachTransform(Call&& call) {
  return EachMember([&](IGeometry* g) {
    // The queried interface is held for one member only and released before the walk goes on to
    // the next.
    ComPtr<ITransform2D> t;
    if (SUCCEEDED(t.QueryFrom(g))) call(t.Get());
  });
}

HRESULT GeometryBag::Move(double dx, double dy) {
  return EachTransform([&](ITransform2D* t) { t->Move(dx, dy); });
}
HRESULT GeometryBag::MoveVector(ILine* v) {
  return EachTransform([&](ITransform2D* t) { t->MoveVector(v); });
}
HRESULT GeometryBag::Scale(IPoint* origin, double sx, double sy) {
  return EachTransform([&](ITransform2D* t) { t->Scale(origin, sx, sy); });
}
HRESULT GeometryBag::Rotate(IPoint* origin, double angle) {
  return EachTransform([&](ITransform2D* t) { t->Rotate(origin, angle); });
}
HRESULT GeometryBag::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  return EachTransform([&](ITransform2D* t) { t->Transform(direction, transformation); });
}

// ---- ITopologicalOperator --------------------------------------------------------------------

HRESULT GeometryBag::Simplify() {
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    DropCaches();
    // The array is compacted in place: kept is the next free slot and never passes i, so no unread
    // member is overwritten. With three members of which the second becomes empty, the third moves
    // to slot 1 and the count ends at 2.
    LONG kept = 0;
    for (LONG i = 0; i < m_members.count; ++i) {
      IGeometry* g = m_members.data[i];
      ComPtr<ITopologicalOperator> topology;
      bool keep = false;
      // A member without ITopologicalOperator cannot be simplified and is dropped just like one
      // that comes out empty.
      if (SUCCEEDED(topology.QueryFrom(g))) {
        topology->Simplify();
        keep = !IsEmptyGeometry(g);
      }
      if (keep) {
        m_members.data[kept++] = g;
      } else {
        // The array owns a reference to each member, so a dropped one must be released here; a
        // kept one only changes its slot, and its reference goes with it.
        g->Release();
      }
    }
    m_members.count = kept;
    // Positions have shifted, so a cursor left from before could point past the end or at another
    // member; enumeration starts over.
    m_cursor = 0;
    return S_OK;
  });
}

HRESULT GeometryBag::Buffer(double distance, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometryBag> made;
    // Until the final Detach the new bag belongs to this pointer, so an early return releases it
    // with the buffers gathered so far and the caller's result stays null.
    made.Attach(static_cast<IGeometryBag*>(new GeometryBag(m_spatialReference)));
    GeometryBag* out = static_cast<GeometryBag*>(made.Get());
    out->m_allowIndexing = m_allowIndexing;
    for (LONG i = 0; i < m_members.count; ++i) {
      ComPtr<ITopologicalOperator> topology;
      // Members that cannot be buffered, or that give no buffer, are passed over, so an index in
      // the new bag need not match the index of its source member.
      if (FAILED(topology.QueryFrom(m_members.data[i]))) continue;
      ComPtr<IGeometry> buffer;
      if (const HRESULT hr = topology->Buffer(distance, buffer.Address()); FAILED(hr)) return hr;
      if (!buffer) continue;
      out->m_members.Insert(buffer.Get());
      // The array takes over the reference. Detaching only after the insertion leaves the pointer
      // as owner until the buffer is in the array.
      buffer.Detach();
    }
    *result = static_cast<IGeometry5*>(out);
    made.Detach();
    return S_OK;
  });
}

HRESULT GeometryBag::Clip(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    // The interfaces are collected first, so E_NOINTERFACE comes back before any member is clipped
    // or the caches are dropped.
    std::vector<ComPtr<ITopologicalOperator>> members(static_cast<size_t>(m_members.count));
    for (LONG i = 0; i < m_members.count; ++i)
      if (FAILED(members[static_cast<size_t>(i)].QueryFrom(m_members.data[i]))) return E_NOINTERFACE;
    DropCaches();
    HRESULT failed = S_OK;
    // Walking from the end keeps i valid for both arrays: removing member i shifts only members
    // already handled.
    for (LONG i = m_members.count - 1; i >= 0; --i) {
      const HRESULT hr = members[static_cast<size_t>(i)]->Clip(envelope);
      // A failure does not stop the clipping. The failing member is removed and the code met last
      // is returned: if members 1 and 3 fail, the caller gets that of member 1.
      if (FAILED(hr)) failed = hr;
      if (FAILED(hr) || IsEmptyGeometry(m_members.data[i])) RemoveGeometries(i, 1);
    }
    return failed;
  });
}

HRESULT GeometryBag::get_TopologyCache(LONG_PTR* cache) {
  if (!cache) return E_POINTER;
  *cache = 0;
  return S_OK;
}

// A bag offers no set operation, hull, boundary or simplicity test of its own.
HRESULT GeometryBag::get_IsSimple(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT GeometryBag::get_IsKnownSimple(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT GeometryBag::ConvexHull(IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::Intersect(IGeometry*, kovaGeometryDimension, IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::Union(IGeometry*, IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::ConstructUnion(IEnumGeometry*) { return E_NOTIMPL; }
HRESULT GeometryBag::Difference(IGeometry*, IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::SymmetricDifference(IGeometry*, IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::QueryClipped(IEnvelope*, IGeometry*) { return E_NOTIMPL; }
HRESULT GeometryBag::QueryClippedDense(IEnvelope*, double, IGeometry*) { return E_NOTIMPL; }
HRESULT GeometryBag::Cut(IPolycurve*, IGeometry**, IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::get_Boundary(IGeometry**) { return E_NOTIMPL; }
HRESULT GeometryBag::ClipDense(IEnvelope*, double) { return E_NOTIMPL; }

// ---- Centroid ----------------------------------------------------------------------------------

HRESULT GeometryBag::get_CentroidEx(IPoint** centroid) {
  if (!centroid) return E_POINTER;
  *centroid = nullptr;
  return vxGuard(this, IID_IGeometry5, [&]() -> HRESULT {
    // Only the members of the bag's highest dimension count, each by its measure.
    UpdateDimension();
    double w = 0, sx = 0, sy = 0;
    for (LONG i = 0; i < m_members.count; ++i) {
      IGeometry* g = m_members.data[i];
      ComPtr<IGeometry5> member;
      // Empty members and those of a lower dimension are skipped, so a point beside a polygon does
      // not pull the result.
      kovaGeometryDimension d = kovaGeometryNoDimension;
      if (FAILED(member.QueryFrom(g)) || IsEmptyGeometry(g) || FAILED(g->get_Dimension(&d)) || d != m_dimension)
        continue;
      kovaGeometryType type = kovaGeometryNull;
      g->get_GeometryType(&type);
      double weight = 0;
      HRESULT hr = S_OK;
      switch (type) {
        case kovaGeometryPoint:
          weight = 1;
          break;
        case kovaGeometryMultipoint: {
          ComPtr<IPointCollection> points;
          LONG n = 0;
          if (SUCCEEDED(hr = points.QueryFrom(g))) hr = points->get_PointCount(&n);
          // A multipoint weighs as much as its number of points, which matches the weight of 1 for
          // a single point.
          weight = static_cast<double>(n);
          break;
        }
        case kovaGeometryPolyline: {
          ComPtr<ICurve> curve;
          if (SUCCEEDED(hr = curve.QueryFrom(g))) hr = curve->get_Length(&weight);
          break;
        }
        case kovaGeometryPolygon:
        case kovaGeometryEnvelope: {
          ComPtr<IArea> area;
          if (SUCCEEDED(hr = area.QueryFrom(g))) hr = area->get_Area(&weight);
          break;
        }
        default:
          return Error(E_FAIL, c_msgCentroidOfMember, 0, IID_IGeometry5);
      }
      if (FAILED(hr)) return hr;
      ComPtr<IPoint> c;
      if (FAILED(hr = member->get_CentroidEx(c.Address()))) return hr;
      double x = NumericConstants::TheNaN, y = NumericConstants::TheNaN;
      if (!c || FAILED(hr = c->QueryCoords(&x, &y))) return FAILED(hr) ? hr : E_FAIL;
      sx += x * weight;
      sy += y * weight;
      w += weight;
    }
    // A total weight of zero, as in an empty bag, leaves nothing to divide by. The point is then
    // made without coordinates and given the bag's reference separately.
    Point* p = w == 0 ? new Point(static_cast<IUnknown*>(nullptr)) : new Point(sx / w, sy / w, m_spatialReference);
    if (w == 0) static_cast<IPoint*>(p)->putref_SpatialReference(m_spatialReference);
    *centroid = static_cast<IPoint*>(p);
    return S_OK;
  });
}

// ---- Division ----------------------------------------------------------------------------------

HRESULT GeometryBag::ConstructDivideEqual(IPolyline* polyline, LONG count, kovaConstructDivideEnum mode) {
  if (!polyline) return E_POINTER;
  double length = 0;
  if (const HRESULT hr = polyline->get_Length(&length); FAILED(hr)) return hr;
  return ConstructDivideLength(polyline, length / count, VARIANT_FALSE, mode);
}

HRESULT GeometryBag::ConstructDivideLength(IPolyline* polyline, double distance, VARIANT_BOOL asRatio,
                                           kovaConstructDivideEnum mode) {
  if (!polyline) return E_POINTER;
  return vxGuard(this, IID_IConstructGeometryCollection, [&]() -> HRESULT {
    // The old members go first, so a refusal or failure further down leaves the bag empty, not as
    // it was.
    SetEmpty();
    ToleranceScope scope(polyline, false, 0, true);
    // Read while the scope made from the polyline is in force; it decides how near the end a
    // division point may lie.
    const double tolerance = Vector2D::ToleranceOrZero();
    double length = 0;
    if (const HRESULT hr = polyline->get_Length(&length); FAILED(hr)) return hr;
    // As a ratio, 0.25 of a polyline of length 80 means pieces of 20.
    const double d = asRatio ? distance * length : distance;
    ComPtr<ISegmentCollection> segments;
    LONG segmentCount = 0;
    if (SUCCEEDED(segments.QueryFrom(polyline))) segments->get_SegmentCount(&segmentCount);
    // A distance that is no positive number, or one that would make more pieces than the cap,
    // is refused before a piece is made (infinite: one piece).
    if (segmentCount > 0 && (!(d > 0) || length / d > c_maxPieces))
      return Error(VX_E_TOO_MANY_PIECES, c_msgTooManyPieces, 0, IID_IConstructGeometryCollection);
    // The division points: every d along the curve, none within the tolerance of the end.
    std::vector<double> marks;
    // With length 100 and distance 30 the points are 30, 60 and 90, and the last piece is the
    // remaining 10. If the tolerance were 10, the point at 90 would be left out and the last piece
    // would run from 60 to 100. A polyline without segments gets no points.
    for (double at = d; segmentCount > 0 && at + tolerance < length; at += d) marks.push_back(at);

    ComPtr<ISpatialReference> sr;
    polyline->get_SpatialReference(sr.Address());
    // Pieces are collected here and enter the bag only when all have been made, so a failure
    // halfway leaves no partial set of members.
    std::vector<ComPtr<IGeometry>> pieces;
    if (mode == 2) {
      ComPtr<ICurve> curve;
      HRESULT hr = curve.QueryFrom(polyline);
      if (FAILED(hr)) return hr;
      double from = 0;
      // The loop runs once more than there are points, the last time up to the full length: points
      // 30, 60 and 90 give the four stretches 0-30, 30-60, 60-90 and 90-100.
      for (size_t k = 0; k <= marks.size(); ++k) {
        const double to = k < marks.size() ? marks[k] : length;
        ComPtr<ICurve> piece;
        if (FAILED(hr = curve->GetSubcurve(from, to, VARIANT_FALSE, piece.Address()))) return hr;
        ComPtr<IGeometry> g;
        if (FAILED(hr = g.QueryFrom(piece.Get()))) return hr;
        pieces.push_back(g);
        from = to;
      }
    } else {
      // One polyline of the polyline's own parts, split at every division point (mode 1: a new
      // part at each).
      ComPtr<IClone> source, copy;
      HRESULT hr = source.QueryFrom(polyline);
      // The split works on a clone, so the caller's polyline is not changed. Every mode other than
      // 2 comes this way and adds exactly one member to the bag.
      if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
      ComPtr<IPolycurve2> split;
      if (SUCCEEDED(hr)) hr = split.QueryFrom(copy.Get());
      ComPtr<IEnumSplitPoint> made;
      // Without division points the clone goes into the bag unsplit.
      if (SUCCEEDED(hr) && !marks.empty())
        hr = split->SplitAtDistances(static_cast<LONG>(marks.size()), marks.data(), VARIANT_FALSE,
                                     mode == 1 ? VARIANT_TRUE : VARIANT_FALSE, made.Address());
      ComPtr<IGeometry> g;
      if (SUCCEEDED(hr)) hr = g.QueryFrom(copy.Get());
      if (FAILED(hr)) return hr;
      pieces.push_back(g);
    }
    for (ComPtr<IGeometry>& piece : pieces) {
      m_members.Insert(piece.Get());
      // As in Buffer, the reference passes to the member array, so the pointer must let go without
      // releasing.
      piece.Detach();
    }
    // The bag takes the polyline's reference after the pieces are in, and the result of that step
    // is the result of the whole call.
    return putref_SpatialReference(sr.Get());
  });
}

}  // namespace KOVA

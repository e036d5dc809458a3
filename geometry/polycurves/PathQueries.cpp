// Queries along the path: points at a distance, nearest points, tangents and normals,
// subcurves, the densification count and the generalization into lines. Each query finds the
// segment concerned and hands the work to it; the path adds the lengths before it and lets
// only its first and last segment extend beyond its ends. Line records are measured in place,
// curve records on their values (the lengths, the nearest point); the segment that answers is
// asked through an object made for the query, so a query leaves the slots as they were.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/CurveValueQueries.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/SegmentObjectGeneralize.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/VertexSide.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/Segment.h"
#include "kernel/Generalize.h"
#include "kernel/Vector.h"
#include "kernel/Vector3D.h"

namespace KOVA {

namespace {

constexpr uint8_t c_ZAware = 128;
constexpr uint8_t c_ZMAware = 0xC0;
constexpr kovaGeometryType c_RingType = static_cast<kovaGeometryType>(11);
// The output of the generalization is capped at this many lines per segment, plus a margin.
constexpr LONG c_LinesPerSegment = 100;
constexpr LONG c_LinesMargin = 1000;
// Below this many tolerances a curve cannot be generalized faithfully.
constexpr double c_MinimumDensifyFactor = 100;
// The ten-fold raises of a generalization offset: past the largest double it is infinite,
// which every run fits.
constexpr int c_MaxOffsetRaises = 330;
constexpr double c_NoTolerance = std::numeric_limits<double>::infinity();

const IID& CurveFace(bool threeD) { return threeD ? IID_ICurve3D : IID_ICurve; }

// The path's segments as a run for the generalization; places carry segment parameters.
class SegmentRun final : public GeneralizeRun {
 public:
  SegmentRun(PathBase& path) : m_path(path) {}

  DouglasRec FromPlace(LONG i) const override { return End(i, false); }
  DouglasRec ToPlace(LONG i) const override { return End(i, true); }
  double MaxDistanceFromLine(LONG i, const DouglasRec& a, const DouglasRec& b, double from, double to, double maximum,
                             bool threeD, DouglasRec* farthest) const override {
    return SegmentObjectMaxDistance(m_path.SegmentAt(i), i, a, b, from, to, maximum, threeD, farthest);
  }

 private:
  DouglasRec End(LONG i, bool atTo) const { return SegmentObjectEnd(m_path.SegmentAt(i), i, atTo ? 1 : 0); }
  PathBase& m_path;
};

}  // namespace

bool PathBase::IsClosedPath(bool threeD) {
  VARIANT_BOOL closed = VARIANT_FALSE;
  HRESULT hr = threeD ? get_IsClosed3D(&closed) : static_cast<IPath*>(this)->get_IsClosed(&closed);
  return SUCCEEDED(hr) && closed;
}

double PathBase::SegmentLength(LONG i, bool threeD) const {
  if (!threeD) return PlanarSegmentLength(i);
  if (IsLineRecord(i)) {
    // As get_Length3D: NaN for an empty line and for one without a number as Z at either end.
    const PolyCore::Ends& e = Store().Records()[i];
    const double* z = Store().Zs();
    const size_t k = 2 * static_cast<size_t>(i);
    if (std::isnan(e.from.X) || !z || std::isnan(z[k]) || std::isnan(z[k + 1])) return NumericConstants::TheNaN;
    return WKS::Norm(WKS::Sub(WKSPointZ{e.to.X, e.to.Y, z[k + 1]}, WKSPointZ{e.from.X, e.from.Y, z[k]}), 2);
  }
  // Of the library's kinds only the line measures in space: a curve record counts 0 unasked.
  double length = 0;
  ComPtr<ICurve3D> curve;
  if (ISegment* live = LiveSegmentAt(i); live && SUCCEEDED(curve.QueryFrom(live))) curve->get_Length3D(&length);
  return length;
}

ComPtr<ISegment> PathBase::QueryObject(LONG i) const {
  ComPtr<ISegment> object;
  if (ISegment* live = LiveSegmentAt(i)) {
    object = live;
  } else {
    object.Attach(SegmentSlots::MakeFromRecord(m_store, static_cast<size_t>(i), Awareness(), m_spatialReference));
  }
  return object;
}

bool PathBase::LineRecordDistance(LONG i, kovaSegmentExtension extension, const WKSPointZ& q, bool threeD,
                                  double* along, double* from, bool* right) const {
  const PolyCore::Ends& e = m_store.Records()[i];
  if (std::isnan(e.from.X)) return false;
  double squared = NumericConstants::TheNaN;
  const ULONG ext = static_cast<ULONG>(extension);
  if (!threeD) {
    Vector2D::QueryPointAndDistance(ext, WKSPoint{q.X, q.Y}, e.from, e.to, false, nullptr, &squared, along, right);
  } else {
    // The line's Zs where the store holds them, none (NaN) where it does not.
    const double* z = m_store.Zs();
    const size_t k = 2 * static_cast<size_t>(i);
    const double zf = z ? z[k] : NumericConstants::TheNaN, zt = z ? z[k + 1] : NumericConstants::TheNaN;
    Vector3DKernel::QueryPointAndDistance(ext, q, WKSPointZ{e.from.X, e.from.Y, zf}, WKSPointZ{e.to.X, e.to.Y, zt},
                                          false, nullptr, &squared, along);
  }
  *from = std::sqrt(squared);
  return true;
}

HRESULT PathBase::RequireCurves3D(REFIID iid) {
  for (LONG i = 0; i < SegmentCount(); ++i) {
    if (IsLineRecord(i)) continue;
    // Of the library's kinds only the line answers ICurve3D: a curve record needs no object
    // to tell.
    ISegment* live = LiveSegmentAt(i);
    ComPtr<ICurve3D> curve;
    if (!live || FAILED(curve.QueryFrom(live))) return Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, iid);
  }
  return S_OK;
}

// ---- Points at a distance ------------------------------------------------------------------

HRESULT PathBase::BasicQueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                  IPoint* point, bool threeD) {
  if (!point) return E_POINTER;
  const IID& face = CurveFace(threeD);
  return vxGuard(this, face, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (n == 0 && !IsOnePoint()) {
      CleanGeometry(point);
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, face);
    }
    if (threeD) {
      HRESULT hr = RequireCurves3D(face);
      if (FAILED(hr)) return hr;
    }
    if (asRatio) {
      UpdateLength(threeD);
      distance *= threeD ? m_length3D : m_length;
    }
    if (IsOnePoint()) {
      if (distance == 0.0) return QueryFromPoint(point);
      CleanGeometry(point);
      return S_OK;
    }
    // The first segment reaching the distance: a distance at a vertex takes the earlier one.
    // Only the first can get a negative distance and only the last one beyond its length.
    double sum = 0.0;
    LONG chosen = n - 1;
    for (LONG i = 0; i + 1 < n; ++i) {
      const double length = SegmentLength(i, threeD);
      if (sum + length >= distance) {
        chosen = i;
        break;
      }
      sum += length;
    }
    const ComPtr<ISegment> segment = QueryObject(chosen);
    if (!threeD) return segment->QueryPoint(extension, distance - sum, VARIANT_FALSE, point);
    ComPtr<ICurve3D> curve;
    curve.QueryFrom(segment.Get());
    return curve->QueryPoint3D(extension, distance - sum, VARIANT_FALSE, point);
  });
}

HRESULT PathBase::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  return BasicQueryPoint(extension, distance, asRatio, point, false);
}

HRESULT PathBase::QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                               IPoint* point) {
  if (!(Awareness() & c_ZAware)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ICurve3D);
  return BasicQueryPoint(extension, distance, asRatio, point, true);
}

// ---- Nearest points --------------------------------------------------------------------------

HRESULT PathBase::BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                             IPoint* out, double* distanceAlong, double* distanceFrom,
                                             VARIANT_BOOL* rightSide, bool threeD) {
  if (!in) return E_POINTER;
  const IID& face = CurveFace(threeD);
  return vxGuard(this, face, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (n == 0 && !IsOnePoint()) {
      if (out) CleanGeometry(out);
      if (distanceAlong) *distanceAlong = NumericConstants::TheNaN;
      if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
      if (rightSide) *rightSide = VARIANT_FALSE;
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, face);
    }
    if (threeD) {
      HRESULT hr = RequireCurves3D(face);
      if (FAILED(hr)) return hr;
    }
    if (IsOnePoint()) {
      if (out) {
        HRESULT hr = QueryFromPoint(out);
        if (FAILED(hr)) return hr;
      }
      if (distanceAlong) *distanceAlong = 0;
      if (rightSide) *rightSide = VARIANT_FALSE;
      if (distanceFrom) {
        WKSPointZ p{}, v{};
        in->QueryCoords(&p.X, &p.Y);
        m_point.QueryCoords(&v.X, &v.Y);
        double squares = (p.X - v.X) * (p.X - v.X) + (p.Y - v.Y) * (p.Y - v.Y);
        if (threeD) {
          in->get_Z(&p.Z);
          m_point.get_Z(&v.Z);
          squares += (p.Z - v.Z) * (p.Z - v.Z);
        }
        *distanceFrom = std::sqrt(squares);
      }
      return Error(VX_S_NO_POINT, c_msgNoDirection, 0, face);
    }
    if (extension != kovaNoExtension && IsClosedPath(threeD)) extension = kovaNoExtension;
    ToleranceScope scope(m_spatialReference, false, Awareness() & c_ZMAware);

    // Interior segments first, then the first and the last with the extension of their end:
    // on a tie the earlier candidate keeps its place.
    std::vector<std::pair<LONG, kovaSegmentExtension>> candidates;
    candidates.reserve(static_cast<size_t>(n));
    for (LONG i = 1; i + 1 < n; ++i) candidates.emplace_back(i, kovaNoExtension);
    if (n == 1) {
      candidates.emplace_back(0, extension);
    } else {
      candidates.emplace_back(0, static_cast<kovaSegmentExtension>(extension & 3));
      candidates.emplace_back(n - 1, static_cast<kovaSegmentExtension>(extension & 12));
    }
    ComPtr<IPoint> best, scratch;
    if (out) {
      best = Segment::NewPoint();
      scratch = Segment::NewPoint();
    }
    double bestFrom = std::numeric_limits<double>::infinity(), bestAlong = NumericConstants::TheNaN;
    LONG bestIndex = -1;
    HRESULT failure = S_OK;
    // A line record is measured in place, a curve record on its value; the nearest point of a
    // record that wins is asked of an object made from it once, at the end.
    WKSPointZ q{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN};
    in->QueryCoords(&q.X, &q.Y);
    if (threeD) in->get_Z(&q.Z);
    kovaSegmentExtension bestExtension = kovaNoExtension;
    bool bestIsRecord = false;
    // Asks segment i's object; an empty line record goes this way too, for its refusal.
    const auto askObject = [&](ISegment* segment, kovaSegmentExtension ext, IPoint* at, double* along, double* from,
                               VARIANT_BOOL* side) -> HRESULT {
      if (!threeD) return segment->QueryPointAndDistance(ext, in, VARIANT_FALSE, at, along, from, side);
      ComPtr<ICurve3D> curve;
      curve.QueryFrom(segment);
      return curve->QueryPointAndDistance3D(ext, in, VARIANT_FALSE, at, along, from);
    };
    for (const auto& [i, ext] : candidates) {
      double along = NumericConstants::TheNaN, from = NumericConstants::TheNaN;
      VARIANT_BOOL side = VARIANT_FALSE;
      bool right = false;
      bool record = IsLineRecord(i) && LineRecordDistance(i, ext, q, threeD, distanceAlong ? &along : nullptr, &from,
                                                          rightSide && !threeD ? &right : nullptr);
      // A curve record (in plan only: in space the curves were refused above) on its value.
      // The nearest point is asked of the kernel as the object asks it, and then of the
      // winner's object.
      WKSPoint unused{};
      if (const PolyCore::Special* curve =
              record || threeD ? nullptr : CurveValueQueries::CurveRecordAt(m_store, static_cast<size_t>(i)))
        record = CurveValueQueries::PointAndDistance(curve->Kind(), PolyCore::ValueOf(m_store.Curve(*curve)),
                                                     m_spatialReference, static_cast<ULONG>(ext), WKSPoint{q.X, q.Y},
                                                     out ? &unused : nullptr, distanceAlong ? &along : nullptr, &from,
                                                     rightSide ? &right : nullptr);
      if (record) {
        side = right ? VARIANT_TRUE : VARIANT_FALSE;
      } else {
        const ComPtr<ISegment> segment = QueryObject(i);
        const HRESULT hr = askObject(segment.Get(), ext, scratch.Get(), distanceAlong ? &along : nullptr, &from,
                                     rightSide ? &side : nullptr);
        if (FAILED(hr)) {
          if (SUCCEEDED(failure)) failure = hr;
          continue;
        }
      }
      if (from < bestFrom) {
        bestFrom = from;
        bestAlong = along;
        bestIndex = i;
        bestExtension = ext;
        bestIsRecord = record;
        if (!record) best.Swap(scratch);
        if (rightSide && !threeD) *rightSide = side;
      }
    }
    if (out && bestIndex >= 0 && bestIsRecord) {
      const HRESULT hr = askObject(QueryObject(bestIndex).Get(), bestExtension, best.Get(), nullptr, nullptr, nullptr);
      if (FAILED(hr)) return hr;
    }
    // At a vertex the segment that won judged alone by its own line, as in the hit test.
    if (rightSide && !threeD && bestIndex >= 0 && n >= 2) {
      const ComPtr<ISegment> segment = QueryObject(bestIndex);
      const bool right = SideAtVertex(
          segment.Get(), bestIndex, n, in, *rightSide == VARIANT_TRUE, [&] { return IsClosedPath(false); },
          [&](LONG j) { return QueryObject(j); });
      *rightSide = right ? VARIANT_TRUE : VARIANT_FALSE;
    }
    if (bestIndex < 0) {
      // No segment could answer: nothing is near.
      if (out) CleanGeometry(out);
      if (distanceAlong) *distanceAlong = NumericConstants::TheNaN;
      if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
      return FAILED(failure) ? failure : Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, face);
    }
    if (distanceAlong) {
      double before = 0;
      for (LONG i = 0; i < bestIndex; ++i) before += SegmentLength(i, threeD);
      double along = bestAlong + before;
      if (asRatio) {
        UpdateLength(threeD);
        along /= threeD ? m_length3D : m_length;
      }
      *distanceAlong = along;
    }
    if (distanceFrom) *distanceFrom = bestFrom;
    if (out) {
      ComPtr<IClone> target, source;
      HRESULT hr = target.QueryFrom(out);
      if (SUCCEEDED(hr)) hr = source.QueryFrom(best.Get());
      if (SUCCEEDED(hr)) hr = target->Assign(source.Get());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT PathBase::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                        double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) {
  return BasicQueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide, false);
}

HRESULT PathBase::QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                          IPoint* out, double* distanceAlong, double* distanceFrom) {
  if (!(Awareness() & c_ZAware)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ICurve3D);
  return BasicQueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, nullptr, true);
}

// ---- Tangents and normals --------------------------------------------------------------------

HRESULT PathBase::QueryVector(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                              ILine* line, bool normal) {
  if (!line) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (n == 0 && !IsOnePoint()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
    // A single vertex has no direction: the line is emptied rather than left as it was.
    if (n == 0) {
      CleanGeometry(line);
      return S_OK;
    }
    if (asRatio) {
      UpdateLength(false);
      distance *= m_length;
    }
    const auto ask = [&](LONG i, double at) {
      const ComPtr<ISegment> s = QueryObject(i);
      return normal ? s->QueryNormal(extension, at, VARIANT_FALSE, length, line)
                    : s->QueryTangent(extension, at, VARIANT_FALSE, length, line);
    };
    double sum = 0.0;
    for (LONG i = 0; i < n; ++i) {
      const double l = SegmentLength(i, false);
      if (sum + l >= distance) return ask(i, distance - sum);
      sum += l;
    }
    UpdateLength(false);
    return ask(n - 1, distance - (m_length - SegmentLength(n - 1, false)));
  });
}

HRESULT PathBase::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                               ILine* tangent) {
  return QueryVector(extension, distance, asRatio, length, tangent, false);
}

HRESULT PathBase::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                              ILine* normal) {
  return QueryVector(extension, distance, asRatio, length, normal, true);
}

// ---- Subcurves -------------------------------------------------------------------------------

// A new path of the pieces between the two distances: whole segments are cloned, only the
// first and the last piece are cut. Pieces within the tolerance of nothing are dropped.
HRESULT PathBase::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (n == 0 && !IsOnePoint()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
    ComPtr<IPath> made;
    made.Attach(static_cast<IPath*>(new Path(static_cast<IUnknown*>(nullptr))));
    PathBase* result = static_cast<PathBase*>(made.Get());
    result->StoreSpatialReference(m_spatialReference);
    if (m_attributes) {
      result->m_attributes = new PathAttributeState;
      result->m_attributes->awareness = m_attributes->awareness;
      result->m_store.SetAwareness(m_attributes->awareness);  // the result is empty: nothing made
    }
    UpdateLength(false);
    const double total = m_length;
    if (asRatio) {
      fromDistance *= total;
      toDistance *= total;
    }
    const bool reversed = fromDistance > toDistance;
    if (reversed) std::swap(fromDistance, toDistance);
    fromDistance = std::clamp(fromDistance, 0.0, total);
    toDistance = std::clamp(toDistance, 0.0, total);
    ToleranceScope scope(m_spatialReference, false, 0);
    const double tolerance = std::fmin(Vector2D::ReadTolerance().InForce(c_NoTolerance), 1e-10 * total);
    if (toDistance - fromDistance > tolerance) {
      double start = 0.0;
      for (LONG i = 0; i < n && start < toDistance - tolerance; ++i) {
        const double length = SegmentLength(i, false), end = start + length;
        const double a = std::max(fromDistance, start), b = std::min(toDistance, end);
        if (b - a > tolerance) {
          ComPtr<ISegment> piece;
          // The source's slots stay as they are: records are copied or cut through objects
          // made for the query.
          if (a - start <= tolerance && end - b <= tolerance) {
            HRESULT hr = CopySegment(i, piece.Address());
            if (FAILED(hr)) return hr;
          } else {
            ComPtr<ICurve> cut;
            HRESULT hr = QueryObject(i)->GetSubcurve(a - start, b - start, VARIANT_FALSE, cut.Address());
            if (FAILED(hr)) return hr;
            piece.QueryFrom(cut.Get());
          }
          if (piece) {
            if (reversed) piece->ReverseOrientation();
            ISegment* raw = piece.Get();
            result->ReplaceSlots(reversed ? 0 : result->SegmentCount(), 0, &raw, 1);
          }
        }
        start = end;
      }
    }
    result->InvalThis(geometryInvalAll);
    *subcurve = static_cast<ICurve*>(made.Detach());
    return S_OK;
  });
}

// The 3D cut of a polycurve holding a copy of this part; the first part of its answer is the
// path's. A ring is cut inside a polygon, whose subcurve is a polyline just the same.
HRESULT PathBase::GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve) {
  if (!(Awareness() & c_ZAware)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ICurve3D);
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (SegmentCount() == 0 && !IsOnePoint()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve3D);
  if (IsOnePoint()) return S_OK;
  return vxGuard(this, IID_ICurve3D, [&]() -> HRESULT {
    kovaGeometryType type = static_cast<kovaGeometryType>(0);
    get_GeometryType(&type);
    ComPtr<IGeometryCollection> holder;
    if (type == c_RingType)
      holder.Attach(static_cast<IGeometryCollection*>(new Polygon(static_cast<IUnknown*>(nullptr))));
    else
      holder.Attach(static_cast<IGeometryCollection*>(new Polyline(static_cast<IUnknown*>(nullptr))));
    ComPtr<IZAware> zAware;
    HRESULT hr = zAware.QueryFrom(holder.Get());
    if (SUCCEEDED(hr)) hr = zAware->put_ZAware(VARIANT_TRUE);
    // A copy: the holder's part must not be this path, which its caller keeps.
    ComPtr<IClone> copy;
    if (SUCCEEDED(hr)) hr = static_cast<IClone*>(this)->Clone(copy.Address());
    ComPtr<IGeometry> part;
    if (SUCCEEDED(hr)) hr = part.QueryFrom(copy.Get());
    if (SUCCEEDED(hr)) hr = holder->AddGeometry(part.Get(), nullptr, nullptr);
    ComPtr<ICurve3D> curve;
    if (SUCCEEDED(hr)) hr = curve.QueryFrom(holder.Get());
    ComPtr<ICurve3D> cut;
    if (SUCCEEDED(hr)) hr = curve->GetSubcurve3D(fromDistance, toDistance, asRatio, cut.Address());
    if (FAILED(hr)) return hr;
    ComPtr<IGeometryCollection> pieces;
    LONG count = 0;
    if (cut && SUCCEEDED(pieces.QueryFrom(cut.Get())) && SUCCEEDED(pieces->get_GeometryCount(&count)) && count > 0) {
      ComPtr<IGeometry> first;
      hr = pieces->get_Geometry(0, first.Address());
      if (FAILED(hr)) return hr;
      return first->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(subcurve));
    }
    // Nothing between the two distances: an empty path.
    ComPtr<IPath> none;
    none.Attach(static_cast<IPath*>(new Path(static_cast<IUnknown*>(nullptr))));
    return none->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(subcurve));
  });
}

// ---- Densification count and generalization ----------------------------------------------------

HRESULT PathBase::get_MaxDenseSegments(double maxDeviation, LONG* count) {
  if (!count) return E_POINTER;
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    LONGLONG sum = 0;
    for (LONG i = 0; i < SegmentCount(); ++i) {
      // A line is one piece, as its object says.
      if (IsLineRecord(i)) {
        ++sum;
        continue;
      }
      ComPtr<IKOVASegment> record;
      LONG pieces = 0;
      if (SUCCEEDED(record.QueryFrom(QueryObject(i).Get())) &&
          SUCCEEDED(record->get_MaxDenseSegments(maxDeviation, &pieces)))
        sum += pieces;
    }
    *count = static_cast<LONG>(std::min<LONGLONG>(sum, std::numeric_limits<LONG>::max()));
    return S_OK;
  });
}

HRESULT PathBase::BasicGeneralize(double maxAllowableOffset, bool threeD) {
  // NaN is no offset either: it would pass every comparison below unchanged.
  if (!(maxAllowableOffset > 0)) return Error(E_INVALIDARG, c_msgBadDeviation, 0, IID_IPath);
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (n == 0 && !IsOnePoint()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPath);
    // Line records are generalized from the records, with no object each; what they cannot
    // serve (another maker's segment, an empty line, more lines than the cap) goes on here.
    if (n > 0)
      if (const HRESULT fromRecords = GeneralizeLineRecords(maxAllowableOffset, threeD); fromRecords != S_FALSE)
        return fromRecords;
    if (threeD) {
      for (LONG i = 0; i < n; ++i) {
        ComPtr<ISegmentZ2> z;
        if (FAILED(z.QueryFrom(SegmentAt(i)))) return Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, IID_IPath);
      }
    }
    if (n == 0) return S_OK;  // a single vertex has nothing to generalize
    ToleranceScope scope(m_spatialReference, false, Awareness() & c_ZMAware);
    const double xy = Vector2D::ReadTolerance().InForce(0);
    bool curved = false;
    for (LONG i = 0; i < n && !curved; ++i) {
      kovaGeometryType type = kovaGeometryNull;
      SegmentAt(i)->get_GeometryType(&type);
      curved = type != kovaGeometryLine;
    }
    if (curved && c_MinimumDensifyFactor * xy >= maxAllowableOffset) maxAllowableOffset = c_MinimumDensifyFactor * xy;

    const LONGLONG limit64 = static_cast<LONGLONG>(c_LinesPerSegment) * n + c_LinesMargin;
    const LONG limit = static_cast<LONG>(std::min<LONGLONG>(limit64, std::numeric_limits<LONG>::max()));
    SegmentRun run(*this);
    std::vector<DouglasRec> places;
    LONG lines = g_Generalize(run, n, limit, maxAllowableOffset, places, threeD);
    // Raise the offset ten-fold until the densification count fits, then try again.
    const bool raised = lines < 0;
    for (int step = 0; lines < 0 && step < c_MaxOffsetRaises; ++step) {
      maxAllowableOffset *= 10;
      LONG dense = 0;
      get_MaxDenseSegments(maxAllowableOffset, &dense);
      if (dense <= limit || step + 1 == c_MaxOffsetRaises)
        lines = g_Generalize(run, n, limit, maxAllowableOffset, places, threeD);
    }
    if (lines < 0) return Error(VX_E_BAD_VALUE, c_msgBadDeviation, 0, IID_IPath);
    if (lines == 0) {
      SetEmpty();
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPath);
    }

    // The new lines, with the attributes interpolated at their places, before any old
    // segment goes.
    const uint8_t awareness = Awareness();
    BaseArray<ISegment*> fresh(lines);
    struct Releaser {
      BaseArray<ISegment*>& a;
      ~Releaser() {
        for (LONG i = 0; i < a.Count(); ++i) a[i]->Release();
      }
    } releaser{fresh};
    const auto placePoint = [&](const DouglasRec& r) {
      ComPtr<IPoint> p = Segment::NewPoint();
      if (awareness) {
        ComPtr<IAttributeAwareness> aware;
        if (SUCCEEDED(aware.QueryFrom(p.Get()))) aware->put_AttributeAwareness(awareness);
        ISegment* s = SegmentAt(r.segment);
        double ratio = r.parameter;
        s->ConvertDistanceMeasureToRatio(r.parameter, &ratio);
        s->InterpolateVertexAttributes(ratio, VARIANT_TRUE, p.Get());
      }
      p->PutCoords(r.x, r.y);
      if (threeD) p->put_Z(r.z);
      return p;
    };
    ComPtr<IPoint> from = placePoint(places[0]);
    for (size_t k = 1; k < places.size(); ++k) {
      ComPtr<IPoint> to = placePoint(places[k]);
      Line* line = new Line(m_spatialReference);
      ISegment* segment = static_cast<ITopologicalSegment2*>(line);
      fresh.Insert(segment);
      if (awareness) line->put_AttributeAwareness(awareness);
      line->PutCoords(from.Get(), to.Get());
      from = to;
    }
    ReplaceSlots(0, n, fresh.data, fresh.Count());
    InvalThis(geometryInvalAll);
    return raised ? S_FALSE : S_OK;
  });
}

HRESULT PathBase::Generalize(double maxAllowableOffset) { return BasicGeneralize(maxAllowableOffset, false); }

}  // namespace KOVA

// Geodesic densification of the edit representation: every segment whose ends are apart is
// replaced by lines along the geodesic between its ends on the spheroid. The result is built in
// full before the parts are rebuilt, so a refusal leaves the geometry as it was.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "framework/VectorRoom.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"
#include "vexa/srcomponents.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNeedsGeographic = 339;
constexpr unsigned short c_msgBadGeodesicLength = 61050;
constexpr unsigned short c_msgNoGeodesic = 61051;
constexpr unsigned short c_msgTooManyGeodesicPieces = 61052;
constexpr unsigned short c_msgBadSpheroid = 61054;

// The most lines one segment's geodesic may become. The raise of the length to 1e-4 of the
// semi-major axis keeps every geodesic (at most half a great ellipse, under pi a) below
// 31416 of them; the bound refuses what no spheroid of sensible size reaches.
constexpr double c_MaxGeodesicPieces = 1e7;
// The result list reserved up front holds at most this many records; it grows beyond.
constexpr size_t c_MaxReserved = size_t{1} << 22;

// What the densification reads of the geographic coordinate system.
struct GeodesicFrame {
  double a = 0;              // semi-major axis
  double e2 = 0;             // squared eccentricity
  double radiansPerUnit = 0;
  double halfTurn = 0, tolerance = 0, leftLongitude = 0;
};

HRESULT ReadFrame(IGeographicCoordinateSystem2* gcs, GeodesicFrame* frame) {
  ComPtr<IAngularUnit> unit;
  HRESULT hr = gcs->get_CoordinateUnit(unit.Address());
  if (FAILED(hr)) return hr;
  if (unit && FAILED(hr = unit->get_RadiansPerUnit(&frame->radiansPerUnit))) return hr;
  ComPtr<IDatum> datum;
  if (FAILED(hr = gcs->get_Datum(datum.Address()))) return hr;
  ComPtr<ISpheroid> spheroid;
  if (datum && FAILED(hr = datum->get_Spheroid(spheroid.Address()))) return hr;
  double f = NumericConstants::TheNaN;
  if (spheroid) {
    if (FAILED(hr = spheroid->get_SemiMajorAxis(&frame->a))) return hr;
    if (FAILED(hr = spheroid->get_Flattening(&f))) return hr;
  }
  frame->e2 = (2 - f) * f;
  if (FAILED(hr = gcs->GetGCSParams(&frame->halfTurn, &frame->tolerance))) return hr;
  return gcs->get_LeftLongitude(VARIANT_FALSE, &frame->leftLongitude);
}

// A spheroid, unit and longitude range that geodesics can be walked on.
bool Usable(const GeodesicFrame& f) {
  return std::isfinite(f.a) && f.a > 0 && std::isfinite(f.e2) && f.e2 >= 0 && f.e2 < 1 &&
         std::isfinite(f.radiansPerUnit) && f.radiansPerUnit > 0 && std::isfinite(f.halfTurn) && f.halfTurn > 0 &&
         std::isfinite(f.tolerance) && std::isfinite(f.leftLongitude);
}

// One part's segments for its rebuild; the references they hold are released unless the part
// took its own.
struct PartRun {
  std::vector<ISegment*> segments;
  PartRun() = default;
  PartRun(const PartRun&) = delete;
  PartRun& operator=(const PartRun&) = delete;
  ~PartRun() { Clear(); }
  void Clear() {
    for (ISegment* s : segments) s->Release();
    segments.clear();
  }
  // Room for n more, grown geometrically, so that a reference taken next is never lost to a
  // failed append.
  void Room(size_t n) { ReserveMore(segments, n); }
};

// The lines one segment's geodesic became: released and freed unless handed on.
struct GeodesicPieces {
  LONG count = 0;
  ILine** lines = nullptr;
  GeodesicPieces() = default;
  GeodesicPieces(const GeodesicPieces&) = delete;
  GeodesicPieces& operator=(const GeodesicPieces&) = delete;
  ~GeodesicPieces() {
    for (LONG k = 0; k < count; ++k)
      if (lines[k]) lines[k]->Release();
    delete[] lines;
  }
};

// Segment j's ends: a line record's read in place, any other segment's through its object;
// false for a segment a part of foreign origin does not hand out.
bool EndsOf(EditPolyBase::PartSegments& segments, LONG j, WKSPoint* from, WKSPoint* to) {
  if (segments.IsLineRecord(j)) {
    const PolyCore::Ends& r = segments.Own()->Store().Records()[static_cast<size_t>(j)];
    *from = r.from;
    *to = r.to;
    return true;
  }
  ISegment* s = segments.At(j);
  if (!s) return false;
  s->QueryWKSFromPoint(from);
  s->QueryWKSToPoint(to);
  return true;
}

}  // namespace

HRESULT EditPolyBase::GeodesicDensify(double maxSegmentLength) {
  ComPtr<IGeographicCoordinateSystem2> gcs;
  if (!m_spatialReference || FAILED(gcs.QueryFrom(m_spatialReference)))
    return Error(E_INVALIDARG, c_msgNeedsGeographic, 0, IID_IPolycurve4);
  return vxGuard(this, IID_IPolycurve4, [&]() -> HRESULT {
    GeodesicFrame frame;
    HRESULT hr = ReadFrame(gcs.Get(), &frame);
    if (FAILED(hr)) return hr;
    if (!Usable(frame)) return Error(E_INVALIDARG, c_msgBadSpheroid, 0, IID_IPolycurve4);
    ToleranceScope tolerances(static_cast<IGeometry*>(static_cast<IPolycurve*>(this)), true, 0, false);
    const double tolerance = Vector2D::ToleranceInForce(0);
    const double shortest = 0.0001 * frame.a;
    if (maxSegmentLength < shortest) maxSegmentLength = shortest;
    if (!(maxSegmentLength > 0)) return Error(E_INVALIDARG, c_msgBadGeodesicLength, 0, IID_IPolycurve4);
    const double halfGlobe = NumericConstants::Pi * frame.a;
    if (!(std::ceil(halfGlobe / maxSegmentLength) <= c_MaxGeodesicPieces))
      return Error(E_INVALIDARG, c_msgTooManyGeodesicPieces, 0, IID_IPolycurve4);

    // Every end is checked before anything is made: a coordinate that is not finite or a
    // latitude beyond a pole has no geodesic. The same walk estimates the result's size.
    const double k = frame.radiansPerUnit, poleLatitude = NumericConstants::Pi / 2;
    LONG segmentCount = 0;
    double estimate = 0;
    bool ok = true;
    for (LONG p = 0; ok && p < PartCount(); ++p) {
      PartSegments segments(*this, p);
      for (LONG j = 0; ok && j < segments.Count(); ++j) {
        WKSPoint from, to;
        if (!EndsOf(segments, j, &from, &to)) continue;
        ++segmentCount;
        const double planar = std::hypot(to.X - from.X, to.Y - from.Y);
        if (planar <= tolerance) continue;
        ok = std::isfinite(k * from.X) && std::isfinite(k * to.X) && std::fabs(k * from.Y) <= poleLatitude &&
             std::fabs(k * to.Y) <= poleLatitude;
        estimate += std::min(planar * k, NumericConstants::Pi) * frame.a / maxSegmentLength + 1;
      }
    }
    if (!ok) return Error(E_INVALIDARG, c_msgNoGeodesic, 0, IID_IPolycurve4);
    if (segmentCount == 0) return S_OK;

    // The line's densification reads these; they are restored when the operation returns.
    ProjectionValuesScope values;
    values.SetGCSParams(frame.halfTurn, frame.tolerance);
    values.SetLeftLongitude(frame.leftLongitude);
    // Each part with a replaced segment is rebuilt whole into a new part, filled by one
    // AddSegments; the others (one-point and empty parts among them) stay as they are. Nothing
    // of this geometry changes before every part is made.
    PartRun run;
    run.segments.reserve(static_cast<size_t>(std::min(segmentCount + estimate, static_cast<double>(c_MaxReserved))));
    std::vector<ComPtr<IPath>> parts(static_cast<size_t>(PartCount()));
    bool replaced = false;
    for (LONG p = 0; p < PartCount(); ++p) {
      PartSegments segments(*this, p);
      bool changed = false;
      run.Clear();
      for (LONG j = 0; j < segments.Count(); ++j) {
        // A line record is read in place and stands in as a new line of its content, which
        // nobody else can hold: the part is not made to promote its records.
        ComPtr<ISegment> made;
        if (segments.IsLineRecord(j)) made = segments.Query(j);
        ISegment* s = made ? made.Get() : segments.At(j);
        if (!s) return E_FAIL;  // a part of foreign origin that does not hand out its segment
        WKSPoint from, to;
        s->QueryWKSFromPoint(&from);
        s->QueryWKSToPoint(&to);
        GeodesicPieces pieces;
        if (std::hypot(to.X - from.X, to.Y - from.Y) > tolerance) {
          ComPtr<ILine> scratch;  // the segment's ends with their attributes
          Line* line = new Line(from, to, s, m_spatialReference);
          scratch.Attach(static_cast<ILine2*>(line));
          line->GeodesicDensify(frame.a, frame.e2, k, maxSegmentLength, &pieces.count, &pieces.lines);
        }
        if (pieces.count <= 0 || !pieces.lines) {
          pieces.count = 0;
          run.Room(1);
          s->AddRef();
          run.segments.push_back(s);
          continue;
        }
        run.Room(static_cast<size_t>(pieces.count));
        // The pieces are lines of this library: each reference passes on as it is.
        for (LONG i = 0; i < pieces.count; ++i) {
          Line* piece = static_cast<Line*>(static_cast<ILine2*>(pieces.lines[i]));
          pieces.lines[i] = nullptr;
          run.segments.push_back(static_cast<ITopologicalSegment2*>(piece));
        }
        changed = true;
      }
      if (!changed) {
        parts[static_cast<size_t>(p)] = Part(p);
        continue;
      }
      ComPtr<IPath> made;
      made.Attach(CreatePart());
      ComPtr<ISegmentCollection> collection = SegmentsOf(made.Get());
      if (!collection) return E_NOINTERFACE;
      hr = collection->AddSegments(static_cast<LONG>(run.segments.size()), run.segments.data());
      if (FAILED(hr)) return hr;
      parts[static_cast<size_t>(p)] = std::move(made);
      replaced = true;
    }
    if (!replaced) return S_OK;  // every segment kept: the parts stay as they are
    std::vector<IPath*> raw(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) raw[p] = parts[p].Get();
    ReplaceAllParts(static_cast<LONG>(raw.size()), raw.data());
    InvalThis(geometryInvalAll, false);
    return S_OK;
  });
}

}  // namespace KOVA

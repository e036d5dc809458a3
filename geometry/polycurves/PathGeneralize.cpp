// The generalization of a path from its line records: the kernel keeps the places, line records
// answer its questions from the records and write the kept lines as records, with no object each.
// A curve (or a segment object the path holds) answers through its object, as every segment did
// before, and so do the places that fall on it. The values at each kept vertex of a line record
// are the ones its line's object would interpolate there (the attribute rule of the segments,
// within the geometry's Z and M tolerances); in 3D the Z is the place's own, as the objects' way
// puts it.
#include <algorithm>
#include <limits>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentObjectGeneralize.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/Generalize.h"
#include "geometry/segments/Segment.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

constexpr LONG c_ZMAwareness = 0xC0;
// The output cap of the objects' way: this many lines per segment plus a margin.
constexpr LONG c_LinesPerSegmentCap = 100;
constexpr LONG c_LinesMarginCap = 1000;
// Below this many tolerances a curve cannot be generalized faithfully.
constexpr double c_CurveOffsetFactor = 100;


// The path's segments as the kernel's run: a line record answers from its record, any other
// segment through its object (promoted before the run starts, so the records stay put).
class RecordsAndObjectsRun final : public GeneralizeRun {
 public:
  RecordsAndObjectsRun(const PathBase& path, const PolyCore::PartView& view) : m_path(path), m_view(view) {}

  DouglasRec FromPlace(LONG i) const override { return Place(i, 0); }
  DouglasRec ToPlace(LONG i) const override { return Place(i, 1); }
  double MaxDistanceFromLine(LONG i, const DouglasRec& a, const DouglasRec& b, double from, double to, double maximum,
                             bool threeD, DouglasRec* farthest) const override {
    if (m_path.IsLineRecord(i)) return PolyCore::LineMaxDistance(m_view, i, a, b, maximum, threeD, farthest);
    return SegmentObjectMaxDistance(m_path.SegmentAt(i), i, a, b, from, to, maximum, threeD, farthest);
  }

 private:
  DouglasRec Place(LONG i, int end) const {
    if (m_path.IsLineRecord(i)) return PolyCore::LinePlace(m_view, i, end);
    return SegmentObjectEnd(m_path.SegmentAt(i), i, end);
  }
  const PathBase& m_path;
  const PolyCore::PartView& m_view;
};

}  // namespace

DouglasRec SegmentObjectPlace(double x, double y, double z, LONG i, double parameter) {
  DouglasRec r;
  r.x = x;
  r.y = y;
  r.z = z;
  r.segment = i;
  r.parameter = parameter;
  return r;
}

DouglasRec SegmentObjectEnd(ISegment* s, LONG i, int end) {
  WKSPoint p{NumericConstants::TheNaN, NumericConstants::TheNaN};
  end ? s->QueryWKSToPoint(&p) : s->QueryWKSFromPoint(&p);
  double zs[2] = {NumericConstants::TheNaN, NumericConstants::TheNaN};
  ComPtr<ISegmentZ> z;
  if (SUCCEEDED(z.QueryFrom(s))) z->GetZs(&zs[0], &zs[1]);
  return SegmentObjectPlace(p.X, p.Y, zs[end], i, end);
}

double SegmentObjectMaxDistance(ISegment* s, LONG i, const DouglasRec& a, const DouglasRec& b, double from, double to,
                                double maximum, bool threeD, DouglasRec* farthest) {
  double d = 0, ratio = 0;
  if (threeD) {
    ComPtr<ISegmentZ2> z;
    if (FAILED(z.QueryFrom(s))) return 0;
    WKSPointZ pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z}, p{};
    // The third argument is the threshold, then the stretch's parameters.
    if (FAILED(z->MaxDistanceFromLine3D(&pa, &pb, maximum, from, to, &d, &ratio, &p))) return 0;
    if (d > maximum && farthest) *farthest = SegmentObjectPlace(p.X, p.Y, p.Z, i, ratio);
    return d;
  }
  WKSPoint pa{a.x, a.y}, pb{b.x, b.y}, p{};
  if (FAILED(s->MaxDistanceFromLine(&pa, &pb, maximum, from, to, &d, &ratio, &p))) return 0;
  if (d > maximum && farthest) *farthest = SegmentObjectPlace(p.X, p.Y, NumericConstants::TheNaN, i, ratio);
  return d;
}

HRESULT PathBase::GeneralizeLineRecords(double maxAllowableOffset, bool threeD) {
  const uint8_t awareness = Awareness();
  if (threeD && !(awareness & PolyCore::c_AwareZ)) return S_FALSE;
  if (!PolyCore::LineRecordsGeneralize(m_store, threeD)) return S_FALSE;
  // Every segment that is not a line record is its object from here on, as the objects' way
  // makes it; another maker's goes that way whole.
  std::vector<LONG> objects;
  for (const PolyCore::Special& s : m_store.Specials()) {
    if (s.Foreign()) return S_FALSE;
    objects.push_back(s.index);
  }
  for (LONG i : objects) {
    ISegment* s = SegmentAt(i);
    ComPtr<ISegmentZ2> z;
    if (threeD && FAILED(z.QueryFrom(s))) return S_FALSE;
  }
  ToleranceScope scope(m_spatialReference, false, awareness & c_ZMAwareness);
  bool curved = false;
  for (LONG i : objects) {
    kovaGeometryType type = kovaGeometryNull;
    SegmentAt(i)->get_GeometryType(&type);
    curved = curved || type != kovaGeometryLine;
  }
  const double xy = Vector2D::ReadTolerance().InForce(0);
  if (curved && c_CurveOffsetFactor * xy >= maxAllowableOffset) maxAllowableOffset = c_CurveOffsetFactor * xy;

  const LONG n = SegmentCount();
  const LONGLONG limit64 = static_cast<LONGLONG>(c_LinesPerSegmentCap) * n + c_LinesMarginCap;
  const LONG limit = static_cast<LONG>(std::min<LONGLONG>(limit64, std::numeric_limits<LONG>::max()));
  const PolyCore::PartView view = m_store.PlainView();
  std::vector<DouglasRec> places;
  const LONG lines = objects.empty() ? PolyCore::GeneralizeLines(view, maxAllowableOffset, limit, threeD, places)
                                     : g_Generalize(RecordsAndObjectsRun(*this, view), n, limit, maxAllowableOffset,
                                                    places, threeD);
  // More lines than the cap: the objects' way raises the offset until they fit.
  if (lines < 0) return S_FALSE;
  if (lines == 0) {
    SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPath);
  }

  const double none = NumericConstants::TheNaN;
  std::vector<PolyCore::EndAttributes> values(places.size(), PolyCore::EndAttributes{none, none, 0});
  const uint8_t supported = static_cast<uint8_t>(awareness & PolyCore::c_AwareAll);
  if (supported) {
    for (size_t k = 0; k < places.size(); ++k) {
      const DouglasRec& place = places[k];
      PolyCore::EndAttributes& out = values[k];
      if (IsLineRecord(place.segment)) {
        const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(m_store, static_cast<size_t>(place.segment));
        const SegmentAttributes line(PointAttributes{v.z[0], v.m[0], v.id[0], supported},
                                     PointAttributes{v.z[1], v.m[1], v.id[1], supported});
        PointAttributes at = PointAttributes::Empty();
        line.InterpolateAttributes(place.parameter, true, at);
        out = PolyCore::EndAttributes{at.z, at.m, at.id};
      } else {
        // What the segment interpolates onto a point there.
        ComPtr<IPoint> p = Segment::NewPoint();
        ComPtr<IPointAttributes> aware;
        if (FAILED(aware.QueryFrom(p.Get()))) continue;
        aware->put_AttributeAwareness(awareness);
        ISegment* s = SegmentAt(place.segment);
        double ratio = place.parameter;
        s->ConvertDistanceMeasureToRatio(place.parameter, &ratio);
        s->InterpolateVertexAttributes(ratio, VARIANT_TRUE, p.Get());
        _kovaPointAttributes record{none, none, 0, 0};
        aware->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &record);
        out = PolyCore::EndAttributes{record.z, record.m, static_cast<int32_t>(record.id)};
      }
      if (threeD) out.z = place.z;
    }
  }
  PolyCore::ReplaceByPlaceLines(m_store, places, values.data());
  InvalThis(geometryInvalAll);
  return S_OK;
}

}  // namespace KOVA

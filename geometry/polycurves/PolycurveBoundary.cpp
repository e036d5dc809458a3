/*
 * Copies a polycurve's segments into flat records and arranges them twice for box queries: in runs
 * of consecutive records, and in horizontal bands sorted by smallest X. Read walks the segments
 * once, filling the records, curve values, part points, runs and extent, then builds the bands,
 * which need the finished extent. BoundaryOf settles who owns the result: an index keeps it for
 * later calls, otherwise the caller's optional holds it. PolycurveOperand takes type and box at
 * construction and the records at the first Records call, which also gives HoldsPoint its index.
 */
#include "geometry/polycurves/PolycurveBoundary.h"

#include <algorithm>

#include "framework/Unknown.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/segments/SegmentPairs.h"

namespace KOVA {

namespace {

// Consecutive records a run holds: a walk tests one box for them all.
constexpr uint32_t c_RunLength = 32;

// The tag the records are kept under in an index.
constexpr char c_BoundaryKey = 0;

bool BoxIsFinite(const WKSEnvelope& e) {
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

SegmentValue OwnedValueOf(SegmentRef s) {
  switch (s.kind) {
    case SegKind::Arc: return SegmentValue{s.AsArc()};
    case SegKind::Bezier: return SegmentValue{s.AsBezier()};
    case SegKind::Elliptic: return SegmentValue{s.AsElliptic()};
    case SegKind::Line: break;
  }
  return SegmentValue{s.AsLine()};
}

}  // namespace

HRESULT PolycurveBoundary::Read(IGeometry* polycurve) {
  m_records.clear();
  m_curves.clear();
  m_curveBoxes.clear();
  m_partPoints.clear();
  m_runs.clear();
  m_extent = WKS::EmptyEnvelope();
  bool stopped = false;
  int32_t lastPart = -1;
  HRESULT hr = PolycurveSegments::Walk(polycurve, false, &stopped, [&](const PolycurveSegment& s) {
    BoundaryRecord r{EndsOf(s.value), s.part, s.index, -1};
    if (s.value.kind != SegKind::Line) {
      r.curve = static_cast<int32_t>(m_curves.size());
      m_curves.push_back(OwnedValueOf(s.value));
      const WKSEnvelope box = g_SegmentValueEnvelope(s.value);
      // Pushed even when not finite, as an empty box, because r.curve indexes m_curves and
      // m_curveBoxes alike.
      m_curveBoxes.push_back(BoxIsFinite(box) ? box : WKS::EmptyEnvelope());
    }
    if (s.part != lastPart) {
      // The part's first start point seeds the choice, so after it only end points need comparing:
      // X values 0, 5, 3 leave the vertex at 5.
      m_partPoints.push_back(r.ends.from);
      lastPart = s.part;
    }
    WKSPoint& rightmost = m_partPoints.back();
    // A comparison with NaN is false, so without the second test a NaN seed would stay for the
    // whole part.
    if (r.ends.to.X > rightmost.X || std::isnan(rightmost.X)) rightmost = r.ends.to;
    // A run ends with its part or its length.
    if (m_runs.empty() || m_records[m_runs.back().first].part != s.part ||
        m_runs.back().end - m_runs.back().first >= c_RunLength)
      m_runs.push_back(Run{WKS::EmptyEnvelope(), static_cast<uint32_t>(m_records.size()),
                           static_cast<uint32_t>(m_records.size())});
    Run& run = m_runs.back();
    // The end is exclusive and grows before the record is pushed. A part of 70 records gives runs
    // of 32, 32 and 6.
    ++run.end;
    m_records.push_back(r);
    const WKSEnvelope box = BoxOf(r);
    // A record with an empty box still counts in its run, but widens neither the run's box nor the
    // extent.
    if (!WKS::IsEmpty(box)) {
      run.box = WKS::IsEmpty(run.box) ? box : WKS::Union(run.box, box);
      m_extent = WKS::IsEmpty(m_extent) ? box : WKS::Union(m_extent, box);
    }
    return false;
  });
  if (FAILED(hr)) return hr;
  BuildBands();
  return S_OK;
}

// An upper bound found without testing single records: a run whose box meets the query counts
// whole.
size_t PolycurveBoundary::CountWithin(const WKSEnvelope& box) const {
  size_t n = 0;
  for (const Run& run : m_runs)
    if (WKS::Intersects(run.box, box)) n += run.end - run.first;
  return n;
}

// About as many bands as records, fewer where tall records would be listed in too many: the
// entries stay under five times the records.
void PolycurveBoundary::BuildBands() {
  m_bandStarts.clear();
  m_bandItems.clear();
  m_bandWidths.clear();
  m_bandCount = 0;
  // The boxes of the records that can meet anything, each with its record number.
  std::vector<BandEntry> order;
  order.reserve(m_records.size());
  double spans = 0;
  for (uint32_t i = 0; i < m_records.size(); ++i) {
    const WKSEnvelope b = BoxOf(m_records[i]);
    if (WKS::IsEmpty(b)) continue;
    order.push_back(BandEntry{b, i});
    spans += b.YMax - b.YMin;
  }
  if (order.empty()) return;
  const double height = m_extent.YMax - m_extent.YMin;
  const double n = static_cast<double>(order.size());
  double bands = std::min(n, 4194304.0);
  // Limits the entries by the average record height. With 1000 records, an extent 100 high and
  // heights summing to 1000, this gives 400 bands of 0.25; a record of height 1 then spans four
  // band heights, about five entries.
  if (height > 0 && spans > 0) bands = std::min(bands, 4.0 * n * height / spans);
  // The negated tests also catch NaN. A flat extent gets one band, and the height of 1 set below
  // keeps BandOf from dividing by zero.
  if (!(height > 0) || !(bands >= 1)) bands = 1;
  m_bandCount = static_cast<int32_t>(bands);
  m_bandHeight = height > 0 ? height / m_bandCount : 1;
  // Sorting once before the records are dealt out leaves each band in XMin order, which the binary
  // search in Near relies on.
  std::sort(order.begin(), order.end(), [](const BandEntry& a, const BandEntry& b) { return a.box.XMin < b.box.XMin; });
  std::vector<uint32_t> counts(static_cast<size_t>(m_bandCount) + 1, 0);
  for (const BandEntry& e : order)
    for (int32_t k = BandOf(e.box.YMin), last = BandOf(e.box.YMax); k <= last; ++k)
      ++counts[static_cast<size_t>(k) + 1];
  // Turns counts, stored one place up, into start offsets: bands of 2, 0 and 3 entries go from 0,
  // 2, 0, 3 to 0, 2, 2, 5.
  for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
  // Copied first, because the filling loop below advances counts as write positions.
  m_bandStarts = counts;
  m_bandItems.resize(counts.back());
  m_bandWidths.assign(static_cast<size_t>(m_bandCount), 0.0);
  for (const BandEntry& e : order) {
    for (int32_t k = BandOf(e.box.YMin), last = BandOf(e.box.YMax); k <= last; ++k) {
      m_bandItems[counts[static_cast<size_t>(k)]++] = e;
      double& width = m_bandWidths[static_cast<size_t>(k)];
      // Near starts its search this far left of the query box, so too small a width would miss
      // wide records.
      width = std::max(width, e.box.XMax - e.box.XMin);
    }
  }
}

namespace {

// The records of one of the library's polycurves (own, null for another maker's).
const PolycurveBoundary* BoundaryOf(IGeometry* polycurve, PolyBase* own, std::optional<PolycurveBoundary>& local,
                                    HRESULT* hr, SpatialIndexMgr** indexOut) {
  *hr = S_OK;
  if (indexOut) *indexOut = nullptr;
  // The index held (dropped first when the geometry changed), else a new one for a large
  // geometry whatever its indexing setting.
  SpatialIndexMgr* index =
      own ? own->IndexForQuery(own->IndexSegmentCount() >= SpatialIndexMgr::s_cMinSegmentsForIndexing) : nullptr;
  if (index) {
    if (indexOut) *indexOut = index;
    if (auto* kept = static_cast<const PolycurveBoundary*>(index->Attachment(&c_BoundaryKey))) return kept;
    auto made = std::make_unique<PolycurveBoundary>();
    // A failed read is never attached, so a later call tries again.
    if (FAILED(*hr = made->Read(polycurve))) return nullptr;
    // Taken before the move empties made; the index owns the object from then on.
    const PolycurveBoundary* out = made.get();
    index->Attach(&c_BoundaryKey, std::move(made));
    return out;
  }
  // The pointer returned from here is good only while the caller's local lives and is not
  // refilled.
  local.emplace();
  if (FAILED(*hr = local->Read(polycurve))) return nullptr;
  return &*local;
}

}  // namespace

const PolycurveBoundary* g_PolycurveBoundary(IGeometry* polycurve, std::optional<PolycurveBoundary>& local,
                                             HRESULT* hr, SpatialIndexMgr** index) {
  return BoundaryOf(polycurve, PolyBase::OwnOf(polycurve), local, hr, index);
}

PolycurveOperand::PolycurveOperand(IGeometry* polycurve, const PairFacts* facts)
    : m_geometry(polycurve), m_box(WKS::EmptyEnvelope()) {
  facts = g_FactsOf(facts, polycurve);
  m_own = PolyBase::OwnOf(polycurve);
  if (facts && m_own) {
    // What get_GeometryType and QueryWKSEnvelope answered the dispatcher.
    m_polygon = facts->type == kovaGeometryPolygon;
    m_box = facts->box;
    return;
  }
  kovaGeometryType type = kovaGeometryNull;
  m_polygon = SUCCEEDED(polycurve->get_GeometryType(&type)) && type == kovaGeometryPolygon;
  if (m_own) {
    if (FAILED(m_own->QueryWKSEnvelope(&m_box))) m_box = WKS::EmptyEnvelope();
    return;
  }
  ComPtr<IGeometry3> face;
  // The box stays empty when the interface is lacking, and is emptied again when the query fails.
  if (SUCCEEDED(face.QueryFrom(polycurve)) && FAILED(face->QueryWKSEnvelope(&m_box))) m_box = WKS::EmptyEnvelope();
}

const PolycurveBoundary* PolycurveOperand::Records(HRESULT* hr) {
  *hr = S_OK;
  // Only a successful read is remembered; after a failure m_records is still null and the next
  // call reads again.
  if (!m_records) m_records = BoundaryOf(m_geometry, m_own, m_local, hr, &m_index);
  return m_records;
}

bool PolycurveOperand::HoldsPoint(const WKSPoint& p) {
  if (m_index) {
    SpatialIndexMgr::Crossings c;
    // Parity decides off the boundary: 3 crossings mean inside, 2 outside.
    if (m_index->PointCrossings(p, -1, c)) return c.onBoundary || (c.count & 1) != 0;
  }
  // Reached when Records has not yet supplied an index, when there is none, or when the index
  // declines to answer.
  WKSPoint q = p;
  return g_PolygonContainsWKSPoint(m_geometry, q);
}

}  // namespace KOVA

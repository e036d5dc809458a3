// A polyline's or polygon's segments as records for the relational kernels: a line's ends (a
// curve's ends, and its kernel value and box beside), its part and index, read once
// through the polycurve's part views. Thin horizontal bands list the records whose Y range
// reaches into them, by smallest X, so that a box finds the records it can meet reading a few
// of them; runs of consecutive records with their joint box let a walk skip whole stretches of
// the boundary outside a box. Nothing in them depends on the tolerance: callers grow their
// query boxes by the one in force.
//
// One of the library's polycurves with an index keeps its records with the index (built on the
// first call, dropped with the index when the geometry changes); a small one without an index,
// or another maker's, is read for the call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/core/PairFacts.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "kernel/SegmentValue.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"

namespace KOVA {

class PolyBase;

struct BoundaryRecord {
  Ends ends;  // a line's value; a curve's ends
  int32_t part, segment;
  int32_t curve;  // -1 for a line, else the index of its value and box
};

class PolycurveBoundary final : public SpatialIndexAttachment {
 public:
  // Reads every segment once. A failure is the segment walk's (E_INVALIDARG for another
  // maker's curve, whose value is not read).
  HRESULT Read(IGeometry* polycurve);

  const std::vector<BoundaryRecord>& Records() const { return m_records; }
  SegmentRef Ref(const BoundaryRecord& r) const {
    return r.curve < 0 ? SegmentRef{SegKind::Line, &r.ends} : RefOf(m_curves[static_cast<size_t>(r.curve)]);
  }
  // The record's box; empty for a line with an end that is not a finite number, which meets
  // nothing.
  WKSEnvelope BoxOf(const BoundaryRecord& r) const {
    if (r.curve >= 0) return m_curveBoxes[static_cast<size_t>(r.curve)];
    const WKSPoint& a = r.ends.from;
    const WKSPoint& b = r.ends.to;
    if (!(std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(b.X) && std::isfinite(b.Y)))
      return WKS::EmptyEnvelope();
    return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y, a.X < b.X ? b.X : a.X, a.Y < b.Y ? b.Y : a.Y};
  }
  // One vertex of each part that has a segment, in part order: the one of largest X, since the
  // point-in-polygon walks go along the half-line towards increasing X, and the shorter it is
  // inside another polygon's box, the fewer segments they visit. Parts whose boundaries do not
  // meet another's lie wholly inside or outside it, and any vertex tells which.
  const std::vector<WKSPoint>& PartPoints() const { return m_partPoints; }
  // The box of all records (empty when there are none).
  const WKSEnvelope& Extent() const { return m_extent; }

  // Every record whose box meets box, each once, until visit (const BoundaryRecord&) answers
  // true; whether one did.
  template <class Visit>
  bool Near(const WKSEnvelope& box, Visit&& visit) const {
    if (m_bandCount == 0 || !WKS::Intersects(box, m_extent)) return false;
    const int32_t b0 = BandOf(box.YMin), b1 = BandOf(box.YMax);
    for (int32_t b = b0; b <= b1; ++b) {
      const BandEntry* begin = m_bandItems.data() + m_bandStarts[static_cast<size_t>(b)];
      const BandEntry* end = m_bandItems.data() + m_bandStarts[static_cast<size_t>(b) + 1];
      // No entry starting left of this reaches the box: the band's widest is that wide.
      const double from = box.XMin - m_bandWidths[static_cast<size_t>(b)];
      const BandEntry* at =
          std::lower_bound(begin, end, from, [](const BandEntry& e, double x) { return e.box.XMin < x; });
      for (; at != end && at->box.XMin <= box.XMax; ++at) {
        const WKSEnvelope& r = at->box;
        if (r.XMax < box.XMin || r.YMin > box.YMax || r.YMax < box.YMin) continue;
        // A record listed in several bands is met in the band where the two Y ranges begin
        // to overlap, only there.
        if (b != b0 && BandOf(r.YMin) != b) continue;
        if (visit(m_records[at->record])) return true;
      }
    }
    return false;
  }
  // Every record whose box meets box, in part order, skipping the runs whose box misses it,
  // until visit answers true; whether one did.
  template <class Visit>
  bool Within(const WKSEnvelope& box, Visit&& visit) const {
    for (const Run& run : m_runs) {
      if (!WKS::Intersects(run.box, box)) continue;
      for (uint32_t i = run.first; i < run.end; ++i) {
        const BoundaryRecord& r = m_records[i];
        if (WKS::Intersects(BoxOf(r), box) && visit(r)) return true;
      }
    }
    return false;
  }
  // The records of the runs that meet box: what Within would read.
  size_t CountWithin(const WKSEnvelope& box) const;

 private:
  struct Run {
    WKSEnvelope box;
    uint32_t first, end;
  };
  // A band's copy of a record's box, read in sequence by the band's walk.
  struct BandEntry {
    WKSEnvelope box;
    uint32_t record;
  };
  void BuildBands();
  // The band of a Y, the outermost for a Y beyond the extent; NaN takes band 0.
  int32_t BandOf(double y) const {
    const double q = std::floor((y - m_extent.YMin) / m_bandHeight);
    if (!(q >= 0)) return 0;
    if (!(q < m_bandCount)) return m_bandCount - 1;
    return static_cast<int32_t>(q);
  }

  std::vector<BoundaryRecord> m_records;
  std::vector<SegmentValue> m_curves;
  std::vector<WKSEnvelope> m_curveBoxes;  // empty where not finite
  std::vector<WKSPoint> m_partPoints;
  std::vector<Run> m_runs;
  std::vector<uint32_t> m_bandStarts;  // per band, then the end
  std::vector<BandEntry> m_bandItems;  // each band's by smallest X
  std::vector<double> m_bandWidths;    // per band, the widest entry's width
  WKSEnvelope m_extent = WKS::EmptyEnvelope();
  double m_bandHeight = 1;
  int32_t m_bandCount = 0;
};

// The polycurve's records: those kept with its index when it is one of the library's and
// indexed or large enough to be, else read into local for the call. Null with *hr set when they
// cannot be read. *index (when given) receives the index the records are kept with, or null.
const PolycurveBoundary* g_PolycurveBoundary(IGeometry* polycurve, std::optional<PolycurveBoundary>& local,
                                             HRESULT* hr, SpatialIndexMgr** index = nullptr);

// A polyline or polygon as the relational kernels read it, once per call: its type, its box,
// its records and the index they are kept with.
class PolycurveOperand {
 public:
  // Reads the type and box only; Records reads the rest when a test needs it. With the
  // polycurve's facts (g_FactsOf) the type and box are taken from those.
  explicit PolycurveOperand(IGeometry* polycurve, const PairFacts* facts = nullptr);
  PolycurveOperand(const PolycurveOperand&) = delete;
  PolycurveOperand& operator=(const PolycurveOperand&) = delete;

  IGeometry* Geometry() const { return m_geometry; }
  bool IsPolygon() const { return m_polygon; }
  const WKSEnvelope& Box() const { return m_box; }
  // Null with *hr set when the segments cannot be read (another maker's curve: E_INVALIDARG).
  const PolycurveBoundary* Records(HRESULT* hr);
  // The polygon holds the point, inside or on its boundary within the tolerance in force: the
  // index's bands where they serve that tolerance, else the boundary strips' walk.
  bool HoldsPoint(const WKSPoint& p);

 private:
  IGeometry* m_geometry;
  PolyBase* m_own = nullptr;  // null for another maker's polycurve
  bool m_polygon;
  WKSEnvelope m_box;
  const PolycurveBoundary* m_records = nullptr;
  SpatialIndexMgr* m_index = nullptr;
  std::optional<PolycurveBoundary> m_local;
};

}  // namespace KOVA

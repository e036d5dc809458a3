// The spatial index over a polyline or polygon: point-in-polygon strips, boundary strips and
// the finer bands the containment kernels walk.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/HorizontalCrossing.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"
#include "vexa/envelope.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr LONG c_firstRoom = 640;
constexpr LONG c_pairsKeptWithDuplicates = 50;
// The kernels' bands: each level has 2^c_levelShift times fewer bands than the one below it,
// the finest at most c_finestBands. Levels serve when the tall segments would leave
// c_levelsFromFewer times fewer bands than segments; a segment then reaches at most
// c_bandsPerSegment + 1 bands of its level.
constexpr int32_t c_levelShift = 3;
constexpr size_t c_finestBands = 4194304;
constexpr int32_t c_bandsPerSegment = 8;
constexpr double c_levelsFromFewer = 16;

// A segment's envelope, NaN when it answers none.
WKSEnvelope SegmentEnvelope(ISegment* s) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  if (FAILED(s->QueryWKSEnvelope(&e))) e = WKS::EmptyEnvelope();
  return e;
}

// Walks every segment of the source: visit(segment, part, index, last in part).
template <class Visit>
void ForEachSourceSegment(SpatialIndexPolycurve* source, Visit&& visit) {
  IEnumSegment* e = nullptr;
  if (FAILED(source->IndexEnumSegments(&e)) || !e) return;
  ISegment* s = nullptr;
  LONG part = 0, index = 0;
  while (e->Next(&s, &part, &index) == S_OK && s) {
    VARIANT_BOOL last = VARIANT_FALSE;
    e->IsLastInPart(&last);
    visit(s, part, index, last != VARIANT_FALSE);
    s->Release();
    s = nullptr;
  }
  e->Release();
}

// Without the NaN rules of fmax, which cost a call: an entry with a NaN end meets no band.
inline double XMaxOf(double x0, double x1) { return x0 < x1 ? x1 : x0; }

// Appends one pair to a malloc'ed list, growing it from 640 pairs by doubling.
HRESULT GrowAndAppend(SegmentIndex** pairs, LONG* count, LONG* room, int32_t part, int32_t segment) {
  if (*count == *room) {
    const LONG grown = *room == 0 ? c_firstRoom : (*room > 0x3FFFFFFF / 2 ? -1 : *room * 2);
    if (grown < 0) return E_OUTOFMEMORY;
    void* more = std::realloc(*pairs, sizeof(SegmentIndex) * static_cast<size_t>(grown));
    if (!more) return E_OUTOFMEMORY;
    *pairs = static_cast<SegmentIndex*>(more);
    *room = grown;
  }
  (*pairs)[(*count)++] = SegmentIndex{part, segment};
  return S_OK;
}

// A query's result list: the first failure sticks, and the list is freed unless handed out.
struct PairList {
  SegmentIndex* pairs = nullptr;
  LONG count = 0, room = 0;
  HRESULT hr = S_OK;
  PairList() = default;
  PairList(const PairList&) = delete;
  PairList& operator=(const PairList&) = delete;
  ~PairList() { std::free(pairs); }
  void Add(int32_t part, int32_t segment) {
    if (SUCCEEDED(hr)) hr = GrowAndAppend(&pairs, &count, &room, part, segment);
  }
  // Every segment of a boundary strip, first to last.
  void AddRun(const BoundaryStripElement& b) {
    for (int32_t i = b.firstSegment; i <= b.lastSegment && SUCCEEDED(hr); ++i) Add(b.part, i);
  }
  SegmentIndex* Take() {
    SegmentIndex* out = pairs;
    pairs = nullptr;
    return out;
  }
};

}  // namespace

// ---- Strip numbers ----------------------------------------------------------------------------

// The quotient is tested in double: one that does not fit 16 bits (or is NaN, from a flat
// extent) would be undefined as an integer.
int16_t SpatialIndexMgr::StripOf(double y) const {
  const double q = std::trunc((y - m_extent.YMin) / m_stripHeight);
  if (!(q >= -32768.0 && q <= 32767.0)) return -32768;
  return static_cast<int16_t>(q);
}

// NaN largest X compares equal to everything.
int SpatialIndexMgr::s_PiPStripElementCompare(const PiPStripElement* a, const PiPStripElement* b) {
  if (a->strip != b->strip) return a->strip < b->strip ? -1 : 1;
  if (a->xMax < b->xMax) return -1;
  if (a->xMax > b->xMax) return 1;
  return 0;
}

int SpatialIndexMgr::s_SegmentIndexCompare(const SegmentIndex* a, const SegmentIndex* b) {
  if (a->part != b->part) return a->part < b->part ? -1 : 1;
  if (a->segment != b->segment) return a->segment < b->segment ? -1 : 1;
  return 0;
}

void SpatialIndexMgr::RemoveDuplicateSegmentIndexes(LONG* count, SegmentIndex* pairs) {
  if (!count || *count <= 1 || !pairs) return;
  std::qsort(pairs, static_cast<size_t>(*count), sizeof(SegmentIndex), [](const void* a, const void* b) {
    return s_SegmentIndexCompare(static_cast<const SegmentIndex*>(a), static_cast<const SegmentIndex*>(b));
  });
  LONG kept = 1;
  for (LONG i = 1; i < *count; ++i)
    if (s_SegmentIndexCompare(&pairs[i], &pairs[kept - 1]) != 0) pairs[kept++] = pairs[i];
  *count = kept;
}

// ---- Results ----------------------------------------------------------------------------------

HRESULT SpatialIndexMgr::AppendResult(SegmentIndex** pairs, LONG* count, LONG* room, int32_t part, int32_t segment) {
  return GrowAndAppend(pairs, count, room, part, segment);
}

HRESULT SpatialIndexMgr::HandOut(SegmentIndex* pairs, LONG count, IEnumSegment** segments) {
  if (!m_polycurve) {
    std::free(pairs);
    return E_UNEXPECTED;
  }
  return m_polycurve->IndexedEnumerator(count, pairs, segments);
}

// ---- Queries by geometry type ------------------------------------------------------------------

HRESULT SpatialIndexMgr::Query(IGeometry* query, IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  kovaGeometryType type = kovaGeometryNull;
  if (!query || FAILED(query->get_GeometryType(&type))) return VX_E_WRONG_TYPE;
  switch (type) {
    case kovaGeometryPoint:
      return QueryPiP(query, segments);
    case kovaGeometryLine:
      return QueryPiPRange(query, segments);
    case kovaGeometryEnvelope:
      return QueryBoundary(query, segments);
    default:
      return VX_E_WRONG_TYPE;
  }
}

// ---- Point-in-polygon strips -------------------------------------------------------------------

// The list holds each element once per strip in (strip, largest X) order; among equal elements
// the later one comes first, as an insertion before its equals leaves them. A NaN largest X
// (a segment without an envelope) equals every element, so it leads its strip.
void SpatialIndexMgr::BuildPiPIndex() {
  if (m_kindAndFlags & c_PiPBuilt) return;
  m_kindAndFlags |= c_PiPBuilt;
  m_stripElements.clear();
  if (!m_polycurve) return;
  m_stripElements.reserve(2 * static_cast<size_t>(std::max<LONG>(m_segmentCount, 0)));
  ForEachSourceSegment(m_polycurve, [&](ISegment* s, LONG part, LONG index, bool) {
    const WKSEnvelope e = SegmentEnvelope(s);
    int16_t s0 = StripOf(e.YMin), s1 = StripOf(e.YMax);
    if (s0 == -32768 || s1 == -32768) {
      s0 = s1 = -32768;  // outside what strips can number
    } else {
      // The extent spans strips 0 to 60; a stored extent lower than the segments (a shape
      // buffer's box is taken as it stands) must not list one segment in thousands of strips.
      s0 = std::clamp<int16_t>(s0, 0, 60);
      s1 = std::clamp<int16_t>(s1, 0, 60);
    }
    for (int strip = s0; strip <= s1; ++strip)
      m_stripElements.push_back(PiPStripElement{static_cast<int16_t>(strip), part, index, e.XMax});
  });
  std::vector<uint32_t> order(m_stripElements.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const PiPStripElement& x = m_stripElements[a];
    const PiPStripElement& y = m_stripElements[b];
    if (x.strip != y.strip) return x.strip < y.strip;
    const bool xn = std::isnan(x.xMax), yn = std::isnan(y.xMax);
    if (xn != yn) return xn;
    if (!xn && x.xMax != y.xMax) return x.xMax < y.xMax;
    return a > b;
  });
  std::vector<PiPStripElement> sorted;
  sorted.reserve(order.size());
  for (uint32_t i : order) sorted.push_back(m_stripElements[i]);
  m_stripElements.swap(sorted);
}

HRESULT SpatialIndexMgr::QueryPiP(IGeometry* point, IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  IPoint* p = nullptr;
  if (!point || FAILED(point->QueryInterface(IID_IPoint, reinterpret_cast<void**>(&p))) || !p) return VX_E_WRONG_TYPE;
  double x = c_WKSNaN, y = c_WKSNaN;
  p->QueryCoords(&x, &y);
  p->Release();
  BuildPiPIndex();
  const int16_t s = StripOf(y);
  auto it = std::lower_bound(m_stripElements.begin(), m_stripElements.end(), s,
                             [](const PiPStripElement& e, int16_t strip) { return e.strip < strip; });
  const auto end = m_stripElements.end();
  PairList list;
  for (; it != end && it->strip == s && std::isnan(it->xMax); ++it) list.Add(it->part, it->segment);
  it = std::lower_bound(it, end, x, [s](const PiPStripElement& e, double v) { return e.strip == s && e.xMax < v; });
  for (; it != end && it->strip == s; ++it) list.Add(it->part, it->segment);
  if (FAILED(list.hr)) return list.hr;
  const LONG count = list.count;
  return HandOut(list.Take(), count, segments);
}

HRESULT SpatialIndexMgr::QueryPiPRange(IGeometry* line, IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  ISegment* s = nullptr;
  if (!line || FAILED(line->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&s))) || !s) return VX_E_WRONG_TYPE;
  const WKSEnvelope box = SegmentEnvelope(s);
  s->Release();
  BuildPiPIndex();
  const int16_t s0 = StripOf(box.YMin), s1 = StripOf(box.YMax);
  const double x0 = box.XMin;
  auto it = std::lower_bound(m_stripElements.begin(), m_stripElements.end(), s0,
                             [](const PiPStripElement& e, int16_t strip) { return e.strip < strip; });
  PairList list;
  for (; it != m_stripElements.end() && it->strip <= s1; ++it)
    if (it->xMax >= x0) list.Add(it->part, it->segment);
  if (FAILED(list.hr)) return list.hr;
  LONG count = list.count;
  if (count > c_pairsKeptWithDuplicates) RemoveDuplicateSegmentIndexes(&count, list.pairs);
  return HandOut(list.Take(), count, segments);
}

// ---- Boundary strips ----------------------------------------------------------------------------

void SpatialIndexMgr::BuildBoundaryIndex() {
  if (m_kindAndFlags & c_BoundaryBuilt) return;
  m_kindAndFlags |= c_BoundaryBuilt;
  m_boundaryStrips.clear();
  m_boundaryStripCount = 0;
  if (!m_polycurve) return;
  ToleranceScope scope(m_polycurve->IndexGeometry(), false, 0, false);
  const double tolerance = Vector2D::RawTolerance();
  const LONG segments = std::max<LONG>(m_segmentCount, 0);
  LONG perStrip = 25, estimate = segments / 25 + 1;
  if (segments > 625) {
    estimate = static_cast<LONG>(std::sqrt(static_cast<double>(segments)));
    perStrip = segments / (estimate - 1);
  }
  m_boundaryStrips.reserve(static_cast<size_t>(std::max<LONG>(m_partCount, 0)) + 2 * static_cast<size_t>(estimate));
  BoundaryStripElement open{WKS::EmptyEnvelope(), -1, -1, -1};
  LONG held = 0;
  ForEachSourceSegment(m_polycurve, [&](ISegment* s, LONG part, LONG index, bool last) {
    if (held == 0) {
      open = BoundaryStripElement{WKS::EmptyEnvelope(), part, index, index};
    }
    open.envelope = WKS::Union(open.envelope, SegmentEnvelope(s));
    ++held;
    if (held >= perStrip || last) {
      if (!std::isnan(tolerance)) WKS::Expand(open.envelope, tolerance, tolerance);
      open.lastSegment = index;
      m_boundaryStrips.push_back(open);
      held = 0;
    }
  });
  m_boundaryStripCount = static_cast<LONG>(m_boundaryStrips.size());
}

LONG SpatialIndexMgr::BoundaryStripCount() {
  BuildBoundaryIndex();
  return m_boundaryStripCount;
}

HRESULT SpatialIndexMgr::get_BoundaryStripElement(LONG strip, BoundaryStripElement& element) {
  if (strip < 0 || strip >= m_boundaryStripCount) return E_INVALIDARG;
  element = m_boundaryStrips[static_cast<size_t>(strip)];
  return S_OK;
}

HRESULT SpatialIndexMgr::QueryBoundary(LONG strip, IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  if (strip < 0 || strip >= m_boundaryStripCount) return E_INVALIDARG;
  PairList list;
  list.AddRun(m_boundaryStrips[static_cast<size_t>(strip)]);
  if (FAILED(list.hr)) return list.hr;
  const LONG count = list.count;
  return HandOut(list.Take(), count, segments);
}

HRESULT SpatialIndexMgr::QueryBoundary(IGeometry* envelope, IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  IEnvelope* e = nullptr;
  if (!envelope || FAILED(envelope->QueryInterface(IID_IEnvelope, reinterpret_cast<void**>(&e))) || !e)
    return VX_E_WRONG_TYPE;
  WKSEnvelope box = WKS::EmptyEnvelope();
  e->QueryWKSCoords(&box);
  e->Release();
  BuildBoundaryIndex();
  PairList list;
  for (const BoundaryStripElement& b : m_boundaryStrips)
    if (WKS::Intersects(b.envelope, box)) list.AddRun(b);
  if (FAILED(list.hr)) return list.hr;
  const LONG count = list.count;
  return HandOut(list.Take(), count, segments);
}

// ---- The kernels' bands ------------------------------------------------------------------------

// Ys beyond the extent fold into the outermost bands: the mapping stays monotone, so a Y range
// and a point map alike. A coarser level's band is this one shifted by the level's shift.
int32_t SpatialIndexMgr::FineStripOf(double y) const {
  if (std::isnan(y)) return -1;
  if (m_fineBands <= 1) return 0;
  // Without floor: below 0 and from the last band up the answers are the clamps, and between
  // them truncation is floor.
  const double q = (y - m_fineYMin) * m_fineScale;
  if (!(q >= 0)) return 0;
  if (!(q < m_fineBands)) return m_fineBands - 1;
  return static_cast<int32_t>(q);
}

// A segment reaches every band of its level that its Y range grown by the build's tolerance
// reaches.
void SpatialIndexMgr::BuildFineIndex() {
  if (m_fineBuilt) return;
  m_fineBuilt = true;
  m_fineStarts.clear();
  m_fineEntries.clear();
  m_fineLevels.clear();
  if (!m_polycurve) return;
  const double tolerance = Vector2D::RawTolerance();
  m_fineMargin = std::isnan(tolerance) ? 0.0 : tolerance;

  std::vector<FineEntry> items;
  items.reserve(static_cast<size_t>(std::max<LONG>(m_segmentCount, 0)));
  const WKSPoint* points = nullptr;
  const int32_t* starts = nullptr;
  LONG partCount = 0, pointCount = 0;
  if (m_polycurve->IndexStraightPoints(&points, &starts, &partCount, &pointCount)) {
    auto load = [points](LONG i) {
      WKSPoint p;
      std::memcpy(&p, reinterpret_cast<const BYTE*>(points) + sizeof(WKSPoint) * static_cast<size_t>(i), sizeof p);
      return p;
    };
    for (LONG part = 0; part < partCount; ++part) {
      const LONG from = starts[part];
      LONG to = part + 1 < partCount ? starts[part + 1] : pointCount;
      if (to > pointCount) to = pointCount;
      if (from < 0 || to - from < 2) continue;
      WKSPoint a = load(from);
      for (LONG i = from + 1; i < to; ++i) {
        const WKSPoint b = load(i);
        items.push_back(FineEntry{a.X, a.Y, b.X, b.Y, static_cast<int32_t>(part), static_cast<int32_t>(i - from - 1), -1});
        a = b;
      }
    }
  } else {
    ForEachSourceSegment(m_polycurve, [&](ISegment* s, LONG part, LONG index, bool) {
      kovaGeometryType type = kovaGeometryNull;
      s->get_GeometryType(&type);
      if (type == kovaGeometryLine) {
        WKSPoint a{c_WKSNaN, c_WKSNaN}, b{c_WKSNaN, c_WKSNaN};
        s->QueryWKSFromPoint(&a);
        s->QueryWKSToPoint(&b);
        items.push_back(FineEntry{a.X, a.Y, b.X, b.Y, part, index, -1});
        return;
      }
      // A delivered segment may be recycled by the next step: the band keeps its own copy.
      IClone* clone = nullptr;
      IClone* copy = nullptr;
      ISegment* kept = nullptr;
      if (SUCCEEDED(s->QueryInterface(IID_IClone, reinterpret_cast<void**>(&clone))) && clone) {
        if (SUCCEEDED(clone->Clone(&copy)) && copy) {
          copy->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&kept));
          copy->Release();
        }
        clone->Release();
      }
      if (!kept) return;
      m_fineCurves.items.push_back(kept);
      const WKSEnvelope e = SegmentEnvelope(kept);
      items.push_back(FineEntry{e.XMin, e.YMin, e.XMax, e.YMax, part, index,
                                static_cast<int32_t>(m_fineCurves.items.size() - 1)});
    });
  }

  const WKSEnvelope extent = m_extent;
  const double height = WKS::IsEmpty(extent) ? 0.0 : extent.YMax - extent.YMin;
  m_fineYMin = extent.YMin;
  // One level when the segments' heights are alike: about as many bands as segments, fewer
  // where the segments are tall, so that the entries stay under five times the segments. When a
  // few tall ones would make those bands much fewer than the segments, the finest level keeps
  // one band per segment and each segment reaching more than c_bandsPerSegment + 1 of them goes
  // up to the finest level where it does not.
  const bool banded = height > 0 && std::isfinite(height);
  const double n = std::max(static_cast<double>(items.size()), 60.0);
  double spans = 0;  // the summed heights of the grown Y ranges
  for (const FineEntry& f : items) {
    // A NaN end does not make the sum NaN, which would leave one band per entry.
    const double y0 = std::fmin(f.y0, f.y1), y1 = std::fmax(f.y0, f.y1);
    if (!std::isnan(y0)) spans += y1 - y0 + 2 * m_fineMargin;
  }
  double bands = std::min(n, static_cast<double>(c_finestBands));
  if (banded && spans > 0) bands = std::min(bands, 4.0 * static_cast<double>(items.size()) * height / spans);
  const bool keepAll = !(c_levelsFromFewer * bands < std::min(n, static_cast<double>(c_finestBands)));
  if (!keepAll) bands = std::min(n, static_cast<double>(c_finestBands));
  if (!banded || !(bands >= 1)) bands = 1;
  m_fineBands = static_cast<int32_t>(bands);
  m_fineScale = banded ? m_fineBands / height : 0.0;
  std::vector<FineLevel> all;
  for (int32_t shift = 0;; shift += c_levelShift) {
    all.push_back(FineLevel{shift, ((m_fineBands - 1) >> shift) + 1, 0});
    if (all.back().bands <= 1) break;
  }
  // Each segment's level and bands; NaN ends on both sides meet no half-line (level -1). A
  // NaN end beside a number leaves the number's range, as fmin and fmax give it.
  struct Place {
    int32_t level, b0, b1;
  };
  // Sorted once by largest X, descending: distributing in that order leaves every band sorted.
  // A NaN largest X goes last, where the walk, which stops at the first entry left of the
  // point, never reaches it; compared as it is, it would break the sort's ordering.
  std::sort(items.begin(), items.end(), [](const FineEntry& a, const FineEntry& c) {
    const double xa = XMaxOf(a.x0, a.x1), xc = XMaxOf(c.x0, c.x1);
    return WKS::LessNaNLast(-xa, -xc);
  });
  std::vector<Place> places(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const FineEntry& f = items[i];
    const double y0 = std::fmin(f.y0, f.y1) - m_fineMargin, y1 = std::fmax(f.y0, f.y1) + m_fineMargin;
    places[i] = std::isnan(y0) ? Place{-1, 0, -1} : Place{0, FineStripOf(y0), FineStripOf(y1)};
  }
  std::vector<uint32_t> perLevel(all.size(), 0);
  for (Place& at : places) {
    if (at.level < 0) continue;
    const int32_t b0 = at.b0, b1 = at.b1;
    size_t k = 0;
    if (!keepAll)
      while (k + 1 < all.size() && (b1 >> all[k].shift) - (b0 >> all[k].shift) > c_bandsPerSegment) ++k;
    at = Place{static_cast<int32_t>(k), b0 >> all[k].shift, b1 >> all[k].shift};
    perLevel[k] += static_cast<uint32_t>(at.b1 - at.b0 + 1);
  }
  // The levels that list a segment, each with its bands' starts and its end.
  std::vector<int32_t> kept(all.size(), -1);
  uint32_t slots = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    if (perLevel[k] == 0) continue;
    kept[k] = static_cast<int32_t>(m_fineLevels.size());
    m_fineLevels.push_back(FineLevel{all[k].shift, all[k].bands, slots});
    slots += static_cast<uint32_t>(all[k].bands) + 1;
  }
  std::vector<uint32_t> counts(static_cast<size_t>(slots) + 1, 0);
  auto slotOf = [&](const Place& at, int32_t band) {
    return static_cast<size_t>(m_fineLevels[static_cast<size_t>(kept[static_cast<size_t>(at.level)])].first) +
           static_cast<size_t>(band);
  };
  for (const Place& at : places)
    for (int32_t b = at.b0; b <= at.b1; ++b) ++counts[slotOf(at, b) + 1];
  for (size_t s = 1; s < counts.size(); ++s) counts[s] += counts[s - 1];
  m_fineStarts = counts;
  m_fineEntries.resize(counts.back());
  for (size_t i = 0; i < items.size(); ++i)
    for (int32_t b = places[i].b0; b <= places[i].b1; ++b) m_fineEntries[counts[slotOf(places[i], b)]++] = items[i];
}

bool SpatialIndexMgr::PointCrossings(const WKSPoint& p, LONG ring, Crossings& out) {
  out = Crossings{};
  if (!m_fineBuilt) BuildFineIndex();
  const double t = Vector2D::RawTolerance();
  if (t > m_fineMargin) return false;
  const int32_t band = FineStripOf(p.Y);
  if (band < 0) return true;
  const double reach = std::isnan(t) ? p.X : p.X - t;
  // The usual case, lines only in one level and every part counted: one band's raw ends, the
  // count kept in a local (out's fields could alias the entries' and be stored each step).
  if (ring < 0 && m_fineLevels.size() == 1 && m_fineCurves.items.empty()) {
    const FineLevel& level = m_fineLevels.front();
    const size_t slot = level.first + static_cast<size_t>(band >> level.shift);
    const FineEntry* f = m_fineEntries.data() + m_fineStarts[slot];
    const FineEntry* const end = m_fineEntries.data() + m_fineStarts[slot + 1];
    LONG count = 0;
    for (; f != end && XMaxOf(f->x0, f->x1) >= reach; ++f) {
      if (!g_LineHorizontalCrossing(f->x0, f->y0, f->x1, f->y1, p, t, count)) continue;
      out.onBoundary = true;
      out.part = f->part;
      out.segment = f->segment;
      break;
    }
    out.count = count;
    return true;
  }
  // Whether the entry finds p on itself, adding its crossings to count.
  const auto crossing = [&](const FineEntry& f, LONG& count) {
    if (f.curve < 0) return g_LineHorizontalCrossing(f.x0, f.y0, f.x1, f.y1, p, t, count);
    WKSPoint q = p;
    VARIANT_BOOL on = VARIANT_FALSE;
    LONG crossings = 0;
    m_fineCurves.items[static_cast<size_t>(f.curve)]->HorizontalIntersectionCount(&q, &on, &crossings);
    count += crossings;
    return on != VARIANT_FALSE;
  };
  const auto entries = [&](const FineLevel& level) {
    const size_t slot = level.first + static_cast<size_t>(band >> level.shift);
    return std::pair{m_fineEntries.data() + m_fineStarts[slot], m_fineEntries.data() + m_fineStarts[slot + 1]};
  };
  const size_t levels = m_fineLevels.size();
  for (size_t l = 0; l < levels; ++l) {
    auto [f, end] = entries(m_fineLevels[l]);
    for (; f != end && XMaxOf(f->x0, f->x1) >= reach; ++f) {
      if ((ring >= 0 && f->part != ring) || !crossing(*f, out.count)) continue;
      out.onBoundary = true;
      out.part = f->part;
      out.segment = f->segment;
      // The segment named is the rightmost that finds p, the one a single walk by largest X
      // would meet first: the other levels are read only for segments reaching further right.
      double boundaryX = XMaxOf(f->x0, f->x1);
      for (++l; l < levels; ++l) {
        auto [g, last] = entries(m_fineLevels[l]);
        for (; g != last && XMaxOf(g->x0, g->x1) > boundaryX; ++g) {
          LONG ignored = 0;
          if ((ring >= 0 && g->part != ring) || !crossing(*g, ignored)) continue;
          out.part = g->part;
          out.segment = g->segment;
          boundaryX = XMaxOf(g->x0, g->x1);
          break;
        }
      }
      return true;
    }
  }
  return true;
}

}  // namespace KOVA

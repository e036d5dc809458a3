// The library's one spatial index: over the segments of a polyline or polygon, the members of
// a geometry bag, the points of a multipoint, a caller's array of segment records, or the
// triangles of a triangulated shape. Each sub-index (the 41 x 41 grid, the point-in-polygon
// strips, the boundary strips, the triangle table, the topology cache) is built the first time
// a query needs it and kept until the index is dropped. Queries answer candidates: items whose
// cells or strips touch the query; the exact tests are the caller's.
//
// It lives here, below the geometries that own it, so that every owner can call down to it.
// Sources above this layer reach it through the abstract source classes below, which they
// implement (the polycurve facade, the bag); it holds no reference on its source, whose owner
// drops the index whenever the source changes.
//
// A plain reference-counted object, not a COM object; one thread at a time, like its source.
//
// Sources, each owning the operations it is named for (the regions below follow them):
//   SpatialIndexMgr.cpp        construction, lifetime, the grid and its queries
//   SpatialIndexStrips.cpp     point-in-polygon strips and boundary strips
//   SpatialIndexTriangles.cpp  the triangle table and the topology cache
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/Vector.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/platform/windows.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/wks.h"

struct _HxShapeRecord;

namespace KOVA {

class Multipoint;

// A (part, segment) pair: the element of the lists that indexed segment enumerators walk.
struct SegmentIndex {
  int32_t part;
  int32_t segment;
};

// A caller's segment record: three words the index does not read, then the segment.
struct SegmentIndex2 {
  int32_t word0;
  int32_t word1;
  int32_t word2;
  ISegment* segment;
};

// ---- SpatialIndexStrips.cpp: the polycurve source and the strip records ----
// What a polyline or polygon gives its index (the facade implements it).
class SpatialIndexPolycurve {
 public:
  // The facade as a geometry (tolerances, envelope, the topology cache's export).
  virtual IGeometry* IndexGeometry() = 0;
  // The facade's own triangulated shape (not held by reference).
  virtual ITriangulatedShape* IndexTriangulatedShape() = 0;
  virtual LONG IndexPartCount() = 0;
  virtual LONG IndexSegmentCount() = 0;
  // Every segment, part by part, as the facade's get_EnumSegments gives them.
  virtual HRESULT IndexEnumSegments(IEnumSegment** segments) = 0;
  // A new enumerator over the listed pairs of the facade's current representation; it takes
  // over the array (allocated with malloc) also when it fails.
  virtual HRESULT IndexedEnumerator(LONG count, SegmentIndex* pairs, IEnumSegment** segments) = 0;
  // The raw arrays of a source whose segments are all straight and stored as consecutive
  // points per part (a shape buffer without curves), so the index reads no segment objects;
  // false otherwise. The points may lie off their alignment.
  virtual bool IndexStraightPoints(const WKSPoint** points, const int32_t** partStarts, LONG* partCount,
                                   LONG* pointCount) {
    (void)points, (void)partStarts, (void)partCount, (void)pointCount;
    return false;
  }

 protected:
  ~SpatialIndexPolycurve() = default;
};

// One segment listed in one point-in-polygon strip.
struct PiPStripElement {
  int16_t strip;
  int32_t part;
  int32_t segment;
  double xMax;  // the largest X of the segment's envelope
};

// A run of consecutive segments of one part with the envelope of the run.
struct BoundaryStripElement {
  WKSEnvelope envelope;
  int32_t part;
  int32_t firstSegment;
  int32_t lastSegment;  // both inclusive
};
// ---- end SpatialIndexStrips.cpp ----

// ---- SpatialIndexMgr.cpp: the collection source ----
// What a geometry bag gives its index (the bag implements it).
class SpatialIndexCollection {
 public:
  // The members as the collection an enumerator of query results walks.
  virtual IGeometryCollection* IndexCollection() = 0;
  virtual LONG IndexItemCount() = 0;
  // A member's envelope; NaN (empty) puts it into no cell.
  virtual void IndexItemEnvelope(LONG item, WKSEnvelope* envelope) = 0;
  virtual void IndexEnvelope(WKSEnvelope* envelope) = 0;

 protected:
  ~SpatialIndexCollection() = default;
};
// ---- end SpatialIndexMgr.cpp ----

// ---- SpatialIndexMgr.cpp: the graph source ----
// What a segment graph gives its index: its edges as items, each with its box (the graph
// implements it). Items are numbered from 0; the index reads them once, when it is built.
class SpatialIndexItems {
 public:
  virtual LONG IndexItemCount() = 0;
  // An empty box (NaN) puts the item into no cell.
  virtual WKSEnvelope IndexItemEnvelope(LONG item) = 0;

 protected:
  ~SpatialIndexItems() = default;
};
// ---- end SpatialIndexMgr.cpp ----

// ---- SpatialIndexMgr.cpp: attachments ----
// What a layer above builds once from the index's source and keeps with the index, so that it
// goes when the source changes (the owner drops the index): the relational kernels' segment
// records. The index only owns it.
class SpatialIndexAttachment {
 public:
  virtual ~SpatialIndexAttachment() = default;
};
// ---- end SpatialIndexMgr.cpp ----

// ---- SpatialIndexTriangles.cpp: triangle records ----
// The triangles are the kernel's WKSTriangleZ records (kernel/Vector.h).
// ---- end SpatialIndexTriangles.cpp ----

class SpatialIndexMgr {
 public:
  enum Kind : uint8_t { c_Polycurve = 1, c_SegmentGraph = 2, c_Bag = 3, c_Multipoint = 4, c_SegmentRecords = 5 };
  enum : uint8_t {
    c_KindMask = 7,
    c_BoundaryBuilt = 8,
    c_PiPBuilt = 16,
    c_GridBuilt = 32,
    c_TopologyCacheBuilt = 64,
    c_TrianglesBuilt = 128,
  };
  static constexpr LONG s_cMinSegmentsForIndexing = 50;
  static constexpr LONG s_cMinPointsForIndexing = 30;
  static constexpr int c_GridCells = 41;

  // ---- SpatialIndexMgr.cpp: construction, lifetime, the grid ----
  explicit SpatialIndexMgr(SpatialIndexPolycurve& polycurve);
  explicit SpatialIndexMgr(SpatialIndexCollection& bag);
  explicit SpatialIndexMgr(Multipoint& multipoint);
  SpatialIndexMgr(std::vector<SegmentIndex2>& records, double kept, const WKSEnvelope& box);
  // A segment graph's edges over its extent (kind c_SegmentGraph), in the 41 x 41 grid.
  SpatialIndexMgr(SpatialIndexItems& items, const WKSEnvelope& box);
  explicit SpatialIndexMgr(ITriangulatedShape* shape);
  SpatialIndexMgr(const SpatialIndexMgr&) = delete;
  SpatialIndexMgr& operator=(const SpatialIndexMgr&) = delete;

  void AddRef() { ++m_refCount; }
  void Release() {
    if (--m_refCount == 0) delete this;
  }
  uint8_t Kind() const { return m_kindAndFlags & c_KindMask; }

  void BuildGridIndex();
  // Bag members whose cells meet the query's envelope, ascending.
  HRESULT Query(IGeometry* query, IEnumGeometry** members);
  // Multipoint points of every cell the query's envelope covers, cell by cell.
  HRESULT Query(IGeometry* query, IEnumVertex** points);
  // Records whose segment envelope meets the box, appended in ascending order.
  void Query(const WKSEnvelope& box, std::vector<SegmentIndex2*>& out);
  // Items of a graph source whose boxes meet the box, appended in ascending order.
  void Query(const WKSEnvelope& box, std::vector<int32_t>& out);
  // The attachment kept under key (the address of its maker's own tag), null when none is.
  SpatialIndexAttachment* Attachment(const void* key) const;
  // Keeps the attachment under key, in place of any kept there; the index deletes it.
  void Attach(const void* key, std::unique_ptr<SpatialIndexAttachment> attachment);
  // ---- end SpatialIndexMgr.cpp ----

  // ---- SpatialIndexStrips.cpp: point-in-polygon strips and boundary strips ----
  // By the query's type: point, line or envelope; any other type fails with VX_E_WRONG_TYPE.
  HRESULT Query(IGeometry* query, IEnumSegment** segments);
  void BuildPiPIndex();
  HRESULT QueryPiP(IGeometry* point, IEnumSegment** segments);
  HRESULT QueryPiPRange(IGeometry* line, IEnumSegment** segments);
  static void RemoveDuplicateSegmentIndexes(LONG* count, SegmentIndex* pairs);
  static int s_SegmentIndexCompare(const SegmentIndex* a, const SegmentIndex* b);
  static int s_PiPStripElementCompare(const PiPStripElement* a, const PiPStripElement* b);
  void BuildBoundaryIndex();
  LONG BoundaryStripCount();
  HRESULT get_BoundaryStripElement(LONG strip, BoundaryStripElement& element);
  HRESULT QueryBoundary(LONG strip, IEnumSegment** segments);
  HRESULT QueryBoundary(IGeometry* envelope, IEnumSegment** segments);
  int16_t StripOf(double y) const;

  // What the containment kernels walk: every segment that can meet the horizontal half-line
  // from p towards increasing X within the thread's XY tolerance, with the crossing rule of
  // the segments' HorizontalIntersectionCount. Only the segments of part ring count unless
  // ring is -1. False when this walk cannot serve the tolerance in force (it is wider than the
  // one the walk was built for): the caller then walks the point's strip enumerator.
  struct Crossings {
    LONG count = 0;
    bool onBoundary = false;
    int32_t part = -1;  // the segment that found p on itself
    int32_t segment = -1;
  };
  bool PointCrossings(const WKSPoint& p, LONG ring, Crossings& out);
  // The entries of all bands together, an entry once per band it reaches (builds the bands).
  size_t FineEntryCount() {
    BuildFineIndex();
    return m_fineEntries.size();
  }
  // ---- end SpatialIndexStrips.cpp ----

  // ---- SpatialIndexTriangles.cpp: the triangle table and the topology cache ----
  HRESULT BuildTriangleIndex();
  // Triangles (and their envelopes) whose envelopes meet the box, or all without a box; the
  // caller frees both arrays with delete[].
  HRESULT Query(const WKSEnvelopeZ* box, LONG* count, WKSTriangleZ** triangles, WKSEnvelopeZ** envelopes);
  // The whole table (triangles and their envelopes) in place, without a copy, good while this
  // index lives; and the box of all corners (PointBox), made with the table.
  HRESULT TriangleTable(LONG* count, const WKSTriangleZ** triangles, const WKSEnvelopeZ** envelopes,
                        WKSEnvelopeZ* box);
  void BuildTopologyCache();
  LONG_PTR GetTopologyCache();
  // ---- end SpatialIndexTriangles.cpp ----

 private:
  ~SpatialIndexMgr();

  // ---- SpatialIndexMgr.cpp: grid helpers ----
  // An inclusive range of cells on both axes; empty when first > last on either.
  struct CellRange {
    int32_t column0, column1, row0, row1;
  };
  // The cells a box covers: clamped into the grid when entering an item, cut to the grid when
  // querying (a range wholly beside the grid covers none). A NaN coordinate covers none.
  CellRange CellsOf(const WKSEnvelope& box, bool entering) const;
  LONG GridItemCount() const;
  // The box an item is entered with: a member's envelope, a point, a segment's envelope.
  WKSEnvelope GridItemBox(LONG item) const;
  // Starts a query's visited set over n items: the epoch moves instead of the set being cleared.
  void NextEpoch();
  // Every item listed in the cells of the range, cell by cell (columns outer, rows inner), each
  // cell from its latest item to its earliest; an item in several cells comes once per cell.
  template <class Visit>
  void ForEachListed(const CellRange& r, Visit&& visit) const {
    for (int32_t column = r.column0; column <= r.column1; ++column) {
      for (int32_t row = r.row0; row <= r.row1; ++row) {
        for (int32_t at = m_cellHeads[static_cast<size_t>(column) * c_GridCells + static_cast<size_t>(row)]; at >= 0;
             at = m_cellRecords[static_cast<size_t>(at)].second)
          visit(m_cellRecords[static_cast<size_t>(at)].first);
      }
    }
  }
  // Marks every item listed in the cells of the range, each once, into m_marked, ascending.
  void MarkCells(const CellRange& range);
  // Marks, the same way, the items of record boxes (segment records, graph items) that meet box.
  void MarkBoxes(const WKSEnvelope& box);
  // The kinds whose items keep their boxes beside the cells' records.
  bool KeepsBoxes() const { return Kind() == c_SegmentRecords || Kind() == c_SegmentGraph; }
  // The envelope of a query geometry (empty when it has none).
  static WKSEnvelope EnvelopeOfQuery(IGeometry* query);
  // ---- end SpatialIndexMgr.cpp ----

  // ---- SpatialIndexStrips.cpp: strip helpers and fields ----
  // The kernels' walk: thin bands, each listing the segments whose Y range, grown by the
  // tolerance the walk was built under, reaches into it, by largest X descending. Segments of
  // like heights share one level of about as many bands as segments; when a few tall ones
  // would make those bands coarse for all, they go up into coarser levels instead, each
  // reaching a few bands of its own level, and a point's walk reads one band per level: what
  // it reads stays near the segments its horizontal line meets. A straight segment is its two
  // ends; a curve its envelope and a copy asked for its own crossings.
  struct FineEntry {
    double x0, y0, x1, y1;
    int32_t part, segment;
    int32_t curve;  // -1 for a straight segment, else the index of its copy
  };
  struct HeldSegments {
    std::vector<ISegment*> items;
    HeldSegments() = default;
    HeldSegments(const HeldSegments&) = delete;
    HeldSegments& operator=(const HeldSegments&) = delete;
    ~HeldSegments() {
      for (ISegment* s : items) s->Release();
    }
  };
  HRESULT AppendResult(SegmentIndex** pairs, LONG* count, LONG* room, int32_t part, int32_t segment);
  HRESULT HandOut(SegmentIndex* pairs, LONG count, IEnumSegment** segments);
  void BuildFineIndex();
  // A level that lists segments: its band of a Y is the finest level's shifted right by shift;
  // its bands' starts begin at m_fineStarts[first].
  struct FineLevel {
    int32_t shift;
    int32_t bands;
    uint32_t first;
  };
  // The finest level's band of a Y; Ys beyond the extent fold into the outermost bands. NaN
  // maps to no band (-1).
  int32_t FineStripOf(double y) const;
  std::vector<FineLevel> m_fineLevels;  // coarsest first, those without segments left out
  std::vector<uint32_t> m_fineStarts;   // per level, per band, then the level's end
  std::vector<FineEntry> m_fineEntries;
  HeldSegments m_fineCurves;
  double m_fineYMin = 0;
  double m_fineScale = 0;  // the finest level's bands per unit of Y
  double m_fineMargin = 0;
  int32_t m_fineBands = 0;  // in the finest level
  bool m_fineBuilt = false;
  // ---- end SpatialIndexStrips.cpp ----

  // ---- SpatialIndexTriangles.cpp: triangle helpers and fields ----
  // ---- end SpatialIndexTriangles.cpp ----

 public:
  // Fields. The source is one of these, by kind (none for a bare triangulated shape).
  SpatialIndexPolycurve* m_polycurve = nullptr;
  SpatialIndexCollection* m_bag = nullptr;
  Multipoint* m_multipoint = nullptr;
  std::vector<SegmentIndex2>* m_records = nullptr;
  SpatialIndexItems* m_items = nullptr;
  ITriangulatedShape* m_triangulatedShape = nullptr;  // not held by reference
  uint8_t m_kindAndFlags = 0;
  std::vector<PiPStripElement> m_stripElements;  // in strip order once built
  std::vector<BoundaryStripElement> m_boundaryStrips;
  std::vector<int32_t> m_cellHeads;                     // c_GridCells^2, column * 41 + row; -1 empty
  std::vector<std::pair<int32_t, int32_t>> m_cellRecords;  // (item, next record in the cell or -1)
  // Items reported by the running query: an item is visited when its stamp is the epoch, so a
  // query starts by moving the epoch rather than clearing the set.
  std::vector<uint32_t> m_visited;
  uint32_t m_epoch = 0;
  _HxShapeRecord* m_topologyCache = nullptr;
  WKSEnvelope m_extent{};
  LONG m_boundaryStripCount = 0;
  LONG m_partCount = 0;
  LONG m_segmentCount = 0;
  uint32_t m_refCount = 1;
  LONG m_triangleCount = 0;
  double m_stripHeight;
  double m_cellHeight;
  double m_cellWidth;
  double m_kept;
  std::vector<WKSTriangleZ> m_triangles;
  std::vector<WKSEnvelopeZ> m_triangleEnvelopes;
  WKSEnvelopeZ m_triangleBox{};

 private:
  // ---- SpatialIndexMgr.cpp: grid fields ----
  // The segment envelopes of a record array, read once when the grid is built, one per cell
  // record: the box query filters its candidates in the order it reads them, without a call.
  std::vector<WKSEnvelope> m_recordBoxes;
  // The items a query marked, kept between queries so that a query allocates nothing.
  std::vector<int32_t> m_marked;
  std::vector<std::pair<const void*, std::unique_ptr<SpatialIndexAttachment>>> m_attachments;
  // ---- end SpatialIndexMgr.cpp ----
};

}  // namespace KOVA

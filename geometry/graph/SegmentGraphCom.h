// The segment graph's COM face (class SegmentGraph): loads any maker's polylines and polygons
// into one plain SegmentGraph, answers its extent and free chain ends, and makes cursors over
// it. The plain graph stays free of COM; this object holds it and the spatial reference of
// what was loaded.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"
#include "geometry/graph/SegmentGraph.h"
#include "vexa/graph.h"
#include "vexa/spatialref.h"

namespace KOVA {

class SegmentGraphCom : public Unknown,
                        public ISegmentGraph,
                        public ISegmentGraphImpl,
                        public ISegmentGraphOperations {
 public:
  explicit SegmentGraphCom(IUnknown* outer) : Unknown(outer) {}
  ~SegmentGraphCom() override = default;
  SegmentGraphCom(const SegmentGraphCom&) = delete;
  SegmentGraphCom& operator=(const SegmentGraphCom&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"SegmentGraph"; }
  const wchar_t* GetProgID() override { return L"\"kova.SegmentGraph\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  HRESULT GetCLSID(CLSID* out) override;

  // ISegmentGraph
  HRESULT GetCursor(IPoint* start, ISegmentGraphCursor** cursor) override;
  HRESULT Load(IEnumGeometry* geometries, VARIANT_BOOL areas, VARIANT_BOOL graphOwnsSegments) override;
  HRESULT SetEmpty() override;
  HRESULT get_Envelope(IEnvelope** envelope) override;

  // ISegmentGraphImpl
  HRESULT LoadNonPlanarCurve(IPolycurve* curve) override;
  HRESULT get_ClosestEndPoint(IPoint* point, IPoint** closest) override;

  // ISegmentGraphOperations: each road on a graph of its own (GraphRoads.h), this object's
  // graph untouched.
  HRESULT CutPolygon(IPolygon* polygon, IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT CutPolyline(IPolyline* polyline, IPolycurve* cutter, VARIANT_BOOL touchCut, IGeometry** left,
                      IGeometry** right) override;
  HRESULT ReshapePolyline(IPolyline* polyline, IPath* path, VARIANT_BOOL interpolate, VARIANT_BOOL* reshaped) override;
  HRESULT ReshapeRing(IRing* ring, IPath* path, VARIANT_BOOL* reshaped) override;
  HRESULT DivideRing(IRing* ring, IPath* path, IGeometry** first, IGeometry** second) override;
  HRESULT UpdateMs(IPolycurve* curve, VARIANT_BOOL byDistance, LONG fromPart, LONG fromPoint, LONG toPart,
                   LONG toPoint, double fromM, double toM, LONG updateHow, VARIANT_BOOL ignoreGaps) override;
  HRESULT SetMs(IPolycurve* curve, IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps,
                VARIANT_BOOL byMs) override;

  // ---- for the cursor ----
  SegmentGraph& Graph() noexcept { return m_graph; }
  ISpatialReference* SpatialReference() const noexcept { return m_sr.Get(); }
  // Grows whenever the graph is emptied or reloaded: a cursor made under another generation
  // holds edges that are gone.
  uint64_t Generation() const noexcept { return m_generation; }

 private:
  // keepPools: the graph keeps its pools for the load that follows (SegmentGraph::Recycle).
  void Empty(bool keepPools = false) noexcept;

  SegmentGraph m_graph;
  ComPtr<ISpatialReference> m_sr;
  uint64_t m_generation = 0;
};

// A point's coordinates, any maker's; false when they cannot be read.
bool g_GraphReadPoint(IPoint* point, WKSPoint& at, bool& empty);

}  // namespace KOVA

// The planar segment graph (class identifier CLSID_SegmentGraph): the segments of a set of
// polylines and polygons cracked where they cross, crossings within the XY tolerance merged
// into one node and overlaps into one stretch; and its cursor, which traces a route along the
// graph's edges after a moving point, stopping at branches for the client to confirm the way.
#pragma once

#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

struct ISegmentGraphCursor;

struct ISegmentGraph : public IUnknown {
  // A cursor placed on the edge nearest to `start`. VX_E_GRAPH_NO_SEGMENTS for a graph without
  // edges.
  virtual HRESULT GetCursor(IPoint* start, ISegmentGraphCursor** cursor) = 0;  // 3
  // Empties the graph, then loads and planarizes every geometry of the enumeration within the
  // XY tolerance in force (else the first geometry's, else the default grid's for their joint
  // extent). `areas` loads polygons as areas; `graphOwnsSegments` gives the graph its own copy
  // of the segments. VX_E_GRAPH_NO_SEGMENTS: a geometry without segments; VX_E_PLANARIZE_FAILED:
  // planarization failed.
  virtual HRESULT Load(IEnumGeometry* geometries, VARIANT_BOOL areas, VARIANT_BOOL graphOwnsSegments) = 0;  // 4
  virtual HRESULT SetEmpty() = 0;  // 5
  // The extent of the graph's edges, as a new envelope without spatial reference.
  virtual HRESULT get_Envelope(IEnvelope** envelope) = 0;  // 6
};

struct ISegmentGraphImpl : public IUnknown {
  // Loads a polycurve's parts as linked chains without planarizing them (for measures).
  virtual HRESULT LoadNonPlanarCurve(IPolycurve* curve) = 0;  // 3
  // The free chain end nearest to `point`, as a new point (an empty one when there is none;
  // null for an empty point).
  virtual HRESULT get_ClosestEndPoint(IPoint* point, IPoint** closest) = 0;  // 4
};

struct ISegmentGraphCursor : public IUnknown {
  virtual HRESULT get_Location(IPoint** location) = 0;  // 3
  virtual HRESULT QueryLocation(IPoint* location) = 0;  // 4
  // The route travelled so far as a new polyline (a pending step is left out).
  virtual HRESULT get_CurrentTrace(IPolyline** trace) = 0;  // 5
  // Follows `target` by at most one edge; *moved is VARIANT_FALSE when the cursor stopped at a
  // node where three or more edges meet, leaving a pending step for FinishMoveTo.
  virtual HRESULT MoveTo(IPoint* target, VARIANT_BOOL* moved) = 0;  // 6
  // Completes a pending step towards `target`; VX_E_NO_PENDING_STEP when the last step is not
  // pending.
  virtual HRESULT FinishMoveTo(IPoint* target) = 0;  // 7
  // Empties the trace and places the cursor on the edge nearest to `start`.
  virtual HRESULT Reset(IPoint* start) = 0;  // 8
};

VX_INTERFACE_IID(ISegmentGraph, IID_ISegmentGraph);
VX_INTERFACE_IID(ISegmentGraphImpl, IID_ISegmentGraphImpl);
VX_INTERFACE_IID(ISegmentGraphCursor, IID_ISegmentGraphCursor);

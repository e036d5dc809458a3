// The planar segment graph (class identifier CLSID_SegmentGraph): the segments of a set of
// polylines and polygons cracked where they cross, crossings within the XY tolerance merged
// into one node and overlaps into one stretch; and its cursor, which traces a route along the
// graph's edges after a moving point, stopping at branches for the client to confirm the way.
#pragma once

#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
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

// Internal: the roads by which polylines, polygons and rings reach the graph's operators, so the
// classes below the graph need no link to it. Each operation does the planar work of its
// caller's method after the caller's own checks (null pointers, known simplicity, emptiness),
// on a graph of its own, and records its errors against the interfaces the caller's method
// names. Inputs are read, never kept; only a reshape changes its target.
struct ISegmentGraphOperations : public IUnknown {
  // Polygon cut: left and right of an open cutter's direction; a closed cutter gives the part
  // inside its area as `right` and the rest as `left`.
  virtual HRESULT CutPolygon(IPolygon* polygon, IPolycurve* cutter, IGeometry** left,
                             IGeometry** right) = 0;  // 3
  // Polyline cut; `touchCut` also cuts where the cutter only touches.
  virtual HRESULT CutPolyline(IPolyline* polyline, IPolycurve* cutter, VARIANT_BOOL touchCut, IGeometry** left,
                              IGeometry** right) = 0;  // 4
  // Replaces a stretch of `polyline` by the path; `interpolate` spreads the junctions' Z, M and
  // ID over the new vertices.
  virtual HRESULT ReshapePolyline(IPolyline* polyline, IPath* path, VARIANT_BOOL interpolate,
                                  VARIANT_BOOL* reshaped) = 0;  // 5
  // Replaces a stretch of the ring's boundary by the path, keeping the ring's sense.
  virtual HRESULT ReshapeRing(IRing* ring, IPath* path, VARIANT_BOOL* reshaped) = 0;  // 6
  // The two polygons into which the path divides the ring; the ring is unchanged.
  virtual HRESULT DivideRing(IRing* ring, IPath* path, IGeometry** first, IGeometry** second) = 0;  // 7
  // Ms of a multi-part polycurve between two vertices, along the shortest path through its
  // touching parts; `updateHow` as the M segmentation's update mask.
  virtual HRESULT UpdateMs(IPolycurve* curve, VARIANT_BOOL byDistance, LONG fromPart, LONG fromPoint, LONG toPart,
                           LONG toPoint, double fromM, double toM, LONG updateHow,
                           VARIANT_BOOL ignoreGaps) = 0;  // 8
  // Ms of a multi-part polycurve growing from the part end nearest `origin`: offset + scale x
  // the distance (or, with `byMs`, the M measure) along the shortest paths.
  virtual HRESULT SetMs(IPolycurve* curve, IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps,
                        VARIANT_BOOL byMs) = 0;  // 9
};

VX_INTERFACE_IID(ISegmentGraph, IID_ISegmentGraph);
VX_INTERFACE_IID(ISegmentGraphImpl, IID_ISegmentGraphImpl);
VX_INTERFACE_IID(ISegmentGraphCursor, IID_ISegmentGraphCursor);
VX_INTERFACE_IID(ISegmentGraphOperations, IID_ISegmentGraphOperations);

// Internal: the roads by which polylines and polygons reach the topology engine's bridge
// (class identifier CLSID_TopologyEngine), so the classes below the bridge need no link to it.
// One object per thread serves every call: the caller keeps it in its thread's record.
#pragma once

#include "vexa/geometry.h"
#include "vexa/polycurve.h"

struct ITopologyEngineOperations : public IUnknown {
  // Makes a linear polyline or polygon simple through the engine: a polygon's interior is what
  // an odd number of its rings encloses, its rings come back grouped, exteriors clockwise with
  // their holes after them; a polyline is planarized (cut where its paths cross or touch,
  // overlaps kept once). The simple form comes as a new geometry of the same class and spatial
  // reference, for the caller to take in; the geometry is only read. A failure records an error
  // against `iid`. E_NOTIMPL for curved segments.
  virtual HRESULT Simplify(IGeometry* geometry, REFIID iid, IGeometry** result) = 0;  // 3
  // Whether a linear polyline or polygon is simple and, if not, why (reason 1 ring orientation,
  // 4 self-intersection, 3 short segments). S_OK simple, S_FALSE not. E_NOTIMPL for curves.
  virtual HRESULT IsSimple(IGeometry* geometry, REFIID iid, kovaNonSimpleReasonEnum* reason,
                           VARIANT_BOOL* simple) = 0;  // 4
  // Takes the object out of the library's count of live objects: a thread's record keeps it,
  // and must not hold the library loaded. Once only; the object counts itself again when it goes.
  virtual void KeepForThread() = 0;  // 5
  // The overlay of a and b by an option (17 intersection, 49 difference: b taken from a, 51
  // symmetric difference) into a new geometry of the requested dimension (-1 the lower of the
  // two; 1 a multipoint of the crossings and touches of the inputs' lines or boundaries, 2 a
  // polyline, 4 a polygon). Polylines, polygons, envelopes, rings, paths and segments are
  // taken; the inputs are only read. The result carries a's spatial reference (none when a has
  // none) and awareness and is known simple; inputs whose boxes, grown by the tolerance, are
  // apart give an empty geometry of a's type. A failure records an error against `iid` and
  // hands out nothing; E_INVALIDARG for a dimension or option the overlay does not take.
  virtual HRESULT Overlay(LONG option, IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, REFIID iid,
                          IGeometry** result) = 0;  // 6
  // The union of count polygons into output (with symmetricDifference: what an odd number of
  // them covers). Empty inputs are skipped; when all are empty the output is not touched. The
  // output is Z or M aware only when every input is; it keeps its spatial reference and is
  // known simple. A failure records an error against `iid` and empties the output.
  virtual HRESULT UnionPolygons(VARIANT_BOOL symmetricDifference, IGeometry* output, LONG count,
                                IGeometry* const* inputs, REFIID iid) = 0;  // 7
  // The pieces of a polygon cut along a polyline, in a new geometry bag under the polygon's
  // spatial reference, ascending by area: new polygons of the polygon's spatial reference and
  // awareness, known simple, their curves kept. A cutter that does not divide the polygon gives
  // one piece. The inputs are only read; a failure records an error against `iid` and hands
  // out nothing.
  virtual HRESULT CutPolygon(IGeometry* polygon, IGeometry* cutter, REFIID iid,
                             IGeometryCollection** pieces) = 0;  // 8
  // Integrates polygons and polylines (each array up to its first null entry) within the XY
  // tolerance: vertices within it of each other become one, vertices within it of a segment
  // become its vertices, crossings become vertices of both sides. Each changed geometry takes
  // its new shape in place, its curves kept with keepCurves. A failure records an error
  // against `iid` and changes no geometry.
  virtual HRESULT Integrate(LONG count1, IGeometry* const* set1, LONG count2, IGeometry* const* set2,
                            VARIANT_BOOL keepCurves, REFIID iid) = 0;  // 9
  // Whether a and b stand in a relation, the option a DE-9IM rule: 17 interiors intersect,
  // 18 line touch, 19 point touch, 20 touches, 21 and 22 a within b, 23 overlaps, 26 crosses,
  // 27 line coincidence, 32 intersects, 33 disjoint; contacts within the XY tolerance count.
  // Polylines, polygons, envelopes, rings, paths and segments are taken and only read. S_OK
  // with *holds written; a failed run records an error against `iid` and leaves *holds false.
  virtual HRESULT Relation(LONG option, IGeometry* a, IGeometry* b, REFIID iid, VARIANT_BOOL* holds) = 0;  // 10
  // Makes result (a polyline or polygon) the offset of source at a signed distance, positive to
  // the right of travel: options bit 0 removes the raw offset's loops, the rest is the join (0
  // or 2 mitres bevelled past ten times the distance, 4 past bevelRatio times it, 8 rounded).
  // The source is only read. E_INVALIDARG for a distance that is not finite, VX_E_BAD_VALUE for
  // another join, both before anything changes; a failure records an error against `iid`.
  virtual HRESULT ConstructOffset(IGeometry* result, IGeometry* source, double distance, LONG options,
                                  double bevelRatio, REFIID iid) = 0;  // 11
  // The buffers of a point, multipoint, polyline, polygon or envelope by count distances into
  // results (count slots): new polygons with the geometry's spatial reference, known simple,
  // round joins and ends, true circular arcs where the outline follows a circle about one input
  // vertex; an empty buffer is an empty polygon. The geometry and its spatial reference are only
  // read. A failure records an error against `iid` and hands out nothing.
  virtual HRESULT Buffers(IGeometry* geometry, LONG count, const double* distances, REFIID iid,
                          IGeometry** results) = 0;  // 12
};

VX_INTERFACE_IID(ITopologyEngineOperations, IID_ITopologyEngineOperations);

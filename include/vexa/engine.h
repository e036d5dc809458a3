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
};

VX_INTERFACE_IID(ITopologyEngineOperations, IID_ITopologyEngineOperations);

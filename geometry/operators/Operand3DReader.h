// The 3D kernels' operands read from geometries, each once: a point's or multipoint's points, a
// polyline's (or a line's) paths with curves as chords within the XY tolerance, a polygon's
// triangles from its index, an envelope's box with its Z range. Polylines are read through
// their part views (PolycurveSegments), points and envelopes through their public interfaces,
// so another maker's serve as well; a polygon's triangles come from an index over its
// triangulation, which only the library's own polygons give (another maker's is refused with
// E_INVALIDARG, as is another maker's curve).
//
// An operand that is not Z aware is read no further than its type and awareness: the kernel's
// check refuses it with its record (VX_E_NOT_Z_AWARE).
#pragma once

#include <span>
#include <vector>

#include "geometry/operators/Disjoint3D.h"
#include "geometry/operators/Distance3D.h"
#include "geometry/operators/PairTable.h"
#include "vexa/geometry.h"

namespace KOVA {

// The arrays an Operand3D borrows, kept with it. Not copyable: the view points into them.
struct Operand3DSource {
  Operand3D value;
  std::vector<WKSPointZ> points;
  std::vector<LONG> starts;
  TriangleSet3D triangles;

  Operand3DSource() = default;
  Operand3DSource(const Operand3DSource&) = delete;
  Operand3DSource& operator=(const Operand3DSource&) = delete;
};

// Reads g into out under the tolerances in force (the curves' chords keep the XY tolerance).
// S_OK; E_INVALIDARG for another maker's polygon or curve, or a geometry that does not answer
// its type's interfaces; the triangulation's failure for a polygon (an edit-mode or curved one
// is triangulated from its densified rings). A multipatch is read as the triangles of its
// surface, like a polygon. Throws std::bad_alloc.
HRESULT g_ReadOperand3D(IGeometry* g, Operand3DSource& out);

// The point of the surface (a polygon's or multipatch's triangles) nearest in space to point,
// read under the pair's tolerances; empty (NaN) where nothing is measured. A point or surface
// without Zs is refused with its record.
HRESULT g_NearestPointOfTriangles3D(IGeometry* surface, IGeometry* point, WKSPointZ* nearest);

// A polyline's paths as g_ReadOperand3D reads them, Z aware or not: without Zs every vertex
// stands at 0, where a ray meets a flat drawing.
HRESULT g_ReadPaths3D(IGeometry* g, Operand3DSource& out);

// The pair table's kernels of the exported rows, index by index: g_Disjoint3DRowKernels()[i]
// serves c_disjoint3DRows[i], g_Distance3DRowKernels()[i] c_distance3DRows[i]. Each reads both operands in
// the kernel's order (the row has swapped them where it says so) and calls the value kernel;
// the dispatcher's XY tolerance holds, and the pair's Z tolerance where none is in force.
std::span<const PairTableKernel> g_Disjoint3DRowKernels();
std::span<const PairTableKernel> g_Distance3DRowKernels();

}  // namespace KOVA

// The one table of the pairwise relational and distance operations: for each operation and
// each pair of geometry types (key type(a) x 32 + type(b), a being the geometry whose method was
// called) the kernel that answers it and whether the kernel takes the operands swapped. The
// dispatchers (RelationalDispatch.h, DistanceDispatch.h) look a key up here and do nothing else
// by type; a later kernel is one row, never a new branch.
//
// A row without a kernel is a pair that a later piece of work answers (the engine's relations,
// multipoints, multipatches, polycurve distances): it refuses with E_NOTIMPL and an error
// record, never with a made-up answer. A key without a row is a pair the operation does not
// take at all; each dispatcher answers that in its own way.
#pragma once

#include <cstdint>

#include "geometry/core/PairFacts.h"
#include "geometry/segments/SegmentPairs.h"
#include "vexa/geometry.h"

namespace KOVA {

enum class PairOperation : uint8_t {
  Disjoint,
  Contains,
  Touches,
  Overlaps,
  Crosses,
  Distance,
  // The set operations (TopologicalDispatch.h); their rows name a PairSetKernel.
  Intersect,
  Union,
  Difference,
  SymmetricDifference,
  Count
};

// The pair key of two geometry type codes.
inline constexpr int PairTableKey(int typeA, int typeB) { return PairKey(typeA, typeB); }
// Keys run from point/point to elliptic arc/elliptic arc.
inline constexpr int c_PairTableFirstKey = PairTableKey(kovaGeometryPoint, kovaGeometryPoint);
inline constexpr int c_PairTableLastKey = PairTableKey(kovaGeometryEllipticArc, kovaGeometryEllipticArc);

// What a kernel answers: a relation's truth or a distance. The dispatchers hand in beside it
// what they read of the operands, in the kernel's order (null for another maker's geometry,
// or a kernel called on its own): a kernel may take a point's coordinates from there.
struct PairAnswer {
  bool holds = false;
  double distance = 0;
  const PairFacts* first = nullptr;
  const PairFacts* second = nullptr;
};

// A kernel: the operands in the kernel's own order, the 3D flag of the request. S_OK with the
// answer written; a failure is the operation's failure, the kernel having made its record.
using PairTableKernel = HRESULT (*)(IGeometry* first, IGeometry* second, bool is3D, PairAnswer& answer);

// A set operation's kernel: the operands in the kernel's order, whether that is the caller's
// order (false when the row swapped them), and the new result, reference count 1.
using PairSetKernel = HRESULT (*)(IGeometry* first, IGeometry* second, bool inCallerOrder, IGeometry** result);

// A cell the topology engine answers: the operands in the caller's order, the dimension asked
// for (-1 the lower of the two), the new result.
using PairOverlayKernel = HRESULT (*)(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);

// In which requests a row holds: the 2D and the 3D form of an operation may differ.
enum PairDims : uint8_t { c_In2D = 1, c_In3D = 2, c_InBoth = 3 };

struct PairRow {
  PairOperation operation;
  uint8_t dims;
  int16_t key;
  PairTableKernel kernel;  // null: answered by a later piece of work (E_NOTIMPL)
  bool swapped;       // the kernel takes (b, a)
  PairSetKernel setKernel = nullptr;  // a set operation's row: null, answered by later work
  PairOverlayKernel overlay = nullptr;  // a set operation the engine answers, in the caller's order
  PairTableKernel engine = nullptr;     // a relation the engine answers (kernel is null then)
};

// The row of a key for an operation in 2D or 3D; null when the operation does not take the pair.
// Constant time.
const PairRow* g_FindPairRow(PairOperation operation, bool is3D, int key);

// Every row, for the tests that walk the table.
const PairRow* g_PairRows(size_t* count);

}  // namespace KOVA

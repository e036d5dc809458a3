// The rows of the pair table. Each entry names a pair in its kernel's order once; a mirrored
// entry also answers the key of the swapped pair, handing the kernel the operands swapped.
// Entries without a kernel are the pairs whose kernels later work builds: they are rows (the
// pair is taken, not yet answered), unlike keys that have no entry at all. The 3D rows of the
// triangle-set, polyline, multipoint, line and envelope kernels are not entries here: they come
// from the rows those kernels export (Disjoint3D.h, Distance3D.h), read through Operand3DReader.h.
#include "geometry/operators/PairTable.h"

#include <array>
#include <span>
#include <vector>

#include "geometry/operators/EngineRelationCells.h"
#include "geometry/operators/Operand3DReader.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PointSetOperations.h"
#include "geometry/operators/PolycurveSetOperations.h"

namespace KOVA {

namespace {

using Op = PairOperation;
namespace K = PairKernels;

enum : int {
  Pt = kovaGeometryPoint,
  Mpt = kovaGeometryMultipoint,
  Pl = kovaGeometryPolyline,
  Po = kovaGeometryPolygon,
  Env = kovaGeometryEnvelope,
  Mpa = kovaGeometryMultiPatch,
  Ri = kovaGeometryRing,
  Li = kovaGeometryLine,
  Cir = kovaGeometryCircularArc,  // not Arc: the class of that name is declared beside the polycurves
  Bez = kovaGeometryBezier3Curve,
  Ela = kovaGeometryEllipticArc,
};

struct Entry {
  Op operation;
  uint8_t dims;
  int first, second;  // the kernel's order
  PairTableKernel kernel;  // null: built later
  bool mirrored;      // the swapped key reaches the same kernel
};

// A multipatch key in the plane: the dispatcher relates the multipatch's footprint, a polygon,
// so the key is listed for the operation but never looked up.
constexpr PairTableKernel c_Footprint = nullptr;
constexpr bool M = true;   // mirrored
constexpr bool O = false;  // one key only

// clang-format off
constexpr Entry c_Entries[] = {
  // ---- Disjoint -----------------------------------------------------------------------------------
  {Op::Disjoint, c_InBoth, Pt,  Pt,  K::DisjointPtPt,   O},
  {Op::Disjoint, c_In2D,   Pt,  Mpt, K::DisjointPtMpt,  M},  // multipoint relations
  {Op::Disjoint, c_InBoth, Pt,  Pl,  K::DisjointPtPl,   M},
  {Op::Disjoint, c_In2D,   Pt,  Po,  K::DisjointPtPo,   M},
  {Op::Disjoint, c_InBoth, Pt,  Env, K::DisjointPtEnv,  M},
  {Op::Disjoint, c_In2D,   Pt,  Mpa, c_Footprint,       M},  // multipatches: on the footprint
  {Op::Disjoint, c_InBoth, Pt,  Li,  K::DisjointPtSeg,  M},
  {Op::Disjoint, c_InBoth, Pt,  Cir, K::DisjointPtSeg,  M},
  {Op::Disjoint, c_InBoth, Pt,  Bez, K::DisjointPtSeg,  M},
  {Op::Disjoint, c_InBoth, Pt,  Ela, K::DisjointPtSeg,  M},
  {Op::Disjoint, c_In2D,   Mpt, Mpt, K::DisjointMptMpt, O},
  {Op::Disjoint, c_In2D,   Mpt, Pl,  K::DisjointMptPl,  M},
  {Op::Disjoint, c_In2D,   Mpt, Po,  K::DisjointMptPo,  M},
  {Op::Disjoint, c_In2D,   Mpt, Env, K::DisjointMptEnv, M},
  {Op::Disjoint, c_In2D,   Mpt, Mpa, c_Footprint,       M},
  {Op::Disjoint, c_In2D,   Pl,  Pl,  K::DisjointPbPb,   O},  // polycurve relations
  {Op::Disjoint, c_In2D,   Pl,  Po,  K::DisjointPbPb,   O},  // the caller's order
  {Op::Disjoint, c_In2D,   Po,  Pl,  K::DisjointPbPb,   O},
  {Op::Disjoint, c_In2D,   Pl,  Env, K::DisjointPbEnv,  M},
  {Op::Disjoint, c_In2D,   Pl,  Mpa, c_Footprint,       M},
  {Op::Disjoint, c_In2D,   Pl,  Li,  K::DisjointPlLi,   M},
  {Op::Disjoint, c_In2D,   Po,  Po,  K::DisjointPbPb,   O},
  {Op::Disjoint, c_In2D,   Po,  Env, K::DisjointPbEnv,  M},
  {Op::Disjoint, c_In2D,   Po,  Mpa, c_Footprint,       O},  // the caller's order
  {Op::Disjoint, c_In2D,   Mpa, Po,  c_Footprint,       O},
  {Op::Disjoint, c_In2D,   Mpa, Mpa, c_Footprint,       O},
  {Op::Disjoint, c_InBoth, Env, Env, K::DisjointEnvEnv, O},
  {Op::Disjoint, c_In2D,   Env, Mpa, c_Footprint,       M},
  {Op::Disjoint, c_In2D,   Env, Li,  K::DisjointEnvSeg, M},
  {Op::Disjoint, c_InBoth, Env, Cir, K::DisjointEnvSeg, M},
  {Op::Disjoint, c_InBoth, Env, Bez, K::DisjointEnvSeg, M},
  {Op::Disjoint, c_InBoth, Env, Ela, K::DisjointEnvSeg, M},
  {Op::Disjoint, c_In2D,   Li,  Li,  K::DisjointSegSeg, O},
  {Op::Disjoint, c_InBoth, Li,  Cir, K::DisjointSegSeg, M},
  {Op::Disjoint, c_InBoth, Li,  Bez, K::DisjointSegSeg, M},
  {Op::Disjoint, c_InBoth, Li,  Ela, K::DisjointSegSeg, M},
  {Op::Disjoint, c_InBoth, Cir, Cir, K::DisjointSegSeg, O},
  {Op::Disjoint, c_InBoth, Cir, Bez, K::DisjointSegSeg, M},
  {Op::Disjoint, c_InBoth, Bez, Bez, K::DisjointSegSeg, O},

  // ---- Contains (first contains second; Within swaps before the lookup) ----------------------
  {Op::Contains, c_In2D, Pt,  Pt,  K::ContainsPtPt,   O},
  {Op::Contains, c_In2D, Pt,  Mpt, K::ContainsPtMpt,  O},
  {Op::Contains, c_In2D, Mpt, Pt,  K::ContainsMptPt,  O},
  {Op::Contains, c_In2D, Mpt, Mpt, K::ContainsMptMpt, O},
  {Op::Contains, c_In2D, Pl,  Pt,  K::ContainsPlPt,   O},
  {Op::Contains, c_In2D, Pl,  Mpt, K::ContainsPlMpt,  O},
  {Op::Contains, c_In2D, Po,  Pt,  K::ContainsPoPt,   O},
  {Op::Contains, c_In2D, Po,  Mpt, K::ContainsPoMpt,  O},
  {Op::Contains, c_In2D, Po,  Env, K::ContainsPoEnv,  O},
  {Op::Contains, c_In2D, Env, Pt,  K::ContainsEnvPt,  O},
  {Op::Contains, c_In2D, Env, Mpt, K::ContainsEnvMpt, O},
  {Op::Contains, c_In2D, Env, Pl,  K::ContainsEnvPb,  O},
  {Op::Contains, c_In2D, Env, Po,  K::ContainsEnvPb,  O},
  {Op::Contains, c_In2D, Env, Env, K::ContainsEnvEnv, O},
  {Op::Contains, c_In2D, Ri,  Pt,  K::ContainsRiPt,   O},

  // ---- Touches --------------------------------------------------------------------------------------
  {Op::Touches, c_In2D, Pl,  Pt,  K::TouchesPlPt,   M},
  {Op::Touches, c_In2D, Po,  Pt,  K::TouchesPoPt,   M},
  {Op::Touches, c_In2D, Env, Pt,  K::TouchesEnvPt,  M},
  {Op::Touches, c_In2D, Pl,  Mpt, K::TouchesPlMpt,  M},
  {Op::Touches, c_In2D, Po,  Mpt, K::TouchesPoMpt,  M},
  {Op::Touches, c_In2D, Env, Mpt, K::TouchesEnvMpt, M},
  {Op::Touches, c_In2D, Env, Env, K::TouchesEnvEnv, O},

  // ---- Overlaps -------------------------------------------------------------------------------------
  {Op::Overlaps, c_In2D, Mpt, Mpt, K::OverlapsMptMpt, O},
  {Op::Overlaps, c_In2D, Env, Env, K::OverlapsEnvEnv, O},


  // ---- Distance ---------------------------------------------------------------------------------------
  {Op::Distance, c_InBoth, Pt,  Pt,  K::DistancePtPt,   O},
  {Op::Distance, c_In2D,   Pt,  Mpt, K::DistancePtMpt,  M},  // multipoint and polycurve distances
  {Op::Distance, c_In2D,   Pt,  Pl,  K::DistancePtPl,   M},
  {Op::Distance, c_In2D,   Pt,  Po,  K::DistancePtPo,   M},
  {Op::Distance, c_InBoth, Pt,  Env, K::DistancePtEnv,  M},
  {Op::Distance, c_InBoth, Pt,  Li,  K::DistancePtSeg,  M},
  {Op::Distance, c_InBoth, Pt,  Cir, K::DistancePtSeg,  M},
  {Op::Distance, c_InBoth, Pt,  Bez, K::DistancePtSeg,  M},
  {Op::Distance, c_InBoth, Pt,  Ela, K::DistancePtSeg,  M},
  {Op::Distance, c_In2D,   Mpt, Mpt, K::DistanceMptMpt, O},
  {Op::Distance, c_In2D,   Mpt, Pl,  K::DistanceMptPl,  M},
  {Op::Distance, c_In2D,   Mpt, Po,  K::DistanceMptPo,  M},
  {Op::Distance, c_In2D,   Mpt, Env, K::DistanceMptEnv, M},
  {Op::Distance, c_In2D,   Pl,  Pl,  K::DistancePbPb,   O},
  {Op::Distance, c_In2D,   Pl,  Po,  K::DistancePbPb,   O},  // the caller's order
  {Op::Distance, c_In2D,   Po,  Pl,  K::DistancePbPb,   O},
  {Op::Distance, c_In2D,   Pl,  Env, K::DistancePbEnv,  M},
  {Op::Distance, c_In2D,   Po,  Po,  K::DistancePbPb,   O},
  {Op::Distance, c_In2D,   Po,  Env, K::DistancePbEnv,  M},
  {Op::Distance, c_InBoth, Env, Env, K::DistanceEnvEnv, O},
  {Op::Distance, c_In2D,   Env, Li,  K::DistanceEnvSeg, M},
  {Op::Distance, c_InBoth, Env, Cir, K::DistanceEnvSeg, M},
  {Op::Distance, c_InBoth, Env, Bez, K::DistanceEnvSeg, M},
  {Op::Distance, c_InBoth, Env, Ela, K::DistanceEnvSeg, M},
  {Op::Distance, c_In2D,   Li,  Li,  K::DistanceSegSeg, O},
  {Op::Distance, c_InBoth, Li,  Cir, K::DistanceSegSeg, M},
  {Op::Distance, c_InBoth, Li,  Bez, K::DistanceSegSeg, M},
  {Op::Distance, c_InBoth, Li,  Ela, K::DistanceSegSeg, M},
  {Op::Distance, c_InBoth, Cir, Cir, K::DistanceSegSeg, O},
  {Op::Distance, c_InBoth, Cir, Bez, K::DistanceSegSeg, M},
  {Op::Distance, c_InBoth, Bez, Bez, K::DistanceSegSeg, O},
};
// clang-format on

// The set operations' rows: the caller's first operand first unless mirrored (the swapped key
// hands the kernel its operands swapped, with inCallerOrder false). The polylines' and
// polygons' cells are the engine entries below.
struct SetEntry {
  Op operation;
  int first, second;  // the kernel's order
  PairSetKernel kernel;  // null: built later
  bool mirrored;
};
namespace S = SetKernels;

// clang-format off
constexpr SetEntry c_SetEntries[] = {
  // ---- Intersect --------------------------------------------------------------------------------
  {Op::Intersect, Pt,  Pt,  S::IntersectPtPt,   O},
  {Op::Intersect, Pt,  Mpt, S::IntersectPtMpt,  M},
  {Op::Intersect, Mpt, Mpt, S::IntersectMptMpt, O},
  {Op::Intersect, Pl,  Pt,  S::IntersectPlPt,   M},  // the polycurve first
  {Op::Intersect, Po,  Pt,  S::IntersectPoPt,   M},
  {Op::Intersect, Pl,  Mpt, S::IntersectPlMpt,  M},
  {Op::Intersect, Po,  Mpt, S::IntersectPoMpt,  M},
  // ---- Union: equal dimensions only --------------------------------------------------------
  {Op::Union, Pt,  Pt,  S::UnionPtPt,   O},
  {Op::Union, Pt,  Mpt, S::UnionPtMpt,  M},
  {Op::Union, Mpt, Mpt, S::UnionMptMpt, O},
  // ---- Difference: a minus b, never swapped ------------------------------------------------
  {Op::Difference, Pt,  Pt,  S::DifferencePtPt,   O},
  {Op::Difference, Pt,  Mpt, S::DifferencePtMpt,  O},
  {Op::Difference, Pt,  Pl,  S::DifferencePtPl,   O},
  {Op::Difference, Pt,  Po,  S::DifferencePtPo,   O},
  {Op::Difference, Mpt, Pt,  S::DifferenceMptPt,  O},
  {Op::Difference, Mpt, Mpt, S::DifferenceMptMpt, O},
  {Op::Difference, Mpt, Pl,  S::DifferenceMptPl,  O},
  {Op::Difference, Mpt, Po,  S::DifferenceMptPo,  O},
  // ---- SymmetricDifference -----------------------------------------------------------------
  {Op::SymmetricDifference, Pt,  Pt,  S::SymmetricDifferencePtPt,   O},
  {Op::SymmetricDifference, Pt,  Mpt, S::SymmetricDifferencePtMpt,  M},
  {Op::SymmetricDifference, Mpt, Mpt, S::SymmetricDifferenceMptMpt, O},
};
// clang-format on

// The topology engine's cells, each key in the caller's order (the engine puts a line before an
// area itself). The intersection takes every pair of the types of dimension above 1 that read
// as polylines and polygons (multipatches wait).
struct OverlayEntry {
  Op operation;
  int first, second;
  PairOverlayKernel kernel;
};
// clang-format off
constexpr OverlayEntry c_OverlayEntries[] = {
  {Op::Difference,          Pl, Pl, S::OverlayDifference},
  {Op::Difference,          Pl, Po, S::OverlayDifference},
  {Op::Difference,          Po, Po, S::OverlayDifference},
  {Op::SymmetricDifference, Pl, Pl, S::OverlaySymmetricDifference},
  {Op::SymmetricDifference, Po, Po, S::SymmetricDifferencePoPo},
  {Op::Union,               Pl, Pl, S::UnionPlPl},
  {Op::Union,               Po, Po, S::UnionPoPo},
};
// clang-format on
// The engine's relations of polylines and polygons (envelopes read as polygons), operands in
// the caller's order: the engine asks its own questions (Contains as the second within the
// first).
struct EngineEntry {
  Op operation;
  int first, second;
  PairTableKernel kernel;
};
namespace E = EngineRelationCells;
// clang-format off
constexpr EngineEntry c_EngineEntries[] = {
  {Op::Contains, Pl, Pl, E::Contains},
  {Op::Contains, Po, Pl, E::Contains},
  {Op::Contains, Po, Po, E::Contains},
  {Op::Touches, Pl, Pl, E::Touches},
  {Op::Touches, Pl, Po, E::Touches},
  {Op::Touches, Pl, Env, E::Touches},
  {Op::Touches, Po, Pl, E::Touches},
  {Op::Touches, Po, Po, E::Touches},
  {Op::Touches, Po, Env, E::Touches},
  {Op::Touches, Env, Pl, E::Touches},
  {Op::Touches, Env, Po, E::Touches},
  {Op::Overlaps, Pl, Pl, E::Overlaps},
  {Op::Overlaps, Po, Po, E::Overlaps},
  {Op::Overlaps, Po, Env, E::Overlaps},
  {Op::Overlaps, Env, Po, E::Overlaps},
  {Op::Crosses, Pl, Pl, E::Crosses},
  {Op::Crosses, Pl, Po, E::Crosses},
  {Op::Crosses, Pl, Env, E::Crosses},
  {Op::Crosses, Po, Pl, E::Crosses},
  {Op::Crosses, Env, Pl, E::Crosses},
};
// clang-format on
constexpr int c_OverlayIntersectTypes[] = {Pl, Po, Env, kovaGeometryPath, Ri, Li, Cir, Bez, Ela};

constexpr size_t c_KeySlots = c_PairTableLastKey + 1;
constexpr size_t c_Operations = static_cast<size_t>(Op::Count);

struct Table {
  std::vector<PairRow> rows;
  // Per operation and dimension, the row index + 1 of each key (0: none).
  std::array<std::array<std::array<uint16_t, c_KeySlots>, 2>, c_Operations> index{};

  Table() {
    for (const Entry& e : c_Entries) {
      Add(e.operation, e.dims, PairTableKey(e.first, e.second), e.kernel, false);
      if (e.mirrored && e.first != e.second) Add(e.operation, e.dims, PairTableKey(e.second, e.first), e.kernel, true);
    }
    for (const SetEntry& e : c_SetEntries) {
      AddSet(e.operation, PairTableKey(e.first, e.second), e.kernel, false);
      if (e.mirrored && e.first != e.second) AddSet(e.operation, PairTableKey(e.second, e.first), e.kernel, true);
    }
    for (const EngineEntry& e : c_EngineEntries) {
      Add(e.operation, c_In2D, PairTableKey(e.first, e.second), nullptr, false);
      rows.back().engine = e.kernel;
    }
    for (const OverlayEntry& e : c_OverlayEntries) AddOverlay(e.operation, PairTableKey(e.first, e.second), e.kernel);
    for (int first : c_OverlayIntersectTypes)
      for (int second : c_OverlayIntersectTypes) AddOverlay(Op::Intersect, PairTableKey(first, second), S::OverlayIntersect);
    // The 3D kernels' rows come as their own data, each key once, with its operand order.
    const std::span<const PairTableKernel> disjoint = g_Disjoint3DRowKernels();
    for (size_t i = 0; i < disjoint.size(); ++i) {
      const Disjoint3DRow& r = c_disjoint3DRows[i];
      Add(Op::Disjoint, c_In3D, r.key, disjoint[i], r.order == OperandOrder::Swapped);
    }
    const std::span<const PairTableKernel> distance = g_Distance3DRowKernels();
    for (size_t i = 0; i < distance.size(); ++i) {
      const Distance3DRow& r = c_distance3DRows[i];
      Add(Op::Distance, r.alsoPlanar ? c_InBoth : c_In3D, r.key, distance[i], r.order == OperandOrder::Swapped);
    }
  }
  // A set operation's row holds in 2D (the operations have no 3D form).
  void AddSet(Op operation, int key, PairSetKernel kernel, bool swapped) {
    Add(operation, c_In2D, key, nullptr, swapped);
    rows.back().setKernel = kernel;
  }
  void AddOverlay(Op operation, int key, PairOverlayKernel kernel) {
    Add(operation, c_In2D, key, nullptr, false);
    rows.back().overlay = kernel;
  }
  void Add(Op operation, uint8_t dims, int key, PairTableKernel kernel, bool swapped) {
    rows.push_back({operation, dims, static_cast<int16_t>(key), kernel, swapped});
    for (int d = 0; d < 2; ++d)
      if (dims & (1 << d)) index[static_cast<size_t>(operation)][d][key] = static_cast<uint16_t>(rows.size());
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

const PairRow* g_FindPairRow(PairOperation operation, bool is3D, int key) {
  if (key < 0 || key > c_PairTableLastKey || operation >= Op::Count) return nullptr;
  const Table& t = TheTable();
  const uint16_t at = t.index[static_cast<size_t>(operation)][is3D ? 1 : 0][key];
  return at ? &t.rows[at - 1] : nullptr;
}

const PairRow* g_PairRows(size_t* count) {
  const Table& t = TheTable();
  *count = t.rows.size();
  return t.rows.data();
}

}  // namespace KOVA

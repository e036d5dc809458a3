// Relations through the engine, on the run protocol of the overlay: the run's grid and
// tolerance from its spatial reference (never changed), curves cut on copies, each input read
// once, one engine call for all pairs.
#include "geometry/engine/EngineRelations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "geometry/engine/EngineOverlay.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "kernel/WKSOps.h"
#include "qn/qn_relate.h"

namespace KOVA {

namespace {

using PairDispatch::BoxOf;
using PairDispatch::TypeOf;

thread_local uint64_t t_runs = 0;

// A failing HRESULT of the bridge's own reads, handed through as the engine hands a callback's.
QN_Status HandedThrough(HRESULT hr) { return {-1, static_cast<int32_t>(hr)}; }

// The parts and points of one of the library's straight polylines or polygons read from where
// it keeps them, as its export would give them (a relation reads nothing else): the shape
// form's arrays, or one walk of the edit form's own lines. False, input untouched, for anything
// else, which the export reads.
bool ReadStraight(PolyBase* own, EngineInput& input) {
  if (!own) return false;
  kovaGeometryType type = kovaGeometryNull;
  own->get_GeometryType(&type);
  if (type != kovaGeometryPolygon && type != kovaGeometryPolyline) return false;
  EngineInput in;
  in.polygon = type == kovaGeometryPolygon;
  if (own->StraightShape()) {
    const ShapePolyBase* shape = own->Shape();
    if (shape->m_pointCount <= 0) {  // an empty geometry exports the null shape
      input = std::move(in);
      return true;
    }
    in.starts.assign(shape->m_partStarts, shape->m_partStarts + shape->m_partCount);
    in.xy.resize(2 * static_cast<size_t>(shape->m_pointCount));
    std::memcpy(in.xy.data(), shape->m_points, 16 * static_cast<size_t>(shape->m_pointCount));
    input = std::move(in);
    return true;
  }
  EditPolyBase* edit = own->InShapeMode() ? nullptr : own->Representation()->AsEdit();
  if (!edit || !edit->PlaneOfOwnLines(in.starts, in.xy)) return false;
  input = std::move(in);
  return true;
}

QN_Status Read(IGeometry* geometry, const EngineRunGrid& run, EngineInput& input) {
  PolyBase* own = PolyBase::OwnOf(geometry);
  if (!run.curved && ReadStraight(own, input)) return QN_Success;
  const HRESULT hr = ReadEngineInput(geometry, input, own && own->SplitMark() ? run.densify1 : run.densify2);
  return FAILED(hr) ? HandedThrough(hr) : QN_Success;
}

int32_t KindOf(const EngineInput& input) { return input.polygon ? QN_SHAPE_AREA : QN_SHAPE_PATHS; }

// The operands as polylines and polygons (envelopes, rings, paths and segments from copies).
QN_Status AsPolycurves(IGeometry* const* members, int32_t count, std::vector<ComPtr<IGeometry>>& out) {
  for (int32_t i = 0; i < count; ++i) {
    if (!members[i]) return QN_BadInput;
    ComPtr<IGeometry> p;
    const HRESULT hr = g_EnginePolycurveOf(members[i], p);
    if (hr == E_INVALIDARG) return QN_BadInput;
    if (FAILED(hr)) return HandedThrough(hr);
    out.push_back(std::move(p));
  }
  return QN_Success;
}

bool Apart(WKSEnvelope a, WKSEnvelope b, double tolerance) {
  if (WKS::IsEmpty(a) || WKS::IsEmpty(b)) return true;
  WKS::Expand(a, tolerance, tolerance);
  return !WKS::Intersects(a, b);
}

// Crossing count of (x, y) against the rings of a read polygon.
bool InsideRings(const EngineInput& polygon, double x, double y) {
  bool in = false;
  const size_t parts = polygon.starts.size(), n = polygon.xy.size() / 2;
  for (size_t p = 0; p < parts; ++p) {
    const size_t begin = static_cast<size_t>(polygon.starts[p]);
    const size_t end = p + 1 < parts ? static_cast<size_t>(polygon.starts[p + 1]) : n;
    if (end <= begin) continue;
    double px = polygon.xy[2 * (end - 1)], py = polygon.xy[2 * (end - 1) + 1];
    for (size_t i = begin; i < end; ++i) {
      const double qx = polygon.xy[2 * i], qy = polygon.xy[2 * i + 1];
      if ((qy > y) != (py > y) && x < px + (y - py) * (qx - px) / (qy - py)) in = !in;
      px = qx;
      py = qy;
    }
  }
  return in;
}

// Within a polygon, decided on the values already read when the contained geometry's box,
// grown by the reach (the tolerance and the chords' deviation), meets no edge of the polygon:
// then one vertex stands for it all. False when undecided.
bool QuickWithin(const EngineInput& contained, const EngineInput& polygon, double reach, bool& answer) {
  if (contained.xy.empty() || polygon.xy.empty()) return false;
  WKSEnvelope box = WKS::EmptyEnvelope();
  for (size_t i = 0; i + 1 < contained.xy.size(); i += 2) {
    const double x = contained.xy[i], y = contained.xy[i + 1];
    if (i == 0) box = {x, y, x, y};
    box.XMin = std::min(box.XMin, x), box.XMax = std::max(box.XMax, x);
    box.YMin = std::min(box.YMin, y), box.YMax = std::max(box.YMax, y);
  }
  WKS::Expand(box, reach, reach);
  const size_t parts = polygon.starts.size(), n = polygon.xy.size() / 2;
  for (size_t p = 0; p < parts; ++p) {
    const size_t begin = static_cast<size_t>(polygon.starts[p]);
    const size_t end = p + 1 < parts ? static_cast<size_t>(polygon.starts[p + 1]) : n;
    for (size_t i = begin; i < end; ++i) {
      const size_t k = i + 1 < end ? i + 1 : begin;
      const double x0 = polygon.xy[2 * i], y0 = polygon.xy[2 * i + 1];
      const double x1 = polygon.xy[2 * k], y1 = polygon.xy[2 * k + 1];
      if (std::max(x0, x1) >= box.XMin && std::min(x0, x1) <= box.XMax && std::max(y0, y1) >= box.YMin &&
          std::min(y0, y1) <= box.YMax)
        return false;
    }
  }
  answer = InsideRings(polygon, contained.xy[0], contained.xy[1]);
  return true;
}

// The run over both sets: read, placed on one grid, related in one engine call.
struct RelationRun {
  EngineRunGrid grid;
  std::vector<EngineInput> inputs;  // the first set's, then the second's
  std::vector<QN_Paths> views;
  std::vector<int32_t> kinds;

  // With straightOnly, a run over curves stops once the grid is chosen, *curved set.
  QN_Status Prepare(std::vector<ComPtr<IGeometry>>& members, ISpatialReference* sr, bool straightOnly = false,
                    bool* curved = nullptr) {
    std::vector<IGeometry*> all;
    WKSEnvelope extent = WKS::EmptyEnvelope();
    for (auto& m : members) {
      all.push_back(m.Get());
      // The extent only chooses a default grid, which a given reference makes needless.
      if (!sr) extent = WKS::Union(extent, BoxOf(m.Get()));
    }
    // Members read in place first: when every one is, none has curves to ask about or cut.
    inputs.resize(all.size());
    size_t inPlace = 0;
    while (inPlace < all.size() && ReadStraight(PolyBase::OwnOf(all[inPlace]), inputs[inPlace])) ++inPlace;
    const bool straight = inPlace == all.size();
    grid = g_EngineRunGrid(all.data(), static_cast<LONG>(all.size()), extent, sr, straight);
    if (straightOnly && grid.curved) {
      *curved = true;
      return QN_Success;
    }
    if (!straight) {
      EngineSplitCopies copies(all.data(), all.size());
      QN_Status status = copies.Split(grid);
      if (status.code != 0) return status;
      // Without curves nothing was cut, and the members read in place stand as they were read.
      for (size_t i = grid.curved ? 0 : inPlace; i < all.size(); ++i)
        if ((status = Read(copies.items[i], grid, inputs[i])).code != 0) return status;
    }
    std::vector<const EngineInput*> read(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) read[i] = &inputs[i];
    g_EngineRunLattice(grid, read.data(), read.size());
    for (EngineInput& input : inputs) {
      input.grid = grid.grid;
      views.push_back(input.View());
      kinds.push_back(KindOf(input));
    }
    return QN_Success;
  }
};

}  // namespace

uint64_t g_QNRelationRuns() { return t_runs; }

int32_t g_QNRelationOption(LONG relation) {
  constexpr int32_t c_options[] = {QN_RELATE_DISJOINT, QN_RELATE_INTERSECTS, QN_RELATE_INTERIORS,
                                   QN_RELATE_WITHIN, QN_RELATE_WITHIN_TOO, QN_RELATE_POINT_TOUCH,
                                   QN_RELATE_LINE_TOUCH, QN_RELATE_TOUCHES, QN_RELATE_LINE_COINCIDENCE,
                                   QN_RELATE_CROSSES, QN_RELATE_OVERLAPS};
  return relation >= 0 && relation <= 10 ? c_options[relation] : 0;
}

QN_Status g_QNRelation(int32_t option, IGeometry* a, IGeometry* b, bool* answer) {
  if (!answer) return QN_BadInput;
  *answer = false;
  if (!a || !b || !QN_Relate_Known(option)) return QN_BadInput;
  try {
    kovaGeometryDimension da = kovaGeometryNoDimension, db = kovaGeometryNoDimension;
    a->get_Dimension(&da);
    b->get_Dimension(&db);
    // Within asked of a higher dimension in a lower one.
    const bool within = option == QN_RELATE_WITHIN || option == QN_RELATE_WITHIN_TOO;
    if (within && da > db) return QN_Success;

    IGeometry* pair[] = {a, b};
    std::vector<ComPtr<IGeometry>> members;
    QN_Status status = AsPolycurves(pair, 2, members);
    if (status.code != 0) return status;

    // Boxes apart by more than the tolerance: every rule but disjoint asks for a contact.
    const WKSEnvelope boxA = BoxOf(a), boxB = BoxOf(b);
    {
      IGeometry* inputs[] = {members[0].Get(), members[1].Get()};
      const EngineRunGrid grid = g_EngineRunGrid(inputs, 2, WKS::Union(boxA, boxB));
      if (Apart(boxA, boxB, grid.xyTolerance)) {
        *answer = option == QN_RELATE_DISJOINT;
        return QN_Success;
      }
      // Within a polygon: the contained box must lie in the polygon's grown by the tolerance.
      if (within && TypeOf(members[1].Get()) == kovaGeometryPolygon) {
        WKSEnvelope grown = boxB;
        WKS::Expand(grown, 2 * grid.xyTolerance, 2 * grid.xyTolerance);
        if (!(grown.XMin <= boxA.XMin && boxA.XMax <= grown.XMax && grown.YMin <= boxA.YMin && boxA.YMax <= grown.YMax))
          return QN_Success;
      }
    }

    RelationRun run;
    if ((status = run.Prepare(members, nullptr)).code != 0) return status;
    if (within && run.inputs[1].polygon) {
      const double deviation = std::isfinite(run.grid.densify2) ? run.grid.densify2 : 0;
      bool inside = false;
      if (QuickWithin(run.inputs[0], run.inputs[1], 2 * run.grid.xyTolerance + deviation, inside)) {
        *answer = inside;
        return QN_Success;
      }
    }
    ++t_runs;
    std::vector<QN_RelationTuple> tuples;
    status = QN_Shape_RelateNxM(EngineContext(), run.grid.grid, run.grid.xyTolerance, option, &run.views[0],
                                &run.kinds[0], 1, &run.views[1], &run.kinds[1], 1, &tuples);
    if (status.code != 0) return status;
    for (const QN_RelationTuple& t : tuples)
      if (t.set1 != t.set2) *answer = true;
    return QN_Success;
  } catch (const std::bad_alloc&) {
    *answer = false;
    return QN_OutOfMemory;
  }
}

QN_Status g_QNRelationNxM(int32_t option, ISpatialReference* sr, IGeometry* const* first, int32_t firstCount,
                          IGeometry* const* second, int32_t secondCount, std::vector<kovaRelationPair>& pairs,
                          bool* curved) {
  pairs.clear();
  if (curved) *curved = false;
  if (!QN_Relate_Known(option) || firstCount < 0 || secondCount < 0) return QN_BadInput;
  if ((firstCount > 0 && !first) || (secondCount > 0 && !second)) return QN_BadInput;
  if (firstCount == 0 || secondCount == 0) return QN_Success;
  try {
    std::vector<ComPtr<IGeometry>> members;
    members.reserve(static_cast<size_t>(firstCount) + static_cast<size_t>(secondCount));
    QN_Status status = AsPolycurves(first, firstCount, members);
    if (status.code == 0) status = AsPolycurves(second, secondCount, members);
    if (status.code != 0) return status;
    RelationRun run;
    if ((status = run.Prepare(members, sr, curved != nullptr, curved)).code != 0) return status;
    if (curved && *curved) return QN_Success;
    const size_t n1 = static_cast<size_t>(firstCount);
    ++t_runs;
    // Disjoint is the complement of the pairs that meet: the engine reports those few, and the
    // complement is written here once, straight into the answer.
    const bool disjoint = option == QN_RELATE_DISJOINT;
    std::vector<QN_RelationTuple> tuples;
    status = QN_Shape_RelateNxM(EngineContext(), run.grid.grid, run.grid.xyTolerance,
                                disjoint ? int32_t{QN_RELATE_INTERSECTS} : option, run.views.data(),
                                run.kinds.data(), firstCount, run.views.data() + n1, run.kinds.data() + n1,
                                secondCount, &tuples);
    if (status.code != 0) return status;
    std::vector<kovaRelationPair> made;
    made.reserve(tuples.size());
    for (const QN_RelationTuple& t : tuples) {
      if (t.set1 == t.set2) continue;  // two of one set carry no answer
      // The first element may name either set; an index outside its set is no pair.
      const bool firstIsOne = t.set1 == 0;
      const int32_t i = firstIsOne ? t.id1 : t.id2, j = firstIsOne ? t.id2 : t.id1;
      if ((t.set1 != 0 && t.set1 != 1) || (t.set2 != 0 && t.set2 != 1) || i < 0 || i >= firstCount || j < 0 ||
          j >= secondCount)
        return QN_TopologyFailure;
      made.push_back({i, j});
    }
    if (disjoint) {
      // The meeting pairs come ordered by first, then second index.
      std::sort(made.begin(), made.end(), [](const kovaRelationPair& x, const kovaRelationPair& y) {
        return x.leftIndex != y.leftIndex ? x.leftIndex < y.leftIndex : x.rightIndex < y.rightIndex;
      });
      made.erase(std::unique(made.begin(), made.end(),
                             [](const kovaRelationPair& x, const kovaRelationPair& y) {
                               return x.leftIndex == y.leftIndex && x.rightIndex == y.rightIndex;
                             }),
                 made.end());
      std::vector<kovaRelationPair> apart(n1 * static_cast<size_t>(secondCount) - made.size());
      size_t k = 0, at = 0;
      for (int32_t i = 0; i < firstCount; ++i)
        for (int32_t j = 0; j < secondCount; ++j) {
          if (at < made.size() && made[at].leftIndex == i && made[at].rightIndex == j) {
            ++at;
            continue;
          }
          apart[k++] = {i, j};
        }
      made = std::move(apart);
    }
    pairs = std::move(made);
    return QN_Success;
  } catch (const std::bad_alloc&) {
    pairs.clear();
    return QN_OutOfMemory;
  }
}

}  // namespace KOVA

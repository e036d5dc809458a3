/*
 * Cuts a polygon along a polyline, and integrates sets of polygons and polylines in place. The
 * runs first cut curves at their crossings on copies; the cut and the integration then read the
 * copies into coordinate arrays, fit the grid to them and call the engine, while the preparation
 * stops before that and works on the copies alone. Where callers' geometries are changed, the
 * order is fixed: make every new shape, save every old one, then write, and put the old ones back
 * if a write fails.
 */
#include "geometry/engine/EngineCut.h"

#include <algorithm>
#include <cmath>

#include "framework/Messages.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/engine/EngineRunSteps.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/polycurves/PolyBase.h"
#include "kernel/WKSOps.h"
#include "qn/qn_graph.h"
#include "vexa/clsid.h"
#include "vexa/polycurve.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgGeneric = 0;

// Singles out the one failure that the polygon cut answers with a second try; any other status is
// reported at once.
bool IsTopologyFailure(const QN_Status& s) {
  return s.category == QN_TopologyFailure.category && s.code == QN_TopologyFailure.code;
}

// An engine answer that does not hold one result per input.
HRESULT Malformed(UnknownErrorBase* self, REFIID iid) {
  return EngineRun::Recorded(self, E_UNEXPECTED, c_msgGeneric, iid);
}

// The geometries of both arrays, each up to its first null entry, and the union of their boxes:
// polygons and polylines only.
HRESULT IntegrationInputs(UnknownErrorBase* self, LONG count1, IGeometry* const* set1, LONG count2,
                          IGeometry* const* set2, REFIID iid, std::vector<IGeometry*>& all, WKSEnvelope& extent) {
  using PairDispatch::BoxOf;
  using PairDispatch::TypeOf;
  // A null array is accepted as long as its count is 0.
  if ((count1 > 0 && !set1) || (count2 > 0 && !set2)) return E_POINTER;
  if (count1 < 0 || count2 < 0) return self->Error(E_INVALIDARG, static_cast<unsigned short>(0), 0, iid);
  // The first null ends its array: a count of 3 over A, null, B takes A only, and B is not even
  // checked for its type.
  for (const auto& [count, set] : {std::pair{count1, set1}, std::pair{count2, set2}})
    for (LONG i = 0; i < count && set[i]; ++i) {
      const int type = TypeOf(set[i]);
      if (type != kovaGeometryPolygon && type != kovaGeometryPolyline)
        return self->Error(E_INVALIDARG, static_cast<unsigned short>(0), 0, iid);
      all.push_back(set[i]);
      // The extent matters to the run's grid only when no geometry has a spatial reference, as the
      // default grid is then chosen from it.
      extent = WKS::Union(extent, BoxOf(set[i]));
    }
  return S_OK;
}

}  // namespace

HRESULT g_EngineCutPolygon(UnknownErrorBase* self, IGeometry* polygon, IGeometry* cutter, REFIID iid,
                           IGeometryCollection** pieces) {
  using namespace EngineRun;
  using PairDispatch::BoxOf;
  using PairDispatch::TypeOf;
  if (!pieces) return E_POINTER;
  *pieces = nullptr;
  if (!polygon || !cutter) return E_POINTER;
  if (TypeOf(polygon) != kovaGeometryPolygon || TypeOf(cutter) != kovaGeometryPolyline)
    return self->Error(E_INVALIDARG, static_cast<unsigned short>(0), 0, iid);

  // The polygon stands first because the run takes the first spatial reference it finds; the
  // cutter's counts only if the polygon has none.
  IGeometry* operands[] = {polygon, cutter};
  EngineRunGrid run = g_EngineRunGrid(operands, 2, WKS::Union(BoxOf(polygon), BoxOf(cutter)));
  // The curves must be cut before Read, which replaces them by chords. Cut first, a crossing on a
  // curve is a vertex of both inputs and keeps its exact place.
  SplitCopies copies(operands, 2);
  QN_Status status = copies.Split(run);
  if (status.code != 0) return StatusFailure(self, status, iid);
  EngineInput inputs[2];
  HRESULT hr = S_OK;
  for (int i = 0; i < 2; ++i)
    if (FAILED(hr = Read(self, copies.items[static_cast<size_t>(i)], run, iid, inputs[i]))) return hr;
  const EngineInput* read[] = {&inputs[0], &inputs[1]};
  // Both inputs have to be read by now, because the grid is centred on the box of their
  // coordinates. Each input then gets the final grid, so that views and simplifying work on the
  // same one.
  g_EngineRunLattice(run, read, 2);
  for (EngineInput& input : inputs) input.grid = run.grid;

  void* context = EngineContext();
  std::vector<QN_PathsResult> made;
  status = QN_Areas_Split_With_Lines(context, run.grid, inputs[0].View(), inputs[1].View(), &made);
  if (IsTopologyFailure(status)) {
    // Once more on the polygon's simplified values.
    Simplified(context, inputs[0]);
    // Simplified changes nothing when it fails, so its status can go unread: the second try then
    // runs on the same values and its own status decides. The cutter is left as it is, and read
    // still points at the updated polygon input.
    status = QN_Areas_Split_With_Lines(context, run.grid, inputs[0].View(), inputs[1].View(), &made);
  }
  if (status.code != 0) return StatusFailure(self, status, iid);

  return vxGuardStatic(L"kova.TopologyEngine", iid, [&]() -> HRESULT {
    const EngineOutputForm form = EngineOutputForm::Of(inputs[0]);
    const LONG awareness = AwarenessOf(polygon);
    ComPtr<ISpatialReference> sr;
    polygon->get_SpatialReference(sr.Address());
    struct Piece {
      double area;
      ComPtr<IGeometry> geometry;
    };
    std::vector<Piece> kept;
    kept.reserve(made.size());
    for (QN_PathsResult& result : made) {
      // Fills up value blocks the engine left short, so that the writer finds one entry per
      // vertex: a result of 5 vertices without Z gets five NaN for a polygon that has Z.
      Complete(form, result);
      std::vector<BYTE> buffer;
      {
        // Curves are rebuilt under the polygon's tolerances.
        ToleranceScope scope(polygon, true, 0, false);
        buffer = WriteEngineResult(form, read, 2, result);
      }
      // The area starts as NaN and stays so when the piece offers no area, which is how the sort
      // below recognises it.
      Piece piece{std::nan(""), {}};
      HRESULT step = piece.geometry.CreateInstance(CLSID_Polygon);
      if (SUCCEEDED(step)) step = ImportInto(piece.geometry.Get(), buffer);
      if (FAILED(step)) return Recorded(self, step, 0, iid);
      piece.geometry->putref_SpatialReference(sr.Get());
      SetAwareness(piece.geometry.Get(), awareness);
      MarkSimple(piece.geometry.Get());
      ComPtr<IArea> area;
      if (SUCCEEDED(area.QueryFrom(piece.geometry.Get())) && FAILED(area->get_Area(&piece.area))) piece.area = std::nan("");
      kept.push_back(std::move(piece));
    }
    // Ascending by area, as the bag's own sort orders (pieces without an area last, as they came).
    std::stable_sort(kept.begin(), kept.end(), [](const Piece& a, const Piece& b) {
      // NaN compares false with everything, so a plain "less than" would treat it as equal to
      // every area and break the ordering the sort relies on. Areas 4, NaN, 1 come out as 1, 4,
      // NaN.
      if (std::isnan(a.area)) return false;
      return std::isnan(b.area) || a.area < b.area;
    });
    ComPtr<IGeometryCollection> bag;
    HRESULT step = bag.CreateInstance(CLSID_GeometryBag);
    ComPtr<IGeometry> bagGeometry;
    if (SUCCEEDED(step)) step = bagGeometry.QueryFrom(bag.Get());
    if (SUCCEEDED(step)) step = bagGeometry->putref_SpatialReference(sr.Get());
    // Each step runs only if the one before succeeded. On a failure the partly filled bag is
    // released with its pointer and pieces stays null.
    for (size_t i = 0; SUCCEEDED(step) && i < kept.size(); ++i)
      step = bag->AddGeometry(kept[i].geometry.Get(), nullptr, nullptr);
    if (FAILED(step)) return Recorded(self, step, 0, iid);
    *pieces = bag.Detach();
    return S_OK;
  });
}

HRESULT g_EngineIntegrate(UnknownErrorBase* self, LONG count1, IGeometry* const* set1, LONG count2,
                          IGeometry* const* set2, bool keepCurves, REFIID iid) {
  using namespace EngineRun;
  using PairDispatch::BoxOf;
  using PairDispatch::TypeOf;
  std::vector<IGeometry*> all;
  WKSEnvelope extent = WKS::EmptyEnvelope();
  HRESULT hr = IntegrationInputs(self, count1, set1, count2, set2, iid, all, extent);
  // With no geometry to work on, hr is already S_OK and nothing else happens.
  if (FAILED(hr) || all.empty()) return hr;

  const size_t n = all.size();
  EngineRunGrid run = g_EngineRunGrid(all.data(), static_cast<LONG>(n), extent);
  SplitCopies copies(all.data(), n);
  QN_Status status = copies.Split(run);
  if (status.code != 0) return StatusFailure(self, status, iid);
  // Sized once and not grown afterwards, since order keeps pointers to the elements.
  std::vector<EngineInput> values(n);
  std::vector<const EngineInput*> order(n);
  for (size_t i = 0; i < n; ++i) {
    if (FAILED(hr = Read(self, copies.items[i], run, iid, values[i]))) return hr;
    order[i] = &values[i];
  }
  g_EngineRunLattice(run, order.data(), n);
  std::vector<QN_Paths> views(n);
  std::vector<int32_t> kinds(n);
  for (size_t i = 0; i < n; ++i) {
    values[i].grid = run.grid;
    views[i] = values[i].View();
    kinds[i] = values[i].polygon ? QN_SHAPE_AREA : QN_SHAPE_PATHS;
  }
  std::vector<QN_PathsResult> results;
  std::vector<uint8_t> changed;
  status = QN_Graph_Integrate(EngineContext(), run.grid, views.data(), kinds.data(), static_cast<int32_t>(n),
                              run.xyTolerance, &results, &changed);
  if (status.code != 0) return StatusFailure(self, status, iid);
  // Both answers are indexed by input from here on, so a wrong length has to stop the run before
  // the loops.
  if (results.size() != n || changed.size() != n) return Malformed(self, iid);
  // A geometry whose curves were cut before the run changed too, even where the engine moved
  // nothing: its copy holds the cuts.
  for (size_t i = 0; i < n; ++i)
    if (copies.items[i] != all[i]) changed[i] = 1;

  return vxGuardStatic(L"kova.TopologyEngine", iid, [&]() -> HRESULT {
    // Without keepCurves every curve comes back as its chords.
    if (!keepCurves)
      for (EngineInput& v : values) v.curves = EngineCurveMap{};
    // Every new shape is written before any geometry changes.
    std::vector<std::vector<BYTE>> buffers(n);
    for (size_t i = 0; i < n; ++i) {
      if (!changed[i]) continue;
      // The form is taken per geometry, as one may be a polygon with Z and the next a polyline
      // without. The writer still gets all inputs, because a result's curves may come from another
      // geometry's.
      const EngineOutputForm form = EngineOutputForm::Of(values[i]);
      Complete(form, results[i]);
      ToleranceScope scope(all[i], true, 0, false);
      buffers[i] = WriteEngineResult(form, order.data(), n, results[i]);
    }
    // Each taken in once; should an import fail, those already taken in get their own shapes
    // back, exported just before.
    std::vector<std::vector<BYTE>> before(n);
    for (size_t i = 0; i < n; ++i) {
      if (!changed[i]) continue;
      ComPtr<IKOVAShape2> shape;
      LONG size = 0;
      HRESULT step = shape.QueryFrom(all[i]);
      if (SUCCEEDED(step)) step = shape->get_KOVAShapeSizeEx2(kovaShapeExportDefaults, &size);
      // The size is asked for first, because the export writes into a buffer the caller provides.
      // This loop ends before any import starts, so a failed export leaves all geometries as they
      // were.
      if (SUCCEEDED(step) && size > 0) {
        before[i].resize(static_cast<size_t>(size));
        step = shape->ExportToKOVAShapeEx2(kovaShapeExportDefaults, &size, before[i].data());
      }
      if (FAILED(step)) return Recorded(self, step, 0, iid);
    }
    for (size_t i = 0; i < n; ++i) {
      if (!changed[i]) continue;
      const LONG awareness = AwarenessOf(all[i]);
      const HRESULT step = ImportInto(all[i], buffers[i]);
      // The awareness mask is put back before the import's result is looked at, so that it
      // survives a failed import as well.
      SetAwareness(all[i], awareness);
      if (FAILED(step)) {
        // Includes i itself, since a failed import may have left it partly changed. If 0, 2 and 3
        // are to change and 2 fails, then 0 and 2 are restored, 1 is passed over and 3 was not yet
        // touched. The error reported is that of the import, not of the restoring.
        for (size_t k = 0; k <= i; ++k)
          if (changed[k] && !before[k].empty()) {
            const LONG kept = AwarenessOf(all[k]);
            ImportInto(all[k], before[k]);
            SetAwareness(all[k], kept);
          }
        return Recorded(self, step, 0, iid);
      }
    }
    return S_OK;
  });
}

HRESULT g_EnginePrepareIntegration(UnknownErrorBase* self, LONG count1, IGeometry* const* set1, LONG count2,
                                   IGeometry* const* set2, bool keepCurves, REFIID iid) {
  using namespace EngineRun;
  std::vector<IGeometry*> all;
  WKSEnvelope extent = WKS::EmptyEnvelope();
  HRESULT hr = IntegrationInputs(self, count1, set1, count2, set2, iid, all, extent);
  if (FAILED(hr) || all.empty()) return hr;
  const size_t n = all.size();
  EngineRunGrid run = g_EngineRunGrid(all.data(), static_cast<LONG>(n), extent);
  // Without curves there is nothing to cut or densify.
  if (!run.curved) return S_OK;
  // Cut on copies: the callers' geometries change only once every new shape is made.
  SplitCopies copies(all.data(), n);
  // Where splitting changes a geometry, its entry in items becomes a copy. An entry still equal to
  // the caller's pointer therefore means "unchanged", and the loops below rely on that.
  const QN_Status status = copies.Split(run);
  if (status.code != 0) return StatusFailure(self, status, iid);
  return vxGuardStatic(L"kova.TopologyEngine", iid, [&]() -> HRESULT {
    HRESULT step = S_OK;
    // With keepCurves this loop does nothing and the cuts are the only change.
    for (size_t i = 0; i < n && !keepCurves; ++i) {
      PolyBase* own = PolyBase::OwnOf(copies.items[i]);
      VARIANT_BOOL curved = VARIANT_FALSE;
      if (!own || FAILED(own->HasNonLinearSegments(&curved)) || !curved) continue;
      // The mark is set by splitting and chooses between the two tolerances just as Read does.
      const double deviation = own->SplitMark() ? run.densify1 : run.densify2;
      // Splitting made no copy here, so one is needed before densifying, which would otherwise
      // change the caller's own geometry.
      if (copies.items[i] == all[i]) {
        ComPtr<IClone> copy;
        if (FAILED(step = own->Clone(copy.Address()))) return Recorded(self, step, 0, iid);
        IGeometry* taken = nullptr;
        if (FAILED(step = copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&taken))))
          return Recorded(self, step, 0, iid);
        // The reference that QueryInterface added now belongs to items[i], so the entry's former
        // one is given up first. The clone's own pointer releases its reference at the end of the
        // block.
        copies.items[i]->Release();
        copies.items[i] = taken;
        // own must follow to the new copy, or the mark below would be cleared on the caller's
        // geometry.
        if (!(own = PolyBase::OwnOf(taken))) return Recorded(self, E_FAIL, 0, iid);
      }
      ComPtr<IPolycurve> curve;
      if (SUCCEEDED(step = curve.QueryFrom(copies.items[i]))) step = curve->Densify(0, deviation);
      if (FAILED(step)) return Recorded(self, step, 0, iid);
      own->SetSplitMark(false);
    }
    // Each changed geometry takes its copy's shape; should one fail, those already changed get
    // their own shapes back.
    std::vector<ComPtr<IClone>> before(n);
    // All backups are complete before the first Assign, so a clone that fails here changes
    // nothing.
    for (size_t i = 0; i < n; ++i) {
      if (copies.items[i] == all[i]) continue;
      ComPtr<IClone> source;
      if (SUCCEEDED(step = source.QueryFrom(all[i]))) step = source->Clone(before[i].Address());
      if (FAILED(step)) return Recorded(self, step, 0, iid);
    }
    for (size_t i = 0; i < n; ++i) {
      if (copies.items[i] == all[i]) continue;
      ComPtr<IClone> target, source;
      if (SUCCEEDED(step = target.QueryFrom(all[i])) && SUCCEEDED(step = source.QueryFrom(copies.items[i])))
        step = target->Assign(source.Get());
      if (FAILED(step)) {
        // Only geometries before i are given back their shapes; before[k] is null for one that was
        // not to change, and it is passed over. The first error is the one returned.
        for (size_t k = 0; k < i; ++k)
          if (before[k]) {
            ComPtr<IClone> back;
            if (SUCCEEDED(back.QueryFrom(all[k]))) back->Assign(before[k].Get());
          }
        return Recorded(self, step, 0, iid);
      }
    }
    return S_OK;
  });
}

}  // namespace KOVA

#include "geometry/engine/EngineOverlay.h"
#include "geometry/engine/EngineRunSteps.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/Messages.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/engine/CurveSplitting.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/polycurves/PolyBase.h"
#include "kernel/WKSOps.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/results.h"
#include "vexa/spatialref.h"

namespace KOVA {

// The steps the runs share (EngineRunSteps.h); the rest of this block is the overlay's own.
namespace EngineRun {

using PairDispatch::BoxOf;
using PairDispatch::IsEmpty;
using PairDispatch::TypeOf;

// Coordinates farther than this many cells from the false origin do not fit the grid.
constexpr double c_gridCells = 4503599627370496.0;  // 2^52

QN_Grid GridOf(ISpatialReference* sr) {
  QN_Grid grid;
  double x = 0, y = 0, units = 0;
  if (!sr || FAILED(sr->GetFalseOriginAndUnits(&x, &y, &units))) return grid;
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(units) && units > 0) grid = {x, y, units};
  return grid;
}

// The same lattice with its origin moved by whole cells to the cell nearest the extent's
// centre: a grid's domain may span 2^53 cells from its corner, the engine takes 2^52 either
// way from the origin.
QN_Grid Centred(QN_Grid grid, const WKSEnvelope& e) {
  if (!(grid.units > 0) || WKS::IsEmpty(e)) return grid;
  const double cx = std::nearbyint((0.5 * (e.XMin + e.XMax) - grid.xOrigin) * grid.units);
  const double cy = std::nearbyint((0.5 * (e.YMin + e.YMax) - grid.yOrigin) * grid.units);
  if (std::isfinite(cx) && std::isfinite(cy)) {
    grid.xOrigin += cx / grid.units;
    grid.yOrigin += cy / grid.units;
  }
  return grid;
}

bool Holds(const QN_Grid& grid, const WKSEnvelope& e) {
  if (!(grid.units > 0)) return false;
  if (WKS::IsEmpty(e)) return true;
  for (double x : {e.XMin, e.XMax})
    if (!(std::fabs(x - grid.xOrigin) * grid.units <= c_gridCells)) return false;
  for (double y : {e.YMin, e.YMax})
    if (!(std::fabs(y - grid.yOrigin) * grid.units <= c_gridCells)) return false;
  return true;
}

HRESULT Recorded(UnknownErrorBase* self, HRESULT hr, long message, REFIID iid) {
  return self->Error(hr, static_cast<unsigned short>(message > 0 ? message : 0), 0, iid);
}

HRESULT StatusFailure(UnknownErrorBase* self, const QN_Status& status, REFIID iid) {
  long message = 0;
  const HRESULT hr = g_QNStatus2HRESULT(status, message);
  return Recorded(self, hr, message, iid);
}

// The input read once, its curves densified with the run's coarser tolerance, or its finer one
// where curve splitting marked the geometry.
HRESULT Read(UnknownErrorBase* self, IGeometry* geometry, const EngineRunGrid& run, REFIID iid, EngineInput& input) {
  const PolyBase* own = PolyBase::OwnOf(geometry);
  const HRESULT hr = ReadEngineInput(geometry, input, own && own->SplitMark() ? run.densify1 : run.densify2);
  if (hr == E_NOTIMPL) return self->Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
  if (FAILED(hr)) return Recorded(self, hr, 0, iid);
  return hr;
}

// The simplified values of a polygon input, for the retry after a topology failure: the
// caller's geometry is never touched.
QN_Status Simplified(void* context, EngineInput& input) {
  QN_PathsResult simple;
  const QN_Status status = QN_Shape_Simplify(context, input.grid, input.View(), QN_SHAPE_AREA, &simple);
  if (status.code != 0) return status;
  const size_t n = simple.xy.size() / 2;
  input.starts = std::move(simple.partStarts);
  input.xy = std::move(simple.xy);
  if (input.hasZ) input.z = simple.z.size() == n ? std::move(simple.z) : std::vector<double>(n, std::nan(""));
  if (input.hasM) input.m = simple.m.size() == n ? std::move(simple.m) : std::vector<double>(n, std::nan(""));
  if (input.hasID) input.id = simple.id.size() == n ? std::move(simple.id) : std::vector<int32_t>(n, 0);
  return status;
}

// Every value block the form writes has one entry per result vertex.
void Complete(const EngineOutputForm& form, QN_PathsResult& result) {
  const size_t n = result.xy.size() / 2;
  if (form.hasZ && result.z.size() != n) result.z.assign(n, std::nan(""));
  if (form.hasM && result.m.size() != n) result.m.assign(n, std::nan(""));
  if (form.hasID && result.id.size() != n) result.id.assign(n, 0);
}

HRESULT ImportInto(IGeometry* target, std::vector<BYTE>& buffer) {
  ComPtr<IKOVAShape2> shape;
  HRESULT hr = shape.QueryFrom(target);
  if (FAILED(hr)) return hr;
  LONG size = static_cast<LONG>(buffer.size());
  return shape->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, buffer.data());
}

void MarkSimple(IGeometry* g) {
  ComPtr<ITopologicalOperator2> topology;
  if (SUCCEEDED(topology.QueryFrom(g))) topology->put_IsKnownSimple(VARIANT_TRUE);
}

// The awareness of a read input, from the value blocks its shape buffer carries.
LONG AwarenessOf(const EngineInput& input) {
  return (input.hasZ ? kovaAttrZ : 0) | (input.hasM ? kovaAttrM : 0) | (input.hasID ? kovaAttrPointID : 0);
}

LONG AwarenessOf(IGeometry* g) {
  ComPtr<IAttributeAwareness> aware;
  LONG mask = 0;
  if (SUCCEEDED(aware.QueryFrom(g))) aware->get_AttributeAwareness(&mask);
  return mask;
}

void SetAwareness(IGeometry* g, LONG mask) {
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(g))) aware->put_AttributeAwareness(mask);
}

// The class of an empty answer of a's type.
const CLSID* ClassOfType(int type) {
  switch (type) {
    case kovaGeometryPolyline: return &CLSID_Polyline;
    case kovaGeometryPolygon: return &CLSID_Polygon;
    case kovaGeometryEnvelope: return &CLSID_Envelope;
    case kovaGeometryPath: return &CLSID_Path;
    case kovaGeometryRing: return &CLSID_Ring;
    case kovaGeometryLine: return &CLSID_Line;
    case kovaGeometryCircularArc: return &CLSID_CircularArc;
    case kovaGeometryBezier3Curve: return &CLSID_BezierCurve;
    case kovaGeometryEllipticArc: return &CLSID_EllipticArc;
    default: return nullptr;
  }
}

}  // namespace EngineRun

using namespace EngineRun;

HRESULT g_EnginePolycurveOf(IGeometry* g, ComPtr<IGeometry>& out) {
  const int type = TypeOf(g);
  if (type == kovaGeometryPolyline || type == kovaGeometryPolygon) {
    out = g;
    return S_OK;
  }
  const bool area = type == kovaGeometryEnvelope || type == kovaGeometryRing;
  const bool line = type == kovaGeometryPath || type == kovaGeometryLine || type == kovaGeometryCircularArc ||
                    type == kovaGeometryBezier3Curve || type == kovaGeometryEllipticArc;
  if (!area && !line) return E_INVALIDARG;
  ComPtr<IGeometry> made;
  HRESULT hr = made.CreateInstance(area ? CLSID_Polygon : CLSID_Polyline);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> sr;
  g->get_SpatialReference(sr.Address());
  if (type == kovaGeometryEnvelope) {
    ComPtr<IEnvelope> envelope;
    ComPtr<ISegmentCollection> segments;
    if (FAILED(hr = envelope.QueryFrom(g)) || FAILED(hr = segments.QueryFrom(made.Get()))) return hr;
    if (!IsEmpty(g) && FAILED(hr = segments->SetRectangle(envelope.Get()))) return hr;
  } else {
    ComPtr<IClone> source, copy;
    if (FAILED(hr = source.QueryFrom(g)) || FAILED(hr = source->Clone(copy.Address()))) return hr;
    if (type == kovaGeometryPath || type == kovaGeometryRing) {
      ComPtr<IGeometryCollection> parts;
      ComPtr<IGeometry> part;
      if (FAILED(hr = parts.QueryFrom(made.Get())) || FAILED(hr = part.QueryFrom(copy.Get()))) return hr;
      if (FAILED(hr = parts->AddGeometry(part.Get(), nullptr, nullptr))) return hr;
    } else {
      ComPtr<ISegmentCollection> segments;
      ComPtr<ISegment> segment;
      if (FAILED(hr = segments.QueryFrom(made.Get())) || FAILED(hr = segment.QueryFrom(copy.Get()))) return hr;
      if (FAILED(hr = segments->AddSegment(segment.Get(), nullptr, nullptr))) return hr;
    }
  }
  made->putref_SpatialReference(sr.Get());
  out = made;
  return S_OK;
}

QN_Status EngineSplitCopies::Split(const EngineRunGrid& run) {
  if (!run.curved) return QN_Success;  // only curves are cut
  return g_SplitStatus(g_SplitAtCurves(run.sr.Get(), run.densify2, true, static_cast<LONG>(items.size()), items.data()));
}

namespace EngineRun {

struct OverlayPlan {
  int32_t kindA = QN_SHAPE_AREA, kindB = QN_SHAPE_AREA, resultKind = QN_SHAPE_AREA;
  bool swap = false;          // the line goes to the engine first
  bool networkSimplify = false;  // a line/line result made simple without the engine
};

// The engine's kinds and result for the inputs' dimensions; false for what the overlay does
// not take.
bool PlanOverlay(LONG option, LONG da, LONG db, LONG dimension, OverlayPlan& plan) {
  if (option != QN_OPTION_INTERSECTION && option != QN_OPTION_DIFFERENCE && option != QN_OPTION_SYMMETRIC_DIFFERENCE)
    return false;
  if (dimension == -1) dimension = std::min(da, db);
  plan.kindA = da > 3 ? QN_SHAPE_AREA : QN_SHAPE_PATHS;
  plan.kindB = db > 3 ? QN_SHAPE_AREA : QN_SHAPE_PATHS;
  switch (dimension) {
    case 1:
      // The crossings and touches of the lines and boundaries.
      plan.kindA = plan.kindB = QN_SHAPE_PATHS;
      plan.resultKind = QN_SHAPE_POINTS;
      return true;
    case 2:
      plan.resultKind = QN_SHAPE_PATHS;
      if (plan.kindA == QN_SHAPE_AREA && plan.kindB == QN_SHAPE_AREA) plan.kindA = plan.kindB = QN_SHAPE_PATHS;
      if (plan.kindA == QN_SHAPE_PATHS && plan.kindB == QN_SHAPE_PATHS) {
        plan.networkSimplify = option != QN_OPTION_DIFFERENCE;
        return true;
      }
      // A line with an area: the line minus the area, or their common lines, the line first.
      if (plan.kindA == QN_SHAPE_AREA) {
        if (option != QN_OPTION_INTERSECTION) return false;
        plan.swap = true;
        std::swap(plan.kindA, plan.kindB);
      }
      return option != QN_OPTION_SYMMETRIC_DIFFERENCE;
    case 4:
    case 5:
    case 6:
      plan.resultKind = QN_SHAPE_AREA;
      return plan.kindA == QN_SHAPE_AREA && plan.kindB == QN_SHAPE_AREA;
    default:
      return false;
  }
}

HRESULT NewEmptyLike(IGeometry* a, IGeometry** result) {
  const CLSID* cls = ClassOfType(TypeOf(a));
  if (!cls) return E_INVALIDARG;
  ComPtr<IGeometry> empty;
  HRESULT hr = empty.CreateInstance(*cls);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> sr;
  a->get_SpatialReference(sr.Address());
  empty->putref_SpatialReference(sr.Get());
  SetAwareness(empty.Get(), AwarenessOf(a));
  *result = empty.Detach();
  return S_OK;
}

// The points of a point result as one multipoint.
HRESULT PointsResult(const EngineOutputForm& form, QN_PathsResult& r, ComPtr<IGeometry>& made) {
  HRESULT hr = made.CreateInstance(CLSID_Multipoint);
  if (FAILED(hr)) return hr;
  ComPtr<IPointCollection5> points;
  if (FAILED(hr = points.QueryFrom(made.Get()))) return hr;
  Complete(form, r);
  const size_t n = r.xy.size() / 2;
  std::vector<_WKSPointVA> records(std::max<size_t>(n, 1));
  for (size_t i = 0; i < n; ++i) {
    records[i].m_x = r.xy[2 * i];
    records[i].m_y = r.xy[2 * i + 1];
    records[i].m_z = form.hasZ ? r.z[i] : std::nan("");
    records[i].m_m = form.hasM ? r.m[i] : std::nan("");
    records[i].m_id = form.hasID ? r.id[i] : 0;
  }
  return points->SetWKSPointVA(static_cast<LONG>(n), records.data());
}

}  // namespace EngineRun

QN_Status g_SplitStatus(const SplitStatus& status) { return {status.category, status.code}; }

EngineRunGrid g_EngineRunGrid(IGeometry* const* inputs, LONG count, const WKSEnvelope& extent, ISpatialReference* given,
                              bool straight) {
  EngineRunGrid run;
  run.sr = given;
  for (LONG i = 0; i < count && !run.sr; ++i)
    if (inputs[i]) inputs[i]->get_SpatialReference(run.sr.Address());
  if (!run.sr) g_SelectDefaultGrid(extent, run.sr.Address());
  for (LONG i = 0; i < count && !run.curved && !straight; ++i) {
    ComPtr<ISegmentCollection> segments;
    VARIANT_BOOL curved = VARIANT_FALSE;
    if (inputs[i] && SUCCEEDED(segments.QueryFrom(inputs[i]))) segments->HasNonLinearSegments(&curved);
    run.curved = curved != VARIANT_FALSE;
  }
  double t = std::nan("");
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (SUCCEEDED(tolerance.QueryFrom(run.sr.Get()))) tolerance->get_XYTolerance(&t);
  // The densification tolerances (read on a private copy) serve curves, and stand for a
  // tolerance the reference does not have.
  run.densify1 = run.densify2 = std::nan("");
  if (run.curved || std::isnan(t)) g_DefineDensificationTolerances(run.sr.Get(), run.densify1, run.densify2);
  if (std::isnan(t)) t = run.densify2;
  run.xyTolerance = std::isfinite(t) && t > 0 ? t : 0;
  run.grid = GridOf(run.sr.Get());
  return run;
}

void g_EngineRunLattice(EngineRunGrid& run, const EngineInput* const* inputs, size_t count) {
  // The box of the coordinates the engine will see.
  WKSEnvelope extent = WKS::EmptyEnvelope();
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const std::vector<double>& xy = inputs[i]->xy;
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
      const double x = xy[k], y = xy[k + 1];
      if (!any) extent = {x, y, x, y}, any = true;
      extent.XMin = std::min(extent.XMin, x), extent.XMax = std::max(extent.XMax, x);
      extent.YMin = std::min(extent.YMin, y), extent.YMax = std::max(extent.YMax, y);
    }
  }
  run.grid = Centred(run.grid, extent);
  if (!Holds(run.grid, extent)) {
    // The run's own grid cannot hold the inputs: the default grid of their extent does.
    ComPtr<ISpatialReference> grid;
    g_SelectDefaultGrid(extent, grid.Address());
    run.grid = Centred(GridOf(grid.Get()), extent);
  }
}

HRESULT g_EngineOverlay(UnknownErrorBase* self, LONG option, IGeometry* a, IGeometry* b,
                        kovaGeometryDimension dimension, REFIID iid, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!a || !b) return E_POINTER;
  kovaGeometryDimension da = kovaGeometry0Dimension, db = kovaGeometry0Dimension;
  a->get_Dimension(&da);
  b->get_Dimension(&db);
  OverlayPlan plan;
  if (da < 2 || db < 2 || !PlanOverlay(option, da, db, dimension, plan))
    return self->Error(E_INVALIDARG, static_cast<unsigned short>(0), 0, iid);

  ComPtr<IGeometry> pa, pb;
  HRESULT hr = g_EnginePolycurveOf(a, pa);
  if (SUCCEEDED(hr)) hr = g_EnginePolycurveOf(b, pb);
  if (hr == E_INVALIDARG) return self->Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
  if (FAILED(hr)) return Recorded(self, hr, 0, iid);
  IGeometry* operands[] = {pa.Get(), pb.Get()};

  // Apart by more than the tolerance: an empty geometry of a's type, no engine run.
  WKSEnvelope boxA = BoxOf(a), boxB = BoxOf(b);
  const WKSEnvelope extent = WKS::Union(boxA, boxB);
  EngineRunGrid run = g_EngineRunGrid(operands, 2, extent);
  WKS::Expand(boxA, run.xyTolerance, run.xyTolerance);
  WKS::Expand(boxB, run.xyTolerance, run.xyTolerance);
  if (option == QN_OPTION_INTERSECTION && (IsEmpty(a) || IsEmpty(b) || !WKS::Intersects(boxA, boxB)))
    return NewEmptyLike(a, result);

  EngineSplitCopies copies(operands, 2);
  QN_Status status = copies.Split(run);
  if (status.code != 0) return StatusFailure(self, status, iid);
  EngineInput inputs[2];
  for (int i = 0; i < 2; ++i)
    if (FAILED(hr = Read(self, copies.items[static_cast<size_t>(i)], run, iid, inputs[i]))) return hr;
  const EngineInput* read[] = {&inputs[0], &inputs[1]};
  g_EngineRunLattice(run, read, 2);
  for (EngineInput& input : inputs) input.grid = run.grid;
  const LONG awareness = IsEmpty(a) ? AwarenessOf(a) : AwarenessOf(inputs[0]);
  EngineOutputForm form{plan.resultKind == QN_SHAPE_AREA, inputs[0].hasZ, inputs[0].hasM, inputs[0].hasID};
  EngineInput* first = &inputs[plan.swap ? 1 : 0];
  EngineInput* second = &inputs[plan.swap ? 0 : 1];

  void* context = EngineContext();
  QN_PathsResult out;
  // The inputs the result's sources name.
  const EngineInput* order[] = {first, second};
  size_t sources = 2;
  auto overlay = [&] {
    out = QN_PathsResult{};
    const bool noFirst = first->xy.empty(), noSecond = second->xy.empty();
    if (option != QN_OPTION_INTERSECTION && (noFirst || noSecond)) {
      // Nothing to take away or add: the other input made simple, of the result's kind (an
      // overlay would hand it back as it came, an invalid polygon unrepaired); nothing when
      // nothing is left.
      const EngineInput* kept = noSecond ? first : second;
      const int32_t kind = noSecond ? plan.kindA : plan.kindB;
      if ((noFirst && (noSecond || option == QN_OPTION_DIFFERENCE)) || kind != plan.resultKind) return QN_Success;
      order[0] = kept;
      sources = 1;
      return QN_Shape_Simplify(context, run.grid, kept->View(), kind, &out);
    }
    return QN_Shape_Overlay(context, run.grid, first->View(), plan.kindA, second->View(), plan.kindB, option,
                            plan.resultKind, &out);
  };
  status = overlay();
  if (status.category == QN_TopologyFailure.category && status.code == QN_TopologyFailure.code) {
    // Once more on simplified values of the polygon inputs.
    for (EngineInput* input : {first, second})
      if (input->polygon) Simplified(context, *input);
    status = overlay();
  }
  if (status.code != 0) return StatusFailure(self, status, iid);

  return vxGuardStatic(L"kova.TopologyEngine", iid, [&]() -> HRESULT {
    ComPtr<IGeometry> made;
    HRESULT made_hr;
    if (plan.resultKind == QN_SHAPE_POINTS) {
      made_hr = PointsResult(form, out, made);
    } else {
      Complete(form, out);
      std::vector<BYTE> buffer;
      {
        // Curves are rebuilt under the first input's tolerances.
        ToleranceScope scope(a, true, 0, false);
        buffer = WriteEngineResult(form, order, sources, out);
      }
      made_hr = made.CreateInstance(form.polygon ? CLSID_Polygon : CLSID_Polyline);
      if (SUCCEEDED(made_hr)) made_hr = ImportInto(made.Get(), buffer);
      if (SUCCEEDED(made_hr) && plan.networkSimplify) {
        ComPtr<IPolyline3> polyline;
        if (SUCCEEDED(polyline.QueryFrom(made.Get()))) made_hr = polyline->SimplifyEx(VARIANT_FALSE);
      }
    }
    if (FAILED(made_hr)) return Recorded(self, made_hr, 0, iid);
    // a's spatial reference, also when the run worked on a default grid (none when a has none).
    ComPtr<ISpatialReference> sr;
    a->get_SpatialReference(sr.Address());
    made->putref_SpatialReference(sr.Get());
    SetAwareness(made.Get(), awareness);
    MarkSimple(made.Get());
    *result = made.Detach();
    return S_OK;
  });
}

HRESULT g_EngineUnionPolygons(UnknownErrorBase* self, bool symmetricDifference, IGeometry* output, LONG count,
                              IGeometry* const* inputs, REFIID iid) {
  if (!output || (count > 0 && !inputs)) return E_POINTER;
  if (count < 0 || TypeOf(output) != kovaGeometryPolygon) return self->Error(E_INVALIDARG, static_cast<unsigned short>(0), 0, iid);
  // Empty inputs reach the engine not at all; the output is Z, M or ID aware only when every
  // input is.
  std::vector<IGeometry*> taken;
  WKSEnvelope extent = WKS::EmptyEnvelope();
  LONG awareness = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  for (LONG i = 0; i < count; ++i) {
    IGeometry* g = inputs[i];
    if (!g) return E_POINTER;
    if (TypeOf(g) != kovaGeometryPolygon) return self->Error(E_INVALIDARG, static_cast<unsigned short>(0), 0, iid);
    if (IsEmpty(g)) {
      awareness &= AwarenessOf(g);
      continue;
    }
    taken.push_back(g);
    extent = WKS::Union(extent, BoxOf(g));
  }
  if (taken.empty()) return S_OK;  // the output as it was

  HRESULT hr = S_OK;
  const HRESULT answer = [&]() -> HRESULT {
    EngineRunGrid run = g_EngineRunGrid(taken.data(), static_cast<LONG>(taken.size()), extent);
    EngineSplitCopies copies(taken.data(), taken.size());
    QN_Status status = copies.Split(run);
    if (status.code != 0) return StatusFailure(self, status, iid);
    std::vector<EngineInput> values(taken.size());
    std::vector<const EngineInput*> order(taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
      if (FAILED(hr = Read(self, copies.items[i], run, iid, values[i]))) return hr;
      awareness &= AwarenessOf(values[i]);  // what its buffer carries, no query of the caller's object
    }
    for (size_t i = 0; i < taken.size(); ++i) {
      values[i].hasZ = values[i].hasZ && (awareness & kovaAttrZ);
      values[i].hasM = values[i].hasM && (awareness & kovaAttrM);
      values[i].hasID = values[i].hasID && (awareness & kovaAttrPointID);
      order[i] = &values[i];
    }
    g_EngineRunLattice(run, order.data(), order.size());
    std::vector<QN_Paths> views(taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
      values[i].grid = run.grid;
      views[i] = values[i].View();
    }
    void* context = EngineContext();
    QN_PathsResult out;
    status = QN_Shape_UnionAreas(context, run.grid, views.data(), static_cast<int32_t>(views.size()),
                                 symmetricDifference, &out);
    if (status.code != 0) return StatusFailure(self, status, iid);
    return vxGuardStatic(L"kova.TopologyEngine", iid, [&]() -> HRESULT {
      EngineOutputForm form{true, (awareness & kovaAttrZ) != 0, (awareness & kovaAttrM) != 0,
                            (awareness & kovaAttrPointID) != 0};
      Complete(form, out);
      std::vector<BYTE> buffer;
      {
        ToleranceScope scope(taken.front(), true, 0, false);
        buffer = WriteEngineResult(form, order.data(), order.size(), out);
      }
      HRESULT imported = ImportInto(output, buffer);
      return FAILED(imported) ? Recorded(self, imported, 0, iid) : S_OK;
    });
  }();
  if (FAILED(answer)) output->SetEmpty();
  SetAwareness(output, (AwarenessOf(output) & ~(kovaAttrZ | kovaAttrM | kovaAttrPointID)) | awareness);
  MarkSimple(output);
  return answer;
}

namespace {

// One geometry on the run's grid: its own reference's, else the default grid of its box. Its
// curves are first cut where its own segments cross them, on a copy, so that every crossing
// with a curve is a vertex of both sides and comes back exact.
HRESULT ReadOne(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, EngineInput& input) {
  IGeometry* one[] = {geometry};
  EngineRunGrid run = g_EngineRunGrid(one, 1, BoxOf(geometry));
  EngineSplitCopies copy(one, 1);
  const QN_Status status = copy.Split(run);
  if (status.code != 0) return StatusFailure(self, status, iid);
  const HRESULT hr = Read(self, copy.items[0], run, iid, input);
  if (FAILED(hr)) return hr;
  const EngineInput* read[] = {&input};
  g_EngineRunLattice(run, read, 1);
  input.grid = run.grid;
  return hr;
}

}  // namespace

HRESULT g_EngineSimplify(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!geometry) return E_POINTER;
  EngineInput input;
  HRESULT hr = ReadOne(self, geometry, iid, input);
  if (FAILED(hr)) return hr;
  std::vector<BYTE> buffer;
  QN_Status status;
  {
    // The curves are rebuilt under the geometry's tolerances.
    ToleranceScope scope(geometry, true, 0, false);
    status = g_QNSimplify(input, buffer);
  }
  if (status.code != 0) return StatusFailure(self, status, iid);
  // One import into a new geometry of the input's class and spatial reference.
  ComPtr<IGeometry> made;
  if (FAILED(hr = made.CreateInstance(input.polygon ? CLSID_Polygon : CLSID_Polyline))) return hr;
  ComPtr<ISpatialReference> sr;
  geometry->get_SpatialReference(sr.Address());
  if (sr) made->putref_SpatialReference(sr.Get());
  if (FAILED(hr = ImportInto(made.Get(), buffer))) return Recorded(self, hr, 0, iid);
  MarkSimple(made.Get());
  *result = made.Detach();
  return S_OK;
}

HRESULT g_EngineIsSimple(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, kovaNonSimpleReasonEnum* reason,
                         VARIANT_BOOL* simple) {
  if (!geometry || !simple) return E_POINTER;
  *simple = VARIANT_FALSE;
  EngineInput input;
  HRESULT hr = ReadOne(self, geometry, iid, input);
  if (FAILED(hr)) return hr;
  kovaNonSimpleReasonEnum why = 0;
  const QN_Status status = g_QNIsSimple(input, &why);
  if (status.code != 0) return StatusFailure(self, status, iid);
  if (reason) *reason = why;
  *simple = why == 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return why == 0 ? S_OK : S_FALSE;
}

}  // namespace KOVA

// The set operations' cells of polylines, polygons, envelopes, rings, paths and segments, which
// the topology engine answers: each reaches the thread's engine roads with the option, the
// dimension and the operands in the caller's order; the dispatcher's checks answer before the
// engine; a failed overlay hands out nothing; a union target may be one of its members.
// A recording engine stands in for the bridge (which lies above the operators).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PairFixture.h"
#include "framework/ClassFactory.h"
#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/TopologicalDispatch.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "obcore/obcore.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/FakeTopologyEngine.h"
#include "support/ServeClass.h"
#include "vexa/clsid.h"
#include "vexa/engine.h"
#include "vexa/results.h"

namespace vxtest::operators::polycurve_cells {
namespace {

using KOVA::TopologicalDispatch;
using KOVA::PairDispatch::IsEmpty;
using KOVA::PairDispatch::TypeOf;

// What the engine was asked.
struct Call {
  std::string what;  // "overlay", "union", "simplify"
  LONG option = 0;
  IGeometry* a = nullptr;
  IGeometry* b = nullptr;
  LONG dimension = 0;
  bool symmetric = false;
  std::vector<IGeometry*> inputs;
  IGeometry* output = nullptr;
};

struct Script {
  std::vector<Call> calls;
  HRESULT answer = S_OK;  // what the overlay and the union answer
};
Script g_script;

class RecordingEngine : public vxtest::FakeTopologyEngine {
 public:
  using FakeTopologyEngine::FakeTopologyEngine;

  HRESULT Simplify(IGeometry* geometry, REFIID, IGeometry** result) override {
    Call c;
    c.what = "simplify";
    c.a = geometry;
    g_script.calls.push_back(c);
    KOVA::ComPtr<IClone> source, copy;
    source.QueryFrom(geometry);
    source->Clone(copy.Address());
    return copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(result));
  }
  HRESULT IsSimple(IGeometry*, REFIID, kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override {
    if (reason) *reason = 0;
    *simple = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT Overlay(LONG option, IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, REFIID,
                  IGeometry** result) override {
    Call c;
    c.what = "overlay";
    c.option = option;
    c.a = a;
    c.b = b;
    c.dimension = static_cast<LONG>(dimension);
    g_script.calls.push_back(c);
    *result = nullptr;
    if (FAILED(g_script.answer)) return g_script.answer;
    const G made = dimension == 4 ? Polygon({}) : dimension == 1 ? Multipoint({}) : Polyline({});
    made->AddRef();
    *result = made.Get();
    return S_OK;
  }
  HRESULT UnionPolygons(VARIANT_BOOL symmetric, IGeometry* output, LONG count, IGeometry* const* inputs,
                        REFIID) override {
    Call c;
    c.what = "union";
    c.symmetric = symmetric != VARIANT_FALSE;
    c.inputs.assign(inputs, inputs + count);
    c.output = output;
    g_script.calls.push_back(c);
    return g_script.answer;
  }
};

HRESULT Provider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  if (IsEqualGUID(clsid, CLSID_TopologyEngine)) return vxtest::ServeClass<RecordingEngine>(iid, out);
  if (IsEqualGUID(clsid, CLSID_Polygon)) return vxtest::ServeClass<KOVA::Polygon>(iid, out);
  if (IsEqualGUID(clsid, CLSID_Polyline)) return vxtest::ServeClass<KOVA::Polyline>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

class PolycurveSetCells : public ::testing::Test {
 protected:
  void SetUp() override {
    VxRegisterClassProvider(VxModuleFromAddress(reinterpret_cast<const void*>(&Provider)), Provider);
    m_saved = ObGetLocalClassSource();
    ObSetLocalClassSource(&Provider);
    g_script = Script{};
    m_sr.Attach(static_cast<ISpatialReference2*>(new KOVA::UnknownCoordinateSystem(nullptr)));
  }
  void TearDown() override {
    // The thread keeps its roads: the recording engine must not serve the next test.
    vxtest::ForgetThreadRoads();
    ObSetLocalClassSource(m_saved);
    VxUnregisterClassProvider(VxModuleFromAddress(reinterpret_cast<const void*>(&Provider)));
  }
  // Known simple, with the test's spatial reference.
  G Ready(G g) {
    g->putref_SpatialReference(m_sr.Get());
    KOVA::ComPtr<ITopologicalOperator2> topo;
    if (SUCCEEDED(topo.QueryFrom(g.Get()))) topo->put_IsKnownSimple(VARIANT_TRUE);
    return g;
  }
  KOVA::ComPtr<ISpatialReference> m_sr;
  ObClassSourceProc m_saved = nullptr;
};

enum class Set { Intersect, Union, Difference, SymDiff };

HRESULT Apply(Set op, IGeometry* a, IGeometry* b, G& out, LONG d = -1) {
  switch (op) {
    case Set::Intersect:
      return TopologicalDispatch::s_Intersect(a, b, static_cast<kovaGeometryDimension>(d), out.Address());
    case Set::Union: return TopologicalDispatch::s_Union(a, b, out.Address());
    case Set::Difference: return TopologicalDispatch::s_Difference(a, b, out.Address());
    case Set::SymDiff: return TopologicalDispatch::s_SymmetricDifference(a, b, out.Address());
  }
  return E_UNEXPECTED;
}

TEST_F(PolycurveSetCells, EachCellAsksTheEngineInTheCallersOrder) {
  const G pl = Ready(Polyline({{{0, 0}, {2, 2}}})), pl2 = Ready(Polyline({{{0, 2}, {2, 0}}}));
  const G po = Ready(Polygon({Square(0, 0, 2)})), po2 = Ready(Polygon({Square(1, 1, 2)}));
  const G env = Ready(Env(0, 0, 2, 2)), li = Ready(Li({0, 2}, {2, 0}));
  const G ring = Ready(RingOf({Square(1, 1, 2)})), path = Ready(PathOf({{{0, 1}, {3, 1}}}));
  struct Case {
    const char* name;
    Set op;
    G a, b;
    LONG dimension;  // asked of Intersect
    const char* engine;
    LONG option, engineDimension;  // the overlay's; for a union, the option is its symmetric flag
  };
  const std::vector<Case> cases = {
      {"polylines' crossings", Set::Intersect, pl, pl2, 1, "overlay", 17, 1},
      {"polygon and polyline: the lower dimension", Set::Intersect, po, pl, -1, "overlay", 17, 2},
      {"polyline and polygon", Set::Intersect, pl, po, -1, "overlay", 17, 2},
      {"polygons' common boundary", Set::Intersect, po, po2, 2, "overlay", 17, 2},
      {"polygons", Set::Intersect, po, po2, -1, "overlay", 17, 4},
      {"envelope and polygon", Set::Intersect, env, po, 4, "overlay", 17, 4},
      {"segment and polyline", Set::Intersect, li, pl, -1, "overlay", 17, 2},
      {"ring and path", Set::Intersect, ring, path, -1, "overlay", 17, 2},
      {"polyline minus polyline", Set::Difference, pl, pl2, -1, "overlay", 49, -1},
      {"polyline minus polygon", Set::Difference, pl, po, -1, "overlay", 49, -1},
      {"polygon minus polygon", Set::Difference, po, po2, -1, "overlay", 49, -1},
      {"polylines' symmetric difference", Set::SymDiff, pl, pl2, -1, "overlay", 51, -1},
      {"polygons' symmetric difference", Set::SymDiff, po, po2, -1, "union", 1, 0},
      {"polygons' union", Set::Union, po, po2, -1, "union", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_script.calls.clear();
    G out;
    ASSERT_EQ(Apply(c.op, c.a.Get(), c.b.Get(), out, c.dimension), S_OK);
    ASSERT_TRUE(out);
    ASSERT_EQ(g_script.calls.size(), 1u);
    const Call& call = g_script.calls[0];
    EXPECT_EQ(call.what, c.engine);
    if (call.what == "overlay") {
      EXPECT_EQ(call.option, c.option);
      EXPECT_EQ(call.dimension, c.engineDimension);
      EXPECT_EQ(call.a, c.a.Get());
      EXPECT_EQ(call.b, c.b.Get());
    } else {
      EXPECT_EQ(call.symmetric, c.option != 0);
      EXPECT_EQ(call.inputs, (std::vector<IGeometry*>{c.a.Get(), c.b.Get()}));
      EXPECT_EQ(call.output, out.Get());
    }
    KOVA::ComPtr<ISpatialReference> sr;
    out->get_SpatialReference(sr.Address());
    EXPECT_EQ(sr.Get(), m_sr.Get());
  }
}

// The dispatcher's own answers come first: no engine run for pairs the operation does not
// take, for empty operands and for a difference whose operands lie apart.
TEST_F(PolycurveSetCells, TheDispatcherAnswersBeforeTheEngine) {
  const G pl = Ready(Polyline({{{0, 0}, {2, 2}}})), po = Ready(Polygon({Square(0, 0, 2)}));
  const G far = Ready(Polygon({Square(50, 50, 2)})), empty = Ready(Polygon({}));
  struct Case {
    const char* name;
    Set op;
    G a, b;
    LONG dimension;
    HRESULT hr;
    int type;  // of the result
  };
  const std::vector<Case> cases = {
      {"a polygon minus a polyline", Set::Difference, po, pl, -1, VX_E_SET_OPERATION_PAIR, 0},
      {"a polygon and a polyline's symmetric difference", Set::SymDiff, po, pl, -1, VX_E_BAD_VALUE, 0},
      {"a union of two dimensions", Set::Union, po, pl, -1, VX_E_SET_OPERATION_PAIR, 0},
      {"an area asked of a polyline", Set::Intersect, po, pl, 4, VX_E_BAD_VALUE, 0},
      {"apart: a copy of a", Set::Difference, po, far, -1, S_OK, kovaGeometryPolygon},
      {"minus an empty polygon: a copy", Set::Difference, po, empty, -1, S_OK, kovaGeometryPolygon},
      {"with an empty polygon: empty", Set::Intersect, pl, empty, -1, S_OK, kovaGeometryPolyline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_script.calls.clear();
    G out;
    EXPECT_EQ(Apply(c.op, c.a.Get(), c.b.Get(), out, c.dimension), c.hr);
    EXPECT_TRUE(g_script.calls.empty());
    if (c.type) {
      ASSERT_TRUE(out);
      EXPECT_EQ(TypeOf(out.Get()), c.type);
    } else {
      EXPECT_FALSE(out);
    }
  }
}

// A failed overlay is the kernel's failure and hands out nothing; the polygons' unions pass the
// engine's own answer on; an engine that cannot take the input says so.
TEST_F(PolycurveSetCells, FailuresHandOutNothing) {
  const G pl = Ready(Polyline({{{0, 0}, {2, 2}}})), po = Ready(Polygon({Square(0, 0, 2)}));
  const G po2 = Ready(Polygon({Square(1, 1, 2)}));
  struct Case {
    const char* name;
    Set op;
    G a, b;
    HRESULT engine, hr;
  };
  const std::vector<Case> cases = {
      {"intersection", Set::Intersect, po, pl, VX_E_ENGINE_TOPOLOGY, VX_E_KERNEL_FAILURE},
      {"difference", Set::Difference, pl, po, E_FAIL, VX_E_KERNEL_FAILURE},
      {"polylines' symmetric difference", Set::SymDiff, pl, pl, VX_E_SNAP_REFUSED, VX_E_KERNEL_FAILURE},
      {"curves the engine cannot take yet", Set::Intersect, po, po2, E_NOTIMPL, E_NOTIMPL},
      {"polygons' union", Set::Union, po, po2, VX_E_ENGINE_TOPOLOGY, VX_E_ENGINE_TOPOLOGY},
      {"polygons' symmetric difference", Set::SymDiff, po, po2, VX_E_SNAP_REFUSED, VX_E_SNAP_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_script.answer = c.engine;
    G out;
    EXPECT_EQ(Apply(c.op, c.a.Get(), c.b.Get(), out), c.hr);
    EXPECT_FALSE(out);
  }
}

TEST_F(PolycurveSetCells, UnionOfManyPolygonsReadsTheTargetAsAMember) {
  G target = Ready(Polygon({Square(0, 0, 2)}));
  const G other = Ready(Polygon({Square(1, 1, 2)}));
  KOVA::ComPtr<ISpatialReference> own;
  own.Attach(static_cast<ISpatialReference2*>(new KOVA::UnknownCoordinateSystem(nullptr)));
  // The bag gives its members its spatial reference.
  const G members = Bag();
  members->putref_SpatialReference(own.Get());
  KOVA::ComPtr<IGeometryCollection> collection;
  ASSERT_EQ(collection.QueryFrom(members.Get()), S_OK);
  for (const G& g : {other, target}) ASSERT_EQ(collection->AddGeometry(g.Get(), nullptr, nullptr), S_OK);
  KOVA::ComPtr<IEnumGeometry> items;
  ASSERT_EQ(items.QueryFrom(members.Get()), S_OK);
  ASSERT_EQ(TopologicalDispatch::s_ConstructUnion(target.Get(), items.Get()), S_OK);
  ASSERT_EQ(g_script.calls.size(), 1u);
  const Call& call = g_script.calls[0];
  EXPECT_EQ(call.what, "union");
  EXPECT_FALSE(call.symmetric);
  EXPECT_EQ(call.output, target.Get());
  ASSERT_EQ(call.inputs.size(), 2u);
  EXPECT_EQ(call.inputs[0], other.Get());
  // The target was copied before it was emptied for the result.
  EXPECT_NE(call.inputs[1], target.Get());
  // The first member's spatial reference.
  KOVA::ComPtr<ISpatialReference> sr;
  target->get_SpatialReference(sr.Address());
  EXPECT_EQ(sr.Get(), own.Get());

  // A member of another kind: refused, the target as it was, no engine run.
  g_script.calls.clear();
  G polygon = Ready(Polygon({Square(0, 0, 2)}));
  const G mixed = BagOf({other, Ready(Polyline({{{0, 0}, {2, 2}}}))});
  ASSERT_EQ(items.QueryFrom(mixed.Get()), S_OK);
  EXPECT_EQ(TopologicalDispatch::s_ConstructUnion(polygon.Get(), items.Get()), E_INVALIDARG);
  EXPECT_TRUE(g_script.calls.empty());
  EXPECT_FALSE(IsEmpty(polygon.Get()));
  // A failed union empties the target and answers the engine's status.
  g_script.answer = VX_E_ENGINE_TOPOLOGY;
  ASSERT_EQ(items.QueryFrom(BagOf({other}).Get()), S_OK);
  EXPECT_EQ(TopologicalDispatch::s_ConstructUnion(polygon.Get(), items.Get()), VX_E_ENGINE_TOPOLOGY);
}

// Polylines are unioned without the engine's overlay: their paths joined, then planarized by
// the engine's simplification.
TEST_F(PolycurveSetCells, PolylinesJoinTheirPathsAndPlanarize) {
  const G a = Ready(Polyline({{{0, 0}, {2, 2}}})), b = Ready(Polyline({{{0, 2}, {2, 0}}, {{5, 5}, {6, 6}}}));
  G out;
  ASSERT_EQ(TopologicalDispatch::s_Union(a.Get(), b.Get(), out.Address()), S_OK);
  ASSERT_EQ(g_script.calls.size(), 1u);
  EXPECT_EQ(g_script.calls[0].what, "simplify");
  KOVA::ComPtr<IGeometryCollection> parts;
  ASSERT_EQ(parts.QueryFrom(out.Get()), S_OK);
  LONG n = 0;
  parts->get_GeometryCount(&n);
  EXPECT_EQ(n, 3);
}

}  // namespace
}  // namespace vxtest::operators::polycurve_cells

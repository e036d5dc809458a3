// The chain: its steps and their checks, directions, ends, copies and comparison, and the
// point transformation with its one longitude window, against the steps applied by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "qv/qv.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "support/ErrorRecord.h"
#include "vexa/results.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xmlobjects.h"
#include "CompositeFakeSteps.h"

using KOVA::ComPtr;
using KOVA::CompositeGeoTransformation;
using KOVA::GeoTransformation;
using KOVA::GetGlobals;
using KOVA::NumericConstants;
using KOVA::ThreadGlobals;
using KOVA::VX_MSG_COMPOSITE_FOREIGN_STEP;
using KOVA::VX_MSG_COMPOSITE_FULL;
using KOVA::VX_MSG_COMPOSITE_INDEX;
using KOVA::VX_MSG_COMPOSITE_NESTED;
using KOVA::VX_MSG_COMPOSITE_NOT_COMPOSITE;
using KOVA::VX_MSG_NOT_IMPLEMENTED;
using KOVA::c_xml_element_Count;
using KOVA::c_xml_element_Direction;
using KOVA::c_xml_element_Name;
using KOVA::c_xml_element_XForm;
using KOVA::c_xml_ns_kova;
using KOVA::vxMessageText;

namespace {

using vxtest::spatialref::ShiftStep;
using vxtest::spatialref::StepCall;

// Attach takes over the reference that came with new, so the chain goes away with the last ComPtr
// to it.
ComPtr<ICompositeGeoTransformation> NewChain() {
  ComPtr<ICompositeGeoTransformation> c;
  c.Attach(static_cast<ICompositeGeoTransformation*>(new CompositeGeoTransformation(nullptr)));
  return c;
}

std::wstring RecordText() { return vxtest::ErrorDescription(); }

class Composite : public vxtest::spatialref::WithEnvironment {
 protected:
  // The base class has to run first, because Gcs creates the systems in the environment it sets
  // up. Three separate systems let the tests tell the ends of a chain apart by object.
  void SetUp() override {
    WithEnvironment::SetUp();
    A = Gcs(4326);
    B = Gcs(4267);
    C = Gcs(4269);
  }
  ComPtr<IGeographicCoordinateSystem> A, B, C;
};

// One object can hand out different addresses for its different interfaces. COM promises a stable
// pointer only for IUnknown, so both sides are asked for that one before they are compared.
bool SameObject(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> x, y;
  x.QueryFrom(a);
  y.QueryFrom(b);
  return x.Get() == y.Get();
}

// Refusals differ by kind: a null step is E_POINTER and its message is not checked here, while a
// chain inside a chain and an outside object are E_INVALIDARG, each with its own message.
TEST_F(Composite, AddRefusesWhatCannotBeAStep) {
  auto chain = NewChain();
  vxtest::spatialref::ForeignStep foreign;
  auto nested = NewChain();
  struct Case {
    const char* what;
    IGeoTransformation* step;
    HRESULT hr;
    unsigned short message;
  } cases[] = {
      {"null", nullptr, E_POINTER, 0},
      {"a chain", nested.Get(), E_INVALIDARG, VX_MSG_COMPOSITE_NESTED},
      {"an outside object", &foreign, E_INVALIDARG, VX_MSG_COMPOSITE_FOREIGN_STEP},
  };
  for (const Case& c : cases) {
    // Clearing the record first makes sure that the text read below comes from this call and not
    // from the case before.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), c.step), c.hr) << c.what;
    if (c.message) {
      EXPECT_EQ(RecordText(), vxMessageText(c.message)) << c.what;
    }
  }
  // Starting at -1 shows that get_Count really writes the 0.
  LONG n = -1;
  chain->get_Count(&n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(foreign.m_refs, 1u);  // no reference kept by a refusal
}

TEST_F(Composite, AChainHoldsAtMost32767Steps) {
  auto chain = NewChain();
  auto step = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  // The same step object may be added again and again, and each entry holds a reference to it.
  // Directions alternate: even entries are stored as 0, odd ones as 1.
  for (int i = 0; i < CompositeGeoTransformation::c_maxSteps; ++i)
    ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(i & 1), step.Get()), S_OK) << i;
  // One step more than c_maxSteps is refused with a record, and the count read below shows that
  // the full chain stays as it is.
  EXPECT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), step.Get()), E_INVALIDARG);
  EXPECT_EQ(RecordText(), vxMessageText(VX_MSG_COMPOSITE_FULL));
  LONG n = 0;
  chain->get_Count(&n);
  EXPECT_EQ(n, 32767);
  EXPECT_EQ(chain->SetEmpty(), S_OK);
  chain->get_Count(&n);
  EXPECT_EQ(n, 0);
  // Every reference the chain took went back.
  EXPECT_EQ(step->AddRef(), 2u);
  step->Release();
}

TEST_F(Composite, IndexesOutsideTheChainAreRefused) {
  auto chain = NewChain();
  auto step = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(1), step.Get()), S_OK);
  // With one step in the chain only index 0 is valid. The value 1 checks the bound itself, where
  // an index equal to the count must already be refused.
  for (LONG index : {-1, 1, 1000}) {
    ComPtr<IGeoTransformation> t;
    kovaTransformDirection d = kovaTransformForward;
    EXPECT_EQ(chain->get_GeoTransformation(index, t.Address()), E_INVALIDARG) << index;
    EXPECT_EQ(RecordText(), vxMessageText(VX_MSG_COMPOSITE_INDEX));
    EXPECT_EQ(chain->get_TransformationDirection(index, &d), E_INVALIDARG) << index;
    // A refused call leaves the caller's direction as it was set.
    EXPECT_EQ(d, kovaTransformForward);
  }
  ComPtr<IGeoTransformation> t;
  kovaTransformDirection d{};
  ASSERT_EQ(chain->get_GeoTransformation(0, t.Address()), S_OK);
  EXPECT_TRUE(SameObject(t.Get(), step.Get()));
  ASSERT_EQ(chain->get_TransformationDirection(0, &d), S_OK);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(chain->get_Count(nullptr), E_POINTER);
}

// A->B stored forward and C->B stored reverse: the chain runs A->B->C forward, and C->B->A
// with the second step applied forward first when run in reverse.
TEST_F(Composite, DirectionsOfTheChainAndItsSteps) {
  // Both steps write to one log, so it shows their order relative to each other. It is declared
  // before them because they keep a plain pointer to it.
  std::vector<StepCall> log;
  auto ab = ShiftStep::Make(1, 0.5, 0.25, A.Get(), B.Get(), &log);
  auto cb = ShiftStep::Make(2, 2.0, -1.0, C.Get(), B.Get(), &log);
  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(1), cb.Get()), S_OK);

  ComPtr<ISpatialReference> from, to;
  // The second step is stored in reverse, so the end of the chain is that step's from system, C,
  // and not its to system, B.
  ASSERT_EQ(chain->GetSpatialReferences(from.Address(), to.Address()), S_OK);
  EXPECT_TRUE(SameObject(from.Get(), A.Get()));
  EXPECT_TRUE(SameObject(to.Get(), C.Get()));
  ComPtr<IGeoTransformationImpl> impl;
  ASSERT_EQ(impl.QueryFrom(chain.Get()), S_OK);
  ComPtr<IGeographicCoordinateSystem> g1, g2;
  // The library's internal interface must name the same ends as the public one.
  ASSERT_EQ(impl->GetGCSs(g1.Address(), g2.Address()), S_OK);
  EXPECT_TRUE(SameObject(g1.Get(), A.Get()));
  EXPECT_TRUE(SameObject(g2.Get(), C.Get()));

  // Running the chain in reverse takes the steps from last to first and flips each stored
  // direction. For the point (10, 20), forward gives (10.5, 20.25) after step 1 and (8.5, 21.25)
  // after step 2 run in reverse. Reverse gives (12, 19) after step 2 run forward and (11.5, 18.75)
  // after step 1 run in reverse.
  struct Case {
    kovaTransformDirection direction;
    std::vector<StepCall> calls;  // the steps as they must run
  } cases[] = {
      {static_cast<kovaTransformDirection>(0), {{1, static_cast<kovaTransformDirection>(0), false}, {2, static_cast<kovaTransformDirection>(1), false}}},
      {static_cast<kovaTransformDirection>(1), {{2, static_cast<kovaTransformDirection>(0), false}, {1, static_cast<kovaTransformDirection>(1), false}}},
  };
  for (const Case& c : cases) {
    std::vector<double> in = {10, 20, -30.5, 45, 100, -60};
    // The same steps applied by hand, in the order and directions the case names.
    std::vector<double> expected = in;
    for (const StepCall& s : c.calls) {
      IGeoTransformation* step = s.id == 1 ? ab.Get() : cb.Get();
      ASSERT_EQ(step->TransformPointsFF(s.direction, 3, expected.data(), expected.data()), S_OK);
    }
    // The steps run by hand above have written to the same log, so it is emptied before the chain
    // runs; otherwise the size check below would count their calls too.
    log.clear();
    std::vector<double> out(6, 0.0);
    ASSERT_EQ(chain->TransformPointsFF(c.direction, 3, in.data(), out.data()), S_OK);
    ASSERT_EQ(log.size(), c.calls.size());
    // The ids and directions are compared with the case, but side keeping is checked on its own:
    // the chain switches it off in the steps while they run, because it looks after the side
    // itself over the whole run.
    for (size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(log[i].id, c.calls[i].id) << c.direction;
      EXPECT_EQ(log[i].direction, c.calls[i].direction) << c.direction;
      EXPECT_FALSE(log[i].sideKeeping) << "a step runs with its side keeping off";
    }
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << c.direction << " " << i;
    EXPECT_EQ(in[0], 10.0);  // the input is not touched
  }
  // The steps' own switches are back on.
  EXPECT_TRUE(ShiftStep::Of(ab.Get())->SideKeeping());
  EXPECT_TRUE(ShiftStep::Of(cb.Get())->SideKeeping());
}

// Without steps there is nothing to shift, so the points are copied as they are, and asking for
// the ends succeeds with two null pointers. The arguments are still checked: a negative count is
// E_INVALIDARG and a null input array with a count of 1 is E_POINTER.
TEST_F(Composite, AnEmptyChainCopiesThePointsAndHasNoEnds) {
  auto chain = NewChain();
  double in[4] = {1, 2, 3, 4}, out[4] = {0, 0, 0, 0};
  EXPECT_EQ(chain->TransformPointsFF(static_cast<kovaTransformDirection>(0), 2, in, out), S_OK);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], in[i]);
  ComPtr<ISpatialReference> from, to;
  EXPECT_EQ(chain->GetSpatialReferences(from.Address(), to.Address()), S_OK);
  EXPECT_FALSE(from);
  EXPECT_FALSE(to);
  EXPECT_EQ(chain->TransformPointsFF(static_cast<kovaTransformDirection>(0), -1, in, out), E_INVALIDARG);
  EXPECT_EQ(chain->TransformPointsFF(static_cast<kovaTransformDirection>(0), 1, nullptr, out), E_POINTER);
}

// The window over the whole chain: a left longitude of 0 centres it on 180, so a point that
// leaves the steps at -170 comes back at 190. A window the chain set for itself (the thread's
// value was unset) is unset again when it returns.
TEST_F(Composite, OneLongitudeWindowOverTheChain) {
  auto ab = ShiftStep::Make(1, -5, 0, A.Get(), B.Get());
  auto bc = ShiftStep::Make(2, -5, 0, B.Get(), C.Get());
  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), bc.Get()), S_OK);
  ThreadGlobals* g = GetGlobals();

  struct Case {
    const char* what;
    double shift;  // the thread's left longitude before the call
    double in, out;
    double after;  // the thread's value afterwards
  } cases[] = {
      {"window 0..360", 0.0, -160.0, 190.0, 0.0},
      {"window 0..360, east", 0.0, 200.0, 190.0, 0.0},
      {"window of the source system", NumericConstants::TheNaN, -160.0, -170.0, NumericConstants::TheNaN},
  };
  for (const Case& c : cases) {
    // Set anew for each case, because the value is the thread's and would carry over from one case
    // to the next.
    g->projectionLongitudeShift = c.shift;
    double p[2] = {c.in, 10};
    ASSERT_EQ(chain->TransformPointsFF(static_cast<kovaTransformDirection>(0), 1, p, p), S_OK) << c.what;
    EXPECT_DOUBLE_EQ(p[0], c.out) << c.what;
    EXPECT_DOUBLE_EQ(p[1], 10.0) << c.what;
    // NaN is not equal to itself, so an unset value needs isnan instead of a comparison.
    if (std::isnan(c.after))
      EXPECT_TRUE(std::isnan(g->projectionLongitudeShift)) << c.what;
    else
      EXPECT_EQ(g->projectionLongitudeShift, c.after) << c.what;
  }
}

// A step that wraps longitudes into [-180, 180) sends a point near the antimeridian to the
// other side; with side keeping (a step had it on) the point keeps the side it started on.
TEST_F(Composite, SideKeepingOverTheChain) {
  auto ab = ShiftStep::Make(1, 10, 0, A.Get(), B.Get());
  ShiftStep::Of(ab.Get())->m_wrap = true;
  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  struct Case {
    bool keep;
    double in, out;
  } cases[] = {
      {true, 175, 185}, {false, 175, -175}, {true, 20, 30}, {true, -175, -165},
  };
  for (const Case& c : cases) {
    // The switch is set on the step, not on the chain: the chain takes the setting from its step
    // before turning it off for the run.
    ShiftStep::Of(ab.Get())->SetSideKeeping(c.keep);
    double p[2] = {c.in, 0};
    ASSERT_EQ(chain->TransformPointsFF(static_cast<kovaTransformDirection>(0), 1, p, p), S_OK);
    EXPECT_DOUBLE_EQ(p[0], c.out) << c.keep << " " << c.in;
  }
}

// The first step succeeds and the second refuses, so the chain already holds half-finished points
// when it fails. The caller passes one array as input and output, and it must still hold the old
// values.
TEST_F(Composite, AFailingStepLeavesThePointsAndTheThreadAsTheyWere) {
  auto ab = ShiftStep::Make(1, 1, 1, A.Get(), B.Get());
  auto bc = ShiftStep::Make(2, 1, 1, B.Get(), C.Get());
  ShiftStep::Of(bc.Get())->m_fail = true;
  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), bc.Get()), S_OK);
  double p[4] = {1, 2, 3, 4};
  EXPECT_EQ(chain->TransformPointsFF(static_cast<kovaTransformDirection>(0), 2, p, p), E_FAIL);
  // The failing step's own record reaches the caller, not a general one from the chain.
  EXPECT_EQ(RecordText(), L"grid missing");
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[3], 4.0);
  // The failure path has to clean up as the normal one does: the window the chain set for the
  // thread is unset again, and the step's side keeping is back on.
  EXPECT_TRUE(std::isnan(GetGlobals()->projectionLongitudeShift));
  EXPECT_TRUE(ShiftStep::Of(bc.Get())->SideKeeping());
}

// A one-dimensional array with lower bound 0; the caller destroys it.
SAFEARRAY* Vector(VARTYPE vt, ULONG n) { return SafeArrayCreateVector(vt, 0, n); }

TEST_F(Composite, ArrayFormsCheckTheirArrays) {
  auto ab = ShiftStep::Make(1, 1, 2, A.Get(), B.Get());
  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  ComPtr<ITransformationGEN> gen;
  ASSERT_EQ(gen.QueryFrom(chain.Get()), S_OK);
  // Two by two makes four doubles, as many as in the good array, so only the number of dimensions
  // can be the reason for the refusal.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  SAFEARRAY* square = SafeArrayCreate(VT_R8, 2, bounds);
  SAFEARRAY* four = Vector(VT_R8, 4);
  SAFEARRAY* two = Vector(VT_R8, 2);
  SAFEARRAY* ints = Vector(VT_I4, 4);
  SAFEARRAY* none = nullptr;
  // The arrays are passed by pointer to pointer, so there are two kinds of null to check: no
  // pointer at all, and a pointer to an array that does not exist. Both are E_POINTER, while an
  // array of the wrong shape, length or element type is E_INVALIDARG.
  struct Case {
    const char* what;
    SAFEARRAY** in;
    SAFEARRAY** out;
    HRESULT hr;
  } cases[] = {
      {"null pointer", nullptr, &four, E_POINTER},
      {"null array", &none, &four, E_POINTER},
      {"two dimensions", &square, &four, E_INVALIDARG},
      {"input longer than output", &four, &two, E_INVALIDARG},
      {"integers", &ints, &four, E_INVALIDARG},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gen->TransformPointsFF(static_cast<kovaTransformDirection>(0), c.in, c.out), c.hr) << c.what;
  // Of the array forms tried here, only floating-point points are carried out; measures and
  // integer points answer E_NOTIMPL even for well-formed arrays.
  EXPECT_EQ(gen->TransformMeasuresFF(static_cast<kovaTransformDirection>(0), &four, &four), E_NOTIMPL);
  EXPECT_EQ(gen->TransformPointsII(static_cast<kovaTransformDirection>(0), &ints, &ints), E_NOTIMPL);

  double* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(four, reinterpret_cast<void**>(&data)), S_OK);
  // No count is passed, so the array's four doubles are taken as two points, (10, 20) and (30,
  // 40). The shift of (1, 2) makes them (11, 22) and (31, 42).
  data[0] = 10, data[1] = 20, data[2] = 30, data[3] = 40;
  SafeArrayUnaccessData(four);
  SAFEARRAY* result = Vector(VT_R8, 4);
  ASSERT_EQ(gen->TransformPointsFF(static_cast<kovaTransformDirection>(0), &four, &result), S_OK);
  ASSERT_EQ(SafeArrayAccessData(result, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(data[0], 11.0);
  EXPECT_EQ(data[1], 22.0);
  EXPECT_EQ(data[2], 31.0);
  EXPECT_EQ(data[3], 42.0);
  // The data has to be released before the array is destroyed, since SafeArrayDestroy refuses an
  // array that is still locked.
  SafeArrayUnaccessData(result);
  for (SAFEARRAY* a : {square, four, two, ints, result}) SafeArrayDestroy(a);
}

// A clone is deep: it gets copies of the steps and of the name. Assign copies the steps into an
// existing chain and leaves that chain's name alone.
TEST_F(Composite, ClonesAreIndependentAndAssignKeepsTheName) {
  auto ab = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(1), ab.Get()), S_OK);
  BSTR name = SysAllocString(L"first");
  chain->put_Name(name);
  // The string is freed right after the call, so the name read back later has to be a copy of the
  // chain's own.
  SysFreeString(name);
  ComPtr<IClone> source, copy;
  ASSERT_EQ(source.QueryFrom(chain.Get()), S_OK);
  ASSERT_EQ(source->Clone(copy.Address()), S_OK);
  ComPtr<ICompositeGeoTransformation> clone;
  ASSERT_EQ(clone.QueryFrom(copy.Get()), S_OK);
  ComPtr<IGeoTransformation> cloneStep;
  ASSERT_EQ(clone->get_GeoTransformation(0, cloneStep.Address()), S_OK);
  EXPECT_FALSE(SameObject(cloneStep.Get(), ab.Get()));
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(source->IsEqual(copy.Get(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  // A change of the clone's step does not reach the chain it came from.
  ShiftStep::Of(cloneStep.Get())->m_dx = 9;
  EXPECT_EQ(ShiftStep::Of(ab.Get())->m_dx, 1.0);
  EXPECT_EQ(source->IsEqual(copy.Get(), &eq), S_FALSE);
  BSTR got = nullptr;
  clone->get_Name(&got);
  EXPECT_EQ(vxtest::spatialref::Text(got), L"first");
  SysFreeString(got);

  // Assign takes the steps, keeps the target's name.
  auto target = NewChain();
  name = SysAllocString(L"target");
  target->put_Name(name);
  SysFreeString(name);
  ComPtr<IClone> t;
  ASSERT_EQ(t.QueryFrom(target.Get()), S_OK);
  ASSERT_EQ(t->Assign(copy.Get()), S_OK);
  LONG n = 0;
  target->get_Count(&n);
  EXPECT_EQ(n, 1);
  target->get_Name(&got);
  EXPECT_EQ(vxtest::spatialref::Text(got), L"target");
  SysFreeString(got);
  // The names are "target" and "first" at this point, so a name plays no part in equality.
  EXPECT_EQ(t->IsEqual(copy.Get(), &eq), S_OK);

  // Refusals leave the target as it was.
  ComPtr<IClone> notAChain;
  // A step answers IClone as well, so the interface alone does not prove that the source is a
  // chain; Assign has to look at the object behind it.
  ASSERT_EQ(notAChain.QueryFrom(ab.Get()), S_OK);
  EXPECT_EQ(t->Assign(nullptr), E_POINTER);
  EXPECT_EQ(t->Assign(notAChain.Get()), E_INVALIDARG);
  EXPECT_EQ(RecordText(), vxMessageText(VX_MSG_COMPOSITE_NOT_COMPOSITE));
  target->get_Count(&n);
  EXPECT_EQ(n, 1);
  // Assigning a chain to itself keeps it whole.
  EXPECT_EQ(t->Assign(t.Get()), S_OK);
  target->get_Count(&n);
  EXPECT_EQ(n, 1);
}

TEST_F(Composite, EqualityAndIdentity) {
  auto ab = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  // A second object with the same shift as ab shows that steps are compared by value and not by
  // address.
  auto ab2 = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  auto bc = ShiftStep::Make(2, 3, 0, B.Get(), C.Get());
  // The local pointer c ends with the lambda; the returned IClone holds its own reference and
  // keeps the chain alive.
  auto make = [&](std::vector<std::pair<int, IGeoTransformation*>> steps) {
    auto c = NewChain();
    for (auto& s : steps) EXPECT_EQ(c->Add(static_cast<kovaTransformDirection>(s.first), s.second), S_OK);
    ComPtr<IClone> out;
    out.QueryFrom(c.Get());
    return out;
  };
  // Equality needs the same number of steps, with equal steps and equal directions at each place.
  // Two empty chains are the exception: they compare as S_FALSE.
  struct Case {
    const char* what;
    ComPtr<IClone> a, b;
    HRESULT hr;
  } cases[] = {
      {"equal steps", make({{0, ab.Get()}, {1, bc.Get()}}), make({{0, ab2.Get()}, {1, bc.Get()}}), S_OK},
      {"a direction differs", make({{0, ab.Get()}, {1, bc.Get()}}), make({{0, ab2.Get()}, {0, bc.Get()}}), S_FALSE},
      {"a step differs", make({{0, ab.Get()}}), make({{0, bc.Get()}}), S_FALSE},
      {"counts differ", make({{0, ab.Get()}}), make({{0, ab.Get()}, {0, ab.Get()}}), S_FALSE},
      {"both empty", make({}), make({}), S_FALSE},
  };
  for (const Case& c : cases) {
    // Preset to true, so each S_FALSE case has to write the false itself.
    VARIANT_BOOL eq = VARIANT_TRUE;
    EXPECT_EQ(c.a->IsEqual(c.b.Get(), &eq), c.hr) << c.what;
    EXPECT_EQ(eq, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
  }
  ComPtr<IClone> step;
  step.QueryFrom(ab.Get());
  VARIANT_BOOL eq = VARIANT_TRUE;
  // An object that is not a chain is simply unequal, whereas Assign refuses it as an error. A null
  // argument is an error in both.
  EXPECT_EQ(cases[0].a->IsEqual(step.Get(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(cases[0].a->IsEqual(nullptr, &eq), E_POINTER);

  VARIANT_BOOL same = VARIANT_FALSE;
  // Identity asks for the same object: chains a and b of the first case are equal, yet not
  // identical. The out value may be null, and the return code then carries the answer alone.
  EXPECT_EQ(cases[0].a->IsIdentical(cases[0].a.Get(), &same), S_OK);
  EXPECT_EQ(same, VARIANT_TRUE);
  EXPECT_EQ(cases[0].a->IsIdentical(cases[0].b.Get(), &same), S_FALSE);
  EXPECT_EQ(same, VARIANT_FALSE);
  EXPECT_EQ(cases[0].a->IsIdentical(cases[0].a.Get(), nullptr), S_OK);
}

TEST_F(Composite, EmptyingKeepsTheNameAndTheChainAcceptsStepsAgain) {
  auto ab = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  auto chain = NewChain();
  BSTR name = SysAllocString(L"kept");
  chain->put_Name(name);
  SysFreeString(name);
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  // SetEmpty drops the steps only; the name stays and the chain can be filled again.
  ASSERT_EQ(chain->SetEmpty(), S_OK);
  LONG n = -1;
  chain->get_Count(&n);
  EXPECT_EQ(n, 0);
  BSTR got = nullptr;
  chain->get_Name(&got);
  EXPECT_EQ(vxtest::spatialref::Text(got), L"kept");
  SysFreeString(got);
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), ab.Get()), S_OK);
  chain->get_Count(&n);
  EXPECT_EQ(n, 1);
  // The ends of a chain follow from its steps, so they cannot be set from outside.
  EXPECT_EQ(chain->PutSpatialReferences(A.Get(), B.Get()), E_NOTIMPL);
  EXPECT_EQ(RecordText(), vxMessageText(VX_MSG_NOT_IMPLEMENTED));
}

// A step of the library whose XML form cannot be written: its Serialize refuses with a record.
class RefusingStep : public ShiftStep {
 public:
  using ShiftStep::ShiftStep;
  // ShiftStep does not list IXMLSerialize, so it has to be answered here for the chain to reach
  // the Serialize below. Everything else goes on to ShiftStep.
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IXMLSerialize)) {
      *out = static_cast<IXMLSerialize*>(this);
      InternalAddRef();
      return S_OK;
    }
    return ShiftStep::InternalQueryInterface(iid, out);
  }
  // Error files the text in the thread's error record and returns the given code, so the caller
  // can check both.
  HRESULT Serialize(IXMLSerializeData*) override {
    return Error(VX_E_BAD_VALUE, L"this step has no XML form", 0, IID_IXMLSerialize);
  }
};

// The chain's element written through the library's own data object.
HRESULT SerializeChain(ICompositeGeoTransformation* chain, KOVA::vxxml::DataElement& element) {
  auto context = std::make_shared<KOVA::vxxml::DataContext>();
  context->documentNamespace = c_xml_ns_kova;
  auto* data = new KOVA::vxxml::XMLSerializeData(context, &element, true, 0);
  ComPtr<IXMLSerialize> serialize;
  serialize.QueryFrom(chain);
  HRESULT hr = serialize->Serialize(data);
  data->Release();
  return hr;
}

TEST_F(Composite, XmlReportsAStepThatCannotBeWritten) {
  ComPtr<IGeoTransformation> good;
  // A real library transformation is used here because a plain ShiftStep does not offer the XML
  // interface.
  good.Attach(static_cast<IGridTransformation*>(new GeoTransformation(qv_factory_geogtran(1170))));
  // The reference that came with new is taken over by the Attach below.
  auto* refusing = new RefusingStep(2, 1, 0, A.Get(), B.Get());
  ComPtr<IGeoTransformation> bad;
  bad.Attach(static_cast<IGridTransformation*>(refusing));

  auto chain = NewChain();
  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(0), good.Get()), S_OK);
  KOVA::vxxml::DataElement written;
  ASSERT_EQ(SerializeChain(chain.Get(), written), S_OK);
  std::vector<std::wstring> names;
  for (const auto& c : written.children) names.push_back(c->name);
  // The name and the count come first, followed by a direction and a transformation for the one
  // step.
  EXPECT_EQ(names, (std::vector<std::wstring>{c_xml_element_Name, c_xml_element_Count, c_xml_element_Direction,
                                              c_xml_element_XForm}));

  ASSERT_EQ(chain->Add(static_cast<kovaTransformDirection>(1), bad.Get()), S_OK);
  // A new element, so that the children of the first write do not mix with those of the refused
  // one.
  KOVA::vxxml::DataElement refused;
  SetErrorInfo(0, nullptr);
  // The step's own code and text come through the chain unchanged. The chain was written without
  // trouble before this step was added, so the refusal is due to that step.
  EXPECT_EQ(SerializeChain(chain.Get(), refused), VX_E_BAD_VALUE);
  EXPECT_EQ(RecordText(), L"this step has no XML form");
}

}  // namespace

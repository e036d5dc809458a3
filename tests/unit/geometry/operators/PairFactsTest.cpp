// The dispatchers read the library's own geometries through one private call and any other
// geometry through its public interfaces: both roads must give the same answers, codes and
// error records. A veiled geometry forwards everything to one of ours but the private call, so
// each case is asked of the plain pair, of the pair veiled, and of each mixed order.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "environment/GeometryEnvironment.h"
#include "framework/ResultCodes.h"
#include "geometry/core/PairFacts.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/RelationalDispatch.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"

using KOVA::DistanceDispatch;
using KOVA::RelationalDispatch;
using namespace vxtest::operators;

namespace {

// Another maker's geometry as far as the dispatchers can tell: its own IGeometry3 over one of
// ours, every other interface the inner object's.
class Veiled final : public IGeometry3 {
 public:
  // Takes one reference through m_inner and a second through IGeometry3. The query's code is not
  // kept: a null m_inner3 is what later says that the inner geometry has no such interface.
  explicit Veiled(IGeometry* inner) : m_inner(inner) {
    m_inner->AddRef();
    m_inner->QueryInterface(IID_IGeometry3, reinterpret_cast<void**>(&m_inner3));
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // Refused before anything is forwarded. If this query reached the inner object, the private
    // call would be found and a veiled pair would take the same road as the plain one.
    if (IsEqualGUID(iid, KOVA::IID_IKOVAPairFacts)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // The extent record only where the inner geometry keeps one (segments do not).
    const bool record = m_inner3 && (IsEqualGUID(iid, IID_IGeometry2) || IsEqualGUID(iid, IID_IGeometry3));
    // IUnknown has to be answered by the wrapper, or its COM identity would be the inner object's.
    // When m_inner3 is null, a query for IGeometry2 or IGeometry3 falls through to the inner
    // object instead.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGeometry) || record) {
      *out = static_cast<IGeometry3*>(this);
      AddRef();
      return S_OK;
    }
    // What comes back here is the inner object's own interface, so its references are not counted
    // on the wrapper, and queries made through it no longer pass the refusal above.
    return m_inner->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override {
    // The new count is kept in a local, because m_count is gone once the object has deleted
    // itself.
    const ULONG n = --m_count;
    if (n == 0) delete this;
    return n;
  }
  // The forwarders hand back the inner object's code and output untouched, so a difference between
  // two roads comes from how the dispatcher reads a geometry and not from the wrapper.
  HRESULT get_GeometryType(kovaGeometryType* t) override { return m_inner->get_GeometryType(t); }
  HRESULT get_Dimension(kovaGeometryDimension* d) override { return m_inner->get_Dimension(d); }
  HRESULT get_SpatialReference(ISpatialReference** sr) override { return m_inner->get_SpatialReference(sr); }
  HRESULT putref_SpatialReference(ISpatialReference* sr) override { return m_inner->putref_SpatialReference(sr); }
  HRESULT get_IsEmpty(VARIANT_BOOL* e) override { return m_inner->get_IsEmpty(e); }
  HRESULT SetEmpty() override { return m_inner->SetEmpty(); }
  HRESULT QueryEnvelope(IEnvelope* e) override { return m_inner->QueryEnvelope(e); }
  HRESULT get_Envelope(IEnvelope** e) override { return m_inner->get_Envelope(e); }
  HRESULT Project(ISpatialReference* sr) override { return m_inner->Project(sr); }
  HRESULT SnapToSpatialReference() override { return m_inner->SnapToSpatialReference(); }
  HRESULT GeoNormalize() override { return m_inner->GeoNormalize(); }
  HRESULT GeoNormalizeFromLongitude(double l) override { return m_inner->GeoNormalizeFromLongitude(l); }
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection d, IUnknown* t, VARIANT_BOOL a, double l,
                    double v) override {
    // Uses m_inner3 without a null test: callers get here by the IGeometry2 or IGeometry3 face,
    // which QueryInterface gives out just when m_inner3 is set.
    return m_inner3->ProjectEx(sr, d, t, a, l, v);
  }
  HRESULT QueryWKSEnvelope(WKSEnvelope* e) override { return m_inner3->QueryWKSEnvelope(e); }

 private:
  // Private, so the object can live on the heap only and ends through Release. Gives back both
  // references taken in the constructor.
  ~Veiled() {
    if (m_inner3) m_inner3->Release();
    m_inner->Release();
  }
  IGeometry* m_inner;
  IGeometry3* m_inner3 = nullptr;
  // Starts at 1 for the creator, who must take the pointer over with Attach; a further AddRef
  // would leak the object.
  std::atomic<ULONG> m_count{1};
};

// One of our points aggregated by an object of another maker: its interfaces are the point's own
// (their vtables ours), its identity the outer object's, so it is read through its interfaces.
class Aggregate final : public IUnknown {
 public:
  // Passing this as the outer unknown makes the point's ordinary interfaces send their AddRef,
  // Release and QueryInterface here.
  Aggregate() : m_inner(new KOVA::Point(static_cast<IUnknown*>(this))) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // IUnknown is the one interface answered by the outer object itself, which gives the pair its
    // foreign identity.
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    // Must go to the non-delegating unknown: a query through one of the point's ordinary
    // interfaces would come straight back to this method and never end.
    return m_inner->NonDelegatingUnknown()->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override {
    const ULONG n = --m_count;
    if (n == 0) delete this;
    return n;
  }

 private:
  // Released by the non-delegating unknown, which holds the point's own count. An ordinary Release
  // would land on this object's count while it is being destroyed.
  ~Aggregate() { m_inner->NonDelegatingUnknown()->Release(); }
  KOVA::Point* m_inner;
  std::atomic<ULONG> m_count{1};
};

// A failing type call counts as no point, so the geometry is then used as it is.
bool IsPoint(const G& g) {
  kovaGeometryType type = kovaGeometryNull;
  return g->get_GeometryType(&type) == S_OK && type == kovaGeometryPoint;
}

// An aggregated copy of the point g; g itself when it is no point.
G Aggregated(const G& g) {
  // For other kinds the aggregated road simply repeats the plain one, which lets the callers treat
  // all cases alike.
  if (!IsPoint(g)) return g;
  ComPtr<IUnknown> outer;
  outer.Attach(new Aggregate());
  ComPtr<IClone> copy;
  // The query reaches the inner point through the outer object, so Assign fills the aggregated
  // point from g and leaves g itself unchanged.
  EXPECT_EQ(copy.QueryFrom(outer.Get()), S_OK);
  ComPtr<IClone> source;
  EXPECT_EQ(source.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(copy->Assign(source.Get()), S_OK);
  G out;
  // This reference is counted on the outer object, so the returned pointer keeps both the
  // aggregate and its point alive after the local holders are gone.
  EXPECT_EQ(out.QueryFrom(outer.Get()), S_OK);
  return out;
}

// The wrapper holds its own reference to the geometry and shares it instead of copying: a later
// change to g shows through the veil.
G Veil(const G& g) {
  G v;
  v.Attach(new Veiled(g.Get()));
  return v;
}

// Changes the object in place. G is a pointer, so taking it by value copies no geometry, and a
// caller may ignore the return value and still find the reference set.
G WithReference(G g, ISpatialReference* sr) {
  EXPECT_EQ(g->putref_SpatialReference(sr), S_OK);
  return g;
}

// Failure traces print these by number in declaration order, from 0 for Disjoint to 7 for
// Distance3D; operation 3, for example, is Touches.
enum class Op { Disjoint, Disjoint3D, Contains, Touches, Overlaps, Crosses, Distance, Distance3D };

// What one call gives back: its code, its answer and the thread's record.
struct Outcome {
  // The value holds either kind of answer as a double: a distance, or a truth value with
  // VARIANT_TRUE as -1 and VARIANT_FALSE as 0.
  HRESULT hr;
  double value;
  std::wstring record;
};

Outcome Ask(Op op, IGeometry* a, IGeometry* b) {
  // Clears the thread's error record first, so that a description read after the call cannot stem
  // from an earlier one.
  SetErrorInfo(0, nullptr);
  // The starting values are no valid answers: 7 is neither VARIANT_TRUE nor VARIANT_FALSE, and no
  // distance is -1. An output that a call leaves unwritten thus shows up in the comparison.
  VARIANT_BOOL r = 7;
  double d = -1;
  HRESULT hr = E_UNEXPECTED;
  switch (op) {
    case Op::Disjoint: hr = RelationalDispatch::s_BasicDisjoint(a, b, &r, false); break;
    case Op::Disjoint3D: hr = RelationalDispatch::s_BasicDisjoint(a, b, &r, true); break;
    case Op::Contains: hr = RelationalDispatch::s_Contains(a, b, &r); break;
    case Op::Touches: hr = RelationalDispatch::s_Touches(a, b, &r); break;
    case Op::Overlaps: hr = RelationalDispatch::s_Overlaps(a, b, &r); break;
    case Op::Crosses: hr = RelationalDispatch::s_Crosses(a, b, &r); break;
    case Op::Distance: hr = DistanceDispatch::s_BasicReturnDistance(a, b, &d, false); break;
    case Op::Distance3D: hr = DistanceDispatch::s_BasicReturnDistance(a, b, &d, true); break;
  }
  const bool distance = op == Op::Distance || op == Op::Distance3D;
  return {hr, distance ? d : static_cast<double>(r), vxtest::ErrorDescription()};
}

struct Case {
  std::string name;
  G a, b;
  // The tolerance in force; NaN leaves it to the references and the default grid.
  double tolerance;
};

// Takes the plain pair's outcome as the measure for the three veiled orders, with no known answer
// involved. Each case makes 32 calls: eight operations on four roads.
void ExpectOneAnswer(const std::vector<Case>& cases) {
  const std::vector<Op> ops = {Op::Disjoint, Op::Disjoint3D, Op::Contains, Op::Touches,
                               Op::Overlaps, Op::Crosses,    Op::Distance, Op::Distance3D};
  for (const Case& c : cases) {
    const G va = Veil(c.a), vb = Veil(c.b);
    for (Op op : ops) {
      SCOPED_TRACE(c.name + ", operation " + std::to_string(static_cast<int>(op)));
      // Set up anew for each operation, so all four roads of one operation run under the same
      // tolerance.
      XYTolerance tolerance(c.tolerance);
      const Outcome plain = Ask(op, c.a.Get(), c.b.Get());
      struct Road {
        const char* name;
        IGeometry *a, *b;
      };
      // The mixed orders matter because each operand is read by its own road, and a mistake in
      // just one position would not show with both veiled.
      for (const Road& road : {Road{"both veiled", va.Get(), vb.Get()}, Road{"first veiled", va.Get(), c.b.Get()},
                               Road{"second veiled", c.a.Get(), vb.Get()}}) {
        SCOPED_TRACE(road.name);
        const Outcome other = Ask(op, road.a, road.b);
        EXPECT_EQ(other.hr, plain.hr);
        // NaN is unequal to itself, so EXPECT_EQ would fail even where both roads answer NaN.
        if (std::isnan(plain.value)) {
          EXPECT_TRUE(std::isnan(other.value));
        } else {
          // Compared exactly, so a road whose arithmetic differs by a single rounding step fails.
          EXPECT_EQ(other.value, plain.value);
        }
        EXPECT_EQ(other.record, plain.record);
      }
      // The thread's tolerance is the caller's again.
      KOVA::ThreadGlobals* g = KOVA::GetGlobals();
      // A call may put a tolerance of its own in force while it works; a case with NaN expects the
      // flag to be clear again, any other case its own number.
      if (std::isnan(c.tolerance)) {
        EXPECT_FALSE(g->xyToleranceSet);
      } else {
        EXPECT_EQ(g->xyTolerance, c.tolerance);
      }
    }
  }
}

// The outer square runs from 0 to 10 and the hole from 4 to 6 on both axes. So (1, 1) is inside,
// (5, 5) is in the hole and (4, 5) lies on the hole's left side.
const Rings kHoledSquare = {Square(0, 0, 10), Square(4, 4, 2, true)};
constexpr double kNone = NAN;

TEST(PairFacts, OwnAndOtherGeometriesAnswerAlike) {
  ExpectOneAnswer({
      {"points apart", Pt(0, 0), Pt(3, 4), 0.01},
      {"points within the tolerance", Pt(0, 0), Pt(0.004, 0.005), 0.01},
      {"points within the default grid's tolerance only", Pt(1, 1), Pt(1 + 1e-10, 1), kNone},
      {"points apart by the default grid", Pt(1, 1), Pt(1 + 1e-3, 1), kNone},
      {"points one Z apart", PtZ(0, 0, 1), PtZ(0, 0, 2), 0.01},
      {"a point with Z and one without", PtZ(0, 0, 1), Pt(0, 0), 0.01},
      {"a point on an envelope's border", Pt(10, 5), Env(0, 0, 10, 10), kNone},
      {"an envelope and an inner point", Env(0, 0, 10, 10), Pt(5, 5), 0.01},
      {"envelopes with Z ranges", EnvZ(0, 0, 1, 1, 0, 1), EnvZ(0.5, 0.5, 2, 2, 3, 4), 0.01},
      {"envelopes apart by more than the tolerance", Env(0, 0, 1, 1), Env(1.03, 0, 2, 1), 0.01},
      {"envelopes apart within the tolerance", Env(0, 0, 1, 1), Env(1.015, 0, 2, 1), 0.01},
      {"envelopes sharing a side", Env(0, 0, 1, 1), Env(1, 0, 2, 1), kNone},
      {"an envelope inside another", Env(0, 0, 10, 10), Env(2, 2, 3, 3), kNone},
      {"envelopes overlapping", Env(0, 0, 10, 10), Env(5, 5, 15, 15), 0.01},
      {"a point in a polygon's hole", Pt(5, 5), Polygon(kHoledSquare), kNone},
      {"a point in a polygon", Pt(1, 1), Polygon(kHoledSquare), kNone},
      {"a point on a polygon's hole border", Pt(4, 5), Polygon(kHoledSquare), 0.01},
      {"a polygon and a point outside", Polygon(kHoledSquare), Pt(12, 5), kNone},
      {"a point on a polyline", Pt(5, 0), Polyline({{{0, 0}, {10, 0}}}), kNone},
      {"a polyline and a polygon", Polyline({{{-1, 1}, {11, 1}}}), Polygon(kHoledSquare), 0.01},
      {"an empty point", EmptyPt(), Pt(1, 1), kNone},
      {"a point and an empty point", Pt(1, 1), EmptyPt(), 0.01},
      {"an empty polygon", Pt(1, 1), Polygon({}), kNone},
      {"a point and a line, not a table pair everywhere", Pt(0, 0), Li({0, 0}, {1, 1}), 0.01},
  });
}

TEST(PairFacts, SpatialReferencesAnswerAlike) {
  ComPtr<FakeSpatialReference> coarse, other, toleranceless;
  coarse.Attach(new FakeSpatialReference());
  other.Attach(new FakeSpatialReference());
  toleranceless.Attach(new FakeSpatialReference());
  // With offsets summed, (0.2, 0.2) is 0.4 away and falls within 0.5, while (0.3, 0.3) is 0.6 away
  // and does not. The third reference keeps the fake's initial state.
  coarse->xyTolerance = 0.5;
  other->xyTolerance = 0.001;
  // These raw pointers borrow from the ComPtrs above, which must stay in scope until the cases
  // have run.
  ISpatialReference* c = static_cast<ISpatialReference2*>(coarse.Get());
  ISpatialReference* o = static_cast<ISpatialReference2*>(other.Get());
  ISpatialReference* n = static_cast<ISpatialReference2*>(toleranceless.Get());
  // In the last case 0.4 is within the reference's 0.5 but beyond the 0.01 in force, so the two
  // sources of tolerance would give different answers.
  ExpectOneAnswer({
      // The first operand's reference gives the tolerance; the second's when the first has none.
      {"points within the first's tolerance", WithReference(Pt(0, 0), c), Pt(0.2, 0.2), kNone},
      {"points within the second's tolerance", Pt(0, 0), WithReference(Pt(0.2, 0.2), c), kNone},
      {"one reference object on both", WithReference(Pt(0, 0), c), WithReference(Pt(0.3, 0.3), c), kNone},
      {"references that differ", WithReference(Pt(0, 0), c), WithReference(Pt(0.3, 0.3), o), kNone},
      {"a reference without a tolerance", WithReference(Pt(0, 0), n), Pt(1e-10, 0), kNone},
      {"a polygon's reference", WithReference(Polygon(kHoledSquare), c), Pt(10.3, 5), kNone},
      {"a point's reference beside a polygon", WithReference(Pt(10.3, 5), c), Polygon(kHoledSquare), kNone},
      {"an envelope's reference", WithReference(Env(0, 0, 1, 1), c), Env(1.4, 0, 2, 1), kNone},
      {"a tolerance in force wins over the reference", WithReference(Pt(0, 0), c), Pt(0.2, 0.2), 0.01},
  });
}

// One of the library's coordinate systems with the XY tolerance t: read by the scopes without a
// query (framework/OwnClasses.h), as a foreign reference is read through its interface.
ComPtr<ISpatialReference> OwnReference(double t) {
  ComPtr<ISpatialReference> sr;
  // Attach takes over the reference the new object starts with.
  sr.Attach(static_cast<ISpatialReference2*>(new KOVA::UnknownCoordinateSystem(nullptr)));
  // The domain covers every coordinate these tests pair with such a reference; the largest is
  // 10.3.
  EXPECT_EQ(sr->SetDomain(-1000, 1000, -1000, 1000), S_OK);
  ComPtr<ISpatialReferenceTolerance> tolerance;
  EXPECT_EQ(tolerance.QueryFrom(sr.Get()), S_OK);
  EXPECT_EQ(tolerance->put_XYTolerance(t), S_OK);
  return sr;
}

TEST(PairFacts, OwnCoordinateSystemsGiveTheirTolerance) {
  // Unlike the comparisons of road with road, the rows here state the expected answer, so a
  // tolerance ignored on every road is caught too.
  const ComPtr<ISpatialReference> coarse = OwnReference(0.5), fine = OwnReference(0.001);
  // Each answer is the reference's tolerance at work: 0.4 apart in L1 meets within 0.5 only.
  struct Row {
    const char* name;
    // A null entry leaves that operand without a reference.
    ISpatialReference *ra, *rb;
    bool disjoint;
  };
  for (const Row& row : {Row{"the coarse reference on both", coarse.Get(), coarse.Get(), false},
                         Row{"the coarse reference on the first", coarse.Get(), nullptr, false},
                         Row{"the coarse reference on the second", nullptr, coarse.Get(), false},
                         Row{"the fine reference on both", fine.Get(), fine.Get(), true}}) {
    SCOPED_TRACE(row.name);
    // New points for each row: WithReference changes them in place, and a reference from one row
    // would otherwise carry over into the next.
    G a = Pt(0, 0), b = Pt(0.2, 0.2);
    if (row.ra) WithReference(a, row.ra);
    if (row.rb) WithReference(b, row.rb);
    const G va = Veil(a), vb = Veil(b);
    // The same expectation is checked for the plain pair, both veiled, and the second alone
    // veiled.
    for (auto [x, y] : {std::pair{a.Get(), b.Get()}, std::pair{va.Get(), vb.Get()}, std::pair{a.Get(), vb.Get()}}) {
      const Outcome o = Ask(Op::Disjoint, x, y);
      // The code repeats the answer: S_OK goes with VARIANT_TRUE and S_FALSE with VARIANT_FALSE,
      // so both are checked.
      EXPECT_EQ(o.hr, row.disjoint ? S_OK : S_FALSE);
      EXPECT_EQ(o.value, row.disjoint ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // The reference's tolerance may be in force during the call only; afterwards the thread must
    // again have none.
    EXPECT_FALSE(KOVA::GetGlobals()->xyToleranceSet);
  }
  // The point at 10.3 is 0.3 from the polygon's side, within 0.5. The offsets 0.0004 and 0.0005
  // sum to 0.0009, just within 0.001.
  ExpectOneAnswer({{"a polygon in a coarse reference", WithReference(Polygon(kHoledSquare), coarse.Get()),
                    Pt(10.3, 5), kNone},
                   {"points in a fine reference", WithReference(Pt(0, 0), fine.Get()),
                    WithReference(Pt(0.0004, 0.0005), fine.Get()), kNone}});
}

// A point's and a polygon's own Disjoint answer a point of ours in the same reference without the
// dispatch: their codes, answers, records and the restored tolerance are the table's, and those
// of the same pair with the point veiled (which takes the table's road).
TEST(PairFacts, OwnDisjointOfAPointAnswersAsTheTable) {
  // The thread's environment, as a client's first pairwise call makes it.
  ComPtr<IUnknown> environment;
  // Held to the end of the test, so the environment outlives every call below.
  environment.Attach(static_cast<IRelationalOperatorImpl*>(new KOVA::GeometryEnvironment(nullptr)));
  ASSERT_NE(KOVA::GetGlobals()->environmentRelations, nullptr);
  // Two objects with equal tolerances, so a case can tell the same reference object on both
  // operands from references that are merely equal.
  const ComPtr<ISpatialReference> coarse = OwnReference(0.5), other = OwnReference(0.5);
  ComPtr<FakeSpatialReference> fake;
  fake.Attach(new FakeSpatialReference());
  // The same 0.5 again: the foreign reference differs from ours in its class and identity, not in
  // its tolerance.
  fake->xyTolerance = 0.5;
  ISpatialReference* foreign = static_cast<ISpatialReference2*>(fake.Get());
  // Powers of two keep the limits exact: two offsets of 2^-19 sum to precisely 2^-18, and 2^-18
  // plus 2^-40 is just past it. With squares at 0 to 10 and 20 to 30, the point at x = 15 is in
  // the polygon's box but in neither ring, so a box test alone cannot settle it.
  const std::vector<Case> cases = {
      {"apart", Pt(0, 0), Pt(3, 4), 0.01},
      {"within the tolerance in force", Pt(0, 0), Pt(0.004, 0.005), 0.01},
      {"on the tolerance in force", Pt(0, 0), Pt(0.005, 0.005), 0.01},
      {"within the default grid's tolerance", Pt(1, 1), Pt(1 + 1e-10, 1), kNone},
      {"apart by the default grid", Pt(1, 1), Pt(1 + 1e-3, 1), kNone},
      {"the same coordinates, no tolerance", Pt(2, 2), Pt(2, 2), kNone},
      // The smallest shared grid (half-width 2^33, tolerance 2^-18) and its neighbours.
      {"on the default grid's tolerance", Pt(1, 1), Pt(1 + std::ldexp(1, -19), 1 + std::ldexp(1, -19)), kNone},
      {"just past the default grid's tolerance", Pt(1, 1), Pt(1 + std::ldexp(1, -18), 1 + std::ldexp(1, -40)), kNone},
      {"both beyond the smallest grid", Pt(std::ldexp(1, 34), 0), Pt(std::ldexp(1, 34) + std::ldexp(1, -16), 0), kNone},
      {"one beyond the smallest grid", Pt(std::ldexp(1, 33) - 1, 0), Pt(std::ldexp(1, 33) + 1e-4, 0), kNone},
      {"on the smallest grid's border", Pt(-std::ldexp(1, 33), 0), Pt(-std::ldexp(1, 33), 1e-6), kNone},
      {"one empty", EmptyPt(), Pt(1, 1), 0.01},
      {"both empty", EmptyPt(), EmptyPt(), kNone},
      {"our reference on both", WithReference(Pt(0, 0), coarse.Get()), WithReference(Pt(0.2, 0.2), coarse.Get()), kNone},
      {"our reference, a tolerance in force", WithReference(Pt(0, 0), coarse.Get()),
       WithReference(Pt(0.2, 0.2), coarse.Get()), 0.01},
      {"a foreign reference on both", WithReference(Pt(0, 0), foreign), WithReference(Pt(0.2, 0.2), foreign), kNone},
      {"a reference on one only", WithReference(Pt(0, 0), coarse.Get()), Pt(0.2, 0.2), kNone},
      {"two equal references", WithReference(Pt(0, 0), coarse.Get()), WithReference(Pt(0.2, 0.2), other.Get()), kNone},
      {"references that differ", WithReference(Pt(0, 0), coarse.Get()), WithReference(Pt(0.2, 0.2), foreign), kNone},
      {"a point and an envelope", Pt(0, 0), Env(0, 0, 1, 1), kNone},
      {"a polygon round the point", Polygon(kHoledSquare), Pt(1, 1), kNone},
      {"a polygon's hole round the point", Polygon(kHoledSquare), Pt(5, 5), kNone},
      {"a point on a hole's border", Polygon(kHoledSquare), Pt(4, 5), 0.01},
      {"a point within the tolerance of the border", Polygon(kHoledSquare), Pt(10.004, 5), 0.01},
      {"a point in the polygon's box only", Polygon({Square(0, 0, 10), Square(20, 0, 10)}), Pt(15, 5), kNone},
      {"a point beyond the polygon's box", Polygon(kHoledSquare), Pt(12, 5), kNone},
      {"an empty polygon", Polygon({}), Pt(1, 1), kNone},
      {"a polygon and an empty point", Polygon(kHoledSquare), EmptyPt(), 0.01},
      {"a polygon and a point in our reference", WithReference(Polygon(kHoledSquare), coarse.Get()),
       WithReference(Pt(10.3, 5), coarse.Get()), kNone},
      {"a polygon in a reference, a point in none", WithReference(Polygon(kHoledSquare), coarse.Get()),
       Pt(10.3, 5), kNone},
      {"a polygon and a point in differing references", WithReference(Polygon(kHoledSquare), coarse.Get()),
       WithReference(Pt(10.3, 5), foreign), kNone},
      {"a polygon and an envelope", Polygon(kHoledSquare), Env(1, 1, 2, 2), kNone},
      {"a point beyond the smallest grid", Polygon(kHoledSquare), Pt(std::ldexp(1, 34), 5), kNone},
      {"a point within the default tolerance of the border", Polygon(kHoledSquare), Pt(10 + std::ldexp(1, -19), 5), kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XYTolerance tolerance(c.tolerance);
    // The dispatcher's outcome is the measure for this case and is taken under the same tolerance
    // as the direct calls that follow.
    const Outcome table = Ask(Op::Disjoint, c.a.Get(), c.b.Get());
    ComPtr<IRelationalOperator> own;
    ASSERT_EQ(own.QueryFrom(c.a.Get()), S_OK);
    // Aggregates are made of points only. For a polygon as first operand the last road equals the
    // first, and for an envelope as second the third does.
    const G vb = Veil(c.b), ab = Aggregated(c.b), aa = IsPoint(c.a) ? Aggregated(c.a) : c.a;
    ComPtr<IRelationalOperator> aggregated;
    // The query passes through the outer object and yields the inner point's own operator, so its
    // Disjoint runs on a point whose identity is foreign.
    ASSERT_EQ(aggregated.QueryFrom(aa.Get()), S_OK);
    struct Road {
      IRelationalOperator* a;
      IGeometry* b;
    };
    // In order: both ours, the second veiled, the second aggregated, the first aggregated.
    for (const Road& road : {Road{own.Get(), c.b.Get()}, Road{own.Get(), vb.Get()}, Road{own.Get(), ab.Get()},
                             Road{aggregated.Get(), c.b.Get()}}) {
      // These calls bypass Ask, so the record is cleared and the answer given its impossible start
      // value here as well.
      SetErrorInfo(0, nullptr);
      VARIANT_BOOL r = 7;
      const HRESULT hr = road.a->Disjoint(road.b, &r);
      EXPECT_EQ(hr, table.hr);
      EXPECT_EQ(static_cast<double>(r), table.value);
      EXPECT_EQ(vxtest::ErrorDescription(), table.record);
      KOVA::ThreadGlobals* g = KOVA::GetGlobals();
      // A method that answers without the dispatcher has to restore the thread's tolerance itself,
      // on every path it can leave by.
      if (std::isnan(c.tolerance)) {
        EXPECT_FALSE(g->xyToleranceSet);
      } else {
        EXPECT_EQ(g->xyTolerance, c.tolerance);
      }
    }
  }
}

// The smallest shared grid's tolerance is read where the grid keeps it: a client that changes
// it on the grid it was handed changes what pairs without a reference meet by, on every road.
TEST(PairFacts, AChangedSharedGridToleranceIsTheOneInForce) {
  ComPtr<IUnknown> environment;
  environment.Attach(static_cast<IRelationalOperatorImpl*>(new KOVA::GeometryEnvironment(nullptr)));
  ComPtr<ISpatialReference> shared;
  // The test relies on receiving the shared grid itself: a tolerance put on a copy would not reach
  // the pairs below.
  KOVA::g_SelectDefaultGrid({0, 0, 1, 1}, shared.Address());
  ComPtr<ISpatialReferenceTolerance> t;
  ASSERT_EQ(t.QueryFrom(shared.Get()), S_OK);
  double was = 0;
  // Read before any change, both as the value to go back to and as the mark that tells the passes
  // apart.
  ASSERT_EQ(t->get_XYTolerance(&was), S_OK);
  struct Pair {
    const char* name;
    G a, b;
  };
  // Both gaps are 0.01, the polygon's side being at x = 10. That is above the grid's initial
  // tolerance and below 0.05, so just the middle pass makes the pairs meet.
  const std::vector<Pair> pairs = {{"points", Pt(1, 1), Pt(1.01, 1)},
                                   {"a polygon and a point", Polygon(kHoledSquare), Pt(10.01, 5)}};
  // The third pass shows that no earlier value was kept, and leaves the shared grid as it was
  // found for the tests that follow.
  for (double tolerance : {was, 0.05, was}) {
    ASSERT_EQ(t->put_XYTolerance(tolerance), S_OK);
    for (const Pair& p : pairs) {
      SCOPED_TRACE(testing::Message() << p.name << " at " << tolerance);
      ComPtr<IRelationalOperator> own;
      ASSERT_EQ(own.QueryFrom(p.a.Get()), S_OK);
      VARIANT_BOOL r = 7;
      // Comparing the doubles exactly is sound here, because the loop value is a copy of was and
      // not a computed number.
      EXPECT_EQ(own->Disjoint(p.b.Get(), &r), tolerance == was ? S_OK : S_FALSE);
      EXPECT_EQ(r != VARIANT_FALSE, tolerance == was);
      // The grid's tolerance decides the answer without staying set in the thread's globals.
      EXPECT_FALSE(KOVA::GetGlobals()->xyToleranceSet);
    }
  }
}

}  // namespace

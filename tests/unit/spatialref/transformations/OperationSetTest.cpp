// The operation set: entries for both directions, replacement in place, lookups by key and by
// equality, removal, the cursor and the storage's shrink rule.
#include <gtest/gtest.h>

#include <vector>

#include "CompositeFakeSteps.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"

using KOVA::ComPtr;
using KOVA::GeoTransformationOperationSet;

namespace {

using vxtest::spatialref::ShiftStep;

// The casts give the raw numbers 0 and 1, which Lookup also hands back as int, so the expectations
// below can be written as plain 0 and 1.
constexpr kovaTransformDirection c_forward = static_cast<kovaTransformDirection>(0);
constexpr kovaTransformDirection c_reverse = static_cast<kovaTransformDirection>(1);

// The set is held by its concrete class, because the tests call FindXForm and Room on it besides
// the interface that S() returns. The base SetUp runs first, as Gcs builds the systems from the
// environment, and TearDown goes the other way round: set, systems, environment.
class OperationSet : public vxtest::spatialref::WithEnvironment {
 protected:
  void SetUp() override {
    WithEnvironment::SetUp();
    // This raw pointer owns a reference, which the one Release in TearDown gives back.
    m_object = new GeoTransformationOperationSet(nullptr);
    A = Gcs(4326);
    B = Gcs(4267);
    C = Gcs(4269);
  }
  void TearDown() override {
    m_object->Release();
    A = B = C = nullptr;
    WithEnvironment::TearDown();
  }
  IGeoTransformationOperationSet* S() { return m_object; }
  LONG Count() {
    // The preset -1 makes a call that writes nothing differ from an empty set.
    LONG n = -1;
    EXPECT_EQ(S()->get_Count(&n), S_OK);
    return n;
  }
  // What Get answers for (from, to): the transformation (null for none) and the direction.
  std::pair<IGeoTransformation*, int> Lookup(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to) {
    ComPtr<IGeoTransformation> t;
    kovaTransformDirection d = kovaTransformForward;
    // S_OK is expected for a pair without an entry too; such a miss shows only in a null t, so
    // tests that expect none compare just the first member.
    EXPECT_EQ(S()->Get(from, to, &d, t.Address()), S_OK);
    return {t.Get(), static_cast<int>(d)};  // the set still holds t
  }

  GeoTransformationOperationSet* m_object = nullptr;
  ComPtr<IGeographicCoordinateSystem> A, B, C;
};

TEST_F(OperationSet, SetEntersBothDirectionsAndReplacesInPlace) {
  auto t = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  auto u = ShiftStep::Make(2, 2, 0, A.Get(), B.Get());
  auto v = ShiftStep::Make(3, 3, 0, B.Get(), C.Get());
  // The direction passed here is reverse, yet A to B must answer 0 and B to A must answer 1: the
  // stored directions follow the systems of the transformation, not the argument.
  ASSERT_EQ(S()->Set(c_reverse, t.Get()), S_OK);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Lookup(A.Get(), B.Get()), std::make_pair(t.Get(), 0));
  EXPECT_EQ(Lookup(B.Get(), A.Get()), std::make_pair(t.Get(), 1));
  // Another object of the same system (the thread's cache shares its definition) finds it too.
  auto sameAsA = Gcs(4326);
  EXPECT_EQ(Lookup(sameAsA.Get(), B.Get()).first, t.Get());

  ASSERT_EQ(S()->Set(c_forward, v.Get()), S_OK);
  // u has the same key as t, so both of t's entries are replaced and the count stays 4 instead of
  // growing to 6.
  ASSERT_EQ(S()->Set(c_forward, u.Get()), S_OK);
  EXPECT_EQ(Count(), 4);
  // u took t's two places, ahead of v's entries.
  std::vector<std::pair<IGeoTransformation*, int>> walk;
  ComPtr<IGeoTransformation> e;
  kovaTransformDirection d{};
  while (S()->Next(&d, e.Address()) == S_OK) walk.push_back({e.Get(), static_cast<int>(d)});
  std::vector<std::pair<IGeoTransformation*, int>> expected = {{u.Get(), 0}, {u.Get(), 1}, {v.Get(), 0}, {v.Get(), 1}};
  EXPECT_EQ(walk, expected);
  // t lost both references.
  EXPECT_EQ(t->AddRef(), 2u);
  // AddRef returned the new count: one for the local t and one just added make 2, and an entry
  // still holding t would have made it 3. This Release takes the extra one back.
  t->Release();

  EXPECT_EQ(Lookup(A.Get(), C.Get()).first, nullptr);
}

// With A on both sides, forward and reverse share one key, so the second entry replaces the first.
// The direction 1 shows that the reverse entry is the one left.
TEST_F(OperationSet, ATransformationBetweenOneSystemIsOneEntry) {
  auto t = ShiftStep::Make(1, 1, 0, A.Get(), A.Get());
  ASSERT_EQ(S()->Set(c_forward, t.Get()), S_OK);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Lookup(A.Get(), A.Get()), std::make_pair(t.Get(), 1));
}

// The step has no target system, so neither of its entries has a usable key. Two calls of Set add
// two entries each, which gives 4, and Remove reports S_FALSE because it searches by that same
// key.
TEST_F(OperationSet, KeysThatCannotBeComputedMatchNothing) {
  auto half = ShiftStep::Make(1, 1, 0, A.Get(), nullptr);
  ASSERT_EQ(S()->Set(c_forward, half.Get()), S_OK);
  ASSERT_EQ(S()->Set(c_forward, half.Get()), S_OK);
  EXPECT_EQ(Count(), 4);  // never found again, so appended each time
  EXPECT_EQ(Lookup(A.Get(), A.Get()).first, nullptr);
  EXPECT_EQ(S()->Remove(c_forward, half.Get()), S_FALSE);
}

TEST_F(OperationSet, RemoveByKeyAndByTransformation) {
  auto t = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  auto u = ShiftStep::Make(2, 2, 0, A.Get(), B.Get());
  ASSERT_EQ(S()->Set(c_forward, t.Get()), S_OK);
  // The entry keyed as u is (A, B) goes, though it holds t.
  EXPECT_EQ(S()->Remove(c_forward, u.Get()), S_OK);
  // Remove took one direction alone, so the reverse entry is still there and the count is 1.
  // Asking again for a key that is gone is S_FALSE, not an error.
  EXPECT_EQ(S()->Remove(c_forward, u.Get()), S_FALSE);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Lookup(B.Get(), A.Get()).first, t.Get());
  EXPECT_EQ(S()->RemoveByKey(A.Get(), B.Get()), S_FALSE);
  EXPECT_EQ(S()->RemoveByKey(B.Get(), A.Get()), S_OK);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(t->AddRef(), 2u);
  t->Release();
}

TEST_F(OperationSet, FindByEqualityAndDirection) {
  auto t = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  // The first argument differs from t's, 9 against 1, and the two still count as equal. x differs
  // in the second as well, 5 against 1, and must not be found.
  auto equalToT = ShiftStep::Make(9, 1, 0, A.Get(), B.Get());
  auto x = ShiftStep::Make(2, 5, 0, A.Get(), B.Get());
  ASSERT_EQ(S()->Set(c_forward, t.Get()), S_OK);
  struct Case {
    const char* what;
    kovaTransformDirection direction;
    IGeoTransformation* t;
    HRESULT hr;
  } cases[] = {
      {"itself", c_forward, t.Get(), S_OK},
      {"an equal one, reverse", c_reverse, equalToT.Get(), S_OK},
      {"an unequal one", c_forward, x.Get(), S_FALSE},
  };
  for (const Case& c : cases) {
    // The flag starts as true, so a miss passes only if Find writes false.
    VARIANT_BOOL found = VARIANT_TRUE;
    EXPECT_EQ(S()->Find(c.direction, c.t, &found), c.hr) << c.what;
    EXPECT_EQ(found, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
    // The flag is optional: a null pointer for it changes nothing in the result code.
    EXPECT_EQ(S()->Find(c.direction, c.t, nullptr), c.hr) << c.what;
  }
}

TEST_F(OperationSet, CursorAndRemoveAll) {
  auto t = ShiftStep::Make(1, 1, 0, A.Get(), B.Get());
  ASSERT_EQ(S()->Set(c_forward, t.Get()), S_OK);
  ComPtr<IGeoTransformation> e;
  kovaTransformDirection d{};
  EXPECT_EQ(S()->Next(&d, e.Address()), S_OK);
  EXPECT_EQ(S()->Next(&d, e.Address()), S_OK);
  // One Set made two entries, so the third step is past the end, and the cursor stays there until
  // Reset.
  EXPECT_EQ(S()->Next(&d, e.Address()), S_FALSE);
  EXPECT_EQ(S()->Next(&d, e.Address()), S_FALSE);
  EXPECT_EQ(S()->Reset(), S_OK);
  EXPECT_EQ(S()->Next(&d, e.Address()), S_OK);
  e = nullptr;
  EXPECT_EQ(S()->RemoveAll(), S_OK);
  EXPECT_EQ(Count(), 0);
  // Asked by a pair of systems, FindXForm answers -1 when no entry has that key. Asked by
  // direction and transformation, it gives the index: below, forward is at 0 and reverse at 1.
  EXPECT_EQ(m_object->FindXForm(A.Get(), B.Get()), -1);
  ASSERT_EQ(S()->Set(c_forward, t.Get()), S_OK);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(m_object->FindXForm(c_reverse, t.Get()), 1);
}

TEST_F(OperationSet, NullArgumentsChangeNothing) {
  kovaTransformDirection d{};
  ComPtr<IGeoTransformation> e;
  EXPECT_EQ(S()->Set(c_forward, nullptr), E_POINTER);
  EXPECT_EQ(S()->Get(nullptr, B.Get(), &d, e.Address()), E_POINTER);
  EXPECT_EQ(S()->Get(A.Get(), B.Get(), nullptr, e.Address()), E_POINTER);
  // The null transformation is what fails here, since Find accepts a null flag.
  EXPECT_EQ(S()->Find(c_forward, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(S()->Remove(c_forward, nullptr), E_POINTER);
  EXPECT_EQ(S()->RemoveByKey(A.Get(), nullptr), E_POINTER);
  EXPECT_EQ(S()->Next(nullptr, e.Address()), E_POINTER);
  EXPECT_EQ(S()->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(Count(), 0);
}

// Many systems, so that removals leave far more room than entries: the storage shrinks.
TEST_F(OperationSet, StorageShrinksAfterRemovals) {
  // 14 systems give 14 * 13 / 2 = 91 pairs, and so 182 entries at the peak.
  std::vector<ComPtr<IGeographicCoordinateSystem>> systems;
  for (LONG code : {4326, 4267, 4269, 4258, 4230, 4277, 4283, 4301, 4322, 4618, 4619, 4621, 4622, 4623}) systems.push_back(Gcs(code));
  std::vector<ComPtr<IGeoTransformation>> ts;
  for (size_t i = 0; i < systems.size(); ++i)
    for (size_t j = i + 1; j < systems.size(); ++j) {
      ts.push_back(ShiftStep::Make(1, 1, 0, systems[i].Get(), systems[j].Get()));
      ASSERT_EQ(S()->Set(c_forward, ts.back().Get()), S_OK);
    }
  ASSERT_EQ(Count(), static_cast<LONG>(2 * ts.size()));
  const LONG peak = m_object->Room();
  // The peak has to exceed 128, or the bound in the loop would hold even for storage that never
  // shrank.
  ASSERT_GT(peak - 128, 0);
  for (auto& t : ts) {
    ASSERT_EQ(S()->Remove(c_forward, t.Get()), S_OK);
    ASSERT_EQ(S()->Remove(c_reverse, t.Get()), S_OK);
    // At most 128 unused places may remain after each pair of removals, so an empty set has room
    // for 128 at the most.
    EXPECT_LE(m_object->Room() - Count(), 128) << Count();
  }
  EXPECT_EQ(Count(), 0);
  EXPECT_LT(m_object->Room(), peak);
}

}  // namespace

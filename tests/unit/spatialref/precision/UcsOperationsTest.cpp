// Snapping, precision comparison, copies and the text form of the precision model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/FakeSpatialReference.h"
#include "UcsTestUtil.h"
#include "framework/ResultCodes.h"
#include "vexa/clsid.h"

using KOVA::UnknownCoordinateSystem;

using namespace vxtest;
using namespace vxtest::spatialref;

namespace {

// An object with XY units 4 (resolution 0.25) from (0, 0) and the M and Z grids asked for.
void Grid(const Ucs& o, bool withM, bool withZ) {
  // The M grid has units 2 (resolution 0.5) from 0, the Z grid units 1 from -100. A failing ASSERT
  // leaves this helper only, and the calling test goes on.
  o->put_IsHighPrecision(VARIANT_FALSE);
  ASSERT_EQ(o->SetFalseOriginAndUnits(0, 0, 4), S_OK);
  if (withM) {
    ASSERT_EQ(o->SetMFalseOriginAndUnits(0, 2), S_OK);
  }
  if (withZ) {
    ASSERT_EQ(o->SetZFalseOriginAndUnits(-100, 1), S_OK);
  }
}

// Snapping computes round((value - origin) * units) / units + origin. With units 4, 1.1 becomes
// 4.4, then 4, then 1.0, while 1.2 becomes 4.8, then 5, then 1.25.
TEST(UnknownCoordinateSystemSnap, PointArrays) {
  Ucs none;
  WKSPoint p[2] = {{1.1, 1.2}, {2.4, 3.3}};
  EXPECT_EQ(none->ApplyXYPrecision(2, p), E_FAIL);
  EXPECT_TRUE(TakeError().present);
  // Both calls refuse an object without a grid, but only the XY form leaves an error record. The
  // check below relies on the first record having been taken already.
  EXPECT_EQ(none->ApplyPrecision(2, p, nullptr, nullptr), E_FAIL);
  EXPECT_FALSE(TakeError().present);

  Ucs o;
  Grid(o, true, true);
  ASSERT_EQ(o->ApplyXYPrecision(2, p), S_OK);
  EXPECT_EQ(p[0].X, 1.0);
  EXPECT_EQ(p[0].Y, 1.25);
  EXPECT_EQ(p[1].X, 2.5);
  EXPECT_EQ(p[1].Y, 3.25);
  WKSPoint off[1] = {{-7, 0}};  // below the grid's origin
  // -7 * 4 is -28, a negative grid coordinate. The call refuses it and leaves the point as it was
  // rather than moving it to the edge.
  EXPECT_EQ(o->ApplyXYPrecision(1, off), VX_E_BAD_VALUE);
  EXPECT_EQ(off[0].X, -7);

  double ms[2] = {0.3, 0.8}, zs[2] = {-50.4, 7.6};
  // M: 0.3 * 2 = 0.6 rounds to 1, which is 0.5. Z counts from its origin: -50.4 + 100 = 49.6
  // rounds to 50, which is -50 again.
  ASSERT_EQ(o->ApplyPrecision(2, p, ms, zs), S_OK);
  EXPECT_EQ(ms[0], 0.5);
  EXPECT_EQ(ms[1], 1.0);
  EXPECT_EQ(zs[0], -50);
  EXPECT_EQ(zs[1], 8);
}

// A null point array snaps only the values; a dimension without a grid is left alone.
TEST(UnknownCoordinateSystemSnap, ValuesWithoutPoints) {
  // The counts lie on both sides of 100, and the last element is checked so that a run stopping
  // short would show.
  for (LONG count : {1, 100, 101, 1000}) {
    SCOPED_TRACE(count);
    Ucs withM, withoutM;
    Grid(withM, true, false);
    Grid(withoutM, false, false);
    std::vector<double> ms(static_cast<size_t>(count), 0.3), zs(static_cast<size_t>(count), 0.3);
    ASSERT_EQ(withM->ApplyPrecision(count, nullptr, ms.data(), zs.data()), S_OK);
    EXPECT_EQ(ms.front(), 0.5);
    EXPECT_EQ(ms.back(), 0.5);
    EXPECT_EQ(zs.back(), 0.3);  // no Z grid
    std::vector<double> ms2(static_cast<size_t>(count), 0.3);
    // A missing M grid is not an error: the call succeeds and the values pass through unsnapped.
    ASSERT_EQ(withoutM->ApplyPrecision(count, nullptr, ms2.data(), nullptr), S_OK);
    EXPECT_EQ(ms2.back(), 0.3);
  }
  Ucs o;
  Grid(o, true, false);
  // The count is checked even though there is no array to walk.
  EXPECT_EQ(o->ApplyPrecision(-1, nullptr, nullptr, nullptr), E_INVALIDARG);
}

// The lower bound is 0, and the caller has to destroy the array.
SAFEARRAY* Vector(VARTYPE vt, ULONG n) { return SafeArrayCreateVector(vt, 0, n); }

// The automation forms check kind, element size and counts before they touch the data, and
// unlock every array they locked.
TEST(UnknownCoordinateSystemSnap, SafeArrayArguments) {
  Ucs o;
  Grid(o, true, true);
  // The same method names also exist with plain pointers, so the tests go through this interface
  // to reach the forms that take arrays by SAFEARRAY**.
  ISpatialReference2GEN* gen = static_cast<ISpatialReference2GEN*>(o.get());

  // A point is two doubles, 16 bytes, the size of a DECIMAL. The element type serves only as a
  // carrier of that size; the cells are read and written as points.
  SAFEARRAY* points = Vector(VT_DECIMAL, 5);  // 16-byte cells hold the point records
  auto* pd = static_cast<WKSPoint*>(points->pvData);
  for (int i = 0; i < 5; ++i) pd[i] = {i + 0.1, i + 0.2};
  SAFEARRAY* ms = Vector(VT_R8, 5);
  // One longer than the points, which the good row accepts. Only an array that is too short is
  // refused.
  SAFEARRAY* zs = Vector(VT_R8, 6);
  SAFEARRAY* shortM = Vector(VT_R8, 4);
  SAFEARRAY* ints = Vector(VT_I4, 5);
  SAFEARRAY* wrongPoints = Vector(VT_R8, 5);
  SAFEARRAYBOUND bounds[2] = {{5, 0}, {2, 0}};
  SAFEARRAY* matrix = SafeArrayCreate(VT_R8, 2, bounds);
  SAFEARRAY* nullArray = nullptr;

  // A null pointer and a pointer to a null array are separate rows, because they fail at different
  // levels of indirection with the same E_POINTER.
  struct Case {
    const char* name;
    SAFEARRAY **p, **m, **z;
    HRESULT hr;
  } cases[] = {
      {"M array shorter than the points", &points, &shortM, &zs, E_INVALIDARG},
      {"M array of integers", &points, &ints, &zs, E_INVALIDARG},
      {"points of 8-byte cells", &wrongPoints, &ms, &zs, E_INVALIDARG},
      {"two-dimensional Z", &points, &ms, &matrix, E_INVALIDARG},
      {"null array", &points, &nullArray, &zs, E_POINTER},
      {"null pointer", &points, &ms, nullptr, E_POINTER},
      {"good", &points, &ms, &zs, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gen->ApplyPrecision(c.p, c.m, c.z), c.hr);
  }
  // The good row was the last one and has snapped the array in place: 1.1 and 1.2 are now on the
  // grid of 0.25.
  EXPECT_EQ(pd[1].X, 1.0);
  EXPECT_EQ(pd[1].Y, 1.25);
  EXPECT_EQ(gen->ApplyXYPrecision(&wrongPoints), E_INVALIDARG);
  EXPECT_EQ(gen->ApplyXYPrecision(&nullArray), E_POINTER);
  EXPECT_EQ(gen->ApplyXYPrecision(&points), S_OK);
  for (SAFEARRAY* a : {points, ms, zs, shortM, ints, wrongPoints, matrix}) {
    // A lock left behind by a refused call would show in the count, and SafeArrayDestroy would
    // fail on an array that is still locked.
    EXPECT_EQ(a->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  }
}

TEST(UnknownCoordinateSystemCompare, WholePrecision) {
  Ucs a, b;
  VARIANT_BOOL eq = VARIANT_FALSE;
  // Two objects without a reference are reported as equal through the pointer even though the call
  // returns a failure code, so a caller that looks at the result alone misses the answer.
  EXPECT_EQ(a->IsPrecisionEqual(b.sr(), &eq), VX_E_EMPTY);  // neither has a reference
  EXPECT_EQ(eq, VARIANT_TRUE);
  a->SetDomain(0, 10, 0, 10);
  EXPECT_EQ(a->IsPrecisionEqual(b.sr(), &eq), S_FALSE);  // the XY flags differ
  EXPECT_EQ(eq, VARIANT_FALSE);
  b->SetDomain(0, 10, 0, 10);
  EXPECT_EQ(a->IsPrecisionEqual(b.sr(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  b->put_UsePrecision(VARIANT_FALSE);  // not compared
  EXPECT_EQ(a->IsPrecisionEqual(b.sr(), nullptr), S_OK);
  // The origin is the same, but the longer side of 11 changes the units from N64 / 10 to N64 / 11.
  b->SetDomain(0, 11, 0, 10);
  EXPECT_EQ(a->IsPrecisionEqual(b.sr(), &eq), S_FALSE);
}

// With units 1000 the resolution is 0.001. Origins 0.003 apart still count as equal, 0.005 apart
// do not. In the last row origin and units agree, but N32 steps and N64 steps of 0.001 end at
// different places.
TEST(UnknownCoordinateSystemCompare, DimensionsWithinTheirTolerance) {
  struct Case {
    const char* name;
    bool highA, highB;
    double xA, xB;  // false X of each, units 1000 for both
    HRESULT xy;
  } cases[] = {
      {"same", false, false, 0, 0, S_OK},
      {"3 x resolution apart", false, false, 0, 0.003, S_OK},
      {"5 x resolution apart", false, false, 0, 0.005, S_FALSE},
      {"32 against 64 bit: extents differ", false, true, 0, 0, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ucs a, b;
    a->put_IsHighPrecision(c.highA ? VARIANT_TRUE : VARIANT_FALSE);
    b->put_IsHighPrecision(c.highB ? VARIANT_TRUE : VARIANT_FALSE);
    a->SetFalseOriginAndUnits(c.xA, 0, 1000);
    b->SetFalseOriginAndUnits(c.xB, 0, 1000);
    a->SetZFalseOriginAndUnits(5, 100);
    b->SetZFalseOriginAndUnits(5, 100);
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(a->IsXYPrecisionEqual(b.sr(), &eq), c.xy);
    EXPECT_EQ(eq, c.xy == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    // Z compares on the 32-bit scale whatever the kinds.
    EXPECT_EQ(a->IsZPrecisionEqual(b.sr(), &eq), S_OK);
    EXPECT_EQ(a->IsMPrecisionEqual(b.sr(), nullptr), S_OK);  // both NaN: no difference
  }
  Ucs withRef, without;
  withRef->SetDomain(0, 1, 0, 1);
  // A grid on one side only is a difference. Two objects without any are equal here with S_OK,
  // unlike the comparison of the whole precision, which returns VX_E_EMPTY.
  EXPECT_EQ(withRef->IsXYPrecisionEqual(without.sr(), nullptr), S_FALSE);
  Ucs other;
  EXPECT_EQ(without->IsZPrecisionEqual(other.sr(), nullptr), S_OK);
}

// A spatial reference from outside the library is never read as one of ours.
TEST(UnknownCoordinateSystemCompare, ForeignReferencesAreRefused) {
  Ucs o;
  o->SetDomain(0, 1, 0, 1);
  ForeignSpatialReference foreign;
  foreign.clsid = CLSID_UnknownCoordinateSystem;  // even one that claims our class
  // Starts as true to show that a refusal still writes false.
  VARIANT_BOOL eq = VARIANT_TRUE;
  EXPECT_EQ(o->IsPrecisionEqual(&foreign, &eq), E_INVALIDARG);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(o->IsXYPrecisionEqual(&foreign, &eq), E_INVALIDARG);
  EXPECT_EQ(o->IsZPrecisionEqual(&foreign, &eq), E_INVALIDARG);
  // The snapshot is taken after the refused comparisons and before the assignment, so it pins down
  // that a refused source changes nothing.
  std::vector<uint8_t> before = SavedBytes(o.get(), 2);
  EXPECT_EQ(o->Assign(&foreign), E_INVALIDARG);
  EXPECT_EQ(SavedBytes(o.get(), 2), before);
  ForeignLinearUnit unit;
  EXPECT_EQ(o->put_ZCoordinateUnit(&unit), E_INVALIDARG);
  EXPECT_EQ(o->put_ZCoordinateUnit(nullptr), E_POINTER);
}

TEST(UnknownCoordinateSystemCopy, CloneCopiesEverythingButTheLock) {
  Ucs src;
  src->put_IsHighPrecision(VARIANT_FALSE);
  src->SetDomain(-5, 5, -5, 5);
  src->SetMDomain(0, 100);
  src->put_ZTolerance(0.125);
  src->put_UsePrecision(VARIANT_FALSE);
  src->put_PrecisionLocked(VARIANT_TRUE);
  IClone* copy = nullptr;
  ASSERT_EQ(src->Clone(&copy), S_OK);
  // The downcast is valid because the clone was just created as an object of this class.
  Ucs clone(static_cast<UnknownCoordinateSystem*>(copy));
  EXPECT_EQ(SavedBytes(clone.get(), 2), SavedBytes(src.get(), 2));
  EXPECT_EQ(clone->get_UsePrecision(nullptr), S_FALSE);
  VARIANT_BOOL locked = VARIANT_TRUE;
  clone->get_PrecisionLocked(&locked);
  EXPECT_EQ(locked, VARIANT_FALSE);
  EXPECT_EQ(src->IsPrecisionEqual(clone.sr(), nullptr), S_OK);
  // The copy's reference is its own.
  clone->SetDomain(0, 1, 0, 1);
  // If the two shared one reference, the new domain would have reached the source as well and they
  // would still compare equal.
  EXPECT_EQ(src->IsPrecisionEqual(clone.sr(), nullptr), S_FALSE);
  VARIANT_BOOL identical = VARIANT_TRUE;
  // Identity is about the object, not its contents, so a clone is not identical to its source.
  EXPECT_EQ(src->IsIdentical(clone.clone(), &identical), S_FALSE);
  EXPECT_EQ(src->IsIdentical(src.clone(), &identical), S_OK);
}

TEST(UnknownCoordinateSystemCopy, Assign) {
  Ucs src, dst;
  src->SetDomain(0, 10, 0, 10);
  src->SetZDomain(0, 10);
  src->put_MTolerance(3);
  // A locked target still accepts the assignment, and it keeps its own lock instead of taking over
  // the unlocked state of the source.
  dst->put_PrecisionLocked(VARIANT_TRUE);
  ASSERT_EQ(dst->Assign(src.clone()), S_OK);
  EXPECT_EQ(SavedBytes(dst.get(), 2), SavedBytes(src.get(), 2));
  VARIANT_BOOL locked = VARIANT_FALSE;
  dst->get_PrecisionLocked(&locked);
  EXPECT_EQ(locked, VARIANT_TRUE);

  // From a source without reference: the reference goes, the flags follow.
  Ucs bare;
  ASSERT_EQ(dst->Assign(bare.clone()), S_OK);
  LONG_PTR impl = 0;
  EXPECT_EQ(dst->get_PrecisionImpl(&impl), VX_E_EMPTY);
  EXPECT_EQ(dst->HasXYPrecision(nullptr), S_FALSE);
  // The target has no reference at this point, so assigning it to itself covers the empty case.
  EXPECT_EQ(dst->Assign(dst.clone()), S_OK);  // from itself

  ForeignSpatialReference other;
  other.clsid = CLSID_Envelope;
  src->put_XYTolerance(9);
  std::vector<uint8_t> before = SavedBytes(src.get(), 2);
  EXPECT_EQ(src->Assign(&other), E_INVALIDARG);
  EXPECT_EQ(TakeError().iid, IID_IClone);
  // A source that cannot be persisted gets the same refusal as one of another class.
  other.persistable = false;
  EXPECT_EQ(src->Assign(&other), E_INVALIDARG);
  EXPECT_EQ(src->Assign(nullptr), E_POINTER);
  EXPECT_EQ(SavedBytes(src.get(), 2), before);
}

// The domains differ on purpose and the objects are still equal, so this must not be used to
// compare grids. A null argument means not equal with S_FALSE, where the precision comparisons and
// Assign answer E_POINTER.
TEST(UnknownCoordinateSystemCopy, IsEqualLooksAtTheClassOnly) {
  Ucs a, b;
  a->SetDomain(0, 1, 0, 1);
  b->SetDomain(0, 1000, 0, 1000);
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(b.clone(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  EXPECT_EQ(a->IsEqualNoVCS(b.sr(), &eq), S_OK);
  EXPECT_EQ(a->IsEqualLeftLongitude(b.sr(), VARIANT_TRUE, nullptr), S_OK);
  ForeignSpatialReference other;
  other.clsid = CLSID_Envelope;
  EXPECT_EQ(a->IsEqual(&other, &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(a->IsEqual(nullptr, &eq), S_FALSE);
  EXPECT_EQ(a->IsEqualNoVCS(nullptr, &eq), S_FALSE);
}

TEST(UnknownCoordinateSystemText, ClassIdentifierString) {
  Ucs o;
  LONG bytes = 0;
  EXPECT_EQ(o->get_KOVASpatialReferenceSize(&bytes), S_OK);
  // The string has 38 characters. With its terminator that makes 39, counted at four bytes each:
  // 39 * 4 = 156.
  EXPECT_EQ(bytes, 156);
  wchar_t buffer[39] = {};
  ASSERT_EQ(o->ExportToKOVASpatialReference(buffer, &bytes), S_OK);
  EXPECT_EQ(bytes, 156);
  EXPECT_STREQ(buffer, L"{B286C06B-0879-11D2-AACA-00C04FA33C20}");
  BSTR text = nullptr;
  // This overload allocates the string, so the caller frees it.
  ASSERT_EQ(o->ExportToKOVASpatialReference(&text, &bytes), S_OK);
  EXPECT_STREQ(text, buffer);
  LONG read = 0;
  EXPECT_EQ(o->ImportFromKOVASpatialReference(text, &read), S_OK);
  EXPECT_EQ(read, 156);
  SysFreeString(text);
  BSTR other = SysAllocString(L"{00A5CB41-52DA-11D0-A8F2-00608C85EDE5}");
  // The value 7 must survive the failed import, which shows that the count is written on success
  // only.
  read = 7;
  EXPECT_EQ(o->ImportFromKOVASpatialReference(other, &read), E_FAIL);
  EXPECT_EQ(read, 7);
  SysFreeString(other);
  EXPECT_EQ(o->ImportFromKOVASpatialReference(nullptr, &read), E_FAIL);
}

}  // namespace

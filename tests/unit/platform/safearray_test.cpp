/*
 * Checks the SAFEARRAY functions through their results and, where layout or ownership matters,
 * through the array's own memory. Each test builds its own array and destroys it at the end, so no
 * state passes between them. The cases cover index checks and element order, copying of strings
 * and variants, the lock count, resizing, and shapes that must be refused.
 */
#include <gtest/gtest.h>

#include "vexa/platform/windows.h"

namespace {

TEST(SafeArray, BoundsTypeAndIndexChecks) {
  // Each bound is an element count followed by the lowest index.
  SAFEARRAYBOUND bounds[2] = {{3, 1}, {2, -1}};  // dimension 1: 1..3, dimension 2: -1..0
  SAFEARRAY* a = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SafeArrayGetDim(a), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(a), 4u);
  VARTYPE vt;
  ASSERT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);
  EXPECT_TRUE(a->fFeatures & FADF_HAVEVARTYPE);
  LONG lo, hi;
  ASSERT_EQ(SafeArrayGetLBound(a, 1, &lo), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(a, 1, &hi), S_OK);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 3);
  ASSERT_EQ(SafeArrayGetLBound(a, 2, &lo), S_OK);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(SafeArrayGetLBound(a, 3, &lo), DISP_E_BADINDEX);

  for (LONG i = 1; i <= 3; ++i)
    for (LONG j = -1; j <= 0; ++j) {
      LONG idx[2] = {i, j};
      LONG v = i * 10 + j;
      ASSERT_EQ(SafeArrayPutElement(a, idx, &v), S_OK);
    }
  LONG idx[2] = {2, 0}, v = 0;
  ASSERT_EQ(SafeArrayGetElement(a, idx, &v), S_OK);
  EXPECT_EQ(v, 20);
  LONG* data;
  ASSERT_EQ(SafeArrayAccessData(a, reinterpret_cast<void**>(&data)), S_OK);
  // Memory holds 9, 19, 29 for j = -1, then 10, 20, 30 for j = 0. So data[1] is element (2, -1), 2
  // * 10 - 1 = 19, and data[3] is (1, 0).
  EXPECT_EQ(data[1], 19);  // the first dimension varies fastest
  EXPECT_EQ(data[3], 10);
  ASSERT_EQ(SafeArrayUnaccessData(a), S_OK);

  // Each pair breaks one limit of one dimension: below and above the first, then above and below
  // the second.
  LONG outside[][2] = {{0, 0}, {4, 0}, {1, 1}, {1, -2}};
  for (auto& o : outside) EXPECT_EQ(SafeArrayGetElement(a, o, &v), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, BstrElementsAreCopiedInAndOut) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(a, nullptr);
  BSTR mine = SysAllocString(L"one");
  LONG i = 0;
  // For VT_BSTR the put takes the string itself, while the get further down takes the address of a
  // BSTR.
  ASSERT_EQ(SafeArrayPutElement(a, &i, mine), S_OK);
  BSTR stored = static_cast<BSTR*>(a->pvData)[0];
  EXPECT_NE(stored, mine);
  SysFreeString(mine);  // the array owns its own copy
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(a, &i, &out), S_OK);
  EXPECT_STREQ(out, L"one");
  EXPECT_NE(out, stored);
  SysFreeString(out);

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(a, &copy), S_OK);
  EXPECT_STREQ(static_cast<BSTR*>(copy->pvData)[0], L"one");
  EXPECT_NE(static_cast<BSTR*>(copy->pvData)[0], stored);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);  // frees the element: checked by the sanitizer build
}

TEST(SafeArray, LockedArrayIsNotDestroyed) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, 4);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(SafeArrayLock(a), S_OK);
  // A refused destroy must leave the array intact, since the calls below go on using it.
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND nb{8, 0};
  EXPECT_EQ(SafeArrayRedim(a, &nb), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(a), S_OK);
  // One lock allows one unlock; the count is already back at zero.
  EXPECT_EQ(SafeArrayUnlock(a), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, RedimKeepsValuesAndReleasesDropped) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  ASSERT_NE(a, nullptr);
  for (LONG i = 0; i < 3; ++i) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(L"x");
    ASSERT_EQ(SafeArrayPutElement(a, &i, &v), S_OK);
    // The array holds its own copy of the string, so this one is freed here.
    VariantClear(&v);
  }
  SAFEARRAYBOUND smaller{1, 0};
  ASSERT_EQ(SafeArrayRedim(a, &smaller), S_OK);
  LONG ub;
  SafeArrayGetUBound(a, 1, &ub);
  EXPECT_EQ(ub, 0);
  SAFEARRAYBOUND bigger{5, 0};
  ASSERT_EQ(SafeArrayRedim(a, &bigger), S_OK);
  // Elements added by growing start out as VT_EMPTY, which owns nothing, so got can be reused
  // without clearing.
  LONG i = 4;
  VARIANT got;
  ASSERT_EQ(SafeArrayGetElement(a, &i, &got), S_OK);
  EXPECT_EQ(V_VT(&got), VT_EMPTY);
  i = 0;
  ASSERT_EQ(SafeArrayGetElement(a, &i, &got), S_OK);
  EXPECT_EQ(V_VT(&got), VT_BSTR);
  VariantClear(&got);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, RefusesHugeAndInvalidShapes) {
  EXPECT_EQ(SafeArrayCreateVector(VT_R8, 0, 0x40000000u), nullptr);  // 8 GiB
  // 2^16 cubed is 2^48, which would wrap to 0 in 32 bits and look like an empty array.
  SAFEARRAYBOUND product[3] = {{0x10000, 0}, {0x10000, 0}, {0x10000, 0}};  // count overflows 32 bits
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 3, product), nullptr);
  SAFEARRAYBOUND one{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_VOID, 1, &one), nullptr);
  SAFEARRAYBOUND many[65];
  for (auto& b : many) b = one;
  EXPECT_EQ(SafeArrayCreate(VT_I4, 65, many), nullptr);
  // A vector without elements is a valid array, but even index 0 lies outside it.
  SAFEARRAY* empty = SafeArrayCreateVector(VT_I4, 0, 0);
  ASSERT_NE(empty, nullptr);
  LONG i = 0, v;
  EXPECT_EQ(SafeArrayGetElement(empty, &i, &v), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

}  // namespace

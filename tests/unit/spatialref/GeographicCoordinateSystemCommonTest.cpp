// What both coordinate systems share and read from outside: the parameter array and the texts
// of Define's VARIANTs, and the names DefineEx builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "obcore/obstring.h"
#include "spatialref/CoordSysCommon.h"
#include "spatialref/Datum.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/Parameter.h"

using KOVA::Datum;
using KOVA::GeographicCoordinateSystem;
using KOVA::GetGlobals;
using KOVA::Parameter;
using KOVA::UnknownErrorBase;
using KOVA::c_geographicKind;
using KOVA::vxCSDefineName;
using KOVA::vxCSVariantParameters;
using KOVA::vxCSVariantString;

namespace {

// Stands in as the error source that vxCSDefineName takes as its first argument. It lives on the
// test's stack, so a pointer to it kept past the test would dangle.
class Holder final : public UnknownErrorBase {
 public:
  const wchar_t* GetProgID() override { return L"\"kova.Test\""; }
  const wchar_t* GetHelpFile() override { return L"\"Vexatwo.hlp\""; }
};

// A SAFEARRAY of count pointers of type vt (null at index nullAt), each holding a reference.
SAFEARRAY* PointerArray(VARTYPE vt, ULONG count, IUnknown* element, ULONG nullAt = ~0u) {
  SAFEARRAY* array = SafeArrayCreateVector(vt, 0, count);
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  auto* slots = static_cast<IUnknown**>(data);
  for (ULONG i = 0; i < count; ++i) {
    slots[i] = i == nullAt ? nullptr : element;
    // SafeArrayDestroy releases each non-null element of an object array, so each filled slot
    // needs a reference of its own. With count 17 and nullAt 16 that makes 16 AddRefs here and 16
    // releases later.
    if (slots[i]) element->AddRef();
  }
  SafeArrayUnaccessData(array);
  return array;
}

TEST(CoordSysCommon, ParameterArraysAreCheckedBeforeTheyAreRead) {
  auto* parameter = new Parameter(nullptr, 100001, qv_factory_parameter(100001), true);
  IUnknown* element = parameter->NonDelegatingUnknown();
  struct Case {
    const char* what;
    VARTYPE variantType;
    VARTYPE arrayType;
    ULONG count;
    // ~0u stands for no null, since the loop index in PointerArray cannot reach it with these
    // counts.
    ULONG nullAt;
    HRESULT hr;
    // Number of leading slots expected to be filled; the rest must be null. Reading stops at the
    // first null, so 17 elements with a null at 16 give 16 parameters, while 17 filled ones are
    // refused.
    int used;
  } cases[] = {
      {"three then null", VT_ARRAY | VT_UNKNOWN, VT_UNKNOWN, 6, 3, S_OK, 3},
      {"sixteen", VT_ARRAY | VT_UNKNOWN, VT_UNKNOWN, 16, ~0u, S_OK, 16},
      {"seventeen", VT_ARRAY | VT_UNKNOWN, VT_UNKNOWN, 17, ~0u, E_INVALIDARG, 0},
      {"seventeen, null at 16", VT_ARRAY | VT_UNKNOWN, VT_UNKNOWN, 17, 16, S_OK, 16},
      {"dispatch", VT_ARRAY | VT_DISPATCH, VT_DISPATCH, 2, ~0u, S_OK, 2},
      {"empty array", VT_ARRAY | VT_UNKNOWN, VT_UNKNOWN, 0, ~0u, S_OK, 0},
      {"doubles", VT_ARRAY | VT_R8, VT_R8, 2, ~0u, E_INVALIDARG, 0},
      {"variant says objects, array holds doubles", VT_ARRAY | VT_UNKNOWN, VT_R8, 2, ~0u, E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Doubles get a bare array, because PointerArray would write pointers into their slots.
    SAFEARRAY* array = c.arrayType == VT_R8 ? SafeArrayCreateVector(VT_R8, 0, c.count)
                                            : PointerArray(c.arrayType, c.count, element, c.nullAt);
    ASSERT_NE(array, nullptr);
    // Both passes wrap the same array. The VARIANT borrows it and is not cleared, so the array is
    // destroyed just once, after the inner loop.
    for (bool byReference : {false, true}) {
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = static_cast<VARTYPE>(c.variantType | (byReference ? VT_BYREF : 0));
      if (byReference)
        v.n1.n2.n3.pparray = &array;
      else
        V_ARRAY(&v) = array;
      // Left uninitialised on purpose of the check below: each slot must have been written by the
      // call, with null too, also when it fails.
      IParameter* slots[QV_PARAMETER_SLOTS];
      bool present = true;
      EXPECT_EQ(vxCSVariantParameters(&v, slots, present), c.hr);
      // An array of no elements still counts as present, which tells it apart from an omitted
      // argument.
      EXPECT_EQ(present, SUCCEEDED(c.hr));
      for (int i = 0; i < QV_PARAMETER_SLOTS; ++i)
        EXPECT_EQ(slots[i] != nullptr, i < c.used) << i;
    }
    SafeArrayDestroy(array);
  }
  // Absent forms and a value that is no array.
  IParameter* slots[QV_PARAMETER_SLOTS];
  bool present = true;
  EXPECT_EQ(vxCSVariantParameters(nullptr, slots, present), S_OK);
  EXPECT_FALSE(present);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(vxCSVariantParameters(&v, slots, present), S_OK);
  EXPECT_FALSE(present);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 3;
  EXPECT_EQ(vxCSVariantParameters(&v, slots, present), E_INVALIDARG);
  // An array type with a null array pointer is an error and not another absent form.
  V_VT(&v) = VT_ARRAY | VT_UNKNOWN;
  V_ARRAY(&v) = nullptr;
  EXPECT_EQ(vxCSVariantParameters(&v, slots, present), E_INVALIDARG);
  // Two dimensions of two elements each, with an accepted element type, so that the number of
  // dimensions is what gets it refused.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  SAFEARRAY* square = SafeArrayCreate(VT_UNKNOWN, 2, bounds);
  V_ARRAY(&v) = square;
  EXPECT_EQ(vxCSVariantParameters(&v, slots, present), E_INVALIDARG);
  SafeArrayDestroy(square);
  parameter->Release();
}

TEST(CoordSysCommon, NamesAreTakenWholeOrRefused) {
  Holder holder;
  qv_struct_t* current = qv_geogcs_new("Current", qv_factory_datum(6326), qv_factory_primem(8901),
                                       qv_factory_unit(9102));
  ASSERT_NE(current, nullptr);
  std::wstring euro21(21, L'\u20ac');  // 63 bytes of UTF-8
  std::wstring euro22(22, L'\u20ac');  // 66
  std::wstring surrogate = L"a";
  // A high surrogate without its partner has no valid UTF-8 form, so the name must be refused
  // rather than altered.
  surrogate.push_back(static_cast<wchar_t>(0xD800));
  struct Case {
    const wchar_t* given;
    const qv_struct_t* current;
    HRESULT hr;
    std::string name;
  } cases[] = {
      {nullptr, current, S_OK, "Current"},
      {nullptr, nullptr, S_OK, "Undefined_GCS_Name"},
      {L"  ", current, S_OK, "Undefined_GCS_Name"},
      {L" a ", nullptr, S_OK, " a "},
      {euro21.c_str(), nullptr, S_OK, std::string(21 * 3, '\0')},
      {euro22.c_str(), current, E_INVALIDARG, ""},
      {surrogate.c_str(), current, E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    char out[QV_NAME_SIZE];
    // The filler makes a missing terminator visible: the last byte has to be zero even after a
    // short name such as "Current".
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(vxCSDefineName(&holder, c.given, c.current, c_geographicKind, out), c.hr);
    if (FAILED(c.hr)) continue;
    EXPECT_EQ(out[QV_NAME_SIZE - 1], 0);
    // A leading NUL marks the euro case, where the length alone is checked: 21 characters of 3
    // bytes give 63. The refused cases with an empty name have already been skipped.
    if (c.name[0] == '\0')
      EXPECT_EQ(std::strlen(out), 63u);
    else
      EXPECT_EQ(std::string(out), c.name);
  }
  qv_geogcs_del(current);
}

TEST(CoordSysCommon, TextArgumentsConvertOrPassTheConversionsAnswer) {
  BString out;
  bool present = false;
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_R8;
  V_R8(&v) = 2.5;
  ASSERT_EQ(vxCSVariantString(&v, out, present), S_OK);
  EXPECT_TRUE(present);
  EXPECT_EQ(std::wstring(out.Get()), L"2.5");
  auto* datum = new Datum(nullptr, 0, nullptr);
  V_VT(&v) = VT_UNKNOWN;
  // Borrowed without AddRef, so the VARIANT must not be cleared; the Release at the end of the
  // test drops the datum.
  V_UNKNOWN(&v) = datum->NonDelegatingUnknown();
  HRESULT hr = vxCSVariantString(&v, out, present);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(hr, E_INVALIDARG);  // the conversion's own code
  EXPECT_FALSE(present);
  V_VT(&v) = VT_ERROR;
  EXPECT_EQ(vxCSVariantString(&v, out, present), S_OK);
  EXPECT_FALSE(present);

  // The geographic system's Define answers the conversion's code for a text argument.
  ISpatialReferenceSingletonManager* saved = GetGlobals()->spatialReferenceSingletonManager;
  auto* gcs = new GeographicCoordinateSystem(nullptr);
  VARIANT object;
  VariantInit(&object);
  V_VT(&object) = VT_UNKNOWN;
  V_UNKNOWN(&object) = datum->NonDelegatingUnknown();
  // Compared with the code that vxCSVariantString gave for the same datum, so Define has to hand
  // it on unchanged instead of turning it into E_INVALIDARG.
  EXPECT_EQ(gcs->Define(&object, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), hr);
  gcs->Release();
  datum->Release();
  GetGlobals()->spatialReferenceSingletonManager = saved;
}

}  // namespace

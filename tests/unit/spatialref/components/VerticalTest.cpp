// Vertical datum and vertical coordinate system: definitions, parameters, units, the datum
// kinds, copies, equality, document versions and foreign objects.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestUtil.h"
#include "framework/ResultCodes.h"

using KOVA::ClassCreator;
using KOVA::ComPtr;
using KOVA::Datum;
using KOVA::LinearUnit;
using KOVA::Spheroid;
using KOVA::VerticalCoordinateSystem;
using KOVA::VerticalDatum;

using namespace vxtest::spatialref;

namespace {

// Drives the vertical datum and the vertical coordinate system through their COM interfaces and
// checks result codes, read-back values and the error record. Objects come from ClassCreator when
// a test needs an undefined one, and from DefaultInFeet or a direct constructor when it needs a
// defined one. Edits go in through an Edit interface and are read back through another interface
// of the same object, reached with QueryFrom. ClearErrorRecord runs ahead of a call whose error
// record is then checked, so a record left by an earlier failure cannot satisfy the check. After
// refused edits the tests compare name or text with the earlier state.
TEST(VerticalDatum, DefinitionEqualityAndVersions) {
  ComPtr<IVerticalDatumEdit> edit = Own<IVerticalDatumEdit>(ClassCreator<VerticalDatum>::New(nullptr));
  EXPECT_EQ(Code(edit.Get()), 0);
  // A name of blanks only counts as no name, and the datum takes the placeholder name instead.
  ASSERT_EQ(edit->DefineEx(BString(L"   ").Get(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Name(edit.Get()), L"Undefined_VerticalDatum_Name");
  ASSERT_EQ(edit->DefineEx(BString(L"NAVD").Get(), nullptr, BString(L"N").Get(), nullptr), S_OK);
  // A null argument means "keep what is there": this call passes the alias alone, and the name
  // NAVD and abbreviation N from the call before must survive it.
  ASSERT_EQ(edit->DefineEx(nullptr, BString(L"A").Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(Name(edit.Get()), L"NAVD");
  ComPtr<IVerticalDatum> datum;
  ASSERT_EQ(datum.QueryFrom(edit.Get()), S_OK);
  BString alias, abbreviation;
  datum->get_Alias(alias.Address());
  datum->get_Abbreviation(abbreviation.Address());
  EXPECT_EQ(Text(alias.Get()), L"A");
  EXPECT_EQ(Text(abbreviation.Get()), L"N");

  VARIANT name = Bstr(L"X");
  // Any object that is not text will do here; it goes into the last argument of Define, where text
  // is expected.
  ComPtr<IUnknown> object = Own<IUnknown>(new Spheroid(nullptr, 0, nullptr));
  VARIANT notText = Object(object.Get());
  VariantsGuard guard{{&name, &notText}};
  ClearErrorRecord();
  // The good name comes first and the bad argument last. The name still being NAVD afterwards
  // shows that the arguments are checked before any of them is stored.
  EXPECT_EQ(edit->Define(&name, nullptr, nullptr, &notText), E_INVALIDARG);
  ExpectErrorRecord(IID_IVerticalDatumEdit, L"\"kova.VerticalDatum\"");
  EXPECT_EQ(Name(edit.Get()), L"NAVD");

  ComPtr<IClone> a, b;
  ASSERT_EQ(a.QueryFrom(edit.Get()), S_OK);
  // The other datum is named in lower case and is given no alias or abbreviation, yet it must
  // compare equal: neither letter case nor those extra texts count.
  b = Own<IClone>(new VerticalDatum(nullptr, 0, qv_vdatum_new("navd")));
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(b.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ComPtr<IClone> horizontal = Own<IClone>(new Datum(nullptr, 6326, qv_factory_datum(6326)));
  // A datum of another class is an ordinary "not equal", S_FALSE and not an error code. The flag
  // still holds VARIANT_TRUE from the comparison above, so the next check also proves that it is
  // written.
  EXPECT_EQ(a->IsEqual(horizontal.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);

  ComPtr<IDocumentVersionSupportGEN> versions;
  ASSERT_EQ(versions.QueryFrom(edit.Get()), S_OK);
  for (LONG v = 0; v <= 3; ++v) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that forgets to write the
    // flag is caught. Versions 0 and 1 must answer false, 2 and 3 true.
    VARIANT_BOOL supported = 7;
    EXPECT_EQ(versions->IsSupportedAtVersion(v, &supported), S_OK);
    EXPECT_EQ(supported, v >= 2 ? VARIANT_TRUE : VARIANT_FALSE);
  }
  EXPECT_EQ(versions->ConvertToSupportedObject(0, nullptr), E_NOTIMPL);
}

// A vertical coordinate system built on the built-in default in feet.
ComPtr<IVerticalCoordinateSystem> DefaultInFeet() {
  qv_struct_t* feet = qv_factory_unit(9002);
  ComPtr<IVerticalCoordinateSystem> vcs = Own<IVerticalCoordinateSystem>(new VerticalCoordinateSystem(feet));
  // The unit is deleted here while the tests go on reading 0.3048 from the object, so this
  // constructor has to take a copy. The constructors that receive a code and a qv object are used
  // differently: nothing in these tests deletes what is passed to them.
  qv_unit_del(feet);
  return vcs;
}

TEST(VerticalCoordinateSystem, BuiltInDefaultInAUnit) {
  ComPtr<IVerticalCoordinateSystem> vcs = DefaultInFeet();
  // Both variables start at values other than the expected 0 and 1, so a getter that writes
  // nothing fails the test.
  double shift = 1;
  int direction = 0;
  EXPECT_EQ(vcs->get_VerticalShift(&shift), S_OK);
  EXPECT_EQ(shift, 0.0);
  EXPECT_EQ(vcs->get_PositiveDirection(&direction), S_OK);
  EXPECT_EQ(direction, 1);
  ComPtr<IHVDatum> datum;
  ASSERT_EQ(vcs->get_Datum(datum.Address()), S_OK);
  ComPtr<IVerticalDatum> vertical;
  // get_Datum answers the interface common to both datum kinds; only this query tells that the
  // default holds a vertical one.
  EXPECT_EQ(vertical.QueryFrom(datum.Get()), S_OK);
  EXPECT_EQ(Name(vertical.Get()), L"Unknown");
  ComPtr<ILinearUnit> unit;
  ASSERT_EQ(vcs->get_CoordinateUnit(unit.Address()), S_OK);
  double meters = 0;
  unit->get_MetersPerUnit(&meters);
  EXPECT_EQ(meters, 0.3048);
  EXPECT_EQ(Name(vcs.Get()), L"Unknown VCS from Lumeth Workstation");
}

TEST(VerticalCoordinateSystem, DefineExNeedsEveryPart) {
  ComPtr<IVerticalCoordinateSystemEdit> edit =
      Own<IVerticalCoordinateSystemEdit>(ClassCreator<VerticalCoordinateSystem>::New(nullptr));
  ComPtr<IHVDatum> vdatum = Own<IHVDatum>(new VerticalDatum(nullptr, 5103, qv_factory_vdatum(5103)));
  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  ClearErrorRecord();
  // Datum and unit are given, but shift and direction are null and the new object has none to
  // keep, so the definition is incomplete and refused. The empty text below shows that the object
  // stays undefined.
  EXPECT_EQ(edit->DefineEx(BString(L"H").Get(), nullptr, nullptr, nullptr, nullptr, vdatum.Get(), meter.Get(),
                           nullptr, nullptr),
            VX_E_DEFINE_REFUSED);
  ExpectErrorRecord(IID_IVerticalCoordinateSystemEdit, L"\"kova.VerticalCoordinateSystem\"");
  EXPECT_EQ(Plain(edit.Get()), L"");
  double shift = 2.5;
  int direction = -1;
  // The same call succeeds once shift and direction are supplied.
  ASSERT_EQ(edit->DefineEx(BString(L"H").Get(), nullptr, nullptr, nullptr, BString(L"heights").Get(), vdatum.Get(),
                           meter.Get(), &shift, &direction),
            S_OK);
  EXPECT_EQ(Code(edit.Get()), 0);
  ComPtr<IVerticalCoordinateSystem> vcs;
  ASSERT_EQ(vcs.QueryFrom(edit.Get()), S_OK);
  // The array is deliberately left without initial values: GetParameters has to write all 16
  // slots, the unused ones as null, or the loop below would read garbage.
  IParameter* parameters[16];
  ASSERT_EQ(vcs->GetParameters(parameters), S_OK);
  ASSERT_NE(parameters[0], nullptr);
  ASSERT_NE(parameters[1], nullptr);
  EXPECT_EQ(Name(parameters[0]), L"Vertical_Shift");
  EXPECT_EQ(Name(parameters[1]), L"Direction");
  for (int i = 2; i < 16; ++i) EXPECT_EQ(parameters[i], nullptr);
  // GetParameters hands out a reference with each pointer. These are raw pointers, not ComPtr, so
  // the test must give the references back itself.
  parameters[0]->Release();
  parameters[1]->Release();

  // Only a new name keeps datum, unit, shift and direction.
  ASSERT_EQ(edit->DefineEx(BString(L"  ").Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            S_OK);
  EXPECT_EQ(Name(edit.Get()), L"Undefined_VCS_Name");
  double value = 0;
  // vcs is another interface of the object that edit changes, so it sees the new definition at
  // once.
  EXPECT_EQ(vcs->get_VerticalShift(&value), S_OK);
  EXPECT_EQ(value, 2.5);
  BString usage;
  vcs->get_Usage(usage.Address());
  EXPECT_EQ(Text(usage.Get()), L"heights");

  // A horizontal datum makes get_Datum answer a Datum.
  ComPtr<IHVDatum> horizontal = Own<IHVDatum>(new Datum(nullptr, 6326, qv_factory_datum(6326)));
  // Both datum kinds go through the same argument; the horizontal one replaces the vertical one,
  // and the other parts are kept.
  ASSERT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, horizontal.Get(), nullptr, nullptr, nullptr),
            S_OK);
  ComPtr<IHVDatum> answer;
  ASSERT_EQ(vcs->get_Datum(answer.Address()), S_OK);
  ComPtr<IDatum> isDatum;
  EXPECT_EQ(isDatum.QueryFrom(answer.Get()), S_OK);
}

TEST(VerticalCoordinateSystem, ShiftAndDirectionParameters) {
  ComPtr<IVerticalCoordinateSystem> vcs = DefaultInFeet();
  EXPECT_EQ(vcs->put_PositiveDirection(-1), S_OK);
  int direction = 0;
  EXPECT_EQ(vcs->get_PositiveDirection(&direction), S_OK);
  EXPECT_EQ(direction, -1);
  // The direction is cut toward zero, not rounded: 1.9 gives 1 and -1.9 gives -1, where rounding
  // would give 2 and -2. The lower-case vertical_shift in the first row shows that parameter names
  // match without regard to case.
  const struct {
    const char* text;
    HRESULT shift;
    int direction;
  } cases[] = {
      {"VERTCS[\"a\",VDATUM[\"v\"],PARAMETER[\"vertical_shift\",3.0],PARAMETER[\"Direction\",1.9],UNIT[\"M\",1.0]]",
       S_OK, 1},
      {"VERTCS[\"a\",VDATUM[\"v\"],PARAMETER[\"Vertical_Shift\",3.0],PARAMETER[\"Direction\",-1.9],UNIT[\"M\",1.0]]",
       S_OK, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ComPtr<IVerticalCoordinateSystem> v =
        Own<IVerticalCoordinateSystem>(new VerticalCoordinateSystem(-1, qv_vertcs_from_string(c.text)));
    ASSERT_NE(Plain(v.Get()), L"");
    double shift = 0;
    ClearErrorRecord();
    EXPECT_EQ(v->get_VerticalShift(&shift), c.shift);
    if (FAILED(c.shift)) {
      ExpectErrorRecord(IID_IVerticalCoordinateSystem, L"\"kova.VerticalCoordinateSystem\"");
      continue;
    }
    int d = 99;
    EXPECT_EQ(v->get_PositiveDirection(&d), S_OK);
    EXPECT_EQ(d, c.direction);
  }
  // Slot 0 holding another parameter, slot 1 empty: both reads fail and write nothing.
  qv_struct_t* slots[16] = {qv_parameter_new("Direction", 3.0)};
  ComPtr<IVerticalCoordinateSystem> odd = Own<IVerticalCoordinateSystem>(new VerticalCoordinateSystem(
      -1, qv_vertcs_new("odd", qv_vdatum_new("v"), slots, qv_factory_unit(9001))));
  ASSERT_NE(Plain(odd.Get()), L"");
  // 42 marks the outputs, so the checks at the end can tell that the failed reads left them alone.
  double shift = 42;
  int d = 42;
  ClearErrorRecord();
  EXPECT_EQ(odd->get_VerticalShift(&shift), VX_E_BAD_VALUE);
  ExpectErrorRecord(IID_IVerticalCoordinateSystem, L"\"kova.VerticalCoordinateSystem\"");
  EXPECT_EQ(odd->get_PositiveDirection(&d), VX_E_BAD_VALUE);
  // The setter needs a shift parameter already in its slot; it does not replace a different one.
  EXPECT_EQ(odd->put_VerticalShift(1.0), VX_E_BAD_VALUE);
  EXPECT_EQ(shift, 42.0);
  EXPECT_EQ(d, 42);
}

TEST(VerticalCoordinateSystem, UnitChangeCopyAndEquality) {
  ComPtr<IVerticalCoordinateSystemEdit> edit;
  ComPtr<IVerticalCoordinateSystem> vcs = DefaultInFeet();
  ASSERT_EQ(edit.QueryFrom(vcs.Get()), S_OK);
  // Alias and usage are set before the unit changes, so that the usage read back below can show
  // that a new unit does not drop it.
  edit->DefineEx(nullptr, BString(L"alias").Get(), nullptr, nullptr, BString(L"use").Get(), nullptr, nullptr,
                 nullptr, nullptr);
  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  ASSERT_EQ(vcs->put_CoordinateUnit(meter.Get()), S_OK);
  EXPECT_EQ(Code(vcs.Get()), 0);
  BString usage;
  vcs->get_Usage(usage.Address());
  EXPECT_EQ(Text(usage.Get()), L"use");
  ComPtr<ILinearUnit> unit;
  ASSERT_EQ(vcs->get_CoordinateUnit(unit.Address()), S_OK);
  EXPECT_EQ(Name(unit.Get()), L"Meter");
  // Unlike a null argument to DefineEx, which keeps the old unit, a null here is an error.
  EXPECT_EQ(vcs->put_CoordinateUnit(nullptr), E_POINTER);

  ComPtr<IClone> clone;
  ASSERT_EQ(clone.QueryFrom(vcs.Get()), S_OK);
  // The target starts undefined, so whatever makes it equal afterwards came from Assign.
  ComPtr<IClone> target = Own<IClone>(ClassCreator<VerticalCoordinateSystem>::New(nullptr));
  ASSERT_EQ(target->Assign(clone.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(clone->IsEqual(target.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // The flag is optional: with a null pointer the result code alone carries the answer, S_OK for
  // equal and S_FALSE for different.
  EXPECT_EQ(clone->IsEqual(target.Get(), nullptr), S_OK);
  EXPECT_EQ(clone->IsEqual(nullptr, &equal), S_FALSE);

  ComPtr<IClone> vdatum = Own<IClone>(new VerticalDatum(nullptr, 5103, qv_factory_vdatum(5103)));
  ClearErrorRecord();
  EXPECT_EQ(target->Assign(vdatum.Get()), E_INVALIDARG);  // another class: message 430
  ExpectErrorRecord(IID_IClone, L"\"kova.VerticalCoordinateSystem\"");
  // Another class is an error for Assign but only a difference for IsEqual.
  EXPECT_EQ(clone->IsEqual(vdatum.Get(), &equal), S_FALSE);
}

TEST(VerticalCoordinateSystem, DefineFromVariants) {
  ComPtr<IVerticalCoordinateSystemEdit> edit;
  ComPtr<IVerticalCoordinateSystem> vcs = DefaultInFeet();
  ASSERT_EQ(edit.QueryFrom(vcs.Get()), S_OK);
  std::wstring before = Plain(vcs.Get());
  // One unit object plays two parts: a wrong type in the datum position first, then a valid unit
  // in the last call.
  ComPtr<IUnknown> unitObject = Own<IUnknown>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  VARIANT unitAsDatum = Object(unitObject.Get());
  VARIANT text = Bstr(L"up");
  // An omitted variant and a null pointer mean the same to Define: keep that part. The successful
  // call below mixes both.
  VARIANT omitted = Omitted();
  VariantsGuard guard{{&unitAsDatum, &text}};
  ClearErrorRecord();
  EXPECT_EQ(edit->Define(&omitted, &omitted, &omitted, &omitted, &omitted, &unitAsDatum, &omitted, &omitted, &omitted),
            E_INVALIDARG);
  ExpectErrorRecord(IID_IVerticalCoordinateSystemEdit, L"\"kova.VerticalCoordinateSystem\"");
  // The text "up" cannot be read as a number, so it is refused as a direction, while the text
  // "4.5" is accepted as a shift further down.
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &text), E_INVALIDARG);
  // One comparison covers both refusals: neither may have changed the stored definition.
  EXPECT_EQ(Plain(vcs.Get()), before);
  VARIANT unit = Object(unitObject.Get());
  VARIANT shift = Bstr(L"4.5");
  VariantsGuard more{{&unit, &shift}};
  ASSERT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, nullptr, &omitted, &unit, &shift, &omitted), S_OK);
  double value = 0;
  vcs->get_VerticalShift(&value);
  EXPECT_EQ(value, 4.5);
}

TEST(VerticalCoordinateSystem, SafeArrayParametersAreChecked) {
  ComPtr<IVerticalCoordinateSystemGEN> gen;
  ComPtr<IVerticalCoordinateSystem> vcs = DefaultInFeet();
  ASSERT_EQ(gen.QueryFrom(vcs.Get()), S_OK);
  EXPECT_EQ(gen->GetParameters(static_cast<SAFEARRAY**>(nullptr)), E_POINTER);
  // The caller must supply the array. A null array behind a valid pointer is refused just like a
  // null pointer; none is created on the caller's behalf.
  SAFEARRAY* null = nullptr;
  EXPECT_EQ(gen->GetParameters(&null), E_POINTER);
  // Each row breaks one requirement. The 32 4-byte integers take 128 bytes, exactly as much as 16
  // pointers of 8 bytes, so a check of the total size alone would let them pass; the element type
  // has to be checked too.
  const struct {
    const char* what;
    VARTYPE type;
    ULONG count;
  } bad[] = {{"too few elements", VT_UNKNOWN, 15}, {"doubles", VT_R8, 16}, {"4-byte integers", VT_I4, 32},
             {"variants", VT_VARIANT, 16}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    SAFEARRAY* array = SafeArrayCreateVector(b.type, 0, b.count);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(gen->GetParameters(&array), E_INVALIDARG);
    SafeArrayDestroy(array);
  }
  // 4 by 4 gives 16 elements of the right type, so only the number of dimensions can be the reason
  // for the refusal.
  SAFEARRAYBOUND bounds[2] = {{4, 0}, {4, 0}};
  SAFEARRAY* twoDims = SafeArrayCreate(VT_UNKNOWN, 2, bounds);
  EXPECT_EQ(gen->GetParameters(&twoDims), E_INVALIDARG);
  SafeArrayDestroy(twoDims);

  SAFEARRAY* good = SafeArrayCreateVector(VT_UNKNOWN, 0, 16);
  ASSERT_EQ(gen->GetParameters(&good), S_OK);
  ASSERT_EQ(gen->GetParameters(&good), S_OK);  // the references held before are given back
  LONG index = 0;
  IUnknown* first = nullptr;
  // SafeArrayGetElement adds a reference to the interface pointer it copies out, hence the Release
  // below. SafeArrayDestroy then releases the pointers still held in the array.
  ASSERT_EQ(SafeArrayGetElement(good, &index, &first), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Name(first), L"Vertical_Shift");
  first->Release();
  SafeArrayDestroy(good);
}

TEST(VerticalCoordinateSystem, ForeignObjectsAreRefused) {
  ForeignComponent foreign;
  ComPtr<IVerticalCoordinateSystem> vcs = DefaultInFeet();
  std::wstring before = Plain(vcs.Get());
  ClearErrorRecord();
  EXPECT_EQ(vcs->put_CoordinateUnit(&foreign), E_INVALIDARG);
  ExpectErrorRecord(IID_IVerticalCoordinateSystem, L"\"kova.VerticalCoordinateSystem\"");
  ComPtr<IVerticalCoordinateSystemEdit> edit;
  ASSERT_EQ(edit.QueryFrom(vcs.Get()), S_OK);
  // The foreign object is tried as datum here and as unit in the next call; all other arguments
  // are null, so it alone causes the refusal.
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, &foreign, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &foreign, nullptr, nullptr),
            E_INVALIDARG);
  // The foreign object claims the class identifier: still refused.
  ComPtr<IClone> clone;
  ASSERT_EQ(clone.QueryFrom(vcs.Get()), S_OK);
  EXPECT_EQ(clone->Assign(static_cast<IClone*>(&foreign)), E_INVALIDARG);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(clone->IsEqual(static_cast<IClone*>(&foreign), &equal), S_FALSE);
  EXPECT_EQ(Plain(vcs.Get()), before);
  // The count is back at 1, so the refused calls kept no reference to the foreign object.
  EXPECT_EQ(foreign.refs, 1);
}

TEST(VerticalCoordinateSystem, UndefinedObjectAnswersWithoutCrashing) {
  ComPtr<IVerticalCoordinateSystem> vcs = Own<IVerticalCoordinateSystem>(ClassCreator<VerticalCoordinateSystem>::New(nullptr));
  ComPtr<IHVDatum> datum;
  // Without a definition, datum and unit answer "undefined", but the shift answers "bad value",
  // the same code as for a missing parameter.
  EXPECT_EQ(vcs->get_Datum(datum.Address()), VX_E_UNDEFINED);
  ComPtr<ILinearUnit> unit;
  EXPECT_EQ(vcs->get_CoordinateUnit(unit.Address()), VX_E_UNDEFINED);
  double shift = 0;
  EXPECT_EQ(vcs->get_VerticalShift(&shift), VX_E_BAD_VALUE);
  IParameter* parameters[16];
  // Listing the parameters of an undefined object is not a failure: the call succeeds and the
  // first slot is null.
  EXPECT_EQ(vcs->GetParameters(parameters), S_OK);
  EXPECT_EQ(parameters[0], nullptr);
  // The import of a text the engine rejects is a failure and sets no code.
  EXPECT_EQ(Import(vcs.Get(), L"VERTCS[broken"), E_FAIL);
}

}  // namespace

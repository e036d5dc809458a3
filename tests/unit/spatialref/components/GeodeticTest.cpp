// Spheroid, datum and prime meridian: definitions from values and codes, their refusals, and
// the datum's spheroid and engine equality.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestUtil.h"
#include "framework/ResultCodes.h"

using KOVA::ComPtr;
using KOVA::Datum;
using KOVA::PrimeMeridian;
using KOVA::Spheroid;

using namespace vxtest::spatialref;

namespace {

// The semi-minor axis is a * (1 - f). The numbers are exact in binary, so the comparisons can ask
// for equality: 8 * (1 - 0.125) = 7.
TEST(Spheroid, ValuesAndDerivedAxis) {
  ComPtr<ISpheroidEdit> edit = Own<ISpheroidEdit>(new Spheroid(nullptr, 0, nullptr));
  double a = 8, f = 0.125;
  // A new spheroid needs both numbers.
  ClearErrorRecord();
  // Only the axis is given, and an undefined spheroid has no flattening to fall back on. The
  // refusal must leave it undefined.
  EXPECT_EQ(edit->DefineEx(BString(L"Toy").Get(), nullptr, nullptr, nullptr, &a, nullptr), VX_E_DEFINE_REFUSED);
  ExpectErrorRecord(IID_ISpheroidEdit, L"\"kova.Spheroid\"");
  EXPECT_EQ(Plain(edit.Get()), L"");
  ASSERT_EQ(edit->DefineEx(BString(L"Toy").Get(), nullptr, nullptr, nullptr, &a, &f), S_OK);
  ComPtr<ISpheroid> spheroid;
  ASSERT_EQ(spheroid.QueryFrom(edit.Get()), S_OK);
  double value = 0;
  EXPECT_EQ(spheroid->get_SemiMinorAxis(&value), S_OK);
  EXPECT_EQ(value, 7.0);
  EXPECT_EQ(spheroid->get_Flattening(&value), S_OK);
  EXPECT_EQ(value, 0.125);

  // A null flattening keeps it; an explicit NaN axis is refused and changes nothing.
  double a2 = 10;
  // Only the axis changes. The kept flattening of 0.125 gives 10 * 0.875 = 8.75.
  ASSERT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, &a2, nullptr), S_OK);
  EXPECT_EQ(spheroid->get_SemiMinorAxis(&value), S_OK);
  EXPECT_EQ(value, 8.75);
  std::wstring before = Plain(edit.Get());
  // A null pointer means keep, whereas NaN is a value and is judged as one. With a flattening of 1
  // the semi-minor axis would be 10 * (1 - 1) = 0, which is refused too.
  double nan = NAN, negative = -5, one = 1.0;
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, &nan, nullptr), VX_E_DEFINE_REFUSED);
  // Values the engine refuses are a failure too, and the spheroid keeps its definition.
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, &negative, nullptr), VX_E_DEFINE_REFUSED);
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, &one), VX_E_DEFINE_REFUSED);
  EXPECT_EQ(Plain(edit.Get()), before);

  // An explicit 0 is a value, not a request to keep: the flattening becomes 0 and both axes are
  // 10.
  double sphere = 0;
  ASSERT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, &sphere), S_OK);
  double major = 0, minor = 0;
  spheroid->get_SemiMajorAxis(&major);
  spheroid->get_SemiMinorAxis(&minor);
  EXPECT_EQ(major, minor);
}

TEST(Spheroid, DefineFromVariantsAndImportKeepsCode) {
  ComPtr<ISpheroidEdit> edit = Own<ISpheroidEdit>(new Spheroid(nullptr, 7030, qv_factory_spheroid(7030)));
  VARIANT omitted = Omitted();
  VARIANT axis = Bstr(L"6378000");
  VARIANT bad = Bstr(L"x");
  // The omitted VARIANT is not listed because it owns nothing.
  VariantsGuard guard{{&axis, &bad}};
  // Null pointers and omitted VARIANTs both keep what is there, and the axis given as text is
  // converted to a number.
  ASSERT_EQ(edit->Define(&omitted, nullptr, &omitted, nullptr, &axis, &omitted), S_OK);
  ComPtr<ISpheroid> spheroid;
  ASSERT_EQ(spheroid.QueryFrom(edit.Get()), S_OK);
  double value = 0;
  spheroid->get_SemiMajorAxis(&value);
  EXPECT_EQ(value, 6378000.0);
  // Text that is no number is an argument error, unlike the numbers refused in
  // ValuesAndDerivedAxis, which give VX_E_DEFINE_REFUSED.
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, nullptr, &bad), E_INVALIDARG);
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &bad, nullptr), E_INVALIDARG);
  spheroid->get_SemiMajorAxis(&value);
  EXPECT_EQ(value, 6378000.0);
  // The spheroid's import keeps its factory code.
  ASSERT_EQ(Import(edit.Get(), L"SPHEROID[\"Other\",6000000.0,300.0]"), S_OK);
  // The axis and name now come from the text, yet the code still says 7030, so after an import it
  // does not prove which spheroid this is.
  EXPECT_EQ(Code(edit.Get()), 7030);
}

TEST(Datum, DefinedFromASpheroidOrItsOwn) {
  ComPtr<IDatumEdit> edit = Own<IDatumEdit>(new Datum(nullptr, 0, nullptr));
  // No spheroid to use.
  ClearErrorRecord();
  // The datum is undefined, so it has no spheroid of its own to take in place of the null
  // argument.
  EXPECT_EQ(edit->DefineEx(BString(L"D").Get(), nullptr, nullptr, nullptr, nullptr), VX_E_DEFINE_REFUSED);
  ExpectErrorRecord(IID_IDatumEdit, L"\"kova.Datum\"");
  ComPtr<ISpheroid> empty = Own<ISpheroid>(new Spheroid(nullptr, 0, nullptr));
  // A spheroid object without a definition counts as no spheroid, and the datum stays undefined.
  EXPECT_EQ(edit->DefineEx(BString(L"D").Get(), nullptr, nullptr, nullptr, empty.Get()), VX_E_DEFINE_REFUSED);
  EXPECT_EQ(Plain(edit.Get()), L"");

  ComPtr<ISpheroid> wgs = Own<ISpheroid>(new Spheroid(nullptr, 7030, qv_factory_spheroid(7030)));
  ASSERT_EQ(edit->DefineEx(BString(L"D_Test").Get(), nullptr, BString(L"T").Get(), nullptr, wgs.Get()), S_OK);
  EXPECT_EQ(Plain(edit.Get()), L"DATUM[\"D_Test\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
  // Only an alias: the same name and spheroid, the other strings kept.
  ASSERT_EQ(edit->DefineEx(nullptr, BString(L"alias").Get(), nullptr, nullptr, nullptr), S_OK);
  // The alias is not part of the plain text, so the text stays the same.
  EXPECT_EQ(Plain(edit.Get()), L"DATUM[\"D_Test\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
  ComPtr<IDatum> datum;
  ASSERT_EQ(datum.QueryFrom(edit.Get()), S_OK);
  BString abbreviation;
  datum->get_Abbreviation(abbreviation.Address());
  EXPECT_EQ(Text(abbreviation.Get()), L"T");

  // Every get_Spheroid is a new object; changing it leaves the datum alone.
  ComPtr<ISpheroid> first, second;
  ASSERT_EQ(datum->get_Spheroid(first.Address()), S_OK);
  ASSERT_EQ(datum->get_Spheroid(second.Address()), S_OK);
  // Both objects are held at once, so different addresses do mean different objects.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(Code(first.Get()), 7030);  // -1, looked up on the first read
  ComPtr<ISpheroidEdit> change;
  ASSERT_EQ(change.QueryFrom(first.Get()), S_OK);
  double a = 1000;
  change->DefineEx(nullptr, nullptr, nullptr, nullptr, &a, nullptr);
  EXPECT_EQ(Plain(edit.Get()), L"DATUM[\"D_Test\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
}

TEST(Datum, DefineFromVariants) {
  ComPtr<IDatumEdit> edit = Own<IDatumEdit>(new Datum(nullptr, 6326, qv_factory_datum(6326)));
  std::wstring before = Plain(edit.Get());
  // A component of this library but of the wrong kind, so the refusal must rest on the kind of
  // object, not on its origin.
  ComPtr<IUnknown> notSpheroid = Own<IUnknown>(new PrimeMeridian(nullptr, 0, nullptr));
  VARIANT object = Object(notSpheroid.Get());
  VARIANT number = Real(3);
  VARIANT omitted = Omitted();
  VariantsGuard guard{{&object, &number}};
  ClearErrorRecord();
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &object), E_INVALIDARG);
  ExpectErrorRecord(IID_IDatumEdit, L"\"kova.Datum\"");
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &number), E_INVALIDARG);
  // The same object in the place of the name: it converts to no string, so this argument is
  // refused as well.
  EXPECT_EQ(edit->Define(&object, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(Plain(edit.Get()), before);
  VARIANT name = Bstr(L"D_Renamed");
  // A second guard, because the first was filled before this VARIANT existed.
  VariantsGuard more{{&name}};
  // The omitted spheroid keeps the datum's own, so only the name changes.
  ASSERT_EQ(edit->Define(&name, nullptr, nullptr, nullptr, &omitted), S_OK);
  EXPECT_EQ(Name(edit.Get()), L"D_Renamed");
  ComPtr<ISpheroid> spheroid = Own<ISpheroid>(new Spheroid(nullptr, 0, qv_spheroid_new("Ball", 1000.0, 0.0)));
  VARIANT ball = Object(spheroid.Get());
  VariantsGuard last{{&ball}};
  // The reverse case: the name stays D_Renamed while the spheroid is replaced.
  ASSERT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &ball), S_OK);
  EXPECT_EQ(Plain(edit.Get()), L"DATUM[\"D_Renamed\",SPHEROID[\"Ball\",1000.0,0.0]]");
}

// One datum comes from a code, the other from a text with a lower-case name and gets an alias.
// They must compare equal all the same.
TEST(Datum, EqualityComparesEngineDefinitionsAndImportReportsBadText) {
  ComPtr<IClone> a = Own<IClone>(new Datum(nullptr, 6326, qv_factory_datum(6326)));
  ComPtr<IDatumEdit> b = Own<IDatumEdit>(new Datum(nullptr, 0, qv_datum_from_string(
                                                                     "DATUM[\"d_wgs_1984\",SPHEROID[\"WGS_1984\","
                                                                     "6378137.0,298.257223563]]")));
  b->DefineEx(nullptr, BString(L"alias").Get(), nullptr, nullptr, nullptr);
  ComPtr<IClone> bClone;
  ASSERT_EQ(bClone.QueryFrom(b.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(bClone.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ComPtr<IClone> primem = Own<IClone>(new PrimeMeridian(nullptr, 8901, qv_factory_primem(8901)));
  // Another class gives S_FALSE and VARIANT_FALSE, not an error.
  EXPECT_EQ(a->IsEqual(primem.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  // A missing place for the answer is an error even for two equal datums.
  EXPECT_EQ(a->IsEqual(bClone.Get(), nullptr), E_POINTER);

  ClearErrorRecord();
  // The text of another kind is refused with E_INVALIDARG, where the other components answer
  // E_FAIL, and the datum keeps its code.
  EXPECT_EQ(Import(a.Get(), L"PRIMEM[\"Greenwich\",0.0]"), E_INVALIDARG);
  ExpectErrorRecord(IID_IKOVASpatialReference, L"\"kova.Datum\"");
  EXPECT_EQ(Code(a.Get()), 6326);
}

TEST(Datum, ForeignSpheroidIsRefused) {
  // Declared before the guard below, so the VARIANT gives its reference back while this object
  // still exists.
  ForeignComponent foreign;
  ComPtr<IDatumEdit> edit = Own<IDatumEdit>(new Datum(nullptr, 6326, qv_factory_datum(6326)));
  std::wstring before = Plain(edit.Get());
  ClearErrorRecord();
  // The object answers for ISpheroid but has no definition the library could take over, so
  // implementing the interface is not enough.
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, &foreign), E_INVALIDARG);
  ExpectErrorRecord(IID_IDatumEdit, L"\"kova.Datum\"");
  // The cast picks one of the object's eight IUnknown bases; without it the conversion would be
  // ambiguous.
  VARIANT object = Object(static_cast<ISpheroid*>(&foreign));
  VariantsGuard guard{{&object}};
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &object), E_INVALIDARG);
  EXPECT_EQ(Plain(edit.Get()), before);
  ComPtr<IClone> clone;
  ASSERT_EQ(clone.QueryFrom(edit.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(clone->IsEqual(static_cast<IClone*>(&foreign), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST(PrimeMeridian, DefinitionAndVariants) {
  ComPtr<IPrimeMeridianEdit> edit = Own<IPrimeMeridianEdit>(new PrimeMeridian(nullptr, 0, nullptr));
  double zero = 0;
  // A name of blanks alone counts as no name and is replaced by the placeholder seen in the text.
  // The longitude of 0 is a valid value.
  ASSERT_EQ(edit->DefineEx(BString(L"   ").Get(), nullptr, nullptr, nullptr, &zero), S_OK);
  EXPECT_EQ(Plain(edit.Get()), L"PRIMEM[\"Undefined_PrimeM_Name\",0.0]");
  double lon = 2.337229166666667;
  ASSERT_EQ(edit->DefineEx(BString(L"Paris").Get(), BString(L"p").Get(), nullptr, nullptr, &lon), S_OK);
  ComPtr<IPrimeMeridian> primem;
  ASSERT_EQ(primem.QueryFrom(edit.Get()), S_OK);
  double value = 0;
  EXPECT_EQ(primem->get_Longitude(&value), S_OK);
  // Compared exactly, since the longitude must pass through without any rounding.
  EXPECT_EQ(value, lon);
  // With every argument null the call still succeeds and keeps the whole definition.
  ASSERT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(primem->get_Longitude(&value), S_OK);
  EXPECT_EQ(value, lon);

  VARIANT text = Bstr(L"12.5");
  VARIANT bad = Bstr(L"east");
  VARIANT omitted = Omitted();
  VariantsGuard guard{{&text, &bad}};
  // The text is converted to 12.5, which is exact in binary.
  ASSERT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &text), S_OK);
  primem->get_Longitude(&value);
  EXPECT_EQ(value, 12.5);
  ClearErrorRecord();
  // Text that is no number fails with E_INVALIDARG. The infinite longitude below is a number but
  // no usable one, and gives VX_E_DEFINE_REFUSED.
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &bad), E_INVALIDARG);
  ExpectErrorRecord(IID_IPrimeMeridianEdit, L"\"kova.PrimeMeridian\"");
  // Follows the refused call on purpose: an omitted longitude keeps the current one, so reading
  // 12.5 shows that neither call changed it.
  ASSERT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, &omitted), S_OK);
  primem->get_Longitude(&value);
  EXPECT_EQ(value, 12.5);
  double infinite = INFINITY;
  EXPECT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, &infinite), VX_E_DEFINE_REFUSED);
  primem->get_Longitude(&value);
  EXPECT_EQ(value, 12.5);
}

}  // namespace

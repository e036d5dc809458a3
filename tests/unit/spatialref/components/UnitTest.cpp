// Units: definition from values and codes, the VARIANT form, the type test of equality and
// the XML form.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ComponentTestUtil.h"
#include "framework/ResultCodes.h"
#include "obcore/obxml.h"
#include "vexa/xml.h"
#include "xml/xml.h"

using KOVA::AngularUnit;
using KOVA::ClassFactory;
using KOVA::ComPtr;
using KOVA::LinearUnit;
using KOVA::Spheroid;
using KOVA::Unit;
using KOVA::VxXmlCreateObject;
using KOVA::VxXmlRegisterType;
using KOVA::VxXmlUnregisterType;

using namespace vxtest::spatialref;

namespace {

// The first unit comes from the engine's definition for code 9002, the second starts empty and
// gets everything through DefineEx. For a linear unit, get_MetersPerUnit and get_ConversionFactor
// return the same number.
TEST(Unit, FromCodeAndFromValues) {
  ComPtr<ILinearUnit> foot = Own<ILinearUnit>(new LinearUnit(nullptr, -1, qv_factory_unit(9002)));
  double factor = 0;
  EXPECT_EQ(foot->get_MetersPerUnit(&factor), S_OK);
  EXPECT_EQ(factor, 0.3048);
  EXPECT_EQ(foot->get_ConversionFactor(&factor), S_OK);
  EXPECT_EQ(factor, 0.3048);
  EXPECT_EQ(Name(foot.Get()), L"Foot");
  EXPECT_EQ(Code(foot.Get()), 9002);  // a -1 is looked up once

  ComPtr<IAngularUnitEdit> edit = Own<IAngularUnitEdit>(new AngularUnit(nullptr, 0, nullptr));
  // One grad is pi / 200, about 0.0157 radians. The same double goes in and is compared on the way
  // out, so exact equality is right here.
  double grad = 3.14159265358979323846 / 200;
  ASSERT_EQ(edit->DefineEx(BString(L"Grad").Get(), BString(L"gon").Get(), BString(L"g").Get(),
                           BString(L"centesimal").Get(), &grad),
            S_OK);
  ComPtr<IAngularUnit> unit;
  ASSERT_EQ(unit.QueryFrom(edit.Get()), S_OK);
  EXPECT_EQ(unit->get_RadiansPerUnit(&factor), S_OK);
  EXPECT_EQ(factor, grad);
  BString alias, abbreviation, remarks;
  EXPECT_EQ(unit->get_Alias(alias.Address()), S_OK);
  EXPECT_EQ(unit->get_Abbreviation(abbreviation.Address()), S_OK);
  EXPECT_EQ(unit->get_Remarks(remarks.Address()), S_OK);
  EXPECT_EQ(Text(alias.Get()), L"gon");
  EXPECT_EQ(Text(abbreviation.Get()), L"g");
  EXPECT_EQ(Text(remarks.Get()), L"centesimal");
  // DefineEx takes no code, so the 0 given to the constructor stays.
  EXPECT_EQ(Code(unit.Get()), 0);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It leaves the printed digits of the factor unchecked.
  EXPECT_EQ(Plain(unit.Get()).rfind(L"UNIT[\"Grad\",", 0), 0u);
}

TEST(Unit, DefineExRules) {
  // edit and the unit pointer queried from it below are two interfaces of one object, so what
  // DefineEx sets through one is read through the other.
  ComPtr<ILinearUnitEdit> edit = Own<ILinearUnitEdit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  // Every argument null rebuilds the same definition and keeps strings and code.
  ASSERT_EQ(edit->DefineEx(nullptr, BString(L"m").Get(), nullptr, nullptr, nullptr), S_OK);
  // The alias set by the call before must survive this one: null means keep, not clear.
  ASSERT_EQ(edit->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Plain(edit.Get()), L"UNIT[\"Meter\",1.0]");
  EXPECT_EQ(Code(edit.Get()), 9001);
  ComPtr<ILinearUnit> unit;
  ASSERT_EQ(unit.QueryFrom(edit.Get()), S_OK);
  BString alias;
  unit->get_Alias(alias.Address());
  EXPECT_EQ(Text(alias.Get()), L"m");

  // An empty name and one of blanks only both become Undefined_Unit_Name. Blanks around other text
  // are kept, so " Yard " is not trimmed, and 70 characters are cut to 63.
  const struct {
    std::wstring name;
    std::wstring expected;
  } names[] = {
      {L"", L"Undefined_Unit_Name"},
      {L"    ", L"Undefined_Unit_Name"},
      {L" Yard ", L" Yard "},
      {std::wstring(70, L'x'), std::wstring(63, L'x')},
  };
  for (const auto& n : names) {
    BString name(n.name.c_str());
    ASSERT_EQ(edit->DefineEx(name.Get(), nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Name(edit.Get()), n.expected);
  }
  // A name cut to 63 bytes never splits a character.
  std::wstring wide(40, L'\u00E9');
  // This letter takes two bytes in UTF-8, so 40 of them need 80. The cut at 63 bytes leaves room
  // for 31 letters, or 62 bytes; a 32nd would need 64 and is dropped whole.
  ASSERT_EQ(edit->DefineEx(BString(wide.c_str()).Get(), nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Name(edit.Get()), std::wstring(31, L'\u00E9'));

  // A factor the engine refuses is an error and changes nothing.
  std::wstring before = Plain(edit.Get());
  // Zero, a negative number, NaN and infinity are all refused. Each call also passes a good name
  // and alias, so applying the arguments one by one would show up as a changed unit.
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    // Cleared on each pass, so that the record checked below must come from this call and not from
    // the one before.
    ClearErrorRecord();
    EXPECT_EQ(edit->DefineEx(BString(L"Bad").Get(), BString(L"b").Get(), nullptr, nullptr, &bad),
              VX_E_DEFINE_REFUSED);
    ExpectErrorRecord(IID_ILinearUnitEdit, L"\"kova.LinearUnit\"");
    EXPECT_EQ(Plain(edit.Get()), before);
  }
  // The refused calls offered the alias "b". Reading "m" again shows that the strings, like the
  // definition, are left alone when the factor fails.
  alias = nullptr;
  unit->get_Alias(alias.Address());
  EXPECT_EQ(Text(alias.Get()), L"m");
}

// Define takes the same five values as DefineEx, but as VARIANTs that first have to be converted.
// A conversion that fails gives E_INVALIDARG, sets an error record and leaves the unit as it was.
TEST(Unit, DefineFromVariants) {
  ComPtr<IAngularUnitEdit> edit = Own<IAngularUnitEdit>(new AngularUnit(nullptr, 9102, qv_factory_unit(9102)));
  VARIANT omitted = Omitted();
  // The factor is passed as text on purpose: Define has to convert "0.5" to the number 0.5.
  VARIANT factor = Bstr(L"0.5");
  VariantsGuard guard{{&factor}};
  // Only the factor: name and strings stay.
  ASSERT_EQ(edit->Define(&omitted, &omitted, nullptr, &omitted, &factor), S_OK);
  EXPECT_EQ(Plain(edit.Get()), L"UNIT[\"Degree\",0.5]");

  // A spheroid object stands for an argument that cannot be converted to a string.
  ComPtr<IUnknown> notText = Own<IUnknown>(new Spheroid(nullptr, 0, nullptr));
  VARIANT object = Object(notText.Get());
  VARIANT name = Bstr(L"Half");
  VARIANT number = Bstr(L"not a number");
  VariantsGuard more{{&object, &name, &number}};
  // argument is the position in the call, 0 to 4. The message number is printed with a failed
  // expectation to tell which case it was.
  const struct {
    int argument;
    unsigned short message;
  } cases[] = {{0, 415}, {1, 417}, {2, 418}, {3, 416}, {4, 414}};
  for (const auto& c : cases) {
    // Position 0 holds the valid name "Half" unless the case replaces it. In cases 1 to 4 a good
    // name therefore comes with one bad argument, and the unit must still read Degree: all
    // arguments have to convert before any is applied.
    VARIANT* args[5] = {&name, &omitted, &omitted, &omitted, &omitted};
    // The factor, at position 4, gets text that is not a number; the four string positions get the
    // object.
    args[c.argument] = c.argument == 4 ? &number : &object;
    ClearErrorRecord();
    EXPECT_EQ(edit->Define(args[0], args[1], args[2], args[3], args[4]), E_INVALIDARG) << c.message;
    ExpectErrorRecord(IID_IAngularUnitEdit, L"\"kova.AngularUnit\"");
    EXPECT_EQ(Plain(edit.Get()), L"UNIT[\"Degree\",0.5]");
  }
}

TEST(Unit, AngularAndLinearUnitsAreNeverEqual) {
  ComPtr<IClone> radian = Own<IClone>(new AngularUnit(nullptr, 0, qv_unit_new("One", 1.0)));
  ComPtr<IClone> meter = Own<IClone>(new LinearUnit(nullptr, 0, qv_unit_new("One", 1.0)));
  // Both units print the same text, so only their types can make the comparison below fail.
  EXPECT_EQ(Plain(radian.Get()), Plain(meter.Get()));
  VARIANT_BOOL equal = VARIANT_TRUE;
  // Inequality is reported twice, as S_FALSE and as VARIANT_FALSE. S_FALSE is a success code, so a
  // caller that tests only for failure would miss it. equal starts as VARIANT_TRUE to show that it
  // is written.
  EXPECT_EQ(radian->IsEqual(meter.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  // Alias and code take no part.
  ComPtr<ILinearUnitEdit> other = Own<ILinearUnitEdit>(new LinearUnit(nullptr, 9001, qv_unit_new("One", 1.0)));
  // This unit now differs from meter in code, 9001 against 0, and in alias. Name and factor are
  // the same, and they decide.
  other->DefineEx(nullptr, BString(L"alias").Get(), nullptr, nullptr, nullptr);
  ComPtr<IClone> otherClone;
  ASSERT_EQ(otherClone.QueryFrom(other.Get()), S_OK);
  EXPECT_EQ(meter->IsEqual(otherClone.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
}

// Clone is not a full copy: the definition's code carries over, but the alias set through DefineEx
// does not. Code that needs the strings has to set them again on the copy.
TEST(Unit, CloneKeepsCodeAndDropsStrings) {
  ComPtr<ILinearUnitEdit> edit = Own<ILinearUnitEdit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  edit->DefineEx(nullptr, BString(L"alias").Get(), nullptr, nullptr, nullptr);
  ComPtr<IClone> clone;
  ASSERT_EQ(clone.QueryFrom(edit.Get()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<ILinearUnit> unit;
  ASSERT_EQ(unit.QueryFrom(copy.Get()), S_OK);
  BString alias;
  EXPECT_EQ(unit->get_Alias(alias.Address()), S_OK);
  EXPECT_EQ(alias.Get(), nullptr);
  EXPECT_EQ(Code(unit.Get()), 9001);
}

// A serialization data object of the test: it records elements by name in call order and
// answers them back by index, as the XML framework's does.
class FakeXmlData : public IXMLSerializeData {
 public:
  // type tells which field holds the value: 's' for text, 'i' for integer, 'd' for real. The read
  // methods check it, so an element cannot be read as another type.
  struct Element {
    std::wstring name;
    std::wstring text;
    LONG integer = 0;
    double real = 0;
    char type = 's';
  };
  std::vector<Element> elements;
  std::wstring typeName, typeNamespace;

  // Hands out this without counting a reference, which fits the fixed counts of AddRef and Release
  // below.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IXMLSerializeData)) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // The tests keep this object on the stack, so the counts are constants and Release never
  // deletes. Anything that holds a pointer to it must be done before the test's scope ends.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The getters return a new BSTR each time, which the caller has to free.
  HRESULT GetTypeName(BSTR* n) override { return (*n = SysAllocString(typeName.c_str())), S_OK; }
  HRESULT GetTypeNamespace(BSTR* n) override { return (*n = SysAllocString(typeNamespace.c_str())), S_OK; }
  HRESULT SetTypeName(BSTR n) override { return typeName = Text(n), S_OK; }
  HRESULT SetTypeNamespace(BSTR n) override { return typeNamespace = Text(n), S_OK; }
  HRESULT GetElementCount(LONG* c) override { return *c = static_cast<LONG>(elements.size()), S_OK; }
  HRESULT GetElementName(LONG, BSTR*) override { return E_NOTIMPL; }
  // The first element of that name wins. A miss gives index -1 and S_FALSE, which is a success
  // code, so callers have to compare with S_OK.
  HRESULT FindElement(BSTR name, LONG* index) override {
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i].name == Text(name)) return *index = static_cast<LONG>(i), S_OK;
    return *index = -1, S_FALSE;
  }
  HRESULT GetElementType(LONG, BSTR*, BSTR*) override { return E_NOTIMPL; }
  // A bad index and a wrong type both give E_INVALIDARG. The later case with a WKID stored as text
  // relies on this: the unit asks for an integer and gets the error.
  HRESULT ReadStringElement(LONG i, BSTR* v) override {
    if (i < 0 || i >= static_cast<LONG>(elements.size()) || elements[i].type != 's') return E_INVALIDARG;
    return *v = SysAllocString(elements[i].text.c_str()), S_OK;
  }
  HRESULT ReadBooleanElement(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ReadByteElement(LONG, BYTE*) override { return E_NOTIMPL; }
  HRESULT ReadShortElement(LONG, SHORT*) override { return E_NOTIMPL; }
  HRESULT ReadIntegerElement(LONG i, LONG* v) override {
    if (i < 0 || i >= static_cast<LONG>(elements.size()) || elements[i].type != 'i') return E_INVALIDARG;
    return *v = elements[i].integer, S_OK;
  }
  HRESULT ReadFloatElement(LONG, FLOAT*) override { return E_NOTIMPL; }
  // The round trips below pass although doubles cannot be read here: a unit takes its factor from
  // its code or text, not from StandardUnitsPerUnit.
  HRESULT ReadDoubleElement(LONG, double*) override { return E_NOTIMPL; }
  HRESULT ReadDateElement(LONG, DATE*) override { return E_NOTIMPL; }
  HRESULT ReadObjectElement(LONG, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT ReadBinaryElement(LONG, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT ReadVariantElement(LONG, VARIANT*) override { return E_NOTIMPL; }
  // Each write appends, so a position in elements is the order of the call. The braces follow the
  // field order of Element: name, text, integer, real, type.
  HRESULT WriteStringElement(BSTR n, BSTR v) override { return elements.push_back({Text(n), Text(v), 0, 0, 's'}), S_OK; }
  HRESULT WriteBooleanElement(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT WriteByteElement(BSTR, BYTE) override { return E_NOTIMPL; }
  HRESULT WriteShortElement(BSTR, SHORT) override { return E_NOTIMPL; }
  HRESULT WriteIntegerElement(BSTR n, LONG v) override { return elements.push_back({Text(n), L"", v, 0, 'i'}), S_OK; }
  HRESULT WriteFloatElement(BSTR, FLOAT) override { return E_NOTIMPL; }
  HRESULT WriteDoubleElement(BSTR n, double v) override { return elements.push_back({Text(n), L"", 0, v, 'd'}), S_OK; }
  HRESULT WriteDateElement(BSTR, DATE) override { return E_NOTIMPL; }
  HRESULT WriteObjectElement(BSTR, IUnknown*) override { return E_NOTIMPL; }
  HRESULT WriteBinaryElement(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT WriteVariantElement(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SetSerializeFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT GetSerializeFlag(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetDocumentNamespace(BSTR* ns) override { return (*ns = SysAllocString(c_xml_ns_kova_92)), S_OK; }
};

TEST(UnitXml, RoundTripWithAndWithoutCode) {
  ComPtr<IXMLSerialize> foot = Own<IXMLSerialize>(new LinearUnit(nullptr, -1, qv_factory_unit(9002)));
  FakeXmlData data;
  ASSERT_EQ(foot->Serialize(&data), S_OK);
  EXPECT_EQ(data.typeName, L"LinearUnit");
  // Asserted before the positions below are used, because an index past the end of the vector
  // would be undefined.
  ASSERT_EQ(data.elements.size(), 3u);
  EXPECT_EQ(data.elements[0].name, L"WKT");
  EXPECT_EQ(data.elements[0].text, L"UNIT[\"Foot\",0.3048,AUTHORITY[\"EPSG\",9002]]");
  EXPECT_EQ(data.elements[1].name, L"WKID");
  EXPECT_EQ(data.elements[1].integer, 9002);
  EXPECT_EQ(data.elements[2].name, L"StandardUnitsPerUnit");
  EXPECT_EQ(data.elements[2].real, 0.3048);

  ComPtr<IXMLSerialize> back = Own<IXMLSerialize>(new LinearUnit(nullptr, 0, nullptr));
  // The same data object serves for writing and reading; back starts with no definition and code
  // 0, so all it has afterwards comes from the elements.
  ASSERT_EQ(back->Deserialize(&data), S_OK);
  EXPECT_EQ(Extended(back.Get()), Extended(foot.Get()));
  EXPECT_EQ(Code(back.Get()), 9002);

  // A unit of its own has no code: no "WKID", and the text brings it back.
  ComPtr<IAngularUnitEdit> own = Own<IAngularUnitEdit>(new AngularUnit(nullptr, 0, nullptr));
  double factor = 0.25;
  own->DefineEx(BString(L"Quarter").Get(), nullptr, nullptr, nullptr, &factor);
  ComPtr<IXMLSerialize> ownXml;
  ASSERT_EQ(ownXml.QueryFrom(own.Get()), S_OK);
  FakeXmlData plain;
  ASSERT_EQ(ownXml->Serialize(&plain), S_OK);
  EXPECT_EQ(plain.typeName, L"AngularUnit");
  // Without a WKID only two elements are written, and StandardUnitsPerUnit moves up from position
  // 2 to 1.
  ASSERT_EQ(plain.elements.size(), 2u);
  EXPECT_EQ(plain.elements[1].name, L"StandardUnitsPerUnit");
  ComPtr<IXMLSerialize> again = Own<IXMLSerialize>(new AngularUnit(nullptr, 0, nullptr));
  ASSERT_EQ(again->Deserialize(&plain), S_OK);
  EXPECT_EQ(Plain(again.Get()), L"UNIT[\"Quarter\",0.25]");

  ComPtr<IXMLVersionSupport> version;
  ASSERT_EQ(version.QueryFrom(own.Get()), S_OK);
  BString ns;
  EXPECT_EQ(version->get_MinNamespaceSupported(ns.Address()), S_OK);
  EXPECT_EQ(Text(ns.Get()), c_xml_ns_kova_92);
}

TEST(UnitXml, CodeWinsAndBadFormsLeaveTheUnitUnchanged) {
  FakeXmlData both;
  // The text cannot be read as a unit, but the code 9001 can be looked up. Success and the name
  // Meter show that a usable code is enough and bad text beside it does no harm.
  both.elements = {{L"WKT", L"no unit at all", 0, 0, 's'}, {L"WKID", L"", 9001, 0, 'i'}};
  ComPtr<IXMLSerialize> unit = Own<IXMLSerialize>(new LinearUnit(nullptr, -1, qv_factory_unit(9002)));
  ASSERT_EQ(unit->Deserialize(&both), S_OK);
  EXPECT_EQ(Name(unit.Get()), L"Meter");

  // None of these forms gives a definition. StandardUnitsPerUnit alone is not enough, since it has
  // no name, and an unknown code fails here because no text stands beside it to fall back on.
  const struct {
    const char* what;
    std::vector<FakeXmlData::Element> elements;
    HRESULT expected;
  } cases[] = {
      {"neither element", {{L"StandardUnitsPerUnit", L"", 0, 1.0, 'd'}}, VX_E_NO_DEFINITION},
      {"unknown code", {{L"WKID", L"", 123456789, 0, 'i'}}, VX_E_WRONG_TYPE},
      {"text that is no unit", {{L"WKT", L"SPHEROID[\"x\",1.0,0.0]", 0, 0, 's'}}, VX_E_WRONG_TYPE},
      {"over-long text", {{L"WKT", L"UNIT[\"" + std::wstring(1100, L'x') + L"\",1.0]", 0, 0, 's'}},
       VX_E_WRONG_TYPE},
      {"code that is no integer", {{L"WKID", L"abc", 0, 0, 's'}}, E_INVALIDARG},
  };
  // All cases run on the one unit that has just become Meter, so a failed read that changed it
  // would be caught at once by the name and code checks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeXmlData data;
    data.elements = c.elements;
    ClearErrorRecord();
    EXPECT_EQ(unit->Deserialize(&data), c.expected);
    EXPECT_EQ(Name(unit.Get()), L"Meter");
    EXPECT_EQ(Code(unit.Get()), 9001);
  }
  EXPECT_EQ(unit->Deserialize(nullptr), E_POINTER);
  EXPECT_EQ(unit->Serialize(nullptr), E_POINTER);
}

// What a unit writes reads back at once to the same unit, which writes the same elements again:
// the code goes out only where reading it gives this very unit, else the text alone decides.
TEST(UnitXml, WhatIsWrittenReadsBackAtOnce) {
  // EXPECT is used because an ASSERT macro returns without a value, which a lambda that returns a
  // pointer cannot do.
  auto fromText = [](const wchar_t* text) {
    ComPtr<IUnknown> unit = Own<IUnknown>(new LinearUnit(nullptr, 0, nullptr));
    EXPECT_EQ(Import(unit.Get(), text), S_OK);
    return unit;
  };
  // writesCode says whether a WKID is expected. The rounded US foot has none: looking up 9003
  // would give the engine's factor in place of 0.3048006096. The undefined unit has no code to
  // write.
  const struct {
    const char* what;
    ComPtr<IUnknown> unit;
    bool writesCode;
  } cases[] = {
      {"made from its code", Own<IUnknown>(new LinearUnit(nullptr, -1, qv_factory_unit(9003))), true},
      {"text matching its code", fromText(L"UNIT[\"Foot\",0.3048,AUTHORITY[\"EPSG\",9002]]"), true},
      {"factor rounded from its code's", fromText(L"UNIT[\"Foot_US\",0.3048006096,AUTHORITY[\"EPSG\",9003]]"), false},
      {"code that names no unit", fromText(L"UNIT[\"Span\",0.2286,AUTHORITY[\"EPSG\",123456]]"), false},
      {"redefined after its code", Own<IUnknown>(new LinearUnit(nullptr, 9002, qv_factory_unit(9002))), false},
      {"undefined", Own<IUnknown>(new LinearUnit(nullptr, 0, nullptr)), false},
  };
  {
    // Row 4 is "redefined after its code", found by position, so a row added above it must move
    // this index too. The table is const, but its pointer still leads to the unit, which is
    // changed in place to Pace with factor 0.3 and no longer matches code 9002.
    ComPtr<ILinearUnitEdit> edit;
    ASSERT_EQ(edit.QueryFrom(cases[4].unit.Get()), S_OK);
    double factor = 0.3;
    ASSERT_EQ(edit->DefineEx(BString(L"Pace").Get(), nullptr, nullptr, nullptr, &factor), S_OK);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IXMLSerialize> xml;
    ASSERT_EQ(xml.QueryFrom(c.unit.Get()), S_OK);
    FakeXmlData first;
    ASSERT_EQ(xml->Serialize(&first), S_OK);
    LONG index = -1;
    // FindElement gives S_OK when the element is there and S_FALSE when it is not, so the
    // comparison yields whether a code was written.
    EXPECT_EQ(first.FindElement(BString(L"WKID").Get(), &index) == S_OK, c.writesCode);
    ComPtr<IXMLSerialize> back = Own<IXMLSerialize>(new LinearUnit(nullptr, 0, nullptr));
    // Every row must read back without an error, even the undefined unit.
    ASSERT_EQ(back->Deserialize(&first), S_OK);
    EXPECT_EQ(Extended(back.Get()), Extended(c.unit.Get()));
    FakeXmlData second;
    // Writing the unit just read must give the same elements in the same order, which shows that
    // the form is stable after one pass.
    ASSERT_EQ(back->Serialize(&second), S_OK);
    ASSERT_EQ(second.elements.size(), first.elements.size());
    for (size_t i = 0; i < first.elements.size(); ++i) {
      EXPECT_EQ(second.elements[i].name, first.elements[i].name);
      EXPECT_EQ(second.elements[i].text, first.elements[i].text);
      EXPECT_EQ(second.elements[i].integer, first.elements[i].integer);
      // NaN is not equal to itself, so a plain comparison would fail for two units that both write
      // NaN as their factor.
      EXPECT_TRUE(second.elements[i].real == first.elements[i].real ||
                  (std::isnan(second.elements[i].real) && std::isnan(first.elements[i].real)));
    }
  }

  // A document of the earlier writer: a code that names no unit beside the text; the text is read.
  FakeXmlData earlier;
  earlier.elements = {{L"WKT", L"UNIT[\"Span\",0.2286,AUTHORITY[\"EPSG\",123456]]", 0, 0, 's'},
                      {L"WKID", L"", 123456, 0, 'i'}};
  ComPtr<IXMLSerialize> read = Own<IXMLSerialize>(new LinearUnit(nullptr, 0, nullptr));
  // Here the same kind of unknown code that failed alone in the test above is no error, because
  // the text can take over. The number 123456 still stays on the unit as its code.
  ASSERT_EQ(read->Deserialize(&earlier), S_OK);
  EXPECT_EQ(Name(read.Get()), L"Span");
  EXPECT_EQ(Code(read.Get()), 123456);
}

}  // namespace

namespace {

// The framework creates the unit it reads by class identifier: this test binary has no class
// table registered, so it offers the one class itself.
HRESULT LinearUnitProvider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  // Any other class is refused, so a read that asked for one would fail instead of getting a
  // linear unit.
  if (!IsEqualGUID(clsid, CLSID_LinearUnit)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new ClassFactory<LinearUnit>();
  // QueryInterface takes the caller's reference before Release gives up the one held here. If the
  // interface is not supported, Release drops the last reference and the factory goes away.
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// Through the library's own XML framework: the document it writes, and back.
TEST(UnitXml, RoundTripThroughTheXmlFramework) {
  // Unlike the tests with FakeXmlData, this one goes through real XML text, so it also covers how
  // the type name is written and turned back into a class.
  ComPtr<IXMLSerializer> serializer;
  ASSERT_EQ(VxXmlCreateObject(CLSID_XMLSerializer, IID_IXMLSerializer, serializer.VoidAddress()), S_OK);
  ComPtr<IUnknown> foot = Own<IUnknown>(new LinearUnit(nullptr, -1, qv_factory_unit(9002)));
  BString document;
  BString name(L"Unit"), ns(L"");
  ASSERT_EQ(serializer->WriteDocument(nullptr, name.Get(), ns.Get(), foot.Get(), document.Address()), S_OK);
  std::wstring text = Text(document.Get());
  // The wide text is narrowed character by character just for the failure message, since the test
  // output is a narrow stream.
  EXPECT_NE(text.find(L"<WKID>9002</WKID>"), std::wstring::npos) << std::string(text.begin(), text.end());
  EXPECT_NE(text.find(L"<StandardUnitsPerUnit>0.3048</StandardUnitsPerUnit>"), std::wstring::npos);
  EXPECT_NE(text.find(L"LinearUnit"), std::wstring::npos);

  // The address of a static variable is unique in the process. It serves only as the key under
  // which the provider is registered and later removed, not as a loaded module.
  static int module;
  HMODULE self = reinterpret_cast<HMODULE>(&module);
  VxRegisterClassProvider(self, LinearUnitProvider);
  // Ties the namespace and type name found in the document to the class identifier, which the
  // provider then turns into a factory.
  ASSERT_EQ(VxXmlRegisterType(c_xml_ns_kova_92, L"LinearUnit", CLSID_LinearUnit), S_OK);
  ComPtr<IUnknown> back;
  // The result is kept and asserted only after both registrations are undone. An ASSERT here would
  // leave the test at once on failure, with the type and the provider still registered for the
  // tests that follow.
  HRESULT hr = serializer->ReadDocument(document.Get(), nullptr, back.Address());
  VxXmlUnregisterType(c_xml_ns_kova_92, L"LinearUnit");
  VxUnregisterClassProvider(self);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(Extended(back.Get()), Extended(foot.Get()));
  EXPECT_EQ(Code(back.Get()), 9002);
}

}  // namespace

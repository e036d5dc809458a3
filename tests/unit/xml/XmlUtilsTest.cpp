// The framework helpers GML readers and writers share: the exponent form of numbers, the list
// splitter, attributes written without a namespace, and the authority axis order by code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xml/XmlUtils.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"
#include "xml/xmltext.h"

namespace {

using namespace KOVA;

TEST(XmlNumberText, TheBareExponentDropsThePlusSignAndLeadingZerosAndKeepsTheDigits) {
  struct Case {
    double value;
    const wchar_t* signedText;
    const wchar_t* bare;
  } cases[] = {{1e20, L"1e+20", L"1e20"},         {1e-7, L"1e-07", L"1e-7"},
               {-1.5e-300, L"-1.5e-300", L"-1.5e-300"}, {1e308, L"1e+308", L"1e308"},
               {123.25, L"123.25", L"123.25"},    {-0.0, L"-0", L"-0"},
               {5e-324, L"5e-324", L"5e-324"},    {1e5, L"1e+05", L"1e5"}};
  for (const Case& c : cases) {
    EXPECT_EQ(KOVA::vxxml::FormatDouble(c.value), c.signedText);  // other texts keep their bytes
    EXPECT_EQ(KOVA::vxxml::FormatDouble(c.value, KOVA::vxxml::Exponent::Bare), c.bare);
    double back = 0;
    ASSERT_TRUE(KOVA::vxxml::ParseDouble(c.bare, &back));
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    EXPECT_EQ(back, c.value);
  }
  EXPECT_EQ(KOVA::vxxml::FormatDouble(std::nan(""), KOVA::vxxml::Exponent::Bare), L"NaN");
}

TEST(XmlDelimitedList, EmptyTokensAreDroppedOnlyWhenAsked) {
  std::vector<std::wstring_view> tokens;
  XmlUtils::DelimitedList(L" 1  2 3 ", L' ', true, tokens);
  EXPECT_EQ(tokens, (std::vector<std::wstring_view>{L"1", L"2", L"3"}));
  XmlUtils::DelimitedList(L"1,,2", L',', false, tokens);
  EXPECT_EQ(tokens, (std::vector<std::wstring_view>{L"1", L"", L"2"}));
  XmlUtils::DelimitedList(L"", L' ', true, tokens);
  EXPECT_TRUE(tokens.empty());
}

TEST(XmlAttributeLookup, AnAttributeWrittenWithoutNamespaceMatchesAQualifiedAsk) {
  ComPtr<IXMLAttributes> attributes;
  ASSERT_EQ(VxXmlCreateObject(CLSID_XMLAttributes, IID_IXMLAttributes, attributes.VoidAddress()), S_OK);
  BSTR name = SysAllocString(L"srsName"), empty = SysAllocString(L""), value = SysAllocString(L"EPSG:3857");
  attributes->AddAttribute(name, empty, value);
  std::wstring found;
  EXPECT_TRUE(XmlUtils::GetAttribute(attributes.Get(), L"srsName", c_xml_ns_gml, found));
  EXPECT_EQ(found, L"EPSG:3857");
  EXPECT_FALSE(XmlUtils::GetAttribute(attributes.Get(), L"srsDimension", c_xml_ns_gml, found));
  SysFreeString(name);
  SysFreeString(empty);
  SysFreeString(value);
}

TEST(XmlAxisOrder, LatitudeFirstCodesSwapAndOurOwnCodesNever) {
  struct Case {
    LONG code;
    bool swap;
  } cases[] = {{4326, true}, {4258, true}, {3857, false}, {32633, false}, {2056, false},
               {0, false},   {-4326, false}, {102100, false}, {99999, false}};
  for (int pass = 0; pass < 2; ++pass)  // the second pass answers from what the first kept
    for (const Case& c : cases) EXPECT_EQ(XmlUtils::GmlSwapAxis(c.code) != VARIANT_FALSE, c.swap) << c.code;
}

}  // namespace

#include <cstring>

#include "xml/GeometryXmlTypes.h"
#include "XmlTestObjects.h"

using KOVA::ComPtr;
using KOVA::VxXmlIsLibraryNamespace;
using KOVA::c_bstr_xml_element_Bytes;
using KOVA::c_bstr_xml_element_LeftIndex;
using KOVA::c_bstr_xml_element_MMax;
using KOVA::c_bstr_xml_element_StandardUnitsPerUnit;
using KOVA::c_bstr_xml_element_X;
using KOVA::c_bstr_xml_ns_kova;
using KOVA::c_bstr_xml_serialize_XMLBinary;
using KOVA::c_bstr_xml_type_ArrayOfRelationResult;
using KOVA::c_bstr_xml_type_UnknownCoordinateSystem;
using KOVA::c_bstr_xml_type_xsd_base64Binary;
using KOVA::c_xml_element_ControlPoints;
using KOVA::c_xml_element_GMLEnvelope;
using KOVA::c_xml_element_GMLMultiPoint;
using KOVA::c_xml_element_GMLPoint;
using KOVA::c_xml_element_LeftIndex;
using KOVA::c_xml_element_LowerCorner;
using KOVA::c_xml_element_MMax;
using KOVA::c_xml_element_Paths;
using KOVA::c_xml_element_Point;
using KOVA::c_xml_element_RightIndex;
using KOVA::c_xml_element_Rings;
using KOVA::c_xml_element_SemiMajor;
using KOVA::c_xml_element_StandardUnitsPerUnit;
using KOVA::c_xml_element_UpperCorner;
using KOVA::c_xml_element_X;
using KOVA::c_xml_element_pos;
using KOVA::c_xml_ns_gml;
using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_ArrayOfRelationResult;
using KOVA::c_xml_type_CircularArc;
using KOVA::c_xml_type_Point;
using KOVA::c_xml_type_PolylineN;
using KOVA::c_xml_type_UnknownCoordinateSystem;
using KOVA::c_xml_type_xsd_base64Binary;

namespace {

// Calls the function in vtable slot `slot` of an interface, as a client compiled against
// nothing but the slot numbers does.
template <class R = HRESULT, class... A>
R CallSlot(void* iface, int slot, A... args) {
  using Fn = R (*)(void*, A...);
  void** vtable = *static_cast<void***>(iface);
  return reinterpret_cast<Fn>(vtable[slot])(iface, args...);
}

class XmlSlots : public XmlFixture {};

TEST_F(XmlSlots, SerializeDataSlotsAreWhereSerializersCallThem) {
  auto context = std::make_shared<KOVA::vxxml::DataContext>();
  KOVA::vxxml::DataElement element;
  ComPtr<IXMLSerializeData> data;
  data.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, true, 0));
  void* p = data.Get();
  BString name(L"N");
  EXPECT_EQ(CallSlot(p, 5, (BSTR)BString(L"T").Get()), S_OK);
  EXPECT_EQ(CallSlot(p, 6, (BSTR)c_bstr_xml_ns_kova), S_OK);
  EXPECT_EQ(CallSlot(p, 22, (BSTR)BString(L"S").Get(), (BSTR)BString(L"text").Get()), S_OK);
  EXPECT_EQ(CallSlot(p, 23, (BSTR)BString(L"B").Get(), (VARIANT_BOOL)VARIANT_TRUE), S_OK);
  EXPECT_EQ(CallSlot(p, 26, (BSTR)BString(L"I").Get(), (LONG)-7), S_OK);
  EXPECT_EQ(CallSlot(p, 28, (BSTR)BString(L"D").Get(), 2.5), S_OK);
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(KOVA::vxxml::SafeArrayFromBytes({9, 8}, &array), S_OK);
  EXPECT_EQ(CallSlot(p, 31, (BSTR)BString(L"Bin").Get(), &array), S_OK);
  SafeArrayDestroy(array);
  XmlSample* sample = NewSample();
  EXPECT_EQ(CallSlot(p, 30, (BSTR)BString(L"O").Get(), (IUnknown*)static_cast<IXMLSerialize*>(sample)), S_OK);
  sample->Release();
  EXPECT_EQ(CallSlot(p, 33, (BSTR)c_bstr_xml_serialize_XMLBinary, (VARIANT_BOOL)VARIANT_TRUE), S_OK);
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(CallSlot(p, 34, (BSTR)c_bstr_xml_serialize_XMLBinary, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(element.typeName, L"T");
  EXPECT_EQ(element.typeNs, c_xml_ns_kova);
  ASSERT_EQ(element.children.size(), 6u);
  EXPECT_EQ(element.children[0]->text, L"text");
  EXPECT_EQ(element.children[1]->text, L"true");
  EXPECT_EQ(element.children[2]->text, L"-7");
  EXPECT_EQ(element.children[3]->text, L"2.5");
  EXPECT_EQ(element.children[4]->text, L"CQg=");
  EXPECT_EQ(element.children[5]->typeName, L"Sample");

  ComPtr<IXMLSerializeData> reading;
  reading.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, false, 0));
  void* r = reading.Get();
  LONG index = -1;
  EXPECT_EQ(CallSlot(r, 9, (BSTR)BString(L"I").Get(), &index), S_OK);
  EXPECT_EQ(index, 2);
  BSTR text = nullptr;
  EXPECT_EQ(CallSlot(r, 11, (LONG)0, &text), S_OK);
  EXPECT_STREQ(text, L"text");
  SysFreeString(text);
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(CallSlot(r, 12, (LONG)1, &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  LONG n = 0;
  EXPECT_EQ(CallSlot(r, 15, (LONG)2, &n), S_OK);
  EXPECT_EQ(n, -7);
  double d = 0;
  EXPECT_EQ(CallSlot(r, 17, (LONG)3, &d), S_OK);
  EXPECT_EQ(d, 2.5);
  SAFEARRAY* bytes = nullptr;
  EXPECT_EQ(CallSlot(r, 20, (LONG)4, &bytes), S_OK);
  std::vector<BYTE> got;
  KOVA::vxxml::BytesFromSafeArray(bytes, got);
  SafeArrayDestroy(bytes);
  EXPECT_EQ(got, (std::vector<BYTE>{9, 8}));
  IUnknown* object = nullptr;
  EXPECT_EQ(CallSlot(r, 19, (LONG)5, (BSTR)c_bstr_xml_ns_kova, (BSTR)BString(L"Sample").Get(), &object), S_OK);
  ASSERT_NE(object, nullptr);
  object->Release();
  BSTR ns = nullptr;
  EXPECT_EQ(XmlNamespaceUtil::GetDocumentNamespace(reading.Get(), &ns), S_OK);
  EXPECT_STREQ(ns, c_xml_ns_kova);
  SysFreeString(ns);
}

TEST_F(XmlSlots, ReaderAndWriterSlotsAreWhereGmlCallsThem) {
  ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLAttributes> attributes = Make<IXMLAttributes>(CLSID_XMLAttributes);
  ComPtr<IXMLNamespaces> namespaces = Make<IXMLNamespaces>(CLSID_XMLNamespaces);
  EXPECT_EQ(CallSlot(attributes.Get(), 3, (BSTR)BString(L"srsName").Get(), (BSTR) nullptr,
                     (BSTR)BString(L"EPSG:4326").Get()),
            S_OK);
  EXPECT_EQ(CallSlot(namespaces.Get(), 3, (BSTR)BString(L"gml").Get(), (BSTR)BString(c_xml_ns_gml).Get()), S_OK);
  void* w = writer.Get();
  EXPECT_EQ(CallSlot(w, 4, (BSTR)BString(L"pos").Get(), (BSTR)BString(c_xml_ns_gml).Get(),
                     (IXMLAttributes*)attributes.Get(), (IXMLNamespaces*)namespaces.Get(), (LONG)0),
            S_OK);
  EXPECT_EQ(CallSlot(w, 13, 1.25), S_OK);
  EXPECT_EQ(CallSlot(w, 5, (BSTR)BString(L" 2").Get()), S_OK);
  BSTR prefix = nullptr;
  EXPECT_EQ(CallSlot(w, 21, (BSTR)BString(c_xml_ns_gml).Get(), &prefix), S_OK);
  EXPECT_STREQ(prefix, L"gml");
  SysFreeString(prefix);
  EXPECT_EQ(CallSlot(w, 7), S_OK);
  ComPtr<IXMLStream> out;
  ASSERT_EQ(out.QueryFrom(writer.Get()), S_OK);
  BString text;
  ASSERT_EQ(out->SaveToString(text.Address()), S_OK);
  EXPECT_STREQ(text.Get(), L"<gml:pos xmlns:gml=\"http://www.opengis.net/gml\" srsName=\"EPSG:4326\">1.25 2</gml:pos>");

  ComPtr<IXMLReader> reader = Make<IXMLReader>(CLSID_XMLReader);
  ComPtr<IXMLStream> in;
  ASSERT_EQ(in.QueryFrom(reader.Get()), S_OK);
  ASSERT_EQ(in->LoadFromString(BString(L"<r a='1'><x>2.5</x><y/></r>").Get()), S_OK);
  void* r = reader.Get();
  BSTR name = nullptr;
  EXPECT_EQ(CallSlot(r, 4, &name), S_OK);
  EXPECT_STREQ(name, L"r");
  SysFreeString(name);
  IXMLAttributes* list = nullptr;
  EXPECT_EQ(CallSlot(r, 8, &list), S_OK);
  LONG count = 0;
  list->GetCount(&count);
  EXPECT_EQ(count, 1);
  list->Release();
  EXPECT_EQ(CallSlot(r, 13), S_OK);
  double d = 0;
  EXPECT_EQ(CallSlot(r, 21, &d), S_OK);
  EXPECT_EQ(d, 2.5);
  BSTR t = nullptr;
  EXPECT_EQ(CallSlot(r, 9, &t), S_OK);
  EXPECT_STREQ(t, L"2.5");
  SysFreeString(t);
  VARIANT_BOOL last = VARIANT_TRUE;
  EXPECT_EQ(CallSlot(r, 11, &last), S_OK);
  EXPECT_EQ(last, VARIANT_FALSE);
  EXPECT_EQ(CallSlot(r, 12), S_OK);
  EXPECT_EQ(CallSlot(r, 12), E_FAIL);
  EXPECT_EQ(CallSlot(r, 14), S_OK);

  ComPtr<IXMLTypeMapper> mapper = Make<IXMLTypeMapper>(CLSID_XMLTypeMapper);
  EXPECT_EQ(CallSlot(mapper.Get(), 9, (BSTR)BString(L"-1e-300").Get(), &d), S_OK);
  EXPECT_EQ(d, -1e-300);
  EXPECT_EQ(CallSlot(mapper.Get(), 9, (BSTR)BString(L"abc").Get(), &d), E_INVALIDARG);

  ComPtr<IPropertySet> properties = Make<IPropertySet>(CLSID_PropertySet);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 1;
  properties->SetProperty(BString(L"geometryFormat").Get(), &v);
  VARIANT out4;
  VariantInit(&out4);
  EXPECT_EQ(CallSlot(properties.Get(), 4, (BSTR)BString(L"geometryFormat").Get(), &out4), S_OK);
  EXPECT_EQ(V_I4(&out4), 1);

  ComPtr<IXMLFlags> flags = Make<IXMLFlags>(CLSID_XMLFlags);
  flags->SetFlag(BString(L"f").Get(), VARIANT_TRUE);
  VARIANT_BOOL f = VARIANT_FALSE;
  EXPECT_EQ(CallSlot(flags.Get(), 4, (BSTR)BString(L"f").Get(), &f), S_OK);
  EXPECT_EQ(f, VARIANT_TRUE);
}

TEST(GeometryXmlTypes, NamesKeepTheirTexts) {
  struct Case {
    const wchar_t* constant;
    const wchar_t* text;
  } cases[] = {
      {c_xml_element_Paths, L"PathArray"},       {c_xml_element_Rings, L"RingArray"},
      {c_xml_element_ControlPoints, L"ControlPointArray"}, {c_xml_element_LeftIndex, L"leftIndex"},
      {c_xml_element_RightIndex, L"rightIndex"}, {c_xml_element_LowerCorner, L"lowerCorner"},
      {c_xml_element_UpperCorner, L"upperCorner"}, {c_xml_element_GMLPoint, L"Point"},
      {c_xml_element_GMLMultiPoint, L"MultiPoint"}, {c_xml_element_GMLEnvelope, L"Envelope"},
      {c_xml_type_PolylineN, L"PolylineN"},     {c_xml_type_CircularArc, L"CircularArc"},
      {c_xml_type_ArrayOfRelationResult, L"ArrayOfRelationResult"}, {c_xml_element_pos, L"pos"},
      {c_xml_element_StandardUnitsPerUnit, L"StandardUnitsPerUnit"}, {c_xml_element_SemiMajor, L"SemiMajor"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.constant, c.text);
  // Distinct constants with one text.
  EXPECT_NE(&c_xml_type_Point, &c_xml_element_GMLPoint);
  EXPECT_STREQ(c_xml_type_Point, c_xml_element_Point);
}

TEST(GeometryXmlTypes, BstrFormsAreStaticBstrsOfTheSameText) {
  // Constant-initialised: valid without any load step, and the same characters as the text.
  const struct {
    BSTR bstr;
    const wchar_t* text;
    UINT length;
  } cases[] = {
      {c_bstr_xml_element_LeftIndex, c_xml_element_LeftIndex, 9},
      {c_bstr_xml_element_X, c_xml_element_X, 1},
      {c_bstr_xml_element_MMax, c_xml_element_MMax, 4},
      {c_bstr_xml_element_StandardUnitsPerUnit, c_xml_element_StandardUnitsPerUnit, 20},
      {c_bstr_xml_type_UnknownCoordinateSystem, c_xml_type_UnknownCoordinateSystem, 23},
      {c_bstr_xml_type_ArrayOfRelationResult, c_xml_type_ArrayOfRelationResult, 21},
      {c_bstr_xml_type_xsd_base64Binary, c_xml_type_xsd_base64Binary, 15},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.bstr, c.text);
    EXPECT_EQ(SysStringLen(c.bstr), c.length) << c.text;
  }
  EXPECT_EQ(c_bstr_xml_element_X, c_xml_element_X);  // one copy of the characters
}

TEST(XmlConstants, FrameworkBstrsAreRealBstrs) {
  EXPECT_EQ(SysStringLen(c_bstr_xml_ns_kova), std::wcslen(c_xml_ns_kova));
  EXPECT_STREQ(c_bstr_xml_ns_kova, c_xml_ns_kova);
  EXPECT_EQ(SysStringLen(c_bstr_xml_element_Bytes), 5u);
  EXPECT_TRUE(VxXmlIsLibraryNamespace(L"HTTP://www.vexa-geometry.org/schemas/vexa/9.0"));
  EXPECT_FALSE(VxXmlIsLibraryNamespace(c_xml_ns_gml));
}

}  // namespace

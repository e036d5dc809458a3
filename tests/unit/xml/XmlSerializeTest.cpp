/*
 * Checks that objects, numbers and typed values survive being written as XML and read back, and
 * that bad input is refused with the right code. The fixture's serializer turns a sample object
 * into a document with Write and builds a new object from one with Read. Other tests go below it,
 * sharing one DataElement between a writing and a reading XMLSerializeData, or asking the type
 * mapper directly. The last part builds trees of data elements by hand and compares two ways of
 * writing them, which must give the same text.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "framework/NumericConstants.h"
#include "XmlTestObjects.h"

using KOVA::ComPtr;
using KOVA::NumericConstants;
using KOVA::VxXmlUnregisterType;
using KOVA::c_bstr_xml_ns_kova;
using KOVA::c_xml_ns_kova;

namespace {

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == does.
uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// Write reports a failure through EXPECT and still returns, possibly with a null string. Read
// returns the code itself, since many tests expect it to fail.
class XmlSerialize : public XmlFixture {
 protected:
  ComPtr<IXMLSerializer> serializer = Make<IXMLSerializer>(CLSID_XMLSerializer);

  BString Write(IUnknown* object, IPropertySet* properties = nullptr) {
    BString document;
    EXPECT_EQ(serializer->WriteDocument(properties, BString(L"Root").Get(), nullptr, object, document.Address()), S_OK)
        << ErrorText();
    return document;
  }
  HRESULT Read(const wchar_t* document, ComPtr<IUnknown>& out) {
    return serializer->ReadDocument(BString(document).Get(), nullptr, out.Address());
  }
};

// Values that a text form easily loses: each must come back with the same bits.
const double c_doubles[] = {0.1,
                            -0.0,
                            1e-300,
                            5e-324,
                            1.0 / 3.0,
                            std::numeric_limits<double>::max(),
                            -123456789.125,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};

TEST_F(XmlSerialize, ObjectGraphRoundTripsExactly) {
  ComPtr<IUnknown> root;
  XmlSample* outer = NewSample();
  // Attach takes over the reference from NewSample without adding one. The raw pointer outer stays
  // usable for as long as root holds the object.
  root.Attach(static_cast<IXMLSerialize*>(outer));
  // The name mixes markup characters, quotes, a character outside ASCII and one that needs two
  // UTF-16 units.
  outer->name = L"outer <&> \"quoted\" \u00e9\U0001F600";
  outer->flag = VARIANT_TRUE;
  // The lowest LONG is written as a subtraction because 2147483648 does not fit an int literal.
  outer->count = -2147483647 - 1;
  outer->values.assign(std::begin(c_doubles), std::end(c_doubles));
  // NaN goes in last, so that the bit comparison can stop before it and treat it apart.
  outer->values.push_back(std::nan(""));
  outer->bytes = {0, 1, 2, 0xFF, 0x80, 0x7F, 'x'};
  XmlSample* inner = NewSample();
  inner->name = L"";
  inner->count = 2147483647;
  inner->bytes = {};
  // The child pointer takes over the reference of the new object, so there is no AddRef here.
  outer->child = static_cast<IXMLSerialize*>(inner);

  BString document = Write(root.Get());
  ComPtr<IUnknown> back;
  ASSERT_EQ(Read(document.Get(), back), S_OK) << ErrorText();
  XmlSample* copy = AsSample(back.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, outer->name);
  EXPECT_EQ(copy->flag, VARIANT_TRUE);
  EXPECT_EQ(copy->count, outer->count);
  ASSERT_EQ(copy->values.size(), outer->values.size());
  // The bound leaves out the final element, the NaN. Sizes were asserted equal before, so both
  // vectors can be indexed.
  for (size_t i = 0; i + 1 < copy->values.size(); ++i)
    EXPECT_EQ(Bits(copy->values[i]), Bits(outer->values[i])) << "value " << i;
  // NaN is the empty value: it reads back as the library's NaN.
  EXPECT_EQ(Bits(copy->values.back()), Bits(NumericConstants::TheNaN));
  EXPECT_EQ(copy->bytes, outer->bytes);
  XmlSample* innerCopy = AsSample(copy->child);
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_EQ(innerCopy->count, 2147483647);
  EXPECT_TRUE(innerCopy->bytes.empty());
  EXPECT_EQ(innerCopy->child, nullptr);
}

TEST_F(XmlSerialize, FlagsFromPropertiesReachNestedObjects) {
  ComPtr<IUnknown> root;
  XmlSample* outer = NewSample();
  root.Attach(static_cast<IXMLSerialize*>(outer));
  outer->child = static_cast<IXMLSerialize*>(NewSample());
  ComPtr<IPropertySet> properties = Make<IPropertySet>(CLSID_PropertySet);
  VARIANT on;
  VariantInit(&on);
  V_VT(&on) = VT_BOOL;
  V_BOOL(&on) = VARIANT_TRUE;
  // The property set is handed to the serializer, and its NoChild entry has to arrive as a flag
  // where the sample writes itself.
  ASSERT_EQ(properties->SetProperty(BString(L"NoChild").Get(), &on), S_OK);
  BString document = Write(root.Get(), properties.Get());
  EXPECT_EQ(std::wstring(document.Get()).find(L"<Child"), std::wstring::npos);
  // The same object written without properties does have the element, so its absence above is the
  // flag's doing.
  BString plain = Write(root.Get());
  EXPECT_NE(std::wstring(plain.Get()).find(L"<Child"), std::wstring::npos);
}

TEST_F(XmlSerialize, DocumentCarriesTypeWithNamespacePrefix) {
  ComPtr<IUnknown> root;
  root.Attach(static_cast<IXMLSerialize*>(NewSample()));
  // The text is copied within this statement, as the returned BString is gone at its end.
  std::wstring text = Write(root.Get()).Get();
  EXPECT_NE(text.find(L"xsi:type=\"vx:Sample\""), std::wstring::npos) << text;
  EXPECT_NE(text.find(std::wstring(L"xmlns:vx=\"") + c_xml_ns_kova + L"\""), std::wstring::npos) << text;
}

// A document without some element: the preset index -1 makes the read fail.
TEST_F(XmlSerialize, MissingElementFailsTheRead) {
  // Count is the element left out; the name, flag, value count and bytes are there.
  const wchar_t* document =
      L"<Root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      L"xmlns:v='http://www.vexa-geometry.org/schemas/vexa/9.3' xsi:type='v:Sample'>"
      L"<Name>n</Name><Flag>true</Flag><ValueCount>0</ValueCount><Bytes/></Root>";
  ComPtr<IUnknown> back;
  EXPECT_EQ(Read(document, back), E_INVALIDARG);
  EXPECT_FALSE(back);
  EXPECT_NE(ErrorText(), L"");

  std::shared_ptr<KOVA::vxxml::DataContext> context = std::make_shared<KOVA::vxxml::DataContext>();
  KOVA::vxxml::DataElement element;
  ComPtr<IXMLSerializeData> data;
  // The third argument picks the mode: false reads from the element, and true, used in the tests
  // below, writes into it. The element is empty here, so a search finds nothing.
  data.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, false, 0));
  // The preset 7 shows that FindElement itself writes the -1. As S_FALSE is no failure code, a
  // caller may pass that index straight on, and the reads below must then refuse it.
  LONG index = 7;
  EXPECT_EQ(data->FindElement(BString(L"Count").Get(), &index), S_FALSE);
  EXPECT_EQ(index, -1);
  LONG value = 99;
  double d = 1.5;
  VARIANT_BOOL b = VARIANT_TRUE;
  BString s;
  IUnknown* object = nullptr;
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(data->ReadIntegerElement(-1, &value), E_INVALIDARG);
  EXPECT_EQ(data->ReadDoubleElement(-1, &d), E_INVALIDARG);
  EXPECT_EQ(data->ReadBooleanElement(-1, &b), E_INVALIDARG);
  EXPECT_EQ(data->ReadStringElement(-1, s.Address()), E_INVALIDARG);
  EXPECT_EQ(data->ReadObjectElement(-1, c_bstr_xml_ns_kova, BString(L"Sample").Get(), &object), E_INVALIDARG);
  EXPECT_EQ(data->ReadBinaryElement(-1, &array), E_INVALIDARG);
  // A failed read leaves the caller's variable alone, so the presets are still there.
  EXPECT_EQ(value, 99);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(b, VARIANT_TRUE);
}

TEST_F(XmlSerialize, ValueTextsOfTheWrongTypeFail) {
  // Blanks around a number are accepted, but not one inside it, as in "- 1". 2147483648 is one
  // past the largest LONG and so is a double alone, 1e999 is too large for either, and infinity is
  // spelled INF in capitals. "1" is the one text that all three conversions take.
  struct Case {
    const wchar_t* text;
    bool isInteger, isDouble, isBoolean;
  } cases[] = {
      {L"12", true, true, false},        {L" 12\n", true, true, false}, {L"+7", true, true, false},
      {L"2147483648", false, true, false}, {L"1.5", false, true, false}, {L"1,5", false, false, false},
      {L"1e999", false, false, false},   {L"inf", false, false, false}, {L"INF", false, true, false},
      {L"true", false, false, true},     {L"1", true, true, true},      {L"", false, false, false},
      {L"0x10", false, false, false},    {L"- 1", false, false, false},
  };
  ComPtr<IXMLTypeMapper> mapper = Make<IXMLTypeMapper>(CLSID_XMLTypeMapper);
  for (const Case& c : cases) {
    LONG n;
    double d;
    VARIANT_BOOL b;
    BString text(c.text);
    // The result code alone is compared, so the outputs can stay without a start value.
    EXPECT_EQ(mapper->ToInteger(text.Get(), &n) == S_OK, c.isInteger) << c.text;
    EXPECT_EQ(mapper->ToDouble(text.Get(), &d) == S_OK, c.isDouble) << c.text;
    EXPECT_EQ(mapper->ToBoolean(text.Get(), &b) == S_OK, c.isBoolean) << c.text;
  }
}

// Byte, short and integer texts are read within the range of their width, as elements and as
// typed variants alike.
TEST_F(XmlSerialize, WholeNumbersKeepToTheirWidth) {
  struct Case {
    const wchar_t* text;
    bool isByte, isShort, isInteger;
  } cases[] = {
      {L"0", true, true, true},
      {L"255", true, true, true},
      {L"256", false, true, true},
      {L"-1", false, true, true},
      {L"32767", false, true, true},
      {L"32768", false, false, true},
      {L"-32768", false, true, true},
      {L"-32769", false, false, true},
      {L"2147483647", false, false, true},
      {L"-2147483648", false, false, true},
      {L"-2147483649", false, false, false},
  };
  auto context = std::make_shared<KOVA::vxxml::DataContext>();
  KOVA::vxxml::DataElement element;
  ComPtr<IXMLSerializeData> writing;
  writing.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, true, 0));
  // All texts go in as strings under the same name n, so the reads below have to find them by
  // position.
  for (const Case& c : cases) ASSERT_EQ(writing->WriteStringElement(BString(L"n").Get(), BString(c.text).Get()), S_OK);
  ComPtr<IXMLSerializeData> reading;
  reading.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, false, 0));
  ComPtr<IXMLTypeMapper> mapper = Make<IXMLTypeMapper>(CLSID_XMLTypeMapper);
  LONG index = 0;
  for (const Case& c : cases) {
    BYTE b = 0;
    SHORT s = 0;
    LONG n = 0;
    EXPECT_EQ(reading->ReadByteElement(index, &b) == S_OK, c.isByte) << c.text;
    EXPECT_EQ(reading->ReadShortElement(index, &s) == S_OK, c.isShort) << c.text;
    EXPECT_EQ(reading->ReadIntegerElement(index, &n) == S_OK, c.isInteger) << c.text;
    // The texts are in the shortest form, without plus sign or leading zeros, so the number
    // printed again must equal its text.
    if (c.isInteger) {
      EXPECT_EQ(std::to_wstring(n), c.text);
    }
    ++index;
    struct Typed {
      VARTYPE type;
      bool expected;
    } typed[] = {{VT_UI1, c.isByte}, {VT_I2, c.isShort}, {VT_I4, c.isInteger}};
    for (const Typed& t : typed) {
      VARIANT v;
      VariantInit(&v);
      HRESULT hr = mapper->ToVariant(BString(c.text).Get(), t.type, &v);
      // For 256 as VT_UI1 the conversion fails and the variant has to stay empty, while as VT_I2
      // it succeeds and carries that type.
      EXPECT_EQ(hr == S_OK, t.expected) << c.text << " as " << t.type;
      EXPECT_EQ(V_VT(&v), t.expected ? t.type : VARTYPE{VT_EMPTY}) << c.text;
      VariantClear(&v);
    }
  }
}

TEST_F(XmlSerialize, UnknownTypeIsRefusedNeverGuessed) {
  const wchar_t* unknown =
      L"<Root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='urn:other' xsi:type='v:Sample'/>";
  ComPtr<IUnknown> back;
  // The local name Sample is a known one, but the namespace is part of the type's identity, so
  // urn:other must not match.
  EXPECT_EQ(Read(unknown, back), REGDB_E_CLASSNOTREG);
  EXPECT_NE(ErrorText(), L"");
  EXPECT_EQ(Read(L"<Root/>", back), REGDB_E_CLASSNOTREG);  // no type at all
  const wchar_t* plain =
      L"<Root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      L"xmlns:v='http://www.vexa-geometry.org/schemas/vexa/9.3' xsi:type='v:Plain'/>";
  // The different code shows that this type was found; what it lacks is an interface the read
  // needs.
  EXPECT_EQ(Read(plain, back), E_NOINTERFACE);
  EXPECT_FALSE(back);

  // Every version of the library's namespace names the same types.
  ComPtr<IUnknown> root;
  root.Attach(static_cast<IXMLSerialize*>(NewSample()));
  std::wstring text = Write(root.Get()).Get();
  std::wstring old = text;
  // This replaces the first place where the namespace stands in the text. The sample's document
  // has to contain it, because replace would throw if find had no result.
  old.replace(old.find(c_xml_ns_kova), std::wcslen(c_xml_ns_kova), c_xml_ns_kova_90);
  EXPECT_EQ(Read(old.c_str(), back), S_OK) << ErrorText();

  // Taking the type away under one version's namespace also ends reading under the current one. It
  // comes last because the read before it needs the type.
  EXPECT_EQ(VxXmlUnregisterType(c_xml_ns_kova_92, L"Sample"), S_OK);
  EXPECT_EQ(Read(text.c_str(), back), REGDB_E_CLASSNOTREG);
}

// An object that contains itself must not recurse without end.
TEST_F(XmlSerialize, SelfContainingGraphFailsCleanly) {
  XmlSample* sample = NewSample();
  ComPtr<IUnknown> root;
  root.Attach(static_cast<IXMLSerialize*>(sample));
  sample->child = static_cast<IXMLSerialize*>(sample);
  // The child pointer counts as an owner of its own, so the object now has two references, one
  // from root and one from itself.
  sample->AddRef();
  BString document;
  EXPECT_EQ(serializer->WriteDocument(nullptr, BString(L"Root").Get(), nullptr, root.Get(), document.Address()),
            E_INVALIDARG);
  // A failed write must not hand out part of a document.
  EXPECT_EQ(document.Get(), nullptr);
  // An object that holds itself would never reach a count of zero, so the circle is broken by
  // hand. The child is set to null before the Release, which leaves root with the last reference.
  IUnknown* cycle = sample->child;
  sample->child = nullptr;
  cycle->Release();
}

TEST_F(XmlSerialize, ReadObjectChecksTheElementAndKeepsThePosition) {
  ComPtr<IUnknown> root;
  root.Attach(static_cast<IXMLSerialize*>(NewSample()));
  BString document = Write(root.Get());
  ComPtr<IXMLReader> reader = Make<IXMLReader>(CLSID_XMLReader);
  ComPtr<IXMLStream> stream;
  ASSERT_EQ(stream.QueryFrom(reader.Get()), S_OK);
  ASSERT_EQ(stream->LoadFromString(document.Get()), S_OK);
  ComPtr<IUnknown> back;
  // The element on which the reader stands must have the name asked for. The call after it uses
  // the same reader, so the refusal may not move it.
  EXPECT_EQ(serializer->ReadObject(reader.Get(), nullptr, BString(L"Other").Get(), nullptr, back.Address()),
            E_INVALIDARG);
  EXPECT_EQ(serializer->ReadObject(reader.Get(), nullptr, BString(L"Root").Get(), nullptr, back.Address()), S_OK);
  BString name;
  ASSERT_EQ(reader->GetLocalName(name.Address()), S_OK);
  // Reading the object goes through its children, and afterwards the reader must be back on the
  // element it began at.
  EXPECT_STREQ(name.Get(), L"Root");
}

TEST_F(XmlSerialize, VariantElementsKeepTheirType) {
  auto context = std::make_shared<KOVA::vxxml::DataContext>();
  KOVA::vxxml::DataElement element;
  ComPtr<IXMLSerializeData> data;
  data.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, true, 0));
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I2;
  V_I2(&v) = -5;
  // The type is stored along with the value, so the reader gets a VT_I2 again and not a wider
  // integer.
  ASSERT_EQ(data->WriteVariantElement(BString(L"A").Get(), &v), S_OK);
  V_VT(&v) = VT_UNKNOWN;
  V_UNKNOWN(&v) = nullptr;
  EXPECT_EQ(data->WriteVariantElement(BString(L"B").Get(), &v), E_INVALIDARG);
  ComPtr<IXMLSerializeData> reading;
  reading.Attach(new KOVA::vxxml::XMLSerializeData(context, &element, false, 0));
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(reading->ReadVariantElement(0, &out), S_OK);
  EXPECT_EQ(V_VT(&out), VT_I2);
  EXPECT_EQ(V_I2(&out), -5);
  LONG count = 0;
  reading->GetElementCount(&count);
  // The refused object variant left no element behind, so A is the only one.
  EXPECT_EQ(count, 1);
}

}  // namespace

namespace {

// A tree of data elements, each made whole by the caller.
std::unique_ptr<KOVA::vxxml::DataElement> Node(const wchar_t* name, std::wstring text = L"") {
  auto e = std::make_unique<KOVA::vxxml::DataElement>();
  e->name = name;
  e->text = std::move(text);
  return e;
}
// Marks the node as an object with a type; callers add the children afterwards and then move the
// node into its parent.
std::unique_ptr<KOVA::vxxml::DataElement> Object(const wchar_t* name, const wchar_t* type, const wchar_t* typeNs) {
  auto e = Node(name);
  e->object = true;
  e->typeName = type;
  e->typeNs = typeNs;
  return e;
}

// Compares a document written in one pass with the same one written through the writer's methods.
// The declaration is written first in both cases.
class XmlWholeTree : public XmlFixture {
 protected:
  // The document of the tree after the declaration, written whole (or, as `direct` says, the
  // parts' way) and answered as text.
  BString Document(const KOVA::vxxml::DataElement& root, bool whole, HRESULT* direct = nullptr) {
    ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
    EXPECT_EQ(writer->WriteXMLDeclaration(), S_OK);
    // With whole set, direct must point to a result, as it is written without a check. The other
    // way never touches it, so it can be left null.
    if (whole) {
      // WriteWholeTree belongs to the concrete class, so the interface pointer is cast; a writer
      // of another class would show up as E_FAIL.
      auto* own = dynamic_cast<KOVA::vxxml::XMLWriter*>(writer.Get());
      *direct = own ? own->WriteWholeTree(root) : E_FAIL;
      // Refused whole, the tree goes the parts' way.
      if (*direct == S_FALSE) {
        EXPECT_EQ(KOVA::vxxml::WriteDataElement(writer.Get(), root), S_OK) << ErrorText();
      }
    } else {
      EXPECT_EQ(KOVA::vxxml::WriteDataElementByParts(writer.Get(), root), S_OK) << ErrorText();
    }
    KOVA::ComPtr<IXMLStream> stream;
    EXPECT_EQ(stream.QueryFrom(writer.Get()), S_OK);
    BString text;
    EXPECT_EQ(stream->SaveToString(text.Address()), S_OK);
    return text;
  }
};

// A document's tree written straight into the bytes gives what the writer's methods give:
// prefixes chosen and declared where first needed, in-scope ones reused, the engine's escapes,
// empty elements closed at once. A tree the engine would write with character references in
// an attribute goes the parts' way.
TEST_F(XmlWholeTree, WrittenWholeAsByParts) {
  using KOVA::c_xml_ns_kova;
  // make builds a new tree at each call, which lets the first case serve both the check of
  // indented output and the loop. direct is the result expected from WriteWholeTree.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<KOVA::vxxml::DataElement>()> make;
    HRESULT direct;
  };
  const Case cases[] = {
      {"a response in the library namespace",
       [] {
         auto root = Node(L"ProjectResponse");
         root->ns = c_xml_ns_kova;
         auto array = Object(L"Result", L"ArrayOfGeometry", c_xml_ns_kova);
         auto point = Object(L"Geometry", L"PointN", c_xml_ns_kova);
         point->children.push_back(Node(L"X", L"1.5"));
         point->children.push_back(Node(L"Y", L"-2e+300"));
         array->children.push_back(std::move(point));
         array->children.push_back(Object(L"Geometry", L"", L""));
         // The node was moved into the list in the line above, so it is reached through back().
         array->children.back()->nil = true;
         root->children.push_back(std::move(array));
         return root;
       },
       S_OK},
      {"texts the engine escapes, empty elements, types of other namespaces",
       [] {
         auto root = Object(L"Root", L"Sample", c_xml_ns_kova);
         // Markup, quotes, line ends, a tab and characters outside ASCII are all allowed in
         // element text without giving up the direct way.
         root->children.push_back(Node(L"Name", L"a <b> & \"c\" 'd'\r\n\tline \u00e9\U0001F600"));
         root->children.push_back(Node(L"Empty"));
         auto typed = Node(L"Typed", L"7");
         typed->xsdType = L"int";
         root->children.push_back(std::move(typed));
         // The same namespace is needed on Other and again on Nested, after the scope of the first
         // declaration has ended. Inner can reuse the one from Nested, and Third needs a new one.
         root->children.push_back(Object(L"Other", L"Thing", L"urn:other"));
         root->children.push_back(Object(L"Plain", L"Untyped", L""));
         auto nested = Object(L"Nested", L"Thing", L"urn:other");
         nested->children.push_back(Object(L"Inner", L"Thing", L"urn:other"));
         nested->children.push_back(Object(L"Third", L"Thing", L"urn:third"));
         root->children.push_back(std::move(nested));
         return root;
       },
       S_OK},
      {"siblings alike and not: one declaring a namespace between them",
       [] {
         auto root = Object(L"Root", L"ArrayOfPoint", c_xml_ns_kova);
         // The order gives two equal neighbours, then a change of namespace, then the first kind
         // again. What is written for one point can thus not simply be repeated for the next.
         for (const wchar_t* ns : {c_xml_ns_kova, c_xml_ns_kova, L"urn:other", c_xml_ns_kova, L"urn:other"}) {
           auto point = Object(L"Point", L"PointN", ns);
           point->children.push_back(Node(L"X", L"1"));
           root->children.push_back(std::move(point));
         }
         // This node differs from the first points in its name alone, and the next one in its type
         // alone.
         root->children.push_back(Object(L"Other", L"PointN", c_xml_ns_kova));
         root->children.push_back(Object(L"Point", L"PointB", c_xml_ns_kova));
         return root;
       },
       S_OK},
      {"a type name outside ASCII",
       [] {
         auto root = Object(L"Root", L"T\u00e9", c_xml_ns_kova);
         root->children.push_back(Node(L"A", L"1"));
         return root;
       },
       S_FALSE},
  };
  // An indented document is laid out by the engine: never written whole.
  {
    // The loop expects S_OK for this same tree, so the S_FALSE below can be due to nothing but the
    // indentation.
    auto root = cases[0].make();
    ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
    ASSERT_EQ(writer->SetIndent(VARIANT_TRUE), S_OK);
    ASSERT_EQ(writer->WriteXMLDeclaration(), S_OK);
    EXPECT_EQ(dynamic_cast<KOVA::vxxml::XMLWriter*>(writer.Get())->WriteWholeTree(*root), S_FALSE);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = c.make();
    // The preset differs from every expected result, so a value that was never written is noticed.
    HRESULT direct = E_FAIL;
    const BString whole = Document(*root, true, &direct);
    EXPECT_EQ(direct, c.direct);
    const BString parts = Document(*root, false);
    // Both texts have to exist before they are compared, since EXPECT_STREQ takes two null
    // pointers as equal.
    ASSERT_TRUE(whole.Get() && parts.Get());
    EXPECT_STREQ(whole.Get(), parts.Get());
  }
}

}  // namespace

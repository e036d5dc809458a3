/*
 * Exercises the XML reader and writer, the attribute and namespace lists, the property set, the
 * flags and the Base64 functions. The fixture holds one reader and the stream interface of that
 * same object: text is loaded through the stream and then walked through the reader. Writers are
 * made in each test that needs one, and their text is saved through their own stream interface.
 * Some tests load a writer's text into the reader again, so that the two must agree on escapes and
 * limits. Where an error record is checked after expected failures in a row, it is mostly cleared
 * beforehand, because it outlives the call that set it.
 */
#include <string>
#include <utility>

#include "XmlTestObjects.h"

using KOVA::ComPtr;
using KOVA::c_bstr_xml_serialize_XMLBinary;
using KOVA::c_xml_ns_gml;

namespace {

class XmlDocument : public XmlFixture {
 protected:
  // The reader is created while the fixture is constructed, so before SetUp runs; Make cannot rely
  // here on anything SetUp does.
  ComPtr<IXMLReader> reader = Make<IXMLReader>(CLSID_XMLReader);
  ComPtr<IXMLStream> stream;
  void SetUp() override {
    XmlFixture::SetUp();
    // This is a second interface of the reader object, not a second object, so a document loaded
    // through it is the one the reader walks.
    ASSERT_EQ(stream.QueryFrom(reader.Get()), S_OK);
  }
  HRESULT Load(const std::wstring& text) { return stream->LoadFromString(BString(text.c_str()).Get()); }
  std::wstring LocalName() {
    BString name;
    EXPECT_EQ(reader->GetLocalName(name.Address()), S_OK);
    return KOVA::vxxml::BstrText(name.Get());
  }
};

// The depth counts elements: Nested(2) gives <a><a></a></a>. Calls with 256 and 257 therefore sit
// on both sides of the depth limit.
std::wstring Nested(int depth) {
  std::wstring text;
  for (int i = 0; i < depth; ++i) text += L"<a>";
  for (int i = 0; i < depth; ++i) text += L"</a>";
  return text;
}

// Each hostile document fails with an error record and leaves the loaded document in place.
TEST_F(XmlDocument, HostileDocumentsAreRefused) {
  struct Case {
    const char* what;
    std::wstring text;
    HRESULT expected;
  } cases[] = {
      {"malformed", L"<Root><a></Root>", E_INVALIDARG},
      {"unclosed", L"<Root>", E_INVALIDARG},
      {"empty", L"", E_INVALIDARG},
      {"two roots", L"<a/><b/>", E_INVALIDARG},
      {"text only", L"just text", E_INVALIDARG},
      {"doctype", L"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", E_INVALIDARG},
      {"external entity", L"<!DOCTYPE r SYSTEM 'file:///etc/passwd'><r/>", E_INVALIDARG},
      {"undeclared entity", L"<r>&e;</r>", E_INVALIDARG},
      {"unbound prefix", L"<p:r/>", E_INVALIDARG},
      {"too deep", Nested(257), E_INVALIDARG},
      {"huge text", L"<r>" + std::wstring((size_t{16} << 20) + 1, L'x') + L"</r>", E_INVALIDARG},
      {"bad character reference", L"<r>&#1;</r>", E_INVALIDARG},
      // Refused before the parser compares the tag's attributes with each other.
      {"one start tag of 100000 attributes", L"<r" + [] {
         // The names a0, a1 and so on are all different, so a refusal cannot come from a duplicate
         // attribute.
         std::wstring a;
         for (int i = 0; i < 100000; ++i) a += L" a" + std::to_wstring(i) + L"=''";
         return a;
       }() + L"/>", E_INVALIDARG},
  };
  ASSERT_EQ(Load(L"<Kept/>"), S_OK);
  for (const Case& c : cases) {
    // Clearing the thread's error record keeps the message of the case before from passing as this
    // one's.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Load(c.text), c.expected) << c.what;
    EXPECT_NE(ErrorText(), L"") << c.what;
    // The reader must still stand on the document loaded before the loop, so a failed load may not
    // replace or drop it.
    EXPECT_EQ(LocalName(), L"Kept") << c.what;
  }
  // 256 levels are the deepest that load; the table's 257 is the first depth refused.
  EXPECT_EQ(Load(Nested(256)), S_OK);
}

TEST_F(XmlDocument, BytesThatAreNotUtf8AreRefused) {
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte.
  const char bytes[] = "<r>\xC3\x28</r>";
  ComPtr<IXMLStream> s = stream;
  // The bytes are passed to the concrete class, since LoadFromString takes wide text and could not
  // carry a broken UTF-8 sequence.
  auto* r = static_cast<KOVA::vxxml::XMLReader*>(reader.Get());
  // The length leaves out the literal's closing zero, which is not part of the document.
  EXPECT_EQ(r->Load(bytes, sizeof(bytes) - 1), E_INVALIDARG);
  // Nine bytes: three for the start tag, two for the character and four for the end tag.
  EXPECT_EQ(r->Load("<r>\xC3\xA9</r>", 9), S_OK);
  BString text;
  ASSERT_EQ(reader->ReadText(text.Address()), S_OK);
  EXPECT_STREQ(text.Get(), L"\u00e9");
}

TEST_F(XmlDocument, WalksElementsAttributesAndText) {
  ASSERT_EQ(Load(L"<?xml version='1.0'?><!-- c --><r xmlns='urn:d' xmlns:p='urn:p' p:k='v &amp; w' k='plain'>"
                 L"head<a>1.5</a><p:b><![CDATA[<x>]]></p:b><c/>tail</r>"),
            S_OK);
  // The XML declaration and the comment are passed over, so a loaded document starts at its root
  // element.
  EXPECT_EQ(LocalName(), L"r");
  BString text;
  ASSERT_EQ(reader->ReadText(text.Address()), S_OK);
  // ReadText joins the element's own pieces of text, "head" and "tail", and leaves out the text of
  // its children.
  EXPECT_STREQ(text.Get(), L"headtail");
  BString value;
  // Two attributes share the local name k, and the URI decides between them. A null URI, as below,
  // asks for the one without a namespace.
  EXPECT_EQ(reader->GetAttribute(BString(L"k").Get(), BString(L"urn:p").Get(), value.Address()), S_OK);
  EXPECT_STREQ(value.Get(), L"v & w");
  EXPECT_EQ(reader->GetAttribute(BString(L"k").Get(), nullptr, value.Address()), S_OK);
  EXPECT_STREQ(value.Get(), L"plain");
  // A missing attribute is S_FALSE, which a check for failure alone would not notice.
  EXPECT_EQ(reader->GetAttribute(BString(L"none").Get(), nullptr, value.Address()), S_FALSE);
  ComPtr<IXMLAttributes> attributes;
  ASSERT_EQ(reader->GetAttributes(attributes.Address()), S_OK);
  LONG count = 0;
  attributes->GetCount(&count);
  EXPECT_EQ(count, 2);  // namespace declarations are no attributes

  // The root has no parent to go back to, and the failed call leaves the position as it was.
  EXPECT_EQ(reader->CloseElement(), E_FAIL);
  // OpenElement goes to the first child element, past the text "head" before it.
  ASSERT_EQ(reader->OpenElement(), S_OK);
  double d = 0;
  EXPECT_EQ(reader->ReadDouble(&d), S_OK);
  EXPECT_EQ(d, 1.5);
  BString ns;
  reader->GetNamespaceURI(ns.Address());
  // a has no prefix, so it takes the default namespace declared on r.
  EXPECT_STREQ(ns.Get(), L"urn:d");
  ASSERT_EQ(reader->NextSibling(), S_OK);
  EXPECT_EQ(LocalName(), L"b");
  // The text of b is "<x>", taken literally from the CDATA section, and that is no number.
  EXPECT_EQ(reader->ReadDouble(&d), E_INVALIDARG);
  ASSERT_EQ(reader->ReadText(text.Address()), S_OK);
  EXPECT_STREQ(text.Get(), L"<x>");
  VARIANT_BOOL last = VARIANT_TRUE;
  reader->IsLastChild(&last);
  // The flag is preset to the opposite of the expected answer here, and the false it then holds
  // does the same for the check on c.
  EXPECT_EQ(last, VARIANT_FALSE);
  ASSERT_EQ(reader->NextSibling(), S_OK);
  reader->IsLastChild(&last);
  EXPECT_EQ(last, VARIANT_TRUE);
  // c is the last child element; the text "tail" after it does not count as a sibling.
  EXPECT_EQ(reader->NextSibling(), E_FAIL);
  EXPECT_EQ(reader->OpenElement(), E_FAIL);
  ASSERT_EQ(reader->CloseElement(), S_OK);
  // Closing returns to the parent, even after the two failed moves on c.
  EXPECT_EQ(LocalName(), L"r");
}

TEST_F(XmlDocument, ReaderWithoutDocumentFails) {
  BString name;
  EXPECT_EQ(reader->GetLocalName(name.Address()), E_FAIL);
  EXPECT_EQ(reader->OpenElement(), E_FAIL);
  EXPECT_NE(ErrorText(), L"");
}

TEST_F(XmlDocument, WriterDeclaresPrefixesAndEscapes) {
  ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLAttributes> attributes = Make<IXMLAttributes>(CLSID_XMLAttributes);
  ComPtr<IXMLNamespaces> namespaces = Make<IXMLNamespaces>(CLSID_XMLNamespaces);
  // The list offers the prefix gml for the element's namespace. For urn:x no prefix is offered, so
  // the writer has to make one up, which appears as ns1 in the expected text.
  ASSERT_EQ(namespaces->AddNamespace(BString(L"gml").Get(), BString(c_xml_ns_gml).Get()), S_OK);
  ASSERT_EQ(attributes->AddAttribute(BString(L"id").Get(), BString(L"urn:x").Get(), BString(L"a\"<").Get()), S_OK);
  BString prefix;
  // A prefix is in scope only once the element that declares it has been started.
  EXPECT_EQ(writer->GetNamespacePrefix(BString(c_xml_ns_gml).Get(), prefix.Address()), E_FAIL);
  ASSERT_EQ(writer->StartElement(BString(L"Point").Get(), BString(c_xml_ns_gml).Get(), attributes.Get(),
                                 namespaces.Get(), 0),
            S_OK);
  ASSERT_EQ(writer->GetNamespacePrefix(BString(c_xml_ns_gml).Get(), prefix.Address()), S_OK);
  EXPECT_STREQ(prefix.Get(), L"gml");
  // Without a namespace list the element reuses the prefix that Point declared, so no second
  // declaration appears in the result.
  ASSERT_EQ(writer->StartElement(BString(L"pos").Get(), BString(c_xml_ns_gml).Get(), nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(writer->WriteDouble(0.1), S_OK);
  EXPECT_EQ(writer->WriteText(BString(L" <&>").Get()), S_OK);
  // U+0001 is not a character of XML 1.0, so no escape could carry it. The refused text leaves
  // nothing in the output.
  EXPECT_EQ(writer->WriteText(BString(L"\x01").Get()), E_INVALIDARG);
  EXPECT_EQ(writer->EndElement(), S_OK);
  // The refused start opens no element, so the EndElement after it closes Point and the next one
  // has nothing left to close.
  EXPECT_EQ(writer->StartElement(BString(L"bad name").Get(), nullptr, nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(writer->EndElement(), S_OK);
  EXPECT_EQ(writer->EndElement(), E_FAIL);
  // The root is closed, and a document can have just one.
  EXPECT_EQ(writer->StartElement(BString(L"second").Get(), nullptr, nullptr, nullptr, 0), E_FAIL);
  ComPtr<IXMLStream> out;
  ASSERT_EQ(out.QueryFrom(writer.Get()), S_OK);
  BString text;
  ASSERT_EQ(out->SaveToString(text.Address()), S_OK);
  EXPECT_STREQ(text.Get(),
               L"<gml:Point xmlns:gml=\"http://www.opengis.net/gml\" xmlns:ns1=\"urn:x\" ns1:id=\"a&quot;&lt;\">"
               L"<gml:pos>0.1 &lt;&amp;&gt;</gml:pos></gml:Point>");
  // What the writer wrote, the reader reads.
  ASSERT_EQ(Load(text.Get()), S_OK);
  ASSERT_EQ(reader->OpenElement(), S_OK);
  BString back;
  reader->ReadText(back.Address());
  // Reading undoes the escapes and gives back the two written texts as one.
  EXPECT_STREQ(back.Get(), L"0.1 <&>");
}

// The writer refuses, with the limit's message, what the reader would refuse: names over 4096
// characters, elements deeper than 256, more than 1024 attributes an element (namespace
// declarations counted), more than 2^20 elements, a document over 64 MiB. A refused start
// writes nothing; a document past its size can be finished no more.
TEST_F(XmlDocument, WriterKeepsTheReadersLimits) {
  // The code alone does not tell a limit from another invalid argument, so the message is checked
  // as well. It comes from the current error record, so call this right after the call under test.
  auto limit = [this](HRESULT hr) { return hr == E_INVALIDARG && ErrorText().find(L"exceeds a limit") != std::wstring::npos; };
  auto start = [](IXMLWriter* w, const std::wstring& name, IXMLAttributes* a = nullptr, IXMLNamespaces* n = nullptr) {
    return w->StartElement(BString(name.c_str()).Get(), nullptr, a, n, 0);
  };
  auto saved = [](IXMLWriter* w, BString& text) {
    ComPtr<IXMLStream> out;
    EXPECT_EQ(out.QueryFrom(w), S_OK);
    return out->SaveToString(text.Address());
  };
  {
    ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
    ASSERT_EQ(start(writer.Get(), std::wstring(4096, L'n')), S_OK);
    EXPECT_TRUE(limit(start(writer.Get(), std::wstring(4097, L'n'))));
    // The root is level 1 and the loop adds 255 more, which leaves 256 elements open.
    for (int depth = 1; depth < 256; ++depth) ASSERT_EQ(start(writer.Get(), L"d"), S_OK);
    EXPECT_EQ(start(writer.Get(), L"d"), E_FAIL);  // the 257th level
    ComPtr<IXMLAttributes> attributes = Make<IXMLAttributes>(CLSID_XMLAttributes);
    ComPtr<IXMLNamespaces> namespaces = Make<IXMLNamespaces>(CLSID_XMLNamespaces);
    for (int i = 0; i < 1023; ++i)
      ASSERT_EQ(attributes->AddAttribute(BString((L"a" + std::to_wstring(i)).c_str()).Get(), nullptr, BString(L"v").Get()),
                S_OK);
    ASSERT_EQ(namespaces->AddNamespace(BString(L"p").Get(), BString(L"urn:p").Get()), S_OK);
    // One level has to be closed first, since the writer stands at its greatest depth and a start
    // would fail for that reason instead.
    ASSERT_EQ(writer->EndElement(), S_OK);
    EXPECT_EQ(start(writer.Get(), L"full", attributes.Get(), namespaces.Get()), S_OK);  // 1024 with the declaration
    ASSERT_EQ(writer->EndElement(), S_OK);
    // With this the list has 1024 attributes, and the declaration makes 1025.
    ASSERT_EQ(attributes->AddAttribute(BString(L"one").Get(), nullptr, BString(L"more").Get()), S_OK);
    EXPECT_TRUE(limit(start(writer.Get(), L"over", attributes.Get(), namespaces.Get())));
    // Many elements are still open here; EndDocument closes them, as the reader's acceptance of
    // the text below confirms.
    ASSERT_EQ(writer->EndDocument(), S_OK);
    BString text;
    ASSERT_EQ(saved(writer.Get(), text), S_OK);
    ASSERT_EQ(Load(text.Get()), S_OK) << ErrorText();
    EXPECT_EQ(std::wstring(text.Get()).find(L"<over"), std::wstring::npos);
  }
  {
    ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
    ASSERT_EQ(start(writer.Get(), L"r"), S_OK);
    // The count starts at 1 because the root is an element too, so the loop ends with exactly
    // c_maxElements written.
    for (size_t i = 1; i < KOVA::vxxml::c_maxElements; ++i) {
      ASSERT_EQ(start(writer.Get(), L"e"), S_OK);
      ASSERT_EQ(writer->EndElement(), S_OK);
    }
    EXPECT_TRUE(limit(start(writer.Get(), L"e")));
    // This closes the root, because the refused start opened nothing.
    ASSERT_EQ(writer->EndElement(), S_OK);
    BString text;
    ASSERT_EQ(saved(writer.Get(), text), S_OK);
    EXPECT_EQ(Load(text.Get()), S_OK) << ErrorText();
  }
  {
    ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
    ASSERT_EQ(start(writer.Get(), L"r"), S_OK);
    BString text(std::wstring(KOVA::vxxml::c_maxTextBytes, L'x').c_str());
    HRESULT hr = S_OK;
    int written = 0;
    // The counter also rises in the round that fails, so a result of 4 means three whole rounds
    // and a failure in the fourth. The round may fail in the text or in the end tag; hr keeps
    // whichever came first.
    for (; written < 5 && hr == S_OK; ++written) {
      ASSERT_EQ(start(writer.Get(), L"t"), S_OK);
      hr = writer->WriteText(text.Get());
      if (hr == S_OK) hr = writer->EndElement();
    }
    EXPECT_EQ(written, 4);  // the fourth text takes the document past 64 MiB
    EXPECT_TRUE(limit(hr));
    EXPECT_TRUE(limit(writer->EndElement()));
    BString document;
    // Saving fails with the same limit, so a caller cannot get a document that was cut short.
    EXPECT_TRUE(limit(saved(writer.Get(), document)));
  }
}

TEST_F(XmlDocument, WriterWithoutElementHasNoDocument) {
  ComPtr<IXMLWriter> writer = Make<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLStream> out;
  ASSERT_EQ(out.QueryFrom(writer.Get()), S_OK);
  BString text;
  EXPECT_EQ(out->SaveToString(text.Address()), E_FAIL);
  EXPECT_EQ(writer->WriteText(BString(L"x").Get()), E_FAIL);
  // Two hyphens in a row are not allowed inside an XML comment.
  EXPECT_EQ(writer->WriteComment(BString(L"a--b").Get()), E_INVALIDARG);
}

TEST_F(XmlDocument, PropertySetAndFlags) {
  ComPtr<IPropertySet> properties = Make<IPropertySet>(CLSID_PropertySet);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(L"text");
  ASSERT_EQ(properties->SetProperty(BString(L"a").Get(), &v), S_OK);
  // The source value is cleared before the property is read, so the set must have kept a copy of
  // its own.
  VariantClear(&v);
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(properties->GetProperty(BString(L"a").Get(), &out), S_OK);
  EXPECT_EQ(V_VT(&out), VT_BSTR);
  EXPECT_STREQ(V_BSTR(&out), L"text");
  VariantClear(&out);
  // Unlike a bad index, a missing name is no failure: the result is S_FALSE and the variant is
  // empty.
  EXPECT_EQ(properties->GetProperty(BString(L"missing").Get(), &out), S_FALSE);
  EXPECT_EQ(V_VT(&out), VT_EMPTY);

  ComPtr<IXMLFlags> flags = Make<IXMLFlags>(CLSID_XMLFlags);
  VARIANT_BOOL b = VARIANT_TRUE;
  EXPECT_EQ(flags->GetFlag(c_bstr_xml_serialize_XMLBinary, &b), S_FALSE);
  EXPECT_EQ(b, VARIANT_FALSE);
  // The flag is set with 1, while VARIANT_TRUE is -1. It must read back as VARIANT_TRUE, so any
  // comparison with that constant works.
  flags->SetFlag(c_bstr_xml_serialize_XMLBinary, 1);
  EXPECT_EQ(flags->GetFlag(c_bstr_xml_serialize_XMLBinary, &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
}

// A key set again keeps its one entry and its place; the value is the last one set.
TEST_F(XmlDocument, KeyedListsKeepOneEntryPerKeyInFirstOrder) {
  auto text = [](BSTR b) { return KOVA::vxxml::BstrText(b); };
  ComPtr<IXMLNamespaces> namespaces = Make<IXMLNamespaces>(CLSID_XMLNamespaces);
  ASSERT_EQ(namespaces->AddNamespace(BString(L"a").Get(), BString(L"urn:1").Get()), S_OK);
  ASSERT_EQ(namespaces->AddNamespace(BString(L"b").Get(), BString(L"urn:2").Get()), S_OK);
  ASSERT_EQ(namespaces->AddNamespace(BString(L"a").Get(), BString(L"urn:3").Get()), S_OK);
  LONG count = 0;
  EXPECT_EQ(namespaces->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  BString prefix, uri;
  ASSERT_EQ(namespaces->GetNamespace(0, prefix.Address(), uri.Address()), S_OK);
  EXPECT_EQ(text(prefix.Get()), L"a");
  EXPECT_EQ(text(uri.Get()), L"urn:3");
  EXPECT_EQ(namespaces->LookupNamespace(BString(L"b").Get(), uri.Address()), S_OK);
  EXPECT_EQ(text(uri.Get()), L"urn:2");
  // A prefix that is not in the list is E_FAIL here, not the S_FALSE that flags and properties
  // give.
  EXPECT_EQ(namespaces->LookupNamespace(BString(L"c").Get(), uri.Address()), E_FAIL);

  ComPtr<IPropertySet> properties = Make<IPropertySet>(CLSID_PropertySet);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  // The second round sets both keys again with the value 2, so the count stays 2 and p reads back
  // as 2.
  for (LONG value : {1, 2}) {
    V_I4(&v) = value;
    ASSERT_EQ(properties->SetProperty(BString(L"p").Get(), &v), S_OK);
    ASSERT_EQ(properties->SetProperty(BString(L"q").Get(), &v), S_OK);
  }
  EXPECT_EQ(properties->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  BString name;
  ASSERT_EQ(properties->GetPropertyName(0, name.Address()), S_OK);
  EXPECT_EQ(text(name.Get()), L"p");
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(properties->GetProperty(BString(L"p").Get(), &out), S_OK);
  EXPECT_EQ(V_VT(&out), VT_I4);
  EXPECT_EQ(V_I4(&out), 2);
  EXPECT_EQ(properties->RemoveProperty(BString(L"p").Get()), S_OK);
  EXPECT_EQ(properties->RemoveProperty(BString(L"p").Get()), S_FALSE);
  // Removing p moves q down to index 0, so an index held from before a removal no longer names the
  // same entry.
  ASSERT_EQ(properties->GetPropertyName(0, name.Address()), S_OK);
  EXPECT_EQ(text(name.Get()), L"q");
  SetErrorInfo(0, nullptr);
  // One entry is left, so index 1 is just past the end. The failed call also clears the name read
  // before.
  EXPECT_EQ(properties->GetPropertyName(1, name.Address()), E_INVALIDARG);
  EXPECT_EQ(name.Get(), nullptr);
  EXPECT_NE(ErrorText(), L"");

  ComPtr<IXMLFlags> flags = Make<IXMLFlags>(CLSID_XMLFlags);
  ASSERT_EQ(flags->SetFlag(BString(L"f").Get(), VARIANT_TRUE), S_OK);
  ASSERT_EQ(flags->SetFlag(BString(L"g").Get(), VARIANT_TRUE), S_OK);
  ASSERT_EQ(flags->SetFlag(BString(L"f").Get(), VARIANT_FALSE), S_OK);
  EXPECT_EQ(flags->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  VARIANT_BOOL b = VARIANT_TRUE;
  EXPECT_EQ(flags->GetFlag(BString(L"f").Get(), &b), S_OK);
  EXPECT_EQ(b, VARIANT_FALSE);
  EXPECT_EQ(flags->RemoveFlag(BString(L"f").Get()), S_OK);
  ASSERT_EQ(flags->GetFlagName(0, name.Address()), S_OK);
  EXPECT_EQ(text(name.Get()), L"g");
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(flags->GetFlagName(-1, name.Address()), E_INVALIDARG);
  EXPECT_NE(ErrorText(), L"");
}

// Prefixes XML binds itself, names that are no prefix and undeclaring a prefix are refused.
TEST_F(XmlDocument, NamespaceListTakesOnlyDeclarableNamespaces) {
  using Declaration = std::pair<const wchar_t*, const wchar_t*>;  // prefix, URI
  // Only the default namespace may be undeclared.
  const Declaration accepted[] = {{L"", L""}, {L"", L"urn:a"}, {L"p", L"urn:a"}};
  // Besides the reserved prefixes and the undeclared p, "1p" begins with a digit and "a:b"
  // contains a colon, which a prefix may not do.
  const Declaration refused[] = {
      {L"p", L""}, {L"xml", L"urn:a"}, {L"xmlns", L"urn:a"}, {L"1p", L"urn:a"}, {L"a:b", L"urn:a"}};
  // Each declaration gets a list of its own, so the count is 1 or 0 by this one call. A refusal
  // has to set an error message, and an accepted one must leave none.
  auto add = [&](const Declaration& d, bool takes) {
    ComPtr<IXMLNamespaces> namespaces = Make<IXMLNamespaces>(CLSID_XMLNamespaces);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(namespaces->AddNamespace(BString(d.first).Get(), BString(d.second).Get()), takes ? S_OK : E_INVALIDARG)
        << d.first;
    LONG count = -1;
    EXPECT_EQ(namespaces->GetCount(&count), S_OK);
    EXPECT_EQ(count, takes ? 1 : 0) << d.first;
    EXPECT_EQ(ErrorText().empty(), takes) << d.first;
  };
  for (const Declaration& d : accepted) add(d, true);
  for (const Declaration& d : refused) add(d, false);
}

TEST(XmlText, Base64IsStrict) {
  std::vector<BYTE> out;
  EXPECT_TRUE(KOVA::vxxml::Base64Decode(L"AAEC/w==", out));
  EXPECT_EQ(out, (std::vector<BYTE>{0, 1, 2, 0xFF}));
  EXPECT_EQ(KOVA::vxxml::Base64Encode(out.data(), out.size()), L"AAEC/w==");
  // In turn: a length that is no multiple of four, too much padding, a digit after padding, more
  // text after the end, unused bits that are not zero, and a character outside the alphabet. In
  // "AB==" twelve bits carry one byte, and the last four are 0001.
  for (const wchar_t* bad : {L"AAE", L"A===", L"AA=A", L"AAEC/w==AA", L"AB==", L"AA!A"})
    EXPECT_FALSE(KOVA::vxxml::Base64Decode(bad, out)) << bad;
}

}  // namespace

// The classes of the XML framework (internal declarations; clients use vexa/xml.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Unknown.h"
#include "vexa/xml.h"
#include "xml/XmlPointValues.h"
#include "xml/XmlUtils.h"
#include "xml/xml.h"
#include "xmlengine/xmldoc.h"

namespace KOVA {

namespace vxxml {

// The XML engine's document tree and message numbers, under the names this layer has always used.
using ::vxxml::DeclaredNamespace;
using ::vxxml::NamespaceDeclarations;
using ::vxxml::ParseDocument;
using ::vxxml::UndeclaredNamespace;
using ::vxxml::XmlAttribute;
using ::vxxml::XmlForward;
using ::vxxml::XmlNode;
using ::vxxml::c_msgBadIndex;
using ::vxxml::c_msgBadName;
using ::vxxml::c_msgBadText;
using ::vxxml::c_msgBadValue;
using ::vxxml::c_msgLimit;
using ::vxxml::c_msgMalformed;
using ::vxxml::c_msgNoDocument;
using ::vxxml::c_msgNotSeekable;
using ::vxxml::c_msgNotSerializable;
using ::vxxml::c_msgTooDeep;
using ::vxxml::c_msgUnexpectedElement;
using ::vxxml::c_msgUnknownType;
using ::vxxml::c_msgWriterState;

// What every class of the framework says about itself in error records.
#define VX_XML_CLASS(name)                                                  \
  const wchar_t* GetClassNameW() override { return L## #name; }             \
  const wchar_t* GetProgID() override { return L"\"kova." #name "\""; }     \
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }          \
  HRESULT GetCLSID(CLSID* out) override {                                   \
    if (!out) return E_POINTER;                                             \
    *out = CLSID_##name;                                                    \
    return S_OK;                                                            \
  }

class XMLAttributes : public Unknown, public IXMLAttributes {
 public:
  explicit XMLAttributes(IUnknown* outer) : Unknown(outer) {}
  VX_XML_CLASS(XMLAttributes)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT AddAttribute(BSTR name, BSTR ns, BSTR value) override;
  HRESULT GetCount(LONG* count) override;
  HRESULT GetAttribute(LONG index, BSTR* name, BSTR* ns, BSTR* value) override;
  HRESULT FindAttribute(BSTR name, BSTR ns, LONG* index) override;
  HRESULT Clear() override;

  struct Entry {
    std::wstring name, ns, value;
  };
  std::vector<Entry> entries;
};

class XMLNamespaces : public Unknown, public IXMLNamespaces {
 public:
  explicit XMLNamespaces(IUnknown* outer) : Unknown(outer) {}
  VX_XML_CLASS(XMLNamespaces)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT AddNamespace(BSTR prefix, BSTR ns) override;
  HRESULT GetCount(LONG* count) override;
  HRESULT GetNamespace(LONG index, BSTR* prefix, BSTR* ns) override;
  HRESULT LookupPrefix(BSTR ns, BSTR* prefix) override;
  HRESULT LookupNamespace(BSTR prefix, BSTR* ns) override;
  HRESULT Clear() override;

  std::vector<std::pair<std::wstring, std::wstring>> entries;  // prefix, URI
};

class XMLTypeMapper : public Unknown, public IXMLTypeMapper {
 public:
  explicit XMLTypeMapper(IUnknown* outer) : Unknown(outer) {}
  VX_XML_CLASS(XMLTypeMapper)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT FromBoolean(VARIANT_BOOL value, BSTR* text) override;
  HRESULT FromInteger(LONG value, BSTR* text) override;
  HRESULT FromFloat(FLOAT value, BSTR* text) override;
  HRESULT FromDouble(double value, BSTR* text) override;
  HRESULT ToBoolean(BSTR text, VARIANT_BOOL* value) override;
  HRESULT ToInteger(BSTR text, LONG* value) override;
  HRESULT ToDouble(BSTR text, double* value) override;
  HRESULT ToFloat(BSTR text, FLOAT* value) override;
  HRESULT FromBinary(SAFEARRAY* value, BSTR* text) override;
  HRESULT ToBinary(BSTR text, SAFEARRAY** value) override;
  HRESULT FromVariant(VARIANT* value, BSTR* text) override;
  HRESULT ToVariant(BSTR text, VARTYPE type, VARIANT* value) override;

 private:
  HRESULT BadValue() { return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IXMLTypeMapper); }
};

class PropertySet : public Unknown, public IPropertySet {
 public:
  explicit PropertySet(IUnknown* outer) : Unknown(outer) {}
  ~PropertySet() override;
  VX_XML_CLASS(PropertySet)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT SetProperty(BSTR name, VARIANT* value) override;
  HRESULT GetProperty(BSTR name, VARIANT* value) override;
  HRESULT GetCount(LONG* count) override;
  HRESULT GetPropertyName(LONG index, BSTR* name) override;
  HRESULT RemoveProperty(BSTR name) override;
  HRESULT Clear() override;

 private:
  std::vector<std::pair<std::wstring, VARIANT>> m_entries;
};

class XMLFlags : public Unknown, public IXMLFlags {
 public:
  explicit XMLFlags(IUnknown* outer) : Unknown(outer) {}
  VX_XML_CLASS(XMLFlags)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT SetFlag(BSTR name, VARIANT_BOOL value) override;
  HRESULT GetFlag(BSTR name, VARIANT_BOOL* value) override;
  HRESULT GetCount(LONG* count) override;
  HRESULT GetFlagName(LONG index, BSTR* name) override;
  HRESULT RemoveFlag(BSTR name) override;
  HRESULT Clear() override;

 private:
  std::vector<std::pair<std::wstring, VARIANT_BOOL>> m_entries;
};

struct WriterState;
struct DataElement;

class XMLWriter : public Unknown, public IXMLWriter, public IXMLStream {
 public:
  explicit XMLWriter(IUnknown* outer);
  ~XMLWriter() override;
  VX_XML_CLASS(XMLWriter)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT WriteXMLDeclaration() override;
  HRESULT StartElement(BSTR name, BSTR ns, IXMLAttributes* attributes, IXMLNamespaces* namespaces,
                       LONG flags) override;
  HRESULT WriteText(BSTR text) override;
  HRESULT WriteComment(BSTR text) override;
  HRESULT EndElement() override;
  HRESULT WriteBoolean(VARIANT_BOOL value) override;
  HRESULT WriteByte(BYTE value) override;
  HRESULT WriteShort(SHORT value) override;
  HRESULT WriteInteger(LONG value) override;
  HRESULT WriteFloat(FLOAT value) override;
  HRESULT WriteDouble(double value) override;
  HRESULT WriteDate(DATE value) override;
  HRESULT WriteBinary(SAFEARRAY* value) override;
  HRESULT WriteVariant(VARIANT* value) override;
  HRESULT GetDepth(LONG* depth) override;
  HRESULT GetLocalName(BSTR* name) override;
  HRESULT SetIndent(VARIANT_BOOL indent) override;
  HRESULT EndDocument() override;
  HRESULT GetNamespacePrefix(BSTR ns, BSTR* prefix) override;
  HRESULT GetNamespaceURI(BSTR prefix, BSTR* ns) override;

  HRESULT LoadFromString(BSTR document) override;
  HRESULT LoadFromBytes(SAFEARRAY* utf8) override;
  HRESULT SaveToString(BSTR* document) override;
  HRESULT SaveToBytes(SAFEARRAY** utf8) override;
  HRESULT Reset() override;

  // Writes a whole document's element tree straight into the document's bytes, when only the
  // declaration has been written: the document is then finished. S_FALSE in any other state or
  // for a tree the parts' way must judge (a limit reached, a text it would refuse, characters
  // the engine writes as references in attributes); nothing is written then.
  HRESULT WriteWholeTree(const DataElement& root);

 private:
  HRESULT WriteValueText(std::wstring_view text);
  // Writes the text makeText() gives, under the method's guard: formatting a value allocates.
  template <class MakeText>
  HRESULT WriteValue(MakeText&& makeText) {
    return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT { return WriteValueText(makeText()); });
  }
  HRESULT Finish(std::string& utf8);
  HRESULT Fail(HRESULT hr, unsigned short message) { return Error(hr, message, 0, IID_IXMLWriter); }
  std::unique_ptr<WriterState> m_state;
};

class XMLReader : public Unknown,
                  public IXMLReader,
                  public IXMLStream,
                  public IXMLForwardStream,
                  public IXMLReaderText {
 public:
  explicit XMLReader(IUnknown* outer) : Unknown(outer) {}
  ~XMLReader() override { DropStream(); }
  VX_XML_CLASS(XMLReader)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT GetNamespaceURI(BSTR* ns) override;
  HRESULT GetLocalName(BSTR* name) override;
  HRESULT GetQualifiedName(BSTR* name) override;
  HRESULT GetPrefix(BSTR* prefix) override;
  HRESULT HasChildren(VARIANT_BOOL* value) override;
  HRESULT GetAttributes(IXMLAttributes** attributes) override;
  HRESULT ReadText(BSTR* text) override;
  HRESULT GetDepth(LONG* depth) override;
  HRESULT IsLastChild(VARIANT_BOOL* value) override;
  HRESULT NextSibling() override;
  HRESULT OpenElement() override;
  HRESULT CloseElement() override;
  HRESULT ReadBoolean(VARIANT_BOOL* value) override;
  HRESULT ReadByte(BYTE* value) override;
  HRESULT ReadShort(SHORT* value) override;
  HRESULT ReadInteger(LONG* value) override;
  HRESULT ReadFloat(FLOAT* value) override;
  HRESULT ReadDate(DATE* value) override;
  HRESULT ReadDouble(double* value) override;
  HRESULT ReadBinary(SAFEARRAY** value) override;
  HRESULT ReadVariant(VARIANT* value) override;
  HRESULT LookupNamespace(BSTR prefix, BSTR* ns) override;
  HRESULT GetAttribute(BSTR name, BSTR ns, BSTR* value) override;
  HRESULT GetTypeAttribute(BSTR* typeName, BSTR* typeNamespace) override;
  HRESULT Reset() override;

  HRESULT LoadFromString(BSTR document) override;
  HRESULT LoadFromBytes(SAFEARRAY* utf8) override;
  HRESULT SaveToString(BSTR* document) override;
  HRESULT SaveToBytes(SAFEARRAY** utf8) override;

  HRESULT LoadFromStream(IStream* stream) override;

  HRESULT ReadTextView(const wchar_t** text, size_t* length) override;

  // Parses UTF-8 bytes (the fuzz target and LoadFromBytes come here).
  HRESULT Load(const char* bytes, size_t length);
  // The current element of a document loaded whole; null in the forward mode or with none.
  const XmlNode* LoadedCurrent() const { return m_forward ? nullptr : m_current; }
  // The document loaded whole, when the cursor stands on its element; null otherwise, and the
  // reader is then unchanged.
  std::unique_ptr<XmlNode> TakeDocument() {
    if (m_forward || !m_root || m_current != m_root.get()) return nullptr;
    m_current = nullptr;
    return std::move(m_root);
  }

 private:
  HRESULT Current(XmlNode** node);
  // The current element's text read by `parse`; a text it refuses is a bad value.
  template <class T, class Parse>
  HRESULT ParseCurrent(T* value, Parse parse);
  HRESULT Fail(HRESULT hr, unsigned short message, REFIID iid = IID_IXMLReader) {
    return Error(hr, message, 0, iid);
  }
  // Starts a forward walk over the stream from `start`; on failure the reader is unchanged.
  HRESULT StartForward(IStream* stream, bool seekable, ULARGE_INTEGER start, REFIID iid);
  // Whether the cursor stands on the forward walk's deepest frame (and not inside kept content).
  bool AtFrame() const { return m_forward && m_current == m_forward->Top(); }
  // A failure of the forward walk, with its record.
  HRESULT ForwardFailure(HRESULT hr);
  void DropStream();

  std::unique_ptr<XmlNode> m_root;
  XmlNode* m_current = nullptr;
  // Forward mode: the walk, the stream it pulls from, and where that stream started.
  std::unique_ptr<XmlForward> m_forward;
  IStream* m_stream = nullptr;
  bool m_seekable = false;
  ULARGE_INTEGER m_streamStart{};
};

// One element of a serialized object, for writing (children collected by the serialize data
// object) and for reading (copied from a reader).
struct DataElement {
  std::wstring name, ns;            // element name; ns only for the outermost element
  std::wstring typeName, typeNs;    // xsi:type
  std::wstring xsdType;             // xsi:type in the XML Schema namespace (local part)
  bool nil = false;
  bool object = false;              // written by an object's Serialize
  std::wstring text;
  std::vector<std::unique_ptr<DataElement>> children;
  // A point array written from values keeps them as such, one Point element each after the
  // children (it then has none): a tree of three elements a vertex would cost an allocation
  // each, to be freed again as soon as it is written.
  std::vector<XmlPointValue> points;
};

// Makes `point` the Point element of a value; a point made before is reused.
void PointElement(const XmlPointValue& value, DataElement& point);

// What all serialize data objects of one document share.
struct DataContext {
  std::map<std::wstring, VARIANT_BOOL> flags;
  std::wstring documentNamespace = c_xml_ns_kova;
  size_t elements = 0;  // written so far, bounded like a document read
};

class XMLSerializeData : public Unknown, public IXMLSerializeData {
 public:
  XMLSerializeData(std::shared_ptr<DataContext> context, DataElement* element, bool writing, int depth);
  const wchar_t* GetClassNameW() override { return L"XMLSerializeData"; }
  const wchar_t* GetProgID() override { return L"\"kova.XMLSerializeData\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT GetTypeName(BSTR* name) override;
  HRESULT GetTypeNamespace(BSTR* ns) override;
  HRESULT SetTypeName(BSTR name) override;
  HRESULT SetTypeNamespace(BSTR ns) override;
  HRESULT GetElementCount(LONG* count) override;
  HRESULT GetElementName(LONG index, BSTR* name) override;
  HRESULT FindElement(BSTR name, LONG* index) override;
  HRESULT GetElementType(LONG index, BSTR* typeName, BSTR* typeNamespace) override;
  HRESULT ReadStringElement(LONG index, BSTR* value) override;
  HRESULT ReadBooleanElement(LONG index, VARIANT_BOOL* value) override;
  HRESULT ReadByteElement(LONG index, BYTE* value) override;
  HRESULT ReadShortElement(LONG index, SHORT* value) override;
  HRESULT ReadIntegerElement(LONG index, LONG* value) override;
  HRESULT ReadFloatElement(LONG index, FLOAT* value) override;
  HRESULT ReadDoubleElement(LONG index, double* value) override;
  HRESULT ReadDateElement(LONG index, DATE* value) override;
  HRESULT ReadObjectElement(LONG index, BSTR ns, BSTR typeName, IUnknown** object) override;
  HRESULT ReadBinaryElement(LONG index, SAFEARRAY** value) override;
  HRESULT ReadVariantElement(LONG index, VARIANT* value) override;
  HRESULT WriteStringElement(BSTR name, BSTR value) override;
  HRESULT WriteBooleanElement(BSTR name, VARIANT_BOOL value) override;
  HRESULT WriteByteElement(BSTR name, BYTE value) override;
  HRESULT WriteShortElement(BSTR name, SHORT value) override;
  HRESULT WriteIntegerElement(BSTR name, LONG value) override;
  HRESULT WriteFloatElement(BSTR name, FLOAT value) override;
  HRESULT WriteDoubleElement(BSTR name, double value) override;
  HRESULT WriteDateElement(BSTR name, DATE value) override;
  HRESULT WriteObjectElement(BSTR name, IUnknown* object) override;
  HRESULT WriteBinaryElement(BSTR name, SAFEARRAY** value) override;
  HRESULT WriteVariantElement(BSTR name, VARIANT* value) override;
  HRESULT SetSerializeFlag(BSTR flag, VARIANT_BOOL value) override;
  HRESULT GetSerializeFlag(BSTR flag, VARIANT_BOOL* value) override;
  HRESULT GetDocumentNamespace(BSTR* ns) override;

  // Runs the object's Serialize into `element` (writing) or creates and fills the object of
  // the element's type (reading).
  static HRESULT SerializeInto(const std::shared_ptr<DataContext>& context, DataElement* element, int depth,
                               IUnknown* object, UnknownErrorBase* reporter, REFIID iid);
  static HRESULT CreateFrom(const std::shared_ptr<DataContext>& context, DataElement* element, int depth,
                            const std::wstring& declaredNs, const std::wstring& declaredType, IUnknown** object,
                            UnknownErrorBase* reporter, REFIID iid);

  // The point arrays of VxXmlWritePointValues and VxXmlReadPointXYs.
  HRESULT WritePointValues(BSTR name, const XmlPointValue* points, size_t count);
  HRESULT ReadPointXYs(LONG index, std::vector<WKSPoint>& points);

 private:
  HRESULT Child(LONG index, DataElement** child);
  // The text of the element at `index` read by `parse`; a text it refuses is a bad value.
  template <class T, class Parse>
  HRESULT ParseChild(LONG index, T* value, Parse parse);
  HRESULT AddChild(BSTR name, std::wstring text, const wchar_t* xsdType = nullptr);
  // Adds the element `name` with the text makeText() gives, under the method's guard.
  template <class MakeText>
  HRESULT AddValue(BSTR name, MakeText&& makeText) {
    return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT { return AddChild(name, makeText()); });
  }
  HRESULT Fail(HRESULT hr, unsigned short message) { return Error(hr, message, 0, IID_IXMLSerializeData); }

  std::shared_ptr<DataContext> m_context;
  DataElement* m_element;
  bool m_writing;
  int m_depth;
};

class XMLSerializer : public Unknown, public IXMLSerializer {
 public:
  explicit XMLSerializer(IUnknown* outer) : Unknown(outer) {}
  VX_XML_CLASS(XMLSerializer)
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT WriteObject(IXMLWriter* writer, IPropertySet* properties, BSTR name, BSTR ns, IUnknown* object) override;
  HRESULT ReadObject(IXMLReader* reader, IPropertySet* properties, BSTR name, BSTR ns, IUnknown** object) override;
  HRESULT WriteDocument(IPropertySet* properties, BSTR name, BSTR ns, IUnknown* object, BSTR* document) override;
  HRESULT ReadDocument(BSTR document, IPropertySet* properties, IUnknown** object) override;

 private:
  HRESULT Fail(HRESULT hr, unsigned short message) { return Error(hr, message, 0, IID_IXMLSerializer); }
};

// The reader's current element and everything below it as a tree, within the limits of a
// document read (E_INVALIDARG past them, with no record); the reader is back on that element
// afterwards. For hosts that hold a document's parameters as serialize data of their own.
HRESULT ReadDataElement(IXMLReader* reader, DataElement& element);
// The same for a reader read once: the framework's reader standing on the element of a document
// loaded whole hands the document over and holds none afterwards (as before a load).
HRESULT TakeDataElement(IXMLReader* reader, DataElement& element);
// Writes the tree as an element at the writer's position: a whole document's tree into the
// framework's own writer straight into its bytes, any other through the writer's methods.
HRESULT WriteDataElement(IXMLWriter* writer, const DataElement& element);
// The same always through the writer's methods (the two give the same bytes).
HRESULT WriteDataElementByParts(IXMLWriter* writer, const DataElement& element);

}  // namespace vxxml

}  // namespace KOVA

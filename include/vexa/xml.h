// The XML framework: serializable objects (IXMLSerialize), the per-element data object that
// serializers write to and read from (IXMLSerializeData), the document writer and reader,
// attribute and namespace lists, text conversion of values, property and flag sets, and the
// serializer that turns an object into a document and back.
//
// Documents. A writer (CLSID_XMLWriter) builds a UTF-8 document in memory; its IXMLStream
// hands the text out as a BSTR (SaveToString) or as UTF-8 bytes (SaveToBytes), closing any
// element still open. A reader (CLSID_XMLReader) is loaded through its IXMLStream from a BSTR
// (LoadFromString) or from UTF-8 bytes (LoadFromBytes); after a successful load the document
// element is current. Loading refuses documents with a DOCTYPE or entity declaration, deeper
// than 256 elements, with more than 1048576 elements or 1024 attributes on one element, a name
// above 4096 characters, a text above 16 MiB or a size above 64 MiB, and any malformed
// document: the failure HRESULT comes with an error record and the reader keeps what it had.
//
// Serialized form of an object:
//   <Name xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:vx="<type namespace>"
//         xsi:type="vx:<type name>">
//     <Child>text</Child> ...
//   </Name>
// Values are element texts: booleans "true"/"false", integers in decimal, doubles in the
// shortest text that reads back to the same bits ("NaN", "INF", "-INF" for the specials),
// binary data as base64, a null object as an empty element with xsi:nil="true". Child
// elements of the serialized form are in no namespace.
//
// Every interface is a COM interface in slot order (QueryInterface, AddRef, Release are slots
// 0 to 2); LONG is 32-bit. BSTR arguments are [in] unless they are BSTR*; out BSTRs,
// SAFEARRAYs and interfaces belong to the caller.
#pragma once

#include "vexa/iids.h"
#include "vexa/platform/windows.h"

// {12DE627D-090B-4297-8ECD-55C75F51D385}
VX_DEFINE_GUID(IID_IXMLSerializeData, 0x12DE627D, 0x090B, 0x4297, 0x8E, 0xCD, 0x55, 0xC7, 0x5F, 0x51, 0xD3, 0x85);
// {DC34D476-9064-4009-A96A-43245A05E8A3}
VX_DEFINE_GUID(IID_IXMLWriter, 0xDC34D476, 0x9064, 0x4009, 0xA9, 0x6A, 0x43, 0x24, 0x5A, 0x05, 0xE8, 0xA3);
// {B24F0E0D-E738-4AE6-BE68-0EB0870B61CF}
VX_DEFINE_GUID(IID_IXMLReader, 0xB24F0E0D, 0xE738, 0x4AE6, 0xBE, 0x68, 0x0E, 0xB0, 0x87, 0x0B, 0x61, 0xCF);
// {563E7B10-8167-4EEF-83D0-E4A55E2B32FB}
VX_DEFINE_GUID(IID_IXMLAttributes, 0x563E7B10, 0x8167, 0x4EEF, 0x83, 0xD0, 0xE4, 0xA5, 0x5E, 0x2B, 0x32, 0xFB);
// {4786F573-8390-4554-B440-0C50F44C5907}
VX_DEFINE_GUID(IID_IXMLNamespaces, 0x4786F573, 0x8390, 0x4554, 0xB4, 0x40, 0x0C, 0x50, 0xF4, 0x4C, 0x59, 0x07);
// {B2F01B32-B4E5-445A-84C7-265188A53DCD}
VX_DEFINE_GUID(IID_IXMLTypeMapper, 0xB2F01B32, 0xB4E5, 0x445A, 0x84, 0xC7, 0x26, 0x51, 0x88, 0xA5, 0x3D, 0xCD);
// {3B6921C8-088F-4523-B436-7288C40EC0B4}
VX_DEFINE_GUID(IID_IPropertySet, 0x3B6921C8, 0x088F, 0x4523, 0xB4, 0x36, 0x72, 0x88, 0xC4, 0x0E, 0xC0, 0xB4);
// {861DF614-D771-4FC6-8CC1-1AE938353F2F}
VX_DEFINE_GUID(IID_IXMLFlags, 0x861DF614, 0xD771, 0x4FC6, 0x8C, 0xC1, 0x1A, 0xE9, 0x38, 0x35, 0x3F, 0x2F);
// {5BC7D026-FDF2-4BB8-963D-CCA01B0DB112}
VX_DEFINE_GUID(IID_IXMLSerializer, 0x5BC7D026, 0xFDF2, 0x4BB8, 0x96, 0x3D, 0xCC, 0xA0, 0x1B, 0x0D, 0xB1, 0x12);
// {E317FFAA-D77A-4110-BA0E-A403EDB4776F}
VX_DEFINE_GUID(IID_IXMLStream, 0xE317FFAA, 0xD77A, 0x4110, 0xBA, 0x0E, 0xA4, 0x03, 0xED, 0xB4, 0x77, 0x6F);
// {74D6C7CB-A5BE-4327-9D84-782809C40059}
VX_DEFINE_GUID(IID_IXMLForwardStream, 0x74D6C7CB, 0xA5BE, 0x4327, 0x9D, 0x84, 0x78, 0x28, 0x09, 0xC4, 0x00, 0x59);

// Creatable classes of the XML framework.
// {B9BF6BB6-B373-4C78-B46E-009F242AB779}
VX_DEFINE_GUID(CLSID_XMLWriter, 0xB9BF6BB6, 0xB373, 0x4C78, 0xB4, 0x6E, 0x00, 0x9F, 0x24, 0x2A, 0xB7, 0x79);
// {1F2E0D16-0D0E-4254-9B14-5A85722BBA0F}
VX_DEFINE_GUID(CLSID_XMLReader, 0x1F2E0D16, 0x0D0E, 0x4254, 0x9B, 0x14, 0x5A, 0x85, 0x72, 0x2B, 0xBA, 0x0F);
// {3D161DAE-B25C-4B85-B602-87FBF25526C9}
VX_DEFINE_GUID(CLSID_XMLSerializer, 0x3D161DAE, 0xB25C, 0x4B85, 0xB6, 0x02, 0x87, 0xFB, 0xF2, 0x55, 0x26, 0xC9);
// {05D0DDC6-EC17-43A1-8ABE-CDA9474CCB1E}
VX_DEFINE_GUID(CLSID_XMLAttributes, 0x05D0DDC6, 0xEC17, 0x43A1, 0x8A, 0xBE, 0xCD, 0xA9, 0x47, 0x4C, 0xCB, 0x1E);
// {29C829FB-0F78-43E2-87D4-B8317BDD2F2D}
VX_DEFINE_GUID(CLSID_XMLNamespaces, 0x29C829FB, 0x0F78, 0x43E2, 0x87, 0xD4, 0xB8, 0x31, 0x7B, 0xDD, 0x2F, 0x2D);
// {FA6CE3D1-0099-4049-A881-64D38E369935}
VX_DEFINE_GUID(CLSID_XMLTypeMapper, 0xFA6CE3D1, 0x0099, 0x4049, 0xA8, 0x81, 0x64, 0xD3, 0x8E, 0x36, 0x99, 0x35);
// {3C9F8E29-BB9F-4425-8D83-A127DE245368}
VX_DEFINE_GUID(CLSID_PropertySet, 0x3C9F8E29, 0xBB9F, 0x4425, 0x8D, 0x83, 0xA1, 0x27, 0xDE, 0x24, 0x53, 0x68);
// {05346E75-309F-421C-BE07-3E0793BF4BC7}
VX_DEFINE_GUID(CLSID_XMLFlags, 0x05346E75, 0x309F, 0x421C, 0xBE, 0x07, 0x3E, 0x07, 0x93, 0xBF, 0x4B, 0xC7);

struct IXMLSerializeData;
struct IXMLAttributes;
struct IXMLNamespaces;

// An object with an XML form.
struct IXMLSerialize : public IUnknown {
  // Writes the object's content as child elements of data.
  virtual HRESULT Serialize(IXMLSerializeData* data) = 0;    // 3
  // Replaces the object's content with what data's children hold; bad content fails and leaves the object as it was.
  virtual HRESULT Deserialize(IXMLSerializeData* data) = 0;  // 4
};

// The oldest library namespace whose documents can hold the object (a new BSTR).
struct IXMLVersionSupport : public IUnknown {
  // The namespace as a new BSTR the caller frees with SysFreeString.
  virtual HRESULT get_MinNamespaceSupported(BSTR* ns) = 0;  // 3
};

// One element of the document: what Serialize writes into and Deserialize reads from.
// Writing collects child elements in call order. Reading indexes the element's children
// 0..n-1 in document order; FindElement answers the first child of that name. Every read
// fails (E_INVALIDARG with an error record) for an index out of range, -1 included, and for
// a text that is not of the asked type, and leaves the out value as it was.
struct IXMLSerializeData : public IUnknown {
  // Reading: the type recorded with the element (xsi:type); writing: what was set.
  virtual HRESULT GetTypeName(BSTR* name) = 0;                                              // 3
  // The type's namespace, as GetTypeName.
  virtual HRESULT GetTypeNamespace(BSTR* ns) = 0;                                           // 4
  // Sets the type name written with the element.
  virtual HRESULT SetTypeName(BSTR name) = 0;                                               // 5
  // Sets the type namespace written with the element.
  virtual HRESULT SetTypeNamespace(BSTR ns) = 0;                                            // 6
  // The number of child elements.
  virtual HRESULT GetElementCount(LONG* count) = 0;                                         // 7
  // The name of child index as a new BSTR.
  virtual HRESULT GetElementName(LONG index, BSTR* name) = 0;                               // 8
  // S_OK and the index; S_FALSE and -1 when there is no such child.
  virtual HRESULT FindElement(BSTR name, LONG* index) = 0;                                  // 9
  // The type recorded with child `index` (xsi:type); empty texts when it records none.
  virtual HRESULT GetElementType(LONG index, BSTR* typeName, BSTR* typeNamespace) = 0;      // 10
  // The text of child index as a new BSTR; the Read...Element forms below parse it as their type.
  virtual HRESULT ReadStringElement(LONG index, BSTR* value) = 0;                           // 11
  // The text of child index as a boolean.
  virtual HRESULT ReadBooleanElement(LONG index, VARIANT_BOOL* value) = 0;                  // 12
  // The text of child index as a byte.
  virtual HRESULT ReadByteElement(LONG index, BYTE* value) = 0;                             // 13
  // The text of child index as a 16-bit integer.
  virtual HRESULT ReadShortElement(LONG index, SHORT* value) = 0;                           // 14
  // The text of child index as a 32-bit integer.
  virtual HRESULT ReadIntegerElement(LONG index, LONG* value) = 0;                          // 15
  // The text of child index as a float.
  virtual HRESULT ReadFloatElement(LONG index, FLOAT* value) = 0;                           // 16
  // The text of child index as a double.
  virtual HRESULT ReadDoubleElement(LONG index, double* value) = 0;                         // 17
  // The text of child index as a date (day number).
  virtual HRESULT ReadDateElement(LONG index, DATE* value) = 0;                             // 18
  // Creates the object of the type recorded with the child (else the declared type) through
  // the registered type map and fills it with its own Deserialize. An unregistered type
  // fails. A child written for a null object gives null and S_OK.
  virtual HRESULT ReadObjectElement(LONG index, BSTR ns, BSTR typeName, IUnknown** object) = 0;  // 19
  // A new one-dimensional VT_UI1 array (lower bound 0).
  virtual HRESULT ReadBinaryElement(LONG index, SAFEARRAY** value) = 0;                     // 20
  // The value as the xsd type recorded with the child says (string when none).
  virtual HRESULT ReadVariantElement(LONG index, VARIANT* value) = 0;                       // 21
  // Appends a child element with the text; the Write...Element forms below write their type's text.
  virtual HRESULT WriteStringElement(BSTR name, BSTR value) = 0;                            // 22
  // Appends a child element with "true" or "false".
  virtual HRESULT WriteBooleanElement(BSTR name, VARIANT_BOOL value) = 0;                   // 23
  // Appends a child element with the byte in decimal.
  virtual HRESULT WriteByteElement(BSTR name, BYTE value) = 0;                              // 24
  // Appends a child element with the integer in decimal.
  virtual HRESULT WriteShortElement(BSTR name, SHORT value) = 0;                            // 25
  // Appends a child element with the integer in decimal.
  virtual HRESULT WriteIntegerElement(BSTR name, LONG value) = 0;                           // 26
  // Appends a child element with the float in its shortest round-trip text.
  virtual HRESULT WriteFloatElement(BSTR name, FLOAT value) = 0;                            // 27
  // Appends a child element with the double in its shortest round-trip text.
  virtual HRESULT WriteDoubleElement(BSTR name, double value) = 0;                          // 28
  // Appends a child element with the date as its day number.
  virtual HRESULT WriteDateElement(BSTR name, DATE value) = 0;                              // 29
  // Through the object's own IXMLSerialize (E_NOINTERFACE without one); null: a nil child.
  virtual HRESULT WriteObjectElement(BSTR name, IUnknown* object) = 0;                      // 30
  // A one-dimensional array of 1-byte elements; the caller keeps it.
  virtual HRESULT WriteBinaryElement(BSTR name, SAFEARRAY** value) = 0;                     // 31
  // VT_EMPTY, VT_BSTR, VT_BOOL, VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8, VT_DATE, with its xsd type.
  virtual HRESULT WriteVariantElement(BSTR name, VARIANT* value) = 0;                       // 32
  // Flags hold for the rest of the document, in the objects below too.
  virtual HRESULT SetSerializeFlag(BSTR flag, VARIANT_BOOL value) = 0;                      // 33
  // VARIANT_FALSE for a flag never set.
  virtual HRESULT GetSerializeFlag(BSTR flag, VARIANT_BOOL* value) = 0;                     // 34
  // The library namespace of the document being written or read (a new BSTR).
  virtual HRESULT GetDocumentNamespace(BSTR* ns) = 0;                                       // 35
};

// Writes one document into memory. Element names are local names; a namespace URI gets the
// prefix in scope for it, else the one the element's IXMLNamespaces declares, else a new
// prefix declared on that element.
struct IXMLWriter : public IUnknown {
  virtual HRESULT WriteXMLDeclaration() = 0;  // 3: only before the document element
  // flags: 0. Opens a child of the open element (or the document element).
  virtual HRESULT StartElement(BSTR name, BSTR ns, IXMLAttributes* attributes, IXMLNamespaces* namespaces,
                               LONG flags) = 0;       // 4
  virtual HRESULT WriteText(BSTR text) = 0;           // 5: escaped
  virtual HRESULT WriteComment(BSTR text) = 0;        // 6: refuses "--" and a trailing "-"
  virtual HRESULT EndElement() = 0;                   // 7: closes the element opened last
  // Writes "true" or "false" as text of the open element.
  virtual HRESULT WriteBoolean(VARIANT_BOOL value) = 0;  // 8
  // Writes the byte in decimal.
  virtual HRESULT WriteByte(BYTE value) = 0;          // 9
  // Writes the integer in decimal.
  virtual HRESULT WriteShort(SHORT value) = 0;        // 10
  // Writes the integer in decimal.
  virtual HRESULT WriteInteger(LONG value) = 0;       // 11
  // Writes the float in its shortest round-trip text.
  virtual HRESULT WriteFloat(FLOAT value) = 0;        // 12
  virtual HRESULT WriteDouble(double value) = 0;      // 13: shortest round-trip text
  virtual HRESULT WriteDate(DATE value) = 0;          // 14: the day number as a double
  virtual HRESULT WriteBinary(SAFEARRAY* value) = 0;  // 15: base64
  virtual HRESULT WriteVariant(VARIANT* value) = 0;   // 16: the value's text
  virtual HRESULT GetDepth(LONG* depth) = 0;          // 17: open elements
  virtual HRESULT GetLocalName(BSTR* name) = 0;       // 18: of the open element
  virtual HRESULT SetIndent(VARIANT_BOOL indent) = 0;  // 19: before the first element
  virtual HRESULT EndDocument() = 0;                  // 20: closes every open element
  // The prefix in scope for a namespace; E_FAIL when there is none.
  virtual HRESULT GetNamespacePrefix(BSTR ns, BSTR* prefix) = 0;  // 21
  // The namespace in scope for a prefix; E_FAIL when there is none.
  virtual HRESULT GetNamespaceURI(BSTR prefix, BSTR* ns) = 0;     // 22
};

// Walks a loaded document element by element. Text is the concatenated character data of
// the current element (its own, not its children's).
struct IXMLReader : public IUnknown {
  // The current element's namespace as a new BSTR.
  virtual HRESULT GetNamespaceURI(BSTR* ns) = 0;           // 3
  // The current element's local name as a new BSTR.
  virtual HRESULT GetLocalName(BSTR* name) = 0;            // 4
  // The current element's prefixed name as a new BSTR.
  virtual HRESULT GetQualifiedName(BSTR* name) = 0;        // 5
  // The current element's prefix as a new BSTR.
  virtual HRESULT GetPrefix(BSTR* prefix) = 0;             // 6
  virtual HRESULT HasChildren(VARIANT_BOOL* value) = 0;    // 7: child elements
  virtual HRESULT GetAttributes(IXMLAttributes** attributes) = 0;  // 8: a new list
  // The current element's own text as a new BSTR.
  virtual HRESULT ReadText(BSTR* text) = 0;                // 9
  virtual HRESULT GetDepth(LONG* depth) = 0;               // 10: 0 at the document element
  // Whether the current element is its parent's last child element.
  virtual HRESULT IsLastChild(VARIANT_BOOL* value) = 0;    // 11
  virtual HRESULT NextSibling() = 0;                       // 12: E_FAIL at the end
  virtual HRESULT OpenElement() = 0;                       // 13: E_FAIL without children
  virtual HRESULT CloseElement() = 0;                      // 14: E_FAIL at the document element
  // The current element's text as a boolean; E_INVALIDARG when it is none.
  virtual HRESULT ReadBoolean(VARIANT_BOOL* value) = 0;    // 15
  // The text as a byte; E_INVALIDARG when it is none.
  virtual HRESULT ReadByte(BYTE* value) = 0;               // 16
  // The text as a 16-bit integer; E_INVALIDARG when it is none.
  virtual HRESULT ReadShort(SHORT* value) = 0;             // 17
  // The text as a 32-bit integer; E_INVALIDARG when it is none.
  virtual HRESULT ReadInteger(LONG* value) = 0;            // 18
  // The text as a float; E_INVALIDARG when it is none.
  virtual HRESULT ReadFloat(FLOAT* value) = 0;             // 19
  // The text as a date (day number); E_INVALIDARG when it is none.
  virtual HRESULT ReadDate(DATE* value) = 0;               // 20
  virtual HRESULT ReadDouble(double* value) = 0;           // 21: E_INVALIDARG for no number
  virtual HRESULT ReadBinary(SAFEARRAY** value) = 0;       // 22: base64 to VT_UI1
  virtual HRESULT ReadVariant(VARIANT* value) = 0;         // 23: by the element's xsi:type
  virtual HRESULT LookupNamespace(BSTR prefix, BSTR* ns) = 0;   // 24: in scope here
  // The attribute's value; S_FALSE and null when the element has none of that name.
  virtual HRESULT GetAttribute(BSTR name, BSTR ns, BSTR* value) = 0;  // 25
  // The element's xsi:type, its prefix resolved; empty texts when it has none.
  virtual HRESULT GetTypeAttribute(BSTR* typeName, BSTR* typeNamespace) = 0;  // 26
  virtual HRESULT Reset() = 0;                             // 27: back to the document element
};

struct IXMLAttributes : public IUnknown {
  // Replaces the value of an attribute of the same name and namespace.
  // Adds an attribute (copying the texts).
  virtual HRESULT AddAttribute(BSTR name, BSTR ns, BSTR value) = 0;                    // 3
  // The number of attributes.
  virtual HRESULT GetCount(LONG* count) = 0;                                           // 4
  // The attribute at index as three new BSTRs the caller frees; E_INVALIDARG out of range.
  virtual HRESULT GetAttribute(LONG index, BSTR* name, BSTR* ns, BSTR* value) = 0;     // 5
  // S_OK and the index; S_FALSE and -1 when absent.
  virtual HRESULT FindAttribute(BSTR name, BSTR ns, LONG* index) = 0;                  // 6
  // Removes every attribute.
  virtual HRESULT Clear() = 0;                                                         // 7
};

struct IXMLNamespaces : public IUnknown {
  // An empty prefix declares the default namespace; a prefix declared again is replaced.
  // Declares prefix for ns.
  virtual HRESULT AddNamespace(BSTR prefix, BSTR ns) = 0;                   // 3
  // The number of declarations.
  virtual HRESULT GetCount(LONG* count) = 0;                                // 4
  // The declaration at index as new BSTRs; E_INVALIDARG out of range.
  virtual HRESULT GetNamespace(LONG index, BSTR* prefix, BSTR* ns) = 0;     // 5
  // E_FAIL when not declared here.
  // The prefix declared for ns, as a new BSTR.
  virtual HRESULT LookupPrefix(BSTR ns, BSTR* prefix) = 0;                  // 6
  // The namespace declared for prefix, as a new BSTR; E_FAIL when not declared here.
  virtual HRESULT LookupNamespace(BSTR prefix, BSTR* ns) = 0;               // 7
  // Removes every declaration.
  virtual HRESULT Clear() = 0;                                              // 8
};

// Text forms of values, independent of the locale. Doubles print in the shortest text that
// reads back to the same bits; "NaN", "INF", "-INF" (and "+INF", "Infinity") read as such.
// A text that is not entirely the asked value fails with E_INVALIDARG.
struct IXMLTypeMapper : public IUnknown {
  // The From... forms answer a new BSTR the caller frees with SysFreeString.
  virtual HRESULT FromBoolean(VARIANT_BOOL value, BSTR* text) = 0;  // 3
  // The integer in decimal.
  virtual HRESULT FromInteger(LONG value, BSTR* text) = 0;          // 4
  // The float in its shortest round-trip text.
  virtual HRESULT FromFloat(FLOAT value, BSTR* text) = 0;           // 5
  // The double in its shortest round-trip text.
  virtual HRESULT FromDouble(double value, BSTR* text) = 0;         // 6
  virtual HRESULT ToBoolean(BSTR text, VARIANT_BOOL* value) = 0;    // 7: "true"/"false"/"1"/"0"
  // The text as a 32-bit integer.
  virtual HRESULT ToInteger(BSTR text, LONG* value) = 0;            // 8
  // The text as a double.
  virtual HRESULT ToDouble(BSTR text, double* value) = 0;           // 9
  // The text as a float.
  virtual HRESULT ToFloat(BSTR text, FLOAT* value) = 0;             // 10
  virtual HRESULT FromBinary(SAFEARRAY* value, BSTR* text) = 0;     // 11: base64
  virtual HRESULT ToBinary(BSTR text, SAFEARRAY** value) = 0;       // 12: base64 to VT_UI1
  // The value's text.
  virtual HRESULT FromVariant(VARIANT* value, BSTR* text) = 0;      // 13
  // The text converted to a VARIANT of type; the caller clears it with VariantClear.
  virtual HRESULT ToVariant(BSTR text, VARTYPE type, VARIANT* value) = 0;  // 14
};

// Named values (names compared exactly).
struct IPropertySet : public IUnknown {
  virtual HRESULT SetProperty(BSTR name, VARIANT* value) = 0;  // 3: a copy is kept
  // A copy of the value; VT_EMPTY and S_FALSE when there is none.
  virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;  // 4
  // The number of properties.
  virtual HRESULT GetCount(LONG* count) = 0;                   // 5
  // The name at index as a new BSTR; E_INVALIDARG out of range.
  virtual HRESULT GetPropertyName(LONG index, BSTR* name) = 0;  // 6
  virtual HRESULT RemoveProperty(BSTR name) = 0;               // 7: S_FALSE when absent
  // Removes every property.
  virtual HRESULT Clear() = 0;                                 // 8
};

// Named boolean switches.
struct IXMLFlags : public IUnknown {
  // Sets the flag.
  virtual HRESULT SetFlag(BSTR name, VARIANT_BOOL value) = 0;   // 3
  // VARIANT_FALSE and S_FALSE for a flag never set.
  virtual HRESULT GetFlag(BSTR name, VARIANT_BOOL* value) = 0;  // 4
  // The number of flags set.
  virtual HRESULT GetCount(LONG* count) = 0;                    // 5
  // The name at index as a new BSTR; E_INVALIDARG out of range.
  virtual HRESULT GetFlagName(LONG index, BSTR* name) = 0;      // 6
  // Removes the flag.
  virtual HRESULT RemoveFlag(BSTR name) = 0;                    // 7
  // Removes every flag.
  virtual HRESULT Clear() = 0;                                  // 8
};

// Turns an object into an element of a document and back. The property set may be null;
// each VT_BOOL property in it presets the serialization flag of that name, and the property
// "DocumentNamespace" (VT_BSTR) names the library namespace of the document (default: the
// element namespace when it is a library namespace, else the newest one). Reading, an
// unregistered type fails with REGDB_E_CLASSNOTREG.
struct IXMLSerializer : public IUnknown {
  // Writes the object as element `name` (in `ns` when not empty) at the writer's position.
  virtual HRESULT WriteObject(IXMLWriter* writer, IPropertySet* properties, BSTR name, BSTR ns,
                              IUnknown* object) = 0;  // 3
  // Reads the reader's current element as a new object of its recorded type. A name or
  // namespace given must match the element's.
  virtual HRESULT ReadObject(IXMLReader* reader, IPropertySet* properties, BSTR name, BSTR ns,
                             IUnknown** object) = 0;  // 4
  // The whole document as text, and back.
  virtual HRESULT WriteDocument(IPropertySet* properties, BSTR name, BSTR ns, IUnknown* object,
                                BSTR* document) = 0;  // 5
  // Reads a whole document as a new object; the caller releases it.
  virtual HRESULT ReadDocument(BSTR document, IPropertySet* properties, IUnknown** object) = 0;  // 6
};

// The document text of a writer (Save*) or a reader (Load*); the other half answers E_NOTIMPL.
struct IXMLStream : public IUnknown {
  // Loads the reader from the document text.
  virtual HRESULT LoadFromString(BSTR document) = 0;          // 3
  virtual HRESULT LoadFromBytes(SAFEARRAY* utf8) = 0;         // 4: 1-dimensional, 1-byte elements
  // The writer's document as a new BSTR.
  virtual HRESULT SaveToString(BSTR* document) = 0;           // 5
  virtual HRESULT SaveToBytes(SAFEARRAY** utf8) = 0;          // 6: new VT_UI1 array
  virtual HRESULT Reset() = 0;                                // 7: empty writer / unloaded reader
};

// A reader's forward mode: the document is read from a stream as the cursor moves, holding only
// the elements the cursor stands in (the 64 MiB document cap does not apply; the caps of one
// element do: depth, names, 1024 attributes, 16 MiB of text, and no run of text between markup
// nor any tag, comment or instruction above 8 MiB). The cursor moves as in a loaded document, except that it cannot return into an
// element whose content it has passed: IsLastChild, NextSibling and CloseElement pass the rest
// of the current element, and IsLastChild keeps that rest (at most the document caps) so that
// OpenElement still enters it. Text after an element's first child is not kept. A failure while
// reading (malformed or truncated text, a cap, the stream's own failure) is answered by that
// call and every later one, with an error record. Reset reads the stream again from where
// LoadFromStream found it, when the stream seeks; otherwise it fails and the reader stays as it is.
struct IXMLForwardStream : public IUnknown {
  // Starts reading the stream (the reader holds it until another load); the document element
  // becomes current. Fails, keeping what the reader had, when the text up to it is refused.
  virtual HRESULT LoadFromStream(IStream* stream) = 0;  // 3
};

VX_INTERFACE_IID(IXMLSerialize, IID_IXMLSerialize);
VX_INTERFACE_IID(IXMLVersionSupport, IID_IXMLVersionSupport);
VX_INTERFACE_IID(IXMLSerializeData, IID_IXMLSerializeData);
VX_INTERFACE_IID(IXMLWriter, IID_IXMLWriter);
VX_INTERFACE_IID(IXMLReader, IID_IXMLReader);
VX_INTERFACE_IID(IXMLAttributes, IID_IXMLAttributes);
VX_INTERFACE_IID(IXMLNamespaces, IID_IXMLNamespaces);
VX_INTERFACE_IID(IXMLTypeMapper, IID_IXMLTypeMapper);
VX_INTERFACE_IID(IPropertySet, IID_IPropertySet);
VX_INTERFACE_IID(IXMLFlags, IID_IXMLFlags);
VX_INTERFACE_IID(IXMLSerializer, IID_IXMLSerializer);
VX_INTERFACE_IID(IXMLStream, IID_IXMLStream);
VX_INTERFACE_IID(IXMLForwardStream, IID_IXMLForwardStream);

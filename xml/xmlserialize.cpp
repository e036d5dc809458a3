// The serialize data object of one element, and the serializer that runs objects through it.
#include <algorithm>
#include <type_traits>

#include "obcore/obcore.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"
#include "xml/xmltext.h"

namespace KOVA {

namespace vxxml {

// ---- XMLSerializeData ------------------------------------------------------------------

XMLSerializeData::XMLSerializeData(std::shared_ptr<DataContext> context, DataElement* element, bool writing,
                                   int depth)
    : Unknown(nullptr), m_context(std::move(context)), m_element(element), m_writing(writing), m_depth(depth) {}

// The data object is a view of one DataElement: m_element is a plain pointer into a tree owned
// elsewhere, while the context is shared by all data objects of one run. Objects should use it
// within their Serialize or Deserialize call and not keep it, since it does not keep the tree
// alive.
HRESULT XMLSerializeData::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLSerializeData>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

// While writing, this returns what SetTypeName has stored so far; while reading, what the document
// recorded.
HRESULT XMLSerializeData::GetTypeName(BSTR* name) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!name) return E_POINTER;
    return MakeBstr(m_element->typeName, name);
  });
}

HRESULT XMLSerializeData::GetTypeNamespace(BSTR* ns) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!ns) return E_POINTER;
    return MakeBstr(m_element->typeNs, ns);
  });
}

// Refused while reading, as the recorded type must stay what the document said. The name has to be
// without a prefix (an NCName holds no colon), because Emit puts the prefix in front when the
// element is written.
HRESULT XMLSerializeData::SetTypeName(BSTR name) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!m_writing) return Fail(E_FAIL, c_msgWriterState);
    std::wstring n = BstrText(name);
    if (!IsNCName(n)) return Fail(E_INVALIDARG, c_msgBadName);
    m_element->typeName = std::move(n);
    return S_OK;
  });
}

// An object may leave the namespace unset: SerializeInto then fills in the document's namespace
// once Serialize has returned.
HRESULT XMLSerializeData::SetTypeNamespace(BSTR ns) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!m_writing) return Fail(E_FAIL, c_msgWriterState);
    std::wstring u = BstrText(ns);
    if (!IsXmlText(u.data(), u.size()) || u.size() > c_maxNameChars) return Fail(E_INVALIDARG, c_msgBadText);
    m_element->typeNs = std::move(u);
    return S_OK;
  });
}

HRESULT XMLSerializeData::GetElementCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(m_element->children.size());  // bounded by c_maxElements
  return S_OK;
}

// The index check for the methods that take an index. The pointer handed out is borrowed from
// m_element, and a negative index is sorted out before the cast to an unsigned type.
HRESULT XMLSerializeData::Child(LONG index, DataElement** child) {
  if (index < 0 || static_cast<size_t>(index) >= m_element->children.size()) return Fail(E_INVALIDARG, c_msgBadIndex);
  *child = m_element->children[static_cast<size_t>(index)].get();
  return S_OK;
}

HRESULT XMLSerializeData::GetElementName(LONG index, BSTR* name) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!name) return E_POINTER;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    return MakeBstr(child->name, name);
  });
}

// Finds the first child of that name; later ones with the same name can be reached only by index.
// No match is S_FALSE with index -1 and no error record, so SUCCEEDED alone does not tell that the
// child exists.
HRESULT XMLSerializeData::FindElement(BSTR name, LONG* index) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!index) return E_POINTER;
    *index = -1;
    std::wstring n = BstrText(name);
    for (size_t i = 0; i < m_element->children.size(); ++i)
      if (m_element->children[i]->name == n) {
        *index = static_cast<LONG>(i);
        return S_OK;
      }
    return S_FALSE;
  });
}

// A child holds either an XML Schema type or an object type. The schema type comes first and
// brings its fixed namespace with it; otherwise the recorded name and namespace are returned.
HRESULT XMLSerializeData::GetElementType(LONG index, BSTR* typeName, BSTR* typeNamespace) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!typeName || !typeNamespace) return E_POINTER;
    *typeName = *typeNamespace = nullptr;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    bool xsd = !child->xsdType.empty();
    HRESULT hr = MakeBstr(xsd ? child->xsdType : child->typeName, typeName);
    if (SUCCEEDED(hr) && FAILED(hr = MakeBstr(xsd ? std::wstring(c_xml_ns_xsd) : child->typeNs, typeNamespace))) {
      // Both strings or neither: the first is freed when the second can't be made.
      SysFreeString(*typeName);
      *typeName = nullptr;
    }
    return hr;
  });
}

HRESULT XMLSerializeData::ReadStringElement(LONG index, BSTR* value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    // The string is made in a local, so the caller's variable is written only on success.
    BSTR text = nullptr;
    if (HRESULT hr = MakeBstr(child->text, &text); FAILED(hr)) return hr;
    *value = text;
    return S_OK;
  });
}

// Shared by the typed element readers: it finds the child by index and lets parse turn its text
// into the value. Text that doesn't fit the type is E_INVALIDARG with a message, distinct from the
// one for a bad index.
template <class T, class Parse>
HRESULT XMLSerializeData::ParseChild(LONG index, T* value, Parse parse) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    return parse(child->text, value) ? S_OK : Fail(E_INVALIDARG, c_msgBadValue);
  });
}

HRESULT XMLSerializeData::ReadBooleanElement(LONG index, VARIANT_BOOL* value) {
  return ParseChild(index, value, ParseBoolean);
}
HRESULT XMLSerializeData::ReadByteElement(LONG index, BYTE* value) { return ParseChild(index, value, ParseWhole<BYTE>); }
HRESULT XMLSerializeData::ReadShortElement(LONG index, SHORT* value) {
  return ParseChild(index, value, ParseWhole<SHORT>);
}
HRESULT XMLSerializeData::ReadIntegerElement(LONG index, LONG* value) {
  return ParseChild(index, value, ParseWhole<LONG>);
}
HRESULT XMLSerializeData::ReadFloatElement(LONG index, FLOAT* value) { return ParseChild(index, value, ParseFloat); }
HRESULT XMLSerializeData::ReadDoubleElement(LONG index, double* value) { return ParseChild(index, value, ParseDouble); }
// DATE and double are the same C++ type, and WriteDateElement writes the bare number, so the
// double reader undoes it exactly.
HRESULT XMLSerializeData::ReadDateElement(LONG index, DATE* value) { return ReadDoubleElement(index, value); }

// The caller's namespace and type name are what it expects to find; CreateFrom uses them only for
// a child that records no type of its own. The new object reads with the same shared context, one
// level deeper.
HRESULT XMLSerializeData::ReadObjectElement(LONG index, BSTR ns, BSTR typeName, IUnknown** object) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    return CreateFrom(m_context, child, m_depth + 1, BstrText(ns), BstrText(typeName), object, this,
                      IID_IXMLSerializeData);
  });
}

HRESULT XMLSerializeData::ReadBinaryElement(LONG index, SAFEARRAY** value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    std::vector<BYTE> bytes;
    if (!Base64Decode(child->text, bytes)) return Fail(E_INVALIDARG, c_msgBadValue);
    // The array is built in a local first, so a failed decode or allocation leaves the caller's
    // variable as it was.
    SAFEARRAY* array = nullptr;
    if (HRESULT hr = SafeArrayFromBytes(bytes, &array); FAILED(hr)) return hr;
    *value = array;
    return S_OK;
  });
}

HRESULT XMLSerializeData::ReadVariantElement(LONG index, VARIANT* value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    DataElement* child = nullptr;
    if (HRESULT hr = Child(index, &child); FAILED(hr)) return hr;
    // A child without a schema type is read as a string, also when it carries an object's type:
    // only xsdType is looked at.
    HRESULT hr = VariantFromText(child->text, child->xsdType.empty() ? L"string" : child->xsdType, value);
    return hr == E_INVALIDARG ? Fail(hr, c_msgBadValue) : hr;
  });
}

// Every value written as text ends up here. The checks come before anything is built, so a refused
// value leaves both the element and the shared count as they were. xsdType may be null, and Emit
// then writes the value without a type attribute.
HRESULT XMLSerializeData::AddChild(BSTR name, std::wstring text, const wchar_t* xsdType) {
  if (!m_writing) return Fail(E_FAIL, c_msgWriterState);
  std::wstring n = BstrText(name);
  // Limits of a document read: what could not be read back is refused here already.
  if (n.size() > c_maxNameChars || m_context->elements >= c_maxElements ||
      Utf8Length(text.data(), text.size()) > c_maxTextBytes)
    return Fail(E_INVALIDARG, c_msgLimit);
  if (!IsNCName(n)) return Fail(E_INVALIDARG, c_msgBadName);
  // Characters that XML can't hold are refused now, while the object that wrote them is still
  // running and can see the failure.
  if (!IsXmlText(text.data(), text.size())) return Fail(E_INVALIDARG, c_msgBadText);
  // Made whole before it is linked in: what throws (under the callers' guard) changes nothing.
  auto child = std::make_unique<DataElement>();
  child->name = std::move(n);
  child->text = std::move(text);
  if (xsdType) child->xsdType = xsdType;
  m_element->children.push_back(std::move(child));
  // Counted after push_back, so an exception there can't leave the count ahead of the tree. The
  // count belongs to the context and thus covers the whole document, not just this element.
  ++m_context->elements;
  return S_OK;
}

// This and the next writers pass a function that makes the text, not the finished text, so the
// conversion runs inside AddValue and not in the unguarded caller.
HRESULT XMLSerializeData::WriteStringElement(BSTR name, BSTR value) {
  return AddValue(name, [&] { return BstrText(value); });
}
HRESULT XMLSerializeData::WriteBooleanElement(BSTR name, VARIANT_BOOL value) {
  return AddValue(name, [&] { return FormatBoolean(value); });
}
HRESULT XMLSerializeData::WriteByteElement(BSTR name, BYTE value) {
  return AddValue(name, [&] { return FormatInteger(value); });
}
HRESULT XMLSerializeData::WriteShortElement(BSTR name, SHORT value) {
  return AddValue(name, [&] { return FormatInteger(value); });
}
HRESULT XMLSerializeData::WriteIntegerElement(BSTR name, LONG value) {
  return AddValue(name, [&] { return FormatInteger(value); });
}
// The float has its own formatter. Widened to double, 0.1f is 0.10000000149011612, and
// FormatDouble would be given that value with its extra digits.
HRESULT XMLSerializeData::WriteFloatElement(BSTR name, FLOAT value) {
  return AddValue(name, [&] { return FormatFloat(value); });
}
HRESULT XMLSerializeData::WriteDoubleElement(BSTR name, double value) {
  return AddValue(name, [&] { return FormatDouble(value); });
}
// Written as the plain day count of a DATE, not as calendar text; ReadDateElement and the reader's
// ReadDate expect just that.
HRESULT XMLSerializeData::WriteDateElement(BSTR name, DATE value) {
  return AddValue(name, [&] { return FormatDouble(value); });
}

// Serializes the nested object into a new child, which is linked in only after the object has
// succeeded. The nested object adds its own children through its own data object, and each of them
// is counted there, so only the one element for the object itself is counted here.
HRESULT XMLSerializeData::WriteObjectElement(BSTR name, IUnknown* object) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!m_writing) return Fail(E_FAIL, c_msgWriterState);
    std::wstring n = BstrText(name);
    if (n.size() > c_maxNameChars || m_context->elements >= c_maxElements) return Fail(E_INVALIDARG, c_msgLimit);
    if (!IsNCName(n)) return Fail(E_INVALIDARG, c_msgBadName);
    // A graph that contains itself would recurse without end: depth is bounded as in reading.
    if (m_depth + 1 >= c_maxDepth) return Fail(E_INVALIDARG, c_msgTooDeep);
    auto child = std::make_unique<DataElement>();
    child->name = std::move(n);
    // Marks the child as an object, which makes Emit write its type, or its nil mark, as
    // attributes.
    child->object = true;
    if (!object) {
      // A null object still gets its element, written with xsi:nil="true". On reading, CreateFrom
      // turns that back into a null object with S_OK, so null survives the round trip.
      child->nil = true;
    } else {
      HRESULT hr = SerializeInto(m_context, child.get(), m_depth + 1, object, this, IID_IXMLSerializeData);
      if (FAILED(hr)) return hr;
    }
    m_element->children.push_back(std::move(child));
    ++m_context->elements;
    return S_OK;
  });
}

// The array comes by double pointer but is only read: its bytes are copied out, and it remains the
// caller's. A null array is refused, not written as an empty value.
HRESULT XMLSerializeData::WriteBinaryElement(BSTR name, SAFEARRAY** value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value || !*value) return E_POINTER;
    std::vector<BYTE> bytes;
    HRESULT hr = BytesFromSafeArray(*value, bytes);
    if (FAILED(hr)) return Fail(hr, c_msgBadValue);
    return AddChild(name, Base64Encode(bytes.data(), bytes.size()));
  });
}

HRESULT XMLSerializeData::WriteVariantElement(BSTR name, VARIANT* value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    std::wstring text, type;
    if (FAILED(VariantToText(*value, text, type))) return Fail(E_INVALIDARG, c_msgBadValue);
    // A variant that yields no type name is written without a type attribute, and
    // ReadVariantElement will take it for a string.
    return AddChild(name, std::move(text), type.empty() ? nullptr : type.c_str());
  });
}

// Flags live in the shared context: one set by an object is seen by every object handled after it
// in the same run, not only by its own children. MakeContext may have filled some in already from
// the caller's properties.
HRESULT XMLSerializeData::SetSerializeFlag(BSTR flag, VARIANT_BOOL value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    m_context->flags[BstrText(flag)] = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

// A flag nobody has set reads as VARIANT_FALSE with S_OK, so unset and false can't be told apart.
HRESULT XMLSerializeData::GetSerializeFlag(BSTR flag, VARIANT_BOOL* value) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    auto it = m_context->flags.find(BstrText(flag));
    *value = it == m_context->flags.end() ? VARIANT_FALSE : it->second;
    return S_OK;
  });
}

HRESULT XMLSerializeData::GetDocumentNamespace(BSTR* ns) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!ns) return E_POINTER;
    return MakeBstr(m_context->documentNamespace, ns);
  });
}

// Lets an object fill one element. The reporter is whichever object the caller is working through,
// and its error record carries the message under iid. Nothing is undone on failure: the callers
// keep the element unlinked until success.
HRESULT XMLSerializeData::SerializeInto(const std::shared_ptr<DataContext>& context, DataElement* element, int depth,
                                        IUnknown* object, UnknownErrorBase* reporter, REFIID iid) {
  ComPtr<IXMLSerialize> serialize;
  if (FAILED(serialize.QueryFrom(object))) return reporter->Error(E_NOINTERFACE, c_msgNotSerializable, 0, iid);
  auto* data = new (std::nothrow) XMLSerializeData(context, element, true, depth);
  if (!data) return E_OUTOFMEMORY;
  // The construction's reference is held across the call and released right after it. The object's
  // own failure code is passed on unchanged, with no message put over it.
  HRESULT hr = serialize->Serialize(data);
  data->Release();
  if (FAILED(hr)) return hr;
  // A type without a namespace is taken to be in the document's namespace.
  if (!element->typeName.empty() && element->typeNs.empty()) element->typeNs = context->documentNamespace;
  return S_OK;
}

// The counterpart of SerializeInto: picks the type, creates the object and lets it read itself
// from the element. Its steps run from cheap to costly, and *object is set only after Deserialize
// has succeeded.
HRESULT XMLSerializeData::CreateFrom(const std::shared_ptr<DataContext>& context, DataElement* element, int depth,
                                     const std::wstring& declaredNs, const std::wstring& declaredType,
                                     IUnknown** object, UnknownErrorBase* reporter, REFIID iid) {
  *object = nullptr;
  // Tested before the type is looked up, because a nil element needs no type at all.
  if (element->nil) return S_OK;
  if (depth >= c_maxDepth) return reporter->Error(E_INVALIDARG, c_msgTooDeep, 0, iid);
  // The recorded type decides; the declared one (maybe a base type) only stands in for none.
  const std::wstring& typeName = element->typeName.empty() ? declaredType : element->typeName;
  // Name and namespace come from the same source. A recorded name is never paired with the
  // declared namespace: with a declared base type A and a recorded type B, B is looked up in B's
  // own recorded namespace.
  const std::wstring& typeNs = element->typeName.empty() ? declaredNs : element->typeNs;
  CLSID clsid;
  if (typeName.empty() || FAILED(VxXmlLookupType(typeNs.c_str(), typeName.c_str(), &clsid)))
    return reporter->Error(REGDB_E_CLASSNOTREG, c_msgUnknownType, 0, iid);
  ComPtr<IUnknown> created;
  // Created as IUnknown and asked for IXMLSerialize afterwards, so a class that can be created but
  // not serialized gets its own message. When Deserialize fails, the smart pointer releases the
  // half-read object.
  HRESULT hr = ObCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, created.VoidAddress());
  if (FAILED(hr)) return hr;
  ComPtr<IXMLSerialize> serialize;
  if (FAILED(serialize.QueryFrom(created.Get()))) return reporter->Error(E_NOINTERFACE, c_msgNotSerializable, 0, iid);
  auto* data = new (std::nothrow) XMLSerializeData(context, element, false, depth);
  if (!data) return E_OUTOFMEMORY;
  hr = serialize->Deserialize(data);
  data->Release();
  if (FAILED(hr)) return hr;
  *object = created.Detach();
  return S_OK;
}

// ---- Point arrays as values -----------------------------------------------------------------

HRESULT XMLSerializeData::WritePointValues(BSTR name, const XmlPointValue* points, size_t count) {
  // Stores a point array in compact form: the child carries the points as values and has no child
  // elements. Emit expands them one by one while writing, so a large array never exists as a full
  // tree of elements.
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    if (!m_writing) return Fail(E_FAIL, c_msgWriterState);
    if (count > 0 && !points) return E_POINTER;
    std::wstring n = BstrText(name);
    if (n.size() > c_maxNameChars || m_context->elements >= c_maxElements) return Fail(E_INVALIDARG, c_msgLimit);
    if (!IsNCName(n)) return Fail(E_INVALIDARG, c_msgBadName);
    // The array and its points sit one and two levels below this element, as objects would.
    if (m_depth + 2 >= c_maxDepth) return Fail(E_INVALIDARG, c_msgTooDeep);
    // The count is what the expanded form will have: one for the array, three per point (the
    // point, X and Y), and one for each of M, Z and ID present. Two points of which one has Z give
    // 1 + 3 + 4 = 8.
    size_t elements = 1;
    for (size_t i = 0; i < count; ++i) {
      const XmlPointValue& p = points[i];
      elements += 3 + (p.hasM ? 1 : 0) + (p.hasZ ? 1 : 0) + (p.hasID ? 1 : 0);
    }
    // The earlier test that the count is below the limit keeps this unsigned subtraction from
    // wrapping round.
    if (elements > c_maxElements - m_context->elements) return Fail(E_INVALIDARG, c_msgLimit);
    // Made whole before it is linked in, as an object's element is.
    auto array = std::make_unique<DataElement>();
    array->name = std::move(n);
    array->object = true;
    array->typeName = c_xml_type_ArrayOfPoint;
    array->typeNs = c_xml_ns_kova;
    // The points are copied, so the caller's array is needed only during this call. With count 0
    // the pointer may be null and the array element is simply empty.
    array->points.assign(points, points + count);
    m_element->children.push_back(std::move(array));
    m_context->elements += elements;
    return S_OK;
  });
}

// A short cut for arrays of plain X/Y points that creates no point objects. S_FALSE means the
// content is not of that shape; the caller must then read the child as an object and ignore what
// is in points, which may already hold the points before the odd one.
HRESULT XMLSerializeData::ReadPointXYs(LONG index, std::vector<WKSPoint>& points) {
  return vxGuard(this, IID_IXMLSerializeData, [&]() -> HRESULT {
    points.clear();
    DataElement* array = nullptr;
    if (HRESULT hr = Child(index, &array); FAILED(hr)) return hr;
    // Only what the point array would read as points of the element form: anything else goes
    // the objects' way, which decides about it and reports it.
    // The points' namespace is asked about once, not for every point that repeats it.
    const std::wstring* knownNs = nullptr;
    // True for an element that has the given type in one of the library's namespaces. The first
    // namespace accepted is remembered by a pointer into the tree, which is not changed here, and
    // later points need only a string comparison.
    auto libraryType = [&knownNs](const DataElement& e, const wchar_t* type) {
      if (!e.xsdType.empty() || e.nil || e.typeName != type) return false;
      if (knownNs && e.typeNs == *knownNs) return true;
      if (!VxXmlIsLibraryNamespace(e.typeNs.c_str())) return false;
      knownNs = &e.typeNs;
      return true;
    };
    // The array itself may lack a type, but each point must carry one. The depth test is the same
    // as in writing, so an array too deep for points goes the objects' way and is refused there.
    if (m_depth + 2 >= c_maxDepth || array->nil || !array->xsdType.empty() ||
        !(array->typeName.empty() || libraryType(*array, c_xml_type_ArrayOfPoint)))
      return S_FALSE;
    points.reserve(array->children.size());
    for (const auto& point : array->children) {
      // Exactly X and then Y: a point that also has M, Z or ID, or has them in another order, is
      // left to the objects.
      if (!libraryType(*point, c_xml_type_PointN) || point->children.size() != 2 ||
          point->children[0]->name != c_xml_element_X || point->children[1]->name != c_xml_element_Y)
        return S_FALSE;
      WKSPoint xy{};
      // A bad number is not reported here; the objects' way meets the same text again.
      if (!ParseDouble(point->children[0]->text, &xy.X) || !ParseDouble(point->children[1]->text, &xy.Y)) return S_FALSE;
      points.push_back(xy);
    }
    return S_OK;
  });
}

// Fills a point element from a value, reusing the one passed in. An empty name marks a fresh
// element, so the name and type are set for the first point only and stay for the rest.
void PointElement(const XmlPointValue& value, DataElement& point) {
  if (point.name.empty()) {
    point.name = c_xml_type_Point;
    point.object = true;
    point.typeName = c_xml_type_PointN;
    point.typeNs = c_xml_ns_kova;
  }
  const size_t count = 2 + (value.hasM ? 1 : 0) + (value.hasZ ? 1 : 0) + (value.hasID ? 1 : 0);
  // Cuts surplus children but never grows the vector, as resize would add null pointers; the loop
  // below adds real elements. After an X, Y, Z point, an X, Y point drops the third child.
  point.children.resize(std::min(point.children.size(), count));
  while (point.children.size() < count) point.children.push_back(std::make_unique<DataElement>());
  size_t next = 0;
  // Overwrites the next child in line, so a child that was M for the last point can become Z for
  // this one. The calls below must match the count above, or next would run past the end.
  auto set = [&](const wchar_t* name, std::wstring text) {
    DataElement& child = *point.children[next++];
    child.name = name;
    child.text = std::move(text);
  };
  set(c_xml_element_X, FormatDouble(value.x));
  set(c_xml_element_Y, FormatDouble(value.y));
  if (value.hasM) set(c_xml_element_M, FormatDouble(value.m));
  if (value.hasZ) set(c_xml_element_Z, FormatDouble(value.z));
  if (value.hasID) set(c_xml_element_ID, FormatInteger(value.id));
}

// ---- XMLSerializer ---------------------------------------------------------------------

namespace {

// Called by guarded methods only: what throws there is reported by their guard.
HRESULT MakeContext(IPropertySet* properties, const std::wstring& elementNs, std::shared_ptr<DataContext>& out) {
  // Built in a local and handed out at the end, so a failing property leaves the caller's context
  // pointer unset. The library's default namespace applies unless the element's own namespace is
  // one of the library's; a property may still replace it.
  auto context = std::make_shared<DataContext>();
  context->documentNamespace = VxXmlIsLibraryNamespace(elementNs.c_str()) ? elementNs : std::wstring(c_xml_ns_kova);
  if (properties) {
    LONG count = 0;
    HRESULT hr = properties->GetCount(&count);
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < count; ++i) {
      BString name;
      if (FAILED(hr = properties->GetPropertyName(i, name.Address()))) return hr;
      VARIANT value;
      VariantInit(&value);
      // Clears the variant at the end of each pass and on the early return as well. It has to be
      // initialised before GetProperty, since a failing call may leave it untouched.
      struct Clear {
        VARIANT& v;
        ~Clear() { VariantClear(&v); }
      } clear{value};
      if (FAILED(hr = properties->GetProperty(name.Get(), &value))) return hr;
      // Any boolean property becomes a flag under its own name. Of the strings only the document
      // namespace is used, and only when not empty; properties of other types are passed over
      // without an error.
      if (V_VT(&value) == VT_BOOL) {
        context->flags[BstrText(name.Get())] = V_BOOL(&value) ? VARIANT_TRUE : VARIANT_FALSE;
      } else if (V_VT(&value) == VT_BSTR && BstrText(name.Get()) == BstrText(c_bstr_xml_property_DocumentNamespace) &&
                 SysStringLen(V_BSTR(&value)) > 0) {
        context->documentNamespace = BstrText(V_BSTR(&value));
      }
    }
  }
  out = std::move(context);
  return S_OK;
}

// A prefix for a namespace at the writer's position: the one in scope, one this element
// declares already, or a new declaration on this element.
HRESULT PrefixFor(IXMLWriter* writer, XMLNamespaces* declared, const std::wstring& uri, const std::wstring& preferred,
                  std::wstring& prefix) {
  // Namespaces in scope at the writer are asked for first. Those in declared belong to an element
  // not yet started, so the writer doesn't know them and they are searched separately.
  BString ns(uri.c_str());
  BString found;
  if (SUCCEEDED(writer->GetNamespacePrefix(ns.Get(), found.Address())) && found.Length() > 0) {
    prefix = BstrText(found.Get());
    return S_OK;
  }
  for (const auto& d : declared->entries)
    if (d.second == uri && !d.first.empty()) {
      prefix = d.first;
      return S_OK;
    }
  // Tries the preferred prefix, then numbered ones: with "vx" taken the next are "vx1" and "vx2".
  // A prefix is taken if this element declares it or the writer has it bound, to whatever
  // namespace, so an outer binding is never hidden. A failing GetNamespaceURI is the sign of a
  // free one.
  std::wstring candidate = preferred;
  for (unsigned n = 1;; ++n) {
    bool taken = false;
    for (const auto& d : declared->entries) taken = taken || d.first == candidate;
    BString p(candidate.c_str()), bound;
    if (!taken && FAILED(writer->GetNamespaceURI(p.Get(), bound.Address()))) break;
    candidate = preferred + std::to_wstring(n);
  }
  BString p(candidate.c_str());
  // Recorded only in the list; the declaration reaches the document when the list is passed to
  // StartElement.
  if (HRESULT hr = declared->AddNamespace(p.Get(), ns.Get()); FAILED(hr)) return hr;
  prefix = candidate;
  return S_OK;
}

// Writes one element with everything below it. All prefixes must be settled before StartElement,
// because declarations and attributes are handed over with the start tag and can't be added later.
HRESULT Emit(IXMLWriter* writer, const DataElement& element) {
  ComPtr<XMLAttributes> attributes;
  ComPtr<XMLNamespaces> namespaces;
  attributes.Attach(new (std::nothrow) XMLAttributes(nullptr));
  namespaces.Attach(new (std::nothrow) XMLNamespaces(nullptr));
  if (!attributes || !namespaces) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  std::wstring prefix;
  // The prefix itself is not used for the element's name: the call makes sure that the namespace
  // is declared, and StartElement is given the namespace.
  if (!element.ns.empty() && FAILED(hr = PrefixFor(writer, namespaces.Get(), element.ns, L"vx", prefix))) return hr;
  // Plain values without a schema type skip this block and are written bare, with no type
  // attribute.
  if (element.object || !element.xsdType.empty()) {
    std::wstring xsi;
    if (FAILED(hr = PrefixFor(writer, namespaces.Get(), c_xml_ns_xsi, L"xsi", xsi))) return hr;
    BString xsiNs(c_xml_ns_xsi);
    std::wstring type;
    if (!element.xsdType.empty()) {
      // The type's prefix stands inside an attribute's text, where the writer can't see that it is
      // needed. It is therefore declared here, giving text such as "xs:int".
      if (FAILED(hr = PrefixFor(writer, namespaces.Get(), c_xml_ns_xsd, L"xs", prefix))) return hr;
      type = prefix + L":" + element.xsdType;
    } else if (!element.typeName.empty()) {
      if (element.typeNs.empty()) {
        type = element.typeName;
      } else {
        if (FAILED(hr = PrefixFor(writer, namespaces.Get(), element.typeNs, L"vx", prefix))) return hr;
        type = prefix + L":" + element.typeName;
      }
    }
    if (!type.empty()) {
      BString t(type.c_str());
      if (FAILED(hr = attributes->AddAttribute(BString(L"type").Get(), xsiNs.Get(), t.Get()))) return hr;
    }
    if (element.nil && FAILED(hr = attributes->AddAttribute(BString(L"nil").Get(), xsiNs.Get(), BString(L"true").Get())))
      return hr;
  }
  BString name(element.name.c_str()), ns(element.ns.c_str());
  if (FAILED(hr = writer->StartElement(name.Get(), ns.Get(), attributes.Get(), namespaces.Get(), 0))) return hr;
  // Text goes before the children, whatever their order was in a document read earlier.
  if (!element.text.empty()) {
    BString text(element.text.c_str());
    if (FAILED(hr = writer->WriteText(text.Get()))) return hr;
  }
  for (const auto& child : element.children)
    if (FAILED(hr = Emit(writer, *child))) return hr;
  // One element serves for all points: PointElement refills it each time, so its children are
  // mostly allocated once and not for every point.
  DataElement point;
  for (const XmlPointValue& value : element.points) {
    PointElement(value, point);
    if (FAILED(hr = Emit(writer, point))) return hr;
  }
  // Reached only when all content was written. After a failure the element stays open in the
  // writer.
  return writer->EndElement();
}

// Copies the reader's current element and everything below it; the reader is back on that
// element afterwards, also after a failure.
HRESULT CopyFrom(IXMLReader* reader, DataElement& element, int depth, size_t& count) {
  // The top element has depth 0, so a limit of n allows the levels 0 to n - 1. The count is passed
  // by reference and runs over the whole tree. Both limits give E_INVALIDARG, which ReadObject
  // turns into the message about limits.
  if (depth >= c_maxDepth) return E_INVALIDARG;
  if (++count > c_maxElements) return E_INVALIDARG;
  BString local, ns, typeName, typeNs, nil, text;
  HRESULT hr;
  // The namespace is kept only for the top element, as CopyNode keeps it.
  if (FAILED(hr = reader->GetLocalName(local.Address())) ||
      (depth == 0 && FAILED(hr = reader->GetNamespaceURI(ns.Address()))) ||
      FAILED(hr = reader->GetTypeAttribute(typeName.Address(), typeNs.Address())) ||
      FAILED(hr = reader->GetAttribute(BString(L"nil").Get(), BString(c_xml_ns_xsi).Get(), nil.Address())) ||
      FAILED(hr = reader->ReadText(text.Address())))
    return hr;
  element.name = BstrText(local.Get());
  if (depth == 0) element.ns = BstrText(ns.Get());
  // A schema type and an object type go into separate fields, because the readers of values look
  // at xsdType and CreateFrom at typeName.
  if (BstrText(typeNs.Get()) == c_xml_ns_xsd) {
    element.xsdType = BstrText(typeName.Get());
  } else {
    element.typeName = BstrText(typeName.Get());
    element.typeNs = BstrText(typeNs.Get());
  }
  std::wstring nilText = BstrText(nil.Get());
  // Both spellings of true in XML Schema count. An absent attribute came back as S_FALSE with no
  // string and so is not nil.
  element.nil = nilText == L"true" || nilText == L"1";
  element.text = BstrText(text.Get());
  // Asked before OpenElement, whose E_FAIL for an element without children would look like a real
  // failure.
  VARIANT_BOOL children = VARIANT_FALSE;
  if (FAILED(hr = reader->HasChildren(&children))) return hr;
  if (!children) return S_OK;
  if (FAILED(hr = reader->OpenElement())) return hr;
  for (;;) {
    auto child = std::make_unique<DataElement>();
    hr = CopyFrom(reader, *child, depth + 1, count);
    if (FAILED(hr)) break;
    element.children.push_back(std::move(child));
    VARIANT_BOOL last = VARIANT_TRUE;
    // NextSibling answers E_FAIL at the end of the row, so the loop stops on IsLastChild before
    // moving; a failure of NextSibling is then a real one.
    if (FAILED(hr = reader->IsLastChild(&last)) || last) break;
    if (FAILED(hr = reader->NextSibling())) break;
  }
  // Runs after a failure too. Each level closes only what it opened itself, which brings the
  // reader back step by step to where the copy began. The first failure is the one returned, ahead
  // of any from closing.
  HRESULT closed = reader->CloseElement();
  return FAILED(hr) ? hr : closed;
}

// CopyFrom over a document loaded whole, read in place from its tree: the same element, with
// no reader call or text copy between. A tree handed over (not const) gives its texts up and
// each element goes as soon as it is copied, while still in cache.
template <class Node>
HRESULT CopyNode(Node& node, DataElement& element, int depth, size_t& count) {
  // The same limits and results as in CopyFrom, so callers can't tell which way a tree was copied.
  if (depth >= c_maxDepth) return E_INVALIDARG;
  if (++count > c_maxElements) return E_INVALIDARG;
  element.name = node.localName.str();
  // Only the outermost element's namespace is ever asked for; a copy on every element of a
  // large document would cost an allocation each.
  if (depth == 0) element.ns = node.ns.str();
  // Name and namespace are looked at in place, without strings made for them; the assignments
  // below make the copies the element keeps.
  std::wstring_view typeName;
  const std::wstring* typeNs = nullptr;
  if (node.TypeAttribute(typeName, typeNs)) {
    if (*typeNs == c_xml_ns_xsd) {
      element.xsdType = typeName;
    } else {
      element.typeName = typeName;
      element.typeNs = *typeNs;
    }
  }
  const XmlAttribute* nil = node.FindAttribute(L"nil", c_xml_ns_xsi);
  element.nil = nil && (nil->value == L"true" || nil->value == L"1");
  // Constness of the node decides: a const tree belongs to a reader still in use and is copied,
  // any other is emptied as the copy goes on.
  constexpr bool c_taken = !std::is_const_v<Node>;
  if constexpr (c_taken) {
    element.text = std::move(node.text);
  } else {
    element.text = node.text;
  }
  element.children.reserve(node.children.size());
  for (auto& child : node.children) {
    auto copy = std::make_unique<DataElement>();
    // unique_ptr does not pass constness on: the child is read as its parent is.
    if (HRESULT hr = CopyNode(static_cast<Node&>(*child), *copy, depth + 1, count); FAILED(hr)) return hr;
    element.children.push_back(std::move(copy));
    // Frees each source element once its copy is linked in, so the two trees don't both exist in
    // full. Null pointers stay behind in the list, and the source is unusable afterwards, after a
    // failure as well.
    if constexpr (c_taken) child.reset();
  }
  return S_OK;
}

// The reader's current element as a tree: in place when the framework's reader holds the
// document whole, else through the reader's methods.
HRESULT CopyTree(IXMLReader* reader, DataElement& element, size_t& count) {
  // The pointer is const, which selects the copying form of CopyNode: the reader's tree and cursor
  // stay as they are. Readers of another class, and those that return no loaded element, are
  // walked through the interface.
  if (auto* own = dynamic_cast<XMLReader*>(reader))
    if (const XmlNode* node = own->LoadedCurrent()) return CopyNode(*node, element, 0, count);
  return CopyFrom(reader, element, 0, count);
}

}  // namespace

HRESULT XMLSerializer::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLSerializer>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

// Collects the object into a tree under a root of its own and then writes that tree. The object
// never gets hold of the writer. An error from Emit, unlike one from Serialize, can leave part of
// the element written.
HRESULT XMLSerializer::WriteObject(IXMLWriter* writer, IPropertySet* properties, BSTR name, BSTR ns,
                                   IUnknown* object) {
  return vxGuardRecord(this, IID_IXMLSerializer, [&]() -> HRESULT {
    if (!writer || !object) return E_POINTER;
    std::wstring elementName = BstrText(name), elementNs = BstrText(ns);
    if (!IsNCName(elementName)) return Fail(E_INVALIDARG, c_msgBadName);
    std::shared_ptr<DataContext> context;
    HRESULT hr = MakeContext(properties, elementNs, context);
    if (FAILED(hr)) return hr;
    DataElement root;
    root.name = std::move(elementName);
    root.ns = std::move(elementNs);
    root.object = true;
    // The whole object is collected first: a failing Serialize leaves the writer untouched.
    if (FAILED(hr = XMLSerializeData::SerializeInto(context, &root, 0, object, this, IID_IXMLSerializer))) return hr;
    return Emit(writer, root);
  });
}

// Copies the reader's current element, checks its name and creates the object from the copy. The
// reader stays on that element, so going on to the next one is up to the caller.
HRESULT XMLSerializer::ReadObject(IXMLReader* reader, IPropertySet* properties, BSTR name, BSTR ns,
                                  IUnknown** object) {
  return vxGuardRecord(this, IID_IXMLSerializer, [&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!reader) return E_POINTER;
    DataElement root;
    size_t count = 0;
    HRESULT hr = CopyTree(reader, root, count);
    if (hr == E_INVALIDARG) return Fail(hr, c_msgLimit);
    if (FAILED(hr)) return hr;
    std::wstring expectedName = BstrText(name), expectedNs = BstrText(ns);
    // An empty expected name or namespace matches anything; ReadDocument uses this to accept any
    // root.
    if ((!expectedName.empty() && expectedName != root.name) || (!expectedNs.empty() && expectedNs != root.ns))
      return Fail(E_INVALIDARG, c_msgUnexpectedElement);
    std::shared_ptr<DataContext> context;
    if (FAILED(hr = MakeContext(properties, root.typeNs, context))) return hr;
    // No declared type is passed for the top element, so it must record its own or be nil;
    // otherwise the unknown type is reported.
    return XMLSerializeData::CreateFrom(context, &root, 0, L"", L"", object, this, IID_IXMLSerializer);
  });
}

// Runs a writer of its own through declaration, object and saving, each step only if the one
// before succeeded. The out string stays null when the object can't be written.
HRESULT XMLSerializer::WriteDocument(IPropertySet* properties, BSTR name, BSTR ns, IUnknown* object, BSTR* document) {
  return vxGuardRecord(this, IID_IXMLSerializer, [&]() -> HRESULT {
    if (!document) return E_POINTER;
    *document = nullptr;
    ComPtr<XMLWriter> writer;
    writer.Attach(new (std::nothrow) XMLWriter(nullptr));
    if (!writer) return E_OUTOFMEMORY;
    HRESULT hr = writer->WriteXMLDeclaration();
    if (SUCCEEDED(hr)) hr = WriteObject(writer.Get(), properties, name, ns, object);
    if (SUCCEEDED(hr)) hr = writer->SaveToString(document);
    return hr;
  });
}

HRESULT XMLSerializer::ReadDocument(BSTR document, IPropertySet* properties, IUnknown** object) {
  return vxGuardRecord(this, IID_IXMLSerializer, [&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    ComPtr<XMLReader> reader;
    reader.Attach(new (std::nothrow) XMLReader(nullptr));
    if (!reader) return E_OUTOFMEMORY;
    HRESULT hr = reader->LoadFromString(document);
    if (FAILED(hr)) return hr;
    // A loaded reader stands on the root, so the whole document is read as one object.
    return ReadObject(reader.Get(), properties, nullptr, nullptr, object);
  });
}

// The limits come back as a bare E_INVALIDARG, as there is no object here to record a message. The
// element may then hold part of the copy.
HRESULT ReadDataElement(IXMLReader* reader, DataElement& element) {
  if (!reader) return E_POINTER;
  size_t count = 0;
  return CopyTree(reader, element, count);
}

// Like ReadDataElement, but takes the document away from a reader that can give it up, so texts
// are moved, not copied. The document is used up even if the copy fails; a reader that gives none
// is read in the usual way.
HRESULT TakeDataElement(IXMLReader* reader, DataElement& element) {
  if (!reader) return E_POINTER;
  if (auto* own = dynamic_cast<XMLReader*>(reader))
    if (std::unique_ptr<XmlNode> document = own->TakeDocument()) {
      size_t count = 0;
      return CopyNode(*document, element, 0, count);
    }
  return ReadDataElement(reader, element);
}

// The library's own writer may take the whole tree at once. S_FALSE means that it declined, and it
// must have written nothing then, because Emit starts the same element from the beginning. Any
// other result, failures included, is final.
HRESULT WriteDataElement(IXMLWriter* writer, const DataElement& element) {
  if (!writer) return E_POINTER;
  if (auto* own = dynamic_cast<XMLWriter*>(writer)) {
    const HRESULT hr = own->WriteWholeTree(element);
    if (hr != S_FALSE) return hr;
  }
  return Emit(writer, element);
}

// Goes through the interface for every writer, without offering the tree to WriteWholeTree.
HRESULT WriteDataElementByParts(IXMLWriter* writer, const DataElement& element) {
  if (!writer) return E_POINTER;
  return Emit(writer, element);
}

}  // namespace vxxml

// Another implementation of the interface gives S_FALSE with nothing written, and the caller then
// has to write the points as objects. FAILED doesn't catch this, so the result has to be compared
// with S_OK.
HRESULT VxXmlWritePointValues(IXMLSerializeData* data, BSTR name, const XmlPointValue* points, size_t count) {
  auto* own = dynamic_cast<vxxml::XMLSerializeData*>(data);
  return own ? own->WritePointValues(name, points, count) : S_FALSE;
}

HRESULT VxXmlReadPointXYs(IXMLSerializeData* data, LONG index, std::vector<WKSPoint>& points) {
  // Emptied before the cast, so points left over from an earlier call don't pass for a result when
  // S_FALSE comes back.
  points.clear();
  auto* own = dynamic_cast<vxxml::XMLSerializeData*>(data);
  return own ? own->ReadPointXYs(index, points) : S_FALSE;
}

}  // namespace KOVA

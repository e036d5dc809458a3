/*
 * Keeps ordered lists of interface pointers or relation pairs behind COM array interfaces and
 * writes them to streams and XML. The template holds the list, checks indexes and fixes the order
 * of steps; virtual hooks of the derived classes say how one element is copied in, released,
 * written and read. Load and Deserialize both go through ReadElements, which fills a buffer of its
 * own and takes it over only when every element was read. Relation pairs go to XML through one
 * small serializer object that the array owns and fills anew for each pair.
 */
#include "geometry/collections/GeometryArrays.h"

#include <cwctype>
#include <new>
#include <string>

#include "geometry/core/GeometryErrors.h"
#include "obcore/obcore.h"
#include "xml/GeometryXmlTypes.h"
#include "vexa/clsid.h"
#include "xml/xml.h"

namespace KOVA {

namespace {
// A null text becomes an empty BSTR, so a null result can only mean that the allocation failed.
// The array constructor relies on this when it tests all its names at once.
BSTR Copy(const wchar_t* text) { return SysAllocString(text ? text : L""); }
bool Empty(BSTR s) { return !s || SysStringLen(s) == 0; }

// Arrays saving on this thread right now, the caller's own save included.
thread_local int t_saveDepth = 0;

// Raises the thread's depth for as long as it lives, so each way out of Save, an early return or
// an exception included, lowers it again. Copying is deleted because a copy would lower the count
// without having raised it.
struct SaveNesting {
  SaveNesting() { ++t_saveDepth; }
  ~SaveNesting() { --t_saveDepth; }
  SaveNesting(const SaveNesting&) = delete;
  SaveNesting& operator=(const SaveNesting&) = delete;
};
}  // namespace

// Every number gets a namespace: 0 and negative versions fall in with 1, and anything above 3
// falls in with 3, so 7 answers c_xml_ns_kova_93.
const wchar_t* VxNamespaceOfVersion(LONG version) {
  if (version <= 1) return c_xml_ns_kova_90;
  if (version == 2) return c_xml_ns_kova_92;
  return c_xml_ns_kova_93;
}

// ---- The template ------------------------------------------------------------------------

template <class I, class T, class C, class A>
XMLArray<I, T, C, A>::XMLArray(IUnknown* outer, const wchar_t* elementType, const wchar_t* elementName,
                               const wchar_t* arrayNamespace, const wchar_t* elementNamespace, LONG minimumVersion)
    : Unknown(outer), m_minimumVersion(minimumVersion) {
  // SysAllocString reports a failure by returning null and does not throw, so these calls can
  // stand before the try block; their results are checked together further down.
  m_elementType = Copy(elementType);
  m_elementNamespace = Copy(elementNamespace);
  // Without a namespace of its own the array takes that of its elements, and without an element
  // name the elements are called after their type. PointArray passes null for both and so uses
  // c_xml_ns_kova and c_xml_type_Point.
  m_arrayNamespace = Copy(arrayNamespace ? arrayNamespace : elementNamespace);
  m_elementName = Copy(elementName ? elementName : elementType);
  try {
    std::wstring type = L"ArrayOf";
    std::wstring element = elementType ? elementType : L"";
    // Only the array's type name gets the raised first letter: an element type "point" gives
    // "ArrayOfPoint", while m_elementType keeps its own spelling. The test for an empty text
    // guards the access to the first character.
    if (!element.empty()) element[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(element[0])));
    m_typeName = SysAllocString((type + element).c_str());
    // An array without its names would write documents nobody reads: no names, no array.
    if (!m_typeName || !m_elementType || !m_elementNamespace || !m_arrayNamespace || !m_elementName)
      throw std::bad_alloc();
  } catch (...) {
    FreeNames();  // a constructor that throws runs no destructor
    throw;
  }
}

template <class I, class T, class C, class A>
XMLArray<I, T, C, A>::~XMLArray() {
  // Object elements were released by the derived part; value elements need nothing.
  FreeNames();
}

template <class I, class T, class C, class A>
void XMLArray<I, T, C, A>::FreeNames() {
  for (BSTR* name : {&m_typeName, &m_arrayNamespace, &m_elementType, &m_elementNamespace, &m_elementName}) {
    // SysFreeString accepts null, so this also works on a constructor that failed halfway through
    // its names. Setting each name to null makes a second call harmless.
    SysFreeString(*name);
    *name = nullptr;
  }
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Anything but S_OK sends the question on to the base class. IPersist is listed beside
  // IPersistStream because a query compares exact identifiers and knows nothing of C++
  // inheritance.
  HRESULT hr = vxQueryInterfaces<I, IXMLSerialize, IPersistStream, IPersist, IDocumentVersionSupport,
                                 IXMLVersionSupport>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

template <class I, class T, class C, class A>
template <class ReadOne>
HRESULT XMLArray<I, T, C, A>::ReadElements(LONG count, HRESULT badCount, REFIID iid, ReadOne readOne) {
  // Only a negative count is refused here. A count of 0 skips the loop and ends with an empty
  // staged buffer, so reading an empty array empties this one.
  if (count < 0) return Error(badCount, L"The array holds a negative number of elements.", 0, iid);
  // A stored count is only a claim: reserve no more than a modest first block for it, and
  // let the elements that really follow grow the buffer.
  BaseArray<T> staged(0);
  // The staged elements may each hold a reference, which has to be given back by hand on every
  // path that does not hand the buffer over to m_elements.
  auto releaseStaged = [&] {
    for (LONG i = 0; i < staged.count; ++i) ReleaseElement(staged.data[i]);
  };
  HRESULT hr = S_OK;
  for (LONG i = 0; i < count; ++i) {
    // The element starts as null or zero. After a failure it is not released here, so a readOne
    // that fails must not leave a reference behind in it.
    T element{};
    if (FAILED(hr = readOne(i, &element))) break;
    try {
      // The first block is made only after one element has really been read. A stored count of
      // 1,000,000 asks for room for 1024 at this point, and a stream that ends right after its
      // count reserves nothing.
      if (i == 0) staged = BaseArray<T>(BaseArray<T>::GrowthCapacity(count < 1024 ? count : 1024));
      staged.Insert(element, -1);
    } catch (...) {
      // What was read goes before the method's guard reports the failure.
      ReleaseElement(element);
      releaseStaged();
      throw;
    }
  }
  if (FAILED(hr)) {
    releaseStaged();
    return hr;
  }
  // The old elements lose their references only now, when the new list is complete. The staged
  // elements bring theirs along, so the move that follows adds none.
  for (LONG i = 0; i < m_elements.count; ++i) ReleaseElement(m_elements.data[i]);
  m_elements = std::move(staged);
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_elements.count;
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::get_Element(LONG index, T* element) {
  if (!element) return E_POINTER;
  if (index < 0 || index >= m_elements.count) return E_INVALIDARG;
  // AddElement takes what the array interface passes in: the pointer itself for object arrays, the
  // address of the value for relation pairs. For objects it also adds a reference, which the
  // caller has to release.
  if constexpr (std::is_pointer_v<T>)
    AddElement(m_elements.data[index], element);
  else
    AddElement(&m_elements.data[index], element);
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Remove(LONG index) {
  if (index < 0 || index >= m_elements.count) return E_INVALIDARG;
  // The reference is given back first, because the move below overwrites the slot bit by bit and
  // releases nothing.
  ReleaseElement(m_elements.data[index]);
  T* d = m_elements.data;
  // The later elements slide down one slot and keep their references, since only the bits move.
  // Removing index 1 of 4 moves 4 - 1 - 1 = 2 elements. The ranges overlap, hence memmove.
  std::memmove(static_cast<void*>(d + index), static_cast<const void*>(d + index + 1),
               sizeof(T) * static_cast<size_t>(m_elements.count - index - 1));
  --m_elements.count;
  // Shrink when more than 1 KB of slots would stand empty.
  const LONG unit = static_cast<LONG>(BaseArrayElementSize<T>::value);
  // With a unit of 8 bytes, 1 KB is 128 slots: a buffer of 200 slots is replaced once fewer than
  // 72 elements are left, because 71 + 128 is below 200.
  if (m_elements.count + 1024 / unit < m_elements.capacity) {
    T* rest = d;
    LONG n = m_elements.count;
    try {
      BaseArray<T> smaller(BaseArray<T>::GrowthCapacity(n));
      // The elements are copied over without new references; their ownership passes with the
      // buffer when it is swapped in. Until then m_elements is untouched, so an allocation failure
      // loses nothing.
      smaller.Insert(rest, n, 0);
      m_elements = std::move(smaller);
    } catch (const std::bad_alloc&) {
      // Keeping the larger buffer is just as valid.
    }
  }
  m_dirty = true;
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::RemoveAll() {
  for (LONG i = 0; i < m_elements.count; ++i) ReleaseElement(m_elements.data[i]);
  m_elements.RemoveAll();
  m_dirty = true;
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Add(A element) {
  // Index -1 stands for the end of the list.
  return Insert(-1, element);
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Insert(LONG index, A element) {
  return vxGuard(this, VX_IID_OF(I), [&]() -> HRESULT {
    // In a list of 3 both -1 and 3 append, 0 puts the element in front, and 4 is refused.
    if (index < -1 || index > m_elements.count) return E_INVALIDARG;
    // Room first, then the element's reference: a failure to grow takes none.
    m_elements.Insert(T{}, index);
    // The list has already grown by one here, so an append finds its slot at count - 1: with 3
    // elements before the call, that is slot 3.
    AddElement(element, &m_elements.data[index < 0 ? m_elements.count - 1 : index]);
    m_dirty = true;
    return S_OK;
  });
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::put_Element(LONG index, A element) {
  if (index < 0 || index >= m_elements.count) return E_INVALIDARG;
  T slot{};
  // The new reference is taken before the old one is released. Storing the pointer that is already
  // in the slot could otherwise destroy the object in between.
  AddElement(element, &slot);
  ReleaseElement(m_elements.data[index]);
  m_elements.data[index] = slot;
  m_dirty = true;
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  return static_cast<C*>(this)->GetCLSID(clsid);
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::IsDirty() {
  // S_FALSE means unchanged and is itself a success code, so a caller has to compare with S_OK and
  // cannot use SUCCEEDED.
  return m_dirty ? S_OK : S_FALSE;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::GetSizeMax(ULARGE_INTEGER*) {
  return E_NOTIMPL;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Save(IStream* stream, BOOL clearDirty) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    // An array that holds itself, directly or through others, would save without end; arrays
    // nested deeper than a load may nest could not be read back either.
    if (t_saveDepth > c_obMaxLoadDepth)
      return Error(OB_E_LOADTOODEEP, L"The array holds arrays nested more than 64 levels deep.", 0, IID_IPersistStream);
    // Counted only after the check above, so each save sees how many others surround it on this
    // thread: 0 for the outermost one.
    SaveNesting nesting;
    // The stream holds a short version, an int count and then the elements in order. Load reads
    // the same types in the same order, so the two have to change together.
    short version = 1;
    HRESULT hr = ObStreamWriteValue(stream, version);
    if (FAILED(hr)) return hr;
    int count = m_elements.count;
    if (FAILED(hr = ObStreamWriteValue(stream, count))) return hr;
    // The first failing element ends the save. The header and the elements before it are in the
    // stream by then, so what was written is not a complete array.
    for (LONG i = 0; i < m_elements.count; ++i)
      if (FAILED(hr = SaveElement(stream, clearDirty, m_elements.data[i]))) return hr;
    return S_OK;
  });
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Load(IStream* stream) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    short version = 0;
    HRESULT hr = ObStreamReadValue(stream, version);
    if (FAILED(hr)) return hr;
    // Only newer versions are refused; 0 and negative numbers are read in the same way as 1.
    if (version > 1) return Error(E_FAIL, c_msgStreamVersion, 0, IID_IPersistStream);
    int count = 0;
    if (FAILED(hr = ObStreamReadValue(stream, count))) return hr;
    hr = ReadElements(count, STG_E_INVALIDHEADER, IID_IPersistStream,
                      [&](LONG, T* element) { return LoadElement(stream, element); });
    if (FAILED(hr)) return hr;
    // The list now equals what the stream holds, so there is nothing left to save.
    m_dirty = false;
    return S_OK;
  });
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Serialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    HRESULT typed = data->SetTypeName(m_typeName);
    // An empty namespace is not passed on; the type name then stands alone.
    if (SUCCEEDED(typed) && !Empty(m_arrayNamespace)) typed = data->SetTypeNamespace(m_arrayNamespace);
    if (FAILED(typed)) return typed;
    for (LONG i = 0; i < m_elements.count; ++i) {
      HRESULT hr = SerializeElement(data, m_elements.data[i]);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::Deserialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    LONG count = 0;
    data->GetElementCount(&count);
    HRESULT hr = ReadElements(count, E_UNEXPECTED, IID_IXMLSerialize,
                              [&](LONG index, T* element) { return DeserializeElement(data, index, element); });
    if (FAILED(hr)) return hr;
    // Unlike after Load, no stream holds this content yet, so the array counts as changed.
    m_dirty = true;
    return S_OK;
  });
}

// An array made with minimum version 3 answers false for 2 and true for 3 and above.
template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = version < m_minimumVersion ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::ConvertToSupportedObject(LONG, IUnknown** converted) {
  if (!converted) return E_POINTER;
  *converted = nullptr;
  // No substitute for older documents is offered: the answer is success with a null pointer.
  return S_OK;
}

template <class I, class T, class C, class A>
HRESULT XMLArray<I, T, C, A>::get_MinNamespaceSupported(BSTR* ns) {
  return vxGuard(this, IID_IXMLVersionSupport, [&]() -> HRESULT {
    if (!ns) return E_POINTER;
    *ns = SysAllocString(VxNamespaceOfVersion(m_minimumVersion));
    return *ns ? S_OK : E_OUTOFMEMORY;
  });
}

// ---- Object elements ---------------------------------------------------------------------

template <class I, class T, class C, const GUID* E>
HRESULT XMLObjectArray<I, T, C, E>::SerializeElement(IXMLSerializeData* data, T* const& element) {
  ComPtr<IUnknown> unknown;
  if (element) unknown.QueryFrom(this->AsUnknown(element));
  return data->WriteObjectElement(this->m_elementName, unknown.Get());
}

template <class I, class T, class C, const GUID* E>
HRESULT XMLObjectArray<I, T, C, E>::DeserializeElement(IXMLSerializeData* data, LONG index, T** element) {
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, this->m_elementNamespace, this->m_elementType, object.Address());
  if (FAILED(hr)) return hr;
  // A child that reads as nothing is not an element of this array.
  if (!object) return E_NOINTERFACE;
  // The reference that QueryInterface hands out becomes the array's own. ReadElements stores the
  // pointer without calling AddElement, so adding another one here would leak the object.
  return object->QueryInterface(*E, reinterpret_cast<void**>(element));
}

template <class I, class T, class C, const GUID* E>
HRESULT XMLObjectArray<I, T, C, E>::SaveElement(IStream* stream, BOOL clearDirty, T* const& element) {
  if (!stream) return E_POINTER;
  ComPtr<IUnknown> unknown;
  if (element) unknown.QueryFrom(this->AsUnknown(element));
  return SaveObject(unknown.Get(), stream, clearDirty);
}

template <class I, class T, class C, const GUID* E>
HRESULT XMLObjectArray<I, T, C, E>::LoadElement(IStream* stream, T** element) {
  if (!stream) return E_POINTER;
  // Asked for the element interface, so that an object of another kind is refused before it
  // reads anything.
  HRESULT hr = LoadObject(reinterpret_cast<void**>(element), *E, stream, nullptr);
  if (FAILED(hr)) return hr;
  // A null object is stored as such but is no element.
  return *element ? S_OK : E_NOINTERFACE;
}

// ---- The classes -------------------------------------------------------------------------

// Elements are released here, while the hooks of the class still exist.
#define VX_OBJECT_ARRAY_IMPL(Name, ElementType, ElementName, MinVersion)                       \
  Name::Name(IUnknown* outer)                                                                  \
      : XMLObjectArray(outer, ElementType, ElementName, nullptr, c_xml_ns_kova, MinVersion) {} \
  HRESULT Name::GetCLSID(CLSID* out) {                                                         \
    if (!out) return E_POINTER;                                                                \
    *out = CLSID_##Name;                                                                       \
    return S_OK;                                                                               \
  }

// The last number is the first document version that knows the array: 3 leads to c_xml_ns_kova_93,
// 2 to c_xml_ns_kova_92 and 1 to c_xml_ns_kova_90.
VX_OBJECT_ARRAY_IMPL(GeometryArray, L"Geometry", L"Geometry", 3)
VX_OBJECT_ARRAY_IMPL(PointArray, c_xml_type_Point, nullptr, 1)
VX_OBJECT_ARRAY_IMPL(PathArray, c_xml_type_Path, nullptr, 1)
VX_OBJECT_ARRAY_IMPL(RingArray, c_xml_type_Ring, nullptr, 1)
VX_OBJECT_ARRAY_IMPL(SegmentArray, c_xml_type_Segment, nullptr, 1)
VX_OBJECT_ARRAY_IMPL(SurfacePatchArray, c_xml_type_SurfacePatch, nullptr, 1)
VX_OBJECT_ARRAY_IMPL(PolylineArray, L"Polyline", L"Polyline", 2)
VX_OBJECT_ARRAY_IMPL(PolygonArray, L"Polygon", L"Polygon", 2)
#undef VX_OBJECT_ARRAY_IMPL

RelationResultArray::RelationResultArray(IUnknown* outer)
    : Base(outer, L"RelationResult", c_xml_type_RelationResult, nullptr, c_xml_ns_kova, 3) {}

HRESULT RelationResultArray::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_RelationResultArray;
  return S_OK;
}

HRESULT RelationResultArray::SerializeElement(IXMLSerializeData* data, const kovaRelationPair& pair) {
  // One serializer is lent to each pair in turn, so no object is made per element. This rests on
  // WriteObjectElement being done with it before the next pair overwrites m_pair.
  m_serializer.m_pair = pair;
  return data->WriteObjectElement(m_elementName, static_cast<IXMLSerialize*>(&m_serializer));
}

HRESULT RelationResultArray::DeserializeElement(IXMLSerializeData* data, LONG index, kovaRelationPair* pair) {
  ComPtr<IUnknown> object;
  // The type asked for is m_elementName, which the constructor fills from
  // c_xml_type_RelationResult.
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, m_elementName, object.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IXMLRelationResultImpl> impl;
  // The pair can only be fetched through the library's own interface, so an object that does not
  // answer it is refused as an element.
  if (!object || FAILED(impl.QueryFrom(object.Get()))) return E_NOINTERFACE;
  return impl->GetPair(pair);
}

// ---- XMLRelationResult -------------------------------------------------------------------

HRESULT XMLRelationResult::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<IXMLSerialize, IXMLVersionSupport, IXMLRelationResultImpl>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT XMLRelationResult::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_XMLRelationResult;
  return S_OK;
}

HRESULT XMLRelationResult::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  HRESULT hr = data->WriteIntegerElement(c_bstr_xml_element_LeftIndex, m_pair.leftIndex);
  if (SUCCEEDED(hr)) hr = data->WriteIntegerElement(c_bstr_xml_element_RightIndex, m_pair.rightIndex);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT XMLRelationResult::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  LONG index = -1;
  // Both numbers are read into a copy. If the right index cannot be read, m_pair keeps its old
  // pair and does not end up with a new left index beside an old right one.
  kovaRelationPair pair = m_pair;
  data->FindElement(c_bstr_xml_element_LeftIndex, &index);
  HRESULT hr = data->ReadIntegerElement(index, &pair.leftIndex);
  if (FAILED(hr)) return hr;
  data->FindElement(c_bstr_xml_element_RightIndex, &index);
  if (FAILED(hr = data->ReadIntegerElement(index, &pair.rightIndex))) return hr;
  m_pair = pair;
  return S_OK;
}

HRESULT XMLRelationResult::get_MinNamespaceSupported(BSTR* ns) {
  return vxGuard(this, IID_IXMLVersionSupport, [&]() -> HRESULT {
    if (!ns) return E_POINTER;
    *ns = SysAllocString(c_xml_ns_kova_93);
    return *ns ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT XMLRelationResult::GetPair(kovaRelationPair* pair) {
  if (!pair) return E_POINTER;
  *pair = m_pair;
  return S_OK;
}

HRESULT XMLRelationResult::PutPair(const kovaRelationPair* pair) {
  if (!pair) return E_POINTER;
  m_pair = *pair;
  return S_OK;
}

// The template's bodies are defined in this source only, so each element list has to be
// instantiated here for code elsewhere to link. The last argument is the type in which the
// interface passes an element: a pointer to the object, or a pointer to the pair to copy.
template class XMLArray<IGeometryArray, IGeometry*, GeometryArray, IGeometry*>;
template class XMLArray<IPointArray, IPoint*, PointArray, IPoint*>;
template class XMLArray<IPathArray, IPath*, PathArray, IPath*>;
template class XMLArray<IRingArray, IRing*, RingArray, IRing*>;
template class XMLArray<ISegmentArray, IXMLSerialize*, SegmentArray, IXMLSerialize*>;
template class XMLArray<ISurfacePatchArray, IXMLSerialize*, SurfacePatchArray, IXMLSerialize*>;
template class XMLArray<IPolylineArray, IPolyline*, PolylineArray, IPolyline*>;
template class XMLArray<IPolygonArray, IPolygon*, PolygonArray, IPolygon*>;
template class XMLArray<IRelationResultArray, kovaRelationPair, RelationResultArray, kovaRelationPair*>;

}  // namespace KOVA

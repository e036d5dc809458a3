// The typed COM arrays: one template for the ordered, growable element list with its stream
// and XML forms, and the nine concrete array classes.
#pragma once

#include "framework/BaseArray.h"
#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "obcore/obstream.h"
#include "vexa/arrays.h"
#include "vexa/xml.h"

namespace KOVA {

// {3ADDFCC3-FB5F-4C19-BE81-B03133BF2495}: the pair a relation-result serializer holds, for
// the library's own code.
VX_DEFINE_GUID(IID_IXMLRelationResultImpl, 0x3ADDFCC3, 0xFB5F, 0x4C19, 0xBE, 0x81, 0xB0, 0x31, 0x33, 0xBF, 0x24, 0x95);
struct IXMLRelationResultImpl : public IUnknown {
  virtual HRESULT GetPair(kovaRelationPair* pair) = 0;
  virtual HRESULT PutPair(const kovaRelationPair* pair) = 0;
};

// The XML serializer of one relation pair: children "leftIndex" and "rightIndex".
class XMLRelationResult : public Unknown, public IXMLSerialize, public IXMLVersionSupport, public IXMLRelationResultImpl {
 public:
  explicit XMLRelationResult(IUnknown* outer) : Unknown(outer) {}
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"XMLRelationResult"; }
  HRESULT GetCLSID(CLSID* out) override;
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;
  HRESULT GetPair(kovaRelationPair* pair) override;
  HRESULT PutPair(const kovaRelationPair* pair) override;

  kovaRelationPair m_pair{0, 0};
};

// The namespace text of a document version (1: 9.0, 2: 9.2, 3 and later: 9.3).
const wchar_t* VxNamespaceOfVersion(LONG version);

// Elements are plain values (ElementArg is how the array interface passes one in) unless the
// class derives from XMLObjectArray.
template <class I, class T, class C, class ElementArg = T>
class XMLArray : public Unknown,
                 public IPersistStream,
                 public IXMLSerialize,
                 public I,
                 public IDocumentVersionSupport,
                 public IXMLVersionSupport {
 public:
  XMLArray(IUnknown* outer, const wchar_t* elementType, const wchar_t* elementName, const wchar_t* arrayNamespace,
           const wchar_t* elementNamespace, LONG minimumVersion);
  ~XMLArray() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"ARRAY_INTERFACE"; }

  // The array interface.
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Element(LONG index, T* element) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;
  HRESULT Add(ElementArg element) override;
  HRESULT Insert(LONG index, ElementArg element) override;
  HRESULT put_Element(LONG index, ElementArg element);

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // IDocumentVersionSupport, IXMLVersionSupport
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(LONG version, IUnknown** converted) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

  LONG Capacity() const { return m_elements.capacity; }

 protected:
  virtual HRESULT SerializeElement(IXMLSerializeData* data, const T& element) = 0;
  virtual HRESULT DeserializeElement(IXMLSerializeData* data, LONG index, T* element) = 0;
  virtual HRESULT SaveElement(IStream* stream, BOOL clearDirty, const T& element) = 0;
  virtual HRESULT LoadElement(IStream* stream, T* element) = 0;
  virtual void AddElement(ElementArg element, T* slot) = 0;
  virtual void ReleaseElement(T& element) = 0;

  BaseArray<T> m_elements;
  BSTR m_typeName = nullptr;
  BSTR m_arrayNamespace = nullptr;
  BSTR m_elementType = nullptr;
  BSTR m_elementNamespace = nullptr;
  BSTR m_elementName = nullptr;
  bool m_dirty = false;
  LONG m_minimumVersion;

 private:
  // Reads count elements with readOne(index, element) into a staged buffer and takes them
  // only when all were read: a failed read leaves the array as it was. A negative count
  // answers badCount with an error record for the interface iid.
  template <class ReadOne>
  HRESULT ReadElements(LONG count, HRESULT badCount, REFIID iid, ReadOne readOne);
  void FreeNames();
};

// Arrays of interface pointers: one reference per stored element; each element persists as
// a whole object and is asked for ElementIID when read back.
template <class I, class T, class C, const GUID* ElementIID>
class XMLObjectArray : public XMLArray<I, T*, C, T*> {
  using Base = XMLArray<I, T*, C, T*>;

 public:
  using Base::Base;
  // The hooks are virtual: the elements go while this part of the object still exists.
  ~XMLObjectArray() override {
    for (LONG i = 0; i < this->m_elements.count; ++i) ReleaseElement(this->m_elements.data[i]);
    this->m_elements.count = 0;
  }

 protected:
  HRESULT SerializeElement(IXMLSerializeData* data, T* const& element) override;
  HRESULT DeserializeElement(IXMLSerializeData* data, LONG index, T** element) override;
  HRESULT SaveElement(IStream* stream, BOOL clearDirty, T* const& element) override;
  HRESULT LoadElement(IStream* stream, T** element) override;
  // Element interfaces may be declared only (the classes come later): every one starts with
  // IUnknown, which is all the array calls.
  static IUnknown* AsUnknown(T* element) { return reinterpret_cast<IUnknown*>(element); }
  void AddElement(T* element, T** slot) override {
    *slot = element;
    if (element) AsUnknown(element)->AddRef();
  }
  void ReleaseElement(T*& element) override {
    if (element) AsUnknown(element)->Release();
  }
};

#define VX_OBJECT_ARRAY_CLASS(Name, Iface, Element, ElementIID)                        \
  class Name : public XMLObjectArray<Iface, Element, Name, &ElementIID> {             \
   public:                                                                              \
    explicit Name(IUnknown* outer);                                                     \
    HRESULT GetCLSID(CLSID* out) override;                                              \
    const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; }             \
  };

VX_OBJECT_ARRAY_CLASS(GeometryArray, IGeometryArray, IGeometry, IID_IGeometry)
VX_OBJECT_ARRAY_CLASS(PointArray, IPointArray, IPoint, IID_IPoint)
VX_OBJECT_ARRAY_CLASS(PathArray, IPathArray, IPath, IID_IPath)
VX_OBJECT_ARRAY_CLASS(RingArray, IRingArray, IRing, IID_IRing)
VX_OBJECT_ARRAY_CLASS(SegmentArray, ISegmentArray, IXMLSerialize, IID_IXMLSerialize)
VX_OBJECT_ARRAY_CLASS(SurfacePatchArray, ISurfacePatchArray, IXMLSerialize, IID_IXMLSerialize)
VX_OBJECT_ARRAY_CLASS(PolylineArray, IPolylineArray, IPolyline, IID_IPolyline)
VX_OBJECT_ARRAY_CLASS(PolygonArray, IPolygonArray, IPolygon, IID_IPolygon)
#undef VX_OBJECT_ARRAY_CLASS

// Relation pairs: copied in and out; they have an XML form but no stream form.
class RelationResultArray
    : public XMLArray<IRelationResultArray, kovaRelationPair, RelationResultArray, kovaRelationPair*> {
  using Base = XMLArray<IRelationResultArray, kovaRelationPair, RelationResultArray, kovaRelationPair*>;

 public:
  explicit RelationResultArray(IUnknown* outer);
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.RelationResultArray\""; }

 protected:
  HRESULT SerializeElement(IXMLSerializeData* data, const kovaRelationPair& pair) override;
  HRESULT DeserializeElement(IXMLSerializeData* data, LONG index, kovaRelationPair* pair) override;
  HRESULT SaveElement(IStream*, BOOL, const kovaRelationPair&) override { return E_NOTIMPL; }
  HRESULT LoadElement(IStream*, kovaRelationPair*) override { return E_NOTIMPL; }
  void AddElement(kovaRelationPair* pair, kovaRelationPair* slot) override { *slot = pair ? *pair : kovaRelationPair{0, 0}; }
  void ReleaseElement(kovaRelationPair&) override {}

 private:
  XMLRelationResult m_serializer{nullptr};
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IXMLRelationResultImpl, KOVA::IID_IXMLRelationResultImpl);

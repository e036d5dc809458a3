// Class objects of the XML framework's creatable classes.
#include "framework/ClassFactory.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"

namespace {

template <class T>
HRESULT FactoryFor(REFIID iid, void** out) {
  auto* factory = new (std::nothrow) ClassFactory<T>();
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

template <class T>
HRESULT Create(REFIID iid, void** out) {
  T* object = new (std::nothrow) T(nullptr);
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

}  // namespace

#define VX_XML_CLASSES(X) \
  X(XMLWriter)            \
  X(XMLReader)            \
  X(XMLSerializer)        \
  X(XMLAttributes)        \
  X(XMLNamespaces)        \
  X(XMLTypeMapper)        \
  X(PropertySet)          \
  X(XMLFlags)

HRESULT VxXmlGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
#define VX_XML_FACTORY(name) \
  if (IsEqualCLSID(clsid, CLSID_##name)) return FactoryFor<vxxml::name>(iid, out);
  VX_XML_CLASSES(VX_XML_FACTORY)
#undef VX_XML_FACTORY
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT VxXmlCreateObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
#define VX_XML_CREATE(name) \
  if (IsEqualCLSID(clsid, CLSID_##name)) return Create<vxxml::name>(iid, out);
  VX_XML_CLASSES(VX_XML_CREATE)
#undef VX_XML_CREATE
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Class objects of the XML framework's creatable classes.
#include "framework/ClassFactory.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"

namespace KOVA {

namespace {

// Hands out a new object (null when allocation failed) as `iid`; the construction's
// reference goes.
template <class T>
HRESULT HandOut(T* object, REFIID iid, void** out) {
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// The class object, or a new unaggregated instance, of the class `clsid` names.
HRESULT ForClass(REFCLSID clsid, bool factory, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
#define VX_XML_ENTRY(name)                                                             \
  if (IsEqualCLSID(clsid, CLSID_##name))                                               \
    return factory ? HandOut(new (std::nothrow) ClassFactory<vxxml::name>(), iid, out) \
                   : HandOut(new (std::nothrow) vxxml::name(nullptr), iid, out);
  VX_XML_ENTRY(XMLWriter)
  VX_XML_ENTRY(XMLReader)
  VX_XML_ENTRY(XMLSerializer)
  VX_XML_ENTRY(XMLAttributes)
  VX_XML_ENTRY(XMLNamespaces)
  VX_XML_ENTRY(XMLTypeMapper)
  VX_XML_ENTRY(PropertySet)
  VX_XML_ENTRY(XMLFlags)
#undef VX_XML_ENTRY
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace

// The constructors allocate (the writer's state), and may throw even through new (std::nothrow).
HRESULT VxXmlGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return vxGuardStatic(c_classFactorySource, IID_IClassFactory, [&] { return ForClass(clsid, true, iid, out); });
}

HRESULT VxXmlCreateObject(REFCLSID clsid, REFIID iid, void** out) {
  return vxGuardStatic(c_classFactorySource, IID_IClassFactory, [&] { return ForClass(clsid, false, iid, out); });
}

}  // namespace KOVA

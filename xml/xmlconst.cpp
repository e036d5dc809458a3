// Constants of the XML framework and the process-wide map from XML types to classes.
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "obcore/obcore.h"
#include "xml/xml.h"
#include "xml/xmltext.h"

namespace KOVA {

const wchar_t* const c_xml_ns_kova_93 = L"http://www.vexa-geometry.org/schemas/vexa/9.3";
const wchar_t* const c_xml_ns_kova = L"http://www.vexa-geometry.org/schemas/vexa/9.3";
const wchar_t* const c_xml_ns_gml = L"http://www.opengis.net/gml";
const wchar_t* const c_xml_nsprefix_gml = L"gml";
const wchar_t* const c_xml_ns_xsi = vxxml::c_nsXmlSchemaInstance;
const wchar_t* const c_xml_ns_xsd = L"http://www.w3.org/2001/XMLSchema";
const wchar_t* const c_xml_type_xsd_base64Binary = L"xs:base64Binary";

namespace {

constinit StaticBstr s_nsKova = MakeStaticBstr(L"http://www.vexa-geometry.org/schemas/vexa/9.3");
constinit StaticBstr s_bytes = MakeStaticBstr(L"Bytes");
constinit StaticBstr s_xmlBinary = MakeStaticBstr(L"XMLBinary");
constinit StaticBstr s_noSpatialReference = MakeStaticBstr(L"NoSpatialReference");
constinit StaticBstr s_documentNamespace = MakeStaticBstr(L"DocumentNamespace");
constinit StaticBstr s_nsGml = MakeStaticBstr(L"http://www.opengis.net/gml");


using TypeMap = std::map<std::pair<std::wstring, std::wstring>, CLSID>;

// The map lives on the heap from the first registration until the last one goes (the
// library's unload step drops its own), never as a static with a destructor: a host that
// exits without unloading the library has its statics destroyed before the loader runs the
// library's fini, which still unregisters. The lock is constant-initialised and trivially
// destroyed, so it is usable at every point of load and exit.
static_assert(std::is_trivially_destructible_v<std::mutex>);
constinit std::mutex s_typesLock;
constinit TypeMap* s_types = nullptr;

// Frees the map once nothing is registered (lock held).
void DropIfEmpty() {
  if (s_types && s_types->empty()) {
    delete s_types;
    s_types = nullptr;
  }
}

std::pair<std::wstring, std::wstring> Key(const wchar_t* ns, const wchar_t* name) {
  return {VxXmlIsLibraryNamespace(ns) ? std::wstring(c_xml_ns_kova) : std::wstring(ns), std::wstring(name)};
}

}  // namespace

const BSTR c_bstr_xml_ns_kova = s_nsKova.text;
const BSTR c_bstr_xml_element_Bytes = s_bytes.text;
const BSTR c_bstr_xml_serialize_XMLBinary = s_xmlBinary.text;
const BSTR c_bstr_xml_serialize_NoSpatialReference = s_noSpatialReference.text;
const BSTR c_bstr_xml_ns_gml = s_nsGml.text;
const BSTR c_bstr_xml_property_DocumentNamespace = s_documentNamespace.text;

bool VxXmlIsLibraryNamespace(const wchar_t* ns) {
  if (!ns) return false;
  return ObEqualNoCaseAscii(ns, c_xml_ns_kova_90) || ObEqualNoCaseAscii(ns, c_xml_ns_kova_92) ||
         ObEqualNoCaseAscii(ns, c_xml_ns_kova_93);
}

HRESULT VxXmlRegisterType(const wchar_t* typeNamespace, const wchar_t* typeName, REFCLSID clsid) {
  if (!typeNamespace || !typeName) return E_POINTER;
  if (!*typeNamespace || !*typeName) return E_INVALIDARG;
  std::scoped_lock lock(s_typesLock);
  try {
    if (!s_types) s_types = new TypeMap();
    (*s_types)[Key(typeNamespace, typeName)] = clsid;
  } catch (...) {
    DropIfEmpty();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VxXmlLookupType(const wchar_t* typeNamespace, const wchar_t* typeName, CLSID* clsid) {
  if (!typeNamespace || !typeName || !clsid) return E_POINTER;
  std::scoped_lock lock(s_typesLock);
  if (!s_types) return REGDB_E_CLASSNOTREG;
  auto it = s_types->find(Key(typeNamespace, typeName));
  if (it == s_types->end()) return REGDB_E_CLASSNOTREG;
  *clsid = it->second;
  return S_OK;
}

HRESULT VxXmlUnregisterType(const wchar_t* typeNamespace, const wchar_t* typeName) {
  if (!typeNamespace || !typeName) return E_POINTER;
  std::scoped_lock lock(s_typesLock);
  if (!s_types) return S_FALSE;
  bool erased = s_types->erase(Key(typeNamespace, typeName)) != 0;
  DropIfEmpty();
  return erased ? S_OK : S_FALSE;
}

void VxXmlClearTypes() {
  std::scoped_lock lock(s_typesLock);
  delete s_types;
  s_types = nullptr;
}

}  // namespace KOVA

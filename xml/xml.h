// The XML framework inside the library: its constants, the process-wide type map that
// ReadObjectElement creates objects through, and the class objects of its creatable classes.
// The interfaces are the public ones of vexa/xml.h; no libxml2 type appears here.
#pragma once

#include <string>

#include "vexa/platform/windows.h"
#include "vexa/xml.h"

namespace KOVA {

// Library namespaces. The oldest two are the core framework's (obcore/obxml.h); the
// unversioned one is the newest and is what serializers set as their type namespace.
extern const wchar_t* const c_xml_ns_kova_93;
extern const wchar_t* const c_xml_ns_kova;
extern const wchar_t* const c_xml_ns_gml;
extern const wchar_t* const c_xml_nsprefix_gml;
extern const wchar_t* const c_xml_ns_xsi;
extern const wchar_t* const c_xml_ns_xsd;
extern const wchar_t* const c_xml_type_xsd_base64Binary;

// BSTR constants of the framework. They are static data with a BSTR's length prefix, valid
// from before any initialisation code runs; pass them as [in] arguments, never free them.
extern const BSTR c_bstr_xml_ns_kova;
extern const BSTR c_bstr_xml_element_Bytes;
extern const BSTR c_bstr_xml_serialize_XMLBinary;
extern const BSTR c_bstr_xml_serialize_NoSpatialReference;
extern const BSTR c_bstr_xml_ns_gml;
// Name of the serializer property that names the document's library namespace.
extern const BSTR c_bstr_xml_property_DocumentNamespace;

// True for the library's own namespaces (all versions), compared without regard to case.
bool VxXmlIsLibraryNamespace(const wchar_t* ns);

// Registers the class that reads XML type `typeName` of `typeNamespace`. Any of the library's
// versioned namespaces registers the type for all of them. A later registration of the same
// type replaces the earlier one. E_POINTER for null texts, E_INVALIDARG for empty ones.
HRESULT VxXmlRegisterType(const wchar_t* typeNamespace, const wchar_t* typeName, REFCLSID clsid);
// The registered class; REGDB_E_CLASSNOTREG when the type has none.
HRESULT VxXmlLookupType(const wchar_t* typeNamespace, const wchar_t* typeName, CLSID* clsid);
// Drops one registration (S_FALSE when there was none), or all of them (for tests).
HRESULT VxXmlUnregisterType(const wchar_t* typeNamespace, const wchar_t* typeName);
void VxXmlClearTypes();

// Class objects (ClassFactory) of CLSID_XMLWriter, CLSID_XMLReader, CLSID_XMLSerializer,
// CLSID_XMLAttributes, CLSID_XMLNamespaces, CLSID_XMLTypeMapper, CLSID_PropertySet and
// CLSID_XMLFlags; CLASS_E_CLASSNOTAVAILABLE for any other class.
HRESULT VxXmlGetClassObject(REFCLSID clsid, REFIID iid, void** out);

// New objects of the framework's classes (one reference), for code inside the library.
HRESULT VxXmlCreateObject(REFCLSID clsid, REFIID iid, void** out);

}  // namespace KOVA

/*
 * Reads the GML options and flags and wraps the small COM steps that element code repeats. The
 * integer options pass through IntegerProperty, which accepts one VARIANT type; RequestSrsFormat
 * and DefaultAxisOrder turn a missing or bad value into an error record, while GeometryFormat,
 * ZValueMode and Flag fall back to a default. The remaining helpers create attribute and namespace
 * lists and hand names and texts to the writer as BSTRs.
 */
#include "gml/GmlOptions.h"

#include "xml/xml.h"

namespace KOVA::gml {

namespace {

// A VARIANT cleared at the end of its scope.
struct Value {
  VARIANT v;
  Value() { VariantInit(&v); }
  ~Value() { VariantClear(&v); }
};

// Only S_OK itself counts as found; another success code such as S_FALSE is taken as absent.
bool Property(IPropertySet* options, const wchar_t* name, Value& value) {
  if (!options) return false;
  Bstr key(name);
  return key.Get() && options->GetProperty(key.Get(), &value.v) == S_OK;
}

bool IntegerProperty(IPropertySet* options, const wchar_t* name, LONG* out) {
  Value value;
  // No conversion: a VT_I2 or a string holding "1" is treated like a missing option, and `out`
  // keeps its value.
  if (!Property(options, name, value) || V_VT(&value.v) != VT_I4) return false;
  *out = V_I4(&value.v);
  return true;
}

}  // namespace

// The fixed return value lets a caller record the message and leave in one statement.
HRESULT SetErrorInfoRes(unsigned short message) {
  s_Error(nullptr, nullptr, E_INVALIDARG, message, 0, GUID_NULL);
  return E_INVALIDARG;
}

LONG GeometryFormat(IPropertySet* options) {
  LONG format = 1;
  return IntegerProperty(options, L"geometryFormat", &format) ? format : 1;
}

HRESULT RequestSrsFormat(IPropertySet* options, LONG* format) {
  *format = 0;
  LONG value = -1;
  if (!IntegerProperty(options, L"requestSRSFormat", &value) || value < 0 || value > 2)
    return SetErrorInfoRes(c_msgRequestSrsFormat);
  *format = value;
  return S_OK;
}

HRESULT DefaultAxisOrder(IPropertySet* options, LONG* order) {
  *order = 0;
  LONG value = -1;
  if (!IntegerProperty(options, L"defaultAxisOrder", &value) || value < 0 || value > 1)
    return SetErrorInfoRes(c_msgDefaultAxisOrder);
  *order = value;
  return S_OK;
}

// Cannot fail, and the two options are independent: a mode of 3 becomes 1 while ZDefaultValue is
// still taken, and a string as ZDefaultValue leaves 0.
void ZValueMode(IPropertySet* options, LONG* mode, double* z) {
  *mode = 1;
  *z = 0.0;
  LONG value = 1;
  if (IntegerProperty(options, L"zValueMode", &value) && value >= 0 && value <= 2) *mode = value;
  Value zValue;
  if (!Property(options, L"ZDefaultValue", zValue)) return;
  switch (V_VT(&zValue.v)) {
    case VT_I4: *z = static_cast<double>(V_I4(&zValue.v)); break;
    case VT_I2: *z = static_cast<double>(V_I2(&zValue.v)); break;
    case VT_R4: *z = static_cast<double>(V_R4(&zValue.v)); break;
    case VT_R8: *z = V_R8(&zValue.v); break;
    default: break;
  }
}

bool Flag(IXMLFlags* flags, BSTR name) {
  if (!flags) return false;
  VARIANT_BOOL value = VARIANT_FALSE;
  if (FAILED(flags->GetFlag(name, &value))) return false;
  return value != VARIANT_FALSE;
}

// String literals select this overload, which makes a real BSTR with its length prefix; a bare
// literal has none.
bool Flag(IXMLFlags* flags, const wchar_t* name) {
  Bstr key(name);
  return key.Get() && Flag(flags, key.Get());
}

HRESULT NewAttributes(ComPtr<IXMLAttributes>& attributes) {
  return VxXmlCreateObject(CLSID_XMLAttributes, IID_IXMLAttributes, attributes.VoidAddress());
}

HRESULT RootNamespaces(IXMLWriter* writer, ComPtr<IXMLNamespaces>& namespaces) {
  namespaces.Reset();
  Bstr prefix;
  // The writer already knows the namespace: `namespaces` stays null with S_OK, and null is what
  // Start takes for "no declarations".
  if (SUCCEEDED(writer->GetNamespacePrefix(GmlNamespace(), prefix.Address()))) return S_OK;
  HRESULT hr = VxXmlCreateObject(CLSID_XMLNamespaces, IID_IXMLNamespaces, namespaces.VoidAddress());
  if (FAILED(hr)) return hr;
  Bstr gmlPrefix(c_xml_nsprefix_gml);
  if (!gmlPrefix.Get()) return E_OUTOFMEMORY;
  return namespaces->AddNamespace(gmlPrefix.Get(), GmlNamespace());
}

// A shared string: the caller must not free it.
BSTR GmlNamespace() { return c_bstr_xml_ns_gml; }

HRESULT Start(IXMLWriter* writer, const wchar_t* name, IXMLAttributes* attributes, IXMLNamespaces* namespaces) {
  Bstr element(name);
  if (!element.Get()) return E_OUTOFMEMORY;
  return writer->StartElement(element.Get(), GmlNamespace(), attributes, namespaces, 0);
}

HRESULT Text(IXMLWriter* writer, const std::wstring& text) {
  Bstr value(text);
  // A null BSTR stands for an empty string by COM convention, so null means lack of memory only
  // when there was text to copy.
  if (!value.Get() && !text.empty()) return E_OUTOFMEMORY;
  return writer->WriteText(value.Get());
}

}  // namespace KOVA::gml

// What every GML element object shares: the options and flags it consults, the error records
// of its helpers, the namespace declaration of a root element, and BSTR texts.
#pragma once

#include <string>

#include "framework/Unknown.h"
#include "vexa/gml.h"
#include "vexa/xml.h"

namespace KOVA::gml {

// Message numbers of the GML code.
inline constexpr unsigned short c_msgUnexpected = 234;
inline constexpr unsigned short c_msgElement = 306;
inline constexpr unsigned short c_msgPosition = 307;
inline constexpr unsigned short c_msgSrsName = 308;
inline constexpr unsigned short c_msgRing = 309;
inline constexpr unsigned short c_msgNoSpatialReference = 322;
inline constexpr unsigned short c_msgNoAxisChoice = 489;
inline constexpr unsigned short c_msgDefaultAxisOrder = 490;
inline constexpr unsigned short c_msgRequestSrsFormat = 491;

// Installs a record holding only the message's text for the calling thread; E_INVALIDARG.
HRESULT SetErrorInfoRes(unsigned short message);

// A BSTR owned for its scope.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* text) : m_text(SysAllocString(text)) {}
  explicit Bstr(const std::wstring& text)
      : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(m_text); }
  BSTR Get() const { return m_text; }
  BSTR* Address() {
    SysFreeString(m_text);
    m_text = nullptr;
    return &m_text;
  }
  std::wstring Text() const { return m_text ? std::wstring(m_text, SysStringLen(m_text)) : std::wstring(); }
  UINT Length() const { return m_text ? SysStringLen(m_text) : 0; }

 private:
  BSTR m_text = nullptr;
};

// "geometryFormat": 1 (GML 3) unless a VT_I4 says otherwise.
LONG GeometryFormat(IPropertySet* options);
// "requestSRSFormat" 0..2, else message 491.
HRESULT RequestSrsFormat(IPropertySet* options, LONG* format);
// "defaultAxisOrder" 0..1, else message 490.
HRESULT DefaultAxisOrder(IPropertySet* options, LONG* order);
// "zValueMode" (1 when absent or out of range) and "ZDefaultValue" (VT_I4, VT_I2, VT_R4 or VT_R8; else 0).
void ZValueMode(IPropertySet* options, LONG* mode, double* z);
// A flag's value; false without a flags object.
bool Flag(IXMLFlags* flags, BSTR name);
bool Flag(IXMLFlags* flags, const wchar_t* name);
// The namespace declaration a root element carries when the writer has no prefix for GML.
HRESULT RootNamespaces(IXMLWriter* writer, ComPtr<IXMLNamespaces>& namespaces);
// A new attribute list (the framework's class).
HRESULT NewAttributes(ComPtr<IXMLAttributes>& attributes);

// The GML namespace and the names of its elements as BSTRs.
BSTR GmlNamespace();
// Opens `name` in the GML namespace (attributes and namespaces only on the root element).
HRESULT Start(IXMLWriter* writer, const wchar_t* name, IXMLAttributes* attributes = nullptr,
              IXMLNamespaces* namespaces = nullptr);
// Writes a text (one BSTR allocation).
HRESULT Text(IXMLWriter* writer, const std::wstring& text);

}  // namespace KOVA::gml

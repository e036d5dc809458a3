// Helpers that element readers and writers outside the framework share: element and
// attribute tests on the framework's interfaces, the split of value lists, and the axis order
// of a coordinate system by its factory code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vexa/platform/windows.h"
#include "vexa/xml.h"

namespace KOVA {

// {4AFEA4C9-8A3B-4716-A9D5-2ECA59D250B7}: what the library's own reader answers beside its
// public interfaces: the current element's text as the reader holds it, without the copy a
// BSTR costs (a list of 10^5 positions is a few MiB). The view stays valid until the cursor
// moves or the reader loads again. Another reader is read through ReadText.
VX_DEFINE_GUID(IID_IXMLReaderText, 0x4AFEA4C9, 0x8A3B, 0x4716, 0xA9, 0xD5, 0x2E, 0xCA, 0x59, 0xD2, 0x50, 0xB7);
struct IXMLReaderText : public IUnknown {
  // As IXMLReader::ReadText, the text viewed in place.
  virtual HRESULT ReadTextView(const wchar_t** text, size_t* length) = 0;  // 3
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IXMLReaderText, KOVA::IID_IXMLReaderText);

namespace KOVA::XmlUtils {

// The current element's local name and namespace; false when the reader has none.
bool CurrentElement(IXMLReader* reader, std::wstring& localName, std::wstring& ns);
// Whether the current element is `localName` in namespace `ns`.
bool ValidateElement(IXMLReader* reader, const wchar_t* localName, const wchar_t* ns);
// The value of the attribute `name` in `ns`; one written without a namespace matches too, as
// writers put unqualified attributes on elements of their own namespace. False when absent.
bool GetAttribute(IXMLAttributes* attributes, const wchar_t* name, const wchar_t* ns, std::wstring& value);
// The same on the reader's current element.
bool GetAttribute(IXMLReader* reader, const wchar_t* name, const wchar_t* ns, std::wstring& value);
// Whether the authority's order of the coordinate system with this factory code puts latitude
// (or northing) first. Only database codes (1 to 99999) can; the answer is kept per code.
VARIANT_BOOL GmlSwapAxis(LONG factoryCode);
// Splits text at every delimiter; dropEmpty leaves out empty tokens (separators in a row, at
// the start or the end). The tokens view the text.
void DelimitedList(std::wstring_view text, wchar_t delimiter, bool dropEmpty, std::vector<std::wstring_view>& tokens);

}  // namespace KOVA::XmlUtils

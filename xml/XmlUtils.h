// Helpers that element readers and writers outside the framework share: element and
// attribute tests on the framework's interfaces, the split of value lists, and the axis order
// of a coordinate system by its factory code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vexa/platform/windows.h"
#include "vexa/xml.h"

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

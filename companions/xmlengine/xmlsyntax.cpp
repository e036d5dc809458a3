/*
 * Checks text, names and namespace declarations one wchar_t at a time, all resting on IsXmlChar.
 * IsDeclarable relies on IsNCName, which holds the first character to a narrower set.
 */
#include "xmlengine/xmlsyntax.h"

namespace vxxml {

namespace {

bool IsNameStart(wchar_t c) {
  // Of 0x2000 to 0x206F only the two joiners may start a name; IsNameChar lets 0x203F and 0x2040
  // back in after it.
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7 && IsXmlChar(static_cast<uint32_t>(c)) && c != 0x37E &&
          !(c >= 0x2000 && c <= 0x206F && c != 0x200C && c != 0x200D));
}
bool IsNameChar(wchar_t c) {
  return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

}  // namespace

bool IsXmlText(const wchar_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (!IsXmlChar(static_cast<uint32_t>(text[i]))) return false;
  return true;
}

bool IsNCName(std::wstring_view name) {
  // Testing for empty first keeps name[0] valid: a1 passes, 1a fails.
  if (name.empty() || name.size() > c_maxNameChars || !IsNameStart(name[0])) return false;
  for (wchar_t c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsDeclarable(const std::wstring& prefix, const std::wstring& uri) {
  if (prefix.empty()) return true;
  return IsNCName(prefix) && prefix != L"xml" && prefix != L"xmlns" && !uri.empty();
}

}  // namespace vxxml

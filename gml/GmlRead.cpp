/*
 * Answers questions about the reader's current element and passes its text to ParseList. Failed
 * reader calls become plain answers: no name, last child, no children, or message 306 for text.
 */
#include "gml/GmlRead.h"

#include "gml/GmlOptions.h"
#include "xml/XmlUtils.h"
#include "xml/xml.h"

namespace KOVA::gml {

std::wstring GmlName(IXMLReader* reader) {
  std::wstring name, ns;
  if (!XmlUtils::CurrentElement(reader, name, ns) || ns != c_xml_ns_gml) return std::wstring();
  return name;
}

bool IsGml(IXMLReader* reader, const wchar_t* name) { return XmlUtils::ValidateElement(reader, name, c_xml_ns_gml); }

bool IsLast(IXMLReader* reader) {
  // A failed call counts as "last", so a loop over siblings ends rather than going on.
  VARIANT_BOOL last = VARIANT_TRUE;
  return FAILED(reader->IsLastChild(&last)) || last != VARIANT_FALSE;
}

bool HasChildren(IXMLReader* reader) {
  VARIANT_BOOL children = VARIANT_FALSE;
  return SUCCEEDED(reader->HasChildren(&children)) && children != VARIANT_FALSE;
}

int StatedDimension(IXMLReader* reader, int otherwise) {
  std::wstring value;
  // The text must match exactly: "2" gives 2, while " 2" or "02" gives 0.
  if (!XmlUtils::GetAttribute(reader, L"srsDimension", c_xml_ns_gml, value)) return otherwise;
  if (value == L"2") return 2;
  if (value == L"3") return 3;
  return 0;
}

unsigned short ReadList(IXMLReader* reader, int delimiter, int dimension, bool swap, Positions& out, uint64_t exact) {
  // The library's own reader lends its text; another one copies it into a BSTR.
  ComPtr<IXMLReaderText> own;
  if (SUCCEEDED(own.QueryFrom(reader))) {
    // The view is borrowed, not owned, so it is parsed at once, before the reader is used again.
    const wchar_t* view = nullptr;
    size_t length = 0;
    if (FAILED(own->ReadTextView(&view, &length))) return 306;
    return ParseList(std::wstring_view(view, length), delimiter, dimension, swap, out, exact);
  }
  Bstr text;
  if (FAILED(reader->ReadText(text.Address()))) return 306;
  // A null BSTR is parsed as an empty text of length 0.
  return ParseList(std::wstring_view(text.Get() ? text.Get() : L"", text.Length()), delimiter, dimension, swap, out,
                   exact);
}

}  // namespace KOVA::gml

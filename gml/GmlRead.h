// The reader's walk over GML elements: names in the GML namespace, entering and leaving, and
// the position texts of the current element.
#pragma once

#include <string>

#include "gml/GmlLists.h"
#include "vexa/xml.h"

namespace KOVA::gml {

// The current element's local name when it is in the GML namespace, else empty.
std::wstring GmlName(IXMLReader* reader);
bool IsGml(IXMLReader* reader, const wchar_t* name);
inline bool Open(IXMLReader* reader) { return SUCCEEDED(reader->OpenElement()); }
inline bool Close(IXMLReader* reader) { return SUCCEEDED(reader->CloseElement()); }
inline bool Next(IXMLReader* reader) { return SUCCEEDED(reader->NextSibling()); }
bool IsLast(IXMLReader* reader);
// Whether the current element has child elements.
bool HasChildren(IXMLReader* reader);
// srsDimension of the current element: 2 or 3, `otherwise` when it has none, 0 for another value.
int StatedDimension(IXMLReader* reader, int otherwise);
// Parses the current element's text as a list (see ParseList); 0 or the message number.
unsigned short ReadList(IXMLReader* reader, int delimiter, int dimension, bool swap, Positions& out,
                        uint64_t exact = 0);

}  // namespace KOVA::gml

// GML read from arbitrary bytes: the document goes into our XML reader, then each of the five
// element classes reads it through COM. A refusal must be clean (no geometry held); a geometry
// read writes, and what it writes reads again and writes the same text.
#include <string>

#include "FuzzGml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vxfuzz::Ref<IXMLReader> reader = vxfuzz::LoadReader(std::string(reinterpret_cast<const char*>(data), size), true);
  if (!reader) return 0;
  vxfuzz::CheckGmlReads(reader.get(), [](const std::string& text) { return vxfuzz::LoadReader(text, true); });
  return 0;
}

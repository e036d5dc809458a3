// The XML reader's forward mode over arbitrary bytes: the bytes come through a stream, the
// cursor walks the whole document as a client would, then Reset reads the stream again for each
// of the five GML element classes, which read at the cursor through COM. A refusal must be clean
// (no geometry held); a geometry read writes, and what it writes reads again (forward) and writes
// the same text.
#include <string>

#include "FuzzGml.h"

namespace {

using namespace vxfuzz;

// A forward reader over the bytes; null when loading refuses them.
Ref<IXMLReader> Forward(const uint8_t* data, size_t size) {
  Ref<IStream> stream = StreamOf(data, size);
  Ref<IXMLForwardStream> forward = Create<IXMLForwardStream>(CLSID_XMLReader, IID_IXMLForwardStream);
  if (FAILED(forward->LoadFromStream(stream.get()))) return Ref<IXMLReader>();
  return Query<IXMLReader>(forward.get(), IID_IXMLReader);
}

// Every element below the current one, depth first; stops at the first failure.
bool Walk(IXMLReader* reader, int depth) {
  Check(depth <= 256);
  BSTR text = nullptr;
  if (SUCCEEDED(reader->ReadText(&text))) SysFreeString(text);
  VARIANT_BOOL children = VARIANT_FALSE;
  if (FAILED(reader->HasChildren(&children))) return false;
  if (children == VARIANT_FALSE) return true;
  if (FAILED(reader->OpenElement())) return false;
  for (;;) {
    if (!Walk(reader, depth + 1)) return false;
    VARIANT_BOOL last = VARIANT_TRUE;
    if (FAILED(reader->IsLastChild(&last))) return false;
    if (last != VARIANT_FALSE) break;
    if (FAILED(reader->NextSibling())) return false;
  }
  return SUCCEEDED(reader->CloseElement());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Ref<IXMLReader> reader = Forward(data, size);
  if (!reader) return 0;
  Walk(reader.get(), 0);
  // The stream seeks, and its start was read once already: reading it again must succeed.
  CheckGmlReads(reader.get(), [](const std::string& text) {
    return Forward(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  });
  return 0;
}

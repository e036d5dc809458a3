/*
 * Builds an XML document in memory by passing each piece to libxml2's text writer, which puts it
 * into a buffer held beside it in State. Open must succeed before any other call, since the rest
 * use m_state unchecked. Length and Content read the buffer alone, so Flush comes before them. A
 * negative libxml2 result becomes false.
 */
#include "xmlengine/xmlwrite.h"

#include <libxml/xmlwriter.h>

#include "xmlengine/xmldoc.h"

namespace vxxml {

struct TextWriter::State {
  xmlBufferPtr buffer = nullptr;
  xmlTextWriterPtr writer = nullptr;
  // The writer goes first: freeing it flushes what it still holds into the buffer, which it does
  // not own.
  ~State() {
    if (writer) xmlFreeTextWriter(writer);
    if (buffer) xmlBufferFree(buffer);
  }
};

namespace {
// The pointer lives only as long as the string, and libxml2 reads up to the first NUL.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
}  // namespace

TextWriter::TextWriter() = default;
TextWriter::~TextWriter() = default;

bool TextWriter::Open() {
  EnsureXmlLibrary();
  auto state = std::make_unique<State>();
  state->buffer = xmlBufferCreate();
  if (!state->buffer) return false;
  // The writer flushes after every piece, to know the document's size: a buffer that grew by
  // what each piece needs would be copied whole at each one.
  xmlBufferSetAllocationScheme(state->buffer, XML_BUFFER_ALLOC_DOUBLEIT);
  state->writer = xmlNewTextWriterMemory(state->buffer, 0);
  if (!state->writer) return false;
  // Stored only once both parts exist; on an earlier return the local State frees what was made
  // and m_state stays as it was.
  m_state = std::move(state);
  return true;
}

bool TextWriter::StartDocument() { return xmlTextWriterStartDocument(m_state->writer, "1.0", "UTF-8", nullptr) >= 0; }

bool TextWriter::StartElement(const std::string& qualifiedName) {
  return xmlTextWriterStartElement(m_state->writer, X(qualifiedName)) >= 0;
}

bool TextWriter::WriteAttribute(const std::string& qualifiedName, const std::string& value) {
  return xmlTextWriterWriteAttribute(m_state->writer, X(qualifiedName), X(value)) >= 0;
}

bool TextWriter::WriteString(const std::string& text) { return xmlTextWriterWriteString(m_state->writer, X(text)) >= 0; }

bool TextWriter::WriteComment(const std::string& text) {
  return xmlTextWriterWriteComment(m_state->writer, X(text)) >= 0;
}

bool TextWriter::EndElement() { return xmlTextWriterEndElement(m_state->writer) >= 0; }

bool TextWriter::SetIndent(bool indent) {
  if (xmlTextWriterSetIndent(m_state->writer, indent ? 1 : 0) < 0) return false;
  // Turning indentation off needs no indent string, so that case ends here as success.
  return !indent || xmlTextWriterSetIndentString(m_state->writer, reinterpret_cast<const xmlChar*>("  ")) >= 0;
}

// Elements still open are closed by libxml2 here.
bool TextWriter::EndDocument() { return xmlTextWriterEndDocument(m_state->writer) >= 0; }

bool TextWriter::Flush() { return xmlTextWriterFlush(m_state->writer) >= 0; }

size_t TextWriter::Length() const { return static_cast<size_t>(xmlBufferLength(m_state->buffer)); }

std::string TextWriter::Content() const {
  // Copied by length, so the result outlives the buffer.
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(m_state->buffer)),
                     static_cast<size_t>(xmlBufferLength(m_state->buffer)));
}

}  // namespace vxxml

// A document written into memory as UTF-8 over libxml2's text writer. Names and texts come
// already encoded and checked; every call answers false when libxml2 refuses or runs out of
// memory. No libxml2 type leaves this header.
#pragma once

#include <memory>
#include <string>

namespace vxxml {

class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates the buffer and the writer; false when either cannot be had.
  bool Open();

  bool StartDocument();  // the 1.0 declaration, UTF-8
  bool StartElement(const std::string& qualifiedName);
  bool WriteAttribute(const std::string& qualifiedName, const std::string& value);
  bool WriteString(const std::string& text);
  bool WriteComment(const std::string& text);
  bool EndElement();
  bool SetIndent(bool indent);  // two spaces a level
  bool EndDocument();
  bool Flush();
  // The bytes flushed so far.
  size_t Length() const;
  // What was flushed so far (throws std::bad_alloc).
  std::string Content() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace vxxml

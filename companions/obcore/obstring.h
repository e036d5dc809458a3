// Wide text: String (shared, reference-counted) and BString (owner of one BSTR).
#pragma once

#include <cstddef>
#include <string>

#include "vexa/platform/windows.h"

// Reference-counted wide text. Copies share one buffer (the count is atomic, so copies may
// live on different threads); the text is never changed in place, only replaced.
//
// String record (Write/Read): 32-bit little-endian character count, then that many
// characters as 4-byte little-endian units, no terminator.
class String {
 public:
  // Longest record Read accepts (and Write produces), in characters.
  static constexpr ULONG c_maxRecordChars = 1u << 24;

  String() noexcept : m_rep(nullptr) {}
  // UTF-8 text; null or text that is not valid UTF-8 gives the empty string.
  String(const char* utf8);
  // Null gives the empty string.
  String(const wchar_t* text);
  String(const wchar_t* text, size_t length);
  String(const String& other) noexcept;
  String(String&& other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
  ~String();

  String& operator=(const String& other) noexcept;
  String& operator=(String&& other) noexcept;
  String& operator=(const wchar_t* text);

  size_t Length() const noexcept;
  // Never null; terminated.
  const wchar_t* c_str() const noexcept;
  bool IsEmpty() const noexcept { return Length() == 0; }

  bool operator==(const String& other) const noexcept;
  bool operator==(const wchar_t* text) const noexcept;  // null compares as empty

  // The module's message text of that number (empty when it has none); true when non-empty.
  bool LoadStringW(UINT number, HMODULE module);

  // A new BSTR copy (caller frees); null only when allocation fails.
  BSTR MakeBSTR() const;
  // UTF-8 up to the first embedded terminator; empty when the text holds units that are no
  // Unicode scalar.
  std::string ToUtf8() const;

  // E_POINTER for a null stream; E_INVALIDARG for text longer than c_maxRecordChars.
  HRESULT Write(IStream* stream) const;
  // E_POINTER for a null stream; the stream's read failure, STG_E_READFAULT for a record
  // cut short, STG_E_INVALIDHEADER for a count above c_maxRecordChars or a unit that is no
  // Unicode scalar (above 0x10FFFF or a surrogate). On failure the String is unchanged.
  HRESULT Read(IStream* stream);

 private:
  struct Rep;
  void Adopt(Rep* rep) noexcept;
  Rep* m_rep;  // null is the empty string
};

// Owner of one BSTR (null until given one). Copies are deep.
class BString {
 public:
  BString() noexcept : m_bstr(nullptr) {}
  BString(const wchar_t* text);  // null stays null
  explicit BString(const String& text);
  BString(const BString& other);
  BString(BString&& other) noexcept : m_bstr(other.m_bstr) { other.m_bstr = nullptr; }
  ~BString();

  BString& operator=(const BString& other);
  BString& operator=(BString&& other) noexcept;
  BString& operator=(const wchar_t* text);
  BString& operator=(const String& text);

  BSTR Get() const noexcept { return m_bstr; }
  // For out parameters: frees the held BSTR first.
  BSTR* Address() noexcept;
  BSTR Detach() noexcept;
  // Takes ownership, freeing the one held before.
  void Attach(BSTR text) noexcept;
  UINT Length() const noexcept;

 private:
  BSTR m_bstr;
};

// Files and folders: paths, a cursor over a folder's entries, whole-file reads with a size
// cap, and whole-file writes. Paths are wide text; the file system sees their UTF-8 form.
#pragma once

#include <string>
#include <vector>

#include "vexa/platform/windows.h"

// A path kept as text; the separator is '/'.
class FileSystemPath {
 public:
  FileSystemPath() = default;
  explicit FileSystemPath(std::wstring path) : m_path(std::move(path)) {}

  const std::wstring& Text() const { return m_path; }
  bool IsEmpty() const { return m_path.empty(); }
  // Appends a name with one separator between (none when the path is empty).
  void AppendFile(const std::wstring& name);
  // The extension of the last component with its dot (".gtf"), or "" when it has none.
  std::wstring GetExtension() const;

 private:
  std::wstring m_path;
};

// The entries of one folder (not of its subfolders), in the order the system gives them. A
// folder that is missing or cannot be read gives no entries.
class DirectoryCursor {
 public:
  explicit DirectoryCursor(const FileSystemPath& folder);
  ~DirectoryCursor();
  DirectoryCursor(const DirectoryCursor&) = delete;
  DirectoryCursor& operator=(const DirectoryCursor&) = delete;

  // Moves to the next entry; false past the last.
  bool Next();
  // The current entry's name and full path.
  const std::wstring& GetName() const { return m_name; }
  FileSystemPath GetPathName() const;
  // Whether the current entry is "." or "..".
  bool IsDots() const;
  void Close();

 private:
  FileSystemPath m_folder;
  void* m_handle = nullptr;
  std::wstring m_name;
};

// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config; "" when neither is known.
std::wstring ObUserConfigFolder();

// Reads a whole regular file of at most maxBytes bytes. HRESULT_FROM_WIN32 of the system's
// error when it cannot be opened or read (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...),
// E_INVALIDARG for a path with an embedded NUL or that is not a regular file, and
// HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) above the cap; `bytes` changes only on success.
HRESULT ObReadWholeFile(const std::wstring& path, size_t maxBytes, std::vector<char>& bytes);
// Creates or replaces the file with exactly these bytes (written to a temporary beside it and
// renamed over it). HRESULT_FROM_WIN32 of the system's error on failure.
HRESULT ObWriteWholeFile(const std::wstring& path, const char* bytes, size_t count);
// A read-only IStream over a file already read (the stream owns a copy of the bytes), so
// that the stream readers can be used on file contents.
HRESULT ObCreateStreamOnBytes(const std::vector<char>& bytes, IStream** stream);

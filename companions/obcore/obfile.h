// Files and folders: paths, a cursor over a folder's entries, whole-file reads with a size
// cap, and whole-file writes. Paths are wide text; the file system sees their UTF-8 form.
#pragma once

#include <cstdint>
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

struct IGeometry;

// A private temporary file of records, written once from the start and read back from the
// start, as often as needed. The file is made by mkstemp ("GST" and six characters, mode
// 0600, close-on-exec) in $LUMTMPDIR when that names an existing directory by an absolute
// path, else in the platform's temporary folder; it is used through its one descriptor and
// deleted with the object (and when construction fails). Numbers are little-endian. Input
// records are (int32 ID, geometry stream form, float64 distance); geometry records are the
// stream form alone. No header, no record length.
class GeometryStream {
 public:
  // Throws the HRESULT (as a long) when the file cannot be made.
  GeometryStream();
  ~GeometryStream();
  GeometryStream(const GeometryStream&) = delete;
  GeometryStream& operator=(const GeometryStream&) = delete;

  // Each transfers the whole value or fails: a full disk is STG_E_MEDIUMFULL.
  HRESULT Write(int32_t value);
  HRESULT Write(double value);
  HRESULT WriteBytes(const void* bytes, ULONG count);
  // The geometry's stream form (IPersistStream::Save) written without its spatial reference,
  // which it gets back also when saving fails. Counts one geometry when it succeeds.
  HRESULT Write(IGeometry* geometry);
  // An input record; the first failure is returned and the record is then incomplete.
  HRESULT Write(int32_t id, IGeometry* geometry, double distance);

  // S_FALSE (value unchanged) at the end of the file, where a record may start;
  // STG_E_READFAULT for a value the file ends inside. A distance or a geometry never starts a
  // record: the end of the file before one is STG_E_READFAULT too.
  HRESULT Read(int32_t* value);
  HRESULT Read(double* value);
  HRESULT ReadBytes(void* bytes, ULONG count);
  // Loads the next stream form into geometry, which keeps its own spatial reference. The
  // loader reads no more than the file holds. Counts one geometry back when it succeeds.
  HRESULT Read(IGeometry* geometry);

  // Commits what was written and goes back to the start; the count stays.
  HRESULT Reset();
  // Geometries written minus geometries read back.
  LONG GetCount() const { return m_count; }
  // The stream over the file, for writers of stream forms (no reference is added).
  IStream* Stream() const { return m_stream; }
  // The file's path, while the object lives.
  const std::wstring& FileName() const { return m_fileName; }

  // The folder temporary files go to: $LUMTMPDIR when it is an absolute path to an existing
  // directory (and not too long for a file name in it), else the platform's temporary path.
  static std::wstring TemporaryFolder();

 private:
  HRESULT ReadValue(void* value, ULONG size);

  IStream* m_stream = nullptr;
  std::wstring m_fileName;
  std::string m_systemName;  // the path the file system knows, for the deletion
  LONG m_count = 0;
};

/*
 * Turns wide paths into UTF-8 for the POSIX calls and their errno values into HRESULTs, for folder
 * listing, whole-file reads and writes, and a temporary file of geometry records. The whole-file
 * functions share no state but a serial number for temporary names. GeometryStream holds one
 * stream with one position for both directions: write the records, call Reset, then read the
 * fields back in the order they were written. Its constructor reports failure by throwing a long,
 * while its other operations return an HRESULT.
 */
#include "obcore/obfile.h"

#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexa/platform/descriptorstream.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/platform/utf8.h"

// Win32 codes the file functions answer that the platform layer does not name.
#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_READ_FAULT
#define ERROR_READ_FAULT 30L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif

namespace {

// The file system's form of a wide path: UTF-8, refused when it holds a NUL or a value
// that is no Unicode scalar (neither could name the file meant).
bool ToSystemPath(const std::wstring& path, std::string& out) {
  // Cleared first because AppendUtf8 adds to what the string already holds.
  out.clear();
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
  return vx::AppendUtf8(path.data(), path.size(), out);
}

// Takes the error by value, so callers must pick up errno before any cleanup call that may change
// it. ENOSPC becomes Win32 code 112, which is HRESULT 0x80070070. The fallback stands in for
// errors outside the table: callers that read give a read fault, callers that write a write fault.
HRESULT FromErrno(int error, LONG fallback) {
  switch (error) {
    case ENOENT: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR: return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENAMETOOLONG: return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    case EMFILE:
    case ENFILE: return HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES);
    case ENOSPC:
    case EDQUOT: return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case ENOMEM: return E_OUTOFMEMORY;
    default: return HRESULT_FROM_WIN32(fallback);
  }
}

// Sole owner of a descriptor, closing it on every way out of a function. Copies are barred because
// two owners would close the same number twice, and by then the number may belong to another file.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_fd; }
  // Closes now, so that a failing close can be reported.
  int Close() {
    int fd = m_fd;
    // Given up before the close, even one that fails, so the destructor cannot close the number
    // again. A second Close finds -1 and answers 0.
    m_fd = -1;
    return fd >= 0 ? ::close(fd) : 0;
  }

 private:
  int m_fd;
};

}  // namespace

// ---- paths ------------------------------------------------------------------------------

void FileSystemPath::AppendFile(const std::wstring& name) {
  if (name.empty()) return;
  // An empty path takes the name unchanged, leading slashes included, so an absolute name stays
  // absolute.
  if (m_path.empty()) {
    m_path = name;
    return;
  }
  size_t start = 0;
  while (start < name.size() && name[start] == L'/') ++start;
  // With the name's own leading slashes skipped, "/data" or "/data/" plus "//x" both give
  // "/data/x".
  if (m_path.back() != L'/') m_path += L'/';
  m_path.append(name, start, std::wstring::npos);
}

std::wstring FileSystemPath::GetExtension() const {
  const size_t slash = m_path.rfind(L'/');
  const size_t begin = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = m_path.rfind(L'.');
  // A dot before the last slash belongs to a folder: "/a.b/c" has its dot at 2 and its last
  // component at 5, so the answer is "". "x.tar.gz" gives ".gz", and ".profile" gives the whole
  // name.
  if (dot == std::wstring::npos || dot < begin) return std::wstring();
  return m_path.substr(dot);
}

// ---- folders ----------------------------------------------------------------------------

DirectoryCursor::DirectoryCursor(const FileSystemPath& folder) : m_folder(folder) {
  std::string path;
  // A path that cannot be converted or opened leaves the handle null, which Next answers with
  // false from the first call on.
  if (ToSystemPath(folder.Text(), path)) m_handle = ::opendir(path.c_str());
}

DirectoryCursor::~DirectoryCursor() { Close(); }

// Entries come with "." and ".." among them, so a caller that descends into folders must test
// IsDots or it would loop. The name is empty again once the end is reached.
bool DirectoryCursor::Next() {
  m_name.clear();
  if (!m_handle) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(static_cast<DIR*>(m_handle));
    if (!entry) return false;
    // A name that is not UTF-8 has no wide form that would open it again: not listed.
    if (vx::Utf8ToWide(entry->d_name, m_name)) return true;
  }
}

// Before the first Next, and after the last, the name is empty and this is the folder itself.
FileSystemPath DirectoryCursor::GetPathName() const {
  FileSystemPath path = m_folder;
  path.AppendFile(m_name);
  return path;
}

bool DirectoryCursor::IsDots() const { return m_name == L"." || m_name == L".."; }

void DirectoryCursor::Close() {
  if (m_handle) ::closedir(static_cast<DIR*>(m_handle));
  // The null handle makes a repeated Close, and the destructor after it, do nothing.
  m_handle = nullptr;
  m_name.clear();
}

std::wstring ObUserConfigFolder() {
  // Relative values are ignored, as the base-directory convention asks.
  std::wstring folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A value that does not convert from UTF-8 is passed over like a relative one, and HOME is tried
  // next. Neither folder is checked for existence.
  if (config && config[0] == '/' && vx::Utf8ToWide(config, folder)) return folder;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/' && vx::Utf8ToWide(home, folder)) {
    FileSystemPath path(folder);
    path.AppendFile(L".config");
    return path.Text();
  }
  return std::wstring();
}

// ---- whole files ----------------------------------------------------------------------

HRESULT ObReadWholeFile(const std::wstring& path, size_t maxBytes, std::vector<char>& bytes) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return E_INVALIDARG;
  // Non-blocking so that a FIFO or device named by the path cannot stall the open.
  FileDescriptor fd(::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) return FromErrno(errno, ERROR_READ_FAULT);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return FromErrno(errno, ERROR_READ_FAULT);
  if (!S_ISREG(info.st_mode)) return E_INVALIDARG;
  // The negative test comes first, since the cast would turn a negative size into a huge one.
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
    return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
  // The file may grow after fstat: read at most one byte past the cap to see it.
  std::vector<char> content;
  try {
    // One byte more than the reported size leaves room for the read that finds the end: a file of
    // 10 bytes gets a buffer of 11, filled to 10, and the next read answers 0.
    content.resize(static_cast<size_t>(info.st_size) + 1);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // Never past one byte beyond the cap, without overflowing at the largest cap.
  const size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
  size_t filled = 0;
  for (;;) {
    // A full buffer must grow before reading on, because a read of zero bytes answers 0 and would
    // pass for the end of the file. With a cap of 100 and a file reported as 5 bytes, the buffer
    // goes from 6 to 101 at once; larger caps grow by at most 65536 a step.
    if (filled == content.size()) {
      if (filled > maxBytes || filled == limit) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
      try {
        content.resize(filled + std::min<size_t>(limit - filled, 65536));
      } catch (...) {
        return E_OUTOFMEMORY;
      }
    }
    const ssize_t n = ::read(fd.Get(), content.data() + filled, content.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, ERROR_READ_FAULT);
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled > maxBytes) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
  content.resize(filled);
  bytes.swap(content);
  return S_OK;
}

HRESULT ObWriteWholeFile(const std::wstring& path, const char* bytes, size_t count) {
  if (!bytes && count) return E_POINTER;
  std::string target;
  if (!ToSystemPath(path, target)) return E_INVALIDARG;
  // The temporary lies beside the target so that the rename stays on one file system; a
  // reader sees the old file or the new one, never part of either.
  static std::atomic<unsigned> s_serial{0};
  std::string temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    // The process ID keeps processes apart and the serial keeps threads and calls apart, as in
    // "a.txt.tmp41.7". O_EXCL refuses a name left over from an earlier run, and the next serial is
    // tried.
    temporary = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(s_serial++);
    raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (raw < 0 && errno != EEXIST) return FromErrno(errno, ERROR_WRITE_FAULT);
  }
  if (raw < 0) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
  FileDescriptor fd(raw);
  // The error arrives as a copy, since the close and the unlink may overwrite errno.
  auto fail = [&](int error) {
    fd.Close();
    ::unlink(temporary.c_str());
    return FromErrno(error, ERROR_WRITE_FAULT);
  };
  // A replaced file keeps its permissions.
  struct stat old {};
  // The mask drops the file type bits and keeps the permission, set-ID and sticky bits.
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.Get(), old.st_mode & 07777);
  size_t written = 0;
  // A write may take only part of the bytes, so each round goes on from what was taken. A count of
  // 0 skips the loop and leaves an empty file.
  while (written < count) {
    const ssize_t n = ::write(fd.Get(), bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<size_t>(n);
  }
  // The data is forced out before the rename, so the target's name does not come to stand for
  // bytes still unwritten. EINVAL means the file cannot be synchronized at all and is let pass.
  if (::fsync(fd.Get()) != 0 && errno != EINVAL) return fail(errno);
  if (fd.Close() != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return FromErrno(error, ERROR_WRITE_FAULT);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return FromErrno(error, ERROR_WRITE_FAULT);
  }
  return S_OK;
}

HRESULT ObCreateStreamOnBytes(const std::vector<char>& bytes, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  // The stream takes its size as a ULONG: 4294967295 bytes is the most that fits, and a larger
  // count would be cut by the cast.
  if (bytes.size() > 0xFFFFFFFFull) return E_INVALIDARG;
  return VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), stream);
}

// ---- the geometry temporary stream ---------------------------------------------------------

namespace {

// The platform's temporary path, with its closing separator, as the platform reports it.
std::wstring PlatformTemporaryPath() {
  DWORD size = GetTempPathW(0, nullptr);
  std::wstring text(size, L'\0');
  // The first call gives the size with the terminator, the second the length without it: 6, then 5
  // for "/tmp/". A result not below the size means the path no longer fits, and the default is
  // used.
  DWORD n = size ? GetTempPathW(size, text.data()) : 0;
  text.resize(n < size ? n : 0);
  if (text.empty()) text = L"/tmp/";
  return text;
}

// The characters mkstemp's name adds to the folder: a separator, "GST" and six more.
constexpr size_t c_nameLength = 1 + 3 + 6;

}  // namespace

std::wstring GeometryStream::TemporaryFolder() {
  const char* value = std::getenv("LUMTMPDIR");
  if (value && value[0] == '/') {
    const size_t length = std::strlen(value);
    struct stat st;
    std::wstring wide;
    // PATH_MAX counts the terminating NUL, hence the strict comparison with the ten characters
    // still to be added. A value failing one of these tests falls through to the platform's
    // folder.
    if (length + c_nameLength < PATH_MAX && ::stat(value, &st) == 0 && S_ISDIR(st.st_mode) &&
        vx::Utf8ToWide(std::string_view(value, length), wide))
      return wide;
  }
  return PlatformTemporaryPath();
}

// A constructor that throws gets no destructor call, so each failure after the file exists must
// unlink it here.
GeometryStream::GeometryStream() {
  std::wstring folder = TemporaryFolder();
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  std::string pattern;
  if (!ToSystemPath(folder, pattern)) throw static_cast<long>(E_INVALIDARG);
  // The root is the one folder that still ends in a slash after the stripping above.
  if (pattern != "/") pattern += '/';
  pattern += "GSTXXXXXX";
  if (pattern.size() >= PATH_MAX) throw static_cast<long>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
  int fd;
  do {
    // The six X characters are replaced in place, so from here on the pattern is the file's real
    // path.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw static_cast<long>(FromErrno(errno, ERROR_WRITE_FAULT));
  // mkstemp asks for 0600; a file the umask or the folder made wider is narrowed all the same.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    throw static_cast<long>(FromErrno(error, ERROR_ACCESS_DENIED));
  }
  std::wstring name;
  // The last nine characters, "GST" and the six chosen ones, are ASCII and can be widened one by
  // one.
  if (!vx::Utf8ToWide(pattern, name)) name = folder + L"/" + std::wstring(pattern.end() - 9, pattern.end());
  const HRESULT hr = VxCreateStreamOnDescriptor(fd, name.c_str(), &m_stream);
  if (FAILED(hr)) {
    ::unlink(pattern.c_str());
    throw static_cast<long>(hr);
  }
  m_fileName = std::move(name);
  m_systemName = std::move(pattern);
}

// The name is removed whether or not others still hold references to the stream.
GeometryStream::~GeometryStream() {
  if (m_stream) m_stream->Release();
  ::unlink(m_systemName.c_str());
}

HRESULT GeometryStream::WriteBytes(const void* bytes, ULONG count) {
  if (!bytes && count) return E_POINTER;
  ULONG done = 0;
  HRESULT hr = m_stream->Write(bytes, count, &done);
  if (FAILED(hr)) return hr;
  // A stream may report success after taking only some of the bytes; that counts as a full disk.
  return done == count ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT GeometryStream::Write(int32_t value) {
  unsigned char bytes[4];
  // Shifting the unsigned form fixes the byte order on every host: -2 is written as FE FF FF FF.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
  return WriteBytes(bytes, 4);
}

HRESULT GeometryStream::Write(double value) {
  uint64_t bits;
  // The bit pattern is copied, not converted, so 1.0 goes out as six zero bytes, F0 and 3F, and
  // reads back exactly.
  std::memcpy(&bits, &value, 8);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  return WriteBytes(bytes, 8);
}

// The geometry is changed for the length of the save, so no other thread may use it meanwhile. The
// reference held in sr keeps the spatial reference alive while it is detached.
HRESULT GeometryStream::Write(IGeometry* geometry) {
  if (!geometry) return E_POINTER;
  IPersistStream* persist = nullptr;
  HRESULT hr = geometry->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (FAILED(hr)) return hr;
  ISpatialReference* sr = nullptr;
  hr = geometry->get_SpatialReference(&sr);
  if (SUCCEEDED(hr) && sr) hr = geometry->putref_SpatialReference(nullptr);
  if (SUCCEEDED(hr)) {
    hr = persist->Save(m_stream, TRUE);
    if (sr) {
      const HRESULT back = geometry->putref_SpatialReference(sr);
      // A failed save outranks a failure to put the spatial reference back.
      if (SUCCEEDED(hr) && FAILED(back)) hr = back;
    }
  }
  if (sr) sr->Release();
  persist->Release();
  // If only putting the reference back failed, the form is already in the file but is not counted.
  if (hr == S_OK) ++m_count;
  return FAILED(hr) ? hr : S_OK;
}

HRESULT GeometryStream::Write(int32_t id, IGeometry* geometry, double distance) {
  HRESULT hr = Write(id);
  if (SUCCEEDED(hr)) hr = Write(geometry);
  if (SUCCEEDED(hr)) hr = Write(distance);
  return hr;
}

HRESULT GeometryStream::ReadValue(void* value, ULONG size) {
  ULONG done = 0;
  HRESULT hr = m_stream->Read(value, size, &done);
  if (FAILED(hr)) return hr;
  // S_FALSE means that no byte was left, and it is a success code, so callers must compare with
  // S_OK rather than use SUCCEEDED. For a size of 4, 0 bytes give S_FALSE and 3 give
  // STG_E_READFAULT.
  if (done == 0) return S_FALSE;
  return done == size ? S_OK : STG_E_READFAULT;
}

HRESULT GeometryStream::ReadBytes(void* bytes, ULONG count) {
  if (!bytes && count) return E_POINTER;
  // Answered here because ReadValue would take zero bytes for the end of the file.
  if (count == 0) return S_OK;
  const HRESULT hr = ReadValue(bytes, count);
  return hr == S_FALSE ? STG_E_READFAULT : hr;
}

HRESULT GeometryStream::Read(int32_t* value) {
  if (!value) return E_POINTER;
  unsigned char bytes[4];
  const HRESULT hr = ReadValue(bytes, 4);
  // Passes S_FALSE on, which is how a loop over input records learns that it is done.
  if (hr != S_OK) return hr;
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  *value = static_cast<int32_t>(bits);
  return S_OK;
}

HRESULT GeometryStream::Read(double* value) {
  if (!value) return E_POINTER;
  unsigned char bytes[8];
  // No record starts with a distance: the end of the file here cuts a record short.
  const HRESULT hr = ReadValue(bytes, 8);
  if (hr == S_FALSE) return STG_E_READFAULT;
  if (hr != S_OK) return hr;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  std::memcpy(value, &bits, 8);
  return S_OK;
}

HRESULT GeometryStream::Read(IGeometry* geometry) {
  if (!geometry) return E_POINTER;
  IPersistStream* persist = nullptr;
  HRESULT hr = geometry->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (FAILED(hr)) return hr;
  ISpatialReference* sr = nullptr;
  hr = geometry->get_SpatialReference(&sr);
  if (SUCCEEDED(hr)) {
    hr = persist->Load(m_stream);
    // A loader answers S_FALSE when the stream ends before the form begins; every record
    // holds a whole form, so that is a record cut short.
    if (hr == S_FALSE) hr = STG_E_READFAULT;
    // Put back also after a failed load, and also when null, so that the loaded form cannot leave
    // a spatial reference of its own behind.
    const HRESULT back = geometry->putref_SpatialReference(sr);
    if (SUCCEEDED(hr) && FAILED(back)) hr = back;
  }
  if (sr) sr->Release();
  persist->Release();
  // Reading all records again after a Reset counts down again: 3 written and read twice gives -3.
  if (hr == S_OK) --m_count;
  return hr;
}

// Needed between writing and reading, since the shared position otherwise stands behind the last
// record. The contents are not cut, so a write after it goes over the first records.
HRESULT GeometryStream::Reset() {
  HRESULT hr = m_stream->Commit(0);
  if (FAILED(hr)) return hr;
  LARGE_INTEGER start{};
  return m_stream->Seek(start, STREAM_SEEK_SET, nullptr);
}


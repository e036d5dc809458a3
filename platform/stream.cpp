// Memory and file streams. Both carry the document version the library's persistence reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "vexa/platform/descriptorstream.h"
#include "internal.h"

namespace {

// Writes, SetSize and the creation of memory streams refuse to pass this 2 GiB limit, while
// seeking and reading may go beyond it.
constexpr uint64_t kMaxStreamSize = uint64_t(1) << 31;

// IUnknown, ISequentialStream, IStream and IVxDocumentVersion for both kinds of stream.
class StreamBase : public vxp::HeapObject<StreamBase, IStream, IVxDocumentVersion> {
 public:
  // The casts pick the base subobject the caller will use; a bare this would give the wrong vtable
  // for one of the two bases. IUnknown goes through IStream on every call, since COM compares
  // IUnknown pointers to tell whether two interfaces belong to one object.
  void* Lookup(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) return static_cast<IStream*>(this);
    if (riid == IID_IVxDocumentVersion) return static_cast<IVxDocumentVersion*>(this);
    return nullptr;
  }
  HRESULT GetDocumentVersion(LONG* version) override {
    if (!version) return E_POINTER;
    *version = version_;
    return S_OK;
  }
  HRESULT SetDocumentVersion(LONG version) override {
    version_ = version;
    return S_OK;
  }

  // The position changes only on success and may land past the end, where a read finds nothing and
  // a write extends the stream. In a 100-byte stream, STREAM_SEEK_END with a move of -30 gives 70,
  // while STREAM_SEEK_SET with -1 fails.
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: {
        uint64_t size;
        // The length is asked for at each seek because a file can change size through a clone or
        // another process.
        HRESULT hr = Size(size);
        if (FAILED(hr)) return hr;
        base = static_cast<int64_t>(size);
        break;
      }
      default: return STG_E_INVALIDFUNCTION;
    }
    int64_t target;
    // Rejecting overflow and negative sums keeps position_ within 0 to INT64_MAX, which
    // FileStream::Read relies on for its subtraction.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  // Copying starts at the current position of both streams and moves both. A request for 150000
  // bytes goes through the buffer as 65536, 65536 and 18928.
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    if (!target) return STG_E_INVALIDPOINTER;
    uint64_t left = cb.QuadPart, read = 0, written = 0;
    HRESULT hr = S_OK;
    unsigned char buf[65536];
    while (left) {
      ULONG chunk = static_cast<ULONG>(left < sizeof buf ? left : sizeof buf);
      ULONG got = 0;
      hr = Read(buf, chunk, &got);
      // Reaching the end of the source is success: the caller learns from pcbRead that fewer than
      // cb bytes were there.
      if (FAILED(hr) || got == 0) break;
      read += got;
      ULONG put = 0;
      hr = target->Write(buf, got, &put);
      // This is added before hr is tested, so a write that fails midway still has its stored bytes
      // counted.
      written += put;
      if (FAILED(hr)) break;
      // A target may store less than asked and still return success; without this test the rest of
      // the chunk would be dropped silently.
      if (put != got) {
        hr = STG_E_MEDIUMFULL;
        break;
      }
      left -= got;
    }
    if (pcbRead) pcbRead->QuadPart = read;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

 protected:
  friend HeapObject;  // deletes through this destructor
  virtual ~StreamBase() = default;
  // Current length in bytes; Seek needs it for moves relative to the end.
  virtual HRESULT Size(uint64_t& size) = 0;

  // Kept beside the data, not in it: clones take it over, but reading or writing the stream never
  // touches it.
  LONG version_ = VX_DEFAULT_DOCUMENT_VERSION;
  // Offset of the next byte to read or write, which may lie past the end.
  uint64_t position_ = 0;
};

// The content is one vector, so a clone gets a copy of the bytes and later writes to either stream
// do not show in the other. Clones of a FileStream, in contrast, share the file.
class MemoryStream final : public StreamBase {
 public:
  // A short read is not an error. With 10 bytes stored and the position at 7, a request for 8
  // returns 3 and leaves the position at 10; the next read returns 0, also with S_OK.
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    // Without this test the unsigned subtraction below would wrap when the position is past the
    // end.
    if (position_ < bytes_.size()) {
      uint64_t avail = bytes_.size() - position_;
      n = static_cast<ULONG>(avail < cb ? avail : cb);
      if (n) std::memcpy(pv, bytes_.data() + position_, n);
      position_ += n;
    }
    if (pcbRead) *pcbRead = n;
    return S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // The sum is computed in 64 bits, so a 32-bit cb cannot wrap it. The write is refused whole,
    // before a byte is stored.
    if (position_ + cb > kMaxStreamSize) return STG_E_MEDIUMFULL;
    try {
      // Growing zero-fills any gap left by a seek: with 4 bytes stored and the position at 10,
      // writing 2 bytes makes the size 12 and bytes 4 to 9 zero.
      if (position_ + cb > bytes_.size()) bytes_.resize(position_ + cb);
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    if (cb) std::memcpy(bytes_.data() + position_, pv, cb);
    position_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }
  // The position stays put. After a shrink it may lie past the end, and the next write of data
  // grows the vector again.
  HRESULT SetSize(ULARGE_INTEGER newSize) override {
    if (newSize.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
    try {
      bytes_.resize(newSize.QuadPart);
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Clearing everything also leaves pwcsName null, so the caller has no name to free whatever
    // the flags say.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_.size();
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }
  HRESULT Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    *clone = nullptr;
    auto* copy = new (std::nothrow) MemoryStream();
    if (!copy) return E_OUTOFMEMORY;
    try {
      copy->bytes_ = bytes_;
    } catch (const std::bad_alloc&) {
      // Drops the reference the new object was created with, the same one the caller receives on
      // success.
      copy->Release();
      return E_OUTOFMEMORY;
    }
    copy->position_ = position_;
    copy->version_ = version_;
    *clone = copy;
    return S_OK;
  }

  // Public so that VxCreateMemoryStream can fill it before the stream is handed out.
  std::vector<unsigned char> bytes_;

 protected:
  HRESULT Size(uint64_t& size) override {
    size = bytes_.size();
    return S_OK;
  }
};

// A time of 1 s and 500 ns after the Unix epoch adds 10000000 + 5 ticks to the 1601 offset; the
// 64-bit total is then split into its low and high halves.
FILETIME FileTimeOf(const struct timespec& t) {
  // 100 ns ticks since 1601-01-01.
  uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Codes not listed become E_FAIL, so a new case is needed only where callers must tell the failure
// apart.
HRESULT ErrnoResult(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: return STG_E_FILENOTFOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return STG_E_ACCESSDENIED;
    case ENOSPC: case EFBIG: return STG_E_MEDIUMFULL;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    default: return E_FAIL;
  }
}

// A stream over a file descriptor; positions are its own (pread/pwrite), so clones are independent.
class FileStream final : public StreamBase {
 public:
  // The stream owns fd from here on and closes it in its destructor. If construction throws, the
  // descriptor still belongs to the caller.
  FileStream(int fd, DWORD mode, std::wstring path) : fd_(fd), mode_(mode), path_(std::move(path)) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // The low two bits of the mode hold the access, and STGM_READ is 0, so they must be compared
    // as a value rather than tested as a flag.
    if ((mode_ & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
    // No file reaches past the largest offset, and pread refuses a range that would: a read
    // out there ends short, as at any end of file.
    const uint64_t reachable = uint64_t(INT64_MAX) - position_;
    // At 10 bytes below INT64_MAX a request for 100 becomes one for 10.
    if (cb > reachable) cb = static_cast<ULONG>(reachable);
    ULONG done = 0;
    // pread may return less than asked before the end, so the loop goes on until the request is
    // filled or a read returns 0.
    while (done < cb) {
      ssize_t n = pread(fd_, static_cast<char*>(pv) + done, cb - done, static_cast<off_t>(position_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return STG_E_READFAULT;
      if (n == 0) break;
      done += static_cast<ULONG>(n);
      position_ += static_cast<uint64_t>(n);
    }
    if (pcbRead) *pcbRead = done;
    return S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    if (position_ + cb > kMaxStreamSize) return STG_E_MEDIUMFULL;
    ULONG done = 0;
    while (done < cb) {
      ssize_t n = pwrite(fd_, static_cast<const char*>(pv) + done, cb - done, static_cast<off_t>(position_));
      if (n < 0 && errno == EINTR) continue;
      // A result of 0 counts as a failure too, since retrying it could loop forever.
      if (n <= 0) {
        // position_ has already moved by the same number of bytes, so the count and the position
        // agree after a partial write.
        if (pcbWritten) *pcbWritten = done;
        return n < 0 && (errno == ENOSPC || errno == EFBIG) ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
      }
      done += static_cast<ULONG>(n);
      position_ += static_cast<uint64_t>(n);
    }
    if (pcbWritten) *pcbWritten = done;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER newSize) override {
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    if (newSize.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
    if (ftruncate(fd_, static_cast<off_t>(newSize.QuadPart)) != 0) return ErrnoResult(errno);
    return S_OK;
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    struct stat st;
    if (fstat(fd_, &st) != 0) return ErrnoResult(errno);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<uint64_t>(st.st_size);
    stat->mtime = FileTimeOf(st.st_mtim);
    stat->ctime = FileTimeOf(st.st_ctim);
    stat->atime = FileTimeOf(st.st_atim);
    stat->grfMode = mode_;
    // The name comes from the COM task allocator because the caller frees it with CoTaskMemFree;
    // STATFLAG_NONAME spares both sides that work.
    if (!(flags & STATFLAG_NONAME)) {
      size_t bytes = (path_.size() + 1) * sizeof(wchar_t);
      auto* name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
      if (!name) return STG_E_INSUFFICIENTMEMORY;
      std::memcpy(name, path_.c_str(), bytes);
      stat->pwcsName = name;
    }
    return S_OK;
  }
  HRESULT Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    *clone = nullptr;
    // The duplicate shares the kernel's file offset with the original, which does no harm because
    // pread and pwrite ignore it. Each stream needs its own descriptor, as each destructor closes
    // one.
    int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return ErrnoResult(errno);
    auto* copy = new (std::nothrow) FileStream(fd, mode_, path_);
    if (!copy) {
      close(fd);
      return E_OUTOFMEMORY;
    }
    copy->position_ = position_;
    copy->version_ = version_;
    *clone = copy;
    return S_OK;
  }

 protected:
  ~FileStream() override { close(fd_); }
  HRESULT Size(uint64_t& size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return ErrnoResult(errno);
    size = static_cast<uint64_t>(st.st_size);
    return S_OK;
  }

 private:
  int fd_;
  // The access bits gate Read, Write and SetSize; the whole value is what Stat reports.
  DWORD mode_;
  std::wstring path_;
};

}  // namespace

// The bytes are copied, so the caller may free data at once. Null data with size 0 gives an empty
// stream, and the position starts at 0.
VXAPI HRESULT VxCreateMemoryStream(const void* data, ULONG size, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (!data && size) return E_INVALIDARG;
  if (size > kMaxStreamSize) return STG_E_MEDIUMFULL;
  auto* s = new (std::nothrow) MemoryStream();
  if (!s) return E_OUTOFMEMORY;
  try {
    if (size) s->bytes_.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  } catch (const std::bad_alloc&) {
    s->Release();
    return E_OUTOFMEMORY;
  }
  *stream = s;
  return S_OK;
}

VXAPI HRESULT CreateStreamOnHGlobal(void* global, BOOL, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (global) return E_INVALIDARG;  // only fresh memory streams are offered
  return VxCreateMemoryStream(nullptr, 0, stream);
}

// Takes over fd whatever the outcome: every failure path closes it, so the caller must not close
// it again.
VXAPI HRESULT VxCreateStreamOnDescriptor(int fd, LPCWSTR path, IStream** stream) {
  if (!stream || fd < 0) {
    if (fd >= 0) close(fd);
    return stream ? E_INVALIDARG : E_POINTER;
  }
  *stream = nullptr;
  struct stat st;
  // Positioned reads and writes need a seekable file, so pipes, sockets and devices are turned
  // away here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return STG_E_ACCESSDENIED;
  }
  FileStream* s;
  try {
    s = new FileStream(fd, STGM_READWRITE, path ? path : L"");
  } catch (const std::bad_alloc&) {
    close(fd);
    return E_OUTOFMEMORY;
  }
  *stream = s;
  return S_OK;
}

VXAPI HRESULT SHCreateStreamOnFileW(LPCWSTR path, DWORD mode, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (!path || !*path) return E_INVALIDARG;
  std::string utf8;
  if (!vxp::WideToUtf8(path, utf8)) return E_INVALIDARG;
  int flags;
  switch (mode & 3) {
    case STGM_READ: flags = O_RDONLY; break;
    case STGM_WRITE: flags = O_WRONLY; break;
    case STGM_READWRITE: flags = O_RDWR; break;
    default: return E_INVALIDARG;
  }
  if (mode & STGM_CREATE) {
    // Creating also truncates, which has no defined result on a descriptor opened for reading
    // only.
    if ((mode & 3) == STGM_READ) return E_INVALIDARG;
    flags |= O_CREAT | O_TRUNC;
  }
  // Opened without blocking, so that a FIFO with nobody at its other end is refused at once
  // rather than holding the call; only regular files are taken, and they never block.
  int fd;
  do {
    fd = open(utf8.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader; it is reported
  // like any other file that is not regular.
  if (fd < 0) return errno == ENXIO ? STG_E_ACCESSDENIED : ErrnoResult(errno);
  struct stat st;
  // The type is checked first, then O_NONBLOCK is removed while the other status flags are kept.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return STG_E_ACCESSDENIED;
  }
  FileStream* s;
  try {
    s = new FileStream(fd, mode, path);
  } catch (const std::bad_alloc&) {
    close(fd);
    return E_OUTOFMEMORY;
  }
  *stream = s;
  return S_OK;
}

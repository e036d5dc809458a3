// The registry: a hierarchical, case-insensitive tree kept in one text file and cached in
// memory. Reads take a shared lock on "<file>.lock" and re-read the file when its identity
// (device, inode, size, times) changed; writes take the exclusive lock, re-read, apply, write a
// temporary file beside it, sync it, rename it over the original and sync the folder, so a
// crash leaves either the old file or the new one, never a short one. A batch holds the
// exclusive lock across many changes and writes them once at its end.
//
// File format (UTF-8 text, '\n' line ends; a lone '\r' before '\n' is ignored):
//   VEXA-REGISTRY 1                   first line, always present (a missing file is empty)
//   # comment                         ignored, as are empty lines
//   [HKCR\Name\Name]                  a key (root HKCR, HKCU, HKLM or HKU, then its path)
//   "Name"=1:48006900                 a value of the key above: "name"=type:hex bytes
// Names keep their case. In names, printable ASCII other than % " \ [ ] and valid characters
// from U+00A0 up are written as themselves; every other character is %XXXXXXXX (its 32-bit
// value in hex), so any name and any bytes round-trip. Every key is listed, also empty ones.
// A file that breaks any rule (or exceeds the size and count limits), a file of zero bytes
// included, is damaged: every call then fails with ERROR_REGISTRY_CORRUPT, the debug output
// names the file and the first bad line, and the file is never overwritten. A file that cannot
// be read at all answers ERROR_CANTREAD.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <new>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "internal.h"

struct VxKeyRecord {
  int root;
  std::vector<std::wstring> path;
};

namespace {

constexpr size_t kMaxFileBytes = size_t(32) << 20;
constexpr size_t kMaxKeys = size_t(1) << 20;
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxDepth = 512;
constexpr DWORD kMaxValueBytes = DWORD(4) << 20;
constexpr const char* kHeader = "VEXA-REGISTRY 1";
constexpr const char* kRootNames[4] = {"HKCR", "HKCU", "HKLM", "HKU"};

std::wstring Fold(std::wstring_view s) {
  std::wstring f(s);
  for (wchar_t& c : f)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return f;
}

struct Value {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Node {
  std::wstring name;
  std::map<std::wstring, std::unique_ptr<Node>> children;  // by folded name
  std::map<std::wstring, Value> values;                     // by folded name
};

struct FileId {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  struct timespec ctime {};
};

bool SameId(const FileId& a, const FileId& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
}

FileId IdOf(const struct stat& st) {
  FileId id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  id.ctime = st.st_ctim;
  return id;
}

// ---- file path and locking ----

bool RegistryPath(std::string& path) {
  const char* env = std::getenv("VEXA_REGISTRY");
  if (env && *env) {
    path = env;
    return true;
  }
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) {
    path = std::string(xdg) + "/vexa/registry";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home && *home) {
    path = std::string(home) + "/.config/vexa/registry";
    return true;
  }
  return false;
}

bool MakeParents(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    std::string dir = path.substr(0, i);
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

class FileLock {
 public:
  FileLock(const std::string& path, int operation) {
    std::string name = path + ".lock";
    fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    while (flock(fd_, operation) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Store {
  std::mutex mutex;
  bool loaded = false;
  std::string path;
  FileId id;
  LONG status = ERROR_SUCCESS;  // ERROR_REGISTRY_CORRUPT or ERROR_CANTREAD while unusable
  Node roots[4];
  std::unordered_set<VxKeyRecord*> handles;
  // The open batch: its thread, nesting, file and lock; changes wait in `roots` until its end.
  std::condition_variable batchEnded;
  std::thread::id batchOwner;
  unsigned batchDepth = 0;
  bool batchDirty = false;
  bool batchDropped = false;  // a nested end without commit
  std::string batchPath;
  std::unique_ptr<FileLock> batchLock;
};

Store& S() {
  static auto* store = new Store();  // handles may be closed during exit
  return *store;
}

// Takes the store's mutex, first waiting out a batch that another thread holds open.
std::unique_lock<std::mutex> Enter(Store& s) {
  std::unique_lock<std::mutex> lock(s.mutex);
  s.batchEnded.wait(lock, [&] { return s.batchDepth == 0 || s.batchOwner == std::this_thread::get_id(); });
  return lock;
}

// ---- names ----

bool LiteralChar(uint32_t c) {
  if (c >= 0x20 && c <= 0x7E) return c != '%' && c != '"' && c != '\\' && c != '[' && c != ']';
  return c >= 0xA0 && vx::IsUnicodeScalar(c);
}

void Escape(const std::wstring& name, std::string& out) {
  static const char* hex = "0123456789ABCDEF";
  for (wchar_t w : name) {
    auto c = static_cast<uint32_t>(w);
    if (LiteralChar(c)) {
      std::string one;
      vxp::WideToUtf8(&w, 1, one);
      out += one;
    } else {
      out += '%';
      for (int shift = 28; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view in, std::wstring& out) {
  out.clear();
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] == '%') {
      if (in.size() - i < 9) return false;
      uint32_t c = 0;
      for (size_t k = 1; k <= 8; ++k) {
        int d = HexDigit(in[i + k]);
        if (d < 0) return false;
        c = (c << 4) | static_cast<uint32_t>(d);
      }
      out += static_cast<wchar_t>(c);
      i += 9;
      continue;
    }
    size_t end = in.find('%', i);
    if (end == std::string_view::npos) end = in.size();
    std::wstring run;
    if (!vxp::Utf8ToWide(in.substr(i, end - i), run)) return false;
    for (wchar_t w : run)
      if (!LiteralChar(static_cast<uint32_t>(w))) return false;
    out += run;
    i = end;
  }
  return true;
}

bool ValidKeyName(const std::wstring& name) {
  if (name.empty() || name.size() > kMaxKeyName) return false;
  for (wchar_t c : name)
    if (c == L'\\' || c == L'\0') return false;
  return true;
}

// ---- parse and write ----

Node* Child(Node& parent, const std::wstring& name, bool create, size_t* created = nullptr) {
  std::wstring key = Fold(name);
  auto it = parent.children.find(key);
  if (it != parent.children.end()) return it->second.get();
  if (!create) return nullptr;
  auto node = std::make_unique<Node>();
  node->name = name;
  Node* raw = node.get();
  parent.children.emplace(std::move(key), std::move(node));
  if (created) ++*created;
  return raw;
}

bool ParseKeyLine(std::string_view line, Node (&roots)[4], Node*& current, size_t& keys) {
  if (line.size() < 2 || line.back() != ']') return false;
  std::string_view inner = line.substr(1, line.size() - 2);
  size_t sep = inner.find('\\');
  std::string_view rootName = inner.substr(0, sep);
  int root = -1;
  for (int r = 0; r < 4; ++r)
    if (rootName == kRootNames[r]) root = r;
  if (root < 0) return false;
  Node* node = &roots[root];
  size_t depth = 0;
  while (sep != std::string_view::npos) {
    inner = inner.substr(sep + 1);
    sep = inner.find('\\');
    std::wstring name;
    if (!Unescape(inner.substr(0, sep), name) || !ValidKeyName(name) || ++depth > kMaxDepth) return false;
    node = Child(*node, name, true, &keys);
    if (keys > kMaxKeys) return false;
  }
  current = node;
  return true;
}

bool ParseValueLine(std::string_view line, Node* current) {
  if (!current || line.size() < 2) return false;
  size_t close = line.find('"', 1);
  if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=') return false;
  std::wstring name;
  if (!Unescape(line.substr(1, close - 1), name) || name.size() > kMaxValueName) return false;
  if (name.find(L'\0') != std::wstring::npos) return false;
  std::string_view rest = line.substr(close + 2);
  size_t colon = rest.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 10) return false;
  uint64_t type = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
    type = type * 10 + static_cast<uint64_t>(rest[i] - '0');
  }
  if (type > 0xFFFFFFFFu) return false;
  std::string_view hex = rest.substr(colon + 1);
  if (hex.size() % 2 || hex.size() / 2 > kMaxValueBytes) return false;
  Value v;
  v.name = name;
  v.type = static_cast<DWORD>(type);
  v.data.resize(hex.size() / 2);
  for (size_t i = 0; i < v.data.size(); ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    v.data[i] = static_cast<BYTE>(hi * 16 + lo);
  }
  return current->values.emplace(Fold(name), std::move(v)).second;  // a repeated name is malformed
}

// Reads the file's text into `roots`; on failure `why` says what is wrong and where.
bool Parse(std::string_view text, Node (&roots)[4], std::string& why) {
  if (text.empty()) {
    why = "the file is empty (zero bytes, not even the header line)";
    return false;
  }
  size_t pos = 0, number = 0;
  Node* current = nullptr;
  size_t keys = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char* bad = nullptr;
    if (number == 1) {
      if (line != kHeader) bad = "is not the header line \"VEXA-REGISTRY 1\"";
    } else if (line.empty() || line[0] == '#') {
      continue;
    } else if (line[0] == '[') {
      if (!ParseKeyLine(line, roots, current, keys)) bad = "is not a valid key line";
    } else if (line[0] == '"') {
      if (!ParseValueLine(line, current)) bad = "is not a valid value line";
    } else {
      bad = "is neither a key, a value nor a comment";
    }
    if (bad) {
      why = "line " + std::to_string(number) + " " + bad;
      return false;
    }
  }
  return true;
}

void WriteKey(const Node& node, std::string& prefix, std::string& out, size_t& keys, bool isRoot) {
  if (!isRoot || !node.values.empty()) {
    out += '[';
    out += prefix;
    out += "]\n";
  }
  static const char* hex = "0123456789abcdef";
  for (const auto& [folded, v] : node.values) {
    out += '"';
    Escape(v.name, out);
    out += "\"=";
    out += std::to_string(v.type);
    out += ':';
    for (BYTE b : v.data) {
      out += hex[b >> 4];
      out += hex[b & 0xF];
    }
    out += '\n';
  }
  for (const auto& [folded, child] : node.children) {
    size_t mark = prefix.size();
    prefix += '\\';
    Escape(child->name, prefix);
    ++keys;
    WriteKey(*child, prefix, out, keys, false);
    prefix.resize(mark);
  }
}

std::string Serialize(const Node (&roots)[4], size_t& keys) {
  std::string out = std::string(kHeader) + "\n";
  keys = 0;
  for (int r = 0; r < 4; ++r) {
    std::string prefix = kRootNames[r];
    WriteKey(roots[r], prefix, out, keys, true);
  }
  return out;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SyncFd(int fd) {
  while (fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Syncs the folder that holds `path`, so that a rename in it survives a crash.
bool SyncFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = SyncFd(fd);
  return close(fd) == 0 && ok;
}

// Replaces the file with `text` durably: temporary file, its data synced, renamed over the
// file, the folder synced. Before the rename any failure leaves the old file untouched.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(GetCurrentThreadId());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && SyncFd(fd);
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  return SyncFolder(path);
}

// ---- cache ----

void ClearRoots(Node (&roots)[4]) {
  for (Node& r : roots) {
    r.children.clear();
    r.values.clear();
  }
}

// Loads the file into the cache (the caller holds the mutex and a file lock when it can).
void Report(const std::string& path, const std::string& what) {
  std::string line = "Vexa registry: " + path + ": " + what + "\n";
  OutputDebugStringA(line.c_str());
}

// Loads the file into the cache (the caller holds the mutex and a file lock when it can).
void Load(Store& s, const std::string& path) {
  s.loaded = true;
  s.path = path;
  s.id = FileId();
  ClearRoots(s.roots);
  s.status = ERROR_SUCCESS;
  // Not blocking: a FIFO in the file's place would hold the open until a writer came; it is
  // refused below as not a regular file. A regular file reads the same either way.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int e = errno;
    if (e != ENOENT && e != ENOTDIR) {
      Report(path, "cannot be opened: " + std::generic_category().message(e));
      s.status = ERROR_CANTREAD;
      s.loaded = false;  // try again next time
    }
    return;
  }
  struct stat st;
  std::string text, why;
  LONG status = ERROR_SUCCESS;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    status = ERROR_CANTREAD;
    why = "is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    status = ERROR_REGISTRY_CORRUPT;
    why = "is larger than " + std::to_string(kMaxFileBytes) + " bytes";
  } else {
    s.id = IdOf(st);
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (status == ERROR_SUCCESS && done < text.size()) {
      ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = ERROR_CANTREAD;
        why = "cannot be read: " + std::generic_category().message(errno);
      } else if (n == 0) {
        status = ERROR_CANTREAD;
        why = "became shorter while it was read";
      } else {
        done += static_cast<size_t>(n);
      }
    }
  }
  close(fd);
  Node fresh[4];
  if (status == ERROR_SUCCESS && !Parse(text, fresh, why)) status = ERROR_REGISTRY_CORRUPT;
  if (status == ERROR_SUCCESS) {
    for (int r = 0; r < 4; ++r) std::swap(s.roots[r], fresh[r]);
    return;
  }
  s.status = status;
  Report(path, why + (status == ERROR_REGISTRY_CORRUPT
                          ? "; the registry is damaged: every call fails and the file is kept as it is"
                          : ""));
}

FileId StatPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileId();
  return IdOf(st);
}

bool Fresh(const Store& s, const std::string& path) { return s.loaded && s.path == path && SameId(s.id, StatPath(path)); }

// Within a batch the cache is the truth: the batch holds the exclusive lock, so the file
// cannot change under it, and the cache holds the batch's changes.
LONG PrepareBatch(Store& s) {
  if (!s.loaded) Load(s, s.batchPath);
  return s.status;
}

// Brings the cache up to date for reading.
LONG PrepareRead(Store& s) {
  if (s.batchDepth) return PrepareBatch(s);
  std::string path;
  if (!RegistryPath(path)) return ERROR_CANTREAD;
  if (!Fresh(s, path)) {
    FileLock lock(path, LOCK_SH);  // best effort: a missing folder means an empty registry
    Load(s, path);
  }
  return s.status;
}

// Writes the cache to the file (the caller holds the exclusive lock). On failure the cache
// is dropped, so the next call reads the file, which still holds what it held.
LONG Commit(Store& s, const std::string& path) {
  size_t keys;
  std::string text = Serialize(s.roots, keys);
  bool ok = text.size() <= kMaxFileBytes && keys <= kMaxKeys && ReplaceFile(path, text);
  if (!ok) {
    s.loaded = false;
    return ERROR_CANTWRITE;
  }
  s.id = StatPath(path);
  return ERROR_SUCCESS;
}

// The exclusive lock on the registry file, with the cache brought up to date under it.
LONG LockForWrite(Store& s, std::string& path, std::unique_ptr<FileLock>& lock) {
  if (!RegistryPath(path) || !MakeParents(path)) return ERROR_CANTWRITE;
  lock = std::make_unique<FileLock>(path, LOCK_EX);
  if (!lock->held()) return ERROR_CANTWRITE;
  if (!Fresh(s, path)) Load(s, path);
  return s.status;
}

// Runs `mutate(changed)` on an up-to-date tree under the exclusive file lock and writes the
// file when it reports a change; inside a batch the change waits for the batch's end.
template <class F>
LONG WriteOp(Store& s, F&& mutate) {
  std::string path;
  std::unique_ptr<FileLock> lock;
  LONG rc = s.batchDepth ? PrepareBatch(s) : LockForWrite(s, path, lock);
  if (rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  rc = mutate(changed);
  if (!changed) return rc;
  if (s.batchDepth) {
    s.batchDirty = true;
    return rc;
  }
  LONG written = Commit(s, path);
  return written == ERROR_SUCCESS ? rc : written;
}

// ---- handles ----

int RootIndex(HKEY key) {
  auto v = reinterpret_cast<ULONG_PTR>(key);
  return v >= 0x80000000u && v <= 0x80000003u ? static_cast<int>(v - 0x80000000u) : -1;
}

LONG HandlePath(Store& s, HKEY key, int& root, std::vector<std::wstring>& path) {
  root = RootIndex(key);
  path.clear();
  if (root >= 0) return ERROR_SUCCESS;
  if (!key || !s.handles.count(key)) return ERROR_INVALID_HANDLE;
  root = key->root;
  path = key->path;
  return ERROR_SUCCESS;
}

Node* Find(Store& s, int root, const std::vector<std::wstring>& path, size_t count) {
  Node* node = &s.roots[root];
  for (size_t i = 0; i < count && node; ++i) node = Child(*node, path[i], false);
  return node;
}
Node* Find(Store& s, int root, const std::vector<std::wstring>& path) { return Find(s, root, path, path.size()); }

// Runs `read(node)` under the lock on the key a handle names, from a fresh view of the file.
template <class F>
LONG ReadKey(HKEY key, F&& read) {
  Store& s = S();
  auto lock = Enter(s);
  LONG rc = PrepareRead(s);
  if (rc != ERROR_SUCCESS) return rc;
  int root;
  std::vector<std::wstring> path;
  rc = HandlePath(s, key, root, path);
  if (rc != ERROR_SUCCESS) return rc;
  const Node* node = Find(s, root, path);
  return node ? read(*node) : ERROR_KEY_DELETED;
}

LONG SplitSubKey(LPCWSTR subKey, std::vector<std::wstring>& parts) {
  if (!subKey) return ERROR_SUCCESS;
  std::wstring part;
  for (const wchar_t* p = subKey;; ++p) {
    if (*p == L'\\' || *p == L'\0') {
      if (!part.empty()) {
        if (part.size() > kMaxKeyName || parts.size() >= kMaxDepth) return ERROR_INVALID_PARAMETER;
        parts.push_back(std::move(part));
        part.clear();
      }
      if (*p == L'\0') return ERROR_SUCCESS;
    } else {
      part += *p;
    }
  }
}

// The handle's own key and the parts of a subkey below it a call names.
LONG KeyAndParts(Store& s, HKEY key, LPCWSTR subKey, int& root, std::vector<std::wstring>& path,
                 std::vector<std::wstring>& parts) {
  LONG rc = HandlePath(s, key, root, path);
  if (rc == ERROR_SUCCESS) rc = SplitSubKey(subKey, parts);
  // The file reader takes keys at most kMaxDepth deep: a deeper one would save a file that
  // never loads again.
  if (rc == ERROR_SUCCESS && path.size() + parts.size() > kMaxDepth) rc = ERROR_INVALID_PARAMETER;
  return rc;
}

// The key a handle names: resolves base + subKey; ERROR_KEY_DELETED when the handle's own key is gone.
LONG Locate(Store& s, HKEY key, LPCWSTR subKey, int& root, std::vector<std::wstring>& path, Node*& node) {
  std::vector<std::wstring> parts;
  LONG rc = KeyAndParts(s, key, subKey, root, path, parts);
  if (rc != ERROR_SUCCESS) return rc;
  node = Find(s, root, path);
  if (!node) return ERROR_KEY_DELETED;
  for (auto& part : parts) {
    path.push_back(part);
    node = node ? Child(*node, part, false) : nullptr;
  }
  return node ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG NewHandle(Store& s, int root, std::vector<std::wstring> path, PHKEY result) {
  auto* record = new (std::nothrow) VxKeyRecord{root, std::move(path)};
  if (!record) return ERROR_OUTOFMEMORY;
  s.handles.insert(record);
  *result = record;
  return ERROR_SUCCESS;
}

std::wstring ValueKey(LPCWSTR name) { return Fold(name ? name : L""); }

LONG CopyName(const std::wstring& name, LPWSTR buffer, DWORD* length) {
  if (!buffer || !length) return ERROR_INVALID_PARAMETER;
  if (*length <= name.size()) {
    *length = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  std::wmemcpy(buffer, name.data(), name.size());
  buffer[name.size()] = L'\0';
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Hands out a value's type and bytes; a buffer too small gets nothing and learns the size.
LONG CopyValue(const Value& v, DWORD* type, BYTE* data, DWORD* size) {
  if (type) *type = v.type;
  auto length = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*size < length) {
      *size = length;
      return ERROR_MORE_DATA;
    }
    if (length) std::memcpy(data, v.data.data(), length);
  }
  if (size) *size = length;
  return ERROR_SUCCESS;
}

// Runs `change(node, changed)` on the key a handle names, under the write protocol of WriteOp.
template <class F>
LONG ChangeKey(HKEY key, F&& change) {
  Store& s = S();
  auto lock = Enter(s);
  int root;
  std::vector<std::wstring> path;
  LONG rc = HandlePath(s, key, root, path);
  if (rc != ERROR_SUCCESS) return rc;
  return WriteOp(s, [&](bool& changed) -> LONG {
    Node* node = Find(s, root, path);
    if (!node) return ERROR_KEY_DELETED;
    return change(*node, changed);
  });
}

}  // namespace

VXAPI LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& s = S();
  auto lock = Enter(s);
  LONG rc = PrepareRead(s);
  if (rc != ERROR_SUCCESS) return rc;
  int root;
  std::vector<std::wstring> path;
  Node* node;
  rc = Locate(s, key, subKey, root, path, node);
  if (rc != ERROR_SUCCESS) return rc;
  return NewHandle(s, root, std::move(path), result);
}

VXAPI LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, SECURITY_ATTRIBUTES*, PHKEY result,
                           DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& s = S();
  auto lock = Enter(s);
  int root;
  std::vector<std::wstring> path, parts;
  LONG rc = KeyAndParts(s, key, subKey, root, path, parts);
  if (rc != ERROR_SUCCESS) return rc;
  bool created = false;
  rc = WriteOp(s, [&](bool& changed) -> LONG {
    Node* node = Find(s, root, path);
    if (!node) return ERROR_KEY_DELETED;
    for (auto& part : parts) {
      Node* next = Child(*node, part, false);
      if (!next) {
        next = Child(*node, part, true);
        changed = created = true;
      }
      node = next;
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  for (auto& part : parts) path.push_back(std::move(part));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return NewHandle(s, root, std::move(path), result);
}

VXAPI LONG RegCloseKey(HKEY key) {
  if (RootIndex(key) >= 0) return ERROR_SUCCESS;
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!key || !s.handles.erase(key)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

VXAPI LONG RegFlushKey(HKEY key) {
  if (RootIndex(key) >= 0) return ERROR_SUCCESS;
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return key && s.handles.count(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace {
LONG DeleteKey(HKEY key, LPCWSTR subKey, bool tree) {
  Store& s = S();
  auto lock = Enter(s);
  int root;
  std::vector<std::wstring> path, parts;
  LONG rc = KeyAndParts(s, key, subKey, root, path, parts);
  if (rc != ERROR_SUCCESS) return rc;
  return WriteOp(s, [&](bool& changed) -> LONG {
    Node* base = Find(s, root, path);
    if (!base) return ERROR_KEY_DELETED;
    std::vector<std::wstring> full = path;
    for (auto& part : parts) full.push_back(part);
    Node* target = Find(s, root, full);
    if (!target) return ERROR_FILE_NOT_FOUND;
    if (tree && parts.empty()) {
      // A null subkey empties the key itself and keeps it.
      changed = !target->children.empty() || !target->values.empty();
      target->children.clear();
      target->values.clear();
      return ERROR_SUCCESS;
    }
    if (full.empty()) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
    if (!tree && !target->children.empty()) return ERROR_ACCESS_DENIED;
    Node* parent = Find(s, root, full, full.size() - 1);
    parent->children.erase(Fold(full.back()));
    changed = true;
    return ERROR_SUCCESS;
  });
}
}  // namespace

VXAPI LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, false); }
VXAPI LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, true); }

VXAPI LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  return ChangeKey(key, [&](Node& node, bool& changed) -> LONG {
    if (!node.values.erase(ValueKey(valueName))) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

VXAPI LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if ((!data && size) || size > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  std::wstring name = valueName ? valueName : L"";
  if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  return ChangeKey(key, [&](Node& node, bool& changed) -> LONG {
    Value& v = node.values[Fold(name)];
    if (v.name.empty()) v.name = name;  // the first spelling stays
    v.type = type;
    v.data.assign(data, data + size);
    changed = true;
    return ERROR_SUCCESS;
  });
}

VXAPI LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, [&](const Node& node) -> LONG {
    auto it = node.values.find(ValueKey(valueName));
    if (it == node.values.end()) return ERROR_FILE_NOT_FOUND;
    return CopyValue(it->second, type, data, size);
  });
}

VXAPI LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, LPWSTR keyClass,
                         DWORD* classLength, FILETIME* lastWrite) {
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, [&](const Node& node) -> LONG {
    if (index >= node.children.size()) return ERROR_NO_MORE_ITEMS;
    LONG rc = CopyName(std::next(node.children.begin(), index)->second->name, name, nameLength);
    if (rc != ERROR_SUCCESS) return rc;
    if (keyClass && classLength && *classLength) keyClass[0] = L'\0';
    if (classLength) *classLength = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

VXAPI LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                         DWORD* dataSize) {
  if (!name || !nameLength || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, [&](const Node& node) -> LONG {
    if (index >= node.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = std::next(node.values.begin(), index)->second;
    LONG rc = CopyName(v.name, name, nameLength);
    if (rc != ERROR_SUCCESS) return rc;
    return CopyValue(v, type, data, dataSize);
  });
}

VXAPI LONG VxRegistryReload(void) {
  Store& s = S();
  auto lock = Enter(s);
  s.loaded = false;  // inside a batch this drops its changes so far
  ClearRoots(s.roots);
  return ERROR_SUCCESS;
}

VXAPI LONG VxRegistryBeginBatch(void) {
  Store& s = S();
  auto lock = Enter(s);
  if (s.batchDepth) {
    ++s.batchDepth;
    return ERROR_SUCCESS;
  }
  std::string path;
  std::unique_ptr<FileLock> fileLock;
  LONG rc = LockForWrite(s, path, fileLock);
  if (rc != ERROR_SUCCESS) return rc;
  s.batchOwner = std::this_thread::get_id();
  s.batchDepth = 1;
  s.batchDirty = s.batchDropped = false;
  s.batchPath = std::move(path);
  s.batchLock = std::move(fileLock);
  return ERROR_SUCCESS;
}

VXAPI LONG VxRegistryEndBatch(BOOL commit) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);  // no waiting: only the batch's own thread may end it
  if (!s.batchDepth || s.batchOwner != std::this_thread::get_id()) return ERROR_INVALID_FUNCTION;
  if (!commit) s.batchDropped = true;
  if (--s.batchDepth) return ERROR_SUCCESS;
  LONG rc = ERROR_SUCCESS;
  if (s.batchDropped) {
    s.loaded = false;  // the next call reads the file, which the batch never touched
    if (commit) rc = ERROR_CANTWRITE;
  } else if (s.batchDirty) {
    rc = PrepareBatch(s) == ERROR_SUCCESS ? Commit(s, s.batchPath) : ERROR_CANTWRITE;
  }
  s.batchLock.reset();
  s.batchOwner = std::thread::id();
  s.batchDirty = s.batchDropped = false;
  s.batchPath.clear();
  s.batchEnded.notify_all();
  return rc;
}

namespace vxp {

bool RegReadString(HKEY root, const std::wstring& path, const wchar_t* name, std::wstring& out) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  bool ok = false;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
      out.assign(size / sizeof(wchar_t), L'\0');
      if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
      while (!out.empty() && out.back() == L'\0') out.pop_back();
      ok = true;
    }
  }
  RegCloseKey(key);
  return ok;
}

}  // namespace vxp

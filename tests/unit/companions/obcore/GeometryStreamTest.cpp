// The geometry temporary stream: a private file in the chosen folder, gone on every path;
// records laid out as (int32 ID, stream form, float64 distance) and read back exactly; a
// record the file ends inside never reads as whole; a full disk is an error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/ComPtr.h"
#include "geometry/core/Point.h"
#include "obcore/obfile.h"
#include "support/FakeSpatialReference.h"

namespace fs = std::filesystem;

namespace {

struct EnvScope {
  explicit EnvScope(const char* name) : name(name) {
    if (const char* v = std::getenv(name)) saved = v, had = true;
  }
  ~EnvScope() {
    if (had) setenv(name, saved.c_str(), 1);
    else unsetenv(name);
  }
  const char* name;
  std::string saved;
  bool had = false;
};

struct TempFolder {
  TempFolder() {
    char pattern[] = "/tmp/vexa-gst-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path());
    return out;
  }
  std::string path;
};

// Both variables point at folders of the test's own, so that no other stream is counted.
struct Folders {
  Folders() {
    setenv("TMPDIR", platform.path.c_str(), 1);
    setenv("LUMTMPDIR", chosen.path.c_str(), 1);
  }
  EnvScope tmp{"TMPDIR"}, lum{"LUMTMPDIR"};
  TempFolder platform, chosen;
};

ComPtr<IGeometry> NewPoint(double x, double y, ISpatialReference* sr) {
  ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry*>(static_cast<IPoint*>(new KOVA::Point(x, y, sr))));
  return g;
}

std::vector<unsigned char> StreamForm(IGeometry* geometry) {
  ComPtr<IStream> memory;
  EXPECT_EQ(VxCreateMemoryStream(nullptr, 0, memory.Address()), S_OK);
  ComPtr<IPersistStream> persist;
  EXPECT_EQ(geometry->QueryInterface(IID_IPersistStream, persist.VoidAddress()), S_OK);
  EXPECT_EQ(persist->Save(memory.Get(), TRUE), S_OK);
  STATSTG st{};
  EXPECT_EQ(memory->Stat(&st, STATFLAG_NONAME), S_OK);
  std::vector<unsigned char> bytes(static_cast<size_t>(st.cbSize.QuadPart));
  LARGE_INTEGER start{};
  EXPECT_EQ(memory->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ULONG done = 0;
  EXPECT_EQ(memory->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &done), S_OK);
  return bytes;
}

std::vector<unsigned char> FileBytes(const std::wstring& name) {
  std::ifstream in(fs::path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AppendLittle(std::vector<unsigned char>& out, uint64_t bits, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

TEST(GeometryStream, MakesAPrivateFileInTheChosenFolderAndRemovesIt) {
  Folders folders;
  std::wstring name;
  {
    GeometryStream stream;
    name = stream.FileName();
    const fs::path path(name);
    EXPECT_EQ(path.parent_path(), fs::path(folders.chosen.path));
    EXPECT_EQ(path.filename().string().substr(0, 3), "GST");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // One descriptor holds the file, and a program this one starts does not inherit it.
    std::vector<int> holders;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (fs::read_symlink(e.path(), ec) == path) holders.push_back(std::stoi(e.path().filename().string()));
    }
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_NE(fcntl(holders[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(folders.chosen.Files().size(), 1u);
    EXPECT_TRUE(folders.platform.Files().empty());
    // Two streams never share a file.
    GeometryStream other;
    EXPECT_NE(other.FileName(), name);
  }
  EXPECT_FALSE(fs::exists(fs::path(name)));
  EXPECT_TRUE(folders.chosen.Files().empty());
}

TEST(GeometryStream, AChosenFolderThatIsNoAbsoluteExistingDirectoryFallsBack) {
  Folders folders;
  const std::string file = folders.chosen.path + "/plain";
  std::ofstream(file) << "x";
  const std::string tooLong = "/" + std::string(5000, 'a');
  const char* values[] = {"", "relative/dir", "tmp", "/no/such/folder/anywhere", file.c_str(), tooLong.c_str()};
  for (const char* value : values) {
    SCOPED_TRACE(std::string(value).substr(0, 60));
    setenv("LUMTMPDIR", value, 1);
    GeometryStream stream;
    EXPECT_EQ(fs::path(stream.FileName()).parent_path(), fs::path(folders.platform.path));
  }
  unsetenv("LUMTMPDIR");
  GeometryStream stream;
  EXPECT_EQ(fs::path(stream.FileName()).parent_path(), fs::path(folders.platform.path));
}

TEST(GeometryStream, AFolderItCannotWriteInFailsConstructionAndLeavesNothing) {
  EnvScope tmp{"TMPDIR"}, lum{"LUMTMPDIR"};
  unsetenv("LUMTMPDIR");
  setenv("TMPDIR", "/no/such/folder/anywhere", 1);
  long code = 0;
  try {
    GeometryStream stream;
  } catch (long hr) {
    code = hr;
  }
  EXPECT_TRUE(FAILED(code));
}

TEST(GeometryStream, InputRecordsAreIdStreamFormDistanceAndReadBackInOrder) {
  Folders folders;
  auto* fake = new FakeSpatialReference();
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(fake)));
  struct Input {
    int32_t id;
    double x, y, distance;
  } inputs[] = {{7, 1.5, -2.25, 10.0}, {-1, 1e300, -0.0, -0.5}, {INT32_MAX, 3, 4, 0.0}};

  GeometryStream stream;
  std::vector<unsigned char> expected;
  for (const Input& in : inputs) {
    ComPtr<IGeometry> point = NewPoint(in.x, in.y, sr.Get());
    ASSERT_EQ(stream.Write(in.id, point.Get(), in.distance), S_OK);
    // The written geometry has its own spatial reference again.
    ComPtr<ISpatialReference> after;
    ASSERT_EQ(point->get_SpatialReference(after.Address()), S_OK);
    EXPECT_EQ(after.Get(), sr.Get());
    ComPtr<IGeometry> bare = NewPoint(in.x, in.y, nullptr);
    AppendLittle(expected, static_cast<uint32_t>(in.id), 4);
    const auto form = StreamForm(bare.Get());
    expected.insert(expected.end(), form.begin(), form.end());
    uint64_t bits;
    std::memcpy(&bits, &in.distance, 8);
    AppendLittle(expected, bits, 8);
  }
  EXPECT_EQ(stream.GetCount(), 3);
  ASSERT_EQ(stream.Reset(), S_OK);
  EXPECT_EQ(FileBytes(stream.FileName()), expected);

  // Read twice over: Reset goes back to the start and the count goes on falling.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Input& in : inputs) {
      int32_t id = 0;
      double distance = 0;
      ComPtr<IGeometry> target = NewPoint(0, 0, nullptr);
      ASSERT_EQ(stream.Read(&id), S_OK);
      ASSERT_EQ(stream.Read(target.Get()), S_OK);
      ASSERT_EQ(stream.Read(&distance), S_OK);
      EXPECT_EQ(id, in.id);
      EXPECT_EQ(std::memcmp(&distance, &in.distance, 8), 0);
      double x = 0, y = 0;
      ComPtr<IPoint> p;
      ASSERT_EQ(target->QueryInterface(IID_IPoint, p.VoidAddress()), S_OK);
      ASSERT_EQ(p->QueryCoords(&x, &y), S_OK);
      EXPECT_EQ(std::memcmp(&x, &in.x, 8), 0);
      EXPECT_EQ(std::memcmp(&y, &in.y, 8), 0);
      // The loaded object keeps its own (here none).
      ComPtr<ISpatialReference> own;
      ASSERT_EQ(target->get_SpatialReference(own.Address()), S_OK);
      EXPECT_EQ(own.Get(), nullptr);
    }
    int32_t id = 42;
    EXPECT_EQ(stream.Read(&id), S_FALSE);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(stream.GetCount(), pass == 0 ? 0 : -3);
    ASSERT_EQ(stream.Reset(), S_OK);
  }
}

TEST(GeometryStream, ARecordTheFileEndsInsideNeverReadsWhole) {
  Folders folders;
  GeometryStream stream;
  ComPtr<IGeometry> point = NewPoint(5, 6, nullptr);
  ASSERT_EQ(stream.Write(11, point.Get(), 2.5), S_OK);
  ASSERT_EQ(stream.Write(12, point.Get(), 3.5), S_OK);
  const auto whole = FileBytes(stream.FileName());
  const size_t record = whole.size() / 2;
  // Cuts inside the ID, the stream form and the distance of the second record.
  const size_t cuts[] = {record + 1, record + 3, record + 4, record + 5, record + record / 2, 2 * record - 8,
                         2 * record - 1};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    ULARGE_INTEGER size;
    size.QuadPart = cut;
    ASSERT_EQ(stream.Stream()->SetSize(size), S_OK);
    ASSERT_EQ(stream.Reset(), S_OK);
    int32_t id = 0;
    double d = 0;
    ComPtr<IGeometry> target = NewPoint(0, 0, nullptr);
    ASSERT_EQ(stream.Read(&id), S_OK);
    ASSERT_EQ(stream.Read(target.Get()), S_OK);
    ASSERT_EQ(stream.Read(&d), S_OK);
    HRESULT hr = stream.Read(&id);
    if (hr == S_OK) hr = stream.Read(target.Get());
    if (hr == S_OK) hr = stream.Read(&d);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    // Put the second record back for the next cut.
    ASSERT_EQ(stream.Reset(), S_OK);
    ASSERT_EQ(stream.Stream()->SetSize(ULARGE_INTEGER{}), S_OK);
    ASSERT_EQ(stream.WriteBytes(whole.data(), static_cast<ULONG>(whole.size())), S_OK);
  }
}

TEST(GeometryStream, AFullDiskIsAnError) {
  Folders folders;
  GeometryStream stream;
  ComPtr<IGeometry> point = NewPoint(5, 6, nullptr);
  // The file size limit stands in for a full disk; its signal is ignored so that the write
  // fails instead.
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &saved), 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  HRESULT hr = S_OK;
  for (int i = 0; i < 16 && SUCCEEDED(hr); ++i) hr = stream.Write(i, point.Get(), 1.0);
  const HRESULT value = stream.Write(1.0);
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_EQ(hr, STG_E_MEDIUMFULL);
  EXPECT_EQ(value, STG_E_MEDIUMFULL);
  EXPECT_LT(stream.GetCount(), 16);
}

}  // namespace

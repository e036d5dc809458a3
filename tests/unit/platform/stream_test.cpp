/*
 * Runs one common sequence of reads, writes, seeks, resizes and clones against a memory stream and
 * a file stream, then tests what is particular to each. The common part expects an empty stream at
 * position 0 and leaves it holding "abc", which the file test reads back through a second stream.
 * File tests work on temporary paths and remove them at the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "vexa/platform/windows.h"

namespace {

LARGE_INTEGER Move(LONGLONG n) {
  LARGE_INTEGER l;
  l.QuadPart = n;
  return l;
}

LONG VersionOf(IStream* s) {
  // QueryInterface hands out a reference of its own, so it is released here and the stream's stays
  // with the caller.
  IVxDocumentVersion* v = nullptr;
  EXPECT_EQ(s->QueryInterface(IID_IVxDocumentVersion, reinterpret_cast<void**>(&v)), S_OK);
  LONG version = 0;
  v->GetDocumentVersion(&version);
  v->Release();
  return version;
}

void SetVersion(IStream* s, LONG version) {
  IVxDocumentVersion* v = nullptr;
  ASSERT_EQ(s->QueryInterface(IID_IVxDocumentVersion, reinterpret_cast<void**>(&v)), S_OK);
  v->SetDocumentVersion(version);
  v->Release();
}

// The behaviours both kinds of stream share.
void ExerciseStream(IStream* s) {
  ULONG n = 0;
  ASSERT_EQ(s->Write("abcdef", 6, &n), S_OK);
  EXPECT_EQ(n, 6u);
  ULARGE_INTEGER pos;
  ASSERT_EQ(s->Seek(Move(-2), STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 4u);
  char buf[16] = {};
  ASSERT_EQ(s->Read(buf, sizeof buf, &n), S_OK);  // short read at the end is still S_OK
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  ASSERT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(n, 0u);
  // Far past the end, up to the last offset there is, a read is just as short.
  for (LONGLONG far : {LONGLONG(1) << 40, INT64_MAX - 4, INT64_MAX}) {
    // With a 16-byte buffer, position plus length overflows a signed 64-bit number for the last
    // two offsets, so the end can't be found by plain addition.
    ASSERT_EQ(s->Seek(Move(far), STREAM_SEEK_SET, nullptr), S_OK);
    // A stale count shows up if the call returns without setting it.
    n = 99;
    EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK) << far;
    EXPECT_EQ(n, 0u) << far;
  }
  EXPECT_EQ(s->Seek(Move(-1), STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(Move(0), 7, &pos), STG_E_INVALIDFUNCTION);
  // Writing past the end fills the gap with zeros.
  ASSERT_EQ(s->Seek(Move(8), STREAM_SEEK_SET, nullptr), S_OK);
  // Six bytes are there, so writing at 8 makes the size 9 and bytes 6 and 7 zero.
  ASSERT_EQ(s->Write("z", 1, &n), S_OK);
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(st.cbSize.QuadPart, 9u);
  EXPECT_EQ(st.pwcsName, nullptr);
  ASSERT_EQ(s->Seek(Move(6), STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Read(buf, 3, &n), S_OK);
  // The length is given because the text begins with zero bytes, at which a plain literal would
  // end.
  EXPECT_EQ(std::string(buf, 3), std::string("\0\0z", 3));
  ULARGE_INTEGER size;
  size.QuadPart = 3;
  ASSERT_EQ(s->SetSize(size), S_OK);
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 3u);
  // One byte more than 2 GiB.
  size.QuadPart = (1ull << 31) + 1;
  EXPECT_EQ(s->SetSize(size), STG_E_MEDIUMFULL);
  EXPECT_EQ(s->LockRegion(size, size, 0), STG_E_INVALIDFUNCTION);

  EXPECT_EQ(VersionOf(s), VX_DEFAULT_DOCUMENT_VERSION);
  SetVersion(s, 42);
  // The clone starts at position 1 and reads "bc"; the original then still reads "b", so moving
  // one cursor leaves the other alone.
  ASSERT_EQ(s->Seek(Move(1), STREAM_SEEK_SET, nullptr), S_OK);
  IStream* clone = nullptr;
  ASSERT_EQ(s->Clone(&clone), S_OK);
  EXPECT_EQ(VersionOf(clone), 42);
  ASSERT_EQ(clone->Read(buf, 2, &n), S_OK);  // same position, own cursor
  EXPECT_EQ(std::string(buf, n), "bc");
  ASSERT_EQ(s->Read(buf, 1, &n), S_OK);
  EXPECT_EQ(buf[0], 'b');
  clone->Release();
}

TEST(MemoryStream, ReadSeekStatVersionClone) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ExerciseStream(s);
  ULONG n;
  // Two bytes from here would end at 2^31 + 1, past the same limit that SetSize met.
  ASSERT_EQ(s->Seek(Move((1ll << 31) - 1), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(s->Write("ab", 2, &n), STG_E_MEDIUMFULL);
  s->Release();
  int dummy;
  EXPECT_EQ(CreateStreamOnHGlobal(&dummy, TRUE, &s), E_INVALIDARG);
}

TEST(MemoryStream, CloneIsIndependentAndCopyToMovesBytes) {
  IStream* s = nullptr;
  ASSERT_EQ(VxCreateMemoryStream("0123456789", 10, &s), S_OK);
  IStream* clone = nullptr;
  ASSERT_EQ(s->Clone(&clone), S_OK);
  ULONG n;
  // Overwrites the clone's first two bytes; the original must still read "01".
  ASSERT_EQ(clone->Write("XY", 2, &n), S_OK);
  char buf[4];
  ASSERT_EQ(s->Read(buf, 2, &n), S_OK);
  EXPECT_EQ(std::string(buf, 2), "01");
  IStream* target = nullptr;
  ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, &target), S_OK);
  ULARGE_INTEGER cb, read, written;
  // Asks for more than is left: two of the ten bytes have been read, so eight are copied and that
  // still counts as success.
  cb.QuadPart = 100;
  ASSERT_EQ(s->CopyTo(target, cb, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 8u);
  EXPECT_EQ(written.QuadPart, 8u);
  STATSTG st;
  target->Stat(&st, STATFLAG_NONAME);
  EXPECT_EQ(st.cbSize.QuadPart, 8u);
  target->Release();
  clone->Release();
  s->Release();
}

TEST(FileStream, ModesNamesAndSharedBehaviour) {
  char path[] = "/tmp/vexa-stream-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // Leaves out the array's terminating zero, which would otherwise become part of the name.
  std::wstring wpath(path, path + sizeof path - 1);
  IStream* s = nullptr;
  ASSERT_EQ(SHCreateStreamOnFileW(wpath.c_str(), STGM_READWRITE | STGM_CREATE, &s), S_OK);
  ExerciseStream(s);
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
  ASSERT_NE(st.pwcsName, nullptr);
  EXPECT_EQ(std::wstring(st.pwcsName), wpath);
  // Without STATFLAG_NONAME, Stat allocates the name and the caller has to free it.
  CoTaskMemFree(st.pwcsName);
  s->Release();

  ASSERT_EQ(SHCreateStreamOnFileW(wpath.c_str(), STGM_READ, &s), S_OK);
  ULONG n;
  EXPECT_EQ(s->Write("x", 1, &n), STG_E_ACCESSDENIED);
  char buf[8];
  ASSERT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "abc");
  s->Release();
  unlink(path);
  EXPECT_EQ(SHCreateStreamOnFileW(wpath.c_str(), STGM_READ, &s), STG_E_FILENOTFOUND);
  // The pointer still held the released stream before this call, so a failed open has to clear it.
  EXPECT_EQ(s, nullptr);
}

// Only regular files make streams, and the answer comes at once: a FIFO that nobody holds open at
// its other end must not keep the call waiting, in any mode.
TEST(FileStream, NonRegularFilesAreRefusedWithoutWaiting) {
  char dir[] = "/tmp/vexa-stream-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and opening it for writing waits for a
  // reader, so both directions are tried. The folder is the other kind of non-regular file.
  struct Case {
    std::string path;
    DWORD mode;
  } const cases[] = {
      {fifo, STGM_READ},  {fifo, STGM_WRITE},          {fifo, STGM_WRITE | STGM_CREATE},
      {fifo, STGM_READWRITE}, {dir, STGM_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " mode " << c.mode);
    std::wstring wpath(c.path.begin(), c.path.end());
    // A non-null marker, so that finding null afterwards proves the call wrote it.
    IStream* s = reinterpret_cast<IStream*>(1);
    // Runs on a thread of its own, so a blocked open fails the test after five seconds instead of
    // hanging it.
    auto call = std::async(std::launch::async, [&] { return SHCreateStreamOnFileW(wpath.c_str(), c.mode, &s); });
    bool waited = call.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    if (waited) {
      // Without this the wait below would never return. Opening for both reading and writing
      // doesn't block on Linux and supplies whichever end is awaited.
      int other = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // both ends: releases the blocked open
      call.wait();
      if (other >= 0) close(other);
    }
    EXPECT_FALSE(waited) << "the call waited for the FIFO's other end";
    HRESULT hr = call.get();
    EXPECT_EQ(hr, STG_E_ACCESSDENIED);
    EXPECT_EQ(s, nullptr);
    if (SUCCEEDED(hr) && s) s->Release();
  }
  // The FIFO goes first, because rmdir removes only an empty folder.
  unlink(fifo.c_str());
  rmdir(dir);
}

}  // namespace

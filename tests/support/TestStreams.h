// Stream helpers shared by the core framework tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vexa/platform/windows.h"

namespace vxtest {
inline namespace test_streams_h {

struct Releaser {
  void operator()(IUnknown* p) const {
    if (p) p->Release();
  }
};
// Takes over the one reference the pointer already carries and adds none, so wrap only a pointer
// whose reference the holder is meant to give up.
template <class T>
using UniqueCom = std::unique_ptr<T, Releaser>;

// An empty vector is passed as a null pointer with size 0. The check is an EXPECT because an
// ASSERT cannot return a value, so after a failure the caller still gets the holder, whatever it
// contains.
inline UniqueCom<IStream> MemoryStream(const std::vector<uint8_t>& bytes = {}) {
  IStream* s = nullptr;
  HRESULT hr = VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()), &s);
  EXPECT_EQ(hr, S_OK);
  return UniqueCom<IStream>(s);
}

// A failed ASSERT leaves only this function; the caller carries on. FakeStream answers E_NOTIMPL
// to Seek, so look at its m_data instead of passing it here or to Contents.
inline void Rewind(IStream* s) {
  LARGE_INTEGER zero{};
  ASSERT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
}

// Everything the stream holds, leaving it positioned at the start.
inline std::vector<uint8_t> Contents(IStream* s) {
  Rewind(s);
  std::vector<uint8_t> all;
  uint8_t chunk[256];
  for (;;) {
    ULONG got = 0;
    // The end is a read of zero bytes, not S_FALSE, because a short read may still deliver data:
    // 300 bytes can come as 256, then 44, then 0. A failed read also ends the loop and keeps what
    // came before it.
    if (FAILED(s->Read(chunk, sizeof chunk, &got)) || got == 0) break;
    all.insert(all.end(), chunk, chunk + got);
  }
  Rewind(s);
  return all;
}

// What ps saves into a new memory stream, after checking the save's result.
inline std::vector<uint8_t> Saved(IPersistStream* ps, HRESULT expected = S_OK) {
  UniqueCom<IStream> s = MemoryStream();
  EXPECT_EQ(ps->Save(s.get(), TRUE), expected);
  return Contents(s.get());
}

// A stream of our own: no document version, a write capacity, and an optional failure code
// answered by every Read/Write.
class FakeStream : public IStream {
 public:
  explicit FakeStream(std::vector<uint8_t> data = {}, size_t writeCapacity = SIZE_MAX)
      : m_data(std::move(data)), m_capacity(writeCapacity) {}

  std::vector<uint8_t> m_data;
  // Moved by Read alone; Write appends at the end of m_data wherever this stands.
  size_t m_pos = 0;
  size_t m_capacity;
  HRESULT m_failWith = S_OK;

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *ppv = static_cast<IStream*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }  // lives on the test's stack
  ULONG Release() override { return 1; }
  HRESULT Read(void* pv, ULONG cb, ULONG* done) override {
    if (done) *done = 0;
    if (FAILED(m_failWith)) return m_failWith;
    // The subtraction is unsigned, so m_pos must not pass the end of m_data.
    size_t n = std::min<size_t>(cb, m_data.size() - m_pos);
    if (n) std::memcpy(pv, m_data.data() + m_pos, n);
    m_pos += n;
    if (done) *done = static_cast<ULONG>(n);
    return n < cb ? S_FALSE : S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* done) override {
    if (done) *done = 0;
    if (FAILED(m_failWith)) return m_failWith;
    // Data given at construction counts towards the capacity, which must not be below the size
    // held. With capacity 10 and 6 bytes held, a write of 8 stores 4 and still answers S_OK, so
    // only the count shows the shortfall.
    size_t n = std::min<size_t>(cb, m_capacity - m_data.size());
    const uint8_t* p = static_cast<const uint8_t*>(pv);
    m_data.insert(m_data.end(), p, p + n);
    if (done) *done = static_cast<ULONG>(n);
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

}  // namespace test_streams_h
}  // namespace vxtest

/*
 * Checks the calls that vexa/platform/windows.h supplies for error records, thread-local slots,
 * the last error, critical sections and heaps. The per-thread cases share one pattern: the test
 * thread sets a value, a short-lived std::thread reads or sets its own, and join() returns before
 * the results are compared, so plain locals can carry them across. MakeError builds the error
 * records, whose references the tests balance by hand. The slot test also talks to TestDllMain
 * through g_slot and two atomics, and g_slot must be allocated before the callback is registered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "vexa/platform/windows.h"

namespace {

// Returns a record with one reference for the caller: QueryInterface adds a second to the one from
// CreateErrorInfo, and releasing create drops the first.
IErrorInfo* MakeError(const wchar_t* description) {
  ICreateErrorInfo* create = nullptr;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(description));
  IErrorInfo* info = nullptr;
  EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  create->Release();
  return info;
}

TEST(ErrorInfo, InterfacesAndHandOverClearTheRecord) {
  IErrorInfo* info = MakeError(L"broken");
  ICreateErrorInfo* back = nullptr;
  ASSERT_EQ(info->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(&back)), S_OK);
  back->SetSource(const_cast<LPOLESTR>(L"src"));
  back->Release();
  ASSERT_EQ(SetErrorInfo(0, info), S_OK);
  info->Release();

  IErrorInfo* got = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  BSTR text = nullptr;
  got->GetDescription(&text);
  EXPECT_STREQ(text, L"broken");
  SysFreeString(text);
  got->GetSource(&text);
  EXPECT_STREQ(text, L"src");
  SysFreeString(text);
  got->Release();
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
  EXPECT_EQ(got, nullptr);

  SetErrorInfo(0, MakeError(L"x"));  // the record keeps its own reference; drop ours below
  IErrorInfo* held = nullptr;
  GetErrorInfo(0, &held);
  ASSERT_NE(held, nullptr);
  // Two references remain after the hand-over: the one MakeError returned and the record's own,
  // which GetErrorInfo passed to held.
  held->Release();
  held->Release();
}

TEST(ErrorInfo, RecordsArePerThread) {
  IErrorInfo* info = MakeError(L"main");
  SetErrorInfo(0, info);
  info->Release();
  HRESULT other = E_FAIL;
  std::thread([&] {
    IErrorInfo* got = nullptr;
    other = GetErrorInfo(0, &got);
    IErrorInfo* left = MakeError(L"left behind");
    SetErrorInfo(0, left);  // the thread's record is released at thread exit (leak check)
    left->Release();
  }).join();
  EXPECT_EQ(other, S_FALSE);
  IErrorInfo* mine = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &mine), S_OK);
  mine->Release();
  EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
}

DWORD g_slot;
std::atomic<DWORD> g_detachedThread{0};
std::atomic<void*> g_valueSeen{nullptr};

// Runs on the exiting thread. The null check skips threads that left the slot unset, so they
// cannot overwrite what the worker's exit recorded.
BOOL TestDllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_THREAD_DETACH && TlsGetValue(g_slot) != nullptr) {
    g_valueSeen = TlsGetValue(g_slot);
    g_detachedThread = GetCurrentThreadId();
  }
  return TRUE;
}

TEST(Tls, ValuesArePerThreadAndSeenAtThreadDetach) {
  g_slot = TlsAlloc();
  ASSERT_NE(g_slot, TLS_OUT_OF_INDEXES);
  // A handle of its own, so the entries other code registered stay untouched.
  HMODULE self = reinterpret_cast<HMODULE>(&g_slot);
  VxRegisterDllMain(self, TestDllMain);
  static int marker;
  ASSERT_TRUE(TlsSetValue(g_slot, &marker));
  DWORD worker = 0;
  std::thread([&] {
    EXPECT_EQ(TlsGetValue(g_slot), nullptr);
    worker = GetCurrentThreadId();
    // The address of worker serves as the slot value: it differs from &marker and outlives the
    // thread.
    TlsSetValue(g_slot, &worker);
  }).join();
  EXPECT_EQ(g_detachedThread.load(), worker);
  EXPECT_EQ(g_valueSeen.load(), &worker);
  EXPECT_EQ(TlsGetValue(g_slot), &marker);
  VxUnregisterDllMain(self);

  // A freed and re-allocated slot does not show the old owner's value.
  ASSERT_TRUE(TlsFree(g_slot));
  EXPECT_FALSE(TlsFree(g_slot));
  DWORD again = TlsAlloc();
  ASSERT_NE(again, TLS_OUT_OF_INDEXES);
  // The allocator may hand out another index, and then there is no old value to look for.
  if (again == g_slot) {
    EXPECT_EQ(TlsGetValue(again), nullptr);
  }
  TlsFree(again);
  EXPECT_FALSE(TlsSetValue(again, &marker));
}

TEST(Tls, SlotsRunOutAndComeBack) {
  std::vector<DWORD> slots;
  for (;;) {
    DWORD s = TlsAlloc();
    if (s == TLS_OUT_OF_INDEXES) break;
    slots.push_back(s);
    // Ends the test if allocation never reports exhaustion.
    ASSERT_LT(slots.size(), 5000u);
  }
  EXPECT_GE(slots.size(), 64u);
  ASSERT_TRUE(TlsFree(slots.back()));
  // Exactly one slot is free here, so the allocator has to return that one.
  EXPECT_EQ(TlsAlloc(), slots.back());
  for (DWORD s : slots) TlsFree(s);
}

TEST(Kernel, LastErrorIsPerThread) {
  SetLastError(1234);
  DWORD other = 0;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_NE(GetCurrentThreadId(), 0u);
}

TEST(CriticalSection, IsRecursiveAndExcludesOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  BOOL fromOther = TRUE;
  std::thread([&] { fromOther = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(fromOther);
  // Two successful entries need two leaves before another thread can get in.
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    fromOther = TryEnterCriticalSection(&cs);
    if (fromOther) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(fromOther);
  DeleteCriticalSection(&cs);
}

TEST(Heap, ZeroedAlignedSizedAndFreedWithTheHeap) {
  HHEAP heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  // The non-zero fill tells kept bytes from new ones: after growing from 100 to 300, bytes 0 to 99
  // hold 7 and 100 to 299 are zero.
  std::memset(p, 7, 100);
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 300));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 7);
  EXPECT_EQ(p[100], 0);
  EXPECT_EQ(p[299], 0);
  EXPECT_EQ(HeapSize(heap, 0, p), 300u);
  HeapAlloc(heap, 0, 64);  // left for HeapDestroy to free (leak check)
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, p));  // not that heap's block
  EXPECT_TRUE(HeapDestroy(heap));

  void* q = HeapAlloc(GetProcessHeap(), 0, 10);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, q), 10u);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, q));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

}  // namespace

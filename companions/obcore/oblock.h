// Critical section (recursive, as the platform's) and a scope lock over it.
#pragma once

#include "vexa/platform/windows.h"

class ObCriticalSection {
 public:
  ObCriticalSection() { InitializeCriticalSection(&m_cs); }
  ~ObCriticalSection() { DeleteCriticalSection(&m_cs); }
  ObCriticalSection(const ObCriticalSection&) = delete;
  ObCriticalSection& operator=(const ObCriticalSection&) = delete;

  void Enter() { EnterCriticalSection(&m_cs); }
  void Leave() { LeaveCriticalSection(&m_cs); }
  bool TryEnter() { return TryEnterCriticalSection(&m_cs) != FALSE; }
  CRITICAL_SECTION* Get() { return &m_cs; }

 private:
  CRITICAL_SECTION m_cs;
};

class ObAutoLock {
 public:
  explicit ObAutoLock(ObCriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
  ~ObAutoLock() { m_cs.Leave(); }
  ObAutoLock(const ObAutoLock&) = delete;
  ObAutoLock& operator=(const ObAutoLock&) = delete;

 private:
  ObCriticalSection& m_cs;
};

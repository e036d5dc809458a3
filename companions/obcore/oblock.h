// Critical section (recursive, as the platform's) and a scope lock over it: the names the
// library's callers use, over std::recursive_mutex. The platform's CRITICAL_SECTION is client
// API only.
#pragma once

#include <mutex>

class ObCriticalSection {
 public:
  ObCriticalSection() = default;
  ObCriticalSection(const ObCriticalSection&) = delete;
  ObCriticalSection& operator=(const ObCriticalSection&) = delete;

  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }
  bool TryEnter() { return m_mutex.try_lock(); }

 private:
  friend class ObAutoLock;
  std::recursive_mutex m_mutex;
};

class ObAutoLock {
 public:
  explicit ObAutoLock(ObCriticalSection& cs) : m_lock(cs.m_mutex) {}
  ObAutoLock(const ObAutoLock&) = delete;
  ObAutoLock& operator=(const ObAutoLock&) = delete;

 private:
  std::scoped_lock<std::recursive_mutex> m_lock;
};

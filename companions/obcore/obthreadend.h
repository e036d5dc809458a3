// A step the library runs when a thread ends, for per-thread state of its own that others must
// see folded or returned (the heaps' caches, the live-object counts): a pthread key of its own,
// made on first use and deleted with the library's statics, so that no thread ends into code
// that is gone.
#pragma once

#include <pthread.h>

#include <mutex>

class ObThreadEndStep {
 public:
  // step(value) runs on each watched thread as it ends. The key is made and deleted under lock,
  // the lock the step and its readers share, so that unload waits for a step under way.
  constexpr ObThreadEndStep(void (*step)(void*), std::mutex& lock) noexcept : m_step(step), m_lock(&lock) {}
  ~ObThreadEndStep();
  ObThreadEndStep(const ObThreadEndStep&) = delete;
  ObThreadEndStep& operator=(const ObThreadEndStep&) = delete;

  // Has the calling thread's end run the step with value (not null); false when it cannot be
  // watched (no key could be made, or the library's statics are gone). The caller holds the lock.
  bool WatchLocked(void* value) noexcept;

 private:
  enum : unsigned char { kUnmade, kMade, kFailed, kDeleted };
  void (*m_step)(void*);
  std::mutex* m_lock;
  unsigned char m_state = kUnmade;
  pthread_key_t m_key{};
};

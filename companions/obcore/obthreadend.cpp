/*
 * The key is made at the first watch under the caller's lock; a failed or deleted state is final.
 */
#include "obcore/obthreadend.h"

ObThreadEndStep::~ObThreadEndStep() {
  std::scoped_lock lock(*m_lock);
  if (m_state == kMade) pthread_key_delete(m_key);
  m_state = kDeleted;
}

bool ObThreadEndStep::WatchLocked(void* value) noexcept {
  if (m_state == kUnmade) m_state = pthread_key_create(&m_key, m_step) == 0 ? kMade : kFailed;
  return m_state == kMade && pthread_setspecific(m_key, value) == 0;
}

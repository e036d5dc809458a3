// The coordinate-system cache of one thread's spatial-reference environment: counted entries
// that equal definitions of the thread share, found by factory code, by definition or by
// another entry.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/BaseArray.h"
#include "spatialref/CoordSysEntry.h"

namespace KOVA {

// Every lookup, commit, copy and release runs on the thread that owns the cache; only the
// count of an entry is touched from elsewhere. A holder on another thread that gives the last
// reference of an entry back does not free it: it flags the owning cache, which frees its
// unheld entries at its next operation. An entry whose cache is gone belongs to nobody's list
// and is freed by whoever gives its last reference back.
class CoordSysCache {
 public:
  explicit CoordSysCache(uint32_t threadId);
  ~CoordSysCache();
  CoordSysCache(const CoordSysCache&) = delete;
  CoordSysCache& operator=(const CoordSysCache&) = delete;

  // The entry of a factory code with one reference for the caller, asking the engine on a
  // miss; null when the engine knows no coordinate system of that code (nothing is added).
  QV_COORDSYS_EX* FindCS(LONG code);
  // The cached entry equal to the definition (one more reference; the definition stays the
  // caller's), or a new one that adopts it. Null only when out of memory, the definition then
  // still being the caller's.
  QV_COORDSYS_EX* FindCS(qv_struct_t* coordSys);
  // The cached entry of the same code or definition (one more reference), or the given entry
  // itself, added to the list. Finding the given entry itself adds no count: the caller's
  // reference is the one it already holds.
  QV_COORDSYS_EX* FindCS(QV_COORDSYS_EX* entry);

  // Replaces *entry by an equal cached one (giving the caller's back) or adds it. An entry of
  // another thread's cache is never put into this list: a local copy takes its place.
  void CommitIdentity(QV_COORDSYS_EX** entry);
  // Replaces *entry by a private copy with one holder; the old entry keeps its count. Left as
  // it is when the copy cannot be made.
  void CreateOwnedCS(QV_COORDSYS_EX** entry);
  // Gives one reference back.
  void ReleaseCoordSys(QV_COORDSYS_EX* entry);
  // Gives one reference back from a thread that has no cache to go through: the owning cache,
  // when one lives, is flagged and frees the entry at its next operation; an entry in no live
  // cache is freed with its last reference.
  static void ReleaseElsewhere(QV_COORDSYS_EX* entry);

  static bool CoordSysEqual(const qv_struct_t* first, const qv_struct_t* second);

  uint32_t ThreadId() const { return m_threadId; }
  // The list as it stands (tests and diagnostics).
  LONG Count() const { return m_list.count; }
  LONG Capacity() const { return m_list.capacity; }
  QV_COORDSYS_EX* At(LONG i) const { return m_list.data[i]; }

 private:
  friend struct CoordSysCacheRegistry;

  void Append(QV_COORDSYS_EX* entry);
  // Removes the i-th entry keeping the order of the rest, shrinking the storage when more
  // than 256 slots would stand free.
  void RemoveAt(LONG i);
  LONG IndexOf(const QV_COORDSYS_EX* entry) const;
  // Frees the entries that holders on other threads gave back to zero.
  void Collect();
  void CollectIfFlagged() {
    if (m_unheldPending.load(std::memory_order_acquire)) Collect();
  }

  BaseArray<QV_COORDSYS_EX*> m_list;
  uint32_t m_threadId;
  std::atomic<bool> m_unheldPending{false};
};

}  // namespace KOVA

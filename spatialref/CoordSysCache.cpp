#include "spatialref/CoordSysCache.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace KOVA {

// The live caches by thread, so that a holder on another thread can tell the owner of an
// entry that it holds nobody any more. Its lock also orders a cache's end (which hands its
// entries over to their holders) against such hand-backs.
struct CoordSysCacheRegistry {
  std::mutex lock;
  // More than one cache can carry an identifier: a thread that reuses an ended one's while a
  // client elsewhere keeps the old environment, or a test's own cache beside the thread's.
  std::unordered_multimap<uint32_t, CoordSysCache*> caches;

  // Never destroyed, since entries may be given back while statics of the library are torn
  // down; it lives in the library's own storage, and its table gives its memory back once no
  // cache is left, so an unloaded library leaves nothing behind.
  static CoordSysCacheRegistry& Get() {
    alignas(CoordSysCacheRegistry) static unsigned char storage[sizeof(CoordSysCacheRegistry)];
    static CoordSysCacheRegistry* registry = new (storage) CoordSysCacheRegistry;
    return *registry;
  }
};

namespace {

std::atomic_ref<int32_t> Holders(QV_COORDSYS_EX* entry) { return std::atomic_ref<int32_t>(entry->refCount); }
std::atomic_ref<uint32_t> Owner(QV_COORDSYS_EX* entry) { return std::atomic_ref<uint32_t>(entry->threadId); }

void AddHolder(QV_COORDSYS_EX* entry) { Holders(entry).fetch_add(1, std::memory_order_relaxed); }

// True when this was the last holder.
bool DropHolder(QV_COORDSYS_EX* entry) { return Holders(entry).fetch_sub(1, std::memory_order_acq_rel) == 1; }

// A private copy of an entry: its texts, a deep copy of its definition, its code; one holder,
// in no cache. Throws std::bad_alloc when it cannot be made.
QV_COORDSYS_EX* NewCopy(const QV_COORDSYS_EX* source) {
  qv_struct_t* definition = nullptr;
  if (source->coordSys) {
    definition = qv_coordsys_clone(source->coordSys);
    if (!definition) throw std::bad_alloc();
  }
  QV_COORDSYS_EX* copy = g_NewCoordSysEntry(definition, source->factoryCode);
  if (!copy) throw std::bad_alloc();
  if (!copy->alias || !copy->abbreviation || !copy->remarks || !copy->usage ||
      !g_SetEntryText(copy->alias, source->alias) || !g_SetEntryText(copy->abbreviation, source->abbreviation) ||
      !g_SetEntryText(copy->remarks, source->remarks) || !g_SetEntryText(copy->usage, source->usage)) {
    g_FreeCoordSysEntry(copy);
    throw std::bad_alloc();
  }
  return copy;
}

constexpr LONG c_initialRoom = 16;
constexpr LONG c_shrinkSlack = 256;

}  // namespace

CoordSysCache::CoordSysCache(uint32_t threadId) : m_threadId(threadId) {
  auto& registry = CoordSysCacheRegistry::Get();
  std::scoped_lock lock(registry.lock);
  registry.caches.emplace(m_threadId, this);
}

CoordSysCache::~CoordSysCache() {
  auto& registry = CoordSysCacheRegistry::Get();
  {
    std::scoped_lock lock(registry.lock);
    auto [first, last] = registry.caches.equal_range(m_threadId);
    for (auto it = first; it != last; ++it) {
      if (it->second == this) {
        registry.caches.erase(it);
        break;
      }
    }
    // An empty table still holds its buckets; a fresh one holds no memory.
    if (registry.caches.empty()) std::unordered_multimap<uint32_t, CoordSysCache*>().swap(registry.caches);
    // The held entries go on with their holders, in no cache: whoever gives the last reference
    // back frees them.
    for (LONG i = 0; i < m_list.count; ++i) {
      QV_COORDSYS_EX* e = m_list.data[i];
      if (Holders(e).load(std::memory_order_acquire) != 0) {
        Owner(e).store(0, std::memory_order_relaxed);
        m_list.data[i] = nullptr;
      }
    }
  }
  for (LONG i = 0; i < m_list.count; ++i)
    if (m_list.data[i]) g_FreeCoordSysEntry(m_list.data[i]);
}

bool CoordSysCache::CoordSysEqual(const qv_struct_t* first, const qv_struct_t* second) {
  if (!first || !second) return false;
  if (qv_projcs_p(first)) return qv_projcs_p(second) && qv_projcs_eq(first, second);
  return !qv_projcs_p(second) && qv_geogcs_eq(first, second);
}

QV_COORDSYS_EX* CoordSysCache::FindCS(LONG code) {
  CollectIfFlagged();
  if (code > 0) {
    for (LONG i = 0; i < m_list.count; ++i) {
      QV_COORDSYS_EX* e = m_list.data[i];
      if (e->factoryCode == code) {
        AddHolder(e);
        return e;
      }
    }
  }
  qv_struct_t* definition = qv_factory(code);
  if (!definition) return nullptr;
  for (LONG i = 0; i < m_list.count; ++i) {
    QV_COORDSYS_EX* e = m_list.data[i];
    if (e->factoryCode < 1 && CoordSysEqual(definition, e->coordSys)) {
      qv_coordsys_del(definition);
      e->factoryCode = code;
      AddHolder(e);
      return e;
    }
  }
  QV_COORDSYS_EX* e = g_NewCoordSysEntry(definition, code);
  if (!e) throw std::bad_alloc();
  Owner(e).store(m_threadId, std::memory_order_relaxed);
  try {
    Append(e);
  } catch (...) {
    g_FreeCoordSysEntry(e);
    throw;
  }
  return e;
}

QV_COORDSYS_EX* CoordSysCache::FindCS(qv_struct_t* coordSys) {
  CollectIfFlagged();
  for (LONG i = 0; i < m_list.count; ++i) {
    QV_COORDSYS_EX* e = m_list.data[i];
    if (CoordSysEqual(e->coordSys, coordSys)) {
      AddHolder(e);
      return e;
    }
  }
  // Made by hand: g_NewCoordSysEntry frees the definition when it fails, which stays the
  // caller's here.
  auto* e = new (std::nothrow) QV_COORDSYS_EX{};
  if (!e) return nullptr;
  e->alias = SysAllocString(L"");
  e->abbreviation = SysAllocString(L"");
  e->remarks = SysAllocString(L"");
  e->usage = SysAllocString(L"");
  e->factoryCode = -1;
  e->refCount = 1;
  bool made = e->alias && e->abbreviation && e->remarks && e->usage;
  if (made) {
    try {
      Owner(e).store(m_threadId, std::memory_order_relaxed);
      Append(e);
    } catch (...) {
      made = false;
    }
  }
  if (!made) {
    g_FreeCoordSysEntry(e);  // no definition yet: the caller's is untouched
    return nullptr;
  }
  e->coordSys = coordSys;
  return e;
}

QV_COORDSYS_EX* CoordSysCache::FindCS(QV_COORDSYS_EX* entry) {
  CollectIfFlagged();
  if (entry->factoryCode > 0) {
    for (LONG i = 0; i < m_list.count; ++i) {
      QV_COORDSYS_EX* e = m_list.data[i];
      if (e->factoryCode == entry->factoryCode) {
        if (e != entry) AddHolder(e);
        return e;
      }
    }
  }
  for (LONG i = 0; i < m_list.count; ++i) {
    QV_COORDSYS_EX* e = m_list.data[i];
    if (e == entry || CoordSysEqual(e->coordSys, entry->coordSys)) {
      if (e != entry) AddHolder(e);
      return e;
    }
  }
  const uint32_t before = Owner(entry).load(std::memory_order_relaxed);
  Owner(entry).store(m_threadId, std::memory_order_relaxed);
  try {
    Append(entry);
  } catch (...) {
    Owner(entry).store(before, std::memory_order_relaxed);
    throw;
  }
  return entry;
}

void CoordSysCache::CommitIdentity(QV_COORDSYS_EX** entry) {
  CollectIfFlagged();
  QV_COORDSYS_EX* given = *entry;
  if (!given) return;
  const uint32_t owner = Owner(given).load(std::memory_order_acquire);
  if (owner != 0 && owner != m_threadId) {
    // Another thread's list holds it: this list takes a copy instead, and the original goes
    // back to its owner.
    QV_COORDSYS_EX* copy = NewCopy(given);
    QV_COORDSYS_EX* found;
    try {
      found = FindCS(copy);
    } catch (...) {
      g_FreeCoordSysEntry(copy);
      throw;
    }
    if (found != copy) g_FreeCoordSysEntry(copy);
    *entry = found;
    ReleaseCoordSys(given);
    return;
  }
  QV_COORDSYS_EX* found = FindCS(given);
  *entry = found;
  if (found != given) ReleaseCoordSys(given);
}

void CoordSysCache::CreateOwnedCS(QV_COORDSYS_EX** entry) {
  CollectIfFlagged();
  if (!*entry) return;
  *entry = NewCopy(*entry);
}

void CoordSysCache::ReleaseCoordSys(QV_COORDSYS_EX* entry) {
  if (!entry) return;
  CollectIfFlagged();
  // Only this thread's caches write its identifier into entries; one in this list leaves it
  // with its last holder.
  if (Owner(entry).load(std::memory_order_relaxed) == m_threadId) {
    LONG i = IndexOf(entry);
    if (i >= 0) {
      if (!DropHolder(entry)) return;
      RemoveAt(i);
      g_FreeCoordSysEntry(entry);
      return;
    }
  }
  ReleaseElsewhere(entry);
}

void CoordSysCache::ReleaseElsewhere(QV_COORDSYS_EX* entry) {
  if (!entry) return;
  // Another cache's entry, or one in none. The owning caches are flagged and free it at their
  // next operation; it is not read again past the last holder, as they may free it at once.
  auto& registry = CoordSysCacheRegistry::Get();
  bool listed = false;
  {
    std::scoped_lock lock(registry.lock);
    const uint32_t ownerThread = Owner(entry).load(std::memory_order_relaxed);
    auto [first, last] = ownerThread != 0 ? registry.caches.equal_range(ownerThread)
                                          : std::make_pair(registry.caches.end(), registry.caches.end());
    listed = first != last;
    if (!DropHolder(entry)) return;
    for (auto it = first; it != last; ++it) it->second->m_unheldPending.store(true, std::memory_order_release);
  }
  // In no live cache's list: nobody else can reach it.
  if (!listed) g_FreeCoordSysEntry(entry);
}

void CoordSysCache::Collect() {
  // Acquire pairs with the release store of the holder that flagged this cache.
  m_unheldPending.exchange(false, std::memory_order_acq_rel);
  for (LONG i = 0; i < m_list.count;) {
    QV_COORDSYS_EX* e = m_list.data[i];
    // Only this thread raises a count from zero, so an unheld entry stays unheld here.
    if (Holders(e).load(std::memory_order_acquire) == 0) {
      RemoveAt(i);
      g_FreeCoordSysEntry(e);
    } else {
      ++i;
    }
  }
}

void CoordSysCache::Append(QV_COORDSYS_EX* entry) { m_list.Insert(entry); }

LONG CoordSysCache::IndexOf(const QV_COORDSYS_EX* entry) const {
  for (LONG i = 0; i < m_list.count; ++i)
    if (m_list.data[i] == entry) return i;
  return -1;
}

void CoordSysCache::RemoveAt(LONG i) {
  QV_COORDSYS_EX** data = m_list.data;
  std::memmove(data + i, data + i + 1, static_cast<size_t>(m_list.count - i - 1) * sizeof(*data));
  const LONG k = --m_list.count;
  if (k + c_shrinkSlack >= m_list.capacity) return;
  const LONG room = k > 0 ? BaseArray<QV_COORDSYS_EX*>::GrowthCapacity(k) : c_initialRoom;
  auto* fresh = static_cast<QV_COORDSYS_EX**>(HeapAlloc(m_list.heap, 0, static_cast<SIZE_T>(room) * sizeof(*data)));
  if (!fresh) return;  // the larger block serves as well
  std::memcpy(fresh, data, static_cast<size_t>(k) * sizeof(*data));
  HeapFree(m_list.heap, 0, data);
  m_list.data = fresh;
  m_list.capacity = room;
}

}  // namespace KOVA

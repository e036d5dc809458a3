// An ordered container with a remembered position: a skip list whose order is one comparison
// function per list. It carries the segment graph's sweep status and event queues, and other
// ordered lists of the library (M index, multipatch ring lists, spatial-index strips).
//
// What makes it fit those uses better than a balanced tree:
// - Finger search. The list remembers its position (the finger). A search starts there and
//   costs O(log d) comparisons for a key d elements away, so the sweep's pattern (the next key
//   close to the last one, a queue fed mostly in increasing order) costs a few comparisons, not
//   log n. A search far away, or from the start, is O(log n) expected.
// - Equal keys come out newest first: an insertion goes before every element that compares
//   equal to it, and Find answers the newest of the equal ones.
// - No allocation per insertion. Nodes are built batchSize at a time and removed nodes are
//   reused; memory goes back only with Clear or the destructor. Popping the head and removing
//   the current element make no comparison.
// - The same shape on every run. Node levels come from a generator seeded 1 in every list, so
//   two lists fed the same operations build the same structure and make the same comparisons.
//
// Elements. With SkipListStorage::Pointers (the default) the list holds the caller's pointers:
// it never copies, frees or touches an element except through the comparator, and the caller
// keeps each element alive, with its key unchanged, while it is in the list. With
// SkipListStorage::Copies it holds copies (T trivially copyable) that live in its node batches;
// the pointers it answers stay valid until that element is removed or the list cleared.
//
// The comparator is called as compare(key, element, iterator) and answers a negative number
// when key orders before element, 0 when they are equal, a positive one after; it must be a
// consistent weak order. iterator stands on the element being compared (the list's own
// iterator; a comparator may ignore it). The default comparator type is a plain function
// pointer; any callable with that signature serves, and a stateless one is inlined.
//
// Exceptions. The comparator may throw; Insert, Find and Remove then leave the list exactly as
// it was (elements, links, count and position; no node is lost) and pass the exception on.
// Building a batch may throw std::bad_alloc, which leaves the list as it was too, except that
// Insert may have moved the position to where the element would have gone. Nothing else throws
// but SkipListIterator::Previous and Last on a list without back links (VxUsageError).
//
// Threads: none. A list belongs to one thread at a time, and even Find and Next change it (they
// move the position). Lists share no state, so different lists may be used on different threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/Exceptions.h"
#include "framework/RandomGenerator.h"

namespace KOVA {

enum class SkipListStorage { Pointers, Copies };

template <class T>
class SkipListIterator;

template <class T>
using SkipListCompare = int (*)(const T* key, const T* element, SkipListIterator<T>* iterator);

template <class T, SkipListStorage Storage = SkipListStorage::Pointers, class Compare = SkipListCompare<T>>
class SkipList;

namespace vxdetail {

// A node is a run of pointer-sized slots: [back link] element, then one forward link for each
// of its levels 0..k. A node pointer points at the element slot, so the forward links are at the
// same offsets whether or not the list keeps back links. The list's header is a node with every
// level; its element slot is null, which is what Current answers at the end.
union SkipListSlot {
  void* element;       // the element, or its copy in the batch; a free node's level with pointers
  SkipListSlot* link;  // a forward or back link; the header ends every level
};
using SkipListNode = SkipListSlot*;

inline SkipListNode& SkipNext(SkipListNode node, int level) { return node[1 + level].link; }
inline SkipListNode& SkipBack(SkipListNode node) { return node[-1].link; }

}  // namespace vxdetail

// Walks a list in order along its bottom level without moving the list's position. Standing on
// no element (before the first step, past the last, or when made on an empty list) it answers
// null. It is invalidated when the element it stands on is removed (other than by
// SkipList::Remove through it) or the list is cleared or destroyed; insertions elsewhere and
// moves of the list's position leave it valid.
template <class T>
class SkipListIterator {
 public:
  // Stands on no element of no list; only assignment makes it useful.
  SkipListIterator() = default;
  // Stands on the list's current element (none when the list has no current element).
  template <SkipListStorage S, class C>
  explicit SkipListIterator(const SkipList<T, S, C>& list)
      : m_header(list.HeaderNode()), m_node(list.CurrentNode()), m_backLinks(list.BackLinks()) {}

  T* Current() const { return m_node ? static_cast<T*>(m_node->element) : nullptr; }
  // The first element, or null when the list is empty.
  T* First() {
    if (m_header) m_node = vxdetail::SkipNext(m_header, 0);
    return Current();
  }
  // The element after the current one; null, and standing on none, after the last. Stays on
  // none once there.
  T* Next() {
    if (m_node && m_node != m_header) m_node = vxdetail::SkipNext(m_node, 0);
    return Current();
  }
  // With back links only (else VxUsageError): the last element, or null when the list is empty.
  T* Last() {
    RequireBackLinks();
    if (m_header) m_node = vxdetail::SkipBack(m_header);
    return Current();
  }
  // With back links only (else VxUsageError): the element before the current one; null, and
  // standing on none, before the first. Stays on none once there.
  T* Previous() {
    RequireBackLinks();
    if (m_node && m_node != m_header) m_node = vxdetail::SkipBack(m_node);
    return Current();
  }

 private:
  template <class U, SkipListStorage S, class C>
  friend class SkipList;

  void RequireBackLinks() const {
    if (m_header && !m_backLinks) throw VxUsageError("The list keeps no back links");
  }

  vxdetail::SkipListNode m_header = nullptr;
  vxdetail::SkipListNode m_node = nullptr;  // the header when standing on no element
  bool m_backLinks = false;
};

// The list. Every operation below is O(1) unless it says otherwise; n is Count(), d the
// number of elements between the position and the place a search ends.
template <class T, SkipListStorage Storage, class Compare>
class SkipList {
  static_assert(Storage == SkipListStorage::Pointers || std::is_trivially_copyable_v<T>,
                "a list of copies moves its elements by bytes");

  using Node = vxdetail::SkipListNode;
  using Slot = vxdetail::SkipListSlot;

 public:
  // What Insert takes: the caller's element with pointers, the value to copy with copies.
  using Argument = std::conditional_t<Storage == SkipListStorage::Pointers, T*, const T*>;

  // Node levels 0 to 11. Level k or more has probability 2^-(2k+1) for k of 1 to 10, so a node
  // carries 1 + 1/6 forward links on average and a cold search makes about 4 log4(n / 2)
  // comparisons; a 12th level is there for lists beyond a few million elements.
  static constexpr int kLevels = 12;
  static constexpr size_t kMaxBatchSize = size_t{1} << 20;

  // An empty list. batchSize is the number of nodes built at once (0 counts as 1, more than
  // kMaxBatchSize as that); backLinks makes the bottom level doubly linked, for iterators that
  // walk backward, at one slot per node. Allocates nothing.
  SkipList(Compare compare, size_t batchSize, bool backLinks = false)
      : m_compare(compare),
        m_batchSize(std::clamp<size_t>(batchSize, 1, kMaxBatchSize)),
        m_backLinks(backLinks),
        m_generator(1, RandomGeneratorType::SplitMix64) {
    Reset();
  }
  ~SkipList() { FreeBatches(); }
  SkipList(const SkipList&) = delete;
  SkipList& operator=(const SkipList&) = delete;

  size_t Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // Nodes built so far, in use or free: a multiple of the batch size.
  size_t Capacity() const { return m_capacity; }
  size_t BatchSize() const { return m_batchSize; }
  bool BackLinks() const { return m_backLinks; }

  // Adds an element and answers where it is stored (element itself with pointers, its copy
  // with copies); the position then stands on it. With search (the normal case) it goes before
  // the first element that does not order before it, found from the position in O(log d); the
  // first insertion into an empty list makes no comparison. Without search it is linked at the
  // position unseen: the caller guarantees that it orders between its neighbours there.
  // Throws what the comparator throws, or std::bad_alloc when a batch cannot be built, having
  // inserted nothing.
  T* Insert(Argument element, bool search = true) {
    if (search && m_count != 0) Search(element);
    if (m_free == nullptr) AddBatch();
    const Node node = m_free;
    m_free = vxdetail::SkipNext(node, 0);
    const int level = FreeLevel(node);
    if constexpr (Storage == SkipListStorage::Pointers) {
      node->element = element;
    } else {
      std::memcpy(node->element, element, sizeof(T));
    }
    for (int l = 0; l <= level; ++l) {
      vxdetail::SkipNext(node, l) = vxdetail::SkipNext(m_finger[l], l);
      vxdetail::SkipNext(m_finger[l], l) = node;
    }
    if (m_backLinks) {
      vxdetail::SkipBack(node) = m_finger[0];
      vxdetail::SkipBack(vxdetail::SkipNext(node, 0)) = node;
    }
    ++m_count;
    return static_cast<T*>(node->element);
  }

  // Moves the position to the first element that does not order before key and answers it;
  // null when every element orders before key (the position is then past the last element).
  // O(log d); an empty list makes no comparison. Throws what the comparator throws, having
  // moved nothing.
  T* Find(const T* key) {
    if (m_count == 0) return nullptr;
    Search(key);
    return Current();
  }

  // The element at the position; null past the last element or in an empty list.
  T* Current() const { return static_cast<T*>(CurrentNode()->element); }

  // Moves the position to the first element and answers it; null when the list is empty.
  T* First() {
    for (int l = 0; l < kLevels && m_finger[l] != m_header; ++l) m_finger[l] = m_header;
    return Current();
  }

  // Moves the position past the current element and answers the next one; null past the last
  // element (then the position stays there, and an insertion of a key beyond every element
  // appends with one comparison).
  T* Next() {
    const Node current = CurrentNode();
    if (current == m_header) return nullptr;
    for (int l = 0; l < kLevels && vxdetail::SkipNext(m_finger[l], l) == current; ++l) m_finger[l] = current;
    return Current();
  }

  // Unlinks the current element (none: answers false); the position then stands on the element
  // that followed it. No comparison.
  bool RemoveCurrent() {
    const Node current = CurrentNode();
    if (current == m_header) return false;
    int l = 0;
    while (l < kLevels && vxdetail::SkipNext(m_finger[l], l) == current) {
      vxdetail::SkipNext(m_finger[l], l) = vxdetail::SkipNext(current, l);
      ++l;
    }
    if (m_backLinks) vxdetail::SkipBack(vxdetail::SkipNext(current, 0)) = vxdetail::SkipBack(current);
    SetFreeLevel(current, l - 1);
    vxdetail::SkipNext(current, 0) = m_free;
    m_free = current;
    --m_count;
    return true;
  }

  // Removes the element stored at that address (an element Insert was given with pointers, a
  // pointer the list answered with copies); the position then stands on the element that
  // followed it. False, and nothing changed, when no such element is among those equal to it
  // (the comparator must still order it as it did when it was inserted). O(log d) plus the
  // elements equal to it ahead of it. Throws what the comparator throws, having changed
  // nothing.
  bool Remove(const T* element) {
    if (!PlaceAt(element)) return false;
    RemoveCurrent();
    return true;
  }

  // Removes the element the iterator stands on; the iterator, and the position, then stand on
  // the element that followed it. False, and nothing changed, when it stands on none. Costs as
  // Remove(element).
  bool Remove(SkipListIterator<T>& at) {
    if (at.m_header != m_header) return false;
    const T* element = at.Current();
    if (element == nullptr || !Remove(element)) return false;
    at.m_node = CurrentNode();
    return true;
  }

  // Frees every batch (every element copy with them; never a caller's element) and returns to
  // the empty list. O(batches).
  void Clear() {
    FreeBatches();
    Reset();
  }

 private:
  friend class SkipListIterator<T>;

  // One allocation per batch: this record, the element copies (with copies), the node slots.
  struct Batch {
    Batch* next;
  };
  static constexpr size_t kAlign = std::max(alignof(Slot), Storage == SkipListStorage::Copies ? alignof(T) : size_t{1});
  static constexpr size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }
  static constexpr size_t kElementsOffset = RoundUp(sizeof(Batch), kAlign);

  // Cumulative level probabilities: 1 - 2^-(3 + 2k) for levels 0 to 10, then certainty.
  static constexpr double kLevelTable[kLevels] = {
      1 - 0x1p-3,  1 - 0x1p-5,  1 - 0x1p-7,  1 - 0x1p-9,  1 - 0x1p-11, 1 - 0x1p-13,
      1 - 0x1p-15, 1 - 0x1p-17, 1 - 0x1p-19, 1 - 0x1p-21, 1 - 0x1p-23, 1.0};

  Node HeaderNode() const { return m_header; }
  Node CurrentNode() const { return vxdetail::SkipNext(m_finger[0], 0); }

  // A free node keeps its level: in its element slot with pointers, in the first byte of its
  // copy's room with copies (the slot keeps pointing there).
  static int FreeLevel(Node node) {
    if constexpr (Storage == SkipListStorage::Pointers) {
      return static_cast<int>(reinterpret_cast<intptr_t>(node->element));
    } else {
      return *static_cast<const signed char*>(node->element);
    }
  }
  static void SetFreeLevel(Node node, int level) {
    if constexpr (Storage == SkipListStorage::Pointers) {
      node->element = reinterpret_cast<void*>(static_cast<intptr_t>(level));
    } else {
      *static_cast<signed char*>(node->element) = static_cast<signed char>(level);
    }
  }

  int CompareAt(const T* key, Node node) {
    m_iterator.m_node = node;
    return m_compare(key, static_cast<const T*>(node->element), &m_iterator);
  }

  // Moves the finger to just before the first element e with compare(key, e) <= 0. For each
  // level l, m_finger[l] is the last node of level l or more before the position (the header
  // when there is none). The search climbs from the finger until a level's entry, or its
  // successor, brackets the key, then descends as a cold search would from there. The new
  // entries are gathered apart and stored only at the end, so a comparator that throws leaves
  // the finger as it was.
  void Search(const T* key) {
    const Node header = m_header;
    Node start = m_finger[0];
    Node known = nullptr;  // a node found not before the key: the descent need not compare it again
    int top = 0;           // entries below this level change
    if (start != header && CompareAt(key, start) <= 0) {
      // The key is at or before the position: climb until an entry orders before it.
      known = start;
      top = 1;
      while (top < kLevels) {
        const Node entry = m_finger[top];
        if (entry == header) break;
        if (entry != known) {
          if (CompareAt(key, entry) > 0) break;
          known = entry;
        }
        ++top;
      }
      start = top < kLevels ? m_finger[top] : header;
    } else {
      // The key is after the position: climb while each level's next node still orders before it.
      while (top < kLevels) {
        const Node next = vxdetail::SkipNext(m_finger[top], top);
        if (next == header) break;
        // A node of several levels is often the next one on the level above too.
        if (next != start && CompareAt(key, next) <= 0) {
          known = next;
          break;
        }
        start = next;
        ++top;
      }
    }
    Node path[kLevels];
    Node at = start;
    for (int l = top - 1; l >= 0; --l) {
      for (;;) {
        const Node next = vxdetail::SkipNext(at, l);
        if (next == header || next == known) break;
        if (CompareAt(key, next) <= 0) {
          known = next;
          break;
        }
        at = next;
      }
      path[l] = at;
    }
    std::copy(path, path + top, m_finger);
  }

  // Positions the finger on the node that holds element: a search for its key, then a walk
  // through the equal ones. False, with the finger where it was, when none holds it.
  bool PlaceAt(const T* element) {
    if (element == nullptr || m_count == 0) return false;
    Node saved[kLevels];
    std::copy(m_finger, m_finger + kLevels, saved);
    try {
      Search(element);
      for (Node node = CurrentNode(); node != m_header; node = CurrentNode()) {
        if (node->element == element) return true;
        if (CompareAt(element, node) != 0) break;
        Next();
      }
    } catch (...) {
      std::copy(saved, saved + kLevels, m_finger);
      throw;
    }
    std::copy(saved, saved + kLevels, m_finger);
    return false;
  }

  // Builds batchSize free nodes in one allocation. The levels are drawn twice from the same
  // point of the generator, once for the size and once while carving, so that a failed
  // allocation leaves the generator, and the levels of later batches, as they were.
  void AddBatch() {
    RandomGenerator sizing = m_generator;
    size_t levels = 0;
    for (size_t i = 0; i < m_batchSize; ++i) levels += static_cast<size_t>(sizing.RandomIndex(kLevelTable, kLevels));
    const size_t backSlots = m_backLinks ? 1 : 0;
    const size_t slots = (backSlots + 2) * m_batchSize + levels;
    const size_t slotsOffset =
        RoundUp(kElementsOffset + (Storage == SkipListStorage::Copies ? sizeof(T) * m_batchSize : 0), alignof(Slot));
    unsigned char* memory = static_cast<unsigned char*>(Allocate(slotsOffset + slots * sizeof(Slot)));

    Batch* batch = ::new (memory) Batch{m_batches};
    Slot* slot = reinterpret_cast<Slot*>(memory + slotsOffset);
    Node previous = nullptr;
    for (size_t i = 0; i < m_batchSize; ++i) {
      const int level = m_generator.RandomIndex(kLevelTable, kLevels);
      const Node node = slot + backSlots;
      slot += backSlots + 2 + static_cast<size_t>(level);
      if constexpr (Storage == SkipListStorage::Copies) node->element = memory + kElementsOffset + i * sizeof(T);
      SetFreeLevel(node, level);
      if (previous) vxdetail::SkipNext(previous, 0) = node;
      else m_free = node;
      previous = node;
    }
    vxdetail::SkipNext(previous, 0) = nullptr;
    m_batches = batch;
    m_capacity += m_batchSize;
  }

  static void* Allocate(size_t bytes) {
    if constexpr (kAlign > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes, std::align_val_t{kAlign});
    else return ::operator new(bytes);
  }
  static void Deallocate(void* memory) {
    if constexpr (kAlign > __STDCPP_DEFAULT_NEW_ALIGNMENT__) ::operator delete(memory, std::align_val_t{kAlign});
    else ::operator delete(memory);
  }

  void FreeBatches() {
    for (Batch* batch = m_batches; batch;) {
      Batch* next = batch->next;
      Deallocate(batch);
      batch = next;
    }
    m_batches = nullptr;
  }

  // The empty list with every level of the header and of the finger at the header.
  void Reset() {
    m_header = &m_headerSlots[1];
    for (Slot& s : m_headerSlots) s.link = m_header;
    m_header->element = nullptr;
    std::fill(m_finger, m_finger + kLevels, m_header);
    m_free = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_iterator.m_header = m_header;
    m_iterator.m_node = m_header;
    m_iterator.m_backLinks = m_backLinks;
  }

  Node m_finger[kLevels];
  Node m_header = nullptr;
  Node m_free = nullptr;  // free nodes, chained through their bottom links
  size_t m_count = 0;
  size_t m_capacity = 0;
  [[no_unique_address]] Compare m_compare;
  size_t m_batchSize;
  bool m_backLinks;
  RandomGenerator m_generator;
  Batch* m_batches = nullptr;
  SkipListIterator<T> m_iterator;  // handed to the comparator
  Slot m_headerSlots[2 + kLevels];  // back link, element, a forward link per level
};

}  // namespace KOVA

// The walk the enumerators over parts share: a position on item `index` of part `part` (and
// on item `absolute` of the whole), with the pending flag: the item under the position has not
// been handed out yet, so the next step in either direction hands it out without moving. Parts
// without items are passed over. The walk is a plain value over a cursor policy; each
// enumerator keeps its own answers at the ends and its own deliveries, and calls the walk's
// steps, so a step costs no virtual call.
//
// The policy supplies the parts: `LONG Enter(LONG part)` makes part the current one and
// answers its item count (0 for a part without items, or one the walk cannot read), and
// `bool Held() const`, whether a part is entered. OnePart is the policy of a walk over one
// part; UnclampedPart, of one whose position runs past either end (the Run steps).
//
// Beside the walk: the answers and declarations every enumerator of the library repeats (a
// flag answer, the copy behind Clone, the names in error records, the interfaces' methods).
#pragma once

#include <concepts>
#include <cstdint>

#include "framework/Unknown.h"
#include "vexa/enumerators.h"

namespace KOVA {

// A VARIANT_BOOL answer: the flag into a required out-pointer, S_OK when set, S_FALSE when not.
inline HRESULT AnswerFlag(VARIANT_BOOL* out, bool set) {
  if (!out) return E_POINTER;
  *out = set ? VARIANT_TRUE : VARIANT_FALSE;
  return set ? S_OK : S_FALSE;
}

// A copy of the enumerator self, an I through its copy constructor, guarded as self's I.
template <class I, class T>
HRESULT CopyEnumerator(T& self, REFIID iid, I** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(&self, iid, [&]() -> HRESULT {
    *copy = static_cast<I*>(new T(static_cast<const T&>(self)));
    return S_OK;
  });
}

// One part of `count` items: a path's segments, a sequence of points.
struct OnePart {
  LONG count = 0;
  LONG Enter(LONG) const { return count; }
  bool Held() const { return true; }
};

// One part whose position runs past either end unclamped, as the single-part vertex
// enumerators step: steps off the items go on counting, and as many steps back return. `at` is
// the position's item number, beyond [0, count) off the items; 64-bit, so that no number of
// steps overflows it.
struct UnclampedPart : OnePart {
  int64_t at = 0;
};

template <class Cursor>
struct PartWalk {
  Cursor cursor;
  LONG parts = 0;       // the part count, as taken by the enumerator
  LONG total = 0;       // the item count of all parts, where the enumerator keeps one
  LONG part = 0;
  LONG index = 0;
  LONG items = 0;       // of the current part
  LONG absolute = -1;   // -1: not worked out
  bool pending = false;

  bool InRange() const { return part >= 0 && part < parts; }
  bool PastEnd() const { return part >= parts; }
  bool OnItem() const { return InRange() && index >= 0 && index < items; }
  bool OnLast() const { return InRange() && items > 0 && index == items - 1; }

  void Enter(LONG p) { items = cursor.Enter(p); }

  // Pending on the first item; past the end when no part has one.
  void First() {
    part = index = absolute = 0;
    pending = true;
    items = 0;
    if (parts == 0) return;
    Enter(0);
    while (items == 0) {
      if (++part == parts) break;
      Enter(part);
    }
  }

  // Pending on the last item; past the end when no part has one.
  void Last() {
    pending = true;
    absolute = total - 1;
    part = parts;
    index = 0;
    for (LONG i = parts - 1; i >= 0; --i) {
      Enter(i);
      if (items > 0) {
        part = i;
        index = items - 1;
        return;
      }
    }
  }

  // Pending on item i of part p, both taken as the last when out of range; a part without
  // items stands at index 0, where the next step passes it over. Same part and item: nothing
  // moves but the flag.
  void Place(LONG p, LONG i) {
    pending = true;
    if (p < 0 || p >= parts) p = parts - 1;
    if (p != part || !cursor.Held()) {
      part = p;
      Enter(p);
    } else if (i == index) {
      return;
    }
    if (i < 0 || i >= items) i = items - 1;
    index = i < 0 ? 0 : i;
    absolute = -1;
  }

  // n items on from a position in a part, the flag already taken; S_FALSE once past the end.
  HRESULT Forward(int64_t n) {
    int64_t remaining = items - index;
    while (remaining <= n) {
      if (++part >= parts) {
        index = 0;
        return S_FALSE;
      }
      index = 0;
      n -= remaining;
      if (absolute >= 0) absolute += static_cast<LONG>(remaining);
      Enter(part);
      remaining = items;
    }
    index += static_cast<LONG>(n);
    if (absolute >= 0) absolute += static_cast<LONG>(n);
    return S_OK;
  }

  // A forward step of n from wherever the position stands: a pending item counts as one step
  // taken, and from before the start the walk starts over at the first item.
  HRESULT SkipForward(int64_t n) {
    if (pending) {
      pending = false;
      --n;
    }
    if (PastEnd()) return S_FALSE;
    if (part < 0) {
      First();
      pending = false;
      --n;
      if (PastEnd()) return S_FALSE;
    }
    return Forward(n);
  }

  // The same backwards; from past the end the walk starts over at the last item.
  HRESULT SkipBack(int64_t n) {
    if (pending) {
      pending = false;
      --n;
    }
    if (part < 0) return S_FALSE;
    if (PastEnd()) {
      Last();
      pending = false;
      --n;
      if (PastEnd()) return S_FALSE;
    }
    while (index < n) {
      if (--part < 0) return S_FALSE;
      n -= index + 1;
      if (absolute >= 0) absolute -= index + 1;
      Enter(part);
      index = items - 1;  // -1 for a part without items: passed over
    }
    index -= static_cast<LONG>(n);
    if (absolute >= 0) absolute -= static_cast<LONG>(n);
    return S_OK;
  }

  // ---- The Run steps, over one UnclampedPart ----
  // The cursor's `at` is the position; part and index follow it: part 0 on an item, -1 before
  // the items and 1 past them (index 0), so the queries above answer as for any walk. Without
  // items every Run step answers S_FALSE and nothing moves.

  // Over count items, pending on item 0.
  void RunOver(LONG count) requires std::derived_from<Cursor, UnclampedPart> {
    parts = 1;
    total = items = cursor.count = count;
    RunTo(0);
  }

  // Pending on item at, on the part or beyond it.
  void RunTo(int64_t at) requires std::derived_from<Cursor, UnclampedPart> {
    cursor.at = at;
    pending = true;
    Follow();
  }

  // Pending on item i, taken as the nearest end out of range (then S_FALSE).
  HRESULT RunAt(LONG i) requires std::derived_from<Cursor, UnclampedPart> {
    if (items == 0) return S_FALSE;
    RunTo(i < 0 ? 0 : i >= items ? items - 1 : i);
    return i >= 0 && i < items ? S_OK : S_FALSE;
  }

  // n steps, back when negative, from wherever the position stands; the pending item is the
  // first step's goal, so Run(1) then stays and Run(0) goes one before it. S_FALSE off the items.
  HRESULT Run(LONG n) requires std::derived_from<Cursor, UnclampedPart> {
    if (items == 0) return S_FALSE;
    int64_t steps = n;
    const bool back = steps < 0;
    if (back) steps = -steps;
    if (pending) {
      pending = false;
      --steps;
    }
    cursor.at += back ? -steps : steps;
    Follow();
    return OnItem() ? S_OK : S_FALSE;
  }

 private:
  void Follow() requires std::derived_from<Cursor, UnclampedPart> {
    part = cursor.at < 0 ? -1 : cursor.at >= items ? 1 : 0;
    index = part == 0 ? static_cast<LONG>(cursor.at) : 0;
    absolute = part == 0 ? index : -1;
  }
};

}  // namespace KOVA

// An enumerator's names in its error records: the class Name, the program "kova.Name".
#define VX_ENUMERATOR_NAMES(Name)                                                         \
  const wchar_t* GetClassNameW() override { return L"" #Name; }                           \
  const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; }                   \
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

// What an enumerator object declares before its interface: the delegating IUnknown, its
// interface table and its names (Name, as VX_ENUMERATOR_NAMES).
#define VX_DECLARE_ENUMERATOR(Name)                                                       \
  VX_DELEGATE_IUNKNOWN                                                                    \
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;                        \
  VX_ENUMERATOR_NAMES(Name)

// The same for an enumerator made over its Source and copied by Clone, neither of which throws:
// its constructors and destructor, then VX_DECLARE_ENUMERATOR(Name).
#define VX_DECLARE_COPYABLE_ENUMERATOR(Class, Source, Name)                               \
  explicit Class(Source& source) noexcept;                                                \
  Class(const Class& other) noexcept;                                                     \
  ~Class() override;                                                                      \
  VX_DECLARE_ENUMERATOR(Name)

// The IEnumSegment methods, as a class that implements them declares them.
#define VX_DECLARE_IENUMSEGMENT                                                           \
  HRESULT NextEx(_kovaSegmentInfo* info) override;                                        \
  HRESULT Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) override;         \
  HRESULT Skip(LONG count) override;                                                      \
  HRESULT Reset() override;                                                               \
  HRESULT Clone(IEnumSegment** copy) override;                                            \
  HRESULT ResetToEnd() override;                                                          \
  HRESULT Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) override;     \
  HRESULT SetAt(LONG partIndex, LONG segmentIndex) override;                              \
  HRESULT NextInPartEx(_kovaSegmentInfo* info) override;                                  \
  HRESULT NextInPart(ISegment** segment, LONG* segmentIndex) override;                    \
  HRESULT IsLastInPart(VARIANT_BOOL* isLast) override;                                    \
  HRESULT get_IsRecycling(VARIANT_BOOL* recycling) override;

// The IEnumVertex methods but Clone, as a class that implements them declares them.
#define VX_DECLARE_IENUMVERTEX_STEPS                                                      \
  HRESULT Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) override;              \
  HRESULT QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) override;          \
  HRESULT Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) override;          \
  HRESULT QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) override;      \
  HRESULT NextInPart(IPoint** point, LONG* vertexIndex) override;                         \
  HRESULT QueryNextInPart(IPoint* point, LONG* vertexIndex) override;                     \
  HRESULT Skip(LONG count) override;                                                      \
  HRESULT Reset() override;                                                               \
  HRESULT ResetToEnd() override;                                                          \
  HRESULT SetAt(LONG partIndex, LONG vertexIndex) override;                               \
  HRESULT IsLastInPart(VARIANT_BOOL* isLast) override;                                    \
  HRESULT put_X(double x) override;                                                       \
  HRESULT put_Y(double y) override;                                                       \
  HRESULT put_Z(double z) override;                                                       \
  HRESULT put_M(double m) override;                                                       \
  HRESULT put_ID(LONG id) override;                                                       \
  HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) override;

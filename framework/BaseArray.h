// Growable array of pointers and small records in a Win32 heap buffer, owned or attached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

#include <vexa/platform/winapi.h>

#include "framework/Exceptions.h"

namespace KOVA {

// The element size the growth rule computes with: the size the element had on a 32-bit build,
// so that capacities come out as they did there. A pointer counts 4 bytes; a record whose
// 32-bit size differs (one holding a pointer, say) specialises this with its 32-bit size.
template <class T>
struct BaseArrayElementSize : std::integral_constant<std::size_t, std::is_pointer_v<T> ? 4 : sizeof(T)> {};

// Elements are moved inside and between buffers by bytes. Trivially copyable types qualify; a
// record with its own copy that may still be relocated by bytes (no pointer into itself)
// specialises this to true. Such a record can only be inserted one at a time.
template <class T>
struct BaseArrayRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {};

// The array never runs element destructors: it holds bytes and frees only its buffer.
// Failures leave the array as it was and are thrown as VxOutOfMemory (a std::bad_alloc) when
// memory or the size limit runs out, as VxUsageError for a foreign buffer that cannot take the
// request; what() is one of the k... texts.
template <class T>
class BaseArray {
  static_assert(BaseArrayRelocatable<T>::value, "BaseArray moves its elements by bytes");
  static_assert(BaseArrayElementSize<T>::value > 0, "element size");

 public:
  static constexpr const char* kReservedTooSmall = "Reserved is less than elements";
  static constexpr const char* kNotOwned = "You do not own the buffer!";
  static constexpr const char* kOutOfMemory = "Out of memory";
  // Set on a foreign buffer without leave to reuse it has nothing to say.
  static constexpr const char* kForeignBuffer = "";

  HHEAP heap;
  T* data;
  LONG count;
  LONG capacity;
  bool owned;

  // Room for 64 bytes' worth of elements (16 pointers). When the heap cannot supply that, the
  // array starts without a buffer, which is just as valid: the first insert allocates.
  BaseArray() : heap(GetProcessHeap()), data(nullptr), count(0), capacity(0), owned(true) {
    const LONG room = static_cast<LONG>(kDefaultBytes / kUnit);
    if (room > 0) {
      data = static_cast<T*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(room) * sizeof(T)));
      if (data != nullptr) capacity = room;
    }
  }

  // Room for exactly initialCapacity elements; 0 or less gives an array without a buffer.
  // Throws VxOutOfMemory when the heap cannot supply it.
  explicit BaseArray(LONG initialCapacity)
      : heap(GetProcessHeap()), data(nullptr), count(0), capacity(0), owned(true) {
    if (initialCapacity > 0) {
      data = Allocate(initialCapacity);
      capacity = initialCapacity;
    }
  }

  BaseArray(const BaseArray&) = delete;
  BaseArray& operator=(const BaseArray&) = delete;

  BaseArray(BaseArray&& other) noexcept
      : heap(other.heap), data(other.data), count(other.count), capacity(other.capacity), owned(other.owned) {
    other.Forget();
  }

  BaseArray& operator=(BaseArray&& other) noexcept {
    if (this != &other) {
      Release();
      heap = other.heap;
      data = other.data;
      count = other.count;
      capacity = other.capacity;
      owned = other.owned;
      other.Forget();
    }
    return *this;
  }

  ~BaseArray() { Release(); }

  LONG Count() const { return count; }
  T& operator[](LONG index) { return data[index]; }
  const T& operator[](LONG index) const { return data[index]; }

  // Capacity the growth rule gives when room for n elements is needed: (n + 1) elements rounded
  // up to 64 bytes while n elements take at most 1 KB, to 1 KB beyond, in 32-bit element sizes.
  static LONG GrowthCapacity(LONGLONG n) {
    if (n <= 0) return 0;
    if (n > kMaxBytes) throw VxOutOfMemory(kOutOfMemory);  // no element is smaller than a byte
    const LONGLONG unit = static_cast<LONGLONG>(kUnit);
    const LONGLONG step = n * unit <= 1024 ? 64 : 1024;
    const LONGLONG bytes = ((n + 1) * unit + step - 1) / step * step;
    const LONGLONG room = bytes / unit;
    if (room * static_cast<LONGLONG>(sizeof(T)) > kMaxBytes) throw VxOutOfMemory(kOutOfMemory);
    return static_cast<LONG>(room);
  }

  // Inserts one element before index; -1 (or any index outside 0..count) appends.
  void Insert(const T& element, LONG index = -1) {
    if (index < 0 || index > count) index = count;
    if (count == 0) {
      if (capacity < 1) {
        if (!owned) throw VxUsageError(kReservedTooSmall);
        Replace(GrowthCapacity(1));
      }
      // The first element of an empty array goes in by bytes.
      CopyBytes(data, &element, 1);
      count = 1;
      return;
    }
    if (capacity <= count && !owned) throw VxUsageError(kNotOwned);

    // Copy first: the element may live in this array, and a throwing copy must find it intact.
    alignas(T) unsigned char slot[sizeof(T)];
    ::new (static_cast<void*>(slot)) T(element);

    if (capacity > count) {
      CopyBytes(data + index + 1, data + index, count - index);
      CopyBytes(data + index, slot, 1);
    } else {
      const LONG room = GrowthCapacity(static_cast<LONGLONG>(capacity) + 1);
      T* fresh = AllocateOrNull(room);
      if (fresh == nullptr) {
        std::launder(reinterpret_cast<T*>(slot))->~T();
        throw VxOutOfMemory(kOutOfMemory);
      }
      CopyBytes(fresh, data, index);
      CopyBytes(fresh + index, slot, 1);
      CopyBytes(fresh + index + 1, data + index, count - index);
      HeapFree(heap, 0, data);
      data = fresh;
      capacity = room;
    }
    ++count;
  }

  // Inserts n elements before index; -1 (or any index outside 0..count) appends; n = 0 does
  // nothing. The run may come from this array itself.
  void Insert(const T* elements, LONG n, LONG index) {
    static_assert(std::is_trivially_copyable_v<T>, "runs are copied by bytes");
    if (n == 0) return;
    if (n < 0) throw VxOutOfMemory(kOutOfMemory);
    if (index < 0 || index > count) index = count;
    if (count == 0) {
      if (capacity < n) {
        if (!owned) throw VxUsageError(kReservedTooSmall);
        Replace(GrowthCapacity(n));
      }
      CopyBytes(data, elements, n);
      count = n;
      return;
    }
    const LONGLONG needed = static_cast<LONGLONG>(count) + n;
    // A run that would fill the buffer exactly grows it.
    if (capacity > needed) {
      // Where the run lies inside the elements, the part at and after index moves up with them.
      LONG before = n;
      std::less<const T*> below;
      if (!below(elements, data) && below(elements, data + count)) {
        const std::ptrdiff_t lead = (data + index) - elements;
        before = lead <= 0 ? 0 : lead >= n ? n : static_cast<LONG>(lead);
      }
      CopyBytes(data + index + n, data + index, count - index);
      CopyBytes(data + index, elements, before);
      if (before < n) CopyBytes(data + index + before, elements + before + n, n - before);
    } else {
      if (!owned) throw VxUsageError(kNotOwned);
      const LONG room = GrowthCapacity(static_cast<LONGLONG>(capacity) + n);
      T* fresh = Allocate(room);
      CopyBytes(fresh, data, index);
      CopyBytes(fresh + index, elements, n);
      CopyBytes(fresh + index + n, data + index, count - index);
      HeapFree(heap, 0, data);
      data = fresh;
      capacity = room;
    }
    count = static_cast<LONG>(needed);
  }

  // Replaces the content with n elements. reuse lets a large enough present buffer stay; without
  // it an owned buffer is always replaced (none for n = 0) and a foreign one refused.
  void Set(const T* elements, LONG n, bool reuse) {
    static_assert(std::is_trivially_copyable_v<T>, "Set copies by bytes");
    if (n < 0) throw VxOutOfMemory(kOutOfMemory);
    if (!owned) {
      if (!reuse) throw VxUsageError(kForeignBuffer);
      if (capacity < n) throw VxUsageError(kReservedTooSmall);
      CopyBytes(data, elements, n);
    } else if (reuse && capacity >= n) {
      CopyBytes(data, elements, n);
    } else {
      const LONG room = GrowthCapacity(n);
      T* fresh = room > 0 ? Allocate(room) : nullptr;
      CopyBytes(fresh, elements, n);  // before the old buffer goes: elements may lie in it
      if (data != nullptr) HeapFree(heap, 0, data);
      data = fresh;
      capacity = room;
    }
    count = n;
  }

  // Frees an owned buffer and works on the caller's buffer of n elements, which stays the
  // caller's: it is never freed nor grown.
  void Attach(T* buffer, LONG n) {
    Release();
    data = buffer;
    count = n;
    capacity = n;
    owned = false;
  }

  // Hands the buffer to the caller (who frees it from heap when the array owned it) and leaves
  // the array empty, owning its absent buffer.
  T* Detach() {
    T* buffer = data;
    Forget();
    return buffer;
  }

  void RemoveAll() {
    Release();
    Forget();
  }

  // Empties the array and reserves room for n elements by the growth rule, allocating first so
  // that a failure leaves the array as it was.
  void Reserve(LONG n) {
    T* fresh = Allocate(GrowthCapacity(n));
    Release();
    Forget();
    data = fresh;
    capacity = GrowthCapacity(n);
  }

 private:
  static constexpr std::size_t kUnit = BaseArrayElementSize<T>::value;
  static constexpr std::size_t kDefaultBytes = 64;
  // Sizes are kept within what a LONG can count in bytes.
  static constexpr LONGLONG kMaxBytes = 0x7FFFFFFF;

  static void CopyBytes(void* to, const void* from, LONGLONG elements) {
    if (elements > 0) std::memmove(to, from, static_cast<std::size_t>(elements) * sizeof(T));
  }

  T* AllocateOrNull(LONG room) {
    if (static_cast<LONGLONG>(room) * static_cast<LONGLONG>(sizeof(T)) > kMaxBytes) return nullptr;
    return static_cast<T*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(room) * sizeof(T)));
  }

  T* Allocate(LONG room) {
    T* buffer = AllocateOrNull(room);
    if (buffer == nullptr) throw VxOutOfMemory(kOutOfMemory);
    return buffer;
  }

  // A fresh owned buffer of the given room in place of the present one, allocated first so that
  // a failure leaves the array as it was.
  void Replace(LONG room) {
    T* fresh = Allocate(room);
    Release();
    data = fresh;
    capacity = room;
  }

  void Release() {
    if (owned && data != nullptr) HeapFree(heap, 0, data);
  }

  void Forget() {
    data = nullptr;
    count = 0;
    capacity = 0;
    owned = true;
  }
};

}  // namespace KOVA

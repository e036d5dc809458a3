// The library's own classes recognised by the vtable of the interface pointer they hand out: a
// pointer whose vtable is one of theirs is that pointer of one of their objects, so the test never
// misfires on another maker's object and never calls into one. A class is entered the first time
// one of its objects answers the private interface its readers ask for; until then, and for every
// other pointer, the readers ask QueryInterface as before. What is found is read without a
// reference: the caller holds one for the length of the call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "framework/Unknown.h"

namespace KOVA {

enum class OwnClassKind : uint8_t { Point, Envelope, Polycurve, SpatialReference };

// A handful of classes: a short table read without a lock, each entry published by its vtable.
struct OwnClass {
  std::atomic<const void*> vtable{nullptr};
  OwnClassKind kind = OwnClassKind::Point;
  std::ptrdiff_t toUnknown = 0;
  std::ptrdiff_t toFace = 0;
};
inline constexpr int c_ownClassCount = 8;
extern OwnClass g_ownClasses[c_ownClassCount];

// The face entered with the class of pointer's object, when pointer is the entered pointer of
// an object that is not aggregated (an aggregate answers through its controlling object, which
// may answer otherwise); null otherwise. kind (may be null) receives the class's kind. Inline:
// every pairwise call asks it of each operand.
inline void* g_OwnClassFace(const void* pointer, OwnClassKind* kind) {
  if (!pointer) return nullptr;
  const void* vtable = *static_cast<const void* const*>(pointer);
  for (const OwnClass& c : g_ownClasses) {
    const void* v = c.vtable.load(std::memory_order_acquire);
    if (!v) return nullptr;
    if (v != vtable) continue;
    char* at = const_cast<char*>(static_cast<const char*>(pointer));
    auto* object = reinterpret_cast<Unknown*>(at + c.toUnknown);
    if (object->Outer() != object->NonDelegatingUnknown()) return nullptr;
    if (kind) *kind = c.kind;
    return at + c.toFace;
  }
  return nullptr;
}

void g_EnterOwnClass(const void* vtable, OwnClassKind kind, std::ptrdiff_t toUnknown, std::ptrdiff_t toFace);

// Enters T, known by its Handed pointer and read through its Face part, once an object of
// exactly T (not of a class derived from it, which may answer otherwise) is seen.
template <class T, class Handed, class Face>
void g_EnterOwnClass(T* self, OwnClassKind kind) {
  static std::atomic<bool> entered{false};
  if (entered.load(std::memory_order_relaxed) || typeid(*self) != typeid(T)) return;
  const Handed* handed = self;
  const char* at = reinterpret_cast<const char*>(handed);
  g_EnterOwnClass(*reinterpret_cast<const void* const*>(handed), kind,
                  reinterpret_cast<const char*>(static_cast<Unknown*>(self)) - at,
                  reinterpret_cast<const char*>(static_cast<Face*>(self)) - at);
  entered.store(true, std::memory_order_relaxed);
}

}  // namespace KOVA

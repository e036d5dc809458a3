#include "framework/OwnClasses.h"

#include <mutex>

namespace KOVA {

namespace {

// A handful of classes: a short table read without a lock, each entry published by its vtable.
struct OwnClass {
  std::atomic<const void*> vtable{nullptr};
  OwnClassKind kind = OwnClassKind::Point;
  std::ptrdiff_t toUnknown = 0;
  std::ptrdiff_t toFace = 0;
};
constexpr int c_ownClassCount = 8;
OwnClass s_ownClasses[c_ownClassCount];
std::mutex s_entering;

}  // namespace

void g_EnterOwnClass(const void* vtable, OwnClassKind kind, std::ptrdiff_t toUnknown, std::ptrdiff_t toFace) {
  std::lock_guard<std::mutex> lock(s_entering);
  for (OwnClass& c : s_ownClasses) {
    const void* v = c.vtable.load(std::memory_order_relaxed);
    if (v == vtable) return;
    if (v) continue;
    c.kind = kind;
    c.toUnknown = toUnknown;
    c.toFace = toFace;
    c.vtable.store(vtable, std::memory_order_release);
    return;
  }
  // A full table leaves the class to QueryInterface.
}

void* g_OwnClassFace(const void* pointer, OwnClassKind* kind) {
  if (!pointer) return nullptr;
  const void* vtable = *static_cast<const void* const*>(pointer);
  for (const OwnClass& c : s_ownClasses) {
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

}  // namespace KOVA

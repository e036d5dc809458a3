/*
 * Fills the table from the front under a lock, while readers scan it without one and stop at the
 * first empty entry.
 */
#include "framework/OwnClasses.h"

#include <mutex>

namespace KOVA {

OwnClass g_ownClasses[c_ownClassCount];

namespace {

std::mutex s_entering;

}  // namespace

void g_EnterOwnClass(const void* vtable, OwnClassKind kind, std::ptrdiff_t toUnknown, std::ptrdiff_t toFace) {
  std::lock_guard<std::mutex> lock(s_entering);
  for (OwnClass& c : g_ownClasses) {
    const void* v = c.vtable.load(std::memory_order_relaxed);
    if (v == vtable) return;
    if (v) continue;
    c.kind = kind;
    c.toUnknown = toUnknown;
    c.toFace = toFace;
    // Stored last, with release order: a reader that acquires this vtable also sees the kind and
    // offsets.
    c.vtable.store(vtable, std::memory_order_release);
    return;
  }
  // A full table leaves the class to QueryInterface.
}


}  // namespace KOVA

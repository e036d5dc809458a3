// Memory for point objects. Points come and go by the million (a multipoint read makes one per
// vertex, a client makes one per read), so every thread keeps the blocks of the points it
// releases in a free list of its own and hands them out again: a pop and a push instead of a
// trip through the system allocator.
//
// A list keeps up to c_MaxCachedBlocks blocks (about 300 MB of points: a multipoint of a
// million points read again and again costs no page faults) and gives the rest back to the
// system; Trim empties it. Blocks are plain heap memory, so a point made on one thread may be
// released on another: its block joins the releasing thread's list. A list is freed when its
// thread ends (a thread-detach step of its own), and the lists stop taking blocks when the
// library unloads, so no block outlives it.
#pragma once

#include <cstddef>

namespace KOVA::PointPool {

inline constexpr unsigned c_MaxCachedBlocks = 1u << 20;

// A block of size bytes; null when no memory is left. Only blocks of the point's size come
// from the list, others straight from the system.
void* Allocate(std::size_t size) noexcept;
// Takes back a block that Allocate gave with the same size.
void Free(void* block, std::size_t size) noexcept;
// Blocks the calling thread's list holds now.
unsigned CachedBlocks() noexcept;
// Gives the calling thread's blocks back to the system.
void Trim() noexcept;

}  // namespace KOVA::PointPool

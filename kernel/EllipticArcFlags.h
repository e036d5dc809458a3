// The flag word of an elliptic-arc value. The type-5 curve record stores the word unchanged and
// reads it back, so these values are a persisted format: they are defined here once, every
// user names them, and none may change. Bits 18 to 31 are never set.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA::EllipticArcFlags {

inline constexpr ULONG Empty = 0x1;                  // no other field is meaningful
inline constexpr ULONG AxesCached = 0x2;             // semi-axes and their squares
inline constexpr ULONG TrigCached = 0x4;             // sine and cosine of the rotation
inline constexpr ULONG VsCached = 0x8;               // from parameter and parametric sweep
inline constexpr ULONG StdEndsCached = 0x10;         // standard ends, FromAtCenter, ToAtCenter
inline constexpr ULONG VsNormalized = 0x20;          // IsMinor and IsClosed derived from the sweep
inline constexpr ULONG IsLine = 0x40;                // collapsed onto the major axis, b stored as 0
inline constexpr ULONG IsPoint = 0x80;               // collapsed to its center
inline constexpr ULONG IsCircular = 0x100;           // a - b within the tolerance
inline constexpr ULONG ToAtCenter = 0x200;           // the to point lies at the center
inline constexpr ULONG FromAtCenter = 0x400;         // the from point lies at the center
inline constexpr ULONG IsCCW = 0x800;                // runs counter-clockwise
inline constexpr ULONG IsMinor = 0x1000;             // sweep at most pi
inline constexpr ULONG IsClosed = 0x2000;            // the whole ellipse
inline constexpr ULONG RotationNormalized = 0x4000;  // rotation in [0, 2 pi)
inline constexpr ULONG LengthCached = 0x8000;
inline constexpr ULONG AreaCached = 0x10000;
inline constexpr ULONG SafetyCheckSuspended = 0x20000;  // constructions evaluating inner values

// Every defined bit; a record word outside it is malformed.
inline constexpr ULONG All = 0x3FFFF;
// What a query may fill in and a copy must not be compared by.
inline constexpr ULONG Caches =
    AxesCached | TrigCached | VsCached | StdEndsCached | VsNormalized | RotationNormalized | LengthCached | AreaCached;

// The persisted values, checked one by one so that an edit above cannot move a bit silently.
static_assert(Empty == 0x1 && AxesCached == 0x2 && TrigCached == 0x4 && VsCached == 0x8);
static_assert(StdEndsCached == 0x10 && VsNormalized == 0x20 && IsLine == 0x40 && IsPoint == 0x80);
static_assert(IsCircular == 0x100 && ToAtCenter == 0x200 && FromAtCenter == 0x400 && IsCCW == 0x800);
static_assert(IsMinor == 0x1000 && IsClosed == 0x2000 && RotationNormalized == 0x4000);
static_assert(LengthCached == 0x8000 && AreaCached == 0x10000 && SafetyCheckSuspended == 0x20000);
static_assert((Empty | AxesCached | TrigCached | VsCached | StdEndsCached | VsNormalized | IsLine | IsPoint |
               IsCircular | ToAtCenter | FromAtCenter | IsCCW | IsMinor | IsClosed | RotationNormalized | LengthCached |
               AreaCached | SafetyCheckSuspended) == All);
static_assert((All & 0xFFFC0000u) == 0, "bits 18 to 31 of the record word stay zero");

}  // namespace KOVA::EllipticArcFlags

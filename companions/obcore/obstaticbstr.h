// BSTRs laid out in static data at compile time, so that constant names are valid before any
// initialisation code runs and need no allocation or freeing.
#pragma once

#include <cstddef>

#include "vexa/platform/windows.h"

// The byte count, then the characters and the terminator: the layout SysStringLen reads.
template <size_t N>
struct StaticBstr {
  ULONG bytes;
  wchar_t text[N];
};

static_assert(offsetof(StaticBstr<1>, text) == sizeof(ULONG), "a BSTR's text follows its count directly");

template <size_t N>
constexpr StaticBstr<N> MakeStaticBstr(const wchar_t (&text)[N]) {
  StaticBstr<N> b{static_cast<ULONG>((N - 1) * sizeof(wchar_t)), {}};
  for (size_t i = 0; i < N; ++i) b.text[i] = text[i];
  return b;
}

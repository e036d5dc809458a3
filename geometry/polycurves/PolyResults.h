// Result codes of the polycurve coordinate and clipping operations that the public table does
// not carry yet.
#pragma once

#include "vexa/results.h"
#include "vexa/platform/windows.h"

namespace KOVA {

// A clip window of zero area.
inline constexpr HRESULT VX_E_ZERO_AREA_CLIP = VX_HR(0x80040201);
// Longitude normalization of an empty geometry: nothing to do.
inline constexpr HRESULT VX_S_EMPTY_NORMALIZE = VX_HR(0x00040248);
// Longitude normalization left a ring wider than the full span.
inline constexpr HRESULT VX_S_WIDER_THAN_SPAN = VX_HR(0x00000201);

// Their message numbers.
enum : unsigned short {
  c_msgZeroAreaWindow = 214,
  c_msgNoGeographicCS = 280,
};

}  // namespace KOVA

// Message numbers of the polycurve coordinate and clipping operations; their codes stand in
// vexa/results.h.
#pragma once

#include "vexa/results.h"
#include "vexa/platform/windows.h"

namespace KOVA {

// Message numbers of the polycurve coordinate and clipping operations.
enum : unsigned short {
  c_msgZeroAreaWindow = 214,
  c_msgNoGeographicCS = 280,
};

}  // namespace KOVA

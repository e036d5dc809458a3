// Plain coordinate records shared by the public interfaces and the library.
#pragma once

#include <type_traits>

struct WKSPoint {
  double X, Y;
};
struct WKSPointZ {
  double X, Y, Z;
};
struct WKSEnvelope {
  double XMin, YMin, XMax, YMax;
};
struct WKSEnvelopeZ {
  double XMin, YMin, ZMin, XMax, YMax, ZMax;
};

static_assert(sizeof(WKSPoint) == 16 && sizeof(WKSPointZ) == 24, "WKS point layout");
static_assert(sizeof(WKSEnvelope) == 32 && sizeof(WKSEnvelopeZ) == 48, "WKS envelope layout");
static_assert(std::is_standard_layout_v<WKSEnvelopeZ> && std::is_trivial_v<WKSEnvelopeZ>, "plain record");

// Planted for the layer check: a public header may include only public headers.
#pragma once
#include "vexa/geometry.h"
#include "framework/Unknown.h"

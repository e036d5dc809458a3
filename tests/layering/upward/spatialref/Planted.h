// Planted for the layer check: a relative path out of the file's folder is refused even where
// it leads to a layer below; the same header named by its path is allowed.
#pragma once
#include "kernel/Planted.h"
#include "../kernel/Planted.h"

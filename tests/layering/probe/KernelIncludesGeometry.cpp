// Compiled with the kernel's include folders only: the build must refuse it.
#include "kernel/Vector.h"
#include "geometry/core/Point.h"

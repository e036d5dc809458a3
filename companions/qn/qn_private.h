// Inside the engine only: the GEOS handle behind a context.
#pragma once

#include <geos_c.h>

// Null for a null context.
GEOSContextHandle_t QnGeosHandle(void* context);

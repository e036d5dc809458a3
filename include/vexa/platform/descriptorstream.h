// A file stream over a descriptor the caller already holds, for files that must not be
// opened again by name (a private temporary file, say).
#pragma once

#include "vexa/platform/windows.h"

// Takes over fd (open for reading and writing, a regular file): the stream closes it, and so
// does a failure here. path is only what Stat reports. Position 0.
VXAPI HRESULT VxCreateStreamOnDescriptor(int fd, LPCWSTR path, IStream** stream);

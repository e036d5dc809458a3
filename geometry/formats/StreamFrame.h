// The stream frame of every shape-buffer geometry: int16 version, int32 length n, n bytes of
// shape buffer, and (from a class's own version on) the spatial reference as a persisted
// object.
#pragma once

#include <vector>

#include "vexa/platform/windows.h"
#include "vexa/spatialref.h"

namespace KOVA::StreamFrame {

// Writes version, length and buffer; every write is checked.
HRESULT WriteHeader(IStream* stream, short version, const BYTE* shape, ULONG length);
HRESULT WriteSpatialReference(IStream* stream, ISpatialReference* sr, BOOL clearDirty);

// Reads the version: S_FALSE when the stream is already at its end, STG_E_READFAULT when it
// ends inside the version.
HRESULT ReadVersion(IStream* stream, short* version);
// Reads the length and the buffer; a length outside [minLength, maxLength] is
// STG_E_INVALIDHEADER and nothing more is read.
HRESULT ReadShape(IStream* stream, ULONG minLength, ULONG maxLength, std::vector<BYTE>& shape);
// Reads a persisted spatial reference (null when the stream holds the null marker).
HRESULT ReadSpatialReference(IStream* stream, ISpatialReference** sr);

}  // namespace KOVA::StreamFrame

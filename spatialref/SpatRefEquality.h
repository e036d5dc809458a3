// Equality and assignment of spatial-reference components through their plain text form.
#pragma once

#include "vexa/spatialref.h"

namespace KOVA {

// S_OK with *equal TRUE when the two plain texts are equal character for character, S_FALSE
// with FALSE otherwise; E_POINTER for a null argument. Alias, abbreviation, remarks and factory
// code play no part. Both objects must be this library's components (E_INVALIDARG otherwise)
// and answer IKOVASpatialReference (E_NOINTERFACE); a failing export is passed on.
HRESULT g_BasicIsEqual(IClone* a, IClone* b, VARIANT_BOOL* equal);

// The source's plain text imported into the target through the target's own text import.
// E_POINTER for a null argument; E_INVALIDARG / E_NOINTERFACE as above. A failing export or
// import is passed on (the target's import decides whether the target then changed).
HRESULT g_BasicAssign(IClone* target, IClone* source);

}  // namespace KOVA

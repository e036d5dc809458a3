// A code spelled as a number where the table's name belongs.
#include "vexa/results.h"

HRESULT Planted() { return static_cast<HRESULT>(0x80040218); }

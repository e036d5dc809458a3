// A test that compares with a number, not with the table's name.
#include "vexa/results.h"

bool Planted(HRESULT hr) { return hr == VX_HR(0x8004020a); }

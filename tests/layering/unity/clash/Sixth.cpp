/*
 * Sums the ends, with the same helper signature as Fifth.cpp's difference.
 */
#include "Ends.h"
namespace {
int Ends(const planted::Ends& e) { return e.from + e.to; }
}  // namespace
int Sixth() { return Ends(planted::Ends{}); }

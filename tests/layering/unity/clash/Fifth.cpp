/*
 * Subtracts a range's ends; in one unit with Sixth.cpp, Ends is redefined.
 */
#include "Ends.h"
namespace {
int Ends(const planted::Ends& e) { return e.to - e.from; }
}  // namespace
int Fifth() { return Ends(planted::Ends{}); }

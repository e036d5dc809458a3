#include "Fixture.h"
namespace {
using namespace planted;
}  // namespace
// Unqualified Held resolves through the using-directive to planted::Held, so this returns 3.
int Third() { return Held().value; }

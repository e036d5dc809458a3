/*
 * Doubles 1 to 2; sharing a unit with Second.cpp only overloads Twice.
 */
namespace {
int Twice(int x) { return 2 * x; }
}  // namespace
int First() { return Twice(1); }

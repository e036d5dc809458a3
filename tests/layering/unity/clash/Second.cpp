/*
 * Gives 3.0; the double argument picks this Twice even beside First.cpp's.
 */
namespace {
double Twice(double x) { return x + x; }
}  // namespace
double Second() { return Twice(1.5); }

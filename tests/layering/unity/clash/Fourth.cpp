/*
 * Returns 4 from its own Held, ambiguous once Third.cpp's using-directive joins it.
 */
namespace {
struct Held {
  int value = 4;
};
}  // namespace
int Fourth() { return Held().value; }

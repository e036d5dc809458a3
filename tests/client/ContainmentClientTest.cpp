// What point-in-polygon parity needs of the segment index, seen by a client: the candidates of
// a point include every segment the point's horizontal half-line can cross, so the parity over
// them equals the parity over all segments, for points on vertices and edges too.
#include <cmath>
#include <random>

#include "StripsClient.h"

namespace {

class ContainmentClient : public StripsClient {
 protected:
  // The parity of the crossings over an enumerator; -1 when a segment finds the point on itself.
  static int Parity(IEnumSegment* e, WKSPoint p) {
    LONG total = 0;
    ISegment* s = nullptr;
    while (e->Next(&s, nullptr, nullptr) == S_OK && s) {
      VARIANT_BOOL on = VARIANT_FALSE;
      LONG count = 0;
      WKSPoint q = p;
      s->HorizontalIntersectionCount(&q, &on, &count);
      s->Release();
      s = nullptr;
      if (on) return -1;
      total += count;
    }
    return static_cast<int>(total & 1);
  }
};

}  // namespace

TEST_F(ContainmentClient, IndexedCandidatesGiveTheFullParity) {
  // A wavy ring on a quarter grid with a square hole, large enough to be indexed.
  std::vector<WKSPoint> ring;
  for (int i = 0; i < 300; ++i) {
    const double a = -2 * M_PI * i / 300;
    const double r = 10 * (1 + 0.3 * std::sin(7 * a));
    ring.push_back({std::round(r * std::cos(a) * 4) / 4, std::round(r * std::sin(a) * 4) / 4});
  }
  ring.push_back(ring.front());
  std::vector<WKSPoint> hole = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}};
  ComPtr<ISegmentCollection> polygon = Read({ring, hole}, true);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> grid(-56, 56);
  int inside = 0;
  for (int i = 0; i < 2000; ++i) {
    const WKSPoint p{grid(random) / 4.0, grid(random) / 4.0};
    ComPtr<IEnumSegment> candidates, all;
    ASSERT_EQ(polygon->get_IndexedEnumSegments(Point(p.X, p.Y).Get(), candidates.Address()), S_OK);
    ASSERT_EQ(polygon->get_EnumSegments(all.Address()), S_OK);
    const int expected = Parity(all.Get(), p);
    ASSERT_EQ(Parity(candidates.Get(), p), expected) << p.X << " " << p.Y;
    inside += expected == 1;
  }
  EXPECT_GT(inside, 0);
}

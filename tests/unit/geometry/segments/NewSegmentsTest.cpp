#include "geometry/segments/NewSegments.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/segments/Line.h"

using KOVA::vxLiveObjects;

using KOVA::Line;
using KOVA::NewSegments;

namespace {

// Across the inline room and beyond it the pieces keep their order; those not handed out are
// released with the holder, those handed out live on.
TEST(NewSegments, KeepsOrderAcrossTheInlineRoomAndReleasesWhatItHolds) {
  const LONG live = vxLiveObjects();
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, NewSegments<Line>::c_InlineRoom,
                        NewSegments<Line>::c_InlineRoom + 1, std::size_t{300}}) {
    for (std::size_t room : {std::size_t{0}, n}) {
      std::vector<ILine*> out;
      {
        NewSegments<Line> held(room);
        for (std::size_t i = 0; i < n; ++i) held.Make(WKSPoint{double(i), 0}, WKSPoint{double(i) + 1, 0}, nullptr);
        ASSERT_EQ(held.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
          EXPECT_EQ(held[i].From().X, double(i)) << n << " at " << i;
          EXPECT_EQ(held.Segment(i), static_cast<ISegment*>(static_cast<ITopologicalSegment2*>(&held[i])));
        }
        if (room == 0) continue;  // released with the holder
        for (std::size_t i = 0; i < n; ++i) out.push_back(held[i].AsLine());
        held.HandOut();
      }
      EXPECT_EQ(vxLiveObjects(), live + static_cast<LONG>(out.size())) << n;
      for (ILine* l : out) l->Release();
      EXPECT_EQ(vxLiveObjects(), live) << n;
    }
  }
}

}  // namespace

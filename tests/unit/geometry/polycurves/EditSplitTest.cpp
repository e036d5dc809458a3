// The internal splitting steps of the edit representation that simplification uses: cutting
// parts where their segments do not meet, and telling the first fault of orientation or
// connectivity.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/segments/Line.h"

using KOVA::ComPtr;

namespace {

using Chain = std::vector<WKSPoint>;  // the ends of each line, in pairs

// A part of the given kind holding lines between the pairs of points.
template <class Part>
IPath* MakePart(const Chain& ends) {
  Part* part = new Part(static_cast<IUnknown*>(nullptr));
  for (size_t i = 0; i + 1 < ends.size(); i += 2) {
    auto* line = new KOVA::Line(ends[i], ends[i + 1], static_cast<ISpatialReference*>(nullptr));
    ISegment* segment = static_cast<ITopologicalSegment2*>(line);
    EXPECT_EQ(part->AddSegment(segment, nullptr, nullptr), S_OK);
    segment->Release();
  }
  return static_cast<KOVA::PathBase*>(part);
}

template <class Poly, class Part>
struct Held {
  Poly* poly = new Poly(static_cast<IUnknown*>(nullptr));
  explicit Held(const std::vector<Chain>& parts) {
    for (const Chain& c : parts) {
      IPath* part = MakePart<Part>(c);
      EXPECT_EQ(poly->AddGeometry(part, nullptr, nullptr), S_OK);
      part->Release();
    }
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { static_cast<IPolycurve4*>(poly)->Release(); }
  std::vector<LONG> SegmentCounts() const {
    std::vector<LONG> counts;
    for (LONG p = 0; p < poly->PartCount(); ++p) {
      ComPtr<ISegmentCollection> segments;
      segments.QueryFrom(poly->Part(p));
      LONG n = -1;
      if (segments) segments->get_SegmentCount(&n);
      counts.push_back(n);
    }
    return counts;
  }
};

using Polyline = Held<KOVA::EditPolyline, KOVA::Path>;
using Polygon = Held<KOVA::EditPolygon, KOVA::Ring>;

TEST(EditSplitInternals, SplitAtDiscontinousPartsAppendsTheLaterPiecesAtTheEnd) {
  // Part 0 breaks before its third and fifth segments; part 1 is connected.
  Polyline line({{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {5, 5}, {6, 5}, {6, 5}, {7, 5}, {9, 9}, {9, 8}},
                 {{0, 1}, {1, 1}, {1, 1}, {2, 1}}});
  EXPECT_TRUE(line.poly->SplitAtDiscontinousParts());
  // Each cut part keeps its first piece in place; the others come after, last piece first.
  EXPECT_EQ(line.SegmentCounts(), (std::vector<LONG>{2, 2, 1, 2}));
  ComPtr<ISegmentCollection> appended;
  appended.QueryFrom(line.poly->Part(2));
  ComPtr<ISegment> first;
  appended->get_Segment(0, first.Address());
  WKSPoint from{};
  first->QueryWKSFromPoint(&from);
  EXPECT_EQ(from.X, 9);

  Polyline connected({{{0, 0}, {1, 0}, {1, 0}, {2, 0}}});
  EXPECT_FALSE(connected.poly->SplitAtDiscontinousParts());
  EXPECT_EQ(connected.SegmentCounts(), std::vector<LONG>{2});
}

TEST(EditSplitInternals, ValidateSegmentOrientationAndConnectivityNamesTheFault) {
  struct Case {
    bool polygon;
    std::vector<Chain> parts;
    LONG reason;
  } cases[] = {
      {false, {{{0, 0}, {1, 0}, {1, 0}, {2, 0}}}, 0},
      {false, {{{0, 0}, {1, 0}, {1, 0.5}, {2, 0}}}, 2},
      {false, {{{0, 0}, {1, 0}}, {}}, 6},
      {true, {{{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 0}}}, 0},
      {true, {{{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 0}}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.polygon) {
      Polygon g(c.parts);
      EXPECT_EQ(g.poly->ValidateSegmentOrientationAndConnectivity(0), c.reason);
    } else {
      Polyline g(c.parts);
      EXPECT_EQ(g.poly->ValidateSegmentOrientationAndConnectivity(0), c.reason);
    }
  }
}

}  // namespace

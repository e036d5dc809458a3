// Generalizing, weeding and restarting closed parts on edit representations built directly,
// against answers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EditShapeFixture.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/results.h"

namespace {

using namespace edit_shape_test;

class EditGeneralize : public kernel_test::KernelTest {};

std::vector<WKSPoint> PartPoints(KOVA::EditPolyBase* poly, LONG part) {
  ComPtr<IPointCollection> pc;
  EXPECT_EQ(pc.QueryFrom(poly->Part(part)), S_OK);
  LONG n = 0;
  pc->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n > 0) pc->QueryWKSPoints(0, n, out.data());
  return out;
}

void ExpectPoints(const std::vector<WKSPoint>& got, std::initializer_list<WKSPoint> want) {
  ASSERT_EQ(got.size(), want.size());
  size_t i = 0;
  for (const WKSPoint& p : want) {
    EXPECT_NEAR(got[i].X, p.X, 1e-12) << i;
    EXPECT_NEAR(got[i].Y, p.Y, 1e-12) << i;
    ++i;
  }
}

TEST_F(EditGeneralize, RefusesANegativeOrNaNOffsetAndChangesNothing) {
  for (double offset : {-1.0, kNaN}) {
    EditHolder h(false);
    h.Add(PartSpec{{{0, 0}, {1, 0.1}, {2, 0}}, {}, {}, {}, {}});
    h.Add(PartSpec{});
    EXPECT_EQ(h.poly->Generalize(offset), E_INVALIDARG);
    EXPECT_EQ(h.poly->PartCount(), 2);
    ExpectPoints(PartPoints(h.poly, 0), {{0, 0}, {1, 0.1}, {2, 0}});
  }
}

TEST_F(EditGeneralize, DropsVerticesWithinTheOffsetAndPartsLeftEmpty) {
  struct Case {
    double offset;
    size_t firstPartPoints;
  };
  // The middle vertex of the first part is 0.1 off its chord, that of the last part 1.
  for (const Case& c : {Case{0.5, 2}, Case{0, 3}}) {
    SCOPED_TRACE(c.offset);
    EditHolder h(false);
    h.Add(PartSpec{{{0, 0}, {1, 0.1}, {2, 0}}, {}, {}, {}, {}});
    h.Add(PartSpec{});
    h.Add(PartSpec{{{0, 0}, {1, 1}, {2, 0}}, {}, {}, {}, {}});
    ASSERT_EQ(h.poly->Generalize(c.offset), S_OK);
    ASSERT_EQ(h.poly->PartCount(), 2);
    EXPECT_EQ(PartPoints(h.poly, 0).size(), c.firstPartPoints);
    ExpectPoints(PartPoints(h.poly, 1), {{0, 0}, {1, 1}, {2, 0}});
  }
}

TEST_F(EditGeneralize, WeedScalesTheXYToleranceInForce) {
  SetTolerance(0.001);
  // Weed(2) generalizes within 0.002: a vertex 0.0015 off goes, one 0.0025 off stays.
  struct Case {
    double off;
    size_t points;
  };
  for (const Case& c : {Case{0.0015, 2}, Case{0.0025, 3}}) {
    SCOPED_TRACE(c.off);
    EditHolder h(false);
    h.Add(PartSpec{{{0, 0}, {1, c.off}, {2, 0}}, {}, {}, {}, {}});
    ASSERT_EQ(h.poly->Weed(2), S_OK);
    EXPECT_EQ(PartPoints(h.poly, 0).size(), c.points);
  }
  EditHolder h(false);
  h.Add(PartSpec{{{0, 0}, {1, 0.0015}, {2, 0}}, {}, {}, {}, {}});
  EXPECT_EQ(h.poly->Weed(-2), E_INVALIDARG);
  EXPECT_EQ(PartPoints(h.poly, 0).size(), 3u);
}

TEST_F(EditGeneralize, RestartsAClosedPartWithACornerInTheMiddleOfItsFirstSegment) {
  SetTolerance(0.001);
  struct Case {
    const char* name;
    bool polygon;
    std::vector<WKSPoint> points;
    std::vector<WKSPoint> expected;
  };
  const Case cases[] = {
      {"closed square", true,
       {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
       {{0, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 5}}},
      {"start on a straight side", true,
       {{0, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 5}},
       {{0, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 5}}},
      {"open path", false, {{0, 0}, {0, 10}, {10, 10}}, {{0, 0}, {0, 10}, {10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditHolder h(c.polygon);
    h.Add(PartSpec{c.points, {}, {}, {}, {}});
    h.poly->SmoothFromToTangents();
    const std::vector<WKSPoint> got = PartPoints(h.poly, 0);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].X, c.expected[i].X, 1e-12) << i;
      EXPECT_NEAR(got[i].Y, c.expected[i].Y, 1e-12) << i;
    }
  }
}

}  // namespace

// Generalizing, weeding and restarting closed parts on edit representations built directly,
// against answers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EditShapeFixture.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/results.h"
#include "framework/NumericConstants.h"

using KOVA::ComPtr;
using KOVA::NumericConstants;

namespace {

using namespace vxtest::polycurves;

class EditGeneralize : public vxtest::kernel::KernelTest {};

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

namespace {

// A one-part source: ConstructKoch reads its source only through the segment collection,
// which a path answers too (only IUnknown's slots are called on the pointer handed over).
class KochSource {
 public:
  explicit KochSource(std::vector<WKSPoint> points) : path(new KOVA::Path(nullptr)) {
    EXPECT_EQ(path->BuildLines(static_cast<LONG>(points.size()), points.data(), nullptr, nullptr, nullptr, 0, nullptr),
              S_OK);
  }
  ~KochSource() { static_cast<IPath*>(path)->Release(); }
  KochSource(const KochSource&) = delete;
  KochSource& operator=(const KochSource&) = delete;
  IPolycurve* curve() const { return reinterpret_cast<IPolycurve*>(static_cast<IPath*>(path)); }
  KOVA::Path* path;
};

// The apex of a side's bump: on its perpendicular bisector, half the side times tan(pi / 8)
// to the left (side +1) or right (-1) of the direction from a to b.
WKSPoint Bump(WKSPoint a, WKSPoint b, int side) {
  const double t = std::tan(NumericConstants::Pi / 8) / 2;
  return {(a.X + b.X) / 2 - side * t * (b.Y - a.Y), (a.Y + b.Y) / 2 + side * t * (b.X - a.X)};
}

TEST_F(EditGeneralize, KochReplacesEverySegmentByItsZigZag) {
  KochSource unit({{0, 0}, {1, 0}});
  IPolycurve* source = unit.curve();
  struct Case {
    LONG level;
    std::vector<WKSPoint> points;
  };
  const WKSPoint apex1 = Bump({0, 0}, {1, 0}, 1);   // level 1: odd depth bumps to one side
  const WKSPoint apex2 = Bump({0, 0}, {1, 0}, -1);  // level 2: the first bump to the other side
  const Case cases[] = {
      {0, {{0, 0}, {1, 0}}},
      {1, {{0, 0}, apex1, {1, 0}}},
      {2, {{0, 0}, Bump({0, 0}, apex2, 1), apex2, Bump(apex2, {1, 0}, 1), {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EditHolder h(false);
    h.Add(PartSpec{{{5, 5}, {6, 6}}, {}, {}, {}, {}});
    ASSERT_EQ(h.poly->ConstructKoch(source, 7, c.level), S_OK);
    ASSERT_EQ(h.poly->PartCount(), 1);
    const std::vector<WKSPoint> got = PartPoints(h.poly, 0);
    ASSERT_EQ(got.size(), c.points.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].X, c.points[i].X, 1e-12) << i;
      EXPECT_NEAR(got[i].Y, c.points[i].Y, 1e-12) << i;
    }
  }
}

TEST_F(EditGeneralize, KochRefusesLevelsOutsideZeroToTwentyAndChangesNothing) {
  KochSource unit({{0, 0}, {1, 0}});
  for (LONG level : {-1, 21, 31, 64}) {
    SCOPED_TRACE(level);
    EditHolder h(false);
    h.Add(PartSpec{{{5, 5}, {6, 6}}, {}, {}, {}, {}});
    EXPECT_EQ(h.poly->ConstructKoch(unit.curve(), 0, level), E_INVALIDARG);
    ASSERT_EQ(h.poly->PartCount(), 1);
    ExpectPoints(PartPoints(h.poly, 0), {{5, 5}, {6, 6}});
  }
  EditHolder h(false);
  EXPECT_EQ(h.poly->ConstructKoch(nullptr, 0, 1), E_POINTER);
}

}  // namespace

namespace {

TEST_F(EditGeneralize, AFailingPartIsReportedAndThePartsChangedBeforeItGetTheirContentBack) {
  // Parts go from the last to the first: the straight part is generalized before the arc's
  // part refuses the 3D walk, and gets its vertices back.
  EditHolder h(false);
  PartSpec arc{{{3, 0}, {5, 0}}, {}, {}, {}, {}};
  AddArcRecord(arc, 0, 4, 0);
  h.Add(arc);
  h.Add(PartSpec{{{0, 0}, {1, 0.1}, {2, 0}}, {}, {}, {}, {}});
  EXPECT_EQ(h.poly->BasicGeneralize(0.5, true), VX_E_WRONG_SEGMENT_KIND);
  ASSERT_EQ(h.poly->PartCount(), 2);
  ExpectPoints(PartPoints(h.poly, 1), {{0, 0}, {1, 0.1}, {2, 0}});
  ExpectPoints(PartPoints(h.poly, 0), {{3, 0}, {5, 0}});
  IErrorInfo* record = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &record), S_OK);
  if (record) record->Release();
  // Alone, the straight part does lose its middle vertex.
  EditHolder alone(false);
  alone.Add(PartSpec{{{0, 0}, {1, 0.1}, {2, 0}}, {}, {}, {}, {}});
  ASSERT_EQ(alone.poly->BasicGeneralize(0.5, true), S_OK);
  ExpectPoints(PartPoints(alone.poly, 0), {{0, 0}, {2, 0}});
}

}  // namespace

// The Bezier fit of another polycurve's vertices on the edit representation: within the
// tolerance, smooth across a closed part when asked, refused for curved targets and open
// rings before anything changes, and from a source that is the target itself.
#include <cmath>
#include <vector>

#include "EditSplitFixture.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "support/FitInputs.h"
#include "vexa/platform/oleauto.h"

using KOVA::ComPtr;

namespace {

using namespace vxtest::polycurves;

constexpr HRESULT c_hrPartNotClosed = VX_E_NOT_A_POLYGON;

using namespace vxtest;

// The largest distance from a vertex of the source to the nearest of the segments.
double FarthestVertex(const std::vector<double>& xy, const std::vector<ComPtr<ISegment>>& segments,
                               IPoint* probe) {
    double worst = 0;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      probe->PutCoords(xy[i], xy[i + 1]);
      double best = HUGE_VAL;
      for (const auto& s : segments) {
        double along = 0, from = HUGE_VAL;
        VARIANT_BOOL right = VARIANT_FALSE;
        s->QueryPointAndDistance(kovaNoExtension, probe, VARIANT_FALSE, nullptr, &along, &from, &right);
        best = std::fmin(best, from);
      }
      worst = std::fmax(worst, best);
    }
    return worst;
  }

// The unit tangent at a segment's start (atEnd false) or end.
WKSPoint Tangent(ISegment* s, bool atEnd) {
    ComPtr<ILine> tangent;
    tangent.Attach((new KOVA::Line(static_cast<ISpatialReference*>(nullptr)))->AsLine());
    EXPECT_EQ(s->QueryTangent(kovaNoExtension, atEnd ? 1.0 : 0.0, VARIANT_TRUE, 1.0, tangent.Get()), S_OK);
    WKSPoint a{}, b{};
    ComPtr<ISegment> asSegment;
    tangent->QueryInterface(IID_ISegment, asSegment.VoidAddress());
    asSegment->QueryWKSFromPoint(&a);
    asSegment->QueryWKSToPoint(&b);
    return {b.X - a.X, b.Y - a.Y};
}

TEST(EditConstruct, BezierFitStaysWithinTheToleranceOfEveryVertex) {
  const std::vector<double> wave = Wave(30);
  ComPtr<IPoint> probe = NewPoint(0, 0);
  for (double tolerance : {0.5, 0.05}) {
    SCOPED_TRACE(tolerance);
    // The second part has one vertex and is left out.
    Poly source(false);
    Fill(source, {wave, {3, 3}}, false);
    Poly target(false);
    KOVA::EditPolyBase* construct = target.Get();
    VARIANT fit = R8(tolerance);
    ASSERT_EQ(construct->ApproximateByBeziers(source.Face(), &fit, nullptr), S_OK);
    auto parts = Vertices(target);
    ASSERT_EQ(parts.size(), 1u);
    auto curves = SegmentsOf(target);
    ASSERT_GE(curves.size(), 2u);
    for (const auto& c : curves) {
      kovaGeometryType type = kovaGeometryNull;
      c->get_GeometryType(&type);
      EXPECT_EQ(type, kovaGeometryBezier3Curve);
    }
    EXPECT_LE(FarthestVertex(wave, curves, probe.Get()), tolerance * (1 + 1e-9));
    EXPECT_DOUBLE_EQ(parts[0].front().x, 0);
    EXPECT_DOUBLE_EQ(parts[0].back().x, 29);
  }
}

TEST(EditConstruct, BezierFitOfAClosedPartIsSmoothAcrossItsClosingVertexWhenPeriodic) {
  const std::vector<double> loop = Loop(24);
  struct Case {
    bool given, periodic;
    bool smooth;
  } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "given " << c.given << " periodic " << c.periodic);
    Poly source(false);
    Fill(source, {loop}, false);
    Poly target(false);
    KOVA::EditPolyBase* construct = target.Get();
    VARIANT fit = R8(0.01), periodic = Bool(c.periodic);
    ASSERT_EQ(construct->ApproximateByBeziers(source.Face(), &fit, c.given ? &periodic : nullptr), S_OK);
    auto curves = SegmentsOf(target);
    ASSERT_GE(curves.size(), 2u);
    const WKSPoint in = Tangent(curves.back().Get(), true), out = Tangent(curves.front().Get(), false);
    const double cross = (in.X * out.Y - in.Y * out.X) / (std::hypot(in.X, in.Y) * std::hypot(out.X, out.Y));
    if (c.smooth)
      EXPECT_NEAR(cross, 0, 1e-9);
    else
      EXPECT_GT(std::fabs(cross), 1e-6);
  }
}

TEST(EditConstruct, BezierFitRefusalsChangeNothing) {
  const std::vector<double> wave = Wave(12);
  // An open part cannot become a ring: the polygon keeps its square.
  Poly polygon(true);
    Fill(polygon, {{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false);
  KOVA::EditPolyBase* construct = polygon.Get();
  Poly open(false);
    Fill(open, {wave}, false);
  EXPECT_EQ(construct->ApproximateByBeziers(open.Face(), nullptr, nullptr), c_hrPartNotClosed);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  auto parts = Vertices(polygon);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].size(), 5u);

  // A target that holds an arc refuses even a source of lines.
  Poly curved(false);
    FillCurved(curved, {10, 0, 0, 10}, {{0, 0, 0}});
  construct = curved.Get();
  EXPECT_EQ(construct->ApproximateByBeziers(open.Face(), nullptr, nullptr), VX_E_HOLDS_CURVES);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(SegmentsOf(curved).size(), 1u);

  EXPECT_EQ(construct->ApproximateByBeziers(nullptr, nullptr, nullptr), E_POINTER);
}

TEST(EditConstruct, BezierFitOfItselfReadsTheVerticesItHadBefore) {
  const std::vector<double> wave = Wave(20);
  Poly line(false);
    Fill(line, {wave}, false);
  KOVA::EditPolyBase* construct = line.Get();
  VARIANT fit = R8(0.1);
  ASSERT_EQ(construct->ApproximateByBeziers(line.Face(), &fit, nullptr), S_OK);
  auto curves = SegmentsOf(line);
  ASSERT_GE(curves.size(), 1u);
  ComPtr<IPoint> probe = NewPoint(0, 0);
  EXPECT_LE(FarthestVertex(wave, curves, probe.Get()), 0.1 * (1 + 1e-9));
}

}  // namespace

// Curve extension through the class factory and COM: free part ends prolonged along their end
// segments to the nearest crossing with the target, the flags, the kinds of end segment, and
// the refusals that leave the polyline as it was.
#include <cmath>
#include <string>
#include <vector>

#include "EditSplitClient.h"
#include "PolycurveClient.h"
#include "support/ErrorRecord.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"

namespace {

constexpr double kPiHalf = 1.57079632679489661923;

class PolylineExtendClient : public EditClient {
 protected:
  // A polyline known simple (a trusted import is), as the extension's copy must be until
  // simplification is built.
  ComPtr<IPolycurve3> Simple(const std::vector<std::vector<double>>& parts, bool attributes = false) {
    return Make(parts, attributes);
  }
  ComPtr<IConstructCurve3> Target() {
    ComPtr<IConstructCurve3> c;
    ComPtr<IPolycurve3> g = Make({{100, 100, 101, 101}});
    EXPECT_EQ(g->QueryInterface(IID_IConstructCurve3, c.VoidAddress()), S_OK);
    return c;
  }
  static std::vector<WKSPoint> Points(IUnknown* g) { return PointsOf(g); }
  static LONG Segments(IUnknown* g) {
    ComPtr<ISegmentCollection> s;
    EXPECT_EQ(g->QueryInterface(IID_ISegmentCollection, s.VoidAddress()), S_OK);
    LONG n = -1;
    s->get_SegmentCount(&n);
    return n;
  }
  static ComPtr<ISegment> SegmentAt(IUnknown* g, LONG i) {
    ComPtr<ISegmentCollection> s;
    EXPECT_EQ(g->QueryInterface(IID_ISegmentCollection, s.VoidAddress()), S_OK);
    ComPtr<ISegment> seg;
    EXPECT_EQ(s->get_Segment(i, seg.Address()), S_OK);
    return seg;
  }
};

void ExpectPoints(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, 1e-9) << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-9) << i;
  }
}

TEST_F(PolylineExtendClient, LinesReachTheNearestCrossingOfTheTarget) {
  // The source runs from (2, 5) to (6, 5); the target's verticals stand at x = 0, 9 and 8:
  // the to end takes the nearer one, which comes later in the target.
  ComPtr<IPolycurve3> target = Make({{0, 0, 0, 10}, {9, 0, 9, 10}, {8, 0, 8, 10}});
  struct Case {
    const char* what;
    LONG flags;
    HRESULT hr;
    bool performed;
    std::vector<WKSPoint> points;
    LONG segments;
  } cases[] = {
      {"both ends gain a line", 0, S_OK, true, {{0, 5}, {2, 5}, {6, 5}, {8, 5}}, 3},
      {"both ends stretched", 1, S_OK, true, {{0, 5}, {8, 5}}, 1},
      {"the from end alone", 16, S_OK, true, {{0, 5}, {2, 5}, {6, 5}}, 2},
      {"the to end alone, stretched", 8 | 1, S_OK, true, {{2, 5}, {8, 5}}, 1},
      {"neither end", 8 | 16, S_FALSE, false, {{2, 5}, {6, 5}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve3> source = Simple({{2, 5, 6, 5}});
    ComPtr<IConstructCurve3> result = Target();
    VARIANT_BOOL performed = VARIANT_TRUE;
    EXPECT_EQ(result->ConstructExtended(source.Get(), target.Get(), c.flags, &performed), c.hr);
    EXPECT_EQ(performed != VARIANT_FALSE, c.performed);
    ExpectPoints(Points(result.Get()), c.points);
    EXPECT_EQ(Segments(result.Get()), c.segments);
    // The source is a copy's origin only.
    ExpectPoints(Points(source.Get()), {{2, 5}, {6, 5}});
  }
}

TEST_F(PolylineExtendClient, EndsThatAreNotProlonged) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> source;
    std::vector<std::vector<double>> target;
    HRESULT hr;
    bool performed;
    std::vector<WKSPoint> points;
  } cases[] = {
      // The target crosses the end segment itself, not its prolongation.
      {"crossing on the segment", {{0, 5, 10, 5}}, {{5, 0, 5, 10}}, S_FALSE, false, {{0, 5}, {10, 5}}},
      // Already on the target: performed, and nothing moves.
      {"end on the target", {{0, 5, 10, 5}}, {{10, 0, 10, 10}}, S_OK, true, {{0, 5}, {10, 5}}},
      // Parts meeting end to end at (5, 5): only the outer ends go on, to x = 0 and x = 20.
      {"shared ends stay",
       {{2, 5, 5, 5}, {5, 5, 8, 5}},
       {{0, 0, 0, 10}, {20, 0, 20, 10}},
       S_OK,
       true,
       {{0, 5}, {2, 5}, {5, 5}, {5, 5}, {8, 5}, {20, 5}}},
      // A closed part has no free end.
      {"closed part", {{1, 1, 4, 1, 4, 4, 1, 1}}, {{0, 0, 0, 10}, {10, 0, 10, 10}}, S_FALSE, false,
       {{1, 1}, {4, 1}, {4, 4}, {1, 1}}},
      {"target without segments", {{0, 5, 10, 5}}, {}, S_FALSE, false, {{0, 5}, {10, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve3> source = Simple(c.source);
    ComPtr<IPolycurve3> target = c.target.empty() ? ComPtr<IPolycurve3>(New<IPolycurve3>(CLSID_Polyline))
                                                  : Make(c.target);
    ComPtr<IConstructCurve3> result = Target();
    VARIANT_BOOL performed = VARIANT_TRUE;
    EXPECT_EQ(result->ConstructExtended(source.Get(), target.Get(), 0, &performed), c.hr);
    EXPECT_EQ(performed != VARIANT_FALSE, c.performed);
    ExpectPoints(Points(result.Get()), c.points);
  }
}

// A part with NaN ends sorts among the others without splitting a pair of shared ends: the
// ends the two outer parts share at (5, 5) stay where they are.
TEST_F(PolylineExtendClient, SharedEndsStayBesideNaNEnds) {
  const double nan = std::nan("");
  ComPtr<IPolycurve3> source = Simple({{2, 5, 5, 5}, {nan, 7, nan, 8}, {5, 5, 8, 5}});
  ComPtr<IPolycurve3> target = Make({{0, 0, 0, 10}, {20, 0, 20, 10}});
  ComPtr<IConstructCurve3> result = Target();
  VARIANT_BOOL performed = VARIANT_FALSE;
  EXPECT_EQ(result->ConstructExtended(source.Get(), target.Get(), 0, &performed), S_OK);
  EXPECT_TRUE(performed);
  std::vector<WKSPoint> got = Points(result.Get());
  ASSERT_EQ(got.size(), 8u);
  EXPECT_TRUE(std::isnan(got[3].X) && std::isnan(got[4].X));
  got.erase(got.begin() + 3, got.begin() + 5);
  ExpectPoints(got, {{0, 5}, {2, 5}, {5, 5}, {5, 5}, {8, 5}, {20, 5}});
}

TEST_F(PolylineExtendClient, ArcEndsFollowTheirCircle) {
  // A quarter of the unit circle about (0, 0) from (1, 0) to (0, 1), counter-clockwise; the
  // target's vertical at x = -1 touches the circle at (-1, 0) only after the to end.
  ComPtr<IPolycurve3> source = MakeCurved({1, 0, 0, 1}, {{0, 0, 0}});
  ComPtr<IPolycurve3> target = Make({{-0.5, -2, -0.5, 2}});
  ComPtr<IConstructCurve3> result = Target();
  VARIANT_BOOL performed = VARIANT_FALSE;
  ASSERT_EQ(result->ConstructExtended(source.Get(), target.Get(), 8, &performed), S_OK);
  EXPECT_TRUE(performed);
  ASSERT_EQ(Segments(result.Get()), 2);
  ComPtr<ISegment> added = SegmentAt(result.Get(), 1);
  kovaGeometryType type = kovaGeometryNull;
  added->get_GeometryType(&type);
  ASSERT_EQ(type, kovaGeometryCircularArc);
  ComPtr<ICircularArc> arc;
  ASSERT_EQ(added->QueryInterface(IID_ICircularArc, arc.VoidAddress()), S_OK);
  ComPtr<IPoint> center;
  ASSERT_EQ(arc->get_CenterPoint(center.Address()), S_OK);
  double cx = NAN, cy = NAN;
  center->QueryCoords(&cx, &cy);
  EXPECT_NEAR(cx, 0, 1e-9);
  EXPECT_NEAR(cy, 0, 1e-9);
  VARIANT_BOOL ccw = VARIANT_FALSE;
  arc->get_IsCounterClockwise(&ccw);
  EXPECT_TRUE(ccw);
  const std::vector<WKSPoint> p = Points(result.Get());
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[2].X, -0.5, 1e-9);
  EXPECT_NEAR(p[2].Y, std::sqrt(0.75), 1e-9);
}

// Targets of every segment kind are met, and an elliptic arc's end goes on along its ellipse.
class PolylineExtendCurves : public PolylineExtendClient {
 protected:
  ComPtr<ISegment> Bezier(std::vector<WKSPoint> p) {
    ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
    std::vector<ComPtr<IPoint>> held;
    std::vector<IPoint*> points;
    for (const WKSPoint& q : p) points.push_back(held.emplace_back(NewPoint(q.X, q.Y)).Get());
    EXPECT_EQ(curve->PutCoords(4, points.data()), S_OK);
    return As<ISegment>(curve.Get());
  }
  // Angles at the axes, where the polar and the parametric angle agree.
  ComPtr<ISegment> Elliptic(WKSPoint center, double from, double sweep, double semiMajor, double ratio) {
    ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
    EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_FALSE, NewPoint(center.X, center.Y).Get(), from, sweep, 0, semiMajor, ratio),
              S_OK);
    return As<ISegment>(arc.Get());
  }
  // A path (or a polyline known simple) of the segments.
  ComPtr<ISegmentCollection> Of(REFCLSID clsid, std::vector<ComPtr<ISegment>> segments) {
    ComPtr<ISegmentCollection> c = New<ISegmentCollection>(clsid);
    for (const ComPtr<ISegment>& s : segments) EXPECT_EQ(c->AddSegment(s.Get(), nullptr, nullptr), S_OK);
    ComPtr<ITopologicalOperator2> topo;
    if (SUCCEEDED(c->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()))) topo->put_IsKnownSimple(VARIANT_TRUE);
    return c;
  }
};

TEST_F(PolylineExtendCurves, ALineEndReachesABezierAndAnEllipticTarget) {
  struct Case {
    const char* what;
    ComPtr<ISegment> target;
    WKSPoint reached;
  } cases[] = {
      // Symmetric about y = 5, where it stands at x = 9.5.
      {"Bezier curve", Bezier({{8, 0}, {10, 10.0 / 3}, {10, 20.0 / 3}, {8, 10}}), {9.5, 5}},
      // The left half of the ellipse about (12, 5), semi-axes 2 and 1.
      {"elliptic arc", Elliptic({12, 5}, kPiHalf, 2 * kPiHalf, 2, 0.5), {10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ISegmentCollection> target = Of(CLSID_Path, {c.target});
    ComPtr<IPolycurve3> source = Simple({{2, 5, 6, 5}});
    ComPtr<IConstructCurve3> result = Target();
    VARIANT_BOOL performed = VARIANT_FALSE;
    ComPtr<ICurve> curve = As<ICurve>(target.Get());
    EXPECT_EQ(result->ConstructExtended(source.Get(), curve.Get(), 8, &performed), S_OK);
    EXPECT_TRUE(performed);
    ExpectPoints(Points(result.Get()), {{2, 5}, {6, 5}, c.reached});
  }
}

TEST_F(PolylineExtendCurves, AnEllipticEndGoesOnAlongItsEllipse) {
  // A quarter of the ellipse about (0, 0), semi-axes 2 and 1, from (2, 0) to (0, 1); going on
  // counter-clockwise it meets x = -1 at (-1, sqrt(3) / 2).
  ComPtr<ISegmentCollection> source = Of(CLSID_Polyline, {Elliptic({0, 0}, 0, kPiHalf, 2, 0.5)});
  ComPtr<IPolycurve3> target = Make({{-1, -5, -1, 5}});
  for (const LONG flags : {8L, 8L | 1L}) {
    SCOPED_TRACE(flags);
    ComPtr<IConstructCurve3> result = Target();
    VARIANT_BOOL performed = VARIANT_FALSE;
    ComPtr<ICurve> curve = As<ICurve>(source.Get());
    ASSERT_EQ(result->ConstructExtended(curve.Get(), target.Get(), flags, &performed), S_OK);
    EXPECT_TRUE(performed);
    ASSERT_EQ(Segments(result.Get()), (flags & 1) ? 1 : 2);
    ComPtr<ISegment> last = SegmentAt(result.Get(), (flags & 1) ? 0 : 1);
    kovaGeometryType type = kovaGeometryNull;
    last->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryEllipticArc);
    WKSPoint from{}, to{};
    last->QueryWKSFromPoint(&from);
    last->QueryWKSToPoint(&to);
    EXPECT_NEAR(to.X, -1, 1e-9);
    EXPECT_NEAR(to.Y, std::sqrt(0.75), 1e-9);
    if (!(flags & 1)) {
      // The added piece starts where the quarter ended and lies on the same ellipse.
      EXPECT_NEAR(from.X, 0, 1e-9);
      EXPECT_NEAR(from.Y, 1, 1e-9);
      ComPtr<IEllipticArc> arc = As<IEllipticArc>(last.Get());
      ComPtr<IPoint> center = NewPoint(0, 0);
      double rotation = NAN, semiMajor = NAN, ratio = NAN;
      VARIANT_BOOL ccw = VARIANT_FALSE;
      ASSERT_EQ(arc->QueryCoordsByAngle(VARIANT_FALSE, center.Get(), nullptr, nullptr, &rotation, &semiMajor, &ratio), S_OK);
      arc->get_IsCounterClockwise(&ccw);
      EXPECT_TRUE(ccw);
      EXPECT_NEAR(semiMajor, 2, 1e-9);
      EXPECT_NEAR(ratio, 0.5, 1e-9);
    }
  }
}

TEST_F(PolylineExtendCurves, AnEllipticFromEndGoesBackAlongItsEllipse) {
  // The same quarter, its from end (2, 0) going back clockwise to x = 1 at (1, -sqrt(3) / 2).
  ComPtr<ISegmentCollection> source = Of(CLSID_Polyline, {Elliptic({0, 0}, 0, kPiHalf, 2, 0.5)});
  ComPtr<IPolycurve3> target = Make({{1, -5, 1, -0.5}});
  ComPtr<IConstructCurve3> result = Target();
  VARIANT_BOOL performed = VARIANT_FALSE;
  ComPtr<ICurve> curve = As<ICurve>(source.Get());
  ASSERT_EQ(result->ConstructExtended(curve.Get(), target.Get(), 16, &performed), S_OK);
  ASSERT_EQ(Segments(result.Get()), 2);
  ComPtr<ISegment> first = SegmentAt(result.Get(), 0);
  kovaGeometryType type = kovaGeometryNull;
  first->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryEllipticArc);
  WKSPoint from{}, to{};
  first->QueryWKSFromPoint(&from);
  first->QueryWKSToPoint(&to);
  EXPECT_NEAR(from.X, 1, 1e-9);
  EXPECT_NEAR(from.Y, -std::sqrt(0.75), 1e-9);
  EXPECT_NEAR(to.X, 2, 1e-9);
  EXPECT_NEAR(to.Y, 0, 1e-9);
  double length = NAN;
  first->get_Length(&length);
  // A sixth of the way round, not the long way.
  EXPECT_LT(length, 1.5);
}

TEST_F(PolylineExtendClient, NewEndAttributesFollowTheFlags) {
  // Vertices (2, 5) z 0 m 0 id 1 and (6, 5) z 10 m 1 id 1; the target stands at x = 0.
  ComPtr<IPolycurve3> target = Make({{0, 0, 0, 10}});
  struct Case {
    LONG flags;
    bool copied;
  } cases[] = {{2 | 1 | 16, true}, {4 | 1 | 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ComPtr<IPolycurve3> source = Simple({{2, 5, 6, 5}}, true);
    ComPtr<IConstructCurve3> result = Target();
    VARIANT_BOOL performed = VARIANT_FALSE;
    ASSERT_EQ(result->ConstructExtended(source.Get(), target.Get(), c.flags, &performed), S_OK);
    ComPtr<ISegment> first = SegmentAt(result.Get(), 0);
    ComPtr<IPoint> from;
    ASSERT_EQ(first->get_FromPoint(from.Address()), S_OK);
    double x = NAN, y = NAN, z = NAN, m = NAN;
    from->QueryCoords(&x, &y);
    EXPECT_DOUBLE_EQ(x, 0);
    from->get_Z(&z);
    from->get_M(&m);
    if (c.copied) {
      EXPECT_DOUBLE_EQ(z, 0);
      EXPECT_DOUBLE_EQ(m, 0);
    } else {
      EXPECT_TRUE(std::isnan(z));
      EXPECT_TRUE(std::isnan(m));
    }
  }
}

TEST_F(PolylineExtendClient, RefusalsLeaveThePolylineAsItWas) {
  ComPtr<IPolycurve3> source = Simple({{2, 5, 6, 5}});
  ComPtr<IPolycurve3> target = Make({{0, 0, 0, 10}});
  ComPtr<ISegment> line = New<ISegment>(CLSID_Line);
  ComPtr<IPolycurve3> polygon = Make({{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}}, false, true);
  ComPtr<IPolycurve3> unknownSimple = Make({{2, 5, 6, 5}});
  ComPtr<ITopologicalOperator2> topo;
  ASSERT_EQ(unknownSimple->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()), S_OK);
  topo->put_IsKnownSimple(VARIANT_FALSE);
  ComPtr<ICurve> lineCurve;
  ASSERT_EQ(line->QueryInterface(IID_ICurve, lineCurve.VoidAddress()), S_OK);
  struct Case {
    const char* what;
    ICurve* from;
    ICurve* to;
    LONG flags;
    HRESULT hr;
    bool recorded;
  } cases[] = {
      {"flags 2 and 4", source.Get(), target.Get(), 6, E_INVALIDARG, true},
      {"a target without segments to read", source.Get(), lineCurve.Get(), 0, E_NOINTERFACE, true},
      {"a source that is no polyline", polygon.Get(), target.Get(), 0, VX_E_NOT_A_POLYLINE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IConstructCurve3> result = Target();
    SetErrorInfo(0, nullptr);
    VARIANT_BOOL performed = VARIANT_TRUE;
    EXPECT_EQ(result->ConstructExtended(c.from, c.to, c.flags, &performed), c.hr);
    EXPECT_EQ(!vxtest::ErrorDescription().empty(), c.recorded);
    ExpectPoints(Points(result.Get()), {{100, 100}, {101, 101}});
  }
  // A source not known simple is extended from a simplified copy, as the simple one is, and
  // stays as it was.
  {
    ComPtr<IConstructCurve3> fromSimple = Target(), fromUnknown = Target();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(fromSimple->ConstructExtended(source.Get(), target.Get(), 0, &done), S_OK);
    ASSERT_EQ(fromUnknown->ConstructExtended(unknownSimple.Get(), target.Get(), 0, &done), S_OK);
    const auto expected = Points(fromSimple.Get());
    const auto got = Points(fromUnknown.Get());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].X, expected[i].X) << i;
      EXPECT_EQ(got[i].Y, expected[i].Y) << i;
    }
    VARIANT_BOOL known = VARIANT_TRUE;
    topo->get_IsKnownSimple(&known);
    EXPECT_FALSE(known);
  }
  ComPtr<IConstructCurve3> result = Target();
  VARIANT_BOOL performed = VARIANT_FALSE;
  EXPECT_EQ(result->ConstructExtended(nullptr, target.Get(), 0, &performed), E_POINTER);
  EXPECT_EQ(result->ConstructExtended(source.Get(), nullptr, 0, &performed), E_POINTER);
  EXPECT_EQ(result->ConstructExtended(source.Get(), target.Get(), 0, nullptr), E_POINTER);
  IEnumSegment* added = reinterpret_cast<IEnumSegment*>(1);
  EXPECT_EQ(result->ConstructExtendedEx(nullptr, target.Get(), 0, &performed, &added), E_POINTER);
  EXPECT_EQ(added, nullptr);
}

// The added segments come back as (part, segment) pairs in the order they were added, from
// end before to end in each part; stretched ends add nothing, and a part that gains none is
// not listed. The enumerator is handed out also when nothing was done.
TEST_F(PolylineExtendClient, TheAddedSegmentsAreListedInTheOrderAdded) {
  ComPtr<IPolycurve3> target = Make({{0, 0, 0, 10}, {9, 0, 9, 10}});
  ComPtr<IPolycurve3> source = Simple({{2, 5, 6, 5}, {2, 7, 4, 7, 6, 7}});
  struct Case {
    const char* what;
    LONG flags;
    HRESULT hr;
    std::vector<std::pair<LONG, LONG>> pairs;
  } cases[] = {
      {"both ends of both parts", 0, S_OK, {{0, 0}, {0, 2}, {1, 0}, {1, 3}}},
      {"the to ends alone", 8, S_OK, {{0, 1}, {1, 2}}},
      {"stretched ends", 1, S_OK, {}},
      {"neither end", 8 | 16, S_FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IConstructCurve3> result = Target();
    VARIANT_BOOL performed = VARIANT_FALSE;
    ComPtr<IEnumSegment> added;
    ASSERT_EQ(result->ConstructExtendedEx(source.Get(), target.Get(), c.flags, &performed, added.Address()), c.hr);
    ASSERT_TRUE(added);
    std::vector<std::pair<LONG, LONG>> got;
    ComPtr<ISegment> segment;
    LONG part = -1, index = -1;
    while (added->Next(segment.Address(), &part, &index) == S_OK) {
      got.emplace_back(part, index);
      // Each pair names a segment of the result: an added one touches the target.
      WKSPoint from{}, to{};
      segment->QueryWKSFromPoint(&from);
      segment->QueryWKSToPoint(&to);
      EXPECT_TRUE(from.X == 0 || from.X == 9 || to.X == 0 || to.X == 9);
      segment.Reset();
    }
    EXPECT_EQ(got, c.pairs);
  }
}

TEST_F(PolylineExtendClient, APolygonIsASimplifiedCopyOnly) {
  ComPtr<IPolycurve3> square = Make({{0, 0, 0, 4, 4, 4, 4, 0, 0, 0}}, false, true);
  ComPtr<IPolycurve3> polygon = Make({{10, 10, 10, 11, 11, 11, 11, 10, 10, 10}}, false, true);
  ComPtr<IConstructCurve> construct;
  ASSERT_EQ(polygon->QueryInterface(IID_IConstructCurve, construct.VoidAddress()), S_OK);
  ComPtr<IPolycurve3> target = Make({{20, 0, 20, 10}});
  VARIANT_BOOL performed = VARIANT_TRUE;
  EXPECT_EQ(construct->ConstructExtended(square.Get(), target.Get(), 0, &performed), S_OK);
  EXPECT_FALSE(performed);
  ExpectPoints(Points(polygon.Get()), {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
}

// A polygon source not known simple is copied and made simple by the topology engine (a
// counter-clockwise ring turned, a bow-tie's two triangles); when that fails the polygon stays
// as it was and the failure is the answer.
TEST_F(PolylineExtendClient, APolygonNotKnownSimpleIsSimplifiedOrLeftAsItWas) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<double> ring;
    bool fails;
    double area;
  } cases[] = {
      {"counter-clockwise", {0, 0, 4, 0, 4, 4, 0, 4, 0, 0}, false, 16},
      {"a bow-tie", {0, 0, 4, 4, 4, 0, 0, 4, 0, 0}, false, 8},
      {"a vertex that is not a number", {0, 0, 0, 4, nan, 4, 4, 0, 0, 0}, true, 1},
  };
  ComPtr<IPolycurve3> target = Make({{20, 0, 20, 10}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPolycurve3> source = Make({c.ring}, false, true);
    ComPtr<ITopologicalOperator2> topo;
    ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()), S_OK);
    topo->put_IsKnownSimple(VARIANT_FALSE);
    ComPtr<IPolycurve3> polygon = Make({{10, 10, 10, 11, 11, 11, 11, 10, 10, 10}}, false, true);
    ComPtr<IConstructCurve> construct;
    ASSERT_EQ(polygon->QueryInterface(IID_IConstructCurve, construct.VoidAddress()), S_OK);
    VARIANT_BOOL performed = VARIANT_TRUE;
    SetErrorInfo(0, nullptr);
    const HRESULT hr = construct->ConstructExtended(source.Get(), target.Get(), 0, &performed);
    EXPECT_FALSE(performed);
    if (c.fails) {
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
      ExpectPoints(Points(polygon.Get()), {{10, 10}, {10, 11}, {11, 11}, {11, 10}, {10, 10}});
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    ComPtr<IArea> area;
    ASSERT_EQ(polygon->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
    double a = 0;
    ASSERT_EQ(area->get_Area(&a), S_OK);
    EXPECT_NEAR(a, c.area, 1e-9);
    ComPtr<ITopologicalOperator2> result;
    ASSERT_EQ(polygon->QueryInterface(IID_ITopologicalOperator2, result.VoidAddress()), S_OK);
    VARIANT_BOOL known = VARIANT_FALSE;
    result->get_IsKnownSimple(&known);
    EXPECT_TRUE(known);
  }
}

}  // namespace

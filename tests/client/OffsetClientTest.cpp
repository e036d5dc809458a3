// Offsets of polylines and polygons through ConstructOffset: the joins at a corner vertex for
// vertex, merged collinear pieces and kept attributes, reversals, circles, the option and
// distance checks, and, beside GEOS, the raw offsets of seeded paths and their loop removal.
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "EditSplitClient.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"
#include "vexa/circulararc.h"
#include "vexa/segments.h"

namespace {

using namespace vxtest;

struct XY {
  double X, Y;
};

class OffsetClient : public EditClient {
 protected:
  // The offset of source into a new polyline (or polygon); the call's HRESULT in hr.
  ComPtr<IPolycurve3> Offset(IPolycurve3* source, double d, LONG how, double bevel, HRESULT& hr,
                             bool polygon = false) {
    ComPtr<IPolycurve3> target = Make({{100, 100, 110, 110}}, false, polygon);
    ComPtr<IConstructCurve> construct;
    EXPECT_EQ(target->QueryInterface(IID_IConstructCurve, construct.VoidAddress()), S_OK);
    VARIANT h;
    V_VT(&h) = VT_I4;
    V_I4(&h) = how;
    VARIANT b;
    V_VT(&b) = VT_R8;
    V_R8(&b) = bevel;
    hr = construct->ConstructOffset(source, d, &h, &b);
    return target;
  }
  ComPtr<IPolycurve3> Offset(IPolycurve3* source, double d, LONG how = 0, double bevel = 0) {
    HRESULT hr = E_FAIL;
    ComPtr<IPolycurve3> target = Offset(source, d, how, bevel, hr);
    EXPECT_EQ(hr, S_OK);
    return target;
  }

  static std::vector<WKSPoint> Points(IUnknown* g) {
    ComPtr<IPointCollection> points;
    EXPECT_EQ(g->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    if (n > 0) points->QueryWKSPoints(0, n, out.data());
    return out;
  }
  static void ExpectPoints(IUnknown* g, const std::vector<XY>& want, double tol = 1e-9) {
    const std::vector<WKSPoint> got = Points(g);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].X, want[i].X, tol) << "vertex " << i;
      EXPECT_NEAR(got[i].Y, want[i].Y, tol) << "vertex " << i;
    }
  }
  static std::vector<kovaGeometryType> Kinds(IUnknown* g) {
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(g->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    std::vector<kovaGeometryType> kinds;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      segments->get_Segment(i, s.Address());
      kovaGeometryType t = kovaGeometryNull;
      s->get_GeometryType(&t);
      kinds.push_back(t);
    }
    return kinds;
  }
  static ComPtr<ICircularArc> ArcAt(IUnknown* g, LONG i) {
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(g->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    ComPtr<ISegment> s;
    segments->get_Segment(i, s.Address());
    ComPtr<ICircularArc> arc;
    EXPECT_EQ(s->QueryInterface(IID_ICircularArc, arc.VoidAddress()), S_OK);
    return arc;
  }
  WKSPoint Center(ICircularArc* arc) {
    ComPtr<IPoint> c = NewPoint(0, 0);
    arc->QueryCenterPoint(c.Get());
    WKSPoint p{NAN, NAN};
    c->QueryCoords(&p.X, &p.Y);
    return p;
  }

  // A polyline of lines and circular arcs: each arc {segment index, center x, center y, ccw}.
  ComPtr<IPolycurve3> WithArcs(const std::vector<double>& xy, const std::vector<std::vector<double>>& arcs) {
    vxtest::Form f;
    f.type = 50u | vxtest::kCurves;
    f.curves = true;
    f.parts = {0};
    f.xy = xy;
    f.box[0] = f.box[1] = HUGE_VAL;
    f.box[2] = f.box[3] = -HUGE_VAL;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      f.box[0] = std::fmin(f.box[0], xy[i]);
      f.box[1] = std::fmin(f.box[1], xy[i + 1]);
      f.box[2] = std::fmax(f.box[2], xy[i]);
      f.box[3] = std::fmax(f.box[3], xy[i + 1]);
    }
    for (const auto& a : arcs) {
      // The box holds the whole circles, enough for any arc of them.
      const double r = std::hypot(xy[2 * static_cast<size_t>(a[0])] - a[1], xy[2 * static_cast<size_t>(a[0]) + 1] - a[2]);
      f.box[0] = std::fmin(f.box[0], a[1] - r);
      f.box[1] = std::fmin(f.box[1], a[2] - r);
      f.box[2] = std::fmax(f.box[2], a[1] + r);
      f.box[3] = std::fmax(f.box[3], a[2] + r);
      vxtest::AddArc(f, static_cast<int32_t>(a[0]), a[1], a[2], a[3] != 0 ? 8u : 0u);
    }
    return Import(f, false);
  }
  // The center and radius of the circular arc at segment i.
  void ExpectArc(IUnknown* g, LONG i, double cx, double cy, double r, double tol = 1e-9) {
    SCOPED_TRACE(::testing::Message() << "arc at segment " << i);
    ComPtr<ICircularArc> arc = ArcAt(g, i);
    if (!arc) return;
    const WKSPoint c = Center(arc.Get());
    double got = 0;
    arc->get_Radius(&got);
    EXPECT_NEAR(c.X, cx, tol);
    EXPECT_NEAR(c.Y, cy, tol);
    EXPECT_NEAR(got, r, tol);
  }

  // A polygon of one ring that is a full circle about (cx, cy) through (cx, cy + r).
  ComPtr<IPolycurve3> Circle(double cx, double cy, double r, bool ccw) {
    vxtest::Form f;
    f.type = 51u | vxtest::kCurves;
    f.curves = true;
    f.parts = {0};
    f.xy = {cx, cy + r, cx, cy + r};
    f.box[0] = cx - r;
    f.box[1] = cy - r;
    f.box[2] = cx + r;
    f.box[3] = cy + r;
    vxtest::AddArc(f, 0, cx, cy, ccw ? 8u : 0u);
    return Import(f, true);
  }
};

TEST_F(OffsetClient, ACornerIsMitredOutsideAndTrimmedInside) {
  // The L from (0,0) east to (10,0) and north to (10,10): its right side is the outer side.
  ComPtr<IPolycurve3> l = Make({{0, 0, 10, 0, 10, 10}});
  struct Case {
    const char* name;
    double d;
    std::vector<XY> want;
  } cases[] = {
      {"outer side, mitre", 1, {{0, -1}, {11, -1}, {11, 10}}},
      {"inner side, trimmed where the pieces cross", -1, {{0, 1}, {9, 1}, {9, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoints(Offset(l.Get(), c.d).Get(), c.want);
  }
}

TEST_F(OffsetClient, PastTheLimitACornerIsBevelledOrRounded) {
  ComPtr<IPolycurve3> l = Make({{0, 0, 10, 0, 10, 10}});
  // A bevel ratio of 1.2 cuts the mitre (at 1.4142 from the vertex) at 1.2 from it.
  const double t = (std::sqrt(2.0) - 1.2) / std::sqrt(2.0), p = 1.2 / std::sqrt(2.0);
  ComPtr<IPolycurve3> bevel = Offset(l.Get(), 1, 4, 1.2);
  ExpectPoints(bevel.Get(), {{0, -1}, {10 + p - t, -1}, {11, -p + t}, {11, 10}});
  // A bevel ratio of 1 is below 1 + the tolerance: the limit becomes 1.1 |d|.
  ComPtr<IPolycurve3> tight = Offset(l.Get(), 1, 4, 1);
  const double t1 = (std::sqrt(2.0) - 1.1) / std::sqrt(2.0), p1 = 1.1 / std::sqrt(2.0);
  ExpectPoints(tight.Get(), {{0, -1}, {10 + p1 - t1, -1}, {11, -p1 + t1}, {11, 10}});
  // Rounded with the limit at |d|: the quarter circle about the vertex.
  ComPtr<IPolycurve3> round = Offset(l.Get(), 1, 8, 0.5);
  ExpectPoints(round.Get(), {{0, -1}, {10, -1}, {11, 0}, {11, 10}});
  const std::vector<kovaGeometryType> kinds = Kinds(round.Get());
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[1], kovaGeometryCircularArc);
  ComPtr<ICircularArc> arc = ArcAt(round.Get(), 1);
  const WKSPoint c = Center(arc.Get());
  EXPECT_NEAR(c.X, 10, 1e-12);
  EXPECT_NEAR(c.Y, 0, 1e-12);
  double r = 0;
  arc->get_Radius(&r);
  EXPECT_NEAR(r, 1, 1e-12);
  // Rounded with a larger limit: a fillet tangent to both offset lines whose middle lies at
  // the limit from the vertex.
  ComPtr<IPolycurve3> fillet = Offset(l.Get(), 1, 8, 1.3);
  ASSERT_EQ(Kinds(fillet.Get()).size(), 3u);
  ComPtr<ICircularArc> f = ArcAt(fillet.Get(), 1);
  const WKSPoint fc = Center(f.Get());
  double fr = 0;
  f->get_Radius(&fr);
  EXPECT_NEAR(fr, (std::sqrt(2.0) - 1.3) / (std::sqrt(2.0) - 1), 1e-12);
  // The arc's middle, on the bisector through the vertex, lies at the limit.
  EXPECT_NEAR(std::hypot(fc.X - 10, fc.Y) + fr, 1.3, 1e-12);
  // The mitre within the limit stays a mitre whatever the join.
  ExpectPoints(Offset(l.Get(), 1, 8, 2).Get(), {{0, -1}, {11, -1}, {11, 10}});
}

TEST_F(OffsetClient, CollinearPiecesMergeUnlessAttributesAreCarried) {
  ComPtr<IPolycurve3> plain = Make({{0, 0, 5, 0, 10, 0}});
  ExpectPoints(Offset(plain.Get(), 1).Get(), {{0, -1}, {10, -1}});
  ExpectPoints(Offset(plain.Get(), -1).Get(), {{0, 1}, {10, 1}});
  // With Z, M and IDs each segment keeps its own values.
  ComPtr<IPolycurve3> aware = Make({{0, 0, 5, 0, 10, 0}}, true);
  ComPtr<IPolycurve3> out = Offset(aware.Get(), 1);
  ExpectPoints(out.Get(), {{0, -1}, {5, -1}, {10, -1}});
  ComPtr<IPointCollection> points;
  ASSERT_EQ(out->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IPoint> p;
    ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
    double z = NAN, m = NAN;
    LONG id = -1;
    p->get_Z(&z);
    p->get_M(&m);
    p->get_ID(&id);
    EXPECT_EQ(z, 10.0 * i) << i;
    EXPECT_EQ(m, i) << i;
    EXPECT_EQ(id, i / 2 + 1) << i;
  }
}

TEST_F(OffsetClient, LoopRemovalKeepsTheAttributesOfTheEnds) {
  // The L with Z 0, 10, 20 and M 0, 1, 2 at its vertices, offset inside its corner.
  ComPtr<IPolycurve3> aware = Make({{0, 0, 10, 0, 10, 10}}, true);
  for (LONG how : {0, 1}) {
    SCOPED_TRACE(how);
    ComPtr<IPolycurve3> out = Offset(aware.Get(), -1, how);
    ExpectPoints(out.Get(), {{0, 1}, {9, 1}, {9, 10}});
    ComPtr<IPointCollection> points;
    ASSERT_EQ(out->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
    const double zs[2] = {0, 20}, ms[2] = {0, 2};
    const LONG at[2] = {0, 2};
    for (int k = 0; k < 2; ++k) {
      ComPtr<IPoint> p;
      ASSERT_EQ(points->get_Point(at[k], p.Address()), S_OK);
      double z = NAN, m = NAN;
      p->get_Z(&z);
      p->get_M(&m);
      EXPECT_EQ(z, zs[k]);
      EXPECT_EQ(m, ms[k]);
    }
  }
}

TEST_F(OffsetClient, AReversalGetsACapNeverAPointAtInfinity) {
  // East to (10,0), then back west to (5,0): the offset pieces do not reverse with it.
  ComPtr<IPolycurve3> back = Make({{0, 0, 10, 0, 5, 0}});
  struct Case {
    const char* name;
    LONG how;
    double bevel;
    std::vector<XY> want;
  } cases[] = {
      {"square cap at the limit past the vertex", 0, 0, {{0, -1}, {20, -1}, {20, 1}, {5, 1}}},
      {"bevel ratio 3", 4, 3, {{0, -1}, {13, -1}, {13, 1}, {5, 1}}},
      {"half circle reaching the limit", 8, 3, {{0, -1}, {12, -1}, {12, 1}, {5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPolycurve3> out = Offset(back.Get(), 1, c.how, c.bevel);
    ExpectPoints(out.Get(), c.want);
    for (const WKSPoint& p : Points(out.Get())) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  }
}

TEST_F(OffsetClient, APolygonRingIsOffsetAsAClosedRing) {
  // A clockwise square: its right side is inside, so a negative distance grows it.
  ComPtr<IPolycurve3> square = Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false, true);
  HRESULT hr = E_FAIL;
  ComPtr<IPolycurve3> grown = Offset(square.Get(), -1, 0, 0, hr, true);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(PartCount(grown.Get()), 1);
  const WKSEnvelope e = Extent(grown.Get());
  EXPECT_NEAR(e.XMin, -1, 1e-12);
  EXPECT_NEAR(e.YMin, -1, 1e-12);
  EXPECT_NEAR(e.XMax, 11, 1e-12);
  EXPECT_NEAR(e.YMax, 11, 1e-12);
  ComPtr<IArea> area;
  ASSERT_EQ(grown->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
  double a = 0;
  area->get_Area(&a);
  EXPECT_NEAR(a, 144, 1e-9);
  ComPtr<IPolycurve3> shrunk = Offset(square.Get(), 1, 1, 0, hr, true);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(shrunk->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
  area->get_Area(&a);
  EXPECT_NEAR(a, 64, 1e-9);
}

TEST_F(OffsetClient, ACircleBecomesAConcentricCircle) {
  struct Case {
    bool ccw;
    double d, radius;
  } cases[] = {{false, 1, 4}, {false, -1, 6}, {true, 1, 6}, {true, -2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.ccw ? "ccw" : "cw") << " d " << c.d);
    ComPtr<IPolycurve3> circle = Circle(3, 4, 5, c.ccw);
    HRESULT hr = E_FAIL;
    ComPtr<IPolycurve3> out = Offset(circle.Get(), c.d, 0, 0, hr, true);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(Kinds(out.Get()).size(), 1u);
    ComPtr<ICircularArc> arc = ArcAt(out.Get(), 0);
    double r = 0;
    arc->get_Radius(&r);
    EXPECT_NEAR(r, c.radius, 1e-12);
    const WKSPoint center = Center(arc.Get());
    EXPECT_NEAR(center.X, 3, 1e-12);
    EXPECT_NEAR(center.Y, 4, 1e-12);
  }
  // The offset through the center leaves nothing of that part.
  ComPtr<IPolycurve3> circle = Circle(3, 4, 5, false);
  HRESULT hr = E_FAIL;
  ComPtr<IPolycurve3> out = Offset(circle.Get(), 5, 0, 0, hr, true);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(PartCount(out.Get()), 0);
}

TEST_F(OffsetClient, AnArcBetweenTangentLinesBecomesAConcentricArc) {
  // East to (10,0), a quarter circle about (10,5) turning left to (15,5), then north.
  ComPtr<IPolycurve3> rounded = MakeCurved({0, 0, 10, 0, 15, 5, 15, 15}, {{1, 10, 5}});
  struct Case {
    double d;
    std::vector<XY> want;
    double radius;
  } cases[] = {{1, {{0, -1}, {10, -1}, {16, 5}, {16, 15}}, 6}, {-2, {{0, 2}, {10, 2}, {13, 5}, {13, 15}}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    for (LONG how : {0, 1}) {
      SCOPED_TRACE(how);
      ComPtr<IPolycurve3> out = Offset(rounded.Get(), c.d, how);
      ExpectPoints(out.Get(), c.want);
      const std::vector<kovaGeometryType> kinds = Kinds(out.Get());
      ASSERT_EQ(kinds.size(), 3u);
      EXPECT_EQ(kinds[1], kovaGeometryCircularArc);
      ComPtr<ICircularArc> arc = ArcAt(out.Get(), 1);
      double r = 0;
      arc->get_Radius(&r);
      EXPECT_NEAR(r, c.radius, 1e-9);
      const WKSPoint center = Center(arc.Get());
      EXPECT_NEAR(center.X, 10, 1e-9);
      EXPECT_NEAR(center.Y, 5, 1e-9);
    }
  }
  // An offset through the arc's center collapses it: its place is taken by the chords of its
  // densification, and no vertex is left that is not finite.
  HRESULT hr = E_FAIL;
  ComPtr<IPolycurve3> collapsed = Offset(rounded.Get(), -6, 0, 0, hr);
  EXPECT_EQ(hr, S_OK);
  for (const WKSPoint& p : Points(collapsed.Get())) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  for (kovaGeometryType t : Kinds(collapsed.Get())) EXPECT_EQ(t, kovaGeometryLine);
}

// Arcs meeting lines and arcs at corners: the quarter circle about the origin from (10,0) to
// (0,10) (counter-clockwise, ending westward), the line north from (0,10), the same two reversed
// (south, then clockwise back to (10,0)), and the quarter circle followed by the clockwise one
// about (10,10) up to (10,20) (a right turn at (0,10)). Each offset arc keeps its center at the
// radius r + d or r - d; mitres and trims lie where the offset circles and lines cross.
TEST_F(OffsetClient, ArcsMeetingLinesAndArcsAtCornersAreOffsetConcentrically) {
  ComPtr<IPolycurve3> arcLine = WithArcs({10, 0, 0, 10, 0, 20}, {{0, 0, 0, 1}});
  ComPtr<IPolycurve3> lineArc = WithArcs({0, 20, 0, 10, 10, 0}, {{1, 0, 0, 0}});
  ComPtr<IPolycurve3> arcArc = WithArcs({10, 0, 0, 10, 10, 20}, {{0, 0, 0, 1}, {1, 10, 10, 0}});
  const double r80 = std::sqrt(80.0), r120 = std::sqrt(120.0), h = std::sqrt(392.0) / 4;
  struct Arc {
    LONG segment;
    double cx, cy, r;
  };
  struct Case {
    const char* name;
    IPolycurve3* source;
    double d;
    LONG how;
    double ratio;
    std::vector<XY> want;
    std::vector<Arc> arcs;
  } cases[] = {
      {"arc, line: inner trim", arcLine.Get(), 1, 0, 0, {{11, 0}, {1, r120}, {1, 20}}, {{0, 0, 0, 11}}},
      {"arc, line: outer mitre", arcLine.Get(), -1, 0, 0, {{9, 0}, {-1, r80}, {-1, 20}}, {{0, 0, 0, 9}}},
      {"arc, line: round about the vertex", arcLine.Get(), -1, 8, 0.5, {{9, 0}, {0, 9}, {-1, 10}, {-1, 20}},
       {{0, 0, 0, 9}, {1, 0, 10, 1}}},
      {"line, arc: outer mitre", lineArc.Get(), 1, 0, 0, {{-1, 20}, {-1, r80}, {9, 0}}, {{1, 0, 0, 9}}},
      {"line, arc: inner trim", lineArc.Get(), -1, 0, 0, {{1, 20}, {1, r120}, {11, 0}}, {{1, 0, 0, 11}}},
      {"line, arc: round about the vertex", lineArc.Get(), 1, 8, 0.5, {{-1, 20}, {-1, 10}, {0, 9}, {9, 0}},
       {{1, 0, 10, 1}, {2, 0, 0, 9}}},
      {"arc, arc: outer mitre", arcArc.Get(), -1, 0, 0, {{9, 0}, {4 - h, 4 + h}, {10, 21}},
       {{0, 0, 0, 9}, {1, 10, 10, 11}}},
      {"arc, arc: inner trim", arcArc.Get(), 1, 0, 0, {{11, 0}, {6 - h, 6 + h}, {10, 19}},
       {{0, 0, 0, 11}, {1, 10, 10, 9}}},
      {"arc, arc: round about the vertex", arcArc.Get(), -1, 8, 0.5, {{9, 0}, {0, 9}, {-1, 10}, {10, 21}},
       {{0, 0, 0, 9}, {1, 0, 10, 1}, {2, 10, 10, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (LONG removeLoops : {0, 1}) {
      SCOPED_TRACE(removeLoops);
      ComPtr<IPolycurve3> out = Offset(c.source, c.d, c.how | removeLoops, c.ratio);
      ExpectPoints(out.Get(), c.want);
      const std::vector<kovaGeometryType> kinds = Kinds(out.Get());
      ASSERT_EQ(kinds.size(), c.want.size() - 1);
      size_t arcs = 0;
      for (kovaGeometryType t : kinds) arcs += t == kovaGeometryCircularArc;
      EXPECT_EQ(arcs, c.arcs.size());
      for (const Arc& a : c.arcs) {
        ASSERT_EQ(kinds[static_cast<size_t>(a.segment)], kovaGeometryCircularArc);
        ExpectArc(out.Get(), a.segment, a.cx, a.cy, a.r);
      }
    }
  }
}

// Past the limit an arc's corner is bevelled: the offset arc ends on the bevel line, which lies
// square to the mitre's direction at the limit from the vertex and ends on the other offset.
TEST_F(OffsetClient, PastTheLimitAnArcsCornerIsBevelled) {
  ComPtr<IPolycurve3> arcLine = WithArcs({10, 0, 0, 10, 0, 20}, {{0, 0, 0, 1}});
  ComPtr<IPolycurve3> lineArc = WithArcs({0, 20, 0, 10, 10, 0}, {{1, 0, 0, 0}});
  ComPtr<IPolycurve3> arcArc = WithArcs({10, 0, 0, 10, 10, 20}, {{0, 0, 0, 1}, {1, 10, 10, 0}});
  const double r80 = std::sqrt(80.0), h = std::sqrt(392.0) / 4;
  struct Case {
    const char* name;
    IPolycurve3* source;
    double d;
    XY mitre;
    LONG bevelAt;  // the index of the bevel line's first vertex
  } cases[] = {
      {"arc, line", arcLine.Get(), -1, {-1, r80}, 1},
      {"line, arc", lineArc.Get(), 1, {-1, r80}, 1},
      {"arc, arc", arcArc.Get(), -1, {4 - h, 4 + h}, 1},
  };
  const double limit = 1.2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPolycurve3> out = Offset(c.source, c.d, 4, limit);
    const std::vector<WKSPoint> p = Points(out.Get());
    ASSERT_EQ(p.size(), 4u);
    const std::vector<kovaGeometryType> kinds = Kinds(out.Get());
    EXPECT_EQ(kinds[1], kovaGeometryLine);
    // The mitre's direction from the vertex (0,10); the bevel line square to it at the limit.
    const double ux = c.mitre.X, uy = c.mitre.Y - 10, ul = std::hypot(ux, uy);
    const WKSPoint b1 = p[static_cast<size_t>(c.bevelAt)], b2 = p[static_cast<size_t>(c.bevelAt) + 1];
    EXPECT_NEAR(((b2.X - b1.X) * ux + (b2.Y - b1.Y) * uy) / ul, 0, 1e-9);
    EXPECT_NEAR((b1.X * ux + (b1.Y - 10) * uy) / ul, limit, 1e-9);
    // Each end on its offset: the circle of radius 9 or 11 about the origin or (10,10), or the
    // line x = -1.
    auto onOffset = [](const WKSPoint& q) {
      const double toOrigin = std::hypot(q.X, q.Y), toOther = std::hypot(q.X - 10, q.Y - 10);
      return std::fabs(toOrigin - 9) < 1e-9 || std::fabs(q.X + 1) < 1e-9 || std::fabs(toOther - 11) < 1e-9;
    };
    EXPECT_TRUE(onOffset(b1)) << b1.X << " " << b1.Y;
    EXPECT_TRUE(onOffset(b2)) << b2.X << " " << b2.Y;
  }
}

// An arc whose offset reaches or passes its center collapses: the first attempt at the part
// passes over it and joins its neighbours' offsets; a ring whose start cannot be found without
// it is retried, the collapsed arc's place taken by rounds about its ends through the apex at
// the distance from both of them.
TEST_F(OffsetClient, AnArcCollapsingOnTheInnerSideIsPassedOver) {
  // A clockwise half circle of radius 2 bulging up from the line y = 0: offset down by 2 or 3,
  // its offset reaches its center; the straight pieces on both sides merge into one line.
  ComPtr<IPolycurve3> bump = WithArcs({-10, 0, 0, 0, 4, 0, 14, 0}, {{1, 2, 0, 0}});
  for (double d : {2.0, 3.0}) {
    for (LONG how : {0, 1, 8}) {
      SCOPED_TRACE(::testing::Message() << "d " << d << " options " << how);
      ComPtr<IPolycurve3> out = Offset(bump.Get(), d, how, 0);
      ExpectPoints(out.Get(), {{-10, -d}, {14, -d}});
    }
  }
  // A ring of a clockwise half circle about the origin (east of x = 0) and a flatter clockwise
  // arc about (3,0) back to its start, offset inside by just under the half circle's radius:
  // that arc collapses with its half chord above the distance, so the apex is its chord's
  // midpoint, the origin.
  ComPtr<IPolycurve3> ring = WithArcs({0, 2, 0, -2, 0, 2}, {{0, 0, 0, 0}, {1, 3, 0, 0}});
  const double d = 2 - 1e-12;
  ComPtr<IPolycurve3> out = Offset(ring.Get(), d, 0, 0);
  const std::vector<WKSPoint> p = Points(out.Get());
  for (const WKSPoint& q : p) EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y));
  const std::vector<kovaGeometryType> kinds = Kinds(out.Get());
  ASSERT_EQ(kinds.size(), 3u);
  for (kovaGeometryType t : kinds) EXPECT_EQ(t, kovaGeometryCircularArc);
  ExpectArc(out.Get(), 0, 0, -2, 2, 1e-6);
  ExpectArc(out.Get(), 1, 3, 0, std::sqrt(13.0) - d, 1e-6);
  ExpectArc(out.Get(), 2, 0, 2, 2, 1e-6);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NEAR(p[0].X, 0, 1e-6);
  EXPECT_NEAR(p[0].Y, 0, 1e-6);
  EXPECT_NEAR(p[3].X, p[0].X, 1e-9);
  EXPECT_NEAR(p[3].Y, p[0].Y, 1e-9);
}

// Z, M and IDs of a path of lines and arcs: each offset piece keeps its segment's ends' values,
// the joins between the values of the two ends they bridge.
TEST_F(OffsetClient, ArcOffsetsKeepTheirAttributes) {
  ComPtr<IPolycurve3> source = WithArcs({10, 0, 0, 10, 0, 20}, {{0, 0, 0, 1}});
  ComPtr<IZAware> zAware;
  ComPtr<IMAware> mAware;
  ASSERT_EQ(source->QueryInterface(IID_IZAware, zAware.VoidAddress()), S_OK);
  ASSERT_EQ(source->QueryInterface(IID_IMAware, mAware.VoidAddress()), S_OK);
  zAware->put_ZAware(VARIANT_TRUE);
  mAware->put_MAware(VARIANT_TRUE);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(source->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IPoint> p;
    ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
    p->put_Z(100.0 * i);
    p->put_M(i + 0.5);
    ASSERT_EQ(points->UpdatePoint(i, p.Get()), S_OK);
  }
  // The round join's arc runs from the arc's end values to the line's start values: both the
  // middle vertex's.
  struct Case {
    double d;
    LONG how;
    std::vector<double> z;
  } cases[] = {{1, 0, {0, 100, 200}}, {-1, 8, {0, 100, 100, 200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "d " << c.d << " options " << c.how);
    ComPtr<IPolycurve3> out = Offset(source.Get(), c.d, c.how, 0.5);
    ComPtr<IPointCollection> got;
    ASSERT_EQ(out->QueryInterface(IID_IPointCollection, got.VoidAddress()), S_OK);
    LONG n = 0;
    got->get_PointCount(&n);
    ASSERT_EQ(n, static_cast<LONG>(c.z.size()));
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> p;
      ASSERT_EQ(got->get_Point(i, p.Address()), S_OK);
      double z = NAN, m = NAN;
      p->get_Z(&z);
      p->get_M(&m);
      EXPECT_EQ(z, c.z[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(m, c.z[static_cast<size_t>(i)] / 100 + 0.5) << i;
    }
  }
}

TEST_F(OffsetClient, OptionsAndDistancesAreCheckedBeforeAnythingChanges) {
  ComPtr<IPolycurve3> line = Make({{0, 0, 10, 0}});
  struct Case {
    const char* name;
    double d;
    LONG how;
    HRESULT hr;
  } cases[] = {
      {"join 6", 1, 6, VX_E_BAD_VALUE},
      {"join 16", 1, 16, VX_E_BAD_VALUE},
      {"NaN distance", NAN, 0, E_INVALIDARG},
      {"infinite distance", INFINITY, 1, E_INVALIDARG},
      {"negative infinite distance", -INFINITY, 8, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT hr = S_OK;
    ComPtr<IPolycurve3> target = Offset(line.Get(), c.d, c.how, 0, hr);
    EXPECT_EQ(hr, c.hr);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_DOUBLE_EQ(Extent(target.Get()).XMax, 110);
  }
  // Options with the loop-removal bit pass with every join.
  for (LONG how : {1, 3, 5, 9}) {
    SCOPED_TRACE(how);
    ExpectPoints(Offset(line.Get(), 1, how, 2).Get(), {{0, -1}, {10, -1}});
  }
  // A distance not above the tolerance copies the source.
  ExpectPoints(Offset(line.Get(), 1e-12).Get(), {{0, 0}, {10, 0}});
  // Short segments at the start and in the middle are passed over.
  ComPtr<IPolycurve3> shorts = Make({{0, 0, 1e-12, 0, 5, 0, 5, 1e-12, 10, 0}});
  ExpectPoints(Offset(shorts.Get(), 1).Get(), {{1e-12, -1}, {10, -1}}, 1e-9);
}

TEST_F(OffsetClient, ExtremeDistancesAndRatiosLeaveNoVertexThatIsNotFinite) {
  // A corner, a reversal and a straight run: mitres, caps and merges at every scale.
  ComPtr<IPolycurve3> path = Make({{0, 0, 10, 0, 10, 10, 10, 5, 20, 5, 30, 5}});
  for (double d : {1e-6, -3.0, 1e300, -1e308}) {
    for (LONG how : {0, 1, 4, 5, 8, 9}) {
      for (double ratio : {0.0, 1.0, 1e308, double(NAN), -double(INFINITY)}) {
        SCOPED_TRACE(::testing::Message() << "d " << d << " options " << how << " ratio " << ratio);
        HRESULT hr = E_FAIL;
        ComPtr<IPolycurve3> out = Offset(path.Get(), d, how, ratio, hr);
        // Loop removal may refuse coordinates whose squares overflow; it then leaves nothing.
        if (FAILED(hr)) {
          EXPECT_TRUE((how & 1) && std::fabs(d) > 1e100) << std::hex << hr;
          EXPECT_EQ(PartCount(out.Get()), 0);
        }
        for (const WKSPoint& p : Points(out.Get())) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
      }
    }
  }
}

// Vertices near the ends of the doubles' range: the offset's arithmetic overflows on the way,
// and such an offset is refused, empty, never handed out with points at infinity.
TEST_F(OffsetClient, CoordinatesThatOverflowGiveNoOffset) {
  // A polyline read from its shape buffer, vertices out to 1e304 and down to 1e-314.
  std::vector<unsigned char> bytes = {
      0x03, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x40, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xF8, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x08, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0xEC, 0xBF, 0xFF,
      0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x40,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x00};
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
  ASSERT_TRUE(shape);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->NonTrustedImportFromKOVAShape(&size, bytes.data()), S_OK);
  ComPtr<IPolycurve> source;
  ASSERT_EQ(shape->QueryInterface(IID_IPolycurve, source.VoidAddress()), S_OK);
  for (LONG how : {0, 1, 4, 5, 8, 9}) {
    SCOPED_TRACE(how);
    ComPtr<IConstructCurve> target = New<IConstructCurve>(CLSID_Polyline);
    ASSERT_TRUE(target);
    VARIANT h, b;
    V_VT(&h) = VT_I4;
    V_I4(&h) = how;
    V_VT(&b) = VT_R8;
    V_R8(&b) = 1.0000009536743162;
    const HRESULT hr = target->ConstructOffset(source.Get(), -2.999988555908203, &h, &b);
    if (FAILED(hr)) {
      EXPECT_EQ(PartCount(target.Get()), 0) << std::hex << hr;
    }
    for (const WKSPoint& p : Points(target.Get())) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  }
}

TEST_F(OffsetClient, LoopRemovalLeavesTheSourceAsItWas) {
  ComPtr<IPolycurve3> paths = Make({{0, 0, 10, 0}, {10, 0, 10, 10}});
  const std::vector<WKSPoint> before = Points(paths.Get());
  ComPtr<IPolycurve3> out = Offset(paths.Get(), 1, 1);
  EXPECT_EQ(PartCount(paths.Get()), 2);
  const std::vector<WKSPoint> after = Points(paths.Get());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].X, before[i].X);
    EXPECT_EQ(after[i].Y, before[i].Y);
  }
  // Each path is offset on its own.
  EXPECT_EQ(PartCount(out.Get()), 2);
  ExpectPoints(out.Get(), {{0, -1}, {10, -1}, {11, 0}, {11, 10}});
}

// ---- beside GEOS ----

// A seeded open path whose turns stay below 100 degrees, with segments long against the
// distance, so that mitres stay within ten distances and its offsets rarely cross themselves.
std::vector<double> SeededPath(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> length(4, 12), turn(-1.6, 1.6);
  std::vector<double> xy = {0, 0};
  double heading = 0, x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    heading += turn(rng);
    const double l = length(rng);
    x += l * std::cos(heading);
    y += l * std::sin(heading);
    xy.push_back(x);
    xy.push_back(y);
  }
  return xy;
}

std::vector<WKSPoint> GeosPoints(GEOSContextHandle_t h, const GEOSGeometry* g) {
  std::vector<WKSPoint> out;
  const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, g);
  unsigned n = 0;
  if (!s || !GEOSCoordSeq_getSize_r(h, s, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    WKSPoint p{};
    GEOSCoordSeq_getXY_r(h, s, i, &p.X, &p.Y);
    out.push_back(p);
  }
  return out;
}

// Drops vertices that lie on the line through their neighbours.
std::vector<WKSPoint> WithoutCollinear(const std::vector<WKSPoint>& p) {
  std::vector<WKSPoint> out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (i > 0 && i + 1 < p.size()) {
      const WKSPoint& a = out.back();
      const WKSPoint& c = p[i + 1];
      const double cross = (p[i].X - a.X) * (c.Y - a.Y) - (p[i].Y - a.Y) * (c.X - a.X);
      if (std::fabs(cross) <= 1e-9 * std::hypot(c.X - a.X, c.Y - a.Y)) continue;
    }
    out.push_back(p[i]);
  }
  return out;
}

GEOSGeometry* GeosLine(GEOSContextHandle_t h, const std::vector<double>& xy) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(xy.size() / 2), 2);
  for (size_t i = 0; i < xy.size() / 2; ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), xy[2 * i], xy[2 * i + 1]);
  return GEOSGeom_createLineString_r(h, s);
}

TEST_F(OffsetClient, RawMitredOffsetsMatchGeosVertexForVertex) {
  Context h;
  std::mt19937 rng(47);
  int compared = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const std::vector<double> xy = SeededPath(rng, 3 + trial % 9);
    const double d = trial % 2 ? 0.75 : -0.5;
    Geom line(h, GeosLine(h, xy));
    // GEOS offsets to the left for a positive width.
    Geom theirs(h, GEOSOffsetCurve_r(h, line, -d, 8, GEOSBUF_JOIN_MITRE, 10));
    ASSERT_TRUE(theirs);
    if (GEOSGeomTypeId_r(h, theirs) != GEOS_LINESTRING || !GEOSisSimple_r(h, theirs)) continue;
    ComPtr<IPolycurve3> source = Make({xy});
    ComPtr<IPolycurve3> ours = Offset(source.Get(), d);
    if (PartCount(ours.Get()) != 1) continue;
    std::vector<WKSPoint> a = WithoutCollinear(Points(ours.Get()));
    std::vector<double> flat;
    for (const WKSPoint& p : a) flat.insert(flat.end(), {p.X, p.Y});
    // Only offsets that do not cross themselves are alike: GEOS cleans the others.
    Geom mine(h, GeosLine(h, flat));
    if (!GEOSisSimple_r(h, mine)) continue;
    std::vector<WKSPoint> b = WithoutCollinear(GeosPoints(h, theirs));
    // Some GEOS versions hand a right-side offset back reversed.
    if (!b.empty() && !a.empty() && std::hypot(a[0].X - b[0].X, a[0].Y - b[0].Y) > 1e-6)
      b.assign(b.rbegin(), b.rend());
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].X, b[i].X, 1e-9) << "vertex " << i;
      EXPECT_NEAR(a[i].Y, b[i].Y, 1e-9) << "vertex " << i;
    }
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

// A seeded open path of lines and circular arcs (radii 3 to 8, sweeps of 0.2 to 1 radian)
// with corners of up to 50 degrees between its pieces, and its copy densified within the
// deviation, each arc by chords of equal sweep.
struct MixedPath {
  std::vector<double> xy, dense;
  std::vector<std::vector<double>> arcs;
};

MixedPath SeededMixedPath(std::mt19937& rng, int n, double deviation) {
  std::uniform_real_distribution<double> length(4, 10), turn(-0.9, 0.9), radius(3, 8), sweep(0.2, 1), coin(0, 1);
  MixedPath m;
  double x = 0, y = 0, heading = 0;
  m.xy = m.dense = {0, 0};
  for (int i = 0; i < n; ++i) {
    if (i > 0 && coin(rng) < 0.7) heading += turn(rng);
    if (coin(rng) < 0.5) {
      const double l = length(rng);
      x += l * std::cos(heading);
      y += l * std::sin(heading);
      m.dense.insert(m.dense.end(), {x, y});
    } else {
      const double r = radius(rng), s = sweep(rng) * (coin(rng) < 0.5 ? -1 : 1);
      const double side = s > 0 ? 1 : -1;
      const double cx = x - side * r * std::sin(heading), cy = y + side * r * std::cos(heading);
      const double a0 = std::atan2(y - cy, x - cx);
      const int pieces = static_cast<int>(std::ceil(std::fabs(s) / (2 * std::acos(1 - deviation / r))));
      for (int k = 1; k <= pieces; ++k) {
        const double a = a0 + s * k / pieces;
        m.dense.insert(m.dense.end(), {cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      x = m.dense[m.dense.size() - 2];
      y = m.dense.back();
      heading += s;
      m.arcs.push_back({static_cast<double>(i), cx, cy, s > 0 ? 1.0 : 0.0});
    }
    m.xy.insert(m.xy.end(), {x, y});
  }
  return m;
}

// Rounded offsets of paths mixing lines and arcs lie, once densified, within the densification's
// deviation of GEOS's offsets of the densified paths.
TEST_F(OffsetClient, OffsetsOfLinesAndArcsFollowGeosOnTheirDensifiedCopies) {
  Context h;
  std::mt19937 rng(4711);
  const double deviation = 1e-3;
  int compared = 0;
  for (int trial = 0; trial < 30; ++trial) {
    const MixedPath path = SeededMixedPath(rng, 4 + trial % 7, deviation);
    const double d = trial % 2 ? 0.5 : -0.75;
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    Geom line(h, GeosLine(h, path.dense));
    // A path that crosses itself has its offset cut where it crosses by GEOS: not alike.
    if (!GEOSisSimple_r(h, line)) continue;
    Geom theirs(h, GEOSOffsetCurve_r(h, line, -d, 64, GEOSBUF_JOIN_ROUND, 10));
    ASSERT_TRUE(theirs);
    if (GEOSGeomTypeId_r(h, theirs) != GEOS_LINESTRING || !GEOSisSimple_r(h, theirs)) continue;
    ComPtr<IPolycurve3> source = WithArcs(path.xy, path.arcs);
    ComPtr<IPolycurve3> ours = Offset(source.Get(), d, 8, 0);
    if (PartCount(ours.Get()) != 1) continue;
    ASSERT_EQ(ours->Densify(0.5, deviation), S_OK);
    std::vector<double> flat;
    // Densified, every vertex lies at the distance from the densified source, within the two
    // densifications' deviations, where no other stretch of the path comes nearer.
    bool crowded = false;
    std::vector<double> gaps;
    for (const WKSPoint& p : Points(ours.Get())) {
      flat.insert(flat.end(), {p.X, p.Y});
      Geom point(h, GEOSGeom_createPointFromXY_r(h, p.X, p.Y));
      double gap = 0;
      ASSERT_EQ(GEOSDistance_r(h, line, point, &gap), 1);
      crowded = crowded || gap < std::fabs(d) - 2 * deviation;
      gaps.push_back(gap);
    }
    Geom mine(h, GeosLine(h, flat));
    if (crowded || !GEOSisSimple_r(h, mine)) continue;
    for (double gap : gaps) EXPECT_NEAR(gap, std::fabs(d), 2 * deviation);
    // GEOS simplifies its input within a hundredth of the distance before it offsets it.
    double hausdorff = 0;
    ASSERT_EQ(GEOSHausdorffDistanceDensify_r(h, mine, theirs, 0.05, &hausdorff), 1);
    EXPECT_LE(hausdorff, 3 * deviation + 0.025 * std::fabs(d));
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

TEST_F(OffsetClient, WithLoopRemovalTheOffsetKeepsItsDistanceAndIsSimple) {
  Context h;
  std::mt19937 rng(4747);
  std::uniform_real_distribution<double> step(-2, 2);
  int looped = 0;
  for (int trial = 0; trial < 25; ++trial) {
    // Narrow notches and bumps, between two long straight ends that keep the offset's own ends
    // clear of the rest: a notch narrower than twice the distance loops the raw offset.
    std::vector<double> xy = {-20, 0};
    double x = 0;
    for (int i = 0; i < 6; ++i) {
      const double width = 0.3 + std::fabs(step(rng)) * 0.6, depth = step(rng) * 1.5;
      xy.insert(xy.end(), {x, 0, x, depth, x + width, depth, x + width, 0});
      x += width + 6 + std::fabs(step(rng));
    }
    xy.insert(xy.end(), {x + 20, 0});
    const double d = trial % 2 ? 1.5 : -1.25;
    {
      // Without loop removal the same offset crosses itself in some of the trials.
      ComPtr<IPolycurve3> source = Make({xy});
      std::vector<double> flat;
      for (const WKSPoint& p : Points(Offset(source.Get(), d).Get())) flat.insert(flat.end(), {p.X, p.Y});
      Geom rawLine(h, GeosLine(h, flat));
      if (!GEOSisSimple_r(h, rawLine)) ++looped;
    }
    for (LONG how : {1, 5, 9}) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " options " << how);
      ComPtr<IPolycurve3> source = Make({xy});
      ComPtr<IPolycurve3> out = Offset(source.Get(), d, how, 2);
      // The rounded joins' arcs are read as their ends, which lie at the distance too.
      const std::vector<WKSPoint> pts = Points(out.Get());
      ASSERT_GE(pts.size(), 2u);
      Geom line(h, GeosLine(h, xy));
      std::vector<double> flat;
      for (const WKSPoint& p : pts) {
        flat.push_back(p.X);
        flat.push_back(p.Y);
        Geom point(h, GEOSGeom_createPointFromXY_r(h, p.X, p.Y));
        double dist = 0;
        ASSERT_EQ(GEOSDistance_r(h, line, point, &dist), 1);
        EXPECT_GE(dist, std::fabs(d) - 1e-6) << p.X << " " << p.Y;
      }
      if (how != 9) {
        Geom result(h, GeosLine(h, flat));
        EXPECT_EQ(GEOSisSimple_r(h, result), 1);
      }
    }
  }
  EXPECT_GT(looped, 5);
}

}  // namespace

// The segment graph and its cursor as a client meets them: loading through a bag's
// enumeration, the graph's extent and free chain ends, and a cursor traced through a crossing.
#include <gtest/gtest.h>

#include <vector>

#include "ClientFixture.h"
#include "vexa/vexa.h"

namespace {

class SegmentGraphClient : public VexaClient {
 protected:
  ComPtr<IPolyline> Polyline(std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> pc = New<IPointCollection>(CLSID_Polyline);
    EXPECT_EQ(pc->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    ComPtr<IPolyline> line;
    EXPECT_EQ(pc->QueryInterface(IID_IPolyline, line.VoidAddress()), S_OK);
    return line;
  }
  ComPtr<IPoint> Point(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  ComPtr<IEnumGeometry> Bag(std::vector<IGeometry*> members) {
    ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
    for (IGeometry* g : members) EXPECT_EQ(bag->AddGeometry(g, nullptr, nullptr), S_OK);
    ComPtr<IEnumGeometry> e;
    EXPECT_EQ(bag->QueryInterface(IID_IEnumGeometry, e.VoidAddress()), S_OK);
    return e;
  }
  // A graph of two polylines crossing at (5, 0): one along y = 0 from x = 0 to 10 through a
  // vertex at x = 3, one along x = 5.
  ComPtr<ISegmentGraph> Crossing() {
    ComPtr<IPolyline> a = Polyline({{0, 0}, {3, 0}, {10, 0}});
    ComPtr<IPolyline> b = Polyline({{5, -4}, {5, 4}});
    ComPtr<ISegmentGraph> graph = New<ISegmentGraph>(CLSID_SegmentGraph);
    ComPtr<IEnumGeometry> e = Bag({a.Get(), b.Get()});
    EXPECT_EQ(graph->Load(e.Get(), VARIANT_FALSE, VARIANT_TRUE), S_OK);
    return graph;
  }
  static WKSPoint Coords(IPoint* p) {
    WKSPoint w{};
    p->QueryCoords(&w.X, &w.Y);
    return w;
  }
  // The trace's vertices.
  static std::vector<WKSPoint> Vertices(ISegmentGraphCursor* cursor) {
    ComPtr<IPolyline> trace;
    EXPECT_EQ(cursor->get_CurrentTrace(trace.Address()), S_OK);
    std::vector<WKSPoint> out;
    if (!trace) return out;
    ComPtr<IPointCollection> pc;
    EXPECT_EQ(trace->QueryInterface(IID_IPointCollection, pc.VoidAddress()), S_OK);
    LONG n = 0;
    pc->get_PointCount(&n);
    out.resize(static_cast<size_t>(n));
    if (n) pc->QueryWKSPoints(0, n, out.data());
    return out;
  }
};

TEST_F(SegmentGraphClient, LoadsCrossingPolylinesAndAnswersTheirExtent) {
  ComPtr<ISegmentGraph> graph = Crossing();
  ComPtr<IEnvelope> box;
  ASSERT_EQ(graph->get_Envelope(box.Address()), S_OK);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(box->QueryCoords(&x0, &y0, &x1, &y1), S_OK);
  EXPECT_DOUBLE_EQ(x0, 0);
  EXPECT_DOUBLE_EQ(y0, -4);
  EXPECT_DOUBLE_EQ(x1, 10);
  EXPECT_DOUBLE_EQ(y1, 4);
}

TEST_F(SegmentGraphClient, CursorStopsAtTheCrossingTakesTheBranchAndComesBack) {
  ComPtr<ISegmentGraph> graph = Crossing();
  ComPtr<ISegmentGraphCursor> cursor;
  ASSERT_EQ(graph->GetCursor(Point(1, 0.5).Get(), cursor.Address()), S_OK);
  ComPtr<IPoint> at;
  ASSERT_EQ(cursor->get_Location(at.Address()), S_OK);
  EXPECT_NEAR(Coords(at.Get()).X, 1, 1e-9);
  EXPECT_NEAR(Coords(at.Get()).Y, 0, 1e-9);

  // No step yet: the trace is the stretch of the start edge from start to location.
  VARIANT_BOOL moved = VARIANT_FALSE;
  ASSERT_EQ(cursor->MoveTo(Point(2, -1).Get(), &moved), S_OK);
  EXPECT_EQ(moved, VARIANT_TRUE);
  std::vector<WKSPoint> v = Vertices(cursor.Get());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].X, 1, 1e-9);
  EXPECT_NEAR(v[1].X, 2, 1e-9);

  // No pending step yet.
  EXPECT_EQ(cursor->FinishMoveTo(Point(2, 0).Get()), VX_E_NO_PENDING_STEP);
  EXPECT_EQ(TakeErrorText(), L"The cursor has no pending step to finish.");

  ASSERT_EQ(cursor->MoveTo(Point(4, 0).Get(), &moved), S_OK);  // through the two-edge vertex
  EXPECT_EQ(moved, VARIANT_TRUE);
  ASSERT_EQ(cursor->MoveTo(Point(7, 0).Get(), &moved), S_OK);  // four edges meet at (5, 0)
  EXPECT_EQ(moved, VARIANT_FALSE);
  // A second MoveTo drops the pending step and stops there again.
  ASSERT_EQ(cursor->MoveTo(Point(7, 0).Get(), &moved), S_OK);
  EXPECT_EQ(moved, VARIANT_FALSE);
  EXPECT_EQ(Vertices(cursor.Get()).back().X, 5);
  ASSERT_EQ(cursor->FinishMoveTo(Point(7, 0).Get()), S_OK);
  ASSERT_EQ(cursor->QueryLocation(at.Get()), S_OK);
  EXPECT_NEAR(Coords(at.Get()).X, 7, 1e-9);
  v = Vertices(cursor.Get());
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v.front().X, 1, 1e-9);
  EXPECT_NEAR(v[1].X, 3, 1e-9);
  EXPECT_NEAR(v[2].X, 5, 1e-9);
  EXPECT_NEAR(v.back().X, 7, 1e-9);
  for (const WKSPoint& p : v) EXPECT_NEAR(p.Y, 0, 1e-9);

  // Back before the crossing: the step through it comes off the trace.
  ASSERT_EQ(cursor->MoveTo(Point(4, 0).Get(), &moved), S_OK);
  EXPECT_EQ(moved, VARIANT_FALSE);  // the crossing is a branch either way
  ASSERT_EQ(cursor->FinishMoveTo(Point(4, 0).Get()), S_OK);
  v = Vertices(cursor.Get());
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v.back().X, 4, 1e-9);
}

// A full circle whose start lies on a polyline's vertex is one loop edge there, its two ends
// apart in the node's ring (a line arrives between them). The cursor walks the ring from a line
// at that node, passes the loop and must come back, wherever it enters the loop.
TEST_F(SegmentGraphClient, CursorWalksANodeWhereAFullCircleStartsBetweenLines) {
  const WKSPoint node{-0.0625, -0.0625};
  ComPtr<ISegmentCollection> part = New<ISegmentCollection>(CLSID_Polyline);
  const auto line = [&](WKSPoint a, WKSPoint b) {
    ComPtr<ILine> l = New<ILine>(CLSID_Line);
    ASSERT_EQ(l->PutCoords(Point(a.X, a.Y).Get(), Point(b.X, b.Y).Get()), S_OK);
    ComPtr<ISegment> segment;
    ASSERT_EQ(l->QueryInterface(IID_ISegment, segment.VoidAddress()), S_OK);
    ASSERT_EQ(part->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  };
  line({-1381.4375, 202.5625}, node);
  ComPtr<ICircularArc> circle = New<ICircularArc>(CLSID_CircularArc);
  ASSERT_EQ(circle->PutCoords(Point(-1089.0625, node.Y).Get(), Point(node.X, node.Y).Get(), Point(node.X, node.Y).Get(),
                              kovaArcClockwise),
            S_OK);
  ComPtr<ISegment> arc;
  ASSERT_EQ(circle->QueryInterface(IID_ISegment, arc.VoidAddress()), S_OK);
  ASSERT_EQ(part->AddSegment(arc.Get(), nullptr, nullptr), S_OK);
  line(node, {-0.0625, -256.0625});
  line({-0.0625, -256.0625}, {0.75, -0.0625});
  ComPtr<IGeometry> g;
  ASSERT_EQ(part->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  ComPtr<ISegmentGraph> graph = New<ISegmentGraph>(CLSID_SegmentGraph);
  ComPtr<IEnumGeometry> e = Bag({g.Get()});
  ASSERT_EQ(graph->Load(e.Get(), VARIANT_FALSE, VARIANT_TRUE), S_OK);

  ComPtr<ISegmentGraphCursor> cursor;
  ASSERT_EQ(graph->GetCursor(Point(18.625, 0).Get(), cursor.Address()), S_OK);
  const WKSPoint targets[] = {{-1381.4375, 202.5625}, node, {-0.0625, -256.0625}, {0.75, -0.0625}, node, {-2178.0625, -0.0625}};
  ComPtr<IPoint> at = Point(0, 0);
  for (const WKSPoint& t : targets) {
    SCOPED_TRACE(::testing::Message() << "to " << t.X << " " << t.Y);
    VARIANT_BOOL moved = VARIANT_FALSE;
    ASSERT_EQ(cursor->MoveTo(Point(t.X, t.Y).Get(), &moved), S_OK);
    if (moved == VARIANT_FALSE) {
      ASSERT_EQ(cursor->FinishMoveTo(Point(t.X, t.Y).Get()), S_OK);
    }
    ASSERT_EQ(cursor->QueryLocation(at.Get()), S_OK);
  }
  // The last target lies on the circle, across from the node: the cursor reached it.
  EXPECT_NEAR(Coords(at.Get()).X, -2178.0625, 1e-6);
  EXPECT_NEAR(Coords(at.Get()).Y, -0.0625, 1e-6);
  EXPECT_FALSE(Vertices(cursor.Get()).empty());
}

TEST_F(SegmentGraphClient, RefusesWhatItCannotLoad) {
  ComPtr<ISegmentGraph> graph = New<ISegmentGraph>(CLSID_SegmentGraph);
  ComPtr<IPoint> p = Point(1, 1);
  ComPtr<IGeometry> g;
  ASSERT_EQ(p->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  ComPtr<IEnumGeometry> e = Bag({g.Get()});
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(graph->Load(e.Get(), VARIANT_FALSE, VARIANT_FALSE), VX_E_GRAPH_NO_SEGMENTS);
  ErrorRecordTaken r = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_ISegmentGraph));
  EXPECT_EQ(r.description, L"A geometry to load into the segment graph holds no segments.");

  ComPtr<ISegmentGraphCursor> cursor;
  EXPECT_EQ(graph->GetCursor(p.Get(), cursor.Address()), VX_E_GRAPH_NO_SEGMENTS);
  EXPECT_EQ(cursor.Get(), nullptr);

  // A coordinate that is not a number.
  ComPtr<IEnumGeometry> bad = Bag({Polyline({{0, 0}, {NAN, 1}, {2, 2}}).Get()});
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(graph->Load(bad.Get(), VARIANT_FALSE, VARIANT_FALSE), VX_E_PLANARIZE_FAILED);
  EXPECT_EQ(TakeErrorText(), L"The geometries could not be planarized into the segment graph.");
  EXPECT_EQ(graph->GetCursor(p.Get(), cursor.Address()), VX_E_GRAPH_NO_SEGMENTS);

  ComPtr<ISegmentGraphImpl> impl;
  ASSERT_EQ(graph->QueryInterface(IID_ISegmentGraphImpl, impl.VoidAddress()), S_OK);
  EXPECT_EQ(impl->LoadNonPlanarCurve(nullptr), E_POINTER);
  // Loading without planarizing refuses the same coordinate, and leaves the graph empty.
  ComPtr<IPolyline> badCurve = Polyline({{0, 0}, {NAN, 1}, {2, 2}});
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(impl->LoadNonPlanarCurve(badCurve.Get()), VX_E_PLANARIZE_FAILED);
  EXPECT_EQ(TakeErrorText(), L"The geometries could not be planarized into the segment graph.");
  EXPECT_EQ(graph->GetCursor(p.Get(), cursor.Address()), VX_E_GRAPH_NO_SEGMENTS);
}

TEST_F(SegmentGraphClient, NullArgumentsAreRefused) {
  ComPtr<ISegmentGraph> graph = Crossing();
  ComPtr<ISegmentGraphImpl> impl;
  ASSERT_EQ(graph->QueryInterface(IID_ISegmentGraphImpl, impl.VoidAddress()), S_OK);
  ComPtr<IPoint> p = Point(1, 0);
  ComPtr<ISegmentGraphCursor> cursor;
  ComPtr<IPoint> out;
  EXPECT_EQ(graph->Load(nullptr, VARIANT_FALSE, VARIANT_FALSE), E_POINTER);
  EXPECT_EQ(graph->GetCursor(nullptr, cursor.Address()), E_POINTER);
  EXPECT_EQ(graph->GetCursor(p.Get(), nullptr), E_POINTER);
  EXPECT_EQ(graph->get_Envelope(nullptr), E_POINTER);
  EXPECT_EQ(impl->get_ClosestEndPoint(nullptr, out.Address()), E_POINTER);
  EXPECT_EQ(impl->get_ClosestEndPoint(p.Get(), nullptr), E_POINTER);
  ASSERT_EQ(graph->GetCursor(p.Get(), cursor.Address()), S_OK);
  VARIANT_BOOL moved;
  EXPECT_EQ(cursor->MoveTo(nullptr, &moved), E_POINTER);
  EXPECT_EQ(cursor->MoveTo(p.Get(), nullptr), E_POINTER);
  EXPECT_EQ(cursor->FinishMoveTo(nullptr), E_POINTER);
  EXPECT_EQ(cursor->Reset(nullptr), E_POINTER);
  EXPECT_EQ(cursor->get_Location(nullptr), E_POINTER);
  EXPECT_EQ(cursor->QueryLocation(nullptr), E_POINTER);
  EXPECT_EQ(cursor->get_CurrentTrace(nullptr), E_POINTER);
}

TEST_F(SegmentGraphClient, CursorOfAnEmptiedOrReloadedGraphAnswersUnexpected) {
  ComPtr<ISegmentGraph> graph = Crossing();
  ComPtr<ISegmentGraphCursor> cursor;
  ASSERT_EQ(graph->GetCursor(Point(1, 0).Get(), cursor.Address()), S_OK);
  ASSERT_EQ(graph->SetEmpty(), S_OK);
  VARIANT_BOOL moved;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(cursor->MoveTo(Point(2, 0).Get(), &moved), E_UNEXPECTED);
  EXPECT_TRUE(IsEqualGUID(TakeErrorRecord().iid, IID_ISegmentGraphCursor));
  ComPtr<IPolyline> trace;
  EXPECT_EQ(cursor->get_CurrentTrace(trace.Address()), E_UNEXPECTED);
  ComPtr<IPoint> at;
  EXPECT_EQ(cursor->get_Location(at.Address()), E_UNEXPECTED);

  ComPtr<ISegmentGraph> other = Crossing();
  ComPtr<ISegmentGraphCursor> second;
  ASSERT_EQ(other->GetCursor(Point(1, 0).Get(), second.Address()), S_OK);
  ComPtr<IEnumGeometry> e = Bag({Polyline({{0, 0}, {1, 1}}).Get()});
  ASSERT_EQ(other->Load(e.Get(), VARIANT_FALSE, VARIANT_TRUE), S_OK);
  EXPECT_EQ(second->Reset(Point(0, 0).Get()), E_UNEXPECTED);
}

// A Bezier curve of one polyline lying on a line of another: the two are cut where the other
// starts and ends, and the stretch they share is one edge: three edges in a row, which a cursor
// walks edge by edge from the line's start to the curve's end.
TEST_F(SegmentGraphClient, LoadsABezierCurveLyingOnALineOfAnotherPolyline) {
  ComPtr<IBezierCurve2> curve = New<IBezierCurve2>(CLSID_BezierCurve);
  WKSPoint controls[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  ASSERT_EQ(curve->PutWKSCoords(controls), S_OK);
  ComPtr<ISegmentCollection> curved = New<ISegmentCollection>(CLSID_Polyline);
  ComPtr<ISegment> segment;
  ASSERT_EQ(curve->QueryInterface(IID_ISegment, segment.VoidAddress()), S_OK);
  ASSERT_EQ(curved->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> a;
  ASSERT_EQ(curved->QueryInterface(IID_IGeometry, a.VoidAddress()), S_OK);
  ComPtr<IPolyline> line = Polyline({{0, 0}, {3, 0}});

  ComPtr<ISegmentGraph> graph = New<ISegmentGraph>(CLSID_SegmentGraph);
  ComPtr<IEnumGeometry> e = Bag({a.Get(), line.Get()});
  ASSERT_EQ(graph->Load(e.Get(), VARIANT_FALSE, VARIANT_TRUE), S_OK);

  // Each step enters the next edge; the nodes between have two edges each.
  ComPtr<ISegmentGraphCursor> cursor;
  ASSERT_EQ(graph->GetCursor(Point(0.5, 0.1).Get(), cursor.Address()), S_OK);
  for (int step = 0; step < 2; ++step) {
    VARIANT_BOOL moved = VARIANT_FALSE;
    ASSERT_EQ(cursor->MoveTo(Point(3.5, 0).Get(), &moved), S_OK);
    EXPECT_EQ(moved, VARIANT_TRUE) << step;
  }
  const std::vector<WKSPoint> v = Vertices(cursor.Get());
  const double xs[] = {0.5, 1, 3, 3.5};
  ASSERT_EQ(v.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].X, xs[i], 1e-9) << i;
    EXPECT_NEAR(v[i].Y, 0, 1e-9) << i;
  }
}

TEST_F(SegmentGraphClient, ClosestEndPointIsAnOpenPolylinesNearestEnd) {
  ComPtr<ISegmentGraph> graph = New<ISegmentGraph>(CLSID_SegmentGraph);
  ComPtr<IEnumGeometry> e = Bag({Polyline({{0, 0}, {4, 0}, {4, 3}}).Get()});
  ASSERT_EQ(graph->Load(e.Get(), VARIANT_FALSE, VARIANT_FALSE), S_OK);
  ComPtr<ISegmentGraphImpl> impl;
  ASSERT_EQ(graph->QueryInterface(IID_ISegmentGraphImpl, impl.VoidAddress()), S_OK);
  ComPtr<IPoint> closest;
  ASSERT_EQ(impl->get_ClosestEndPoint(Point(-1, 1).Get(), closest.Address()), S_OK);
  ASSERT_NE(closest.Get(), nullptr);
  VARIANT_BOOL empty = VARIANT_TRUE;
  closest->get_IsEmpty(&empty);
  ASSERT_EQ(empty, VARIANT_FALSE);
  EXPECT_DOUBLE_EQ(Coords(closest.Get()).X, 0);
  EXPECT_DOUBLE_EQ(Coords(closest.Get()).Y, 0);

  // An empty point: no answer.
  ComPtr<IPoint> none = New<IPoint>(CLSID_Point);
  ComPtr<IPoint> result;
  ASSERT_EQ(impl->get_ClosestEndPoint(none.Get(), result.Address()), S_OK);
  EXPECT_EQ(result.Get(), nullptr);
}

}  // namespace

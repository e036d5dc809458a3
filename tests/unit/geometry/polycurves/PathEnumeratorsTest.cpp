// The path's vertex, segment and curve enumerators over paths and rings built from lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/PathEnumerators.h"
#include "geometry/polycurves/Ring.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

namespace {

using KOVA::EditEnumCurve;
using KOVA::PathBase;

// A path or ring held for one test, built from lines through the points.
template <class T>
struct HeldChain {
  // The holder owns the reference that creation gives, and the destructor gives it back. An
  // enumerator that must outlive the holder needs a reference of its own.
  T* p = new T(nullptr);
  // ms travels as a bare pointer with no count, so a caller supplies one M per point: five for the
  // closed square, four for ThreeTens(). The awareness argument has to name M as well, as the
  // tests that pass ms do.
  explicit HeldChain(std::vector<WKSPoint> pts, uint8_t awareness = 0, const double* ms = nullptr,
                     ISpatialReference* sr = nullptr) {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and a
    // constructor cannot hold one. A failed build is therefore recorded and the test body still
    // runs.
    EXPECT_EQ(p->BuildLines(static_cast<LONG>(pts.size()), pts.data(), nullptr, ms, nullptr, awareness, sr), S_OK);
  }
  // A copy would release the same reference a second time.
  HeldChain(const HeldChain&) = delete;
  HeldChain& operator=(const HeldChain&) = delete;
  ~HeldChain() {
    if (p) static_cast<IPath*>(static_cast<PathBase*>(p))->Release();
  }
  T* operator->() const { return p; }
};
using HeldPath = HeldChain<KOVA::Path>;
using HeldRing = HeldChain<KOVA::Ring>;

// The square ring (0,0) (0,10) (10,10) (10,0) and back: four segments, five vertices.
std::vector<WKSPoint> SquarePoints() { return {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}; }
// Three lines of length 10 along the X axis.
std::vector<WKSPoint> ThreeTens() { return {{0, 0}, {10, 0}, {20, 0}, {30, 0}}; }

// Vertex i of a chain as its segments hold it: i's from-point, the last the last to-point.
WKSPoint VertexAt(PathBase* path, LONG i) {
  // Made with new because it is reference counted: the Release below ends it, so it must not live
  // on the stack.
  KOVA::Point* q = new KOVA::Point(0, 0, nullptr);
  LONG n = path->SegmentCount();
  // A chain of n segments has n + 1 vertices, so index n has no segment that starts there and is
  // read from the end of segment n - 1. The chain needs at least one segment; for an empty one the
  // index would be -1, which ChainXs guards against.
  if (i < n)
    path->SegmentAt(i)->QueryFromPoint(q);
  else
    path->SegmentAt(n - 1)->QueryToPoint(q);
  WKSPoint w{};
  q->QueryCoords(&w.X, &w.Y);
  static_cast<IPoint*>(q)->Release();
  return w;
}

// The result code is not looked at, so a call that writes nothing reads as (0, 0). Tests should
// expect nonzero values where that matters.
std::pair<double, double> EndMs(PathBase* path, LONG segment) {
  double from = 0, to = 0;
  path->SegmentAt(segment)->QueryVertexAttributes(kovaAttrM, &from, &to);
  return {from, to};
}

// The caller owns the returned reference and releases it. A new enumerator stands on vertex 0, so
// a put_ call works without a SetAt or Next first.
IEnumVertex* Vertices(PathBase* path) {
  IEnumVertex* e = nullptr;
  EXPECT_EQ(path->get_EnumVertices(&e), S_OK);
  return e;
}

// ---- Vertices ----------------------------------------------------------------------------

TEST(PathEnumVertex, ARingOfFourSegmentsHasFiveVertices) {
  HeldRing ring(SquarePoints());
  IEnumVertex* e = Vertices(ring.p);
  std::vector<WKSPoint> seen;
  IPoint* previous = nullptr;
  IPoint* p = nullptr;
  LONG part = -1, vertex = -1;
  while (e->Next(&p, &part, &vertex) == S_OK) {
    EXPECT_EQ(part, 0);
    // seen holds the vertices delivered so far, so its size is the index the current one must
    // carry.
    EXPECT_EQ(vertex, static_cast<LONG>(seen.size()));
    EXPECT_NE(p, previous);  // each a new point
    WKSPoint w{};
    p->QueryCoords(&w.X, &w.Y);
    seen.push_back(w);
    // The earlier point is kept until the new one has been compared with it. Released sooner, its
    // memory could be reused for the next point, and two distinct points would then show the same
    // address.
    if (previous) previous->Release();
    previous = p;
  }
  if (previous) previous->Release();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[4].X, seen[0].X);
  EXPECT_EQ(seen[4].Y, seen[0].Y);
  EXPECT_EQ(seen[2].X, 10);
  // The last successful step left 4 here, so -1 proves that the failing call wrote the index.
  EXPECT_EQ(vertex, -1);
  VARIANT_BOOL last = VARIANT_FALSE;
  // Index 4 is the closing vertex, which has the coordinates of vertex 0 but its own place in the
  // part.
  e->SetAt(0, 4);
  EXPECT_EQ(e->IsLastInPart(&last), S_OK);
  e->Release();
}

// Writes X = 50 through the enumerator and reads the result back from the segments, not from the
// enumerator. Vertex 0 carries the closing vertex along, as the start of segment 0 and the end of
// segment 3. The expected table is not symmetric: writing vertex 4 moves the end of segment 3 and
// leaves vertex 0 where it was.
TEST(PathEnumVertex, MovingARingVertexMovesBothSegmentEnds) {
  struct Case {
    LONG vertex;
    std::vector<LONG> moved;  // vertices whose X becomes 50
  } cases[] = {{0, {0, 4}}, {4, {4}}, {2, {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertex);
    HeldRing ring(SquarePoints());
    double length = 0;
    ring->get_Length(&length);  // fills the cache
    IEnumVertex* e = Vertices(ring.p);
    ASSERT_EQ(e->SetAt(0, c.vertex), S_OK);
    ASSERT_EQ(e->put_X(50), S_OK);
    e->Release();
    for (LONG v = 0; v < 5; ++v) {
      bool moved = std::find(c.moved.begin(), c.moved.end(), v) != c.moved.end();
      // No corner of the square has X = 50 to begin with, so the equality tells moved vertices
      // from unmoved ones in both directions.
      EXPECT_EQ(VertexAt(ring.p, v).X == 50, moved) << "vertex " << v;
    }
    double after = 0;
    ring->get_Length(&after);
    // The square measures 40. With vertex 4 at (50, 0) the last side grows from 10 to 40 and the
    // total becomes 70; the other two cases come to about 111.
    EXPECT_GT(after, length);  // the cached length went with the move
  }
}

TEST(PathEnumVertex, PathWritesInvalidateTheEnvelope) {
  HeldPath path(ThreeTens());
  IEnvelope* env = nullptr;
  // Asking for the envelope before the write gives the path a computed result, which the later
  // query must not hand back unchanged.
  path->get_Envelope(&env);
  double before = -1, after = -1;
  env->get_YMax(&before);
  IEnumVertex* e = Vertices(path.p);
  e->SetAt(0, 3);
  ASSERT_EQ(e->put_Y(7), S_OK);
  path->QueryEnvelope(env);
  env->get_YMax(&after);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 7);
  // Vertex 3 is the free end of the last line. The start of that line, shared with segment 1, must
  // keep its Y.
  EXPECT_EQ(VertexAt(path.p, 2).Y, 0);
  env->Release();
  e->Release();
}

// Unlike a coordinate, an M written at vertex 0 of a ring does not reach the closing vertex, so
// the two may carry different values at one place. At an inner vertex the write reaches both
// segments that meet there.
TEST(PathEnumVertex, AttributeWritesStayAtTheirSegmentEnds) {
  const double ms[] = {0, 1, 2, 3, 4};
  HeldRing ring(SquarePoints(), kovaAttrM, ms);
  IEnumVertex* e = Vertices(ring.p);
  ASSERT_EQ(e->put_M(100), S_OK);  // vertex 0: not the closing vertex
  EXPECT_EQ(EndMs(ring.p, 0).first, 100);
  EXPECT_EQ(EndMs(ring.p, 3).second, 4);
  // Vertex 2 is the end of segment 1 and the start of segment 2, hence the two values of 200. The
  // start of segment 1 is vertex 1 and keeps its M of 1.
  e->SetAt(0, 2);
  ASSERT_EQ(e->put_M(200), S_OK);
  EXPECT_EQ(EndMs(ring.p, 1).second, 200);
  EXPECT_EQ(EndMs(ring.p, 2).first, 200);
  EXPECT_EQ(EndMs(ring.p, 1).first, 1);
  e->Release();
}

// The two paths differ in the awareness argument alone. The refused write must also leave an error
// description, not just a code.
TEST(PathEnumVertex, AttributeWritesNeedTheAttributeRecord) {
  HeldPath plain(ThreeTens());
  HeldPath aware(ThreeTens(), 0xD0);
  IEnumVertex* e = Vertices(plain.p);
  IEnumVertex* a = Vertices(aware.p);
  EXPECT_EQ(e->put_Z(1), VX_E_NOT_Z_AWARE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(e->put_M(1), VX_E_NOT_M_AWARE);
  EXPECT_EQ(e->put_ID(1), VX_E_NOT_ID_AWARE);
  EXPECT_EQ(a->put_Z(1), S_OK);
  EXPECT_EQ(a->put_M(1), S_OK);
  EXPECT_EQ(a->put_ID(1), S_OK);
  double from = 0, to = 0;
  // The identifier is an integer on the way in but comes back through the same pair of doubles as
  // the other attributes.
  aware->SegmentAt(0)->QueryVertexAttributes(kovaAttrPointID, &from, &to);
  EXPECT_EQ(from, 1);
  e->Release();
  a->Release();
}

// With one point there is no segment to hold the vertex, so the path keeps it itself and
// OnePointVertex() reads it. After Next the enumerator stands on the vertex it delivered, so put_Y
// changes that one; the next call runs off the end and leaves nothing to write to.
TEST(PathEnumVertex, AOnePointPathWritesItsPoint) {
  HeldPath path({{3, 4}});
  ASSERT_TRUE(path->IsOnePoint());
  IEnumVertex* e = Vertices(path.p);
  IPoint* p = nullptr;
  ASSERT_EQ(e->Next(&p, nullptr, nullptr), S_OK);
  double x = 0, y = 0;
  p->QueryCoords(&x, &y);
  EXPECT_EQ(x, 3);
  p->Release();
  ASSERT_EQ(e->put_Y(9), S_OK);
  path->OnePointVertex().QueryCoords(&x, &y);
  EXPECT_EQ(y, 9);
  EXPECT_EQ(e->Next(&p, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(e->put_Y(11), VX_E_INDEX_OUT_OF_RANGE);  // off the vertex: nothing changes
  path->OnePointVertex().QueryCoords(&x, &y);
  EXPECT_EQ(y, 9);
  e->Release();
}

// HeldPath is not used because the test has to drop the path's reference midway. From there the
// enumerator is what keeps the path, and once that is released too, the clone alone must do so.
TEST(PathEnumVertex, TheEnumeratorKeepsItsPathAlive) {
  auto* path = new KOVA::Path(nullptr);
  std::vector<WKSPoint> pts = ThreeTens();
  path->BuildLines(4, pts.data(), nullptr, nullptr, nullptr, 0, nullptr);
  IEnumVertex* e = Vertices(path);
  static_cast<IPath*>(path)->Release();
  IEnumVertex* c = nullptr;
  ASSERT_EQ(e->Clone(&c), S_OK);
  e->Release();
  EXPECT_EQ(c->SetAt(0, 3), S_OK);
  EXPECT_EQ(c->put_X(31), S_OK);
  c->Release();
}

TEST(PathEnumVertex, AnEmptyPathHasNoVertices) {
  HeldPath path({});
  IEnumVertex* e = Vertices(path.p);
  IPoint* p = nullptr;
  // Starts at 0 so that the -1 expected below can only come from the call.
  LONG vertex = 0;
  EXPECT_EQ(e->Next(&p, nullptr, &vertex), S_FALSE);
  EXPECT_EQ(vertex, -1);
  EXPECT_EQ(e->Reset(), S_FALSE);
  e->Release();
  EXPECT_EQ(path->get_EnumVertices(nullptr), E_POINTER);
}

// ---- Segments ----------------------------------------------------------------------------

struct SegmentStep {
  enum Op { Next, Previous, NextInPart, Reset, ResetToEnd, SetAt, Skip } op;
  // The target index for SetAt and the signed number of segments for Skip; the other operations
  // ignore it.
  LONG argument;
  HRESULT hr;
  LONG delivered;  // the segment index delivered; -1 for none
};

TEST(PathEnumSegment, WalksBothWaysFromEitherEnd) {
  HeldPath path(ThreeTens());
  IEnumSegment* e = nullptr;
  ASSERT_EQ(path->get_EnumSegments(&e), S_OK);
  using S = SegmentStep;
  // One enumerator runs the whole script, so a row depends on those before it. Next and Previous
  // step from the segment last delivered, but after SetAt(1) either of them delivers segment 1
  // itself. Moves out of range return S_FALSE and still take effect: SetAt(-1) leaves Next to give
  // 0, SetAt(5) leaves it nothing. Skip(-2) from past the end, 3, comes to 1, so Next gives 2.
  const SegmentStep script[] = {
      {S::Next, 0, S_OK, 0},        {S::Next, 0, S_OK, 1},        {S::Next, 0, S_OK, 2},
      {S::Next, 0, S_FALSE, -1},    {S::Previous, 0, S_OK, 2},    {S::Reset, 0, S_OK, -1},
      {S::Previous, 0, S_FALSE, -1}, {S::Next, 0, S_OK, 0},       {S::ResetToEnd, 0, S_OK, -1},
      {S::Next, 0, S_FALSE, -1},    {S::SetAt, 1, S_OK, -1},      {S::Next, 0, S_OK, 1},
      {S::Next, 0, S_OK, 2},        {S::NextInPart, 0, S_OK, 0},  {S::SetAt, 1, S_OK, -1},
      {S::Previous, 0, S_OK, 1},    {S::SetAt, -1, S_FALSE, -1},  {S::Next, 0, S_OK, 0},
      {S::Skip, 0, S_OK, -1},       {S::Next, 0, S_OK, 1},        {S::SetAt, 5, S_FALSE, -1},
      {S::Next, 0, S_FALSE, -1},    {S::Skip, -2, S_OK, -1},      {S::Next, 0, S_OK, 2},
      {S::Skip, -5, S_FALSE, -1},   {S::Next, 0, S_OK, 0},        {S::Skip, 7, S_FALSE, -1},
  };
  int line = 0;
  for (const SegmentStep& s : script) {
    // A pointer that is neither null nor real, and indexes no call returns, show whether the
    // outputs were written at all. A failed step must replace the pointer with null.
    ISegment* seg = reinterpret_cast<ISegment*>(0x1);
    LONG part = -7, index = -7;
    HRESULT hr = S_OK;
    switch (s.op) {
      case S::Next: hr = e->Next(&seg, &part, &index); break;
      case S::Previous: hr = e->Previous(&seg, &part, &index); break;
      // This call reports no part, so the expected 0 is filled in for the shared check below.
      case S::NextInPart: hr = e->NextInPart(&seg, &index), part = 0; break;
      case S::Reset: hr = e->Reset(); break;
      case S::ResetToEnd: hr = e->ResetToEnd(); break;
      case S::SetAt: hr = e->SetAt(0, s.argument); break;
      case S::Skip: hr = e->Skip(s.argument); break;
    }
    EXPECT_EQ(hr, s.hr) << "step " << line;
    bool steps = s.op == S::Next || s.op == S::Previous || s.op == S::NextInPart;
    if (steps && s.delivered >= 0) {
      EXPECT_EQ(seg, path->SegmentAt(s.delivered)) << "step " << line;  // the path's own
      EXPECT_EQ(index, s.delivered) << "step " << line;
      EXPECT_EQ(part, 0) << "step " << line;
      if (seg) seg->Release();
    } else if (steps) {
      EXPECT_EQ(seg, nullptr) << "step " << line;
      // A failed segment step reports index 0, where the vertex enumerator reports -1, so the
      // index alone cannot tell failure from segment 0.
      EXPECT_EQ(index, 0) << "step " << line;
    }
    ++line;
  }
  e->Release();
}

TEST(PathEnumSegment, TheRecordFormMarksTheLastSegment) {
  HeldPath path(ThreeTens());
  IEnumSegment* e = nullptr;
  path->get_EnumSegments(&e);
  for (LONG i = 0; i < 3; ++i) {
    _kovaSegmentInfo info{};
    ASSERT_EQ(e->NextEx(&info), S_OK);
    EXPECT_EQ(info.partIndex, 0);
    EXPECT_EQ(info.segmentIndex, i);
    // With a single part the index within the part and the index over the whole geometry coincide.
    EXPECT_EQ(info.absSegmentIndex, i);
    EXPECT_EQ(info.lastInPart, i == 2 ? 1 : 0);
    EXPECT_EQ(info.segment, path->SegmentAt(i));
    VARIANT_BOOL last = VARIANT_FALSE;
    EXPECT_EQ(e->IsLastInPart(&last), i == 2 ? S_OK : S_FALSE);
    info.segment->Release();
  }
  // Filled with junk so that the cleared fields after the failure are known to be the call's work.
  _kovaSegmentInfo info{7, 7, 7, 7, reinterpret_cast<ISegment*>(0x1)};
  EXPECT_EQ(e->NextEx(&info), S_FALSE);
  EXPECT_EQ(info.segment, nullptr);
  EXPECT_EQ(info.segmentIndex, 0);
  EXPECT_EQ(e->NextInPartEx(&info), S_FALSE);  // only the last segment wraps, not past the end
  EXPECT_EQ(info.segment, nullptr);
  VARIANT_BOOL recycling = VARIANT_TRUE;
  // The answer comes twice, as the result code and in the out value, and both must say no.
  EXPECT_EQ(e->get_IsRecycling(&recycling), S_FALSE);
  EXPECT_EQ(recycling, VARIANT_FALSE);
  EXPECT_EQ(e->NextEx(nullptr), E_POINTER);
  EXPECT_EQ(e->Next(nullptr, nullptr, nullptr), E_POINTER);
  e->Release();
}

// After two steps the original stands on segment 1. The clone goes on to 2, and the original must
// still step back to 0; with a shared position it would deliver 1.
TEST(PathEnumSegment, ClonesMoveIndependently) {
  HeldPath path(ThreeTens());
  IEnumSegment* e = nullptr;
  path->get_EnumSegments(&e);
  ISegment* s = nullptr;
  e->Next(&s, nullptr, nullptr), s->Release();
  e->Next(&s, nullptr, nullptr), s->Release();
  IEnumSegment* c = nullptr;
  ASSERT_EQ(e->Clone(&c), S_OK);
  LONG index = -1;
  ASSERT_EQ(c->Next(&s, nullptr, &index), S_OK);
  s->Release();
  EXPECT_EQ(index, 2);
  ASSERT_EQ(e->Previous(&s, nullptr, &index), S_OK);
  s->Release();
  EXPECT_EQ(index, 0);
  c->Release();
  e->Release();
}

TEST(PathEnumSegment, AnEmptyPathHasNoSegments) {
  HeldPath path({});
  IEnumSegment* e = nullptr;
  path->get_EnumSegments(&e);
  ISegment* s = reinterpret_cast<ISegment*>(0x1);
  EXPECT_EQ(e->Next(&s, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(e->NextInPart(&s, nullptr), S_FALSE);
  VARIANT_BOOL last = VARIANT_TRUE;
  EXPECT_EQ(e->IsLastInPart(&last), S_FALSE);
  EXPECT_EQ(last, VARIANT_FALSE);
  e->Release();
}

// ---- The curve cursor --------------------------------------------------------------------

IEnumCurve2* Cursor(PathBase* path) {
  IEnumCurve* c = nullptr;
  EXPECT_EQ(path->get_EnumCurve(&c), S_OK);
  IEnumCurve2* c2 = nullptr;
  // The query adds a reference of its own, so the first pointer is released and the caller owns
  // just the one returned.
  c->QueryInterface(IID_IEnumCurve2, reinterpret_cast<void**>(&c2));
  c->Release();
  return c2;
}

struct CursorState {
  // The distance from the start of the path, and the distance from the start of segment index. At
  // 15 along three tens that is 15 and 5, with index 1.
  double curve, segment;
  LONG index;
  kovaCurveIteratorEnum reason;
};

CursorState StateOf(IEnumCurve* c) {
  CursorState s{};
  c->get_CurveDistance(&s.curve);
  c->get_SegmentDistance(&s.segment);
  c->get_SegmentIndex(&s.index);
  c->get_StopReason(&s.reason);
  return s;
}

TEST(PathEnumCurve, MovesByDistanceAndSnapsToSegmentEnds) {
  HeldPath path(ThreeTens());
  IEnumCurve2* c = Cursor(path.p);
  EXPECT_DOUBLE_EQ(static_cast<EditEnumCurve*>(c)->Tolerance(), 3e-9);
  // Targets are distances from the start of the path, not steps: 15 and then 20 ends at 20. Each
  // move begins where the one before stopped, which is how the backward moves are reached. A
  // target on a joint belongs to the segment that ends there, so 20 reads as 10 along segment 1.
  struct Move {
    double to;
    HRESULT hr;
    CursorState expected;
  } moves[] = {
      {15, S_OK, {15, 5, 1, kovaCurveIteratorNoStop}},
      {20, S_OK, {20, 10, 1, kovaCurveIteratorNoStop}},
      {35, S_OK, {30, 10, 2, kovaCurveIteratorNoStop}},   // clamped to the length
      {5, S_OK, {5, 5, 0, kovaCurveIteratorNoStop}},      // back over two segments
      {25, S_OK, {25, 5, 2, kovaCurveIteratorNoStop}},
      {-5, S_OK, {0, 0, 0, kovaCurveIteratorNoStop}},
      {10 - 1e-9, S_OK, {10, 10, 0, kovaCurveIteratorNoStop}},  // within T of the segment end
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.to);
    EXPECT_EQ(c->Next(m.to), m.hr);
    CursorState s = StateOf(c);
    EXPECT_DOUBLE_EQ(s.curve, m.expected.curve);
    EXPECT_DOUBLE_EQ(s.segment, m.expected.segment);
    EXPECT_EQ(s.index, m.expected.index);
    EXPECT_EQ(s.reason, m.expected.reason);
  }
  ASSERT_EQ(c->Next(15), S_OK);
  // The move of 2e-9 is under the tolerance of 3e-9, so the exact comparison below must find the
  // old 15.
  ASSERT_EQ(c->Next(15 + 2e-9), S_OK);  // within T: nothing moves
  EXPECT_EQ(StateOf(c).curve, 15);
  EXPECT_EQ(c->Next(NAN), E_INVALIDARG);
  ISegment* s = nullptr;
  ASSERT_EQ(c->get_Segment(&s), S_OK);
  EXPECT_EQ(s, path->SegmentAt(1));
  s->Release();
  c->Release();
}

// Three tolerances are in play: the thread's 0.5, the spatial reference's 1e-12 and the 3e-9 this
// path has without a reference. The cursor must take the second and leave the thread's as it found
// it.
TEST(PathEnumCurve, TakesTheSpatialReferencesToleranceAndRestoresTheThreads) {
  auto* sr = new FakeSpatialReference;
  sr->xyTolerance = 1e-12;
  HeldPath path(ThreeTens(), 0, nullptr, sr);
  ThreadGlobals* g = GetGlobals();
  g->xyTolerance = 0.5;
  g->xyToleranceSet = true;
  IEnumCurve2* c = Cursor(path.p);
  EXPECT_EQ(g->xyTolerance, 0.5);
  EXPECT_TRUE(g->xyToleranceSet);
  // Clears the thread's values, which would otherwise reach later tests on this thread.
  g->xyTolerance = NAN;
  g->xyToleranceSet = false;
  EXPECT_EQ(static_cast<EditEnumCurve*>(c)->Tolerance(), 1e-12);
  c->Next(15);
  // A step of 1e-10 would be swallowed by a tolerance of 3e-9 or 0.5, so the move shows which
  // tolerance is in use.
  c->Next(15 + 1e-10);  // more than T: it moves
  EXPECT_EQ(StateOf(c).curve, 15 + 1e-10);
  c->Release();
  static_cast<ISpatialReference2*>(sr)->Release();
}

TEST(PathEnumCurve, MakingTheCursorLeavesTheThreadsAttributeTolerances) {
  auto* sr = new FakeSpatialReference;
  sr->zTolerance = 0.001;
  sr->mTolerance = 0.002;
  HeldPath path(ThreeTens(), kovaAttrZ | kovaAttrM, nullptr, sr);
  ThreadGlobals* g = GetGlobals();
  g->zTolerance = 0.25;
  // The mask names Z alone. Taking over the reference's Z and M tolerances would change both the
  // mask and the 0.25, so the two checks below cover either slip.
  g->attributeToleranceMask = kovaAttrZ;
  IEnumCurve2* c = Cursor(path.p);
  EXPECT_EQ(g->zTolerance, 0.25);
  EXPECT_EQ(g->attributeToleranceMask, static_cast<ULONG>(kovaAttrZ));
  g->attributeToleranceMask = 0;
  g->zTolerance = 0;
  c->Release();
  static_cast<ISpatialReference2*>(sr)->Release();
}

// A curve shorter than the length read at the start runs out of segments: the cursor ends on
// the last segment's end, and a step back starts from that segment.
TEST(PathEnumCurve, RunningOutEndsOnTheLastSegment) {
  HeldPath path(ThreeTens());
  IEnumCurve2* c = Cursor(path.p);
  IPoint* end = static_cast<IPoint*>(new KOVA::Point(25, 0, nullptr));
  // The segment is shortened behind the cursor's back: it has already read a length of 30, while
  // the lines now add up to 10 + 10 + 5 = 25. A target of 30 thus passes the clamp and runs out of
  // segments.
  path->SegmentAt(2)->put_ToPoint(end);
  EXPECT_EQ(c->Next(30), S_FALSE);
  CursorState s = StateOf(c);
  EXPECT_EQ(s.reason, kovaCurveIteratorRanOut);
  EXPECT_DOUBLE_EQ(s.curve, 25);
  EXPECT_DOUBLE_EQ(s.segment, 5);
  EXPECT_EQ(s.index, 2);
  ASSERT_EQ(c->QueryPoint(40, VARIANT_FALSE, end), S_OK);
  double x = 0, y = 0;
  end->QueryCoords(&x, &y);
  EXPECT_DOUBLE_EQ(x, 25);
  // From 25 the way back to 15 leaves the 5 units of segment 2 and goes 5 into segment 1, so the
  // distances must have been corrected to the true end.
  ASSERT_EQ(c->Next(15), S_OK);
  s = StateOf(c);
  EXPECT_DOUBLE_EQ(s.curve, 15);
  EXPECT_DOUBLE_EQ(s.segment, 5);
  EXPECT_EQ(s.index, 1);
  end->Release();
  c->Release();
}

TEST(PathEnumCurve, QueryPointByRatio) {
  HeldPath path(ThreeTens());
  IEnumCurve2* c = Cursor(path.p);
  IPoint* p = static_cast<IPoint*>(new KOVA::Point(0, 0, nullptr));
  // Half of the length 30 is 15.
  ASSERT_EQ(c->QueryPoint(0.5, VARIANT_TRUE, p), S_OK);
  double x = 0, y = 0;
  p->QueryCoords(&x, &y);
  EXPECT_DOUBLE_EQ(x, 15);
  EXPECT_EQ(c->QueryPoint(NAN, VARIANT_FALSE, p), E_INVALIDARG);
  // On a bad distance the caller's point is emptied, so it cannot be mistaken for the earlier
  // answer.
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  p->Release();
  c->Release();
}

// A sub-curve's chain: its vertices' X and the number of segments.
std::vector<double> ChainXs(ICurve* curve) {
  ISegmentCollection* sc = nullptr;
  curve->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&sc));
  // The downcast holds because the sub-curve is one of the library's own paths. It adds no
  // reference, so path is good until sc is released.
  auto* path = static_cast<PathBase*>(sc);
  std::vector<double> xs;
  // The second condition stops the loop for an empty path, where i = 0 would pass the first one
  // and VertexAt would have no segment to read.
  for (LONG i = 0; i <= path->SegmentCount() && path->SegmentCount(); ++i) xs.push_back(VertexAt(path, i).X);
  sc->Release();
  return xs;
}

TEST(PathEnumCurve, SubcurvesCutTheEndsAndCopyTheMiddle) {
  HeldPath path(ThreeTens());
  // From 5 to 15 the second half of segment 0 and the first half of segment 1 are cut, giving 5,
  // 10, 15. From 12 to 18 both cuts fall in segment 1 and leave one piece. Equal ends give an
  // empty path and S_OK, not an error.
  struct Case {
    double from, to;
    VARIANT_BOOL ratio;
    std::vector<double> xs;
  } cases[] = {
      {5, 15, VARIANT_FALSE, {5, 10, 15}},
      {25, 5, VARIANT_FALSE, {25, 20, 10, 5}},  // reversed
      {0, 1, VARIANT_TRUE, {0, 10, 20, 30}},
      {12, 18, VARIANT_FALSE, {12, 18}},
      {7, 7, VARIANT_FALSE, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    IEnumCurve2* c = Cursor(path.p);
    ICurve* sub = nullptr;
    ASSERT_EQ(c->GetSubcurve(k.from, k.to, k.ratio, &sub), S_OK);
    std::vector<double> xs = ChainXs(sub);
    ASSERT_EQ(xs.size(), k.xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i], k.xs[i]) << i;
    kovaGeometryType type = kovaGeometryNull;
    sub->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPath);
    if (!xs.empty()) {
      ISegmentCollection* sc = nullptr;
      sub->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&sc));
      ISegment* first = nullptr;
      sc->get_Segment(0, &first);
      // The 0 to 1 ratio case is the telling one: its first piece covers all of segment 0, where
      // handing out the original would be possible.
      EXPECT_NE(first, path->SegmentAt(0));  // copies, never the path's own
      first->Release();
      sc->Release();
    }
    sub->Release();
    c->Release();
  }
}

TEST(PathEnumCurve, SubcurvesCarryAwarenessAndSpatialReference) {
  auto* sr = new FakeSpatialReference;
  // M equals X at every vertex, so the M at a cut can be read off its position: the cut at 5 lies
  // halfway along segment 0 and must get 5, the one at 25 must get 25. The result has three
  // pieces, which makes index 2 the last.
  const double ms[] = {0, 10, 20, 30};
  HeldPath path(ThreeTens(), kovaAttrM, ms, sr);
  IEnumCurve2* c = Cursor(path.p);
  ICurve* sub = nullptr;
  ASSERT_EQ(c->GetSubcurve(5, 25, VARIANT_FALSE, &sub), S_OK);
  ISegmentCollection* sc = nullptr;
  sub->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&sc));
  auto* made = static_cast<PathBase*>(sc);
  EXPECT_EQ(made->Awareness(), kovaAttrM);
  EXPECT_EQ(made->SpatialReference(), static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(sr)));
  EXPECT_DOUBLE_EQ(EndMs(made, 0).first, 5);
  EXPECT_DOUBLE_EQ(EndMs(made, 2).second, 25);
  sc->Release();
  sub->Release();
  c->Release();
  static_cast<ISpatialReference2*>(sr)->Release();
}

// 250 unit lines cut at 0.5 and 249.5 leave two halves and 248 whole segments, so 250 pieces and
// 251 vertices. Just the first and last vertices are off the whole numbers, hence xs[137] is 137.
TEST(PathEnumCurve, ALongSubpathArrivesWhole) {
  std::vector<WKSPoint> pts;
  for (int i = 0; i <= 250; ++i) pts.push_back({static_cast<double>(i), 0});
  HeldPath path(pts);
  IEnumCurve2* c = Cursor(path.p);
  ICurve* sub = nullptr;
  ASSERT_EQ(c->GetSubcurve(0.5, 249.5, VARIANT_FALSE, &sub), S_OK);
  std::vector<double> xs = ChainXs(sub);
  ASSERT_EQ(xs.size(), 251u);
  EXPECT_DOUBLE_EQ(xs.front(), 0.5);
  EXPECT_DOUBLE_EQ(xs[137], 137);
  EXPECT_DOUBLE_EQ(xs.back(), 249.5);
  double length = 0;
  sub->get_Length(&length);
  EXPECT_DOUBLE_EQ(length, 249);
  sub->Release();
  c->Release();
}

// The target is a ring, itself a chain of segments, and must still be refused, with its four
// segments left in place.
TEST(PathEnumCurve, QuerySubcurveRefusesAnythingButAPath) {
  HeldPath path(ThreeTens());
  HeldRing ring(SquarePoints());
  IEnumCurve2* c = Cursor(path.p);
  EXPECT_EQ(c->QuerySubcurve(5, 15, VARIANT_FALSE, static_cast<IRing2*>(ring.p)), VX_E_BAD_VALUE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(ring->SegmentCount(), 4);  // untouched
  EXPECT_EQ(c->QuerySubcurve(5, 15, VARIANT_FALSE, nullptr), E_POINTER);
  EXPECT_EQ(c->GetSubcurve(5, 15, VARIANT_FALSE, nullptr), E_POINTER);
  c->Release();
}

TEST(PathEnumCurve, ClonesMoveIndependently) {
  HeldPath path(ThreeTens());
  IEnumCurve2* c = Cursor(path.p);
  c->Next(15);
  IEnumCurve* k = nullptr;
  ASSERT_EQ(c->Clone(&k), S_OK);
  EXPECT_EQ(StateOf(k).curve, 15);
  k->Next(28);
  EXPECT_EQ(StateOf(k).index, 2);
  // The original steps back from where it stood, not from where the clone went.
  ASSERT_EQ(c->Next(5), S_OK);
  CursorState s = StateOf(c);
  EXPECT_DOUBLE_EQ(s.curve, 5);
  EXPECT_EQ(s.index, 0);
  // The clone walks back from 28 over segments 2 and 1 by its own record of the way, after the
  // original has already moved elsewhere.
  k->Next(1);
  EXPECT_EQ(StateOf(k).index, 0);
  k->Release();
  c->Release();
}

TEST(PathEnumCurve, AnEmptyPathHasNothingToWalk) {
  HeldPath path({});
  IEnumCurve2* c = Cursor(path.p);
  // The length is 0, so the target is clamped to 0 and the move succeeds, just as 35 is clamped to
  // 30 on the longer path.
  EXPECT_EQ(c->Next(5), S_OK);
  EXPECT_EQ(StateOf(c).curve, 0);
  ISegment* s = reinterpret_cast<ISegment*>(0x1);
  EXPECT_EQ(c->get_Segment(&s), S_FALSE);
  EXPECT_EQ(s, nullptr);
  // Starts with real coordinates so that emptiness afterwards is the query's doing.
  IPoint* p = static_cast<IPoint*>(new KOVA::Point(1, 1, nullptr));
  EXPECT_EQ(c->QueryPoint(0, VARIANT_FALSE, p), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  p->Release();
  ICurve* sub = nullptr;
  ASSERT_EQ(c->GetSubcurve(0, 1, VARIANT_TRUE, &sub), S_OK);
  sub->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  sub->Release();
  c->Release();
}

}  // namespace

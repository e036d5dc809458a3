// The path's moves and transformations in 2D and 3D, the arithmetic on vertex attributes and
// the rigid stretch, against hand-computed vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "support/ScaleTransformation.h"
#include "support/ShiftTransformation3D.h"
#include "unit/geometry/polycurves/PathTransformFixture.h"
#include "vexa/circulararc.h"

using KOVA::GetGlobals;

using vxtest::HeldTransformPath;
using vxtest::TransformPath;
using vxtest::TransformRing;
using vxtest::TransformVertex;
using vxtest::VerticesOf;

namespace {

// NaN marks a missing Z or M in the tables below. It is unequal to itself, so an expected NaN has
// to be checked with std::isnan and not with EXPECT_EQ.
const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);
using HeldPath = HeldTransformPath<TransformPath>;
using HeldRing = HeldTransformPath<TransformRing>;

void ExpectXY(const std::vector<TransformVertex>& got, const std::vector<WKSPoint>& want, double eps = 1e-12) {
  // A failed ASSERT leaves only this helper, not the calling test. It keeps the loop below from
  // indexing past the end of a shorter result.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].X, eps) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].Y, eps) << "vertex " << i;
  }
}

// A point on the caller's stack (no outer object, destroyed directly).
struct StackPoint {
  KOVA::Point point{static_cast<IUnknown*>(nullptr)};
  StackPoint(double x, double y) { point.PutCoords(x, y); }
  StackPoint(double x, double y, double z) : StackPoint(x, y) {
    point.put_ZAware(VARIANT_TRUE);
    point.put_Z(z);
  }
  // With this overload, &origin yields the IPoint that the path's methods take, not the address of
  // the StackPoint. No reference is handed over: the point lives and dies with the enclosing
  // scope.
  IPoint* operator&() { return &point; }
};

// The arc about center from `from` to `to`, turning counter-clockwise; one reference.
ISegment* NewArc(WKSPoint center, WKSPoint from, WKSPoint to) {
  // The reference made here is the one that Append releases once the path has taken the segment,
  // so a caller passes the result straight on and does not release it again.
  return static_cast<ISegment*>(new KOVA::Arc(center, from, to, true, nullptr));
}

// ---- 2D ------------------------------------------------------------------------------------

TEST(PathTransformMove, MovesSegmentsAndKeepsTheCachesValid) {
  HeldPath path({{0, 0}, {3, 4}, {3, 8}});
  double length = 0;
  // The length and the envelope are both asked for before the move. Otherwise there would be no
  // cached values for Move to keep, and the flag checks below would not show what it does with
  // them.
  ASSERT_EQ(path->get_Length(&length), S_OK);
  WKSEnvelope box{};
  path->UpdateEnvelope();
  ASSERT_EQ(path->Move(10, -1), S_OK);
  ExpectXY(VerticesOf(path.p), {{10, -1}, {13, 3}, {13, 7}});
  // The cached envelope moved with the path and is still valid; the length did not change.
  EXPECT_TRUE(path->Flags() & KOVA::PathBase::c_EnvelopeValid);
  EXPECT_TRUE(path->Flags() & KOVA::PathBase::c_LengthValid);
  box = path->CachedEnvelope();
  // The box before the move is (0, 0) to (3, 8), and adding (10, -1) gives (10, -1) to (13, 7).
  // Values this small are exact in a double, so the comparison needs no tolerance.
  EXPECT_EQ(box.XMin, 10);
  EXPECT_EQ(box.YMin, -1);
  EXPECT_EQ(box.XMax, 13);
  EXPECT_EQ(box.YMax, 7);
  ASSERT_EQ(path->get_Length(&length), S_OK);
  // The two sides measure 5 (from 3 and 4) and 4.
  EXPECT_EQ(length, 9);
}

// Records change where they are and a segment a caller holds changes with them: the slot keeps
// the caller's object, which sees every in-place operation, and the records read back the same.
TEST(PathTransformMove, RecordsAndAHeldSegmentChangeAlike) {
  HeldPath path({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ISegment* held = nullptr;
  // Asking for segment 1 makes its slot hold an object, while the other two slots stay records.
  // From here on each operation has to reach both forms.
  ASSERT_EQ(path->get_Segment(1, &held), S_OK);
  ASSERT_EQ(path->Move(10, 20), S_OK);
  vxtest::ScaleTransformation twice(2, 3);
  ASSERT_EQ(path->Transform(kovaTransformForward, &twice), S_OK);
  // Not ID aware: the IDs it is given are kept all the same, on records and objects alike.
  ASSERT_EQ(path->OffsetVertexAttributes(kovaAttrPointID, 7), S_OK);
  ASSERT_EQ(path->MultiplyVertexAttributes(kovaAttrPointID, 3), S_OK);
  // This count has to come before VerticesOf at the end of the test, which asks for a segment
  // object at every slot.
  EXPECT_EQ(path->Store().Specials().size(), 1u) << "only the held slot holds an object";
  WKSPoint from{}, to{};
  held->QueryWKSFromPoint(&from);
  held->QueryWKSToPoint(&to);
  // Vertex 1 goes from (1, 0) to (11, 20) by the move and to (22, 60) by the factors 2 and 3.
  // Vertex 2 goes from (1, 1) to (11, 21) and then to (22, 63).
  EXPECT_EQ(from.X, 22);
  EXPECT_EQ(from.Y, 60);
  EXPECT_EQ(to.X, 22);
  EXPECT_EQ(to.Y, 63);
  double idFrom = 0, idTo = 0;
  held->QueryVertexAttributes(kovaAttrPointID, &idFrom, &idTo);
  // The ID is (0 + 7) * 3 = 21: on a path built without IDs the offset counts from 0.
  EXPECT_EQ(idFrom, 21);
  EXPECT_EQ(idTo, 21);
  WKSPoint points[4];
  // The points are read in one call, without going through SegmentAt, so the three slots that make
  // up the open path are compared by way of the store as it stands.
  ASSERT_EQ(path->QueryWKSPoints(0, 4, points), S_OK);
  const WKSPoint want[4] = {{20, 60}, {22, 60}, {22, 63}, {20, 63}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].X, want[i].X) << i;
    EXPECT_EQ(points[i].Y, want[i].Y) << i;
  }
  for (const TransformVertex& v : VerticesOf(path.p)) EXPECT_EQ(v.id, 21);
  held->Release();
}

TEST(PathTransformMove, OnePointPathMovesItsVertexAndEnvelope) {
  HeldPath path({{2, 3}});
  ASSERT_TRUE(path->IsOnePoint());
  // The envelope is computed first so that there is a cached box for Move to shift along with the
  // vertex.
  path->UpdateEnvelope();
  ASSERT_EQ(path->Move(1, 1), S_OK);
  double x = 0, y = 0;
  // A path with one point has no segments, and VerticesOf would return nothing for it. The vertex
  // is therefore read from the path's own point.
  path->OnePoint().QueryCoords(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(path->CachedEnvelope().XMin, 3);
  EXPECT_EQ(path->CachedEnvelope().YMax, 4);
}

TEST(PathTransformMove, MoveVectorTakesTheLinesOffsetOrRefuses) {
  HeldPath path({{0, 0}, {1, 0}});
  auto* line = new KOVA::Line(WKSPoint{1, 1}, WKSPoint{3, 4}, nullptr);
  // Only the difference between the line's ends counts, (3, 4) - (1, 1) = (2, 3); where the line
  // lies does not matter.
  ASSERT_EQ(path->MoveVector(line), S_OK);
  ExpectXY(VerticesOf(path.p), {{2, 3}, {3, 3}});
  EXPECT_EQ(path->MoveVector(nullptr), E_POINTER);

  // A line in another spatial reference is projected first; between two systems that are
  // not projected it cannot be.
  auto* own = new FakeSpatialReference();
  auto* theirs = new FakeSpatialReference();
  path->putref_SpatialReference(static_cast<ISpatialReference2*>(own));
  auto* foreign = new KOVA::Line(WKSPoint{0, 0}, WKSPoint{1, 1}, static_cast<ISpatialReference2*>(theirs));
  // The thread's error record is cleared so that the description found below can only come from
  // this refusal.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(path->MoveVector(foreign), VX_E_NOT_PROJECTED);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  // The vertices are still those of the first, successful move: the refused one changed nothing.
  ExpectXY(VerticesOf(path.p), {{2, 3}, {3, 3}});
  static_cast<ILine2*>(foreign)->Release();
  static_cast<ILine2*>(line)->Release();
  static_cast<ISpatialReference2*>(own)->Release();
  static_cast<ISpatialReference2*>(theirs)->Release();
}

TEST(PathTransformAffine, ScaleAndRotateAboutTheOrigin) {
  struct Case {
    const char* name;
    bool rotate;
    double origin[2];
    double a, b;  // sx, sy or the angle
    std::vector<WKSPoint> want;
  };
  // In the first case (0, 0) lies at (-1, -1) from the origin point. The factors 2 and 3 make that
  // (-2, -3), and adding (1, 1) back gives (-1, -2). In the quarter turn (0, 0) lies at (-1, 0)
  // from (1, 0); turned counter-clockwise this is (0, -1), which gives (1, -1).
  const Case cases[] = {
      {"scale about (1, 1)", false, {1, 1}, 2, 3, {{-1, -2}, {3, -2}, {3, 4}}},
      {"mirror about x = 1", false, {1, 1}, -1, 1, {{2, 0}, {0, 0}, {0, 2}}},
      {"quarter turn about (1, 0)", true, {1, 0}, c_Pi / 2, 0, {{1, -1}, {1, 1}, {-1, 1}}},
      {"half turn about the origin", true, {0, 0}, c_Pi, 0, {{0, 0}, {-2, 0}, {-2, -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldPath path({{0, 0}, {2, 0}, {2, 2}});
    // The envelope is made valid here so that the check at the end of the loop shows the
    // transformation dropping it. Unlike a move, a scale or rotation leaves the cached box to be
    // computed again.
    path->UpdateEnvelope();
    StackPoint origin(c.origin[0], c.origin[1]);
    ASSERT_EQ(c.rotate ? path->Rotate(&origin, c.a) : path->Scale(&origin, c.a, c.b), S_OK);
    // The tolerance is needed for the turns: the cosine of the double nearest to pi / 2 is a tiny
    // number and not exactly 0.
    ExpectXY(VerticesOf(path.p), c.want, 1e-12);
    EXPECT_FALSE(path->Flags() & KOVA::PathBase::c_EnvelopeValid);
  }
  HeldPath path({{0, 0}, {2, 0}});
  EXPECT_EQ(path->Scale(nullptr, 2, 2), E_POINTER);
  EXPECT_EQ(path->Rotate(nullptr, 1), E_POINTER);
  EXPECT_EQ(path->Transform(kovaTransformForward, nullptr), E_POINTER);
  ExpectXY(VerticesOf(path.p), {{0, 0}, {2, 0}});
}

TEST(PathTransformAffine, CurvesKeepTheirKind) {
  HeldPath path({{0, 0}, {1, 0}});
  path->Append(NewArc({2, 0}, {1, 0}, {3, 0}));
  StackPoint origin(0, 0);
  // The factors are equal on purpose, since only then does a circle stay a circle. The arc about
  // (2, 0) with radius 1 becomes one about (4, 0) with radius 2, running from (2, 0) to (6, 0).
  ASSERT_EQ(path->Scale(&origin, 2, 2), S_OK);
  kovaGeometryType kind = kovaGeometryNull;
  path->SegmentAt(1)->get_GeometryType(&kind);
  EXPECT_EQ(kind, kovaGeometryCircularArc);
  ICircularArc* arc = nullptr;
  // QueryInterface adds a reference, which the Release below gives back; the path keeps its own.
  ASSERT_EQ(path->SegmentAt(1)->QueryInterface(IID_ICircularArc, reinterpret_cast<void**>(&arc)), S_OK);
  double radius = 0;
  arc->get_Radius(&radius);
  EXPECT_NEAR(radius, 2, 1e-12);
  arc->Release();
  ExpectXY(VerticesOf(path.p), {{0, 0}, {2, 0}, {6, 0}});
}

TEST(PathTransformAffine, CallersTransformationAndTheOnePointVertex) {
  vxtest::ScaleTransformation twice(2, -1);
  HeldPath path({{1, 1}, {2, 3}});
  ASSERT_EQ(path->Transform(kovaTransformForward, &twice), S_OK);
  ExpectXY(VerticesOf(path.p), {{2, -1}, {4, -3}});

  HeldPath single({{1, 2}});
  ASSERT_EQ(single->Transform(kovaTransformForward, &twice), S_OK);
  double x = 0, y = 0;
  single->OnePoint().QueryCoords(&x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, -2);
  // A transformation that refuses the point leaves it where it was.
  vxtest::ScaleTransformation refusing(2, 2, true);
  // The call still answers S_OK when the transformation refuses the point, so only the unchanged
  // coordinates tell that nothing happened.
  ASSERT_EQ(single->Transform(kovaTransformForward, &refusing), S_OK);
  single->OnePoint().QueryCoords(&x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, -2);
}

// Twice the signed area by the shoelace formula (negative: clockwise).
double SignedArea2(const std::vector<TransformVertex>& v) {
  double sum = 0;
  // The ring repeats its first vertex at the end, so no extra term is needed to close the sum. For
  // the clockwise unit square below the terms are 0, -1, -1 and 0, which makes -2. Writing the
  // bound as i + 1 < size also keeps an empty list from wrapping the unsigned count.
  for (size_t i = 0; i + 1 < v.size(); ++i) sum += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return sum;
}

TEST(PathTransformAffine, RingKeepsItsOrientation) {
  const std::vector<WKSPoint> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};  // clockwise
  {
    HeldRing ring(square);
    StackPoint origin(0, 0);
    // A half turn changes no orientation, so the ring has to stay clockwise without being
    // reversed.
    ASSERT_EQ(ring->Rotate(&origin, c_Pi), S_OK);
    std::vector<TransformVertex> v = VerticesOf(ring.p);
    EXPECT_LT(SignedArea2(v), 0);
    EXPECT_NEAR(v[1].x, 0, 1e-12);  // not reversed: vertex 1 is the image of (0, 1)
    EXPECT_NEAR(v[1].y, -1, 1e-12);
  }
  HeldRing ring(square);
  StackPoint origin(0, 0);
  // A mirror alone would turn the clockwise square counter-clockwise and make the area positive.
  // The negative area expected below means that the ring reversed its segments afterwards.
  HRESULT hr = ring->Scale(&origin, -1, 1);
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  EXPECT_LT(SignedArea2(VerticesOf(ring.p)), 0);
}

// A ring that counts the reversals it is asked for.
class CountingRing : public TransformRing {
 public:
  // This replaces the ring's own reversal and leaves the segments alone, so the count tells how
  // often the transformation asked for it and nothing else.
  HRESULT ReverseOrientation() override {
    ++reversals;
    return S_OK;
  }
  int reversals = 0;
};

TEST(PathTransformAffine, OnlyMirrorsReverseARing) {
  struct Case {
    const char* name;
    double sx, sy;
    bool byMatrix;  // the library's own transformation, else a caller's (sampled)
    int reversals;
  };
  // A transformation mirrors when the product of its factors is negative: -1 * 1 calls for one
  // reversal, while -1 * -1 = 1 is a half turn and calls for none.
  const Case cases[] = {
      {"mirror in x", -1, 1, true, 1},
      {"mirror in y by a caller", 1, -1, false, 1},
      {"half turn", -1, -1, true, 0},
      {"unequal scale", 2, 3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a new ring, so its count starts at 0.
    HeldTransformPath<CountingRing> ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
    StackPoint origin(0, 0);
    vxtest::ScaleTransformation caller(c.sx, c.sy);
    ASSERT_EQ(c.byMatrix ? ring->Scale(&origin, c.sx, c.sy) : ring->Transform(kovaTransformForward, &caller), S_OK);
    EXPECT_EQ(ring->reversals, c.reversals);
  }
  // A path keeps the direction it was given.
  HeldPath path({{0, 0}, {0, 1}, {1, 1}});
  StackPoint origin(0, 0);
  // The mirror makes this clockwise bend counter-clockwise, yet the vertices are expected in their
  // old order, with (1, 1) now at (-1, 1).
  ASSERT_EQ(path->Scale(&origin, -1, 1), S_OK);
  ExpectXY(VerticesOf(path.p), {{0, 0}, {0, 1}, {-1, 1}});
}

// ---- 3D ------------------------------------------------------------------------------------

TEST(PathTransform3D, Move3DNeedsZAtEveryVertex) {
  // Built without Zs, the path does not get the flag 128 and is not Z aware.
  HeldPath flat({{0, 0}, {1, 0}});
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(flat->Move3D(1, 1, 1), VX_E_NOT_Z_AWARE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  vxtest::ShiftTransformation3D shift(1, 1, 1);
  EXPECT_EQ(flat->Transform3D(kovaTransformForward, shift.Unknown()), VX_E_NOT_Z_AWARE);

  // This path is Z aware but has no Z at vertex 1, which is refused with a different code than a
  // path without Z awareness.
  HeldPath holes({{0, 0}, {1, 0}, {2, 0}}, {1, c_NaN, 3});
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(holes->Move3D(1, 1, 1), VX_E_Z_RANGE_EMPTY);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(holes->Transform3D(kovaTransformForward, shift.Unknown()), VX_E_Z_RANGE_EMPTY);
  // Neither refusal reached the transformation: the Zs are checked before any point is handed to
  // it.
  EXPECT_EQ(shift.calls, 0);
  ExpectXY(VerticesOf(holes.p), {{0, 0}, {1, 0}, {2, 0}});

  HeldPath path({{0, 0}, {1, 0}}, {1, 2});
  ASSERT_EQ(path->Move3D(1, 2, 10), S_OK);
  std::vector<TransformVertex> v = VerticesOf(path.p);
  ExpectXY(v, {{1, 2}, {2, 2}});
  EXPECT_EQ(v[0].z, 11);
  EXPECT_EQ(v[1].z, 12);
}

TEST(PathTransform3D, Transform3DKeepsMsAndIDs) {
  HeldPath path({{0, 0}, {1, 0}, {1, 1}}, {1, 2, 3}, {10, c_NaN, 30}, {7, 8, 9});
  ISegment* before = path->SegmentAt(0);
  before->AddRef();  // held, so that a new line cannot take its place in memory
  // The helper adds 5 to x and multiplies y by 2 and z by -1, so vertex 2 goes from (1, 1, 3) to
  // (6, 2, -3).
  vxtest::ShiftTransformation3D shift(5, 2, -1);
  ASSERT_EQ(path->Transform3D(kovaTransformForward, shift.Unknown()), S_OK);
  std::vector<TransformVertex> v = VerticesOf(path.p);
  ASSERT_EQ(v.size(), 3u);
  ExpectXY(v, {{5, 0}, {6, 0}, {6, 2}});
  const double zs[] = {-1, -2, -3}, ms[] = {10, c_NaN, 30}, ids[] = {7, 8, 9};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(v[i].z, zs[i]) << i;
    if (std::isnan(ms[i])) {
      EXPECT_TRUE(std::isnan(v[i].m)) << i;
    } else {
      EXPECT_EQ(v[i].m, ms[i]) << i;
    }
    EXPECT_EQ(v[i].id, ids[i]) << i;
  }
  EXPECT_NE(path->SegmentAt(0), before);  // rebuilt as new lines
  before->Release();
  // The reverse direction undoes it.
  ASSERT_EQ(path->Transform3D(kovaTransformReverse, shift.Unknown()), S_OK);
  ExpectXY(VerticesOf(path.p), {{0, 0}, {1, 0}, {1, 1}});
}

TEST(PathTransform3D, CurvesBecomeDenseLinesOnTheCurve) {
  // The line's Ms run from 0 to 10 at the point where the arc is to begin; the arc carries on from
  // there to 20, so the Ms can be checked as one rising row.
  HeldPath path({{-1, 0}, {1, 0}}, {4, 4}, {0, 10});
  path->Append(NewArc({0, 0}, {1, 0}, {-1, 0}));  // upper half circle, counter-clockwise
  ISegment* arc = path->SegmentAt(1);
  // NewArc gives the arc no Zs, and Transform3D refuses a path with a vertex that lacks one. The
  // values have to be put on the segment itself before the call.
  arc->PutVertexAttributes(kovaAttrZ, 4, 4);
  arc->PutVertexAttributes(kovaAttrM, 10, 20);
  // Adding 0 and multiplying by 1 changes no coordinate. The vertices must therefore still lie on
  // the unit circle, and only the change from an arc to lines shows.
  vxtest::ShiftTransformation3D identity(0, 1, 1);
  ASSERT_EQ(path->Transform3D(kovaTransformForward, identity.Unknown()), S_OK);
  EXPECT_FALSE(GetGlobals()->densifyByAngle);  // the switch is put back
  std::vector<TransformVertex> v = VerticesOf(path.p);
  // Along a half turn at pi/18: at least 18 chords, each turning no more than that.
  ASSERT_GE(v.size(), 2u + 18u);
  // Vertex 0 is the start of the line and vertex 1 the start of the arc, so the first chord of the
  // arc ends at vertex 2.
  for (size_t i = 2; i < v.size(); ++i) {
    // On the upper half circle the angles climb from 0 to pi, so neighbouring angles can be
    // subtracted without correcting for a full turn.
    const double turn = std::atan2(v[i].y, v[i].x) - std::atan2(v[i - 1].y, v[i - 1].x);
    EXPECT_GT(turn, 0) << i;
    EXPECT_LE(turn, c_Pi / 18 + 1e-12) << i;
  }
  for (LONG i = 0; i < path->SegmentCount(); ++i) {
    kovaGeometryType kind = kovaGeometryNull;
    path->SegmentAt(i)->get_GeometryType(&kind);
    EXPECT_EQ(kind, kovaGeometryLine);
  }
  double lastM = 10;
  for (size_t i = 1; i < v.size(); ++i) {
    EXPECT_NEAR(std::hypot(v[i].x, v[i].y), 1, 1e-12) << i;
    EXPECT_EQ(v[i].z, 4) << i;
    EXPECT_GE(v[i].m, lastM) << i;  // the densification's Ms, in order
    lastM = v[i].m;
  }
  EXPECT_NEAR(v.back().x, -1, 1e-12);
  EXPECT_EQ(v.back().m, 20);
}

TEST(PathTransform3D, RefusalsLeaveThePathAsItWas) {
  HeldPath path({{0, 0}, {1, 0}}, {1, 2});
  path->Append(NewArc({2, 0}, {1, 0}, {3, 0}));
  path->SegmentAt(1)->PutVertexAttributes(kovaAttrZ, 2, 2);
  // No reference is taken here. The pointer is only compared later, to show that the path still
  // holds the very same arc and did not rebuild it as lines.
  ISegment* arc = path->SegmentAt(1);
  struct Case {
    const char* name;
    IUnknown* transformation;
    HRESULT expected;
  };
  // The last argument is the code the transformation answers with, and Transform3D has to pass it
  // on unchanged.
  vxtest::ShiftTransformation3D refusing(1, 1, 1, E_UNEXPECTED);
  vxtest::ShiftTransformation3D shift(1, 1, 1);
  KOVA::Point notATransformation(static_cast<IUnknown*>(nullptr));
  const Case cases[] = {
      {"null", nullptr, E_POINTER},
      {"transformation refuses", refusing.Unknown(), E_UNEXPECTED},
      {"no ITransformation", static_cast<IPoint*>(&notATransformation), E_NOINTERFACE},
  };
  // The switch is set to a known state first, so that finding it off after each refusal shows that
  // a failing call does not leave it on.
  GetGlobals()->densifyByAngle = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(path->Transform3D(kovaTransformForward, c.transformation), c.expected);
    EXPECT_EQ(path->SegmentCount(), 2);
    EXPECT_EQ(path->SegmentAt(1), arc);
    EXPECT_FALSE(GetGlobals()->densifyByAngle);
  }
  // An empty Z-aware path has nothing to transform.
  TransformPath* empty = new TransformPath;
  // The fixture's holder sets the flag 128 only when it is given Zs, so an empty Z-aware path has
  // to be built by hand. Without the flag this would not test the empty case but the refusal for
  // lack of Z awareness.
  ASSERT_EQ(empty->BuildLines(0, nullptr, nullptr, nullptr, nullptr, 128, nullptr), S_OK);
  EXPECT_EQ(empty->Transform3D(kovaTransformForward, shift.Unknown()), S_OK);
  EXPECT_EQ(shift.calls, 0);
  empty->ReleaseSelf();
}

TEST(PathTransform3D, PendingAndRefusedOperations) {
  HeldPath path({{0, 0}, {1, 0}}, {1, 2});
  StackPoint origin(0, 0, 0);
  EXPECT_EQ(path->Scale3D(nullptr, 2, 2, 2), E_POINTER);
  EXPECT_EQ(path->RotateVector3D(nullptr, 1), E_POINTER);
  EXPECT_EQ(path->MoveVector3D(nullptr), E_POINTER);
  // The result pointer starts as something other than null, so the check below proves that the
  // refusal clears it. The value is never used as a geometry.
  IGeometry* projected = reinterpret_cast<IGeometry*>(&origin.point);
  EXPECT_EQ(path->ProjectToPlane(&origin, nullptr, nullptr, &projected), E_NOTIMPL);
  EXPECT_EQ(projected, nullptr);
  ExpectXY(VerticesOf(path.p), {{0, 0}, {1, 0}});
}

// ---- attribute arithmetic ------------------------------------------------------------------

TEST(PathVertexAttributeArithmetic, ValuesAndTheCachedSummary) {
  struct Case {
    const char* name;
    bool multiply;
    kovaGeometryAttributes attribute;
    double operand;
    std::vector<double> zs, ms;  // expected per vertex
    double zMin, zMax, mMin, mMax, firstM, lastM;
  };
  const std::vector<double> zs = {1, c_NaN, 3}, ms = {5, 6, 7};
  // Offsetting Z by 5 turns 1, none, 3 into 6, none, 8: a missing value stays missing and does not
  // enter the range 6 to 8. A NaN operand changes neither the vertices nor the summary.
  const Case cases[] = {
      {"offset Z", false, kovaAttrZ, 5, {6, c_NaN, 8}, {5, 6, 7}, 6, 8, 5, 7, 5, 7},
      {"offset M", false, kovaAttrM, 5, {1, c_NaN, 3}, {10, 11, 12}, 1, 3, 10, 12, 10, 12},
      {"NaN offset", false, kovaAttrZ, c_NaN, {1, c_NaN, 3}, {5, 6, 7}, 1, 3, 5, 7, 5, 7},
      {"NaN factor", true, kovaAttrM, c_NaN, {1, c_NaN, 3}, {5, 6, 7}, 1, 3, 5, 7, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldPath path({{0, 0}, {1, 0}, {2, 0}}, zs, ms);
    KOVA::PathAttributeState* s = path->Attributes();
    *s = KOVA::PathAttributeState();
    // These are the same bits for Z and M that the fixture passes to BuildLines.
    s->awareness = 128 | 64;
    s->zMin = 1, s->zMax = 3, s->mMin = 5, s->mMax = 7, s->firstM = 5, s->lastM = 7;
    // The record is filled by hand to agree with the vertices and then marked valid. The operation
    // now has a summary to carry along, and its fields can be compared directly afterwards.
    path->Flags() |= KOVA::PathBase::c_AttributesValid;
    ASSERT_EQ(c.multiply ? path->MultiplyVertexAttributes(c.attribute, c.operand)
                         : path->OffsetVertexAttributes(c.attribute, c.operand),
              S_OK);
    std::vector<TransformVertex> v = VerticesOf(path.p);
    for (size_t i = 0; i < 3; ++i) {
      if (std::isnan(c.zs[i])) {
        EXPECT_TRUE(std::isnan(v[i].z)) << i;
      } else {
        EXPECT_EQ(v[i].z, c.zs[i]) << i;
      }
      EXPECT_EQ(v[i].m, c.ms[i]) << i;
    }
    EXPECT_TRUE(path->Flags() & KOVA::PathBase::c_AttributesValid);
    EXPECT_EQ(s->zMin, c.zMin);
    EXPECT_EQ(s->zMax, c.zMax);
    EXPECT_EQ(s->mMin, c.mMin);
    EXPECT_EQ(s->mMax, c.mMax);
    EXPECT_EQ(s->firstM, c.firstM);
    EXPECT_EQ(s->lastM, c.lastM);
  }
}

TEST(PathVertexAttributeArithmetic, MultiplyingRecomputesWhatMsDecide) {
  // Not M aware: the cached Z range is scaled and, for a negative factor, swapped.
  HeldPath heights({{0, 0}, {3, 4}}, {1, 2});
  KOVA::PathAttributeState* s = heights->Attributes();
  s->zMin = 1, s->zMax = 2;
  heights->Flags() |= KOVA::PathBase::c_AttributesValid;
  double length3D = 0;
  // The length in space is computed once before the heights change, so that the second call below
  // would show a stale value if one were kept.
  ASSERT_EQ(heights->get_Length3D(&length3D), S_OK);
  ASSERT_EQ(heights->MultiplyVertexAttributes(kovaAttrZ, -2), S_OK);
  std::vector<TransformVertex> v = VerticesOf(heights.p);
  EXPECT_EQ(v[0].z, -2);
  EXPECT_EQ(v[1].z, -4);
  // Multiplying the range 1 to 2 by -2 gives -2 and -4, so the ends have to change places for the
  // minimum to stay below the maximum.
  EXPECT_EQ(s->zMin, -4);
  EXPECT_EQ(s->zMax, -2);
  // The length in space follows the new heights.
  ASSERT_EQ(heights->get_Length3D(&length3D), S_OK);
  // The ends are 5 apart in the plane, and their heights now differ by 2 where they differed by 1.
  EXPECT_NEAR(length3D, std::sqrt(25.0 + 4.0), 1e-12);

  // M aware: the summary (monotonicity, first and last M) is left to be recomputed.
  HeldPath measured({{0, 0}, {1, 0}}, {}, {1, 2});
  // Only the flag matters here: the test looks at whether it is cleared, not at the values in the
  // summary.
  measured->Flags() |= KOVA::PathBase::c_AttributesValid;
  ASSERT_EQ(measured->MultiplyVertexAttributes(kovaAttrM, -1), S_OK);
  EXPECT_FALSE(measured->Flags() & KOVA::PathBase::c_AttributesValid);
  v = VerticesOf(measured.p);
  EXPECT_EQ(v[0].m, -1);
  EXPECT_EQ(v[1].m, -2);
}

// ---- rigid stretch -------------------------------------------------------------------------

double SegmentLength(KOVA::PathBase* path, LONG i) {
  double length = 0;
  path->SegmentAt(i)->get_Length(&length);
  return length;
}

TEST(PathRigidStretch, MovesTheVertexAndTurnsEachSideAboutItsAnchor) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
    LONG moved, anchor1, anchor2;
    WKSPoint to;
    std::vector<WKSPoint> want;
  };
  // Outside both anchors the nearer one is the pivot, in whichever order they are given. With
  // vertex 0 dragged to (2, 2) and anchors 3 and 2, the pivot is (2, 0): the offset (-2, 0)
  // becomes (0, 2), a quarter turn without scaling. Vertex 1 at (-1, 0) from the pivot follows to
  // (0, 1), hence (2, 1), and the vertices from the pivot on stay. Dragging an anchor succeeds and
  // moves nothing.
  const Case cases[] = {
      {"between the anchors", {{0, 0}, {1, 0}, {2, 0}}, 1, 0, 2, {1, 1}, {{0, 0}, {1, 1}, {2, 0}}},
      {"before both anchors", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, 3, 2, {2, 2}, {{2, 2}, {2, 1}, {2, 0}, {3, 0}}},
      {"after both anchors", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3, 0, 1, {1, 2}, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
      {"on an anchor", {{0, 0}, {1, 0}, {2, 0}}, 2, 0, 2, {5, 5}, {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldPath path(c.points);
    // The NaN stands for a target without a height.
    ASSERT_EQ(path->StretchVertex(c.moved, c.anchor1, c.anchor2, {c.to.X, c.to.Y, c_NaN}), S_OK);
    std::vector<TransformVertex> v = VerticesOf(path.p);
    ExpectXY(v, c.want, 1e-12);
    // The anchor and the dragged vertex are compared without a tolerance, so they must not pick up
    // rounding from the turn; only the vertices between them may.
    EXPECT_EQ(v[static_cast<size_t>(c.anchor1)].x, c.want[static_cast<size_t>(c.anchor1)].X);  // exactly
    EXPECT_EQ(v[static_cast<size_t>(c.moved)].y, c.want[static_cast<size_t>(c.moved)].Y);
  }
}

TEST(PathRigidStretch, RingStretchesAcrossItsClosingVertex) {
  // Clockwise unit square; anchors 1 and 3, the start dragged to (-1, -1).
  HeldRing ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
  // The dragged start is also the closing vertex 4, so the sides from 0 to anchor 1 and from
  // anchor 3 to 4 both change. Each then spans 1 by 2 or 2 by 1, a length of the square root of 5,
  // and the part between the anchors is left alone.
  ASSERT_EQ(ring->StretchVertex(0, 1, 3, {-1, -1, c_NaN}), S_OK);
  std::vector<TransformVertex> v = VerticesOf(ring.p);
  ExpectXY(v, {{-1, -1}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}}, 1e-12);
  EXPECT_NEAR(SegmentLength(ring.p, 0), std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(SegmentLength(ring.p, 3), std::sqrt(5.0), 1e-12);
  EXPECT_EQ(SegmentLength(ring.p, 1), 1);
}

TEST(PathRigidStretch, CurvesKeepTheirShapeAndZsScaleAboutTheAnchors) {
  // An arc turned by a quarter and scaled by 2 about anchor (1, 0).
  HeldPath path({{0, 0}, {1, 0}});
  path->Append(NewArc({2, 0}, {1, 0}, {3, 0}));
  // Vertex 2 lies at (2, 0) from anchor 1 and is dragged to (0, 4) from it, a quarter turn with
  // the factor 2. The centre goes from (1, 0) to (0, 2) from the anchor, which is (1, 2), and the
  // radius from 1 to 2.
  ASSERT_EQ(path->StretchVertex(2, 0, 1, {1, 4, c_NaN}), S_OK);
  ICircularArc* arc = nullptr;
  ASSERT_EQ(path->SegmentAt(1)->QueryInterface(IID_ICircularArc, reinterpret_cast<void**>(&arc)), S_OK);
  double radius = 0;
  arc->get_Radius(&radius);
  EXPECT_NEAR(radius, 2, 1e-12);
  KOVA::Point center(static_cast<IUnknown*>(nullptr));
  arc->QueryCenterPoint(&center);
  double x = 0, y = 0;
  center.QueryCoords(&x, &y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  arc->Release();
  ExpectXY(VerticesOf(path.p), {{0, 0}, {1, 0}, {1, 4}}, 1e-12);

  HeldPath heights({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {0, 5, 10, 5, 0});
  // The dragged vertex rises from 10 to 20 above anchors at height 0, which doubles the heights on
  // both sides: 5 becomes 10.
  ASSERT_EQ(heights->StretchVertex(2, 0, 4, {2, 1, 20}), S_OK);
  std::vector<TransformVertex> v = VerticesOf(heights.p);
  const double want[] = {0, 10, 20, 10, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(v[i].z, want[i], 1e-12) << i;
  EXPECT_EQ(v[2].x, 2);
  EXPECT_EQ(v[2].y, 1);
}

// A path that says it is another kind of geometry.
class NotAPath : public TransformPath {
 public:
  // Only the reported type differs from a real path, so the refusal expected below must rest on
  // this answer and not on the class of the object.
  HRESULT get_GeometryType(kovaGeometryType* type) override {
    *type = kovaGeometryPolyline;
    return S_OK;
  }
};

TEST(PathRigidStretch, RefusesBeforeItCopies) {
  HeldPath target({{5, 5}, {6, 6}});
  // This pointer is compared after each refusal: a copy made into the target would have replaced
  // the segment.
  ISegment* kept = target->SegmentAt(0);
  HeldPath source({{0, 0}, {1, 0}, {2, 0}});
  HeldPath nothing({});
  auto* impostor = new NotAPath;
  // The temporary vector lives until the end of the whole statement, so its data stays valid for
  // the length of the call.
  impostor->BuildLines(2, std::vector<WKSPoint>{{0, 0}, {1, 1}}.data(), nullptr, nullptr, nullptr, 0, nullptr);
  StackPoint to(1, 1);
  struct Case {
    const char* name;
    IPath* source;
    LONG moved, anchor1, anchor2;
    IPoint* point;
    HRESULT expected;
    USHORT message;
  };
  // The source has vertices 0 to 2, and -1 names the last one, so 3, -2 and 4 are out of range. In
  // an empty path -1 names nothing and is refused too.
  const Case cases[] = {
      {"null source", nullptr, 1, 0, 2, &to, E_POINTER, 0},
      {"null point", source.p, 1, 0, 2, nullptr, E_POINTER, 0},
      {"not a path or ring", impostor, 1, 0, 1, &to, VX_E_WRONG_TYPE, KOVA::c_msgWrongType},
      {"moved past the end", source.p, 3, 0, 2, &to, VX_E_INDEX_OUT_OF_RANGE, KOVA::c_msgOutOfCollection},
      {"anchor below -1", source.p, 1, -2, 2, &to, VX_E_INDEX_OUT_OF_RANGE, KOVA::c_msgOutOfCollection},
      {"second anchor past the end", source.p, 1, 0, 4, &to, VX_E_INDEX_OUT_OF_RANGE, KOVA::c_msgOutOfCollection},
      {"empty source", nothing.p, -1, -1, -1, &to, VX_E_INDEX_OUT_OF_RANGE, KOVA::c_msgOutOfCollection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(target->ConstructRigidStretch(c.source, c.moved, c.anchor1, c.anchor2, c.point), c.expected);
    // A message of 0 stands for a refusal that leaves no error record, as for the null pointers.
    // For the others the test asks only that some description was set.
    EXPECT_EQ(vxtest::ErrorDescription().empty(), c.message == 0);
    ASSERT_EQ(target->SegmentCount(), 1);
    EXPECT_EQ(target->SegmentAt(0), kept);
  }
  impostor->ReleaseSelf();
}

// A path whose copy is made here, from the lines of a path source, and counted.
class CopyingPath : public TransformPath {
 public:
  HRESULT Assign(IClone* source) override {
    ++copies;
    std::vector<WKSPoint> points;
    // The cast relies on the source being a PathBase, as it is in the test that uses this class.
    // Only x and y are taken over; the copy has no Zs, Ms or IDs.
    for (const TransformVertex& v : VerticesOf(static_cast<KOVA::PathBase*>(source))) points.push_back({v.x, v.y});
    return BuildLines(static_cast<LONG>(points.size()), points.data(), nullptr, nullptr, nullptr, 0, nullptr);
  }
  int copies = 0;
};

TEST(PathRigidStretch, StretchesTheCopyOfTheSource) {
  HeldTransformPath<CopyingPath> target({{5, 5}, {6, 6}});
  HeldPath source({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  StackPoint to(1, 2);
  // The index -1 is resolved against the source's four vertices, not the target's two, so it means
  // vertex 3. About anchor 1 at (1, 0) its offset (2, 0) becomes (0, 2), which takes vertex 2 to
  // (1, 1).
  ASSERT_EQ(target->ConstructRigidStretch(source.p, -1, 0, 1, &to), S_OK);
  EXPECT_EQ(target->copies, 1);
  ExpectXY(VerticesOf(target.p), {{0, 0}, {1, 0}, {1, 1}, {1, 2}}, 1e-12);
  ExpectXY(VerticesOf(source.p), {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  // A refusal comes before the copy.
  EXPECT_EQ(target->ConstructRigidStretch(source.p, 4, 0, 1, &to), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(target->copies, 1);
}

TEST(PathRigidStretch, ConstructsFromTheSourceWithTheLastVertexAsMinusOne) {
  HeldPath target({{5, 5}, {6, 6}});
  HeldPath source({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  StackPoint to(1, 2);
  // The same stretch as in the test before, but here the copy is made by the path's own Assign.
  HRESULT hr = target->ConstructRigidStretch(source.p, -1, 0, 1, &to);
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  ExpectXY(VerticesOf(target.p), {{0, 0}, {1, 0}, {1, 1}, {1, 2}}, 1e-12);
  ExpectXY(VerticesOf(source.p), {{0, 0}, {1, 0}, {2, 0}, {3, 0}});  // the source stays
}

}  // namespace

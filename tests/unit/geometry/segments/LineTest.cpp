// The line's own operations: emptiness, envelopes, angle, snapping, equality under the XY
// tolerance, assignment, and the measurement queries against their closed forms and GEOS.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "unit/geometry/segments/Held.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "support/GeosBuild.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;
using KOVA::vxLiveObjects;

using KOVA::Line;
using KOVA::Point;

namespace {

const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);

using L = vxtest::HeldLine;
using P = vxtest::HeldPoint;

struct SR {
  FakeSpatialReference* sr = new FakeSpatialReference();
  ~SR() { sr->Release(); }
  ISpatialReference* get() { return static_cast<ISpatialReference2*>(sr); }
  FakeSpatialReference* operator->() { return sr; }
};

// An XY tolerance in force for the scope's life.
struct XYTolerance {
  SR sr;
  KOVA::ToleranceScope* scope;
  explicit XYTolerance(double t) {
    sr->xyTolerance = t;
    scope = new KOVA::ToleranceScope(sr.get(), true, 0);
  }
  ~XYTolerance() { delete scope; }
};

bool AllNaN(Line* l) {
  WKSPoint a{}, b{};
  l->QueryWKSCoords(&a, &b);
  return std::isnan(a.X) && std::isnan(a.Y) && std::isnan(b.X) && std::isnan(b.Y);
}

// A plain line that holds nothing ends at its last release without its destructors; every
// other line still takes them: a derived class's destructor runs, a held spatial reference,
// attribute record and tear-off block are let go, and the live-object count comes back each time.
TEST(Line, LastReleaseEndsEveryKindOfLine) {
  struct Flagged : Line {
    explicit Flagged(bool* ended) : Line(WKSPoint{0, 0}, WKSPoint{1, 1}, nullptr), ended(ended) {}
    ~Flagged() override { *ended = true; }
    bool* ended;
  };
  SR sr;
  const LONG live = vxLiveObjects();
  const LONG srCount = sr->RefCount();
  bool ended = false;
  (new Flagged(&ended))->AsLine()->Release();
  EXPECT_TRUE(ended);
  EXPECT_EQ(vxLiveObjects(), live);

  (new Line(WKSPoint{0, 0}, WKSPoint{1, 1}, sr.get()))->AsLine()->Release();
  EXPECT_EQ(sr->RefCount(), srCount);
  EXPECT_EQ(vxLiveObjects(), live);

  Line* withZs = new Line(WKSPoint{0, 0}, WKSPoint{1, 1}, nullptr);
  withZs->SetZs(1, 2);
  ASSERT_NE(withZs->Attributes(), nullptr);
  withZs->AsLine()->Release();  // LeakSanitizer sees the record if it stays
  EXPECT_EQ(vxLiveObjects(), live);

  (new Line(static_cast<IUnknown*>(nullptr)))->AsLine()->Release();
  EXPECT_EQ(vxLiveObjects(), live);

  // A line that made its tear-offs frees them at its end, which the last release through one of
  // them brings.
  Line* asked = new Line(WKSPoint{0, 0}, WKSPoint{1, 1}, nullptr);
  EXPECT_FALSE(asked->HasTearOffs());
  IUnknown* z = nullptr;
  ASSERT_EQ(asked->AsLine()->QueryInterface(IID_ISegmentZ, reinterpret_cast<void**>(&z)), S_OK);
  EXPECT_TRUE(asked->HasTearOffs());
  asked->AsLine()->Release();
  EXPECT_EQ(z->Release(), 0u);  // LeakSanitizer sees the block if it stays
  EXPECT_EQ(vxLiveObjects(), live);
}

TEST(Line, EmptyLinesStayEmptyWhateverMovesTheirPoints) {
  L l;
  EXPECT_TRUE(AllNaN(l.line));
  l->ReverseOrientation();
  l->Move(1, 1);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(l->get_IsEmpty(&empty), S_OK);
  EXPECT_TRUE(AllNaN(l.line));
  double angle = 0;
  EXPECT_EQ(l->get_Angle(&angle), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(angle));

  // A NaN anywhere in the given points makes the whole line empty.
  L half(0, 0, 1, 1);
  WKSPoint a{1, c_NaN}, b{2, 2};
  half->PutWKSCoords(&a, &b);
  EXPECT_TRUE(AllNaN(half.line));
  WKSPoint f{c_NaN, 0}, t{3, 4};
  BYTE record[4] = {2, 0, 0, 0};
  LONG read = 0;
  L imported(0, 0, 1, 1);
  EXPECT_EQ(imported->ImportFromKOVASegment(&f, &t, nullptr, nullptr, nullptr, 4, record, &read), S_OK);
  EXPECT_TRUE(AllNaN(imported.line));

  // SetEmpty keeps the awareness and empties the values.
  L z(0, 0, 1, 1);
  z->put_AttributeAwareness(kovaAttrZ);
  z->SetZs(1, 2);
  z->SetEmpty();
  EXPECT_EQ(z->Awareness(), kovaAttrZ);
  double z0 = 0, z1 = 0;
  z->GetZs(&z0, &z1);
  EXPECT_TRUE(std::isnan(z0) && std::isnan(z1));
}

TEST(Line, EnvelopeAndAngle) {
  L l(5, 1, 2, 7);
  l->put_AttributeAwareness(kovaAttrZ);
  l->SetZs(10, 4);
  KOVA::Envelope* e = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  IEnvelope* box = static_cast<IEnvelope3*>(e);
  ASSERT_EQ(l->QueryEnvelope(box), S_OK);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z0 = 0, z1 = 0;
  box->QueryCoords(&x0, &y0, &x1, &y1);
  box->get_ZMin(&z0);
  box->get_ZMax(&z1);
  EXPECT_EQ(x0, 2);
  EXPECT_EQ(y0, 1);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 7);
  EXPECT_EQ(z0, 4);
  EXPECT_EQ(z1, 10);
  box->Release();
  WKSEnvelope w{};
  EXPECT_EQ(l->QueryWKSEnvelope(&w), S_OK);
  EXPECT_EQ(w.XMin, 2);
  EXPECT_EQ(w.YMax, 7);
  EXPECT_EQ(l->QueryWKSEnvelope(nullptr), E_POINTER);

  struct Case {
    double tx, ty, angle;
  };
  for (const Case& c : {Case{0, -1, -c_Pi / 2}, Case{-1, 0, c_Pi}, Case{0, 0, 0}, Case{1, 1, c_Pi / 4}}) {
    L a(0, 0, c.tx, c.ty);
    double angle = c_NaN;
    EXPECT_EQ(a->get_Angle(&angle), S_OK);
    EXPECT_DOUBLE_EQ(angle, c.angle);
  }
}

TEST(Line, SnapsToTheGridOrReportsTheRefusal) {
  SR sr;
  L l(0.4, 1.6, 2.5, -0.6);
  l->putref_SpatialReference(sr.get());
  EXPECT_EQ(l->SnapToSpatialReference(), S_OK);
  WKSPoint a{}, b{};
  l->QueryWKSCoords(&a, &b);
  EXPECT_EQ(a.X, 0);
  EXPECT_EQ(a.Y, 2);
  EXPECT_EQ(b.X, 3);
  sr->grid = 0;
  EXPECT_EQ(l->SnapToSpatialReference(), VX_E_SNAP_REFUSED);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  L none(0.4, 0.4, 1, 1);
  EXPECT_EQ(none->SnapToSpatialReference(), S_OK);
  none->QueryWKSCoords(&a, &b);
  EXPECT_EQ(a.X, 0.4) << "no spatial reference: nothing to snap to";
}

TEST(Line, EqualityUnderTheXYTolerance) {
  struct Case {
    double tolerance;  // NaN: none
    double offset;
    bool equal;
  };
  const Case cases[] = {
      {0.01, 0.004, true},   // within in L1 (0.008)
      {0.01, 0.006, false},  // 0.012 in L1
      {c_NaN, 0, true},      // no reference: the default grid of the line's extent
      {c_NaN, 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    L a(0, 0, 10, 10), b(c.offset, c.offset, 10, 10);
    VARIANT_BOOL equal = VARIANT_FALSE;
    HRESULT hr;
    if (std::isnan(c.tolerance)) {
      // Without any reference the line's own extent chooses a default grid, far finer than
      // half a unit.
      hr = a->IsEqual(b.c(), &equal);
    } else {
      XYTolerance t(c.tolerance);
      hr = a->IsEqual(b.c(), &equal);
    }
    EXPECT_EQ(hr, c.equal ? S_OK : S_FALSE);
    EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // A line and its reverse differ; a NaN end is never within any tolerance.
  L a(0, 0, 10, 10), reversed(10, 10, 0, 0), empty;
  VARIANT_BOOL equal = VARIANT_TRUE;
  {
    XYTolerance t(0.01);
    EXPECT_EQ(a->IsEqual(reversed.c(), &equal), S_FALSE);
  }
  XYTolerance t(1e6);
  EXPECT_EQ(a->IsEqual(empty.c(), &equal), S_FALSE);
  EXPECT_EQ(empty->IsEqual(a.c(), &equal), S_FALSE);
  EXPECT_EQ(a->IsEqual(nullptr, &equal), E_POINTER);
}

TEST(Line, AssignmentFromAnEmptyLineKeepsTheAwarenessAndTakesTheReference) {
  SR sr;
  L target(1, 2, 3, 4), source;
  target->put_AttributeAwareness(kovaAttrM);
  target->SetMs(1, 2);
  source->putref_SpatialReference(sr.get());
  EXPECT_EQ(target->Assign(source.c()), S_OK);
  EXPECT_TRUE(AllNaN(target.line));
  EXPECT_EQ(target->Awareness(), kovaAttrM);
  EXPECT_EQ(static_cast<ISpatialReference*>(target->SpatialReference()), sr.get());

  // From a line with values: the values under the target's own awareness.
  L valued(0, 0, 5, 5);
  valued->put_AttributeAwareness(kovaAttrM);
  valued->SetMs(7, 8);
  EXPECT_EQ(target->Assign(valued.c()), S_OK);
  double m0 = 0, m1 = 0;
  target->GetMs(&m0, &m1);
  EXPECT_EQ(m0, 7);
  EXPECT_EQ(m1, 8);
  WKSPoint a{}, b{};
  target->QueryWKSCoords(&a, &b);
  EXPECT_EQ(b.X, 5);
}

TEST(Line, HorizontalRayCrossings) {
  struct Case {
    double fx, fy, tx, ty;
    LONG count;
    bool boundary;
  };
  const Case cases[] = {
      {1, -1, 1, 1, 1, false}, {-1, -1, -1, 1, 0, false}, {1, 0, 1, 1, 1, false},
      {1, -1, 1, 0, 0, false}, {-1, 0, 1, 0, 0, true},    {0, -1, 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fx << "," << c.fy << " " << c.tx << "," << c.ty);
    L l(c.fx, c.fy, c.tx, c.ty);
    WKSPoint origin{0, 0};
    LONG count = -1;
    VARIANT_BOOL boundary = VARIANT_TRUE;
    EXPECT_EQ(l->HorizontalIntersectionCount(&origin, &boundary, &count), S_OK);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(boundary != 0, c.boundary);
  }
  L l(1, -1, 1, 1);
  LONG count = 0;
  EXPECT_EQ(l->HorizontalIntersectionCount(nullptr, nullptr, &count), E_POINTER);
}

TEST(Line, MonotonePiecesChordDeviationAndShortness) {
  // Runs toward increasing x afterwards, also without a tolerance in force.
  for (double tolerance : {c_NaN, 0.001}) {
    L l(5, 0, 0, 0);
    l->put_AttributeAwareness(kovaAttrZ);
    l->SetZs(1, 2);
    LONG count = 0;
    ITopologicalSegment* piece = nullptr;
    VARIANT_BOOL reversed = VARIANT_FALSE;
    if (std::isnan(tolerance)) {
      EXPECT_EQ(l->SplitYMonotonic(&count, &piece, &reversed), S_OK);
    } else {
      XYTolerance t(tolerance);
      EXPECT_EQ(l->SplitYMonotonic(&count, &piece, &reversed), S_OK);
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(reversed, VARIANT_TRUE);
    EXPECT_EQ(piece, static_cast<ITopologicalSegment*>(static_cast<ITopologicalSegment2*>(l.line)));
    EXPECT_EQ(l->From().X, 0);
    EXPECT_EQ(l->Attributes()->from.z, 2);
    if (piece) piece->Release();
  }

  L l(5, 3, 10, 0);
  WKSPoint a{0, 0}, b{10, 0}, farthest{};
  double d = 0, ratio = -1;
  EXPECT_EQ(l->MaxDistanceFromLine(&a, &b, 0, 0, 0, &d, &ratio, &farthest), S_OK);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(ratio, 0);
  EXPECT_EQ(farthest.X, 5);

  ThreadGlobals* g = GetGlobals();
  double saved = g->shortSegmentLength;
  g->shortSegmentLength = 7;
  L exact(0, 0, 3, 4), longer(0, 0, 3, 4.5), empty;
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(exact->get_IsShort(&is), S_OK);
  EXPECT_EQ(longer->get_IsShort(&is), S_FALSE);
  EXPECT_EQ(empty->get_IsShort(&is), S_FALSE);
  g->shortSegmentLength = saved;

  L vertical(1, 0, 1, 5);
  WKSPoint p{1, 2};
  double y = 0;
  {
    XYTolerance t(0.001);
    EXPECT_EQ(vertical->get_YAtX(&p, &y), S_OK);
  }
  EXPECT_TRUE(std::isinf(y) && y > 0);

  KOVA::Envelope* e = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  IEnvelope* box = static_cast<IEnvelope3*>(e);
  box->PutCoords(0, 0, 1, 1);
  LONG n = -1, relation = 0;
  EXPECT_EQ(empty->BasicEnvelopeIntersection(box, VARIANT_FALSE, nullptr, nullptr, &n, &relation, VARIANT_FALSE),
            S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(relation, 15);
  box->Release();
}

TEST(Line, CurveRecordImportTakesArraysAsGiven) {
  L l(0, 0, 1, 1);
  BYTE record[4] = {2, 0, 0, 0};
  WKSPoint f{1, 2}, t{3, 4};
  double zs[2] = {5, 6};
  LONG ids[2] = {7, 8};
  LONG read = 0;
  ASSERT_EQ(l->ImportFromKOVASegment(&f, &t, zs, nullptr, ids, 4, record, &read), S_OK);
  EXPECT_EQ(read, 4);
  EXPECT_EQ(l->Awareness(), kovaAttrZ | kovaAttrPointID);
  EXPECT_EQ(l->Attributes()->to.z, 6);
  EXPECT_EQ(l->Attributes()->from.id, 7);
  // Negative room reads nothing.
  EXPECT_EQ(l->ImportFromKOVASegment(&t, &f, nullptr, nullptr, nullptr, -1, record, &read), VX_E_BAD_VALUE);
  EXPECT_EQ(l->From().X, 1);
  LONG size = 0;
  EXPECT_EQ(l->get_KOVASegmentSize(nullptr), E_POINTER);
  EXPECT_EQ(l->get_MaxDenseSegments(0.1, &size), S_OK);
  EXPECT_EQ(size, 1);
}

// The nearest point, its distance and its position along the line against GEOS on random
// lines and points, with no tolerance in force (no end snapping beyond the kernel's own).
TEST(Line, NearestPointsAgreeWithGEOS) {
  const vxtest::Context h;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-1000, 1000);
  for (int i = 0; i < 3000; ++i) {
    WKSPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    WKSPoint q{coordinate(random), coordinate(random)};
    L l(a.X, a.Y, b.X, b.Y);
    P in(q.X, q.Y), out;
    double along = 0, from = 0;
    ASSERT_EQ(l->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, &from, nullptr), S_OK);

    const vxtest::Geom line(h, vxtest::LineString(h, std::vector<WKSPoint>{a, b}));
    const vxtest::Geom point(h, GEOSGeom_createPointFromXY_r(h, q.X, q.Y));
    double distance = 0;
    ASSERT_EQ(GEOSDistance_r(h, line, point, &distance), 1);
    double projected = GEOSProject_r(h, line, point);
    double length = 0;
    GEOSLength_r(h, line, &length);

    double scale = 1e-9 * (1 + length);
    EXPECT_NEAR(from, distance, scale) << i;
    EXPECT_NEAR(along, projected, scale) << i;
    double l2 = 0;
    l->get_Length(&l2);
    EXPECT_NEAR(l2, length, scale) << i;
  }
}

}  // namespace

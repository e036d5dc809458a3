// Points constructed on lines, envelopes and multipoints moved by a line, and drawing records
// through a client's transformation: through COM only.
#include <cmath>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/ScaleTransformation.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/transformation.h"

namespace {

// Checks constructions, moves and drawing records by calling COM interfaces on freshly created
// objects and comparing the answers with coordinates worked out by hand. The fixture's helpers
// build the input lines and points, read a point back within 1e-9 and turn a drawing record into a
// vector of LONGs. The construction test uses one point as the target of all its calls, so each
// success replaces the answer before it, and the failing call at the end must leave that point
// empty.
const double c_Pi = std::acos(-1.0);

class PointConstructionsClient : public VexaClient {
 protected:
  ComPtr<ILine2> LineFrom(double fx, double fy, double tx, double ty) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    WKSPoint f{fx, fy}, t{tx, ty};
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function that returns
    // the line cannot do.
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    return line;
  }
  ComPtr<IPoint> PointAt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return p;
  }
  static void ExpectAt(const ComPtr<IPoint>& p, double x, double y) {
    double px = 0, py = 0;
    ASSERT_EQ(p->QueryCoords(&px, &py), S_OK);
    EXPECT_NEAR(px, x, 1e-9);
    EXPECT_NEAR(py, y, 1e-9);
  }
  // The record is written into a 64-byte stack buffer, so it may hold at most 16 LONGs. The size
  // goes in as the room available and comes back as the bytes used, which sets the length of the
  // vector.
  static std::vector<LONG> Record(IUnknown* shape, ITransformation* t) {
    BYTE buffer[64];
    BYTE* at = buffer;
    LONG size = sizeof buffer;
    EXPECT_EQ(As<IWin32Shape>(shape)->ExportToWin32Shape(t, nullptr, &size, &at, 0, nullptr), S_OK);
    std::vector<LONG> words(static_cast<size_t>(size) / 4);
    std::memcpy(words.data(), buffer, words.size() * 4);
    return words;
  }
};

TEST_F(PointConstructionsClient, PointsConstructThemselvesOnALine) {
  ComPtr<ILine2> line = LineFrom(0, 0, 10, 0);
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  ComPtr<IConstructPoint2> c = As<IConstructPoint2>(p);
  ComPtr<ISegment> segment = As<ISegment>(line);

  // TRUE makes 1.2 a share of the length: 1.2 x 10 = 12, past the end at 10, so the extension at
  // the To end is needed.
  ASSERT_EQ(c->ConstructAlong(line.Get(), kovaExtendEmbeddedAtTo, 1.2, VARIANT_TRUE), S_OK);
  ExpectAt(p, 12, 0);
  // FALSE makes 4 a plain distance. The line runs towards +x, and the offset of -3 lands at y =
  // +3, so negative offsets lie to its left.
  ASSERT_EQ(c->ConstructOffset(line.Get(), kovaNoExtension, 4, VARIANT_FALSE, -3), S_OK);
  ExpectAt(p, 4, 3);
  ASSERT_EQ(c->ConstructDeflection(line.Get(), 2, c_Pi / 2), S_OK);
  ExpectAt(p, 0, 2);
  // Equal angles of 45 degrees at both ends meet over the middle, x = 5, at a depth of 5 x tan 45
  // = 5; TRUE puts the meeting point on the right, at y = -5.
  ASSERT_EQ(c->ConstructDeflectionIntersection(line.Get(), c_Pi / 4, c_Pi / 4, VARIANT_TRUE), S_OK);
  ExpectAt(p, 5, -5);
  ComPtr<IPoint> q = PointAt(4, 3);
  ASSERT_EQ(c->ConstructParallel(segment.Get(), kovaNoExtension, q.Get(), 2), S_OK);
  ExpectAt(p, 6, 3);
  // Without a spatial reference the XY tolerance comes from the line's extent, a fine grid:
  // only a point on the line (within 100 tolerances) takes the line's own normal.
  struct Perpendicular {
    double px, py;
    VARIANT_BOOL flip;
    double x, y;
  } perpendiculars[] = {
      {4, 3, VARIANT_FALSE, 4, 2},
      {4, -3, VARIANT_TRUE, 4, 2},
      {4, -3, VARIANT_FALSE, 4, -2},
      {4, 0, VARIANT_FALSE, 4, -2},
  };
  // The foot of each perpendicular is (4, 0), and the answer lies 2 from it, not 2 from the given
  // point. It falls on the given point's side unless flipped: from (4, -3) it is (4, -2), and
  // flipped (4, 2).
  for (const Perpendicular& k : perpendiculars) {
    SCOPED_TRACE(k.py);
    ComPtr<IPoint> from = PointAt(k.px, k.py);
    ASSERT_EQ(c->ConstructPerpendicular(segment.Get(), kovaNoExtension, from.Get(), 2, k.flip), S_OK);
    ExpectAt(p, k.x, k.y);
  }

  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
  WKSPoint corners[] = {{0, 0}, {2, 2}};
  ASSERT_EQ(points->AddWKSPoints(2, corners), S_OK);
  ASSERT_EQ(c->ConstructAverage(points.Get(), static_cast<kovaGeometryAttributes>(0)), S_OK);
  ExpectAt(p, 1, 1);

  // A line without length gives no offset: the failure comes back and the point is empty.
  ComPtr<ILine2> zero = LineFrom(1, 1, 1, 1);
  // The target still holds (1, 1) from the average, so finding it empty shows that the failing
  // call cleared it.
  EXPECT_EQ(c->ConstructOffset(zero.Get(), kovaNoExtension, 0, VARIANT_FALSE, 1), VX_E_ZERO_LENGTH);
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

TEST_F(PointConstructionsClient, EnvelopeAndMultipointMoveByALine) {
  // Only the difference between the ends counts: (4 - 1, 5 - 1) moves everything by (3, 4). Whole
  // numbers this small are exact in a double, so the results are compared without a tolerance.
  ComPtr<ILine2> vector = LineFrom(1, 1, 4, 5);
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(e->PutCoords(0, 0, 2, 1), S_OK);
  ASSERT_EQ(As<ITransform2D>(e)->MoveVector(vector.Get()), S_OK);
  WKSEnvelope box{};
  e->QueryWKSCoords(&box);
  EXPECT_EQ(box.XMin, 3);
  EXPECT_EQ(box.YMin, 4);
  EXPECT_EQ(box.XMax, 5);
  EXPECT_EQ(box.YMax, 5);

  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
  WKSPoint in[] = {{0, 0}, {-1, 2}};
  ASSERT_EQ(points->AddWKSPoints(2, in), S_OK);
  ASSERT_EQ(As<ITransform2D>(points)->MoveVector(vector.Get()), S_OK);
  WKSPoint out[2];
  ASSERT_EQ(points->QueryWKSPoints(0, 2, out), S_OK);
  EXPECT_EQ(out[0].X, 3);
  EXPECT_EQ(out[0].Y, 4);
  EXPECT_EQ(out[1].X, 2);
  EXPECT_EQ(out[1].Y, 6);

  // A line that was never given coordinates is empty, which has its own error code, apart from the
  // one for a null pointer.
  ComPtr<ILine2> empty = New<ILine2>(CLSID_Line);
  EXPECT_EQ(As<ITransform2D>(e)->MoveVector(empty.Get()), VX_E_EMPTY);
  EXPECT_EQ(As<ITransform2D>(points)->MoveVector(nullptr), E_POINTER);
}

TEST_F(PointConstructionsClient, DrawingRecordsThroughAClientTransformation) {
  vxtest::ScaleTransformation t(2, 2);
  ComPtr<IPoint> p = PointAt(1.25, -3.5);
  // Doubling gives (2.5, -7), and the half rounds up to 3.
  EXPECT_EQ(Record(p.Get(), &t), (std::vector<LONG>{3, -7}));

  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(e->PutCoords(0.5, 1, 2, 3.25), S_OK);
  EXPECT_EQ(Record(e.Get(), &t), (std::vector<LONG>{9, 1, 2, 4, 7, 13}));

  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
  WKSPoint in[] = {{1, 2}, {-1.5, 0.25}};
  ASSERT_EQ(points->AddWKSPoints(2, in), S_OK);
  // The points double to (2, 4) and (-3, 0.5); the last ordinate rounds up to 1.
  EXPECT_EQ(Record(points.Get(), &t), (std::vector<LONG>{12, 2, 2, 4, -3, 1, 13}));
}

}  // namespace

// The path's vertices and ends through COM only: a path made by class identifier, edited with
// coordinates and point objects through its point collection, its ends read and moved, its
// closure tested and its orientation reversed. (Z awareness is not set through COM here; the
// unit tests of the path hold the Z-aware cases.)
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Edits paths through their point collection and compares the resulting vertices, segment counts
// and ends with short lists of named points. Most tests start from a path filled by NewPath and
// read it back through Vertices, whose result is turned into text for the comparison. Several
// interfaces are asked of the same object, so an edit made through one is checked through another.
// The steps within a test build on each other, and moving one changes what the later ones expect.
class PathPointsClient : public VexaClient {
 protected:
  ComPtr<IPointCollection4> NewPath(const std::vector<WKSPoint>& points = {}) {
    ComPtr<IPointCollection4> path = New<IPointCollection4>(CLSID_Path);
    if (path && !points.empty()) {
      // AddWKSPoints takes a pointer to non-const points, hence the cast. An empty list skips the
      // call and leaves the path as created.
      EXPECT_EQ(path->AddWKSPoints(static_cast<LONG>(points.size()), const_cast<WKSPoint*>(points.data())), S_OK);
    }
    return path;
  }
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    if (p) p->PutCoords(x, y);
    return p;
  }
  static std::vector<WKSPoint> Vertices(IPointCollection4* path) {
    LONG n = 0;
    path->get_PointCount(&n);
    std::vector<WKSPoint> v(static_cast<size_t>(n));
    if (n > 0) {
      EXPECT_EQ(path->QueryWKSPoints(0, n, v.data()), S_OK);
    }
    return v;
  }
  // std::to_string writes six decimals, so 5 becomes 5.000000 and differences below that precision
  // go unnoticed. In return a failure prints both vertex lists in readable form.
  static std::string Text(const std::vector<WKSPoint>& v) {
    std::string s;
    for (const WKSPoint& q : v) s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
    return s;
  }
  static LONG SegmentCount(IPointCollection4* path) {
    LONG n = -1;
    // Starts at -1, so that a call that writes nothing cannot pass for an empty path's 0.
    As<ISegmentCollection>(path)->get_SegmentCount(&n);
    return n;
  }
  static WKSPoint XY(IPoint* p) {
    WKSPoint q{NAN, NAN};
    p->QueryCoords(&q.X, &q.Y);
    return q;
  }
};

// A macro and not a function, so that a failure is reported at the line of the test that uses it.
#define EXPECT_VERTICES(path, ...) EXPECT_EQ(Text(Vertices(path)), Text(std::vector<WKSPoint>{__VA_ARGS__}))

// The corners of a square with side 10, in counterclockwise order, and its centre X.
const WKSPoint A{0, 0}, B{10, 0}, C{10, 10}, D{0, 10}, X{5, 5};

TEST_F(PathPointsClient, EditsWithCoordinatesAndPoints) {
  ComPtr<IPointCollection4> path = NewPath({A, B, C});
  ASSERT_TRUE(path);
  EXPECT_EQ(SegmentCount(path.Get()), 2);
  ComPtr<IPoint> x = NewPoint(X.X, X.Y);
  IPoint* in[] = {x.Get()};
  EXPECT_EQ(path->ReplacePoints(1, 1, 1, in), S_OK);
  EXPECT_VERTICES(path.Get(), A, X, C);
  // Two of three vertices go. The one left cannot form a segment, so the path has to report one
  // point and zero segments at the same time.
  EXPECT_EQ(path->RemovePoints(0, 2), S_OK);  // one point left
  EXPECT_VERTICES(path.Get(), C);
  EXPECT_EQ(SegmentCount(path.Get()), 0);
  WKSPoint more[] = {D, A};
  EXPECT_EQ(path->InsertWKSPoints(0, 2, more), S_OK);
  EXPECT_VERTICES(path.Get(), D, A, C);
  // A count of -1 means all vertices from the index on.
  EXPECT_EQ(path->RemovePoints(0, -1), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(As<IGeometry>(path.Get())->get_IsEmpty(&empty), S_OK);

  WKSPointZ zs[] = {{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(path->SetWKSPointZs(2, zs), S_OK);
  WKSPointZ back[2];
  EXPECT_EQ(path->QueryWKSPointZs(0, 2, back), S_OK);
  EXPECT_EQ(back[1].X, 4);
  EXPECT_EQ(back[1].Y, 5);
}

TEST_F(PathPointsClient, RefusalsCarryTheirRecords) {
  ComPtr<IPointCollection4> path = NewPath({A, B});
  WKSPoint q[4];
  // Index 1 exists, but two points from there would need index 2, and the path has only 0 and 1.
  // The whole range is checked, not just its start.
  EXPECT_EQ(path->QueryWKSPoints(1, 2, q), VX_E_INDEX_OUT_OF_RANGE);
  ErrorRecordTaken r = TakeErrorRecord();
  EXPECT_EQ(r.source, L"\"kova.Path\"");
  // The client holds IPointCollection4, but the record names the base interface IPointCollection.
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_IPointCollection));
  EXPECT_EQ(r.description, L"The index is outside the collection.");

  ComPtr<IPoint> x = NewPoint(X.X, X.Y);
  VARIANT before, after;
  VariantInit(&before);
  VariantInit(&after);
  V_VT(&before) = VT_I4;
  V_I4(&before) = 0;
  V_VT(&after) = VT_I4;
  V_I4(&after) = 0;
  EXPECT_EQ(path->AddPoint(x.Get(), &before, &after), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(TakeErrorText(), L"Only one of the two positions, before or after, may be given.");
  // VT_ERROR marks the argument as omitted, which leaves only after = 0. X therefore goes behind
  // A, giving A, X, B; a point added by the refused call above would show here as well.
  V_VT(&before) = VT_ERROR;
  EXPECT_EQ(path->AddPoint(x.Get(), &before, &after), S_OK);
  EXPECT_VERTICES(path.Get(), A, X, B);

  // Only -1 stands for the rest; any other negative count, such as -2, is refused.
  EXPECT_EQ(path->RemovePoints(1, -2), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(path->SetWKSPoints(2, nullptr), E_POINTER);
  EXPECT_VERTICES(path.Get(), A, X, B);
}

TEST_F(PathPointsClient, EndPoints) {
  ComPtr<IPointCollection4> pc = NewPath();
  ComPtr<IPath> path = As<IPath>(pc.Get());
  ComPtr<IPoint> p = NewPoint(B.X, B.Y), q = NewPoint(C.X, C.Y), got = NewPoint(9, 9);
  EXPECT_EQ(path->QueryFromPoint(got.Get()), VX_E_EMPTY);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(got->get_IsEmpty(&empty), S_OK);  // cleaned
  ComPtr<IEnvelope> before;
  // The extent is asked for while the path is empty, so the later reading shows that it follows
  // the vertex added in between and is not kept from before.
  EXPECT_EQ(path->get_Envelope(before.Address()), S_OK);

  // On an empty path the new end becomes the first vertex, with no segment yet.
  EXPECT_EQ(path->put_ToPoint(p.Get()), S_OK);
  LONG n = 0;
  pc->get_PointCount(&n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(SegmentCount(pc.Get()), 0);
  ComPtr<IEnvelope> envelope;
  EXPECT_EQ(path->get_Envelope(envelope.Address()), S_OK);
  double xmin = NAN, ymax = NAN;
  envelope->get_XMin(&xmin);
  envelope->get_YMax(&ymax);
  EXPECT_EQ(xmin, B.X);
  EXPECT_EQ(ymax, B.Y);
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(path->get_IsClosed(&closed), S_OK);  // a point is closed
  EXPECT_EQ(closed, VARIANT_TRUE);

  // With a single vertex the new end is added behind it, giving B, C. Once a segment exists, as
  // for put_FromPoint below, the end vertex is moved and the count stays.
  EXPECT_EQ(path->put_ToPoint(q.Get()), S_OK);
  EXPECT_VERTICES(pc.Get(), B, C);
  ComPtr<IPoint> a = NewPoint(A.X, A.Y);
  EXPECT_EQ(path->put_FromPoint(a.Get()), S_OK);  // the first segment's start moves
  EXPECT_VERTICES(pc.Get(), A, C);
  EXPECT_EQ(SegmentCount(pc.Get()), 1);

  ComPtr<IPoint> nothing = New<IPoint>(CLSID_Point);
  EXPECT_EQ(path->put_FromPoint(nothing.Get()), VX_E_EMPTY);
  EXPECT_EQ(TakeErrorText(), L"The operation cannot be performed on an empty geometry.");
  EXPECT_VERTICES(pc.Get(), A, C);

  ComPtr<IPoint> from, to;
  EXPECT_EQ(path->get_FromPoint(from.Address()), S_OK);
  EXPECT_EQ(path->get_ToPoint(to.Address()), S_OK);
  EXPECT_EQ(XY(from.Get()).X, A.X);
  EXPECT_EQ(XY(to.Get()).Y, C.Y);
  EXPECT_EQ(path->get_FromPoint(nullptr), E_POINTER);
  EXPECT_EQ(path->get_IsClosed(nullptr), E_POINTER);
}

TEST_F(PathPointsClient, ClosureAndReversal) {
  ComPtr<IPointCollection4> pc = NewPath({A, B, C, A});
  ComPtr<IPath> path = As<IPath>(pc.Get());
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(path->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
  EXPECT_EQ(pc->RemovePoints(3, 1), S_OK);
  // The answer comes twice, as S_FALSE and as VARIANT_FALSE. S_FALSE is a success code, so a
  // SUCCEEDED test alone would not tell open from closed.
  EXPECT_EQ(path->get_IsClosed(&closed), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);

  ComPtr<ISegmentCollection> sc = As<ISegmentCollection>(pc.Get());
  ComPtr<ISegment> first, last;
  // Both segments are held from before the reversal, so that they can be compared by pointer
  // afterwards.
  sc->get_Segment(0, first.Address());
  sc->get_Segment(1, last.Address());
  double length = 0;
  path->get_Length(&length);
  EXPECT_EQ(path->ReverseOrientation(), S_OK);
  EXPECT_VERTICES(pc.Get(), C, B, A);
  ComPtr<ISegment> now;
  sc->get_Segment(0, now.Address());
  EXPECT_EQ(now.Get(), last.Get());  // the same segments, in reverse order
  double reversed = 0;
  path->get_Length(&reversed);
  // Exact equality holds because both sums are 10 + 10, whichever segment comes first.
  EXPECT_EQ(reversed, length);
  EXPECT_EQ(path->ReverseOrientation(), S_OK);
  EXPECT_VERTICES(pc.Get(), A, B, C);
  sc->get_Segment(0, now.Address());
  EXPECT_EQ(now.Get(), first.Get());

  ComPtr<ICurve3D> curve3D = As<ICurve3D>(pc.Get());
  EXPECT_EQ(curve3D->get_IsClosed3D(nullptr), E_POINTER);
}

}  // namespace

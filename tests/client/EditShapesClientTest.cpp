// Rectangles, circles, moves and transformations of polylines and polygons on their parts,
// and a point's buffer beyond the tolerance, through COM only: closed-form figures, all or
// nothing on refused input.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"
#include "support/PolyShapeBytes.h"
#include "vexa/polycurve.h"

namespace {

constexpr double c_Pi = 3.14159265358979323846;

// The helpers take any interface of a geometry and query the one they need, so a test can pass its
// ISegmentCollection pointer straight in. Interface queries are checked inside the helpers, while
// several plain getters are not and rely on the starting value of their output.
class EditShapes : public VexaClient {
 protected:
  // Three parts in shape mode: two straight lines and a two-segment chain.
  ComPtr<ISegmentCollection> Loaded(bool polygon) {
    vxtest::Form f;
    f.type = polygon ? 5 : 3;
    f.box[2] = 20;
    f.box[3] = 20;
    // Each entry of parts is the index of a part's first point, and a part runs up to the next
    // entry or the end of xy. The polygon has 8 points starting at 0 and 4: two triangles, each
    // repeating its first point to close. The polyline has 7 points starting at 0, 2 and 4, so
    // parts of 2, 2 and 3 points. Neither shape starts with 0 or 1 parts, so a count of 0 or 1
    // after a call shows that the old parts were replaced.
    if (polygon) {
      f.parts = {0, 4};
      f.xy = {0, 0, 0, 10, 10, 10, 0, 0, 12, 12, 12, 20, 20, 20, 12, 12};
    } else {
      f.parts = {0, 2, 4};
      f.xy = {0, 0, 1, 1, 5, 5, 6, 6, 10, 10, 11, 11, 20, 20};
    }
    std::vector<unsigned char> bytes = vxtest::Build(f);
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(shape->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    return segments;
  }

  ComPtr<IEnvelope> Box(double xmin, double ymin, double xmax, double ymax) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(e->PutCoords(xmin, ymin, xmax, ymax), S_OK);
    return e;
  }

  ComPtr<IPoint> At(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  static LONG PartCount(IUnknown* g) {
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    // Starts at -1 so that a getter that fails without writing cannot pass for an empty geometry,
    // which some tests expect as 0.
    LONG n = -1;
    parts->get_GeometryCount(&n);
    return n;
  }

  static ComPtr<IGeometry> Part(IUnknown* g, LONG i) {
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    ComPtr<IGeometry> part;
    EXPECT_EQ(parts->get_Geometry(i, part.Address()), S_OK);
    return part;
  }

  static double PartLength(IUnknown* g, LONG i) {
    ComPtr<ICurve> curve;
    EXPECT_EQ(Part(g, i)->QueryInterface(IID_ICurve, curve.VoidAddress()), S_OK);
    // No curve has a negative length, so -1 left in place by a failing getter fails the comparison
    // in the test.
    double length = -1;
    curve->get_Length(&length);
    return length;
  }

  static WKSEnvelope Extent(IUnknown* g) {
    ComPtr<IGeometry> geometry;
    EXPECT_EQ(g->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
    ComPtr<IEnvelope> e;
    EXPECT_EQ(geometry->get_Envelope(e.Address()), S_OK);
    WKSEnvelope w{};
    e->QueryWKSCoords(&w);
    return w;
  }

  // The tolerance leaves room for rounding in computed extents, such as those of an arc or of a
  // moved geometry.
  static void ExpectExtent(IUnknown* g, double xmin, double ymin, double xmax, double ymax) {
    const WKSEnvelope w = Extent(g);
    EXPECT_NEAR(w.XMin, xmin, 1e-9);
    EXPECT_NEAR(w.YMin, ymin, 1e-9);
    EXPECT_NEAR(w.XMax, xmax, 1e-9);
    EXPECT_NEAR(w.YMax, ymax, 1e-9);
  }

  static bool KnownSimple(IUnknown* g) {
    ComPtr<ITopologicalOperator> topo;
    EXPECT_EQ(g->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
    VARIANT_BOOL simple = VARIANT_FALSE;
    topo->get_IsKnownSimple(&simple);
    return simple == VARIANT_TRUE;
  }
};

// The rectangle is one closed part of four sides through the corners, known simple.
TEST_F(EditShapes, SetRectangleLeavesOneClosedPart) {
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "polygon" : "polyline");
    ComPtr<ISegmentCollection> g = Loaded(polygon);
    ASSERT_EQ(g->SetRectangle(Box(1, 2, 4, 6).Get()), S_OK);
    EXPECT_EQ(PartCount(g.Get()), 1);
    // The sides are 4 - 1 = 3 and 6 - 2 = 4, so the perimeter is 2 * (3 + 4) = 14.
    EXPECT_NEAR(PartLength(g.Get(), 0), 14.0, 1e-12);
    ExpectExtent(g.Get(), 1, 2, 4, 6);
    ComPtr<IPointCollection> points;
    ASSERT_EQ(Part(g.Get(), 0)->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
    LONG n = 0;
    points->get_PointCount(&n);
    // Four corners plus the repeated first one. This has to stop the test on another count,
    // because the query below fills a fixed array of five.
    ASSERT_EQ(n, 5);
    WKSPoint corners[5];
    points->QueryWKSPoints(0, 5, corners);
    EXPECT_EQ(corners[0].X, corners[4].X);
    EXPECT_EQ(corners[0].Y, corners[4].Y);
    // Checks the values each vertex may take but not their order, so the starting corner and the
    // direction of the ring stay open. Together with the length and the extent this still pins the
    // outline.
    for (const WKSPoint& c : corners) {
      EXPECT_TRUE(c.X == 1 || c.X == 4) << c.X;
      EXPECT_TRUE(c.Y == 2 || c.Y == 6) << c.Y;
    }
    EXPECT_TRUE(KnownSimple(g.Get()));
  }
}

// The envelope's spatial reference and awareness become the geometry's and its part's.
TEST_F(EditShapes, SetRectangleTakesTheEnvelopesReferenceAndAwareness) {
  ComPtr<ISegmentCollection> g = Loaded(false);
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IEnvelope> box = Box(0, 0, 2, 2);
  box->putref_SpatialReference(sr.Get());
  ComPtr<IZAware> boxZ;
  ASSERT_EQ(box->QueryInterface(IID_IZAware, boxZ.VoidAddress()), S_OK);
  boxZ->put_ZAware(VARIANT_TRUE);
  box->put_ZMin(3);
  box->put_ZMax(5);
  ASSERT_EQ(g->SetRectangle(box.Get()), S_OK);

  ComPtr<IGeometry> geometry;
  g->QueryInterface(IID_IGeometry, geometry.VoidAddress());
  ComPtr<ISpatialReference> taken;
  geometry->get_SpatialReference(taken.Address());
  // Stops here on a null reference, since the pointer is dereferenced just below.
  ASSERT_TRUE(taken);
  // COM guarantees one pointer per object only for IUnknown, so identity is compared through it.
  // Equal pointers show that the geometry holds the very same reference object and not a copy.
  ComPtr<IUnknown> a, b;
  taken->QueryInterface(IID_IUnknown, a.VoidAddress());
  sr->QueryInterface(IID_IUnknown, b.VoidAddress());
  EXPECT_EQ(a.Get(), b.Get());
  ComPtr<IZAware> partZ;
  // Asks the part and not the whole geometry, because the awareness has to reach the new part as
  // well.
  ASSERT_EQ(Part(g.Get(), 0)->QueryInterface(IID_IZAware, partZ.VoidAddress()), S_OK);
  VARIANT_BOOL aware = VARIANT_FALSE;
  partZ->get_ZAware(&aware);
  EXPECT_EQ(aware, VARIANT_TRUE);
}

TEST_F(EditShapes, EmptyInputEmptiesTheGeometry) {
  ComPtr<ISegmentCollection> g = Loaded(false);
  ComPtr<IEnvelope> empty = New<IEnvelope>(CLSID_Envelope);
  EXPECT_EQ(g->SetRectangle(empty.Get()), S_OK);
  EXPECT_EQ(PartCount(g.Get()), 0);

  // A fresh polygon is loaded because the geometry above is already empty, and a count of 0 would
  // then prove nothing about SetCircle.
  g = Loaded(true);
  // A new point without coordinates is empty. Empty input is a valid request answered with S_OK,
  // unlike the null pointers below, which are refused with E_POINTER.
  ComPtr<IPoint> nowhere = New<IPoint>(CLSID_Point);
  EXPECT_EQ(g->SetCircle(nowhere.Get(), 5), S_OK);
  EXPECT_EQ(PartCount(g.Get()), 0);

  EXPECT_EQ(g->SetRectangle(nullptr), E_POINTER);
  EXPECT_EQ(g->SetCircle(nullptr, 1), E_POINTER);
}

// One circular arc all round: length 2 pi r, the square about the center as extent.
TEST_F(EditShapes, SetCircleIsOneArcAllRound) {
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "polygon" : "polyline");
    ComPtr<ISegmentCollection> g = Loaded(polygon);
    ASSERT_EQ(g->SetCircle(At(3, 4).Get(), 2), S_OK);
    EXPECT_EQ(PartCount(g.Get()), 1);
    // With r = 2 the length is 2 * pi * 2 = 4 pi, and the extent is 3 - 2 to 3 + 2 by 4 - 2 to 4 +
    // 2, that is (1, 2, 5, 6).
    EXPECT_NEAR(PartLength(g.Get(), 0), 4 * c_Pi, 1e-9);
    ExpectExtent(g.Get(), 1, 2, 5, 6);
    EXPECT_TRUE(KnownSimple(g.Get()));
    ComPtr<ISegmentCollection> ring;
    ASSERT_EQ(Part(g.Get(), 0)->QueryInterface(IID_ISegmentCollection, ring.VoidAddress()), S_OK);
    LONG segments = 0;
    ring->get_SegmentCount(&segments);
    EXPECT_EQ(segments, 1);
  }
}

// A radius the circle refuses leaves every part where it was.
TEST_F(EditShapes, RefusedRadiusLeavesTheGeometry) {
  for (double radius : {-1.0, std::nan("")}) {
    SCOPED_TRACE(radius);
    ComPtr<ISegmentCollection> g = Loaded(false);
    const WKSEnvelope before = Extent(g.Get());
    // Accepts any answer other than S_OK; what matters is that the three loaded parts and their
    // extent survive the call.
    EXPECT_NE(g->SetCircle(At(3, 4).Get(), radius), S_OK);
    EXPECT_EQ(PartCount(g.Get()), 3);
    const WKSEnvelope after = Extent(g.Get());
    EXPECT_EQ(after.XMax, before.XMax);
    EXPECT_EQ(after.YMin, before.YMin);
  }
}

// A move of a curved geometry runs on its parts: the extent follows, the length stays.
TEST_F(EditShapes, MoveShiftsEveryPart) {
  ComPtr<ISegmentCollection> g = Loaded(false);
  ASSERT_EQ(g->SetCircle(At(3, 4).Get(), 2), S_OK);
  ComPtr<ITransform2D> move;
  ASSERT_EQ(g->QueryInterface(IID_ITransform2D, move.VoidAddress()), S_OK);
  EXPECT_EQ(move->Move(1, 2), S_OK);
  // The circle's box (1, 2, 5, 6) shifted by (1, 2) gives (2, 4, 6, 8).
  ExpectExtent(g.Get(), 2, 4, 6, 8);
  EXPECT_NEAR(PartLength(g.Get(), 0), 4 * c_Pi, 1e-9);
}

// A transformation of the client's own that doubles every coordinate.
class Doubling : public ITransformation {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation)) {
      *out = static_cast<ITransformation*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at 1 for the test itself and Release never deletes, which lets the object
  // live on the stack. A test can then read m_refs to see whether its callee gave back each
  // reference it took.
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG count, double* in, double* out) override {
    for (LONG i = 0; i < count; ++i) out[i] = 2 * in[i];
    return S_OK;
  }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection, LONG count, double* in, double* out) override {
    // Points come as X, Y pairs, so count points are 2 * count doubles, whereas measures are one
    // double each. Each element is read before the same index is written, so in and out may be the
    // same array.
    for (LONG i = 0; i < 2 * count; ++i) out[i] = 2 * in[i];
    return S_OK;
  }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  ULONG m_refs = 1;
};

TEST_F(EditShapes, TransformReachesEveryPart) {
  ComPtr<ISegmentCollection> g = Loaded(true);
  ASSERT_EQ(g->SetRectangle(Box(1, 2, 4, 6).Get()), S_OK);
  ComPtr<ITransform2D> t;
  ASSERT_EQ(g->QueryInterface(IID_ITransform2D, t.VoidAddress()), S_OK);
  Doubling doubling;
  EXPECT_EQ(t->Transform(kovaTransformForward, &doubling), S_OK);
  // Doubling takes the corners (1, 2) and (4, 6) to (2, 4) and (8, 12), and the perimeter from 14
  // to 28.
  ExpectExtent(g.Get(), 2, 4, 8, 12);
  EXPECT_NEAR(PartLength(g.Get(), 0), 28.0, 1e-12);
  EXPECT_EQ(t->Transform(kovaTransformForward, nullptr), E_POINTER);
  // Back at the initial 1: Transform kept no reference to the stack object, which would dangle
  // once the test returns.
  EXPECT_EQ(doubling.m_refs, 1u);
}

// Beyond the tolerance a point's buffer is the circle polygon about it; within it (or for a
// NaN distance) a copy of the point; an empty point gives an empty polygon.
TEST_F(EditShapes, PointBufferIsACirclePolygon) {
  ComPtr<ITopologicalOperator> point;
  ASSERT_EQ(At(3, 4)->QueryInterface(IID_ITopologicalOperator, point.VoidAddress()), S_OK);
  ComPtr<IGeometry> buffer;
  ASSERT_EQ(point->Buffer(2, buffer.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  buffer->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryPolygon);
  ExpectExtent(buffer.Get(), 1, 2, 5, 6);
  EXPECT_NEAR(PartLength(buffer.Get(), 0), 4 * c_Pi, 1e-9);

  // A negative distance is not an error and does not give an empty result for a point: -3 is
  // answered with a point, as 0 and NaN are.
  for (double within : {0.0, -3.0, std::nan("")}) {
    ComPtr<IGeometry> copy;
    ASSERT_EQ(point->Buffer(within, copy.Address()), S_OK);
    copy->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPoint) << within;
  }

  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  ComPtr<ITopologicalOperator> nothing;
  ASSERT_EQ(empty->QueryInterface(IID_ITopologicalOperator, nothing.VoidAddress()), S_OK);
  ComPtr<IGeometry> none;
  ASSERT_EQ(nothing->Buffer(10, none.Address()), S_OK);
  // The variable still holds kovaGeometryPoint from the loop, so the polygon expected next cannot
  // be a leftover value.
  none->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryPolygon);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  none->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  EXPECT_EQ(point->Buffer(1, nullptr), E_POINTER);
}

}  // namespace

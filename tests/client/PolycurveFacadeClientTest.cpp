// Polylines and polygons read from shape buffers, through COM only: the facade's counts and
// point copies, moves, 3D lengths, assignment and equality in shape mode, and the polygon's
// boundary and envelope test.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"
#include "support/PolyShapeBytes.h"

namespace {

using vxtest::Form;

class PolyFacadeClient : public VexaClient {
 protected:
  // A new geometry of clsid that read f (trusted unless told otherwise).
  ComPtr<IKOVAShape2> Read(REFCLSID clsid, const Form& f, LONG flags = 0) {
    ComPtr<IKOVAShape2> g = New<IKOVAShape2>(clsid);
    std::vector<unsigned char> bytes = vxtest::Build(f);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(g->ImportFromKOVAShapeEx(flags, &size, bytes.data()), S_OK);
    return g;
  }

  // Asks for the size first, exports into a block that large, then trims to the size the export
  // reports. Any success code of the export is accepted, not S_OK alone.
  static std::vector<unsigned char> Written(IKOVAShape2* g, LONG flags) {
    LONG size = 0;
    EXPECT_EQ(g->get_KOVAShapeSizeEx2(flags, &size), S_OK);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    EXPECT_TRUE(SUCCEEDED(g->ExportToKOVAShapeEx2(flags, &size, bytes.data())));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
};

// n points along X in one part; Zs 0, 1, 2, ... when asked.
Form Straight(int n, uint32_t type = 3, bool z = false) {
  // Zs are written only when z is true, whatever the type word says, so a caller passing type 10
  // or a word with kZ must pass z as well. Straight(3) gives (0,0) (1,0) (2,0) and a box reaching
  // X = 2; n must be at least 1 for the box to make sense.
  Form f;
  f.type = type;
  f.parts = {0};
  for (int i = 0; i < n; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(0);
    if (z) f.zs.push_back(i);
  }
  f.box[2] = n - 1;
  f.z = z;
  if (z) f.zRange[1] = n - 1;
  return f;
}

// The closed square ring (0,0) (0,1) (1,1) (1,0), clockwise, of the given type.
Form Square(uint32_t type, bool z, bool m) {
  Form f;
  f.type = type;
  f.box[2] = f.box[3] = 1;
  f.parts = {0};
  // The first vertex is repeated to close the ring, and the Zs and Ms below repeat their first
  // value for the same reason: five vertices, five values.
  f.xy = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  f.z = z;
  f.m = m;
  if (z) {
    f.zs = {1, 2, 3, 4, 1};
    f.zRange[0] = 1;
    f.zRange[1] = 4;
  }
  if (m) {
    f.ms = {5, 6, 7, 8, 5};
    f.mRange[0] = 5;
    f.mRange[1] = 8;
  }
  return f;
}

TEST_F(PolyFacadeClient, BoundaryIsThePolygonsBufferUnderThePolylineType) {
  struct Case {
    const char* name;
    Form polygon;
    uint32_t lineType;
  };
  Form general = Square(51 | vxtest::kZ | vxtest::kM | vxtest::kCurves, true, true);
  // Square sets only the Z and M flags, so the flag that goes with kCurves in the type word is set
  // by hand.
  general.curves = true;
  vxtest::AddArc(general, 1, 0.5, 1);  // the top edge bulges as a half circle
  const Case cases[] = {
      {"plain", Square(5, false, false), 3},
      {"ZM", Square(15, true, true), 13},
      {"Z", Square(19, true, false), 10},
      {"M", Square(25, false, true), 23},
      {"general with curves", general, 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves},
  };
  for (const Case& c : cases) {
    ComPtr<IKOVAShape2> polygon = Read(CLSID_Polygon, c.polygon);
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(polygon->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    ComPtr<IGeometry> boundary;
    ASSERT_EQ(topology->get_Boundary(boundary.Address()), S_OK) << c.name;
    kovaGeometryType type = kovaGeometryNull;
    boundary->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolyline) << c.name;
    ComPtr<IKOVAShape2> line;
    ASSERT_EQ(boundary->QueryInterface(IID_IKOVAShape2, line.VoidAddress()), S_OK);
    // Both geometries are exported with the same flags, so the bytes can differ only through the
    // geometries themselves.
    std::vector<unsigned char> ring = Written(polygon.Get(), 0x401);
    std::vector<unsigned char> path = Written(line.Get(), 0x401);
    // This has to stop the test on a mismatch, because std::equal below reads as many bytes from
    // path as ring holds.
    ASSERT_EQ(path.size(), ring.size()) << c.name;
    uint32_t word = 0;
    std::memcpy(&word, path.data(), 4);
    EXPECT_EQ(word, c.lineType) << c.name;
    // The type word fills the first four bytes and is the one permitted difference; box, parts,
    // vertices, Zs, Ms and curves must match byte for byte.
    EXPECT_TRUE(std::equal(ring.begin() + 4, ring.end(), path.begin() + 4)) << c.name;
    // Neither taking the boundary nor exporting may have switched the polygon out of shape mode.
    EXPECT_TRUE(PolycurveInShapeMode(polygon.Get())) << c.name;
  }
}

TEST_F(PolyFacadeClient, CountsAndPointCopiesOfARead) {
  Form f = Straight(10);
  // The second part starts at vertex 4, which leaves parts of 4 and 6 vertices and 3 + 5 = 8
  // segments. No segment joins vertex 3 to vertex 4.
  f.parts = {0, 4};
  ComPtr<IKOVAShape2> line = Read(CLSID_Polyline, f);
  ComPtr<IPointCollection> points;
  ComPtr<ISegmentCollection> segments;
  ComPtr<IGeometryCollection> parts;
  ASSERT_EQ(line->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  ASSERT_EQ(line->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  ASSERT_EQ(line->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
  LONG n = 0;
  EXPECT_EQ(points->get_PointCount(&n), S_OK);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(segments->get_SegmentCount(&n), S_OK);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(parts->get_GeometryCount(&n), S_OK);
  EXPECT_EQ(n, 2);
  WKSPoint out[5] = {};
  // A start of -1 asks for the last points: three of ten means X = 7, 8 and 9.
  EXPECT_EQ(points->QueryWKSPoints(-1, 3, out), S_OK);
  EXPECT_EQ(out[0].X, 7);
  EXPECT_EQ(out[2].X, 9);
  // Only two points remain from index 8, so a count of 5 is cut short and still answers S_OK.
  EXPECT_EQ(points->QueryWKSPoints(8, 5, out), S_OK);
  EXPECT_EQ(out[0].X, 8);
  EXPECT_EQ(out[1].X, 9);
  // A start equal to the point count is an error and not an empty copy.
  EXPECT_EQ(points->QueryWKSPoints(10, 1, out), VX_E_INDEX_OUT_OF_RANGE);
  ComPtr<IEnumSegment> walk;
  ASSERT_EQ(segments->get_EnumSegments(walk.Address()), S_OK);
  LONG count = 0;
  for (;;) {
    // A fresh pointer for each step releases the previous segment. The walk ends at the first
    // answer other than S_OK and has to cross from one part into the next to reach 8.
    ComPtr<ISegment> s;
    LONG part = 0, index = 0;
    if (walk->Next(s.Address(), &part, &index) != S_OK) break;
    ++count;
  }
  EXPECT_EQ(count, 8);
  // The counts, the copies and even the segment walk must all have been served without leaving
  // shape mode.
  EXPECT_TRUE(PolycurveInShapeMode(line.Get()));
}

TEST_F(PolyFacadeClient, StraightBuffersMoveInShapeModeCurvedOnesOnTheirParts) {
  ComPtr<IKOVAShape2> line = Read(CLSID_Polyline, Straight(3));
  ComPtr<ITransform2D> move;
  ASSERT_EQ(line->QueryInterface(IID_ITransform2D, move.VoidAddress()), S_OK);
  EXPECT_EQ(move->Move(5, 1), S_OK);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(line->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  WKSPoint out[3] = {};
  EXPECT_EQ(points->QueryWKSPoints(0, 3, out), S_OK);
  // The last vertex (2, 0) moved by (5, 1) is (7, 1).
  EXPECT_EQ(out[2].X, 7);
  EXPECT_EQ(out[2].Y, 1);
  EXPECT_TRUE(PolycurveInShapeMode(line.Get()));

  Form curved = Straight(3, 50 | vxtest::kCurves);
  curved.curves = true;
  vxtest::AddArc(curved, 0, 0.5, 0.5);
  ComPtr<IKOVAShape2> arc = Read(CLSID_Polyline, curved);
  ComPtr<ITransform2D> moveArc;
  ASSERT_EQ(arc->QueryInterface(IID_ITransform2D, moveArc.VoidAddress()), S_OK);
  moveArc->Move(5, 1);
  // The same move on a line with an arc is expected to leave shape mode, unlike the straight line
  // above.
  EXPECT_FALSE(PolycurveInShapeMode(arc.Get()));
}

TEST_F(PolyFacadeClient, Length3DOfAReadAndOfACurvedRead) {
  ComPtr<IKOVAShape2> line = Read(CLSID_Polyline, Straight(4, 10, true));
  ComPtr<ICurve3D> curve;
  ASSERT_EQ(line->QueryInterface(IID_ICurve3D, curve.VoidAddress()), S_OK);
  double length = 0;
  EXPECT_EQ(curve->get_Length3D(&length), S_OK);
  // Three segments, each 1 long in X and 1 in Z, so each measures the square root of 2.
  EXPECT_NEAR(length, 3 * std::sqrt(2.0), 1e-12);

  Form curved = Straight(3, 50 | vxtest::kZ | vxtest::kCurves, true);
  curved.curves = true;
  vxtest::AddArc(curved, 0, 0.5, 0.5);
  ComPtr<IKOVAShape2> arc = Read(CLSID_Polyline, curved);
  ComPtr<ICurve3D> arcCurve;
  ASSERT_EQ(arc->QueryInterface(IID_ICurve3D, arcCurve.VoidAddress()), S_OK);
  // An arc has no 3D length here, so the whole line is refused, even though its second segment is
  // straight. The error record is read straight after and must name the interface called.
  EXPECT_EQ(arcCurve->get_Length3D(&length), VX_E_WRONG_SEGMENT_KIND);
  ErrorRecordTaken record = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_ICurve3D));
}

// Z-aware polylines from parts of (x, y, z) vertices.
Form PartsZ(const std::vector<std::vector<std::array<double, 3>>>& parts) {
  Form f;
  f.type = 10;
  f.z = true;
  // The Z range starts inverted so that the first vertex sets both ends; raisedAndLow ends with 0
  // to 100. With no vertices it would stay inverted.
  f.zRange[0] = 1e300;
  f.zRange[1] = -1e300;
  for (const auto& part : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const auto& v : part) {
      f.xy.push_back(v[0]);
      f.xy.push_back(v[1]);
      f.zs.push_back(v[2]);
      f.zRange[0] = std::min(f.zRange[0], v[2]);
      f.zRange[1] = std::max(f.zRange[1], v[2]);
    }
  }
  return f;
}

// The nearest point in space: each segment measures in 3D, so a segment that is nearer in the
// plane but far above loses; the point found carries the segment's Z.
TEST_F(PolyFacadeClient, NearestPointsInSpace) {
  // From (5, 1, 0) the raised part is 1 away in the plane but about 100 in space, while the low
  // part is 4 away in both, so the two operators must pick different parts.
  const Form raisedAndLow = PartsZ({{{0, 0, 100}, {10, 0, 100}}, {{0, 5, 0}, {10, 5, 0}}});
  // The first segment climbs along (1, 0, 1). From (5, 0, 15) the foot of the perpendicular falls
  // at (5*10 + 15*10) / 200 = 1, the segment's very end, hence (10, 0, 10). The point (-4, 0, -4)
  // lies on the segment's backward extension, so it is its own answer when extension is asked for.
  const Form sloped = PartsZ({{{0, 0, 0}, {10, 0, 10}, {10, 10, 10}}});
  // The last vertex repeats the first, which closes the part. Extended backwards, the first
  // segment would offer (-4, 0, 0) to the query (-4, -4, 0); the expected answer stays at the
  // start vertex.
  const Form ring = PartsZ({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}});
  struct Case {
    const char* name;
    const Form* form;
    double x, y, z;
    kovaSegmentExtension extension;
    double nx, ny, nz;
  } cases[] = {
      {"the low part beats the raised one", &raisedAndLow, 5, 1, 0, kovaNoExtension, 5, 5, 0},
      {"on a sloped segment", &sloped, 5, 0, 5, kovaNoExtension, 5, 0, 5},
      {"above a sloped segment", &sloped, 5, 0, 15, kovaNoExtension, 10, 0, 10},
      {"before the start, not extended", &sloped, -4, 0, -4, kovaNoExtension, 0, 0, 0},
      {"before the start, extended", &sloped, -4, 0, -4, kovaExtendTangentAtFrom, -4, 0, -4},
      {"a closed part is not extended", &ring, -4, -4, 0, kovaExtendTangentAtFrom, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IKOVAShape2> line = Read(CLSID_Polyline, *c.form);
    ComPtr<IProximityOperator3D> proximity;
    ASSERT_EQ(line->QueryInterface(IID_IProximityOperator3D, proximity.VoidAddress()), S_OK);
    ComPtr<IPoint> query = New<IPoint>(CLSID_Point);
    // The query point needs a Z of its own; the next test shows the refusal without one.
    As<IZAware>(query.Get())->put_ZAware(VARIANT_TRUE);
    query->PutCoords(c.x, c.y);
    query->put_Z(c.z);
    ComPtr<IPoint> nearest;
    ASSERT_EQ(proximity->ReturnNearestPoint3D(query.Get(), c.extension, nearest.Address()), S_OK);
    // NAN makes the checks below fail if a coordinate is never written.
    double x = NAN, y = NAN, z = NAN;
    nearest->QueryCoords(&x, &y);
    nearest->get_Z(&z);
    EXPECT_NEAR(x, c.nx, 1e-12);
    EXPECT_NEAR(y, c.ny, 1e-12);
    EXPECT_NEAR(z, c.nz, 1e-12);
    // The plane's nearest point takes no Z and may lie elsewhere.
    ComPtr<IProximityOperator> plane;
    ASSERT_EQ(line->QueryInterface(IID_IProximityOperator, plane.VoidAddress()), S_OK);
    ComPtr<IPoint> flat;
    ASSERT_EQ(plane->ReturnNearestPoint(query.Get(), c.extension, flat.Address()), S_OK);
    // Only this form has different answers in the plane and in space: Y is 0 on the raised part
    // here, against 5 above.
    if (c.form == &raisedAndLow) {
      flat->QueryCoords(&x, &y);
      EXPECT_EQ(y, 0);
    }
  }
}

TEST_F(PolyFacadeClient, NearestPointsInSpaceAreRefusedWithoutZ) {
  ComPtr<IPoint> query = New<IPoint>(CLSID_Point);
  query->PutCoords(1, 1);
  ComPtr<IPoint> out = New<IPoint>(CLSID_Point);
  // Reads a fresh geometry for each call and returns the operator's result unchecked, so that
  // refusals can be compared. The answers all go into the one point out.
  auto nearestOf = [&](const Form& f, REFCLSID clsid, IPoint* q) {
    ComPtr<IKOVAShape2> g = Read(clsid, f);
    ComPtr<IProximityOperator3D> proximity;
    EXPECT_EQ(g->QueryInterface(IID_IProximityOperator3D, proximity.VoidAddress()), S_OK);
    return proximity->QueryNearestPoint3D(q, kovaNoExtension, out.Get());
  };
  // Neither the geometry without Zs nor the query point without a Z has a place in space.
  EXPECT_EQ(nearestOf(Straight(3), CLSID_Polyline, query.Get()), VX_E_NOT_Z_AWARE);
  // In the call before, both sides lack Z and the geometry's refusal comes first. Here only the
  // point lacks one, which gives a different error.
  EXPECT_EQ(nearestOf(Straight(3, 10, true), CLSID_Polyline, query.Get()), VX_E_Z_RANGE_EMPTY);
  As<IZAware>(query.Get())->put_ZAware(VARIANT_TRUE);
  query->put_Z(1);
  // Only lines measure in space; a polygon is the surface of its triangles there.
  Form curved = Straight(3, 50 | vxtest::kZ | vxtest::kCurves, true);
  curved.curves = true;
  vxtest::AddArc(curved, 0, 0.5, 0.5);
  EXPECT_EQ(nearestOf(curved, CLSID_Polyline, query.Get()), VX_E_WRONG_SEGMENT_KIND);
  EXPECT_EQ(nearestOf(Square(19, true, false), CLSID_Polygon, query.Get()), S_OK);
  // An empty polyline answers an empty point.
  Form empty;
  empty.type = 10;
  empty.z = true;
  // The point gets coordinates first, so an empty point afterwards proves that the call cleared it
  // and did not just leave it alone.
  out->PutCoords(3, 3);
  EXPECT_EQ(nearestOf(empty, CLSID_Polyline, query.Get()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  out->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
}

TEST_F(PolyFacadeClient, EnvelopeTestOfReadPolygons) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  ComPtr<IPolygon5> square;
  // The pointer Read returns is gone at the end of this statement; the reference held by square
  // keeps the polygon alive for the calls below.
  ASSERT_EQ(Read(CLSID_Polygon, Square(5, false, false))->QueryInterface(IID_IPolygon5, square.VoidAddress()), S_OK);
  EXPECT_EQ(square->get_IsEnvelope(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_TRUE(PolycurveInShapeMode(square.Get()));

  Form triangle = Square(5, false, false);
  // Only the vertices change. The triangle (0,0) (0,1) (1,0) fills the same unit box as the
  // square, so the box alone cannot give the answer. A negative answer comes as S_FALSE together
  // with a false value.
  triangle.xy = {0, 0, 0, 1, 1, 0, 0, 0};
  ComPtr<IPolygon5> three;
  ASSERT_EQ(Read(CLSID_Polygon, triangle)->QueryInterface(IID_IPolygon5, three.VoidAddress()), S_OK);
  EXPECT_EQ(three->get_IsEnvelope(&answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);

  ComPtr<IPolygon5> untrusted;
  ASSERT_EQ(Read(CLSID_Polygon, Square(5, false, false), kovaShapeImportNonTrusted)
                ->QueryInterface(IID_IPolygon5, untrusted.VoidAddress()),
            S_OK);
  // A polygon read as not trusted is not known to be simple, so the question is refused, although
  // its bytes equal those of the first square.
  EXPECT_EQ(untrusted->get_IsEnvelope(&answer), VX_E_NOT_KNOWN_SIMPLE);
  ErrorRecordTaken record = TakeErrorRecord();
  // The record names IPolygon even though the call went through IPolygon5.
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IPolygon));
  EXPECT_FALSE(record.description.empty());
}

TEST_F(PolyFacadeClient, AssignTakesTheGeometryAndAllowIndexing) {
  ComPtr<IKOVAShape2> source = Read(CLSID_Polyline, Straight(5));
  ComPtr<ISpatialIndex> sourceIndex;
  ASSERT_EQ(source->QueryInterface(IID_ISpatialIndex, sourceIndex.VoidAddress()), S_OK);
  // Set before Assign, so that the target can be seen to take over the setting along with the
  // vertices.
  sourceIndex->put_AllowIndexing(VARIANT_TRUE);
  ComPtr<IClone> target = New<IClone>(CLSID_Polyline);
  ComPtr<IClone> from;
  ASSERT_EQ(source->QueryInterface(IID_IClone, from.VoidAddress()), S_OK);
  ASSERT_EQ(target->Assign(from.Get()), S_OK);
  ComPtr<ISpatialIndex> targetIndex;
  ASSERT_EQ(target->QueryInterface(IID_ISpatialIndex, targetIndex.VoidAddress()), S_OK);
  VARIANT_BOOL allow = VARIANT_FALSE;
  targetIndex->get_AllowIndexing(&allow);
  EXPECT_EQ(allow, VARIANT_TRUE);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(target->IsEqual(from.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // The target equals the source but is a separate object, so it is not identical to it.
  EXPECT_EQ(target->IsIdentical(from.Get(), &equal), S_FALSE);
  ComPtr<IClone> copy;
  ASSERT_EQ(target->Clone(copy.Address()), S_OK);
  EXPECT_EQ(copy->IsEqual(target.Get(), &equal), S_OK);
  // Assigning, comparing and cloning must all have left the target in shape mode.
  EXPECT_TRUE(PolycurveInShapeMode(target.Get()));
}

}  // namespace

// The polygon cut into a bag of pieces through COM only: its checks and codes, the pieces in
// ascending area, known simple and under the polygon's spatial reference, curves kept (circle
// segments and a half-disc bulge against their closed-form areas), and nothing handed out or
// changed when the cut fails.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "vexa/circulararc.h"
#include "vexa/clsid.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace vxtest::cut2 {
namespace {

using Flat = std::vector<double>;  // x0 y0 x1 y1 ...

Form Parts(uint32_t type, const std::vector<Flat>& parts) {
  Form f;
  f.type = type;
  for (const Flat& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  double box[4] = {f.xy[0], f.xy[1], f.xy[0], f.xy[1]};
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    box[0] = std::min(box[0], f.xy[i]), box[2] = std::max(box[2], f.xy[i]);
    box[1] = std::min(box[1], f.xy[i + 1]), box[3] = std::max(box[3], f.xy[i + 1]);
  }
  std::copy(box, box + 4, f.box);
  return f;
}

// Clockwise rings, closed.
Flat Square(double x, double y, double s) { return {x, y, x, y + s, x + s, y + s, x + s, y, x, y}; }
Flat Hole(double x, double y, double s) { return {x, y, x + s, y, x + s, y + s, x, y + s, x, y}; }

std::vector<unsigned char> ShapeBytes(IUnknown* g) {
  ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
  LONG size = 0;
  shape->get_KOVAShapeSizeEx2(0, &size);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  shape->ExportToKOVAShapeEx2(0, &size, bytes.data());
  return bytes;
}

double AreaOf(IUnknown* g) {
  double area = NAN;
  EXPECT_EQ(As<IArea>(g)->get_Area(&area), S_OK);
  return area;
}

bool HasArc(IUnknown* g) {
  ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(g);
  LONG n = 0;
  segments->get_SegmentCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<ISegment> s;
    segments->get_Segment(i, s.Address());
    kovaGeometryType type = kovaGeometryNull;
    As<IGeometry>(s.Get())->get_GeometryType(&type);
    if (type == kovaGeometryCircularArc) return true;
  }
  return false;
}

class Cut2Client : public EditCoreClient {
 protected:
  ComPtr<IGeometry> Polygon(const std::vector<Flat>& rings, bool simple = true) {
    ComPtr<IGeometry> g = Read<IGeometry>(true, Parts(5, rings));
    // A trusted import is known simple; the flag as the case wants it.
    EXPECT_EQ(As<ITopologicalOperator2>(g.Get())->put_IsKnownSimple(simple ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    return g;
  }
  ComPtr<IPolyline> Line(const std::vector<Flat>& paths) { return Read<IPolyline>(false, Parts(3, paths)); }
  HRESULT Cut(IGeometry* polygon, IPolyline* cutter, ComPtr<IGeometryCollection>& pieces) {
    return As<ITopologicalOperator4>(polygon)->Cut2(cutter, pieces.Address());
  }
  std::vector<double> Areas(IGeometryCollection* bag) {
    LONG n = 0;
    EXPECT_EQ(bag->get_GeometryCount(&n), S_OK);
    std::vector<double> areas;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> piece;
      EXPECT_EQ(bag->get_Geometry(i, piece.Address()), S_OK);
      areas.push_back(AreaOf(piece.Get()));
    }
    return areas;
  }
  // A path: a line to (-1, 0), a half circle of radius 1 over the origin to (1, 0), a line on.
  ComPtr<IPolyline> Bulge(double reach) {
    ComPtr<IPolyline> polyline = New<IPolyline>(CLSID_Polyline);
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(polyline.Get());
    auto point = [&](double x, double y) {
      ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
      p->PutCoords(x, y);
      return p;
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
      ComPtr<ILine> l = New<ILine>(CLSID_Line);
      l->PutCoords(point(x0, y0).Get(), point(x1, y1).Get());
      EXPECT_EQ(segments->AddSegment(As<ISegment>(l.Get()).Get(), nullptr, nullptr), S_OK);
    };
    line(-reach, 0, -1, 0);
    ComPtr<IConstructCircularArc> arc = New<IConstructCircularArc>(CLSID_CircularArc);
    EXPECT_EQ(arc->ConstructThreePoints(point(-1, 0).Get(), point(0, 1).Get(), point(1, 0).Get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(segments->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
    line(1, 0, reach, 0);
    return polyline;
  }
};

// The pieces of straight polygons: counts, areas in ascending order, every piece known simple
// and under the polygon's spatial reference, the bag too, the inputs byte for byte as they were.
TEST_F(Cut2Client, PiecesComeInAscendingAreaKnownSimpleUnderThePolygonsReference) {
  struct Case {
    const char* name;
    std::vector<Flat> rings;
    std::vector<Flat> cutter;
    std::vector<double> areas;
  };
  const Case cases[] = {
      {"square by a vertical line", {Square(0, 0, 10)}, {{7, -1, 7, 11}}, {30, 70}},
      {"square by two paths across its corners", {Square(0, 0, 10)}, {{-1, 2, 2, -1}, {8, -1, 11, 2}}, {0.5, 0.5, 99}},
      // The cutter through the hole: each half loses half the hole.
      {"square with a hole, cut through the hole", {Square(0, 0, 10), Hole(4, 4, 2)}, {{5, -1, 5, 11}}, {48, 48}},
      // A U: one line across both arms makes three pieces.
      {"U by one line across both arms",
       {{0, 0, 0, 10, 3, 10, 3, 3, 7, 3, 7, 10, 10, 10, 10, 0, 0, 0}},
       {{-1, 5, 11, 5}},
       {15, 15, 42}},
      // A cutter with a dangle inside and one end beyond: the dangle cuts nothing.
      {"square by a line with a dangle", {Square(0, 0, 10)}, {{-1, 5, 11, 5}, {5, 5, 5, 8}}, {50, 50}},
  };
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> polygon = Polygon(c.rings);
    ASSERT_EQ(polygon->putref_SpatialReference(sr.Get()), S_OK);
    ComPtr<IPolyline> cutter = Line(c.cutter);
    const std::vector<unsigned char> before = ShapeBytes(polygon.Get()), cutterBefore = ShapeBytes(cutter.Get());
    ComPtr<IGeometryCollection> bag;
    ASSERT_EQ(Cut(polygon.Get(), cutter.Get(), bag), S_OK);
    ASSERT_TRUE(bag);
    const std::vector<double> areas = Areas(bag.Get());
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-9) << i;
    ComPtr<ISpatialReference> bagSr;
    ASSERT_EQ(As<IGeometry>(bag.Get())->get_SpatialReference(bagSr.Address()), S_OK);
    EXPECT_EQ(As<IUnknown>(bagSr.Get()).Get(), As<IUnknown>(sr.Get()).Get());
    for (LONG i = 0; i < static_cast<LONG>(areas.size()); ++i) {
      ComPtr<IGeometry> piece;
      ASSERT_EQ(bag->get_Geometry(i, piece.Address()), S_OK);
      kovaGeometryType type = kovaGeometryNull;
      piece->get_GeometryType(&type);
      EXPECT_EQ(type, kovaGeometryPolygon);
      VARIANT_BOOL known = VARIANT_FALSE;
      EXPECT_EQ(As<ITopologicalOperator>(piece.Get())->get_IsKnownSimple(&known), S_OK);
      EXPECT_TRUE(known);
      ComPtr<ISpatialReference> pieceSr;
      piece->get_SpatialReference(pieceSr.Address());
      EXPECT_EQ(As<IUnknown>(pieceSr.Get()).Get(), As<IUnknown>(sr.Get()).Get());
    }
    EXPECT_EQ(ShapeBytes(polygon.Get()), before);
    EXPECT_EQ(ShapeBytes(cutter.Get()), cutterBefore);
  }
}

// Every refusal: its code, the interface its record names, and no bag handed out.
TEST_F(Cut2Client, RefusalsAnswerTheirCodesAndHandOutNoBag) {
  ComPtr<IGeometry> square = Polygon({Square(0, 0, 10)});
  ComPtr<IGeometry> unknown = Polygon({Square(0, 0, 10)}, false);
  ComPtr<IPolyline> across = Line({{5, -1, 5, 11}});
  ComPtr<IPolyline> empty = New<IPolyline>(CLSID_Polyline);
  struct Case {
    const char* name;
    IGeometry* polygon;
    IPolyline* cutter;
    HRESULT hr;
    const GUID* iid;
  };
  const Case cases[] = {
      {"not known simple", unknown.Get(), across.Get(), VX_E_NOT_KNOWN_SIMPLE, &IID_IPolygon},
      {"empty cutter", square.Get(), empty.Get(), VX_E_EMPTY, &IID_IPolygon},
  };
  std::vector<ComPtr<IPolyline>> misses = {Line({{20, 0, 20, 10}}), Line({{-1, 5, 5, 5}}), Line({{1, 1, 9, 9}})};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const ComPtr<IPolyline>& m : misses)
    all.push_back({"a cutter that does not divide", square.Get(), m.Get(), VX_E_CUT_NOT_DIVIDED, &IID_ITopologicalOperator4});
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometryCollection> bag;
    EXPECT_EQ(Cut(c.polygon, c.cutter, bag), c.hr);
    const ErrorRecordTaken record = TakeErrorRecord(c.hr);
    EXPECT_TRUE(IsEqualGUID(record.iid, *c.iid));
    EXPECT_FALSE(record.description.empty());
    EXPECT_FALSE(bag);
  }
  ComPtr<IGeometryCollection> bag;
  EXPECT_EQ(As<ITopologicalOperator4>(square.Get())->Cut2(nullptr, bag.Address()), E_POINTER);
  EXPECT_EQ(As<ITopologicalOperator4>(square.Get())->Cut2(across.Get(), nullptr), E_POINTER);
}

// Curves kept: a unit circle cut by a line gives the two circular segments, their boundaries
// still arcs; a square cut by a path with a half-circle bulge gives the half disc's area on one
// side and not the other.
TEST_F(Cut2Client, CurvedPolygonsAndCuttersGiveTheClosedFormAreas) {
  for (double d : {0.0, 0.5, 0.9}) {
    SCOPED_TRACE(d);
    ComPtr<IGeometry> circle = New<IGeometry>(CLSID_Polygon);
    ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
    centre->PutCoords(0, 0);
    ASSERT_EQ(As<ISegmentCollection>(circle.Get())->SetCircle(centre.Get(), 1.0), S_OK);
    ASSERT_EQ(As<ITopologicalOperator2>(circle.Get())->put_IsKnownSimple(VARIANT_TRUE), S_OK);
    ComPtr<IGeometryCollection> bag;
    ASSERT_EQ(Cut(circle.Get(), Line({{-2, d, 2, d}}).Get(), bag), S_OK);
    const double small = std::acos(d) - d * std::sqrt(1 - d * d);
    const std::vector<double> areas = Areas(bag.Get());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], small, 1e-9);
    EXPECT_NEAR(areas[1], M_PI - small, 1e-9);
    for (LONG i = 0; i < 2; ++i) {
      ComPtr<IGeometry> piece;
      ASSERT_EQ(bag->get_Geometry(i, piece.Address()), S_OK);
      EXPECT_TRUE(HasArc(piece.Get()));
    }
  }
  ComPtr<IGeometryCollection> bag;
  ASSERT_EQ(Cut(Polygon({Square(-2, -2, 4)}).Get(), Bulge(3).Get(), bag), S_OK);
  const std::vector<double> areas = Areas(bag.Get());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 8 - M_PI / 2, 1e-9);
  EXPECT_NEAR(areas[1], 8 + M_PI / 2, 1e-9);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IGeometry> piece;
    ASSERT_EQ(bag->get_Geometry(i, piece.Address()), S_OK);
    EXPECT_TRUE(HasArc(piece.Get()));
  }
}

}  // namespace
}  // namespace vxtest::cut2

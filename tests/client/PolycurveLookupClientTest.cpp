// Polylines and polygons from the class table, through COM only: the interfaces each answers
// in shape mode (the two classes differ), the identifiers neither mode answers, and the
// shape-mode answers of the facade.
#include <iterator>
#include <map>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"

namespace {

// One row of an expectation table. The refusal tables use the same row and leave the number at 0,
// because ExpectTables reads `same` only for interfaces that must answer.
struct Lookup {
  const IID* iid;
  const char* name;
  // Zero makes no claim that the pointer is distinct; it only skips the comparison. The numbers
  // are labels within one table, since the map that resolves them is built anew for each call of
  // ExpectTables.
  int same;  // entries with the same non-zero number hand out one pointer
};

// The name is both pasted onto IID_ and turned into text for failure messages: VX_ID(IWkb, 0)
// becomes {&IID_IWkb, "IWkb", 0}.
#define VX_ID(name, same) {&IID_##name, #name, same}

// Row order matters only within a group: the first row of a number supplies the pointer that later
// rows must match. Moving a row to the refusals turns the expected S_OK into E_NOINTERFACE, so a
// change in what the class answers has to be made in both tables.
const Lookup c_polygonAnswers[] = {
    VX_ID(IGeometry, 1), VX_ID(IGeometry2, 1), VX_ID(IGeometry3, 1), VX_ID(IGeometry4, 1), VX_ID(IGeometry5, 1),
    VX_ID(IVRXShape, 0), VX_ID(IWin32Shape, 2), VX_ID(IWin32Shape2, 2), VX_ID(IKOVAShape, 3), VX_ID(IKOVAShape2, 3),
    VX_ID(ITransform2D, 0), VX_ID(IClone, 0), VX_ID(IRelationalOperator, 0), VX_ID(IRelationalOperator3D, 0),
    VX_ID(ISegmentCollection, 0), VX_ID(IGeometryCollection, 0), VX_ID(IPointCollection, 4),
    VX_ID(IPointCollection4, 4), VX_ID(ITopologicalOperator, 5), VX_ID(ITopologicalOperator2, 5),
    VX_ID(ITopologicalOperator3, 5), VX_ID(ITopologicalOperator4, 5), VX_ID(IMAware, 0), VX_ID(IZAware, 0),
    VX_ID(IPointIDAware, 0), VX_ID(ISpatialIndex, 6), VX_ID(ISpatialIndex2, 6), VX_ID(IPersistStream, 7),
    VX_ID(IPersist, 7), VX_ID(IProximityOperator, 0), VX_ID(IProximityOperator3D, 0), VX_ID(IWkb, 0),
    VX_ID(IOpenGLShape, 0), VX_ID(IMSnap, 0), VX_ID(ITransform3D, 0), VX_ID(ITriangulatedShape, 0),
    VX_ID(IXMLSerialize, 0), VX_ID(IXMLVersionSupport, 0), VX_ID(IPolygon5, 0), VX_ID(ICurve3D, 0),
    VX_ID(IClassID, 0), VX_ID(IUnknown, 0), VX_ID(ISupportErrorInfo, 0), VX_ID(IPolycurve3D, 0), VX_ID(IArea3D, 0),
};

// What neither the polygon's table nor its switch list holds (the switch list is the edit
// representation's, EditCoreLookupClientTest).
const Lookup c_polygonRefusals[] = {
    VX_ID(IPointCollection2, 0), VX_ID(IPointCollection3, 0), VX_ID(ITopologicalOperator5, 0),
    VX_ID(IConstructCurve3, 0), VX_ID(IMSegmentation3, 0), VX_ID(INetworkShape, 0), VX_ID(IPolyline, 0),
    VX_ID(IPolyline5, 0), VX_ID(ICurve2, 0), VX_ID(ISegment, 0), VX_ID(IEnvelope, 0),
};

// Differs from the polygon's table in more than the area and polygon interfaces: group 4 holds all
// four IPointCollection versions, group 5 has ITopologicalOperator5 where the polygon has
// ITopologicalOperator4, and INetworkShape answers only here.
const Lookup c_polylineAnswers[] = {
    VX_ID(IGeometry, 1), VX_ID(IGeometry2, 1), VX_ID(IGeometry3, 1), VX_ID(IGeometry4, 1), VX_ID(IGeometry5, 1),
    VX_ID(IKOVAShape, 3), VX_ID(IKOVAShape2, 3), VX_ID(IVRXShape, 0), VX_ID(IWin32Shape, 2),
    VX_ID(IWin32Shape2, 2), VX_ID(IClone, 0), VX_ID(ITransform2D, 0), VX_ID(IRelationalOperator, 0),
    VX_ID(IRelationalOperator3D, 0), VX_ID(ISegmentCollection, 0), VX_ID(IGeometryCollection, 0),
    VX_ID(IPointCollection, 4), VX_ID(IPointCollection2, 4), VX_ID(IPointCollection3, 4),
    VX_ID(IPointCollection4, 4), VX_ID(ITopologicalOperator, 5), VX_ID(ITopologicalOperator2, 5),
    VX_ID(ITopologicalOperator3, 5), VX_ID(ITopologicalOperator5, 5), VX_ID(IMAware, 0), VX_ID(IZAware, 0),
    VX_ID(IPointIDAware, 0), VX_ID(ISpatialIndex, 6), VX_ID(ISpatialIndex2, 6), VX_ID(IPersistStream, 7),
    VX_ID(IPersist, 7), VX_ID(IProximityOperator, 0), VX_ID(IProximityOperator3D, 0), VX_ID(IPolycurve3D, 0),
    VX_ID(IWkb, 0), VX_ID(IOpenGLShape, 0), VX_ID(IMSnap, 0), VX_ID(ITransform3D, 0), VX_ID(IXMLSerialize, 0),
    VX_ID(IXMLVersionSupport, 0), VX_ID(INetworkShape, 0), VX_ID(ICurve3D, 0), VX_ID(IClassID, 0),
    VX_ID(IUnknown, 0), VX_ID(ISupportErrorInfo, 0),
};

// What neither the polyline's table nor its switch list holds.
const Lookup c_polylineRefusals[] = {
    VX_ID(ITopologicalOperator4, 0), VX_ID(ITriangulatedShape, 0), VX_ID(IArea, 0), VX_ID(IArea3D, 0),
    VX_ID(IPolygon, 0), VX_ID(IPolygon5, 0), VX_ID(ISegment, 0),
};

#undef VX_ID

// Holds the one check that both classes run, so that the tests below differ only in class
// identifier and tables.
class PolycurveLookup : public VexaClient {
 protected:
  // Runs every row against one object. A lookup that switched the mode would therefore also spoil
  // the rows after it, and the first "left shape mode" message names the one responsible. The
  // ASSERT macros return from this helper only, which is why it is void and why the tests do
  // nothing after calling it.
  void ExpectTables(REFCLSID clsid, const Lookup* answers, size_t answerCount, const Lookup* refusals,
                    size_t refusalCount) {
    // This reference keeps the object alive for the whole run and is also the identity pointer
    // that each answer is compared with.
    ComPtr<IUnknown> g = New<IUnknown>(clsid);
    ASSERT_TRUE(g);
    // Keeps bare addresses whose references have already been released, so they may be compared
    // but not called through.
    std::map<int, void*> shared;
    for (size_t i = 0; i < answerCount; ++i) {
      const Lookup& e = answers[i];
      void* out = nullptr;
      // Fatal, unlike most checks here, because the pointer is called through a few lines below.
      ASSERT_EQ(g->QueryInterface(*e.iid, &out), S_OK) << e.name;
      ASSERT_NE(out, nullptr) << e.name;
      // Every COM interface starts with the three IUnknown methods, so an untyped answer can be
      // used as IUnknown whatever identifier was asked for.
      IUnknown* face = static_cast<IUnknown*>(out);
      ComPtr<IUnknown> identity;
      // COM requires one object to return the same IUnknown pointer from each of its interfaces.
      // Asking the answer for IUnknown thus shows whether it belongs to the geometry or to some
      // separate helper object.
      EXPECT_EQ(face->QueryInterface(IID_IUnknown, identity.VoidAddress()), S_OK) << e.name;
      EXPECT_EQ(identity.Get(), g.Get()) << e.name << " belongs to another object";
      if (e.same) {
        // For example, IWin32Shape (2) is inserted and is fresh; IWin32Shape2 (2) then finds that
        // entry, is not fresh, and must equal the stored address.
        auto [it, fresh] = shared.emplace(e.same, out);
        if (!fresh) {
          EXPECT_EQ(it->second, out) << e.name << " is not the pointer its aliases hand out";
        }
      }
      // QueryInterface added a reference that no ComPtr owns, so it is given back by hand, after
      // the last call through `face`.
      face->Release();
      EXPECT_TRUE(PolycurveInShapeMode(g.Get())) << e.name << " left shape mode";
    }
    for (size_t i = 0; i < refusalCount; ++i) {
      const Lookup& e = refusals[i];
      // Starts as a non-null value so that a lookup which fails without clearing its output is
      // caught by the null check below.
      void* out = reinterpret_cast<void*>(1);
      EXPECT_EQ(g->QueryInterface(*e.iid, &out), E_NOINTERFACE) << e.name;
      EXPECT_EQ(out, nullptr) << e.name;
      EXPECT_TRUE(PolycurveInShapeMode(g.Get())) << e.name << " left shape mode";
    }
    // The geometry still works after every refusal.
    ComPtr<IPointCollection> points;
    ASSERT_EQ(g->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
    // A count can't be -1, so reading 0 afterwards proves that the call wrote it.
    LONG count = -1;
    EXPECT_EQ(points->get_PointCount(&count), S_OK);
    EXPECT_EQ(count, 0);
  }
};

TEST_F(PolycurveLookup, PolygonAnswersItsTableInShapeMode) {
  // The sizes are taken here, where the tables are still arrays; inside ExpectTables they are
  // plain pointers.
  ExpectTables(CLSID_Polygon, c_polygonAnswers, std::size(c_polygonAnswers), c_polygonRefusals,
               std::size(c_polygonRefusals));
}

TEST_F(PolycurveLookup, PolylineAnswersItsTableInShapeMode) {
  ExpectTables(CLSID_Polyline, c_polylineAnswers, std::size(c_polylineAnswers), c_polylineRefusals,
               std::size(c_polylineRefusals));
}

// ---- The facade's shape-mode answers ------------------------------------------------------------

using PolycurveFacadeClient = VexaClient;

TEST_F(PolycurveFacadeClient, NewGeometriesCountWithoutLeavingShapeMode) {
  for (const CLSID* clsid : {&CLSID_Polygon, &CLSID_Polyline}) {
    // Both tables answer every interface used in this loop, so one body serves both classes. The
    // mode is checked once at the end, which covers all the calls before it.
    ComPtr<IPointCollection4> points = New<IPointCollection4>(*clsid);
    ASSERT_TRUE(points);
    ComPtr<ISegmentCollection> segments;
    ComPtr<IGeometryCollection> parts;
    ComPtr<IGeometry4> geometry;
    ASSERT_EQ(points->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    ASSERT_EQ(points->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    ASSERT_EQ(points->QueryInterface(IID_IGeometry4, geometry.VoidAddress()), S_OK);
    LONG n = -1;
    EXPECT_EQ(points->get_PointCount(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(segments->get_SegmentCount(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(parts->get_GeometryCount(&n), S_OK);
    EXPECT_EQ(n, 0);
    // Preset to the opposite of the expected answer, as are the other flags in these tests, so
    // that an output left untouched fails.
    VARIANT_BOOL changed = VARIANT_TRUE;
    EXPECT_EQ(geometry->get_Changed(&changed), S_OK);
    EXPECT_EQ(changed, VARIANT_FALSE);
    WKSPoint out[3];
    // A start of -1 succeeds even on an empty geometry, while index 0 in the next call is out of
    // range because there are no points.
    EXPECT_EQ(points->QueryWKSPoints(-1, 3, out), S_OK);
    EXPECT_EQ(points->QueryWKSPoints(0, 1, out), VX_E_INDEX_OUT_OF_RANGE);
    // Taken straight after the failing call, before another failure can replace it. The record
    // names IID_IPointCollection although the call went through IPointCollection4.
    ErrorRecordTaken record = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IPointCollection));
    EXPECT_FALSE(record.description.empty());
    EXPECT_EQ(points->SetWKSPoints(-1, out), E_INVALIDARG);
    record = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IPointCollection));
    EXPECT_FALSE(record.description.empty());
    ComPtr<IEnumCurve> curve;
    EXPECT_EQ(segments->get_EnumCurve(curve.Address()), VX_E_EMPTY);
    EXPECT_FALSE(curve);
    VARIANT_BOOL nonLinear = VARIANT_TRUE;
    // S_FALSE is a success code meaning "no", so SUCCEEDED could not tell the two answers apart;
    // the exact code and the flag are both checked.
    EXPECT_EQ(segments->HasNonLinearSegments(&nonLinear), S_FALSE);
    EXPECT_EQ(nonLinear, VARIANT_FALSE);
    EXPECT_TRUE(PolycurveInShapeMode(points.Get()));
  }
}

TEST_F(PolycurveFacadeClient, AwarenessSettersAndMovesKeepShapeMode) {
  for (const CLSID* clsid : {&CLSID_Polygon, &CLSID_Polyline}) {
    ComPtr<IZAware> z = New<IZAware>(*clsid);
    ASSERT_TRUE(z);
    ComPtr<IMAware> m;
    ComPtr<ITransform2D> move;
    ComPtr<ITransform3D> move3D;
    ASSERT_EQ(z->QueryInterface(IID_IMAware, m.VoidAddress()), S_OK);
    ASSERT_EQ(z->QueryInterface(IID_ITransform2D, move.VoidAddress()), S_OK);
    ASSERT_EQ(z->QueryInterface(IID_ITransform3D, move3D.VoidAddress()), S_OK);
    VARIANT_BOOL aware = VARIANT_TRUE;
    EXPECT_EQ(z->get_ZAware(&aware), S_FALSE);
    EXPECT_EQ(aware, VARIANT_FALSE);
    // Setting the value already held and moving by zero leave nothing to change in the geometry,
    // so neither may force the switch of representation.
    EXPECT_EQ(z->put_ZAware(VARIANT_FALSE), S_OK);
    EXPECT_EQ(m->put_MAware(VARIANT_FALSE), S_OK);
    EXPECT_EQ(move->Move(0, 0), S_OK);
    EXPECT_EQ(move3D->Move3D(0, 0, 0), S_OK);
    EXPECT_TRUE(PolycurveInShapeMode(z.Get()));
    // A change of awareness needs the parts.
    z->put_ZAware(VARIANT_TRUE);
    // Has to stay the last step of the loop body, since the object has left shape mode by now. The
    // next class starts with a new object.
    EXPECT_FALSE(PolycurveInShapeMode(z.Get()));
  }
}

TEST_F(PolycurveFacadeClient, IndexAndSimplicityInShapeMode) {
  ComPtr<ITopologicalOperator3> topology = New<ITopologicalOperator3>(CLSID_Polyline);
  ASSERT_TRUE(topology);
  ComPtr<ISpatialIndex> index;
  ASSERT_EQ(topology->QueryInterface(IID_ISpatialIndex, index.VoidAddress()), S_OK);
  // Non-zero beforehand, to show that the output is cleared even though the call fails.
  LONG_PTR cache = 9;
  EXPECT_EQ(topology->get_TopologyCache(&cache), E_FAIL);
  EXPECT_EQ(cache, 0);
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(topology->get_IsSimple(&simple), S_OK);  // an empty geometry is simple
  EXPECT_EQ(simple, VARIANT_TRUE);
  EXPECT_EQ(topology->Simplify(), S_OK);
  // Set and then read back on the same object: the setting has to be kept without a switch to edit
  // mode.
  EXPECT_EQ(index->put_AllowIndexing(VARIANT_TRUE), S_OK);
  VARIANT_BOOL allow = VARIANT_FALSE;
  EXPECT_EQ(index->get_AllowIndexing(&allow), S_OK);
  EXPECT_EQ(allow, VARIANT_TRUE);
  EXPECT_TRUE(PolycurveInShapeMode(topology.Get()));
}

TEST_F(PolycurveFacadeClient, ThreeDQueriesNeedZ) {
  ComPtr<ICurve3D> curve = New<ICurve3D>(CLSID_Polyline);
  ASSERT_TRUE(curve);
  double length = 0;
  EXPECT_EQ(curve->get_Length3D(&length), VX_E_NOT_Z_AWARE);
  ErrorRecordTaken record = TakeErrorRecord();
  // The record is expected to name the interface the call came through: ICurve3D here and
  // IPolycurve3D below, although both belong to the same polyline.
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_ICurve3D));
  ComPtr<IPolycurve3D> poly;
  ASSERT_EQ(curve->QueryInterface(IID_IPolycurve3D, poly.VoidAddress()), S_OK);
  EXPECT_EQ(poly->Weed3D(1.0), VX_E_NOT_Z_AWARE);
  record = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IPolycurve3D));
  // Needs a polygon, because IArea3D is among the polyline's refusals.
  ComPtr<IArea3D> area = New<IArea3D>(CLSID_Polygon);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->get_Area3D(&length), VX_E_NOT_Z_AWARE);
}

TEST_F(PolycurveFacadeClient, ComparisonAndBoundaryOfTheTwoClasses) {
  ComPtr<IClone> polygon = New<IClone>(CLSID_Polygon);
  ComPtr<IClone> polyline = New<IClone>(CLSID_Polyline);
  ASSERT_TRUE(polygon && polyline);
  VARIANT_BOOL answer = VARIANT_TRUE;
  // Both geometries are empty, so only their class tells them apart. The question is put in both
  // directions because the object called is the one that answers.
  EXPECT_EQ(polygon->IsEqual(polyline.Get(), &answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  answer = VARIANT_TRUE;
  EXPECT_EQ(polyline->IsEqual(polygon.Get(), &answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(polygon->IsIdentical(polygon.Get(), &answer), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(polygon->Clone(copy.Address()), S_OK);
  // IsIdentical asks whether both are the same object, not whether their contents match, so a
  // fresh clone gets S_FALSE where the polygon itself got S_OK.
  EXPECT_EQ(polygon->IsIdentical(copy.Get(), &answer), S_FALSE);
  EXPECT_EQ(polygon->Assign(nullptr), E_POINTER);

  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polygon->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ComPtr<IGeometry> boundary;
  // An empty polygon still yields a boundary object, and its type is already polyline.
  ASSERT_EQ(topology->get_Boundary(boundary.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(boundary->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryPolyline);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(boundary->get_IsEmpty(&empty), S_OK);

  ComPtr<IPolygon5> rectangle;
  ASSERT_EQ(polygon->QueryInterface(IID_IPolygon5, rectangle.VoidAddress()), S_OK);
  EXPECT_EQ(rectangle->get_IsEnvelope(nullptr), E_POINTER);
  // Covers the comparisons, the clone, the refused assignment and the boundary as well: none of
  // them may switch the polygon.
  EXPECT_TRUE(PolycurveInShapeMode(polygon.Get()));
}

}  // namespace

// The server's Buffer through COM: the typed operation beside the buffer class called directly
// on copies projected the same way (one distance, several as offsets, union, a buffer or an
// output reference of its own), GEOS's buffer area of a point, the refusals, and that the
// caller's array and geometries come back as they were.
#include <GeographicLib/Geodesic.hpp>
#include <geos_c.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeometryServerClient.h"
#include "vexa/bag.h"
#include "vexa/buffer.h"
#include "vexa/enumerators.h"
#include "vexa/envelope.h"

namespace {

using vxtest::GeometryServerClient;

std::wstring RecordText() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::wstring out = text ? text : L"";
  SysFreeString(text);
  info->Release();
  return out;
}

class GeometryServerBuffer : public GeometryServerClient {
 protected:
  ComPtr<IDoubleArray> Doubles(const std::vector<double>& values) {
    ComPtr<IDoubleArray> array = New<IDoubleArray>(CLSID_DoubleArray);
    for (double v : values) EXPECT_EQ(array->Add(v), S_OK);
    return array;
  }
  static double Area(IGeometry* g) {
    double a = 0;
    EXPECT_EQ(As<IArea>(g)->get_Area(&a), S_OK);
    return a;
  }
  static WKSEnvelope Box(IGeometry* g) {
    ComPtr<IEnvelope> e;
    EXPECT_EQ(g->get_Envelope(e.Address()), S_OK);
    WKSEnvelope box{};
    e->QueryWKSCoords(&box);
    return box;
  }

  // What the server should answer, built by hand: copies in the input reference, projected to
  // the buffer's, buffered by the class itself, projected to the output's.
  std::vector<ComPtr<IGeometry>> Direct(const std::vector<ComPtr<IGeometry>>& inputs, LONG in, LONG within,
                                        LONG out, const std::vector<double>& distances, bool unite) {
    ComPtr<IGeometry> bag = New<IGeometry>(CLSID_GeometryBag);
    ComPtr<ISpatialReference> inSR = SR(in), bufferSR = SR(within), outSR = SR(out);
    EXPECT_EQ(bag->putref_SpatialReference(inSR.Get()), S_OK);
    for (const auto& g : inputs) {
      ComPtr<IClone> copy;
      EXPECT_EQ(As<IClone>(g.Get())->Clone(copy.Address()), S_OK);
      ComPtr<IGeometry> member = As<IGeometry>(copy.Get());
      member->putref_SpatialReference(inSR.Get());
      EXPECT_EQ(As<IGeometryCollection>(bag.Get())->AddGeometry(member.Get(), nullptr, nullptr), S_OK);
    }
    if (within != in) {
      EXPECT_EQ(bag->Project(bufferSR.Get()), S_OK);
    }
    ComPtr<IBufferConstruction> construction = New<IBufferConstruction>(CLSID_BufferConstruction);
    ComPtr<IBufferConstructionProperties> properties = As<IBufferConstructionProperties>(construction.Get());
    properties->put_GenerateCurves(VARIANT_FALSE);
    if (unite) properties->put_UnionOverlappingBuffers(VARIANT_TRUE);
    double distance = distances[0];
    if (distances.size() > 1) {
      distance = 0;
      properties->putref_DistanceOffsets(Doubles(distances).Get());
    }
    ComPtr<IGeometry> buffers = New<IGeometry>(CLSID_GeometryBag);
    buffers->putref_SpatialReference(bufferSR.Get());
    EXPECT_EQ(construction->ConstructBuffers(As<IEnumGeometry>(bag.Get()).Get(), distance,
                                             As<IGeometryCollection>(buffers.Get()).Get()),
              S_OK);
    if (out != within) {
      EXPECT_EQ(buffers->Project(outSR.Get()), S_OK);
    }
    std::vector<ComPtr<IGeometry>> made;
    LONG n = 0;
    As<IGeometryCollection>(buffers.Get())->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      As<IGeometryCollection>(buffers.Get())->get_Geometry(i, g.Address());
      made.push_back(g);
    }
    return made;
  }
};

// Each case: the inputs, the three references (0: the parameter is left out), the distances
// and the union flag; the server's polygons must be the class's in number, area and extent.
TEST_F(GeometryServerBuffer, MatchesTheBufferClassOnCopiesProjectedAlike) {
  struct Case {
    const char* what;
    std::vector<WKSPoint> points;  // one point geometry each
    bool line;                     // the points as one polyline instead
    LONG in, buffer, out;
    std::vector<double> distances;
    bool unite;
    size_t polygons;
  };
  const Case cases[] = {
      {"one distance, apart", {{0, 0}, {1000, 0}}, false, 3857, 0, 0, {100}, false, 2},
      {"one distance, overlapping, not united", {{0, 0}, {50, 0}}, false, 3857, 0, 0, {100}, false, 2},
      {"one distance, overlapping, united", {{0, 0}, {50, 0}}, false, 3857, 0, 0, {100}, true, 1},
      {"distances as offsets", {{0, 0}}, false, 3857, 0, 0, {10, 20, 30}, false, 3},
      {"a polyline", {{0, 0}, {500, 0}, {500, 500}}, true, 3857, 0, 0, {25}, false, 1},
      {"buffered in a projected reference, answered in the input's", {{-117.2, 34.05}}, false, 4326, 32611, 0,
       {1000}, false, 1},
      {"an output reference only: buffered there", {{-13046000, 4035000}}, false, 3857, 0, 32611, {500}, false, 1},
      {"buffered and answered in references of their own", {{-117.2, 34.05}}, false, 4326, 3857, 32611, {800},
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ComPtr<IGeometry>> inputs;
    if (c.line)
      inputs.push_back(Poly(CLSID_Polyline, c.points));
    else
      for (const WKSPoint& p : c.points) inputs.push_back(PointAt(p.X, p.Y));
    ComPtr<IGeometryArray> array = Array(inputs);
    const LONG out = c.out ? c.out : c.in;
    const LONG within = c.buffer ? c.buffer : out;
    ComPtr<IGeometryArray> result;
    ASSERT_EQ(server->Buffer(SR(c.in).Get(), c.buffer ? SR(c.buffer).Get() : nullptr,
                             c.out ? SR(c.out).Get() : nullptr, Doubles(c.distances).Get(), nullptr,
                             c.unite ? VARIANT_TRUE : VARIANT_FALSE, array.Get(), result.Address()),
              S_OK);
    const auto answered = Elements<IGeometryArray, IGeometry>(result.Get());
    const auto expected = Direct(inputs, c.in, within, out, c.distances, c.unite);
    ASSERT_EQ(answered.size(), c.polygons);
    ASSERT_EQ(expected.size(), c.polygons);
    for (size_t i = 0; i < answered.size(); ++i) {
      kovaGeometryType type = kovaGeometryNull;
      answered[i]->get_GeometryType(&type);
      EXPECT_EQ(type, kovaGeometryPolygon) << i;
      EXPECT_FALSE(HasSpatialReference(answered[i].Get())) << i;
      const double a = Area(answered[i].Get()), b = Area(expected[i].Get());
      EXPECT_GT(a, 0) << i;
      // The same construction on the same copies; a union's outline may take other vertices.
      EXPECT_NEAR(a, b, (c.unite ? 1e-3 : 1e-9) * b) << i;
      const WKSEnvelope x = Box(answered[i].Get()), y = Box(expected[i].Get());
      const double span = std::max(y.XMax - y.XMin, y.YMax - y.YMin);
      EXPECT_NEAR(x.XMin, y.XMin, 1e-6 * span) << i;
      EXPECT_NEAR(x.YMax, y.YMax, 1e-6 * span) << i;
    }
    // The caller's array and geometries are as they were.
    const auto after = Elements<IGeometryArray, IGeometry>(array.Get());
    ASSERT_EQ(after.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
      EXPECT_EQ(after[i].Get(), inputs[i].Get()) << i;
      EXPECT_FALSE(HasSpatialReference(after[i].Get())) << i;
    }
  }
}

// A point's buffer is a polygon inscribed in the disc of its distance: every vertex on the
// circle, within the octagon's deviation of GEOS's buffer of the point; offsets give one such
// polygon each, in the order of the distances.
TEST_F(GeometryServerBuffer, PointBuffersAreDiscsOfTheirDistances) {
  const std::vector<double> distances = {5, 40, 20};
  ComPtr<IGeometryArray> result;
  ASSERT_EQ(server->Buffer(SR(3857).Get(), nullptr, nullptr, Doubles(distances).Get(), nullptr, VARIANT_FALSE,
                           Array({PointAt(100, 200)}).Get(), result.Address()),
            S_OK);
  const auto discs = Elements<IGeometryArray, IGeometry>(result.Get());
  ASSERT_EQ(discs.size(), distances.size());
  GEOSContextHandle_t h = GEOS_init_r();
  for (size_t i = 0; i < distances.size(); ++i) {
    const double r = distances[i];
    const std::vector<WKSPoint> ring = Points(discs[i].Get());
    ASSERT_GE(ring.size(), 9u) << i;
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
    for (unsigned k = 0; k < ring.size(); ++k) {
      EXPECT_NEAR(std::hypot(ring[k].X - 100, ring[k].Y - 200), r, 1e-6 * r) << i << " " << k;
      GEOSCoordSeq_setXY_r(h, s, k, ring[k].X, ring[k].Y);
    }
    GEOSGeometry* ours = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
    GEOSGeometry* point = GEOSGeom_createPointFromXY_r(h, 100, 200);
    GEOSGeometry* disc = GEOSBuffer_r(h, point, r, 64);
    double hausdorff = 0;
    ASSERT_EQ(GEOSHausdorffDistance_r(h, ours, disc, &hausdorff), 1);
    EXPECT_LE(hausdorff, r * (1 - std::cos(M_PI / 8)) + 1e-9) << i;
    GEOSGeom_destroy_r(h, disc);
    GEOSGeom_destroy_r(h, point);
    GEOSGeom_destroy_r(h, ours);
  }
  GEOS_finish_r(h);
}

TEST_F(GeometryServerBuffer, Refusals) {
  ComPtr<ISpatialReference> sr = SR(3857);
  ComPtr<IGeometryArray> one = Array({PointAt(0, 0)});
  ComPtr<IGeometryArray> result;
  // Null arguments.
  EXPECT_EQ(server->Buffer(nullptr, nullptr, nullptr, Doubles({1}).Get(), nullptr, 0, one.Get(), result.Address()),
            E_POINTER);
  EXPECT_EQ(server->Buffer(sr.Get(), nullptr, nullptr, nullptr, nullptr, 0, one.Get(), result.Address()), E_POINTER);
  EXPECT_EQ(server->Buffer(sr.Get(), nullptr, nullptr, Doubles({1}).Get(), nullptr, 0, nullptr, result.Address()),
            E_POINTER);
  EXPECT_EQ(server->Buffer(sr.Get(), nullptr, nullptr, Doubles({1}).Get(), nullptr, 0, one.Get(), nullptr), E_POINTER);

  struct Case {
    const char* what;
    std::vector<double> distances;
    std::vector<ComPtr<IGeometry>> geometries;
    std::wstring record;
  };
  std::vector<double> tooMany(1001, 1.0), thousand(1000, 1.0);
  std::vector<ComPtr<IGeometry>> many;
  for (int i = 0; i < 1001; ++i) many.push_back(PointAt(i, 0));
  const Case cases[] = {
      {"no distances", {}, {PointAt(0, 0)}, L""},
      {"too many distances", tooMany, {PointAt(0, 0)}, L""},
      {"a distance that is no number", {1, NAN}, {PointAt(0, 0)}, L""},
      {"an infinite distance", {INFINITY}, {PointAt(0, 0)}, L""},
      {"a null element", {1}, {PointAt(0, 0), nullptr}, L"A geometry array holds a null element: index 1"},
      {"more buffers than an array holds", thousand, many, L"A geometry array holds more than 1,000,000 geometries."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IGeometryArray* raw = reinterpret_cast<IGeometryArray*>(0x1);
    EXPECT_EQ(server->Buffer(sr.Get(), nullptr, nullptr, Doubles(c.distances).Get(), nullptr, 0,
                             Array(c.geometries).Get(), &raw),
              E_INVALIDARG);
    EXPECT_EQ(raw, nullptr);
    const std::wstring record = RecordText();
    EXPECT_FALSE(record.empty());
    if (!c.record.empty()) {
      EXPECT_EQ(record, c.record);
    }
  }
  // An angular unit on a projected reference is the construction's refusal, handed on.
  ComPtr<IUnit> degree;
  ASSERT_EQ(env->CreateUnit(9102, degree.Address()), S_OK);
  IGeometryArray* raw = reinterpret_cast<IGeometryArray*>(0x1);
  EXPECT_TRUE(FAILED(server->Buffer(sr.Get(), nullptr, nullptr, Doubles({1}).Get(), degree.Get(), 0, one.Get(), &raw)));
  EXPECT_EQ(raw, nullptr);
}

// Every input keeps its position in the answer: distance by distance, an empty polygon where a
// buffer comes out empty (an empty input, a negative distance shrinking a polygon or a point to
// nothing); a union answers one polygon a distance, empty when nothing is left. Each slot names
// the centre x of its polygon, or NAN for an empty one. The request document answers the same.
TEST_F(GeometryServerBuffer, EveryInputKeepsItsPositionWhereItsBufferIsEmpty) {
  struct Case {
    const char* what;
    std::vector<ComPtr<IGeometry>> inputs;
    std::vector<double> distances;
    bool unite;
    std::vector<double> centres;
  };
  const Case cases[] = {
      {"an empty input among points", {PointAt(0, 0), New<IGeometry>(CLSID_Polygon), PointAt(100, 0)}, {5}, false,
       {0, NAN, 100}},
      {"a negative distance shrinks the middle square to nothing",
       {Square(-50, -50, 100), Square(498, -2, 4), Square(975, -25, 50)}, {-5}, false, {0, NAN, 1000}},
      {"two distances, the first empty for both", {Square(-5, -5, 10), PointAt(100, 0)}, {-6, 3}, false,
       {NAN, NAN, 0, 100}},
      {"united: one polygon a distance", {Square(-2, -2, 4), Square(8, -2, 4)}, {-3, 1, -2.5}, true, {NAN, 5, NAN}},
      {"united, one input left", {Square(-2, -2, 4), Square(-10, -10, 20)}, {-3}, true, {0}},
  };
  ComPtr<ISpatialReference> sr = SR(3857);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometryArray> typed;
    ASSERT_EQ(server->Buffer(sr.Get(), nullptr, nullptr, Doubles(c.distances).Get(), nullptr,
                             c.unite ? VARIANT_TRUE : VARIANT_FALSE, Array(c.inputs).Get(), typed.Address()),
              S_OK);
    const std::wstring document =
        Document(L"Buffer", Element(L"InSpatialReference", sr.Get()) + Element(L"Distances", Doubles(c.distances).Get()) +
                                Value(L"UnionResults", c.unite ? L"true" : L"false") +
                                Element(L"InGeometryArray", Array(c.inputs).Get()));
    std::wstring response;
    ASSERT_EQ(Send(document, &response), S_OK);
    ComPtr<IUnknown> object = ResultObject(response, L"BufferResponse", L"Result");
    ASSERT_TRUE(object);
    for (IGeometryArray* result : {typed.Get(), As<IGeometryArray>(object.Get()).Get()}) {
      const auto answered = Elements<IGeometryArray, IGeometry>(result);
      ASSERT_EQ(answered.size(), c.centres.size());
      for (size_t i = 0; i < answered.size(); ++i) {
        ASSERT_TRUE(answered[i]) << i;
        kovaGeometryType type = kovaGeometryNull;
        answered[i]->get_GeometryType(&type);
        EXPECT_EQ(type, kovaGeometryPolygon) << i;
        VARIANT_BOOL isEmpty = VARIANT_FALSE;
        answered[i]->get_IsEmpty(&isEmpty);
        EXPECT_EQ(isEmpty != VARIANT_FALSE, std::isnan(c.centres[i])) << i;
        if (std::isnan(c.centres[i])) continue;
        const WKSEnvelope box = Box(answered[i].Get());
        EXPECT_NEAR((box.XMin + box.XMax) / 2, c.centres[i], 1e-6) << i;
        EXPECT_GT(Area(answered[i].Get()), 0) << i;
      }
    }
  }
}

// A geographic buffer reference: points in WGS 1984 buffered by metres give rings whose every
// vertex lies at the distance from its point on the spheroid, within a millimetre by
// GeographicLib's inverse problem, answered in the input reference (or, projected, in another).
TEST_F(GeometryServerBuffer, GeographicBuffersLieAtTheirDistanceOnTheSpheroid) {
  ComPtr<IUnit> metre;
  ASSERT_EQ(env->CreateUnit(9001, metre.Address()), S_OK);
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  struct Case {
    const char* what;
    WKSPoint centre;
    double distance;
  };
  const Case cases[] = {
      {"the equator", {10, 0}, 1000},
      {"mid latitudes, 50 km", {-117.2, 34.05}, 50000},
      {"far north", {25, 78}, 20000},
      {"south, across the antimeridian", {179.9, -41}, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometryArray> result;
    ASSERT_EQ(server->Buffer(SR(4326).Get(), nullptr, nullptr, Doubles({c.distance}).Get(), metre.Get(), VARIANT_FALSE,
                             Array({PointAt(c.centre.X, c.centre.Y)}).Get(), result.Address()),
              S_OK);
    const auto answered = Elements<IGeometryArray, IGeometry>(result.Get());
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_FALSE(HasSpatialReference(answered[0].Get()));
    const std::vector<WKSPoint> ring = Points(answered[0].Get());
    ASSERT_GE(ring.size(), 9u);
    for (size_t k = 0; k < ring.size(); ++k) {
      double s12 = 0;
      wgs84.Inverse(c.centre.Y, c.centre.X, ring[k].Y, ring[k].X, s12);
      EXPECT_NEAR(s12, c.distance, 1e-3) << k;
    }
  }
}

// No geometries: an empty answer whatever the references, nothing buffered.
TEST_F(GeometryServerBuffer, AnEmptyArrayAnswersAnEmptyArray) {
  ComPtr<IGeometryArray> result;
  ASSERT_EQ(server->Buffer(SR(3857).Get(), SR(4326).Get(), SR(32611).Get(), Doubles({10}).Get(), nullptr,
                           VARIANT_TRUE, Array({}).Get(), result.Address()),
            S_OK);
  LONG n = -1;
  ASSERT_EQ(result->get_Count(&n), S_OK);
  EXPECT_EQ(n, 0);
}

// A unit of the distances: kilometres on a reference in metres give buffers a thousand times
// wider than the same number in the reference's own unit.
TEST_F(GeometryServerBuffer, DistancesInTheirUnit) {
  ComPtr<IUnit> kilometre;
  ASSERT_EQ(env->CreateUnit(9036, kilometre.Address()), S_OK);
  ComPtr<IGeometryArray> inKm, inMetres;
  ASSERT_EQ(server->Buffer(SR(3857).Get(), nullptr, nullptr, Doubles({2}).Get(), kilometre.Get(), VARIANT_FALSE,
                           Array({PointAt(0, 0)}).Get(), inKm.Address()),
            S_OK);
  ASSERT_EQ(server->Buffer(SR(3857).Get(), nullptr, nullptr, Doubles({2000}).Get(), nullptr, VARIANT_FALSE,
                           Array({PointAt(0, 0)}).Get(), inMetres.Address()),
            S_OK);
  const auto a = Elements<IGeometryArray, IGeometry>(inKm.Get()), b = Elements<IGeometryArray, IGeometry>(inMetres.Get());
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(Area(a[0].Get()), Area(b[0].Get()), 1e-9 * Area(b[0].Get()));
}

// The request document answers what the typed operation answers: the parameters written in the
// library's XML forms (the distances as "ArrayOfDouble"), the result read from the response.
TEST_F(GeometryServerBuffer, RequestDocumentAnswersTheTypedCall) {
  ComPtr<ISpatialReference> sr = SR(3857);
  ComPtr<IDoubleArray> distances = Doubles({25, 50});
  ComPtr<IGeometryArray> geometries = Array({PointAt(0, 0), Square(100, 100, 10)});
  for (bool unite : {false, true}) {
    SCOPED_TRACE(unite);
    const std::wstring document = Document(
        L"Buffer", Element(L"InSpatialReference", sr.Get()) + Element(L"Distances", distances.Get()) +
                       Value(L"UnionResults", unite ? L"true" : L"false") +
                       Element(L"InGeometryArray", geometries.Get()));
    std::wstring response;
    ASSERT_EQ(Send(document, &response), S_OK);
    ComPtr<IUnknown> object = ResultObject(response, L"BufferResponse", L"Result");
    ASSERT_TRUE(object);
    const auto answered = Elements<IGeometryArray, IGeometry>(As<IGeometryArray>(object.Get()).Get());
    ComPtr<IGeometryArray> typed;
    ASSERT_EQ(server->Buffer(sr.Get(), nullptr, nullptr, distances.Get(), nullptr, unite ? VARIANT_TRUE : VARIANT_FALSE,
                             geometries.Get(), typed.Address()),
              S_OK);
    const auto expected = Elements<IGeometryArray, IGeometry>(typed.Get());
    ASSERT_EQ(answered.size(), expected.size());
    EXPECT_EQ(answered.size(), unite ? 2u : 4u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(Area(answered[i].Get()), Area(expected[i].Get()), 1e-6) << i;
  }
  // A required parameter left out is named.
  std::wstring response;
  EXPECT_EQ(Send(Document(L"Buffer", Element(L"InSpatialReference", sr.Get()) + Value(L"UnionResults", L"false") +
                                         Element(L"InGeometryArray", geometries.Get())),
                 &response),
            E_FAIL);
  EXPECT_EQ(RecordText(), L"A required parameter of the request is missing: Distances");
}

}  // namespace

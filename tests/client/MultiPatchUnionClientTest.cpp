// The union of multipatches through COM: parts joined with every per-point section made whole,
// material indexes moved and material blocks joined; the footprint's union with any other
// geometry; ConstructUnion over an enumeration.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

constexpr LONG kOwnForm = kovaShapeExportMultiPatchOwn | kovaShapeExportNoNaNReplace;

class MultiPatchUnionClient : public VexaClient {
 protected:
  ComPtr<IGeometry> FromBytes(std::vector<uint8_t> bytes) {
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
    return As<IGeometry>(mp);
  }
  ComPtr<IGeometry> FromLayout(const MultiPatchLayout& s) { return FromBytes(CurrentForm(s)); }

  static std::vector<uint8_t> Bytes(IGeometry* g) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
    LONG n = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(kOwnForm, &n), S_OK);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(kOwnForm, &n, b.data()), S_OK);
    b.resize(static_cast<size_t>(n));
    return b;
  }

  ComPtr<IGeometry> United(IGeometry* a, IGeometry* b) {
    ComPtr<IGeometry> result;
    EXPECT_EQ(As<ITopologicalOperator>(a)->Union(b, result.Address()), S_OK);
    return result;
  }

  static MultiPatchLayout Strip3() {
    MultiPatchLayout s;
    s.parts = {{0, 0}};
    s.xyz = {0, 0, 1, 1, 0, 2, 0, 1, 3};
    return s;
  }
  static MultiPatchLayout Strip4() {
    MultiPatchLayout s;
    s.parts = {{0, 0}};
    s.xyz = {5, 5, -1, 6, 5, 0, 5, 6, 0, 6, 6, 4};
    return s;
  }
};

// Two strips without attributes: byte for byte the buffer of both described as one.
TEST_F(MultiPatchUnionClient, TwoStripsBecomeOneBufferOfBothParts) {
  MultiPatchLayout both;
  both.parts = {{0, 0}, {3, 0}};
  both.xyz = Strip3().xyz;
  for (double v : Strip4().xyz) both.xyz.push_back(v);
  ComPtr<IGeometry> result = United(FromLayout(Strip3()).Get(), FromLayout(Strip4()).Get());
  ASSERT_TRUE(result);
  EXPECT_EQ(Bytes(result.Get()), CurrentForm(both));
  kovaGeometryType type = kovaGeometryNull;
  result->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryMultiPatch);
  // The other order puts the other's part first.
  MultiPatchLayout reversed;
  reversed.parts = {{0, 0}, {4, 0}};
  reversed.xyz = Strip4().xyz;
  for (double v : Strip3().xyz) reversed.xyz.push_back(v);
  EXPECT_EQ(Bytes(United(FromLayout(Strip4()).Get(), FromLayout(Strip3()).Get()).Get()), CurrentForm(reversed));
  // An empty operand adds nothing.
  ComPtr<IGeometry> empty = As<IGeometry>(New<IKOVAShape2>(CLSID_MultiPatch));
  EXPECT_EQ(Bytes(United(FromLayout(Strip3()).Get(), empty.Get()).Get()), CurrentForm(Strip3()));
  EXPECT_EQ(Bytes(United(empty.Get(), FromLayout(Strip3()).Get()).Get()), CurrentForm(Strip3()));
}

// The normals made for a side without them follow its parts' surfaces: a flat strip faces one
// side throughout (its every second triangle taken in the strip's winding), and a ring whose
// second corner is reflex faces the way the ring turns.
TEST_F(MultiPatchUnionClient, NormalsMadeForASideFollowItsSurfaces) {
  MultiPatchLayout rich = Strip3();
  rich.normals = true;
  MultiPatchLayout flat;
  flat.parts = {{0, 0}, {5, 4}};
  flat.xyz = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0,                     // strip, clockwise first
              2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 2, 1, 0};  // an L, counter-clockwise
  ComPtr<IGeometry> a = FromLayout(rich), b = FromLayout(flat);
  ComPtr<IGeometry> result = United(a.Get(), b.Get());
  ASSERT_TRUE(result);
  const std::vector<uint8_t> bytes = Bytes(result.Get());
  const size_t P = 3, N = 3 + 12;
  const size_t normals = 44 + 8 * P + 16 * N + 16 + 8 * N + 4 + 4 + 4;
  ASSERT_GE(bytes.size(), normals + 12 * N);
  ASSERT_EQ(vxtest::Int32At(bytes, normals - 4), static_cast<int32_t>(N));
  for (size_t v = 3; v < N; ++v) {
    float n[3];
    std::memcpy(n, bytes.data() + normals + 12 * v, 12);
    EXPECT_EQ(n[0], 0.0f) << v;
    EXPECT_EQ(n[1], 0.0f) << v;
    EXPECT_EQ(n[2], v < 8 ? -1.0f : 1.0f) << v;
  }
}

// A side without Ms, IDs or normals gets the union's M minimum, ID 0 and its own parts'
// normals; whichever side has them.
TEST_F(MultiPatchUnionClient, SectionsOneSideLacksAreFilledForItsPoints) {
  MultiPatchLayout rich = Strip3();
  rich.ms = rich.ids = rich.normals = true;  // Ms 0.5, 1.5, 2.5; IDs 100..; normals (0, 0.6, 0.8)
  // A fan in the plane x = 2, counter-clockwise seen from +x: normal (1, 0, 0).
  MultiPatchLayout fan;
  fan.parts = {{0, 1}};
  fan.xyz = {2, 0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1};
  for (bool richFirst : {true, false}) {
    ComPtr<IGeometry> a = FromLayout(richFirst ? rich : fan), b = FromLayout(richFirst ? fan : rich);
    ComPtr<IGeometry> result = United(a.Get(), b.Get());
    ASSERT_TRUE(result);
    ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(result);
    LONG count = 0;
    info->get_PatchCount(&count);
    ASSERT_EQ(count, 2);
    info->get_MCount(&count);
    EXPECT_EQ(count, 7);
    info->get_IdCount(&count);
    EXPECT_EQ(count, 7);
    info->get_NormalCount(&count);
    EXPECT_EQ(count, 7);
    const LONG richPatch = richFirst ? 0 : 1, fanPatch = richFirst ? 1 : 0;
    double mMin = 0;
    As<IMCollection>(result)->get_MMin(&mMin);
    EXPECT_EQ(mMin, 0.5);
    // Normals as written: after the Ms (count, range, values) and the IDs (count, values).
    const std::vector<uint8_t> bytes = Bytes(result.Get());
    const size_t normals = 44 + 8 + 8 + 7 * 16 + 16 + 7 * 8 + 4 + 16 + 7 * 8 + 4 + 7 * 4 + 4;
    ASSERT_GE(bytes.size(), normals + 7 * 12);
    EXPECT_EQ(vxtest::Int32At(bytes, normals - 4), 7);
    auto normal = [&](LONG patch, LONG v, int k) {
      float f = 0;
      const size_t vertex = static_cast<size_t>((patch == 0 ? 0 : (richFirst ? 3 : 4)) + v);
      std::memcpy(&f, bytes.data() + normals + 12 * vertex + 4 * static_cast<size_t>(k), 4);
      return f;
    };
    for (LONG v = 0; v < 4; ++v) {
      double m = 0;
      LONG id = -1;
      EXPECT_EQ(info->get_PatchM(fanPatch, v, &m), S_OK);
      EXPECT_EQ(m, 0.5) << v;
      EXPECT_EQ(info->get_PatchVertexID(fanPatch, v, &id), S_OK);
      EXPECT_EQ(id, 0) << v;
      EXPECT_EQ(normal(fanPatch, v, 0), 1.0f) << v;
      EXPECT_EQ(normal(fanPatch, v, 1), 0.0f) << v;
      EXPECT_EQ(normal(fanPatch, v, 2), 0.0f) << v;
    }
    for (LONG v = 0; v < 3; ++v) {
      double m = 0;
      LONG id = -1;
      info->get_PatchM(richPatch, v, &m);
      EXPECT_EQ(m, 0.5 + v);
      info->get_PatchVertexID(richPatch, v, &id);
      EXPECT_EQ(id, 100 + v);
      EXPECT_EQ(normal(richPatch, v, 1), 0.6f);
      EXPECT_EQ(normal(richPatch, v, 2), 0.8f);
    }
  }
}

// Materials: the other's parts move past this one's materials (or to 0 when the other has
// none), shared textures follow them, and a block's leading length word is no material's.
TEST_F(MultiPatchUnionClient, MaterialsAreRenumberedAndJoined) {
  MultiPatchLayout mine = Strip3();
  mine.TwoMaterials();  // colours 0x302010 and none; material 1 shares no texture (index -1)
  mine.parts = {{0, 1 << 16}};
  // One material used by every part: a colour and a shared texture naming material 0, after a
  // leading length word.
  MultiPatchLayout theirs = Strip4();
  theirs.parts = {{0, 0}, {2, 0}};
  theirs.material = {7, 0, 0, 0, 1, 0x44, 0x55, 0x66, 5, 0, 0, 0, 0};
  theirs.materialCount = 1;
  theirs.materialOffsets = {4, 13};
  ComPtr<IGeometry> result = United(FromLayout(mine).Get(), FromLayout(theirs).Get());
  ASSERT_TRUE(result);
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(result);
  LONG count = 0;
  info->get_MaterialCount(&count);
  EXPECT_EQ(count, 3);
  LONG material = -1;
  info->get_PatchMaterialIndex(0, &material);
  EXPECT_EQ(material, 1);
  for (LONG patch : {1, 2}) {
    info->get_PatchMaterialIndex(patch, &material);
    EXPECT_EQ(material, 2) << patch;
  }
  ULONG colour = 0;
  EXPECT_EQ(info->get_MaterialColor(0, &colour), S_OK);
  EXPECT_EQ(colour, 0x302010u);
  EXPECT_EQ(info->get_MaterialColor(2, &colour), S_OK);
  EXPECT_EQ(colour, 0x665544u);
  // The joined data ends the buffer: the first block, then the other's records without its
  // length word, its shared texture now naming material 2; offsets 0, 7, 12, 21.
  const std::vector<uint8_t> b = Bytes(result.Get());
  std::vector<uint8_t> data = mine.material;
  data.insert(data.end(), {1, 0x44, 0x55, 0x66, 5, 2, 0, 0, 0});
  ASSERT_GE(b.size(), data.size() + 16);
  EXPECT_EQ(std::vector<uint8_t>(b.end() - static_cast<long>(data.size()), b.end()), data);
  const size_t table = b.size() - data.size() - 16;
  EXPECT_EQ(vxtest::Int32At(b, table), 0);
  EXPECT_EQ(vxtest::Int32At(b, table + 4), 7);
  EXPECT_EQ(vxtest::Int32At(b, table + 8), 12);
  EXPECT_EQ(vxtest::Int32At(b, table + 12), 21);

  // An other without materials: its parts use material 0.
  MultiPatchLayout plain = Strip4();
  plain.parts = {{0, 0}};
  result = United(FromLayout(mine).Get(), FromLayout(plain).Get());
  ASSERT_TRUE(result);
  info = As<IGeneralMultiPatchInfo>(result);
  info->get_MaterialCount(&count);
  EXPECT_EQ(count, 2);
  info->get_PatchMaterialIndex(1, &material);
  EXPECT_EQ(material, 0);
  // Only the other with materials: its indexes stay.
  result = United(FromLayout(plain).Get(), FromLayout(theirs).Get());
  ASSERT_TRUE(result);
  info = As<IGeneralMultiPatchInfo>(result);
  info->get_MaterialCount(&count);
  EXPECT_EQ(count, 1);
  info->get_PatchMaterialIndex(2, &material);
  EXPECT_EQ(material, 0);
  EXPECT_EQ(info->get_MaterialColor(0, &colour), S_OK);
  EXPECT_EQ(colour, 0x665544u);
}

// Texture coordinates of two dimensions beside three: all written in three, the missing
// component 0; the other's part starts follow this one's coordinates.
TEST_F(MultiPatchUnionClient, TextureCoordinatesTakeTheLargerDimension) {
  MultiPatchLayout flat = Strip3();
  flat.textureDimension = 2;
  flat.textureCount = 3;  // 0, 0.25, 0.5, ...
  MultiPatchLayout deep = Strip4();
  deep.textureDimension = 3;
  deep.textureCount = 2;
  const std::vector<uint8_t> b = Bytes(United(FromLayout(flat).Get(), FromLayout(deep).Get()).Get());
  // Layout: header 44, starts 8, descriptors 8, XY 112, Z range 16, Zs 56, M, ID, normal counts.
  size_t at = 44 + 8 + 8 + 112 + 16 + 56 + 12;
  ASSERT_GE(b.size(), at + 8 + 8 + 4 * 15 + 4);
  EXPECT_EQ(vxtest::Int32At(b, at), 5);
  EXPECT_EQ(vxtest::Int32At(b, at + 4), 3);
  EXPECT_EQ(vxtest::Int32At(b, at + 8), 0);
  EXPECT_EQ(vxtest::Int32At(b, at + 12), 3);
  at += 16;
  const float expected[] = {0, 0.25f, 0, 0.5f, 0.75f, 0, 1, 1.25f, 0, 0, 0.25f, 0.5f, 0.75f, 1, 1.25f};
  for (size_t i = 0; i < 15; ++i) {
    float v = -1;
    std::memcpy(&v, b.data() + at + 4 * i, 4);
    EXPECT_EQ(v, expected[i]) << i;
  }
  EXPECT_EQ(vxtest::Int32At(b, at + 60), 0);  // no materials
}

// With a geometry that is not a multipatch the union is the footprint's.
TEST_F(MultiPatchUnionClient, OtherGeometriesUniteWithTheFootprint) {
  MultiPatchLayout square;
  square.parts = {{0, 6}};
  square.xyz = {0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1};
  ComPtr<IPointCollection> polygon = New<IPointCollection>(CLSID_Polygon);
  for (auto [x, y] : {std::pair{0.5, 0.0}, {0.5, 1.0}, {1.5, 1.0}, {1.5, 0.0}, {0.5, 0.0}}) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    polygon->AddPoint(p.Get(), nullptr, nullptr);
  }
  ASSERT_EQ(As<ITopologicalOperator>(polygon)->Simplify(), S_OK);
  ComPtr<IGeometry> result = United(FromLayout(square).Get(), As<IGeometry>(polygon).Get());
  ASSERT_TRUE(result);
  kovaGeometryType type = kovaGeometryNull;
  result->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryPolygon);
  double area = 0;
  As<IArea>(result)->get_Area(&area);
  EXPECT_NEAR(std::fabs(area), 1.5, 1e-9);
  EXPECT_EQ(As<ITopologicalOperator>(FromLayout(square))->Union(As<IGeometry>(polygon).Get(), nullptr), E_POINTER);
}

// An other in another spatial reference is taken in this one's, projected on a copy.
TEST_F(MultiPatchUnionClient, AnOtherInAnotherReferenceIsProjected) {
  ComPtr<ISpatialReferenceFactory> factory = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> g;
  ComPtr<IProjectedCoordinateSystem> p;
  ASSERT_EQ(factory->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
  ASSERT_EQ(factory->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
  MultiPatchLayout degrees;
  degrees.parts = {{0, 0}};
  degrees.xyz = {1, 0, 0, 2, 0, 0, 1, 0.001, 0};
  ComPtr<IGeometry> mine = FromLayout(Strip3()), theirs = FromLayout(degrees);
  mine->putref_SpatialReference(As<ISpatialReference>(p).Get());
  theirs->putref_SpatialReference(As<ISpatialReference>(g).Get());
  ComPtr<IGeometry> result = United(mine.Get(), theirs.Get());
  ASSERT_TRUE(result);
  WKSPointZ v{};
  ASSERT_EQ(As<IGeneralMultiPatchInfo>(result)->get_PatchVertex(1, 1, &v), S_OK);
  const double R = 6378137, pi = std::acos(-1.0);
  EXPECT_NEAR(v.X, 2 * pi / 180 * R, 1e-6);
  EXPECT_NEAR(v.Y, 0, 1e-6);
  ComPtr<ISpatialReference> sr;
  result->get_SpatialReference(sr.Address());
  EXPECT_EQ(sr.Get(), As<ISpatialReference>(p).Get());
  // The caller's multipatch is untouched.
  ASSERT_EQ(As<IGeneralMultiPatchInfo>(theirs)->get_PatchVertex(0, 1, &v), S_OK);
  EXPECT_EQ(v.X, 2);
}

TEST_F(MultiPatchUnionClient, ConstructUnionFoldsAnEnumerationOfMultipatches) {
  MultiPatchLayout fan;
  fan.parts = {{0, 1}};
  fan.xyz = {2, 0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1};
  ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
  for (const MultiPatchLayout& s : {Strip3(), Strip4(), fan})
    ASSERT_EQ(bag->AddGeometry(FromLayout(s).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> target = FromLayout(fan);
  ComPtr<ITopologicalOperator> op = As<ITopologicalOperator>(target);
  ASSERT_EQ(op->ConstructUnion(As<IEnumGeometry>(bag).Get()), S_OK);
  MultiPatchLayout all;
  all.parts = {{0, 0}, {3, 0}, {7, 1}};
  for (const MultiPatchLayout& s : {Strip3(), Strip4(), fan})
    for (double v : s.xyz) all.xyz.push_back(v);
  EXPECT_EQ(Bytes(target.Get()), CurrentForm(all));

  // A polyline among them: refused, the multipatch left empty.
  ComPtr<IGeometryCollection> mixed = New<IGeometryCollection>(CLSID_GeometryBag);
  ComPtr<IPointCollection> line = New<IPointCollection>(CLSID_Polyline);
  for (double x : {0.0, 1.0}) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, 0);
    line->AddPoint(p.Get(), nullptr, nullptr);
  }
  ASSERT_EQ(mixed->AddGeometry(FromLayout(Strip3()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(mixed->AddGeometry(As<IGeometry>(line).Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(op->ConstructUnion(As<IEnumGeometry>(mixed).Get()), VX_E_WRONG_TYPE);
  VARIANT_BOOL empty = VARIANT_FALSE;
  target->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(op->ConstructUnion(nullptr), E_POINTER);

  // An enumeration holding the multipatch itself unites its parts as they were.
  ComPtr<IGeometry> self = FromLayout(Strip3());
  ComPtr<IGeometryCollection> twice = New<IGeometryCollection>(CLSID_GeometryBag);
  ASSERT_EQ(twice->AddGeometry(self.Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(twice->AddGeometry(FromLayout(Strip4()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(As<ITopologicalOperator>(self)->ConstructUnion(As<IEnumGeometry>(twice).Get()), S_OK);
  MultiPatchLayout pair;
  pair.parts = {{0, 0}, {3, 0}};
  for (const MultiPatchLayout& s : {Strip3(), Strip4()})
    for (double v : s.xyz) pair.xyz.push_back(v);
  EXPECT_EQ(Bytes(self.Get()), CurrentForm(pair));
}

}  // namespace

// Adding another multipatch's collection unites the two in place: the same buffer as the
// union, this one's spatial reference kept, the part list read afresh; adding itself doubles
// its parts; any other collection still hands its geometries in as parts.
TEST_F(MultiPatchUnionClient, AddingAMultipatchCollectionUnitesInPlace) {
  ComPtr<ISpatialReferenceFactory> factory = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IProjectedCoordinateSystem> p;
  ASSERT_EQ(factory->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
  MultiPatchLayout mine = Strip3();
  mine.TwoMaterials();
  mine.parts = {{0, 1 << 16}};
  MultiPatchLayout theirs = Strip4();
  theirs.ms = theirs.ids = true;
  const std::vector<uint8_t> expected = Bytes(United(FromLayout(mine).Get(), FromLayout(theirs).Get()).Get());

  ComPtr<IGeometry> target = FromLayout(mine);
  target->putref_SpatialReference(As<ISpatialReference>(p).Get());
  ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(target);
  ComPtr<IGeometry> before;
  ASSERT_EQ(parts->get_Geometry(0, before.Address()), S_OK);  // a part object made before the change
  ComPtr<IGeometry> other = FromLayout(theirs);
  other->putref_SpatialReference(As<ISpatialReference>(p).Get());
  ASSERT_EQ(parts->AddGeometryCollection(As<IGeometryCollection>(other).Get()), S_OK);
  EXPECT_EQ(Bytes(target.Get()), expected);
  LONG count = 0;
  parts->get_GeometryCount(&count);
  EXPECT_EQ(count, 2);
  ComPtr<IGeometry> second;
  ASSERT_EQ(parts->get_Geometry(1, second.Address()), S_OK);
  EXPECT_EQ(As<IPointCollection>(second)->get_PointCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  ComPtr<ISpatialReference> sr;
  target->get_SpatialReference(sr.Address());
  EXPECT_EQ(sr.Get(), As<ISpatialReference>(p).Get());
  // The other is untouched.
  EXPECT_EQ(Bytes(other.Get()), CurrentForm(theirs));

  ComPtr<IGeometry> self = FromLayout(Strip3());
  ASSERT_EQ(As<IGeometryCollection>(self)->AddGeometryCollection(As<IGeometryCollection>(self).Get()), S_OK);
  MultiPatchLayout doubled;
  doubled.parts = {{0, 0}, {3, 0}};
  for (int k = 0; k < 2; ++k)
    for (double v : Strip3().xyz) doubled.xyz.push_back(v);
  EXPECT_EQ(Bytes(self.Get()), CurrentForm(doubled));

  // A bag holding a multipatch is no multipatch: its geometries come in as parts (a multipatch
  // is no part kind, so it is refused and nothing changes).
  ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
  ASSERT_EQ(bag->AddGeometry(FromLayout(Strip4()).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> plain = FromLayout(Strip3());
  EXPECT_EQ(As<IGeometryCollection>(plain)->AddGeometryCollection(bag.Get()), VX_E_WRONG_TYPE);
  EXPECT_EQ(Bytes(plain.Get()), CurrentForm(Strip3()));
  EXPECT_EQ(As<IGeometryCollection>(plain)->AddGeometryCollection(nullptr), E_POINTER);
}

// The multipatch's parts through COM only: parts handed out as patch and ring objects, parts
// added, inserted, removed and written back, checked against the shape buffer's bytes; the
// ring groups of IMultiPatch.
#include <cmath>
#include <functional>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "vexa/envelope.h"
#include "vexa/environment.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/patches.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

constexpr LONG kUnpacked = 2048;

class MultiPatchPartsClient : public VexaClient {
 protected:
  ComPtr<IGeometryCollection> NewMultiPatch() { return CoNew<IGeometryCollection>(CLSID_MultiPatch); }

  ComPtr<IGeometryCollection> Imported(const MultiPatchLayout& layout) {
    ComPtr<IGeometryCollection> mp = NewMultiPatch();
    std::vector<uint8_t> b = CurrentForm(layout);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(As<IKOVAShape2>(mp)->ImportFromKOVAShapeEx(0, &n, b.data()), S_OK);
    return mp;
  }

  static std::vector<uint8_t> Bytes(const ComPtr<IGeometryCollection>& mp) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(mp);
    LONG n = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(kUnpacked, &n), S_OK);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(kUnpacked, &n, b.data()), S_OK);
    b.resize(static_cast<size_t>(n));
    return b;
  }

  // A patch or ring of the class with the points (X, Y, Z triples).
  static ComPtr<IGeometry> Part(REFCLSID clsid, std::vector<WKSPointZ> points) {
    ComPtr<IPointCollection4> pc = CoNew<IPointCollection4>(clsid);
    EXPECT_EQ(pc->AddWKSPointZs(static_cast<LONG>(points.size()), points.data()), S_OK);
    return As<IGeometry>(pc);
  }
  static ComPtr<IGeometry> Strip(double x) {
    return Part(CLSID_TriangleStrip, {{x, 0, 1}, {x + 1, 0, 1}, {x, 1, 1}, {x + 1, 1, 1}});
  }
  static ComPtr<IGeometry> Ring(double x, double z = 0) {
    return Part(CLSID_Ring, {{x, 0, z}, {x, 2, z}, {x + 2, 2, z}, {x + 2, 0, z}, {x, 0, z}});
  }

  static std::vector<LONG> Kinds(const ComPtr<IGeometryCollection>& mp) {
    ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
    LONG n = 0;
    info->get_PatchCount(&n);
    std::vector<LONG> kinds;
    for (LONG i = 0; i < n; ++i) {
      kovaPatchType t = kovaPatchTriangleStrip;
      info->get_PatchType(i, &t);
      kinds.push_back(t);
    }
    return kinds;
  }
};

// Each part comes out as an object of its kind holding the part's points; the same object
// until the buffer changes otherwise.
TEST_F(MultiPatchPartsClient, PartsAreHandedOutAsSharedObjectsOfTheirKind) {
  ComPtr<IGeometryCollection> mp = Imported(vxtest::ThreeParts());
  LONG count = 0;
  ASSERT_EQ(mp->get_GeometryCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  const kovaGeometryType types[] = {kovaGeometryTriangleStrip, kovaGeometryTriangleFan, kovaGeometryRing};
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IGeometry> part;
    ASSERT_EQ(mp->get_Geometry(i, part.Address()), S_OK);
    kovaGeometryType t = kovaGeometryNull;
    part->get_GeometryType(&t);
    EXPECT_EQ(t, types[i]);
  }
  ComPtr<IGeometry> a, b;
  ASSERT_EQ(mp->get_Geometry(2, a.Address()), S_OK);
  ASSERT_EQ(mp->get_Geometry(2, b.Address()), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
  ComPtr<IPointCollection4> ring = As<IPointCollection4>(a);
  LONG n = 0;
  ring->get_PointCount(&n);
  ASSERT_EQ(n, 5);
  WKSPointZ p[5];
  ASSERT_EQ(ring->QueryWKSPointZs(0, 5, p), S_OK);
  EXPECT_EQ(p[1].X, 12);
  EXPECT_EQ(p[2].Y, 2);
  EXPECT_EQ(p[4].Z, 2);

  // A change of the buffer outside the part edits makes new objects with the new values.
  ASSERT_EQ(As<IZCollection>(mp)->OffsetZs(10), S_OK);
  ComPtr<IGeometry> c;
  ASSERT_EQ(mp->get_Geometry(2, c.Address()), S_OK);
  EXPECT_NE(c.Get(), a.Get());
  ASSERT_EQ(As<IPointCollection4>(c)->QueryWKSPointZs(0, 1, p), S_OK);
  EXPECT_EQ(p[0].Z, 12);

  EXPECT_EQ(mp->get_Geometry(3, c.Address()), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(mp->QueryGeometries(1, 3, nullptr), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(mp->get_GeometryCount(nullptr), E_POINTER);
}

// Parts built from patch and ring objects write the buffer the format describes, byte for byte.
TEST_F(MultiPatchPartsClient, AddedPartsWriteTheFormatsBytes) {
  ComPtr<IGeometryCollection> mp = NewMultiPatch();
  ASSERT_EQ(mp->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(mp->AddGeometry(Ring(5, 2).Get(), nullptr, nullptr), S_OK);
  MultiPatchLayout expected;
  expected.parts = {{0, 0}, {4, 4}};  // a ring after a strip begins a group: a first ring
  expected.xyz = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 5, 0, 2, 5, 2, 2, 7, 2, 2, 7, 0, 2, 5, 0, 2};
  EXPECT_EQ(Bytes(mp), CurrentForm(expected));
  // The geometries added are the parts' objects from then on.
  ComPtr<IGeometry> ring = Ring(20);
  ASSERT_EQ(mp->AddGeometry(ring.Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> back;
  ASSERT_EQ(mp->get_Geometry(2, back.Address()), S_OK);
  EXPECT_EQ(back.Get(), ring.Get());
  // Removing the first part takes its points and shifts the other parts' starts.
  ASSERT_EQ(mp->RemoveGeometries(0, 1), S_OK);
  MultiPatchLayout after;
  after.parts = {{0, 4}, {5, 5}};
  after.xyz = {5, 0, 2, 5, 2, 2, 7, 2, 2, 7, 0, 2, 5, 0, 2, 20, 0, 0, 20, 2, 0, 22, 2, 0, 22, 0, 0, 20, 0, 0};
  EXPECT_EQ(Bytes(mp), CurrentForm(after));
}

// Where a part goes: the positions of AddGeometry and the part indexes of the other editors.
TEST_F(MultiPatchPartsClient, PositionsOfNewParts) {
  struct Case {
    const char* name;
    LONG before, after;  // -1: not given
    std::vector<LONG> kinds;
  };
  const Case cases[] = {
      {"neither", -1, -1, {0, 0, 4}},
      {"before 0", 0, -1, {4, 0, 0}},
      {"after 0", -1, 0, {0, 4, 0}},
      {"before past the end", 7, -1, {0, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometryCollection> mp = NewMultiPatch();
    ASSERT_EQ(mp->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
    ASSERT_EQ(mp->AddGeometry(Strip(3).Get(), nullptr, nullptr), S_OK);
    VARIANT before, after;
    VariantInit(&before);
    VariantInit(&after);
    V_VT(&before) = V_VT(&after) = VT_I4;
    V_I4(&before) = c.before;
    V_I4(&after) = c.after;
    ASSERT_EQ(mp->AddGeometry(Ring(9).Get(), c.before >= 0 ? &before : nullptr, c.after >= 0 ? &after : nullptr), S_OK);
    EXPECT_EQ(Kinds(mp), c.kinds);
  }
  ComPtr<IGeometryCollection> mp = NewMultiPatch();
  ASSERT_EQ(mp->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 0;
  EXPECT_EQ(mp->AddGeometry(Ring(0).Get(), &v, &v), DISP_E_BADPARAMCOUNT);
  IGeometry* ring = Ring(4).Detach();
  EXPECT_EQ(mp->InsertGeometries(-1, 1, &ring), S_OK);
  EXPECT_EQ(Kinds(mp), (std::vector<LONG>{0, 4}));
  EXPECT_EQ(mp->InsertGeometries(3, 1, &ring), E_FAIL);
  EXPECT_EQ(mp->RemoveGeometries(1, 2), E_FAIL);
  EXPECT_EQ(mp->InsertGeometries(0, -1, &ring), E_FAIL);
  EXPECT_EQ(mp->InsertGeometries(0, 1, nullptr), E_POINTER);
  EXPECT_EQ(Kinds(mp), (std::vector<LONG>{0, 4}));
  ring->Release();
  // Both ways of removing every part leave an empty multipatch.
  ASSERT_EQ(mp->SetGeometries(0, nullptr), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(As<IGeometry>(mp)->get_IsEmpty(&empty), S_OK);
  ASSERT_EQ(mp->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(mp->RemoveGeometries(0, -1), S_OK);
  LONG count = -1;
  mp->get_GeometryCount(&count);
  EXPECT_EQ(count, 0);
}

// Only patches and rings become parts; a multipatch with materials takes no part edit; a
// refused edit changes nothing.
// A multipatch made M and ID aware while empty stays so once parts come in: their points get
// NaN Ms and ID 0, and its own buffer reads back aware (without the sections a read dropped
// the awareness).
TEST_F(MultiPatchPartsClient, AwarenessSetWhileEmptyHoldsForItsParts) {
  ComPtr<IGeometryCollection> mp = NewMultiPatch();
  ASSERT_EQ(As<IMAware>(mp)->put_MAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(As<IPointIDAware>(mp)->put_PointIDAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(mp->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
  LONG n = 0;
  EXPECT_EQ(info->get_MCount(&n), S_OK);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(info->get_IdCount(&n), S_OK);
  EXPECT_EQ(n, 4);
  double m = 0;
  EXPECT_EQ(info->get_PatchM(0, 3, &m), S_OK);
  EXPECT_TRUE(std::isnan(m));
  const std::vector<uint8_t> bytes = Bytes(mp);
  ComPtr<IGeometryCollection> back = NewMultiPatch();
  std::vector<uint8_t> copy = bytes;
  n = static_cast<LONG>(copy.size());
  ASSERT_EQ(As<IKOVAShape2>(back)->ImportFromKOVAShapeEx(0, &n, copy.data()), S_OK);
  VARIANT_BOOL aware = VARIANT_FALSE;
  EXPECT_EQ(As<IMAware>(back)->get_MAware(&aware), S_OK);
  EXPECT_EQ(aware, VARIANT_TRUE);
  aware = VARIANT_FALSE;
  EXPECT_EQ(As<IPointIDAware>(back)->get_PointIDAware(&aware), S_OK);
  EXPECT_EQ(aware, VARIANT_TRUE);
  EXPECT_EQ(Bytes(back), bytes);
}

TEST_F(MultiPatchPartsClient, RefusedPartsChangeNothing) {
  ComPtr<IGeometryCollection> mp = Imported(vxtest::ThreeParts());
  const std::vector<uint8_t> before = Bytes(mp);
  const CLSID* refused[] = {&CLSID_Polygon, &CLSID_Polyline, &CLSID_Point, &CLSID_Multipoint};
  for (const CLSID* clsid : refused) {
    ComPtr<IGeometry> g = CoNew<IGeometry>(*clsid);
    EXPECT_EQ(mp->AddGeometry(g.Get(), nullptr, nullptr), VX_E_WRONG_TYPE);
    EXPECT_NE(vxtest::ErrorDescription(), L"");
  }
  IGeometry* list[] = {Strip(0).Detach(), nullptr};
  EXPECT_EQ(mp->AddGeometries(2, list), E_POINTER);
  list[0]->Release();
  EXPECT_EQ(Bytes(mp), before);

  MultiPatchLayout withMaterials = vxtest::ThreeParts();
  withMaterials.TwoMaterials();
  ComPtr<IGeometryCollection> dressed = Imported(withMaterials);
  const std::vector<uint8_t> dressedBytes = Bytes(dressed);
  EXPECT_EQ(dressed->AddGeometry(Strip(0).Get(), nullptr, nullptr), VX_E_WRONG_TYPE);
  EXPECT_EQ(dressed->RemoveGeometries(0, 1), VX_E_WRONG_TYPE);
  EXPECT_EQ(dressed->GeometriesChanged(), S_OK);
  EXPECT_EQ(Bytes(dressed), dressedBytes);
}

// Kept points keep their Ms, IDs, normals and texture coordinates; new points get NaN Ms, 0
// IDs, upward normals and one zero texture vertex each; awareness does not change.
TEST_F(MultiPatchPartsClient, SectionsFollowThePartEdits) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = s.ids = s.normals = true;
  s.textureDimension = 2;
  s.textureCount = 12;  // 4 per part
  ComPtr<IGeometryCollection> mp = Imported(s);
  ASSERT_EQ(mp->RemoveGeometries(1, 1), S_OK);  // the fan, points 4 to 7
  ASSERT_EQ(mp->AddGeometry(Strip(30).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
  LONG n = 0;
  info->get_VertexCount(&n);
  EXPECT_EQ(n, 13);
  info->get_MCount(&n);
  EXPECT_EQ(n, 13);
  info->get_NormalCount(&n);
  EXPECT_EQ(n, 13);
  info->get_TextureVertexCount(&n);
  EXPECT_EQ(n, 12);
  double m = 0;
  info->get_PatchM(1, 0, &m);
  EXPECT_EQ(m, 8.5);  // the ring's first point kept its M
  info->get_PatchM(2, 0, &m);
  EXPECT_TRUE(std::isnan(m));
  LONG id = -1;
  info->get_PatchVertexID(1, 0, &id);
  EXPECT_EQ(id, 108);
  info->get_PatchVertexID(2, 3, &id);
  EXPECT_EQ(id, 0);
  info->get_PatchTextureVertexCount(2, &n);
  EXPECT_EQ(n, 4);
  WKSPoint t{-1, -1};
  info->get_PatchTextureVertex(1, 0, &t);  // the ring's texture vertices were 8 to 11
  EXPECT_FLOAT_EQ(static_cast<float>(t.X), 0.25f * 16);
  info->get_PatchTextureVertex(2, 1, &t);
  EXPECT_EQ(t.X, 0);

  // A ring whose points carry Ms gives a multipatch without Ms an M section, NaN before.
  ComPtr<IGeometryCollection> plain = NewMultiPatch();
  ASSERT_EQ(plain->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> measured = Ring(5);
  ASSERT_EQ(As<IMAware>(measured)->put_MAware(VARIANT_TRUE), S_OK);
  ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
  ComPtr<IPointCollection> rp = As<IPointCollection>(measured);
  ASSERT_EQ(rp->QueryPoint(1, p.Get()), S_OK);
  ASSERT_EQ(As<IMAware>(p)->put_MAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(p->put_M(7), S_OK);
  ASSERT_EQ(rp->UpdatePoint(1, p.Get()), S_OK);
  ASSERT_EQ(plain->AddGeometry(measured.Get(), nullptr, nullptr), S_OK);
  info = As<IGeneralMultiPatchInfo>(plain);
  info->get_MCount(&n);
  EXPECT_EQ(n, 9);
  info->get_PatchM(0, 0, &m);
  EXPECT_TRUE(std::isnan(m));
  info->get_PatchM(1, 1, &m);
  EXPECT_EQ(m, 7);
  VARIANT_BOOL aware = VARIANT_TRUE;
  As<IMAware>(plain)->get_MAware(&aware);
  EXPECT_EQ(aware, VARIANT_FALSE);
}

// A part object edited by the caller reaches the buffer through GeometriesChanged; the part
// keeps its kind.
TEST_F(MultiPatchPartsClient, EditedPartObjectsAreWrittenBack) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.parts[2].descriptor = 2;  // an outer ring
  ComPtr<IGeometryCollection> mp = Imported(s);
  ComPtr<IGeometry> ring;
  ASSERT_EQ(mp->get_Geometry(2, ring.Address()), S_OK);
  ASSERT_EQ(As<ITransform2D>(ring)->Move(100, 0), S_OK);
  WKSPointZ v{};
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
  info->get_PatchVertex(2, 0, &v);
  EXPECT_EQ(v.X, 10);  // not yet
  ASSERT_EQ(mp->GeometriesChanged(), S_OK);
  info->get_PatchVertex(2, 0, &v);
  EXPECT_EQ(v.X, 110);
  EXPECT_EQ(Kinds(mp), (std::vector<LONG>{0, 1, 2}));
  WKSEnvelope e{};
  ComPtr<IEnvelope> env;
  ASSERT_EQ(As<IGeometry>(mp)->get_Envelope(env.Address()), S_OK);
  env->QueryWKSCoords(&e);
  EXPECT_EQ(e.XMax, 112);
}

// ---- Rings ------------------------------------------------------------------------------

class MultiPatchRingsClient : public MultiPatchPartsClient {
 protected:
  // A multipatch of rings of the given types (set after adding), each ring 10 apart.
  ComPtr<IGeometryCollection> Rings(std::vector<kovaMultiPatchRingType> types) {
    ComPtr<IGeometryCollection> mp = NewMultiPatch();
    ComPtr<IMultiPatch> rings = As<IMultiPatch>(mp);
    for (size_t i = 0; i < types.size(); ++i) {
      ComPtr<IGeometry> r = Ring(10.0 * static_cast<double>(i));
      EXPECT_EQ(mp->AddGeometry(r.Get(), nullptr, nullptr), S_OK);
      EXPECT_EQ(rings->PutRingType(As<IRing>(r).Get(), types[i]), S_OK);
    }
    return mp;
  }
  static ComPtr<IRing> RingAt(const ComPtr<IGeometryCollection>& mp, LONG i) {
    ComPtr<IGeometry> g;
    EXPECT_EQ(mp->get_Geometry(i, g.Address()), S_OK);
    return As<IRing>(g);
  }
};

TEST_F(MultiPatchRingsClient, GroupsOfOuterAndFirstRings) {
  ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchOuterRing, kovaMultiPatchInnerRing, kovaMultiPatchInnerRing,
                                          kovaMultiPatchFirstRing, kovaMultiPatchRing});
  ComPtr<IMultiPatch> rings = As<IMultiPatch>(mp);
  LONG n = 0;
  ASSERT_EQ(rings->get_BeginningRingCount(20, &n), S_OK);
  EXPECT_EQ(n, 2);
  IRing* begins[2] = {};
  ASSERT_EQ(rings->QueryBeginningRings(20, 2, begins), S_OK);
  EXPECT_EQ(begins[0], RingAt(mp, 0).Get());
  EXPECT_EQ(begins[1], RingAt(mp, 3).Get());
  ASSERT_EQ(rings->get_FollowingRingCount(begins[0], &n), S_OK);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(rings->get_FollowingRingCount(begins[1], &n), S_OK);
  EXPECT_EQ(n, 1);
  IRing* following[2] = {};
  ASSERT_EQ(rings->QueryFollowingRings(begins[0], 2, following), S_OK);
  EXPECT_EQ(following[1], RingAt(mp, 2).Get());
  EXPECT_EQ(rings->QueryFollowingRings(begins[0], 1, following), VX_E_RING_COUNT_OUT_OF_RANGE);
  ComPtr<IRing> leader;
  ASSERT_EQ(rings->FindBeginningRing(following[1], leader.Address()), S_OK);
  EXPECT_EQ(leader.Get(), begins[0]);
  EXPECT_EQ(rings->FindBeginningRing(begins[0], leader.Address()), VX_E_WRONG_RING_ROLE);
  EXPECT_EQ(rings->get_FollowingRingCount(following[0], &n), VX_E_WRONG_RING_ROLE);
  VARIANT_BOOL beginning = VARIANT_TRUE;
  kovaMultiPatchRingType type = kovaMultiPatchOuterRing;
  ASSERT_EQ(rings->GetRingType(RingAt(mp, 4).Get(), &beginning, &type), S_OK);
  EXPECT_EQ(type, kovaMultiPatchRing);
  EXPECT_EQ(beginning, VARIANT_FALSE);
  ASSERT_EQ(rings->FindBeginningRing(RingAt(mp, 4).Get(), leader.Address()), S_OK);
  EXPECT_EQ(leader.Get(), begins[1]);
  for (IRing* r : begins) r->Release();
  for (IRing* r : following) r->Release();
  EXPECT_EQ(rings->QueryBeginningRings(20, 0, begins), VX_E_RING_COUNT_OUT_OF_RANGE);
}

// The environment's bridge hands the ring queries an automation array as their room.
TEST_F(MultiPatchRingsClient, BridgeQueriesRingsIntoAnArray) {
  ComPtr<IGeometryCollection> mp =
      Rings({kovaMultiPatchOuterRing, kovaMultiPatchInnerRing, kovaMultiPatchFirstRing, kovaMultiPatchRing});
  ComPtr<IGeometryBridge2> bridge = New<IGeometryBridge2>(CLSID_GeometryEnvironment);
  ComPtr<IMultiPatch> rings = As<IMultiPatch>(mp);
  SAFEARRAY* begins = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  ASSERT_EQ(bridge->QueryBeginningRings(rings.Get(), 20, &begins), S_OK);
  IUnknown** got = nullptr;
  ASSERT_EQ(SafeArrayAccessData(begins, reinterpret_cast<void**>(&got)), S_OK);
  EXPECT_EQ(got[0], static_cast<IUnknown*>(RingAt(mp, 0).Get()));
  EXPECT_EQ(got[1], static_cast<IUnknown*>(RingAt(mp, 2).Get()));
  ComPtr<IRing> outer = RingAt(mp, 0);
  SafeArrayUnaccessData(begins);
  SAFEARRAY* following = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  ASSERT_EQ(bridge->QueryFollowingRings(rings.Get(), outer.Get(), &following), S_OK);
  ASSERT_EQ(SafeArrayAccessData(following, reinterpret_cast<void**>(&got)), S_OK);
  EXPECT_EQ(got[0], static_cast<IUnknown*>(RingAt(mp, 1).Get()));
  SafeArrayUnaccessData(following);
  // The array's length is the count the multipatch checks.
  SAFEARRAY* wrong = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
  EXPECT_EQ(bridge->QueryBeginningRings(rings.Get(), 20, &wrong), VX_E_RING_COUNT_OUT_OF_RANGE);
  EXPECT_EQ(bridge->QueryBeginningRings(nullptr, 20, &wrong), E_POINTER);
  SafeArrayDestroy(begins);
  SafeArrayDestroy(following);
  SafeArrayDestroy(wrong);
}

// A ring that follows no first ring begins a group of its own: it is kept as a first ring, the
// kind every read of the buffer gives it, so the multipatch reads back with the kinds it has.
TEST_F(MultiPatchRingsClient, LooseRingsBeginGroupsOfTheirOwn) {
  struct Case {
    const char* name;
    std::vector<kovaMultiPatchRingType> types;
    LONG listedRings;  // get_BeginningRingCount(8)
    bool lastBegins;
    kovaMultiPatchRingType lastType;
  };
  const Case cases[] = {
      {"two loose rings: the first becomes a first ring", {kovaMultiPatchRing, kovaMultiPatchRing}, 0, false,
       kovaMultiPatchRing},
      {"a ring after an outer ring's group", {kovaMultiPatchOuterRing, kovaMultiPatchInnerRing, kovaMultiPatchRing}, 0,
       true, kovaMultiPatchFirstRing},
      {"a ring after a first ring", {kovaMultiPatchFirstRing, kovaMultiPatchRing}, 0, false, kovaMultiPatchRing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometryCollection> mp = Rings(c.types);
    ComPtr<IMultiPatch> rings = As<IMultiPatch>(mp);
    LONG n = -1;
    ASSERT_EQ(rings->get_BeginningRingCount(8, &n), S_OK);
    EXPECT_EQ(n, c.listedRings);
    VARIANT_BOOL beginning = VARIANT_FALSE;
    kovaMultiPatchRingType type = kovaMultiPatchOuterRing;
    ComPtr<IRing> last = RingAt(mp, static_cast<LONG>(c.types.size()) - 1);
    ASSERT_EQ(rings->GetRingType(last.Get(), &beginning, &type), S_OK);
    EXPECT_EQ(type, c.lastType);
    EXPECT_EQ(beginning != VARIANT_FALSE, c.lastBegins);
    ComPtr<IRing> leader;
    if (c.lastBegins) {
      ASSERT_EQ(rings->get_FollowingRingCount(last.Get(), &n), S_OK);
      EXPECT_EQ(n, 0);
      EXPECT_EQ(rings->FindBeginningRing(last.Get(), leader.Address()), VX_E_WRONG_RING_ROLE);
    } else {
      EXPECT_EQ(rings->FindBeginningRing(last.Get(), leader.Address()), S_OK);
    }
  }
  // An inner ring with no outer ring before it has no beginning ring.
  ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchInnerRing});
  ComPtr<IRing> leader;
  EXPECT_EQ(As<IMultiPatch>(mp)->FindBeginningRing(RingAt(mp, 0).Get(), leader.Address()), VX_E_NO_BEGINNING_RING);
}

// Every edit of parts or ring types leaves kinds that a read of the multipatch's own buffer
// gives back: its bytes, read into another multipatch, write the same bytes and kinds again.
TEST_F(MultiPatchRingsClient, EditedRingsReadBackWithTheirKinds) {
  struct Case {
    const char* name;
    std::function<ComPtr<IGeometryCollection>()> edit;
    std::vector<LONG> kinds;
  };
  const Case cases[] = {
      {"a ring added after a strip",
       [&] {
         ComPtr<IGeometryCollection> mp = NewMultiPatch();
         EXPECT_EQ(mp->AddGeometry(Strip(0).Get(), nullptr, nullptr), S_OK);
         EXPECT_EQ(mp->AddGeometry(Ring(5).Get(), nullptr, nullptr), S_OK);
         EXPECT_EQ(mp->AddGeometry(Ring(15).Get(), nullptr, nullptr), S_OK);
         return mp;
       },
       {0, 4, 5}},
      {"a strip inserted between a first ring and its ring",
       [&] {
         ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchFirstRing, kovaMultiPatchRing});
         IGeometry* strip = Strip(50).Detach();
         EXPECT_EQ(mp->InsertGeometries(1, 1, &strip), S_OK);
         strip->Release();
         return mp;
       },
       {4, 0, 4}},
      {"the first ring of a group removed",
       [&] {
         ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchFirstRing, kovaMultiPatchRing, kovaMultiPatchRing});
         EXPECT_EQ(mp->RemoveGeometries(0, 1), S_OK);
         return mp;
       },
       {4, 4}},
      {"a first ring turned into an outer ring",
       [&] {
         ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchFirstRing, kovaMultiPatchRing, kovaMultiPatchRing});
         EXPECT_EQ(As<IMultiPatch>(mp)->PutRingType(RingAt(mp, 0).Get(), kovaMultiPatchOuterRing), S_OK);
         return mp;
       },
       {2, 4, 4}},
      {"a beginning ring given the kind of a following one",
       [&] {
         ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchOuterRing, kovaMultiPatchFirstRing});
         EXPECT_EQ(As<IMultiPatch>(mp)->PutRingType(RingAt(mp, 1).Get(), kovaMultiPatchRing), S_OK);
         return mp;
       },
       {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometryCollection> mp = c.edit();
    EXPECT_EQ(Kinds(mp), c.kinds);
    const std::vector<uint8_t> bytes = Bytes(mp);
    ComPtr<IGeometryCollection> back = NewMultiPatch();
    std::vector<uint8_t> copy = bytes;
    LONG n = static_cast<LONG>(copy.size());
    ASSERT_EQ(As<IKOVAShape2>(back)->ImportFromKOVAShapeEx(0, &n, copy.data()), S_OK);
    EXPECT_EQ(Kinds(back), c.kinds);
    EXPECT_EQ(Bytes(back), bytes);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(As<IClone>(mp)->IsEqual(As<IClone>(back).Get(), &equal), S_OK);
  }
}

// Rings are found by their first two vertices; PutRingType changes only the part's kind.
TEST_F(MultiPatchRingsClient, RingsAreMatchedByTheirFirstTwoVertices) {
  ComPtr<IGeometryCollection> mp = Rings({kovaMultiPatchRing, kovaMultiPatchRing});
  ComPtr<IMultiPatch> rings = As<IMultiPatch>(mp);
  VARIANT_BOOL beginning = VARIANT_FALSE;
  kovaMultiPatchRingType type = kovaMultiPatchOuterRing;
  // A copy of a part ring finds its part.
  ComPtr<IGeometry> copy = Ring(10);
  ASSERT_EQ(rings->PutRingType(As<IRing>(copy).Get(), kovaMultiPatchOuterRing), S_OK);
  ASSERT_EQ(rings->GetRingType(RingAt(mp, 1).Get(), &beginning, &type), S_OK);
  EXPECT_EQ(type, kovaMultiPatchOuterRing);
  EXPECT_EQ(beginning, VARIANT_TRUE);
  EXPECT_EQ(Kinds(mp), (std::vector<LONG>{4, 2}));
  // One coordinate of the second vertex apart: not found.
  ComPtr<IGeometry> apart = Part(CLSID_Ring, {{10, 0, 0}, {10, 2, 0.5}, {12, 2, 0}, {10, 0, 0}});
  EXPECT_EQ(rings->GetRingType(As<IRing>(apart).Get(), &beginning, &type), VX_E_RING_NOT_IN_POLYGON);
  EXPECT_EQ(rings->PutRingType(As<IRing>(apart).Get(), kovaMultiPatchOuterRing), S_FALSE);
  // The type that keeps, and values that name no ring type.
  EXPECT_EQ(rings->PutRingType(nullptr, kovaMultiPatchKeepRingType), S_OK);
  EXPECT_EQ(rings->PutRingType(RingAt(mp, 0).Get(), static_cast<kovaMultiPatchRingType>(1)), S_FALSE);
  EXPECT_EQ(rings->PutRingType(nullptr, kovaMultiPatchRing), E_POINTER);
  EXPECT_EQ(rings->GetRingType(RingAt(mp, 0).Get(), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(Kinds(mp), (std::vector<LONG>{4, 2}));
  // Two parts starting alike: the ring (kind 5) is found before the first ring.
  ComPtr<IGeometryCollection> twins = Rings({kovaMultiPatchFirstRing});
  ASSERT_EQ(twins->AddGeometry(Ring(0).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(As<IMultiPatch>(twins)->PutRingType(RingAt(twins, 0).Get(), kovaMultiPatchOuterRing), S_OK);
  EXPECT_EQ(Kinds(twins), (std::vector<LONG>{4, 2}));
}

// The footprint property: the rectangle of the XY envelope, a flat side widened.
TEST_F(MultiPatchRingsClient, FootprintIsTheEnvelopesRectangle) {
  ComPtr<IGeometryCollection> mp = NewMultiPatch();
  ASSERT_EQ(mp->AddGeometry(Part(CLSID_TriangleStrip, {{0, 0, 0}, {4, 0, 1}, {0, 0, 2}}).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> footprint;
  ASSERT_EQ(As<IMultiPatch>(mp)->get_XYFootprint(footprint.Address()), S_OK);
  kovaGeometryType t = kovaGeometryNull;
  footprint->get_GeometryType(&t);
  EXPECT_EQ(t, kovaGeometryPolygon);
  double area = 0;
  ASSERT_EQ(As<IArea>(footprint)->get_Area(&area), S_OK);
  EXPECT_NEAR(std::fabs(area), 4 * 0.004, 1e-12);
  EXPECT_EQ(As<IMultiPatch>(mp)->get_XYFootprint(nullptr), E_POINTER);
  EXPECT_EQ(As<IMultiPatch>(mp)->InvalXYFootprint(), S_OK);
  EXPECT_EQ(As<IMultiPatch>(mp)->putref_XYFootprint(nullptr), S_OK);
}

// ---- Simplicity -------------------------------------------------------------------------

// A ring, unclosed in Z only, then a strip, both textured, with Ms and IDs.
MultiPatchLayout UnclosedRingThenStrip() {
  MultiPatchLayout s;
  s.parts = {{0, 4}, {4, 0}};
  s.xyz = {0, 0, 0, 0, 2, 0, 2, 2, 0, 0, 0, 5,  //
           5, 0, 1, 6, 0, 1, 5, 1, 1, 6, 1, 1};
  s.ms = s.ids = s.normals = true;
  s.textureDimension = 2;
  s.textureCount = 8;
  return s;
}

// Simple means every ring closed; Simplify closes each open ring with a copy of its first
// vertex and all that goes with it.
TEST_F(MultiPatchPartsClient, SimplifyClosesRingsWithEverySection) {
  ComPtr<IGeometryCollection> mp = Imported(UnclosedRingThenStrip());
  ComPtr<ITopologicalOperator3> topology = As<ITopologicalOperator3>(mp);
  VARIANT_BOOL simple = VARIANT_TRUE;
  kovaNonSimpleReasonEnum reason = 0;
  ASSERT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_EQ(reason, 5);
  ASSERT_EQ(topology->Simplify(), S_OK);
  VARIANT_BOOL known = VARIANT_FALSE;
  EXPECT_EQ(topology->get_IsKnownSimple(&known), S_OK);
  EXPECT_EQ(known, VARIANT_TRUE);
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
  LONG n = 0;
  info->get_PatchVertexCount(0, &n);
  EXPECT_EQ(n, 5);
  WKSPointZ first{}, last{}, strip{};
  info->get_PatchVertex(0, 0, &first);
  info->get_PatchVertex(0, 4, &last);
  info->get_PatchVertex(1, 0, &strip);
  EXPECT_EQ(last.Z, first.Z);
  EXPECT_EQ(strip.X, 5);
  double m = 0;
  info->get_PatchM(0, 4, &m);
  EXPECT_EQ(m, 0.5);
  LONG id = 0;
  info->get_PatchVertexID(0, 4, &id);
  EXPECT_EQ(id, 100);
  info->get_PatchTextureVertexCount(0, &n);
  EXPECT_EQ(n, 5);
  WKSPoint t0{}, t4{}, s0{};
  info->get_PatchTextureVertex(0, 0, &t0);
  info->get_PatchTextureVertex(0, 4, &t4);
  info->get_PatchTextureVertex(1, 0, &s0);
  EXPECT_EQ(t4.X, t0.X);
  EXPECT_EQ(t4.Y, t0.Y);
  EXPECT_EQ(s0.X, 0.25 * 8);  // the strip's first texture vertex, moved along
  info->get_NormalCount(&n);
  EXPECT_EQ(n, 9);
  // Once closed the ring reads back as such.
  ASSERT_EQ(topology->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  ASSERT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  EXPECT_EQ(reason, 0);
}

TEST_F(MultiPatchPartsClient, SimplifyLeavesWhatIsSimpleOrKnownSo) {
  // Strips and fans only: simple, and Simplify changes nothing, not even the known state.
  MultiPatchLayout strips = vxtest::ThreeParts();
  strips.parts.pop_back();
  strips.xyz.resize(24);
  ComPtr<IGeometryCollection> mp = Imported(strips);
  const std::vector<uint8_t> before = Bytes(mp);
  ComPtr<ITopologicalOperator3> topology = As<ITopologicalOperator3>(mp);
  ASSERT_EQ(topology->Simplify(), S_OK);
  VARIANT_BOOL known = VARIANT_TRUE;
  EXPECT_EQ(topology->get_IsKnownSimple(&known), S_FALSE);
  EXPECT_EQ(Bytes(mp), before);
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(topology->get_IsSimple(&simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  EXPECT_EQ(topology->get_IsSimple(nullptr), E_POINTER);

  // Known simple: an open ring is neither reported nor closed.
  ComPtr<IGeometryCollection> open = Imported(UnclosedRingThenStrip());
  const std::vector<uint8_t> openBytes = Bytes(open);
  topology = As<ITopologicalOperator3>(open);
  ASSERT_EQ(topology->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  EXPECT_EQ(topology->get_IsSimple(&simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  ASSERT_EQ(topology->Simplify(), S_OK);
  EXPECT_EQ(Bytes(open), openBytes);

  // An empty multipatch is simple.
  EXPECT_EQ(As<ITopologicalOperator>(NewMultiPatch())->get_IsSimple(&simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
}

}  // namespace

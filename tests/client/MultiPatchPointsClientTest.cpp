// The multipatch's points through COM only: all parts' points as one sequence, queried and
// edited across parts and checked against the shape buffer's bytes; the values each point
// carries; refusals that leave the bytes alone; the vertex enumerator over the parts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

constexpr LONG kUnpacked = 2048;
constexpr LONG kKeepNaN = 8;
const double kNaN = std::nan("");

class MultiPatchPointsClient : public VexaClient {
 protected:
  ComPtr<IPointCollection4> Imported(const std::vector<uint8_t>& bytes, LONG flags = 0) {
    ComPtr<IKOVAShape2> mp = CoNew<IKOVAShape2>(CLSID_MultiPatch);
    m_kept.push_back(bytes);
    std::vector<uint8_t>& b = m_kept.back();
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(flags, &n, b.data()), S_OK);
    return As<IPointCollection4>(mp);
  }

  static std::vector<uint8_t> Exported(IUnknown* mp) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(mp);
    LONG n = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(kUnpacked | kKeepNaN, &n), S_OK);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(kUnpacked | kKeepNaN, &n, b.data()), S_OK);
    b.resize(static_cast<size_t>(n));
    return b;
  }

 public:
  // A point aware of Z, M and IDs with these values.
  ComPtr<IPoint> NewPoint(double x, double y, double z, double m = kNaN, LONG id = 0) {
    ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
    EXPECT_EQ(As<IAttributeAwareness>(p)->put_AttributeAwareness(128 | 64 | 16), S_OK);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    EXPECT_EQ(p->put_Z(z), S_OK);
    EXPECT_EQ(p->put_M(m), S_OK);
    EXPECT_EQ(p->put_ID(id), S_OK);
    return p;
  }

 protected:
  std::vector<std::vector<uint8_t>> m_kept;
};

// Where the count word of each per-point section stands in the current form (Zs always there).
struct CountWords {
  size_t m, ids, normals, textures;
};
CountWords CountWordsOf(size_t P, size_t N, bool ms, bool ids, bool normals) {
  CountWords w;
  w.m = 44 + 8 * P + 16 * N + 16 + 8 * N;
  w.ids = w.m + 4 + (ms ? 16 + 8 * N : 0);
  w.normals = w.ids + 4 + (ids ? 4 * N : 0);
  w.textures = w.normals + 4 + (normals ? 12 * N : 0);
  return w;
}

VARIANT Index(LONG v) {
  VARIANT x;
  VariantInit(&x);
  V_VT(&x) = VT_I4;
  V_I4(&x) = v;
  return x;
}

// The layout after an edit: `removed` points from `position` replaced by `inserted` (X, Y, Z
// triples), the parts given their new starts.
MultiPatchLayout Edited(const MultiPatchLayout& base, size_t position, size_t removed, std::vector<double> inserted,
                        std::vector<int32_t> starts) {
  MultiPatchLayout s = base;
  s.xyz.erase(s.xyz.begin() + static_cast<std::ptrdiff_t>(3 * position),
              s.xyz.begin() + static_cast<std::ptrdiff_t>(3 * (position + removed)));
  s.xyz.insert(s.xyz.begin() + static_cast<std::ptrdiff_t>(3 * position), inserted.begin(), inserted.end());
  s.parts.resize(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) s.parts[i].start = starts[i];
  return s;
}

// Each edit of the three parts (starts 0, 4, 8; 13 points) gives the bytes of the layout it
// describes: the points land in the part holding the insertion position and the later parts'
// starts move; the header's envelope and the Z range follow.
TEST_F(MultiPatchPointsClient, EditsAcrossPartsGiveTheBytesOfTheEditedLayout) {
  const MultiPatchLayout base = vxtest::ThreeParts();
  struct Case {
    const char* name;
    std::function<HRESULT(MultiPatchPointsClient&, IPointCollection4*)> edit;
    MultiPatchLayout expected;
    std::vector<size_t> nanZs = {};  // byte offsets of Zs that are NaN, whichever NaN
  };
  WKSPointZ three[] = {{20, 20, 7}, {21, 20, 8}, {21, 21, 9}};
  const std::vector<double> threeXYZ = {20, 20, 7, 21, 20, 8, 21, 21, 9};
  const Case cases[] = {
      {"three before point 5 go into the second part",
       [&](MultiPatchPointsClient&, IPointCollection4* c) { return c->InsertWKSPointZs(5, 3, three); },
       Edited(base, 5, 0, threeXYZ, {0, 4, 11})},
      {"before point 4 is the start of the second part",
       [&](MultiPatchPointsClient&, IPointCollection4* c) { return c->InsertWKSPointZs(4, 1, three); },
       Edited(base, 4, 0, {20, 20, 7}, {0, 4, 9})},
      {"after point 3 is the end of the first part",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         VARIANT after = Index(3);
         return c->AddPoint(t.NewPoint(20, 20, 7).Get(), nullptr, &after);
       },
       Edited(base, 4, 0, {20, 20, 7}, {0, 5, 9})},
      {"an empty before is point 0",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         VARIANT before;
         VariantInit(&before);
         return c->AddPoint(t.NewPoint(20, 20, 7).Get(), &before, nullptr);
       },
       Edited(base, 0, 0, {20, 20, 7}, {0, 5, 9})},
      {"after the last point appends",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         VARIANT after = Index(12);
         return c->AddPoint(t.NewPoint(20, 20, 7).Get(), nullptr, &after);
       },
       Edited(base, 13, 0, {20, 20, 7}, {0, 4, 8})},
      {"neither position is the end of the last part",
       [](MultiPatchPointsClient& t, IPointCollection4* c) { return c->AddPoint(t.NewPoint(20, 20, 7).Get(), nullptr, nullptr); },
       Edited(base, 13, 0, {20, 20, 7}, {0, 4, 8})},
      {"added records go to the end",
       [&](MultiPatchPointsClient&, IPointCollection4* c) { return c->AddWKSPointZs(3, three); },
       Edited(base, 13, 0, threeXYZ, {0, 4, 8})},
      {"planar records get NaN Zs",
       [](MultiPatchPointsClient&, IPointCollection4* c) {
         WKSPoint xy[] = {{30, 30}, {31, 30}};
         return c->InsertWKSPoints(8, 2, xy);
       },
       Edited(base, 8, 0, {30, 30, kNaN, 31, 30, kNaN}, {0, 4, 8}), {44 + 24 + 16 * 15 + 16 + 8 * 8, 44 + 24 + 16 * 15 + 16 + 8 * 9}},
      {"removing two of the first part",
       [](MultiPatchPointsClient&, IPointCollection4* c) { return c->RemovePoints(1, 2); },
       Edited(base, 1, 2, {}, {0, 2, 6})},
      {"replacing one of the second part by two",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         IPoint* two[] = {t.NewPoint(20, 20, 7).Detach(), t.NewPoint(21, 20, 8).Detach()};
         HRESULT hr = c->ReplacePoints(5, 2, 1, two);
         for (IPoint* p : two) p->Release();
         return hr;
       },
       Edited(base, 5, 1, {20, 20, 7, 21, 20, 8}, {0, 4, 9})},
      {"the points of another collection",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         ComPtr<IPointCollection> other = CoNew<IPointCollection>(CLSID_Multipoint);
         EXPECT_EQ(As<IZAware>(other)->put_ZAware(VARIANT_TRUE), S_OK);
         EXPECT_EQ(other->AddPoint(t.NewPoint(20, 20, 7).Get(), nullptr, nullptr), S_OK);
         EXPECT_EQ(other->AddPoint(t.NewPoint(21, 20, 8).Get(), nullptr, nullptr), S_OK);
         return c->InsertPointCollection(13, other.Get());
       },
       Edited(base, 13, 0, {20, 20, 7, 21, 20, 8}, {0, 4, 8})},
      {"the whole collection as its own points is read before it changes",
       [](MultiPatchPointsClient&, IPointCollection4* c) { return c->InsertPointCollection(0, c); },
       [&] {
         MultiPatchLayout s = Edited(base, 0, 0, base.xyz, {0, 17, 21});
         return s;
       }()},
      {"set: one part of the first part's kind holding the points",
       [&](MultiPatchPointsClient&, IPointCollection4* c) { return c->SetWKSPointZs(3, three); },
       Edited(base, 0, 13, threeXYZ, {0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection4> mp = Imported(CurrentForm(base));
    ASSERT_EQ(c.edit(*this, mp.Get()), S_OK);
    std::vector<uint8_t> bytes = Exported(mp.Get());
    const std::vector<uint8_t> expected = CurrentForm(c.expected);
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t at : c.nanZs) {
      EXPECT_TRUE(std::isnan(vxtest::DoubleAt(bytes, at)));
      std::memcpy(bytes.data() + at, expected.data() + at, 8);
    }
    EXPECT_EQ(bytes, expected) << "first difference at byte "
                               << (std::mismatch(bytes.begin(), bytes.end(), expected.begin()).first - bytes.begin());
    LONG n = 0;
    EXPECT_EQ(mp->get_PointCount(&n), S_OK);
    EXPECT_EQ(n, c.expected.Points());
  }
}

// Removing the points of a part to its end (a count of -1) empties the part; the last point gone,
// the ranges are NaN.
TEST_F(MultiPatchPointsClient, RemovingToThePartsEndAndRemovingEverything) {
  const MultiPatchLayout base = vxtest::ThreeParts();
  ComPtr<IPointCollection4> mp = Imported(CurrentForm(base));
  ASSERT_EQ(mp->RemovePoints(4, -1), S_OK);
  EXPECT_EQ(Exported(mp.Get()), CurrentForm(Edited(base, 4, 4, {}, {0, 4, 4})));
  ASSERT_EQ(mp->RemovePoints(4, -1), S_OK);  // the empty second part holds index 4: the ring goes
  ASSERT_EQ(mp->RemovePoints(0, -1), S_OK);
  LONG n = -1;
  EXPECT_EQ(mp->get_PointCount(&n), S_OK);
  EXPECT_EQ(n, 0);
  double z = 0;
  EXPECT_EQ(As<IZCollection>(mp)->get_ZMin(&z), S_OK);
  EXPECT_TRUE(std::isnan(z));
  const std::vector<uint8_t> bytes = Exported(mp.Get());
  EXPECT_EQ(vxtest::Int32At(bytes, 36), 3);
  EXPECT_TRUE(std::isnan(vxtest::DoubleAt(bytes, 4)));

  // Set to nothing: one empty part of the first part's kind.
  ComPtr<IPointCollection4> set = Imported(CurrentForm(base));
  ASSERT_EQ(set->SetWKSPoints(0, nullptr), S_OK);
  const std::vector<uint8_t> one = Exported(set.Get());
  EXPECT_EQ(vxtest::Int32At(one, 36), 1);
  EXPECT_EQ(vxtest::Int32At(one, 40), 0);
  EXPECT_EQ(vxtest::Int32At(one, 48), base.parts[0].descriptor);
}

// Zs, Ms and IDs go with their points; normals and texture coordinates too (new points get
// (0, 0, 1) and zeros), texture part starts follow the part starts, the material block comes
// through whole.
TEST_F(MultiPatchPointsClient, EveryPointSectionMovesWithItsPoints) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = s.ids = s.normals = true;
  s.textureDimension = 2;
  s.textureCount = s.Points();
  s.TwoMaterials();
  const std::vector<uint8_t> input = CurrentForm(s);
  ComPtr<IPointCollection4> mp = Imported(input, 4);  // attached: the caller's bytes stay
  const CountWords was = CountWordsOf(3, 13, true, true, true);
  const std::vector<uint8_t> materials(input.begin() + static_cast<std::ptrdiff_t>(was.textures + 8 + 12 + 4 * 2 * 13),
                                       input.end());

  IPoint* two[] = {NewPoint(20, 20, 7, 70.5, 700).Detach(), NewPoint(21, 20, 8, 80.5, 800).Detach()};
  ASSERT_EQ(mp->InsertPoints(5, 2, two), S_OK);
  for (IPoint* p : two) p->Release();
  EXPECT_EQ(m_kept.back(), input);

  struct Expect {
    LONG index;
    double x, z, m;
    LONG id;
  };
  const Expect points[] = {
      {4, 5, 0, 4.5, 104}, {5, 20, 7, 70.5, 700}, {6, 21, 8, 80.5, 800}, {7, 6, 0, 5.5, 105}, {14, 10, 2, 12.5, 112}};
  ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
  for (const Expect& e : points) {
    SCOPED_TRACE(e.index);
    ASSERT_EQ(mp->QueryPoint(e.index, p.Get()), S_OK);
    double x = 0, z = 0, m = 0;
    LONG id = 0;
    p->get_X(&x);
    p->get_Z(&z);
    p->get_M(&m);
    p->get_ID(&id);
    EXPECT_EQ(x, e.x);
    EXPECT_EQ(z, e.z);
    EXPECT_EQ(m, e.m);
    EXPECT_EQ(id, e.id);
  }
  const std::vector<uint8_t> after = Exported(mp.Get());
  const CountWords is = CountWordsOf(3, 15, true, true, true);
  const size_t normals = is.normals, textures = is.textures, materialsAfter = textures + 8 + 12 + 4 * 2 * 15;
  EXPECT_EQ(vxtest::Int32At(after, normals), 15);
  auto normal = [&](LONG i, size_t c) {
    float f;
    std::memcpy(&f, after.data() + normals + 4 + 12 * static_cast<size_t>(i) + 4 * c, 4);
    return f;
  };
  EXPECT_EQ(normal(4, 1), 0.6f);
  EXPECT_EQ(normal(5, 2), 1.0f);
  EXPECT_EQ(normal(6, 0), 0.0f);
  EXPECT_EQ(normal(7, 2), 0.8f);
  // Count, dimension, the part starts 0, 4, 10, then the coordinates with two zero pairs at 5.
  EXPECT_EQ(vxtest::Int32At(after, textures), 15);
  EXPECT_EQ(vxtest::Int32At(after, textures + 4), 2);
  EXPECT_EQ(vxtest::Int32At(after, textures + 8), 0);
  EXPECT_EQ(vxtest::Int32At(after, textures + 12), 4);
  EXPECT_EQ(vxtest::Int32At(after, textures + 16), 10);
  auto texture = [&](LONG f) {
    float v;
    std::memcpy(&v, after.data() + textures + 20 + 4 * static_cast<size_t>(f), 4);
    return v;
  };
  EXPECT_EQ(texture(9), 0.25f * 9);
  EXPECT_EQ(texture(10), 0.0f);
  EXPECT_EQ(texture(13), 0.0f);
  EXPECT_EQ(texture(14), 0.25f * 10);
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + static_cast<std::ptrdiff_t>(materialsAfter), after.end()), materials);

  // The M range follows; removing the new points gives the input back.
  double mMax = 0;
  EXPECT_EQ(As<IMCollection>(mp)->get_MMax(&mMax), S_OK);
  EXPECT_EQ(mMax, 80.5);
  ASSERT_EQ(mp->RemovePoints(5, 2), S_OK);
  EXPECT_EQ(Exported(mp.Get()), input);
}

// A texture block whose vertices are not one per point is not tied to the points: it stays as
// it was while the points move.
TEST_F(MultiPatchPointsClient, TextureBlockOfItsOwnCountStaysAsItWas) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.textureDimension = 2;
  s.textureCount = 6;
  ComPtr<IPointCollection4> mp = Imported(CurrentForm(s));
  WKSPointZ one[] = {{20, 20, 7}};
  ASSERT_EQ(mp->InsertWKSPointZs(0, 1, one), S_OK);
  EXPECT_EQ(Exported(mp.Get()), CurrentForm(Edited(s, 0, 0, {20, 20, 7}, {0, 5, 9})));
}

// Points carrying Ms or IDs make the section a multipatch lacks (earlier points NaN or 0) but
// not the awareness; an in-place update does the same.
TEST_F(MultiPatchPointsClient, PointValuesMakeMissingSectionsWithoutAwareness) {
  const MultiPatchLayout base = vxtest::ThreeParts();
  for (bool update : {false, true}) {
    SCOPED_TRACE(update ? "UpdatePoint" : "AddPoints");
    ComPtr<IPointCollection4> mp = Imported(CurrentForm(base));
    ComPtr<IPoint> p = NewPoint(20, 20, 7, 3.25, 9);
    if (update) {
      ASSERT_EQ(mp->UpdatePoint(2, p.Get()), S_OK);
    } else {
      IPoint* one[] = {p.Get()};
      ASSERT_EQ(mp->AddPoints(1, one), S_OK);
    }
    const LONG at = update ? 2 : 13;
    VARIANT_BOOL aware = VARIANT_TRUE;
    EXPECT_EQ(As<IMAware>(mp)->get_MAware(&aware), S_FALSE);
    EXPECT_EQ(As<IPointIDAware>(mp)->get_PointIDAware(&aware), S_FALSE);
    // Awareness on finds the sections made: their values are the points' ones.
    ASSERT_EQ(As<IMAware>(mp)->put_MAware(VARIANT_TRUE), S_OK);
    ASSERT_EQ(As<IPointIDAware>(mp)->put_PointIDAware(VARIANT_TRUE), S_OK);
    const std::vector<uint8_t> bytes = Exported(mp.Get());
    const size_t N = update ? 13 : 14;
    const CountWords w = CountWordsOf(3, N, true, true, false);
    EXPECT_EQ(vxtest::Int32At(bytes, w.m), static_cast<int32_t>(N));
    EXPECT_TRUE(std::isnan(vxtest::DoubleAt(bytes, w.m + 20)));
    EXPECT_EQ(vxtest::DoubleAt(bytes, w.m + 20 + 8 * static_cast<size_t>(at)), 3.25);
    EXPECT_EQ(vxtest::Int32At(bytes, w.ids), static_cast<int32_t>(N));
    EXPECT_EQ(vxtest::Int32At(bytes, w.ids + 4), 0);
    EXPECT_EQ(vxtest::Int32At(bytes, w.ids + 4 + 4 * static_cast<size_t>(at)), 9);
    // The header's envelope follows the moved or added point.
    EXPECT_EQ(vxtest::DoubleAt(bytes, 20), 20.0);
    double m = 0;
    EXPECT_EQ(As<IMCollection>(mp)->get_MMax(&m), S_OK);
    EXPECT_EQ(m, 3.25);
  }
}

// Refusals: the codes, a record, and bytes as they were.
TEST_F(MultiPatchPointsClient, RefusalsLeaveTheBufferAsItWas) {
  const std::vector<uint8_t> input = CurrentForm(vxtest::ThreeParts());
  WKSPointZ one[] = {{20, 20, 7}};
  WKSPoint xy[4];
  WKSPointZ xyz[4];
  struct Case {
    const char* name;
    std::function<HRESULT(MultiPatchPointsClient&, IPointCollection4*)> call;
    HRESULT expected;
  };
  const Case cases[] = {
      {"query before the first", [](auto&, IPointCollection4* c) { return c->QueryPoint(-1, CoNew<IPoint>(CLSID_Point).Get()); },
       VX_E_INDEX_OUT_OF_RANGE},
      {"query past the last", [](auto&, IPointCollection4* c) { return c->QueryPoint(13, CoNew<IPoint>(CLSID_Point).Get()); },
       VX_E_INDEX_OUT_OF_RANGE},
      {"records past the end", [&](auto&, IPointCollection4* c) { return c->QueryWKSPoints(10, 4, xy); }, VX_E_INDEX_OUT_OF_RANGE},
      {"Z records from -1", [&](auto&, IPointCollection4* c) { return c->QueryWKSPointZs(-1, 1, xyz); }, VX_E_INDEX_OUT_OF_RANGE},
      {"a removed run past its part", [](auto&, IPointCollection4* c) { return c->RemovePoints(3, 2); }, VX_E_INDEX_OUT_OF_RANGE},
      {"insert past the end", [&](auto&, IPointCollection4* c) { return c->InsertWKSPointZs(14, 1, one); }, VX_E_INDEX_OUT_OF_RANGE},
      {"update past the end",
       [](MultiPatchPointsClient& t, IPointCollection4* c) { return c->UpdatePoint(13, t.NewPoint(1, 1, 1).Get()); },
       VX_E_INDEX_OUT_OF_RANGE},
      {"after the point count",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         VARIANT after = Index(13);
         return c->AddPoint(t.NewPoint(1, 1, 1).Get(), nullptr, &after);
       },
       VX_E_INDEX_OUT_OF_RANGE},
      {"both positions",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         VARIANT before = Index(1), after = Index(2);
         return c->AddPoint(t.NewPoint(1, 1, 1).Get(), &before, &after);
       },
       DISP_E_BADPARAMCOUNT},
      {"null records", [](auto&, IPointCollection4* c) { return c->AddWKSPointZs(1, nullptr); }, E_POINTER},
      {"a null point among points",
       [](MultiPatchPointsClient& t, IPointCollection4* c) {
         ComPtr<IPoint> p = t.NewPoint(1, 1, 1);
         IPoint* points[] = {p.Get(), nullptr};
         return c->AddPoints(2, points);
       },
       E_POINTER},
      {"a null collection", [](auto&, IPointCollection4* c) { return c->AddPointCollection(nullptr); }, E_POINTER},
      {"several points at once are not handed out",
       [](auto&, IPointCollection4* c) {
         IPoint* p[1] = {};
         return c->GetPoints(0, 1, p);
       },
       E_NOTIMPL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection4> mp = Imported(input);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(*this, mp.Get()), c.expected);
    if (c.expected == VX_E_INDEX_OUT_OF_RANGE) {
      EXPECT_NE(vxtest::ErrorDescription(), L"");
    }
    EXPECT_EQ(Exported(mp.Get()), input);
  }

  // Nothing to insert and nothing to remove is no edit, wherever it stands.
  ComPtr<IPointCollection4> mp = Imported(input);
  EXPECT_EQ(mp->RemovePoints(-5, 0), S_OK);
  EXPECT_EQ(Exported(mp.Get()), input);

  // Without parts no edit has a part to put its points in.
  ComPtr<IPointCollection4> empty = As<IPointCollection4>(CoNew<IKOVAShape2>(CLSID_MultiPatch));
  EXPECT_EQ(empty->AddWKSPointZs(1, one), VX_E_NO_PARTS);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  EXPECT_EQ(empty->SetWKSPointZs(1, one), VX_E_NO_PARTS);
  EXPECT_EQ(empty->AddPoint(NewPoint(1, 1, 1).Get(), nullptr, nullptr), VX_E_NO_PARTS);
  LONG n = -1;
  EXPECT_EQ(empty->get_PointCount(&n), S_OK);
  EXPECT_EQ(n, 0);
}

// Every edit drops what was derived from the points: known simplicity and the footprint.
TEST_F(MultiPatchPointsClient, EditsDropKnownSimplicityAndTheFootprint) {
  MultiPatchLayout s;
  s.parts = {{0, 6}};
  s.xyz = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  ComPtr<IPointCollection4> mp = Imported(CurrentForm(s));
  double area = 0;
  ASSERT_EQ(As<IArea>(mp)->get_Area(&area), S_OK);
  EXPECT_NEAR(std::fabs(area), 2.0, 1e-9);
  ASSERT_EQ(As<ITopologicalOperator2>(mp)->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  ASSERT_EQ(mp->UpdatePoint(2, NewPoint(0, 4, 0).Get()), S_OK);
  VARIANT_BOOL known = VARIANT_TRUE;
  EXPECT_EQ(As<ITopologicalOperator>(mp)->get_IsKnownSimple(&known), S_FALSE);
  ASSERT_EQ(As<IArea>(mp)->get_Area(&area), S_OK);
  EXPECT_NEAR(std::fabs(area), 4.0, 1e-9);
}

// The enumerator walks the parts in order, passing over an empty one, and writes into the
// buffer whatever the kind of part.
TEST_F(MultiPatchPointsClient, EnumeratorWalksThePartsAndWritesTheBuffer) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.parts.insert(s.parts.begin() + 1, {4, 0});  // an empty strip between the strip and the fan
  ComPtr<IPointCollection4> mp = Imported(CurrentForm(s));
  ComPtr<IEnumVertex> e;
  ASSERT_EQ(mp->get_EnumVertices(e.Address()), S_OK);
  std::vector<std::pair<LONG, LONG>> seen;
  std::vector<double> xs;
  for (;;) {
    ComPtr<IPoint> p;
    LONG part = 0, vertex = 0;
    const HRESULT hr = e->Next(p.Address(), &part, &vertex);
    if (hr != S_OK) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_EQ(part, -1);
      EXPECT_EQ(vertex, -1);
      EXPECT_FALSE(p);
      break;
    }
    seen.emplace_back(part, vertex);
    double x = 0;
    p->get_X(&x);
    xs.push_back(x);
  }
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_EQ(seen[3], (std::pair<LONG, LONG>(0, 3)));
  EXPECT_EQ(seen[4], (std::pair<LONG, LONG>(2, 0)));
  EXPECT_EQ(seen[12], (std::pair<LONG, LONG>(3, 4)));
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], s.xyz[3 * i]) << i;

  // On the first vertex Previous fails; the Next after it is the first vertex again.
  ASSERT_EQ(e->Reset(), S_OK);
  ComPtr<IPoint> p;
  LONG part = 0, vertex = 0;
  ASSERT_EQ(e->Next(p.Address(), &part, &vertex), S_OK);
  EXPECT_EQ(e->Previous(p.Address(), &part, &vertex), S_FALSE);
  ASSERT_EQ(e->Next(p.Address(), &part, &vertex), S_OK);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(vertex, 0);

  // Within the fan the first vertex follows the last.
  ASSERT_EQ(e->SetAt(2, 3), S_OK);
  ComPtr<IPoint> q = CoNew<IPoint>(CLSID_Point);
  ASSERT_EQ(e->QueryNextInPart(q.Get(), &vertex), S_OK);
  EXPECT_EQ(vertex, 3);
  ASSERT_EQ(e->QueryNextInPart(q.Get(), &vertex), S_OK);
  EXPECT_EQ(vertex, 0);

  // A write on the ring's last vertex reaches the buffer; a clone stands where its source did.
  ASSERT_EQ(e->SetAt(3, 4), S_OK);
  ComPtr<IEnumVertex> copy;
  ASSERT_EQ(e->Clone(copy.Address()), S_OK);
  ASSERT_EQ(copy->Next(p.Address(), &part, &vertex), S_OK);
  EXPECT_EQ(part, 3);
  EXPECT_EQ(vertex, 4);
  ASSERT_EQ(copy->put_X(3.5), S_OK);
  ASSERT_EQ(copy->put_Z(-1), S_OK);
  MultiPatchLayout moved = s;
  moved.xyz[3 * 12] = 3.5;
  moved.xyz[3 * 12 + 2] = -1;
  EXPECT_EQ(Exported(mp.Get()), CurrentForm(moved));
  // Not M aware: M and ID writes are refused.
  EXPECT_EQ(copy->put_M(1), VX_E_NOT_M_AWARE);
  EXPECT_EQ(copy->put_ID(1), VX_E_NOT_ID_AWARE);

  // Past the end: no vertex, no write.
  ASSERT_EQ(e->ResetToEnd(), S_OK);
  ASSERT_EQ(e->Next(p.Address(), &part, &vertex), S_OK);
  EXPECT_EQ(e->Next(p.Address(), &part, &vertex), S_FALSE);
  EXPECT_EQ(e->NextInPart(p.Address(), &vertex), S_FALSE);
  EXPECT_EQ(vertex, -1);
  EXPECT_EQ(e->put_X(1), VX_E_INDEX_OUT_OF_RANGE);
}

}  // namespace

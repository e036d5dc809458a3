// The typed arrays: positions, references, the stream form and the version answers.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "obcore/obxml.h"
#include "vexa/clsid.h"

#include "geometry/collections/GeometryArrays.h"
#include "geometry/core/Point.h"
#include "support/TestStreams.h"

namespace {

IPoint* NewPoint() { return static_cast<IPoint*>(new KOVA::Point(1, 2, nullptr)); }
LONG Refs(IPoint* p) {
  p->AddRef();
  return static_cast<LONG>(p->Release());
}

TEST(GeometryArrays, PositionsAndReferences) {
  auto* a = new KOVA::PointArray(nullptr);
  IPoint* p = NewPoint();
  IPoint* out = reinterpret_cast<IPoint*>(0x1);
  EXPECT_EQ(a->get_Element(-1, nullptr), E_POINTER);
  EXPECT_EQ(a->get_Element(0, &out), E_INVALIDARG);
  EXPECT_EQ(a->Insert(1, p), E_INVALIDARG);
  EXPECT_EQ(a->Insert(-2, p), E_INVALIDARG);
  EXPECT_EQ(Refs(p), 1);
  EXPECT_EQ(a->Insert(-1, p), S_OK);
  EXPECT_EQ(a->Insert(1, p), S_OK);
  EXPECT_EQ(Refs(p), 3);
  EXPECT_EQ(a->Remove(-1), E_INVALIDARG);
  EXPECT_EQ(a->Remove(0), S_OK);
  EXPECT_EQ(Refs(p), 2);
  ASSERT_EQ(a->get_Element(0, &out), S_OK);
  EXPECT_EQ(out, p);
  EXPECT_EQ(Refs(p), 3);
  out->Release();
  static_cast<IPointArray*>(a)->Release();
  EXPECT_EQ(Refs(p), 1);
  p->Release();
}

TEST(GeometryArrays, StreamForm) {
  auto* a = new KOVA::PointArray(nullptr);
  EXPECT_EQ(a->RemoveAll(), S_OK);
  EXPECT_EQ(a->IsDirty(), S_OK);
  EXPECT_EQ(obtest::Saved(a, S_OK), (std::vector<BYTE>{1, 0, 0, 0, 0, 0}));
  // Version 2 is refused and the elements stay; 0 reads like 1.
  IPoint* p = NewPoint();
  a->Add(p);
  for (auto [bytes, hr, count] : {std::tuple{std::vector<BYTE>{2, 0, 0, 0, 0, 0}, E_FAIL, 1},
                                  std::tuple{std::vector<BYTE>{0, 0, 0, 0, 0, 0}, S_OK, 0}}) {
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    ULONG w = 0;
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &w);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(a->Load(s), hr);
    LONG n = -1;
    a->get_Count(&n);
    EXPECT_EQ(n, count);
    s->Release();
  }
  EXPECT_EQ(a->IsDirty(), S_FALSE);
  p->Release();
  static_cast<IPointArray*>(a)->Release();

  auto* r = new KOVA::RelationResultArray(nullptr);
  kovaRelationPair pair{0, 1}, got{9, 9};
  EXPECT_EQ(obtest::Saved(r, S_OK).size(), 6u);
  r->Add(&pair);
  EXPECT_EQ(obtest::Saved(r, E_NOTIMPL).size(), 6u);
  r->get_Element(0, &got);
  got.leftIndex = 5;
  r->get_Element(0, &got);
  EXPECT_EQ(got.leftIndex, 0);
  static_cast<IRelationResultArray*>(r)->Release();
}

TEST(GeometryArrays, VersionsAndClassIds) {
  struct Case {
    IDocumentVersionSupport* array;
    LONG version;
    VARIANT_BOOL supported;
  };
  auto* polylines = new KOVA::PolylineArray(nullptr);
  auto* points = new KOVA::PointArray(nullptr);
  auto* geometries = new KOVA::GeometryArray(nullptr);
  Case cases[] = {{polylines, 1, VARIANT_FALSE}, {polylines, 2, VARIANT_TRUE}, {points, 1, VARIANT_TRUE},
                  {geometries, 2, VARIANT_FALSE}, {geometries, 3, VARIANT_TRUE}};
  for (const Case& c : cases) {
    VARIANT_BOOL s = 7;
    EXPECT_EQ(c.array->IsSupportedAtVersion(c.version, &s), S_OK);
    EXPECT_EQ(s, c.supported);
  }
  IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(points->ConvertToSupportedObject(0, &converted), S_OK);
  EXPECT_EQ(converted, nullptr);
  CLSID id{};
  polylines->GetClassID(&id);
  EXPECT_TRUE(IsEqualGUID(id, CLSID_PolylineArray));
  BSTR ns = nullptr;
  points->get_MinNamespaceSupported(&ns);
  EXPECT_STREQ(ns, c_xml_ns_kova_90);
  SysFreeString(ns);
  static_cast<IPolylineArray*>(polylines)->Release();
  static_cast<IPointArray*>(points)->Release();
  static_cast<IGeometryArray*>(geometries)->Release();
}

}  // namespace

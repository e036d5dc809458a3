// A path of line records writes its point array from the records: no segment object is made
// or kept for a line, and the points written are those its segments would hand out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/collections/GeometryArrays.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "obcore/obcore.h"
#include "support/ObjectCounts.h"
#include "support/ServeClass.h"
#include "vexa/arrays.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_XmlVertices = 100000;

// Keeps the objects written; every other question is refused.
class XmlWrittenObjects final : public IXMLSerializeData {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTypeNamespace(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetTypeName(BSTR) override { return S_OK; }
  HRESULT SetTypeNamespace(BSTR) override { return S_OK; }
  HRESULT GetElementCount(LONG*) override { return E_NOTIMPL; }
  HRESULT GetElementName(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT FindElement(BSTR, LONG*) override { return E_NOTIMPL; }
  HRESULT GetElementType(LONG, BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReadStringElement(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReadBooleanElement(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ReadByteElement(LONG, BYTE*) override { return E_NOTIMPL; }
  HRESULT ReadShortElement(LONG, SHORT*) override { return E_NOTIMPL; }
  HRESULT ReadIntegerElement(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT ReadFloatElement(LONG, FLOAT*) override { return E_NOTIMPL; }
  HRESULT ReadDoubleElement(LONG, double*) override { return E_NOTIMPL; }
  HRESULT ReadDateElement(LONG, DATE*) override { return E_NOTIMPL; }
  HRESULT ReadObjectElement(LONG, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT ReadBinaryElement(LONG, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT ReadVariantElement(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT WriteStringElement(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT WriteBooleanElement(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT WriteByteElement(BSTR, BYTE) override { return E_NOTIMPL; }
  HRESULT WriteShortElement(BSTR, SHORT) override { return E_NOTIMPL; }
  HRESULT WriteIntegerElement(BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT WriteFloatElement(BSTR, FLOAT) override { return E_NOTIMPL; }
  HRESULT WriteDoubleElement(BSTR, double) override { return E_NOTIMPL; }
  HRESULT WriteDateElement(BSTR, DATE) override { return E_NOTIMPL; }
  HRESULT WriteObjectElement(BSTR name, IUnknown* object) override {
    names.emplace_back(name);
    objects.emplace_back(object);
    return S_OK;
  }
  HRESULT WriteBinaryElement(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT WriteVariantElement(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SetSerializeFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT GetSerializeFlag(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetDocumentNamespace(BSTR*) override { return E_NOTIMPL; }

  std::vector<std::wstring> names;
  std::vector<ComPtr<IUnknown>> objects;
};

HRESULT XmlArraysProvider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  if (IsEqualGUID(clsid, CLSID_Point)) return vxtest::ServeClass<KOVA::Point>(iid, out);
  if (IsEqualGUID(clsid, CLSID_PointArray)) return vxtest::ServeClass<KOVA::PointArray>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

int s_xmlArraysModule;

class NoObjectPerSegmentXml : public ::testing::Test {
 protected:
  void SetUp() override { VxRegisterClassProvider(reinterpret_cast<HMODULE>(&s_xmlArraysModule), XmlArraysProvider); }
  void TearDown() override { VxUnregisterClassProvider(reinterpret_cast<HMODULE>(&s_xmlArraysModule)); }
};

// A point as it writes: coordinates, awareness, Z, M and ID, bit for bit.
std::vector<unsigned char> XmlPointState(IPoint* p) {
  double x = NAN, y = NAN;
  p->QueryCoords(&x, &y);
  _kovaPointAttributes a{};
  ComPtr<IPointAttributes> values;
  if (SUCCEEDED(values.QueryFrom(p))) values->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &a);
  ComPtr<ISpatialReference> sr;
  p->get_SpatialReference(sr.Address());
  std::vector<unsigned char> bytes(sizeof x + sizeof y + sizeof a + sizeof(void*));
  unsigned char* at = bytes.data();
  std::memcpy(at, &x, sizeof x);
  std::memcpy(at += sizeof x, &y, sizeof y);
  std::memcpy(at += sizeof y, &a, sizeof a);
  const void* reference = sr.Get();
  std::memcpy(at + sizeof a, &reference, sizeof reference);
  return bytes;
}

std::vector<std::vector<unsigned char>> XmlWrittenPoints(XmlWrittenObjects& data) {
  std::vector<std::vector<unsigned char>> out;
  EXPECT_EQ(data.objects.size(), 1u);
  if (data.objects.empty()) return out;
  EXPECT_EQ(data.names[0], L"PointArray");
  ComPtr<IPointArray> points;
  EXPECT_EQ(points.QueryFrom(data.objects[0].Get()), S_OK);
  if (!points) return out;
  LONG n = 0;
  points->get_Count(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
    EXPECT_EQ(points->get_Element(i, p.Address()), S_OK);
    if (p) out.push_back(XmlPointState(p.Get()));
  }
  return out;
}

// Lines through n points with Zs and Ms, some of them empty.
ComPtr<IPath> XmlLines(LONG n, KOVA::Path** made) {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  for (LONG i = 0; i < n; ++i) {
    points.push_back({0.25 * i, i % 2 ? 1.0 / 3 : -0.0});
    zs.push_back(i % 7 ? 10.0 + i : NAN);
    ms.push_back(0.5 * i);
  }
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> held;
  held.Attach(static_cast<IPath*>(path));
  EXPECT_EQ(path->BuildLines(n, points.data(), zs.data(), ms.data(), nullptr, kovaAttrZ | kovaAttrM, nullptr), S_OK);
  *made = path;
  return held;
}

// The point array written from the records is the one written from the segment objects, and
// writing it makes no object per line and leaves the records as they are.
TEST_F(NoObjectPerSegmentXml, LinesWriteTheirPointArrayFromTheRecords) {
  for (LONG n : {LONG{2}, LONG{5}, c_XmlVertices}) {
    SCOPED_TRACE(n);
    KOVA::Path *records = nullptr, *objects = nullptr;
    ComPtr<IPath> heldRecords = XmlLines(n, &records), heldObjects = XmlLines(n, &objects);
    for (LONG i = 0; i < objects->SegmentCount(); ++i) objects->SegmentAt(i);  // every slot promoted
    ASSERT_FALSE(objects->Store().Specials().empty());

    XmlWrittenObjects fromRecords, fromObjects;
    uint64_t made = 0;
    {
      vxtest::CountObjects count;
      ASSERT_EQ(records->Serialize(&fromRecords), S_OK);
      made = count.MadeCount();
    }
    ASSERT_EQ(objects->Serialize(&fromObjects), S_OK);
    EXPECT_TRUE(records->Store().Specials().empty()) << "a slot holds an object";
    // One point object for each vertex the array holds, and a few besides.
    EXPECT_LE(made, static_cast<uint64_t>(n) + 8);
    const auto a = XmlWrittenPoints(fromRecords), b = XmlWrittenPoints(fromObjects);
    ASSERT_EQ(a.size(), static_cast<size_t>(n));
    EXPECT_TRUE(a == b);
  }
}

}  // namespace

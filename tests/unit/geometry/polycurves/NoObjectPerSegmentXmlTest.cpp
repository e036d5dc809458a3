// A path of line records writes its point array from the records, and reads one into records:
// no segment object is made or kept for a line, the points written are those its segments
// would hand out, and the lines read are those line objects made from the points would be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/collections/GeometryArrays.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "geometry/segments/Line.h"
#include "obcore/obcore.h"
#include "support/ObjectCounts.h"
#include "support/ServeClass.h"
#include "vexa/arrays.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_XmlVertices = 100000;

// Keeps the objects written; every other question is refused.
class XmlWrittenObjects : public IXMLSerializeData {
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

// Hands out one point array as the path's PointArray element.
class XmlReadPointArray final : public XmlWrittenObjects {
 public:
  explicit XmlReadPointArray(IPointArray* points) : m_points(points) {}
  HRESULT FindElement(BSTR name, LONG* index) override {
    if (std::wstring(name) != L"PointArray") return S_FALSE;
    *index = 0;
    return S_OK;
  }
  HRESULT ReadObjectElement(LONG, BSTR, BSTR, IUnknown** out) override {
    *out = m_points;
    m_points->AddRef();
    return S_OK;
  }

 private:
  IPointArray* m_points;
};

// A point as a reader makes it: coordinates, then attribute values with their awareness.
struct XmlReadVertex {
  double x, y;
  double z, m;
  LONG id;
  BYTE awareness;
};

ComPtr<IPointArray> XmlPointArrayOf(const std::vector<XmlReadVertex>& vertices) {
  ComPtr<IPointArray> points;
  EXPECT_EQ(points.CreateInstance(CLSID_PointArray), S_OK);
  for (const XmlReadVertex& v : vertices) {
    ComPtr<IPoint> p;
    p.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
    if (!std::isnan(v.x) || !std::isnan(v.y)) p->PutCoords(v.x, v.y);
    ComPtr<IPointAttributes> values;
    EXPECT_EQ(values.QueryFrom(p.Get()), S_OK);
    _kovaPointAttributes a{v.z, v.m, v.id, v.awareness};
    values->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &a);
    EXPECT_EQ(points->Add(p.Get()), S_OK);
  }
  return points;
}

// The path a reader starts from: empty, one point, or two lines.
enum class XmlReadStart { Empty, OnePoint, Lines };

ComPtr<IPath> XmlReadTarget(XmlReadStart start, LONG awareness, KOVA::Path** made) {
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> held;
  held.Attach(static_cast<IPath*>(path));
  auto* aware = static_cast<IAttributeAwareness*>(path);
  if (awareness) {
    EXPECT_EQ(aware->put_AttributeAwareness(awareness), S_OK);
  }
  if (start == XmlReadStart::OnePoint) {
    ComPtr<IPointArray> one = XmlPointArrayOf({{-1, -2, 7, NAN, 3, kovaAttrZ | kovaAttrPointID}});
    XmlReadPointArray data(one.Get());
    EXPECT_EQ(path->Deserialize(&data), S_OK);
  } else if (start == XmlReadStart::Lines) {
    const WKSPoint points[] = {{-3, 0}, {-2, 1}, {-1, 0.5}};
    const double zs[] = {1, NAN, 2};
    EXPECT_EQ(path->BuildLines(3, points, zs, nullptr, nullptr, kovaAttrZ, nullptr), S_OK);
    if (awareness != kovaAttrZ) {
      EXPECT_EQ(aware->put_AttributeAwareness(awareness), S_OK);
    }
  }
  *made = path;
  return held;
}

// The lines as line objects are made from the points: from-point, to-point, then the path's
// awareness and reference; appended as objects.
HRESULT XmlReadByObjects(KOVA::Path* path, IPointArray* points) {
  LONG count = 0;
  points->get_Count(&count);
  ComPtr<IPoint> previous, first;
  points->get_Element(0, first.Address());
  LONG start = 0;
  if (path->SegmentCount() > 0) {
    path->SegmentAt(path->SegmentCount() - 1)->get_ToPoint(previous.Address());
  } else {
    LONG pointCount = 0;
    path->get_PointCount(&pointCount);
    if (pointCount == 1) path->get_Point(0, previous.Address());
  }
  if (!previous) {
    previous = first;
    start = 1;
  }
  std::vector<ComPtr<ISegment>> made;
  std::vector<ISegment*> run;
  for (LONG i = start; i < count; ++i) {
    ComPtr<IPoint> p;
    points->get_Element(i, p.Address());
    ComPtr<ISegment> line;
    line.Attach(static_cast<ITopologicalSegment2*>(new KOVA::Line(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = S_OK;
    if (FAILED(hr = line->put_FromPoint(previous.Get())) || FAILED(hr = line->put_ToPoint(p.Get())) ||
        FAILED(hr = path->Assimilate(line.Get())))
      return hr;
    made.push_back(line);
    run.push_back(line.Get());
    previous = p;
  }
  path->ReplaceSlots(path->SegmentCount(), 0, run.data(), static_cast<LONG>(run.size()));
  return S_OK;
}

// Every segment's ends as they read, with the segment's awareness: the path as a client sees it.
std::vector<std::vector<unsigned char>> XmlReadSegments(KOVA::Path* path) {
  std::vector<std::vector<unsigned char>> out;
  for (LONG i = 0; i < path->SegmentCount(); ++i) {
    KOVA::Point from(static_cast<IUnknown*>(nullptr)), to(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(path->QuerySlotEnd(i, false, &from), S_OK);
    EXPECT_EQ(path->QuerySlotEnd(i, true, &to), S_OK);
    out.push_back(XmlPointState(&from));
    out.push_back(XmlPointState(&to));
    ComPtr<ISegment> segment;
    ComPtr<IAttributeAwareness> aware;
    LONG mask = -1;
    ComPtr<ISegmentCollection> segments;
    if (SUCCEEDED(segments.QueryFrom(static_cast<IPath*>(path))) && SUCCEEDED(segments->get_Segment(i, segment.Address())) &&
        SUCCEEDED(aware.QueryFrom(segment.Get())))
      aware->get_AttributeAwareness(&mask);
    out.push_back(std::vector<unsigned char>(reinterpret_cast<unsigned char*>(&mask),
                                             reinterpret_cast<unsigned char*>(&mask) + sizeof mask));
  }
  return out;
}

// Reading a point array makes records and side arrays, not a line object per point.
TEST_F(NoObjectPerSegmentXml, ReadingAPointArrayMakesNoObjectPerLine) {
  std::vector<XmlReadVertex> vertices;
  for (LONG i = 0; i < c_XmlVertices; ++i)
    vertices.push_back({0.5 * i, i % 3 ? 1.0 / 7 : -0.0, i % 5 ? 2.0 * i : NAN, 0.25 * i, i % 11, kovaAttrZ | kovaAttrM});
  ComPtr<IPointArray> points = XmlPointArrayOf(vertices);
  ASSERT_TRUE(points);
  KOVA::Path* path = nullptr;
  ComPtr<IPath> held = XmlReadTarget(XmlReadStart::Empty, kovaAttrZ | kovaAttrM, &path);
  XmlReadPointArray data(points.Get());
  uint64_t objects = 0, allocations = 0;
  {
    vxtest::CountObjects made;
    vxtest::CountAllocations allocated;
    ASSERT_EQ(path->Deserialize(&data), S_OK);
    objects = made.MadeCount();
    allocations = allocated.Calls();
  }
  EXPECT_EQ(path->SegmentCount(), c_XmlVertices - 1);
  EXPECT_TRUE(path->Store().Specials().empty()) << "a slot holds an object";
  // The IDs the path is not aware of are kept beside the Zs and Ms, as the lines keep them.
  EXPECT_TRUE(path->Store().Ids());
  EXPECT_LE(objects, 8u);
  EXPECT_LE(allocations, 32u);
}

// The path read is the one line objects made from the same points give, bit for bit: the
// values of each end, empties, attributes the path is not aware of, and lines no record holds.
TEST_F(NoObjectPerSegmentXml, ReadingAPointArrayAnswersAsLineObjects) {
  constexpr BYTE zmi = kovaAttrZ | kovaAttrM | kovaAttrPointID;
  const std::vector<XmlReadVertex> mixed = {
      {0, 0, 1, 2, 3, zmi},
      {1, 0, NAN, NAN, 0, 0},          // defines nothing after a point with every value
      {1, 1, 5, NAN, 0, kovaAttrZ},    // a Z alone
      {NAN, NAN, NAN, NAN, 0, 0},      // an empty point
      {2, 1, NAN, 4, 0, kovaAttrM},    // an M after the empty point
      {2, 2, NAN, NAN, 9, zmi},        // an ID alone, the other values aware but empty
      {2, 2, NAN, NAN, 0, 0},          // a line of no length without values
      {3, -0.0, -0.0, -0.0, -7, zmi},  // negative zeros
  };
  const std::vector<XmlReadVertex> bare = {{0, 0, NAN, NAN, 0, 0}, {1, 2, NAN, NAN, 0, 0}, {3, 4, NAN, NAN, 0, 0}};
  const std::vector<XmlReadVertex> oneZ = {{0, 0, 1, NAN, 0, kovaAttrZ}, {1, 2, NAN, NAN, 0, 0}};
  struct Case {
    const char* name;
    const std::vector<XmlReadVertex>* vertices;
    XmlReadStart start;
    LONG awareness;
  };
  const Case cases[] = {
      {"mixed, unaware", &mixed, XmlReadStart::Empty, 0},
      {"mixed, Z", &mixed, XmlReadStart::Empty, kovaAttrZ},
      {"mixed, Z M ID", &mixed, XmlReadStart::Empty, zmi},
      {"mixed after one point", &mixed, XmlReadStart::OnePoint, kovaAttrZ | kovaAttrPointID},
      {"mixed after lines", &mixed, XmlReadStart::Lines, kovaAttrZ},
      {"mixed after lines, unaware", &mixed, XmlReadStart::Lines, 0},
      {"bare, M", &bare, XmlReadStart::Empty, kovaAttrM},
      {"bare after lines", &bare, XmlReadStart::Lines, kovaAttrZ},
      {"second point defines no Z", &oneZ, XmlReadStart::Empty, 0},
      {"second point defines no Z, Z", &oneZ, XmlReadStart::Empty, kovaAttrZ},
      {"one point into one point", &oneZ, XmlReadStart::OnePoint, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointArray> points = XmlPointArrayOf(*c.vertices);
    ASSERT_TRUE(points);
    KOVA::Path *read = nullptr, *objects = nullptr;
    ComPtr<IPath> heldRead = XmlReadTarget(c.start, c.awareness, &read);
    ComPtr<IPath> heldObjects = XmlReadTarget(c.start, c.awareness, &objects);
    XmlReadPointArray data(points.Get());
    ASSERT_EQ(read->Deserialize(&data), S_OK);
    ASSERT_EQ(XmlReadByObjects(objects, points.Get()), S_OK);
    ASSERT_EQ(read->SegmentCount(), objects->SegmentCount());
    // They write alike, and every segment reads alike.
    XmlWrittenObjects fromRead, fromObjects;
    // (Lines that do not join write a segment array, whose class this fixture does not serve.)
    ASSERT_EQ(read->Serialize(&fromRead), objects->Serialize(&fromObjects));
    ASSERT_EQ(fromRead.names, fromObjects.names);
    if (!fromRead.names.empty() && fromRead.names[0] == L"PointArray") {
      EXPECT_TRUE(XmlWrittenPoints(fromRead) == XmlWrittenPoints(fromObjects));
    }
    EXPECT_TRUE(XmlReadSegments(read) == XmlReadSegments(objects));
  }
}

}  // namespace

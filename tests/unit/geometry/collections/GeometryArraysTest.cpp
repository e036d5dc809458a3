// The typed arrays: positions, references, the stream form and the version answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/ClassFactory.h"
#include "obcore/obpersist.h"
#include "obcore/obxml.h"
#include "vexa/clsid.h"

#include "geometry/collections/GeometryArrays.h"
#include "geometry/core/Point.h"
#include "support/TestStreams.h"
#include "support/ServeClass.h"

namespace {

// The caller owns the one reference the point is created with.
IPoint* NewPoint() { return static_cast<IPoint*>(new KOVA::Point(1, 2, nullptr)); }
// Reads the count from what Release returns: 1 goes to 2 and back to 1. The caller must hold a
// reference, or the Release would destroy the point.
LONG Refs(IPoint* p) {
  p->AddRef();
  return static_cast<LONG>(p->Release());
}

TEST(GeometryArrays, PositionsAndReferences) {
  auto* a = new KOVA::PointArray(nullptr);
  IPoint* p = NewPoint();
  IPoint* out = reinterpret_cast<IPoint*>(0x1);
  // The out pointer is checked before the position: -1 is invalid as well, yet the answer is
  // E_POINTER.
  EXPECT_EQ(a->get_Element(-1, nullptr), E_POINTER);
  EXPECT_EQ(a->get_Element(0, &out), E_INVALIDARG);
  // On an empty array position 1 lies past the end. Refused inserts must not take a reference,
  // which the count of 1 below confirms.
  EXPECT_EQ(a->Insert(1, p), E_INVALIDARG);
  EXPECT_EQ(a->Insert(-2, p), E_INVALIDARG);
  EXPECT_EQ(Refs(p), 1);
  // -1 means append for Insert, and a position equal to the count appends too. The same point is
  // now held twice, so its count is 3 with the caller's.
  EXPECT_EQ(a->Insert(-1, p), S_OK);
  EXPECT_EQ(a->Insert(1, p), S_OK);
  EXPECT_EQ(Refs(p), 3);
  // Remove does not share the -1 convention.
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
  // Emptying an already empty array still marks it as changed.
  EXPECT_EQ(a->RemoveAll(), S_OK);
  EXPECT_EQ(a->IsDirty(), S_OK);
  // The stream form is a two-byte version, 1, followed by a four-byte count, low byte first.
  EXPECT_EQ(vxtest::Saved(a, S_OK), (std::vector<BYTE>{1, 0, 0, 0, 0, 0}));
  // Version 2 is refused and the elements stay; 0 reads like 1.
  IPoint* p = NewPoint();
  a->Add(p);
  // The order matters: the refused version must leave the one element in place, so that the second
  // load has something to replace with nothing.
  for (auto [bytes, hr, count] : {std::tuple{std::vector<BYTE>{2, 0, 0, 0, 0, 0}, E_FAIL, 1},
                                  std::tuple{std::vector<BYTE>{0, 0, 0, 0, 0, 0}, S_OK, 0}}) {
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    ULONG w = 0;
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &w);
    LARGE_INTEGER zero{};
    // Writing left the position at the end, so the stream is rewound before Load reads it.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(a->Load(s), hr);
    LONG n = -1;
    a->get_Count(&n);
    EXPECT_EQ(n, count);
    s->Release();
  }
  // Add had marked the array as changed; the successful load cleared that.
  EXPECT_EQ(a->IsDirty(), S_FALSE);
  p->Release();
  static_cast<IPointArray*>(a)->Release();

  auto* r = new KOVA::RelationResultArray(nullptr);
  kovaRelationPair pair{0, 1}, got{9, 9};
  EXPECT_EQ(vxtest::Saved(r, S_OK).size(), 6u);
  r->Add(&pair);
  // The header of six bytes is written before the save of a non-empty array gives up with
  // E_NOTIMPL. An empty one saves with S_OK.
  EXPECT_EQ(vxtest::Saved(r, E_NOTIMPL).size(), 6u);
  r->get_Element(0, &got);
  // Elements are returned by value: changing got does not reach the array, and reading again gives
  // 0.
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
  // The pairs sit on either side of the first supported version: polylines start at 2 and
  // geometries at 3, while points are already supported at 1.
  Case cases[] = {{polylines, 1, VARIANT_FALSE}, {polylines, 2, VARIANT_TRUE}, {points, 1, VARIANT_TRUE},
                  {geometries, 2, VARIANT_FALSE}, {geometries, 3, VARIANT_TRUE}};
  for (const Case& c : cases) {
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that forgot to write its answer would
    // fail the comparison.
    VARIANT_BOOL s = 7;
    EXPECT_EQ(c.array->IsSupportedAtVersion(c.version, &s), S_OK);
    EXPECT_EQ(s, c.supported);
  }
  IUnknown* converted = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(points->ConvertToSupportedObject(0, &converted), S_OK);
  // Success with a null object: the call clears the pointer, which started out non-null.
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

// The children of an array element as a document holds them; a null child reads as damaged.
class ArrayChildren : public IXMLSerializeData {
 public:
  // Borrowed pointers: the test keeps the objects alive while this reader is in use.
  std::vector<IUnknown*> children;
  // Kept apart from the vector's size, so a case can announce a count that does not fit, such as
  // -1.
  LONG count = 0;

  HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  // Counts are constant because the reader lives on the stack and must not delete itself.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetElementCount(LONG* n) override { return *n = count, S_OK; }
  // Children are found by position alone; the names are ignored. The out pointer is cleared first,
  // so both failures leave it null.
  HRESULT ReadObjectElement(LONG i, BSTR, BSTR, IUnknown** object) override {
    *object = nullptr;
    if (i < 0 || static_cast<size_t>(i) >= children.size()) return E_INVALIDARG;
    if (!children[i]) return E_FAIL;
    // The reference for the caller, which releases it like any object it reads.
    children[i]->AddRef();
    *object = children[i];
    return S_OK;
  }
  // Loading an array here needs just the count and the child objects, so the other members answer
  // E_NOTIMPL.
  HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTypeNamespace(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetTypeName(BSTR) override { return E_NOTIMPL; }
  HRESULT SetTypeNamespace(BSTR) override { return E_NOTIMPL; }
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
  HRESULT WriteObjectElement(BSTR, IUnknown*) override { return E_NOTIMPL; }
  HRESULT WriteBinaryElement(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT WriteVariantElement(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SetSerializeFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT GetSerializeFlag(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetDocumentNamespace(BSTR*) override { return E_NOTIMPL; }
};

// This binary has no class table: loading an array creates points and arrays.
HRESULT ArrayElementSource(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  // Points are what the arrays hold; the segment array serves as an element of the wrong kind,
  // which must be creatable before it can be refused.
  if (IsEqualGUID(clsid, CLSID_Point)) return vxtest::ServeClass<KOVA::Point>(iid, out);
  if (IsEqualGUID(clsid, CLSID_SegmentArray)) return vxtest::ServeClass<KOVA::SegmentArray>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Builds the version and count that open an array's stream: Header(3) gives 1 0 3 0 0 0. The cast
// to unsigned makes Header(-1) end in four bytes of 255.
std::vector<BYTE> Header(int count) {
  std::vector<BYTE> b{1, 0};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(static_cast<unsigned>(count) >> (8 * i)));
  return b;
}

// The bytes of one element as SaveObject writes them, class identifier first, so cases can splice
// and cut real records.
std::vector<BYTE> Record(IUnknown* object) {
  auto stream = vxtest::MemoryStream();
  EXPECT_EQ(SaveObject(object, stream.get(), FALSE), S_OK);
  return vxtest::Contents(stream.get());
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Taking the record also clears it, so the same call serves both to check for a record and to
// discard an older one.
bool TakeErrorRecord() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return false;
  info->Release();
  return true;
}

TEST(GeometryArrays, FailedReadsKeepTheElements) {
  // The class source is a shared setting, so the previous one is kept and put back at the end.
  ObClassSourceProc saved = ObGetLocalClassSource();
  ObSetLocalClassSource(&ArrayElementSource);
  IPoint* point = NewPoint();
  auto* other = new KOVA::SegmentArray(nullptr);
  IUnknown* otherKind = static_cast<ISegmentArray*>(other);
  const std::vector<BYTE> p = Record(point);
  // A class identifier fills the first 16 bytes. Joined with {99, 0}, it names a real class whose
  // data cannot be read.
  const std::vector<BYTE> pointClass(p.begin(), p.begin() + 16);
  // Three bytes short, so the reading stops inside the element and not at a boundary.
  const std::vector<BYTE> cut(p.begin(), p.end() - 3);

  struct Case {
    const char* name;
    std::vector<BYTE> stream;            // read by Load when not empty
    std::vector<IUnknown*> children;     // else read by Deserialize
    LONG childCount;
    HRESULT expected;
    bool recorded;  // the array itself leaves the error record
  };
  const Case cases[] = {
      {"damaged second element", Join({Header(3), p, pointClass, {99, 0}}), {}, 0, E_FAIL, true},
      {"second element of another kind", Join({Header(3), p, Record(otherKind), p}), {}, 0, E_NOINTERFACE, true},
      {"negative count", Join({Header(-1), p}), {}, 0, STG_E_INVALIDHEADER, true},
      {"stream ends inside an element", Join({Header(3), p, cut}), {}, 0, STG_E_READFAULT, false},
      {"stream ends before an element", Join({Header(3), p, p}), {}, 0, STG_E_READFAULT, false},
      {"damaged second child", {}, {point, nullptr, point}, 3, E_FAIL, false},
      {"second child of another kind", {}, {point, otherKind, point}, 3, E_NOINTERFACE, false},
      {"negative child count", {}, {point}, -1, E_UNEXPECTED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* a = new KOVA::PointArray(nullptr);
    IPoint* held[3] = {NewPoint(), NewPoint(), NewPoint()};
    for (IPoint* h : held) a->Add(h);
    // A clean array shows that a failed read does not clear the changed flag either.
    ASSERT_EQ(a->Load(vxtest::MemoryStream(Join({Header(3), p, p, p})).get()), S_OK);
    // Puts the held points back in place of the loaded ones, so that identity can be checked later
    // and not just the count.
    for (LONG i = 0; i < 3; ++i) a->put_Element(i, held[i]);
    // Taken right before the read under test; a failing read must leave the answer the same.
    HRESULT dirty = a->IsDirty();
    // Discards any older record, so one found after the read belongs to that read.
    TakeErrorRecord();
    HRESULT hr = E_UNEXPECTED;
    if (!c.stream.empty()) {
      hr = a->Load(vxtest::MemoryStream(c.stream).get());
    } else {
      ArrayChildren data;
      data.children = c.children;
      data.count = c.childCount;
      hr = a->Deserialize(&data);
    }
    EXPECT_EQ(hr, c.expected);
    if (c.recorded) {
      EXPECT_TRUE(TakeErrorRecord());
    }
    LONG n = 0;
    a->get_Count(&n);
    // An assertion that stops the test, because the loop below dereferences three elements.
    ASSERT_EQ(n, 3);
    for (LONG i = 0; i < 3; ++i) {
      IPoint* e = nullptr;
      a->get_Element(i, &e);
      EXPECT_EQ(e, held[i]);
      e->Release();
    }
    EXPECT_EQ(a->IsDirty(), dirty);
    static_cast<IPointArray*>(a)->Release();
    for (IPoint* h : held) {
      EXPECT_EQ(Refs(h), 1);  // nothing read half-way is left holding the old elements
      h->Release();
    }
  }

  // Reads that succeed replace the elements whole.
  auto* a = new KOVA::PointArray(nullptr);
  a->Add(point);
  // Loading creates new points, so the array drops its reference to point here.
  ASSERT_EQ(a->Load(vxtest::MemoryStream(Join({Header(2), p, p})).get()), S_OK);
  LONG n = 0;
  a->get_Count(&n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(a->IsDirty(), S_FALSE);
  ArrayChildren data;
  data.children = {point, point, point};
  data.count = 3;
  // Deserialize stores the very objects the reader returns, so point is held three times until the
  // array goes; its count must then be 1 again.
  ASSERT_EQ(a->Deserialize(&data), S_OK);
  a->get_Count(&n);
  EXPECT_EQ(n, 3);
  // Unlike Load, which leaves the array unchanged in its own eyes, Deserialize marks it as
  // changed.
  EXPECT_EQ(a->IsDirty(), S_OK);
  static_cast<IPointArray*>(a)->Release();
  EXPECT_EQ(Refs(point), 1);

  point->Release();
  otherKind->Release();
  ObSetLocalClassSource(saved);
}

}  // namespace

// Persisted objects nested in streams: what a stream may make the library create, and how
// deep it may nest, through COM only.
#include <chrono>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/geometry.h"

namespace {

using Bytes = std::vector<BYTE>;

// HRESULT_FROM_WIN32(ERROR_STACK_OVERFLOW): the library's answer to a stream nested too deep.
constexpr HRESULT c_tooDeep = static_cast<HRESULT>(0x800703E9);
constexpr int c_maxDepth = 64;

class PersistenceClient : public VexaClient {
 protected:

  static Bytes Saved(IUnknown* object) {
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStream, persist.VoidAddress()), S_OK);
    EXPECT_EQ(VxCreateMemoryStream(nullptr, 0, stream.Address()), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    stream->Seek(zero, STREAM_SEEK_CUR, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    Bytes bytes(static_cast<size_t>(end.QuadPart));
    ULONG got = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    EXPECT_EQ(got, bytes.size());
    return bytes;
  }

  // Loads the bytes into the object; *consumed is how far the object read.
  static HRESULT Load(IUnknown* object, const Bytes& bytes, ULONGLONG* consumed = nullptr) {
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStream, persist.VoidAddress()), S_OK);
    EXPECT_EQ(VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), stream.Address()), S_OK);
    HRESULT hr = persist->Load(stream.Get());
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    stream->Seek(zero, STREAM_SEEK_CUR, &at);
    if (consumed) *consumed = at.QuadPart;
    return hr;
  }
};

TEST_F(PersistenceClient, PointInTheSpatialReferenceSlotIsRefusedWithoutLoading) {
  // A point's stream ends in its spatial-reference slot: the null marker when it has none.
  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  Bytes point = Saved(empty.Get());
  ASSERT_GT(point.size(), 16u);
  const Bytes frame(point.begin(), point.end() - 16);
  // The point's class identifier as a stream writes it: the first record of a point array.
  ComPtr<IPointArray> array = New<IPointArray>(CLSID_PointArray);
  ASSERT_EQ(array->Add(empty.Get()), S_OK);
  Bytes arrayBytes = Saved(array.Get());
  const Bytes pointClass(arrayBytes.begin() + 6, arrayBytes.begin() + 22);

  // 20,000 points, each in the slot of the one before: half a megabyte.
  Bytes nested = frame;
  for (int i = 0; i < 20000; ++i) {
    nested.insert(nested.end(), pointClass.begin(), pointClass.end());
    nested.insert(nested.end(), frame.begin(), frame.end());
  }
  nested.insert(nested.end(), 16, 0);

  ComPtr<IPoint> target = New<IPoint>(CLSID_Point);
  target->PutCoords(1, 2);
  TakeErrorText();
  ULONGLONG consumed = 0;
  EXPECT_EQ(Load(target.Get(), nested, &consumed), E_NOINTERFACE);
  // Nothing past the nested point's class identifier was read.
  EXPECT_EQ(consumed, frame.size() + 16);
  EXPECT_FALSE(TakeErrorText().empty());
  double x = 0, y = 0;
  target->QueryCoords(&x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST_F(PersistenceClient, ArraysNestedInThemselvesAreBoundedInDepth) {
  // An array of arrays: its own header, the nested array's class identifier and header.
  ComPtr<ISegmentArray> outer = New<ISegmentArray>(CLSID_SegmentArray);
  ComPtr<ISegmentArray> inner = New<ISegmentArray>(CLSID_SegmentArray);
  ComPtr<IXMLSerialize> innerElement;
  ASSERT_EQ(inner.As(&innerElement), S_OK);
  ASSERT_EQ(outer->Add(innerElement.Get()), S_OK);
  const Bytes saved = Saved(outer.Get());
  ASSERT_EQ(saved.size(), 28u);
  const Bytes holdsOne(saved.begin(), saved.begin() + 6);
  const Bytes arrayClass(saved.begin() + 6, saved.begin() + 22);
  const Bytes holdsNone(saved.begin() + 22, saved.end());

  struct Case {
    int nested;  // arrays below the one loaded
    HRESULT expected;
  };
  const Case cases[] = {{c_maxDepth - 1, S_OK}, {c_maxDepth, S_OK}, {c_maxDepth + 1, c_tooDeep}, {100000, c_tooDeep}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nested);
    Bytes bytes = holdsOne;
    for (int i = 0; i < c.nested; ++i) {
      bytes.insert(bytes.end(), arrayClass.begin(), arrayClass.end());
      const Bytes& header = i + 1 < c.nested ? holdsOne : holdsNone;
      bytes.insert(bytes.end(), header.begin(), header.end());
    }
    ComPtr<ISegmentArray> target = New<ISegmentArray>(CLSID_SegmentArray);
    ASSERT_EQ(target->Add(innerElement.Get()), S_OK);
    ASSERT_EQ(target->Add(innerElement.Get()), S_OK);
    TakeErrorText();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Load(target.Get(), bytes), c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    LONG count = -1;
    target->get_Count(&count);
    if (SUCCEEDED(c.expected)) {
      EXPECT_EQ(count, 1);
      // The whole chain is there, down to the empty array at the bottom.
      ComPtr<IXMLSerialize> element;
      ASSERT_EQ(target->get_Element(0, element.Address()), S_OK);
      int depth = 1;
      for (;;) {
        ComPtr<ISegmentArray> level;
        ASSERT_EQ(element.As(&level), S_OK);
        LONG n = -1;
        level->get_Count(&n);
        if (n == 0) break;
        ASSERT_EQ(n, 1);
        ASSERT_EQ(level->get_Element(0, element.Address()), S_OK);
        ++depth;
      }
      EXPECT_EQ(depth, c.nested);
    } else {
      // Refused as a whole: the array keeps what it held.
      EXPECT_EQ(count, 2);
      EXPECT_NE(TakeErrorText().find(L"64 levels"), std::wstring::npos);
    }
  }
}

// An array that holds itself, directly or through another array, saved itself without end
// until the stack ran out. A save nested deeper than a load may nest is refused.
TEST_F(PersistenceClient, ArraysHoldingThemselvesAreNotSavedWithoutEnd) {
  struct Case {
    const char* name;
    bool throughAnother;
  } cases[] = {{"itself", false}, {"through another array", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISegmentArray> outer = New<ISegmentArray>(CLSID_SegmentArray);
    ComPtr<ISegmentArray> inner = New<ISegmentArray>(CLSID_SegmentArray);
    ComPtr<IXMLSerialize> outerElement, innerElement;
    ASSERT_EQ(outer.As(&outerElement), S_OK);
    ASSERT_EQ(inner.As(&innerElement), S_OK);
    if (c.throughAnother) {
      ASSERT_EQ(outer->Add(innerElement.Get()), S_OK);
      ASSERT_EQ(inner->Add(outerElement.Get()), S_OK);
    } else {
      ASSERT_EQ(outer->Add(outerElement.Get()), S_OK);
    }
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    ASSERT_EQ(outer.As(&persist), S_OK);
    ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, stream.Address()), S_OK);
    TakeErrorText();
    EXPECT_EQ(persist->Save(stream.Get(), FALSE), c_tooDeep);
    EXPECT_NE(TakeErrorText().find(L"64 levels"), std::wstring::npos);
    // The cycle is broken so that both arrays go.
    outer->RemoveAll();
    inner->RemoveAll();
  }
  // As deep as a load may go, the save is whole and reads back.
  ComPtr<ISegmentArray> top = New<ISegmentArray>(CLSID_SegmentArray);
  ComPtr<ISegmentArray> level = top;
  for (int i = 0; i < c_maxDepth; ++i) {
    ComPtr<ISegmentArray> below = New<ISegmentArray>(CLSID_SegmentArray);
    ComPtr<IXMLSerialize> element;
    ASSERT_EQ(below.As(&element), S_OK);
    ASSERT_EQ(level->Add(element.Get()), S_OK);
    level = below;
  }
  const Bytes saved = Saved(top.Get());
  ComPtr<ISegmentArray> copy = New<ISegmentArray>(CLSID_SegmentArray);
  EXPECT_EQ(Load(copy.Get(), saved), S_OK);
}

}  // namespace

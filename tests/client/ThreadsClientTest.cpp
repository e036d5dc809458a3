// Many client threads in the library at once, through COM only: creation through the class
// factories, stream and XML round trips, per-thread error records and the unload answer. The
// ThreadSanitizer stage of `make test` runs this suite (its name holds "Threads").
#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/srcomponents.h"
#include "vexa/xml.h"

namespace {

constexpr int c_threads = 8;
constexpr int c_rounds = 16;

class ClientThreads : public VexaClient {
 protected:
  // The thread's own geometries and unit, each distinct by `seed`.
  std::vector<ComPtr<IUnknown>> MakeObjects(double seed) {
    std::vector<ComPtr<IUnknown>> objects;
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    if (point) {
      EXPECT_EQ(point->PutCoords(seed, -seed), S_OK);
    }
    objects.push_back(As<IUnknown>(point));

    ComPtr<IPointCollection> multipoint = New<IPointCollection>(CLSID_Multipoint);
    WKSPoint points[3] = {{seed, 0}, {0, seed}, {seed, seed}};
    if (multipoint) {
      EXPECT_EQ(multipoint->AddWKSPoints(3, points), S_OK);
    }
    objects.push_back(As<IUnknown>(multipoint));

    ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
    if (envelope) {
      EXPECT_EQ(envelope->PutCoords(-seed, -1, seed, 1), S_OK);
    }
    objects.push_back(As<IUnknown>(envelope));

    ComPtr<ILinearUnitEdit> unit = New<ILinearUnitEdit>(CLSID_LinearUnit);
    BSTR name = SysAllocString(L"Unit");
    double meters = seed;
    if (unit) {
      EXPECT_EQ(unit->DefineEx(name, nullptr, nullptr, nullptr, &meters), S_OK);
    }
    SysFreeString(name);
    objects.push_back(As<IUnknown>(unit));
    return objects;
  }

  static bool Equal(IUnknown* a, IUnknown* b) {
    ComPtr<IClone> left, right;
    VARIANT_BOOL equal = VARIANT_FALSE;
    return a && b && a->QueryInterface(IID_IClone, left.VoidAddress()) == S_OK &&
           b->QueryInterface(IID_IClone, right.VoidAddress()) == S_OK && left->IsEqual(right.Get(), &equal) == S_OK &&
           equal == VARIANT_TRUE;
  }

  // Saved into a memory stream and loaded into a new object of the same class.
  ComPtr<IUnknown> ThroughStream(IUnknown* object) {
    ComPtr<IPersistStream> persist = As<IPersistStream>(object);
    ComPtr<IStream> stream;
    CLSID clsid{};
    ComPtr<IPersistStream> copy;
    if (!persist || persist->GetClassID(&clsid) != S_OK) return {};
    EXPECT_EQ(VxCreateMemoryStream(nullptr, 0, stream.Address()), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
    LARGE_INTEGER zero{};
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    copy = New<IPersistStream>(clsid);
    if (!copy) return {};
    EXPECT_EQ(copy->Load(stream.Get()), S_OK);
    return As<IUnknown>(copy);
  }

  // Written as a document by the serializer and read back as a new object.
  ComPtr<IUnknown> ThroughXml(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    if (!serializer) return {};
    BSTR name = SysAllocString(L"Object");
    BSTR document = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &document), S_OK);
    ComPtr<IUnknown> back;
    if (document) {
      EXPECT_EQ(serializer->ReadDocument(document, nullptr, back.Address()), S_OK);
    }
    SysFreeString(document);
    SysFreeString(name);
    return back;
  }

  // Failures of different interfaces with different texts, so a record that leaked from
  // another thread shows as the wrong text.
  HRESULT Fail(int kind) {
    if (kind == 0) {
      ComPtr<IPointCollection> multipoint = New<IPointCollection>(CLSID_Multipoint);
      ComPtr<IPoint> point;
      return multipoint ? multipoint->get_Point(5, point.Address()) : E_FAIL;
    }
    ComPtr<IXMLStream> reader = CoNew<IXMLStream>(CLSID_XMLReader);
    BSTR hostile = SysAllocString(L"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>");
    HRESULT hr = reader ? reader->LoadFromString(hostile) : E_FAIL;
    SysFreeString(hostile);
    return hr;
  }
};

TEST_F(ClientThreads, CreatePersistXmlErrorsAndUnloadOnEightThreadsAtOnce) {
  // Each failure's own text, learnt on this thread before the others start.
  std::wstring texts[2];
  for (int kind = 0; kind < 2; ++kind) {
    ASSERT_TRUE(FAILED(Fail(kind)));
    texts[kind] = TakeErrorText(L"(no record)");
    ASSERT_NE(texts[kind], L"(no record)");
  }
  ASSERT_NE(texts[0], texts[1]);

  // Every thread fails, then all wait, then each reads the record: a shared or misplaced
  // record would be the other kind's or missing.
  std::barrier failed(c_threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < c_rounds; ++round) {
        const double seed = 1 + t + 0.125 * round;
        std::vector<ComPtr<IUnknown>> objects = MakeObjects(seed);
        for (const ComPtr<IUnknown>& object : objects) {
          ComPtr<IUnknown> loaded = ThroughStream(object.Get());
          EXPECT_TRUE(Equal(object.Get(), loaded.Get())) << "stream, thread " << t;
          ComPtr<IUnknown> read = ThroughXml(object.Get());
          EXPECT_TRUE(Equal(object.Get(), read.Get())) << "XML, thread " << t;
        }
        EXPECT_EQ(canUnloadNow(), S_FALSE);  // this thread's objects are alive

        const int kind = (t + round) % 2;
        EXPECT_TRUE(FAILED(Fail(kind)));
        failed.arrive_and_wait();
        EXPECT_EQ(TakeErrorText(L"(no record)"), texts[kind]) << "thread " << t;
        failed.arrive_and_wait();  // nobody fails again before all have read
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace

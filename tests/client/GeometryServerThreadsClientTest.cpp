// Two geometry servers shared by eight threads: each request stands alone, so every thread gets
// the answer a single thread gets, and no thread's defaults change (ThreadSanitizer runs it).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "GeometryServerClient.h"

namespace {

using vxtest::GeometryServerClient;

// Records the HRESULT and text of five requests sent one at a time, then replays them from the
// threads and counts the answers that differ. The request and expected vectors are filled before
// the first thread starts and only read after that, so they need no lock; the atomic counter is
// the one local that the threads write in common.
class GeometryServerThreads : public GeometryServerClient {};

TEST_F(GeometryServerThreads, TwoServersOnEightThreadsAnswerAlike) {
  ComPtr<IGeometryServer> servers[2] = {NewServer(), NewServer()};
  ComPtr<IGeometryArray> points = Array({PointAt(-120, 35), PointAt(10, 50), PointAt(151, -33)});
  ComPtr<IGeometryArray> squares = Array({Square(0, 0, 10), Square(5, 5, 10), Square(30, 30, 1)});
  const std::vector<std::wstring> requests = {
      Document(L"Project", Element(L"InSpatialReference", SR(4326).Get()) +
                               Element(L"OutSpatialReference", SR(3857).Get()) +
                               Element(L"InGeometryArray", points.Get())),
      Document(L"Relation", Element(L"SpatialReference", SR(3857).Get()) + Element(L"InGeometryArray1", squares.Get()) +
                                Element(L"InGeometryArray2", squares.Get()) +
                                Value(L"RelationName", L"kovaGeometryRelationIntersection")),
      Document(L"Simplify", Element(L"SpatialReference", SR(3857).Get()) + Element(L"InGeometryArray", squares.Get())),
      Document(L"FindSRByWKID", Value(L"WKID", L"32633")),
      Document(L"Project", L""),  // fails: missing parameter
  };
  std::vector<std::wstring> expected(requests.size());
  std::vector<HRESULT> expectedResults(requests.size());
  for (size_t i = 0; i < requests.size(); ++i) expectedResults[i] = Send(requests[i], &expected[i]);
  // Without a good first answer, servers that fail every request alike would match their own
  // baseline. It stands before the threads start, since leaving with unjoined threads would
  // terminate the process.
  ASSERT_EQ(expectedResults[0], S_OK);

  // The requests are documents: each thread reads them as text of its own.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  // t is copied because the loop goes on changing it; the other locals are captured by reference
  // and must outlive the threads.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      ComPtr<IRequestHandler2> handler = As<IRequestHandler2>(servers[t % 2].Get());
      for (int round = 0; round < 6; ++round)
        for (size_t k = 0; k < requests.size(); ++k) {
          // Thread 3 in round 4 starts at 7 % 5 = 2 and sends 2, 3, 4, 0, 1, so a round still
          // covers each request once.
          const size_t i = (k + static_cast<size_t>(t + round)) % requests.size();  // any order
          BSTR request = SysAllocString(requests[i].c_str());
          BSTR response = nullptr;
          HRESULT hr = handler->HandleStringRequest(nullptr, request, &response);
          // The text counts only on success; the failing request has to match in its HRESULT
          // alone.
          if (hr != expectedResults[i] || (SUCCEEDED(hr) && expected[i] != response)) ++mismatches;
          SysFreeString(response);
          SysFreeString(request);
        }
    });
  // Joining makes the count final before it is read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

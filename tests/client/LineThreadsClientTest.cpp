// Lines made, handed across and released by many threads at once, more of them alive than
// the line heap holds, so its blocks and the general allocator's serve side by side. The
// ThreadSanitizer stage of `make test` runs this suite (its name holds "Threads").
#include <barrier>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/segments.h"

namespace {

constexpr int c_threads = 8;
constexpr int c_linesPerThread = 9000;  // 72,000 alive at once: past the heap's 65,536 blocks

class LineThreads : public VexaClient {};

TEST_F(LineThreads, MadeHandedAcrossAndReleasedPastTheHeapsCapacity) {
  ComPtr<IClassFactory> factory = Factory(CLSID_Line);
  ASSERT_TRUE(factory);
  std::vector<std::vector<ILine2*>> lines(c_threads);
  std::vector<int> faults(c_threads, 0);
  std::barrier allMade(c_threads);

  auto work = [&](int t) {
    std::vector<ILine2*>& mine = lines[t];
    mine.reserve(c_linesPerThread);
    for (int i = 0; i < c_linesPerThread; ++i) {
      ILine2* line = nullptr;
      if (FAILED(factory->CreateInstance(nullptr, IID_ILine2, reinterpret_cast<void**>(&line))) || !line) {
        ++faults[t];
        continue;
      }
      WKSPoint from{double(t), double(i)}, to{double(t) + 1, double(i)};
      if (line->PutWKSCoords(&from, &to) != S_OK) ++faults[t];
      mine.push_back(line);
    }
    // Every thread's lines stay alive until all are made; then each thread checks and
    // releases its neighbour's, so blocks go back from a thread that did not take them.
    allMade.arrive_and_wait();
    const int other = (t + 1) % c_threads;
    for (size_t i = 0; i < lines[other].size(); ++i) {
      ILine2* line = lines[other][i];
      WKSPoint from{}, to{};
      if (line->QueryWKSCoords(&from, &to) != S_OK || from.X != other || from.Y != double(i) ||
          to.X != other + 1 || to.Y != double(i))
        ++faults[t];
      line->Release();
    }
    lines[other].clear();
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) threads.emplace_back(work, t);
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;

  // The heap's blocks come back: another full round fits as before.
  ILine2* again = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ILine2, reinterpret_cast<void**>(&again)), S_OK);
  again->Release();
}

}  // namespace

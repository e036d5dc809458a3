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

// The first queries for a line's tear-offs, made by every thread at once on the same line: all
// get the faces of one block, whichever interface each asks for, and the blocks that lost the race
// go again before anyone sees them (LeakSanitizer and ThreadSanitizer watch).
TEST_F(LineThreads, FirstQueriesOfTearOffsAtOnceAnswerOneBlock) {
  constexpr int c_rounds = 300;
  ComPtr<IClassFactory> factory = Factory(CLSID_Line);
  ASSERT_TRUE(factory);
  std::vector<ComPtr<IUnknown>> lines(c_rounds);
  for (ComPtr<IUnknown>& line : lines)
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, line.VoidAddress()), S_OK);
  // Even threads ask for ISegmentZ, odd ones for ISegmentM: two faces of one block.
  auto asked = [](int t) -> REFIID { return t % 2 ? IID_ISegmentM : IID_ISegmentZ; };
  std::vector<std::vector<IUnknown*>> seen(c_threads, std::vector<IUnknown*>(c_rounds, nullptr));
  std::barrier eachRound(c_threads);
  auto work = [&](int t) {
    for (int r = 0; r < c_rounds; ++r) {
      eachRound.arrive_and_wait();
      lines[r]->QueryInterface(asked(t), reinterpret_cast<void**>(&seen[t][r]));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) threads.emplace_back(work, t);
  for (std::thread& th : threads) th.join();

  for (int r = 0; r < c_rounds; ++r) {
    ComPtr<IUnknown> z, m;
    ASSERT_EQ(lines[r]->QueryInterface(IID_ISegmentZ, z.VoidAddress()), S_OK);
    ASSERT_EQ(lines[r]->QueryInterface(IID_ISegmentM, m.VoidAddress()), S_OK);
    for (int t = 0; t < c_threads; ++t) {
      EXPECT_EQ(seen[t][r], t % 2 ? m.Get() : z.Get()) << "round " << r << ", thread " << t;
      if (seen[t][r]) seen[t][r]->Release();
    }
  }
  lines.clear();
  factory = nullptr;
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace

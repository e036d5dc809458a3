/*
 * Exercises the C entry points of qv and qn: a replaceable callback that supplies a path, and an
 * engine with contexts opened on it. Both keep state for the whole process, so the tests set the
 * state they rely on instead of assuming a fresh start.
 */
#include <gtest/gtest.h>

#include <thread>

#include "qn/qn.h"
#include "qv/qv.h"

namespace {
const char* DataHome() { return "/opt/vexa/data"; }
}  // namespace

TEST(QvDataHome, AnswersTheCallbackText) {
  qv_datahome_setfunc(nullptr);
  EXPECT_EQ(qv_datahome_get(), nullptr);
  qv_datahome_setfunc(&DataHome);
  EXPECT_STREQ(qv_datahome_get(), "/opt/vexa/data");
  qv_datahome_setfunc(nullptr);
  EXPECT_EQ(qv_datahome_get(), nullptr);
}

TEST(QnEngine, StartAndStopAreIdempotent) {
  EXPECT_EQ(QN_Engine_Start(), QN_OK);
  EXPECT_EQ(QN_Engine_Start(), QN_OK);
  EXPECT_TRUE(QN_Engine_IsStarted());
  EXPECT_EQ(QN_Engine_Stop(), QN_OK);
  EXPECT_EQ(QN_Engine_Stop(), QN_OK);
  EXPECT_FALSE(QN_Engine_IsStarted());

  void* context = nullptr;
  ASSERT_EQ(QN_Context_Open(&context), QN_OK);  // starts the engine again
  EXPECT_TRUE(QN_Engine_IsStarted());
  EXPECT_EQ(QN_Context_Close(context), QN_OK);
}

// Each thread writes only its own array slots, and the checks wait until both have joined.
TEST(QnEngine, ContextsOnTwoThreads) {
  void* contexts[2] = {nullptr, nullptr};
  int opened[2] = {-1, -1};
  int closed[2] = {-1, -1};
  std::string firstError[2];
  auto work = [&](int i) {
    opened[i] = QN_Context_Open(&contexts[i]);
    if (opened[i] == QN_OK) {
      // Copied into a std::string while the context is open, because the comparison comes after
      // the close.
      firstError[i] = QN_Context_LastError(contexts[i]);
      closed[i] = QN_Context_Close(contexts[i]);
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(opened[i], QN_OK);
    EXPECT_EQ(closed[i], QN_OK);
    EXPECT_EQ(firstError[i], "");
  }
}

TEST(QnEngine, NullArguments) {
  EXPECT_EQ(QN_Context_Close(nullptr), QN_BAD_ARGUMENT);
  EXPECT_EQ(QN_Context_Open(nullptr), QN_BAD_ARGUMENT);
  EXPECT_EQ(QN_Context_LastError(nullptr), nullptr);
}

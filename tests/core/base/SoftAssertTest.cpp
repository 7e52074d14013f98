/*
 * Checks ZIDEZO_ASSERT: when its condition is false it calls the installed handler with the
 * condition text, file and line, then runs the given action, a return or a continue, in place.
 * When the condition is true it does nothing. Tests install their own handler through
 * SetSoftAssertHandler and put back the one it returns, because the handler is shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "base/SoftAssert.h"

namespace zidezo {
namespace {

struct Seen {
  int calls = 0;
  std::string condition;
  std::string file;
  int line = 0;
};
// Global so that Remember, a free function used as the handler, can record into it; each test that
// relies on it resets it first.
Seen seen;

void Remember(const char* condition, const char* file, int line) {
  ++seen.calls;
  seen.condition = condition;
  seen.file = file;
  seen.line = line;
}

int Guarded(int value) {
  ZIDEZO_ASSERT(value > 0, return -1);
  return value * 2;
}

TEST(SoftAssert, AFailureReportsConditionFileAndLineThenRunsTheAction) {
  seen = {};
  const SoftAssertHandler previous = SetSoftAssertHandler(Remember);
  const int recovered = Guarded(0);
  const int passed = Guarded(4);
  SetSoftAssertHandler(previous);
  EXPECT_EQ(recovered, -1);
  EXPECT_EQ(passed, 8);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.condition, "value > 0");
  EXPECT_NE(seen.file.find("SoftAssertTest.cpp"), std::string::npos);
  // The expected line is that of the ZIDEZO_ASSERT inside Guarded, so adding or removing lines
  // above it changes this value and the ones in the death and log checks below.
  EXPECT_EQ(seen.line, 27);
}

TEST(SoftAssert, ActionsCanContinueALoop) {
  testing::SoftAssertRecorder recorder;
  int sum = 0;
  for (int value : {1, -2, 3}) {
    ZIDEZO_ASSERT(value >= 0, continue);
    sum += value;
  }
  EXPECT_EQ(sum, 4);
  EXPECT_EQ(recorder.Failures(), 1);
  EXPECT_EQ(recorder.LastCondition(), "value >= 0");
}

TEST(SoftAssert, TheDefaultHandlerLogsToStandardError) {
  const SoftAssertHandler previous = SetSoftAssertHandler(nullptr);
#ifdef ZIDEZO_SOFT_ASSERT_FATAL
  // The sanitizer build stops at the first failure; its log still names the place.
  EXPECT_DEATH(Guarded(-3), "\"value > 0\" failed at .*SoftAssertTest.cpp:27");
#else
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Guarded(-3), -1);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("\"value > 0\" failed at "), std::string::npos) << log;
  EXPECT_NE(log.find("SoftAssertTest.cpp:27"), std::string::npos) << log;
#endif
  SetSoftAssertHandler(previous);
}

}  // namespace
}  // namespace zidezo

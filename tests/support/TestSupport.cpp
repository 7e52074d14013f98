/*
 * Shared test helpers: a uniquely named scratch folder, a scope that installs a manual program
 * clock, whole-file reading and writing, and two soft-assertion handlers.
 * InstallTestSoftAssertHandler makes a failed soft assertion fail the running test.
 * SoftAssertRecorder swaps in a handler that counts failures in file-level state. When the
 * recorder is destroyed, it puts the failing handler back, whatever was installed before it.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/SoftAssert.h"

namespace zidezo::testing {

TemporaryFolder::TemporaryFolder() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so a clash just draws another
  // random name, for up to 100 tries.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("zidezo-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ignored);
}

ManualClockScope::ManualClockScope(DayNumber now) : clock_(std::make_shared<ManualClock>(now)) {
  SetProgramClock(clock_);
}

// The clock is reset to none, not to any clock installed before this scope.
ManualClockScope::~ManualClockScope() { SetProgramClock(nullptr); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  // trunc replaces any earlier content rather than appending to it.
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << content;
}

namespace {

void FailRunningTest(const char* condition, const char* file, int line) {
  ADD_FAILURE_AT(file, line) << "soft assertion failed: " << condition;
}

// All recorders share these; each recorder's constructor resets them.
int recorded_failures = 0;
std::string recorded_condition;

void RecordFailure(const char* condition, const char*, int) {
  ++recorded_failures;
  recorded_condition = condition;
}

}  // namespace

void InstallTestSoftAssertHandler() { SetSoftAssertHandler(FailRunningTest); }

SoftAssertRecorder::SoftAssertRecorder() {
  recorded_failures = 0;
  recorded_condition.clear();
  SetSoftAssertHandler(RecordFailure);
}

SoftAssertRecorder::~SoftAssertRecorder() { SetSoftAssertHandler(FailRunningTest); }

int SoftAssertRecorder::Failures() const { return recorded_failures; }

const std::string& SoftAssertRecorder::LastCondition() const { return recorded_condition; }

// The path is fixed when the tests are built.
std::filesystem::path SourceDir() { return ZIDEZO_SOURCE_DIR; }

}  // namespace zidezo::testing

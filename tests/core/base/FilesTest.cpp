/*
 * Tests ReadWholeFile and ReadWholeStream. A table of paths that must be refused, each built in a
 * fresh temporary folder, checks that the thrown runtime_error names both the reason and the path.
 * A second test checks that content exactly at the byte bound comes back whole and that one byte
 * more throws.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "base/Files.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;

struct TRefusedRead {
  const char* name;
  // Called inside each test, so rows such as the pipe and the oversized file live in that test's
  // own folder.
  std::function<std::string(const TemporaryFolder&)> make;  // the path to read
  std::uint64_t limit;
  const char* message;
  friend void PrintTo(const TRefusedRead& row, std::ostream* out) { *out << row.name; }
};

class RefusedReads : public ::testing::TestWithParam<TRefusedRead> {};

// The reader returned whatever its stream had when it failed: /dev/zero read until memory ran
// out, a pipe blocked for ever, and a caller took the part for the whole.
TEST_P(RefusedReads, ThrowNamingTheFileInsteadOfReturningPartOfItRegression) {
  TemporaryFolder folder;
  const std::string path = GetParam().make(folder);
  try {
    ReadWholeFile(path, GetParam().limit);
    // Reached only if the read returned instead of throwing. An exception of another type leaves
    // through gtest's own handler and fails the test there.
    ADD_FAILURE() << "read " << path;
  } catch (const std::runtime_error& failure) {
    EXPECT_THAT(failure.what(), HasSubstr(GetParam().message));
    EXPECT_THAT(failure.what(), HasSubstr(path));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedReads,
    ::testing::Values(
        TRefusedRead{"endless_device", [](const TemporaryFolder&) { return std::string("/dev/zero"); }, kDefaultFileBytes,
                     "不是普通文件"},
        TRefusedRead{"pipe_nobody_writes",
                     [](const TemporaryFolder& folder) {
                       const std::string fifo = folder.File("answers.fifo");
                       ::mkfifo(fifo.c_str(), 0600);
                       return fifo;
                     },
                     kDefaultFileBytes, "不是普通文件"},
        TRefusedRead{"folder", [](const TemporaryFolder& folder) { return folder.Path().string(); }, kDefaultFileBytes,
                     "是文件夹"},
        TRefusedRead{"one_byte_over_the_bound",
                     [](const TemporaryFolder& folder) {
                       // One byte past the bound; the expected message gives the bound as 1 KB.
                       WriteFile(folder.File("password"), std::string(kPasswordFileBytes + 1, 'p'));
                       return folder.File("password");
                     },
                     kPasswordFileBytes, "文件太大（不能超过 1 KB）"},
        TRefusedRead{"missing", [](const TemporaryFolder& folder) { return folder.File("none"); }, kDefaultFileBytes,
                     "无法读取文件"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWholeFile, ReadsAFileUpToItsBoundWhole) {
  TemporaryFolder folder;
  // kPasswordFileBytes - 1 bytes plus the newline is exactly the bound, which must be read. Adding
  // "x" makes it one byte over, which must throw.
  const std::string content = std::string(kPasswordFileBytes - 1, 'p') + "\n";
  WriteFile(folder.File("password"), content);
  EXPECT_EQ(ReadWholeFile(folder.File("password"), kPasswordFileBytes), content);
  std::istringstream input(content + "x");
  EXPECT_THROW(ReadWholeStream(input, kPasswordFileBytes, "标准输入"), std::runtime_error);
  std::istringstream fits(content);
  EXPECT_EQ(ReadWholeStream(fits, kPasswordFileBytes, "标准输入"), content);
}

}  // namespace
}  // namespace zidezo::testing

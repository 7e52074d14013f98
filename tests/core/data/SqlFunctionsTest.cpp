/*
 * Runs the same SQL function checks against one of two backends, chosen by the test parameter. One
 * is a database file created in a temporary folder; the other is a scratch schema on a running
 * PostgreSQL server. SetUp prepares the shared channel for whichever backend applies, and skips
 * the server case with its reason when no server is running. Each test then only queries through
 * that channel.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "PgServer.h"
#include "data/AdoChannel.h"

namespace zidezo {
namespace {

// The functions behave the same in the embedded engine and on a PostgreSQL server.
enum class Backend { Embedded, Server };

class SqlFunctionsTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Embedded) {
      ASSERT_TRUE(channel.CreateDatabase(folder.File("f.db")));
      return;
    }
    std::string reason;
    server = testing::RunningPgServer(reason);
    // GTEST_SKIP marks the test skipped rather than failed, so a machine without a server still
    // runs the embedded half.
    if (!server) GTEST_SKIP() << reason;
    scratch = std::make_unique<testing::TPgScratchDatabase>(*server);
    ASSERT_TRUE(scratch->Ready()) << scratch->Error();
    ASSERT_TRUE(scratch->OpenSchema(channel, "f")) << channel.LastError();
  }
  testing::TemporaryFolder folder;
  std::optional<testing::TPgTestServer> server;
  std::unique_ptr<testing::TPgScratchDatabase> scratch;
  TAdoChannel channel;
};

TEST_P(SqlFunctionsTest, NowReadsTheProgramClock) {
  // Now() must read the program clock, held fixed here, as a day count: advancing 6 hours adds
  // 0.25, so 45123.75 becomes 45124.0.
  testing::ManualClockScope clock(45123.75);
  EXPECT_DOUBLE_EQ(channel.QueryFloat("select Now()").value(), 45123.75);
  clock.Clock().AdvanceHours(6);
  // The lower-case spelling checks that the function name is matched without regard to case.
  EXPECT_DOUBLE_EQ(channel.QueryFloat("select now()").value(), 45124.0);
}

TEST_P(SqlFunctionsTest, DialectFunctions) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and 0.125 to two
  // places gives 0.12. Int floors, so -2.2 gives -3. Len counts characters, so two CJK characters
  // give 2. The random case only checks that the expression runs, with true reading as "1".
  const Case cases[] = {
      {"Round(2.5)", "2"},       {"Round(3.5)", "4"},         {"Round(-2.5)", "-2"},      {"Round(2.4999)", "2"},
      {"Round(0.125, 2)", "0.12"}, {"Round(0.375, 2)", "0.38"}, {"Round(NULL)", ""},        {"Len('abc')", "3"},
      {"Len('学生')", "2"},       {"Len(NULL)", ""},           {"Int(2.7)", "2"},          {"Int(-2.2)", "-3"},
      {"IIf(1 > 2, 'a', 'b')", "b"}, {"UCase('abC')", "ABC"},  {"LCase('AbC')", "abc"},
      {"max(3, 7)", "7"},         {"min(3, 7)", "3"},          {"instr('abc', 'c')", "3"},
      {"abs(random()) % 10 < 10", "1"},
  };
  for (const Case& c : cases) {
    // value_or("") lets a NULL result compare equal to the expected "" whether the channel gives
    // no value or empty text.
    auto value = channel.QueryText(std::string("select ") + c.expression + " as Value");
    EXPECT_EQ(value.value_or(""), c.expected) << c.expression;
  }
}

TEST_P(SqlFunctionsTest, MaxOverNoRowsReadsAsZero) {
  ASSERT_TRUE(channel.ExecSql("create table T (ID bigint)"));
  // Max over an empty table is SQL NULL; the test expects AsInt to read it as 0.
  TResultSet* rows = channel.OpenQuery("select Max(ID) as MaxID from T", 1);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->AsInt("MaxID"), 0);
}

// Names the instances "Embedded" and "Server" so test names show the backend instead of an index.
INSTANTIATE_TEST_SUITE_P(Backends, SqlFunctionsTest, ::testing::Values(Backend::Embedded, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::Embedded ? "Embedded" : "Server";
                         });

}  // namespace
}  // namespace zidezo

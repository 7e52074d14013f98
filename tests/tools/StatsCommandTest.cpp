/*
 * Exercises the admin "stats" command. A run on a new book has its printed totals checked against
 * a row count read straight from the config database, and bad input is checked for its exit codes.
 * The fixture adds only the Records counting helper to AdminCommand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AdminCommand.h"
#include "data/AdoChannel.h"

namespace zidezo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class StatsCommand : public AdminCommand {
 protected:
  // The condition is appended straight after "BOOK_ID = 5", so a non-empty one must begin with a
  // space. An empty condition counts every row of that book, and -1 means the query returned no
  // value.
  int Records(const std::string& condition) {
    TAdoChannel channel;
    EXPECT_TRUE(channel.OpenDatabase(paths.ConfigDatabase().string()));
    return static_cast<int>(channel.QueryInteger("select count(*) from Zidezo where BOOK_ID = 5" + condition).value_or(-1));
  }
};

TEST_F(StatsCommand, PrintsTheBookFiguresAndTheForecastOfFourteenDays) {
  const TRun run = Admin({"stats", "学生", "基础词汇（一）", "--at", "45000.5"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const int total = Records("");
  ASSERT_GT(total, 0);
  EXPECT_THAT(run.out, StartsWith("基础词汇（一）--统计情况\n总词数\t" + std::to_string(total) + "\t牢记单词数\t0\n"));
  EXPECT_THAT(run.out, HasSubstr("\n平均分值(所有)\t0.00\t平均分值(背过)\t0.00\n"));
  EXPECT_THAT(run.out, HasSubstr("\n最多遍数\t0\t最多遍数单词\t\n"));
  // A new book: every record is due at once, none later.
  EXPECT_THAT(run.out, HasSubstr("到期预测\n已到期\t" + std::to_string(total) + "\n2023-03-15\t0\n"));
  // The forecast runs 2023-03-15 through 2023-03-28, which is fourteen days, and the next line
  // checks that nothing follows.
  EXPECT_THAT(run.out, HasSubstr("\n2023-03-28\t0\n"));
  EXPECT_EQ(run.out.find("2023-03-29"), std::string::npos);
}

TEST_F(StatsCommand, UnknownBookAndMissingArgumentsAreRefused) {
  const TRun unknown = Admin({"stats", "学生", "没有这本书"});
  EXPECT_EQ(unknown.exit, 1);
  EXPECT_NE(unknown.err, "");
  EXPECT_EQ(unknown.out, "");
  // Argument errors exit with 2, while an unknown book exits with 1.
  EXPECT_EQ(Admin({"stats", "学生"}).exit, 2);
  EXPECT_EQ(Admin({"stats", "学生", "基础词汇（一）", "--at", "明天"}).exit, 2);
}

}  // namespace
}  // namespace zidezo::testing

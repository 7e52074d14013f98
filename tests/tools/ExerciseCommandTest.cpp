#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AdminCommand.h"
#include "base/Text.h"

namespace zidezo::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class ExerciseCommand : public AdminCommand {
 protected:
  std::string AnswersFile(const std::string& text) {
    const std::string file = folder.File("answers.txt");
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  TRun Take(const std::string& paper, const std::string& answers) {
    return Admin({"exercise", "take", "学生", paper, "--answers", AnswersFile(answers), "--at", "46000"});
  }

  // The answers that score everything: the key of each objective question from an empty sheet, a text for each
  // written one, then a self-mark "right" for every written one.
  std::string RightAnswers(const std::string& paper) {
    const TRun empty = Take(paper, "");
    EXPECT_EQ(empty.exit, 0) << empty.err;
    const std::string sheet = Split(Split(empty.out, '\n').end()[-2], ' ')[1];
    const TRun shown = Admin({"exercise", "sheet", "学生", sheet});
    std::string answers, marks;
    for (const std::string& line : Split(shown.out, '\n')) {
      const auto columns = Split(line, '\t');
      if (columns.size() < 5 || columns[0] == "history") continue;
      if (columns[2] == "-") {
        answers += "my answer\n";
        marks += "mark " + columns[0] + " right\n";
      } else {
        answers += columns[2] + "\n";
      }
    }
    return answers + marks;
  }
};

TEST_F(ExerciseCommand, TheSampleBankListsItsTwoPapers) {
  const TRun run = Admin({"exercise", "papers", "学生"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("试卷 1\t"));
  EXPECT_THAT(run.out, HasSubstr("试卷 2\t"));
}

TEST_F(ExerciseCommand, EachSamplePaperScoresAHundredWithTheKeysAndZeroWithoutAnswers) {
  for (const std::string paper : {"1", "2"}) {
    const TRun none = Take(paper, "");
    ASSERT_EQ(none.exit, 0) << none.err;
    EXPECT_THAT(none.out, StartsWith("您还有"));
    EXPECT_THAT(none.out, HasSubstr(" right 0 status 0 score 0\n"));

    const TRun all = Take(paper, RightAnswers(paper));
    ASSERT_EQ(all.exit, 0) << all.err;
    EXPECT_THAT(all.out, Not(HasSubstr("您还有")));
    EXPECT_THAT(all.out, EndsWith(" status 100 score 100\n")) << "paper " << paper;
  }
}

TEST_F(ExerciseCommand, ABadSelfMarkLineStoresNoSheet) {
  const TRun before = Take("1", "");
  ASSERT_EQ(before.exit, 0) << before.err;
  const TRun bad = Take("1", "B\nmark 1 right\n");  // question 1 is objective
  EXPECT_EQ(bad.exit, 1);
  EXPECT_THAT(bad.err, HasSubstr("答案文件第 2 行"));
  const TRun after = Take("1", "");
  // The bad run handed nothing in: the next sheet number follows the first one.
  const auto number = [](const TRun& run) { return Split(Split(run.out, '\n').end()[-2], ' ')[1]; };
  EXPECT_EQ(std::stoi(number(after)), std::stoi(number(before)) + 1);
}

// Commands that only read failed on a read-only data root (a CD, a write-protected share): they
// opened the databases for writing and packed in the data root's Temp.
TEST_F(ExerciseCommand, ReadingCommandsWorkOnAReadOnlyDataRootRegression) {
  if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for a read-only mount";
  const std::string home = paths.root.string();
  const auto readOnly = [&](const std::vector<std::string>& arguments) {
    std::string command = "unshare -rm sh -c 'mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"' " +
                          Quoted(home) + " " + Quoted(ZIDEZO_ADMIN);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    return RunCaptured(command + " --home " + Quoted(home), folder.File("out"), folder.File("err"));
  };
  const std::string writable = Admin({"exercise", "papers", "学生"}).out;
  const TRun papers = readOnly({"exercise", "papers", "学生"});
  ASSERT_EQ(papers.exit, 0) << papers.err;
  EXPECT_EQ(papers.out, writable);
  const TRun exported = readOnly({"paper", "export", "学生", "1", "--out", folder.File("paper.crs")});
  ASSERT_EQ(exported.exit, 0) << exported.err;
  EXPECT_GT(std::filesystem::file_size(folder.File("paper.crs")), 100u);
  // A writing command says why it cannot write rather than pretending.
  EXPECT_NE(readOnly({"recite", "学生", "5", "--keys", "1 K"}).exit, 0);
}

}  // namespace
}  // namespace zidezo::testing

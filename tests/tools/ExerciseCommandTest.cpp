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

}  // namespace
}  // namespace zidezo::testing

#include <gtest/gtest.h>

#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {
namespace {

TEST(VocabularyTest, NumeralsAreComposedForAnyCount) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "一"}, {9, "九"}, {10, "十"}, {11, "十一"}, {19, "十九"}, {20, "二十"}, {21, "二十一"}, {100, "一百"}, {105, "一百零五"}, {110, "一百一十"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(SectionNumeral(number), text) << number;
}

TEST(VocabularyTest, LettersTitlesAndObjectiveTypes) {
  EXPECT_EQ(OptionLetter(1), "A");
  EXPECT_EQ(OptionLetter(9), "I");
  EXPECT_EQ(AnswerLetters(kMultiChoice, 5), "AC");
  EXPECT_EQ(AnswerLetters(kSingleChoice, 0), "");
  EXPECT_EQ(ParseAnswerLetters(kMultiChoice, "ca"), 5);
  EXPECT_EQ(ParseAnswerLetters(kSingleChoice, "AB"), -1) << "one letter for a single choice";
  EXPECT_EQ(ParseAnswerLetters(kSingleChoice, "1"), -1);
  EXPECT_EQ(YearTermClassTitle(201101), "2011学年下学期");
  EXPECT_EQ(YearTermClassTitle(201100), "2011学年上学期");
  EXPECT_EQ(QuestionTypeTitle(16), "") << "an unknown type has no title";
  EXPECT_TRUE(IsObjective(kComprehensive, kComprehensiveYesNo));
  EXPECT_FALSE(IsObjective(kComprehensive, kComprehensiveWritten));
  EXPECT_TRUE(IsWritten(kCorrection, 0));
  EXPECT_EQ(SubjectLikePattern("00_1%", true), "00\\_1\\%%");
}

struct AnswerCase {
  const char* name;
  int answer;
  int key;
  bool right;
};

class RightAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RightAnswerTest, OnlyAGivenAnswerEqualToTheKeyIsRight) {
  EXPECT_EQ(IsRightAnswer(GetParam().answer, GetParam().key), GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Cases, RightAnswerTest,
                         ::testing::Values(AnswerCase{"MultiExactBits", 5, 5, true}, AnswerCase{"MultiOneBitMissing", 1, 5, false},
                                           AnswerCase{"MultiOneBitTooMany", 7, 5, false}, AnswerCase{"SingleRight", 2, 2, true},
                                           AnswerCase{"UnansweredOnKeylessPaper", 0, 0, false}, AnswerCase{"Wrong", 3, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
  int right;
  long heading;
  int status;
  int score;
};

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingTest, EightQuestionsRoundByThreeRules) {
  const RoundingCase& row = GetParam();
  EXPECT_EQ(HeadingPercent(row.right, 8), row.heading) << "headings round half to even";
  EXPECT_EQ(StatusFigure(row.right, 8), row.status) << "the status figure is truncated";
  EXPECT_EQ(SheetScore(row.right, 8), row.score) << "the score rounds halves up";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundingTest,
                         ::testing::Values(RoundingCase{1, 12, 12, 13}, RoundingCase{3, 38, 37, 38}, RoundingCase{5, 62, 62, 63},
                                           RoundingCase{7, 88, 87, 88}),
                         [](const auto& info) { return std::to_string(info.param.right) + "Right"; });

TEST(ScoringTest, FiguresWithoutQuestionsAreZeroAndThePromptListsNumbers) {
  EXPECT_EQ(StatusFigure(0, 0), 0);
  EXPECT_EQ(SheetScore(0, 0), 0);
  EXPECT_EQ(HeadingFigures(8, 3), "(总题数：8  正确数：3  正确率：38%)");
  EXPECT_EQ(UnansweredPrompt({3, 7}), "您还有3,7等共2道题没有完成,是否继续？");
  EXPECT_EQ(UnansweredPrompt({}), "");
}

TEST(ScoringTest, OneUnansweredQuestionIsNamedAloneWithoutTheWordForOthers) {
  EXPECT_EQ(UnansweredPrompt({10}), "您还有第10题没有完成,是否继续？");
}

TEST(HistoryRuleTest, ObjectiveAndWrittenRulesKeepAccuracyExactAndBounded) {
  const int today = 45000;
  EXPECT_EQ(ObjectiveRule(std::nullopt, true, today), (TQuestionInfoRow{1, 0, 1.0, today}));
  EXPECT_EQ(ObjectiveRule(std::nullopt, false, today), (TQuestionInfoRow{1, 0, 0.0, today}));
  const TQuestionInfoRow twice = ObjectiveRule(TQuestionInfoRow{2, 3, 0.5, 44000}, true, today);
  EXPECT_EQ(twice.AnswerCount, 3);
  EXPECT_DOUBLE_EQ(twice.Accuracy, 2.0 / 3.0) << "full precision, not two decimals";
  EXPECT_EQ(twice.Hardness, 3);
  // A re-mark to wrong of an answer that was never right stays at 0 right answers.
  const TQuestionInfoRow wrong = WrittenRule(TQuestionInfoRow{1, 0, 0.0, 44000}, false, false, today);
  EXPECT_EQ(wrong.AnswerCount, 1);
  EXPECT_DOUBLE_EQ(wrong.Accuracy, 0.0);
  // A re-mark to right of a right answer never passes 1.
  EXPECT_DOUBLE_EQ(WrittenRule(TQuestionInfoRow{1, 0, 1.0, 44000}, false, true, today).Accuracy, 1.0);
  EXPECT_DOUBLE_EQ(WrittenRule(TQuestionInfoRow{0, 0, 0.0, 44000}, false, true, today).Accuracy, 1.0) << "answers at least 1";
  EXPECT_DOUBLE_EQ(MaterialAccuracy({{2, 0, 0.5, 0}, {2, 0, 1.0, 0}}), 0.75);
  EXPECT_DOUBLE_EQ(MaterialAccuracy({}), 0.0);
}

}  // namespace
}  // namespace zidezo::exercises

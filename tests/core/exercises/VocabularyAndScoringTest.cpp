/*
 * Checks the pure helpers of the exercise bank and the session scoring. These are numeral and
 * option-letter rendering, answer bitmasks, term titles, question-type classification,
 * LIKE-pattern escaping, the rule for a right answer, percent rounding and the per-question
 * history rules. Each test feeds fixed inputs and compares the result with expected strings or
 * numbers, and no state is shared between tests.
 */
#include <gtest/gtest.h>

#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/session/Scoring.h"

namespace zidezo::exercises {
namespace {

TEST(VocabularyTest, NumeralsAreComposedForAnyCount) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "一"}, {9, "九"}, {10, "十"}, {11, "十一"}, {19, "十九"}, {20, "二十"}, {21, "二十一"}, {100, "一百"}, {105, "一百零五"}, {110, "一百一十"}};
  // The cases sit where the composed form changes: a lone ten has no leading 一, 110 keeps 一十, and
  // 105 needs 零 for its zero tens digit.
  for (const auto& [number, text] : cases) EXPECT_EQ(SectionNumeral(number), text) << number;
}

TEST(VocabularyTest, LettersTitlesAndObjectiveTypes) {
  EXPECT_EQ(OptionLetter(1), "A");
  EXPECT_EQ(OptionLetter(9), "I");
  // Answers are bitmasks with bit 0 as A, so 5 (binary 101) is A and C. Parsing "ca" gives 5 back,
  // so lower case and any letter order are accepted.
  EXPECT_EQ(AnswerLetters(kMultiChoice, 5), "AC");
  EXPECT_EQ(AnswerLetters(kSingleChoice, 0), "");
  EXPECT_EQ(ParseAnswerLetters(kMultiChoice, "ca"), 5);
  EXPECT_EQ(ParseAnswerLetters(kSingleChoice, "AB"), -1) << "one letter for a single choice";
  EXPECT_EQ(ParseAnswerLetters(kSingleChoice, "1"), -1);
  // The last two digits choose the term: 01 gives 下学期 and 00 gives 上学期, after the four-digit year.
  EXPECT_EQ(YearTermClassTitle(201101), "2011学年下学期");
  EXPECT_EQ(YearTermClassTitle(201100), "2011学年上学期");
  EXPECT_EQ(QuestionTypeTitle(16), "") << "an unknown type has no title";
  EXPECT_TRUE(IsObjective(kComprehensive, kComprehensiveYesNo));
  EXPECT_FALSE(IsObjective(kComprehensive, kComprehensiveWritten));
  EXPECT_TRUE(IsWritten(kCorrection, 0));
  // With escaping on, _ and % become \_ and \%, and one unescaped % is appended so the pattern
  // matches by prefix.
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
  // The rows show that a multi-choice mask must match the key exactly, one bit short or over is
  // wrong, and an answer of 0 is never right, even against a key of 0.
  EXPECT_EQ(IsRightAnswer(GetParam().answer, GetParam().key), GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Cases, RightAnswerTest,
                         ::testing::Values(AnswerCase{"MultiExactBits", 5, 5, true}, AnswerCase{"MultiOneBitMissing", 1, 5, false},
                                           AnswerCase{"MultiOneBitTooMany", 7, 5, false}, AnswerCase{"SingleRight", 2, 2, true},
                                           AnswerCase{"UnansweredOnKeylessPaper", 0, 0, false}, AnswerCase{"Wrong", 3, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
  int right;
  int count;
  int percent;
};

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

// A sheet once showed 12 in a heading and 13 as its score, 72 in the status and 73 in the paper list.
TEST_P(RoundingTest, HeadingStatusAndScoreOfASheetShowOneFigureRoundedTiesToEven) {
  const RoundingCase& row = GetParam();
  EXPECT_EQ(HeadingPercent(row.right, row.count), row.percent);
  EXPECT_EQ(StatusFigure(row.right, row.count), row.percent);
  EXPECT_EQ(SheetScore(row.right, row.count), row.percent);
}

// 1/8, 3/8, 5/8 and 7/8 land exactly on .5 (12.5, 37.5, 62.5, 87.5) and go to the even figure: 12,
// 38, 62, 88. 8/11 = 72.7 and 2/3 = 66.7 round normally to 73 and 67.
INSTANTIATE_TEST_SUITE_P(Cases, RoundingTest,
                         ::testing::Values(RoundingCase{1, 8, 12}, RoundingCase{3, 8, 38}, RoundingCase{5, 8, 62}, RoundingCase{7, 8, 88},
                                           RoundingCase{8, 11, 73}, RoundingCase{2, 3, 67}),
                         [](const auto& info) { return std::to_string(info.param.right) + "Of" + std::to_string(info.param.count); });

TEST(ScoringTest, FiguresWithoutQuestionsAreZeroAndThePromptListsNumbers) {
  // With zero questions the figures are 0 instead of a division by zero.
  EXPECT_EQ(StatusFigure(0, 0), 0);
  EXPECT_EQ(SheetScore(0, 0), 0);
  // 3 of 8 is 37.5%, shown as 38 by the same ties-to-even rounding.
  EXPECT_EQ(HeadingFigures(8, 3), "(总题数：8  正确数：3  正确率：38%)");
  EXPECT_EQ(UnansweredPrompt({3, 7}), "您还有3,7等共2道题没有完成,是否继续？");
  EXPECT_EQ(UnansweredPrompt({}), "");
}

TEST(ScoringTest, OneUnansweredQuestionIsNamedAloneWithoutTheWordForOthers) {
  EXPECT_EQ(UnansweredPrompt({10}), "您还有第10题没有完成,是否继续？");
}

TEST(HistoryRuleTest, ObjectiveAndWrittenRulesKeepAccuracyExactAndBounded) {
  const int today = 45000;
  // A first answer starts a row with count 1, hardness 0, accuracy 1.0 or 0.0 and today's day
  // number.
  EXPECT_EQ(ObjectiveRule(std::nullopt, true, today), (TQuestionInfoRow{1, 0, 1.0, today}));
  EXPECT_EQ(ObjectiveRule(std::nullopt, false, today), (TQuestionInfoRow{1, 0, 0.0, today}));
  // The prior row, 2 answers at 0.5, means 1 right. One more right answer gives 2 of 3, and the
  // hardness 3 is carried over unchanged.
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
  // The material accuracy is the mean of the rows' accuracies, (0.5 + 1.0) / 2 = 0.75. An empty
  // list gives 0, not a division by zero.
  EXPECT_DOUBLE_EQ(MaterialAccuracy({{2, 0, 0.5, 0}, {2, 0, 1.0, 0}}), 0.75);
  EXPECT_DOUBLE_EQ(MaterialAccuracy({}), 0.0);
}

}  // namespace
}  // namespace zidezo::exercises

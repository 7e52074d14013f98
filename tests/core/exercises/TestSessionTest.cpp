/*
 * Exercises a test session end to end against the bank fixture's database. Each test seeds
 * questions and a paper with AddQuestion and AddPaper, then opens a session through Open, which
 * constructs and loads it. It answers through ChooseOption and SetWrittenAnswer, hands in, and
 * checks both the session's own figures and the rows stored in AnswerSuite, Answer and
 * QuestionInfo. Outline flattens the page into text lines so that order, numbering and heading
 * summaries compare as one vector. The calls run in a fixed order: Load first, HandIn before
 * MarkWritten, and reopening a sheet reads only what HandIn stored.
 */
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/session/TestSession.h"
#include "learners/User.h"

namespace zidezo::exercises {
namespace {

using testing::BankFixture;

class TestSessionTest : public BankFixture {
 protected:
  // Loads from a paper by default, or from a stored sheet when kind is Sheet. A failed Load is
  // recorded as a test failure carrying the error text, but the session is still returned, so the
  // test keeps running.
  std::unique_ptr<TTestSession> Open(int paper, TSourceKind kind = TSourceKind::Paper) {
    auto session = std::make_unique<TTestSession>(bank, kLearner, kKey, QuestionTypeTitles());
    std::string error;
    EXPECT_TRUE(session->Load(TSessionSource{kind, paper, {}, false}, error)) << error;
    return session;
  }
  // Heading numbers and texts of the list, in page order.
  static std::vector<std::string> Outline(const TTestSession& session) {
    std::vector<std::string> lines;
    for (const auto& question : session.Questions()) {
      // Materials are listed with their HeadingNumber, which the expected outlines show as 0.
      // Headings and questions carry their running number.
      const std::string what = question->QuestionType == kSectionHeading ? "heading" : (question->IsMaterial() ? "material" : "question");
      lines.push_back(what + " " + std::to_string(question->HeadingNumber) + " " + question->Text);
    }
    return lines;
  }
};

// The paper lists reading questions as 13, 11, 12, yet the outline shows them numbered 1 to 3 in
// id order. Cloze questions keep their own Number of 5 and 6. The ordering items come out sorted
// by Number, so item 32 ("first") precedes item 31.
TEST_F(TestSessionTest, NumberingRunsOverMaterialsClozeAndOrderingTasks) {
  AddQuestion({.id = 10, .type = kReading, .content = "passage", .flag = 0});
  // The trailing argument gives each question its option count; it is 4 here.
  for (int id : {11, 12, 13}) AddQuestion({.id = id, .type = kReading, .material = 10, .content = "r" + std::to_string(id)}, 4);
  AddQuestion({.id = 20, .type = kCloze, .content = "cloze text", .flag = 0});
  AddQuestion({.id = 21, .type = kCloze, .material = 20, .number = 5, .content = "(5)"}, 3);
  AddQuestion({.id = 22, .type = kCloze, .material = 20, .number = 6, .content = "(6)"}, 3);
  AddQuestion({.id = 30, .type = kOrdering, .content = "steps", .flag = 0});
  AddQuestion({.id = 31, .type = kOrdering, .material = 30, .number = 2, .key = 2, .content = "second"});
  AddQuestion({.id = 32, .type = kOrdering, .material = 30, .number = 1, .key = 1, .content = "first"});
  AddPaper(1, kLearner, {13, 11, 12, 22, 21, 31, 32});
  auto session = Open(1);
  EXPECT_EQ(Outline(*session), (std::vector<std::string>{
                                   "heading 1 阅读理解", "material 0 passage", "question 1 r11", "question 2 r12", "question 3 r13",
                                   "heading 2 完型填空", "material 0 cloze text", "question 5 (5)", "question 6 (6)",
                                   "heading 3 材料排序题", "material 0 steps", "question 6 first", "question 7 second"}))
      << "cloze questions carry their Number; ordering items follow their Number";
  // The prompt lists each unanswered number in page order, followed by the total of 7. The number
  // 6 appears twice because a cloze question and an ordering item both carry it.
  EXPECT_EQ(session->UnansweredPrompt(), "您还有1,2,3,5,6,6,7等共7道题没有完成,是否继续？");
}

TEST_F(TestSessionTest, HandInMarksStoresOneSheetAndEveryAnswer) {
  AddQuestion({.id = 1, .type = kSingleChoice, .key = 2}, 4);
  // A multiple-choice key is a bit mask where option n sets bit n-1. Key 5 is 1 + 4, meaning
  // options 1 and 3.
  AddQuestion({.id = 2, .type = kMultiChoice, .key = 5}, 4);
  AddQuestion({.id = 3, .type = kMultiChoice, .key = 5}, 4);
  AddQuestion({.id = 4, .type = kTranslation, .key = 0});
  AddPaper(1, kLearner, {1, 2, 3, 4});
  auto session = Open(1);
  // Page order follows the type order: the single choice, the translation, then the multiple choices.
  auto answerable = session->Answerable();
  ASSERT_EQ(answerable.size(), 4u);
  // The session's page order is single, translation, multi, multi. This line rearranges it into id
  // order: single, multi, multi, translation.
  const std::vector<TQuestion*> questions = {answerable[0], answerable[2], answerable[3], answerable[1]};
  EXPECT_TRUE(session->ChooseOption(*questions[0], 2));
  EXPECT_FALSE(session->ChooseOption(*questions[0], 5)) << "only four options";
  for (int option : {1, 3}) session->ChooseOption(*questions[1], option);
  // Tracing the mask: choosing 1 gives 1, choosing 2 gives 3, choosing 3 gives 7, and choosing 2
  // again gives 5. That matches the key.
  for (int option : {1, 2, 3, 2}) session->ChooseOption(*questions[2], option);  // unchecking 2 clears its bit
  EXPECT_EQ(questions[2]->AnswerKey, 5);
  session->SetWrittenAnswer(*questions[3], "answer");
  EXPECT_EQ(session->UnansweredPrompt(), "");
  std::string error;
  // The time is a fractional day count. The LastDate check below expects 45000, so only the whole
  // day is stored.
  ASSERT_TRUE(session->HandIn(45000.25, 61, error)) << error;
  // The three right answers are the single choice and both multiple choices. Each of them matches
  // its key.
  EXPECT_EQ(session->RightCount(), 3) << "the written answer is not right until marked";
  EXPECT_EQ(Count("select CorrectCount from AnswerSuite where ID = ?", {Int(session->SheetID())}), 3);
  EXPECT_EQ(Count("select AMend from AnswerSuite where ID = ?", {Int(session->SheetID())}), 0)
      << "the written answer waits for the learner's mark: the sheet says 未批改 until then";
  EXPECT_EQ(Count("select count(*) from Answer where SuiteID = ? and AnswerScore = 1", {Int(session->SheetID())}), 3);
  EXPECT_EQ(Count("select AnswerScore from Answer where QuestionID = 4"), 0) << "written answers are stored not right";
  // One history row is written per question, and that includes the written translation.
  EXPECT_EQ(Count("select count(*) from QuestionInfo where UserID = ?", {Int(kLearner)}), 4);
  EXPECT_EQ(Count("select LastDate from QuestionInfo where QuestionID = 1"), 45000);
  // The second hand-in is refused even though the session still holds its answers.
  EXPECT_FALSE(session->HandIn(45000.3, 0, error)) << "a paper is handed in once";
}

// A paper without keys was once handed in as 0 % and every answer entered the history as wrong.
TEST_F(TestSessionTest, AKeylessPaperLeavesObjectiveAnswersUnmarkedUntilTheTeachersCorrection) {
  // Every key is 0, and the paper is added with false as its last argument. Further down, the
  // correction is simulated by setting AMend and Suite.HaveAnswer to 1.
  AddQuestion({.id = 1, .type = kSingleChoice, .key = 0}, 3);
  AddQuestion({.id = 2, .type = kSingleChoice, .key = 0}, 3);
  AddQuestion({.id = 3, .type = kTranslation, .key = 0});
  AddPaper(1, kLearner, {1, 2, 3}, false);
  auto session = Open(1);
  // Answerable()[0] is question 1 and Answerable()[2] is the translation. Question 2 is left
  // unanswered.
  session->ChooseOption(*session->Answerable()[0], 2);
  session->SetWrittenAnswer(*session->Answerable()[2], "my words");
  std::string error;
  ASSERT_TRUE(session->HandIn(45000, 0, error)) << error;
  EXPECT_EQ(session->RightCount(), 0);
  EXPECT_EQ(Count("select count(*) from Answer where AnswerScore = 1"), 0);
  EXPECT_EQ(Count("select AMend from AnswerSuite"), 0) << "shown as 未批改";
  // With no key to mark against, neither objective question gets a history row. Only the
  // translation's row exists, with AnswerCount 1.
  EXPECT_EQ(Count("select count(*) from QuestionInfo where QuestionID in (1, 2)"), 0) << "no objective history until marked";
  EXPECT_EQ(Count("select AnswerCount from QuestionInfo where QuestionID = 3"), 1) << "the written answer is the learner's to mark";
  EXPECT_EQ(session->StatusText(), "未批改");
  // While unmarked, the heading summary shows only the total, followed by 未批改, in place of right
  // counts.
  EXPECT_EQ(Outline(*session).front(), "heading 1 单项选择题(总题数：2  未批改)");
  auto review = Open(session->SheetID(), TSourceKind::Sheet);
  EXPECT_EQ(review->StatusText(), "未批改") << "the sheet reopened still waits";
  EXPECT_EQ(Outline(*review).front(), "heading 1 单项选择题(总题数：2  未批改)");
  ASSERT_TRUE(bank.ExecSql("update AnswerSuite set AMend = 1; update Suite set HaveAnswer = 1"));
  // Once the sheet counts as corrected, its status becomes the stored percentage. No answer was
  // right, so the figure is "0".
  EXPECT_EQ(Open(session->SheetID(), TSourceKind::Sheet)->StatusText(), "0") << "a corrected sheet shows its figure";
}

// Given items of an ordering task that came onto a paper once counted as unanswered questions, and a
// fully right answer scored 75 %.
TEST_F(TestSessionTest, AGivenOrderingItemIsNeitherCountedNorPromptedNorAnswered) {
  AddQuestion({.id = 30, .type = kOrdering, .content = "steps", .flag = 0});
  // Item 31 is the given item of the task. It carries the kOrderingGiven sub type.
  AddQuestion({.id = 31, .type = kOrdering, .sub_type = kOrderingGiven, .material = 30, .number = 1, .key = 1, .versatile = 1});
  for (int id : {32, 33, 34}) {
    AddQuestion({.id = id, .type = kOrdering, .material = 30, .number = id - 30, .key = id - 30, .versatile = 1});
  }
  AddPaper(1, kLearner, {31, 32, 33, 34});
  auto session = Open(1);
  // The given item is left out, so the count is 3 of the four items on the paper.
  EXPECT_EQ(session->QuestionCount(), 3);
  TQuestion* given = nullptr;
  for (TQuestion* item : session->Answerable()) {
    if (item->SubType == kOrderingGiven) given = item;
    else EXPECT_TRUE(session->ChooseOption(*item, item->KeyIndex));
  }
  ASSERT_NE(given, nullptr);
  EXPECT_FALSE(session->ChooseOption(*given, 2)) << "a given item takes no answer";
  EXPECT_EQ(session->UnansweredPrompt(), "");
  std::string error;
  ASSERT_TRUE(session->HandIn(45000, 0, error)) << error;
  // All three answerable items are right, giving 3 of 3, or 100. Counting the given item would
  // make it 3 of 4, or 75.
  EXPECT_EQ(session->StatusFigure(), 100);
  EXPECT_EQ(Count("select QuestionCount from AnswerSuite"), 3);
  // The given item gets no history row, since it is never answered.
  EXPECT_EQ(Count("select count(*) from QuestionInfo where QuestionID = 31"), 0);
}

// One parameter row per case. name becomes the test-name suffix, type is the task's question type,
// material is the text of the shared material, and offered holds the option numbers every item is
// expected to present.
struct LetterCase {
  const char* name;
  int type;
  std::string material;
  std::vector<int> keys;       // of the items on the paper
  std::vector<int> versatile;  // the Versatile mark of each item
  std::vector<int> offered;
};

class OfferedLettersTest : public TestSessionTest, public ::testing::WithParamInterface<LetterCase> {};

// Menus were once sized by each item's own key: over a list A-E a matching item offered A-B, and in
// an ordering task only the item whose answer is D offered D.
TEST_P(OfferedLettersTest, EveryItemOfATaskOffersTheSameLettersAndAWrongLetterIsMarkedWrong) {
  const LetterCase& row = GetParam();
  AddQuestion({.id = 10, .type = row.type, .content = row.material, .flag = 0});
  std::vector<int> ids;
  for (std::size_t i = 0; i < row.keys.size(); ++i) {
    const int id = 11 + static_cast<int>(i);
    AddQuestion({.id = id, .type = row.type, .material = 10, .number = id - 10, .key = row.keys[i], .versatile = row.versatile[i]});
    ids.push_back(id);
  }
  AddPaper(1, kLearner, ids);
  auto session = Open(1);
  // Traced cases: a matching list running A to E offers 1 to 5 even though the keys are only 1 and
  // 2. Without a list, matching offers 1 up to the largest key, 3. Ordering with every item marked
  // Versatile 1 offers exactly the keys {1, 2, 4}.
  for (TQuestion* item : session->Answerable()) EXPECT_EQ(session->OfferedLetters(*item), row.offered) << "item " << item->QuestionID;
  TQuestion* first = session->Answerable().front();
  // One past the last offered letter is refused. That is 6 over A to E, 4 without a list, and 5
  // for the ordering case.
  EXPECT_FALSE(session->ChooseOption(*first, row.offered.back() + 1)) << "a letter not offered";
  // The last offered letter in each case is 5, 3 or 4. The first item's key is 1, 1 or 2
  // respectively, so this choice is always wrong.
  ASSERT_TRUE(session->ChooseOption(*first, row.offered.back())) << "the last letter is not the first item's key";
  for (TQuestion* item : session->Answerable()) {
    if (item != first) session->ChooseOption(*item, item->KeyIndex);
  }
  std::string error;
  ASSERT_TRUE(session->HandIn(45000, 0, error)) << error;
  EXPECT_FALSE(first->Right);
  // Every other item was given its key, so exactly one item of the task is wrong.
  EXPECT_EQ(session->RightCount(), session->QuestionCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfferedLettersTest,
    ::testing::Values(LetterCase{"MatchingOverAListAToE", kInformationMatch, "A. doctor  B. teacher  C. farmer  D. cook  E. driver", {1, 2}, {0, 0},
                                 {1, 2, 3, 4, 5}},
                      LetterCase{"MatchingWithoutAList", kInformationMatch, "Match them.", {1, 3}, {0, 0}, {1, 2, 3}},
                      LetterCase{"OrderingByItsMarkedRows", kOrdering, "Put in order.", {2, 4, 1}, {1, 1, 1}, {1, 2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// A crafted paper's multiple choice of more than 31 options once shifted an answer bit past bit 31.
TEST_F(TestSessionTest, AMultipleChoiceKeepsTheOptionsItsLettersCanName) {
  // Forty options are requested, and the question keeps only kMaxOptions of them.
  AddQuestion({.id = 1, .type = kMultiChoice, .key = 1}, 40);
  AddPaper(1, kLearner, {1});
  auto session = Open(1);
  TQuestion& question = *session->Answerable()[0];
  EXPECT_EQ(question.ChoiceCount(), kMaxOptions);
  // Refusing 32 while accepting kMaxOptions means kMaxOptions is at most 31. Every letter
  // therefore fits below bit 31 of the mask.
  EXPECT_FALSE(session->ChooseOption(question, 32));
  EXPECT_FALSE(session->ChooseOption(question, kMaxOptions + 1));
  EXPECT_TRUE(session->ChooseOption(question, kMaxOptions));
  // The refused choices set nothing, so the mask holds only the single bit for option kMaxOptions.
  EXPECT_EQ(question.AnswerKey, 1 << (kMaxOptions - 1));
}

TEST_F(TestSessionTest, SelfMarkingCountsOnceAndNeverBelowZero) {
  AddQuestion({.id = 5, .type = kMaterialQuestion, .content = "material", .flag = 0});
  AddQuestion({.id = 6, .type = kMaterialQuestion, .material = 5, .number = 1, .key = 0});
  AddQuestion({.id = 7, .type = kMaterialQuestion, .material = 5, .number = 2, .key = 0});
  AddPaper(1, kLearner, {6, 7});
  auto session = Open(1);
  auto questions = session->Answerable();
  session->SetWrittenAnswer(*questions[0], "one");
  session->SetWrittenAnswer(*questions[1], "two");
  std::string error;
  ASSERT_TRUE(session->HandIn(45000, 0, error)) << error;
  const int sheet = session->SheetID();
  EXPECT_EQ(Count("select AMend from AnswerSuite where ID = ?", {Int(sheet)}), 0) << "stored before the learner's marks";
  // Each step gives the question index, the learner's mark, whether MarkWritten should report a
  // change, and the resulting right count.
  struct Step {
    int question;
    bool right;
    bool changes;
    int right_count;
  };
  // Trace: marking question 0 wrong changes nothing, since it is already stored as not right.
  // Marking it right raises the count to 1, and marking it right again changes nothing. Marking
  // question 1 right raises the count to 2, and marking it wrong lowers it back to 1.
  for (const Step& step : {Step{0, false, false, 0}, Step{0, true, true, 1}, Step{0, true, false, 1}, Step{1, true, true, 2},
                           Step{1, false, true, 1}}) {
    EXPECT_EQ(session->MarkWritten(*questions[step.question], step.right, 45001, error), step.changes);
    EXPECT_EQ(session->RightCount(), step.right_count);
    EXPECT_EQ(Count("select CorrectCount from AnswerSuite where ID = ?", {Int(sheet)}), step.right_count);
    // AMend is already 1 after the first step, even though that step changed nothing.
    EXPECT_EQ(Count("select AMend from AnswerSuite where ID = ?", {Int(sheet)}), 1) << "any mark of the learner marks the sheet";
  }
  EXPECT_EQ(Count("select AnswerScore from Answer where QuestionID = 6"), 1);
  EXPECT_EQ(Count("select AnswerScore from Answer where QuestionID = 7"), 0);
  TQuestionHistoryStore history(bank, kLearner);
  EXPECT_DOUBLE_EQ(history.Read(6)->Accuracy, 1.0);
  EXPECT_DOUBLE_EQ(history.Read(7)->Accuracy, 0.0);
  // One of the material's two questions ends right, giving 0.5.
  EXPECT_DOUBLE_EQ(history.Read(5)->Accuracy, 0.5) << "the material's share comes from its questions";
  // One right out of two questions gives 50.
  EXPECT_EQ(session->StatusFigure(), 50);
}

TEST_F(TestSessionTest, TheMaterialRuleOverTwoDays) {
  AddQuestion({.id = 10, .type = kReading, .content = "passage", .flag = 0});
  AddQuestion({.id = 11, .type = kReading, .material = 10, .key = 1}, 3);
  AddQuestion({.id = 12, .type = kReading, .material = 10, .key = 1}, 3);
  AddPaper(1, kLearner, {11, 12});
  std::string error;
  // A fresh session is opened from the same paper each day. On day 45000 the answers are 1 and 2,
  // so question 11 is right and 12 is wrong. On day 45001 both answers are 1, so both are right.
  for (const auto& [day, answers] : std::vector<std::pair<int, std::vector<int>>>{{45000, {1, 2}}, {45001, {1, 1}}}) {
    auto session = Open(1);
    auto questions = session->Answerable();
    session->ChooseOption(*questions[0], answers[0]);
    session->ChooseOption(*questions[1], answers[1]);
    ASSERT_TRUE(session->HandIn(day + 0.5, 0, error)) << error;
  }
  TQuestionHistoryStore history(bank, kLearner);
  // Question 11 was answered twice and right twice, giving accuracy 1.0. Question 12 was right
  // once in two, giving 0.5. Both take 45001 as their last date.
  EXPECT_EQ(history.Read(11), (TQuestionInfoRow{2, 0, 1.0, 45001}));
  EXPECT_EQ(history.Read(12), (TQuestionInfoRow{2, 0, 0.5, 45001}));
  const auto material = history.Read(10);
  ASSERT_TRUE(material);
  EXPECT_EQ(material->AnswerCount, 2);
  EXPECT_EQ(material->LastDate, 45001);
  EXPECT_DOUBLE_EQ(material->Accuracy, 0.75) << "three right answers of four";
}

TEST_F(TestSessionTest, AFailedHandInStoresNothingAndKeepsTheAnswers) {
  AddQuestion({.id = 1, .type = kSingleChoice, .key = 1}, 2);
  AddPaper(1, kLearner, {1});
  auto session = Open(1);
  session->ChooseOption(*session->Answerable()[0], 1);
  // The trigger makes every insert into Answer abort, so the hand-in has to fail partway through
  // its writes.
  ASSERT_TRUE(bank.ExecSql("create trigger refuse before insert on Answer begin select raise(abort, 'disk full'); end"));
  std::string error;
  EXPECT_FALSE(session->HandIn(45000, 0, error));
  EXPECT_NE(error.find("交卷失败"), std::string::npos) << error;
  // Neither the sheet row nor any history row survives. The failed hand-in's writes are undone
  // together.
  EXPECT_EQ(Count("select count(*) from AnswerSuite"), 0);
  EXPECT_EQ(Count("select count(*) from QuestionInfo"), 0);
  EXPECT_EQ(session->Answerable()[0]->AnswerKey, 1);
  EXPECT_EQ(session->Mode(), TPageMode::Answering);
  ASSERT_TRUE(bank.ExecSql("drop trigger refuse"));
  // The failure did not count as handing in, so the same session can still hand in once the
  // trigger is gone.
  EXPECT_TRUE(session->HandIn(45000, 0, error)) << error;
}

TEST_F(TestSessionTest, AMalformedColumnNamesTheQuestionAndNothingOpens) {
  AddQuestion({.id = 1, .type = kSingleChoice, .explain = ""}, 2);  // no explanation is normal
  AddQuestion({.id = 2, .type = kSingleChoice}, 2);
  // Question 2's explanation is overwritten with a malformed value. Load has to reject it, unlike
  // question 1's empty explanation.
  ASSERT_TRUE(bank.ExecSql("update Question set QuestionExplain = '0000000000000000ABCD' where QuestionID = 2"));
  AddPaper(1, kLearner, {1, 2});
  TTestSession session(bank, kLearner, kKey, QuestionTypeTitles());
  std::string error;
  EXPECT_FALSE(session.Load(TSessionSource{TSourceKind::Paper, 1, {}, false}, error));
  EXPECT_NE(error.find("题目 2 的解析"), std::string::npos) << error;
  // The error names question 2, and the failed load leaves the session with no questions.
  EXPECT_TRUE(session.Empty());
}

TEST_F(TestSessionTest, AReviewedSheetShowsFiguresAndTheTeachersRemark) {
  AddQuestion({.id = 1, .type = kSingleChoice, .key = 1}, 2);
  AddQuestion({.id = 2, .type = kSingleChoice, .key = 1}, 2);
  AddPaper(1, kLearner, {1, 2});
  auto session = Open(1);
  session->ChooseOption(*session->Answerable()[0], 1);
  std::string error;
  ASSERT_TRUE(session->HandIn(45000, 0, error));
  ASSERT_TRUE(bank.ExecSql("update AnswerSuite set Remark = ' good ' where ID = ?", {Int(session->SheetID())}));
  auto review = Open(session->SheetID(), TSourceKind::Sheet);
  EXPECT_EQ(review->Mode(), TPageMode::Marked);
  // Reopened in marked mode, the heading shows total 2, right 1 and 50 %, since only question 1
  // was answered.
  EXPECT_EQ(Outline(*review).front(), "heading 1 单项选择题(总题数：2  正确数：1  正确率：50%)");
  // The remark's surrounding spaces are dropped. The remark is appended as the last item, carrying
  // the next heading number, 2.
  EXPECT_EQ(review->Questions().back()->Text, "老师批语：\r\n\r\ngood\r\n\r\n");
  EXPECT_EQ(review->Questions().back()->HeadingNumber, 2);
  TTestSession chosen(bank, kLearner, kKey, QuestionTypeTitles());
  // The chosen-answers source maps a sheet ID to the question IDs to show. Here it selects only
  // question 2 from that sheet.
  ASSERT_TRUE(chosen.Load(TSessionSource{TSourceKind::ChosenAnswers, 1, {{session->SheetID(), {2}}}, false}, error)) << error;
  ASSERT_EQ(chosen.Answerable().size(), 1u);
  EXPECT_EQ(chosen.Answerable()[0]->QuestionID, 2);
  EXPECT_EQ(chosen.Title(), "paper 1") << "one sheet's review carries its paper's title";
  TTestSession other(bank, kOther, kKey, QuestionTypeTitles());
  // A sheet belonging to kLearner does not load for kOther.
  EXPECT_FALSE(other.Load(TSessionSource{TSourceKind::Sheet, session->SheetID(), {}, false}, error)) << "another learner's sheet";
}

}  // namespace
}  // namespace zidezo::exercises

/*
 * Checks how exercise questions are listed, put on papers, grouped into classes, imported and
 * titled, all against the test bank that BankFixture provides. Each test seeds questions and
 * papers through the fixture and then drives the free functions or the member TSuiteStore, which
 * works on that same bank. The results are read back with SQL through the fixture's Count and the
 * bank's own queries. Most tests also cover a second learner, kOther, to show that one learner's
 * rows never reach another's.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "exercises/bank/QuestionHistory.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/composition/Composition.h"
#include "exercises/composition/PaperTree.h"
#include "exercises/composition/QuestionFilter.h"
#include "learners/User.h"
#include "reciting/engine/EngineServices.h"

namespace zidezo::exercises {
namespace {

using testing::BankFixture;

class CompositionTest : public BankFixture {
 protected:
  // Lists the questions for the request and returns only their IDs, in the order ListQuestions
  // gives them. A failed listing is reported with its error and yields an empty vector, so the
  // comparison that follows fails too.
  std::vector<int> List(const TListRequest& request, int learner = kLearner) {
    std::vector<std::unique_ptr<TQuestion>> questions;
    std::string error;
    EXPECT_TRUE(ListQuestions(bank, learner, request, QuestionTypeTitles(), questions, error)) << error;
    std::vector<int> ids;
    for (const auto& question : questions) ids.push_back(question->QuestionID);
    return ids;
  }
  // Shares the fixture's bank, so papers and classes made through the store can be read back with
  // plain queries on bank.
  TSuiteStore store{bank};
};

// Questions 1 to 5 have subject 000001, and question 4 is a material for question 5. Question 6
// has another subject and appears only when the subject filter widens.
TEST_F(CompositionTest, FiltersJoinTheQuestionsWithAndWithoutHistory) {
  AddQuestion({.id = 1, .type = kSingleChoice});
  AddQuestion({.id = 2, .type = kSingleChoice});
  AddQuestion({.id = 3, .type = kSingleChoice});
  AddQuestion({.id = 4, .type = kReading, .flag = 0});
  AddQuestion({.id = 5, .type = kReading, .material = 4});
  AddQuestion({.id = 6, .type = kSingleChoice, .subject = "000002"});
  TQuestionHistoryStore history(bank, kLearner);
  // Gives question 1 this learner's history, with hardness 5 and no answer day.
  ASSERT_TRUE(history.SetHardness({1}, 5, kNeverAnswered));  // graded 很难, never answered
  ASSERT_TRUE(history.Write(2, TQuestionInfoRow{3, 2, 1.0, 45000}));
  // Only kOther grades question 3, so for kLearner it counts as a question without history.
  TQuestionHistoryStore(bank, kOther).SetHardness({3}, 5, kNeverAnswered);

  TListRequest request;
  request.subject = "000001";
  EXPECT_EQ(List(request), (std::vector<int>{1, 2, 3, 4, 5})) << "every row once, sorted by paper order";
  // Only the first and the last grade are chosen. Questions 3, 4 and 5 have no history of this
  // learner and fall in the first grade, and question 1 is in the last by its hardness of 5.
  // Question 2 has a history row but falls in a grade that is not chosen.
  request.filter.grades = {true, false, false, false, false, true};
  EXPECT_EQ(List(request), (std::vector<int>{1, 3, 4, 5})) << "未定 and 很难: question 1 from its history, 3 has none of this learner";
  request.filter = {};
  // TopLevel leaves out question 5, which sits under material 4, while Answerable below leaves out
  // material 4 itself.
  request.scope = TListScope::TopLevel;
  EXPECT_EQ(List(request), (std::vector<int>{1, 2, 3, 4}));
  request.scope = TListScope::Answerable;
  EXPECT_EQ(List(request), (std::vector<int>{1, 2, 3, 5}));
  request.scope = TListScope::All;
  // A day range of one day, kNeverAnswered, takes in question 1, whose history holds that day, and
  // the three questions with no history of this learner.
  request.filter.date_limit = true;
  request.filter.first_day = request.filter.last_day = kNeverAnswered;
  EXPECT_EQ(List(request), (std::vector<int>{1, 3, 4, 5})) << "the day 2011-01-01 includes every question without history";
  // Only question 2 has 45000 as its last day.
  request.filter.first_day = request.filter.last_day = 45000;
  EXPECT_EQ(List(request), (std::vector<int>{2}));
  request.filter = {};
  request.subject = "0000";
  // With include_below the code "0000" is a prefix, so it takes both subjects and all six
  // questions.
  request.include_below = true;
  EXPECT_EQ(List(request).size(), 6u);
  request.subject = "0000%";
  request.include_below = false;
  EXPECT_TRUE(List(request).empty()) << "a pattern character in a code matches only itself";
}

// Question 30 is the task's material, and item 31 is the given item of sub-type kOrderingGiven.
// Items 32 and 33 are the ones to answer.
TEST_F(CompositionTest, AnOrderingTaskIsAddedOnceWithoutItsGivenItems) {
  AddQuestion({.id = 30, .type = kOrdering, .flag = 0});
  AddQuestion({.id = 31, .type = kOrdering, .sub_type = kOrderingGiven, .material = 30, .number = 1});
  AddQuestion({.id = 32, .type = kOrdering, .material = 30, .number = 2});
  AddQuestion({.id = 33, .type = kOrdering, .material = 30, .number = 3});
  AddQuestion({.id = 40, .type = kReading, .flag = 0});
  AddQuestion({.id = 41, .type = kReading, .material = 40});
  const auto paper = store.CreatePaper(kLearner, "试卷1");
  ASSERT_TRUE(paper);
  // Adding one item puts its whole task on the paper, so adding item 32 next finds it there
  // already.
  EXPECT_EQ(store.AddQuestionToPaper(kLearner, *paper, true, true, 33), TAddResult::Added);
  EXPECT_EQ(store.AddQuestionToPaper(kLearner, *paper, true, true, 32), TAddResult::AlreadyThere) << "the task is already on the paper";
  // Adding material 40 puts its question 41 on the paper rather than the material row.
  EXPECT_EQ(store.AddQuestionToPaper(kLearner, *paper, true, false, 40), TAddResult::Added);
  EXPECT_EQ(store.AddQuestionToPaper(kLearner, *paper, true, true, 0), TAddResult::AlreadyThere) << "a heading adds nothing";
  auto rows = bank.Query("select QuestionID from SuiteQuestion where SuiteID = ? order by QuestionID", {Int(*paper)});
  std::vector<int> ids;
  for (rows->First(); !rows->Eof(); rows->Next()) ids.push_back(rows->AsInt("QuestionID"));
  EXPECT_EQ(ids, (std::vector<int>{32, 33, 41})) << "no given item, no material row";
  // The paper belongs to kLearner, so kOther's call fails before any row is written.
  EXPECT_EQ(store.AddQuestionToPaper(kOther, *paper, true, true, 41), TAddResult::Failed) << "only the learner's own paper";
}

TEST_F(CompositionTest, AddingToAPaperSaysWhichQuestionsWereLeftOutAndWhy) {
  for (int id : {1, 2, 3}) AddQuestion({.id = id});
  AddQuestion({.id = 40, .type = kReading, .flag = 0});  // a material without questions
  const auto paper = store.CreatePaper(kLearner, "试卷");
  ASSERT_TRUE(paper);
  // Question 3 is put on the paper first, so the batch below reports it as already there.
  ASSERT_EQ(store.AddQuestionToPaper(kLearner, *paper, true, true, 3), TAddResult::Added);
  std::string error;
  std::vector<TLeftOut> left_out;
  // A heading row (no stored question) is no question left out.
  const std::vector<TChosenQuestion> chosen = {{1, true}, {3, true}, {0, false}, {2, true}, {40, false}, {77, true}};
  // In this batch only 1 and 2 are added. The entry 3 is already on the paper, 40 has no
  // answerable questions and 77 is not in the bank. The heading 0 is neither added nor reported.
  const auto added = AddQuestionsToPaper(bank, kLearner, *paper, chosen, error, &left_out);
  ASSERT_TRUE(added) << error;
  EXPECT_EQ(*added, 2);
  // The caller passes the total of 7 itself, and each entry of left_out adds its reason after the
  // count of added questions.
  EXPECT_EQ(AdditionSummary(7, *added, left_out),
            "共 7 道题；2 道加入了试卷：第 3 题已在试卷中；第 40 题没有可作答的小题；第 77 题不在题库中");
  // With nothing left out the summary ends after the count of added questions.
  EXPECT_EQ(AdditionSummary(7, 6, {}), "共 7 道题；6 道加入了试卷");
}

// A statement that failed while a paper was composed once left a paper with questions missing.
TEST_F(CompositionTest, AFailedStatementWhileComposingLeavesNoPaper) {
  for (int id : {1, 2, 3}) AddQuestion({.id = id});
  // The trigger aborts any insert of question 2 into SuiteQuestion, so composing fails partway
  // after question 1 has been inserted.
  ASSERT_TRUE(bank.ExecSql("create trigger refuse_two before insert on SuiteQuestion when new.QuestionID = 2 "
                           "begin select raise(abort, 'disk I/O error'); end"));
  std::string error;
  const std::vector<TChosenQuestion> chosen = {{1, true}, {2, true}, {3, true}};
  // Composing is all or nothing: the error carries the trigger's message, and neither the new
  // Suite row nor question 1's row survives.
  EXPECT_FALSE(ComposePaper(bank, kLearner, "三道题", chosen, error));
  EXPECT_THAT(error, ::testing::HasSubstr("disk I/O error"));
  EXPECT_EQ(Count("select count(*) from Suite"), 0);
  EXPECT_EQ(Count("select count(*) from SuiteQuestion"), 0);
  const auto paper = store.CreatePaper(kLearner, "试卷");
  ASSERT_TRUE(paper);
  // Adding to an existing paper is rolled back in the same way, so question 1 is removed again.
  EXPECT_FALSE(AddQuestionsToPaper(bank, kLearner, *paper, chosen, error));
  EXPECT_EQ(Count("select count(*) from SuiteQuestion"), 0) << "the questions added before the failure are taken back";
  // A browse paper that holds question 2 also fails, and no paper 0 is left behind.
  EXPECT_FALSE(store.MakeBrowsePaper(kLearner, {{1, true}, {2, true}}));
  EXPECT_EQ(Count("select count(*) from Suite where SuiteID = 0"), 0);
}

TEST_F(CompositionTest, LearnersAreKeptApartInClassesAndBrowsePapers) {
  AddQuestion({.id = 1});
  AddQuestion({.id = 2});
  // Each learner has their own browse paper under SuiteID 0. Remaking kLearner's paper replaces
  // only his rows.
  ASSERT_TRUE(store.MakeBrowsePaper(kLearner, {{1, true}}));
  ASSERT_TRUE(store.MakeBrowsePaper(kOther, {{2, true}}));
  ASSERT_TRUE(store.MakeBrowsePaper(kLearner, {{2, true}}));
  // Count reads the query's first value, here the QuestionID, so 2 means kOther's browse paper
  // still holds question 2.
  EXPECT_EQ(Count("select QuestionID from SuiteQuestion where SuiteID = 0 and UserID = ?", {Int(kOther)}), 2)
      << "remaking one learner's browse paper leaves the other's";
  EXPECT_EQ(Count("select count(*) from Suite where SuiteID = 0"), 2);
  const auto mine = store.NewPaperClass(kLearner);
  const auto theirs = store.NewPaperClass(kOther);
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(*mine, *theirs);
  // Hand-made class numbers come from one counter shared by all learners, so kOther's class is
  // kFirstHandMadeClass + 1.
  EXPECT_EQ(*mine, kFirstHandMadeClass);
  // A year-and-term class gets its number as given and a title made from it, and the hand-made
  // counter does not move.
  ASSERT_TRUE(store.EnsureSuiteClass(kLearner, 201101));
  EXPECT_EQ(bank.QueryText("select Title from SuiteClass where ID = 201101"), "2011学年下学期");
  EXPECT_EQ(store.NextHandMadeClassID(), kFirstHandMadeClass + 2) << "an imported year-and-term class does not move the counter";
  const auto paper = store.CreatePaper(kOther, "theirs");
  ASSERT_TRUE(paper);
  // kLearner cannot delete kOther's class, so kOther's paper in it stays.
  store.DeleteClass(kLearner, *theirs);
  EXPECT_EQ(Count("select count(*) from Suite where SuiteID = ?", {Int(*paper)}), 1);
  // Deleting and renaming check who owns the paper, so both fail for a paper of kOther.
  EXPECT_FALSE(store.DeletePaper(kLearner, *paper));
  EXPECT_FALSE(store.RenamePaper(kLearner, *paper, "mine now"));
  TPaperTree tree;
  std::string error;
  // The tree holds only kLearner's classes and papers, and it leaves out the browse paper 0.
  ASSERT_TRUE(LoadPaperTree(bank, kLearner, tree, error)) << error;
  for (const auto& node : tree.classes) {
    EXPECT_NE(node.info.UserID, kOther);
    for (const auto& item : node.papers) EXPECT_NE(item.SuiteID, 0) << "paper 0 is never shown";
  }
}

// Two learners who imported papers of the same term share the class number 201101: deleting one
// learner's class once kept it because of the other's paper, and renumbering moved the other's class.
TEST_F(CompositionTest, AYearAndTermClassNumberSharedByLearnersIsDeletedAndRenumberedPerLearner) {
  // Both learners get rows for classes 201101 and 201200, each with its own sequence.
  for (int learner : {kLearner, kOther}) {
    ASSERT_TRUE(store.EnsureSuiteClass(learner, 201101));
    ASSERT_TRUE(store.EnsureSuiteClass(learner, 201200));
  }
  // Paper 1 of kLearner and paper 2 of kOther both sit in class 201101.
  AddPaper(1, kLearner, {}, true, 201101);
  AddPaper(2, kOther, {}, true, 201101);
  // Putting 201101 second renumbers only kLearner's rows, so his 201101 gets sequence 2 while
  // kOther's keeps 1.
  ASSERT_TRUE(store.RenumberClasses(kLearner, {201200, 201101}));
  EXPECT_EQ(Count("select Sequence from SuiteClass where ID = 201101 and UserID = ?", {Int(kLearner)}), 2);
  EXPECT_EQ(Count("select Sequence from SuiteClass where ID = 201101 and UserID = ?", {Int(kOther)}), 1) << "the other's order stays";
  // Deleting the class removes kLearner's paper 1 and his row for the class, while kOther's row
  // and paper 2 stay.
  EXPECT_TRUE(store.DeleteClass(kLearner, 201101));
  EXPECT_EQ(Count("select count(*) from SuiteClass where ID = 201101 and UserID = ?", {Int(kLearner)}), 0) << "his emptied class goes";
  EXPECT_EQ(Count("select count(*) from SuiteClass where ID = 201101 and UserID = ?", {Int(kOther)}), 1);
  EXPECT_EQ(Count("select count(*) from Suite where SuiteID = 2"), 1) << "the other's paper stays";
}

TEST_F(CompositionTest, ClassCommandsIgnoreBlankTitlesAndRenumberSiblings) {
  // A title made only of blanks adds no class, and the call returns no number.
  EXPECT_FALSE(store.AddClass(kLearner, "   "));
  const auto first = store.AddClass(kLearner, "第一类");
  const auto second = store.AddClass(kLearner, "第二类");
  ASSERT_TRUE(first && second);
  // Classes added one after another get consecutive numbers.
  EXPECT_EQ(*second, *first + 1);
  EXPECT_FALSE(store.RenameClass(kLearner, *first, ""));
  // Titles are stored as given, quotes and all.
  EXPECT_TRUE(store.RenameClass(kLearner, *first, "它's \"quoted\""));
  EXPECT_EQ(bank.QueryText("select Title from SuiteClass where ID = ?", {Int(*first)}), "它's \"quoted\"");
  // The order of the list sets each class's Sequence from 1 up.
  ASSERT_TRUE(store.RenumberClasses(kLearner, {*second, *first}));  // the first class moved down
  EXPECT_EQ(Count("select Sequence from SuiteClass where ID = ?", {Int(*first)}), 2);
  EXPECT_EQ(Count("select Sequence from SuiteClass where ID = ?", {Int(*second)}), 1);
  AddQuestion({.id = 1});
  // Two LinkWords rows belong to kLearner and one to kOther, all with Link_ID 1.
  ASSERT_TRUE(bank.ExecSql("insert into LinkWords (User_ID, Link_ID, Word_ID) values (?, 1, 10), (?, 1, 11), (?, 1, 10)",
                           {Int(kLearner), Int(kLearner), Int(kOther)}));
  EXPECT_EQ(store.RelationCount(kLearner, 1), 2);
  // Removing the relations for subject "0000" and those below it clears kLearner's two rows and
  // leaves kOther's.
  ASSERT_TRUE(store.RemoveSubjectRelations(kLearner, "0000", true));
  EXPECT_EQ(store.RelationCount(kLearner, 1), 0);
  EXPECT_EQ(store.RelationCount(kOther, 1), 1);
}

// The title box as the learner answers it: each answer in turn (cancel when none is left); what
// each box showed is kept.
class TTitleAnswers final : public IEngineDialogs {
 public:
  // Records one InputLine call: the caption, the prompt, the text proposed and the length limit.
  struct TAsked {
    std::string caption, prompt, text;
    int max_length = 0;
  };
  // The answers given to InputLine, in order; once they run out, the box counts as cancelled.
  std::vector<std::string> answers;
  std::vector<TAsked> asked;
  std::vector<std::string> messages;
  // Keeps each message text, such as the warning about a blank title.
  void Message(const std::string& text, const std::string&) override { messages.push_back(text); }
  bool Question(const std::string&, const std::string&, bool) override { return false; }
  std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
    ADD_FAILURE() << "a paper's title is asked in one line";
    return std::nullopt;
  }
  // Records every call, including the ones that end in cancel, so a test can count how often the
  // box was shown.
  std::optional<std::string> InputLine(const std::string& caption, const std::string& prompt, const std::string& text,
                                       int max_length) override {
    asked.push_back({caption, prompt, text, max_length});
    if (asked.size() > answers.size()) return std::nullopt;
    return answers[asked.size() - 1];
  }
  std::optional<int> Number(const std::string&, const std::string&, int, int, int) override { return std::nullopt; }
};

// The title of a new paper was asked in a multi-line box without the paper's number, without a
// limit, and blanks were taken.
TEST_F(CompositionTest, APapersTitleIsOneLineProposedWithItsNumberBoundedAndNeverBlank) {
  // With paper 7 in the bank, the proposed title ends in 8.
  AddPaper(7, kLearner, {}, true, 201101);
  TTitleAnswers dialogs;
  // The first answer is all blanks, so a warning is shown and the box is asked again. The second
  // answer is trimmed.
  dialogs.answers = {"   ", "  我的试卷  "};
  EXPECT_EQ(AskPaperTitle(dialogs, bank, "试卷语法  "), std::optional<std::string>("我的试卷"));
  ASSERT_EQ(dialogs.asked.size(), 2u);
  EXPECT_EQ(dialogs.asked[0].caption, "试卷名称");
  EXPECT_EQ(dialogs.asked[0].prompt, "请输入试卷名称：");
  // The default title is kept with its trailing blanks, and the number is added straight after
  // them.
  EXPECT_EQ(dialogs.asked[0].text, "试卷语法  8");
  EXPECT_EQ(dialogs.asked[0].max_length, 120);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{kBlankPaperTitle});

  TTitleAnswers cancelled;
  // With no answers the first box is cancelled, so no title is returned and no warning is shown.
  EXPECT_FALSE(AskPaperTitle(cancelled, bank, "试卷").has_value());
  EXPECT_TRUE(cancelled.messages.empty());

  TTitleAnswers longer;
  longer.answers = {std::string(300, 'x')};
  // A 300-character answer is cut to the 120 characters the box allows.
  EXPECT_EQ(AskPaperTitle(longer, bank, ""), std::optional<std::string>(std::string(120, 'x')));
}

// The source holds material 5, with identity {M}, and question 6, with identity {Q}, which points
// to it. Question 6 has one choice.
TEST_F(CompositionTest, ImportMatchesQuestionsByIdentityAndReplacesLowerVersions) {
  testing::TemporaryFolder other;
  TAdoChannel source;
  ASSERT_TRUE(source.CreateDatabase(other.File("paper.db")));
  ASSERT_TRUE(CreateTables(source, ExerciseDatabaseDefinition()));
  // Question 6 has one choice in the source, and it is rewritten below to test replacement.
  ASSERT_TRUE(source.ExecScript(
      "insert into Question (QuestionID, QuestionGUID, Version, QuestionType, QuestionSuiteFlag, MaterialID, QuestionSubject) values "
      "(5, '{M}', 1, 4, 0, 0, 'x'), (6, '{Q}', 1, 4, 1, 5, 'x');"
      "insert into Choice (QuestionID, ChoiceIndex, ChoiceContent, IsKey) values (6, 1, 'old', 1);"));
  AddQuestion({.id = 1});
  AddPaper(1, kLearner, {});
  std::string error;
  // The same import is run twice to show that the identities are matched and not copied again.
  ASSERT_TRUE(store.ImportQuestions(source, kLearner, 1, kKey, error)) << error;
  ASSERT_TRUE(store.ImportQuestions(source, kLearner, 1, kKey, error)) << error;
  // The bank ends up with its own question 1 and one copy each of the material and the question.
  EXPECT_EQ(Count("select count(*) from Question"), 3) << "one copy of each question";
  // The imported question points to the material's new local number, not to its number 5 in the
  // source.
  EXPECT_EQ(Count("select MaterialID from Question where QuestionGUID = '{Q}'"), Count("select QuestionID from Question where QuestionGUID = '{M}'"));
  EXPECT_EQ(bank.QueryText("select QuestionSubject from Question where QuestionGUID = '{Q}'"), kImportSubject);
  const int id = Count("select QuestionID from Question where QuestionGUID = '{Q}'");
  // A local change to the subject must survive the re-import below.
  ASSERT_TRUE(bank.ExecSql("update Question set QuestionSubject = '000001' where QuestionID = ?", {Int(id)}));
  // Version 2 in the source is higher than the version stored, so the next import replaces the
  // question's content.
  ASSERT_TRUE(source.ExecScript("update Question set Version = 2 where QuestionID = 6; update Choice set ChoiceContent = 'new';"));
  // The question keeps its local number and local subject, while its choices are replaced by the
  // new ones.
  ASSERT_TRUE(store.ImportQuestions(source, kLearner, 1, kKey, error)) << error;
  EXPECT_EQ(Count("select QuestionID from Question where QuestionGUID = '{Q}'"), id) << "the identity keeps its number";
  EXPECT_EQ(bank.QueryText("select QuestionSubject from Question where QuestionID = ?", {Int(id)}), "000001");
  EXPECT_EQ(bank.QueryText("select group_concat(ChoiceContent) from Choice where QuestionID = ?", {Int(id)}), "new");
}

TEST_F(CompositionTest, AListOfFiftyThousandQuestionsIsComplete) {
  // Makes 50000 questions of subject 000001, with history rows for user 7 on every other question
  // starting from 1. The list therefore has to join both kinds of rows.
  ASSERT_TRUE(bank.ExecScript(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000) "
      "insert into Question (QuestionID, QuestionType, QuestionSuiteFlag, MaterialID, QuestionSubject, QuestionOrder) "
      "select i, 3, 1, 0, '000001', i from n;"
      "with recursive n(i) as (select 1 union all select i + 2 from n where i < 50000) "
      "insert into QuestionInfo (UserID, QuestionID, AnswerCount, Hardness, Accuracy, LastDate) select 7, i, 1, 0, 1.0, 45000 from n;"));
  TListRequest request;
  // An empty subject taken with include_below matches every subject, so all 50000 questions must
  // come back.
  request.include_below = true;
  EXPECT_EQ(List(request).size(), 50000u);
}

}  // namespace
}  // namespace zidezo::exercises

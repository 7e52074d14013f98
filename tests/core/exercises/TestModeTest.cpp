/*
 * Drives the test mode (TNewTestStrategy) through the world the way the main window does. It
 * starts sample papers and answers them by digit keys, option bits, letter menus and memo edits.
 * It then hands in, marks written answers, reviews with the keys shown, and opens the modes that
 * stack over a test: help, dictionary search, table reader, origin view and the answering record.
 * TestMode builds on EngineFixture, which supplies world, screen, dialogs, host, learner and
 * paths. It sets a 400-pixel list before starting the world. Start passes a TFakeAudio so that
 * playback can be counted without a sound card. Answers to confirmations, choices and save paths
 * are queued on dialogs before the press that asks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../reciting/engine/EngineFixture.h"
#include "base/Clock.h"
#include "base/Text.h"
#include "exercises/bank/ExerciseBank.h"
#include "exercises/bank/SuiteStore.h"
#include "exercises/bank/Vocabulary.h"
#include "exercises/files/AnswerFile.h"
#include "exercises/session/NewTestStrategy.h"
#include "exercises/session/Scoring.h"
#include "exercises/session/TableTextStrategy.h"
#include "exercises/session/TestAudio.h"
#include "reciting/help/HelpStore.h"
#include "reciting/modes/LookupModes.h"
#include "reciting/modes/WordModes.h"
#include "reciting/help/HelpStrategy.h"
#include "learners/User.h"

namespace zidezo::testing {
namespace {

using namespace zidezo::exercises;

// The tests use F2 to mark a written answer right and F3 to mark it wrong after hand-in; F11 adds
// the current question to the current paper.
constexpr int kF2 = 0x71, kF3 = 0x72, kF11 = 0x7A;

// A sound card that only remembers what it was asked to play.
class TFakeAudio final : public ITestAudio {
 public:
  // Each stream is kept in played, and playing stays true until Stop. Tests clear playing by hand
  // to stand for a recording that has ended by itself.
  bool Play(const Bytes& stream) override {
    played.push_back(stream);
    playing = true;
    return true;
  }
  void Stop() override { playing = false; }
  bool Playing() const override { return playing; }
  std::vector<Bytes> played;
  bool playing = false;
};

// The ready learner of a new installation takes the sample bank's papers in a list 400 pixels
// high, measured in cells of 8 x 16 pixels; keys go through the world as the main window sends them.
class TestMode : public EngineFixture {
 protected:
  // The list height is set after the base setup and before StartWorld, so the first layout of any
  // test is already paged for 400 pixels.
  void SetUp() override {
    EngineFixture::SetUp();
    SetListHeight(400);
    StartWorld();
  }

  // current_paper is the paper that F11 adds questions to; 0 leaves it unset. When StartTest
  // fails, the last dialog message is printed as the reason.
  void Start(int paper, int current_paper = 0) {
    TTestStart start;
    start.bankFile = paths.ExerciseDatabase().string();
    start.source.kind = TSourceKind::Paper;
    start.source.id = paper;
    start.currentPaper = current_paper;
    ASSERT_TRUE(StartTest(*world, start, &audio)) << (dialogs.messages.empty() ? "" : dialogs.messages.back());
    ASSERT_NE(Test(), nullptr);
  }

  // Null whenever the top mode is not a test, for example help, search, a reader, or nothing at
  // all. Tests use this to tell which mode is on top.
  TNewTestStrategy* Test() { return dynamic_cast<TNewTestStrategy*>(world->TopMode()); }

  // Shows the page of the question's first row and selects that row.
  void Select(const TQuestion& question, TRowKind kind = TRowKind::Text) {
    // Rows are indexed per page, so the page has to be shown with GoTo before SelectRow takes the
    // row index. The default kind, Text, matches any row of the question, so it picks the
    // question's first row; any other kind picks the first row of that kind.
    const auto& pages = Test()->Pages();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      for (std::size_t r = 0; r < pages[p].rows.size(); ++r) {
        const TPageRow& row = pages[p].rows[r];
        if (row.question == &question && (row.kind == kind || kind == TRowKind::Text)) {
          Test()->GoTo(static_cast<int>(p), 0);
          Test()->SelectRow(static_cast<int>(r));
          return;
        }
      }
    }
    // Reached only when no page holds a row of the question; the test goes on but is marked
    // failed.
    ADD_FAILURE() << "question " << question.QuestionID << " has no row";
  }

  // index counts matching controls in order, taking those on the selected row first. For example,
  // Control(Option, 1) on a selected options row returns that row's second option.
  const TRowControl* Control(TRowControlKind kind, int index = 0) const {
    int seen = 0;
    for (const TRowControl& control : screen.rowControls) {
      if (control.kind == kind && control.row == SelectedRowOfTest() && seen++ == index) return &control;
    }
    for (const TRowControl& control : screen.rowControls) {
      if (control.kind == kind && seen++ == index) return &control;
    }
    return nullptr;
  }
  // Test() is not const, so the const helper casts this to reach it.
  int SelectedRowOfTest() const { return const_cast<TestMode*>(this)->Test()->SelectedRow(); }

  // Answers every question of the paper with its key; written answers get a text.
  void AnswerAllRight() {
    // Each question type is answered by its own route. Written questions get a memo edit on their
    // answer box. Multiple choices get one digit press per key bit. Letter and order tasks get a
    // click on their menu. Everything else gets the key's digit.
    for (TQuestion* question : Test()->Session().Answerable()) {
      Select(*question);
      if (question->Written()) {
        Select(*question, TRowKind::AnswerBox);
        const TRowControl* memo = nullptr;
        for (const TRowControl& control : screen.rowControls) {
          if (control.kind == TRowControlKind::Memo && control.row == Test()->SelectedRow()) memo = &control;
        }
        ASSERT_NE(memo, nullptr) << question->QuestionID;
        world->RowControlEdited(memo->name, "my answer");
      } else if (question->QuestionType == kMultiChoice) {
        // Bits 0 to 8 map to the keys '1' to '9'; for example, KeyIndex 6 (bits 1 and 2) presses
        // '2' and '3'.
        for (int bit = 0; bit < 9; ++bit) {
          if (question->KeyIndex & (1 << bit)) Press('1' + bit);
        }
      } else if (question->QuestionType == kInformationMatch || question->QuestionType == kOrdering) {
        // An ordering item with given order has nothing to choose, so it is left as it is.
        if (question->SubType == kOrderingGiven) continue;
        const TRowControlKind kind = question->QuestionType == kOrdering ? TRowControlKind::Order : TRowControlKind::Letter;
        const TRowControl* label = nullptr;
        for (const TRowControl& control : screen.rowControls) {
          // Only an enabled control on the selected row counts, and the last such control wins.
          if (control.kind == kind && control.row == Test()->SelectedRow() && control.enabled) label = &control;
        }
        ASSERT_NE(label, nullptr) << question->QuestionID;
        // The menu lists the letters the task offers; the key's item is chosen.
        const auto key = std::find(label->menu.begin(), label->menu.end(), OptionLetter(question->KeyIndex));
        ASSERT_NE(key, label->menu.end()) << question->QuestionID;
        // The click passes the menu index of the key's letter, not the letter itself.
        world->RowControlClicked(label->name, static_cast<int>(key - label->menu.begin()));
      } else {
        // For example, key 3 presses '3'. A single key press can only carry a key from 0 to 9.
        Press('0' + question->KeyIndex);
      }
    }
  }

  // The button row is the last row of the last page. Return there hands in while answering, and
  // starts the analysis once the paper is marked.
  void HandIn() {
    const auto& pages = Test()->Pages();
    Test()->GoTo(static_cast<int>(pages.size()) - 1, 0);
    Test()->SelectRow(static_cast<int>(pages.back().rows.size()) - 1);
    Press(vk::kReturn);
  }

  // Counts the answer sheets in the bank; a hand-in that is stored adds one.
  int Sheets() { return BankCount("select count(*) from AnswerSuite"); }
  // The sample bank's material holds tables or pictures: it is read in the table reader.
  void MarkAsTableMaterial(int material) {
    // Must run before Start, because the session reads Versatile when it loads the paper. Its own
    // channel writes the change straight to the bank file.
    TAdoChannel bank;
    std::string error;
    ASSERT_TRUE(OpenBank(bank, paths.ExerciseDatabase().string(), error)) << error;
    ASSERT_TRUE(bank.ExecSql("update Question set Versatile = 1 where QuestionID = ?", {Int(material)}));
  }
  // A figure read from the exercise bank.
  int BankCount(const std::string& sql, const SqlParams& params = {}) {
    // A fresh channel on each call sees what the test mode has written so far. -1 means the query
    // returned no value, for example when no row has that ID.
    TAdoChannel channel;
    std::string error;
    EXPECT_TRUE(OpenBank(channel, paths.ExerciseDatabase().string(), error)) << error;
    return static_cast<int>(channel.QueryInteger(sql, params).value_or(-1));
  }

  // Handed to StartTest by address, so it must outlive the test mode; being a fixture member, it
  // lives as long as the world it is used with.
  TFakeAudio audio;
};

TEST_F(TestMode, TheFirstPaperOpensWithItsTitleHeadingsNumeralsAndMaterialsWithoutNumbers) {
  Start(1);
  TNewTestStrategy& test = *Test();
  EXPECT_EQ(test.Title(), "习题");
  EXPECT_EQ(test.Layer(), 19);
  EXPECT_EQ(test.HelpTopic(), kTestModeTopic);
  ASSERT_GE(test.PageCount(), 2) << "a 400-pixel list does not hold the whole paper";
  // Cells take (column, row): column 1 of row 0 holds the paper title, padded with ten spaces.
  // Column 0 of row 1 holds the first section numeral, and column 1 holds that section's type
  // title.
  EXPECT_EQ(screen.Grid().Cells(1, 0), "示例试卷一：听力、词汇和阅读" + std::string(10, ' '));
  EXPECT_EQ(screen.Grid().Cells(0, 1), "一");
  EXPECT_EQ(screen.Grid().Cells(1, 1), QuestionTypeTitle(kListeningChoice));
  EXPECT_EQ(Status(screen::kShowState), "V");
  EXPECT_NE(Status(screen::kBookName).find("示例试卷一"), std::string::npos);
  // Every answerable question has a number in its header; materials show "*".
  std::set<std::string> headers;
  // Visits every page and gathers the header column, so each answerable question's HeadingNumber
  // must appear somewhere and materials must show "*".
  for (int page = 0; page < test.PageCount(); ++page) {
    test.GoTo(page, 0);
    for (int row = 0; row < screen.Grid().RowCount(); ++row) headers.insert(screen.Grid().Cells(0, row));
  }
  for (TQuestion* question : test.Session().Answerable()) EXPECT_TRUE(headers.count(std::to_string(question->HeadingNumber)));
  EXPECT_TRUE(headers.count("*"));
  const TRowControl* button = nullptr;
  // The header loop ends on the last page, so the row controls on screen are that page's controls,
  // button row included.
  for (const TRowControl& control : screen.rowControls) {
    if (control.name == "TestButton0") button = &control;
  }
  ASSERT_NE(button, nullptr) << "the last page ends with the hand-in button";
  EXPECT_EQ(button->text, "交卷对答案");
}

// Each paper answered with its keys, every written answer then marked right, scores 100; the
// digits, the multiple choice bits, the letter menus and the memos all reach the answers.
class EveryPaper : public TestMode, public ::testing::WithParamInterface<int> {};

// Runs for both sample papers. Hand-in must ask nothing, because every question was answered. F2
// then marks each written answer right, and the stored sheet's CorrectCount and Answer rows must
// match the question count.
TEST_P(EveryPaper, AnsweredByKeysAndMouseWithEveryWrittenAnswerMarkedRightScoresAHundred) {
  Start(GetParam());
  AnswerAllRight();
  EXPECT_TRUE(Test()->Session().UnansweredNumbers().empty());
  const std::size_t before = dialogs.messages.size();
  HandIn();
  EXPECT_EQ(dialogs.messages.size(), before) << "nothing unanswered: no question";
  TTestSession& session = Test()->Session();
  ASSERT_EQ(session.Mode(), TPageMode::Marked);
  ASSERT_GT(session.SheetID(), 0);
  for (TQuestion* question : session.Answerable()) {
    if (question->Written()) {
      EXPECT_EQ(question->JoinedAnswer(), "my answer");
      Select(*question);
      Press(kF2);
      EXPECT_EQ(Status(screen::kItemsOnScreen), "对");
    } else {
      EXPECT_TRUE(question->Right) << question->QuestionID;
    }
  }
  EXPECT_EQ(session.RightCount(), session.QuestionCount());
  EXPECT_EQ(Status(screen::kMemoryState), "100");
  EXPECT_EQ(BankCount("select CorrectCount from AnswerSuite where ID = ?", {Int(session.SheetID())}), session.QuestionCount());
  EXPECT_EQ(BankCount("select count(*) from Answer where SuiteID = ?", {Int(session.SheetID())}), session.QuestionCount());
  // The button row now offers the analysis, which lays the explanations out and drops the buttons.
  HandIn();
  EXPECT_EQ(session.Mode(), TPageMode::Analysis);
  bool explained = false;
  for (const TPage& page : Test()->Pages()) {
    for (const TPageRow& row : page.rows) {
      EXPECT_NE(row.kind, TRowKind::Buttons);
      explained = explained || row.kind == TRowKind::Explanation;
    }
  }
  EXPECT_TRUE(explained);
}

// Names the instances Paper1 and Paper2 after their parameter.
INSTANTIATE_TEST_SUITE_P(SampleBank, EveryPaper, ::testing::Values(1, 2), [](const auto& info) {
  return "Paper" + std::to_string(info.param);
});

TEST_F(TestMode, HandingInWithUnansweredQuestionsAsksWithTheirNumbersAndCancelStoresNothing) {
  Start(1);
  const std::vector<TQuestion*> answerable = Test()->Session().Answerable();
  ASSERT_GE(answerable.size(), 3u);
  // Only the first question is answered.
  Select(*answerable[0]);
  // Only the first question is answered, with its key, so after hand-in the sheet must hold
  // exactly one right answer.
  Press('0' + answerable[0]->KeyIndex);
  std::string numbers;
  // The prompt lists the heading numbers of every unanswered question, comma-separated, and then
  // their count. For example, with four answerable questions and only the first answered, it lists
  // the other three numbers and a count of 3.
  for (std::size_t i = 1; i < answerable.size(); ++i) numbers += (numbers.empty() ? "" : ",") + std::to_string(answerable[i]->HeadingNumber);
  const std::string prompt = "您还有" + numbers + "等共" + std::to_string(answerable.size() - 1) + "道题没有完成,是否继续？";
  const int sheets = Sheets();
  // false answers the prompt with Cancel: the mode stays Answering and no sheet is stored. The
  // following true lets the hand-in go through.
  dialogs.answers = {false};
  HandIn();
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.back(), prompt);
  EXPECT_EQ(Test()->Session().Mode(), TPageMode::Answering);
  EXPECT_EQ(Sheets(), sheets) << "Cancel records nothing";
  dialogs.answers = {true};
  HandIn();
  EXPECT_EQ(Test()->Session().Mode(), TPageMode::Marked);
  EXPECT_EQ(Sheets(), sheets + 1);
  EXPECT_EQ(Test()->Session().RightCount(), 1);
}

TEST_F(TestMode, AfterHandInTheKeysShowOnWrongAnswersAndFSpaceSAndVHideAndShowThem) {
  Start(1);
  TQuestion* choice = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->QuestionType == kSingleChoice && choice == nullptr) choice = question;
  }
  ASSERT_NE(choice, nullptr);
  Select(*choice);
  // The wrong option is 2 when the key is 1 and 1 otherwise, so it always differs from the key.
  const int wrong = choice->KeyIndex == 1 ? 2 : 1;
  Press('0' + wrong);
  Select(*choice, TRowKind::Options);
  // Option controls are numbered from 0, so option n is control n-1.
  EXPECT_TRUE(Control(TRowControlKind::Option, wrong - 1)->checked);
  for (const TRowControl& control : screen.rowControls) EXPECT_FALSE(control.correct) << "no key while answering";
  dialogs.answers = {true};
  HandIn();
  // Counts the correct marks on the choice's options row and requires each of them to be the key's
  // control.
  auto key_marks = [&] {
    Select(*choice, TRowKind::Options);
    int marks = 0;
    for (const TRowControl& control : screen.rowControls) {
      if (control.row == Test()->SelectedRow() && control.correct) {
        ++marks;
        EXPECT_EQ(control.name, TNewTestStrategy::ControlName("Choice", control.row, choice->KeyIndex - 1));
      }
    }
    return marks;
  };
  // The marks start shown. F hides them and Space toggles them. S shows them again, and V toggles
  // both the status flag and the marks.
  EXPECT_EQ(key_marks(), 1) << "the display flag starts set";
  Press('F');
  EXPECT_EQ(key_marks(), 0);
  Press(vk::kSpace);
  EXPECT_EQ(key_marks(), 1);
  Press(vk::kSpace);
  EXPECT_EQ(key_marks(), 0);
  Press('S');
  EXPECT_EQ(key_marks(), 1);
  Press('V');
  EXPECT_EQ(Status(screen::kShowState), "");
  EXPECT_EQ(key_marks(), 0);
  Press('V');
  EXPECT_EQ(Status(screen::kShowState), "V");
  EXPECT_EQ(key_marks(), 1);
  // Options cannot change any more.
  Press('0' + choice->KeyIndex);
  EXPECT_EQ(choice->AnswerKey, wrong);
}

// After hand-in the result showed only the right options, and those of a multiple choice not at
// all; the learner's wrong choice carries a mark of its own now.
TEST_F(TestMode, AfterHandInTheChosenWrongOptionAndEveryRightOptionAreMarked) {
  Start(1);
  TQuestion* single = nullptr;
  TQuestion* multi = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->QuestionType == kSingleChoice && single == nullptr) single = question;
    if (question->QuestionType == kMultiChoice) multi = question;
  }
  ASSERT_NE(single, nullptr);
  ASSERT_NE(multi, nullptr);
  const int wrong = single->KeyIndex == 1 ? 2 : 1;
  // Answers go straight through the session here, so the marks depend only on the hand-in, not on
  // any key handling.
  Test()->Session().ChooseOption(*single, wrong);
  int key_bits = 0;
  for (int bit = 0; bit < 9; ++bit) {
    if (multi->KeyIndex & (1 << bit)) {
      Test()->Session().ChooseOption(*multi, bit + 1);
      ++key_bits;
    }
  }
  dialogs.answers = {true};
  HandIn();
  Select(*single, TRowKind::Options);
  // The learner's wrong option carries only the wrong mark, and the key carries only the correct
  // mark.
  EXPECT_TRUE(Control(TRowControlKind::Option, wrong - 1)->wrong);
  EXPECT_FALSE(Control(TRowControlKind::Option, wrong - 1)->correct);
  EXPECT_TRUE(Control(TRowControlKind::Option, single->KeyIndex - 1)->correct);
  EXPECT_FALSE(Control(TRowControlKind::Option, single->KeyIndex - 1)->wrong);
  Select(*multi, TRowKind::Options);
  // Every MultiOption control on screen is counted. A fully right multiple choice must show one
  // correct mark per key bit and no wrong mark.
  int right_marks = 0, wrong_marks = 0;
  for (const TRowControl& control : screen.rowControls) {
    if (control.kind != TRowControlKind::MultiOption) continue;
    right_marks += control.correct ? 1 : 0;
    wrong_marks += control.wrong ? 1 : 0;
  }
  EXPECT_EQ(right_marks, key_bits) << "an entirely right multiple choice shows its right options too";
  EXPECT_EQ(wrong_marks, 0);
}

TEST_F(TestMode, AMultipleChoiceIsRightOnlyWithExactlyItsBitsAndUncheckingClearsABit) {
  Start(1);
  TQuestion* multi = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->QuestionType == kMultiChoice) multi = question;
  }
  ASSERT_NE(multi, nullptr);
  Select(*multi);
  for (int bit = 0; bit < 9; ++bit) {
    if (multi->KeyIndex & (1 << bit)) Press('1' + bit);
  }
  int extra = 0;
  while (multi->KeyIndex & (1 << extra)) ++extra;
  Press('1' + extra);
  EXPECT_EQ(multi->AnswerKey, multi->KeyIndex | (1 << extra));
  Select(*multi, TRowKind::Options);
  // Clicking a checked option clears its bit, which brings AnswerKey back to exactly the key.
  world->RowControlClicked(TNewTestStrategy::ControlName("Choice", Test()->SelectedRow(), extra), 0);
  EXPECT_EQ(multi->AnswerKey, multi->KeyIndex);
  dialogs.answers = {true};
  HandIn();
  EXPECT_TRUE(multi->Right);
}

TEST_F(TestMode, SelfMarkingTwiceCountsOnceAndWrongTakesItBack) {
  Start(2);
  TQuestion* written = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->Written() && written == nullptr) written = question;
  }
  ASSERT_NE(written, nullptr);
  // F2 before hand-in must change nothing, because there is no mark to give yet.
  Press(kF2);  // answering: nothing to mark
  dialogs.answers = {true};
  HandIn();
  const int sheet = Test()->Session().SheetID();
  const int right = Test()->Session().RightCount();
  Select(*written);
  // The second F2 on the same answer adds nothing. Both the session and the stored CorrectCount
  // rise by exactly one.
  Press(kF2);
  Press(kF2);
  EXPECT_EQ(Test()->Session().RightCount(), right + 1);
  EXPECT_EQ(BankCount("select CorrectCount from AnswerSuite where ID = ?", {Int(sheet)}), right + 1);
  EXPECT_EQ(screen.Grid().CellProperty(0, Test()->SelectedRow()).BackgroundColour(), 0x00A000u) << "the header turns right";
  // F3 takes the right mark back in the session and in the bank. A second F3 cannot drop
  // RightCount below the count before marking.
  Press(kF3);
  EXPECT_EQ(Status(screen::kItemsOnScreen), "错");
  EXPECT_EQ(Test()->Session().RightCount(), right);
  EXPECT_EQ(BankCount("select CorrectCount from AnswerSuite where ID = ?", {Int(sheet)}), right);
  Press(kF3);
  EXPECT_EQ(Test()->Session().RightCount(), right) << "never below what was right";
}

TEST_F(TestMode, CtrlDigitsGradeTheQuestionAndTheStatusShowsTheStoredGrade) {
  Start(1);
  TQuestion* question = Test()->Session().Answerable().front();
  Select(*question);
  // Ctrl+digit stores the digit as Hardness for this learner and question; it chooses no option.
  Press('3', vk::kModifierCtrl);
  EXPECT_EQ(BankCount("select Hardness from QuestionInfo where UserID = ? and QuestionID = ?",
                      {Int(learner->Number()), Int(question->QuestionID)}),
            3);
  EXPECT_EQ(Status(screen::kMemoryScore), HardnessTitle(3));
  EXPECT_EQ(question->AnswerKey, 0) << "Ctrl+3 chooses no option";
  // Ctrl+6 is outside the grades and is ignored, so the status keeps the stored grade 3.
  Press('6', vk::kModifierCtrl);
  EXPECT_EQ(Status(screen::kMemoryScore), HardnessTitle(3)) << "grades end at 5";
}

TEST_F(TestMode, EscWithAnswersNotHandedInAsksAndCancelKeepsTheTest) {
  // The opened book is the mode under the test, so leaving the test brings ModeCount back to 1.
  TUserBook& book = MakeBook("书", 5);
  Open(book);
  Start(1);
  Press(vk::kEscape);
  EXPECT_EQ(world->ModeCount(), 1) << "no answers: Esc leaves at once";
  Start(1);
  Select(*Test()->Session().Answerable().front());
  Press('1');
  // With an answer given and not handed in, Esc asks first; false keeps the test. MayCloseAll asks
  // the same question.
  dialogs.answers = {false};
  Press(vk::kEscape);
  ASSERT_NE(Test(), nullptr);
  EXPECT_EQ(dialogs.messages.back(), TNewTestStrategy::kLeaveQuestion);
  dialogs.answers = {false};
  EXPECT_FALSE(world->MayCloseAll()) << "switching the learner or closing the program asks too";
  dialogs.answers = {true};
  Press(vk::kEscape);
  EXPECT_EQ(Test(), nullptr);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_TRUE(screen.rowControls.empty()) << "the book's list has no test controls";
}

// Regression: reopening the book under a test closed the modes above the test before the test
// refused, and the world was left without them.
TEST_F(TestMode, ReopeningTheBookUnderARefusingTestClosedModesFirstFaultChangesNothing) {
  TUserBook& book = MakeBook("书", 5);
  Open(book);
  Start(1);
  Select(*Test()->Session().Answerable().front());
  Press('1');
  // F1 opens the manual over the test, giving book, test and manual, so three modes.
  Press(vk::kF1);  // the manual over the test
  ASSERT_EQ(world->ModeCount(), 3);
  TQueueStrategy* manual = world->TopMode();
  dialogs.answers = {false};
  // OpenBook must ask the test before it closes anything above it. A refusal leaves all three
  // modes in place, with the manual still on top, and the book is not opened again.
  EXPECT_FALSE(world->OpenBook(book));
  EXPECT_EQ(dialogs.messages.back(), TNewTestStrategy::kLeaveQuestion);
  EXPECT_EQ(world->ModeCount(), 3);
  EXPECT_EQ(world->TopMode(), manual);
  EXPECT_NE(dynamic_cast<TNewTestStrategy*>(world->ModeAt(1)), nullptr);
  EXPECT_EQ(book.OpenCount(), 1);
}

TEST_F(TestMode, APaperWithoutQuestionsOpensItsHelpPage) {
  TAdoChannel bank;
  std::string error;
  ASSERT_TRUE(OpenBank(bank, paths.ExerciseDatabase().string(), error)) << error;
  // A paper created for the learner has no questions. StartTest still opens the test and puts the
  // help page for empty papers over it.
  const auto paper = TSuiteStore(bank).CreatePaper(learner->Number(), "空试卷");
  ASSERT_TRUE(paper);
  bank.Close();
  TTestStart start;
  start.bankFile = paths.ExerciseDatabase().string();
  start.source.id = *paper;
  ASSERT_TRUE(StartTest(*world, start, &audio));
  auto* help = dynamic_cast<THelpStrategy*>(world->TopMode());
  ASSERT_NE(help, nullptr);
  ASSERT_NE(help->ShownTopic(), nullptr);
  EXPECT_EQ(help->ShownTopic()->code, kEmptyPaperTopic);
  // Esc leaves the help page and returns to the test underneath, which has no pages.
  Press(vk::kEscape);
  ASSERT_NE(Test(), nullptr);
  EXPECT_EQ(Test()->PageCount(), 0);
}

TEST_F(TestMode, TheTopicsOfTheTestModesAndTheirTipsAreInTheManual) {
  THelpStore store(center->Channel(), center->Keys().help);
  // Each topic code must load a non-empty page from the help store.
  for (const char* code : {kTestModeTopic, kEmptyPaperTopic, kTableTextTopic}) {
    const auto document = store.LoadContent(code);
    EXPECT_TRUE(document && !document->empty()) << code;
  }
  std::set<int> keys;
  for (const TTip& tip : learner->TipsOfLayer(kTestLayer, nullptr)) keys.insert(tip.key);
  // The tips of the test layer must cover each of these key codes.
  for (int key : {32, 83, 70, 86, 87, 113, 114, 72, 84, 122}) EXPECT_TRUE(keys.count(key)) << key;
}

TEST_F(TestMode, ListeningAudioPlaysStopsAndReplaysAndPlaysOnceOnlyWhileAnsweringInAnExam) {
  Start(1);
  TQuestion* listening = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->QuestionType == kListeningChoice && listening == nullptr) listening = question;
  }
  ASSERT_NE(listening, nullptr);
  // Without any stored recording there is nothing to play, so the test is skipped.
  if (BankCount("select count(*) from Material where length(Mp3) > 0") == 0) GTEST_SKIP() << "no speech engine";
  Select(*listening);
  // W plays the question's recording. W while playing stops it, and W after that plays it again.
  Press('W');
  ASSERT_EQ(audio.played.size(), 1u);
  EXPECT_TRUE(audio.playing);
  Press('W');
  EXPECT_FALSE(audio.playing) << "W again stops";
  Press('W');
  EXPECT_EQ(audio.played.size(), 2u) << "and then replays";
  // In examination mode, a recording is played once per answering pass. playing is cleared by hand
  // each time, so a refused play cannot be mistaken for one that is still running.
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kExaminationMode, 1));
  audio.playing = false;
  Press('W');
  EXPECT_EQ(audio.played.size(), 3u);
  audio.playing = false;
  Press('W');
  EXPECT_EQ(audio.played.size(), 3u) << "an exam plays each recording once";
  dialogs.answers = {true};
  HandIn();
  Select(*listening);
  // After hand-in the review may play the recording again, even in examination mode.
  Press('W');
  EXPECT_EQ(audio.played.size(), 4u) << "the review listens again";
}

TEST_F(TestMode, CtrlFSearchesTheDictionaryOverATest) {
  Start(1);
  // The queued find request answers the search dialog that Ctrl+F opens, so the search mode stacks
  // over the test.
  dialogs.finds.push_back(TFindRequest{"go*", true, false});
  Press('F', vk::kModifierCtrl);
  ASSERT_NE(dynamic_cast<TSearchStrategy*>(world->TopMode()), nullptr);
  EXPECT_EQ(world->ModeCount(), 2);
  Press(vk::kEscape);
  EXPECT_NE(Test(), nullptr) << "back in the test";
}

TEST_F(TestMode, TheAnsweringRecordOpensOverTheReviewAndF11AddsToTheCurrentPaper) {
  TAdoChannel bank;
  std::string error;
  ASSERT_TRUE(OpenBank(bank, paths.ExerciseDatabase().string(), error)) << error;
  const auto mine = TSuiteStore(bank).CreatePaper(learner->Number(), "我的试卷");
  ASSERT_TRUE(mine);
  // The created paper is the current paper, so F11 adds the selected question to it. The channel
  // kept open here then sees one SuiteQuestion row.
  Start(1, *mine);
  TQuestion* question = Test()->Session().Answerable().front();
  Select(*question);
  Press('0' + question->KeyIndex);
  Press(kF11);
  EXPECT_EQ(bank.QueryInteger("select count(*) from SuiteQuestion where SuiteID = ?", {Int(*mine)}).value_or(0), 1);
  dialogs.answers = {true};
  HandIn();
  Select(*Test()->Session().Answerable().front());
  // H in the review opens the answering record as a second test mode over the first. It holds the
  // one question answered, marked right, and its text ends with the date of the sheet.
  Press('H');
  TNewTestStrategy* record = Test();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Title(), "纪录");
  EXPECT_EQ(record->Session().Title(), "做题纪录");
  ASSERT_EQ(record->Session().Answerable().size(), 1u);
  EXPECT_TRUE(record->Session().Answerable().front()->Right);
  const double finished = bank.QueryFloat("select max(FinishDate) from AnswerSuite").value_or(0);
  EXPECT_TRUE(record->Session().Answerable().front()->Text.ends_with("(" + DateText(finished) + ")"))
      << "each answer in the record carries the date of its sheet";
  EXPECT_EQ(world->ModeCount(), 2);
  const std::size_t asked = dialogs.messages.size();
  // The record has nothing to hand in, so Esc leaves it without a question and returns to the
  // single test mode.
  Press(vk::kEscape);
  EXPECT_EQ(dialogs.messages.size(), asked) << "the record leaves without a question";
  EXPECT_EQ(world->ModeCount(), 1);
}

TEST_F(TestMode, ANewSizeLaysThePagesOutAgainAndKeepsTheCurrentQuestionInView) {
  Start(1);
  TNewTestStrategy& test = *Test();
  TQuestion* last = test.Session().Answerable().back();
  Select(*last);
  const int pages = test.PageCount();
  TPageGeometry narrow = test.PageGeometry();
  narrow.width /= 2;
  narrow.page_height /= 2;
  // Halving the width and the page height lays the pages out again into more pages. GoTo on the
  // current page redraws it, and the selected row must still be a row of the question that was
  // current before.
  test.ApplyGeometry(narrow);
  test.GoTo(test.Page(), 0);
  EXPECT_GT(test.PageCount(), pages);
  EXPECT_EQ(test.CurrentQuestion(), last);
  const TPageRow& row = test.Pages()[test.Page()].rows[test.SelectedRow()];
  EXPECT_EQ(row.question, last);
  EXPECT_EQ(screen.Grid().Row(), test.SelectedRow());
}

TEST_F(TestMode, AStartedTestReplacesTheTestOnTop) {
  TUserBook& book = MakeBook("书", 5);
  Open(book);
  Start(1);
  // A second Start replaces the test on top instead of stacking: the book and one test remain.
  Start(2);
  EXPECT_EQ(world->ModeCount(), 2);
  EXPECT_EQ(Test()->Session().Title(), "示例试卷二：写作、翻译和综合");
}

TEST_F(TestMode, AFileThatIsNotABankIsRefusedWithItsMessage) {
  TTestStart start;
  // The configuration database is a valid file but not an exercise bank. It is refused with the
  // message, and no mode is pushed.
  start.bankFile = paths.ConfigDatabase().string();
  EXPECT_FALSE(StartTest(*world, start, &audio));
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_NE(dialogs.messages.back().find(kNotABankMessage), std::string::npos);
  EXPECT_EQ(world->ModeCount(), 0);
}

TEST_F(TestMode, TAtAMaterialWithTablesOpensTheTableReaderWhichEscLeaves) {
  // Material 7 is flagged before Start, so its row shows the notice telling the learner to press T
  // instead of the text.
  MarkAsTableMaterial(7);
  Start(1);
  TQuestion* reading = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->MaterialID == 7 && reading == nullptr) reading = question;
  }
  ASSERT_NE(reading, nullptr);
  const TQuestion* material = nullptr;
  for (const auto& question : Test()->Session().Questions()) {
    if (question->QuestionID == 7) material = question.get();
  }
  ASSERT_NE(material, nullptr);
  bool notice = false;
  for (const TPage& page : Test()->Pages()) {
    for (const TPageRow& row : page.rows) notice = notice || (row.question == material && row.text == "因为包含表格或图片,请按T键阅读材料。");
  }
  EXPECT_TRUE(notice);
  Select(*reading);
  Press('T');
  auto* reader = dynamic_cast<TTableTextStrategy*>(world->TopMode());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Title(), "原译");
  const TScreenElement& view = *screen.Find(screen::Element(screen::kReading));
  EXPECT_TRUE(view.visible);
  // The sample material is rich text: its formatting shows in Tahoma 12; plain tables keep their spaces.
  EXPECT_EQ(view.text.rfind("<div style=\"font-family:Tahoma; font-size:12pt\">", 0), 0u) << view.text;
  EXPECT_NE(view.text.find("font-weight:bold"), std::string::npos);
  EXPECT_EQ(TTableTextStrategy(*world, "A   B\r\n1   2").Document(),
            "<pre style=\"font-family:Tahoma; font-size:12pt; white-space:pre-wrap\">A   B\n1   2</pre>");
  // While the reader is on top the test's row controls are removed; after Esc they come back and
  // the reading view is hidden.
  EXPECT_TRUE(screen.rowControls.empty());
  Press(vk::kEscape);
  ASSERT_NE(Test(), nullptr);
  EXPECT_FALSE(screen.Find(screen::Element(screen::kReading))->visible);
  EXPECT_FALSE(screen.rowControls.empty());
}

TEST_F(TestMode, TheTableReaderLooksWordsUpAsEveryReadingViewDoes) {
  MarkAsTableMaterial(7);
  Start(1);
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (question->MaterialID == 7) {
      Select(*question);
      break;
    }
  }
  Press('T');
  ASSERT_NE(dynamic_cast<TTableTextStrategy*>(world->TopMode()), nullptr);
  struct TPress {
    const char* what;
    bool speak_on_click, examination;
    TReadingMouse mouse;
    std::string spoken, looked_up;  // empty: none
    int closed;                     // pop-ups closed by the press
  };
  // The rows follow their own descriptions. A left press speaks the word only with 点读 set, and
  // either way closes one pop-up. A right press looks up the trimmed selection, or else the word
  // under the mouse. Examination mode and a blank word do nothing.
  const TPress presses[] = {
      {"a left press speaks the word with 点读", true, false, {false, "library", ""}, "library", "", 1},
      {"without 点读 it only closes the pop-up", false, false, {false, "library", ""}, "", "", 1},
      {"a right press looks up the selection", true, false, {true, "library", " city library "}, "", "city library", 0},
      {"else the word under the mouse", true, false, {true, "adult", ""}, "", "adult", 0},
      {"nothing in an examination", true, true, {true, "adult", ""}, "", "", 0},
      {"nor on no word", true, false, {true, " ", ""}, "", "", 0},
  };
  for (const TPress& press : presses) {
    SCOPED_TRACE(press.what);
    ASSERT_TRUE(learner->Config().SetKey(UserKey::kSpeakOnClick, press.speak_on_click ? 1 : 0));
    ASSERT_TRUE(learner->Config().SetKey(UserKey::kExaminationMode, press.examination ? 1 : 0));
    // Counts are taken before each press, so each row is checked only for what its own press
    // added.
    const std::size_t spoken = host.pronounced.size(), popups = host.popups.size();
    const int closed = host.popups_closed;
    world->ReadingMouse(press.mouse);
    EXPECT_EQ(host.pronounced.size(), spoken + (press.spoken.empty() ? 0 : 1));
    if (!press.spoken.empty() && !host.pronounced.empty()) {
      EXPECT_EQ(host.pronounced.back(), press.spoken);
    }
    EXPECT_EQ(host.popups.size(), popups + (press.looked_up.empty() ? 0 : 1));
    if (!press.looked_up.empty() && !host.popups.empty()) {
      EXPECT_EQ(host.popups.back().text, press.looked_up);
    }
    EXPECT_EQ(host.popups_closed, closed + press.closed);
  }
}

TEST_F(TestMode, YShowsTheExplanationOfAQuestionOrTheTextOfAMaterialAndNothingForAHeading) {
  Start(1);
  TQuestion* explained = nullptr;
  for (TQuestion* question : Test()->Session().Answerable()) {
    if (!question->Explain.empty() && explained == nullptr) explained = question;
  }
  ASSERT_NE(explained, nullptr);
  const TQuestion* material = nullptr;
  for (const auto& question : Test()->Session().Questions()) {
    if (question->QuestionID == 7) material = question.get();
  }
  ASSERT_NE(material, nullptr);
  // Presses Y, reads the reading view and leaves with Esc. When no origin mode opened, it returns
  // an empty string and presses nothing.
  const auto origin = [&]() -> std::string {
    Press('Y');
    auto* shown = dynamic_cast<TOriginStrategy*>(world->TopMode());
    if (shown == nullptr) return {};
    const std::string text = screen.Find(screen::Element(screen::kReading))->text;
    Press(vk::kEscape);
    EXPECT_NE(Test(), nullptr) << "Esc returns to the test";
    return text;
  };
  Select(*explained);
  const std::string explanation = origin();
  // The explanation is shown HTML-escaped, with CR removed, so it is searched for in that form.
  EXPECT_NE(explanation.find(EscapeHtml(ReplaceAll(explained->Explain, "\r", ""))), std::string::npos) << explanation;
  Select(*material);
  const std::string text = origin();
  EXPECT_EQ(text.rfind("<div style=\"font-family:Tahoma\">", 0), 0u) << text;
  EXPECT_NE(text.find("<span style=\"font-weight:bold;font-size:14pt;\">City Library</span>"), std::string::npos);
  Test()->GoTo(0, 0);
  // Row 1 of the first page is a section heading; Y there opens nothing, so one mode remains.
  Test()->SelectRow(1);  // the first section heading
  EXPECT_EQ(origin(), "");
  EXPECT_EQ(world->ModeCount(), 1);
  // A material of tables and pictures opens in the table reader.
  for (const auto& question : Test()->Session().Questions()) {
    // The flag is set on the loaded question in memory, so Y now sends the material to the table
    // reader without reloading the paper.
    if (question->QuestionID == 7) question->Versatile = 1;
  }
  Select(*material);
  Press('Y');
  EXPECT_NE(dynamic_cast<TTableTextStrategy*>(world->TopMode()), nullptr);
}

TEST_F(TestMode, ARichTextMaterialShowsInAPaneOverItsRowsWithItsFormattingAndItsPlainTextInTheCell) {
  Start(1);
  const TQuestion* material = nullptr;
  for (const auto& question : Test()->Session().Questions()) {
    if (question->QuestionID == 7) material = question.get();
  }
  ASSERT_NE(material, nullptr);
  ASSERT_EQ(material->Text.rfind("{\\rtf1", 0), 0u) << "the sample's reading material is rich text";
  Select(*material);
  const int row = Test()->SelectedRow();
  const TRowControl* pane = nullptr;
  for (const TRowControl& control : screen.rowControls) {
    if (control.kind == TRowControlKind::RichText && control.row == row) pane = &control;
  }
  ASSERT_NE(pane, nullptr);
  // The pane is named after its row and is disabled, so it shows the formatting but takes no
  // input.
  EXPECT_EQ(pane->name, TNewTestStrategy::ControlName("RichEdit", row));
  EXPECT_FALSE(pane->enabled);
  EXPECT_NE(pane->text.find("<span style=\"font-weight:bold;font-size:14pt;\">City Library</span>"), std::string::npos) << pane->text;
  // A material longer than the room left goes on over the next page, a paragraph at a time.
  std::string whole;
  // A long material goes on over the next pages, so its HTML is joined across every row that
  // belongs to it before the formatting is searched.
  for (const TPage& page : Test()->Pages()) {
    for (const TPageRow& shown : page.rows) {
      if (shown.question == material) whole += shown.html;
    }
  }
  for (const char* shown : {"color:#c00000", "font-style:italic", "text-decoration:underline;color:#0000a0"}) {
    EXPECT_NE(whole.find(shown), std::string::npos) << shown << " in " << whole;
  }
  // The grid cell keeps the plain text of the material, and its header shows "*" like any
  // material.
  EXPECT_EQ(screen.Grid().Cells(1, row).rfind("City Library\nThe city library opens at nine in the morning", 0), 0u)
      << screen.Grid().Cells(1, row);
  EXPECT_EQ(screen.Grid().Cells(0, row), "*");
  // The questions on the material are answered as ever, and the pane stays after hand-in.
  AnswerAllRight();
  dialogs.answers = {true};
  HandIn();
  Select(*material);
  EXPECT_TRUE(std::any_of(screen.rowControls.begin(), screen.rowControls.end(),
                          [](const TRowControl& control) { return control.kind == TRowControlKind::RichText; }));
}

TEST_F(TestMode, OutputAnswersExportsTheSheetAsAnAnswerFileOnceTheLearnerHasANameAndNumber) {
  Start(1);
  AnswerAllRight();
  dialogs.answers = {true};
  HandIn();
  // The export button sits on the last page of the marked paper.
  Test()->GoTo(static_cast<int>(Test()->Pages().size()) - 1, 0);
  const auto button = std::find_if(screen.rowControls.begin(), screen.rowControls.end(),
                                   [](const TRowControl& control) { return control.name == "BtnExport0"; });
  ASSERT_NE(button, screen.rowControls.end());
  EXPECT_EQ(button->text, "输出答案");
  EXPECT_TRUE(button->enabled);

  TUserFields fields = world->User().Fields();
  // Without a learner number the export stops with the missing-name message.
  fields.learner_number = "";
  ASSERT_TRUE(world->User().Save(fields));
  world->RowControlClicked("BtnExport0", 0);
  EXPECT_EQ(dialogs.messages.back(), kMissingNameMessage);

  fields.learner_number = "2026001";
  ASSERT_TRUE(world->User().Save(fields));
  // With no choice queued, the way dialog is cancelled, and its caption is the last message.
  world->RowControlClicked("BtnExport0", 0);  // no way chosen: cancelled
  EXPECT_EQ(dialogs.messages.back(), TNewTestStrategy::kOutputWayCaption);
  // "发送" hands the sheet to the program's mail windows; without them it says so.
  dialogs.choices = {1};
  world->RowControlClicked("BtnExport0", 0);
  EXPECT_EQ(dialogs.messages.back(), "此功能尚未提供");
  const size_t said = dialogs.messages.size();
  host.mail = true;
  dialogs.choices = {1};
  world->RowControlClicked("BtnExport0", 0);
  EXPECT_EQ(dialogs.messages.size(), said + 1) << "only the way was asked";
  // host.mailed_sheets holds the sheet ID once for each 发送 choice: the one without mail windows
  // and the one with them.
  EXPECT_EQ(host.mailed_sheets, (std::vector<int>{Test()->Session().SheetID(), Test()->Session().SheetID()}));

  const std::filesystem::path file = paths.root / "答案.ans";
  // The file already exists. Choice 0 with the queued save path writes over it, and the proposed
  // name is built from the paper title and the learner's real name.
  WriteFile(file, "an older export");
  dialogs.choices = {0};
  dialogs.save_paths = {file};
  world->RowControlClicked("BtnExport0", 0);
  EXPECT_EQ(dialogs.messages.back(), "导出成功！");
  EXPECT_EQ(dialogs.proposed_names.back(), "示例试卷一：听力、词汇和阅读答题信息(" + fields.real_name + ").ans");
  std::string error;
  // The written file must parse as an answer file carrying the learner number and one answer per
  // answerable question.
  const auto read = ParseAnswerFile(ReadFile(file), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->studentNumber, "2026001");
  EXPECT_EQ(read->answers.size(), Test()->Session().Answerable().size());
}

}  // namespace
}  // namespace zidezo::testing

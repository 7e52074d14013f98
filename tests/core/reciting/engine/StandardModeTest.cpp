/*
 * Checks the standard reciting mode on word books made by MakeBook: grading keys and their
 * colours, when given states are stored, K passes, the lock book, Ctrl+Z, M's cycling of book
 * modes, the reveal keys, delete, answer layout, sentence books, notebook lists and printing. Each
 * test makes its own book, opens it, presses keys, and then reads the grid rows, status panel and
 * Zidezo records. Given states stay only on screen until a row is stored by Enter, K,
 * drop-on-highlighter or the page being dropped, and the tests check the rounds and counters
 * stored at each step.
 */
#include "EngineFixture.h"
#include "reciting/modes/SentenceStrategy.h"

namespace zidezo::testing {
namespace {

using Standard = EngineFixture;

// The memory state shows GradeValue(2) followed by GradeValue(1) in parentheses. The score starts
// with "0->".
TEST_F(Standard, SpaceRevealsTheAnswerAndDigitsGiveStatesWithTheirColours) {
  TUserBook& book = MakeBook("状态", 5);
  Open(book);
  EXPECT_EQ(Answer(0), "");
  Press(vk::kSpace);
  EXPECT_FALSE(Answer(0).empty());
  Press('2');
  EXPECT_EQ(NameColour(0), kStateTwoColour);
  EXPECT_EQ(Status(screen::kMemoryState), std::to_string(book.GradeValue(2)) + "(" + std::to_string(book.GradeValue(1)) + ")");
  EXPECT_EQ(Status(screen::kMemoryScore).substr(0, 3), "0->");
  EXPECT_EQ(Round(book, LibraryNames(1)[0]), 0) << "nothing is stored before the row leaves the screen";
}

struct TStateCountCase {
  const char* name;
  int grades_in_use;  // book key 62
  int key;
  bool accepted;
  // Lets gtest print a failing row by its name instead of its bytes.
  friend void PrintTo(const TStateCountCase& row, std::ostream* out) { *out << row.name; }
};

class StateKeys : public EngineFixture, public ::testing::WithParamInterface<TStateCountCase> {};

// A key counts as accepted when the current item's grade is no longer 0 after the press.
TEST_P(StateKeys, OnlyTheBooksStatesAndStateElevenAreAccepted) {
  TUserBook& book = MakeBook("三种状态", 3);
  book.Config().Set(BookKey::kGradesInUse, GetParam().grades_in_use);
  Open(book);
  Press(GetParam().key);
  TWord* item = world->CurrentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->grade != 0, GetParam().accepted);
}

// With the key at 0, only 1, 2 and the equals key grade a row, while 3, 9 and 0 do not. With the
// key at 8, 0 is accepted too.
INSTANTIATE_TEST_SUITE_P(
    ThreeStates, StateKeys,
    ::testing::Values(TStateCountCase{"one", 0, '1', true}, TStateCountCase{"two", 0, '2', true},
                      TStateCountCase{"equals_is_eleven", 0, vk::kOemPlus, true},
                      TStateCountCase{"three", 0, '3', false}, TStateCountCase{"nine", 0, '9', false},
                      TStateCountCase{"zero_is_ten", 0, '0', false}, TStateCountCase{"zero_with_ten_states", 8, '0', true}),
    [](const auto& info) { return std::string(info.param.name); });

// The state is stored at once with round 1, and the row leaves the list. The cursor stays at index
// 1, which now holds names[2], and the counter reads "1(1)W".
TEST_F(Standard, WithDropOnHighlighterAStateRecordsTheRowAtOnceAndTheCursorStays) {
  TUserBook& book = MakeBook("立即", 5);
  book.Config().Set(BookKey::kDropOnHighlighter, 1);
  Open(book);
  const auto names = LibraryNames(5);
  Press(vk::kDown);
  Press('3');
  EXPECT_EQ(StoredState(book, names[1]), 3);
  EXPECT_EQ(Round(book, names[1]), 1);
  EXPECT_EQ(Names().size(), 4u);
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(world->CurrentItem()->name, names[2]);
  EXPECT_EQ(Status(screen::kLearnedToday), "1(1)W");
}

// Rows 0 and 3 are graded 2 and 3, so K stores rows 1, 2 and 4 with state 1 and removes them. The
// graded rows stay with round 0.
TEST_F(Standard, KRecordsTheRowsWithoutAStateWithTheDefaultAndLeavesTheGradedOnes) {
  TUserBook& book = MakeBook("通过", 5);
  Open(book);
  const auto names = LibraryNames(5);
  Press('2');
  PressTimes(vk::kDown, 3);
  Press('3');
  Press('K');
  EXPECT_EQ(Names(), (std::vector<std::string>{names[0], names[3]}));
  for (int i : {1, 2, 4}) EXPECT_EQ(StoredState(book, names[i]), 1) << names[i];
  for (int i : {0, 3}) EXPECT_EQ(Round(book, names[i]), 0) << names[i];
  EXPECT_EQ(book.LearnedToday(), 3) << "each answer counted once";
}

// With marking on, K stores only the graded first row and leaves the other four.
TEST_F(Standard, KWithMarkingOnRecordsOnlyTheGradedRows) {
  TUserBook& book = MakeBook("只记标记", 5);
  book.Config().Set(BookKey::kMarkingActsOn, 1);
  Open(book);
  const auto names = LibraryNames(5);
  Press('2');
  Press('K');
  EXPECT_EQ(StoredState(book, names[0]), 2);
  EXPECT_EQ(Names().size(), 4u);
}

// Under the lock book, Enter stores the row but keeps it listed and coloured, so a second Enter
// raises its round to 2.
TEST_F(Standard, UnderTheLockBookEnterRecordsTheRowAndItStaysWithItsColour) {
  TUserBook& book = MakeBook("锁定", 3);
  book.Config().Set(BookKey::kFixedBook, 1);
  Open(book);
  const auto names = LibraryNames(3);
  Press('2');
  Press(vk::kReturn);
  EXPECT_EQ(Round(book, names[0]), 1);
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_EQ(NameColour(0), kStateTwoColour);
  Press(vk::kReturn);
  EXPECT_EQ(Round(book, names[0]), 2) << "a locked row can be recorded again";
}

// Regression: K under the lock book sent the cursor back to the first row.
TEST_F(Standard, KUnderTheLockBookMovedTheCursorToTheFirstRowFaultKeepsItsRow) {
  TUserBook& book = MakeBook("锁定K", 5);
  book.Config().Set(BookKey::kFixedBook, 1);
  Open(book);
  Press(vk::kDown);
  Press(vk::kDown);
  Press('K');
  EXPECT_EQ(Round(book, LibraryNames(5)[4]), 1);
  EXPECT_EQ(Names().size(), 5u);
  EXPECT_EQ(SelectedRow(), 2);
}

// With every record deleted, K fails once for the whole pass, so only one message is shown and no
// counter moves.
TEST_F(Standard, AFailedRecordShowsOneMessageAndTheRowsStay) {
  TUserBook& book = MakeBook("失败", 5);
  Open(book);
  // Records that vanished under the open selection cannot be updated.
  ASSERT_TRUE(center->Channel().ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ?",
                                        {Int(learner->Number()), Int(book.Number())}));
  Press('K');
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(Names().size(), 5u);
  EXPECT_EQ(book.LearnedToday(), 0);
  EXPECT_EQ(Status(screen::kLearnedToday), "0(0)W");
}

// Regression: a row that failed in the middle of K left the rows before it stored and gone.
TEST_F(Standard, AFailureInAPassOfKStoredTheRowsBeforeItFaultStoresNoneAndKeepsTheStates) {
  TUserBook& book = MakeBook("半途", 5);
  Open(book);
  const auto names = LibraryNames(5);
  // K works from the last row back, so names[4] and names[3] come before the missing names[2].
  // Their rounds staying 0 shows that the pass is undone as a whole.
  Press('2');  // the graded first row stays; K records the four others, the last first
  ASSERT_TRUE(center->Channel().ExecSql("delete from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_NAME = ?",
                                        {Int(learner->Number()), Int(book.Number()), Text(names[2])}));
  Press('K');
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(Names(), names);
  for (int i : {1, 3, 4}) EXPECT_EQ(Round(book, names[i]), 0) << names[i];
  EXPECT_EQ(NameColour(0), kStateTwoColour) << "the given state stays";
  EXPECT_EQ(book.LearnedToday(), 0);
  EXPECT_EQ(Status(screen::kLearnedToday), "0(0)W");
}

// Enter stores row 0 and K stores the other four. The first Ctrl+Z takes back all four at once,
// and the second takes back row 0, which returns ungraded, in the grid's own colour and selected.
// A third Ctrl+Z, with nothing left, shows no dialog.
TEST_F(Standard, CtrlZTakesBackAPassOfKAtOnceAndThenTheEnterBeforeIt) {
  TUserBook& book = MakeBook("撤销", 5);
  Open(book);
  const auto names = LibraryNames(5);
  Press('3');
  Press(vk::kReturn);
  Press('K');
  ASSERT_TRUE(Names().empty());
  ASSERT_EQ(book.LearnedToday(), 5);
  Press('Z', vk::kModifierCtrl);
  EXPECT_EQ(Names(), (std::vector<std::string>{names[1], names[2], names[3], names[4]}));
  for (int i : {1, 2, 3, 4}) EXPECT_EQ(Round(book, names[i]), 0) << names[i];
  EXPECT_EQ(Round(book, names[0]), 1);
  EXPECT_EQ(book.LearnedToday(), 1);
  Press('Z', vk::kModifierCtrl);
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(Round(book, names[0]), 0);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(world->CurrentItem()->grade, 0) << "back without a state";
  EXPECT_EQ(NameColour(0), screen.Grid().Colour);
  EXPECT_EQ(Status(screen::kLearnedToday), "0(0)W");
  Press('Z', vk::kModifierCtrl);
  EXPECT_TRUE(dialogs.messages.empty()) << "nothing more to take back is only a hint";
}

// Under the lock book the row never left the list, so undoing only resets its round.
TEST_F(Standard, UnderTheLockBookCtrlZLeavesTheRowAndTakesBackItsRound) {
  TUserBook& book = MakeBook("锁定撤销", 3);
  book.Config().Set(BookKey::kFixedBook, 1);
  Open(book);
  const auto names = LibraryNames(3);
  Press('2');
  Press(vk::kReturn);
  ASSERT_EQ(Round(book, names[0]), 1);
  Press('Z', vk::kModifierCtrl);
  EXPECT_EQ(Round(book, names[0]), 0);
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(world->CurrentItem()->round, 0);
}

// Another session raised the round to 2 after the Enter, so Ctrl+Z refuses with a message. The
// round stays 2, the row is not brought back, and today's count stays 1.
TEST_F(Standard, CtrlZKeepsAnAnswerAnotherSessionBuiltOn) {
  TUserBook& book = MakeBook("另一会话", 3);
  Open(book);
  const auto names = LibraryNames(3);
  Press(vk::kReturn);
  ASSERT_TRUE(center->Channel().ExecSql(
      "update Zidezo set WORD_ROUND = 2 where User_ID = ? and BOOK_ID = ? and WORD_NAME = ?",
      {Int(learner->Number()), Int(book.Number()), Text(names[0])}));
  Press('Z', vk::kModifierCtrl);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].find("答案没有撤销"), std::string::npos) << dialogs.messages[0];
  EXPECT_EQ(Round(book, names[0]), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{names[1], names[2]}));
  EXPECT_EQ(book.LearnedToday(), 1);
}

// Each way of dropping the page gets a fresh book, and the world is reset before each opening.
// Only the state given by the key is stored, never the default one, and n shows that all four
// cases ran.
TEST_F(Standard, GivenStatesAreRecordedBeforeThePagesAreDropped) {
  struct TCase {
    const char* what;
    std::function<void(TUserBook&)> drop;
  };
  const std::vector<TCase> cases = {
      {"F5", [this](TUserBook&) { Press(vk::kF5); }},
      {"M", [this](TUserBook&) { Press('M'); }},
      {"reopening", [this](TUserBook& book) { world->OpenBook(book); }},
      {"closing", [this](TUserBook&) { world.reset(); }},
  };
  int n = 0;
  for (const TCase& c : cases) {
    TUserBook& book = MakeBook(std::string("保留") + c.what, 3);
    world.reset();
    Open(book);
    const auto names = LibraryNames(3);
    Press('2');
    Press(vk::kDown);  // the second row keeps only the default state
    c.drop(book);
    EXPECT_EQ(StoredState(book, names[0]), 2) << c.what;
    EXPECT_EQ(Round(book, names[1]), 0) << c.what << ": default states are never recorded this way";
    ++n;
  }
  EXPECT_EQ(n, 4);
}

// Under the lock book, F5 reloads the page without storing the given state.
TEST_F(Standard, NothingIsRecordedOnReloadUnderTheLockBook) {
  TUserBook& book = MakeBook("锁定重载", 3);
  book.Config().Set(BookKey::kFixedBook, 1);
  Open(book);
  Press('2');
  Press(vk::kF5);
  EXPECT_EQ(Round(book, LibraryNames(1)[0]), 0);
}

// M moves from all to plan when the chosen list is empty, from all to specific when it holds
// items, and from specific to plan. The change stays in memory.
TEST_F(Standard, MCyclesTheBookModeInMemoryOnly) {
  TUserBook& book = MakeBook("方式", 3);
  book.Config().Set(BookKey::kBookMode, kAllMode);
  Open(book);
  Press('M');
  EXPECT_EQ(book.BookMode(), kPlanMode) << "全部 with an empty specific list goes to 计划";
  book.Config().Set(BookKey::kBookMode, kAllMode);
  book.ChosenItems() = {1};
  Press('M');
  EXPECT_EQ(book.BookMode(), kSpecificMode);
  EXPECT_EQ(Status(screen::kBookState).substr(0, std::string("特定").size()), "特定");
  Press('M');
  EXPECT_EQ(book.BookMode(), kPlanMode);
  EXPECT_EQ(Count("select NUMBEREX from UserBookConfig where User_ID = ? and USERBOOK_ID = ? and SEQUENCE = 61",
                  {Int(learner->Number()), Int(book.Number())}),
            0)
      << "the stored key is not written";
}

// Regression: nothing filled the specific list, so M never reached "特定".
TEST_F(Standard, SpecificListNeverFilledFaultMInAllOffersTheNotebookLists) {
  TUserBook& book = MakeBook("特定列表", 6);
  const auto names = LibraryNames(6);
  // Two of the book's words go into notebook list 7, and choice 0 makes M pick that list, so the
  // specific mode shows just those two words.
  ASSERT_TRUE(center->Channel().ExecSql(
      "insert into LinkWords (User_ID, Link_ID, Word_ID) select ?, 7, REFERENCE_ID from Zidezo "
      "where User_ID = ? and BOOK_ID = ? and WORD_NAME in (?, ?)",
      {Int(learner->Number()), Int(learner->Number()), Int(book.Number()), Text(names[1]), Text(names[4])}));
  book.Config().Set(BookKey::kBookMode, kAllMode);
  Open(book);
  dialogs.choices = {0};
  Press('M');
  EXPECT_EQ(book.BookMode(), kSpecificMode);
  EXPECT_EQ(Names(), (std::vector<std::string>{names[1], names[4]}));
  EXPECT_EQ(world->TopMode()->Link()->listNumber, 7);
  // Cancelling the choice goes to "计划", as without lists.
  Press('M');
  book.Config().Set(BookKey::kBookMode, kAllMode);
  book.ChosenItems().clear();
  Press('M');
  EXPECT_EQ(book.BookMode(), kPlanMode);
}

// The grade-2 colour is set equal to the grid colour 0xFFFFFF, so the row is drawn as 0xFFFFFE to
// stay visible.
TEST_F(Standard, AStateColourEqualToTheListColourIsDrawnOneUnitDifferent) {
  TUserBook& book = MakeBook("颜色", 3);
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kGradeColourBase + 2, 0xFFFFFF));
  Open(book);
  Press('2');
  EXPECT_EQ(screen.Grid().Colour, 0xFFFFFF);
  EXPECT_EQ(NameColour(0), 0xFFFFFE);
}

// Ctrl+2 leaves the row ungraded and changes the screen's default state instead, so K stores 2.
TEST_F(Standard, CtrlWithADigitSetsTheScreensDefaultState) {
  TUserBook& book = MakeBook("缺省", 3);
  Open(book);
  Press('2', vk::kModifierCtrl);
  EXPECT_EQ(world->CurrentItem()->grade, 0);
  Press('K');
  EXPECT_EQ(StoredState(book, LibraryNames(1)[0]), 2);
}

// The first H shows only the graded rows' answers, and the second shows only the ungraded ones.
TEST_F(Standard, HRevealsTheGradedRowsThenTheOthers) {
  TUserBook& book = MakeBook("显示", 3);
  Open(book);
  Press('2');
  Press('H');
  EXPECT_FALSE(Answer(0).empty());
  EXPECT_TRUE(Answer(1).empty());
  Press('H');
  EXPECT_TRUE(Answer(0).empty());
  EXPECT_FALSE(Answer(1).empty());
}

// V shows every answer and marks the status with "V". Pressing it again hides them and clears the
// mark.
TEST_F(Standard, VTwiceReturnsToHiddenAnswers) {
  TUserBook& book = MakeBook("V键", 3);
  Open(book);
  Press('V');
  EXPECT_EQ(Status(screen::kShowState), "V");
  EXPECT_FALSE(Answer(2).empty());
  Press('V');
  EXPECT_EQ(Status(screen::kShowState), "");
  EXPECT_TRUE(Answer(2).empty());
}

TEST_F(Standard, DeleteRemovesTheRecordAfterConfirmationAndKeepsTheRowOnCancel) {
  TUserBook& book = MakeBook("删除", 3);
  Open(book);
  const auto names = LibraryNames(3);
  // The answers are used in order: the first Delete is cancelled, and the second is confirmed and
  // removes the record.
  dialogs.answers = {false, true};
  Press(vk::kDelete);
  EXPECT_EQ(Names().size(), 3u);
  Press(vk::kDelete);
  EXPECT_EQ(Names(), (std::vector<std::string>{names[1], names[2]}));
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
                  {Int(learner->Number()), Int(book.Number())}),
            2);
}

TEST_F(Standard, AnswersShowTheirPartsWithTheirMarks) {
  TUserBook& book = MakeBook("答案", 1);
  TUserBookConfig& config = book.Config();
  config.Set(BookKey::kShowPhonetics, 1);
  config.Set(BookKey::kShowExample, 1);
  config.Set(BookKey::kShowMemoryAid, 1);
  // The word with the smallest WORD_ID is changed, and the test expects it at row 0. The leading
  // space of the translation is trimmed away.
  ASSERT_TRUE(center->Channel().ExecSql(
      "update TotalWords set WORD_SYMBOL = 'sym', WORD_TRANS = ' 译文', WORD_AIDS = '助记', WORD_EXAMPLE = ? where "
      "WORD_ID = (select min(WORD_ID) from TotalWords)",
      {Text("first line\r\nsecond line")}));
  Open(book);
  Press(vk::kSpace);
  // Answers are laid out as phonetics, "$$", translation, then the aid and the example on their
  // own lines. Only the example's first line shows until D is pressed.
  EXPECT_EQ(Answer(0), "sym$$译文\r\n【助】助记\r\n【例】first line");
  Press('D');
  EXPECT_EQ(Answer(0), "sym$$译文\r\n【助】助记\r\n【例】first line\r\nsecond line");
}

TEST_F(Standard, ASentenceBookOpensInItsSentenceModeAndNoLongerInTheInterimOne) {
  std::string error;
  TUserBook* book = nullptr;
  // When several sentence books hold records, the last one found is used. A book is created only
  // when none has records.
  for (const auto& candidate : learner->SentenceBooks()) {
    if (Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ?",
              {Int(learner->Number()), Int(candidate->Number())}) > 0) {
      book = candidate.get();
    }
  }
  if (book == nullptr) {
    book = learner->AddBook(kSentenceBook, "句子", false, 1, kSentenceDefaultsBook, learner->Number(), error);
    ASSERT_NE(book, nullptr) << error;
    ASSERT_TRUE(center->Channel().ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, ABILITY, WORD_ROUND, State, Speed, UPDATE_DATE, Real_Date) select ?, ?, Sentence_ID, 1, '', "
        "Sentence_ID, 0, 0, 0, 0, 0, 12, ?, ? from TotalSentences order by Sentence_ID limit 3",
        {Int(learner->Number()), Int(book->Number()), Real(kNeverDate), Real(kNeverDate)}));
  }
  book->Config().Set(BookKey::kBookMode, kAllMode);
  Open(*book);
  ASSERT_FALSE(Names().empty());
  EXPECT_NE(Names()[0], "");
  EXPECT_EQ(Status(screen::kBookState).find("暂用标准方式"), std::string::npos);
  EXPECT_NE(dynamic_cast<TSentenceStandardStrategy*>(world->TopMode()), nullptr);
  Press(vk::kSpace);
  EXPECT_FALSE(Answer(0).empty());
}

// The specific list holds the two smallest WORD_IDs. Ctrl+S stores them as a new list with a
// positive number, and N, once confirmed, removes the list's words and empties the chosen items.
TEST_F(Standard, CtrlSInTheSpecificModeStoresTheShownWordsAsANotebookListAndNForgetsIt) {
  TUserBook& book = MakeBook("特定", 4);
  book.ChosenItems() = {};
  auto ids = center->Channel().Query("select WORD_ID from TotalWords order by WORD_ID limit 2");
  for (ids->First(); !ids->Eof(); ids->Next()) book.ChosenItems().push_back(ids->AsInt("WORD_ID"));
  book.Config().Set(BookKey::kBookMode, kSpecificMode);
  Open(book);
  ASSERT_EQ(Names().size(), 2u);
  Press('S', vk::kModifierCtrl);
  const int list = world->TopMode()->Link()->listNumber;
  ASSERT_GT(list, 0);
  EXPECT_EQ(Count("select count(*) from LinkWords where User_ID = ? and Link_ID = ?", {Int(learner->Number()), Int(list)}), 2);
  dialogs.answers = {true};
  Press('N');
  EXPECT_EQ(Count("select count(*) from LinkWords where User_ID = ? and Link_ID = ?", {Int(learner->Number()), Int(list)}), 0);
  EXPECT_TRUE(book.ChosenItems().empty());
}

// P hands the open book to the host's print window exactly once and leaves the rows as they were.
TEST_F(Standard, POpensThePrintWindowOnTheCurrentBookAndChangesNothing) {
  TUserBook& book = MakeBook("打印", 5);
  Open(book);
  const auto names = Names();
  Press('P');
  ASSERT_EQ(host.printed.size(), 1u);
  EXPECT_EQ(host.printed[0], &book);
  EXPECT_EQ(Names(), names);
}

}  // namespace
}  // namespace zidezo::testing

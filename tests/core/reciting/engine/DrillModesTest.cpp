/*
 * Exercises the non-card drill formats, reverse, listening, dictation, picture and above all
 * spelling, through EngineFixture. Tests build a book with a format and open it, type into the
 * spelling box with TypeText and Spell, and press keys or mouse events. They then check grid cells
 * and colours, the stored state and round in the Zidezo table, and the pronounced words. Several
 * cases pin down how keys are routed between the spelling box and the list. TimersOfTheModes
 * records the timers a drill creates so it can fire them by hand after the mode is deactivated,
 * popped or reset.
 */
#include "EngineFixture.h"

#include <set>

#include "reciting/modes/BookModes.h"
#include "reciting/modes/DrillStrategies.h"
#include "reciting/modes/SpellStrategy.h"

namespace zidezo::testing {
namespace {

class DrillModes : public EngineFixture {
 protected:
  TUserBook& MakeDrillBook(const std::string& name, int items, int format) {
    TUserBook& book = MakeBook(name, items);
    book.Config().Set(BookKey::kReciteFormat, format);
    return book;
  }
  // EXPECT_NE records a failure when the top mode is not the spelling strategy, so callers open a
  // spelling book first.
  TSpellStrategy& Spelling() {
    auto* mode = dynamic_cast<TSpellStrategy*>(world->TopMode());
    EXPECT_NE(mode, nullptr);
    return *mode;
  }
  // TypeText returns false when the box lacks focus, and the assertion then ends the helper;
  // otherwise Return submits the typed text.
  void Spell(const std::string& text) {
    ASSERT_TRUE(world->TypeText(text)) << "the spelling box has no focus";
    Press(vk::kReturn);
  }
  // Every text of the screen model: cells, labels and boxes.
  std::string ScreenText() const {
    std::string all;
    const TKorvanaGridModel& grid = screen.Grid();
    // Cells are joined with a | after each, then the text of each visible element, so find() on
    // the result checks that a word is readable nowhere.
    for (int row = 0; row < grid.RowCount(); ++row) {
      for (int col = 0; col < grid.ColCount(); ++col) all += grid.Cells(col, row) + "|";
    }
    for (const auto& element : screen.Elements()) {
      if (element->visible) all += element->text + "|";
    }
    return all;
  }
};

// A format, and whether opening it puts an item up at once; the timed loops stay on their
// placeholder and have no current item.
struct TFormatCase {
  const char* name;
  int format;
  bool card_at_once;  // the timed loops wait for Enter
  friend void PrintTo(const TFormatCase& row, std::ostream* out) { *out << row.name; }
};

class EachWordFormat : public DrillModes, public ::testing::WithParamInterface<TFormatCase> {};

// Each format must open its own mode rather than the interim standard one, whose note would appear
// in the book state.
TEST_P(EachWordFormat, OpensItsOwnModeWithoutTheInterimNote) {
  TUserBook& book = MakeDrillBook("方式", 4, GetParam().format);
  Open(book);
  ASSERT_NE(world->TopMode(), nullptr);
  EXPECT_FALSE(Top().Interim());
  EXPECT_EQ(Status(screen::kBookState).find("暂用标准方式"), std::string::npos);
  EXPECT_EQ(world->CurrentItem() != nullptr, GetParam().card_at_once) << "a screen of items or a card is up";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EachWordFormat,
    ::testing::Values(TFormatCase{"reverse", kReverseFormat, true}, TFormatCase{"listen", kListenFormat, true},
                      TFormatCase{"dictation", kDictationFormat, true}, TFormatCase{"picture", kPictureFormat, true},
                      TFormatCase{"like_other", kLikeOtherFormat, true},
                      TFormatCase{"timed_loop", kTimedLoopFormat, false},
                      TFormatCase{"timed_listening", kTimedListeningFormat, false},
                      TFormatCase{"spelling", kSpellingFormat, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first cell of the reverse row starts with %%% and lacks the word until Space reveals it.
// ParseReverseCellText then reads the revealed flag and the word, and the answer stays empty.
TEST_F(DrillModes, ReverseRowsKeepTheWordOutOfTheCellUntilRevealed) {
  TUserBook& book = MakeDrillBook("反向", 3, kReverseFormat);
  Open(book);
  const std::string word = LibraryNames(1)[0];
  const std::string hidden = screen.Grid().Cells(0, 0);
  EXPECT_TRUE(hidden.starts_with("%%%"));
  EXPECT_EQ(hidden.find(word), std::string::npos);
  Press(vk::kSpace);
  const TReverseCellText shown = ParseReverseCellText(screen.Grid().Cells(0, 0));
  EXPECT_TRUE(shown.revealed);
  EXPECT_EQ(shown.word, word);
  EXPECT_EQ(Answer(0), "");
}

// With grades in use 1 and state 3's colour set to 0x4080FF, none of the three words may be on
// screen. Pressing 3 paints the hidden cell's background and font alike, so it stays unreadable.
// Space reveals the word and gives it a different font colour.
TEST_F(DrillModes, AHiddenListeningRowHoldsNoReadableWordAndTakesItsStateColour) {
  TUserBook& book = MakeDrillBook("听", 3, kListenFormat);
  book.Config().Set(BookKey::kGradesInUse, 1);
  learner->Config().SetKey(UserKey::kGradeColourBase + 3, 0x4080FF);
  Open(book);
  for (const std::string& word : LibraryNames(3)) EXPECT_EQ(ScreenText().find(word), std::string::npos) << word;
  Press('3');
  const TCellProperty& name = screen.Grid().CellProperty(0, 0);
  EXPECT_EQ(name.BackgroundColour(), 0x4080FF);
  EXPECT_EQ(name.FontColour(), 0x4080FF);
  Press(vk::kSpace);
  EXPECT_EQ(screen.Grid().Cells(0, 0), LibraryNames(1)[0]);
  EXPECT_NE(screen.Grid().CellProperty(0, 0).FontColour(), 0x4080FF) << "revealing restores the text colour";
}

// A right first spelling is marked correct, reveals its row and moves the focused box to row 1,
// while arrows still move the list. The state is held until the row leaves the screen, so the
// round stays 0 until the world is reset and state 1 is stored.
TEST_F(DrillModes, SpellingRightFirstGivesStateOneAndOpensTheBoxOnTheNextRow) {
  TUserBook& book = MakeDrillBook("拼写", 3, kSpellingFormat);
  Open(book);
  const auto names = LibraryNames(3);
  ASSERT_TRUE(Spelling().BoxFocused());
  EXPECT_EQ(Status(screen::kItemsOnScreen), "输入");
  Spell(names[0]);
  EXPECT_TRUE(Spelling().LastResult().correct);
  EXPECT_TRUE(ParseReverseCellText(screen.Grid().Cells(0, 0)).revealed) << "the spelled row shows its word";
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(Spelling().BoxFocused());
  Press(vk::kDown);  // arrows still move the list
  Press(vk::kUp);
  EXPECT_EQ(Round(book, names[0]), 0) << "the state waits for the row to leave the screen";
  world.reset();
  EXPECT_EQ(StoredState(book, names[0]), 1);
}

// Wrong tries before a right spelling and the state that must follow. One wrong try gives 2 and
// none gives 1; with book key 0, three wrong tries still give only 2.
struct TTriesRow {
  const char* name;
  int grades_in_use;  // book key 62
  int wrong_tries;
  int state;
  friend void PrintTo(const TTriesRow& row, std::ostream* out) { *out << row.name; }
};

class SpellingTries : public DrillModes, public ::testing::WithParamInterface<TTriesRow> {};

// Each wrong try appends x, which must be the only marked part. The box keeps focus and the result
// stays visible for the next try.
TEST_P(SpellingTries, ARightSpellingGetsTheStateOfItsTries) {
  TUserBook& book = MakeDrillBook("尝试", 1, kSpellingFormat);
  book.Config().Set(BookKey::kGradesInUse, GetParam().grades_in_use);
  Open(book);
  const std::string word = LibraryNames(1)[0];
  for (int i = 0; i < GetParam().wrong_tries; ++i) {
    Spell(word + "x");
    EXPECT_FALSE(Spelling().LastResult().correct);
    EXPECT_EQ(Spelling().LastResult().Marked(), "x");
    EXPECT_TRUE(Spelling().BoxFocused()) << "the box stays open for another try";
    EXPECT_TRUE(screen.Find(Spelling().ResultName())->visible) << "the wrong spelling stays on show";
  }
  Spell(word);
  EXPECT_EQ(world->CurrentItem()->grade, GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Tries, SpellingTries,
    ::testing::Values(TTriesRow{"right_at_the_second_try", 3, 1, 2},
                      TTriesRow{"three_state_book_three_wrong_tries", 0, 3, 2},
                      TTriesRow{"right_at_once", 3, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Regression: after a wrong spelling the box closed and the list took the keys, so a second Enter
// or K recorded rows never spelled as remembered, and letters typed for a retry ran commands.
TEST_F(DrillModes, KeysAfterAWrongSpellingRecordedUnspelledRowsFaultKeepTheBoxForARetry) {
  TUserBook& book = MakeDrillBook("重拼", 20, kSpellingFormat);
  book.Config().Set(BookKey::kGradesInUse, 2);
  Open(book);
  const auto names = LibraryNames(20);
  const auto recorded = [&] {
    return Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND > 0",
                 {Int(learner->Number()), Int(book.Number())});
  };
  // Two wrong spellings with a stray Return between them, then K typed into the box, must record
  // nothing and leave the selection on row 0.
  Spell("teh");
  Press(vk::kReturn);
  Spell("teh");
  Press('K');  // typing: the box has the keys
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_TRUE(Spelling().BoxFocused());
  EXPECT_TRUE(screen.Find(Spelling().ResultName())->visible);
  ASSERT_TRUE(world->TypeText("t"));
  EXPECT_FALSE(screen.Find(Spelling().ResultName())->visible) << "the mark goes once the learner types";
  // Browsing, the list's keys record only the row the learner tried, and not as remembered.
  Press(vk::kF3);
  Press(vk::kDown);
  Press(vk::kReturn);
  EXPECT_EQ(recorded(), 0);
  // F3, Down and Return recorded nothing. Back records only row 0, the row that was tried, at
  // round 1 and state 4 since it was never spelled right, leaving 19 rows.
  Press(vk::kBack);
  EXPECT_EQ(recorded(), 1);
  EXPECT_EQ(Round(book, names[0]), 1);
  EXPECT_EQ(StoredState(book, names[0]), 4) << "never spelled right: forgotten";
  EXPECT_EQ(Names().size(), 19u);
  // K now records nothing further and removes no row.
  Press('K');
  EXPECT_EQ(recorded(), 1);
  EXPECT_EQ(Names().size(), 19u);
}

struct TDigitCase {
  const char* name;
  int digit;
  friend void PrintTo(const TDigitCase& row, std::ostream* out) { *out << row.name; }
};

class DigitThenRightSpelling : public DrillModes, public ::testing::WithParamInterface<TDigitCase> {};

// Regression: a digit gave the row a pending state, the try was then not counted, and a right
// first spelling was stored as the book's last state.
TEST_P(DigitThenRightSpelling, StoredAsForgottenFaultGetsTheStateOfItsTries) {
  TUserBook& book = MakeDrillBook("数字后拼写", 3, kSpellingFormat);
  book.Config().Set(BookKey::kGradesInUse, 2);
  Open(book);
  const std::string word = LibraryNames(1)[0];
  // The digit, 1 or 4, comes before any spelling. The right spelling must still count as the first
  // try and store state 1 once the world is reset.
  Press('0' + GetParam().digit);
  Spell(word);
  world.reset();
  EXPECT_EQ(StoredState(book, word), 1);
}

INSTANTIATE_TEST_SUITE_P(Digits, DigitThenRightSpelling,
                         ::testing::Values(TDigitCase{"one", 1}, TDigitCase{"four", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression: once every row had a state, a row spelled right again was chosen again for ever and
// K was typed into the box.
TEST_F(DrillModes, RespellingRoundNeverEndedFaultEndsWhenEveryRowIsRight) {
  TUserBook& book = MakeDrillBook("再拼", 3, kSpellingFormat);
  book.Config().Set(BookKey::kGradesInUse, 2);
  Open(book);
  const auto names = LibraryNames(3);
  Spell(names[0] + "x");
  Spell(names[0]);
  Spell(names[1]);
  Spell(names[2]);
  // The first row took two tries, so once every row has a state it is the one chosen for
  // respelling.
  ASSERT_EQ(SelectedRow(), 0) << "the row of the most tries is spelled again";
  ASSERT_TRUE(Spelling().BoxFocused());
  Spell(names[0]);
  // Spelling it right again ends the round and the box loses focus. K then passes the screen and
  // empties the list, and the stored states are 2 for the first row and 1 for the second.
  EXPECT_FALSE(Spelling().BoxFocused()) << "the round is over";
  Press('K');
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(StoredState(book, names[0]), 2);
  EXPECT_EQ(StoredState(book, names[1]), 1);
}

// Text typed into the box, a key pressed after it, and the part the mode must show afterwards.
struct TBoxKeyCase {
  const char* name;
  const char* typed;
  int key;
  int part;  // the part shown afterwards, from the second one
  friend void PrintTo(const TBoxKeyCase& row, std::ostream* out) { *out << row.name; }
};

class KeysTheBoxDoesNotUse : public DrillModes, public ::testing::WithParamInterface<TBoxKeyCase> {};

// Regression: the box swallowed every key it did not know, so arrows at its ends did not page.
TEST_P(KeysTheBoxDoesNotUse, SwallowedByTheBoxFaultReachTheMode) {
  // A list height of 160 splits twelve items into at least three parts, so paging from part 1 can
  // go either way.
  SetListHeight(160);
  TUserBook& book = MakeDrillBook("翻页", 12, kSpellingFormat);
  Open(book);
  ASSERT_GE(Top().PartCount(0), 3);
  Press(vk::kNext);
  ASSERT_EQ(Top().Part(), 1);
  // With nothing typed, Left or Home reach the mode and page back to 0. At the end of "ab", Right
  // pages on to 2. Inside the text, Left and Home only move the caret and the part stays 1.
  ASSERT_TRUE(world->TypeText(GetParam().typed));
  Press(GetParam().key);
  EXPECT_EQ(Top().Part(), GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysTheBoxDoesNotUse,
    ::testing::Values(TBoxKeyCase{"left_at_the_first_position", "", vk::kLeft, 0},
                      TBoxKeyCase{"home_at_the_first_position", "", vk::kHome, 0},
                      TBoxKeyCase{"right_at_the_end", "ab", vk::kRight, 2},
                      TBoxKeyCase{"left_inside_the_text_moves_the_caret", "ab", vk::kLeft, 1},
                      TBoxKeyCase{"home_inside_the_text_moves_the_caret", "ab", vk::kHome, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Regression: F5 in the spelling box was typing; it reloads the mode, recording the states given.
TEST_F(DrillModes, F5SwallowedByTheSpellingBoxFaultReloadsTheMode) {
  TUserBook& book = MakeDrillBook("刷新", 3, kSpellingFormat);
  Open(book);
  const std::string word = LibraryNames(1)[0];
  // The right spelling waits on screen, so the round is 0. F5 reloads the mode and stores it,
  // giving round 1.
  Spell(word);
  ASSERT_EQ(Round(book, word), 0);
  Press(vk::kF5);
  EXPECT_EQ(Round(book, word), 1);
}

// In the box K is a letter, so all three rows stay, while a digit still sets the current item's
// grade. F3 switches to browsing, which unfocuses the box, shows the lock element and changes the
// status to 浏览.
TEST_F(DrillModes, DigitsInTheSpellingBoxGiveStatesAndLettersAreTyping) {
  TUserBook& book = MakeDrillBook("数字", 3, kSpellingFormat);
  Open(book);
  Press('K');  // typing, not "pass the screen"
  EXPECT_EQ(Names().size(), 3u);
  Press('2');
  EXPECT_EQ(world->CurrentItem()->grade, 2);
  Press(vk::kF3);
  EXPECT_TRUE(Spelling().Browsing());
  EXPECT_FALSE(Spelling().BoxFocused());
  EXPECT_TRUE(screen.Find(Spelling().LockName())->visible);
  EXPECT_EQ(Status(screen::kItemsOnScreen), "浏览");
}

// An interval of 100000 comes out as kLongestRepeat. One period repeats the word once while the
// window is active. Once the host is inactive a further period adds nothing, and the word never
// appears on screen.
TEST_F(DrillModes, DictationRepeatsTheWordOnlyWhileItsBoxHasTheFocusAndTheWindowIsActive) {
  TUserBook& book = MakeDrillBook("听写", 3, kDictationFormat);
  book.Config().Set(BookKey::kDictationInterval, 100000);
  Open(book);
  auto& mode = dynamic_cast<TDictateStrategy&>(*world->TopMode());
  EXPECT_EQ(mode.RepeatInterval(), TDictateStrategy::kLongestRepeat);
  const std::string word = LibraryNames(1)[0];
  host.pronounced.clear();
  timers.FireAll(TDictateStrategy::kLongestRepeat);
  EXPECT_EQ(host.pronounced, std::vector<std::string>{word});
  host.active = false;
  timers.FireAll(TDictateStrategy::kLongestRepeat);
  EXPECT_EQ(host.pronounced.size(), 1u);
  EXPECT_EQ(ScreenText().find(word), std::string::npos) << "only the sound is the prompt";
}

struct TTimerFormat {
  const char* name;
  int format;
  friend void PrintTo(const TTimerFormat& row, std::ostream* out) { *out << row.name; }
};

class TimersOfTheModes : public DrillModes, public ::testing::WithParamInterface<TTimerFormat> {
 protected:
  // Starts whatever the mode times: the spelling box's reveal, the card loop.
  void StartTimers() {
    Press(vk::kReturn);  // the timed loops start
    // TypeText with empty text succeeds only when a box has focus, so Space is pressed only in
    // formats with a focused box.
    if (world->TypeText("")) Press(vk::kSpace);
  }
  // Every timer the drill mode made, called by hand, active or not (a destroyed one is gone).
  void FireModeTimers() {
    // Iterates over a copy of the timer list, so a handler that changes the live list cannot
    // disturb the loop. Only the drill's timers that still hold a handler are called.
    for (auto* timer : std::vector(timers.Timers())) {
      if (mode_timers.count(timer) && timer->OnTimer) timer->OnTimer();
    }
  }
  void OpenDrill(TUserBook& book) {
    // Timers that existed before Open are left out, so only those created while opening this book
    // count as the drill's.
    const std::set<const void*> before(timers.Timers().begin(), timers.Timers().end());
    Open(book);
    mode_timers.clear();
    for (auto* timer : timers.Timers()) {
      if (!before.count(timer)) mode_timers.insert(timer);
    }
  }
  // Addresses of the drill's timers, refilled by each OpenDrill.
  std::set<const void*> mode_timers;
  // Screen text plus the number of pronounced words, so a timer that redraws or speaks changes the
  // snapshot.
  std::string Snapshot() const { return ScreenText() + std::to_string(host.pronounced.size()); }
};

// A plain book is opened below so that PopMode has a mode to return to. The drill's timers are
// fired after F1 deactivates it, after it is popped and after the world's Reset, with its timers
// restarted before each. The snapshot must not change any time.
TEST_P(TimersOfTheModes, FiredAfterDeactivatePopModeOrResetChangeNothing) {
  TUserBook& below = MakeBook("下面", 2);
  TUserBook& book = MakeDrillBook("计时", 3, GetParam().format);
  Open(below);
  OpenDrill(book);
  StartTimers();
  Press(vk::kF1);  // the manual covers the mode, which is deactivated
  std::string before = Snapshot();
  FireModeTimers();
  EXPECT_EQ(Snapshot(), before) << "after Deactivate";
  Press(vk::kEscape);
  StartTimers();
  ASSERT_TRUE(world->PopMode());
  before = Snapshot();
  FireModeTimers();
  EXPECT_EQ(Snapshot(), before) << "after PopMode";
  OpenDrill(book);
  StartTimers();
  world->Reset();
  before = Snapshot();
  FireModeTimers();
  EXPECT_EQ(Snapshot(), before) << "after the world's Reset";
}

INSTANTIATE_TEST_SUITE_P(Formats, TimersOfTheModes,
                         ::testing::Values(TTimerFormat{"spelling", kSpellingFormat},
                                           TTimerFormat{"dictation", kDictationFormat},
                                           TTimerFormat{"like_other", kLikeOtherFormat},
                                           TTimerFormat{"timed_loop", kTimedLoopFormat},
                                           TTimerFormat{"timed_listening", kTimedListeningFormat}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Chinese-first lists are drawn in the list's fonts: a row as high as twice user key 10 may be
// lower than a line of those fonts, and "p", "j" and "g" lost their lower parts.
class DescenderRows : public DrillModes, public ::testing::WithParamInterface<int> {};

// Each of the first three rows must be at least a line of the list's default font plus 2 pixels
// high.
TEST_P(DescenderRows, DescenderRegressionEveryRowHoldsALineOfTheListsFontsWithItsMargins) {
  ASSERT_TRUE(learner->Config().SetKey(UserKey::kFontSize, 6));  // rows of 12 pixels by default
  SetListHeight(400);
  TUserBook& book = MakeDrillBook("下伸", 3, GetParam());
  Open(book);
  const TKorvanaGridModel& grid = screen.Grid();
  ASSERT_GE(grid.RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_GE(grid.RowHeight(row), metrics.LineHeight({}) + 2) << "row " << row;
  }
}

// Runs the Chinese-first formats, naming each case by its format number.
INSTANTIATE_TEST_SUITE_P(ChineseFirst, DescenderRows, ::testing::Values(kReverseFormat, kSpellingFormat, kDictationFormat),
                         [](const auto& info) { return "format" + std::to_string(info.param); });

// A single press on row 0, column 1 records nothing. A double click there passes the screen and
// records all three items.
TEST_F(DrillModes, DoubleClickRegressionADoubleClickOnThePictureListPassesTheScreen) {
  SetListHeight(400);
  TUserBook& book = MakeDrillBook("看图", 3, kPictureFormat);
  Open(book);
  world->GridMouse(TGridMouse{1, 0, false, 4, 4});
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND > 0",
                  {Int(learner->Number()), Int(book.Number())}),
            0)
      << "a single press passes nothing";
  world->GridMouse(TGridMouse{1, 0, false, 4, 4, true});
  EXPECT_EQ(Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND > 0",
                  {Int(learner->Number()), Int(book.Number())}),
            3);
}

}  // namespace
}  // namespace zidezo::testing

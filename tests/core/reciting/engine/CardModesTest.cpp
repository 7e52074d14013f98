/*
 * Drives the card reciting formats through EngineFixture. One is a manual card mode where the
 * learner judges each card with two buttons; the others are timed loops that turn cards by timer.
 * Each test builds a book with MakeCardBook, opens it, then presses keys, clicks the two card
 * buttons or fires the fake timers. It then checks the screen model, the strategy's phase and the
 * rows written to the Zidezo table. Cards() and Loop() cast the top mode by reference, so they are
 * only usable after Open and throw std::bad_cast if another mode is on top.
 */
#include "EngineFixture.h"

#include "reciting/modes/BookModes.h"
#include "reciting/modes/CardStrategies.h"

namespace zidezo::testing {
namespace {

class CardModes : public EngineFixture {
 protected:
  // Sets the format, the cards per group and both timer waits before Open reads the config. The
  // waits of 3000 match the FireAll(3000) calls in the loop tests, so each call turns exactly one
  // phase. The default group of 50 keeps these small books in one group.
  TUserBook& MakeCardBook(const std::string& name, int items, int format, int cards_a_group = 50) {
    TUserBook& book = MakeBook(name, items);
    book.Config().Set(BookKey::kReciteFormat, format);
    book.Config().Set(BookKey::kItemsPerPage, cards_a_group);
    book.Config().Set(BookKey::kJudgingTime, 3000);
    book.Config().Set(BookKey::kRecitingTime, 3000);
    return book;
  }
  TLikeOtherStrategy& Cards() { return dynamic_cast<TLikeOtherStrategy&>(*world->TopMode()); }
  // The timed listening format opens this same loop strategy, so the pause cases cast to it for
  // both loop formats.
  TTimerLoopStrategy& Loop() { return dynamic_cast<TTimerLoopStrategy&>(*world->TopMode()); }
  // Finds the label by the name the strategy reports, so the test follows whatever element the
  // mode lays out.
  std::string WordLabel() { return screen.Find(Cards().WordLabelName())->text; }
  // Clicks by element name rather than by key, so click-driven cases do not depend on key
  // handling.
  void Click(bool right) { world->ElementClicked(right ? Cards().RightButtonName() : Cards().LeftButtonName()); }
  // Rows of this learner and book with a round of zero are left out, so only answered items are
  // counted.
  int Recorded(const TUserBook& book) {
    return Count("select count(*) from Zidezo where User_ID = ? and BOOK_ID = ? and WORD_ROUND > 0",
                 {Int(learner->Number()), Int(book.Number())});
  }
};

// One click sequence on a single-card book and the state it must leave stored; grades_in_use sets
// how many states the book offers.
struct TPhaseCase {
  const char* name;
  int grades_in_use;  // book key 62
  const char* clicks;  // R right button, L left button
  int stored_state;
  friend void PrintTo(const TPhaseCase& row, std::ostream* out) { *out << row.name; }
};

class CardPhases : public CardModes, public ::testing::WithParamInterface<TPhaseCase> {};

// Replays the clicks left to right, with 'R' clicking the right button and any other letter the
// left. With grades_in_use 3, "RR" stores 1, two vague showings before "RR" store 3, and a wrong
// answer after known stores 2. The same LLLLRR stores only 2 when the key is 0. Every row ends at
// round 1 on the end text.
TEST_P(CardPhases, RecordTheCardWithTheNumberOfItsShowingsCapped) {
  TUserBook& book = MakeCardBook("卡片", 1, kLikeOtherFormat);
  book.Config().Set(BookKey::kGradesInUse, GetParam().grades_in_use);
  Open(book);
  const std::string word = LibraryNames(1)[0];
  for (const char* click = GetParam().clicks; *click; ++click) Click(*click == 'R');
  EXPECT_EQ(StoredState(book, word), GetParam().stored_state);
  EXPECT_EQ(Round(book, word), 1);
  EXPECT_EQ(WordLabel(), TLikeOtherStrategy::kEndText) << "a group of one card is done";
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, CardPhases,
    ::testing::Values(TPhaseCase{"known_and_right_at_the_first_showing", 3, "RR", 1},
                      TPhaseCase{"two_vague_then_right", 3, "LLLLRR", 3},
                      TPhaseCase{"known_wrong_then_right", 3, "RLLRR", 2},
                      TPhaseCase{"two_vague_then_right_capped_at_two_states", 0, "LLLLRR", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Return picks the left button, which reveals the translation, hides the right button and relabels
// the left. In that phase Space, '1' and 'K' change nothing. Return on the relabelled button goes
// back to the question, with the item's grade now 2, its count of showings.
TEST_F(CardModes, TheAnswerShowsOnlyAfterAJudgementAndVagueCardsComeBack) {
  TUserBook& book = MakeCardBook("阶段", 1, kLikeOtherFormat);
  Open(book);
  const std::string word = LibraryNames(1)[0];
  EXPECT_EQ(WordLabel(), word);
  EXPECT_EQ(host.pronounced.back(), word) << "the question pronounces the word";
  EXPECT_TRUE(screen.Find(Cards().TranslationName())->text.empty());
  EXPECT_EQ(screen.Find(Cards().LeftButtonName())->text, "模糊");
  EXPECT_EQ(screen.Find(Cards().RightButtonName())->text, "认识");
  Press(vk::kReturn);  // 模糊
  EXPECT_FALSE(screen.Find(Cards().TranslationName())->text.empty());
  EXPECT_FALSE(screen.Find(Cards().RightButtonName())->visible);
  EXPECT_EQ(screen.Find(Cards().LeftButtonName())->text, "下一个");
  Press(vk::kSpace);  // the hidden right button does nothing
  EXPECT_EQ(Cards().Phase(), TCardPhase::kVague);
  Press('1');
  Press('K');
  EXPECT_EQ(Recorded(book), 0) << "digits and K are not the cards' keys";
  Press(vk::kReturn);  // 下一个
  EXPECT_EQ(Cards().Phase(), TCardPhase::kQuestion);
  EXPECT_EQ(world->CurrentItem()->grade, 2) << "shown twice";
}

// One card a group and two items make two pages. Each pair of Spaces judges a card known and then
// right, moving from group 0 to group 1 and the page number from (1)1 to (1)2. After the second
// card the end text shows in red, and further keys or clicks record nothing and leave no current
// item.
TEST_F(CardModes, GroupsFollowOneAnotherAndTheLastCardEndsTheDrill) {
  TUserBook& book = MakeCardBook("分组", 2, kLikeOtherFormat, 1);
  Open(book);
  EXPECT_EQ(Status(screen::kPageNumber), "(1)1");
  EXPECT_EQ(Status(screen::kPageCount), "2");
  Press(vk::kSpace);
  Press(vk::kSpace);
  EXPECT_EQ(Cards().Group(), 1);
  EXPECT_EQ(Status(screen::kPageNumber), "(1)2");
  Press(vk::kSpace);
  Press(vk::kSpace);
  EXPECT_EQ(Recorded(book), 2);
  EXPECT_EQ(WordLabel(), TLikeOtherStrategy::kEndText);
  EXPECT_EQ(screen.Find(Cards().WordLabelName())->fontColour, TLikeOtherStrategy::kRed);
  Press(vk::kSpace);
  Press(vk::kReturn);
  Click(true);
  EXPECT_EQ(Recorded(book), 2) << "the buttons are inert";
  EXPECT_EQ(world->CurrentItem(), nullptr);
}

// With no items the manual mode shows the end text at once. In the timed loop, Return at the
// placeholder must not start it, since there is no card to show.
TEST_F(CardModes, AnEmptySelectionEndsAtOnceWithInertButtons) {
  TUserBook& book = MakeCardBook("空", 0, kLikeOtherFormat);
  Open(book);
  EXPECT_EQ(WordLabel(), TLikeOtherStrategy::kEndText);
  Press(vk::kSpace);
  Press(vk::kReturn);
  Press(vk::kRight);
  EXPECT_EQ(world->CurrentItem(), nullptr);
  TUserBook& loop_book = MakeCardBook("空循环", 0, kTimedLoopFormat);
  Open(loop_book);
  Press(vk::kReturn);
  EXPECT_EQ(WordLabel(), TLikeOtherStrategy::kEndText);
  EXPECT_FALSE(Loop().Running());
}

// Space is ignored at the placeholder and Return starts the loop. Each card shows its question for
// the judging time and its answer for the reciting time. Return during the second card's question
// records it as known with state 1 and moves back to the first card, now on its second showing.
TEST_F(CardModes, TheTimedLoopShowsEachQuestionAndAnswerForTheirTimes) {
  TUserBook& book = MakeCardBook("循环", 2, kTimedLoopFormat);
  Open(book);
  const auto names = LibraryNames(2);
  EXPECT_TRUE(Loop().ShowsPlaceholder());
  EXPECT_TRUE(WordLabel().starts_with("循环[计划](回车开始)"));
  Press(vk::kSpace);
  EXPECT_FALSE(Loop().Running()) << "Space at the placeholder does nothing";
  Press(vk::kReturn);
  ASSERT_TRUE(Loop().Running());
  EXPECT_EQ(Loop().CardTimer().Interval(), 3000);
  EXPECT_EQ(WordLabel(), names[0]);
  EXPECT_EQ(Loop().Phase(), TCardPhase::kQuestion);
  timers.FireAll(3000);
  EXPECT_EQ(Loop().Phase(), TCardPhase::kKnown);
  EXPECT_FALSE(screen.Find(Loop().TranslationName())->text.empty());
  timers.FireAll(3000);
  EXPECT_EQ(Loop().Phase(), TCardPhase::kQuestion);
  EXPECT_EQ(WordLabel(), names[1]) << "cards come in order";
  Press(vk::kReturn);  // known: recorded, the next card
  EXPECT_EQ(StoredState(book, names[1]), 1);
  EXPECT_EQ(WordLabel(), names[0]);
  EXPECT_EQ(world->CurrentItem()->grade, 2) << "its second showing";
}

// The ways a running loop can stop: Space, the manual opened over it with F1, a modal command
// running, the host window going inactive, or focus loss.
enum class TPauseCause { kSpace, kCoveredByTheManual, kModalDialog, kOtherWindowActive, kFocusLost };

struct TPauseCase {
  const char* name;
  int format;
  TPauseCause cause;
  friend void PrintTo(const TPauseCase& row, std::ostream* out) { *out << row.name; }
};

class LoopPauses : public CardModes, public ::testing::WithParamInterface<TPauseCase> {
 protected:
  // For the manual, modal and inactive-window causes, a timer period is fired while the cause is
  // in force, so the test also checks that a tick during the pause does not turn the card. The
  // manual is closed with Escape before the checks.
  void PauseBy(TPauseCause cause) {
    switch (cause) {
      case TPauseCause::kSpace: Press(vk::kSpace); break;
      case TPauseCause::kCoveredByTheManual:
        Press(vk::kF1);
        timers.FireAll(3000);
        Press(vk::kEscape);
        break;
      case TPauseCause::kModalDialog:
        world->WhileCommandRuns([&] {
          timers.FireAll(3000);
          return 0;
        });
        break;
      case TPauseCause::kOtherWindowActive:
        host.active = false;
        timers.FireAll(3000);
        break;
      case TPauseCause::kFocusLost: world->FocusLost(); break;
    }
  }
};

// After any cause the loop must still be the top mode, stopped, on the question phase and with a
// red word label. With the host active again, Space restarts it with the full 3000 wait.
TEST_P(LoopPauses, AndResumesWithThePhasesFullWait) {
  TUserBook& book = MakeCardBook("暂停", 2, GetParam().format);
  Open(book);
  Press(vk::kReturn);
  auto& loop = Loop();
  PauseBy(GetParam().cause);
  ASSERT_EQ(world->TopMode(), &loop);
  EXPECT_FALSE(loop.Running());
  EXPECT_EQ(loop.Phase(), TCardPhase::kQuestion) << "a paused card does not turn";
  EXPECT_EQ(screen.Find(loop.WordLabelName())->fontColour, TLikeOtherStrategy::kRed);
  host.active = true;
  Press(vk::kSpace);
  EXPECT_TRUE(loop.Running());
  EXPECT_EQ(loop.CardTimer().Interval(), 3000);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LoopPauses,
    ::testing::Values(TPauseCase{"space", kTimedLoopFormat, TPauseCause::kSpace},
                      TPauseCase{"listening_loop_by_space", kTimedListeningFormat, TPauseCause::kSpace},
                      TPauseCase{"covered_by_the_manual", kTimedLoopFormat, TPauseCause::kCoveredByTheManual},
                      TPauseCase{"a_modal_dialog_runs", kTimedLoopFormat, TPauseCause::kModalDialog},
                      TPauseCase{"another_window_active", kTimedLoopFormat, TPauseCause::kOtherWindowActive},
                      TPauseCase{"focus_lost", kTimedListeningFormat, TPauseCause::kFocusLost}),
    [](const auto& info) { return std::string(info.param.name); });

// The question's word label stays empty and only the pronunciation prompts. Space shows Pause...,
// and a second Space resumes. One timer period later the answer shows the word.
TEST_F(CardModes, TheListeningLoopHidesTheWordOfTheQuestion) {
  TUserBook& book = MakeCardBook("听循环", 1, kTimedListeningFormat);
  Open(book);
  Press(vk::kReturn);
  const std::string word = LibraryNames(1)[0];
  EXPECT_EQ(WordLabel(), "");
  EXPECT_EQ(host.pronounced.back(), word);
  Press(vk::kSpace);
  EXPECT_EQ(WordLabel(), "Pause...");
  Press(vk::kSpace);
  timers.FireAll(3000);
  EXPECT_EQ(WordLabel(), word) << "the answer shows the word";
}

// A judging time of 0 and a reciting time of 999999 fall outside the range the loop allows, so
// they become kShortestWait and kLongestWait.
TEST_F(CardModes, TimerWaitsFromTheSettingsAreClamped) {
  TUserBook& book = MakeCardBook("夹紧", 1, kTimedLoopFormat);
  book.Config().Set(BookKey::kJudgingTime, 0);
  book.Config().Set(BookKey::kRecitingTime, 999999);
  Open(book);
  EXPECT_EQ(Loop().RecognitionTime(), TTimerLoopStrategy::kShortestWait);
  EXPECT_EQ(Loop().RecitingTime(), TTimerLoopStrategy::kLongestWait);
}

// The pronounced list must hold only the first word through pause, resume, the manual, D, paging
// and focus loss, so redisplaying a question never repeats its sound. Only after Space resumes and
// two periods pass, question then answer, is the second word pronounced.
TEST_F(CardModes, RedisplayRegressionTheListeningLoopPronouncesAQuestionOnceWhenItAppears) {
  TUserBook& book = MakeCardBook("一次", 2, kTimedListeningFormat);
  Open(book);
  Press(vk::kReturn);
  const std::vector<std::string> names = LibraryNames(2);
  ASSERT_EQ(host.pronounced, std::vector<std::string>{names[0]});
  // Pause and resume, the manual over it and back, D, paging: the same question, no new sound.
  Press(vk::kSpace);
  Press(vk::kSpace);
  Press(vk::kF1);
  Press(vk::kEscape);
  Press('D');
  Press(vk::kRight);
  world->FocusLost();
  EXPECT_EQ(host.pronounced, std::vector<std::string>{names[0]});
  Press(vk::kSpace);
  timers.FireAll(3000);
  timers.FireAll(3000);
  EXPECT_EQ(host.pronounced, (std::vector<std::string>{names[0], names[1]})) << "the next question is pronounced";
}

// A one-card book clicked right twice ends on the end text, and the page number must read 1, equal
// to the page count rather than beyond it.
TEST_F(CardModes, LastGroupRegressionThePageNeverPassesThePageCount) {
  TUserBook& book = MakeCardBook("末页", 1, kLikeOtherFormat);
  Open(book);
  Click(true);
  Click(true);
  ASSERT_EQ(WordLabel(), TLikeOtherStrategy::kEndText);
  EXPECT_EQ(Status(screen::kPageCount), "1");
  EXPECT_EQ(Status(screen::kPageNumber), "1");
}

// The command bar names Enter and Space as the card's own buttons read in each phase.
TEST_F(CardModes, BarCaptionRegressionTheCommandBarSaysWhatTheCardButtonsSay) {
  TUserBook& book = MakeCardBook("按钮", 2, kLikeOtherFormat);
  Open(book);
  auto bar_caption = [this](int key) {
    for (const TCommandButton& button : screen.CommandBar().buttons) {
      if (button.visible && button.tip && button.tip->key == key) return button.caption;
    }
    for (const TCommandMenuItem& item : screen.CommandBar().overflowMenu) {
      if (item.tip.key == key) return item.caption;
    }
    return std::string("<none>");
  };
  auto button_text = [this](bool right) {
    return screen.Find(right ? Cards().RightButtonName() : Cards().LeftButtonName())->text;
  };
  EXPECT_EQ(bar_caption(vk::kReturn), button_text(false) + "(回车)");
  EXPECT_EQ(bar_caption(vk::kSpace), button_text(true) + "(空格)");
  Click(true);  // known: 错误 / 正确
  EXPECT_EQ(button_text(false), "错误");
  EXPECT_EQ(bar_caption(vk::kReturn), "错误(回车)");
  EXPECT_EQ(bar_caption(vk::kSpace), "正确(空格)");
  Click(false);  // vague: only 下一个
  EXPECT_EQ(bar_caption(vk::kReturn), "下一个(回车)");
  EXPECT_FALSE(screen.Find(Cards().RightButtonName())->visible);
  // In the vague phase the right button is hidden, so Space must be among the selected item's
  // disabled keys.
  EXPECT_TRUE(Cards().DisabledKeys(Cards().SelectedItem()).count(vk::kSpace)) << "Space has no button to click";
}

// The last field of TGridMouse marks a double click on the list, which starts the loop from its
// placeholder. For CaptionMouse, the first flag is a right press that pauses and the second a
// double click that records the current card.
TEST_F(CardModes, DoubleClickRegressionTheTimedLoopStartsAndRecordsByDoubleClickAndPausesByARightPress) {
  TUserBook& book = MakeCardBook("双击", 2, kTimedLoopFormat);
  Open(book);
  ASSERT_TRUE(Loop().ShowsPlaceholder());
  world->GridMouse(TGridMouse{0, 0, false, 4, 4, true});
  ASSERT_NE(Loop().CurrentCard(), nullptr) << "a double click on the list starts";
  EXPECT_TRUE(Loop().Running());
  world->CaptionMouse(true, false);
  EXPECT_FALSE(Loop().Running()) << "a right press on the caption bar pauses";
  world->CaptionMouse(false, true);
  EXPECT_EQ(Recorded(book), 1) << "a double click on the caption bar records the card";
}

}  // namespace
}  // namespace zidezo::testing

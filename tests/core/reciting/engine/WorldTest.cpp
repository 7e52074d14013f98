/*
 * Tests the world that stacks modes over books: reopening, Esc, covering and uncovering, the clock
 * timer and flashes, the study-time counter and the status line. Most tests drive it through the
 * fixture's Open and Press. The study-time case instead builds a world on TPhasedTimers, whose
 * Advance fires due timers in time order, so a key that restarts the one-second timer shows up as
 * lost seconds. The phased factory must outlive the world, since each timer removes itself from
 * the factory's list when it is destroyed.
 */
#include "EngineFixture.h"

#include <algorithm>

#include "reciting/modes/BookModes.h"
#include "reciting/modes/SpellStrategy.h"

namespace zidezo::testing {
namespace {

using World = EngineFixture;

// Timers on a clock the test moves, behaving like the toolkit's: starting a running timer (or
// changing its interval) begins its interval afresh.
class TPhasedTimers final : public ITimerFactory {
 public:
  // A timer of this factory; due_ is in the owner's milliseconds and matters only while active_ is
  // set.
  class TPhasedTimer final : public ITimer {
   public:
    explicit TPhasedTimer(TPhasedTimers& owner) : owner_(owner) {}
    // Leaving the owner's list on destruction keeps Advance from calling a freed timer.
    ~TPhasedTimer() override { std::erase(owner_.timers_, this); }
    // A new interval on a running timer moves its next firing to now + interval, just as a restart
    // does.
    void SetInterval(int milliseconds) override {
      interval_ = milliseconds;
      if (active_) due_ = owner_.now_ + interval_;
    }
    int Interval() const override { return interval_; }
    void Start() override {
      active_ = true;
      due_ = owner_.now_ + interval_;
    }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }

   private:
    friend class TPhasedTimers;
    TPhasedTimers& owner_;
    // One second until SetInterval says otherwise.
    int interval_ = 1000;
    long due_ = 0;
    bool active_ = false;
  };

  // The caller owns the timer; the factory keeps only a raw pointer, which the timer's destructor
  // removes again.
  std::unique_ptr<ITimer> CreateTimer() override {
    auto timer = std::make_unique<TPhasedTimer>(*this);
    timers_.push_back(timer.get());
    return timer;
  }
  // Moves the clock, firing every timer that falls due on the way, in time order.
  void Advance(long milliseconds) {
    const long end = now_ + milliseconds;
    // Each pass fires the earliest active timer due by end; on equal times the first in creation
    // order wins, because the comparison is strict.
    for (;;) {
      TPhasedTimer* next = nullptr;
      for (TPhasedTimer* timer : timers_) {
        if (timer->active_ && timer->due_ <= end && (next == nullptr || timer->due_ < next->due_)) next = timer;
      }
      if (next == nullptr) break;
      // The clock stands at the firing time while OnTimer runs, so a restart from inside the
      // callback counts from there.
      now_ = next->due_;
      // Rescheduled before the callback, so a Start or SetInterval inside it overrides this; the 1
      // ms minimum keeps a zero interval from firing forever at one instant.
      next->due_ += std::max(1, next->interval_);
      if (next->OnTimer) next->OnTimer();
    }
    // After the last firing the clock still lands exactly on end.
    now_ = end;
  }

 private:
  long now_ = 0;
  std::vector<TPhasedTimer*> timers_;
};

struct TBriskCase {
  const char* name;
  int keyEveryMs;
  // Lets gtest print a case by its name.
  friend void PrintTo(const TBriskCase& row, std::ostream* out) { *out << row.name; }
};

class BriskLearner : public World, public ::testing::WithParamInterface<TBriskCase> {
 protected:
  TPhasedTimers phased;  // outlives the world, which the fixture frees in TearDown
};

// Regression: every Enter showed the mode again and restarted the one-second study timer, so a
// learner quicker than a second was hardly counted (10 s of Enter every 0.7 s counted 1 s).
TEST_P(BriskLearner, StudyTimeRestartedByEveryKeyFaultCountsEverySecond) {
  TUserBook& book = MakeBook("勤快", 30);
  // The same world as the fixture's, but on the phased timers, so Advance decides when the study
  // timer fires.
  world = std::make_unique<TQueueWorld>(*center, *learner, screen,
                                        TEngineServices{&metrics, &phased, &dialogs, &host, paths.root});
  ASSERT_TRUE(world->OpenBook(book));
  long elapsed = 0;
  // Enter every 700 ms gives 14 presses up to 9800 ms with 200 ms left over; every 1500 ms gives 6
  // presses up to 9000 ms with 1000 ms left; the final Advance makes up exactly 10 seconds.
  while (elapsed + GetParam().keyEveryMs <= 10000) {
    Press(vk::kReturn);
    phased.Advance(GetParam().keyEveryMs);
    elapsed += GetParam().keyEveryMs;
  }
  phased.Advance(10000 - elapsed);
  // Ten seconds must show in the link, in the book's today counter and in the learner's counter
  // alike.
  EXPECT_EQ(world->TopMode()->Link()->seconds, 10);
  EXPECT_EQ(book.Config().Key(BookKey::kStudySecondsToday), 10);
  EXPECT_EQ(StudyCounter(UserKey::kFirstStudyTime), 10);
}

INSTANTIATE_TEST_SUITE_P(Keys, BriskLearner,
                         ::testing::Values(TBriskCase{"enter_every_0_7_s", 700}, TBriskCase{"enter_every_1_5_s", 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression: reopening a book reset the mode already open, which kept its old format.
TEST_F(World, ReopeningABookWithANewFormatKeptTheOldModeFaultOpensTheNewOne) {
  TUserBook& book = MakeBook("换方式", 5);
  Open(book);
  ASSERT_EQ(dynamic_cast<TSpellStrategy*>(world->TopMode()), nullptr);
  // The format changes only in the book's config; the second Open has to read it and build a
  // spelling mode in place of the old one.
  book.Config().Set(BookKey::kReciteFormat, kSpellingFormat);
  Open(book);
  EXPECT_NE(dynamic_cast<TSpellStrategy*>(world->TopMode()), nullptr);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(book.OpenCount(), 1);
}

TEST_F(World, OpeningTheSameBookTwiceKeepsOneModeAndOneOpenCount) {
  TUserBook& book = MakeBook("两次打开", 10);
  Open(book);
  // Moves the selection off row 0 so the fresh selection after reopening can be seen.
  Press(vk::kDown);
  Open(book);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(book.OpenCount(), 1);
  EXPECT_EQ(SelectedRow(), 0) << "the book reopens with a fresh selection";
}

TEST_F(World, OpeningAnOpenBookClosesTheModesAboveIt) {
  TUserBook& first = MakeBook("第一本", 5);
  TUserBook& second = MakeBook("第二本", 5);
  Open(first);
  Open(second);
  ASSERT_EQ(world->ModeCount(), 2);
  // Opening the lower book again closes the mode above it.
  Open(first);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(first.OpenCount(), 1);
  EXPECT_EQ(second.OpenCount(), 0) << "the closed mode lowered its book's count once";
}

TEST_F(World, EscOnTheOnlyModeLeavesItInPlace) {
  TUserBook& book = MakeBook("唯一", 5);
  Open(book);
  Press(vk::kEscape);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(book.OpenCount(), 1);
}

TEST_F(World, EscOnACoveringModeReturnsWithPageAndSelectionIntact) {
  TUserBook& below = MakeBook("下面", 60);
  TUserBook& above = MakeBook("上面", 5);
  // At a height of 300 the 60-word list needs more than one screen, so Next reaches the second
  // screen of page 1.
  SetListHeight(300);
  Open(below);
  Press(vk::kNext);  // the second screen of page 1
  PressTimes(vk::kDown, 3);
  const std::vector<std::string> shown = Names();
  Open(above);
  ASSERT_EQ(world->ModeCount(), 2);
  Press(vk::kEscape);
  EXPECT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(above.OpenCount(), 0);
  EXPECT_EQ(Top().Part(), 1);
  // Page, names and selection are those from before the book was covered.
  EXPECT_EQ(Names(), shown);
  EXPECT_EQ(SelectedRow(), 3);
}

TEST_F(World, AnEmptyStackShowsTheManualWhichKeysDoNotClose) {
  StartWorld();
  world->Show();
  // Neither K nor Esc closes the manual while it is the only mode.
  Press('K');
  Press(vk::kEscape);
  ASSERT_EQ(world->ModeCount(), 1);
  EXPECT_EQ(world->TopMode()->Title(), "帮助");
  EXPECT_NE(screen.Find(screen::Element(screen::kReading))->text.find(TQueueWorld::kNoBookText), std::string::npos);
}

TEST_F(World, TheLearnersLastOpenedBookOpensAtStart) {
  TUserBook& older = MakeBook("旧书", 5);
  TUserBook& newer = MakeBook("新书", 5);
  StartWorld();
  ASSERT_TRUE(world->OpenBook(older));
  ASSERT_TRUE(world->OpenBook(newer));
  // Drops the world and reloads the books so the next start reads only what was stored.
  world.reset();
  learner->LoadBooks();
  StartWorld();
  ASSERT_TRUE(world->OpenStartBook());
  EXPECT_EQ(world->CurrentBook()->Name(), "新书");
}

TEST_F(World, TheFirstTickSlowsTheClockWhetherOrNotTheWindowIsActive) {
  TUserBook& book = MakeBook("时钟", 5);
  // An inactive window still switches to the steady interval after the first tick.
  host.active = false;
  Open(book);
  EXPECT_EQ(world->ClockTimer().Interval(), TQueueWorld::kFirstInterval);
  world->Tick();
  EXPECT_EQ(world->ClockTimer().Interval(), TQueueWorld::kSteadyInterval);
}

TEST_F(World, AFlashShowsGreyForOneTickAndEndsOnTheNext) {
  TUserBook& book = MakeBook("闪烁", 5);
  Open(book);
  // One tick first, so the clock already runs at the steady interval before the flash.
  world->Tick();
  world->Flash("单词关联");
  EXPECT_EQ(world->ClockTimer().Interval(), TQueueWorld::kFlashInterval);
  // The tick after a flash shows its text opaque in kFlashColour; the following tick hides it and
  // returns to the steady interval.
  world->Tick();
  const TScreenElement* markers = screen.Find(screen::Status(screen::kWordMarkers));
  EXPECT_EQ(markers->text, "单词关联");
  EXPECT_EQ(markers->colour, TQueueWorld::kFlashColour);
  EXPECT_FALSE(markers->transparent);
  world->Tick();
  EXPECT_TRUE(markers->transparent);
  EXPECT_FALSE(world->FlashPending());
  EXPECT_EQ(world->ClockTimer().Interval(), TQueueWorld::kSteadyInterval);
}

TEST_F(World, EachCoveredModeIsResetOnceWhenUncoveredHoweverOftenModesComeAndGo) {
  TUserBook& a = MakeBook("甲", 5);
  TUserBook& b = MakeBook("乙", 5);
  TUserBook& c = MakeBook("丙", 5);
  TUserBook& d = MakeBook("丁", 5);
  Open(a);
  Open(b);
  Open(c);
  Press(vk::kDown);
  ASSERT_EQ(world->ModeCount(), 3);
  // The reset request reaches all three open modes, the two covered ones included.
  world->RequestReset(ModeFlag::kLayoutChanged);
  // A fourth mode comes and goes before the covered ones are uncovered.
  Open(d);
  // Closing d uncovers c, which applies its reset and so loses the selection that Down moved.
  Press(vk::kEscape);
  EXPECT_EQ(SelectedRow(), 0) << "c was reset when it was uncovered";
  for (int i = 0; i < 2; ++i) {
    // The mode just below the top keeps its request until Esc uncovers it, and once on top its
    // request is consumed.
    TQueueStrategy* covered = world->ModeAt(world->ModeCount() - 2);
    EXPECT_TRUE(covered->ResetRequested());
    Press(vk::kEscape);
    EXPECT_FALSE(world->TopMode()->ResetRequested());
  }
  EXPECT_EQ(world->ModeCount(), 1);
}

TEST_F(World, StudyTimeStopsAfterThreeHundredIdleSecondsAndAKeyRestartsIt) {
  TUserBook& book = MakeBook("时间", 5);
  Open(book);
  const auto tick_seconds = [&](int seconds) {
    // Calls the study timer's handler directly, one call per second.
    for (int i = 0; i < seconds; ++i) world->TopMode()->Link()->Timer().OnTimer();
  };
  tick_seconds(310);
  // Of 310 idle ticks only the first 300 count; then a key resumes counting.
  EXPECT_EQ(world->TopMode()->Link()->seconds, 300);
  Press(vk::kDown);
  tick_seconds(2);
  EXPECT_EQ(world->TopMode()->Link()->seconds, 302);
  EXPECT_EQ(book.Config().Key(BookKey::kStudySecondsToday), 302);
}

TEST_F(World, StudyTimeDoesNotCountWhileACommandRuns) {
  TUserBook& book = MakeBook("忙", 5);
  Open(book);
  // A tick that arrives while a command runs is not counted.
  world->WhileCommandRuns([&] {
    world->TopMode()->Link()->Timer().OnTimer();
    return 0;
  });
  EXPECT_EQ(world->TopMode()->Link()->seconds, 0);
}

TEST_F(World, TodaysCountersStartAgainWhenTheDayChangesWhileRunning) {
  TUserBook& book = MakeBook("跨天", 5);
  Open(book);
  world->TopMode()->Link()->Timer().OnTimer();
  ASSERT_EQ(StudyCounter(UserKey::kFirstStudyTime), 1);
  Press('1');
  Press(vk::kReturn);
  ASSERT_EQ(book.LearnedToday(), 1);
  // Moving the clock on a day and ticking starts today's counters, the book's today seconds and
  // its learned-today count again.
  clock.Clock().AdvanceDays(1);
  world->Tick();
  EXPECT_EQ(StudyCounter(UserKey::kFirstStudyTime), 0);
  EXPECT_EQ(book.Config().Key(BookKey::kStudySecondsToday), 0);
  EXPECT_EQ(book.LearnedToday(), 0);
}

// Status labels side by side read as one figure ("4 记得" as "state 4"): each shows its value
// with words of its own and names itself in its tool tip.
TEST_F(World, StatusLineRegressionEveryFigureCarriesItsOwnWordsAndEveryLabelItsName) {
  TUserBook& book = MakeBook("状态", 3);
  Open(book);
  Press('2');
  // Every status label's tool tip is its own name.
  for (const char* name : screen::kStatusNames) {
    EXPECT_EQ(screen.Find(screen::Status(name))->toolTip, name);
  }
  // ShownText is what the label displays, words included, while Status returns the bare value the
  // modes wrote.
  auto shown = [this](const char* name) { return screen.Find(screen::Status(name))->ShownText(); };
  EXPECT_EQ(shown(screen::kPageNumber), "第1页");
  EXPECT_EQ(shown(screen::kPageCount), "共1页");
  EXPECT_EQ(shown(screen::kItemsOnScreen), "本屏3W");
  EXPECT_EQ(shown(screen::kMemoryState).rfind("｜", 0), 0u);
  EXPECT_EQ(shown(screen::kMemoryScore).rfind("｜", 0), 0u);
  EXPECT_EQ(shown(screen::kLearnedToday).rfind("今天", 0), 0u);
  EXPECT_EQ(Status(screen::kPageCount), "1") << "the value itself stays as the modes write it";
  EXPECT_EQ(shown(screen::kShowState), "") << "an empty label shows no words either";
}

}  // namespace
}  // namespace zidezo::testing

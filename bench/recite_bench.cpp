// The reciting engine on a large book (100,000 records, 20,000 due): opening it to its first
// screen, one state key, and a K pass over a screen of 14 rows, all on headless devices.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "BigBook.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"

namespace {

using namespace zidezo;
using bench::BigBook;

constexpr int kRowsPerScreen = 14;
// Rows of one-line answers are 20 pixels high (font size 10); 300 pixels hold 14 of them.
constexpr int kListHeight = 300;

// The big book recited by the ready learner with one-line answers (the translation), 50 items a
// page cut into screens of 14, 14, 14 and 8 rows; the command bar shows.
BigBook& Fixture() {
  static const std::unique_ptr<BigBook> book = [] {
    auto made = std::make_unique<BigBook>("recite");
    TUser& user = made->User();
    if (!made->Center().SelectUser(&user) || !user.LoggedIn()) throw std::runtime_error("the learner cannot log in");
    TUserConfig& config = user.Config();
    const bool configured = config.SetKey(UserKey::kFontSize, 10) && config.SetKey(UserKey::kShowTipBar, 1) &&
                            config.SetKey(UserKey::kFirstColumnWidth, 160) &&
                            config.SetKey(UserKey::kShowExampleTranslation, 0) &&
                            user.SaveLayouts(0, {{screen::Element(screen::kMainWindow), 0, 0, 800, kListHeight + 124,
                                                  0xEEF8FB, 10, 0},
                                                 {screen::Element(screen::kWordList), 0, 0, 0, 0, 0xFFFFFF, 12, 0}});
    if (!configured) throw std::runtime_error("the learner's configuration cannot be stored");
    // Stored, so that another program on the kept installation ($ZIDEZO_BENCH_HOME) sees the same book.
    TUserBook& book = made->Book();
    auto store = [&](int key, int value) {
      if (!book.Config().SetKey(user.Number(), book.Number(), value, key)) throw std::runtime_error("a book key");
    };
    for (int key : {BookKey::kShowExplanation, BookKey::kShowPhonetics, BookKey::kShowExample, BookKey::kShowPicture,
                    BookKey::kDropOnHighlighter, BookKey::kFixedBook, BookKey::kMarkingActsOn, BookKey::kBookMode}) {
      store(key, 0);
    }
    store(BookKey::kShowTranslation, 1);
    store(BookKey::kItemsPerPage, 50);
    return made;
  }();
  return *book;
}

// A world of its own on the fixture's learner, with the devices of the command-line driver.
class HeadlessWorld {
 public:
  explicit HeadlessWorld(BigBook& big)
      : world_(big.Center(), big.User(), screen_,
               TEngineServices{&metrics_, &timers_, &dialogs_, &host_, big.Home()}) {}
  TQueueWorld& World() { return world_; }
  TScreenModel& Screen() { return screen_; }
  int Rows() const {
    int rows = 0;
    for (int row = 0; row < screen_.Grid().RowCount(); ++row) rows += screen_.Grid().Cells(0, row).empty() ? 0 : 1;
    return rows;
  }
  const TScriptedDialogs& Dialogs() const { return dialogs_; }

 private:
  TFixedWidthMetrics metrics_;
  TManualTimers timers_;
  TScriptedDialogs dialogs_;
  THeadlessHost host_;
  TScreenModel screen_;
  TQueueWorld world_;
};

// From a new world (the learner just logged in) to the book's first screen in the screen model:
// the book's data, the algorithms, the plan selection, the first page and its cutting.
void OpenBookToFirstScreen(benchmark::State& state) {
  BigBook& big = Fixture();
  std::unique_ptr<HeadlessWorld> headless;
  for (auto _ : state) {
    state.PauseTiming();
    headless.reset();
    headless = std::make_unique<HeadlessWorld>(big);
    state.ResumeTiming();
    if (!headless->World().OpenBook(big.Book())) {
      state.SkipWithError("the book does not open");
      break;  // a skipped run times nothing more
    }
  }
  if (headless && headless->Rows() != kRowsPerScreen) state.SkipWithError("the first screen does not hold 14 rows");
  state.counters["rows"] = headless ? headless->Rows() : 0;
}
BENCHMARK(OpenBookToFirstScreen)->Unit(benchmark::kMillisecond);

// The book open already: it selects afresh (F5, M, or choosing it again).
void ReopenBookToFirstScreen(benchmark::State& state) {
  BigBook& big = Fixture();
  HeadlessWorld headless(big);
  for (auto _ : state) {
    if (!headless.World().OpenBook(big.Book())) {
      state.SkipWithError("the book does not open");
      break;
    }
  }
}
BENCHMARK(ReopenBookToFirstScreen)->Unit(benchmark::kMillisecond);

// A state key on the selected row: its colour, the memory status and the score preview.
void OneStateKey(benchmark::State& state) {
  BigBook& big = Fixture();
  HeadlessWorld headless(big);
  if (!headless.World().OpenBook(big.Book())) state.SkipWithError("the book does not open");
  TScreenElement* preview = headless.Screen().Find(screen::Status(screen::kMemoryScore));
  int key = 0;
  for (auto _ : state) {
    headless.World().KeyDown('1' + key, 0);
    key = 1 - key;
  }
  if (preview == nullptr || preview->text.find("->") == std::string::npos) state.SkipWithError("no score preview shown");
}
BENCHMARK(OneStateKey)->Unit(benchmark::kMicrosecond);

// K on a screen of 14 rows without states: each is recorded (record and history) with the default
// state, all in one transaction, and the next screen shows. Screens of fewer rows (a page's last)
// are passed untimed.
void PassScreenOfFourteenRows(benchmark::State& state) {
  BigBook& big = Fixture();
  HeadlessWorld headless(big);
  if (!headless.World().OpenBook(big.Book())) state.SkipWithError("the book does not open");
  for (auto _ : state) {
    state.PauseTiming();
    while (headless.Rows() != kRowsPerScreen && headless.Rows() > 0) headless.World().KeyDown('K', 0);
    const int before = big.Book().LearnedToday();
    state.ResumeTiming();
    headless.World().KeyDown('K', 0);
    state.PauseTiming();
    if (big.Book().LearnedToday() - before != kRowsPerScreen) {
      state.SkipWithError(headless.Dialogs().messages.empty() ? "the pass did not record 14 rows"
                                                              : headless.Dialogs().messages.back().c_str());
      break;  // the timer stays paused: a skipped run must not resume it
    }
    state.ResumeTiming();
  }
}
BENCHMARK(PassScreenOfFourteenRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

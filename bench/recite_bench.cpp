// The reciting engine on large books (100,000 records and 1,000,000 records, all due): opening
// them to their first screen beside SQLite's own listing of the due ids of the same book, one
// state key, and a K pass over a screen of 14 rows, all on headless devices.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
constexpr int kMillionRecords = 1000000;

// The big book recited by the ready learner with one-line answers (the translation), 50 items a
// page cut into screens of 14, 14, 14 and 8 rows; the command bar shows.
std::unique_ptr<BigBook> ConfiguredBook(const std::string& tag, int records) {
  auto made = std::make_unique<BigBook>(tag, records, 1);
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
}

BigBook& Fixture() {
  static const std::unique_ptr<BigBook> book = ConfiguredBook("recite", bench::kBigBookRecords);
  return *book;
}

BigBook& MillionFixture() {
  static const std::unique_ptr<BigBook> book = ConfiguredBook("recite-million", kMillionRecords);
  return *book;
}

double Milliseconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

// The reference: SQLite itself listing every due id of the book in the book's order (the plan
// rule with the item's own rate, the letter range of a new book), stepped to the last row.
double SqliteListsDueIds(BigBook& big, int& listed) {
  const char* sql =
      "select REFERENCE_ID from Zidezo where User_ID = ? and BOOK_ID = ? and "
      "((? - UPDATE_DATE) / (Speed * 0.04167) >= ABILITY) and (ABILITY < ?) and ('A' <= WORD_NAME and WORD_NAME <= 'Zzz') "
      "order by Word_Index ASC, REFERENCE_ID ASC";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(big.Channel().Handle(), sql, -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(big.Channel().Handle()));
  }
  sqlite3_bind_int(statement, 1, big.User().Number());
  sqlite3_bind_int(statement, 2, big.Book().Number());
  sqlite3_bind_double(statement, 3, bench::kBigBookNow);
  sqlite3_bind_int(statement, 4, big.Book().Config().Key(BookKey::kAbilityLimit));
  const auto start = std::chrono::steady_clock::now();
  listed = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_int(statement, 0));
    ++listed;
  }
  const double elapsed = Milliseconds(std::chrono::steady_clock::now() - start);
  sqlite3_finalize(statement);
  return elapsed;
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
  TManualTimers& Timers() { return timers_; }

 private:
  TFixedWidthMetrics metrics_;
  TManualTimers timers_;
  TScriptedDialogs dialogs_;
  THeadlessHost host_;
  TScreenModel screen_;
  TQueueWorld world_;
};

// From a new world (the learner just logged in) to the book's first screen in the screen model:
// the book's data, the algorithms, the plan selection, the first page and its cutting. Beside it
// (counters, same run, same file): SQLite's listing of every due id of the book, the ratio of the
// medians, the count of the selection that follows the first screen, and the process's peak
// memory so far.
void OpenToFirstScreen(benchmark::State& state, BigBook& big) {
  std::unique_ptr<HeadlessWorld> headless;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    headless.reset();
    headless = std::make_unique<HeadlessWorld>(big);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool opened = headless->World().OpenBook(big.Book());
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    if (!opened) {
      state.SkipWithError("the book does not open");
      break;
    }
  }
  if (headless && headless->Rows() != kRowsPerScreen) state.SkipWithError("the first screen does not hold 14 rows");
  std::vector<double> listings;
  int listed = 0;
  for (int run = 0; run < 5; ++run) listings.push_back(SqliteListsDueIds(big, listed));
  const double open = Median(times), reference = Median(listings);
  state.counters["rows"] = headless ? headless->Rows() : 0;
  state.counters["open_median_ms"] = open;
  state.counters["sqlite_ids_ms"] = reference;
  state.counters["open_per_sqlite"] = reference > 0 ? open / reference : 0;
  state.counters["due_ids"] = listed;
  if (headless) {
    // The count that the status line shows once the first screen is up.
    const auto start = std::chrono::steady_clock::now();
    headless->Timers().FireAll(0);
    state.counters["count_after_ms"] = Milliseconds(std::chrono::steady_clock::now() - start);
    if (headless->World().TopMode() != nullptr &&
        headless->World().TopMode()->Status(screen::kPageCount) != std::to_string((listed + 49) / 50)) {
      state.SkipWithError("the page count is not the count of due items");
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void OpenBookToFirstScreen(benchmark::State& state) { OpenToFirstScreen(state, Fixture()); }
BENCHMARK(OpenBookToFirstScreen)->Unit(benchmark::kMillisecond);

// The same on a book ten times as large: the first screen costs what the first page costs.
void OpenMillionRecordBookToFirstScreen(benchmark::State& state) { OpenToFirstScreen(state, MillionFixture()); }
BENCHMARK(OpenMillionRecordBookToFirstScreen)->Unit(benchmark::kMillisecond);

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
    if (headless.Rows() != kRowsPerScreen) {
      // A small book (the smoke run) is passed through: nothing more to time. The timer stays
      // paused; a skipped benchmark must not resume it.
      state.SkipWithError("no screen of 14 rows is left");
      break;
    }
    const int before = big.Book().LearnedToday();
    state.ResumeTiming();
    headless.World().KeyDown('K', 0);
    state.PauseTiming();
    const bool recorded = big.Book().LearnedToday() - before == kRowsPerScreen;
    if (!recorded) {
      state.SkipWithError(headless.Dialogs().messages.empty() ? "the pass did not record 14 rows"
                                                              : headless.Dialogs().messages.back().c_str());
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(PassScreenOfFourteenRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

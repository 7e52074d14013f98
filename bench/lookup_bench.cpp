// Look-ups and statistics on a large book (100,000 records of 100,000 library words): the book's
// figures, the series of its charts, searches to their first page, and the all-relations list of
// 1,000 groups.
#include <benchmark/benchmark.h>

#include <climits>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <stdexcept>
#include <string>

#include "BigBook.h"
#include "learners/User.h"
#include "learners/WordInfo.h"
#include "reciting/BookCharts.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/modes/LookupModes.h"

namespace {

using namespace zidezo;
using bench::BigBook;

constexpr int kGroups = 1000;
constexpr int kWordsPerGroup = 5;

BigBook& Fixture() {
  static const std::unique_ptr<BigBook> book = [] {
    auto made = std::make_unique<BigBook>("lookup");
    TUser& user = made->User();
    if (!made->Center().SelectUser(&user) || !user.LoggedIn()) throw std::runtime_error("the learner cannot log in");
    // Scores and rounds spread as a book in use has them.
    const bool spread = made->Channel().ExecSql(
        "update Zidezo set ABILITY = REFERENCE_ID % 12, WORD_ROUND = REFERENCE_ID % 23, Speed = 6 + REFERENCE_ID % 30, "
        "UPDATE_DATE = 45000.5 - (REFERENCE_ID % 40) * 0.5 where User_ID = ? and BOOK_ID = ?",
        {Int(user.Number()), Int(made->Book().Number())});
    if (!spread) throw std::runtime_error(made->Channel().LastError());
    TWordInformation& information = user.WordInformation();
    const bool grouped = made->Channel().InTransaction([&] {
      for (int group = 1; group <= kGroups; ++group) {
        if (!information.NewRelation(group, "关联" + std::to_string(group))) return false;
        for (int word = 0; word < kWordsPerGroup; ++word) {
          if (!information.AddWordToRelation(bench::kBigBookFirstWord + group * kWordsPerGroup + word, group)) return false;
        }
      }
      return true;
    });
    if (!grouped) throw std::runtime_error(made->Channel().LastError());
    return made;
  }();
  return *book;
}

// The table's figures: one aggregate statement over the records.
void BookStatistics(benchmark::State& state) {
  BigBook& big = Fixture();
  int total = 0;
  for (auto _ : state) total = big.Book().Statistics().total;
  if (total != big.Records()) state.SkipWithError("the book's total is wrong");
}
BENCHMARK(BookStatistics)->Unit(benchmark::kMillisecond);

// The charts' series: the records read once, histograms and the 14-day forecast by the due rule.
void BookChartSeries(benchmark::State& state) {
  BigBook& big = Fixture();
  int charts = 0;
  for (auto _ : state) {
    const auto series = ReadBookSeries(big.Book(), BookClock(big.Book()));
    if (!series) state.SkipWithError("the records cannot be read");
    charts = static_cast<int>(BookCharts(*series, big.User().Config(), 45000, 700, 400).size());
  }
  state.counters["charts"] = charts;
}
BENCHMARK(BookChartSeries)->Unit(benchmark::kMillisecond);

// The resident memory of the process in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A search opened and its first page of 50 words read, as the search mode does.
void Search(benchmark::State& state, const std::string& expression, int expected_first) {
  BigBook& big = Fixture();
  TWordInformation& information = big.User().WordInformation();
  std::size_t words = 0;
  // What the open result of the search holds, beyond the program before it.
  big.Channel().CloseNamedQuery("BenchSearch");
  const double before = ResidentBytes();
  information.SearchWords("BenchSearch", expression, -1, true);
  state.counters["result MB"] = (ResidentBytes() - before) / 1e6;
  for (auto _ : state) {
    if (!information.SearchWords("BenchSearch", expression, -1, true)) state.SkipWithError("the search fails");
    words = information.LoadWords(information.QueryNumbers("BenchSearch", 0, 50)).size();
  }
  if (static_cast<int>(words) < expected_first) state.SkipWithError("the first page is too short");
  state.counters["first page"] = static_cast<double>(words);
}
// A name prefix (through the name index) that every one of the 100,000 words matches.
void SearchNamePrefixMatchingAll(benchmark::State& state) { Search(state, "word*", 50); }
BENCHMARK(SearchNamePrefixMatchingAll)->Unit(benchmark::kMillisecond);
// Digits are no name pattern: the term searches the translations ("第1234个" and ten more).
void SearchTranslations(benchmark::State& state) { Search(state, "第1234", 11); }
BENCHMARK(SearchTranslations)->Unit(benchmark::kMillisecond);

// The setup dialog's all-relations mode over a book mode, to its first screen.
void AllRelationsList(benchmark::State& state) {
  BigBook& big = Fixture();
  TFixedWidthMetrics metrics;
  TManualTimers timers;
  TScriptedDialogs dialogs;
  THeadlessHost host;
  TScreenModel screen;
  TQueueWorld world(big.Center(), big.User(), screen, TEngineServices{&metrics, &timers, &dialogs, &host, big.Home()});
  if (!world.OpenBook(big.Book())) state.SkipWithError("the book does not open");
  std::size_t groups = 0;
  for (auto _ : state) {
    world.ShowAllRelations(false);
    groups = dynamic_cast<TAllRelationStrategy*>(world.TopMode())->Groups().size();
    state.PauseTiming();
    world.PopMode();
    state.ResumeTiming();
  }
  if (groups != kGroups) state.SkipWithError("not every group is listed");
  state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(AllRelationsList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

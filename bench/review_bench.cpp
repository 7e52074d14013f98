// The review schedule on a large book: 100,000 records, 20,000 of them due.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BigBook.h"
#include "learners/User.h"
#include "learners/Word.h"
#include "reciting/ReviewSchedule.h"

namespace {

using namespace zidezo;

using bench::BigBook;
constexpr int kRecords = bench::kBigBookRecords;
constexpr int kDueEvery = bench::kBigBookDueEvery;
constexpr int kPageSize = 50;

// One installation for all benchmarks, its book open for reciting.
BigBook& Fixture() {
  static const std::unique_ptr<BigBook> book = [] {
    auto made = std::make_unique<BigBook>("review");
    std::string error;
    if (!made->Book().OpenForReciting(error)) throw std::runtime_error(error);
    return made;
  }();
  return *book;
}

void OpenPlanSelectionAndFirstPage(benchmark::State& state) {
  BigBook& big = Fixture();
  std::size_t rows = 0, memory = 0;
  for (auto _ : state) {
    TResultSet* selection = SelectDueItems(big.Book(), "Search1");
    auto page = big.User().LoadItemPage("Search1", kPageSize, true, big.Book(), false, 0);
    benchmark::DoNotOptimize(page.data());
    rows = selection != nullptr ? static_cast<std::size_t>(selection->RowCount()) : 0;
    memory = selection != nullptr ? selection->MemoryUsage() : 0;
    if (page.size() != kPageSize) state.SkipWithError("the first page is not full");
  }
  state.counters["due_rows"] = static_cast<double>(rows);
  state.counters["selection_MB"] = static_cast<double>(memory) / (1024.0 * 1024.0);
}
BENCHMARK(OpenPlanSelectionAndFirstPage)->Unit(benchmark::kMillisecond);

// The same first page from the lazy selection the reciting modes read: the numbers of the page
// (and a page ahead) in the book's order, then the page's items.
void OpenLazySelectionAndFirstPage(benchmark::State& state) {
  BigBook& big = Fixture();
  std::size_t rows = 0;
  for (auto _ : state) {
    TDueSelection selection(big.Book(), big.Book().BookMode());
    auto page = big.User().LoadItems(selection.Numbers(0, kPageSize), true, big.Book(), false);
    benchmark::DoNotOptimize(page.data());
    rows = page.size();
  }
  if (rows != kPageSize) state.SkipWithError("the first page is not full");
}
BENCHMARK(OpenLazySelectionAndFirstPage)->Unit(benchmark::kMillisecond);

// One answer per iteration, each committed with its history entry; the median of single answers
// is reported beside the mean.
void RecordOneAnswer(benchmark::State& state) {
  BigBook& big = Fixture();
  SelectDueItems(big.Book(), "Answers");
  auto items = big.User().LoadItemPage("Answers", kRecords / kDueEvery, true, big.Book(), false, 0);
  std::vector<double> times;
  std::size_t next = 0;
  std::string error;
  for (auto _ : state) {
    TWord& item = *items[next++ % items.size()];
    item.grade = 1 + static_cast<int>(next % 2);
    const auto start = std::chrono::steady_clock::now();
    const bool stored = RecordAnswer(big.Book(), item, error);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!stored) state.SkipWithError(error.c_str());
  }
  if (!times.empty()) {
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
  }
}
BENCHMARK(RecordOneAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Forty learners reciting at once against one class server on loopback, each over a connection
// of his own: every answer is one transaction (the record updated in place, the word's counter
// added to). Reports the median and 99th percentile answer times, and fails when an answer was
// lost or doubled. Needs the private server (scripts/pg-server start DIR, ZIDEZO_PG_SERVER_DIR=DIR);
// runs ZIDEZO_LOAD_SECONDS seconds (3 by default; 60 for the full run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "PgServer.h"
#include "data/AdoChannel.h"
#include "learners/ClassServer.h"

namespace zidezo {
namespace {

// Each learner runs on its own thread with its own connection.
constexpr int kLearners = 40;
// The learners are numbered 5000 to 5039. The final sums cover every row with User_ID >=
// kFirstLearner, so only these copies may carry such IDs.
constexpr int kFirstLearner = 5000;

void BM_FortyLearnersReciting(benchmark::State& state) {
  std::string reason;
  const auto server = testing::RunningPgServer(reason);
  if (!server) {
    state.SkipWithError(reason.c_str());
    return;
  }
  const char* seconds_text = std::getenv("ZIDEZO_LOAD_SECONDS");
  // Unset or empty gives 3 seconds; "0" or text that is not a number gives 1, because atoi returns
  // 0 and max lifts it.
  const int seconds = seconds_text && *seconds_text ? std::max(1, std::atoi(seconds_text)) : 3;
  testing::TPgScratchDatabase scratch(*server);
  std::string error;
  if (!scratch.Ready() || !InitialiseServer(scratch.Url(), "", error)) {
    state.SkipWithError(("server init: " + error + scratch.Error()).c_str());
    return;
  }
  TAdoChannel admin;
  admin.OpenServer({scratch.Url(), "", "config"});
  // Each simulated learner gets the ready learner's records as his own.
  for (int k = 0; k < kLearners; ++k) {
    // Learner 117's records are copied with WORD_ROUND set to 0, and every ReciteCount starts at
    // 0. Each stored answer adds exactly one to both, so their sums must end equal to the count of
    // answers.
    admin.ExecSql(
        "insert into Zidezo (User_ID, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, "
        "RANDOM_NUM, WORD_ROUND, ABILITY, State, ABILITY2, State2, ABILITY3, State3, Speed, UPDATE_DATE, Real_Date) "
        "select ?, BOOK_ID, REFERENCE_ID, BOOK_INDEX, WORD_NAME, Word_Index, Word_Frequency, RANDOM_NUM, 0, ABILITY, "
        "State, ABILITY2, State2, ABILITY3, State3, Speed, UPDATE_DATE, Real_Date from Zidezo where User_ID = 117",
        {Int(kFirstLearner + k)});
    admin.ExecSql("insert into UserWordInfo (User_ID, Word_ID, ReciteCount) select distinct ?, REFERENCE_ID, 0 "
                  "from Zidezo where User_ID = 117",
                  {Int(kFirstLearner + k)});
  }
  auto records = admin.Query("select BOOK_ID, REFERENCE_ID from Zidezo where User_ID = 117");
  std::vector<std::pair<int, int>> items;
  for (records->First(); !records->Eof(); records->Next()) items.emplace_back(records->AsInt("BOOK_ID"), records->AsInt("REFERENCE_ID"));
  if (items.empty()) {
    state.SkipWithError("the ready learner has no records");
    return;
  }
  for (auto _ : state) {
    std::vector<std::vector<double>> times(kLearners);
    std::atomic<int> failures{0};
    std::vector<int> answered(kLearners, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> learners;
    for (int k = 0; k < kLearners; ++k) {
      // Every thread writes only its own slot of times and answered, so only failures needs to be
      // atomic.
      learners.emplace_back([&, k] {
        TAdoChannel channel;
        if (!channel.OpenServer({scratch.Url(), "", "config"})) {
          ++failures;
          return;
        }
        // Seeding with k repeats each learner's sequence of picks from run to run.
        std::mt19937 random(static_cast<unsigned>(k));
        const int user = kFirstLearner + k;
        while (std::chrono::steady_clock::now() < end) {
          const auto& [book, item] = items[random() % items.size()];
          const int grade = static_cast<int>(random() % 5) + 1;
          const auto start = std::chrono::steady_clock::now();
          // Both updates go in one list, so a lost or doubled answer moves both sums away from
          // total.
          const bool stored = channel.ExecSqlList(
              {{"update Zidezo set WORD_ROUND = WORD_ROUND + 1, ABILITY = ?, State = ?, UPDATE_DATE = ? "
                "where User_ID = ? and BOOK_ID = ? and REFERENCE_ID = ?",
                {Int(grade * 2), Int(grade), Real(45000.5), Int(user), Int(book), Int(item)}},
               {"update UserWordInfo set ReciteCount = ReciteCount + 1 where User_ID = ? and Word_ID = ?",
                {Int(user), Int(item)}}});
          times[static_cast<std::size_t>(k)].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          if (stored) {
            ++answered[static_cast<std::size_t>(k)];
          } else {
            ++failures;
          }
        }
      });
    }
    // The threads must finish before their vectors are read.
    for (auto& learner : learners) learner.join();
    std::vector<double> all;
    int total = 0;
    for (int k = 0; k < kLearners; ++k) {
      all.insert(all.end(), times[static_cast<std::size_t>(k)].begin(), times[static_cast<std::size_t>(k)].end());
      total += answered[static_cast<std::size_t>(k)];
    }
    std::sort(all.begin(), all.end());
    const auto stored_rounds = admin.QueryInteger("select sum(WORD_ROUND) from Zidezo where User_ID >= ?", {Int(kFirstLearner)});
    const auto stored_counts =
        admin.QueryInteger("select sum(ReciteCount) from UserWordInfo where User_ID >= ?", {Int(kFirstLearner)});
    // value_or(-1) turns a failed query into a mismatch.
    if (stored_rounds.value_or(-1) != total || stored_counts.value_or(-1) != total || failures > 0) {
      state.SkipWithError("answers lost or doubled");
    }
    state.counters["answers"] = total;
    state.counters["answers_per_second"] = static_cast<double>(total) / seconds;
    state.counters["median_ms"] = all.empty() ? 0 : all[all.size() / 2];
    // With 1,000 times the index is 990; min keeps small samples inside the vector.
    state.counters["p99_ms"] = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    state.counters["failures"] = failures.load();
  }
}
// One iteration, because the sums are checked against the rows of the whole database; real time,
// because the work runs on other threads.
BENCHMARK(BM_FortyLearnersReciting)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace zidezo

BENCHMARK_MAIN();

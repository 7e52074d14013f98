// Question banks on a large bank: 40,000 questions, 10,000 materials, 1,000 papers of 100 questions.
#include <benchmark/benchmark.h>

#include <string>

#include "BigBank.h"
#include "exercises/composition/QuestionFilter.h"
#include "exercises/session/TestSession.h"
#include "learners/User.h"

namespace {

using namespace zidezo;
using namespace zidezo::exercises;
using namespace zidezo::bench;

// The question list of the root with every node below it (all 50,000 rows).
void QuestionListOfTheRoot(benchmark::State& state) {
  BigBank& big = Big();
  TListRequest request;
  request.include_below = true;
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<TQuestion>> questions;
    std::string error;
    if (!ListQuestions(big.Bank(), kLearner, request, QuestionTypeTitles(), questions, error)) state.SkipWithError(error.c_str());
    rows = questions.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(QuestionListOfTheRoot)->Unit(benchmark::kMillisecond);

// Opening a paper of 100 questions as the test mode does: rows, options, materials, deciphering.
void OpenAPaperOf100Questions(benchmark::State& state) {
  BigBank& big = Big();
  int paper = 1;
  for (auto _ : state) {
    TTestSession session(big.Bank(), kLearner, kKey, QuestionTypeTitles());
    std::string error;
    if (!session.Load(TSessionSource{TSourceKind::Paper, paper, {}, false}, error)) state.SkipWithError(error.c_str());
    paper = paper % kPapers + 1;
    benchmark::DoNotOptimize(session.Questions().size());
  }
}
BENCHMARK(OpenAPaperOf100Questions)->Unit(benchmark::kMillisecond);

// Handing in 100 answers: history rules, the sheet and every answer in one transaction.
void HandInOf100Questions(benchmark::State& state) {
  BigBank& big = Big();
  int paper = 500;
  for (auto _ : state) {
    state.PauseTiming();
    TTestSession session(big.Bank(), kLearner, kKey, QuestionTypeTitles());
    std::string error;
    if (!session.Load(TSessionSource{TSourceKind::Paper, paper, {}, false}, error)) state.SkipWithError(error.c_str());
    for (TQuestion* question : session.Answerable()) session.ChooseOption(*question, question->QuestionID % 2 + 1);
    paper = paper % kPapers + 1;
    state.ResumeTiming();
    if (!session.HandIn(45001.5, 600, error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(HandInOf100Questions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

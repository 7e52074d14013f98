// English explanations from WordNet: the first explanation of a word once the database is open
// (the exception lists read), and the check that decides whether key E is offered. Each word is
// explained through the sorted index files on disk; nothing is read whole per word.
#include <benchmark/benchmark.h>

#include <array>
#include <stdexcept>
#include <string>

#include "learners/EnglishDictionary.h"
#include "learners/WordNet.h"

namespace {

using namespace zidezo;

// Common words, inflected forms and a miss; "went", "better" and "go" have many senses.
constexpr std::array<const char*, 12> kWords{"went",  "studies", "better", "children", "running", "boxes",
                                             "go",    "take",    "light",  "looked up", "zzqx",   "serendipity"};

const TWordNet& Opened() {
  static const TWordNet wordnet(kDefaultWordNetFolder);
  if (!wordnet.Available()) throw std::runtime_error("WordNet is not installed");
  wordnet.Entry("first use");  // reads the exception lists
  return wordnet;
}

// The very first use: the files opened and the exception lists read, then one word explained.
void BM_FirstUse(benchmark::State& state) {
  for (auto _ : state) {
    const TWordNet wordnet(kDefaultWordNetFolder);
    benchmark::DoNotOptimize(wordnet.Entry("went").groups.size());
  }
}
BENCHMARK(BM_FirstUse)->Unit(benchmark::kMillisecond)->Iterations(20);

// No explanation is kept between calls: every call explains the word from the files.
void BM_FirstExplanationOfAWord(benchmark::State& state) {
  const TWordNet& wordnet = Opened();
  std::size_t next = 0;
  for (auto _ : state) {
    const TEnglishEntry entry = wordnet.Entry(kWords[next++ % kWords.size()]);
    benchmark::DoNotOptimize(entry.groups.size());
  }
}
BENCHMARK(BM_FirstExplanationOfAWord)->Unit(benchmark::kMillisecond)->Iterations(240);

void BM_ExplanationAsDocument(benchmark::State& state) {
  const TWordNet& wordnet = Opened();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string html = WordNetHtml(wordnet.Entry(kWords[next++ % kWords.size()]));
    benchmark::DoNotOptimize(html.size());
  }
}
BENCHMARK(BM_ExplanationAsDocument)->Unit(benchmark::kMillisecond)->Iterations(240);

void BM_HasExplanation(benchmark::State& state) {
  const TWordNet& wordnet = Opened();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wordnet.Has(kWords[next++ % kWords.size()]));
}
BENCHMARK(BM_HasExplanation)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();

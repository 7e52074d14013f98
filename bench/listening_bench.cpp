// Listening material: 500 words exported to the wave, MP3 and lyric files, spoken by the voice or
// from recordings. Counters: the longest single step (the most time between two progress reports,
// and so what a cancel waits for at worst) and the time Cancel itself takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/DataRoot.h"
#include "learners/Voices.h"
#include "media/ListeningMaterial.h"
#include "media/WaveFile.h"

namespace zidezo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWords = 500;

// The library's words (both basic books), repeated up to 500.
std::vector<TListeningWord> LibraryWords() {
  std::vector<TListeningWord> library;
  for (const char* book : {"basic-1.tsv", "basic-2.tsv"}) {
    std::ifstream in(ReferenceDataDir() / "library" / "words" / book);
    std::string line;
    std::getline(in, line);  // titles
    while (std::getline(in, line)) {
      const auto tab = line.find('\t');
      const auto translation = line.find('\t', line.find('\t', tab + 1) + 1);
      library.push_back({line.substr(0, tab), line.substr(translation + 1, line.find('\t', translation + 1) - translation - 1)});
    }
  }
  if (library.empty()) throw std::runtime_error("no library words");
  std::vector<TListeningWord> words;
  for (int i = 0; i < kWords; ++i) words.push_back(library[static_cast<std::size_t>(i) % library.size()]);
  return words;
}

fs::path Scratch(const std::string& tag) {
  const fs::path folder = fs::temp_directory_path() / ("zidezo-bench-" + tag + "-" + std::to_string(getpid()));
  fs::create_directories(folder / "out");
  fs::create_directories(folder / "wav");
  return folder;
}

// A recording of 700 ms, 16-bit mono 22050 Hz, as a recorded word typically is.
void RecordAll(const std::vector<TListeningWord>& words, const fs::path& wav) {
  Bytes data;
  for (int i = 0; i < 22050 * 7 / 10; ++i) {
    const auto sample = static_cast<std::int16_t>(9000 * std::sin(i * 0.07) * std::sin(i * 0.0003));
    data.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    data.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  std::string error;
  for (const TListeningWord& word : words) {
    if (!WriteWave(wav / (word.word + ".wav"), TWaveFormat::Pcm(1, 22050, 16), data, error)) {
      throw std::runtime_error(error);
    }
  }
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void Export(benchmark::State& state, bool synthesised) {
  const fs::path folder = Scratch(synthesised ? "listen-voice" : "listen-recorded");
  const std::vector<TListeningWord> words = LibraryWords();
  TVoices voices;
  if (synthesised && !voices.Available()) {
    state.SkipWithError("no espeak-ng voice");
    return;
  }
  if (!synthesised) RecordAll(words, folder / "wav");
  TListeningOptions options;
  options.explanation = true;
  options.synthesis = synthesised;
  double longest_step = 0, seconds = 0;
  for (auto _ : state) {
    TListeningExport run(words, options, folder / "out", folder / "wav", synthesised ? &voices : nullptr);
    for (bool more = true; more;) {
      const auto start = Clock::now();
      more = run.Step();
      longest_step = std::max(longest_step, Milliseconds(Clock::now() - start));
    }
    if (!run.Finished()) {
      state.SkipWithError(run.Error().c_str());
      break;
    }
    seconds = run.Summary().seconds;
    state.PauseTiming();
    for (const auto* file : {&run.Summary().files.wav, &run.Summary().files.mp3, &run.Summary().files.lrc}) {
      fs::remove(*file);
    }
    state.ResumeTiming();
  }
  // Cancelling half-way: what the user waits for after "取消" is at most one step and this.
  TListeningExport run(words, options, folder / "out", folder / "wav", synthesised ? &voices : nullptr);
  for (int i = 0; i < kWords / 2; ++i) run.Step();
  const auto start = Clock::now();
  run.Cancel();
  state.counters["cancel_ms"] = Milliseconds(Clock::now() - start);
  state.counters["longest_step_ms"] = longest_step;
  state.counters["material_s"] = seconds;
  fs::remove_all(folder);
}

void BM_Export500SynthesisedWords(benchmark::State& state) { Export(state, true); }
void BM_Export500RecordedWords(benchmark::State& state) { Export(state, false); }
BENCHMARK(BM_Export500SynthesisedWords)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Export500RecordedWords)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace zidezo::bench

BENCHMARK_MAIN();

// Decks: importing a deck of 10,000 notes with 2,000 sound files (goal: at most 3 s).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "decks/AnkiExport.h"
#include "decks/AnkiImport.h"
#include "learners/NewInstallation.h"
#include "media/Pronunciation.h"

namespace {

using namespace zidezo;
namespace fs = std::filesystem;

constexpr int kNotes = 10000;
// Every kNotes / kSounds = 5th note, i = 0, 5, ..., 9995, gets a sound, which gives 2,000 sounds.
constexpr int kSounds = 2000;

// A deck written by the export, so that it is of the classic layout: every fifth note has a
// sound of half a second.
struct Deck {
  Deck() : folder(fs::temp_directory_path() / ("zidezo-bench-deck" + std::to_string(getpid()))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    TAudioClip clip;
    clip.sampleRate = 16000;
    // 8,000 samples at 16,000 Hz make half a second of sound.
    for (int i = 0; i < 8000; ++i) clip.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.2)));
    const Bytes wave = ClipWave(clip);
    decks::TExportDeck deck;
    deck.name = "bench";
    for (int i = 0; i < kNotes; ++i) {
      decks::TExportItem item{"deckword" + std::to_string(i), "ˈwɜːd", "n. <b>单词</b> " + std::to_string(i),
                              "This is word " + std::to_string(i) + ".", "这是单词。", "", {}};
      if (i % (kNotes / kSounds) == 0) {
        item.sound_name = item.word + ".wav";
        item.sound = wave;
      }
      deck.items.push_back(std::move(item));
    }
    std::string error;
    decks::WriteAnkiPackage(file, deck, 1'700'000'000'000, error);
  }
  ~Deck() { fs::remove_all(folder); }
  fs::path folder;
  // This is declared after folder, so it is initialised from it.
  fs::path file = folder / "bench.apkg";
};

void BM_ImportDeckOf10000NotesWith2000Sounds(benchmark::State& state) {
  // The package is written once and reused by every run.
  static Deck deck;
  int round = 0;
  for (auto _ : state) {
    // Each round imports into a new home folder, and making the installation stays outside the
    // timing.
    state.PauseTiming();
    const DataPaths paths{deck.folder / ("home" + std::to_string(++round))};
    std::string error;
    EnsureInstallation(paths, error);
    state.ResumeTiming();
    auto opened = decks::TAnkiDeck::Open(deck.file, error);
    const decks::TAnkiImportSummary summary = decks::ImportAnkiDeck(paths, *opened, {"bench", {}, false, {}, {}});
    // The summary must count every note and every sound.
    if (summary.words != kNotes || summary.recordings != kSounds) state.SkipWithError("the import lost words or sounds");
    state.PauseTiming();
    fs::remove_all(paths.root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportDeckOf10000NotesWith2000Sounds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

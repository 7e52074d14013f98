// Sound: from a word to its first frame handed to the device (recorded and synthesised), parsing a
// 10,000-line lyric file, a 1 MB lyric of one line and unclosed header tags, writing back a 50 MB
// lyric, and opening a 60-minute MP3 and seeking in it.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Timer.h"
#include "data/DataRoot.h"
#include "learners/DataCenter.h"
#include "learners/NewInstallation.h"
#include "learners/Voices.h"
#include "reciting/engine/HeadlessDevices.h"
#include "reciting/engine/QueueWorld.h"
#include "media/AudioMedia.h"
#include "media/AudioOutput.h"
#include "media/LyricHandle.h"
#include "media/Pronunciation.h"
#include "media/WaveFile.h"

namespace zidezo::bench {
namespace {

namespace fs = std::filesystem;

// A timer factory whose timers do nothing, never report themselves active and always give an
// interval of 200. This lets a TAudioMedia be built without a running clock.
class IdleTimers final : public ITimerFactory {
  class Timer final : public ITimer {
    void SetInterval(int) override {}
    int Interval() const override { return 200; }
    void Start() override {}
    void Stop() override {}
    bool Active() const override { return false; }
  };

 public:
  std::unique_ptr<ITimer> CreateTimer() override { return std::make_unique<Timer>(); }
};

fs::path Scratch(const std::string& tag) {
  const fs::path folder = fs::temp_directory_path() / ("zidezo-bench-" + tag + "-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}

// A word's recording of one second, 16-bit mono 22050 Hz, in wav/a/apple.wav.
void WordToFirstFrame(benchmark::State& state, bool recorded) {
  // The scratch folder of this process with a "wav" folder inside it. At the end, the folder is
  // removed through parent_path().
  const fs::path wav = Scratch("words") / "wav";
  fs::create_directories(wav / "a");
  // 22,050 samples give one second at 22,050 Hz. With an amplitude of 8,000, the sine stays well
  // inside the 16-bit range.
  std::vector<std::int16_t> tone(22050);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
  // Copies the samples 2 bytes each, in the machine's byte order, which gives 44,100 bytes of
  // sample data.
  Bytes data(reinterpret_cast<const std::uint8_t*>(tone.data()),
             reinterpret_cast<const std::uint8_t*>(tone.data()) + tone.size() * 2);
  std::string error;
  if (!WriteWave(wav / "a" / "apple.wav", TWaveFormat::Pcm(1, 22050, 16), data, error)) throw std::runtime_error(error);
  TVoices voices;
  if (!recorded && !voices.Available()) {
    state.SkipWithError("no espeak-ng voice");
    return;
  }
  TVirtualAudioOutput output;
  // The pronouncer plays into the virtual output and looks for recordings under the wav folder,
  // where apple.wav is found as a/apple.wav.
  TPronouncer pronouncer(output, &voices, wav);
  pronouncer.SetSetting(recorded ? TPronunciationSetting::Recording : TPronunciationSetting::Synthesis);
  for (auto _ : state) {
    pronouncer.PronounceWord("apple", error);
    // The time covers pronouncing the word plus pulling its first block from the virtual output,
    // which is the frame the device would receive first.
    output.PullFirstBlock();
    benchmark::DoNotOptimize(output.FirstBlock().data());
  }
  fs::remove_all(wav.parent_path());
}

void BM_RecordedWordToFirstFrame(benchmark::State& state) { WordToFirstFrame(state, true); }
void BM_SynthesisedWordToFirstFrame(benchmark::State& state) { WordToFirstFrame(state, false); }
BENCHMARK(BM_RecordedWordToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynthesisedWordToFirstFrame)->Unit(benchmark::kMillisecond);

// The world's road from the key W to the device: the ready learner of a new installation recites
// his library book; its first word "the" has a recording, or is spoken (user key 4 = 1).
class SoundHost final : public IEngineHost {
 public:
  // pronouncer is initialised with output, which is declared before it, so output already exists
  // when the pronouncer is constructed. The engine's Pronounce calls are routed to this
  // pronouncer.
  SoundHost(TVoices& voices, const fs::path& wav) : pronouncer(output, &voices, wav) {}
  bool WindowActive() const override { return true; }
  void Pronounce(const std::string& word) override {
    std::string error;
    pronouncer.PronounceWord(word, error);
  }
  TVirtualAudioOutput output;
  TPronouncer pronouncer;
};

void KeyToFirstFrame(benchmark::State& state, bool recorded) {
  const fs::path home = Scratch("key");
  std::string error;
  // A new installation in the scratch home, whose first learner is selected and logged in below.
  if (!EnsureInstallation(DataPaths{home}, error)) throw std::runtime_error(error);
  TDataCenter center(DataPaths{home});
  if (!center.Open(error)) throw std::runtime_error(error);
  TUser& user = *center.Learners().front();
  if (!center.SelectUser(&user) || !user.LoggedIn()) throw std::runtime_error("the learner cannot log in");
  fs::create_directories(home / "wav" / "t");
  // 44,100 zero bytes give one second of silence at 16-bit mono 22,050 Hz (22,050 samples × 2
  // bytes).
  if (!WriteWave(home / "wav" / "t" / "the.wav", TWaveFormat::Pcm(1, 22050, 16), Bytes(44100, 0), error)) {
    throw std::runtime_error(error);
  }
  TVoices& voices = center.Voices();
  if (!recorded && !voices.Available()) {
    state.SkipWithError("no espeak-ng voice");
    return;
  }
  // Sets the pronunciation key to 0 for recordings and to 1 for the spoken voice, matching the
  // setting given to the host's pronouncer.
  user.Config().SetKey(UserKey::kPronunciation, recorded ? 0 : 1);
  SoundHost host(voices, home / "wav");
  host.pronouncer.SetSetting(recorded ? TPronunciationSetting::Recording : TPronunciationSetting::Synthesis);
  TFixedWidthMetrics metrics;
  TManualTimers timers;
  TScriptedDialogs dialogs;
  TScreenModel screen;
  {
    TQueueWorld world(center, user, screen, TEngineServices{&metrics, &timers, &dialogs, &host, home});
    if (!world.OpenStartBook() || world.CurrentItem() == nullptr) throw std::runtime_error("no book to recite");
    for (auto _ : state) {
      // Each iteration presses W once and takes the first block that reaches the device.
      world.KeyDown('W', 0);
      host.output.PullFirstBlock();
      benchmark::DoNotOptimize(host.output.FirstBlock().data());
    }
    state.SetLabel(world.CurrentItem()->name);
  }
  fs::remove_all(home);
}

void BM_KeyWToFirstFrameRecorded(benchmark::State& state) { KeyToFirstFrame(state, true); }
void BM_KeyWToFirstFrameSynthesised(benchmark::State& state) { KeyToFirstFrame(state, false); }
BENCHMARK(BM_KeyWToFirstFrameRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyWToFirstFrameSynthesised)->Unit(benchmark::kMillisecond);

void BM_ParseLyricOf10000Lines(benchmark::State& state) {
  std::string text = "[ti:Listening]\r\n[ar:Teacher]\r\n";
  for (int line = 0; line < 10000; ++line) {
    text += "[" + TimeText(line * 2370) + "]This is sentence number " + std::to_string(line) + " of the lesson.\r\n";
  }
  for (auto _ : state) {
    TLyricHandle lyric;
    lyric.LoadFromBytes(text);
    benchmark::DoNotOptimize(lyric.Count());
  }
}
BENCHMARK(BM_ParseLyricOf10000Lines)->Unit(benchmark::kMillisecond);

// A lyric of one line of about 1 MB: a time tag before every short phrase and no line end.
void BM_ParseOneLineLyricOf1MB(benchmark::State& state) {
  std::string text;
  // Adds phrases until the text reaches 1 << 20 bytes (1,048,576). The phrases are tagged 700 ms
  // apart, and the product is computed as long long.
  for (int phrase = 0; text.size() < (1 << 20); ++phrase) {
    text += "[" + TimeText(phrase * 700LL) + "]phrase " + std::to_string(phrase) + " ";
  }
  for (auto _ : state) {
    TLyricHandle lyric;
    lyric.LoadFromBytes(text);
    benchmark::DoNotOptimize(lyric.Count());
  }
  state.counters["file_MB"] = text.size() / 1e6;
}
BENCHMARK(BM_ParseOneLineLyricOf1MB)->Unit(benchmark::kMillisecond);

// 400,000 header tags that are never closed, on one line.
void BM_ParseUnclosedHeaderTags(benchmark::State& state) {
  std::string text;
  // Each "[ar:x " is 6 bytes with no closing bracket, so the single line comes to 2,400,000 bytes.
  for (int tag = 0; tag < 400000; ++tag) text += "[ar:x ";
  for (auto _ : state) {
    TLyricHandle lyric;
    lyric.LoadFromBytes(text);
    benchmark::DoNotOptimize(lyric.Info().Artist.size());
  }
}
BENCHMARK(BM_ParseUnclosedHeaderTags)->Unit(benchmark::kMillisecond);

// Writing back a parsed lyric file of 50 MB: 1.2 million lines, a tenth of their texts repeated.
void BM_WriteParsedLyricOf50MB(benchmark::State& state) {
  std::string text;
  for (int line = 0; text.size() < 50'000'000; ++line) {
    const int sentence = line % 10 == 0 ? line / 10 % 100 : line;
    text += "[" + TimeText(line * 1500LL) + "]This is sentence " + std::to_string(sentence) + ".\r\n";
  }
  // Parsed once outside the loop, so only Write is timed.
  TLyricHandle lyric;
  lyric.LoadFromBytes(text);
  std::size_t written = 0;
  for (auto _ : state) {
    written = lyric.Write(0).size();
    benchmark::DoNotOptimize(written);
  }
  state.counters["lines"] = lyric.Count();
  state.counters["written_MB"] = written / 1e6;
}
BENCHMARK(BM_WriteParsedLyricOf50MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 60-minute mono MP3 at 22050 Hz, made once per run with libsndfile's encoder.
Bytes SixtyMinuteMp3() {
  const fs::path file = Scratch("mp3") / "listening.mp3";
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  // Asks libsndfile for MPEG Layer III. sf_open returns null when the library has no encoder for
  // it.
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (out == nullptr) throw std::runtime_error(std::string("no MP3 encoder: ") + sf_strerror(nullptr));
  double quality = 0.0;  // smallest file
  sf_command(out, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof quality);
  std::vector<short> block(22050);
  // 3,600 one-second blocks. The phase uses the running sample index second * 22050 + i, so the
  // sine continues from one block to the next.
  for (int second = 0; second < 3600; ++second) {
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<short>(6000 * std::sin((second * 22050 + i) * 0.03));
    sf_writef_short(out, block.data(), static_cast<sf_count_t>(block.size()));
  }
  sf_close(out);
  // The encoded file is read back into memory and its folder deleted, so later work runs on bytes
  // only.
  std::ifstream in(file, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(file.parent_path());
  return bytes;
}

void BM_OpenSixtyMinuteMp3AndSeek(benchmark::State& state) {
  // Static, so the hour of audio is encoded only once per process, however often the benchmark
  // runs.
  static const Bytes mp3 = SixtyMinuteMp3();
  TVirtualAudioOutput output;
  IdleTimers timers;
  std::string error;
  for (auto _ : state) {
    TAudioMedia player(output, timers);
    if (!player.LoadFromBytes(mp3, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // 45 × 60 × 1000 = 2,700,000 ms, which is the 45-minute mark.
    player.SeekTo(45 * 60 * 1000);
    output.PullFirstBlock();
    benchmark::DoNotOptimize(output.FirstBlock().data());
  }
  state.counters["length_min"] = 0;
  TAudioMedia player(output, timers);
  player.LoadFromBytes(mp3, error);
  // The length is read from a separate load after the loop and converted from milliseconds to
  // minutes by dividing by 60,000.
  state.counters["length_min"] = player.GetLength() / 60000.0;
  state.counters["file_MB"] = mp3.size() / 1e6;
}
BENCHMARK(BM_OpenSixtyMinuteMp3AndSeek)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zidezo::bench

BENCHMARK_MAIN();

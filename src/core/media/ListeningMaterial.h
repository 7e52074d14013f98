#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/AudioClip.h"
#include "media/LyricHandle.h"

namespace zidezo {

class TVoices;

// Listening material: one wave file and one MP3 file in which every word of a list is spoken after
// a pause, and a lyric file that shows each word (and its explanation) while it is heard.

// The material's own format: mono, 11025 samples per second, 8 bits (the silence wave's format).
inline constexpr int kMaterialRate = 11025;
// The MP3 is written at this rate: some players refuse 11025 Hz MP3.
inline constexpr int kMaterialMp3Rate = 22050;

// One word of the list, in the list's order.
struct TListeningWord {
  std::string word;
  std::string explanation;
};

struct TListeningOptions {
  bool explanation = false;  // "包含释义": the explanation on each lyric line
  bool synthesis = false;    // "包含无真人发音单词": words without a recording are spoken by the voice
  int interval_seconds = 3;  // the pause before each word, 1 .. 20
  int offset_seconds = 2;    // the lyric line against the word's start, 1 - interval .. interval - 1
};

inline constexpr int kMinListeningInterval = 1;
inline constexpr int kMaxListeningInterval = 20;
inline int MinListeningOffset(int interval_seconds) { return 1 - interval_seconds; }
inline int MaxListeningOffset(int interval_seconds) { return interval_seconds - 1; }
// Empty when the options are in range, else a message that names the value.
std::string CheckListeningOptions(const TListeningOptions& options);

// The explanation as one lyric line: trimmed, carriage returns and line feeds made spaces.
std::string CleanExplanation(std::string_view explanation);

struct TListeningFiles {
  std::filesystem::path wav, mp3, lrc;
};
// Zidezo.wav/.mp3/.lrc in the folder, or Zidezo(n).* for the first n from 1 to 10000 for which none
// of the three exists; nothing with a message when every name is taken.
std::optional<TListeningFiles> ChooseListeningFiles(const std::filesystem::path& folder, std::string& error);

// The clip in the material format: channels mixed to one, resampled to kMaterialRate, 8-bit
// unsigned (silence is 0x80).
std::vector<std::uint8_t> MaterialSamples(const TAudioClip& clip);

// A word left out of the material, and why.
struct TListeningSkip {
  std::string word;
  std::string reason;
};

struct TListeningSummary {
  TListeningFiles files;
  int words = 0;  // words heard in the material
  double seconds = 0;
  std::vector<TListeningSkip> skipped;
};

// The export, done a word at a time so that a caller can show progress and cancel between steps.
// A list in which no word can be heard fails rather than writing pauses only. The three files are written under temporary names in the folder and take their names only when
// all of them are complete; a failed, cancelled or abandoned export leaves no file behind.
class TListeningExport {
 public:
  // wav_folder is where recordings are looked up (the one word-to-file rule); voices may be null.
  TListeningExport(std::vector<TListeningWord> words, TListeningOptions options, std::filesystem::path folder,
                   std::filesystem::path wav_folder, TVoices* voices);
  ~TListeningExport();
  TListeningExport(const TListeningExport&) = delete;
  TListeningExport& operator=(const TListeningExport&) = delete;

  // Takes the next step: opening the files, one word, or finishing. False when nothing is left to
  // do (finished, failed or cancelled).
  bool Step();
  // Removes what was written so far; nothing is done afterwards.
  void Cancel();

  bool Finished() const { return stage_ == TStage::kFinished; }
  bool Failed() const { return stage_ == TStage::kFailed; }
  bool Cancelled() const { return stage_ == TStage::kCancelled; }
  // Which step failed and why.
  const std::string& Error() const { return error_; }
  int Done() const { return done_; }
  int Total() const { return static_cast<int>(words_.size()) + 2; }
  const TListeningSummary& Summary() const { return summary_; }
  // The lyric as written (valid once finished).
  const TLyricHandle& Lyric() const { return lyric_; }

  // The header of the lyric file; the MP3 carries the same title, artist and album.
  static TLRCInfo LyricHeader();

 private:
  enum class TStage { kOpen, kWords, kFinish, kFinished, kFailed, kCancelled };
  struct TOutput;

  bool Open();
  void AddWord(const TListeningWord& entry);
  bool Finish();
  bool Append(const std::vector<std::uint8_t>& samples);
  bool AppendPause();
  std::optional<TAudioClip> WordClip(const std::string& word, std::string& reason);
  void Fail(std::string message);
  void RemoveTemporaryFiles();

  std::vector<TListeningWord> words_;
  TListeningOptions options_;
  std::filesystem::path folder_;
  std::filesystem::path wav_folder_;
  TVoices* voices_;
  TStage stage_ = TStage::kOpen;
  int done_ = 0;
  std::size_t next_ = 0;
  std::int64_t frames_ = 0;  // material frames written so far
  std::string error_;
  TListeningSummary summary_;
  TLyricHandle lyric_;
  std::unique_ptr<TOutput> out_;
};

// Every step of an export at once; false with the export's message when it fails.
bool RunListeningExport(TListeningExport& run, std::string& error);

}  // namespace zidezo

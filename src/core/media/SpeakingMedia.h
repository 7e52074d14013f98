#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "media/AudioInput.h"
#include "media/AudioOutput.h"
#include "media/LyricHandle.h"
#include "media/SpeakingPeak.h"

namespace zidezo {

class ITimer;
class ITimerFactory;
class TAudioMedia;
class TVoices;


// The columns of the waveform of a sound (any format libsndfile reads) drawn width columns wide.
// A column covers length / width of the sound, at least 20 ms, so a short sound fills fewer
// columns. A quiet sound (loudest column below a third of full scale) is scaled up to about 0.9 of
// it. Nothing for width 0 or bytes that are no sound.
std::vector<TSpeakingPeak> WavePeaks(const Bytes& wave, int width);

// What a lyric line's unit plays of the material, in milliseconds: from 200 ms before the line to
// 200 ms before the next one; the last line runs to the end (end -1).
struct TSpeakingBounds {
  std::int64_t start = 0;
  std::int64_t end = -1;
};
TSpeakingBounds SpeakingUnitBounds(const TLyricHandle& lyric, int line);

// A word's or sentence's model sound: one second of silence, the sound, one second of silence, as
// a 16-bit wave file. From a recording in any format libsndfile reads; from the voice.
// Nothing with a message when the file is no sound or the voice says nothing.
std::optional<Bytes> MakeStandardFromRecording(const std::filesystem::path& path, std::string& error);
std::optional<Bytes> MakeStandardFromSynthesis(TVoices& voices, std::string_view text, std::string& error);

// Where the model of an item comes from: its recording (found by name in the wav folder), else the
// voice saying the text; with prefer_voice the voice first. Nothing with a message naming the item
// when there is neither.
std::optional<Bytes> MakeStandard(const std::filesystem::path& wav_folder, std::string_view name,
                                  std::string_view text, TVoices* voices, bool prefer_voice, std::string& error);

// One practice unit: a lyric line of the material, or the whole material.
struct TSentence {
  enum Mode { kPlayStandard = 0, kPlayOwn = 1, kCompareStandard = 2, kCompareOwn = 3, kRecording = 4 };
  Bytes standard;  // a wave file, cut from the material on first use
  Bytes own;       // the learner's recording as a wave file; empty until recorded
  int mode = kPlayStandard;
  std::string text;  // the lyric line; empty for the whole material
  bool active = true;   // the learner wants sound (false after a pause)
  bool playing = false;
  TSpeakingBounds bounds;
  bool whole = true;  // the unit is the whole material
};

// Speaking practice on one piece of material: it is cut into units by its lyric (one per line, then
// one for the whole), the learner hears a unit's model, records himself into it and compares.
// Recording goes through an audio input whose thread only appends to the buffer; the buffer is read
// after the input has stopped. A recording ends by itself after kRecordingLimitSeconds.
class TSpeakingMedia {
 public:
  static constexpr int kTickMs = 1000;
  static constexpr int kRecordingLimitSeconds = 600;
  static constexpr TPcmFormat kRecordingFormat{2, 44100};

  // input may be null (no recording device); audio and lyric may be absent.
  TSpeakingMedia(IAudioOutput& output, IAudioInput* input, ITimerFactory& timers, std::optional<Bytes> audio,
                 std::optional<std::string> lyric);
  ~TSpeakingMedia();
  TSpeakingMedia(const TSpeakingMedia&) = delete;
  TSpeakingMedia& operator=(const TSpeakingMedia&) = delete;

  // Makes the unit current and starts its sound; an index outside the units does nothing. While
  // recording, another unit stops the recording first (it stays with the unit that recorded).
  void Select(int index);
  void PlayStandard();
  void PlayOwn();
  void PlayCompare();
  void TogglePause();
  void Pause();
  // Starts or stops recording into the current unit. False with kNoRecordingDeviceMessage (and
  // nothing changed) when the input cannot start.
  bool ToggleRecord(std::string& error);
  // Pauses, and ends a recording.
  void StopRecording();

  bool HasOwn() const;
  bool CanPlay() const { return !IsRecording(); }
  bool IsRecording() const { return recording_unit_ >= 0; }
  std::string StatusText() const;
  std::string CurrentText() const;
  // The loudest sample of the last buffer recorded, 0 to 32767; 0 when not recording.
  int RecordingLevel() const { return IsRecording() ? level_.load() : 0; }

  int UnitCount() const { return static_cast<int>(units_.size()); }
  int CurrentIndex() const { return current_; }
  const TSentence& Unit(int index) const { return units_.at(static_cast<std::size_t>(index)); }
  const TAudioMedia* Player() const { return player_.get(); }
  // The current unit's waveforms; nothing without the sound.
  std::vector<TSpeakingPeak> StandardPeaks(int width) const;
  std::vector<TSpeakingPeak> OwnPeaks(int width) const;

  // The one-second tick: compare turns alternate when one has finished; a recording at its limit ends.
  void Tick();

  // Ten minutes; tests make it shorter.
  void SetRecordingLimitSeconds(int seconds) { limit_seconds_ = seconds; }

  // Called whenever what the practice shows changed.
  std::function<void()> OnChange;

 private:
  TSentence* Current();
  const TSentence* Current() const;
  void PlayMode(int mode);
  const Bytes* StandardOf(TSentence& unit);
  void EndRecording();
  void Changed();

  IAudioOutput& output_;
  IAudioInput* input_;
  ITimerFactory& timers_;
  std::unique_ptr<ITimer> timer_;
  std::unique_ptr<TAudioMedia> player_;
  Bytes material_;
  TLyricHandle lyric_;
  std::vector<TSentence> units_;
  int current_ = -1;
  int recording_unit_ = -1;
  TPcmFormat recording_format_;
  // Written by the input's thread while recording.
  std::mutex buffer_mutex_;
  std::vector<std::int16_t> buffer_;
  int limit_seconds_ = kRecordingLimitSeconds;
  std::int64_t limit_frames_ = 0;
  std::atomic<int> level_{0};
};

}  // namespace zidezo

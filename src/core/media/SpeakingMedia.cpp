/*
 * Builds speaking-practice material: waveform columns for drawing, lyric-line time bounds, padded
 * model sounds from a recording or the voice, and TSpeakingMedia, which holds one unit per lyric
 * line plus one for the whole material. Select makes a unit current, cuts its standard from the
 * material on first use, and loads a new TAudioMedia with either the standard or the learner's own
 * recording, depending on the unit's mode. ToggleRecord starts the input, whose callback appends
 * to buffer_ under buffer_mutex_; EndRecording stops the input before taking the buffer and stores
 * it as the unit's own wave. The timer's Tick ends a recording at its frame limit and switches
 * compare turns when the player has stopped.
 */
#include "media/SpeakingMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "base/Bytes.h"
#include "base/Files.h"
#include "base/Timer.h"
#include "base/WordFiles.h"
#include "learners/Voices.h"
#include "media/AudioClip.h"
#include "media/AudioMedia.h"
#include "media/Pronunciation.h"
#include "media/WaveFile.h"

namespace zidezo {

namespace {

// SpeakingUnitBounds starts and ends each lyric unit this many milliseconds before the lyric
// times.
constexpr std::int64_t kLeadInMs = 200;
// ClipPeaks never makes a column shorter than this many milliseconds of frames.
constexpr int kColumnMs = 20;
constexpr int kQuietLevel = 10922;  // a third of full scale
// This is the level a quiet sound's loudest column is scaled to: 29768 / 32767 is about 0.91 of
// full scale.
constexpr int kScaledLevel = 29768;

// One second of silence, the clip, one second of silence.
Bytes PaddedWave(const TAudioClip& clip) {
  // This counts samples, not frames, so it covers every channel. For example, 44100 Hz stereo
  // gives 88200 zero samples on each side of the clip.
  const std::size_t second = static_cast<std::size_t>(clip.sampleRate) * static_cast<std::size_t>(clip.channels);
  TAudioClip padded;
  padded.channels = clip.channels;
  padded.sampleRate = clip.sampleRate;
  padded.samples.assign(second, 0);
  padded.samples.insert(padded.samples.end(), clip.samples.begin(), clip.samples.end());
  padded.samples.insert(padded.samples.end(), second, 0);
  return ClipWave(padded);
}

// The column length is the largest of frames / width, 20 ms of frames and 1. For example, a 1 s
// clip at 44100 Hz drawn 100 wide has 441 versus 882 frames, so columns are 882 frames and only 50
// columns are filled; a 10 s clip gets 4410-frame columns and all 100.
std::vector<TSpeakingPeak> ClipPeaks(const TAudioClip& clip, int width) {
  std::vector<TSpeakingPeak> peaks;
  if (width <= 0 || clip.channels <= 0 || clip.sampleRate <= 0) return peaks;
  const std::int64_t frames = static_cast<std::int64_t>(clip.samples.size()) / clip.channels;
  const std::int64_t column = std::max<std::int64_t>({frames / width, clip.sampleRate * kColumnMs / 1000, 1});
  int loudest = 0;
  // The width cap also means that frames past width * column, left over by the integer division,
  // are not drawn. For example, 105 frames at width 10 draw 100 of them.
  for (std::int64_t start = 0; start < frames && static_cast<int>(peaks.size()) < width; start += column) {
    const std::int64_t end = std::min(frames, start + column);
    int left = 0, right = 0;
    for (std::int64_t frame = start; frame < end; ++frame) {
      const std::int16_t* sample = &clip.samples[static_cast<std::size_t>(frame * clip.channels)];
      // The absolute value of -32768 is 32768, so it is clamped to stay in the 0 to 32767 range of
      // TSpeakingPeak. For mono the "right" index falls back to channel 0, so both fields are
      // equal.
      left = std::max(left, std::min(32767, std::abs(static_cast<int>(sample[0]))));
      right = std::max(right, std::min(32767, std::abs(static_cast<int>(sample[clip.channels > 1 ? 1 : 0]))));
    }
    // The brace order follows the field order of TSpeakingPeak, which is right, then left.
    peaks.push_back({static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(left)});
    loudest = std::max({loudest, left, right});
  }
  // Silence (loudest 0) is left alone. For example, a loudest column of 5000 gives a scale of
  // about 5.95, so that column becomes 29768 and the others grow in proportion.
  if (loudest > 0 && loudest < kQuietLevel) {
    const double scale = static_cast<double>(kScaledLevel) / loudest;
    for (TSpeakingPeak& peak : peaks) {
      peak.left = static_cast<std::uint16_t>(std::lround(peak.left * scale));
      peak.right = static_cast<std::uint16_t>(std::lround(peak.right * scale));
    }
  }
  return peaks;
}

}  // namespace

// The decoder's message is dropped, so anything that does not decode yields no columns.
std::vector<TSpeakingPeak> WavePeaks(const Bytes& wave, int width) {
  if (width <= 0 || wave.empty()) return {};
  std::string error;
  const auto clip = DecodeClip(wave, error);
  if (!clip) return {};
  return ClipPeaks(*clip, width);
}

// For example, with lines at 1000 and 3500 ms, unit 0 spans 800 to 3300 ms. A line at 100 ms
// starts at 0. The end is never before the start even if the next line's time is earlier, and the
// last line keeps end -1.
TSpeakingBounds SpeakingUnitBounds(const TLyricHandle& lyric, int line) {
  TSpeakingBounds bounds;
  if (line < 0 || line >= lyric.Count()) return bounds;
  bounds.start = std::max<std::int64_t>(0, lyric.GetItem(line).Time - kLeadInMs);
  if (line + 1 < lyric.Count()) bounds.end = std::max<std::int64_t>(bounds.start, lyric.GetItem(line + 1).Time - kLeadInMs);
  return bounds;
}

// A read failure arrives as an exception and is reported with its text. A decoded clip with no
// samples counts as no sound, just like a decode failure.
std::optional<Bytes> MakeStandardFromRecording(const std::filesystem::path& path, std::string& error) {
  Bytes bytes;
  try {
    bytes = ToBytes(ReadWholeFile(path, kRecordingFileBytes));
  } catch (const std::exception& failure) {
    error = std::string("无法打开录音文件：") + failure.what();
    return std::nullopt;
  }
  std::string reason;
  const auto clip = DecodeClip(bytes, reason);
  if (!clip || clip->samples.empty()) {
    error = "录音文件不是声音：" + path.string() + (reason.empty() ? "" : "（" + reason + "）");
    return std::nullopt;
  }
  return PaddedWave(*clip);
}

// A clip with no samples or a non-positive sample rate is rejected, with SpeechClip's problem
// appended in parentheses when there is one.
std::optional<Bytes> MakeStandardFromSynthesis(TVoices& voices, std::string_view text, std::string& error) {
  std::string problem;
  const TAudioClip clip = SpeechClip(voices, text, &problem);
  if (clip.samples.empty() || clip.sampleRate <= 0) {
    error = "语音没有读出：" + std::string(text) + (problem.empty() ? "" : "（" + problem + "）");
    return std::nullopt;
  }
  return PaddedWave(clip);
}

// The voice is tried at most once, because the two voice branches exclude each other; without
// usable voices only the recording is tried. Each failed attempt writes its message into reason,
// so the final error carries only the last attempt's reason.
std::optional<Bytes> MakeStandard(const std::filesystem::path& wav_folder, std::string_view name,
                                  std::string_view text, TVoices* voices, bool prefer_voice, std::string& error) {
  const bool speech = voices != nullptr && voices->Available();
  std::string reason;
  if (prefer_voice && speech) {
    if (auto model = MakeStandardFromSynthesis(*voices, text, reason)) return model;
  }
  if (const auto recording = FindWordRecording(wav_folder, name)) {
    if (auto model = MakeStandardFromRecording(*recording, reason)) return model;
  }
  if (!prefer_voice && speech) {
    if (auto model = MakeStandardFromSynthesis(*voices, text, reason)) return model;
  }
  error = "“" + std::string(name) + "”没有录音，也没有可用的语音，无法播放标准发音。";
  if (!reason.empty()) error += "（" + reason + "）";
  return std::nullopt;
}

// Units follow the lyric order, and the whole-material unit always comes last, so UnitCount is the
// line count plus one and never 0. current_ stays -1 until the first Select.
TSpeakingMedia::TSpeakingMedia(IAudioOutput& output, IAudioInput* input, ITimerFactory& timers,
                               std::optional<Bytes> audio, std::optional<std::string> lyric)
    : output_(output), input_(input), timers_(timers), timer_(timers.CreateTimer()) {
  if (audio) material_ = std::move(*audio);
  if (lyric) lyric_.LoadFromBytes(*lyric);
  for (int line = 0; line < lyric_.Count(); ++line) {
    TSentence unit;
    unit.text = lyric_.GetItem(line).Text;
    unit.bounds = SpeakingUnitBounds(lyric_, line);
    // Only units marked this way have their standard cut from the material by StandardOf.
    unit.whole = false;
    units_.push_back(std::move(unit));
  }
  TSentence whole;
  // The whole unit's standard is the material itself, which may be empty when no audio was given.
  whole.standard = material_;
  units_.push_back(std::move(whole));
  timer_->SetInterval(kTickMs);
  timer_->OnTimer = [this] { Tick(); };
  timer_->Start();
}

TSpeakingMedia::~TSpeakingMedia() {
  // The timer is stopped before the input.
  timer_->Stop();
  // The input writes into the buffer until it has stopped.
  if (IsRecording() && input_ != nullptr) input_->Stop();
}

TSentence* TSpeakingMedia::Current() {
  return current_ >= 0 && current_ < UnitCount() ? &units_[static_cast<std::size_t>(current_)] : nullptr;
}

const TSentence* TSpeakingMedia::Current() const {
  return current_ >= 0 && current_ < UnitCount() ? &units_[static_cast<std::size_t>(current_)] : nullptr;
}

// An end of -1 (the last line) becomes the largest int64 so the cut runs to the end of the
// material. If the cut fails, standard stays empty and the cut is tried again on the next call.
// The whole unit is never cut.
const Bytes* TSpeakingMedia::StandardOf(TSentence& unit) {
  if (unit.standard.empty() && !unit.whole && !material_.empty()) {
    std::string error;
    const std::int64_t end = unit.bounds.end < 0 ? std::numeric_limits<std::int64_t>::max() : unit.bounds.end;
    if (auto cut = ExtractSegment(material_, unit.bounds.start, end, error)) unit.standard = std::move(*cut);
  }
  return unit.standard.empty() ? nullptr : &unit.standard;
}

void TSpeakingMedia::Changed() {
  if (OnChange) OnChange();
}

// Reselecting the recording unit only notifies; any other index first ends the recording, storing
// it in the unit that recorded. The previous player is replaced by a fresh one on every call that
// has audio.
void TSpeakingMedia::Select(int index) {
  if (index < 0 || index >= UnitCount()) return;
  if (IsRecording()) {
    if (index == current_) {
      Changed();
      return;
    }
    EndRecording();
  }
  current_ = index;
  TSentence& unit = units_[static_cast<std::size_t>(index)];
  const Bytes* standard = StandardOf(unit);
  // kPlayOwn and kCompareOwn play the learner's recording; every other mode, kRecording included,
  // plays the standard.
  const bool own_turn = unit.mode == TSentence::kPlayOwn || unit.mode == TSentence::kCompareOwn;
  const Bytes* audio = own_turn ? (unit.own.empty() ? nullptr : &unit.own) : standard;
  unit.playing = false;
  if (audio != nullptr) {
    player_ = std::make_unique<TAudioMedia>(output_, timers_);
    std::string error;
    if (player_->LoadFromBytes(*audio, error)) {
      unit.active = true;
      // Only the play modes loop. Compare turns play once, so Tick can see the player stop and
      // switch to the other turn.
      if (unit.mode == TSentence::kPlayStandard || unit.mode == TSentence::kPlayOwn) player_->SetLoop(true);
    } else {
      player_.reset();
    }
  } else if (player_) {
    // A silent unit does not go on with the sound of another.
    player_.reset();
    output_.Stop();
  }
  Changed();
  // playing is set after OnChange has run, so a handler called from here still sees it false.
  unit.playing = player_ != nullptr && player_->GetState() == TAudioMedia::kPlaying;
}

void TSpeakingMedia::PlayMode(int mode) {
  TSentence* unit = Current();
  if (unit == nullptr || IsRecording()) return;
  unit->mode = mode;
  // Reselecting the current unit restarts its sound in the new mode.
  Select(current_);
}

void TSpeakingMedia::PlayStandard() { PlayMode(TSentence::kPlayStandard); }
void TSpeakingMedia::PlayOwn() { PlayMode(TSentence::kPlayOwn); }
// A comparison always starts with the standard's turn.
void TSpeakingMedia::PlayCompare() { PlayMode(TSentence::kCompareStandard); }

void TSpeakingMedia::TogglePause() {
  TSentence* unit = Current();
  if (unit == nullptr || IsRecording()) return;
  if (player_ && player_->GetState() == TAudioMedia::kPlaying) {
    player_->TogglePause();
    unit->active = false;
  } else {
    if (player_ && player_->GetState() == TAudioMedia::kPaused) player_->TogglePause();
    unit->active = true;
  }
  Changed();
}

// Pause does not call Changed; callers notify.
void TSpeakingMedia::Pause() {
  if (player_ && player_->GetState() == TAudioMedia::kPlaying) player_->TogglePause();
  if (TSentence* unit = Current()) unit->active = false;
}

bool TSpeakingMedia::ToggleRecord(std::string& error) {
  TSentence* unit = Current();
  if (unit == nullptr) return false;
  if (IsRecording()) {
    EndRecording();
    Changed();
    return true;
  }
  if (input_ == nullptr) {
    error = kNoRecordingDeviceMessage;
    return false;
  }
  {
    // The buffer is cleared before Start, so samples from an earlier recording never reach this
    // one.
    std::lock_guard<std::mutex> lock(buffer_mutex_);
    buffer_.clear();
  }
  level_ = 0;
  {
    std::lock_guard<std::mutex> lock(buffer_mutex_);
    // A limit based on the requested format is set before Start, so buffers that arrive before
    // Start returns already have one. It is recomputed below from the format actually granted. For
    // example, 600 s at 44100 Hz gives 26,460,000 frames.
    recording_format_ = kRecordingFormat;
    limit_frames_ = static_cast<std::int64_t>(limit_seconds_) * kRecordingFormat.sampleRate;
  }
  TPcmFormat actual = kRecordingFormat;
  std::string reason;
  const bool started = input_->Start(
      kRecordingFormat, actual,
      [this](const std::int16_t* samples, std::int64_t frames) {
        std::lock_guard<std::mutex> lock(buffer_mutex_);
        const int channels = std::max(1, recording_format_.channels);
        // room goes to 0 or below once the limit is reached, and the clamp then takes nothing. For
        // example, with a limit of 441000 frames, 440000 stored and 2000 arriving, 1000 frames are
        // kept.
        const std::int64_t room = limit_frames_ - static_cast<std::int64_t>(buffer_.size()) / channels;
        const std::int64_t taken = std::clamp<std::int64_t>(frames, 0, room);
        int loudest = 0;
        for (std::int64_t i = 0; i < taken * channels; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        buffer_.insert(buffer_.end(), samples, samples + taken * channels);
        // The level reflects only the samples kept, so it drops to 0 once the buffer is full.
        level_ = std::min(loudest, 32767);
      },
      reason);
  if (!started) {
    error = kNoRecordingDeviceMessage;
    if (!reason.empty()) error += "：" + reason;
    return false;
  }
  // Playback is paused only after the input has started, so a failed start leaves the player as it
  // was.
  if (player_ && player_->GetState() == TAudioMedia::kPlaying) player_->TogglePause();
  {
    std::lock_guard<std::mutex> lock(buffer_mutex_);
    recording_format_ = actual;
    limit_frames_ = static_cast<std::int64_t>(limit_seconds_) * std::max(1, actual.sampleRate);
  }
  unit->active = true;
  // kRecording has no case of its own in StatusText, which shows it through the default branch.
  unit->mode = TSentence::kRecording;
  recording_unit_ = current_;
  Changed();
  return true;
}

void TSpeakingMedia::EndRecording() {
  if (!IsRecording()) return;
  // The input is stopped before the buffer is taken, so no callback appends after the swap. The
  // swap leaves buffer_ empty for the next recording.
  if (input_ != nullptr) input_->Stop();
  std::vector<std::int16_t> samples;
  {
    std::lock_guard<std::mutex> lock(buffer_mutex_);
    samples.swap(buffer_);
  }
  TAudioClip clip;
  clip.channels = std::max(1, recording_format_.channels);
  clip.sampleRate = recording_format_.sampleRate;
  clip.samples = std::move(samples);
  TSentence& unit = units_[static_cast<std::size_t>(recording_unit_)];
  // The recording is stored even when it holds no samples.
  unit.own = ClipWave(clip);
  // kCompareOwn makes the next Select play the learner's take once, after which Tick alternates
  // between the two turns. EndRecording never calls Changed; its callers do.
  unit.mode = TSentence::kCompareOwn;
  recording_unit_ = -1;
  level_ = 0;
}

void TSpeakingMedia::StopRecording() {
  Pause();
  if (IsRecording()) {
    EndRecording();
    Changed();
  }
}

bool TSpeakingMedia::HasOwn() const {
  const TSentence* unit = Current();
  // While a recording is running, any earlier take does not count.
  return unit != nullptr && !unit->own.empty() && !IsRecording();
}

std::string TSpeakingMedia::StatusText() const {
  const TSentence* unit = Current();
  if (unit == nullptr) return {};
  // A paused unit reads as paused whatever its mode.
  if (!unit->active) return "暂停";
  switch (unit->mode) {
    case TSentence::kPlayStandard: return "播放标准发音...";
    case TSentence::kPlayOwn: return "播放您的发音...";
    case TSentence::kCompareStandard:
    case TSentence::kCompareOwn: return "循环对比发音...";
    default: return "正在录音...";
  }
}

std::string TSpeakingMedia::CurrentText() const {
  const TSentence* unit = Current();
  return unit ? unit->text : std::string();
}

std::vector<TSpeakingPeak> TSpeakingMedia::StandardPeaks(int width) const {
  const TSentence* unit = Current();
  // This reads the stored standard directly, so a lyric unit whose cut has not been made yet has
  // no peaks.
  return unit ? WavePeaks(unit->standard, width) : std::vector<TSpeakingPeak>{};
}

std::vector<TSpeakingPeak> TSpeakingMedia::OwnPeaks(int width) const {
  const TSentence* unit = Current();
  return unit ? WavePeaks(unit->own, width) : std::vector<TSpeakingPeak>{};
}

void TSpeakingMedia::Tick() {
  if (IsRecording()) {
    bool full = false;
    {
      std::lock_guard<std::mutex> lock(buffer_mutex_);
      // The limit is checked only once per tick, so a full recording can wait up to kTickMs before
      // it ends; the callback adds nothing in the meantime.
      full = static_cast<std::int64_t>(buffer_.size()) / std::max(1, recording_format_.channels) >= limit_frames_;
    }
    if (full) {
      EndRecording();
      Changed();
    }
    return;
  }
  TSentence* unit = Current();
  if (unit == nullptr || !unit->active || !player_ || player_->GetState() != TAudioMedia::kStopped) return;
  // Without a recording of its own, the standard's turn just stays stopped.
  if (unit->mode == TSentence::kCompareStandard && !unit->own.empty()) {
    unit->mode = TSentence::kCompareOwn;
    Select(current_);
  } else if (unit->mode == TSentence::kCompareOwn) {
    unit->mode = TSentence::kCompareStandard;
    Select(current_);
  }
}

}  // namespace zidezo

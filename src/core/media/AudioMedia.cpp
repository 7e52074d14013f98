/*
 * Plays audio bytes by letting the output pull decoded blocks on demand, resampled when the speed
 * step is not normal. A periodic timer drives A-B repeat and sentence repeat. The position is the
 * output's played frames added to the millisecond where the output last started, so every seek
 * restarts the output.
 */
#include "media/AudioMedia.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Files.h"
#include "base/Timer.h"
#include "media/AudioClip.h"
#include "media/AudioDecoder.h"
#include "media/AudioOutput.h"

namespace zidezo {

// What the output pulls from: the decoder, wrapped round when looping, and resampled when the
// speed is not the file's own.
struct TAudioMedia::TStream {
  // Source frames decoded for each resampler callback; fewer come back only at the end of a file
  // that is not looping.
  static constexpr long kSourceBlock = 1024;

  TAudioDecoder* decoder = nullptr;
  // Points at the player's loop flag, so a change of loop takes effect on the next read without a
  // restart.
  const bool* loop = nullptr;
  double ratio = 1.0;  // output frames per source frame
  SRC_STATE* resampler = nullptr;
  std::vector<std::int16_t> source;
  std::vector<float> source_float;
  std::vector<float> out_float;

  ~TStream() {
    if (resampler != nullptr) src_delete(resampler);
  }

  std::int64_t ReadSource(std::int16_t* out, std::int64_t frames) {
    std::int64_t got = decoder->Read(out, frames);
    // At the end of a looping file, wraps to frame 0 and fills the rest of the request once; the
    // Frames() check keeps an empty file from wrapping.
    if (got < frames && *loop && decoder->Frames() > 0) {
      decoder->Seek(0);
      got += decoder->Read(out + got * decoder->Channels(), frames - got);
    }
    return got;
  }

  // Callback for libsamplerate: it supplies one block as floats, and returning 0 frames tells the
  // resampler the input has ended.
  static long Feed(void* data, float** samples) {
    auto* stream = static_cast<TStream*>(data);
    const int channels = stream->decoder->Channels();
    stream->source.resize(static_cast<std::size_t>(kSourceBlock) * channels);
    const std::int64_t got = stream->ReadSource(stream->source.data(), kSourceBlock);
    stream->source_float.resize(stream->source.size());
    src_short_to_float_array(stream->source.data(), stream->source_float.data(), static_cast<int>(got * channels));
    *samples = stream->source_float.data();
    return static_cast<long>(got);
  }

  void SetRatio(double new_ratio) {
    ratio = new_ratio;
    // The resampler is created only once the speed leaves normal, and is kept after that.
    // src_reset drops samples buffered from the old position so a seek plays no stale audio. If
    // creation fails, Pull plays at the file's own rate.
    if (ratio != 1.0 && resampler == nullptr) {
      int error = 0;
      resampler = src_callback_new(Feed, SRC_SINC_FASTEST, decoder->Channels(), &error, this);
    }
    if (resampler != nullptr) src_reset(resampler);
  }

  std::int64_t Pull(std::int16_t* out, std::int64_t frames) {
    if (ratio == 1.0 || resampler == nullptr) return ReadSource(out, frames);
    const int channels = decoder->Channels();
    out_float.resize(static_cast<std::size_t>(frames) * channels);
    const long got = src_callback_read(resampler, ratio, static_cast<long>(frames), out_float.data());
    if (got <= 0) return 0;
    src_float_to_short_array(out_float.data(), out, static_cast<int>(got * channels));
    return got;
  }
};

TAudioMedia::TAudioMedia(IAudioOutput& output, ITimerFactory& timers)
    : output_(output), timer_(timers.CreateTimer()) {
  timer_->SetInterval(kTickMs);
  timer_->OnTimer = [this] { Tick(); };
}

TAudioMedia::~TAudioMedia() {
  timer_->Stop();
  if (IsOpen()) output_.Stop();
}

bool TAudioMedia::LoadFromBytes(Bytes bytes, std::string& error) {
  // Stop runs before the decoder and stream are released, because the output's pull callback reads
  // through them.
  Stop();
  sentence_repeat_ = false;
  loop_ = false;
  decoder_.reset();
  stream_.reset();
  bytes_ = std::make_shared<const Bytes>(std::move(bytes));
  Open();
  if (!IsOpen()) {
    error = error_;
    return false;
  }
  PlayFromStart();
  // Opening can succeed while starting the output fails; the output's message then comes back with
  // false.
  error = error_;
  return error_.empty();
}

bool TAudioMedia::LoadFromFile(const std::string& path, std::string& error) {
  Bytes bytes;
  try {
    bytes = ToBytes(ReadWholeFile(path));
  } catch (const std::exception&) {
    error = "无法读取 " + path;
    return false;
  }
  file_name_ = path;
  if (!LoadFromBytes(std::move(bytes), error)) {
    error = path + "：" + error;
    return false;
  }
  return true;
}

void TAudioMedia::Open() {
  if (IsOpen() || !bytes_ || bytes_->empty()) return;
  error_.clear();
  auto decoder = std::make_unique<TAudioDecoder>(bytes_);
  // A failed decoder is dropped, which leaves the player closed with the message in error_.
  if (!decoder->Open(error_)) return;
  decoder_ = std::move(decoder);
  stream_ = std::make_shared<TStream>();
  stream_->decoder = decoder_.get();
  stream_->loop = &loop_;
  stream_->SetRatio(1.0 / SpeedFactor());
}

bool TAudioMedia::Active() const { return IsOpen() && GetState() != kStopped; }

double TAudioMedia::SpeedFactor() const { return (32100.0 + 1200.0 * speed_step_) / 44100.0; }

void TAudioMedia::StartAt(std::int64_t ms) {
  error_.clear();
  // A paused output is restarted at the new spot and paused again, so a seek made while paused
  // stays paused.
  const bool paused = output_.CurrentState() == IAudioOutput::State::Paused;
  decoder_->Seek(ms * decoder_->SampleRate() / 1000);
  stream_->SetRatio(1.0 / SpeedFactor());
  clock_start_ms_ = ms;
  std::shared_ptr<TStream> stream = stream_;
  if (!output_.Start({decoder_->Channels(), decoder_->SampleRate()},
                     [stream](std::int16_t* out, std::int64_t frames) { return stream->Pull(out, frames); },
                     error_)) {
    timer_->Stop();
    return;
  }
  if (paused) output_.Pause();
}

void TAudioMedia::ClearAB() {
  ab_state_ = 0;
  a_ = b_ = 0;
}

void TAudioMedia::PlayFromStart() {
  ClearAB();
  if (!IsOpen()) return;
  output_.Stop();
  StartAt(0);
  if (error_.empty()) timer_->Start();
}

void TAudioMedia::Resume() {
  if (!IsOpen()) return;
  if (output_.CurrentState() == IAudioOutput::State::Paused) {
    output_.Resume();
  } else if (output_.CurrentState() == IAudioOutput::State::Stopped) {
    // A stopped output restarts from the beginning, not from where it stopped.
    StartAt(0);
  }
  if (error_.empty()) timer_->Start();
}

void TAudioMedia::TogglePause() {
  if (!IsOpen()) return;
  if (output_.CurrentState() == IAudioOutput::State::Playing) {
    output_.Pause();
  } else if (output_.CurrentState() == IAudioOutput::State::Paused) {
    output_.Resume();
  }
}

void TAudioMedia::Stop() {
  ClearAB();
  if (!IsOpen()) return;
  output_.Stop();
  timer_->Stop();
}

std::int64_t TAudioMedia::GetLength() const { return IsOpen() ? decoder_->LengthMs() : 0; }

std::int64_t TAudioMedia::GetPosition() const {
  if (!Active()) return 0;
  // Output frames are multiplied by SpeedFactor to turn them back into source time. At 44100 Hz
  // and step 20, 44100 played frames are about 1272 ms past clock_start_ms_.
  const std::int64_t played =
      static_cast<std::int64_t>(std::llround(output_.PlayedFrames() * 1000.0 * SpeedFactor() / decoder_->SampleRate()));
  const std::int64_t length = GetLength();
  const std::int64_t position = clock_start_ms_ + played;
  if (length <= 0) return 0;
  // With loop on the position wraps at the length; otherwise it stops at the length.
  return loop_ ? position % length : std::min(position, length);
}

int TAudioMedia::GetState() const {
  if (!IsOpen()) return kStopped;
  switch (output_.CurrentState()) {
    case IAudioOutput::State::Playing: return kPlaying;
    case IAudioOutput::State::Paused: return kPaused;
    default: return kStopped;
  }
}

TAudioMedia::TRange TAudioMedia::SentenceAt(std::int64_t ms) const {
  const std::int64_t length = GetLength();
  TRange range;
  if (HasLyric()) {
    const auto& items = lyric_.Items();
    // upper_bound finds the first line that starts after ms, so the line before it is the one
    // playing; a time equal to a line's start belongs to that line.
    const auto after = std::upper_bound(items.begin(), items.end(), ms,
                                        [](std::int64_t time, const TLyricItem& item) { return time < item.Time; });
    if (after == items.begin()) {
      range = {0, items.front().Time};
    } else {
      range.start = std::prev(after)->Time;
      range.end = after == items.end() ? length : after->Time;
    }
  } else if (segment_ > 0) {
    range.start = ms / segment_ * segment_;
    range.end = range.start + segment_;
  }
  // The clamps keep the range inside the file; an end before the start collapses to an empty
  // range.
  range.start = std::clamp<std::int64_t>(range.start, 0, length);
  range.end = std::clamp<std::int64_t>(range.end, range.start, length);
  return range;
}

void TAudioMedia::GoSentenceStart() {
  if (Active()) SeekTo(SentenceAt(GetPosition()).start);
}

void TAudioMedia::GoPreviousSentence() {
  if (!Active()) return;
  const std::int64_t position = GetPosition();
  if (HasLyric()) {
    // Looks 1 ms before the current sentence's start to land in the previous sentence. When that
    // start is 0, this stays in the current sentence.
    SeekTo(SentenceAt(std::max<std::int64_t>(0, SentenceAt(position).start - 1)).start);
  } else {
    SeekTo(std::max<std::int64_t>(0, position - segment_));
  }
}

void TAudioMedia::GoNextSentence() {
  if (!Active()) return;
  const std::int64_t position = GetPosition();
  if (HasLyric()) {
    const std::int64_t next = SentenceAt(position).end;
    if (next < GetLength()) SeekTo(next);
  } else {
    // Never jumps later than a tenth of a segment before the end: with 8000 ms segments, no later
    // than the length minus 800.
    SeekTo(std::min(position + segment_, GetLength() - segment_ / 10));
  }
}

void TAudioMedia::SeekTo(std::int64_t ms) {
  if (!Active() || ms < 0 || ms > GetLength()) return;
  // A seek outside the A-B range cancels it, and a seek outside the anchored sentence ends
  // sentence repeat.
  if (ab_state_ > 0 && ms < a_) ClearAB();
  if (ab_state_ == 2 && ms > b_) ClearAB();
  if (sentence_repeat_) {
    const TRange unit = SentenceAt(anchor_);
    if (ms < unit.start || ms > unit.end) sentence_repeat_ = false;
  }
  StartAt(ms);
}

void TAudioMedia::MarkAB() {
  if (!Active()) return;
  switch (ab_state_) {
    case 0:
      a_ = GetPosition();
      ab_state_ = 1;
      sentence_repeat_ = false;
      break;
    case 1:
      b_ = GetPosition();
      ab_state_ = 2;
      break;
    default: ClearAB(); break;
  }
}

void TAudioMedia::SeekToNinth(int k) {
  // k counts from 1: k = 1 seeks to 0, and with a 90000 ms file k = 4 gives 30000.
  SeekTo(static_cast<std::int64_t>(std::llround(GetLength() * (k - 1) / 9.0)));
}

void TAudioMedia::SetSentenceRepeat(bool on) {
  if (!Active()) return;
  sentence_repeat_ = on;
  if (!on) return;
  anchor_ = GetPosition();
  const TRange unit = SentenceAt(anchor_);
  // An empty sentence (a lyric starting at 0, a file shorter than its segment's start) is never
  // repeated: it would seek on every tick and play nothing.
  if (unit.end <= unit.start) {
    sentence_repeat_ = false;
    return;
  }
  // A-B marks that cut into the repeated sentence are cleared, so the two repeats never compete
  // for the position.
  if ((ab_state_ > 0 && unit.start < a_) || (ab_state_ == 2 && unit.end > b_)) ClearAB();
}

std::string TAudioMedia::GetCurrentLyric() const {
  return lyric_.VisibleTextAt(static_cast<std::int32_t>(GetPosition())) + "\n\n\n";
}

double TAudioMedia::GetMasterVolume() const { return output_.Volume(); }

void TAudioMedia::SetMasterVolume(double volume) {
  if (volume >= 0.0 && volume <= 1.0) output_.SetVolume(volume);
}

int TAudioMedia::GetFrequency() const {
  // Reports the effective rate: a 44100 Hz file at step 20 gives 56100.
  return IsOpen() ? static_cast<int>(std::lround(decoder_->SampleRate() * SpeedFactor())) : 44100;
}

void TAudioMedia::SetSpeedStep(int step) {
  step = std::clamp(step, 0, kMaxSpeedStep);
  if (step == speed_step_) return;
  if (!Active()) {
    speed_step_ = step;
    return;
  }
  // The position is read before the step changes, because GetPosition scales the played frames by
  // the current speed.
  const std::int64_t position = GetPosition();
  speed_step_ = step;
  StartAt(position);
}

bool TAudioMedia::IsLyricVisible(bool all) const {
  if (!Active()) return true;
  return all ? lyric_.ShowAll() : lyric_.IsLineVisibleAt(static_cast<std::int32_t>(GetPosition()));
}

void TAudioMedia::SetLyricVisible(bool all, bool on) {
  if (all) {
    lyric_.SetShowAll(on);
  } else if (Active()) {
    lyric_.MarkLineAt(static_cast<std::int32_t>(GetPosition()), on);
  }
}

bool TAudioMedia::CopySegment(Bytes& wave_out, std::string& lyric_out, const std::function<int()>& ask,
                              const TLRCInfo& info) {
  if (!Active() || !HasLyric()) return false;
  int choice = 1;
  // The user is asked only when both A and B are marked, and playback pauses while the choice is
  // made; with no ask, nothing is copied.
  if (ab_state_ == 2) {
    output_.Pause();
    choice = ask ? ask() : 0;
  }
  TRange range;
  if (choice == 1) {
    range = SentenceAt(GetPosition());
  } else if (choice == 2) {
    range = {a_, b_};
  } else {
    return false;
  }
  std::optional<Bytes> wave = ExtractSegment(*bytes_, range.start, range.end, error_);
  if (!wave) return false;
  wave_out = std::move(*wave);
  lyric_out = lyric_.ExtractLyric(static_cast<std::int32_t>(range.start), static_cast<std::int32_t>(range.end), info)
                  .SaveToBytes();
  return true;
}

void TAudioMedia::Tick() {
  // When playback has ended, the timer stops itself but still calls the listener one more time.
  if (!Active()) {
    timer_->Stop();
    if (on_timer_) on_timer_();
    return;
  }
  const std::int64_t position = GetPosition();
  // Seeks back one tick early, since the next tick could come up to 200 ms past B.
  if (ab_state_ == 2 && position >= b_ - kTickMs) {
    SeekTo(a_);
  } else if (sentence_repeat_) {
    const TRange unit = SentenceAt(anchor_);
    if (position >= unit.end - kTickMs || position < unit.start) SeekTo(unit.start);
  }
  if (on_timer_) on_timer_();
}

}  // namespace zidezo

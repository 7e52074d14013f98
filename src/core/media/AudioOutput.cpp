/*
 * Implements an in-memory PCM source and an output with no sound device behind it.
 * TPcmBuffer::Pull hands out a closure that copies interleaved frames from the shared samples and
 * moves a cursor forward until nothing is left. TVirtualAudioOutput holds a state, the pull
 * function and a count of played frames, and Start resets all of them. Advance turns milliseconds
 * into frames and pulls them in blocks until a short pull stops the sound. PullFirstBlock keeps
 * one pulled block for inspection.
 */
#include "media/AudioOutput.h"

#include <algorithm>
#include <cstring>

namespace zidezo {

TPcmPull TPcmBuffer::Pull() const {
  auto samples = samples_;
  // The cursor sits behind a shared_ptr, so every copy of the returned std::function reads from
  // the same position.
  auto at = std::make_shared<std::size_t>(0);
  const int channels = std::max(channels_, 1);
  return [samples, at, channels](std::int16_t* out, std::int64_t frames) -> std::int64_t {
    // Counts whole frames only: with 10 samples in stereo and the cursor at 4, three frames are
    // left.
    const std::size_t left = (samples->size() - *at) / channels;
    const std::size_t taken = std::min<std::size_t>(left, static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)));
    std::memcpy(out, samples->data() + *at, taken * channels * sizeof(std::int16_t));
    *at += taken * channels;
    return static_cast<std::int64_t>(taken);
  };
}

bool TVirtualAudioOutput::Start(const TPcmFormat& new_format, TPcmPull pull, std::string& error) {
  Stop();
  if (failing) {
    error = kNoSoundDeviceMessage;
    return false;
  }
  format = new_format;
  pull_ = std::move(pull);
  played_ = 0;
  first_block_.clear();
  state_ = State::Playing;
  ++starts;
  return true;
}

void TVirtualAudioOutput::Stop() {
  state_ = State::Stopped;
  pull_ = nullptr;
}

void TVirtualAudioOutput::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void TVirtualAudioOutput::Resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void TVirtualAudioOutput::Advance(int milliseconds) {
  if (state_ != State::Playing || !pull_ || format.sampleRate <= 0) return;
  // Integer division truncates, so 100 ms at 22050 Hz gives 2205 frames.
  std::int64_t wanted = static_cast<std::int64_t>(milliseconds) * format.sampleRate / 1000;
  std::vector<std::int16_t> block(4096 * std::max(format.channels, 1));
  while (wanted > 0) {
    const std::int64_t asked = std::min<std::int64_t>(wanted, 4096);
    const std::int64_t got = pull_(block.data(), asked);
    played_ += std::max<std::int64_t>(got, 0);
    // A short pull ends the sound, as the pull contract says; any partial frames are already
    // counted in played_.
    if (got < asked) {
      Stop();
      return;
    }
    wanted -= got;
  }
}

void TVirtualAudioOutput::PullFirstBlock(std::int64_t frames) {
  if (state_ != State::Playing || !pull_) return;
  first_block_.assign(frames * std::max(format.channels, 1), 0);
  const std::int64_t got = pull_(first_block_.data(), frames);
  // Shrinks the block to the frames actually pulled, so FirstBlock never shows zero padding.
  first_block_.resize(std::max<std::int64_t>(got, 0) * std::max(format.channels, 1));
  played_ += std::max<std::int64_t>(got, 0);
}

}  // namespace zidezo

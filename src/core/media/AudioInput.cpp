/*
 * Turns raw device bytes into whole 16-bit frames, and gives tests an input without a microphone.
 * TPcmFrameAssembler appends each read to a pending buffer and copies out only complete frames.
 * TFakeAudioInput keeps the push callback from Start and forwards Deliver calls to it until Stop.
 */
#include "media/AudioInput.h"

#include <cstring>

namespace zidezo {

const std::vector<std::int16_t>& TPcmFrameAssembler::Take(const char* bytes, std::size_t count) {
  pending_.insert(pending_.end(), bytes, bytes + count);
  const std::size_t frame_bytes = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
  // With 2 channels a frame is 4 bytes, so 10 pending bytes give 8 bytes (4 samples) and keep 2.
  const std::size_t whole = pending_.size() / frame_bytes * frame_bytes;
  samples_.resize(whole / sizeof(std::int16_t));
  if (whole > 0) std::memcpy(samples_.data(), pending_.data(), whole);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
  return samples_;
}

bool TFakeAudioInput::Start(const TPcmFormat& wanted, TPcmFormat& actual, TPcmPush push, std::string& error) {
  if (failing) {
    error = "没有录音设备";
    return false;
  }
  ++starts;
  format = wanted;
  actual = wanted;
  push_ = std::move(push);
  active_ = true;
  return true;
}

void TFakeAudioInput::Stop() {
  active_ = false;
  push_ = nullptr;
}

void TFakeAudioInput::Deliver(const std::vector<std::int16_t>& samples) {
  if (!active_ || !push_ || format.channels <= 0) return;
  push_(samples.data(), static_cast<std::int64_t>(samples.size()) / format.channels);
}

void TFakeAudioInput::DeliverLevel(std::int16_t level, std::int64_t frames) {
  Deliver(std::vector<std::int16_t>(static_cast<std::size_t>(frames * format.channels), level));
}

}  // namespace zidezo

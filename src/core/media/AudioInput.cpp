#include "media/AudioInput.h"

namespace zidezo {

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

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/AudioOutput.h"

namespace zidezo {

// The device hands over what it recorded: frames of 16-bit interleaved PCM. It may call from its
// own thread; the receiver only stores them.
using TPcmPush = std::function<void(const std::int16_t* samples, std::int64_t frames)>;

// What the learner sees when the machine has no recording device.
inline constexpr const char* kNoRecordingDeviceMessage = "无法启动录音设备";

// The device's bytes (16-bit interleaved PCM in the machine's order) as whole frames. A read
// may end in the middle of a sample or a frame; those bytes are kept for the next read, so no later
// sample is shifted.
class TPcmFrameAssembler {
 public:
  explicit TPcmFrameAssembler(int channels) : channels_(channels < 1 ? 1 : channels) {}
  // The samples of the whole frames that these bytes complete (after the ones kept from before);
  // valid until the next call.
  const std::vector<std::int16_t>& Take(const char* bytes, std::size_t count);
  std::int64_t Frames() const { return static_cast<std::int64_t>(samples_.size()) / channels_; }
  // Bytes waiting for the rest of their frame.
  std::size_t Pending() const { return pending_.size(); }

 private:
  int channels_;
  std::vector<char> pending_;
  std::vector<std::int16_t> samples_;
};

// One sound input (microphone) of the machine. Nothing here throws; failures come back as false
// with a message.
class IAudioInput {
 public:
  virtual ~IAudioInput() = default;
  // Starts recording in the wanted format, or in the nearest one the device offers, which it writes
  // to actual. False with a message when there is no device or it refuses.
  virtual bool Start(const TPcmFormat& wanted, TPcmFormat& actual, TPcmPush push, std::string& error) = 0;
  // Ends the recording. When it returns, push is not called again.
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

// An input without a microphone: it records what the test hands it (Deliver), in the format wanted.
class TFakeAudioInput final : public IAudioInput {
 public:
  bool Start(const TPcmFormat& wanted, TPcmFormat& actual, TPcmPush push, std::string& error) override;
  void Stop() override;
  bool Active() const override { return active_; }
  // Hands frames to the recording as the device would; nothing when not recording.
  void Deliver(const std::vector<std::int16_t>& samples);
  // Frames of a constant level (one value per channel).
  void DeliverLevel(std::int16_t level, std::int64_t frames);

  bool failing = false;  // Start fails as with no device
  int starts = 0;
  TPcmFormat format;

 private:
  TPcmPush push_;
  bool active_ = false;
};

}  // namespace zidezo

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zidezo {

// 16-bit interleaved PCM as a device plays it.
struct TPcmFormat {
  int channels = 1;
  int sampleRate = 0;
};

// The device pulls the samples it needs: up to frames frames into out; fewer (or 0) ends the sound.
using TPcmPull = std::function<std::int64_t(std::int16_t* out, std::int64_t frames)>;

// What an output says when the machine has no sound device: the program then runs without sound.
inline constexpr const char* kNoSoundDeviceMessage = "没有找到声音设备，程序将在无声状态下运行。";

// One sound output of the machine. A new Start ends the sound before it. Nothing here throws;
// failures come back as false with a message.
class IAudioOutput {
 public:
  enum class State { Playing, Paused, Stopped };
  virtual ~IAudioOutput() = default;
  virtual bool Start(const TPcmFormat& format, TPcmPull pull, std::string& error) = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual State CurrentState() const = 0;
  // Frames played since the last Start (the position clock of a player).
  virtual std::int64_t PlayedFrames() const = 0;
  // 0 to 1.
  virtual void SetVolume(double volume) = 0;
  virtual double Volume() const = 0;
};

// Samples held in memory, handed out from the start.
class TPcmBuffer {
 public:
  TPcmBuffer(std::vector<std::int16_t> samples, int channels)
      : samples_(std::make_shared<std::vector<std::int16_t>>(std::move(samples))), channels_(channels) {}
  // A pull function over a shared copy of the samples.
  TPcmPull Pull() const;

 private:
  std::shared_ptr<const std::vector<std::int16_t>> samples_;
  int channels_;
};

// An output without a sound card: time passes only when told (Advance), and it remembers what it
// was handed. Tests, benchmarks and the command-line tools play through it.
class TVirtualAudioOutput final : public IAudioOutput {
 public:
  bool Start(const TPcmFormat& format, TPcmPull pull, std::string& error) override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  State CurrentState() const override { return state_; }
  std::int64_t PlayedFrames() const override { return played_; }
  void SetVolume(double volume) override { volume_ = volume; }
  double Volume() const override { return volume_; }

  // Plays the given milliseconds of sound (pulling its frames); the sound stops at its end.
  void Advance(int milliseconds);
  // Pulls one block as a device does on start; the frames are kept in FirstBlock().
  void PullFirstBlock(std::int64_t frames = 512);

  bool failing = false;  // Start fails as with no device
  int starts = 0;
  TPcmFormat format;
  const std::vector<std::int16_t>& FirstBlock() const { return first_block_; }

 private:
  State state_ = State::Stopped;
  TPcmPull pull_;
  std::int64_t played_ = 0;
  double volume_ = 1.0;
  std::vector<std::int16_t> first_block_;
};

}  // namespace zidezo

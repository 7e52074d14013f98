#pragma once

#include <QIODevice>
#include <memory>

#include "media/AudioOutput.h"

class QAudioSink;

namespace zidezo::app {

// What the program says once when it finds no sound device.
QString NoSoundMessage();

// One sound output through QAudioSink, fed with PCM the sink pulls as it plays. Without a device
// Start says so and returns false; nothing here throws or opens a dialog.
class TQtAudioOutput final : public IAudioOutput {
 public:
  TQtAudioOutput();
  ~TQtAudioOutput() override;
  bool Start(const TPcmFormat& format, TPcmPull pull, std::string& error) override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  State CurrentState() const override;
  std::int64_t PlayedFrames() const override;
  void SetVolume(double volume) override;
  double Volume() const override { return volume_; }

  class TPullDevice;

 private:
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<TPullDevice> source_;
  TPcmFormat format_;
  double volume_ = 1.0;
};

// Sound input through QAudioSource (16-bit PCM, kept in memory until taken): the speaking
// practice records with it.
class TQtAudioInput final {
 public:
  TQtAudioInput();
  ~TQtAudioInput();
  // False with a message when there is no input device or it refuses the format.
  bool Start(const TPcmFormat& format, std::string& error);
  void Stop();
  bool Recording() const;
  // The samples recorded so far, handed over.
  std::vector<std::int16_t> TakeSamples();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace zidezo::app

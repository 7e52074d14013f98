#pragma once

#include <QIODevice>
#include <memory>

#include "media/AudioOutput.h"

class QAudioSink;
class QAudioFormat;

namespace zidezo::app {

// What the program says once when it finds no sound device.
QString NoSoundMessage();

// 16-bit PCM of the format, as the Qt devices take it.
QAudioFormat FormatOf(const TPcmFormat& format);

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

}  // namespace zidezo::app

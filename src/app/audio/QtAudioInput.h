#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

#include "media/AudioInput.h"

class QAudioSource;
class QIODevice;

namespace zidezo::app {

// The microphone through QAudioSource. The recorded bytes arrive on the user-interface thread and
// go straight to the receiver; when the device does not take the wanted format, its own rate and
// channels are used (still 16-bit). Without a device Start says so; nothing here throws.
class TQtAudioInput final : public IAudioInput {
 public:
  TQtAudioInput();
  ~TQtAudioInput() override;
  bool Start(const TPcmFormat& wanted, TPcmFormat& actual, TPcmPush push, std::string& error) override;
  void Stop() override;
  bool Active() const override { return source_ != nullptr; }
  // The loudest sample of the last bytes recorded, 0 to 32767; 0 when not recording.
  int Level() const { return Active() ? level_.load() : 0; }

 private:
  void Read();

  std::unique_ptr<QAudioSource> source_;
  QPointer<QIODevice> device_;
  TPcmPush push_;
  TPcmFormat format_;
  std::unique_ptr<TPcmFrameAssembler> frames_;
  std::atomic<int> level_{0};
};

}  // namespace zidezo::app

/*
 * Plays PCM through a QAudioSink on the default output device. The sink pulls its bytes from a
 * TPullDevice, which calls the TPcmPull given to Start for whole frames. A short pull marks the
 * end: the device then reads nothing and reports no bytes, and only after that does CurrentState
 * treat the sink's idle state as Stopped. Start stops any earlier playback first. The volume is
 * kept across starts and applied to each new sink, and the played frames are worked out from the
 * sink's processed time.
 */
#include "audio/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace zidezo::app {

QString NoSoundMessage() { return QString::fromUtf8(kNoSoundDeviceMessage); }

QAudioFormat FormatOf(const TPcmFormat& format) {
  QAudioFormat qt;
  qt.setSampleRate(format.sampleRate);
  qt.setChannelCount(format.channels);
  qt.setSampleFormat(QAudioFormat::Int16);
  return qt;
}

// The sink reads here; the end of the sound is a read of nothing.
class TQtAudioOutput::TPullDevice final : public QIODevice {
 public:
  // At least one channel keeps the frame size above zero, since readData divides by it.
  TPullDevice(TPcmPull pull, int channels) : pull_(std::move(pull)), channels_(std::max(channels, 1)) {}
  bool Ended() const { return ended_; }
  bool isSequential() const override { return true; }
  // While not ended, 64 KiB is reported as available so that the sink keeps reading; the samples
  // are produced only when it reads.
  qint64 bytesAvailable() const override { return (ended_ ? 0 : 1 << 16) + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 size) override {
    // Example: 4100 bytes of stereo is 4100 / 4 = 1025 frames; the leftover partial frame is not
    // filled.
    const qint64 frames = size / (2 * channels_);
    if (ended_ || frames <= 0) return 0;
    const std::int64_t got = pull_(reinterpret_cast<std::int16_t*>(data), frames);
    // Any count below what was asked, negative included, ends the sound; a negative count returns
    // 0 bytes.
    if (got < frames) ended_ = true;
    return std::max<std::int64_t>(got, 0) * 2 * channels_;
  }
  // The device is read-only; every write is refused.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  TPcmPull pull_;
  int channels_;
  bool ended_ = false;
};

TQtAudioOutput::TQtAudioOutput() = default;

TQtAudioOutput::~TQtAudioOutput() { Stop(); }

bool TQtAudioOutput::Start(const TPcmFormat& format, TPcmPull pull, std::string& error) {
  Stop();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    error = NoSoundMessage().toStdString();
    return false;
  }
  const QAudioFormat qt_format = FormatOf(format);
  if (!device.isFormatSupported(qt_format)) {
    error = QStringLiteral("声音设备不支持 %1 Hz、%2 声道的声音。").arg(format.sampleRate).arg(format.channels).toStdString();
    return false;
  }
  format_ = format;
  source_ = std::make_unique<TPullDevice>(std::move(pull), format.channels);
  // The device must be open before the sink starts reading from it.
  source_->open(QIODevice::ReadOnly);
  sink_ = std::make_unique<QAudioSink>(device, qt_format);
  sink_->setVolume(volume_);
  sink_->start(source_.get());
  // Only an open error counts as failure here, and Stop then releases both the sink and the
  // device.
  if (sink_->error() == QAudio::OpenError) {
    error = QStringLiteral("声音设备无法打开。").toStdString();
    Stop();
    return false;
  }
  return true;
}

void TQtAudioOutput::Stop() {
  if (sink_) sink_->stop();
  sink_.reset();
  source_.reset();
}

void TQtAudioOutput::Pause() {
  if (sink_ && sink_->state() == QAudio::ActiveState) sink_->suspend();
}

void TQtAudioOutput::Resume() {
  if (sink_ && sink_->state() == QAudio::SuspendedState) sink_->resume();
}

IAudioOutput::State TQtAudioOutput::CurrentState() const {
  if (!sink_) return State::Stopped;
  switch (sink_->state()) {
    case QAudio::ActiveState: return State::Playing;
    case QAudio::SuspendedState: return State::Paused;
    // An idle sink whose pull has not ended has only run ahead of the data, so it still counts as
    // playing.
    case QAudio::IdleState: return source_ && source_->Ended() ? State::Stopped : State::Playing;
    default: return State::Stopped;
  }
}

std::int64_t TQtAudioOutput::PlayedFrames() const {
  // Multiplying before dividing keeps precision: 1,500,000 µs at 44100 Hz gives 66150 frames.
  return sink_ ? sink_->processedUSecs() * format_.sampleRate / 1000000 : 0;
}

void TQtAudioOutput::SetVolume(double volume) {
  // The clamped volume is kept even with no sink, and the next Start applies it.
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (sink_) sink_->setVolume(volume_);
}

}  // namespace zidezo::app

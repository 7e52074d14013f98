/*
 * Records from the default input device through a QAudioSource and pushes 16-bit frames to the
 * receiver given to Start. When the wanted format is refused, Start falls back to the device's
 * preferred rate with 1 or 2 channels, then connects readyRead to Read. Read assembles the bytes
 * into whole frames, stores the loudest sample as the level and hands the samples on. Stop undoes
 * every part of Start, and the destructor calls it.
 */
#include "audio/QtAudioInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio/QtAudioOutput.h"

namespace zidezo::app {

TQtAudioInput::TQtAudioInput() = default;

TQtAudioInput::~TQtAudioInput() { Stop(); }

bool TQtAudioInput::Start(const TPcmFormat& wanted, TPcmFormat& actual, TPcmPush push, std::string& error) {
  // A second Start therefore replaces the earlier source and connection instead of adding a second
  // one.
  Stop();
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull()) {
    error = "没有找到录音设备";
    return false;
  }
  TPcmFormat format = wanted;
  if (!device.isFormatSupported(FormatOf(format))) {
    const QAudioFormat preferred = device.preferredFormat();
    // Example: a preferred 6-channel, 48000 Hz format becomes {2, 48000}. FormatOf always asks for
    // Int16, so the second check fails when the device does not take 16-bit samples.
    format = {std::clamp(preferred.channelCount(), 1, 2), preferred.sampleRate()};
    if (!device.isFormatSupported(FormatOf(format))) {
      error = "录音设备不支持 16 位的声音";
      return false;
    }
  }
  source_ = std::make_unique<QAudioSource>(device, FormatOf(format));
  device_ = source_->start();
  if (device_ == nullptr) {
    error = "录音设备无法打开";
    source_.reset();
    return false;
  }
  format_ = format;
  frames_ = std::make_unique<TPcmFrameAssembler>(format.channels);
  actual = format;
  push_ = std::move(push);
  level_ = 0;
  // The connection's context is device_ itself, so it ends when the device goes away.
  QObject::connect(device_, &QIODevice::readyRead, device_, [this] { Read(); });
  return true;
}

void TQtAudioInput::Read() {
  if (!device_ || !push_) return;
  const QByteArray bytes = device_->readAll();
  const std::vector<std::int16_t>& samples = frames_->Take(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const std::int64_t frames = frames_->Frames();
  // Nothing is pushed until the assembler reports at least one frame.
  if (frames <= 0) return;
  int loudest = 0;
  for (const std::int16_t sample : samples) loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  // The absolute value of -32768 is 32768, so the min keeps the level within 0 to 32767.
  level_ = std::min(loudest, 32767);
  push_(samples.data(), frames);
}

void TQtAudioInput::Stop() {
  // Disconnecting first means Read is no longer called for this device while it is torn down.
  if (device_) QObject::disconnect(device_, nullptr, nullptr, nullptr);
  if (source_) source_->stop();
  source_.reset();
  device_ = nullptr;
  push_ = nullptr;
  frames_.reset();
  level_ = 0;
}

}  // namespace zidezo::app

/*
 * Paints the speaking-practice waveform and, while recording, polls a level callback on a timer.
 * SetPeaks, SetCaption and SetRecording store state and request a repaint; paintEvent draws only
 * from that stored state. The timer runs only between SetRecording(true) and SetRecording(false),
 * and it repaints only when the clamped level has changed.
 */
#include "views/WaveformView.h"

#include <QPainter>
#include <algorithm>

#include "controls/Fonts.h"

namespace zidezo::app {

namespace {

const QColor kWaveColour(0, 255, 0);
const QColor kCaptionColour(0, 128, 128);
const QColor kLevelColour(255, 200, 0);

}  // namespace

TWaveformView::TWaveformView(QWidget* parent) : QWidget(parent) {
  level_timer_.setInterval(kLevelIntervalMs);
  connect(&level_timer_, &QTimer::timeout, this, [this] {
    // With no Level callback the level reads as 0; the clamp keeps the bar within the view's
    // width.
    const int level = Level ? std::clamp(Level(), 0, 32767) : 0;
    if (level != level_) {
      level_ = level;
      update();
    }
  });
}

void TWaveformView::SetPeaks(std::vector<TSpeakingPeak> peaks) {
  peaks_ = std::move(peaks);
  update();
}

void TWaveformView::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  update();
}

void TWaveformView::SetRecording(bool recording) {
  if (recording_ == recording) return;
  recording_ = recording;
  // Reset on both start and stop, so a new recording begins with an empty bar.
  level_ = 0;
  if (recording) {
    level_timer_.start();
  } else {
    level_timer_.stop();
  }
  update();
}

void TWaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const int mid = height() / 2;
  painter.setPen(kWaveColour);
  // One column per peak; peaks beyond the view's width are not drawn.
  const int columns = std::min(static_cast<int>(peaks_.size()), width());
  for (int x = 0; x < columns; ++x) {
    const TSpeakingPeak& peak = peaks_[static_cast<std::size_t>(x)];
    // Example: height 100 gives mid 50; a left peak of 16384 draws from y 50 up to y 25. The right
    // channel starts at mid + 2, leaving a two-pixel gap, and runs downward.
    painter.drawLine(x, mid, x, mid - static_cast<int>(peak.left / 32768.0 * mid));
    painter.drawLine(x, mid + 2, x, mid + 2 + static_cast<int>(peak.right / 32768.0 * mid));
  }
  if (recording_) {
    // The input's level as a bar along the top, so the learner sees that the microphone hears him.
    const int length = static_cast<int>(static_cast<double>(level_) / 32767.0 * (width() - 20));
    painter.fillRect(10, 8, std::max(length, 2), 10, kLevelColour);
    painter.setPen(kLevelColour);
    painter.setFont(FaceFont(kSongTiFace, 10));
    painter.drawText(QRect(10, 20, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在录音"));
  }
  painter.setPen(kCaptionColour);
  painter.setFont(FaceFont(kSongTiFace, 14));
  painter.drawText(QRect(width() - 80, height() - 25, 80, 25), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

}  // namespace zidezo::app

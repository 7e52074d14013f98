#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "media/SpeakingPeak.h"

namespace zidezo::app {

// A waveform of the speaking practice: black, each column's left channel drawn up and its right
// channel down from the middle in green, the caption in the bottom-right corner. While recording it
// shows the input's level, asked ten times a second.
class TWaveformView final : public QWidget {
  Q_OBJECT
 public:
  explicit TWaveformView(QWidget* parent = nullptr);

  void SetPeaks(std::vector<TSpeakingPeak> peaks);
  void SetCaption(const QString& caption);
  void SetRecording(bool recording);
  // 0 to 32767.
  std::function<int()> Level;

  const std::vector<TSpeakingPeak>& Peaks() const { return peaks_; }
  bool Recording() const { return recording_; }
  int ShownLevel() const { return level_; }

  static constexpr int kLevelIntervalMs = 100;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TSpeakingPeak> peaks_;
  QString caption_;
  bool recording_ = false;
  int level_ = 0;
  QTimer level_timer_;
};

}  // namespace zidezo::app

#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>

class QGroupBox;
class QWidget;

namespace zidezo::app {

// The group box a help link points at in a dialog's focus mode: it changes between the button face
// and light green once a second until stopped; stopping gives it back its own background.
class TFocusFlash final : public QObject {
 public:
  explicit TFocusFlash(QWidget* dialog);
  // Starts flashing the box; none flashes nothing.
  void Start(QGroupBox* box);
  void Stop();

 private:
  void Toggle();

  QWidget* dialog_;
  QTimer timer_;
  QPointer<QGroupBox> box_;
  QPalette painted_;  // the box's palette before flashing
  bool on_ = false;
};

}  // namespace zidezo::app

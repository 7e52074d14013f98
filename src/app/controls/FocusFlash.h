#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QGroupBox;
class QWidget;

namespace zidezo::app {

// The group box a help link points at in a dialog's focus mode: it changes between the button face
// and light green once a second until stopped.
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
  bool on_ = false;
};

}  // namespace zidezo::app

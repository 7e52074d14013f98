/*
 * Flashes one group box on a one-second timer that this object owns. Start saves the box's
 * palette; Toggle swaps its Window colour between the flash colour and the dialog's Button colour;
 * Stop puts the saved palette back. The dialog is the QObject parent, so the flash is deleted
 * along with it.
 */
#include "controls/FocusFlash.h"

#include <QGroupBox>
#include <QPalette>

#include "controls/Colours.h"

namespace zidezo::app {
namespace {

constexpr int kFlashColour = 0xC0DCC0;
constexpr int kFlashIntervalMs = 1000;

}  // namespace

TFocusFlash::TFocusFlash(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
  timer_.setInterval(kFlashIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &TFocusFlash::Toggle);
}

void TFocusFlash::Start(QGroupBox* box) {
  // Any box still flashing gets its own palette back before the new box is taken.
  Stop();
  box_ = box;
  if (box_ != nullptr) painted_ = box_->palette();
  on_ = false;
  timer_.start();
}

void TFocusFlash::Stop() {
  timer_.stop();
  // The box shows its own background again, whichever colour the last tick left.
  if (box_ != nullptr) box_->setPalette(painted_);
  box_ = nullptr;
  on_ = false;
}

void TFocusFlash::Toggle() {
  // box_ is a QPointer, so a box that has been deleted reads as null and the ticks do nothing.
  if (box_ == nullptr) return;
  on_ = !on_;
  QPalette palette = box_->palette();
  palette.setColor(QPalette::Window, on_ ? ColourOf(kFlashColour) : dialog_->palette().color(QPalette::Button));
  box_->setPalette(palette);
}

}  // namespace zidezo::app

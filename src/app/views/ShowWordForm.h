#pragma once

#include <QFrame>
#include <functional>

#include "reciting/engine/WordPopup.h"

class QListWidget;
class QPushButton;

namespace zidezo::app {

// Where the pop-up goes: 15 pixels below and 5 right of the mouse; above the mouse (its height
// + 20) when it would pass the screen's bottom, left of it (its width + 8) past the right edge.
QPoint PopupPosition(QPoint mouse, QSize size, QRect screen);

// The word pop-up: the entries of a word met in a text and buttons for the chosen one (the last
// adds it to the notebook the mode on top collects into).
class TfrmShowWord final : public QFrame {
  Q_OBJECT
 public:
  explicit TfrmShowWord(QWidget* parent = nullptr);

  // Fills the list and shows the pop-up at the mouse (global position).
  void ShowPopup(const TWordPopup& popup, QPoint mouse);
  // The name of the chosen entry; empty when none.
  QString ChosenName() const;
  QListWidget* Entries() const { return entries_; }
  QPushButton* Button(TWordPopupButton button) const;

  std::function<void(TWordPopupButton, const std::string& name)> OnButton;

 private:
  QListWidget* entries_;
  static constexpr int kButtonCount = 5;
  QPushButton* buttons_[kButtonCount];
  std::vector<std::string> names_;
};

}  // namespace zidezo::app

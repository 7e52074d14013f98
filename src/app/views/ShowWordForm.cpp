/*
 * Builds and places the word pop-up: a frameless tool window that stays on top, with a list of
 * entries over a row of five buttons. ShowPopup refills the list and the names_ vector together,
 * so list row i shows names_[i]. Each button's click passes its index, cast to TWordPopupButton,
 * and ChosenName() to OnButton. PopupPosition keeps the window near the mouse but inside the
 * screen's geometry.
 */
#include "views/ShowWordForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zidezo::app {

QPoint PopupPosition(QPoint mouse, QSize size, QRect screen) {
  // Example: mouse (1000, 1000), size 460×180, screen 1920×1080 (bottom 1079, right 1919): at =
  // (1005, 1015); 1015 + 180 > 1079, so y = 1000 − 200 = 800; 1005 + 460 ≤ 1919, so x stays 1005.
  QPoint at(mouse.x() + 5, mouse.y() + 15);
  if (at.y() + size.height() > screen.bottom()) at.setY(mouse.y() - (size.height() + 20));
  if (at.x() + size.width() > screen.right()) at.setX(mouse.x() - (size.width() + 8));
  return at;
}

TfrmShowWord::TfrmShowWord(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmShowWord");
  // Showing the pop-up does not take activation away from the window the learner is reading in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  entries_ = new QListWidget(this);
  entries_->setObjectName("lstWords");
  layout->addWidget(entries_);
  auto* row = new QHBoxLayout;
  const std::pair<const char*, const char*> kButtons[] = {{"btnPronounce", "单词发音"},
                                                          {"btnExamples", "所有例句"},
                                                          {"btnDictionary", "英英词典解释"},
                                                          {"btnInformation", "综合信息"},
                                                          {"btnNotebook", "加入阅读或指定笔记本"}};
  // The order of kButtons must match TWordPopupButton, since the clicked button's index is cast to
  // that enum and Button() indexes buttons_ by it.
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[i] = new QPushButton(QString::fromUtf8(kButtons[i].second), this);
    buttons_[i]->setObjectName(kButtons[i].first);
    buttons_[i]->setFocusPolicy(Qt::NoFocus);
    row->addWidget(buttons_[i]);
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
      if (OnButton) OnButton(static_cast<TWordPopupButton>(i), ChosenName().toStdString());
    });
  }
  layout->addLayout(row);
  resize(460, 180);
}

QPushButton* TfrmShowWord::Button(TWordPopupButton button) const { return buttons_[static_cast<int>(button)]; }

QString TfrmShowWord::ChosenName() const {
  const int row = entries_->currentRow();
  // A row outside names_, including −1 when nothing is current, gives an empty name.
  return row >= 0 && row < static_cast<int>(names_.size()) ? QString::fromStdString(names_[row]) : QString();
}

void TfrmShowWord::ShowPopup(const TWordPopup& popup, QPoint mouse) {
  entries_->clear();
  names_.clear();
  for (const TWordPopupEntry& entry : popup.entries) {
    names_.push_back(entry.name);
    entries_->addItem(QString::fromStdString(entry.name + "    " + entry.translation));
  }
  // A negative selected index chooses the first row.
  entries_->setCurrentRow(popup.selected >= 0 ? popup.selected : 0);
  // The notebook button's caption is replaced on every showing, from the popup's notebookCaption.
  Button(TWordPopupButton::Notebook)->setText(QString::fromStdString(popup.notebookCaption));
  const QScreen* screen = QGuiApplication::screenAt(mouse);
  // Falls back to the primary screen, and then to a fixed 1024×768 rectangle when there is no
  // screen at all.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  move(PopupPosition(mouse, size(), screen ? screen->geometry() : QRect(0, 0, 1024, 768)));
  show();
  raise();
}

}  // namespace zidezo::app

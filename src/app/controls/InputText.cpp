/*
 * Provides a modal one-line text prompt. TInputBox places a wrapped prompt, a quote-refusing
 * TMyEdit and two buttons at fixed positions computed in dialog units of its font. InputText runs
 * the box and copies the edit's text back only when the box is accepted. TMyEdit blocks quotes at
 * two points, the keystroke and every text change, so pasted or programmatically set text is
 * cleaned too.
 */
#include "controls/InputText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace zidezo::app {

TMyEdit::TMyEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &TMyEdit::DropQuotes);
}

void TMyEdit::keyPressEvent(QKeyEvent* event) {
  if (event->text() == "'" || event->text() == "\"") return;
  QLineEdit::keyPressEvent(event);
}

void TMyEdit::DropQuotes() {
  const QString current = text();
  QString cleaned = current;
  cleaned.remove('\'').remove('"');
  // Returning when nothing was removed ends the recursion: the setText below emits textChanged
  // again, and on that second pass the text is already clean.
  if (cleaned == current) return;
  // The caret is clamped to the shorter text, e.g. "ab'c" with the caret at 4 becomes "abc" with
  // the caret at 3.
  const int caret = std::min(static_cast<int>(cursorPosition()), static_cast<int>(cleaned.size()));
  setText(cleaned);
  setCursorPosition(caret);
}

int TInputBox::HorizontalUnits(const QFont& font, int units) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // cx is the mean advance of the 52 letters. With a total of 364 pixels cx is 7, so 164 units
  // give 164*7/4 = 287 pixels.
  const int cx = metrics.horizontalAdvance(letters) / 52;
  return units * cx / 4;
}

int TInputBox::VerticalUnits(const QFont& font, int units) {
  const int cy = QFontMetrics(font).height();
  // Eight vertical units make one line height, e.g. cy 16 turns 14 units into 28 pixels.
  return units * cy / 8;
}

TInputBox::TInputBox(const QString& caption, const QString& prompt, const QString& value, int max_length,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      prompt_(new QLabel(prompt, this)),
      edit_(new TMyEdit(this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
  setWindowTitle(caption);
  const QFont& f = font();
  const int label_width = HorizontalUnits(f, 164);
  prompt_->setWordWrap(true);
  // When the label reports no height for that width, one font line is used instead.
  prompt_->setGeometry(HorizontalUnits(f, 8), VerticalUnits(f, 8), label_width,
                       prompt_->heightForWidth(label_width) > 0 ? prompt_->heightForWidth(label_width)
                                                                : QFontMetrics(f).height());
  if (max_length > 0) edit_->setMaxLength(max_length);
  edit_->setText(value);
  edit_->selectAll();
  // bottom() + 1 is the first pixel below the prompt, so the edit starts 5 pixels under it. The
  // buttons and the window height chain off each other in the same way.
  edit_->setGeometry(prompt_->x(), prompt_->geometry().bottom() + 1 + 5, label_width, edit_->sizeHint().height());
  const int button_top = edit_->geometry().bottom() + 1 + 15;
  const int button_width = HorizontalUnits(f, 50), button_height = VerticalUnits(f, 14);
  ok_->setGeometry(HorizontalUnits(f, 38), button_top, button_width, button_height);
  cancel_->setGeometry(HorizontalUnits(f, 92), button_top, button_width, button_height);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(HorizontalUnits(f, 180), ok_->geometry().bottom() + 1 + 13);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The box is centred on the primary screen's available area, when a screen is present.
    move(screen->availableGeometry().center() - rect().center());
  }
  edit_->setFocus();
}

bool InputText(const QString& caption, const QString& prompt, QString& value, int max_length, QWidget* parent) {
  TInputBox box(caption, prompt, value, max_length, parent);
  // On rejection the caller's value is left as it was.
  if (box.exec() != QDialog::Accepted) return false;
  value = box.Edit()->text();
  return true;
}

}  // namespace zidezo::app

/*
 * Qt versions of the services the reciting engine draws on: text measuring, timers, modal dialogs
 * and the host window. TQtTextMetrics measures through QTextLayout, with LayOut applying one wrap
 * mode everywhere, so line counts and hit tests break lines alike. TQtTimer forwards each QTimer
 * timeout to its OnTimer callback. Each TQtEngineDialogs method opens a modal Qt dialog on parent_
 * and returns nullopt when it is cancelled. TQtEngineHost reports the window's state and, after a
 * resize, moves it back into the work area.
 */
#include "views/EngineDevices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <QInputDialog>
#include <QPushButton>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QUrl>
#include <cmath>

#include "base/Text.h"
#include "shell/Placement.h"
#include "controls/Fonts.h"
#include "controls/InputText.h"

namespace zidezo::app {

namespace {

QFont FontOf(const TFontSpec& spec) {
  return FaceFont(QString::fromStdString(spec.name), spec.size, spec.bold);
}

// The explicit length lets a string_view that is not null-terminated be decoded as UTF-8.
QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Lays the text out in lines of the width, breaking at spaces where it can.
void LayOut(QTextLayout& layout, int width) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  // Lines are created until the layout reports an invalid one, each given the same width, so the
  // text takes as many lines as that width needs.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width);
  layout.endLayout();
}

// QTextLayout takes no line breaks: each paragraph is laid out alone.
QStringList Paragraphs(std::string_view text) {
  // CR LF is replaced before a lone CR so it becomes one break, not two: "a\r\nb\rc" gives the
  // paragraphs "a", "b" and "c".
  QString plain = ToQt(text);
  plain.replace("\r\n", "\n").replace('\r', '\n');
  return plain.split('\n');
}

class TQtTimer final : public ITimer {
 public:
  TQtTimer() {
    // A timer without an OnTimer callback still runs; its timeouts do nothing.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (OnTimer) OnTimer();
    });
  }
  void SetInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
  int Interval() const override { return timer_.interval(); }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

// Each paragraph counts at least one line, so blank lines count too: "a\n\nb" gives 3; a width
// below 1 is taken as 1.
int TQtTextMetrics::LineCount(const TFontSpec& spec, int width, std::string_view text) const {
  const QFont font = FontOf(spec);
  int lines = 0;
  for (const QString& paragraph : Paragraphs(text)) {
    QTextLayout layout(paragraph, font);
    LayOut(layout, std::max(1, width));
    lines += std::max(1, layout.lineCount());
  }
  return lines;
}

// A line as the list draws it: Chinese text falls back to a CJK face whose lines are taller than the
// named face's, so a line holding both is measured; a little room is left for the cell margins.
int TQtTextMetrics::LineHeight(const TFontSpec& spec) const {
  // At width 1000 the sample stays on one line; its height, rounded up, is compared with the
  // face's own line spacing and the larger is taken.
  QTextLayout layout(QStringLiteral("G国"), FontOf(spec));
  LayOut(layout, 1000);
  const int height = layout.lineCount() > 0 ? static_cast<int>(std::ceil(layout.lineAt(0).height())) : 0;
  return std::max(height, QFontMetrics(FontOf(spec)).lineSpacing()) + 2;
}

// Measures the text as one unwrapped line; line breaks are not treated apart.
int TQtTextMetrics::TextWidth(const TFontSpec& spec, std::string_view text) const {
  return QFontMetrics(FontOf(spec)).horizontalAdvance(ToQt(text));
}

// Gives the byte offset in the UTF-8 text of the character under the point, or -1 for negative
// coordinates, a point below the last line, right of a line's text or on a line break.
int TQtTextMetrics::CharacterAt(const TFontSpec& spec, int width, std::string_view text, int x, int y) const {
  if (x < 0 || y < 0) return -1;
  // The text as the list draws it: one layout whose lines take the height of what they hold (a
  // Chinese line is taller than the face's own), a line break (CR LF, CR or LF) one separator.
  // Each character of the layout remembers its byte offset in the text.
  QString laid;
  std::vector<int> bytes;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    // NextCodePoint moves offset past the code point it reads, which is what advances this loop.
    const char32_t code = NextCodePoint(text, offset);
    if (code == '\r' || code == '\n') {
      // CR LF takes both bytes and yields one separator, which maps to the CR's offset.
      if (code == '\r' && offset < text.size() && text[offset] == '\n') ++offset;
      laid += QChar::LineSeparator;
      bytes.push_back(static_cast<int>(start));
      continue;
    }
    const QString piece = QString::fromUcs4(&code, 1);
    laid += piece;
    // One entry per QChar: in "a国" the 'a' maps to 0 and '国' to 1; a code point beyond the 16-bit
    // range becomes two QChars, both mapped to its start.
    bytes.insert(bytes.end(), static_cast<std::size_t>(piece.size()), static_cast<int>(start));
  }
  QTextLayout layout(laid, FontOf(spec));
  LayOut(layout, std::max(1, width));
  // The lines stacked as the painter stacks them, each as high as its own glyphs need.
  qreal top = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const qreal bottom = top + line.height();
    const bool inside = y >= top && y < bottom;
    top = bottom;
    if (!inside) continue;
    // A point right of the line's text is empty space, not its last character.
    if (x > line.naturalTextWidth()) return -1;
    // CursorOnCharacter gives the character under x rather than the nearest boundary between
    // characters.
    const int at = line.xToCursor(x, QTextLine::CursorOnCharacter);
    if (at < 0 || at >= static_cast<int>(bytes.size()) || laid[at] == QChar::LineSeparator) return -1;
    return bytes[static_cast<std::size_t>(at)];
  }
  return -1;
}

std::unique_ptr<ITimer> TQtTimers::CreateTimer() { return std::make_unique<TQtTimer>(); }

void TQtEngineDialogs::Message(const std::string& text, const std::string& caption) {
  QMessageBox::information(parent_, QString::fromStdString(caption), QString::fromStdString(text));
}

bool TQtEngineDialogs::Question(const std::string& text, const std::string& caption, bool default_cancel) {
  // Only the Ok button gives true; default_cancel makes Cancel the button that Enter presses.
  return QMessageBox::question(parent_, QString::fromStdString(caption), QString::fromStdString(text),
                               QMessageBox::Ok | QMessageBox::Cancel,
                               default_cancel ? QMessageBox::Cancel : QMessageBox::Ok) == QMessageBox::Ok;
}

std::optional<std::string> TQtEngineDialogs::InputText(const std::string& caption, const std::string& prompt,
                                                       const std::string& text) {
  bool ok = false;
  const QString value = QInputDialog::getMultiLineText(parent_, QString::fromStdString(caption),
                                                       QString::fromStdString(prompt), QString::fromStdString(text), &ok);
  if (!ok) return std::nullopt;
  return value.toStdString();
}

std::optional<std::string> TQtEngineDialogs::InputLine(const std::string& caption, const std::string& prompt,
                                                       const std::string& text, int max_length) {
  QString value = QString::fromStdString(text);
  // app::InputText edits value in place and limits it to max_length; its false becomes nullopt.
  if (!app::InputText(QString::fromStdString(caption), QString::fromStdString(prompt), value, max_length, parent_)) {
    return std::nullopt;
  }
  return value.toStdString();
}

std::optional<int> TQtEngineDialogs::Number(const std::string& caption, const std::string& prompt, int minimum,
                                            int maximum, int value) {
  bool ok = false;
  // The spin box keeps the number between minimum and maximum in steps of 1, starting at value.
  const int chosen = QInputDialog::getInt(parent_, QString::fromStdString(caption), QString::fromStdString(prompt), value,
                                          minimum, maximum, 1, &ok);
  if (!ok) return std::nullopt;
  return chosen;
}

std::optional<TFindRequest> TQtEngineDialogs::FindWord() {
  QDialog dialog(parent_);
  dialog.setObjectName("frmFindWord");
  dialog.setWindowTitle(QStringLiteral("查找单词"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("要查找的单词或释义（* 和 ? 为通配符，& 为并且，| 为或者）："), &dialog));
  auto* text = new QLineEdit(&dialog);
  text->setObjectName("txtSearchWord");
  layout->addWidget(text);
  auto* dictionary = new QCheckBox(QStringLiteral("在整个词典中查找"), &dialog);
  dictionary->setObjectName("chkWholeDictionary");
  auto* whole_word = new QCheckBox(QStringLiteral("全字匹配"), &dialog);
  whole_word->setObjectName("chkWholeWord");
  layout->addWidget(dictionary);
  layout->addWidget(whole_word);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("查找"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The text is returned as typed, untrimmed, and may be empty.
  return TFindRequest{text->text().toStdString(), dictionary->isChecked(), whole_word->isChecked()};
}

// Buttons in one group box exclude each other, so at most one is checked; a preselected index
// outside the list checks none, and OK then returns nullopt.
std::optional<int> TQtEngineDialogs::Choice(const std::string& caption, const std::vector<std::string>& ways, int preselected) {
  QDialog dialog(parent_);
  dialog.setObjectName("frmChoice");
  dialog.setWindowTitle(QString::fromStdString(caption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* box = new QGroupBox(&dialog);
  auto* box_layout = new QVBoxLayout(box);
  std::vector<QRadioButton*> buttons;
  for (std::size_t i = 0; i < ways.size(); ++i) {
    auto* button = new QRadioButton(QString::fromStdString(ways[i]), box);
    button->setChecked(static_cast<int>(i) == preselected);
    box_layout->addWidget(button);
    buttons.push_back(button);
  }
  layout->addWidget(box);
  auto* answer = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  answer->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  answer->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QObject::connect(answer, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(answer, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(answer);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isChecked()) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> TQtEngineDialogs::SaveFileName(const std::string& caption, const std::string& proposed,
                                                                    const std::string& filter) {
  // The learner chose the name himself: a file of that name is replaced without another question.
  const QString chosen = QFileDialog::getSaveFileName(parent_, QString::fromStdString(caption),
                                                      QDir::home().filePath(QString::fromStdString(proposed)),
                                                      QString::fromStdString(filter), nullptr, QFileDialog::DontConfirmOverwrite);
  // A cancelled file dialog gives an empty name.
  if (chosen.isEmpty()) return std::nullopt;
  std::filesystem::path path(chosen.toStdString());
  // A name typed without an extension takes the proposed name's: proposing "words.txt" and typing
  // "list" gives "list.txt"; a proposal without an extension adds nothing.
  if (!path.has_extension()) path += std::filesystem::path(proposed).extension();
  return path;
}

// Without a window, both this and AcceptsCounting answer false.
bool TQtEngineHost::WindowActive() const { return window_ && window_->isActiveWindow(); }

bool TQtEngineHost::AcceptsCounting() const { return window_ && window_->isVisible(); }

void TQtEngineHost::OpenWebAddress(const std::string& address) {
  // The address is parsed in strict mode before the desktop opens it.
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

// Only the size is used; the position arguments are ignored, a size of zero or below changes
// nothing, and the window is resized only when its size differs.
void TQtEngineHost::WindowGeometryChanged(int, int, int width, int height, bool centre) {
  if (!window_ || width <= 0 || height <= 0) return;
  if (window_->size() != QSize(width, height)) window_->resize(width, height);
  // A taller layout grows the window downwards: it moves back into the work area.
  KeepOnScreen(*window_, centre);
}

}  // namespace zidezo::app

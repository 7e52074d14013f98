/*
 * Mirrors a TScreenModel onto Qt widgets in one window and reports the user's input back through
 * callbacks. Sync is hooked to the model's OnChanged; on each change it walks the model's
 * elements, creates a widget the first time an element is seen (kept in widgets_, keyed by the
 * element's address) and copies geometry, text, colours and visibility into it. All word lists
 * share the single grid_, whose row controls are kept by name in row_widgets_; the command bar is
 * a fixed set of buttons built once. Clicks, edits and keys do not change the model themselves
 * (only a spelling box's caret is written back); they go out through OnKey, OnTip, OnRowClick,
 * OnGridMouse and the like. Command keys are posted to the window as TForwardedKeyEvent from
 * eventFilter.
 */
#include "views/ScreenRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <algorithm>

#include "controls/Colours.h"
#include "controls/Fonts.h"
#include "controls/ForwardedKey.h"
#include "controls/KorvanaStringGrid.h"
#include "controls/SafeTextBrowser.h"
#include "views/ChartWidget.h"
#include "views/WaveformView.h"

namespace zidezo::app {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// Extra room for the radio or check indicator: an option the layout measured at 80 pixels gets a
// box 104 wide.
constexpr int kIndicatorWidth = 24;
constexpr TColour kKeyColour = 0x008000;    // the right option after hand-in, green
constexpr TColour kWrongChoice = 0x0000FF;  // a chosen option that is not right, red
constexpr int kMarkSize = 14;               // the side of a right or wrong mark, in pixels

// The mark of a right (✔) or wrong (✘) option, drawn rather than taken from a font: every mark has
// one size whatever face the option's text falls back to.
QIcon OptionMark(bool right) {
  // A transparent background, so only the strokes show over the row's colour.
  QPixmap mark(kMarkSize, kMarkSize);
  mark.fill(Qt::transparent);
  QPainter painter(&mark);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 2.2-pixel pen with round ends and joins, green for a right mark and red for a wrong one.
  painter.setPen(QPen(ColourOf(right ? kKeyColour : kWrongChoice), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (right) {
    // A tick inside the 14-pixel square; the wrong mark below is two diagonals from 3 to 11.
    painter.drawPolyline(QPolygonF({QPointF(2, 7.5), QPointF(5.5, 11), QPointF(12, 3)}));
  } else {
    painter.drawLine(QPointF(3, 3), QPointF(11, 11));
    painter.drawLine(QPointF(11, 3), QPointF(3, 11));
  }
  return QIcon(mark);
}

// The stored texts break lines with CR LF.
QString PlainText(const std::string& text) {
  // Only CR LF pairs are turned into LF; a lone CR stays as it is.
  QString plain = ToQt(text);
  plain.replace("\r\n", "\n");
  return plain;
}

// A label in coloured pieces, as rich text.
QString SegmentsHtml(const std::vector<TTextSegment>& segments) {
  QString html;
  for (const TTextSegment& segment : segments) {
    // Each piece's text is escaped, so markup inside a stored text shows literally; the colour is
    // written as its #rrggbb name.
    html += QString("<span style=\"color:%1\">%2</span>")
                .arg(ColourOf(segment.colour).name(), PlainText(segment.text).toHtmlEscaped());
  }
  return html;
}

QFont ElementFont(const TScreenElement& element, int fallback_size) {
  // A size of zero or less takes the caller's default, and an empty face name takes the SongTi
  // face.
  const int size = element.fontSize > 0 ? element.fontSize : fallback_size;
  return FaceFont(element.fontName.empty() ? QString(kSongTiFace) : ToQt(element.fontName), size, element.bold);
}

// Keys the spelling box hands to the world instead of typing them.
bool IsBoxCommand(const QKeyEvent& key, const QLineEdit& box) {
  // Ctrl with any key except the clipboard, select-all and undo keys is a command; Ctrl+C, for
  // example, stays in the box.
  const int code = key.key();
  if (key.modifiers().testFlag(Qt::ControlModifier) && code != Qt::Key_V && code != Qt::Key_C && code != Qt::Key_X &&
      code != Qt::Key_A && code != Qt::Key_Z) {
    return true;
  }
  if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Escape || code == Qt::Key_Up ||
      code == Qt::Key_Down || code == Qt::Key_PageUp || code == Qt::Key_PageDown ||
      (code >= Qt::Key_F1 && code <= Qt::Key_F12)) {
    return true;
  }
  // Space is a command only while the box is empty; once there is text it types a space.
  if (code == Qt::Key_Space) return box.text().isEmpty();
  // The arrows and Home and End move the caret inside the text; from its ends they page.
  if (code == Qt::Key_Left || code == Qt::Key_Home) return box.cursorPosition() == 0 && !box.hasSelectedText();
  if (code == Qt::Key_Right || code == Qt::Key_End) {
    // Right and End leave the box only from its end, and only with no selection: with the caret at
    // 3 in "cat" they are forwarded.
    return box.cursorPosition() == box.text().size() && !box.hasSelectedText();
  }
  // Digits 1 to 4 and 8 switch states unless SyncElement marked the box's digits as text; with the
  // mark off, Key_3 is forwarded and never typed.
  const bool state_digit = (code >= Qt::Key_1 && code <= Qt::Key_4) || code == Qt::Key_8;
  return state_digit && !box.property("digitsAreText").toBool();
}

// The English word at the cursor: the run of Latin letters around it (the texts mix Chinese and
// English without spaces, so a word boundary of the text layout would take the Chinese too).
QString EnglishWordAt(const QTextCursor& cursor) {
  const QString text = cursor.block().text();
  // Only ASCII letters count, so digits, apostrophes and Chinese characters end the word: in
  // "我love你" a cursor at 2 gives "love".
  const auto letter = [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); };
  // Clamped so that a position past the block's text cannot index outside it.
  int begin = std::clamp(cursor.positionInBlock(), 0, static_cast<int>(text.size()));
  int end = begin;
  while (begin > 0 && letter(text[begin - 1])) --begin;
  while (end < text.size() && letter(text[end])) ++end;
  return text.mid(begin, end - begin);
}

void Paint(QWidget* widget, TColour colour, bool transparent) {
  // A transparent widget does not fill its background, so the parent shows through; Window and
  // Base are both set so labels and edit or text views take the colour alike.
  widget->setAutoFillBackground(!transparent);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColourOf(colour));
  palette.setColor(QPalette::Base, ColourOf(colour));
  widget->setPalette(palette);
}

}  // namespace

// The grid is created once, hidden, on the model's grid; the event filter routes its keys and
// mouse presses through eventFilter.
TScreenRenderer::TScreenRenderer(TScreenModel& model, QWidget* window) : model_(model), window_(window) {
  grid_ = new TKorvanaStringGrid(window);
  grid_->setObjectName("lstWords");
  grid_->SetModel(&model_.Grid());
  grid_->installEventFilter(this);
  grid_->hide();
  bar_ = new QWidget(window);
  bar_->setObjectName("pnlTips");
  bar_->hide();
  // The overflow menu is a child of the bar, so it goes when the bar is deleted.
  overflow_ = new QMenu(bar_);
  // The bar's buttons are made once; SyncCommandBar only shows, hides, labels and places them.
  for (int i = 0; i < TCommandBar::kButtonCount; ++i) {
    auto* button = new QToolButton(bar_);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(FaceFont(kSongTiFace, 9));
    button->hide();
    // The lambda reads the bar at click time, so button i always acts for the model's current
    // button i; whether Ctrl is held is passed with the tip.
    connect(button, &QToolButton::clicked, this, [this, i] {
      const TCommandBar& bar = model_.CommandBar();
      const TCommandButton& model_button = bar.buttons[i];
      if (model_button.overflow) {
        overflow_->popup(buttons_[i]->mapToGlobal(QPoint(0, buttons_[i]->height())));
      } else if (model_button.tip && OnTip) {
        OnTip(*model_button.tip, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
      }
    });
    buttons_.push_back(button);
  }
  // Every later model change resyncs the widgets; nothing is shown until the first change.
  model_.OnChanged = [this] { Sync(); };
}

TScreenRenderer::~TScreenRenderer() {
  // Cleared first, so that the model cannot call Sync on a renderer being destroyed.
  model_.OnChanged = nullptr;
  // data() is null for a widget already deleted elsewhere, and deleting null does nothing.
  for (auto& [name, widget] : row_widgets_) delete widget.data();
  for (auto& [element, widget] : widgets_) delete widget.data();
  // Deleting the grid and the bar takes their children too: the bar's buttons and the overflow
  // menu.
  delete grid_;
  delete bar_;
}

QWidget* TScreenRenderer::WidgetOf(const std::string& name) const {
  // Elements are found by name; a word list answers with the shared grid, and any other element
  // only once Sync has created its widget.
  const TScreenElement* element = model_.Find(name);
  if (element == nullptr) return nullptr;
  if (element->kind == TElementKind::kWordList) return grid_;
  const auto found = widgets_.find(element);
  return found == widgets_.end() ? nullptr : found->second.data();
}

QWidget* TScreenRenderer::Create(const TScreenElement& element) {
  QWidget* widget = nullptr;
  // The kind decides the widget class; kinds without a case, such as labels and lines, become
  // plain-text QLabels.
  switch (element.kind) {
    case TElementKind::kReading:
    case TElementKind::kWebView: {
      auto* browser = new TSafeTextBrowser(window_);
      browser->setFrameShape(QFrame::NoFrame);
      browser->setFocusPolicy(Qt::NoFocus);
      // The engine follows the links (the safe view never does): their targets are markers.
      browser->viewport()->installEventFilter(this);
      // A right press looks the word up instead of offering a menu.
      browser->setContextMenuPolicy(Qt::NoContextMenu);
      widget = browser;
      break;
    }
    case TElementKind::kPicture: {
      auto* picture = new QLabel(window_);
      picture->setScaledContents(true);
      widget = picture;
      break;
    }
    case TElementKind::kInput: {
      auto* box = new QLineEdit(window_);
      box->setFrame(false);
      box->installEventFilter(this);
      const std::string name = element.name;
      // The element's name rides on the box, so eventFilter can find the element to store the
      // caret in.
      box->setProperty("element", ToQt(name));
      // textEdited fires only for the user's edits, not for the setText in SyncElement, so syncing
      // never echoes back as an edit.
      connect(box, &QLineEdit::textEdited, this, [this, name](const QString& text) {
        if (OnInputEdit) OnInputEdit(name, text.toStdString());
      });
      widget = box;
      break;
    }
    case TElementKind::kWaveform: {
      auto* wave = new TWaveformView(window_);
      // The waveform polls its level through this; with no RecordingLevel set it reads 0.
      wave->Level = [this] { return RecordingLevel ? RecordingLevel() : 0; };
      widget = wave;
      break;
    }
    case TElementKind::kButton: {
      auto* button = new QToolButton(window_);
      // Raised: a button of the screen must not read as a line of text.
      button->setAutoRaise(false);
      button->setFocusPolicy(Qt::NoFocus);
      const std::string name = element.name;
      const int key = element.key;
      // A button that stands for a key sends it, so the mode decides; others report their name.
      connect(button, &QToolButton::clicked, this, [this, name, key] {
        if (key != 0) {
          if (OnKey) OnKey(key);
        } else if (OnElementClick) {
          OnElementClick(name);
        }
      });
      widget = button;
      break;
    }
    case TElementKind::kChart: widget = new TChartWidget(window_); break;
    default: {
      auto* label = new QLabel(window_);
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
  }
  widget->setObjectName(ToQt(element.name));
  // Only readings, web views, inputs and buttons take the mouse; other widgets let presses through
  // to what lies under them, and SyncElement lets a label with a tool tip take it again.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents,
                       element.kind != TElementKind::kReading && element.kind != TElementKind::kWebView &&
                           element.kind != TElementKind::kInput && element.kind != TElementKind::kButton);
  // Hidden until SyncElement decides whether it shows.
  widget->hide();
  return widget;
}

void TScreenRenderer::SyncElement(const TScreenElement& element, QWidget* widget) {
  // A negative height becomes 0, and the visibility check below then hides the widget.
  widget->setGeometry(element.left, element.top, element.width, std::max(element.height, 0));
  switch (element.kind) {
    case TElementKind::kLabel: {
      auto* label = static_cast<QLabel*>(widget);
      // Coloured segments take precedence over the element's plain text.
      if (element.segments.empty()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(PlainText(element.ShownText()));
      } else {
        label->setTextFormat(Qt::RichText);
        label->setText(SegmentsHtml(element.segments));
      }
      label->setWordWrap(element.wordWrap);
      label->setFont(ElementFont(element, 9));
      // A label that says what it is takes the mouse, so that its tool tip can show.
      label->setToolTip(ToQt(element.toolTip));
      label->setAttribute(Qt::WA_TransparentForMouseEvents, element.toolTip.empty());
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, ColourOf(element.fontColour));
      label->setPalette(palette);
      Paint(label, element.colour, element.transparent);
      label->setAlignment((element.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      break;
    }
    case TElementKind::kLine: Paint(widget, element.colour, false); break;
    case TElementKind::kInput: {
      auto* box = static_cast<QLineEdit*>(widget);
      // Compared first, because setText moves the caret to the end and would disturb a learner who
      // is typing.
      if (box->text().toStdString() != element.text) box->setText(ToQt(element.text));
      // Only a positive limit is applied; a zero leaves the box's current limit as it is.
      if (element.maxLength > 0) box->setMaxLength(element.maxLength);
      // Read by IsBoxCommand for every key press in the box.
      box->setProperty("digitsAreText", element.digitsAreText);
      box->setFont(ElementFont(element, 20));
      Paint(box, element.colour, false);
      break;
    }
    case TElementKind::kButton: {
      auto* button = static_cast<QToolButton*>(widget);
      button->setText(ToQt(element.text));
      button->setEnabled(element.enabled);
      // Practice buttons name no face: Arial at their size; the cards' buttons name theirs.
      button->setFont(element.fontName.empty() && element.key != 0
                          ? FaceFont(QStringLiteral("Arial"), element.fontSize > 0 ? element.fontSize : 9)
                          : ElementFont(element, 14));
      break;
    }
    case TElementKind::kChart:
      // Each chart element is given the model's whole set of charts.
      static_cast<TChartWidget*>(widget)->SetCharts(model_.charts);
      Paint(widget, element.colour, element.transparent);
      break;
    case TElementKind::kWaveform: {
      auto* wave = static_cast<TWaveformView*>(widget);
      // Peaks are compared by their left and right values, so SetPeaks runs only when the data
      // differs.
      if (wave->Peaks().size() != element.peaks.size() ||
          !std::equal(element.peaks.begin(), element.peaks.end(), wave->Peaks().begin(),
                      [](const TSpeakingPeak& a, const TSpeakingPeak& b) { return a.left == b.left && a.right == b.right; })) {
        wave->SetPeaks(element.peaks);
      }
      wave->SetCaption(ToQt(element.text));
      // A hidden waveform never shows as recording.
      wave->SetRecording(element.recording && element.visible);
      break;
    }
    case TElementKind::kPicture: {
      auto* picture = static_cast<QLabel*>(widget);
      // The file path is kept on the label, so the same picture is not loaded again on every sync;
      // an empty path shows nothing.
      if (picture->property("file").toString() != ToQt(element.picture)) {
        picture->setProperty("file", ToQt(element.picture));
        picture->setPixmap(element.picture.empty() ? QPixmap() : QPixmap(ToQt(element.picture)));
      }
      break;
    }
    case TElementKind::kReading:
    case TElementKind::kWebView: {
      auto* browser = static_cast<QTextBrowser*>(widget);
      // HTML is passed as written; plain text has its CR LF pairs turned into LF first.
      const QString text = element.html ? ToQt(element.text) : PlainText(element.text);
      // Set only when it changed, so the reader's scroll position stays; a new document starts at the top.
      if (browser->property("shownText").toString() != text || browser->property("shownHtml").toBool() != element.html) {
        browser->setProperty("shownText", text);
        browser->setProperty("shownHtml", element.html);
        // The font too is set only on a change of document.
        browser->setFont(FaceFont(kSongTiFace, element.fontSize > 0 ? element.fontSize : 12));
        if (element.html) {
          browser->setHtml(text);
        } else {
          browser->setPlainText(text);
        }
        browser->moveCursor(QTextCursor::Start);
        browser->verticalScrollBar()->setValue(0);
      }
      Paint(browser, element.colour, element.transparent);
      break;
    }
    default: break;
  }
  // An element with zero width or height stays hidden even when the model marks it visible.
  widget->setVisible(element.visible && element.width > 0 && element.height > 0);
  // Focus is set only when the box lacks it and the window is shown, so repeated syncs do not keep
  // refocusing it.
  if (element.kind == TElementKind::kInput && element.visible && element.focused && window_ && window_->isVisible() &&
      !widget->hasFocus()) {
    widget->setFocus(Qt::OtherFocusReason);
  }
}

QWidget* TScreenRenderer::RowControl(const std::string& name) const {
  const auto found = row_widgets_.find(name);
  return found == row_widgets_.end() ? nullptr : found->second.data();
}

QWidget* TScreenRenderer::CreateRowControl(const TRowControl& control) {
  QWidget* widget = nullptr;
  const std::string name = control.name;
  switch (control.kind) {
    case TRowControlKind::Option:
    case TRowControlKind::MultiOption: {
      // Auto-exclusion is off, so Qt never unchecks a sibling radio button; the marks come only
      // from the model.
      QAbstractButton* box = control.kind == TRowControlKind::Option ? static_cast<QAbstractButton*>(new QRadioButton(grid_))
                                                                    : static_cast<QAbstractButton*>(new QCheckBox(grid_));
      box->setAutoExclusive(false);
      // The engine decides the marks: a click asks it, the next sync shows its answer.
      connect(box, &QAbstractButton::clicked, this, [this, name] {
        if (OnRowClick) OnRowClick(name, 0);
      });
      widget = box;
      break;
    }
    case TRowControlKind::Memo: {
      auto* memo = new QPlainTextEdit(grid_);
      memo->installEventFilter(this);
      // Text over the limit is cut and written back with signals blocked, so this handler does not
      // run again: with a limit of 5, pasting "abcdefg" leaves and reports "abcde".
      connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, name] {
        const int limit = memo->property("maxLength").toInt();
        QString text = memo->toPlainText();
        if (limit > 0 && text.size() > limit) {
          text.truncate(limit);
          const QSignalBlocker quiet(memo);
          memo->setPlainText(text);
          memo->moveCursor(QTextCursor::End);
        }
        if (OnRowEdit) OnRowEdit(name, text.toStdString());
      });
      widget = memo;
      break;
    }
    case TRowControlKind::Letter:
    case TRowControlKind::Order: {
      // A disabled letter or order control is a plain label; a change of enabled state makes
      // SyncRowControls build a new widget.
      if (!control.enabled) {
        widget = new QLabel(grid_);
        break;
      }
      auto* button = new QToolButton(grid_);
      button->setPopupMode(QToolButton::InstantPopup);
      auto* menu = new QMenu(button);
      // Choosing the i-th entry reports i as the click's value.
      for (std::size_t i = 0; i < control.menu.size(); ++i) {
        QAction* action = menu->addAction(ToQt(control.menu[i]));
        connect(action, &QAction::triggered, this, [this, name, i] {
          if (OnRowClick) OnRowClick(name, static_cast<int>(i));
        });
      }
      button->setMenu(menu);
      widget = button;
      break;
    }
    case TRowControlKind::Button: {
      auto* button = new QPushButton(grid_);
      button->setFlat(true);
      connect(button, &QPushButton::clicked, this, [this, name] {
        if (OnRowClick) OnRowClick(name, 0);
      });
      widget = button;
      break;
    }
    case TRowControlKind::RichText: {
      // A material's formatted text; presses go through to the row underneath.
      auto* pane = new TSafeTextBrowser(grid_);
      pane->setFrameShape(QFrame::NoFrame);
      pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // The pane ignores the mouse, so presses reach the grid underneath.
      pane->setAttribute(Qt::WA_TransparentForMouseEvents);
      pane->document()->setDocumentMargin(0);
      // The layout measured lines only: paragraphs follow one another without a gap.
      pane->document()->setDefaultStyleSheet(QStringLiteral("p { margin-top: 0; margin-bottom: 0; }"));
      widget = pane;
      break;
    }
  }
  // Only memos take focus; all the others leave it with the grid.
  if (control.kind != TRowControlKind::Memo) widget->setFocusPolicy(Qt::NoFocus);
  widget->setObjectName(ToQt(control.name));
  // Kind and enabled state are stored so that SyncRowControls can tell whether a widget can be
  // reused.
  widget->setProperty("rowKind", static_cast<int>(control.kind));
  widget->setProperty("rowEnabled", control.enabled);
  return widget;
}

void TScreenRenderer::SyncRowControl(const TRowControl& control, QWidget* widget) {
  const TKorvanaGridModel& grid = model_.Grid();
  // Row controls sit in column 1 of their row, shifted right by control.left.
  const QRect cell = grid_->CellRect(1, control.row);
  // Option boxes draw their indicator before the marker the layout measured.
  const bool option = control.kind == TRowControlKind::Option || control.kind == TRowControlKind::MultiOption;
  const int width = control.width + (option ? kIndicatorWidth : 0);
  // The width is clipped to what is left of the cell, with a 1-pixel floor; a 300-wide cell with
  // left 250 gives an option of width 104 only 50 pixels. The height keeps a 1-pixel margin above
  // and below.
  widget->setGeometry(cell.left() + control.left, cell.top() + 1, std::max(1, std::min(width, cell.width() - control.left)),
                      std::max(1, cell.height() - 2));
  // The grid's font size, or 10 when it has none.
  widget->setFont(FaceFont(QStringLiteral("Arial"), grid.FontSize > 0 ? grid.FontSize : 10));
  QPalette palette = widget->palette();
  // The text of an option turns green when right and red when wrongly chosen; button text keeps
  // the control's own colour.
  palette.setColor(QPalette::WindowText,
                   ColourOf(control.correct ? kKeyColour : control.wrong ? kWrongChoice : control.fontColour));
  palette.setColor(QPalette::ButtonText, ColourOf(control.fontColour));
  widget->setPalette(palette);
  const QString text = ToQt(control.text);
  if (auto* box = qobject_cast<QAbstractButton*>(widget); box && (control.kind == TRowControlKind::Option ||
                                                                  control.kind == TRowControlKind::MultiOption)) {
    // After hand-in a right option and a wrongly chosen one carry their marks; the box grows to
    // hold its mark rather than cut it, as far as its row allows.
    box->setText(text);
    const bool marked = control.correct || control.wrong;
    // Built once, on first use, and shared by every option.
    static const QIcon kRightMark = OptionMark(true), kWrongMark = OptionMark(false);
    box->setIcon(marked ? (control.correct ? kRightMark : kWrongMark) : QIcon());
    box->setIconSize(QSize(kMarkSize, kMarkSize));
    box->setChecked(control.checked);
    // An option is never greyed out; a disabled one stays enabled but lets the mouse through, so
    // its colours stay readable.
    box->setEnabled(true);
    box->setAttribute(Qt::WA_TransparentForMouseEvents, !control.enabled);
    if (marked) {
      const int room = std::max(1, cell.width() - control.left);
      // The box widens to its size hint, but never past the room left in its cell.
      box->resize(std::min(room, std::max(box->width(), box->sizeHint().width())), box->height());
    }
  } else if (auto* pane = qobject_cast<QTextBrowser*>(widget)) {
    // The HTML is set only when it changes, so an unchanged pane is not laid out again.
    if (pane->property("shownHtml").toString() != text) {
      pane->setProperty("shownHtml", text);
      pane->setHtml(text);
    }
    Paint(pane, grid.Colour, false);
    QPalette colours = pane->palette();
    colours.setColor(QPalette::Text, ColourOf(grid.FontColour));
    pane->setPalette(colours);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    memo->setProperty("maxLength", control.maxLength);
    memo->setProperty("row", control.row);
    // Blocked so that writing the model's text back does not report it as the learner's edit.
    if (memo->toPlainText() != text) {
      const QSignalBlocker quiet(memo);
      memo->setPlainText(text);
    }
    memo->setReadOnly(!control.enabled);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
    button->setEnabled(control.enabled);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  }
  // A row whose cell has no height or lies outside the grid's area, such as one scrolled away, is
  // hidden.
  widget->setVisible(cell.height() > 0 && cell.intersects(grid_->rect()));
}

void TScreenRenderer::SyncRowControls(bool shown) {
  // Each reused widget is taken out of row_widgets_, so what is left there at the end is only
  // widgets no longer needed.
  std::map<std::string, QPointer<QWidget>> kept;
  for (const TRowControl& control : model_.rowControls) {
    QPointer<QWidget> widget;
    // A widget is reused only when it still exists and has the same name, kind and enabled state;
    // otherwise a new one is built and the old one is freed below.
    if (auto found = row_widgets_.find(control.name); found != row_widgets_.end() && found->second &&
                                                      found->second->property("rowKind").toInt() == static_cast<int>(control.kind) &&
                                                      found->second->property("rowEnabled").toBool() == control.enabled) {
      widget = found->second;
      row_widgets_.erase(found);
    } else {
      widget = CreateRowControl(control);
    }
    SyncRowControl(control, widget);
    // Row controls of a hidden list stay hidden.
    if (!shown) widget->hide();
    kept[control.name] = widget;
  }
  for (auto& [name, widget] : row_widgets_) {
    if (!widget) continue;
    // Gone from the screen at once; freed when the event loop is back (it may be its own click).
    widget->hide();
    widget->deleteLater();
  }
  row_widgets_ = std::move(kept);
}

bool TScreenRenderer::AnswerBoxFocused() const {
  // The window's focus child: the box keeps it while another window is active too.
  const QWidget* focused = grid_->window()->focusWidget();
  if (focused == nullptr || !focused->isVisible()) return false;
  for (const auto& [name, widget] : row_widgets_) {
    // Only a memo among the row controls counts as an answer box.
    if (widget == focused && qobject_cast<const QPlainTextEdit*>(focused) != nullptr) return true;
  }
  return false;
}

void TScreenRenderer::SyncGrid(const TScreenElement& list) {
  grid_->setGeometry(list.left, list.top, list.width, list.height);
  grid_->setVisible(list.visible);
  SyncRowControls(list.visible);
  // An answer box the learner is typing into keeps the focus: the list takes it back only from elsewhere.
  if (model_.gridFocused && list.visible && window_ && window_->isVisible() && !grid_->hasFocus() && !AnswerBoxFocused()) {
    grid_->setFocus(Qt::OtherFocusReason);
  }
  // Repaints the grid's rows.
  grid_->update();
}

void TScreenRenderer::SyncCommandBar() {
  const TCommandBar& bar = model_.CommandBar();
  bar_->setVisible(bar.visible);
  if (!bar.visible) return;
  bar_->setGeometry(bar.left, bar.top, bar.width, bar.height);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const TCommandButton& model_button = bar.buttons[i];
    QToolButton* button = buttons_[i];
    button->setVisible(model_button.visible);
    if (!model_button.visible) continue;
    // The overflow button shows a ▼ in place of a caption.
    button->setText(model_button.overflow ? QStringLiteral("▼") : ToQt(model_button.caption));
    button->setToolTip(ToQt(model_button.hint));
    button->setEnabled(model_button.enabled);
    button->setGeometry(model_button.left, 1, model_button.width, bar.height - 2);
  }
  // The menu is rebuilt on every sync; clear deletes the old actions together with their
  // connections.
  overflow_->clear();
  for (const TCommandMenuItem& item : bar.overflowMenu) {
    QAction* action = overflow_->addAction(ToQt(item.caption));
    action->setToolTip(ToQt(item.hint));
    action->setEnabled(item.enabled);
    const TTip tip = item.tip;
    // The tip is captured by value, so the action still works after the model's menu changes.
    connect(action, &QAction::triggered, this, [this, tip] {
      if (OnTip) OnTip(tip, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
  }
}

void TScreenRenderer::Sync() {
  if (!window_) return;
  std::vector<const TScreenElement*> order;
  for (const auto& element : model_.Elements()) {
    // The window element has no widget of its own.
    if (element->kind == TElementKind::kWindow) continue;
    order.push_back(element.get());
    if (element->kind == TElementKind::kWordList) {
      SyncGrid(*element);
      continue;
    }
    // operator[] adds an empty entry for a new element; an entry whose widget was deleted is null,
    // and the widget is built again.
    QPointer<QWidget>& widget = widgets_[element.get()];
    if (!widget) widget = Create(*element);
    SyncElement(*element, widget);
  }
  // Later stacking is drawn above; the command bar above everything.
  std::stable_sort(order.begin(), order.end(),
                   [](const TScreenElement* a, const TScreenElement* b) { return a->stacking < b->stacking; });
  for (const TScreenElement* element : order) {
    // Raised from the lowest stacking up, so the highest ends on top; stable_sort keeps model
    // order among equal stackings.
    if (QWidget* widget = element->kind == TElementKind::kWordList ? grid_ : widgets_[element].data()) widget->raise();
  }
  SyncCommandBar();
  bar_->raise();
  // The wait cursor is pushed only once; when the model stops being busy every override on the
  // stack is removed, including any set elsewhere.
  if (model_.busy) {
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

bool TScreenRenderer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && OnLink) {
    // The target as written: a QUrl would rewrite the "$" markers of the manual's links.
    if (auto* browser = qobject_cast<QTextBrowser*>(watched->parent()); browser && browser->viewport() == watched) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QString target = browser->anchorAt(mouse->position().toPoint());
      // A left press on a link goes to OnLink and is consumed, so OnReadingMouse does not also see
      // it.
      if (mouse->button() == Qt::LeftButton && !target.isEmpty()) {
        OnLink(target.toStdString());
        return true;
      }
    }
  }
  if (event->type() == QEvent::MouseButtonRelease && OnReadingMouse) {
    if (auto* browser = qobject_cast<QTextBrowser*>(watched->parent()); browser && browser->viewport() == watched) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
        TReadingMouse press;
        press.right = mouse->button() == Qt::RightButton;
        // The word comes from the point pressed, while the selection comes from the browser's
        // cursor, with paragraph breaks turned into spaces.
        press.word = EnglishWordAt(browser->cursorForPosition(mouse->position().toPoint())).toStdString();
        press.selection = browser->textCursor().selectedText().replace(QChar::ParagraphSeparator, ' ').toStdString();
        OnReadingMouse(press);
      }
    }
  }
  // A memo keeps its typing; commands (Ctrl, function keys, Esc, paging) still reach the world.
  if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched) && window_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    // The memo's commands: Ctrl+1 to 5, Ctrl+F, F1 to F12, Esc, Page Up and Page Down.
    const bool command = (ctrl && ((key->key() >= Qt::Key_1 && key->key() <= Qt::Key_5) || key->key() == Qt::Key_F)) ||
                         (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) || key->key() == Qt::Key_Escape ||
                         key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
    if (command) {
      // Posted, so the window handles the key after this filter returns; the memo never sees it.
      QCoreApplication::postEvent(window_, new TForwardedKeyEvent(key->key(), key->modifiers(), key->text()));
      return true;
    }
  }
  // The spelling box keeps its typing; Enter, the state digits and the commands reach the world.
  if (event->type() == QEvent::KeyPress && window_) {
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (IsBoxCommand(*key, *box)) {
        // The mode learns where the caret was when the key left the box.
        if (TScreenElement* element = model_.Find(box->property("element").toString().toStdString())) {
          // Stored in the model before the key is posted, so the mode can read it when the key
          // arrives.
          element->caret = box->cursorPosition();
        }
        QCoreApplication::postEvent(window_, new TForwardedKeyEvent(key->key(), key->modifiers(), key->text()));
        return true;
      }
    }
  }
  // Typing into a memo selects its row, so that the row's commands act on its question.
  if (event->type() == QEvent::FocusIn && qobject_cast<QPlainTextEdit*>(watched) && OnGridMouse) {
    // Column 1 and the row that SyncRowControl stored on the memo; reported as a left press at
    // offset 0,0.
    OnGridMouse(TGridMouse{1, watched->property("row").toInt(), false, 0, 0});
  }
  // The world moves the cursor: every key of the list goes to the window, the list moves nothing.
  if (watched == grid_ && event->type() == QEvent::KeyPress && window_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    QCoreApplication::postEvent(window_, new TForwardedKeyEvent(key->key(), key->modifiers(), key->text()));
    return true;
  }
  // A double click is reported with the same cell lookup, flagged as such.
  const bool twice = event->type() == QEvent::MouseButtonDblClick;
  if (watched == grid_ && (event->type() == QEvent::MouseButtonPress || twice) && OnGridMouse) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const TKorvanaGridModel& grid = model_.Grid();
    // The first cell whose rectangle holds the point wins; offsets are measured from its text
    // area, so a press at 120,45 on text starting at 100,40 gives 20,5.
    for (int row = 0; row < grid.RowCount(); ++row) {
      for (int col = 0; col < grid.ColCount(); ++col) {
        const QRect cell = grid_->TextRect(col, row);
        if (!grid_->CellRect(col, row).contains(at)) continue;
        OnGridMouse(
            TGridMouse{col, row, mouse->button() == Qt::RightButton, at.x() - cell.left(), at.y() - cell.top(), twice});
        return true;
      }
    }
  }
  // Every other event goes on to its widget as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace zidezo::app

/*
 * Draws the word labels of the screens and builds the answer-option controls from them.
 * TCustomSymbol measures its caption and its optional bracketed phonetic symbol in AdjustBounds,
 * which the setters that change text, fonts, wrapping or auto-size call. It paints through
 * PaintLabel, which the subclasses wrap with frames, arrows or tick marks. The arrow subclasses
 * rebuild the menu on each press and hand a chosen item to OnChoose. TKorvanaChoice and
 * TKorvanaMultiChoice are mouse-transparent placeholders; their geometry, font and index drive
 * labels created as siblings on the owner, so each such setter ends in Arrange.
 */
#include "controls/KorvanaComponent.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QKeySequence>
#include <QShortcutEvent>

#include "controls/Fonts.h"

namespace zidezo::app {

namespace {

// A move-to/line-to line along one axis, the end point not drawn, `width` pixels thick.
void DrawAxisLine(QPainter& painter, int x1, int y1, int x2, int y2, int width, QColor colour) {
  // Coincident points make a zero-length line, so nothing is filled.
  if (x1 == x2 && y1 == y2) return;
  QRect line;
  if (y1 == y2) {
    // The end point is left out: from 10 to 5 fills x 6..10, from 5 to 10 fills x 5..9.
    const int from = x1 < x2 ? x1 : x2 + 1;
    line = QRect(from, y1, std::abs(x2 - x1), width);
  } else {
    const int from = y1 < y2 ? y1 : y2 + 1;
    line = QRect(x1, from, width, std::abs(y2 - y1));
  }
  painter.fillRect(line, colour);
}

// Letters count from 1: 1 gives "A", 2 gives "B".
QString LetterOf(int n) { return QString(QChar(64 + n)); }

}  // namespace

// ---------------------------------------------------------------- word labels

TCustomSymbol::TCustomSymbol(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  // The symbol size starts at the caption font's point size, so the symbol matches the caption
  // until SetSymbolFontSize lowers it.
  symbol_font_size_ = PointSizeOf(font(), logicalDpiY());
  // The fill colour for opaque painting defaults to the window background.
  colour_ = palette().color(QPalette::Window);
  AdjustBounds();
}

void TCustomSymbol::SetCaption(const QString& caption) {
  caption_ = caption;
  // The caption's & letter may have changed, so the shortcut is grabbed again.
  GrabAccelerator();
  AdjustBounds();
  update();
}

void TCustomSymbol::GrabAccelerator() {
  // Releasing first keeps at most one shortcut registered per label.
  if (accelerator_ != 0) releaseShortcut(accelerator_);
  accelerator_ = 0;
  const QKeySequence letter = QKeySequence::mnemonic(caption_);
  // A shortcut is grabbed only when mnemonics are shown, a control to focus is set and the caption
  // has an & letter; e.g. "&Name" grabs Alt+N.
  if (show_accel_char_ && focus_control_ && !letter.isEmpty()) accelerator_ = grabShortcut(letter);
}

void TCustomSymbol::SetFocusControl(QWidget* control) {
  focus_control_ = control;
  GrabAccelerator();
}

void TCustomSymbol::SetSymbol(const QString& symbol) {
  // The padding spaces count in the measured symbol width, so the brackets drawn at its ends stay
  // clear of the glyphs.
  stored_symbol_ = QStringLiteral("  %1 ").arg(symbol);
  AdjustBounds();
  update();
}

void TCustomSymbol::SetSymbolFontSize(int size) {
  // The symbol's size is in points; a caption font set in pixels is compared in points too.
  if (size > PointSizeOf(font(), logicalDpiY())) return;
  symbol_font_size_ = size;
  AdjustBounds();
  update();
}

void TCustomSymbol::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TCustomSymbol::SetLayout(TTextLayoutEx layout) {
  layout_ = layout;
  update();
}

void TCustomSymbol::SetWordWrap(bool on) {
  word_wrap_ = on;
  AdjustBounds();
  update();
}

void TCustomSymbol::SetAutoSize(bool on) {
  auto_size_ = on;
  AdjustBounds();
  update();
}

void TCustomSymbol::SetTransparent(bool on) {
  transparent_ = on;
  update();
}

void TCustomSymbol::SetShowAccelChar(bool on) {
  show_accel_char_ = on;
  GrabAccelerator();
  update();
}

void TCustomSymbol::SetColour(QColor colour) {
  colour_ = colour;
  update();
}

void TCustomSymbol::SetLabelFont(const QFont& font) {
  setFont(font);
  AdjustBounds();
  update();
}

QFont TCustomSymbol::SymbolFont() const { return FaceFont(kPhoneticFace, symbol_font_size_); }

int TCustomSymbol::TextFlags() const {
  // Text is always top-aligned here; PaintLabel handles vertical placement by shifting the
  // rectangle.
  int flags = Qt::TextExpandTabs | Qt::AlignTop;
  if (word_wrap_) flags |= Qt::TextWordWrap;
  // Right is tested first, so Right together with HCenter aligns right.
  if (alignment_ & Qt::AlignRight) {
    flags |= Qt::AlignRight;
  } else if (alignment_ & Qt::AlignHCenter) {
    flags |= Qt::AlignHCenter;
  } else {
    flags |= Qt::AlignLeft;
  }
  if (show_accel_char_) flags |= Qt::TextShowMnemonic;
  return flags;
}

void TCustomSymbol::AdjustBounds() {
  QString text = LabelText();
  // An empty caption, or a lone "&" that shows as nothing, is measured as one space so the label
  // keeps one line of height.
  if (text.isEmpty() || (show_accel_char_ && text == "&")) text += ' ';
  const QFontMetrics metrics(font());
  // Without wrapping, the text is measured in a very wide rectangle so it never breaks.
  const int wrap_width = word_wrap_ ? std::max(width(), 1) : 100000;
  const QRect measured = metrics.boundingRect(QRect(0, 0, wrap_width, 0), TextFlags() & ~Qt::AlignRight &
                                                                             ~Qt::AlignHCenter, text);
  const bool no_caption = caption_.trimmed().isEmpty();
  // RealWidth adds 20 pixels of margin to the caption, and nothing when the caption is blank, so a
  // symbol-only label is as wide as its symbol.
  real_width_ = no_caption ? 0 : measured.width() + 20;
  QRect size_rect(0, 0, measured.width(), measured.height());
  if (!Symbol().isEmpty()) {
    // The symbol starts 10 pixels after the caption, or right at its end when there is no caption;
    // a caption 40 wide gives symbol_left_ 50.
    symbol_left_ = no_caption ? measured.width() : measured.width() + 10;
    const QFontMetrics symbol_metrics(SymbolFont());
    const int symbol_width = symbol_metrics.horizontalAdvance(stored_symbol_);
    real_width_ += symbol_width;
    // The symbol line rests on the bottom edge, using the height before any auto-size resize
    // below.
    symbol_top_ = height() - symbol_metrics.height();
    symbol_right_ = symbol_left_ + symbol_width;
    // With a symbol, the auto size reaches the symbol's right end but keeps the caption's height.
    size_rect = QRect(0, 0, symbol_right_, measured.height());
  }
  int x = geometry().left();
  const bool right = (alignment_ & Qt::AlignRight) != 0;
  // A right-aligned label in left-to-right layout, or a left-aligned one in right-to-left, keeps
  // its right edge fixed. For example, width 100 shrinking to 60 moves x 40 pixels to the right.
  if (right != (layoutDirection() == Qt::RightToLeft)) x += width() - size_rect.width();
  // Only auto-size labels resize; the others keep their geometry but still get fresh symbol
  // positions.
  if (auto_size_) setGeometry(x, geometry().top(), size_rect.width(), size_rect.height());
}

void TCustomSymbol::DrawTwice(QPainter& painter, QRect rect, int flags, const QString& text) {
  if (isEnabled()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect, flags, text);
    return;
  }
  // A disabled label is drawn embossed: a light copy one pixel down and right, under a dark copy.
  painter.setPen(palette().color(QPalette::Light));
  painter.drawText(rect.translated(1, 1), flags, text);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawText(rect, flags, text);
}

void TCustomSymbol::DrawCaption(QPainter& painter, QRect rect, int flags) {
  painter.setFont(font());
  DrawTwice(painter, rect, flags, caption_);
}

void TCustomSymbol::DrawSymbol(QPainter& painter, QRect rect, int flags) {
  painter.setFont(SymbolFont());
  DrawTwice(painter, rect, flags, stored_symbol_);
}

void TCustomSymbol::DrawSymbolBrackets(QPainter& painter) {
  const QColor pen = palette().color(QPalette::WindowText);
  const int p = BracketPenWidth();
  const int b = height() - 1;
  const int sl = symbol_left_, st = symbol_top_, sr = symbol_right_;
  // The left bracket is a bar at sl+2 from the symbol top to the bottom row, with 3-pixel serifs
  // at top and bottom. The top serif is lowered by the pen width minus one so a thick pen stays
  // inside the bar. The right bracket mirrors it at sr-1.
  DrawAxisLine(painter, sl + 2, st, sl + 2, b, p, pen);
  DrawAxisLine(painter, sl + 2, st + p - 1, sl + 5, st + p - 1, p, pen);
  DrawAxisLine(painter, sl + 2, b, sl + 5, b, p, pen);
  DrawAxisLine(painter, sr - 1, st + p - 1, sr - 4, st + p - 1, p, pen);
  DrawAxisLine(painter, sr - 1, st, sr - 1, b, p, pen);
  DrawAxisLine(painter, sr - 1, b, sr - 4, b, p, pen);
}

void TCustomSymbol::PaintLabel(QPainter& painter, QRect caption_rect) {
  // An opaque label first fills its whole rectangle with colour_.
  if (!transparent_) painter.fillRect(rect(), colour_);
  const int flags = TextFlags();
  if (layout_ != tlTopEx) {
    const QRect measured = QFontMetrics(font()).boundingRect(caption_rect, flags, caption_);
    // spare is the free height under the text: a height of 30 and a text bottom of 15 give 14, so
    // the caption moves down 14 for bottom layout or 7 for centre layout.
    const int spare = height() - measured.bottom() - 1;
    caption_rect.translate(0, layout_ == tlBottomEx ? spare : spare / 2);
  }
  DrawCaption(painter, caption_rect, flags);
  // Without a symbol, neither brackets nor symbol are drawn.
  if (Symbol().isEmpty()) return;
  DrawSymbolBrackets(painter);
  QRect symbol_rect = caption_rect;
  symbol_rect.setLeft(symbol_left_);
  symbol_rect.setTop(symbol_top_);
  // The symbol rectangle reaches at least to the symbol's right end and the label's bottom, so a
  // narrower caption rectangle does not clip it.
  symbol_rect.setRight(std::max(symbol_rect.right(), symbol_right_));
  symbol_rect.setBottom(std::max(symbol_rect.bottom(), height()));
  DrawSymbol(painter, symbol_rect, flags);
}

void TCustomSymbol::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Subclasses reserve room on the right through CaptionRightInset.
  PaintLabel(painter, rect().adjusted(0, 0, -CaptionRightInset(), 0));
}

void TCustomSymbol::DrawArrow(QPainter& painter) {
  const int w = width();
  // A downward triangle, 12 pixels wide, in the rightmost 20 pixels at a fixed y of 5 to 14.
  const QPolygon arrow({QPoint(w - 16, 5), QPoint(w - 4, 5), QPoint(w - 10, 14)});
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  painter.drawPolygon(arrow);
  painter.setBrush(Qt::NoBrush);
}

void TCustomSymbol::PopUp(QMenu* menu, QPoint client_point) { menu->popup(mapToGlobal(client_point)); }

void TCustomSymbol::changeEvent(QEvent* event) {
  // A new font changes the measured size, so the bounds are recomputed before the base class sees
  // the event.
  if (event->type() == QEvent::FontChange) AdjustBounds();
  QWidget::changeEvent(event);
}

bool TCustomSymbol::event(QEvent* event) {
  // The caption's accelerator letter focuses the borrowed control.
  if (event->type() == QEvent::Shortcut && focus_control_ && isEnabled() && show_accel_char_) {
    focus_control_->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return QWidget::event(event);
}

// ---------------------------------------------------------------- menu labels

TInformationLabel::TInformationLabel(QWidget* parent) : TCustomSymbol(parent) { setAttribute(Qt::WA_Hover); }

void TInformationLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintLabel(painter, rect().adjusted(0, 0, -20, 0));
  DrawArrow(painter);
  const int w = width(), h = height();
  // When hovered, the frame looks raised (light top and left, dark bottom and right); otherwise
  // every edge uses BorderColor. The pair of lines at w-20 and w-21 divides off the arrow strip.
  const QColor top_left = hovered_ ? palette().color(QPalette::Light) : BorderColor;
  const QColor bottom_right = hovered_ ? palette().color(QPalette::Dark) : BorderColor;
  painter.setPen(top_left);
  painter.drawLine(0, 0, w - 1, 0);
  painter.drawLine(0, 0, 0, h - 1);
  painter.drawLine(w - 20, 0, w - 20, h - 1);
  painter.setPen(bottom_right);
  painter.drawLine(w - 1, 0, w - 1, h - 1);
  painter.drawLine(0, h - 1, w - 1, h - 1);
  painter.drawLine(w - 21, 0, w - 21, h - 1);
}

void TInformationLabel::mousePressEvent(QMouseEvent* event) {
  // Only a left press on the arrow strip (x beyond width - 20) opens the menu, and only when a
  // menu is set.
  if (event->button() != Qt::LeftButton || !type_menu_ || event->position().x() <= width() - 20) return;
  hovered_ = false;
  update();
  // The menu is cleared on each press so it holds only the letters built now, each tagged with
  // RowTag.
  type_menu_->clear();
  for (int k = 1; k <= LetterCount; ++k) {
    QAction* item = type_menu_->addAction(LetterOf(k));
    item->setData(RowTag);
    // The handler is captured by value, so a later change of OnChoose does not reach items already
    // built.
    if (OnChoose) connect(item, &QAction::triggered, this, [handler = OnChoose, item] { handler(item); });
  }
  // The menu opens just below the label's bottom-left corner.
  PopUp(type_menu_, QPoint(0, height() + 1));
}

void TInformationLabel::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void TInformationLabel::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

TOrderLabel::TOrderLabel(QWidget* parent) : TCustomSymbol(parent) {
  // Auto-size is switched off before the 36×22 default is set, so AdjustBounds never resizes the
  // box.
  SetAutoSize(false);
  resize(36, 22);
}

void TOrderLabel::SetBordered(bool on) {
  bordered_ = on;
  update();
}

void TOrderLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintLabel(painter, rect());
  if (!bordered_) return;
  const int w = width(), h = height();
  // A one-pixel black frame, drawn as filled strips along the four edges.
  painter.fillRect(QRect(0, 0, w, 1), Qt::black);
  painter.fillRect(QRect(w - 1, 0, 1, h - 1), Qt::black);
  painter.fillRect(QRect(0, h - 1, w, 1), Qt::black);
  painter.fillRect(QRect(0, 0, 1, h - 1), Qt::black);
}

void TOrderLabel::mousePressEvent(QMouseEvent* event) {
  // A locked or unframed box ignores presses.
  if (event->button() != Qt::LeftButton || !type_menu_ || !bordered_ || Locked) return;
  type_menu_->clear();
  for (int n = 1; n <= LetterCount; ++n) {
    // Each number listed in ExcludedNumbers, e.g. "2", leaves out its letter (B).
    if (ExcludedNumbers.contains(QString::number(n))) continue;
    QAction* item = type_menu_->addAction(LetterOf(n));
    // Row and Id are packed: Row 3 and Id 7 give 3*65536+7 = 196615, which splits back by /65536
    // and %65536 while Id stays below 65536.
    item->setData(Row * 65536 + Id);
    if (OnChoose) connect(item, &QAction::triggered, this, [handler = OnChoose, item] { handler(item); });
  }
  PopUp(type_menu_, QPoint(0, height() + 1));
}

TMultiOptionLabel::TMultiOptionLabel(QWidget* parent) : TCustomSymbol(parent) {}

void TMultiOptionLabel::SetArrowVisible(bool on) {
  arrow_visible_ = on;
  update();
}

void TMultiOptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintLabel(painter, rect().adjusted(0, 0, -20, 0));
  if (arrow_visible_) DrawArrow(painter);
}

void TMultiOptionLabel::ClickAt(int x, int y) {
  // The arrow zone is the rightmost 20 pixels over the full height.
  if (!QRect(QPoint(width() - 20, 0), QPoint(width(), height())).contains(x, y)) return;
  if (!type_menu_ || !arrow_visible_) return;
  type_menu_->clear();
  for (const QString& entry : Options) {
    QAction* item = type_menu_->addAction(entry);
    if (OnChoose) connect(item, &QAction::triggered, this, [handler = OnChoose, item] { handler(item); });
  }
  PopUp(type_menu_, QPoint(width() - 20, height() + 1));
}

void TMultiOptionLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || event->position().x() <= width() - 20) return;
  ClickAt(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void TMultiChoice::SetTicked(bool on) {
  // An unchanged state skips the repaint.
  if (on == ticked_) return;
  ticked_ = on;
  update();
}

void TMultiChoice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The caption keeps 16 pixels clear on both sides, with the box on the left.
  PaintLabel(painter, rect().adjusted(16, 0, -16, 0));
  // The 16-pixel box is centred vertically: a height of 22 gives y0 3.
  const int y0 = (height() - 16) / 2;
  painter.setPen(Qt::black);
  painter.drawPolyline(QPolygon({QPoint(1, y0), QPoint(15, y0), QPoint(15, y0 + 16), QPoint(1, y0 + 16), QPoint(1, y0)}));
  if (!ticked_) return;
  // The tick is two polylines one pixel apart, for a bolder stroke.
  painter.drawPolyline(QPolygon({QPoint(2, y0 + 8), QPoint(6, y0 + 15), QPoint(15, y0 + 2)}));
  painter.drawPolyline(QPolygon({QPoint(2, y0 + 9), QPoint(7, y0 + 15), QPoint(15, y0 + 3)}));
}

// ---------------------------------------------------------------- choices

TKorvanaChoice::TKorvanaChoice(QWidget* owner) : TKorvanaChoice(owner, false) { Arrange(); }

TKorvanaChoice::TKorvanaChoice(QWidget* owner, bool with_tick_box) : QWidget(owner) {
  // The placeholder takes no mouse input, so presses reach whatever lies under it on the owner.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (with_tick_box) {
    // The parts are children of the owner, like the choice itself, so the choice's x() and y()
    // place them directly.
    tick_box_ = new TMultiChoice(owner);
    tick_box_->SetAlignment(Qt::AlignHCenter);
    tick_box_->SetLayout(tlCenterEx);
    tick_box_->SetAutoSize(false);
    tick_box_->resize(16, tick_box_->height());
    tick_box_->SetColour(Qt::red);
    tick_box_->raise();
  }
  letter_label_ = new TWordSymbol(owner);
  letter_label_->SetAlignment(Qt::AlignHCenter);
  letter_label_->SetLayout(tlCenterEx);
  letter_label_->SetAutoSize(false);
  letter_label_->resize(20, letter_label_->height());
  letter_label_->SetColour(Qt::red);
  letter_label_->SetCaption("(A)");
  letter_label_->raise();
  text_label_ = new TWordSymbol(owner);
  text_label_->SetAutoSize(false);
  text_label_->SetWordWrap(true);
  text_label_->SetTransparent(true);
  text_label_->raise();
  resize(200, 80);
}

TKorvanaChoice::~TKorvanaChoice() {
  delete tick_box_.data();
  delete letter_label_.data();
  delete text_label_.data();
}

// One font line plus 2 pixels.
int TKorvanaChoice::LetterHeight() const { return QFontMetrics(font()).height() + 2; }

int TKorvanaChoice::LetterWidth() const {
  // An index of 0 or less gives the letter column no width; otherwise it fits "(A)" plus 5 pixels.
  return index_ <= 0 ? 0 : QFontMetrics(font()).horizontalAdvance("(A)") + 5;
}

void TKorvanaChoice::SetIndex(int index) {
  index_ = index;
  Arrange();
}

void TKorvanaChoice::SetChoiceLeft(int x) {
  move(x, y());
  Arrange();
}
void TKorvanaChoice::SetChoiceTop(int y) {
  move(x(), y);
  Arrange();
}
void TKorvanaChoice::SetChoiceWidth(int w) {
  resize(w, height());
  Arrange();
}
void TKorvanaChoice::SetChoiceHeight(int h) {
  resize(width(), h);
  Arrange();
}
void TKorvanaChoice::SetChoiceFont(const QFont& font) {
  setFont(font);
  Arrange();
}

void TKorvanaChoice::Arrange() {
  // Arrange does nothing when the labels are gone, which can happen after the owner deleted them.
  if (!letter_label_ || !text_label_) return;
  letter_label_->SetLabelFont(font());
  text_label_->SetLabelFont(font());
  letter_label_->setGeometry(x(), y(), LetterWidth(), LetterHeight());
  // The text takes the rest of the choice's width, right after the letter column.
  text_label_->setGeometry(x() + letter_label_->width(), y(), width() - letter_label_->width(), height());
  // The caption follows the index: index 3 shows "(C)".
  letter_label_->SetCaption(QStringLiteral("(%1)").arg(LetterOf(index_)));
}

int TKorvanaChoice::OptionLeft() const { return letter_label_->x(); }

void TKorvanaChoice::Paint(TCustomSymbol* label, bool opaque, QColor colour) {
  // Opaque labels take the given colour; a transparent one keeps its old colour unused.
  if (opaque) label->SetColour(colour);
  label->SetTransparent(!opaque);
}

void TKorvanaChoice::SetChecked(bool on) {
  checked_ = on;
  // The checked colour takes priority; unchecking re-applies the stored correct state.
  if (on) {
    Paint(letter_label_, true, CheckedColor);
  } else {
    SetCorrect(correct_);
  }
}

void TKorvanaChoice::SetCorrect(bool on) {
  correct_ = on;
  // While checked, the correct flag is only stored and shows once the choice is unchecked.
  if (checked_) return;
  Paint(letter_label_, on, CorrectColor);
}

void TKorvanaChoice::SetPartsVisible(bool visible) {
  letter_label_->setVisible(visible);
  text_label_->setVisible(visible);
  setVisible(visible);
}

void TKorvanaChoice::ShowChoice() { SetPartsVisible(true); }
void TKorvanaChoice::HideChoice() { SetPartsVisible(false); }

// The protected base constructor does not arrange, so this constructor lays out the tick-box
// version once the object is complete.
TKorvanaMultiChoice::TKorvanaMultiChoice(QWidget* owner) : TKorvanaChoice(owner, true) { Arrange(); }

void TKorvanaMultiChoice::Arrange() {
  if (!tick_box_ || !letter_label_ || !text_label_) return;
  letter_label_->SetLabelFont(font());
  text_label_->SetLabelFont(font());
  tick_box_->SetLabelFont(font());
  // An index of 0 or less collapses the tick box, though the letter still starts 16 pixels in.
  const int box_width = index_ <= 0 ? 0 : 16;
  tick_box_->setGeometry(x(), y(), box_width, LetterHeight());
  letter_label_->setGeometry(x() + 16, y(), LetterWidth(), LetterHeight());
  // The text keeps the tick box's 16 pixels: it reaches past the choice's right edge by as much.
  text_label_->setGeometry(letter_label_->x() + letter_label_->width(), y(), width() - letter_label_->width(),
                           height());
  letter_label_->SetCaption(QStringLiteral("(%1)").arg(LetterOf(index_)));
}

int TKorvanaMultiChoice::OptionLeft() const { return tick_box_->x(); }

void TKorvanaMultiChoice::SetChecked(bool on) {
  checked_ = on;
  tick_box_->SetTicked(on);
  // Here the letter takes the colour of whichever of SetChecked or SetCorrect ran last.
  Paint(letter_label_, on, CheckedColor);
  Paint(tick_box_, on, CheckedColor);
}

void TKorvanaMultiChoice::SetCorrect(bool on) {
  correct_ = on;
  Paint(letter_label_, on, CorrectColor);
}

void TKorvanaMultiChoice::SetPartsVisible(bool visible) {
  // The tick box is a sibling on the owner too, so it is shown and hidden together with the other
  // parts.
  tick_box_->setVisible(visible);
  TKorvanaChoice::SetPartsVisible(visible);
}

TTransparentPanel::TTransparentPanel(QWidget* parent) : QWidget(parent) {
  // With no system background and no auto fill, the parent shows through wherever the children do
  // not paint.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

}  // namespace zidezo::app

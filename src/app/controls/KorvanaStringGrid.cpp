/*
 * Draws a grid model as a widget and keeps the view scrolled to the model's current cell. For each
 * cell it first builds a list of TGridPiece items (strips, text, bracketed symbols, pictures, the
 * mark), and paintEvent then draws that list, so layout can be inspected without pixels. Attach
 * takes the model's OnChanged callback: a change to one cell repaints only that cell, while a
 * whole change (-1, -1) follows the current cell, lays out the scroll bars and pulls the scroll
 * origin back into range. The scroll origins live in the model as TopRow and LeftCol, and the bars
 * hold them less the fixed rows and columns. Keys are posted to the owner, and Up/Down and clicks
 * move the focus through the model's FocusCell.
 */
#include "controls/KorvanaStringGrid.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>
#include <QWheelEvent>
#include <algorithm>

#include "controls/Colours.h"
#include "controls/Fonts.h"
#include "controls/ForwardedKey.h"

namespace zidezo::app {

namespace {

// The gap that reverse mode leaves between a prompt and its word, measured in the regular font.
const QString kEightSpaces = QStringLiteral("        ");

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Takes the font by value and returns a changed copy, so one cell font can give both a regular and
// a bold variant.
QFont BoldOf(QFont font, bool bold = true) {
  font.setBold(bold);
  return font;
}

int Width(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// A picture file, read once and kept in the program's picture cache; null when unreadable.
QPixmap PictureOf(const QString& file) {
  // The prefix keeps these keys apart from other keys in the shared application-wide cache.
  const QString key = QStringLiteral("zidezo-grid:") + file;
  QPixmap picture;
  if (QPixmapCache::find(key, &picture)) return picture;
  picture.load(file);
  // Only readable pictures are cached, so a missing file is tried again on each call.
  if (!picture.isNull()) QPixmapCache::insert(key, picture);
  return picture;
}

// The place of a picture in its box: its own size, shrunk to fit the box when larger (a box side
// of 0 or less sets no limit), proportions kept.
QRect FittedPicture(QPoint at, QSize picture, int box_width, int box_height) {
  QSize size = picture;
  // A box side of 0 or less becomes the picture's own side. Example: a 200x100 picture in a box of
  // 50 by 0 gives a 50x100 box; 200 > 50, so it is scaled to 50x25.
  const QSize box(box_width > 0 ? box_width : size.width(), box_height > 0 ? box_height : size.height());
  if (size.width() > box.width() || size.height() > box.height()) size = size.scaled(box, Qt::KeepAspectRatio);
  return {at, size};
}

void DrawCellText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  // Vertical placement is always top here; PlanCell moves the rectangle's top for bottom or
  // centred cells.
  QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
  option.setWrapMode((flags & Qt::TextWordWrap) != 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                     : QTextOption::NoWrap);
  // Uses the same tab distance that PlanCell measures with, so the measured and drawn heights
  // agree.
  option.setTabStopDistance(TKorvanaStringGrid::TabStop(painter.font()));
  painter.drawText(QRectF(rect), text, option);
}

// These keys are still forwarded to the owner, but keyPressEvent takes no action of its own on
// them.
bool IsPageKey(int key) {
  return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
         key == Qt::Key_Left || key == Qt::Key_Right;
}

}  // namespace

// Both bars stay hidden until LayoutScrollBars finds cells that do not fit. Attach then hooks the
// grid's own model, which model_ points to by default.
TKorvanaStringGrid::TKorvanaStringGrid(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  vertical_->hide();
  horizontal_->hide();
  connect(vertical_, &QScrollBar::valueChanged, this,
          [this](int value) { model_->SetTopRow(model_->FixedRows() + value); });
  connect(horizontal_, &QScrollBar::valueChanged, this,
          [this](int value) { model_->SetLeftCol(model_->FixedCols() + value); });
  Attach();
}

TKorvanaStringGrid::TKorvanaStringGrid(TKorvanaGridModel& model, QWidget* parent) : TKorvanaStringGrid(parent) {
  SetModel(&model);
}

TKorvanaStringGrid::~TKorvanaStringGrid() { Detach(); }

// The bar width goes into the model so that CellArea and the model agree on it. Clearing the
// followed cell makes the Refresh that follows scroll to the current cell.
void TKorvanaStringGrid::Attach() {
  model_->ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  model_->OnChanged = [this](int col, int row) { ModelChanged(col, row); };
  followed_col_ = followed_row_ = -1;
  Refresh();
}

// Clears the callback so the model no longer calls into this widget once it is replaced or
// destroyed.
void TKorvanaStringGrid::Detach() { model_->OnChanged = nullptr; }

void TKorvanaStringGrid::SetModel(TKorvanaGridModel* model) {
  // Returning early for the same model keeps the followed cell and avoids a needless full refresh.
  if (model == nullptr) model = &own_model_;
  if (model == model_) return;
  Detach();
  model_ = model;
  Attach();
}

void TKorvanaStringGrid::Refresh() {
  ModelChanged(-1, -1);
}

// The order of steps matters. KeepCurrentVisible may move the origin, and LayoutScrollBars then
// copies that origin into the bars. The clamp runs last because CellArea depends on which bars are
// now shown.
void TKorvanaStringGrid::ModelChanged(int col, int row) {
  if (col >= 0 && row >= 0) {
    update(CellRect(col, row));
    return;
  }
  KeepCurrentVisible();
  LayoutScrollBars();
  // No origin beyond the one that shows the last cells whole (after counts or sizes changed).
  const QRect area = CellArea();
  // Example: if rows were removed so that LastTopRow is now 8 while TopRow is 12, TopRow drops to
  // 8. An area of zero height is left untouched.
  if (area.height() > 0 && model_->TopRow() > LastTopRow(area.height())) model_->SetTopRow(LastTopRow(area.height()));
  if (area.width() > 0 && model_->LeftCol() > LastLeftCol(area.width())) model_->SetLeftCol(LastLeftCol(area.width()));
  update();
}

QObject* TKorvanaStringGrid::Owner() const {
  // owner_ is a QPointer, so it reads as null once the owner is destroyed and the window is used
  // again. A grid without a parent has no owner, and keys are not forwarded.
  if (owner_) return owner_.data();
  return parentWidget() != nullptr ? static_cast<QObject*>(window()) : nullptr;
}

int TKorvanaStringGrid::ColLeft(int col) const {
  int x = 0;
  const int line = model_->GridLineWidth();
  for (int c = 0; c < col; ++c) {
    if (c >= model_->FixedCols() && c < model_->LeftCol()) continue;  // scrolled out
    x += model_->ColWidth(c) + line;
  }
  return x;
}

// Works the same as ColLeft, but for rows, skipping those between the fixed rows and TopRow.
int TKorvanaStringGrid::RowTop(int row) const {
  int y = 0;
  const int line = model_->GridLineWidth();
  for (int r = 0; r < row; ++r) {
    if (r >= model_->FixedRows() && r < model_->TopRow()) continue;
    y += model_->RowHeight(r) + line;
  }
  return y;
}

QRect TKorvanaStringGrid::CellRect(int col, int row) const {
  const bool hidden_col = col >= model_->FixedCols() && col < model_->LeftCol();
  const bool hidden_row = row >= model_->FixedRows() && row < model_->TopRow();
  // Cells that are out of range or scrolled out get an empty rectangle, which callers test with
  // isEmpty. Cells past the right or bottom edge still get a rectangle; paintEvent clips them to
  // CellArea.
  if (col < 0 || row < 0 || col >= model_->ColCount() || row >= model_->RowCount() || hidden_col || hidden_row) {
    return {};
  }
  return {ColLeft(col), RowTop(row), model_->ColWidth(col), model_->RowHeight(row)};
}

QRect TKorvanaStringGrid::TextRect(int col, int row) const {
  // Insets the cell by kCellMargin on every side.
  return CellRect(col, row).adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
}

QFont TKorvanaStringGrid::CellFont(int col, int row) const {
  const TCellProperty& property = model_->DrawingProperty(col, row);
  // A cell with the default property uses the grid-wide font, taking only bold and italic from its
  // style. Underline and strike-out apply only to cells with their own property.
  if (model_->IsDefaultProperty(property)) {
    QFont font = FaceFont(Q(model_->FontName), model_->FontSize, (model_->FontStyle & fsBold) != 0);
    font.setItalic((model_->FontStyle & fsItalic) != 0);
    return font;
  }
  QFont font = FaceFont(Q(property.FontName()), property.FontSize(), property.Bold());
  font.setItalic((property.FontStyle() & fsItalic) != 0);
  font.setUnderline((property.FontStyle() & fsUnderline) != 0);
  font.setStrikeOut((property.FontStyle() & fsStrikeOut) != 0);
  return font;
}

QFont TKorvanaStringGrid::PhoneticFont(int col, int row) const {
  // The phonetic face at the cell font's point size.
  return FaceFont(kPhoneticFace, CellFont(col, row).pointSize());
}

QColor TKorvanaStringGrid::FontColour(int col, int row) const {
  return ColourOf(model_->DrawingProperty(col, row).FontColour());
}

int TKorvanaStringGrid::TextExtent(int col, int row) const {
  const QFont font = CellFont(col, row);
  // The model does the measuring and calls back for each text. The callback ignores the property
  // and always measures in this cell's font, decoding the text view as UTF-8.
  return model_->TextExtent(col, row, [&font](const TCellProperty&, std::string_view text) {
    return Width(font, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  });
}

void TKorvanaStringGrid::SetTransparent(bool transparent) {
  model_->Transparent = transparent;
  update();
}

int TKorvanaStringGrid::TabStop(const QFont& font) {
  // Example: an average character width of 7 px gives a 14 px tab stop.
  return kTabLength * QFontMetrics(font).averageCharWidth();
}

int TKorvanaStringGrid::TextFlags(int col, int row) const {
  // Alignments 1 to 3 wrap at words; any other value is left-aligned without wrapping.
  switch (model_->DrawingProperty(col, row).HorizontalAlignment) {
    case 1: return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    case 2: return Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    case 3: return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    default: return Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
  }
}

void TKorvanaStringGrid::PlanText(std::vector<TGridPiece>& plan, int col, int row, const QString& text) const {
  plan.push_back({TGridPiece::kText, TextRect(col, row), text, CellFont(col, row), FontColour(col, row),
                  TextFlags(col, row), false, {}});
}

void TKorvanaStringGrid::PlanBrackets(std::vector<TGridPiece>& plan, int col, int row, QPoint at,
                                      const QString& symbol, QColor pen) const {
  const QFont phonetic = PhoneticFont(col, row);
  const QFontMetrics metrics(phonetic);
  // The box is the symbol's advance plus 10 px wide, which leaves room for the 5 px inset that
  // paintEvent gives the symbol. It is one phonetic line tall.
  const int right = at.x() + metrics.horizontalAdvance(symbol) + 10;
  const int bottom = at.y() + metrics.height() - 1;
  // The brackets take the given pen; the symbol itself is always in the cell's font colour.
  plan.push_back({TGridPiece::kBrackets, QRect(at, QPoint(right, bottom)), symbol, phonetic, FontColour(col, row), 0,
                  false, pen});
}

// Pieces are drawn in the order they are planned: background strip, picture, text, brackets, and
// the mark last on top. Fixed cells get only a strip and their text. With DefaultDrawing off, a
// normal cell gets no pieces, though OnDrawCell still runs.
std::vector<TGridPiece> TKorvanaStringGrid::PlanCell(int col, int row) const {
  std::vector<TGridPiece> plan;
  const QRect cell = CellRect(col, row);
  if (cell.isEmpty()) return plan;
  if (model_->IsFixed(col, row)) {
    plan.push_back({TGridPiece::kStrip, cell, {}, {}, ColourOf(model_->FixedColour), 0, false, {}});
    PlanText(plan, col, row, Q(model_->Cells(col, row)));
    return plan;
  }
  if (!model_->DefaultDrawing) return plan;
  const TCellProperty& property = model_->DrawingProperty(col, row);
  // The strip appears only where the cell's colour differs from the grid's. It spans the text's
  // width, capped at the cell width, and one default row in height, so it backs the text rather
  // than the whole cell.
  if (model_->FillBackground && property.BackgroundColour() != model_->Colour) {
    const int extent = std::min(TextExtent(col, row), cell.width());
    plan.push_back({TGridPiece::kStrip, QRect(cell.left(), cell.top(), extent, model_->DefaultRowHeight()), {}, {},
                    ColourOf(property.BackgroundColour()), 0, false, {}});
  }
  PlanPictureOf(plan, col, row);
  QRect rect = TextRect(col, row);
  // Alignment 2 pushes the text to the bottom and 3 centres it. The wrapped text is measured in a
  // very tall box. Example: rect height 40, needed 16, spare 24; alignment 2 moves the top down 24
  // and alignment 3 moves it down 12. Text taller than the rect stays at the top.
  if (property.VerticalAlignment == 2 || property.VerticalAlignment == 3) {
    const QFont font = CellFont(col, row);
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, rect.width(), 100000), TextFlags(col, row),
                                                         Q(model_->Cells(col, row)), TabStop(font));
    const int spare = rect.height() - needed.height();
    if (spare > 0) rect.setTop(rect.top() + (property.VerticalAlignment == 2 ? spare : spare / 2));
  }
  switch (model_->DrawMode) {
    case gdmReverse: PlanReverse(plan, col, row, rect); break;
    case gdmPicture: PlanPicture(plan, col, row, rect); break;
    default: PlanStandard(plan, col, row, rect); break;
  }
  PlanMark(plan, col, row);
  return plan;
}

void TKorvanaStringGrid::PlanStandard(std::vector<TGridPiece>& plan, int col, int row, QRect rect) const {
  const TCellProperty& property = model_->DrawingProperty(col, row);
  // Text starts one pixel past the picture's width.
  if (property.HasPicture) rect.setLeft(rect.left() + property.PictureWidth + 1);
  const auto parts = ParseStandardCellText(model_->Cells(col, row));
  const QFont font = CellFont(col, row);
  const int flags = TextFlags(col, row);
  const QColor colour = FontColour(col, row);
  if (parts.symbol.empty()) {
    plan.push_back({TGridPiece::kText, rect, Q(parts.answer), font, colour, flags, false, {}});
    return;
  }
  // The answer starts after a run of spaces that leaves room for the bracketed symbol.
  const QString symbol = Q(parts.symbol);
  // Spaces are added until the run is at least as wide as the symbol plus 15 px. Example: a 40 px
  // symbol gives room 55; with 4 px spaces the run becomes 14 spaces (56 px).
  const int room = Width(PhoneticFont(col, row), symbol) + 15;
  QString run;
  while (Width(font, run) < room) run += ' ';
  plan.push_back({TGridPiece::kText, rect, run + Q(parts.answer), font, colour, flags, false, {}});
  // The brackets sit over the run of spaces at the text's top-left.
  PlanBrackets(plan, col, row, rect.topLeft(), symbol, Qt::black);
}

void TKorvanaStringGrid::PlanPicture(std::vector<TGridPiece>& plan, int col, int row, QRect rect) const {
  const auto parts = ParsePictureCellText(model_->Cells(col, row));
  // The word is drawn in bold on the first line, one default row high. Its brackets come 10 px
  // past the word. The answer is planned over the whole rectangle.
  const QFont font = BoldOf(CellFont(col, row), false);
  const int flags = TextFlags(col, row);
  const QColor colour = FontColour(col, row);
  if (parts.word.empty()) {
    plan.push_back({TGridPiece::kText, rect, Q(parts.answer), font, colour, flags, false, {}});
    return;
  }
  const QString word = Q(parts.word);
  const QRect first_line(rect.left(), rect.top(), rect.width(), model_->DefaultRowHeight());
  plan.push_back({TGridPiece::kText, first_line, word, BoldOf(font), colour, flags, false, {}});
  if (!parts.symbol.empty()) {
    PlanBrackets(plan, col, row, QPoint(rect.left() + Width(BoldOf(font), word) + 10, rect.top()), Q(parts.symbol),
                 Qt::black);
  }
  if (!parts.answer.empty()) plan.push_back({TGridPiece::kText, rect, Q(parts.answer), font, colour, flags, false, {}});
}

void TKorvanaStringGrid::PlanReverse(std::vector<TGridPiece>& plan, int col, int row, QRect rect) const {
  const auto parts = ParseReverseCellText(model_->Cells(col, row));
  // A blank cell adds no text pieces; any strip or picture planned before them remains.
  if (parts.blank) return;
  const QFont regular = BoldOf(CellFont(col, row), false);
  const QFont bold = BoldOf(regular);
  const int flags = TextFlags(col, row);
  const QColor colour = FontColour(col, row);
  const QString prompt = Q(parts.prompt), word = Q(parts.word), symbol = Q(parts.symbol);
  // f is the bold word plus the gap, e is the prompt's width, c is the available width, and s is
  // the symbol's width.
  const int sp8 = Width(regular, kEightSpaces);
  const int f = Width(bold, word + kEightSpaces);
  const int e = Width(regular, prompt);
  const int c = rect.width();
  const int line = model_->DefaultRowHeight();
  // The word's box runs to the right edge but is at least f wide, so it is not wrapped even where
  // it starts near the edge; the cell clip still bounds it.
  const auto word_at = [&](int x, int y) {
    plan.push_back({TGridPiece::kText, QRect(x, y, std::max(rect.right() - x + 1, f), line), word, bold, colour,
                    Qt::AlignLeft | Qt::AlignTop, false, {}});
  };
  if (symbol.isEmpty()) {
    QRect narrowed = rect;
    narrowed.setRight(rect.right() - f);
    plan.push_back({TGridPiece::kText, narrowed, prompt, regular, colour, flags, false, {}});
    // Until the word is revealed, only the prompt shows.
    if (!parts.revealed) return;
    // The max keeps the division defined when f is as wide as the rectangle or wider.
    const int narrowed_width = std::max(narrowed.width(), 1);
    if (e / narrowed_width >= 1) {
      word_at(rect.left() + rect.width() - f, rect.top() + (e / narrowed_width) * line);
    } else {
      word_at(rect.left() + e + sp8, rect.top());
    }
    return;
  }
  const int s = Width(regular, symbol);
  // Everything fits on one line. Example: e 80, f 60, s 20, sp8 32 gives 192 < c 200. The brackets
  // then follow at e + f + 6.
  if (e + f + s + sp8 < c) {
    plan.push_back({TGridPiece::kText, QRect(rect.left(), rect.top(), e, rect.height()), prompt, regular, colour,
                    flags, false, {}});
    if (!parts.revealed) return;
    word_at(rect.left() + e + sp8, rect.top());
    PlanBrackets(plan, col, row, QPoint(rect.left() + e + f + 6, rect.top()), symbol, colour);
    return;
  }
  // Otherwise the prompt yields the wider of word and symbol plus the gap. The word starts after
  // the prompt, or at d if the prompt reaches that far, and the symbol goes one line below.
  // Example: c 200, f 60, s 20 gives d 140; e 100 gives x = 100 + sp8, and e 150 gives x = 140.
  QRect pulled = rect;
  pulled.setRight(rect.right() - (std::max(f, s) + sp8));
  plan.push_back({TGridPiece::kText, pulled, prompt, regular, colour, flags, false, {}});
  if (!parts.revealed) return;
  const int d = c - std::max(f, s);
  const int x = e < d ? e + sp8 : d;
  word_at(rect.left() + x, rect.top());
  PlanBrackets(plan, col, row, QPoint(rect.left() + x, rect.top() + line), symbol, colour);
}

void TKorvanaStringGrid::PlanPictureOf(std::vector<TGridPiece>& plan, int col, int row) const {
  const TCellPicture* picture = model_->CellPicture(col, row);
  if (picture == nullptr || picture->File.empty()) return;
  const QString file = Q(picture->File);
  const QPixmap pixmap = PictureOf(file);
  if (pixmap.isNull()) return;
  // The picture's offset is measured from the cell's top-left. The piece keeps only the file name,
  // and paintEvent fetches the pixmap from the cache again.
  const QPoint at = CellRect(col, row).topLeft() + QPoint(picture->Left, picture->Top);
  plan.push_back({TGridPiece::kPicture, FittedPicture(at, pixmap.size(), picture->Width, picture->Height), file, {},
                  {}, 0, false, {}});
}

void TKorvanaStringGrid::PlanMark(std::vector<TGridPiece>& plan, int col, int row) const {
  // Only the current cell is marked, and only while ShowMark is on and its property is Markable.
  if (!model_->ShowMark || col != model_->Col() || row != model_->Row()) return;
  if (!model_->DrawingProperty(col, row).Markable) return;
  const QRect cell = CellRect(col, row);
  // A cell without text (a row whose word is only heard) is a bar of its colour; an underline
  // would vanish in it: the cell is framed instead.
  if (model_->Cells(col, row).find_first_not_of(" \t\r\n") == std::string::npos) {
    plan.push_back({TGridPiece::kFocusFrame, cell, {}, {}, Qt::black, 0, false, {}});
    return;
  }
  // A one-pixel line as long as the text, capped at the cell width. It lies under the first line
  // when FirstLineMark is on and this is the mark column, otherwise at the cell's bottom. Without
  // BlackMark, white is drawn with XOR, which inverts what lies beneath.
  if (model_->UnderlineMark) {
    const int length = std::min(TextExtent(col, row), cell.width());
    const bool first_line = model_->FirstLineMark && col == model_->MarkColumn;
    const int y = first_line ? cell.top() + model_->DefaultRowHeight() - 1 : cell.bottom();
    plan.push_back({TGridPiece::kUnderline, QRect(cell.left(), y, length, 1), {}, {},
                    model_->BlackMark ? QColor(Qt::black) : QColor(Qt::white), 0, !model_->BlackMark, {}});
  } else if (col == model_->MarkColumn) {
    plan.push_back({TGridPiece::kFocusFrame, cell, {}, {}, Qt::black, 0, false, {}});
  }
}

void TKorvanaStringGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = CellArea();
  // Drawing is limited to the damaged region inside the cell area, so nothing lands under the
  // scroll bars.
  painter.setClipRegion(event->region().intersected(area));
  if (!model_->Transparent) painter.fillRect(area, ColourOf(model_->Colour));
  // Every cell is visited; scrolled-out cells give empty rectangles and are skipped.
  for (int row = 0; row < model_->RowCount(); ++row) {
    for (int col = 0; col < model_->ColCount(); ++col) {
      const QRect cell = CellRect(col, row);
      if (cell.isEmpty() || !area.intersects(cell) || !event->region().intersects(cell)) continue;
      // save/restore keeps each cell's clip, pen, font and composition mode from leaking into the
      // next cell. The per-cell clip also stops wide word boxes from spilling over neighbours.
      painter.save();
      painter.setClipRect(cell.intersected(area));
      for (const auto& piece : PlanCell(col, row)) {
        switch (piece.kind) {
          case TGridPiece::kStrip: painter.fillRect(piece.rect, piece.colour); break;
          case TGridPiece::kPicture: painter.drawPixmap(piece.rect, PictureOf(piece.text)); break;
          case TGridPiece::kText:
            painter.setFont(piece.font);
            painter.setPen(piece.colour);
            DrawCellText(painter, piece.rect, piece.flags, piece.text);
            break;
          case TGridPiece::kBrackets: {
            // Draws the left and right sides of the box with 3 px ticks at top and bottom, then
            // the symbol 5 px in from the left.
            const int l = piece.rect.left(), t = piece.rect.top(), r = piece.rect.right(), b = piece.rect.bottom();
            painter.setPen(piece.pen);
            painter.drawLine(l, t, l + 3, t);
            painter.drawLine(l, t, l, b - 1);
            painter.drawLine(l, b, l + 3, b);
            painter.drawLine(r, t, r - 3, t);
            painter.drawLine(r, t, r, b - 1);
            painter.drawLine(r, b, r - 3, b);
            painter.setFont(piece.font);
            painter.setPen(piece.colour);
            painter.drawText(piece.rect.translated(5, 0), Qt::AlignLeft | Qt::AlignTop, piece.text);
            break;
          }
          case TGridPiece::kUnderline:
            if (piece.inverting) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(piece.rect, piece.colour);
            // Restores normal blending after a possible XOR so that later pieces draw normally.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
          case TGridPiece::kFocusFrame:
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            // Shrinking by one keeps the 1 px frame inside the cell's right and bottom edges.
            painter.drawRect(piece.rect.adjusted(0, 0, -1, -1));
            break;
        }
      }
      if (OnDrawCell) OnDrawCell(painter, col, row, cell);
      painter.restore();
    }
  }
}

void TKorvanaStringGrid::resizeEvent(QResizeEvent*) {
  followed_col_ = followed_row_ = -1;  // a new size may hide the current cell
  Refresh();
}

QRect TKorvanaStringGrid::CellArea() const {
  const int bar = model_->ScrollBarWidth;
  // Depends on which bars are currently shown; before LayoutScrollBars runs it reflects the
  // previous layout.
  return {0, 0, width() - (vertical_->isHidden() ? 0 : bar), height() - (horizontal_->isHidden() ? 0 : bar)};
}

int TKorvanaStringGrid::LastTopRow(int height) const {
  // The highest origin that still shows the last row whole.
  const int line = model_->GridLineWidth();
  int used = 0;
  // Fixed rows always take their space at the top.
  for (int r = 0; r < model_->FixedRows(); ++r) used += model_->RowHeight(r) + line;
  int top = model_->RowCount();
  while (top > model_->FixedRows() && used + model_->RowHeight(top - 1) <= height) {
    used += model_->RowHeight(top - 1) + line;
    --top;
  }
  // Keeps the result between FixedRows and the last row; it is FixedRows when every row fits.
  return std::clamp(top, model_->FixedRows(), std::max(model_->RowCount() - 1, model_->FixedRows()));
}

// Works the same as LastTopRow, for columns and width.
int TKorvanaStringGrid::LastLeftCol(int width) const {
  const int line = model_->GridLineWidth();
  int used = 0;
  for (int c = 0; c < model_->FixedCols(); ++c) used += model_->ColWidth(c) + line;
  int left = model_->ColCount();
  while (left > model_->FixedCols() && used + model_->ColWidth(left - 1) <= width) {
    used += model_->ColWidth(left - 1) + line;
    --left;
  }
  return std::clamp(left, model_->FixedCols(), std::max(model_->ColCount() - 1, model_->FixedCols()));
}

void TKorvanaStringGrid::LayoutScrollBars() {
  const int bar = model_->ScrollBarWidth;
  const bool may_vertical = (model_->ScrollBars() & ssVertical) != 0;
  const bool may_horizontal = (model_->ScrollBars() & ssHorizontal) != 0;
  // A bar shows only while its cells do not fit; one bar narrows the room of the other.
  bool vertical = false, horizontal = false;
  // Two passes: a horizontal bar found in the first pass shortens the height, which can make the
  // vertical bar needed in the second.
  for (int pass = 0; pass < 2; ++pass) {
    // A bar is needed when the last usable origin lies past the fixed cells, meaning that not
    // every scrollable cell fits.
    vertical = may_vertical && LastTopRow(height() - (horizontal ? bar : 0)) > model_->FixedRows();
    horizontal = may_horizontal && LastLeftCol(width() - (vertical ? bar : 0)) > model_->FixedCols();
  }
  const int area_width = width() - (vertical ? bar : 0);
  const int area_height = height() - (horizontal ? bar : 0);
  // Blocking signals stops setRange and setValue from emitting valueChanged, which would write the
  // origin back into the model.
  const QSignalBlocker block_vertical(vertical_);
  const QSignalBlocker block_horizontal(horizontal_);
  vertical_->setVisible(vertical);
  horizontal_->setVisible(horizontal);
  if (vertical) {
    vertical_->setGeometry(area_width, 0, bar, area_height);
    // The range runs over the scrollable steps only, and the value is the origin less the fixed
    // count.
    vertical_->setRange(0, LastTopRow(area_height) - model_->FixedRows());
    vertical_->setValue(model_->TopRow() - model_->FixedRows());
  }
  if (horizontal) {
    horizontal_->setGeometry(0, area_height, area_width, bar);
    horizontal_->setRange(0, LastLeftCol(area_width) - model_->FixedCols());
    horizontal_->setValue(model_->LeftCol() - model_->FixedCols());
  }
}

void TKorvanaStringGrid::KeepCurrentVisible() {
  const int col = model_->Col(), row = model_->Row();
  // Acts only when the current cell has moved since the last call, so scrolling by the bars is not
  // undone.
  if (col == followed_col_ && row == followed_row_) return;
  followed_col_ = col;
  followed_row_ = row;
  const QRect area = CellArea();
  // A widget with no area scrolls nothing.
  if (area.height() <= 0 || area.width() <= 0) return;
  if (row >= model_->FixedRows()) {
    if (row < model_->TopRow()) model_->SetTopRow(row);
    // Advances one row at a time until the row's bottom fits, never past the row itself. Fixed
    // rows never scroll.
    while (model_->TopRow() < row && RowTop(row) + model_->RowHeight(row) > area.height()) {
      model_->SetTopRow(model_->TopRow() + 1);
    }
  }
  if (col >= model_->FixedCols()) {
    if (col < model_->LeftCol()) model_->SetLeftCol(col);
    while (model_->LeftCol() < col && ColLeft(col) + model_->ColWidth(col) > area.width()) {
      model_->SetLeftCol(model_->LeftCol() + 1);
    }
  }
}

void TKorvanaStringGrid::keyPressEvent(QKeyEvent* event) {
  // Every key is accepted. A copy goes to the owner through the event queue, which takes ownership
  // of the posted event; skipping the grid itself avoids posting to itself.
  event->accept();
  if (QObject* owner = Owner(); owner != nullptr && owner != this) {
    QCoreApplication::postEvent(owner, new TForwardedKeyEvent(event->key(), event->modifiers(), event->text()));
  }
  if (IsPageKey(event->key())) return;  // paging is the owner's
  const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
  if (step == 0) return;
  const int row = model_->Row() + step;
  // Up/Down move the current row within the non-fixed rows and keep the column. Other keys are
  // only forwarded.
  if (row >= model_->FixedRows() && row < model_->RowCount()) model_->FocusCell(model_->Col(), row, true);
}

// Returns 1 with col and row set to the first cell that contains the point, and 0 when no cell
// does.
int TKorvanaStringGrid::CellAt(QPoint point, int& col, int& row) const {
  for (row = 0; row < model_->RowCount(); ++row) {
    for (col = 0; col < model_->ColCount(); ++col) {
      if (CellRect(col, row).contains(point)) return 1;
    }
  }
  return 0;
}

void TKorvanaStringGrid::wheelEvent(QWheelEvent* event) {
  if (vertical_->isHidden()) {
    event->ignore();
    return;
  }
  // One notch is 120 units; smaller deltas round to 0 and do not scroll. Turning the wheel up
  // gives a positive count, which lowers TopRow. With the bar hidden, the event is ignored and
  // passes on to the parent.
  const int notches = event->angleDelta().y() / 120;
  if (notches != 0) model_->SetTopRow(model_->TopRow() - notches);
  event->accept();
}

void TKorvanaStringGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  int col = 0, row = 0;
  // Clicks on fixed cells do not move the focus.
  if (CellAt(event->position().toPoint(), col, row) != 0 && !model_->IsFixed(col, row)) {
    model_->FocusCell(col, row, true);
  }
  QWidget::mousePressEvent(event);
}

}  // namespace zidezo::app

#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;
class QScrollBar;

#include "reciting/KorvanaGridModel.h"

namespace zidezo::app {

// One thing the grid draws in a cell, in drawing order; planned first so that what is drawn and
// where can be checked without reading pixels.
struct TGridPiece {
  enum Kind { kText, kBrackets, kStrip, kUnderline, kFocusFrame, kPicture };
  Kind kind = kText;
  // text: drawing rectangle; brackets: the box (L, T, R, B); strip/frame: area; underline: the
  // line; picture: where the picture is drawn, already fitted
  QRect rect;
  QString text;   // text and brackets: what is drawn (brackets: the symbol inside); picture: the file
  QFont font;
  QColor colour;  // text, symbol, strip and underline colour
  int flags = 0;  // Qt text flags
  bool inverting = false;
  QColor pen;     // brackets: the colour of their lines
};

// The word list grid: draws a TKorvanaGridModel (see-through over the window's backdrop when
// Transparent), marks the current cell by a thin underline, and hands every key-down to its owner
// window as a TForwardedKeyEvent, leaving the page keys to the owner.
//
// The grid draws either a model of its own or one it is given and does not own (the reciting
// engine's screen model); while it draws a model it takes that model's OnChanged slot, and it
// gives the slot back when it is pointed elsewhere or destroyed. A given model must outlive the
// grid, or be replaced first with SetModel(nullptr).
class TKorvanaStringGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TKorvanaStringGrid(QWidget* parent = nullptr);
  explicit TKorvanaStringGrid(TKorvanaGridModel& model, QWidget* parent = nullptr);
  ~TKorvanaStringGrid() override;

  TKorvanaGridModel& Model() { return *model_; }
  const TKorvanaGridModel& Model() const { return *model_; }
  // Draws the given model from now on; nullptr returns to the grid's own model.
  void SetModel(TKorvanaGridModel* model);
  // Redraws everything and follows the current cell; for changes made while nobody listened.
  void Refresh();

  // Called for every cell drawn, after the grid's own drawing, with the painter clipped to the
  // cell: what a mode draws on top of the cells.
  std::function<void(QPainter& painter, int col, int row, const QRect& rect)> OnDrawCell;

  // Receives the forwarded key-downs; the parent window when not set.
  void SetOwner(QObject* owner) { owner_ = owner; }
  QObject* Owner() const;

  QRect CellRect(int col, int row) const;
  QRect TextRect(int col, int row) const;
  QFont CellFont(int col, int row) const;
  int TextExtent(int col, int row) const;
  void SetTransparent(bool transparent);
  void FocusCell(int col, int row, bool collapse) { model_->FocusCell(col, row, collapse); }
  // The part of the grid that shows cells: the widget less the scroll bars that show.
  QRect CellArea() const;
  QScrollBar* VerticalScrollBar() const { return vertical_; }
  QScrollBar* HorizontalScrollBar() const { return horizontal_; }

  std::vector<TGridPiece> PlanCell(int col, int row) const;

  static constexpr int kCellMargin = 2;
  // Tabs stop every two average character widths.
  static constexpr int kTabLength = 2;
  static int TabStop(const QFont& font);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void PlanText(std::vector<TGridPiece>& plan, int col, int row, const QString& text) const;
  void PlanStandard(std::vector<TGridPiece>& plan, int col, int row, QRect rect) const;
  void PlanPicture(std::vector<TGridPiece>& plan, int col, int row, QRect rect) const;
  void PlanReverse(std::vector<TGridPiece>& plan, int col, int row, QRect rect) const;
  void PlanBrackets(std::vector<TGridPiece>& plan, int col, int row, QPoint at, const QString& symbol,
                    QColor pen) const;
  void PlanPictureOf(std::vector<TGridPiece>& plan, int col, int row) const;
  void PlanMark(std::vector<TGridPiece>& plan, int col, int row) const;
  void Attach();
  void Detach();
  void ModelChanged(int col, int row);
  void LayoutScrollBars();
  int LastTopRow(int height) const;
  int LastLeftCol(int width) const;
  int TextFlags(int col, int row) const;
  QFont PhoneticFont(int col, int row) const;
  QColor FontColour(int col, int row) const;
  int ColLeft(int col) const;
  int RowTop(int row) const;
  void KeepCurrentVisible();
  int CellAt(QPoint point, int& col, int& row) const;

  TKorvanaGridModel own_model_;
  TKorvanaGridModel* model_ = &own_model_;
  QPointer<QObject> owner_;
  QScrollBar* vertical_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  // The current cell last followed: the view follows it only when it moves, so that scrolling
  // away from it by the bars stays.
  int followed_col_ = -1;
  int followed_row_ = -1;
};

}  // namespace zidezo::app

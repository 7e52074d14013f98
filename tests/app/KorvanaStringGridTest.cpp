/*
 * Checks how TKorvanaStringGrid lays out and paints a cell. PlanCell returns the pieces planned
 * for a cell (text, brackets, strip, underline, focus frame, picture) and the tests compare their
 * rectangles with font metrics. Grabbed images confirm that the pixels really follow the plan.
 * Markers inside the cell text such as "$$", "##", "{{" and "%%%" split it into symbol, word and
 * answer according to DrawMode. Other tests cover grids without fixed cells, the vertical scroll
 * bar, a model the grid does not own, and keys posted on to the parent widget.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "TestSupport.h"
#include "controls/ForwardedKey.h"
#include "controls/KorvanaStringGrid.h"

namespace zidezo::app {
namespace {

// Records the keys the grid hands on.
class KeyOwner : public QWidget {
 public:
  // Filled in arrival order by forwarded key events. Returning true consumes them, and every other
  // event goes on to QWidget.
  std::vector<int> keys;
  bool event(QEvent* event) override {
    if (event->type() == TForwardedKeyEvent::kType) {
      keys.push_back(static_cast<TForwardedKeyEvent*>(event)->QtKey());
      return true;
    }
    return QWidget::event(event);
  }
};

class GridTest : public ::testing::Test {
 protected:
  // Makes cell (1,1), the one every GridTest plans and paints, 360 wide and 40 high inside a 420
  // by 200 grid.
  GridTest() {
    grid.resize(420, 200);
    grid.Model().SetColWidth(1, 360);
    grid.Model().SetRowHeight(1, 40);
  }
  // Keeps only the pieces of one kind, in the order PlanCell produced them, so index 0 is the
  // first piece drawn.
  std::vector<TGridPiece> Pieces(TGridPiece::Kind kind) const {
    std::vector<TGridPiece> found;
    for (const auto& piece : grid.PlanCell(1, 1)) {
      if (piece.kind == kind) found.push_back(piece);
    }
    return found;
  }
  // Both edges of the area are included. A pixel counts as dark below gray 128, and an empty area
  // gives false.
  static bool DarkIn(const QImage& image, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) return true;
      }
    }
    return false;
  }
  // Pixels that are clearly red (font colour 0x0000FF) inside the area.
  static int RedIn(const QImage& image, QRect area) {
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
      }
    }
    return red;
  }
  // The leftmost column in the area with a dark pixel, or -1.
  static int FirstDarkColumn(const QImage& image, QRect area) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (DarkIn(image, QRect(x, area.top(), 1, area.height()))) return x;
    }
    return -1;
  }
  TKorvanaStringGrid grid;
};

// Text before "$$" is the symbol and text after it is the answer. The bracket box starts at the
// text rect's top-left and is the symbol width plus 10 wide, and the shown text pushes the answer
// right with spaces.
TEST_F(GridTest, StandardModeDrawsTheSymbolInBracketsAndTheAnswerAfterARunOfSpaces) {
  grid.Model().ShowMark = false;
  grid.Model().SetCells(1, 1, "ˈæpl$$苹果");
  const auto brackets = Pieces(TGridPiece::kBrackets);
  ASSERT_EQ(brackets.size(), 1u);
  const QRect text_rect = grid.TextRect(1, 1);
  const QFont phonetic = brackets[0].font;
  const int symbol_width = QFontMetrics(phonetic).horizontalAdvance("ˈæpl");
  const QRect box = brackets[0].rect;
  EXPECT_EQ(box.topLeft(), text_rect.topLeft());
  EXPECT_EQ(box.right(), box.left() + symbol_width + 10);

  const auto texts = Pieces(TGridPiece::kText);
  ASSERT_EQ(texts.size(), 1u);
  const QString shown = texts[0].text;
  ASSERT_TRUE(shown.endsWith("苹果"));
  // The shown text ends with the two answer characters, so this measures the run of spaces in
  // front of them. That run must reach at least symbol width + 15, past the right bracket.
  const int run = QFontMetrics(grid.CellFont(1, 1)).horizontalAdvance(shown.left(shown.size() - 2));
  EXPECT_GE(run, symbol_width + 15);

  // Pixel checks: dark on both bracket edges, blank from just after the right bracket to the end
  // of the run, and dark again where the answer begins.
  const QImage image = grid.grab().toImage();
  // Both vertical bracket lines, nothing between the right bracket and the answer, then the answer.
  EXPECT_TRUE(DarkIn(image, QRect(box.left(), box.top() + 1, 1, box.height() - 2)));
  EXPECT_TRUE(DarkIn(image, QRect(box.right(), box.top() + 1, 1, box.height() - 2)));
  EXPECT_FALSE(DarkIn(image, QRect(QPoint(box.right() + 1, text_rect.top()),
                                   QPoint(text_rect.left() + run - 1, text_rect.bottom()))));
  EXPECT_TRUE(DarkIn(image, QRect(QPoint(text_rect.left() + run, text_rect.top()),
                                  QPoint(text_rect.left() + run + 40, text_rect.bottom()))));
}

// Text without markers becomes a single text piece exactly as written, with no brackets.
TEST_F(GridTest, StandardModeWithoutMarksDrawsTheTextUnchanged) {
  grid.Model().SetCells(1, 1, "没有记号");
  const auto texts = Pieces(TGridPiece::kText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "没有记号");
  EXPECT_TRUE(Pieces(TGridPiece::kBrackets).empty());
}

// In picture mode the word before "##" is drawn bold, one default row high, and the line after
// "\n" is drawn regular. With nothing between "##" and "$$" there are no brackets; with a symbol
// there, the brackets start 10 pixels after the bold word.
TEST_F(GridTest, PictureModeDrawsTheBoldWordAndBracketsOnlyForASymbol) {
  grid.Model().DrawMode = gdmPicture;
  grid.Model().SetCells(1, 1, "apple##$$\n苹果");
  auto texts = Pieces(TGridPiece::kText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "apple");
  EXPECT_TRUE(texts[0].font.bold());
  EXPECT_EQ(texts[0].rect.height(), grid.Model().DefaultRowHeight());
  EXPECT_FALSE(texts[1].font.bold());
  EXPECT_TRUE(Pieces(TGridPiece::kBrackets).empty());

  grid.Model().SetCells(1, 1, "apple##ˈæpl$$\n苹果");
  const auto brackets = Pieces(TGridPiece::kBrackets);
  ASSERT_EQ(brackets.size(), 1u);
  QFont bold = grid.CellFont(1, 1);
  bold.setBold(true);
  EXPECT_EQ(brackets[0].rect.left(), grid.TextRect(1, 1).left() + QFontMetrics(bold).horizontalAdvance("apple") + 10);
}

// A leading "%%%" hides the word, so only the prompt is planned. Without it, the bold word follows
// the prompt after the width of eight spaces, and the symbol after "{{" gets brackets on the first
// line.
TEST_F(GridTest, ReverseModeHidesTheWordUntilRevealedAndDropsTheSymbolWhenTheLineIsShort) {
  grid.Model().DrawMode = gdmReverse;
  grid.Model().SetCells(1, 1, "%%%苹果$$apple{{ˈæpl");
  auto texts = Pieces(TGridPiece::kText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "苹果");
  EXPECT_TRUE(Pieces(TGridPiece::kBrackets).empty());

  grid.Model().SetCells(1, 1, "苹果$$apple{{ˈæpl####");
  texts = Pieces(TGridPiece::kText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "apple");
  EXPECT_TRUE(texts[1].font.bold());
  const QRect rect = grid.TextRect(1, 1);
  QFont regular = grid.CellFont(1, 1);
  const int e = QFontMetrics(regular).horizontalAdvance("苹果");
  const int sp8 = QFontMetrics(regular).horizontalAdvance("        ");
  EXPECT_EQ(texts[1].rect.left(), rect.left() + e + sp8);
  auto brackets = Pieces(TGridPiece::kBrackets);
  ASSERT_EQ(brackets.size(), 1u);
  EXPECT_EQ(brackets[0].rect.top(), rect.top());

  // At 110 pixels the symbol no longer fits on the first line, so its brackets drop exactly one
  // default row.
  grid.Model().SetColWidth(1, 110);  // too short for prompt, word and symbol on one line
  brackets = Pieces(TGridPiece::kBrackets);
  ASSERT_EQ(brackets.size(), 1u);
  EXPECT_EQ(brackets[0].rect.top(), grid.TextRect(1, 1).top() + grid.Model().DefaultRowHeight());
}

// No strip is planned while the cell background equals the grid colour. A different background
// gives a strip 5 pixels wider than the text and one line high.
TEST_F(GridTest, HighlighterStripIsAsWideAsTheTextPlusFiveAndOneLineHigh) {
  grid.Model().SetCells(1, 1, "word");
  EXPECT_TRUE(Pieces(TGridPiece::kStrip).empty());  // background equals the grid colour
  grid.Model().CellProperty(1, 1).SetBackgroundColour(0x00FFFF);
  const auto strips = Pieces(TGridPiece::kStrip);
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].rect.width(), QFontMetrics(grid.CellFont(1, 1)).horizontalAdvance("word") + 5);
  EXPECT_EQ(strips[0].rect.height(), grid.Model().DefaultRowHeight());
}

// When MarkColumn is 1, the current cell is underlined under its first line, as wide as the text
// extent. When MarkColumn is 0 the line runs along the cell's bottom edge, and a cell that is not
// Markable gets no underline.
TEST_F(GridTest, CurrentCellUnderlineRunsUnderTheFirstLineInTheMarkColumn) {
  grid.Model().SetCells(1, 1, "word");
  grid.FocusCell(1, 1, true);
  grid.Model().MarkColumn = 1;
  auto lines = Pieces(TGridPiece::kUnderline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect.top(), grid.CellRect(1, 1).top() + grid.Model().DefaultRowHeight() - 1);
  EXPECT_EQ(lines[0].rect.width(), grid.TextExtent(1, 1));
  grid.Model().MarkColumn = 0;
  lines = Pieces(TGridPiece::kUnderline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect.top(), grid.CellRect(1, 1).bottom());
  grid.Model().CellProperty(1, 1).Markable = false;
  EXPECT_TRUE(Pieces(TGridPiece::kUnderline).empty());
}

// An empty current cell has no text to underline, so the whole cell rect is planned as a frame.
// The top pixel row of the rendered cell must then be dark.
TEST_F(GridTest, EmptyCellRegressionTheCurrentCellWithoutTextIsFramedInsteadOfGettingNoMark) {
  // A listening row hides its word: the cell is an empty bar of the row's colour.
  grid.Model().SetCells(1, 1, "");
  grid.Model().CellProperty(1, 1).SetBackgroundColour(0x00C0C0);
  grid.FocusCell(1, 1, true);
  grid.Model().MarkColumn = 1;
  const auto frames = Pieces(TGridPiece::kFocusFrame);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rect, grid.CellRect(1, 1));
  QImage image(grid.size(), QImage::Format_RGB32);
  grid.render(&image);
  EXPECT_TRUE(DarkIn(image, QRect(grid.CellRect(1, 1).left(), grid.CellRect(1, 1).top(), grid.CellRect(1, 1).width(), 1)));
}

// The symbol is planned in the cell's font colour while the brackets keep a black pen. In the
// image, red appears from 5 pixels into the box, but never in the left bracket column.
TEST_F(GridTest, SymbolColourRegressionTheSymbolTakesTheFontColourAndOnlyTheBracketsAreBlack) {
  grid.Model().ShowMark = false;
  grid.Model().CellProperty(1, 1).SetFontColour(0x0000FF);  // red
  grid.Model().SetCells(1, 1, "ˈæpl$$苹果");
  const auto brackets = Pieces(TGridPiece::kBrackets);
  ASSERT_EQ(brackets.size(), 1u);
  EXPECT_EQ(brackets[0].colour, QColor(Qt::red));
  EXPECT_EQ(brackets[0].pen, QColor(Qt::black));
  const QImage image = grid.grab().toImage();
  const QRect box = brackets[0].rect;
  EXPECT_GT(RedIn(image, QRect(box.left() + 5, box.top(), box.width() - 6, box.height())), 0);
  EXPECT_EQ(RedIn(image, QRect(box.left(), box.top(), 1, box.height())), 0);  // the left bracket
}

// TabStop is twice the average character width. The X after the tab must start at that stop, give
// or take one pixel, and no further than the stop plus the width of X.
TEST_F(GridTest, TabLengthRegressionTabsStopEveryTwoAverageCharacters) {
  grid.Model().ShowMark = false;
  grid.Model().SetCells(1, 1, "\tX");
  const QRect rect = grid.TextRect(1, 1);
  const QFontMetrics metrics(grid.CellFont(1, 1));
  const int stop = 2 * metrics.averageCharWidth();
  ASSERT_EQ(TKorvanaStringGrid::TabStop(grid.CellFont(1, 1)), stop);
  const int first = FirstDarkColumn(grid.grab().toImage(), rect);
  ASSERT_GE(first, 0);
  EXPECT_GE(first - rect.left(), stop - 1);
  EXPECT_LE(first - rect.left(), stop + metrics.horizontalAdvance('X'));
}

// The 40 by 30 picture is placed in a box of 20 by 20 at offset (20,5). Shrunk with its
// proportions it becomes 20 by 15, so all 300 pixels are red and the 15 rows below stay empty.
TEST_F(GridTest, PictureOfACellIsDrawnInItsBoxShrunkWithItsProportions) {
  testing::TemporaryFolder folder;
  const QString file = QString::fromStdString(folder.File("apple.png"));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(file));
  grid.Model().ShowMark = false;
  grid.Model().SetCells(1, 1, "1");
  grid.Model().SetCellPicture(1, 1, {file.toStdString(), 20, 5, 20, 20});
  auto pictures = Pieces(TGridPiece::kPicture);
  ASSERT_EQ(pictures.size(), 1u);
  const QRect cell = grid.CellRect(1, 1);
  EXPECT_EQ(pictures[0].rect, QRect(cell.left() + 20, cell.top() + 5, 20, 15));
  const QImage image = grid.grab().toImage();
  EXPECT_EQ(RedIn(image, pictures[0].rect), 20 * 15);
  EXPECT_EQ(RedIn(image, pictures[0].rect.translated(0, 15)), 0);

  // A box larger than the picture leaves it at its own 40 by 30, not enlarged, and a file that
  // does not exist plans no picture at all.
  grid.Model().SetCellPicture(1, 1, {file.toStdString(), 0, 0, 100, 100});  // smaller than its box: own size
  EXPECT_EQ(Pieces(TGridPiece::kPicture).at(0).rect.size(), QSize(40, 30));
  grid.Model().SetCellPicture(1, 1, {folder.File("missing.jpg"), 0, 0, 100, 100});
  EXPECT_TRUE(Pieces(TGridPiece::kPicture).empty());
}

// OnDrawCell is called with each drawn cell and its CellRect, the fixed cell (0,0) included, even
// with DefaultDrawing off. Cell (1,1) is 40 high, so the fill minus 30 covers its top 10 rows, and
// the 100 by 10 area holds 1000 red pixels.
TEST_F(GridTest, DrawCellEventPaintsOverEveryDrawnCellAlsoWithoutDefaultDrawing) {
  std::vector<std::pair<int, int>> drawn;
  grid.OnDrawCell = [&](QPainter& painter, int col, int row, const QRect& rect) {
    drawn.push_back({col, row});
    EXPECT_EQ(rect, grid.CellRect(col, row));
    if (col == 1 && row == 1) painter.fillRect(rect.adjusted(0, 0, 0, -30), Qt::red);
  };
  grid.Model().SetCells(1, 1, "word");
  grid.Model().DefaultDrawing = false;
  const QImage image = grid.grab().toImage();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(1, 1)), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(0, 0)), drawn.end());
  const QRect top = QRect(grid.CellRect(1, 1).topLeft(), QSize(100, 10));
  EXPECT_EQ(RedIn(image, top), 100 * 10);
}

// The two-line list and the statistics tables have no fixed columns or rows.
TEST(KorvanaStringGrid, NoFixedCellsRegressionColumnZeroAndRowZeroAreDrawn) {
  TKorvanaStringGrid grid;
  grid.resize(300, 200);
  grid.Model().SetColCount(2);
  grid.Model().SetFixedCols(0);
  grid.Model().SetFixedRows(0);
  grid.Model().SetCells(0, 0, "first");
  // A column starts one pixel after the previous one ends, 64 then 65, and a row likewise, 18 then
  // 19. With no fixed cells, the current cell is (0,0).
  EXPECT_EQ(grid.CellRect(0, 0), QRect(0, 0, 64, 18));
  EXPECT_EQ(grid.CellRect(1, 0).left(), 65);
  EXPECT_EQ(grid.CellRect(0, 1).top(), 19);
  std::vector<TGridPiece> texts;
  for (const auto& piece : grid.PlanCell(0, 0)) {
    if (piece.kind == TGridPiece::kText) texts.push_back(piece);
  }
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "first");
  EXPECT_EQ(grid.Model().Row(), 0);
  EXPECT_EQ(grid.Model().Col(), 0);
}

// There are no scroll bars until SetScrollBars(ssVertical), and then only the vertical one shows
// and narrows the cell area by its width. A scroll value of 4 makes TopRow FixedRows + 4 = 5, so
// row 2 is off screen and row 5 sits right under the fixed row, at y = 19.
TEST(KorvanaStringGrid, VerticalScrollBarShowsOnlyWhileTheRowsDoNotFitAndMovesTheOrigin) {
  TKorvanaStringGrid grid;
  grid.resize(300, 200);
  TKorvanaGridModel& model = grid.Model();
  EXPECT_EQ(model.ScrollBarWidth, grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  model.SetRowCount(30);
  EXPECT_TRUE(grid.VerticalScrollBar()->isHidden());  // no scroll bars by default
  model.SetScrollBars(ssVertical);
  ASSERT_FALSE(grid.VerticalScrollBar()->isHidden());
  EXPECT_TRUE(grid.HorizontalScrollBar()->isHidden());
  EXPECT_EQ(grid.CellArea().width(), 300 - model.ScrollBarWidth);
  grid.VerticalScrollBar()->setValue(4);
  EXPECT_EQ(model.TopRow(), model.FixedRows() + 4);
  EXPECT_EQ(model.Row(), 1);  // scrolling leaves the current cell where it is
  EXPECT_TRUE(grid.CellRect(1, 2).isEmpty());
  EXPECT_EQ(grid.CellRect(1, 5).top(), 19);
  // Moving the current cell to row 2 scrolls back up so row 2 becomes TopRow. Cutting the rows to
  // 4 fits them all, resets TopRow to 1 and hides the bar.
  model.FocusCell(1, 2, true);  // the view follows a moved current cell
  EXPECT_EQ(model.TopRow(), 2);
  model.SetRowCount(4);
  EXPECT_EQ(model.TopRow(), 1);  // everything fits again
  EXPECT_TRUE(grid.VerticalScrollBar()->isHidden());
  EXPECT_EQ(grid.CellArea().width(), 300);
}

// The grid hooks OnChanged on a model passed in, draws its cells, and writes the current cell into
// it. SetModel(nullptr), and the grid's destructor as well, clear that hook, so changes made to
// the model afterwards reach nothing.
TEST(KorvanaStringGrid, DrawsAModelItDoesNotOwnAndLetsItGoWhenDestroyed) {
  TKorvanaGridModel screen;
  screen.SetCells(1, 1, "before");
  {
    TKorvanaStringGrid grid(screen);
    grid.resize(300, 200);
    EXPECT_EQ(&grid.Model(), &screen);
    EXPECT_TRUE(static_cast<bool>(screen.OnChanged));
    screen.SetCells(1, 2, "外部");
    std::vector<QString> texts;
    for (const auto& piece : grid.PlanCell(1, 2)) texts.push_back(piece.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "外部"), texts.end());
    grid.FocusCell(1, 3, true);
    EXPECT_EQ(screen.Row(), 3);
    grid.SetModel(nullptr);  // back to a model of its own
    EXPECT_NE(&grid.Model(), &screen);
    EXPECT_FALSE(static_cast<bool>(screen.OnChanged));
    grid.SetModel(&screen);
  }
  EXPECT_FALSE(static_cast<bool>(screen.OnChanged));
  screen.SetCells(1, 1, "after");  // nobody left to repaint
  EXPECT_EQ(screen.Cells(1, 1), "after");
}

// None of the six navigation keys moves the current cell. Each is posted to the parent, not sent,
// so the owner only receives them once the event loop runs.
TEST(KorvanaStringGrid, EveryKeyIsPostedToTheOwnerAndPageKeysMoveNothing) {
  KeyOwner owner;
  TKorvanaStringGrid grid(&owner);
  grid.resize(300, 200);
  grid.FocusCell(1, 2, true);
  for (const int key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &press);
    EXPECT_EQ(grid.Model().Row(), 2) << key;
    EXPECT_EQ(grid.Model().Col(), 1) << key;
  }
  EXPECT_TRUE(owner.keys.empty());  // posted, not sent: the owner sees them after the grid
  QCoreApplication::processEvents();
  EXPECT_EQ(owner.keys.size(), 6u);
  // Down moves the row from 2 to 3 and is still posted on to the owner afterwards.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(&grid, &down);
  EXPECT_EQ(grid.Model().Row(), 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(owner.keys.back(), Qt::Key_Down);
}

}  // namespace
}  // namespace zidezo::app

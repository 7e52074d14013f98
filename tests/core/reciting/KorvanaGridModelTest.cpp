/*
 * Tests a grid model that keeps cell texts, pictures, sizes, fixed rows and columns, focus and
 * drawing properties without any window. It reports each visible change through its OnChanged
 * callback. Size and focus calls throw on out-of-range indexes, while cell writes outside the grid
 * are ignored with a soft assertion. The last tests check free functions that split the marked-up
 * cell texts of the standard, picture and reverse grids into their parts.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestSupport.h"
#include "reciting/KorvanaGridModel.h"

namespace zidezo {
namespace {

TEST(KorvanaGridModel, ColumnWidthsBelowTenAreRaisedForNonFixedColumnsOnly) {
  TKorvanaGridModel grid;
  struct Case {
    int col, width, stored;
  } cases[] = {{1, 5, 10}, {1, 1, 10}, {1, 0, 0}, {1, 9, 10}, {2, 10, 10}, {0, 5, 5}};
  for (const auto& c : cases) {
    grid.SetColWidth(c.col, c.width);
    EXPECT_EQ(grid.ColWidth(c.col), c.stored) << "col " << c.col << " width " << c.width;
  }
  // Untouched columns keep the default width of 64. Column 5 lies outside a new grid, so setting
  // its width throws.
  EXPECT_EQ(grid.ColWidth(3), 64);
  EXPECT_THROW(grid.SetColWidth(5, 20), std::out_of_range);
  EXPECT_THROW(grid.SetRowHeight(-1, 20), std::out_of_range);
}

TEST(KorvanaGridModel, CellsOutsideTheGridReadEmptyAndWritesThereAreSoftAssertions) {
  TKorvanaGridModel grid;
  int repaints = 0;
  // Counts every change notification, so the test can check that refused writes repaint nothing.
  grid.OnChanged = [&](int, int) { ++repaints; };
  {
    // The recorder collects soft assertions while it lives, so both out-of-grid writes are counted
    // and the test carries on.
    testing::SoftAssertRecorder recorder;
    grid.SetCells(7, 1, "lost");
    grid.SetCells(1, -1, "lost");
    EXPECT_EQ(recorder.Failures(), 2);
  }
  EXPECT_EQ(grid.Cells(7, 1), "");
  EXPECT_EQ(repaints, 0);
  grid.SetCells(1, 1, "Word");
  grid.SetCells(1, 1, "Word");  // unchanged: no repaint
  EXPECT_EQ(repaints, 1);
  // Texts are compared case-sensitively, so a change of letter case counts as new text.
  grid.SetCells(1, 1, "WORD");  // a new letter case is stored and shown
  EXPECT_EQ(grid.Cells(1, 1), "WORD");
  EXPECT_EQ(repaints, 2);
}

TEST(KorvanaGridModel, StaleTextRegressionReadsBeyondShrunkCountsAreEmpty) {
  TKorvanaGridModel grid;
  grid.SetCells(4, 1, "right");
  grid.SetCells(1, 4, "below");
  grid.SetCells(1, 1, "kept");
  // Shrinking to three columns and three rows drops the text stored beyond them, while cell (1, 1)
  // keeps its text.
  grid.SetColCount(3);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Cells(4, 1), "");
  EXPECT_EQ(grid.Cells(1, 4), "");
  EXPECT_EQ(grid.Cells(1, 1), "kept");
  grid.SetColCount(5);
  grid.SetRowCount(5);
  EXPECT_EQ(grid.Cells(4, 1), "");  // growing again brings no old text back
  EXPECT_EQ(grid.Cells(1, 4), "");
}

TEST(KorvanaGridModel, NoFixedCellsRegressionNewFixedCountsResetOriginAndCurrentCell) {
  struct Case {
    const char* name;
    int fixed_cols, fixed_rows;
  } cases[] = {{"no fixed cells", 0, 0}, {"no fixed columns", 0, 1}, {"no fixed rows", 1, 0}, {"two and three", 2, 3}};
  for (const auto& c : cases) {
    TKorvanaGridModel grid;
    // Focus and origin are moved away from the corner first, so a reset to the new fixed counts is
    // visible.
    grid.FocusCell(3, 3, true);
    grid.SetLeftCol(2);
    grid.SetTopRow(2);
    grid.SetFixedCols(c.fixed_cols);
    grid.SetFixedRows(c.fixed_rows);
    // After a change of fixed counts, the origin, the current cell and the one-cell selection all
    // go to the first non-fixed column and row.
    EXPECT_EQ(grid.LeftCol(), c.fixed_cols) << c.name;
    EXPECT_EQ(grid.TopRow(), c.fixed_rows) << c.name;
    EXPECT_EQ(grid.Col(), c.fixed_cols) << c.name;
    EXPECT_EQ(grid.Row(), c.fixed_rows) << c.name;
    EXPECT_EQ(grid.Selection(), (TGridRect{c.fixed_cols, c.fixed_rows, c.fixed_cols, c.fixed_rows})) << c.name;
  }
  TKorvanaGridModel grid;
  grid.FocusCell(3, 3, true);
  // A new grid already has one fixed row, so setting 1 again is no change.
  grid.SetFixedRows(1);  // unchanged: nothing moves
  EXPECT_EQ(grid.Row(), 3);
}

TEST(KorvanaGridModel, OriginStaysInsideTheGridAndScrollBarsAreASetting) {
  TKorvanaGridModel grid;
  EXPECT_EQ(grid.ScrollBars(), ssNone);
  grid.SetScrollBars(ssVertical);
  EXPECT_EQ(grid.ScrollBars(), ssVertical);
  // TopRow is clamped into the grid: 0 becomes 1, 9 becomes 4 in the five-row grid, and shrinking
  // to three rows pulls it back to 2.
  grid.SetTopRow(0);
  EXPECT_EQ(grid.TopRow(), 1);  // never a fixed row
  grid.SetTopRow(9);
  EXPECT_EQ(grid.TopRow(), 4);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.TopRow(), 2);
}

TEST(KorvanaGridModel, CellPicturesLiveInsideTheGridOnly) {
  TKorvanaGridModel grid;
  int repaints = 0;
  // Only notifications for cell (1, 4) are counted, so other repaints do not disturb the count.
  grid.OnChanged = [&](int col, int row) { repaints += (col == 1 && row == 4) ? 1 : 0; };
  const TCellPicture apple{"/data/Picture/apple.jpg", 20, 5, 100, 100};
  grid.SetCellPicture(1, 4, apple);
  grid.SetCellPicture(1, 4, apple);  // unchanged: no repaint
  EXPECT_EQ(repaints, 1);
  ASSERT_NE(grid.CellPicture(1, 4), nullptr);
  EXPECT_EQ(*grid.CellPicture(1, 4), apple);
  // A picture for a column outside the grid is not stored.
  grid.SetCellPicture(9, 1, apple);
  EXPECT_EQ(grid.CellPicture(9, 1), nullptr);
  // Shrinking to four rows drops row 4's picture, and growing again does not restore it.
  grid.SetRowCount(4);
  grid.SetRowCount(5);
  EXPECT_EQ(grid.CellPicture(1, 4), nullptr);
  grid.SetCellPicture(1, 3, apple);
  grid.RemoveCellPicture(1, 3);
  EXPECT_EQ(grid.CellPicture(1, 3), nullptr);
}

TEST(KorvanaGridModel, DrawingPropertyIsTheCellsThenTheColumnsThenTheDefault) {
  TKorvanaGridModel grid;
  // With no column or cell property set, drawing uses the grid's default property.
  EXPECT_TRUE(grid.IsDefaultProperty(grid.DrawingProperty(2, 2)));
  grid.ColumnProperty(2).SetFontSize(12);
  EXPECT_EQ(grid.DrawingProperty(2, 2).FontSize(), 12);
  // CellProperty creates the cell's own property on first use. That property is not copied from
  // the column: its font size is 9, not the column's 12. Its background is the grid colour, or the
  // fixed colour in fixed column 0.
  TCellProperty& own = grid.CellProperty(2, 2);
  EXPECT_EQ(own.FontName(), "宋体");
  EXPECT_EQ(own.FontSize(), 9);
  EXPECT_EQ(own.VerticalAlignment, 1);
  EXPECT_EQ(own.BackgroundColour(), grid.Colour);
  EXPECT_EQ(grid.CellProperty(0, 2).BackgroundColour(), grid.FixedColour);
  // Once the cell has its own property, drawing returns that very object.
  EXPECT_EQ(&grid.DrawingProperty(2, 2), &own);

  int repainted_col = -2, repainted_row = -2;
  grid.OnChanged = [&](int col, int row) { repainted_col = col, repainted_row = row; };
  // Changing a cell's own property reports that cell through OnChanged.
  own.SetBackgroundColour(0x00FF00);
  EXPECT_EQ(repainted_col, 2);
  EXPECT_EQ(repainted_row, 2);

  // A property made outside any grid has other defaults than one the grid creates.
  const TCellProperty free;
  EXPECT_EQ(free.FontName(), "MS Sans Serif");
  EXPECT_EQ(free.FontSize(), 8);
  EXPECT_EQ(free.VerticalAlignment, 3);
}

TEST(KorvanaGridModel, FocusCellCollapsesTheSelectionAndAsksFirst) {
  TKorvanaGridModel grid;
  ASSERT_TRUE(grid.FocusCell(2, 3, true));
  EXPECT_EQ(grid.Selection(), (TGridRect{2, 3, 2, 3}));
  // The hook can refuse a cell. A refused focus returns false and leaves the current cell where it
  // was.
  grid.CanSelectCell = [](int, int row) { return row != 4; };
  EXPECT_FALSE(grid.FocusCell(2, 4, true));
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_THROW(grid.FocusCell(5, 1, true), std::out_of_range);
}

TEST(KorvanaGridModel, TextExtentIsTheWidestTrimmedLinePlusFiveAndUnlimitedWhenBlank) {
  TKorvanaGridModel grid;
  // The measuring function counts 7 units per byte, so widths are easy to trace.
  const auto width = [](const TCellProperty&, std::string_view text) { return static_cast<int>(text.size()) * 7; };
  // Lines split at both "\r\n" and "\n" and are trimmed, so "ab" measures 2, "abcd" 4 and "abc" 3.
  // The extent is therefore 4 * 7 + 5 = 33.
  grid.SetCells(1, 1, "  ab  \r\nabcd\nabc");
  EXPECT_EQ(grid.TextExtent(1, 1, width), 4 * 7 + 5);
  grid.SetCells(1, 2, "   ");
  // Text made only of spaces has no width limit.
  EXPECT_EQ(grid.TextExtent(1, 2, width), TKorvanaGridModel::kNoLimit);
}

TEST(KorvanaGridMarks, StandardTextSplitsAtTheFirstDollarPair) {
  struct Case {
    const char* text;
    const char* symbol;
    const char* answer;
  } cases[] = {{"ˈwɜːd$$单词", "ˈwɜːd", "单词"}, {"单词", "", "单词"}, {"a$$b$$c", "a", "b$$c"}, {"$$x", "", "x"}};
  // Only the first "$$" splits the text. Without one, the symbol is empty and the whole text is
  // the answer.
  for (const auto& c : cases) {
    const auto parts = ParseStandardCellText(c.text);
    EXPECT_EQ(parts.symbol, c.symbol) << c.text;
    EXPECT_EQ(parts.answer, c.answer) << c.text;
  }
}

TEST(KorvanaGridMarks, PictureTextReadsWordSymbolAndAnswer) {
  struct Case {
    const char* text;
    const char* word;
    const char* symbol;
    const char* answer;
  } cases[] = {
      {"apple##ˈæpl$$\n苹果", "apple", "ˈæpl", "\n苹果"},
      {"apple##$$\n苹果", "apple", "", "\n苹果"},
      {"apple##苹果", "apple", "", "苹果"},
      {"苹果", "", "", "苹果"},
      {"x$$y", "", "", "y"},
  };
  // The word ends at "##" and the symbol at "$$". Without "##", no word or symbol is read even
  // when "$$" appears. The answer keeps its leading line break.
  for (const auto& c : cases) {
    const auto parts = ParsePictureCellText(c.text);
    EXPECT_EQ(parts.word, c.word) << c.text;
    EXPECT_EQ(parts.symbol, c.symbol) << c.text;
    EXPECT_EQ(parts.answer, c.answer) << c.text;
  }
}

TEST(KorvanaGridMarks, ReverseTextReadsPromptWordSymbolAndReveal) {
  struct Case {
    const char* text;
    bool blank;
    const char* prompt;
    const char* word;
    const char* symbol;
    bool revealed;
  } cases[] = {
      {"   ", true, "", "", "", false},
      {"%%%苹果 $$ apple {{ˈæpl", false, "苹果", "apple", "ˈæpl", false},
      {"苹果$$apple{{ˈæpl####", false, "苹果", "apple", "ˈæpl", true},
      {"苹果$$apple####", false, "苹果", "apple", "", true},
      {"只有提示", false, "只有提示", "", "", false},
  };
  // Text made only of spaces is blank. Otherwise a leading "%%%" and the spaces around parts are
  // dropped, "$$" ends the prompt, "{{" ends the word, and a trailing "####" marks the word as
  // revealed.
  for (const auto& c : cases) {
    const auto parts = ParseReverseCellText(c.text);
    EXPECT_EQ(parts.blank, c.blank) << c.text;
    EXPECT_EQ(parts.prompt, c.prompt) << c.text;
    EXPECT_EQ(parts.word, c.word) << c.text;
    EXPECT_EQ(parts.symbol, c.symbol) << c.text;
    EXPECT_EQ(parts.revealed, c.revealed) << c.text;
  }
}

}  // namespace
}  // namespace zidezo

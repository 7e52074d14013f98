/*
 * Holds everything the grid shows without drawing it: counts, fixed rows and columns, sizes, cell
 * texts, per-cell and per-column properties, pictures, the current cell, the scroll origin and the
 * selection. Setters report through Changed, which passes one cell or (-1, -1) for the whole grid
 * to OnChanged. Resize restores the limits after counts or fixed counts change, so callers must
 * not clamp positions themselves. Properties are made on first use and keep a pointer back to the
 * grid, so their own setters repaint their cell. The free functions split a cell text at its marks
 * for each drawing mode, and NeutraliseMarks stops typed text from forming marks.
 */
#include "reciting/KorvanaGridModel.h"

#include <algorithm>
#include <stdexcept>

#include "base/SoftAssert.h"
#include "base/Text.h"

namespace zidezo {

namespace {

constexpr const char* kIndexError = "Grid index out of range";

// The text before the first occurrence of mark, and the text after it; found is false without it.
struct TCut {
  std::string_view before;
  std::string_view after;
  bool found = false;
};

// CutAt("ab$$cd", "$$") gives "ab", "cd" and found; without the mark, before is the whole text and
// after is empty.
TCut CutAt(std::string_view text, std::string_view mark) {
  const auto at = text.find(mark);
  if (at == std::string_view::npos) return {text, {}, false};
  return {text.substr(0, at), text.substr(at + mark.size()), true};
}

}  // namespace

// grid_ is null for a property no grid made; the default property carries (-1, -1), so its changes
// repaint the whole grid.
void TCellProperty::Changed() {
  if (grid_ != nullptr) grid_->Changed(col_, row_);
}
void TCellProperty::SetFontName(const std::string& name) {
  font_name_ = name;
  Changed();
}
void TCellProperty::SetFontSize(int size) {
  font_size_ = size;
  Changed();
}
void TCellProperty::SetFontColour(TColour colour) {
  font_colour_ = colour;
  Changed();
}
void TCellProperty::SetBackgroundColour(TColour colour) {
  background_colour_ = colour;
  Changed();
}
void TCellProperty::SetFontStyle(int style) {
  font_style_ = style;
  Changed();
}

// NewProperty copies FontName, FontSize and the colours, so these public members must stay
// declared before default_property_ to be initialised when it runs.
TKorvanaGridModel::TKorvanaGridModel() : default_property_(NewProperty(-1, -1)) {}

TKorvanaGridModel::~TKorvanaGridModel() = default;

void TKorvanaGridModel::Changed(int col, int row) const {
  if (OnChanged) OnChanged(col, row);
}

void TKorvanaGridModel::CheckCol(int col) const {
  if (col < 0 || col >= col_count_) throw std::out_of_range(kIndexError);
}

void TKorvanaGridModel::CheckRow(int row) const {
  if (row < 0 || row >= row_count_) throw std::out_of_range(kIndexError);
}

// Brings every position back inside the counts after they change; each std::clamp below relies on
// the fixed counts being capped first, which keeps lo <= hi.
void TKorvanaGridModel::Resize() {
  // An empty vector means all columns use the default width; it is only grown or cut when
  // per-column widths exist, and new columns get the default.
  if (!col_widths_.empty()) col_widths_.resize(static_cast<size_t>(col_count_), default_col_width_);
  if (!row_heights_.empty()) row_heights_.resize(static_cast<size_t>(row_count_), default_row_height_);
  // At least one non-fixed column stays: with col_count_ 1 the fixed count becomes 0.
  fixed_cols_ = std::min(fixed_cols_, std::max(col_count_ - 1, 0));
  fixed_rows_ = std::min(fixed_rows_, std::max(row_count_ - 1, 0));
  // With 3 columns, 1 fixed and col_ 5, the current column becomes 2.
  col_ = std::clamp(col_, std::min(fixed_cols_, col_count_ - 1), std::max(col_count_ - 1, 0));
  row_ = std::clamp(row_, std::min(fixed_rows_, row_count_ - 1), std::max(row_count_ - 1, 0));
  // Same range as SetLeftCol uses, so the origin never lands in a fixed column.
  left_col_ = std::clamp(left_col_, fixed_cols_, std::max(col_count_ - 1, fixed_cols_));
  top_row_ = std::clamp(top_row_, fixed_rows_, std::max(row_count_ - 1, fixed_rows_));
  // Any range selection collapses to the current cell.
  selection_ = {col_, row_, col_, row_};
  // Texts of cells that left the grid go with them: growing again shows empty cells.
  std::erase_if(cells_, [this](const auto& cell) { return !Inside(cell.first.first, cell.first.second); });
  std::erase_if(cell_pictures_, [this](const auto& cell) { return !Inside(cell.first.first, cell.first.second); });
  Changed();
}

// Does not repaint; both callers follow with Resize, which calls Changed.
void TKorvanaGridModel::ResetOrigin() {
  left_col_ = col_ = fixed_cols_;
  top_row_ = row_ = fixed_rows_;
}

void TKorvanaGridModel::SetColCount(int count) {
  // A count below 1 becomes 1, so the grid always has a cell.
  col_count_ = std::max(count, 1);
  Resize();
}

void TKorvanaGridModel::SetRowCount(int count) {
  row_count_ = std::max(count, 1);
  Resize();
}

void TKorvanaGridModel::SetFixedCols(int count) {
  // An unchanged count returns before ResetOrigin, so the current cell is not moved.
  if (count == fixed_cols_) return;
  // The count must leave at least one non-fixed column.
  if (count < 0 || count >= col_count_) throw std::out_of_range(kIndexError);
  fixed_cols_ = count;
  ResetOrigin();
  Resize();
}

void TKorvanaGridModel::SetFixedRows(int count) {
  if (count == fixed_rows_) return;
  if (count < 0 || count >= row_count_) throw std::out_of_range(kIndexError);
  fixed_rows_ = count;
  ResetOrigin();
  Resize();
}

void TKorvanaGridModel::SetLeftCol(int col) {
  // With 5 columns and 1 fixed, 0 becomes 1 and 9 becomes 4; an unchanged origin is not repainted.
  col = std::clamp(col, fixed_cols_, std::max(col_count_ - 1, fixed_cols_));
  if (col == left_col_) return;
  left_col_ = col;
  Changed();
}

void TKorvanaGridModel::SetTopRow(int row) {
  row = std::clamp(row, fixed_rows_, std::max(row_count_ - 1, fixed_rows_));
  if (row == top_row_) return;
  top_row_ = row;
  Changed();
}

void TKorvanaGridModel::SetScrollBars(int style) {
  // Values outside ssNone..ssBoth are clamped, so 7 gives ssBoth.
  scroll_bars_ = std::clamp(style, static_cast<int>(ssNone), static_cast<int>(ssBoth));
  Changed();
}

void TKorvanaGridModel::SetDefaultColWidth(int width) {
  default_col_width_ = width;
  // Drops every per-column width, so all columns show the new default.
  col_widths_.clear();
  Changed();
}

void TKorvanaGridModel::SetDefaultRowHeight(int height) {
  default_row_height_ = height;
  row_heights_.clear();
  Changed();
}

int TKorvanaGridModel::ColWidth(int col) const {
  // Unlike SetColWidth, an index outside the grid is not an error here; it reads the default.
  if (col_widths_.empty() || col < 0 || col >= col_count_) return default_col_width_;
  return col_widths_[static_cast<size_t>(col)];
}

int TKorvanaGridModel::RowHeight(int row) const {
  if (row_heights_.empty() || row < 0 || row >= row_count_) return default_row_height_;
  return row_heights_[static_cast<size_t>(row)];
}

void TKorvanaGridModel::SetColWidth(int col, int width) {
  CheckCol(col);
  // Fixed columns, and widths of 0 or below, are kept as given.
  if (col >= fixed_cols_ && width >= 1 && width <= 9) width = 10;
  // The per-column vector is made on the first explicit width, filled with the default.
  if (col_widths_.empty()) col_widths_.assign(static_cast<size_t>(col_count_), default_col_width_);
  col_widths_[static_cast<size_t>(col)] = width;
  Changed();
}

void TKorvanaGridModel::SetRowHeight(int row, int height) {
  CheckRow(row);
  if (row_heights_.empty()) row_heights_.assign(static_cast<size_t>(row_count_), default_row_height_);
  row_heights_[static_cast<size_t>(row)] = height;
  Changed();
}

void TKorvanaGridModel::SetGridLineWidth(int width) {
  grid_line_width_ = std::max(width, 0);
  Changed();
}

std::string TKorvanaGridModel::Cells(int col, int row) const {
  // Reads outside the grid, or of a cell that no longer exists after a shrink, give an empty
  // string.
  if (!Inside(col, row)) return {};
  const auto found = cells_.find({col, row});
  return found == cells_.end() ? std::string() : found->second;
}

void TKorvanaGridModel::SetCells(int col, int row, const std::string& text) {
  // Writing outside the grid is a mode's counting error; the text would never show.
  ZIDEZO_ASSERT(Inside(col, row), return);
  // operator[] inserts an empty entry for a new cell, so writing "" to an empty cell stores it
  // without a repaint.
  auto& stored = cells_[{col, row}];
  // A change of letter case alone is a change too: what is stored is what is drawn.
  if (stored == text) return;
  stored = text;
  Changed(col, row);
}

std::unique_ptr<TCellProperty> TKorvanaGridModel::NewProperty(int col, int row) const {
  auto property = std::make_unique<TCellProperty>();
  // The back pointer lets the property's setters call Changed; the property lives in this grid's
  // maps, so it never outlives the grid.
  property->grid_ = const_cast<TKorvanaGridModel*>(this);
  property->col_ = col;
  property->row_ = row;
  property->font_name_ = FontName;
  property->font_size_ = FontSize;
  property->font_colour_ = FontColour;
  property->font_style_ = FontStyle;
  // A col or row below 0 (the default and column properties) always takes Colour, even for a fixed
  // column.
  property->background_colour_ = (col >= 0 && row >= 0 && IsFixed(col, row)) ? FixedColour : Colour;
  property->VerticalAlignment = 1;
  return property;
}

TCellProperty& TKorvanaGridModel::CellProperty(int col, int row) {
  if (!Inside(col, row)) throw std::out_of_range(kIndexError);
  // Made once from the grid look at that moment; later changes to FontName or the colours do not
  // reach existing properties.
  auto& slot = cell_properties_[{col, row}];
  if (!slot) slot = NewProperty(col, row);
  return *slot;
}

TCellProperty& TKorvanaGridModel::ColumnProperty(int col) {
  CheckCol(col);
  auto& slot = column_properties_[col];
  if (!slot) slot = NewProperty(col, -1);
  return *slot;
}

void TKorvanaGridModel::RemoveCellProperty(int col, int row) {
  // No range check: an unknown pair removes nothing and does not repaint.
  if (cell_properties_.erase({col, row}) > 0) Changed(col, row);
}

void TKorvanaGridModel::SetCellPicture(int col, int row, const TCellPicture& picture) {
  // Outside the grid this is silently ignored, unlike SetCells, which asserts.
  if (!Inside(col, row)) return;
  auto& stored = cell_pictures_[{col, row}];
  if (stored == picture) return;
  stored = picture;
  Changed(col, row);
}

const TCellPicture* TKorvanaGridModel::CellPicture(int col, int row) const {
  if (!Inside(col, row)) return nullptr;
  const auto found = cell_pictures_.find({col, row});
  return found == cell_pictures_.end() ? nullptr : &found->second;
}

void TKorvanaGridModel::RemoveCellPicture(int col, int row) {
  if (cell_pictures_.erase({col, row}) > 0) Changed(col, row);
}

// Looks up the cell's own property first, then its column's, then the default. Cells outside the
// grid fall through the same way.
const TCellProperty& TKorvanaGridModel::DrawingProperty(int col, int row) const {
  if (const auto cell = cell_properties_.find({col, row}); cell != cell_properties_.end()) return *cell->second;
  if (const auto column = column_properties_.find(col); column != column_properties_.end()) return *column->second;
  return *default_property_;
}

bool TKorvanaGridModel::FocusCell(int col, int row, bool collapse) {
  if (!Inside(col, row)) throw std::out_of_range(kIndexError);
  // A veto leaves the current cell and the selection as they were.
  if (CanSelectCell && !CanSelectCell(col, row)) return false;
  col_ = col;
  row_ = row;
  if (collapse || !RangeSelect) {
    selection_ = {col, row, col, row};
  } else {
    // Grows the rectangle to hold the new cell and never shrinks it: {1,1,1,1} focused at (3,2)
    // becomes {1,1,3,2}.
    selection_ = {std::min(selection_.Left, col), std::min(selection_.Top, row), std::max(selection_.Right, col),
                  std::max(selection_.Bottom, row)};
  }
  Changed();
  return true;
}

int TKorvanaGridModel::TextExtent(int col, int row, const TTextWidth& width) const {
  const std::string text = Cells(col, row);
  // Whitespace-only text has no width limit.
  if (Trim(text).empty()) return kNoLimit;
  const TCellProperty& property = DrawingProperty(col, row);
  int widest = 0;
  for (const auto& line : SplitCellLines(text)) widest = std::max(widest, width(property, Trim(line)));
  // Adds 5 to the widest line, so 40 gives 45.
  return widest + 5;
}

// "a\r\nb\n" gives "a", "b" and "" (CR LF counts once, and a trailing break adds an empty line);
// empty text gives one empty line.
std::vector<std::string> SplitCellLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

TStandardCellText ParseStandardCellText(std::string_view text) {
  const TCut cut = CutAt(text, "$$");
  // "sym$$ans" gives symbol "sym", answer "ans"; without "$$" the symbol is empty.
  if (!cut.found) return {"", std::string(text)};
  return {std::string(cut.before), std::string(cut.after)};
}

// "w##s$$a" gives w, s and a; "w##a" gives word w and answer a; "s$$a" gives only answer a, since
// a symbol needs "##" before it.
TPictureCellText ParsePictureCellText(std::string_view text) {
  TPictureCellText parts;
  const TCut word = CutAt(text, "##");
  const TCut answer = CutAt(word.found ? word.after : text, "$$");
  if (word.found) parts.word = std::string(word.before);
  if (word.found && answer.found) parts.symbol = std::string(answer.before);
  if (answer.found) {
    parts.answer = std::string(answer.after);
  } else {
    parts.answer = std::string(word.found ? word.after : text);
  }
  return parts;
}

std::string NeutraliseMarks(std::string_view text) {
  static constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
  static constexpr std::string_view kMarkCharacters = "${#%";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // A mark character followed by the same character gets a zero-width space after it, so "$$"
    // can no longer be found; "####" gets one after each of its first three characters.
    if (i + 1 < text.size() && text[i + 1] == text[i] && kMarkCharacters.find(text[i]) != std::string_view::npos) {
      out += kZeroWidthSpace;
    }
  }
  return out;
}

TReverseCellText ParseReverseCellText(std::string_view raw) {
  TReverseCellText parts;
  const std::string text = Trim(raw);
  // A blank text keeps blank true and every part empty.
  if (text.empty()) return parts;
  parts.blank = false;
  // "####" anywhere in the text reveals it, even inside the prompt.
  parts.revealed = text.find("####") != std::string::npos;
  const TCut prompt = CutAt(text, "$$");
  std::string_view shown = prompt.before;
  // Only one leading "%%%" is removed from the prompt.
  if (text.find("%%%") != std::string::npos && shown.starts_with("%%%")) shown.remove_prefix(3);
  parts.prompt = Trim(shown);
  if (prompt.found) {
    const TCut symbol = CutAt(prompt.after, "{{");
    // The word ends at "{{" if there is one, otherwise at "####", otherwise at the end:
    // "p$$w{{s####" gives prompt p, word w, symbol s and revealed.
    parts.word = Trim(symbol.found ? symbol.before : CutAt(prompt.after, "####").before);
    if (symbol.found) parts.symbol = Trim(CutAt(symbol.after, "####").before);
  }
  return parts;
}

}  // namespace zidezo

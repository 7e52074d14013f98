/*
 * Implements three drill variants on top of TStandardStrategy. The reverse mode puts the one-line
 * translation as the prompt in a single wide column and adds the word and its symbol once
 * revealed. The listening mode blanks a hidden row's name cell and paints its text in its
 * background colour. The picture mode draws the word's picture in the name cell, sized by the
 * book's picture keys. Each constructor calls AdoptOwnMode and sets the base's content and picture
 * flags. Layout, RowHeight and ShowRow call the base first and then overwrite what the base set,
 * so the override's values win.
 */
#include "reciting/modes/DrillStrategies.h"

#include <algorithm>

#include "base/Text.h"
#include "learners/ScreenNames.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/engine/QueueWorld.h"

namespace zidezo {

namespace {

constexpr const char* kListFont = "Arial";
constexpr int kReverseWordGap = 8;  // spaces after the bold word when measuring a reverse row
constexpr int kCellMargins = 2;     // what a cell's margins take beyond the room a line leaves

// Replaces every carriage return and line feed by a blank and then trims, so a multi-line field
// fits one grid line: "a\r\nb" becomes "a  b".
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return Trim(text);
}

// Falls back to newPhonetic only when phonetic is empty after trimming; otherwise the untrimmed
// phonetic is returned.
std::string SymbolOf(const TWord& item) { return Trim(item.phonetic).empty() ? item.newPhonetic : item.phonetic; }

}  // namespace

TColour HiddenRowColour(const TStandardStrategy& mode, const TWord& item) {
  // A nonzero grade picks the state colour; with grade 0 the item's own colour is kept to its low
  // 24 bits, dropping anything stored above the RGB bytes.
  return item.grade != 0 ? mode.StateColour(item.grade) : (item.colour & 0xFFFFFF);
}

// --- reverse ---

TReverseStrategy::TReverseStrategy(TQueueWorld& world, TUserBook& book) : TStandardStrategy(world, book) {
  AdoptOwnMode();
  // The name cell carries the translation instead of the word, and the picture flag is turned off
  // for this mode.
  name_content_ = TNameContent::kTranslation;
  picture_flag_ = false;
}

void TReverseStrategy::Layout() {
  TStandardStrategy::Layout();
  TKorvanaGridModel& grid = Grid();
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  const int width = list ? list->width : 0;
  // Column 0 takes the word list's width less the scroll bar and 2 more pixels, at least 10, and
  // column 1 collapses to 0, so one column holds both prompt and answer. A list 400 wide with a
  // 17-pixel scroll bar gives 381; a missing list element counts as width 0 and so gives the
  // minimum of 10.
  grid.SetColWidth(0, std::max(10, width - grid.ScrollBarWidth - 2));
  grid.SetColWidth(1, 0);
  grid.DrawMode = gdmReverse;
}

int TReverseStrategy::RowHeight(TShownItem& item) {
  // Reverse rows never carry a picture, whatever the base would set.
  item.hasPicture = false;
  const ITextMetrics& metrics = world_.Metrics();
  // A line of the list's fonts with its cell margins: "p", "j" and the Chinese glyphs whole.
  const int row_height = std::max({1, DefaultRowHeight(), metrics.LineHeight(NameFont()) + kCellMargins,
                                   metrics.LineHeight(AnswerFont()) + kCellMargins});
  // The bold word plus eight blanks and the one-line translation are measured, each in its own
  // font. If together they fit column 0 the row is one line high, otherwise exactly two: 200 + 250
  // pixels against a 381-pixel column gives 2 * row_height.
  const std::string gap(kReverseWordGap, ' ');
  const int needed = metrics.TextWidth(NameFont(), item.word->name + gap) +
                     metrics.TextWidth(AnswerFont(), OneLine(item.word->translation));
  return needed <= Grid().ColWidth(0) ? row_height : 2 * row_height;
}

// Virtual, so a subclass can change the prompt; here it is the translation flattened to one line.
std::string TReverseStrategy::Prompt(const TWord& item) const { return OneLine(item.translation); }

std::string TReverseStrategy::ReverseCell(const TShownItem& item) const {
  const TWord& word = *item.word;
  // Each inserted text passes NeutraliseMarks before the markers are put around it. While hidden,
  // the cell holds only the "%%%" marker, the prompt and "$$", with no trace of the word.
  const std::string prompt = NeutraliseMarks(Prompt(word));
  if (!item.revealed) return "%%%" + prompt + "$$";
  std::string text = prompt + "$$" + NeutraliseMarks(OneLine(word.name));
  // The symbol is appended after "{{" only when the book shows phonetics and the chosen symbol is
  // not blank; the "####" ending is added either way.
  if (book_ref_.Config().Flag(BookKey::kShowPhonetics) && !Trim(SymbolOf(word)).empty()) {
    text += "{{" + NeutraliseMarks(OneLine(SymbolOf(word)));
  }
  return text + "####";
}

void TReverseStrategy::ShowRow(TShownItem& item, int row) {
  TKorvanaGridModel& grid = Grid();
  TCellProperty& name = grid.CellProperty(0, row);
  // A graded word gets its state colour as background, otherwise the grid's colour. The font
  // colour is set on every call, so a row that PaintHiddenRow earlier gave matching font and
  // background becomes readable again.
  name.SetBackgroundColour(item.word->grade != 0 ? StateColour(item.word->grade) : grid.Colour);
  name.SetFontColour(grid.FontColour);
  grid.SetCells(0, row, ReverseCell(item));
  // Column 1 is emptied; its width is 0 and the whole text lives in column 0.
  grid.SetCells(1, row, "");
}

void TReverseStrategy::PaintHiddenRow(const TShownItem& item, int row) {
  TCellProperty& name = Grid().CellProperty(0, row);
  const TColour colour = HiddenRowColour(*this, *item.word);
  // Font and background share one colour, so any text left in the cell cannot be seen.
  name.SetBackgroundColour(colour);
  name.SetFontColour(colour);
}

// --- listen ---

TListenStrategy::TListenStrategy(TQueueWorld& world, TUserBook& book) : TStandardStrategy(world, book) {
  AdoptOwnMode();
}

void TListenStrategy::ShowRow(TShownItem& item, int row) {
  // The base fills the row first; a revealed row then gets readable colours back, and a hidden row
  // loses its text.
  TStandardStrategy::ShowRow(item, row);
  TKorvanaGridModel& grid = Grid();
  TCellProperty& name = grid.CellProperty(0, row);
  if (item.revealed) {
    name.SetFontColour(grid.FontColour);
    // An ungraded revealed row returns to the grid colour; a graded one keeps the background the
    // base set.
    if (item.word->grade == 0) name.SetBackgroundColour(grid.Colour);
    return;
  }
  // Only the sound is offered: the cell keeps no word that a copy or a tool tip could give away.
  grid.SetCells(0, row, "");
  const TColour colour = HiddenRowColour(*this, *item.word);
  name.SetBackgroundColour(colour);
  name.SetFontColour(colour);
}

void TListenStrategy::SetState(int state) {
  TStandardStrategy::SetState(state);
  // All rows are rewritten after the state changes, so hidden rows are repainted through
  // HiddenRowColour under the new state.
  WriteRows();
}

// --- picture ---

TPictureStrategy::TPictureStrategy(TQueueWorld& world, TUserBook& book) : TStandardStrategy(world, book) {
  AdoptOwnMode();
  name_content_ = TNameContent::kRowNumber;
  picture_flag_ = false;  // the picture is drawn in the name cell, not beside the answer
}

void TPictureStrategy::GridCellEvent(const TGridMouse& mouse) {
  // A double left click passes the screen and the base never sees it; a right double click or any
  // single click goes to the base handler.
  if (mouse.twice && !mouse.right) {
    PassScreen();
    return;
  }
  TStandardStrategy::GridCellEvent(mouse);
}

// The first column is the book's picture width plus 20 pixels.
int TPictureStrategy::FirstColumnWidth() { return book_ref_.Config().Key(BookKey::kPictureWidth) + 20; }

void TPictureStrategy::Layout() {
  TStandardStrategy::Layout();
  Grid().DrawMode = gdmPicture;
}

int TPictureStrategy::RowHeight(TShownItem& item) {
  // A row is never shorter than the picture height plus 3: a picture 80 high makes rows at least
  // 83 even when the text needs less.
  return std::max(TStandardStrategy::RowHeight(item), book_ref_.Config().Key(BookKey::kPictureHeight) + 3);
}

std::string TPictureStrategy::AnswerText(const TWord& item, bool full_example) const {
  // The answer's first line is the word, "##", its symbol and "$$"; the next line is the
  // translation, trimmed but not flattened, so its own line breaks stay. FurtherAnswerParts
  // follows, and each part is neutralised on its own.
  std::string text = NeutraliseMarks(OneLine(item.name)) + "##" + NeutraliseMarks(OneLine(SymbolOf(item))) + "$$";
  text += "\r\n" + NeutraliseMarks(Trim(item.translation));
  const std::string rest = FurtherAnswerParts(item, full_example);
  return text + NeutraliseMarks(rest);
}

void TPictureStrategy::ShowRow(TShownItem& item, int row) {
  TStandardStrategy::ShowRow(item, row);
  TKorvanaGridModel& grid = Grid();
  const auto file = PictureFile(*item.word);
  // Without a picture file, any picture already in the cell is removed and the neutralised word is
  // appended after the row number the base wrote: "3" becomes "3 apple".
  if (!file) {
    // No picture: the word stands in its place, after the row number.
    grid.RemoveCellPicture(0, row);
    grid.SetCells(0, row, grid.Cells(0, row) + " " + NeutraliseMarks(OneLine(item.word->name)));
    return;
  }
  const TUserBookConfig& config = book_ref_.Config();
  // Width and height come from the same book keys that FirstColumnWidth and RowHeight use to size
  // the cell.
  grid.SetCellPicture(0, row, TCellPicture{file->string(), 20, 5, config.Key(BookKey::kPictureWidth),
                                           config.Key(BookKey::kPictureHeight)});
}

}  // namespace zidezo

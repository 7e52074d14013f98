/*
 * Shows a two-column list: each item's name on the left and its answer, hidden until revealed, on
 * the right. Items are read page by page from either the mode's named query result or a lazy due
 * selection, and are cached in pages_. Each page is cut into screens whose row heights fit the
 * list. SelectPart sizes the grid rows for one screen, and Display fills them and restores the
 * cursor. Selecting a row starts a delayed pronounce timer, and a zero-interval timer counts the
 * due selection after the first screen is shown. Keys and clicks reveal answers, switch examples
 * and remove rows, and paging is left to the base queue strategy.
 */
#include "reciting/modes/TwoLineStrategy.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "base/Text.h"
#include "data/AdoChannel.h"
#include "data/ResultSet.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/engine/QueueWorld.h"
#include "learners/ScreenNames.h"

namespace zidezo {

namespace {

// Added to a column's width when RowHeight counts how many lines a name or answer wraps to.
constexpr int kMemoExtraWidth = 6;
constexpr const char* kListFont = "Arial";

// Letters, apostrophes and hyphens count, so WordAt returns "don't" or "well-known" whole; the
// cast keeps isalpha defined for bytes above 127.
bool IsWordCharacter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '\'' || c == '-'; }

}  // namespace

// The named query takes its name from the mode count at construction; for example, ModeCount() 2
// gives "Search2". The destructor closes it.
TTwoLineStrategy::TTwoLineStrategy(TQueueWorld& world, TUserBook* book)
    : TQueueStrategy(world, book),
      result_name_("Search" + std::to_string(world.ModeCount())),
      pronounce_timer_(world.Services().timers->CreateTimer()) {
  pronounce_timer_->SetInterval(kPronounceDelayMs);
  // The timer stops itself, so it fires once, kPronounceDelayMs after RowSelected last started it.
  pronounce_timer_->OnTimer = [this] {
    pronounce_timer_->Stop();
    const TShownItem* selected = SelectedShownItem();
    // When the selection came from a click in the answer column with speak-on-click on,
    // GridCellEvent has already spoken the clicked word, so the name is not spoken as well. The
    // flag is cleared on every firing.
    const bool from_answer_click = clicked_answer_ && UserKeyValue(UserKey::kSpeakOnClick) == 1;
    clicked_answer_ = false;
    // Only for the row it was started for, while this mode owns the screen.
    if (world_.TopMode() == this && selected != nullptr && selected == pronounce_item_ && !from_answer_click &&
        !selected->word->name.empty()) {
      world_.Host().Pronounce(selected->word->name);
    }
  };
  count_timer_ = world.Services().timers->CreateTimer();
  // A zero interval runs the count on the next timer turn, after Show has returned and the first
  // screen is drawn.
  count_timer_->SetInterval(0);
  count_timer_->OnTimer = [this] {
    count_timer_->Stop();
    // The count runs at most once per selection; a selection that is already counted is left
    // alone.
    if (due_ == nullptr || due_->CountKnown()) return;
    due_->Count();
    // When another mode covers this one, the count is kept, but the status and page buttons are
    // not redrawn until this mode is shown again.
    if (world_.TopMode() != this) return;
    ShowPageStatus();
    UpdatePageButtons();
    Screen().Changed();
  };
}

TTwoLineStrategy::~TTwoLineStrategy() {
  User().Channel().CloseNamedQuery(result_name_);
}

void TTwoLineStrategy::Activate() { TQueueStrategy::Activate(); }

void TTwoLineStrategy::Deactivate() {
  // The cursor is saved before the base deactivates, so that Display can put it back on the same
  // row later.
  RememberCursor();
  // A covered list neither starts nor goes on with a word.
  pronounce_timer_->Stop();
  world_.Host().StopPronouncing();
  TQueueStrategy::Deactivate();
}

void TTwoLineStrategy::RememberCursor() {
  // An empty screen keeps its earlier cursorRow.
  if (screen_ != nullptr && !screen_->items.empty()) screen_->cursorRow = Grid().Row();
}

void TTwoLineStrategy::Reset() {
  // screen_, page_items_ and pronounce_item_ point into pages_, so they are cleared together with
  // it to avoid dangling.
  TQueueStrategy::Reset();
  screen_ = nullptr;
  page_items_ = nullptr;
  pronounce_item_ = nullptr;
  pages_.clear();
  page_ = 0;
  part_ = 0;
}

TFontSpec TTwoLineStrategy::NameFont() const { return {kListFont, Grid().FontSize, true}; }
TFontSpec TTwoLineStrategy::AnswerFont() const { return {kListFont, Grid().FontSize, false}; }
// The single-line row height is twice the font size; for example, font size 12 gives 24.
int TTwoLineStrategy::DefaultRowHeight() const { return 2 * UserKeyValue(UserKey::kFontSize); }

int TTwoLineStrategy::ListHeight() const {
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  return list ? list->height : 0;
}

int TTwoLineStrategy::FirstColumnWidth() { return UserKeyValue(UserKey::kFirstColumnWidth); }

void TTwoLineStrategy::Layout() {
  TQueueStrategy::Layout();
  TKorvanaGridModel& grid = Grid();
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  const int width = list ? list->width : 0;
  // The first column is at least 10 and leaves at least 10 for the second. With a width of 400 and
  // a setting of 500 it becomes 390; with a width of 15 both bounds are 10.
  const int first = std::clamp(FirstColumnWidth(), 10, std::max(10, width - 10));
  grid.SetColCount(2);
  grid.SetDefaultRowHeight(std::max(1, DefaultRowHeight()));
  grid.SetColWidth(0, first);
  // The answer column takes what is left after the first column and the scroll bar, but never less
  // than 10.
  grid.SetColWidth(1, std::max(10, width - first - grid.ScrollBarWidth));
  grid.DrawMode = gdmStandard;
  grid.MarkColumn = 0;
  // Two pixels are added to each answer line; RowHeight uses this only for answers that wrap to
  // more than one line.
  answer_line_height_ = world_.Metrics().LineHeight(AnswerFont()) + 2;
}

// A one-line name or answer uses the default row height; longer ones grow by their line count.
// Example: row height 24, a one-line name and a 3-line answer at line height 18 give max(24, 54) =
// 54, and a 60-pixel picture raises this to 60.
int TTwoLineStrategy::RowHeight(TShownItem& item) {
  const TKorvanaGridModel& grid = Grid();
  const int row_height = std::max(1, DefaultRowHeight());
  const ITextMetrics& metrics = world_.Metrics();
  const int name_lines = metrics.LineCount(NameFont(), grid.ColWidth(0) + kMemoExtraWidth, DisplayName(*item.word));
  const int name_height = name_lines > 1 ? name_lines * row_height : row_height;
  // The full example is measured, and the "$$" separator is measured as a space, so the row is
  // tall enough for the longest text it can show.
  const std::string answer = ReplaceAll(AnswerText(*item.word, true), "$$", " ");
  const int answer_width = grid.ColWidth(1) + kMemoExtraWidth - (item.hasPicture ? item.pictureWidth : 0);
  const int answer_lines = metrics.LineCount(AnswerFont(), std::max(1, answer_width), answer);
  const int answer_height = answer_lines > 1 ? answer_lines * answer_line_height_ : row_height;
  int height = std::max(name_height, answer_height);
  if (item.hasPicture) height = std::max(height, item.pictureHeight);
  return height;
}

void TTwoLineStrategy::OpenDueSelection(TUserBook& book, int mode) {
  // A pending count for the old selection is stopped; Show starts the timer again for the new one.
  count_timer_->Stop();
  due_ = std::make_unique<TDueSelection>(book, mode);
}

std::vector<std::unique_ptr<TWord>> TTwoLineStrategy::ReadPage(int size, int page, bool revealed) {
  if (book_ == nullptr) return {};
  if (due_ != nullptr) {
    // The first index is computed in long long, so page × size beyond INT_MAX gives an empty page
    // instead of overflowing. Example: page 3 at size 50 asks the selection for numbers 150 to
    // 199.
    if (page < 0 || size <= 0) return {};
    const long long first = static_cast<long long>(page) * size;
    if (first > INT_MAX) return {};
    return User().LoadItems(due_->Numbers(static_cast<int>(first), size), true, *book_, revealed);
  }
  return User().LoadItemPage(result_name_, size, true, *book_, revealed, page);
}

int TTwoLineStrategy::PageCount() {
  const int size = PageSize();
  if (size <= 0) return 0;
  if (due_ != nullptr) {
    // Before the count is known, one page more than read so far may follow.
    return (due_->KnownCount() + size - 1) / size + (due_->CountKnown() ? 0 : 1);
  }
  const TResultSet* rows = User().Channel().FindNamedQuery(result_name_);
  if (rows == nullptr) return 0;
  return (rows->RowCount() + size - 1) / size;
}

std::string TTwoLineStrategy::PageCountText() {
  if (due_ == nullptr || due_->CountKnown() || PageSize() <= 0) return TQueueStrategy::PageCountText();
  // Counting goes on after the first screen: the pages known so far, and more to come.
  return std::to_string(due_->KnownCount() / PageSize()) + "+";
}

void TTwoLineStrategy::CountPages() {
  if (due_ != nullptr && !due_->CountKnown()) due_->Count();
}

// Each page is read once and kept. Screens are cut again whenever they were cleared, as
// RefreshChangedItems does when row heights change.
TCachedPage& TTwoLineStrategy::PageAt(int page) {
  auto found = pages_.find(page);
  if (found == pages_.end()) {
    TCachedPage cached;
    // Later pages are read with the current show state, so they follow the V toggle.
    for (auto& word : ReadPage(PageSize(), page, show_state_)) {
      auto item = std::make_unique<TShownItem>();
      item->word = std::move(word);
      cached.items.push_back(std::move(item));
    }
    found = pages_.emplace(page, std::move(cached)).first;
  }
  if (found->second.screens.empty()) CutIntoScreens(found->second);
  return found->second;
}

// Each item's height is stored on it for SelectPart.
void TTwoLineStrategy::CutIntoScreens(TCachedPage& page) {
  const int list_height = ListHeight();
  TItemScreen* current = nullptr;
  int used = 0;
  for (const auto& item : page.items) {
    const int height = RowHeight(*item);
    item->height = height;
    const int n = current ? static_cast<int>(current->items.size()) : 0;
    // A new screen starts when the item would overflow, counting one extra pixel for each row
    // already placed, or when the item is taller than the list. Example: list 100 with heights 40,
    // 40, 40. The second item fits (99 ≥ 80), but the third does not (98 < 120), so it starts
    // screen two.
    const bool start = current == nullptr || list_height - n < height + used || list_height < height;
    // An empty current screen is reused instead of adding another, so an item taller than the list
    // gets a screen of its own.
    if (start && (current == nullptr || !current->items.empty())) {
      page.screens.push_back(std::make_unique<TItemScreen>());
      current = page.screens.back().get();
      used = 0;
    }
    current->items.push_back(item.get());
    used += height;
  }
  // An empty page still gets one empty screen, so SelectPart always has a part 0 to clamp to.
  if (page.screens.empty()) page.screens.push_back(std::make_unique<TItemScreen>());
}

int TTwoLineStrategy::PartCount(int page) {
  if (page < 0 || page >= PageCount()) return 0;
  return static_cast<int>(PageAt(page).screens.size());
}

bool TTwoLineStrategy::PartExists(int page, int part) {
  if (page < 0 || part < 0 || page >= PageCount()) return false;
  const TCachedPage& cached = PageAt(page);
  // A part counts only when it holds items; an empty page's single screen does not.
  return part < static_cast<int>(cached.screens.size()) && !cached.screens[part]->items.empty();
}

void TTwoLineStrategy::LoadPage(int page) {
  // page_items_ is the page that TakeRow takes ownership from; it is null when the page is out of
  // range.
  page_items_ = page >= 0 && page < PageCount() ? &PageAt(page) : nullptr;
}

void TTwoLineStrategy::SelectPart(int page, int part) {
  TKorvanaGridModel& grid = Grid();
  screen_ = nullptr;
  TCachedPage* cached = page >= 0 && page < PageCount() ? &PageAt(page) : nullptr;
  // An out-of-range page leaves a single blank row and clears the item count.
  if (cached == nullptr) {
    grid.SetRowCount(1);
    grid.SetCells(0, 0, "");
    grid.SetCells(1, 0, "");
    SetStatus(screen::kItemsOnScreen, "");
    return;
  }
  // The part is clamped to the screens available; for example, part 5 of 3 screens selects part 2.
  part = std::clamp(part, 0, static_cast<int>(cached->screens.size()) - 1);
  part_ = part;
  screen_ = cached->screens[part].get();
  const int count = static_cast<int>(screen_->items.size());
  SetStatus(screen::kItemsOnScreen, count > 0 ? std::to_string(count) + "W" : "");
  grid.SetRowCount(std::max(count, 1));
  // At least one row is formatted, even for an empty screen.
  for (int row = 0; row < std::max(count, 1); ++row) {
    for (int col = 0; col < 2; ++col) {
      TCellProperty& cell = grid.CellProperty(col, row);
      cell.SetFontName(kListFont);
      cell.SetFontSize(grid.FontSize);
      cell.SetFontColour(grid.FontColour);
      cell.SetBackgroundColour(grid.Colour);
      cell.SetFontStyle(col == 0 ? fsBold : fsNone);
      cell.HasPicture = false;
      cell.PictureWidth = 0;
      cell.VerticalAlignment = 1;  // answers of several lines start at the top, beside the name
    }
  }
  if (count == 0) {
    grid.SetCells(0, 0, "");
    grid.SetCells(1, 0, "");
    grid.SetRowHeight(0, std::max(1, DefaultRowHeight()));
  }
  for (int row = 0; row < count; ++row) {
    TShownItem& item = *screen_->items[row];
    // Each item learns its grid row, which ShowRow, TakeRow and the toggles use; the height comes
    // from CutIntoScreens.
    item.row = row;
    grid.SetRowHeight(row, item.height);
  }
}

void TTwoLineStrategy::WriteRows() {
  if (screen_ == nullptr) return;
  for (int row = 0; row < static_cast<int>(screen_->items.size()); ++row) ShowRow(*screen_->items[row], row);
}

void TTwoLineStrategy::Display(int, int) {
  TKorvanaGridModel& grid = Grid();
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
  Screen().gridFocused = true;
  if (screen_ == nullptr || screen_->items.empty()) {
    // With nothing to show, RowSelected(-1) clears the markers and tips and stops the pronounce
    // timer.
    RowSelected(-1);
    Screen().Changed();
    return;
  }
  // Only the first display of a screen sets revealed from the show state and the example length
  // from the user key. Later displays keep the learner's own toggles.
  if (!screen_->displayed) {
    screen_->displayed = true;
    const bool full = UserKeyValue(UserKey::kShowExampleTranslation) == 1;
    for (TShownItem* item : screen_->items) {
      item->revealed = show_state_;
      item->fullExample = full;
    }
  }
  WriteRows();
  const int count = static_cast<int>(screen_->items.size());
  // A saved cursor that is out of range falls back to row 0.
  const int row = screen_->cursorRow >= 0 && screen_->cursorRow < count ? screen_->cursorRow : 0;
  grid.FocusCell(0, row, true);
  RowSelected(row);
  Screen().Changed();
}

void TTwoLineStrategy::ShowRow(TShownItem& item, int row) {
  TKorvanaGridModel& grid = Grid();
  grid.SetCells(0, row, DisplayName(*item.word));
  // A hidden answer is written as an empty cell.
  grid.SetCells(1, row, item.revealed ? Trim(AnswerText(*item.word, item.fullExample)) : std::string());
}

// Builds the phonetic, followed by "$$" (which RowHeight and WordAt turn into a space), then the
// translation. The memory aid and the example follow on lines of their own, each with a label. The
// example is included only when its first line is not blank, and only that first line is used
// unless full_example is set.
std::string TTwoLineStrategy::AnswerText(const TWord& item, bool full_example) const {
  std::string text;
  if (!Trim(item.phonetic).empty()) text = item.phonetic + "$$";
  text += Trim(item.translation);
  if (!Trim(item.memoryAid).empty()) text += "\r\n【助】" + item.memoryAid;
  // With no line break, find_first_of returns npos and the whole example is the first line.
  const std::string first_line = item.example.substr(0, item.example.find_first_of("\r\n"));
  if (!Trim(first_line).empty()) text += "\r\n【例】" + (full_example ? item.example : first_line);
  return Trim(text);
}

TShownItem* TTwoLineStrategy::SelectedShownItem() const {
  if (screen_ == nullptr) return nullptr;
  const int row = Grid().Row();
  if (row < 0 || row >= static_cast<int>(screen_->items.size())) return nullptr;
  return screen_->items[row];
}

TWord* TTwoLineStrategy::SelectedItem() {
  TShownItem* item = SelectedShownItem();
  return item ? item->word.get() : nullptr;
}

// Every selection, even of the same row, restarts the pronounce delay for that item, so fast
// arrowing speaks only the row the cursor stops on.
void TTwoLineStrategy::RowSelected(int row) {
  TShownItem* item = screen_ && row >= 0 && row < static_cast<int>(screen_->items.size()) ? screen_->items[row] : nullptr;
  SetStatus(screen::kWordMarkers, item ? item->word->CipherMarks() : std::string());
  EnableTips(item ? item->word.get() : nullptr);
  pronounce_item_ = item;
  if (item != nullptr) {
    pronounce_timer_->Start();
  } else {
    pronounce_timer_->Stop();
  }
}

void TTwoLineStrategy::ToggleRowExample() {
  TShownItem* item = SelectedShownItem();
  if (item == nullptr) return;
  item->fullExample = !item->fullExample;
  ShowRow(*item, item->row);
}

void TTwoLineStrategy::HideAllAnswers() {
  // Only an unmodified key hides the answers.
  if (Modifiers() != 0 || screen_ == nullptr || screen_->items.empty()) return;
  for (TShownItem* item : screen_->items) item->revealed = false;
  WriteRows();
}

void TTwoLineStrategy::RevealHiddenAnswers() {
  if (Modifiers() != 0 || screen_ == nullptr || screen_->items.empty()) return;
  for (TShownItem* item : screen_->items) {
    // Only rows that were hidden are rewritten.
    if (item->revealed) continue;
    item->revealed = true;
    ShowRow(*item, item->row);
  }
}

void TTwoLineStrategy::ToggleAllExamples() {
  if (screen_ == nullptr || screen_->items.empty()) return;
  // When every row already shows its full example, all rows go back to the first line; otherwise
  // all rows get the full example.
  const bool all_set = std::all_of(screen_->items.begin(), screen_->items.end(),
                                   [](const TShownItem* item) { return item->fullExample; });
  for (TShownItem* item : screen_->items) item->fullExample = !all_set;
  WriteRows();
}

// The show state also decides how later pages are read and first displayed. AfterShowStateToggle
// lets a derived mode react.
void TTwoLineStrategy::ToggleShowState() {
  if (show_state_) {
    show_state_ = false;
    SetStatus(screen::kShowState, "");
    if (screen_ != nullptr && !screen_->items.empty()) {
      for (TShownItem* item : screen_->items) item->revealed = false;
      WriteRows();
    }
  } else {
    show_state_ = true;
    SetStatus(screen::kShowState, "V");
    if (screen_ != nullptr && !screen_->items.empty()) {
      for (TShownItem* item : screen_->items) item->revealed = true;
      WriteRows();
    }
  }
  AfterShowStateToggle();
}

// The item leaves the screen even when page_items_ does not own it; in that case nullptr is
// returned.
std::unique_ptr<TShownItem> TTwoLineStrategy::TakeRow(int row) {
  if (screen_ == nullptr || row < 0 || row >= static_cast<int>(screen_->items.size())) return nullptr;
  TShownItem* item = screen_->items[row];
  screen_->items.erase(screen_->items.begin() + row);
  // Clearing this stops a pending pronounce timer from speaking the removed item, since the timer
  // compares the selection with pronounce_item_.
  if (pronounce_item_ == item) pronounce_item_ = nullptr;
  std::unique_ptr<TShownItem> taken;
  if (page_items_ != nullptr) {
    auto owned = std::find_if(page_items_->items.begin(), page_items_->items.end(),
                              [item](const std::unique_ptr<TShownItem>& candidate) { return candidate.get() == item; });
    if (owned != page_items_->items.end()) {
      taken = std::move(*owned);
      page_items_->items.erase(owned);
    }
  }
  // The rows left are renumbered; removing row 1 of 4 moves rows 2 and 3 to 1 and 2.
  for (int i = 0; i < static_cast<int>(screen_->items.size()); ++i) screen_->items[i]->row = i;
  return taken;
}

bool TTwoLineStrategy::RemoveRow(int row) {
  if (screen_ == nullptr || row < 0 || row >= static_cast<int>(screen_->items.size())) return false;
  TakeRow(row);
  return true;
}

bool TTwoLineStrategy::RemoveRows(const std::vector<int>& rows) {
  for (int row : rows) {
    if (!RemoveRow(row)) return false;  // a failure was reported once; the remaining rows stay
  }
  return true;
}

void TTwoLineStrategy::RemoveRowAndRefresh(int row) {
  // The cursor stays on the same index, or on the new last row. Example: removing row 4 of 5
  // leaves 4 rows and puts the cursor on 3.
  if (!RemoveRows({row})) return;
  const int count = screen_ ? static_cast<int>(screen_->items.size()) : 0;
  if (count > 0) {
    screen_->cursorRow = std::min(row, count - 1);
    ActivateAndShow();
  } else {
    AdvanceAfterEmpty();
  }
}

void TTwoLineStrategy::RemoveAllRows() {
  if (screen_ == nullptr || screen_->items.empty()) {
    AdvanceAfterEmpty();
    return;
  }
  // The screen is marked busy while the rows are removed.
  Screen().busy = true;
  std::vector<int> rows;
  // Rows are collected from the highest down, so removing one does not shift the lower indices
  // still to be removed. Rows that MayRecordByKey refuses are skipped.
  for (int row = static_cast<int>(screen_->items.size()) - 1; row >= 0; --row) {
    if (MayRecordByKey(*screen_->items[row])) rows.push_back(row);
  }
  RemoveRows(rows);
  Screen().busy = false;
  // Rows the mode refused stay on the screen, and the cursor goes to the top.
  if (!screen_->items.empty()) {
    screen_->cursorRow = 0;
    ActivateAndShow();
  } else {
    AdvanceAfterEmpty();
  }
}

void TTwoLineStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  const bool plain = Modifiers() == 0;
  switch (key) {
    // Backspace records every row the mode allows, or moves on when the screen is empty.
    case vk::kBack: RemoveAllRows(); return;
    case vk::kReturn:
      if (screen_ == nullptr || screen_->items.empty()) {
        AdvanceAfterEmpty();
      } else if (const TShownItem* item = SelectedShownItem(); item && MayRecordByKey(*item)) {
        RemoveRowAndRefresh(item->row);
      }
      return;
    case vk::kSpace:
      if (TShownItem* item = SelectedShownItem()) {
        item->revealed = !item->revealed;
        ShowRow(*item, item->row);
      }
      return;
    case vk::kUp:
    case vk::kDown:
      if (screen_ != nullptr && !screen_->items.empty()) {
        const int count = static_cast<int>(screen_->items.size());
        // At the first or last row the clamp leaves the row unchanged, so nothing is reselected.
        const int row = std::clamp(Grid().Row() + (key == vk::kUp ? -1 : 1), 0, count - 1);
        if (row != Grid().Row()) {
          Grid().FocusCell(0, row, true);
          RowSelected(row);
        }
      }
      return;
    case 'D': ToggleRowExample(); return;
    case 'F':
      if (plain) HideAllAnswers();
      return;
    case 'S':
      if (plain && screen_ != nullptr) {
        // On an empty screen all_of is true, and HideAllAnswers returns at once.
        const bool all_revealed = std::all_of(screen_->items.begin(), screen_->items.end(),
                                              [](const TShownItem* item) { return item->revealed; });
        if (all_revealed) {
          HideAllAnswers();
        } else {
          RevealHiddenAnswers();
        }
      }
      return;
    case 'V': ToggleShowState(); return;
    case 'X': ToggleAllExamples(); return;
    case vk::kEnd:
    case vk::kHome:
    case vk::kLeft:
    case vk::kRight:
    case vk::kPrior:
    case vk::kNext:
    case 'G':
    // Paging and navigation keys save the cursor, then fall through to the base, which moves to
    // another screen.
    case 'O': RememberCursor(); break;
    default: break;
  }
  TQueueStrategy::Command(code);
}

void TTwoLineStrategy::RefreshChangedItems() {
  // Runs only while the shared counter is positive and at least ModeCount, then lowers it by one.
  // Example: UseAsExample sets the counter to ModeCount, and the first mode to be shown takes one
  // step.
  if (world_.refreshCounter < world_.ModeCount() || world_.refreshCounter <= 0) return;
  --world_.refreshCounter;
  const bool alone = world_.ModeCount() == 1;
  if (world_.refreshTranslation) {
    for (auto& [number, page] : pages_) {
      bool cut_again = false;
      for (const auto& item : page.items) {
        // Only items whose numbers were flagged reload their texts.
        if (!world_.translationChanged.count(item->word->number)) continue;
        item->word->ReloadTexts();
        const int height = RowHeight(*item);
        if (height != item->height) cut_again = true;
        item->height = height;
      }
      // When any height changed, the page's screens are dropped so PageAt cuts them again. If this
      // is the loaded page, screen_ would dangle, so it is cleared.
      if (cut_again) {
        if (page_items_ == &page) screen_ = nullptr;
        page.screens.clear();
      }
    }
    // A mode that is alone clears the shared flags itself.
    if (alone) {
      world_.translationChanged.clear();
      world_.refreshCounter = 0;
      world_.refreshTranslation = false;
    }
  }
  if (!world_.relationsChanged.empty()) {
    for (auto& [number, page] : pages_) {
      for (const auto& item : page.items) {
        if (!world_.relationsChanged.count(item->word->number)) continue;
        // Relations and the learner's own categories (the "." mark, the C tip) are read again.
        item->word->relationCount = item->word->RelationCount();
        item->word->ownCategories = CategoryList(item->word->OwnCategories());
      }
    }
    if (alone) world_.relationsChanged.clear();
  }
}

void TTwoLineStrategy::Show() {
  // Changed items are refreshed before the base redraws, so the rows show the new texts and
  // heights.
  RefreshChangedItems();
  TQueueStrategy::Show();
  SetStatus(screen::kShowState, show_state_ ? "V" : "");
  // An unfinished count is resumed on each Show unless the timer is already waiting.
  if (due_ != nullptr && !due_->CountKnown() && !count_timer_->Active()) count_timer_->Start();
}

std::string TTwoLineStrategy::WordAt(const TShownItem& item, int x, int y) const {
  // The same text as RowHeight measures is used: trimmed, with "$$" shown as a space.
  const std::string text = ReplaceAll(Trim(AnswerText(*item.word, item.fullExample)), "$$", " ");
  const int width = Grid().ColWidth(1) - (item.hasPicture ? item.pictureWidth : 0);
  // The picture occupies the left of the answer cell, so both the width and x are shifted by the
  // picture width.
  const int at = world_.Metrics().CharacterAt(AnswerFont(), std::max(1, width), text, x - (item.hasPicture ? item.pictureWidth : 0), y);
  // A click outside the text or on a non-word character yields no word.
  if (at < 0 || !IsWordCharacter(text[at])) return {};
  std::size_t begin = static_cast<std::size_t>(at), end = static_cast<std::size_t>(at);
  while (begin > 0 && IsWordCharacter(text[begin - 1])) --begin;
  while (end < text.size() && IsWordCharacter(text[end])) ++end;
  return text.substr(begin, end - begin);
}

// Mouse events on a row outside the screen are ignored.
void TTwoLineStrategy::GridCellEvent(const TGridMouse& mouse) {
  if (screen_ == nullptr || mouse.row < 0 || mouse.row >= static_cast<int>(screen_->items.size())) return;
  TShownItem& item = *screen_->items[mouse.row];
  if (mouse.col == 1) {
    // Marks the click so the pronounce timer started below does not also speak the row's name.
    clicked_answer_ = true;
    const std::string word = WordAt(item, mouse.x, mouse.y);
    // A left click speaks the word when speak-on-click is on; a right click opens the word popup.
    if (!word.empty() && !mouse.right && UserKeyValue(UserKey::kSpeakOnClick) == 1) world_.Host().Pronounce(word);
    if (!word.empty() && mouse.right) world_.OpenWordPopup(word);
  }
  // Any left click closes an open word popup.
  if (!mouse.right) world_.Host().CloseWordPopup();
  if (Grid().Row() != mouse.row) {
    Grid().FocusCell(0, mouse.row, true);
    RowSelected(mouse.row);
  }
  // A right click on the name column flips that row's answer.
  if (mouse.right && mouse.col == 0) {
    item.revealed = !item.revealed;
    ShowRow(item, item.row);
  }
}

}  // namespace zidezo

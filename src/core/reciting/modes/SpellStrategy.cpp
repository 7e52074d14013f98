#include "reciting/modes/SpellStrategy.h"

#include <algorithm>
#include <cctype>

#include "base/Text.h"
#include "learners/ScreenNames.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/engine/QueueWorld.h"

namespace zidezo {

namespace {

constexpr TColour kWrongColour = 0x0000FF;  // red
constexpr TColour kBoxColour = 0xC0DCC0;
constexpr const char* kSpellFont = "Arial";

bool HasDigit(const std::string& word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int count) {
  std::size_t i = 0;
  for (int n = 0; n < count && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

TSpellStrategy::TSpellStrategy(TQueueWorld& world, TUserBook& book)
    : TReverseStrategy(world, book),
      suffix_(std::to_string(world.ModeCount())),
      reveal_timer_(world.Services().timers->CreateTimer()) {
  kept_preview_ = true;
  TScreenModel& screen = Screen();
  box_ = screen.Find(BoxName()) ? screen.Find(BoxName()) : &screen.Add(BoxName(), TElementKind::kInput);
  result_ = screen.Find(ResultName()) ? screen.Find(ResultName()) : &screen.Add(ResultName(), TElementKind::kLabel);
  word_label_ =
      screen.Find(WordLabelName()) ? screen.Find(WordLabelName()) : &screen.Add(WordLabelName(), TElementKind::kLabel);
  caption_ = screen.Find(CaptionName()) ? screen.Find(CaptionName()) : &screen.Add(CaptionName(), TElementKind::kLabel);
  lock_ = screen.Find(LockName()) ? screen.Find(LockName()) : &screen.Add(LockName(), TElementKind::kPicture);
  lock_->picture = ":/icons/lock.svg";
  caption_->text = "正确拼法:";
  HideSpellingElements();
  reveal_timer_->SetInterval(kRevealDelayMs);
  reveal_timer_->OnTimer = [this] {
    reveal_timer_->Stop();
    // Only for the row it was started for, while this mode owns the screen.
    TShownItem* item = SelectedShownItem();
    if (world_.TopMode() != this || item == nullptr || item != reveal_item_) return;
    item->revealed = !item->revealed;
    ShowRow(*item, item->row);
    Screen().Changed();
  };
}

TSpellStrategy::~TSpellStrategy() {
  reveal_timer_->Stop();
  HideSpellingElements();
}

void TSpellStrategy::HideSpellingElements() {
  for (TScreenElement* element : {box_, result_, word_label_, caption_, lock_}) {
    element->visible = false;
    element->focused = false;
  }
}

bool TSpellStrategy::BoxFocused() const { return box_->visible && box_->focused; }

void TSpellStrategy::Reset() {
  TReverseStrategy::Reset();
  reveal_item_ = box_item_ = nullptr;
  showing_wrong_ = false;
  typed_.clear();
}

bool TSpellStrategy::RemoveRow(int row) {
  const TShownItem* leaving =
      screen_ && row >= 0 && row < static_cast<int>(screen_->items.size()) ? screen_->items[row] : nullptr;
  if (!TReverseStrategy::RemoveRow(row)) return false;
  if (leaving == reveal_item_) reveal_item_ = nullptr;
  if (leaving == box_item_) box_item_ = nullptr;
  return true;
}

void TSpellStrategy::Deactivate() {
  reveal_timer_->Stop();
  HideSpellingElements();
  box_item_ = nullptr;
  TReverseStrategy::Deactivate();
}

void TSpellStrategy::Layout() {
  TReverseStrategy::Layout();
  TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  if (list == nullptr) return;
  list->height = std::max(40, list->height - 100);
  // The answer area sits in the room the list gave up, below it.
  const int bottom = list->top + list->height;
  for (TScreenElement* box : {box_, result_}) {
    box->left = list->left + 180;
    box->top = bottom + 45;
    box->width = 320;
    box->height = 40;
    box->fontName = kSpellFont;
    box->fontSize = 20;
    box->colour = list->colour;
    box->transparent = false;
  }
  box_->colour = kBoxColour;
  word_label_->left = list->left + 180;
  word_label_->top = bottom + 6;
  word_label_->width = 320;
  word_label_->height = 36;
  word_label_->fontName = kSpellFont;
  word_label_->fontSize = 20;
  caption_->left = list->left + 80;
  caption_->top = word_label_->top + 8;
  caption_->width = 90;
  caption_->height = 30;
  caption_->fontName = kSpellFont;
  caption_->fontSize = 14;
}

void TSpellStrategy::UpdateInputStatus() { SetStatus(screen::kItemsOnScreen, BoxFocused() ? "输入" : "浏览"); }

void TSpellStrategy::PrepareBox(TShownItem& item) {
  if (browse_ || (BoxFocused() && box_item_ == &item)) return;
  showing_wrong_ = false;
  caption_->visible = word_label_->visible = result_->visible = false;
  word_label_->text.clear();
  typed_.clear();
  box_->text.clear();
  box_->maxLength = SpellingBoxLength(item.word->name);
  box_->digitsAreText = HasDigit(item.word->name);
  box_->visible = box_->focused = true;
  box_item_ = &item;
  Screen().gridFocused = false;
  Screen().BringToFront(*box_);
  item.revealed = false;
  ShowRow(item, item.row);
}

void TSpellStrategy::InputEdited(const std::string& name, const std::string& text) {
  if (name != box_->name || !BoxFocused()) return;
  typed_ = FirstCharacters(text, box_->maxLength > 0 ? box_->maxLength : 20);
  box_->text = typed_;
}

void TSpellStrategy::Display(int page, int part) {
  TReverseStrategy::Display(page, part);
  if (browse_) {
    box_->visible = box_->focused = false;
    Screen().gridFocused = true;
  } else if (BoxFocused()) {
    caption_->visible = word_label_->visible = false;
    Screen().gridFocused = false;
  } else {
    Screen().gridFocused = true;
    caption_->visible = word_label_->visible = !word_label_->text.empty();
  }
  lock_->visible = browse_;
  UpdateInputStatus();
}

void TSpellStrategy::RowSelected(int row) {
  TReverseStrategy::RowSelected(row);
  TShownItem* item = SelectedShownItem();
  if (item == nullptr || screen_ == nullptr) return;
  TWord& word = *item->word;
  if (word.grade == 0) {
    // The memory status shows the state a right spelling would get now.
    const int states = book_ref_.Config().Key(BookKey::kGradesInUse) + 2;
    word.grade = StateOfTries(word.presentations + 1, states);
    ShowMemoryStatus(item);
    word.grade = 0;
  }
  const bool not_this_round = word.grade != screen_->targetState ||
                              (screen_->lowestState != 0 && screen_->targetState == screen_->lowestState);
  if (not_this_round) {
    box_->visible = box_->focused = false;
    box_item_ = nullptr;
    Screen().gridFocused = true;
  } else if (!showing_wrong_) {
    PrepareBox(*item);
  }
}

void TSpellStrategy::ChooseNextRow(int from, bool open_box) {
  if (screen_ == nullptr) return;
  const int count = static_cast<int>(screen_->items.size());
  if (count < 2) return;
  const int states = book_ref_.Config().Key(BookKey::kGradesInUse) + 2;
  int found = -1;
  for (int row = from + 1; row < count && found < 0; ++row) {
    if (screen_->items[row]->word->grade == 0) found = row;
  }
  for (int row = 0; row < std::min(from, count) && found < 0; ++row) {
    if (screen_->items[row]->word->grade == 0) found = row;
  }
  // Every row has a state: the rows of the most tries come first.
  for (int i = 0; i < states && found < 0; ++i) {
    for (int k = 1; k <= count && found < 0; ++k) {
      const int row = (std::max(from, -1) + k) % count;
      if (screen_->items[row]->word->grade + i == states) found = row;
    }
  }
  if (found < 0) return;
  screen_->targetState = screen_->items[found]->word->grade;
  // A wrong spelling stays on show: the next row waits for Space before its box opens.
  if (!open_box) showing_wrong_ = true;
  Grid().FocusCell(0, found, true);
  RowSelected(found);
}

void TSpellStrategy::CheckSelectedSpelling() {
  TShownItem* item = SelectedShownItem();
  if (item == nullptr || screen_ == nullptr) return;
  TWord& word = *item->word;
  Screen().gridFocused = true;
  box_->visible = box_->focused = false;
  box_item_ = nullptr;
  last_typed_ = typed_;
  last_result_ = CheckSpelling(typed_, word.name);
  typed_.clear();
  word_label_->text = NeutraliseMarks(word.name);
  word_label_->visible = caption_->visible = result_->visible = true;
  result_->segments.clear();
  if (last_result_.correct) {
    result_->segments.push_back({last_result_.shown, kBlack});
  } else {
    result_->segments = {{last_result_.Before(), kBlack}, {last_result_.Marked(), kWrongColour},
                         {last_result_.After(), kBlack}};
  }
  result_->text = last_result_.shown;
  item->revealed = true;
  if (word.grade == 0) ++word.presentations;
  const int row = item->row;
  if (!last_result_.correct) {
    ShowRow(*item, row);
    clicked_answer_ = true;  // the word is not pronounced for the next row by itself
    showing_wrong_ = true;
    ChooseNextRow(row, false);
    return;
  }
  showing_wrong_ = false;
  const int states = book_ref_.Config().Key(BookKey::kGradesInUse) + 2;
  word.grade = StateOfTries(word.presentations, states);
  item->stateGiven = true;
  if (screen_->lowestState == 0 || word.grade < screen_->lowestState) screen_->lowestState = word.grade;
  ShowMemoryStatus(item);
  ShowRow(*item, row);
  const TUserBookConfig& config = book_ref_.Config();
  if (config.Flag(BookKey::kDropOnHighlighter)) {
    RemoveRowAndRefresh(row);
    if (config.Flag(BookKey::kFixedBook)) ChooseNextRow(row, true);
  } else {
    ChooseNextRow(row, true);
  }
}

void TSpellStrategy::ToggleBrowse() {
  browse_ = !browse_;
  if (browse_) {
    last_typed_ = typed_;
    box_->visible = box_->focused = false;
    box_item_ = nullptr;
    Screen().gridFocused = true;
  } else if (TShownItem* item = SelectedShownItem()) {
    PrepareBox(*item);
  }
  lock_->visible = browse_;
  if (const TScreenElement* pages = Screen().Find(screen::Status(screen::kPageNumber))) {
    lock_->top = pages->top;
    lock_->height = pages->height;
    lock_->width = pages->height;
    lock_->left = pages->left + pages->width - pages->height - 10;
  }
  Screen().BringToFront(*lock_);
}

// Keys inside the spelling box; true when the key was the box's.
bool TSpellStrategy::BoxKey(int key) {
  switch (key) {
    case vk::kReturn:
    case '\n': CheckSelectedSpelling(); return true;
    case vk::kF3: ToggleBrowse(); return true;
    case vk::kSpace:
      if (!typed_.empty()) return true;  // a blank inside a phrase is text
      reveal_item_ = SelectedShownItem();
      reveal_timer_->Start();
      return true;
    case vk::kPrior:
    case vk::kNext:
    case vk::kHome:
    case vk::kEnd:
      if (!typed_.empty() && (key == vk::kHome || key == vk::kEnd)) return true;  // caret moves in the text
      return false;
    case vk::kUp:
    case vk::kDown:
    case vk::kEscape:
    case vk::kF1: return false;
    default: break;
  }
  const bool state_digit = (key >= '1' && key <= '4') || key == '8';
  if (state_digit && !box_->digitsAreText) {
    SetState(key - '0');
    return true;
  }
  return true;  // everything else is typing
}

void TSpellStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  if (key != vk::kReturn) showing_wrong_ = false;
  if (BoxFocused()) {
    if (!BoxKey(key)) TReverseStrategy::Command(code);
    UpdateInputStatus();
    return;
  }
  switch (key) {
    case vk::kSpace:
      if (browse_) {
        TReverseStrategy::Command(code);
      } else if (TShownItem* item = SelectedShownItem()) {
        PrepareBox(*item);
        world_.Host().Pronounce(item->word->name);
      }
      break;
    case vk::kF3: ToggleBrowse(); break;
    default: TReverseStrategy::Command(code); break;
  }
  UpdateInputStatus();
}

// --- dictation ---

TDictateStrategy::TDictateStrategy(TQueueWorld& world, TUserBook& book)
    : TSpellStrategy(world, book), repeat_timer_(world.Services().timers->CreateTimer()) {
  repeat_timer_->OnTimer = [this] {
    TShownItem* item = SelectedShownItem();
    if (world_.TopMode() != this || item == nullptr || item != repeat_item_) {
      repeat_timer_->Stop();
      return;
    }
    if (BoxFocused() && world_.Host().WindowActive() && !world_.CommandRunning()) {
      world_.Host().Pronounce(item->word->name);
    }
  };
}

TDictateStrategy::~TDictateStrategy() { repeat_timer_->Stop(); }

int TDictateStrategy::RepeatInterval() const {
  const int interval = book_ref_.Config().Key(BookKey::kDictationInterval);
  return interval <= 0 ? kDefaultRepeat : std::clamp(interval, kShortestRepeat, kLongestRepeat);
}

void TDictateStrategy::RestartRepeat() {
  repeat_item_ = SelectedShownItem();
  if (repeat_item_ == nullptr) {
    repeat_timer_->Stop();
    return;
  }
  repeat_timer_->SetInterval(RepeatInterval());
  repeat_timer_->Start();
}

void TDictateStrategy::Deactivate() {
  repeat_timer_->Stop();
  repeat_item_ = nullptr;
  TSpellStrategy::Deactivate();
}

void TDictateStrategy::Reset() {
  TSpellStrategy::Reset();
  repeat_timer_->Stop();
  repeat_item_ = nullptr;
}

bool TDictateStrategy::RemoveRow(int row) {
  const TShownItem* leaving =
      screen_ && row >= 0 && row < static_cast<int>(screen_->items.size()) ? screen_->items[row] : nullptr;
  if (!TSpellStrategy::RemoveRow(row)) return false;
  if (leaving == repeat_item_) {
    repeat_item_ = nullptr;
    repeat_timer_->Stop();
  }
  return true;
}

void TDictateStrategy::ShowRow(TShownItem& item, int row) {
  TSpellStrategy::ShowRow(item, row);
  if (!item.revealed) {
    Grid().SetCells(0, row, "%%%$$");
    PaintHiddenRow(item, row);
  }
}

void TDictateStrategy::PrepareBox(TShownItem& item) {
  TSpellStrategy::PrepareBox(item);
  RestartRepeat();
}

void TDictateStrategy::RowSelected(int row) {
  TSpellStrategy::RowSelected(row);
  RestartRepeat();
}

void TDictateStrategy::Command(int code) {
  TSpellStrategy::Command(code);
  if (code - vk::kCommandBase == vk::kSpace) RestartRepeat();
}

}  // namespace zidezo

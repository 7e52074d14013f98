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

int CharacterCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(),
                                        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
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
  typed_.clear();
}

bool TSpellStrategy::RemoveRow(int row) {
  const TShownItem* leaving =
      screen_ && row >= 0 && row < static_cast<int>(screen_->items.size()) ? screen_->items[row] : nullptr;
  // A row spelled wrong and never right is recorded as forgotten, not with the screen's default.
  const bool never_right = leaving && leaving->attempted && leaving->word->grade == 0;
  if (never_right) leaving->word->grade = StateCount();
  if (!TReverseStrategy::RemoveRow(row)) {
    if (never_right) leaving->word->grade = 0;
    return false;
  }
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

int TSpellStrategy::StateCount() const { return book_ref_.Config().Key(BookKey::kGradesInUse) + 2; }

bool TSpellStrategy::MayRecordByKey(const TShownItem& item) const { return item.attempted; }

// Every row the learner spelled has its answer: K records those, whatever the book says for the
// rows of the standard mode; a row never attempted waits for its spelling.
bool TSpellStrategy::PassedByScreenKey(const TShownItem& item) const { return item.attempted; }

void TSpellStrategy::SetState(int state) {
  if (TShownItem* item = SelectedShownItem(); item && !CtrlHeld() && ValidState(state)) item->attempted = true;
  TReverseStrategy::SetState(state);
}

bool TSpellStrategy::CaretAtStart() const { return typed_.empty() || box_->caret == 0; }

bool TSpellStrategy::CaretAtEnd() const {
  return box_->caret < 0 || box_->caret >= CharacterCount(typed_);
}

void TSpellStrategy::UpdateInputStatus() { SetStatus(screen::kItemsOnScreen, BoxFocused() ? "输入" : "浏览"); }

void TSpellStrategy::PrepareBox(TShownItem& item) {
  if (browse_ || (BoxFocused() && box_item_ == &item)) return;
  caption_->visible = word_label_->visible = result_->visible = false;
  word_label_->text.clear();
  typed_.clear();
  box_->text.clear();
  box_->caret = -1;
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
  box_->caret = -1;
  // The marked spelling of the last try shows until the learner types again.
  result_->visible = false;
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
  const bool not_this_round = word.grade != screen_->targetState || item->respelled ||
                              (screen_->lowestState != 0 && screen_->targetState == screen_->lowestState);
  if (not_this_round) {
    box_->visible = box_->focused = false;
    box_item_ = nullptr;
    Screen().gridFocused = true;
  } else {
    PrepareBox(*item);
  }
}

void TSpellStrategy::ChooseNextRow(int from) {
  if (screen_ == nullptr) return;
  const int count = static_cast<int>(screen_->items.size());
  if (count < 2) return;
  const int states = StateCount();
  const auto row_at = [&](int k) { return (std::max(from, -1) + k) % count; };
  int found = -1;
  // First the rows not spelled yet, after this one and then from the top.
  for (int k = 1; k <= count && found < 0; ++k) {
    const TShownItem& item = *screen_->items[row_at(k)];
    if (item.word->grade == 0 && !item.spelledRight) found = row_at(k);
  }
  // Every row has a state: the rows of the most tries are spelled once more, until each is right.
  // The rows of the lowest state given need no second round.
  for (int i = 0; i < states && found < 0; ++i) {
    for (int k = 1; k <= count && found < 0; ++k) {
      const TShownItem& item = *screen_->items[row_at(k)];
      if (item.word->grade + i == states && !item.respelled && item.word->grade != screen_->lowestState) {
        found = row_at(k);
      }
    }
  }
  if (found < 0) return;
  screen_->targetState = screen_->items[found]->word->grade;
  Grid().FocusCell(0, found, true);
  RowSelected(found);
}

void TSpellStrategy::CheckSelectedSpelling() {
  TShownItem* item = SelectedShownItem();
  if (item == nullptr || screen_ == nullptr) return;
  // Enter on an empty box is no try.
  if (NormaliseSpelling(typed_).empty()) return;
  TWord& word = *item->word;
  last_typed_ = typed_;
  last_result_ = CheckSpelling(typed_, word.name);
  typed_.clear();
  box_->text.clear();
  box_->caret = -1;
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
  item->attempted = true;
  // Every try counts until the row is spelled right, whatever state a digit gave it meanwhile.
  if (!item->spelledRight) ++word.presentations;
  const int row = item->row;
  if (!last_result_.correct) {
    // The box stays open on the row for another try: the list's keys stay out of reach.
    ShowRow(*item, row);
    clicked_answer_ = true;  // the word is not pronounced again by itself
    return;
  }
  Screen().gridFocused = true;
  box_->visible = box_->focused = false;
  box_item_ = nullptr;
  if (item->spelledRight) {
    // Spelled right in the second round: the row keeps the state of its first round and is done.
    item->respelled = true;
  } else {
    item->spelledRight = true;
    // A state given before with a digit never makes a right spelling worse.
    word.grade = StateOfTries(word.presentations, StateCount());
    item->stateGiven = true;
    if (screen_->lowestState == 0 || word.grade < screen_->lowestState) screen_->lowestState = word.grade;
  }
  ShowMemoryStatus(item);
  ShowRow(*item, row);
  const TUserBookConfig& config = book_ref_.Config();
  if (config.Flag(BookKey::kDropOnHighlighter)) {
    RemoveRowAndRefresh(row);
    if (config.Flag(BookKey::kFixedBook)) ChooseNextRow(row);
  } else {
    ChooseNextRow(row);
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

// Keys inside the spelling box; true when the key was the box's. Keys the box does not use (the
// function keys, paging from the ends of the text) reach the mode.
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
    case vk::kLeft:
    case vk::kHome: return !CaretAtStart();  // elsewhere the caret moves in the text
    case vk::kRight:
    case vk::kEnd: return !CaretAtEnd();
    case vk::kPrior:
    case vk::kNext:
    case vk::kUp:
    case vk::kDown:
    case vk::kEscape: return false;
    default: break;
  }
  if (key >= vk::kF1 && key <= vk::kF12) return false;
  const bool state_digit = (key >= '1' && key <= '4') || key == '8';
  if (state_digit && !box_->digitsAreText) {
    SetState(key - '0');
    return true;
  }
  return true;  // everything else is typing
}

void TSpellStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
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

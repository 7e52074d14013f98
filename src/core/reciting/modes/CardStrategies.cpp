/*
 * Flash-card reciting modes built on the standard strategy's word list and grid.
 * TLikeOtherStrategy fills a pool one group (a page of items) at a time, draws a card at random
 * and walks it through question, known and vague phases driven by two buttons or keys. A card
 * leaves the pool only after RecordRow stores it. Layout turns the list into one grid cell below a
 * word label and the buttons, and each answer is cut into pages that fit that cell.
 * TTimerLoopStrategy walks the pool in order on a timer, pauses on focus loss and shows a
 * placeholder between groups; its listening variant blanks the word while the question shows.
 */
#include "reciting/modes/CardStrategies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/Text.h"
#include "learners/ScreenNames.h"
#include "learners/User.h"
#include "learners/UserBook.h"
#include "learners/Word.h"
#include "reciting/ReviewSchedule.h"
#include "reciting/engine/QueueWorld.h"
#include "reciting/modes/SpellingCheck.h"

namespace zidezo {

namespace {

constexpr const char* kCardFont = "Arial";
constexpr int kWordLabelHeight = 40;
constexpr int kPictureSize = 120;
constexpr int kListShift = 180;
constexpr int kPlaceholderPadding = 20;

// Reuses an element that is already on the screen under this name, so no duplicate element is
// created.
TScreenElement& FindOrAdd(TScreenModel& screen, const std::string& name, TElementKind kind) {
  if (TScreenElement* element = screen.Find(name)) return *element;
  return screen.Add(name, kind);
}

// The cast to unsigned char keeps std::isalpha defined for bytes above 127. Apostrophes and
// hyphens count, so "don't" and "well-known" stay whole words.
bool IsWordCharacter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '\'' || c == '-'; }

}  // namespace

TLikeOtherStrategy::TLikeOtherStrategy(TQueueWorld& world, TUserBook& book)
    : TStandardStrategy(world, book), random(std::random_device{}()), suffix_(std::to_string(world.ModeCount())) {
  kept_preview_ = true;
  AdoptOwnMode();
  TScreenModel& screen = Screen();
  TScreenElement& word = FindOrAdd(screen, WordLabelName(), TElementKind::kLabel);
  word.fontName = kCardFont;
  word.fontSize = 20;
  word.bold = true;
  FindOrAdd(screen, TranslationName(), TElementKind::kLabel).wordWrap = true;
  TScreenElement& line = FindOrAdd(screen, DecorationName(), TElementKind::kLine);
  line.colour = 0xFFFF00;
  line.height = 1;
  FindOrAdd(screen, PictureName(), TElementKind::kPicture);
  for (const std::string& name : {LeftButtonName(), RightButtonName()}) {
    TScreenElement& button = FindOrAdd(screen, name, TElementKind::kButton);
    button.fontName = kCardFont;
    button.fontSize = 14;
  }
  // The card elements start hidden; Display shows them when the mode draws.
  HideCardElements();
}

// The elements belong to the shared screen and outlive this object, so they are hidden rather than
// removed.
TLikeOtherStrategy::~TLikeOtherStrategy() { HideCardElements(); }

// This dereferences without a check; it relies on the constructor having added every card element
// under these names.
TScreenElement& TLikeOtherStrategy::Element(const std::string& name) const { return *Screen().Find(name); }

void TLikeOtherStrategy::HideCardElements() {
  for (const std::string& name : {WordLabelName(), TranslationName(), DecorationName(), PictureName(),
                                  LeftButtonName(), RightButtonName()}) {
    Element(name).visible = false;
  }
}

void TLikeOtherStrategy::Activate() { TStandardStrategy::Activate(); }

void TLikeOtherStrategy::Deactivate() {
  HideCardElements();
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = false;
  TStandardStrategy::Deactivate();
}

// Clearing the pool and has_pool_ with group_ at 0 makes the next FillPool read the first group
// again.
void TLikeOtherStrategy::Reset() {
  TStandardStrategy::Reset();
  pool_.clear();
  has_pool_ = false;
  card_ = nullptr;
  finished_ = false;
  group_ = 0;
  phase_ = TCardPhase::kQuestion;
}

// Stacks the word label, the line, the translation and the buttons over the top of the list, then
// shifts the list down. For example, a list at top 100 with height 400 gets the label over
// 100..140, the line at 143, the translation at 145 and the buttons at 230. The list itself moves
// to top 280 with height 220.
void TLikeOtherStrategy::Layout() {
  TStandardStrategy::Layout();
  TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  if (list == nullptr) return;
  TKorvanaGridModel& grid = Grid();
  TScreenElement& word = Element(WordLabelName());
  word.left = list->left;
  word.top = list->top;
  word.width = list->width;
  word.height = kWordLabelHeight;
  TScreenElement& line = Element(DecorationName());
  line.left = list->left;
  line.top = word.top + word.height + 3;
  line.width = list->width;
  TScreenElement& translation = Element(TranslationName());
  translation.left = list->left;
  translation.top = word.top + word.height + 5;
  translation.width = list->width;
  translation.height = 56;
  translation.fontSize = UserKeyValue(UserKey::kFontSize);
  TScreenElement& picture = Element(PictureName());
  picture.top = word.top;
  picture.width = picture.height = kPictureSize;
  const int panel_top = list->top + 130;
  TScreenElement& left = Element(LeftButtonName());
  left.left = list->left;
  left.top = panel_top;
  left.width = 100;
  left.height = 32;
  TScreenElement& right = Element(RightButtonName());
  right.left = left.left + left.width + 30;
  right.top = panel_top;
  right.width = left.width;
  right.height = left.height;
  // The card's text goes below the word and the buttons, in one column of one row.
  list->top += kListShift;
  list->height = std::max(40, list->height - kListShift);
  grid.SetColWidth(0, std::max(10, list->width - grid.ScrollBarWidth));
  // Column 1 gets zero width, so only column 0 shows the answer text.
  grid.SetColWidth(1, 0);
  grid.SetRowCount(1);
  grid.SetRowHeight(0, std::max(1, list->height - 20));
  grid.DrawMode = gdmStandard;
  // The picture is placed 220 pixels left of the column's right edge. The column width must
  // already be set, so this step comes last.
  picture.left = list->left + grid.ColWidth(0) - 220;
}

TWord* TLikeOtherStrategy::SelectedItem() { return card_ ? card_->item.word.get() : nullptr; }

int TLikeOtherStrategy::PageCount() { return card_ ? static_cast<int>(card_->pages.size()) : 0; }

// has_pool_ means the current group has been read. An empty pool then means all its cards were
// recorded, or the page read empty, so the loop moves on. For example, with three groups: group 0
// is used up, group 1 reads empty, group 2 is read; after it the function returns false.
bool TLikeOtherStrategy::FillPool() {
  // The qualified call takes the base's group count, because this class's own PageCount counts the
  // current card's text pages.
  const int groups = TTwoLineStrategy::PageCount();
  while (true) {
    if (!has_pool_) {
      if (group_ >= groups) return false;
      for (auto& word : ReadPage(PageSize(), group_, show_state_)) {
        auto card = std::make_unique<TCard>();
        card->item.word = std::move(word);
        pool_.push_back(std::move(card));
      }
      has_pool_ = true;
    }
    if (!pool_.empty()) return true;
    ++group_;
    has_pool_ = false;
    if (group_ >= groups) return false;
  }
}

void TLikeOtherStrategy::CountShowing(TCard& card) {
  TWord& word = *card.item.word;
  // Bumping the serial marks a new question, so Display pronounces it once.
  ++question_serial_;
  ++word.presentations;
  // The grade the card would be stored with follows from how often it has been shown and from the
  // book's grades-in-use key plus two.
  word.grade = StateOfTries(word.presentations, book_ref_.Config().Key(BookKey::kGradesInUse) + 2);
}

void TLikeOtherStrategy::CutPages(TCard& card) {
  const std::string text = Trim(FurtherAnswerParts(*card.item.word, full_example_));
  card.pages.clear();
  card.page = 0;
  // The floor of 1 keeps the division below from dividing by zero.
  const int line_height = std::max(1, answer_line_height_);
  // At least one line a page, whatever the list's height.
  const std::size_t per_page = static_cast<std::size_t>(std::max(1, (ListHeight() - 20) / line_height));
  // For example, a list height of 220 and a line height of 20 give 200 / 20 = 10 lines a page, so
  // 25 wrapped lines become pages of 10, 10 and 5.
  if (!text.empty()) {
    const auto lines = WrapLines(world_.Metrics(), AnswerFont(), std::max(1, Grid().ColWidth(0)), text);
    for (std::size_t first = 0; first < lines.size(); first += per_page) {
      std::string page;
      for (std::size_t i = first; i < std::min(lines.size(), first + per_page); ++i) {
        if (i > first) page += "\r\n";
        page += lines[i];
      }
      card.pages.push_back(page);
    }
  }
  // An empty answer still gets one empty page, so pages[page] is always valid after clamping.
  if (card.pages.empty()) card.pages.emplace_back();
}

void TLikeOtherStrategy::NextCard() {
  card_ = nullptr;
  if (!FillPool()) return;
  // FillPool returned true, so the pool is not empty and size() - 1 does not wrap.
  std::uniform_int_distribution<std::size_t> pick(0, pool_.size() - 1);
  card_ = pool_[pick(random)].get();
  CountShowing(*card_);
  // Pages are cut on the first showing only and reused when the card is drawn again.
  if (card_->pages.empty()) CutPages(*card_);
  card_->page = 0;
}

bool TLikeOtherStrategy::RecordCard(TCard& card) {
  if (!RecordRow(card.item)) return false;  // the message was shown; the card stays
  // card_ is cleared before the erase frees the card, so it never points at a freed card.
  if (card_ == &card) card_ = nullptr;
  std::erase_if(pool_, [&card](const std::unique_ptr<TCard>& owned) { return owned.get() == &card; });
  return true;
}

// From the question, the right button moves to known and the left to vague. From known, the left
// button moves to vague and the right records the card and draws the next. If recording fails, the
// phase stays known. From vague, the left button draws again while the card stays in the pool.
void TLikeOtherStrategy::ButtonClick(int button) {
  if (finished_ || card_ == nullptr) return;
  switch (phase_) {
    case TCardPhase::kQuestion: phase_ = button == 1 ? TCardPhase::kKnown : TCardPhase::kVague; break;
    case TCardPhase::kKnown:
      if (button == 0) {
        phase_ = TCardPhase::kVague;
      } else if (RecordCard(*card_)) {
        NextCard();
        phase_ = TCardPhase::kQuestion;
      }
      break;
    case TCardPhase::kVague:
      if (button == 1) return;  // the right button is hidden
      NextCard();
      phase_ = TCardPhase::kQuestion;
      break;
  }
  Display(page_, part_);
}

void TLikeOtherStrategy::ShowFinished() {
  card_ = nullptr;
  finished_ = true;
  TScreenElement& word = Element(WordLabelName());
  word.text = kEndText;
  word.fontColour = kRed;
  word.visible = true;
  // When the list exists, the end text gets the translation's width, which Layout set to the
  // list's width.
  word.width = Screen().Find(screen::Element(screen::kWordList)) ? Element(TranslationName()).width : word.width;
  Element(TranslationName()).text.clear();
  Element(PictureName()).visible = false;
  for (const std::string& name : {LeftButtonName(), RightButtonName()}) Element(name).enabled = false;
  Grid().SetCells(0, 0, "");
  ClearItemStatus();
  WriteStatus();
  Screen().Changed();
}

// The page number is 1-based and, when cards remain, is prefixed by their count: 5 cards left in
// group_ 1 reads "(5)2".
void TLikeOtherStrategy::WriteStatus() {
  SetStatus(screen::kItemsOnScreen, "");
  SetStatus(screen::kLearnedToday, book_ref_.TodayCountsText());
  const int groups = TTwoLineStrategy::PageCount();
  if (groups > 0) {
    SetStatus(screen::kPageCount, std::to_string(groups));
    // After the last group the count has moved past it: the page stays the last one.
    const int group = std::min(group_, groups - 1) + 1;
    char text[48];
    if (pool_.empty()) {
      std::snprintf(text, sizeof text, "%d", group);
    } else {
      std::snprintf(text, sizeof text, "(%d)%d", static_cast<int>(pool_.size()), group);
    }
    SetStatus(screen::kPageNumber, text);
  }
}

void TLikeOtherStrategy::Show() {
  TStandardStrategy::Show();
  WriteStatus();
}

// The page and part arguments are ignored; everything is drawn from card_ and phase_. With no card
// and no finish yet, the next card is drawn first. When none is left, the finished screen shows
// instead.
void TLikeOtherStrategy::Display(int, int) {
  if (card_ == nullptr && !finished_) NextCard();
  if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
  Screen().gridFocused = true;
  TScreenElement& left = Element(LeftButtonName());
  TScreenElement& right = Element(RightButtonName());
  left.visible = right.visible = true;
  Element(DecorationName()).visible = true;
  Element(TranslationName()).visible = true;
  if (card_ == nullptr) {
    ShowFinished();
    return;
  }
  left.enabled = right.enabled = true;
  const TWord& word = *card_->item.word;
  const bool answer = phase_ != TCardPhase::kQuestion;
  const TUserBookConfig& config = book_ref_.Config();
  TScreenElement& label = Element(WordLabelName());
  label.visible = true;
  label.text = NeutraliseMarks(DisplayName(word));
  if (answer && config.Flag(BookKey::kShowPhonetics)) {
    // Falls back to newPhonetic when the phonetic field is blank.
    const std::string symbol = Trim(word.phonetic).empty() ? word.newPhonetic : word.phonetic;
    if (!Trim(symbol).empty()) label.text += "  [" + NeutraliseMarks(Trim(symbol)) + "]";
  }
  const bool related = UserKeyValue(UserKey::kUseRelationColours) == 1 && word.relationCount > 0;
  // Only the low 24 bits of the stored colour are kept.
  label.fontColour = UserKeyValue(related ? UserKey::kRelationColour : UserKey::kTextColour) & 0xFFFFFF;
  const TScreenElement* list = Screen().Find(screen::Element(screen::kWordList));
  label.width = list ? list->width : label.width;
  // The serial check stops redraws of the same question from pronouncing it again.
  if (phase_ == TCardPhase::kQuestion && !Trim(word.name).empty() && voiced_serial_ != question_serial_) {
    voiced_serial_ = question_serial_;
    world_.Host().Pronounce(word.name);
  }
  TScreenElement& picture = Element(PictureName());
  const auto file = config.Flag(BookKey::kShowPicture) ? PictureFile(word) : std::nullopt;
  picture.visible = answer && file.has_value();
  // The picture is visible only when file has a value, so file->string() is reached only then.
  picture.picture = picture.visible ? file->string() : std::string();
  if (picture.visible) {
    // The label is narrowed by 240 so it does not run under the picture.
    label.width -= 240;
    Screen().BringToFront(picture);
  }
  Element(TranslationName()).text =
      answer && config.Flag(BookKey::kShowTranslation) ? NeutraliseMarks(Trim(word.translation)) : std::string();
  switch (phase_) {
    case TCardPhase::kQuestion:
      left.text = "模糊";
      left.picture = "CryFile";
      right.text = "认识";
      right.picture = "SmileFile";
      break;
    case TCardPhase::kKnown:
      left.text = "错误";
      left.picture = "CryFile";
      right.text = "正确";
      right.picture = "SmileFile";
      break;
    case TCardPhase::kVague:
      left.text = "下一个";
      left.picture = "NextFile";
      right.visible = false;
      break;
  }
  Grid().FontSize = UserKeyValue(UserKey::kFontSize);
  TCellProperty& cell = Grid().CellProperty(0, 0);
  cell.SetFontName(kCardFont);
  cell.SetFontSize(UserKeyValue(UserKey::kFontSize));
  cell.VerticalAlignment = 1;
  // CutPages always leaves at least one page, so the clamp's upper bound is never below 0.
  const int page = std::clamp(card_->page, 0, static_cast<int>(card_->pages.size()) - 1);
  Grid().SetCells(0, 0, answer ? card_->pages[page] : std::string());
  ShowMemoryStatus(&card_->item);
  SetStatus(screen::kWordMarkers, word.CipherMarks());
  SyncCommandBar();
  WriteStatus();
  Screen().Changed();
}

void TLikeOtherStrategy::SyncCommandBar() {
  if (Screen().CommandBar().visible) RebuildCommandBar();
}

// Enter is named after the left button and Space after the right one when Space clicks it, for
// example "认识(空格)". If the button is hidden or has no text, the tip's own caption stays.
std::string TLikeOtherStrategy::TipCaption(const TTip& tip) const {
  const TScreenElement* button = nullptr;
  const char* key_name = "";
  if (tip.key == vk::kReturn) {
    button = Screen().Find(LeftButtonName());
    key_name = "(回车)";
  } else if (tip.key == vk::kSpace && space_clicks_right_) {
    button = Screen().Find(RightButtonName());
    key_name = "(空格)";
  }
  if (button == nullptr || !button->visible || button->text.empty()) return tip.caption;
  return button->text + key_name;
}

std::set<int> TLikeOtherStrategy::DisabledKeys(const TWord* item) const {
  std::set<int> keys = TStandardStrategy::DisabledKeys(item);
  const TScreenElement* right = Screen().Find(RightButtonName());
  // In the vague phase the right button is hidden, so Space is disabled whenever it would click
  // that button.
  if (space_clicks_right_ && (right == nullptr || !right->visible)) keys.insert(vk::kSpace);
  return keys;
}

void TLikeOtherStrategy::PageThroughText(int key) {
  if (card_ == nullptr) return;
  const int last = static_cast<int>(card_->pages.size()) - 1;
  switch (key) {
    case vk::kLeft:
    // Paging clamps to 0 .. last, so keys at either end leave the page as it is.
    case vk::kPrior: card_->page = std::max(0, card_->page - 1); break;
    case vk::kRight:
    case vk::kNext: card_->page = std::min(last, card_->page + 1); break;
    case vk::kHome: card_->page = 0; break;
    case vk::kEnd: card_->page = last; break;
    default: return;
  }
  Display(page_, part_);
}

// The example flag changes the answer text, so the current card's pages are cut again.
void TLikeOtherStrategy::ToggleRowExample() {
  full_example_ = !full_example_;
  if (card_ == nullptr) return;
  CutPages(*card_);
  Display(page_, part_);
}

void TLikeOtherStrategy::ElementClicked(const std::string& name) {
  if (name == LeftButtonName()) ButtonClick(0);
  if (name == RightButtonName()) ButtonClick(1);
}

// Works only on a shown answer in column 0. It finds the character under the mouse and widens it
// both ways to the whole word; a click on the 'o' of "don't" gives "don't". A right click opens
// the word popup, and a left click pronounces the word when the user key allows it.
void TLikeOtherStrategy::GridCellEvent(const TGridMouse& mouse) {
  if (card_ == nullptr || phase_ == TCardPhase::kQuestion || mouse.col != 0) return;
  const std::string& text = card_->pages[std::clamp(card_->page, 0, static_cast<int>(card_->pages.size()) - 1)];
  const int at = world_.Metrics().CharacterAt(AnswerFont(), std::max(1, Grid().ColWidth(0)), text, mouse.x, mouse.y);
  if (at < 0 || !IsWordCharacter(text[at])) return;
  std::size_t begin = static_cast<std::size_t>(at), end = begin;
  while (begin > 0 && IsWordCharacter(text[begin - 1])) --begin;
  while (end < text.size() && IsWordCharacter(text[end])) ++end;
  const std::string word = text.substr(begin, end - begin);
  if (mouse.right) {
    world_.OpenWordPopup(word);
  } else if (UserKeyValue(UserKey::kSpeakOnClick) == 1) {
    world_.Host().Pronounce(word);
  }
}

void TLikeOtherStrategy::Command(int code) {
  const int key = code - vk::kCommandBase;
  // Digit keys are swallowed here and never reach the base.
  if (key >= '0' && key <= '9') return;
  switch (key) {
    case vk::kBack:
    // Backspace and Space act as the right button and Enter as the left. The listed letters and
    // keys are ignored, the paging keys turn text pages, and every other key goes to the base.
    case vk::kSpace: ButtonClick(1); return;
    case vk::kReturn: ButtonClick(0); return;
    case vk::kDelete:
    case vk::kOemPlus:
    case vk::kUp:
    case vk::kDown:
    case 'F':
    case 'H':
    case 'K':
    case 'S':
    case 'V':
    case 'X': return;
    case vk::kLeft:
    case vk::kRight:
    case vk::kPrior:
    case vk::kNext:
    case vk::kHome:
    case vk::kEnd: PageThroughText(key); return;
    case 'D': ToggleRowExample(); return;
    default: break;
  }
  TStandardStrategy::Command(code);
}

// --- the timed loop ---

TTimerLoopStrategy::TTimerLoopStrategy(TQueueWorld& world, TUserBook& book)
    : TLikeOtherStrategy(world, book),
      timer_(world.Services().timers->CreateTimer()),
      placeholder_(std::make_unique<TWord>(User().Channel(), &book)) {
  // The callback captures this, which is why the destructor stops the timer.
  timer_->OnTimer = [this] { TimerFired(); };
  // Space is handled by PauseOrResume in this mode, so it no longer clicks the right button.
  space_clicks_right_ = false;
}

TTimerLoopStrategy::~TTimerLoopStrategy() { timer_->Stop(); }

int TTimerLoopStrategy::RecognitionTime() const {
  return std::clamp(book_ref_.Config().Key(BookKey::kJudgingTime), kShortestWait, kLongestWait);
}

int TTimerLoopStrategy::RecitingTime() const {
  return std::clamp(book_ref_.Config().Key(BookKey::kRecitingTime), kShortestWait, kLongestWait);
}

void TTimerLoopStrategy::StartTimer(int interval) {
  // The card is remembered so that a firing left over from an earlier card is ignored in
  // TimerFired.
  timed_card_ = card_;
  paused_ = false;
  timer_->SetInterval(interval);
  timer_->Start();
}

void TTimerLoopStrategy::ShowPlaceholder(const std::string& text) {
  timer_->Stop();
  card_ = nullptr;
  timed_card_ = nullptr;
  placeholder_->name = text;
  placeholder_shown_ = true;
  // The vague phase makes PauseOrResume ignore Space while the placeholder shows.
  phase_ = TCardPhase::kVague;
}

void TTimerLoopStrategy::Reset() {
  TLikeOtherStrategy::Reset();
  index_ = 0;
  paused_ = false;
  // The start prompt carries the book's name and mode and is padded with 20 spaces.
  ShowPlaceholder(book_ref_.Name() + "[" + BookModeName(BookModeNow()) + "](回车开始)" +
                  std::string(kPlaceholderPadding, ' '));
}

void TTimerLoopStrategy::Activate() { TLikeOtherStrategy::Activate(); }

void TTimerLoopStrategy::Deactivate() {
  timer_->Stop();
  // Leaving with a card on screen marks the loop as paused; returning does not restart the timer
  // on its own.
  if (card_ != nullptr) paused_ = true;
  TLikeOtherStrategy::Deactivate();
}

void TTimerLoopStrategy::GridCellEvent(const TGridMouse& mouse) {
  // A left double click acts as Enter.
  if (mouse.twice && !mouse.right) {
    ButtonClick(0);
    return;
  }
  TLikeOtherStrategy::GridCellEvent(mouse);
}

void TTimerLoopStrategy::CaptionMouse(bool right, bool twice) {
  if (twice && !right) {
    ButtonClick(0);
  } else if (right && !twice && timer_->Active()) {
    Pause();
  }
}

void TTimerLoopStrategy::FocusLost() {
  if (timer_->Active()) Pause();
}

TWord* TTimerLoopStrategy::SelectedItem() { return card_ ? card_->item.word.get() : nullptr; }

void TTimerLoopStrategy::NextCard() {
  card_ = nullptr;
  if (!FillPool()) return;
  // In order: a running index over the pool, which is not empty here.
  index_ %= pool_.size();
  card_ = pool_[index_].get();
  ++index_;
  placeholder_shown_ = false;
  CountShowing(*card_);
  if (card_->pages.empty()) CutPages(*card_);
  card_->page = 0;
}

// Any button acts the same. With the placeholder showing, it starts the next group or ends the
// loop. With a card showing, it records the card as known.
void TTimerLoopStrategy::ButtonClick(int) {
  if (finished_) return;
  if (card_ == nullptr) {
    if (!placeholder_shown_) return;
    // The next group starts; after the last one the loop ends.
    NextCard();
    phase_ = TCardPhase::kQuestion;
    if (card_ != nullptr) {
      StartTimer(RecognitionTime());
      Display(page_, part_);
    } else {
      placeholder_shown_ = false;
      ShowFinished();
    }
    return;
  }
  const auto position = std::find_if(pool_.begin(), pool_.end(),
                                     [this](const std::unique_ptr<TCard>& owned) { return owned.get() == card_; });
  const std::size_t at = static_cast<std::size_t>(position - pool_.begin());
  if (!RecordCard(*card_)) {
    // A failed store pauses the loop and keeps the card.
    Pause();
    return;
  }
  // Removing a card before the running index moves every later card down one place. Stepping
  // index_ back keeps the next card from being skipped: with [A, B, C], index_ 2 and B recorded,
  // index_ becomes 1, which is C.
  if (at < index_ && index_ > 0) --index_;
  if (!pool_.empty()) {
    NextCard();
    phase_ = TCardPhase::kQuestion;
    StartTimer(RecognitionTime());
  } else {
    index_ = 0;
    // When the pool is empty, the next click's FillPool sees the read group used up and moves to
    // the next one.
    ShowPlaceholder("下一组？");
  }
  Display(page_, part_);
}

void TTimerLoopStrategy::Pause() {
  timer_->Stop();
  paused_ = true;
  Display(page_, part_);
}

// Ignored on the placeholder and in the vague phase.
void TTimerLoopStrategy::PauseOrResume() {
  if (card_ == nullptr || phase_ == TCardPhase::kVague) return;
  if (timer_->Active()) {
    Pause();
    return;
  }
  // A pause resumes with the phase's full wait.
  StartTimer(phase_ == TCardPhase::kQuestion ? RecognitionTime() : RecitingTime());
  Display(page_, part_);
}

void TTimerLoopStrategy::TimerFired() {
  // Only for the card it was started for, while this mode owns the screen.
  if (world_.TopMode() != this || card_ == nullptr || card_ != timed_card_) {
    timer_->Stop();
    return;
  }
  // Firing while the window is inactive or a command runs pauses the loop instead of turning the
  // card.
  if (!world_.Host().WindowActive() || world_.CommandRunning()) {
    Pause();
    Screen().Changed();
    return;
  }
  // The question turns to the answer for the reciting wait. The answer then turns to the next card
  // without recording it, so a card stays in the loop until Enter records it.
  if (phase_ == TCardPhase::kQuestion) {
    phase_ = TCardPhase::kKnown;
    StartTimer(RecitingTime());
  } else {
    NextCard();
    phase_ = TCardPhase::kQuestion;
    if (card_ != nullptr) {
      StartTimer(RecognitionTime());
    } else {
      timer_->Stop();
    }
  }
  Display(page_, part_);
  Screen().Changed();
}

// The placeholder screen, the finished screen and a card are drawn in that order of checks.
void TTimerLoopStrategy::Display(int page, int part) {
  if (card_ == nullptr && placeholder_shown_ && !finished_) {
    if (TScreenElement* list = Screen().Find(screen::Element(screen::kWordList))) list->visible = true;
    TScreenElement& label = Element(WordLabelName());
    label.text = NeutraliseMarks(placeholder_->name);
    label.fontColour = kRed;
    label.visible = true;
    Element(LeftButtonName()).visible = Element(RightButtonName()).visible = false;
    Element(TranslationName()).text.clear();
    Element(PictureName()).visible = false;
    Grid().SetCells(0, 0, "");
    ClearItemStatus();
    WriteStatus();
    Screen().Changed();
    return;
  }
  if (card_ == nullptr) {
    if (!finished_) ShowFinished();
    timer_->Stop();
    return;
  }
  // The loop pronounces the word each time its question shows, as the cards do.
  TLikeOtherStrategy::Display(page, part);
  TScreenElement& left = Element(LeftButtonName());
  left.text = "认识";
  left.picture = "SmileFile";
  left.visible = true;
  Element(RightButtonName()).visible = false;
  // A stopped timer shows as a red word.
  if (!timer_->Active()) Element(WordLabelName()).fontColour = kRed;
  SyncCommandBar();
}

void TTimerLoopStrategy::Command(int code) {
  switch (code - vk::kCommandBase) {
    // Backspace, which clicks the right button in the card mode, is ignored in the loop.
    case vk::kBack: return;
    case vk::kSpace: PauseOrResume(); return;
    case vk::kReturn: ButtonClick(0); return;
    default: break;
  }
  TLikeOtherStrategy::Command(code);
}

void TTimerLoopListeningStrategy::Display(int page, int part) {
  TTimerLoopStrategy::Display(page, part);
  if (CurrentCard() != nullptr && Phase() == TCardPhase::kQuestion) {
    // While the question shows, the word stays hidden so the learner only hears it; "Pause..."
    // appears while paused.
    Element(WordLabelName()).text = Paused() ? "Pause..." : "";
  }
}

void TTimerLoopListeningStrategy::Pause() { TTimerLoopStrategy::Pause(); }

}  // namespace zidezo
